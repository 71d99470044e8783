#pragma once
// Echo turned off on a terminal for as long as the object lives. The saved
// settings come back when it ends, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT arrive meanwhile: the handler restores them and the signal then ends
// the process as it would have without the handler. One object at a time.

#include <csignal>
#include <iterator>

namespace sealer {

class TerminalEchoOff {
public:
    explicit TerminalEchoOff(int tty);
    ~TerminalEchoOff();
    TerminalEchoOff(const TerminalEchoOff&) = delete;
    TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    bool m_silenced = false;
    struct sigaction m_previous[std::size(kSignals)] = {};
    bool m_replaced[std::size(kSignals)] = {};
};

}  // namespace sealer
