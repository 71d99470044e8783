/*
 * Turns an argument list into a CommandLine value and builds the synopsis and help shown to the
 * user. Both halves read the table CliOptions() returns: ParseCommandLine looks options up in it
 * and asks which command takes them, and UsageForms prints the synopsis from its flags.
 * ParseMethod and ParseDescriptor check values, and their failures are handed on unchanged.
 * HelpText joins the synopsis, the tables and the paragraphs, with WrapText doing the layout.
 * Apart from that constant table nothing is shared between calls.
 */
#include "cli/CommandLine.h"

#include "engine/PasswordRules.h"
#include "i18n/TextIds.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sealer {

namespace {

// `about`: the option the problem concerns (for an unknown option, the
// command); `typed`: the argument as typed.
Status Problem(Status::Reason reason, std::string about = {}, std::string typed = {})
{
    return Status::Failure(Status::Op::Read, std::move(about), reason, std::move(typed));
}

// The method `text` names by its number or by its name in either letter case;
// `option` is the option it follows.
Expected<CipherMethod> ParseMethod(const std::string& option, const std::string& text)
{
    // Only a single digit is tried as a number; "02", or a digit MethodFromNumber rejects, goes on
    // to the names below.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        if (const auto method = MethodFromNumber(text[0] - '0')) return *method;
    }
    for (int number = 0; number < kCipherMethodCount; ++number) {
        const CipherMethod method = static_cast<CipherMethod>(number);
        const std::string_view name = MethodName(method);
        // The four-iterator form of std::equal also compares lengths, so the mere beginning of a
        // name is no match. The casts matter because std::tolower is undefined for a negative
        // char, which a non-ASCII byte can be.
        const bool same =
            std::equal(name.begin(), name.end(), text.begin(), text.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        if (same) return method;
    }
    return Problem(Status::Reason::UsageUnknownMethod, option, text);
}

// A descriptor number of at most nine digits; `option` is the option it follows.
Expected<int> ParseDescriptor(const std::string& option, const std::string& text)
{
    const auto refused = [&] { return Problem(Status::Reason::UsageNotADescriptor, option, text); };
    // Nine digits keep the int below from overflowing: 999999999 is under the 2147483647 of a
    // 32-bit int. Without the empty check "--password-fd=" would read as 0.
    if (text.empty() || text.size() > 9) return refused();
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return refused();
        value = value * 10 + (c - '0');
    }
    return value;
}

// Characters, not bytes: every shipped language is written in UTF-8 with
// one column per character.
size_t Columns(const std::string& text)
{
    // In UTF-8 a byte that continues a character has the top bits 10 and is not counted. An é,
    // 0xC3 0xA9, counts once: 0xC3 & 0xC0 is 0xC0, but 0xA9 & 0xC0 is 0x80.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The names of the methods `include` accepts, in number order. It is a plain function pointer, so
// a lambda passed here cannot capture anything.
std::string MethodList(bool withNumbers, bool (*include)(CipherMethod))
{
    std::string list;
    for (int number = 0; number < kCipherMethodCount; ++number) {
        const CipherMethod method = static_cast<CipherMethod>(number);
        if (!include(method)) continue;
        if (!list.empty()) list += ", ";
        list += MethodName(method);
        if (withNumbers) list += " (" + std::to_string(number) + ")";
    }
    return list;
}

}  // namespace

const std::vector<CliOption>& CliOptions()
{
    // Built on the first call and kept until the program ends, so the pointers ParseCommandLine
    // takes into it stay valid. The flags are positional and follow the fields of CliOption. A new
    // row also needs a branch in ParseCommandLine, or the option is accepted without effect, and a
    // row in CliOptionRows to be described in the help.
    static const std::vector<CliOption> options = {
        // name, short name, encrypt, decrypt, takes a value, stands alone, verify, reseal
        {"--method", "", true, false, true, false, false, false},
        {"--password-fd", "", true, true, true, false, true, true},
        {"--new-password-fd", "", false, false, true, false, false, true},
        {"--force", "-f", true, true, false, false, false, false},
        {"--recursive", "-r", true, true, false, false, false, false},
        {"--no-trash", "", false, true, false, false, false, false},
        {"--quiet", "-q", true, true, false, false, false, true},
        {"--help", "-h", false, false, false, true, false, false},
        {"--version", "", false, false, false, true, false, false},
    };
    return options;
}

// Reads the command first, as it decides which options are allowed, then the rest from left to
// right. The first problem found ends the parse; a value option given twice keeps the last value.
Expected<CommandLine> ParseCommandLine(const std::vector<std::string>& args)
{
    const auto find = [](const std::string& arg) -> const CliOption* {
        for (const CliOption& option : CliOptions())
            if (arg == option.name || (!option.shortName.empty() && arg == option.shortName))
                return &option;
        return nullptr;
    };

    CommandLine line;
    if (args.empty()) return Problem(Status::Reason::UsageNoCommand);
    const std::string& command = args[0];
    // Whatever follows --help or --version is ignored. Another option in first place, such as
    // --force, is found but does not stand alone, so it ends as an unknown command.
    if (const CliOption* alone = find(command); alone && alone->standsAlone) {
        line.action = alone->name == "--version" ? CliAction::Version : CliAction::Help;
        return line;
    }
    if (command != "encrypt" && command != "decrypt" && command != "verify" && command != "reseal")
        return Problem(Status::Reason::UsageUnknownCommand, "", command);
    const bool encrypting = command == "encrypt";
    const bool verifying = command == "verify";
    const bool resealing = command == "reseal";
    line.action = encrypting  ? CliAction::Encrypt
                  : verifying ? CliAction::Verify
                  : resealing ? CliAction::Reseal
                              : CliAction::Decrypt;
    // For reseal both flags are false, as for decrypt; the action tells the two apart.
    line.settings.encrypting = encrypting;
    line.settings.verifying = verifying;
    const auto belongs = [&](const CliOption& option) {
        return encrypting  ? option.encrypt
               : verifying ? option.verify
               : resealing ? option.reseal
                           : option.decrypt;
    };

    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" is too short for an option and counts as a file, as does anything after "--",
        // a second "--" included.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only long options can carry a value after an equals sign: "--password-fd=3" becomes
        // "--password-fd" and "3". `hasValue` is kept apart from the text so that "--method="
        // counts as having an empty value and does not take the next argument.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const CliOption* option = find(arg);
        // Has to come before the next test: --help and --version belong to no command in the table
        // and would be reported as unknown options.
        if (option && option->standsAlone) return Problem(Status::Reason::UsageStandsAlone, arg);
        if (!option || !belongs(*option))
            return Problem(Status::Reason::UsageUnknownOption, command, arg);
        if (!option->takesValue) {
            if (hasValue) return Problem(Status::Reason::UsageTakesNoValue, arg);
        } else if (!hasValue) {
            if (i + 1 >= args.size())
                return Problem(option->name == "--method" ? Status::Reason::UsageNeedsMethod
                                                          : Status::Reason::UsageNeedsDescriptor,
                               arg);
            // The next argument is taken whatever it looks like: in "--password-fd --quiet" the
            // value is "--quiet", which ParseDescriptor refuses. Moving `i` keeps the loop from
            // reading it again.
            value = args[++i];
        }

        // The table's long name is compared, not `arg`, so that -f and --force reach the same
        // branch.
        if (option->name == "--force") {
            line.settings.force = true;
        } else if (option->name == "--recursive") {
            line.recursive = true;
        } else if (option->name == "--no-trash") {
            line.settings.noTrash = true;
        } else if (option->name == "--quiet") {
            line.settings.quiet = true;
        } else if (option->name == "--method") {
            const Expected<CipherMethod> method = ParseMethod(arg, value);
            if (!method) return method.status();
            line.method = *method;
        } else if (option->name == "--password-fd" || option->name == "--new-password-fd") {
            const Expected<int> fd = ParseDescriptor(arg, value);
            if (!fd) return fd.status();
            int& target = option->name == "--password-fd" ? line.settings.passwordFd
                                                          : line.settings.newPasswordFd;
            target = *fd;
        }
    }
    // Checked after the loop, so a bad option is reported before a lack of files.
    if (line.files.empty()) return Problem(Status::Reason::UsageNoFiles);
    return line;
}

std::string WrapText(const std::string& paragraph, size_t width, size_t indent,
                     const std::string& head)
{
    // Spaces fill what `head` leaves of the indent: a head of 4 columns under an indent of 6 gets
    // 2. The std::min stops the unsigned subtraction from wrapping round when the head is wider
    // than the indent.
    std::string out = head + std::string(indent - std::min(indent, Columns(head)), ' ');
    size_t column = std::max(indent, Columns(head));
    bool lineEmpty = true;
    size_t start = 0;
    while (start < paragraph.size()) {
        const size_t space = paragraph.find(' ', start);
        const size_t end = space == std::string::npos ? paragraph.size() : space;
        const std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        // Spaces in a row give empty words; dropping them leaves a single space.
        if (word.empty()) continue;
        const size_t length = Columns(word);
        // The 1 is the space before the word: at width 10 and column 6 a word of 3 just fits, and
        // one of 4 goes to the next line. A word too long for a line is not broken; `lineEmpty`
        // keeps it from leaving a blank line before it.
        if (!lineEmpty && column + 1 + length > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += length;
        lineEmpty = false;
    }
    return out + "\n";
}

// An option appears in each form whose flag it has, in table order and by its long name only. The
// last form joins the options that stand alone: "--help | --version".
std::vector<std::string> UsageForms(const TextLookup& text)
{
    const std::string file = text(TextId::CliFileWord);
    const std::string method = text(TextId::CliNameWord) + "|" + text(TextId::CliNumberWord);
    std::string encrypt = "encrypt", decrypt = "decrypt", verify = "verify", reseal = "reseal",
                alone;
    for (const CliOption& option : CliOptions()) {
        std::string shown = "[" + std::string(option.name);
        if (option.takesValue) shown += " " + (option.name == "--method" ? method : "N");
        shown += "]";
        if (option.encrypt) encrypt += " " + shown;
        if (option.decrypt) decrypt += " " + shown;
        if (option.verify) verify += " " + shown;
        if (option.reseal) reseal += " " + shown;
        if (option.standsAlone) alone += (alone.empty() ? "" : " | ") + std::string(option.name);
    }
    return {encrypt + " " + file + "...", decrypt + " " + file + "...", verify + " " + file + "...",
            reseal + " " + file + "...", alone};
}

std::string UsageText(const TextLookup& text, size_t width)
{
    // Each form wrapped with its continuation lines under the first argument.
    const std::string program = std::string("  ") + kCliProgramName;
    const size_t indent = Columns(program) + 1;
    std::string usage = text(TextId::CliUsageHeading) + "\n";
    for (const std::string& form : UsageForms(text))
        usage += WrapText(form, width, indent, program);
    return usage;
}

std::vector<CliHelpRow> CliCommandRows(const TextLookup& text)
{
    const std::string file = text(TextId::CliFileWord);
    return {{"encrypt", FillPlaceholders(text(TextId::CliEncryptCommand), {{"file", file}})},
            {"decrypt", FillPlaceholders(text(TextId::CliDecryptCommand), {{"file", file}})},
            {"verify", FillPlaceholders(text(TextId::CliVerifyCommand), {{"file", file}})},
            {"reseal", FillPlaceholders(text(TextId::CliResealCommand), {{"file", file}})}};
}

std::vector<CliHelpRow> CliOptionRows(const TextLookup& text)
{
    const std::string methodValue = text(TextId::CliNameWord) + "|" + text(TextId::CliNumberWord);
    // Adds the short form from the table: "--force" becomes "--force, -f". A name the table lacks
    // comes back as it is.
    const auto names = [](std::string_view name) {
        for (const CliOption& option : CliOptions()) {
            if (option.name != name) continue;
            std::string shown(option.name);
            if (!option.shortName.empty()) shown += ", " + std::string(option.shortName);
            return shown;
        }
        return std::string(name);
    };
    return {{names("--method") + " " + methodValue,
             FillPlaceholders(text(TextId::CliMethodOption),
                              {{"methods", MethodList(true, [](CipherMethod) { return true; })},
                               {"default", MethodName(CipherMethod::Sealed)}})},
            {names("--password-fd") + " N",
             FillPlaceholders(text(TextId::CliPasswordFdOption), {{"fd", "N"}})},
            {names("--new-password-fd") + " N",
             FillPlaceholders(text(TextId::CliNewPasswordFdOption), {{"fd", "N"}})},
            {names("--force"), text(TextId::CliForceOption)},
            {names("--recursive"), text(TextId::CliRecursiveOption)},
            {names("--no-trash"), text(TextId::CliNoTrashOption)},
            {names("--quiet"), text(TextId::CliQuietOption)},
            {names("--help") + ", " + names("--version"), text(TextId::CliHelpOption)}};
}

std::string PasswordParagraph(const TextLookup& text)
{
    return FillPlaceholders(text(TextId::CliPasswordParagraph),
                            {{"methods", MethodList(false, MethodTakesPassword)},
                             {"min", std::to_string(kMinPasswordLength)},
                             {"max", std::to_string(kMaxPasswordLength)}});
}

std::string HelpText(const TextLookup& text, const std::string& configPath, size_t width)
{
    // Commands and options as a table: the name in a column as wide as the
    // widest name, the description wrapped beside it.
    const auto table = [&](const std::vector<CliHelpRow>& rows) {
        size_t column = 0;
        for (const CliHelpRow& row : rows) column = std::max(column, Columns(row.name));
        // The 4 stands for two spaces before the name and two after it. The cap of a third of the
        // width, 26 columns at 79, leaves room for the descriptions.
        column = std::min<size_t>(column + 4, width / 3);
        std::string out;
        for (const CliHelpRow& row : rows) {
            const std::string head = "  " + row.name;
            // A name too wide for the capped column gets its own line, with the description below
            // it. With a column of 26, a name of 22 stays, as 2 + 22 + 2 is 26, and one of 23
            // moves.
            if (Columns(head) + 2 > column) out += head + "\n";
            out += WrapText(row.description, width, column, Columns(head) + 2 > column ? "" : head);
        }
        return out;
    };

    std::string help = UsageText(text, width) + "\n";
    help += table(CliCommandRows(text));
    help += "\n" + text(TextId::CliOptionsHeading) + "\n";
    help += table(CliOptionRows(text));
    help += "\n" + WrapText(PasswordParagraph(text), width, 0);
    help += "\n" + WrapText(text(TextId::CliWritingParagraph), width, 0);
    help += WrapText(FillPlaceholders(text(TextId::CliMessagesParagraph), {{"config", configPath}}),
                     width, 0);
    help += "\n" + WrapText(text(TextId::CliExitParagraph), width, 0);
    return help;
}

}  // namespace sealer
