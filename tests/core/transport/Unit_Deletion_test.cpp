// A unit deleted while its own code waits (a wait, a pause, a single pump,
// a running operation) stays allocated until that code has returned, and
// the code stops at the wait instead of going on with the next step.
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "Unit_Test_Support.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::TWaitHelper;

class UnitDeletionTest : public ::testing::Test {
protected:
    ~UnitDeletionTest() override { TWaitHelper::SetStepHook(nullptr); }
    SinkRecorder sinks;
    TUnit_Factory factory;
};

struct DeletionCase {
    const char* Wait;
    bool DeleteFromEvent; // false: from the first step of a wait or pause
    std::function<bool(TKova&)> Run;
    int Steps; // steps run in all: none after the deletion
};

TEST_F(UnitDeletionTest, UnitDeletedDuringEachKindOfWaitOutlivesItsCodeAndStopsIt)
{
    const DeletionCase cases[] = {
        { "Until (identity wait)", false, [](TKova& k) { return k.WaitForIdentity(false); }, 1 },
        { "ProcessMessages (identity request)", true, [](TKova& k) { return k.WaitForIdentity(false); }, 0 },
        { "Pause (clock relock)", false, [](TKova& k) { k.RelockClockSource(7); return false; }, 1 },
        { "ProcessMessages (clock relock)", true, [](TKova& k) { k.RelockClockSource(7); return false; }, 0 },
        { "operation guard (stream table upload)", false, [](TKova& k) { return k.UploadStreamTable(7) == TKova_Upload_Outcome::Sent; }, 1 },
        { "operation guard (commit)", false, [](TKova& k) { return k.CommitConfiguration(9, false).Sent; }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Wait);
        factory.SetUserAccessLevel(utAdmin); // its commit and restore run
        auto* unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("10.0.0.5"); // not emulated: a commit may start
        QPointer<QObject> watch(unit);
        int steps = 0;
        TWaitHelper::SetStepHook([&](int) {
            if (++steps == 1 && !c.DeleteFromEvent)
                factory.DeleteUnit(unit);
        });
        if (c.DeleteFromEvent)
            QTimer::singleShot(0, &factory, [&] { factory.DeleteUnit(unit); });

        EXPECT_FALSE(c.Run(*unit));
        TWaitHelper::SetStepHook(nullptr);
        EXPECT_EQ(steps, c.Steps);
        EXPECT_EQ(factory.Kova_Unit_Count(), 0);
        EXPECT_FALSE(watch.isNull()) << "freed while its code ran";
        EXPECT_TRUE(ProcessUntil([&] { return watch.isNull(); })) << "never freed";
    }
}

TEST_F(UnitDeletionTest, RunningOperationKeepsADeletedUnitUntilItEnds)
{
    TAbstractQelUnit* unit = factory.CreateUnit(utKova);
    QPointer<QObject> watch(unit);
    {
        platform::TOperationGuard guard(unit, "Transfer");
        factory.DeleteUnit(unit);
        QCoreApplication::processEvents();
        EXPECT_FALSE(watch.isNull());
        EXPECT_TRUE(unit->Destroying());
    }
    EXPECT_TRUE(ProcessUntil([&] { return watch.isNull(); }));
}

TEST_F(UnitDeletionTest, IdleUnitIsFreedAtOnce)
{
    QPointer<QObject> watch(factory.CreateUnit(utKova));
    factory.DeleteUnit(factory.GetUnit(0));
    EXPECT_TRUE(watch.isNull());
}

} // namespace
