// morvane-sealer-cli: the Encrypt and Decrypt batches from the command line.

#include "Version.h"
#include "cli/CliFrontEnd.h"
#include "cli/PasswordInput.h"
#include "cli/TerminalText.h"
#include "engine/BatchDriver.h"
#include "engine/CipherMethod.h"
#include "i18n/CTranslation.h"
#include "i18n/ReportText.h"
#include "sys/FileError.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kAllDone = 0;
constexpr int kSomeKept = 1;
constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage:\n"
    "  morvane-sealer-cli encrypt [--method NAME|NUMBER] [--password-fd N] [--force] [--quiet] "
    "FILE...\n"
    "  morvane-sealer-cli decrypt [--password-fd N] [--force] [--quiet] FILE...\n"
    "  morvane-sealer-cli --help | --version\n";

const char kHelp[] =
    "\n"
    "encrypt  turns every FILE into FILE.enc and then removes FILE.\n"
    "decrypt  turns every encrypted FILE back into the file named like it without\n"
    "         its last four characters, and then moves the encrypted file to the\n"
    "         trash (removes it where its file system has no trash).\n"
    "\n"
    "Options:\n"
    "  --method NAME|NUMBER  Hex (0), Shift3 (1), Shift9 (2), XorKey (3),\n"
    "                        XorNotKey (4), Aes128Cfb (5) or Sealed (6, the\n"
    "                        default: authenticated encryption, key by Argon2id;\n"
    "                        opens only in this version or later); any case.\n"
    "                        Decryption takes the method from each file.\n"
    "  --password-fd N       read the password from the first line of file\n"
    "                        descriptor N instead of asking on the terminal.\n"
    "  --force               replace an existing file of the new file's name\n"
    "                        (without it such a file is reported and kept).\n"
    "  --quiet               no progress bar and no closing message.\n"
    "  --help, --version     show this text or the version, and exit.\n"
    "\n"
    "XorKey, XorNotKey, Aes128Cfb and Sealed need a password of 6 to 127 letters and\n"
    "digits. It is read once and used for every file that needs one; on the\n"
    "terminal it is asked without echo (twice when encrypting).\n"
    "\n"
    "Each new file is written without a name beside the old one, flushed to the\n"
    "storage device, read back and checked, and only then given its name; the old\n"
    "file is removed last. Messages go to standard error, in the\n"
    "language chosen in config.ini beside the program.\n"
    "\n"
    "Exit status: 0 every file done; 1 at least one file reported and kept;\n"
    "2 a usage error or a refused password.\n";

// What the user typed, as it may be shown in a message.
std::string Shown(const std::string& arg)
{
    return ::isatty(STDERR_FILENO) ? EscapedText(arg) : arg;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "morvane-sealer-cli: %s\n%s", message.c_str(), kUsage);
    return kUsageError;
}

std::optional<CipherMethod> ParseMethod(const std::string& text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return MethodFromNumber(text[0] - '0');
    for (int number = 0; number < kCipherMethodCount; ++number) {
        const CipherMethod method = static_cast<CipherMethod>(number);
        const std::string_view name = MethodName(method);
        if (name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(text[i]));
        if (same) return method;
    }
    return std::nullopt;
}

std::optional<int> ParseDescriptor(const std::string& text)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("a command is needed.");
    if (args[0] == "--help" || args[0] == "-h") {
        std::printf("%s%s", kUsage, kHelp);
        return kAllDone;
    }
    if (args[0] == "--version") {
        std::printf("morvane-sealer-cli %s\n", SEALER_VERSION);
        return kAllDone;
    }
    const std::string command = args[0];
    if (command != "encrypt" && command != "decrypt")
        return UsageError("unknown command \"" + Shown(command) + "\".");
    const bool encrypting = command == "encrypt";

    CliFrontEnd::Settings settings;
    settings.encrypting = encrypting;
    CipherMethod method = CipherMethod::Sealed;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (arg == "--force" || arg == "-f") {
            if (hasValue) return UsageError("--force takes no value.");
            settings.force = true;
        } else if (arg == "--quiet" || arg == "-q") {
            if (hasValue) return UsageError("--quiet takes no value.");
            settings.quiet = true;
        } else if (arg == "--method" && encrypting) {
            if (!takeValue()) return UsageError("--method needs a method name or number.");
            const auto parsed = ParseMethod(value);
            if (!parsed) return UsageError("unknown method \"" + Shown(value) + "\".");
            method = *parsed;
        } else if (arg == "--password-fd") {
            if (!takeValue()) return UsageError("--password-fd needs a file descriptor number.");
            const auto fd = ParseDescriptor(value);
            if (!fd) return UsageError("\"" + Shown(value) + "\" is not a file descriptor number.");
            settings.passwordFd = *fd;
        } else if (arg == "--help" || arg == "--version") {
            return UsageError(arg + " stands alone.");
        } else {
            return UsageError("unknown option \"" + Shown(arg) + "\" for " + command + ".");
        }
    }
    if (files.empty()) return UsageError("no files given.");
    if (settings.passwordFd >= 0) ReservePasswordDescriptor(settings.passwordFd);

    CTranslation catalogue;
    try {
        catalogue.Load();
    } catch (const FileError& error) {
        std::fprintf(stderr, "morvane-sealer-cli: cannot load the message texts: %s: %s\n",
                     error.Path().c_str(), error.Reason().c_str());
        return kUsageError;
    }

    CliFrontEnd ui(
        settings, std::move(files), [&](int number) { return catalogue.GetText(number); },
        LocaleForSection(catalogue.Section()));
    const BatchOutcome outcome =
        encrypting ? RunEncryptBatch(ui, ui.Files(), method) : RunDecryptBatch(ui, ui.Files());
    if (ui.PasswordRefused()) return kUsageError;
    if (outcome.aborted || outcome.reported > 0 || outcome.skipped > 0) return kSomeKept;
    return kAllDone;
}
