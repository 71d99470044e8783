#pragma once
// The catalogue of translated texts of one language, read from the translation
// file in the program directory.

#include "sys/PowerClass.h"

#include <string>
#include <vector>

struct TranslationEntry {
    int number = 0;
    std::string text;
};

class CTranslation {
public:
    // Resolves the language section and replaces the catalogue with its
    // records. Throws FileError when config.ini or the translation file cannot
    // be read; the catalogue then keeps what it held.
    void Load();

    // Text of the first entry with this number; a visible placeholder ("#188")
    // when the catalogue lacks it or was never loaded.
    std::string GetText(int number) const;

private:
    PowerClass m_power;
    std::vector<TranslationEntry> m_entries;  // file order
};
