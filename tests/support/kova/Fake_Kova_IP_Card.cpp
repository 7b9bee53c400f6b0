/*
 * Answers the requests a unit sends to one IP card, from tables held in memory. The request type
 * selects a message layout, the layout's length decides whether enough bytes came, and a
 * range-checked index picks the table entry to store or encode. Uploads change the tables without
 * a reply, and later requests read them back. Packet counters are not stored: they are worked out
 * from the tick source and each stream's start time in m_clocks, which storing a stream and
 * clearing the statistics reset. Calls move on with the number of state replies sent, not with
 * time.
 */
#include "Fake_Kova_IP_Card.h"

#include "kova/Kova_Stream_Fields.h"
#include "platform/Tick_Source.h"
#include "util/uIPUtils.h"
#include "wire/Unit_Messages.h"

#include <algorithm>

namespace {

using namespace KovaStream;

// The request a type stands for, whose length tells how many bytes follow
// the slot.
const TMessageLayout* RequestLayout(quint8 type)
{
    // A type missing here gives null, which Answer turns into no reply. A type added here also
    // needs a case in Answer and a place in the rack's list of card requests, or it goes to the
    // built-in emulator instead.
    switch (type) {
    case 10: return &KovaMessages::RequestStreamEntry;
    case 11: return &KovaMessages::StreamEntryUpload;
    case 18: return &KovaMessages::RequestIPQuickStatistics;
    case 19: return &KovaMessages::ClearIPPerformanceStatistics;
    case 20: return &KovaMessages::RequestStreamAlarms;
    case 40: return &KovaMessages::RequestSipAddressBookEntry;
    case 41: return &KovaMessages::SipAddressBookUpload;
    case 45: return &KovaMessages::RequestLocalSipUser;
    case 46: return &KovaMessages::LocalSipUserUpload;
    case 47: return &KovaMessages::UploadSipServerAddress;
    case 48: return &KovaMessages::RequestSipServerAddress;
    case 49: return &KovaMessages::SendSipCallCommand;
    case 60: return &UnitMessages::RequestSipStatistics;
    case 62: return &KovaMessages::RequestStreamStatisticsEntry;
    case 63: return &KovaMessages::PingFromIPCard;
    case 66: return &KovaMessages::RequestPingResult;
    case 71: return &KovaMessages::RequestSapSessions;
    case 73: return &KovaMessages::UploadPortRanges;
    case 74: return &KovaMessages::RequestPortRanges;
    default: return nullptr;
    }
}

QByteArray ReadBytes(TDatagramStream& stream, int count)
{
    QByteArray out(count, '\0');
    stream.ReadBytes(out.data(), count);
    return out;
}

// Packets a second of an emulated stream, and the size of a packet when the
// entry leaves it to the card.
constexpr quint64 PacketsPerSecond = 250;
// At 250 packets a second this size makes a rate of 75000 in the statistics.
constexpr uint32_t AutomaticPacketSize = 300;

// A stream of the card's own starting table.
TKova_IP_Route StartingStream(int index, const char* name, uint32_t direction, uint32_t mode, uint32_t latency,
    uint16_t port, int audioSlot)
{
    TKova_IP_Route r;
    SetNumber(r, index);
    SetEnabled(r, -1);
    SetStreamType(r, TypeAudio);
    SetDirection(r, direction);
    SetCastingMode(r, Unicast);
    SetAddressingMode(r, mode);
    SetRxLatency(r, latency);
    SetQoS(r, 46);
    SetTTL(r, 64);
    SetIPAddress(r, IPTextToLongWord("127.0.0.3"));
    SetPort(r, port);
    SetChannel(r, audioSlot);
    SetName(r, name);
    return r;
}

TKOVA_Sap_Info_Struct Session(uint16_t id, const char* name, const char* origin, const char* encoding)
{
    TKOVA_Sap_Info_Struct s;
    s.Present = true;
    s.Identifier = id;
    s.SessionName = name;
    s.OriginAddress = origin;
    s.MediaType = 0;
    s.EncodingName = encoding;
    return s;
}

// Both ends can come up, so -2 and 2 give five possible values. The draws come from the caller's
// generator, so the order of requests decides which value lands where.
int Between(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

} // namespace

TFake_Kova_IP_Card::TFake_Kova_IP_Card(int slot, bool populated, const QByteArray& sipPassword)
    : m_slot(slot)
{
    const quint64 now = platform::GetTickCount64();
    for (int n = 0; n < Streams; ++n) {
        TKova_IP_Route& r = m_streams[size_t(n)];
        SetNumber(r, n);
        SetRxLatency(r, 50);
        SetTTL(r, 64);
        // With a start time of zero, the streams of a new card would show packets for the whole
        // time since tick zero.
        m_clocks[size_t(n)].Since = now;
    }
    if (populated) {
        m_streams[0] = StartingStream(0, "Studio Feed", Transmit, ModeIP, 50, 5004, 4);
        m_streams[1] = StartingStream(1, "Studio Return", Receive, ModeIP, 100, 5006, 5);
        m_streams[2] = StartingStream(2, "SIP Contribution", BiDirectional, ModeSIP, 200, 0, 3);
        SetSipUserIndex(m_streams[2], 1);
    }
    using namespace Kova_Message_Fields;
    for (int n = 0; n < LocalUsers; ++n) {
        TWire_Writer w(TKova_Local_SIP_User::Size);
        w.PutText(LocalSipUser[1], "user" + QByteArray::number(n) + "@kova.emulator");
        // The password is cut to one byte less than its field, so a long one cannot fill the field
        // to its end. The server record below takes it uncut.
        w.PutText(LocalSipUser[2], sipPassword.left(LocalSipUser[2].Size() - 1));
        m_users[size_t(n)] = DecodeLocalSipUser(w.Block());
    }
    m_server.ServerAddress = "sip.kova.emulator";
    m_server.Password = sipPassword;
    // The block must be filled from the start, because StreamStatistics decodes it for automatic
    // ports even when the unit has uploaded no ranges.
    m_portRanges = EncodePortRanges(DefaultPortRanges);
    m_sessions[0] = Session(0x2A51, "Studio A Mix", "127.0.0.20", "L24");
    m_sessions[1] = Session(0x2A52, "News Desk", "127.0.0.21", "L16");
    m_sessions[2] = Session(0x2A60, "Sports Commentary", "127.0.0.22", "L24");
}

// Both conditions matter: a SIP entry that is disabled cannot be dialled, and disabling one ends
// its call.
bool TFake_Kova_IP_Card::IsSipStream(const TKova_IP_Route& r)
{
    return Enabled(r) != 0 && AddressingMode(r) == ModeSIP;
}

QByteArray TFake_Kova_IP_Card::Answer(quint8 type, TDatagramStream& stream, std::mt19937& random,
    const std::function<void(const QByteArray&)>& note)
{
    const TMessageLayout* layout = RequestLayout(type);
    if (!layout)
        return QByteArray();
    // The layout's length counts the header and the slot byte, which are both consumed by now.
    const int need = layout->Length - FrameHeaderSize - 1; // after the slot
    // The cases below read without length checks of their own and rely on this one. A request that
    // is longer than needed passes, and its extra bytes stay unread.
    if (stream.Remaining() < need) {
        note("request " + QByteArray::number(type) + " for slot " + QByteArray::number(m_slot) + " carries "
            + QByteArray::number(stream.Remaining()) + " of its " + QByteArray::number(need)
            + " bytes after the slot; ignored");
        return QByteArray();
    }
    // Every request with an index names it in the byte after the slot.
    auto index = [&](int count, const char* what) {
        // The index byte is consumed even when it is refused, so the reads after it still start at
        // the right place. For streams the count is 32, so 31 passes and 32 gives -1.
        const int n = stream.ReadU8();
        if (n >= count) {
            note("request " + QByteArray::number(type) + " names " + what + " " + QByteArray::number(n)
                + ", outside 0-" + QByteArray::number(count - 1) + "; refused");
            return -1;
        }
        return n;
    };
    const quint32 slot = quint32(m_slot);
    switch (type) {
    case 10: {
        const int n = index(Streams, "stream");
        return n < 0 ? QByteArray() : EncodeMessage(KovaMessages::StreamEntryReply, { slot }, StreamEntry(n));
    }
    case 11: {
        const int n = index(Streams, "stream");
        // The entry is read whether or not the index is good, but only a good index lets it reach
        // the table.
        const QByteArray entry = ReadBytes(stream, KovaRoute::WireSize);
        if (n >= 0)
            StoreStream(n, entry);
        return QByteArray();
    }
    case 18:
        return EncodeMessage(KovaMessages::QuickStatisticsReply, { slot }, QuickStatistics(random));
    case 19:
        ClearStatistics();
        return QByteArray();
    case 20:
        return EncodeMessage(KovaMessages::StreamAlarmsReply, { slot }, StreamAlarms());
    case 40: {
        const int n = index(AddressBookEntries, "address-book entry");
        return n < 0 ? QByteArray() : EncodeMessage(KovaMessages::AddressBookReply, { slot }, AddressBookEntry(n));
    }
    case 41: {
        const int n = index(AddressBookEntries, "address-book entry");
        const QByteArray entry = ReadBytes(stream, 68);
        // The first four bytes of the 68 are dropped and the 64 address bytes kept.
        // AddressBookEntry puts them back at offset 4.
        if (n >= 0)
            m_book[size_t(n)] = entry.mid(4, 64);
        return QByteArray();
    }
    case 45: {
        const int n = index(LocalUsers, "local SIP user");
        return n < 0 ? QByteArray() : EncodeMessage(KovaMessages::LocalSipUserReply, { slot }, LocalUser(n));
    }
    case 46: {
        const int n = index(LocalUsers, "local SIP user");
        const QByteArray user = ReadBytes(stream, TKova_Local_SIP_User::Size);
        if (n >= 0)
            m_users[size_t(n)] = DecodeLocalSipUser(user);
        return QByteArray();
    }
    case 47:
        m_server = DecodeSipServerRecord(ReadBytes(stream, 109));
        return QByteArray();
    case 48:
        return EncodeMessage(KovaMessages::SipServerReply, { slot }, SipServer());
    case 49: {
        const int n = index(Streams, "stream");
        const int command = stream.ReadU8();
        if (n >= 0)
            CallCommand(n, command, note);
        return QByteArray();
    }
    case 60:
        return EncodeMessage(KovaMessages::SipStatisticsReply, { slot }, SipStatistics());
    case 62: {
        const int n = index(Streams, "stream");
        return n < 0 ? QByteArray()
                     : EncodeMessage(KovaMessages::StreamStatisticsReply, { slot, quint32(n) },
                           StreamStatistics(n, random));
    }
    case 63:
        // A new ping replaces the last one and restarts its time. Nothing runs in between:
        // PingResult works out the echoes from the elapsed time when request 66 asks.
        m_ping = DecodePingRequest(ReadBytes(stream, 7));
        m_pingSince = platform::GetTickCount64();
        m_pinged = true;
        return QByteArray();
    case 66:
        return EncodeMessage(KovaMessages::PingResultReply, { slot }, PingResult());
    case 71: {
        const int n = index(SapSessions, "SAP session");
        if (n < 0)
            return QByteArray();
        const TKOVA_Sap_Info_Struct& s = m_sessions[size_t(n)];
        // A session that is not present is still answered, with a flag of 0 and no record, while
        // an index outside the table gets no reply at all.
        return EncodeMessage(KovaMessages::SapSessionReply, { slot, quint32(n), s.Present ? 1u : 0u },
            s.Present ? EncodeSapSession(s) : QByteArray());
    }
    case 73:
        m_portRanges = ReadBytes(stream, 12);
        return QByteArray();
    case 74:
        return EncodeMessage(KovaMessages::PortRangesReply, { slot }, m_portRanges);
    // Types without a layout have returned above, so this is reached only if RequestLayout gains a
    // type that has no case here.
    default:
        return QByteArray();
    }
}

// ---- Tables the unit uploads ----------------------------------------------------------

QByteArray TFake_Kova_IP_Card::StreamEntry(int index) const
{
    return EncodeStreamEntry(m_streams[size_t(index)], index);
}

// Takes an uploaded entry of at least WireSize bytes. The number comes from the request's index,
// not from the entry, and the edit, delete and received marks are cleared so that they neither
// come back to the unit nor make an unchanged upload look like a new setting.
void TFake_Kova_IP_Card::StoreStream(int index, const QByteArray& wire)
{
    TKova_IP_Route r;
    std::copy(wire.begin(), wire.begin() + KovaRoute::WireSize, r.Data.begin());
    SetNumber(r, index);
    SetEdited(r, false);
    SetDeleteMark(r, false);
    r.Data[size_t(KovaRoute::ReceivedByte)] = 0;
    // Still the old entry at this point; the restart test needs it next to the new one. Uploading
    // an enabled stream again unchanged therefore leaves its counters running.
    TKova_IP_Route& stored = m_streams[size_t(index)];
    // A stream that starts, or starts again with other settings, counts anew.
    if (Enabled(r) != 0 && (Enabled(stored) == 0 || r.Data != stored.Data))
        m_clocks[size_t(index)].Since = platform::GetTickCount64();
    // A call ends with its stream.
    if (!IsSipStream(r))
        m_states[size_t(index)] = {};
    // Must come after the comparison above, which would otherwise find the entry equal to itself.
    stored = r;
}

QByteArray TFake_Kova_IP_Card::AddressBookEntry(int index) const
{
    TKova_SIP_Address_Book_Entry e;
    const QByteArray& stored = m_book[size_t(index)];
    // Empty means never uploaded. An upload of 64 zero bytes is not empty and comes back as zeros,
    // not as the default. The default is padded because the copy below takes exactly 64 bytes; for
    // index 252 it has 25 characters of text.
    const QByteArray text = stored.isEmpty()
        ? QByteArray("sip:user" + QByteArray::number(index) + "@kova.emulator").leftJustified(64, '\0')
        : stored;
    std::copy(text.begin(), text.begin() + 64, e.Data.begin() + 4);
    return EncodeAddressBookEntry(index, e);
}

QByteArray TFake_Kova_IP_Card::LocalUser(int index) const
{
    return EncodeLocalSipUser(index, m_users[size_t(index)]);
}

QByteArray TFake_Kova_IP_Card::SipServer() const
{
    return EncodeSipServerRecord(m_server);
}

// ---- SIP calls ----------------------------------------------------------------------------

void TFake_Kova_IP_Card::CallCommand(int index, int command,
    const std::function<void(const QByteArray&)>& note)
{
    TKova_Stream_Status& state = m_states[size_t(index)];
    // A hang-up is accepted in any state and on any kind of stream, so it comes before the SIP
    // check.
    if (command == 0) {
        state = {};
        return;
    }
    if (command != 1) {
        note("SIP call command " + QByteArray::number(command) + " for stream " + QByteArray::number(index)
            + " is neither a dial nor a hang-up; ignored");
        return;
    }
    if (!IsSipStream(m_streams[size_t(index)])) {
        note("dial on stream " + QByteArray::number(index) + ", which is no enabled SIP stream; ignored");
        return;
    }
    // A dial during a call that is trying or connected changes nothing and is not noted.
    if (state.CallState == 0) {
        state = { 2, 0, 0 }; // trying
        // Without this reset a second call on the same stream would skip "Trying", since the count
        // is left above zero by the first.
        m_clocks[size_t(index)].TryingReplies = 0;
    }
}

QByteArray TFake_Kova_IP_Card::SipStatistics()
{
    // A dialled call shows "Trying" in one reply, then "Connected".
    for (int n = 0; n < Streams; ++n) {
        TKova_Stream_Status& s = m_states[size_t(n)];
        if (s.CallState != 2)
            continue;
        // The test uses the count before it is raised. The first reply sees 0 and stays at state
        // 2; the second sees 1 and goes out with state 3.
        if (m_clocks[size_t(n)].TryingReplies++ >= 1)
            s.CallState = 3;
    }
    return EncodeStreamStates(m_states);
}

// ---- Statistics ---------------------------------------------------------------------------

void TFake_Kova_IP_Card::ClearStatistics()
{
    const quint64 now = platform::GetTickCount64();
    // Moving the start time is enough to zero the counters, as they are derived from it. Calls and
    // the VCXO marks are left alone.
    for (TStreamClock& c : m_clocks)
        c.Since = now;
}

// Builds the whole reply from the entry, its clock and the tick source and stores nothing, so two
// requests at the same tick differ only in the random buffer level.
QByteArray TFake_Kova_IP_Card::StreamStatistics(int index, std::mt19937& random) const
{
    const TFieldTable table = Kova_Message_Fields::StreamStatistics;
    TWire_Writer w(StreamStatisticsSize);
    auto put = [&](const char* name, quint64 value, int element = 0) {
        const TField& f = *FindField(table, name);
        // Four-byte fields wrap like a running counter, while narrower ones stop at their highest
        // value: 70000 in a two-byte field becomes 65535. The name must exist in the table, as the
        // field found is used directly.
        const quint64 limit = f.Width >= 4 ? 0xFFFFFFFFull : (1ull << (8 * f.Width)) - 1;
        w.Put(f, int64_t(f.Width >= 4 ? value & limit : std::min(value, limit)), element);
    };
    const TKova_IP_Route& r = m_streams[size_t(index)];
    if (Enabled(r) == 0)
        return w.Block(); // a stream that does not run counts nothing
    const quint64 now = platform::GetTickCount64();
    const quint64 since = m_clocks[size_t(index)].Since;
    // Multiplying before dividing keeps short times exact: 3 ms give 0 packets, 4 ms give 1 and 10
    // seconds give 2500. A start time later than now counts as no time, as the unsigned difference
    // would wrap to a huge number.
    const quint64 packets = (now > since ? now - since : 0) * PacketsPerSecond / 1000;
    const quint64 size = PacketSize(r) != 0 ? PacketSize(r) : AutomaticPacketSize;
    const quint64 rate = PacketsPerSecond * size;
    // Steps of two give each stream its own port: with the default ranges stream 3 gets 5076 and
    // stream 31 gets 5132, still inside the range.
    const uint16_t port = Port(r) != 0
        ? Port(r)
        : uint16_t(DecodePortRanges(m_portRanges)[0] + 2 * uint32_t(index)); // automatic: from the RTP range
    const uint32_t latency = RxLatency(r) != 0 ? RxLatency(r) : 50;
    put("Port", port);
    // High byte first: a latency of 300 goes out as 1 and 44.
    put("LatencyRaw", (latency >> 8) & 0xFF, 0);
    put("LatencyRaw", latency & 0xFF, 1);
    put("PhysicalPort", EthernetPort(r) & 1);
    // Tested as "not transmit" here and "not receive" below, so a bidirectional stream fills both
    // halves.
    if (Direction(r) != Transmit) {
        put("ReceivedPackets", packets);
        put("ReceivedBytes", packets * size);
        // These follow from the packet count by whole division. After 40 seconds, or 10000
        // packets, there is 1 dropped, 2 resequenced and no duplicate.
        put("DroppedPackets", packets / 10000);
        put("Resequenced", packets / 5000);
        put("Duplicates", packets / 50000);
        // The buffer wanders within a tenth of the latency around its mid point.
        const int spread = int(latency / 10);
        // A latency of 100 gives levels from 90 to 110; below 10 the spread is 0 and the level
        // stands still.
        put("BufferLevel", quint64(int(latency) + Between(random, -spread, spread)));
        put("BufferMidPoint", latency);
        put("ReceiveRate", rate);
        put("RxPacketSize", size);
        const uint32_t source = CastingMode(r) == Unicast && IPAddress(r) != 0
            ? IPAddress(r)
            : IPTextToLongWord("127.0.1." + QByteArray::number(index + 1));
        for (int i = 0; i < 4; ++i)
            put("SourceAddress", (source >> (8 * i)) & 0xFF, i);
        put("SourcePort", port);
    }
    if (Direction(r) != Receive) {
        put("TransmittedPackets", packets);
        put("TransmittedBytes", packets * size);
        put("TransmitRate", rate);
        put("TxPacketSize", size);
    }
    return w.Block();
}

QByteArray TFake_Kova_IP_Card::QuickStatistics(std::mt19937& random)
{
    // Each request moves the stored values a small step within their limits, so the load goes from
    // 22 to somewhere between 20 and 24 first.
    m_cpuLoad = std::clamp(m_cpuLoad + Between(random, -2, 2), 12, 40);
    m_vcxo = std::clamp(m_vcxo + Between(random, -15, 15), 1900, 2100);
    // The marks are the highest and lowest values the VCXO has reached.
    m_vcxoHigh = std::max(m_vcxoHigh, m_vcxo);
    // The marks start 10 away from the first VCXO value, so they move only once it has gone beyond
    // 1990 or 2010.
    m_vcxoLow = std::min(m_vcxoLow, m_vcxo);
    return EncodeQuickStatistics(uint8_t(m_cpuLoad), uint16_t(m_vcxoHigh), uint16_t(m_vcxoLow), uint16_t(m_vcxo));
}

QByteArray TFake_Kova_IP_Card::StreamAlarms() const
{
    return QByteArray(Streams, '\0'); // no stream in alarm, every resequencer on
}

QByteArray TFake_Kova_IP_Card::PingResult() const
{
    TKova_Ping_Result result;
    if (!m_pinged)
        return EncodePingResult(result);
    // One echo every quarter second; loopback addresses (the rack's own
    // among them) answer, every other address stays silent.
    const quint64 elapsed = platform::GetTickCount64() - m_pingSince;
    // One echo is there at once, three after 500 ms and four from 750 ms on. The limit is applied
    // before narrowing to a byte, where a count of 256 would become 0.
    result.Filled = uint8_t(std::min<quint64>(4, 1 + elapsed / 250));
    const bool answers = (IPTextToLongWord(m_ping.Address) & 0xFF) == 127;
    for (int k = 0; k < result.Filled; ++k)
        result.Replies[size_t(k)] = answers ? TKova_Ping_Reply_Entry { 1, 64, 0, 0 } : TKova_Ping_Reply_Entry { 0, 0, 19, 0 };
    return EncodePingResult(result);
}
