// The listeners of every unit's status replies: told after the reply was
// handled, for every family, in order, and safely when one of them removes
// another.
#include "Unit_Test_Support.h"

#include "base/Unit_Status_Observers.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Each observer logs what a unit looked like at the moment it was told of a status reply, and the
// tests compare those logs. A test adds observers to the static list by hand, delivers frames to a
// unit, and reads the Seen entries. The list is shared by the units and outlasts a test, so an
// observer takes itself off it when destroyed.
struct Observer : IUnitStatusObserver {
    explicit Observer(std::function<void(TAbstractQelUnit&)> onStatus = {}) : OnStatus(std::move(onStatus)) { }
    ~Observer() override { TAbstractQelUnit::StatusObservers().Remove(this); }
    void UnitStatusReceived(TAbstractQelUnit& unit) override
    {
        // The values are taken before the callback runs, so an entry is not affected by what the
        // callback does to the unit.
        Seen.append({ &unit, unit.Status(), unit.ReplySeen() });
        if (OnStatus)
            OnStatus(unit);
    }
    struct Entry {
        TAbstractQelUnit* Unit;
        QByteArray Status;
        bool ReplySeen;
    };
    QList<Entry> Seen;
    std::function<void(TAbstractQelUnit&)> OnStatus;
};

class StatusObserversTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock { 50000 };
    SinkRecorder sinks;
    const QByteArray statusReply = Frame(2, QByteArray(40, '\0'));
};

TEST_F(StatusObserversTest, EveryFamilyTellsItsObserversAfterTheReplyWasHandled)
{
    for (TQelUnitType type : { utKova, utTallisar, utCassedo, utZenthar }) {
        SCOPED_TRACE(int(type));
        TTestUnit unit(nullptr, type);
        unit.Open("10.0.0.5");
        Observer first;
        Observer second;
        TAbstractQelUnit::StatusObservers().Add(&first);
        TAbstractQelUnit::StatusObservers().Add(&second);
        TAbstractQelUnit::StatusObservers().Add(&first); // once is enough
        Deliver(unit, statusReply);
        ASSERT_EQ(first.Seen.size(), 1);
        ASSERT_EQ(second.Seen.size(), 1);
        EXPECT_EQ(first.Seen[0].Unit, &unit);
        // This checks the text recorded during the call; reading the unit afterwards could not
        // tell whether observers ran before or after the reply was handled.
        EXPECT_EQ(first.Seen[0].Status, "Connected");
        EXPECT_EQ(unit.StatusReplies, 1);
        // Other replies are not status replies.
        Deliver(unit, Frame(1, QByteArray(8, '\0')));
        EXPECT_EQ(first.Seen.size(), 1);
        TAbstractQelUnit::StatusObservers().Remove(&first);
        Deliver(unit, statusReply);
        EXPECT_EQ(first.Seen.size(), 1);
        EXPECT_EQ(second.Seen.size(), 2);
    }
}

TEST_F(StatusObserversTest, AnObserverRemovedDuringTheTellingIsNotTold)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    Observer later;
    // The remover is added first and so told first; in the other order, later would already have
    // its entry when it is removed.
    Observer remover([&](TAbstractQelUnit&) { TAbstractQelUnit::StatusObservers().Remove(&later); });
    TAbstractQelUnit::StatusObservers().Add(&remover);
    TAbstractQelUnit::StatusObservers().Add(&later);
    Deliver(unit, statusReply);
    EXPECT_EQ(remover.Seen.size(), 1);
    EXPECT_TRUE(later.Seen.isEmpty());
    EXPECT_FALSE(TAbstractQelUnit::StatusObservers().Contains(&later));
}

} // namespace
