/*
 * Moves one file to the user's trash, through the shell on Windows and by hand elsewhere. The
 * manual way resolves the entry's absolute path, picks a trash directory on the same file system,
 * writes an info file that records the origin, and then renames the entry into "files". The info
 * file comes first because creating it claims the name; later failures remove it again. Both
 * versions return false with a text in `error`, which is left untouched on success.
 */
#include "sys/Trash.h"

#include "sys/Status.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

bool MoveToTrash(const std::string& path, std::string& error)
{
    std::string from = path;
    from.push_back('\0');  // the list ends with a second NUL
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // A return value of 0 does not rule out that the operation was aborted, so the flag is checked
    // as well.
    if (SHFileOperationA(&op) != 0 || op.fAnyOperationsAborted) {
        error = "the file could not be moved to the recycle bin";
        return false;
    }
    return true;
}

#else

namespace {

std::string Reason(int err)
{
    return SystemErrorText(err);
}

bool MakeDir(const std::string& dir)
{
    // EEXIST also covers a plain file or a link of that name. Since lstat does not follow links,
    // only a real directory passes; a link to one is refused.
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

// mkdir -p with mode 0700 for the parts it creates.
bool MakeDirs(const std::string& dir)
{
    // Starting at 1 keeps the leading "/" from giving an empty part: "/home/a" is handled as
    // "/home", then "/home/a".
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            std::string part = dir.substr(0, pos);
            // MakeDir refuses links and fails where mkdir reports something other than EEXIST. A
            // parent that is already a directory, even through a link, is still good enough here,
            // so stat, which follows links, decides.
            if (!MakeDir(part)) {
                struct stat st {};
                if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
            }
        }
    }
    return true;
}

std::string HomeTrash()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and HOME is used instead.
    if (dataHome && *dataHome == '/') return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/Trash";
    return {};
}

// The absolute path of the entry itself: its directory made absolute and
// free of symbolic links, then its own name.
bool AbsolutePath(const std::string& path, std::string& result)
{
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (dir.empty()) dir = "/";
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // These names stand for a directory, not an entry in one. A path with a trailing slash, such
    // as "a/", ends here with an empty name.
    if (name.empty() || name == "." || name == "..") return false;
    // Only the directory is resolved. Resolving the whole path would follow a link at its end and
    // name the link's target instead of the link. The buffer comes from malloc and is freed below.
    char* resolved = realpath(dir.c_str(), nullptr);
    if (!resolved) return false;
    result = resolved;
    std::free(resolved);
    // The root already ends with its slash; adding another would give "//name".
    if (result.back() != '/') result.push_back('/');
    result += name;
    return true;
}

// Percent-encodes everything but unreserved characters and "/".
std::string EncodePath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 from becoming negative indexes into `hex`. A space,
    // 0x20, gives "%20".
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Top directory of the file system that holds `absPath`'s directory.
std::string MountTop(const std::string& absDir, dev_t device)
{
    std::string top = absDir;
    // Climbs until the parent is on another device or cannot be read. With a file system mounted
    // at "/mnt/usb", "/mnt/usb/docs" climbs one step and stops, because "/mnt" has a different
    // st_dev.
    while (top != "/") {
        size_t slash = top.find_last_of('/');
        std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st {};
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
        top = parent;
    }
    return top;
}

// The trash on the file's own file system: $top/.Trash/$uid when the
// administrator provided a sticky .Trash there, else $top/.Trash-$uid.
std::string TopTrash(const std::string& top)
{
    std::string base = top == "/" ? "" : top;
    std::string uid = std::to_string(getuid());
    std::string shared = base + "/.Trash";
    struct stat st {};
    // A link or a directory without the sticky bit does not count as the shared trash. If the
    // user's folder in it cannot be made, the per-user directory below is tried.
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string own = shared + "/" + uid;
        if (MakeDir(own)) return own;
    }
    std::string own = base + "/.Trash-" + uid;
    if (MakeDir(own)) return own;
    return {};
}

std::string DeletionDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Name in the trash for the n-th try: "report.txt", "report.2.txt", ...
std::string TrashName(const std::string& name, int attempt)
{
    if (attempt == 1) return name;
    size_t dot = name.find_last_of('.');
    // A name without a dot, or with its only dot in front, has no extension to keep: ".profile"
    // becomes ".profile.2", while "a.tar.gz" becomes "a.tar.2.gz".
    if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(attempt);
    return name.substr(0, dot) + "." + std::to_string(attempt) + name.substr(dot);
}

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // One write may take only part of the text, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool MoveToTrash(const std::string& path, std::string& error)
{
    struct stat entry {};
    // lstat describes the entry itself, so a link is trashed as a link and the device compared
    // later is the one that holds it.
    if (lstat(path.c_str(), &entry) != 0) {
        error = path + ": " + Reason(errno);
        return false;
    }
    if (S_ISDIR(entry.st_mode)) {
        error = path + ": " + Reason(EISDIR);
        return false;
    }
    std::string absPath;
    if (!AbsolutePath(path, absPath)) {
        error = path + ": the full path could not be formed";
        return false;
    }
    std::string absDir = absPath.substr(0, absPath.find_last_of('/'));
    if (absDir.empty()) absDir = "/";
    std::string name = absPath.substr(absPath.find_last_of('/') + 1);

    // The home trash when it lies on the file's file system, else the trash
    // at the top of that file system; the info file's path is relative there.
    std::string trash = HomeTrash();
    std::string infoPath = absPath;
    struct stat trashStat {};
    // The order matters: the directory must exist before stat can tell its device. The devices
    // must match because rename cannot move a file to another file system.
    bool useHome = !trash.empty() && MakeDirs(trash) && stat(trash.c_str(), &trashStat) == 0 &&
                   trashStat.st_dev == entry.st_dev;
    if (!useHome) {
        std::string top = MountTop(absDir, entry.st_dev);
        trash = TopTrash(top);
        if (trash.empty()) {
            error = path + ": no trash could be found or made for its file system";
            return false;
        }
        // For top "/mnt/usb" and "/mnt/usb/docs/a.txt", the cut at 9 leaves "docs/a.txt". With top
        // "/" the path stays absolute.
        if (top != "/") infoPath = absPath.substr(top.size() + 1);
    }
    std::string filesDir = trash + "/files";
    std::string infoDir = trash + "/info";
    if (!MakeDir(filesDir) || !MakeDir(infoDir)) {
        error = trash + ": " + Reason(errno);
        return false;
    }

    std::string info =
        "[Trash Info]\nPath=" + EncodePath(infoPath) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::string trashName = TrashName(name, attempt);
        std::string infoFile = infoDir + "/" + trashName + ".trashinfo";
        std::string target = filesDir + "/" + trashName;
        // The info file, created exclusively, reserves the name.
        int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = infoFile + ": " + Reason(errno);
            return false;
        }
        bool written = WriteAll(fd, info);
        // Saved at once, because close may overwrite errno. A failing close counts as a failed
        // write too, but does not replace an earlier error.
        int err = errno;
        if (close(fd) != 0 && written) {
            written = false;
            err = errno;
        }
        if (!written) {
            unlink(infoFile.c_str());
            error = infoFile + ": " + Reason(err);
            return false;
        }
        // rename would silently replace a file already at the target, so the place is checked
        // first.
        struct stat clash {};
        if (lstat(target.c_str(), &clash) == 0) {
            // A file without its info file: leave it and try the next name.
            unlink(infoFile.c_str());
            continue;
        }
        // When the move fails, the info file goes too; otherwise it would describe a file that is
        // not in the trash.
        if (rename(path.c_str(), target.c_str()) != 0) {
            err = errno;
            unlink(infoFile.c_str());
            error = path + ": " + Reason(err);
            return false;
        }
        return true;
    }
    error = path + ": no free name in the trash";
    return false;
}

#endif

}  // namespace platform
