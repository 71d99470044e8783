#pragma once
// Shared pieces of the batch tests: a scripted front end that records what
// the batch shows and a file layer that fails on cue or acts between two steps.

#include "engine/BatchDriver.h"
#include "engine/BatchFrontEnd.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/FileSystem.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace sealer;

namespace batchtest {

namespace fs = std::filesystem;
using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::Snapshot;
using testsupport::TempDir;
using testsupport::WriteFile;

inline const char* CodeName(ReportCode code)
{
    switch (code) {
        case ReportCode::EncryptEmptyList:
            return "EncryptEmptyList";
        case ReportCode::DecryptEmptyList:
            return "DecryptEmptyList";
        case ReportCode::NotRegularFile:
            return "NotRegularFile";
        case ReportCode::NotAContainer:
            return "NotAContainer";
        case ReportCode::PasswordRejected:
            return "PasswordRejected";
        case ReportCode::Damaged:
            return "Damaged";
        case ReportCode::ChangedWhileRead:
            return "ChangedWhileRead";
        case ReportCode::VerifyMismatch:
            return "VerifyMismatch";
        case ReportCode::HardLinked:
            return "HardLinked";
        case ReportCode::InUse:
            return "InUse";
        case ReportCode::TargetExists:
            return "TargetExists";
        case ReportCode::TargetInList:
            return "TargetInList";
        case ReportCode::NameTooLong:
            return "NameTooLong";
        case ReportCode::NameTooShort:
            return "NameTooShort";
        case ReportCode::MetadataNotCopied:
            return "MetadataNotCopied";
        case ReportCode::NotDurable:
            return "NotDurable";
        case ReportCode::SourceChanged:
            return "SourceChanged";
        case ReportCode::RemoveFailed:
            return "RemoveFailed";
        case ReportCode::TrashUnavailable:
            return "TrashUnavailable";
        case ReportCode::DirectoryChanged:
            return "DirectoryChanged";
        case ReportCode::FileError:
            return "FileError";
        case ReportCode::EncryptDone:
            return "EncryptDone";
        case ReportCode::DecryptDone:
            return "DecryptDone";
        case ReportCode::VerifyEmptyList:
            return "VerifyEmptyList";
        case ReportCode::VerifiedWhole:
            return "VerifiedWhole";
        case ReportCode::VerifiedHeader:
            return "VerifiedHeader";
        case ReportCode::DamagedAt:
            return "DamagedAt";
        case ReportCode::Unreadable:
            return "Unreadable";
        case ReportCode::ResealEmptyList:
            return "ResealEmptyList";
        case ReportCode::AlreadySealed:
            return "AlreadySealed";
        case ReportCode::NotResealed:
            return "NotResealed";
        case ReportCode::ResealDone:
            return "ResealDone";
    }
    return "?";
}

inline const char* OutcomeName(FileOutcome outcome)
{
    switch (outcome) {
        case FileOutcome::Done:
            return "Done";
        case FileOutcome::Kept:
            return "Kept";
        case FileOutcome::Reported:
            return "Reported";
        case FileOutcome::Skipped:
            return "Skipped";
        case FileOutcome::Duplicate:
            return "Duplicate";
        case FileOutcome::Failed:
            return "Failed";
    }
    return "?";
}

// Records every call as one line, in order, and answers from its script.
// `rows` is the list; entries leave it as the batch finishes them.
class ScriptedFrontEnd : public BatchFrontEnd {
public:
    std::vector<std::string> events;
    std::vector<BatchReport> reports;
    std::vector<std::string> rows;
    bool answerYes = true;
    bool replaceExisting = false;
    // One entry per prompt; nothing = the user stops the batch at the prompt.
    std::deque<std::optional<std::string>> passwords;
    // Every password given is for the whole batch.
    bool forBatch = false;
    std::vector<PasswordRequest> requests;
    bool stopAfterPrompt = false;
    int pumps = 0;
    std::function<void(size_t index, FileOutcome)>
        onFinished;  // runs before an entry leaves the list
    const std::string* lastPassword = nullptr;

    bool ConfirmEncrypt() override
    {
        events.push_back("Ask:Encrypt");
        return answerYes;
    }
    bool ConfirmReplace(const std::string& file, const std::string& target) override
    {
        events.push_back("Ask:Replace " + target);
        return replaceExisting;
    }
    bool AskPassword(const PasswordRequest& request, std::string& password,
                     bool& wholeBatch) override
    {
        wholeBatch = forBatch;
        requests.push_back(request);
        lastPassword = &password;
        events.push_back(std::string("Password:") +
                         (request.kind == BatchKind::Encrypt  ? "2"
                          : request.kind == BatchKind::Reseal ? "new"
                                                              : "1") +
                         (request.batchPasswordFailed ? " again" : ""));
        std::optional<std::string> answer;
        if (!passwords.empty()) {
            answer = passwords.front();
            passwords.pop_front();
        }
        if (!answer) return false;
        password = *answer;
        return true;
    }
    // "Tell:<code> <file>[ -> <target>][ | <failed step in English>]"
    void Report(const BatchReport& report) override
    {
        reports.push_back(report);
        std::string line = std::string("Tell:") + CodeName(report.code);
        if (!report.file.empty()) line += " " + report.file;
        if (!report.target.empty()) line += " -> " + report.target;
        if (!report.status.ok()) line += " | " + report.status.ToString();
        events.push_back(line);
    }
    bool StopRequested() override { return stopAfterPrompt && !requests.empty(); }
    void BatchStarted(BatchKind) override { events.push_back("Started"); }
    void BatchEnded(BatchKind) override { events.push_back("Ended"); }
    void FileStarted(size_t index, BatchKind) override
    {
        events.push_back("File:" + std::to_string(index));
    }
    void SetProgress(BatchPhase phase, int percent) override
    {
        events.push_back("Progress:" + std::to_string(percent));
        phases.push_back(phase);
    }
    void SetCurrentMethod(int method) override
    {
        events.push_back("Method:" + std::to_string(method));
    }
    void Pump() override { ++pumps; }
    void FileFinished(size_t index, FileOutcome outcome) override
    {
        if (onFinished) onFinished(index, outcome);
        events.push_back("Finished:" + std::to_string(index) + " " + OutcomeName(outcome));
        if (outcome == FileOutcome::Skipped || outcome == FileOutcome::Failed ||
            outcome == FileOutcome::Kept)
            return;
        const std::string& path = list.at(index);
        const auto it = std::find(rows.begin(), rows.end(), path);
        if (it != rows.end()) rows.erase(it);
    }

    // The batch's list: the rows as they stand when it starts.
    const std::vector<std::string>& Start()
    {
        list = rows;
        return list;
    }

    // The events that start with `prefix`, without it.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }
    // The codes of the reports, in order.
    std::vector<ReportCode> Codes() const
    {
        std::vector<ReportCode> out;
        for (const auto& r : reports) out.push_back(r.code);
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

    std::vector<BatchPhase> phases;

private:
    std::vector<std::string> list;
};

// The names of `dir`'s entries, sorted, its private trash left out.
inline std::vector<std::string> Entries(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename() != ".xdg-data") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline BatchOutcome Encrypt(ScriptedFrontEnd& ui, CipherMethod method, FileSystem* files = nullptr)
{
    BatchOptions options;
    options.files = files;
    return RunEncryptBatch(ui, ui.Start(), method, options);
}

inline BatchOutcome Decrypt(ScriptedFrontEnd& ui, FileSystem* files = nullptr)
{
    BatchOptions options;
    options.files = files;
    return RunDecryptBatch(ui, ui.Start(), options);
}

inline BatchOutcome Reseal(ScriptedFrontEnd& ui, FileSystem* files = nullptr)
{
    BatchOptions options;
    options.files = files;
    return RunResealBatch(ui, ui.Start(), options);
}

// The steps of a file's work, as a test sees them.
enum class Step {
    OpenDirectory,
    StatAt,
    OpenForReading,
    Stat,
    Lock,
    Read,
    ReadAt,
    CreateNew,
    Write,
    CopyMetadata,
    SettleRange,
    SyncAndDropCache,
    Publish,
    Discard,
    SyncDirectory,
    Remove,
    Trash,
    RemoveStale,
    LinkIntoTrash,
    UnlinkFromTrash,
    CreateTrashCopy,
    SettleTrashCopy,
};

// Passes every call to the system's files, except those a test rigs to fail;
// `beforeStep` runs before every step, so a test can act between any two.
class FaultyFileSystem : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& real = SystemFileSystem()) : m_real(real) {}

    // Set any of these to an errno value to make that operation fail.
    int openError = 0;  // OpenForReading of `openName` (any file when empty)
    std::string openName;
    int statError = 0;    // Stat of the source
    int createError = 0;  // CreateNew
    int writeError = 0;   // Write, once `writeAllowance` bytes went through
    uint64_t writeAllowance = 0;
    int settleError = 0;    // SettleRange
    int syncError = 0;      // SyncAndDropCache
    int publishError = 0;   // Publish
    int syncDirError = 0;   // SyncDirectory
    int removeError = 0;    // RemoveIfUnchanged / TrashIfUnchanged
    int metadataError = 0;  // CopyMetadata
    int readError = 0;      // Read of the source, after `readAllowance` bytes
    uint64_t readAllowance = 0;
    std::optional<uint64_t> sourceEndsAfter;  // the source seems to end after this many bytes
    std::optional<uint64_t> reportedSize;     // Stat of the source answers this size
    bool corruptReadBack = false;             // flips the last byte of every read of the new file
    std::optional<uint64_t> flipReadBackAt;   // flips this byte of the new file when read back
    bool noTrash = false;                     // TrashIfUnchanged and LinkIntoTrash find no trash
    int trashError = 0;                       // TrashIfUnchanged fails with this error
    int settleCopyError = 0;                  // SettleTrashCopy
    bool timeless = false;  // StatAt tells every entry's times as 0, as if all were made at once
    std::function<void(Step)> beforeStep;
    // Called before each Write with the new file's size so far.
    std::function<void(uint64_t written)> beforeWrite;
    std::vector<Step> steps;  // every step taken, in order

    // The byte ranges of the new files that each Write, SettleRange and
    // ReadAt covered, and each flush and naming of a whole new file, in the
    // order they were done.
    struct Io {
        Step step;
        uint64_t offset;
        uint64_t length;
    };
    std::vector<Io> io;

    Status OpenDirectory(const std::string& path, Directory& dir) override
    {
        Before(Step::OpenDirectory);
        return m_real.OpenDirectory(path, dir);
    }
    Status StatAt(const Directory& dir, const std::string& name, FileInfo& info) override
    {
        Before(Step::StatAt);
        const Status status = m_real.StatAt(dir, name, info);
        if (timeless) info.modifiedNs = info.changedNs = 0;
        return status;
    }
    Status OpenForReading(const Directory& dir, const std::string& name, FileHandle& file) override
    {
        Before(Step::OpenForReading);
        if (openError && (openName.empty() || openName == name))
            return Status::Error(Status::Op::Open, dir.PathOf(name), openError);
        return m_real.OpenForReading(dir, name, file);
    }
    Status Stat(const FileHandle& file, const std::string& path, FileInfo& info) override
    {
        Before(Step::Stat);
        if (statError) return Status::Error(Status::Op::Stat, path, statError);
        const Status status = m_real.Stat(file, path, info);
        if (status && reportedSize && info.kind == FileKind::Regular) info.size = *reportedSize;
        return status;
    }
    Status Lock(const FileHandle& file, const std::string& path) override
    {
        Before(Step::Lock);
        return m_real.Lock(file, path);
    }
    Status Read(const FileHandle& file, const std::string& path, uint8_t* buffer, size_t size,
                size_t& got) override
    {
        Before(Step::Read);
        if (readError && m_read >= readAllowance)
            return Status::Error(Status::Op::Read, path, readError);
        if (readError) size = static_cast<size_t>(std::min<uint64_t>(size, readAllowance - m_read));
        if (sourceEndsAfter) {
            if (m_read >= *sourceEndsAfter) {
                got = 0;
                return Status::Ok();
            }
            size = static_cast<size_t>(std::min<uint64_t>(size, *sourceEndsAfter - m_read));
        }
        const Status status = m_real.Read(file, path, buffer, size, got);
        if (status) m_read += got;
        return status;
    }
    Status ReadAt(const FileHandle& file, const std::string& path, uint64_t offset, uint8_t* buffer,
                  size_t size, size_t& got) override
    {
        Before(Step::ReadAt);
        const Status status = m_real.ReadAt(file, path, offset, buffer, size, got);
        if (status && corruptReadBack && got > 0) buffer[got - 1] ^= 0x55;
        if (status && flipReadBackAt && *flipReadBackAt >= offset && *flipReadBackAt - offset < got)
            buffer[*flipReadBackAt - offset] ^= 0x01;
        if (status) Done(Step::ReadAt, offset, got);
        return status;
    }
    Status CreateNew(const Directory& dir, NewFile& file) override
    {
        Before(Step::CreateNew);
        if (createError) return Status::Error(Status::Op::Create, dir.path, createError);
        m_read = 0;
        return m_real.CreateNew(dir, file);
    }
    Status Write(NewFile& file, const std::string& path, const uint8_t* data, size_t size) override
    {
        Before(Step::Write);
        if (beforeWrite) beforeWrite(file.written);
        if (writeError) {
            if (m_written + size > writeAllowance) {
                const size_t part = static_cast<size_t>(writeAllowance - m_written);
                // The part written before the made-up failure; its own
                // outcome is the real file layer's and is not the point here.
                if (part) (void)m_real.Write(file, path, data, part);
                m_written = writeAllowance;
                return Status::Error(Status::Op::Write, path, writeError);
            }
            m_written += size;
        }
        const uint64_t offset = file.written;
        const Status status = m_real.Write(file, path, data, size);
        if (status) Done(Step::Write, offset, size);
        return status;
    }
    Status CopyMetadata(const FileHandle& source, const FileInfo& info, NewFile& file,
                        const std::string& path) override
    {
        Before(Step::CopyMetadata);
        if (metadataError) return Status::Error(Status::Op::Metadata, path, metadataError);
        return m_real.CopyMetadata(source, info, file, path);
    }
    void StartWriteback(NewFile& file) override { m_real.StartWriteback(file); }
    Status SettleRange(const NewFile& file, const std::string& path, uint64_t offset,
                       uint64_t length) override
    {
        Before(Step::SettleRange);
        if (settleError) return Status::Error(Status::Op::Sync, path, settleError);
        const Status status = m_real.SettleRange(file, path, offset, length);
        if (status) Done(Step::SettleRange, offset, length);
        return status;
    }
    Status SyncAndDropCache(NewFile& file, const std::string& path) override
    {
        Before(Step::SyncAndDropCache);
        if (syncError) return Status::Error(Status::Op::Sync, path, syncError);
        const Status status = m_real.SyncAndDropCache(file, path);
        if (status) Done(Step::SyncAndDropCache, 0, file.written);
        return status;
    }
    Status Publish(const Directory& dir, NewFile& file, const std::string& name,
                   bool replace) override
    {
        Before(Step::Publish);
        if (publishError) return Status::Error(Status::Op::Link, dir.PathOf(name), publishError);
        const Status status = m_real.Publish(dir, file, name, replace);
        if (status) Done(Step::Publish, 0, file.written);
        return status;
    }
    void Discard(const Directory& dir, NewFile& file) override
    {
        Before(Step::Discard);
        m_real.Discard(dir, file);
    }
    Status SyncDirectory(const Directory& dir) override
    {
        Before(Step::SyncDirectory);
        if (syncDirError) return Status::Error(Status::Op::SyncDir, dir.path, syncDirError);
        return m_real.SyncDirectory(dir);
    }
    Status RemoveIfUnchanged(const Directory& dir, const std::string& name,
                             const FileInfo& expected) override
    {
        Before(Step::Remove);
        if (removeError) return Status::Error(Status::Op::Remove, dir.PathOf(name), removeError);
        return m_real.RemoveIfUnchanged(dir, name, expected);
    }
    Status TrashIfUnchanged(const Directory& dir, const std::string& name,
                            const FileInfo& expected) override
    {
        Before(Step::Trash);
        if (removeError) return Status::Error(Status::Op::Trash, dir.PathOf(name), removeError);
        if (trashError) return Status::Error(Status::Op::Trash, dir.PathOf(name), trashError);
        if (noTrash)
            return Status::Failure(Status::Op::Trash, dir.PathOf(name), Status::Reason::NoTrash);
        return m_real.TrashIfUnchanged(dir, name, expected);
    }
    Status LinkIntoTrash(const Directory& dir, const std::string& name, const FileInfo& expected,
                         TrashLink& link) override
    {
        Before(Step::LinkIntoTrash);
        if (trashError) return Status::Error(Status::Op::Trash, dir.PathOf(name), trashError);
        if (noTrash)
            return Status::Failure(Status::Op::Trash, dir.PathOf(name), Status::Reason::NoTrash);
        return m_real.LinkIntoTrash(dir, name, expected, link);
    }
    Status CreateTrashCopy(const Directory& dir, const std::string& name, const FileInfo& expected,
                           TrashLink& link, NewFile& copy) override
    {
        Before(Step::CreateTrashCopy);
        return m_real.CreateTrashCopy(dir, name, expected, link, copy);
    }
    Status SettleTrashCopy(TrashLink& link, NewFile& copy, const std::string& path) override
    {
        Before(Step::SettleTrashCopy);
        if (settleCopyError) return Status::Error(Status::Op::Sync, path, settleCopyError);
        return m_real.SettleTrashCopy(link, copy, path);
    }
    void UnlinkFromTrash(TrashLink& link) override
    {
        Before(Step::UnlinkFromTrash);
        m_real.UnlinkFromTrash(link);
    }
    void RemoveStaleNewFiles(const Directory& dir) override
    {
        Before(Step::RemoveStale);
        m_real.RemoveStaleNewFiles(dir);
    }
    bool ListsName(const Directory& dir, const std::string& name) override
    {
        return m_real.ListsName(dir, name);
    }
    size_t MaxNameLength(const Directory& dir) override { return m_real.MaxNameLength(dir); }

private:
    // The batch writes and reads back a large file's chunks on threads of
    // their own: the lists take one step at a time, and `beforeStep` may hold
    // one thread while another goes on.
    void Before(Step step)
    {
        {
            std::lock_guard<std::mutex> lock(m_stepMutex);
            steps.push_back(step);
        }
        if (beforeStep) beforeStep(step);
    }

    void Done(Step step, uint64_t offset, uint64_t length)
    {
        std::lock_guard<std::mutex> lock(m_stepMutex);
        io.push_back({step, offset, length});
    }

    std::mutex m_stepMutex;

    FileSystem& m_real;
    uint64_t m_read = 0;
    uint64_t m_written = 0;
};

// The shortened form of a path shown while it is processed (head 20, limit 50).
inline std::string ShortPathForTest(const std::string& path)
{
    if (path.size() < 50) return path;
    return path.substr(0, 20) + " ... " + path.substr(path.size() - 24);
}

}  // namespace batchtest
