#pragma once
// The configuration records of the Kova rack's cards and their wire blocks:
// the block a card sends in its configuration reply (message 3, after the
// slot byte) and the block the rack accepts back (message 5, after the
// header and the slot byte).
//
// Records hold plain values; every conversion between a record and its
// block goes field by field through the field tables below (Kova_Wire).
// Decoders never change the output record when the block is malformed;
// encoders produce no block when a record value does not fit its field.
#include "kova/Kova_Wire.h"
#include "kova/tsa/TSA_Slot_Map.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <variant>

// ---- Kinds of block ------------------------------------------------------

enum class TKova_Block_Kind : uint8_t { None, MCU, Codec, E1T1, IP, Aux, Voice, JPEG2000 };

// The kind of block a card type has; None for 10, 12, 17, 18 and above 27.
TKova_Block_Kind BlockKindOfCardType(uint8_t cardType);
// Wire block bytes of a kind (0 for None).
int WireBlockSize(TKova_Block_Kind kind);
// The 16-bit header word of the kind's message 5 (sent high byte first).
uint16_t ConfigurationMessageWord(TKova_Block_Kind kind);
// The field table of a kind (empty for None).
TWire_Table WireFieldsOf(TKova_Block_Kind kind);
const char* BlockKindName(TKova_Block_Kind kind);

// Message 5: "KOVA", 0, type 5, the kind's word high byte first, the slot,
// then the block. The block must have the kind's size.
QByteArray BuildConfigurationMessage(TKova_Block_Kind kind, uint8_t slot, const QByteArray& block);

// ---- Shared types ----------------------------------------------------------

// Bus assignment of wire byte 1: 0 off the bus, otherwise 1 + Bus.
struct TKova_Bus_Assignment {
    bool OnBus = false;
    uint8_t Bus = 0; // 0 bus A, 1 bus B, 2 both (IP), 0-3 for JPEG2000
    bool operator==(const TKova_Bus_Assignment&) const = default;
};


// ---- Records -----------------------------------------------------------------

struct TKova_Codec_Configuration {
    uint8_t CardType = 0;              // as reported, sent back
    TKova_Bus_Assignment Bus;          // OnBus is the enable mode flag
    QByteArray DateText;               // "DD/MM/YY", received only
    uint8_t Algorithm = 0;             // W 32
    uint8_t BandwidthMode = 0;         // W 33
    uint8_t Code34 = 0;                // W 34
    std::array<bool, 4> AudioAlarm{};  // channels 1-4
    bool InputAlarmAB = false;         // loss of digital input, A and B
    bool InputAlarmCD = false;         // the same for C and D
    std::array<int, 4> Settings{};     // 14 minus each wire nibble
    uint32_t SilenceTimeout = 0;       // seconds, at least 4 on receipt
    bool PhaseLock = false;            // slots 1-3 act as one group
    bool Flag48 = false;
    bool Flag49 = false;
    std::array<bool, 4> AutoSync{};    // channels 1-4
    uint16_t AlgorithmMask = 0;        // received only
    uint8_t MpegBitRate = 0;
    uint8_t MpegChannelMode = 0;
    bool Flag55High = false;           // W 55 bit 7
    bool Flag55Pair = false;           // W 55 bits 4-5
    uint8_t Mode55 = 0;                // 0-2 (wire 1-3)
    uint8_t Code56 = 0;                // 0-2
    bool Flag57 = false;
    bool operator==(const TKova_Codec_Configuration&) const = default;
};

struct TKova_JPEG2000_Configuration {
    uint8_t CardType = 0;              // received only, sent as 0
    TKova_Bus_Assignment Bus;          // bus 0-3: four on-bus settings
    QByteArray VersionText;
    uint32_t TargetBitRate = 0;        // at most 255 on the wire
    uint8_t PixelPrecision = 0;        // W 33 high nibble
    uint8_t CodeStreamFormat = 0;      // W 33 low nibble
    uint8_t WaveletTransform = 0;      // W 34 low nibble
    uint8_t VideoOutput = 0;           // W 34 high nibble
    std::array<bool, 16> AudioChannels{};
    uint32_t AudioAlgorithm = 0;       // at most 255 on the wire
    bool operator==(const TKova_JPEG2000_Configuration&) const = default;
};

struct TKova_Voice_Configuration {
    uint8_t CardType = 0;
    TKova_Bus_Assignment Bus;
    QByteArray VersionText1;
    QByteArray VersionText2;
    QByteArray DateText;
    std::array<uint8_t, 4> Algorithm{};       // channels A-D (A: the 4-wire card's)
    std::array<bool, 4> RingDown{};
    std::array<bool, 4> Signalling{};
    std::array<uint8_t, 4> TxAttenuation{};
    std::array<uint8_t, 4> RxAttenuation{};
    bool LockChannels = false;
    uint8_t Country = 0;
    // 1: the card's time slots carry no voice channel marker in the slot maps.
    uint8_t VoiceMode = 0;
    bool operator==(const TKova_Voice_Configuration&) const = default;
};

// Ten channels for type 11, five (and the relay flags) for types 19 and 20.
struct TKova_Aux_Configuration {
    uint8_t CardType = 11;
    TKova_Bus_Assignment Bus;
    QByteArray CodeVersionText;
    QByteArray DateText;                     // "DD/MM/YY"
    QByteArray RawDateText;                  // the date as the card sent it
    std::array<bool, 10> ChannelEnabled{};
    std::array<uint8_t, 10> BaudRate{};      // low four bits sent
    std::array<bool, 10> ChannelFlag{};      // received only
    std::array<bool, 40> RelayFlags{};       // 5-channel cards: 8 relay states, then 4 x 8 settings
    int ChannelCount() const;
    bool operator==(const TKova_Aux_Configuration&) const = default;
};

struct TKova_E1T1_Line_Settings {
    uint8_t Code = 0;       // bits 0-2
    bool Flag = false;      // bit 3
    bool operator==(const TKova_E1T1_Line_Settings&) const = default;
};

struct TKova_E1T1_Configuration {
    uint8_t CardType = 0;                    // 7, 8 single line; 13-16 two lines
    TKova_Bus_Assignment Bus;                // OnBus always set on receipt
    std::array<QByteArray, 3> VersionDates;  // received only
    uint8_t Line1Loopback = 0;               // W 32
    uint8_t CodeA = 0;                       // W 42, mapped
    bool Line1Flag4 = false;                 // W 41 bit 4
    bool Line1Flag2 = false;                 // W 41 bit 2 (two-line cards)
    bool Line1Flag3 = false;                 // W 41 bit 3 (two-line cards)
    bool SharedFlag = false;                 // W 41, 605, 607 bit 5 (two-line cards)
    std::array<TKova_E1T1_Line_Settings, 3> LineSettings{}; // W 604, 606, 608
    std::array<bool, 2> Line2Flags{};        // W 605 bits 2, 3
    std::array<bool, 2> Line3Flags{};        // W 607 bits 2, 3
    uint32_t Code609 = 0;                    // at most 255 on the wire
    bool Flag610 = false;                    // W 610 bit 7
    uint8_t Code610 = 0;                     // W 610 bits 0-1, 0-2
    uint8_t Code43 = 0;
    std::array<std::array<uint16_t, 5>, 15> PerformanceCounters{}; // received only
    uint32_t Value194 = 0;                   // received only
    std::array<TTSA_Slot_Map, 8> SlotMaps{};
    uint8_t Code1011 = 0;
    uint8_t Code1012Low = 0;
    uint8_t Code1012High = 0;
    bool Flag1013 = false;
    bool Flag1014 = false;
    bool TenChannelAux = false;              // never on the wire: set by the time-slot upload
    bool IsTwoLine() const { return CardType >= 13 && CardType <= 16; }
    bool operator==(const TKova_E1T1_Configuration&) const = default;
};

struct TKeepAlive {
    QByteArray Address;     // dotted text
    uint16_t Port = 0;
    uint16_t Delay = 0;     // A: between packets
    uint16_t PacketSize = 0;// B
    uint8_t DropLimit = 0;  // C
    uint8_t TTL = 0;        // D
    bool operator==(const TKeepAlive&) const = default;
};

struct TKova_IP_Bridge {
    uint8_t Mode = 0;        // byte 0; 1 selects the two 4-bit codes of byte 3
    uint8_t Code1 = 0;
    uint8_t Code2 = 0;
    uint8_t Code3 = 0;       // byte 3 when Mode is not 1
    uint8_t NibbleLow = 0;   // byte 3 when Mode is 1
    uint8_t NibbleHigh = 0;
    uint8_t ExtraCode = 0;   // W 140-146, sent with feature 61 only
    bool operator==(const TKova_IP_Bridge&) const = default;
};

struct TKova_IP_Port {
    QByteArray Address, SubnetMask, Gateway, Extra1, Extra2; // dotted texts
    QByteArray MacText;                                      // received only
    bool operator==(const TKova_IP_Port&) const = default;
};

struct TKova_IP_Configuration {
    uint8_t CardType = 9;                 // the encoder writes 9
    TKova_Bus_Assignment Bus;             // 0 A, 1 B, 2 both
    QByteArray VersionText1;
    QByteArray VersionText2;
    QByteArray DateText;
    std::array<TKova_IP_Port, 2> Ports;
    bool VcxoMaster = false;              // W 56: 255 master, 0 slave
    bool AudioAutoConfigured = false;     // W 57 bit 0
    std::array<bool, 6> AutoConfigureSlot{}; // W 57 bits 1-6: slots 1-6
    std::array<TKova_IP_Bridge, 7> Bridges{};
    bool DualPortBackup = false;          // W 86 bit 0
    bool AutomaticRestore = false;        // W 86 bit 1
    bool Flag86 = false;                  // W 86 bit 2
    uint32_t RestoreStableTime = 0;
    TKeepAlive KeepAlive1;
    TKeepAlive KeepAlive2;
    uint8_t Code131Low = 0;
    uint8_t Code131High = 0;
    uint8_t Code132 = 0;                  // bits 0-1
    bool Flag132 = false;                 // bit 2
    std::array<uint8_t, 4> Codes133{};
    bool Flag137 = false;
    uint8_t Code138 = 0;
    bool Flag139 = false;
    // Kept by the unit across a new block, never on the wire.
    std::array<uint8_t, 7> QuickStatistics{};
    QByteArray Statistics;                // 32 stream statistics of 112 bytes
    bool operator==(const TKova_IP_Configuration&) const = default;
};

struct TKova_Hot_Standby_Triggers {
    bool LOS = false, AIS = false, LOF = false, RAI = false, TBER = false;
    bool operator==(const TKova_Hot_Standby_Triggers&) const = default;
};

struct TKova_External_Preset_Switch {
    uint8_t Code = 0;
    bool Flag = false;
    bool Flag2 = false;
    bool Flag3 = false;
    uint8_t Code2 = 0;
    uint8_t Code3 = 0;
    bool operator==(const TKova_External_Preset_Switch&) const = default;
};

struct TKova_MCU_Configuration {
    QByteArray FirmwareVersionText;        // received; sent as "?"
    QByteArray SecondVersionText;          // received; sent as "?"
    QByteArray IPAddress, SubnetMask, Gateway;
    std::array<uint8_t, 7> RelayAlarms{};  // W 36-42
    int8_t FrameTemperature = 0;           // received only
    QByteArray UnitName;                   // at most 20 characters sent
    bool AutoBackup = false;               // W 90 bit 0
    bool IPAutoBackup = false;             // W 90 bit 1
    uint16_t AutoBackupTime = 0;
    std::array<std::array<uint8_t, 20>, 3> AlarmCategories{};  // critical, major, minor
    bool HardwareAlarmsAutoClear = false;  // inverted on the wire
    uint8_t FanAlarmEnables = 0;
    uint16_t LogFileConstraint = 0;
    uint8_t RelayToggleBits = 0;
    QByteArray Address158;
    uint8_t RemotePresetConfig = 0;
    uint8_t AutoBackupPrimaryPreset = 0;
    uint8_t AutoBackupBackupPreset = 0;
    bool NtpEnabled = false;
    QByteArray NtpServer1, NtpServer2;
    uint32_t NtpSyncRate = 0;
    uint8_t NtpGmtOffset = 0;
    uint8_t Code179 = 0;
    std::array<QByteArray, 3> Addresses180{};
    std::array<uint32_t, 4> ExternalPresets{}; // at most 255 on the wire
    QByteArray SnmpReadCommunity;          // 32 characters
    QByteArray SnmpWriteCommunity;
    uint32_t FeatureWord = 0;              // received only
    uint8_t RemotePresetNumber = 0;
    bool CardSpecificAlarms = false;       // W 265
    std::array<std::array<uint16_t, 10>, 7> ValueGroups{};
    std::array<std::array<uint16_t, 20>, 3> WideAlarmCategories{};
    std::array<bool, 7> Flags526{};
    bool ExternalPresetSwitchesDisabled = false;
    std::array<bool, 4> ApplyExternalPreset{};
    uint8_t E1T1LineTrigger = 0;           // 0-2, sent as 1, 2, 4
    std::array<bool, 4> Flags530{};        // bits 0, 1, 4, 5
    bool DualE1InstantBackup = false, DualE1Mode = false, DualE1Bus = false;
    bool PreferSlot8AtStartUp = false, CombineBackups = false;
    uint8_t DefaultDuplex = 0;
    std::array<TKova_Hot_Standby_Triggers, 2> HotStandbyTriggers{};
    bool HotStandbyAdvanced = false;       // W 533 bit 0
    uint8_t HotStandbyFailTime = 1;        // at least 1
    bool RequiresDigestSignIn = false;     // W 537
    bool AisInBackup = false;              // W 538 bit 0
    QByteArray MacAddressText;             // received only
    std::array<QByteArray, 4> Addresses559{};
    std::array<TKova_External_Preset_Switch, 7> PresetSwitches{};
    bool LifeSignTrap = false;
    uint8_t LifeSignInterval = 0;          // minutes
    bool operator==(const TKova_MCU_Configuration&) const = default;
};

using TKova_Configuration =
    std::variant<std::monostate, TKova_MCU_Configuration, TKova_Codec_Configuration, TKova_E1T1_Configuration,
                 TKova_IP_Configuration, TKova_Aux_Configuration, TKova_Voice_Configuration,
                 TKova_JPEG2000_Configuration>;

TKova_Block_Kind KindOf(const TKova_Configuration& config);

// ---- Conversions ---------------------------------------------------------------

// What the unit knows that some encoders need.
struct TKova_Encode_Context {
    bool CodecLongSilenceTimeout = false; // card feature 34 and MCU feature 35
    bool IPBridgeExtraCodes = false;      // IP card feature 61
    bool ClearPerformanceCounters = false;// E1/T1: ask the card to clear its counters
};

// What the unit knows that some decoders need.
struct TKova_Decode_Context {
    bool TakePerformanceCounters = true;  // E1/T1: the MCU lacks feature 41
};

struct TKova_Block_Result {
    bool Ok = true;
    QByteArray Error;                     // why the block was refused
    explicit operator bool() const { return Ok; }
};

// Decoders: the block must be exactly the kind's wire size.
TKova_Block_Result DecodeCodecBlock(QByteArrayView block, TKova_Codec_Configuration& out);
TKova_Block_Result DecodeJPEG2000Block(QByteArrayView block, TKova_JPEG2000_Configuration& out);
TKova_Block_Result DecodeVoiceBlock(QByteArrayView block, TKova_Voice_Configuration& out);
// CardType is the slot's card type: 11 for ten channels, 19 or 20 for five.
TKova_Block_Result DecodeAuxBlock(QByteArrayView block, uint8_t cardType, TKova_Aux_Configuration& out);
TKova_Block_Result DecodeE1T1Block(QByteArrayView block, const TKova_Decode_Context& ctx,
                                   TKova_E1T1_Configuration& out);
TKova_Block_Result DecodeIPBlock(QByteArrayView block, TKova_IP_Configuration& out);
TKova_Block_Result DecodeMCUBlock(QByteArrayView block, TKova_MCU_Configuration& out);

// Encoders: Block receives the kind's wire size; left empty on failure.
TKova_Block_Result EncodeCodecBlock(const TKova_Codec_Configuration& rec, const TKova_Encode_Context& ctx,
                                    QByteArray& block);
TKova_Block_Result EncodeJPEG2000Block(const TKova_JPEG2000_Configuration& rec, QByteArray& block);
TKova_Block_Result EncodeVoiceBlock(const TKova_Voice_Configuration& rec, QByteArray& block);
TKova_Block_Result EncodeAuxBlock(const TKova_Aux_Configuration& rec, QByteArray& block);
TKova_Block_Result EncodeE1T1Block(const TKova_E1T1_Configuration& rec, const TKova_Encode_Context& ctx,
                                   QByteArray& block);
TKova_Block_Result EncodeIPBlock(const TKova_IP_Configuration& rec, const TKova_Encode_Context& ctx,
                                 QByteArray& block);
// Empty community texts become "public" and "private" in the record first.
TKova_Block_Result EncodeMCUBlock(TKova_MCU_Configuration& rec, QByteArray& block);

// The block of a card type into a new record of its kind.
TKova_Block_Result DecodeConfigurationBlock(uint8_t cardType, QByteArrayView block, const TKova_Decode_Context& ctx,
                                            TKova_Configuration& out);
// Any record into its block (MCU community defaults are kept in the record).
TKova_Block_Result EncodeConfigurationBlock(TKova_Configuration& rec, const TKova_Encode_Context& ctx,
                                            QByteArray& block);

// ---- Rules the unit applies after decoding --------------------------------------

// Codec feature 1: the algorithm mask offers bit 6 and the firmware is 1.26 or later.
bool CodecAlgorithmFeature(const TKova_Codec_Configuration& rec, double firmwareVersion);
// 5-channel aux feature 0: the date, read as a whole number, exceeds 71212
// and the firmware is 1.25 or later.
bool AuxRelayFeature(const TKova_Aux_Configuration& rec, double firmwareVersion);

// Wire dates "YYMMDD..." as the record keeps them, "DD/MM/YY" ("00/00/00"
// for a date not reported).
QByteArray WireDateToText(const QByteArray& wire);

// Field tables, one per kind.
namespace Kova_Fields {
extern const TWire_Table Codec, JPEG2000, Voice, Aux10, Aux5, E1T1, IP, MCU;
}
