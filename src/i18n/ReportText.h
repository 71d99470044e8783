#pragma once
// Turns what the batches report into text in the user's language, and fills
// named placeholders safely.

#include "engine/BatchReport.h"
#include "sys/Status.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sealer {

// Texts by number from the catalogue of the chosen language.
using TextLookup = std::function<std::string(int)>;

// Replaces every "{name}" in `text` whose name is given by its value; any
// other brace is kept as written. A translated text is never a format string.
std::string FillPlaceholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The message for a report. `locale` names the C library locale whose error
// descriptions to use ("de_DE.UTF-8"); empty or not installed: English.
// `showPath` turns a path into the form to show (escaping, shortening).
std::string ReportMessage(const BatchReport& report, const TextLookup& text,
                          const std::string& locale,
                          const std::function<std::string(const std::string&)>& showPath);

// A file's report in a few words, for its row in the window's list (the file
// itself is the row). Empty for the reports that concern the whole batch.
std::string ReportRowText(const BatchReport& report, const TextLookup& text,
                          const std::string& locale,
                          const std::function<std::string(const std::string&)>& showPath);

// What verifying found in a file, in a few words: its row in the window's
// list, and after the file's name the command-line tool's line. Empty for the
// reports that concern the whole batch.
std::string VerifyResultText(const BatchReport& report, const TextLookup& text,
                             const std::string& locale,
                             const std::function<std::string(const std::string&)>& showPath);

// The question before a file of the new file's name is replaced.
std::string ReplaceQuestion(const std::string& target, const TextLookup& text,
                            const std::function<std::string(const std::string&)>& showPath);

// The system's description of an error number in the language of `locale`
// ("pl_PL.UTF-8"), from that locale or, where it is not installed, another
// country's UTF-8 locale of the same language; English where none is.
std::string LocalizedSystemError(int error, const std::string& locale);

// Why an operation failed (a batch step, a data file), in the language of the
// catalogue; system errors in the language of `locale` as above.
std::string StatusReason(const Status& status, const TextLookup& text, const std::string& locale);

// The section of the translation file every other one falls back to.
inline constexpr const char* kEnglishSection = "[1033]";

// The C library locale for a section tag of the translation file
// ("[1031]" gives "de_DE.UTF-8"); empty for English and unknown tags.
std::string LocaleForSection(const std::string& sectionTag);

// The language of a section tag as a locale name without encoding ("[1031]"
// gives "de_DE"), for the toolkit's own catalogues; empty for English and
// unknown tags.
std::string LanguageForSection(const std::string& sectionTag);

// The gettext language list ("de_DE:de", "en") that makes the C library's
// and the toolkit's own texts speak the language of a section tag. gettext
// takes LANGUAGE before any locale it is given, so a program puts this there
// once it knows its language: a desktop session's own list ("en_US:en")
// would otherwise give the system's reasons in another language than the
// message around them.
std::string LanguageListForSection(const std::string& sectionTag);

}  // namespace sealer
