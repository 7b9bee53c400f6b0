/*
 * Carries termination signals from signal context into the Qt event loop. The handler writes the
 * signal number as one byte to a socket pair, a notifier wakes on the other end, and readPipe()
 * emits it. The pair is a global because a plain signal handler gets no object pointer, so the
 * code supports one instance at a time.
 */
#include "platform/Unix_Signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
int g_pipe[2] = {-1, -1};

void handler(int sig)
{
    // write() may be called in a signal handler, emitting a Qt signal may not.
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Default actions come back before the descriptors close, so that a later signal does not
    // write to a closed one.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::signal(sig, SIG_DFL);
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void TerminationSignals::readPipe()
{
    unsigned char b = 0;
    // One byte per activation; bytes still waiting make the notifier fire again.
    if (::read(g_pipe[0], &b, 1) == 1)
        emit terminationRequested(b);
}

} // namespace platform
