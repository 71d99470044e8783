#pragma once
// A front end that stands between a file's work and the real one while the
// file is done ahead of its turn, as one of a group: it keeps what the work
// tells, to be handed on in order once the files before it are told, and it
// answers no question. A file that needs the user (a password, whether to
// replace a file) is done again on its own, in its turn.

#include "engine/BatchFrontEnd.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sealer {

class RecordingFrontEnd final : public BatchFrontEnd {
public:
    explicit RecordingFrontEnd(BatchFrontEnd& real) : m_real(real) {}

    // True once the work asked the user anything.
    bool NeedsUser() const { return m_needsUser; }

    // Hands everything kept to the real front end, in the order it came.
    void Replay()
    {
        for (const Event& event : m_events) {
            switch (event.type) {
                case Type::FileStarted:
                    m_real.FileStarted(event.index, event.kind);
                    break;
                case Type::Method:
                    m_real.SetCurrentMethod(event.value);
                    break;
                case Type::Progress:
                    m_real.SetProgress(event.phase, event.value);
                    break;
                case Type::Report:
                    m_real.Report(event.report);
                    break;
            }
        }
        m_events.clear();
    }

    bool ConfirmEncrypt() override { return Asked(); }
    bool ConfirmReplace(const std::string&, const std::string&) override { return Asked(); }
    bool AskPassword(const PasswordRequest&, std::string& password, bool& forBatch) override
    {
        password.clear();
        forBatch = false;
        return Asked();
    }
    void Report(const BatchReport& report) override { Keep({Type::Report, 0, {}, {}, 0, report}); }
    // A file of a group is never the first or the last thing of a batch.
    void BatchStarted(BatchKind) override {}
    void BatchEnded(BatchKind) override {}
    void FileStarted(size_t index, BatchKind kind) override
    {
        Keep({Type::FileStarted, index, kind, {}, 0, {}});
    }
    void SetCurrentMethod(int method) override { Keep({Type::Method, 0, {}, {}, method, {}}); }
    void SetProgress(BatchPhase phase, int percent) override
    {
        Keep({Type::Progress, 0, {}, phase, percent, {}});
    }
    // The batch, not the file's work, tells when a file is finished.
    void FileFinished(size_t, FileOutcome) override {}
    void Pump() override { m_real.Pump(); }
    bool StopRequested() override { return m_real.StopRequested(); }

private:
    enum class Type { FileStarted, Method, Progress, Report };
    struct Event {
        Type type = Type::Report;
        size_t index = 0;
        BatchKind kind = BatchKind::Encrypt;
        BatchPhase phase = BatchPhase::Transforming;
        int value = 0;
        BatchReport report;
    };

    void Keep(Event event) { m_events.push_back(std::move(event)); }

    bool Asked()
    {
        m_needsUser = true;
        return false;
    }

    BatchFrontEnd& m_real;
    std::vector<Event> m_events;
    bool m_needsUser = false;
};

}  // namespace sealer
