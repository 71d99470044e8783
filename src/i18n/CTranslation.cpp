#include "i18n/CTranslation.h"

#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"
#include "sys/FileError.h"
#include "sys/TextFile.h"

namespace sealer {

namespace {

constexpr const char* kSystemLanguage = "[----]";
constexpr const char* kEndOfSection = "[EOL]";
constexpr const char* kLanguageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";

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
        if (line.size() < 5) continue;
        TranslationEntry entry;
        entry.number = PowerClass::DecimalToInt(line.substr(0, 5));
        if (line.size() > 6) entry.text = line.substr(6);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string CTranslation::ResolveSection(std::string_view translations)
{
    // One reading of config.ini for the language and every dialect list.
    const std::string config = m_power.ReadConfig();
    const std::string language = PowerClass::ConfigValueIn(config, "Language");
    if (language != kSystemLanguage) return language;

    m_power.m_strKeyPath = kLanguageKey;
    const int id = PowerClass::HexToInt(m_power.ReadRegistryString(2, "Default"));
    std::string candidate = "[" + std::to_string(id) + "]";
    // A section may serve the system languages its dialect list names; the
    // first section in file order whose list holds the candidate takes it.
    for (const LanguageInfo& language : LanguageListOf(translations)) {
        if (PowerClass::ConfigValueIn(config, "Dialects" + language.tag).find(candidate) !=
            std::string::npos) {
            candidate = language.tag;
            break;
        }
    }
    return HasLine(translations, candidate) ? candidate : kEnglishSection;
}

void CTranslation::Load()
{
    const std::string path = TranslationFilePath(m_power);
    const std::string text = textfile::ReadText(path);
    std::string tag = ResolveSection(text);

    // A configured section the file lacks falls back to English.
    std::optional<std::vector<TranslationEntry>> entries = ReadTranslationSection(text, tag);
    if (!entries && tag != kEnglishSection) {
        entries = ReadTranslationSection(text, kEnglishSection);
        if (!entries) throw FileError(path, FileError::Cause::NoSectionNorFallback, tag);
        tag = kEnglishSection;
    }
    if (!entries) throw FileError(path, FileError::Cause::NoSection, tag);
    m_entries = std::move(*entries);
    m_strSection = tag;
}

const std::vector<TranslationEntry>& BuiltInEnglishTexts()
{
    static const std::vector<TranslationEntry> texts =
        ReadTranslationSection(BuiltInEnglishSection(), kEnglishSection)
            .value_or(std::vector<TranslationEntry>{});
    return texts;
}

void CTranslation::LoadBuiltInEnglish()
{
    m_entries = BuiltInEnglishTexts();
    m_strSection = kEnglishSection;
}

std::string CTranslation::GetText(int number) const
{
    for (const auto& entry : m_entries)
        if (entry.number == number) return entry.text;
    return "#" + std::to_string(number);
}

std::string CTranslation::ReasonText(const FileError& error) const
{
    if (m_strSection.empty()) return error.Reason();
    return StatusReason(
        error.status(), [this](int number) { return GetText(number); },
        LocaleForSection(m_strSection));
}

}  // namespace sealer
