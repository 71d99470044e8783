/*
 * Installs and removes small shell scripts in a Nautilus scripts folder, each of which starts this
 * program with an option and the arguments the script was given. No record of installed scripts is
 * kept: OurScripts scans the folder and IsOurs knows a script by its exact text. ScriptText,
 * ShellQuoted and IsOurs therefore have to change together. RunFileManagerScriptsCommand picks the
 * folder, the program path and the script names, calls the install or the removal, and turns the
 * resulting Status into a message and a return code.
 */
#include "app/FileManagerScripts.h"

#include "i18n/CTranslation.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "sys/Platform.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

namespace {

// `text` as one word of the shell, whatever it holds.
std::string ShellQuoted(const std::string& text)
{
    // Inside single quotes the shell takes every character literally except the quote itself,
    // which has to close the word, add an escaped quote and open it again: a'b becomes 'a'\''b'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Part of the text IsOurs compares, so scripts written with another wording here are no longer
// recognised.
constexpr const char* kRemoveHint = "# Remove with: morvane-sealer --remove-file-manager-scripts\n";

// The whole of a script as the program writes it.
std::string ScriptText(const std::string& program, const std::string& option)
{
    // The quoted "$@" passes each argument on as one word, so file names with spaces stay whole.
    return std::string("#!/bin/sh\n") + kScriptMark + "\n" + kRemoveHint + "exec " +
           ShellQuoted(program) + " " + option + " \"$@\"\n";
}

// True when the regular file at `path` is a script of ours: exactly what the
// program writes, for some program path and direction. A script of the
// user's stays the user's even when it carries the mark line.
bool IsOurs(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link never counts as ours, even when it points to
    // such a script.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 8192) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head =
        std::string("#!/bin/sh\n") + kScriptMark + "\n" + kRemoveHint + "exec '";
    if (text.compare(0, head.size(), head) != 0) return false;
    for (const char* option : {"--encrypt", "--decrypt"}) {
        const std::string tail = std::string("' ") + option + " \"$@\"\n";
        // The length check keeps head and tail from overlapping, and the subtraction below from
        // wrapping around.
        if (text.size() < head.size() + tail.size() ||
            text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // The program's path, quoted as ScriptText quotes it.
        std::string quoted = text.substr(head.size(), text.size() - head.size() - tail.size());
        std::string program;
        for (size_t at = 0; at < quoted.size(); ++at) {
            if (quoted[at] != '\'') {
                program += quoted[at];
            } else if (quoted.compare(at, 4, "'\\''") == 0) {
                program += '\'';
                // Together with the loop's own step this passes all four characters of the escaped
                // quote.
                at += 3;
            } else {
                // A bare quote would end the shell word early, so what follows it would not be
                // part of a path.
                return false;
            }
        }
        // Building the script again from the decoded path and comparing the whole text is the
        // final test.
        return ScriptText(program, option) == text;
    }
    return false;
}

// Makes `dir` and its missing parents, for the user alone.
int MakeDirs(const std::string& dir)
{
    for (size_t at = 1; at <= dir.size(); ++at) {
        // Acts at each slash and at the end: "/a/b" makes "/a", then "/a/b". Starting at 1 skips
        // the empty part before a leading slash.
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat st {};
    // EEXIST also comes up when a plain file has the name, so the end result is checked; stat
    // follows links, so a link to a folder will do.
    if (::stat(dir.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Every script of ours in `dir`.
std::vector<std::string> OurScripts(const std::string& dir, int& error)
{
    std::vector<std::string> found;
    error = 0;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) {
        // A folder that does not exist holds no scripts, which is no error: a removal then
        // succeeds with nothing to do.
        if (errno != ENOENT) error = errno;
        return found;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsOurs(dir + "/" + name)) found.push_back(dir + "/" + name);
    }
    ::closedir(listing);
    return found;
}

// Writes `content` to `path` through a hidden file of its own renamed over it.
Status WriteExecutable(const std::string& dir, const std::string& path, const std::string& content)
{
    // The temporary file lies in the same folder, so that the rename stays within one file system
    // and replaces the script in one step. mkstemp writes the final name into this string.
    std::string temporary = dir + "/.morvane-sealer-script-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Status::Error(Status::Op::Create, dir, errno);
    bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const int writeError = errno;
    // mkstemp creates the file without execute permission, and a script needs it to be run.
    written = written && ::fchmod(fd, 0755) == 0;
    if (::close(fd) != 0) written = false;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return Status::Error(Status::Op::Write, path, error ? error : EIO);
    }
    return Status::Ok();
}

}  // namespace

std::string FileManagerScriptsDir()
{
    const Expected<std::string> data = platform::UserDataDir();
    return data ? *data + "/nautilus/scripts" : std::string();
}

Status InstallFileManagerScripts(const std::string& dir, const std::string& program,
                                 const std::vector<FileManagerScript>& scripts)
{
    if (const int error = MakeDirs(dir)) return Status::Error(Status::Op::Create, dir, error);
    // A file of a script's name that is not ours stays, and nothing is written.
    for (const FileManagerScript& script : scripts) {
        const std::string path = dir + "/" + script.name;
        struct stat st {};
        // lstat also finds a link whose target is gone, so such a name counts as taken.
        if (::lstat(path.c_str(), &st) == 0 && !IsOurs(path))
            return Status::Error(Status::Op::Create, path, EEXIST);
    }
    // Ours under other names (the names of another language) go first.
    int error = 0;
    // A script whose name is still wanted is not deleted here; the rename in WriteExecutable
    // replaces it.
    for (const std::string& path : OurScripts(dir, error)) {
        bool wanted = false;
        for (const FileManagerScript& script : scripts) wanted |= path == dir + "/" + script.name;
        if (!wanted && ::unlink(path.c_str()) != 0)
            return Status::Error(Status::Op::Remove, path, errno);
    }
    // When the folder could not be opened the list was empty and the loop did nothing; the error
    // surfaces here, before anything is written.
    if (error) return Status::Error(Status::Op::Read, dir, error);
    for (const FileManagerScript& script : scripts) {
        const std::string path = dir + "/" + script.name;
        if (Status status = WriteExecutable(dir, path, ScriptText(program, script.option)); !status)
            return status;
    }
    return Status::Ok();
}

Status RemoveFileManagerScripts(const std::string& dir)
{
    int error = 0;
    // A script that vanished after the listing is already in the wanted state, so ENOENT passes.
    for (const std::string& path : OurScripts(dir, error))
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Status::Error(Status::Op::Remove, path, errno);
    if (error) return Status::Error(Status::Op::Read, dir, error);
    return Status::Ok();
}

int RunFileManagerScriptsCommand(bool install)
{
    CTranslation catalogue;
    // The built-in English texts step in when no catalogue loads; the script names come from it as
    // well as the messages.
    if (!catalogue.Load()) catalogue.LoadBuiltInEnglish();
    const TextLookup text = [&](int number) { return catalogue.GetText(number); };
    const std::string dir = FileManagerScriptsDir();
    const Expected<std::string> program = platform::ExecutablePath();
    // The order matters: both operations need a folder, but only installing needs the program's
    // path, so a removal works even when that path cannot be found.
    const Status status =
        dir.empty() ? Status::Error(Status::Op::Create, "~/.local/share", ENOENT)
        : !install  ? RemoveFileManagerScripts(dir)
        : !program  ? program.status()
                    : InstallFileManagerScripts(dir, *program,
                                                {{text(TextId::ActionEncrypt), "--encrypt"},
                                                 {text(TextId::ActionDecrypt), "--decrypt"}});
    if (!status) {
        const int heading = install ? TextId::ScriptsCannotInstall : TextId::ScriptsCannotRemove;
        std::fprintf(stderr, "%s\n%s: %s\n",
                     FillPlaceholders(text(heading), {{"folder", dir}}).c_str(),
                     status.Path().c_str(),
                     StatusReason(status, text, LocaleForSection(catalogue.Section())).c_str());
        return 1;
    }
    const int done = install ? TextId::ScriptsInstalled : TextId::ScriptsRemoved;
    std::printf("%s\n", FillPlaceholders(text(done), {{"folder", dir}}).c_str());
    return 0;
}

}  // namespace sealer
