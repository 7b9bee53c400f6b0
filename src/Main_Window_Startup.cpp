// The start-up sequence of the login timer: sign-in, tool bars, the
// family-tree window, the log size guard, the stores, the hierarchy, the
// local computer node, the profile and the activation of the units.
#include "Main_Window.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "util/Console.h"
#include "operator/CurrentAlarms_Form.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Factory.h"
#include "stores/Log_Object_Global.h"
#include "operator/Login_Form.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "platform/System_Info.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "operator/fmPurgeLogsDlg.h"
#include "alarms/uCurrentAlarms.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <exception>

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
        LoadStores();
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
        LoadProfileFile();
        m_unitFactory->StaggerPolls();
        ApplyProfileGeometry();
    }
    CheckProfileLevels();
    ShowProfileLoadWarning();

    qApp->installEventFilter(this);
    m_hookInstalled = true;
    CreateCurrentAlarmsWindow();
    if (m_unitFactory->Kova_Unit_Count() > 0)
        m_unitFactory->SelectUnit(m_unitFactory->GetUnit(0));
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
    return login.exec() == QDialog::Accepted;
}

qint64 TMain_Form::PhysicalMemory() const
{
    return GetTotalPhysicalMemory();
}

bool TMain_Form::RunPurgeDialog(qint64 limitMegabytes, int& days, bool& backup)
{
    TfrmLogAlarmPurgeDlg dialog(this);
    dialog.SetSizeLimitWarning(limitMegabytes);
    const bool ok = dialog.exec() == QDialog::Accepted;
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

void TMain_Form::LoadStores()
{
    m_eventLog = std::make_unique<TLog>();
    m_eventLog->LoadFromFile();
    m_inBandLog = std::make_unique<TLog>(true);
    m_alarmHistory = std::make_unique<TAlarm>();
    m_alarmHistory->LoadFromFile();
    SetEventLog(m_eventLog.get());
    SetInBandLog(m_inBandLog.get());
    SetAlarmHistory(m_alarmHistory.get());
    ConnectSinks();
}

void TMain_Form::AddLoginRecord()
{
    TLog_Record record = LocalMachineRecord(30, "Local GUI", lcInformation, -1, "User logged into NMS",
        "User successfully logged into " + GetAppName().toLatin1() + ".");
    // Added without a profile save: the factories do not exist yet.
    m_eventLog->Add(record);
}

bool TMain_Form::CreateLocalComputer()
{
    QByteArray message;
    if (!OpenLocalComputer(*m_computerFactory, message)) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(message));
        return false;
    }
    TComputer* computer = m_computerFactory->GetComputer();
    computer->SetTop(50);
    computer->SetLeft(width() / 2 - computer->Width() / 2);
    computer->SetIPAddress("127.0.0.1");
    computer->SetShortDescription("Local Computer");
    computer->SetKovaFactory(m_unitFactory);
    m_engine->SetRootNode(computer);
    return true;
}

void TMain_Form::LoadProfileFile()
{
    m_engine->SetLoading(true);
    try {
        const TProfileLoadResult result = m_profile->LoadProfile(true);
        if (!result.Complete)
            Console().AddError("The profile was not loaded completely: " + result.Error);
    } catch (const std::exception& e) {
        // The rest of the start-up goes on with what was loaded.
        Console().AddError(QByteArray("Loading the profile failed: ") + e.what());
    } catch (...) {
        Console().AddError("Loading the profile failed");
    }
    m_profileLoaded = true;
    m_engine->SetLoading(false);
    RepaintFamilyTree();
}

void TMain_Form::ApplyProfileGeometry()
{
    const int w = m_profile->Width();
    const int h = m_profile->Height();
    setGeometry(m_profile->Left(), m_profile->Top(), w, h);
    m_unitFactory->SetKovaView(m_profile->ViewModeAsRacks());
}

void TMain_Form::CheckProfileLevels()
{
    const int maxLevel = m_engine->MaxLevel();
    if (maxLevel > m_engine->NumberOfLevels())
        ShowMessageBox(QMessageBox::Warning, ProfileLevelsWarning(maxLevel, m_engine->NumberOfLevels()));
}

// A profile that could not be read is named to the operator before the
// first save writes the file again.
void TMain_Form::ShowProfileLoadWarning()
{
    if (!m_profile || !m_profile->LoadDamaged())
        return;
    ShowMessageBox(QMessageBox::Warning, QString::fromLatin1(m_profile->LoadWarning()));
    m_profile->AcknowledgeLoadWarning();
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
        for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i) {
            TAbstractQelUnit* unit = m_unitFactory->GetUnit(i);
            if (unit && !unit->Active())
                unit->SetActive(true);
        }
        return;
    }
    tmrUnitStartup->stop();
    tmrUnitStartup->setInterval(UnitStartupSeparation);
    tmrUnitStartup->start();
}

void TMain_Form::tmrUnitStartupTimer()
{
    if (!m_unitFactory || m_closing) {
        tmrUnitStartup->stop();
        return;
    }
    for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = m_unitFactory->GetUnit(i);
        if (unit && !unit->Active()) {
            unit->SetActive(true);
            return;
        }
    }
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
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, this);
    return QMessageBox::StandardButton(box.exec());
}
