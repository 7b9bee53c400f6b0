// The main window's operator tool windows: adding units by hand and by
// network scan, the settings dialog, setting unit clocks, network usage and
// active connections.
#include "Main_Window.h"
#include "Family_Windows.h"
#include "firmware_window/Firmware_Windows.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "operator/ActiveConnections_Form.h"
#include "operator/Network_Scan_Wizard_Form.h"
#include "operator/Network_Usage_Form.h"
#include "operator/New_Unit_Form.h"
#include "operator/Settings_Form.h"
#include "operator/Sync_Clocks_Form.h"
#include "operator/ViewUtil.h"
#include "util/uIPUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

TNetwork_Usage_Form* TMain_Form::NetworkUsageWindow() const
{
    return m_networkUsage;
}

TActiveConnections_Form* TMain_Form::ActiveConnectionsWindow() const
{
    return m_activeConnections;
}

int TMain_Form::RunDialog(QDialog& dialog)
{
    return ExecModal(dialog);
}

// Asks only when positions are locked and the user's level is above read-only access. Any answer
// other than Yes, closing the box included, leaves the lock as it is.
void TMain_Form::OfferUnlockPositions()
{
    if (!UnitPositionLocked || CurrentUserLevel == utReadOnly)
        return;
    if (ShowMessageBox(QMessageBox::Question,
            QStringLiteral("Unit positions are currently locked. Would you like to unlock unit positioning now so you "
                           "can place the new unit?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The running flag and the stored setting are cleared together; clearing just the flag would
    // leave the setting saying that positions are locked.
    UnitPositionLocked = false;
    WriteRegistryBool(QStringLiteral("Kova"), QStringLiteral("Unit Position Locked"), false);
}

// The dialog supplies model and address, AddNewUnit does the rest. The emulated cards are asked
// for between the two, and just for a model that has them at an emulator address, so cards stays
// empty for an ordinary unit.
void TMain_Form::actAddUnitExecute()
{
    if (!Allowed(TMainAction::AddUnit) || !UnitFactory() || !UnitMayBeAdded(TUnitAddPath::AddUnit))
        return;
    TNew_Unit_Form form(ComputerFactory(), UnitFactory(), this);
    // The dialog can hand over to the network scan, which makes its own access and limit checks.
    form.OnNetworkScan = [this] { actNetWizardExecute(); };
    if (RunDialog(form) != QDialog::Accepted)
        return;
    // The typed address goes to a number and back, so the emulator check and AddNewUnit both work
    // on the spelling that IPToText produces.
    const QByteArray address = IPToText(IPTextToLongWord(form.Address()));
    std::optional<TEmulatedRackCards> cards;
    if (UnitTypeHas(form.ResultModel(), ucEmulatedCards) && TAbstractQelUnit::IsEmulatorAddress(address))
        cards = PickFamilyEmulatedCards(
            form.ResultModel(), *this, [this](QDialog& dialog) { return RunDialog(dialog); });
    QByteArray error;
    // Stays null without an engine, or when the current node is not a TBranchObj, and is passed on
    // like that.
    auto* branch = Engine() ? qobject_cast<TBranchObj*>(Engine()->CurrentBranch()) : nullptr;
    TAbstractQelUnit* unit = AddNewUnit(*UnitFactory(), ComputerFactory(), form.ResultModel(), address, branch,
        cards ? &*cards : nullptr, width(), height(), &error);
    // A box appears only when there is an error text; a null unit with an empty text ends quietly.
    if (!unit && !error.isEmpty())
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(error));
    if (unit) {
        RepaintFamilyTree();
        tmrUpdateStatusBarTimer();
    }
    OfferUnlockPositions();
}

// Unlike adding by hand, the scan cannot start without the engine, because the number of levels is
// read from it.
void TMain_Form::actNetWizardExecute()
{
    if (!Allowed(TMainAction::NetWizard) || !UnitFactory() || !Engine() || !UnitMayBeAdded(TUnitAddPath::NetWizard))
        return;
    auto* branch = qobject_cast<TBranchObj*>(Engine()->CurrentBranch());
    TNetwork_Scan_Wizard_Form form(ComputerFactory(), UnitFactory(), BranchFactory(), Engine()->NumberOfLevels(),
        branch, this);
    form.SetScanMode(2);
    RunDialog(form);
    // The dialog's result is not looked at, so the tree and the counts are refreshed after a
    // cancel too.
    RepaintFamilyTree();
    tmrUpdateStatusBarTimer();
}

// While the dialog is open it acts on this window through the callbacks set here. After it closes,
// the design mode is read back from the form and applied once more.
void TMain_Form::actSettingsExecute()
{
    if (!Allowed(TMainAction::Settings))
        return;
    TSettings_Form form(this);
    TSettings_Form::TViewActions view;
    view.CountObjectsOffScreen = [this] {
        int count = 0;
        WithViewUtil([&count](TViewUtil& util) { count = util.CountObjectsOffScreen(15, 15); });
        return count;
    };
    view.MoveObjectsIntoView = [this] { WithViewUtil([](TViewUtil& util) { util.MoveObjectsIntoView(15, 15); }); };
    view.ArrangeCircular = [this] { WithViewUtil([](TViewUtil& util) { util.ArrangeCircular(); }); };
    view.ArrangeRowsColumns = [this] { WithViewUtil([](TViewUtil& util) { util.ArrangeRowsColumns(); }); };
    form.SetViewUtil(view);
    form.SetOnViewChanged([this](QObject*) { RepaintFamilyTree(); });
    form.SetUnitFactory(UnitFactory());
    form.SetBranchFactory(BranchFactory());
    form.OnDeleteDBConfiguration = [this] { DeleteDBConfiguration(); };
    // Design mode needs hierarchy levels. Without them its box is disabled here, and the result is
    // forced to off after the dialog.
    const bool levels = Engine() && Engine()->NumberOfLevels() > 0;
    form.ckxDesignModeActive->setEnabled(levels);
    form.SetDesignMode(IsDesignMode());
    // Applies the choice at once while the dialog is still open; a width of 0 makes the panel
    // vanish, 130 brings it back.
    form.OnDesignModeChanged = [this](bool on) {
        tbrDesignMode->setVisible(on);
        StatusPanels[3]->setFixedWidth(on ? 130 : 0);
    };
    // With levels, the two arranging buttons work at level 1 only. Without levels they stay
    // enabled.
    if (levels && Engine()->CurrentLevel() != 1) {
        form.btnCircular->setEnabled(false);
        form.btnRowCol->setEnabled(false);
    }
    form.SetUserType(CurrentUserLevel);
    // toInt gives 0 for an empty or non-numeric text, so "1" allows the page while "" or "abc"
    // does not.
    form.SetJournalistPageAllowed(ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("SpeedConnectPanel"))
                                      .trimmed()
                                      .toInt()
        > 0);
    RunDialog(form);
    const bool design = form.DesignMode() && levels;
    tbrDesignMode->setVisible(design);
    StatusPanels[3]->setFixedWidth(design ? 130 : 0);
    if (design && BranchFactory())
        for (int i = 0; i < BranchFactory()->GetCount(); ++i)
            BranchFactory()->GetBranch(i)->EndDrag();
    RepaintFamilyTree();
    UpdateActions();
}

void TMain_Form::actSyncClocksExecute()
{
    if (!Allowed(TMainAction::SyncClocks))
        return;
    TSync_Clocks_Form form(UnitFactory(), ComputerFactory(), this);
    RunDialog(form);
}

// One window at a time: a second call finds the pointer set and brings that window to the front
// instead of building another.
void TMain_Form::tbtActiveConnectionsExecute()
{
    if (m_activeConnections) {
        m_activeConnections->raise();
        m_activeConnections->activateWindow();
        return;
    }
    m_activeConnections = new TActiveConnections_Form(UnitFactory(), this);
    m_activeConnections->show();
}

void TMain_Form::mniNetworkUsageExecute()
{
    if (m_networkUsage) {
        m_networkUsage->raise();
        m_networkUsage->activateWindow();
        return;
    }
    m_networkUsage = new TNetwork_Usage_Form(this);
    m_networkUsage->show();
}

// What the batch firmware update window asks of this window.
TBatchFirmwareHost TMain_Form::FirmwareUpdateHost()
{
    // The functions below capture this window, so the host must not be called after the window has
    // gone.
    TBatchFirmwareHost host;
    host.OpenSettings = [this] { actSettingsExecute(); };
    host.CurrentBranch = [this] { return Engine() ? Engine()->CurrentBranch() : nullptr; };
    host.Box = {[this](QWidget* window, QMessageBox::Icon icon, const QString& text,
                    QMessageBox::StandardButtons buttons) { return ShowMessageBoxOver(window, icon, text, buttons); },
        this};
    host.Owner = this;
    return host;
}

void TMain_Form::tbtFirmwareUpgradeExecute()
{
    if (!Allowed(TMainAction::FirmwareUpdate))
        return;
    OpenBatchFirmwareUpdate(UnitFactory(), ComputerFactory(), FirmwareUpdateHost());
}

void TMain_Form::OpenFirmwareUpdate(TAbstractQelUnit& unit, const QString& releaseFile)
{
    // The unit pages open it with a release file: the same access as the
    // tool bar's Firmware action, and the unit's own rule.
    if (!Allowed(TMainAction::FirmwareUpdate) || unit.RefuseReadOnlyAccess("Firmware update"))
        return;
    // True means the dialog for older units has taken the job; the general window opens just for
    // the units it declines.
    if (OpenOlderUnitFirmwareDialog(unit, releaseFile))
        return;
    OpenFirmwareUpdateForUnit(unit, releaseFile, UnitFactory(), ComputerFactory(), FirmwareUpdateHost());
}
