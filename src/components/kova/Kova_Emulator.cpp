#include "kova/Kova_Emulator.h"

#include "kova/Kova_Card_Status.h"
#include "wire/Unit_Messages.h"

#include <cstring>

namespace {

// Writes Text and NULs up to Width bytes (the text is cut to leave one NUL).
void PutText(char* out, int width, const QByteArray& text)
{
    const int n = int(qMin<qsizetype>(text.size(), width - 1));
    std::memcpy(out, text.constData(), size_t(n));
    std::memset(out + n, 0, size_t(width - n));
}

void PutZero(char* buffer, int from, int to)
{
    std::memset(buffer + from, 0, size_t(to - from + 1));
}

void PutAddress(char* out, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    out[0] = char(a);
    out[1] = char(b);
    out[2] = char(c);
    out[3] = char(d);
}

} // namespace

TKova_Emulator::TKova_Emulator(uint32_t seed)
    : TUnit_Emulator("Kova", seed)
{
    UnitPassword = "quiltmob";
    Realm = "kova-emulator@quintara.local";
}

uint8_t TKova_Emulator::DefaultCardType(int slot, bool e1t1as24Slots)
{
    static const uint8_t defaults[8] = { 24, 26, 3, 4, 5, 22, 9, 7 };
    if (slot < 1 || slot > 8)
        return 0;
    if (slot == 8 && e1t1as24Slots)
        return 8;
    return defaults[slot - 1];
}

uint8_t TKova_Emulator::CardType(int slot) const
{
    if (slot < 1 || slot > 8)
        return 0;
    return CardTypeOf ? CardTypeOf(slot) : DefaultCardType(slot);
}

QByteArray TKova_Emulator::PresetName(int preset) const
{
    if (preset < 1 || preset > 30)
        return QByteArray();
    const char* p = m_presetNames.data() + 33 * (preset - 1);
    return QByteArray(p, int(qstrnlen(p, 33)));
}

void TKova_Emulator::Status(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rStatus, StatusLength);
    WriteHeader(b, 2, 0xB4, 0x00);
    namespace W = KovaCardStatusWire;
    namespace R = KovaCardStatusRecord;
    for (int s = 0; s < 10; ++s) {
        StepLevels();
        TFieldWriter rec(b, StatusLength, FrameHeaderSize + TKova_Card_Status::Size * s);
        const uint8_t type = (s >= 1 && s <= 8) ? CardType(s) : 0;
        const uint8_t a = uint8_t(LevelA() * 16 + LevelA());
        const uint8_t bl = uint8_t(LevelB() * 16 + LevelB());
        rec.Put(W::SlotNumber, uint8_t(s));
        rec.Put(W::Present, 0xFF);
        rec.Put(W::CardType, type);
        rec.Put(W::Ready, 1);
        rec.Put(W::StatusFlags, 0);
        rec.Put(W::Indicator1, a);
        rec.Put(W::Indicator2, bl);
        rec.Put(W::ExtraStatus1, 0);
        if (s >= 1 && s <= 8 && IsJpeg2000StatusType(type)) {
            // In the layout the program keeps: both levels twice over.
            rec.Put(R::Spare, 0);
            rec.Put(R::ExtraStatus1, a);
            rec.Put(R::Indicator2, a);
            rec.Put(R::Indicator1, bl);
            rec.Put(R::ChannelStatus1, bl);
        }
    }
    length = StatusLength;
    reply = b;
}

void TKova_Emulator::Configuration(TDatagramStream& stream, int& length, const char*& reply)
{
    const int s = stream.ReadU8();
    const uint8_t t = CardType(s);
    const char mode = char(s % 2 == 1 ? 2 : 1);
    char* b = nullptr;
    int n = 0;
    if (s >= 1 && s <= 6 && ((t >= 1 && t <= 6) || t == 22)) {
        n = CodecLength;
        b = ReplyBuffer(rCodec, n);
        b[9] = char(t);
        b[10] = mode;
        PutZero(b, 11, 30);
        PutText(b + 31, 10, "000000");
        b[41] = 1;
        b[42] = char(t == 22 ? 0 : 13);
        b[43] = 5;
        PutZero(b, 44, 55);
        b[60] = char(t == 22 ? 0x0F : 0xFF);
    } else if (s >= 1 && s <= 6 && (t == 11 || t == 19 || t == 20)) {
        n = AuxLength;
        b = ReplyBuffer(rAux, n);
        b[9] = char(t);
        b[10] = mode;
        PutText(b + 11, 10, "emu 123 ");
        PutText(b + 21, 10, "0000");
    } else if (s >= 1 && s <= 6 && (t == 23 || t == 24 || t == 25)) {
        n = AuxLength;
        b = ReplyBuffer(rVoice, n);
        b[9] = char(t);
        b[10] = mode;
        PutText(b + 11, 10, "1.0 Emu");
        PutText(b + 21, 10, "1.0 Emu");
        PutText(b + 31, 10, "1.0 Emu");
    } else if (s >= 1 && s <= 6 && (t == 26 || t == 27)) {
        n = CodecLength;
        b = ReplyBuffer(rJpeg2000, n);
        b[9] = char(t);
        b[10] = 4;
        PutText(b + 11, 10, "1.0 Emu");
        b[41] = 20;
        b[42] = 17;
        b[43] = 1;
        b[44] = 51;
        b[45] = 51;
        b[46] = 1;
    } else if ((s == 7 || s == 8) && (t == 7 || t == 8 || (t >= 13 && t <= 16))) {
        n = E1T1Length;
        b = ReplyBuffer(rE1T1, n);
        b[9] = char(t == 7 ? 15 : t == 8 ? 13 : t);
        b[10] = char(s - 6);
        PutZero(b, 11, 45);
        PutZero(b, 48, 52);
        PutZero(b, 213, 612);
        PutZero(b, 613, 617);
        b[618] = 5;
    } else if ((s == 7 || s == 8) && t == 9) {
        n = IPLength;
        b = ReplyBuffer(rIP, n);
        b[9] = 9;
        b[10] = char(s - 6);
        PutText(b + 11, 10, "0123456");
        PutZero(b, 21, 30);
        PutAddress(b + 31, 127, 0, 0, 2);
        PutAddress(b + 35, 255, 255, 255, 0);
        PutAddress(b + 39, 255, 255, 255, 255);
        PutZero(b, 55, 65);
        b[140] = 68;
    } else if (s == 9) {
        n = McuLength;
        b = ReplyBuffer(rMcu, n);
        b[9] = 0;
        b[10] = char(0xFF);
        PutText(b + 11, 10, "99.99");
        PutText(b + 21, 10, "Emulator");
        PutAddress(b + 33, 127, 0, 0, 1);
        PutAddress(b + 37, 255, 255, 255, 0);
        PutAddress(b + 41, 255, 255, 255, 255);
        PutZero(b, 45, 161);
        b[273] = 99;
        b[543] = char(0xFF);
        b[544] = 20;
        b[546] = char(AuthenticationFlag);
    }
    if (!b)
        return; // no card of a kind the emulator answers for
    WriteHeader(b, 3, 0xB4, 0x00);
    b[8] = char(s);
    length = n;
    reply = b;
}

void TKova_Emulator::AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    if (IPTableRequest(type, stream, length, reply))
        return;
    switch (type) {
    case 2:
        Status(length, reply);
        return;
    case 3:
        Configuration(stream, length, reply);
        return;
    case 44: {
        const quint8 s = stream.ReadU8();
        char* b = ReplyBuffer(rFeature, FeatureLength);
        WriteHeader(b, 44, 0x00, 0x08);
        b[8] = char(s);
        std::memset(b + 9, 0xFF, 8);
        length = FeatureLength;
        reply = b;
        return;
    }
    case 57: {
        if (m_presetNames[0] == 0)
            for (int k = 1; k <= 30; ++k)
                PutText(m_presetNames.data() + 33 * (k - 1), 33, "Emulated Name " + QByteArray::number(k));
        char* b = ReplyBuffer(rPresetNames, PresetNamesLength);
        WriteHeader(b, 57, 0xE6, 0x03);
        std::memcpy(b + 8, m_presetNames.data(), m_presetNames.size());
        length = PresetNamesLength;
        reply = b;
        return;
    }
    case 58: {
        const int n = qMin(stream.Remaining(), int(m_presetNames.size()));
        stream.ReadBytes(m_presetNames.data(), n);
        return;
    }
    default:
        return;
    }
}

// ---- IP transport card tables -------------------------------------------------------------

namespace {

void PutNumber(char* out, uint32_t value)
{
    out[0] = char(value >> 24);
    out[1] = char(value >> 16);
    out[2] = char(value >> 8);
    out[3] = char(value);
}

} // namespace

bool TKova_Emulator::IPTableRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    if (type != 10 && type != 40 && type != 45 && type != 48)
        return false;
    if (!HasRequestBytes(type, stream, type == 48 ? 1 : 2))
        return true;
    const quint8 s = stream.ReadU8();
    const quint8 n = type == 48 ? 0 : stream.ReadU8();
    char* b = nullptr;
    switch (type) {
    case 10:
        b = ReplyBuffer(rStream, StreamLength);
        WriteHeader(b, 10, 0xDC, 0x00);
        PutNumber(b + 9, n);
        PutZero(b, 13, 32);
        PutNumber(b + 33, 50);
        PutZero(b, 37, 40);
        PutNumber(b + 41, 64);
        PutZero(b, 45, 60);
        PutZero(b, 173, 180);
        length = StreamLength;
        break;
    case 40: {
        b = ReplyBuffer(rAddressBook, AddressBookLength);
        WriteHeader(b, 40, 0x4F, 0x00);
        PutNumber(b + 9, n);
        const QByteArray address = "sip:user" + QByteArray::number(n) + "@" + SipDomain;
        std::memcpy(b + 13, address.constData(), size_t(address.size()) + 1);
        length = AddressBookLength;
        break;
    }
    case 45:
        b = ReplyBuffer(rLocalUser, LocalUserLength);
        WriteHeader(b, 45, 0x00, 0x65);
        PutNumber(b + 9, n);
        PutText(b + 13, 64, "user" + QByteArray::number(n) + "@" + SipDomain);
        PutText(b + 77, 24, SipPassword);
        length = LocalUserLength;
        break;
    case 48:
        b = ReplyBuffer(rSipServer, SipServerLength);
        WriteHeader(b, 48, 0x00, 0x76);
        PutText(b + 10, 64, SipServerName);
        PutText(b + 74, 24, SipPassword);
        length = SipServerLength;
        break;
    }
    b[8] = char(s);
    reply = b;
    return true;
}
