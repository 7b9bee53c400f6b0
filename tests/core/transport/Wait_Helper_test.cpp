// The shared wait: bounded, cancellable and guarded against re-entry.
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::TWaitHelper;
using platform::TWaitOptions;
using platform::TWaitResult;

// Checks how a wait ends (condition met, time or steps used up, cancelled, refused as a repeat)
// and when actions tied to an owner or to running loops may run. The fixture replaces the sleep of
// each step with a hook that counts it and moves a manual clock, so results are exact and
// immediate. The later tests do without the fixture and use the real event loop, setting a hook
// only where they need one. The hook is shared by all waits, so whoever sets it must clear it.
class WaitHelperTest : public ::testing::Test {
protected:
    WaitHelperTest()
    {
        // Steps advance the manual clock instead of sleeping.
        TWaitHelper::SetStepHook([this](int ms) {
            ++steps;
            clock.Advance(quint64(ms));
            // Runs after the clock has moved, so a test's own code sees the time at the end of the
            // step.
            if (onStep)
                onStep();
        });
    }
    // The hook captures this fixture and is cleared before its members are destroyed, so no later
    // wait can call into a dead object.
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
    EXPECT_EQ(TWaitHelper::Until([&] { return ++calls == 3; }, o), TWaitResult::Done);
    // The condition is tested before each step: false, step, false, step, true makes three calls
    // but two steps.
    EXPECT_EQ(steps, 2);
    steps = 0;
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::TimedOut);
    EXPECT_EQ(steps, 10);
    // 20 ms from the first wait and 100 ms from the second.
    EXPECT_EQ(clock.clock().Now(), 120u);
}

TEST_F(WaitHelperTest, StepLimitBoundsAWaitEvenWhenTheClockStands)
{
    // This hook leaves the clock where it is, so the deadline is never reached and only the step
    // limit can end the wait.
    TWaitHelper::SetStepHook([this](int) { ++steps; });
    TWaitOptions o;
    o.TimeoutMs = 1000;
    o.StepMs = 10;
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::TimedOut);
    // The limit follows from the timeout when none is set: 1000 / 10 steps and one more.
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
    TWaitResult inner = TWaitResult::Done;
    TWaitResult other = TWaitResult::Busy;
    bool once = false;
    // The outer wait goes on stepping after the first probe, and without this flag each step would
    // start the inner waits again.
    onStep = [&] {
        if (once)
            return;
        once = true;
        // The outer wait has the same owner and operation and is still running, so this one is
        // refused although its condition is already true.
        inner = TWaitHelper::Until([] { return true; }, o);
        TWaitOptions p = o;
        // Changing the operation alone is enough: the same owner may wait for something else in
        // the meantime.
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
        // Cancelling another owner at every step must not disturb this wait, which goes on until
        // its own owner is cancelled in step 3.
        TWaitHelper::Cancel(&stranger);
        if (steps == 3)
            TWaitHelper::Cancel(&owner);
    };
    EXPECT_EQ(TWaitHelper::Until([] { return false; }, o), TWaitResult::Cancelled);
    EXPECT_EQ(steps, 3);
}

TEST(WaitHelperRealTime, EventsRunDuringAStep)
{
    bool fired = false;
    // No hook is set here, so the timer can only fire if the wait itself runs the event loop.
    QTimer::singleShot(0, [&] { fired = true; });
    TWaitOptions o;
    o.TimeoutMs = 500;
    o.StepMs = 2;
    EXPECT_EQ(TWaitHelper::Until([&] { return fired; }, o), TWaitResult::Done);
}

} // namespace

namespace {

// Release actions run from the event loop once every hold of the owner has
// ended, and wait again when the owner is held once more by then.
TEST(WaitHelperRelease, RunsOnlyWhenNothingHoldsTheOwner)
{
    using platform::TWaitHelper;
    int owner = 0;
    QObject context;
    int runs = 0;
    // Kept on the heap so that the test can end this hold at a chosen point, after the inner guard
    // is gone.
    auto hold = std::make_unique<platform::TOwnerHold>(&owner);
    {
        platform::TOperationGuard guard(&owner, "Upload");
        TWaitHelper::WhenReleased(&owner, &context, [&] { ++runs; });
        EXPECT_TRUE(TWaitHelper::IsHeld(&owner));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "the first hold still runs";
    hold.reset();
    EXPECT_EQ(runs, 0) << "runs from the event loop, not from the release";
    // The release is already due but has not run yet. A new hold taken before the loop comes round
    // puts it off again.
    platform::TOwnerHold again(&owner);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "held again before the loop came round";
    TWaitHelper::ProcessMessages(&owner); // a pump of the owner holds it too
    EXPECT_EQ(runs, 0);
}

TEST(WaitHelperRelease, EndsWithItsOwnerHoldAndNotWithoutItsContext)
{
    using platform::TWaitHelper;
    int owner = 0;
    int runs = 0;
    {
        // Declared before the hold, so it is destroyed after it: the release falls due while the
        // context lives, but the context is gone before the loop can run the action.
        QObject context;
        platform::TOwnerHold hold(&owner);
        TWaitHelper::WhenReleased(&owner, &context, [&] { ++runs; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "its context is gone";
    QObject context;
    // Nothing holds the owner now, so the action runs at the next pass of the event loop.
    TWaitHelper::WhenReleased(&owner, &context, [&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(TWaitHelper::IsHeld(&owner));
    EXPECT_EQ(TWaitHelper::PumpDepth(), 0);
}

// A modal loop (a box, dialog or menu) is a pump: releases wait until no
// modal loop is on the stack, and loop-end actions until no pump at all is.
TEST(WaitHelperRelease, ModalLoopsHoldBackReleasesAndLoopEndsWaitForEveryPump)
{
    using platform::TWaitHelper;
    int owner = 0;
    QObject context;
    int released = 0;
    int ended = 0;
    {
        platform::TModalLoopScope box;
        EXPECT_EQ(TWaitHelper::ModalDepth(), 1);
        EXPECT_EQ(TWaitHelper::PumpDepth(), 1);
        // No hold is placed on this owner; the open box alone keeps its release back.
        TWaitHelper::WhenReleased(&owner, &context, [&] { ++released; });
        TWaitHelper::WhenLoopsEnd(&context, [&] { ++ended; });
        {
            platform::TModalLoopScope nested;
            // Pumping messages inside a nested loop must not let either action through.
            TWaitHelper::ProcessMessages();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(released, 0) << "a box is still open";
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(released, 0) << "runs from the event loop, not from the scope's end";
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(ended, 1);

    // A plain wait of another owner lets a release through but not a loop end.
    TWaitHelper::SetStepHook([&](int) { QCoreApplication::processEvents(); });
    TWaitHelper::WhenReleased(&owner, &context, [&] { ++released; });
    TWaitHelper::WhenLoopsEnd(&context, [&] { ++ended; });
    // The pause has no owner and is no modal loop, but it does count as a pump, so the release
    // runs during it and the loop-end action has to wait.
    TWaitHelper::Pause(10, 2);
    TWaitHelper::SetStepHook(nullptr);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(ended, 1);
    // The first event loop pass with no pump left on the stack, so the second loop-end action can
    // run.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(TWaitHelper::ModalDepth(), 0);
}

// A pause of an owner ends after its running step when the owner's waits
// are cancelled.
TEST(WaitHelperRelease, CancelEndsAnOwnersPause)
{
    using platform::TWaitHelper;
    int owner = 0;
    int steps = 0;
    TWaitHelper::SetStepHook([&](int) {
        ++steps;
        EXPECT_TRUE(TWaitHelper::IsHeld(&owner));
        TWaitHelper::Cancel(&owner);
    });
    // A pause of 10 ms in steps of 5 needs more than one step, so a count of 1 shows that the
    // cancel cut it short.
    TWaitHelper::Pause(10, 5, &owner);
    TWaitHelper::SetStepHook(nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(TWaitHelper::IsHeld(&owner));
}

} // namespace
