/*
 * Answers a unit's requests in place of real hardware, from constant tables plus two small pieces
 * of state. A request enters at TDLite::EmulateRequest, passes through the emulator's Answer and
 * is sorted by type; a reply method then fills the buffer of its own kind and hands back pointer
 * and length. A request that gets no answer leaves length and reply as they were. The state that
 * changes from reply to reply is the level walk, moved once per status reply, and the count of
 * statistics replies, from which the packet counters are worked out.
 */
#include "dunmore_lite/DLite_Emulator.h"

#include "dunmore_lite/DLite.h"
#include "dunmore_lite/DLite_Statistics.h"
#include "wire/Unit_Messages.h"

namespace {

using namespace FieldRow;

// ---- Status reply: ten card entries of 12 bytes ---------------------------------------

constexpr int EntrySize = 12;
constexpr int Entries = 10;
// The offsets count from the start of a card entry, and the fields fill it without a gap: seven
// single bytes and a block of five make the 12 of EntrySize. Ten entries after the 8-byte header
// give the 128 of StatusLength.
constexpr TField EntrySlot = Num("Slot", 0, 1);
constexpr TField EntryFitted = Num("Fitted", 1, 1);
constexpr TField EntryCardType = Num("CardType", 2, 1);
constexpr TField EntryActive = Num("Active", 3, 1);
constexpr TField EntryAlarms = Num("Alarms", 4, 1);
constexpr TField EntryLeftLevel = Num("LeftLevel", 5, 1);
constexpr TField EntryRightLevel = Num("RightLevel", 6, 1);
constexpr TField EntryRest = Block("Rest", 7, 5);

// The card the emulated unit has in a slot (type), or -1 for an empty slot.
int EmulatedCard(int slot)
{
    // The empty slot needs a value of its own because 0 is a real card type here, that of the
    // system-control card. Status therefore tests for 0 or more to set the fitted byte, and for
    // more than 0 to set the type.
    switch (slot) {
    case TDLite::AudioSlot: return 6; // analogue duplex
    case TDLite::AuxSlot: return 11;
    case TDLite::IPSlot: return 9;
    case TDLite::McuSlot: return 0;
    default: return -1;
    }
}

// ---- Configuration replies: record byte k at reply byte 9 + k --------------------------

constexpr int RecordStart = FrameHeaderSize + 1;

// Offsets count from the record's card type byte, so the serial number at 12 stands at reply byte
// 21. The rows leave gaps, such as record bytes 22 and 23; those keep what the buffer holds.
constexpr TEmulatedField McuFields[] = {
    { Num("CardType", 0, 1) },
    { Num("Fitted", 1, 1), 0xFF },
    { Text("FirmwareVersion", 2, 10), 0, "99.99" },
    { Text("SerialNumber", 12, 10), 0, "Emulator" },
    { Num("IPAddress", 24, 4), DottedAddress(127, 0, 0, 1) },
    { Num("SubnetMask", 28, 4), DottedAddress(255, 255, 255, 0) },
    { Num("Gateway", 32, 4), DottedAddress(255, 255, 255, 255) },
};

constexpr TEmulatedField IPFields[] = {
    { Num("CardType", 0, 1), 9 },
    { Num("Fitted", 1, 1), 0xFF },
    { Num("IPAddress", 4, 4), DottedAddress(127, 0, 0, 2) },
    { Num("SubnetMask", 8, 4), DottedAddress(255, 255, 255, 0) },
    { Num("Gateway", 12, 4), DottedAddress(255, 255, 255, 255) },
    { Text("FpgaRevision", 16, 11), 0, "01/02/2007" },
    { Num("ReceiveLatency", 29, 2), 50 },
    { Num("MasterClock", 31, 1), 0xFF },
    { Num("IPPort", 72, 2), 5004 },
    { Num("PacketSize", 74, 2), 512 },
    { Num("QoS", 76, 1), 48 },
};

constexpr TEmulatedField AudioFields[] = {
    { Num("CardType", 0, 1), 1 },
    { Num("Fitted", 1, 1), 0xFF },
    { Text("DspDate", 22, 10), 0, "010207" },
    { Num("Algorithm", 32, 1), 1 },
    { Num("BandwidthCode", 33, 1), 5 },
    { Num("OutputSampleRate", 34, 1), 5 }, // 48 kHz
    { Num("Stereo", 48, 1), 1 },
};

// The last row ends at record byte 15, which is also the end of the reply: 25 bytes less the 9
// before the record leave 16. The filler row carries no value; Configuration writes its characters
// after the table.
constexpr TEmulatedField AuxFields[] = {
    { Num("CardType", 0, 1), 11 },
    { Num("Fitted", 1, 1), 0xFF },
    { Block("Filler", 2, 8) },
    { Num("AuxFlags", 12, 1), 1 },    // aux data enabled
    { Num("BaudCode", 13, 1), 2 },
    { Num("RelayOutputs", 15, 1), 1 }, // relay output 1
};

// Eight filler characters of the aux record: three lower-case letters, a
// blank, three digits and a blank, with no terminator.
constexpr char AuxFiller[8] = { 'e', 'm', 'u', ' ', '0', '0', '1', ' ' };
constexpr TField AuxFillerField = Block("Filler", 2, 8);

// ---- Address-book entry 0 and the feature word ------------------------------------------

constexpr TField BookSlot = Num("Slot", 0, 1);
// The index takes four bytes in the reply, while AddressBookEntry reads a single byte for it from
// the request.
constexpr TField BookIndex = Num("Index", 1, 4);
constexpr TField BookUri = Text("SipUri", 5, 64);
constexpr TField FeatureWordField = Num("FeatureWord", 0, 4);

} // namespace

TDLite_Emulator::TDLite_Emulator(uint32_t seed)
    : TUnit_Emulator("Dunmore Lite", seed)
{
}

void TDLite_Emulator::AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // The cases are the request types, and a reply carries the same type in its header. A type
    // without a case returns with length and reply untouched, which is how a request stays
    // unanswered.
    switch (type) {
    case 2: Status(length, reply); return;
    case 3: Configuration(stream, length, reply); return;
    case 40: AddressBookEntry(stream, length, reply); return;
    case 8: Statistics(length, reply); return;
    case 44: FeatureWord(length, reply); return;
    default: return;
    }
}

void TDLite_Emulator::WalkLevels()
{
    // One draw decides several things, so the order of the tests is part of the walk and a changed
    // order gives another walk for the same seed. The step starts at 0, so the levels stand still
    // until a redraw gives another value.
    const int r = RandomBelow(40);
    if (RandomBelow(3) == 0)
        m_left += m_step;
    // An overshoot falls back below the top instead of sticking at 15: level 14 with step 3 gives
    // 17, which becomes 14 for an odd draw and 13 for an even one.
    if (m_left > 15)
        m_left = 13 + (r % 2 == 1 ? 1 : 0);
    else if (m_left < 0)
        m_left = 0;
    if (r == 0)
        m_step = -m_step;
    else if (r == 4 || r == 6 || r == 7 || r == 22)
        m_step = RandomBelow(4);
    // The right level moves only on draws above 26, and the step changes before this line need a
    // draw of 22 or less. A changed step therefore first acts on the next reply, for both sides.
    if (r > 26)
        m_right += m_step;
    if (m_right > 15)
        m_right = 13 + (r > 19 ? 1 : 0);
    else if (m_right < 0)
        m_right = 0;
    if (r == 33)
        m_step = -m_step;
    if (r == 3 || r == 18 || r == 29 || r == 33)
        m_step = RandomBelow(3);
}

void TDLite_Emulator::Status(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rStatus, StatusLength);
    // The word goes low byte first: D0 00.
    WriteHeader(b, 2, quint8(StatusWord & 0xFF), quint8(StatusWord >> 8));
    // One step of the walk per reply: the entries show the levels it left.
    WalkLevels();
    for (int slot = 0; slot < Entries; ++slot) {
        const int card = EmulatedCard(slot);
        // Each writer covers just its own 12 bytes; slot 9, the last, starts at reply byte 8 + 9 *
        // 12 = 116 and ends at 127.
        TFieldWriter out(b + FrameHeaderSize + slot * EntrySize, EntrySize);
        out.Put(EntrySlot, uint32_t(slot));
        out.Put(EntryFitted, card >= 0 ? 0xFF : 0);
        out.Put(EntryCardType, uint32_t(card > 0 ? card : 0));
        out.Put(EntryActive, 1);
        out.Put(EntryAlarms, 0);
        // Scales the walk's 0 to 15 to a full byte: 15 * 17 = 255, and 13 * 17 = 221.
        out.Put(EntryLeftLevel, uint32_t(m_left * 17));
        out.Put(EntryRightLevel, uint32_t(m_right * 17));
        out.PutBytes(EntryRest, "", 0);
    }
    length = StatusLength;
    reply = b;
}

void TDLite_Emulator::Configuration(TDatagramStream& stream, int& length, const char*& reply)
{
    if (!HasRequestBytes(3, stream, 1))
        return;
    const int slot = stream.ReadU8();
    struct TCard {
        int Slot;
        EReply Kind;
        int Length;
        const TEmulatedField* Rows;
        size_t Count;
    };
    static const TCard cards[] = {
        { TDLite::McuSlot, rMcu, McuLength, McuFields, std::size(McuFields) },
        { TDLite::IPSlot, rIP, IPLength, IPFields, std::size(IPFields) },
        { TDLite::AudioSlot, rAudio, AudioLength, AudioFields, std::size(AudioFields) },
        { TDLite::AuxSlot, rAux, AuxLength, AuxFields, std::size(AuxFields) },
    };
    // A slot that matches no row runs out of the loop without touching length or reply, so it gets
    // no answer.
    for (const TCard& card : cards) {
        if (card.Slot != slot)
            continue;
        char* b = ReplyBuffer(card.Kind, card.Length);
        WriteHeader(b, 3, quint8(ConfigurationWord & 0xFF), quint8(ConfigurationWord >> 8));
        // The slot stands between header and record; HandleSlotConfiguration reads it first and
        // takes the byte after it as the card type.
        b[FrameHeaderSize] = char(slot);
        TFieldWriter out(b + RecordStart, card.Length - RecordStart);
        WriteEmulatedFields(out, card.Rows, card.Count);
        // Comes after the table, whose filler row covers the same eight bytes. The size is passed
        // because the characters have no terminator.
        if (card.Kind == rAux)
            out.PutBytes(AuxFillerField, AuxFiller, int(sizeof AuxFiller));
        length = card.Length;
        reply = b;
        return;
    }
}

void TDLite_Emulator::AddressBookEntry(TDatagramStream& stream, int& length, const char*& reply)
{
    if (!HasRequestBytes(40, stream, 2))
        return;
    stream.ReadU8(); // the slot
    // Both bytes were checked to be there above. The slot is read only to reach the index, and any
    // index but 0 ends without a reply.
    if (stream.ReadU8() != 0)
        return;
    char* b = ReplyBuffer(rAddressBook, AddressBookLength);
    WriteHeader(b, 40, 1, 0);
    TFieldWriter out(b + FrameHeaderSize, AddressBookLength - FrameHeaderSize);
    out.Put(BookSlot, uint32_t(TDLite::IPSlot));
    out.Put(BookIndex, 0);
    out.PutText(BookUri, "sip:user@127.0.0.2");
    length = AddressBookLength;
    reply = b;
}

void TDLite_Emulator::FeatureWord(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rFeatureWord, FeatureWordLength);
    WriteHeader(b, 44, 1, 0);
    TFieldWriter out(b + FrameHeaderSize, FeatureWordLength - FrameHeaderSize);
    // Sets all 32 bits, so the value reads the same in either byte order.
    out.Put(FeatureWordField, 0xFFFFFFFFu);
    length = FeatureWordLength;
    reply = b;
}

void TDLite_Emulator::Statistics(int& length, const char*& reply)
{
    using namespace DLiteStatistics;
    // One audio stream each way, its counters growing by a second's worth
    // of 512-byte packets a reply.
    ++m_statisticsReplies;
    const quint32 packets = quint32(m_statisticsReplies) * 50u;
    TIP_Statistics_Reply answer;
    // Marks every stream inactive first, then points receive at entry 0 and transmit at entry 1,
    // the two entries the loop fills. The first reply counts 50 packets and 25600 bytes, the
    // second 100 and 51200.
    answer.Header.fill(InactiveStream);
    answer.Header[srAudioReceive] = 0;
    answer.Header[srAudioTransmit] = 1;
    for (int n = 0; n < 2; ++n) {
        TStream_Entry& entry = answer.Entries[size_t(n)];
        entry.Packets = packets;
        entry.Bytes = packets * 512u;
        entry.BufferSize = 400;
        entry.BufferFill = quint16(180 + RandomBelow(40));
        entry.LocalPort = 5004;
        entry.ActualLatency = 100;
    }
    // Every capability: the variable layout with whole 80-byte entries.
    const QByteArray payload = EncodeReply(answer, rlVariable, true);
    // The length depends on the encoded payload, so it is worked out before the buffer is asked
    // for. The header word here is the whole datagram's length, high byte first, unlike the
    // low-byte-first words of the status and configuration replies.
    const int total = FrameHeaderSize + int(payload.size());
    char* b = ReplyBuffer(rStatistics, total);
    WriteHeader(b, 8, quint8(total >> 8), quint8(total & 0xFF));
    std::copy(payload.cbegin(), payload.cend(), b + FrameHeaderSize);
    length = total;
    reply = b;
}

// ---- The unit's emulator slot ------------------------------------------------------------

void TDLite::EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // The base goes first, so an answer of the emulator is the one that stands. The address is set
    // again for each request, so the emulator follows a unit whose address has changed.
    TUnitModelBase::EmulateRequest(type, stream, length, reply);
    m_emulator.Address = IPAddress();
    m_emulator.Answer(type, stream, length, reply);
}
