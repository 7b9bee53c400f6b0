// The unit base class: properties, life cycle, features, address and
// version helpers, node state and pictures.
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Drives the unit base class through a test unit that keeps what it would have sent, and checks
// the state left behind by each call. Replies are built as byte frames and handed to
// ReceiveDatagram, so the tests cover the parsing as well as its effects. The manual clock stands
// at 20000, which makes the deadlines exact numbers. Some tests change global flags or shared
// event sinks, and the flags are set back within the same test.
class UnitTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock { 20000 };
    SinkRecorder sinks;
};

TEST_F(UnitTest, DefaultsAtCreation)
{
    TTestUnit unit;
    EXPECT_EQ(unit.IPAddress(), "None");
    EXPECT_EQ(unit.Status(), "(Connecting...)");
    EXPECT_EQ(unit.ConnectionState(), 0);
    EXPECT_FALSE(unit.Active());
    EXPECT_FALSE(unit.Authenticated());
    EXPECT_TRUE(unit.WatchdogEnabled());
    EXPECT_TRUE(unit.FullRefreshPending());
    // The clock's 20000 plus an allowance of 10000 for a new unit.
    EXPECT_EQ(unit.AliveDeadline(), 30000u);
    EXPECT_EQ(unit.PollCountdown(), PollRate);
    EXPECT_EQ(unit.FastPollCountdown(), 1);
    EXPECT_FALSE(unit.HasClient());
    EXPECT_EQ(unit.UserAccessLevel(), utReadOnly);
    // A value of -1 marks a statistic as absent, since 0 is a real reading.
    for (int i = 0; i < TAbstractQelUnit::IPStatisticsCount; ++i)
        EXPECT_EQ(unit.IPStatistic(i), -1);
    EXPECT_EQ(unit.AutoDisconnectTime(), 0);
    EXPECT_EQ(unit.TimedConnectionDuration(), -1);
}

TEST_F(UnitTest, InitialisePlacesTheNodeInItsArea)
{
    TTestUnit unit;
    unit.InitialiseUnit(nullptr);
    // The position is only checked against a range, 0 to 699 across and 0 to 499 down, while the
    // size is fixed.
    EXPECT_GE(unit.Left(), 0);
    EXPECT_LE(unit.Left(), 699);
    EXPECT_GE(unit.Top(), 0);
    EXPECT_LE(unit.Top(), 499);
    EXPECT_EQ(unit.Width(), 262);
    EXPECT_EQ(unit.Height(), 140);
    EXPECT_TRUE(unit.Visible());
}

TEST_F(UnitTest, SetIPAddressRenamesCallsBackAndSetsTheHint)
{
    TTestUnit unit;
    QList<QByteArray> calls;
    unit.SetAddressChangedCallback([&](TAbstractQelUnit*, const QByteArray& o, const QByteArray& n) {
        calls.append(o + ">" + n);
    });
    unit.SetIPAddress("10.0.0.5");
    EXPECT_EQ(unit.ShortDescription(), "10.0.0.5 CODEC");
    EXPECT_TRUE(unit.HasClient());
    EXPECT_EQ(calls, (QList<QByteArray> { "None>10.0.0.5" }));
    EXPECT_EQ(unit.Hint(),
        "Qel Quintara Unit\r\n\r\nOperation Mode : Ready\r\nFirmware Version : x.x\r\nIP Address : 10.0.0.5\r\n");

    unit.SetShortDescription("Studio 1");
    unit.SetIPAddress("10.0.0.5"); // the same address: nothing at all
    EXPECT_EQ(unit.ShortDescription(), "Studio 1");
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(UnitTest, EmulatorAddressesAddTheSimulateItemOnce)
{
    TTestUnit unit;
    unit.SetIPAddress("127.0.0.5");
    EXPECT_EQ(unit.MenuItems().count("Simulate Unit Alarm"), 1);
    // Leaving the emulator range and coming back must not add a second item or a second separator
    // line.
    unit.SetIPAddress("10.0.0.1");
    unit.SetIPAddress("127.0.0.6");
    EXPECT_EQ(unit.MenuItems().count("Simulate Unit Alarm"), 1);
    EXPECT_EQ(unit.MenuItems().count("-"), 1);
}

TEST_F(UnitTest, ActivationOpensTheClientAndAsksForStatus)
{
    TTestUnit unit;
    unit.SetIPAddress("10.0.0.5");
    unit.SetActive(true);
    EXPECT_TRUE(unit.ClientOpen());
    ASSERT_EQ(unit.Sent.size(), 1u);
    // Byte 5 of a frame holds its type, and type 2 is the status request.
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 2);
    EXPECT_EQ(unit.PollTicks().size(), 1);
    EXPECT_TRUE(unit.IdentitySeen());
    EXPECT_EQ(unit.Status(), "(Connecting...)"); // no reply seen yet

    unit.SetActive(false);
    EXPECT_FALSE(unit.ClientOpen());
    // Once a reply has been seen, activation moves on to reading the configuration with alarm
    // state 3; without one, the status above stayed at "(Connecting...)".
    unit.SetReplySeenForTest(true);
    unit.SetActive(true);
    EXPECT_EQ(unit.Status(), "Connected (reading config)");
    EXPECT_EQ(unit.GetAlarmState(), 3);
}

TEST_F(UnitTest, InBandChildSpreadsItsPollPhase)
{
    TTestUnit child;
    child.SetIsInBandChild(true);
    child.SetInBandSerialNumber(0x1236);
    child.SetIPAddress("10.0.0.9");
    child.SetActive(true);
    EXPECT_EQ(child.InBandPollPhase(), 2);
    // Activation alone marks the identity of a plain unit as seen, as the test above shows, but
    // not that of an in-band child.
    EXPECT_FALSE(child.IdentitySeen());
}

TEST_F(UnitTest, AlarmStateClearsAcknowledgementAndReachesTheParent)
{
    TTestUnit parent;
    TTestUnit unit;
    unit.SetParentNode(&parent);
    // The parent is told only when this id is not 0; the orphan below has the same parent node but
    // no id.
    unit.SetParentId(4);
    QList<TAbstractQelUnit*> changed;
    UnitEventSinks().UnitStatusChanged = [&](TAbstractQelUnit* u) { changed.append(u); };

    unit.SetAlarmAcknowledged(true);
    EXPECT_TRUE(parent.GetAlarmAcknowledged());
    unit.SetAlarmState(3);
    // Going to state 3 keeps the acknowledgement, while going to 5 clears it, so a new alarm has
    // to be acknowledged again.
    EXPECT_TRUE(unit.GetAlarmAcknowledged());
    EXPECT_EQ(parent.GetAlarmState(), 3);
    unit.SetAlarmState(5);
    EXPECT_FALSE(unit.GetAlarmAcknowledged());
    EXPECT_EQ(parent.GetAlarmState(), 5);
    unit.SetAlarmState(5);
    // Setting 5 a second time is no change, so this unit reported twice, for 3 and for 5. Counting
    // by unit leaves out whatever the parent reported.
    EXPECT_EQ(changed.count(&unit), 2);

    TTestUnit orphan; // parent id 0: the parent node is not told
    orphan.SetParentNode(&parent);
    // State 7 differs from the parent's 5, so it would show there if it were passed on.
    orphan.SetAlarmState(7);
    EXPECT_EQ(parent.GetAlarmState(), 5);
}

TEST_F(UnitTest, FeatureMasks)
{
    TTestUnit unit;
    EXPECT_FALSE(unit.HasFeature(1, 96)); // no mask read, even for a bad slot
    EXPECT_FALSE(unit.HasFeature(0, 96));
    unit.SetFeature(9, 95);
    EXPECT_TRUE(unit.HasFeature(9, 95));
    EXPECT_TRUE(unit.ClearFeature(9, 95)); // answers the old value
    EXPECT_TRUE(unit.HasFeature(9, 95)); // bits 89 and up are not cleared one by one
    unit.ClearFeatures(9);
    EXPECT_FALSE(unit.HasFeature(9, 95));

    unit.SetFirmwareVersion(1.5);
    EXPECT_TRUE(unit.SetFeatureFromVersion(3, 10, 1.5));
    // The version is compared with the one required: 1.5 meets 1.5 and sets the bit, but falls
    // short of 1.6, which clears the bit set just before. The return value is the new state.
    EXPECT_FALSE(unit.SetFeatureFromVersion(3, 10, 1.6));
    EXPECT_FALSE(unit.HasFeature(3, 10));
    // Slots run from 1 to 9. Feature 1 needs a mask, so slot 0 throws here, whereas feature 96
    // above answered false before the slot mattered.
    EXPECT_THROW(unit.HasFeature(0, 1), ERangeError);
    EXPECT_THROW(unit.ClearFeatures(10), ERangeError);
    EXPECT_THROW(unit.HasCard(0), ERangeError);
}

TEST_F(UnitTest, IPStatisticsGroups)
{
    TTestUnit unit;
    EXPECT_FALSE(unit.HasIPStatisticsGroupA());
    EXPECT_FALSE(unit.HasAnyIPStatistics());
    // A reading of 0 is enough to make the group present, because only -1 counts as absent.
    unit.SetIPStatistic(1, 0);
    EXPECT_TRUE(unit.HasIPStatisticsGroupA());
    unit.SetIPStatistic(5, 7);
    EXPECT_TRUE(unit.HasIPStatisticsGroupB());
    unit.SetIPStatistic(6, 1);
    EXPECT_TRUE(unit.HasIPStatisticsGroupC());
    // All three groups are present, yet this still answers false; it turns true only when
    // statistic 12 is set, even to 0.
    EXPECT_FALSE(unit.HasAnyIPStatistics());
    unit.SetIPStatistic(12, 0);
    EXPECT_TRUE(unit.HasAnyIPStatistics());
    unit.ResetIPStatistics();
    EXPECT_FALSE(unit.HasIPStatisticsGroupA());
}

TEST_F(UnitTest, AddressHelpers)
{
    EXPECT_TRUE(TAbstractQelUnit::IsEmulatorAddress(" 127.0.0.5 "));
    EXPECT_TRUE(TAbstractQelUnit::IsEmulatorAddress("127.1.2.3"));
    EXPECT_FALSE(TAbstractQelUnit::IsEmulatorAddress("10.0.0.5"));
    // A first field of 127 is not enough: the text has to be a valid address, and 300 is above
    // 255.
    EXPECT_FALSE(TAbstractQelUnit::IsEmulatorAddress("127.0.0.300"));
    EXPECT_FALSE(TAbstractQelUnit::IsEmulatorAddress("None"));
    // The first field sits in the lowest byte: 0x0500000A holds 0A (10) at the bottom and 05 at
    // the top, giving 10.0.0.5.
    EXPECT_EQ(TAbstractQelUnit::IPAddressToText(0x0500000A), "10.0.0.5");
    EXPECT_EQ(TAbstractQelUnit::IPAddressToPaddedText(0x0500000A), "010.000.000.005");
    EXPECT_EQ(TAbstractQelUnit::IPAddressFromText("10.0.0.5"), 0x0500000Au);
    EXPECT_EQ(TAbstractQelUnit::IPAddressFromText("10.x.0.5"), 0u);
}

TEST_F(UnitTest, NetmasksAreExactlyTheContiguousOnes)
{
    struct Case {
        const char* Text;
        bool Valid;
    };
    // A valid mask is a run of one bits followed only by zeros: 252 is 11111100 and passes as the
    // last field, while 253 is 11111101, with a zero between ones, and fails. Blanks around the
    // text are accepted, other trailing characters are not.
    const Case cases[] = {
        { "255.255.255.248", true },
        { "255.255.255.252", true },
        { "255.255.255.254", true },
        { "255.255.255.255", true },
        { " 255.255.255.0 ", true },
        { "255.255.0.0", true },
        { "255.240.0.0", true },
        { "128.0.0.0", true },
        { "1.2.3.0", false },          // a hole below the first field
        { "255.0.255.0", false },
        { "255.255.255.253", false },
        { "255.255.254.255", false },
        { "0.0.0.0", false },          // first field 0 fails the base-address check
        { "255.255.255", false },
        { "255.255.255.256", false },
        { "255.255.255.0x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAbstractQelUnit::IsValidNetmaskText(c.Text), c.Valid) << '"' << c.Text << '"';
}

TEST_F(UnitTest, VersionTextToNumber)
{
    struct Case {
        const char* Text;
        bool StopAtBlank;
        double Expected;
    };
    // Letters are skipped and digits after a second dot are joined on. Without the stop at a
    // blank, "V1.25 build 3" therefore becomes 1.253, and "1.2.3" becomes 1.23. A third dot, or no
    // digits at all, gives -1. Leading blanks do not end the reading.
    const Case cases[] = {
        { "V1.25 build 3", true, 1.25 },
        { "V1.25 build 3", false, 1.253 },
        { "1.2.3", false, 1.23 },
        { "1.2.3.4", false, -1 },
        { "..", false, -1 },
        { "abc", false, -1 },
        { "  2.5  ", true, 2.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TAbstractQelUnit::VersionTextToNumber(c.Text, c.StopAtBlank), c.Expected) << c.Text;
}

TEST_F(UnitTest, ModelFromSerialNumberLetter)
{
    // Only the first letter counts, and its case matters: "M1" is a utKova but "m1" is not. An
    // empty text or an unknown letter falls back to utZenthar.
    const std::pair<const char*, TQelUnitType> cases[] = {
        { "M1", utKova }, { "E1", utTallisar }, { "F1", utCassedo }, { "Q1", utPellaro }, { "A1", utMivane },
        { "H1", utZentharNG }, { "J1", utFerrowick }, { "I1", utPewtraStreamIn }, { "K1", utPewtraStreamIn },
        { "P1", utPewtraStreamOut }, { "R1", utPewtraStreamOut }, { "N1", utKovaAoIP }, { "S1", utBraidcaster },
        { "m1", utZenthar }, { "", utZenthar }, { "Z", utZenthar },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAbstractQelUnit::UnitTypeFromSerialNumber(c.first), c.second) << c.first;
}

TEST_F(UnitTest, PictureFollowsStateViewAndFlash)
{
    TTestUnit unit;
    unit.SetAlarmState(4);
    EXPECT_EQ(unit.CurrentPictureName(), "full-failure");
    unit.SetBasicView(true);
    // The two views differ in more than the prefix: state 4 is "failure" in the full view and
    // "unavailable" in the basic one.
    EXPECT_EQ(unit.CurrentPictureName(), "basic-unavailable");
    unit.SetAlarmState(6);
    EXPECT_EQ(unit.CurrentPictureName(), "basic-critical");
    unit.SetBasicView(false);
    EXPECT_EQ(unit.CurrentPictureName(), "full-critical");
    unit.SetAlarmState(0);
    EXPECT_EQ(unit.CurrentPictureName(), "full-search");
    unit.SetAlarmState(3);
    EXPECT_EQ(unit.CurrentPictureName(), "full");

    // Flash: the second half of the cycle shows the normal picture.
    unit.SetAlarmState(5);
    // The number of ticks that fill 500 ms, half of the flash cycle.
    const int half = 500 / TickRate;
    // The qualified call runs the base class's own Tick, even where a derived class overrides it.
    for (int i = 0; i < half; ++i)
        unit.THierarchical_Render::Tick();
    EXPECT_EQ(unit.FlashPhase(), 1);
    EXPECT_EQ(unit.CurrentPictureName(), "full");
    // With flashing off, the alarm picture shows in both halves of the cycle. The flag is global,
    // so it is set back before acknowledgement, the other thing that stops the flashing, is
    // checked by itself.
    FlashMinorAlarms = false;
    EXPECT_EQ(unit.CurrentPictureName(), "full-minor");
    FlashMinorAlarms = true;
    unit.SetAlarmAcknowledged(true);
    EXPECT_EQ(unit.CurrentPictureName(), "full-minor");
}

TEST_F(UnitTest, IdentityReplyNamesTheModelAndRefusesTheBlockedSerial)
{
    // Pads the serial number with zeros to 10 bytes and adds one more zero byte, 11 in all.
    // Anything in extra comes after those, and Frame is still given 11.
    auto identity = [](const QByteArray& serial, QByteArray extra = QByteArray()) {
        QByteArray p = serial.left(10);
        p.append(QByteArray(10 - p.size(), '\0'));
        return Frame(0, p + QByteArray(1, '\0') + extra, 11);
    };
    TTestUnit unit;
    unit.SetIPAddress("10.0.0.5");
    QByteArray bytes = identity("F1234");
    TDatagramStream s(bytes.constData(), int(bytes.size()));
    unit.ReceiveDatagram(s);
    EXPECT_EQ(unit.SerialNumber(), "F1234");
    EXPECT_EQ(unit.FoundUnitType(), utCassedo);
    EXPECT_TRUE(unit.Active());

    TTestUnit refused;
    refused.SetIPAddress("10.0.0.6");
    // The letter H normally stands for a utZentharNG, but this serial number is refused: it is not
    // stored, and the unit stays inactive with no view to open.
    bytes = identity("H00000001");
    TDatagramStream r(bytes.constData(), int(bytes.size()));
    refused.ReceiveDatagram(r);
    EXPECT_TRUE(refused.SerialNumber().isEmpty());
    EXPECT_FALSE(refused.Active());
    EXPECT_FALSE(refused.CanOpenView());

    TTestUnit child;
    child.SetIsInBandChild(true);
    child.SetInBandHopCount(0x100);
    child.SetIPAddress("10.0.0.7");
    bytes = identity("M77", QByteArray(1, char(3)));
    TDatagramStream c(bytes.constData(), int(bytes.size()));
    child.ReceiveDatagram(c);
    // The extra byte replaces only the low byte of the hop count, so 0x100 with a 3 becomes 0x103.
    EXPECT_EQ(child.InBandHopCount(), 0x103);
    // An in-band child gets 8000 after its identity reply, 20000 + 8000, less than the 10000 of a
    // new unit.
    EXPECT_EQ(child.AliveDeadline(), 28000u);
}

TEST_F(UnitTest, EmulatedIdentitiesTakeTheClassText)
{
    TTestUnit plain(nullptr, utFerrowick);
    // The length is given because the literal contains zeros: 8 letters and 3 zero bytes make 11.
    const QByteArray bytes = Frame(0, QByteArray("emulated\0\0\0", 11), 11);
    TDatagramStream s(bytes.constData(), int(bytes.size()));
    plain.ReceiveDatagram(s);
    EXPECT_EQ(plain.SerialNumber(), "emulated"); // any other class: unchanged
    // The letter "e" stands for no model and would give utZenthar, so the unit keeps the type it
    // was created with.
    EXPECT_EQ(plain.FoundUnitType(), utFerrowick);
}

TEST_F(UnitTest, TimeReply)
{
    TTestUnit unit;
    const QDateTime before(QDate(2020, 1, 1), QTime(1, 2, 3));
    unit.SetKovaTime(before);
    auto deliver = [&](const QByteArray& payload) {
        const QByteArray bytes = Frame(1, payload);
        TDatagramStream s(bytes.constData(), int(bytes.size()));
        unit.ReceiveDatagram(s);
    };
    // Day and month are both 0 here, and such a reply is dropped without being counted.
    deliver(QByteArray::fromHex("00000500000000"));
    EXPECT_EQ(unit.TimesReceived, 0);
    EXPECT_EQ(unit.KovaTime(), before);
    // The bytes are second, minute, hour, one unused here, day, month and year since 2000: 1e 2d
    // 0d is 30, 45, 13 and 0f 03 18 is 15, 3, 24, giving 13:45:30 on 15 March 2024.
    deliver(QByteArray::fromHex("1e2d0d000f0318"));
    EXPECT_EQ(unit.TimesReceived, 1);
    EXPECT_EQ(unit.KovaTime(), QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)));
    deliver(QByteArray::fromHex("00000000201f18")); // 32nd day: not a date
    // Unlike the first reply, this one is counted, but the unit keeps its last valid time.
    EXPECT_EQ(unit.TimesReceived, 2);
    EXPECT_EQ(unit.KovaTime(), QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)));
}

TEST_F(UnitTest, OpenViewAsksForTheConfigurationAndTime)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.OpenView();
    EXPECT_EQ(unit.FullRefreshes, 1);
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 1);
    EXPECT_TRUE(unit.MenuItems().contains("Sign In..."));

    // A utZenthar has no unit clock, so opening its view sends no time request.
    TTestUnit zenthar(nullptr, utZenthar);
    zenthar.Open("10.0.0.6");
    zenthar.OpenView();
    EXPECT_TRUE(zenthar.Sent.empty());
}

TEST_F(UnitTest, BusyFlagAndHitTest)
{
    TTestUnit unit;
    unit.SetBounds(10, 20, 100, 50);
    EXPECT_TRUE(unit.HitTest(10, 20));
    // The right and bottom edges belong to the unit: 10 + 100 is 110 and 20 + 50 is 70, so 111 is
    // the first column outside.
    EXPECT_TRUE(unit.HitTest(110, 70));
    EXPECT_FALSE(unit.HitTest(111, 70));
    unit.SetBusy(true);
    EXPECT_TRUE(unit.GetBusy());
    unit.SetBusy(false);
    EXPECT_FALSE(unit.GetBusy());
}

TEST_F(UnitTest, DraggingMovesUnlessPositionsAreLocked)
{
    TTestUnit unit;
    unit.SetBounds(10, 20, 100, 50);
    EXPECT_TRUE(unit.MouseDown(mbLeft, 0, 15, 25));
    // The numbers are distances from where the button went down, not positions: 10 + 5 gives 15
    // and 20 + 6 gives 26.
    EXPECT_TRUE(unit.MouseMove(0, 5, 6));
    EXPECT_EQ(unit.Left(), 15);
    EXPECT_EQ(unit.Top(), 26);
    UnitPositionLocked = true;
    EXPECT_FALSE(unit.MouseMove(0, 5, 6));
    // The lock is a global flag, so it is released here before it can reach other tests.
    UnitPositionLocked = false;
    EXPECT_TRUE(unit.MouseUp(mbLeft, 0, 0, 0));
    // The lock is off again, so this move is refused because the button was released.
    EXPECT_FALSE(unit.MouseMove(0, 5, 6));
}

} // namespace
