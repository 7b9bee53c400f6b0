// The main window's actions, menu, tool bars and status bar panels.
#include "Main_Window.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the main window's controls and keeps their layout and visibility. BuildActions has to run
// first, because BuildMenu and BuildToolBars place the same action objects in menus and bars,
// where one enabled state serves both. Most changes of state then come through UpdateActions, run
// when a menu opens. The bars are collected in m_flowBars, and QueueToolBarFlow and FlowToolBars
// break them into rows that fit the window. After sign-in ApplyAccessLevelToolBars hides what the
// user's level does not need.
const char* const NotAvailableSuffix = " (not available in this version)";

// Takes the icon from the application's current style, so the QApplication must exist before the
// actions are built.
QIcon StandardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

// Makes an action owned by the window and connects it to a member function. A null handler is
// allowed and marks the action as not available, so it can still take its place in a menu or bar.
QAction* TMain_Form::NewAction(const QString& caption, const QString& hint, void (TMain_Form::*handler)())
{
    auto* action = new QAction(caption, this);
    // With an empty hint Qt derives the tool tip from the caption, so Help still shows one.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    else
        MarkNotAvailable(action); // an action without a handler opens a window of a later version
    return action;
}

// The windows these actions open are not part of this version: the actions
// stay in their places, disabled, and say so in their hints.
void TMain_Form::MarkNotAvailable(QAction* action)
{
    // UpdateActions reads this property. Disabling alone would not last, because the next update
    // sets the enabled state again.
    action->setProperty("notAvailable", true);
    action->setEnabled(false);
    // The suffix is added to the tool tip already set: "System Backup Monitor" becomes "System
    // Backup Monitor (not available in this version)". Calling this twice for one action would add
    // it twice. The status tip is copied afterwards, so both read the same.
    action->setToolTip(action->toolTip() + QLatin1String(NotAvailableSuffix));
    action->setStatusTip(action->toolTip());
}

// Creates the actions and their icons. Icons of actions passed to ToolButtonFor must be set before
// the bars are built, because the button copies icon and text once and does not follow later
// changes of them.
void TMain_Form::BuildActions()
{
    actAddUnit = NewAction(QStringLiteral("&Add Unit"), QStringLiteral("Add Unit - Add a known unit to this application"),
        &TMain_Form::actAddUnitExecute);
    actAddUnit->setIcon(StandardIcon(QStyle::SP_FileDialogNewFolder));
    actDeleteUnit = NewAction(QStringLiteral("&Delete Unit"),
        QStringLiteral("Delete Unit - Remove the selected unit from this application"), &TMain_Form::actDeleteUnitExecute);
    actDeleteUnit->setIcon(StandardIcon(QStyle::SP_TrashIcon));
    actNetWizard = NewAction(QStringLiteral("&Net Wizard"), QStringLiteral("Net Wizard - Search the current network for new units"),
        &TMain_Form::actNetWizardExecute);
    actNetWizard->setIcon(StandardIcon(QStyle::SP_DriveNetIcon));
    actLogs = NewAction(QStringLiteral("&Logs"), QStringLiteral("Logs - View and maintain logs"), &TMain_Form::actLogsExecute);
    actLogs->setIcon(StandardIcon(QStyle::SP_FileDialogDetailedView));
    actAlarms = NewAction(QStringLiteral("Alar&ms"), QStringLiteral("Alarms - View previous and current alarms"), &TMain_Form::actAlarmsExecute);
    actAlarms->setIcon(StandardIcon(QStyle::SP_MessageBoxWarning));
    actCurrentAlarms = NewAction(QStringLiteral("Current Alarms"), QStringLiteral("View Current Alarms"), &TMain_Form::actCurrentAlarmsExecute);
    actCurrentAlarms->setIcon(StandardIcon(QStyle::SP_MessageBoxCritical));
    actUsers = NewAction(QStringLiteral("&Users"), QStringLiteral("Users - Manage the NMS users"), &TMain_Form::actUsersExecute);
    actUsers->setIcon(StandardIcon(QStyle::SP_DirHomeIcon));
    actSettings = NewAction(QStringLiteral("&Settings"), QStringLiteral("Settings - Change application settings"), &TMain_Form::actSettingsExecute);
    actSettings->setIcon(StandardIcon(QStyle::SP_FileDialogContentsView));
    actAlarmConfig = NewAction(QStringLiteral("Alarm C&onfig"), QStringLiteral("Alarm Config - Configure alarms on units"),
        &TMain_Form::actAlarmConfigExecute);
    actAlarmConfig->setIcon(StandardIcon(QStyle::SP_MessageBoxInformation));
    actSyncClocks = NewAction(QStringLiteral("Synchronise Clocks..."), QString(), &TMain_Form::actSyncClocksExecute);
    actCnxWizard = NewAction(QStringLiteral("&Cnx Wizard"), QStringLiteral("Connection Wizard (for Cassedo and Tallisar)"), &TMain_Form::actCnxWizardExecute);
    actCnxWizard->setIcon(StandardIcon(QStyle::SP_CommandLink));
    actTree = NewAction(QStringLiteral("&Tree"), QStringLiteral("Tree - Toggle Family Tree/Unit Views"), &TMain_Form::actTreeExecute);
    actTree->setIcon(StandardIcon(QStyle::SP_FileDialogListView));
    actUpLevel = NewAction(QStringLiteral("U&p"), QStringLiteral("Up - Move one level up in the Hierarchy"), &TMain_Form::actUpLevelExecute);
    actUpLevel->setIcon(StandardIcon(QStyle::SP_ArrowUp));
    actBack = NewAction(QStringLiteral("Back"), QStringLiteral("Back"), &TMain_Form::actBackExecute);
    actBack->setIcon(StandardIcon(QStyle::SP_ArrowBack));
    actForward = NewAction(QStringLiteral("Fwd"), QStringLiteral("Forward"), &TMain_Form::actForwardExecute);
    actForward->setIcon(StandardIcon(QStyle::SP_ArrowForward));
    actDesModFromDB = NewAction(QStringLiteral("From DB"), QStringLiteral("From DB - import a configuration from the Database"), &TMain_Form::actDesModFromDBExecute);
    actDesModToDB = NewAction(QStringLiteral("To DB"), QStringLiteral("To DB - Save configuration to the Database"), &TMain_Form::actDesModToDBExecute);
    actDesModAddChild = NewAction(QStringLiteral("Add +"),
        QStringLiteral("Add + - Add an object as a descendent of the selected object"), &TMain_Form::actDesModAddChildExecute);
    actDesModAddParallel = NewAction(QStringLiteral("Add ||"), QStringLiteral("Add || - Add another object on this level"),
        &TMain_Form::actDesModAddParallelExecute);
    actAbout = NewAction(QStringLiteral("A&bout"), QStringLiteral("About this Application"), &TMain_Form::actAboutExecute);
    actAbout->setIcon(StandardIcon(QStyle::SP_DialogHelpButton));
    actHelp = NewAction(QStringLiteral("Help"), QString(), &TMain_Form::actHelpExecute);
    // Copy and Paste do nothing and are never enabled.
    actCopy = NewAction(QStringLiteral("&Copy"), QStringLiteral("Copy Unit configuration"), &TMain_Form::actNothingExecute);
    actPaste = NewAction(QStringLiteral("&Paste"), QStringLiteral("Paste Unit configuration"), &TMain_Form::actNothingExecute);
    actExitAppStandard = NewAction(QStringLiteral("E&xit"), QStringLiteral("Exit|Quits the application"), &TMain_Form::actExitExecute);
    // NewAction puts the whole hint into both tips. Here its two halves are set apart: the long
    // text for the status bar, the short one for the tool tip.
    actExitAppStandard->setStatusTip(QStringLiteral("Quits the application"));
    actExitAppStandard->setToolTip(QStringLiteral("Exit"));

    tbtActiveConnections = NewAction(QStringLiteral("Active Connections"), QStringLiteral("View active connections"),
        &TMain_Form::tbtActiveConnectionsExecute);
    tbtSipDialer = NewAction(QStringLiteral("SIP Dialer"), QStringLiteral("Start the SIP Dialer"), &TMain_Form::tbtSipDialerExecute);
    tbtSipCalls = NewAction(QStringLiteral("SIP Calls"), QStringLiteral("View active SIP calls"), &TMain_Form::tbtSipCallsExecute);
    // The null handler makes this action not available; it keeps its place on its own bar.
    tbtAutoBackup = NewAction(QStringLiteral("Backup Monitor"), QStringLiteral("System Backup Monitor"), nullptr);
    tbtFirmwareUpgrade = NewAction(QStringLiteral("Firmware"), QStringLiteral("Update Firmware"),
        &TMain_Form::tbtFirmwareUpgradeExecute);
    tbtFirmwareUpgrade->setIcon(StandardIcon(QStyle::SP_BrowserReload));
    tbtActiveConnections->setIcon(StandardIcon(QStyle::SP_ComputerIcon));
    tbtSipDialer->setIcon(StandardIcon(QStyle::SP_MediaPlay));
    tbtSipCalls->setIcon(StandardIcon(QStyle::SP_FileDialogInfoView));
    tbtAutoBackup->setIcon(StandardIcon(QStyle::SP_DriveHDIcon));
    mniNetworkUsage = NewAction(QStringLiteral("Network Usage..."), QString(), &TMain_Form::mniNetworkUsageExecute);
    TSA_SpeedButton = NewAction(QStringLiteral("TSA"), QStringLiteral("View/alter the E1T1 Time-Slot allocation of the selected Kova"),
        &TMain_Form::TSA_SpeedButtonClick);
    // The object name lets the action be found by name, as with the bars and the TSA close button.
    TSA_SpeedButton->setObjectName(QStringLiteral("TSA_SpeedButton"));
    TSA_SpeedButton->setIcon(StandardIcon(QStyle::SP_FileDialogDetailedView));
}

// Arranges the existing actions under the menu bar. The menus hold the same objects as the bars,
// so enabling one changes both places; Users and Alarm Config are the exception, with a separate
// button on the bar.
void TMain_Form::BuildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({ actAddUnit, actDeleteUnit, actNetWizard });
    file->addSeparator();
    file->addAction(actExitAppStandard);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addActions({ actSettings, actAlarmConfig });
    edit->addSeparator();
    edit->addAction(actSyncClocks);
    edit->addSeparator();
    edit->addActions({ actCopy, actPaste });
    edit->addSeparator();
    edit->addAction(actUsers);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addActions({ actTree, actCnxWizard });
    view->addSeparator();
    view->addActions({ actCurrentAlarms, actLogs, actAlarms });
    view->addSeparator();
    view->addAction(mniNetworkUsage);

    // Kept in a member, unlike the other menus, so that the Hierarchy menu can be reached after
    // this method ends.
    mniHierarchies = menuBar()->addMenu(QStringLiteral("&Hierarchy"));
    mniHierarchies->addActions({ actUpLevel, actBack, actForward });
    mniHierarchies->addSeparator();
    mniHierarchies->addActions({ actDesModAddParallel, actDesModAddChild });
    mniHierarchies->addSeparator();
    mniHierarchies->addActions({ actDesModFromDB, actDesModToDB });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({ actHelp, actAbout });

    // The update handlers run before a menu opens, as they do on idle.
    for (QMenu* menu : { file, edit, view, mniHierarchies, help })
        connect(menu, &QMenu::aboutToShow, this, &TMain_Form::UpdateActions);
}

// A tool button of its own for an action, so that the button can be hidden
// while the menu item stays; it runs the action and follows its state.
QAction* TMain_Form::ToolButtonFor(QToolBar* bar, QAction* action)
{
    // The bar owns the button. Its visibility is deliberately not tied to the action, so
    // ApplyAccessLevelToolBars can hide the button alone.
    auto* button = new QAction(action->icon(), action->text(), bar);
    button->setToolTip(action->toolTip());
    button->setStatusTip(action->statusTip());
    button->setEnabled(action->isEnabled());
    // The click goes through the original action, so there is one handler, and a disabled action
    // ignores the trigger.
    connect(button, &QAction::triggered, action, &QAction::trigger);
    // Naming the button as context ends the connection when the button is destroyed, so the
    // captured pointer is not used after that. Enabled state and tool tip are followed; icon, text
    // and status tip keep their first values.
    connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
    });
    bar->addAction(button);
    return button;
}

void TMain_Form::BuildToolBars()
{
    // Every bar is made here so that it gets the same look, a fixed place and an entry in
    // m_flowBars. The list order is the order of creation, and FlowToolBars walks it to work out
    // the rows, so the bars must be created in the order in which they should stand.
    auto newBar = [this](const char* name) {
        auto* bar = new QToolBar(QString::fromLatin1(name), this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, bar);
        m_flowBars << bar;
        // Lets the window's event filter see the events of each bar.
        bar->installEventFilter(this);
        return bar;
    };
    tbrUnitManagement = newBar("tbrUnitManagement");
    tbrUnitManagement->addActions({ actAddUnit, actDeleteUnit, actNetWizard });
    tbrLogs = newBar("tbrLogs");
    tbrLogs->addActions({ actCurrentAlarms, actAlarms, actLogs });
    tbrSettings = newBar("tbrSettings");
    // Users and Alarm Config get buttons of their own because they are hidden by access level
    // while their menu items stay.
    tbtUsers = ToolButtonFor(tbrSettings, actUsers);
    tbrSettings->addAction(actSettings);
    tbtAlarmConfig = ToolButtonFor(tbrSettings, actAlarmConfig);
    tbrWizards = newBar("tbrWizards");
    tbrWizards->addAction(actCnxWizard);
    tbrNavigationNormal = newBar("tbrNavigationNormal");
    tbrNavigationNormal->addAction(actTree);
    tbrNavigationHierarchies = newBar("tbrNavigationHierarchies");
    tbrNavigationHierarchies->addActions({ actUpLevel, actBack, actForward });
    tbrActiveConnections = newBar("tbrActiveConnections");
    tbrActiveConnections->addAction(tbtActiveConnections);
    tbrSipDialer = newBar("tbrSipDialer");
    tbrSipDialer->addActions({ tbtSipDialer, tbtSipCalls });
    tbrAutoBackup = newBar("tbrAutoBackup");
    tbrAutoBackup->addAction(tbtAutoBackup);
    tbrFirmwareUpdate = newBar("tbrFirmwareUpdate");
    tbrFirmwareUpdate->addAction(tbtFirmwareUpgrade);
    tbrHelp = newBar("tbrHelp");
    tbrHelp->addAction(actAbout);
    tbrDesignMode = newBar("tbrDesignMode");
    tbrDesignMode->addActions({ actDesModFromDB, actDesModToDB, actDesModAddParallel, actDesModAddChild });
    // Starts hidden. A hidden bar takes no room in FlowToolBars.
    tbrDesignMode->setVisible(false);

    // The time-slot editor's opener and its close button, shown while that
    // editor is open.
    tbrTSA = newBar("tbrTSA");
    tbrTSA->addAction(TSA_SpeedButton);
    sbToggleTSA = new QToolButton(this);
    sbToggleTSA->setObjectName(QStringLiteral("sbToggleTSA"));
    sbToggleTSA->setToolTip(QStringLiteral("Close TSA Window.."));
    sbToggleTSA->setIcon(StandardIcon(QStyle::SP_DialogCloseButton));
    connect(sbToggleTSA, &QToolButton::clicked, this, &TMain_Form::sbToggleTSAClick);
    // Inside a tool bar a widget is shown or hidden through the action that addWidget returns, not
    // through the widget itself, so that action is kept.
    sbToggleTSAAction = tbrTSA->addWidget(sbToggleTSA);
    sbToggleTSAAction->setVisible(false);
    // The tool bars together are the flow panel at the top.
    pnlFlowToolbars = this;
}

void TMain_Form::QueueToolBarFlow()
{
    // Many changes can ask for a new flow in one go; while one request is waiting the others are
    // dropped.
    if (m_flowQueued)
        return;
    m_flowQueued = true;
    // Queued, so the flow runs from the event loop after the current event is finished, not in the
    // middle of a layout or resize.
    QMetaObject::invokeMethod(this, &TMain_Form::FlowToolBars, Qt::QueuedConnection);
}

// A bar that no longer fits beside the bars before it starts a new row.
// Breaks change only where the rows change, so the layout's own requests
// come to rest.
void TMain_Form::FlowToolBars()
{
    // Cleared before any work, so a change made during the flow can queue the next one. Were it
    // left set, no later flow would be queued.
    m_flowQueued = false;
    if (m_closing)
        return;
    const int room = width();
    // A layout can report a negative spacing, which counts as 0. A spacing of -1 therefore gives 6
    // pixels per bar, a spacing of 4 gives 10.
    const int spacing = qMax(layout()->spacing(), 0) + 6;
    // The width taken so far in the current row. With room 1000 and spacing 6, bars of 400, 500
    // and 300 need 406, 506 and 306: the first two fill 912, the third would reach 1218 and starts
    // a new row, where used becomes 306.
    int used = 0;
    for (QToolBar* bar : std::as_const(m_flowBars)) {
        bool wrap = false;
        int needs = 0;
        // isHidden tells whether the bar itself was hidden, and stays false for a shown bar while
        // the window is not yet visible. A hidden bar needs 0 and never wraps, so an old break
        // before it is removed.
        if (!bar->isHidden()) {
            needs = bar->sizeHint().width() + spacing;
            // The first bar of a row stays even when it is wider than the window; a break before
            // it would only leave an empty row.
            wrap = used > 0 && used + needs > room;
        }
        if (wrap != toolBarBreak(bar)) {
            if (wrap)
                insertToolBarBreak(bar);
            else
                removeToolBarBreak(bar);
        }
        used = wrap ? needs : used + needs;
    }
}

void TMain_Form::BuildStatusBar()
{
    sbrMainStatusBar = statusBar();
    sbrMainStatusBar->setSizeGripEnabled(true);
    // The two arrays belong together by index. A width of 0 hides the panel, which is the case for
    // "Level :", but its label still exists and can be read with StatusText.
    const int widths[5] = { 200, 220, 400, 0, 50 };
    const char* const texts[5] = { "User: ", "Units: 0", "Alarmed Units: 0", "Level :", "" };
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromLatin1(texts[i]), sbrMainStatusBar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(widths[i]);
        label->setVisible(widths[i] > 0);
        sbrMainStatusBar->addWidget(label);
        StatusPanels[i] = label;
    }
    // The last panel gets the filter itself, because a mouse event on a label goes to the label
    // before it can reach the bar.
    StatusPanels[4]->installEventFilter(this);
    // A right click with Shift and Ctrl held on the bottom bar shows the console.
    sbrMainStatusBar->installEventFilter(this);
    panMainBottom = new QWidget(this);
    panMainBottom->setVisible(false);
    ToggleSpeaker(); // draws the speaker symbol ...
    ToggleSpeaker(); // ... and leaves the switch as it was
}

// An index outside 0 to 4 gives an empty text. BuildStatusBar must have run, since the panels are
// used without a test.
QString TMain_Form::StatusText(int panel) const
{
    return panel >= 0 && panel < 5 ? StatusPanels[panel]->text() : QString();
}

void TMain_Form::SetHintsEnabled(bool value)
{
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setToolTipDuration(value ? -1 : 0);
    setProperty("hintsEnabled", value);
}

// Tool bars by access level, set once after sign-in.
void TMain_Form::ApplyAccessLevelToolBars()
{
    // Worked through for a user who is not a journalist: utNormal sees unit management and logs;
    // utReadOnly sees no logs, and unit management only in monitor mode. For other levels these
    // two bars are left as they are.
    const bool readOnly = CurrentUserLevel == utReadOnly;
    bool journalistView = false;
    if (CurrentUserLevel == utNormal || CurrentUserLevel == utReadOnly) {
        // Asked only for the two lower levels, so an administrator never gets the journalist view,
        // whatever this setting says.
        if (IsJournalistOnly()) {
            journalistView = true;
            tbrUnitManagement->setVisible(false);
            tbrLogs->setVisible(false);
        } else {
            tbrUnitManagement->setVisible(!readOnly || MonitorMode);
            tbrLogs->setVisible(!readOnly);
        }
    }
    // The unit windows open in the journalist view from now on.
    SetJournalistOnlyView(journalistView);
    // Hides the tool button only. The menu item stays, which is why actUsersExecute checks the
    // level itself.
    tbtUsers->setVisible(CurrentUserLevel == utAdmin || CurrentUserLevel == utInstallationAdmin);
    tbtAlarmConfig->setVisible(!readOnly);
    // The firmware bar needs two things: a user who may change units and the application running
    // under this exact name.
    tbrFirmwareUpdate->setVisible(!readOnly && GetAppName() == QLatin1String("Network Management System"));
    // This is the action itself, not a separate button, so it disappears wherever it was added.
    // SIP Calls on the same bar is not affected.
    tbtSipDialer->setVisible(!readOnly);
    platform::TWaitHelper::ProcessMessages();
    // A setting below 1 hides the wizard bar, but in the journalist view the setting is not looked
    // at. The code here only hides the bar and never shows it again. Its visibility is also an
    // input of UpdateActions, so hiding it can change which actions are enabled.
    if (!journalistView
        && ReadConfigInteger(QStringLiteral("ConfigOptions"), QStringLiteral("SpeedConnectPanel")) < 1)
        tbrWizards->setVisible(false);
}
