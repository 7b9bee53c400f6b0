// The codec unit's side of its Connection Wizard form: opening it in the
// unit window's place once the checks have passed, filling its lists,
// bringing it to the front and forgetting it when it goes.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"

#include "base/Unit_Menu.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

TCassedoTallisar_Wizard::TWizardFormHooks& TCassedoTallisar_Wizard::WizardFormHooks()
{
    static TWizardFormHooks hooks;
    return hooks;
}

bool TCassedoTallisar_Wizard::FocusConnectionWizard()
{
    if (!m_unit.ConnectionWizard)
        return false;
    if (WizardFormHooks().BringToFront)
        WizardFormHooks().BringToFront(*m_unit.ConnectionWizard);
    return true;
}

void TCassedoTallisar_Wizard::ShowConnectionWizardForm()
{
    TWizardFormHooks& hooks = WizardFormHooks();
    if (!m_unit.ConnectionWizard) {
        if (!hooks.Create) {
            Console().AddLine("Connection Wizard of " + m_unit.IPAddress()
                + ": checks passed; the wizard form is not available yet");
            return;
        }
        // The wizard takes the unit window's place and asks the network
        // whether another copy of the program has the unit open: a
        // lock-out found earlier is forgotten first.
        // The program has one unit window: whichever unit it shows, the
        // wizard takes its size and the window closes the way that unit
        // closes its window.
        QSize size;
        if (ICassedoTallisar_View* window = TCassedoTallisar::UnitWindow()) {
            if (hooks.WindowSize)
                size = hooks.WindowSize();
            if (TCassedoTallisar* shown = window->ShownUnit())
                shown->CloseUnitWindow();
            else
                window->Close();
        }
        m_unit.RequeryRemoteLock();
        m_unit.ConnectionWizard = hooks.Create(m_unit, size);
        if (!m_unit.ConnectionWizard) {
            Console().AddLine("Connection Wizard of " + m_unit.IPAddress() + " could not be opened");
            return;
        }
    } else if (hooks.BringToFront) {
        hooks.BringToFront(*m_unit.ConnectionWizard);
    }
    FillConnectionWizardLists();
    if (!m_unit.ConnectionWizard)
        return;
    // A call the unit already runs: the wizard starts in its connected state.
    m_unit.ConnectionWizard->UpdateISDNStatus(m_unit.Status().IsdnCallUp ? 1 : 0);
    if (!m_unit.ConnectionWizard)
        return;
    m_unit.Notify().QueueIPProfileFetch(0);
    // The type the unit runs in: the mode last decoded from its status, or
    // the reported one before that.
    // Only the two ISDN models switch to ISDN; any other type leaves the
    // wizard as it opened (and the unit's mode as it is).
    const int type = m_unit.Status().ConnectionMode >= 1 ? m_unit.Status().ConnectionMode : m_unit.ReportedPrimaryMode;
    const bool isdnModel = m_unit.IsCassedo() || m_unit.IsPellaro();
    if (isdnModel)
        m_unit.Notify().QueueSpeedDialFetch(m_unit.MaxSpeedDials() - 1);
    if ((type == 2 || (type == 3 && isdnModel)) && hooks.SetConnectionType && m_unit.ConnectionWizard)
        hooks.SetConnectionType(*m_unit.ConnectionWizard, type);
    m_unit.Calls().RefreshIPConnectionDisplay();
    m_unit.Calls().RefreshIsdnAudioDisplay();
    if (m_unit.ConnectionWizard && m_unit.HasCodecConfiguration())
        m_unit.ConnectionWizard->ShowCurrentCodec(m_unit.CodecConfiguration()->CodecSettings);
}

void TCassedoTallisar_Wizard::FillConnectionWizardLists()
{
    if (!m_unit.ConnectionWizard)
        return;
    // The unit's own fills: the named entries only, as the window lists them.
    TCassedoTallisar_Calls& calls = m_unit.Calls();
    calls.FillAudioProfileLists();
    calls.FillIsdnAudioProfileList();
    calls.FillIPProfileList();
    calls.FillSpeedDialList();
}

void TCassedoTallisar_Wizard::ConnectionWizardClosed(ICassedoTallisar_Wizard_View* wizard)
{
    if (!wizard || m_unit.ConnectionWizard != wizard)
        return;
    m_unit.ConnectionWizard = nullptr;
    m_unit.SetBusy(false);
}

void TCassedoTallisar_Wizard::CloseConnectionWizardForm()
{
    ICassedoTallisar_Wizard_View* wizard = m_unit.ConnectionWizard;
    m_unit.ConnectionWizard = nullptr;
    if (wizard && WizardFormHooks().Close)
        WizardFormHooks().Close(*wizard);
}

void TCassedoTallisar_Wizard::OpenConnectionWizardFromTile()
{
    // After the tile's click has returned: the wizard closes the window the
    // tile sits on.
    QTimer::singleShot(0, &m_unit, [this] {
        if (m_unit.ConnectionWizard) {
            FocusConnectionWizard();
            return;
        }
        if (WizardFormHooks().MenuHost) {
            if (std::unique_ptr<IUnitMenuHost> host = WizardFormHooks().MenuHost()) {
                m_unit.Calls().OpenConnectionWizard(*host);
                return;
            }
        }
        Console().AddLine("Connection Wizard of " + m_unit.IPAddress() + ": no window to ask the questions in");
    });
}

// ---- Wizard support ---------------------------------------------------------------------------

bool TCassedoTallisar_Wizard::WriteManualIPProfile(const QByteArray& address)
{
    const QByteArray refusal = WizardCallRefusal();
    const int number = m_unit.MaxIPProfiles() - 1;
    TIPProfile* profile = m_unit.IPProfileAt(number);
    if (!refusal.isEmpty() || !profile) {
        Console().AddWarning("Manual IP profile of " + m_unit.IPAddress() + " not written: "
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
    if (!m_unit.Messages().BuildIPProfileRecord(number, record)
        || m_unit.Messages().SendIPProfile(number, record) != TCassedoTallisar_Send::Sent) {
        *profile = kept;
        return false;
    }
    return true;
}

bool TCassedoTallisar_Wizard::WriteManualDial(const std::array<QByteArray, 8>& numbers, int audioProfile)
{
    const QByteArray refusal = WizardCallRefusal();
    const int number = m_unit.MaxSpeedDials() - 1;
    TISDN_SpeedDial* dial = m_unit.SpeedDialAt(number);
    if (!refusal.isEmpty() || !dial) {
        Console().AddWarning("Manual dial of " + m_unit.IPAddress() + " not stored: "
            + (refusal.isEmpty() ? QByteArray("the unit has no speed dials") : refusal));
        return false;
    }
    const TISDN_SpeedDial kept = *dial;
    dial->Number = number;
    dial->Name = ManualDialName;
    dial->DialNumbers = numbers;
    dial->AudioProfile = audioProfile;
    QByteArray record;
    if (!m_unit.Messages().BuildSpeedDialRecord(number, record)
        || m_unit.Messages().SendSpeedDial(number, record) != TCassedoTallisar_Send::Sent) {
        *dial = kept;
        return false;
    }
    return true;
}
