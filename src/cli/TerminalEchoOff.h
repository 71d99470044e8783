#pragma once
// Echo turned off on a terminal for as long as the object lives. The saved
// settings come back when it ends, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT arrive meanwhile: the handler restores them and the signal then ends
// the process as it would have without the handler. One object at a time.

#include "sys/Status.h"

#include <csignal>
#include <iterator>

namespace sealer {

class TerminalEchoOff {
public:
    explicit TerminalEchoOff(int tty);
    ~TerminalEchoOff();
    TerminalEchoOff(const TerminalEchoOff&) = delete;
    TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

    // Ok once echo is off; else why the terminal would not turn it off (then
    // nothing typed may be read as a secret: it would be shown).
    const Status& Silenced() const { return m_silenced; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    Status m_silenced;
    struct sigaction m_previous[std::size(kSignals)] = {};
    bool m_replaced[std::size(kSignals)] = {};
};

}  // namespace sealer
