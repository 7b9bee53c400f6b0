#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "CassedoTallisar_Wizard_Machines.h"

#include "CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "platform/System_Info.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <cctype>
#include <limits>

// ---- Texts shared by both machines ------------------------------------------------------------

namespace ConnectTexts {

QByteArray CostCodeShort()
{
    return "Enter Cost Code: Insufficient cost code characters have been entered! (Require "
        + QByteArray::number(CostCodeLength) + " digits)";
}

bool DurationOfEvent(TConnectEvent event, int value, int& seconds)
{
    switch (event) {
    case ceAutoDisc0h35:
        seconds = 2100;
        return true;
    case ceAutoDisc1h10:
        seconds = 4200;
        return true;
    case ceAutoDisc3h15:
        seconds = 11700;
        return true;
    case ceAutoDiscNone:
        seconds = NoAutoDisconnect;
        return true;
    case ceAutoDiscMinutes: {
        const qint64 s = qint64(value) * 60;
        if (s > std::numeric_limits<int>::max() || s < std::numeric_limits<int>::min())
            return false;
        seconds = int(s);
        return true;
    }
    default:
        return false;
    }
}

QByteArray ConnectedHint(const char* format, bool durationRunning)
{
    QByteArray text(format);
    text.replace("%s", durationRunning ? "Click a timed connect button to extend the connection duration." : "");
    return text;
}

int ListEntryNumber(const QByteArray& text)
{
    // A line such as "None defined for this mode" stands for no entry.
    if (text.isEmpty() || !std::isdigit(static_cast<unsigned char>(text.at(0))))
        return -1;
    const int dot = text.indexOf('.');
    return TextNumber(dot < 0 ? text : text.left(dot), -1);
}

int TextNumber(const QByteArray& text, int defaultValue)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

} // namespace ConnectTexts

using namespace ConnectTexts;

namespace {

bool IsDurationEvent(TConnectEvent event)
{
    return event == ceAutoDisc0h35 || event == ceAutoDisc1h10 || event == ceAutoDisc3h15
        || event == ceAutoDiscNone || event == ceAutoDiscMinutes;
}

constexpr const char* DurationRangeText = "Connection duration: the number of minutes entered is too large";

// The duration buttons while a call is up: the three fixed lengths only
// extend a running duration; None and Minutes always apply.
void ConnectedDuration(ISpeedConnectWizard& form, TConnectEvent event, int value)
{
    int seconds = 0;
    if (!DurationOfEvent(event, value, seconds)) {
        if (event == ceAutoDiscMinutes) {
            form.Beep();
            form.ShowHint(DurationRangeText);
        }
        return;
    }
    if (event == ceAutoDiscNone || event == ceAutoDiscMinutes || form.AutoDisconnectSecs() > 0)
        form.SetAutoDisconnect(seconds);
}

// A trailing "." goes with the character before it.
QByteArray Backspaced(QByteArray text)
{
    text.chop(text.endsWith('.') ? 2 : 1);
    return text;
}

// The cost-code step of both machines: true when it is complete and the
// machine moves on.
bool CostCodeStep(ISpeedConnectWizard& form, TConnectEvent event, int value, const QByteArray& text)
{
    QByteArray code = form.CostCodeText();
    switch (event) {
    case ceEnter:
        if (code.size() >= CostCodeLength) {
            form.Unit().SetCostCode(code);
            return true;
        }
        form.Beep();
        form.ShowHint(CostCodeShort());
        return false;
    case ceClear:
        form.SetCostCodeText(QByteArray());
        return false;
    case ceBackspace:
        code.chop(1);
        form.SetCostCodeText(code);
        return false;
    case ceDigit:
        if (code.size() >= CostCodeLength || value < 0 || value > 9)
            return false;
        code.append(char('0' + value));
        form.SetCostCodeText(code);
        return code.size() == CostCodeLength;
    case ceTextEdited:
        if (text == code)
            return false;
        form.SetCostCodeText(text);
        return text.size() >= CostCodeLength;
    default:
        return false;
    }
}

} // namespace

// ---- Wizard defaults ---------------------------------------------------------------------------

void ISpeedConnectWizard::Beep()
{
    platform::Beep();
}

bool ISpeedConnectWizard::PumpWait(int stepMs, int steps)
{
    return Unit().PauseMs(stepMs * steps);
}

bool ISpeedConnectWizard::IsJournalistTimerEnabled() const
{
    return ::IsJournalistTimerEnabled();
}

// ---- Posting ------------------------------------------------------------------------------------

void TConnectStateMBase::PostEvent(TConnectEvent event, int value, const QByteArray& text)
{
    Run({ event, value, text, false });
}

void TConnectStateMBase::LookUpAnswered(bool chosen)
{
    Run({ ceCancel, chosen ? 1 : 0, QByteArray(), true });
}

// An event posted from inside a transition (an entry action's page, a
// setter's echo, a look-up answered at once) waits in the queue and runs
// after the transition in progress, so its outcome is what remains.
void TConnectStateMBase::Run(const TQueued& item)
{
    if (!Form)
        return;
    if (m_running) {
        // One call per press: a Connect posted while a Connect runs (its
        // call waits for the unit, and events run meanwhile) is dropped,
        // not run after it.
        if (!item.IsLookUpAnswer && item.Event == ceConnect && m_connectRunning)
            return;
        m_queue.push_back(item);
        return;
    }
    m_running = true;
    TQueued next = item;
    for (;;) {
        if (next.IsLookUpAnswer) {
            if (m_lookUpPending) {
                m_lookUpPending = false;
                RunLookUpAnswer(next.Value != 0);
            }
        } else {
            m_connectRunning = next.Event == ceConnect;
            RunEvent(next.Event, next.Value, next.Text);
            m_connectRunning = false;
        }
        if (m_queue.empty())
            break;
        next = m_queue.front();
        m_queue.pop_front();
    }
    m_running = false;
}

void TConnectStateMBase::AskLookUp(int connectionType)
{
    m_lookUpPending = true;
    Form->RequestLookUp(connectionType);
}

void TConnectStateMBase::Refuse(const QByteArray& text)
{
    Form->Beep();
    Form->ShowHint(text);
}

// ---- IP machine -----------------------------------------------------------------------------------

namespace {
const char* const IPHints[] = {
    "Select a Connection Type",
    "Enter Cost Code for this IP connection",
    "Select IP Profile number from drop down list. (Or type IP Address, or Look-up)",
    "Press Enter to confirm current Audio Profile selection, or choose alternative audio profile.",
    "Select the required connection duration. (This can also be changed whilst the connection is active)",
    "Press Connect to initiate the IP connection.",
    "Waiting for IP Connect active - Press Drop if you wish to cancel the connection.",
    "IP connection active. %s (Drop button to immediately drop the connection)",
    "Look-up an IP Connection in the Vendral database.",
    "Manual IP Connection Entry - Type the destination IP Address. (Format ###.###.###.###)",
};
constexpr const char* IPConnectRefusedText = "The IP connection was not started: ";
constexpr const char* DialRefusedText = "The ISDN call was not dialled: ";
constexpr const char* DropRefusedText = "The call was not dropped: ";
} // namespace

void TIPConnectStateM::Init(ISpeedConnectWizard* form)
{
    Form = form;
    State = ipsCostCode;
}

QByteArray TIPConnectStateM::IPStateHint(TIPConnectState state, bool durationRunning)
{
    if (state > ipsManualIP)
        return QByteArray();
    if (state == ipsConnected)
        return ConnectedHint(IPHints[state], durationRunning);
    return IPHints[state];
}

QByteArray TIPConnectStateM::CheckIPAddress(const QByteArray& text)
{
    return ValidateIPAddress(text, true, true);
}

void TIPConnectStateM::RunEvent(TConnectEvent event, int value, const QByteArray& text)
{
    State = NextState(State, event, value, text);
}

TIPConnectState TIPConnectStateM::NextState(TIPConnectState current, TConnectEvent event, int value,
    const QByteArray& text)
{
    TIPConnectState next = current;
    switch (event) {
    case ceReset:
        next = ipsSelectType;
        break;
    case ceStart:
        next = current == ipsSelectType ? ipsCostCode : current;
        break;
    case ceIPConnected:
        next = ipsConnected;
        break;
    case ceQueuedStart:
        next = ipsReadyToConnect;
        break;
    default: {
        // The manual address box echoes the machine's own change back as
        // ceTextEdited: that is no operator input, so the first digit after
        // entering the state still replaces the address shown.
        const bool echo = event == ceTextEdited && current == ipsManualIP && text == Form->ManualIPAddress();
        next = HandleState(current, event, value, text);
        if (!echo)
            JustEntered = false;
        break;
    }
    }
    if (next == current)
        return current;
    if (next == ipsLookUp) {
        // The dialog opens without blocking; its answer (RunLookUpAnswer)
        // decides the state. Until then the machine stays where it was.
        AskLookUp(2);
        return current;
    }
    JustEntered = true;
    Enter(next);
    return next;
}

void TIPConnectStateM::Enter(TIPConnectState state)
{
    Form->ShowIPStatePage(state);
}

void TIPConnectStateM::RunLookUpAnswer(bool chosen)
{
    IConnectUnitCalls& unit = UnitCalls();
    if (!chosen) {
        State = ipsIPProfile;
        Form->ShowIPStatePage(ipsIPProfile);
        return;
    }
    const int manual = unit.MaxIPProfiles() - 1;
    Form->SetIPProfileText(QByteArray::number(manual));
    unit.SelectIPProfile(manual);
    Form->ShowIPStatePage(ipsManualIP);
    JustEntered = true;
    const QByteArray error = CheckIPAddress(Form->ManualIPAddress());
    if (!error.isEmpty()) {
        Form->ShowHint(error);
        State = ipsManualIP;
        return;
    }
    Form->ShowIPStatePage(ipsAudioProfile);
    State = ipsAudioProfile;
}

TIPConnectState TIPConnectStateM::HandleState(TIPConnectState current, TConnectEvent event, int value,
    const QByteArray& text)
{
    ISpeedConnectWizard& form = *Form;
    IConnectUnitCalls& unit = UnitCalls();
    switch (current) {
    case ipsSelectType:
    case ipsLookUp:
        return current;

    case ipsCostCode:
        return CostCodeStep(form, event, value, text) ? ipsIPProfile : current;

    case ipsIPProfile: {
        TIPConnectState next = current;
        switch (event) {
        case ceEnter: {
            const int maximum = unit.MaxIPProfiles() - 1;
            if (form.IPProfileListText().isEmpty())
                Refuse("Please select a valid IP Speed Dial");
            else if (TextNumber(form.IPProfileText(), 0) > maximum)
                Refuse("IP Preset Select: The number entered is outside the range of avialable IP Presets (Max No. = "
                    + QByteArray::number(maximum) + " )");
            else
                next = ipsAudioProfile;
            break;
        }
        case ceClear:
            form.SetIPProfileText(QByteArray());
            break;
        case ceBack:
            form.SetCostCodeText(QByteArray());
            next = ipsCostCode;
            break;
        case ceLookUp:
            return ipsLookUp;
        case ceManualEntry: {
            const int manual = unit.MaxIPProfiles() - 1;
            form.SetIPProfileText(QByteArray::number(manual));
            unit.SelectIPProfile(manual);
            next = ipsManualIP;
            break;
        }
        case ceIPProfileChosen:
            form.SetIPProfileText(QByteArray::number(value));
            form.ShowHint("IP Preset Select: Press Enter to confirm this selection.");
            break;
        default:
            break;
        }
        unit.SelectIPProfile(TextNumber(form.IPProfileText(), 0));
        return next;
    }

    case ipsAudioProfile: {
        TIPConnectState next = current;
        switch (event) {
        case ceEnter: {
            const int audio = TextNumber(form.AudioProfileText(), 0);
            if (audio > MaxAudioProfile) {
                Refuse("Audio Preset Select: The number entered is outside the range of avialable Audio Presets "
                       "(Max No. = "
                    + QByteArray::number(MaxAudioProfile) + " )");
                break;
            }
            const QByteArray error = unit.CheckIPAudioCombination(
                TextNumber(form.IPProfileText(), -1), TextNumber(form.AudioProfileText(), -1));
            if (!error.isEmpty()) {
                Refuse("Unusable combination of IP and Audio Profiles: " + error);
                break;
            }
            unit.SelectIPAudioProfile(audio);
            if (form.IsJournalistTimerEnabled()) {
                next = ipsAutoDisconnect;
            } else {
                form.SetAutoDisconnect(NoAutoDisconnect);
                next = ipsReadyToConnect;
            }
            break;
        }
        case ceClear:
            form.SetAudioProfileText(QByteArray());
            break;
        case ceBack:
            unit.SelectIPProfile(TextNumber(form.IPProfileText(), 0));
            next = ipsIPProfile;
            break;
        case ceAudioProfileChosen:
            form.SetAudioProfileText(QByteArray::number(value));
            unit.SelectIPAudioProfile(value);
            form.ShowHint("Audio Profile: Press Enter to confirm this selection.");
            break;
        default:
            break;
        }
        unit.SelectIPAudioProfile(TextNumber(form.AudioProfileText(), 0));
        return next;
    }

    case ipsAutoDisconnect:
        if (event == ceBack)
            return ipsAudioProfile;
        if (IsDurationEvent(event)) {
            int seconds = 0;
            if (!DurationOfEvent(event, value, seconds)) {
                Refuse(DurationRangeText);
                return current;
            }
            form.SetAutoDisconnect(seconds);
            return ipsReadyToConnect;
        }
        return current;

    case ipsReadyToConnect:
        switch (event) {
        case ceCancel:
            return ipsCostCode;
        case ceBack:
            return form.IsJournalistTimerEnabled() ? ipsAutoDisconnect : ipsAudioProfile;
        case ceConnect: {
            if (unit.ConnectIP())
                return ipsConnecting;
            // The unit refused (and said why where it shows a box): the
            // machine stays ready and the hint line tells the operator.
            QByteArray reason = unit.CallRefusal();
            if (reason.isEmpty())
                reason = "the unit refused the connection settings (see the message or the console).";
            form.ShowHint(IPConnectRefusedText + reason);
            return current;
        }
        default:
            return current;
        }

    case ipsConnecting:
    case ipsConnected:
        if (event == ceDrop || (event == ceCancel && current == ipsConnecting)) {
            const QByteArray refusal = unit.CallRefusal();
            if (!refusal.isEmpty()) {
                Refuse(DropRefusedText + refusal);
                return current;
            }
            form.LeaveIPCall();
            unit.DropIP();
            return ipsCostCode;
        }
        if (current == ipsConnected && IsDurationEvent(event))
            ConnectedDuration(form, event, value);
        return current;

    case ipsManualIP:
        switch (event) {
        case ceEnter: {
            const QByteArray error = CheckIPAddress(form.ManualIPAddress());
            if (!error.isEmpty()) {
                Refuse(error);
                return current;
            }
            return ipsAudioProfile;
        }
        case ceClear:
            form.SetManualIPText(QByteArray());
            return current;
        case ceBackspace:
            form.SetManualIPText(Backspaced(form.ManualIPAddress()));
            return current;
        case ceBack:
            unit.SelectIPProfile(TextNumber(form.IPProfileText(), 0));
            return ipsIPProfile;
        case ceDigit: {
            QByteArray address = JustEntered ? QByteArray() : form.ManualIPAddress();
            if (address.size() >= 15 || value < 0 || value > 9)
                return current;
            address.append(char('0' + value));
            form.SetManualIPText(address);
            return current;
        }
        case ceDot: {
            QByteArray address = form.ManualIPAddress();
            if (address.size() >= 1 && address.size() <= 10)
                form.SetManualIPText(address + '.');
            return current;
        }
        case ceTextEdited:
            if (text != form.ManualIPAddress())
                form.SetManualIPText(text);
            return current;
        default:
            return current;
        }
    }
    return current;
}

// ---- ISDN machine ----------------------------------------------------------------------------------

namespace {
const char* const DialHints[] = {
    "Select a Connection Type",
    "Enter Cost Code for this Speed Dial connection",
    "Select Speed Dial preselect from drop down list. (Or Select Manual Dial option, or Look-up)",
    "Press Enter to confirm current Audio Profile selection, or choose alternative audio profile.",
    ("Manual Dial Connection: Select an audio qualtity profile. This will determine the number of dial out "
     "channels required."),
    "Select the required connection duration. (This can also be changed whilst the connection is active)",
    "Press Dial to initiate the ISDN connection.",
    "Waiting for connection...",
    "ISDN connection active. %s (Drop button to immediately drop the connection)",
    "Look-up a Dial out connection in the Vendral database.",
};
} // namespace

void TDialConnectStateM::Init(ISpeedConnectWizard* form)
{
    Form = form;
    State = dcsCostCode;
    m_audioChanged = false;
    m_lastAudioChange = 0;
}

QByteArray TDialConnectStateM::DialStateHint(TDialConnectState state, bool durationRunning)
{
    if (state == dcsConnected)
        return ConnectedHint(DialHints[state], durationRunning);
    if (state <= dcsLookUp)
        return DialHints[state];
    if (state <= dcsDialNumber8)
        return "Enter the dial number for ISDN channel " + QByteArray::number(ChannelOfState(state)) + ".";
    if (state == dcsVerifyDialNumbers)
        return "Waiting for dial number verification.";
    return QByteArray();
}

int TDialConnectStateM::ChannelOfState(TDialConnectState state)
{
    return state >= dcsDialNumber1 && state <= dcsVerifyDialNumbers ? int(state) - 9 : 1;
}

TDialConnectState TDialConnectStateM::NextDialState(TDialConnectState state)
{
    const int channel = ChannelOfState(state);
    return channel >= 8 ? dcsVerifyDialNumbers : TDialConnectState(dcsDialNumber1 + channel);
}

TDialConnectState TDialConnectStateM::PreviousDialState(TDialConnectState state)
{
    const int channel = ChannelOfState(state);
    return channel <= 1 ? dcsManualAudioProfile : TDialConnectState(dcsDialNumber1 + channel - 2);
}

QByteArray TDialConnectStateM::StripBlanks(const QByteArray& text)
{
    QByteArray out = text;
    out.replace(' ', QByteArray());
    return out;
}

void TDialConnectStateM::RunEvent(TConnectEvent event, int value, const QByteArray& text)
{
    State = NextState(State, event, value, text);
}

TDialConnectState TDialConnectStateM::NextState(TDialConnectState current, TConnectEvent event, int value,
    const QByteArray& text)
{
    TDialConnectState next = current;
    switch (event) {
    case ceReset:
        next = dcsSelectType;
        break;
    case ceStart:
        next = current == dcsSelectType ? dcsCostCode : current;
        break;
    case ceISDNConnected:
        next = dcsConnected;
        break;
    case ceQueuedStart:
        next = dcsReadyToDial;
        break;
    default:
        next = HandleState(current, event, value, text);
        break;
    }
    if (next == current)
        return current;
    Form->HideIsdnTimeOut();
    if (next == dcsLookUp) {
        // The dialog opens without blocking; RunLookUpAnswer decides.
        m_lookUpFrom = current;
        AskLookUp(3);
        return current;
    }
    Enter(next, current);
    return next;
}

void TDialConnectStateM::Enter(TDialConnectState state, TDialConnectState previous)
{
    Form->ShowDialStatePage(state, previous);
    switch (state) {
    case dcsSelectType:
    case dcsCostCode:
    case dcsSpeedDial:
    case dcsAudioProfile:
    case dcsConnected:
        ManualPath = false;
        break;
    case dcsManualAudioProfile:
        ManualPath = true;
        break;
    default:
        break;
    }
}

void TDialConnectStateM::RunLookUpAnswer(bool chosen)
{
    Form->HideIsdnTimeOut();
    if (chosen) {
        // The entry's dial numbers are the manual dial numbers now.
        State = dcsManualAudioProfile;
        Enter(dcsManualAudioProfile, m_lookUpFrom);
        return;
    }
    State = m_lookUpFrom;
    Form->ShowDialStatePage(m_lookUpFrom, m_lookUpFrom);
    UnitCalls().SelectSpeedDial(TextNumber(Form->SpeedDialText(), 0));
}

TDialConnectState TDialConnectStateM::AfterAudioOrNumbers(TDialConnectState withTimer)
{
    if (Form->IsJournalistTimerEnabled())
        return withTimer;
    Form->SetAutoDisconnect(NoAutoDisconnect);
    return dcsReadyToDial;
}

TDialConnectState TDialConnectStateM::HandleState(TDialConnectState current, TConnectEvent event, int value,
    const QByteArray& text)
{
    ISpeedConnectWizard& form = *Form;
    IConnectUnitCalls& unit = UnitCalls();
    switch (current) {
    case dcsSelectType:
    case dcsLookUp:
        return current;

    case dcsCostCode:
        return CostCodeStep(form, event, value, text) ? dcsSpeedDial : current;

    case dcsSpeedDial: {
        TDialConnectState next = current;
        switch (event) {
        case ceEnter: {
            const int maximum = unit.MaxSpeedDials() - 1;
            if (form.SpeedDialListText().isEmpty())
                Refuse("Please select a valid ISDN Speed Dial");
            else if (TextNumber(form.SpeedDialText(), 0) > maximum)
                Refuse("Speed Dial Select: The number entered is outside the range of avialable Speed Dials (Max No. = "
                    + QByteArray::number(maximum) + " )");
            else
                next = dcsAudioProfile;
            break;
        }
        case ceClear:
            form.SetSpeedDialText(QByteArray());
            break;
        case ceBack:
            form.SetCostCodeText(QByteArray());
            next = dcsCostCode;
            break;
        case ceLookUp:
            return dcsLookUp;
        case ceManualEntry:
            next = dcsManualAudioProfile;
            break;
        case ceSpeedDialChosen:
            form.SetSpeedDialText(QByteArray::number(value));
            form.ShowHint("Speed Dial Select: Press Enter to confirm this selection.");
            break;
        default:
            break;
        }
        unit.SelectSpeedDial(TextNumber(form.SpeedDialText(), 0));
        return next;
    }

    case dcsAudioProfile:
    case dcsManualAudioProfile:
        return HandleAudioProfile(current, event, value);

    case dcsDialNumber1:
    case dcsDialNumber2:
    case dcsDialNumber3:
    case dcsDialNumber4:
    case dcsDialNumber5:
    case dcsDialNumber6:
    case dcsDialNumber7:
    case dcsDialNumber8:
    case dcsVerifyDialNumbers:
        return HandleDialNumber(current, event, value, text);

    case dcsAutoDisconnect:
        if (event == ceBack)
            return ManualPath ? dcsSpeedDial : dcsAudioProfile;
        if (IsDurationEvent(event)) {
            int seconds = 0;
            if (!DurationOfEvent(event, value, seconds)) {
                Refuse(DurationRangeText);
                return current;
            }
            form.SetAutoDisconnect(seconds);
            return dcsReadyToDial;
        }
        return current;

    case dcsReadyToDial:
        switch (event) {
        case ceCancel:
            return dcsCostCode;
        case ceBack:
            if (form.IsJournalistTimerEnabled())
                return dcsAutoDisconnect;
            return ManualPath ? dcsSpeedDial : dcsAudioProfile;
        case ceConnect: {
            if (unit.DialIsdn())
                return dcsDialling;
            // The unit shows its own refusals of the call's settings; a
            // read-only or locked-out refusal is put on the hint line.
            const QByteArray refusal = unit.CallRefusal();
            if (!refusal.isEmpty())
                form.ShowHint(DialRefusedText + refusal);
            return current;
        }
        default:
            return current;
        }

    case dcsDialling:
    case dcsConnected: {
        const bool drop = event == ceDrop || (event == ceCancel && current == dcsDialling);
        if (drop) {
            const QByteArray refusal = unit.CallRefusal();
            if (!refusal.isEmpty()) {
                Refuse(DropRefusedText + refusal);
                return current;
            }
            form.LeaveIsdnCall();
            unit.DropIsdn();
            // While dialling, line 2 of a dual destination goes too, a
            // moment after the main drop.
            if (current == dcsDialling && unit.IsDualLine2Up() && form.PumpWait(50, 1))
                UnitCalls().DropDualDestinationLine2();
            return dcsCostCode;
        }
        if (current != dcsConnected)
            return current;
        if (IsDurationEvent(event)) {
            ConnectedDuration(form, event, value);
            return current;
        }
        if (event == ceLineCheck) {
            if (unit.IsDualLine2Up())
                unit.DropDualDestinationLine2();
            return unit.IsDualLine1Up() ? current : dcsCostCode;
        }
        return current;
    }
    }
    return current;
}

TDialConnectState TDialConnectStateM::HandleAudioProfile(TDialConnectState current, TConnectEvent event, int value)
{
    ISpeedConnectWizard& form = *Form;
    IConnectUnitCalls& unit = UnitCalls();
    const bool manual = current == dcsManualAudioProfile;
    switch (event) {
    case ceEnter: {
        const int audio = TextNumber(form.AudioProfileText(), 0);
        if (audio > MaxAudioProfile) {
            Refuse("Speed Dial Audio Select: The number entered is outside the range of avialable Audio Presets "
                   "(Max No. = "
                + QByteArray::number(MaxAudioProfile) + " )");
            return current;
        }
        const quint64 now = platform::GetTickCount64();
        if (m_audioChanged && now - m_lastAudioChange < AudioChangeGuardMs) {
            Refuse(AudioChangeWaitText);
            return current;
        }
        unit.SelectDialAudioProfile(audio);
        unit.SendIsdnCallAudioProfile(audio);
        form.StartAlgoRefresh();
        m_audioChanged = true;
        m_lastAudioChange = now;
        return manual ? dcsDialNumber1 : AfterAudioOrNumbers(dcsAutoDisconnect);
    }
    case ceClear:
        form.SetAudioProfileText(QByteArray());
        return current;
    case ceBack:
        if (manual)
            form.ApplySpeedDialChoice();
        else
            unit.SelectSpeedDial(TextNumber(form.SpeedDialText(), 0));
        return dcsSpeedDial;
    case ceAudioProfileChosen:
        form.SetAudioProfileText(QByteArray::number(value));
        unit.SelectDialAudioProfile(value);
        form.ShowHint("Speed Dial Audio Select: Press Enter to confirm this selection.");
        return current;
    default:
        return current;
    }
}

TDialConnectState TDialConnectStateM::HandleDialNumber(TDialConnectState current, TConnectEvent event, int value,
    const QByteArray& text)
{
    ISpeedConnectWizard& form = *Form;
    if (event == ceDialNumbersDone) {
        // The wizard has written the manual numbers into the last speed dial.
        UnitCalls().SelectSpeedDial(UnitCalls().MaxSpeedDials() - 1);
        return AfterAudioOrNumbers(dcsAutoDisconnect);
    }
    if (current == dcsVerifyDialNumbers)
        return current;
    const int channel = ChannelOfState(current);
    const QByteArray number = form.GetDialNumber(channel);
    switch (event) {
    case ceEnter:
        if (StripBlanks(number).size() < MinDialNumberLength) {
            Refuse("Insufficient Dial number digits entered for Dial out channel " + QByteArray::number(channel));
            return current;
        }
        return NextDialState(current);
    case ceClear:
        form.SetDialNumber(channel, QByteArray());
        return current;
    case ceBackspace:
        form.SetDialNumber(channel, Backspaced(number));
        return current;
    case ceBack:
        return PreviousDialState(current);
    case ceDigit: {
        // A full number loses its blanks before the digit is judged.
        QByteArray digits = number.size() == MaxDialNumberLength ? StripBlanks(number) : number;
        if (digits.size() >= MaxDialNumberLength || value < 0 || value > 9)
            return current;
        digits.append(char('0' + value));
        form.SetDialNumber(channel, digits);
        return current;
    }
    case ceTextEdited:
        if (text != number)
            form.SetDialNumber(channel, text);
        return current;
    default:
        return current;
    }
}

// ---- The real unit -----------------------------------------------------------------------------------

int TCassedoTallisarConnectCalls::MaxIPProfiles() const { return m_unit.MaxIPProfiles(); }
int TCassedoTallisarConnectCalls::MaxSpeedDials() const { return m_unit.MaxSpeedDials(); }
void TCassedoTallisarConnectCalls::SetCostCode(const QByteArray& text) { m_unit.Calls().SetCostCode(text); }
void TCassedoTallisarConnectCalls::SelectIPProfile(int number) { m_unit.Calls().SelectIPProfile(number); }
void TCassedoTallisarConnectCalls::SelectIPAudioProfile(int number) { m_unit.Calls().SelectIPAudioProfile(number); }
QByteArray TCassedoTallisarConnectCalls::CheckIPAudioCombination(int ipProfile, int audioProfile)
{
    return m_unit.CheckIPAudioCombination(ipProfile, audioProfile);
}
bool TCassedoTallisarConnectCalls::ConnectIP() { return m_unit.Calls().ConnectIP(); }
void TCassedoTallisarConnectCalls::DropIP() { m_unit.Calls().DropIP(); }
void TCassedoTallisarConnectCalls::SelectSpeedDial(int number) { m_unit.Calls().SelectSpeedDial(number); }
void TCassedoTallisarConnectCalls::SelectDialAudioProfile(int number) { m_unit.Calls().SelectDialAudioProfile(number); }
void TCassedoTallisarConnectCalls::SendIsdnCallAudioProfile(int number) { m_unit.Wizard().SendIsdnCallAudioProfile(number); }
bool TCassedoTallisarConnectCalls::DialIsdn() { return m_unit.Calls().DialIsdn(); }
bool TCassedoTallisarConnectCalls::DropIsdn() { return m_unit.Calls().DropIsdn(); }
bool TCassedoTallisarConnectCalls::IsDualLine1Up() const { return m_unit.Calls().IsDualLine1Up(); }
bool TCassedoTallisarConnectCalls::IsDualLine2Up() const { return m_unit.Calls().IsDualLine2Up(); }
bool TCassedoTallisarConnectCalls::DropDualDestinationLine2() { return m_unit.Calls().DropDualDestinationLine2(); }
QByteArray TCassedoTallisarConnectCalls::CallRefusal() const { return m_unit.Wizard().WizardCallRefusal(); }
bool TCassedoTallisarConnectCalls::ChangeOperatingMode(int mode) { return m_unit.Wizard().SetWizardOperatingMode(mode); }
bool TCassedoTallisarConnectCalls::PauseMs(int ms)
{
    return m_unit.Pump() && m_unit.Pump(ms, 1);
}
bool TCassedoTallisarConnectCalls::WriteManualIPProfile(const QByteArray& address)
{
    return m_unit.Wizard().WriteManualIPProfile(address);
}
bool TCassedoTallisarConnectCalls::WriteManualDial(const std::array<QByteArray, 8>& numbers, int audioProfile)
{
    return m_unit.Wizard().WriteManualDial(numbers, audioProfile);
}

// ---- Unit members of the wizard machines ---------------------------------------------------------------

QByteArray TCassedoTallisar_Wizard::WizardCallRefusal() const
{
    const QByteArray refusal = m_unit.ReadOnlyRefusal();
    if (refusal.isEmpty() || m_unit.LockStands())
        return refusal;
    return TCassedoTallisar_Calls::CallReadOnlyText;
}

bool TCassedoTallisar_Wizard::SetWizardOperatingMode(int mode)
{
    const QByteArray refusal = WizardCallRefusal();
    if (!refusal.isEmpty()) {
        Console().AddWarning("Connection type change of " + m_unit.IPAddress() + " refused: " + refusal);
        return false;
    }
    if (mode != 2 && mode != 3) {
        Console().AddError("Connection type change of " + m_unit.IPAddress() + " refused: mode "
            + QByteArray::number(mode) + " is neither IP nor ISDN");
        return false;
    }
    if (!m_unit.HasMcuConfiguration()) {
        Console().AddWarning("Connection type change of " + m_unit.IPAddress() + " refused: no MCU record held yet");
        return false;
    }
    // The commit sends the whole held record: it must be the unit's as the
    // program last wrote it, not one from before a restore or a commit.
    if (const TCassedoTallisar_Send read = m_unit.ReadCurrentMcu("Connection type change");
        read != TCassedoTallisar_Send::Sent) {
        m_unit.TellNoCurrentRecord(read);
        return false;
    }
    TCassedoTallisar_MCU_Configuration mcu;
    if (!m_unit.GetMcuConfiguration(mcu))
        return false;
    mcu.PrimaryMode = uint8_t(mode);
    const int selection = mode == 2 ? m_unit.Calls().CallIPProfile : m_unit.Calls().CallSpeedDial;
    if (selection >= 0 && selection <= 255)
        mcu.PrimarySelection = uint8_t(selection);
    m_unit.SetMcuConfiguration(mcu);
    m_unit.CommitChanges();
    return true;
}

void TCassedoTallisar_Wizard::SendIsdnCallAudioProfile(int number)
{
    m_unit.Sip().ApplyDialAudioProfile(number);
}
