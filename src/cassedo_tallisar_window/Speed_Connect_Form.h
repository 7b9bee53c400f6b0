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
#include "ui/widgets/Modal_Loop.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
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
    void ShowFrontPanelBusy(bool busy);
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

    // The page shown for the last state, by its step name (tests read it).
    QString CurrentPageName() const;
    // One tick of the mode-change countdown (the timer's, once a second).
    void ModeChangeTick(const QDateTime& now = QDateTime::currentDateTime());
    // Minutes of the "&Minutes:" button.
    int DurationMinutes() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowPage(const QString& name, const QByteArray& hint);
    void StartCountdown(const QString& text, int seconds);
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
};
