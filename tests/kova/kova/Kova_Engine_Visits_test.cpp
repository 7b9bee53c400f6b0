// The engine's tick visits a rack only when it has something due. Racks
// added the way New Unit adds them, each behind a fake rack on its own
// loopback address, ticked by the hierarchy's engine on the manual clock:
// an idle rack is left alone yet polls on time, a request or a reply
// re-arms it at once, and a rack taken out while due leaves nothing behind.
#include "Fake_Kova_Rack.h"
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr quint8 StatusRequest = 2;
constexpr quint8 CardResultRequest = 13;

class KovaEngineVisits : public ::testing::Test {
protected:
    struct TRack {
        explicit TRack(const QByteArray& address) : Socket(address, "Rack Kova") { }
        TFakeUnit Socket;
        TFakeKovaRack Rack;
        TKova* Unit = nullptr;
        // The engine tick on which each request of a type reached the rack.
        std::map<quint8, std::vector<quint64>> Ticks;
        // The status replies report slot 3 empty.
        bool Slot3Out = false;
    };

    void SetUp() override
    {
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        session.ComputerFactory()->GetComputer()->StopEmulator(); // the racks' port stays free for the fakes
        platform::TWaitHelper::SetStepHook([this](int ms) {
            clock.Advance(quint64(ms));
            Settle();
        });
    }
    void TearDown() override { platform::TWaitHelper::SetStepHook(nullptr); }

    THierarchy_Nodes& Engine() { return *session.Model(); }

    TRack& AddRack(const QByteArray& address)
    {
        racks.push_back(std::make_unique<TRack>(address));
        TRack& r = *racks.back();
        EXPECT_TRUE(r.Socket.Bound());
        r.Rack.Serve(r.Socket);
        for (quint8 type : { StatusRequest, CardResultRequest })
            r.Socket.ReplyHooks[type] = [this, &r, type](const QByteArray& request) {
                r.Ticks[type].push_back(Engine().TickCount());
                QByteArray reply = r.Rack.Answer(request);
                // Ten card records after the header; a record's second byte
                // says whether the slot holds a card.
                const qsizetype record = (reply.size() - FrameHeaderSize) / 10;
                if (type == StatusRequest && r.Slot3Out && record > 1)
                    reply[FrameHeaderSize + 3 * record + 1] = 0;
                if (!reply.isEmpty())
                    r.Socket.Send(reply);
            };
        const TUser_Type level = CurrentUserLevel;
        CurrentUserLevel = utAdmin;
        // The racks are an administrator's: the card requests reach them.
        session.UnitFactory()->SetUserAccessLevel(utAdmin);
        QByteArray error;
        r.Unit = qobject_cast<TKova*>(AddNewUnit(*session.UnitFactory(), session.ComputerFactory(), utKova, address,
            nullptr, nullptr, 958, 700, &error));
        CurrentUserLevel = level;
        EXPECT_NE(r.Unit, nullptr) << error.constData();
        return r;
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    void Tick()
    {
        clock.Advance(quint64(TickRate));
        Engine().TimerTick();
        Settle();
    }
    bool Idle(const TRack& r) { return Engine().NodeDueTick(r.Unit) > Engine().TickCount() + 1; }
    // Ticks until the rack has read its configuration and sleeps between
    // its polls (60 s of ticks at most).
    bool RunUntilIdle(const TRack& r)
    {
        for (int i = 0; i < 600; ++i) {
            if (r.Unit->CanOpenView() && Idle(r))
                return true;
            Tick();
        }
        return false;
    }
    // Polls on time: each one PollRate ticks after the one before.
    static void ExpectPollsOnTime(const std::vector<quint64>& ticks, size_t from)
    {
        ASSERT_GT(ticks.size(), from + 2);
        for (size_t i = from + 1; i < ticks.size(); ++i)
            EXPECT_EQ(ticks[i] - ticks[i - 1], quint64(PollRate)) << "poll " << i;
    }

    TempProgramFolders folders;
    platform::ScopedManualClock clock { 50000 };
    TestSession session { utAdmin };
    std::vector<std::unique_ptr<TRack>> racks;
};

TEST_F(KovaEngineVisits, IdleRackIsLeftAloneBetweenItsPollsAndPollsOnTime)
{
    TRack& r = AddRack("127.0.0.51");
    ASSERT_NE(r.Unit, nullptr);
    ASSERT_TRUE(RunUntilIdle(r));
    const size_t from = r.Ticks[StatusRequest].size();
    const int ticks = 10 * PollRate;
    int visits = 0;
    for (int i = 0; i < ticks; ++i) {
        visits += Idle(r) ? 0 : 1;
        Tick();
    }
    ExpectPollsOnTime(r.Ticks[StatusRequest], from);
    EXPECT_EQ(r.Ticks[StatusRequest].size() - from, size_t(ticks / PollRate)) << "one status request a poll";
    // The watchdog's poll and the half-cycles of the node's alarm flash.
    const int flashHalfCycle = 500 / TickRate;
    EXPECT_LE(visits, ticks / PollRate + ticks / flashHalfCycle) << "visits in " << ticks << " ticks";
    EXPECT_GT(r.Unit->AliveDeadline(), platform::GetTickCount64()) << "its replies keep it alive";
}

TEST_F(KovaEngineVisits, RequestReArmsAnIdleRack)
{
    TRack& r = AddRack("127.0.0.52");
    ASSERT_NE(r.Unit, nullptr);
    ASSERT_TRUE(RunUntilIdle(r));

    // A card reprogrammed: its result is asked for 100 ticks later, counted
    // from the request even while the rack had nothing else to do.
    const quint64 reprogrammed = Engine().TickCount();
    r.Unit->ReprogramCard(4);
    for (int i = 0; i < 100; ++i)
        Tick();
    ASSERT_FALSE(r.Ticks[CardResultRequest].empty());
    EXPECT_EQ(r.Ticks[CardResultRequest].front(), reprogrammed + 100);
    r.Unit->SetCardResultPoll(4, 0);
    ASSERT_TRUE(RunUntilIdle(r));

    // The fast status of an upgrade: a status request on every tick from
    // the next one, then back to the poll's pace.
    const size_t before = r.Ticks[StatusRequest].size();
    const quint64 fast = Engine().TickCount();
    r.Unit->SetFastStatus(true);
    for (int i = 0; i < 5; ++i)
        Tick();
    const std::vector<quint64>& status = r.Ticks[StatusRequest];
    for (quint64 tick = fast + 1; tick <= fast + 5; ++tick)
        EXPECT_NE(std::find(status.begin() + std::ptrdiff_t(before), status.end(), tick), status.end())
            << "no status request on tick " << tick - fast << " after the switch";
    r.Unit->SetFastStatus(false);
    ASSERT_TRUE(RunUntilIdle(r));
    const size_t slow = status.size();
    for (int i = 0; i < 4 * PollRate; ++i)
        Tick();
    ExpectPollsOnTime(status, slow);
}

TEST_F(KovaEngineVisits, ReplyReArmsAnIdleRack)
{
    TRack& r = AddRack("127.0.0.56");
    ASSERT_NE(r.Unit, nullptr);
    ASSERT_TRUE(RunUntilIdle(r));
    ASSERT_TRUE(r.Unit->HasCard(3));
    // A card taken out: the status reply that reports it wakes the sleeping
    // rack for the next tick, whose card check lets the card's record go.
    r.Slot3Out = true;
    bool replied = false;
    for (int i = 0; i < 2 * PollRate && !replied; ++i) {
        clock.Advance(quint64(TickRate));
        Engine().TimerTick();
        const bool asleep = Idle(r);
        Settle();
        if (r.Unit->SlotPresence(3) != 0)
            continue;
        replied = true;
        EXPECT_TRUE(asleep) << "the poll's visit left the rack asleep";
        EXPECT_EQ(Engine().NodeDueTick(r.Unit), Engine().TickCount() + 1) << "re-armed by the reply";
        EXPECT_TRUE(r.Unit->HasCard(3));
    }
    ASSERT_TRUE(replied);
    Tick();
    EXPECT_FALSE(r.Unit->HasCard(3));
}

// A node of the tree that takes a unit out during its own tick, as a reply
// handler's deletion would under the engine.
class TRemovingNode : public THierarchical_Render {
public:
    std::function<void()> OnTick;
    void Tick() override
    {
        if (OnTick)
            std::exchange(OnTick, nullptr)();
    }
};

TEST_F(KovaEngineVisits, RackTakenOutWhileDueLeavesNothingBehind)
{
    TRack& first = AddRack("127.0.0.53");
    ASSERT_NE(first.Unit, nullptr);
    TRemovingNode remover;
    Engine().AddNode(&remover);
    TRack& second = AddRack("127.0.0.54");
    TRack& third = AddRack("127.0.0.55");
    ASSERT_NE(second.Unit, nullptr);
    ASSERT_NE(third.Unit, nullptr);
    ASSERT_TRUE(RunUntilIdle(first));
    ASSERT_TRUE(RunUntilIdle(third));
    const int nodes = Engine().NodeCount();

    // Woken, then deleted before the tick: the tick goes on without it.
    first.Unit->SetFastStatus(true);
    ASSERT_EQ(Engine().NodeDueTick(first.Unit), Engine().TickCount() + 1);
    session.UnitFactory()->DeleteUnit(first.Unit);
    // Woken, then deleted by a node the walk visits before it.
    second.Unit->SetFastStatus(true);
    remover.OnTick = [&] { session.UnitFactory()->DeleteUnit(second.Unit); };
    const size_t from = third.Ticks[StatusRequest].size();
    for (int i = 0; i < 4 * PollRate; ++i)
        Tick();
    EXPECT_EQ(Engine().NodeCount(), nodes - 2);
    EXPECT_EQ(Engine().IndexOfNode(&remover), nodes - 4);
    ExpectPollsOnTime(third.Ticks[StatusRequest], from);
    Engine().RemoveNode(&remover);
}

} // namespace
