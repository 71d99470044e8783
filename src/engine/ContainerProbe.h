#pragma once
// Whether a file on disk is a container, by its header alone.

#include <optional>
#include <string>

namespace sealer {

// The method of the container at `path`, read from its header; nothing when
// it is no regular file (a link is not followed, a pipe or device never
// opened), cannot be read, or does not begin with a container's header.
std::optional<int> ContainerMethodOf(const std::string& path);

// Whether a folder's decryption takes the file at `path`: its name ends in
// ".enc" (in any case; the decrypted file is named without it) and it begins
// with a container's header. A container under another name is left alone:
// decrypting it would cut the last four letters off a name that has no
// ".enc" to lose.
bool IsContainerToDecrypt(const std::string& path);

}  // namespace sealer
