// From a datagram to the Current Alarms list: a fake Kova rack on the
// loopback answers the unit's polls with alarm bits, and the list, connected
// through the unit alarm sinks, shows and clears them with their severities.
#include "Kova_Test_Support.h"

#include "base/Computer.h"
#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"
#include "base/Unit_Alarm_Wiring.h"
#include "alarms/uCurrentAlarms.h"

#include <QCoreApplication>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class KovaAlarmRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterPrivateNetwork();
        ASSERT_TRUE(computer.OpenServers());
        computer.StopEmulator();
        ConnectUnitAlarmSinks(alarms, [this] { ++changes; });
    }
    void TearDown() override { DisconnectUnitAlarmSinks(); }
    // Polls (the manual clock stands in for time) until Done answers true;
    // false when the rack never brings it about.
    bool PollUntil(platform::ScopedManualClock& clock, const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            ProcessUntil([] { return false; }, 1);
        }
        return done();
    }
    const TAlarmCollectionItem* Find(int slot, int code, const QByteArray& text)
    {
        return alarms.Find(&unit, slot, quint8(code), text);
    }
    AlarmRecorder folders; // fresh settings; its sinks are replaced below
    TComputer computer;
    TAlarmCollection alarms;
    TCapturingKova unit;
    int changes = 0;
};

TEST_F(KovaAlarmRoadTest, RackAlarmsReachTheListWithTheirSeveritiesAndClear)
{
    platform::ScopedManualClock clock(100000);
    // A Kova rack on its own loopback address: answers identity and status,
    // with the rack flags and the E1 card flags of slot 7 it is given.
    TFakeUnit fake("127.0.0.21");
    ASSERT_TRUE(fake.Bound());
    quint8 rackFlags = 0, e1Flags = 0;
    int statusAnswers = 0;
    fake.ReplyHooks[2] = [&](const QByteArray&) {
        StatusReply reply;
        reply.Byte(9, 4) = rackFlags;
        reply.Records[7] = WireRecord(7, 255, 7, e1Flags);
        fake.Send(reply.Datagram());
        ++statusAnswers;
    };
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);

    // The rack grades fan alarms critical and the first PSU's major, and
    // its slot 7 line-1 LOS minor.
    StatusReply first;
    {
        const QByteArray p = first.Payload();
        TDatagramStream s(p.constData(), int(p.size()));
        unit.HandleStatusReply(s);
    }
    TKova_MCU_Configuration mcu;
    mcu.CardSpecificAlarms = true;
    mcu.WideAlarmCategories[0][0] = 0x0911;
    mcu.WideAlarmCategories[1][0] = 0x0915;
    mcu.WideAlarmCategories[2][0] = 0x070A;
    unit.Model().StoreConfiguration(9, mcu);

    rackFlags = 0x18; // fan, PSU 1
    e1Flags = 0x80;   // LOS line 1
    unit.Open("127.0.0.21");
    ASSERT_TRUE(PollUntil(clock, [&] { return alarms.Count() == 3; })) << alarms.Count();
    EXPECT_TRUE(unit.CanOpenView());

    const TAlarmCollectionItem* fan = Find(9, 17, "Fan Alarm");
    const TAlarmCollectionItem* psu = Find(9, 21, "PSU Alarm 1");
    const TAlarmCollectionItem* los = Find(7, 10, "LOS (Line 1)");
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(psu, nullptr);
    ASSERT_NE(los, nullptr);
    EXPECT_EQ(fan->Severity, cCritical);
    EXPECT_EQ(psu->Severity, cMajor);
    EXPECT_EQ(los->Severity, cMinor);
    EXPECT_EQ(los->SlotName, "E1 Transport");
    EXPECT_EQ(fan->State, asActive);
    EXPECT_EQ(Find(9, 23, "PSU Alarm 2"), nullptr); // cleared conditions never listed
    EXPECT_TRUE(alarms.HasActiveCritical());
    const int raisedChanges = changes;
    EXPECT_GE(raisedChanges, 3);

    rackFlags = 0;
    e1Flags = 0;
    const int answers = statusAnswers;
    ASSERT_TRUE(PollUntil(clock, [&] { return !alarms.HasActiveCritical(); }));
    EXPECT_LE(statusAnswers - answers, 7); // the next sixth reply
    ASSERT_NE(Find(9, 17, "Fan Alarm"), nullptr);
    EXPECT_EQ(Find(9, 17, "Fan Alarm")->State, asCleared);
    EXPECT_EQ(Find(9, 21, "PSU Alarm 1")->State, asCleared);
    EXPECT_EQ(Find(7, 10, "LOS (Line 1)")->State, asCleared);
    EXPECT_FALSE(alarms.HasActiveCritical());
    EXPECT_GE(changes, raisedChanges + 3);

    // Deleting the unit takes its entries with it.
    UnitEventSinks().RemoveUnitAlarms(&unit);
    EXPECT_EQ(alarms.Count(), 0);
}

} // namespace
