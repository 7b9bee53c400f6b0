#pragma once
// What a codec unit (TCassedoTallisar) tells the views that show it: the
// unit window, the unit's Connection Wizard and the front-panel tile of the
// window. The model names no widget: the window library implements these
// interfaces and hands them to the unit.
//
// Every receiver has an empty default, so a view answers only what it
// shows. Records and texts are passed by value (a receiver keeps no
// reference into the unit).
#include "base/Unit_View.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"
#include "sip/Sip_Collections.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVariant>

class TCassedoTallisar;

// What the Performance Monitoring page shows of one kind of stream (the
// audio streams or the aux streams) after an IP statistics reply. Counters
// are -1 when unknown; bit rates are in kbit/s of 1024 bits, -1 unknown.
struct TCassedoTallisar_Stream_Statistics_View {
    bool ReceivePresent = false;  // the receive stream has a block in this reply
    bool ReceiveKnown = false;    // the unit's running receive values are known
    bool TransmitPresent = false;
    bool TransmitKnown = false;
    qint64 TransmittedPackets = 0;
    double TransmittedKilobytes = 0;
    qint64 ReceivedPackets = 0;
    double ReceivedKilobytes = 0;
    qint64 LossOfConnection = 0;
    qint64 SequenceErrors = 0;
    qint64 MisconfiguredPackets = 0;  // units without extended IP
    double TransmitBitRate = 0;
    double ReceiveBitRate = 0;
    quint16 ReceiveBufferLevel = 0;
    quint32 ReceiveBufferSize = 0;  // bytes
    qint64 BlockCounter56 = 0;      // passed on, not shown
    qint64 ResequencingActivity = 0;
    qint64 ExtendedMisconfiguredPackets = 0;
    qint64 FloodedBuffers = 0;
    quint16 AudioBufferLatency = 0;  // ms
    quint32 FecPackets = 0;
    quint32 FecRecoveredPackets = 0;
};

// The unit window as the unit drives it. The window is the unit's view
// (TAbstractQelUnit::View()) while it shows that unit, so a unit reaches
// only the window that shows it.
class ICassedoTallisar_View : public virtual IUnit_View {
public:
    // ---- Notifications (the window half of the unit's Notify* fan-out)
    virtual void FlashIsdnLeds() { }
    virtual void ShowRelayOptoStates(quint8 /*relays*/, quint8 /*optos*/) { }
    virtual void ClearIPAudioProfileLists() { }
    virtual void AddIPAudioProfile(const QByteArray&) { }
    virtual void ClearX21AudioProfileLists() { }
    virtual void AddX21AudioProfile(const QByteArray&) { }
    virtual void ClearIsdnAudioProfileLists() { }
    virtual void AddIsdnAudioProfile(const QByteArray&) { }
    virtual void ClearIPProfileLists() { }
    virtual void AddIPProfileEntry(const QByteArray&) { }
    virtual void ClearSpeedDialLists() { }
    virtual void AddSpeedDialEntry(const QByteArray&) { }
    virtual void ShowIPConnectSettings(TIPProfile /*profile*/, int /*enabledRoutes*/, bool /*ipPrimaryMode*/,
        bool /*streamActive*/) { }
    virtual void ShowIPConnectProfileText(const QByteArray&) { }
    virtual void ShowIPStreamPanels(bool /*receive*/, bool /*transmit*/) { }
    virtual void ShowIPProfile(const QByteArray& /*text*/, TAudioProfile /*audioProfile*/) { }
    virtual void ShowIPBufferLevel(int /*received*/, int /*transmitted*/, int /*halfBufferSize*/, int /*level*/) { }
    virtual void UpdateIsdnDialButtons() { }
    virtual void ShowDualDestinationStatus() { }
    virtual void ShowIPStreamLeds(int, int, int, int) { }
    virtual void ShowIsdnChannelStates(quint8 /*line1*/, quint8 /*line2*/) { }
    virtual void ShowIsdnStatusText(const QByteArray&) { }
    virtual void ShowIPConnectCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void ShowDualDestination(bool) { }
    virtual void ShowIPConnectAudioProfile(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowIsdnConnectAudioProfile(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowIsdnConnectCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void ShowIsdnCallState(int /*callState*/) { }
    // The audio debug lines of the connection pages.
    virtual void ClearAudioDebugLines() { }
    virtual void AddAudioDebugLine(const QByteArray&) { }
    // ---- end of notifications

    // ---- Status displays and page fillers (alarms, connection state, fills)
    // Fill whole pages from a record (the unit raises Configuration_Loading
    // meanwhile).
    virtual void ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration) { }
    virtual void ShowFpgaRevision(const QByteArray&) { }
    virtual void ShowCodecConfiguration(TCassedoTallisar_CODEC_Configuration) { }
    virtual void ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration, bool /*stereoPossible*/) { }
    virtual void SetAudioActivityUnits(bool /*dBFs*/) { }
    virtual void ShowBackupMode(int /*backupMode*/) { }
    virtual void ShowPrimaryClock(bool /*master*/) { }
    virtual void ShowBackupClock(bool /*master*/) { }
    virtual void ShowPanicDialSettings() { }
    // The unit's page fills hand the window a table of control settings:
    // each names a control by its objectName and a property to set. The
    // window applies them in order by name and skips a name it lacks (a
    // tab page's "visible" shows or hides its tab). Properties:
    //   "visible", "enabled", "checked"  bool
    //   "text"                            QString (edit, label, caption)
    //   "currentIndex"                    int (combo box, radio group)
    //   "currentText"                     QString: the item with that text
    //   "height", "top"                   int (pixels)
    //   "items"                           QStringList: the whole item list
    //   "addItem"                         QString, added when missing
    //   "removeItem"                      QString, removed when present
    struct TControlSetting {
        QByteArray Control;
        QByteArray Property;
        QVariant Value;
    };
    using TControlSettings = QList<TControlSetting>;
    virtual void ApplyControlSettings(const TControlSettings&) { }
    // The window comes to the front (the fills of the editing pages).
    virtual void TakeFocus() { }
    // "Unit Status" of the system setup panel: the temperature and fan
    // texts and the four lamps (true: red, fault; false: green).
    virtual void ShowUnitStatus(const QByteArray& /*frameTemperature*/, const QByteArray& /*fan1Speed*/,
        const QByteArray& /*fan2Speed*/, bool /*psu1Fail*/, bool /*psu2Fail*/, bool /*fan1Stall*/,
        bool /*fan2Stall*/) { }
    // "Port Speed Selection": the link and speed texts of the Ethernet port.
    virtual void ShowLinkStatus(const QByteArray& /*link*/, const QByteArray& /*speed*/) { }
    // The interface now active (0 stand-by, 1 X21, 2 IP, 3 ISDN, 4 SIP,
    // 5 SD card) against the reported modes; true when the shown
    // connection page changed.
    virtual bool ShowActiveConnection(int /*activeInterface*/, int /*primaryMode*/, int /*backupMode*/,
        bool /*primaryInUse*/, bool /*backupInUse*/) { return false; }
    virtual void ShowConnectionHealth(int /*activeInterface*/, int /*primaryMode*/, int /*backupMode*/,
        quint8 /*generalAlarmFlags*/, bool /*receiveAlarm*/, bool /*transmitAlarm*/, bool /*isdnUp*/,
        quint8 /*streamFlags*/, bool /*resequencerEnabled*/) { }
    virtual bool IsPanicDialPageShown() const { return false; }
    virtual void ShowBackupGroups(int /*backupMode*/, bool /*editable*/) { }
    // The "panic dial in operation" label: its text and whether it shows.
    virtual void ShowPanicDialInOperation(const QByteArray& /*text*/, bool /*visible*/) { }
    // The audio alarm lamps of the codec's Status page.
    virtual void ShowAudioAlarms(TCassedoTallisar_CODEC_Configuration, bool /*leftOutput*/, bool /*rightOutput*/,
        bool /*autoSyncFailure*/, bool /*leftInputSilence*/, bool /*rightInputSilence*/,
        bool /*digitalInputLoss*/) { }
    // SIP line 1-8: indication 0 disconnected, 1 ringing, 2 trying,
    // 3 connected, 4 busy, 5 error; the indicator's hint; whether the
    // line's user list can be changed.
    virtual void ShowSipLineState(int /*line*/, int /*indication*/, const QByteArray& /*hint*/,
        bool /*userListEnabled*/) { }
    // While the SIP Dial/Drop delay runs the unit leaves the two buttons alone.
    virtual bool IsSipDialDropDelayRunning() const { return false; }
    virtual void SetSipDialDropEnabled(bool /*dial*/, bool /*drop*/) { }
    // ---- end of status displays and page fillers

    // ---- Window, panels and title
    // The unit the window shows (none while it shows none).
    virtual TCassedoTallisar* ShownUnit() const { return nullptr; }
    virtual void ShowSlotPanel(int /*slot*/) { }
    virtual void HideAllPanels() { }
    virtual void SetTitle(const QByteArray&) { }
    virtual void SetTestMode(bool) { }
    virtual void ShowAutoTestStatus(int /*mode*/, int /*ipAlarms*/, int /*generalAlarms*/) { }
    // Shows another unit: the window leaves the unit it showed (whose tile
    // goes) and becomes the view of Unit.
    virtual void BindUnit(TCassedoTallisar& /*unit*/) { }
    // Makes the shown unit's front-panel tile (the unit's Tile).
    virtual void CreateTile() { }
    // Set while the unit fills a new window: no firmware warning meanwhile.
    virtual void SetSettingUp(bool) { }
    // The pages of the connection panel, in tab order.
    enum TConnectionPage {
        cpModeStatus, cpX21, cpIPConnect, cpSIPConnect, cpISDNConnect, cpISDNCall2, cpIPProfiles, cpSpeedDials,
        cpISDNSettings, cpPerformanceMonitoring, cpDebug, cpSIPSettings, cpSIPAddressBook, cpPanicDial
    };
    virtual int ActiveConnectionPage() const { return cpModeStatus; }
    // Window set-up steps of a new window.
    virtual void SetNoIPBackup() { }
    virtual void SetIPProfileCaption(const QByteArray&) { }
    virtual void SetSpeedDialCaption(const QByteArray&) { }
    virtual void SetRemoteHardwareTypes(const QList<QByteArray>&) { }
    virtual void SetAlgorithmList(const QList<QByteArray>&) { }
    // The Relays and Opto/Remote pages and the "IP Aux Data" choice.
    virtual void SetAuxPagesVisible(bool) { }
    // Highest audio profile, IP profile and speed-dial numbers.
    virtual void SetEntryLimits(int /*audioProfiles*/, int /*ipProfiles*/, int /*speedDials*/) { }
    virtual void SetIPPortList(const QList<int>&) { }
    virtual void SetPacketSizeList(const QList<QByteArray>&) { }
    // The maximum of the IP profile and speed-dial number edits.
    virtual void SetPresetNumberMaximum(int) { }
    // The window's timers the tile selection switches.
    virtual void SetStatusTimer(bool) { }
    virtual void SetPerformanceRefresh(bool) { }
    virtual void EnableResetStatistics(bool) { }
    virtual void SetSnmpPageVisible(bool) { }
    virtual void UpdateDualDestinationNote() { }
    virtual void UpdateAuxControls() { }
    // "Connection Setup - Auto-Disconnecting the call..." in red.
    virtual void ShowAutoDisconnecting() { }
    // ---- end of window, panels and title

    // ---- System setup pages
    virtual void SetUnitModel(int /*model*/) { }
    virtual void ShowWaitingForStatus(bool) { }
    // The firmware upload's progress line, and the update button's state
    // once a transfer has ended.
    virtual void ShowUploadProgress(const QByteArray&) { }
    virtual void UpdateFirmwareButton() { }
    // ---- end of system setup pages

    // ---- SIP and algorithm preferences
    // The lines of the algorithm preference list, in order; the window keeps
    // its selected line when that line is still there.
    virtual void ShowAlgorithmPreferences(const QList<QByteArray>& /*lines*/) { }
    // Selects one line of that list (-1: none).
    virtual void SelectAlgorithmPreference(int /*line*/) { }
    // The SIP address-book page shows the unit's entry at its index again,
    // as choosing that index does; an edit of it not yet sent stays.
    virtual void ShowSipAddressBookEntry() { }
    // The algorithm preference dialog on the unit's offered choices and its
    // current list: true with Choice filled when the operator chose one.
    virtual bool ChooseAlgorithmPreference(const TAlgoPrefCollection& /*options*/,
        const TAlgoPrefSelectedAlgorithmCollection& /*current*/, TAlgoPrefSelectedAlgorithmItem& /*choice*/)
    {
        return false;
    }
    // ---- end of SIP and algorithm preferences

    // ---- IP statistics
    // The Performance Monitoring page's figures of the last IP statistics
    // reply: the audio streams and the aux streams.
    virtual void ShowIPStatistics(TCassedoTallisar_Stream_Statistics_View /*audio*/,
        TCassedoTallisar_Stream_Statistics_View /*aux*/) { }
    // The IP meter panel of the connection page: shown while the unit's IP
    // statistics are polled.
    virtual void ShowIPMeters(bool /*visible*/) { }
    // ---- end of IP statistics

    // ---- Commit
    // The commit reads the preset editors of the window into presets: false
    // (nothing read) when the window has no such editor. The audio profile
    // editor also answers whether its IMUX choice is shown.
    virtual bool ReadAudioProfileEditor(TAudioProfile& /*profile*/, bool& /*imuxShown*/) const { return false; }
    virtual bool ReadIPProfileEditor(TIPProfile& /*profile*/) const { return false; }
    virtual bool ReadSpeedDialEditor(TISDN_SpeedDial& /*speedDial*/) const { return false; }
    // The SIP address book page's user name text (empty: none).
    virtual QByteArray SipUserNameText() const { return QByteArray(); }
    // The IP profile editor shows the profile as the commit clamped it, with
    // its audio profile.
    virtual void ShowEditedIPProfile(TIPProfile /*profile*/, TAudioProfile /*audioProfile*/) { }
    // The "Profile invalid - see hints" button of the IP profile page goes.
    virtual void HideProfileInvalidButton() { }
    // A committed configuration forgets that the FEC or resequencer note was
    // shown.
    virtual void ClearTransportNoteShown() { }
    // ---- end of commit

    // ---- Call control
    // "Connection Setup - Initiating a Queued Connection..." in red.
    virtual void ShowQueuedConnectionStarting() { }
    // "Connection Setup" back in black.
    virtual void ShowConnectionSetupCaption() { }
    // ---- end of call control

    // ---- Connection setup pages
    // The texts of the backup lists and of the X21 page's audio profile
    // list (number, ". ", name); the unit passes only non-empty texts.
    virtual void ShowIPBackupProfile(const QByteArray&) { }
    virtual void ShowX21AudioProfile(const QByteArray&) { }
    virtual void ShowX21BackupAudioProfile(const QByteArray&) { }
    virtual void ShowIsdnBackupSpeedDial(const QByteArray&) { }
    // The codec settings of the X21 audio profile.
    virtual void ShowX21CodecSettings(TCassedoTallisar_Codec_Settings) { }
    // The speed dial of the next or running ISDN call; CanDial: the unit
    // runs ISDN as its primary mode.
    virtual void ShowIsdnConnectSpeedDial(TISDN_SpeedDial /*speedDial*/, bool /*canDial*/) { }
    // The SIP Connect page's meters: the panel, its transmit and its
    // receive part.
    virtual void ShowSipMeters(bool /*panel*/, bool /*transmit*/, bool /*receive*/) { }
    // The speed-dial list of the ISDN Connect page has the focus: the
    // unit's refresh leaves its text alone.
    virtual bool IsSpeedDialListFocused() const { return false; }
    // The unit's countdown after an IP drop (0: over), every fast-poll tick.
    virtual void ShowIPDropWait(int /*count*/) { }
    // The speed-dial page's audio profile (-1: none) and the ISDN channels
    // its rate needs.
    virtual void ShowSpeedDialAudioProfile(int /*audioProfile*/, int /*channels*/) { }
    // "Profile invalid - see hints" of the IP Profiles page (with a beep
    // when it was hidden).
    virtual void ShowProfileInvalidButton() { }
    // ---- end of connection setup pages

    // ---- Presets, ISDN and SIP pages and call displays
    // The SIP destination list of the SIP Connect page, from the address book.
    virtual void FillSipUserList() { }
    // ---- end of presets, isdn and sip pages and call displays

    // ---- Audio, aux and profile pages
    // The Audio Profiles page: the whole profile (nothing while the window
    // fills), its algorithm and rate with what depends on them, the IMUX and
    // MPEG mode choices for an algorithm and rate code, the ISDN channels a
    // rate needs, and the rate list rebuilt (Select: the entry to choose,
    // -1 none).
    virtual void ShowAudioProfile(TAudioProfile /*profile*/) { }
    virtual void ShowProfileAlgorithm(TCassedoTallisar_Codec_Settings /*settings*/) { }
    virtual void UpdateImuxChoices(int /*algorithm*/, int /*rate*/) { }
    virtual void UpdateMpegModeChoices(int /*algorithm*/, int /*rate*/) { }
    virtual void ShowIsdnLinesRequired(int /*channels*/) { }
    virtual void SetCodecRateList(const QList<QByteArray>& /*rates*/, int /*select*/) { }
    // The loop-back choices of the Audio IO page follow the primary mode.
    virtual void UpdateLoopbackChoices() { }
    // The "Codec Settings" texts of the codec's Status page.
    virtual void ShowAudioStatusCodecSettings(TCassedoTallisar_Codec_Settings /*settings*/) { }
    // ---- end of audio, aux and profile pages

    // ---- Performance and maintenance pages
    // ---- end of performance and maintenance pages
};

// The unit's Connection Wizard as the unit drives it (the wizard half of
// the fan-out).
class ICassedoTallisar_Wizard_View {
public:
    virtual ~ICassedoTallisar_Wizard_View() = default;
    virtual void AnimateLeds() { }
    virtual void ShowAudioLevels(quint8, quint8) { }
    virtual void ShowFrameSyncLost(bool /*bit0*/, bool /*bit5*/, bool /*bit4*/) { }
    virtual void ClearIPAudioProfiles() { }
    virtual void AddIPAudioProfile(const QByteArray&) { }
    virtual void ClearDialAudioProfiles() { }
    virtual void AddDialAudioProfile(const QByteArray&) { }
    virtual void ClearIPProfiles() { }
    virtual void AddIPProfile(const QByteArray&) { }
    virtual void ClearSpeedDials() { }
    virtual void AddSpeedDial(const QByteArray&) { }
    virtual void UpdateIPStatus(TIPProfile /*profile*/, int /*enabledRoutes*/, bool /*ipPrimaryMode*/,
        bool /*streamActive*/) { }
    virtual void ShowIPProfileText(const QByteArray&) { }
    virtual void ShowIPStreamPanels(bool /*receive*/, bool /*transmit*/) { }
    virtual void ShowIPBufferLevel(int /*received*/, int /*transmitted*/, int /*halfBufferSize*/, int /*level*/) { }
    virtual void IgnoreNotification() { }
    virtual void UpdateDualDestStatus() { }
    virtual void ShowIPStreamLeds(int, int, int, int) { }
    virtual void ShowIsdnChannelStates(quint8 /*line1*/, quint8 /*line2*/) { }
    virtual void ShowIsdnStatusText(const QByteArray&) { }
    virtual void ShowIPCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void SetDualDestinationMode(bool) { }
    virtual void ShowIPAudioProfileRecord(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowDialAudioProfileRecord(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowDialCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void UpdateISDNStatus(int /*callState*/) { }
    virtual void ShowCurrentCodec(TCassedoTallisar_Codec_Settings) { }
    // ---- Call control
    // The letters of the wizard's usable buttons.
    virtual QByteArray GetAvailableButtons() const { return {}; }
    // ---- end of call control
    // ---- more wizard receivers
    // Another copy of the program has the unit open (the unit is read-only
    // from now on).
    virtual void RemoteLockDetected() { }
    // The unit waits for its status after a refresh (Waiting) or has it.
    virtual void SetWaitingForStatus(bool /*waiting*/) { }
    // The speed dial of the next or running ISDN call; CanDial: the unit
    // runs ISDN as its primary mode.
    virtual void ShowSpeedDial(TISDN_SpeedDial /*speedDial*/, bool /*canDial*/) { }
    // Speed dial Number arrived from the unit.
    virtual void SpeedDialReceived(int /*number*/) { }
    // The unit's front panel is in use (true) or free again.
    virtual void ShowFrontPanelBusy(bool /*busy*/) { }
    // The wizard asks for the speed dial's own audio profile rather than the
    // call's (its ISDN cost code or speed-dial list has the focus, or its
    // mode-change countdown shows).
    virtual bool PrefersSpeedDialAudioProfile() const { return false; }
    // ---- end of wizard receivers
};

// The front-panel tile of the unit window: four buttons (MCU 9, Audio 1,
// IP 8, the fourth Aux 6 or the Connection Wizard), state pictures, the
// revision text and the commit and revert buttons.
class ICassedoTallisar_Tile {
public:
    virtual ~ICassedoTallisar_Tile() = default;
    // ---- Tile
    virtual void Redraw() { }
    // Selects a button as a click would (9 MCU, 1 Audio, 8 IP, 6 the fourth).
    virtual void SelectButton(int /*slot*/) { }
    virtual int SelectedButton() const { return 0; }
    virtual void SetRevisionText(const QByteArray&) { }
    // Drawing only while the unit's view is shown.
    virtual void SetPaintingEnabled(bool) { }
    virtual void SetFourthButtonVisible(bool) { }
    // The fourth button is the Connection Wizard's.
    virtual bool WizardMode() const { return false; }
    // 0 normal, 1 warning, 2 alarm (MCU: 0 or 2).
    virtual void SetMcuButtonState(int) { }
    virtual void SetAudioButtonState(int) { }
    virtual void SetIPButtonState(int) { }
    virtual void SetConnectionActive(int) { }
    // The first 12 bytes of each card status record of the last status reply.
    virtual void SetStatusRecord(int /*slot*/, const quint8* /*bytes12*/) { }
    virtual void ShowCommitButtons() { }
    virtual void HideCommitButtons() { }
    // Whether the unit holds an MCU record (a Pellaro's or Mivane's LEDs
    // show only then); told when the record arrives or goes.
    virtual void SetMcuRecordHeld(bool) { }
    virtual bool CommitButtonsShown() const { return false; }
    // No button is selected any more (the card of the selected one went).
    virtual void LeaveSlotPage() { }
    // ---- end of tile
};
