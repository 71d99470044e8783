#pragma once
// Reading the password: one line from a descriptor the user named, or typed
// on the terminal without echo. Both read at most kPasswordReadLimit
// characters plus the line end, so no source can make the tool read without
// end.

#include "sys/Status.h"

#include <cstddef>
#include <string>

namespace sealer {

// Characters read before the line end; a longer line is refused unread.
inline constexpr size_t kPasswordReadLimit = 128;

// When `fd` is not open, puts a descriptor open for writing only on /dev/null
// (close-on-exec) in its place, so that no file the tool opens later gets the
// number and is read as the password; reading it then fails with
// PasswordNotOpen. Call it before the tool opens any file; when it fails, the
// tool must not read from `fd`.
Status ReservePasswordDescriptor(int fd);

// Both readers put the password straight into `password`, the caller's
// buffer that it wipes, rather than returning it: a returned string would
// leave copies of it behind as it is moved along. `password` is empty unless
// the read succeeds. A failure is one of
//   PasswordTooLong  more than kPasswordReadLimit characters before the line
//                    end (Detail(): kMaxPasswordLength, which it exceeds)
//   PasswordNotOpen  the descriptor is not open for reading
//   NoTerminal       no terminal to ask on
//   System           the read failed (Errno())

// The first line of `fd` without its line end ("\n" or "\r\n"); at the end of
// the input without a line end, what was read. Reads in blocks, so bytes after
// the line end may be consumed (a terminal hands over one line per read).
Status ReadPasswordLine(int fd, std::string& password);

// ReadPasswordLine on a descriptor the user named; when it is a terminal, with
// echo off for the read (refused with the terminal's reason when echo cannot
// be turned off).
Status ReadPasswordFromDescriptor(int fd, std::string& password);

// Shows `prompt` on the controlling terminal and reads one line with echo off.
// The terminal's settings come back however the read ends, also when a signal
// ends the process; input left after a refused line is discarded so that the
// shell does not receive it.
Status ReadPasswordFromTerminal(const std::string& prompt, std::string& password);

}  // namespace sealer
