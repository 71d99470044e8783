// The batch around the work on each file: the list as it stood at the start,
// files named twice, the clean-up of what interrupted runs left, the closing
// message.

#include "engine/BatchDriver.h"

#include "engine/FileTransaction.h"
#include "engine/VerifyFile.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace sealer {

namespace {

class Batch {
public:
    Batch(BatchFrontEnd& ui, const std::vector<std::string>& files, const BatchOptions& options)
        : m_ui(ui),
          m_list(files),
          m_context(ui, options.files ? *options.files : SystemFileSystem(),
                    std::max<size_t>(options.chunkSize, 256))
    {
        RaiseDescriptorLimit();
        m_context.removeContainers = options.removeContainers;
        // Settled before the batch looks: see BatchContext::OpenDirectory.
        for (const auto& [path, id] : options.knownDirectories) m_context.directories[path].id = id;
        m_context.isLaterEntry = [this](size_t index, const ListedFile& file) {
            for (size_t later = index + 1; later < m_ids.size(); ++later)
                if (m_ids[later] && m_context.SameFile(*m_ids[later], file)) return true;
            return false;
        };
        m_context.enteringDirectory = [this](const Directory& dir) {
            FileInfo info;
            if (!m_context.files.Stat(dir.handle, dir.path, info)) return;
            if (m_cleaned.insert({info.id.device, info.id.inode}).second)
                m_context.files.RemoveStaleNewFiles(dir);
        };
    }

    BatchOutcome RunEncrypt(CipherMethod method)
    {
        m_method = method;
        return Run(
            BatchKind::Encrypt, ReportCode::EncryptEmptyList, ReportCode::EncryptDone,
            [&](size_t index) { return EncryptOneFile(m_context, index, m_list[index], method); });
    }

    BatchOutcome RunDecrypt()
    {
        return Run(BatchKind::Decrypt, ReportCode::DecryptEmptyList, ReportCode::DecryptDone,
                   [&](size_t index) { return DecryptOneFile(m_context, index, m_list[index]); });
    }

    // Reads every container and writes nothing: each file's finding is its
    // report (no closing message), and no file stops the batch but the user
    // at a password prompt.
    BatchOutcome RunVerify()
    {
        return Run(BatchKind::Verify, ReportCode::VerifyEmptyList, std::nullopt,
                   [&](size_t index) { return VerifyOneFile(m_context, index, m_list[index]); });
    }

    BatchOutcome RunReseal()
    {
        return Run(BatchKind::Reseal, ReportCode::ResealEmptyList, ReportCode::ResealDone,
                   [&](size_t index) { return ResealOneFile(m_context, index, m_list[index]); });
    }

private:
    // A batch of `kind`: an empty list is reported with `empty`; encryption
    // asks first. `done` is the closing message, told only when every file
    // was done: after a file was reported or kept it would not be true.
    template <class PerFile>
    BatchOutcome Run(BatchKind kind, ReportCode empty, std::optional<ReportCode> done,
                     PerFile perFile)
    {
        BatchOutcome outcome;
        if (m_list.empty()) {
            Tell(empty);
            return outcome;
        }
        if (kind == BatchKind::Encrypt && !m_ui.ConfirmEncrypt()) {
            m_ui.BatchEnded(kind);
            return outcome;
        }
        m_ui.BatchStarted(kind);
        m_kind = kind;
        RunFiles(outcome, perFile);
        FlushRemovals();
        if (done && !outcome.aborted && outcome.reported == 0 && outcome.skipped == 0) Tell(*done);
        m_ui.BatchEnded(kind);
        return outcome;
    }

    // One flush per directory for the old files removed from it.
    void FlushRemovals()
    {
        // A removal the device has not yet seen at a crash brings the old
        // file back beside its finished new one: nothing is lost, so a
        // failed flush here is not reported.
        for (const Directory* dir : m_context.removedIn) (void)m_context.files.SyncDirectory(*dir);
        m_context.removedIn.clear();
    }

    void Tell(ReportCode code)
    {
        BatchReport report;
        report.code = code;
        m_ui.Report(report);
    }

    // Which file each entry names now; an entry naming the same file as an
    // earlier one is handled there.
    void IdentifyEntries()
    {
        m_ids.assign(m_list.size(), std::nullopt);
        for (size_t i = 0; i < m_list.size(); ++i) {
            const std::string path = TrimmedPath(m_list[i]);
            ListedFile file;
            file.name = NameOf(path);
            file.directoryPath = DirectoryOf(path);
            // An entry that cannot be identified now is reported in its turn.
            const Expected<const Directory*> dir = m_context.OpenDirectory(file.directoryPath);
            if (dir && m_context.files.StatAt(**dir, file.name, file.info)) {
                file.directory = m_context.DirectoryIdentity(file.directoryPath);
                m_ids[i] = std::move(file);
            }
        }
        // Settled now, while every file still has its name.
        m_duplicate.assign(m_list.size(), false);
        for (size_t i = 0; i < m_list.size(); ++i) {
            if (!m_ids[i]) continue;
            for (size_t earlier = 0; earlier < i && !m_duplicate[i]; ++earlier)
                m_duplicate[i] = m_ids[earlier] && m_context.SameFile(*m_ids[earlier], *m_ids[i]);
        }
    }

    bool IsDuplicate(size_t index) const { return m_duplicate[index]; }

    // Small files join a group (see FileGroup) while they can; any other
    // file, and every file that needs the user, is done alone in its turn,
    // once the files before it are finished.
    template <class PerFile>
    void RunFiles(BatchOutcome& outcome, PerFile perFile)
    {
        IdentifyEntries();
        FileGroup group(m_context, m_kind, m_method);
        auto finishGroup = [&] {
            group.Finish(
                [&](size_t index, const FileResult& result) { Account(outcome, index, result); });
            return !outcome.aborted;
        };
        for (size_t index = 0; index < m_list.size(); ++index) {
            if (m_ui.StopRequested()) {
                // The files of the group were not begun, as far as anyone
                // was told: they stay as they were.
                group.Drop();
                outcome.aborted = true;
                return;
            }
            if (!IsDuplicate(index) && m_ids[index] && group.Suits(m_ids[index]->info.size)) {
                if (!group.HasRoom(m_ids[index]->info.size, m_list[index]) && !finishGroup())
                    return;
                if (group.TryAdd(index, m_list[index])) continue;
            }
            if (!finishGroup()) return;
            if (IsDuplicate(index)) {
                m_ui.FileFinished(index, FileOutcome::Duplicate);
                continue;
            }
            Account(outcome, index, perFile(index));
            if (outcome.aborted) return;
        }
        finishGroup();
    }

    void Account(BatchOutcome& outcome, size_t index, const FileResult& result)
    {
        m_ui.FileFinished(index, result.outcome);
        switch (result.outcome) {
            case FileOutcome::Done:
                ++outcome.done;
                break;
            case FileOutcome::Reported:
            case FileOutcome::Kept:
            case FileOutcome::Failed:
                ++outcome.reported;
                break;
            case FileOutcome::Skipped:
                ++outcome.skipped;
                break;
            case FileOutcome::Duplicate:
                break;
        }
        if (result.stopBatch) outcome.aborted = true;
    }

    BatchFrontEnd& m_ui;
    const std::vector<std::string>& m_list;
    BatchContext m_context;
    std::vector<std::optional<ListedFile>> m_ids;
    std::vector<bool> m_duplicate;
    std::set<std::pair<uint64_t, uint64_t>> m_cleaned;
    BatchKind m_kind = BatchKind::Encrypt;
    CipherMethod m_method = CipherMethod::Sealed;
};

}  // namespace

BatchOutcome RunVerifyBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                            const BatchOptions& options)
{
    return Batch(ui, files, options).RunVerify();
}

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                             CipherMethod method, const BatchOptions& options)
{
    return Batch(ui, files, options).RunEncrypt(method);
}

BatchOutcome RunDecryptBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                             const BatchOptions& options)
{
    return Batch(ui, files, options).RunDecrypt();
}

BatchOutcome RunResealBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                            const BatchOptions& options)
{
    return Batch(ui, files, options).RunReseal();
}

}  // namespace sealer
