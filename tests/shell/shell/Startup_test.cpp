#include "Main_Window.h"
#include "operator/Authentication_Form.h"
#include "operator/Log_View_Window.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "ui/pictures/Program_Pictures.h"
#include "ui/widgets/Progress_Form.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "platform/Wait_Helper.h"
#include "stores/Log_Object_Global.h"
#include "Program_Settings_Fixture.h"
#include "Rect_Printer.h"
#include "Test_Environment.h"
#include "base/Unit_Event_Sinks.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QTreeWidget>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>
#include <climits>
#include <optional>

namespace {

// The main window with every operator prompt answered by the test.
class TStartupMain_Form : public TMain_Form {
public:
    std::function<bool()> Login = [] { return false; };
    std::function<bool(qint64, int&, bool&)> Purge = [](qint64, int&, bool&) { return false; };
    std::function<QMessageBox::StandardButton(const QString&)> Answer = [](const QString&) {
        return QMessageBox::Ok;
    };
    QStringList Messages;
    int LoginDialogs = 0;
    int PurgeDialogs = 0;
    QList<qint64> PurgeLimits;
    int Terminations = 0;
    int UserManagementShown = 0;
    qint64 Memory = 8LL * 1024 * 1024 * 1024;

    using TMain_Form::LogSizeGuard;

protected:
    bool RunLoginDialog() override
    {
        ++LoginDialogs;
        return Login();
    }
    bool RunPurgeDialog(qint64 limitMegabytes, int& days, bool& backup) override
    {
        ++PurgeDialogs;
        PurgeLimits.append(limitMegabytes);
        return Purge(limitMegabytes, days, backup);
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages.append(text);
        return Answer(text);
    }
    void TerminateApplication() override { ++Terminations; }
    qint64 PhysicalMemory() const override { return Memory; }
    void ShowUserManagement() override { ++UserManagementShown; }
    bool InputQuery(const QString&, const QString& prompt, QString& value) override
    {
        Prompts.append(prompt);
        value = BranchName;
        return !BranchName.isEmpty();
    }


public:
    QString BranchName;
    QStringList Prompts;
};

class Startup : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
    }
    // Writes ConfigOptions.ini and reads the start-up settings from it.
    void Configure(const QByteArray& configOptions)
    {
        StartWithSettings({ { "ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n" + configOptions } });
    }
    QByteArray DataFile(const QString& name) const
    {
        QFile f(folders.DataFolder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool DataFileExists(const QString& name) const { return QFile::exists(folders.DataFolder() + name); }
};

const QByteArray MonitorOptions = "[ConfigOptions]\r\nMonitor=1\r\nPersistFullLocalMachineLogs=1\r\n";

TEST_F(Startup, EmptyDataFolderGetsEveryPictureAndKeepsTheOperatorsOwn)
{
    Configure(MonitorOptions);
    const QString graphics = folders.DataFolder() + "Graphics/";
    // An operator's own picture under one of the names stays as it is.
    folders.WriteDataFile("Graphics/Site_Standard.jpg", "operator's own");
    ASSERT_FALSE(QFileInfo::exists(graphics + "Kova Front Panel - 238x87.bmp"));
    {
        TStartupMain_Form form;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    }
    for (const TProgramPicture& picture : ProgramPictures())
        EXPECT_TRUE(QFileInfo::exists(graphics + picture.FileName)) << picture.FileName.toStdString();
    EXPECT_EQ(DataFile("Graphics/Site_Standard.jpg"), "operator's own");
    // Every picture a rack's node asks for loads.
    TKova rack(nullptr);
    for (const QByteArray& name : { rack.GetFullBitmap(), rack.GetFullCriticalBitmap(), rack.GetFullMinorBitmap(),
             rack.GetFullSearchBitmap(), rack.GetFullUnavailableBitmap(), rack.GetFullFailureBitmap(),
             rack.GetBasicBitmap(), rack.GetBasicAlertBitmap(), rack.GetBasicCriticalBitmap(),
             rack.GetBasicMinorBitmap(), rack.GetBasicUnavailableBitmap() })
        EXPECT_FALSE(QImage(graphics + QString::fromLatin1(name)).isNull()) << name.toStdString();
}

TEST_F(Startup, MonitorModeSignsInReadOnlyWithoutADialog)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    EXPECT_FALSE(form.isEnabled()); // created disabled, the login timer armed
    EXPECT_TRUE(form.Login_Timer->isActive());
    form.Login_TimerTimer();

    EXPECT_EQ(form.LoginDialogs, 0);
    EXPECT_EQ(form.Stage(), TMain_Form::TStage::Running);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_FALSE(form.Login_Timer->isActive());
    EXPECT_EQ(form.StatusText(0), "User: Read Only User (Read only)");
    EXPECT_EQ(form.windowTitle(), "Test NMS (Build #)");
    EXPECT_TRUE(form.tmrUpdateStatusBar->isActive());
    // Monitor mode keeps unit management, read-only hides the logs and users.
    EXPECT_TRUE(form.tbrUnitManagement->isVisible());
    EXPECT_FALSE(form.tbrLogs->isVisible());
    EXPECT_FALSE(form.tbtUsers->isVisible());
    EXPECT_FALSE(form.tbtAlarmConfig->isVisible());
    EXPECT_FALSE(form.tbrWizards->isVisible()); // SpeedConnectPanel missing
    EXPECT_TRUE(form.actDeleteUnit->isEnabled());
    EXPECT_FALSE(form.actCurrentAlarms->isEnabled());
    EXPECT_FALSE(form.actUsers->isEnabled());
    EXPECT_FALSE(form.actCopy->isEnabled());
    EXPECT_TRUE(form.actExitAppStandard->isEnabled());
    ASSERT_NE(form.FamilyTreeWindow(), nullptr);
    EXPECT_EQ(form.FamilyTreeWindow()->windowTitle(), "Family Tree");
    ASSERT_NE(form.CurrentAlarmsWindow(), nullptr);

    // The login record, in memory until the save.
    ASSERT_NE(EventLog(), nullptr);
    ASSERT_EQ(EventLog()->Count(), 1);
    const TLog_Record login = EventLog()->Record(0);
    EXPECT_EQ(login.Description.Text(), "User logged into NMS");
    EXPECT_EQ(login.Details.Text(), "User successfully logged into Test NMS.");
    EXPECT_EQ(login.UnitName.Text(), "Local Machine");
    EXPECT_EQ(login.Source.Text(), "Local GUI");
    EXPECT_EQ(login.AlarmType, 30);
    EXPECT_EQ(login.LogCategory, 5);
    EXPECT_EQ(login.CardID, 9);
    EXPECT_EQ(login.LogCode, -1);
    EXPECT_FALSE(DataFileExists("log.dat"));
    EXPECT_FALSE(form.tmrSaveConfiguration->isActive()); // the login record schedules no save

    // Closing saves the profile and appends the stores, then frees them.
    form.close();
    EXPECT_EQ(form.Stage(), TMain_Form::TStage::Ended);
    EXPECT_EQ(DataFile("log.dat").size(), LogRecordSize);
    EXPECT_TRUE(DataFileExists("config.xml"));
    EXPECT_EQ(EventLog(), nullptr);
    EXPECT_EQ(AlarmHistory(), nullptr);
    EXPECT_EQ(form.Terminations, 1);
}

TEST_F(Startup, UsersActionIsCheckedWhereItRuns)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    form.Login_TimerTimer();
    // A read-only user who reaches the action anyway is refused.
    form.actUsers->setEnabled(true);
    form.actUsers->trigger();
    EXPECT_EQ(form.UserManagementShown, 0);
    ASSERT_EQ(form.Messages.size(), 1);
    EXPECT_EQ(form.Messages[0], "Only an administrator can manage the NMS users.");
}

TEST_F(Startup, AdministratorGetsTheUsersButton)
{
    Configure("[ConfigOptions]\r\nSpeedConnectPanel= 2 \r\n");
    TStartupMain_Form form;
    form.Login = [] {
        CurrentUserName = "boss";
        CurrentUserLevel = utAdmin;
        return true;
    };
    form.Login_TimerTimer();
    EXPECT_EQ(form.LoginDialogs, 1);
    EXPECT_EQ(form.StatusText(0), "User: boss (Admin)");
    EXPECT_TRUE(form.tbtUsers->isVisible());
    EXPECT_TRUE(form.tbtAlarmConfig->isVisible());
    EXPECT_TRUE(form.tbrWizards->isVisible());
    EXPECT_TRUE(form.actUsers->isEnabled());
    EXPECT_TRUE(form.actCurrentAlarms->isEnabled());
    form.actUsers->trigger();
    EXPECT_EQ(form.UserManagementShown, 1);
    form.actCurrentAlarms->trigger();
    EXPECT_TRUE(form.CurrentAlarmsWindow()->isVisible());
    form.close();
}

// A login dialog answered by a user of the level.
std::function<bool()> SignsIn(const QString& name, TUser_Type level)
{
    return [name, level] {
        CurrentUserName = name;
        CurrentUserLevel = level;
        return true;
    };
}

TEST_F(Startup, AlarmsActionOpensOneAlarmViewer)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    ASSERT_TRUE(form.actAlarms->isEnabled());
    form.actAlarms->trigger();
    form.actAlarms->trigger();
    QList<QWidget*> viewers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Alarm_Form" && w->isVisible())
            viewers << w;
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0]->windowTitle(), "Alarm Information Window");
    viewers[0]->close();
    form.close();
}

TEST_F(Startup, UnitActionsCheckTheirLimitsBeforeAnyWindow)
{
    Configure("");
    folders.WriteDataFile("ViewLevels.ini", "[ViewLevels]\r\nNumberOfLevels=2\r\nLevelName1=Site\r\nLevelName2=Region\r\n");
    TStartupMain_Form form;
    form.Login = SignsIn("ann", utNormal);
    form.Login_TimerTimer();
    // Reached by the operator: the unit actions and the dialler do their checks.
    for (QAction* action : { form.actAddUnit, form.actNetWizard, form.tbtSipDialer, form.actDeleteUnit,
             form.actSettings, form.tbtActiveConnections, form.mniNetworkUsage, form.actLogs })
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(form.actCopy->isEnabled());

    form.Engine()->SetCurrentLevel(2);
    form.actAddUnit->trigger();
    form.actNetWizard->trigger();
    form.tbtSipDialer->trigger();
    EXPECT_EQ(form.Messages, (QStringList { "A unit cannot be added on this view level",
                                 "Units cannot be added on this view level", "Please select a unit before proceeding." }));
    form.close();
}

TEST_F(Startup, UnitAlarmsReachTheCurrentAlarmsListAndLeaveWithTheUnit)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    form.actCurrentAlarms->trigger();
    TCurrent_Alarms_Form* window = form.CurrentAlarmsWindow();
    ASSERT_TRUE(window && window->isVisible());
    window->tmrRepopulate->stop();
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    ASSERT_TRUE(UnitEventSinks().SetUnitAlarm);
    UnitEventSinks().SetUnitAlarm(unit, 9, "Slot 9", 255, UnitDisconnectedText, true);
    EXPECT_EQ(window->Alarms().Count(), 1);
    EXPECT_TRUE(window->tmrRepopulate->isActive()); // the open window fills itself again
    form.UnitFactory()->DeleteUnit(unit);
    EXPECT_EQ(window->Alarms().Count(), 0);
    form.close();
    EXPECT_FALSE(UnitEventSinks().SetUnitAlarm);
    EXPECT_FALSE(UnitEventSinks().AddLogRecord);
}

TEST_F(Startup, UnitSignInUsesTheProgramsPromptAndCache)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    ASSERT_TRUE(UnitEventSinks().StartCachedSignIn);
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetSerialNumber("M0000042");
    EXPECT_FALSE(UnitEventSinks().StartCachedSignIn(unit)); // nothing cached for "op"
    unit->StartSignIn(false, false);
    QPointer<TAuthentication_Form> prompt = dynamic_cast<TAuthentication_Form*>(unit->SignInPrompt());
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->isVisible());
    form.UnitFactory()->DeleteUnit(unit); // the prompt goes with its unit
    for (int i = 0; i < 2 && prompt; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompt.isNull());
    form.close();
    EXPECT_FALSE(UnitEventSinks().StartCachedSignIn);
    EXPECT_FALSE(UnitEventSinks().CreateSignInPrompt);
}

TEST_F(Startup, CodecAddressBookUploadShowsTheProgramsProgressWindow)
{
    Configure("");
    TManualSteps steps;
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    ASSERT_TRUE(UnitEventSinks().CreateUploadProgress);
    auto* codec = dynamic_cast<TCassedoTallisar*>(form.UnitFactory()->CreateUnit(utCassedo));
    ASSERT_TRUE(codec);
    codec->EditSipAddressBookEntry(12, "sip:desk@10.0.0.5");
    EXPECT_TRUE(codec->Messages().UploadSipAddressBook(8));
    ASSERT_TRUE(Progress_Form);
    EXPECT_FALSE(Progress_Form->isVisible());
    EXPECT_EQ(Progress_Form->ProgressBar->maximum(), 12600);
    EXPECT_EQ(Progress_Form->ProgressBar->value(), 50);
    EXPECT_EQ(Progress_Form->Operation_Label->text(), "Uploading SIP user \"252\"..");
    EXPECT_FALSE(QApplication::overrideCursor());
    form.UnitFactory()->DeleteUnit(codec);
    form.close();
    EXPECT_FALSE(UnitEventSinks().CreateUploadProgress);
}

TEST_F(Startup, CommitQuestionsOfUnitsWithoutAWindowAreAskedInAMessageBox)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    form.Login_TimerTimer();
    platform::TWaitHelper::SetStepHook([](int) { }); // the commit's waits take no time
    // The units of a user who may change them (monitor mode signs nobody in).
    form.UnitFactory()->SetUserAccessLevel(utAdmin);
    auto* unit = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
    ASSERT_NE(unit, nullptr);
    unit->SetIPAddress("10.0.0.5");
    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "10.0.0.5";
    mcu.SubnetMask = "255.255.255.0";
    unit->Model().StoreConfiguration(9, mcu);
    const QString question = QStringLiteral("Are you sure you wish to change the configuration?");

    form.Answer = [](const QString&) { return QMessageBox::No; };
    EXPECT_TRUE(unit->SetAlarmCategoryLists(QByteArray(20, char(3)), QByteArray(20, 0), QByteArray(20, 0)));
    EXPECT_EQ(form.Messages, QStringList { question });
    EXPECT_TRUE(unit->Model().McuConfigurationEdited); // not sent

    form.Answer = [](const QString&) { return QMessageBox::Yes; };
    EXPECT_TRUE(unit->SetAlarmCategoryLists(QByteArray(20, char(3)), QByteArray(20, 0), QByteArray(20, 0)));
    EXPECT_EQ(form.Messages.size(), 2);
    EXPECT_FALSE(unit->Model().McuConfigurationEdited); // sent
    platform::TWaitHelper::SetStepHook(nullptr);
    form.UnitFactory()->DeleteUnit(unit);
    form.close();
}

TEST_F(Startup, QuitInTheLoginDialogEndsWithoutOpeningAnything)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = [] { return false; };
    form.Login_TimerTimer();
    EXPECT_EQ(form.LoginDialogs, 1);
    EXPECT_EQ(form.Terminations, 1);
    EXPECT_EQ(form.Stage(), TMain_Form::TStage::Ended);
    EXPECT_EQ(EventLog(), nullptr);
    EXPECT_EQ(form.UnitFactory(), nullptr);
    form.close();
    EXPECT_FALSE(DataFileExists("log.dat"));
    EXPECT_FALSE(DataFileExists("config.xml"));
}

TEST_F(Startup, SecondCopyShowsTheMessageAndSavesNothing)
{
    Configure(MonitorOptions);
    TComputer first;
    ASSERT_TRUE(first.OpenServers());
    {
        TStartupMain_Form form;
        form.Login_TimerTimer();
        ASSERT_FALSE(form.Messages.isEmpty());
        EXPECT_EQ(form.Messages.last(), QString::fromLatin1(TComputer::SecondInstanceMessage));
        EXPECT_EQ(form.Terminations, 1);
        form.close();
    }
    EXPECT_EQ(EventLog(), nullptr);
    EXPECT_FALSE(DataFileExists("config.xml"));
    EXPECT_FALSE(DataFileExists("log.dat"));
}

// A save killed between its temporary and the rename leaves the temporary
// beside the file: the next start that owns the ports removes exactly those.
TEST_F(Startup, LeftoversOfUnfinishedSavesAreRemovedOnceThePortsAreOurs)
{
    Configure(MonitorOptions);
    const QByteArray full(64 * 1024, 'r');
    const QStringList leftovers { "log.dat.Ab3xYz", "Alarm.dat.q1W2e3", "config.xml.QrStUv", "sizes.ini.abcdef",
        "ConfigOptions.ini.ZZZZZZ", "ViewLevels.ini.a0b1c2", "acl.dat.Qw12Er", "LastLog.ini.zx98Yt", "user.new" };
    const QStringList others { "log.dat.keep", "log.dat.abcdefg", "log.dat.abc-12", "mylog.dat.abcdef",
        "config.xml.damaged-20260101-000000", "user.dat.abcdef", "notes.txt" };
    for (const QString& name : leftovers + others)
        folders.WriteDataFile(name, full);
    QDir().mkpath(folders.DataFolder() + "Alarm.dat.folder");
    const QString registryLeftover = folders.ConfigFolder() + "Vuvuzar Qel GUI.ini.XyZ123";
    const QString registryOther = folders.ConfigFolder() + "Other.ini.XyZ123";
    for (const QString& path : { registryLeftover, registryOther }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(full);
    }

    {
        // Another copy runs: its saves may be under way, nothing is touched.
        TComputer first;
        ASSERT_TRUE(first.OpenServers());
        TStartupMain_Form form;
        form.Login_TimerTimer();
        EXPECT_EQ(form.Terminations, 1);
        form.close();
        for (const QString& name : leftovers)
            EXPECT_TRUE(DataFileExists(name)) << name.toStdString();
    }

    TStartupMain_Form form;
    form.Login_TimerTimer();
    EXPECT_EQ(form.Stage(), TMain_Form::TStage::Running);
    for (const QString& name : leftovers)
        EXPECT_FALSE(DataFileExists(name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(registryLeftover));
    for (const QString& name : others)
        EXPECT_EQ(DataFile(name), full) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folders.DataFolder() + "Alarm.dat.folder").isDir());
    EXPECT_TRUE(QFile::exists(registryOther));
    form.close();
}

TEST_F(Startup, DamagedProfileIsNamedBeforeItIsSavedAgainAndStartUpGoesOn)
{
    Configure(MonitorOptions);
    folders.WriteDataFile("config.xml", "<Profile><broken");
    TStartupMain_Form form;
    QByteArray profileAtWarning;
    form.Answer = [&](const QString&) {
        profileAtWarning = DataFile("config.xml");
        return QMessageBox::Ok;
    };
    form.Login_TimerTimer();
    EXPECT_EQ(form.Stage(), TMain_Form::TStage::Running);
    ASSERT_FALSE(form.Messages.isEmpty());
    EXPECT_EQ(profileAtWarning, "<Profile><broken");
    EXPECT_EQ(DataFile("config.xml"), "<Profile><broken"); // untouched until the close
    form.close();
    // The damaged file was set aside before the new one was written.
    EXPECT_FALSE(QDir(folders.DataFolder()).entryList({ "config.xml.damaged-*" }).isEmpty());
}

TEST_F(Startup, StatusBarCountsUnitsByAlarmState)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    form.Login_TimerTimer();
    EXPECT_EQ(form.StatusText(1), "Units: 0");
    EXPECT_EQ(form.StatusText(2), "Alarmed Units: 0");
    for (quint8 state : { 4, 6, 7 }) {
        TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
        ASSERT_NE(unit, nullptr);
        unit->SetAlarmState(state);
    }
    form.tmrUpdateStatusBarTimer();
    EXPECT_EQ(form.StatusText(1), "Units: 3 (Disconnected: 1)");
    EXPECT_EQ(form.StatusText(2), "Alarmed Units: 2 (Critical: 1, Major: 1, Minor: 0)");
    form.close();
}

TEST_F(Startup, StaggeredActivationStartsOneUnitPerTickInTableOrder)
{
    Configure(MonitorOptions + "UnitStartupSeparation=500\r\n");
    TStartupMain_Form form;
    form.Login_TimerTimer();
    QList<TAbstractQelUnit*> units;
    for (int i = 0; i < 3; ++i)
        units.append(form.UnitFactory()->CreateUnit(utKova));
    ASSERT_EQ(units.size(), 3);
    form.tmrUnitStartup->start(); // as step 26 would with these units
    EXPECT_EQ(form.tmrUnitStartup->interval(), 500);
    for (int tick = 0; tick < 3; ++tick) {
        form.tmrUnitStartupTimer();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(units[i]->Active(), i <= tick) << "tick " << tick << " unit " << i;
        EXPECT_TRUE(form.tmrUnitStartup->isActive());
    }
    form.tmrUnitStartupTimer();
    EXPECT_FALSE(form.tmrUnitStartup->isActive());
    form.close();
}

TEST_F(Startup, CloseDuringActivationEndsTheWaitsAndTheActivationAtOnce)
{
    Configure(MonitorOptions + "UnitStartupSeparation=500\r\n");
    platform::ScopedManualClock clock;
    TStartupMain_Form form;
    form.Login_TimerTimer();
    QList<QPointer<TAbstractQelUnit>> units;
    for (int i = 0; i < 3; ++i)
        units.append(form.UnitFactory()->CreateUnit(utKova));
    form.tmrUnitStartup->start();
    form.tmrUnitStartupTimer();
    ASSERT_TRUE(units[0]->Active());

    // A wait of a minute is running (a refresh, a commit) when the window
    // closes: the wait and the activation end at once, and the closing
    // sequence, which frees the units, runs once the wait has returned.
    int steps = 0;
    platform::TWaitHelper::SetStepHook([&](int ms) {
        clock.Advance(quint64(ms));
        if (++steps == 3)
            form.close();
    });
    platform::TWaitOptions options;
    options.TimeoutMs = 60000;
    const platform::TWaitResult result = platform::TWaitHelper::Until([] { return false; }, options);
    EXPECT_EQ(result, platform::TWaitResult::Cancelled);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(form.tmrUnitStartup->isActive());
    EXPECT_FALSE(units[0].isNull()) << "freed under the wait";
    EXPECT_TRUE(ProcessUntil([&form] { return form.Stage() == TMain_Form::TStage::Ended; }));
    for (const QPointer<TAbstractQelUnit>& unit : units)
        EXPECT_TRUE(unit.isNull());
    EXPECT_TRUE(DataFileExists("config.xml"));
    EXPECT_TRUE(DataFileExists("log.dat"));
    // Nothing waits after the close: pauses end without a step.
    platform::TWaitHelper::Pause(10, 100);
    EXPECT_EQ(steps, 3);
    platform::TWaitHelper::SetStepHook(nullptr);
}

TEST_F(Startup, ProfileSaveWaitsFiveSecondsAfterTheLastChange)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    ScheduleProfileSave(); // before the factories exist: nothing
    EXPECT_FALSE(form.tmrSaveConfiguration->isActive());
    form.Login_TimerTimer();
    EXPECT_EQ(form.tmrSaveConfiguration->interval(), 5000);
    EventLog()->Add(LocalMachineRecord(30, "Local GUI", lcInformation, -1, "one", ""));
    EXPECT_TRUE(form.tmrSaveConfiguration->isActive());
    const int remaining = form.tmrSaveConfiguration->remainingTime();
    EXPECT_GT(remaining, 4000);
    form.close();
    EXPECT_FALSE(form.tmrSaveConfiguration->isActive());
}

TEST_F(Startup, TerminationDuringTheLoginDialogEndsTheRun)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = [&form] {
        form.RequestTermination(); // the session ends while the dialog is open
        return false;
    };
    form.Login_TimerTimer();
    EXPECT_EQ(form.Terminations, 1);
    EXPECT_EQ(EventLog(), nullptr);
}

TEST_F(Startup, AddBranchNamesItAndStopsAtTheLimit)
{
    Configure(MonitorOptions);
    folders.WriteDataFile("ViewLevels.ini", "[ViewLevels]\r\nNumberOfLevels=2\r\nLevelName1=Site\r\nLevelName2=Region\r\n");
    TStartupMain_Form form;
    form.Login_TimerTimer();
    ASSERT_TRUE(form.HasHierarchyLevels());
    EXPECT_TRUE(form.tbrNavigationHierarchies->isVisible());

    form.BranchName = "Studio A";
    form.AddBranch(0, nullptr); // level 0: nothing
    EXPECT_EQ(form.BranchFactory()->GetCount(), 0);
    form.AddBranch(1, nullptr);
    ASSERT_EQ(form.BranchFactory()->GetCount(), 1);
    EXPECT_EQ(form.Prompts, QStringList { "Enter the name for this Site" });
    TBranchObj* branch = form.BranchFactory()->GetBranch(0);
    EXPECT_EQ(branch->ShortDescription(), "Studio A");
    EXPECT_EQ(branch->NodeId(), 1);
    EXPECT_EQ(branch->ParentId(), 0);
    EXPECT_TRUE(form.tmrSaveConfiguration->isActive());

    form.BranchName.clear(); // cancelled: nothing added
    form.AddBranch(1, nullptr);
    EXPECT_EQ(form.BranchFactory()->GetCount(), 1);

    while (form.BranchFactory()->GetCount() < TBranch_Factory::MaxBranches)
        form.BranchFactory()->CreateBranch(1);
    form.BranchName = "One too many";
    form.AddBranch(1, nullptr);
    EXPECT_EQ(form.BranchFactory()->GetCount(), TBranch_Factory::MaxBranches);
    ASSERT_FALSE(form.Messages.isEmpty());
    EXPECT_EQ(form.Messages.last(),
        "The hierarchical object limit of 1000 is reached.\r\nNo more hierarchical objects can be added");
    form.close();
}

// ---- The profile's duplicate-address question, the family tree and display changes --

QByteArray KovaItem(const QByteArray& address, int left = 10, int top = 10)
{
    return "<QelUnit_><Left>" + QByteArray::number(left) + "</Left><Top>" + QByteArray::number(top)
        + "</Top><QelUnitType>utKova</QelUnitType><IPAddress>" + address
        + "</IPAddress><ShortDescription>Rack</ShortDescription></QelUnit_>";
}

// Answers the first message box whose text contains Wanted with Button and
// keeps its text.
class BoxAnswerer {
public:
    BoxAnswerer(const QString& wanted, QMessageBox::StandardButton button) : m_wanted(wanted), m_button(button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || !box->text().contains(m_wanted) || !box->button(m_button))
                    continue;
                Texts.append(box->text());
                box->button(m_button)->click();
                return;
            }
        });
        m_timer.start(10);
    }
    QStringList Texts;

private:
    QString m_wanted;
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

TEST_F(Startup, DuplicateAddressOfTheProfileIsAskedInTheRealDialog)
{
    const struct {
        QMessageBox::StandardButton Answer;
        QString Units;
    } cases[] = {
        {QMessageBox::No, "Units: 2"},
        {QMessageBox::Yes, "Units: 3"},
        {QMessageBox::YesToAll, "Units: 3"},
    };
    for (const auto& c : cases) {
        Configure(MonitorOptions);
        folders.WriteDataFile("config.xml",
            "<QelUnit_XML_Object><QelUnits>" + KovaItem("127.0.0.7") + KovaItem("127.0.0.8") + KovaItem("127.0.0.7")
                + "</QelUnits></QelUnit_XML_Object>");
        BoxAnswerer answerer("A duplicate Unit IP Address:", c.Answer);
        TStartupMain_Form form;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        EXPECT_EQ(answerer.Texts, QStringList {"A duplicate Unit IP Address: 127.0.0.7 in configuration.\r\n"
                                               "Do you want to load the Unit with a duplicate IP Address?"});
        form.tmrUpdateStatusBarTimer();
        EXPECT_EQ(form.StatusText(1), c.Units) << int(c.Answer);
        form.close();
    }
}

struct ScopedAutoOrganise {
    ScopedAutoOrganise(bool on, int placement)
        : m_on(AutoOrganise), m_placement(AutoOrganisePlacement)
    {
        AutoOrganise = on;
        AutoOrganisePlacement = placement;
    }
    ~ScopedAutoOrganise()
    {
        AutoOrganise = m_on;
        AutoOrganisePlacement = m_placement;
    }
    bool m_on;
    int m_placement;
};

// The family-tree window fills the work area inside its edge, at the
// opening size and after every resize of the main window; the engine
// draws on the same area.
TEST_F(Startup, FamilyTreeFillsTheWorkArea)
{
    Configure(MonitorOptions);
    TStartupMain_Form form;
    form.Login_TimerTimer();
    for (const QSize size : { QSize(1024, 768), QSize(900, 700), QSize(1280, 1000) }) {
        form.resize(size);
        QApplication::processEvents();
        const QSize area = form.MdiArea->viewport()->size();
        EXPECT_EQ(form.FamilyTreeWindow()->geometry(), QRect(QPoint(0, 0), area)) << size.width();
        const auto* engine = form.FamilyTreeWindow()->findChild<THierarchical_Render_Engine*>();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->size(), area) << size.width();
    }
    form.close();
}

// The profile keeps the window's outer place: the frame goes there, within
// the screen, and the close saves the frame's place, the same start after
// start. The offscreen platform frames a window with 2-pixel edges; placing
// the client area at the stored place put the frame 2 pixels up and left
// of it and larger (under a window manager, the title bar off the screen).
// A size below the window's minimum at the screen's bottom-right corner was
// fitted before the window grew to its minimum, past the screen's edge;
// figures whose sums pass the int range overflowed at start.
TEST_F(Startup, TheFrameGoesWhereTheProfileKeepsItAndIsSavedBackTheSame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    ASSERT_GE(area.width(), 700);
    ASSERT_GE(area.height(), 500);
    const struct {
        const char* Name;
        std::optional<TStoredPlace> Stored; // none: a new data folder
        QRect Frame; // none: at the area's bottom-right corner, the size the window takes
    } cases[] = {
        { "a new data folder", std::nullopt,
            QRect(area.topLeft(), QSize(qMin(area.width(), 1024), qMin(area.height(), 768))) },
        { "within the screen", TStoredPlace { area.left() + 30, area.top() + 40, 700, 500 },
            QRect(area.left() + 30, area.top() + 40, 700, 500) },
        { "off every screen", TStoredPlace { area.right() + 2000, area.bottom() + 1500, 700, 500 },
            QRect(area.right() + 1 - 700, area.bottom() + 1 - 500, 700, 500) },
        { "below the window's minimum at the bottom-right corner",
            TStoredPlace { area.right() + 1 - 150, area.bottom() + 1 - 50, 150, 50 }, QRect() },
        { "the largest figures", TStoredPlace { INT_MAX, INT_MAX, INT_MAX, INT_MAX }, area },
        { "the smallest place", TStoredPlace { INT_MIN, INT_MIN, 700, 500 }, QRect(area.topLeft(), QSize(700, 500)) },
    };
    for (const auto& c : cases) {
        Configure(MonitorOptions);
        QFile::remove(folders.DataFolder() + "config.xml");
        if (c.Stored)
            folders.WriteDataFile("config.xml",
                "<QelUnit_XML_Object><Height>" + QByteArray::number(c.Stored->Height) + "</Height><Left>"
                    + QByteArray::number(c.Stored->Left) + "</Left><Top>" + QByteArray::number(c.Stored->Top)
                    + "</Top><Width>" + QByteArray::number(c.Stored->Width) + "</Width></QelUnit_XML_Object>");
        // Three starts: the second and third load what the one before saved.
        QRect saved;
        for (int start = 0; start < 3; ++start) {
            TStartupMain_Form form;
            form.Login_TimerTimer();
            // The tool bars' flow at the window's width, and the layout it
            // asks for, which may make the window larger.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            if (start > 0) {
                const TXML_Configuration* profile = form.Profile();
                ASSERT_NE(profile, nullptr);
                EXPECT_EQ(QRect(profile->Left(), profile->Top(), profile->Width(), profile->Height()), saved)
                    << c.Name << ", start " << start;
            }
            const QMargins margins = form.windowHandle()->frameMargins();
            EXPECT_FALSE(margins.isNull()) << "the platform frames the window";
            const QRect frame = form.frameGeometry();
            if (c.Frame.isValid()) {
                EXPECT_EQ(frame, c.Frame) << c.Name << ", start " << start;
            } else {
                EXPECT_TRUE(area.contains(frame))
                    << c.Name << ", start " << start << ": " << ::testing::PrintToString(frame);
                EXPECT_EQ(frame.bottomRight(), area.bottomRight()) << c.Name << ", start " << start;
            }
            EXPECT_EQ(form.geometry(), frame.marginsRemoved(margins)) << c.Name << ", start " << start;
            saved = frame;
            form.close();
        }
    }
}

TEST_F(Startup, DisplayChangeGathersNodesLyingOffTheWindow)
{
    const struct {
        bool AutoOrganise;
        int Placement;
        bool Moved;
    } cases[] = {{true, 0, true}, {true, 1, true}, {true, 2, false}, {false, 0, false}};
    for (const auto& c : cases) {
        Configure(MonitorOptions);
        QFile::remove(folders.DataFolder() + "config.xml"); // the racks of the last round
        TStartupMain_Form form;
        form.Login_TimerTimer();
        ScopedAutoOrganise organise(c.AutoOrganise, c.Placement); // the settings were read at sign-in
        form.resize(1000, 800);
        QApplication::processEvents();
        QList<TAbstractQelUnit*> units;
        for (int i = 0; i < 3; ++i) {
            units.append(form.UnitFactory()->CreateUnit(utKova));
            units.last()->SetIPAddress("127.0.0." + QByteArray::number(20 + i));
            units.last()->SetLeft(3000 + 10 * i);
            units.last()->SetTop(2500);
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        emit screen->geometryChanged(screen->geometry());
        EXPECT_EQ(units[0]->Left(), 3000); // after the pending events
        QApplication::processEvents();
        for (TAbstractQelUnit* unit : units) {
            const bool inside = unit->Left() >= 0 && unit->Left() + unit->Width() <= form.width()
                && unit->Top() >= 0 && unit->Top() + unit->Height() <= form.height();
            EXPECT_EQ(inside, c.Moved) << c.AutoOrganise << " " << c.Placement << " at " << unit->Left() << ","
                                       << unit->Top();
        }
        form.close();
    }
}

// ---- Log size guard -------------------------------------------------------

class LogGuard : public Startup {
protected:
    void SetUp() override
    {
        Configure(MonitorOptions);
        form.Memory = 5LL * 1048576; // limit: 1 MiB
    }
    void SizeFiles(qint64 logSize, qint64 alarmSize)
    {
        for (auto [name, size] : { std::pair { "log.dat", logSize }, std::pair { "Alarm.dat", alarmSize } }) {
            QFile f(folders.DataFolder() + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(size));
        }
    }
    TStartupMain_Form form;
};

TEST_F(LogGuard, AtTheLimitNoDialog)
{
    SizeFiles(1048576 - 119, 119);
    EXPECT_TRUE(form.LogSizeGuard());
    EXPECT_EQ(form.PurgeDialogs, 0);
}

TEST_F(LogGuard, OneByteOverAsksAndSkipIsConfirmed)
{
    SizeFiles(1048576 - 118, 119);
    form.Answer = [](const QString&) { return QMessageBox::Yes; };
    EXPECT_TRUE(form.LogSizeGuard());
    EXPECT_EQ(form.PurgeDialogs, 1);
    EXPECT_EQ(form.PurgeLimits, QList<qint64> { 1 });
    ASSERT_EQ(form.Messages.size(), 1);
    EXPECT_EQ(form.Messages[0], QString::fromLatin1(SkipPurgeQuestion));
}

TEST_F(LogGuard, SkipNotConfirmedBringsTheDialogBack)
{
    SizeFiles(2 * 1048576, 0);
    int questions = 0;
    form.Answer = [&](const QString&) { return ++questions == 1 ? QMessageBox::No : QMessageBox::Yes; };
    EXPECT_TRUE(form.LogSizeGuard());
    EXPECT_EQ(form.PurgeDialogs, 2);
    EXPECT_EQ(questions, 2);
}

TEST_F(LogGuard, PurgeWithBackupRemovesOldRecordsAndKeepsACopy)
{
    {
        TLog log;
        TLog_Record record = LocalMachineRecord(1, "unit", lcAlarm, 1, "old", "");
        record.DateTime = 1000; // 1902
        for (int i = 0; i < 1000; ++i)
            log.Add(record);
        ASSERT_TRUE(log.SaveToFile());
    }
    const qint64 before = LogFilesSize();
    ASSERT_GT(before, 1048576);
    form.Purge = [](qint64, int& days, bool& backup) {
        days = 30;
        backup = true;
        return true;
    };
    EXPECT_TRUE(form.LogSizeGuard());
    EXPECT_EQ(form.PurgeDialogs, 1);
    EXPECT_TRUE(form.Messages.isEmpty());
    EXPECT_EQ(LogFilesSize(), 0);
    const QStringList copies = QDir(folders.DataFolder()).entryList({ "log_old_*.dat" });
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(QFileInfo(folders.DataFolder() + copies[0]).size(), before);
}

} // namespace

// The View menu holds the viewers and nothing else; the units' new log
// lines come in where the viewers run the download (opening the log viewer
// here), and a unit whose FTP server cannot be reached is named on the
// console, never passed over as done.
TEST_F(Startup, ViewMenuListsTheViewersAndTheLogViewerDownloadsTheUnitLogs)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    QMenu* view = nullptr;
    for (QAction* item : form.menuBar()->actions())
        if (item->text() == "&View")
            view = item->menu();
    ASSERT_NE(view, nullptr);
    view->popup(form.geometry().center());
    EXPECT_TRUE(view->isVisible());
    QStringList items;
    for (QAction* item : view->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    view->hide();
    EXPECT_EQ(items, QStringList({ form.actTree->text(), form.actCnxWizard->text(), "-", form.actCurrentAlarms->text(),
                         form.actLogs->text(), form.actAlarms->text(), "-", "Network Usage..." }));

    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetIPAddress("10.99.0.2"); // no route in the test's network
    unit->SetShortDescription("Rack A");
    unit->SetSerialNumber("M0000042");
    unit->SetActive(true);
    const qsizetype consoleFrom = Console().Lines().size();
    form.actLogs->trigger();
    const QByteArray console = Console().Lines().mid(consoleFrom).join('\n');
    EXPECT_TRUE(console.contains("Unit Rack A (10.99.0.2) log download : FTP ")) << console.constData();
    ASSERT_TRUE(Progress_Form);
    EXPECT_FALSE(Progress_Form->isVisible());
    form.close();
}

TEST_F(Startup, LogsOpensOneLogViewerOverTheEventLog)
{
    Configure("");
    TStartupMain_Form form;
    form.Login = SignsIn("op", utNormal);
    form.Login_TimerTimer();
    form.actLogs->trigger();
    form.actLogs->trigger();
    const QList<TLog_View_Form*> viewers = form.findChildren<TLog_View_Form*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(viewers.first()->isVisible());
    EXPECT_EQ(viewers.first()->TreeView->topLevelItem(0)->child(0)->text(0), "Local Machine");
    form.close();
}
