// The start-up sequence of the login timer: sign-in, tool bars, the
// family-tree window, the log size guard, the stores, the hierarchy, the
// local computer node, the profile and the activation of the units.
#include "Main_Window.h"
#include "ui/widgets/Modal_Loop.h"
#include "stores/Save_Leftovers.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "operator/CurrentAlarms_Form.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"
#include "operator/Login_Form.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "platform/System_Info.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "session/Nms_Session.h"
#include "operator/fmPurgeLogsDlg.h"
#include "alarms/uCurrentAlarms.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>

void TMain_Form::Login_TimerTimer()
{
    // Runs once: the timer is stopped before anything else.
    Login_Timer->stop();
    if (m_stage != TStage::Created)
        return;
    QElapsedTimer started;
    started.start();
    m_stage = TStage::SigningIn;
    show();
    platform::TWaitHelper::ProcessMessages();

    if (!SignIn() || StartupAborted()) {
        m_stage = TStage::Ended;
        TerminateApplication();
        return;
    }
    m_stage = TStage::Loading;

    StatusPanels[0]->setText(UserPanelText(CurrentUserName, CurrentUserLevel));
    tmrUpdateStatusBar->start();
    setWindowTitle(MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild));
    ApplyAccessLevelToolBars();
    UpdateActions();

    CreateFamilyTreeWindow();
    if (!LogSizeGuard() || StartupAborted()) {
        m_stage = TStage::Ended;
        TerminateApplication();
        return;
    }

    {
        auto box = TPlease_Wait_Form::Show(QStringLiteral("Loading existing profile.. Please wait"), QString(), this);
        m_session->LoadStores();
        AddLoginRecord();
        setEnabled(true);

        CreateHierarchy();
        if (!CreateLocalComputer()) {
            // A second copy of the program: nothing of this run is saved.
            box.reset();
            m_stage = TStage::Ended;
            TerminateApplication();
            return;
        }
        // Only now is this the one running copy: another copy's save in
        // progress would lose its temporary.
        RemoveOwnSaveLeftovers();
        LoadProfileFile();
        UnitFactory()->StaggerPolls();
        ApplyProfileGeometry();
    }
    CheckProfileLevels();
    ShowProfileLoadWarning();

    qApp->installEventFilter(this);
    m_hookInstalled = true;
    CreateCurrentAlarmsWindow();
    if (UnitFactory()->Kova_Unit_Count() > 0)
        UnitFactory()->SelectUnit(UnitFactory()->GetUnit(0));
    ActivateUnits();
    tmrUpdateStatusBarTimer();
    UpdateActions();
    if (qEnvironmentVariableIsSet("QUINTARA_STARTUP_TIMING"))
        std::fprintf(stderr, "Start-up took %lld ms\n", static_cast<long long>(started.elapsed()));
    FinishStartup();
}

// Leaves the loading stage; a close that came in meanwhile runs now.
void TMain_Form::FinishStartup()
{
    if (m_stage == TStage::Loading)
        m_stage = tmrUnitStartup->isActive() ? TStage::StartingUnits : TStage::Running;
    if (m_closeAfterStartup || m_terminationRequested)
        QTimer::singleShot(0, this, [this] { close(); });
}

bool TMain_Form::SignIn()
{
    if (MonitorMode) {
        CurrentUserLevel = utReadOnly;
        CurrentUserName = QStringLiteral("Read Only User");
        return true;
    }
    return RunLoginDialog();
}

bool TMain_Form::RunLoginDialog()
{
    TLogin_Form login(this);
    return ExecModal(login) == QDialog::Accepted;
}

qint64 TMain_Form::PhysicalMemory() const
{
    return GetTotalPhysicalMemory();
}

bool TMain_Form::RunPurgeDialog(qint64 limitMegabytes, int& days, bool& backup)
{
    TfrmLogAlarmPurgeDlg dialog(this);
    dialog.SetSizeLimitWarning(limitMegabytes);
    const bool ok = ExecModal(dialog) == QDialog::Accepted;
    days = dialog.GetPurgeDays();
    backup = dialog.chkBackup->isChecked();
    return ok;
}

// The log size guard: while log.dat and Alarm.dat together are larger than
// the limit, the operator purges old records or confirms skipping.
bool TMain_Form::LogSizeGuard()
{
    qint64 size = LogFilesSize();
    qint64 limit = LogSizeLimit(PhysicalMemory());
    while (size > limit) {
        if (StartupAborted())
            return false;
        platform::Beep();
        int days = -1;
        bool backup = false;
        const bool purge = RunPurgeDialog(limit / 1048576, days, backup);
        if (StartupAborted())
            return false;
        bool skipped = !purge;
        if (purge && days < 0) {
            // No age chosen: nothing to purge; the question comes again.
            skipped = false;
        } else if (purge) {
            auto box = TPlease_Wait_Form::Show(QStringLiteral("Purging old logs and alarms.. Please wait"), QString(), this);
            const QDateTime now = QDateTime::currentDateTime();
            bool copied = true;
            if (backup)
                copied = BackupLogFiles(now);
            if (!copied) {
                // Without the copy the operator asked for, nothing is removed.
                box.reset();
                ShowMessageBox(QMessageBox::Critical,
                    QStringLiteral("The logs and alarms could not be copied before purging; nothing was purged."));
            } else {
                const double cutoff = DateTimeToDayNumber(now) - days;
                TLog log;
                log.PurgeFile(cutoff);
                TAlarm alarms;
                alarms.PurgeFile(cutoff);
            }
            box.reset();
            platform::TWaitHelper::ProcessMessages();
        }
        size = LogFilesSize();
        limit = LogSizeLimit(PhysicalMemory());
        if (size > limit && !skipped) {
            ShowMessageBox(QMessageBox::Critical, LogSizeStillTooLargeText(limit));
        } else if (size > limit && skipped) {
            if (ShowMessageBox(QMessageBox::Warning, QString::fromLatin1(SkipPurgeQuestion),
                    QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
                skipped = false;
        }
        if (StartupAborted())
            return false;
        if (skipped)
            break;
    }
    return true;
}

void TMain_Form::AddLoginRecord()
{
    TLog_Record record = LocalMachineRecord(30, "Local GUI", lcInformation, -1, "User logged into NMS",
        "User successfully logged into " + GetAppName().toLatin1() + ".");
    // Added without a profile save: the factories do not exist yet.
    EventLogStore()->Add(record);
}

bool TMain_Form::CreateLocalComputer()
{
    QByteArray message;
    if (!m_session->CreateLocalComputer(width(), message)) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(message));
        return false;
    }
    return true;
}

void TMain_Form::LoadProfileFile()
{
    m_session->LoadProfile();
    RepaintFamilyTree();
}

// The profile's figures are the frame's outer place, taken as they are
// (MainWindowPlace holds them within reach); the save writes the frame's
// place back (SaveProfile).
void TMain_Form::ApplyProfileGeometry()
{
    PlaceFrame({ Profile()->Left(), Profile()->Top(), Profile()->Width(), Profile()->Height() });
    UnitFactory()->SetKovaView(Profile()->ViewModeAsRacks());
}

void TMain_Form::PlaceFrame(const TStoredPlace& stored)
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The frame is fitted at the size the window takes: a smaller stored
    // size fitted into the screen grew past its edge once resized. At a
    // new width the tool bars flow into other rows, which may make the
    // window's least height larger than it was: the window is placed again
    // at the least size it then has (once more at most, as the width stays).
    const auto leastSize = [this] { return minimumSize().expandedTo(minimumSizeHint()); };
    QSize least = leastSize();
    for (int pass = 0; pass < 3; ++pass) {
        const TMainWindowPlace place = MainWindowPlace(areas, stored, margins, least);
        // A window's move places its frame, where the window manager
        // honours the place; the size is the client area's.
        move(place.Frame.topLeft());
        resize(place.Client.size());
        FlowToolBars();
        if (layout())
            layout()->activate();
        const QSize now = leastSize();
        if (now.width() <= place.Client.width() && now.height() <= place.Client.height())
            break;
        least = least.expandedTo(now);
    }
    // Until the window manager has framed the window its edges are not
    // known: the frame would come out larger by them, and where the window
    // manager keeps the client area's place, its title bar above the place.
    // The window is placed again once they are known (within the first
    // second and a half; a platform that frames no window has none).
    if (margins.isNull() && isVisible())
        PlaceWhenFramed(stored, 30);
}

void TMain_Form::PlaceWhenFramed(const TStoredPlace& stored, int checks)
{
    QTimer::singleShot(50, this, [this, stored, checks] {
        if (m_closing)
            return;
        if (windowHandle() && !windowHandle()->frameMargins().isNull())
            PlaceFrame(stored);
        else if (checks > 1)
            PlaceWhenFramed(stored, checks - 1);
    });
}

void TMain_Form::CheckProfileLevels()
{
    const int maxLevel = Engine()->MaxLevel();
    if (maxLevel > Engine()->NumberOfLevels())
        ShowMessageBox(QMessageBox::Warning, ProfileLevelsWarning(maxLevel, Engine()->NumberOfLevels()));
}

// A profile that could not be read is named to the operator before the
// first save writes the file again.
void TMain_Form::ShowProfileLoadWarning()
{
    if (!Profile() || !Profile()->LoadDamaged())
        return;
    ShowMessageBox(QMessageBox::Warning, QString::fromLatin1(Profile()->LoadWarning()));
    Profile()->AcknowledgeLoadWarning();
}

void TMain_Form::CreateCurrentAlarmsWindow()
{
    if (m_currentAlarms)
        return;
    m_currentAlarms = new TCurrent_Alarms_Form([this] { return UnitAlarmSources(); }, this);
    ConnectAlarmSinks();
}

void TMain_Form::ActivateUnits()
{
    if (UnitStartupSeparation <= 0) {
        // A negative separation is read as none: every unit starts at once.
        m_session->ActivateAllUnits();
        return;
    }
    tmrUnitStartup->stop();
    tmrUnitStartup->setInterval(UnitStartupSeparation);
    tmrUnitStartup->start();
}

void TMain_Form::tmrUnitStartupTimer()
{
    if (!UnitFactory() || m_closing) {
        tmrUnitStartup->stop();
        return;
    }
    if (m_session->ActivateNextUnit())
        return;
    tmrUnitStartup->stop();
    if (m_stage == TStage::StartingUnits)
        m_stage = TStage::Running;
}

void TMain_Form::TerminateApplication()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

QMessageBox::StandardButton TMain_Form::ShowMessageBox(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return ShowMessageBoxOver(this, icon, text, buttons);
}

QMessageBox::StandardButton TMain_Form::ShowMessageBoxOver(QWidget* window, QMessageBox::Icon icon,
    const QString& text, QMessageBox::StandardButtons buttons)
{
    return ::ShowMessageBox(window ? window : this, icon, QCoreApplication::applicationName(), text, buttons);
}
