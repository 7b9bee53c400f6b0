// The shared wait: bounded, cancellable and guarded against re-entry.
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::TWaitHelper;
using platform::TWaitOptions;
using platform::TWaitResult;

// Checks the shared wait on a manual clock, so no real time needs to pass except in the last test,
// which skips the fixture. The fixture's step hook counts a step, advances the clock by its length
// and runs onStep, where a test acts in mid-wait. The hook captures the fixture, so the destructor
// must clear it before the members go.
class WaitHelperTest : public ::testing::Test {
protected:
    WaitHelperTest()
    {
        // Steps advance the manual clock instead of sleeping.
        TWaitHelper::SetStepHook([this](int ms) {
            ++steps;
            clock.Advance(quint64(ms));
            if (onStep)
                onStep();
        });
    }
    ~WaitHelperTest() override { TWaitHelper::SetStepHook(nullptr); }
    platform::ScopedManualClock clock { 0 };
    int steps = 0;
    std::function<void()> onStep;
};

TEST_F(WaitHelperTest, EndsWhenDoneOrAtTheDeadline)
{
    int calls = 0;
    TWaitOptions o;
    o.TimeoutMs = 100;
    o.StepMs = 10;
    // The condition is tested before the first step: false, step, false, step, true makes two
    // steps and 20 ms. The next wait takes 100 / 10 = 10 steps, ending at 120.
    EXPECT_EQ(TWaitHelper::Until([&] { return ++calls == 3; }, o), TWaitResult::Done);
    EXPECT_EQ(steps, 2);
    steps = 0;
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::TimedOut);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(clock.clock().Now(), 120u);
}

TEST_F(WaitHelperTest, StepLimitBoundsAWaitEvenWhenTheClockStands)
{
    // The clock stands still under this hook, so only the step limit can end the wait: 1000 / 10
    // steps plus one.
    TWaitHelper::SetStepHook([this](int) { ++steps; });
    TWaitOptions o;
    o.TimeoutMs = 1000;
    o.StepMs = 10;
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::TimedOut);
    EXPECT_EQ(steps, 101);
    steps = 0;
    o.TimeoutMs = 0;
    o.MaxSteps = 200;
    o.MinSteps = 7;
    int tested = 0;
    EXPECT_EQ(TWaitHelper::Until([&] { return ++tested > 0; }, o), TWaitResult::Done);
    EXPECT_EQ(steps, 7); // the condition is first tested after MinSteps
}

TEST_F(WaitHelperTest, SameOwnerAndOperationCannotWaitTwice)
{
    int owner = 0;
    TWaitOptions o;
    o.TimeoutMs = 50;
    o.Owner = &owner;
    o.Operation = "Probe";
    // Each starts as the opposite of the expected result, so a nested wait that never ran fails
    // the test.
    TWaitResult inner = TWaitResult::Done;
    TWaitResult other = TWaitResult::Busy;
    bool once = false;
    onStep = [&] {
        if (once)
            return;
        once = true;
        inner = TWaitHelper::Until([] { return true; }, o);
        TWaitOptions p = o;
        p.Operation = "Other";
        other = TWaitHelper::Until([] { return true; }, p);
    };
    TWaitHelper::Until([] { return false; }, o);
    EXPECT_EQ(inner, TWaitResult::Busy);
    EXPECT_EQ(other, TWaitResult::Done);
    EXPECT_FALSE(TWaitHelper::IsWaiting(&owner, "Probe"));
    EXPECT_EQ(TWaitHelper::ActiveWaits(), 0);
}

TEST_F(WaitHelperTest, CancelEndsTheWaitsOfAnOwner)
{
    int owner = 0;
    int stranger = 0;
    TWaitOptions o;
    o.TimeoutMs = 1000;
    o.Owner = &owner;
    onStep = [&] {
        TWaitHelper::Cancel(&stranger);
        if (steps == 3)
            TWaitHelper::Cancel(&owner);
    };
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::Cancelled);
    // No further step ran after the owner's cancel, and cancelling the stranger on each step ended
    // nothing.
    EXPECT_EQ(steps, 3);
}

TEST(WaitHelperRealTime, EventsRunDuringAStep)
{
    bool fired = false;
    // A zero timer fires only from the event loop, so the condition can turn true only if a step
    // handles events.
    QTimer::singleShot(0, [&] { fired = true; });
    TWaitOptions o;
    o.TimeoutMs = 500;
    o.StepMs = 2;
    EXPECT_EQ(TWaitHelper::Until([&] { return fired; }, o), TWaitResult::Done);
}

} // namespace
