// The codec unit's replies: the card table of the status reply, the
// configuration records and their acknowledgement, the IP statistics block,
// profiles, name pages, SIP tables and the dual-destination state. Every
// handler checks the payload against the datagram before it reads; a reply
// too short or out of range is dropped with a console line.
#include "cassedo_tallisar/CassedoTallisar_Replies.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"

#include "util/Console.h"

#include <cstring>

namespace {

// One leading byte and the five that IsDone compares.
constexpr int IsdnStatusBytes = 6;

// Card table entry byte of each used wire byte of a status record.
constexpr int CardEntryOfWireByte[TCassedoTallisar::CardRecordUsedBytes] = { 0, 1, 2, 3, 4, 10, 11, 9, 5, 6, 7, 8 };

// Text of a fixed field up to its first NUL.
QByteArray RecordFieldText(const char* data, int size)
{
    // A field filled to its last byte has no NUL and is taken whole; the search stays within size.
    // The result is a copy, so it outlives the datagram.
    return QByteArray(data, int(qstrnlen(data, uint(size))));
}

// Reads byte by byte, so the address needs no alignment and the result is in host order on any
// machine.
quint32 BigEndian32(const void* at)
{
    const quint8* b = static_cast<const quint8*>(at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

bool IsDone(const char* bytes)
{
    // Five bytes take in the NUL after the word, so a longer word starting with DONE does not
    // match. The caller must have five readable bytes.
    return std::memcmp(bytes, "DONE", 5) == 0;
}

} // namespace

// Drops a reply whose payload is shorter than its handler reads.
static bool HasPayload(TAbstractQelUnit& unit, TDatagramStream& stream, int bytes, const char* what)
{
    // Success consumes nothing. On failure the stream is moved to its end, so the caller only has
    // to return.
    if (stream.Remaining() >= bytes)
        return true;
    Console().AddError("Dropped " + QByteArray(what) + " reply from " + unit.IPAddress() + ": "
        + QByteArray::number(stream.Remaining()) + " bytes where " + QByteArray::number(bytes) + " are needed");
    stream.Seek(stream.Size());
    return false;
}

quint8 TCassedoTallisar::CardTableByte(int slot, int byte) const
{
    // An index out of range answers 0, which a caller cannot tell from a stored 0.
    if (slot < 0 || slot >= CardSlots || byte < 0 || byte >= CardEntryBytes)
        return 0;
    return CardTable[size_t(slot)][size_t(byte)];
}

void TCassedoTallisar::HandleStatusReply(TDatagramStream& stream)
{
    // The record length is not fixed but worked out from the payload: 160 bytes over ten slots
    // make records of 16, while 165 do not divide and are dropped. Bytes beyond the used ones are
    // skipped, and a shorter record leaves the entry bytes it does not reach at 0.
    const int payload = stream.Remaining();
    if (payload % CardSlots != 0 || payload == 0) {
        // Not ten records: keep the last good table and say so once; the
        // repeats are counted.
        if (CardTableBoundaryErrors++ == 0)
            Console().AddError("Card Struct Boundary Error: status reply of " + QByteArray::number(payload)
                + " bytes from " + IPAddress() + " dropped");
        stream.Seek(stream.Size());
        return;
    }
    const int n = payload / CardSlots;
    const int used = qMin(n, CardRecordUsedBytes);
    std::array<TCardEntry, CardSlots> table {};
    for (int slot = 0; slot < CardSlots; ++slot) {
        const char* record = stream.Current();
        // Wire order and table order differ after the fifth byte: wire byte 5 goes to entry byte
        // 10, wire byte 8 to entry byte 5. Code that reads CardTable must use the entry positions.
        for (int i = 0; i < used; ++i)
            table[size_t(slot)][size_t(CardEntryOfWireByte[i])] = quint8(record[i]);
        if (IsShownInWindow()) {
            // The tile keeps the first 12 bytes of each record as they came.
            quint8 head[12] {};
            // Records shorter than 12 bytes are padded with zeros.
            std::memcpy(head, record, size_t(qMin(n, 12)));
            Tile->SetStatusRecord(slot, head);
        }
        stream.Skip(n);
    }
    // Replaced whole, so an entry byte that this reply does not carry cannot keep its old value.
    CardTable = table;

    bool line1Up = false;
    bool line2Up = false;
    // In dual-destination mode the top two bits of this byte are the line flags. They are read
    // into locals and then cleared in either mode, before anyone is notified, so readers of the
    // table see only the lower bits: 0xC5 is stored as 0x05. The reference must be taken after the
    // new table is in place.
    quint8& slot9Flags = CardTable[9][4];
    if (IsDualDestinationMode()) {
        line1Up = (slot9Flags & 0x80) != 0;
        line2Up = (slot9Flags & 0x40) != 0;
    }
    slot9Flags &= quint8(~0xC0);

    // At most one of the two requests goes out per status reply, and each stops after three tries,
    // so a unit that does not answer is not asked forever. HandleReply61 sets Received, which ends
    // the second kind.
    if (VersionText.isEmpty() && AlarmBitsRequests < 3) {
        RequestAlarmBits(0);
        ++AlarmBitsRequests;
    } else if (IsCassedo() && !VersionText.isEmpty() && !DualDestinationState.Received
        && DualDestinationState.RequestCount < 3) {
        Messages().RequestDualDestinationState();
        ++DualDestinationState.RequestCount;
    }

    // The ten skips have used up the payload, so the base handler gets the stream at its end and
    // the new table already in place.
    TUnitModelBase::HandleStatusReply(stream);
    McuAlarmUpdatePending = true;
    IPCardAlarmUpdatePending = true;
    AudioAlarmUpdatePending = true;
    Status().ShowCardStatus();
    Notify().NotifyCardStatus();

    // The flags say only that a line is up; its number and speed dial come with the state
    // requested here. This request is not held to the limit of three and repeats with each status
    // reply while a line is up.
    if (IsDualDestinationMode() && (line1Up || line2Up)) {
        DualDestinationState.Line1Up = line1Up;
        DualDestinationState.Line2Up = line2Up;
        Notify().NotifyDualDestinationMode(true);
        Messages().RequestDualDestinationState();
    } else if (IsDualDestinationMode()) {
        // Read before the flags are cleared, so the dial state is announced on the change from up
        // to down and not on every idle reply.
        const bool wasUp = DualDestinationState.Line1Up || DualDestinationState.Line2Up;
        DualDestinationState.Line1Up = false;
        DualDestinationState.Line2Up = false;
        Notify().NotifyDualDestinationMode(false);
        if (wasUp)
            Notify().NotifyIsdnDialState();
    } else {
        Notify().NotifyDualDestinationMode(false);
    }

    // A queued start is dropped when the unit's mode differs from the one it was queued for: with
    // ConnectionType 2 (IP) and a reported 3 (ISDN), the time goes to 0.
    if (QueuedConnectionTime() > 0 && CardTable[9][5] != QueuedConnection.ConnectionType)
        SetQueuedConnectionTime(0);
}

void TCassedoTallisar_Replies::HandleSlotConfiguration(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1, "configuration"))
        return;
    const int slot = stream.ReadU8();
    if (slot == 0 || slot >= TCassedoTallisar::CardSlots)
        return;
    // The reply does not name its card type. The type from the last status reply decides both the
    // record length and the decoder, so that table has to be current.
    const quint8 cardType = m_unit.CardTable[size_t(slot)][2];
    int bytes = 0;
    if (cardType == 0)
        bytes = CassedoTallisarRecords::McuConfigurationBytes;
    else if (cardType >= 1 && cardType <= 6)
        bytes = CassedoTallisarRecords::CodecConfigurationBytes;
    else if (cardType == 9)
        bytes = CassedoTallisarRecords::IPCardConfigurationBytes;
    else
        return;
    // A second check is needed because the length is known only once the type is.
    if (!HasPayload(m_unit, stream, bytes, "configuration"))
        return;
    const QByteArrayView record(stream.Current(), bytes);
    stream.Skip(bytes);
    // The record is skipped before this question, so the stream stands behind it even when the
    // answer is refused. The view still points into the datagram and is valid only while that
    // lives.
    if (!m_unit.TakeRecordAnswer(slot))
        return;
    m_unit.Decoder().DecodeSlotRecord(slot, cardType, record);
}

bool TCassedoTallisar_Decoder::DecodeSlotRecord(int slot, quint8 cardType, QByteArrayView record)
{
    // The type ranges must match those HandleSlotConfiguration uses to size the record; a new card
    // type needs a branch in both.
    if (cardType == 0)
        return ProcessMcuRecord(slot, record);
    if (cardType >= 1 && cardType <= 6)
        return ProcessCodecRecord(slot, record);
    if (cardType == 9)
        return ProcessIPCardRecord(slot, record);
    return false;
}

void TCassedoTallisar_Replies::HandleConfigurationAck(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 6, "configuration acknowledgement"))
        return;
    char ack[6];
    stream.ReadBytes(ack, 6);
    // Byte 0 is the slot, bytes 1 to 5 the DONE text. Only the MCU record carries the unit's
    // address, so acknowledgements for other slots change nothing here.
    if (quint8(ack[0]) != TCassedoTallisar::McuSlot || !IsDone(ack + 1))
        return;
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    if (!mcu || mcu->UnitIPAddress.isEmpty())
        return;
    // The base dispatch took this reply only from the unit's own address;
    // the program follows the unit to the address it confirmed.
    if (m_unit.IPAddress() == m_unit.ReportedAddress1) {
        // The address moves only if the one in use is the one the unit reported; an address that
        // differs from it is kept. Both are set together so the comparison can hold again at the
        // next change.
        m_unit.SetIPAddress(mcu->UnitIPAddress);
        m_unit.ReportedAddress1 = mcu->UnitIPAddress;
    }
    if (!m_unit.IPAddress2.isEmpty() && m_unit.IPAddress2 == m_unit.ReportedAddress2) {
        m_unit.IPAddress2 = mcu->UnitIPAddress;
        m_unit.ReportedAddress2 = mcu->UnitIPAddress;
    }
}

bool TCassedoTallisar_IP_Statistics::BuildIPStatisticsBlock(const char* payload, int size, quint32 featureWord1,
    std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& block)
{
    constexpr int IPStatisticsBlockBytes = TCassedoTallisar::IPStatisticsBlockBytes;
    constexpr int IPStatisticsStreamBytes = TCassedoTallisar::IPStatisticsStreamBytes;
    constexpr int header = 8;
    constexpr int streams = 10;
    constexpr int oldStreamBytes = 56;
    // Built aside and copied to block only at the end, because the caller passes the block in use:
    // on false it keeps the last good statistics.
    std::array<quint8, IPStatisticsBlockBytes> out {};
    const bool extended = (featureWord1 & 1u) != 0;
    int n = oldStreamBytes;
    int m = oldStreamBytes;
    if (extended) {
        if (size < header)
            return false;
        // The stream length comes from the payload: 968 bytes give (968 - 8) / 10 = 96. n is the
        // step through the payload, m the part copied. Without feature bit 5 at most 76 bytes are
        // copied; the rest of each stream in the block stays 0.
        n = (size - header) / streams;
        m = qMin(n, IPStatisticsStreamBytes);
        if ((featureWord1 & (1u << 5)) == 0)
            m = qMin(76, n);
    } else if (size < header + streams * oldStreamBytes) {
        return false;
    }
    // The header is copied as it came, in wire order; only the stream fields below are converted.
    std::memcpy(out.data(), payload, header);
    for (int k = 0; k < streams; ++k) {
        const char* from = payload + header + k * n;
        // Source and target steps differ: the block keeps its fixed stream length whatever length
        // the unit sent.
        quint8* to = out.data() + header + k * IPStatisticsStreamBytes;
        std::memcpy(to, from, size_t(m));
        static const int words[] = { 0, 4, 8, 12, 16, 20, 28, 32, 36, 40, 44, 52, 56, 60, 68, 72, 76, 80, 84 };
        static const int halves[] = { 24, 26, 64, 66 };
        // Converts in place from big-endian to host order. Offsets at or beyond m are converted
        // too, which does no harm, as zeros read the same in both orders. Bytes in neither table,
        // such as 48 to 51, stay as sent.
        for (int o : words) {
            const quint32 v = BigEndian32(to + o);
            std::memcpy(to + o, &v, 4);
        }
        for (int o : halves) {
            const quint16 v = quint16((to[o] << 8) | to[o + 1]);
            std::memcpy(to + o, &v, 2);
        }
    }
    block = out;
    return true;
}

void TCassedoTallisar_Replies::HandleIPStatistics(TDatagramStream& stream)
{
    const int size = stream.Remaining();
    if (!TCassedoTallisar_IP_Statistics::BuildIPStatisticsBlock(stream.Current(), size, m_unit.FeatureWord1, m_unit.IPStatistics().IPStatisticsBlock)) {
        // Called for its console line and its move to the end of the stream, not for its answer.
        // 568 is the header of 8 and ten streams of 56, the minimum the build accepts without the
        // extended format.
        HasPayload(m_unit, stream, m_unit.SupportsExtendedIP() ? 8 : 568, "IP statistics");
        return;
    }
    // The build read through Current, which does not advance the stream.
    stream.Seek(stream.Size());
    ++m_unit.IPStatistics().IPStatisticsReplies;
    m_unit.IPStatistics().ProcessIPStatistics(m_unit.IPStatistics().IPStatisticsBlock);
}

void TCassedoTallisar_Replies::HandleReply21(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1, "audio profile"))
        return;
    const int index = stream.ReadU8();
    // 255 stands for the whole set, sent from profile 0 up; any other value is the number of the
    // one profile that follows, so 7 gives first 7 and count 1.
    const int first = index == 255 ? 0 : index;
    const int count = index == 255 ? TCassedoTallisar::AudioProfileCount : 1;
    if (!HasPayload(m_unit, stream, count * CassedoTallisarRecords::AudioProfileBytes, "audio profile"))
        return;
    for (int i = 0; i < count; ++i) {
        m_unit.Decoder().ProcessAudioProfile(first + i, QByteArrayView(stream.Current(), CassedoTallisarRecords::AudioProfileBytes));
        stream.Skip(CassedoTallisarRecords::AudioProfileBytes);
    }
    // A whole set leaves the last single index as it was.
    if (index != 255)
        m_unit.AudioProfileReplyIndex = index;
}

void TCassedoTallisar_Replies::HandleReply23(TDatagramStream& stream)
{
    // One check covers the index byte and the record, so the reads below need none of their own.
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::SpeedDialBytes, "speed dial"))
        return;
    const int index = stream.ReadU8();
    m_unit.Decoder().ProcessSpeedDial(index, QByteArrayView(stream.Current(), CassedoTallisarRecords::SpeedDialBytes));
    stream.Skip(CassedoTallisarRecords::SpeedDialBytes);
}

void TCassedoTallisar_Replies::HandleReply24(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 8, "ISDN channel state"))
        return;
    // Channels are stored from index 1, and element 0 is not written. Only the low four bits
    // count: 0x83 is stored as 3.
    for (int i = 1; i <= 8; ++i)
        m_unit.IsdnChannelStates[size_t(i)] = stream.ReadU8() & 0x0F;
}

void TCassedoTallisar_Replies::HandleReply25(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1, "name page"))
        return;
    const int subType = stream.ReadU8();
    // Checked before the length is chosen, since an unknown sub-type has no known page size.
    if (subType < 1 || subType > 13) {
        Console().AddWarning("Dropped name page of unknown sub-type " + QByteArray::number(subType) + " from "
            + m_unit.IPAddress());
        stream.Seek(stream.Size());
        return;
    }
    const int bytes = subType == 1 ? TCassedoTallisar_Decoder::AudioProfileNamesBytes : TCassedoTallisar_Decoder::PresetNamesBytes;
    if (!HasPayload(m_unit, stream, bytes, "name page"))
        return;
    const QByteArrayView page(stream.Current(), bytes);
    stream.Skip(bytes);
    m_unit.Decoder().DecodeNamePage(subType, page);
}

bool TCassedoTallisar_Decoder::DecodeNamePage(int subType, QByteArrayView page)
{
    // Sub-types 2-4 and 8-10 are IP profile pages 1-3 and 4-6, 5-7 and
    // 11-13 speed-dial pages 1-3 and 4-6.
    if (subType == 1)
        return ProcessAudioProfileNames(page);
    if (subType < 2 || subType > 13)
        return false;
    // Sub-type 9 gives group 7 / 3 = 2 and page 7 % 3 + 1 + 3 = 5, so IP page 5; sub-type 12 gives
    // group 3 and page 5 of the speed dials. Even groups are IP profiles, odd ones dials.
    const int group = (subType - 2) / 3; // 0 IP 1-3, 1 dials 1-3, 2 IP 4-6, 3 dials 4-6
    const int page1 = (subType - 2) % 3 + 1 + (group >= 2 ? 3 : 0);
    return group % 2 == 0 ? ProcessIPProfileNames(page1, page) : ProcessSpeedDialNames(page1, page);
}

void TCassedoTallisar_Replies::HandleIsdnStatus(quint8 type, TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, IsdnStatusBytes, "ISDN command status"))
        return;
    char status[IsdnStatusBytes];
    stream.ReadBytes(status, IsdnStatusBytes);
    // Without an open view or wizard the reply is read but neither beeps nor changes the text.
    if (!m_unit.Viewing() && !m_unit.ConnectionWizard)
        return;
    if (!IsDone(status + 1)) {
        m_unit.Beep();
        m_unit.IsdnStatusText = "Cmd Rejected !";
    } else {
        // An accepted command of another type gives an empty text, which is still sent on below
        // and so clears an earlier rejection.
        m_unit.IsdnStatusText = type == 26 ? QByteArray("ISDN Initialising...") : QByteArray();
    }
    m_unit.Notify().NotifyIsdnStatusText(m_unit.IsdnStatusText);
}

void TCassedoTallisar_Replies::HandleReply29(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::IPProfileBytes, "IP profile"))
        return;
    const int index = stream.ReadU8();
    m_unit.Decoder().ProcessIPProfile(index, QByteArrayView(stream.Current(), CassedoTallisarRecords::IPProfileBytes));
    stream.Skip(CassedoTallisarRecords::IPProfileBytes);
    m_unit.IPProfileReplyIndex = index;
}

void TCassedoTallisar_Replies::HandleSipAddressBookEntry(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::AddressBookEntryBytes, "SIP address-book entry"))
        return;
    stream.ReadU8(); // slot
    const char* entry = stream.Current();
    stream.Skip(CassedoTallisarRecords::AddressBookEntryBytes);
    const quint32 number = BigEndian32(entry);
    // The comparison is unsigned, so a number with its top bit set counts as huge and is refused
    // instead of becoming a negative index.
    if (number > quint32(CassedoTallisarRecords::LastAddressBookEntry)) {
        Console().AddError("Dropped SIP address-book entry " + QByteArray::number(number) + " from " + m_unit.IPAddress()
            + ": entries run from 0 to " + QByteArray::number(CassedoTallisarRecords::LastAddressBookEntry));
        return;
    }
    TCassedoTallisar_SIP_Address_Book_Entry& held = m_unit.m_sipAddressBook[size_t(number)];
    held.Index = int(number);
    held.Address = RecordFieldText(entry + 4, CassedoTallisarRecords::AddressBookEntryBytes - 4);
    // The unit's text has just replaced the held one, even one edited and not yet uploaded, so
    // nothing is left to upload.
    held.Modified = 0;
    m_unit.Status().SipSettingsArrived();
}

void TCassedoTallisar_Replies::HandleLocalSipUsers(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::LocalSipUsersBytes, "local SIP users"))
        return;
    stream.ReadU8(); // slot
    const char* record = stream.Current();
    stream.Skip(CassedoTallisarRecords::LocalSipUsersBytes);
    // The index takes bytes 0 to 3, the address 64 bytes from 4 and the password 24 from 68, so
    // the record must hold at least 92. It is filled aside and assigned whole.
    TCassedoTallisar_Local_SIP_Users users;
    users.Index = qint32(BigEndian32(record));
    users.UserAddress = RecordFieldText(record + 4, 64);
    users.Password = RecordFieldText(record + 68, 24);
    m_unit.m_localSipUsers = users;
}

void TCassedoTallisar_Replies::HandleReply48(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::SipServerBytes, "SIP server"))
        return;
    stream.ReadU8(); // slot
    const char* record = stream.Current();
    stream.Skip(CassedoTallisarRecords::SipServerBytes);
    TCassedoTallisar_SIP_Server_Address_Configuration server;
    // Any non-zero byte is stored as 1.
    server.PeerToPeer = record[0] != 0 ? 1 : 0;
    server.ServerAddress = RecordFieldText(record + 1, 64);
    server.SecondAddress = RecordFieldText(record + 65, CassedoTallisarRecords::SipServerBytes - 65);
    m_unit.m_sipServer = server;
    m_unit.Status().SipSettingsArrived();
}

void TCassedoTallisar_Replies::HandleSipStatistics(TDatagramStream& stream)
{
    constexpr int lineStateBytes = 32;
    if (!HasPayload(m_unit, stream, 1 + lineStateBytes, "SIP line state"))
        return;
    const int line = stream.ReadU8();
    // The result decides whether the event is raised, so the dialler does not act on a line state
    // that the decoder refused.
    const bool stored = m_unit.Decoder().ProcessSipLineStates(line, QByteArrayView(stream.Current(), lineStateBytes));
    stream.Skip(lineStateBytes);
    // The SIP dialler follows the call through this event.
    if (stored && m_unit.OnReceiveSipStats)
        m_unit.OnReceiveSipStats(&m_unit);
}

void TCassedoTallisar_Replies::HandleReply61(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, CassedoTallisarRecords::DualDestinationBytes, "dual-destination state"))
        return;
    stream.ReadBytes(reinterpret_cast<char*>(m_unit.DualDestination.data()), CassedoTallisarRecords::DualDestinationBytes);
    const TCassedoTallisar_Dual_Destination& r = m_unit.DualDestination;
    // Starts from a fresh state, so no number or flag of the previous reply survives. Received
    // also stops the repeated requests in HandleStatusReply.
    TCassedoTallisar::TDualDestinationState state;
    state.Received = true;
    state.RequestCount = 0;
    state.Mode = r[1] != 0;
    state.Line1Up = (r[2] & 1) != 0;
    state.Line2Up = (r[2] & 2) != 0;
    state.Line2SpeedDial = (r[4] << 8) | r[5];
    state.Line1SpeedDial = (r[6] << 8) | r[7];
    state.Line2Number = RecordFieldText(reinterpret_cast<const char*>(r.data()) + 8, 19);
    state.Line1Number = RecordFieldText(reinterpret_cast<const char*>(r.data()) + 28, 19);
    m_unit.DualDestinationState = state;
    m_unit.DualDestinationReceived = true;
    if (state.Line2Number.isEmpty() && state.Line2Up && state.Line2SpeedDial < m_unit.MaxSpeedDials()) {
        const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(state.Line2SpeedDial);
        if (dial && dial->DialNumbers[0].isEmpty())
            m_unit.Notify().QueueSpeedDialFetch(state.Line2SpeedDial);
        m_unit.Calls().DualLine2SpeedDial = state.Line2SpeedDial;
    }
    const bool lineUp = state.Line1Up || state.Line2Up;
    m_unit.Notify().NotifyDualDestinationMode(lineUp);
    if (lineUp) {
        m_unit.Notify().NotifyDualDestinationStatus();
        m_unit.Notify().NotifyIsdnDialState();
    }
}

void TCassedoTallisar_Replies::HandleReply74(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 1 + CassedoTallisarRecords::PortRangesBytes, "port ranges"))
        return;
    // Counted in the check above and then passed over, as ProcessPortRanges takes no slot.
    stream.ReadU8(); // slot
    m_unit.Decoder().ProcessPortRanges(QByteArrayView(stream.Current(), CassedoTallisarRecords::PortRangesBytes));
    stream.Skip(CassedoTallisarRecords::PortRangesBytes);
}

void TCassedoTallisar_Replies::HandleReply77(TDatagramStream& stream)
{
    if (!HasPayload(m_unit, stream, 2 + CassedoTallisarRecords::AlgorithmPreferencesBytes, "algorithm preferences"))
        return;
    stream.Skip(2); // slot and second byte
    // The view is taken before the skip, since afterwards Current would point behind the record.
    m_unit.Decoder().ProcessAlgorithmPreferences(QByteArrayView(stream.Current(), CassedoTallisarRecords::AlgorithmPreferencesBytes));
    stream.Skip(CassedoTallisarRecords::AlgorithmPreferencesBytes);
}

