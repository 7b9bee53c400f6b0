#include "platform/Datagram_Batch.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <utility>

namespace platform {

namespace {

struct TQueuedDatagram {
    int Fd;
    sockaddr_in To;
    size_t Offset; // into the byte arena
    int Length;
    void* Sender;
    TDatagramBatch::TFailure Failure;
};

int g_batchDepth = 0;
std::vector<TQueuedDatagram> g_queue;
std::vector<char> g_bytes;
// The queues being sent (a failure report may pump and so send again).
std::vector<std::vector<TQueuedDatagram>*> g_sending;

// Most datagrams handed to the system in one call.
constexpr size_t MaxPerCall = 256;

// Sends Queue[First, End), all of one socket; the refused ones are added to
// Failed.
void SendRun(const std::vector<TQueuedDatagram>& queue, const std::vector<char>& bytes, size_t first, size_t end,
    std::vector<const TQueuedDatagram*>& failed)
{
    mmsghdr messages[MaxPerCall];
    iovec parts[MaxPerCall];
    while (first < end) {
        const size_t count = std::min(end - first, MaxPerCall);
        for (size_t i = 0; i < count; ++i) {
            const TQueuedDatagram& d = queue[first + i];
            parts[i].iov_base = const_cast<char*>(bytes.data() + d.Offset);
            parts[i].iov_len = size_t(d.Length);
            std::memset(&messages[i], 0, sizeof messages[i]);
            messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&d.To);
            messages[i].msg_hdr.msg_namelen = sizeof d.To;
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(queue[first].Fd, messages, unsigned(count), 0);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent > 0) {
            first += size_t(sent);
            continue;
        }
        // The first datagram of the rest was refused: it fails alone, as a
        // single send would have, and the others go on.
        failed.push_back(&queue[first]);
        ++first;
    }
}

} // namespace

TDatagramBatch::TScope::TScope()
{
    ++g_batchDepth;
}

TDatagramBatch::TScope::~TScope()
{
    if (g_batchDepth == 1)
        Flush();
    --g_batchDepth;
}

bool TDatagramBatch::IsOpen()
{
    return g_batchDepth > 0;
}

int TDatagramBatch::Pending()
{
    return int(g_queue.size());
}

bool TDatagramBatch::Queue(int fd, quint32 address, quint16 port, const char* data, int length, void* sender,
    TFailure failure)
{
    if (g_batchDepth <= 0 || fd < 0 || length < 0)
        return false;
    TQueuedDatagram d {};
    d.Fd = fd;
    d.To.sin_family = AF_INET;
    d.To.sin_port = htons(port);
    d.To.sin_addr.s_addr = htonl(address);
    d.Offset = g_bytes.size();
    d.Length = length;
    d.Sender = sender;
    d.Failure = failure;
    g_bytes.insert(g_bytes.end(), data, data + length);
    g_queue.push_back(d);
    return true;
}

void TDatagramBatch::Forget(void* sender)
{
    if (!sender)
        return;
    auto forget = [sender](std::vector<TQueuedDatagram>& queue) {
        for (TQueuedDatagram& d : queue)
            if (d.Sender == sender) {
                d.Sender = nullptr;
                d.Failure = nullptr;
            }
    };
    forget(g_queue);
    for (std::vector<TQueuedDatagram>* queue : g_sending)
        forget(*queue);
}

void TDatagramBatch::Flush()
{
    // A failure report may send again (queued while the batch is open).
    while (!g_queue.empty()) {
        std::vector<TQueuedDatagram> queue;
        std::vector<char> bytes;
        queue.swap(g_queue);
        bytes.swap(g_bytes);
        std::vector<const TQueuedDatagram*> failed;
        size_t first = 0;
        while (first < queue.size()) {
            size_t end = first + 1;
            while (end < queue.size() && queue[end].Fd == queue[first].Fd)
                ++end;
            SendRun(queue, bytes, first, end, failed);
            first = end;
        }
        // A sender freed by an earlier report is forgotten here too.
        g_sending.push_back(&queue);
        for (const TQueuedDatagram* d : failed)
            if (d->Sender && d->Failure)
                d->Failure(d->Sender);
        g_sending.pop_back();
        // The arenas keep their room for the next batch.
        if (g_queue.empty()) {
            queue.clear();
            bytes.clear();
            g_queue.swap(queue);
            g_bytes.swap(bytes);
        }
    }
}

int TDatagramBatch::Suspend()
{
    Flush();
    return std::exchange(g_batchDepth, 0);
}

void TDatagramBatch::Resume(int depth)
{
    Flush();
    g_batchDepth = depth;
}

} // namespace platform
