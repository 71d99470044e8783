#pragma once
// Shared pieces of the batch tests: a scripted front end that records what
// the batch shows, a file layer that fails on cue, and a scratch directory.

#include "engine/BatchDriver.h"
#include "engine/BatchFrontEnd.h"
#include "engine/FileLayer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace batchtest {

namespace fs = std::filesystem;

// Records every call as one line, in order, and answers from its script.
class ScriptedFrontEnd : public BatchFrontEnd {
public:
    std::vector<std::string> events;
    std::vector<std::string> rows;
    bool answerYes = true;
    // One entry per prompt; nothing = the prompt is closed without a password.
    std::deque<std::optional<std::string>> passwords;
    std::vector<PasswordRequest> requests;
    bool stopAfterPrompt = false;
    int pumps = 0;
    std::function<void()> onDeleteRow;  // runs before a row is deleted
    const std::string* lastPassword = nullptr;

    std::string Text(int number) override { return "T" + std::to_string(number); }
    bool Ask(const std::string& message) override
    {
        events.push_back("Ask:" + message);
        return answerYes;
    }
    void Tell(const std::string& message) override { events.push_back("Tell:" + message); }
    bool AskPassword(const PasswordRequest& request, std::string& password) override
    {
        requests.push_back(request);
        lastPassword = &password;
        events.push_back(std::string("Password:") + (request.twoFields ? "2" : "1"));
        std::optional<std::string> answer;
        if (!passwords.empty()) {
            answer = passwords.front();
            passwords.pop_front();
        }
        if (!answer) return false;
        password = *answer;
        return true;
    }
    bool StopRequested() override { return stopAfterPrompt; }
    void SetInfo(const std::string& text) override { events.push_back("Info:" + text); }
    void ShowProgress(bool show) override { events.push_back(show ? "ShowProgress" : "HideProgress"); }
    void SetProgress(int position) override { events.push_back("Progress:" + std::to_string(position)); }
    void EnableButtons(bool enable) override { events.push_back(enable ? "Enable" : "Disable"); }
    void StopMethodTimer() override { events.push_back("StopTimer"); }
    void RestartMethodTimer() override { events.push_back("RestartTimer"); }
    void SetCurrentMethod(int method) override { events.push_back("Method:" + std::to_string(method)); }
    void Pump() override { ++pumps; }
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::string RowPath(int row) override { return rows.at(static_cast<size_t>(row)); }
    void DeleteRow(int row) override
    {
        if (onDeleteRow) onDeleteRow();
        events.push_back("DeleteRow:" + std::to_string(row));
        rows.erase(rows.begin() + row);
    }

    // The events that start with `prefix`, without it.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }
    // The events that are not progress positions.
    std::vector<std::string> WithoutProgress() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind("Progress:", 0) != 0) out.push_back(e);
        return out;
    }
};

// Passes every call to the system's files, except those a test rigs to fail.
class FaultyFileLayer : public FileLayer {
public:
    // Set any of these to an errno value to make that operation fail.
    int openError = 0;            // OpenForReading of `openPath` (any file when empty)
    std::string openPath;
    int statError = 0;            // StatHandle of the source (not a temporary file)
    int createError = 0;          // CreateTemporary
    int writeError = 0;           // Write, once `writeAllowance` bytes went through
    uint64_t writeAllowance = 0;
    int syncError = 0;            // Sync
    int renameError = 0;          // Rename
    int syncDirError = 0;         // SyncDirectoryOf
    int removeError = 0;          // Remove of anything but a temporary file
    int readError = 0;            // Read of the source (not a temporary file), after `readAllowance` bytes
    uint64_t readAllowance = 0;
    std::optional<uint64_t> sourceEndsAfter;  // the source seems to end after this many bytes
    std::optional<uint64_t> reportedSize;     // StatHandle of the source answers this size
    bool skipSync = false;                    // Sync and SyncDirectoryOf succeed without waiting for the disk
    bool corruptReadBack = false;             // flips the last byte of every read of a temporary file

    std::vector<std::string> created;  // temporary files made

    int StatEntry(const std::string& path, FileStatus& status) override
    {
        return m_real.StatEntry(path, status);
    }
    int OpenForReading(const std::string& path, int& handle) override
    {
        if (openError && (openPath.empty() || openPath == path)) return openError;
        const int error = m_real.OpenForReading(path, handle);
        if (!error) m_open[handle] = Track{path, IsTemp(path), 0};
        return error;
    }
    int StatHandle(int handle, FileStatus& status) override
    {
        if (statError && !m_open[handle].temp) return statError;
        const int error = m_real.StatHandle(handle, status);
        if (!error && reportedSize && !m_open[handle].temp) status.size = *reportedSize;
        return error;
    }
    int Read(int handle, uint8_t* buffer, size_t size, size_t& got) override
    {
        Track& t = m_open[handle];
        if (!t.temp) {
            if (readError && t.read >= readAllowance) return readError;
            if (readError) size = static_cast<size_t>(std::min<uint64_t>(size, readAllowance - t.read));
            if (sourceEndsAfter) {
                if (t.read >= *sourceEndsAfter) {
                    got = 0;
                    return 0;
                }
                size = static_cast<size_t>(std::min<uint64_t>(size, *sourceEndsAfter - t.read));
            }
        }
        const int error = m_real.Read(handle, buffer, size, got);
        if (!error) {
            if (t.temp && corruptReadBack && got > 0) buffer[got - 1] ^= 0x55;
            t.read += got;
        }
        return error;
    }
    int CreateTemporary(const std::string& targetPath, uint32_t permissions, std::string& tempPath,
                        int& handle) override
    {
        if (createError) return createError;
        const int error = m_real.CreateTemporary(targetPath, permissions, tempPath, handle);
        if (!error) {
            created.push_back(tempPath);
            m_open[handle] = Track{tempPath, true, 0};
        }
        return error;
    }
    int Write(int handle, const uint8_t* data, size_t size) override
    {
        if (writeError) {
            if (m_written + size > writeAllowance) {
                const size_t part = static_cast<size_t>(writeAllowance - m_written);
                if (part) m_real.Write(handle, data, part);
                m_written = writeAllowance;
                return writeError;
            }
            m_written += size;
        }
        return m_real.Write(handle, data, size);
    }
    int Sync(int handle) override
    {
        if (syncError) return syncError;
        return skipSync ? 0 : m_real.Sync(handle);
    }
    int Close(int handle) override
    {
        m_open.erase(handle);
        return m_real.Close(handle);
    }
    int Rename(const std::string& from, const std::string& to) override
    {
        return renameError ? renameError : m_real.Rename(from, to);
    }
    int SyncDirectoryOf(const std::string& path) override
    {
        if (syncDirError) return syncDirError;
        return skipSync ? 0 : m_real.SyncDirectoryOf(path);
    }
    int Remove(const std::string& path) override
    {
        if (removeError && !IsTemp(path)) return removeError;
        return m_real.Remove(path);
    }

private:
    struct Track {
        std::string path;
        bool temp = false;
        uint64_t read = 0;
    };
    static bool IsTemp(const std::string& path) { return path.find(".sealer-tmp-") != std::string::npos; }

    FileLayer& m_real = SystemFileLayer();
    std::map<int, Track> m_open;
    uint64_t m_written = 0;
};

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const fs::path& base = fs::temp_directory_path())
    {
        std::string pattern = (base / "batch-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& Root() const { return m_path; }

private:
    fs::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Deterministic bytes of every value.
inline std::string Pattern(size_t size, unsigned seed = 1)
{
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// The shortened form of a path shown while it is processed (head 20, limit 50).
inline std::string ShortPathForTest(const std::string& path)
{
    if (path.size() < 50) return path;
    return path.substr(0, 20) + " ... " + path.substr(path.size() - 24);
}

// Every regular file under `dir` (name → content).
inline std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

}  // namespace batchtest
