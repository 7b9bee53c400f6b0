#pragma once
// The test's private network at rest: every UDP datagram this process has
// sent so far has reached its socket and been read there, and the event
// loop has run what reading it set off (a fake unit's answer to a request,
// the program's handling of that answer, the requests that handling sent)
// until nothing more goes out. A unit of the test that answers as it reads
// has then answered every request sent so far, and the program has taken in
// every answer: whatever the machine's load, no datagram is still on its way.
//
// How it knows. While the object lives the test's thread runs on one
// processor only. Every datagram it sends to an address of its private
// network (the loopback carries them all, a veth pair's addresses too, since
// they are the network's own) waits in that processor's one receive queue in
// the order it was sent, however late the system comes to it. A probe the
// object sends to a socket of its own leaves that queue after all of them:
// once the probe has arrived, each of them lies in its socket. A round is the
// probe and one run of the event loop; a round in which the network's count
// of datagrams sent (/proc/self/net/snmp, the namespace's own) grew by the
// probe alone sent nothing new, and every socket the event loop reads has
// read what the probe showed there: the wire is at rest.
#include <QtGlobal>

#include <sched.h>

class TSettledWire {
public:
    TSettledWire();
    ~TSettledWire();
    TSettledWire(const TSettledWire&) = delete;
    TSettledWire& operator=(const TSettledWire&) = delete;

    // Runs rounds until the wire is at rest. False, with the reason in
    // Failure(), when it was not within TimeLimitMs of real time (a unit
    // that never stops talking, a probe that never came back).
    bool Settle();
    const char* Failure() const { return m_failure; }
    static constexpr int TimeLimitMs = 10000;

private:
    bool Probe(int waitMs);
    quint64 DatagramsSent() const;

    int m_probe = -1;
    quint16 m_port = 0;
    cpu_set_t m_affinity {};
    bool m_pinned = false;
    const char* m_failure = "";
};
