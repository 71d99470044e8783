#include "i18n/LanguageList.h"

#include "sys/FileError.h"
#include "sys/Platform.h"
#include "sys/PowerClass.h"
#include "sys/TextFile.h"

namespace sealer {

std::string TranslationFilePath(PowerClass& power)
{
    const std::string productId = power.ReadConfigValue("Product ID");
    if (productId.empty()) throw FileError(power.ConfigPath(), FileError::Cause::NoProductId);
    return power.GetProgramDir() + platform::PathSeparator() + productId + "trl.ini";
}

std::vector<LanguageInfo> ReadLanguageList(const std::string& translationFile)
{
    return LanguageListOf(textfile::ReadText(translationFile));
}

std::vector<LanguageInfo> LanguageListOf(std::string_view translations)
{
    textfile::LineReader lines(translations);
    std::vector<LanguageInfo> languages;
    std::string_view line;
    while (lines.Next(line)) {
        if (line.size() != 6 || line[0] != '[') continue;
        LanguageInfo info;
        info.tag = line;
        // Skip the line after the tag; the one after it holds the name.
        if (lines.Next(line) && lines.Next(line) && line.size() > 6) info.name = line.substr(6);
        languages.push_back(std::move(info));
    }
    return languages;
}

std::string LanguageNameForTag(const std::vector<LanguageInfo>& languages, const std::string& tag,
                               const std::string& fallback)
{
    std::string result = fallback;
    for (const auto& info : languages)
        if (info.tag == tag) result = info.name;
    return result;
}

std::string LanguageTagForName(const std::vector<LanguageInfo>& languages, const std::string& name,
                               const std::string& fallback)
{
    std::string result = fallback;
    for (const auto& info : languages)
        if (info.name == name) result = info.tag;
    return result;
}

}  // namespace sealer
