/*
 * Walks each folder among the arguments and gathers the files a run should work on, leaving other
 * arguments in their place in the order. Files found in a folder are sorted by whether they are
 * containers, and those that do not suit the run are only counted. Messages go to standard error
 * as each folder is finished, while the file list, the directory identities and the `someKept`
 * flag build up over all arguments and are returned together.
 */
#include "cli/FolderArguments.h"

#include "cli/TerminalText.h"
#include "engine/ContainerProbe.h"
#include "i18n/SizeText.h"
#include "i18n/TextIds.h"
#include "sys/FolderWalk.h"

#include <cstdio>

namespace sealer {

FolderArguments ExpandFolders(const std::vector<std::string>& args, bool containersOnly, bool quiet,
                              const TextLookup& text, const std::string& locale,
                              const std::function<std::string(const std::string&)>& shown)
{
    FolderArguments out;
    for (const std::string& arg : args) {
        // A file named directly is passed on without the container test that files found in a
        // folder go through.
        if (!IsFolder(arg)) {
            out.files.push_back(arg);
            continue;
        }
        FolderWalkResult walk;
        // A folder that cannot be walked is reported even when `quiet` is set, and the remaining
        // arguments are still handled.
        if (const Status status = WalkFolder(arg, walk); !status) {
            WriteToStandardError(
                FillPlaceholders(text(TextId::FolderCannotBeRead), {{"folder", shown(arg)}}) +
                "\n" + StatusReason(status, text, locale) + "\n");
            out.someKept = true;
            continue;
        }
        size_t taken = 0, notContainers = 0, containers = 0;
        uint64_t size = 0;
        for (size_t i = 0; i < walk.files.size(); ++i) {
            // Decryption leaves every file that is no container alone, without
            // a report for each; encryption the containers, so that a run
            // started again never encrypts a file twice.
            const bool container = IsContainerToDecrypt(walk.files[i]);
            if (containersOnly && !container) {
                ++notContainers;
                continue;
            }
            if (!containersOnly && container) {
                ++containers;
                continue;
            }
            out.files.push_back(walk.files[i]);
            // emplace leaves an entry already there as it is, so the identity first seen for a
            // directory stays. The lookup with at() throws if the walk did not record the
            // directory of one of its files.
            out.directories.emplace(DirectoryOf(walk.files[i]),
                                    walk.directories.at(DirectoryOf(walk.files[i])));
            size += walk.sizes[i];
            ++taken;
        }
        for (const Status& problem : walk.unreadable)
            WriteToStandardError(
                FillPlaceholders(text(TextId::FolderNotRead),
                                 {{"folder", shown(problem.Path())},
                                  {"reason", StatusReason(problem, text, locale)}}) +
                "\n");
        // Has to stand before the `quiet` test, or a quiet run would lose the flag.
        if (!walk.unreadable.empty()) out.someKept = true;
        if (quiet) continue;
        // Only a folder that gave no files of either kind is called empty. One with 2 unsuitable
        // files and none taken is reported as found with a count of 0, followed by the line for
        // the 2 left alone.
        if (taken == 0 && notContainers == 0 && containers == 0) {
            WriteToStandardError(
                FillPlaceholders(text(TextId::FolderNoFiles), {{"folder", shown(arg)}}) + "\n");
            continue;
        }
        WriteToStandardError(
            FillPlaceholders(text(TextId::FolderFound), {{"folder", shown(arg)},
                                                         {"count", CountText(taken, text)},
                                                         {"size", SizeText(size, text)}}) +
            "\n");
        if (walk.leftOut > 0)
            WriteToStandardError(FillPlaceholders(text(TextId::FolderLeftOut),
                                                  {{"count", CountText(walk.leftOut, text)}}) +
                                 "\n");
        if (containers > 0)
            WriteToStandardError(FillPlaceholders(text(TextId::CliContainersLeft),
                                                  {{"count", CountText(containers, text)}}) +
                                 "\n");
        if (notContainers > 0)
            WriteToStandardError(FillPlaceholders(text(TextId::CliNotContainersLeft),
                                                  {{"count", CountText(notContainers, text)}}) +
                                 "\n");
    }
    return out;
}

}  // namespace sealer
