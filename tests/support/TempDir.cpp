/*
 * Makes a uniquely named directory and can redirect the user's trash into it for as long as it
 * exists.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir(Trash trash, const fs::path& base)
{
    std::string pattern = (base / "sealer-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a directory in " + base.string());
    m_path = pattern;
    if (trash == Trash::Inside) {
        const fs::path data = m_path / ".xdg-data";
        fs::create_directory(data);
        m_trash.emplace("XDG_DATA_HOME", data.c_str());
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Must come before remove_all(), which cannot empty a directory its owner may not write.
    // Errors are dropped because a destructor should not throw.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

}  // namespace testsupport
