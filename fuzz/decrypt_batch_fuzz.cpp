// Arbitrary bytes as a container file, decrypted by the Decrypt batch on a
// real directory. Whatever the bytes, the batch either consumes the container
// and leaves only the plain file, or leaves the directory byte for byte as it
// was, with nothing added. A container of methods 0..5 whose header, password
// and body are sound is decrypted, to what the body transform gives.
//
// Input: one byte (bit 0 set: the password prompt is answered; otherwise the
// batch is stopped there), then the container. The answer is always the
// password of the committed samples.

#include "BatchFuzzSupport.h"
#include "engine/BatchDriver.h"
#include "engine/BatchFrontEnd.h"
#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"
#include "engine/SealedFormat.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace sealer;
using namespace sealer::fuzzing;

namespace {

namespace fs = std::filesystem;

// A directory for the container and, beside it on the same file system, the
// trash that decryption moves containers to. Memory-backed where possible:
// every new file is flushed and read back.
const fs::path& WorkDir()
{
    static const fs::path dir = [] {
        fs::create_directory(Scratch().Path() / "work");
        return Scratch().Path() / "work";
    }();
    return dir;
}

void Clear(const fs::path& dir)
{
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

// The plain bytes the header and body stand for, when the file is a sound
// container of methods 0..5 that the password opens.
std::optional<Bytes> PlainExpected(const Bytes& file)
{
    const Expected<ContainerHeader> parsed = ParseContainerHeader(file.data(), file.size());
    if (!parsed || parsed->method == static_cast<int>(CipherMethod::Sealed)) return std::nullopt;
    const auto method = static_cast<CipherMethod>(parsed->method);
    if (MethodHasPasswordDigest(method) && !PasswordMatchesHeader(*parsed, kSamplePassword))
        return std::nullopt;
    auto transform = MakeBodyTransform(method, Direction::Decrypt, kSamplePassword);
    const size_t bodySize = file.size() - kHeaderSize;
    Bytes plain(transform->MaxOutput(bodySize) + transform->MaxOutput(0));
    size_t got = transform->Update(file.data() + kHeaderSize, bodySize, plain.data());
    got += transform->Finish(plain.data() + got);
    if (!transform->Ok()) return std::nullopt;
    plain.resize(got);
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool answer = data[0] & 1;
    const Bytes file(data + 1, data + size);
    if (CostlySealed(file)) return 0;

    const fs::path& dir = WorkDir();
    Clear(dir);
    const fs::path container = dir / "f.enc";
    {
        std::ofstream out(container, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    const std::map<std::string, Bytes> before = Snapshot(dir);

    QuietFrontEnd ui(answer);
    const BatchOutcome outcome = RunDecryptBatch(ui, {container.string()});
    const std::map<std::string, Bytes> after = Snapshot(dir);

    if (outcome.done == 1) {
        if (after.size() != 1 || !after.count("f")) std::abort();
        const std::optional<Bytes> expected = PlainExpected(file);
        if (expected && after.at("f") != *expected) std::abort();
    } else {
        if (outcome.done != 0 || after != before) std::abort();
        const Expected<ContainerHeader> parsed = ParseContainerHeader(file.data(), file.size());
        const bool asks = parsed && MethodTakesPassword(static_cast<CipherMethod>(parsed->method));
        // A sound container is refused only when the prompt was closed.
        if (PlainExpected(file) && (answer || !asks)) std::abort();
    }
    Clear(fs::path(std::getenv("XDG_DATA_HOME")));
    return 0;
}
