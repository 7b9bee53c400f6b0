#pragma once
// TfrmQVSpeedConnect: the Connection Wizard of one codec unit, a keypad
// panel laid over the main window's work area. It holds the values being
// entered, routes every key, keypad button and edit to one of its two
// connection machines (IP or ISDN) and gives the machines the setters, hint
// line and pages they call. The keypad types into the focused edit box with
// posted key presses and releases; its buttons never take the focus.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Recent_Dials.h"
#include "cassedo_tallisar/CassedoTallisar_View.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard_Machines.h"
#include "cassedo_tallisar/Speed_Dial_Directory.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QRadioButton;
class QTabWidget;
class TKWLed;
class QToolButton;
class TdlgSpeedDialAdd;
class TdlgSpeedDialLookup;

class TfrmQVSpeedConnect : public QWidget, public ICassedoTallisar_Wizard_View, public ISpeedConnectWizard {
    Q_OBJECT
public:
    explicit TfrmQVSpeedConnect(QWidget* parent = nullptr);
    ~TfrmQVSpeedConnect() override;

    // ---- Creation and binding
    void SetViewArea(int left, int top, int width, int height);
    void SetTitle(const QString& text);
    // Binds the unit: creates the machines once and binds them.
    void SetUnit(TCassedoTallisar* unit);
    // Tests give the machines other unit calls (before SetUnit, or instead).
    void SetUnitCalls(IConnectUnitCalls* calls);
    void CreateMachines();
    void SetUnitModel(int model);
    void ShowFrontPanelBusy(bool busy) override;
    TCassedoTallisar* BoundUnit() const { return m_unit.data(); }

    // ---- Routing and input
    void PostConnectEvent(TConnectEvent event, int value = 0, const QByteArray& text = QByteArray());
    // A virtual-key code (digits 48-57, numeric pad 96-105, Backspace 8,
    // Tab 9, Return 13) as an event; anything else posts nothing.
    void KeyToConnectEvent(int key);
    // The virtual-key code of a Qt key event (0 when it has none here).
    static int VirtualKeyOf(const QKeyEvent& event);
    void EditTextChanged(QLineEdit* sender);
    void EditKeyUp(int key, QLineEdit* edit);
    void KeypadButtonClick(QAbstractButton* sender);
    // Every event the form posts (machine 2 IP, 3 ISDN), before the machine
    // runs it.
    std::function<void(int machine, TConnectEvent event, int value, const QByteArray& text)> OnConnectEvent;

    // Pending messages processed, then Steps waits of StepMs, keyed by the
    // wizard: closing the wizard or freeing its unit ends the wait, and the
    // answer is then false.
    bool PumpWait(int stepMs, int steps) override;

    // ---- Value setters (ISpeedConnectWizard)
    IConnectUnitCalls& Unit() override;
    void ShowHint(const QByteArray& text) override;
    void Beep() override;
    QByteArray CostCodeText() const override { return m_costCodeText; }
    QByteArray IPProfileText() const override { return m_ipProfileText; }
    QByteArray SpeedDialText() const override { return m_speedDialText; }
    QByteArray AudioProfileText() const override { return m_audioProfileText; }
    QByteArray ManualIPAddress() const override { return m_manualIPAddress; }
    int AutoDisconnectSecs() const override { return m_autoDisconnectSecs; }
    QByteArray IPProfileListText() const override;
    QByteArray SpeedDialListText() const override;
    void SetCostCodeText(const QByteArray& text) override;
    void SetIPProfileText(const QByteArray& text) override;
    void SetSpeedDialText(const QByteArray& text) override;
    void SetAudioProfileText(const QByteArray& text) override;
    void SetManualIPText(const QByteArray& text) override;
    void SetAutoDisconnect(int seconds) override;
    QByteArray GetDialNumber(int channel) const override;
    void SetDialNumber(int channel, const QByteArray& text) override;
    void StartAlgoRefresh() override;
    void LeaveIPCall() override;
    void LeaveIsdnCall() override;
    void ApplySpeedDialChoice() override;
    // The display half of ApplySpeedDialChoice: the dial numbers and the
    // default audio profile of the speed dial SpeedDialText shows, with
    // nothing passed to the unit.
    void ShowSpeedDialChoice();
    void HideIsdnTimeOut() override;
    void ShowIPStatePage(TIPConnectState state) override;
    void ShowDialStatePage(TDialConnectState state, TDialConnectState previous) override;
    void RequestLookUp(int connectionType) override;
    void SetChannelsRequired(int channels) { m_channelsRequired = channels; }

    // ---- Dial box
    QLineEdit* DialEditOfChannel(int channel) const;
    void ShowDialNumberFields(int count);
    void SetManualDialMode(bool on);
    void SelectDialChannel(int channel);
    QByteArray CheckDialNumbers() const;
    void SetManualIPMode(bool on);
    void ShowDetailControls(bool on);
    bool IsCostCodeFocused() const;
    bool IsSpeedDialListFocused() const;

    // ---- Connection type
    // 2 IP, 3 ISDN: resets the other machine, starts this one and commits
    // the unit's operating mode (which the unit refuses for a read-only
    // user or view and under a remote lock-out); a change the operator
    // chose starts the 7-second countdown.
    void SetConnectionType(int type);
    int ConnectionType() const { return m_connectionType; }
    void ArrangeCodecBoxes(bool isdn);
    // The "I&P" and "&ISDN" buttons.
    void sbtIPSelClick();
    void sbtISDNSelClick();
    // The close button: the unit window opens in the wizard's place.
    void sbtCloseClick();
    bool CanClose();
    void EnableDurationButtons(bool on);

    // ---- Pages per state (Speed_Connect_Pages.cpp)
    void HideHighlights();
    void ShowDialNumberPage(TDialConnectState state);
    // The fourteen highlight frames, in their order.
    std::array<QFrame*, 14> HighlightFrames() const;
    // "Lookup &Info": the looked-up entry's details.
    void sbtLookupInfoClick();
    static QString LookupInfoText(const TLookUpEntry& entry);

    // ---- Unit news and timers (Speed_Connect_Timers.cpp)
    void AnimateLeds() override;
    void ShowAudioLevels(quint8 first, quint8 second) override;
    void UpdateIPStatus(TIPProfile profile, int enabledRoutes, bool ipPrimaryMode, bool streamActive) override;
    void UpdateISDNStatus(int callState) override;
    void ShowIsdnChannelStates(quint8 line1, quint8 line2) override;
    void ShowIsdnStatusText(const QByteArray& text) override;
    void ShowDialCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings) override;
    void RemoteLockDetected() override;
    void SetWaitingForStatus(bool waiting) override;
    // Another window of the work area was activated: the visible wizard
    // comes back in front of it.
    void FormDeactivate();

    // ---- Call displays (Speed_Connect_Displays.cpp)
    void ShowIPProfileText(const QByteArray& text) override;
    void ShowIPStreamPanels(bool receive, bool transmit) override;
    void ShowIPBufferLevel(int received, int transmitted, int halfBufferSize, int level) override;
    void ShowIPStreamLeds(int receiveOn, int receiveHealthy, int transmitOn, int transmitHealthy) override;
    void ShowFrameSyncLost(bool bit0, bool bit5, bool bit4) override;
    void ShowIPCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings) override;
    void ShowIPAudioProfileRecord(TAudioProfile profile, bool differsFromProfile) override;
    void ShowDialAudioProfileRecord(TAudioProfile profile, bool differsFromProfile) override;
    void ShowCurrentCodec(TCassedoTallisar_Codec_Settings settings) override;
    void ShowSpeedDial(TISDN_SpeedDial speedDial, bool canDial) override;
    void SpeedDialReceived(int number) override;
    bool PrefersSpeedDialAudioProfile() const override;
    // A list shows Text: the entry of that text (or number) is chosen,
    // without its change handler.
    static void ShowListText(QComboBox* list, const QString& text);
    // The detail step of UpdateIPStatus: the profile's latency, packet
    // size, port, QoS, route count and flag images.
    void ShowIPProfileDetails(const TIPProfile& profile, int enabledRoutes);
    // "Set this &Profile on the Unit".
    void btnSetAudioProfileClick();
    // Return on the form: the usable Dial or Connect button (queueing off).
    void FormKeyDown(int key);
    // "Clr": the focused dual-destination number box is emptied first.
    void sbtClrClick();
    void RestoreQueuedConnection();
    // The present moment of the unit's connection timing.
    static QDateTime Now();
    // "HH:MM:SS, D MMM YYYY".
    static QString QueueTimeText(const QDateTime& time);
    // Both "&Queue" buttons: the queue dialog; Dialog lets tests answer it
    // (it runs the dialog and answers its result).
    void sbtDialQueueClick();
    std::function<int(QDialog& dialog)> RunDialog;
    void sbtDialDropClick(bool fromButton);
    void tmrAutoDiscTimer();
    void tmrQueueTimer();
    void tmrModeChangetimeOutTimer();
    void tmrSkipCostCodeTimer();
    void tmrSkipManualDialsTimer();
    void tmrRefreshCurrentAlgoTimer();
    void tmrRestoreQueueTimer();
    void tmrUnitLockOutTimer();
    void ReadOnlyTimerTimer();
    QDateTime QueuedTime;
    int IsdnActivity = 0; // bit 0 the last sample, bit 1 the one before
    quint8 LastLineStates[2] {0, 0};
    std::array<QDateTime, 2> LineFlashStart;
    std::array<int, 4> LevelShown {-1, -1, -1, -1};
    // The level meters' LED pictures, from the graphics folder.
    QImage GreenBar;
    QImage RedBar;
    bool WaitingForStatus = false;
    // The hourglass while the unit waits for its status; the wizard gives
    // it back when it closes.
    TWait_Cursor StatusWaitCursor { false };
    int ChannelsRequired() const { return m_channelsRequired; }
    // The dial numbers a manual dial uses: the channels its audio profile
    // requires, or the first alone for a profile without a rate.
    int DialChannelsUsed() const { return m_channelsRequired > 0 ? qMin(m_channelsRequired, 8) : 1; }
    bool ManualIPMode() const { return m_manualIPMode; }
    bool ManualDialMode() const { return m_manualDialMode; }

    // ---- Dual destination and the directory offer (Speed_Connect_Dual.cpp)
    void SetDualDestinationMode(bool on) override;
    void UpdateDualDestStatus() override;
    bool IsManualDestination() const;
    void OfferDirectoryEntry(int line);
    // The count statement of the offer for LookUpObj's destination; empty
    // Text when there is none.
    speed_dial::TStatement OfferQuery(int line, int audioProfile) const;
    void DualDial(int line);
    void DualDrop(int line);
    void DualLookUp(int line);
    void DualSpeedDialChange(int line);
    void DualRadioClick(int line);
    bool DualDestinationMode = false;
    std::array<int, 2> DualSpeedDial {-1, -1};
    std::array<QByteArray, 2> DualManualNumber;

    // ---- The unit's wizard receivers (ICassedoTallisar_Wizard_View)
    void ClearIPAudioProfiles() override;
    void AddIPAudioProfile(const QByteArray& text) override;
    void ClearDialAudioProfiles() override;
    void AddDialAudioProfile(const QByteArray& text) override;
    void ClearIPProfiles() override;
    void AddIPProfile(const QByteArray& text) override;
    void ClearSpeedDials() override;
    void AddSpeedDial(const QByteArray& text) override;
    QByteArray GetAvailableButtons() const override;

    TIPConnectStateM* IPMachine() const { return m_ipMachine.get(); }
    TDialConnectStateM* DialMachine() const { return m_dialMachine.get(); }
    TLookUpEntry LookUpEntry;
    std::unique_ptr<TLookUpObj> LookUpObj;
    bool CallPlaced = false;
    bool DestinationEntered = false;
    bool TypeChosenByUser = false;
    QDateTime LastModeChange;
    int CountdownSecs = 0;
    int AlgoRefreshCount = 0;
    int UnitModel = 0;
    TMessageBoxFunction ShowBox;

    // The look-up and add dialogs (made at the first use).
    TdlgSpeedDialLookup* LookupDialog();
    TdlgSpeedDialAdd* AddDialog();
    TMessageBoxFunction DialogBoxes(QDialog* dialog);

    // ---- Controls
    QLabel* labTitle = nullptr;
    QLabel* staHint = nullptr;
    QWidget* panMain = nullptr;
    QStackedWidget* pgcSteps = nullptr;
    QLineEdit* edtCostCode = nullptr;
    QLineEdit* edtIPEdit = nullptr;
    std::array<QLineEdit*, 8> edtDial {};
    std::array<QLabel*, 8> labDial {};
    QWidget* panDialNumbers = nullptr;
    QFrame* shpDialNumbers = nullptr;
    QLabel* labManualDial = nullptr;
    QLabel* labNotEqualDialProfile = nullptr;
    QLabel* labAudioNotEqualIPProfile = nullptr;
    QComboBox* cbxIPConnectProfile = nullptr;
    QComboBox* cbxSpeedDialsSelection = nullptr;
    QComboBox* cbxIPAudioProfile = nullptr;
    QComboBox* cbxDialAudioProfile = nullptr;
    QLineEdit* edtIpPreselNo = nullptr;
    QLineEdit* edtDialPreselNo = nullptr;
    QLineEdit* edtAudProfileNo = nullptr;
    QLabel* stxAutoDiscTime = nullptr;
    QGroupBox* gbxIPSettings = nullptr;
    QGroupBox* gbxDial = nullptr;
    QGroupBox* gpxAudCodec = nullptr;
    QGroupBox* gbxCurrentAudCodec = nullptr;
    QWidget* pnlChangingMode = nullptr;
    QLabel* lblChangingMode = nullptr;
    QProgressBar* pbrChangingMode = nullptr;
    QWidget* pnlISDNTimeOut = nullptr;
    QWidget* pnlQueue = nullptr;
    QWidget* pnlFrontPanelBusy = nullptr;
    QWidget* pnlIsdnLinesCassedo = nullptr;
    std::array<QToolButton*, 10> sbtDigit {};
    QToolButton* sbtDot = nullptr;
    QToolButton* sbtBS = nullptr;
    QToolButton* sbtEnter = nullptr;
    QToolButton* sbtClr = nullptr;
    QPushButton* bbtBack = nullptr;
    QToolButton* sbtLookup = nullptr;
    QToolButton* sbtManIP = nullptr;
    QToolButton* sbtManualDial = nullptr;
    QToolButton* sbtIPSel = nullptr;
    QToolButton* sbtISDNSel = nullptr;
    QToolButton* sbtIpConnect = nullptr;
    QToolButton* sbtIPDrop = nullptr;
    QToolButton* sbtIPQueue = nullptr;
    QToolButton* sbtDialConnect = nullptr;
    QToolButton* sbtDialDrop = nullptr;
    QToolButton* sbtDialQueue = nullptr;
    QToolButton* sbtClose = nullptr;
    QPushButton* sbtAutoDis35 = nullptr;
    QPushButton* sbtAutoDis110 = nullptr;
    QPushButton* sbtAutoDis315 = nullptr;
    QPushButton* sbtAutoDisNone = nullptr;
    QPushButton* sbtAutoDiscMin = nullptr;
    QSpinBox* sedAutoDiscMin = nullptr;
    QTimer tmrModeChangetimeOut;
    QTimer tmrRefreshCurrentAlgo;
    QTimer tmrAutoDisc;
    QTimer tmrQueue;
    QTimer tmrSkipCostCode;
    QTimer tmrSkipManualDials;
    QTimer tmrRestoreQueue;
    QTimer tmrUnitLockOut;
    QTimer ReadOnlyTimer;

    // Highlight frames (shpDialNumbers above).
    QFrame* shpCnctType = nullptr;
    QFrame* shpCostCode = nullptr;
    QFrame* shpAudPresel = nullptr;
    QFrame* shpIPedit = nullptr;
    QFrame* shpKeypad = nullptr;
    QFrame* shpEnter = nullptr;
    QFrame* shpIPpresel = nullptr;
    QFrame* shpManIP = nullptr;
    QFrame* shpAutoDisconnect = nullptr;
    QFrame* shpLookUp = nullptr;
    QFrame* shpConnect = nullptr;
    QFrame* shpSpeedDial = nullptr;
    QFrame* shpManualDial = nullptr;
    QLabel* labManualIP = nullptr;
    QLabel* labIMux = nullptr;
    QToolButton* sbtLookupInfo = nullptr;
    QPushButton* btnSetAudioProfile = nullptr;
    QWidget* panIPRxStatus = nullptr;
    QWidget* panIPTxStatus = nullptr;
    QWidget* panVU = nullptr;
    std::array<QLabel*, 4> imgVU {};
    QGroupBox* gpxISDNLines = nullptr;
    std::array<TKWLed*, 8> ledB {};
    QLabel* labISDNStatus = nullptr;
    QLabel* labSDCnctLinesRqd = nullptr;
    QLabel* lblQueueDateTime = nullptr;
    QLabel* pnlRestoreQueuedConnection = nullptr;
    QLabel* pnlWaitingForStatus = nullptr;
    QWidget* pnlHolder = nullptr;
    QWidget* pnlMostControls = nullptr;
    QTabWidget* pgcDualDest = nullptr;
    QWidget* tshISDN1 = nullptr;
    QWidget* tshISDN2 = nullptr;
    QLineEdit* edtDuallDestSpeedDial1 = nullptr;
    QLineEdit* edtDualDestDial1 = nullptr;
    QLabel* pnlDualDestFirstCallInactive = nullptr;
    // Per dual-destination line (index 0 line 1, 1 line 2).
    struct TDualLineControls {
        QRadioButton* rbtSpeedDial = nullptr;
        QRadioButton* rbtManual = nullptr;
        QComboBox* cbxSpeedDial = nullptr;
        QLineEdit* edtSDPhone = nullptr;
        QLineEdit* edtPhone = nullptr;
        QToolButton* sbtLookup = nullptr;
        QWidget* pnlControls = nullptr;
        QWidget* pnlCallActive = nullptr;
        QLabel* staSpeedDial = nullptr;
        QLabel* staPhone = nullptr;
        QToolButton* sbtDial = nullptr;
        QToolButton* sbtDrop = nullptr;
    };
    std::array<TDualLineControls, 2> DualLine;

    // The page shown for the last state, by its step name (tests read it).
    QString CurrentPageName() const;
    // One tick of the mode-change countdown at Now (the timer's ticks use Now()).
    void ModeChangeTick(const QDateTime& now);
    // The countdown text's colour, which each tick of the countdown turns.
    bool CountdownRed() const;
    // Minutes of the "&Minutes:" button.
    int DurationMinutes() const;

    // The call displays.
    QLabel* labFrameSyncLost = nullptr;
    TKWLed* ledIPRxStatus = nullptr;
    TKWLed* ledIPTxStatus = nullptr;
    QProgressBar* pbBufLevel = nullptr;
    QLabel* labBufLevelLatency = nullptr;
    QLabel* labPktsRx = nullptr;
    QLabel* labPktsTx = nullptr;
    QLabel* staIPCnRxLatency = nullptr;
    QLabel* staIPCnPacketSize = nullptr;
    QLabel* staIPCnPort = nullptr;
    QLabel* staIPCnQos = nullptr;
    QLabel* staIPCnRoutes = nullptr;
    QLabel* staIPCnMcRxAddress = nullptr;
    // Receive, transmit, multicast receive, multicast transmit.
    std::array<QLabel*, 4> imgIPFlags {};
    // Algorithm, rate, MPEG mode, MPEG rate of the audio codec box and of
    // the current codec box; the current box's IMux line.
    std::array<QLabel*, 4> staAudCodec {};
    std::array<QLabel*, 4> staCurCodec {};
    QLabel* staCurIMux = nullptr;
    // The Dual Destination page's copies: its audio list text, codec texts,
    // IMux text and "<> Dial Profile", and its current codec box.
    QComboBox* cbxDialAudioProfile_2 = nullptr;
    QLabel* labNotEqualDialProfile_2 = nullptr;
    QLabel* labIMux_2 = nullptr;
    std::array<QLabel*, 4> staAudCodec_2 {};
    std::array<QLabel*, 4> staCurCodec_2 {};
    QLabel* staCurIMux_2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    // The wizard's window: its frame in the work area, or the form itself.
    QWidget* OwnWindow();
    void BuildCallDisplays();
    void BuildCodecTexts();
    // The codec boxes of the Dual Destination page (Page), below its lines.
    void BuildDualCodecBoxes(QWidget* page);
    void ShowCodecBoxTexts(const TCassedoTallisar_Codec_Settings& settings);
    void BuildDualDestination();
    // One row of a page table: what a page does to one control.
    enum TPageOp : quint8 { poShow = 1, poHide = 2, poEnable = 4, poDisable = 8, poFocus = 16, poFront = 32 };
    struct TPageRow {
        QWidget* Control;
        quint8 Ops;
    };
    void ApplyPage(std::initializer_list<TPageRow> rows);
    void CostCodeEntry();
    void RestoreRunningDuration();
    void ConnectedDurations();
    void ShowDurationBlue();
    void WriteManualIPProfile();
    void StoreManualDial();
    void ShowIPPage(TIPConnectState state);
    void ShowDialPage(TDialConnectState state, TDialConnectState previous);
    void EndPage();
    void StartDropCountdown(const QString& text);
    bool Closing() const { return m_closing; }
    void ShowPage(const QString& name, const QByteArray& hint);
    void StartCountdown(const QString& text, int seconds);
    void SetCountdownRed(bool red);
    void LookUpFinished(int result);
    int ListNumber(const QComboBox* list) const;
    static void SelectNumbered(QComboBox* list, int number);
    static void MoveCaretToEnd(QLineEdit* edit);
    void sbtEnterClick();
    void DurationClicked(TConnectEvent event, bool clearUnitTime);

    QPointer<TCassedoTallisar> m_unit;
    std::unique_ptr<IConnectUnitCalls> m_ownCalls;
    IConnectUnitCalls* m_calls = nullptr;
    std::unique_ptr<TIPConnectStateM> m_ipMachine;
    std::unique_ptr<TDialConnectStateM> m_dialMachine;
    bool m_machinesCreated = false;
    int m_connectionType = 2;
    QByteArray m_lastHint;
    QByteArray m_costCodeText;
    QByteArray m_ipProfileText;
    QByteArray m_speedDialText;
    QByteArray m_audioProfileText;
    QByteArray m_manualIPAddress;
    bool m_manualIPMode = false;
    std::array<QByteArray, 8> m_manualDialNumbers;
    bool m_manualDialMode = false;
    int m_channelsRequired = 1;
    int m_dialChannel = 1;
    int m_autoDisconnectSecs = 0;
    int m_lookUpType = 0;
    QPointer<TdlgSpeedDialLookup> m_lookupDialog;
    QPointer<TdlgSpeedDialAdd> m_addDialog;
    bool m_closing = false;
};
