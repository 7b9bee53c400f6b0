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

#include <QDateTime>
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
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TCassedoTallisar_System_Pages;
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
    // ---- end of connection setup pages

    // ---- Presets, ISDN and SIP pages and call displays (CassedoTallisar_Preset_Pages.cpp)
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

    // ---- Performance and maintenance pages (CassedoTallisar_Maintenance_Pages.cpp)
    // ---- end of performance and maintenance pages

protected:
    void closeEvent(QCloseEvent* event) override;
    void AttachToUnit() override;
    void DetachFromUnit() override;
    QString ViewingCaptionText() const override;
    bool SetLoading(bool on) override;
    bool ViewReadOnly() const override;
    void SetViewReadOnly(bool on) override;

private:
    void BuildPanels();
    void BuildControls();
    void FreeTile();

    QPointer<TCassedoTallisar> m_unit;
    QPointer<TCassedoTallisar_Render_Image> m_tile;
};
