#pragma once
// TKova: the card-based Kova chassis as a unit object. One object stands for
// one rack: the status records of slots 0-9, the card model with the
// configuration record of each fitted card, the IP card
// tables of slots 7 and 8, the thirty preset names and the emulated card
// types. The status reply refreshes the records on every reply and reports
// the card alarms to the Current Alarms list on every sixth reply, whether
// or not the rack's window is open.
//
// The object holds no widgets. What it shows goes through TKova_View, which
// the configuration window (TKova_Form) implements while open. Subsystems
// that watch every unit's status replies listen through the base class's
// StatusObservers().
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Emulator.h"
#include "kova/Kova_Commit.h"
#include "kova/Kova_Messages.h"
#include "stores/PktQObj.h"
#include "base/Unit_Model_Base.h"
#include "base/Unit_View.h"

#include <QDateTime>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class TUnit_Factory;
class TKova;
class TKova_Sip;

// The status panels of the configuration window, one per card kind.
enum class TKova_Status_Panel { MCU, E1T1, IPTransport, Codec, Aux10Ch, Aux5Ch, Voice, JPEG2000 };

// The ten wire records of one status reply as received (20 bytes each).
using TKova_Wire_Status = std::array<uint8_t, 200>;

// What an IP card sent that its panel shows when that card is selected.
enum class TKova_IP_Event {
    StreamEntry,     // a stream table entry (a burst is drawn once, later)
    Statistics,      // a burst of per-stream statistics has been stored
    PingResult,      // a ping poll reply
    PortRanges,      // the dynamic port ranges
    SapSessions,     // a SAP session entry
    StreamAlarms,    // the per-stream alarm bytes
    Configuration,   // the card's records changed (configuration, features, SIP server, commit)
    SipStatistics,   // the SIP call states of the card's streams
};

enum class TKova_Upload_Outcome { NotSent, Cancelled, Sent };

// What a Kova rack asks of its open configuration window and front panel
// beyond what every unit asks (IUnit_View). A configuration reply there is
// a card's, the control card's preset state or, with CountersOnly, an E1/T1
// card's performance counters.
class TKova_View : public virtual IUnit_View {
public:
    // The slot of the front panel's selected tile (0: none selected).
    virtual int SelectedSlot() const = 0;
    // Selects a tile; the window shows that card's panel.
    virtual void SelectSlot(int slot) = 0;
    // The front panel's phase lock of slots 1-3 is on.
    virtual bool PhaseLockOn() const { return false; }
    // Shows the status page of a card panel from the unit's records, when
    // the window shows that slot (MCU: slot 9).
    virtual void ShowStatus(TKova_Status_Panel, int /*slot*/) { }
    // The front panel's own copy of the wire records; it repaints.
    virtual void StatusReceived(const TKova_Wire_Status&) { }
    virtual void SetAutoClearAlarms(bool) { }
    // A card has gone: the panel forgets its block and, when its tile was
    // selected, selects the control card.
    virtual void CardRemoved(int /*slot*/) { }
    virtual void RedrawTile(int /*slot*/) { }
    virtual void SetPhaseLockEnabled(bool) { }
    virtual void PresetNamesRetrievedChanged() { }
    // An edit marked the slot changed: its configure and revert buttons
    // are shown over its tile.
    virtual void ShowSlotButtons(int /*slot*/) { }
    // The slot's settings were sent or refreshed: its buttons go.
    virtual void HideSlotButtons(int /*slot*/) { }
    // An IP card (slot 7 or 8) sent something its panel shows.
    virtual void IPCardEvent(TKova_IP_Event, int /*slot*/) { }
};

class TKova : public TUnitModelBase, public TKova_Card_Model_Host {
    Q_OBJECT
public:
    static constexpr int AlarmReportPeriod = 5;   // the countdown runs 5 .. 0
    static constexpr int PresetNameRequestLimit = 3;
    static constexpr int ReRequestPeriod = 3;     // fast polls between table re-requests
    static constexpr int CardResultPeriod = 20;   // fast polls between card result requests

    explicit TKova(QObject* owner);
    ~TKova() override;

    // Initialisation by the unit factory: keeps the rack's unit-log store,
    // then the base initialisation.

    // ---- Card kinds (need no object) ---------------------------------------
    static bool IsCodecCardType(quint8 code) { return TKova_Card_Model::IsCodecCardType(code); }
    static bool IsE1T1CardType(quint8 code) { return TKova_Card_Model::IsE1T1CardType(code); }
    static bool IsIPCardType(quint8 code) { return TKova_Card_Model::IsIPCardType(code); }
    static bool IsAuxCardType(quint8 code) { return TKova_Card_Model::IsAuxCardType(code); }
    static bool IsVoiceCardType(quint8 code) { return TKova_Card_Model::IsVoiceCardType(code); }
    // Sets Text to the display name; leaves it unchanged for a code without one.
    static void GetCardTypeName(quint8 code, QByteArray& text) { TKova_Card_Model::GetCardTypeName(code, text); }

    // ---- Card model ----------------------------------------------------------
    TKova_Card_Model& Model() { return m_model; }
    const TKova_Card_Model& Model() const { return m_model; }
    bool IsCardPresent(int slot) const { return m_model.IsCardPresent(slot); }
    quint8 GetCardType(int slot) const { return m_model.GetCardType(slot); }
    bool CardSpecificAlarmsEnabled() const { return m_model.CardSpecificAlarmsEnabled(); }
    // The non-const one makes the slot's tables (see TKova_Card_Model).
    TKova_IP_Tables& IPTables(int slot) { return m_model.IPTables(slot); }
    const TKova_IP_Tables& IPTables(int slot) const { return m_model.IPTables(slot); }
    QByteArray GetPresetName(int n) const { return m_model.GetPresetName(n); }
    void SetPresetName(int n, const QByteArray& text) { m_model.SetPresetName(n, text); }

    // Emulated card types of slots 1-8.
    QByteArray GetEmulatedCardsText() const override { return m_model.GetEmulatedCardsText(); }
    void SetEmulatedCardsText(const QByteArray& text) override { m_model.SetEmulatedCardsText(text); }
    QList<TNodeMark> NodeMarks() const override;
    static constexpr const char* InBandMarkPicture = "Inband Icon - Next Tx - 32x32.bmp";
    static constexpr int InBandMarkSize = 32;
    // The in-band serial number as the node and the caption show it: the
    // last eight digits, zero-padded.
    QByteArray InBandSerialText() const;
    void SetEmulatedCardType(int slot, int type) override { m_model.SetEmulatedCardType(slot, type); }
    void SetEmulatedAuthentication(bool on) override { EmulatedAuthentication = on ? 1 : 0; }
    quint8 EmulatedCardType(int slot) const { return m_model.EmulatedCardType(slot); }

    // ---- Status reply ----------------------------------------------------------
    void HandleStatusReply(TDatagramStream& stream) override;
    // Decodes one status reply payload into the records. Answers false, with
    // the reason, for a payload whose length is not a multiple of 10 and of 4;
    // nothing is changed then.
    bool ParseStatusPayload(QByteArrayView payload, TKova_Wire_Status& wire, QByteArray& error);
    int AlarmReportCountdown() const { return m_alarmReportCountdown; }
    quint16 LastIPStatusWord(int slot) const;   // slots 7 and 8
    quint16 LastGpiWord(int slot) const;        // slots 7 and 8
    void SetLastGpiWord(int slot, quint16 word);

    // The status panels: each reports its card's alarm conditions while the
    // countdown is 0, and shows its status page when a window is open.
    void ShowMCUStatus();
    void ShowE1T1Status(int slot);
    void ShowIPTransportStatus(int slot);
    void ShowCodecStatus(int slot);
    void ShowAux10ChIOCardStatus(int slot);
    void ShowAux5ChIOCardStatus(int slot);
    void ShowVoiceCardStatus(int slot);
    void ShowJPEG2000Status(int slot);

    // ---- Configuration reply (message 3) ---------------------------------------
    void HandleSlotConfiguration(TDatagramStream& stream);
    // Stores one slot's configuration block; false (and a console line) when
    // the slot, card type or block is refused.
    bool StoreSlotConfiguration(int slot, QByteArrayView block);
    TKova_Decode_Context DecodeContext(int slot) const;
    TKova_Encode_Context EncodeContext(int slot) const;
    // Message 5 with the slot's record; false when the slot has none.
    bool SendCardConfiguration(int slot);

    // ---- Card reset, IP table resets, unit log ---------------------------------
    // Message 6 (bytes 6-7 01 00), only while the unit's client is open.
    void ResetCard(int slot);
    // Slots 7 and 8: the received marks and count go; for a fitted IP card
    // the table is incomplete again, so the fast poll asks for it anew.
    void ResetStreamTable(int slot);
    void ResetSipAddressBook(int slot);
    bool HoldsIPCard(int slot) const;
    void ClearStreamStatusTables();
    bool SendsInBandLog() const override { return true; }
    bool RefreshUnitLog() override;
    // Streams of an IP card and slot maps of an E1/T1 card in the transport
    // slots 7 and 8, each only while a card is fitted and running
    // (Kova_Active_Connections.cpp).
    TConnectionKinds ActiveConnectionKinds() override;

    // ---- Fast poll state ---------------------------------------------------------
    int StreamReRequestCountdown() const { return m_reRequestCountdown; }
    void SetStreamReRequestCountdown(int v)
    {
        Wake();
        m_reRequestCountdown = v;
    }
    void SetCardResultPoll(int slot, int countdown)
    {
        Wake();
        m_cardResultSlot = slot;
        m_cardResultCountdown = countdown;
    }
    int CardResultSlot() const { return m_cardResultSlot; }
    int CardResultCountdown() const { return m_cardResultCountdown; }
    void SetIPStatisticsCountdown(int v)
    {
        Wake();
        m_ipStatsCountdown = v;
    }
    void SetPingPoll(int slot, bool on);    // slots 7 and 8
    bool PingPoll(int slot) const;
    bool StreamUploadActive = false;
    bool RefreshDeferred = false;

    // Fast poll requests (8- to 10-byte frames).
    void RequestCardConfiguration(int slot) { RequestSlotConfiguration(slot); }
    void RequestStreamEntry(int slot, int index);           // message 10
    void RequestCardResult(int slot);                       // message 13
    void RequestSipAddressBookEntry(int slot, int index);   // message 40
    void RequestPresetNames();                              // message 57
    void RequestPingResult(int slot);                       // message 66

    // ---- Rack clock, delayed message -----------------------------------------------
    QDateTime UnitTime() const { return m_unitTime; }
    QDateTime UnitTimeArrived() const { return m_unitTimeArrived; }
    void ShowDelayedMessage(const QByteArray& text);

    // ---- View ---------------------------------------------------------------------
    // The base class holds the view; a Kova view is also kept typed.
    void AttachView(IUnit_View* view) override;
    void DetachView(IUnit_View* view) override;
    TKova_View* View() const { return m_kovaView; }
    // Closing the view also closes the time-slot editor open for the unit,
    // through the hook the editor's window installs.
    void CloseView() override;
    static std::function<void(TKova& unit)>& CloseTSAEditor();

    // ---- Card status records (slots 0..9) -----------------------------------------
    TKova_Card_Status GetCardSlotRecord(int slot) const;
    TKova_Card_Status& CardStatus(int slot);
    TKova_Card_Status_Records& CardStatusRecords() { return m_cardStatus; }
    const TKova_Card_Status_Records& CardStatusRecords() const { return m_cardStatus; }
    quint8 SlotPresence(int slot) const override { return m_cardStatus[size_t(slot)].Present; }
    // The control card's flags.
    quint8 UnitStatusFlags() const override { return m_cardStatus[9].StatusFlags; }
    bool ReadOnlyShown() const override { return ReadOnlyView(); }

    // ---- Alarm catalogue and grading ------------------------------------------------
    int GetAlarmTypeCount() override;
    void GetAlarmType(int index, TAlarmType& type) override;
    bool GetAlarmGradingLists(TAlarmCategoryLists& lists) const override;
    // The control card's three alarm category lists (critical, major,
    // minor). Without its configuration the getters ask the rack for it and
    // answer false; the setters show a message and answer false. The setters
    // store twenty codes per list (codes missing from a shorter list become
    // 0) and commit the control card with confirmation.
    bool GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor) override;
    bool GetAlarmCategoryListsWide(QList<quint16>& critical, QList<quint16>& major, QList<quint16>& minor) override;
    bool SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor) override;
    bool SetAlarmCategoryListsWide(const QList<quint16>& critical, const QList<quint16>& major,
        const QList<quint16>& minor) override;
    static constexpr const char* AlarmsUnavailableText
        = "Could not set alarms, the selected unit is no longer available.";

    // ---- Overrides of the base class ----------------------------------------------------
    // The base menu with its reboot naming the control card, then the
    // presets (their submenus come with the presets), offline preset
    // storage and the automatic backup groups.
    void BuildPopupMenu() override;
    // The preset and backup-group items (Kova_Presets_Menu.cpp): "Presets..."
    // opens the save, recall and apply submenus; "Manage Auto-Backup
    // Groups..." stays greyed while the program has no group window.
    bool ModelMenuItemEnabled(const QByteArray& caption) override;
    QList<TUnitMenuItem> ModelSubMenu(const QByteArray& caption) override;
    void RunModelMenuItem(const QByteArray& id, IUnitMenuHost& host) override;
    void SetBasicView(bool value) override;
    void SetAutoClearAlarms(bool value) override;
    void DescriptionChanged() override;
    void GetConfiguredIPAddress(QByteArray& text) override;
    void ConnectionRestored() override;
    void UnitTimeReceived(const QDateTime& time) override;
    void CardRemoved(int slot) override;
    bool CanReboot(QByteArray& reason) override;
    void GetLogCodeDescription(int code, QByteArray& text) override;
    void GetLogCodeName(int code, QByteArray& text) override;
    quint8 GetLogCodeSeverity(int code) override;
    void FastPoll() override;
    bool FastPollIdle() const override;
    // The view's opening starts the IP cards' tables afresh.
    void CreateUnitWindow() override;
    int GetSelectedSlot() override;
    bool AlarmsConfigurable() override { return true; }
    bool LogFeatureFlag() override { return HasFeature(9, 54); }
    // The rack asks for a digest sign-in: the control card has feature 55
    // and its configuration carries the sign-in flag.
    bool RequiresAuthentication() override;
    // The control card's clock is set by NTP (false until its configuration
    // has arrived).
    bool IsUsingNtp() override;
    bool CanJoinAutoBackupGroup() override { return true; }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Kova"; }
    int AutoBackupGroup() const override { return m_autoBackupGroup; }
    void SetAutoBackupGroup(int group) override { m_autoBackupGroup = group; }
    // Preset recalled by the backup switching (0 = none).
    qint32 BackupHoldPreset = 0;

    // ---- Card model host -------------------------------------------------------------------
    bool HasFrontPanel() const override { return m_view != nullptr; }
    int SelectedSlot() const override;
    void RedrawTile(int slot) override;
    void SetModified() override { SetModifiedFlag(true); }
    // The unit's own setter stays in sight beside the card model's.
    using TAbstractQelUnit::SetModified;
    void SetPhaseLockEnabled(bool on) override;
    void PresetNamesRetrievedChanged() override;

    // ---- Message set, commit and emulator -----------------------------------------------
    // Requests (each builds its datagram and sends it; none waits for a reply
    // unless said).
    void RefreshUnitTime();                                  // message 1
    void UpdateUnitTime();                                   // message 4, from KovaTime
    void RebootCard(int slot);                               // message 6, word 00 01
    void ClearAlarms();                                      // message 7
    void ReprogramCard(int slot);                            // message 12
    void RequestUnitLog();                                   // message 14
    void RequestIPQuickStatistics(int slot);                 // message 18
    void ClearIPPerformanceStatistics(int slot);             // message 19 (-1: the selected slot)
    void RequestStreamAlarms(int slot);                      // message 20
    void RequestLocalSipUser(int slot, int index);           // message 45
    void UploadLocalSipUsers(int slot);                      // message 46, six times
    void UploadSipServerAddress(int slot);                   // message 47
    void RequestSipServerAddress(int slot);                  // message 48
    void SendSipCallCommand(int slot, int stream, int command); // message 49
    void RequestPresetState();                               // message 52
    void SendCommitEnd();                                    // message 53
    void RestorePrimary();                                   // message 55
    void RecallPreset(int preset);                           // message 56
    void UploadPresetNames();                                // message 58
    void SendAuxRelayStates(int slot, quint8 bits);          // message 59
    void RequestStreamStatisticsEntry(int slot, int stream); // message 62
    void RequestStreamStatistics(int slot, bool forced);     // message 62 for the enabled streams
    void PingFromIPCard(int slot, const TKova_Ping_Request& request); // message 63
    void RelockClockSource(int slot);                        // message 65
    void RequestSapSessions(int slot, int index);            // message 71
    void UploadPortRanges(int slot);                         // message 73
    void RequestPortRanges(int slot);                        // message 74
    void UploadAlgorithmPreferences(int slot, int list);     // message 75
    void RequestAlgorithmPreferences(int slot, int list);    // message 77
    void RequestE1T1PerformanceStatistics(int slot, int line); // message 78
    void SendUnitPassword(const QByteArray& text);           // message 103
    void ClearE1T1PerformanceStatistics(int slot);           // message 5 twice (-1: the selected slot)

    // Multi-message operations. The uploads and the commit never run twice
    // at once on one unit: a second start while one runs is refused (console
    // line) and answers false.
    // The stream table upload: NotSent when it was refused or stopped by an
    // error or the unit's deletion; Cancelled when the operator stopped it
    // on the progress window (the unit then reads its whole configuration
    // again).
    TKova_Upload_Outcome UploadStreamTable(int slot);
    bool UploadSipAddressBook(int slot);
    void RevertStreamTable();
    void RefreshSlot(int slot) override;
    void RequestAllConfiguration() override;
    // Factory defaults written into the cards' records and sent to the
    // rack: the audio codecs of slots 1-6, the E1/T1 cards of slots 7-8
    // (their performance counters cleared), the rack clock, the control
    // card and the thirty preset names, with the event queue served before
    // each card and 25 ms between the blocks. Other card kinds keep their
    // settings (console line). Refused while another transfer runs.
    void RestoreDefaults() override;
    static constexpr int RestorePauseMs = 25;
    // Commits the slot selected on the front panel.
    void CommitConfiguration(bool confirm) override;
    TKova_Commit_Outcome CommitConfiguration(int slot, bool confirm);
    static constexpr const char* TransferOperation = "Kova configuration transfer";

    // Replies: the rack's reply table (the base rows and the rack's own
    // message types, each with its handler below).
    static TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }
    void HandleConfigurationAck(TDatagramStream& stream);      // 5
    void HandleReply9(TDatagramStream& stream);                // 9
    void HandleStreamTableEntry(TDatagramStream& stream);      // 10
    void HandleReprogramProgress(TDatagramStream& stream) override;     // 12
    void HandleReprogramResult(TDatagramStream& stream) override;       // 13
    void HandleSlotConfigurationPatch(TDatagramStream& stream); // 18
    void HandleReply20(TDatagramStream& stream);               // 20
    void HandleSipAddressBookEntry(TDatagramStream& stream);   // 40
    void HandleAlarmBits(TDatagramStream& stream);             // 44
    void HandleLocalSipUsers(TDatagramStream& stream);         // 45
    void HandleReply48(TDatagramStream& stream);               // 48
    void HandleMcuConfiguration(TDatagramStream& stream);      // 52
    void HandlePresetNames(TDatagramStream& stream);           // 57
    void HandleSipStatistics(TDatagramStream& stream);         // 60
    void HandleReply62(TDatagramStream& stream);               // 62
    void HandlePingReply(TDatagramStream& stream);             // 66
    void HandleSapSessions(TDatagramStream& stream);           // 71
    void HandleReply74(TDatagramStream& stream);               // 74
    void HandleReply76(TDatagramStream& stream);               // 76
    void HandleReply77(TDatagramStream& stream);               // 77
    void HandleReply78(TDatagramStream& stream);               // 78
    void HandleAlgorithmRenegotiationFailed(TDatagramStream& stream); // 98

    // State the replies keep.
    qint32 PresetSwitchingEnabled() const { return m_presetState[0]; }
    qint32 ActivePreset() const { return m_presetState[1]; }
    // Recalls of BackupHoldPreset sent again on preset-state replies that
    // report another preset, at most this many times in a row.
    static constexpr int PresetRecallRetryLimit = 5;
    int PresetRecallRetries() const { return m_presetRecallRetries; }
    const std::array<quint8, 32>& StreamAlarmStates(int slot) const { return m_streamAlarms[IPIndex(slot)]; }
    const TKova_Ping_Result& PingResult(int slot) const { return m_pingResults[IPIndex(slot)]; }
    const TKova_E1T1_Counters& E1T1PerformanceCounters(int slot, int line) const
    {
        return m_e1t1Counters[IPIndex(slot)][size_t(line == 2 ? 1 : 0)];
    }
    // The SIP server record of an IP slot with its password text.
    TKova_Sip_Server_Record SipServerRecord(int slot) const;
    QByteArray SipServerPassword(int slot) const { return m_sipServerPasswords[IPIndex(slot)]; }
    void SetSipServerPassword(int slot, const QByteArray& text) { m_sipServerPasswords[IPIndex(slot)] = text; }
    // Filled by the configuration decode: the IP card's bus assignment byte
    // and the unit name as the rack last sent them (the commit compares).
    std::array<quint8, 2> ReceivedIPBusAssignment {};
    QByteArray ReceivedUnitName;
    // What the window supplies to the commit (no window: no errors).
    std::function<QByteArrayList(int slot)> SipUserNameErrors;
    std::function<QByteArrayList(int slot)> PortRangeErrors;
    // (The open window asks the commit's questions through the base's
    // OnCommitPrompt.)
    // The card reprogramming dialog and the batch firmware update.
    static std::function<void(TKova* unit, int slot, int status, int attempt, int percent)> OnCardResult;

    // ---- SIP (Kova_Sip.h) -------------------------------------------------------------
    ISipUnitOperations* SipOperations() override;
    TKova_Sip& Sip() { return *m_sip; }
    void RequestSipStatus() override;
    void HandleReply14(quint16 length, TDatagramStream& stream) override; // the rack's event log records
    // The name of a codec card's current algorithm ("Unknown" when none).
    static void GetCodecAlgorithmName(const TKova_Codec_Configuration& codec, QByteArray& text);

    // The emulated rack that answers while the unit's address begins "127.".
    void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;
    TKova_Emulator& Emulator() { return m_emulator; }
    quint8 EmulatedAuthentication = 0;

private:
    friend class TKova_Sip;
    std::unique_ptr<TKova_Sip> m_sip;
    void ReportSlotAlarm(int slot, const QByteArray& slotName, int code, const QByteArray& text, bool raised);
    // Stores new alarm category lists into the control card's record and
    // commits it with confirmation; false (with a message) without one.
    bool CommitAlarmCategoryLists(const std::function<void(TKova_MCU_Configuration&)>& store);
    bool ReportingAlarms() const { return m_alarmReportCountdown == 0; }
    void ShowIOCardStatus(TKova_Status_Panel panel, int slot, bool wrongCardAlarm);
    void SendShort(quint8 type, quint8 word6, quint8 word7, std::initializer_list<quint8> payload);
    // The name the control card reports: kept for the commit and, when it is
    // not empty, the unit's short description.
    void TakeUnitName(const QByteArray& name);
    // After a block is stored: the codec card's MPEG feature (1) and the
    // 5-channel aux card's relay feature (0) follow its record and the
    // control card's firmware version.
    void DeriveCardFeatures(int slot);

    // Message set, commit and emulator.
    static size_t IPIndex(int slot) { return slot == 7 ? 0 : 1; }
    TKova_Upload_Outcome RunStreamTableUpload(int slot);
    bool RunSipAddressBookUpload(int slot);
    // After Cancel on an upload's progress window: half a second, the whole
    // unit asked for again, Steps of 10 ms, the IP panel filled again.
    void ReadRackAfterCancelledUpload(int slot, int steps);
    void RequestStreamEntryAgain(int slot, int index);
    TKova_Route_Context RouteContext(int slot) const;
    bool WaitSteps(int count); // false: the unit was deleted meanwhile
    std::array<qint32, 2> m_presetState {};
    int m_presetRecallRetries = 0;
    bool m_refreshQueued = false;
    qint32 m_refusedRecall = 0;
    std::array<std::array<quint8, 32>, 2> m_streamAlarms {};
    std::array<TKova_Ping_Result, 2> m_pingResults {};
    std::array<std::array<TKova_E1T1_Counters, 2>, 2> m_e1t1Counters {};
    std::array<QByteArray, 2> m_sipServerPasswords;
    TKova_Emulator m_emulator;

    TKova_Card_Model m_model;
    TPktQObj m_packetQueue;
    TKova_View* m_kovaView = nullptr;
    TKova_Card_Status_Records m_cardStatus {};
    int m_autoBackupGroup = -1;

    int m_alarmReportCountdown = AlarmReportPeriod;
    // The alarm reports of the status reply being handled: they reach the
    // Current Alarms list together.
    struct TAlarmBatch {
        std::array<TUnitAlarmReport, 160> Reports {};
        int Count = 0;
    };
    TAlarmBatch* m_alarmBatch = nullptr;
    void FlushAlarmBatch();
    std::array<quint16, 2> m_lastIPStatusWord{};  // slots 7, 8
    std::array<quint16, 2> m_lastGpiWord{};       // slots 7, 8
    std::array<bool, 2> m_pingPoll{};             // slots 7, 8

    // The table re-requests of the fast poll: 0, 1 the stream tables of
    // slots 7 and 8, 2, 3 their address books; the turn is the step owed
    // the countdown's next zero.
    static constexpr int ReRequestSteps = 4;
    bool ReRequestStepDue(int step) const;
    int NextReRequestStep() const;
    int m_reRequestCountdown = 0;
    int m_reRequestTurn = 0;
    int m_cardResultSlot = 0;
    int m_cardResultCountdown = 0;
    int m_ipStatsCountdown = 0;

    QDateTime m_unitTime;
    QDateTime m_unitTimeArrived;
    QByteArray m_delayedText;
    std::unique_ptr<QTimer> m_delayedTimer;
};
