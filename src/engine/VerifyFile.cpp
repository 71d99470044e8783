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
#include <functional>
#include <memory>
#include <new>
#include <optional>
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

// What verifying reports of a file whose reading ended early: the engine's
// own reasons as their reports, any other failure as unreadable. The user
// stopping the batch at the file's password prompt is the one that stops it.
struct VerifyEnding {
    Status::Reason reason;
    std::optional<ReportCode> code;  // nothing: no report
    bool stopsBatch;
};

constexpr VerifyEnding kVerifyEndings[] = {
    {Status::Reason::NotRegularFile, ReportCode::NotRegularFile, false},
    {Status::Reason::NotAContainer, ReportCode::NotAContainer, false},
    {Status::Reason::Damaged, ReportCode::DamagedAt, false},
    {Status::Reason::PasswordRejected, ReportCode::PasswordRejected, false},
    {Status::Reason::StoppedByUser, std::nullopt, true},
};

VerifyEnding VerifyEndingFor(const Status& status)
{
    for (const VerifyEnding& ending : kVerifyEndings)
        if (ending.reason == status.Why()) return ending;
    return {status.Why(), ReportCode::Unreadable, false};
}

class Verification {
public:
    Verification(BatchContext& context, size_t index, const std::string& listed)
        : m_ctx(context), m_ui(context.ui), m_files(context.files), m_index(index), m_listed(listed)
    {
    }

    // The password and what the batch's buffers hold of the file go with it.
    ~Verification()
    {
        WipeString(m_password);
        m_ctx.WipeBuffers();
    }
    Verification(const Verification&) = delete;
    Verification& operator=(const Verification&) = delete;

    FileResult Run()
    {
        m_ui.FileStarted(m_index, BatchKind::Verify);
        try {
            return Told(Verify());
        } catch (const std::bad_alloc& error) {
            BatchReport report;
            report.code = ReportCode::Unreadable;
            report.file = m_listed;
            report.status = Status::Error(Status::Op::Read, m_listed, ENOMEM);
            report.detail = error.what();
            m_ui.Report(report);
            return FileResult{FileOutcome::Reported, false};
        }
    }

private:
    // Tells the front end what the file was found to be, or why its reading
    // ended early (see kVerifyEndings).
    FileResult Told(Expected<BatchReport> verdict)
    {
        BatchReport report = std::exchange(m_ending, BatchReport{});
        if (verdict) {
            report = std::move(*verdict);
            report.file = m_listed;
            m_ui.Report(report);
            return FileResult{FileOutcome::Done, false};
        }
        const Status& status = verdict.status();
        const VerifyEnding ending = VerifyEndingFor(status);
        if (!ending.code) return FileResult{FileOutcome::Skipped, ending.stopsBatch};
        if (*ending.code == ReportCode::Unreadable) {
            report = BatchReport{};
            report.status = status;
        }
        report.code = *ending.code;
        report.file = m_listed;
        m_ui.Report(report);
        return FileResult{FileOutcome::Reported, ending.stopsBatch};
    }

    // Ends the reading for one of the engine's own reasons; `report` holds
    // what the file's report tells beside its code.
    Status Ends(Status::Reason reason, BatchReport report = {})
    {
        m_ending = std::move(report);
        return Status::Failure(Status::Op::Read, m_listed, reason, m_ending.detail);
    }

    Status DamagedAt(uint64_t offset, std::string why)
    {
        BatchReport report;
        report.actual = offset;
        report.detail = std::move(why);
        return Ends(Status::Reason::Damaged, report);
    }

    Status NotRegular(FileKind kind)
    {
        BatchReport report;
        report.kind = kind;
        return Ends(Status::Reason::NotRegularFile, report);
    }

    // The file, opened for reading only and never through a symbolic link.
    Status Open()
    {
        std::string path = m_listed;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const std::string name = NameOf(path);
        const Expected<const Directory*> opened = m_ctx.OpenDirectory(DirectoryOf(path));
        if (!opened) return opened.status();
        const Directory* dir = *opened;
        FileInfo entry;
        if (Status status = m_files.StatAt(*dir, name, entry); !status) return status;
        if (entry.kind != FileKind::Regular) return NotRegular(entry.kind);
        if (Status status = m_files.OpenForReading(*dir, name, m_source); !status) return status;
        if (Status status = m_files.Stat(m_source, m_listed, m_info); !status) return status;
        if (m_info.kind != FileKind::Regular) return NotRegular(m_info.kind);
        return Status::Ok();
    }

    // Reads `size` bytes unless the file ends first; how many.
    Expected<size_t> ReadFull(uint8_t* buffer, size_t size)
    {
        size_t total = 0;
        while (total < size) {
            size_t got = 0;
            if (Status status = m_files.Read(m_source, m_listed, buffer + total, size - total, got);
                !status)
                return status;
            if (got == 0) break;
            total += got;
        }
        return total;
    }

    // Whether a password opens the container (or why that could not be
    // found out).
    using Opens = std::function<Expected<bool>(const std::string&)>;

    // The password that opens this container: one of the batch's, or one the
    // user gives for it, as decryption finds it.
    Status FindPassword(const Opens& opens)
    {
        for (const std::string& known : m_ctx.batchPasswords.All()) {
            const Expected<bool> opened = opens(known);
            if (!opened || *opened) return opened.status();
        }
        if (m_ui.StopRequested()) return Ends(Status::Reason::StoppedByUser);
        PasswordRequest request;
        request.kind = BatchKind::Verify;
        request.file = m_listed;
        request.batchPasswordFailed = !m_ctx.batchPasswords.Empty();
        bool forBatch = false;
        const bool given = m_ui.AskPassword(request, m_password, forBatch);
        if (!given || m_ui.StopRequested()) return Ends(Status::Reason::StoppedByUser);
        // A password serves the others only once it has opened one.
        if (!m_password.empty()) {
            const Expected<bool> opened = opens(m_password);
            if (!opened) return opened.status();
            if (*opened) {
                if (forBatch) m_ctx.batchPasswords.Add(m_password);
                return Status::Ok();
            }
        }
        return Ends(Status::Reason::PasswordRejected);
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

    // What the container was found to be, when it was read to its end:
    // intact as far as its method can tell.
    Expected<BatchReport> Verify()
    {
        if (Status status = Open(); !status) return status;
        Progress(0, m_info.size);
        std::array<uint8_t, kSealedHeaderSize> start{};
        const Expected<size_t> got = ReadFull(start.data(), kHeaderSize);
        if (!got) return got.status();
        size_t headerRead = *got;
        const Expected<ContainerHeader> parsed = ParseContainerHeader(start.data(), headerRead);
        if (!parsed) {
            const Status& refused = parsed.status();
            switch (refused.Why()) {
                case Status::Reason::HeaderBadMethod:
                    return DamagedAt(kMethodAt, refused.Detail());
                case Status::Reason::HeaderInconsistent:
                    return DamagedAt(InconsistentAt(DecodeContainerHeader(start.data())),
                                     refused.Detail());
                case Status::Reason::HeaderTruncated:
                    return DamagedAt(headerRead, refused.Detail());
                default:
                    return Ends(Status::Reason::NotAContainer);
            }
        }
        const ContainerHeader& header = *parsed;
        const CipherMethod method = *MethodFromNumber(header.method);
        m_ui.SetCurrentMethod(header.method);
        BatchReport intact;
        intact.actual = static_cast<uint64_t>(header.method);
        if (method != CipherMethod::Sealed) {
            if (MethodTakesPassword(method)) {
                if (Status status = FindPassword([&](const std::string& candidate) {
                        return Expected<bool>(PasswordMatchesHeader(header, candidate));
                    });
                    !status)
                    return status;
            }
            // Of the older bodies only Hex has a form to check: digits.
            if (method == CipherMethod::Hex) {
                if (Status status = CheckHexBody(); !status) return status;
            }
            Progress(m_info.size, m_info.size);
            intact.code = ReportCode::VerifiedHeader;
            return intact;
        }

        const Expected<size_t> rest =
            ReadFull(start.data() + kHeaderSize, kSealedHeaderSize - kHeaderSize);
        if (!rest) return rest.status();
        headerRead += *rest;
        const Expected<SealedHeader> sealed = ParseSealedHeader(start.data(), headerRead);
        if (!sealed) {
            if (sealed.status().Why() == Status::Reason::HeaderTruncated)
                return DamagedAt(headerRead, sealed.status().Detail());
            const uint64_t at = start[kSealedVersionAt] != kSealedFormatVersion ? kSealedVersionAt
                                : start[kSealedKdfAt] != kSealedKdfArgon2id13   ? kSealedKdfAt
                                                                                : kSealedOpslimitAt;
            return DamagedAt(at, sealed.status().Detail());
        }
        const SealedKey* key = nullptr;
        if (Status status = FindPassword([&](const std::string& candidate) -> Expected<bool> {
                const Expected<const SealedKey*> derived =
                    m_ctx.sealedKeys.ForDecryption(candidate, *sealed);
                if (!derived) return OnFile(derived.status(), m_listed);
                key = *derived;
                return SealedKeyMatches(*sealed, *key);
            });
            !status)
            return status;
        if (Status status = CheckSealedBody(*key, *sealed); !status) return status;
        Progress(m_info.size, m_info.size);
        intact.code = ReportCode::VerifiedWhole;
        return intact;
    }

    // Every character of a Hex body must be a hexadecimal digit.
    Status CheckHexBody()
    {
        const size_t piece = std::max<size_t>(m_ctx.chunkSize, 4096);
        uint8_t* data = m_ctx.in[0].Room(piece);
        uint64_t offset = kHeaderSize;
        for (;;) {
            size_t got = 0;
            if (Status status = m_files.Read(m_source, m_listed, data, piece, got); !status)
                return status;
            if (got == 0) return Status::Ok();
            for (size_t i = 0; i < got; ++i) {
                const uint8_t c = data[i];
                const uint8_t lower = static_cast<uint8_t>(c | 0x20);
                if (static_cast<uint8_t>(c - '0') >= 10 && static_cast<uint8_t>(lower - 'a') >= 6)
                    return DamagedAt(offset + i,
                                     "the Hex body holds a character that is not a digit");
            }
            offset += got;
            Progress(offset, m_info.size);
        }
    }

    // Opens every chunk of the body in memory, whole chunks at a time; the
    // first that fails (or the end that is missing) is where the damage is.
    Status CheckSealedBody(const SealedKey& key, const SealedHeader& header)
    {
        std::unique_ptr<BodyTransform> decrypt = MakeSealedDecryptor(key, header);
        const size_t piece = kSealedChunkStored * kSealedChunksPerRead;
        uint8_t* data = m_ctx.in[0].Room(piece);
        uint8_t* plain = m_ctx.out[0].Room(piece);
        uint64_t offset = kSealedHeaderSize;  // where the next chunk starts
        size_t held = 0;                      // bytes of `data` not yet fed
        for (;;) {
            const Expected<size_t> got = ReadFull(data + held, piece - held);
            if (!got) return got.status();
            held += *got;
            size_t at = 0;
            for (; held - at >= kSealedChunkStored; at += kSealedChunkStored) {
                decrypt->Update(data + at, kSealedChunkStored, plain);
                if (!decrypt->Ok()) return DamagedAt(offset, decrypt->Error());
                offset += kSealedChunkStored;
            }
            std::copy(data + at, data + held, data);
            held -= at;
            Progress(offset + held, m_info.size);
            if (*got == 0) break;
        }
        // What is left is the last chunk, shorter than a full one.
        decrypt->Update(data, held, plain);
        decrypt->Finish(plain);
        if (!decrypt->Ok()) return DamagedAt(offset, decrypt->Error());
        return Status::Ok();
    }

    BatchContext& m_ctx;
    BatchFrontEnd& m_ui;
    FileSystem& m_files;
    size_t m_index;
    std::string m_listed;
    FileHandle m_source;
    FileInfo m_info;
    std::string m_password;
    // What the report of a file whose reading ended early tells beside its
    // code (see Ends).
    BatchReport m_ending;
    int m_percent = -1;
    Clock::time_point m_lastPump = Clock::now();
};

}  // namespace

FileResult VerifyOneFile(BatchContext& context, size_t index, const std::string& path)
{
    return Verification(context, index, path).Run();
}

}  // namespace sealer
