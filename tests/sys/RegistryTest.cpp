/*
 * Checks how PowerClass reads and deletes registry values, and how it decides that user account
 * control is on. The tests put values into a FakeRegistry and then ask a PowerClass, which is
 * never handed that registry: a fake takes effect by being alive, so it has to be built before the
 * call it answers. Two tests build their own fakes to start each case from fresh values. The last
 * one builds none and so meets the registry as it is without a fake.
 */
#include "support/FakeRegistry.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace sealer;

namespace {

using testsupport::FakeRegistry;
constexpr const char* kKey = "Software\\Qelvo\\Deck";
constexpr const char* kPolicyKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

class RegistryTest : public testing::Test {
protected:
    RegistryTest()
    {
        m_registry.SetString(RegistryRoot::LocalMachine, kKey, "Text", "0407");
        m_registry.SetString(RegistryRoot::LocalMachine, kKey, "Empty", "");
        m_registry.SetString(RegistryRoot::LocalMachine, kKey, "Expand", "%x%",
                             RegistryType::ExpandString);
        m_registry.SetString(RegistryRoot::LocalMachine, kKey, "Multi", "a",
                             RegistryType::MultiString);
        m_registry.SetDword(RegistryRoot::LocalMachine, kKey, "One", 1);
        // Four different bytes, so a number put together in the wrong order or cut short does not
        // compare equal.
        m_registry.SetDword(RegistryRoot::LocalMachine, kKey, "Big", 0x01020304);
        // 257 is 0x101: a reader that kept only the lowest byte would take it for 1.
        m_registry.SetDword(RegistryRoot::LocalMachine, kKey, "v257", 257);
    }

    FakeRegistry m_registry;
    PowerClass m_power;
};

TEST_F(RegistryTest, StringsAreReadWithoutTheirNulAndOtherTypesAreRefused)
{
    const struct {
        const char* value;
        RegistryRoot root;
        const char* key;
        const char* text;  // nullptr: a failure with this error number
        int error;
    } cases[] = {
        {"Text", RegistryRoot::LocalMachine, kKey, "0407", 0},
        {"Empty", RegistryRoot::LocalMachine, kKey, "", 0},
        {"Expand", RegistryRoot::LocalMachine, kKey, nullptr, EINVAL},
        {"Multi", RegistryRoot::LocalMachine, kKey, nullptr, EINVAL},
        {"One", RegistryRoot::LocalMachine, kKey, nullptr, EINVAL},
        {"Missing", RegistryRoot::LocalMachine, kKey, nullptr, ENOENT},
        {"Text", RegistryRoot::CurrentUser, kKey, nullptr, ENOENT},
        {"Text", RegistryRoot::LocalMachine, "Software\\Qelvo\\Other", nullptr, ENOENT},
        // Doubled separators read as one, as the registry reads them.
        {"Text", RegistryRoot::LocalMachine, "Software\\\\Qelvo\\\\Deck", "0407", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "\\" + c.value);
        const Expected<std::string> read = m_power.ReadRegistryString(c.root, c.key, c.value);
        if (c.text) {
            // ASSERT rather than EXPECT, as the dereference below needs a value; it ends the whole
            // test, so the cases after a failed one do not run.
            ASSERT_TRUE(read) << read.status().ToString();
            EXPECT_EQ(*read, c.text);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.status().Errno(), c.error);
            // The error's path must be the place asked for, built from the same root, key and
            // value name, even when the key itself is missing.
            EXPECT_EQ(read.status().Path(), RegistryPlace(c.root, c.key, c.value));
        }
    }
}

TEST_F(RegistryTest, DwordsAreTheWholeNumber)
{
    const struct {
        const char* value;
        uint32_t number;  // when `error` is 0
        int error;
    } cases[] = {
        {"One", 1, 0},       {"Big", 0x01020304, 0}, {"v257", 257, 0},
        {"Text", 0, EINVAL}, {"Missing", 0, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Expected<uint32_t> read =
            m_power.ReadRegistryDword(RegistryRoot::LocalMachine, kKey, c.value);
        if (c.error == 0) {
            ASSERT_TRUE(read) << read.status().ToString();
            EXPECT_EQ(*read, c.number);
        } else {
            EXPECT_EQ(read.status().Errno(), c.error);
        }
    }
}

TEST_F(RegistryTest, DeleteRemovesTheValueUnderThatRootOnly)
{
    for (RegistryRoot root :
         {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot}) {
        // A new fake for each root, as the pass before has deleted `active` under its own root.
        FakeRegistry registry;
        for (RegistryRoot each :
             {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot}) {
            registry.SetDword(each, kKey, "active", 1);
            registry.SetDword(each, kKey, "other", 1);
        }
        EXPECT_TRUE(m_power.DeleteRegistryValue(root, kKey, "active"));
        for (RegistryRoot each :
             {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot}) {
            // With `root` CurrentUser, `active` must be gone there and still present under
            // LocalMachine and ClassesRoot, though key and name are the same in all three.
            EXPECT_EQ(registry.HasValue(each, kKey, "active"), each != root);
            EXPECT_TRUE(registry.HasValue(each, kKey, "other"));
        }
    }
}

TEST_F(RegistryTest, DeletingWhatIsNotThereChangesNothing)
{
    // Success for a missing value and for a missing key alike: what counts is that the value is
    // absent afterwards.
    EXPECT_TRUE(m_power.DeleteRegistryValue(RegistryRoot::LocalMachine, kKey, "Missing"));
    EXPECT_TRUE(m_power.DeleteRegistryValue(RegistryRoot::LocalMachine, "Missing", "Text"));
    EXPECT_TRUE(m_registry.HasValue(RegistryRoot::LocalMachine, kKey, "Text"));
}

TEST(UserAccountControlTest, OnOnlyWhenThePolicySaysOne)
{
    const struct {
        const char* name;
        // False leaves EnableLUA out altogether, which must read as off, just like a stored 0.
        bool present;
        uint32_t value;
        bool on;
    } cases[] = {
        {"absent", false, 0, false},
        {"zero", true, 0, false},
        {"one", true, 1, true},
        {"257", true, 257, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry registry;
        if (c.present)
            registry.SetDword(RegistryRoot::LocalMachine, kPolicyKey, "EnableLUA", c.value);
        EXPECT_EQ(PowerClass().UserAccountControlOn(), c.on);
    }
    // A text "1" is no policy.
    FakeRegistry registry;
    registry.SetString(RegistryRoot::LocalMachine, kPolicyKey, "EnableLUA", "1");
    EXPECT_FALSE(PowerClass().UserAccountControlOn());
}

TEST(SystemRegistryTest, HoldsNoKeysAndDeletingIsHarmless)
{
    PowerClass power;
    const Expected<uint32_t> policy =
        power.ReadRegistryDword(RegistryRoot::LocalMachine, kPolicyKey, "EnableLUA");
    // ENOENT, the same error as for a missing value in a fake, so callers need no special case
    // where there is no registry.
    EXPECT_EQ(policy.status().Errno(), ENOENT);
    EXPECT_FALSE(power.UserAccountControlOn());
    EXPECT_TRUE(power.DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, "active"));
}

}  // namespace
