#pragma once
// The four card records of a Dunmore Lite unit in their two forms: the wire
// record that travels in messages 3 (the unit's answer) and 5 (a write), and
// the pending configuration the unit object holds, the window edits and the
// commit turns back into a wire record.
//
//   card              slot  wire record            pending form
//   system control      9   TDLite_MCU_Record 208  TDLite_MCU_Configuration
//   IP transport        8   TDLite_IP_Record 116   TDLite_IP_Configuration
//   audio (types 1-6)   1   TDLite_Audio_Record 56 TDLite_Audio_Configuration
//   aux data           11   TDLite_Aux_Record 16   TDLite_Aux_Configuration  (card type 11, slot 6)
//
// Each wire record is a field table (wire/Field_Table.h) walked by its
// codec: numbers big-endian, addresses first octet first, texts NUL-padded,
// Booleans read as non-zero and written 0xFF or 0 unless a row says
// otherwise. Decode refuses a block shorter than the record and leaves the
// pending form untouched; Encode answers an empty block (and why) when a
// value does not fit its field. Nothing is copied as a struct.
#include "base/Abstract_Qel_Unit.h"
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace DLiteCards {
constexpr int McuSlot = 9;
constexpr int IPSlot = 8;
constexpr int AudioSlot = 1;
constexpr int AuxSlot = 6;

constexpr int McuCardType = 0;
constexpr int IPCardType = 9;
constexpr int AuxCardType = 11;
constexpr bool IsAudioCardType(int type) { return type >= 1 && type <= 6; }
// The wire size of a card record by its card type; 0 for a type with none.
int RecordBytesOfCardType(int type);
} // namespace DLiteCards

// ---- System control (slot 9) --------------------------------------------------------

struct TDLite_MCU_Configuration {
    QByteArray IPAddress;       // dotted texts
    QByteArray SubnetMask;
    QByteArray Gateway;
    QByteArray PreferredDns;
    QByteArray AlternateDns;
    QByteArray SerialNumber;
    std::array<uint8_t, 7> RelayAlarmCodes {}; // the alarm code driving relay 1..7
    QByteArray FirmwareVersion;
    bool ControlFlag90 = false;
    int32_t ControlValue91 = 0;
    std::array<uint8_t, 20> CriticalAlarmCodes {};
    std::array<uint8_t, 20> MajorAlarmCodes {};
    std::array<uint8_t, 20> MinorAlarmCodes {};
    bool ControlFlag153 = false;
    int32_t StatusByte48 = 0;
    uint8_t ControlByte154 = 0;
    uint16_t ControlWord155 = 0;
    uint8_t ControlByte157 = 0;
    uint8_t PanelLedFlags = 0; // bit 0: the red LED of the front panel
    std::array<bool, 5> TrapEnabled {};
    std::array<QByteArray, 5> TrapDestination;
    QByteArray MacAddress;
    bool operator==(const TDLite_MCU_Configuration&) const = default;
};

struct TDLite_MCU_Record {
    static constexpr int Size = 208;
    static constexpr int Slot = DLiteCards::McuSlot;
    static const TFieldTable Fields;
    // Texts the unit owns (firmware version, serial number) are written "?".
    static bool Decode(QByteArrayView wire, TDLite_MCU_Configuration& out);
    static QByteArray Encode(const TDLite_MCU_Configuration& in, QByteArray* error = nullptr);
};

// ---- IP transport (slot 8) ----------------------------------------------------------

struct TDLite_IP_Route {
    bool Enabled = false;   // transmit enable; route 1 is the primary route
    QByteArray Address;
    int32_t SipEntry = 0;   // route 1: the address-book entry the SIP call uses
    bool operator==(const TDLite_IP_Route&) const = default;
};

struct TDLite_IP_Configuration {
    bool IPFlag1 = false;          // read only
    QByteArray FpgaRevision;       // read only
    bool ReceiveEnabled = false;
    int32_t IPMode = 0;            // 0 IP, 1 SIP
    uint16_t ReceiveLatency = 0;   // ms, 0 Auto
    bool MasterClock = false;
    bool MulticastReceive = false;
    bool MulticastTransmit = false;
    QByteArray MulticastAddress;
    uint8_t QoS = 0;
    int32_t PacketSize = 0;        // bytes, 0 Auto; written as 16 bits
    int32_t IPPort = 0;            // 0 Auto; written as 16 bits
    std::array<TDLite_IP_Route, 8> Routes;
    uint32_t IPValue85 = 0;
    bool AutoDetectHardware = false;
    uint8_t RemoteRxHardwareType = 0; // 0 "Qel", 1 "3rd Party Vendor"
    uint8_t RemoteTxHardwareType = 0;
    std::array<bool, 4> IPFlags92 {};
    int32_t RouteDirection = 0;    // 0 Transmit, 1 Receive, 2 Bi
    int32_t LegacyMode = 0;        // 1: IP (Legacy)
    bool ResequencerEnabled = false;
    bool LockedUnicast = false;
    QByteArray UnicastLockAddress;
    bool operator==(const TDLite_IP_Configuration&) const = default;
};

struct TDLite_IP_Record {
    static constexpr int Size = 116;
    static constexpr int Slot = DLiteCards::IPSlot;
    static const TFieldTable Fields;
    static bool Decode(QByteArrayView wire, TDLite_IP_Configuration& out);
    // With MulticastTransmit only route 1's enable is written.
    static QByteArray Encode(const TDLite_IP_Configuration& in, QByteArray* error = nullptr);
};

// ---- Audio (slot 1) ---------------------------------------------------------------

struct TDLite_Audio_Configuration {
    bool AudioFlag1 = false;      // read only
    uint8_t CardType = 0;         // 1-3 digital, 4-6 analogue
    uint8_t Algorithm = 0;        // 1 Enhanced 16, 2 Enhanced 24, 3 Linear 16, 4 Linear 24
    QByteArray DspDate;           // "dd/mm/yy" from the unit's "yymmdd..."
    uint8_t BandwidthCode = 0;
    uint8_t OutputSampleRate = 0; // 3 32 kHz, 4 44.1 kHz, 5 48 kHz, 6 reference
    bool SilenceDetectLeft = false;
    bool SilenceDetectRight = false;
    bool ActivityLeftOutput = false;
    bool ActivityRightOutput = false;
    int32_t LeftInputThreshold = 0;   // list indexes 0-14
    int32_t RightInputThreshold = 0;
    int32_t LeftOutputThreshold = 0;
    int32_t RightOutputThreshold = 0;
    int32_t SilenceTimeout = 0;       // seconds
    bool LossOfDigitalInputAlarm = false;
    bool LossOfReferenceAlarm = false;
    int32_t Stereo = 0;
    int32_t Loopback = 0;
    int32_t IOImpedance = 0;
    bool SwitchoverEnabled = false;
    uint8_t SwitchoverSeconds = 0;
    bool ReducedBandwidth = false;
    bool ReducedBandwidthMode = false; // false Normal, true Advanced
    bool operator==(const TDLite_Audio_Configuration&) const = default;
};

// What the unit's state adds to an audio write.
struct TDLite_Audio_Write {
    bool Type6 = false;              // the unit reported card type 6
    bool SwitchoverOffered = false;  // feature bit 6
    bool ExtendedSilenceTimeout = false; // feature bit 19
};

struct TDLite_Audio_Record {
    static constexpr int Size = 56;
    static constexpr int Slot = DLiteCards::AudioSlot;
    static const TFieldTable Fields;
    static bool Decode(QByteArrayView wire, TDLite_Audio_Configuration& out);
    // The card type goes out as 6 for a type-6 unit, else 3.
    static QByteArray Encode(const TDLite_Audio_Configuration& in, const TDLite_Audio_Write& unit,
        QByteArray* error = nullptr);
};

// ---- Aux data (slot 6) ------------------------------------------------------------

struct TDLite_Aux_Configuration {
    bool AuxDataEnabled = false;
    bool UserDataEnabled = false;
    bool AuxViaDsp = false;
    uint8_t BaudCode = 0;
    uint8_t RemoteControlByNms = 0; // 0 or 1
    uint8_t RelayOutputs = 0;       // bits 0-3: remote relays 1-4
    bool RelayModeRemote = false;
    bool OptoActiveLow = false;
    bool EmbeddedRemoteControl = false;
    bool operator==(const TDLite_Aux_Configuration&) const = default;
};

struct TDLite_Aux_Record {
    static constexpr int Size = 16;
    static constexpr int Slot = DLiteCards::AuxSlot;
    static const TFieldTable Fields;
    static bool Decode(QByteArrayView wire, TDLite_Aux_Configuration& out);
    static QByteArray Encode(const TDLite_Aux_Configuration& in, QByteArray* error = nullptr);
};

// The baud-rate list the window shows ("115200" ... "1200") and the unit's
// baud codes: code to list index and back.
namespace DLiteBaud {
extern const std::array<const char*, 10> Rates;
int IndexOfCode(int code);
int CodeOfIndex(int index);
} // namespace DLiteBaud

// ---- Pending records in the unit's card table -------------------------------------

// A pending record as the base class's per-slot table holds it.
template <class Configuration>
class TDLite_Card_Block : public TCardConfigurationBlock {
public:
    explicit TDLite_Card_Block(const Configuration& record = Configuration()) : Record(record) { }
    Configuration Record;
};
