/*
 * Builds the replies of an emulated rack in per-kind buffers and hands them back through a length
 * and a pointer. AnswerRequest is the entry: it offers each request to IPTableRequest first, then
 * picks the status, configuration, feature or preset-name answer by message type. Status and
 * Configuration both take the card types from CardType, so the two replies agree on which cards
 * are fitted as long as CardTypeOf answers the same. The preset names are the state that requests
 * themselves can change: type 58 stores them and type 57 sends them back.
 */
#include "kova/Kova_Emulator.h"

#include "kova/Kova_Card_Status.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Records.h"
#include "kova/Kova_Reply_Fields.h"
#include "wire/Unit_Messages.h"

#include <cstring>

namespace {

// The replies' fields that have no layout of their own: the rows the
// program reads them with.
using namespace FieldRow;
using KovaReplyFields::PresetNames;
using KovaReplyFields::Slot;
constexpr const TField& FeatureBits = KovaReplyFields::AlarmBits;
// Preset K (1-30) in the kept names: 30 texts of 33 bytes.
constexpr TField StoredPresetName(int k)
{
    // Names lie back to back: preset 1 starts at byte 0, preset 2 at 33, and preset 30 at 957,
    // ending exactly at the array's 990 bytes.
    return Text("PresetName", 33 * (k - 1), 33);
}

// A text field's text cut to leave at least one NUL.
void PutEndedText(TFieldWriter& out, const TField& f, const QByteArray& text)
{
    // A 33-byte field therefore takes at most 32 characters of text; longer text is cut without
    // notice.
    out.PutText(f, text.left(f.Width - 1));
}

constexpr uint32_t Dotted(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

// A card's configuration block follows the reply's header and slot byte. The
// emulated rack writes it through the block table the program reads the
// rack's blocks with.
constexpr int BlockStart = FrameHeaderSize + 1;

// A field of a kind's block table. The tables are fixed, so a missing name
// is a programming error.
const TField& BlockField(TKova_Block_Kind kind, const char* name)
{
    const TField* f = FindField(WireFieldsOf(kind), name);
    // Stops a debug build at the missing name. Every name given to this function must be spelled
    // as in the block table of that kind, since the result is dereferenced next.
    Q_ASSERT_X(f, "BlockField", name);
    return *f;
}

// Byte 1 of the control card's block, which its table leaves out (the
// program neither reads nor sends it); the emulated rack sets it.
constexpr TField McuEnableMode = Num("EnableMode", 1, 1);

} // namespace

TKova_Emulator::TKova_Emulator(uint32_t seed)
    : TUnit_Emulator("Kova", seed)
{
    UnitPassword = "quiltmob";
    Realm = "kova-emulator@quintara.local";
}

uint8_t TKova_Emulator::DefaultCardType(int slot, bool e1t1as24Slots)
{
    // Indexed by slot - 1, so slot 1 holds type 24 and slot 7 type 9. The range check above keeps
    // the index valid.
    static const uint8_t defaults[8] = { 24, 26, 3, 4, 5, 22, 9, 7 };
    if (slot < 1 || slot > 8)
        return 0;
    // Only slot 8 depends on the flag: it turns from type 7 into type 8.
    if (slot == 8 && e1t1as24Slots)
        return 8;
    return defaults[slot - 1];
}

uint8_t TKova_Emulator::CardType(int slot) const
{
    if (slot < 1 || slot > 8)
        return 0;
    // An unset CardTypeOf falls back to the default set. The range check comes first, so the
    // callback is asked about slots 1 to 8 only, and slots 0 and 9 have type 0.
    return CardTypeOf ? CardTypeOf(slot) : DefaultCardType(slot);
}

QByteArray TKova_Emulator::PresetName(int preset) const
{
    if (preset < 1 || preset > 30)
        return QByteArray();
    // Reads the kept array directly. The array starts as zeros and gets its default names from the
    // first type 57 request, so this does not create them.
    TFieldReader names(m_presetNames.data(), int(m_presetNames.size()));
    return names.Text(StoredPresetName(preset));
}

void TKova_Emulator::Status(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rStatus, StatusLength);
    WriteHeader(b, 2, 0xB4, 0x00);
    namespace W = KovaCardStatusWire;
    namespace R = KovaCardStatusRecord;
    // Ten records are sent, for slots 0 to 9, each TKova_Card_Status::Size bytes after the one
    // before. Slots 0 and 9 are sent too, with card type 0.
    for (int s = 0; s < 10; ++s) {
        // Stepping inside the loop moves the levels on between slots, so the records of one reply
        // need not show equal levels.
        StepLevels();
        TFieldWriter rec(b, StatusLength, FrameHeaderSize + TKova_Card_Status::Size * s);
        const uint8_t type = (s >= 1 && s <= 8) ? CardType(s) : 0;
        // Puts the same level into both halves of the byte: a level of 5 gives 5 * 16 + 5 = 85, or
        // 0x55.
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
            // These writes go to the same record through a second layout, so they must follow the
            // common ones above: where the two layouts share a byte, the later value is the one
            // sent.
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
    const int s = int(TKova_Message_Reader(stream).Number(KovaMessages::RequestCardConfiguration, "Slot"));
    const uint8_t t = CardType(s);
    // Odd slots get 2 and even slots 1, so neighbouring cards differ.
    const uint8_t mode = s % 2 == 1 ? 2 : 1;
    // Stays -1 unless both the slot and the type fit. An audio type in slot 7 or a transport type
    // in slot 3 thus finds no kind, even if CardTypeOf returns it.
    int kind = -1;
    if (s >= 1 && s <= 6 && ((t >= 1 && t <= 6) || t == 22))
        kind = rCodec;
    else if (s >= 1 && s <= 6 && (t == 11 || t == 19 || t == 20))
        kind = rAux;
    else if (s >= 1 && s <= 6 && (t == 23 || t == 24 || t == 25))
        kind = rVoice;
    else if (s >= 1 && s <= 6 && (t == 26 || t == 27))
        kind = rJpeg2000;
    else if ((s == 7 || s == 8) && (t == 7 || t == 8 || (t >= 13 && t <= 16)))
        kind = rE1T1;
    else if ((s == 7 || s == 8) && t == 9)
        kind = rIP;
    else if (s == 9)
        kind = rMcu;
    // Leaving here does not touch length or reply, so the caller keeps the values it passed in.
    if (kind < 0)
        return; // no card of a kind the emulator answers for
    // Slot 9 has card type 0: the control card's block.
    const TKova_Block_Kind block = BlockKindOfCardType(t);
    // The size comes from the block table of the card's type, plus the header and the slot byte.
    // The kind chosen above and this block must describe the same card, because the field names
    // used below are looked up in this block's table.
    const int n = BlockStart + WireBlockSize(block);
    const auto field = [block](const char* name) -> const TField& { return BlockField(block, name); };
    char* b = ReplyBuffer(kind, n);
    // Only the fields below are written; every other byte of the block
    // stays zero, since nothing else writes a kind's buffer.
    TFieldWriter out(b, n, BlockStart);
    switch (kind) {
    case rCodec:
        out.Put(field("CardType"), t);
        out.Put(field("BusAssignment"), mode);
        PutEndedText(out, field("DateText"), "000000");
        out.Put(field("Algorithm"), 1);
        out.Put(field("BandwidthMode"), t == 22 ? 0 : 13);
        out.Put(field("Code34"), 5);
        out.Put(field("AlgorithmsOffered"), t == 22 ? 0x0F : 0xFF);
        break;
    case rAux:
        out.Put(field("CardType"), t);
        out.Put(field("BusAssignment"), mode);
        PutEndedText(out, field("CodeVersionText"), "emu 123 ");
        PutEndedText(out, field("DateText"), "0000");
        break;
    case rVoice:
        out.Put(field("CardType"), t);
        out.Put(field("BusAssignment"), mode);
        for (const char* version : { "VersionText1", "VersionText2", "DateText" })
            PutEndedText(out, field(version), "1.0 Emu");
        break;
    case rJpeg2000:
        out.Put(field("CardType"), t);
        out.Put(field("BusAssignment"), 4);
        PutEndedText(out, field("VersionText"), "1.0 Emu");
        out.Put(field("TargetBitRate"), 20);
        out.Put(field("PrecisionAndFormat"), 17);
        out.Put(field("TransformAndOutput"), 1);
        out.Put(field("AudioChannels"), 51, 0);
        out.Put(field("AudioChannels"), 51, 1);
        out.Put(field("AudioAlgorithm"), 1);
        break;
    case rE1T1:
        // The plain types are reported as masters in the block: 7 as 15 and 8 as 13. Types 13 to
        // 16 go out unchanged, and the status reply still shows the original type.
        out.Put(field("CardType"), t == 7 ? 15 : t == 8 ? 13 : t);
        // Slot 7 gives 1 and slot 8 gives 2.
        out.Put(field("BusAssignment"), uint8_t(s - 6));
        out.Put(field("Code609"), 5);
        break;
    case rIP: {
        out.Put(field("CardType"), 9);
        out.Put(field("BusAssignment"), uint8_t(s - 6));
        PutEndedText(out, field("VersionText1"), "0123456");
        const TField& port0 = field("Port0Addresses"); // address, subnet mask, gateway
        out.Put(port0, Dotted(127, 0, 0, 2), 0);
        out.Put(port0, Dotted(255, 255, 255, 0), 1);
        out.Put(port0, Dotted(255, 255, 255, 255), 2);
        out.Put(field("Codes131"), 68);
        break;
    }
    case rMcu: {
        out.Put(field("CardType"), 0);
        // Written with its own field since a lookup by name in the block table would not find it.
        out.Put(McuEnableMode, 0xFF);
        PutEndedText(out, field("FirmwareVersionText"), "99.99");
        PutEndedText(out, field("SecondVersionText"), "Emulator");
        const TField& network = field("IPAddressMaskGateway");
        out.Put(network, Dotted(127, 0, 0, 1), 0);
        out.Put(network, Dotted(255, 255, 255, 0), 1);
        out.Put(network, Dotted(255, 255, 255, 255), 2);
        out.Put(field("RemotePresetNumber"), 99);
        // Only the second element is set; the first keeps its zero.
        out.Put(field("HotStandbyTriggers"), 0xFF, 1);
        out.Put(field("HotStandbyFailTime"), 20);
        out.Put(field("DigestSignIn"), AuthenticationFlag);
        break;
    }
    }
    // Header and slot byte lie in front of the block, and the block writer starts behind them, so
    // writing them last overwrites none of the fields above.
    WriteHeader(b, 3, 0xB4, 0x00);
    TFieldWriter(b, n).Put(Slot, uint8_t(s));
    length = n;
    reply = b;
}

void TKova_Emulator::AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // True means the type belongs to the IP tables, even if the request was too short and no reply
    // was made. The switch below therefore need not know those types.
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
        // The slot is echoed as asked and not checked against the fitted cards.
        const quint8 s = quint8(TKova_Message_Reader(stream).Number(UnitMessages::RequestAlarmBits, "Slot"));
        char* b = ReplyBuffer(rFeature, FeatureLength);
        WriteHeader(b, 44, 0x00, 0x08);
        TFieldWriter out(b, FeatureLength);
        out.Put(Slot, s);
        out.PutBytes(FeatureBits, QByteArray(FeatureBits.Width, char(0xFF))); // every feature bit set
        length = FeatureLength;
        reply = b;
        return;
    }
    case 57: {
        // A zero first byte counts as not yet filled. The default names are then made once in the
        // kept array, and later requests send that array as it stands, including names stored by a
        // type 58 upload.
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
        // The names the upload holds; a short one leaves the later names.
        const QByteArray names = TKova_Message_Reader(stream).PresentBytes(
            MessageField(KovaMessages::UploadPresetNames30, "Names"));
        // Copies the shorter of the two lengths, so a long upload cannot run past the array and a
        // short one changes the leading bytes only. An upload of 66 bytes replaces names 1 and 2
        // and leaves 3 to 30. No reply is made.
        std::memcpy(m_presetNames.data(), names.constData(), size_t(qMin(names.size(), qsizetype(m_presetNames.size()))));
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
    // The name must be in the route table, as the result is used without a check.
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
    // Types 10, 40 and 45 need a slot and an index byte, type 48 only the slot. A shorter request
    // ends here as handled, with length and reply unchanged.
    if (!HasRequestBytes(type, stream, type == 48 ? 1 : 2))
        return true;
    const TMessageLayout& request = type == 10 ? KovaMessages::RequestStreamEntry
        : type == 40                           ? KovaMessages::RequestSipAddressBookEntry
        : type == 45                           ? KovaMessages::RequestLocalSipUser
                                               : KovaMessages::RequestSipServerAddress;
    TKova_Message_Reader fields(stream);
    const quint8 s = quint8(fields.Number(request, "Slot"));
    // The index is read only for the types that carry one. It is echoed in the record and also
    // forms the user number in the addresses below.
    const quint8 n = type == 48 ? 0 : quint8(fields.Number(request, "Index"));
    // The records follow the slot byte.
    constexpr int record = FrameHeaderSize + 1;
    // The switch covers each of the four types let through at the top, so b and length are set
    // before they are used after it.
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
        // Clears only the first four elements of this field.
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
        // The field is narrowed on a copy, leaving the shared table as it is. For index 7 the
        // address has 23 characters, so the width becomes 24 and PutEndedText keeps the whole
        // text. The minimum holds the write inside the real field.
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
        // With this width PutEndedText sends at most 23 characters of SipPassword. Only the local
        // copy of the field is narrowed.
        password.Width = SipServerPasswordWidth;
        PutEndedText(entry, password, SipPassword);
        length = SipServerLength;
        break;
    }
    }
    // Common to the four replies. This writer starts at the frame and not at the record, so the
    // slot lands in front of the record written above.
    TFieldWriter(b, length).Put(Slot, s);
    reply = b;
    return true;
}
