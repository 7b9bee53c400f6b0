// The headless rules of the operator tool windows: the scan's address
// checks and placement, adding found units within the per-view limit, the
// bit rates of the network usage meter, the clock rules and the type-4
// send, the new unit checks and questions, and an emulated rack's cards.
#include "Session_Fixture.h"
#include "Unit_Test_Support.h"

#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Emulated_Cards.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Messages.h"
#include "operator_tools/Active_Connections.h"
#include "operator_tools/Network_Scan.h"
#include "operator_tools/Network_Usage.h"
#include "operator_tools/New_Unit.h"
#include "operator_tools/Sync_Clocks.h"
#include "settings/KCS_Global.h"
#include "util/uIPUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanRules, StartAddressCheck)
{
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        { "10.0.0.250", true }, { "192.168.1.0", true }, { "0.0.0.1", true }, { "", false }, { "10.0.0", false },
        { "10.0.0.1.2", false }, { "10.0.0.256", false }, { "0.0.0.0", false }, { "127.0.0.5", false },
        { "10.0. 0.1", false }, { "10.a.0.1", false }, { "10..0.1", false },
    };
    // Zero is allowed in single octets but not in all four together, and any first octet of 127
    // shown here is refused. The text must be exactly four numbers, so blanks inside it and empty
    // parts fail too.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidScanStartAddress(c.Text), c.Valid) << c.Text;
    // Each part is read as a decimal number, so "010" is 10 and padding disappears. The result
    // ends in a dot because the scan's Run takes the prefix and the last octet separately.
    EXPECT_EQ(ScanAddressPrefix("010", " 0", "007"), "10.0.7.");
    EXPECT_EQ(ScanAddressPrefix("000", "00", "1"), "0.0.1.");
}

TEST(ScanRules, PlacementNeverDrawsFromAnEmptyRange)
{
    // Repeated because the position is random. The asserted tops run from 50 to below height -
    // 200, so a height of 300 gives 50 to 99. A height of 100 leaves that range empty, and a width
    // of 0 does the same for the left side; both must then fall back to the lower bound instead of
    // drawing.
    for (int i = 0; i < 200; ++i) {
        const TScanPlacement small = RandomScanPlacement(0, 100);
        EXPECT_EQ(small.Left, 0);
        EXPECT_EQ(small.Top, 50);
        const TScanPlacement big = RandomScanPlacement(400, 300);
        EXPECT_TRUE(big.Left >= 0 && big.Left < 400);
        EXPECT_TRUE(big.Top >= 50 && big.Top < 100);
    }
}

class ToolsSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user level is a global that the tools consult on their own, so it has to be raised
        // here even though the session is created with the same level.
        CurrentUserLevel = utNormal;
        session.OnShowMessage = [this](const QByteArray& text) { messages << text; };
        Console().SetMirrorToStderr(false); // units added on unreachable addresses
    }
    void TearDown() override
    {
        // Both settings outlive the fixture. Several tests end as a read-only user or stop at a
        // failed ASSERT, and gtest still runs TearDown then, so the next test starts from a known
        // state.
        CurrentUserLevel = utReadOnly;
        Console().SetMirrorToStderr(true);
    }
    // Units at 10.50.x.y under the top view.
    void FillTopView(int count)
    {
        for (int i = 0; i < count; ++i) {
            TAbstractQelUnit* unit = session.UnitFactory()->CreateUnit(utKova);
            unit->SetIPAddress("10.50." + QByteArray::number(i / 200) + "." + QByteArray::number(i % 200 + 1));
        }
    }
    TestSession session { utNormal };
    QList<QByteArray> messages;
};

TEST_F(ToolsSessionTest, ScanAddsWithinThePerViewLimit)
{
    // One below the limit of 200, so the first AddUnit is the last that fits and the second must
    // fail.
    FillTopView(199);
    TNetwork_Scan scan(session.ComputerFactory(), session.UnitFactory());
    QByteArray error;
    TAbstractQelUnit* unit = scan.AddUnit("10.60.0.7", utCassedo, true, 300, 400, &error);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->IPAddress(), "10.60.0.7");
    EXPECT_EQ(unit->QelUnitType(), utCassedo);
    EXPECT_TRUE(unit->Active());
    EXPECT_TRUE(scan.UnitsAdded());
    EXPECT_TRUE(unit->Left() >= 0 && unit->Left() < 300);
    EXPECT_TRUE(unit->Top() >= 50 && unit->Top() < 200);

    // A refusal shows in two ways: a null unit for the caller and one message for the user, caught
    // by OnShowMessage.
    EXPECT_EQ(scan.AddUnit("10.60.0.8", utKova, true, 300, 400, &error), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("A maximum number of units (200), supported by the NMS in a single view"));
    // Despite its name the count includes the Cassedo: 199 Kova units and the one added make 200.
    EXPECT_EQ(session.UnitFactory()->Kova_Unit_Count(), 200);

    // A read-only user adds nothing, whatever the window offers.
    CurrentUserLevel = utReadOnly;
    // A fresh scan, so that its refusal comes from the changed user level and not from anything
    // left by the earlier adds.
    TNetwork_Scan readOnly(session.ComputerFactory(), session.UnitFactory());
    EXPECT_EQ(readOnly.Run("10.60.0.", 1), TNetwork_Scan::TScanEnd::Refused);
}

TEST(NetworkUsageMeter, BitRatesAndTheirTexts)
{
    const struct {
        qint64 Bytes;
        int Bps;
        const char* Text;
    } cases[] = { { 125, 1000, "1000 bps" }, { 126, 1008, "1.01 kbps" }, { 0, 0, "0 bps" } };
    for (const auto& c : cases) {
        TNetwork_Usage_Meter meter;
        // A rate needs two points in time. The updates at 5000 and 6000 ms are one second apart,
        // so 125 bytes become 1000 bits per second.
        EXPECT_FALSE(meter.Update(5000).Valid); // the first update only starts
        meter.AddBytesReceived(c.Bytes);
        meter.AddBytesSent(c.Bytes * 2);
        const auto s = meter.Update(6000);
        ASSERT_TRUE(s.Valid);
        EXPECT_EQ(s.ReceiveBps, c.Bps);
        // The plotted value is the rate plus 1, so an idle line plots 1 and never 0. Twice as many
        // bytes are sent as received, which makes the transmit value the highest in each case.
        EXPECT_EQ(s.ReceivePlot, c.Bps + 1);
        EXPECT_EQ(FormatBitRate(s.ReceiveBps), c.Text);
        EXPECT_EQ(s.Highest, s.TransmitPlot);
    }
    // The scale keeps its highest value until a reset.
    TNetwork_Usage_Meter meter;
    meter.Update(1000);
    meter.AddBytesSent(1000);
    // 1000 bytes in a second are 8000 bps, plotted as 8001. The next second is idle but keeps that
    // peak.
    EXPECT_EQ(meter.Update(2000).Highest, 8001);
    EXPECT_EQ(meter.Update(3000).Highest, 8001);
    meter.Reset();
    // Reset drops the time base as well as the peak, so the next update only starts again. The one
    // after it sees an idle second, and the peak is back to 1.
    EXPECT_FALSE(meter.Update(4000).Valid);
    EXPECT_EQ(meter.Update(5000).Highest, 1);
}

TEST_F(ToolsSessionTest, ClockRulesAndTheSetTimeMessage)
{
    TTestUnit kova(nullptr, utKova);
    TTestUnit zenthar(nullptr, utZenthar);
    TTestUnit signIn(nullptr, utKova);
    signIn.NeedsAuth = true;
    for (TTestUnit* u : { &kova, &zenthar, &signIn })
        u->Open("10.0.0." + QByteArray::number(quintptr(u) % 200 + 1));
    // Preselection and the check agree: a row that would be refused, for lack of a clock or for a
    // missing sign-in, does not start out selected.
    EXPECT_TRUE(ClockRowPreselected(kova));
    EXPECT_FALSE(ClockRowPreselected(zenthar));
    EXPECT_FALSE(ClockRowPreselected(signIn));
    EXPECT_EQ(CheckClockRow(zenthar), TClockCheck::RefusedNoClock);
    EXPECT_EQ(CheckClockRow(signIn), TClockCheck::RefusedSignIn);

    const QDateTime time(QDate(2030, 1, 1), QTime(8, 0, 0));
    // A unit that cannot take the time does not stop the others; it ends up in NotSent with its
    // reason.
    const TClockSendReport report = SendUnitClocks({ &kova, &zenthar }, time);
    ASSERT_EQ(kova.Sent.size(), 1u);
    // The first 8 bytes are skipped and only the payload is compared. Its values are plain binary:
    // hour 8 is 08, and 2030 is sent as 30 past 2000, hence 1E.
    EXPECT_EQ(Hex(kova.Sent[0].Bytes.mid(8)), Hex(FromHex("00 00 08 01 01 01 1E")));
    EXPECT_TRUE(zenthar.Sent.empty());
    EXPECT_EQ(report.Sent, QList<QByteArray>({ kova.ShortDescription() }));
    ASSERT_EQ(report.NotSent.size(), 1);
    EXPECT_TRUE(report.NotSent[0].endsWith("This unit does not contain a real time clock."));
    // The report says what was done: sent, not confirmed.
    EXPECT_TRUE(report.Text().contains("the new time was sent to 1 unit(s)"));
    EXPECT_TRUE(report.Text().contains("do not confirm"));

    EXPECT_EQ(SendUnitClocks({}, time).Text(), "No units selected for update.");
    CurrentUserLevel = utReadOnly;
    // The level is checked at the send itself. The size of kova.Sent stays at 1, so the refused
    // call put nothing on the wire.
    EXPECT_EQ(SendUnitClocks({ &kova }, time).Text(), SyncClockTexts::ReadOnlyRefused);
    EXPECT_EQ(kova.Sent.size(), 1u);
}

TEST(NewUnitRules, Prefill)
{
    const struct {
        const char* Remembered;
        const char* Offered;
    } cases[] = { { "10.1.2.3", "10.1.2." }, { "192.168.1.50", "192.168.1." }, { "10.1", "10.1" },
        { "10.1.2x.3", "" }, { "", "" } };
    // A full address loses its last octet but keeps the dot, ready for a new host number. A
    // shorter numeric text is offered unchanged, and one with a bad part offers nothing.
    for (const auto& c : cases)
        EXPECT_EQ(NewUnitPrefill(c.Remembered), c.Offered) << c.Remembered;
}

TEST_F(ToolsSessionTest, NewUnitChecksAndQuestions)
{
    TAbstractQelUnit* existing = session.UnitFactory()->CreateUnit(utKova);
    existing->SetIPAddress("127.0.0.1");
    QList<QByteArray> warnings;
    QList<QByteArray> questions;
    bool detectable = false;
    TQelUnitType detected = utKova;
    TNewUnitHost::TAnswer answer = TNewUnitHost::Yes;
    int probes = 0;
    TNewUnitHost host;
    // The callbacks stand in for the network and the message boxes. They capture the locals above
    // by reference, so the loop below sets the answers for each case just by assigning those
    // variables.
    host.Detect = [&](const QByteArray&, TQelUnitType& model) {
        ++probes;
        model = detected;
        return detectable;
    };
    host.Warn = [&](const QByteArray& text) { warnings << text; };
    host.Ask = [&](const QByteArray& text, bool) {
        questions << text;
        return answer;
    };
    const TUnit_Factory& units = *session.UnitFactory();
    // Radio item 0 leaves the type to detection; any other item n stands for the TQelUnitType with
    // value n - 1.
    const int kova = 1, cassedo = 4, pellaro = 5;

    struct Case {
        const char* Address;
        int Item;
        bool EditEnabled;
        bool Detectable;
        TQelUnitType Detected;
        TNewUnitHost::TAnswer Answer;
        bool Accept;
        int ItemAfter;
        const char* Warning;
        const char* Question;
    };
    const Case cases[] = {
        { "127.0.0.5", 0, true, true, utKova, TNewUnitHost::Yes, false, 0,
            "The Unit type cannot be automatically detected, please select the type explicitly", nullptr },
        { "127.0.0.5", kova, true, true, utKova, TNewUnitHost::Yes, true, kova, nullptr, nullptr },
        { "127.0.0.1", kova, false, false, utKova, TNewUnitHost::Yes, false, kova,
            "Only one emulated Unit (127.0.0.1) at a time is supported by the system", nullptr },
        { " 127.000.0.1 ", kova, true, false, utKova, TNewUnitHost::Yes, false, kova,
            "A Unit with IP Address 127.000.0.1 is already added to the Family Tree. You cannot add it again", nullptr },
        { "10.0.0.255", kova, true, false, utKova, TNewUnitHost::Yes, false, kova,
            "Invalid IP Address: X.X.X.255 is a broadcast address.", nullptr },
        { "10.0.0.9", cassedo, true, true, utPellaro, TNewUnitHost::No, true, pellaro, nullptr,
            "The Unit type is actually Pellaro. Do you really want to add it as a Cassedo?" },
        { "10.0.0.9", cassedo, true, true, utPellaro, TNewUnitHost::Cancel, false, cassedo, nullptr,
            "The Unit type is actually Pellaro. Do you really want to add it as a Cassedo?" },
        { "10.0.0.9", kova, true, false, utKova, TNewUnitHost::No, false, kova, nullptr,
            "The Unit at IP Address 10.0.0.9 does not respond.\r\nThis may be an inaccessible IP address.\r\n"
            "Do you still want to use this IP Address?" },
        { "10.0.0.9", 0, true, true, utMivane, TNewUnitHost::Yes, true, 0, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Address);
        warnings.clear();
        questions.clear();
        probes = 0;
        detectable = c.Detectable;
        detected = c.Detected;
        answer = c.Answer;
        // The factory is passed as const: this step only decides, using it to find existing units.
        // Creating the unit is a separate call, AddNewUnit.
        const TNewUnitOutcome out = NewUnitAdd(c.Address, c.Item, c.EditEnabled, units, host);
        EXPECT_EQ(out.Accept, c.Accept);
        EXPECT_EQ(out.RadioItem, c.ItemAfter);
        EXPECT_EQ(warnings, c.Warning ? QList<QByteArray>({ c.Warning }) : QList<QByteArray>());
        EXPECT_EQ(questions, c.Question ? QList<QByteArray>({ c.Question }) : QList<QByteArray>());
        // The address is trimmed as one case has blanks around it; without that its probe count
        // would go unchecked.
        if (QByteArray(c.Address).trimmed().startsWith("127.")) {
            EXPECT_EQ(probes, 0);
        }
        if (c.Accept) {
            // With automatic choice the model is whatever was detected and the radio item stays 0,
            // so the item cannot be used to derive the type.
            EXPECT_EQ(out.Model, c.Item == 0 ? c.Detected : TQelUnitType(c.ItemAfter - 1));
        }
    }
}

TEST(NewUnitRules, OneAuxCardPerRack)
{
    // Two different aux cards count together: "Aux Data" and "Aux Data 5 Chan IP" are already one
    // too many. The audio codec card in the next check does not count.
    EXPECT_TRUE(TooManyAuxCards({ "DEFAULT", "Aux Data", "DEFAULT", "DEFAULT", "Aux Data 5 Chan IP", "DEFAULT" }));
    EXPECT_FALSE(TooManyAuxCards({ "DEFAULT", "Aux Data", "DEFAULT", "DEFAULT", "DEFAULT", "Audio Codec Voice 4 Wire" }));
    EXPECT_EQ(EmulatedTransportCards[7].Code, 16);
    EXPECT_STREQ(EmulatedTransportCards[7].Text, "E1 Quad Slave");
}

TEST_F(ToolsSessionTest, EmulatedRackReportsTheChosenCard)
{
    ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
    TEmulatedRackCards cards;
    // SlotTypes counts from 0 while GetCardType counts slots from 1, so index 6 here is slot 7
    // there.
    cards.SlotTypes[6] = 16; // slot 7: E1 Quad Slave
    QByteArray error;
    TAbstractQelUnit* unit = AddNewUnit(*session.UnitFactory(), session.ComputerFactory(), utKova, "127.0.0.5",
        nullptr, &cards, 800, 600, &error);
    ASSERT_NE(unit, nullptr) << error.constData();
    auto* kova = qobject_cast<TKova*>(unit);
    ASSERT_NE(kova, nullptr);
    EXPECT_TRUE(unit->Left() >= 0 && unit->Top() >= 50);
    bool reported = false;
    // The reply arrives through the event loop, so each pass sends a new status request and then
    // processes events for a limited time. It stops at the first report of card 16 and fails after
    // 50 passes.
    for (int i = 0; i < 50 && !reported; ++i) {
        kova->RequestStatus(false);
        reported = ProcessUntil([kova] { return kova->GetCardType(7) == 16; }, 100);
    }
    EXPECT_TRUE(reported);

    // The access rule holds where the unit is created.
    CurrentUserLevel = utReadOnly;
    // The refusal sits in AddNewUnit itself, so a caller that never went through the dialog's
    // checks is held to it too.
    EXPECT_EQ(AddNewUnit(*session.UnitFactory(), session.ComputerFactory(), utKova, "10.0.0.3", nullptr, nullptr, 800,
                  600, &error),
        nullptr);
}

} // namespace

namespace {

// A rack with an IP card in slot 7 and an E1 card in slot 8.
void FitTransportCards(TKova& kova)
{
    TKova_Card_Model& model = kova.Model();
    // Card type codes indexed by slot - 7: slot 7 gets 9, the IP card, and slot 8 gets 7, the E1
    // card.
    const int types[] = { 9, 7 };
    for (int slot = 7; slot <= 8; ++slot) {
        TKova_Card_Status& status = model.CardStatus(slot);
        status.Present = 255;
        status.CardType = quint8(types[slot - 7]);
        status.Ready = 1;
    }
    // The E1 card also needs a stored configuration, since the cases below fetch it for slot 8 and
    // mark slots in its maps.
    model.StoreConfiguration(8, TKova_E1T1_Configuration {});
}

TEST(ActiveConnectionRules, KovaKindsAndDirections)
{
    struct Case {
        int Direction;       // of stream 0 (-1: no stream)
        bool SipConnected;   // stream 0 uses SIP and is in a call
        int E1Map;           // slot map of slot 8 in use (-1: none)
        const char* Mode;
        int Image;
    };
    // Image sums up the directions in use: 0 for both, 1 for transmit only, 2 for receive only and
    // -1 for none. In the first case the stream transmits and the E1 slot receives, which together
    // give 0. A connected SIP call counts as both ways, so its stream gives 0 even with direction
    // 1, which alone gives 2.
    const Case cases[] = {
        { 0, false, 1, "IP,E1/T1", 0 },  // transmit stream, line 1 receive slot
        { 1, false, -1, "IP", 2 },
        { 0, false, -1, "IP", 1 },
        { 1, true, -1, "IP,SIP", 0 },
        { -1, false, 2, "E1/T1", 1 },    // line 2 transmit
        { -1, false, -1, "", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        // A new unit for each case, so streams and slots marked by one do not count in the next.
        TKova kova(nullptr);
        FitTransportCards(kova);
        if (c.Direction >= 0) {
            TKova_IP_Route& route = kova.Model().IPTables(7).Streams[0];
            route.SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
            route.SetU32(KovaRoute::Direction, quint32(c.Direction));
            if (c.SipConnected) {
                // A call needs both settings: the stream is addressed by SIP and its state says
                // that the call is up.
                route.SetU32(KovaRoute::Addressing, 1);
                kova.Model().IPTables(7).StreamStates[0].CallState = 3;
            }
        }
        if (c.E1Map >= 0) {
            TKova_E1T1_Configuration* e1 = kova.Model().GetE1T1Configuration(8);
            ASSERT_NE(e1, nullptr);
            // One owned entry is enough to make the whole map count as in use; the map's index
            // decides the direction.
            e1->SlotMaps[size_t(c.E1Map)][5].Owner = 2;
        }
        const TConnectionKinds kinds = UnitConnectionKinds(kova);
        EXPECT_EQ(kinds.Mode, c.Mode);
        EXPECT_EQ(kinds.Image(), c.Image);
    }
    // A card that is fitted but not running counts nothing.
    TKova kova(nullptr);
    FitTransportCards(kova);
    kova.Model().IPTables(7).Streams[0].SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
    // The enabled stream alone would list the unit under "IP"; clearing Ready on its card is what
    // takes it out.
    kova.Model().CardStatus(7).Ready = 0;
    EXPECT_FALSE(UnitConnectionKinds(kova).Listed());
}

} // namespace
