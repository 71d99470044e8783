#pragma once
// The English texts, carried in the program so that the window is complete
// even when the translation file cannot be read.

#include "i18n/CTranslation.h"

#include <string_view>
#include <vector>

namespace sealer {

// The English section of the shipped translation file, "[1033]" up to its
// "[EOL]", as the build embedded it (src/i18n/EmbedEnglish.cmake).
std::string_view BuiltInEnglishSection();

// Its records, read the way the file's are.
const std::vector<TranslationEntry>& BuiltInEnglishTexts();

}  // namespace sealer
