#pragma once
// The files named on the command line with every folder among them replaced
// by the regular files below it (--recursive).

#include "i18n/ReportText.h"
#include "sys/FileSystem.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sealer {

struct FolderArguments {
    std::vector<std::string> files;  // what the batch works on, in the order named
    // Something named could not be taken whole (a folder or subfolder that
    // could not be read): the run ends with the status of a file kept.
    bool someKept = false;
    // The directories the walks found the files in (see FolderWalkResult).
    std::map<std::string, FileIdentity> directories;
};

// Replaces each folder of `args` by its files (for decryption only the
// containers among them, for encryption all but those; the others are left
// alone), writing to standard error what each folder gave (unless `quiet`)
// and what could not be read (always).
// `shown` turns a path into the form to show.
FolderArguments ExpandFolders(const std::vector<std::string>& args, bool containersOnly, bool quiet,
                              const TextLookup& text, const std::string& locale,
                              const std::function<std::string(const std::string&)>& shown);

}  // namespace sealer
