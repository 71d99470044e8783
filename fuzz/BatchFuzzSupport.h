#pragma once
// What the batch fuzz targets share: a front end that answers every question
// without a window, a scratch directory with its trash, the directory
// snapshot they compare, and the filter that keeps costly key derivations out
// of a run.

#include "engine/BatchFrontEnd.h"
#include "engine/CipherMethod.h"
#include "engine/ContainerHeader.h"
#include "engine/SealedFormat.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace sealer::fuzzing {

using Bytes = std::vector<uint8_t>;

// The password of the committed samples, the only one the front end gives.
inline constexpr char kSamplePassword[] = "Sample2024pass";

// Answers the password prompt with the samples' password (or stops the
// batch there), keeps every report and shows nothing.
class QuietFrontEnd final : public BatchFrontEnd {
public:
    explicit QuietFrontEnd(bool answer) : m_answer(answer) {}

    bool ConfirmEncrypt() override { return true; }
    bool ConfirmReplace(const std::string&, const std::string&) override { return false; }
    bool AskPassword(const PasswordRequest&, std::string& password, bool& forBatch) override
    {
        forBatch = false;
        if (!m_answer) return false;
        password = kSamplePassword;
        return true;
    }
    void Report(const BatchReport& report) override { reports.push_back(report); }
    void BatchStarted(BatchKind) override {}
    void BatchEnded(BatchKind) override {}
    void FileStarted(size_t, BatchKind) override {}
    void SetProgress(BatchPhase, int) override {}
    void FileFinished(size_t, FileOutcome) override {}

    std::vector<BatchReport> reports;

private:
    bool m_answer;
};

// The targets' scratch directory and, inside it on the same file system, the
// trash that decryption moves containers to; memory-backed where possible.
// Removed, with the trash, when the fuzzer exits.
inline const testsupport::TempDir& Scratch()
{
    static const testsupport::TempDir scratch{testsupport::TempDir::Trash::Inside,
                                              std::filesystem::is_directory("/dev/shm")
                                                  ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path()};
    return scratch;
}

// Every entry of `dir` (name -> content; a directory reads as empty).
inline std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, Bytes> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        entries[entry.path().filename()] =
            Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return entries;
}

// Key derivation at the strength a header asks for (up to 1 GiB) is not what
// these targets are about: Sealed containers are taken at the samples'
// cheapest parameters only.
inline bool CostlySealed(const Bytes& file)
{
    const Expected<ContainerHeader> parsed = ParseContainerHeader(file.data(), file.size());
    if (!parsed || parsed->method != static_cast<int>(CipherMethod::Sealed)) return false;
    const Expected<SealedHeader> sealed = ParseSealedHeader(file.data(), file.size());
    return sealed && !(sealed->params == SealedKdfParams{1, 8192});
}

}  // namespace sealer::fuzzing
