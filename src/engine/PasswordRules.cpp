/*
 * Tests each rule on its own, so one entry can break several; an empty entry is never reported for
 * a bad character, because all_of holds when there are no characters.
 */
#include "engine/PasswordRules.h"

#include <algorithm>

namespace sealer {

std::vector<PasswordRule> PasswordRuleViolations(std::string_view entry, std::string_view repeat,
                                                 bool twoFields)
{
    std::vector<PasswordRule> broken;
    if (entry.size() < kMinPasswordLength) broken.push_back(PasswordRule::TooShort);
    if (twoFields && entry != repeat) broken.push_back(PasswordRule::Differ);
    if (!std::all_of(entry.begin(), entry.end(), IsPasswordCharacter)) {
        broken.push_back(PasswordRule::BadCharacter);
    }
    return broken;
}

}  // namespace sealer
