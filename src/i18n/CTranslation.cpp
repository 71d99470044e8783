/*
 * Chooses one language section of the translation text and keeps its records as the catalogue that
 * GetText searches. Load goes from file path to content, section tag and records, and assigns the
 * members only after all of that has succeeded, so an early return leaves the previous catalogue
 * in place. The built-in English passes through the same section reader as the file, so both
 * follow one record format.
 */
#include "i18n/CTranslation.h"

#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"
#include "sys/Digits.h"
#include "sys/SystemLanguage.h"
#include "sys/TextFile.h"

namespace sealer {

namespace {

constexpr const char* kSystemLanguage = "[----]";
constexpr const char* kEndOfSection = "[EOL]";

// True when some line of the text equals `wanted`.
bool HasLine(std::string_view text, std::string_view wanted)
{
    textfile::LineReader lines(text);
    std::string_view line;
    while (lines.Next(line))
        if (line == wanted) return true;
    return false;
}

}  // namespace

std::optional<std::vector<TranslationEntry>> ReadTranslationSection(std::string_view text,
                                                                    const std::string& tag)
{
    textfile::LineReader lines(text);
    std::string_view line;
    bool found = false;
    while (!found && lines.Next(line)) found = line == tag;
    if (!found) return std::nullopt;
    std::vector<TranslationEntry> entries;
    while (lines.Next(line) && line != kEndOfSection) {
        // A record is a five-character number, one separator and the text: "00188 Open" splits
        // into "00188" and "Open". Shorter lines, blank ones included, are skipped.
        if (line.size() < 5) continue;
        TranslationEntry entry;
        entry.number = DecimalToInt(line.substr(0, 5));
        // A line of five or six characters still becomes an entry with empty text, so GetText
        // returns "" for it and not the placeholder.
        if (line.size() > 6) entry.text = line.substr(6);
        entries.push_back(std::move(entry));
    }
    return entries;
}

Expected<std::string> CTranslation::ResolveSection(std::string_view translations)
{
    // One reading of config.ini for the language and every dialect list.
    const Expected<std::string> config = m_power.ReadConfig();
    if (!config) return config.status();
    const std::string configured = PowerClass::ConfigValueIn(*config, "Language");
    // A configured tag is returned unchecked; Load finds out whether the file has that section.
    if (configured != kSystemLanguage) return configured;

    // A system language of no known number names no section: English then.
    const std::optional<int> number = platform::SystemLanguageNumber();
    if (!number) return std::string(kEnglishSection);
    std::string candidate = "[" + std::to_string(*number) + "]";
    // A section may serve the system languages its dialect list names; the
    // first section in file order whose list holds the candidate takes it.
    for (const LanguageInfo& language : LanguageListOf(translations)) {
        // This is a substring search, and the brackets in the candidate keep it exact: "[103]" is
        // not found inside "[1031]", as a bare 103 would be. If "Dialects[1031]" holds "[3079]", a
        // system number of 3079 ends up as "[1031]".
        if (PowerClass::ConfigValueIn(*config, "Dialects" + language.tag).find(candidate) !=
            std::string::npos) {
            candidate = language.tag;
            break;
        }
    }
    // With no dialect match the candidate is still the system's own tag, which serves if the file
    // has it.
    return HasLine(translations, candidate) ? candidate : std::string(kEnglishSection);
}

Status CTranslation::Load()
{
    const Expected<std::string> path = TranslationFilePath(m_power);
    if (!path) return path.status();
    const Expected<std::string> text = textfile::ReadText(*path);
    if (!text) return text.status();
    Expected<std::string> resolved = ResolveSection(*text);
    if (!resolved) return resolved.status();
    std::string tag = std::move(resolved).value();

    // A configured section the file lacks falls back to English.
    auto missing = [&](Status::Reason reason) {
        return Status::Failure(Status::Op::Read, *path, reason, tag);
    };
    std::optional<std::vector<TranslationEntry>> entries = ReadTranslationSection(*text, tag);
    if (!entries && tag != kEnglishSection) {
        entries = ReadTranslationSection(*text, kEnglishSection);
        if (!entries) return missing(Status::Reason::NoSectionNorFallback);
        // Set only after the failure return above: missing() captures `tag` by reference and has
        // to name the section first asked for.
        tag = kEnglishSection;
    }
    if (!entries) return missing(Status::Reason::NoSection);
    m_entries = std::move(*entries);
    m_strSection = tag;
    return Status::Ok();
}

const std::vector<TranslationEntry>& BuiltInEnglishTexts()
{
    // Parsed once, on the first call. If the section were not found the list would be empty, and
    // GetText would answer with placeholders.
    static const std::vector<TranslationEntry> texts =
        ReadTranslationSection(BuiltInEnglishSection(), kEnglishSection)
            .value_or(std::vector<TranslationEntry>{});
    return texts;
}

void CTranslation::LoadBuiltInEnglish()
{
    // A copy, so the shared list stays intact for later calls.
    m_entries = BuiltInEnglishTexts();
    m_strSection = kEnglishSection;
}

std::string CTranslation::GetText(int number) const
{
    for (const auto& entry : m_entries)
        if (entry.number == number) return entry.text;
    return "#" + std::to_string(number);
}

std::string CTranslation::ReasonText(const Status& error) const
{
    // Without a section GetText could only give "#" placeholders, so the status supplies its own
    // text.
    if (m_strSection.empty()) return error.ReasonText();
    return StatusReason(
        error, [this](int number) { return GetText(number); }, LocaleForSection(m_strSection));
}

}  // namespace sealer
