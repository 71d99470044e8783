#include "engine/VerifyFile.h"

#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"
#include "engine/SealedFormat.h"
#include "engine/SecureWipe.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace sealer {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// Sealed chunks read at a time: about 1 MiB, whole chunks only, so that the
// first chunk that fails is known by where it starts.
constexpr size_t kSealedChunkStored = kSealedChunkSize + kSealedChunkOverhead;
constexpr size_t kSealedChunksPerRead = 16;

// The first byte of a header whose check values or length contradict its
// method (see ParseContainerHeader).
uint64_t InconsistentAt(const ContainerHeader& header)
{
    const auto method = MethodFromNumber(header.method);
    if (method && MethodHasPasswordDigest(*method)) return kPasswordLengthAt;
    if (!header.IsOlder() && header.digestA != 0) return kDigestAAt;
    return header.digestB != 0 ? kDigestBAt : kPasswordLengthAt;
}

// Ends the work on one file with its report.
class Finding : public std::exception {
public:
    Finding(BatchReport report, FileOutcome outcome)
        : m_report(std::move(report)), m_outcome(outcome)
    {
    }
    const char* what() const noexcept override { return "file verified"; }
    const BatchReport& Report() const { return m_report; }
    FileOutcome Outcome() const { return m_outcome; }

private:
    BatchReport m_report;
    FileOutcome m_outcome;
};

// The user stopped the batch at this file's password prompt.
struct Stopped {};

class Verification {
public:
    Verification(BatchContext& context, size_t index, const std::string& listed)
        : m_ctx(context), m_ui(context.ui), m_files(context.files), m_index(index), m_listed(listed)
    {
    }

    ~Verification() { WipeString(m_password); }
    Verification(const Verification&) = delete;
    Verification& operator=(const Verification&) = delete;

    FileResult Run()
    {
        m_ui.FileStarted(m_index, BatchKind::Verify);
        try {
            Verify();
        } catch (const Finding& finding) {
            WipeBuffer();
            m_ui.Report(finding.Report());
            return FileResult{finding.Outcome(), false};
        } catch (const Stopped&) {
            WipeBuffer();
            return FileResult{FileOutcome::Skipped, true};
        } catch (const std::exception& error) {
            // Nothing of ours throws anything else; out of memory, say.
            WipeBuffer();
            BatchReport report;
            report.code = ReportCode::Unreadable;
            report.file = m_listed;
            report.status = Status::Error(Status::Op::Read, m_listed, ENOMEM);
            report.detail = error.what();
            m_ui.Report(report);
            return FileResult{FileOutcome::Reported, false};
        }
        return FileResult{FileOutcome::Done, false};
    }

private:
    [[noreturn]] void Found(ReportCode code, BatchReport report = {})
    {
        report.code = code;
        report.file = m_listed;
        const bool intact = code == ReportCode::VerifiedWhole || code == ReportCode::VerifiedHeader;
        throw Finding(std::move(report), intact ? FileOutcome::Done : FileOutcome::Reported);
    }

    [[noreturn]] void DamagedAt(uint64_t offset, std::string why)
    {
        BatchReport report;
        report.actual = offset;
        report.detail = std::move(why);
        Found(ReportCode::DamagedAt, report);
    }

    void Check(const Status& status)
    {
        if (status) return;
        BatchReport report;
        report.status = status;
        Found(ReportCode::Unreadable, report);
    }

    void NotRegular(FileKind kind)
    {
        BatchReport report;
        report.kind = kind;
        Found(ReportCode::NotRegularFile, report);
    }

    // The file, opened for reading only and never through a symbolic link.
    void Open()
    {
        std::string path = m_listed;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const std::string name = NameOf(path);
        const Directory* dir = nullptr;
        Check(m_ctx.OpenDirectory(DirectoryOf(path), dir));
        FileInfo entry;
        Check(m_files.StatAt(*dir, name, entry));
        if (entry.kind != FileKind::Regular) NotRegular(entry.kind);
        Check(m_files.OpenForReading(*dir, name, m_source));
        Check(m_files.Stat(m_source, m_listed, m_info));
        if (m_info.kind != FileKind::Regular) NotRegular(m_info.kind);
    }

    // Reads `size` bytes unless the file ends first.
    size_t ReadFull(uint8_t* buffer, size_t size)
    {
        size_t total = 0;
        while (total < size) {
            size_t got = 0;
            Check(m_files.Read(m_source, m_listed, buffer + total, size - total, got));
            if (got == 0) break;
            total += got;
        }
        return total;
    }

    // The password that opens this container: one of the batch's, or one the
    // user gives for it, as decryption finds it.
    void FindPassword(const std::function<bool(const std::string&)>& opens)
    {
        for (const std::string& known : m_ctx.batchPasswords.All()) {
            if (opens(known)) return;
        }
        if (m_ui.StopRequested()) throw Stopped{};
        PasswordRequest request;
        request.kind = BatchKind::Verify;
        request.file = m_listed;
        request.batchPasswordFailed = !m_ctx.batchPasswords.Empty();
        bool forBatch = false;
        const bool given = m_ui.AskPassword(request, m_password, forBatch);
        if (!given || m_ui.StopRequested()) throw Stopped{};
        // A password serves the others only once it has opened one.
        if (!m_password.empty() && opens(m_password)) {
            if (forBatch) m_ctx.batchPasswords.Add(m_password);
            return;
        }
        Found(ReportCode::PasswordRejected);
    }

    void Progress(uint64_t done, uint64_t total)
    {
        const int percent =
            total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(100, done * 100 / total));
        if (percent != m_percent) {
            m_percent = percent;
            m_ui.SetProgress(BatchPhase::Checking, percent);
        }
        if (Clock::now() - m_lastPump >= kPumpInterval) {
            m_ui.Pump();
            m_lastPump = Clock::now();
        }
    }

    void WipeBuffer()
    {
        if (m_plain) WipeBytes(m_plain, m_plainSize);
    }

    void Verify()
    {
        Open();
        Progress(0, m_info.size);
        std::array<uint8_t, kSealedHeaderSize> start{};
        size_t headerRead = ReadFull(start.data(), kHeaderSize);
        const HeaderParseResult parsed = ParseContainerHeader(start.data(), headerRead);
        switch (parsed.status) {
            case HeaderStatus::Ok:
                break;
            case HeaderStatus::NotContainer:
                Found(ReportCode::NotAContainer);
            case HeaderStatus::Truncated:
                DamagedAt(headerRead, parsed.reason);
            case HeaderStatus::BadMethod:
                DamagedAt(kMethodAt, parsed.reason);
            case HeaderStatus::Inconsistent:
                DamagedAt(InconsistentAt(parsed.header), parsed.reason);
        }
        const ContainerHeader& header = parsed.header;
        const CipherMethod method = *MethodFromNumber(header.method);
        m_ui.SetCurrentMethod(header.method);
        BatchReport intact;
        intact.actual = static_cast<uint64_t>(header.method);
        if (method != CipherMethod::Sealed) {
            if (MethodTakesPassword(method))
                FindPassword([&](const std::string& candidate) {
                    return PasswordMatchesHeader(header, candidate);
                });
            // Of the older bodies only Hex has a form to check: digits.
            if (method == CipherMethod::Hex) CheckHexBody();
            Progress(m_info.size, m_info.size);
            Found(ReportCode::VerifiedHeader, intact);
        }

        headerRead += ReadFull(start.data() + kHeaderSize, kSealedHeaderSize - kHeaderSize);
        const SealedHeaderParseResult sealed = ParseSealedHeader(start.data(), headerRead);
        if (sealed.status == SealedHeaderStatus::Truncated) DamagedAt(headerRead, sealed.reason);
        if (!sealed.Ok()) {
            const uint64_t at = start[kSealedVersionAt] != kSealedFormatVersion ? kSealedVersionAt
                                : start[kSealedKdfAt] != kSealedKdfArgon2id13   ? kSealedKdfAt
                                                                                : kSealedOpslimitAt;
            DamagedAt(at, sealed.reason);
        }
        const SealedKey* key = nullptr;
        FindPassword([&](const std::string& candidate) {
            key = m_ctx.sealedKeys.ForDecryption(candidate, sealed.header);
            if (!key) throw std::bad_alloc();
            return SealedKeyMatches(sealed.header, *key);
        });
        CheckSealedBody(*key, sealed.header);
        Progress(m_info.size, m_info.size);
        Found(ReportCode::VerifiedWhole, intact);
    }

    // Every character of a Hex body must be a hexadecimal digit.
    void CheckHexBody()
    {
        const size_t piece = std::max<size_t>(m_ctx.chunkSize, 4096);
        uint8_t* data = m_ctx.in[0].Room(piece);
        uint64_t offset = kHeaderSize;
        for (;;) {
            size_t got = 0;
            Check(m_files.Read(m_source, m_listed, data, piece, got));
            if (got == 0) return;
            for (size_t i = 0; i < got; ++i) {
                const uint8_t c = data[i];
                const uint8_t lower = static_cast<uint8_t>(c | 0x20);
                if (static_cast<uint8_t>(c - '0') >= 10 && static_cast<uint8_t>(lower - 'a') >= 6)
                    DamagedAt(offset + i, "the Hex body holds a character that is not a digit");
            }
            offset += got;
            Progress(offset, m_info.size);
        }
    }

    // Opens every chunk of the body in memory, whole chunks at a time; the
    // first that fails (or the end that is missing) is where the damage is.
    void CheckSealedBody(const SealedKey& key, const SealedHeader& header)
    {
        std::unique_ptr<BodyTransform> decrypt = MakeSealedDecryptor(key, header);
        const size_t piece = kSealedChunkStored * kSealedChunksPerRead;
        uint8_t* data = m_ctx.in[0].Room(piece);
        m_plain = m_ctx.out[0].Room(piece);
        m_plainSize = piece;
        uint64_t offset = kSealedHeaderSize;  // where the next chunk starts
        size_t held = 0;                      // bytes of `data` not yet fed
        for (;;) {
            const size_t got = ReadFull(data + held, piece - held);
            held += got;
            size_t at = 0;
            for (; held - at >= kSealedChunkStored; at += kSealedChunkStored) {
                decrypt->Update(data + at, kSealedChunkStored, m_plain);
                if (!decrypt->Ok()) DamagedAt(offset, decrypt->Error());
                offset += kSealedChunkStored;
            }
            std::copy(data + at, data + held, data);
            held -= at;
            Progress(offset + held, m_info.size);
            if (got == 0) break;
        }
        // What is left is the last chunk, shorter than a full one.
        decrypt->Update(data, held, m_plain);
        decrypt->Finish(m_plain);
        if (!decrypt->Ok()) DamagedAt(offset, decrypt->Error());
        WipeBuffer();
    }

    BatchContext& m_ctx;
    BatchFrontEnd& m_ui;
    FileSystem& m_files;
    size_t m_index;
    std::string m_listed;
    FileHandle m_source;
    FileInfo m_info;
    std::string m_password;
    uint8_t* m_plain = nullptr;  // decrypted bytes, wiped when the file is done
    size_t m_plainSize = 0;
    int m_percent = -1;
    Clock::time_point m_lastPump = Clock::now();
};

}  // namespace

FileResult VerifyOneFile(BatchContext& context, size_t index, const std::string& path)
{
    return Verification(context, index, path).Run();
}

}  // namespace sealer
