#pragma once
// The text that tells the user a password rule was broken.

#include "engine/PasswordRules.h"
#include "i18n/TextIds.h"

namespace sealer {

constexpr int PasswordRuleText(PasswordRule rule)
{
    switch (rule) {
        case PasswordRule::TooShort:
            return TextId::PasswordTooShort;
        case PasswordRule::Differ:
            return TextId::PasswordsDiffer;
        case PasswordRule::BadCharacter:
            return TextId::PasswordBadCharacter;
    }
    return TextId::PasswordBadCharacter;  // not reached: every rule is named above
}

}  // namespace sealer
