// The unit factory and the computer factory.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "dunmore_lite/DLite.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "ombrell/Ombrell.h"
#include "Unit_Test_Support.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Drives the unit factory, the backup groups and the computer factory, with a fake render host
// that keeps a plain list of nodes. Units made by CreateUnit take a slot in the factory's table
// and a node in that list, so the two can be checked against one another. Deletion takes a unit
// out of the table at once, while the object itself is freed later through Qt's event handling.
// The computer cases need an open local computer whose emulator is stopped before a fake unit can
// answer. Wait hooks and PollRate outlive a single test, so whoever changes them puts them back.
class FakeEngine : public TRenderHost {
public:
    void RepaintNodes() override { ++Repaints; }
    void AddNode(THierarchical_Render* n) override { Nodes.append(n); }
    void RemoveNode(THierarchical_Render* n) override { Nodes.removeAll(n); }
    QList<THierarchical_Render*> Nodes;
    int Repaints = 0;
};

// Member order matters here: the engine and the sinks are declared before the factory, so they are
// built first and still exist while the factory is being destroyed. The groups are built on the
// factory and so go before it.
class FactoryTest : public ::testing::Test {
protected:
    FactoryTest() { factory.SetRenderEngine(&engine); }
    // A master with in-band children below it.
    TAbstractQelUnit* Child(TAbstractQelUnit* parent, TAbstractQelUnit* master, quint32 serial)
    {
        // The child comes from the factory, so it takes a table slot and counts in
        // Kova_Unit_Count. Parent is the unit directly above and master the one at the top; tests
        // also pass null, or a unit the factory does not hold.
        TAbstractQelUnit* c = factory.CreateUnit(utKova);
        c->SetIsInBandChild(true);
        c->SetParentQelUnit(parent);
        c->SetMasterIPQelUnit(master);
        c->SetInBandSerialNumber(serial);
        return c;
    }
    SinkRecorder sinks;
    FakeEngine engine;
    TUnit_Factory factory;
    TBackup_Groups groups {factory};
};

// Four codec types share one class, so the class name alone cannot tell them apart; the stored
// type is checked as well.
TEST_F(FactoryTest, CreatesEveryModelByType)
{
    struct Case {
        TQelUnitType Type;
        const char* Class;
    };
    const Case cases[] = {
        { utKova, "TKova" }, { utZenthar, "TDLite" }, { utTallisar, "TCassedoTallisar" },
        { utCassedo, "TCassedoTallisar" }, { utPellaro, "TCassedoTallisar" }, { utMivane, "TCassedoTallisar" },
        { utZentharNG, "TZentharNG" }, { utFerrowick, "TFerrowick" }, { utPewtraStreamIn, "TPewtraIn" },
        { utPewtraStreamOut, "TPewtraOut" }, { utKovaAoIP, "TKovaAoIP" }, { utBraidcaster, "TBraidcaster" },
    };
    // Set before any unit exists, so the BasicView check below shows that new units take the mode
    // over when they are created.
    factory.SetKovaView(true);
    for (const auto& c : cases) {
        TAbstractQelUnit* u = factory.CreateUnit(c.Type);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->metaObject()->className(), c.Class);
        EXPECT_EQ(u->QelUnitType(), c.Type);
        EXPECT_EQ(u->Kova_Factory(), &factory);
        EXPECT_TRUE(u->BasicView());
        EXPECT_EQ(u->Engine(), &engine);
    }
    EXPECT_EQ(factory.Kova_Unit_Count(), 12);
    EXPECT_EQ(engine.Nodes.size(), 12);
    // Neither 12 nor -1 names a model. Both give null and use up no slot, so the count stays at
    // 12.
    EXPECT_EQ(factory.CreateUnit(12), nullptr);
    EXPECT_EQ(factory.CreateUnit(-1), nullptr);
    EXPECT_EQ(factory.Kova_Unit_Count(), 12);
}

TEST_F(FactoryTest, FamilyDetails)
{
    // The cast is unchecked and relies on utZenthar producing a TDLite, which the test above
    // establishes.
    auto* dlite = static_cast<TDLite*>(factory.CreateUnit(utZenthar));
    EXPECT_FALSE(dlite->SupportsSip());
    // SIP support of this family hangs on the unit's feature word: it is off until bit 7 (0x80) is
    // set.
    dlite->FeatureWord = 0x80;
    EXPECT_TRUE(dlite->SupportsSip());
    EXPECT_FALSE(factory.CreateUnit(utFerrowick)->SupportsSip());
    EXPECT_EQ(factory.CreateUnit(utPellaro)->EmulatedSerialNumber(), "Emulated Pellaro");
    EXPECT_EQ(factory.CreateUnit(utKova)->GetFullBitmap(), "Kova Front Panel - 238x87.bmp");
    EXPECT_EQ(factory.CreateUnit(utZentharNG)->EmulatedSerialNumber(), "Emulated Zenthar Ombrell");
}

TEST_F(FactoryTest, TableHoldsAtMost800Units)
{
    // ASSERT stops at the first failed creation and prints its index, which tells at what size the
    // table refused.
    for (int i = 0; i < 800; ++i)
        ASSERT_NE(factory.CreateUnit(utKova), nullptr) << i;
    // The 801st request gives null and leaves the 800 existing units as they are.
    EXPECT_EQ(factory.CreateUnit(utKova), nullptr);
    EXPECT_EQ(factory.Kova_Unit_Count(), 800);
    factory.RemoveAllUnits();
    EXPECT_EQ(factory.Kova_Unit_Count(), 0);
    EXPECT_TRUE(engine.Nodes.isEmpty());
}

// The table holds first, master, a, b, grandchild and last, in that order. Deleting the master
// takes out four of the six, and whatever still refers to those four has to be cleared too.
TEST_F(FactoryTest, DeletingAMasterDeletesItsChildrenAndEverythingPointingAtThem)
{
    TComputer computer;
    TComputer_Factory computers;
    factory.SetComputerFactory(&computers);
    TAbstractQelUnit* first = factory.CreateUnit(utCassedo);
    TAbstractQelUnit* master = factory.CreateUnit(utKova);
    master->SetIPAddress("10.0.0.5");
    master->AttachToComputer(&computer, true);
    TAbstractQelUnit* a = Child(master, master, 1);
    TAbstractQelUnit* b = Child(master, master, 2);
    // The parent is a while the master is the top unit, so this one is reached two levels down.
    TAbstractQelUnit* grandchild = Child(a, master, 3);
    TAbstractQelUnit* last = factory.CreateUnit(utKova);
    last->SetMasterIPQelUnit(master); // a stale link elsewhere
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // without touching freed memory.
    QPointer<QObject> watch[] = { master, a, b, grandchild };
    // Makes the master the selected unit, so that the deletion also has a selection to clear.
    master->SetCurrentView(true);

    factory.DeleteUnit(master);
    EXPECT_EQ(factory.Kova_Unit_Count(), 2);
    EXPECT_EQ(factory.GetUnit(0), first);
    // The table closes its gaps: last moves from index 5 to index 1, and index 2 is then past the
    // end.
    EXPECT_EQ(factory.GetUnit(1), last);
    EXPECT_EQ(factory.GetUnit(2), nullptr);
    EXPECT_EQ(last->MasterIPQelUnit(), nullptr);
    EXPECT_EQ(factory.FindInBandChild(1), nullptr);
    EXPECT_EQ(factory.GetSelectedUnit(), nullptr);
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.5"), nullptr);
    EXPECT_EQ(engine.Nodes.size(), 2);
    // Alarms removed once for each unit freed, children before their parent.
    ASSERT_EQ(sinks.RemovedAlarmsOf.size(), 4);
    EXPECT_EQ(sinks.RemovedAlarmsOf.last(), static_cast<TAbstractQelUnit*>(master));
    EXPECT_EQ(sinks.RemovedAlarmsOf.indexOf(grandchild) < sinks.RemovedAlarmsOf.indexOf(a), true);
    // The units are freed by deferred deletion, and no event loop runs in this test. Without this
    // call the watched pointers would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& w : watch)
        EXPECT_TRUE(w.isNull());
}

TEST_F(FactoryTest, DeletingUnitsInAParentLoopEnds)
{
    // Made without a parent because b does not exist yet; the SetParentQelUnit call below closes
    // the loop a -> b -> a.
    TAbstractQelUnit* a = Child(nullptr, nullptr, 1);
    TAbstractQelUnit* b = Child(a, nullptr, 2);
    a->SetParentQelUnit(b);
    factory.DeleteUnit(a);
    EXPECT_EQ(factory.Kova_Unit_Count(), 0);
    // Two alarm removals for two units: the walk round the loop ends and handles neither unit
    // twice.
    EXPECT_EQ(sinks.RemovedAlarmsOf.size(), 2);
}

TEST_F(FactoryTest, DeletingAnUnknownUnitStillFreesItsChildren)
{
    // A local object that was not made by the factory, so it has no table slot. The count below
    // therefore covers only the child and the linked unit.
    TTestUnit stranger;
    TAbstractQelUnit* child = Child(&stranger, &stranger, 1);
    TAbstractQelUnit* linked = factory.CreateUnit(utKova);
    linked->SetMasterIPQelUnit(&stranger);
    factory.DeleteUnit(&stranger);
    EXPECT_EQ(factory.Kova_Unit_Count(), 1);
    EXPECT_EQ(factory.GetUnit(0), linked);
    EXPECT_EQ(linked->MasterIPQelUnit(), nullptr);
    EXPECT_TRUE(sinks.RemovedAlarmsOf.contains(child));
    // Null is accepted; the test only needs this call to return.
    factory.DeleteUnit(nullptr);
}

TEST_F(FactoryTest, DeletingTheLastUnitOfABranchResetsTheBranch)
{
    TTestUnit branch;
    // Any state other than 3 would do here, so that the change made by the deletion can be seen.
    branch.SetAlarmState(7);
    TAbstractQelUnit* u = factory.CreateUnit(utKova);
    // u is the only unit below the branch, so deleting it leaves the branch empty and its state
    // goes from 7 to 3.
    u->SetParentNode(&branch);
    u->SetParentId(3);
    factory.DeleteUnit(u);
    EXPECT_EQ(branch.GetAlarmState(), 3);
}

TEST_F(FactoryTest, Lookups)
{
    TAbstractQelUnit* a = factory.CreateUnit(utKova);
    a->SetIPAddress("10.0.0.5");
    a->SetSerialNumber("M123");
    TAbstractQelUnit* b = factory.CreateUnit(utKova);
    b->SetIPAddress("10.0.0.6");
    EXPECT_EQ(factory.FindUnitByIPAddress("10.0.0.6"), b);
    EXPECT_EQ(factory.FindUnitByIPAddress("010.0.0.6"), nullptr);
    EXPECT_EQ(factory.FindUnitMatchingIPAddress(" 010.000.000.005 "), a);
    EXPECT_EQ(factory.FindUnitMatchingIPAddress(""), nullptr);
    EXPECT_TRUE(factory.IPAddressInUse("10.0.0.6"));
    EXPECT_FALSE(factory.IPAddressInUse("10.0.0.7"));
    EXPECT_EQ(factory.FindUnitByNormalisedIPAddress("010.000.000.005"), a);
    EXPECT_EQ(factory.FindUnitBySerialNumber("M123"), a);
    EXPECT_EQ(factory.FindUnitBySerialNumber("m123"), nullptr);
    // Only text with four numeric parts is rewritten. Blanks may separate the parts, as in "1 2 3
    // 4", but three parts come back unchanged, zeros included.
    EXPECT_EQ(TUnit_Factory::NormaliseAddressText("010.001.002.003"), "10.1.2.3");
    EXPECT_EQ(TUnit_Factory::NormaliseAddressText("10.1 .2"), "10.1 .2");
    EXPECT_EQ(TUnit_Factory::NormaliseAddressText("010.001.002"), "010.001.002");
    EXPECT_EQ(TUnit_Factory::NormaliseAddressText("1 2 3 4"), "1.2.3.4");

    TAbstractQelUnit* c1 = Child(a, a, 7);
    TAbstractQelUnit* c2 = Child(c1, a, 8);
    EXPECT_EQ(factory.FindInBandChild(8), c2);
    EXPECT_EQ(factory.FirstChildOf(a), c1);
    // The caller keeps the position between calls, and each walk has to start from 0. Null marks
    // the end.
    int pos = 0;
    EXPECT_EQ(factory.NextInBandChild(a, pos), c1);
    // c2 sits below c1, not directly below a, yet it is returned: having a as its master is
    // enough.
    EXPECT_EQ(factory.NextInBandChild(a, pos), c2);
    EXPECT_EQ(factory.NextInBandChild(a, pos), nullptr);
    pos = 0;
    EXPECT_EQ(factory.NextInBandDescendant(a, pos), c1);
    EXPECT_EQ(factory.NextInBandDescendant(a, pos), c2);
    EXPECT_EQ(factory.NextInBandDescendant(a, pos), nullptr);
    b->SetParentId(4);
    // a, c1 and c2 still have the initial parent id 0; only b was moved to 4.
    EXPECT_EQ(factory.CountUnitsWithParentId(0), 3);
    EXPECT_EQ(factory.CountUnitsWithParentId(4), 1);
}

TEST_F(FactoryTest, StaggerPollsSpreadsThePhases)
{
    factory.StaggerPolls(); // no units: nothing
    for (int i = 0; i < 4; ++i)
        factory.CreateUnit(utKova);
    factory.StaggerPolls();
    // With four units the phases lie two apart: PollRate + 0, 2, 4 and 6.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(factory.GetUnit(i)->PollCountdown(), PollRate + 2 * i);
    for (int i = 0; i < 21; ++i)
        factory.CreateUnit(utKova);
    factory.StaggerPolls();
    // With 25 units the step is one and the phases repeat after ten: index 9 gets 9, index 10
    // starts again at 0 and index 24 gets 4.
    EXPECT_EQ(factory.GetUnit(9)->PollCountdown(), PollRate + 9);
    EXPECT_EQ(factory.GetUnit(10)->PollCountdown(), PollRate + 0);
    EXPECT_EQ(factory.GetUnit(24)->PollCountdown(), PollRate + 4);
    // PollRate is a global, so it is restored for the tests that run later.
    const int saved = PollRate;
    PollRate = 0; // no poll period: left alone, no division by zero
    factory.StaggerPolls();
    PollRate = saved;
}

TEST_F(FactoryTest, SelectNextUnitFollowsTheTextKeys)
{
    TAbstractQelUnit* a = factory.CreateUnit(utKova);
    // Both keys fit 100 * y + x: 100 * 10 + 150 = 1150 here and 100 * 11 + 0 = 1100 for b. So b
    // comes first although it lies lower.
    a->SetBounds(150, 10, 10, 10); // key 1150
    TAbstractQelUnit* b = factory.CreateUnit(utKova);
    b->SetBounds(0, 11, 10, 10); // key 1100
    EXPECT_FALSE(factory.SelectNextUnit(false)); // nothing drawn
    a->SetDrawnInView(true);
    b->SetDrawnInView(true);
    // With nothing selected, the step goes to the lowest key. From a, the highest, the next step
    // wraps round to b.
    EXPECT_TRUE(factory.SelectNextUnit(false));
    EXPECT_EQ(factory.GetSelectedUnit(), b);
    EXPECT_TRUE(factory.SelectNextUnit(false));
    EXPECT_EQ(factory.GetSelectedUnit(), a);
    EXPECT_TRUE(factory.SelectNextUnit(false));
    EXPECT_EQ(factory.GetSelectedUnit(), b);
    // True steps backwards, and from the first unit that wraps to the last.
    EXPECT_TRUE(factory.SelectNextUnit(true));
    EXPECT_EQ(factory.GetSelectedUnit(), a);
    b->SetDrawnInView(false);
    EXPECT_FALSE(factory.SelectNextUnit(false)); // one unit, selected
}

TEST_F(FactoryTest, CanAddUnitWarnsAtTheViewLimit)
{
    for (int i = 0; i < 199; ++i)
        factory.CreateUnit(utKova);
    // At 199 units one more still fits; the 200th fills the view and the next check refuses.
    EXPECT_TRUE(factory.CanAddUnit(0, true));
    factory.CreateUnit(utKova);
    EXPECT_FALSE(factory.CanAddUnit(0, true));
    ASSERT_EQ(sinks.Messages.size(), 1);
    EXPECT_EQ(sinks.Messages[0],
        "A maximum number of units (200), supported by the NMS in a single view has been reached.\r\n"
        "You have to use hierarchical views to control more units");
    // Moves all 200 units below one parent id, which brings up the other wording of the limit.
    for (int i = 0; i < 200; ++i)
        factory.GetUnit(i)->SetParentId(5);
    EXPECT_FALSE(factory.CanAddUnit(5, true));
    EXPECT_TRUE(sinks.Messages[1].startsWith("A maximum number of units per hierarchical object (200)"));
    // With false the answer is the same but no message is shown, so the count stays at two.
    EXPECT_FALSE(factory.CanAddUnit(5, false));
    EXPECT_EQ(sinks.Messages.size(), 2);
}

TEST_F(FactoryTest, BackupGroups)
{
    EXPECT_TRUE(groups.AddAutoBackupGroup(3, "Main"));
    EXPECT_FALSE(groups.AddAutoBackupGroup(3, "Again"));
    EXPECT_FALSE(groups.AddAutoBackupGroup(-1, "Bad"));
    EXPECT_TRUE(groups.AutoBackupGroupExists(3));
    EXPECT_EQ(groups.GetAutoBackupGroupName(3), "Main");
    EXPECT_EQ(groups.AutoBackupGroupLine(0), "3=Main");
    // A group can exist by number and name alone; its object is null until one is set.
    EXPECT_EQ(groups.GetAutoBackupGroup(3), nullptr);
    // Ownership passes to the groups with the set call, so the test deletes none of these objects
    // and must not use this pointer once it is replaced.
    auto* group = new TBackupGroup;
    groups.SetAutoBackupGroupObject(3, group);
    EXPECT_EQ(groups.GetAutoBackupGroup(3), group);
    EXPECT_EQ(group->PrimaryPreset, 1);
    groups.SetAutoBackupGroupObject(3, new TBackupGroup); // frees the first
    groups.SetAutoBackupGroupObject(9, new TBackupGroup); // unknown number: freed
    auto* kova = static_cast<TKova*>(factory.CreateUnit(utKova));
    kova->SetAutoBackupGroup(3);
    groups.DeleteAutoBackupGroup(3);
    // Deleting a group also reaches the units that belonged to it and sets their number to -1, so
    // none keeps a number that no longer exists.
    EXPECT_EQ(kova->AutoBackupGroup(), -1);
    EXPECT_FALSE(groups.AutoBackupGroupExists(3));
    EXPECT_EQ(groups.GetAutoBackupGroupName(3), "");
    groups.DeleteAutoBackupGroup(42);
    groups.AddAutoBackupGroup(1, "A");
    groups.ClearAutoBackupGroups();
    EXPECT_EQ(groups.AutoBackupGroupCount(), 0);
}

TEST_F(FactoryTest, ViewModeAndAutoClearReachEveryUnit)
{
    TAbstractQelUnit* a = factory.CreateUnit(utKova);
    TAbstractQelUnit* b = factory.CreateUnit(utCassedo);
    // The units already exist here, so the setting has to be passed on to them, unlike in the
    // creation test, where it is set first.
    factory.SetKovaView(true);
    EXPECT_TRUE(a->BasicView() && b->BasicView());
    factory.SetAutoClearAlarms(true);
    EXPECT_TRUE(a->AutoClearAlarms() && b->AutoClearAlarms());
    factory.SetUserAccessLevel(utAdmin);
    EXPECT_EQ(a->UserAccessLevel(), utAdmin);
}

// ---- Computer factory -------------------------------------------------------

class ComputerFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterPrivateNetwork();
        QByteArray message;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without an open
        // computer.
        ASSERT_TRUE(OpenLocalComputer(computers, message)) << message.constData();
        computers.GetComputer()->StopEmulator(); // the fake unit takes port 7777 of its address
    }
    SinkRecorder sinks;
    TComputer_Factory computers;
};

TEST_F(ComputerFactoryTest, DetectUnitTypeAsksTheUnitItsSerial)
{
    TFakeUnit fake("127.0.0.7", "F1234567");
    ASSERT_TRUE(fake.Bound());
    // Starts as a type other than the expected one, so the check below proves that the call wrote
    // its answer.
    TQelUnitType type = utKova;
    EXPECT_TRUE(computers.DetectUnitType("127.0.0.7", type));
    EXPECT_EQ(type, utCassedo);
    EXPECT_GE(fake.Requests.size(), 2);
    EXPECT_EQ(computers.GetComputer()->FindUnitByIPAddress("127.0.0.7"), nullptr); // the probe is gone
}

TEST_F(ComputerFactoryTest, DetectUnitTypeGivesUpWhenNothingAnswers)
{
    // The hook runs at the steps of a wait and lets Qt handle its pending events meanwhile. It is
    // global, hence the reset right after the call.
    platform::TWaitHelper::SetStepHook([](int) { QCoreApplication::processEvents(); });
    TQelUnitType type = utBraidcaster;
    EXPECT_FALSE(computers.DetectUnitType("127.0.0.8", type));
    platform::TWaitHelper::SetStepHook(nullptr);
    // On failure the caller's variable keeps the value it came with.
    EXPECT_EQ(type, utBraidcaster);
    EXPECT_TRUE(computers.GetComputer()->EmulatorRunning()); // opened again
}

} // namespace

namespace {

// A unit can be deleted from code that runs inside a wait, while callers further up the stack may
// still be using it. It leaves the table at once, but the object has to survive until the wait is
// over.
TEST_F(FactoryTest, UnitDeletedDuringAWaitIsFreedAfterwards)
{
    TAbstractQelUnit* u = factory.CreateUnit(utKova);
    QPointer<QObject> watch(u);
    bool stillThereDuringWait = false;
    platform::TWaitHelper::SetStepHook([&](int) {
        factory.DeleteUnit(u);
        stillThereDuringWait = !watch.isNull();
    });
    platform::TWaitOptions o;
    // One step is enough, and it keeps the hook from passing the same pointer to DeleteUnit twice.
    o.MaxSteps = 1;
    platform::TWaitHelper::Until([] { return false; }, o);
    platform::TWaitHelper::SetStepHook(nullptr);
    EXPECT_TRUE(stillThereDuringWait);
    EXPECT_EQ(factory.Kova_Unit_Count(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.isNull());
}

TEST(NodeTest, FlashCycleAlternatesHalfCycles)
{
    THierarchical_Render node;
    QList<int> phases;
    // The phase is read after the tick, so the list starts with the state after tick 1. Ticks 5 to
    // 9 give 1, ticks 10 to 13 give 0, and two cycles of nine make 18.
    for (int i = 0; i < 18; ++i) {
        node.Tick();
        phases.append(node.FlashPhase());
    }
    // TickRate 100: phase 1 for five ticks, 0 for four, repeating.
    EXPECT_EQ(phases, (QList<int> { 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1 }));
}

} // namespace
