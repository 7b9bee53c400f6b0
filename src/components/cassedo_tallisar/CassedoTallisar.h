#pragma once
// TCassedoTallisar: the four ISDN/IP codec models (Tallisar, Cassedo,
// Pellaro, Mivane). One class serves all four; the model is the unit type
// given at construction.
//
// The unit holds its card records (MCU, IP card, codec, aux) in holders
// that are replaced whole, its presets and SIP data, the feature words the
// firmware announces (the capability queries read them), the section flags
// of what the operator edited, and builds every request and command of the
// family (CassedoTallisar_Messages.cpp). Nothing here holds a widget.
#include "base/Folder_Firmware_Upload.h"
#include "base/Unit_Model_Base.h"
#include "cassedo_tallisar/CassedoTallisar_Emulator.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"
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

// The head of one message the family sends: its type, the datagram's
// length and the two bytes 6-7 exactly as the unit expects them, and
// whether the send waits for the unit's client to be open.
struct TCassedoTallisar_Message {
    const char* Name;
    quint8 Type;
    quint16 Length;
    quint8 Byte6;
    quint8 Byte7;
    bool NeedsClient;
};

namespace CassedoTallisarMessages {
extern const TCassedoTallisar_Message RequestIPStatistics;       // 8
extern const TCassedoTallisar_Message SendAudioProfile;          // 20
extern const TCassedoTallisar_Message RequestAudioProfile;       // 21
extern const TCassedoTallisar_Message SendSpeedDial;             // 22
extern const TCassedoTallisar_Message RequestSpeedDial;          // 23
extern const TCassedoTallisar_Message RequestIsdnChannelStates;  // 24
extern const TCassedoTallisar_Message RequestNamePage;           // 25
extern const TCassedoTallisar_Message SendIsdnDial;              // 26
extern const TCassedoTallisar_Message SendIsdnDrop;              // 27
extern const TCassedoTallisar_Message SendModifiedState;         // 28
extern const TCassedoTallisar_Message RequestIPProfile;          // 29
extern const TCassedoTallisar_Message SendIPProfile;             // 30
extern const TCassedoTallisar_Message SendIPConnect;             // 31
extern const TCassedoTallisar_Message SendIPDrop;                // 32
extern const TCassedoTallisar_Message SendRestoreDefaults;       // 39
extern const TCassedoTallisar_Message RequestSipAddressBookEntry; // 40
extern const TCassedoTallisar_Message SendSipAddressBookEntry;   // 41
extern const TCassedoTallisar_Message RequestLocalSipUsers;      // 45
extern const TCassedoTallisar_Message SendLocalSipUsers;         // 46
extern const TCassedoTallisar_Message SendSipServer;             // 47
extern const TCassedoTallisar_Message RequestSipServer;          // 48
extern const TCassedoTallisar_Message SendSipCallControl;        // 49
extern const TCassedoTallisar_Message SendDualDestination;       // 61
extern const TCassedoTallisar_Message SendPortRanges;            // 73
extern const TCassedoTallisar_Message RequestPortRanges;         // 74
extern const TCassedoTallisar_Message SendAlgorithmPreferences;  // 75
extern const TCassedoTallisar_Message RequestAlgorithmPreferences; // 77
extern const TCassedoTallisar_Message SendApplyAudioProfile;     // 78
extern const TCassedoTallisar_Message SendUnitPassword;          // 103
// Every head above, for tests and debug views.
const TCassedoTallisar_Message* const* All(int& count);
} // namespace CassedoTallisarMessages

// Record sizes on the wire.
namespace CassedoTallisarRecords {
constexpr int AudioProfileBytes = 32;
constexpr int SpeedDialBytes = 191;
constexpr int IPProfileBytes = 84;
constexpr int AlgorithmPreferencesBytes = 64;
constexpr int PortRangesBytes = 12;
constexpr int SipServerBytes = 109;
constexpr int LocalSipUsersBytes = 92;
constexpr int AddressBookEntryBytes = 68;
constexpr int DualDestinationBytes = 48;
constexpr int UnitPasswordBytes = 32;
} // namespace CassedoTallisarRecords

// What a sender did. Anything but Sent means nothing left the program.
enum class TCassedoTallisar_Send : quint8 {
    Sent,       // handed to the unit's send path
    NoClient,   // the unit's client is missing or closed
    RangeError, // an argument or a model value does not fit its wire field
    ReadOnly,   // the unit is shown read-only
};

class TAlgoPrefCollection;
class TCassedoTallisar_Wizard;
class TCassedoTallisar_Notify;
class TCassedoTallisar_Point_To_Point;
class TCassedoTallisar_IP_Statistics;
class TCassedoTallisar_Commit_Host;
class TCassedoTallisar_Calls;
class TCassedoTallisar_Status;

class TCassedoTallisar : public TUnitModelBase {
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
    // ---- end of views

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
        return m_sipAddressBook;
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

    // ---- SIP services (CassedoTallisar_Sip.cpp)
    // The unit's SIP operations (slots 161-190 of the SIP windows).
    ISipUnitOperations* SipOperations() override { return &m_sip; }
    TCassedoTallisar_Sip& Sip() { return m_sip; }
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
    // console line) while the unit has not sent its record.
    TCassedoTallisar_Send SendMcuChange(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change);
    TCassedoTallisar_Send SendIPCardChange(
        const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& change);
    // The record builders of CassedoTallisar_Uploads.cpp for a given record.
    bool BuildMcuRecord(const TCassedoTallisar_MCU_Configuration& mcu, QByteArray& record) const;
    bool BuildIPCardRecord(const TCassedoTallisar_IP_Card_Configuration& card, QByteArray& record) const;
    // Writes the three alarm category lists (at least 20 codes each) to the
    // unit at once. False, nothing sent, without a received MCU record ("Could
    // not set alarms, the selected unit is no longer available." through the
    // units' message hook), for a short list, or when refused.
    static constexpr const char* UnitGoneText = "Could not set alarms, the selected unit is no longer available.";
    bool SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor) override;
    // The audio profile (0-24) of an ISDN call, sent at once; nothing unless
    // the unit runs ISDN.
    void ApplyDialAudioProfile(int number);
    // The window's algorithm preference list: the unit's preferences as
    // items, rebuilt from the unit's entries by every operation below and
    // shown through the window's ShowAlgorithmPreferences. The changes store
    // the list (slot 185) and enter the modified state; each raises
    // ESipError for a read-only user or a lock-out.
    static constexpr const char* MaxPreferencesText = "There is a maximum of 8 algorithm preferences. Please "
                                                      "remove an existing preference before adding a new one.";
    TAlgoPrefSelectedAlgorithmCollection AlgorithmPreferenceList;
    void RefreshAlgorithmPreferenceList();
    // Asks the window for a choice (ChooseAlgorithmPreference) and appends
    // it; ESipError with MaxPreferencesText when 8 are held.
    void AddAlgorithmPreference();
    // Deletes the selected lines (none: nothing deleted); answers the line
    // the window then selects (-1 when none is left).
    int DeleteAlgorithmPreferences(int index, const QList<int>& selectedLines);
    void DemoteAlgorithmPreference(int index);
    void PromoteAlgorithmPreference(int index);
    // The small queries the SIP windows, the commit checks and the call
    // control ask.
    // The primary mode of the last status reply (card table slot 9 byte 5):
    // 1 X21, 2 IP, 3 ISDN, 4 SIP.
    int GetPrimaryMode() const { return CardTableByte(McuSlot, 5); }
    // The card record of slot 1-9 is held (only 1, 6, 8 and 9 have one).
    bool HasSlotRecord(int slot) const;
    // The audio profile of an X21 call, stored as an edit of the MCU record.
    void SetX21ProfileForCall(int profile);
    // The named speed dials in their own place that use audio profile 0-24.
    int CountSpeedDialsUsingAudioProfile(int profile) const;
    // The unit asks for its password: the firmware knows unit passwords
    // and the MCU record switches the sign-in on.
    bool RequiresAuthentication() override { return SupportsUnitPassword() && AuthenticationRequired; }

private:
    // Stores the preference list through the SIP operations and enters the
    // modified state.
    void StoreAlgorithmPreferenceList();
    // The operator's text refusing a change to a read-only user or view or
    // under a remote lock-out; empty when the unit may be changed.
    QByteArray ReadOnlyRefusal() const;
    friend class TCassedoTallisar_Sip;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_MCU_Configuration> m_receivedMcu;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_IP_Card_Configuration> m_receivedIPCard;
    TCassedoTallisar_Sip m_sip { *this };
    // ---- end of SIP services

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

    // ---- Firmware announcement (message 44) ------------------------------------
    QByteArray VersionText;
    quint32 FeatureWord1 = 0;
    quint32 FeatureWord2 = 0;
    quint32 FeatureWord3 = 0;
    quint32 FeatureWord4 = 0;
    // Stores a received announcement (the old one is dropped first); the
    // large preset tables follow feature word 1 bit 3.
    void StoreFeatures(const QByteArray& versionText, quint32 w1, quint32 w2, quint32 w3, quint32 w4);
    // Forgets the announcement (the remote lock was cleared).
    void ClearFeatures();
    // The unit's announcement (message 44): a 3-byte version text, then the
    // four words big-endian; words a short reply lacks stay 0.
    void HandleVersionAndFeatures(TDatagramStream& stream);

    // ---- Capability queries (pure; nothing is sent) --------------------------------
    bool FeatureBit(quint32 word, int bit) const { return (word >> bit) & 1u; }
    bool SupportsExtendedIP() const { return FeatureBit(FeatureWord1, 0); }
    bool SupportsSevenOptos() const { return FeatureBit(FeatureWord1, 1); }
    bool SupportsImuxLevels() const { return FeatureBit(FeatureWord1, 2); }
    bool SupportsLargePresetTables() const { return FeatureBit(FeatureWord1, 3); }
    bool SupportsPulseStretching() const { return FeatureBit(FeatureWord1, 4); }
    bool SupportsSipFeature() const { return FeatureBit(FeatureWord1, 5); }
    bool SupportsIsdnSettings() const { return FeatureBit(FeatureWord1, 6); }
    bool SupportsSpeedDialRedial() const { return FeatureBit(FeatureWord1, 11); }
    bool SupportsPanicDial() const { return FeatureBit(FeatureWord1, 12); }
    bool SupportsFec() const { return FeatureBit(FeatureWord1, 13); }
    bool SupportsNtp() const { return FeatureBit(FeatureWord1, 14); }
    bool SupportsPortSpeed() const { return FeatureBit(FeatureWord1, 15); }
    bool SupportsBackupRestoreTimes() const { return FeatureBit(FeatureWord1, 16); }
    bool SupportsUnitSettings() const { return FeatureBit(FeatureWord1, 17); }
    bool SupportsSnmpCommunities() const { return FeatureBit(FeatureWord1, 18); }
    bool SupportsUnitPassword() const { return FeatureBit(FeatureWord1, 19); }
    bool SupportsImux8() const { return FeatureBit(FeatureWord1, 20); }
    bool SupportsBackupClock() const { return FeatureBit(FeatureWord1, 22); }
    bool SupportsSwitchover() const { return FeatureBit(FeatureWord1, 23); }
    bool SupportsSdCardBackup() const { return FeatureBit(FeatureWord1, 24); }
    bool SupportsFanAlarmSuppression() const { return FeatureBit(FeatureWord1, 25); }
    bool SupportsSipReregTime() const { return FeatureBit(FeatureWord1, 26); }
    bool SupportsSeparateImpedances() const { return FeatureBit(FeatureWord1, 28); }
    bool IsQX40Variant() const { return FeatureBit(FeatureWord4, 24); }
    // The ISDN card's variant (0 or 1): byte 10 of the card table record
    // of slot 7; the firmware planning picks the card's ISDN image by it.
    static constexpr int IsdnCardSlot = 7;
    int GetIsdnCardVariant() const { return CardTableByte(IsdnCardSlot, 10); }
    bool SupportsSecondInterface() const { return FeatureBit(FeatureWord4, 25); }
    bool IsIPOnly() const { return QelUnitType() == utMivane || FeatureBit(FeatureWord4, 29); }
    bool HasDualPowerAndFans() const { return FeatureBit(FeatureWord4, 31); }
    // Bit (0-21) of feature word 2, which lists a Pellaro's or Mivane's
    // algorithms; AlgorithmOfFeatureBit names the algorithm of each bit.
    bool SupportsAlgorithmBit(int bit) const { return bit >= 0 && bit < 22 && FeatureBit(FeatureWord2, bit); }
    static int AlgorithmOfFeatureBit(int bit);
    bool SupportsAlgorithm(int algorithm) const;

    // The firmware version number of the MCU record's revision text (-1
    // when there is none or it holds no number).
    double FirmwareVersionNumber() const;
    bool IsFirmwareTooOld() const;
    bool SupportsSnmp() const;
    bool SupportsPerformanceMonitoring() const;
    bool LacksVersionText() const { return VersionText.isEmpty(); }
    bool IsCassedo() const { return QelUnitType() == utCassedo; }
    bool IsPellaro() const { return QelUnitType() == utPellaro; }
    bool IsLinearAudioInIP() const;
    bool IsInActiveConnection();
    bool IsStreamActive() const;
    bool IsInStandby() const;
    // Hardware level and algorithm set of the version text.
    bool ParseVersionText(int& hardwareLevel, int& algorithmSet) const;

    // The algorithms the unit's window must not offer (codes 0-21).
    std::bitset<256> DisabledAlgorithms;
    void UpdateDisabledAlgorithms();
    // The offered-algorithm mask of a Tallisar or Cassedo: of its firmware's
    // algorithm set, or of the option flags while no version text is known.
    quint32 OfferedAlgorithmMask() const;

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

    // ---- Message set (CassedoTallisar_Messages.cpp) ------------------------------
    // Every sender answers what it did; anything but Sent sent nothing. A
    // number, slot or model value that does not fit its wire field is
    // refused with a console line.
    TCassedoTallisar_Send RequestIPStatistics();
    TCassedoTallisar_Send SendAudioProfile(int number, const QByteArray& record);
    TCassedoTallisar_Send RequestAudioProfile(int number);
    TCassedoTallisar_Send SendSpeedDial(int number, const QByteArray& record);
    TCassedoTallisar_Send RequestSpeedDial(int number);
    TCassedoTallisar_Send RequestIsdnChannelStates();
    TCassedoTallisar_Send RequestNamePage(int subCode);
    TCassedoTallisar_Send SendIsdnDial(int speedDial, const QByteArray& costCode);
    TCassedoTallisar_Send SendIsdnDrop();
    TCassedoTallisar_Send SendModifiedState(bool editing);
    TCassedoTallisar_Send RequestIPProfile(int number);
    TCassedoTallisar_Send SendIPProfile(int number, const QByteArray& record);
    TCassedoTallisar_Send SendIPConnect(int ipProfile, const QByteArray& costCode);
    TCassedoTallisar_Send SendIPDrop();
    TCassedoTallisar_Send SendRestoreDefaults();
    TCassedoTallisar_Send RequestSipAddressBookEntry(int slot, int entry);
    TCassedoTallisar_Send SendSipAddressBookEntry(int entry);
    TCassedoTallisar_Send RequestLocalSipUsers(int slot, int second);
    TCassedoTallisar_Send SendLocalSipUsers(int slot, const QByteArray& record);
    TCassedoTallisar_Send RequestSipServer(int slot);
    TCassedoTallisar_Send SendSipServer(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendSipCallControl(int line, bool dial);
    TCassedoTallisar_Send SendDualDestination(const QByteArray& record);
    TCassedoTallisar_Send RequestDualDestinationState();
    TCassedoTallisar_Send DualDestinationDialLine2(const QByteArray& number, int speedDial);
    TCassedoTallisar_Send DualDestinationDropLine2();
    TCassedoTallisar_Send DualDestinationDialLine1(const QByteArray& number, int speedDial);
    TCassedoTallisar_Send DualDestinationDropLine1();
    TCassedoTallisar_Send RequestPortRanges(int slot);
    TCassedoTallisar_Send SendPortRanges(int slot, const QByteArray& record);
    TCassedoTallisar_Send RequestAlgorithmPreferences(int slot);
    TCassedoTallisar_Send SendAlgorithmPreferences(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendApplyAudioProfile(int number);
    TCassedoTallisar_Send SendUnitPassword(const QByteArray& record);

    // Record builders: false (Record empty) when a model value does not fit
    // its field. Texts longer than their field are cut, the field's last
    // byte staying NUL.
    bool BuildAudioProfileRecord(int number, QByteArray& record);
    bool BuildSpeedDialRecord(int number, QByteArray& record) const;
    bool BuildIPProfileRecord(int number, QByteArray& record) const;
    bool BuildAlgorithmPreferencesRecord(int slot, QByteArray& record) const;
    bool BuildPortRangesRecord(int slot, QByteArray& record) const;
    bool BuildSipServerRecord(int slot, QByteArray& record) const;
    bool BuildLocalSipUsersRecord(QByteArray& record) const;
    bool BuildSipAddressBookEntryRecord(int entry, QByteArray& record) const;
    bool BuildUnitPasswordRecord(QByteArray& record) const;

    // Sends every edited address-book entry (0..252) as type 41 with Slot in
    // byte 8, each followed by 50 steps of the progress bar; Cancel stops it
    // and asks the unit for its whole configuration again. The progress
    // window comes from the operator side (UnitEventSinks().CreateUploadProgress;
    // unset: the upload runs without one). False when it was refused or
    // cancelled.
    bool UploadSipAddressBook(int slot);

    // ---- Configuration record uploads (CassedoTallisar_Uploads.cpp) ---------------
    // The three card records the program writes back with message type 5,
    // built from the held records. A builder answers false, Record empty and
    // a console line written, when its record is not held or a model value
    // does not fit its wire field; bytes it does not name stay 0. The relay
    // bytes of the codec record go out only once the unit's version text is
    // known. Record bytes never reach the console (the MCU record carries the
    // SNMP communities and the sign-in switch).
    static constexpr int McuRecordBytes = 403;
    static constexpr int IPCardRecordBytes = 112;
    static constexpr int CodecRecordBytes = 1114;
    bool BuildMcuRecord(QByteArray& record) const;
    bool BuildIPCardRecord(int slot, QByteArray& record) const;
    bool BuildCodecRecord(int slot, QByteArray& record) const;
    // Type 5 with the slot in byte 8 (always 9 for the MCU record); refused
    // in a read-only view, and nothing goes without an open client.
    TCassedoTallisar_Send SendMcuConfiguration(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendIPCardConfiguration(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendCodecConfiguration(int slot, const QByteArray& record);

    // ---- Record decoding (CassedoTallisar_Decode.cpp) -----------------------------
    // The reply handlers hand over the record that follows the slot, index
    // or sub-type byte. Each decoder checks the record's length first and
    // answers false (nothing changed, one console line) when it is short or
    // the number is out of range; true when the record was taken. None of
    // them sends anything.
    // (The card records' sizes are those of the uploads above.)
    static constexpr int AudioProfileNamesBytes = 525;
    static constexpr int PresetNamesBytes = 5376;
    static constexpr int NamesPerPage = 50;
    static constexpr int SipLineCount = 8;
    // Card records: Slot is the card slot the reply named (the codec record
    // always lands in slot 1, whatever slot it came from).
    bool ProcessMcuRecord(int slot, QByteArrayView record);
    bool ProcessCodecRecord(int slot, QByteArrayView record);
    bool ProcessIPCardRecord(int slot, QByteArrayView record);
    // Presets: Number is the preset the reply named.
    bool ProcessAudioProfile(int number, QByteArrayView record);
    bool ProcessSpeedDial(int number, QByteArrayView record);
    bool ProcessIPProfile(int number, QByteArrayView record);
    // Name pages: audio profiles 0-24 in one page; IP profiles and speed
    // dials in pages 1-6 of 50 names each (page p holds 50 (p - 1) onward).
    bool ProcessAudioProfileNames(QByteArrayView record);
    bool ProcessIPProfileNames(int page, QByteArrayView record);
    bool ProcessSpeedDialNames(int page, QByteArrayView record);
    bool ProcessPortRanges(QByteArrayView record);
    bool ProcessAlgorithmPreferences(QByteArrayView record);
    // Line is the byte the reply carries before the record; all eight lines
    // come in every record.
    bool ProcessSipLineStates(int line, QByteArrayView record);
    // The interface 1 address of the held MCU record (empty without one).
    void GetConfiguredIPAddress(QByteArray& text) override;
    // All 256 alarm codes back to "no category".
    void ResetAlarmCodeSeverity();
    // The MCU record's modes and interface addresses as last reported.
    int32_t ReportedPrimaryMode = 0;
    int32_t ReportedBackupMode = 0;
    QByteArray ReportedAddress1;
    QByteArray ReportedAddress2;
    // Call state, error code and value of each SIP line (lines 1-8 at 0-7).
    struct SipLineState {
        int32_t CallState = 0;
        int32_t ErrorCode = 0;
        int32_t Value = 0;
    };
    std::array<SipLineState, SipLineCount> SipLineStates {};
    // What the fast poll serves after a record arrived.
    int ReceivedSpeedDial = -1;
    int ReceivedIPProfile = -1;
    int IPProfileReplyIndex = -1;
    bool SpeedDialsReloaded = false;
    bool IPProfilesReloaded = false;
    bool McuDisplayPending = false;
    bool IPCardDisplayPending = false;
    int UnitStatusCountdown = 0;
    int WaitingCountdown = 0;
    // The audio profile shown for editing (-1: none).
    int ShownAudioProfile = -1;

private:
    // True (with one console line) when Record is shorter than Needed.
    bool RefuseRecord(const char* what, QByteArrayView record, int needed) const;
    template <class Preset>
    bool DecodeNamePage(const char* what, int page, QByteArrayView record, Preset& presets);
    // Speed dials the unit has sent at least once.
    std::bitset<PresetTableSize> m_speedDialsReceived;

public:

    // ---- Countdowns of the fast poll (fast-poll ticks) ---------------------------
    int McuRefreshCountdown = 0;
    int IPCardRefreshCountdown = 0;
    int IPCardLateRefreshCountdown = 0;
    int CodecRefreshCountdown = 0;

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

    // ---- Replies and the fast poll
    // (CassedoTallisar_Replies.cpp, CassedoTallisar_Fast_Poll.cpp)
    // The card table: per card slot 0-9 the used bytes of its last status
    // record (card type in byte 2, present in byte 1).
    static constexpr int CardEntryBytes = 20;
    static constexpr int CardSlots = 10;
    static constexpr int CardRecordUsedBytes = 12;
    static constexpr int IPStatisticsBlockBytes = 888;
    static constexpr int IPStatisticsStreamBytes = 88;
    using TCardEntry = std::array<quint8, CardEntryBytes>;
    std::array<TCardEntry, CardSlots> CardTable {};
    quint8 CardTableByte(int slot, int byte) const;
    bool CardPresent(int slot) const { return CardTableByte(slot, 1) != 0; }
    // The base's card check and node state read the card table: byte 1 of
    // a slot's entry is its presence, byte 4 of the MCU slot's the unit's
    // alarm summary (bit 0 minor, 1 major, 2 critical; the line bits of a
    // dual-destination unit are taken off when the table is filled).
    quint8 SlotPresence(int slot) const override { return CardTableByte(slot, 1); }
    quint8 UnitStatusFlags() const override { return CardTableByte(McuSlot, 4); }
    // Status replies refused for a payload that is not ten records (the
    // last good table is kept; one console line, then the repeats counted).
    int CardTableBoundaryErrors = 0;

    // Marker of the last single audio profile (type 21) reply.
    int AudioProfileReplyIndex = -1;
    // B-channel states 1-8 of the last type 24 reply (index 0 unused).
    std::array<quint8, 9> IsdnChannelStates {};
    // The unit's second interface address as the program uses it.
    QByteArray IPAddress2;
    // The decoded dual-destination state of the last type 61 reply.
    struct TDualDestinationState {
        bool Received = false;
        int RequestCount = 0;
        bool Mode = false;
        bool Line1Up = false;
        bool Line2Up = false;
        int Line1SpeedDial = 0;
        int Line2SpeedDial = 0;
        QByteArray Line1Number;
        QByteArray Line2Number;
    };
    TDualDestinationState DualDestinationState;
    bool IsDualDestinationMode() const { return DualDestinationState.Received && DualDestinationState.Mode; }
    // The connection the Connection Wizard queued (type 0: none).
    TQueuedConnectionInfo QueuedConnection;
    // Builds the block from a reply's payload in either of the unit's
    // formats; false (block untouched) when the payload is too short.
    static bool BuildIPStatisticsBlock(const char* payload, int size, quint32 featureWord1,
        std::array<quint8, IPStatisticsBlockBytes>& block);

    // Requests the fast poll serves, its countdowns (in fast-poll ticks)
    // and the work the reply handlers leave for it.
    bool McuRefreshRequested = false;
    bool IPCardRefreshRequested = false;
    bool CodecRefreshRequested = false;
    bool AuxRefreshRequested = false;
    bool SipAddressBookSweep = false;
    int SipAddressBookSweepIndex = 0;
    int NamePageCountdown = 0;
    int LevelPollCountdown = 3;
    int IPDropWaitCountdown = 0;
    int TilePageCountdown = 0;
    bool WaitingForStatus = false;
    bool McuAlarmUpdatePending = false;
    bool IPCardAlarmUpdatePending = false;
    bool AudioAlarmUpdatePending = false;
    bool FirmwareUploadPending = false;
    bool AudioChangePending = false;
    int AlarmBitsRequests = 0;

    // Receive handlers: each reads the payload from datagram byte 8 and
    // checks it against what the datagram holds.
    void HandleStatusReply(TDatagramStream& stream) override;
    void HandleSlotConfiguration(TDatagramStream& stream);
    void HandleConfigurationAck(TDatagramStream& stream);
    void HandleIPStatistics(TDatagramStream& stream);
    void HandleReply21(TDatagramStream& stream);
    void HandleReply23(TDatagramStream& stream);
    void HandleReply24(TDatagramStream& stream);
    void HandleReply25(TDatagramStream& stream);
    void HandleIsdnStatus(quint8 type, TDatagramStream& stream);
    void HandleReply29(TDatagramStream& stream);
    void HandleSipAddressBookEntry(TDatagramStream& stream);
    void HandleLocalSipUsers(TDatagramStream& stream);
    void HandleReply48(TDatagramStream& stream);
    void HandleSipStatistics(TDatagramStream& stream);
    void HandleReply61(TDatagramStream& stream);
    void HandleReply74(TDatagramStream& stream);
    void HandleReply77(TDatagramStream& stream);
    // The text of the last ISDN command status (type 26/27).
    QByteArray IsdnStatusText;
    // The name page of a sub-type (1-13) and the slot record of a card type
    // go to their decoders; false for what has none.
    bool DecodeNamePage(int subType, QByteArrayView page);
    bool DecodeSlotRecord(int slot, quint8 cardType, QByteArrayView record);

    void FastPoll() override;
    void RequestAllConfiguration() override;
    void RefreshSlot(int slot) override;
    void RequestUnitStatus();
    void RequestCodecOnNextPoll() { CodecRefreshRequested = true; }
    void RequestAllAudioProfiles() { RequestAudioProfile(255); }
    void RequestSelectedSpeedDials();
    void RequestSelectedIPProfiles();

private:
    bool RefuseEdit(const char* operation) const;
    TCassedoTallisar_Send Send(const TCassedoTallisar_Message& message, const QByteArray& payload);
    TCassedoTallisar_Send Refuse(const TCassedoTallisar_Message& message, const QByteArray& why) const;
    // A request whose one payload byte is Number.
    TCassedoTallisar_Send SendNumberRequest(const TCassedoTallisar_Message& message, const char* what, int number);
    // A command carrying a record after Head (the number, slot or entry
    // bytes); Number must fit a byte and the record be RecordBytes long.
    TCassedoTallisar_Send SendRecordCommand(const TCassedoTallisar_Message& message, const char* what, int number,
        const QByteArray& head, const QByteArray& record, int recordBytes);
    // Stores an edit of one card record made in the unit's window.
    template <class Record>
    void StoreWindowEdit(TCassedoTallisar_Record_Holder<Record>& holder, const Record& record, bool& sectionFlag,
        const char* operation);
    TCassedoTallisar_Send SendDualDestinationCommand(quint8 subCode, const QByteArray* number, int speedDial,
        int numberOffset, int speedDialOffset);

    TCassedoTallisar_Record_Holder<TCassedoTallisar_MCU_Configuration> m_mcu;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_IP_Card_Configuration> m_ipCard;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_CODEC_Configuration> m_codec;
    TCassedoTallisar_Record_Holder<TCassedoTallisar_Aux_Configuration> m_aux;
    std::array<TAudioProfile, AudioProfileCount> m_audioProfiles;
    std::array<TISDN_SpeedDial, PresetTableSize> m_speedDials;
    std::array<TIPProfile, PresetTableSize> m_ipProfiles;
    std::array<TCassedoTallisar_SIP_Address_Book_Entry, SipAddressBookSize> m_sipAddressBook;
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

public:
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
    void CreateUnitWindow() override;
    // The window makes the tile; the unit wires it (selection, commit,
    // revert, revision text) through the tile interface.
    void CreateTile();
    void ShowView() override;
    void HideView() override;
    void CloseView() override;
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
    // The unit holds the card record of Slot.
    bool HoldsCardRecord(int slot) const;
    bool IsIPMode() override { return ReportedPrimaryMode == 2; }
    void BuildPopupMenu() override;
    void UpdateMenuItems() override;
    bool ModelMenuItemEnabled(const QByteArray& caption) override;
    void RunModelMenuItem(const QByteArray& caption, IUnitMenuHost& host) override;
    void AutoDisconnect() override;
    void RestoreDefaults() override;
    bool GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor) override;
    void RequestSipStatus() override;
    // (CanReboot: always, as the model base answers.)
    // The warning of a firmware older than the window supports.
    static constexpr const char* FirmwareTooOldText
        = "The Firmware on this Unit does not support this version of the NMS.\r\nPlease contact Qel, Ltd. to "
          "obtain a newer version of Firmware,\r\nwhich you can then upgrade to using this NMS";
    void ShowFirmwareTooOld();
    // ---- end of unit lifecycle and views

public:
    // ---- Commit and validation (CassedoTallisar_Commit.cpp)
    // The send sequence alone (no validation): every modified section in
    // its fixed order. The Connection Wizard and mode changes use it too.
    void CommitChanges();
    void CommitChanges(TCassedoTallisar_Commit_Host& host);
    // The Connection Wizard's test of an IP profile with an audio profile:
    // empty when the pair can be used, else the reason.
    QByteArray CheckIPAudioCombination(int ipProfile, int audioProfile);

    // Slot 123: checks the whole edit, asks the questions it calls for,
    // starts the configuring wait and sends (CommitChanges). Every check,
    // the preset editors' included, runs before the first send: a refusal
    // sends nothing and leaves every flag, pending edit and record as it
    // was. A second commit of the unit while one runs is refused with a
    // console line, and so is a commit in a read-only view.
    void CommitConfiguration(bool confirm) override;
    // The same on Host (CassedoTallisar_Commit.h): every box, pause and read
    // of the window goes through it.
    void CommitWith(bool confirm, TCassedoTallisar_Commit_Host& host);
    // Slot 112, the hot keys: while the tile shows its commit and revert
    // buttons, Commit commits (with the confirmation) and else re-reads.
    void ConfigHotKey(bool commit) override;
    // The subnet mask and the unit address of Record; false with Error set
    // at the first failure (shown as a box when Show).
    bool CheckMcuAddresses(const TCassedoTallisar_MCU_Configuration& record, bool show, QByteArray& error);
    // The held aux settings against the edited MCU and IP card records;
    // a refusal is shown.
    bool CheckAuxSettings(TCassedoTallisar_Commit_Host& host);
    // Read the window's preset editor, check it and store it as preset
    // Number; false (a refusal shown) when it fails, false without a window.
    bool ValidateAudioProfileEdit(int number, TCassedoTallisar_Commit_Host& host);
    bool ValidateIPProfileEdit(int number, TCassedoTallisar_Commit_Host& host);
    // Folds Aux into the held codec record and sends it for slot 1.
    TCassedoTallisar_Send SendAuxSettings(const TCassedoTallisar_Aux_Configuration& aux);
    // The codec record's aux control and relay control bytes.
    quint8 EncodeAuxControl(const TCassedoTallisar_Aux_Configuration& aux) const;
    static quint8 EncodeRelayControl(const TCassedoTallisar_Aux_Configuration& aux);

    // The commit's settle after an audio change: steps of 100 ms with
    // events running, before the codec is read again.
    static constexpr int SettleSteps = 111;
    static constexpr int SettleStepMs = 100;
    static constexpr int ConfiguringWaitMs = 5000;
    static constexpr int AudioConfiguringWaitMs = 9000;
    // The codec time-outs a commit sends lie in 4..250.
    static constexpr int MinimumCodecTimeout = 4;
    static constexpr int MaximumCodecTimeout = 250;
    static constexpr const char* CommitOperation = "Commit";
    static constexpr const char* CommitSendsOperation = "Commit sends";
    static constexpr const char* EmulatedCommitText
        = "This unit is emulated and therefore you cannot commit any changes to it.";
    static constexpr const char* PasswordMismatchText
        = "Unit password confirmation failed. The two entered passwords do not match.";
    static constexpr const char* ConfirmCommitText = "Are you sure you wish to change the configuration?";

private:
    // The refusal of an edited preset (empty: it may be stored).
    QByteArray AudioProfileProblem(const TAudioProfile& profile, bool imuxShown) const;
    QByteArray IPProfileProblem(const TIPProfile& profile) const;
    // QoS to 63, the packet size to 128..1280 (0 stays: automatic), the
    // latency to 20..4000.
    static void ClampIPProfile(TIPProfile& profile);
    // A refusal or notice of the commit, beeping first where asked;
    // answers Yes.
    bool Prompt(TUnit_Box kind, const QByteArray& text, bool beep);

public:
    // ---- end of commit and validation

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
    // ---- end of calls, modes and connection setup displays

public:
    // ---- Connection Wizard form, calls and manual destinations (CassedoTallisar_Wizard.h)
    TCassedoTallisar_Wizard& Wizard() { return *m_wizard; }
    const TCassedoTallisar_Wizard& Wizard() const { return *m_wizard; }

    // ---- Point-to-point IP link (CassedoTallisar_Point_To_Point.h)
    TCassedoTallisar_Point_To_Point& PointToPoint() { return *m_pointToPoint; }
    const TCassedoTallisar_Point_To_Point& PointToPoint() const { return *m_pointToPoint; }
    // The active connections window's row (CassedoTallisar_Active_Connections.cpp).
    TConnectionKinds ActiveConnectionKinds() override;

public:
    // ---- Presets, ISDN and SIP settings editing (CassedoTallisar_Presets.h)
    TCassedoTallisar_Presets& Presets() { return *m_presets; }

private:
    friend class TCassedoTallisar_Presets;
    std::unique_ptr<TCassedoTallisar_Presets> m_presets;

public:
    // ---- end of presets, isdn and sip settings editing

    // ---- Audio, aux and profile editing (CassedoTallisar_Audio_Edit.cpp)
    // One edit of a held record from the window showing this unit: a fresh
    // copy, Change, and the copy stored back through the record's setter
    // (section flag, modified state). False, with Change not run and nothing
    // stored, without the record, without a window showing the unit (codec
    // and aux), while a received configuration is being stored (a window
    // fill), or for a read-only user or view or a remote lock-out (a console
    // line names Operation).
    bool EditCodecRecord(const char* operation,
        const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& change);
    bool EditAuxRecord(const char* operation, const std::function<void(TCassedoTallisar_Aux_Configuration&)>& change);
    bool EditMcuRecord(const char* operation, const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change);
    // True, with a console line, when the window's audio profile editor may
    // not change the unit: a read-only user or view or a remote lock-out.
    bool RefuseProfileEdit(const char* operation) const;

    // The audio profile editor of the window (the Audio Profiles page).
    // Selects profile Number (0-24) for the page and remembers it.
    void ShowAudioProfileNumber(int number);
    int LastAudioProfileNumber = -1;
    // Nothing when Number is already the profile shown; else it becomes the
    // shown one and, unless the window is being filled with an IP profile,
    // an emulated unit shows it at once, any other unit asks for it (it is
    // shown when it arrives).
    void SelectAudioProfileForEdit(int number);
    // The held profile Number on the page while the window shows the unit;
    // a Cassedo or Pellaro also gets its MPEG mode and IMUX choices.
    void ShowEditedAudioProfile(int number);
    // The editor's changes. Each does nothing while ShowingIPProfile or when
    // refused (RefuseProfileEdit); the first four show what follows from the
    // change, and all but the IMUX change mark the shown profile as edited
    // (PendingAudioProfileEdit) and enter the modified state.
    void AudioProfileAlgorithmChanged(int algorithm, bool isdnApplicable);
    void AudioProfileRateChanged(int algorithm, int rateIndex, bool isdnApplicable);
    void AudioProfileImuxChanged(int algorithm, int rateIndex, int imuxIndex, int model);
    void AudioProfileIsdnApplicableChanged(bool isdnApplicable);
    void AudioProfileEdited();

private:
    // The shown profile marked edited and the modified state entered.
    void MarkAudioProfileEdited();

public:
    // ---- end of audio, aux and profile editing

    // ---- Maintenance and firmware upload (CassedoTallisar_Maintenance.cpp)
    // The maintenance commands refuse a read-only user or view and a remote
    // lock-out here, whatever the window enabled: true (with a console line
    // naming Operation) when refused.
    bool RefuseLockedOut(const char* operation) const;
    // "Restore Defaults" once the operator has confirmed it: nothing for an
    // emulated unit or when locked out; otherwise RestoreDefaults (message
    // 39, and the view closes).
    enum class TRestoreResult : quint8 { Sent, Emulated, Refused };
    TRestoreResult RestoreFactoryDefaults();
    // The SIP Connect page's "Connect" and "Drop": message 49 for line 0.
    TCassedoTallisar_Send SipCallButton(bool dial);

    // "Configuration Control": the five boxes of the Factory Defaults page
    // and the unit files each clears, as (folder, name) in the order sent.
    enum TConfigFileBox {
        cfbConfigurationFiles, cfbAudioProfiles, cfbIPProfiles, cfbIsdnProfiles, cfbLogs, ConfigFileBoxCount
    };
    using TConfigFileBoxes = std::array<bool, ConfigFileBoxCount>;
    static QList<QPair<QByteArray, QByteArray>> ConfigFilesOf(const TConfigFileBoxes& boxes);
    struct TConfigFilesResult {
        bool Refused = false;          // not allowed (level, stand-by, lock-out): Error says why
        bool Connected = false;        // the login succeeded
        QByteArray Error;              // the refusal or the failed connection
        QList<QByteArray> NotDeleted;  // "Control\Card07.cfg: " + the server's reply, in order
    };
    // Deletes the files of the checked boxes over FTP (the unit FTP login
    // settings); only an administrator or installation administrator, only
    // in stand-by. Each failed delete is kept with the server's reply and
    // the next file follows.
    TConfigFilesResult DeleteConfigFiles(const TConfigFileBoxes& boxes);

    // "Mod": "Modified:" CR LF and one line per set section flag and
    // pending preset edit.
    QByteArray ModifiedSectionsText() const;
    // "FCL": the trace lines into NMS_QV_FCL_YY_MM_DD__HH_MM_SS.txt of the
    // data folder, with every password the unit knows masked; false with
    // Error when the file could not be written. Path is the file's.
    static QString FclFileName(const QDateTime& now);
    bool SaveTraceLines(const QDateTime& now, QString& path, QByteArray& error) const;
    // The message of "Profile invalid - see hints" from the hint values and
    // the texts of the packet-size and latency lists.
    static QByteArray ProfileHintText(qint32 packetSize, qint32 latency, double factor,
        const QList<QByteArray>& packetSizes, const QList<QByteArray>& latencies);

    // Firmware upload (CassedoTallisar_Firmware_Upload.cpp), the folder
    // upload of the base (TFolderFirmwareUpload). The kinds in the order
    // they are sent, with the local name, the folder on the unit and the key
    // of sizes.ini.
    enum TFirmwareKind { fkBootLoader, fkMcuImage, fkXilinxImage, fkDspImage, fkIsdnImage, FirmwareKindCount };
    using TFirmwareKindRow = TFolderFirmwareUpload::TFileKind;
    static const std::array<TFirmwareKindRow, FirmwareKindCount> FirmwareKinds;
    // What the operator confirmed: the kinds chosen, their sizes (0 for the
    // others) and the folder they are in.
    struct TFTPFilesRequiredStruct {
        std::array<bool, FirmwareKindCount> Selected {};
        std::array<qint64, FirmwareKindCount> Sizes {};
        QString Folder;
    };
    static constexpr const char* SizesIniSection = TFolderFirmwareUpload::SizesIniSection;
    static constexpr const char* ConnectingText = TFolderFirmwareUpload::ConnectingText;
    static constexpr const char* RebootingText = TFolderFirmwareUpload::RebootingText;
    static constexpr const char* FirmwareUploadFailedText = TFolderFirmwareUpload::FailedText;
    static QString SizesIniPath() { return TFolderFirmwareUpload::SizesIniPath(); }
    // Writes sizes.ini (a safe replace), queues the chosen files and then
    // sizes.ini, and sets FirmwareUploadPending. Refused (false, Error) when
    // locked out, emulated, a transfer runs, or a chosen file is missing or
    // no longer has its confirmed size: then nothing is queued.
    bool PrepareFirmwareUpload(const TFTPFilesRequiredStruct& files, QByteArray* error = nullptr);
    // Run by the fast poll: the modified-state message, "Connecting to
    // unit...", and the transfer once the poll has returned.
    void StartFirmwareUpload();
    // After a complete transfer: "Rebooting Unit ... Please wait", 500 ms,
    // the reboot request, then the unit's replies ignored for 10 s.
    void FirmwareUploadDone(TAbstractQelUnit*) { m_firmwareUpload.Done(); }
    // The operator's Cancel: the transfer ends as a failed one.
    void CancelFirmwareUpload() { m_firmwareUpload.Cancel(); }
    bool FirmwareUploadRunning() const { return m_firmwareUpload.Running(); }
    // How the last upload ended (empty: it succeeded or none ran).
    const QByteArray& FirmwareUploadError() const { return m_firmwareUpload.Error(); }

private:
    void ShowFirmwareUploadText(const QByteArray& text);
    TFolderFirmwareUpload m_firmwareUpload { *this, FirmwareUploadPending,
        [this](const QByteArray& text) { ShowFirmwareUploadText(text); }, [this] { SendModifiedState(false); } };

public:
    // ---- end of maintenance and firmware upload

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
    static constexpr int BasicNodeWidth = 150;
    static constexpr int BasicNodeHeight = 44;
    static constexpr int FullNodeWidth = 256;
    static constexpr int FullNodeHeight = 110;
    // The ground of the node's texts while a call is up.
    static constexpr quint32 ConnectedGround = 0xFF8FFF8F;
    // ---- end of tree node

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
