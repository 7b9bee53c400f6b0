#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <deque>

// The Connection Wizard's two state machines, one per connection type (IP
// and ISDN). They draw nothing: each change of state calls the wizard's
// page method of the new state; inside a state they call the wizard's value
// setters and hint line and the unit's call operations. Both talk to the
// wizard only through ISpeedConnectWizard and to the unit only through
// IConnectUnitCalls, so they run and are tested with no window.

class TCassedoTallisar;

// Every operator action and unit report becomes one event, posted with a
// Value (0 when none) and a Text (empty when none).
enum TConnectEvent : quint8 {
    ceReset = 1,
    ceStart = 2,
    ceCancel = 3,
    ceEnter = 4,
    ceClear = 5,
    ceBackspace = 6,
    ceBack = 7,
    ceLookUp = 8,
    ceManualEntry = 9,
    ceDigit = 10, // Value = digit 0-9
    ceConnect = 11,
    ceDrop = 12,
    ceAutoDisc0h35 = 13,
    ceAutoDisc1h10 = 14,
    ceAutoDisc3h15 = 15,
    ceIPConnected = 16,
    ceISDNConnected = 17,
    ceIPProfileChosen = 18,    // Value = IP profile number
    ceSpeedDialChosen = 19,    // Value = speed-dial number
    ceAudioProfileChosen = 20, // Value = audio profile number
    ceDot = 21,
    ceDialNumbersDone = 22,
    ceTextEdited = 23, // Text = the edit box's new content
    ceAutoDiscNone = 24,
    ceAutoDiscMinutes = 25, // Value = minutes
    ceLineCheck = 26,
    ceQueuedStart = 27,
};

enum TIPConnectState : quint8 {
    ipsSelectType = 0,
    ipsCostCode = 1,
    ipsIPProfile = 2,
    ipsAudioProfile = 3,
    ipsAutoDisconnect = 4,
    ipsReadyToConnect = 5,
    ipsConnecting = 6,
    ipsConnected = 7,
    ipsLookUp = 8,
    ipsManualIP = 9,
};

enum TDialConnectState : quint8 {
    dcsSelectType = 0,
    dcsCostCode = 1,
    dcsSpeedDial = 2,
    dcsAudioProfile = 3,
    dcsManualAudioProfile = 4,
    dcsAutoDisconnect = 5,
    dcsReadyToDial = 6,
    dcsDialling = 7,
    dcsConnected = 8,
    dcsLookUp = 9,
    dcsDialNumber1 = 10,
    dcsDialNumber2 = 11,
    dcsDialNumber3 = 12,
    dcsDialNumber4 = 13,
    dcsDialNumber5 = 14,
    dcsDialNumber6 = 15,
    dcsDialNumber7 = 16,
    dcsDialNumber8 = 17,
    dcsVerifyDialNumbers = 18,
};

// The unit operations the machines call. The program binds a unit with
// TCassedoTallisarConnectCalls; tests bind a fake. Every call, drop and mode
// change is refused by the unit itself for a read-only user or view and
// under a remote lock-out (nothing sent, console line).
class IConnectUnitCalls {
public:
    virtual ~IConnectUnitCalls() = default;
    virtual int MaxIPProfiles() const = 0;
    virtual int MaxSpeedDials() const = 0;
    virtual void SetCostCode(const QByteArray& text) = 0;
    virtual void SelectIPProfile(int number) = 0;
    virtual void SelectIPAudioProfile(int number) = 0;
    // Empty when the pair can be used, else the reason.
    virtual QByteArray CheckIPAudioCombination(int ipProfile, int audioProfile) = 0;
    virtual bool ConnectIP() = 0;
    virtual void DropIP() = 0;
    virtual void SelectSpeedDial(int number) = 0;
    virtual void SelectDialAudioProfile(int number) = 0;
    virtual void SendIsdnCallAudioProfile(int number) = 0;
    virtual bool DialIsdn() = 0;
    virtual bool DropIsdn() = 0;
    virtual bool IsDualLine1Up() const = 0;
    virtual bool IsDualLine2Up() const = 0;
    virtual bool DropDualDestinationLine2() = 0;
    // Why calls are refused now (read-only user or view, remote lock-out);
    // empty when they are allowed.
    virtual QByteArray CallRefusal() const = 0;
    // Commits the operating mode (2 IP, 3 ISDN) the wizard switches to;
    // false (nothing changed or sent) when refused.
    virtual bool ChangeOperatingMode(int mode) = 0;
    // The pending window messages are processed, then Ms waited (the
    // program's bounded wait helper; a fake does nothing). False when the
    // unit went meanwhile: the caller then stops.
    virtual bool PauseMs(int ms) = 0;
    // The manual destinations in the unit's last IP profile and last speed
    // dial (sent to the unit); false when refused.
    virtual bool WriteManualIPProfile(const QByteArray& /*address*/) { return false; }
    virtual bool WriteManualDial(const std::array<QByteArray, 8>& /*numbers*/, int /*audioProfile*/) { return false; }
};

// The real unit behind IConnectUnitCalls.
class TCassedoTallisarConnectCalls : public IConnectUnitCalls {
public:
    explicit TCassedoTallisarConnectCalls(TCassedoTallisar& unit) : m_unit(unit) {}
    int MaxIPProfiles() const override;
    int MaxSpeedDials() const override;
    void SetCostCode(const QByteArray& text) override;
    void SelectIPProfile(int number) override;
    void SelectIPAudioProfile(int number) override;
    QByteArray CheckIPAudioCombination(int ipProfile, int audioProfile) override;
    bool ConnectIP() override;
    void DropIP() override;
    void SelectSpeedDial(int number) override;
    void SelectDialAudioProfile(int number) override;
    void SendIsdnCallAudioProfile(int number) override;
    bool DialIsdn() override;
    bool DropIsdn() override;
    bool IsDualLine1Up() const override;
    bool IsDualLine2Up() const override;
    bool DropDualDestinationLine2() override;
    QByteArray CallRefusal() const override;
    bool ChangeOperatingMode(int mode) override;
    bool PauseMs(int ms) override;
    bool WriteManualIPProfile(const QByteArray& address) override;
    bool WriteManualDial(const std::array<QByteArray, 8>& numbers, int audioProfile) override;

private:
    TCassedoTallisar& m_unit;
};

// What the machines call on the wizard (the form implements it).
class ISpeedConnectWizard {
public:
    virtual ~ISpeedConnectWizard() = default;
    // The unit's call operations.
    virtual IConnectUnitCalls& Unit() = 0;

    // Hint line: shows Text when it differs from the last hint.
    virtual void ShowHint(const QByteArray& text) = 0;
    // A refused input beeps (default: the system beep).
    virtual void Beep();
    // Whether the call-duration step is offered (default: the settings).
    virtual bool IsJournalistTimerEnabled() const;
    // Pending messages processed, then Steps waits of StepMs; false when the
    // wizard or its unit went meanwhile (the caller then stops). Default:
    // the unit's pause.
    virtual bool PumpWait(int stepMs, int steps);

    // Values being entered, as text.
    virtual QByteArray CostCodeText() const = 0;
    virtual QByteArray IPProfileText() const = 0;
    virtual QByteArray SpeedDialText() const = 0;
    virtual QByteArray AudioProfileText() const = 0;
    virtual QByteArray ManualIPAddress() const = 0;
    virtual int AutoDisconnectSecs() const = 0;
    // The shown text of the IP profile list and of the speed-dial list.
    virtual QByteArray IPProfileListText() const = 0;
    virtual QByteArray SpeedDialListText() const = 0;

    // The value setters with their limits (out-of-range numbers are refused
    // with a beep and the maximum in the hint line).
    virtual void SetCostCodeText(const QByteArray& text) = 0;
    virtual void SetIPProfileText(const QByteArray& text) = 0;
    virtual void SetSpeedDialText(const QByteArray& text) = 0;
    virtual void SetAudioProfileText(const QByteArray& text) = 0;
    virtual void SetManualIPText(const QByteArray& text) = 0;
    virtual void SetAutoDisconnect(int seconds) = 0;
    virtual QByteArray GetDialNumber(int channel) const = 0;
    virtual void SetDialNumber(int channel, const QByteArray& text) = 0;
    virtual void StartAlgoRefresh() = 0;
    virtual void LeaveIPCall() = 0;
    virtual void LeaveIsdnCall() = 0;
    // Passes the speed dial of SpeedDialText to the unit, shows it and
    // selects its default audio profile.
    virtual void ApplySpeedDialChoice() = 0;
    // Hides the ISDN time-out panel (on every ISDN change of state).
    virtual void HideIsdnTimeOut() = 0;

    // The page of a state (it shows the state's hint, IPStateHint /
    // DialStateHint). The ISDN page gets the state left too (the first dial
    // number page differs when coming from the manual audio profile). A
    // dial-number page past the channels the audio profile needs stores the
    // manual dial numbers and posts ceDialNumbersDone to the ISDN machine;
    // the machine runs that event right after the current transition.
    virtual void ShowIPStatePage(TIPConnectState state) = 0;
    virtual void ShowDialStatePage(TDialConnectState state, TDialConnectState previous) = 0;

    // Look-up: the wizard opens its look-up dialog without blocking and,
    // when it closes, answers the machine that asked through LookUpAnswered
    // (with the chosen entry already taken: its IP address as the manual
    // address for IP, its dial numbers as the manual dial numbers for ISDN).
    // ConnectionType is 2 (IP) or 3 (ISDN).
    virtual void RequestLookUp(int connectionType) = 0;
};

// Texts shared by both machines.
namespace ConnectTexts {
// "Enter Cost Code: Insufficient cost code characters ... (Require 6 digits)"
QByteArray CostCodeShort();
constexpr int CostCodeLength = 6;
constexpr int MaxAudioProfile = 24;
constexpr int NoAutoDisconnect = -1000;
// Seconds of the five duration events (Value = minutes for ceAutoDiscMinutes);
// false when the event is none of them or the minutes overflow.
bool DurationOfEvent(TConnectEvent event, int value, int& seconds);
// The "%s" of the connected hints.
QByteArray ConnectedHint(const char* format, bool durationRunning);
// A list entry's number: the integer before its first "."; -1 (no entry)
// when the entry does not start with a digit.
int ListEntryNumber(const QByteArray& text);
// Text as a number, Default when it is not one.
int TextNumber(const QByteArray& text, int defaultValue);
constexpr const char* AudioChangeWaitText = "The unit is changing the audio profile. Please wait a few seconds";
} // namespace ConnectTexts

// Shared plumbing of the two machines: posting with re-entrancy (an event
// posted while a transition runs is queued and run after it; a ceConnect
// posted while a ceConnect runs is dropped: one call per press) and the
// look-up answer.
class TConnectStateMBase {
public:
    virtual ~TConnectStateMBase() = default;
    // The only entry point (GUI thread).
    void PostEvent(TConnectEvent event, int value = 0, const QByteArray& text = QByteArray());
    // The wizard's answer to RequestLookUp: Chosen when an entry was taken.
    void LookUpAnswered(bool chosen);
    // True from the look-up request until its answer.
    bool IsLookUpPending() const { return m_lookUpPending; }

protected:
    virtual void RunEvent(TConnectEvent event, int value, const QByteArray& text) = 0;
    virtual void RunLookUpAnswer(bool chosen) = 0;
    void AskLookUp(int connectionType);
    void Refuse(const QByteArray& text);
    ISpeedConnectWizard* Form = nullptr;
    IConnectUnitCalls& UnitCalls() const { return Form->Unit(); }

private:
    struct TQueued {
        TConnectEvent Event;
        int Value;
        QByteArray Text;
        bool IsLookUpAnswer; // then Value is 1 when an entry was chosen
    };
    void Run(const TQueued& item);
    std::deque<TQueued> m_queue;
    bool m_running = false;
    bool m_connectRunning = false; // the transition running is a ceConnect's
    bool m_lookUpPending = false;
};

class TIPConnectStateM : public TConnectStateMBase {
public:
    // Binds the wizard; State := ipsCostCode (the wizard posts ceReset next).
    void Init(ISpeedConnectWizard* form);
    TIPConnectState State = ipsCostCode;
    // True when the last event changed the state.
    bool JustEntered = false;
    // The hint of a state's page (ipsConnected filled by ConnectedHint).
    static QByteArray IPStateHint(TIPConnectState state, bool durationRunning = false);
    // The error of ValidateIPAddress (loopback and multicast allowed);
    // empty when the address is usable.
    static QByteArray CheckIPAddress(const QByteArray& text);

protected:
    void RunEvent(TConnectEvent event, int value, const QByteArray& text) override;
    void RunLookUpAnswer(bool chosen) override;

private:
    TIPConnectState NextState(TIPConnectState current, TConnectEvent event, int value, const QByteArray& text);
    TIPConnectState HandleState(TIPConnectState current, TConnectEvent event, int value, const QByteArray& text);
    void Enter(TIPConnectState state);
};

class TDialConnectStateM : public TConnectStateMBase {
public:
    // Binds the wizard; State := dcsCostCode, no audio change yet.
    void Init(ISpeedConnectWizard* form);
    TDialConnectState State = dcsCostCode;
    bool ManualPath = false;
    static QByteArray DialStateHint(TDialConnectState state, bool durationRunning = false);
    // 1-8 for the dial-number states, 9 for dcsVerifyDialNumbers, else 1.
    static int ChannelOfState(TDialConnectState state);
    static TDialConnectState NextDialState(TDialConnectState state);
    static TDialConnectState PreviousDialState(TDialConnectState state);
    static QByteArray StripBlanks(const QByteArray& text);
    // The guard between two audio profile changes.
    static constexpr quint64 AudioChangeGuardMs = 5000;
    static constexpr int MaxDialNumberLength = 20;
    static constexpr int MinDialNumberLength = 3;

protected:
    void RunEvent(TConnectEvent event, int value, const QByteArray& text) override;
    void RunLookUpAnswer(bool chosen) override;

private:
    TDialConnectState NextState(TDialConnectState current, TConnectEvent event, int value, const QByteArray& text);
    TDialConnectState HandleState(TDialConnectState current, TConnectEvent event, int value, const QByteArray& text);
    TDialConnectState HandleAudioProfile(TDialConnectState current, TConnectEvent event, int value);
    TDialConnectState HandleDialNumber(TDialConnectState current, TConnectEvent event, int value, const QByteArray& text);
    void Enter(TDialConnectState state, TDialConnectState previous);
    TDialConnectState AfterAudioOrNumbers(TDialConnectState withTimer);
    // Tick (platform tick source) of the last audio profile applied.
    bool m_audioChanged = false;
    quint64 m_lastAudioChange = 0;
    // The state a pending look-up returns to when nothing is chosen.
    TDialConnectState m_lookUpFrom = dcsSpeedDial;
};
