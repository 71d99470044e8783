#pragma once
// Results as tests compare them: a value, or what says why there is none.

#include "sys/Status.h"

#include <string>

namespace testsupport {

// The text read, or the failure in words, so that a comparison that fails
// shows why there was no text.
inline std::string TextOf(const sealer::Expected<std::string>& read)
{
    return read ? *read : "<failed: " + read.status().ToString() + ">";
}

}  // namespace testsupport
