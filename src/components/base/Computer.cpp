/*
 * Receives UDP datagrams on a reply port and an emulator port and routes them by address text.
 * Both sockets are bound through one helper, and their readers share one batched drain loop. A
 * reply goes to the unit the index holds for its address, or on to a signal when the sender is
 * unknown. An emulator request from this machine is answered by an emulated unit, and the answer
 * is sent to that unit's address on the reply port. Registering a unit installs a callback that
 * keeps the index in step with its address, and a destroying flag stops routing during teardown.
 */
#include "base/Computer.h"

#include "util/Console.h"
#include "util/uIPUtils.h"
#include "base/Unit_Factory.h"
#include "platform/Datagram_Batch.h"
#include "platform/Tick_Source.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

const char* const TComputer::SecondInstanceMessage
    = "Another instance of the Quintara GUI is open, please close down this instance before attempting to open another.";
const char* const TComputer::PictureFileName = "Computer - 32x32.bmp";

namespace {
// Datagrams read in one system call.
constexpr int ComputerReceiveSlots = 64;
} // namespace

// The slots lie one after another in Bytes, each as long as the drain's buffer size. Slot i has
// its sender in From[i] and its length in Headers[i]. The struct must stay at one address while a
// drain uses it, because the headers point into it.
struct TComputer::TReceiveSlots {
    std::vector<char> Bytes;
    std::array<mmsghdr, ComputerReceiveSlots> Headers {};
    std::array<iovec, ComputerReceiveSlots> Parts {};
    std::array<sockaddr_in, ComputerReceiveSlots> From {};
};

// The host name cache is built from *m_resolver, so m_resolver has to be declared before
// m_hostNames in the class; members are initialised in declaration order.
TComputer::TComputer(QObject* owner, std::unique_ptr<THost_Resolver> resolver)
    : THierarchical_Render(owner)
    , m_resolver(resolver ? std::move(resolver) : std::make_unique<TSystem_Host_Resolver>())
    , m_hostNames(*m_resolver)
{
    m_primaryAddress = ActualPrimaryIPAddress();
}

TComputer::~TComputer()
{
    // Set before anything else is torn down, so that the drain loops and both routing methods stop
    // at once.
    m_destroying = true;
    // Units keep their address callbacks only while registered.
    for (TAbstractQelUnit* unit : std::as_const(m_registered))
        unit->SetAddressChangedCallback(nullptr);
    m_registered.clear();
    m_index.clear();
}

bool TComputer::OpenServers()
{
    m_serverError.clear();
    // The emulator port is tried only when the reply port is open, so replyOpen also tells below
    // which of the two sockets failed.
    const bool replyOpen = OpenReplySocket();
    if (!replyOpen || !StartEmulator()) {
        QUdpSocket* failed = replyOpen ? m_emulatorSocket : m_replySocket;
        const quint16 port = replyOpen ? EmulatorPortNumber : ReplyPortNumber;
        if (!failed || failed->error() == QAbstractSocket::AddressInUseError) {
            m_serverError = SecondInstanceMessage;
        } else {
            // The reason is copied while the socket still exists; CloseServers below deletes it.
            const QByteArray reason = failed->errorString().toLocal8Bit();
            Console().AddError("Cannot open UDP port " + QByteArray::number(port) + ": " + reason);
            m_serverError = "The network port " + QByteArray::number(port)
                + " could not be opened, so units cannot be reached: " + reason;
        }
        // After a failure neither socket stays open, so a later call starts again from nothing.
        CloseServers();
        return false;
    }
    return true;
}

void TComputer::CloseServers()
{
    // The null pointers make a second call harmless and let BindServer create new sockets later.
    delete m_replySocket;
    m_replySocket = nullptr;
    delete m_emulatorSocket;
    m_emulatorSocket = nullptr;
}

bool TComputer::ServersOpen() const
{
    // Only the reply socket counts here, since the emulator can be stopped on its own while the
    // servers are open.
    return m_replySocket && m_replySocket->state() == QAbstractSocket::BoundState;
}

bool TComputer::BindServer(QUdpSocket*& socket, quint16 port, void (TComputer::*reader)())
{
    // The reader is connected only when the socket is created. A socket that was closed and is
    // bound again keeps that one connection, so its reader does not run twice per notification.
    if (!socket) {
        socket = new QUdpSocket(this);
        connect(socket, &QUdpSocket::readyRead, this, reader);
    }
    if (socket->state() == QAbstractSocket::BoundState)
        return true;
    // DontShareAddress makes the bind fail when another process holds the port, which is how
    // OpenServers notices a second instance.
    return socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}

bool TComputer::OpenReplySocket()
{
    // Taken before BindServer changes the state, so the buffer is set and its warning given once
    // per binding, not on every call.
    const bool wasBound = m_replySocket && m_replySocket->state() == QAbstractSocket::BoundState;
    if (!BindServer(m_replySocket, ReplyPortNumber, &TComputer::ReadReplySocket))
        return false;
    // 800 units answering at once overflow the default buffer.
    if (!wasBound) {
        m_replySocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
        // The system may grant less than was asked for without reporting an error, so the size is
        // read back.
        const int got = m_replySocket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
        if (got < ReceiveBufferBytes)
            Console().AddWarning("The reply socket's receive buffer holds only " + QByteArray::number(got)
                + " bytes (the system limit net.core.rmem_max is below " + QByteArray::number(ReceiveBufferBytes)
                + "); replies may be lost when many units answer at once");
    }
    return true;
}

bool TComputer::StartEmulator()
{
    if (!BindServer(m_emulatorSocket, EmulatorPortNumber, &TComputer::ReadEmulatorSocket))
        return false;
    // Every emulated rack's full refresh arrives here at once too.
    m_emulatorSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    return true;
}

void TComputer::StopEmulator()
{
    // The object is kept with its reader connection; StartEmulator only has to bind it again.
    if (m_emulatorSocket)
        m_emulatorSocket->close();
}

bool TComputer::EmulatorRunning() const
{
    return m_emulatorSocket && m_emulatorSocket->state() == QAbstractSocket::BoundState;
}

void TComputer::PlaceAtRandom()
{
    auto* rng = QRandomGenerator::global();
    // bounded(700) gives 0 to 699 and bounded(500) gives 0 to 499, so the node's top left corner
    // is never negative.
    SetBounds(int(rng->bounded(700)), int(rng->bounded(500)), 100, 100);
    SetVisible(true);
}

QByteArray TComputer::ActualPrimaryIPAddress()
{
    QByteArray found;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        // Interfaces that are down and the loopback are passed over. The first IPv4 address of the
        // first interface left that has one wins, in the order the system lists them.
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                found = e.ip().toString().toLatin1();
                // Leaves only the address loop; the check on found below ends the interface loop.
                break;
            }
        if (!found.isEmpty())
            break;
    }
    // Without a usable interface the result is the loopback address, so callers never get an empty
    // text.
    if (found.isEmpty())
        found = "127.0.0.1";
    m_primaryAddress = found;
    return found;
}

bool TComputer::IsLocalAddress(const QByteArray& text)
{
    // Every datagram of an unknown sender asks: listing the interfaces each
    // time would cost a round of system calls per datagram.
    const quint64 now = platform::GetTickCount64();
    // The separate flag forces the first listing, whatever the tick count is. After a listing at
    // tick 5000, a call at 14999 still uses the set and one at 15000 lists again. An address the
    // machine gains in between is unknown until then.
    if (!m_localAddressesListed || now - m_localAddressesAt >= LocalAddressRefreshMs) {
        m_localAddresses.clear();
        for (const QHostAddress& a : m_resolver->LocalAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                m_localAddresses.insert(a.toString().toLatin1());
        m_localAddressesAt = now;
        m_localAddressesListed = true;
    }
    return m_localAddresses.contains(text);
}

// ---- Address index ----------------------------------------------------------

void TComputer::RegisterUnit(TAbstractQelUnit* unit)
{
    if (!unit)
        return;
    // When two units share an address the first one registered keeps the index entry. The later
    // one is still recorded in m_registered and gets the callback, so it is indexed once it moves
    // to a free address.
    const QByteArray key = unit->IPAddress();
    if (!m_index.contains(key))
        m_index.insert(key, unit);
    // Registering a unit again must not add a second destroyed connection, hence the check.
    if (!m_registered.contains(unit)) {
        m_registered.insert(unit);
        // A unit freed while registered leaves nothing behind here.
        connect(unit, &QObject::destroyed, this, [this, unit] { ForgetUnit(unit); });
    }
    unit->SetAddressChangedCallback(
        [this](TAbstractQelUnit* u, const QByteArray& o, const QByteArray& n) { UnitAddressChanged(u, o, n); });
}

void TComputer::UnitAddressChanged(TAbstractQelUnit* unit, const QByteArray& oldText, const QByteArray& newText)
{
    auto it = m_index.find(oldText);
    if (it != m_index.end() && it.value() == unit)
        m_index.erase(it);
    if (!m_index.contains(newText))
        m_index.insert(newText, unit);
}

void TComputer::UnregisterUnit(TAbstractQelUnit* unit)
{
    if (!unit)
        return;
    // Callback and signal are cut first, so a later address change or deletion of the unit no
    // longer reaches this object.
    unit->SetAddressChangedCallback(nullptr);
    disconnect(unit, &QObject::destroyed, this, nullptr);
    auto it = m_index.find(unit->IPAddress());
    if (it != m_index.end() && it.value() == unit)
        m_index.erase(it);
    ForgetUnit(unit);
}

void TComputer::ForgetUnit(TAbstractQelUnit* unit)
{
    // Also runs from the destroyed signal, when the unit's derived parts are already gone. The
    // pointer may therefore only be compared here, never dereferenced.
    m_registered.remove(unit);
    // Never leave an entry behind that still points at the unit.
    for (auto i = m_index.begin(); i != m_index.end();) {
        if (i.value() == unit)
            i = m_index.erase(i);
        else
            ++i;
    }
}

TAbstractQelUnit* TComputer::FindUnitByIPAddress(const QByteArray& text) const
{
    // The text must match the key exactly, blanks included; an address not in the index gives
    // nullptr.
    return m_index.value(text, nullptr);
}

// ---- Receiving --------------------------------------------------------------

template <typename Handler>
void TComputer::Drain(QUdpSocket* socket, int bufferSize, Handler&& handler)
{
    // The answers the handlers send go out together when the drain ends.
    platform::TDatagramBatch::TScope batch;
    // Every pending datagram is read straight from the descriptor, many per
    // system call, into fixed buffers (no allocation per datagram). A
    // handler may let events (and so this reader) run again: a nested drain
    // reads into buffers of its own.
    TReceiveSlots& room = ReceiveSlotsAt(m_drainDepth, bufferSize);
    // Lowers the depth on every way out, including the early returns. The depth is raised after
    // the buffers are picked and before a handler runs, so a nested drain gets the next set.
    struct TDepth {
        int& Depth;
        ~TDepth() { --Depth; }
    } depth { ++m_drainDepth };
    const int fd = int(socket->socketDescriptor());
    char peerText[INET_ADDRSTRLEN];
    for (;;) {
        bool more = true;
        // Tested again before each batch, because a handler may have closed the socket or begun
        // teardown.
        while (more && fd >= 0 && !m_destroying && socket->state() == QAbstractSocket::BoundState) {
            for (int i = 0; i < ComputerReceiveSlots; ++i) {
                // With a buffer size of 1024, slot 3 begins at byte 3072.
                room.Parts[size_t(i)] = iovec { room.Bytes.data() + size_t(i) * size_t(bufferSize), size_t(bufferSize) };
                // The kernel writes the name length and flags back into the header, so each one is
                // set up anew before every call.
                std::memset(&room.Headers[size_t(i)], 0, sizeof room.Headers[size_t(i)]);
                room.Headers[size_t(i)].msg_hdr.msg_name = &room.From[size_t(i)];
                room.Headers[size_t(i)].msg_hdr.msg_namelen = sizeof room.From[size_t(i)];
                room.Headers[size_t(i)].msg_hdr.msg_iov = &room.Parts[size_t(i)];
                room.Headers[size_t(i)].msg_hdr.msg_iovlen = 1;
            }
            const int got = ::recvmmsg(fd, room.Headers.data(), ComputerReceiveSlots, MSG_DONTWAIT, nullptr);
            if (got < 0) {
                // A signal interrupted the call before it read anything; more is still true, so
                // the read is repeated.
                if (errno == EINTR)
                    continue;
                break;
            }
            // A short read emptied the queue.
            more = got == ComputerReceiveSlots;
            for (int i = 0; i < got && !m_destroying; ++i) {
                const sockaddr_in& from = room.From[size_t(i)];
                if (!inet_ntop(AF_INET, &from.sin_addr, peerText, sizeof peerText))
                    peerText[0] = 0;
                // The data and the peer text are valid only during this call: the next datagram
                // overwrites peerText and the next batch reuses the slots.
                handler(room.Bytes.data() + size_t(i) * size_t(bufferSize), int(room.Headers[size_t(i)].msg_len),
                    peerText, int(std::strlen(peerText)), quint32(ntohl(from.sin_addr.s_addr)),
                    quint16(ntohs(from.sin_port)));
            }
        }
        // ... then one read through the socket object re-arms its read
        // notification; a datagram that arrived just now is taken there,
        // into a buffer of its own, and the fast reads go on after it.
        if (m_destroying || socket->state() != QAbstractSocket::BoundState)
            return;
        // A buffer on the stack, so a drain nested in the handler cannot overwrite the datagram
        // being handled.
        char late[ReplyBufferSize];
        const int lateSize = qMin(bufferSize, int(sizeof late));
        QHostAddress host;
        quint16 port = 0;
        const qint64 n = socket->readDatagram(late, lateSize, &host, &port);
        // Nothing is waiting any more, which is the normal end of a drain. After a successful read
        // the loop goes back to the batched reads.
        if (n < 0)
            return;
        const QByteArray text = host.toString().toLatin1();
        bool ok = false;
        const quint32 v4 = host.toIPv4Address(&ok);
        handler(late, int(n), text.constData(), int(text.size()), ok ? v4 : 0u, port);
    }
}

TComputer::TReceiveSlots& TComputer::ReceiveSlotsAt(int depth, int bufferSize)
{
    // The vector holds pointers, so when a nested drain makes it grow, the sets that outer drains
    // are using stay where they are.
    while (int(m_receiveSlots.size()) <= depth)
        m_receiveSlots.push_back(std::make_unique<TReceiveSlots>());
    TReceiveSlots& room = *m_receiveSlots[size_t(depth)];
    const size_t bytes = size_t(bufferSize) * ComputerReceiveSlots;
    // The storage only grows, and one set serves both sockets. The reply socket needs 64 x 8192 =
    // 524288 bytes, the emulator socket 64 x 1024 = 65536.
    if (room.Bytes.size() < bytes)
        room.Bytes.resize(bytes);
    return room;
}

void TComputer::ReadReplySocket()
{
    Drain(m_replySocket, ReplyBufferSize,
        [this](const char* data, int size, const char* peer, int peerLength, quint32 v4, quint16 port) {
            RouteReply(data, size, peer, peerLength, v4, port);
        });
}

namespace {

quint64 ThreadCpuNs()
{
    // Processor time of the calling thread, so time spent waiting is not counted. 2 s and 500 ns
    // give 2000000500.
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return quint64(t.tv_sec) * 1000000000u + quint64(t.tv_nsec);
}

} // namespace

void TComputer::ReadEmulatorSocket()
{
    const quint64 start = ThreadCpuNs();
    Drain(m_emulatorSocket, EmulatorBufferSize,
        [this](const char* data, int size, const char* peer, int peerLength, quint32, quint16) {
            ++m_emulatorRequests;
            RouteEmulatorRequest(data, size, peer, peerLength);
        });
    m_emulatorCpuNs += ThreadCpuNs() - start;
}

bool TComputer::SplitPrefix(const char*& data, int& size, const char*& addr, int& addrLength)
{
    if (size < 1)
        return false;
    const int n = quint8(data[0]);
    if (n > MaxPrefixAddress || n + 1 > size)
        return false;
    addr = data + 1;
    addrLength = n;
    data += 1 + n;
    size -= 1 + n;
    return true;
}

namespace {

bool IsLoopbackText(const char* text, int length)
{
    // The sender text with surrounding blanks trimmed begins "127.".
    while (length > 0 && *text == ' ') {
        ++text;
        --length;
    }
    return length >= 4 && std::memcmp(text, "127.", 4) == 0;
}

} // namespace

bool TComputer::UnitAddressOf(TDatagramAddress& d)
{
    // Datagrams of emulated units (from a "127." sender) carry the unit's
    // address in front of the frame; others belong to their sender.
    if (!IsLoopbackText(d.Address, d.AddressLength))
        return true;
    const char* peer = d.Address;
    const int peerLength = d.AddressLength;
    if (SplitPrefix(d.Frame, d.FrameSize, d.Address, d.AddressLength))
        return true;
    Console().AddError("Received malformed UDP packet from " + QByteArray(peer, peerLength)
        + ": bad emulator address prefix");
    return false;
}

void TComputer::RouteReply(const char* data, int size, const char* peerText, int peerTextLength, quint32 peerIPv4,
    quint16 peerPort)
{
    if (m_destroying)
        return;
    ++m_datagrams;
    TDatagramAddress d { data, size, peerText, peerTextLength };
    if (!UnitAddressOf(d))
        return;
    const char* frame = d.Frame;
    const int frameSize = d.FrameSize;
    // Is 0 without a prefix, otherwise 1 plus the address length. The unit gets the whole datagram
    // with the stream placed at the frame.
    const int frameStart = int(frame - data);
    // The key wraps the received bytes without copying them, which is enough for a lookup but must
    // not be stored.
    TAbstractQelUnit* unit = m_index.value(QByteArray::fromRawData(d.Address, d.AddressLength), nullptr);
    if (unit) {
        TDatagramStream stream(data, size, frameStart);
        unit->ReceiveDatagram(stream);
        return;
    }

    // An unknown sender.
    const int headerEnd = frameStart + qMin(frameSize, 8);
    const QByteArray peerString(peerText, peerTextLength);
    if (IsLocalAddress(peerString))
        return; // our own broadcasts
    const QHostAddress peer(peerIPv4);
    // The size test has to come first, as it guards the read of frame[5].
    if (frameSize >= 6 && quint8(frame[5]) == 72 && m_factory) {
        for (int i = 0; i < m_factory->Kova_Unit_Count(); ++i) {
            TAbstractQelUnit* u = m_factory->GetUnit(i);
            if (!u)
                continue;
            // Each unit gets a stream of its own, so every handler starts right behind the header.
            TDatagramStream stream(data, size, headerEnd);
            u->HandleLockBroadcast(peer, peerPort, stream);
        }
    }
    // The signal carries a copy of the bytes, so a listener may keep them after the receive buffer
    // is reused. It is sent even when the units were given the datagram above.
    emit unknownSenderDatagram(peer, peerPort, QByteArray(data, size), headerEnd);
}

bool TComputer::IsLoopbackPeer(const char* peerText, int peerTextLength)
{
    // inet_pton needs a terminated string and the peer text comes with a length, hence the copy.
    // Empty or overlong text counts as not loopback.
    char text[INET6_ADDRSTRLEN + 1];
    if (peerTextLength <= 0 || peerTextLength >= int(sizeof text))
        return false;
    std::memcpy(text, peerText, size_t(peerTextLength));
    text[peerTextLength] = 0;
    in_addr v4 {};
    if (inet_pton(AF_INET, text, &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (inet_pton(AF_INET6, text, &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

void TComputer::DropForeignEmulatorRequest(const char* peerText, int peerTextLength)
{
    ++m_foreignRequests;
    ++m_foreignSinceWarning;
    const quint64 now = platform::GetTickCount64();
    // The first dropped request is reported at once with a count of 1. If 40 more follow within 10
    // s they stay silent, and the next one after that reports 41.
    if (m_foreignWarned && now - m_foreignWarningTick < ForeignRequestWarningMs)
        return;
    Console().AddWarning("Emulator request from " + QByteArray(peerText, peerTextLength)
        + " dropped: only this computer may use the emulator port ("
        + QByteArray::number(m_foreignSinceWarning) + " dropped since the last warning)");
    m_foreignWarned = true;
    m_foreignWarningTick = now;
    m_foreignSinceWarning = 0;
}

void TComputer::RouteEmulatorRequest(const char* data, int size, const char* peerText, int peerTextLength)
{
    if (m_destroying)
        return;
    // Checked on the real sender, before the prefix replaces the address with the one the datagram
    // claims.
    if (!IsLoopbackPeer(peerText, peerTextLength)) {
        DropForeignEmulatorRequest(peerText, peerTextLength);
        return;
    }
    TDatagramAddress d { data, size, peerText, peerTextLength };
    if (!UnitAddressOf(d))
        return;
    TAbstractQelUnit* unit = m_index.value(QByteArray::fromRawData(d.Address, d.AddressLength), nullptr);
    // Only an emulated unit is answered for: the answer goes to the unit's
    // address, and a real rack must never receive an emulated reply.
    if (!unit || !unit->IsEmulated())
        return;
    const QByteArray address(d.Address, d.AddressLength); // the unit may change while it answers
    TDatagramStream stream(data, size, int(d.Frame - data));
    const char* reply = nullptr;
    int length = 0;
    unit->EmulatorRequest(stream, reply, length);
    if (length <= 0 || !reply)
        return;
    char* out = m_answerBuffer.data();
    // Puts the unit's address in front of the reply, the form UnitAddressOf takes apart again when
    // the answer arrives on the reply socket. A negative n means no datagram was built.
    const int n = TAbstractQelUnit::BuildEmulatorPrefix(address, reply, length, out, int(m_answerBuffer.size()) - 1);
    if (n < 0 || n > 10000) {
        Console().AddError("Emulator answer for " + address + " is too long, not sent");
        return;
    }
    const TIPv4Value to = ParseIPv4Text(address.trimmed(), TIPTextForm::FourFields);
    if (!m_emulatorSocket || !to.Valid)
        return;
    // Within a drain, the answer joins its batch.
    if (!platform::TDatagramBatch::Queue(int(m_emulatorSocket->socketDescriptor()), to.HostOrder(), ReplyPortNumber,
            out, n, nullptr, nullptr))
        m_emulatorSocket->writeDatagram(out, n, QHostAddress(to.HostOrder()), ReplyPortNumber);
}

// ---- Node operations ----------------------------------------------------------

bool TComputer::HitTest(int x, int y)
{
    // Both edges count as inside: Left 10 and Width 100 accept x from 10 to 110. A miss also ends
    // a drag in progress.
    if (x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height())
        return true;
    m_dragging = false;
    return false;
}

bool TComputer::MouseDown(TMouseButton button, int, int x, int y)
{
    // Other buttons are accepted too, but only the left one starts a drag.
    if (button == mbLeft) {
        m_dragging = true;
        m_pressX = x;
        m_pressY = y;
    }
    return true;
}

bool TComputer::MouseMove(int, int dx, int dy)
{
    if (!m_dragging)
        return false;
    // dx and dy are steps since the last move, so they add up without using the press position.
    MoveBy(dx, dy);
    return true;
}

bool TComputer::MouseUp(TMouseButton, int, int, int)
{
    m_dragging = false;
    return true;
}
