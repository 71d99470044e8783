#pragma once
// The regular files below a folder, for adding a whole folder to a batch.
// The walk goes from directory handle to directory handle: it never follows a
// symbolic link below the folder, never enters another file system (a mount
// point, a bind mount), and leaves out the program's own hidden work files
// and trash directories. It holds only a few directories open at once, so a
// deep tree or a low descriptor limit cannot exhaust the process's
// descriptors.

#include "sys/FileSystem.h"
#include "sys/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sealer {

struct FolderWalkOptions {
    // The walk stops once this many files were found and another one turns
    // up (`tooMany`); 0: no limit.
    size_t maxFiles = 0;
    // Asked before every entry; true ends the walk (`cancelled`).
    std::function<bool()> cancelled;
};

struct FolderWalkResult {
    // The files' paths: the folder as named, then the names below it. In
    // byte order of the names, directory by directory (depth first), so that
    // the same tree always gives the same list.
    std::vector<std::string> files;
    std::vector<uint64_t> sizes;  // each file's size, in the order of `files`
    uint64_t totalSize = 0;
    // For each file's directory, as DirectoryOf names it, the directory the
    // walk found there: a batch over `files` holds every path to it, so that
    // a directory swapped for another (or for a link) after the walk is
    // never worked in.
    std::map<std::string, FileIdentity> directories;
    // Entries not taken: links, pipes, devices and sockets, mount points of
    // other file systems, the program's hidden work files, trash directories.
    size_t leftOut = 0;
    // Subfolders that could not be opened or listed (or were swapped for
    // something else midway): their files are missing from `files`.
    std::vector<Status> unreadable;
    bool tooMany = false;
    bool cancelled = false;
};

// Walks the folder `folder`. A link named as the folder is not followed
// (as a link named as a file is not): someone who may write beside it could
// have put it there to lead the batch elsewhere. The status is an error only
// when `folder` itself cannot be opened as a directory; problems below it land
// in `result`.
Status WalkFolder(const std::string& folder, FolderWalkResult& result,
                  const FolderWalkOptions& options = {});

// True for the names of trash directories at the top of a mount (.Trash,
// .Trash-UID for any user).
bool IsTrashDirectoryName(const std::string& name);

// `path` names a directory itself, not a link to one.
bool IsFolder(const std::string& path);

}  // namespace sealer
