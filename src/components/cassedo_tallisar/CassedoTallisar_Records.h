#pragma once
// The records a Cassedo/Tallisar unit object holds in memory: the four card
// records (MCU, IP card, codec, aux), the presets (audio profiles, ISDN
// speed dials, IP profiles) and the SIP data. Texts are 8-bit (Latin-1) as
// the unit sends them; the wire layouts are written by the message builders
// (CassedoTallisar_Messages.cpp) and read by the reply decoders.
#include "base/Received_Record.h"
#include "util/Lazy_Record.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// ---- Card records ----------------------------------------------------------

struct TCassedoTallisar_MCU_Configuration {
    QByteArray UnitIPAddress;   // interface 1 (control and audio)
    QByteArray SubnetMask;
    QByteArray Gateway;
    QByteArray PreferredDNS;
    QByteArray AlternateDNS;
    QByteArray MACAddress;      // display only
    QByteArray SerialNumber;
    std::array<uint8_t, 7> PassThroughBytes {};
    QByteArray UnitRevision;    // firmware version text (10); the version number comes from here
    QByteArray DspRevision;
    uint8_t PassThroughFlagA = 0;
    int32_t PassThroughCount = 0;
    std::array<uint8_t, 20> CriticalAlarmCodes {};
    std::array<uint8_t, 20> MajorAlarmCodes {};
    std::array<uint8_t, 20> MinorAlarmCodes {};
    uint8_t PassThroughFlagB = 0;
    int32_t ReportedByteA = 0;
    uint8_t PassThroughByteA = 0;
    uint16_t PassThroughWord = 0;
    uint8_t PassThroughByteB = 0;
    uint8_t ReportedByteB = 0;
    uint8_t PrimaryMode = 0;    // 0 Standby, 1 X21, 2 IP, 3 ISDN, 4 SIP
    uint8_t BackupMode = 0;     // 0 none, 1 X21, 2 IP, 3 ISDN (5 SD card)
    uint8_t PrimarySelection = 0;
    uint8_t BackupSelection = 0;
    uint8_t X21AudioProfile = 0;
    uint8_t IPProfileChoice = 0;
    uint8_t SpeedDialChoice = 0;
    uint8_t AudioProfile = 0;
    uint8_t ReportedAudioProfile = 0;
    uint8_t ReportedByteC = 0;
    uint8_t ManualAudio = 0;
    uint8_t PassThroughFlagC = 0;
    QByteArray IsdnRevision;
    std::array<QByteArray, 5> TrapDestinations;
    std::array<uint8_t, 5> TrapEnabled {};
    uint8_t NtpEnabled = 0;
    QByteArray NtpPrimaryAddress;
    QByteArray NtpSecondaryAddress;
    uint32_t NtpSyncTime = 0;
    int8_t NtpGmtOffset = 0;
    QByteArray IPAddress2;      // interface 2 (control only): the enhanced control interface
    QByteArray SubnetMask2;
    QByteArray Gateway2;
    QByteArray MACAddress2;
    QByteArray ReportedText;    // firmware version text (10) of the enhanced control interface
    int32_t PortFallback = 0;   // 0 Half Duplex, 1 Full Duplex, 2 Default
    int32_t PortControl = 0;    // 0 Auto, 1 Restricted Auto, 2 Manual
    int32_t PortSetting = 0;    // 0 10 HD, 1 10 FD, 2 100 HD, 3 100 FD
    QByteArray SnmpReadCommunity;
    QByteArray SnmpWriteCommunity; // a secret: never logged or traced
    uint8_t SuppressPsu2Alarms = 0;
    uint8_t AuthenticationRequired = 0;
    uint8_t SwitchoverEnabled = 0;
    int32_t SwitchoverSeconds = 0;
    uint8_t SuppressFanAlarms = 0;
};

struct TCassedoTallisar_TxRoute {
    uint8_t Enabled = 0;
    QByteArray Address;
    bool operator==(const TCassedoTallisar_TxRoute&) const = default;
};
using TCassedoTallisar_TxRoutes = std::array<TCassedoTallisar_TxRoute, 8>;

struct TCassedoTallisar_IP_Card_Configuration {
    uint8_t Valid = 0;
    QByteArray FpgaRevision;
    // These mirror the IP profile in use, field for field.
    uint8_t ReceiveEnabled = 0;
    uint8_t MulticastReceive = 0;
    uint8_t MulticastTransmit = 0;
    QByteArray MulticastReceiveAddress;
    uint16_t RxLatency = 0;
    uint8_t MasterRxMode = 0;
    uint8_t Qos = 0;
    int32_t PacketSize = 0;     // 0 = Auto
    int32_t UdpPort = 0;
    TCassedoTallisar_TxRoutes TxRoutes;
    // SIP.
    uint8_t SipStateFlag = 0;
    uint8_t SipStateA = 0;
    uint8_t SipStateB = 0;
    std::array<uint8_t, 8> SipDestinations {};
    uint8_t SipModeByte = 0;
    int32_t RouteDirection = 0; // 0 Transmit, 1 Receive, 2 Bi
    uint8_t SipOptionFlag = 0;
    uint8_t SipQos = 0;
    uint16_t SipPacketSize = 0; // 0 = Auto
    uint16_t SipLatency = 0;    // 0 = Auto
    uint16_t SipIPPort = 0;     // 0 = Auto
    uint8_t ResequencerEnabled = 0;
    uint8_t FecEnabled = 0;
    uint8_t FecStandardMode = 0; // 1 standard (port + 2), 0 compatible (port + 6)
    uint16_t SipReregTime = 0;
};

// The codec settings an audio profile and the codec record share.
struct TCassedoTallisar_Codec_Settings {
    uint8_t Algorithm = 0;      // algorithm type 0-21
    uint8_t Rate = 0;           // rate code 0-46
    uint8_t MpegMode = 0;
    uint8_t MpegRate = 0;
    uint8_t Imux = 0;
    uint8_t AutoSync = 0;
    // In the codec record: the ISDN side's values while the unit runs ISDN.
    uint8_t IsdnMpegMode = 0;
    uint8_t IsdnMpegRate = 0;
    uint16_t IsdnRate = 0;
    bool operator==(const TCassedoTallisar_Codec_Settings&) const = default;
};

struct TCassedoTallisar_CODEC_Configuration {
    uint8_t Valid = 0;
    uint8_t Slot = 0;
    QByteArray RevisionDate;    // dd/mm/yy
    std::array<uint8_t, 4> AudioActivity {};
    std::array<int32_t, 4> AudioActivityLevels {};
    int32_t OutputActivityTimeout = 0;
    uint8_t DigitalInputLossAlarm = 0;
    uint8_t AudioLoopback = 0;
    TCassedoTallisar_Codec_Settings CodecSettings;
    int32_t InputSelect = 0;
    int32_t IOImpedance = 0;
    int32_t InputImpedance = 0;
    int32_t OutputImpedance = 0;
    uint8_t LinkInputOutput = 0;
    int32_t DigitalOutputFso = 0;
    uint8_t AuxControl = 0;
    uint8_t AuxChannelControl = 0;
    uint8_t BackupClockMaster = 0; // 0 slave, 255 master
    uint8_t RelayControl = 0;
    uint8_t RelayOutputs = 0;
    int32_t InputSilenceTimeout = 0;
    int32_t IsdnNetwork = 0;
    int32_t IsdnCountry = 0;
    int32_t DialTimeout = 0;
    uint8_t PanicDialEnabled = 0;
    uint8_t PanicDialNumber = 0;
    uint8_t SpeedDialRedial = 0;
    uint16_t RedialAttempts = 0;
    uint8_t Layer1TeiDrop = 0;
    uint8_t DataOverVoice = 0;
    uint8_t MonoLR = 0;
    uint8_t CallingOn = 0;
    uint8_t FixedIsdn = 0;
    std::array<QByteArray, 8> IsdnNumbers;
    std::array<QByteArray, 8> IsdnSpids;
    uint8_t LogsEnabled = 0;
    uint8_t NetworkFailTime = 0;
    uint8_t NetworkRestoreTime = 0; // 255 = no automatic restore
    int32_t InputClipLevel = 0;
    int32_t OutputClipLevel = 0;
    uint8_t IsdnDiagnosticsEnabled = 0;
    std::array<uint8_t, 8> PanicDialInterface {}; // 0 Off, 1 ISDN, 2 IP
    std::array<uint8_t, 8> PanicDialEntry {};
    std::array<uint8_t, 8> PanicDialMasterSlave {};
};

struct TCassedoTallisar_Aux_Configuration {
    uint8_t AuxDataEnabled = 0;
    uint8_t BaudRate = 0;
    uint8_t ChannelSetup = 0;
    uint8_t Re66x = 0;
    uint8_t AuxDataMode = 0;    // 0 Off, 1 IP Aux Data, 2 Embedded Aux Data
    uint8_t RelayMode = 0;      // 0 Off, 1 Embedded, 2 IP
    uint8_t RemoteControlMode = 0;
    uint8_t OptoInputsActiveHigh = 0;
    std::array<uint8_t, 7> Relays {};
    uint8_t SevenOptos = 0;
    uint8_t PulseStretching = 0;
};

// ---- Presets -----------------------------------------------------------------

struct TAudioProfile {
    int32_t Number = 0;
    QByteArray Name;
    uint8_t Algorithm = 0;
    uint8_t Rate = 0;
    uint8_t MpegMode = 0;
    uint8_t MpegRate = 0;
    uint8_t Imux = 0;
    uint8_t AutoSync = 0;
    uint8_t AesMode = 0;        // 0 Master, 1 Slave
    uint8_t IsdnApplicable = 0;
};

struct TISDN_SpeedDial {
    int32_t Number = 0;
    QByteArray Name;
    std::array<QByteArray, 8> DialNumbers;
    int32_t AudioProfile = 0;
};

struct TIPProfile {
    int32_t Number = 0;
    QByteArray Name;
    int32_t AudioProfile = 0;
    int32_t UdpPort = 0;
    uint8_t ReceiveEnabled = 0;
    uint8_t MasterRxMode = 0;
    uint8_t MulticastReceive = 0;
    QByteArray MulticastReceiveAddress;
    int32_t RxLatency = 0;      // ms
    uint8_t TransmitEnabled = 0;
    uint8_t MulticastTransmit = 0;
    int32_t PacketSize = 0;     // 0 = Auto
    int32_t Qos = 0;
    TCassedoTallisar_TxRoutes TxRoutes;
    uint8_t AutodetectHardware = 0;
    uint8_t RemoteTxLegacy = 0;
    uint8_t RemoteRxLegacy = 0;
    uint8_t RemoteRxThirdParty = 0;
    uint8_t RemoteTxThirdParty = 0;
};

// The large tables a unit holds (speed dials, IP profiles, SIP address
// book), made on the first write: most units of a network never fetch
// them. Until then they read as a fresh table: entry i numbered i (Field),
// everything else empty.
template <class Entry, std::size_t Count, auto Field>
struct TCassedoTallisar_Numbered_Entries {
    static std::array<Entry, Count> Make()
    {
        std::array<Entry, Count> table {};
        for (std::size_t i = 0; i < Count; ++i)
            table[i].*Field = int32_t(i);
        return table;
    }
};
template <class Entry, std::size_t Count, auto Field>
using TCassedoTallisar_Numbered_Table
    = TLazy_Record<std::array<Entry, Count>, TCassedoTallisar_Numbered_Entries<Entry, Count, Field>>;

// ---- SIP ---------------------------------------------------------------------

struct TCassedoTallisar_SIP_Address_Book_Entry {
    int32_t Index = 0;          // 0-252
    QByteArray Address;         // at most 63 characters go to the unit
    uint8_t Modified = 0;       // edited and not yet uploaded
};

struct TCassedoTallisar_Local_SIP_Users {
    int32_t Index = 0;
    QByteArray UserAddress;     // at most 63 characters go to the unit
    QByteArray Password;        // a secret: never logged or traced
};

struct TCassedoTallisar_SIP_Server_Address_Configuration {
    uint8_t PeerToPeer = 0;
    QByteArray ServerAddress;
    QByteArray SecondAddress;
};

// RTP from, RTP to, aux from, aux to, FEC from, FEC to.
using TCassedoTallisar_Port_Ranges = std::array<int32_t, 6>;

struct TCassedoTallisar_Algorithm_Preference {
    uint8_t Used = 0;
    uint8_t Algorithm = 0;
    uint16_t BitRate = 0;       // kbit/s
    uint8_t SamplingValue = 0;  // kHz
    uint8_t ChannelMode = 0;    // 0 Mono, 1 Stereo, 2 Joint Stereo, 3 Dual Mono
};

// The last dual-destination state the unit sent, as it travels (48 bytes).
using TCassedoTallisar_Dual_Destination = std::array<uint8_t, 48>;

// A connection the Connection Wizard queued for a later start.
struct TQueuedConnectionInfo {
    uint8_t ConnectionType = 0; // 2 IP, 3 ISDN (primary mode numbers); 0 none
    int32_t Profile = -1;       // the IP profile or the speed dial
    int32_t AudioProfile = -1;  // 0-24
    int32_t Duration = 0;       // seconds; 0 or less: no timed disconnect
    QByteArray CostCode;
};

// ---- Holders -------------------------------------------------------------------

// One card record of the unit: none until its first reply, then replaced
// whole by every reply or edit.
template <class Record>
using TCassedoTallisar_Record_Holder = TRecordHolder<Record>;
