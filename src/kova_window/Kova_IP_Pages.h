#pragma once
// The pages of the IP transport card's panel. Each page owns its controls
// and their handlers; the panel (Kova_IP_Panel.h) holds the page control,
// runs the fill in its fixed steps, the page changes and their timers, and
// hands each page what it needs. Every page shows and edits the selected IP
// card's record through TKovaIPPage, a card page (Kova_Card_Page.h): the one
// edit of the selected card's record, the unit's loading flag, and the
// questions through the window's box.
//
//   TKovaIPStatusPage       Status (Kova_IP_Status_Page.cpp)
//   TKovaIPNetworkPage      Network Configuration (Kova_IP_Network_Page.cpp)
//   TKovaIPOperationalPage  Operational Parameters: clock and multicast
//                           back-up (Kova_IP_Operational_Page.cpp)
//   TKovaIPStreamTablePage  Stream Table with its dial menu (Kova_IP_Stream_Table.cpp)
//   TKovaIPSipPage          SIP (Kova_IP_Sip_Page.cpp)
//   TKovaIPAutoConfigPage   SIP Auto Config Options (Kova_IP_Sip_Page.cpp)
//   TKovaIPSapPage          SAP Sessions (Kova_IP_Sap_Page.cpp)
//   TKovaIPGeneralPage      PM (General) (Kova_IP_General_Page.cpp)
//   TKovaIPStatisticsPage   PM (Streams/SIP) (Kova_IP_Statistics_Page.cpp)
//
// The Bridge Configuration and Firmware Update pages have their own
// headers.
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Dialog_Rules.h"
#include "kova/Kova_Stream_Rules.h"
#include "kova_window/Kova_Card_Page.h"

#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QTreeWidgetItem;
class TIPAddressEdit;
class TKovaIPPanel;
class TListViewEx;
class TSAP_Session_Frame;
class TScope_Widget;
class TStatusIndicator;

// What every page of the IP card panel shares: a card page of the selected
// IP card's record, the slot the panel works on, and the window's box.
class TKovaIPPage : public TKovaCardPage<TKova_IP_Configuration> {
    Q_OBJECT
public:
    TKovaIPPage(TKovaIPPanel& panel, const char* objectName);

protected:
    // Not used: the panel runs each page's fill in its own steps.
    void Fill(const TKova_IP_Configuration&) override { }

    int Slot() const;
    bool IsIPSelected() const;
    bool Has(int feature) const;
    QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons);

    TKovaIPPanel& m_ip;
};

// ---- Status ----------------------------------------------------------------------------------

class TKovaIPStatusPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPStatusPage(TKovaIPPanel& panel);

    void FillBus(const TKova_IP_Configuration& c);
    void EnableBusControls(int slot);
    void ShowBoard(const TKova_IP_Configuration& c);
    // The clocking alarms group, and its two reference-stream rows.
    void ShowClockAlarms(bool shown, bool referenceRows);
    // The port links and the alarm lamps from the card's status.
    void ShowStatus(const TKova_Card_Status& s, const KovaIP::TStatus_Display& d);
    void ShowResequencerDisabledAlarm();

    void IP_Bus_Change();
    void IP_ON_Bus_RadioButtonClick();
    void rbIPTrans_OnBus_BClick();
    void IP_OFF_Bus_RadioButtonClick();
    void BitBtn3Click();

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

private:
    std::array<KovaIP::TPort_Display, 2> m_ports{};
};

// ---- Network Configuration -------------------------------------------------------------------

class TKovaIPNetworkPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPNetworkPage(TKovaIPPanel& panel);

    void FillNetwork(const TKova_IP_Configuration& c);
    void FillPortSpeeds(const TKova_IP_Configuration& c);
    // The DNS rows shown or hidden (feature 6).
    void ShowDns(bool shown);
    void ShowPingResult();

    void PortSpeedChange(int port, int index);
    void btnPingPortClick(int port);
    // The ping buttons back after the pause that follows a ping from port 0.
    void tmrPingDelayTimer();
    QTimer tmrPingDelay;

    std::array<std::array<QLineEdit*, 5>, 2> AddressEdits{}; // per port: address, mask, gateway, DNS, DNS 2
    std::array<QLabel*, 2> MacLabels{};
    std::array<QComboBox*, 2> PortSpeedLists{};
    std::array<QComboBox*, 2> PingPacketSizes{};
    std::array<TIPAddressEdit*, 2> PingAddresses{};
    std::array<QPushButton*, 2> PingButtons{};
    QPlainTextEdit* edtPingResults = nullptr;
    int PingPort = 0;
};

// ---- Operational Parameters: clock and multicast back-up -------------------------------------

class TKovaIPOperationalPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPOperationalPage(TKovaIPPanel& panel);

    // The network master or slave choice and its enables.
    void FillNetworkMaster(const TKova_IP_Configuration& c);
    void FillClockSources();
    void FillClock(const TKova_IP_Configuration& c);
    void FillSyncStreams(const TKova_IP_Configuration& c);
    void FillBackup(const TKova_IP_Configuration& c);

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

private:
    void SetBackupEnables();
};

// ---- Stream Table ------------------------------------------------------------------------------

class TKovaIPStreamTablePage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPStreamTablePage(TKovaIPPanel& panel);

    void ApplyRouteColumns();
    // Widens the columns whose values or caption need more than the
    // catalogue width.
    void FitRouteColumns();
    void EditRouteColumns();
    void ShowStreamTable();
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
    // The dial menu: Dial and Hang up for the one selected stream.
    void mnuSIPDialStatusPopup();
    void mniSIPDialStatusDialClick();
    void mniSIPDialStatusHangUpClick();
    int SipDialStream = -1;

    // After a stream upload: the upload and revert buttons stay disabled
    // for 7.5 s; edits meanwhile only set the stream edit flags.
    void StartUploadLock();
    void IP_Modification_Prevention_TimerTimer();
    QTimer IP_Modification_Prevention_Timer;
    bool StreamsEdited = false;
    bool StreamsDeleted = false;

    TListViewEx* lvStreams = nullptr;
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
    // Opens the Configure Stream dialog for Count streams with a copy of
    // Route; the copy after OK, nothing after Cancel (tests replace it).
    std::function<std::optional<TKova_IP_Route>(int count, const TKova_IP_Route& route)> OpenRouteDialog;
    std::vector<KovaStreamRules::TFilter_Item> StreamFilter;
    // The sort column by its layout id (-1: the check column) and direction.
    int StreamSortColumn = 0;
    bool StreamSortDescending = false;
    bool DuplicatePortWarning = false;

private:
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
};

// ---- SIP ---------------------------------------------------------------------------------------

class TKovaIPSipPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPSipPage(TKovaIPPanel& panel);

    void FillSipPage();
    void EnableAddressBook(bool editable);
    // The address-book edit of row 0..13 (nullptr outside).
    QLineEdit* FindSipUserEdit(int row) const;

    QLineEdit *edtSipServerAddress = nullptr, *edtSipServerPassword = nullptr;
    QCheckBox* chkPeerToPeer = nullptr;
    std::array<QLineEdit*, 6> edtLocalSipUsername{}, edtLocalSipPassword{};
    QWidget* SIP_Users_Frame1 = nullptr;
};

class TKovaIPAutoConfigPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPAutoConfigPage(TKovaIPPanel& panel);

    void FillAutoConfiguration(const TKova_IP_Configuration& c);
    void ShowDynamicPortRanges();
    void Enable_AutoConfigure_Audio_On_IP_CheckBoxClick();
    void AutoConfigureCardClick(int card); // 1..6

    QCheckBox* Enable_AutoConfigure_Audio_On_IP_CheckBox = nullptr;
    std::array<QCheckBox*, 6> AutoConfigureCardBoxes{}; // Auto_Configure_Card1_CheckBox ..
    std::array<QSpinBox*, 6> PortRangeEdits{}; // edtFromRtp, edtToRtp, edtFromAux, edtToAux, edtFromFec, edtToFec
};

// ---- SAP Sessions ------------------------------------------------------------------------------

class TKovaIPSapPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPSapPage(TKovaIPPanel& panel);

    // The sessions of the selected card, and their addresses in the stream
    // list.
    void ShowSAPSessions();
    // SAP_Session_Frame1 as the session frame it is.
    TSAP_Session_Frame* SapSessionFrame() const;

    QWidget* SAP_Session_Frame1 = nullptr;
};

// ---- PM (General) ------------------------------------------------------------------------------

class TKovaIPGeneralPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPGeneralPage(TKovaIPPanel& panel);

    void ShowSyncStreamSettings();
    // The two graphs run only while the page is shown.
    void SetScopesActive(bool on);

    TScope_Widget *IP_VCXO_SimScope, *scCpuUtilization;
    QLabel *IP_HIMark_Label, *IP_LOMark_Label, *lblCpuUtilization;
    QLabel *lblClockSourceDetail, *lblNetworkSyncSummary, *lblRefStreamStatus, *lblBackupStreamStatus;

private:
    // The card's last quick statistics (none without an IP card's load).
    std::optional<KovaIP::TQuick_Statistics> QuickFigures() const;
};

// ---- PM (Streams/SIP) --------------------------------------------------------------------------

class TKovaIPStatisticsPage : public TKovaIPPage {
    Q_OBJECT
public:
    explicit TKovaIPStatisticsPage(TKovaIPPanel& panel);

    void ApplyIPStatsColumns();
    void EditIPStatsColumns();
    void ShowIPStreamStatistics();
    // The interval chosen in cmbIPStatsUpdateFrequency in seconds (0: none).
    int GetIPStatsInterval() const;
    void ReloadStatisticsCountdown();
    // "Next Update Due : N seconds." from the countdown.
    void ShowCountdown();
    // The 1, 3 and 5 second intervals ahead of the others, 10 s chosen.
    void AddShortIntervals();
    void cmbIPStatsUpdateFrequencyChange();
    void IP_PM_AutoUpdate_CheckBoxClick();
    void Clear_IP_PM_Figures_ButtonClick();
    // A Stream Monitor for the row's stream (nothing without a row).
    void lvIPStatsDblClick(QTreeWidgetItem* item);

    TListViewEx* lvIPStats = nullptr;
    QCheckBox* IP_PM_AutoUpdate_CheckBox = nullptr;
    QComboBox* cmbIPStatsUpdateFrequency = nullptr;
    QLabel* IP_PM_Update_Label = nullptr;
    QLabel* lblIPStatusUpdate = nullptr;
    QPushButton* Clear_IP_PM_Figures_Button = nullptr;
    int StatisticsCountdown = 0;

private:
    void ShowStatisticsRow(QTreeWidgetItem* item, const TKova_IP_Route& stream, const QByteArray& record);
};
