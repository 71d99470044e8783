// Arbitrary bytes as a container file, read by the Verify batch on a real
// directory. Whatever the bytes, the directory stays byte for byte as it was,
// the file gets exactly one finding, and it is found intact exactly when the
// Decrypt batch, given the same answer at its prompt, turns a copy of it into
// a plain file. A damaged file is damaged at a byte inside it (or at its end).
//
// Input: one byte (bit 0 set: the password prompt is answered; otherwise the
// batch is stopped there), then the container. The answer is always the
// password of the committed samples.

#include "engine/BatchDriver.h"
#include "engine/BatchFrontEnd.h"
#include "engine/ContainerHeader.h"
#include "engine/SealedFormat.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace sealer;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char kPassword[] = "Sample2024pass";

class QuietFrontEnd final : public BatchFrontEnd {
public:
    explicit QuietFrontEnd(bool answer) : m_bAnswer(answer) {}

    bool ConfirmEncrypt() override { return true; }
    bool ConfirmReplace(const std::string&, const std::string&) override { return false; }
    bool AskPassword(const PasswordRequest&, std::string& password, bool& forBatch) override
    {
        forBatch = false;
        if (!m_bAnswer) return false;
        password = kPassword;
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
    bool m_bAnswer;
};

// Two directories for the container, one verified and one decrypted, and
// beside them on the same file system the trash that decryption moves
// containers to. Memory-backed where possible.
const testsupport::TempDir& Scratch()
{
    // Removed, with the trash inside it, when the fuzzer exits.
    static const testsupport::TempDir scratch{
        testsupport::TempDir::Trash::Inside,
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
    return scratch;
}

fs::path Fresh(const std::string& name)
{
    const fs::path dir = Scratch().Path() / name;
    fs::remove_all(dir);
    fs::create_directory(dir);
    return dir;
}

fs::path Write(const fs::path& dir, const Bytes& file)
{
    const fs::path container = dir / "f.enc";
    std::ofstream out(container, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return container;
}

// Every entry of `dir` (name -> content; a directory reads as empty).
std::map<std::string, Bytes> Snapshot(const fs::path& dir)
{
    std::map<std::string, Bytes> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        entries[entry.path().filename()] =
            Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return entries;
}

// Key derivation at the strength a header asks for (up to 1 GiB) is not what
// this target is about: Sealed containers are taken at the samples' cheapest
// parameters only.
bool CostlySealed(const Bytes& file)
{
    const HeaderParseResult parsed = ParseContainerHeader(file.data(), file.size());
    if (!parsed.Ok() || parsed.header.method != static_cast<int>(CipherMethod::Sealed))
        return false;
    const SealedHeaderParseResult sealed = ParseSealedHeader(file.data(), file.size());
    return sealed.Ok() && !(sealed.header.params == SealedKdfParams{1, 8192});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool answer = data[0] & 1;
    const Bytes file(data + 1, data + size);
    if (CostlySealed(file)) return 0;

    const fs::path verified = Fresh("verified");
    const std::string container = Write(verified, file).string();
    const std::map<std::string, Bytes> before = Snapshot(verified);
    QuietFrontEnd ui(answer);
    const BatchOutcome outcome = RunVerifyBatch(ui, {container});
    if (Snapshot(verified) != before) std::abort();

    const bool intact = outcome.done == 1;
    if (outcome.done + outcome.reported > 1) std::abort();
    if (outcome.aborted) {
        // Only the closed prompt ends the batch early, and then without a finding.
        if (answer || !ui.reports.empty()) std::abort();
    } else {
        if (ui.reports.size() != 1) std::abort();
        const BatchReport& found = ui.reports.front();
        const bool saysIntact =
            found.code == ReportCode::VerifiedWhole || found.code == ReportCode::VerifiedHeader;
        if (saysIntact != intact) std::abort();
        if (found.code == ReportCode::DamagedAt && found.actual > file.size()) std::abort();
    }

    QuietFrontEnd decrypting(answer);
    const fs::path decrypted = Fresh("decrypted");
    const BatchOutcome decryption = RunDecryptBatch(decrypting, {Write(decrypted, file).string()});
    if ((decryption.done == 1) != intact) std::abort();
    fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash");
    return 0;
}
