/*
 * Translates the configuration blocks of the rack's cards between fixed-size byte layouts and
 * typed records, in both directions. Constant field descriptions give the place of each value; a
 * decoder or encoder per card kind passes a lambda to the shared Decode or Encode wrapper, which
 * handles the size, the reader or writer and the errors. Range failures travel as
 * EKova_Block_Error inside the lambdas and leave as a TKova_Block_Result with a text. The two
 * dispatch functions at the end choose the decoder from the card type and the encoder from the
 * record held in the variant. To send a record, encode it first and then hand the block to
 * BuildConfigurationMessage, which accepts just the exact size of that kind.
 */
#include "kova/Kova_Records.h"

#include "wire/Byte_Order.h"
#include "util/uIPUtils.h"

#include <algorithm>

namespace {

using O = TWire_Order;
using U = TWire_Use;

// ---- Field tables -------------------------------------------------------------

namespace CodecW {
// The initializers run name, offset in the block, width in bytes, element count, byte order and
// use. Settings, for example, has two one-byte elements at 44 and 45. The encoders write none of
// the fields marked ReceivedOnly.
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field DateText{"DateText", 22, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Algorithm{"Algorithm", 32, 1};
constexpr TWire_Field BandwidthMode{"BandwidthMode", 33, 1};
constexpr TWire_Field Code34{"Code34", 34, 1};
constexpr TWire_Field AlarmEnables{"AlarmEnables", 43, 1};
constexpr TWire_Field Settings{"Settings", 44, 1, 2};
// The timeout is split: its low byte is here and its high byte is at 54, so both fields have to be
// read and written together.
constexpr TWire_Field SilenceLow{"SilenceTimeoutLow", 46, 1};
constexpr TWire_Field PhaseLock{"PhaseLock", 47, 1};
constexpr TWire_Field Flag48{"Flag48", 48, 1};
constexpr TWire_Field Flag49{"Flag49", 49, 1};
constexpr TWire_Field AutoSync{"AutoSync", 50, 1};
constexpr TWire_Field Offered{"AlgorithmsOffered", 51, 1, 1, O::Byte, U::ReceivedOnly};
constexpr TWire_Field MpegBitRate{"MpegBitRate", 52, 1};
constexpr TWire_Field MpegChannelMode{"MpegChannelMode", 53, 1};
constexpr TWire_Field SilenceHigh{"SilenceTimeoutHigh", 54, 1};
// Three values share this byte: a flag in bit 7, a pair flag in bits 4 and 5, and a mode in the
// low four bits that is one higher than in the record.
constexpr TWire_Field Flags55{"Flags55", 55, 1};
constexpr TWire_Field Code56{"Code56", 56, 1};
constexpr TWire_Field Flag57{"Flag57", 57, 1};
// The codecs use the field constants directly, so a field left out of this array would still be
// decoded and encoded but would be absent from what WireFieldsOf returns. A new field needs an
// entry here as well.
constexpr TWire_Field Table[] = {CardType, BusAssignment, DateText,  Algorithm,   BandwidthMode, Code34,
                                 AlarmEnables, Settings, SilenceLow, PhaseLock,   Flag48,        Flag49,
                                 AutoSync, Offered,  MpegBitRate, MpegChannelMode, SilenceHigh, Flags55,
                                 Code56,   Flag57};
} // namespace CodecW

namespace JpegW {
// Unlike the card type of the other layouts, this one is marked as received only, and
// EncodeJPEG2000Block does not write it.
constexpr TWire_Field CardType{"CardType", 0, 1, 1, O::Byte, U::ReceivedOnly};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field VersionText{"VersionText", 2, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field TargetBitRate{"TargetBitRate", 32, 1};
constexpr TWire_Field Format{"PrecisionAndFormat", 33, 1};
constexpr TWire_Field Transform{"TransformAndOutput", 34, 1};
// Two bytes of eight bits each hold the sixteen channel switches.
constexpr TWire_Field AudioChannels{"AudioChannels", 35, 1, 2};
constexpr TWire_Field AudioAlgorithm{"AudioAlgorithm", 37, 1};
constexpr TWire_Field Table[] = {CardType, BusAssignment, VersionText,   TargetBitRate,
                                 Format,   Transform,     AudioChannels, AudioAlgorithm};
} // namespace JpegW

namespace VoiceW {
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field VersionText1{"VersionText1", 2, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field VersionText2{"VersionText2", 12, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field DateText{"DateText", 22, 10, 1, O::Text, U::ReceivedOnly};
// Channel A has its algorithm here, while B, C and D have theirs together at 53 to 55; the codec
// therefore treats channel 0 apart from the rest.
constexpr TWire_Field AlgorithmA{"AlgorithmA", 32, 1};
// The byte after channel A's algorithm; sent back as the card gave it.
constexpr TWire_Field VoiceMode{"VoiceMode", 33, 1};
constexpr TWire_Field RingDown{"RingDown", 42, 1};
constexpr TWire_Field Signalling{"Signalling", 43, 1};
constexpr TWire_Field Attenuation{"Attenuation", 44, 1, 8}; // Tx A, Rx A, Tx B, Rx B ...
constexpr TWire_Field LockChannels{"LockChannels", 52, 1};
constexpr TWire_Field AlgorithmBCD{"AlgorithmBCD", 53, 1, 3};
constexpr TWire_Field Country{"Country", 56, 1};
constexpr TWire_Field Table[] = {CardType,   BusAssignment, VersionText1, VersionText2, DateText,     AlgorithmA,
                                 VoiceMode,  RingDown,      Signalling,   Attenuation,  LockChannels, AlgorithmBCD,
                                 Country};
} // namespace VoiceW

namespace AuxW {
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field CodeVersion{"CodeVersionText", 2, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field DateText{"DateText", 12, 10, 1, O::Text, U::ReceivedOnly};
// The ten-channel and five-channel layouts use the same starting offsets and differ in the element
// count, so channel 3 is at the same bytes in both.
constexpr TWire_Field Enabled10{"ChannelEnabled", 22, 1, 10};
constexpr TWire_Field BaudRate10{"BaudRate", 32, 1, 10};
constexpr TWire_Field Flags10{"ChannelFlags", 42, 1, 10, O::Byte, U::ReceivedOnly};
constexpr TWire_Field Enabled5{"ChannelEnabled", 22, 1, 5};
constexpr TWire_Field BaudRate5{"BaudRate", 32, 1, 5};
constexpr TWire_Field Flags5{"ChannelFlags", 42, 1, 5, O::Byte, U::ReceivedOnly};
// Five bytes of eight bits carry the 40 relay flags. They fill bytes 52 to 56, the end of the
// 57-byte block, and belong to the five-channel layout alone.
constexpr TWire_Field Relays{"RelayFlags", 52, 1, 5};
constexpr TWire_Field Table10[] = {CardType, BusAssignment, CodeVersion, DateText, Enabled10, BaudRate10, Flags10};
constexpr TWire_Field Table5[] = {CardType,  BusAssignment, CodeVersion, DateText, Enabled5,
                                  BaudRate5, Flags5,        Relays};
} // namespace AuxW

namespace E1T1W {
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field Date1{"VersionDate1", 2, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Date2{"VersionDate2", 12, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Date3{"VersionDate3", 22, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Loopback{"Line1Loopback", 32, 1};
constexpr TWire_Field Flags41{"Line1Flags", 41, 1};
constexpr TWire_Field CodeA{"CodeA", 42, 1};
constexpr TWire_Field Code43{"Code43", 43, 1};
// 75 counters of two bytes take 150 bytes, 44 to 193, so Value194 follows without a gap.
constexpr TWire_Field Counters{"PerformanceCounters", 44, 2, 75, O::LittleEndian, U::ReceivedOnly};
constexpr TWire_Field Value194{"Value194", 194, 4, 1, O::LittleEndian, U::ReceivedOnly};
// Four slot maps in areas of 100 bytes, 204 to 603. The alternate field at 611 is divided the same
// way.
constexpr TWire_Field MapsPrimary{"SlotMapsPrimary", 204, 1, 400};
constexpr TWire_Field LineSettings{"LineSettings", 604, 1, 5}; // 604 line 1, 605 line 2 flags, 606 ...
constexpr TWire_Field Code609{"Code609", 609, 1};
constexpr TWire_Field Flags610{"Flags610", 610, 1};
constexpr TWire_Field MapsAlternate{"SlotMapsAlternate", 611, 1, 400};
constexpr TWire_Field Code1011{"Code1011", 1011, 1};
constexpr TWire_Field Codes1012{"Codes1012", 1012, 1};
constexpr TWire_Field Flag1013{"Flag1013", 1013, 1};
constexpr TWire_Field Flag1014{"Flag1014", 1014, 1};
constexpr TWire_Field Table[] = {CardType,     BusAssignment, Date1,    Date2,    Date3,    Loopback,
                                 Flags41,      CodeA,         Code43,   Counters, Value194, MapsPrimary,
                                 LineSettings, Code609,       Flags610, MapsAlternate, Code1011, Codes1012,
                                 Flag1013,     Flag1014};
// Start of each map area, counted from the start of the block and not from its field. The first
// four lie in MapsPrimary and the last four in MapsAlternate; the codec relies on that split at
// index 4.
constexpr int MapOffsets[8] = {204, 304, 404, 504, 611, 711, 811, 911};
} // namespace E1T1W

namespace IPW {
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field BusAssignment{"BusAssignment", 1, 1};
constexpr TWire_Field VersionText1{"VersionText1", 2, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field VersionText2{"VersionText2", 12, 10, 1, O::Text, U::ReceivedOnly};
// Three addresses in the order address, mask, gateway. The two further addresses of each port are
// stored apart, from 115 on.
constexpr TWire_Field Port0{"Port0Addresses", 22, 4, 3, O::BigEndian};
constexpr TWire_Field Port1{"Port1Addresses", 34, 4, 3, O::BigEndian};
constexpr TWire_Field DateText{"DateText", 46, 10, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Clock{"NetworkClock", 56, 1};
constexpr TWire_Field AutoConfig{"AutoConfigure", 57, 1};
// Seven bridges of four bytes each: bridge b starts at element 4 * b, so bridge 2 uses elements 8
// to 11.
constexpr TWire_Field Bridges{"Bridges", 58, 1, 28};
constexpr TWire_Field Backup{"BackupFlags", 86, 1};
constexpr TWire_Field StableTime{"RestoreStableTime", 87, 4, 1, O::BigEndian};
constexpr TWire_Field KA1Address{"KeepAlive1Address", 91, 4, 1, O::BigEndian};
// Port, delay and packet size, in this order. Drop limit and TTL follow as single bytes in the
// next field.
constexpr TWire_Field KA1Words{"KeepAlive1PortDelaySize", 95, 2, 3, O::BigEndian};
constexpr TWire_Field KA1Bytes{"KeepAlive1DropTTL", 101, 1, 2};
constexpr TWire_Field KA2Address{"KeepAlive2Address", 103, 4, 1, O::BigEndian};
constexpr TWire_Field KA2Words{"KeepAlive2PortDelaySize", 107, 2, 3, O::BigEndian};
constexpr TWire_Field KA2Bytes{"KeepAlive2DropTTL", 113, 1, 2};
constexpr TWire_Field Port0Extra{"Port0MoreAddresses", 115, 4, 2, O::BigEndian};
constexpr TWire_Field Port1Extra{"Port1MoreAddresses", 123, 4, 2, O::BigEndian};
constexpr TWire_Field Codes131{"Codes131", 131, 1};
constexpr TWire_Field Flags132{"Flags132", 132, 1};
constexpr TWire_Field Codes133{"Codes133", 133, 1, 4};
constexpr TWire_Field Flag137{"Flag137", 137, 1};
constexpr TWire_Field Code138{"Code138", 138, 1};
constexpr TWire_Field Flag139{"Flag139", 139, 1};
// One byte for each of the seven bridges, kept apart from the four-byte groups at 58.
constexpr TWire_Field BridgeExtra{"BridgeExtraCodes", 140, 1, 7};
constexpr TWire_Field Mac0{"Port0Mac", 147, 1, 6, O::Byte, U::ReceivedOnly};
// Ends at byte 158, the last one of the 159-byte block.
constexpr TWire_Field Mac1{"Port1Mac", 153, 1, 6, O::Byte, U::ReceivedOnly};
constexpr TWire_Field Table[] = {CardType,   BusAssignment, VersionText1, VersionText2, Port0,    Port1,
                                 DateText,   Clock,         AutoConfig,   Bridges,      Backup,   StableTime,
                                 KA1Address, KA1Words,      KA1Bytes,     KA2Address,   KA2Words, KA2Bytes,
                                 Port0Extra, Port1Extra,    Codes131,     Flags132,     Codes133, Flag137,
                                 Code138,    Flag139,       BridgeExtra,  Mac0,         Mac1};
} // namespace IPW

namespace McuW {
constexpr TWire_Field CardType{"CardType", 0, 1};
constexpr TWire_Field FirmwareVersion{"FirmwareVersionText", 2, 10, 1, O::Text};
constexpr TWire_Field SecondVersion{"SecondVersionText", 12, 10, 1, O::Text};
constexpr TWire_Field Network{"IPAddressMaskGateway", 24, 4, 3, O::BigEndian};
constexpr TWire_Field RelayAlarms{"RelayAlarms", 36, 1, 7};
constexpr TWire_Field Temperature{"FrameTemperature", 48, 1, 1, O::Byte, U::ReceivedOnly};
constexpr TWire_Field UnitName{"UnitName", 70, 20, 1, O::Text};
constexpr TWire_Field Backup{"AutoBackupFlags", 90, 1};
constexpr TWire_Field BackupTime{"AutoBackupTime", 91, 2, 1, O::BigEndian};
// 60 bytes read as three rows of 20; WideAlarmCategories has the same shape with two-byte
// elements.
constexpr TWire_Field Categories{"AlarmCategories", 93, 1, 60};
// The wire value is the opposite of the record's HardwareAlarmsAutoClear: zero stands for clearing
// automatically.
constexpr TWire_Field AutoClear{"HardwareAlarmsKept", 153, 1};
constexpr TWire_Field Fans{"FanAlarmEnables", 154, 1};
constexpr TWire_Field LogConstraint{"LogFileConstraint", 155, 2, 1, O::BigEndian};
constexpr TWire_Field Toggles{"RelayToggleBits", 157, 1};
constexpr TWire_Field Address158{"Address158", 158, 4, 1, O::BigEndian};
constexpr TWire_Field RemoteConfig{"RemotePresetConfig", 162, 1};
constexpr TWire_Field BackupPresets{"AutoBackupPresets", 163, 1, 2};
constexpr TWire_Field Ntp{"NtpEnabled", 165, 1};
constexpr TWire_Field NtpServers{"NtpServers", 166, 4, 2, O::BigEndian};
constexpr TWire_Field NtpRate{"NtpSyncRate", 174, 4, 1, O::BigEndian};
constexpr TWire_Field NtpOffset{"NtpGmtOffset", 178, 1};
constexpr TWire_Field Code179{"Code179", 179, 1};
constexpr TWire_Field Addresses180{"Addresses180", 180, 4, 3, O::BigEndian};
constexpr TWire_Field ExternalPresets{"ExternalPresets", 192, 1, 4};
constexpr TWire_Field ReadCommunity{"SnmpReadCommunity", 196, 32, 1, O::Text};
constexpr TWire_Field WriteCommunity{"SnmpWriteCommunity", 228, 32, 1, O::Text};
constexpr TWire_Field Features{"FeatureWord", 260, 4, 1, O::BigEndian, U::ReceivedOnly};
constexpr TWire_Field RemotePreset{"RemotePresetNumber", 264, 1};
constexpr TWire_Field CardAlarms{"CardSpecificAlarms", 265, 1};
// Seven groups of ten two-byte values, 140 bytes in all, which end right before the wide
// categories at 406.
constexpr TWire_Field ValueGroups{"ValueGroups", 266, 2, 70, O::BigEndian};
constexpr TWire_Field WideCategories{"WideAlarmCategories", 406, 2, 60, O::BigEndian};
constexpr TWire_Field Flags526{"Flags526", 526, 1};
constexpr TWire_Field SwitchesOff{"ExternalSwitchesDisabled", 527, 1};
constexpr TWire_Field ApplyPresets{"ApplyExternalPresets", 528, 1};
constexpr TWire_Field LineTrigger{"E1T1LineTrigger", 529, 1};
constexpr TWire_Field Flags530{"Flags530", 530, 1};
constexpr TWire_Field DualE1{"DualE1Flags", 531, 1};
constexpr TWire_Field Duplex{"DefaultDuplex", 532, 1};
constexpr TWire_Field HotStandby{"HotStandbyTriggers", 533, 1, 2};
constexpr TWire_Field FailTime{"HotStandbyFailTime", 535, 1};
constexpr TWire_Field DigestSignIn{"DigestSignIn", 537, 1};
constexpr TWire_Field AisBackup{"AisInBackup", 538, 1};
constexpr TWire_Field MacAddress{"MacAddressText", 539, 18, 1, O::Text, U::ReceivedOnly};
constexpr TWire_Field Addresses559{"Addresses559", 559, 4, 4, O::BigEndian};
// Six settings of the seven external preset switches, one 7-byte row per
// setting, rows 8 bytes apart.
constexpr TWire_Field Switches{"PresetSwitches", 575, 1, 47};
constexpr TWire_Field LifeSign{"LifeSignTrap", 624, 1};
// The last byte of the 626-byte control card block; a field added behind it would also need a
// larger size in WireBlockSize.
constexpr TWire_Field LifeInterval{"LifeSignInterval", 625, 1};
constexpr TWire_Field Table[] = {
    CardType,     FirmwareVersion, SecondVersion, Network,      RelayAlarms,    Temperature,  UnitName,
    Backup,       BackupTime,      Categories,    AutoClear,    Fans,           LogConstraint, Toggles,
    Address158,   RemoteConfig,    BackupPresets, Ntp,          NtpServers,     NtpRate,      NtpOffset,
    Code179,      Addresses180,    ExternalPresets, ReadCommunity, WriteCommunity, Features,  RemotePreset,
    CardAlarms,   ValueGroups,     WideCategories, Flags526,    SwitchesOff,    ApplyPresets, LineTrigger,
    Flags530,     DualE1,          Duplex,        HotStandby,   FailTime,       DigestSignIn, AisBackup,
    MacAddress,   Addresses559,    Switches,      LifeSign,     LifeInterval};
} // namespace McuW

// ---- Shared conversions ---------------------------------------------------------

// ---- Shared conversions ---------------------------------------------------------

// Four wire bytes in network order as a dotted text.
QByteArray ReadAddress(const TWire_Reader& r, const TWire_Field& f, int index = 0)
{
    // The field is big-endian, so Get returns the first wire byte as the highest one. The swap
    // puts it lowest, the order IPToText is given throughout these records: bytes 10, 0, 0, 1 read
    // as 0x0A000001 and are passed on as 0x0100000A.
    return IPToText(BSwap32(r.Get(f, index)));
}

// A dotted text as four wire bytes; an unreadable text goes as 0.0.0.0.
void PutAddress(TWire_Writer& w, const TWire_Field& f, const QByteArray& text, int index = 0)
{
    // The same swap as in ReadAddress, applied in the other direction; the two have to change
    // together or addresses would come back reversed.
    w.Put(f, BSwap32(IPTextToLongWord(text)), index);
}

TKova_Bus_Assignment ReadBus(const TWire_Reader& r, const TWire_Field& f)
{
    // Zero means off the bus and any other value is the bus number plus one: 0 gives {false, 0}
    // and 3 gives {true, 2}.
    const uint32_t v = r.Get(f);
    return {v != 0, uint8_t(v == 0 ? 0 : v - 1)};
}

void PutBus(TWire_Writer& w, const TWire_Field& f, const TKova_Bus_Assignment& bus)
{
    // Inverse of ReadBus: bus 2 goes out as 3. When OnBus is false the byte is 0, whatever number
    // Bus still holds.
    w.Put(f, bus.OnBus ? 1 + int64_t(bus.Bus) : 0);
}

// The subfield Offset within a table field, for layouts repeated at a stride.
constexpr TWire_Field At(const TWire_Field& f, int offset, int width, int count = 1, TWire_Order order = O::Byte)
{
    // Keeps the name and use of the parent field, so an error raised for the part still names a
    // field of the table. The offset counts from the start of the block, not from the parent.
    return TWire_Field{f.Name, offset, width, count, order, f.Use};
}

// Packs two codes into one byte, low 12 and high 2 giving 0x2C. The arguments are int so that a
// negative result of the caller's arithmetic arrives here as negative and is refused.
void PutNibbles(TWire_Writer& w, const TWire_Field& f, int low, int high, int index = 0)
{
    // Checked before the shift, because a low code above 15 would run into the high one without a
    // trace.
    if (low < 0 || low > 15 || high < 0 || high > 15)
        throw EKova_Block_Error(std::string("4-bit code out of range for field ") + f.Name);
    w.Put(f, low | (high << 4), index);
}

// Shared frame of the decoders: it checks the size, lets fill copy the fields and turns a thrown
// block error into a failed result. Other exception types pass through to the caller.
template <class Record, class Fn>
TKova_Block_Result Decode(QByteArrayView block, TKova_Block_Kind kind, Record& out, Fn fill)
{
    const int size = WireBlockSize(kind);
    // The length has to match exactly; a longer block is refused just like a shorter one, before
    // any field is read.
    if (block.size() != size)
        return {false, QByteArray(BlockKindName(kind)) + " configuration block of " +
                           QByteArray::number(block.size()) + " bytes, expected " + QByteArray::number(size)};
    try {
        // Filling a fresh record and moving it at the end leaves out untouched when a field throws
        // halfway. Members that fill does not set keep their initial values instead of those out
        // had before.
        Record rec{};
        fill(TWire_Reader(block), rec);
        out = std::move(rec);
        return {};
    } catch (const EKova_Block_Error& e) {
        return {false, QByteArray(BlockKindName(kind)) + " configuration block malformed: " + e.what()};
    }
}

// Shared frame of the encoders and counterpart of Decode. The block is assigned after fill has
// finished, so a caller does not get a half-written one.
template <class Fn>
TKova_Block_Result Encode(TKova_Block_Kind kind, QByteArray& block, Fn fill)
{
    try {
        // The writer starts with the full size of the kind, and bytes that no encoder writes stay
        // zero. Anything a card sent in bytes without a field is therefore not sent back.
        TWire_Writer w(WireBlockSize(kind));
        fill(w);
        block = w.Block();
        return {};
    } catch (const EKova_Block_Error& e) {
        // Drops what the caller had in block before, so an old block cannot be sent by mistake
        // after a failure. BuildConfigurationMessage then also returns nothing, as the size no
        // longer fits.
        block.clear();
        return {false, QByteArray(BlockKindName(kind)) + " configuration not sent: " + e.what()};
    }
}

uint8_t SmallCode(uint32_t v, uint32_t max)
{
    // A code above max becomes 0 without an error, so one unknown code does not make the whole
    // block fail.
    return v <= max ? uint8_t(v) : 0;
}

} // namespace

// ---- Kinds ------------------------------------------------------------------------

TKova_Block_Kind BlockKindOfCardType(uint8_t t)
{
    // Card types without a case, such as 10, 12, 17 and 18, give None, and
    // DecodeConfigurationBlock then reports that there is no record for them.
    switch (t) {
    case 0: return TKova_Block_Kind::MCU;
    case 1: case 2: case 3: case 4: case 5: case 6: case 21: case 22: return TKova_Block_Kind::Codec;
    case 7: case 8: case 13: case 14: case 15: case 16: return TKova_Block_Kind::E1T1;
    case 9: return TKova_Block_Kind::IP;
    case 11: case 19: case 20: return TKova_Block_Kind::Aux;
    case 23: case 24: case 25: return TKova_Block_Kind::Voice;
    case 26: case 27: return TKova_Block_Kind::JPEG2000;
    default: return TKova_Block_Kind::None;
    }
}

int WireBlockSize(TKova_Block_Kind kind)
{
    // These sizes serve both as the length check when decoding and as the length written when
    // encoding. They have to cover the last field of each table: the IP block's last field starts
    // at 153 with six bytes, which gives 159.
    switch (kind) {
    case TKova_Block_Kind::MCU: return 626;
    case TKova_Block_Kind::Codec: return 67;
    case TKova_Block_Kind::E1T1: return 1037;
    case TKova_Block_Kind::IP: return 159;
    case TKova_Block_Kind::Aux: return 57;
    case TKova_Block_Kind::Voice: return 57;
    case TKova_Block_Kind::JPEG2000: return 67;
    case TKova_Block_Kind::None: break;
    }
    return 0;
}

uint16_t ConfigurationMessageWord(TKova_Block_Kind kind)
{
    // The rack takes the datagram length for the control card and one more
    // for every other card.
    if (kind == TKova_Block_Kind::None)
        return 0;
    // The 9 is the header that BuildConfigurationMessage puts in front of the block: four letters,
    // two fixed bytes, the two bytes of this word and the slot. The control card gets 9 + 626 =
    // 635, an audio codec 9 + 67 + 1 = 77.
    const int length = 9 + WireBlockSize(kind);
    return uint16_t(kind == TKova_Block_Kind::MCU ? length : length + 1);
}

TWire_Table WireFieldsOf(TKova_Block_Kind kind)
{
    switch (kind) {
    case TKova_Block_Kind::MCU: return Kova_Fields::MCU;
    case TKova_Block_Kind::Codec: return Kova_Fields::Codec;
    case TKova_Block_Kind::E1T1: return Kova_Fields::E1T1;
    case TKova_Block_Kind::IP: return Kova_Fields::IP;
    // The kind alone does not tell how many channels the card has, so this gives the ten-channel
    // table. Callers that need the five-channel one take Kova_Fields::Aux5 by name.
    case TKova_Block_Kind::Aux: return Kova_Fields::Aux10;
    case TKova_Block_Kind::Voice: return Kova_Fields::Voice;
    case TKova_Block_Kind::JPEG2000: return Kova_Fields::JPEG2000;
    case TKova_Block_Kind::None: break;
    }
    return {};
}

// These names begin the error texts of Decode and Encode.
const char* BlockKindName(TKova_Block_Kind kind)
{
    switch (kind) {
    case TKova_Block_Kind::MCU: return "MCU";
    case TKova_Block_Kind::Codec: return "Audio codec";
    case TKova_Block_Kind::E1T1: return "E1/T1";
    case TKova_Block_Kind::IP: return "IP";
    case TKova_Block_Kind::Aux: return "Aux";
    case TKova_Block_Kind::Voice: return "Voice";
    case TKova_Block_Kind::JPEG2000: return "JPEG2000";
    case TKova_Block_Kind::None: break;
    }
    return "Unknown";
}

QByteArray BuildConfigurationMessage(TKova_Block_Kind kind, uint8_t slot, const QByteArray& block)
{
    // An empty message is the sign of failure here; no reason is given. A block cleared by a
    // failed encode ends in this branch, too.
    if (kind == TKova_Block_Kind::None || block.size() != WireBlockSize(kind))
        return {};
    const uint16_t word = ConfigurationMessageWord(kind);
    QByteArray msg("KOVA", 4);
    // Appended as a single character, since a string literal holding just a zero byte would count
    // as empty and add nothing.
    msg += '\0';
    msg += char(5);
    // The word goes high byte first. For an E1/T1 block it is 9 + 1037 + 1 = 1047, or 0x0417, sent
    // as 0x04 and then 0x17.
    msg += char(word >> 8);
    msg += char(word & 0xFF);
    msg += char(slot);
    msg += block;
    return msg;
}

TKova_Block_Kind KindOf(const TKova_Configuration& config)
{
    // Indexed by the position of the held alternative, so the order here has to follow the order
    // of types in TKova_Configuration. An alternative added or moved there needs the same change
    // here.
    static constexpr TKova_Block_Kind kinds[] = {TKova_Block_Kind::None, TKova_Block_Kind::MCU,
                                                 TKova_Block_Kind::Codec, TKova_Block_Kind::E1T1,
                                                 TKova_Block_Kind::IP, TKova_Block_Kind::Aux,
                                                 TKova_Block_Kind::Voice, TKova_Block_Kind::JPEG2000};
    return kinds[config.index()];
}

QByteArray WireDateToText(const QByteArray& wire)
{
    // A card that has not reported its date (an empty or short text) shows
    // the same zero date on every page.
    if (wire.size() < 6)
        return QByteArrayLiteral("00/00/00");
    // Takes the three pairs of digits in reverse order: "071213" becomes "13/12/07". Characters
    // after the sixth are ignored.
    return wire.mid(4, 2) + '/' + wire.mid(2, 2) + '/' + wire.mid(0, 2);
}

int TKova_Aux_Configuration::ChannelCount() const
{
    // Any type other than 19 and 20 counts as ten channels, including a record whose card type was
    // not filled in with an Aux type.
    return CardType == 19 || CardType == 20 ? 5 : 10;
}

// ---- Audio codec ----------------------------------------------------------------------

TKova_Block_Result DecodeCodecBlock(QByteArrayView block, TKova_Codec_Configuration& out)
{
    using namespace CodecW;
    // Values outside the known codes are replaced rather than refused in this decoder, so a record
    // may encode to different bytes than the ones it was read from.
    return Decode(block, TKova_Block_Kind::Codec, out, [](const TWire_Reader& r, TKova_Codec_Configuration& c) {
        c.CardType = uint8_t(r.Get(CardType));
        c.Bus = ReadBus(r, BusAssignment);
        c.DateText = WireDateToText(r.Text(DateText));
        c.Algorithm = uint8_t(r.Get(Algorithm));
        c.BandwidthMode = uint8_t(r.Get(BandwidthMode));
        c.Code34 = uint8_t(r.Get(Code34));
        // Channels run downwards from bit 7: channel 0 is bit 7 and channel 3 is bit 4. The two
        // input alarms below use bits 2 and 3 of the same byte.
        for (int ch = 0; ch < 4; ++ch)
            c.AudioAlarm[ch] = r.Bit(AlarmEnables, 7 - ch);
        c.InputAlarmAB = r.Bit(AlarmEnables, 2);
        c.InputAlarmCD = r.Bit(AlarmEnables, 3);
        for (int i = 0; i < 4; ++i) {
            // Two settings share a byte, the even one in the high half, and each is stored as 14
            // minus its value. A first byte of 0x2C gives Settings[0] = 14 - 2 = 12 and
            // Settings[1] = 14 - 12 = 2.
            const uint32_t byte = r.Get(Settings, i / 2);
            c.Settings[i] = 14 - int(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
        }
        // Joins the two bytes and raises anything below 4 to 4. Low byte 0x2C with high byte 0x01
        // gives 300; two zero bytes give 4.
        c.SilenceTimeout = std::max<uint32_t>(4, r.Get(SilenceLow) | (r.Get(SilenceHigh) << 8));
        c.PhaseLock = r.Bit(PhaseLock, 0);
        c.Flag48 = r.Bit(Flag48, 0);
        c.Flag49 = r.Bit(Flag49, 0);
        for (int ch = 0; ch < 4; ++ch)
            c.AutoSync[ch] = r.Bit(AutoSync, ch);
        uint32_t offered = r.Get(Offered);
        // A card that reports no algorithms at all is treated as offering the two lowest ones.
        if (offered == 0)
            offered = 3;
        // The low four bits stay in place and the high four move up by one, which leaves bit 4 of
        // the mask clear. An offered byte of 0x21 becomes 0x01 | 0x40 = 0x41.
        // CodecAlgorithmFeature tests the shifted position.
        c.AlgorithmMask = uint16_t((offered & 0x0F) | ((offered & 0xF0) << 1));
        c.MpegBitRate = uint8_t(r.Get(MpegBitRate));
        c.MpegChannelMode = uint8_t(r.Get(MpegChannelMode));
        const uint32_t f55 = r.Get(Flags55);
        c.Flag55High = f55 & 0x80;
        // Set when either of bits 4 and 5 is set. The encoder writes both, so 0x10 comes back out
        // as 0x30 in this part of the byte.
        c.Flag55Pair = f55 & 0x30;
        const uint32_t mode = f55 & 0x0F;
        // Wire modes 1 to 3 become 0 to 2. Anything else becomes 0 and is sent as 1 at the next
        // encode.
        c.Mode55 = mode >= 1 && mode <= 3 ? uint8_t(mode - 1) : 0;
        c.Code56 = SmallCode(r.Get(Code56), 2);
        c.Flag57 = r.Bit(Flag57, 0);
    });
}

TKova_Block_Result EncodeCodecBlock(const TKova_Codec_Configuration& c, const TKova_Encode_Context& ctx,
                                    QByteArray& block)
{
    using namespace CodecW;
    // The date and the offered algorithms are not written, as the card reports them and does not
    // take them.
    return Encode(TKova_Block_Kind::Codec, block, [&](TWire_Writer& w) {
        w.Put(CardType, c.CardType);
        PutBus(w, BusAssignment, c.Bus);
        w.Put(Algorithm, c.Algorithm);
        w.Put(BandwidthMode, c.BandwidthMode);
        w.Put(Code34, c.Code34);
        // Has to mirror the bit order of DecodeCodecBlock: channel 0 in bit 7 down to channel 3 in
        // bit 4.
        for (int ch = 0; ch < 4; ++ch)
            w.SetBit(AlarmEnables, 7 - ch, c.AudioAlarm[ch]);
        w.SetBit(AlarmEnables, 2, c.InputAlarmAB);
        w.SetBit(AlarmEnables, 3, c.InputAlarmCD);
        // PutNibbles takes the low half first, so the odd setting comes before the even one.
        // Settings 12 and 2 go out as high 2 and low 12, byte 0x2C. A difference outside 0 to 15
        // stops the encode.
        for (int i = 0; i < 4; i += 2)
            PutNibbles(w, Settings, 14 - c.Settings[i + 1], 14 - c.Settings[i], i / 2);
        // The two wire bytes hold at most 65535; without the check the higher bits would be cut
        // off when the value is split.
        if (c.SilenceTimeout > 0xFFFF)
            throw EKova_Block_Error("silence-detect timeout " + std::to_string(c.SilenceTimeout) + " out of range");
        w.Put(SilenceLow, c.SilenceTimeout & 0xFF);
        // The high byte depends on the caller's context. When the long timeout is not enabled, it
        // is written as zero and just the low byte of the value is sent.
        w.Put(SilenceHigh, ctx.CodecLongSilenceTimeout ? c.SilenceTimeout >> 8 : 0);
        w.Put(PhaseLock, c.PhaseLock);
        w.Put(Flag48, c.Flag48);
        w.Put(Flag49, c.Flag49);
        for (int ch = 0; ch < 4; ++ch)
            w.SetBit(AutoSync, ch, c.AutoSync[ch]);
        w.Put(MpegBitRate, c.MpegBitRate);
        w.Put(MpegChannelMode, c.MpegChannelMode);
        // The encoder is stricter than the decoder: a mode above 2 would go out as a value that
        // DecodeCodecBlock does not recognise, so it is refused here.
        if (c.Mode55 > 2)
            throw EKova_Block_Error("mode code " + std::to_string(c.Mode55) + " out of range for field Flags55");
        // Rebuilds the byte in one Put. High flag, pair flag and mode 2 give 0x80 | 0x30 | 3 =
        // 0xB3.
        w.Put(Flags55, (c.Flag55High ? 0x80 : 0) | (c.Flag55Pair ? 0x30 : 0) | (c.Mode55 + 1));
        w.Put(Code56, c.Code56);
        w.Put(Flag57, c.Flag57);
    });
}

bool CodecAlgorithmFeature(const TKova_Codec_Configuration& rec, double firmwareVersion)
{
    // Needs both the card and the firmware to agree. Bit 6 of the mask is bit 5 of the offered
    // byte, because decoding moves the upper half by one.
    return (rec.AlgorithmMask & 64) && firmwareVersion >= 1.26;
}

// ---- JPEG2000 ------------------------------------------------------------------------

TKova_Block_Result DecodeJPEG2000Block(QByteArrayView block, TKova_JPEG2000_Configuration& out)
{
    using namespace JpegW;
    return Decode(block, TKova_Block_Kind::JPEG2000, out,
                  [](const TWire_Reader& r, TKova_JPEG2000_Configuration& c) {
                      // Kept for the record, though the encoder does not send it back.
                      c.CardType = uint8_t(r.Get(CardType));
                      c.Bus = ReadBus(r, BusAssignment);
                      c.VersionText = r.Text(VersionText);
                      c.TargetBitRate = r.Get(TargetBitRate);
                      const uint32_t f = r.Get(Format);
                      // Precision is in the high half and format in the low half: 0xA1 gives
                      // precision 10 and format 1. The next byte holds the video output above the
                      // wavelet transform in the same way.
                      c.PixelPrecision = uint8_t(f >> 4);
                      c.CodeStreamFormat = uint8_t(f & 0x0F);
                      const uint32_t t = r.Get(Transform);
                      c.WaveletTransform = uint8_t(t & 0x0F);
                      c.VideoOutput = uint8_t(t >> 4);
                      // Channel 10 is bit 2 of the second byte: 10 % 8 = 2 and 10 / 8 = 1.
                      for (int ch = 0; ch < 16; ++ch)
                          c.AudioChannels[ch] = r.Bit(AudioChannels, ch % 8, ch / 8);
                      c.AudioAlgorithm = r.Get(AudioAlgorithm);
                  });
}

TKova_Block_Result EncodeJPEG2000Block(const TKova_JPEG2000_Configuration& c, QByteArray& block)
{
    using namespace JpegW;
    // The card type and version text are received only, so their bytes stay zero in the block
    // sent.
    return Encode(TKova_Block_Kind::JPEG2000, block, [&](TWire_Writer& w) {
        PutBus(w, BusAssignment, c.Bus);
        w.Put(TargetBitRate, c.TargetBitRate);
        // The low half comes first in the argument list: format before precision here, transform
        // before output below. Swapping them would still pass the range check.
        PutNibbles(w, Format, c.CodeStreamFormat, c.PixelPrecision);
        PutNibbles(w, Transform, c.WaveletTransform, c.VideoOutput);
        for (int ch = 0; ch < 16; ++ch)
            w.SetBit(AudioChannels, ch % 8, c.AudioChannels[ch], ch / 8);
        w.Put(AudioAlgorithm, c.AudioAlgorithm);
    });
}

// ---- Voice --------------------------------------------------------------------------------

TKova_Block_Result DecodeVoiceBlock(QByteArrayView block, TKova_Voice_Configuration& out)
{
    using namespace VoiceW;
    return Decode(block, TKova_Block_Kind::Voice, out, [](const TWire_Reader& r, TKova_Voice_Configuration& c) {
        c.CardType = uint8_t(r.Get(CardType));
        c.Bus = ReadBus(r, BusAssignment);
        c.VersionText1 = r.Text(VersionText1);
        c.VersionText2 = r.Text(VersionText2);
        c.DateText = WireDateToText(r.Text(DateText));
        // Channel A is read on its own; the loop takes the other three from the field that starts
        // with channel B, hence the index ch - 1.
        c.Algorithm[0] = uint8_t(r.Get(AlgorithmA));
        c.VoiceMode = uint8_t(r.Get(VoiceMode));
        for (int ch = 0; ch < 4; ++ch) {
            if (ch > 0)
                c.Algorithm[ch] = uint8_t(r.Get(AlgorithmBCD, ch - 1));
            c.RingDown[ch] = r.Bit(RingDown, ch);
            c.Signalling[ch] = r.Bit(Signalling, ch);
            // Transmit and receive values alternate, so channel 1 uses elements 2 and 3.
            c.TxAttenuation[ch] = uint8_t(r.Get(Attenuation, 2 * ch));
            c.RxAttenuation[ch] = uint8_t(r.Get(Attenuation, 2 * ch + 1));
        }
        c.LockChannels = r.Get(LockChannels) != 0;
        c.Country = uint8_t(r.Get(Country));
    });
}

TKova_Block_Result EncodeVoiceBlock(const TKova_Voice_Configuration& c, QByteArray& block)
{
    using namespace VoiceW;
    // Mirrors DecodeVoiceBlock field for field, apart from the version and date texts, which are
    // not sent. The card's VoiceMode byte goes back as it was read.
    return Encode(TKova_Block_Kind::Voice, block, [&](TWire_Writer& w) {
        w.Put(CardType, c.CardType);
        PutBus(w, BusAssignment, c.Bus);
        w.Put(AlgorithmA, c.Algorithm[0]);
        w.Put(VoiceMode, c.VoiceMode);
        for (int ch = 0; ch < 4; ++ch) {
            if (ch > 0)
                w.Put(AlgorithmBCD, c.Algorithm[ch], ch - 1);
            w.SetBit(RingDown, ch, c.RingDown[ch]);
            w.SetBit(Signalling, ch, c.Signalling[ch]);
            w.Put(Attenuation, c.TxAttenuation[ch], 2 * ch);
            w.Put(Attenuation, c.RxAttenuation[ch], 2 * ch + 1);
        }
        w.Put(LockChannels, c.LockChannels);
        w.Put(Country, c.Country);
    });
}

// ---- Aux data ------------------------------------------------------------------------------

TKova_Block_Result DecodeAuxBlock(QByteArrayView block, uint8_t cardType, TKova_Aux_Configuration& out)
{
    using namespace AuxW;
    // Checked before Decode because the card type selects the layout; the byte in the block is not
    // used for that.
    if (cardType != 11 && cardType != 19 && cardType != 20)
        return {false, "Aux configuration block for card type " + QByteArray::number(cardType)};
    return Decode(block, TKova_Block_Kind::Aux, out, [cardType](const TWire_Reader& r, TKova_Aux_Configuration& c) {
        const bool five = cardType != 11;
        // Takes the type the caller passed, which also selected the field set, so ChannelCount
        // later agrees with how the block was read.
        c.CardType = cardType;
        c.Bus = ReadBus(r, BusAssignment);
        c.CodeVersionText = r.Text(CodeVersion);
        // The text is kept in its received form as well, because AuxRelayFeature compares it as a
        // number and the shown date has its parts reversed.
        c.RawDateText = r.Text(DateText);
        c.DateText = WireDateToText(c.RawDateText);
        const TWire_Field& enabled = five ? Enabled5 : Enabled10;
        const TWire_Field& baud = five ? BaudRate5 : BaudRate10;
        const TWire_Field& flags = five ? Flags5 : Flags10;
        // The count of the chosen field sets the limit. On a five-channel card, channels 5 to 9
        // keep their initial values.
        for (int ch = 0; ch < enabled.Count; ++ch) {
            c.ChannelEnabled[ch] = r.Get(enabled, ch) != 0;
            c.BaudRate[ch] = uint8_t(r.Get(baud, ch));
            c.ChannelFlag[ch] = r.Get(flags, ch) != 0;
        }
        // Ten-channel cards have no relay fields, so their flags stay at their initial values.
        // Flag 13 is bit 5 of the second byte.
        if (five)
            for (int i = 0; i < 40; ++i)
                c.RelayFlags[i] = r.Bit(Relays, i % 8, i / 8);
    });
}

TKova_Block_Result EncodeAuxBlock(const TKova_Aux_Configuration& c, QByteArray& block)
{
    using namespace AuxW;
    return Encode(TKova_Block_Kind::Aux, block, [&](TWire_Writer& w) {
        // The layout follows the record's card type. A record of any type but 19 and 20 is written
        // as a ten-channel card of type 11.
        const bool five = c.ChannelCount() == 5;
        w.Put(CardType, five ? c.CardType : 11);
        PutBus(w, BusAssignment, c.Bus);
        const TWire_Field& enabled = five ? Enabled5 : Enabled10;
        const TWire_Field& baud = five ? BaudRate5 : BaudRate10;
        for (int ch = 0; ch < enabled.Count; ++ch) {
            // Enabled is written as 255, while the decoder accepts any nonzero byte as enabled.
            w.Put(enabled, c.ChannelEnabled[ch] ? 255 : 0, ch);
            // Just the low four bits of the rate code are sent; higher bits are dropped without an
            // error.
            w.Put(baud, c.BaudRate[ch] & 0x0F, ch);
        }
        if (five)
            for (int i = 0; i < 40; ++i)
                w.SetBit(Relays, i % 8, c.RelayFlags[i], i / 8);
    });
}

bool AuxRelayFeature(const TKova_Aux_Configuration& rec, double firmwareVersion)
{
    bool ok = false;
    // Leading zeros do not matter to the conversion: "071213" becomes 71213, which passes the test
    // below, and "071212" does not. An empty or non-numeric date clears ok and the feature counts
    // as absent.
    const qlonglong date = rec.RawDateText.trimmed().toLongLong(&ok);
    return ok && date > 71212 && firmwareVersion >= 1.25;
}

// ---- E1/T1 ------------------------------------------------------------------------------

namespace {
// Swaps 0 with 2 and 1 with 3 and leaves 4 to 7 alone. Being its own inverse, the same table
// serves the decoder and the encoder.
constexpr uint8_t TwoLineCodes[8] = {2, 3, 0, 1, 4, 5, 6, 7}; // its own inverse
}

TKova_Block_Result DecodeE1T1Block(QByteArrayView block, const TKova_Decode_Context& ctx,
                                   TKova_E1T1_Configuration& out)
{
    using namespace E1T1W;
    return Decode(block, TKova_Block_Kind::E1T1, out, [&ctx](const TWire_Reader& r, TKova_E1T1_Configuration& c) {
        c.CardType = uint8_t(r.Get(CardType));
        // Asked after CardType has been stored, because the record holds nothing else from the
        // block at this point. The answer decides which of the following bytes are read.
        const bool two = c.IsTwoLine();
        c.Bus = ReadBus(r, BusAssignment);
        // These cards always count as being on the bus. A wire value of 0 thus reads as bus 0 on
        // the bus and is encoded as 1.
        c.Bus.OnBus = true;
        c.VersionDates = {WireDateToText(r.Text(Date1)), WireDateToText(r.Text(Date2)),
                          WireDateToText(r.Text(Date3))};
        c.Line1Loopback = uint8_t(r.Get(Loopback));
        const uint32_t a = r.Get(CodeA);
        if (two)
            c.CodeA = a < 8 ? TwoLineCodes[a] : 0;
        else if (a & 0x04)
            c.CodeA = 6;
        else
            c.CodeA = (a & 3) == 0 ? 2 : (a & 3) == 1 ? 0 : 4;
        c.Line1Flag4 = r.Bit(Flags41, 4);
        if (two) {
            c.Line1Flag2 = r.Bit(Flags41, 2);
            c.Line1Flag3 = r.Bit(Flags41, 3);
            c.SharedFlag = r.Bit(Flags41, 5);
            for (int line = 0; line < 3; ++line) {
                const uint32_t v = r.Get(LineSettings, 2 * line);
                c.LineSettings[line] = {uint8_t(v & 7), bool(v & 8)};
            }
            c.Line2Flags = {r.Bit(LineSettings, 2, 1), r.Bit(LineSettings, 3, 1)};
            c.Line3Flags = {r.Bit(LineSettings, 2, 3), r.Bit(LineSettings, 3, 3)};
            c.Code609 = r.Get(Code609);
            const uint32_t f610 = r.Get(Flags610);
            c.Flag610 = f610 & 0x80;
            // Two bits can hold a 3, which is turned into 0 here.
            c.Code610 = SmallCode(f610 & 3, 2);
        }
        c.Code43 = uint8_t(r.Get(Code43));
        // The counters are copied when the caller asks for them; otherwise the record keeps its
        // initial counters. They form 15 groups of five, so element 12 goes to [2][2].
        if (ctx.TakePerformanceCounters)
            for (int i = 0; i < 75; ++i)
                c.PerformanceCounters[i / 5][i % 5] = uint16_t(r.Get(Counters, i));
        c.Value194 = r.Get(Value194);
        for (int m = 0; m < 8; ++m) {
            // Narrows the field to the 96 bytes in use: 32 entries of three bytes. Entry 31 takes
            // elements 93 to 95, and the remaining four bytes of the area are not read.
            const TWire_Field map = At(m < 4 ? MapsPrimary : MapsAlternate, MapOffsets[m], 1, 96);
            for (int e = 0; e < 32; ++e)
                c.SlotMaps[m][e] = {uint8_t(r.Get(map, 3 * e)), uint8_t(r.Get(map, 3 * e + 1)),
                                    uint8_t(r.Get(map, 3 * e + 2))};
        }
        c.Code1011 = uint8_t(r.Get(Code1011));
        const uint32_t codes = r.Get(Codes1012);
        c.Code1012Low = uint8_t(codes & 0x0F);
        c.Code1012High = uint8_t(codes >> 4);
        c.Flag1013 = r.Bit(Flag1013, 0);
        c.Flag1014 = r.Bit(Flag1014, 0);
    });
}

TKova_Block_Result EncodeE1T1Block(const TKova_E1T1_Configuration& c, const TKova_Encode_Context& ctx,
                                   QByteArray& block)
{
    using namespace E1T1W;
    // Version dates, performance counters and Value194 are received only and stay out of the
    // block.
    return Encode(TKova_Block_Kind::E1T1, block, [&](TWire_Writer& w) {
        const bool two = c.IsTwoLine();
        w.Put(CardType, c.CardType);
        PutBus(w, BusAssignment, c.Bus);
        w.Put(Loopback, c.Line1Loopback);
        if (two) {
            // Guards the table lookup in the next step, which has eight entries.
            if (c.CodeA > 7)
                throw EKova_Block_Error("code A " + std::to_string(c.CodeA) + " out of range");
            w.Put(CodeA, TwoLineCodes[c.CodeA]);
        } else {
            // Reverses the one-line mapping of the decoder: 0 goes out as 1, 2 as 0, 4 as 2, and
            // any other code as 4.
            w.Put(CodeA, c.CodeA == 0 ? 1 : c.CodeA == 2 ? 0 : c.CodeA == 4 ? 2 : 4);
        }
        w.SetBit(Flags41, 4, c.Line1Flag4);
        // Bit 6 is a request taken from the context, not from the record; the decoder does not
        // read it back.
        w.SetBit(Flags41, 6, ctx.ClearPerformanceCounters);
        if (two) {
            w.SetBit(Flags41, 2, c.Line1Flag2);
            w.SetBit(Flags41, 3, c.Line1Flag3);
            w.SetBit(Flags41, 5, c.SharedFlag);
            for (int line = 0; line < 3; ++line) {
                const TKova_E1T1_Line_Settings& s = c.LineSettings[line];
                // A code above 7 would reach bit 3 and change the flag that shares the byte.
                if (s.Code > 7)
                    throw EKova_Block_Error("line code " + std::to_string(s.Code) + " out of range");
                w.Put(LineSettings, s.Code | (s.Flag ? 8 : 0), 2 * line);
            }
            w.Put(LineSettings, 1, 1);
            w.Put(LineSettings, 2, 3);
            for (int index : {1, 3}) {
                const std::array<bool, 2>& flags = index == 1 ? c.Line2Flags : c.Line3Flags;
                w.SetBit(LineSettings, 2, flags[0], index);
                w.SetBit(LineSettings, 3, flags[1], index);
                // The shared flag is sent three times, in Flags41 and in both of these bytes.
                // Decoding takes it from Flags41 alone.
                w.SetBit(LineSettings, 5, c.SharedFlag, index);
            }
            w.Put(Code609, c.Code609);
            // A larger code would spill into the bits between it and the flag in bit 7.
            if (c.Code610 > 3)
                throw EKova_Block_Error("code " + std::to_string(c.Code610) + " out of range for field Flags610");
            w.Put(Flags610, (c.Flag610 ? 0x80 : 0) | c.Code610);
        }
        w.Put(Code43, c.Code43);
        for (int m = 0; m < 8; ++m) {
            // The 96 map bytes; the last four bytes of each area stay zero.
            const TWire_Field map = At(m < 4 ? MapsPrimary : MapsAlternate, MapOffsets[m], 1, 96);
            for (int e = 0; e < 32; ++e) {
                // The order flags, group, owner has to match the order in which the decoder fills
                // a slot map entry.
                w.Put(map, c.SlotMaps[m][e].Flags, 3 * e);
                w.Put(map, c.SlotMaps[m][e].Group, 3 * e + 1);
                w.Put(map, c.SlotMaps[m][e].Owner, 3 * e + 2);
            }
        }
        w.Put(Code1011, c.Code1011);
        PutNibbles(w, Codes1012, c.Code1012Low, c.Code1012High);
        w.Put(Flag1013, c.Flag1013);
        w.Put(Flag1014, c.Flag1014);
    });
}

// ---- IP --------------------------------------------------------------------------------

namespace {

QByteArray MacText(const TWire_Reader& r, const TWire_Field& f)
{
    QByteArrayList parts;
    for (int i = 0; i < 6; ++i)
        parts += QByteArray::number(r.Get(f, i), 16).rightJustified(2, '0').toUpper();
    return parts.join('-');
}

// Reads one keep-alive and puts usable values where the block holds zeros or values that are too
// small, so the record can differ from the block. The second flag selects other defaults for
// address and port.
TKeepAlive ReadKeepAlive(const TWire_Reader& r, const TWire_Field& address, const TWire_Field& words,
                         const TWire_Field& bytes, bool second)
{
    TKeepAlive k;
    // An all-zero address is taken as not configured and gets a default that differs between the
    // two keep-alives.
    const uint32_t a = r.Get(address);
    k.Address = a == 0 ? QByteArray(second ? "224.1.1.2" : "224.1.1.1") : IPToText(BSwap32(a));
    k.Port = uint16_t(r.Get(words, 0));
    if (k.Port == 0)
        k.Port = second ? 1002 : 1001;
    // The delay is at least 100. The upper limit of 1000 applies to the first keep-alive alone,
    // since EncodeIPBlock sends the second with twice that delay, which may reach 2000.
    k.Delay = uint16_t(std::max<uint32_t>(100, r.Get(words, 1)));
    if (!second)
        k.Delay = std::min<uint16_t>(k.Delay, 1000);
    k.PacketSize = uint16_t(std::max<uint32_t>(32, r.Get(words, 2)));
    k.DropLimit = uint8_t(std::max<uint32_t>(10, r.Get(bytes, 0)));
    k.TTL = uint8_t(r.Get(bytes, 1));
    // A TTL of zero is raised to 1, the smallest value this function returns.
    if (k.TTL == 0)
        k.TTL = 1;
    return k;
}

} // namespace

TKova_Block_Result DecodeIPBlock(QByteArrayView block, TKova_IP_Configuration& out)
{
    using namespace IPW;
    return Decode(block, TKova_Block_Kind::IP, out, [](const TWire_Reader& r, TKova_IP_Configuration& c) {
        c.CardType = uint8_t(r.Get(CardType));
        c.Bus = ReadBus(r, BusAssignment);
        c.VersionText1 = r.Text(VersionText1);
        c.VersionText2 = r.Text(VersionText2);
        c.DateText = WireDateToText(r.Text(DateText));
        // Both ports go through the same steps; the choice of fields by p is the one difference
        // between them.
        for (int p = 0; p < 2; ++p) {
            const TWire_Field& main = p == 0 ? Port0 : Port1;
            const TWire_Field& extra = p == 0 ? Port0Extra : Port1Extra;
            TKova_IP_Port& port = c.Ports[p];
            port.Address = ReadAddress(r, main, 0);
            port.SubnetMask = ReadAddress(r, main, 1);
            port.Gateway = ReadAddress(r, main, 2);
            port.Extra1 = ReadAddress(r, extra, 0);
            port.Extra2 = ReadAddress(r, extra, 1);
            port.MacText = MacText(r, p == 0 ? Mac0 : Mac1);
        }
        c.VcxoMaster = r.Get(Clock) != 0;
        c.AudioAutoConfigured = r.Bit(AutoConfig, 0);
        // Bit 0 is the audio flag, so slot s is found one bit higher: slot 0 in bit 1 and slot 5
        // in bit 6.
        for (int s = 0; s < 6; ++s)
            c.AutoConfigureSlot[s] = r.Bit(AutoConfig, s + 1);
        for (int b = 0; b < 7; ++b) {
            TKova_IP_Bridge& br = c.Bridges[b];
            br.Mode = uint8_t(r.Get(Bridges, 4 * b));
            br.Code1 = uint8_t(r.Get(Bridges, 4 * b + 1));
            br.Code2 = uint8_t(r.Get(Bridges, 4 * b + 2));
            const uint32_t last = r.Get(Bridges, 4 * b + 3);
            // The mode decides how the fourth byte is read, so it has to be known first. In mode 1
            // it is two half-byte codes and Code3 keeps its initial value; in other modes it is
            // the other way round.
            if (br.Mode == 1) {
                br.NibbleLow = uint8_t(last & 0x0F);
                br.NibbleHigh = uint8_t(last >> 4);
            } else {
                br.Code3 = uint8_t(last);
            }
            br.ExtraCode = uint8_t(r.Get(BridgeExtra, b));
        }
        c.DualPortBackup = r.Bit(Backup, 0);
        c.AutomaticRestore = r.Bit(Backup, 1);
        c.Flag86 = r.Bit(Backup, 2);
        c.RestoreStableTime = r.Get(StableTime);
        c.KeepAlive1 = ReadKeepAlive(r, KA1Address, KA1Words, KA1Bytes, false);
        c.KeepAlive2 = ReadKeepAlive(r, KA2Address, KA2Words, KA2Bytes, true);
        const uint32_t codes = r.Get(Codes131);
        c.Code131Low = uint8_t(codes & 0x0F);
        c.Code131High = uint8_t(codes >> 4);
        // The code fills bits 0 and 1 and the flag is bit 2 of the same byte. A value of 6 gives
        // code 2 with the flag set.
        c.Code132 = uint8_t(r.Get(Flags132) & 3);
        c.Flag132 = r.Bit(Flags132, 2);
        for (int i = 0; i < 4; ++i)
            c.Codes133[i] = uint8_t(r.Get(Codes133, i));
        c.Flag137 = r.Get(Flag137) != 0;
        c.Code138 = uint8_t(r.Get(Code138));
        c.Flag139 = r.Get(Flag139) != 0;
    });
}

TKova_Block_Result EncodeIPBlock(const TKova_IP_Configuration& c, const TKova_Encode_Context& ctx, QByteArray& block)
{
    using namespace IPW;
    return Encode(TKova_Block_Kind::IP, block, [&](TWire_Writer& w) {
        // Written as a constant, so the result does not depend on the record's own CardType.
        w.Put(CardType, 9);
        PutBus(w, BusAssignment, c.Bus);
        for (int p = 0; p < 2; ++p) {
            const TWire_Field& main = p == 0 ? Port0 : Port1;
            const TWire_Field& extra = p == 0 ? Port0Extra : Port1Extra;
            const TKova_IP_Port& port = c.Ports[p];
            PutAddress(w, main, port.Address, 0);
            PutAddress(w, main, port.SubnetMask, 1);
            PutAddress(w, main, port.Gateway, 2);
            PutAddress(w, extra, port.Extra1, 0);
            PutAddress(w, extra, port.Extra2, 1);
        }
        // Sent as 255, though any nonzero byte is read as true.
        w.Put(Clock, c.VcxoMaster ? 255 : 0);
        w.SetBit(AutoConfig, 0, c.AudioAutoConfigured);
        for (int s = 0; s < 6; ++s)
            w.SetBit(AutoConfig, s + 1, c.AutoConfigureSlot[s]);
        for (int b = 0; b < 7; ++b) {
            const TKova_IP_Bridge& br = c.Bridges[b];
            w.Put(Bridges, br.Mode, 4 * b);
            w.Put(Bridges, br.Code1, 4 * b + 1);
            w.Put(Bridges, br.Code2, 4 * b + 2);
            // Has to use the same mode test as the decoder, or the fourth byte would be taken from
            // members that were not filled.
            if (br.Mode == 1)
                PutNibbles(w, Bridges, br.NibbleLow, br.NibbleHigh, 4 * b + 3);
            else
                w.Put(Bridges, br.Code3, 4 * b + 3);
            // Without this option in the context the extra bytes stay zero, whatever codes the
            // record holds.
            if (ctx.IPBridgeExtraCodes)
                w.Put(BridgeExtra, br.ExtraCode, b);
        }
        w.SetBit(Backup, 0, c.DualPortBackup);
        w.SetBit(Backup, 1, c.AutomaticRestore);
        w.SetBit(Backup, 2, c.Flag86);
        w.Put(StableTime, c.RestoreStableTime);
        // Keep-alive 2 goes out with its own address and port and the
        // pacing of keep-alive 1, its delay doubled.
        const TKeepAlive& k1 = c.KeepAlive1;
        PutAddress(w, KA1Address, k1.Address);
        w.Put(KA1Words, k1.Port, 0);
        w.Put(KA1Words, k1.Delay, 1);
        w.Put(KA1Words, k1.PacketSize, 2);
        w.Put(KA1Bytes, k1.DropLimit, 0);
        w.Put(KA1Bytes, k1.TTL, 1);
        PutAddress(w, KA2Address, c.KeepAlive2.Address);
        w.Put(KA2Words, c.KeepAlive2.Port, 0);
        // A first delay of 300 is sent as 600 here. The record's own delay, packet size, drop
        // limit and TTL for keep-alive 2 are not used, so a change to them has no effect on the
        // block.
        w.Put(KA2Words, 2 * int64_t(k1.Delay), 1);
        w.Put(KA2Words, k1.PacketSize, 2);
        w.Put(KA2Bytes, k1.DropLimit, 0);
        w.Put(KA2Bytes, k1.TTL, 1);
        PutNibbles(w, Codes131, c.Code131Low, c.Code131High);
        // A code above 3 would overlap the flag in bit 2.
        if (c.Code132 > 3)
            throw EKova_Block_Error("code " + std::to_string(c.Code132) + " out of range for field Flags132");
        w.Put(Flags132, c.Code132 | (c.Flag132 ? 4 : 0));
        for (int i = 0; i < 4; ++i)
            w.Put(Codes133, c.Codes133[i], i);
        w.Put(Flag137, c.Flag137);
        w.Put(Code138, c.Code138);
        w.Put(Flag139, c.Flag139);
    });
}

// ---- MCU -------------------------------------------------------------------------------

TKova_Block_Result DecodeMCUBlock(QByteArrayView block, TKova_MCU_Configuration& out)
{
    using namespace McuW;
    // The card type byte is not copied from this block; the encoder writes it as a constant.
    return Decode(block, TKova_Block_Kind::MCU, out, [](const TWire_Reader& r, TKova_MCU_Configuration& c) {
        c.FirmwareVersionText = r.Text(FirmwareVersion);
        c.SecondVersionText = r.Text(SecondVersion);
        c.IPAddress = ReadAddress(r, Network, 0);
        c.SubnetMask = ReadAddress(r, Network, 1);
        c.Gateway = ReadAddress(r, Network, 2);
        for (int i = 0; i < 7; ++i)
            c.RelayAlarms[i] = uint8_t(r.Get(RelayAlarms, i));
        // Going through uint8_t and then int8_t makes the byte signed, so temperatures below zero
        // work: 0xFB is read as -5.
        c.FrameTemperature = int8_t(uint8_t(r.Get(Temperature)));
        c.UnitName = r.Text(UnitName);
        c.AutoBackup = r.Bit(Backup, 0);
        c.IPAutoBackup = r.Bit(Backup, 1);
        c.AutoBackupTime = uint16_t(r.Get(BackupTime));
        // Row and column come from one running index: element 45 goes to [2][5].
        for (int i = 0; i < 60; ++i)
            c.AlarmCategories[i / 20][i % 20] = uint8_t(r.Get(Categories, i));
        // Inverted on purpose of the layout: zero on the wire means the alarms clear by
        // themselves.
        c.HardwareAlarmsAutoClear = r.Get(AutoClear) == 0;
        c.FanAlarmEnables = uint8_t(r.Get(Fans));
        c.LogFileConstraint = uint16_t(r.Get(LogConstraint));
        c.RelayToggleBits = uint8_t(r.Get(Toggles));
        c.Address158 = ReadAddress(r, Address158);
        c.RemotePresetConfig = uint8_t(r.Get(RemoteConfig));
        c.AutoBackupPrimaryPreset = uint8_t(r.Get(BackupPresets, 0));
        c.AutoBackupBackupPreset = uint8_t(r.Get(BackupPresets, 1));
        c.NtpEnabled = r.Get(Ntp) != 0;
        c.NtpServer1 = ReadAddress(r, NtpServers, 0);
        c.NtpServer2 = ReadAddress(r, NtpServers, 1);
        c.NtpSyncRate = r.Get(NtpRate);
        c.NtpGmtOffset = uint8_t(r.Get(NtpOffset));
        c.Code179 = uint8_t(r.Get(Code179));
        for (int i = 0; i < 3; ++i)
            c.Addresses180[i] = ReadAddress(r, Addresses180, i);
        for (int i = 0; i < 4; ++i)
            c.ExternalPresets[i] = r.Get(ExternalPresets, i);
        c.SnmpReadCommunity = r.Text(ReadCommunity);
        c.SnmpWriteCommunity = r.Text(WriteCommunity);
        c.FeatureWord = r.Get(Features);
        c.RemotePresetNumber = uint8_t(r.Get(RemotePreset));
        c.CardSpecificAlarms = r.Get(CardAlarms) != 0;
        for (int i = 0; i < 70; ++i)
            c.ValueGroups[i / 10][i % 10] = uint16_t(r.Get(ValueGroups, i));
        for (int i = 0; i < 60; ++i)
            c.WideAlarmCategories[i / 20][i % 20] = uint16_t(r.Get(WideCategories, i));
        for (int i = 0; i < 7; ++i)
            c.Flags526[i] = r.Bit(Flags526, i);
        c.ExternalPresetSwitchesDisabled = r.Get(SwitchesOff) != 0;
        for (int i = 0; i < 4; ++i)
            c.ApplyExternalPreset[i] = r.Bit(ApplyPresets, i);
        const uint32_t trigger = r.Get(LineTrigger);
        // The wire has one bit per choice and the record has its number: 1, 2 and 4 become 0, 1
        // and 2. Zero or several bits together become 0.
        c.E1T1LineTrigger = trigger == 1 ? 0 : trigger == 2 ? 1 : trigger == 4 ? 2 : 0;
        // The four flags sit in bits 0, 1, 4 and 5, the same list as bits530 in the encoder.
        c.Flags530 = {r.Bit(Flags530, 0), r.Bit(Flags530, 1), r.Bit(Flags530, 4), r.Bit(Flags530, 5)};
        c.DualE1InstantBackup = r.Bit(DualE1, 0);
        c.DualE1Mode = r.Bit(DualE1, 1);
        c.DualE1Bus = r.Bit(DualE1, 2);
        c.PreferSlot8AtStartUp = r.Bit(DualE1, 3);
        c.CombineBackups = r.Bit(DualE1, 4);
        c.DefaultDuplex = uint8_t(r.Get(Duplex));
        // The five triggers run downwards from bit 7 to bit 3 and are filled by position, in the
        // order LOS, AIS, LOF, RAI, TBER that the encoder uses by name.
        for (int line = 0; line < 2; ++line)
            c.HotStandbyTriggers[line] = {r.Bit(HotStandby, 7, line), r.Bit(HotStandby, 6, line),
                                          r.Bit(HotStandby, 5, line), r.Bit(HotStandby, 4, line),
                                          r.Bit(HotStandby, 3, line)};
        // Bit 0 of the first line's byte holds this setting for both lines.
        c.HotStandbyAdvanced = r.Bit(HotStandby, 0, 0);
        // A fail time of zero is raised to 1 in the record.
        c.HotStandbyFailTime = uint8_t(std::max<uint32_t>(1, r.Get(FailTime)));
        c.RequiresDigestSignIn = r.Get(DigestSignIn) != 0;
        c.AisInBackup = r.Bit(AisBackup, 0);
        c.MacAddressText = r.Text(MacAddress);
        for (int i = 0; i < 4; ++i)
            c.Addresses559[i] = ReadAddress(r, Addresses559, i);
        for (int s = 0; s < 7; ++s) {
            // Reads one setting of switch s, with the rows as the outer step: setting 3 of switch
            // 2 is element 8 * 3 + 2 = 26. The last element used is 8 * 5 + 6 = 46, which is why
            // the field has 47.
            auto row = [&r, s](int setting) { return r.Get(Switches, 8 * setting + s); };
            c.PresetSwitches[s] = {uint8_t(row(0)), row(1) != 0, row(2) != 0, row(3) != 0, uint8_t(row(4)),
                                   uint8_t(row(5))};
        }
        c.LifeSignTrap = r.Get(LifeSign) != 0;
        c.LifeSignInterval = uint8_t(r.Get(LifeInterval));
    });
}

// Takes the record by non-const reference because it may fill in the two community texts, which
// the caller then sees.
TKova_Block_Result EncodeMCUBlock(TKova_MCU_Configuration& c, QByteArray& block)
{
    using namespace McuW;
    // An empty community is replaced in the record itself, before encoding starts. The change
    // therefore stays even if a later field makes the encode fail.
    if (c.SnmpReadCommunity.isEmpty())
        c.SnmpReadCommunity = "public";
    if (c.SnmpWriteCommunity.isEmpty())
        c.SnmpWriteCommunity = "private";
    return Encode(TKova_Block_Kind::MCU, block, [&](TWire_Writer& w) {
        w.Put(CardType, 0);
        // The version texts of the record are not sent; a question mark takes their place in both
        // fields.
        w.PutText(FirmwareVersion, "?");
        w.PutText(SecondVersion, "?");
        PutAddress(w, Network, c.IPAddress, 0);
        PutAddress(w, Network, c.SubnetMask, 1);
        PutAddress(w, Network, c.Gateway, 2);
        for (int i = 0; i < 7; ++i)
            w.Put(RelayAlarms, c.RelayAlarms[i], i);
        w.PutText(UnitName, c.UnitName);
        w.SetBit(Backup, 0, c.AutoBackup);
        w.SetBit(Backup, 1, c.IPAutoBackup);
        w.Put(BackupTime, c.AutoBackupTime);
        for (int i = 0; i < 60; ++i)
            w.Put(Categories, c.AlarmCategories[i / 20][i % 20], i);
        // Inverse of the decoder's test, so true goes out as 0.
        w.Put(AutoClear, c.HardwareAlarmsAutoClear ? 0 : 1);
        w.Put(Fans, c.FanAlarmEnables);
        w.Put(LogConstraint, c.LogFileConstraint);
        w.Put(Toggles, c.RelayToggleBits);
        PutAddress(w, Address158, c.Address158);
        w.Put(RemoteConfig, c.RemotePresetConfig);
        w.Put(BackupPresets, c.AutoBackupPrimaryPreset, 0);
        w.Put(BackupPresets, c.AutoBackupBackupPreset, 1);
        w.Put(Ntp, c.NtpEnabled);
        PutAddress(w, NtpServers, c.NtpServer1, 0);
        PutAddress(w, NtpServers, c.NtpServer2, 1);
        w.Put(NtpRate, c.NtpSyncRate);
        w.Put(NtpOffset, c.NtpGmtOffset);
        w.Put(Code179, c.Code179);
        for (int i = 0; i < 3; ++i)
            PutAddress(w, Addresses180, c.Addresses180[i], i);
        for (int i = 0; i < 4; ++i)
            w.Put(ExternalPresets, c.ExternalPresets[i], i);
        w.PutText(ReadCommunity, c.SnmpReadCommunity);
        w.PutText(WriteCommunity, c.SnmpWriteCommunity);
        w.Put(RemotePreset, c.RemotePresetNumber);
        w.Put(CardAlarms, c.CardSpecificAlarms);
        for (int i = 0; i < 70; ++i)
            w.Put(ValueGroups, c.ValueGroups[i / 10][i % 10], i);
        for (int i = 0; i < 60; ++i)
            w.Put(WideCategories, c.WideAlarmCategories[i / 20][i % 20], i);
        for (int i = 0; i < 7; ++i)
            w.SetBit(Flags526, i, c.Flags526[i]);
        w.Put(SwitchesOff, c.ExternalPresetSwitchesDisabled);
        for (int i = 0; i < 4; ++i)
            w.SetBit(ApplyPresets, i, c.ApplyExternalPreset[i]);
        // Checked before the shift, which would otherwise produce a bit outside the three the
        // decoder knows.
        if (c.E1T1LineTrigger > 2)
            throw EKova_Block_Error("line trigger " + std::to_string(c.E1T1LineTrigger) + " out of range");
        // Choices 0, 1 and 2 go out as 1, 2 and 4.
        w.Put(LineTrigger, 1 << c.E1T1LineTrigger);
        static constexpr int bits530[4] = {0, 1, 4, 5};
        for (int i = 0; i < 4; ++i)
            w.SetBit(Flags530, bits530[i], c.Flags530[i]);
        w.SetBit(DualE1, 0, c.DualE1InstantBackup);
        w.SetBit(DualE1, 1, c.DualE1Mode);
        w.SetBit(DualE1, 2, c.DualE1Bus);
        w.SetBit(DualE1, 3, c.PreferSlot8AtStartUp);
        w.SetBit(DualE1, 4, c.CombineBackups);
        w.Put(Duplex, c.DefaultDuplex);
        for (int line = 0; line < 2; ++line) {
            const TKova_Hot_Standby_Triggers& t = c.HotStandbyTriggers[line];
            w.SetBit(HotStandby, 7, t.LOS, line);
            w.SetBit(HotStandby, 6, t.AIS, line);
            w.SetBit(HotStandby, 5, t.LOF, line);
            w.SetBit(HotStandby, 4, t.RAI, line);
            w.SetBit(HotStandby, 3, t.TBER, line);
        }
        // Shares the first line's byte with its triggers and is set with SetBit, which leaves the
        // bits already written in place.
        w.SetBit(HotStandby, 0, c.HotStandbyAdvanced, 0);
        w.Put(FailTime, c.HotStandbyFailTime);
        w.Put(DigestSignIn, c.RequiresDigestSignIn);
        w.SetBit(AisBackup, 0, c.AisInBackup);
        for (int i = 0; i < 4; ++i)
            PutAddress(w, Addresses559, c.Addresses559[i], i);
        for (int s = 0; s < 7; ++s) {
            const TKova_External_Preset_Switch& p = c.PresetSwitches[s];
            // Listed in the order of the rows on the wire, so the position in this array is the
            // setting number; it has to match rows 0 to 5 in DecodeMCUBlock.
            const int values[6] = {p.Code, p.Flag, p.Flag2, p.Flag3, p.Code2, p.Code3};
            for (int setting = 0; setting < 6; ++setting)
                w.Put(Switches, values[setting], 8 * setting + s);
        }
        w.Put(LifeSign, c.LifeSignTrap);
        w.Put(LifeInterval, c.LifeSignInterval);
    });
}

// ---- Dispatch -------------------------------------------------------------------------

TKova_Block_Result DecodeConfigurationBlock(uint8_t cardType, QByteArrayView block, const TKova_Decode_Context& ctx,
                                            TKova_Configuration& out)
{
    // Replaces out on success alone, so a failed decode leaves the caller's previous configuration
    // in place.
    auto into = [&out](auto rec, TKova_Block_Result result) {
        if (result)
            out = std::move(rec);
        return result;
    };
    switch (BlockKindOfCardType(cardType)) {
    // Decoding is a statement of its own, before the record is moved into the call. As arguments
    // of one call, the move and the decode would have no fixed order.
    case TKova_Block_Kind::MCU: { TKova_MCU_Configuration r; auto res = DecodeMCUBlock(block, r); return into(std::move(r), res); }
    case TKova_Block_Kind::Codec: { TKova_Codec_Configuration r; auto res = DecodeCodecBlock(block, r); return into(std::move(r), res); }
    case TKova_Block_Kind::E1T1: { TKova_E1T1_Configuration r; auto res = DecodeE1T1Block(block, ctx, r); return into(std::move(r), res); }
    case TKova_Block_Kind::IP: { TKova_IP_Configuration r; auto res = DecodeIPBlock(block, r); return into(std::move(r), res); }
    case TKova_Block_Kind::Aux: { TKova_Aux_Configuration r; auto res = DecodeAuxBlock(block, cardType, r); return into(std::move(r), res); }
    case TKova_Block_Kind::Voice: { TKova_Voice_Configuration r; auto res = DecodeVoiceBlock(block, r); return into(std::move(r), res); }
    case TKova_Block_Kind::JPEG2000: { TKova_JPEG2000_Configuration r; auto res = DecodeJPEG2000Block(block, r); return into(std::move(r), res); }
    case TKova_Block_Kind::None: break;
    }
    return {false, "no configuration record for card type " + QByteArray::number(cardType)};
}

TKova_Block_Result EncodeConfigurationBlock(TKova_Configuration& rec, const TKova_Encode_Context& ctx,
                                            QByteArray& block)
{
    // One overload for each alternative of the variant; std::visit does not compile if one is
    // missing. The references live no longer than the visit below.
    struct Visitor {
        const TKova_Encode_Context& ctx;
        QByteArray& block;
        // An empty variant clears the block as well, so every failure leaves the caller without
        // bytes to send.
        TKova_Block_Result operator()(std::monostate) { block.clear(); return {false, "no configuration record"}; }
        // Needs the record as non-const, which is why the whole function takes rec that way.
        TKova_Block_Result operator()(TKova_MCU_Configuration& r) { return EncodeMCUBlock(r, block); }
        TKova_Block_Result operator()(TKova_Codec_Configuration& r) { return EncodeCodecBlock(r, ctx, block); }
        TKova_Block_Result operator()(TKova_E1T1_Configuration& r) { return EncodeE1T1Block(r, ctx, block); }
        TKova_Block_Result operator()(TKova_IP_Configuration& r) { return EncodeIPBlock(r, ctx, block); }
        TKova_Block_Result operator()(TKova_Aux_Configuration& r) { return EncodeAuxBlock(r, block); }
        TKova_Block_Result operator()(TKova_Voice_Configuration& r) { return EncodeVoiceBlock(r, block); }
        TKova_Block_Result operator()(TKova_JPEG2000_Configuration& r) { return EncodeJPEG2000Block(r, block); }
    };
    return std::visit(Visitor{ctx, block}, rec);
}

namespace Kova_Fields {
// Makes the field arrays above reachable from other code under names without the layout details.
// WireFieldsOf returns these by kind.
const TWire_Table Codec = CodecW::Table;
const TWire_Table JPEG2000 = JpegW::Table;
const TWire_Table Voice = VoiceW::Table;
const TWire_Table Aux10 = AuxW::Table10;
// Not returned by WireFieldsOf; it has to be asked for by name for cards of type 19 and 20.
const TWire_Table Aux5 = AuxW::Table5;
const TWire_Table E1T1 = E1T1W::Table;
const TWire_Table IP = IPW::Table;
const TWire_Table MCU = McuW::Table;
} // namespace Kova_Fields
