#include "engine/PasswordRules.h"

#include "i18n/TextIds.h"

#include <algorithm>

namespace sealer {

std::vector<int> PasswordRuleViolations(std::string_view entry, std::string_view repeat,
                                        bool twoFields)
{
    std::vector<int> broken;
    if (entry.size() < kMinPasswordLength) broken.push_back(TextId::PasswordTooShort);
    if (twoFields && entry != repeat) broken.push_back(TextId::PasswordsDiffer);
    if (!std::all_of(entry.begin(), entry.end(), IsPasswordCharacter)) {
        broken.push_back(TextId::PasswordBadCharacter);
    }
    return broken;
}

}  // namespace sealer
