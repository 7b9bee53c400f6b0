#pragma once
// TDLite: the Dunmore Lite unit (model utZenthar).
//
// The class is written in topics, each in a marked block below with its
// own source file: records (DLite_Records.h, DLite_Sip_Records.h), the
// message set (DLite_Messages.cpp), status and alarms (DLite_Status.cpp),
// the unit object with its defaults and capabilities (DLite_Object.cpp),
// the emulator (DLite_Emulator.cpp) and the tree node (DLite_Node.cpp).
#include "base/Unit_Model_Base.h"
#include "dunmore_lite/DLite_Emulator.h"

#include <QByteArray>
#include <array>
#include <cmath>

class TDLite : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TDLite(QObject* owner)
        : TUnitModelBase(owner, utZenthar, TUnitPictureNames(), int(utZenthar))
    {
    }

    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar"; }
    // Bit 7 of the unit's 32-bit feature word.
    bool SupportsSip() override { return (FeatureWord & 0x80u) != 0; }
    quint32 FeatureWord = 0;

public:
    // ---- Records and pending configurations
    // ---- end of records and pending configurations

public:
    // ---- Message set (DLite_Messages.cpp)
    // ---- end of message set

public:
    // ---- Status and alarms (DLite_Status.cpp)
    static constexpr int CardSlots = 10;
    // Bytes kept of each card's status record.
    static constexpr int CardStatusSize = 12;
    using TDLite_Card_Status = std::array<quint8, CardStatusSize>;
    // The card status records of the last good status reply, slots 0..9
    // (byte 1: card fitted, byte 2: card type, byte 4: alarm flags).
    std::array<TDLite_Card_Status, CardSlots> CardStatus {};
    quint8 CardStatusByte(int slot, int byte) const;
    // A card is fitted in the slot (byte 1 of its status).
    bool CardFitted(int slot) const { return CardStatusByte(slot, 1) != 0; }
    // The feature word has arrived (message 44); the requests sent for it
    // from status replies (at most three).
    bool FeatureWordReceived = false;
    int FeatureWordRequests = 0;
    // Alarm entries are reported by the reply that finds it at 0: every
    // sixth status reply.
    int AlarmCountdown = 5;
    // Status replies dropped for a payload that is not ten records.
    int CardStructBoundaryErrors = 0;
    // Alarm codes handed to Current Alarms.
    static constexpr int MinorAlarmCode = 253;
    static constexpr int MajorAlarmCode = 254;
    static constexpr int IPSlot = 8;
    static constexpr int AudioSlot = 1;
    static constexpr int AuxSlot = 6;
    static constexpr int McuSlot = 9;

    void HandleStatusReply(TDatagramStream& stream) override;
    // Message 44: the feature word, four bytes big-endian.
    void HandleAlarmBits(TDatagramStream& stream);
    void UpdateConnectionAlarms();
    void UpdateAudioAlarms();
    void UpdateRelayStatus(quint8 opto, quint8 relay, bool remote);
    // Front-panel severity of an alarm index (0..11).
    enum TRenderBtnAlarmType { raOK, raWarning, raAlarm };
    static TRenderBtnAlarmType TileSeverity(int index);
    // The worst severities of the last status reply's connection and audio
    // alarms (what the front-panel tile shows).
    TRenderBtnAlarmType ConnectionSeverity = raOK;
    TRenderBtnAlarmType AudioSeverity = raOK;
    // Last relay-status byte shown; 256: none shown yet.
    int RelayStatusCache = 256;
    // The card check and the node's state read the card status records.
    quint8 SlotPresence(int slot) const override;
    quint8 UnitStatusFlags() const override;
    // Adds the status and feature-word replies to the family's reply table.
    static void AddStatusReplies(TUnit_Reply_Table& table);
    // What the evaluations read of the pending records: the IP record's
    // receive and route 1 enables, the audio record's two alarm switches
    // (loss of digital input, reference clock failed; the latter only with
    // the reference output rate), the aux record's remote relay mode (true
    // while no feature word has arrived). False when the record is missing.
    bool IPStreamEnables(bool& receive, bool& transmit) const;
    bool AudioAlarmSwitches(bool& lossOfDigitalInput, bool& referenceClock) const;
    bool RelayModeRemoteFlag() const;
    // ---- end of status and alarms

public:
    // ---- Unit object, defaults and capabilities (DLite_Object.cpp)
    // Capability tests (the feature word; the defaults before it arrives).
    bool FeatureWordMissing() const { return !FeatureWordReceived; }
    bool FeatureBit(int bit) const { return FeatureWordReceived && ((FeatureWord >> bit) & 1u) != 0; }
    bool HasExtendedStatus() const { return FeatureBit(1); }
    bool SupportsLinearPcm() const { return FeatureBit(2); }
    bool SupportsSnmp() const;
    bool SupportsBandwidthFlexing() const { return FeatureWordMissing() || FeatureBit(4); }
    bool SupportsMultipleUnicast() const { return FeatureWordMissing() || FeatureBit(5); }
    bool SupportsSwitchover() const { return FeatureWordMissing() ? SwitchoverOffered : FeatureBit(6); }
    bool HasExtendedPacketSizes() const { return FeatureBit(8); }
    bool HasFixedLinearAlgorithm() const { return FeatureBit(9); }
    bool SupportsAutoLatency() const { return FeatureBit(10); }
    bool SupportsLegacyIPMode() const { return FeatureBit(11); }
    bool KeepsRightSilenceDetectionInMono() const { return FeatureBit(12); }
    bool SupportsResequencer() const { return FeatureBit(13); }
    bool AllowsRebootWithAuxData() const { return FeatureBit(14); }
    bool HasStatisticsFields15() const { return FeatureBit(15); }
    bool HasStatisticsFields16() const { return FeatureBit(16); }
    bool SupportsReducedBandwidth() const { return FeatureBit(17); }
    bool SupportsReducedBandwidthModeChoice() const { return FeatureBit(18); }
    bool SupportsExtendedSilenceTimeout() const { return FeatureBit(19); }
    bool SupportsLockedUnicast() const { return FeatureBit(20); }
    // SIP line 1 has a call (its call state is not 0).
    bool SipCallInProgress() const;
    // The unit can open its view and its connection state is not 0.
    bool HasActiveStream() const;
    // The pending IP record has receive or route 1 enabled.
    bool IsStreamEnabled() const;
    TConnectionKinds ActiveConnectionKinds() override;

    // Switchover is offered while no feature word has arrived ([ConfigOptions] SwitchBox).
    static bool SwitchBoxOption();
    bool SwitchoverOffered = SwitchBoxOption();
    bool FirmwareUploadPending = false;
    bool WindowBound = false;
    bool AutoRefreshStatistics = true;
    int StatisticsInterval = 200;

    // Alarm types of the model.
    static constexpr int AlarmTypeCount = 5;
    static TAlarmType AlarmTypeRow(int index);
    // The name of the alarm type with that code; empty when none has it.
    static QByteArray AlarmTypeName(int code);
    int GetAlarmTypeCount() override;
    void GetAlarmType(int index, TAlarmType& type) override;
    bool AlarmsConfigurable() override { return true; }
    bool IsIPMode() override { return true; }
    bool PollsConnectionState() override { return FeatureWordReceived; }

    // Aux baud code and the window's list index.
    static int BaudCodeToIndex(int code);
    static int BaudIndexToCode(int index);

    static constexpr const char* AuxRebootRefusal
        = "Cannot reboot this unit while Aux data is being transmitted. Please disable Aux data or stop "
          "transmitting before attempting to reboot the unit.";
    bool CanReboot(QByteArray& reason) override;
    void GetConfiguredIPAddress(QByteArray& text) override;

    // Alarm categories: twenty codes of each list of the system-control record.
    static constexpr int AlarmCategoryCodes = 20;
    static constexpr const char* NoUnitForAlarmsText = "Could not set alarms, the selected unit is no longer available.";
    bool GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor) override;
    bool SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor) override;

    // Factory defaults; refused (with the reason, nothing sent) while the IP,
    // system-control or aux record has not arrived.
    static constexpr const char* RestoreDefaultsRefusal
        = "Cannot restore the factory defaults: the unit's configuration has not been received yet.";
    void RestoreDefaults() override;
    // The local SIP user's password the factory defaults set: [Zenthar]
    // DefaultLocalSipPassword of ConfigOptions.ini.
    static QByteArray DefaultLocalSipPassword();

    void RemoteLockCleared() override;

    // The memory of the IP statistics: the last four rates of each kind
    // (0 receive, 1 transmit, 2 aux receive, 3 aux transmit).
    static constexpr int RateKinds = 4;
    static constexpr int RateDepth = 4;
    using TRateHistory = std::array<std::array<double, RateDepth>, RateKinds>;
    double PreviousSampleTime = 0;
    std::array<qint64, 12> PreviousCounters = UnknownCounters();
    TRateHistory RateHistory = EmptyRateHistory();
    static std::array<qint64, 12> UnknownCounters();
    static TRateHistory EmptyRateHistory();
    void ResetStatisticsMemory();
    void ClearRateHistory(int kind);
    void PushRate(int kind, double value);
    double AverageRate(int kind) const;
    // Message 19 (while the unit's client is open), then the IP statistics are forgotten.
    void SendStatisticsReset();
    // ---- end of unit object, defaults and capabilities

public:
    // ---- Emulator and tree node (DLite_Emulator.cpp, DLite_Node.cpp)
    void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;
    TDLite_Emulator& Emulator() { return m_emulator; }
    QList<TNodeMark> NodeMarks() const override;
    // The node's pictures (graphics folder file names).
    static const TUnitPictureNames NodePictures;
    QByteArray GetFullBitmap() const override { return NodePictures.Full; }
    QByteArray GetFullCriticalBitmap() const override { return NodePictures.FullCritical; }
    QByteArray GetFullMinorBitmap() const override { return NodePictures.FullMinor; }
    QByteArray GetFullSearchBitmap() const override { return NodePictures.FullSearch; }
    QByteArray GetFullUnavailableBitmap() const override { return NodePictures.FullUnavailable; }
    QByteArray GetFullFailureBitmap() const override { return NodePictures.FullFailure; }
    QByteArray GetBasicBitmap() const override { return NodePictures.Basic; }
    QByteArray GetBasicAlertBitmap() const override { return NodePictures.BasicAlert; }
    QByteArray GetBasicCriticalBitmap() const override { return NodePictures.BasicCritical; }
    QByteArray GetBasicMinorBitmap() const override { return NodePictures.BasicMinor; }
    QByteArray GetBasicUnavailableBitmap() const override { return NodePictures.BasicUnavailable; }
    int GetClassTag() const override { return 0; }
    void SetBasicView(bool value) override;

private:
    TDLite_Emulator m_emulator;

public:
    // ---- end of emulator and tree node
};
