// The session that owns a running system: its start-up steps give every
// object what it needs of the others, unit events reach the logs and the
// Current Alarms list through it, the profile is saved only once it was
// read, and Close frees everything, once, with the views gone first.
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Event_Sinks.h"
#include "Hierarchy_Test_Support.h"
#include "base/Unit_Factory.h"
#include "alarms/uCurrentAlarms.h"
#include "Session_Fixture.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "Test_Environment.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "hierarchy/XML_Configuration_Object.h"

#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs whole sessions against temporary program folders, from start-up to Close. Each test builds
// a TestSession, creates units through its factory and calls the process-wide UnitEventSinks
// directly, as a source of unit events would, then looks for the result in the session's log,
// message callback or alarm collection. Because the sinks and EventLog() are shared by the whole
// process, Close has to empty them before another session can start cleanly. The profile test runs
// two sessions in a row over the same folders, so that the second can show what the first left on
// disk.
class SessionTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the temporary folders already exist when the
    // cached path is dropped.
    SessionTest() { ResetDataFolderCache(); }
    // The body runs before the members are destroyed: the cached path is dropped while its folders
    // still exist, and the next test cannot pick it up.
    ~SessionTest() override { ResetDataFolderCache(); }
    TempProgramFolders folders;
    ScopedBranchUi ui;
};

TEST_F(SessionTest, StartGivesEachObjectTheOthersAndCloseFreesThemAll)
{
    TestSession session(utAdmin);
    ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
    THierarchy_Nodes* model = session.Model();
    TUnit_Factory* units = session.UnitFactory();
    TComputer* computer = session.ComputerFactory()->GetComputer();
    EXPECT_EQ(EventLog(), session.EventLog());
    EXPECT_EQ(model->RootNode(), computer);
    EXPECT_GE(model->IndexOfNode(computer), 0);
    EXPECT_EQ(computer->IPAddress(), "127.0.0.1");
    EXPECT_EQ(units->RenderEngine(), model);
    EXPECT_EQ(units->UserAccessLevel(), utAdmin);
    EXPECT_EQ(model->UnitFactory(), units);
    EXPECT_EQ(model->BranchFactory(), session.BranchFactory());

    // Units start one at a time, in order.
    QPointer<TAbstractQelUnit> first = units->CreateUnit(utKova);
    QPointer<TAbstractQelUnit> second = units->CreateUnit(utCassedo);
    first->SetIPAddress("127.0.0.2");
    second->SetIPAddress("127.0.0.3");
    // One call starts one unit and returns true; with two units the results are true, true and
    // then false, when none is left to start.
    EXPECT_TRUE(session.ActivateNextUnit());
    EXPECT_TRUE(first->Active());
    EXPECT_FALSE(second->Active());
    EXPECT_TRUE(session.ActivateNextUnit());
    EXPECT_TRUE(second->Active());
    EXPECT_FALSE(session.ActivateNextUnit());
    QPointer<TBranchObj> branch = session.BranchFactory()->CreateBranch(1);
    // Four nodes: the computer, the two units and the branch.
    EXPECT_EQ(model->NodeCount(), 4);

    // The view goes first; the model stays with the session until Close.
    auto view = std::make_unique<THierarchical_Render_Engine>(model);
    EXPECT_EQ(&view->Model(), model);
    view->PaintCanvas();
    view.reset();
    // Still the same four nodes, so destroying the view took nothing out of the model it painted.
    EXPECT_EQ(model->NodeCount(), 4);

    session.Close();
    // QPointer turns null by itself when its QObject is destroyed, so these checks prove the
    // deletion without touching a freed object.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(branch.isNull());
    EXPECT_EQ(session.Model(), nullptr);
    EXPECT_EQ(session.UnitFactory(), nullptr);
    EXPECT_EQ(session.Profile(), nullptr);
    EXPECT_EQ(session.EventLog(), nullptr);
    // The free function has its own way to the log and must be cleared too, or code calling it
    // after Close would reach a freed object.
    EXPECT_EQ(EventLog(), nullptr);
    // Without call brackets this asks whether a handler is set at all. One left behind would still
    // lead into the closed session.
    EXPECT_FALSE(UnitEventSinks().AddLogRecord);
    EXPECT_FALSE(UnitEventSinks().SetUnitAlarm);
    session.Close(); // once is enough
    EXPECT_TRUE(session.Units().isEmpty());
}

TEST_F(SessionTest, UnitEventsReachTheLogAndTheCurrentAlarmsList)
{
    TestSession session;
    QList<QByteArray> boxes;
    session.OnShowMessage = [&](const QByteArray& text) { boxes.append(text); };
    TAbstractQelUnit* unit = session.UnitFactory()->CreateUnit(utCassedo);

    TUnitEventRecord record;
    record.UnitName = "Studio";
    record.LogCode = 42;
    record.Details = "Card removed";
    // Appending puts the new record at the index equal to the old count, so the test holds even if
    // start-up has already logged something.
    const int before = session.EventLog()->Count();
    UnitEventSinks().AddLogRecord(record);
    ASSERT_EQ(session.EventLog()->Count(), before + 1);
    const TLog_Record added = session.EventLog()->Record(before);
    EXPECT_EQ(added.UnitName.Text(), "Studio");
    EXPECT_EQ(added.LogCode, 42);
    UnitEventSinks().ShowMessage("Unit rebooted");
    EXPECT_EQ(boxes, QList<QByteArray> { "Unit rebooted" });

    TAlarmCollection alarms;
    bool open = true;
    int changes = 0;
    // The first callback answers whether the alarms list is open, the second is told of each
    // change. Both work on locals of this test by reference.
    session.ConnectCurrentAlarms(alarms, [&] { return open; }, [&] { ++changes; });
    EXPECT_TRUE(UnitEventSinks().CurrentAlarmsOpen());
    // The disconnection alarm is listed whatever the unit's connection.
    UnitEventSinks().SetUnitAlarm(unit, 9, "", 254, UnitDisconnectedText, true);
    EXPECT_EQ(alarms.Count(), 1);
    EXPECT_EQ(changes, 1);
    open = false;
    // The callback is asked anew on each call, so the changed flag shows at once without
    // connecting again.
    EXPECT_FALSE(UnitEventSinks().CurrentAlarmsOpen());
    // A unit that goes takes its entries along.
    session.UnitFactory()->DeleteUnit(unit);
    EXPECT_EQ(alarms.Count(), 0);
    // One change for the alarm that was set and one for its removal along with the unit.
    EXPECT_EQ(changes, 2);
    // Closed by hand while alarms, open and changes still exist: they are declared after the
    // session, so they would be destroyed before its destructor runs.
    session.Close();
    EXPECT_FALSE(UnitEventSinks().CurrentAlarmsOpen);
}

TEST_F(SessionTest, TheProfileIsWrittenOnlyOnceItWasReadAndTheStoresKeepTheirRecords)
{
    const QString profile = folders.DataFolder() + "config.xml";
    {
        TestSession session;
        session.UnitFactory()->CreateUnit(utKova)->SetIPAddress("10.0.0.7");
        session.SaveProfile(0, 0, 1280, 900);
        EXPECT_FALSE(QFile::exists(profile)); // not read: an empty run must not replace it
        session.LoadProfile();
        // No config.xml existed here, yet the attempt counts as a read. Otherwise a first run
        // could never save its profile.
        EXPECT_TRUE(session.ProfileLoaded());
        session.UnitFactory()->CreateUnit(utKova)->SetIPAddress("10.0.0.8");
        session.SaveProfile(0, 0, 1280, 900);
        ASSERT_TRUE(QFile::exists(profile));
        TUnitEventRecord record;
        record.UnitName = "Kept";
        UnitEventSinks().AddLogRecord(record);
        session.SaveStores();
    }
    // The inner scope has destroyed the first session, so the width, the unit and the log record
    // below can only come from the saved files.
    TestSession next;
    next.LoadProfile();
    EXPECT_EQ(next.Profile()->Width(), 1280);
    EXPECT_NE(next.UnitFactory()->FindUnitByIPAddress("10.0.0.8"), nullptr);
    // An assertion rather than an expectation, because on an empty log the next line would ask for
    // record -1.
    ASSERT_GE(next.EventLog()->Count(), 1);
    EXPECT_EQ(next.EventLog()->Record(next.EventLog()->Count() - 1).UnitName.Text(), "Kept");
}

} // namespace
