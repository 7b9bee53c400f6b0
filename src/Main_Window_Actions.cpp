// The main window's action handlers, their access rules and the unit hot
// keys of the application's key hook.
#include "Main_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Computer_Factory.h"
#include "settings/Unit_Class_Table.h"
#include "base/Unit_Menu.h"
#include "operator/CurrentAlarms_Form.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "operator/User_Form.h"
#include "operator/Alarm_Category_Modification_Window.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/PrintQelUtil.h"
#include "Family_Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QToolBar>

// Decides which commands of the main window may run and carries them out. UpdateActions sets the
// enabled state of the actions in the rules table from access level, monitor mode and view state;
// handlers such as Delete Unit and Users ask Allowed again, which looks at level and mode alone.
// Checks that depend on the unit or view come back as a refusal text, and a text that is not empty
// is shown and ends the command. Unit commands work on CurrentUnit, the factory's selection, which
// can be null. HandleAppKey reaches the same selection from the keyboard.
bool TMain_Form::Allowed(TMainAction action) const
{
    return ActionAllowedForLevel(action, CurrentUserLevel, MonitorMode);
}

// Joins the rules table to the window's controls. An action listed in MainActionRules needs a case
// here, because UpdateActions uses the result without testing it for null. Back, Forward and Exit
// have no case and get their state elsewhere.
QAction* TMain_Form::ActionFor(TMainAction action) const
{
    switch (action) {
    case TMainAction::AddUnit: return actAddUnit;
    case TMainAction::DeleteUnit: return actDeleteUnit;
    case TMainAction::NetWizard: return actNetWizard;
    case TMainAction::Logs: return actLogs;
    case TMainAction::Alarms: return actAlarms;
    case TMainAction::CurrentAlarms: return actCurrentAlarms;
    case TMainAction::Users: return actUsers;
    case TMainAction::Settings: return actSettings;
    case TMainAction::AlarmConfig: return actAlarmConfig;
    case TMainAction::SyncClocks: return actSyncClocks;
    case TMainAction::Tree: return actTree;
    case TMainAction::About: return actAbout;
    case TMainAction::Help: return actHelp;
    case TMainAction::Copy: return actCopy;
    case TMainAction::Paste: return actPaste;
    case TMainAction::SipDialer: return tbtSipDialer;
    case TMainAction::FirmwareUpdate: return tbtFirmwareUpgrade;
    case TMainAction::CnxWizard: return actCnxWizard;
    case TMainAction::UpLevel: return actUpLevel;
    case TMainAction::DesModFromDB: return actDesModFromDB;
    case TMainAction::DesModToDB: return actDesModToDB;
    case TMainAction::DesModAddChild: return actDesModAddChild;
    case TMainAction::DesModAddParallel: return actDesModAddParallel;
    case TMainAction::ActiveConnections: return tbtActiveConnections;
    case TMainAction::SipCalls: return tbtSipCalls;
    case TMainAction::AutoBackup: return tbtAutoBackup;
    case TMainAction::NetworkUsage: return mniNetworkUsage;
    case TMainAction::TSA: return TSA_SpeedButton;
    }
    return nullptr;
}

// The update handlers of the actions, from the rules table. Until the
// sign-in has happened no action but Exit is enabled; an action whose window
// is not part of this version stays disabled.
void TMain_Form::UpdateActions()
{
    // Every stage other than Created and SigningIn counts as signed in.
    const bool signedIn = m_stage != TStage::Created && m_stage != TStage::SigningIn;
    TActionState state;
    // isVisible is also false while the main window itself is hidden, not only when the access
    // rules have hidden this bar.
    state.WizardsVisible = tbrWizards->isVisible();
    state.HierarchyLevels = HasHierarchyLevels();
    state.DesignMode = IsDesignMode();
    for (int i = 0; i < MainActionRuleCount; ++i) {
        const TMainAction action = MainActionRules[i].Action;
        QAction* control = ActionFor(action);
        // MarkNotAvailable sets this property. Without the test, the next update would enable a
        // disabled action again as soon as the rules allowed it.
        const bool available = !control->property("notAvailable").toBool();
        control->setEnabled(signedIn && available && ActionEnabled(action, CurrentUserLevel, MonitorMode, state));
    }
    // Back and Forward are not in the rules table, so the browsing history gets its own call.
    if (m_browsingHistory)
        m_browsingHistory->UpdateActions();
    actExitAppStandard->setEnabled(true);
}

// The checks before a unit is added (Add Unit and Network Scan): a warning
// stops the action.
bool TMain_Form::UnitMayBeAdded(TUnitAddPath path)
{
    TUnitAddState state;
    state.NodeViewOpen = NodeViewOpen();
    // Without an engine the view counts as level 1.
    state.CurrentLevel = Engine() ? Engine()->CurrentLevel() : 1;
    state.UnitCount = UnitFactory()->Kova_Unit_Count();
    // The text is both verdict and message: empty means that the unit may be added so far. The
    // factory still has the last word below.
    const QString refusal = UnitAddRefusal(path, state);
    if (!refusal.isEmpty()) {
        ShowMessageBox(QMessageBox::Warning, refusal);
        return false;
    }
    // Node 0 stands in when there is no engine or no current branch.
    const THierarchical_Render* branch = Engine() ? Engine()->CurrentBranch() : nullptr;
    return UnitFactory()->CanAddUnit(branch ? branch->NodeId() : 0, true);
}

// The access check comes first and ends silently, while a refusal that depends on the selected
// unit is told to the user. CurrentUnit may be null here, so SipDialerRefusal has to cope with no
// selection.
void TMain_Form::tbtSipDialerExecute()
{
    if (!Allowed(TMainAction::SipDialer))
        return;
    const QString refusal = SipDialerRefusal(CurrentUnit());
    if (!refusal.isEmpty()) {
        ShowMessageBox(QMessageBox::Critical, refusal);
        return;
    }
    OpenSipDialer(CurrentUnit(), 1);
}

void TMain_Form::TSA_SpeedButtonClick()
{
    if (!Allowed(TMainAction::TSA))
        return;
    const QString refusal = TSARefusal(CurrentUnit());
    if (!refusal.isEmpty()) {
        ShowMessageBox(QMessageBox::Critical, refusal);
        return;
    }
    // The selection is read again and tested, since the editor takes the unit by reference and a
    // null pointer must not be dereferenced.
    if (TAbstractQelUnit* unit = CurrentUnit())
        OpenFamilyTimeSlotEditor(*unit, TSATransportSlot);
}

void TMain_Form::sbToggleTSAClick()
{
    CloseFamilyTimeSlotEditors(true);
}

void TMain_Form::NotAvailableExecute()
{
    ShowMessageBox(QMessageBox::Information, QStringLiteral("This function is not available in this version."));
}

// Returns null both before a factory exists and when nothing is selected, so callers need only one
// test.
TAbstractQelUnit* TMain_Form::CurrentUnit() const
{
    return UnitFactory() ? UnitFactory()->GetSelectedUnit() : nullptr;
}

// Removes the selected unit after a confirmation. It works in the family tree view only; with a
// node view open the user is sent back to the tree first.
void TMain_Form::actDeleteUnitExecute()
{
    if (!Allowed(TMainAction::DeleteUnit) || !UnitFactory())
        return;
    if (NodeViewOpen()) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Please go to the Family Tree View to delete unit(s)"));
        return;
    }
    TAbstractQelUnit* unit = CurrentUnit();
    if (!unit) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("No unit is selected"));
        return;
    }
    if (ShowMessageBox(QMessageBox::Warning, QStringLiteral("Are you sure you wish to remove the selected Unit?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The unit may have gone while the question was open.
    unit = CurrentUnit();
    // The selection may also have moved to another unit, and then that one is deleted. The pointer
    // read before the question must not be used, as its unit may no longer exist.
    if (!unit)
        return;
    DeleteUnitAndSelectNext(*UnitFactory(), unit);
    RepaintFamilyTree();
    tmrUpdateStatusBarTimer();
}

// Only brings forward a window that already exists; nothing is created here, so without one the
// command does nothing.
void TMain_Form::actCurrentAlarmsExecute()
{
    if (!Allowed(TMainAction::CurrentAlarms) || !m_currentAlarms)
        return;
    m_currentAlarms->show();
    m_currentAlarms->raise();
    m_currentAlarms->activateWindow();
}

void TMain_Form::actUsersExecute()
{
    // Checked here as well: the button is only hidden for other levels.
    if (!Allowed(TMainAction::Users)) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Only an administrator can manage the NMS users."));
        return;
    }
    // The modal loop keeps handling events, so the command can arrive again while the form is
    // open. It then raises that form instead of starting a second one.
    if (m_userManagement) {
        m_userManagement->raise();
        m_userManagement->activateWindow();
        return;
    }
    ShowUserManagement();
}

void TMain_Form::ShowUserManagement()
{
    TUser_Form form(this);
    form.SetPrintHandler(PrintForm);
    // The form lives on the stack, and this pointer is what lets actUsersExecute find it while
    // ExecModal runs.
    m_userManagement = &form;
    ExecModal(form);
}

void TMain_Form::actAlarmConfigExecute()
{
    // Checked here as well: the action is only disabled for read-only users.
    if (!Allowed(TMainAction::AlarmConfig) || !UnitFactory())
        return;
    ShowAlarmCategoryEditor();
}

void TMain_Form::ShowAlarmCategoryEditor()
{
    TAlarm_Category_Modification_Form form(EventLogStore(), UnitFactory(), this);
    ExecModal(form);
}

namespace {

// The boxes of a unit operation as the main window's message boxes.
class TBoxMenuHost : public IUnitMenuHost {
public:
    using TBoxFunction = std::function<bool(TBox box, const QByteArray& text, bool question)>;
    // The function receives box kind, text and whether an answer is wanted. Message drops its
    // result; Question returns it, true meaning Yes.
    explicit TBoxMenuHost(TBoxFunction box) : m_box(std::move(box)) { }
    void Message(TBox box, const QByteArray& text) override { m_box(box, text, false); }
    bool Question(TBox box, const QByteArray& text) override { return m_box(box, text, true); }
    // There is no input box behind this host: a query reports false and leaves the value as it
    // was, and a configuration dialog request does nothing.
    bool InputQuery(const QByteArray&, const QByteArray&, QByteArray&) override { return false; }
    void ConfigurationDialog(TAbstractQelUnit&, TConfigurationMode) override { }

private:
    TBoxFunction m_box;
};

} // namespace

void TMain_Form::actCnxWizardExecute()
{
    TAbstractQelUnit* unit = CurrentUnit();
    if (!unit || !UnitTypeHas(unit->QelUnitType(), ucConnectionWizard)) {
        ShowMessageBox(QMessageBox::Warning,
            QStringLiteral("Connection Wizard is only available to Cassedo, Tallisar, Pellaro and Mivane units."));
        return;
    }
    // A unit that requires a sign-in and has none yet stops here, before the wizard is opened.
    if (unit->RequiresAuthentication() && !unit->Authenticated()) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(SignInRequiredText));
        return;
    }
    // Maps the box kinds to message box icons, with Information for everything but Error and
    // Warning. A plain message offers only OK, so the comparison with Yes gives false for it. The
    // host is local to this call, so the wizard may use it only until OpenFamilyConnectionWizard
    // returns.
    TBoxMenuHost host([this](IUnitMenuHost::TBox box, const QByteArray& text, bool question) {
        const QMessageBox::Icon icon = box == IUnitMenuHost::Error ? QMessageBox::Critical
            : box == IUnitMenuHost::Warning                        ? QMessageBox::Warning
                                                                   : QMessageBox::Information;
        return ShowMessageBox(icon, QString::fromLatin1(text),
                   question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok)
            == QMessageBox::Yes;
    });
    if (!OpenFamilyConnectionWizard(*unit, host))
        NotAvailableExecute();
}

void TMain_Form::actHelpExecute()
{
    // An empty text means that the help was opened.
    const QString failure = OpenApplicationHelp();
    if (!failure.isEmpty())
        ShowMessageBox(QMessageBox::Information, failure);
}

void TMain_Form::actExitExecute()
{
    close();
}

// The application's key hook: the unit hot keys (Ctrl+Shift+C commits,
// Ctrl+Shift+R re-reads, on release) and Tab between the units of the view.
bool TMain_Form::HandleAppKey(QKeyEvent* event)
{
    if (!UnitFactory() || m_closing)
        return false;
    const auto mods = event->modifiers();
    // Auto-repeat can send releases while the key is still held; they are skipped so that one
    // press gives one commit or re-read. With no unit selected the key is reported as not handled.
    if (event->type() == QEvent::KeyRelease && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)
        && (event->key() == Qt::Key_C || event->key() == Qt::Key_R) && !event->isAutoRepeat()) {
        TAbstractQelUnit* unit = CurrentUnit();
        if (!unit)
            return false;
        // True asks for the commit (C), false for the re-read (R).
        unit->ConfigHotKey(event->key() == Qt::Key_C);
        return true;
    }
    // Tab is taken only when this window is the active one, so dialogs keep their normal focus
    // order. It also needs the tree view, Ctrl not held, and either a single-level hierarchy or
    // level 1.
    if (event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && QApplication::activeWindow() == this && Engine() && !NodeViewOpen() && !(mods & Qt::ControlModifier)
        && (Engine()->NumberOfLevels() <= 1 || Engine()->CurrentLevel() == 1)) {
        // Shift+Tab can arrive as Backtab or as Tab with Shift held; both pass true here.
        UnitFactory()->SelectNextUnit(event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        RepaintFamilyTree();
        return true;
    }
    return false;
}
