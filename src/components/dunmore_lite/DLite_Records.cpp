// The card records of a Dunmore Lite unit: the wire codecs and the unit's
// pending and last received copies.
#include "dunmore_lite/DLite.h"

#include "base/Unit_View.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

#include <algorithm>

using namespace FieldRow;

// Gives the full record length for a card type, the same size DecodeWhole requires at least. A
// type with no record here gives 0.
int DLiteCards::RecordBytesOfCardType(int type)
{
    if (type == McuCardType)
        return TDLite_MCU_Record::Size;
    if (IsAudioCardType(type))
        return TDLite_Audio_Record::Size;
    if (type == IPCardType)
        return TDLite_IP_Record::Size;
    if (type == AuxCardType)
        return TDLite_Aux_Record::Size;
    return 0;
}

namespace {

// An address field: four bytes, first octet first, which is the wire order
// of the address helpers' numbers.
constexpr TField Address(const char* name, int offset, int count = 1)
{
    return Num(name, offset, 4, TFieldOrder::LittleEndian, count);
}
// Marks a field that the unit reports and the program does not set. The encoders below write none
// of these fields.
constexpr TField ReadOnly(TField f)
{
    f.Use = TFieldUse::ReceivedOnly;
    return f;
}

// The index picks one element of a repeated field. Route 3's address is index 2 of RouteAddress,
// at byte 40 + 2 x 4 = 48.
QByteArray AddressText(const TWire_Reader& r, const TField& f, int index = 0)
{
    return TAbstractQelUnit::IPAddressToText(r.Get(f, index));
}
void PutAddress(TWire_Writer& w, const TField& f, const QByteArray& text, int index = 0)
{
    w.Put(f, TAbstractQelUnit::IPAddressFromText(text), index);
}
// Writes "on" as 0xFF, while the IP decoder accepts any value but zero. Fields that go out as
// plain 0 or 1, such as ResequencerEnabled, do not pass through here.
quint8 Flag(bool on) { return on ? 0xFF : 0; }

// Shared frame of the four Decode methods. A block shorter than the record is refused with the
// output untouched. A longer one is accepted and its extra bytes are cut off.
template <class Record, class Configuration>
bool DecodeWhole(QByteArrayView wire, Configuration& out, void (*decode)(const TWire_Reader&, Configuration&))
{
    if (wire.size() < Record::Size)
        return false;
    // Decoding goes into a fresh record, so the caller's copy is replaced in one move and no old
    // value mixes with the new ones.
    Configuration fresh;
    decode(TWire_Reader(wire.first(Record::Size)), fresh);
    out = std::move(fresh);
    return true;
}

// Shared frame of the four Encode methods. A field that cannot be written throws EField_Error,
// which becomes an empty block and, if the caller passed a place for it, the message. Callers
// therefore test for an empty result; other exceptions pass through.
template <class Encode>
QByteArray EncodeWhole(int size, QByteArray* error, Encode encode)
{
    try {
        TWire_Writer w(size);
        encode(w);
        // Cleared on success too, so a caller that reuses the same text does not see the message
        // of an earlier failure.
        if (error)
            error->clear();
        return w.Block();
    } catch (const EField_Error& e) {
        if (error)
            *error = e.what();
        return QByteArray();
    }
}

// ---- System control ----------------------------------------------------------------

namespace Mcu {
constexpr TField CardType = Num("CardType", 0, 1);
constexpr TField FirmwareVersion = Text("FirmwareVersion", 2, 10);
constexpr TField SerialNumber = Text("SerialNumber", 12, 10);
constexpr TField IPAddress = Address("IPAddress", 24);
constexpr TField SubnetMask = Address("SubnetMask", 28);
constexpr TField Gateway = Address("Gateway", 32);
constexpr TField RelayAlarmCodes = Num("RelayAlarmCodes", 36, 1, TFieldOrder::Byte, 7);
constexpr TField StatusByte48 = ReadOnly(Num("StatusByte48", 48, 1));
constexpr TField ControlFlag90 = Num("ControlFlag90", 90, 1);
constexpr TField ControlValue91 = Num("ControlValue91", 91, 2);
// The three lists of 20 codes lie back to back: 93 + 20 = 113, 113 + 20 = 133, and 133 + 20 = 153,
// where ControlFlag153 begins. A changed count would run into the next field.
constexpr TField CriticalAlarmCodes = Num("CriticalAlarmCodes", 93, 1, TFieldOrder::Byte, 20);
constexpr TField MajorAlarmCodes = Num("MajorAlarmCodes", 113, 1, TFieldOrder::Byte, 20);
constexpr TField MinorAlarmCodes = Num("MinorAlarmCodes", 133, 1, TFieldOrder::Byte, 20);
constexpr TField ControlFlag153 = Num("ControlFlag153", 153, 1);
constexpr TField ControlByte154 = Num("ControlByte154", 154, 1);
constexpr TField ControlWord155 = Num("ControlWord155", 155, 2);
constexpr TField ControlByte157 = Num("ControlByte157", 157, 1);
constexpr TField PanelLedFlags = ReadOnly(Num("PanelLedFlags", 158, 1));
// Five addresses of four bytes fill 159 to 178, directly before the byte with their enables.
constexpr TField TrapDestination = Address("TrapDestination", 159, 5);
// One byte serves all five destinations, bit i for destination i, so it is read and written bit by
// bit.
constexpr TField TrapEnabled = Num("TrapEnabled", 179, 1);
constexpr TField MacAddress = ReadOnly(Text("MacAddress", 180, 20));
constexpr TField PreferredDns = Address("PreferredDns", 200);
constexpr TField AlternateDns = Address("AlternateDns", 204);
// The list that TDLite_MCU_Record::Fields is built from. The codecs name their fields directly, so
// a new field has to be added both here and there.
constexpr TField All[] = { CardType, FirmwareVersion, SerialNumber, IPAddress, SubnetMask, Gateway,
    RelayAlarmCodes, StatusByte48, ControlFlag90, ControlValue91, CriticalAlarmCodes, MajorAlarmCodes,
    MinorAlarmCodes, ControlFlag153, ControlByte154, ControlWord155, ControlByte157, PanelLedFlags,
    TrapDestination, TrapEnabled, MacAddress, PreferredDns, AlternateDns };
// ControlValue91 travels multiplied by 12.
constexpr int ControlValueScale = 12;
} // namespace Mcu

// The count comes from the array, not from the field, so the array must not be longer than the
// field's element count. The same holds for WriteCodes.
template <size_t N>
void ReadCodes(const TWire_Reader& r, const TField& f, std::array<uint8_t, N>& out)
{
    for (int i = 0; i < int(N); ++i)
        out[size_t(i)] = uint8_t(r.Get(f, i));
}
template <size_t N>
void WriteCodes(TWire_Writer& w, const TField& f, const std::array<uint8_t, N>& codes)
{
    for (int i = 0; i < int(N); ++i)
        w.Put(f, codes[size_t(i)], i);
}

void DecodeMcu(const TWire_Reader& r, TDLite_MCU_Configuration& c)
{
    c.FirmwareVersion = r.Text(Mcu::FirmwareVersion);
    c.SerialNumber = r.Text(Mcu::SerialNumber);
    c.IPAddress = AddressText(r, Mcu::IPAddress);
    c.SubnetMask = AddressText(r, Mcu::SubnetMask);
    c.Gateway = AddressText(r, Mcu::Gateway);
    ReadCodes(r, Mcu::RelayAlarmCodes, c.RelayAlarmCodes);
    // The byte is taken as signed, so FF on the wire becomes -1.
    c.StatusByte48 = int8_t(r.Get(Mcu::StatusByte48));
    // Undoes the scale by whole-number division: 120 gives 10, and so does 125. The remainder is
    // lost, so such a value would go back as 120.
    c.ControlValue91 = int32_t(r.Get(Mcu::ControlValue91)) / Mcu::ControlValueScale;
    ReadCodes(r, Mcu::CriticalAlarmCodes, c.CriticalAlarmCodes);
    ReadCodes(r, Mcu::MajorAlarmCodes, c.MajorAlarmCodes);
    ReadCodes(r, Mcu::MinorAlarmCodes, c.MinorAlarmCodes);
    // Inverted on the wire: a zero byte means true. Encode inverts it again, and the two must stay
    // in step.
    c.ControlFlag153 = r.Get(Mcu::ControlFlag153) == 0;
    c.ControlByte154 = uint8_t(r.Get(Mcu::ControlByte154));
    c.ControlWord155 = uint16_t(r.Get(Mcu::ControlWord155));
    c.ControlByte157 = uint8_t(r.Get(Mcu::ControlByte157));
    c.PanelLedFlags = uint8_t(r.Get(Mcu::PanelLedFlags));
    for (int i = 0; i < 5; ++i) {
        // Address and enable of one destination come from different places, the address from its
        // own four bytes and the enable from the shared byte.
        c.TrapDestination[size_t(i)] = AddressText(r, Mcu::TrapDestination, i);
        c.TrapEnabled[size_t(i)] = r.Bit(Mcu::TrapEnabled, i);
    }
    c.MacAddress = r.Text(Mcu::MacAddress);
    c.PreferredDns = AddressText(r, Mcu::PreferredDns);
    c.AlternateDns = AddressText(r, Mcu::AlternateDns);
}

// ---- IP transport ----------------------------------------------------------------------

namespace IP {
constexpr TField CardType = Num("CardType", 0, 1);
constexpr TField IPFlag1 = ReadOnly(Num("IPFlag1", 1, 1));
constexpr TField MulticastReceive = Num("MulticastReceive", 2, 1);
constexpr TField MulticastTransmit = Num("MulticastTransmit", 3, 1);
constexpr TField FpgaRevision = ReadOnly(Text("FpgaRevision", 16, 11));
constexpr TField ReceiveEnabled = Num("ReceiveEnabled", 28, 1);
constexpr TField ReceiveLatency = Num("ReceiveLatency", 29, 2);
constexpr TField MasterClock = Num("MasterClock", 31, 1);
// Eight flags at 32 to 39, followed by eight addresses at 40 to 71. The port begins at 72, so
// there is no room for a ninth route.
constexpr TField RouteEnabled = Num("RouteEnabled", 32, 1, TFieldOrder::Byte, 8);
constexpr TField RouteAddress = Address("RouteAddress", 40, 8);
constexpr TField IPPort = Num("IPPort", 72, 2);
constexpr TField PacketSize = Num("PacketSize", 74, 2);
constexpr TField QoS = Num("QoS", 76, 1);
constexpr TField MulticastAddress = Address("MulticastAddress", 77);
// Four bytes wide, 85 to 88, so the all-ones value RestoreDefaults stores fits exactly.
constexpr TField IPValue85 = Num("IPValue85", 85, 4);
constexpr TField AutoDetectHardware = Num("AutoDetectHardware", 89, 1);
constexpr TField RemoteRxHardwareType = Num("RemoteRxHardwareType", 90, 1);
constexpr TField RemoteTxHardwareType = Num("RemoteTxHardwareType", 91, 1);
constexpr TField IPFlags92 = Num("IPFlags92", 92, 1, TFieldOrder::Byte, 4);
constexpr TField RouteSipEntry = Num("RouteSipEntry", 96, 1, TFieldOrder::Byte, 8);
constexpr TField IPMode = Num("IPMode", 104, 1);
constexpr TField RouteDirection = Num("RouteDirection", 105, 1);
constexpr TField LegacyMode = Num("LegacyMode", 107, 1);
constexpr TField ResequencerEnabled = Num("ResequencerEnabled", 108, 1);
constexpr TField LockedUnicast = Num("LockedUnicast", 109, 1);
constexpr TField UnicastLockAddress = Address("UnicastLockAddress", 110);
// The list behind TDLite_IP_Record::Fields, to be kept in step with DecodeIP and Encode by hand.
constexpr TField All[] = { CardType, IPFlag1, MulticastReceive, MulticastTransmit, FpgaRevision, ReceiveEnabled,
    ReceiveLatency, MasterClock, RouteEnabled, RouteAddress, IPPort, PacketSize, QoS, MulticastAddress, IPValue85,
    AutoDetectHardware, RemoteRxHardwareType, RemoteTxHardwareType, IPFlags92, RouteSipEntry, IPMode,
    RouteDirection, LegacyMode, ResequencerEnabled, LockedUnicast, UnicastLockAddress };
} // namespace IP

void DecodeIP(const TWire_Reader& r, TDLite_IP_Configuration& c)
{
    c.IPFlag1 = r.Get(IP::IPFlag1) != 0;
    c.MulticastReceive = r.Get(IP::MulticastReceive) != 0;
    c.MulticastTransmit = r.Get(IP::MulticastTransmit) != 0;
    c.FpgaRevision = r.Text(IP::FpgaRevision);
    c.ReceiveEnabled = r.Get(IP::ReceiveEnabled) != 0;
    c.ReceiveLatency = uint16_t(r.Get(IP::ReceiveLatency));
    c.MasterClock = r.Get(IP::MasterClock) != 0;
    // The wire keeps enables, addresses and SIP entries in three separate arrays. The same index
    // into each makes up one route, so n must stay the same for all three.
    for (int n = 0; n < 8; ++n) {
        TDLite_IP_Route& route = c.Routes[size_t(n)];
        route.Enabled = r.Get(IP::RouteEnabled, n) != 0;
        route.Address = AddressText(r, IP::RouteAddress, n);
        route.SipEntry = int32_t(r.Get(IP::RouteSipEntry, n));
    }
    c.IPPort = int32_t(r.Get(IP::IPPort));
    c.PacketSize = int32_t(r.Get(IP::PacketSize));
    c.QoS = uint8_t(r.Get(IP::QoS));
    c.MulticastAddress = AddressText(r, IP::MulticastAddress);
    c.IPValue85 = r.Get(IP::IPValue85);
    c.AutoDetectHardware = r.Get(IP::AutoDetectHardware) != 0;
    c.RemoteRxHardwareType = uint8_t(r.Get(IP::RemoteRxHardwareType));
    c.RemoteTxHardwareType = uint8_t(r.Get(IP::RemoteTxHardwareType));
    for (int i = 0; i < 4; ++i)
        c.IPFlags92[size_t(i)] = r.Get(IP::IPFlags92, i) != 0;
    c.IPMode = int32_t(r.Get(IP::IPMode));
    c.RouteDirection = int32_t(r.Get(IP::RouteDirection));
    c.LegacyMode = int32_t(r.Get(IP::LegacyMode));
    c.ResequencerEnabled = r.Get(IP::ResequencerEnabled) > 0;
    c.LockedUnicast = r.Get(IP::LockedUnicast) != 0;
    c.UnicastLockAddress = AddressText(r, IP::UnicastLockAddress);
}

// ---- Audio -----------------------------------------------------------------------------

namespace Audio {
constexpr TField CardType = Num("CardType", 0, 1);
constexpr TField AudioFlag1 = ReadOnly(Num("AudioFlag1", 1, 1));
constexpr TField DspDate = ReadOnly(Text("DspDate", 22, 10));
constexpr TField Algorithm = Num("Algorithm", 32, 1);
constexpr TField BandwidthCode = Num("BandwidthCode", 33, 1);
constexpr TField OutputSampleRate = Num("OutputSampleRate", 34, 1);
// One byte shared by seven settings, each reached through its bit number below. Bit 1 is not read
// or written here.
constexpr TField Flags = Num("Flags", 43, 1);
constexpr TField InputThresholds = Num("InputThresholds", 44, 1);
constexpr TField OutputThresholds = Num("OutputThresholds", 45, 1);
// The lower half of the silence timeout. The upper half lies apart from it, at byte 55, and only
// some units are sent it.
constexpr TField SilenceTimeoutLow = Num("SilenceTimeoutLow", 46, 1);
constexpr TField Stereo = Num("Stereo", 48, 1);
constexpr TField Loopback = Num("Loopback", 49, 1);
constexpr TField IOImpedance = Num("IOImpedance", 50, 1);
constexpr TField SwitchoverEnabled = Num("SwitchoverEnabled", 52, 1);
constexpr TField SwitchoverSeconds = Num("SwitchoverSeconds", 53, 1);
constexpr TField ReducedBandwidthMode = Num("ReducedBandwidthMode", 54, 1);
constexpr TField SilenceTimeoutHigh = Num("SilenceTimeoutHigh", 55, 1);
constexpr TField All[] = { CardType, AudioFlag1, DspDate, Algorithm, BandwidthCode, OutputSampleRate, Flags,
    InputThresholds, OutputThresholds, SilenceTimeoutLow, Stereo, Loopback, IOImpedance, SwitchoverEnabled,
    SwitchoverSeconds, ReducedBandwidthMode, SilenceTimeoutHigh };
// Bits of the flags byte.
constexpr int SilenceDetectLeftBit = 7, SilenceDetectRightBit = 6, ActivityLeftBit = 5, ActivityRightBit = 4,
              LossOfDigitalInputBit = 3, LossOfReferenceBit = 2, ReducedBandwidthBit = 0;
constexpr int LastThreshold = 14;
// The seconds Encode sends when the unit does not offer switchover, whatever the record holds.
constexpr int SwitchoverSecondsWithoutSwitchbox = 5;
} // namespace Audio

// A threshold nibble holds 14 minus the list index.
int32_t ThresholdOfNibble(uint32_t nibble) { return std::clamp(Audio::LastThreshold - int(nibble & 0x0F), 0, 14); }
// Index 0 becomes 14 and index 14 becomes 0. Both directions clamp: nibble 15 would give index -1,
// is read as 0 and goes back as 14.
uint32_t NibbleOfThreshold(int32_t index) { return uint32_t(Audio::LastThreshold - std::clamp(index, 0, 14)); }

// "yymmdd..." to "dd/mm/yy".
QByteArray DspDateText(const QByteArray& raw)
{
    // Padded to six characters, so a short or empty date gives blanks between the slashes.
    // "991231" gives "31/12/99".
    const QByteArray digits = raw.left(6).leftJustified(6, ' ');
    return digits.mid(4, 2) + '/' + digits.mid(2, 2) + '/' + digits.left(2);
}

void DecodeAudio(const TWire_Reader& r, TDLite_Audio_Configuration& c)
{
    // This card's type is kept in the record, unlike the others', because DecodeAudioRecord
    // derives from it which type the next write must carry.
    c.CardType = uint8_t(r.Get(Audio::CardType));
    c.AudioFlag1 = r.Get(Audio::AudioFlag1) != 0;
    c.DspDate = DspDateText(r.Text(Audio::DspDate));
    c.Algorithm = uint8_t(r.Get(Audio::Algorithm));
    c.BandwidthCode = uint8_t(r.Get(Audio::BandwidthCode));
    c.OutputSampleRate = uint8_t(r.Get(Audio::OutputSampleRate));
    c.SilenceDetectLeft = r.Bit(Audio::Flags, Audio::SilenceDetectLeftBit);
    c.SilenceDetectRight = r.Bit(Audio::Flags, Audio::SilenceDetectRightBit);
    c.ActivityLeftOutput = r.Bit(Audio::Flags, Audio::ActivityLeftBit);
    c.ActivityRightOutput = r.Bit(Audio::Flags, Audio::ActivityRightBit);
    c.LossOfDigitalInputAlarm = r.Bit(Audio::Flags, Audio::LossOfDigitalInputBit);
    c.LossOfReferenceAlarm = r.Bit(Audio::Flags, Audio::LossOfReferenceBit);
    c.ReducedBandwidth = r.Bit(Audio::Flags, Audio::ReducedBandwidthBit);
    // Each byte holds two thresholds, left in the upper nibble and right in the lower. Input byte
    // 4E gives 14 - 4 = 10 on the left and 14 - 14 = 0 on the right.
    const uint32_t input = r.Get(Audio::InputThresholds);
    const uint32_t output = r.Get(Audio::OutputThresholds);
    c.LeftInputThreshold = ThresholdOfNibble(input >> 4);
    c.RightInputThreshold = ThresholdOfNibble(input);
    c.LeftOutputThreshold = ThresholdOfNibble(output >> 4);
    c.RightOutputThreshold = ThresholdOfNibble(output);
    // Joins the two separated bytes: low 2C and high 01 give 300. Reading takes the high byte into
    // account for every unit, while writing it depends on the unit's capability.
    c.SilenceTimeout = int32_t(r.Get(Audio::SilenceTimeoutLow) | (r.Get(Audio::SilenceTimeoutHigh) << 8));
    c.Stereo = int32_t(r.Get(Audio::Stereo));
    c.Loopback = int32_t(r.Get(Audio::Loopback));
    c.IOImpedance = int32_t(r.Get(Audio::IOImpedance));
    c.SwitchoverEnabled = r.Get(Audio::SwitchoverEnabled) != 0;
    c.SwitchoverSeconds = uint8_t(r.Get(Audio::SwitchoverSeconds));
    c.ReducedBandwidthMode = r.Get(Audio::ReducedBandwidthMode) != 0;
}

// ---- Aux data ----------------------------------------------------------------------------

namespace Aux {
constexpr TField CardType = Num("CardType", 0, 1);
constexpr TField DataFlags = Num("DataFlags", 12, 1);
constexpr TField BaudCode = Num("BaudCode", 13, 1);
constexpr TField ControlFlags = Num("ControlFlags", 14, 1);
constexpr TField RelayOutputs = Num("RelayOutputs", 15, 1);
constexpr TField All[] = { CardType, DataFlags, BaudCode, ControlFlags, RelayOutputs };
// The bits of DataFlags and, on the next line, of ControlFlags. Both the decoder and Encode use
// them, so a change here moves a setting in both directions at once.
constexpr int AuxDataEnabledBit = 0, AuxViaDspBit = 1, UserDataEnabledBit = 2;
constexpr int RelayModeRemoteBit = 0, RemoteControlByNmsBit = 1, OptoActiveLowBit = 2, EmbeddedRemoteControlBit = 3;
} // namespace Aux

void DecodeAux(const TWire_Reader& r, TDLite_Aux_Configuration& c)
{
    c.AuxDataEnabled = r.Bit(Aux::DataFlags, Aux::AuxDataEnabledBit);
    c.AuxViaDsp = r.Bit(Aux::DataFlags, Aux::AuxViaDspBit);
    c.UserDataEnabled = r.Bit(Aux::DataFlags, Aux::UserDataEnabledBit);
    c.BaudCode = uint8_t(r.Get(Aux::BaudCode));
    c.RelayModeRemote = r.Bit(Aux::ControlFlags, Aux::RelayModeRemoteBit);
    // Held as a number, not a bool. Decoding gives 0 or 1, and Encode sets the bit for every value
    // but 0.
    c.RemoteControlByNms = r.Bit(Aux::ControlFlags, Aux::RemoteControlByNmsBit) ? 1 : 0;
    c.OptoActiveLow = r.Bit(Aux::ControlFlags, Aux::OptoActiveLowBit);
    c.EmbeddedRemoteControl = r.Bit(Aux::ControlFlags, Aux::EmbeddedRemoteControlBit);
    c.RelayOutputs = uint8_t(r.Get(Aux::RelayOutputs));
}

} // namespace

// ---- Codecs ------------------------------------------------------------------------------

const TFieldTable TDLite_MCU_Record::Fields(Mcu::All);
const TFieldTable TDLite_IP_Record::Fields(IP::All);
const TFieldTable TDLite_Audio_Record::Fields(Audio::All);
const TFieldTable TDLite_Aux_Record::Fields(Aux::All);

bool TDLite_MCU_Record::Decode(QByteArrayView wire, TDLite_MCU_Configuration& out)
{
    return DecodeWhole<TDLite_MCU_Record>(wire, out, DecodeMcu);
}

// Turns a whole record into the block that is sent. Fields marked as received only, such as the
// MAC address, are left out.
QByteArray TDLite_MCU_Record::Encode(const TDLite_MCU_Configuration& c, QByteArray* error)
{
    return EncodeWhole(Size, error, [&](TWire_Writer& w) {
        // The unit owns its firmware version and serial number.
        w.PutText(Mcu::FirmwareVersion, "?");
        w.PutText(Mcu::SerialNumber, "?");
        PutAddress(w, Mcu::IPAddress, c.IPAddress);
        PutAddress(w, Mcu::SubnetMask, c.SubnetMask);
        PutAddress(w, Mcu::Gateway, c.Gateway);
        WriteCodes(w, Mcu::RelayAlarmCodes, c.RelayAlarmCodes);
        w.Put(Mcu::ControlFlag90, c.ControlFlag90 ? 1 : 0);
        // Widened before the multiplication, so a large value cannot overflow 32 bits and wrap
        // into one that looks valid. The largest value that fits the two bytes is 5461, sent as
        // 65532.
        w.Put(Mcu::ControlValue91, int64_t(c.ControlValue91) * Mcu::ControlValueScale);
        WriteCodes(w, Mcu::CriticalAlarmCodes, c.CriticalAlarmCodes);
        WriteCodes(w, Mcu::MajorAlarmCodes, c.MajorAlarmCodes);
        WriteCodes(w, Mcu::MinorAlarmCodes, c.MinorAlarmCodes);
        // True goes out as 0, the mirror of the test in DecodeMcu.
        w.Put(Mcu::ControlFlag153, c.ControlFlag153 ? 0 : 1);
        w.Put(Mcu::ControlByte154, c.ControlByte154);
        w.Put(Mcu::ControlWord155, c.ControlWord155);
        w.Put(Mcu::ControlByte157, c.ControlByte157);
        for (int i = 0; i < 5; ++i) {
            PutAddress(w, Mcu::TrapDestination, c.TrapDestination[size_t(i)], i);
            w.SetBit(Mcu::TrapEnabled, i, c.TrapEnabled[size_t(i)]);
        }
        PutAddress(w, Mcu::PreferredDns, c.PreferredDns);
        PutAddress(w, Mcu::AlternateDns, c.AlternateDns);
    });
}

bool TDLite_IP_Record::Decode(QByteArrayView wire, TDLite_IP_Configuration& out)
{
    return DecodeWhole<TDLite_IP_Record>(wire, out, DecodeIP);
}

QByteArray TDLite_IP_Record::Encode(const TDLite_IP_Configuration& c, QByteArray* error)
{
    return EncodeWhole(Size, error, [&](TWire_Writer& w) {
        w.Put(IP::CardType, DLiteCards::IPCardType);
        w.Put(IP::MulticastReceive, Flag(c.MulticastReceive));
        w.Put(IP::MulticastTransmit, Flag(c.MulticastTransmit));
        w.Put(IP::ReceiveEnabled, Flag(c.ReceiveEnabled));
        w.Put(IP::ReceiveLatency, c.ReceiveLatency);
        w.Put(IP::MasterClock, Flag(c.MasterClock));
        for (int n = 0; n < 8; ++n) {
            const TDLite_IP_Route& route = c.Routes[size_t(n)];
            // A multicast transmission goes out on route 1 alone.
            const bool enabled = route.Enabled && (n == 0 || !c.MulticastTransmit);
            // Only the outgoing byte changes; the record keeps its enables. With routes 1 and 3
            // enabled and multicast transmission on, route 1 gets FF and route 3 gets 0, while
            // route 3's address still goes out.
            w.Put(IP::RouteEnabled, Flag(enabled), n);
            PutAddress(w, IP::RouteAddress, route.Address, n);
            w.Put(IP::RouteSipEntry, route.SipEntry, n);
        }
        w.Put(IP::IPPort, c.IPPort);
        w.Put(IP::PacketSize, c.PacketSize);
        w.Put(IP::QoS, c.QoS);
        PutAddress(w, IP::MulticastAddress, c.MulticastAddress);
        w.Put(IP::IPValue85, c.IPValue85);
        w.Put(IP::AutoDetectHardware, Flag(c.AutoDetectHardware));
        w.Put(IP::RemoteRxHardwareType, c.RemoteRxHardwareType);
        w.Put(IP::RemoteTxHardwareType, c.RemoteTxHardwareType);
        for (int i = 0; i < 4; ++i)
            w.Put(IP::IPFlags92, Flag(c.IPFlags92[size_t(i)]), i);
        w.Put(IP::IPMode, c.IPMode);
        w.Put(IP::RouteDirection, c.RouteDirection);
        w.Put(IP::LegacyMode, c.LegacyMode);
        // Sent as 1, not as the FF that Flag gives for the other switches.
        w.Put(IP::ResequencerEnabled, c.ResequencerEnabled ? 1 : 0);
        w.Put(IP::LockedUnicast, Flag(c.LockedUnicast));
        PutAddress(w, IP::UnicastLockAddress, c.UnicastLockAddress);
    });
}

bool TDLite_Audio_Record::Decode(QByteArrayView wire, TDLite_Audio_Configuration& out)
{
    return DecodeWhole<TDLite_Audio_Record>(wire, out, DecodeAudio);
}

// Besides the settings it needs to know the unit, since the card type, the switchover fields and
// the timeout's width differ between units. AudioWriteOptions supplies these, and the record alone
// does not determine the bytes.
QByteArray TDLite_Audio_Record::Encode(const TDLite_Audio_Configuration& c, const TDLite_Audio_Write& unit,
    QByteArray* error)
{
    return EncodeWhole(Size, error, [&](TWire_Writer& w) {
        // Taken from the unit's options, not from the CardType in the record, so an edited record
        // cannot change which type is sent.
        w.Put(Audio::CardType, unit.Type6 ? 6 : 3);
        w.Put(Audio::Algorithm, c.Algorithm);
        w.Put(Audio::BandwidthCode, c.BandwidthCode);
        w.Put(Audio::OutputSampleRate, c.OutputSampleRate);
        w.SetBit(Audio::Flags, Audio::SilenceDetectLeftBit, c.SilenceDetectLeft);
        w.SetBit(Audio::Flags, Audio::SilenceDetectRightBit, c.SilenceDetectRight);
        w.SetBit(Audio::Flags, Audio::ActivityLeftBit, c.ActivityLeftOutput);
        w.SetBit(Audio::Flags, Audio::ActivityRightBit, c.ActivityRightOutput);
        w.SetBit(Audio::Flags, Audio::LossOfDigitalInputBit, c.LossOfDigitalInputAlarm);
        w.SetBit(Audio::Flags, Audio::LossOfReferenceBit, c.LossOfReferenceAlarm);
        w.SetBit(Audio::Flags, Audio::ReducedBandwidthBit, c.ReducedBandwidth);
        // Packs left and right into one byte, the reverse of DecodeAudio: left 10 and right 0
        // become nibbles 4 and E, byte 4E.
        w.Put(Audio::InputThresholds,
            (NibbleOfThreshold(c.LeftInputThreshold) << 4) | NibbleOfThreshold(c.RightInputThreshold));
        w.Put(Audio::OutputThresholds,
            (NibbleOfThreshold(c.LeftOutputThreshold) << 4) | NibbleOfThreshold(c.RightOutputThreshold));
        // Checked before the split, because the masks below would quietly shorten the number: 300
        // would go out as 44 to a unit that takes one byte. The limit is 65535 with the extended
        // timeout and 255 without. EncodeWhole turns the exception into an empty block.
        if (c.SilenceTimeout < 0 || c.SilenceTimeout > (unit.ExtendedSilenceTimeout ? 0xFFFF : 0xFF))
            throw EField_Error("value " + std::to_string(c.SilenceTimeout) + " out of range for SilenceTimeout");
        w.Put(Audio::SilenceTimeoutLow, c.SilenceTimeout & 0xFF);
        // The upper byte is written only for units with the extended timeout. For the others the
        // check above has already ruled out a value that needs it.
        if (unit.ExtendedSilenceTimeout)
            w.Put(Audio::SilenceTimeoutHigh, (c.SilenceTimeout >> 8) & 0xFF);
        w.Put(Audio::Stereo, c.Stereo);
        w.Put(Audio::Loopback, c.Loopback);
        w.Put(Audio::IOImpedance, c.IOImpedance);
        // A unit that does not offer switchover gets it switched off here and the fixed 5 seconds
        // below, even if the record asks for something else.
        w.Put(Audio::SwitchoverEnabled, unit.SwitchoverOffered && c.SwitchoverEnabled ? 1 : 0);
        w.Put(Audio::SwitchoverSeconds,
            unit.SwitchoverOffered ? c.SwitchoverSeconds : Audio::SwitchoverSecondsWithoutSwitchbox);
        w.Put(Audio::ReducedBandwidthMode, c.ReducedBandwidthMode ? 1 : 0);
    });
}

bool TDLite_Aux_Record::Decode(QByteArrayView wire, TDLite_Aux_Configuration& out)
{
    return DecodeWhole<TDLite_Aux_Record>(wire, out, DecodeAux);
}

// Builds the block from the record alone; the eight bytes of settings and flags need no knowledge
// of the unit.
QByteArray TDLite_Aux_Record::Encode(const TDLite_Aux_Configuration& c, QByteArray* error)
{
    return EncodeWhole(Size, error, [&](TWire_Writer& w) {
        w.Put(Aux::CardType, DLiteCards::AuxCardType);
        w.SetBit(Aux::DataFlags, Aux::AuxDataEnabledBit, c.AuxDataEnabled);
        w.SetBit(Aux::DataFlags, Aux::AuxViaDspBit, c.AuxViaDsp);
        w.SetBit(Aux::DataFlags, Aux::UserDataEnabledBit, c.UserDataEnabled);
        w.Put(Aux::BaudCode, c.BaudCode);
        w.SetBit(Aux::ControlFlags, Aux::RelayModeRemoteBit, c.RelayModeRemote);
        w.SetBit(Aux::ControlFlags, Aux::RemoteControlByNmsBit, c.RemoteControlByNms != 0);
        w.SetBit(Aux::ControlFlags, Aux::OptoActiveLowBit, c.OptoActiveLow);
        w.SetBit(Aux::ControlFlags, Aux::EmbeddedRemoteControlBit, c.EmbeddedRemoteControl);
        w.Put(Aux::RelayOutputs, c.RelayOutputs);
    });
}

// ---- Baud rates ---------------------------------------------------------------------------

const std::array<const char*, 10> DLiteBaud::Rates
    = { "115200", "57600", "38400", "28800", "19200", "14400", "9600", "4800", "2400", "1200" };

// Gives the position in Rates for a wire code. Several codes share one rate: 1 and 2 both give
// index 1, 57600, and 13 to 15 give index 9, 1200. Code 8 and every code outside the ranges fall
// through to 9600.
int DLiteBaud::IndexOfCode(int code)
{
    if (code == 0 || code == 1)
        return code;
    if (code >= 2 && code <= 7)
        return code - 1;
    if (code == 9 || code == 10)
        return 7;
    if (code == 11 || code == 12)
        return 8;
    if (code >= 13 && code <= 15)
        return 9;
    return 6; // 9600
}

// Picks one code for each rate, so index to code and back returns the same index. The other way
// round is not exact: code 1 becomes index 1 and then code 2, and code 10 becomes 9. An index
// outside the list gives the code for 9600.
int DLiteBaud::CodeOfIndex(int index)
{
    if (index == 0)
        return 0;
    if (index >= 1 && index <= 6)
        return index + 1;
    if (index == 7)
        return 9;
    if (index == 8)
        return 11;
    if (index == 9)
        return 13;
    return 7; // 9600
}

// ---- The unit's records ---------------------------------------------------------------------

template <class Configuration> Configuration* TDLite::Pending(int slot) const
{
    // Gives null when the slot holds no block or a block of another record type. The pointer leads
    // into the block itself, so it must not be kept across a SetConfigurationBlock for the same
    // slot.
    auto* block = dynamic_cast<TDLite_Card_Block<Configuration>*>(ConfigurationBlock(slot));
    return block ? &block->Record : nullptr;
}

namespace {
// On false the caller's record is left as it was, so the result has to be checked before the copy
// is used.
template <class Configuration> bool CopyOut(const Configuration* record, Configuration& out)
{
    if (!record)
        return false;
    out = *record;
    return true;
}
} // namespace

// The pending record: the unit's values with the operator's unsent edits on top. It is null until
// a system record is held, and it can be replaced when the next one arrives, so fetch it anew
// after waiting for the unit.
const TDLite_MCU_Configuration* TDLite::McuConfiguration() const
{
    return Pending<TDLite_MCU_Configuration>(DLiteCards::McuSlot);
}
const TDLite_IP_Configuration* TDLite::IPConfiguration() const
{
    return Pending<TDLite_IP_Configuration>(DLiteCards::IPSlot);
}
const TDLite_Audio_Configuration* TDLite::GetAudioCardRecord() const
{
    return Pending<TDLite_Audio_Configuration>(DLiteCards::AudioSlot);
}
const TDLite_Aux_Configuration* TDLite::AuxConfiguration() const
{
    return Pending<TDLite_Aux_Configuration>(DLiteCards::AuxSlot);
}
bool TDLite::GetMcuConfiguration(TDLite_MCU_Configuration& record) const { return CopyOut(McuConfiguration(), record); }
bool TDLite::GetIPCardConfiguration(TDLite_IP_Configuration& record) const { return CopyOut(IPConfiguration(), record); }
bool TDLite::GetAudioConfiguration(TDLite_Audio_Configuration& record) const
{
    return CopyOut(GetAudioCardRecord(), record);
}
bool TDLite::GetAuxConfiguration(TDLite_Aux_Configuration& record) const { return CopyOut(AuxConfiguration(), record); }
// The received copies stand apart from the pending ones and do not contain unsent edits. They are
// what a revert restores and what ActiveConnectionKinds reports.
const TDLite_MCU_Configuration* TDLite::ReceivedMcuConfiguration() const { return m_receivedMcu.Get(); }
const TDLite_IP_Configuration* TDLite::ReceivedIPConfiguration() const { return m_receivedIP.Get(); }
const TDLite_Audio_Configuration* TDLite::ReceivedAudioConfiguration() const { return m_receivedAudio.Get(); }
const TDLite_Aux_Configuration* TDLite::ReceivedAuxConfiguration() const { return m_receivedAux.Get(); }

// True means the edit must be dropped. During loading that happens without calling RefuseReadOnly,
// so filling the window raises no refusal.
bool TDLite::RefuseEdit(const char* operation) const
{
    // The window is being filled: its controls' changes are not edits.
    if (Configuration_Loading())
        return true;
    return RefuseReadOnly(operation);
}

// Called after the copies are updated, so a view that reads the record in response sees the new
// one. With no view open there is nobody to tell.
void TDLite::RecordReceived(int slot)
{
    if (IUnit_View* view = View())
        view->ConfigurationReceived(slot, false);
}

// Common path of the four setters. It refuses first, then replaces the pending record, and only
// then raises the marks, so a false result leaves the record, the edit flag and the modified mark
// unchanged. Nothing is sent here.
template <class Configuration>
bool TDLite::StoreEdit(int slot, const Configuration& record, bool& flag, const char* operation)
{
    if (RefuseEdit(operation))
        return false;
    Configuration* pending = Pending<Configuration>(slot);
    // An edit can only replace a record that is there. Creating one would offer settings for a
    // card the unit has not reported.
    if (!pending) {
        Console().AddError(QByteArray(operation) + " on " + IPAddress() + ": the unit has not sent the record yet");
        return false;
    }
    *pending = record;
    SetModified(true);
    // While this flag is set, ReceiveCard keeps the pending record and no longer overwrites it
    // with what the unit sends.
    flag = true;
    ShowEditButtons();
    return true;
}

// Stores without raising an edit flag and drops the result, so the caller does not learn whether a
// record was there to replace.
void TDLite::StorePendingIP(const TDLite_IP_Configuration& record) { StorePending(record); }

namespace {
// Replaces the record without the read-only test, the edit marks or the buttons that StoreEdit
// brings. RestoreDefaults uses this path, because it sends each record itself right away.
template <class Configuration> bool Replace(Configuration* pending, const Configuration& record)
{
    if (!pending)
        return false;
    *pending = record;
    return true;
}
} // namespace

// The argument's type picks the overload and with it the slot, so a record cannot end up in the
// wrong card's place.
bool TDLite::StorePending(const TDLite_MCU_Configuration& record)
{
    return Replace(Pending<TDLite_MCU_Configuration>(DLiteCards::McuSlot), record);
}
bool TDLite::StorePending(const TDLite_IP_Configuration& record)
{
    return Replace(Pending<TDLite_IP_Configuration>(DLiteCards::IPSlot), record);
}
bool TDLite::StorePending(const TDLite_Audio_Configuration& record)
{
    return Replace(Pending<TDLite_Audio_Configuration>(DLiteCards::AudioSlot), record);
}
bool TDLite::StorePending(const TDLite_Aux_Configuration& record)
{
    return Replace(Pending<TDLite_Aux_Configuration>(DLiteCards::AuxSlot), record);
}

void TDLite::ShowEditButtons()
{
    if (IDLite_View* view = FamilyView())
        view->ShowApplyButtons(true);
}

// Covers the four card records only. The SIP server, local user and port range flags are separate
// members, and other slots give null, which ReceiveCard tests for.
bool* TDLite::CardEditFlag(int slot)
{
    switch (slot) {
    case DLiteCards::McuSlot: return &McuEdited;
    case DLiteCards::IPSlot: return &IPEdited;
    case DLiteCards::AudioSlot: return &AudioEdited;
    case DLiteCards::AuxSlot: return &AuxEdited;
    default: return nullptr;
    }
}

namespace {
// Replaces the whole block with a new copy of the received record. A card without edits is
// skipped, and one with no received record keeps its edits because there is nothing to go back to.
template <class Configuration>
void PutBack(TDLite& unit, int slot, bool edited, const TReceivedRecord<Configuration>& received)
{
    if (edited && received.Held())
        unit.SetConfigurationBlock(slot, std::make_unique<TDLite_Card_Block<Configuration>>(*received.Get()));
}
// Tells whether an edited card's received copy dates from before the program's last write of that
// record. The copy was stored with the write count of its time, and a write since then leaves it
// behind.
template <class Configuration>
bool Stale(const TDLite& unit, int slot, bool edited, const TReceivedRecord<Configuration>& received)
{
    return edited && received.Held() && !received.Current(unit.RecordWrites(slot));
}
} // namespace

// Puts the unit's values back under every edited card. The edit flags are read but not cleared
// here, so that remains for the caller, after this call and not before it.
void TDLite::DiscardCardEdits()
{
    PutBack(*this, DLiteCards::McuSlot, McuEdited, m_receivedMcu);
    PutBack(*this, DLiteCards::IPSlot, IPEdited, m_receivedIP);
    PutBack(*this, DLiteCards::AudioSlot, AudioEdited, m_receivedAudio);
    PutBack(*this, DLiteCards::AuxSlot, AuxEdited, m_receivedAux);
}

// Lists the slots where DiscardCardEdits would bring back values older than the last write, so
// they can be read again first. Cards without edits are left out, since a revert does not touch
// them.
QList<int> TDLite::StaleEditedCopies() const
{
    QList<int> stale;
    if (Stale(*this, DLiteCards::McuSlot, McuEdited, m_receivedMcu))
        stale.append(DLiteCards::McuSlot);
    if (Stale(*this, DLiteCards::IPSlot, IPEdited, m_receivedIP))
        stale.append(DLiteCards::IPSlot);
    if (Stale(*this, DLiteCards::AudioSlot, AudioEdited, m_receivedAudio))
        stale.append(DLiteCards::AudioSlot);
    if (Stale(*this, DLiteCards::AuxSlot, AuxEdited, m_receivedAux))
        stale.append(DLiteCards::AuxSlot);
    return stale;
}

// Tidies the three unit addresses on a copy, then stores it as an edit. The result is StoreEdit's,
// so false means that the pending record is unchanged.
bool TDLite::SetMcuConfiguration(const TDLite_MCU_Configuration& record)
{
    TDLite_MCU_Configuration edited = record;
    edited.IPAddress = NormaliseIPAddress(edited.IPAddress);
    edited.SubnetMask = NormaliseIPAddress(edited.SubnetMask);
    edited.Gateway = NormaliseIPAddress(edited.Gateway);
    return StoreEdit(DLiteCards::McuSlot, edited, McuEdited, "SetMcuConfiguration");
}

bool TDLite::SetIPCardConfiguration(const TDLite_IP_Configuration& record)
{
    TDLite_IP_Configuration edited = record;
    for (TDLite_IP_Route& route : edited.Routes)
        route.Address = NormaliseIPAddress(route.Address);
    const TDLite_IP_Configuration* before = IPConfiguration();
    // Worked out before StoreEdit, which overwrites the very record "before" points to. Compared
    // afterwards, the two latencies would always be equal and the packet sizes would never be
    // refreshed.
    const bool latencyChanged = before && before->ReceiveLatency != edited.ReceiveLatency;
    if (!StoreEdit(DLiteCards::IPSlot, edited, IPEdited, "SetIPCardConfiguration"))
        return false;
    // The sizes the commit accepts follow the latency.
    if (latencyChanged)
        RefreshPacketSizes();
    return true;
}

// Stores the record and then refreshes the packet sizes on every accepted edit, where the IP
// setter does so only after a change of latency.
bool TDLite::SetAudioConfiguration(const TDLite_Audio_Configuration& record)
{
    if (!StoreEdit(DLiteCards::AudioSlot, record, AudioEdited, "SetAudioConfiguration"))
        return false;
    // The sizes the commit accepts follow the algorithm and bandwidth.
    RefreshPacketSizes();
    return true;
}

bool TDLite::SetAuxConfiguration(const TDLite_Aux_Configuration& record)
{
    return StoreEdit(DLiteCards::AuxSlot, record, AuxEdited, "SetAuxConfiguration");
}

namespace {
// Runs the caller's change on a copy of the pending record and hands that to the setter, so the
// setter's checks and follow-up work apply. Without a record the change is not called; if the
// setter refuses, only the copy was altered.
template <class Record>
bool EditPending(TDLite& unit, const std::function<void(Record&)>& change, bool (TDLite::*store)(const Record&))
{
    Record record;
    if (!unit.RecordOf(record))
        return false;
    change(record);
    return (unit.*store)(record);
}
} // namespace

// The overload follows from the record type the caller's function takes. A lambda with an auto&
// parameter would fit all four, so it has to name its type.
bool TDLite::EditRecord(const std::function<void(TDLite_MCU_Configuration&)>& change)
{
    return EditPending(*this, change, &TDLite::SetMcuConfiguration);
}
bool TDLite::EditRecord(const std::function<void(TDLite_IP_Configuration&)>& change)
{
    return EditPending(*this, change, &TDLite::SetIPCardConfiguration);
}
bool TDLite::EditRecord(const std::function<void(TDLite_Audio_Configuration&)>& change)
{
    return EditPending(*this, change, &TDLite::SetAudioConfiguration);
}
bool TDLite::EditRecord(const std::function<void(TDLite_Aux_Configuration&)>& change)
{
    return EditPending(*this, change, &TDLite::SetAuxConfiguration);
}

namespace {
// A record of the wrong size or for another slot is dropped with a line.
template <class Record, class Configuration>
bool DecodeCard(TAbstractQelUnit& unit, int slot, QByteArrayView wire, const char* what, Configuration& out)
{
    // A record for another slot is refused without a console line; only the size check below
    // writes one.
    if (slot != Record::Slot)
        return false;
    // Fails only for a block that is too short. The line gives both sizes, the bytes received and
    // the bytes needed.
    if (!Record::Decode(wire, out)) {
        Console().AddError(QByteArray("Dropped the ") + what + " record from " + unit.IPAddress() + ": "
            + QByteArray::number(wire.size()) + " bytes of " + QByteArray::number(Record::Size));
        return false;
    }
    return true;
}
} // namespace

// Common path of the four record decoders. It decodes, updates the pending copy if no edit is
// waiting there, and stores the received copy in any case. Null means the record was dropped and
// both copies are as before.
template <class Record, class Configuration>
const Configuration* TDLite::ReceiveCard(int slot, QByteArrayView wire, const char* what,
    TReceivedRecord<Configuration>& received)
{
    Configuration record;
    if (!DecodeCard<Record>(*this, slot, wire, what, record))
        return nullptr;
    // The unit's copy replaces the pending one unless the operator has
    // edited it: those edits wait for the apply or the revert.
    const bool* edited = CardEditFlag(slot);
    // The flag alone does not hold the unit's record back: if the slot has no block of this type
    // there are no edits to protect, and the new record goes in.
    if (!(edited && *edited && Pending<Configuration>(slot)))
        SetConfigurationBlock(slot, std::make_unique<TDLite_Card_Block<Configuration>>(record));
    // Comes after the block above has taken its copy, because the record is moved from here. The
    // write count stored with it is what Current later compares, to tell whether the program has
    // written the record since.
    received.Replace(std::move(record), RecordWrites(slot));
    // Points to the stored copy, not to the local record, and is valid until the next record
    // replaces it.
    return received.Get();
}

bool TDLite::DecodeMcuRecord(int slot, QByteArrayView wire)
{
    const TDLite_MCU_Configuration* record = ReceiveCard<TDLite_MCU_Record>(slot, wire, "system-control", m_receivedMcu);
    if (!record)
        return false;
    // Uses the address the unit reported, so an edited address that has not been applied does not
    // get in here.
    SetIPTransportCard_IPAddress(record->IPAddress);
    RecordReceived(slot);
    if (McuReceivedHandler) {
        // One shot: cleared before it runs, so it may set another.
        std::function<void()> handler = std::move(McuReceivedHandler);
        // A moved-from function is not guaranteed to be empty, so it is cleared explicitly.
        // Otherwise the next system record could run it again.
        McuReceivedHandler = nullptr;
        handler();
    }
    return true;
}

bool TDLite::DecodeIPRecord(int slot, QByteArrayView wire)
{
    const TDLite_IP_Configuration* record = ReceiveCard<TDLite_IP_Record>(slot, wire, "IP transport", m_receivedIP);
    if (!record)
        return false;
    // These marks follow the received record even when the pending one is kept because of edits,
    // so they show what the unit does, not what the operator has asked for.
    ReceiveActiveSent = record->ReceiveEnabled;
    TransmitActiveSent = record->Routes[0].Enabled;
    // Slot 0 is the receive enable and slots 1 to 8 are the routes, so route 3 is entry 3, taken
    // from Routes[2]. StreamEnablesChanged relies on the same layout.
    ReportedStreamEnables[0] = record->ReceiveEnabled;
    for (int n = 0; n < 8; ++n)
        ReportedStreamEnables[size_t(n + 1)] = record->Routes[size_t(n)].Enabled;
    RecordReceived(slot);
    return true;
}

bool TDLite::DecodeAudioRecord(int slot, QByteArrayView wire)
{
    const TDLite_Audio_Configuration* record = ReceiveCard<TDLite_Audio_Record>(slot, wire, "audio", m_receivedAudio);
    if (!record)
        return false;
    // Remembered for AudioWriteOptions, so that the next write carries the type the unit itself
    // reported. Every type but 6 is later written as 3.
    AudioIsType6 = record->CardType == 6;
    RecordReceived(slot);
    return true;
}

// Nothing is derived from this record, so after storing it only the view has to be told.
bool TDLite::DecodeAuxRecord(int slot, QByteArrayView wire)
{
    if (!ReceiveCard<TDLite_Aux_Record>(slot, wire, "aux", m_receivedAux))
        return false;
    RecordReceived(slot);
    return true;
}

namespace {
// A missing record gives the same empty block as a failed encoding, with "no record" as the
// message. Callers need to test only one thing.
template <class Configuration, class Encode>
QByteArray BuildPending(const Configuration* record, QByteArray* error, Encode encode)
{
    if (!record) {
        if (error)
            *error = "no record";
        return QByteArray();
    }
    return encode(*record);
}
} // namespace

// Builds from the pending record, so unsent edits are included. The error text may be left out by
// passing null.
QByteArray TDLite::BuildMcuRecord(QByteArray* error) const
{
    return BuildPending(McuConfiguration(), error,
        [&](const TDLite_MCU_Configuration& c) { return TDLite_MCU_Record::Encode(c, error); });
}

QByteArray TDLite::BuildIPRecord(QByteArray* error) const
{
    return BuildPending(IPConfiguration(), error,
        [&](const TDLite_IP_Configuration& c) { return TDLite_IP_Record::Encode(c, error); });
}

// The audio block also needs the unit's options. They are worked out for each build, so it follows
// the card type and capabilities known at that moment.
QByteArray TDLite::BuildAudioRecord(QByteArray* error) const
{
    return BuildPending(GetAudioCardRecord(), error, [&](const TDLite_Audio_Configuration& c) {
        return TDLite_Audio_Record::Encode(c, AudioWriteOptions(), error);
    });
}

QByteArray TDLite::BuildAuxRecord(QByteArray* error) const
{
    return BuildPending(AuxConfiguration(), error,
        [&](const TDLite_Aux_Configuration& c) { return TDLite_Aux_Record::Encode(c, error); });
}

// Gathers what Encode cannot see in the record: the card type from the last audio record received
// and two capabilities of the unit.
TDLite_Audio_Write TDLite::AudioWriteOptions() const
{
    TDLite_Audio_Write options;
    options.Type6 = AudioIsType6;
    options.SwitchoverOffered = SupportsSwitchover();
    options.ExtendedSilenceTimeout = SupportsExtendedSilenceTimeout();
    return options;
}

// Compares the given record's nine enables with those in the last IP record received. If the unit
// reported route 1 off and the record has it on, the answer is true; changes to addresses or ports
// do not count.
bool TDLite::StreamEnablesChanged(const TDLite_IP_Configuration& record) const
{
    if (record.ReceiveEnabled != ReportedStreamEnables[0])
        return true;
    // Route n is compared with entry n + 1, because entry 0 holds the receive enable.
    for (int n = 0; n < 8; ++n)
        if (record.Routes[size_t(n)].Enabled != ReportedStreamEnables[size_t(n + 1)])
            return true;
    return false;
}
