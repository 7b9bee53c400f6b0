#pragma once
// The IP transport card's panel (slots 7 and 8) of the Kova window: the
// Status, Network Configuration, Operational Parameters, Stream Table, SIP,
// SAP Sessions, PM (General), PM (Streams/SIP) and SIP Auto Config Options
// pages, the panel fill in its fixed steps, the page changes with their
// per-page timers, the delayed refill after stream entries, the upload
// lock, and the fills of status, statistics, ping and port ranges. Every
// rule it shows comes from kova/Kova_IP_Card.h; edits go into the unit's
// IP record under the edit/apply rule.
//
// The pages live in their own source files: Kova_IP_Stream_Table.cpp
// (Stream Table), Kova_IP_Sip_Page.cpp (SIP, SIP Auto Config Options),
// Kova_IP_Sap_Page.cpp (SAP Sessions) and Kova_IP_Statistics_Page.cpp
// (PM (Streams/SIP)).
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Stream_Dialog_Rules.h"
#include "kova/Kova_Stream_Rules.h"
#include "kova/Kova_Object.h"
#include "ui/widgets/Scope_Widget.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class QWidget;
class TIPAddressEdit;
class TIPStatsColumnsConfig_Form;
class TKova_Form;
class TListViewEx;
class TRouteColumnsConfig_Form;
class TSAP_Session_Frame;
class TScope_Widget;
class TStatusIndicator;

class TKovaIPPanel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* StreamTableRefusal
        = "The NMS is still retreiving the streaming table. Please try again in a moment.";
    static constexpr const char* SipUsersRefusal
        = "The NMS is still retreiving the SIP users. Please try again in a moment.";

    explicit TKovaIPPanel(TKova_Form& form);
    ~TKovaIPPanel() override;

    // ---- Fills ----
    // The whole panel for the selected slot, in its fixed steps.
    void ShowIPTransportConfiguration();
    void ShowIPTransportStatus(int slot);
    void ShowResequencerDisabledAlarm();
    void ShowStreamTable();
    void ShowIPStreamStatistics();
    void ShowPingResult();
    void ShowDynamicPortRanges();
    void ShowSAPSessions();
    void ShowSyncStreamSettings();
    void ApplyRouteColumns();
    void ApplyIPStatsColumns();
    // What an IP card sent (the unit's events, through the window).
    void IPCardEvent(TKova_IP_Event event, int slot);
    // The tile of an IP card was selected.
    void TileSelected(int slot);
    int FillCount() const { return m_fillCount; }

    // ---- Page changes ----
    void IP_PageControlChange();
    QWidget* PreviousIPPage() const { return m_previousPage; }

    // ---- Handlers ----
    void IP_Bus_Change();
    void IP_ON_Bus_RadioButtonClick();
    void rbIPTrans_OnBus_BClick();
    void IP_OFF_Bus_RadioButtonClick();
    void BitBtn3Click();
    void PortSpeedChange(int port, int index);
    void btnPingPortClick(int port);
    void cmbIPClockSourceChange();
    void IPTransport_Master_VCXO_RadioButtonClick();
    void IPTransport_Slave_VCXO_RadioButtonClick();
    void cmbSyncStream1Change();
    void cmbSyncStream2Change();
    void btnReLockIPClockClick();
    void cbxEnableDualPortBackUpClick();
    void rbAutoRestoreClick();
    void rbManualRestoreClick();
    void btnRestorePrimaryNowClick();
    void KeepAlivePortChange(int which);
    void KeepAliveDropLimitChange(int which);
    void KeepAlivePacketSizeChange(int which);
    void EditRouteColumns();
    void EditIPStatsColumns();
    // After a stream upload: the upload and revert buttons stay disabled
    // for 7.5 s; edits meanwhile only set the stream edit flags.
    void StartUploadLock();
    bool StreamsEdited = false;
    bool StreamsDeleted = false;
    bool ForcedStatistics = false;

    // ---- Timers (all stop when the panel or its page is left) ----
    void IP_Quick_Stats_TimerTimer();
    void IP_Stats_TimerTimer();
    void tmrIPRouteAlarmsTimer();
    void tmrSapSessionsTimer();
    void tmrPingDelayTimer();
    void tmrUpdateIPSheetTimer();
    void IP_Modification_Prevention_TimerTimer();
    QTimer IP_Quick_Stats_Timer;
    QTimer IP_Stats_Timer;
    QTimer tmrIPRouteAlarms;
    QTimer tmrSapSessions;
    QTimer tmrPingDelay;
    QTimer tmrUpdateIPSheet;
    QTimer IP_Modification_Prevention_Timer;
    // Every timer and scope of the panel stopped.
    void StopTimers();
    bool AnyTimerRunning() const;

    // ---- Controls ----
    QTabWidget* IP_PageControl = nullptr;
    QWidget* IP_Status_TabSheet = nullptr;
    QWidget* TabSheet8 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* IP_Routing_TabSheet = nullptr;
    QWidget* IP_SipUsers_Tabsheet = nullptr;
    QWidget* tshSapSessions = nullptr;
    QWidget* IP_Performance_Monitoring_TabSheet = nullptr;
    QWidget* IP_Performance_Monitoring_Routes_TabSheet = nullptr;
    QWidget* tshAutoCodecConfiguration = nullptr;
    QWidget* tshFirmwareUpdate = nullptr;

    // Status page.
    TStatusIndicator *Alarm_PrimaryBackup, *Alarm_SecondaryBackup, *Alarm_Audio_Misconfigure, *Alarm_LOPHY,
        *Alarm_IP_LORC, *Alarm_IP_JET, *Alarm_LSE, *Alarm_IP_PacketDrop, *Alarm_IP_RxInactive,
        *Alarm_IP_TxInactive, *Alarm_PLL_Lock, *Alarm_FallBack, *NetworkSlaveSyncAlarm,
        *NetworkSlaveBackupSyncAlarm, *ResequencerDisabledAlarm, *Eth0Status, *Eth1Status;
    QLabel *lblEth0PortSpeed, *lblEth1PortSpeed;
    QLabel *IPTransport_Card_Firmware_Version_Label, *IPTransport_Xil_Version_Label;
    QGroupBox *grpIPDualBus, *grpIPBus, *gbxExternalClockAlarms;
    QCheckBox *chkIP_Bus_A, *chkIP_Bus_B;
    QRadioButton *IP_OFF_Bus_RadioButton, *IP_ON_Bus_RadioButton, *rbIPTrans_OnBus_B;
    QPushButton* BitBtn3;

    // Network Configuration page.
    std::array<std::array<QLineEdit*, 5>, 2> AddressEdits{}; // per port: address, mask, gateway, DNS, DNS 2
    std::array<QLabel*, 2> MacLabels{};
    std::array<QComboBox*, 2> PortSpeedLists{};
    std::array<QComboBox*, 2> PingPacketSizes{};
    std::array<TIPAddressEdit*, 2> PingAddresses{};
    std::array<QPushButton*, 2> PingButtons{};
    QPlainTextEdit* edtPingResults = nullptr;
    int PingPort = 0;

    // Operational Parameters page.
    QComboBox *cmbIPClockSource, *cmbSyncStream1, *cmbSyncStream2;
    QGroupBox *gbxVCXOClockOptions, *gbxClockSourceControl;
    QRadioButton *radADCControl, *radPLLControl;
    QCheckBox* chkAutoRelockClock;
    QSpinBox *edtAutoRelockClockDelay, *edtVcxoFailTime, *edtVcxoRestoreTime;
    QLabel* lblAutoRelockClockSeconds;
    QPushButton* btnReLockIPClock;
    QRadioButton *IPTransport_Master_VCXO_RadioButton, *IPTransport_Slave_VCXO_RadioButton;
    QCheckBox* cbxEnableDualPortBackUp;
    QRadioButton *rbManualRestore, *rbAutoRestore;
    QPushButton* btnRestorePrimaryNow;
    QSpinBox* seAutoRestoreStableTime;
    QLabel* Label6;
    QGroupBox *gbxPrimaryConfiguration, *gbxSecondaryConfiguration;
    struct TKeepAliveControls {
        QLineEdit* Address;
        QLineEdit* Port;
        QSpinBox* Delay;
        QLineEdit* DropLimit;
        QComboBox* PacketSize;
        QSpinBox* TTL;
    };
    std::array<TKeepAliveControls, 2> KeepAlive{};

    // PM pages.
    TScope_Widget *IP_VCXO_SimScope, *scCpuUtilization;
    QLabel *IP_HIMark_Label, *IP_LOMark_Label, *lblCpuUtilization;
    QLabel *lblClockSourceDetail, *lblNetworkSyncSummary, *lblRefStreamStatus, *lblBackupStreamStatus;
    TListViewEx* lvIPStats = nullptr;
    QCheckBox* IP_PM_AutoUpdate_CheckBox;
    QComboBox* cmbIPStatsUpdateFrequency;
    QLabel* IP_PM_Update_Label;
    int StatisticsCountdown = 0;

    // Stream, SAP and port-range pages.
    TListViewEx* lvStreams = nullptr;
    QWidget* SAP_Session_Frame1 = nullptr;
    std::array<QSpinBox*, 6> PortRangeEdits{}; // edtFromRtp, edtToRtp, edtFromAux, edtToAux, edtFromFec, edtToFec

    // ---- Stream Table page (Kova_IP_Stream_Table.cpp) ----
    // The stream list's pop-up menu: "Edit Columns...", a separator, "&Dial"
    // and "&Hang up"; mnuSIPDialStatusPopup runs before it shows.
    QMenu* mnuSIPDialStatus = nullptr;
    QAction *mniEditRouteColumns = nullptr, *mniSIPDialStatusDial = nullptr, *mniSIPDialStatusHangUp = nullptr;
    QLabel *lblFilterBySlot = nullptr, *lblStreamsTable = nullptr;
    QToolButton* btnSlotFilter = nullptr;
    QMenu* mnuStreamsFilter = nullptr;
    QPushButton *btnAddRoute = nullptr, *btnEditRoute = nullptr, *btnDeleteRoute = nullptr;
    QPushButton *Upload_IPRoute_Button = nullptr, *Revert_IPRoute_Button = nullptr;
    QWidget* pnlResequencerEnabled = nullptr;
    QToolButton* btnResequencerEnabled = nullptr;
    QMenu* mnuResequencer = nullptr;
    QAction *mniResequencerOn = nullptr, *mniResequencerOff = nullptr;
    // One stream's row from its record.
    void ShowStreamRow(QTreeWidgetItem* row, int slot, const TKova_IP_Route& route);
    void btnAddRouteClick();
    void btnEditRouteClick();
    void lvStreamsDblClick();
    void btnDeleteRouteClick();
    void Upload_IPRoute_ButtonClick();
    void Revert_IPRoute_ButtonClick();
    // The check image of a row was clicked: every selected stream takes the
    // opposite of that row's state.
    void lvStreamsImageClick(QTreeWidgetItem* row);
    // A character key: each selected stream flips its own state.
    void lvStreamsKeyPress();
    void lvStreamsColumnClick(int listColumn);
    void mniResequencerOnOffClick(QAction* item);
    void StreamFilterItemClick(QAction* item);
    void UpdateStreamFilterMenu();
    bool IsStreamFilteredOut(const QByteArray& channelsText) const;
    // The SIP call guard: true when no edited stream is in a SIP call,
    // otherwise shows the refusal.
    bool CheckSipCalls();
    // The page's window state back to its start (the window's show).
    void ResetStreamTableState();
    // The resequencer button and menu from the card's switch.
    void ShowResequencer(bool on);
    // Opens the Configure Stream dialog for Count streams with a copy of
    // Route; the copy after OK, nothing after Cancel (tests replace it).
    std::function<std::optional<TKova_IP_Route>(int count, const TKova_IP_Route& route)> OpenRouteDialog;
    std::vector<KovaStreamRules::TFilter_Item> StreamFilter;
    // The sort column by its layout id (-1: the check column) and direction.
    int StreamSortColumn = 0;
    bool StreamSortDescending = false;
    bool DuplicatePortWarning = false;

    // ---- SIP page (Kova_IP_Sip_Page.cpp) ----
    void mnuSIPDialStatusPopup();
    void mniSIPDialStatusDialClick();
    void mniSIPDialStatusHangUpClick();
    // The SIP call states of the selected card into the stream list and the
    // statistics list.
    void ShowStreamSIPStatus();
    // The page change's SIP steps: the address-book edits enabled, and
    // tmrSipStats started on the stream pages while a stream uses SIP.
    void UpdateSipStatsTimer();
    void tmrSipStatsTimer();
    int SipDialStream = -1;
    QTimer tmrSipStats;
    // The fills of the SIP page and of the auto-configuration page.
    void FillSipPage();
    void FillAutoConfiguration(const TKova_IP_Configuration& c);
    // The address-book edit of row 0..13 (nullptr outside).
    QLineEdit* FindSipUserEdit(int row) const;
    // What the commit asks of the window for the slot (each line without
    // its line break).
    QByteArrayList CheckSIPUserNames(int slot) const;
    QByteArrayList CheckRTPPortRange(int slot) const;
    // The unit's commit stops asking this window (the window goes).
    void ReleaseSipChecks();
    void Enable_AutoConfigure_Audio_On_IP_CheckBoxClick();
    void AutoConfigureCardClick(int card); // 1..6
    QLineEdit *edtSipServerAddress = nullptr, *edtSipServerPassword = nullptr;
    QCheckBox* chkPeerToPeer = nullptr;
    std::array<QLineEdit*, 6> edtLocalSipUsername{}, edtLocalSipPassword{};
    QWidget* SIP_Users_Frame1 = nullptr;
    QCheckBox* Enable_AutoConfigure_Audio_On_IP_CheckBox = nullptr;
    std::array<QCheckBox*, 6> AutoConfigureCardBoxes{}; // Auto_Configure_Card1_CheckBox ..

    // ---- SAP Sessions page (Kova_IP_Sap_Page.cpp) ----
    // SAP_Session_Frame1 as the session frame it is.
    TSAP_Session_Frame* SapSessionFrame() const;

    // ---- PM (Streams/SIP) page (Kova_IP_Statistics_Page.cpp) ----
    // The interval chosen in cmbIPStatsUpdateFrequency in seconds (0: none).
    int GetIPStatsInterval() const;
    void cmbIPStatsUpdateFrequencyChange();
    void IP_PM_AutoUpdate_CheckBoxClick();
    void Clear_IP_PM_Figures_ButtonClick();
    // A Stream Monitor for the row's stream (nothing without a row).
    void lvIPStatsDblClick(QTreeWidgetItem* item);
    QLabel* lblIPStatusUpdate = nullptr;
    QPushButton* Clear_IP_PM_Figures_Button = nullptr;

    TRouteColumnsConfig_Form* RouteColumns() const { return m_routeColumns.get(); }
    TIPStatsColumnsConfig_Form* IPStatsColumns() const { return m_statsColumns.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStatusPage();
    void BuildNetworkPage();
    void BuildOperationalPage();
    void BuildStreamTablePage();
    void BuildSipPage();
    void BuildSapPage();
    void BuildPerformancePages();
    void BuildStreamStatisticsPage();
    void BuildAutoConfigurationPage();
    void PlacePages();
    void FillNetwork(const TKova_IP_Configuration& c);
    void FillBus(const TKova_IP_Configuration& c);
    void EnableBusControls(int slot);
    void FillBackup(const TKova_IP_Configuration& c);
    void FillClock(const TKova_IP_Configuration& c);
    void FillSyncStreams(const TKova_IP_Configuration& c);
    void ApplyVisibility(int slot);
    void LockBridgeRows();
    void ShowStatisticsRow(QTreeWidgetItem* item, const TKova_IP_Route& stream, const QByteArray& record);
    void ReloadStatisticsCountdown();
    void SetBackupEnables();
    int Slot() const;
    bool IsIPSelected() const;
    bool Loading() const;
    bool Has(int feature) const;
    // Edit/apply on the selected IP card's record.
    template <class F> void Edit(F change)
    {
        if (!m_unit)
            return;
        TKova_IP_Configuration c;
        if (!m_unit->Model().GetSelectedIPConfiguration(c))
            return;
        change(c);
        m_unit->Model().SetSelectedIPConfiguration(c);
    }
    QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons b);
    void PageChanged(int index);
    // Stream Table page.
    QTreeWidgetItem* StreamRow(int number) const;
    void ShowStreamRow(QTreeWidgetItem* row, const KovaStreamRules::TStream_Table& table, const TKova_IP_Route& route);
    void SortStreams();
    bool RefuseStreamEdit() const;
    void StoreStream(int number, TKova_IP_Route route);
    void StreamsChanged();
    void SetSelectedEnabled(const std::function<int32_t(const TKova_IP_Route&)>& state);
    QList<QTreeWidgetItem*> SelectedStreamRows() const;
    // The numbers of the selected streams; none: the box with the text
    // (and nothing at all for a read-only view).
    QList<int> SelectedStreams(const char* noneSelected);
    std::function<int(int listColumn)> m_streamColumnId;
    quint64 m_uploadLockStart = 0;

    TKova_Form& m_form;
    QPointer<TKova> m_unit;
    QWidget* m_panel = nullptr;
    QWidget* m_previousPage = nullptr;
    QWidget* m_currentPage = nullptr;
    bool m_pageChanging = false;
    KovaIP::TDelayed_Refill m_refill;
    int m_fillCount = 0;
    int m_selectingSlot = 0;
    std::unique_ptr<TRouteColumnsConfig_Form> m_routeColumns;
    std::unique_ptr<TIPStatsColumnsConfig_Form> m_statsColumns;
    std::array<KovaIP::TPort_Display, 2> m_ports{};
    std::array<QPointer<TScope_Widget>, 2> m_scopes;
};

// Builds the IP card's pages into the window's IP panel.
void InstallKovaIPPages(TKova_Form& form);
// The window's IP panel (nullptr before InstallKovaIPPages).
TKovaIPPanel* KovaIPPanel(const TKova_Form& form);
