/*
 * Turns the fixed message layouts of the unit protocol into datagrams and reads single fields back
 * out of received ones. A layout pairs a field table with the type and length word that go into
 * the frame header. Encoding writes the header, then walks the table and draws the caller's values
 * in row order, so reordering rows changes what callers must pass. Reading goes by one field row
 * and the position where the frame starts in the stream, which lets the same rows serve a frame
 * nested inside another.
 */
#include "wire/Unit_Messages.h"

#include <cstring>
#include <vector>

namespace {

// Byte order of the header's length word only; the order of a payload number comes from its own
// row.
constexpr TByteOrder BE = TByteOrder::Big;
constexpr TByteOrder LE = TByteOrder::Little;
using namespace FieldRow;

constexpr TMessageField SlotOnly[] = { Num("Slot", 8, 1) };
constexpr TMessageField CodeNine[] = { Fixed("Code", 8, 1, 9) };
// The fixed row takes no caller value, so encoding needs six: second, minute, hour, day, month,
// year.
constexpr TMessageField TimeFields[] = {
    Num("Second", 8, 1),
    Num("Minute", 9, 1),
    Num("Hour", 10, 1),
    Fixed("Fixed", 11, 1, 1),
    Num("Day", 12, 1),
    Num("Month", 13, 1),
    Num("Year", 14, 1), // year - 2000
};
// Byte 11 is an ordinary number here, so encoding with this table would take seven values, not
// six.
constexpr TMessageField TimeReplyFields[] = {
    Num("Second", 8, 1),
    Num("Minute", 9, 1),
    Num("Hour", 10, 1),
    Num("Unused", 11, 1),
    Num("Day", 12, 1),
    Num("Month", 13, 1),
    Num("Year", 14, 1),
};
constexpr TMessageField ForceCardFields[] = {
    Num("Slot", 8, 1),
    Num("CardType", 9, 1),
};
constexpr TMessageField AuthBody[] = { Block("Body", 8, 200) };
// In a 19-byte reply HopCount lies past the end and reads as 0 with ok set to false.
constexpr TMessageField IdentityFields[] = {
    Block("Serial", 8, 10),
    Num("Unused", 18, 1),
    Num("HopCount", 19, 1),
};
constexpr TMessageField EmulatedIdentityFields[] = {
    Block("Serial", 8, 10),
    Fixed("Pad", 18, 1, 0),
};
// The inner frame starts at byte 12, right after the four-byte number. Encoding yields just those
// 12 bytes; the inner frame has to be appended separately.
constexpr TMessageField InBandFields[] = {
    Num("InBandSerialNumber", 8, 4),
    Tail("InnerFrame", 12),
};

#define LAYOUT MESSAGE_LAYOUT
#define PLAIN MESSAGE_LAYOUT_PLAIN

} // namespace

namespace UnitMessages {
const TMessageLayout RequestIdentity = PLAIN("RequestIdentity", 0, 8, 0, BE);
const TMessageLayout RequestTime = PLAIN("RequestTime", 1, 8, 0, BE);
const TMessageLayout RequestStatus = PLAIN("RequestStatus", 2, 8, 0, BE);
const TMessageLayout RequestSlotConfiguration = LAYOUT("RequestSlotConfiguration", 3, 9, 0, BE, SlotOnly);
const TMessageLayout SendTime = LAYOUT("SendTime", 4, 15, 8, BE, TimeFields);
const TMessageLayout Reboot = LAYOUT("Reboot", 6, 9, 1, LE, CodeNine);
const TMessageLayout RequestInBandResponses = PLAIN("RequestInBandResponses", 16, 8, 0, BE);
const TMessageLayout ForceCardType = LAYOUT("ForceCardType", 23, 10, 2, LE, ForceCardFields);
const TMessageLayout RequestConnectionState = PLAIN("RequestConnectionState", 42, 8, 0, BE);
const TMessageLayout RequestAlarmBits = LAYOUT("RequestAlarmBits", 44, 9, 1, LE, SlotOnly);
const TMessageLayout IdentifyUnit = LAYOUT("IdentifyUnit", 46, 9, 1, LE, CodeNine);
const TMessageLayout RequestSipStatistics = LAYOUT("RequestSipStatistics", 60, 9, 1, LE, SlotOnly);
const TMessageLayout EraseUnit = LAYOUT("EraseUnit", 81, 9, 1, LE, CodeNine);
const TMessageLayout EraseMcu = LAYOUT("EraseMcu", 83, 9, 1, LE, CodeNine);
const TMessageLayout RequestAuthChallenge = PLAIN("RequestAuthChallenge", 100, 8, 0, BE);
const TMessageLayout SendAuthResponse = LAYOUT("SendAuthResponse", 101, 208, 216, BE, AuthBody);
const TMessageLayout SendSignOut = PLAIN("SendSignOut", 102, 8, 0, BE);

const TMessageLayout IdentityReply = LAYOUT("IdentityReply", 0, 20, 0, BE, IdentityFields); // 19 without the hop count
const TMessageLayout TimeReply = LAYOUT("TimeReply", 1, 15, 0, BE, TimeReplyFields);
const TMessageLayout InBandWrapper = LAYOUT("InBandWrapper", 15, 12, 0, BE, InBandFields);
const TMessageLayout InBandReply = LAYOUT("InBandReply", 16, 12, 0, BE, InBandFields);
const TMessageLayout EmulatedIdentityReply = LAYOUT("EmulatedIdentityReply", 0, 19, 11, LE, EmulatedIdentityFields);

const TMessageLayout* const* AllLayouts(int& count)
{
    // Static, so the returned pointer stays valid after the call. A new layout must be entered
    // here by hand, while the count follows from the array.
    static const TMessageLayout* const all[] = {
        &RequestIdentity, &RequestTime, &RequestStatus, &RequestSlotConfiguration, &SendTime, &Reboot,
        &RequestInBandResponses, &ForceCardType, &RequestConnectionState, &RequestAlarmBits, &IdentifyUnit,
        &RequestSipStatistics, &EraseUnit, &EraseMcu, &RequestAuthChallenge, &SendAuthResponse, &SendSignOut,
        &IdentityReply, &TimeReply, &InBandWrapper, &InBandReply, &EmulatedIdentityReply,
    };
    count = int(sizeof(all) / sizeof(all[0]));
    return all;
}
} // namespace UnitMessages

void WriteFrameHeader(char* out, quint8 type, quint16 word, TByteOrder order)
{
    out[0] = 'K';
    out[1] = 'O';
    out[2] = 'V';
    out[3] = 'A';
    out[4] = 0;
    out[5] = char(type);
    // Word 8 goes out as 00 08 in big-endian order and as 08 00 in little-endian order.
    if (order == TByteOrder::Big) {
        out[6] = char(word >> 8);
        out[7] = char(word & 0xFF);
    } else {
        out[6] = char(word & 0xFF);
        out[7] = char(word >> 8);
    }
}

bool HasFrameMagic(const char* frame, int size)
{
    // The size test comes first and guards the byte reads. Five bytes are enough to pass, so the
    // type and length word may still be absent.
    return size >= 5 && frame[0] == 'K' && frame[1] == 'O' && frame[2] == 'V' && frame[3] == 'A' && frame[4] == 0;
}

int EncodeMessage(const TMessageLayout& layout, const quint32* values, int valueCount, char* out, int capacity,
    const char* block, int blockSize)
{
    // The header is written without further checks, so a layout shorter than 8 bytes is refused
    // along with a buffer that is too small.
    if (capacity < layout.Length || layout.Length < FrameHeaderSize)
        return -1;
    // Clears bytes that no row covers; anything in Out beyond the layout's length is left alone. A
    // later -1 leaves a partly built frame behind.
    std::memset(out, 0, size_t(layout.Length));
    WriteFrameHeader(out, layout.Type, layout.Word, layout.WordOrder);
    TFieldWriter w(out, layout.Length);
    int next = 0;
    for (const TField& f : layout.Table()) {
        switch (f.Kind()) {
        case TFieldKind::Tail: continue; // marks where data of its own length follows
        case TFieldKind::Number: {
            // Only rows without a fixed value use up the list, so Reboot encodes with no values at
            // all. Surplus values are ignored.
            if (f.Fixed < 0 && next >= valueCount)
                return -1;
            if (!w.Put(f, f.Fixed >= 0 ? quint32(f.Fixed) : values[next++]))
                return -1;
            break;
        }
        default:
            // Without a block the field is filled with zeros, and a block of the wrong size is cut
            // or padded rather than refused.
            if (!w.PutBytes(f, block, block ? blockSize : 0))
                return -1;
        }
    }
    return layout.Length;
}

QByteArray EncodeMessage(const TMessageLayout& layout, std::initializer_list<quint32> values, const QByteArray& block)
{
    QByteArray out(layout.Length, '\0');
    const std::vector<quint32> v(values);
    const int n = EncodeMessage(layout, v.data(), int(v.size()), out.data(), out.size(), block.constData(),
        int(block.size()));
    // A failed encoding becomes an empty array, so callers must test for that before sending.
    if (n < 0)
        return QByteArray();
    return out;
}

quint32 ReadMessageField(const TDatagramStream& stream, int frameStart, const TMessageField& field, bool* ok)
{
    // The frame start is added to the field's offset: a Slot at offset 8 in a frame starting at 12
    // is read from stream byte 20.
    TFieldReader r(stream.Data(), stream.Size(), frameStart);
    const quint32 v = r.Number(field);
    // A result of 0 can be a real value or a field outside the stream; only this flag tells them
    // apart.
    if (ok)
        *ok = !r.Malformed();
    return v;
}

const TMessageField* FindMessageField(const TMessageLayout& layout, const char* name)
{
    return FindField(layout.Table(), name);
}

bool ReadMessageBlock(const TDatagramStream& stream, int frameStart, const TMessageField& field, char* out)
{
    // Out must have room for the field's full width, since it is zero-filled even when the read
    // fails.
    return TFieldReader(stream.Data(), stream.Size(), frameStart).Copy(field, out);
}

const TMessageField& MessageField(const TMessageLayout& layout, const char* name)
{
    const TMessageField* f = FindMessageField(layout, name);
    Q_ASSERT(f);
    return f ? *f : layout.Fields[0];
}
#undef LAYOUT
#undef PLAIN
