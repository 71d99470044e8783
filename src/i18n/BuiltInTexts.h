#pragma once
// The English texts, carried in the program so that the window is complete
// even when the translation file cannot be read.

#include "i18n/CTranslation.h"

#include <vector>

namespace sealer {

const std::vector<TranslationEntry>& BuiltInEnglishTexts();

}  // namespace sealer
