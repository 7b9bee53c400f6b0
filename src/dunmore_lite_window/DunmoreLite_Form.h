#pragma once
// TDunmoreLite_Form ("Dunmore Lite view.."): the one configuration and
// status window of the Dunmore Lite units. It shows one unit at a time (a
// second unit's view rebinds it) with four card panels of 902 x 344 pixels,
// one visible at a time: System Setup (slot 9), Audio Codec (slot 1),
// Connection Setup (slot 8) and Aux Data / Relay Configuration (slot 6),
// picked on the front-panel tile below them. Each panel's pages are record
// pages over the unit's records (DLite_*_Pages); the unit's fills ask the
// window to write them.
#include "dunmore_lite/DLite.h"
#include "dunmore_lite_window/DLite_Front_Panel.h"
#include "ui/unit_window/Unit_Control_Settings.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Buffer_Level_Bars.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TSipStatusIndicator;
class TDLite_Aux_Page;
class TDLite_IP_Page;
class TDLite_Network_Page;
class TDLite_System_Page;
class TDLite_Audio_Page;
struct TDLite_Pages_Host;

class TDunmoreLite_Form : public TUnit_Window_Frame, public IDLite_View {
    Q_OBJECT
public:
    enum class TPanelId { Mcu = 9, IP = 8, Audio = 1, Aux = 6 };
    static constexpr int PanelLeft = 63;
    static constexpr int PanelTop = 52;
    static constexpr int PanelWidth = 902;
    static constexpr int PanelHeight = 344;
    static constexpr int TileLeft = 63;
    static constexpr int TileTop = 450;
    static constexpr int TileWidth = 900;
    static constexpr int TileHeight = 94;
    static constexpr int DefaultStatisticsInterval = 200;
    // The height of the Performance Monitoring page's two buffer bars.
    static constexpr int BufferBarPanelHeight = 160;
    static constexpr int ReconfigBarMaximum = 50;

    TDunmoreLite_Form(TDLite& unit, TUnit_Window_Host host, QWidget* parent = nullptr);
    ~TDunmoreLite_Form() override;

    TDLite* Unit() const { return m_unit; }

    // A control of the window by its objectName (null when none).
    template <class W = QWidget> W* Control(const char* name) const
    {
        return findChild<W*>(QString::fromLatin1(name));
    }
    // The tab page of a page control by its caption (null when none).
    static QWidget* PageByCaption(QTabWidget* pages, const QString& caption);

    QLabel* labTitle = nullptr;
    QFrame* MCU_Panel = nullptr;
    QFrame* Audio_Codec_Panel = nullptr;
    QFrame* IP_Panel = nullptr;
    QFrame* Aux_Panel = nullptr;
    QTabWidget* pgcSysSetup = nullptr;
    QTabWidget* pgcAudioSetup = nullptr;
    QTabWidget* pgcIPSetup = nullptr;
    QTabWidget* pgcAuxSetup = nullptr;
    QGroupBox* grpFeaturesEnbaled = nullptr;
    QWidget* panReconfigCountdown = nullptr;
    QProgressBar* jvpIPConfigCountdown = nullptr;
    QCheckBox* AutoUpdate_PM_CheckBox = nullptr;
    QSpinBox* PM_Update_Time_SpinEdit = nullptr;
    QPushButton* btnResetStats = nullptr;
    QPushButton* Manual_PM_Update_Button = nullptr;
    TSipStatusIndicator* ssiSipStatusR1 = nullptr;
    // The record pages of the panels.
    TDLite_System_Page* SystemPage = nullptr;
    TDLite_Aux_Page* AuxPage = nullptr;
    TDLite_IP_Page* IPPage = nullptr;
    TDLite_Network_Page* NetworkPage = nullptr;
    TDLite_Audio_Page* AudioPage = nullptr;
    // The front-panel tile of the unit shown (null while none).
    DunmoreLite::TRenderImage* Tile() const { return m_tile; }

    QTimer Performance_Monitoring_Update_Timer;
    QTimer tmrSipStats;
    QTimer AutoSave_Timer;
    QTimer tmrFirmwareUploadCheck;
    // How many read-only sweeps have run (each disables every input).
    int ReadOnlySweeps = 0;

    // ---- IDLite_View
    TDLite* ShownUnit() const override { return m_unit; }
    void BindUnit(TDLite& unit) override;
    // Applies a table of control settings in order (names it lacks skipped).
    void ApplyControlSettings(const TUnitControlSettings& settings);
    void FocusWindow() override;
    void ShowCardPanel(int slot, int page) override;
    int ShownSlot() const override { return m_shownSlot; }
    QString IPPageShown() const override;
    bool AutoRefreshTicked() const override;
    void EnableStatisticsRefresh(bool on) override;
    void SetSipStatsTimer(bool on) override;
    void ShowFeatures(quint32 featureWord) override;
    void HideFeatures() override;
    void ShowReconfigCountdown(int count) override;
    void CreateFrontPanelTile() override;
    void FreeFrontPanelTile() override;
    void SelectTile(int slot) override;
    void FillPanel(int slot) override;
    void ShowPortRanges() override;
    void ShowPacketSize() override;
    void ShowSequenceErrorLamp(bool shown) override;
    void ShowCorrectedText(const char* control, const QString& text) override;
    void SetPacketSizes(const QStringList& sizes) override;
    bool ShowSipLine(int line, int state, const QString& hint, bool listEnabled) override;
    void ShowError(const QString& text) override;
    void SetStatisticsInterval(int ms, bool autoRefresh) override;
    void SetTitle(const QString& text) override;
    void ShowUnitStatus() override;
    // The status lamps, opto LEDs, relay states and switchover status of
    // the last status reply.
    void ShowStatusLamps();
    void ShowApplyButtons(bool shown) override;
    bool ApplyButtonsShown() const override;
    void EnableStreamCheckBoxes() override;
    void ConfigurationReceived(int slot, bool countersOnly) override;
    // A statistics reply was read: the Performance Monitoring page shows it.
    void ShowIPStatistics();
    int SelectedSlot() const override { return m_shownSlot; }

    // ---- Frame steps
    void FormShow() override;
    // Sweeps the inputs again only when the read-only state, the lock or
    // the page shown has changed since the last sweep.
    void ReadOnlyTimerTimer() override;
    // The read-only sweep: every input disabled; on "Performance
    // Monitoring" the automatic refresh box stays usable.
    void SweepReadOnly();
    // The remembered page and the page-change rule of the four page controls.
    void PageChanged(QTabWidget* pages);

    // ---- Editing (DunmoreLite_Edit.cpp): each control writes one field of
    // the unit's pending record of its section.
    // The SIP lamp's pop-up: "&Dial" and "&Hang up" as the call allows.
    void PrepareSipMenu();
    QMenu* mnuSipDial = nullptr;
    QAction* mnuitmDial = nullptr;
    QAction* mnuitmDrop = nullptr;
    // The statistics interval rule (the spin value, also on a refresh change).
    void StatisticsIntervalChanged();
    // The address-book upload and revert buttons.
    void UploadAddressBookClick();
    void RevertAddressBookClick();
    // Factory Defaults, after its two questions.
    void RestoreDefaultsClick();
    void ResetStatisticsClick();

    // ---- Firmware and Factory Defaults pages (DunmoreLite_Firmware_Page.cpp)
    // The four firmware files of a folder, in the order they are scanned.
    enum TFirmwareFile { fwBootLoader, fwMcuImage, fwXilinxImage, fwDspImage, FirmwareFileCount };
    // Their sizes as last scanned (0: not found, or not chosen once an
    // update has started).
    std::array<qint64, FirmwareFileCount> FirmwareFileSizes {};
    // Looks for rom.bin, image.bin, main.bit and dsp.bin in Folder
    // (whatever their letter case): each found file ticked with its size,
    // each missing one unticked, disabled and named as not found.
    void ScanFirmwareFolder(const QString& folder);
    void FirmwarePathBrowseClick();
    void UpdateFirmwareClick();
    // "Update Firmware" is usable exactly while the unit has no FTP transfer
    // running, its reception is not paused, no other copy of the program
    // holds it and the view is not read-only.
    void UpdateFirmwareButton();
    void UpgradePackageClick();
    // Deletes the unit's stored configuration files (ConfigFiles) over FTP;
    // the window stays responsive meanwhile.
    void DeleteConfigFilesClick();
    // The configuration files on the unit, in the order they are deleted.
    static const QList<QPair<QByteArray, QByteArray>>& ConfigFiles();
    bool DeletingConfigFiles() const { return m_deletingConfigFiles; }
    void ShowUploadProgress(const QString& text) override;
    // The folder and file choosers (tests replace them).
    std::function<QString(const QString& title, const QString& start)> ChooseFolder;
    std::function<QString(const QString& title, const QString& start, const QString& filter)> ChooseFile;

    static constexpr const char* FirmwareFolderTitle = "Select path to Firmware upgrade files...";
    static constexpr const char* NoFirmwareFilesText = "No files have been found !";
    static constexpr const char* StreamsEnabledText
        = "Please de-activate Transmit and Receive IP Route connections before performing firmware updates";
    static constexpr const char* NoFilesSelectedText = "No files have been selected to upload!";
    static constexpr const char* UpdateQuestion
        = "Are you sure you wish to update the unit with the supplied firmware upgrades?";
    static constexpr const char* EmulatedFirmwareText = "Firmware update cannot be perofmed on an emulated unit";
    static constexpr const char* ReleaseMissingText
        = "Unable to open selected system release. Please check the filename and try again.";
    static constexpr const char* DeleteQuestion
        = "Are you sure you want to clear the selected configuration files on the Unit?";
    static constexpr const char* FtpConnectionFailedText = "FTP connection to the Unit failed";
    static constexpr const char* RebootAdviceText = "You must either reboot the Unit or upgrade the Firmware now.";

protected:
    void closeEvent(QCloseEvent* event) override;
    void AttachToUnit() override;
    void DetachFromUnit() override;
    QString ViewingCaptionText() const override;
    bool PanelForSlot(int slot, int& id) const override;

private:
    void ConnectEditHandlers();
    void ConnectSystemEdits();
    void ConnectSipEdits();
    void ConnectStatisticsActions();
    void ConnectFirmwareHandlers();
    bool Loading() const;
    void BuildPanels();
    void BuildSystemPages();
    void BuildIPPages();
    void BuildAudioPages();
    void BuildAuxPages();
    bool ReadOnlyNow() const;
    // The IP panel: the network page, the IP record's page, the SIP
    // settings beside it.
    void FillIPPanel();
    // What the record pages ask of the window.
    TDLite_Pages_Host PagesHost();
    // A control by name for the fills' settings.
    QWidget* NamedControl(const QByteArray& name);

    QPointer<TDLite> m_unit;
    QPointer<DunmoreLite::TRenderImage> m_tile;
    QHash<QByteArray, QPointer<QWidget>> m_controls;
    int m_shownSlot = 0;
    // The Performance Monitoring page's receive buffer bars.
    TBufferLevelBars m_bufferBars;
    // What the last read-only sweep saw (the sweep runs again on a change).
    struct TSweepState {
        bool ReadOnly = false;
        bool PerformancePage = false;
        int Slot = 0;
        bool operator==(const TSweepState&) const = default;
    };
    TSweepState m_swept;
    bool m_sweptOnce = false;
    bool m_deletingConfigFiles = false;
};
