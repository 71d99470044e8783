#pragma once
// The work on one file of a Verify batch: the container is read from start to
// end and nothing is written, created, renamed or removed.

#include "engine/FileTransaction.h"

#include <cstddef>
#include <string>

namespace sealer {

// Reads the container `path` names and reports what it found: intact (every
// byte of a Sealed body authenticated, or the header and password check of an
// older method, whose body cannot tell damage), damaged at a byte, a wrong
// password, not a container, not a regular file, or unreadable. Passwords are
// asked as decryption asks them. The batch goes on after every file, unless
// the user stopped it at a password prompt.
FileResult VerifyOneFile(BatchContext& context, size_t index, const std::string& path);

}  // namespace sealer
