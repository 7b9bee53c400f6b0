#include "Main_Window.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "operator/Console_Window.h"
#include "operator/CurrentAlarms_Form.h"
#include "ui/hierarchy/Kova_View_MDIChild_Form.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"
#include "base/Computer_Factory.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "Family_Windows.h"
#include "settings/KCS_Global.h"
#include "firmware_window/Firmware_Windows.h"
#include "ui/widgets/Page_Control.h"
#include "session/Nms_Session.h"
#include "ui/pictures/Program_Pictures.h"
#include "util/Console.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Work_Area.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

static TMain_Form* g_mainForm = nullptr;

TMain_Form* Main_Form()
{
    return g_mainForm;
}

// FormCreate.
TMain_Form::TMain_Form(QWidget* parent)
    : QMainWindow(parent)
{
    g_mainForm = this;
    // A session that ended before in this process left the waits cancelled.
    platform::TWaitHelper::ResumeWaits();
    AudibleAlarmsEnabled = true;
    // Numbers are written and read with "." whatever the desktop's language.
    if (QLocale().decimalPoint() != QLatin1Char('.'))
        QLocale::setDefault(QLocale::c());

    // Before anything loads a picture: a new data folder, or a program
    // started without the scripts, gets every picture of its own drawing.
    AddFamilyPictures();
    for (const QString& path : DrawMissingPictures().Failed)
        Console().AddError("Could not draw the picture " + path.toLocal8Bit());
    // Every paged window's guard against showing a hidden page stands in a
    // private connection of Qt's tab widget: a Qt without it is named once.
    ReportPageControlStandIn(TPageControl());
    // The pictures the unit windows draw from are read once, for the run.
    if (IsManagementApplication())
        LoadFamilyPictures();

    auto* workArea = new TWork_Area(this);
    // Ctrl+Tab outside a paged window switches between the tree and the
    // unit's window as "Tree" does.
    workArea->SwitchWindows = [this] {
        if (actTree)
            actTree->trigger();
    };
    workArea->ShownChanged = [this] { ShowWorkAreaCaption(); };
    m_workArea = workArea;
    MdiArea = workArea;
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A window larger than the work area is scrolled into view.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea);
    MdiArea->viewport()->installEventFilter(this);

    BuildActions();
    BuildMenu();
    BuildToolBars();
    BuildStatusBar();

    const int constrainHeight = ReadConfigInteger(QStringLiteral("ConfigOptions"), QStringLiteral("ConstrainHeight"));
    if (constrainHeight > 0)
        setMaximumHeight(constrainHeight);
    setWindowTitle(GetAppName());
    SetHintsEnabled(ReadConfigInteger(QStringLiteral("Appearance"), QStringLiteral("HintsDisabled")) == 0);

    tbrAutoBackup->setVisible(false);
    actBack->setVisible(false);
    actForward->setVisible(false);
    ShowHierarchyNavigation(GetNumberOfLevels() > 1);
    m_browsingHistory = std::make_unique<TBrowsingHistory>(BrowsingHistoryCapacity);
    m_browsingHistory->SetBackAction(actBack);
    m_browsingHistory->SetForwardAction(actForward);
    if (GetAppName() != QLatin1String("Network Management System")) {
        tbrAutoBackup->setVisible(false);
        tbrFirmwareUpdate->setVisible(false);
    }
    // The backup monitor's bar stays hidden unless [ConfigOptions]
    // ShowBackupMonitor asks for it.
    if (ReadConfigInteger(QStringLiteral("ConfigOptions"), QStringLiteral("ShowBackupMonitor")) > 0
        && GetAppName() == QLatin1String("Network Management System"))
        tbrAutoBackup->setVisible(true);
    // The monitor is part of this version: its button opens it.
    tbtAutoBackup->setProperty("notAvailable", false);
    tbtAutoBackup->setToolTip(QStringLiteral("System Backup Monitor"));
    tbtAutoBackup->setStatusTip(tbtAutoBackup->toolTip());
    connect(tbtAutoBackup, &QAction::triggered, this, [this] {
        if (m_session && m_session->UnitFactory())
            OpenFamilyBackupMonitors(m_session->UnitFactory(),
                m_session->ComputerFactory() ? m_session->ComputerFactory()->GetComputer() : nullptr, this);
    });

    Login_Timer = new QTimer(this);
    Login_Timer->setInterval(250);
    Login_Timer->setSingleShot(true);
    connect(Login_Timer, &QTimer::timeout, this, &TMain_Form::Login_TimerTimer);
    tmrUpdateStatusBar = new QTimer(this);
    tmrUpdateStatusBar->setInterval(1000);
    connect(tmrUpdateStatusBar, &QTimer::timeout, this, &TMain_Form::tmrUpdateStatusBarTimer);
    tmrSaveConfiguration = new QTimer(this);
    tmrSaveConfiguration->setInterval(5000);
    connect(tmrSaveConfiguration, &QTimer::timeout, this, &TMain_Form::tmrSaveConfigurationTimer);
    tmrUnitStartup = new QTimer(this);
    connect(tmrUnitStartup, &QTimer::timeout, this, &TMain_Form::tmrUnitStartupTimer);

    // Each family's unit windows and its features' windows.
    const TUnit_Window_Host unitWindowHost {MdiArea, [this](bool show) { ShowHierarchyNavigation(show); },
        [this](const QString& caption) {
            m_viewCaption = caption;
            ShowWorkAreaCaption();
        },
        [this](TAbstractQelUnit& unit, const QString& file) { OpenFirmwareUpdate(unit, file); },
        [this](QWidget* editor) {
            m_timeSlotEditor = editor;
            sbToggleTSAAction->setVisible(editor != nullptr);
        }};
    RegisterFamilyWindows(unitWindowHost);
    RegisterFirmwareWindows();
    m_session = std::make_unique<TNms_Session>();
    ConnectSessionUi();
    // The database module exists from the start (it connects only when a
    // part of the program first needs the server).
    Database();
    SetScheduleProfileSaveHandler([this] { RestartSaveTimer(); });

    // Created disabled, centred, 958 x 635 client pixels; the login timer
    // enables it once the stores are loaded.
    setEnabled(false);
    resize(958, 635 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height() + 60);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Login_Timer->start();
    UpdateActions();
}

TMain_Form::~TMain_Form()
{
    // A run that ended through the closing sequence has freed everything; one
    // that stopped during start-up (login refused, second copy, session end)
    // frees what it made without saving any of it.
    if (!m_closing)
        ReleaseWithoutSaving();
    // The work area's windows go with it after this window's members.
    m_workArea->ShownChanged = {};
    // The opener holds this window and its work area.
    UnregisterFamilyWindows();
    UnregisterFirmwareWindows();
    SetScheduleProfileSaveHandler({});
    if (m_hookInstalled)
        qApp->removeEventFilter(this);
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

void TMain_Form::RequestTermination()
{
    m_terminationRequested = true;
    // Whatever runs ends its waits now and gets to its end.
    if (m_stage != TStage::Ended)
        platform::TWaitHelper::CancelAllWaits();
    switch (m_stage) {
    case TStage::Created:
        // The login timer has not run yet: nothing is open, end at once.
        Login_Timer->stop();
        m_stage = TStage::Ended;
        TerminateApplication();
        return;
    case TStage::SigningIn:
    case TStage::Loading:
        // The start-up steps look at the request after each of their
        // message-processing points; a modal box waiting for an answer is
        // closed so that they get there.
        EndModalLoops();
        m_closeAfterStartup = true;
        return;
    case TStage::StartingUnits:
    case TStage::Running:
        // The request may come in the loop of a box, a menu or a wait, whose
        // code is still on the stack: those loops end now, and the closing
        // sequence, which frees the windows and the units, runs once the
        // last of them has returned.
        if (platform::TWaitHelper::PumpDepth() > 0) {
            // A log download running (the Log Viewer's, the alarm viewer's)
            // and the activation of the units stop at once.
            if (UnitFactory())
                UnitFactory()->CancelLogScan();
            tmrUnitStartup->stop();
            EndModalLoops();
            if (!m_closeQueued) {
                m_closeQueued = true;
                platform::TWaitHelper::WhenLoopsEnd(this, [this] { close(); });
            }
            return;
        }
        close();
        return;
    case TStage::Closing:
    case TStage::Ended:
        return;
    }
}

void TMain_Form::closeEvent(QCloseEvent* event)
{
    if (m_stage == TStage::SigningIn || m_stage == TStage::Loading) {
        // The start-up sequence is still building the objects; it closes the
        // window itself when it is done.
        m_closeAfterStartup = true;
        event->ignore();
        return;
    }
    // A close from inside a loop (the window manager's close button during
    // a log download, whose wait runs with this window disabled) would free
    // the windows and units whose code is still on the stack: it ends the
    // run as a termination does, once the loops have returned.
    if ((m_stage == TStage::StartingUnits || m_stage == TStage::Running) && platform::TWaitHelper::PumpDepth() > 0) {
        event->ignore();
        RequestTermination();
        return;
    }
    if (m_stage != TStage::Closing && m_stage != TStage::Ended)
        FormClose();
    event->accept();
    TerminateApplication();
}

void TMain_Form::resizeEvent(QResizeEvent* event)
{
    if (event) {
        QMainWindow::resizeEvent(event);
        QueueToolBarFlow();
    }
    if (m_closing || !m_familyTree || !m_familyTreeForm)
        return;
    // The family-tree window fills the work area: the client area between
    // the tool bars and the status bar. A sunken work area would keep a
    // 2-pixel edge on each side (4 pixels off the width and height); ours is
    // drawn without an edge, so its viewport is the whole area and the
    // window takes all of it. The engine gets the same area.
    const QSize area = MdiArea->viewport()->size();
    const int width = qMax(area.width(), 1);
    const int height = qMax(area.height(), 1);
    m_familyTreeForm->SetPosition(0, 0, width, height);
    if (Engine())
        Engine()->SetViewBounds(0, 0, width, height);
}

bool TMain_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (MdiArea && watched == MdiArea->viewport() && event->type() == QEvent::Resize)
        resizeEvent(nullptr);
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent
            || event->type() == QEvent::HideToParent)
        && qobject_cast<QToolBar*>(watched))
        QueueToolBarFlow();
    if (m_hookInstalled && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && watched->isWidgetType() && static_cast<QWidget*>(watched)->window()->isActiveWindow()) {
        if (HandleAppKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (watched == sbrMainStatusBar && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto mods = mouse->modifiers();
        if (mouse->button() == Qt::RightButton && (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
            TConsole_Form* console = Console_Form();
            console->show();
            console->raise();
            return true;
        }
    }
    if (watched == StatusPanels[4] && event->type() == QEvent::MouseButtonPress) {
        // The speaker panel: a press strictly right of the panel's left edge
        // and less than 18 pixels into it.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int x = int(mouse->position().x());
        if (x > 0 && x < 18) {
            ToggleSpeaker();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

TUnit_Factory* TMain_Form::UnitFactory() const { return m_session ? m_session->UnitFactory() : nullptr; }
TComputer_Factory* TMain_Form::ComputerFactory() const { return m_session ? m_session->ComputerFactory() : nullptr; }
TBranch_Factory* TMain_Form::BranchFactory() const { return m_session ? m_session->BranchFactory() : nullptr; }
TXML_Configuration* TMain_Form::Profile() const { return m_session ? m_session->Profile() : nullptr; }
THierarchy_Nodes* TMain_Form::Engine() const { return m_session ? m_session->Model() : nullptr; }
TLog* TMain_Form::EventLogStore() const { return m_session ? m_session->EventLog() : nullptr; }
TLog* TMain_Form::InBandLogStore() const { return m_session ? m_session->InBandLog() : nullptr; }
TAlarm* TMain_Form::AlarmStore() const { return m_session ? m_session->AlarmHistory() : nullptr; }

QWidget* TMain_Form::FamilyTreeWindow() const
{
    return m_familyTree;
}
