#pragma once
// Two 7-bit verification values derived from a password, stored in the
// container header so that a wrong password is (mostly) refused before any
// output is written.

#include <string_view>

namespace sealer {

struct ContainerHeader;

struct PasswordDigest {
    int digestA = 0;  // 0..127
    int digestB = 0;  // 0..127

    friend bool operator==(const PasswordDigest&, const PasswordDigest&) = default;
};

// No state, no side effects; writer and reader call the same function.
PasswordDigest ComputePasswordDigest(std::string_view password);

// The check made before decrypting a container of a password method: digestA
// (not for an older container), digestB and the length must all match.
bool PasswordMatchesHeader(const ContainerHeader& header, std::string_view password);

}  // namespace sealer
