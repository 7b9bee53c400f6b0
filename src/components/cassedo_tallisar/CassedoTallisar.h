#pragma once
// TCassedoTallisar: the four ISDN/IP codec models (Tallisar, Cassedo,
// Pellaro, Mivane). One class serves all four; the model is the unit type
// given at construction.
//
// The unit holds its card records (MCU, IP card, codec, aux) in holders
// that are replaced whole, its presets and SIP data, the feature words the
// firmware announces (the capability queries read them), the section flags
// of what the operator edited; its Messages() build every request and command
// of the family (CassedoTallisar_Messages.h). Nothing here holds a widget.
#include "base/Received_Record.h"
#include "base/Unit_Model_Base.h"
#include "cassedo_tallisar/CassedoTallisar_Capabilities.h"
#include "cassedo_tallisar/CassedoTallisar_Emulator.h"
#include "cassedo_tallisar/CassedoTallisar_Messages.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"
#include "cassedo_tallisar/CassedoTallisar_Reply_State.h"
#include "cassedo_tallisar/CassedoTallisar_Sip.h"
#include "cassedo_tallisar/CassedoTallisar_View.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QTimer>

#include <bitset>
#include <functional>
#include <memory>

class IUnitUploadProgress;
class TCassedoTallisar_Presets;
class IUnitMenuHost;

class TAlgoPrefCollection;
class TCassedoTallisar_Wizard;
class TCassedoTallisar_Notify;
class TCassedoTallisar_Point_To_Point;
class TCassedoTallisar_IP_Statistics;
class TCassedoTallisar_Commit_Host;
class TCassedoTallisar_Commit;
class TCassedoTallisar_Audio_Editor;
class TCassedoTallisar_Decoder;
class TCassedoTallisar_Replies;
class TCassedoTallisar_Maintenance;
class TCassedoTallisar_Calls;
class TCassedoTallisar_Status;

class TCassedoTallisar : public TUnitModelBase,
                         public TCassedoTallisar_Capabilities,
                         public TCassedoTallisar_Reply_State {
    Q_OBJECT
public:
    TCassedoTallisar(QObject* owner, TQelUnitType unitType);
    ~TCassedoTallisar() override;

    static constexpr int AudioProfileCount = 25;
    static constexpr int PresetTableSize = 256;
    static constexpr int SmallPresetTable = 150;
    static constexpr int SipAddressBookSize = 253;
    static constexpr int AlgorithmPreferenceCount = 8;
    static constexpr int AlarmCodeCount = 256;
    // Card slots of the records.
    static constexpr int CodecSlot = 1;
    static constexpr int AuxSlot = 6;
    static constexpr int IPCardSlot = 8;
    static constexpr int McuSlot = 9;

    QByteArray EmulatedSerialNumber() const override;
    bool SupportsSip() override { return SupportsSipFeature(); }
    bool PollsConnectionState() override { return true; }
    bool AlarmsConfigurable() override { return false; }
    bool LogFeatureFlag() override { return false; }
    bool IsUsingNtp() override { return false; }
    // The family's reply table: the base rows and the family's own message
    // types, added here (or by whoever extends the family).
    static TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }
    // The codec's view is modal to the hierarchy.
    bool OpenViewHoldsTheMouse() const override { return true; }
    void DetachView(IUnit_View* view) override;

    // ---- Views (CassedoTallisar.cpp)
    // The unit window while it shows this unit (the unit's view), else none.
    ICassedoTallisar_View* FamilyView() const;
    // The front-panel tile of the window showing this unit; set by the
    // window, none while no window shows the unit.
    ICassedoTallisar_Tile* Tile = nullptr;
    // The unit's Connection Wizard; none while it is closed.
    ICassedoTallisar_Wizard_View* ConnectionWizard = nullptr;
    // Someone shows this unit: its window (with its tile) or its wizard.
    bool HasListeners() const { return (Tile && FamilyView()) || ConnectionWizard; }
    bool IsShownInWindow() const { return Tile && FamilyView(); }

    // ---- Card records -----------------------------------------------------
    // Each is none until the unit sent it. A copy gives the caller its own
    // record (false and nothing copied when none is held); a set stores the
    // caller's whole record. The sets do nothing while Configuration_Loading
    // or in a read-only view; those of the IP card, codec, aux and SIP
    // records also need the unit's window to show this unit.
    bool HasMcuConfiguration() const { return m_mcu.Held(); }
    bool HasIPCardConfiguration() const { return m_ipCard.Held(); }
    bool HasCodecConfiguration() const { return m_codec.Held(); }
    bool HasAuxConfiguration() const { return m_aux.Held(); }
    bool GetMcuConfiguration(TCassedoTallisar_MCU_Configuration& record) const;
    bool GetIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration& record) const;
    bool GetCodecConfiguration(TCassedoTallisar_CODEC_Configuration& record) const;
    bool GetAuxConfiguration(TCassedoTallisar_Aux_Configuration& record) const;
    const TCassedoTallisar_MCU_Configuration* McuConfiguration() const { return m_mcu.Get(); }
    const TCassedoTallisar_IP_Card_Configuration* IPCardConfiguration() const { return m_ipCard.Get(); }
    const TCassedoTallisar_CODEC_Configuration* CodecConfiguration() const { return m_codec.Get(); }
    const TCassedoTallisar_Aux_Configuration* AuxConfiguration() const { return m_aux.Get(); }
    // Writes the five addresses in normal form ("010.000.000.001" becomes
    // "10.0.0.1"); DnsChanged is set when a DNS address then differs.
    void SetMcuConfiguration(const TCassedoTallisar_MCU_Configuration& record);
    void SetIPCardConfiguration(const TCassedoTallisar_IP_Card_Configuration& record);
    void SetCodecConfiguration(const TCassedoTallisar_CODEC_Configuration& record);
    void SetAuxConfiguration(const TCassedoTallisar_Aux_Configuration& record);
    // The unit's replies store their records here (no section flag, no
    // modified state).
    void StoreReceivedMcuConfiguration(TCassedoTallisar_MCU_Configuration record);
    void StoreReceivedIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration record);
    void StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration record);
    void StoreReceivedAuxConfiguration(TCassedoTallisar_Aux_Configuration record);

    // ---- SIP data ------------------------------------------------------------
    void GetLocalSipUserRecord(TCassedoTallisar_Local_SIP_Users& record) const { record = m_localSipUsers; }
    void SetLocalSipUserRecord(const TCassedoTallisar_Local_SIP_Users& record);
    void GetSipServer(TCassedoTallisar_SIP_Server_Address_Configuration& record) const { record = m_sipServer; }
    void SetSipServer(const TCassedoTallisar_SIP_Server_Address_Configuration& record);
    // False (nothing copied) for an index outside 0..252.
    bool GetSipAddressBookEntry(int index, TCassedoTallisar_SIP_Address_Book_Entry& entry) const;
    // The operator's edit of one entry: stored and marked for the upload.
    bool EditSipAddressBookEntry(int index, const QByteArray& address);
    const std::array<TCassedoTallisar_SIP_Address_Book_Entry, SipAddressBookSize>& SipAddressBook() const
    {
        return m_sipAddressBook.Read();
    }
    void GetPortRanges(TCassedoTallisar_Port_Ranges& ranges) const { ranges = m_portRanges; }
    void SetPortRanges(const TCassedoTallisar_Port_Ranges& ranges);
    const std::array<TCassedoTallisar_Algorithm_Preference, AlgorithmPreferenceCount>& AlgorithmPreferences() const
    {
        return m_algorithmPreferences;
    }
    void SetAlgorithmPreferenceEntries(
        const std::array<TCassedoTallisar_Algorithm_Preference, AlgorithmPreferenceCount>& entries);
    // The placeholder texts the units report for what nobody has set.
    bool IsSipServerConfigured() const;
    bool IsSipAddressBookConfigured() const;
    bool IsAlgorithmPreferenceConfigured() const;
    bool IsLocalSipUserConfigured() const;
    // State, error and value of SIP line 1.
    std::array<int32_t, 3> SipCallState {};
    bool IsSipCallStateSet() const { return SipCallState[0] != 0; }

    // ---- SIP services (CassedoTallisar_Sip.h)
    // The unit's SIP operations (slots 161-190 of the SIP windows), the
    // writes that go to the unit at once, the window's algorithm preference
    // list and the small queries of the SIP windows and the call control.
    ISipUnitOperations* SipOperations() override { return &m_sip; }
    TCassedoTallisar_Sip& Sip() { return m_sip; }
    const TCassedoTallisar_Sip& Sip() const { return m_sip; }
    // The MCU and IP card records exactly as the unit last sent them (none
    // until then), whatever the operator has edited since.
    const TCassedoTallisar_MCU_Configuration* ReceivedMcuConfiguration() const { return m_receivedMcu.Get(); }
    const TCassedoTallisar_IP_Card_Configuration* ReceivedIPCardConfiguration() const
    {
        return m_receivedIPCard.Get();
    }
    // Sends the record the unit last sent with one change made to it (the
    // operations that write to the unit at once: alarm categories, the dial
    // audio profile, the SIP settings update, SIP listen and dial). Once
    // sent, the held record takes the same change; the operator's other
    // edits in it and the section flags stay as they were. RangeError (a
    // console line) while the unit has not sent its record. A copy from
    // before the program's last write of the record (a commit) is not sent:
    // the record is read again and waited for (1 s, ReadCurrentRecords);
    // NoCurrentRecord (a console line, nothing sent) when none came, which
    // the caller tells the operator (its own message, or TellNoCurrentRecord);
    // RecordBusy (a console line, nothing sent) at once while another
    // operation's read of the unit's records waits, which tells the operator
    // nothing: the unit may well answer.
    TCassedoTallisar_Send SendMcuChange(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change);
    // Beeps and shows NoCurrentRecordText when Result is NoCurrentRecord;
    // true then. Any other result, RecordBusy too, shows nothing.
    bool TellNoCurrentRecord(TCassedoTallisar_Send result);
    // For a commit built from the held MCU record (the Connection Wizard's
    // connection type and backup mode): the held record is the unit's, or
    // the program's own write of it, since the last change of the record by
    // another message (a restore of the factory defaults); otherwise it is
    // read again and waited for (1 s) first, its answer replacing the held
    // record. Sent when it holds the record so; otherwise a console line
    // saying What is not sent, and NoCurrentRecord when none came (the
    // caller tells the operator: TellNoCurrentRecord) or RecordBusy when
    // another road of the unit waits for its records (nothing is told).
    TCassedoTallisar_Send ReadCurrentMcu(const char* what);
    // Writes the three alarm category lists (at least 20 codes each) to the
    // unit at once. False, nothing sent, without a received MCU record
    // (TCassedoTallisar_Sip::UnitGoneText through the units' message hook),
    // for a short list, when refused, or when the unit did not send its
    // record as last written (TellNoCurrentRecord).
    bool SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor) override;
    // The primary mode of the last status reply (card table slot 9 byte 5):
    // 1 X21, 2 IP, 3 ISDN, 4 SIP.
    int GetPrimaryMode() const { return CardTableByte(McuSlot, 5); }
    // The unit asks for its password: the firmware knows unit passwords
    // and the MCU record switches the sign-in on.
    bool RequiresAuthentication() override { return SupportsUnitPassword() && AuthenticationRequired; }

private:
    // The operator's text refusing a change to a read-only user or view or
    // under a remote lock-out; empty when the unit may be changed.
    QByteArray ReadOnlyRefusal() const;
    friend class TCassedoTallisar_Sip;
    friend class TCassedoTallisar_Messages;
    TReceivedRecord<TCassedoTallisar_MCU_Configuration> m_receivedMcu;
    TReceivedRecord<TCassedoTallisar_IP_Card_Configuration> m_receivedIPCard;
    // The changes of the MCU record by other messages than its writes
    // (TRecordReadStamps::Changes) when the held record was last the unit's:
    // the held record holds the program's own writes and the unit's answers
    // since, and is from before a restore of the defaults once they moved.
    quint64 m_heldMcuChanges = 0;
    TCassedoTallisar_Sip m_sip { *this };
    TCassedoTallisar_Messages m_messages { *this };

public:
    // ---- Unit password ---------------------------------------------------------
    // Which 1 and 2 keep the operator's two typings of a new unit password;
    // any other value keeps nothing. Every call marks the entry and enters
    // the modified state. The typings are never logged or shown and are
    // forgotten once sent or when the window closes.
    void SetUnitPasswordEntry(int which, const QByteArray& text);
    bool HasUnitPasswordTyping(int which) const;
    bool TypingsMatch() const { return m_newUnitPassword1 == m_newUnitPassword2; }
    void ClearUnitPasswordTypings();

    // ---- Presets -------------------------------------------------------------------
    // None outside 0..24, 0..MaxSpeedDials-1 and 0..MaxIPProfiles-1.
    const TAudioProfile* GetAudioProfile(int index) const;
    const TISDN_SpeedDial* GetSpeedDial(int index) const;
    const TIPProfile* GetIPProfile(int index) const;
    TAudioProfile* AudioProfileAt(int index);
    TISDN_SpeedDial* SpeedDialAt(int index);
    TIPProfile* IPProfileAt(int index);
    QByteArray GetAudioProfileName(int index) const;
    QByteArray AudioProfileText(int index) const;
    QByteArray SpeedDialText(int index) const;
    QByteArray IPProfileText(int index) const;
    int MaxSpeedDials() const { return m_maxPresets; }
    int MaxIPProfiles() const { return m_maxPresets; }

    // ---- Firmware announcement (message 44) and capability queries
    // The version text, the feature words and the pure queries over them
    // are the unit's TCassedoTallisar_Capabilities (CassedoTallisar_Capabilities.h).
    // Stores a received announcement (the old one is dropped first); the
    // large preset tables follow feature word 1 bit 3.
    void StoreFeatures(const QByteArray& versionText, quint32 w1, quint32 w2, quint32 w3, quint32 w4);
    // Forgets the announcement (the remote lock was cleared).
    void ClearFeatures();
    // The unit's announcement (message 44): a 3-byte version text, then the
    // four words big-endian; words a short reply lacks stay 0.
    void HandleVersionAndFeatures(TDatagramStream& stream);
    // The ISDN card's variant (0 or 1): byte 10 of the card table record
    // of slot 7; the firmware planning picks the card's ISDN image by it.
    static constexpr int IsdnCardSlot = 7;
    int GetIsdnCardVariant() const { return CardTableByte(IsdnCardSlot, 10); }
    bool IsIPOnly() const { return QelUnitType() == utMivane || FeatureBit(FeatureWord4, 29); }
    // The firmware version number of the MCU record's revision text (-1
    // when there is none or it holds no number).
    double FirmwareVersionNumber() const;
    bool IsFirmwareTooOld() const;
    bool SupportsSnmp() const;
    bool SupportsPerformanceMonitoring() const;
    bool IsCassedo() const { return QelUnitType() == utCassedo; }
    bool IsPellaro() const { return QelUnitType() == utPellaro; }
    bool IsLinearAudioInIP() const;
    bool IsInActiveConnection();
    bool IsStreamActive() const;
    bool IsInStandby() const;
    // The algorithms the unit's window must not offer (codes 0-21).
    std::bitset<256> DisabledAlgorithms;
    void UpdateDisabledAlgorithms();

    // ---- Section flags and pending edits -------------------------------------------
    bool McuModified = false;
    bool IPCardModified = false;
    bool CodecModified = false;
    bool AuxModified = false;
    bool PortRangesModified = false;
    bool SipServerModified = false;
    bool LocalSipUsersModified = false;
    bool AlgorithmPreferencesModified = false;
    bool DnsChanged = false;
    bool SpidChanged = false;
    bool UnitPasswordEntered = false;
    int PendingAudioProfileEdit = -1;
    int PendingX21Edit = -1;
    int PendingSpeedDialEdit = -1;
    int PendingIPProfileEdit = -1;
    int PendingSipEntryEdit = -1;
    // The primary mode chosen in the window and not yet sent (-1: none).
    int PendingPrimaryMode = -1;
    // A dual-destination state has been received.
    bool DualDestinationReceived = false;
    TCassedoTallisar_Dual_Destination DualDestination {};
    bool AuthenticationRequired = false;
    // Per alarm code: 3 critical, 2 major, 1 minor, 255 no category.
    std::array<quint8, AlarmCodeCount> AlarmCodeSeverity;

    // Enters (sending type 28 with 1) or leaves (clearing the section flags,
    // sending type 28 with 0) the modified state; the same state again does
    // nothing.
    void SetModified(bool value) override;

    // ---- Notifications and fetch queues (CassedoTallisar_Notify.h)
    TCassedoTallisar_Notify& Notify() { return *m_notify; }
    const TCassedoTallisar_Notify& Notify() const { return *m_notify; }

    // ---- Configuring wait, trace and pending edits (CassedoTallisar.cpp)
    // The "unit is configuring" wait: the timer runs once for IntervalMs.
    QTimer ConfiguringTimer;
    QDateTime ConfiguringStart;
    void StartConfiguringWait(int intervalMs);
    bool IsConfiguring() const { return ConfiguringTimer.isActive(); }
    // Whole seconds the wait still lasts (at least 1 while it lasts; 0 when
    // Now lies before its start).
    int ConfiguringSecondsLeft(const QDateTime& now = QDateTime::currentDateTime()) const;

    // The diagnostic trace, kept only with [TestOptions] AutoTest=1.
    static constexpr int MaxTraceLines = 50;
    static bool ReadAutoTestOption();
    bool AutoTest = ReadAutoTestOption();
    QList<QByteArray> TraceLines;
    void AddTraceLine(const QByteArray& text);
    // The date and time the trace lines end with.
    static QByteArray TraceTime();

    // Forgets the pending preset edits named; the unit leaves the modified
    // state only when no other edit is left.
    void ClearPendingEdits(bool audioProfile, bool ipProfile, bool speedDial, bool sipEntry);
    // Something edited and not yet sent besides the pending presets.
    bool HasUnsentSectionEdits() const;
    // The codec record asked for on the next poll, the audio page refilled.
    void RequestCodecRefresh();
    // ---- end of configuring wait, trace and pending edits

    // ---- Message set: senders and record builders (CassedoTallisar_Messages.h)
    TCassedoTallisar_Messages& Messages() { return m_messages; }
    const TCassedoTallisar_Messages& Messages() const { return m_messages; }

    // ---- Record decoding (CassedoTallisar_Decode.h)
    TCassedoTallisar_Decoder& Decoder() { return *m_decoder; }
    // The interface 1 address of the held MCU record (empty without one).
    void GetConfiguredIPAddress(QByteArray& text) override;

private:
    friend class TCassedoTallisar_Decoder;
    std::unique_ptr<TCassedoTallisar_Decoder> m_decoder;

public:
    // ---- Log codes and algorithm texts
    // (CassedoTallisar_Log_Codes.cpp)
    int GetAlarmTypeCount() override;
    void GetAlarmType(int index, TAlarmType& type) override;
    void GetLogCodeDescription(int code, QByteArray& text) override;
    void GetLogCodeName(int code, QByteArray& text) override;
    quint8 GetLogCodeSeverity(int code) override;
    // The algorithms a SIP call may use, with their modes (the SIP
    // algorithm preference lists); adds what the firmware lacks to
    // DisabledAlgorithms.
    void GetAlgorithmOptions(TAlgoPrefCollection& options);
    // The text of the held codec record's settings (empty without one).
    void GetAlgorithmDescription(QByteArray& text) const;
    // 0, 1 or 2: the class of a log code, from the MCU record's alarm-code
    // lists, else from the code itself.
    int GetAlarmClass(int code) const;

    // ---- Replies and the fast poll (CassedoTallisar_Replies.h, CassedoTallisar_Fast_Poll.cpp,
    // what they leave for each other: CassedoTallisar_Reply_State.h)
    quint8 CardTableByte(int slot, int byte) const;
    bool CardPresent(int slot) const { return CardTableByte(slot, 1) != 0; }
    // The base's card check and node state read the card table
    // (CassedoTallisar_Reply_State.h).
    quint8 SlotPresence(int slot) const override { return CardTableByte(slot, 1); }
    quint8 UnitStatusFlags() const override { return CardTableByte(McuSlot, 4); }

    // The status reply; the family's other replies go to its reply
    // handlers (CassedoTallisar_Replies.h).
    void HandleStatusReply(TDatagramStream& stream) override;
    TCassedoTallisar_Replies& ReplyHandlers() { return *m_replies; }
    void FastPoll() override;
    void RequestAllConfiguration() override;
    void RefreshSlot(int slot) override;
    void RequestUnitStatus();
    void RequestCodecOnNextPoll() { CodecRefreshRequested = true; }
    void RequestAllAudioProfiles() { m_messages.RequestAudioProfile(255); }
    void RequestSelectedSpeedDials();
    void RequestSelectedIPProfiles();

private:
    friend class TCassedoTallisar_Replies;
    std::unique_ptr<TCassedoTallisar_Replies> m_replies;
    bool RefuseEdit(const char* operation) const;
    // Stores an edit of one card record made in the unit's window.
    template <class Record>
    void StoreWindowEdit(TCassedoTallisar_Record_Holder<Record>& holder, const Record& record, bool& sectionFlag,
        const char* operation);

    TCassedoTallisar_Record_Holder<TCassedoTallisar_MCU_Configuration> m_mcu;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_IP_Card_Configuration> m_ipCard;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_CODEC_Configuration> m_codec;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_Aux_Configuration> m_aux;
    std::array<TAudioProfile, AudioProfileCount> m_audioProfiles;
    TCassedoTallisar_Numbered_Table<TISDN_SpeedDial, PresetTableSize, &TISDN_SpeedDial::Number> m_speedDials;
    TCassedoTallisar_Numbered_Table<TIPProfile, PresetTableSize, &TIPProfile::Number> m_ipProfiles;
    TCassedoTallisar_Numbered_Table<TCassedoTallisar_SIP_Address_Book_Entry, SipAddressBookSize,
        &TCassedoTallisar_SIP_Address_Book_Entry::Index> m_sipAddressBook;
    TCassedoTallisar_Local_SIP_Users m_localSipUsers;
    TCassedoTallisar_SIP_Server_Address_Configuration m_sipServer;
    TCassedoTallisar_Port_Ranges m_portRanges {};
    std::array<TCassedoTallisar_Algorithm_Preference, AlgorithmPreferenceCount> m_algorithmPreferences {};
    QByteArray m_newUnitPassword1;
    QByteArray m_newUnitPassword2;
    int m_maxPresets = SmallPresetTable;

public:
    // ---- Status alarms, connection state and page fills (CassedoTallisar_Status.h)
    TCassedoTallisar_Status& Status() { return *m_status; }
    const TCassedoTallisar_Status& Status() const { return *m_status; }

    // ---- IP statistics (CassedoTallisar_IP_Statistics.h)
    TCassedoTallisar_IP_Statistics& IPStatistics() { return *m_ipStatistics; }
    const TCassedoTallisar_IP_Statistics& IPStatistics() const { return *m_ipStatistics; }

    // ---- Unit lifecycle and views (CassedoTallisar_Views.cpp)
    // The one codec unit window of the program (none while closed): the
    // window names itself here while it lives, whatever unit it shows.
    static ICassedoTallisar_View* UnitWindow();
    static void SetUnitWindow(ICassedoTallisar_View* window);
    // The word of a model in captions ("Tallisar", "Cassedo", "Pellaro",
    // "Mivane").
    static QByteArray ModelWord(TQelUnitType model);
    // The unit window's title: "Cassedo Unit : " + description, for the
    // other models the [UnitNames] UnitType<model + 1> entry (the model word
    // when the entry is missing) + " Unit : " + description.
    QByteArray UnitCaption() const;
    // This unit is bound to the open unit window.
    bool UnitWindowShown = false;
    // The window shows an emulated unit (address "127...").
    bool EmulatedView = false;
    // The four presets last shown in the window (-1: none).
    std::array<int, 4> LastShownPresets { -1, -1, -1, -1 };
    // The slot last picked on the tile.
    int SelectedTileSlot = 0;
    int GetSelectedSlot() override { return SelectedTileSlot; }

    bool IsViewOpen() const override;
    bool IsViewOpenQuietly() const override;
    // The unit window showing this unit, or its Connection Wizard: a lock
    // of another copy makes either read-only.
    bool UnitWindowOpen() const override { return Viewing() || UnitWindowShown || ConnectionWizard; }
    void CreateUnitWindow() override;
    // The window makes the tile; the unit wires it (selection, commit,
    // revert, revision text) through the tile interface.
    void CreateTile();
    void ShowView() override;
    void HideView() override;
    void CloseView() override;
    // The unit window's half of CloseView: the unit leaves the modified
    // state (unsent edits go without a question), the window closes and is
    // forgotten; a Connection Wizard of the unit stays open.
    void CloseUnitWindow();
private:
    void CloseViews(bool wizardToo);

public:
    // The window's close event: the tile goes and the window is forgotten.
    void UnitWindowClose();
    // The window's close query: the window is forgotten and the main
    // window gets its caption and navigation back.
    void UnitWindowClosing();
    // The Connection Wizard's close buttons: the unit window opens in the
    // wizard's place and the unit is asked for its whole configuration.
    bool ReopenUnitWindow();
    bool GetBusy() const override;
    void UnitTimeReceived(const QDateTime& time) override;
    // The tile's selection of a slot (1, 6, 8 or 9).
    bool IsSlotOccupied(int slot) override;
    // The unit ignores the tile's clicks while it waits for its status and
    // while its front panel is in use (link state not 0).
    bool IgnoresTileClicks() const;
    // The unit holds the card record of Slot.
    bool HoldsCardRecord(int slot) const;
    bool IsIPMode() override { return GetPrimaryMode() == 2; }
    void BuildPopupMenu() override;
    void UpdateMenuItems() override;
    bool ModelMenuItemEnabled(const QByteArray& caption) override;
    void RunModelMenuItem(const QByteArray& caption, IUnitMenuHost& host) override;
    void AutoDisconnect() override;
    void RestoreDefaults() override;
    bool GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor) override;
    void RequestSipStatus() override;
    // (CanReboot: always, as the model base answers.) The warning of
    // TCassedoTallisar_Maintenance::FirmwareTooOldText.
    void ShowFirmwareTooOld();

    // ---- Commit and validation (CassedoTallisar_Commit.h)
    // The send sequence alone (no validation) on the unit's own host.
    void CommitChanges();
    // The Connection Wizard's test of an IP profile with an audio profile:
    // empty when the pair can be used, else the reason.
    QByteArray CheckIPAudioCombination(int ipProfile, int audioProfile);
    // Slot 123: the commit (TCassedoTallisar_Commit::CommitWith) on the
    // unit's own host.
    void CommitConfiguration(bool confirm) override;
    // Slot 112, the hot keys: while the tile shows its commit and revert
    // buttons, Commit commits (with the confirmation) and else re-reads.
    void ConfigHotKey(bool commit) override;
    TCassedoTallisar_Commit& Commit() { return *m_commit; }

private:
    friend class TCassedoTallisar_Commit;
    std::unique_ptr<TCassedoTallisar_Commit> m_commit;

public:
    // ---- Calls, modes and connection setup displays (CassedoTallisar_Calls.h)
    TCassedoTallisar_Calls& Calls() { return *m_calls; }
    const TCassedoTallisar_Calls& Calls() const { return *m_calls; }
    // Calls().StartQueuedConnection() (slot 88); the open wizard's usable
    // buttons (none without one); a lifted lock-out also forgets the
    // features and the dual-destination state; a bad header is traced.
    bool StartQueuedConnection() override;
    void GetConnectionText(QByteArray& text) const override;
    void RemoteLockCleared() override;
    void BadHeaderReceived() override;

private:
    friend class TCassedoTallisar_Status;
    friend class TCassedoTallisar_Calls;
    std::unique_ptr<TCassedoTallisar_Status> m_status;
    std::unique_ptr<TCassedoTallisar_Calls> m_calls;

public:
    // ---- Connection Wizard form, calls and manual destinations (CassedoTallisar_Wizard.h)
    TCassedoTallisar_Wizard& Wizard() { return *m_wizard; }
    const TCassedoTallisar_Wizard& Wizard() const { return *m_wizard; }

    // ---- Point-to-point IP link (CassedoTallisar_Point_To_Point.h)
    TCassedoTallisar_Point_To_Point& PointToPoint() { return *m_pointToPoint; }
    const TCassedoTallisar_Point_To_Point& PointToPoint() const { return *m_pointToPoint; }
    // The active connections window's row (CassedoTallisar_Active_Connections.cpp).
    TConnectionKinds ActiveConnectionKinds() override;

    // ---- Presets, ISDN and SIP settings editing (CassedoTallisar_Presets.h)
    TCassedoTallisar_Presets& Presets() { return *m_presets; }

private:
    friend class TCassedoTallisar_Presets;
    std::unique_ptr<TCassedoTallisar_Presets> m_presets;

public:
    // ---- Audio, aux and profile editing (CassedoTallisar_Audio_Edit.h)
    TCassedoTallisar_Audio_Editor& AudioEdit() { return *m_audioEdit; }
    // Nothing when Number is already the profile shown; else it becomes the
    // shown one and, unless the window is being filled with an IP profile,
    // an emulated unit shows it at once, any other unit asks for it (it is
    // shown when it arrives).
    void SelectAudioProfileForEdit(int number);
    // The held profile Number on the page while the window shows the unit;
    // a Cassedo or Pellaro also gets its MPEG mode and IMUX choices.
    void ShowEditedAudioProfile(int number);

private:
    friend class TCassedoTallisar_Audio_Editor;
    std::unique_ptr<TCassedoTallisar_Audio_Editor> m_audioEdit;

public:
    // ---- Maintenance and firmware upload (CassedoTallisar_Maintenance.h)
    TCassedoTallisar_Maintenance& Maintenance() { return *m_maintenance; }
    const TCassedoTallisar_Maintenance& Maintenance() const { return *m_maintenance; }

private:
    friend class TCassedoTallisar_Maintenance;
    std::unique_ptr<TCassedoTallisar_Maintenance> m_maintenance;

public:
    // ---- Remote lock (CassedoTallisar_Views.cpp)
    // Another copy of the program has the unit open: the open wizard turns
    // read-only and says so, as the unit window does.
    void RemoteLockDetected() override;

    // ---- Emulator (CassedoTallisar_Emulator.cpp)
    // Answers a request to this unit when it is emulated (address "127.x"):
    // status, slot configuration and version and features.
    void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;
    TCassedoTallisar_Emulator& Emulator() { return m_emulator; }

    // ---- Tree node (CassedoTallisar_Node.cpp)
    // The node pictures, the same for the four models.
    QByteArray GetFullBitmap() const override;
    QByteArray GetFullCriticalBitmap() const override;
    QByteArray GetFullMinorBitmap() const override;
    QByteArray GetFullSearchBitmap() const override;
    QByteArray GetFullUnavailableBitmap() const override;
    QByteArray GetFullFailureBitmap() const override;
    QByteArray GetBasicBitmap() const override;
    QByteArray GetBasicAlertBitmap() const override;
    QByteArray GetBasicCriticalBitmap() const override;
    QByteArray GetBasicMinorBitmap() const override;
    QByteArray GetBasicUnavailableBitmap() const override;
    // The node's texts: in the basic view the address and the name, in the
    // full view the status, the address with the serial number and the
    // name; on green while the unit can be opened and has a call up.
    QList<TNodeMark> NodeMarks() const override;
    // Also sizes the node: 150 x 44 basic, 256 x 110 full.
    void SetBasicView(bool value) override;
    // The connection-active byte (type 42) also lights the tile's
    // connection LED.
    void HandleConnectionState(TDatagramStream& stream) override;

private:
    friend class TCassedoTallisar_IP_Statistics;
    std::unique_ptr<TCassedoTallisar_IP_Statistics> m_ipStatistics;
    friend class TCassedoTallisar_Point_To_Point;
    std::unique_ptr<TCassedoTallisar_Point_To_Point> m_pointToPoint;
    friend class TCassedoTallisar_Notify;
    std::unique_ptr<TCassedoTallisar_Notify> m_notify;
    friend class TCassedoTallisar_Wizard;
    std::unique_ptr<TCassedoTallisar_Wizard> m_wizard;
    TCassedoTallisar_Emulator m_emulator;
};
