#include "kova/Kova_Emulator.h"

#include "base/Unit_SignIn_Records.h"
#include "util/Console.h"

#include <QDateTime>

#include <cstring>

namespace {

void Header(char* out, quint8 type, quint8 word0, quint8 word1)
{
    std::memcpy(out, "KOVA", 4);
    out[4] = 0;
    out[5] = char(type);
    out[6] = char(word0);
    out[7] = char(word1);
}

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
    : m_random(seed)
{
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

int TKova_Emulator::RandomBelow(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

void TKova_Emulator::Step()
{
    const int r = RandomBelow(40);
    if (r < 13) {
        m_levelA += m_step;
        if (m_levelA > 15)
            m_levelA = (r % 2 == 1) ? 14 : 13;
        else if (m_levelA < 0)
            m_levelA = 0;
    }
    if (r == 0)
        m_step = -m_step;
    if (r == 4 || r == 6 || r == 7 || r == 22)
        m_step = RandomBelow(4);
    if (r > 26) {
        m_levelB += m_step;
        if (m_levelB > 15)
            m_levelB = r > 19 ? 14 : 13;
        else if (m_levelB < 0)
            m_levelB = 0;
    }
    if (r == 11)
        m_step = -m_step;
    if (r == 3 || r == 18 || r == 29 || r == 33)
        m_step = RandomBelow(3);
}

void TKova_Emulator::Status(int& length, const char*& reply)
{
    char* b = m_status.data();
    Header(b, 2, 0xB4, 0x00);
    for (int s = 0; s < 10; ++s) {
        Step();
        char* rec = b + 8 + 20 * s;
        const uint8_t type = (s >= 1 && s <= 8) ? CardType(s) : 0;
        const char a = char(m_levelA * 16 + m_levelA);
        const char bl = char(m_levelB * 16 + m_levelB);
        rec[0] = char(s);
        rec[1] = char(0xFF);
        rec[2] = char(type);
        rec[3] = 1;
        rec[4] = 0;
        rec[5] = a;
        rec[6] = bl;
        rec[8] = 0;
        if (s >= 1 && s <= 8 && (type == 26 || type == 27)) {
            rec[4] = 0;
            rec[6] = 0;
            rec[9] = a;
            rec[11] = a;
            rec[10] = bl;
            rec[12] = bl;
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
        b = m_codec.data();
        n = CodecLength;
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
        b = m_aux.data();
        n = AuxLength;
        b[9] = char(t);
        b[10] = mode;
        PutText(b + 11, 10, "emu 123 ");
        PutText(b + 21, 10, "0000");
    } else if (s >= 1 && s <= 6 && (t == 23 || t == 24 || t == 25)) {
        b = m_voice.data();
        n = AuxLength;
        b[9] = char(t);
        b[10] = mode;
        PutText(b + 11, 10, "1.0 Emu");
        PutText(b + 21, 10, "1.0 Emu");
        PutText(b + 31, 10, "1.0 Emu");
    } else if (s >= 1 && s <= 6 && (t == 26 || t == 27)) {
        b = m_jpeg2000.data();
        n = CodecLength;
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
        b = m_e1t1.data();
        n = E1T1Length;
        b[9] = char(t == 7 ? 15 : t == 8 ? 13 : t);
        b[10] = char(s - 6);
        PutZero(b, 11, 45);
        PutZero(b, 48, 52);
        PutZero(b, 213, 612);
        PutZero(b, 613, 617);
        b[618] = 5;
    } else if ((s == 7 || s == 8) && t == 9) {
        b = m_ip.data();
        n = IPLength;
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
        b = m_mcu.data();
        n = McuLength;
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
    Header(b, 3, 0xB4, 0x00);
    b[8] = char(s);
    length = n;
    reply = b;
}

void TKova_Emulator::Answer(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    length = 0;
    reply = nullptr;
    if (AnswerIPCard(type, stream, length, reply))
        return;
    switch (type) {
    case 2:
        Status(length, reply);
        return;
    case 100:
        Challenge(length, reply);
        return;
    case 101:
        SignInResult(stream, length, reply);
        return;
    case 3:
        Configuration(stream, length, reply);
        return;
    case 44: {
        const quint8 s = stream.ReadU8();
        char* b = m_feature.data();
        Header(b, 44, 0x00, 0x08);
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
        char* b = m_presetReply.data();
        Header(b, 57, 0xE6, 0x03);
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

// ---- IP transport cards ------------------------------------------------------------------

void TKova_Emulator::Note(const QByteArray& text) const
{
    Console().AddWarning("Emulated Kova " + Address + ": " + text);
}

TKova_Emulated_IP_Card& TKova_Emulator::IPCard(int slot)
{
    std::unique_ptr<TKova_Emulated_IP_Card>& card = m_ipCards[size_t(slot == 8 ? 1 : 0)];
    if (!card) {
        const int first = CardType(7) == 9 ? 7 : CardType(8) == 9 ? 8 : 0;
        card = std::make_unique<TKova_Emulated_IP_Card>(slot, slot == first, SipPassword);
    }
    return *card;
}

bool TKova_Emulator::AnswerIPCard(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    switch (type) {
    case 10: case 11: case 18: case 19: case 20: case 40: case 41: case 45: case 46: case 47: case 48:
    case 49: case 60: case 62: case 63: case 66: case 71: case 73: case 74:
        break;
    default:
        return false;
    }
    // The rack-wide identify request shares its type with the user upload.
    if (type == 46 && stream.Remaining() == UnitMessages::IdentifyUnit.Length - FrameHeaderSize)
        return true;
    if (stream.Remaining() < 1) {
        Note("request " + QByteArray::number(type) + " without its slot; ignored");
        return true;
    }
    const int slot = stream.ReadU8();
    if (slot != 7 && slot != 8) {
        Note("request " + QByteArray::number(type) + " for slot " + QByteArray::number(slot)
            + ", which holds no IP transport card; refused");
        return true;
    }
    m_ipReply = IPCard(slot).Answer(type, stream, m_random, [this](const QByteArray& text) { Note(text); });
    if (!m_ipReply.isEmpty()) {
        length = int(m_ipReply.size());
        reply = m_ipReply.constData();
    }
    return true;
}

// ---- Digest sign-in -----------------------------------------------------------------------

void TKova_Emulator::Challenge(int& length, const char*& reply)
{
    using namespace SignInRecord;
    const QByteArray now = NowText ? NowText() : QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1();
    char* b = m_challenge.data();
    std::memset(b, 0, m_challenge.size());
    Header(b, 100, ChallengeSize & 0xFF, ChallengeSize >> 8); // length word low byte first
    TFieldWriter out(b + 8, ChallengeSize);
    out.PutText(ChallengeRealm, Realm.left(ChallengeRealm.Width - 1));
    out.PutText(ChallengeNonce, Md5Hex(now));
    out.PutText(ChallengeAlgorithm, "MD5");
    out.PutText(ChallengeOpaque, Md5Hex(now));
    length = ChallengeLength;
    reply = b;
}

void TKova_Emulator::SignInResult(TDatagramStream& stream, int& length, const char*& reply)
{
    using namespace SignInRecord;
    // Whatever of the body arrived; the rest reads as zero.
    QByteArray body(ResponseBodySize, '\0');
    const int n = qMin(stream.Remaining(), ResponseBodySize);
    std::memcpy(body.data(), stream.Current(), size_t(n));
    stream.Skip(n);
    TFieldReader in(body);
    TFieldReader challenge(m_challenge.data(), ChallengeLength, 8);
    const QByteArray realm = challenge.Text(ChallengeRealm);
    const QByteArray nonce = challenge.Text(ChallengeNonce);
    const QByteArray expected = Digest(in.Text(ResponseUser), realm, UnitPassword, nonce);
    const bool accepted = !nonce.isEmpty() && in.View(ResponseDigest) == QByteArrayView(expected);
    char* b = m_signInResult.data();
    Header(b, 101, 1, 0);
    b[8] = char(accepted ? 1 : 0);
    length = SignInResultLength;
    reply = b;
}
