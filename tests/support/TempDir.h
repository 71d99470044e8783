#pragma once
// A fresh directory for one test, removed with everything in it at the end.

#include "support/Environment.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class TempDir {
public:
    // Where the trash of the test's user lives while the directory does.
    enum class Trash {
        Elsewhere,  // the test program's private trash
        Inside,     // a trash inside the directory, on its file system
    };

    // A new directory under `base`. With Trash::Inside, containers that
    // decryption replaces go to <directory>/.xdg-data/Trash.
    explicit TempDir(Trash trash = Trash::Elsewhere,
                     const std::filesystem::path& base = std::filesystem::temp_directory_path());
    // Gives the owner back the right to change the directory (a test may have
    // taken it) and removes it; with Trash::Inside, XDG_DATA_HOME is set back
    // to what it was, so no later batch recreates a trash where this was.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The path of `name` inside the directory.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
    std::optional<EnvScope> m_trash;
};

}  // namespace testsupport
