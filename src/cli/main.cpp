// morvane-sealer-cli: the Encrypt, Decrypt, Verify and Re-seal batches from the command line.

#include "Version.h"

#include "cli/CliFrontEnd.h"
#include "cli/CommandLine.h"
#include "cli/FolderArguments.h"
#include "cli/PasswordInput.h"
#include "cli/TerminalText.h"
#include "engine/BatchDriver.h"
#include "engine/CipherMethod.h"
#include "i18n/CTranslation.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "sys/PowerClass.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace sealer;

namespace {

// What the user typed, as it may be shown in a message.
std::string Shown(const std::string& arg)
{
    return ::isatty(STDERR_FILENO) ? EscapedText(arg) : arg;
}

}  // namespace

int main(int argc, char** argv)
{
    // The texts come first: every message, the usage ones too, is in the
    // user's language.
    CTranslation catalogue;
    std::string loadError;
    if (const Status loaded = catalogue.Load(); !loaded) {
        catalogue.LoadBuiltInEnglish();
        const TextLookup english = [&](int number) { return catalogue.GetText(number); };
        loadError = FillPlaceholders(english(TextId::FileCannotBeUsed), {{"file", loaded.Path()}}) +
                    "\n" + StatusReason(loaded, english, {}) + "\n";
    }
    const TextLookup text = [&](int number) { return catalogue.GetText(number); };
    // The system's reasons in the catalogue's language, whatever list the
    // session's LANGUAGE holds.
    ::setenv("LANGUAGE", LanguageListForSection(catalogue.Section()).c_str(), 1);

    Expected<CommandLine> parsed =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        // What was typed is shown as it may appear on standard error.
        const Status& problem = parsed.status();
        const Status shown = Status::Failure(problem.Operation(), Shown(problem.Path()),
                                             problem.Why(), Shown(problem.Detail()));
        WriteToStandardError(std::string(kCliProgramName) + ": " + StatusReason(shown, text, {}) +
                             "\n" + UsageText(text));
        return kExitUsage;
    }
    CommandLine line = std::move(parsed).value();
    if (line.action == CliAction::Version) {
        std::printf("%s %s\n", kCliProgramName, SEALER_VERSION);
        return kExitAllDone;
    }
    if (line.action == CliAction::Help) {
        const std::string help = HelpText(text, PowerClass().ConfigPath());
        std::fwrite(help.data(), 1, help.size(), stdout);
        return kExitAllDone;
    }
    if (!loadError.empty()) {
        WriteToStandardError(std::string(kCliProgramName) + ": " + loadError);
        return kExitUsage;
    }
    const std::string locale = LocaleForSection(catalogue.Section());
    for (const int fd : {line.settings.passwordFd, line.settings.newPasswordFd}) {
        if (fd < 0) continue;
        // Unless its number is kept from the files the batch opens, one of them
        // could be read as the password.
        if (const Status reserved = ReservePasswordDescriptor(fd); !reserved) {
            WriteToStandardError(
                FillPlaceholders(text(TextId::CliPasswordFromFd),
                                 {{"fd", std::to_string(fd)},
                                  {"reason", StatusReason(reserved, text, locale)}}) +
                "\n");
            return kExitUsage;
        }
    }

    const bool encrypting = line.action == CliAction::Encrypt;
    bool someKept = false;
    std::map<std::string, FileIdentity> knownDirectories;
    if (line.recursive) {
        FolderArguments expanded =
            ExpandFolders(line.files, !encrypting, line.settings.quiet, text, locale, Shown);
        line.files = std::move(expanded.files);
        knownDirectories = std::move(expanded.directories);
        someKept = expanded.someKept;
        // Folders that hold nothing to do: nothing is done, and that is no error.
        if (line.files.empty()) return someKept ? kExitSomeKept : kExitAllDone;
    }
    const CliAction action = line.action;
    BatchOptions options;
    options.removeContainers = line.settings.noTrash;
    options.knownDirectories = std::move(knownDirectories);
    CliFrontEnd ui(line.settings, std::move(line.files), text, locale);
    const BatchOutcome outcome =
        action == CliAction::Encrypt  ? RunEncryptBatch(ui, ui.Files(), line.method, options)
        : action == CliAction::Verify ? RunVerifyBatch(ui, ui.Files(), options)
        : action == CliAction::Reseal ? RunResealBatch(ui, ui.Files(), options)
                                      : RunDecryptBatch(ui, ui.Files(), options);
    if (ui.PasswordRefused()) return kExitUsage;
    if (someKept || outcome.aborted || outcome.reported > 0 || outcome.skipped > 0)
        return kExitSomeKept;
    return kExitAllDone;
}
