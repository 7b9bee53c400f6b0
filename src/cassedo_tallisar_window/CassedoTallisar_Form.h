#pragma once
// TCassedoTallisar_Form: the one configuration and status window of the
// codec units (Tallisar, Cassedo, Pellaro, Mivane). It shows one unit at a
// time (the unit binds it, and a second unit's view rebinds it), with four
// card panels of which at most one is visible: system setup (slot 9), aux
// (slot 6), connection (slot 8) and audio codec (slot 1), picked on the
// front-panel tile along the bottom. The window holds no settings of its
// own: every edit goes into the unit's records through the unit's setters,
// which refuse a read-only view.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <QTimer>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TCassedoTallisar_System_Pages;
class TCassedoTallisar_Preset_Pages;
class TCassedoTallisar_Audio_Pages;
class TCassedoTallisar_Radio_Group;

class TCassedoTallisar_Form : public TUnit_Window_Frame, public ICassedoTallisar_View {
    Q_OBJECT
public:
    // The panels by card slot.
    enum class TPanelId { Mcu = 9, Aux = 6, Connection = 8, AudioCodec = 1 };
    static constexpr int PanelLeft = 63;
    static constexpr int PanelTop = 32;
    static constexpr int PanelWidth = 937;
    static constexpr int PanelHeight = 394;
    static constexpr int TestModePanelWidth = 1003;
    static constexpr int TestModePageWidth = 933;

    TCassedoTallisar_Form(TCassedoTallisar& unit, TUnit_Window_Host host, QWidget* parent = nullptr);
    ~TCassedoTallisar_Form() override;

    // The unit the window shows (none once it has gone).
    TCassedoTallisar* Unit() const { return m_unit; }
    // Set while the window fills its own controls: the change handlers do
    // nothing meanwhile.
    bool Updating = false;
    // The window's message box is the frame's ShowBox (tests replace it).

    // ---- Top of the window
    QLabel* labTitle = nullptr;
    QLabel* labWaitingStatus = nullptr;
    // The hourglass while the shown unit waits for its status; the window
    // gives it back when it lets go of the unit.
    TWait_Cursor StatusWaitCursor { false };

    // ---- The four panels and their page controls
    QFrame* MCU_Panel = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QFrame* Aux_Panel = nullptr;
    QTabWidget* pgcAux = nullptr;
    QFrame* Connection_Panel = nullptr;
    QTabWidget* pgcConnectionSetup = nullptr;
    QFrame* Audio_Codec_Panel = nullptr;
    QTabWidget* pgcAudioSetup = nullptr;

    // System setup (PageControl2).
    QWidget* tshMcuStatus = nullptr;
    QWidget* tshIPInterfaces = nullptr;
    QWidget* tshTime = nullptr;
    QWidget* tshPasswords = nullptr;
    QWidget* TabSheet5 = nullptr; // Firmware
    QWidget* TabSheet6 = nullptr; // Factory Defaults
    QWidget* tshSnmpSettings = nullptr;
    QWidget* tshUnitSettings = nullptr;
    // Aux (pgcAux).
    QWidget* tshAuxData = nullptr;
    QWidget* tshRelays = nullptr;
    QWidget* tshOptoRemote = nullptr;
    // Connection setup (pgcConnectionSetup), in tab order.
    QWidget* tshModeStatus = nullptr;
    QWidget* tshX21 = nullptr;
    QWidget* tshIPConnect = nullptr;
    QWidget* tshSIPConnect = nullptr;
    QWidget* tshISDNDirect = nullptr;
    QWidget* tshISDNDirect2 = nullptr;
    QWidget* tshIPProfiles = nullptr;
    QWidget* tshSpeedDials = nullptr;
    QWidget* tshIsdnSettings = nullptr;
    QWidget* tshPerformanceMonitoring = nullptr;
    QWidget* tshDebug = nullptr;
    QWidget* tbshtSIP = nullptr;
    QWidget* tshSIPAddressBook = nullptr;
    QWidget* tshPanicDial = nullptr;
    // Audio codec (pgcAudioSetup).
    QWidget* tshAudioStatus = nullptr;
    QWidget* TabSheet15 = nullptr; // Audio IO
    QWidget* TabSheet2 = nullptr;  // Audio Profiles
    QWidget* TabSheet3 = nullptr;  // Alarm Config

    // The tab page of a page control by its caption (null when none).
    static QWidget* PageByCaption(QTabWidget* pages, const QString& caption);
    // Shows or hides a page's tab.
    static void SetPageVisible(QWidget* page, bool visible);
    // A control of the window by its objectName (null when none).
    template <class W = QWidget> W* Control(const char* name) const
    {
        return findChild<W*>(QString::fromLatin1(name));
    }

    // ---- Test aids at the top (shown in test mode only)
    QPushButton* btnFCL = nullptr;
    QPushButton* btnModified = nullptr;
    QPlainTextEdit* memDDInfoDebug = nullptr;
    QPlainTextEdit* memAudInfoDebug = nullptr;
    QWidget* panAutoTest = nullptr;
    QLineEdit* edtAutoTestMode = nullptr;
    QLineEdit* edtAutoTestIPAlarms = nullptr;
    QLineEdit* edtAutoTestGenAlarms = nullptr;

    // ---- Controls the frame's lock-down and layout steps name
    // Mode / Status.
    TCassedoTallisar_Radio_Group* rgpMasterSlaveMode = nullptr;
    TCassedoTallisar_Radio_Group* rgpPrimarySel = nullptr;
    QGroupBox* gpxBackup = nullptr;
    QGroupBox* gbxX21Backup = nullptr;
    QGroupBox* gbxISDNBackup = nullptr;
    QGroupBox* gbxIPbackup = nullptr;
    QLineEdit* edtActiveDestName = nullptr;
    QGroupBox* gpxISDNLines = nullptr;
    // Connect pages and the performance page.
    QPushButton* sbtIPConnect = nullptr;
    QPushButton* sbtIPDrop = nullptr;
    QPushButton* spdDoDial = nullptr;
    QPushButton* spdDoDisconnect = nullptr;
    QWidget* panPreSelDialNumbers = nullptr;
    QPushButton* btnSipDial = nullptr;
    QPushButton* btnSipDrop = nullptr;
    QPushButton* Manual_PM_Update_Button = nullptr;
    QLabel* labConnectionSetup = nullptr;
    // IP Profiles and ISDN Speed Dials.
    QSpinBox* speIPProfileNo = nullptr;
    QSpinBox* speISDNSpeedDialNo = nullptr;
    QLineEdit* edtIPProfileName = nullptr;
    QComboBox* cbxIPProfilePort = nullptr;
    QLineEdit* edtISDNDestName = nullptr;
    QComboBox* cbxSpeedDialsAudio = nullptr;
    QPushButton* sbtISDNSpeedDialClr = nullptr;
    // Audio IO.
    TCassedoTallisar_Radio_Group* rgpAudioIpSelect = nullptr;
    TCassedoTallisar_Radio_Group* rgpChannelSetup = nullptr;
    // Audio Profiles.
    QSpinBox* speAudioProfileNo = nullptr;
    QLineEdit* edtTemplateDesc = nullptr;
    QCheckBox* ckxISDNCompatible = nullptr;
    QComboBox* cbxCodecAlgorithm = nullptr;
    QComboBox* cbxCodecRate = nullptr;
    TCassedoTallisar_Radio_Group* rgpImux = nullptr;
    TCassedoTallisar_Radio_Group* rgpMpegModes = nullptr;
    TCassedoTallisar_Radio_Group* rgpMpegRates = nullptr;
    QCheckBox* ckxCodecAutoSyncEnabled = nullptr;
    QPushButton* btnSetProfilesOnUnit = nullptr;
    // Aux.
    QWidget* pnlAux_AuxData = nullptr;
    QWidget* pnlAux_Relays = nullptr;
    QWidget* pnlAux_Opto = nullptr;
    TCassedoTallisar_Radio_Group* rgpAuxDataEnables = nullptr;
    TCassedoTallisar_Radio_Group* rgpRelayMode = nullptr;

    // ---- Window fields
    int ShownSlot = 0;
    int ShownPanelWidth = 0;
    int ShownPanelHeight = 0;
    bool SettingUp = false;
    bool TestMode = false;
    int TransportNoteShown = 0;
    quint32 ShownRelayBits = 0;
    double Line1FlashTime = 0;
    double Line2FlashTime = 0;
    double LastIsdnDropTime = 0;
    QList<int> SipUserIndexes;
    // The tile of the unit shown (null while none).
    TCassedoTallisar_Render_Image* TilePicture() const { return m_tile; }

    // ---- Timers
    QTimer AutoSave_Timer;
    QTimer tmrFirmwareUploadCheck;
    QTimer Performance_Monitoring_Update_Timer;
    QTimer tmrAutoConnect;
    QTimer tmrSipStats;
    QTimer tmrDialDropDelay;
    static constexpr int AutoSaveIntervalMs = 7200000;
    // Appends the statistics heading to the file [GUI] AutoSave names; a
    // failed write is told once on the console.
    void AutoSave_TimerTimer();
    bool AutoSaveFailureReported = false;

    // ---- Frame steps
    void FormShow() override;
    void ReadOnlyTimerTimer() override;
    // The close query: the unit forgets the window.
    void FormCloseQuery();
    static constexpr const char* DialNumbersMissingText = "One or more of the dial numbers required for an ISDN "
                                                          "call with the selected Audio Profile is not provided";
    QString CheckDialNumbers() const;
    void ArrangeModeStatusLayout();
    // Spaces the shown backup buttons evenly down their group (also run by
    // the group's layout whenever a button is shown or hidden).
    static void SpaceBackupButtons(QWidget* group);
    void UpdateMpegRateAvailability();
    void UpdateCodecRateLock();
    void SpeedDialReceived(int) { }
    // Runs when the codec rate lock moves the rate list (the codec page's
    // rate handler, once there is one).
    std::function<void()> OnCodecRateChange;

    // ---- ICassedoTallisar_View: window, panels and title
    TCassedoTallisar* ShownUnit() const override { return m_unit; }
    void ShowSlotPanel(int slot) override;
    void HideAllPanels() override;
    void SetTitle(const QByteArray& text) override;
    void SetNoIPBackup() override;
    void SetTestMode(bool on) override;
    void ShowAutoTestStatus(int mode, int ipAlarms, int generalAlarms) override;
    void BindUnit(TCassedoTallisar& unit) override;
    void CreateTile() override;
    void SetSettingUp(bool on) override { SettingUp = on; }
    int ActiveConnectionPage() const override;
    void SetAuxPagesVisible(bool visible) override;
    void SetEntryLimits(int audioProfiles, int ipProfiles, int speedDials) override;
    void SetIPPortList(const QList<int>& ports) override;
    void SetAlgorithmList(const QList<QByteArray>& names) override;
    void SetPresetNumberMaximum(int maximum) override;
    void SetStatusTimer(bool on) override;
    void SetPerformanceRefresh(bool on) override;
    void SetSnmpPageVisible(bool visible) override;
    void ClearTransportNoteShown() override { TransportNoteShown = 0; }
    void ShowAutoDisconnecting() override;
    void ShowQueuedConnectionStarting() override;
    void ShowConnectionSetupCaption() override;
    // The red caption of the connection setup group.
    void ShowConnectionSetupNote(const QString& text);
    void ApplyControlSettings(const TControlSettings& settings) override;

    // ---- System setup pages (CassedoTallisar_System_Pages.cpp)
    // The MCU panel's pages (InstallSystemPages makes them).
    std::unique_ptr<TCassedoTallisar_System_Pages> SystemPages;
    // The model of the unit shown (a TQelUnitType value).
    int UnitModel = 0;
    void SetUnitModel(int model) override;
    void ShowWaitingForStatus(bool visible) override;
    void ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration rec) override;
    void ShowFpgaRevision(const QByteArray& text) override;
    void ShowUploadProgress(const QByteArray& text) override;
    void UpdateFirmwareButton() override;
    void UpdatePortSpeedControls();
    void ShowUnitStatus(const QByteArray& frameTemperature, const QByteArray& fan1Speed, const QByteArray& fan2Speed,
        bool psu1Fail, bool psu2Fail, bool fan1Stall, bool fan2Stall) override;
    void ShowLinkStatus(const QByteArray& link, const QByteArray& speed) override;
    // The unit's clock on the Time page (the unit's time reply).
    void UnitTimeReceived(const QDateTime& time) override;
    void ShowUnitTime(const QDateTime& time);
    // ---- end of system setup pages

    // ---- Connection setup pages (CassedoTallisar_Connection_Pages.cpp)
    // (Control classes the header does not declare carry their class-key.)
    // Builds the controls of the Mode / Status, X21, IP Connect, SIP Connect,
    // ISDN Connect and ISDN Call 2 pages, and the connection share of the
    // test panel (once the panel is made).
    void BuildConnectionPages();
    void BuildConnectionTestControls();
    // Mode / Status: clocks, backup choices, times and IP transport options.
    TCassedoTallisar_Radio_Group* rgpBackupMasterSlaveMode = nullptr;
    class QRadioButton* rbtBackupDisable = nullptr;
    class QRadioButton* rbtBackupX21 = nullptr;
    class QRadioButton* rbtBackupIP = nullptr;
    class QRadioButton* rbtBackupISDN = nullptr;
    class QRadioButton* rbtBackupSDCard = nullptr;
    QComboBox* cbxX21BackupAudProfile = nullptr;
    QComboBox* cbxIPProfileBackup = nullptr;
    QComboBox* cbxSpeedDialBackup = nullptr;
    QLineEdit* edtCostCodeBackup = nullptr;
    QGroupBox* gbxBackupRestoreTimes = nullptr;
    QSpinBox* edtNetworkFailTime = nullptr;
    QSpinBox* edtNetworkRestoreTime = nullptr;
    QCheckBox* chkNetworkAutoRestore = nullptr;
    QGroupBox* gbxFec = nullptr;
    QCheckBox* chkFecEnabled = nullptr;
    class QRadioButton* cbFecModeCompat = nullptr;
    class QRadioButton* cbFecModeStandard = nullptr;
    QGroupBox* gbxResequencerWarning = nullptr;
    QCheckBox* chkResequencerEnabled = nullptr;
    class TStatusIndicator* ResequencerDisabledAlarm = nullptr;
    // Mode / Status: which of primary and backup is active, the B-channel
    // lamps (B5-B8 on their own panel) and the IP stream lamps.
    QGroupBox* gbxActiveConnection = nullptr;
    QLabel* labPrimaryActive = nullptr;
    QLabel* labBackupActive = nullptr;
    class TKWLed* ledPrimaryActive = nullptr;
    class TKWLed* ledBackupActive = nullptr;
    std::array<class TKWLed*, 8> ledB {}; // ledB1 .. ledB8
    QWidget* pnlIsdnLinesCassedo = nullptr;
    QGroupBox* gpxIPStatus = nullptr;
    class TKWLed* ledIPRxActive = nullptr;
    class TKWLed* ledIPTxActive = nullptr;
    // X21.
    QComboBox* cbxX21AudioProfile = nullptr;
    QLabel* staSelAlgorithm = nullptr;
    QLabel* staSelRate = nullptr;
    QLabel* staSelIMux = nullptr;
    QLabel* staSelMpegMode = nullptr;
    QLabel* staSelMpegRate = nullptr;
    // IP Connect: the next or running call, its settings and meters.
    QComboBox* cbxIPConnectProfile = nullptr;
    QComboBox* cbxIPAudioProfile = nullptr;
    QLineEdit* edtIPCnCostCode = nullptr;
    QCheckBox* chkAutoConnectDrop = nullptr;
    QLabel* labAudioNotEqualIPProfile = nullptr;
    QLabel* staIPConnectAlgo = nullptr;
    QLabel* staIPConnectRate = nullptr;
    QLabel* staIPConnectMPegMode = nullptr;
    QLabel* staIPConnectMpegRate = nullptr;
    class TStatusIndicator* imgIPCnRxEnabled = nullptr;
    class TStatusIndicator* imgIPCnRxDisabled = nullptr;
    class TStatusIndicator* imgIPCnTxEnabled = nullptr;
    class TStatusIndicator* imgIPCnTxDisabled = nullptr;
    class TStatusIndicator* imgIPCnMCastRxEnabled = nullptr;
    class TStatusIndicator* imgIPCnMCastRxDisabled = nullptr;
    class TStatusIndicator* imgIPCnMCastTxEnabled = nullptr;
    class TStatusIndicator* imgIPCnMCastTxDisabled = nullptr;
    class TStatusIndicator* imgIPCnIPMasterRxModeEnabled = nullptr;
    class TStatusIndicator* imgIPCnIPMasterRxModeDisabled = nullptr;
    QLabel* staIPCnIPAddr = nullptr;
    QLabel* labIPCnMCastRxIP = nullptr;
    QLabel* staIPCnMCastRxIP = nullptr;
    QLabel* staIPCnRxLatency = nullptr;
    QLabel* staIPCnPktSz = nullptr;
    QLabel* staIPCnIPPort = nullptr;
    QLabel* staIPCnQos = nullptr;
    QLabel* staIPCnTxRouteCount = nullptr;
    QWidget* panIPCnIPMeters = nullptr;
    QWidget* panIPRxStatus = nullptr;
    QWidget* panIPTxStatus = nullptr;
    class TKWLed* ledIPRxStatus = nullptr;
    class TKWLed* ledIPTxStatus = nullptr;
    class QProgressBar* jvctIPRxStatus = nullptr;
    QLabel* labBufLevelLatency = nullptr;
    QLabel* labPktsRx = nullptr;
    QLabel* labPktsTx = nullptr;
    QWidget* panIPCnWaitIPDrop = nullptr;
    QLabel* JvBmpAnimator1 = nullptr;
    // SIP Connect.
    QComboBox* cmbSipUserR1 = nullptr;
    class TSipStatusIndicator* ssiSipStatusR1 = nullptr;
    QWidget* panSIPCnIPMeters = nullptr;
    QWidget* panSipIPRxStatus = nullptr;
    QWidget* panSipIPTxStatus = nullptr;
    class TKWLed* ledSipIPRxStatus = nullptr;
    class TKWLed* ledSipIPTxStatus = nullptr;
    class QProgressBar* jvctSipIPRxStatus = nullptr;
    QLabel* labSipBufLevelLatency = nullptr;
    QLabel* labSipPktsRx = nullptr;
    QLabel* labSipPktsTx = nullptr;
    // ISDN Connect (captioned "ISDN Call 1" in dual-destination mode).
    QComboBox* cbxSpeedDialsSelection = nullptr;
    QComboBox* cbxICAudioProfile = nullptr;
    QLineEdit* edtSpeedDialCostCode = nullptr;
    std::array<QLineEdit*, 8> edtDial {};   // edtDial1 .. edtDial8 (Tag 1-8)
    std::array<QLabel*, 8> labDial {};      // their "1." .. "8." labels
    QLabel* labSDCnctLinesRqd = nullptr;
    QLabel* staICAlgo = nullptr;
    QLabel* staICRate = nullptr;
    QLabel* staICIMux = nullptr;
    QLabel* staICMpegMode = nullptr;
    QLabel* staICMpegRate = nullptr;
    QLabel* labNotEqualISDNProfile = nullptr;
    QLabel* labISDNStatus = nullptr;
    QLineEdit* edtDuallDestSpeedDial1 = nullptr;
    QLineEdit* edtDualDestDial1 = nullptr;
    // ISDN Call 2 (the second line of a dual-destination call).
    QPushButton* spdDoDial_2 = nullptr;
    QPushButton* spdDoDisconnect_2 = nullptr;
    QComboBox* cbxSpeedDialsSelection_2 = nullptr;
    QLineEdit* edtDial1_2 = nullptr;
    QLineEdit* edtSpeedDialCostCode_2 = nullptr;
    QComboBox* cbxICAudioProfile_2 = nullptr;
    QLabel* staICAlgo_2 = nullptr;
    QLabel* staICRate_2 = nullptr;
    QLabel* staICIMux_2 = nullptr;
    QLabel* staICMpegMode_2 = nullptr;
    QLabel* staICMpegRate_2 = nullptr;
    QLabel* labNotEqualISDNProfile_2 = nullptr;
    // The clock of LastIsdnDropTime, Line1FlashTime and Line2FlashTime:
    // milliseconds of the program's tick source (0: never).
    static double ConnectionClockNow();
    // Non-zero while the unit counts down after an IP drop ("Closing IP
    // Session ..." is shown).
    int IPDropWaiting = 0;
    // The connection share of the test panel.
    QLineEdit* edtAutoTestBChannels = nullptr;
    QLineEdit* edtAutoTestLevelC = nullptr;
    QLineEdit* edtAutoTestLevelD = nullptr;
    QPushButton* sbtGetAudioStatus = nullptr;
    // ---- Their handlers (CassedoTallisar_Connection_Pages.cpp)
    // Wires the handlers of the pages' controls and timers.
    void ConnectConnectionPages();
    // The window shows another unit: the auto connect tester stops (it acts
    // only on the unit the operator started it for) and a waiting dial goes.
    void ConnectionPagesUnitChanged();
    // Mode / Status.
    void rgpPrimarySelClick();
    void rgpMasterSlaveModeClick();
    void rgpBackupMasterSlaveModeClick();
    void rbtBackupClick();
    void cbxAudioProfileChange(QComboBox* sender);
    void cbxSpeedDialBackupChange();
    void cbxIPProfileBackupChange();
    void edtNetworkFailTimeChange(int value);
    void edtNetworkRestoreTimeChange(int value);
    void chkNetworkAutoRestoreClick();
    void chkFecEnabledClick();
    void chkResequencerEnabledClick();
    void cbFecModeCompatClick();
    // 5 SD card, 3 ISDN, 2 IP, 1 X21, else 0 (tested in that order).
    int GetCheckedBackupMode() const;
    void ShowBackupGroups(int backupMode, bool editable) override;
    void UpdateBackupChoices(int primaryMode);
    // A stream counts as active while the IP Connect page's transmit or
    // receive LED is lit.
    bool IsStreamLedLit() const;
    // Call controls.
    static constexpr int DropToDialMs = 5000;
    static constexpr int DialDelayMs = 200;
    static constexpr const char* DropWaitText = "Please wait 5 sec after disconnecting an ISDN call before making a new call";
    void sbtIPConnectClick();
    void sbtIPDropClick();
    void cbxIPConnectProfileChange();
    void cbxIPAudioProfileChange();
    void chkAutoConnectDropClick();
    void tmrAutoConnectTimer();
    void spdDoDialClick();
    void spdDoDisconnectClick();
    void spdDoDial_2Click();
    void spdDoDisconnect_2Click();
    void cbxICAudioProfileChange();
    void cbxSpeedDialsSelectionChange();
    void cbxSpeedDialsSelection_2Change();
    void tmrDialDropDelayTimer();
    void tmrSipStatsTimer();
    void Manual_PM_Update_ButtonClick();
    void Performance_Monitoring_Update_TimerTimer();
    void sbtGetAudioStatusClick();
    void pgcConnectionSetupChange();
    // The gap between the dial's audio profile and the dial itself: a
    // single-shot timer (the window keeps running); the dial goes once
    // DialDelayMs have passed on the tick source and no other operation of
    // the unit waits for its records. A Dial press is ignored from the
    // press before until its dial has been sent: while that press prepares
    // the dial (the unit's IsdnDialOperation), during the gap (DialWaiting)
    // and while the dial is sent (IsdnDialRunning).
    QTimer tmrDialDelay;
    bool DialWaiting() const { return m_dialUnit != nullptr; }
    void tmrDialDelayTimer();
    // Window methods the unit calls.
    void ShowIPDropWait(int count) override;
    bool IsSpeedDialListFocused() const override;
    void AddAudioDebugLine(const QByteArray& text) override;
    void ClearAudioDebugLines() override;
    // The pages' boxes (the frame's ShowBox); NoButton when the window
    // went meanwhile.
    QMessageBox::StandardButton ConnectionAsk(
        QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons);
    void ConnectionTell(QMessageBox::Icon icon, const QString& text);
    // The program's beep (the unit's event sink).
    void ConnectionBeep();

private:
    // The unit a pressed Dial waits to dial (none: no dial waits) and the
    // tick of the press.
    QPointer<TCassedoTallisar> m_dialUnit;
    quint64 m_dialPressTick = 0;
    class QMovie* m_dropMovie = nullptr;

public:
    // ---- end of connection setup pages

    // ---- Presets, ISDN and SIP pages and call displays (CassedoTallisar_Preset_Pages.cpp)
    // The IP Profiles, speed-dial, ISDN Settings, SIP Settings, SIP Address
    // Book and Panic Dial pages (made by BuildPresetPages).
    TCassedoTallisar_Preset_Pages* PresetPages = nullptr;
    mutable QHash<QByteArray, QPointer<QWidget>> CallDisplayControls;
    void BuildPresetPages();
    // The unit shows the IP profile it holds for the editor (while it sets
    // ShowingIPProfile), or the operator's audio profile choice of it.
    void ShowIPProfile(const QByteArray& text, TAudioProfile audioProfile) override;
    // An IP profile with its audio profile on the IP Profiles page.
    void ShowIPProfile(TIPProfile profile, TAudioProfile audioProfile);
    // A speed dial, its audio profile and the ISDN channels that profile's
    // rate needs (0 or less: none set) on the speed-dial page.
    void ShowSpeedDial(TISDN_SpeedDial speedDial, TAudioProfile audioProfile, int channels);
    void ShowSpeedDialAudioProfile(int audioProfile, int channels) override;
    void ShowEditedIPProfile(TIPProfile profile, TAudioProfile audioProfile) override;
    bool ReadIPProfileEditor(TIPProfile& profile) const override;
    bool ReadSpeedDialEditor(TISDN_SpeedDial& speedDial) const override;
    QByteArray SipUserNameText() const override;
    void HideProfileInvalidButton() override;
    void SetIPProfileCaption(const QByteArray& name) override;
    void SetSpeedDialCaption(const QByteArray& name) override;
    void SetRemoteHardwareTypes(const QList<QByteArray>& texts) override;
    void SetPacketSizeList(const QList<QByteArray>& sizes) override;
    void ClearIPProfileLists() override;
    void AddIPProfileEntry(const QByteArray& text) override;
    void ClearSpeedDialLists() override;
    void AddSpeedDialEntry(const QByteArray& text) override;
    void ShowPanicDialSettings() override;
    void ShowPanicDialInOperation(const QByteArray& text, bool visible) override;
    bool IsPanicDialPageShown() const override;
    // Edits and labels of Panel with a Tag of 1 to 8 show when the Tag is
    // at most Count; labels with Tag 0 are left alone.
    static void ShowDialNumberRows(int count, QWidget* panel);
    void ShowAdditionalTxRoutes(bool visible);
    // The call displays of the connection pages (CassedoTallisar_Call_Displays.cpp).
    bool ShowActiveConnection(
        int activeInterface, int primaryMode, int backupMode, bool primaryInUse, bool backupInUse) override;
    void ShowConnectionHealth(int activeInterface, int primaryMode, int backupMode, quint8 generalAlarmFlags,
        bool receiveAlarm, bool transmitAlarm, bool isdnUp, quint8 streamFlags, bool resequencerEnabled) override;
    void ShowIsdnChannelStates(quint8 line1, quint8 line2) override;
    void ShowIsdnStatusText(const QByteArray& text) override;
    void FlashIsdnLeds() override;
    void ShowIPStreamLeds(int receiveActive, int receiveOk, int transmitActive, int transmitOk) override;
    void ShowIPBufferLevel(int received, int sent, int halfBufferSize, int level) override;
    void ShowIPConnectSettings(TIPProfile profile, int routes, bool ipMode, bool connected) override;
    void FillSipUserList() override;
    void ShowIsdnConnectCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings) override;
    void ShowIsdnConnectAudioProfile(TAudioProfile profile, bool alternative) override;
    void ShowIsdnConnectSpeedDial(TISDN_SpeedDial speedDial, bool canDial) override;
    void ShowIsdnCallState(int callUp) override;
    void UpdateIsdnDialButtons() override;
    void ShowDualDestination(bool on) override;
    void ShowDualDestinationStatus() override;
    void ShowX21CodecSettings(TCassedoTallisar_Codec_Settings settings) override;
    void ShowBackupMode(int backupMode) override;
    void ShowPrimaryClock(bool master) override;
    void ShowBackupClock(bool master) override;
    void ShowIPConnectProfileText(const QByteArray& text) override;
    void ShowIPBackupProfile(const QByteArray& text) override;
    void ShowX21AudioProfile(const QByteArray& text) override;
    void ShowX21BackupAudioProfile(const QByteArray& text) override;
    void ShowIsdnBackupSpeedDial(const QByteArray& text) override;
    void ClearIPAudioProfileLists() override;
    void AddIPAudioProfile(const QByteArray& text) override;
    void ClearX21AudioProfileLists() override;
    void AddX21AudioProfile(const QByteArray& text) override;
    void ClearIsdnAudioProfileLists() override;
    void AddIsdnAudioProfile(const QByteArray& text) override;
    void ShowIPConnectCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings) override;
    void ShowIPConnectAudioProfile(TAudioProfile profile, bool alternative) override;
    void ShowIPStreamPanels(bool receive, bool transmit) override;
    void ShowIPMeters(bool visible) override;
    void ShowProfileInvalidButton() override;
    void ShowSipMeters(bool panel, bool transmit, bool receive) override;
    void ShowSipLineState(int line, int indication, const QByteArray& hint, bool userListEnabled) override;
    bool IsSipDialDropDelayRunning() const override;
    void SetSipDialDropEnabled(bool dial, bool drop) override;
    // The text of a connection or backup list (an entry it lacks is added).
    void ShowListText(const char* list, const QByteArray& text);
    // The two lists an audio profile refill clears or extends (their texts stay).
    void ClearAudioProfileLists(const char* const (&lists)[2]);
    void AddAudioProfile(const char* const (&lists)[2], const QByteArray& text);
    // A control of the connection pages by its name, found once (null when
    // the window has none).
    QWidget* CallControl(const char* name) const;
    template <class W> W* CallControlAs(const char* name) const { return qobject_cast<W*>(CallControl(name)); }
    // The SIP destination chosen: the first destination of the IP card
    // record takes the entry number behind the item.
    void cmbSipUserR1Change();
    bool SipUserListWired = false;
    // "Closing IP Session ..." shows: Connect stays disabled.
    bool IPDropWaitShown() const;
    // ---- end of presets, isdn and sip pages and call displays

    // ---- Audio, aux and profile pages (CassedoTallisar_Audio_Pages.cpp)
    // The audio codec and aux panels' pages (InstallAudioPages makes them).
    std::unique_ptr<TCassedoTallisar_Audio_Pages> AudioPages;
    void ShowCodecConfiguration(TCassedoTallisar_CODEC_Configuration rec) override;
    void ShowAudioStatusCodecSettings(TCassedoTallisar_Codec_Settings settings) override;
    void ShowAudioAlarms(TCassedoTallisar_CODEC_Configuration rec, bool leftOutput, bool rightOutput,
        bool autoSyncFailure, bool leftInputSilence, bool rightInputSilence, bool digitalInputLoss) override;
    void SetAudioActivityUnits(bool dBFs) override;
    void ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration rec, bool stereoPossible) override;
    void ShowRelayOptoStates(quint8 relays, quint8 optos) override;
    void UpdateAuxControls() override;
    void UpdateDualDestinationNote() override;
    void UpdateLoopbackChoices() override;
    void ShowAudioProfile(TAudioProfile profile) override;
    void ShowProfileAlgorithm(TCassedoTallisar_Codec_Settings settings) override;
    void UpdateImuxChoices(int algorithm, int rate) override;
    void UpdateMpegModeChoices(int algorithm, int rate) override;
    void ShowIsdnLinesRequired(int channels) override;
    void SetCodecRateList(const QList<QByteArray>& rates, int select) override;
    bool ReadAudioProfileEditor(TAudioProfile& profile, bool& imuxShown) const override;
    // ---- end of audio, aux and profile pages

    // ---- Algorithm preferences of the SIP Settings page (CassedoTallisar_Algorithm_Preferences.cpp)
    // The list and its Add, Delete and two arrow buttons (the buttons'
    // clicks are the maintenance buttons').
    QListWidget* lbAlgorithmPreferences = nullptr;
    void BuildAlgorithmPreferences();
    void ShowAlgorithmPreferences(const QList<QByteArray>& lines) override;
    void SelectAlgorithmPreference(int line) override;
    void ShowSipAddressBookEntry() override;
    bool ChooseAlgorithmPreference(const TAlgoPrefCollection& options,
        const TAlgoPrefSelectedAlgorithmCollection& current, TAlgoPrefSelectedAlgorithmItem& choice) override;
    // ---- end of algorithm preferences of the sip settings page

    // ---- Performance and maintenance pages (CassedoTallisar_Maintenance_Pages.cpp)
    // The Performance Monitoring page and the test aids at the top of the
    // window (BuildControls builds them here).
    void BuildMaintenanceControls();
    // Ties the tool buttons of every page to their handlers; runs once all
    // pages are built (the last step of InstallSystemPages).
    void ConnectMaintenanceButtons();
    class TCassedoTallisar_Performance_Page* PerformancePage = nullptr;
    QPushButton* btnResetStats = nullptr;
    void ShowIPStatistics(TCassedoTallisar_Stream_Statistics_View audio,
        TCassedoTallisar_Stream_Statistics_View aux) override;
    void EnableResetStatistics(bool on) override;
    // The tool buttons (each refusal beeps or tells, and changes nothing).
    void Restore_Defaults_ButtonClick();
    void btnDeleteConfigFilesClick();
    void btnDeleteConfigFilesOKClick();
    // Set while the files are being deleted (the box's buttons are off).
    bool DeletingConfigFiles = false;
    void btnDeleteConfigFilesCancelClick();
    void btnFirmwarePathBrowseClick();
    void btnUpgradePkgClick();
    void btnSipDialClick();
    void btnSipDropClick();
    void SipCallButtonClick(bool dial);
    void btnSetProfilesOnUnitClick();
    // The message of "Profile invalid - see hints" for the hint values, from
    // the IP profile page's packet-size and latency lists.
    void ShowProfileHints(qint32 packetSize, qint32 latency, double factor);
    void btnAddAlgorithmPrefClick();
    void btnDeleteAlgorithmPrefClick();
    void btnPromoteAlgorithmClick();
    void btnDemoteAlgorithmClick();
    void btnResetStatsClick();
    void btnModifiedClick();
    void btnFCLClick();
    void btnCancelFirmwareUploadClick();
    // The folder dialog of "..": the folder chosen, empty when none (tests
    // answer it).
    std::function<QString(const QString& title, const QString& start)> ChooseFolder;
    // The time FCL names its file after (tests set their own).
    std::function<QDateTime()> FclClock;
    // ---- end of performance and maintenance pages

protected:
    void closeEvent(QCloseEvent* event) override;
    void AttachToUnit() override;
    void DetachFromUnit() override;
    QString ViewingCaptionText() const override;

private:
    void BuildPanels();
    void BuildControls();
    void FreeTile();

    QPointer<TCassedoTallisar> m_unit;
    QPointer<TCassedoTallisar_Render_Image> m_tile;
};
