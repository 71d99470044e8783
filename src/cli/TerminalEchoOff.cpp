#include "cli/TerminalEchoOff.h"

#include <cerrno>

#include <termios.h>

namespace sealer {

namespace {

// What the handler needs; set before the handler is installed.
volatile sig_atomic_t g_tty = -1;
termios g_saved{};

extern "C" void RestoreAndEnd(int signal)
{
    // tcsetattr and raise are async-signal-safe. SA_RESETHAND has put the
    // default action back; the raised signal is delivered when the handler
    // returns and ends the process with the status the signal gives.
    // Nothing is left to do when the settings cannot be restored: the
    // process ends either way.
    if (g_tty >= 0) (void)::tcsetattr(g_tty, TCSANOW, &g_saved);
    (void)::raise(signal);
}

}  // namespace

TerminalEchoOff::TerminalEchoOff(int tty)
{
    if (::tcgetattr(tty, &g_saved) != 0) {
        m_silenced = Status::Error(Status::Op::Open, "/dev/tty", errno);
        return;
    }
    g_tty = tty;
    struct sigaction action {};
    action.sa_handler = RestoreAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &m_previous[i]) != 0 ||
            m_previous[i].sa_handler == SIG_IGN)
            continue;
        m_replaced[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    termios silent = g_saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    if (::tcsetattr(tty, TCSANOW, &silent) != 0)
        m_silenced = Status::Error(Status::Op::Write, "/dev/tty", errno);
}

TerminalEchoOff::~TerminalEchoOff()
{
    if (g_tty < 0) return;
    // A destructor has no one to tell: what fails here stays as it is.
    if (m_silenced) (void)::tcsetattr(g_tty, TCSANOW, &g_saved);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (m_replaced[i]) (void)::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_tty = -1;
}

}  // namespace sealer
