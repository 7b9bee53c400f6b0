// The unit's popup menu: its items, their enabled state and the commands
// every model shares.
#include "base/Abstract_Qel_Unit.h"

#include "base/Unit_Factory.h"
#include "settings/Unit_Class_Table.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

namespace {

// Longest new name, counted in bytes, that Rename accepts when the unit type has
// ucShortNameFeature and HasFeature(9, 56) holds: 19 bytes pass, 20 are refused. Other units have
// no length check.
constexpr int ShortNameLimit = 19;

} // namespace

// Builds the captions, brings their state up to date and then copies them into items, so the two
// calls must run before the loop. The result is a snapshot: a sign-in or a user level can change
// before the operator picks an item, which is why RunMenuItem tests such conditions again.
QList<TUnitMenuItem> TAbstractQelUnit::PopupMenuItems()
{
    BuildPopupMenu();
    UpdateMenuItems();
    QList<TUnitMenuItem> items;
    for (const QByteArray& caption : m_menuItems) {
        TUnitMenuItem item;
        item.Caption = caption;
        item.Command = UnitCommandOf(caption);
        switch (item.Command) {
        // The sign-in keeps these two itself: both are off while a
        // challenge waits.
        case TUnitCommand::SignIn:
            item.Enabled = m_signInEnabled;
            break;
        case TUnitCommand::SignOut:
            item.Enabled = m_signOutEnabled;
            break;
        // Captions that map to no shared command belong to the model or are separators. A "-" is
        // never enabled, and the submenu is asked for only when the item is enabled, so a disabled
        // item has no children.
        case TUnitCommand::None:
            item.Enabled = caption != "-" && ModelMenuItemEnabled(caption);
            if (item.Enabled)
                item.Children = ModelSubMenu(caption);
            break;
        default:
            item.Enabled = true;
            break;
        }
        items.append(item);
    }
    return items;
}

// Runs one picked item. Each question, input box or probe can let the unit be deleted before it
// returns, so m_destroying is tested after such calls and before the unit is changed or sent a
// command.
void TAbstractQelUnit::RunMenuItem(const TUnitMenuItem& item, IUnitMenuHost& host)
{
    using Box = IUnitMenuHost::TBox;
    if (m_destroying)
        return;
    if (!UnitCommandAllowed(item.Command, CurrentUserLevel, MonitorMode)) {
        host.Message(Box::Error, item.Command == TUnitCommand::Rename ? RenameRefusedText : ReadOnlyRefusedText);
        return;
    }
    // The unit stays allocated while the operator answers; when it is
    // deleted meanwhile the command stops at its next step.
    const platform::TOwnerHold hold(this);
    // Returns true when the command has to stop, after telling the operator. Units that need no
    // authentication pass at once.
    auto signInMissing = [&] {
        if (!RequiresAuthentication() || m_authenticated)
            return false;
        host.Message(Box::Error, SignInRequiredText);
        return true;
    };
    // Shared by Backup and Restore, which differ only in the mode and in the extra feature test.
    // The unit is probed first, and nothing is shown if it was deleted during the probe.
    auto configurationDialog = [&](TConfigurationMode mode) {
        const bool supported = ProbeConfigurationManagement(m_ipAddress, ReplyPort, 1000);
        if (m_destroying)
            return;
        // A backup asks the models that say so for the feature as well.
        if (!supported
            || (mode == TConfigurationMode::Backup && UnitTypeHas(m_unitType, ucBackupFeatureCheck)
                && !HasFeature(9, 63))) {
            host.Message(Box::Information, NoConfigurationManagementText);
            return;
        }
        host.ConfigurationDialog(*this, mode);
    };

    switch (item.Command) {
    // An item with children only opens its submenu, so nothing runs for it. Otherwise the model
    // gets the Id, or the caption when the Id is empty.
    case TUnitCommand::None:
        if (item.Children.isEmpty())
            RunModelMenuItem(item.Id.isEmpty() ? item.Caption : item.Id, host);
        return;
    case TUnitCommand::SignIn:
        if (!RequiresAuthentication())
            host.Message(Box::Information, "This unit does not require authentication.");
        else if (!m_signInEnabled)
            Console().AddLine("Sign-in of " + m_ipAddress + " is already under way; the command is ignored");
        else if (!m_authenticated)
            StartSignIn(false, false);
        return;
    case TUnitCommand::SignOut:
        // The menu may have been opened before this state changed, so a stale click ends here with
        // a console line.
        if (!m_signOutEnabled) {
            Console().AddLine("Sign-out of " + m_ipAddress + " is not available now; the command is ignored");
            return;
        }
        SignOut();
        RefreshNode();
        return;
    case TUnitCommand::Rename: {
        if (signInMissing())
            return;
        if (!host.Question(Box::Warning,
                "Changing the unit name should only be done when absolutely necessary as it effects many areas "
                "including Logging, Alarms etc. Continue?"))
            return;
        // The input box starts with the current name, and m_shortDescription is touched only after
        // the operator has confirmed and the length has passed.
        QByteArray name = m_shortDescription;
        if (m_destroying || !host.InputQuery("Rename Unit..", "Please enter new name..", name) || m_destroying)
            return;
        if (UnitTypeHas(m_unitType, ucShortNameFeature) && HasFeature(9, 56) && name.size() > ShortNameLimit) {
            host.Message(Box::Error, "Unit names have a maximum length of 19 characters");
            return;
        }
        m_shortDescription = name;
        DescriptionChanged();
        if (name.isEmpty())
            m_shortDescription = m_ipAddress + " CODEC";
        ScheduleProfileSave();
        RefreshNode();
        return;
    }
    case TUnitCommand::Backup:
        configurationDialog(TConfigurationMode::Backup);
        return;
    case TUnitCommand::Restore:
        configurationDialog(TConfigurationMode::Restore);
        return;
    case TUnitCommand::Reboot: {
        if (signInMissing())
            return;
        QByteArray reason;
        // CanReboot supplies the text shown to the operator when it refuses.
        if (!CanReboot(reason)) {
            host.Message(Box::Error, reason);
            return;
        }
        if (!host.Question(Box::Information, "Are you sure you wish to reboot this unit?") || m_destroying)
            return;
        if (IsEmulated()) {
            host.Message(Box::Warning, "An emulated unit cannot be rebooted");
            return;
        }
        // Reception stops before the reboot goes out. Watchdog looks for a lost connection only
        // once m_aliveDeadline has passed, so the deadline is pulled in to the present as well.
        PauseReception();
        // The watchdog may treat the unit as gone at once.
        m_aliveDeadline = platform::GetTickCount64();
        Reboot();
        RefreshNode();
        return;
    }
    case TUnitCommand::Delete: {
        if (!host.Question(Box::Warning, "Are you sure you wish to remove the selected Unit?") || m_destroying)
            return;
        // A unit with in-band children needs a second confirmation, because they are removed with
        // it.
        if (m_factory && m_factory->FirstChildOf(this)
            && (!host.Question(Box::Warning,
                    "This unit has inband units connected to it. Removing it will also remove these units. Do you "
                    "want to continue?")
                || m_destroying))
            return;
        // Last use of the unit in this command; the hold taken above keeps its memory valid until
        // this method returns.
        if (m_factory)
            DeleteUnitAndSelectNext(*m_factory, this);
        return;
    }
    case TUnitCommand::SimulateAlarm: {
        if (!IsEmulated())
            return;
        QByteArray answer;
        if (!host.InputQuery("Simulate Alarm ..", "0=No Alarm, 1=Minor, 2=Major, 3=Critcial", answer) || m_destroying
            || answer.isEmpty())
            return;
        // Only the first character counts. "2" gives 4 + 2 = 6, the same state Watchdog sets for
        // status flag 2; any character outside 0 to 3 changes nothing.
        const char first = answer.at(0);
        if (first >= '1' && first <= '3')
            SetAlarmState(quint8(4 + (first - '0')));
        else if (first == '0')
            m_alarmState = 0; // the parent is not told; the next poll sets the state again
        return;
    }
    case TUnitCommand::Identify:
        if (!signInMissing())
            IdentifyUnit();
        return;
    }
}
