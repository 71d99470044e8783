// morvane-sealer-cli: the Encrypt and Decrypt batches from the command line.

#include "Version.h"
#include "cli/CliFrontEnd.h"
#include "cli/CommandLine.h"
#include "cli/PasswordInput.h"
#include "engine/BatchDriver.h"
#include "engine/CipherMethod.h"
#include "i18n/CTranslation.h"
#include "i18n/ReportText.h"
#include "sys/FileError.h"

#include <cstdio>
#include <cstdlib>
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

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "morvane-sealer-cli: %s\n%s", message.c_str(), kUsage);
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line = ParseCommandLine(args, ::isatty(STDERR_FILENO));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::printf("%s%s", kUsage, kHelp);
            return kAllDone;
        case CommandLine::Action::Version:
            std::printf("morvane-sealer-cli %s\n", SEALER_VERSION);
            return kAllDone;
        case CommandLine::Action::Usage:
            return UsageError(line.message);
        case CommandLine::Action::Run:
            break;
    }
    const bool encrypting = line.encrypting;
    const CipherMethod method = line.method;
    std::vector<std::string> files = std::move(line.files);
    CliFrontEnd::Settings settings;
    settings.encrypting = encrypting;
    settings.passwordFd = line.passwordFd;
    settings.force = line.force;
    settings.quiet = line.quiet;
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
