// Arbitrary bytes as a container file, read by the Verify batch on a real
// directory. Whatever the bytes, the directory stays byte for byte as it was,
// the file gets exactly one finding, and it is found intact exactly when the
// Decrypt batch, given the same answer at its prompt, turns a copy of it into
// a plain file. A damaged file is damaged at a byte inside it (or at its end).
//
// Input: one byte (bit 0 set: the password prompt is answered; otherwise the
// batch is stopped there), then the container. The answer is always the
// password of the committed samples.

#include "BatchFuzzSupport.h"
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
using namespace sealer::fuzzing;

namespace {

namespace fs = std::filesystem;

// Two directories for the container in the scratch directory, one verified
// and one decrypted.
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
