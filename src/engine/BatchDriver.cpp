// The Encrypt and Decrypt batches.
//
// Every output goes to a temporary file beside its final name, is flushed to
// the storage device, read back and checked, and only then renamed over the
// final name; the replaced file is removed last. A failure at any step
// removes the temporary file and leaves every existing file as it was.

#include "engine/BatchDriver.h"

#include "engine/BodyTransform.h"
#include "engine/ContentHash.h"
#include "engine/ContainerHeader.h"
#include "engine/FileLayer.h"
#include "engine/PasswordDigest.h"
#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/TextIds.h"
#include "sys/PowerClass.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// Ends the whole batch: a file could not be opened, read, written or renamed.
struct BatchStop {
    std::string action;  // "Cannot read", ...
    std::string path;
    std::string reason;
};

// Ends one file: it is reported and kept, and the batch goes on.
struct FileReport {
    std::string message;
};

BatchStop Stop(const char* action, const std::string& path, int error)
{
    return BatchStop{action, path, ErrorText(error)};
}

FileReport KeptReport(const std::string& path, const std::string& reason)
{
    return FileReport{path + "\n\n" + reason + "\n\nThe file has been left as it was."};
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

// The progress bar of one file: position (done div 1000) * 100 div (size div
// 1000), set only when it changes; files under 1000 bytes show 0, then 100.
class Progress {
public:
    Progress(BatchFrontEnd& ui, uint64_t size) : m_ui(ui), m_size(size), m_lastPump(Clock::now())
    {
        Set(0);
    }

    void Advance(uint64_t done)
    {
        if (m_size >= 1000) Set(Position(done));
        if (Clock::now() - m_lastPump >= kPumpInterval) Pump();
    }

    void Finish()
    {
        if (m_size < 1000) Set(100);
    }

    // Input bytes until the position next changes (at least 1), so that the
    // bar passes through every position a unit-by-unit run would show.
    uint64_t BytesToNextStep(uint64_t done) const
    {
        if (m_size < 1000) return UINT64_MAX;
        const uint64_t per = m_size / 1000;
        const int current = Position(done);
        if (current >= 100) return UINT64_MAX;
        // Smallest count of thousands k with k * 100 div per > current.
        const uint64_t k = ((static_cast<uint64_t>(current) + 1) * per + 99) / 100;
        const uint64_t next = k * 1000;
        return next > done ? next - done : 1;
    }

    void Pump()
    {
        m_ui.Pump();
        m_lastPump = Clock::now();
    }

private:
    int Position(uint64_t done) const
    {
        const uint64_t position = (done / 1000) * 100 / (m_size / 1000);
        return static_cast<int>(std::min<uint64_t>(position, 100));
    }

    void Set(int position)
    {
        if (position == m_last) return;
        m_last = position;
        m_ui.SetProgress(position);
        Pump();
    }

    BatchFrontEnd& m_ui;
    uint64_t m_size;
    int m_last = -1;
    Clock::time_point m_lastPump;
};

// A file open for reading, closed when it goes out of scope.
class Reader {
public:
    Reader(FileLayer& files, const std::string& path) : m_files(files), m_path(path)
    {
        if (int error = files.OpenForReading(path, m_handle)) throw Stop("Cannot open", path, error);
    }
    ~Reader()
    {
        if (m_handle >= 0) m_files.Close(m_handle);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    FileStatus Status()
    {
        FileStatus status;
        if (int error = m_files.StatHandle(m_handle, status))
            throw Stop("Cannot read the size of", m_path, error);
        return status;
    }

    // Up to `size` bytes; 0 only at the end of the file.
    size_t Read(uint8_t* buffer, size_t size)
    {
        size_t got = 0;
        if (int error = m_files.Read(m_handle, buffer, size, got)) throw Stop("Cannot read", m_path, error);
        return got;
    }

    // Exactly `size` bytes unless the file ends first.
    size_t ReadFull(uint8_t* buffer, size_t size)
    {
        size_t total = 0;
        while (total < size) {
            const size_t got = Read(buffer + total, size - total);
            if (got == 0) break;
            total += got;
        }
        return total;
    }

private:
    FileLayer& m_files;
    std::string m_path;
    int m_handle = -1;
};

// The new file being written under a temporary name beside its final name.
// Removed again unless it was committed.
class TempOutput {
public:
    TempOutput(FileLayer& files, const std::string& target, uint32_t permissions)
        : m_files(files), m_target(target)
    {
        files.RemoveStaleTemporaries(target);
        if (int error = files.CreateTemporary(target, permissions, m_tempPath, m_handle))
            throw Stop("Cannot create a new file in", DirectoryOf(target), error);
    }
    ~TempOutput()
    {
        CloseHandle();
        if (!m_committed) m_files.Remove(m_tempPath);
    }
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    const std::string& TempPath() const { return m_tempPath; }

    void Write(const uint8_t* data, size_t size)
    {
        if (size == 0) return;
        if (int error = m_files.Write(m_handle, data, size)) throw Stop("Cannot write", m_target, error);
    }

    // Flushes the data to the device and closes the file.
    void SyncAndClose()
    {
        if (int error = m_files.Sync(m_handle)) throw Stop("Cannot write", m_target, error);
        const int handle = m_handle;
        m_handle = -1;
        if (int error = m_files.Close(handle)) throw Stop("Cannot write", m_target, error);
    }

    // Gives the checked file its final name, replacing any file of that name.
    void Commit()
    {
        if (int error = m_files.Rename(m_tempPath, m_target))
            throw Stop("Cannot give the new file its name", m_target, error);
        m_committed = true;
        if (int error = m_files.SyncDirectoryOf(m_target))
            throw Stop("Cannot write the directory of", m_target, error);
    }

private:
    void CloseHandle()
    {
        if (m_handle >= 0) m_files.Close(m_handle);
        m_handle = -1;
    }

    FileLayer& m_files;
    std::string m_target;
    std::string m_tempPath;
    int m_handle = -1;
    bool m_committed = false;
};

// Grows `buffer` to at least `size` bytes.
uint8_t* Room(std::vector<uint8_t>& buffer, size_t size)
{
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

std::string Paragraphs3(const std::string& a, const std::string& b, const std::string& c)
{
    return a + "\n" + b + "\n\n" + c;  // "%s\n%s\n\n%s"
}

std::string Paragraphs2(const std::string& a, const std::string& b)
{
    return a + "\n\n" + b;  // "%s\n\n%s"
}

std::string ShortPath(const std::string& path)
{
    PowerClass power;
    return power.ShortenPath(path, 20, 50);
}

// Refuses anything but a regular file before it is opened.
void RequireRegularFile(FileLayer& files, const std::string& path)
{
    FileStatus status;
    if (int error = files.StatEntry(path, status)) throw Stop("Cannot open", path, error);
    if (status.kind != FileKind::Regular)
        throw KeptReport(path, std::string("This is a ") + FileKindName(status.kind) +
                                   ", not a regular file; only regular files are processed.");
}

FileStatus OpenedRegularFile(Reader& reader, const std::string& path)
{
    const FileStatus status = reader.Status();
    if (status.kind != FileKind::Regular)
        throw KeptReport(path, std::string("This is a ") + FileKindName(status.kind) +
                                   ", not a regular file; only regular files are processed.");
    return status;
}

FileReport ChangedReport(const std::string& path, uint64_t expected, uint64_t read)
{
    return KeptReport(path, "The file changed while it was read: its size was " +
                                std::to_string(expected) + " bytes, but " + std::to_string(read) +
                                " bytes were read.");
}

bool AcceptablePassword(const std::string& password)
{
    return password.size() <= kMaxPasswordLength &&
           PasswordRuleViolations(password, password, false).empty();
}

enum class FileEnd {
    Done,      // replaced by its counterpart, row deleted
    Reported,  // reported and kept, row deleted
    Skipped,   // kept without a report, row stays
    Stopped,   // the front end asked the batch to end
};

class Batch {
public:
    Batch(BatchFrontEnd& ui, const BatchOptions& options)
        : m_ui(ui), m_files(options.files ? *options.files : SystemFileLayer()),
          m_chunkSize(std::max<size_t>(options.chunkSize, 256)), m_chunk(m_chunkSize)
    {
    }

    BatchOutcome RunEncrypt(CipherMethod method)
    {
        BatchOutcome outcome;
        if (m_ui.RowCount() == 0) {
            m_ui.Tell(m_ui.Text(TextId::EncryptEmptyList));
            return outcome;
        }
        m_ui.StopMethodTimer();
        if (m_ui.Ask(Paragraphs2(m_ui.Text(TextId::EncryptQuestion1), m_ui.Text(TextId::EncryptQuestion2)))) {
            m_ui.ShowProgress(true);
            const int count = m_ui.RowCount();
            m_ui.EnableButtons(false);
            RunFiles(count, outcome, [&](int row) { return EncryptFile(method, row); });
            // The closing message says every file was encrypted; after a file
            // was reported or kept it would not be true.
            if (!outcome.aborted && outcome.reported == 0 && outcome.skipped == 0)
                m_ui.Tell(m_ui.Text(TextId::EncryptDone));
            m_ui.ShowProgress(false);
        }
        BackToIdle(TextId::EncryptDone);
        return outcome;
    }

    BatchOutcome RunDecrypt()
    {
        BatchOutcome outcome;
        if (m_ui.RowCount() == 0) {
            m_ui.Tell(m_ui.Text(TextId::DecryptEmptyList));
            return outcome;
        }
        m_ui.StopMethodTimer();
        m_ui.ShowProgress(true);
        m_ui.EnableButtons(false);
        const int count = m_ui.RowCount();
        RunFiles(count, outcome, [&](int row) { return DecryptFile(row); });
        m_ui.ShowProgress(false);
        if (!outcome.aborted && outcome.reported == 0) m_ui.Tell(m_ui.Text(TextId::DecryptDone));
        BackToIdle(TextId::DecryptDone);
        return outcome;
    }

private:
    // Every file of the batch once. A file whose row stays moves the batch on
    // to the next row.
    template <class PerFile>
    void RunFiles(int count, BatchOutcome& outcome, PerFile perFile)
    {
        int row = 0;
        for (int i = 0; i < count && row < m_ui.RowCount(); ++i) {
            std::string path;
            try {
                path = m_ui.RowPath(row);
                switch (perFile(row)) {
                case FileEnd::Done:
                    ++outcome.done;
                    break;
                case FileEnd::Reported:
                    ++outcome.reported;
                    break;
                case FileEnd::Skipped:
                    ++outcome.skipped;
                    ++row;
                    break;
                case FileEnd::Stopped:
                    outcome.aborted = true;
                    return;
                }
            } catch (const FileReport& report) {
                m_ui.Tell(report.message);
                m_ui.DeleteRow(row);
                ++outcome.reported;
            } catch (const BatchStop& stop) {
                m_ui.Tell(stop.action + " " + stop.path + ":\n" + stop.reason + "\n\n" + path +
                          " has been left as it was. The batch has stopped; the files after it were "
                          "not processed.");
                outcome.aborted = true;
                return;
            } catch (const std::exception& error) {
                m_ui.Tell("Cannot process " + path + ":\n" + error.what() + "\n\n" + path +
                          " has been left as it was. The batch has stopped; the files after it were "
                          "not processed.");
                outcome.aborted = true;
                return;
            }
        }
    }

    // Hex runs far slower per byte than the other methods; smaller chunks keep
    // the time between two chances to pump events short.
    void ChooseChunk(CipherMethod method)
    {
        m_chunk = method == CipherMethod::Hex ? std::max<size_t>(m_chunkSize / 16, 256) : m_chunkSize;
    }

    void BackToIdle(int infoText)
    {
        m_ui.SetInfo(m_ui.Text(infoText));
        m_ui.EnableButtons(true);
        m_ui.RestartMethodTimer();
    }

    // Removes the file that has been replaced. A failure is told but does not
    // stop the batch: the new file is already complete under its name.
    void RemoveReplaced(const std::string& path)
    {
        if (int error = m_files.Remove(path))
            m_ui.Tell("Cannot remove " + path + ":\n" + ErrorText(error) +
                      "\n\nIts replacement is complete; the file itself is still there.");
    }

    FileEnd EncryptFile(CipherMethod method, int row)
    {
        const std::string path = m_ui.RowPath(row);
        const std::string shortPath = ShortPath(path);
        m_ui.SetInfo(Paragraphs3(m_ui.Text(TextId::EncryptingFile), shortPath, m_ui.Text(TextId::PleaseWait)));
        RequireRegularFile(m_files, path);

        std::string password;
        WipeOnExit wipe(password);
        PasswordDigest digest;
        int passwordLength = 0;
        if (MethodTakesPassword(method)) {
            PasswordRequest request;
            request.twoFields = true;
            request.fileLine = shortPath;
            request.label1 = m_ui.Text(TextId::EncryptPasswordLabel);
            request.label2 = m_ui.Text(TextId::EncryptPasswordRepeat);
            const bool accepted = m_ui.AskPassword(request, password);
            if (m_ui.StopRequested()) return FileEnd::Stopped;
            // No accepted password: no container, the file and its row stay.
            if (!accepted || !AcceptablePassword(password)) return FileEnd::Skipped;
            digest = ComputePasswordDigest(password);
            passwordLength = static_cast<int>(password.size());
        }

        ChooseChunk(method);
        Reader source(m_files, path);
        const FileStatus status = OpenedRegularFile(source, path);
        const uint64_t size = status.size;
        Progress progress(m_ui, size);

        const std::string target = path + ".enc";
        TempOutput output(m_files, target, status.permissions);
        const HeaderBytes header = BuildContainerHeader(method, digest, passwordLength);
        output.Write(header.data(), header.size());

        auto transform = MakeBodyTransform(method, Direction::Encrypt, password);
        ContentHash plainHash;
        std::vector<uint8_t> in(m_chunk);
        std::vector<uint8_t> out;
        uint64_t done = 0;
        for (;;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(m_chunk, progress.BytesToNextStep(done)));
            const size_t got = source.Read(in.data(), want);
            if (got == 0) break;
            plainHash.Update(in.data(), got);
            const size_t produced = transform->Update(in.data(), got, Room(out, transform->MaxOutput(got)));
            output.Write(out.data(), produced);
            done += got;
            progress.Advance(done);
        }
        const size_t tail = transform->Finish(Room(out, transform->MaxOutput(0)));
        output.Write(out.data(), tail);
        progress.Finish();
        if (done != size) throw ChangedReport(path, size, done);
        output.SyncAndClose();

        VerifyContainer(path, output, header, method, password, plainHash.Final());
        WipeString(password);
        output.Commit();
        RemoveReplaced(path);
        m_ui.DeleteRow(row);
        return FileEnd::Done;
    }

    // Lets pending events through now and then during a long read-back.
    class Pacer {
    public:
        explicit Pacer(BatchFrontEnd& ui) : m_ui(ui), m_last(Clock::now()) {}
        void Tick()
        {
            if (Clock::now() - m_last < kPumpInterval) return;
            m_ui.Pump();
            m_last = Clock::now();
        }

    private:
        BatchFrontEnd& m_ui;
        Clock::time_point m_last;
    };

    // Hash of what `feed` delivers from where it stands to its end, decrypted
    // with `*decryptWith` first when that is given. Throws `damaged` when the
    // body cannot be decrypted.
    ContentHash::Digest HashRest(Reader& feed, const CipherMethod* decryptWith,
                                 const std::string& password, const FileReport& damaged)
    {
        std::unique_ptr<BodyTransform> transform;
        if (decryptWith) transform = MakeBodyTransform(*decryptWith, Direction::Decrypt, password);
        ContentHash hash;
        std::vector<uint8_t> in(m_chunk);
        std::vector<uint8_t> plain;
        Pacer pacer(m_ui);
        for (;;) {
            const size_t got = feed.Read(in.data(), in.size());
            if (got == 0) break;
            if (transform) {
                const size_t count = transform->Update(in.data(), got, Room(plain, transform->MaxOutput(got)));
                hash.Update(plain.data(), count);
            } else {
                hash.Update(in.data(), got);
            }
            pacer.Tick();
        }
        if (transform) {
            hash.Update(plain.data(), transform->Finish(Room(plain, transform->MaxOutput(0))));
            if (!transform->Ok()) throw damaged;
        }
        return hash.Final();
    }

    // Reads the written container back, decrypts it and compares the result
    // with the source as it was read (by length and a 128-bit hash), so the
    // source is read only once.
    void VerifyContainer(const std::string& path, const TempOutput& output, const HeaderBytes& header,
                         CipherMethod method, const std::string& password,
                         const ContentHash::Digest& plainDigest)
    {
        const FileReport mismatch =
            KeptReport(path, "The encrypted file read back from the disk does not match this file, so "
                             "no encrypted file was kept.");
        Reader written(m_files, output.TempPath());
        HeaderBytes readHeader{};
        if (written.ReadFull(readHeader.data(), readHeader.size()) != readHeader.size() || readHeader != header)
            throw mismatch;
        if (HashRest(written, &method, password, mismatch) != plainDigest) throw mismatch;
    }

    FileEnd DecryptFile(int row)
    {
        const std::string path = m_ui.RowPath(row);
        const std::string shortPath = ShortPath(path);
        m_ui.SetInfo(Paragraphs3(m_ui.Text(TextId::DecryptingFile), shortPath, m_ui.Text(TextId::PleaseWait)));
        RequireRegularFile(m_files, path);

        Reader source(m_files, path);
        const FileStatus status = OpenedRegularFile(source, path);
        const uint64_t size = status.size;
        Progress progress(m_ui, size);

        HeaderBytes headerBytes{};
        const size_t headerRead = source.ReadFull(headerBytes.data(), headerBytes.size());
        const HeaderParseResult parsed = ParseContainerHeader(headerBytes.data(), headerRead);
        if (parsed.status == HeaderStatus::NotContainer)
            throw FileReport{Paragraphs2(path, m_ui.Text(TextId::NotAContainer))};
        if (!parsed.Ok()) throw KeptReport(path, "The encrypted file is damaged: " + parsed.reason);
        const ContainerHeader& header = parsed.header;
        const CipherMethod method = *MethodFromNumber(header.method);
        ChooseChunk(method);
        m_ui.SetCurrentMethod(header.method);

        std::string password;
        WipeOnExit wipe(password);
        if (MethodTakesPassword(method)) {
            PasswordRequest request;
            request.twoFields = false;
            request.fileLine = shortPath;
            request.label1 = m_ui.Text(TextId::DecryptPasswordLabel);
            request.label2 = m_ui.Text(TextId::DecryptPasswordHint);
            const bool accepted = m_ui.AskPassword(request, password);
            if (m_ui.StopRequested()) return FileEnd::Stopped;
            if (!accepted) password.clear();
            // A prompt closed without a password is checked like a wrong one.
            if (!PasswordMatchesHeader(header, password)) throw FileReport{m_ui.Text(TextId::PasswordRejected)};
        }

        if (NameOf(path).size() <= 4)
            throw KeptReport(path, "Its name is too short to name the decrypted file after it (the "
                                   "decrypted file is named without the last four characters).");
        const std::string target = path.substr(0, path.size() - 4);
        TempOutput output(m_files, target, status.permissions);

        auto transform = MakeBodyTransform(method, Direction::Decrypt, password);
        auto checkTransform = [&] {
            if (!transform->Ok())
                throw KeptReport(path, "The encrypted file is damaged: " + transform->Error());
        };
        ContentHash producedHash;
        std::vector<uint8_t> in(m_chunk);
        std::vector<uint8_t> out;
        uint64_t done = 0;
        auto emit = [&](size_t count) {
            checkTransform();
            output.Write(out.data(), count);
            producedHash.Update(out.data(), count);
        };
        for (;;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(m_chunk, progress.BytesToNextStep(done)));
            const size_t got = source.Read(in.data(), want);
            if (got == 0) break;
            emit(transform->Update(in.data(), got, Room(out, transform->MaxOutput(got))));
            done += got;
            progress.Advance(done);
        }
        emit(transform->Finish(Room(out, transform->MaxOutput(0))));
        progress.Finish();
        if (headerRead + done != size) throw ChangedReport(path, size, headerRead + done);
        output.SyncAndClose();

        const FileReport mismatch =
            KeptReport(path, "The decrypted file read back from the disk does not match what was "
                             "decrypted, so no decrypted file was kept.");
        Reader written(m_files, output.TempPath());
        if (HashRest(written, nullptr, password, mismatch) != producedHash.Final()) throw mismatch;
        WipeString(password);
        output.Commit();
        RemoveReplaced(path);
        m_ui.DeleteRow(row);
        return FileEnd::Done;
    }

    BatchFrontEnd& m_ui;
    FileLayer& m_files;
    size_t m_chunkSize;  // as asked for
    size_t m_chunk;      // for the file at hand
};

}  // namespace

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, CipherMethod method, const BatchOptions& options)
{
    return Batch(ui, options).RunEncrypt(method);
}

BatchOutcome RunDecryptBatch(BatchFrontEnd& ui, const BatchOptions& options)
{
    return Batch(ui, options).RunDecrypt();
}

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, CipherMethod method)
{
    return RunEncryptBatch(ui, method, BatchOptions{});
}

BatchOutcome RunDecryptBatch(BatchFrontEnd& ui)
{
    return RunDecryptBatch(ui, BatchOptions{});
}
