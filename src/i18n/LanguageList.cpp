/*
 * Builds the translation file's path from the configured product identifier and scans the file's
 * text for section tags and language names. The two lookups at the end work on a list already read
 * and touch no file.
 */
#include "i18n/LanguageList.h"

#include "sys/Platform.h"
#include "sys/PowerClass.h"
#include "sys/TextFile.h"

namespace sealer {

Expected<std::string> TranslationFilePath(PowerClass& power)
{
    const Expected<std::string> productId = power.ReadConfigValue("Product ID");
    if (!productId) return productId.status();
    if (productId->empty())
        return Status::Failure(Status::Op::Read, power.ConfigPath(), Status::Reason::NoProductId);
    return power.GetProgramDir() + platform::PathSeparator() + *productId + "trl.ini";
}

Expected<std::vector<LanguageInfo>> ReadLanguageList(const std::string& translationFile)
{
    const Expected<std::string> text = textfile::ReadText(translationFile);
    if (!text) return text.status();
    return LanguageListOf(*text);
}

std::vector<LanguageInfo> LanguageListOf(std::string_view translations)
{
    textfile::LineReader lines(translations);
    std::vector<LanguageInfo> languages;
    std::string_view line;
    while (lines.Next(line)) {
        // "[1031]" has six characters and passes; "[EOL]" has five and does not.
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
    // The loop runs to the end on purpose of the rule that a later match replaces an earlier one;
    // leaving at the first match would reverse it.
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
