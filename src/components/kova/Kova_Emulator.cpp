#include "kova/Kova_Emulator.h"

#include "kova/Kova_Card_Status.h"
#include "kova/Kova_Messages.h"
#include "wire/Unit_Messages.h"

#include <cstring>

namespace {

// The bytes of each reply the emulated rack writes, by datagram offset (the
// configuration blocks' wire bytes from byte 9 on). Zero blocks clear what
// a reply leaves empty.
using namespace FieldRow;
constexpr TField Slot = Num("Slot", 8, 1);
constexpr TField BlockCardType = Num("CardType", 9, 1);
constexpr TField EnableMode = Num("EnableMode", 10, 1);

namespace CodecReply {
constexpr TField Zero11 = Block("Zero11", 11, 20);
constexpr TField FirmwareDate = Text("FirmwareDate", 31, 10);
constexpr TField Algorithm = Num("Algorithm", 41, 1);
constexpr TField BandwidthMode = Num("BandwidthMode", 42, 1);
constexpr TField Code43 = Num("Code43", 43, 1);
constexpr TField Zero44 = Block("Zero44", 44, 12);
constexpr TField AlgorithmsOffered = Num("AlgorithmsOffered", 60, 1);
} // namespace CodecReply

namespace AuxReply {
constexpr TField CodeVersion = Text("CodeVersionText", 11, 10);
constexpr TField Date = Text("DateText", 21, 10);
} // namespace AuxReply

namespace VoiceReply {
constexpr TField Versions = Text("VersionTexts", 11, 10);
constexpr int VersionCount = 3;
} // namespace VoiceReply

namespace JpegReply {
constexpr TField Version = Text("VersionText", 11, 10);
constexpr TField Settings = Num("Settings", 41, 1, TFieldOrder::Byte, 6);
constexpr uint8_t SettingValues[6] = { 20, 17, 1, 51, 51, 1 };
} // namespace JpegReply

namespace E1T1Reply {
constexpr TField Zero11 = Block("Zero11", 11, 35);
constexpr TField Zero48 = Block("Zero48", 48, 5);
constexpr TField SlotMaps = Block("SlotMapsPrimary", 213, 400);
constexpr TField Zero613 = Block("Zero613", 613, 5);
constexpr TField Code609 = Num("Code609", 618, 1);
} // namespace E1T1Reply

namespace IPReply {
constexpr TField Version = Text("VersionText", 11, 10);
constexpr TField Zero21 = Block("Zero21", 21, 10);
// Card address, subnet mask and gateway, first octet first.
constexpr TField Network = Num("IPAddressMaskGateway", 31, 4, TFieldOrder::BigEndian, 3);
constexpr TField Zero55 = Block("Zero55", 55, 11);
constexpr TField BridgeCodes = Num("BridgeCodes", 140, 1);
} // namespace IPReply

namespace McuReply {
constexpr TField FirmwareVersion = Text("FirmwareVersionText", 11, 10);
constexpr TField SecondVersion = Text("SecondVersionText", 21, 10);
constexpr TField Network = Num("IPAddressMaskGateway", 33, 4, TFieldOrder::BigEndian, 3);
constexpr TField Zero45 = Block("Zero45", 45, 117);
constexpr TField RemotePreset = Num("RemotePresetNumber", 273, 1);
constexpr TField Flags534 = Num("Flags534", 543, 1);
constexpr TField Code535 = Num("Code535", 544, 1);
constexpr TField DigestSignIn = Num("DigestSignIn", 546, 1);
} // namespace McuReply

constexpr TField Features = Block("Features", 9, 8);
constexpr TField PresetNames = Block("PresetNames", 8, 990);
// Preset K (1-30) in the kept names: 30 texts of 33 bytes.
constexpr TField StoredPresetName(int k)
{
    return Text("PresetName", 33 * (k - 1), 33);
}

// A text field's text cut to leave at least one NUL.
void PutEndedText(TFieldWriter& out, const TField& f, const QByteArray& text)
{
    out.PutText(f, text.left(f.Width - 1));
}

void PutZero(TFieldWriter& out, const TField& f)
{
    out.PutBytes(f, "", 0);
}

constexpr uint32_t Dotted(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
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
    TFieldReader names(m_presetNames.data(), int(m_presetNames.size()));
    return names.Text(StoredPresetName(preset));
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
    const uint8_t mode = s % 2 == 1 ? 2 : 1;
    int kind = -1;
    int n = 0;
    if (s >= 1 && s <= 6 && ((t >= 1 && t <= 6) || t == 22)) {
        kind = rCodec;
        n = CodecLength;
    } else if (s >= 1 && s <= 6 && (t == 11 || t == 19 || t == 20)) {
        kind = rAux;
        n = AuxLength;
    } else if (s >= 1 && s <= 6 && (t == 23 || t == 24 || t == 25)) {
        kind = rVoice;
        n = AuxLength;
    } else if (s >= 1 && s <= 6 && (t == 26 || t == 27)) {
        kind = rJpeg2000;
        n = CodecLength;
    } else if ((s == 7 || s == 8) && (t == 7 || t == 8 || (t >= 13 && t <= 16))) {
        kind = rE1T1;
        n = E1T1Length;
    } else if ((s == 7 || s == 8) && t == 9) {
        kind = rIP;
        n = IPLength;
    } else if (s == 9) {
        kind = rMcu;
        n = McuLength;
    }
    if (kind < 0)
        return; // no card of a kind the emulator answers for
    char* b = ReplyBuffer(kind, n);
    TFieldWriter out(b, n);
    switch (kind) {
    case rCodec: {
        using namespace CodecReply;
        out.Put(BlockCardType, t);
        out.Put(EnableMode, mode);
        PutZero(out, Zero11);
        PutEndedText(out, FirmwareDate, "000000");
        out.Put(Algorithm, 1);
        out.Put(BandwidthMode, t == 22 ? 0 : 13);
        out.Put(Code43, 5);
        PutZero(out, Zero44);
        out.Put(AlgorithmsOffered, t == 22 ? 0x0F : 0xFF);
        break;
    }
    case rAux:
        out.Put(BlockCardType, t);
        out.Put(EnableMode, mode);
        PutEndedText(out, AuxReply::CodeVersion, "emu 123 ");
        PutEndedText(out, AuxReply::Date, "0000");
        break;
    case rVoice: {
        out.Put(BlockCardType, t);
        out.Put(EnableMode, mode);
        TField version = VoiceReply::Versions;
        for (int i = 0; i < VoiceReply::VersionCount; ++i, version.Offset += version.Width)
            PutEndedText(out, version, "1.0 Emu");
        break;
    }
    case rJpeg2000:
        out.Put(BlockCardType, t);
        out.Put(EnableMode, 4);
        PutEndedText(out, JpegReply::Version, "1.0 Emu");
        for (int i = 0; i < JpegReply::Settings.Count; ++i)
            out.Put(JpegReply::Settings, JpegReply::SettingValues[i], i);
        break;
    case rE1T1: {
        using namespace E1T1Reply;
        out.Put(BlockCardType, t == 7 ? 15 : t == 8 ? 13 : t);
        out.Put(EnableMode, uint8_t(s - 6));
        PutZero(out, Zero11);
        PutZero(out, Zero48);
        PutZero(out, SlotMaps);
        PutZero(out, Zero613);
        out.Put(Code609, 5);
        break;
    }
    case rIP: {
        using namespace IPReply;
        out.Put(BlockCardType, 9);
        out.Put(EnableMode, uint8_t(s - 6));
        PutEndedText(out, Version, "0123456");
        PutZero(out, Zero21);
        out.Put(Network, Dotted(127, 0, 0, 2), 0);
        out.Put(Network, Dotted(255, 255, 255, 0), 1);
        out.Put(Network, Dotted(255, 255, 255, 255), 2);
        PutZero(out, Zero55);
        out.Put(BridgeCodes, 68);
        break;
    }
    case rMcu: {
        using namespace McuReply;
        out.Put(BlockCardType, 0);
        out.Put(EnableMode, 0xFF);
        PutEndedText(out, FirmwareVersion, "99.99");
        PutEndedText(out, SecondVersion, "Emulator");
        out.Put(Network, Dotted(127, 0, 0, 1), 0);
        out.Put(Network, Dotted(255, 255, 255, 0), 1);
        out.Put(Network, Dotted(255, 255, 255, 255), 2);
        PutZero(out, Zero45);
        out.Put(RemotePreset, 99);
        out.Put(Flags534, 0xFF);
        out.Put(Code535, 20);
        out.Put(DigestSignIn, AuthenticationFlag);
        break;
    }
    }
    WriteHeader(b, 3, 0xB4, 0x00);
    out.Put(Slot, uint8_t(s));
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
        TFieldWriter out(b, FeatureLength);
        out.Put(Slot, s);
        out.PutBytes(Features, QByteArray(Features.Width, char(0xFF))); // every feature bit set
        length = FeatureLength;
        reply = b;
        return;
    }
    case 57: {
        if (m_presetNames[0] == 0) {
            TFieldWriter names(m_presetNames.data(), int(m_presetNames.size()));
            for (int k = 1; k <= 30; ++k)
                PutEndedText(names, StoredPresetName(k), "Emulated Name " + QByteArray::number(k));
        }
        char* b = ReplyBuffer(rPresetNames, PresetNamesLength);
        WriteHeader(b, 57, 0xE6, 0x03);
        TFieldWriter out(b, PresetNamesLength);
        out.PutBytes(PresetNames, m_presetNames.data(), int(m_presetNames.size()));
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

const TField& RouteField(const char* name)
{
    return *FindField(KovaRoute::Fields, name);
}

// Zero in the first Count elements of the field (all of them by default).
void PutZeros(TFieldWriter& out, const TField& f, int count = -1)
{
    for (int i = 0; i < (count < 0 ? f.Count : count); ++i)
        out.Put(f, 0, i);
}

// Bytes of the SIP server's password field the emulated rack writes.
constexpr int SipServerPasswordWidth = 24;

} // namespace

bool TKova_Emulator::IPTableRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    if (type != 10 && type != 40 && type != 45 && type != 48)
        return false;
    if (!HasRequestBytes(type, stream, type == 48 ? 1 : 2))
        return true;
    const quint8 s = stream.ReadU8();
    const quint8 n = type == 48 ? 0 : stream.ReadU8();
    // The records follow the slot byte.
    constexpr int record = FrameHeaderSize + 1;
    char* b = nullptr;
    switch (type) {
    case 10: {
        b = ReplyBuffer(rStream, StreamLength);
        WriteHeader(b, 10, 0xDC, 0x00);
        TFieldWriter entry(b, StreamLength, record);
        entry.Put(RouteField("Index"), n);
        for (const char* zero : { "Enabled", "PayloadType", "Direction", "Casting", "Addressing", "QoS",
                 "PacketSize", "AddressBookIndex", "Destination", "EthernetPort", "LegacyIP" })
            PutZeros(entry, RouteField(zero));
        PutZeros(entry, RouteField("Carried48"), 4);
        entry.Put(RouteField("Latency"), 50);
        entry.Put(RouteField("TTL"), 64);
        length = StreamLength;
        break;
    }
    case 40: {
        b = ReplyBuffer(rAddressBook, AddressBookLength);
        WriteHeader(b, 40, 0x4F, 0x00);
        const TFieldTable book = Kova_Message_Fields::AddressBookEntry;
        TFieldWriter entry(b, AddressBookLength, record);
        entry.Put(*FindField(book, "Index"), n);
        // The text and its NUL only: the bytes behind keep what they held.
        const QByteArray address = "sip:user" + QByteArray::number(n) + "@" + SipDomain;
        TField text = *FindField(book, "Address");
        text.Width = qMin(text.Width, int(address.size()) + 1);
        PutEndedText(entry, text, address);
        length = AddressBookLength;
        break;
    }
    case 45: {
        b = ReplyBuffer(rLocalUser, LocalUserLength);
        WriteHeader(b, 45, 0x00, 0x65);
        const TFieldTable user = Kova_Message_Fields::LocalSipUser;
        TFieldWriter entry(b, LocalUserLength, record);
        entry.Put(*FindField(user, "Index"), n);
        PutEndedText(entry, *FindField(user, "Address"), "user" + QByteArray::number(n) + "@" + SipDomain);
        PutEndedText(entry, *FindField(user, "Password"), SipPassword);
        length = LocalUserLength;
        break;
    }
    case 48: {
        b = ReplyBuffer(rSipServer, SipServerLength);
        WriteHeader(b, 48, 0x00, 0x76);
        const TFieldTable server = Kova_Message_Fields::SipServer;
        TFieldWriter entry(b, SipServerLength, record);
        PutEndedText(entry, *FindField(server, "ServerAddress"), SipServerName);
        // The emulated rack fills the first 24 bytes of the password field.
        TField password = *FindField(server, "Password");
        password.Width = SipServerPasswordWidth;
        PutEndedText(entry, password, SipPassword);
        length = SipServerLength;
        break;
    }
    }
    TFieldWriter(b, length).Put(Slot, s);
    reply = b;
    return true;
}
