#pragma once
// The language sections of the translation file, for the language selection
// dialog, and the file's path.

#include "sys/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace sealer {

class PowerClass;

struct LanguageInfo {
    std::string tag;   // the section tag line, e.g. "[1031]"
    std::string name;  // the language's own name
};

// The translation file: <program dir><separator><Product ID>trl.ini. Fails
// when config.ini cannot be read or has no product identifier.
Expected<std::string> TranslationFilePath(PowerClass& power);

// Every section of the file in file order. A tag is a line of exactly six
// characters that starts with "["; the second line after it is a record whose
// text (from its seventh character) is the language's name, empty when the
// line is shorter or missing. The two lines after a tag are never taken as
// tags. Fails when the file cannot be read.
Expected<std::vector<LanguageInfo>> ReadLanguageList(const std::string& translationFile);
// The same for the translation file's content.
std::vector<LanguageInfo> LanguageListOf(std::string_view translations);

// Name of the language whose tag equals `tag` exactly; the last such section
// wins. `fallback` when none does.
std::string LanguageNameForTag(const std::vector<LanguageInfo>& languages, const std::string& tag,
                               const std::string& fallback);

// Tag of the language whose name equals `name` exactly (case matters); the
// last such section wins. `fallback` when none does.
std::string LanguageTagForName(const std::vector<LanguageInfo>& languages, const std::string& name,
                               const std::string& fallback);

}  // namespace sealer
