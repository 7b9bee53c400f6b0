// The unit message frame: the three send paths, the receive entry with its
// dispatch to the handlers, the base senders and the emulator entry.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Emulator.h"
#include "base/Unit_Identity.h"
#include "base/Unit_Status_Observers.h"

#include "base/Computer.h"
#include "base/Host_Name_Cache.h"
#include "util/Console.h"
#include "base/Unit_Factory.h"
#include "platform/Datagram_Batch.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "wire/Unit_Messages.h"

#include <QUdpSocket>

#include <array>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>

namespace {

// Keeps the receive depth right whatever a handler does.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }

private:
    int& m_depth;
};

// Asks the engine to count the node's idle ticks again on leaving.
class RecountOnExit {
public:
    explicit RecountOnExit(THierarchical_Render& node) : m_node(node) { }
    // In ReceiveDatagram this runs before the owner hold is released, since locals are destroyed
    // in reverse order.
    ~RecountOnExit() { m_node.Recount(); }

private:
    THierarchical_Render& m_node;
};

// The shared budget of paced fetches: a bucket that fills at the budget per
// engine tick, on the tick source, and holds at most one tick's worth.
int g_requestBudget = TAbstractQelUnit::DefaultRequestBudget;
// Fractional, so that calls closer together than one token's worth of time still add up.
double g_requestTokens = 0;
quint64 g_tokensFilledAt = 0;
// False before the first request and after SetRequestBudget; the next TakeRequestToken then starts
// with a full bucket.
bool g_tokensStarted = false;

bool TakeRequestToken()
{
    // A budget of zero or less means no limit, and the bucket is left untouched.
    if (g_requestBudget <= 0)
        return true;
    const quint64 now = platform::GetTickCount64();
    if (!g_tokensStarted) {
        g_tokensStarted = true;
        g_tokensFilledAt = now;
        g_requestTokens = g_requestBudget;
    } else if (now != g_tokensFilledAt) {
        const double tickMs = TickRate > 0 ? double(TickRate) : 100.0;
        // With a budget of 5 and a 100 ms tick, 40 ms add 40 * 5 / 100 = 2 tokens, so 1 left
        // becomes 3. After 300 ms the sum would be 16, but it is capped at 5, so a quiet spell
        // does not save up a burst.
        g_requestTokens = std::min(double(g_requestBudget),
            g_requestTokens + double(now - g_tokensFilledAt) * double(g_requestBudget) / tickMs);
        g_tokensFilledAt = now;
    }
    // A part of a token stays in the bucket and counts towards the next call.
    if (g_requestTokens < 1)
        return false;
    g_requestTokens -= 1;
    return true;
}

} // namespace

int TAbstractQelUnit::RequestBudget()
{
    return g_requestBudget;
}

void TAbstractQelUnit::SetRequestBudget(int perTick)
{
    // The bucket starts again full at the new budget instead of carrying over tokens gathered at
    // the old one.
    g_requestBudget = perTick;
    g_tokensStarted = false;
}

void TAbstractQelUnit::SendQueuedRequests()
{
    // The queue is tested first, so no token is spent when there is nothing to send. What the
    // budget does not cover waits for a later call, in its order.
    while (m_queuedRequests > 0 && TakeRequestToken()) {
        const char* entry = m_requestQueue.data() + m_requestQueueHead;
        // Each entry is a two-byte length, low byte first, and then the frame: 00 01 reads as 256.
        // The quint8 casts keep a byte such as 0x90 at 144 where char is signed.
        const int length = quint8(entry[0]) | (quint8(entry[1]) << 8);
        // Just the head moves on; sent entries stay in the vector until the queue runs empty and
        // is cleared below.
        m_requestQueueHead += size_t(2 + length);
        --m_queuedRequests;
        // Copied out: sending may run handlers that queue more.
        char frame[256];
        std::memcpy(frame, entry + 2, size_t(length));
        // Has to come after the copy, which reads from this storage, and before the send, which
        // may append new entries that a later clear would lose.
        if (m_queuedRequests == 0) {
            m_requestQueue.clear();
            m_requestQueueHead = 0;
        }
        // Unpaced, because its token is already taken; a paced send could put the frame back at
        // the end of the queue.
        SendPacket(frame, length, false);
    }
}

// ---- Sending ----------------------------------------------------------------

void TAbstractQelUnit::SetSocketBroadcast(QUdpSocket* socket, bool on)
{
    const int fd = int(socket->socketDescriptor());
    const int value = on ? 1 : 0;
    // The descriptor is -1 while the socket has no native handle, and then there is no option to
    // set.
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

// Plain-function callback for the batch, which hands back the unit pointer that TransmitDatagram
// gave to Queue.
void TAbstractQelUnit::BatchedSendFailed(void* unit)
{
    static_cast<TAbstractQelUnit*>(unit)->SendFailed();
}

qint64 TAbstractQelUnit::TransmitDatagram(QUdpSocket* socket, const char* data, int length,
    const QHostAddress& host, quint16 port)
{
    // Within an engine tick or a receive drain the datagram joins the batch
    // (a refusal reaches SendFailed when the batch goes out). A broadcast
    // goes at once: its sender switches broadcast on for that send only.
    bool ipv4 = false;
    // ipv4 comes back false for an address with no IPv4 form; such a datagram takes the direct
    // write below. A returned length therefore means sent or queued, and a queued one can still
    // fail later.
    const quint32 address = host.toIPv4Address(&ipv4);
    if (!m_broadcastTarget && platform::TDatagramBatch::IsOpen() && ipv4 && address != 0xFFFFFFFFu
        && socket->state() == QAbstractSocket::BoundState
        && platform::TDatagramBatch::Queue(int(socket->socketDescriptor()), address, port, data, length, this,
            &TAbstractQelUnit::BatchedSendFailed))
        return length;
    // Sent alone: whatever was queued goes first, in its order.
    platform::TDatagramBatch::Flush();
    if (!m_broadcastTarget)
        return socket->writeDatagram(data, length, host, port);
    SetSocketBroadcast(socket, true);
    const qint64 sent = socket->writeDatagram(data, length, host, port);
    SetSocketBroadcast(socket, false);
    return sent;
}

TAbstractQelUnit::TRemoteState TAbstractQelUnit::ResolveRemote()
{
    // m_remoteHost already holds the address and no lookup is needed.
    if (m_remoteResolved)
        return TRemoteState::Resolved;
    // A host name: the computer node's cache answers without waiting.
    if (!m_computer)
        return TRemoteState::Failed;
    const QByteArray name = m_ipAddress.trimmed();
    // On success the cache fills in m_remoteHost. m_remoteResolved is not set here, so each later
    // send asks the cache again.
    switch (m_computer->HostNames().Resolve(name, m_remoteHost)) {
    case THost_Name_Cache::TState::Resolved: return TRemoteState::Resolved;
    case THost_Name_Cache::TState::Pending: {
        int dropped = 0;
        if (m_computer->HostNames().TakeDropReport(name, dropped))
            Console().AddWarning(QByteArray::number(dropped) + " datagram(s) for " + m_ipAddress
                + " dropped: its host name is still being looked up");
        return TRemoteState::Pending;
    }
    case THost_Name_Cache::TState::Failed: break;
    }
    return TRemoteState::Failed;
}

// The answer is thrown away: the call is there to get the lookup going, so that the name may be
// ready by the time a frame has to leave.
void TAbstractQelUnit::StartHostNameLookup()
{
    QHostAddress ignored;
    if (!m_remoteResolved && m_hasClient && m_computer)
        m_computer->HostNames().Resolve(m_ipAddress.trimmed(), ignored);
}

bool TAbstractQelUnit::HostNameLookupRunning() const
{
    return !m_remoteResolved && m_computer && m_computer->HostNames().FirstLookupRunning(m_ipAddress.trimmed());
}

void TAbstractQelUnit::SendPacket(const char* frame, int length)
{
    SendPacket(frame, length, m_pacing > 0);
}

void TAbstractQelUnit::SendPacket(const char* frame, int length, bool paced)
{
    // Once something is queued, later paced frames line up behind it even if a token is free,
    // which keeps their order; the short circuit also saves that token. An unpaced frame overtakes
    // the queue. Frames over 256 bytes are not queued, since SendQueuedRequests copies each into a
    // 256-byte buffer.
    if (paced && length >= 0 && length <= 256 && (m_queuedRequests > 0 || !TakeRequestToken())) {
        // Low byte first, as SendQueuedRequests reads it: a length of 8 is stored as 08 00.
        m_requestQueue.push_back(char(length & 0xFF));
        m_requestQueue.push_back(char(length >> 8));
        m_requestQueue.insert(m_requestQueue.end(), frame, frame + length);
        ++m_queuedRequests;
        Wake(); // the ticks send it
        return;
    }
    // Here the frame leaves, in the order the unit takes it; a write of a
    // record may ask for reads of the record behind it.
    const std::vector<TRecordReadStamps::TReadsAsked> asked = m_recordReads.FrameSent(frame, length);
    if (m_isInBandChild)
        SendInBand(frame, length);
    else
        SendDirect(frame, length);
    // Asked after the frame has been handed on, so the reads follow the write. They pass through
    // SendPacket themselves and may be queued when pacing is on.
    for (const TRecordReadStamps::TReadsAsked& reads : asked)
        for (int i = 0; i < reads.Reads; ++i)
            RequestSlotConfiguration(reads.Slot);
}

int TAbstractQelUnit::BuildEmulatorPrefix(const QByteArray& address, const char* frame, int length, char* out,
    int capacity)
{
    // Address and frame together have to leave at least one byte of the buffer free; otherwise the
    // result is -1 and SendDirect reports the frame as too long.
    if (int(address.size()) + length > EmulatorPrefixBuffer - 1)
        return -1;
    return TUnit_Emulator::WritePrefix(address, frame, length, out, capacity);
}

void TAbstractQelUnit::SendDirect(const char* frame, int length)
{
    auto& sinks = UnitEventSinks();
    // Counts the bare frame, without the emulator prefix. The frame of an in-band child is counted
    // here on its master, with the wrapper included.
    if (sinks.AddBytesSent)
        sinks.AddBytesSent(length);
    if (!m_hasClient || !m_clientOpen)
        return;
    switch (ResolveRemote()) {
    case TRemoteState::Resolved: break;
    // The frame is dropped, not kept for when the name is known; ResolveRemote does the reporting.
    case TRemoteState::Pending: return;
    case TRemoteState::Failed: SendFailed(); return;
    }
    qint64 sent;
    if (IsEmulated()) {
        static char buffer[EmulatorPrefixBuffer];
        const int n = BuildEmulatorPrefix(m_ipAddress, frame, length, buffer, sizeof buffer);
        if (n < 0) {
            Console().AddError("Frame for emulated unit " + m_ipAddress + " too long, not sent");
            return;
        }
        sent = TransmitDatagram(SharedClientSocket(), buffer, n, m_remoteHost, UnitPort);
    } else if (NatModeEnabled && m_computer && m_computer->ReplySocket()) {
        // In NAT mode the frame leaves from the socket that takes the replies, so a translating
        // router sees both directions on one local port. Without such a socket the shared one is
        // used.
        sent = TransmitDatagram(m_computer->ReplySocket(), frame, length, m_remoteHost, UnitPort);
    } else {
        sent = TransmitDatagram(SharedClientSocket(), frame, length, m_remoteHost, UnitPort);
    }
    // Covers failures known at once; a batched datagram reports its failure through
    // BatchedSendFailed.
    if (sent < 0)
        SendFailed();
}

void TAbstractQelUnit::SendFailed()
{
    // Tested before the state is set below: the first failure writes just the console line, and a
    // further one while the state is still failed adds the local record too.
    if (m_connectionState == csConnectionFailed)
        AddLocalMachineRecord(33, 3, -1, "IP Addressing Error",
            "During an attempt scan for an Kova unit using the IP Address \"" + m_ipAddress
                + "\", a connectivity error occured. The local computer either a) unable to find the IP Address "
                  "within its local network, b) unable to perform or resolve the DNS entry or c) an unspecified "
                  "network error.");
    Console().AddError("Major Connection Fault (" + m_ipAddress
        + ") - Destination unreachable. Possibly illegal IP Address specified, or DNS look-up failed.");
    m_connectionState = csConnectionFailed;
    m_status = QByteArrayLiteral("Connection Failed");
    SetAlarmState(4);
}

// Builds the wrapped frame in this unit's m_forwardBuffer and returns its full length, or -1 if
// the inner frame is too long or the wrapper cannot be encoded. The next call overwrites the
// buffer.
int TAbstractQelUnit::WrapInBand(const char* frame, int length)
{
    if (length < 0 || length > MaxInnerFrame)
        return -1;
    char* out = m_forwardBuffer.data();
    const quint32 serial = m_inBandSerial;
    if (EncodeMessage(UnitMessages::InBandWrapper, &serial, 1, out, ForwardBufferSize) < 0)
        return -1;
    // High byte first, the order in which ReceiveDatagram reads the word. An inner frame of 8
    // bytes gives 12, written 00 0C; one of 300 bytes gives 304, written 01 30.
    out[6] = char((length + 4) >> 8); // the word counts the inner frame
    out[7] = char((length + 4) & 0xFF);
    std::memcpy(out + UnitMessages::InBandWrapper.Length, frame, size_t(length));
    return length + UnitMessages::InBandWrapper.Length;
}

void TAbstractQelUnit::SendInBand(const char* frame, int length)
{
    if (!m_master)
        return;
    const int n = WrapInBand(frame, length);
    if (n < 0) {
        Console().AddError("In-band frame of " + QByteArray::number(length) + " bytes for "
            + m_shortDescription + " is longer than the forwarding buffer allows, not sent");
        return;
    }
    // Goes straight to the master's SendDirect, because the child's SendPacket has already done
    // the pacing and noted the frame in its record stamps.
    m_master->SendDirect(m_forwardBuffer.data(), n);
}

void TAbstractQelUnit::SendLayout(const TMessageLayout& layout, std::initializer_list<quint32> values)
{
    if (!m_hasClient || !m_clientOpen)
        return;
    // The same 256 bytes as the longest frame the request queue accepts.
    char frame[256];
    const int n = EncodeMessage(layout, values.begin(), int(values.size()), frame, sizeof frame);
    if (n < 0) {
        Console().AddError(QByteArray("Could not build message ") + layout.Name);
        return;
    }
    SendPacket(frame, n);
}

void TAbstractQelUnit::SendCommand(const TMessageLayout& layout, std::initializer_list<quint32> values)
{
    // Checked here as well as in SendLayout, so that a sign-in is not dropped over a command that
    // could not leave.
    if (!m_hasClient || !m_clientOpen)
        return;
    SendLayout(layout, values);
    // A command that restarts or clears the unit ends its sign-in.
    if (RequiresAuthentication() && m_authenticated)
        DropSignIn();
}

void TAbstractQelUnit::RequestIdentity() { SendLayout(UnitMessages::RequestIdentity); }
void TAbstractQelUnit::RequestTime() { SendLayout(UnitMessages::RequestTime); }

void TAbstractQelUnit::RequestStatus(bool record)
{
    SendLayout(UnitMessages::RequestStatus);
    if (record) {
        // Holds at most MaxPollTicks send times; the oldest goes first when it is full.
        if (m_pollTicks.size() >= MaxPollTicks)
            m_pollTicks.removeFirst();
        m_pollTicks.append(platform::GetTickCount64());
    }
}

// True lets the caller use the answer. On false the answer is out of date and has to be ignored;
// the reads asked for here bring a newer one.
bool TAbstractQelUnit::TakeRecordAnswer(int slot)
{
    const TRecordReadStamps::TVerdict verdict = m_recordReads.Answer(slot);
    if (verdict.Take)
        return true;
    if (verdict.Tell)
        Console().AddLine("Slot " + QByteArray::number(slot) + " record from " + m_ipAddress
            + " answered a read sent before the record was written: read again");
    for (int i = 0; i < verdict.ReadsAgain; ++i)
        RequestSlotConfiguration(slot);
    return false;
}

void TAbstractQelUnit::RequestSlotConfiguration(int slot)
{
    // The slot travels as one byte, so it wraps at 256: slot -1 goes out as 255. The other senders
    // that take a slot do the same.
    SendLayout(UnitMessages::RequestSlotConfiguration, { quint32(quint8(slot)) });
}

void TAbstractQelUnit::SendTime()
{
    if (!m_hasClient || !m_clientOpen)
        return;
    const QDate d = m_kovaTime.date();
    const QTime t = m_kovaTime.time();
    // The year is sent as its distance from 2000, so 2000 to 2255 gives 0 to 255 and 2024 goes out
    // as 24. A time outside that range is reported and not sent.
    if (!m_kovaTime.isValid() || d.year() < 2000 || d.year() > 2255) {
        Console().AddError("Range check error: unit time " + m_kovaTime.toString(Qt::ISODate).toLatin1()
            + " cannot be sent to " + m_ipAddress);
        return;
    }
    SendLayout(UnitMessages::SendTime,
        { quint32(t.second()), quint32(t.minute()), quint32(t.hour()), quint32(d.day()), quint32(d.month()),
            quint32(d.year() - 2000) });
}

void TAbstractQelUnit::Reboot()
{
    SendCommand(UnitMessages::Reboot);
}

void TAbstractQelUnit::RequestInBandResponses()
{
    if (!m_hasClient || !m_clientOpen)
        return;
    char frame[8];
    EncodeMessage(UnitMessages::RequestInBandResponses, nullptr, 0, frame, sizeof frame);
    // Bypasses SendPacket, so this request is neither paced, nor wrapped for a master, nor noted
    // in the record stamps.
    SendDirect(frame, sizeof frame);
}

void TAbstractQelUnit::ForceCardType(int slot, int cardType)
{
    SendCommand(UnitMessages::ForceCardType, { quint32(quint8(slot)), quint32(quint8(cardType)) });
}

void TAbstractQelUnit::RequestConnectionState() { SendLayout(UnitMessages::RequestConnectionState); }

void TAbstractQelUnit::RequestAlarmBits(int slot)
{
    SendLayout(UnitMessages::RequestAlarmBits, { quint32(quint8(slot)) });
}

void TAbstractQelUnit::IdentifyUnit()
{
    SendCommand(UnitMessages::IdentifyUnit);
}

void TAbstractQelUnit::RequestSipStatistics(int slot)
{
    SendLayout(UnitMessages::RequestSipStatistics, { quint32(quint8(slot)) });
}

void TAbstractQelUnit::EraseUnit()
{
    SendCommand(UnitMessages::EraseUnit);
}

void TAbstractQelUnit::EraseMcu()
{
    SendCommand(UnitMessages::EraseMcu);
}

void TAbstractQelUnit::RequestAuthChallenge() { SendLayout(UnitMessages::RequestAuthChallenge); }

void TAbstractQelUnit::SendAuthResponse(const QByteArray& body)
{
    if (!m_hasClient || !m_clientOpen)
        return;
    char frame[208];
    // The body follows the layout as raw bytes. If encoding fails nothing is sent, and
    // CheckSignInRetry goes on to repeat the exchange or time it out.
    const int n = EncodeMessage(UnitMessages::SendAuthResponse, nullptr, 0, frame, sizeof frame, body.constData(),
        int(body.size()));
    if (n > 0)
        SendPacket(frame, n);
}

void TAbstractQelUnit::SendSignOut() { SendLayout(UnitMessages::SendSignOut); }

// ---- Receiving --------------------------------------------------------------

void TAbstractQelUnit::PauseReception()
{
    m_paused = true;
    m_pauseDeadline = platform::GetTickCount64() + PauseDuration;
}

void TAbstractQelUnit::ReceiveDatagram(TDatagramStream& stream)
{
    if (m_paused) {
        // Datagrams that arrive during the pause, up to and including the deadline itself, are
        // dropped and not kept. The first one after it ends the pause and is handled normally.
        if (platform::GetTickCount64() <= m_pauseDeadline)
            return;
        m_paused = false;
    }
    DepthGuard depth(m_rxDepth);
    platform::TOwnerHold hold(this); // a handler may pump or delete the unit
    // What the reply changed may give the next ticks work.
    const RecountOnExit recount(*this);
    auto& sinks = UnitEventSinks();
    if (sinks.AddBytesReceived)
        sinks.AddBytesReceived(stream.Size());

    // Not always 0: HandleInBandReply passes a stream that stands at an inner frame, so the header
    // offsets below count from here.
    const int start = stream.Position();
    if (!HasFrameMagic(stream.Current(), stream.Remaining())) {
        Console().AddError("Received UDP packet which did not contain correct status header");
        BadHeaderReceived();
        return;
    }
    if (stream.Remaining() < FrameHeaderSize) {
        Console().AddError("Received malformed UDP packet from " + m_ipAddress + ": "
            + QByteArray::number(stream.Remaining()) + " bytes, shorter than a frame header");
        return;
    }
    const quint8 type = quint8(stream.Data()[start + 5]);
    // High byte first: 01 30 reads as 304.
    const quint16 word = quint16((quint8(stream.Data()[start + 6]) << 8) | quint8(stream.Data()[start + 7]));
    // Handlers begin right behind the header; one that needs the start of the frame steps back by
    // FrameHeaderSize.
    stream.Seek(start + FrameHeaderSize);
    m_replySeen = true;
    Dispatch(type, word, stream);
    // Looked at after the handler has run, so a short payload is reported here but not held back
    // from the handler.
    if (stream.Malformed())
        Console().AddError("Received malformed UDP packet of type " + QByteArray::number(type) + " from "
            + m_ipAddress + ": the payload is shorter than its message");
    // The unit is answering: a record whose last write nothing may bring any
    // more is read again.
    for (const TRecordReadStamps::TReadsAsked& asked : m_recordReads.UnitAnswered())
        for (int i = 0; i < asked.Reads; ++i)
            RequestSlotConfiguration(asked.Slot);
}

const TUnit_Reply_Table& TAbstractQelUnit::BaseReplies()
{
    using U = TAbstractQelUnit;
    using S = TDatagramStream;
    // Handlers that take only the stream.
#define ON(handler) [](U& u, quint8, quint16, S& s) { u.handler(s); }
    struct TRow {
        quint8 Type;
        TUnit_Reply_Table::TRow Row;
    };
    static const TRow rows[] = {
        { 0, { "Identity", &UnitMessages::IdentityReply, [](U& u, quint8, quint16, S& s) {
                  u.HandleIdentity(s);
                  // A cut-off identity neither marks the unit as identified nor makes it active.
                  if (s.Malformed())
                      return;
                  if (IsRefusedSerialNumber(u.m_serialNumber)) {
                      // With the serial number empty, SendLockQuery and HandleLockBroadcast leave
                      // the unit alone, and it is not set active by this reply.
                      u.m_serialNumber.clear();
                      UnitIdentityChanged();
                  } else {
                      u.m_identitySeen = true;
                      u.SetActive(true);
                  }
              } } },
        { 1, { "UnitTime", &UnitMessages::TimeReply, ON(HandleUnitTime) } },
        { 2, { "Status", nullptr, [](U& u, quint8, quint16, S& s) {
                  // Handled before the reply is read, while the state still shows that the unit
                  // had been unreachable.
                  if (u.m_connectionState == csUnreachable)
                      u.ConnectionRestored();
                  u.SetActive(true);
                  u.HandleStatusReply(s);
                  u.m_status = QByteArrayLiteral("Connected");
                  // Comes last, so observers see the unit with the reply and the status text
                  // already applied.
                  u.StatusObservers().Notify(u);
              } } },
        { 12, { "ReprogramProgress", nullptr, ON(HandleReprogramProgress) } },
        { 13, { "ReprogramResult", nullptr, ON(HandleReprogramResult) } },
        { 14, { "UnitLog", nullptr, [](U& u, quint8, quint16 word, S& s) { u.HandleReply14(word, s); } } },
        { 15, { "InBandRequest", &UnitMessages::InBandWrapper,
                  [](U&, quint8, quint16, S& s) { s.Skip(qMin(5, s.Remaining())); } } }, // ignored
        { 16, { "InBandReply", &UnitMessages::InBandReply, [](U& u, quint8, quint16 word, S& s) {
                   // A word of 0 is ignored without looking for a child.
                   if (word != 0)
                       u.HandleInBandReply(s);
               } } },
        { 42, { "ConnectionState", nullptr, ON(HandleConnectionState) } },
        { 100, { "AuthChallenge", nullptr, ON(HandleAuthChallenge) } },
        { 101, { "AuthResult", nullptr, ON(HandleAuthResult) } },
        { 104, { "SignedOut", nullptr, ON(HandleSignedOut) } },
        // Accepted and ignored.
        { 6, { "Ignored", nullptr, nullptr } },
        { 28, { "Ignored", nullptr, nullptr } },
        { 41, { "Ignored", nullptr, nullptr } },
        { 46, { "Ignored", nullptr, nullptr } },
        { 47, { "Ignored", nullptr, nullptr } },
        { 59, { "Ignored", nullptr, nullptr } },
        // The base class's empty handlers.
        { 19, { "Unused", nullptr, nullptr } },
        { 30, { "Unused", nullptr, nullptr } },
        { 31, { "Unused", nullptr, nullptr } },
        { 32, { "Unused", nullptr, nullptr } },
    };
#undef ON
    // Reply types whose meaning each family gives in its own table (the
    // configuration and its acknowledgement, the card and SIP tables, the
    // statistics, ...): a unit whose family does not answer one takes it
    // in silence, without a beep.
    static const quint8 familyTypes[] = { 3, 5, 8, 9, 10, 18, 20, 21, 23, 24, 25, 26, 27, 29, 40, 44, 45, 48, 52,
        57, 60, 61, 62, 66, 71, 74, 76, 77, 78, 98 };
    // Built once, on the first call, from the two static lists above. A row with a meaning but no
    // handler is what makes Dispatch accept a type in silence.
    static const TUnit_Reply_Table table = [] {
        TUnit_Reply_Table t;
        for (quint8 type : familyTypes)
            t.Add(type, TUnit_Reply_Table::FamilyReplyMeaning, nullptr);
        for (const TRow& r : rows)
            t.Add(r.Type, r.Row.Meaning, r.Row.Handler, r.Row.Layout);
        return t;
    }();
    return table;
}

void TAbstractQelUnit::Dispatch(quint8 type, quint16 word, TDatagramStream& stream)
{
    // Three outcomes: a type without a meaning beeps, one with a meaning but no handler is
    // ignored, and the rest run their handler. With the base table, type 4 beeps, type 6 is silent
    // and type 1 goes to HandleUnitTime.
    const TUnit_Reply_Table::TRow& row = Replies().Row(type);
    if (!row.Meaning)
        Beep();
    else if (row.Handler)
        row.Handler(*this, type, word, stream);
}

void TAbstractQelUnit::HandleInBandReply(TDatagramStream& stream)
{
    static const TMessageField& serialField = MessageField(UnitMessages::InBandReply, "InBandSerialNumber");
    static const TMessageField& innerField = MessageField(UnitMessages::InBandReply, "InnerFrame");
    // Field offsets count from the start of the frame, while the stream already stands behind its
    // header.
    const int frameStart = stream.Position() - FrameHeaderSize;
    bool ok = false;
    const quint32 serial = ReadMessageField(stream, frameStart, serialField, &ok);
    if (!ok) {
        // Skips one byte more than is left, an overrun meant for the Malformed check in
        // ReceiveDatagram.
        stream.Skip(stream.Remaining() + 1);
        return;
    }
    stream.Seek(frameStart + innerField.Offset);
    TAbstractQelUnit* child = m_factory ? m_factory->FindInBandChild(serial) : nullptr;
    if (!child) {
        Console().AddError("Received UDP in-band packet. Destination serial no. not found!");
        return;
    }
    // The inner frame is the child's; its problems are reported by the child.
    TDatagramStream inner(stream.Data(), stream.Size(), stream.Position());
    // The inner frame passes through the child's whole receive path, with its own pause, depth and
    // header checks. The separate stream keeps the child's read position apart from this one.
    child->ReceiveDatagram(inner);
    stream.Seek(stream.Size());
}

// ---- Emulator entry ---------------------------------------------------------

void TAbstractQelUnit::EmulatorRequest(TDatagramStream& stream, const char*& reply, int& length)
{
    // Cleared first, so each early return below means that there is no reply.
    length = 0;
    reply = nullptr;
    if (stream.Remaining() < FrameHeaderSize || !HasFrameMagic(stream.Current(), stream.Remaining()))
        return;
    const quint8 type = quint8(stream.Current()[5]);
    stream.Skip(FrameHeaderSize);
    if (type == 0) {
        // Points into the unit's own buffer rather than a copy, so the caller has to use it before
        // m_emulatedIdentity changes.
        reply = m_emulatedIdentity.data();
        length = int(m_emulatedIdentity.size());
        return;
    }
    // Note the order: EmulateRequest takes the length before the reply pointer, the reverse of
    // this method.
    EmulateRequest(type, stream, length, reply);
}

// The base answers nothing here; a length of 0 with a null pointer stands for no reply.
void TAbstractQelUnit::EmulateRequest(quint8, TDatagramStream&, int& length, const char*& reply)
{
    length = 0;
    reply = nullptr;
}
