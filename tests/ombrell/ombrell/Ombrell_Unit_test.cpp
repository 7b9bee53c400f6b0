// The Ombrell unit: status replies raise or clear all 33 alarms with the
// severity of the category lists, name the unit and are ignored when too
// long; the mask block, the category lists read and written, the rename,
// the pop-up menu and the active-connection flags.
#include "Ombrell_Fixture.h"

#include "Test_Environment.h"
#include "settings/KCS_Global.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Ombrell;

namespace {

class OmbrellUnit : public ::testing::Test {
protected:
    OmbrellUnit() { unit.Open("10.0.0.7"); }
    // The last report of each alarm since the last call: text -> (code, raised).
    std::map<std::string, std::pair<int, bool>> TakeAlarms()
    {
        std::map<std::string, std::pair<int, bool>> out;
        for (const SinkRecorder::Alarm& a : sinks.Alarms) {
            EXPECT_EQ(a.Slot, 0);
            EXPECT_TRUE(a.SlotName.isEmpty());
            out[a.Text.toStdString()] = { a.Code, a.Raised };
        }
        sinks.Alarms.clear();
        return out;
    }
    void Status(const TStatusFields& fields) { Deliver(unit, Frame(2, StatusPayload(fields))); }
    SinkRecorder sinks;
    TManualSteps steps;
    TCapturedZenthar unit;
};

TEST_F(OmbrellUnit, EveryStatusReplyRaisesOrClearsAllThirtyThreeAlarms)
{
    // Before any mask block every alarm is graded 252.
    Status({ "", { 1, 7 }, 0x03 });
    auto alarms = TakeAlarms();
    ASSERT_EQ(alarms.size(), 33u);
    EXPECT_EQ(alarms["Network Fail"], std::make_pair(252, true));
    EXPECT_EQ(alarms["PSU1 Failure"], std::make_pair(252, true));
    EXPECT_EQ(alarms["PSU2 Failure"], std::make_pair(252, false));
    EXPECT_EQ(unit.UnitStatusFlags(), 0x03);

    // With the lists, each alarm carries the severity of its category.
    Deliver(unit, Frame(3, MaskPayload({ 7 }, { 1, 4 }, { 4, 13 })));
    Status({ "", { 7, 4, 13 } });
    alarms = TakeAlarms();
    ASSERT_EQ(alarms.size(), 33u);
    EXPECT_EQ(alarms["Network Fail"], std::make_pair(254, false));
    EXPECT_EQ(alarms["PSU1 Failure"], std::make_pair(255, true));
    EXPECT_EQ(alarms["Silence Detection Channel C"], std::make_pair(254, true)); // major before minor
    EXPECT_EQ(alarms["Silence Detection Channel A"], std::make_pair(253, true));
    EXPECT_EQ(alarms["Jitter Threshold"], std::make_pair(252, false));
}

TEST_F(OmbrellUnit, TheNameFieldNamesTheUnitAndAnEmptyOneGivesTheAddress)
{
    Status({ "Studio 3" });
    EXPECT_EQ(unit.ShortDescription(), "Studio 3");
    unit.SetShortDescription("Renamed here");
    Status({ "" });
    EXPECT_EQ(unit.ShortDescription(), "10.0.0.7 CODEC");
    // A name of the full 20 bytes has no terminator.
    Status({ "ABCDEFGHIJKLMNOPQRST" });
    EXPECT_EQ(unit.ShortDescription(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(OmbrellUnit, AStatusPayloadOverTenRecordsIsIgnoredAfterTheRecordIsCleared)
{
    Status({ "Studio 3", { 2 }, 0x04 });
    TakeAlarms();
    for (int length : { 1421, 4000 }) {
        SCOPED_TRACE(length);
        QByteArray payload = StatusPayload({ "Other", { 3 }, 0x01 });
        payload.resize(length, char(9));
        Deliver(unit, Frame(2, payload));
        EXPECT_TRUE(TakeAlarms().empty());
        EXPECT_EQ(unit.ShortDescription(), "Studio 3");
        EXPECT_EQ(unit.StatusRecord, TOmbrellStatusRecord {});
        EXPECT_EQ(unit.UnitStatusFlags(), 0x04);
    }
    // Up to ten records' worth the first 142 bytes count; a short one reads as zeros where it ends.
    QByteArray payload = StatusPayload({ "Long", { 3 } });
    payload.resize(1420, char(9));
    Deliver(unit, Frame(2, payload));
    EXPECT_EQ(unit.ShortDescription(), "Long");
    EXPECT_EQ(TakeAlarms()["IP RX Error"], std::make_pair(252, true));
    Deliver(unit, Frame(2, StatusPayload({ "Short" }).left(50)));
    EXPECT_EQ(unit.ShortDescription(), "Short");
}

TEST_F(OmbrellUnit, TheMaskBlockFillsSlotNineAndEndsThePendingRequest)
{
    EXPECT_FALSE(unit.IsSlotOccupied(9));
    unit.MasksPending = true;
    QByteArray block = MaskPayload({ 7 }, { 1 }, { 4 }, { 2, 3 });
    block[ConnectionFlags] = 1;
    Deliver(unit, Frame(3, block));
    EXPECT_FALSE(unit.MasksPending);
    EXPECT_TRUE(unit.IsSlotOccupied(9));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(unit.AlarmMasks.data()), AlarmMasksSize), block);
    // The connection flags are the active-connection row's.
    const TConnectionKinds kinds = unit.ActiveConnectionKinds();
    EXPECT_EQ(kinds.Mode, "IP");
    EXPECT_EQ(kinds.Image(), 1);
    block[ConnectionFlags + 1] = 1;
    Deliver(unit, Frame(3, block));
    EXPECT_EQ(unit.ActiveConnectionKinds().Image(), 0);
    // The active-connections window's poll asks for the block.
    unit.Sent.clear();
    unit.RequestSipStatus();
    ASSERT_EQ(unit.OfType(3).size(), 1u);
    EXPECT_EQ(Hex(unit.OfType(3)[0]), Hex(FromHex("4b4f564100 03 0000 00")));
}

// The unit holds slot 9 from its first status on; the card check asks for
// that slot's record (the mask block) at every batch until it arrives, so
// the alarms get their categories without the category editor.
TEST_F(OmbrellUnit, TheCardCheckAsksForTheMaskBlockUntilItIsHeld)
{
    const auto cardCheck = [this] {
        unit.Sent.clear();
        unit.FastPoll();
        unit.ProcessRequestBatch();
        return unit.OfType(3).size();
    };
    // Made before its client opened: the block request of its construction
    // went nowhere, and no status has shown slot 9 yet.
    EXPECT_EQ(cardCheck(), 0u);
    EXPECT_EQ(unit.SlotPresence(9), 0);
    Status({ "", { 7 } });
    EXPECT_EQ(TakeAlarms()["PSU1 Failure"], std::make_pair(252, true));
    EXPECT_EQ(unit.SlotPresence(9), TOmbrell::UnitPresent);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(cardCheck(), 1u);
        EXPECT_EQ(quint8(unit.OfType(3)[0][8]), 9);
    }
    sinks.Alarms.clear();
    Deliver(unit, Frame(3, MaskPayload({ 7 }, {}, {})));
    // Graded at once: the entry without a category goes, the critical one comes.
    std::vector<std::pair<int, bool>> psu;
    for (const SinkRecorder::Alarm& a : sinks.Alarms)
        if (a.Text == "PSU1 Failure")
            psu.push_back({ a.Code, a.Raised });
    EXPECT_EQ(psu, (std::vector<std::pair<int, bool>> { { 252, false }, { 255, true } }));
    sinks.Alarms.clear();
    EXPECT_EQ(cardCheck(), 0u);
    Status({ "", { 7 } });
    EXPECT_EQ(TakeAlarms()["PSU1 Failure"], std::make_pair(255, true));
}

TEST_F(OmbrellUnit, ReadingTheListsWaitsForTheBlockAndListsTheKnownCodes)
{
    EXPECT_EQ(unit.GetAlarmTypeCount(), 0);
    // The block arrives while the unit waits for it.
    QTimer::singleShot(0, &unit, [this] { Deliver(unit, Frame(3, MaskPayload({ 7 }, { 1, 9 }, { 4 }, { 2, 40 }))); });
    QByteArray critical, major, minor;
    ASSERT_TRUE(unit.GetAlarmCategoryLists(critical, major, minor));
    EXPECT_EQ(unit.OfType(3).size(), 1u);
    EXPECT_EQ(critical.size(), 27);
    EXPECT_EQ(critical.left(2), FromHex("07 00"));
    EXPECT_EQ(major.left(3), FromHex("01 09 00"));
    EXPECT_EQ(minor.left(2), FromHex("04 00"));
    // Entry by entry across the four lists.
    EXPECT_EQ(unit.AlarmTypes, (QList<int> { 7, 1, 4, 2, 9, 40 }));
    TAlarmType type;
    unit.GetAlarmType(4, type);
    EXPECT_EQ(type.Code, 9);
    EXPECT_EQ(type.Name, "LOC ETH1");
    unit.GetAlarmType(5, type); // 40 is in no row of the table
    EXPECT_EQ(type.Code, -1);

    // No reply within the five passes: false, nothing changed.
    EXPECT_FALSE(unit.GetAlarmCategoryLists(critical, major, minor));
    EXPECT_EQ(unit.GetAlarmTypeCount(), 6);
}

TEST_F(OmbrellUnit, WritingTheListsClearsEveryAlarmFirstAndSendsTheBlock)
{
    QByteArray block = MaskPayload({ 7 }, { 1 }, { 4 }, { 2, 3 });
    block[ConnectionFlags] = 1;
    block[MaskName] = 'N';
    Deliver(unit, Frame(3, block));
    TakeAlarms();
    unit.Sent.clear();
    ASSERT_TRUE(unit.SetAlarmCategoryLists(FromHex("01"), FromHex("07 04"), QByteArray()));
    // Cleared under the categories in force before the change.
    const auto alarms = TakeAlarms();
    ASSERT_EQ(alarms.size(), 33u);
    EXPECT_EQ(alarms.at("PSU1 Failure"), std::make_pair(255, false));
    EXPECT_EQ(alarms.at("Network Fail"), std::make_pair(254, false));
    EXPECT_EQ(alarms.at("IP TX Error"), std::make_pair(252, false));
    // The command, then a status request the watchdog does not count.
    ASSERT_EQ(unit.Types(), (std::vector<quint8> { 118, 2 }));
    const QByteArray sent = unit.OfType(118)[0].mid(8);
    QByteArray expected = MaskPayload({ 1 }, { 7, 4 }, {}, { 2, 3 });
    expected[ConnectionFlags] = 1;
    expected[MaskName] = 'N';
    EXPECT_EQ(Hex(sent), Hex(expected));
    EXPECT_EQ(unit.GetAlarmSeverity(7), 254);
}

TEST_F(OmbrellUnit, ARenameWritesTheNameIntoTheBlockAndSendsIt)
{
    Deliver(unit, Frame(3, MaskPayload({}, {}, {}, {}).replace(MaskName, 10, "Old name!!")));
    const struct {
        QByteArray Name;
        QByteArray Field;
    } cases[] = {
        { "Studio 3", "Studio 3" },
        { "A name longer than twenty", "A name longer than t" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.constData());
        unit.Sent.clear();
        unit.SetShortDescription(c.Name);
        unit.DescriptionChanged();
        ASSERT_EQ(unit.OfType(118).size(), 1u);
        const QByteArray field = unit.OfType(118)[0].mid(8 + MaskName);
        ASSERT_EQ(field.size(), MaskNameSize);
        EXPECT_EQ(field, c.Field.leftJustified(MaskNameSize, '\0'));
    }
}

TEST_F(OmbrellUnit, CommandsWaitForAnOpenClient)
{
    TCapturedZenthar idle;
    idle.SetIPAddress("10.0.0.8");
    idle.SetShortDescription("X");
    idle.DescriptionChanged();
    idle.SetAlarmCategoryLists(QByteArray(), QByteArray(), QByteArray());
    idle.RequestSipStatus();
    EXPECT_TRUE(idle.Sent.empty());
}

TEST_F(OmbrellUnit, ThePopupMenuHoldsTheFamilysItemsInOrder)
{
    QList<QByteArray> captions;
    for (const TUnitMenuItem& item : unit.PopupMenuItems())
        captions.append(item.Caption);
    EXPECT_EQ(captions,
        (QList<QByteArray> { "Open Free View...", "-", "Identify Unit...", "-", "Rename...", "-", "-", "Reboot...",
            "Delete..." }));
    QByteArray reason = "x";
    EXPECT_TRUE(unit.CanReboot(reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_FALSE(unit.SupportsSip());
    EXPECT_FALSE(unit.RequiresAuthentication());
    EXPECT_TRUE(unit.AlarmsConfigurable());
}

} // namespace
