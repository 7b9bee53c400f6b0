#include "wire/Unit_Messages.h"

#include <cstring>
#include <vector>

namespace {

constexpr TByteOrder BE = TByteOrder::Big;
constexpr TByteOrder LE = TByteOrder::Little;

constexpr TMessageField SlotOnly[] = { { "Slot", 8, 1, BE, -1 } };
constexpr TMessageField CodeNine[] = { { "Code", 8, 1, BE, 9 } };
constexpr TMessageField TimeFields[] = {
    { "Second", 8, 1, BE, -1 },
    { "Minute", 9, 1, BE, -1 },
    { "Hour", 10, 1, BE, -1 },
    { "Fixed", 11, 1, BE, 1 },
    { "Day", 12, 1, BE, -1 },
    { "Month", 13, 1, BE, -1 },
    { "Year", 14, 1, BE, -1 }, // year - 2000
};
constexpr TMessageField TimeReplyFields[] = {
    { "Second", 8, 1, BE, -1 },
    { "Minute", 9, 1, BE, -1 },
    { "Hour", 10, 1, BE, -1 },
    { "Unused", 11, 1, BE, -1 },
    { "Day", 12, 1, BE, -1 },
    { "Month", 13, 1, BE, -1 },
    { "Year", 14, 1, BE, -1 },
};
constexpr TMessageField ForceCardFields[] = {
    { "Slot", 8, 1, BE, -1 },
    { "CardType", 9, 1, BE, -1 },
};
constexpr TMessageField AuthBody[] = { { "Body", 8, 200, BE, -1 } };
constexpr TMessageField IdentityFields[] = {
    { "Serial", 8, 10, BE, -1 },
    { "Unused", 18, 1, BE, -1 },
    { "HopCount", 19, 1, BE, -1 },
};
constexpr TMessageField EmulatedIdentityFields[] = {
    { "Serial", 8, 10, BE, -1 },
    { "Pad", 18, 1, BE, 0 },
};
constexpr TMessageField InBandFields[] = {
    { "InBandSerialNumber", 8, 4, BE, -1 },
    { "InnerFrame", 12, 0, BE, -1 },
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
    return size >= 5 && frame[0] == 'K' && frame[1] == 'O' && frame[2] == 'V' && frame[3] == 'A' && frame[4] == 0;
}

int EncodeMessage(const TMessageLayout& layout, const quint32* values, int valueCount, char* out, int capacity,
    const char* block, int blockSize)
{
    if (capacity < layout.Length || layout.Length < FrameHeaderSize)
        return -1;
    std::memset(out, 0, size_t(layout.Length));
    WriteFrameHeader(out, layout.Type, layout.Word, layout.WordOrder);
    int next = 0;
    for (int i = 0; i < layout.FieldCount; ++i) {
        const TMessageField& f = layout.Fields[i];
        if (f.Width == 0)
            continue; // marks where data of its own length follows
        if (f.Offset + f.Width > layout.Length)
            return -1;
        char* at = out + f.Offset;
        if (f.Width > 4) {
            if (blockSize > 0 && block)
                std::memcpy(at, block, size_t(qMin<int>(blockSize, f.Width)));
            continue;
        }
        quint32 v;
        if (f.Fixed >= 0) {
            v = quint32(f.Fixed);
        } else {
            if (next >= valueCount)
                return -1;
            v = values[next++];
        }
        if (f.Width < 4 && (v >> (8 * f.Width)) != 0)
            return -1;
        for (int b = 0; b < f.Width; ++b) {
            const int shift = f.Order == TByteOrder::Big ? 8 * (f.Width - 1 - b) : 8 * b;
            at[b] = char((v >> shift) & 0xFF);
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
    if (n < 0)
        return QByteArray();
    return out;
}

quint32 ReadMessageField(const TDatagramStream& stream, int frameStart, const TMessageField& field, bool* ok)
{
    TDatagramStream s(stream.Data(), stream.Size());
    s.Seek(frameStart + field.Offset);
    const quint32 v = field.Width >= 1 && field.Width <= 4
        ? quint32(s.ReadUnsigned(field.Width, field.Order == TByteOrder::Big))
        : 0;
    if (ok)
        *ok = !s.Malformed() && field.Width >= 1 && field.Width <= 4;
    return v;
}

const TMessageField* FindMessageField(const TMessageLayout& layout, const char* name)
{
    for (int i = 0; i < layout.FieldCount; ++i)
        if (std::strcmp(layout.Fields[i].Name, name) == 0)
            return &layout.Fields[i];
    return nullptr;
}

bool ReadMessageBlock(const TDatagramStream& stream, int frameStart, const TMessageField& field, char* out)
{
    TDatagramStream s(stream.Data(), stream.Size());
    s.Seek(frameStart + field.Offset);
    return s.ReadBytes(out, field.Width) && !s.Malformed();
}

const TMessageField& MessageField(const TMessageLayout& layout, const char* name)
{
    const TMessageField* f = FindMessageField(layout, name);
    Q_ASSERT(f);
    return f ? *f : layout.Fields[0];
}
