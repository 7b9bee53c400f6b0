// The main window's action handlers, their access rules and the unit hot
// keys of the application's key hook.
#include "Main_Window.h"

#include "base/Unit_Class_Table.h"
#include "operator/CurrentAlarms_Form.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Factory.h"
#include "operator/User_Form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolBar>
#include <QUrl>

bool TMain_Form::Allowed(TMainAction action) const
{
    return ActionAllowedForLevel(action, CurrentUserLevel, MonitorMode);
}

// The update handlers of the actions. Until the sign-in has happened no
// action but Exit is enabled.
void TMain_Form::UpdateActions()
{
    const bool signedIn = m_stage != TStage::Created && m_stage != TStage::SigningIn;
    auto set = [signedIn](QAction* action, bool enabled) {
        if (action->property("notAvailable").toBool())
            enabled = false;
        action->setEnabled(signedIn && enabled);
    };
    set(actAddUnit, Allowed(TMainAction::AddUnit));
    set(actDeleteUnit, Allowed(TMainAction::DeleteUnit));
    set(actNetWizard, Allowed(TMainAction::NetWizard));
    set(actLogs, Allowed(TMainAction::Logs));
    set(actAlarms, Allowed(TMainAction::Alarms));
    set(actCurrentAlarms, Allowed(TMainAction::CurrentAlarms));
    set(actUsers, Allowed(TMainAction::Users));
    set(actSettings, Allowed(TMainAction::Settings));
    set(actAlarmConfig, Allowed(TMainAction::AlarmConfig));
    set(actSyncClocks, Allowed(TMainAction::SyncClocks));
    set(actCnxWizard, tbrWizards->isVisible());
    set(actTree, Allowed(TMainAction::Tree));
    set(actUpLevel, HasHierarchyLevels());
    const bool design = IsDesignMode();
    for (QAction* action : { actDesModFromDB, actDesModToDB, actDesModAddChild, actDesModAddParallel })
        set(action, design);
    set(actAbout, Allowed(TMainAction::About));
    set(actHelp, Allowed(TMainAction::Help));
    set(actCopy, false);
    set(actPaste, false);
    set(tbtSipDialer, Allowed(TMainAction::SipDialer));
    set(tbtFirmwareUpgrade, Allowed(TMainAction::FirmwareUpdate));
    for (QAction* action : { tbtActiveConnections, tbtSipCalls, tbtAutoBackup, mniNetworkUsage })
        set(action, true);
    if (m_browsingHistory)
        m_browsingHistory->UpdateActions();
    actExitAppStandard->setEnabled(true);
}

void TMain_Form::NotAvailableExecute()
{
    ShowMessageBox(QMessageBox::Information, QStringLiteral("This function is not available in this version."));
}

TAbstractQelUnit* TMain_Form::CurrentUnit() const
{
    return UnitFactory() ? UnitFactory()->GetSelectedUnit() : nullptr;
}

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
    if (!unit)
        return;
    TAbstractQelUnit* next = nullptr;
    for (int i = 0; i < UnitFactory()->Kova_Unit_Count() && !next; ++i)
        if (UnitFactory()->GetUnit(i) != unit)
            next = UnitFactory()->GetUnit(i);
    UnitFactory()->DeleteUnit(unit);
    // In-band children went with it: the noted unit may be one of them.
    for (int i = 0; i < UnitFactory()->Kova_Unit_Count(); ++i)
        if (UnitFactory()->GetUnit(i) == next) {
            next->SetCurrentView(true);
            break;
        }
    RepaintFamilyTree();
    tmrUpdateStatusBarTimer();
}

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
    m_userManagement = &form;
    form.exec();
}

void TMain_Form::actCnxWizardExecute()
{
    TAbstractQelUnit* unit = CurrentUnit();
    if (!unit || !UnitTypeHas(unit->QelUnitType(), ucConnectionWizard)) {
        ShowMessageBox(QMessageBox::Warning,
            QStringLiteral("Connection Wizard is only available to Cassedo, Tallisar, Pellaro and Mivane units."));
        return;
    }
    if (unit->RequiresAuthentication() && !unit->Authenticated()) {
        ShowMessageBox(QMessageBox::Critical,
            QStringLiteral("This unit requires authentication. You must sign into this unit before attempting this operation."));
        return;
    }
    NotAvailableExecute();
}

void TMain_Form::actHelpExecute()
{
    const QString helpFile = GetDataFolder() + QStringLiteral("Quintara_NMS_HelpFile.chm");
    if (!QFileInfo::exists(helpFile) || !QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
        ShowMessageBox(QMessageBox::Information,
            QStringLiteral("The help file could not be opened: ") + helpFile);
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
    if (event->type() == QEvent::KeyRelease && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)
        && (event->key() == Qt::Key_C || event->key() == Qt::Key_R) && !event->isAutoRepeat()) {
        TAbstractQelUnit* unit = CurrentUnit();
        if (!unit)
            return false;
        unit->ConfigHotKey(event->key() == Qt::Key_C);
        return true;
    }
    if (event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && QApplication::activeWindow() == this && Engine() && !NodeViewOpen() && !(mods & Qt::ControlModifier)
        && (Engine()->NumberOfLevels() <= 1 || Engine()->CurrentLevel() == 1)) {
        UnitFactory()->SelectNextUnit(event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        RepaintFamilyTree();
        return true;
    }
    return false;
}
