// Every test program keeps the trash to itself: containers that decryption
// replaces go to a directory of the test run beside the tests' files (on the
// same file system), never to the trash of the user who runs the tests. Child
// processes (the command-line tool) inherit it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateTrash {
public:
    PrivateTrash()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sealer-test-data-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        m_dir = pattern;
        ::setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    ~PrivateTrash()
    {
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::filesystem::path m_dir;
};

const PrivateTrash g_trash;

}  // namespace
