#pragma once
// TDLite: the Dunmore Lite unit (model utZenthar).
//
// The class is written in topics, each in a marked block below with its
// own source file: records (DLite_Records.h, DLite_Sip_Records.h), the
// message set (DLite_Messages.cpp), status and alarms (DLite_Status.cpp),
// the unit object with its defaults and capabilities (DLite_Object.cpp),
// the emulator (DLite_Emulator.cpp) and the tree node (DLite_Node.cpp).
#include "base/Folder_Firmware_Upload.h"
#include "base/Received_Record.h"
#include "base/Unit_Model_Base.h"
#include "dunmore_lite/DLite_Commit.h"
#include "dunmore_lite/DLite_Emulator.h"
#include "dunmore_lite/DLite_Records.h"
#include "dunmore_lite/DLite_Sip.h"
#include "dunmore_lite/DLite_Sip_Records.h"
#include "dunmore_lite/DLite_View.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <limits>

struct TMessageLayout;

class TDLite : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TDLite(QObject* owner)
        : TUnitModelBase(owner, utZenthar, TUnitPictureNames(), int(utZenthar))
    {
        // The records the program writes while it may be reading them.
        for (int slot : { DLiteCards::AudioSlot, DLiteCards::AuxSlot, DLiteCards::IPSlot, DLiteCards::McuSlot })
            RecordReads().Track(slot);
    }

    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar"; }
    // Bit 7 of the unit's 32-bit feature word.
    bool SupportsSip() override { return (FeatureWord & 0x80u) != 0; }
    quint32 FeatureWord = 0;

public:
    // ---- Records and pending configurations
    // (DLite_Records.cpp, DLite_Sip_Records.cpp)
    // Readers copy the pending record into the caller's and answer true;
    // with no record yet they answer false and leave it as it was.
    bool GetMcuConfiguration(TDLite_MCU_Configuration& record) const;
    bool GetIPCardConfiguration(TDLite_IP_Configuration& record) const;
    bool GetAudioConfiguration(TDLite_Audio_Configuration& record) const;
    bool GetAuxConfiguration(TDLite_Aux_Configuration& record) const;
    // The pending records themselves (null before the slot's first reply).
    const TDLite_MCU_Configuration* McuConfiguration() const;
    const TDLite_IP_Configuration* IPConfiguration() const;
    const TDLite_Audio_Configuration* GetAudioCardRecord() const;
    const TDLite_Aux_Configuration* AuxConfiguration() const;
    // The records as the unit last sent them, whatever has been edited
    // since (null before the first reply).
    const TDLite_MCU_Configuration* ReceivedMcuConfiguration() const;
    const TDLite_IP_Configuration* ReceivedIPConfiguration() const;
    const TDLite_Audio_Configuration* ReceivedAudioConfiguration() const;
    const TDLite_Aux_Configuration* ReceivedAuxConfiguration() const;

    // Writers: refused (false) while Configuration_Loading, on a read-only
    // view, or before the slot's first reply; otherwise the record is
    // replaced, the view told, the unit marked modified and the record's
    // edit flag set.
    bool SetMcuConfiguration(const TDLite_MCU_Configuration& record);
    bool SetIPCardConfiguration(const TDLite_IP_Configuration& record);
    bool SetAudioConfiguration(const TDLite_Audio_Configuration& record);
    bool SetAuxConfiguration(const TDLite_Aux_Configuration& record);
    // One edit of a pending record: copied, changed and stored back under
    // the writers' rules (false: no record yet, or refused). The readers by
    // record type. The window's record pages edit and read through these.
    bool EditRecord(const std::function<void(TDLite_MCU_Configuration&)>& change);
    bool EditRecord(const std::function<void(TDLite_IP_Configuration&)>& change);
    bool EditRecord(const std::function<void(TDLite_Audio_Configuration&)>& change);
    bool EditRecord(const std::function<void(TDLite_Aux_Configuration&)>& change);
    bool RecordOf(TDLite_MCU_Configuration& record) const { return GetMcuConfiguration(record); }
    bool RecordOf(TDLite_IP_Configuration& record) const { return GetIPCardConfiguration(record); }
    bool RecordOf(TDLite_Audio_Configuration& record) const { return GetAudioConfiguration(record); }
    bool RecordOf(TDLite_Aux_Configuration& record) const { return GetAuxConfiguration(record); }

    // Decoders of a configuration reply's record (false: not for this
    // slot, or short; nothing changed) and builders of a write.
    bool DecodeMcuRecord(int slot, QByteArrayView wire);
    bool DecodeIPRecord(int slot, QByteArrayView wire);
    bool DecodeAudioRecord(int slot, QByteArrayView wire);
    bool DecodeAuxRecord(int slot, QByteArrayView wire);
    QByteArray BuildMcuRecord(QByteArray* error = nullptr) const;
    QByteArray BuildIPRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAudioRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAuxRecord(QByteArray* error = nullptr) const;
    // What the unit's state adds to an audio write (type 6, feature bits).
    TDLite_Audio_Write AudioWriteOptions() const;

    // True when ReceiveEnabled or a route's enable differs from what the
    // unit last reported.
    bool StreamEnablesChanged(const TDLite_IP_Configuration& record) const;

    // SIP and preference records.
    bool GetAddressBookEntry(int index, TDLite_SIP_Address_Entry& entry, bool* changed = nullptr) const;
    const TDLite_Address_Book& GetSipAddressBook() const { return AddressBook; }
    TDLite_Local_SIP_User_Record GetLocalSipUser() const { return LocalSipUser; }
    TDLite_SIP_Server_Address_Configuration GetSipServer() const { return SipServer; }
    TDLite_Port_Ranges GetPortRanges() const { return PortRanges; }
    bool SetAddressBookEntry(int index, const TDLite_SIP_Address_Entry& entry);
    bool SetLocalSipUser(const TDLite_Local_SIP_User_Record& record);
    bool SetSipServer(const TDLite_SIP_Server_Address_Configuration& settings);
    bool SetPortRanges(const TDLite_Port_Ranges& ranges);
    bool DecodePortRanges(QByteArrayView wire);
    bool DecodeAlgorithmPreferences(QByteArrayView wire);
    bool DecodeSipLineStates(QByteArrayView wire);
    QByteArray BuildSipServerRecord() const;
    QByteArray BuildPortRangeRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAlgorithmPreferenceRecord() const;

    TDLite_Address_Book AddressBook;
    TDLite_Local_SIP_User_Record LocalSipUser;
    TDLite_SIP_Server_Address_Configuration SipServer;
    TDLite_Port_Ranges PortRanges;
    TDLite_Algorithm_Preferences AlgorithmPreferences;
    TDLite_SIP_Line_States SipLineStates;

    // Unit-side state of the records.
    bool AudioIsType6 = false;
    bool TransmitActiveSent = false; // route 1's enable as last sent or received
    bool ReceiveActiveSent = false;
    std::array<bool, 9> ReportedStreamEnables {}; // receive, then routes 1..8
    bool McuEdited = false;
    bool IPEdited = false;
    bool AudioEdited = false;
    bool AuxEdited = false;
    bool AddressBookEdited = false;
    bool PortRangesEdited = false;
    bool SipServerEdited = false;
    bool LocalSipUserEdited = false;
    // Runs once, after the next system-control record, and is cleared.
    std::function<void()> McuReceivedHandler;

private:
    template <class Configuration> Configuration* Pending(int slot) const;
    template <class Configuration> bool StoreEdit(int slot, const Configuration& record, bool& flag,
        const char* operation);
    bool RefuseEdit(const char* operation) const;
    // Decodes a card record of its slot into a new pending record and the
    // copy as received (current with the record's writes so far); null when
    // dropped.
    template <class Record, class Configuration>
    const Configuration* ReceiveCard(int slot, QByteArrayView wire, const char* what,
        TReceivedRecord<Configuration>& received);
    void RecordReceived(int slot);
    // The edit flag of a card slot's record (null for another slot).
    bool* CardEditFlag(int slot);
    // The front panel shows its apply and revert buttons (an edit is waiting).
    void ShowEditButtons();
    // Every edited card record goes back to the unit's copy as received.
    void DiscardCardEdits();
    // The edited card records whose copy as received is from before the
    // program's last write of the record (an apply since): putting it back
    // would show, and leave pending, what that write changed.
    QList<int> StaleEditedCopies() const;
    TReceivedRecord<TDLite_MCU_Configuration> m_receivedMcu;
    TReceivedRecord<TDLite_IP_Configuration> m_receivedIP;
    TReceivedRecord<TDLite_Audio_Configuration> m_receivedAudio;
    TReceivedRecord<TDLite_Aux_Configuration> m_receivedAux;

public:
    // ---- end of records and pending configurations

public:
    // ---- Message set (DLite_Messages.cpp)
    // The family's reply table: the base rows and the Dunmore Lite types.
    static const TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }

    // Sends a frame of the layout with Payload from byte 8 (zero-filled to
    // the layout's length). NeedsClient: only while the unit's client is
    // open. False when nothing was sent (the reason on the console).
    bool SendMessage(const TMessageLayout& layout, const QByteArray& payload, bool needsClient);

    // Writes of message 5 (pending record, or the record given).
    bool SendMcuRecord();
    bool SendMcuRecord(const TDLite_MCU_Configuration& record);
    // The address of the last system-control record sent (empty: none yet);
    // the unit is reached there after it has taken the write.
    QByteArray SentMcuAddress;
    bool SendIPRecord();
    bool SendAudioRecord();
    bool SendAuxRecord();
    bool RequestIPStatistics();
    bool RequestAddressBookEntry(int slot, int index);
    bool SendAddressBookEntry(int slot, int index);
    // Sends every changed entry 0..15 with the shared progress window;
    // false when refused or the unit went away. The operator's cancel ends
    // the upload (the entries not reached stay changed), asks the unit for
    // its records and refills the connection panel: true.
    bool UploadAddressBook(int slot);
    // Asks for entries 0..21 again.
    void RequestAddressBook();
    bool RequestLocalSipUser(int slot, int n = 0);
    bool SendLocalSipUser(int slot);
    bool SendSipServer(int slot, const TDLite_SIP_Server_Address_Configuration& record);
    bool RequestSipServer(int slot);
    bool SendSipCallCommand(int line, int command);
    bool SendPortRanges(int slot, const TDLite_Port_Ranges& record);
    bool RequestPortRanges(int slot);
    bool SendAlgorithmPreferences(int slot, const TDLite_Algorithm_Preferences& record);
    bool RequestAlgorithmPreferences(int slot);
    void RequestAllConfiguration() override;
    void RequestSipStatus() override;

    // Handlers of the unit's replies (the stream stands behind the header).
    void HandleSlotConfiguration(TDatagramStream& stream);
    void HandleConfigurationAck(TDatagramStream& stream);
    void HandleSipAddressBookEntry(TDatagramStream& stream);
    void HandleLocalSipUsers(TDatagramStream& stream);
    void HandleReply48(TDatagramStream& stream);
    void HandleSipStatistics(TDatagramStream& stream);
    void HandleReply74(TDatagramStream& stream);
    void HandleReply76(TDatagramStream& stream);
    void HandleReply77(TDatagramStream& stream);

private:
    // The reconnect after the unit has taken a system-control write.
    void ReconnectAfterMcuWrite();
    // False (with a console line) when the reply holds fewer than Count
    // bytes after the header.
    bool ReplyHolds(const TDatagramStream& stream, int count, const char* what) const;

public:
    // ---- end of message set

public:
    // ---- Status and alarms (DLite_Status.cpp)
    static constexpr int CardSlots = 10;
    // The 12 bytes kept per card slot from a status reply.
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
    static constexpr int IPSlot = DLiteCards::IPSlot;
    static constexpr int AudioSlot = DLiteCards::AudioSlot;
    static constexpr int AuxSlot = DLiteCards::AuxSlot;
    static constexpr int McuSlot = DLiteCards::McuSlot;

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
    // Adds the feature-word reply (44) to the family's reply table.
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
    // ---- Firmware files (DLite_Firmware.cpp) ----
    // The upload request of the firmware page: which of the four files go,
    // their sizes (0 when not sent) and the folder that holds them.
    struct TFTPFilesRequiredStruct {
        bool BootLoader = false;  // rom.bin
        bool McuImage = false;    // image.bin
        bool XilinxImage = false; // main.bit
        bool DspImage = false;    // dsp.bin
        qint64 BootLoaderSize = 0;
        qint64 McuImageSize = 0;
        qint64 XilinxImageSize = 0;
        qint64 DspImageSize = 0;
        QString Folder;
    };
    // Writes sizes.ini, queues the ticked files and sizes.ini, and sets
    // FirmwareUploadPending (the next fast poll runs the transfer). False
    // with Error when refused: nothing is queued then.
    bool QueueFirmwareUpload(const TFTPFilesRequiredStruct& request, QByteArray* error = nullptr);
    // The fast poll's start of a queued upload: "Connecting to unit...", the
    // transfer ("Uploaded N Bytes"), then FirmwareUploadDone. A failed
    // transfer shows "CRITICAL ERROR : Failed to upload one or more files
    // !!" and leaves the unit running its firmware.
    void RunFirmwareUpload() { m_firmwareUpload.Start(); }
    // "Rebooting Unit ... Please wait", 500 ms, the reboot request (message
    // 6), and the unit's datagrams ignored for 10 s.
    void FirmwareUploadDone() { m_firmwareUpload.Done(); }
    bool FirmwareUploadRunning() const { return m_firmwareUpload.Running(); }
    // How the last upload ended (empty: it succeeded or none ran).
    const QByteArray& FirmwareUploadError() const { return m_firmwareUpload.Error(); }
    // The four files: local name, folder on the unit and sizes.ini key.
    static const QList<TFolderFirmwareUpload::TFileKind>& FirmwareFiles();

private:
    void ShowFirmwareUploadText(const QByteArray& text);
    TFolderFirmwareUpload m_firmwareUpload { *this, FirmwareUploadPending,
        [this](const QByteArray& text) { ShowFirmwareUploadText(text); } };

public:
    // ---- end firmware files ----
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
    // The model's alarm categories are not edited from the program.
    bool AlarmsConfigurable() override { return false; }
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
    // The pop-up menu also identifies the unit (before "Reboot...").
    void BuildPopupMenu() override;

    // The memory of the IP statistics: the last four rates of each kind
    // (0 receive, 1 transmit, 2 aux receive, 3 aux transmit).
    static constexpr int RateKinds = 4;
    static constexpr int RateDepth = 4;
    using TRateHistory = std::array<std::array<double, RateDepth>, RateKinds>;
    // A rate without a sample (an empty place in the history, no average).
    static constexpr double NoRate = std::numeric_limits<double>::quiet_NaN();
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

public:
    // ---- Configuration checks and IP statistics (DLite_Checks.cpp, DLite_Statistics.cpp)
    // The texts of the window's packet-size list for an audio record and a
    // receive latency, with the unit's feature bits 7 ("Auto" first) and 8
    // (the larger smallest sizes). A bandwidth code without a rate is named
    // on the console and offers the unrated sizes.
    QList<QByteArray> FillPacketSizes(const TDLite_Audio_Configuration& audio, int latencyMs) const;
    // The commit's checks of the pending records. With ShowMessages the
    // failure is shown (and beeped where the check says) through the
    // unit's commit prompt; Error holds the text, empty when valid.
    bool ValidateIPConfiguration(const TDLite_IP_Configuration& record, bool showMessages, QByteArray& error);
    bool ValidateMcuConfiguration(const TDLite_MCU_Configuration& record, bool showMessages, QByteArray& error);
    bool ValidateSipUsers(QByteArray& error) const;
    static bool DspAuxBaudRateValid(const TDLite_Aux_Configuration& aux);

    // Message 8: read in the layout of the unit's feature word, kept as the
    // last-known counters and rate samples, and turned into the page's texts.
    void HandleIPStatistics(TDatagramStream& stream);
    // Adds the statistics reply (8) to the family's reply table.
    static void AddStatisticsReplies(TUnit_Reply_Table& table);
    // What the Performance Monitoring page shows (DLite_Statistics.h); null
    // before the first reply.
    struct TIPStatisticsPage;
    const TIPStatisticsPage* IPStatisticsPage() const { return m_ipStatisticsPage.get(); }
    // The receive buffer sizes the bars are scaled by (the audio one as the
    // last reply gave it).
    static constexpr int InitialAuxBufferSize = 4800;
    int AudioBufferSize = 0;
    int AuxBufferSize = InitialAuxBufferSize;
    // A window opening on the unit, or bound to it, starts the two bars from
    // these again; the rate histories and previous counters stay.
    void ResetBufferScales()
    {
        AudioBufferSize = 0;
        AuxBufferSize = InitialAuxBufferSize;
    }

Q_SIGNALS:
    // A statistics reply was read; IPStatisticsPage() holds its texts.
    void IPStatisticsReceived();

private:
    std::shared_ptr<const TIPStatisticsPage> m_ipStatisticsPage;
    // The last console note on a reply's length (repeats are not written).
    QByteArray m_statisticsNote;

public:
    // ---- end of configuration checks and IP statistics

public:
    // ---- Apply and revert (DLite_Commit.cpp)
    // The front panel's apply (and Ctrl+Shift+C) and revert (and
    // Ctrl+Shift+R) with the unit's own host; see DLite_Commit.h.
    void CommitConfiguration(bool confirm) override;
    void RefreshSlot(int slot) override;
    void ConfigHotKey(bool commit) override;
    TDLite_Commit_Outcome CommitWith(bool confirm, TDLite_Commit_Host& host);
    // False when refused (read-only, or an apply or revert runs).
    bool RevertWith(TDLite_Commit_Host& host);
    // The SIP services (DLite_Sip.h).
    ISipUnitOperations* SipOperations() override { return &m_sip; }
    TDLite_Sip& Sip() { return m_sip; }
    // Replaces the pending IP record without an edit flag (the SIP route
    // the SIP services send).
    void StorePendingIP(const TDLite_IP_Configuration& record);
    // Replace a pending card record without an edit flag or the modified
    // mark (the factory defaults, sent at once); false while none is held.
    bool StorePending(const TDLite_MCU_Configuration& record);
    bool StorePending(const TDLite_IP_Configuration& record);
    bool StorePending(const TDLite_Audio_Configuration& record);
    bool StorePending(const TDLite_Aux_Configuration& record);
    // Any of the eight edit flags is set.
    bool AnyEdited() const;

private:
    TDLite_Sip m_sip { *this };

public:
    // ---- end of apply and revert

public:
    // ---- Window, fill and lock-out (DLite_View.cpp)
    // The one window of the family (null while none exists); it shows one
    // unit at a time.
    static IDLite_View* UnitWindow();
    static void SetUnitWindow(IDLite_View* window);
    // The window while it shows this unit (null otherwise).
    IDLite_View* FamilyView() const;
    void CreateUnitWindow() override;
    void ShowView() override;
    void HideView() override;
    void CloseView() override;
    bool IsViewOpen() const override { return WindowBound; }
    bool IsSlotOccupied(int slot) override;
    void ShowSlotPanel(int slot, int page);
    void FastPoll() override;
    bool FastPollIdle() const override;
    void RemoteLockDetected() override;
    // The window's close query and its close.
    void WindowClosing(bool autoRefreshTicked);
    void UnitWindowClose();
    // A record of Slot arrived: the panel that shows it is filled again.
    void RecordShown(int slot);
    // The feature word arrived: the features box and the system panel.
    void FeatureWordArrived();
    // The fills: each sets Configuration_Loading while it runs and clears it
    // however it ends; an error stops it with a console line naming the
    // record and the step.
    void FillMcuPanel();
    void FillIPPanel();
    void FillAudioPanel();
    void FillAuxPanel();
    void FillPortRanges();
    void ShowSipLineStates();
    void CreateFrontPanelTile();
    // The rules of the window's record pages (what a record shows and the
    // unit offers), asked by their rows; no window needed.
    // What the IP panel shows and offers. The IP modes the unit offers
    // ("IP"; "IP (Legacy)" with feature bit 11; "SIP" with bit 7) and the
    // record's (empty: none).
    QStringList IPModeNames() const;
    static QString IPModeName(const TDLite_IP_Configuration& ip);
    // Route 1's SIP user list: the named address-book entries 0..15, and
    // route 1's own entry when it lies beyond them (kept in SipUserEntries).
    const QList<int>& RefreshSipUserEntries(const TDLite_IP_Configuration& ip);
    // Routes 2 to 8 in IP mode with the feature; the locked unicast without
    // multicast reception, with the feature; the remote receiver's hardware
    // when it is not detected or reception is multicast.
    bool MultipleUnicastShown(const TDLite_IP_Configuration& ip) const;
    bool LockedUnicastShown(const TDLite_IP_Configuration& ip) const;
    static bool RemoteRxHardwareShown(const TDLite_IP_Configuration& ip);
    // The SIP settings and the DNS addresses (feature bit 7).
    bool SipSettingsShown() const { return FeatureBit(7); }
    // The unit's statistics may be reset by this user.
    bool StatisticsResetOffered() const;
    // What the aux panel shows and offers, for its rows' rules. The aux
    // record as shown: without a feature word the unit works in remote
    // relay mode without embedded control (the pending record keeps what
    // the unit sent).
    TDLite_Aux_Configuration AuxAsShown(const TDLite_Aux_Configuration& aux) const;
    // The aux data choice takes input with feature bit 0 while no stream is
    // reported on; its embedded item while the audio record's algorithm is
    // no linear one.
    bool AuxDataChoiceOffered() const;
    bool EmbeddedAuxDataOffered() const;
    // The remote-control choice takes input with a feature word while no
    // stream is reported on; its embedded item with feature bit 0 too.
    bool RemoteControlChoiceOffered() const;
    bool EmbeddedRemoteControlOffered() const;
    // The relay alarm list's item of an alarm code: an empty item, then the
    // alarm types in order; an unknown code is the empty item.
    static int RelayAlarmItem(int code);
    // What the audio panel shows and offers. The algorithms the unit
    // offers ("Enhanced qel-X 16 bit", ...; linear PCM with feature bit 2).
    QStringList AlgorithmNames() const;
    // The bandwidth list's item of the record's code (-1: none).
    static int BandwidthItem(const TDLite_Audio_Configuration& audio);
    // "Codec Type : ..." of the record's card type (empty: none known).
    static QString CodecTypeText(const TDLite_Audio_Configuration& audio);
    // A digital card (types 1 to 3), and the digital input and reference
    // alarms, which only an encoder or duplex digital card raises.
    static bool DigitalCard(const TDLite_Audio_Configuration& audio);
    static bool DigitalAlarmsApply(const TDLite_Audio_Configuration& audio);
    // The alarm pictures of the audio card: off (detection off), OK or
    // failed (the status bit), and whether the "disabled" picture shows.
    enum class TAlarmPicture { Off, Ok, Failed };
    struct TAudioAlarmPictures {
        TAlarmPicture LeftInput, RightInput, LeftOutput, RightOutput, AutoSync, DigitalInput, Reference;
    };
    TAudioAlarmPictures AudioAlarmPictures(const TDLite_Audio_Configuration& audio) const;
    // The open window's packet-size list rebuilt for the pending audio
    // record and receive latency, whichever panel is shown; false (nothing
    // done) without a window or either record.
    bool RefreshPacketSizes();
    // A status reply was stored: the open window's lamps follow.
    void ShowStatusInWindow();
    // The system-control record's firmware is older than the window serves.
    bool FirmwareTooOld() const;
    static constexpr const char* VersionWarning
        = "Warning - This GUI only supports contact with Zenthars's with MCU Version 1.32 or later. Please upgrade "
          "the MCU using the previous/correct GUI before using this GUI to contact the MCU!";
    // Route 1's SIP user list: the address-book entry of each item.
    QList<int> SipUserEntries;
    // Fast polls left in the IP reconfiguration countdown.
    int IPReconfigCountdown = 0;
    static constexpr int ReconfigCountdownPolls = 50;
    // The page last chosen on the window (reported in the view parameters).
    int RequestedPage = -1;
    // The statistics interval the window opens with: [Zenthar]
    // PerformanceMonitoringUpdateTimerInterval, else StatisticsInterval.
    int ConfiguredStatisticsInterval() const;

private:
    // Runs a fill under Configuration_Loading; Step names where it is.
    void RunFill(const char* record, const std::function<void(const char*& step)>& fill);

public:
    // ---- end of window, fill and lock-out
};
