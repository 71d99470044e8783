#include "i18n/CTranslation.h"

#include "i18n/BuiltInTexts.h"
#include "i18n/LanguageList.h"
#include "sys/FileError.h"
#include "sys/TextFile.h"

namespace {

constexpr const char* kSystemLanguage = "[----]";
constexpr const char* kFallbackSection = "[1033]";
constexpr const char* kEndOfSection = "[EOL]";
constexpr const char* kLanguageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";

// Records of the section opened by the first line equal to `tag`, up to
// "[EOL]" or the end of the file; nothing when no line opens it.
std::optional<std::vector<TranslationEntry>> ReadSection(const std::vector<std::string>& lines,
                                                         const std::string& tag)
{
    size_t i = 0;
    while (i < lines.size() && lines[i] != tag) ++i;
    if (i == lines.size()) return std::nullopt;
    std::vector<TranslationEntry> entries;
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == kEndOfSection) break;
        if (line.size() < 5) continue;
        TranslationEntry entry;
        entry.number = PowerClass::DecimalToInt(std::string_view(line).substr(0, 5));
        if (line.size() > 6) entry.text = line.substr(6);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

std::string CTranslation::ResolveSection(const std::string& translationFile)
{
    const std::string language = m_power.ReadConfigValue("Language");
    if (language != kSystemLanguage) return language;

    m_power.m_strKeyPath = kLanguageKey;
    const int id = PowerClass::HexToInt(m_power.ReadRegistryString(2, "Default"));
    std::string candidate = "[" + std::to_string(id) + "]";
    if (m_power.ReadConfigValue("Dialects[1031]").find(candidate) != std::string::npos)
        candidate = "[1031]";
    if (m_power.ReadConfigValue("Dialects[1036]").find(candidate) != std::string::npos)
        candidate = "[1036]";
    return m_power.FileHasSection(translationFile, candidate) ? candidate : kFallbackSection;
}

void CTranslation::Load()
{
    const std::string path = TranslationFilePath(m_power);
    std::string tag = ResolveSection(path);
    const std::vector<std::string> lines = textfile::ReadLines(path);

    // A configured section the file lacks falls back to English.
    std::optional<std::vector<TranslationEntry>> entries = ReadSection(lines, tag);
    if (!entries && tag != kFallbackSection) {
        entries = ReadSection(lines, kFallbackSection);
        if (!entries)
            throw FileError(path, "the file has neither the language section " + tag + " nor " +
                                      kFallbackSection);
        tag = kFallbackSection;
    }
    if (!entries) throw FileError(path, std::string("the file has no language section ") + tag);
    m_entries = std::move(*entries);
    m_strSection = tag;
}

void CTranslation::LoadBuiltInEnglish()
{
    m_entries = BuiltInEnglishTexts();
    m_strSection = kFallbackSection;
}

std::string CTranslation::GetText(int number) const
{
    for (const auto& entry : m_entries)
        if (entry.number == number) return entry.text;
    return "#" + std::to_string(number);
}
