// Polling, the connection watchdog and the connection state, driven by a
// manual clock: every engine tick advances it by TickRate milliseconds.
#include "base/Computer.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Plays the far side of the connection for units whose outgoing frames are mostly captured in Sent
// instead of going out. A test ticks the units, looks at what they sent, delivers built replies or
// withholds them, and then reads the connection state (1 connected, 3 unreachable) and the
// recorded alarms and log records. In-band children send through their master, so their requests
// are looked for in the master's Sent. The last tests switch capturing off and poll a fake unit
// over real sockets.
QByteArray StatusReply()
{
    return Frame(2, QByteArray(40, '\0'), 40);
}

// The serial is cut or zero-filled to 10 bytes and followed by a zero, which gives the declared
// 11. A hop byte, added only when hop is not negative, lies beyond that length.
QByteArray IdentityReply(const QByteArray& serial = "M000001", int hop = -1)
{
    QByteArray p = serial.left(10);
    p.append(QByteArray(10 - p.size(), '\0'));
    p.append('\0');
    if (hop >= 0)
        p.append(char(hop));
    return Frame(0, p, 11);
}

// The type is byte 5 of a frame. For a frame wrapped with a serial the offset is 12, 8 of header
// and 4 of serial, so byte 17 is read. Frames too short for that are skipped.
int CountSent(const TTestUnit& unit, quint8 type, int wrappedOffset = 0)
{
    int n = 0;
    for (const auto& s : unit.Sent)
        if (s.Bytes.size() > 5 + wrappedOffset && quint8(s.Bytes[5 + wrappedOffset]) == type)
            ++n;
    return n;
}

class PollingTest : public ::testing::Test {
protected:
    // The clock moves first, so all units of a tick see the same time. The callback runs after
    // them and can answer what they sent in that very tick.
    void TickAll(std::initializer_list<TAbstractQelUnit*> units, int ticks,
        const std::function<void(int)>& each = nullptr)
    {
        for (int i = 0; i < ticks; ++i) {
            clock.Advance(quint64(TickRate));
            for (auto* u : units)
                u->Tick();
            if (each)
                each(i);
        }
    }
    // Base members are built before those of a derived fixture, so the units of InBandPollingTest
    // are already created under the manual clock.
    platform::ScopedManualClock clock { 100000 };
    SinkRecorder sinks;
};

TEST_F(PollingTest, SilentUnitIsMarkedUnreachableAfterTenSeconds)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.SetShortDescription("Studio");
    unit.SetAuthenticated(true);
    // 30 s of regular polls, answered.
    TickAll({ &unit }, 300, [&](int) {
        // Answers only when a status request went out, and clears Sent so that one request isn't
        // answered again on later ticks.
        if (CountSent(unit, 2) > 0) {
            Deliver(unit, StatusReply());
            unit.Sent.clear();
        }
    });
    EXPECT_EQ(unit.ConnectionState(), 1);
    EXPECT_EQ(unit.Status(), "Connected");
    // The time of the last of the 300 ticks, which the bounds below take as the time of the last
    // reply.
    const quint64 lastReply = clock.clock().Now();

    int lostAt = -1;
    TickAll({ &unit }, 200, [&](int i) {
        if (lostAt < 0 && unit.ConnectionState() == 3)
            lostAt = i;
    });
    ASSERT_GE(lostAt, 0);
    // The first poll more than 10 s after the last reply.
    const quint64 lostTick = lastReply + quint64(lostAt + 1) * quint64(TickRate);
    EXPECT_GT(lostTick, lastReply + 10000);
    EXPECT_LE(lostTick, lastReply + 11000);
    EXPECT_FALSE(unit.Active());
    EXPECT_TRUE(unit.ClientOpen()); // polling goes on
    EXPECT_EQ(unit.Status(), "Unreachable (Disconnected)");
    // The alarm state has a scale of its own: 1 for a lost unit, while the connection state says
    // 3.
    EXPECT_EQ(unit.GetAlarmState(), 1);
    EXPECT_FALSE(unit.Authenticated());
    EXPECT_GE(unit.ViewCloses, 1);
    // The silence goes on for many ticks after the loss, yet the alarm and the record must each
    // come once.
    ASSERT_EQ(sinks.Alarms.size(), 1u);
    EXPECT_EQ(sinks.Alarms[0].Slot, 9);
    EXPECT_EQ(sinks.Alarms[0].SlotName, "Connection");
    EXPECT_EQ(sinks.Alarms[0].Code, 35);
    EXPECT_EQ(sinks.Alarms[0].Text, "Unit disconnected");
    EXPECT_TRUE(sinks.Alarms[0].Raised);
    ASSERT_EQ(sinks.Records.size(), 1u);
    const TUnitEventRecord& r = sinks.Records[0];
    EXPECT_EQ(r.AlarmType, 32);
    EXPECT_EQ(r.UnitName, "Local Machine");
    EXPECT_EQ(r.IPAddress, "127.0.0.1");
    EXPECT_EQ(r.Source, "Studio");
    EXPECT_EQ(r.LogCategory, 1);
    EXPECT_EQ(r.CardID, 9);
    EXPECT_EQ(r.LogCode, 36);
    EXPECT_EQ(r.Description, "Connection Lost");
    EXPECT_EQ(r.Details,
        "Local Machine (127.0.0.1) has lost the connection to Studio (10.0.0.5) - The unit became unavailable.");
    EXPECT_GE(CountSent(unit, 0), 1); // an identity request at once
}

TEST_F(PollingTest, LostUnitComesBackThroughIdentityAndStatus)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    TickAll({ &unit }, 100, [&](int) { Deliver(unit, StatusReply()); });
    // 15 s of silence, well past the 10 s limit.
    TickAll({ &unit }, 150);
    ASSERT_EQ(unit.ConnectionState(), 3);

    // A status reply alone: the unit is not active yet, so no record.
    Deliver(unit, StatusReply());
    EXPECT_TRUE(unit.Active());
    EXPECT_EQ(sinks.Records.size(), 1u);
    // The reply alone only makes the unit active. The state goes back to 1 and the alarm is
    // cleared when the following ticks reach the next check.
    TickAll({ &unit }, 10);
    EXPECT_EQ(unit.ConnectionState(), 1);
    ASSERT_EQ(sinks.Alarms.size(), 2u);
    EXPECT_FALSE(sinks.Alarms[1].Raised);
    EXPECT_EQ(sinks.Alarms[1].Text, "Unit disconnected");

    // Lost again; this time an identity reply reactivates first.
    TickAll({ &unit }, 150);
    ASSERT_EQ(unit.ConnectionState(), 3);
    // The order matters: the identity reply makes the unit active, so the status reply then finds
    // it active and the success is recorded. The three records are two losses and this return.
    Deliver(unit, IdentityReply());
    Deliver(unit, StatusReply());
    ASSERT_EQ(sinks.Records.size(), 3u);
    EXPECT_EQ(sinks.Records[2].Description, "Connection successful");
    EXPECT_EQ(sinks.Records[2].Details, "Local Machine (127.0.0.1) has regained the connection to 10.0.0.5 CODEC "
                                        "(10.0.0.5).");
}

TEST_F(PollingTest, NoJudgementRightAfterActivationOrAfterAPause)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // 20 s without a reply would be enough for a loss, but a fresh unit must first have had its
    // regular polls.
    clock.Advance(20000); // the deadline of creation has long passed
    TickAll({ &unit }, 89);
    EXPECT_NE(unit.ConnectionState(), 3); // fewer than ten regular polls
    // 119 ticks in all, now enough polls without an answer.
    TickAll({ &unit }, 30);
    EXPECT_EQ(unit.ConnectionState(), 3);

    TTestUnit paused;
    paused.Open("10.0.0.6");
    TickAll({ &paused }, 100, [&](int) { Deliver(paused, StatusReply()); });
    // More than 60 s have passed since the last reply, but hardly any polls went unanswered in
    // that time, so ten more ticks must not mark the unit lost. A hundred further silent ticks do.
    clock.Advance(60000); // the program stood still for a minute
    TickAll({ &paused }, 10);
    EXPECT_NE(paused.ConnectionState(), 3);
    TickAll({ &paused }, 100);
    EXPECT_EQ(paused.ConnectionState(), 3);
}

TEST_F(PollingTest, NodeStateFollowsTheAlarmSummary)
{
    struct Case {
        TQelUnitType Type;
        quint8 Flags;
        quint8 State;
    };
    // The highest flag that counts decides. For utKova, 1 gives 5, 3 gives 6 through its bit 2,
    // and 4 gives 7 even alone. For utZenthar bit 4 doesn't count: 4 stays at 3, and 6 gives 6
    // through bit 2.
    const Case cases[] = {
        { utKova, 0, 3 }, { utKova, 1, 5 }, { utKova, 3, 6 }, { utKova, 7, 7 }, { utKova, 4, 7 },
        { utZenthar, 4, 3 }, { utZenthar, 6, 6 },
    };
    for (const auto& c : cases) {
        // A new unit for each case, so no state is carried from one to the next.
        TTestUnit unit(nullptr, c.Type);
        unit.Open("10.0.0.5");
        Deliver(unit, StatusReply());
        unit.CardStatus(9).StatusFlags = c.Flags;
        unit.Watchdog();
        EXPECT_EQ(unit.GetAlarmState(), c.State) << int(c.Type) << " " << int(c.Flags);
        // Alarms change only the alarm state; the unit stays connected.
        EXPECT_EQ(unit.ConnectionState(), 1);
    }
}

TEST_F(PollingTest, WatchdogAsksForTheConnectionStateWhenTheModelWantsIt)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.Watchdog();
    EXPECT_EQ(CountSent(unit, 42), 0);
    unit.PollsState = true;
    // Drops the status request of the first call, so the two frames below belong to the second:
    // status first, then type 42.
    unit.Sent.clear();
    unit.Watchdog();
    ASSERT_EQ(unit.Sent.size(), 2u);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 2);
    EXPECT_EQ(quint8(unit.Sent[1].Bytes[5]), 42);
    // A disabled watchdog sends nothing, so the count stays at 2.
    unit.SetWatchdogEnabled(false);
    unit.Watchdog();
    EXPECT_EQ(unit.Sent.size(), 2u);
}

TEST_F(PollingTest, TickCountsDownPollsAndFastPolls)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // The phase delays only the first poll. It comes after PollRate + 3 ticks, and the countdown
    // then restarts at plain PollRate.
    unit.SetPollPhase(3);
    EXPECT_EQ(unit.PollCountdown(), PollRate + 3);
    TickAll({ &unit }, PollRate + 2);
    EXPECT_EQ(CountSent(unit, 2), 0);
    TickAll({ &unit }, 1);
    EXPECT_EQ(CountSent(unit, 2), 1);
    EXPECT_EQ(unit.PollCountdown(), PollRate);
    EXPECT_EQ(unit.FastPollCountdown(), 1);
}

TEST_F(PollingTest, CardCheckQueuesNewCardsAndDropsRemovedOnes)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.CardStatus(1).Present = 5;
    unit.CardStatus(2).Present = 2; // never asked for
    unit.CardStatus(4).Present = 1;
    // The second call must not queue the same slots twice.
    unit.FastPoll();
    unit.FastPoll();
    EXPECT_EQ(unit.QueuedSlots(), (QList<int> { 1, 4 }));
    unit.ProcessRequestBatch();
    // Each card takes two requests, alarm bits (0x2c) and then configuration (3), so two cards
    // make four frames.
    ASSERT_EQ(unit.Sent.size(), 4u);
    // After the 5 leading bytes come the type, the length with its low byte first (0100 is 1) and
    // the slot. The configuration request declares length 0 although the slot follows.
    EXPECT_EQ(Hex(unit.Sent[0].Bytes), Hex(QByteArray::fromHex("4b4f564100 2c 0100 01")));
    EXPECT_EQ(Hex(unit.Sent[1].Bytes), Hex(QByteArray::fromHex("4b4f564100 03 0000 01")));
    EXPECT_EQ(quint8(unit.Sent[2].Bytes[8]), 4);
    EXPECT_TRUE(unit.QueuedSlots().isEmpty());

    unit.SetConfigurationBlock(1, std::make_unique<TCardConfigurationBlock>());
    // Slot 6 was never marked present here, so its block must go in the same check as that of slot
    // 1, whose card is taken out below.
    unit.SetConfigurationBlock(6, std::make_unique<TCardConfigurationBlock>());
    unit.CardStatus(1).Present = 0;
    unit.FastPoll();
    EXPECT_EQ(unit.Removed, (QList<int> { 1, 6 }));
    EXPECT_FALSE(unit.HasCard(1));
    EXPECT_FALSE(unit.HasCard(6));
}

TEST_F(PollingTest, StatusPollNeverWaitsBehindQueuedFetches)
{
    // The budget is static and shared by all units. The destructor puts the default back even when
    // a failed ASSERT leaves the test early.
    struct Budget {
        explicit Budget(int n) { TAbstractQelUnit::SetRequestBudget(n); }
        ~Budget() { TAbstractQelUnit::SetRequestBudget(TAbstractQelUnit::DefaultRequestBudget); }
    } budget(3);
    TTestUnit first;
    TTestUnit second;
    first.Open("10.0.0.5");
    second.Open("10.0.0.6");
    for (TTestUnit* u : { &first, &second })
        for (int slot : { 1, 2, 4 })
            u->CardStatus(slot).Present = 1;
    first.FastPoll();
    second.FastPoll();
    // Six fetches each; the budget of one tick lets three out.
    first.ProcessRequestBatch();
    second.ProcessRequestBatch();
    EXPECT_EQ(first.Sent.size(), 3u);
    EXPECT_EQ(first.QueuedRequests(), 3);
    EXPECT_TRUE(second.Sent.empty());
    EXPECT_EQ(second.QueuedRequests(), 6);
    // Cards whose requests still wait are not queued again.
    first.FastPoll();
    EXPECT_TRUE(first.QueuedSlots().isEmpty());

    // The polls fall due with the budget spent: they go out all the same.
    first.SetPollPhase(1 - PollRate);
    second.SetPollPhase(1 - PollRate);
    first.Sent.clear();
    // Ticked without moving the clock, so the budget is still spent and only the status requests
    // go out.
    first.Tick();
    second.Tick();
    ASSERT_EQ(first.Sent.size(), 1u);
    EXPECT_EQ(quint8(first.Sent[0].Bytes[5]), 2);
    ASSERT_EQ(second.Sent.size(), 1u);
    EXPECT_EQ(quint8(second.Sent[0].Bytes[5]), 2);

    // A tick later the budget is back: the first unit's queue empties in its
    // order (slot 2's configuration, then slot 4's alarm bits and configuration).
    first.Sent.clear();
    second.Sent.clear();
    // The first unit is ticked first and its three waiting requests take the whole budget again,
    // so the second has to wait.
    TickAll({ &first, &second }, 1);
    ASSERT_EQ(first.Sent.size(), 3u);
    EXPECT_EQ(Hex(first.Sent[0].Bytes), Hex(QByteArray::fromHex("4b4f564100 03 0000 02")));
    EXPECT_EQ(Hex(first.Sent[1].Bytes), Hex(QByteArray::fromHex("4b4f564100 2c 0100 04")));
    EXPECT_EQ(Hex(first.Sent[2].Bytes), Hex(QByteArray::fromHex("4b4f564100 03 0000 04")));
    EXPECT_EQ(first.QueuedRequests(), 0);
    EXPECT_TRUE(second.Sent.empty());
    // Six waiting requests at three a tick need two ticks.
    TickAll({ &first, &second }, 2);
    EXPECT_EQ(second.Sent.size(), 6u);
    EXPECT_EQ(second.QueuedRequests(), 0);

    // A unit that closes its client drops what still waited.
    first.FastPoll();
    first.ProcessRequestBatch();
    EXPECT_GT(first.QueuedRequests(), 0);
    first.SetActive(false);
    EXPECT_EQ(first.QueuedRequests(), 0);
}

TEST_F(PollingTest, ConnectionStateTiming)
{
    double now = 45000.0;
    const auto saved = TAbstractQelUnit::DateTimeNow;
    // The lambda refers to the local now, so the saved function must be put back before the test
    // returns. The checks here are all EXPECT, which don't leave early.
    TAbstractQelUnit::DateTimeNow = [&] { return now; };
    // Times are in days, so one second is 1/86400.
    const double second = 1.0 / 86400.0;
    TTestUnit unit;
    auto state = [&](quint8 active) { Deliver(unit, Frame(42, QByteArray(1, char(active)))); };

    // A timed connection reported within 32 s schedules its end once.
    unit.SetTimedConnection(now - 10 * second, 60);
    state(1);
    EXPECT_NEAR(unit.AutoDisconnectTime(), now + 60 * second, 1e-9);
    EXPECT_EQ(unit.TimedConnectionDuration(), -1);
    const double end = unit.AutoDisconnectTime();
    now += 5 * second;
    state(1);
    EXPECT_DOUBLE_EQ(unit.AutoDisconnectTime(), end);
    // A report at the end time itself already disconnects, once, and clears the end.
    now = end;
    state(1);
    EXPECT_EQ(unit.AutoDisconnects, 1);
    EXPECT_EQ(unit.AutoDisconnectTime(), 0);

    // Too late: 33 s after the start nothing is scheduled.
    unit.SetTimedConnection(now - 33 * second, 60);
    state(1);
    EXPECT_EQ(unit.AutoDisconnectTime(), 0);

    // A queued connection starts once its time has come and the line is idle.
    unit.SetQueuedConnectionTime(now + 10 * second);
    // The line is idle but the time is still 10 s away, so nothing starts. At 11 s it does, and
    // the time is cleared.
    state(0);
    EXPECT_EQ(unit.QueuedStarts, 0);
    now += 11 * second;
    state(0);
    EXPECT_EQ(unit.QueuedStarts, 1);
    EXPECT_EQ(unit.QueuedConnectionTime(), 0);
    unit.SetQueuedConnectionTime(now);
    state(1); // an active connection drops the queue
    EXPECT_EQ(unit.QueuedConnectionTime(), 0);
    TAbstractQelUnit::DateTimeNow = saved;
}

TEST_F(PollingTest, IdleOperatorClosesTheView)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    quint64 lastInput = clock.clock().Now();
    UnitEventSinks().LastInputTick = [&] { return lastInput; };
    InactiveTimeout = 5000;
    unit.Watchdog();
    EXPECT_EQ(unit.ViewCloses, 0);
    // The last input stays fixed, so this is one millisecond over the timeout of 5000.
    clock.Advance(5001);
    unit.Watchdog();
    EXPECT_EQ(unit.ViewCloses, 1);
    // Zero turns the check off, however long the operator has been idle, so the count stays at 1.
    // It also leaves the global value off for later tests.
    InactiveTimeout = 0;
    unit.Watchdog();
    EXPECT_EQ(unit.ViewCloses, 1);
}

// ---- In-band children ------------------------------------------------------------

class InBandPollingTest : public PollingTest {
protected:
    // The child is tied to its master before it is opened, since everything it sends goes out
    // through that master. What opening sent is dropped, so each test starts with an empty list.
    void SetUp() override
    {
        master.Open("10.0.0.5");
        child.SetIsInBandChild(true);
        child.SetInBandSerialNumber(0x10);
        child.SetMasterIPQelUnit(&master);
        child.SetParentQelUnit(&master);
        child.Open("10.0.0.50");
        master.Sent.clear();
    }
    // Answers the master's status requests, and the child's when Child is set.
    void Answer(bool answerChild = true)
    {
        bool childAsked = false;
        bool masterAsked = false;
        for (const auto& s : master.Sent) {
            // A type-15 frame carries a child's request: 8 bytes of header and 4 of serial, then
            // the inner frame, whose type is at 12 + 5.
            if (quint8(s.Bytes[5]) == 15 && quint8(s.Bytes[12 + 5]) == 2)
                childAsked = true;
            if (quint8(s.Bytes[5]) == 2)
                masterAsked = true;
        }
        // Cleared before the replies are delivered, so whatever they make the units send is kept
        // for the next call.
        master.Sent.clear();
        if (masterAsked)
            Deliver(master, StatusReply());
        if (childAsked && answerChild)
            Deliver(child, StatusReply());
    }
    // Declared before the child, which points to it, and therefore destroyed after it.
    TTestUnit master;
    TTestUnit child;
};

TEST_F(InBandPollingTest, ChildPollsThroughItsMasterAndFetchesReplies)
{
    TickAll({ &master, &child }, 50);
    EXPECT_GT(CountSent(master, 15), 0);
    EXPECT_GT(CountSent(master, 16), 0); // the master fetches the children's replies
    for (const auto& s : master.Sent)
        if (quint8(s.Bytes[5]) == 16) {
            // A bare header: the request for the children's replies has no payload.
            EXPECT_EQ(s.Bytes.size(), 8);
        }
    // The child's requests appear only in the master's Sent, wrapped.
    EXPECT_TRUE(child.Sent.empty());
}

TEST_F(InBandPollingTest, SilentChildIsMarkedUnreachable)
{
    TickAll({ &master, &child }, 300, [&](int) { Answer(); });
    EXPECT_EQ(child.ConnectionState(), 1);
    EXPECT_TRUE(child.Active());
    int lostAt = -1;
    TickAll({ &master, &child }, 300, [&](int i) {
        // The master still gets its answers, so only the child may be lost.
        Answer(false);
        if (lostAt < 0 && child.ConnectionState() == 3)
            lostAt = i;
    });
    ASSERT_GE(lostAt, 0) << "a child whose replies stop must be marked unreachable";
    // Counted from the end of the answered ticks. At 100 ms a tick, lostAt must lie between 79 and
    // 90.
    EXPECT_GE((lostAt + 1) * TickRate, 8000);
    EXPECT_LE((lostAt + 1) * TickRate, 9100);
    EXPECT_EQ(child.Status(), "Unreachable (Disconnected)");
    ASSERT_EQ(sinks.Records.size(), 1u);
    EXPECT_EQ(sinks.Records[0].Description, "Connection Lost");
    EXPECT_EQ(sinks.Records[0].Source, "10.0.0.50 CODEC");
    EXPECT_EQ(master.ConnectionState(), 1);
}

TEST_F(InBandPollingTest, AnsweringChildStaysConnected)
{
    // 60 s, many times the span after which a silent child is lost.
    TickAll({ &master, &child }, 600, [&](int) { Answer(); });
    EXPECT_EQ(child.ConnectionState(), 1);
    EXPECT_TRUE(sinks.Records.empty());
}

// ---- Identity wait against a unit on the network ------------------------------

class IdentityWaitTest : public ::testing::Test {
protected:
    // The private network is entered first, so the servers open their sockets inside it. With the
    // emulator stopped, the answers have to come from the fake unit.
    void SetUp() override
    {
        EnterPrivateNetwork();
        ASSERT_TRUE(computer.OpenServers());
        computer.StopEmulator();
    }
    SinkRecorder sinks;
    TComputer computer;
};

TEST_F(IdentityWaitTest, WaitForIdentitySeesTheAnswer)
{
    TFakeUnit fake("127.0.0.9", "E4242");
    ASSERT_TRUE(fake.Bound());
    TTestUnit unit;
    // From here on the unit's frames really go out through the computer's sockets.
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open("127.0.0.9");
    // Each wait step also gives the loopback time to carry the answer.
    platform::TWaitHelper::SetStepHook([](int) { ProcessUntil([] { return false; }, 5); });
    EXPECT_TRUE(unit.WaitForIdentity(true));
    EXPECT_EQ(unit.FoundUnitType(), utTallisar);

    fake.AnswerIdentity = false;
    // The fake unit keeps the earlier requests, so only the difference belongs to the second wait.
    const int before = int(fake.Requests.size());
    EXPECT_FALSE(unit.WaitForIdentity(true));
    // The hook is static and would otherwise stay in place for later tests.
    platform::TWaitHelper::SetStepHook(nullptr);
    EXPECT_EQ(int(fake.Requests.size()) - before, 5); // five attempts
}

// Polls a fake unit on Address until it falls silent, then sees it back.
void PollUntilSilentAndBack(TComputer& computer, const QByteArray& address)
{
    // The unit lives on manual time while the sockets need real time, which passes only as the
    // test runs. 150 ticks are 15 s for the unit but a fraction of that on the wall.
    platform::ScopedManualClock clock(100000);
    TFakeUnit fake(address);
    ASSERT_TRUE(fake.Bound());
    TTestUnit unit;
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open(address);
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            QCoreApplication::processEvents();
            // Every tenth tick waits up to 20 ms of real time for an answer. Once a status reply
            // has been counted, the condition holds at once.
            if (i % 10 == 9)
                ProcessUntil([&] { return fake.Requests.isEmpty() || unit.StatusReplies > 0; }, 20);
        }
    };
    run(150);
    EXPECT_GT(unit.StatusReplies, 0);
    EXPECT_EQ(unit.ConnectionState(), 1);
    fake.AnswerStatus = false;
    // Identity has to stop as well, because an identity reply alone makes a unit active again.
    fake.AnswerIdentity = false;
    // 12 s on the manual clock, just past the limit of 10 s.
    run(120);
    EXPECT_EQ(unit.ConnectionState(), 3);
    fake.AnswerStatus = true;
    fake.AnswerIdentity = true;
    ProcessUntil([] { return false; }, 10);
    // An unreachable unit is still polled, so it needs no new Open to come back.
    run(30);
    ProcessUntil([&] { return unit.ConnectionState() == 1; }, 200);
    EXPECT_EQ(unit.ConnectionState(), 1);
}

TEST_F(IdentityWaitTest, FakeUnitIsPolledUntilItFallsSilent)
{
    PollUntilSilentAndBack(computer, "127.0.0.10");
}

// The same through the real-unit reply path: plain frames from a unit's own
// address (on a veth pair that exists only in this test's network), no
// emulator prefix.
TEST_F(IdentityWaitTest, UnitOnANonLoopbackAddressIsPolledThroughItsPlainReplies)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair("10.77.0.1", "10.77.0.2", &error)) << error.constData();
    PollUntilSilentAndBack(computer, "10.77.0.2");
}

} // namespace
