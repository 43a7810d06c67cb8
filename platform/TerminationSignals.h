#pragma once

#include <QObject>

#include <csignal>
#include <functional>

/// While an object lives, SIGTERM, SIGINT and SIGHUP no longer end the process at once: each one makes
/// fd() readable, so that the program can end through its own close steps. One object at a time; the
/// actions the signals had before come back when it goes.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// Readable once one of the signals has come (for loops that are not Qt's); -1 when no pipe could be
    /// made, in which case the signals keep their default actions.
    int fd() const { return m_read; }
    /// Calls `handler` from the event loop of `context`'s thread for each signal that comes, also for one
    /// that came before the loop ran.
    void OnSignal(QObject* context, std::function<void()> handler);

private:
    int m_read = -1;
    struct sigaction m_previous[3] = {};
};
