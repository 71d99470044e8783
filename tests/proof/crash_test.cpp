// The command-line tool is killed with SIGKILL at many moments of a batch.
// After every kill each input must still exist, as its complete original or
// as a complete container that decrypts to it (or both); nothing under a
// final name may be partial; and running the batch again must complete it.
// A re-seal batch killed at any moment leaves each container's name with the
// old container or the complete new one, and never the plain content.

#include "ProofTool.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kPassword = "Kill9Proof";

struct Scenario {
    const char* method;
    bool decrypt;  // kill during decryption of containers made beforehand
};

// Sizes chosen to cover empty, sub-block, odd and multi-chunk files; the
// small ones are done as a group, so that kills land inside one too.
const std::vector<size_t> kSizes = {0,      999,     4'096,     8'191,    33'333,
                                    65'536, 100'001, 1'500'000, 4'194'397};

const Scenario kScenarios[] = {
    {"Aes128Cfb", false}, {"Shift3", false}, {"XorKey", false},   {"Hex", false},
    {"Aes128Cfb", true},  {"Shift9", true},  {"XorNotKey", true},
};

int KillCount()
{
    const char* env = std::getenv("SEALER_CRASH_KILLS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 50;
}

bool UsesPassword(const std::string& method)
{
    return method == "Aes128Cfb" || method == "XorKey" || method == "XorNotKey";
}

ToolRun Batch(const Scenario& s, const std::vector<fs::path>& files)
{
    ToolRun options;
    options.args = {s.decrypt ? "decrypt" : "encrypt"};
    if (!s.decrypt) {
        options.args.push_back("--method");
        options.args.push_back(s.method);
    }
    options.args.push_back("--quiet");
    for (const auto& f : files) options.args.push_back(f.string());
    if (UsesPassword(s.method)) options.password = kPassword;
    return options;
}

fs::path EncName(const fs::path& p)
{
    return fs::path(p.string() + ".enc");
}

class CrashFixture {
public:
    CrashFixture(const Scenario& s, uint32_t seed) : m_scenario(s)
    {
        for (size_t i = 0; i < kSizes.size(); ++i) {
            const fs::path p = m_dir.Path() / ("file" + std::to_string(i) + ".dat");
            m_originals[p] = Pattern(kSizes[i], seed * 31 + static_cast<uint32_t>(i));
            WriteFile(p, m_originals[p]);
        }
        if (s.decrypt) {
            Scenario enc{s.method, false};
            const int rc = RunTool(Batch(enc, Plains()));
            if (rc != 0) throw std::runtime_error("preparing containers failed");
        }
    }

    std::vector<fs::path> Plains() const
    {
        std::vector<fs::path> out;
        for (const auto& [p, _] : m_originals) out.push_back(p);
        return out;
    }

    // The inputs of the batch as it stands now (what a user would list again).
    std::vector<fs::path> RemainingInputs() const
    {
        std::vector<fs::path> out;
        for (const auto& [p, _] : m_originals) {
            const fs::path input = m_scenario.decrypt ? EncName(p) : p;
            if (fs::exists(input)) out.push_back(input);
        }
        return out;
    }

    // Every file under a final name is complete; every input survives.
    void CheckNothingLost(const std::string& when) const
    {
        for (const auto& [p, original] : m_originals) {
            SCOPED_TRACE(when + ": " + p.filename().string());
            const bool plainThere = fs::exists(p);
            const bool encThere = fs::exists(EncName(p));
            EXPECT_TRUE(plainThere || encThere) << "both the file and its container are gone";
            if (plainThere) {
                EXPECT_TRUE(ReadFile(p) == original)
                    << "partial or wrong file under the plain name";
            }
            if (encThere) {
                const auto decrypted = DecryptContainer(EncName(p), kPassword);
                EXPECT_TRUE(decrypted && *decrypted == original)
                    << "partial or wrong container under the final name";
            }
        }
    }

    void CheckCompleted() const
    {
        for (const auto& [p, original] : m_originals) {
            SCOPED_TRACE("after the rerun: " + p.filename().string());
            if (m_scenario.decrypt) {
                EXPECT_FALSE(fs::exists(EncName(p)));
                EXPECT_TRUE(fs::exists(p) && ReadFile(p) == original);
            } else {
                EXPECT_FALSE(fs::exists(p));
                const auto decrypted = DecryptContainer(EncName(p), kPassword);
                EXPECT_TRUE(decrypted && *decrypted == original);
            }
        }
        // Nothing but the expected names: the rerun also cleared the
        // temporary files the killed run left behind.
        std::set<std::string> expected;
        for (const auto& [p, _] : m_originals) {
            expected.insert((m_scenario.decrypt ? p : EncName(p)).filename().string());
        }
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
        }
    }

private:
    Scenario m_scenario;
    TempDir m_dir;
    std::map<fs::path, std::string> m_originals;
};

TEST(Crash, KilledBatchesLoseNothingAndCompleteOnRerun)
{
    const int kills = KillCount();
    std::mt19937 rng(20261215);

    // How long an undisturbed batch of each scenario takes, so that kills land
    // anywhere from before the start to near the end.
    std::vector<double> fullSeconds;
    for (const auto& s : kScenarios) {
        CrashFixture fixture(s, 1);
        const auto start = Clock::now();
        ASSERT_EQ(RunTool(Batch(s, fixture.RemainingInputs())), 0) << s.method;
        fullSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        fixture.CheckCompleted();
    }

    int killedMidway = 0;
    for (int i = 0; i < kills; ++i) {
        const size_t which = static_cast<size_t>(i) % std::size(kScenarios);
        const Scenario& s = kScenarios[which];
        SCOPED_TRACE(std::string("kill ") + std::to_string(i) + " during " +
                     (s.decrypt ? "decryption" : "encryption") + " with " + s.method);
        CrashFixture fixture(s, static_cast<uint32_t>(i + 2));

        std::uniform_real_distribution<double> moment(0.0, fullSeconds[which] * 0.9);
        testsupport::ChildProcess batch(ChildOf(Batch(s, fixture.RemainingInputs())));
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(rng)));
        kill(batch.Pid(), SIGKILL);
        if (batch.Wait().status == -SIGKILL) {
            ++killedMidway;
        } else {
            // The batch ran faster than when it was timed (a warm cache, a
            // quieter machine): aim the next kills earlier.
            fullSeconds[which] *= 0.75;
        }

        fixture.CheckNothingLost("after the kill");
        // The rerun replaces what the killed run had already given its
        // final name (a user reruns with --force to complete the work).
        const auto rest = fixture.RemainingInputs();
        if (!rest.empty()) {
            ToolRun again = Batch(s, rest);
            again.args.insert(again.args.begin() + 1, "--force");
            EXPECT_EQ(RunTool(again), 0);
        }
        fixture.CheckCompleted();
        if (testing::Test::HasFailure()) break;
    }
    // Enough kills must have hit a running batch, or the test proves little;
    // the margin holds on slow and instrumented builds, where timings vary.
    EXPECT_GE(killedMidway, kills / 4);
    RecordProperty("kills", kills);
    RecordProperty("killed_midway", killedMidway);
}

// Containers of an older method, re-sealed to Sealed under a new password.
class ResealFixture {
public:
    static constexpr const char* kNewPassword = "Sealed9Proof";

    explicit ResealFixture(uint32_t seed)
    {
        std::vector<fs::path> plains;
        for (size_t i = 0; i < kSizes.size(); ++i) {
            const fs::path p = m_dir.Path() / ("file" + std::to_string(i) + ".dat");
            m_originals[EncName(p)] = Pattern(kSizes[i], seed * 17 + static_cast<uint32_t>(i));
            WriteFile(p, m_originals[EncName(p)]);
            plains.push_back(p);
        }
        if (RunTool(Batch({"Aes128Cfb", false}, plains)) != 0)
            throw std::runtime_error("preparing containers failed");
    }

    ToolRun Reseal() const
    {
        ToolRun run;
        run.args = {"reseal", "--quiet"};
        for (const auto& [container, _] : m_originals) run.args.push_back(container.string());
        run.password = kPassword;
        run.newPassword = kNewPassword;
        return run;
    }

    // Every name holds the old container or the complete new one; no plain
    // file and nothing but the program's hidden new files is beside them.
    // Returns how many are Sealed already.
    int CheckOldOrNew(const std::string& when) const
    {
        int sealed = 0;
        for (const auto& [container, original] : m_originals) {
            SCOPED_TRACE(when + ": " + container.filename().string());
            if (!fs::exists(container)) {
                ADD_FAILURE() << "the container's name is empty";
                continue;
            }
            const auto asNew = DecryptContainer(container, kNewPassword);
            if (asNew && *asNew == original) {
                ++sealed;
                continue;
            }
            const auto asOld = DecryptContainer(container, kPassword);
            EXPECT_TRUE(asOld && *asOld == original)
                << "neither the old container nor a complete new one";
        }
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(m_originals.count(entry.path()) || sealer::IsHiddenNewFileName(name))
                << "unexpected file " << name;
        }
        return sealed;
    }

    size_t Count() const { return m_originals.size(); }
    const fs::path& Dir() const { return m_dir.Path(); }

private:
    TempDir m_dir;
    std::map<fs::path, std::string> m_originals;  // container -> plain content
};

TEST(Crash, KilledResealLeavesTheOldOrTheNewContainer)
{
    const int kills = std::max(KillCount() / 5, 6);
    std::mt19937 rng(20261218);
    double fullSeconds = 0;
    {
        ResealFixture fixture(1);
        const auto start = Clock::now();
        ASSERT_EQ(RunTool(fixture.Reseal()), 0);
        fullSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(static_cast<size_t>(fixture.CheckOldOrNew("undisturbed")), fixture.Count());
    }
    int killedMidway = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i) + " during re-sealing");
        ResealFixture fixture(static_cast<uint32_t>(i + 2));
        std::uniform_real_distribution<double> moment(0.0, fullSeconds * 0.9);
        testsupport::ChildProcess batch(ChildOf(fixture.Reseal()));
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(rng)));
        kill(batch.Pid(), SIGKILL);
        if (batch.Wait().status == -SIGKILL)
            ++killedMidway;
        else
            fullSeconds *= 0.75;
        fixture.CheckOldOrNew("after the kill");
        // The rerun finishes the rest; the containers already Sealed with the
        // new password are reported as such and left alone.
        EXPECT_NE(RunTool(fixture.Reseal()), 2);
        EXPECT_EQ(static_cast<size_t>(fixture.CheckOldOrNew("after the rerun")), fixture.Count());
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(fixture.Dir()))
            left.insert(entry.path().filename().string());
        EXPECT_EQ(left.size(), fixture.Count()) << "the rerun left a hidden file behind";
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GE(killedMidway, kills / 4);
    RecordProperty("reseal_kills", kills);
    RecordProperty("reseal_killed_midway", killedMidway);
}

}  // namespace
