// Arbitrary bytes behind the password descriptor: the reader takes the first
// line without its line end, at most 128 characters, and refuses a longer one.

#include "cli/PasswordInput.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

using namespace sealer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ::memfd_create("password", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();

    std::string password = "left over";
    const Status read = ReadPasswordLine(fd, password);
    ::close(fd);

    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kPasswordReadLimit) {
        if (read.Why() != Status::Reason::PasswordTooLong || !password.empty()) std::abort();
    } else if (!read.ok() || password != line) {
        std::abort();
    }
    return 0;
}
