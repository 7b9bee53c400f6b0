// The codec unit's side of its Connection Wizard form: opening it in the
// unit window's place once the checks have passed, filling its lists,
// bringing it to the front and forgetting it when it goes.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "base/Unit_Menu.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

TCassedoTallisar::TWizardFormHooks& TCassedoTallisar::WizardFormHooks()
{
    static TWizardFormHooks hooks;
    return hooks;
}

bool TCassedoTallisar::FocusConnectionWizard()
{
    if (!ConnectionWizard)
        return false;
    if (WizardFormHooks().BringToFront)
        WizardFormHooks().BringToFront(*ConnectionWizard);
    return true;
}

void TCassedoTallisar::ShowConnectionWizardForm()
{
    TWizardFormHooks& hooks = WizardFormHooks();
    if (!ConnectionWizard) {
        if (!hooks.Create) {
            Console().AddLine("Connection Wizard of " + IPAddress()
                + ": checks passed; the wizard form is not available yet");
            return;
        }
        // The wizard takes the unit window's place and asks the network
        // whether another copy of the program has the unit open.
        if (IsShownInWindow())
            CloseView();
        SendLockQuery();
        ConnectionWizard = hooks.Create(*this);
        if (!ConnectionWizard) {
            Console().AddLine("Connection Wizard of " + IPAddress() + " could not be opened");
            return;
        }
    } else if (hooks.BringToFront) {
        hooks.BringToFront(*ConnectionWizard);
    }
    FillConnectionWizardLists();
    if (!ConnectionWizard)
        return;
    // A call the unit already runs: the wizard starts in its connected state.
    ConnectionWizard->UpdateISDNStatus(IsdnCallUp ? 1 : 0);
    if (!ConnectionWizard)
        return;
    QueueIPProfileFetch(0);
    // The type the unit runs in: the mode last decoded from its status, or
    // the reported one before that.
    int type = ConnectionMode >= 1 ? ConnectionMode : ReportedPrimaryMode;
    if (IsCassedo() || IsPellaro()) {
        QueueSpeedDialFetch(MaxSpeedDials() - 1);
    } else if (type == 3) {
        type = 2;
    }
    if ((type == 2 || type == 3) && hooks.SetConnectionType && ConnectionWizard)
        hooks.SetConnectionType(*ConnectionWizard, type);
    RefreshIPConnectionDisplay();
    RefreshIsdnAudioDisplay();
    if (ConnectionWizard && HasCodecConfiguration())
        ConnectionWizard->ShowCurrentCodec(CodecConfiguration()->CodecSettings);
}

void TCassedoTallisar::FillConnectionWizardLists()
{
    ICassedoTallisar_Wizard_View* wizard = ConnectionWizard;
    if (!wizard)
        return;
    auto entry = [](int number, const QByteArray& name) { return QByteArray::number(number) + ". " + name; };
    wizard->ClearIPAudioProfiles();
    wizard->ClearDialAudioProfiles();
    for (int n = 0; n < AudioProfileCount; ++n) {
        const TAudioProfile* profile = GetAudioProfile(n);
        if (!profile)
            continue;
        const QByteArray text = entry(n, profile->Name);
        wizard->AddIPAudioProfile(text);
        if (profile->IsdnApplicable)
            wizard->AddDialAudioProfile(text);
    }
    wizard->ClearIPProfiles();
    for (int n = 0; n < MaxIPProfiles(); ++n)
        if (const TIPProfile* profile = GetIPProfile(n))
            wizard->AddIPProfile(entry(n, profile->Name));
    wizard->ClearSpeedDials();
    for (int n = 0; n < MaxSpeedDials(); ++n)
        if (const TISDN_SpeedDial* dial = GetSpeedDial(n))
            wizard->AddSpeedDial(entry(n, dial->Name));
}

void TCassedoTallisar::ConnectionWizardClosed(ICassedoTallisar_Wizard_View* wizard)
{
    if (!wizard || ConnectionWizard != wizard)
        return;
    ConnectionWizard = nullptr;
    SetBusy(false);
}

void TCassedoTallisar::CloseConnectionWizardForm()
{
    ICassedoTallisar_Wizard_View* wizard = ConnectionWizard;
    ConnectionWizard = nullptr;
    if (wizard && WizardFormHooks().Close)
        WizardFormHooks().Close(*wizard);
}

void TCassedoTallisar::OpenConnectionWizardFromTile()
{
    // After the tile's click has returned: the wizard closes the window the
    // tile sits on.
    QTimer::singleShot(0, this, [this] {
        if (ConnectionWizard) {
            FocusConnectionWizard();
            return;
        }
        if (WizardFormHooks().MenuHost) {
            if (std::unique_ptr<IUnitMenuHost> host = WizardFormHooks().MenuHost()) {
                OpenConnectionWizard(*host);
                return;
            }
        }
        Console().AddLine("Connection Wizard of " + IPAddress() + ": no window to ask the questions in");
    });
}

// ---- Wizard support ---------------------------------------------------------------------------

bool TCassedoTallisar::WriteManualIPProfile(const QByteArray& address)
{
    const QByteArray refusal = WizardCallRefusal();
    const int number = MaxIPProfiles() - 1;
    TIPProfile* profile = IPProfileAt(number);
    if (!refusal.isEmpty() || !profile) {
        Console().AddWarning("Manual IP profile of " + IPAddress() + " not written: "
            + (refusal.isEmpty() ? QByteArray("the unit has no IP profiles") : refusal));
        return false;
    }
    TIPProfile edited = *profile;
    edited.Number = number;
    edited.Name = ManualIPProfileName;
    edited.TransmitEnabled = 1;
    edited.TxRoutes[0].Enabled = 1;
    edited.TxRoutes[0].Address = address;
    for (std::size_t route = 1; route < edited.TxRoutes.size(); ++route)
        edited.TxRoutes[route].Enabled = 0;
    edited.MulticastTransmit = ValidateMulticastAddress(address, false).isEmpty() ? 1 : 0;
    const TIPProfile kept = *profile;
    *profile = edited;
    QByteArray record;
    if (!BuildIPProfileRecord(number, record) || SendIPProfile(number, record) != TCassedoTallisar_Send::Sent) {
        *profile = kept;
        return false;
    }
    return true;
}

bool TCassedoTallisar::WriteManualDial(const std::array<QByteArray, 8>& numbers, int audioProfile)
{
    const QByteArray refusal = WizardCallRefusal();
    const int number = MaxSpeedDials() - 1;
    TISDN_SpeedDial* dial = SpeedDialAt(number);
    if (!refusal.isEmpty() || !dial) {
        Console().AddWarning("Manual dial of " + IPAddress() + " not stored: "
            + (refusal.isEmpty() ? QByteArray("the unit has no speed dials") : refusal));
        return false;
    }
    const TISDN_SpeedDial kept = *dial;
    dial->Number = number;
    dial->Name = ManualDialName;
    dial->DialNumbers = numbers;
    dial->AudioProfile = audioProfile;
    QByteArray record;
    if (!BuildSpeedDialRecord(number, record) || SendSpeedDial(number, record) != TCassedoTallisar_Send::Sent) {
        *dial = kept;
        return false;
    }
    return true;
}

void TCassedoTallisar::RemoteLockDetected()
{
    TUnitModelBase::RemoteLockDetected();
    if (ConnectionWizard)
        ConnectionWizard->RemoteLockDetected();
}
