// The committed sample containers of tests/data/containers, made by tools
// independent of this program (see tests/data/README.md), decrypted by the
// Decrypt batch on real files.

#include "batch_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;

namespace {

// Scripted for methods without a password too, so an empty request list shows that nothing asked,
// not that there was nothing to give.
const std::string kSamplePassword = "Sample2024pass";

std::string SamplePath(const std::string& name)
{
    return std::string(SEALER_TEST_DATA_DIR) + "/containers/" + name;
}

// One file of the sample directory copied into `dir`; its path there.
std::string CopySample(const TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    // Decrypting takes the container away and leaves the plain file, so the tests work on a copy
    // and the committed sample stays as it is. copy_file throws if the target exists, hence a new
    // directory for each case.
    fs::copy_file(SamplePath(name), path);
    return path;
}

TEST(SampleContainers, EveryMethodAndSizeDecryptsToThePlainFile)
{
    const struct {
        const char* method;
        // What the front end reports after Method: for this container, compared as text.
        int number;
        bool password;
    } methods[] = {{"Hex", 0, false},   {"Shift3", 1, false},   {"Shift9", 2, false},
                   {"XorKey", 3, true}, {"XorNotKey", 4, true}, {"Aes128Cfb", 5, true}};
    for (const char* mark : {"y", "x"}) {
        for (const auto& method : methods) {
            // Two marks, six methods and five sizes make 60 containers, with names such as
            // y-Shift3-100.enc; each has to open to the matching plain file, here plain-100.
            for (int size : {0, 1, 100, 101, 10000}) {
                const std::string stem =
                    std::string(mark) + "-" + method.method + "-" + std::to_string(size);
                SCOPED_TRACE(stem);
                TempDir dir{TempDir::Trash::Inside};
                ScriptedFrontEnd ui;
                ui.rows = {CopySample(dir, stem + ".enc")};
                ui.passwords = {kSamplePassword};
                const BatchOutcome outcome = Decrypt(ui);

                EXPECT_EQ(outcome.done, 1);
                EXPECT_THAT(ui.Only("Tell:"), ElementsAre("DecryptDone"));
                EXPECT_THAT(ui.Only("Method:"), ElementsAre(std::to_string(method.number)));
                EXPECT_EQ(ui.requests.size(), method.password ? 1u : 0u);
                // The name without .enc is the one entry left, so the container is gone and no
                // partial output stays beside the result.
                EXPECT_THAT(Entries(dir), ElementsAre(stem));
                EXPECT_EQ(ReadFile(dir.File(stem)),
                          ReadFile(SamplePath("plain-" + std::to_string(size))));
            }
        }
    }
}

// An older container's first check value was never read: whatever byte an
// older writer left there, a container of a method without a password opens.
TEST(SampleContainers, OlderOnesOpenWhateverTheirFirstCheckValue)
{
    // Both stems end in 100 because their content is checked against plain-100.
    for (const char* stem : {"x-Shift3-stray-check-100", "x-Hex-stray-check-100"}) {
        SCOPED_TRACE(stem);
        TempDir dir{TempDir::Trash::Inside};
        ScriptedFrontEnd ui;
        ui.rows = {CopySample(dir, std::string(stem) + ".enc")};
        EXPECT_EQ(Decrypt(ui).done, 1);
        EXPECT_THAT(ui.Only("Tell:"), ElementsAre("DecryptDone"));
        EXPECT_EQ(ReadFile(dir.File(stem)), ReadFile(SamplePath("plain-100")));
    }
}

TEST(SampleContainers, BrokenOnesAreReportedAndKept)
{
    const struct {
        const char* name;
        // First word of the Tell: line; the path follows it after a blank.
        const char* report;
    } cases[] = {
        {"broken-short-header.enc", "Damaged"},
        {"broken-bad-magic.enc", "NotAContainer"},
        {"broken-unknown-method.enc", "Damaged"},
        {"broken-older-unknown-method.enc", "Damaged"},
        {"broken-hex.enc", "Damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir{TempDir::Trash::Inside};
        ScriptedFrontEnd ui;
        const std::string path = CopySample(dir, c.name);
        ui.rows = {path};
        ui.passwords = {kSamplePassword};
        const BatchOutcome outcome = Decrypt(ui);

        EXPECT_EQ(outcome.done, 0);
        EXPECT_EQ(outcome.reported, 1);
        EXPECT_THAT(ui.Only("Tell:"), ElementsAre(std::string(c.report) + " " + path));
        // The password is at hand, yet nobody is asked for it: these containers are refused
        // without one.
        EXPECT_TRUE(ui.requests.empty());
        EXPECT_THAT(Entries(dir), ElementsAre(c.name));
        // Checked byte for byte, since a kept name alone would not show that the content survived.
        EXPECT_EQ(ReadFile(path), ReadFile(SamplePath(c.name)));
    }
}

}  // namespace
