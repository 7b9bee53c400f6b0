/*
 * Sends a one-byte probe over the loopback and runs the event loop, round after round, until a
 * round adds nothing but the probe to the namespace's count of UDP datagrams sent. The constructor
 * narrows the calling thread to one processor and opens the probe socket that Settle needs; the
 * destructor gives that thread its processors back. An object is therefore made, used and
 * destroyed on one thread.
 */
#include "Settled_Wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in LoopbackAddress(quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The value under Name in the second of the two "Udp:" lines (names, values).
quint64 UdpCounter(const char* text, const char* name)
{
    // The kernel prints a line of names and below it a line of values, so the two are walked word
    // by word together: with "Udp: InDatagrams NoPorts" over "Udp: 12 3", NoPorts gives 3.
    const char* names = std::strstr(text, "Udp: ");
    const char* values = names ? std::strstr(names + 1, "Udp: ") : nullptr;
    if (!values)
        return 0;
    const size_t nameLength = std::strlen(name);
    const char* n = names + 4;
    const char* v = values + 4;
    while (*n == ' ' && *v == ' ') {
        ++n;
        ++v;
        const char* nameEnd = n;
        while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\n')
            ++nameEnd;
        if (size_t(nameEnd - n) == nameLength && std::strncmp(n, name, nameLength) == 0)
            return std::strtoull(v, nullptr, 10);
        n = nameEnd;
        while (*v && *v != ' ' && *v != '\n')
            ++v;
    }
    return 0;
}

} // namespace

TSettledWire::TSettledWire()
{
    // One processor: the datagrams sent meet in its receive queue in order.
    const int processor = sched_getcpu();
    if (processor >= 0 && sched_getaffinity(0, sizeof m_affinity, &m_affinity) == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    m_probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (m_probe >= 0 && ::bind(m_probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(m_probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // Any port but 0 tells Settle that the socket was opened and bound and that the system's
        // choice of port is known.
        m_port = ntohs(address.sin_port);
    }
}

TSettledWire::~TSettledWire()
{
    if (m_probe >= 0)
        ::close(m_probe);
    if (m_pinned)
        sched_setaffinity(0, sizeof m_affinity, &m_affinity);
}

quint64 TSettledWire::DatagramsSent() const
{
    char text[8192];
    const int file = ::open("/proc/self/net/snmp", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    ssize_t size = 0;
    for (ssize_t n; size < ssize_t(sizeof text) - 1 && (n = ::read(file, text + size, sizeof text - 1 - size)) > 0;)
        size += n;
    ::close(file);
    text[size > 0 ? size : 0] = '\0';
    return UdpCounter(text, "OutDatagrams");
}

bool TSettledWire::Probe(int waitMs)
{
    const sockaddr_in self = LoopbackAddress(m_port);
    const char mark = 'p';
    if (::sendto(m_probe, &mark, 1, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 1)
        return false;
    pollfd wait { m_probe, POLLIN, 0 };
    if (::poll(&wait, 1, waitMs) != 1)
        return false;
    char in[16];
    // Read until the non-blocking socket is empty, so that no probe left over can pass for the
    // next round's.
    while (::recv(m_probe, in, sizeof in, 0) > 0) {
    }
    return true;
}

bool TSettledWire::Settle()
{
    // Held on no processor (a system that refuses it), the probe still
    // shows what the system has delivered on the processor it leaves from.
    if (m_port == 0) {
        m_failure = "the probe socket could not be opened";
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const quint64 before = DatagramsSent();
        // At least 1 ms, since poll takes a negative time as no limit.
        if (!Probe(int(qMax<qint64>(1, TimeLimitMs - elapsed.elapsed())))) {
            m_failure = "the probe did not come back";
            return false;
        }
        QCoreApplication::processEvents();
        // The one more is the probe itself: from 40 to 41 the event loop sent nothing, at 43 it
        // sent two and another round follows. A count that cannot be read is 0 before and after,
        // which does not pass for rest.
        if (DatagramsSent() == before + 1)
            return true;
        if (elapsed.hasExpired(TimeLimitMs)) {
            m_failure = "datagrams still went out at every round";
            return false;
        }
    }
}
