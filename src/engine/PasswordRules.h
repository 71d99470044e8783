#pragma once
// The rules an entered password must pass before it is used: at least six
// characters, only the digits and the Latin letters, and (when typed twice)
// both entries alike. The password prompt of the window and the command-line
// tool share them; the front ends say each broken rule in the user's language
// (i18n/PasswordRuleText.h).

#include <cstddef>
#include <string_view>
#include <vector>

namespace sealer {

inline constexpr size_t kMinPasswordLength = 6;
inline constexpr size_t kMaxPasswordLength = 127;

// A rule an entry breaks.
enum class PasswordRule {
    TooShort,      // fewer than kMinPasswordLength characters
    Differ,        // typed twice, and the entries differ
    BadCharacter,  // a character other than "0"-"9", "A"-"Z" and "a"-"z"
};

// The rules `entry` breaks, in the order they are reported (too short,
// entries differ, forbidden character). Empty when the entry is accepted.
// `repeat` is only compared when `twoFields` is true. The upper limit of 127
// characters is enforced by the entry fields themselves and is not part of
// this list.
std::vector<PasswordRule> PasswordRuleViolations(std::string_view entry, std::string_view repeat,
                                                 bool twoFields);

// True for "0"-"9", "A"-"Z" and "a"-"z".
constexpr bool IsPasswordCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace sealer
