#include "support/FakeRegistry.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

using namespace sealer;

namespace {

using testsupport::FakeRegistry;
constexpr const char* kNotFound = "Registry key was not found :-( ";
constexpr const char* kPolicies =
    "HKEY_LOCAL_"
    "MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Policies\\\\System";

struct ReadCase {
    const char* name;
    int mode;
    const char* keyPath;
    RegistryRoot root;   // where the fake holds the value
    const char* stored;  // key path under which the fake holds it
    const char* text;    // expected ReadRegistryString
    int dword;           // expected ReadRegistryDword
};

// Test listings show the case, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegistryReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(RegistryReadTest, ResolvesRootAndKeyByMode)
{
    const ReadCase& c = GetParam();
    FakeRegistry registry;
    registry.SetString(c.root, c.stored, "Value", "0407");
    PowerClass power;
    power.m_strKeyPath = c.keyPath;
    EXPECT_EQ(power.ReadRegistryString(c.mode, "Value"), c.text);
    EXPECT_EQ(power.ReadRegistryDword(c.mode, "Value"), c.dword);
    EXPECT_EQ(power.m_strKeyPath, c.keyPath);
}

// "0407" with its NUL reads as the text 0407; its first byte is '0' (48).
INSTANTIATE_TEST_SUITE_P(
    Modes, RegistryReadTest,
    testing::Values(
        ReadCase{"Mode0FixedPath", 0, "ignored", RegistryRoot::CurrentUser,
                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "0407",
                 48},
        ReadCase{"Mode1CurrentUser", 1, "Software\\A", RegistryRoot::CurrentUser, "Software\\A",
                 "0407", 48},
        ReadCase{"Mode2LocalMachine", 2, "Software\\A", RegistryRoot::LocalMachine, "Software\\A",
                 "0407", 48},
        ReadCase{"Mode2OtherRootIsMissingKey", 2, "Software\\A", RegistryRoot::CurrentUser,
                 "Software\\A", "", 0},
        ReadCase{"Mode2EmptyPath", 2, "", RegistryRoot::LocalMachine, "", kNotFound, 1},
        ReadCase{"Mode4EmptyPathIsUsed", 4, "", RegistryRoot::ClassesRoot, "", "0407", 48},
        ReadCase{"Mode10CurrentUser", 10, "HKEY_CURRENT_USER\\\\Software\\\\A",
                 RegistryRoot::CurrentUser, "Software\\\\A", "0407", 48},
        ReadCase{"Mode10LocalMachine", 10, "HKEY_LOCAL_MACHINE\\\\Software\\\\A",
                 RegistryRoot::LocalMachine, "Software\\\\A", "0407", 48},
        ReadCase{"Mode10SeparatorsNotLookedAt", 10, "HKEY_LOCAL_MACHINExySoftware",
                 RegistryRoot::LocalMachine, "Software", "0407", 48},
        ReadCase{"Mode10LowerCaseRoot", 10, "hkey_local_machine\\\\Software\\\\A",
                 RegistryRoot::LocalMachine, "Software\\\\A", kNotFound, 1},
        ReadCase{"Mode10OtherRoot", 10, "HKEY_CLASSES_ROOT\\\\Software\\\\A",
                 RegistryRoot::ClassesRoot, "Software\\\\A", kNotFound, 1},
        ReadCase{"Mode10RootAlone", 10, "HKEY_CURRENT_USER", RegistryRoot::CurrentUser, "",
                 kNotFound, 1},
        ReadCase{"ModeOutsideTheTable", 3, "Software\\A", RegistryRoot::CurrentUser, "Software\\A",
                 kNotFound, 1}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(RegistryTest, WithoutAKeyPathTheRegistryIsNotTouched)
{
    FakeRegistry registry;
    PowerClass power;
    power.m_strKeyPath = "hkey_current_user\\\\Software";
    power.ReadRegistryString(10, "x");
    power.ReadRegistryDword(10, "x");
    power.m_strKeyPath.clear();
    power.ReadRegistryString(2, "x");
    EXPECT_TRUE(registry.Opened().empty());
}

TEST(RegistryTest, DwordIsTheFirstByteOfTheData)
{
    FakeRegistry registry;
    registry.SetDword(RegistryRoot::LocalMachine, "P", "EnableLUA", 1);
    registry.SetDword(RegistryRoot::LocalMachine, "P", "v257", 257);
    registry.SetDword(RegistryRoot::LocalMachine, "P", "v256", 256);
    registry.SetString(RegistryRoot::LocalMachine, "P", "long", std::string(100, 'A'));
    PowerClass power;
    power.m_strKeyPath = "HKEY_LOCAL_MACHINE\\\\P";
    EXPECT_EQ(power.ReadRegistryDword(10, "EnableLUA"), 1);
    EXPECT_EQ(power.ReadRegistryDword(10, "v257"), 1);
    EXPECT_EQ(power.ReadRegistryDword(10, "v256"), 0);
    EXPECT_EQ(power.ReadRegistryDword(10, "long"), 'A');
    EXPECT_EQ(power.ReadRegistryDword(10, "missing"), 0);
    power.m_strKeyPath = "HKEY_LOCAL_MACHINE\\\\Q";
    EXPECT_EQ(power.ReadRegistryDword(10, "EnableLUA"), 0);
}

TEST(RegistryTest, TheStartupQuestionPathReadsThePolicyKey)
{
    FakeRegistry registry;
    registry.SetDword(RegistryRoot::LocalMachine,
                      "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Policies\\\\System",
                      "EnableLUA", 1);
    PowerClass power;
    power.m_strKeyPath = kPolicies;
    ASSERT_EQ(power.m_strKeyPath.size(), 82u);
    EXPECT_EQ(power.ReadRegistryDword(10, "EnableLUA"), 1);
}

TEST(RegistryTest, StringValuesByType)
{
    FakeRegistry registry;
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
    registry.SetString(RegistryRoot::LocalMachine, key, "Default", "0407");
    registry.SetString(RegistryRoot::LocalMachine, key, "Expand", "%x%",
                       RegistryType::ExpandString);
    registry.SetString(RegistryRoot::LocalMachine, key, "Multi", "a", RegistryType::MultiString);
    registry.SetDword(RegistryRoot::LocalMachine, key, "Number", 7);
    registry.SetString(RegistryRoot::LocalMachine, key, "Empty", "");
    registry.SetString(RegistryRoot::LocalMachine, key, "Long", std::string(60000, 'x'));
    PowerClass power;
    power.m_strKeyPath = key;
    EXPECT_EQ(power.ReadRegistryString(2, "Default"), "0407");
    EXPECT_EQ(power.ReadRegistryString(2, "Expand"), "No REG_SZ");
    EXPECT_EQ(power.ReadRegistryString(2, "Multi"), "No REG_SZ");
    EXPECT_EQ(power.ReadRegistryString(2, "Number"), "No REG_SZ");
    EXPECT_EQ(power.ReadRegistryString(2, "Missing"), "");
    EXPECT_EQ(power.ReadRegistryString(2, "Empty").size(), 1u);  // the NUL alone stays
    // Read in part: the 55555 bytes of the buffer, less the last one.
    EXPECT_EQ(power.ReadRegistryString(2, "Long"), std::string(55554, 'x'));
    power.m_strKeyPath = key + "\\Missing";
    EXPECT_EQ(power.ReadRegistryString(2, "Default"), "");
}

TEST(RegistryTest, DeleteBySelector)
{
    struct Case {
        int selector;
        RegistryRoot root;
    };
    for (Case c : {Case{0, RegistryRoot::LocalMachine}, Case{1, RegistryRoot::CurrentUser},
                   Case{2, RegistryRoot::ClassesRoot}, Case{4, RegistryRoot::ClassesRoot}}) {
        FakeRegistry registry;
        for (RegistryRoot root :
             {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot})
            registry.SetDword(root, "Software\\Qelvo\\Deck", "active", 1);
        PowerClass power;
        power.m_strKeyPath = "Software\\Qelvo\\Deck";
        power.DeleteRegistryValue(c.selector, "active");
        for (RegistryRoot root :
             {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot})
            EXPECT_EQ(registry.HasValue(root, "Software\\Qelvo\\Deck", "active"), root != c.root)
                << "selector " << c.selector;
    }
}

TEST(RegistryTest, DeletingWhatIsNotThereChangesNothing)
{
    FakeRegistry registry;
    registry.SetDword(RegistryRoot::CurrentUser, "K", "other", 1);
    PowerClass power;
    power.m_strKeyPath = "K";
    power.DeleteRegistryValue(1, "active");
    power.m_strKeyPath = "Missing";
    power.DeleteRegistryValue(1, "other");
    power.DeleteRegistryValue(7, "other");
    EXPECT_TRUE(registry.HasValue(RegistryRoot::CurrentUser, "K", "other"));
}

}  // namespace
