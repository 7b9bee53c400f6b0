#pragma once
// Datagrams sent in one go. Every system call costs far more than the few
// bytes of a poll it carries; the engine tick sends hundreds of polls, and
// the receive drains answer many datagrams at once. While a batch scope is
// open, the senders queue their IPv4 datagrams here and the scope's end
// hands them to the system in as few calls (sendmmsg) as there are runs of
// one socket, in the order they were queued, each datagram with the bytes
// and the destination it was given. A datagram the system refuses is
// reported to its sender (the failure function), once the batch is out.
//
// Any pump of the event loop (a wait, a pause, a modal box) sends what is
// queued first and suspends the batch for its length (the wait helper does
// this): what a sender waits for is never held back behind the wait.
// Outside a scope, Queue answers false and the caller sends at once.
#include <QtGlobal>
#include <vector>

namespace platform {

class TDatagramBatch {
public:
    using TFailure = void (*)(void* sender);

    // Opens a batch; nested scopes join the outermost one, whose end sends.
    class TScope {
    public:
        TScope();
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;
    };

    // Queues a datagram for the socket Fd to Address (IPv4, host byte
    // order) and Port; false when no batch is open (nothing queued).
    static bool Queue(int fd, quint32 address, quint16 port, const char* data, int length, void* sender,
        TFailure failure);
    static bool IsOpen();
    // Sends everything queued now (a batch stays open).
    static void Flush();
    // The sender is being freed: its queued datagrams still go, unreported.
    static void Forget(void* sender);
    // Datagrams queued and not sent yet.
    static int Pending();

    // The wait helper's side: a pump sends the queue and suspends the open
    // batch until it ends (Resume gets what Suspend returned).
    static int Suspend();
    static void Resume(int depth);
};

} // namespace platform
