/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a socket pair. The handler writes the signal
 * number to the write end. The read end goes to a QSocketNotifier through OnSignal, or to a loop
 * that polls fd(). The constructor saves each signal's earlier action, and the destructor puts
 * those back before it closes both ends.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Kept at file scope because a signal handler receives no object; it is -1 while no object holds a
// socket pair.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
    // errno is saved and put back so that the code the signal interrupted sees the value it had.
    const int saved = errno;
    const char byte = char(signal);
    // Non-blocking: a pipe full of earlier signals says enough already.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    m_read = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that one of these signals interrupts resume instead of
    // failing.
    action.sa_flags = SA_RESTART;
    static_assert(std::size(kSignals) == std::size(decltype(m_previous){}));
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (m_read < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_read);
}

void TerminationSignals::OnSignal(QObject* context, std::function<void()> handler) {
    if (m_read < 0)
        return;
    auto* notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, context);
    const int fd = m_read;
    QObject::connect(notifier, &QSocketNotifier::activated, context, [fd, handler = std::move(handler)] {
        char bytes[16];
        // Reads until the non-blocking socket is empty, so the notifier does not fire again for
        // bytes already seen. Signals that arrived together lead to one call of the handler.
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        handler();
    });
}
