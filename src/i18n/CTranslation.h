#pragma once
// The catalogue of translated texts of one language, read from the translation
// file in the program directory.

#include "sys/PowerClass.h"
#include "sys/Status.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sealer {

struct TranslationEntry {
    int number = 0;
    std::string text;
};

// Records of the section opened by the first line equal to `tag` in a
// translation file's content, up to "[EOL]" or the end; nothing when no line
// opens it.
std::optional<std::vector<TranslationEntry>> ReadTranslationSection(std::string_view text,
                                                                    const std::string& tag);

class CTranslation {
public:
    // Resolves the language section and replaces the catalogue with its
    // records. Fails, naming the file and why, when config.ini or the
    // translation file cannot be read; the catalogue then keeps what it held.
    Status Load();
    // Replaces the catalogue with the English texts built into the program
    // (section "[1033]"): what the program shows when Load fails.
    void LoadBuiltInEnglish();

    // Text of the first entry with this number; a visible placeholder ("#188")
    // when the catalogue lacks it or was never loaded.
    std::string GetText(int number) const;

    // Why `error`'s file cannot be used, in this catalogue's language (system
    // errors in that of its C library locale where installed); in English
    // before the first successful Load.
    std::string ReasonText(const Status& error) const;

    // Tag of the section the catalogue was read from; empty before the first
    // successful Load.
    const std::string& Section() const { return m_strSection; }

private:
    // The section tag: the configured language, or the system's language
    // mapped through the dialect lists ("Dialects[TAG]" in config.ini for each
    // section of the file), or "[1033]".
    Expected<std::string> ResolveSection(std::string_view translations);

    PowerClass m_power;
    std::vector<TranslationEntry> m_entries;  // file order
    std::string m_strSection;
};

}  // namespace sealer
