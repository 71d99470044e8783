#pragma once
// Whether a file on disk is a container, by its header alone.

#include "sys/Status.h"

#include <string>

namespace sealer {

// The method of the container at `path`, read from its header; or why there
// is none: it is no regular file (Reason::NotRegularFile: a link is not
// followed, a pipe or device never opened), cannot be read (the system's
// error), or does not begin with a container's header (Reason::NotAContainer,
// or Reason::Damaged for a header that contradicts itself).
Expected<int> ContainerMethodOf(const std::string& path);

// Whether a folder's decryption takes the file at `path`: its name ends in
// ".enc" (in any case; the decrypted file is named without it) and it begins
// with a container's header. A container under another name is left alone:
// decrypting it would cut the last four letters off a name that has no
// ".enc" to lose.
bool IsContainerToDecrypt(const std::string& path);

}  // namespace sealer
