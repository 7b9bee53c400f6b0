/*
 * Translates between the records the program keeps and the byte frames exchanged with the rack.
 * Message layouts describe whole frames, while the record tables describe the blocks inside them
 * with offsets of their own. A typical upload runs from a record through its Encode function to a
 * block, which a Build function hands with the slot and index to KovaMessages::Build. A received
 * block goes the other way: Padded gives it the exact record size, then a Decode or Convert
 * function reads it. The functions keep no state between calls.
 */
#include "kova/Kova_Messages.h"

#include "wire/Byte_Order.h"
#include "util/uIPUtils.h"

#include <algorithm>

namespace {

// These orders belong to a message layout as a whole. The record tables further down give each
// field its own order, so a little-endian layout such as QuickStatisticsReply can carry a block of
// big-endian fields.
constexpr TByteOrder BE = TByteOrder::Big;
constexpr TByteOrder LE = TByteOrder::Little;
using namespace FieldRow;

// Offsets in these rows count from the start of the frame, whose header takes the first 8 bytes,
// so the first field of a message sits at 8.
constexpr TMessageField SlotOnly[] = { Num("Slot", 8, 1) };
constexpr TMessageField SlotIndex[] = { Num("Slot", 8, 1), Num("Index", 9, 1) };
constexpr TMessageField SlotZero[] = { Num("Slot", 8, 1), Fixed("Zero", 9, 1, 0) };
// Fixed rows hold a constant as part of the layout: this message has 9 at offset 8 and 0 at offset
// 9, and no caller supplies either.
constexpr TMessageField NineZero[] = { Fixed("Code", 8, 1, 9), Fixed("Zero", 9, 1, 0) };
constexpr TMessageField CodeNine[] = { Fixed("Code", 8, 1, 9) };
constexpr TMessageField PresetOnly[] = { Num("Preset", 8, 1) };
// The block starts at 10, after the slot and index bytes, and the frame length given with the
// layout is where it ends: 10 + 211 = 221. Changing a block size means changing that length too.
constexpr TMessageField StreamUploadFields[] = {
    Num("Slot", 8, 1),
    Num("Index", 9, 1),
    Block("Entry", 10, 211),
};
constexpr TMessageField BookUploadFields[] = {
    Num("Slot", 8, 1),
    Num("Index", 9, 1),
    Block("Entry", 10, 68),
};
constexpr TMessageField UserUploadFields[] = {
    Num("Slot", 8, 1),
    Num("Index", 9, 1),
    Block("User", 10, 92),
};
constexpr TMessageField ServerUploadFields[] = {
    Num("Slot", 8, 1),
    Block("Record", 9, 109),
};
constexpr TMessageField CallFields[] = {
    Num("Slot", 8, 1),
    Num("Stream", 9, 1),
    Num("Command", 10, 1),
};
// A name takes 33 bytes in the table, so 30 names need 990 bytes and 20 names need 660.
constexpr TMessageField Names30[] = { Block("Names", 8, 990) };
constexpr TMessageField Names20[] = { Block("Names", 8, 660) };
constexpr TMessageField RelayFields[] = { Num("Slot", 8, 1), Num("Bits", 9, 1) };
constexpr TMessageField PingFields[] = { Num("Slot", 8, 1), Block("Request", 9, 7) };
constexpr TMessageField PortRangeFields[] = { Num("Slot", 8, 1), Block("Block", 9, 12) };
// The 64 bytes are eight preference entries of 8 bytes each.
constexpr TMessageField PreferenceFields[] = {
    Num("Slot", 8, 1),
    Num("List", 9, 1),
    Block("Block", 10, 64),
};
constexpr TMessageField PasswordFields[] = { Block("Password", 8, 32) };

// The block starts at 9 here and not at 10 as in the upload, because this reply has no index byte
// of its own. For address book entries and SIP users, the index is read back out of the first four
// bytes of the record.
constexpr TMessageField EntryReplyFields[] = { Num("Slot", 8, 1), Block("Entry", 9, 211) };
constexpr TMessageField QuickReplyFields[] = { Num("Slot", 8, 1), Block("Statistics", 9, 7) };
constexpr TMessageField AlarmReplyFields[] = { Num("Slot", 8, 1), Block("Alarms", 9, 32) };
constexpr TMessageField BookReplyFields[] = { Num("Slot", 8, 1), Block("Entry", 9, 68) };
constexpr TMessageField UserReplyFields[] = { Num("Slot", 8, 1), Block("User", 9, 92) };
constexpr TMessageField ServerReplyFields[] = { Num("Slot", 8, 1), Block("Record", 9, 109) };
constexpr TMessageField StatesReplyFields[] = { Num("Slot", 8, 1), Block("States", 9, 128) };
constexpr TMessageField StatisticsReplyFields[] = {
    Num("Slot", 8, 1),
    Num("Stream", 9, 1),
    Block("Record", 10, 112),
};
constexpr TMessageField PingReplyFields[] = { Num("Slot", 8, 1), Block("Result", 9, 25) };
constexpr TMessageField SapReplyFields[] = {
    Num("Slot", 8, 1),
    Num("Index", 9, 1),
    Num("Present", 10, 1),
    Block("Session", 11, 56),
};
constexpr TMessageField PortReplyFields[] = { Num("Slot", 8, 1), Block("Block", 9, 12) };

#define LAYOUT MESSAGE_LAYOUT
#define PLAIN MESSAGE_LAYOUT_PLAIN

} // namespace

namespace KovaMessages {
// The same bytes as the base class's own requests.
const TMessageLayout RequestIdentity = UnitMessages::RequestIdentity;
const TMessageLayout RequestDateTime = UnitMessages::RequestTime;
const TMessageLayout RequestStatus = UnitMessages::RequestStatus;
const TMessageLayout RequestCardConfiguration = UnitMessages::RequestSlotConfiguration;
const TMessageLayout UpdateUnitTime = UnitMessages::SendTime;
// The numbers after the name are the message code, the frame length and a further value that does
// not follow from the fields: requests with the same SlotIndex fields and length 10 carry 0, 1 or
// 2 there. Set it message by message; do not calculate it.
const TMessageLayout RebootCard = LAYOUT("RebootCard", 6, 9, 1, BE, SlotOnly);
const TMessageLayout ClearAlarms = LAYOUT("ClearAlarms", 7, 9, 1, LE, CodeNine);
const TMessageLayout RequestStreamEntry = LAYOUT("RequestStreamEntry", 10, 10, 1, LE, SlotIndex);
const TMessageLayout StreamEntryUpload = LAYOUT("StreamEntryUpload", 11, 221, 212, BE, StreamUploadFields);
const TMessageLayout ReprogramCard = LAYOUT("ReprogramCard", 12, 9, 1, BE, SlotOnly);
const TMessageLayout RequestCardResult = LAYOUT("RequestCardResult", 13, 9, 1, BE, SlotOnly);
const TMessageLayout RequestUnitLog = PLAIN("RequestUnitLog", 14, 8, 0, BE);
const TMessageLayout RequestIPQuickStatistics = LAYOUT("RequestIPQuickStatistics", 18, 10, 1, LE, SlotZero);
const TMessageLayout ClearIPPerformanceStatistics = LAYOUT("ClearIPPerformanceStatistics", 19, 9, 0, BE, SlotOnly);
const TMessageLayout RequestStreamAlarms = LAYOUT("RequestStreamAlarms", 20, 10, 1, LE, SlotZero);
const TMessageLayout RequestSipAddressBookEntry = LAYOUT("RequestSipAddressBookEntry", 40, 10, 1, LE, SlotIndex);
const TMessageLayout SipAddressBookUpload = LAYOUT("SipAddressBookUpload", 41, 78, 69, BE, BookUploadFields);
const TMessageLayout RequestLocalSipUser = LAYOUT("RequestLocalSipUser", 45, 10, 0, BE, SlotIndex);
const TMessageLayout LocalSipUserUpload = LAYOUT("LocalSipUserUpload", 46, 102, 102, BE, UserUploadFields);
const TMessageLayout UploadSipServerAddress = LAYOUT("UploadSipServerAddress", 47, 118, 118, BE, ServerUploadFields);
const TMessageLayout RequestSipServerAddress = LAYOUT("RequestSipServerAddress", 48, 9, 0, BE, SlotOnly);
const TMessageLayout SendSipCallCommand = LAYOUT("SendSipCallCommand", 49, 11, 0, BE, CallFields);
const TMessageLayout RequestPresetState = LAYOUT("RequestPresetState", 52, 10, 1, LE, NineZero);
const TMessageLayout SendCommitEnd = LAYOUT("SendCommitEnd", 53, 10, 1, LE, NineZero);
const TMessageLayout RestorePrimary = PLAIN("RestorePrimary", 55, 8, 1, LE);
const TMessageLayout RecallPreset = LAYOUT("RecallPreset", 56, 9, 1, LE, PresetOnly);
const TMessageLayout RequestPresetNames = PLAIN("RequestPresetNames", 57, 8, 0, BE);
// Both preset name uploads use code 58 and differ in length, so a code alone does not identify one
// layout.
const TMessageLayout UploadPresetNames30 = LAYOUT("UploadPresetNames30", 58, 998, 990, BE, Names30);
const TMessageLayout UploadPresetNames20 = LAYOUT("UploadPresetNames20", 58, 668, 660, BE, Names20);
const TMessageLayout SendAuxRelayStates = LAYOUT("SendAuxRelayStates", 59, 10, 2, BE, RelayFields);
const TMessageLayout RequestStreamStatisticsEntry = LAYOUT("RequestStreamStatisticsEntry", 62, 10, 2, LE, SlotIndex);
const TMessageLayout PingFromIPCard = LAYOUT("PingFromIPCard", 63, 16, 16, BE, PingFields);
const TMessageLayout RelockClockSource = LAYOUT("RelockClockSource", 65, 9, 0, BE, SlotOnly);
const TMessageLayout RequestPingResult = LAYOUT("RequestPingResult", 66, 9, 0, BE, SlotOnly);
const TMessageLayout RequestSapSessions = LAYOUT("RequestSapSessions", 71, 10, 1, LE, SlotIndex);
const TMessageLayout UploadPortRanges = LAYOUT("UploadPortRanges", 73, 21, 21, BE, PortRangeFields);
const TMessageLayout RequestPortRanges = LAYOUT("RequestPortRanges", 74, 9, 1, LE, SlotOnly);
const TMessageLayout UploadAlgorithmPreferences = LAYOUT("UploadAlgorithmPreferences", 75, 74, 64, BE, PreferenceFields);
const TMessageLayout RequestAlgorithmPreferences = LAYOUT("RequestAlgorithmPreferences", 77, 10, 0, BE, SlotIndex);
const TMessageLayout RequestE1T1PerformanceStatistics =
    LAYOUT("RequestE1T1PerformanceStatistics", 78, 10, 0, BE, SlotIndex);
const TMessageLayout SendUnitPassword = LAYOUT("SendUnitPassword", 103, 40, 41, BE, PasswordFields);

// Hands out the request layouts as a static array of pointers, which stays valid after the return.
// The list is kept by hand: a new request layout has to be added here as well, while the reply
// layouts below are left out on purpose of the function's name and result.
const TMessageLayout* const* AllRequests(int& count)
{
    static const TMessageLayout* const all[] = {
        &RequestIdentity, &RequestDateTime, &RequestStatus, &RequestCardConfiguration, &UpdateUnitTime,
        &RebootCard, &ClearAlarms, &RequestStreamEntry, &StreamEntryUpload, &ReprogramCard, &RequestCardResult,
        &RequestUnitLog, &RequestIPQuickStatistics, &ClearIPPerformanceStatistics, &RequestStreamAlarms,
        &RequestSipAddressBookEntry, &SipAddressBookUpload, &RequestLocalSipUser, &LocalSipUserUpload,
        &UploadSipServerAddress, &RequestSipServerAddress, &SendSipCallCommand, &RequestPresetState,
        &SendCommitEnd, &RestorePrimary, &RecallPreset, &RequestPresetNames, &UploadPresetNames30,
        &UploadPresetNames20, &SendAuxRelayStates, &RequestStreamStatisticsEntry, &PingFromIPCard,
        &RelockClockSource, &RequestPingResult, &RequestSapSessions, &UploadPortRanges, &RequestPortRanges,
        &UploadAlgorithmPreferences, &RequestAlgorithmPreferences, &RequestE1T1PerformanceStatistics,
        &SendUnitPassword,
    };
    // Derived from the array itself, so adding an entry above needs no second change.
    count = int(sizeof(all) / sizeof(all[0]));
    return all;
}

// A reply carries the code of the request it answers, as 10 does here and in RequestStreamEntry,
// so the code does not tell the two directions apart. SipStatisticsReply with code 60 is the
// exception: no request above uses that code.
const TMessageLayout StreamEntryReply = LAYOUT("StreamEntryReply", 10, 220, 220, LE, EntryReplyFields);
const TMessageLayout QuickStatisticsReply = LAYOUT("QuickStatisticsReply", 18, 16, 16, LE, QuickReplyFields);
const TMessageLayout StreamAlarmsReply = LAYOUT("StreamAlarmsReply", 20, 41, 41, LE, AlarmReplyFields);
const TMessageLayout AddressBookReply = LAYOUT("AddressBookReply", 40, 79, 79, LE, BookReplyFields);
const TMessageLayout LocalSipUserReply = LAYOUT("LocalSipUserReply", 45, 101, 101, BE, UserReplyFields);
const TMessageLayout SipServerReply = LAYOUT("SipServerReply", 48, 118, 118, BE, ServerReplyFields);
const TMessageLayout SipStatisticsReply = LAYOUT("SipStatisticsReply", 60, 137, 137, LE, StatesReplyFields);
const TMessageLayout StreamStatisticsReply =
    LAYOUT("StreamStatisticsReply", 62, 122, 122, LE, StatisticsReplyFields);
const TMessageLayout PingResultReply = LAYOUT("PingResultReply", 66, 34, 34, LE, PingReplyFields);
const TMessageLayout SapSessionReply = LAYOUT("SapSessionReply", 71, 67, 67, LE, SapReplyFields);
const TMessageLayout PortRangesReply = LAYOUT("PortRangesReply", 74, 21, 21, LE, PortReplyFields);

// The values must come in the order of the layout's number fields, for example slot and then
// index, and the block must have the size its Block row gives.
QByteArray Build(const TMessageLayout& layout, std::initializer_list<quint32> values, const QByteArray& block)
{
    return EncodeMessage(layout, values, block);
}
} // namespace KovaMessages

// ---- Record field tables ---------------------------------------------------------------

namespace {
using O = TWire_Order;

// A row gives name, offset, width in bytes, number of elements and byte order. Offsets count from
// the start of the record, not of the frame. The codecs below pick rows by position, so rows must
// keep their order.
constexpr TWire_Field AddressBookFields[] = {
    { "Index", 0, 4, 1, O::BigEndian },
    { "Address", 4, 64, 1, O::Text },
};
constexpr TWire_Field LocalSipUserFields[] = {
    { "Index", 0, 4, 1, O::BigEndian },
    { "Address", 4, 64, 1, O::Text },
    { "Password", 68, 24, 1, O::Text },
};
constexpr TWire_Field SipServerFields[] = {
    { "PeerToPeer", 0, 1, 1, O::Byte },
    { "ServerAddress", 1, 64, 1, O::Text },
    { "Password", 65, 44, 1, O::Text },
};
// One row covers six two-byte values; the codecs pass the element number to reach each of them.
constexpr TWire_Field PortRangeBlockFields[] = { { "Ports", 0, 2, 6, O::BigEndian } };
// One entry of 8 bytes; a preference block repeats it eight times. The codecs neither write nor
// read the last row, which only accounts for the two closing bytes.
constexpr TWire_Field PreferenceEntryFields[] = {
    { "Used", 0, 1, 1, O::Byte },
    { "Algorithm", 1, 1, 1, O::Byte },
    { "BitRate", 2, 2, 1, O::BigEndian },
    { "Sampling", 4, 1, 1, O::Byte },
    { "ChannelMode", 5, 1, 1, O::Byte },
    { "Zero", 6, 1, 2, O::Byte },
};
// Four bytes for one stream; the states block holds 32 of these in a row, 128 bytes together.
constexpr TWire_Field StreamStateFields[] = {
    { "CallState", 0, 1, 1, O::Byte },
    { "ErrorCode", 1, 1, 1, O::Byte },
    { "RedialCount", 2, 2, 1, O::BigEndian },
};
// Converted fields (big-endian on the wire) and the raw ones shown.
constexpr TWire_Field StreamStatisticsFields[] = {
    { "ReceivedPackets", 4, 4, 1, O::BigEndian },
    { "ReceivedBytes", 8, 4, 1, O::BigEndian },
    { "DroppedPackets", 12, 4, 1, O::BigEndian },
    { "Resequenced", 16, 4, 1, O::BigEndian },
    { "LOC", 20, 4, 1, O::BigEndian },
    { "BufferLevel", 24, 2, 1, O::BigEndian },
    { "BufferMidPoint", 26, 2, 1, O::BigEndian },
    { "Duplicates", 56, 4, 1, O::BigEndian },
    { "Port", 64, 2, 1, O::BigEndian },
    { "LatencyRaw", 66, 1, 2, O::Byte },
    { "TransmittedBytes", 68, 4, 1, O::BigEndian },
    { "TransmittedPackets", 72, 4, 1, O::BigEndian },
    { "Value80", 80, 4, 1, O::BigEndian },
    { "ReceiveRate", 84, 4, 1, O::BigEndian },
    { "Value88", 88, 4, 1, O::BigEndian },
    { "TransmitRate", 92, 4, 1, O::BigEndian },
    { "TxPacketSize", 96, 2, 1, O::BigEndian },
    { "RxPacketSize", 98, 2, 1, O::BigEndian },
    { "PhysicalPort", 100, 2, 1, O::BigEndian },
    { "SourceAddress", 104, 1, 4, O::Byte },
    { "SourcePort", 108, 2, 1, O::BigEndian },
};
// The address is four single bytes, not one big-endian number, so the codecs place its bytes one
// by one.
constexpr TWire_Field PingRequestFields[] = {
    { "Port", 0, 1, 1, O::Byte },
    { "PacketSize", 1, 2, 1, O::BigEndian },
    { "Address", 3, 1, 4, O::Byte },
};
// Makes the five rows of reply k. A reply takes 6 bytes after the leading Filled byte: for k = 1
// the rows start at 7, 8, 10, 11 and 12, and the fourth reply ends at 25, the size of the record.
#define PING_ENTRY(k)                                                     \
    { "Unused" #k, 1 + 6 * k, 1, 1, O::Byte },                            \
    { "RoundTrip" #k, 2 + 6 * k, 2, 1, O::BigEndian },                    \
    { "TTL" #k, 4 + 6 * k, 1, 1, O::Byte },                               \
    { "IcmpType" #k, 5 + 6 * k, 1, 1, O::Byte },                          \
    { "IcmpCode" #k, 6 + 6 * k, 1, 1, O::Byte }
constexpr TWire_Field PingResultFields[] = {
    { "Filled", 0, 1, 1, O::Byte }, PING_ENTRY(0), PING_ENTRY(1), PING_ENTRY(2), PING_ENTRY(3),
};
#undef PING_ENTRY
// The fields follow one another without a gap: 2 + 18 + 16 + 4 + 16 = 56 bytes, the size of the
// Session block.
constexpr TWire_Field SapSessionFields[] = {
    { "SapId", 0, 2, 1, O::BigEndian },
    { "SessionName", 2, 18, 1, O::Text },
    { "OriginAddress", 20, 16, 1, O::Text },
    { "MediaType", 36, 4, 1, O::BigEndian },
    { "EncodingName", 40, 16, 1, O::Text },
};
// These 75 counters arrive low byte first, unlike the two-byte fields of the other tables defined
// here.
constexpr TWire_Field E1T1PerformanceFields[] = { { "Counters", 0, 2, 75, O::LittleEndian } };
constexpr TWire_Field QuickStatisticsFields[] = {
    { "CpuLoad", 0, 1, 1, O::Byte },
    { "VcxoHighMark", 1, 2, 1, O::BigEndian },
    { "VcxoLowMark", 3, 2, 1, O::BigEndian },
    { "VcxoValue", 5, 2, 1, O::BigEndian },
};

// Rows are addressed by number, so inserting or moving a row in a table silently makes its codecs
// use another field; change both together.
const TWire_Field& Field(TWire_Table table, int i) { return table[size_t(i)]; }

// The bytes padded with zeros (or cut) to the record size.
QByteArray Padded(QByteArrayView bytes, int size)
{
    // first() must not be asked for more bytes than the view holds, hence the minimum. Afterwards
    // the result has exactly the given size, so table offsets within the record can be read even
    // when a reply was short or empty.
    QByteArray b = bytes.first(qMin<qsizetype>(bytes.size(), size)).toByteArray();
    b.resize(size, '\0');
    return b;
}

} // namespace

namespace Kova_Message_Fields {
const TWire_Table StreamEntry(KovaRoute::Fields);
const TWire_Table AddressBookEntry(AddressBookFields);
const TWire_Table LocalSipUser(LocalSipUserFields);
const TWire_Table SipServer(SipServerFields);
const TWire_Table PortRanges(PortRangeBlockFields);
const TWire_Table PreferenceEntry(PreferenceEntryFields);
const TWire_Table StreamState(StreamStateFields);
const TWire_Table StreamStatistics(StreamStatisticsFields);
const TWire_Table PingRequest(PingRequestFields);
const TWire_Table PingResult(PingResultFields);
const TWire_Table SapSession(SapSessionFields);
const TWire_Table E1T1Performance(E1T1PerformanceFields);
const TWire_Table QuickStatistics(QuickStatisticsFields);
} // namespace Kova_Message_Fields

// ---- Stream entry ----------------------------------------------------------------------

void ApplyStreamEntryReceiveRules(TKova_IP_Route& e, const TKova_Route_Context& ctx)
{
    using namespace KovaRoute;
    // Any non-zero value is brought to all ones, so a received 1 becomes 0xFFFFFFFF and enabled
    // entries compare equal.
    if (e.U32(Enabled) != 0)
        e.SetU32(Enabled, 0xFFFFFFFFu);
    // Zero is kept only on a unit with the latency feature and becomes 50 elsewhere. Values 1 to 4
    // are raised to 5, with or without the feature; 5 and above pass unchanged.
    const uint32_t latency = e.U32(Latency);
    if (latency == 0 && !ctx.HasLatencyFeature)
        e.SetU32(Latency, 50);
    else if (latency >= 1 && latency <= 4)
        e.SetU32(Latency, 5);
    if (e.U32(QoS) > 63)
        e.SetU32(QoS, 63);
    // A zero TTL is replaced according to the casting field: 1 when that is non-zero, 63 when it
    // is zero. Other values are kept.
    if (e.U32(TTL) == 0)
        e.SetU32(TTL, e.U32(Casting) != 0 ? 1 : 63);
    if (e.U32(PacketSize) > 1500)
        e.SetU32(PacketSize, 1500);
    // Port 0 survives only when the unit has the auto port feature and the addressing mode is 1 or
    // 2. With the feature but mode 0 it still becomes 5004, and without the feature the mode does
    // not matter.
    const uint32_t mode = e.U32(Addressing);
    if (e.U16(Ports) == 0 && (!ctx.HasAutoPortFeature || (mode != 1 && mode != 2)))
        e.SetU16(Ports, 5004);
    // Keeps the low eight bits only, so 0x0102 is stored as 2.
    e.SetU32(EthernetPort, e.U32(EthernetPort) & 0xFF);
    if (e.Data[SuppressAlarms] != 0)
        e.Data[SuppressAlarms] = 255;
    // An entry just received counts as received, unedited and not marked for deletion. The state
    // is held both in bytes of Data and in the two members below, and both have to be set together
    // so that they agree.
    e.Data[EditedByte] = 0;
    e.Data[ReceivedByte] = 1;
    e.Data[DeleteByte] = 0;
    e.Received = true;
    e.Edited = false;
}

// The bytes are padded first and the receive rules run last, on the stored copy. An empty reply
// therefore gives a usable entry and not plain zeros: on a unit without the latency feature it has
// latency 50, TTL 63 and port 5004, and it is not enabled.
TKova_IP_Route DecodeStreamEntry(QByteArrayView bytes, const TKova_Route_Context& ctx)
{
    const QByteArray b = Padded(bytes, KovaRoute::WireSize);
    TKova_IP_Route e;
    std::copy(b.begin(), b.end(), e.Data.begin());
    ApplyStreamEntryReceiveRules(e, ctx);
    return e;
}

// Copies the entry row by row as raw bytes, which keeps the wire order without decoding. Two rows
// are not taken from the entry: the index comes from the argument, so an entry can be sent to
// another position, and the reserved field is sent as 0. The entry itself is not changed.
QByteArray EncodeStreamEntry(const TKova_IP_Route& entry, int index)
{
    TWire_Writer w(KovaRoute::WireSize);
    const QByteArray raw(reinterpret_cast<const char*>(entry.Data.data()), KovaRoute::WireSize);
    const TWire_Table t = Kova_Message_Fields::StreamEntry;
    TWire_Reader r(raw);
    for (const TWire_Field& f : t) {
        if (f.Offset == KovaRoute::Index)
            w.Put(f, index);
        else if (f.Offset == KovaRoute::Reserved180)
            w.Put(f, 0);
        else
            w.PutBytes(f, r.Bytes(f));
    }
    return w.Block();
}

// The index goes out twice, as a byte of the message and inside the record. With overrideEnabled
// the enabled field is replaced in the encoded block only, so the caller's entry keeps its own
// setting; without it the last argument is ignored.
QByteArray BuildStreamEntryUpload(int slot, int index, const TKova_IP_Route& entry, bool overrideEnabled,
    int32_t enabled)
{
    QByteArray block = EncodeStreamEntry(entry, index);
    if (overrideEnabled) {
        // Unsigned, so that a negative value shifts out cleanly: the loop writes the highest byte
        // first, giving FF FF FF FF for -1 and 00 00 00 01 for 1.
        const uint32_t v = uint32_t(enabled);
        for (int i = 0; i < 4; ++i)
            block[KovaRoute::Enabled + i] = char(v >> (24 - 8 * i));
    }
    return KovaMessages::Build(KovaMessages::StreamEntryUpload, { quint32(slot), quint32(index) }, block);
}

// ---- SIP records ---------------------------------------------------------------------

namespace {
// Copies the first size bytes, so anything the array holds after the wire part stays out of the
// result. The size must not exceed N.
template <size_t N> QByteArray RawOf(const std::array<uint8_t, N>& data, int size)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), size);
}
// Copies at most N bytes; when fewer arrive, the rest of the array keeps its content.
template <size_t N> void CopyInto(std::array<uint8_t, N>& data, const QByteArray& bytes)
{
    std::copy(bytes.begin(), bytes.begin() + qMin<qsizetype>(bytes.size(), qsizetype(N)), data.begin());
}
} // namespace

int AddressBookIndexOf(const TKova_SIP_Address_Book_Entry& entry)
{
    // The reader is used within the same expression as the temporary copy it is built on, so the
    // bytes are still alive when they are read.
    return int(TWire_Reader(RawOf(entry.Data, 68)).Get(Field(Kova_Message_Fields::AddressBookEntry, 0)));
}

TKova_SIP_Address_Book_Entry DecodeAddressBookEntry(QByteArrayView bytes)
{
    TKova_SIP_Address_Book_Entry e;
    CopyInto(e.Data, Padded(bytes, 68));
    // Set after the copy, so that received bytes cannot decide these two marks: a decoded entry
    // starts unedited and received.
    e.Data[TKova_SIP_Address_Book_Entry::EditedByte] = 0;
    e.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] = 1;
    return e;
}

QByteArray AddressBookText(const TKova_SIP_Address_Book_Entry& entry)
{
    return TWire_Reader(RawOf(entry.Data, 68)).Text(Field(Kova_Message_Fields::AddressBookEntry, 1));
}

// The stored index is ignored in favour of the argument. The address is copied as its raw 64 bytes
// and not as text, so whatever follows the end of the text is sent unchanged. The two fields
// together fill the 68 bytes.
QByteArray EncodeAddressBookEntry(int index, const TKova_SIP_Address_Book_Entry& entry)
{
    TWire_Writer w(68);
    w.Put(Field(Kova_Message_Fields::AddressBookEntry, 0), index);
    w.PutBytes(Field(Kova_Message_Fields::AddressBookEntry, 1),
        TWire_Reader(RawOf(entry.Data, 68)).Bytes(Field(Kova_Message_Fields::AddressBookEntry, 1)));
    return w.Block();
}

QByteArray BuildAddressBookUpload(int slot, int index, const TKova_SIP_Address_Book_Entry& entry)
{
    return KovaMessages::Build(KovaMessages::SipAddressBookUpload, { quint32(slot), quint32(index) },
        EncodeAddressBookEntry(index, entry));
}

// Reads the index the record itself carries; the encoder below does not use it.
int LocalSipUserIndexOf(const TKova_Local_SIP_User& user)
{
    return int(TWire_Reader(RawOf(user.Data, 92)).Get(Field(Kova_Message_Fields::LocalSipUser, 0)));
}

TKova_Local_SIP_User DecodeLocalSipUser(QByteArrayView bytes)
{
    TKova_Local_SIP_User u;
    CopyInto(u.Data, Padded(bytes, 92));
    return u;
}

QByteArray LocalSipUserAddress(const TKova_Local_SIP_User& user)
{
    return TWire_Reader(RawOf(user.Data, 92)).Text(Field(Kova_Message_Fields::LocalSipUser, 1));
}

QByteArray LocalSipUserPassword(const TKova_Local_SIP_User& user)
{
    return TWire_Reader(RawOf(user.Data, 92)).Text(Field(Kova_Message_Fields::LocalSipUser, 2));
}

QByteArray EncodeLocalSipUser(int index, const TKova_Local_SIP_User& user)
{
    // Works the other way round from the address book encoder: the whole record is taken as it is,
    // and only its first four bytes are replaced. The writer serves just to put the index into
    // wire order, so 5 becomes 00 00 00 05.
    QByteArray block = RawOf(user.Data, 92);
    TWire_Writer w(92);
    w.Put(Field(Kova_Message_Fields::LocalSipUser, 0), index);
    block.replace(0, 4, w.Block().left(4));
    return block;
}

QByteArray BuildLocalSipUserUpload(int slot, int index, const TKova_Local_SIP_User& user)
{
    return KovaMessages::Build(KovaMessages::LocalSipUserUpload, { quint32(slot), quint32(index) },
        EncodeLocalSipUser(index, user));
}

TKova_Sip_Server_Record DecodeSipServerRecord(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 109);
    TWire_Reader r(b);
    const TWire_Table t = Kova_Message_Fields::SipServer;
    TKova_Sip_Server_Record rec;
    // Any non-zero byte counts as true, while the encoder writes 255. A record received with 1 and
    // sent back therefore goes out with 255.
    rec.PeerToPeer = r.Get(Field(t, 0)) != 0;
    rec.ServerAddress = r.Text(Field(t, 1));
    rec.Password = r.Text(Field(t, 2));
    return rec;
}

QByteArray EncodeSipServerRecord(const TKova_Sip_Server_Record& rec)
{
    const TWire_Table t = Kova_Message_Fields::SipServer;
    TWire_Writer w(109);
    w.Put(Field(t, 0), rec.PeerToPeer ? 255 : 0);
    // Each text keeps its terminating NUL inside the field.
    w.PutText(Field(t, 1), rec.ServerAddress.left(Field(t, 1).Size() - 1));
    // The field has 44 bytes, so a password is cut to 43 characters; the address above is cut to
    // 63 in the same way.
    w.PutText(Field(t, 2), rec.Password.left(Field(t, 2).Size() - 1));
    return w.Block();
}

QByteArray BuildSipServerUpload(int slot, const TKova_Sip_Server_Record& rec)
{
    return KovaMessages::Build(KovaMessages::UploadSipServerAddress, { quint32(slot) }, EncodeSipServerRecord(rec));
}

// ---- Port ranges and preferences ------------------------------------------------------

namespace {
// The block carries RTP, FEC, aux (from and to each); the record keeps RTP,
// aux, FEC. Wire value i is record value PortRangeWireOrder[i].
constexpr std::array<size_t, 6> PortRangeWireOrder { 0, 1, 4, 5, 2, 3 };
} // namespace

// The order table is applied to the source: wire value 2, the start of the FEC range, is taken
// from record value 4, and wire value 4 from record value 2.
QByteArray EncodePortRanges(const TKova_Port_Ranges& ranges)
{
    TWire_Writer w(12);
    for (int i = 0; i < 6; ++i)
        w.Put(Field(Kova_Message_Fields::PortRanges, 0), ranges[PortRangeWireOrder[size_t(i)]], i);
    return w.Block();
}

// Here the same table is applied to the destination, which undoes the encoder: wire value 2 lands
// in record value 4. Missing bytes of a short block read as port 0.
TKova_Port_Ranges DecodePortRanges(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 12);
    TWire_Reader r(b);
    TKova_Port_Ranges out {};
    for (int i = 0; i < 6; ++i)
        out[PortRangeWireOrder[size_t(i)]] = r.Get(Field(Kova_Message_Fields::PortRanges, 0), i);
    return out;
}

QByteArray BuildPortRangesUpload(int slot, const TKova_Port_Ranges& ranges)
{
    return KovaMessages::Build(KovaMessages::UploadPortRanges, { quint32(slot) }, EncodePortRanges(ranges));
}

// Joins the encoded entries in list order. The entry's six bytes are not the wire bytes: elements
// 2 and 3 hold the bit rate low byte first, while the wire has the high byte first. A rate of 128
// is kept as 0x80, 0x00 and sent as 00 80.
QByteArray EncodePreferenceBlock(const TKova_Preference_List& list)
{
    const TWire_Table t = Kova_Message_Fields::PreferenceEntry;
    QByteArray block;
    for (const auto& e : list) {
        TWire_Writer w(8);
        w.Put(Field(t, 0), e[0]);
        w.Put(Field(t, 1), e[1]);
        w.Put(Field(t, 2), e[2] | (e[3] << 8)); // kept low byte first
        w.Put(Field(t, 3), e[4]);
        w.Put(Field(t, 4), e[5]);
        block += w.Block();
    }
    return block;
}

TKova_Preference_List DecodePreferenceBlock(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 64);
    const TWire_Table t = Kova_Message_Fields::PreferenceEntry;
    TKova_Preference_List list {};
    for (int i = 0; i < 8; ++i) {
        // Each entry is read through its own 8-byte slice, so the table's offsets apply unchanged;
        // entry 3 starts at byte 24.
        TWire_Reader r(QByteArrayView(b).sliced(8 * i, 8));
        auto& e = list[size_t(i)];
        e[0] = uint8_t(r.Get(Field(t, 0)));
        e[1] = uint8_t(r.Get(Field(t, 1)));
        const uint32_t rate = r.Get(Field(t, 2));
        // Split back into low byte and high byte, the order in which the encoder joins them.
        e[2] = uint8_t(rate & 0xFF);
        e[3] = uint8_t(rate >> 8);
        e[4] = uint8_t(r.Get(Field(t, 3)));
        e[5] = uint8_t(r.Get(Field(t, 4)));
    }
    return list;
}

// The list number selects the preference list as a whole; it travels in the message only, as the
// entries carry no index.
QByteArray BuildPreferenceUpload(int slot, int list, const TKova_Preference_List& block)
{
    return KovaMessages::Build(KovaMessages::UploadAlgorithmPreferences, { quint32(slot), quint32(list) },
        EncodePreferenceBlock(block));
}

// ---- Stream states, statistics, ping, SAP, E1/T1 ----------------------------------------

std::array<TKova_Stream_Status, 32> DecodeStreamStates(QByteArrayView bytes)
{
    // A short block leaves the remaining streams with call state, error code and redial count 0.
    const QByteArray b = Padded(bytes, 128);
    const TWire_Table t = Kova_Message_Fields::StreamState;
    std::array<TKova_Stream_Status, 32> out {};
    for (int i = 0; i < 32; ++i) {
        TWire_Reader r(QByteArrayView(b).sliced(4 * i, 4));
        out[size_t(i)].CallState = r.Get(Field(t, 0));
        out[size_t(i)].ErrorCode = r.Get(Field(t, 1));
        out[size_t(i)].RedialCount = r.Get(Field(t, 2));
    }
    return out;
}

// The position in the array is the stream's only identity in the block, so the 32 states must stay
// in order.
QByteArray EncodeStreamStates(const std::array<TKova_Stream_Status, 32>& states)
{
    const TWire_Table t = Kova_Message_Fields::StreamState;
    QByteArray out;
    for (const TKova_Stream_Status& s : states) {
        TWire_Writer w(4);
        w.Put(Field(t, 0), s.CallState);
        w.Put(Field(t, 1), s.ErrorCode);
        w.Put(Field(t, 2), s.RedialCount);
        out += w.Block();
    }
    return out;
}

// The error text is added in brackets only for a non-zero code; otherwise the call state stands
// alone.
QByteArray StreamStateText(const TKova_Stream_Status& state)
{
    QByteArray text = SipCallStateText(int(state.CallState));
    if (state.ErrorCode != 0)
        text += " (" + SipErrorText(int(state.ErrorCode)) + ")";
    return text;
}

// Turns the big-endian fields round in place, so the result has the same layout but low byte
// first: 00 00 01 02 becomes 02 01 00 00. Bytes outside the table and the single-byte rows stay as
// received. Running it on an already converted record would turn the fields back.
QByteArray ConvertStreamStatistics(QByteArrayView bytes)
{
    QByteArray out = Padded(bytes, StreamStatisticsSize);
    // The fields are read from this untouched copy while out is overwritten.
    const QByteArray raw = out;
    TWire_Reader r(raw);
    for (const TWire_Field& f : Kova_Message_Fields::StreamStatistics) {
        if (f.Order != TWire_Order::BigEndian)
            continue;
        const uint32_t v = r.Get(f);
        // Only the first element of a row is written, which is enough because the big-endian rows
        // in this table have one element each.
        for (int i = 0; i < f.Width; ++i)
            out[f.Offset + i] = char((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// Expects a record already converted by ConvertStreamStatistics and builds the number from the
// highest byte down: stored bytes 02 01 give 0x0102, or 258. A width outside 1 to 4 or a field
// beyond the record gives 0, which cannot be told from a real zero.
uint32_t StreamStatisticsValue(const QByteArray& record, int offset, int width)
{
    if (offset < 0 || width < 1 || width > 4 || offset + width > record.size())
        return 0;
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(record[offset + i]);
    return v;
}

QByteArray EncodePingRequest(const TKova_Ping_Request& request)
{
    const TWire_Table t = Kova_Message_Fields::PingRequest;
    TWire_Writer w(7);
    w.Put(Field(t, 0), request.Port);
    w.Put(Field(t, 1), request.PacketSize);
    const uint32_t address = IPTextToLongWord(request.Address); // first field lowest
    // The first field of the address sits in the lowest eight bits, so it is written first and the
    // address appears on the wire in reading order.
    for (int i = 0; i < 4; ++i)
        w.Put(Field(t, 2), (address >> (8 * i)) & 0xFF, i);
    return w.Block();
}

TKova_Ping_Request DecodePingRequest(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 7);
    TWire_Reader r(b);
    const TWire_Table t = Kova_Message_Fields::PingRequest;
    TKova_Ping_Request out;
    out.Port = uint8_t(r.Get(Field(t, 0)));
    out.PacketSize = uint16_t(r.Get(Field(t, 1)));
    // Starts from zero because the four bytes are merged in with OR, the first one lowest, as
    // IPToText is given it.
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i)
        address |= r.Get(Field(t, 2), i) << (8 * i);
    out.Address = IPToText(address);
    return out;
}

QByteArray EncodePingResult(const TKova_Ping_Result& result)
{
    const TWire_Table t = Kova_Message_Fields::PingResult;
    TWire_Writer w(25);
    w.Put(Field(t, 0), result.Filled);
    // Row 0 of the table is Filled and each reply has five rows, the first of them unused, so its
    // round trip is row 2 + 5 * k: row 2 for reply 0 and row 7 for reply 1.
    for (int k = 0; k < 4; ++k) {
        const auto& e = result.Replies[size_t(k)];
        w.Put(Field(t, 2 + 5 * k), e.RoundTrip);
        w.Put(Field(t, 3 + 5 * k), e.TTL);
        w.Put(Field(t, 4 + 5 * k), e.IcmpType);
        w.Put(Field(t, 5 + 5 * k), e.IcmpCode);
    }
    return w.Block();
}

TKova_Ping_Result DecodePingResult(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 25);
    TWire_Reader r(b);
    const TWire_Table t = Kova_Message_Fields::PingResult;
    TKova_Ping_Result out;
    out.Filled = uint8_t(r.Get(Field(t, 0)));
    // All four replies are decoded whatever Filled says, so a caller must look at Filled too.
    for (int k = 0; k < 4; ++k) {
        auto& e = out.Replies[size_t(k)];
        e.RoundTrip = uint16_t(r.Get(Field(t, 2 + 5 * k)));
        e.TTL = uint8_t(r.Get(Field(t, 3 + 5 * k)));
        e.IcmpType = uint8_t(r.Get(Field(t, 4 + 5 * k)));
        e.IcmpCode = uint8_t(r.Get(Field(t, 5 + 5 * k)));
    }
    return out;
}

TKOVA_Sap_Info_Struct DecodeSapSession(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 56);
    TWire_Reader r(b);
    const TWire_Table t = Kova_Message_Fields::SapSession;
    TKOVA_Sap_Info_Struct s;
    // Set without a test: the reply carries its own Present byte before the block, and this
    // function does not see it.
    s.Present = true;
    s.Identifier = uint16_t(r.Get(Field(t, 0)));
    s.SessionName = r.Text(Field(t, 1));
    s.OriginAddress = r.Text(Field(t, 2));
    s.MediaType = r.Get(Field(t, 3));
    s.EncodingName = r.Text(Field(t, 4));
    return s;
}

// The session's Present member is not written, since it has no place in the block. Names are cut
// to leave a closing NUL in their fields: 17 characters for the session name, 15 for the origin
// address and the encoding name.
QByteArray EncodeSapSession(const TKOVA_Sap_Info_Struct& session)
{
    const TWire_Table t = Kova_Message_Fields::SapSession;
    TWire_Writer w(56);
    w.Put(Field(t, 0), session.Identifier);
    w.PutText(Field(t, 1), session.SessionName.left(Field(t, 1).Size() - 1));
    w.PutText(Field(t, 2), session.OriginAddress.left(Field(t, 2).Size() - 1));
    w.Put(Field(t, 3), session.MediaType);
    w.PutText(Field(t, 4), session.EncodingName.left(Field(t, 4).Size() - 1));
    return w.Block();
}

// Gives the wire form, with the three two-byte values high byte first; ConvertQuickStatistics
// takes this form as input.
QByteArray EncodeQuickStatistics(uint8_t cpuLoad, uint16_t vcxoHigh, uint16_t vcxoLow, uint16_t vcxoValue)
{
    const TWire_Table t = Kova_Message_Fields::QuickStatistics;
    TWire_Writer w(7);
    w.Put(Field(t, 0), cpuLoad);
    w.Put(Field(t, 1), vcxoHigh);
    w.Put(Field(t, 2), vcxoLow);
    w.Put(Field(t, 3), vcxoValue);
    return w.Block();
}

// Keeps each field at its offset but stores it low byte first: a high mark received as 12 34 in
// bytes 1 and 2 is returned as 34 12. The single load byte is unaffected.
std::array<uint8_t, 7> ConvertQuickStatistics(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 7);
    TWire_Reader r(b);
    std::array<uint8_t, 7> out {};
    for (const TWire_Field& f : Kova_Message_Fields::QuickStatistics) {
        const uint32_t v = r.Get(f);
        for (int i = 0; i < f.Width; ++i)
            out[size_t(f.Offset + i)] = uint8_t(v >> (8 * i)); // low byte first
    }
    return out;
}

TKova_E1T1_Counters DecodeE1T1Performance(QByteArrayView bytes)
{
    const QByteArray b = Padded(bytes, 150);
    TWire_Reader r(b);
    TKova_E1T1_Counters out {};
    // The counters arrive row by row, five to a row in 15 rows: counter 42 goes to row 8, column
    // 2.
    for (int i = 0; i < 75; ++i)
        out[size_t(i / 5)][size_t(i % 5)] = uint16_t(r.Get(Field(Kova_Message_Fields::E1T1Performance, 0), i));
    return out;
}

QByteArray E1T1RowValidity(const TKova_E1T1_Counters& counters, int row)
{
    if (row < 0 || row > 14)
        return QByteArray();
    // Rows 8 to 14 are judged by their first four counters only, so a value in the fifth does not
    // make such a row valid.
    const int n = row < 8 ? 5 : 4;
    // Wide enough for five 16-bit counters, so the sum is zero only when each of them is zero.
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += counters[size_t(row)][size_t(i)];
    return sum == 0 ? "INVALID" : "VALID";
}

// ---- Feature bits ----------------------------------------------------------------------

namespace {
// Set is the position of the byte among the five feature bytes and Bit counts from the lowest bit;
// Feature is the number reported when that bit is on.
struct FeatureBit {
    uint8_t Set;
    uint8_t Bit;
    uint8_t Feature;
};
// As an example, { 1, 3, 26 } reports feature 26 when byte 1 has 0x08 set. Bits without a row,
// such as bit 1 of byte 2, are ignored.
constexpr FeatureBit McuBits[] = {
    { 0, 0, 7 }, { 1, 0, 35 }, { 1, 1, 13 }, { 1, 2, 14 }, { 1, 3, 26 }, { 1, 4, 15 }, { 1, 5, 41 },
    { 1, 6, 42 }, { 1, 7, 44 }, { 2, 0, 46 }, { 2, 2, 47 }, { 2, 5, 55 }, { 2, 6, 54 }, { 2, 7, 53 },
    { 3, 0, 56 }, { 3, 1, 57 }, { 3, 2, 62 }, { 3, 3, 63 }, { 3, 4, 64 }, { 3, 5, 66 }, { 3, 6, 69 },
    { 3, 7, 71 }, { 4, 0, 79 }, { 4, 1, 78 }, { 4, 2, 82 }, { 4, 3, 85 }, { 4, 4, 88 },
};
// The row for feature 67, the number KovaCanForceCardType asks for on the card's slot, is bit 7 of
// byte 0.
constexpr FeatureBit CodecBits[] = {
    { 0, 0, 9 }, { 0, 1, 34 }, { 0, 3, 50 }, { 0, 4, 51 }, { 0, 5, 65 }, { 0, 7, 67 },
    { 1, 0, 76 }, { 1, 1, 86 }, { 1, 2, 87 },
};
constexpr FeatureBit E1T1Bits[] = {
    { 0, 0, 21 }, { 0, 1, 22 }, { 1, 0, 10 }, { 1, 1, 11 }, { 1, 2, 20 }, { 1, 3, 23 }, { 1, 4, 24 },
    { 1, 5, 43 }, { 2, 0, 49 }, { 2, 1, 52 },
};
// Feature numbers do not rise with the bits here, for example 6 follows 37, so the resulting list
// is in table order and not sorted.
constexpr FeatureBit IPBits[] = {
    { 0, 0, 2 }, { 0, 1, 3 }, { 0, 2, 4 }, { 0, 3, 5 }, { 0, 4, 8 }, { 0, 5, 12 }, { 0, 7, 16 },
    { 1, 0, 17 }, { 1, 1, 25 }, { 1, 2, 36 }, { 1, 3, 27 }, { 1, 4, 37 }, { 1, 5, 6 }, { 1, 6, 18 },
    { 1, 7, 19 }, { 2, 0, 28 }, { 2, 1, 39 }, { 2, 2, 40 }, { 2, 3, 45 }, { 2, 4, 48 }, { 3, 0, 58 },
    { 3, 1, 59 }, { 3, 2, 60 }, { 3, 3, 61 }, { 3, 5, 68 }, { 3, 6, 70 }, { 3, 7, 72 }, { 4, 0, 73 },
    { 4, 1, 74 }, { 4, 2, 75 }, { 4, 3, 77 }, { 4, 4, 80 }, { 4, 5, 81 }, { 4, 6, 83 }, { 4, 7, 84 },
};
// Bit 2 of byte 0 has no row because FeaturesFromBits handles it separately.
constexpr FeatureBit VoiceBits[] = { { 0, 0, 30 }, { 0, 1, 31 }, { 0, 3, 32 } };
constexpr FeatureBit FxsBits[] = { { 0, 0, 33 } };

// Appends to the list without clearing it, which lets a caller put features in beforehand.
template <size_t N> void Collect(const FeatureBit (&table)[N], const std::array<uint8_t, 5>& bits, std::vector<int>& out)
{
    for (const FeatureBit& f : table)
        if ((bits[f.Set] >> f.Bit) & 1)
            out.push_back(f.Feature);
}
} // namespace

// The card type picks the table, as the same bit means different features on different cards. A
// type that no branch names gives an empty list.
std::vector<int> FeaturesFromBits(uint8_t cardType, const std::array<uint8_t, 5>& bits)
{
    std::vector<int> out;
    if (cardType == 0)
        Collect(McuBits, bits, out);
    else if ((cardType >= 1 && cardType <= 6) || cardType == 21)
        Collect(CodecBits, bits, out);
    else if (cardType == 7 || cardType == 8 || (cardType >= 13 && cardType <= 16))
        Collect(E1T1Bits, bits, out);
    else if (cardType == 9)
        Collect(IPBits, bits, out);
    else if (cardType == 23) {
        // Feature 29 is reported for its own bit and also when the whole first byte is zero. So
        // 0x00 gives 29, 0x01 gives only 30, and 0x05 gives 29 and 30.
        if ((bits[0] & 0x04) || bits[0] == 0)
            out.push_back(29);
        Collect(VoiceBits, bits, out);
    } else if (cardType == 24 || cardType == 25)
        Collect(FxsBits, bits, out);
    return out;
}

// ---- Preset names ---------------------------------------------------------------------

std::array<QByteArray, 30> DecodePresetNames(QByteArrayView bytes)
{
    // Padding to the full 30-name size lets a 20-name table be decoded as well; its last ten names
    // come out empty.
    const QByteArray b = Padded(bytes, 990);
    std::array<QByteArray, 30> names;
    for (int k = 0; k < 30; ++k) {
        QByteArray n = b.mid(33 * k, 33);
        const qsizetype nul = n.indexOf('\0');
        // A name ends at its first NUL. Without one, the whole 33 bytes would count, so the length
        // is limited to 32, the same limit the upload uses.
        names[size_t(k)] = n.left(qMin<qsizetype>(nul < 0 ? 33 : nul, 32));
    }
    return names;
}

// The flag selects both the table size and the matching layout; with 20, the names from position
// 20 on are not sent.
QByteArray BuildPresetNamesUpload(const std::array<QByteArray, 30>& names, bool thirty)
{
    const int count = thirty ? 30 : 20;
    QByteArray table(33 * count, '\0');
    for (int k = 0; k < count; ++k) {
        // Cutting to 32 leaves at least one NUL in the 33-byte place. The replacement is as long
        // as what it replaces, so the table keeps its size and later names stay at their offsets.
        const QByteArray n = names[size_t(k)].left(32);
        table.replace(33 * k, n.size(), n);
    }
    return KovaMessages::Build(thirty ? KovaMessages::UploadPresetNames30 : KovaMessages::UploadPresetNames20, {},
        table);
}

// ---- Other requests ---------------------------------------------------------------------

QByteArray BuildUpdateUnitTime(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // The year is sent as years since 2000, so 2031 goes out as 31. Years outside 2000 to 2255
    // give an empty result and no message, as does an invalid date, whose year reads as 0; callers
    // must be ready for that.
    const int year = d.year() - 2000;
    if (year < 0 || year > 255)
        return QByteArray();
    return KovaMessages::Build(KovaMessages::UpdateUnitTime,
        { quint32(t.second()), quint32(t.minute()), quint32(t.hour()), quint32(d.day()), quint32(d.month()),
            quint32(year) });
}

QByteArray BuildUnitPassword(const QByteArray& password)
{
    // The full 32 bytes may be used: unlike the SIP texts, no byte is held back for a closing NUL.
    return KovaMessages::Build(KovaMessages::SendUnitPassword, {}, password.left(32));
}

// The slot names the card that is to send the ping; the port, packet size and target travel in the
// 7-byte block.
QByteArray BuildPingFromIPCard(int slot, const TKova_Ping_Request& request)
{
    return KovaMessages::Build(KovaMessages::PingFromIPCard, { quint32(slot) }, EncodePingRequest(request));
}
#undef LAYOUT
#undef PLAIN
