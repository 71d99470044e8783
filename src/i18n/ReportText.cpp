/*
 * Turns statuses and batch reports into the text the user reads, with the wording fetched by
 * number through the caller's lookup. ReportMessage gives the long form and ReportRowText the
 * short one; both get the cause from StatusReason and insert values with FillPlaceholders.
 * Verification outcomes go from either of them to VerifyResultText, which hands the codes it does
 * not know to ReportRowText. System errors take their words from the C library, in the locale that
 * belongs to the language section.
 */
#include "i18n/ReportText.h"

#include "engine/CipherMethod.h"
#include "i18n/TextIds.h"

#include <locale.h>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace sealer {

// Replaces each {name} found in `values` in a single pass from left to right. Inserted values are
// not scanned again, so a file name that contains "{reason}" appears as it is. Names without a
// value keep their braces, and values the text does not mention are ignored.
std::string FillPlaceholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('{', pos);
        // Without a further complete pair of braces the rest of the text is copied unchanged after
        // the loop.
        if (open == std::string_view::npos) break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const std::pair<std::string_view, std::string_view>* match = nullptr;
        // There is no early exit, so if a name were listed twice the later value would win.
        for (const auto& value : values)
            if (value.first == name) match = &value;
        out.append(text.substr(pos, open - pos));
        if (match) {
            out.append(match->second);
            pos = close + 1;
        } else {
            // Only the brace itself is passed over, because a real placeholder may start before
            // the closing one. In "{x {kind}" the first name read is "x {kind", which matches
            // nothing; the search resumes behind the first brace and then finds "kind".
            out.push_back('{');
            pos = open + 1;
        }
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

// The countries whose locales speak a shipped language, its main one first.
struct LanguageCountries {
    const char* language;
    std::vector<const char*> countries;
};
// The order within a list is the order in which the locales are tried.
const LanguageCountries kLanguageCountries[] = {
    {"de", {"DE", "AT", "CH", "LU", "BE", "LI", "IT"}},
    {"fr", {"FR", "BE", "CA", "CH", "LU"}},
    {"es", {"ES", "MX", "AR", "CO", "CL", "PE", "VE", "EC", "GT", "CU", "BO",
            "DO", "HN", "PY", "SV", "NI", "CR", "PR", "PA", "UY", "US"}},
    {"it", {"IT", "CH"}},
    {"pt", {"BR", "PT"}},
    {"nl", {"NL", "BE"}},
    {"pl", {"PL"}},
};

// `locale` ("de_DE.UTF-8") first, then the UTF-8 locales of its language's
// other countries, any of which may be the one installed.
std::vector<std::string> LocaleCandidates(const std::string& locale)
{
    // For "de_DE.UTF-8" the language is "de" and the result is de_DE, de_AT, de_CH and so on, with
    // de_DE not repeated. A locale without "_" is taken whole as the language; if the table lacks
    // it, the locale itself remains the only candidate.
    std::vector<std::string> candidates{locale};
    const std::string language = locale.substr(0, locale.find('_'));
    for (const auto& [name, countries] : kLanguageCountries) {
        if (language != name) continue;
        for (const char* country : countries) {
            const std::string other = language + "_" + country + ".UTF-8";
            if (other != locale) candidates.push_back(other);
        }
    }
    return candidates;
}

}  // namespace

std::string LocalizedSystemError(int error, const std::string& locale)
{
    // An empty locale means a section without an entry in kSectionLocales, such as English. It
    // must not reach newlocale, which takes an empty name as the locale set in the environment.
    if (locale.empty()) return SystemErrorText(error);
    for (const std::string& candidate : LocaleCandidates(locale)) {
        // The characters of the locale too, not only its messages: with the
        // C library's own (ASCII), every letter beyond it would come out as
        // "?", and the library would keep that damaged text for later calls.
        locale_t loc = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, candidate.c_str(),
                                   static_cast<locale_t>(0));
        // This locale is not installed, so the next country's is tried.
        if (!loc) continue;
        // Copied into a string while the locale object still exists, because the characters belong
        // to the C library. Using a locale object of its own leaves the program's global locale as
        // it was.
        std::string text = ::strerror_l(error, loc);
        ::freelocale(loc);
        return text;
    }
    // None of the language's locales is installed.
    return SystemErrorText(error);
}

namespace {

// Each shipped section with the C library locale of its language. The
// language part of the locale ("de_DE") also names the toolkit's catalogue.
struct SectionLocale {
    const char* tag;
    const char* locale;
};
// English has no entry, so its lookup gives an empty locale. The functions below and
// LocalizedSystemError take that as the sign to use their defaults. A new language needs a row
// here and, for the locales of other countries, one in kLanguageCountries.
constexpr SectionLocale kSectionLocales[] = {
    {"[1031]", "de_DE.UTF-8"}, {"[1036]", "fr_FR.UTF-8"}, {"[3082]", "es_ES.UTF-8"},
    {"[1040]", "it_IT.UTF-8"}, {"[1046]", "pt_BR.UTF-8"}, {"[1043]", "nl_NL.UTF-8"},
    {"[1045]", "pl_PL.UTF-8"},
};

}  // namespace

std::string LocaleForSection(const std::string& sectionTag)
{
    for (const auto& [tag, locale] : kSectionLocales)
        if (sectionTag == tag) return locale;
    return {};
}

std::string LanguageForSection(const std::string& sectionTag)
{
    const std::string locale = LocaleForSection(sectionTag);
    // "de_DE.UTF-8" becomes "de_DE". An empty locale has no dot and stays empty.
    return locale.substr(0, locale.find('.'));
}

std::string LanguageListForSection(const std::string& sectionTag)
{
    const std::string language = LanguageForSection(sectionTag);
    // Languages in order of preference, separated by colons, the one with its country first:
    // "de_DE" gives "de_DE:de". The two-character cut relies on the table's locales starting with
    // two-letter language codes.
    return language.empty() ? "en" : language + ":" + language.substr(0, 2);
}

namespace {

int KindText(FileKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. Regular shares the text of Other.
    switch (kind) {
        case FileKind::Directory:
            return TextId::KindDirectory;
        case FileKind::SymbolicLink:
            return TextId::KindSymbolicLink;
        case FileKind::Fifo:
            return TextId::KindFifo;
        case FileKind::Device:
            return TextId::KindDevice;
        case FileKind::Socket:
            return TextId::KindSocket;
        case FileKind::Regular:
        case FileKind::Other:
            break;
    }
    return TextId::KindOther;
}

int ActionText(Status::Op op)
{
    // A status without an operation gets the wording for opening, so the caller always has an
    // action sentence to put before the reason.
    switch (op) {
        case Status::Op::None:
        case Status::Op::Open:
            return TextId::ActionOpen;
        case Status::Op::Stat:
            return TextId::ActionStat;
        case Status::Op::Read:
            return TextId::ActionRead;
        case Status::Op::Create:
            return TextId::ActionCreate;
        case Status::Op::Write:
            return TextId::ActionWrite;
        case Status::Op::Sync:
            return TextId::ActionSync;
        case Status::Op::Lock:
            return TextId::ActionLock;
        case Status::Op::Metadata:
            return TextId::ActionMetadata;
        case Status::Op::Link:
            return TextId::ActionLink;
        case Status::Op::SyncDir:
            return TextId::ActionSyncDir;
        case Status::Op::Remove:
            return TextId::ActionRemove;
        case Status::Op::Trash:
            return TextId::ActionTrash;
    }
    return TextId::ActionOpen;
}

// The command line's problems and their texts.
struct UsageProblemText {
    Status::Reason reason;
    int text;
};
// Holds the same reasons as the usage cases in StatusReason. One added there but not here would
// get the status's own text instead of a translated one.
constexpr UsageProblemText kUsageTexts[] = {
    {Status::Reason::UsageNoCommand, TextId::CliNoCommand},
    {Status::Reason::UsageUnknownCommand, TextId::CliUnknownCommand},
    {Status::Reason::UsageStandsAlone, TextId::CliStandsAlone},
    {Status::Reason::UsageUnknownOption, TextId::CliUnknownOption},
    {Status::Reason::UsageTakesNoValue, TextId::CliTakesNoValue},
    {Status::Reason::UsageNeedsMethod, TextId::CliNeedsMethod},
    {Status::Reason::UsageNeedsDescriptor, TextId::CliNeedsDescriptor},
    {Status::Reason::UsageUnknownMethod, TextId::CliUnknownMethod},
    {Status::Reason::UsageNotADescriptor, TextId::CliNotADescriptor},
    {Status::Reason::UsageNoFiles, TextId::CliNoFiles},
};

// A usage problem's text: {option} and {command} are what it concerns, {arg}
// what was typed.
std::string UsageReason(const Status& status, const TextLookup& text)
{
    for (const auto& [reason, number] : kUsageTexts) {
        if (reason != status.Why()) continue;
        // For usage problems Path() carries the option or command concerned, not a file. It is
        // offered under both names, and each text picks the one it uses.
        return FillPlaceholders(
            text(number),
            {{"option", status.Path()}, {"arg", status.Detail()}, {"command", status.Path()}});
    }
    return status.ReasonText();
}

}  // namespace

// Gives the cause alone, without naming the file or the action; the callers add those. Cases that
// return go through the lookup or the locale, and those that break end at the status's own text on
// the last line.
std::string StatusReason(const Status& status, const TextLookup& text, const std::string& locale)
{
    using R = Status::Reason;
    auto notRegular = [&](int kind) {
        // The values are passed as views, so the looked-up kind has to live until FillPlaceholders
        // has copied it. Keeping the lookup inside the same expression ensures that.
        return FillPlaceholders(text(TextId::ReasonNotRegularKind), {{"kind", text(kind)}});
    };
    switch (status.Why()) {
        case R::System:
            // The one reason whose words come from the C library and not from the catalogue, which
            // is why the locale is passed down to here.
            return LocalizedSystemError(status.Errno(), locale);
        case R::NotRegular:
            return text(TextId::ReasonNotRegular);
        case R::NamedPipe:
            return notRegular(TextId::KindFifo);
        case R::Socket:
            return notRegular(TextId::KindSocket);
        case R::Device:
            return notRegular(TextId::KindDevice);
        case R::TooLarge:
            // Detail holds the size to name. When it is empty, a text without {size} is used, as
            // filling the other one would leave a gap in the sentence.
            return status.Detail().empty() ? text(TextId::ReasonTooLarge)
                                           : FillPlaceholders(text(TextId::ReasonLargerThan),
                                                              {{"size", status.Detail()}});
        case R::Utf16:
            return text(TextId::ReasonUtf16);
        case R::InUse:
            return text(TextId::ReasonInUse);
        case R::Changed:
            return text(TextId::ReasonChanged);
        case R::NoTrash:
            return text(TextId::ReasonNoTrash);
        case R::TrashNotOwn:
            return text(TextId::ReasonTrashNotOwn);
        case R::NotText:
            return text(TextId::ReasonNotText);
        case R::Empty:
            return text(TextId::ReasonEmpty);
        case R::NoProductId:
            return text(TextId::ReasonNoProductId);
        case R::NoSection:
            return FillPlaceholders(text(TextId::ReasonNoSection), {{"section", status.Detail()}});
        case R::NoSectionNorFallback:
            // Both tags are named: the section asked for and the English one that was tried after
            // it.
            return FillPlaceholders(text(TextId::ReasonNoSectionNorFallback),
                                    {{"section", status.Detail()}, {"fallback", kEnglishSection}});
        case R::NotReplaced:
            return text(TextId::ReasonNotReplaced);
        // The command-line tool's own reasons.
        case R::UsageNoCommand:
        case R::UsageUnknownCommand:
        case R::UsageStandsAlone:
        case R::UsageUnknownOption:
        case R::UsageTakesNoValue:
        case R::UsageNeedsMethod:
        case R::UsageNeedsDescriptor:
        case R::UsageUnknownMethod:
        case R::UsageNotADescriptor:
        case R::UsageNoFiles:
            return UsageReason(status, text);
        case R::PasswordTooLong:
            return FillPlaceholders(text(TextId::CliPasswordTooLong), {{"max", status.Detail()}});
        case R::PasswordNotOpen:
            return text(TextId::CliReasonNotOpen);
        case R::NoTerminal:
            return text(TextId::CliNoTerminal);
        case R::PagePlaceholder:
            // A page template is the program's own: only its build says this.
            break;
        case R::KeyNotDerived:
            return text(TextId::ReasonKeyNotDerived);
        // The engine turns these into reports of their own; none is ever a
        // report's status.
        case R::NotRegularFile:
        case R::NotAContainer:
        case R::Damaged:
        case R::PasswordRejected:
        case R::ChangedWhileRead:
        case R::VerifyMismatch:
        case R::HardLinked:
        case R::TargetExists:
        case R::TargetInList:
        case R::NameTooLong:
        case R::NameTooShort:
        case R::MetadataNotCopied:
        case R::DirectoryChanged:
        case R::AlreadySealed:
        case R::NotResealed:
        case R::Declined:
        case R::StoppedByUser:
        case R::HeaderTruncated:
        case R::HeaderBadMethod:
        case R::HeaderInconsistent:
        case R::HeaderUnsupported:
            break;
        case R::KeyWithoutValue:
            return FillPlaceholders(text(TextId::ReasonKeyWithoutValue),
                                    {{"key", status.Detail()}});
    }
    // Not taken from the catalogue, so it does not follow the chosen language.
    return status.ReasonText();
}

// Builds the long form, with line breaks and blank lines between its parts. Reports on an empty
// list or a finished run are a single text; the others also show the file.
std::string ReportMessage(const BatchReport& report, const TextLookup& text,
                          const std::string& locale,
                          const std::function<std::string(const std::string&)>& showPath)
{
    const std::string file = showPath(report.file);
    const std::string target = showPath(report.target);
    // Worked out before the switch, so StatusReason also runs for reports whose text has no
    // {reason}.
    const std::string reason = StatusReason(report.status, text, locale);
    // The file in a paragraph of its own, then what happened to it.
    auto about = [&](const std::string& message) { return file + "\n\n" + message; };
    // Offers only {target} and {reason}. A text with any other placeholder needs its own list of
    // values, as the cases for kinds, sizes and link counts have, or the braces would be shown to
    // the user.
    auto fill = [&](int number) {
        return about(FillPlaceholders(text(number), {{"target", target}, {"reason", reason}}));
    };
    switch (report.code) {
        case ReportCode::EncryptEmptyList:
            return text(TextId::EncryptEmptyList);
        case ReportCode::DecryptEmptyList:
            return text(TextId::DecryptEmptyList);
        case ReportCode::VerifyEmptyList:
            return text(TextId::VerifyEmptyList);
        // VerifyResultText does not name the file in these results, so its paragraph is added
        // here.
        case ReportCode::VerifiedWhole:
        case ReportCode::VerifiedHeader:
        case ReportCode::DamagedAt:
        case ReportCode::Unreadable:
            return about(VerifyResultText(report, text, locale, showPath));
        case ReportCode::ResealEmptyList:
            return text(TextId::ResealEmptyList);
        case ReportCode::EncryptDone:
            return text(TextId::EncryptDone);
        case ReportCode::DecryptDone:
            return text(TextId::DecryptDone);
        case ReportCode::ResealDone:
            return text(TextId::ResealDone);
        case ReportCode::AlreadySealed:
            return about(text(TextId::ReportAlreadySealed));
        case ReportCode::NotResealed:
            return fill(TextId::ReportNotResealed);
        case ReportCode::NotAContainer:
            return about(text(TextId::NotAContainer));
        case ReportCode::PasswordRejected:
            return about(text(TextId::PasswordRejected));
        case ReportCode::NotRegularFile:
            return about(FillPlaceholders(text(TextId::ReportNotRegular),
                                          {{"kind", text(KindText(report.kind))}}));
        case ReportCode::Damaged:
            return fill(TextId::ReportDamaged);
        // The meaning of `actual` depends on the code: here it is compared with `expected`, for
        // HardLinked it is a count, for DamagedAt an offset, and for the two Verified codes a
        // cipher method's number.
        case ReportCode::ChangedWhileRead:
            return about(FillPlaceholders(text(TextId::ReportChangedWhileRead),
                                          {{"expected", std::to_string(report.expected)},
                                           {"actual", std::to_string(report.actual)}}));
        case ReportCode::VerifyMismatch:
            return fill(TextId::ReportVerifyMismatch);
        case ReportCode::HardLinked:
            return about(FillPlaceholders(text(TextId::ReportHardLinked),
                                          {{"count", std::to_string(report.actual)}}));
        case ReportCode::InUse:
            return fill(TextId::ReportInUse);
        case ReportCode::TargetExists:
            return fill(TextId::ReportTargetExists);
        case ReportCode::TargetInList:
            return fill(TextId::ReportTargetInList);
        case ReportCode::NameTooLong:
            return fill(TextId::ReportNameTooLong);
        case ReportCode::NameTooShort:
            return fill(TextId::ReportNameTooShort);
        case ReportCode::MetadataNotCopied:
            return fill(TextId::ReportMetadata);
        case ReportCode::DirectoryChanged:
            return about(text(TextId::ReportDirectoryChanged));
        case ReportCode::NotDurable:
            return fill(TextId::ReportNotDurable);
        case ReportCode::SourceChanged:
            return fill(TextId::ReportSourceChanged);
        case ReportCode::RemoveFailed:
            return fill(TextId::ReportRemoveFailed);
        case ReportCode::TrashUnavailable:
            return fill(TextId::ReportTrashUnavailable);
        // Four parts in order: the failed action with its path, the reason on the next line, a
        // blank line, and a text naming the report's file. The path comes from the status and can
        // differ from that file, for instance when the failure concerns another path.
        case ReportCode::FileError:
            return FillPlaceholders(text(ActionText(report.status.Operation())),
                                    {{"path", showPath(report.status.Path())}}) +
                   "\n" + reason + "\n\n" +
                   FillPlaceholders(text(TextId::ReportFileError), {{"file", file}});
    }
    // Reached only by a code outside the cases above: the file is then shown alone.
    return file;
}

// Builds the short form. It does not insert report.file, so the caller has to show elsewhere which
// file the row is about; the target and the status's path do appear where a text asks for them.
std::string ReportRowText(const BatchReport& report, const TextLookup& text,
                          const std::string& locale,
                          const std::function<std::string(const std::string&)>& showPath)
{
    const std::string target = showPath(report.target);
    const std::string reason = StatusReason(report.status, text, locale);
    // Unlike the helper in ReportMessage, this one offers all four names for every row. That does
    // no harm where `actual` is not a count or the kind has no meaning, since a value appears only
    // if the text mentions it.
    auto fill = [&](int number) {
        return FillPlaceholders(text(number), {{"target", target},
                                               {"reason", reason},
                                               {"count", std::to_string(report.actual)},
                                               {"kind", text(KindText(report.kind))}});
    };
    switch (report.code) {
        case ReportCode::EncryptEmptyList:
        case ReportCode::DecryptEmptyList:
        case ReportCode::VerifyEmptyList:
        case ReportCode::ResealEmptyList:
        case ReportCode::EncryptDone:
        case ReportCode::DecryptDone:
        case ReportCode::ResealDone:
            // These reports concern a whole run or list and not one file, so there is nothing to
            // put in a row.
            return {};
        // VerifyResultText must keep a case of its own for each code sent to it here. Its default
        // label calls this function, so a code missing there would send the two calling each other
        // without end.
        case ReportCode::VerifiedWhole:
        case ReportCode::VerifiedHeader:
        case ReportCode::DamagedAt:
        case ReportCode::Unreadable:
            return VerifyResultText(report, text, locale, showPath);
        case ReportCode::AlreadySealed:
            return fill(TextId::RowAlreadySealed);
        case ReportCode::NotResealed:
            return fill(TextId::RowNotResealed);
        case ReportCode::NotRegularFile:
            return fill(TextId::RowNotRegular);
        case ReportCode::NotAContainer:
            return fill(TextId::RowNotAContainer);
        case ReportCode::PasswordRejected:
            return fill(TextId::RowPasswordRejected);
        case ReportCode::Damaged:
            return fill(TextId::RowDamaged);
        case ReportCode::ChangedWhileRead:
            return fill(TextId::RowChangedWhileRead);
        case ReportCode::VerifyMismatch:
            return fill(TextId::RowVerifyMismatch);
        case ReportCode::HardLinked:
            return fill(TextId::RowHardLinked);
        case ReportCode::InUse:
            return fill(TextId::RowInUse);
        case ReportCode::TargetExists:
            return fill(TextId::RowTargetExists);
        case ReportCode::TargetInList:
            return fill(TextId::RowTargetInList);
        case ReportCode::NameTooLong:
            return fill(TextId::RowNameTooLong);
        case ReportCode::NameTooShort:
            return fill(TextId::RowNameTooShort);
        case ReportCode::MetadataNotCopied:
            return fill(TextId::RowMetadata);
        case ReportCode::DirectoryChanged:
            return fill(TextId::RowDirectoryChanged);
        case ReportCode::NotDurable:
            return fill(TextId::RowNotDurable);
        case ReportCode::SourceChanged:
            return fill(TextId::RowSourceChanged);
        case ReportCode::RemoveFailed:
            return fill(TextId::RowRemoveFailed);
        case ReportCode::TrashUnavailable:
            return fill(TextId::RowTrashUnavailable);
        case ReportCode::FileError: {
            // Filled in two steps: the action and reason become one string, which then replaces
            // {problem}. As inserted values are not scanned again, braces in the path survive the
            // second step.
            const std::string problem =
                FillPlaceholders(text(ActionText(report.status.Operation())),
                                 {{"path", showPath(report.status.Path())}}) +
                " " + reason;
            return FillPlaceholders(text(TextId::RowFileError), {{"problem", problem}});
        }
    }
    // An unknown code gives an empty row, where ReportMessage would still show the file.
    return {};
}

// Describes what checking one file found. ReportMessage and ReportRowText pass it four codes; the
// cases for a wrong password, a foreign file, an irregular one and a file error serve callers that
// come here directly, as the other two have their own wording for those.
std::string VerifyResultText(const BatchReport& report, const TextLookup& text,
                             const std::string& locale,
                             const std::function<std::string(const std::string&)>& showPath)
{
    // Tried for every code, although `actual` is a method number only for the two Verified ones.
    // Only those two cases use the result; an unknown number leaves the name empty.
    const auto method = MethodFromNumber(static_cast<int>(report.actual));
    const std::string methodName = method ? std::string(MethodName(*method)) : std::string();
    switch (report.code) {
        case ReportCode::VerifiedWhole:
            return FillPlaceholders(text(TextId::VerifiedWhole), {{"method", methodName}});
        case ReportCode::VerifiedHeader:
            return FillPlaceholders(
                text(method && MethodTakesPassword(*method) ? TextId::VerifiedHeader
                                                            : TextId::VerifiedHeaderOnly),
                {{"method", methodName}});
        case ReportCode::DamagedAt:
            return FillPlaceholders(text(TextId::VerifyDamagedAt),
                                    {{"offset", std::to_string(report.actual)}});
        case ReportCode::PasswordRejected:
            return text(TextId::VerifyWrongPassword);
        case ReportCode::NotAContainer:
            return text(TextId::VerifyNotAContainer);
        case ReportCode::NotRegularFile:
            return FillPlaceholders(text(TextId::VerifyNotRegular),
                                    {{"kind", text(KindText(report.kind))}});
        // Both are failures to read, so they share one text: action, path and reason joined into a
        // single {problem}.
        case ReportCode::Unreadable:
        case ReportCode::FileError: {
            const std::string problem =
                FillPlaceholders(text(ActionText(report.status.Operation())),
                                 {{"path", showPath(report.status.Path())}}) +
                " " + StatusReason(report.status, text, locale);
            return FillPlaceholders(text(TextId::VerifyUnreadable), {{"problem", problem}});
        }
        default:
            // Verifying reports nothing else about a file.
            return ReportRowText(report, text, locale, showPath);
    }
}

std::string ReplaceQuestion(const std::string& target, const TextLookup& text,
                            const std::function<std::string(const std::string&)>& showPath)
{
    // Laid out like ReportMessage: the path in a paragraph of its own, then the question.
    return showPath(target) + "\n\n" + text(TextId::ConfirmReplace);
}

}  // namespace sealer
