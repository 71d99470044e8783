// The Verify batch on the sample containers of every method, intact and
// damaged: what it finds in each, and that it writes nothing.

#include "SealedTestSupport.h"
#include "batch_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

using namespace sealer;
using namespace batchtest;
using ::testing::ElementsAre;

namespace {

std::string SampleBytes(const std::string& relative)
{
    return ReadFile(std::string(SEALER_TEST_DATA_DIR) + "/" + relative);
}

// Every method's sample container: the older ones of a 10,000-byte file, the
// Sealed one of 200,000 bytes (four chunks: full ones at 96, 65,649 and
// 131,202, the last, 3,409 bytes, at 196,755).
struct Sample {
    CipherMethod method;
    std::string file;
};
const Sample kSamples[] = {
    {CipherMethod::Hex, "containers/y-Hex-10000.enc"},
    {CipherMethod::Shift3, "containers/y-Shift3-10000.enc"},
    {CipherMethod::Shift9, "containers/x-Shift9-10000.enc"},
    {CipherMethod::XorKey, "containers/y-XorKey-10000.enc"},
    {CipherMethod::XorNotKey, "containers/x-XorNotKey-10000.enc"},
    {CipherMethod::Aes128Cfb, "containers/y-Aes128Cfb-10000.enc"},
    {CipherMethod::Sealed, "sealed/plain-200000.enc"},
};
constexpr uint64_t kSealedLastChunk = 196755;

// What verifying is to find in one file.
struct Finding {
    ReportCode code;
    uint64_t actual = 0;  // the offset of DamagedAt, the method of Verified*
};

// The steps that only look: anything else would change a file or a directory.
bool OnlyLooks(Step step)
{
    switch (step) {
        case Step::OpenDirectory:
        case Step::StatAt:
        case Step::OpenForReading:
        case Step::Stat:
        case Step::Read:
            return true;
        default:
            return false;
    }
}

// Each entry's size and modification time, besides its content.
std::map<std::string, std::pair<off_t, int64_t>> Stamps(const fs::path& dir)
{
    std::map<std::string, std::pair<off_t, int64_t>> stamps;
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat info {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
        stamps[entry.path().filename()] = {
            info.st_size, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
    }
    return stamps;
}

class VerifyBatch : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedFrontEnd ui;
    FaultyFileSystem files;

    std::string Add(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        WriteFile(path, bytes);
        return path;
    }

    // Runs the batch over `ui.rows` and checks that it left the directory
    // exactly as it was and took no step that writes.
    BatchOutcome Run()
    {
        const auto before = Snapshot(dir.Path());
        const auto stampsBefore = Stamps(dir.Path());
        BatchOptions options;
        options.files = &files;
        const BatchOutcome outcome = RunVerifyBatch(ui, ui.Start(), options);
        EXPECT_EQ(Snapshot(dir.Path()), before);
        EXPECT_EQ(Stamps(dir.Path()), stampsBefore);
        for (Step step : files.steps)
            EXPECT_TRUE(OnlyLooks(step)) << "step " << static_cast<int>(step);
        return outcome;
    }

    void ExpectFindings(const std::vector<Finding>& expected)
    {
        ASSERT_EQ(ui.reports.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(ui.reports[i].file);
            EXPECT_EQ(CodeName(ui.reports[i].code), std::string(CodeName(expected[i].code)))
                << ui.reports[i].detail;
            EXPECT_EQ(ui.reports[i].actual, expected[i].actual) << ui.reports[i].detail;
        }
    }
};

// One way of changing a container, and what verifying then finds in the
// container of each method.
struct Damage {
    const char* name;
    std::function<void(std::string& bytes)> change;
    std::function<Finding(CipherMethod, size_t size)> found;
};

Finding Intact(CipherMethod method)
{
    return {method == CipherMethod::Sealed ? ReportCode::VerifiedWhole : ReportCode::VerifiedHeader,
            static_cast<uint64_t>(method)};
}

Finding At(uint64_t offset)
{
    return {ReportCode::DamagedAt, offset};
}

const Damage kDamages[] = {
    {"intact", [](std::string&) {}, [](CipherMethod method, size_t) { return Intact(method); }},
    // Of the header.
    {"cut inside the header", [](std::string& b) { b.resize(27); },
     [](CipherMethod, size_t) { return At(27); }},
    {"cut inside the magic", [](std::string& b) { b.resize(20); },
     [](CipherMethod, size_t) { return Finding{ReportCode::NotAContainer}; }},
    {"method byte flipped", [](std::string& b) { b[29] ^= '\x80'; },
     [](CipherMethod, size_t) { return At(29); }},
    {"second check value changed", [](std::string& b) { b[27] ^= 1; },
     [](CipherMethod method, size_t) {
         return MethodHasPasswordDigest(method) ? Finding{ReportCode::PasswordRejected} : At(27);
     }},
    {"password length out of range", [](std::string& b) { b[28] = 3; },
     [](CipherMethod, size_t) { return At(28); }},
    {"Sealed header cut", [](std::string& b) { b.resize(std::min<size_t>(b.size(), 60)); },
     [](CipherMethod method, size_t) {
         return method == CipherMethod::Sealed ? At(60) : Intact(method);
     }},
    {"Sealed format version changed",
     [](std::string& b) {
         if (b.size() > 96) b[30] = 2;
     },
     [](CipherMethod method, size_t) {
         // The byte is the first of an older body.
         if (method == CipherMethod::Sealed || method == CipherMethod::Hex) return At(30);
         return Intact(method);
     }},
    // Of the body: only a Sealed body can tell, and a Hex body where a
    // character is no digit any more.
    {"cut inside the last chunk", [](std::string& b) { b.resize(b.size() - 1000); },
     [](CipherMethod method, size_t) {
         return method == CipherMethod::Sealed ? At(kSealedLastChunk) : Intact(method);
     }},
    {"cut at a chunk's start",
     [](std::string& b) { b.resize(std::min<size_t>(b.size(), kSealedLastChunk)); },
     [](CipherMethod method, size_t) {
         return method == CipherMethod::Sealed ? At(kSealedLastChunk) : Intact(method);
     }},
    {"body byte flipped", [](std::string& b) { b[b.size() / 2] ^= '\x80'; },
     [](CipherMethod method, size_t size) {
         if (method == CipherMethod::Sealed) return At(65649);
         if (method == CipherMethod::Hex) return At(size / 2);
         return Intact(method);
     }},
    {"first chunk's last byte flipped",
     [](std::string& b) {
         if (b.size() > 96 + 65552) b[96 + 65552] ^= 1;
     },
     [](CipherMethod method, size_t) {
         return method == CipherMethod::Sealed ? At(96) : Intact(method);
     }},
    {"bytes appended", [](std::string& b) { b += std::string("\0\x01", 2); },
     [](CipherMethod method, size_t size) {
         if (method == CipherMethod::Sealed) return At(kSealedLastChunk);
         if (method == CipherMethod::Hex) return At(size);
         return Intact(method);
     }},
};

TEST_F(VerifyBatch, EveryMethodIntactAndDamaged)
{
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        ui = ScriptedFrontEnd();
        files.steps.clear();
        // A password for every file that may ask: one whose check fails
        // asks the next again.
        ui.passwords.assign(std::size(kSamples), kSamplePassword);
        ui.forBatch = true;
        std::vector<Finding> expected;
        std::vector<std::string> paths;
        int intact = 0;
        for (const Sample& sample : kSamples) {
            std::string bytes = SampleBytes(sample.file);
            ASSERT_FALSE(bytes.empty()) << sample.file;
            const size_t size = bytes.size();
            damage.change(bytes);
            paths.push_back(Add(std::string(MethodName(sample.method)) + ".enc", bytes));
            expected.push_back(damage.found(sample.method, size));
            intact += expected.back().code == ReportCode::VerifiedWhole ||
                      expected.back().code == ReportCode::VerifiedHeader;
        }
        ui.rows = paths;
        const BatchOutcome outcome = Run();
        ExpectFindings(expected);
        EXPECT_EQ(outcome.done, intact);
        EXPECT_EQ(outcome.reported, static_cast<int>(std::size(kSamples)) - intact);
        EXPECT_FALSE(outcome.aborted);
        for (const auto& path : paths) fs::remove(path);
    }
}

// A Sealed container of `plain` under `password` (the samples' cheap
// parameters).
std::string SealedUnder(const std::string& password, const std::string& plain)
{
    const Bytes file = SealedReferenceContainer(password, SampleReferenceInputs(),
                                                Bytes(plain.begin(), plain.end()));
    return std::string(file.begin(), file.end());
}

TEST_F(VerifyBatch, PasswordsAreAskedAsDecryptionAsksThem)
{
    const std::string xorKey = Add("a.enc", SampleBytes("containers/y-XorKey-100.enc"));
    const std::string hex = Add("b.enc", SampleBytes("containers/y-Hex-100.enc"));
    const std::string other = Add("c.enc", SealedUnder("Other2024pass", "other content"));
    const std::string sealed = Add("d.enc", SampleBytes("sealed/plain-1.enc"));
    ui.rows = {xorKey, hex, other, sealed};
    // The batch's password opens a and d; c asks again, naming c, and the
    // wrong answer there is reported.
    ui.passwords = {kSamplePassword, std::string("Wrong2024pass")};
    ui.forBatch = true;
    const BatchOutcome outcome = Run();
    ExpectFindings({{ReportCode::VerifiedHeader, 3},
                    {ReportCode::VerifiedHeader, 0},
                    {ReportCode::PasswordRejected},
                    {ReportCode::VerifiedWhole, 6}});
    ASSERT_EQ(ui.requests.size(), 2u);
    EXPECT_EQ(ui.requests[0].file, xorKey);
    EXPECT_FALSE(ui.requests[0].batchPasswordFailed);
    EXPECT_EQ(ui.requests[0].kind, BatchKind::Verify);
    EXPECT_EQ(ui.requests[1].file, other);
    EXPECT_TRUE(ui.requests[1].batchPasswordFailed);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_EQ(outcome.reported, 1);
}

TEST_F(VerifyBatch, StopAtThePromptEndsTheBatchBeforeThatFile)
{
    const std::string first = Add("a.enc", SampleBytes("containers/y-Shift3-100.enc"));
    const std::string asks = Add("b.enc", SampleBytes("containers/y-Aes128Cfb-100.enc"));
    const std::string after = Add("c.enc", SampleBytes("containers/y-Hex-100.enc"));
    ui.rows = {first, asks, after};
    ui.passwords = {std::nullopt};
    const BatchOutcome outcome = Run();
    ExpectFindings({{ReportCode::VerifiedHeader, 1}});
    EXPECT_THAT(ui.Only("Finished:"), ElementsAre("0 Done", "1 Skipped"));
    EXPECT_TRUE(outcome.aborted);
}

// Files that are no containers, and files that cannot be read, are reported
// and the batch goes on.
TEST_F(VerifyBatch, WhatIsNoContainerIsReportedAndTheBatchGoesOn)
{
    const std::string plain = Add("plain.txt", "just some text, longer than a header is");
    const std::string empty = Add("empty.enc", "");
    const std::string folder = dir.File("folder.enc");
    fs::create_directory(folder);
    const std::string link = dir.File("link.enc");
    fs::create_symlink("plain.txt", link);
    const std::string unreadable = Add("unreadable.enc", SampleBytes("sealed/plain-0.enc"));
    const std::string missing = dir.File("missing.enc");
    const std::string last = Add("last.enc", SampleBytes("containers/x-Shift9-1.enc"));
    files.openError = EACCES;
    files.openName = "unreadable.enc";
    ui.rows = {plain, empty, folder, link, unreadable, missing, last};
    const BatchOutcome outcome = Run();
    ExpectFindings({{ReportCode::NotAContainer},
                    {ReportCode::NotAContainer},
                    {ReportCode::NotRegularFile},
                    {ReportCode::NotRegularFile},
                    {ReportCode::Unreadable},
                    {ReportCode::Unreadable},
                    {ReportCode::VerifiedHeader, 2}});
    EXPECT_EQ(ui.reports[2].kind, FileKind::Directory);
    EXPECT_EQ(ui.reports[3].kind, FileKind::SymbolicLink);
    EXPECT_EQ(ui.reports[4].status.Errno(), EACCES);
    EXPECT_EQ(ui.reports[5].status.Errno(), ENOENT);
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.reported, 6);
    EXPECT_FALSE(outcome.aborted);
}

TEST_F(VerifyBatch, AnEmptyListIsReported)
{
    const BatchOutcome outcome = Run();
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::VerifyEmptyList));
    EXPECT_THAT(ui.WithoutProgress(), ElementsAre("Tell:VerifyEmptyList"));
    EXPECT_EQ(outcome.done, 0);
}

}  // namespace
