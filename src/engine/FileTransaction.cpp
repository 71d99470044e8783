#include "engine/FileTransaction.h"

#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"
#include "engine/ContentHash.h"
#include "engine/PasswordDigest.h"
#include "engine/PasswordRules.h"
#include "engine/RecordingFrontEnd.h"
#include "engine/SecureWipe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace sealer {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// How the work on a file ends when a step fails: whether the file is
// reported (under which code) and whether the batch stops. The engine's own
// reasons keep the file and let the batch go on; any other failure (the
// system's) stops the batch at this file, which stays as it was.
struct FileEnding {
    Status::Reason reason;
    std::optional<ReportCode> code;  // nothing: the file ends without a report
    FileOutcome outcome;
    bool stopsBatch;
};

constexpr FileEnding kFileEndings[] = {
    {Status::Reason::NotRegularFile, ReportCode::NotRegularFile, FileOutcome::Reported, false},
    {Status::Reason::NotAContainer, ReportCode::NotAContainer, FileOutcome::Reported, false},
    {Status::Reason::Damaged, ReportCode::Damaged, FileOutcome::Reported, false},
    {Status::Reason::PasswordRejected, ReportCode::PasswordRejected, FileOutcome::Reported, false},
    {Status::Reason::ChangedWhileRead, ReportCode::ChangedWhileRead, FileOutcome::Reported, false},
    {Status::Reason::VerifyMismatch, ReportCode::VerifyMismatch, FileOutcome::Reported, false},
    {Status::Reason::HardLinked, ReportCode::HardLinked, FileOutcome::Reported, false},
    {Status::Reason::InUse, ReportCode::InUse, FileOutcome::Reported, false},
    {Status::Reason::TargetExists, ReportCode::TargetExists, FileOutcome::Reported, false},
    {Status::Reason::TargetInList, ReportCode::TargetInList, FileOutcome::Reported, false},
    {Status::Reason::NameTooLong, ReportCode::NameTooLong, FileOutcome::Reported, false},
    {Status::Reason::NameTooShort, ReportCode::NameTooShort, FileOutcome::Reported, false},
    {Status::Reason::MetadataNotCopied, ReportCode::MetadataNotCopied, FileOutcome::Reported,
     false},
    {Status::Reason::DirectoryChanged, ReportCode::DirectoryChanged, FileOutcome::Reported, false},
    {Status::Reason::AlreadySealed, ReportCode::AlreadySealed, FileOutcome::Reported, false},
    {Status::Reason::NotResealed, ReportCode::NotResealed, FileOutcome::Reported, false},
    {Status::Reason::Declined, std::nullopt, FileOutcome::Skipped, false},
    {Status::Reason::StoppedByUser, std::nullopt, FileOutcome::Skipped, true},
};

FileEnding EndingFor(const Status& status)
{
    for (const FileEnding& ending : kFileEndings)
        if (ending.reason == status.Why()) return ending;
    return {status.Why(), ReportCode::FileError, FileOutcome::Failed, true};
}

// Wipes a password when the file is done, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) : m_secret(secret) {}
    ~WipeOnExit() { WipeString(m_secret); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& m_secret;
};

// Progress over the whole work on a file: the transformation and the check of
// what was written, which follows it a few MiB behind.
class Progress {
public:
    Progress(BatchFrontEnd& ui, uint64_t transformWork, uint64_t checkWork)
        : m_ui(ui),
          m_transformWork(transformWork),
          m_total(transformWork + checkWork),
          m_lastPump(Clock::now())
    {
        Set(BatchPhase::Transforming, 0);
    }

    void Transformed(uint64_t done)
    {
        m_transformed = done;
        Update(BatchPhase::Transforming);
    }
    // The check's share, once the size of the new file is known.
    void SetCheckWork(uint64_t checkWork) { m_total = m_transformWork + checkWork; }
    // Checked bytes while the transformation goes on, or after it.
    void Checked(uint64_t done, BatchPhase phase)
    {
        m_checked = done;
        Update(phase);
    }
    void Finish() { Set(BatchPhase::Checking, 100); }

private:
    void Update(BatchPhase phase)
    {
        const uint64_t done = m_transformed + m_checked;
        const int percent =
            m_total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(100, done * 100 / m_total));
        Set(phase, percent);
        if (Clock::now() - m_lastPump >= kPumpInterval) {
            m_ui.Pump();
            m_lastPump = Clock::now();
        }
    }

    void Set(BatchPhase phase, int percent)
    {
        if (percent == m_percent) return;
        m_percent = percent;
        m_ui.SetProgress(phase, percent);
        m_ui.Pump();
        m_lastPump = Clock::now();
    }

    BatchFrontEnd& m_ui;
    uint64_t m_transformWork;
    uint64_t m_total;
    uint64_t m_transformed = 0;
    uint64_t m_checked = 0;
    int m_percent = -1;
    Clock::time_point m_lastPump;
};

// The check of a new file while and after it is written: each range waits
// until it is on the storage device and leaves the page cache, is read again
// and goes through `decrypt` (when there is one) into a hash, which the
// caller compares with the hash of what was read or produced.
//
// A container is decrypted whole from what was read back, Sealed ones too:
// a hash of the bytes as written would prove only that the device holds
// them, not that they open to the content (a fault in the encryption, or in
// memory between it and the write, would pass). Measured on a 256 MiB Sealed
// encryption on 2 busy cores, the whole decryption costs about a fifth of the
// processor time; it stays.
struct ReadBackCheck {
    // Leading bytes handed to `onHeader` instead (false: they differ from
    // what was written); it may set `decrypt` for the bytes after them.
    size_t headerSize = 0;
    std::function<bool(const uint8_t* data, size_t size)> onHeader;
    std::unique_ptr<BodyTransform> decrypt;

    ContentHash hash;
    uint64_t position = 0;             // the next byte of the file to read back
    uint64_t settled = 0;              // where the last range settled ended
    std::atomic<uint64_t> checked{0};  // bytes hashed; read for the progress while it grows
    std::atomic<bool> pause{false};    // the check stops at its next piece
    bool mismatch = false;
};

// How many chunks the check stays behind the writing while a large file is at
// work, so that the device has written a range by the time it is read again.
constexpr uint64_t kCheckLagChunks = 4;
constexpr size_t kCheckPiece = size_t{256} << 10;
// The most the check reads back after the flush between two reports of its
// progress.
constexpr uint64_t kCheckStep = uint64_t{4} << 20;

// The name with its ASCII letters in lower case, as a file system that
// ignores case compares names.
std::string FoldCase(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

bool AcceptablePassword(const std::string& password)
{
    return password.size() <= kMaxPasswordLength &&
           PasswordRuleViolations(password, password, false).empty();
}

// Re-sealing: the old container's body decrypted in memory and sealed again
// at once. The plain content between the two is hashed on its way and never
// leaves this object's buffer, which is wiped when it goes.
class ResealTransform : public BodyTransform {
public:
    ResealTransform(std::unique_ptr<BodyTransform> open, std::unique_ptr<BodyTransform> seal,
                    ContentHash& plainHash)
        : m_open(std::move(open)), m_seal(std::move(seal)), m_plainHash(plainHash)
    {
    }
    ~ResealTransform() override
    {
        if (m_plain) WipeBytes(m_plain.get(), m_room);
    }
    ResealTransform(const ResealTransform&) = delete;
    ResealTransform& operator=(const ResealTransform&) = delete;

    size_t MaxOutput(size_t inputSize) const override
    {
        return m_seal->MaxOutput(m_open->MaxOutput(inputSize)) + m_seal->MaxOutput(0);
    }
    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        uint8_t* plain = Room(m_open->MaxOutput(size));
        const size_t count = m_open->Update(in, size, plain);
        m_plainHash.Update(plain, count);
        return m_seal->Update(plain, count, out);
    }
    size_t Finish(uint8_t* out) override
    {
        uint8_t* plain = Room(m_open->MaxOutput(0));
        const size_t count = m_open->Finish(plain);
        m_plainHash.Update(plain, count);
        const size_t produced = m_seal->Update(plain, count, out);
        return produced + m_seal->Finish(out + produced);
    }
    bool Ok() const override { return m_open->Ok() && m_seal->Ok(); }
    std::string Error() const override { return m_open->Ok() ? m_seal->Error() : m_open->Error(); }

private:
    uint8_t* Room(size_t need)
    {
        if (m_room < need) {
            if (m_plain) WipeBytes(m_plain.get(), m_room);
            m_plain.reset(new uint8_t[need]);
            m_room = need;
        }
        return m_plain.get();
    }

    std::unique_ptr<BodyTransform> m_open;
    std::unique_ptr<BodyTransform> m_seal;
    ContentHash& m_plainHash;
    std::unique_ptr<uint8_t[]> m_plain;
    size_t m_room = 0;
};

// The file's directory, held open, and its name there.
struct Place {
    const Directory* directory = nullptr;  // held by the batch
    std::string name;
    std::string listed;  // as the list names it

    const Directory& Dir() const { return *directory; }
    std::string PathOf(const std::string& entry) const { return directory->PathOf(entry); }
};

// One file's work; the two directions share every step but the body.
class Transaction {
public:
    // `ui` is the batch's front end, or one that keeps what it is told for
    // later (a file of a group).
    Transaction(BatchContext& context, BatchFrontEnd& ui, size_t index, const std::string& listed)
        : m_ctx(context), m_ui(ui), m_files(context.files), m_index(index)
    {
        m_place.listed = listed;
    }

    // The whole work on the file, alone.
    FileResult Run(BatchKind kind, CipherMethod method)
    {
        if (auto ended = Begin(kind, method)) return *ended;
        if (auto ended = Seal()) return *ended;
        return Settle(m_files.SyncDirectory(m_place.Dir()), std::nullopt);
    }

    // The work up to the new file written: nullopt when it got there (Seal
    // comes next), else how the file ended. A re-seal is done whole here.
    std::optional<FileResult> Begin(BatchKind kind, CipherMethod method)
    {
        m_kind = kind;
        std::optional<FileResult> resealed;
        const std::optional<FileResult> ended = Guarded([&]() -> Status {
            m_ui.FileStarted(m_index, kind);
            if (kind == BatchKind::Encrypt) return Encrypt(method);
            if (kind == BatchKind::Decrypt) return Decrypt();
            Expected<FileResult> done = Reseal();
            if (!done) return done.status();
            resealed = *done;
            return Status::Ok();
        });
        return ended ? ended : resealed;
    }

    // Gives the new file its metadata and lets the device start on it while
    // the files before it are flushed: a group changes all its new files
    // before it flushes the first, so that one commit of the file system's
    // journal carries them all. Nullopt, or how the file ended.
    std::optional<FileResult> Prepare()
    {
        return Guarded([&]() -> Status {
            if (Status status = CopyMetadata(); !status) return status;
            m_files.StartWriteback(m_output);
            return Status::Ok();
        });
    }

    // The new file flushed, checked against what was read or produced, and
    // given its name: nullopt when it got there (Settle comes next once the
    // directory is flushed), else how the file ended.
    std::optional<FileResult> Seal()
    {
        return Guarded([&]() -> Status {
            if (Status status = Flush(); !status) return status;
            if (Status status = FinishCheck(m_check, m_expected, *m_progress); !status)
                return status;
            WipeString(m_password);
            m_progress->Finish();
            return Publish();
        });
    }

    // Once the directory holding the new name was flushed (`synced` says
    // how that went): the old file removed or moved to the trash, unless a
    // group did that already (`removal`).
    FileResult Settle(const Status& synced, const std::optional<Status>& removal)
    {
        FileResult settled;
        const std::optional<FileResult> failed = Guarded([&]() -> Status {
            settled = RemoveOld(synced, removal);
            return Status::Ok();
        });
        return failed ? *failed : settled;
    }

    // The new file, for a group that flushes its files at once, and how
    // its flush went (Seal then takes that instead of flushing again).
    SyncItem ToSync() { return SyncItem{&m_output, m_place.PathOf(m_targetName)}; }
    void Synced(const Status& status) { m_synced = status; }

    const Directory& Dir() const { return m_place.Dir(); }
    const std::string& Name() const { return m_place.name; }
    const std::string& Target() const { return m_targetName; }
    bool NewFileHasName() const { return m_created && !m_output.hiddenName.empty(); }
    const FileInfo& SourceInfo() const { return m_sourceInfo; }
    // Whether the old file goes to the trash (or is removed for good).
    bool ToTrash() const { return m_kind == BatchKind::Decrypt && !m_ctx.removeContainers; }

    ~Transaction()
    {
        Discard();
        WipeString(m_password);
        m_ctx.WipeBuffers();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    const std::string& Listed() const { return m_place.listed; }

    // Runs a step of the work: a file whose work ends on the way is told to
    // the front end and leaves nothing behind. Nullopt when the step went
    // through.
    template <class Step>
    std::optional<FileResult> Guarded(Step step)
    {
        try {
            return Ended(step());
        } catch (const std::bad_alloc& error) {
            Discard();
            BatchReport report;
            report.code = ReportCode::FileError;
            report.file = m_place.listed;
            report.status = Status::Error(Status::Op::Read, m_place.listed, ENOMEM);
            report.detail = error.what();
            m_ui.Report(report);
            return FileResult{FileOutcome::Failed, true};
        }
    }

    // Ends the work on the file for one of the engine's own reasons;
    // `report` holds what the file's report tells beside its code.
    Status Ends(Status::Reason reason, BatchReport report = {})
    {
        m_ending = std::move(report);
        return Status::Failure(Status::Op::Read, Listed(), reason, m_ending.detail);
    }

    // How the file ends after a step that failed (see kFileEndings): its new
    // file discarded and its report told. Nullopt when the step went through.
    std::optional<FileResult> Ended(const Status& status)
    {
        BatchReport report = std::exchange(m_ending, BatchReport{});
        if (status) return std::nullopt;
        Discard();
        const FileEnding ending = EndingFor(status);
        if (ending.code) {
            if (*ending.code == ReportCode::FileError) report = BatchReport{};
            report.code = *ending.code;
            report.file = Listed();
            if (*ending.code == ReportCode::FileError) report.status = status;
            m_ui.Report(report);
        }
        return FileResult{ending.outcome, ending.stopsBatch};
    }

    // Opens the file's directory and the file itself (never through a
    // symbolic link), and makes sure it is a regular file of one name that
    // no other run is working on.
    Status OpenSource(BatchKind kind)
    {
        const std::string path = TrimmedPath(Listed());
        m_place.name = NameOf(path);
        const Expected<const Directory*> opened = m_ctx.OpenDirectory(DirectoryOf(path));
        if (!opened && opened.status().Why() == Status::Reason::Changed)
            return Ends(Status::Reason::DirectoryChanged);
        if (!opened) return opened.status();
        m_place.directory = *opened;

        auto notRegular = [&](FileKind kind) {
            BatchReport report;
            report.kind = kind;
            return Ends(Status::Reason::NotRegularFile, report);
        };
        FileInfo entry;
        if (Status status = m_files.StatAt(m_place.Dir(), m_place.name, entry); !status)
            return status;
        if (entry.kind != FileKind::Regular) return notRegular(entry.kind);
        if (Status status = m_files.OpenForReading(m_place.Dir(), m_place.name, m_source); !status)
            return status;
        if (Status status = m_files.Stat(m_source, Listed(), m_sourceInfo); !status) return status;
        if (m_sourceInfo.kind != FileKind::Regular) return notRegular(m_sourceInfo.kind);
        // Encrypting one name of a file with several would leave the plain
        // content under the others.
        if (kind == BatchKind::Encrypt && m_sourceInfo.links > 1) {
            BatchReport report;
            report.actual = m_sourceInfo.links;
            return Ends(Status::Reason::HardLinked, report);
        }
        // Another run's lock (Reason::InUse) keeps the file; see kFileEndings.
        return m_files.Lock(m_source, Listed());
    }

    // Decides whether the new file may take the name `target`: a free name,
    // or an existing file the user lets us replace (Reason::Declined when
    // not: the file is kept and its entry stays).
    Status ClaimTarget(const std::string& target)
    {
        m_targetName = target;
        BatchReport report;
        report.target = m_place.PathOf(target);
        if (target.size() > m_files.MaxNameLength(m_place.Dir()))
            return Ends(Status::Reason::NameTooLong, report);
        FileInfo existing;
        const Status status = m_files.StatAt(m_place.Dir(), target, existing);
        if (!status) {
            if (status.Errno() == ENOENT) return Status::Ok();
            if (status.Errno() == ENAMETOOLONG) return Ends(Status::Reason::NameTooLong, report);
            return status;
        }
        const std::string& folder = m_place.Dir().path;
        if (m_ctx.isLaterEntry &&
            m_ctx.isLaterEntry(m_index,
                               {existing, m_ctx.DirectoryIdentity(folder), folder, target}))
            return Ends(Status::Reason::TargetInList, report);
        if (existing.kind != FileKind::Regular) return Ends(Status::Reason::TargetExists, report);
        if (!m_ui.ConfirmReplace(Listed(), report.target)) return Ends(Status::Reason::Declined);
        m_replace = true;
        return Status::Ok();
    }

    // Asks the password for this file, unless the batch is being stopped
    // (Reason::StoppedByUser then, or when the user gives none). `forBatch`:
    // the user gave it for the batch's other files too.
    Status AskPassword(BatchKind kind, std::string& password, bool& forBatch,
                       bool batchPasswordFailed = false)
    {
        if (m_ui.StopRequested()) return Ends(Status::Reason::StoppedByUser);
        PasswordRequest request;
        request.kind = kind;
        request.file = Listed();
        request.batchPasswordFailed = batchPasswordFailed;
        forBatch = false;
        const bool given = m_ui.AskPassword(request, password, forBatch);
        if (!given || m_ui.StopRequested()) {
            WipeString(password);
            return Ends(Status::Reason::StoppedByUser);
        }
        return Status::Ok();
    }

    // Whether a password opens the container at work (or why that could not
    // be found out).
    using Opens = std::function<Expected<bool>(const std::string&)>;

    // The password that opens this container: one of the batch's, or one the
    // user gives for it.
    Status PasswordForContainer(std::string& password, const Opens& opens)
    {
        for (const std::string& known : m_ctx.batchPasswords.All()) {
            const Expected<bool> opened = opens(known);
            if (!opened) return opened.status();
            if (*opened) {
                password = known;
                return Status::Ok();
            }
        }
        bool forBatch = false;
        if (Status asked =
                AskPassword(BatchKind::Decrypt, password, forBatch, !m_ctx.batchPasswords.Empty());
            !asked)
            return asked;
        // A password serves the others only once it has opened one.
        if (!password.empty()) {
            const Expected<bool> opened = opens(password);
            if (!opened) return opened.status();
            if (*opened) {
                if (forBatch) m_ctx.batchPasswords.Add(password);
                return Status::Ok();
            }
        }
        return Ends(Status::Reason::PasswordRejected);
    }

    Status CreateOutput()
    {
        if (m_ctx.enteringDirectory) m_ctx.enteringDirectory(m_place.Dir());
        if (Status status = m_files.CreateNew(m_place.Dir(), m_output); !status) return status;
        m_created = true;
        return Status::Ok();
    }

    // Reads exactly `size` bytes unless the file ends first; how many.
    Expected<size_t> ReadFull(uint8_t* buffer, size_t size)
    {
        size_t total = 0;
        while (total < size) {
            size_t got = 0;
            if (Status status = m_files.Read(m_source, Listed(), buffer + total, size - total, got);
                !status)
                return status;
            if (got == 0) break;
            total += got;
        }
        return total;
    }

    // Streams the rest of the source through `transform` into the new file,
    // and checks what is written as it goes. Returns the number of source
    // bytes read. For a file of several chunks the worker transforms, hashes
    // and writes a chunk while this thread reads the next, and the checker
    // follows the writing a few chunks behind at its own pace (see
    // CheckFollower); a file of one chunk is done in line. A body the
    // transform finds damaged ends the file under `damaged`.
    Expected<uint64_t> TransformBody(BodyTransform& transform, Progress& progress,
                                     ContentHash* inputHash, ContentHash* outputHash,
                                     ReadBackCheck& check, const Status::Reason damaged)
    {
        const size_t chunk = ChunkFor(m_sourceInfo.size);
        const bool overlap = m_sourceInfo.size > chunk;
        uint8_t* in[2] = {m_ctx.in[0].Room(chunk), overlap ? m_ctx.in[1].Room(chunk) : nullptr};
        auto transformed = [&] {
            if (transform.Ok()) return Status::Ok();
            BatchReport report;
            report.detail = transform.Error();
            return Ends(damaged, report);
        };
        // The input is hashed by this thread as it is read, beside the
        // worker, whose share of the work is the larger one.
        auto hashInput = [&](const uint8_t* data, size_t size) {
            if (!inputHash) return;
            inputHash->Update(data, size);
        };
        size_t got = 0;
        if (Status status = m_files.Read(m_source, Listed(), in[0], chunk, got); !status)
            return status;
        hashInput(in[0], got);
        std::optional<CheckFollower> follower;
        if (overlap) follower.emplace(*this, check, kCheckLagChunks * chunk);
        uint64_t done = 0;
        for (size_t slot = 0; got > 0; slot = overlap ? 1 - slot : 0) {
            uint8_t* out = m_ctx.out[slot].Room(transform.MaxOutput(got));
            auto work = [&, slot, got, out] {
                const size_t produced = transform.Update(in[slot], got, out);
                if (outputHash) outputHash->Update(out, produced);
                return WriteStatus(out, produced);
            };
            Status wrote = Status::Ok();
            Status read = Status::Ok();
            size_t next = 0;
            if (overlap) {
                ScopedTask task(m_ctx.worker, work);
                read = m_files.Read(m_source, Listed(), in[1 - slot], chunk, next);
                if (read) hashInput(in[1 - slot], next);
                wrote = OnFileIfNone(task.Wait());
                if (wrote) follower->Written(m_output.written);
            } else {
                wrote = work();
                if (wrote) read = m_files.Read(m_source, Listed(), in[0], chunk, next);
                if (wrote && read) hashInput(in[0], next);
            }
            if (!wrote) return wrote;
            if (!read) return read;
            if (Status status = transformed(); !status) return status;
            done += got;
            progress.Transformed(done);
            if (follower) progress.Checked(follower->Checked(), BatchPhase::Transforming);
            got = next;
        }
        if (follower) {
            if (Status status = follower->End(); !status) return status;
            if (check.mismatch) return Mismatch();
        }
        uint8_t* out = m_ctx.out[0].Room(transform.MaxOutput(0));
        const size_t last = transform.Finish(out);
        if (Status status = transformed(); !status) return status;
        if (outputHash) outputHash->Update(out, last);
        if (Status status = WriteStatus(out, last); !status) return status;
        return done;
    }

    // A failure of a job that names no file (it could not start, or ran out
    // of memory), as one on this file.
    Status OnFileIfNone(const Status& status) const
    {
        return status || !status.Path().empty() ? status : OnFile(status, Listed());
    }

    // The check of a file of several chunks while it is written: a job on
    // the checker that reads back what the worker has written, a few chunks
    // behind, and waits when it catches up. Its end, however the file's work
    // ends, waits for the job: nothing may still use the file once it is
    // abandoned.
    class CheckFollower {
    public:
        CheckFollower(Transaction& file, ReadBackCheck& check, uint64_t lag)
            : m_file(file), m_check(check), m_lag(lag), m_task(file.m_ctx.checker, [this] {
                  Follow();
                  return Status::Ok();
              })
        {
        }
        // On an early way out the work has already failed; the follower's
        // own outcome adds nothing to it.
        ~CheckFollower() { (void)End(); }
        CheckFollower(const CheckFollower&) = delete;
        CheckFollower& operator=(const CheckFollower&) = delete;

        // Every byte before `end` is written.
        void Written(uint64_t end)
        {
            {
                std::lock_guard lock(m_mutex);
                m_written = end;
            }
            m_changed.notify_one();
        }
        uint64_t Checked() const { return m_check.checked.load(); }

        // Stops the job at the next piece it reads back (the rest of the
        // file is checked after the flush); how its reads went.
        Status End()
        {
            {
                std::lock_guard lock(m_mutex);
                if (m_ended) return m_status;
                m_ended = true;
            }
            m_check.pause = true;
            m_changed.notify_one();
            const Status waited = m_task.Wait();
            if (!waited) m_status = m_file.OnFileIfNone(waited);
            m_check.pause = false;
            return m_status;
        }

    private:
        void Follow()
        {
            for (;;) {
                uint64_t end = 0;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] {
                        return m_ended || m_written >= m_check.position + 2 * m_lag;
                    });
                    if (m_ended) return;
                    end = m_written - m_lag;
                }
                const Status status = m_file.CheckUpTo(m_check, end);
                if (!status || m_check.mismatch) {
                    std::lock_guard lock(m_mutex);
                    m_status = status;
                    return;
                }
            }
        }

        Transaction& m_file;
        ReadBackCheck& m_check;
        const uint64_t m_lag;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        uint64_t m_written = 0;
        bool m_ended = false;
        Status m_status = Status::Ok();
        // Last: the job uses every member above.
        ScopedTask m_task;
    };

    Status WriteStatus(const uint8_t* data, size_t size)
    {
        if (size == 0) return Status::Ok();
        return m_files.Write(m_output, m_place.PathOf(m_targetName), data, size);
    }

    size_t ChunkFor(uint64_t size) const
    {
        return static_cast<size_t>(std::clamp<uint64_t>(size, 4096, m_ctx.chunkSize));
    }

    Status Mismatch() { return Ends(Status::Reason::VerifyMismatch); }

    // Checks the new file up to the byte `end` (see ReadBackCheck). Failures
    // come back as a status and as `check.mismatch`: this runs on the checker
    // while the file is being written.
    Status CheckUpTo(ReadBackCheck& check, uint64_t end)
    {
        if (end <= check.position || check.mismatch) return Status::Ok();
        if (check.position == 0 && end < check.headerSize) return Status::Ok();
        const std::string path = m_place.PathOf(m_targetName);
        // A check paused midway settled more than it read: each range once.
        const uint64_t from = std::max(check.position, check.settled);
        if (end > from) {
            if (Status settled = m_files.SettleRange(m_output, path, from, end - from); !settled)
                return settled;
            check.settled = end;
        }
        size_t got = 0;
        if (check.position == 0 && check.headerSize > 0) {
            std::array<uint8_t, kSealedHeaderSize> start{};
            if (Status read =
                    m_files.ReadAt(m_output.handle, path, 0, start.data(), check.headerSize, got);
                !read)
                return read;
            if (got != check.headerSize || !check.onHeader(start.data(), got)) {
                check.mismatch = true;
                return Status::Ok();
            }
            check.position = check.headerSize;
        }
        const size_t chunk = std::min<size_t>(ChunkFor(m_sourceInfo.size), kCheckPiece);
        uint8_t* data = m_ctx.readBack.Room(chunk);
        while (check.position < end && !check.pause) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(chunk, end - check.position));
            if (Status read =
                    m_files.ReadAt(m_output.handle, path, check.position, data, want, got);
                !read)
                return read;
            if (got == 0) {  // shorter than written
                check.mismatch = true;
                return Status::Ok();
            }
            check.position += got;
            if (check.decrypt) {
                uint8_t* plain = m_ctx.readBackPlain.Room(check.decrypt->MaxOutput(got));
                const size_t count = check.decrypt->Update(data, got, plain);
                check.hash.Update(plain, count);
                check.checked += count;
            } else {
                check.hash.Update(data, got);
                check.checked += got;
            }
        }
        return Status::Ok();
    }

    // The source gave `got` of its `expected` bytes: any other count means
    // it changed while it was read, and it is kept. Then the new file is
    // flushed and the rest of it checked against `digest`.
    Status FinishNewFile(uint64_t expected, uint64_t got, ReadBackCheck& check,
                         const ContentHash::Digest& digest, Progress& progress)
    {
        if (Status status = ExpectRead(expected, got); !status) return status;
        if (Status status = Flush(); !status) return status;
        return FinishCheck(check, digest, progress);
    }

    Status ExpectRead(uint64_t expected, uint64_t got)
    {
        if (got == expected) return Status::Ok();
        BatchReport report;
        report.expected = expected;
        report.actual = got;
        return Ends(Status::Reason::ChangedWhileRead, report);
    }

    // Checks the rest of the new file, once it is flushed, and compares the
    // hash of all it holds with `expected`.
    Status FinishCheck(ReadBackCheck& check, const ContentHash::Digest& expected,
                       Progress& progress)
    {
        // In steps, so that the progress moves while a large rest is checked.
        while (!check.mismatch && m_output.written - check.position > kCheckStep) {
            if (Status status = CheckUpTo(check, check.position + kCheckStep); !status)
                return status;
            progress.Checked(check.checked, BatchPhase::Checking);
        }
        if (Status status = CheckUpTo(check, m_output.written); !status) return status;
        if (check.mismatch || check.position != m_output.written) return Mismatch();
        if (check.decrypt) {
            uint8_t* plain = m_ctx.readBackPlain.Room(check.decrypt->MaxOutput(0));
            const size_t count = check.decrypt->Finish(plain);
            check.hash.Update(plain, count);
            check.checked += count;
            if (!check.decrypt->Ok()) return Mismatch();
        }
        progress.Checked(check.checked, BatchPhase::Checking);
        if (check.hash.Final() != expected) return Mismatch();
        return Status::Ok();
    }

    // Gives the new file its metadata and flushes it, data and metadata, to
    // the storage device; the rest of the check then reads what the device
    // holds where there is one.
    Status Flush()
    {
        if (Status status = CopyMetadata(); !status) return status;
        return m_synced ? *m_synced
                        : m_files.SyncAndDropCache(m_output, m_place.PathOf(m_targetName));
    }

    Status CopyMetadata()
    {
        if (m_metadataCopied) return Status::Ok();
        if (Status status = m_files.CopyMetadata(m_source, m_sourceInfo, m_output,
                                                 m_place.PathOf(m_targetName));
            !status) {
            BatchReport report;
            report.status = status;
            return Ends(Status::Reason::MetadataNotCopied, report);
        }
        m_metadataCopied = true;
        return Status::Ok();
    }

    // Gives the checked file its name; the file it replaces is then no
    // longer held.
    Status Publish()
    {
        if (Status status = m_files.Publish(m_place.Dir(), m_output, m_targetName, m_replace);
            !status) {
            BatchReport report;
            report.target = m_place.PathOf(m_targetName);
            if (status.Errno() == EEXIST) return Ends(Status::Reason::TargetExists, report);
            return status;
        }
        m_source.Reset();  // the lock ends with the handle
        return Status::Ok();
    }

    // Once the new name is on the device (`synced`), removes (or moves to
    // the trash) the file it replaces, if that is still the file that was
    // read; `removal` is how that went when a group did it.
    FileResult RemoveOld(const Status& synced, const std::optional<Status>& removal)
    {
        BatchReport report;
        report.file = Listed();
        report.target = m_place.PathOf(m_targetName);
        auto kept = [&](ReportCode code, const Status& status,
                        FileOutcome outcome = FileOutcome::Reported) {
            report.code = code;
            report.status = status;
            m_ui.Report(report);
            return FileResult{outcome, false};
        };
        if (!synced) return kept(ReportCode::NotDurable, synced);

        // A decrypted container goes to the trash, so that a wrong password
        // that slipped through never costs the only copy; where no trash
        // takes it, it stays, unless the user asked for permanent removal.
        const bool toTrash = ToTrash();
        const Status removed =
            removal   ? *removal
            : toTrash ? m_files.TrashIfUnchanged(m_place.Dir(), m_place.name, m_sourceInfo)
                      : m_files.RemoveIfUnchanged(m_place.Dir(), m_place.name, m_sourceInfo);
        if (!removed) {
            if (removed.Why() == Status::Reason::Changed)
                return kept(ReportCode::SourceChanged, removed);
            // A container no trash took stays in the list, to be dealt with.
            if (toTrash) return kept(ReportCode::TrashUnavailable, removed, FileOutcome::Kept);
            return kept(ReportCode::RemoveFailed, removed);
        }
        m_ctx.removedIn.insert(&m_place.Dir());
        return FileResult{FileOutcome::Done, false};
    }

    void Discard()
    {
        if (m_created) m_files.Discard(m_place.Dir(), m_output);
        m_created = false;
    }

    Status Encrypt(CipherMethod method)
    {
        if (Status status = OpenSource(BatchKind::Encrypt); !status) return status;
        if (Status status = ClaimTarget(m_place.name + ".enc"); !status) return status;

        // Kept until the new file is checked.
        std::string& password = m_password;
        if (MethodTakesPassword(method)) {
            bool forBatch = false;
            if (!m_ctx.batchPasswords.Empty()) {
                password = m_ctx.batchPasswords.All().front();
            } else if (Status asked = AskPassword(BatchKind::Encrypt, password, forBatch); !asked) {
                return asked;
            } else if (forBatch && AcceptablePassword(password)) {
                m_ctx.batchPasswords.Add(password);
            }
            // No acceptable password: no container; the file stays.
            if (!AcceptablePassword(password)) return Ends(Status::Reason::Declined);
        }

        HeaderBytes header;
        std::unique_ptr<BodyTransform> transform;
        const SealedBatchKey* sealed = nullptr;
        if (method == CipherMethod::Sealed) {
            const Expected<const SealedBatchKey*> key = m_ctx.sealedKeys.ForEncryption(password);
            if (!key) return OnFile(key.status(), Listed());
            sealed = *key;
            header = SealedContainerHeader();
            transform = MakeSealedEncryptor(*sealed);
        } else {
            const bool digest = MethodHasPasswordDigest(method);
            header = BuildContainerHeader(
                method, digest ? ComputePasswordDigest(password) : PasswordDigest{},
                digest ? static_cast<int>(password.size()) : 0);
            transform = MakeBodyTransform(method, Direction::Encrypt, password);
        }

        const uint64_t size = m_sourceInfo.size;
        Progress& progress = m_progress.emplace(m_ui, size, size);
        if (Status status = CreateOutput(); !status) return status;
        if (Status status = WriteStatus(header.data(), header.size()); !status) return status;

        // The container is read back, decrypted and compared with what was
        // read, its header first.
        ReadBackCheck& check = m_check;
        check.headerSize = sealed ? kSealedHeaderSize : kHeaderSize;
        check.onHeader = [this, header, sealed, method, &check = m_check](const uint8_t* start,
                                                                          size_t got) {
            if (!std::equal(header.begin(), header.end(), start)) return false;
            if (!sealed) {
                check.decrypt = MakeBodyTransform(method, Direction::Decrypt, m_password);
                return true;
            }
            const Expected<SealedHeader> written = ParseSealedHeader(start, got);
            if (!written || !SealedKeyMatches(*written, sealed->key)) return false;
            check.decrypt = MakeSealedDecryptor(sealed->key, *written);
            return true;
        };
        ContentHash plainHash;
        const Expected<uint64_t> read = TransformBody(*transform, progress, &plainHash, nullptr,
                                                      check, Status::Reason::Damaged);
        if (!read) return read.status();
        if (Status status = ExpectRead(size, *read); !status) return status;
        m_expected = plainHash.Final();
        return Status::Ok();
    }

    // A container's header, as read from its start.
    struct OpenedContainer {
        std::array<uint8_t, kSealedHeaderSize> start{};
        size_t headerRead = 0;
        ContainerHeader header;
        CipherMethod method = CipherMethod::Hex;
        SealedHeader sealed;  // for Sealed
    };

    // Reads the header of the container at work; a file that is no
    // container, or a damaged one, is reported and kept.
    Status ReadContainer(OpenedContainer& container)
    {
        const Expected<size_t> got = ReadFull(container.start.data(), kHeaderSize);
        if (!got) return got.status();
        container.headerRead = *got;
        const Expected<ContainerHeader> parsed =
            ParseContainerHeader(container.start.data(), container.headerRead);
        BatchReport damaged;
        if (!parsed) {
            if (parsed.status().Why() == Status::Reason::NotAContainer)
                return Ends(Status::Reason::NotAContainer);
            damaged.detail = parsed.status().Detail();
            return Ends(Status::Reason::Damaged, damaged);
        }
        container.header = *parsed;
        container.method = *MethodFromNumber(container.header.method);
        m_ui.SetCurrentMethod(container.header.method);
        if (container.method == CipherMethod::Sealed) {
            const Expected<size_t> rest =
                ReadFull(container.start.data() + kHeaderSize, kSealedHeaderSize - kHeaderSize);
            if (!rest) return rest.status();
            container.headerRead += *rest;
            const Expected<SealedHeader> sealed =
                ParseSealedHeader(container.start.data(), container.headerRead);
            if (!sealed) {
                damaged.detail = sealed.status().Detail();
                return Ends(Status::Reason::Damaged, damaged);
            }
            container.sealed = *sealed;
        }
        return Status::Ok();
    }

    // The decryptor of the container's body, once its password (in
    // `password`) is found to open it.
    Status OpenBody(const OpenedContainer& container, std::string& password,
                    std::unique_ptr<BodyTransform>& transform)
    {
        if (container.method == CipherMethod::Sealed) {
            const SealedKey* key = nullptr;
            auto opens = [&](const std::string& candidate) -> Expected<bool> {
                const Expected<const SealedKey*> derived =
                    m_ctx.sealedKeys.ForDecryption(candidate, container.sealed);
                if (!derived) return OnFile(derived.status(), Listed());
                key = *derived;
                return SealedKeyMatches(container.sealed, *key);
            };
            if (Status status = PasswordForContainer(password, opens); !status) return status;
            transform = MakeSealedDecryptor(*key, container.sealed);
            return Status::Ok();
        }
        if (MethodTakesPassword(container.method)) {
            auto opens = [&](const std::string& candidate) -> Expected<bool> {
                return PasswordMatchesHeader(container.header, candidate);
            };
            if (Status status = PasswordForContainer(password, opens); !status) return status;
        }
        transform = MakeBodyTransform(container.method, Direction::Decrypt, password);
        return Status::Ok();
    }

    Status Decrypt()
    {
        if (Status status = OpenSource(BatchKind::Decrypt); !status) return status;
        OpenedContainer container;
        if (Status status = ReadContainer(container); !status) return status;

        if (m_place.name.size() <= 4) return Ends(Status::Reason::NameTooShort);
        if (Status status = ClaimTarget(m_place.name.substr(0, m_place.name.size() - 4)); !status)
            return status;

        // Kept until the new file is checked.
        std::string& password = m_password;
        std::unique_ptr<BodyTransform> transform;
        if (Status status = OpenBody(container, password, transform); !status) return status;

        const uint64_t headerRead = container.headerRead;
        const uint64_t body = m_sourceInfo.size - std::min<uint64_t>(m_sourceInfo.size, headerRead);
        Progress& progress = m_progress.emplace(m_ui, body, body);
        if (Status status = CreateOutput(); !status) return status;
        // The new file is read back and compared with what was produced.
        ContentHash producedHash;
        const Expected<uint64_t> read = TransformBody(*transform, progress, nullptr, &producedHash,
                                                      m_check, Status::Reason::Damaged);
        if (!read) return read.status();
        const ContentHash::Digest produced = producedHash.Final();
        progress.SetCheckWork(produced.length);
        if (Status status = ExpectRead(m_sourceInfo.size, headerRead + *read); !status)
            return status;
        m_expected = produced;
        return Status::Ok();
    }

    // The new password of a re-seal batch: asked once, typed twice
    // (Reason::Declined when it is not acceptable).
    Status NewPassword(std::string& password)
    {
        if (!m_ctx.newPassword.Empty()) {
            password = m_ctx.newPassword.All().front();
            return Status::Ok();
        }
        bool forBatch = false;
        if (Status asked = AskPassword(BatchKind::Reseal, password, forBatch); !asked) return asked;
        if (!AcceptablePassword(password)) return Ends(Status::Reason::Declined);
        m_ctx.newPassword.Add(password);
        return Status::Ok();
    }

    // Turns the container into a Sealed one of the same name. Its body is
    // decrypted chunk by chunk in memory and sealed again on the way to the
    // new file, which is read back, authenticated and decrypted, and compared
    // with the plain content's hash before it takes the name.
    Expected<FileResult> Reseal()
    {
        if (Status status = OpenSource(BatchKind::Reseal); !status) return status;
        OpenedContainer container;
        if (Status status = ReadContainer(container); !status) return status;
        m_targetName = m_place.name;
        m_replace = true;

        // The container's own password first: a wrong one costs nothing.
        std::string password;
        WipeOnExit wipe(password);
        std::unique_ptr<BodyTransform> open;
        if (Status status = OpenBody(container, password, open); !status) return status;

        std::string newPassword;
        WipeOnExit wipeNew(newPassword);
        if (Status status = NewPassword(newPassword); !status) return status;
        if (container.method == CipherMethod::Sealed && password == newPassword)
            return Ends(Status::Reason::AlreadySealed);

        const Expected<const SealedBatchKey*> key = m_ctx.sealedKeys.ForEncryption(newPassword);
        if (!key) return OnFile(key.status(), Listed());
        const SealedBatchKey* sealed = *key;
        const HeaderBytes header = SealedContainerHeader();
        ContentHash plainHash;
        ResealTransform transform(std::move(open), MakeSealedEncryptor(*sealed), plainHash);

        const uint64_t headerRead = container.headerRead;
        const uint64_t body = m_sourceInfo.size - std::min<uint64_t>(m_sourceInfo.size, headerRead);
        Progress progress(m_ui, body, body);
        if (Status status = CreateOutput(); !status) return status;
        if (Status status = WriteStatus(header.data(), header.size()); !status) return status;
        ReadBackCheck check;
        check.headerSize = kSealedHeaderSize;
        check.onHeader = [&](const uint8_t* start, size_t got) {
            if (!std::equal(header.begin(), header.end(), start)) return false;
            const Expected<SealedHeader> written = ParseSealedHeader(start, got);
            if (!written || !SealedKeyMatches(*written, sealed->key)) return false;
            check.decrypt = MakeSealedDecryptor(sealed->key, *written);
            return true;
        };
        const Expected<uint64_t> read =
            TransformBody(transform, progress, nullptr, nullptr, check, Status::Reason::Damaged);
        if (!read) return read.status();
        const ContentHash::Digest plain = plainHash.Final();
        progress.SetCheckWork(plain.length);
        if (Status status =
                FinishNewFile(m_sourceInfo.size, headerRead + *read, check, plain, progress);
            !status)
            return status;
        WipeString(password);
        WipeString(newPassword);
        progress.Finish();
        return CommitReseal();
    }

    // The old container is given a second name in the trash first (on a
    // file system without hard links, a flushed copy of its bytes); only
    // then does the new one take its name, in one step. At every moment the
    // name holds either the old container or the complete new one, and the
    // old one is never only under the name that changes. Where no trash can
    // keep it, nothing is replaced.
    Expected<FileResult> CommitReseal()
    {
        BatchReport report;
        report.file = Listed();
        report.target = m_place.PathOf(m_targetName);
        TrashLink link;
        Status status = m_files.LinkIntoTrash(m_place.Dir(), m_place.name, m_sourceInfo, link);
        if (!status && link.cannotLink) status = CopyIntoTrash(link);
        if (!status) {
            m_files.UnlinkFromTrash(link);
            report.status = status;
            return Ends(Status::Reason::NotResealed, report);
        }
        if (Status status = m_files.Publish(m_place.Dir(), m_output, m_targetName, true); !status) {
            m_files.UnlinkFromTrash(link);
            return status;
        }
        m_source.Reset();  // the lock ends with the handle
        if (Status status = m_files.SyncDirectory(m_place.Dir()); !status) {
            report.code = ReportCode::NotDurable;
            report.status = status;
            m_ui.Report(report);
            return FileResult{FileOutcome::Reported, false};
        }
        return FileResult{FileOutcome::Done, false};
    }

    // The trash's copy of the old container, read from the handle the
    // batch holds (the file that was decrypted, whatever the name holds by
    // now): exactly its bytes, and only while it is unchanged, then flushed
    // with the trash's directories. A failure leaves a partial copy, which
    // the caller takes back.
    Status CopyIntoTrash(TrashLink& link)
    {
        const std::string path = Listed();
        NewFile copy;
        if (Status status =
                m_files.CreateTrashCopy(m_place.Dir(), m_place.name, m_sourceInfo, link, copy);
            !status)
            return status;
        const Status changed = Status::Failure(Status::Op::Read, path, Status::Reason::Changed);
        std::vector<uint8_t> buffer(kTrashCopyChunk);
        for (uint64_t done = 0;;) {
            const size_t want = static_cast<size_t>(
                std::min<uint64_t>(buffer.size(), m_sourceInfo.size - done + 1));
            size_t got = 0;
            if (Status status = m_files.ReadAt(m_source, path, done, buffer.data(), want, got);
                !status)
                return status;
            // The file ends where it ended when it was opened, or it changed.
            if (done + got > m_sourceInfo.size) return changed;
            if (got == 0) {
                if (done != m_sourceInfo.size) return changed;
                break;
            }
            if (Status status = m_files.Write(copy, path, buffer.data(), got); !status)
                return status;
            done += got;
        }
        FileInfo now;
        if (Status status = m_files.Stat(m_source, path, now); !status) return status;
        if (!now.SameContentAs(m_sourceInfo)) return changed;
        return m_files.SettleTrashCopy(link, copy, path);
    }

    static constexpr size_t kTrashCopyChunk = 1 << 20;

    BatchContext& m_ctx;
    BatchFrontEnd& m_ui;
    FileSystem& m_files;
    size_t m_index;
    BatchKind m_kind = BatchKind::Encrypt;
    Place m_place;
    FileHandle m_source;
    FileInfo m_sourceInfo;
    std::string m_targetName;
    bool m_replace = false;
    NewFile m_output;
    bool m_created = false;
    bool m_metadataCopied = false;
    std::optional<Status> m_synced;
    // From the end of Begin to the end of Seal: how the new file is checked
    // and what its check must find, the progress display, and the password
    // (wiped once the check is done, or with the transaction).
    ReadBackCheck m_check;
    ContentHash::Digest m_expected;
    std::optional<Progress> m_progress;
    std::string m_password;
    // What the report of a file that ends for one of the engine's own
    // reasons tells beside its code (see Ends).
    BatchReport m_ending;
};

}  // namespace

// A file of the group: its work, and what the work told, kept for its turn.
struct FileGroup::Member {
    Member(BatchContext& context, size_t at, const std::string& path)
        : index(at), told(context.ui), work(context, told, at, path)
    {
    }
    size_t index;
    RecordingFrontEnd told;
    Transaction work;
    std::optional<FileResult> result;
};

FileGroup::FileGroup(BatchContext& context, BatchKind kind, CipherMethod method)
    : m_ctx(context), m_kind(kind), m_method(method)
{
    // Each file of a group holds two descriptors until the group is done;
    // a process allowed few keeps them for the directories and the trash.
    const uint64_t allowed = DescriptorLimit();
    const uint64_t spare = BatchContext::kHeldDirectories + 64;
    m_mostFiles = allowed > spare ? std::min<uint64_t>(kMostFiles, (allowed - spare) / 4) : 0;
}

FileGroup::~FileGroup() = default;

bool FileGroup::Suits(uint64_t size) const
{
    return (m_kind == BatchKind::Encrypt || m_kind == BatchKind::Decrypt) &&
           size <= std::min<uint64_t>(m_ctx.chunkSize, kLargestFile);
}

bool FileGroup::HasRoom(uint64_t size, const std::string& path) const
{
    if (m_members.size() >= m_mostFiles || m_bytes + size > kMostBytes) return false;
    return m_directories.size() < kMostDirectories ||
           m_directories.count(DirectoryOf(TrimmedPath(path))) > 0;
}

bool FileGroup::TryAdd(size_t index, const std::string& path)
{
    const std::string folder = DirectoryOf(TrimmedPath(path));
    if (m_namedNewFiles.count(folder) > 0) return false;
    auto member = std::make_unique<Member>(m_ctx, index, path);
    const std::optional<FileResult> ended = member->work.Begin(m_kind, m_method);
    // Where a new file needs a name from the start (FAT, exFAT), a run
    // killed midway leaves it behind, and the mark that lets the next run
    // clear it may not hold there: files are done alone, so that at most
    // one is left.
    if (!ended && member->work.NewFileHasName()) {
        m_namedNewFiles.insert(folder);
        return false;
    }
    // Anything but a new file written waits for its turn, and is done then
    // as if this attempt had never been. So does a file whose new name an
    // earlier file of the group takes (or takes but for the case of its
    // letters, on a file system that may ignore it): alone, it is asked
    // about.
    if (ended || member->told.NeedsUser()) return false;
    const FileIdentity dir = m_ctx.DirectoryIdentity(member->work.Dir().path);
    if (!m_targets.insert({dir.device, dir.inode, FoldCase(member->work.Target())}).second)
        return false;
    m_directories.insert(folder);
    m_bytes += member->work.SourceInfo().size;
    m_members.push_back(std::move(member));
    return true;
}

void FileGroup::Drop()
{
    m_members.clear();
    m_directories.clear();
    m_targets.clear();
    m_bytes = 0;
}

void FileGroup::Finish(const std::function<void(size_t, const FileResult&)>& finished)
{
    if (m_members.empty()) return;
    // Prepared, then flushed, checked and named, in order. A file that stops
    // the batch is the last: the files after it are dropped as they are.
    size_t count = m_members.size();
    auto stage = [&](std::optional<FileResult> (Transaction::*step)()) {
        for (size_t i = 0; i < count; ++i) {
            Member& member = *m_members[i];
            if (member.result) continue;
            member.result = (member.work.*step)();
            if (member.result && member.result->stopBatch) count = i + 1;
        }
    };
    stage(&Transaction::Prepare);
    // The flushes all at once; a failed one stops the batch at its file.
    std::vector<SyncItem> items;
    std::vector<Member*> flushed;
    for (size_t i = 0; i < count; ++i) {
        if (m_members[i]->result) continue;
        items.push_back(m_members[i]->work.ToSync());
        flushed.push_back(m_members[i].get());
    }
    m_ctx.files.SyncGroup(items);
    for (size_t k = 0; k < items.size(); ++k) flushed[k]->work.Synced(items[k].result);
    stage(&Transaction::Seal);
    m_members.resize(count);

    // One flush for each directory that got new names.
    std::map<const Directory*, Status> synced;
    for (auto& member : m_members) {
        if (member->result) continue;
        const Directory& dir = member->work.Dir();
        if (synced.find(&dir) == synced.end()) synced.emplace(&dir, m_ctx.files.SyncDirectory(dir));
    }
    // The old files go together: decrypted containers to the trash, the
    // others for good.
    std::vector<TrashItem> old[2];  // removed, trashed
    std::vector<Member*> whose[2];
    for (auto& member : m_members) {
        if (member->result || !synced.at(&member->work.Dir())) continue;
        const bool toTrash = member->work.ToTrash();
        old[toTrash].push_back(
            TrashItem{&member->work.Dir(), member->work.Name(), member->work.SourceInfo()});
        whose[toTrash].push_back(member.get());
    }
    if (!old[0].empty()) m_ctx.files.RemoveGroupIfUnchanged(old[0]);
    if (!old[1].empty()) m_ctx.files.TrashGroupIfUnchanged(old[1]);
    std::map<const Member*, Status> removal;
    for (size_t way = 0; way < 2; ++way)
        for (size_t k = 0; k < old[way].size(); ++k)
            removal.emplace(whose[way][k], old[way][k].result);
    for (auto& member : m_members) {
        if (!member->result) {
            const auto removed = removal.find(member.get());
            member->result = member->work.Settle(
                synced.at(&member->work.Dir()),
                removed == removal.end() ? std::nullopt : std::optional<Status>(removed->second));
        }
        member->told.Replay();
        finished(member->index, *member->result);
    }
    Drop();
}

Status OnFile(const Status& status, const std::string& path)
{
    if (status.Why() == Status::Reason::System)
        return Status::Error(status.Operation(), path, status.Errno());
    return Status::Failure(status.Operation(), path, status.Why(), status.Detail());
}

std::string TrimmedPath(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool ListedFile::MaybeSpellingOf(const ListedFile& other) const
{
    if (info.id == other.info.id || name == other.name) return false;
    return directory == other.directory && info.id.device == other.info.id.device &&
           info.size == other.info.size && info.modifiedNs == other.info.modifiedNs &&
           info.changedNs == other.info.changedNs && FoldCase(name) == FoldCase(other.name);
}

BatchPasswords::~BatchPasswords()
{
    for (std::string& password : m_passwords) WipeString(password);
}

void BatchPasswords::Add(const std::string& password)
{
    if (std::find(m_passwords.begin(), m_passwords.end(), password) == m_passwords.end())
        m_passwords.push_back(password);
}

bool BatchContext::SameFile(const ListedFile& a, const ListedFile& b)
{
    if (a.info.id == b.info.id) return true;
    if (!a.MaybeSpellingOf(b)) return false;
    // The directory of `b`, the entry at work, which the batch holds open.
    const Expected<const Directory*> dir = OpenDirectory(b.directoryPath);
    // A directory that cannot be had now is reported with its entry, in
    // its turn; until then the entries count as two files.
    if (!dir) return false;
    return !(files.ListsName(**dir, a.name) && files.ListsName(**dir, b.name));
}

Expected<const Directory*> BatchContext::OpenDirectory(const std::string& path)
{
    auto found = directories.find(path);
    if (found != directories.end() && found->second.directory.handle.IsOpen()) {
        found->second.lastUse = ++directoryUses;
        return &found->second.directory;
    }
    Directory opened;
    if (Status status = files.OpenDirectory(path, opened); !status) return status;
    FileInfo info;
    if (Status status = files.Stat(opened.handle, path, info); !status) return status;
    if (found != directories.end() && !(info.id == found->second.id))
        return Status::Failure(Status::Op::Open, path, Status::Reason::Changed);
    if (mostHeld == 0) {
        // A file's work holds up to about a dozen descriptors of its own
        // (the file, the new one, the read-back, the trash's directories).
        constexpr uint64_t kForTheFile = 24;
        const uint64_t allowed = DescriptorLimit();
        mostHeld = static_cast<size_t>(std::clamp<uint64_t>(
            allowed > kForTheFile ? (allowed - kForTheFile) / 2 : 1, 1, kHeldDirectories));
    }
    if (directoriesHeld >= mostHeld) {
        // Let go of the one unused longest, its removals flushed first.
        HeldDirectory* oldest = nullptr;
        for (auto& [name, held] : directories)
            if (held.directory.handle.IsOpen() && (!oldest || held.lastUse < oldest->lastUse))
                oldest = &held;
        if (oldest) {
            // As after a batch: a removal not yet flushed at a crash brings
            // the old file back beside its new one, and nothing is lost.
            if (removedIn.erase(&oldest->directory) > 0)
                (void)files.SyncDirectory(oldest->directory);
            oldest->directory.handle.Reset();
            --directoriesHeld;
        }
    }
    if (found == directories.end()) found = directories.emplace(path, HeldDirectory{}).first;
    found->second.directory = std::move(opened);
    found->second.id = info.id;
    found->second.lastUse = ++directoryUses;
    ++directoriesHeld;
    return &found->second.directory;
}

FileResult EncryptOneFile(BatchContext& context, size_t index, const std::string& path,
                          CipherMethod method)
{
    return Transaction(context, context.ui, index, path).Run(BatchKind::Encrypt, method);
}

FileResult DecryptOneFile(BatchContext& context, size_t index, const std::string& path)
{
    return Transaction(context, context.ui, index, path).Run(BatchKind::Decrypt, CipherMethod::Hex);
}

FileResult ResealOneFile(BatchContext& context, size_t index, const std::string& path)
{
    return Transaction(context, context.ui, index, path)
        .Run(BatchKind::Reseal, CipherMethod::Sealed);
}

}  // namespace sealer
