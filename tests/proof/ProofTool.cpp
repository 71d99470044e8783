/*
 * Translates a ToolRun into the options of the shared child-process helper and decrypts containers
 * in-process to check the tool's results. ChildOf only builds the description, so a test can start
 * the child itself and kill it, while RunTool starts it and waits for the status. DecryptContainer
 * takes one of two paths to a transform, by the method number in the header, and then runs both
 * through the same Update and Finish steps.
 */
#include "ProofTool.h"

#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"
#include "engine/SealedFormat.h"
#include "support/Files.h"

using namespace sealer;

namespace fs = std::filesystem;

testsupport::ChildOptions ChildOf(const ToolRun& run)
{
    testsupport::ChildOptions child;
    child.program = run.program;
    child.args = run.args;
    // Needs a command word in args, since begin() + 1 must be a valid position.
    if (run.password) {
        // The option goes right after the command word.
        child.args.insert(child.args.begin() + 1, {"--password-fd", "3"});
        child.input3 = *run.password + "\n";
    }
    if (run.newPassword) {
        // Inserted at the same place, so it lands before the first pair: reseal --new-password-fd
        // 4 --password-fd 3 --quiet.
        child.args.insert(child.args.begin() + 1, {"--new-password-fd", "4"});
        child.input4 = *run.newPassword + "\n";
    }
    child.output = testsupport::ChildOptions::Output::File;
    child.outputFile = run.messagesPath;
    child.asNobody = run.asNobody;
    return child;
}

int RunTool(const ToolRun& run)
{
    return testsupport::RunChild(ChildOf(run)).status;
}

std::string CopyToolInto(const fs::path& dir)
{
    const fs::path tool(SEALER_CLI_PATH);
    for (const auto& entry : fs::directory_iterator(tool.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (entry.path() == tool || name == "config.ini" || name.ends_with("trl.ini")) {
            fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing);
        }
    }
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return (dir / tool.filename()).string();
}

std::optional<std::string> DecryptContainer(const fs::path& path, const std::string& password)
{
    const std::string data = testsupport::ReadFile(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    const Expected<ContainerHeader> parsed = ParseContainerHeader(bytes, data.size());
    if (!parsed) return std::nullopt;
    const auto method = MethodFromNumber(parsed->method);
    if (!method) return std::nullopt;
    std::unique_ptr<BodyTransform> transform;
    // Where the body starts; the Sealed branch replaces it because its header has its own size.
    size_t headerSize = kHeaderSize;
    SealedKeyCache keys;
    if (*method == CipherMethod::Sealed) {
        const Expected<SealedHeader> sealed = ParseSealedHeader(bytes, data.size());
        if (!sealed) return std::nullopt;
        const Expected<const SealedKey*> key = keys.ForDecryption(password, *sealed);
        // Checks the key against the header, so a mismatch ends here before any of the body is
        // decrypted.
        if (!key || !SealedKeyMatches(*sealed, **key)) return std::nullopt;
        transform = MakeSealedDecryptor(**key, *sealed);
        headerSize = kSealedHeaderSize;
    } else {
        transform = MakeBodyTransform(*method, Direction::Decrypt, password);
    }
    const size_t bodySize = data.size() - headerSize;
    std::string out(transform->MaxOutput(bodySize) + transform->MaxOutput(0), '\0');
    auto* into = reinterpret_cast<uint8_t*>(out.data());
    // Finish writes directly behind the n bytes of Update. The result counts only if Ok() holds
    // after Finish, so output from a failed run is dropped.
    size_t n = transform->Update(bytes + headerSize, bodySize, into);
    n += transform->Finish(into + n);
    if (!transform->Ok()) return std::nullopt;
    out.resize(n);
    return out;
}
