#include "i18n/LanguageList.h"

#include "sys/Platform.h"
#include "sys/PowerClass.h"
#include "sys/TextFile.h"

std::string TranslationFilePath(PowerClass& power)
{
    const std::string productId = power.ReadConfigValue("Product ID");
    return power.GetProgramDir() + platform::PathSeparator() + productId + "trl.ini";
}

std::vector<LanguageInfo> ReadLanguageList(const std::string& translationFile)
{
    const std::vector<std::string> lines = textfile::ReadLines(translationFile);
    std::vector<LanguageInfo> languages;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() != 6 || line[0] != '[') continue;
        LanguageInfo info;
        info.tag = line;
        // Skip the line after the tag; the one after it holds the name.
        i += 2;
        if (i < lines.size() && lines[i].size() > 6) info.name = lines[i].substr(6);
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
