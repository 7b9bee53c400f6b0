// The Kova unit's own operations: configuration replies, overrides, card
// reset, fast poll requests and the alarm catalogue.
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "base/Unit_Window_Registry.h"

#include "util/Console.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "wire/Datagram_Stream.h"
#include "kova/Kova_Alarm_Catalogue.h"
#include "kova/Kova_Stream_Fields.h"

#include <gtest/gtest.h>

namespace {

// Both helpers hand a payload straight to the unit's reply handlers, without a frame header, so a
// test sets the rack's state and no socket takes part. The recorder is declared before the unit,
// so it is built first and destroyed last.
class KovaUnitTest : public ::testing::Test {
protected:
    // The payload sits in a named local so that its bytes outlive the stream the handler reads
    // from.
    void Status(const StatusReply& reply)
    {
        const QByteArray p = reply.Payload();
        TDatagramStream s(p.constData(), int(p.size()));
        unit.HandleStatusReply(s);
    }
    // The handler expects the slot number as the first byte and the card's block after it. The
    // block may be cut short on purpose to test the refusal.
    void Configuration(int slot, const QByteArray& block)
    {
        QByteArray p(1, char(slot));
        p += block;
        TDatagramStream s(p.constData(), int(p.size()));
        unit.HandleSlotConfiguration(s);
    }
    AlarmRecorder alarms;
    TCapturingKova unit;
};

// Callers compare a count taken before an action with one taken after it, so lines already on the
// console do not disturb the result.
int ConsoleLinesWith(const QByteArray& text)
{
    int n = 0;
    for (const QByteArray& l : Console().Lines())
        n += l.contains(text) ? 1 : 0;
    return n;
}

// A failed encoding is reported as a test failure, but the block is still returned and the test
// goes on with whatever it holds.
QByteArray McuBlock(TKova_MCU_Configuration rec)
{
    QByteArray block;
    EXPECT_TRUE(EncodeMCUBlock(rec, block));
    return block;
}

// A configuration lives as long as its card: a good reply stores it, a short one leaves the stored
// one alone, and it is gone after the card's record turns to zeros and a fast poll has run.
TEST_F(KovaUnitTest, ConfigurationRepliesFillTheModelAndGoWithTheCard)
{
    StatusReply reply;
    // Slot 1 is present (255) and holds card type 3, the same type as the codec record encoded
    // below.
    reply.Records[1] = WireRecord(1, 255, 3);
    Status(reply);
    TKova_Codec_Configuration codec;
    codec.CardType = 3;
    QByteArray block;
    ASSERT_TRUE(EncodeCodecBlock(codec, TKova_Encode_Context(), block));
    Configuration(1, block);
    EXPECT_TRUE(unit.Model().HasConfiguration(1));
    EXPECT_NE(unit.ConfigurationBlock(1), nullptr); // the base fast poll stops asking

    Configuration(1, block.left(10)); // refused; the record stays
    EXPECT_TRUE(unit.Model().HasConfiguration(1));

    reply.Records[1] = WireRecord(1, 0, 0);
    Status(reply);
    // The checks follow a status reply and a fast poll together, so they do not tell which of the
    // two drops the record.
    unit.FastPoll();
    EXPECT_FALSE(unit.Model().HasConfiguration(1));
    EXPECT_EQ(unit.ConfigurationBlock(1), nullptr);
}

// Without slot 9's block the alarm lists cannot be answered, and the failed call itself asks the
// rack for it. The block then fills the lists, the wide lists and the configured address.
TEST_F(KovaUnitTest, TheControlCardConfigurationRunsTheOneShotEventAndAnswersTheAlarmLists)
{
    QList<quint16> critical, major, minor;
    unit.Open("10.0.0.2");
    EXPECT_FALSE(unit.GetAlarmCategoryListsWide(critical, major, minor));
    ASSERT_EQ(unit.Sent.size(), 1u);
    // Byte 5 of a frame is the message number, here 3, and byte 8 is the slot, here 9.
    EXPECT_EQ(unit.Sent[0].Bytes.toHex(), QByteArray("4b4f5641000300") + "0009");

    StatusReply reply;
    Status(reply);
    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "192.168.1.20";
    mcu.CardSpecificAlarms = true;
    mcu.AlarmCategories[0][0] = 17;
    // The first index is the grade (0 critical, 1 major, 2 minor), the second the place among its
    // 20 codes. A wide code has the slot in its high byte and the alarm in its low byte: 0x0305 is
    // alarm 5 of slot 3.
    mcu.WideAlarmCategories[0][3] = quint16(0x0305);
    mcu.WideAlarmCategories[2][19] = 0x0811;
    // The same block arrives twice, but the event may run for the first arrival only, hence a
    // count of 1.
    int events = 0;
    unit.OnMCUConfigurationProcessEvent = [&] { ++events; };
    Configuration(9, McuBlock(mcu));
    Configuration(9, McuBlock(mcu));
    EXPECT_EQ(events, 1);

    EXPECT_TRUE(unit.GetAlarmCategoryListsWide(critical, major, minor));
    ASSERT_EQ(critical.size(), 20);
    EXPECT_EQ(critical[3], 0x0305);
    EXPECT_EQ(minor[19], 0x0811);
    TAlarmCategoryLists lists;
    EXPECT_TRUE(unit.GetAlarmGradingLists(lists));
    EXPECT_TRUE(lists.PerSlot);
    EXPECT_EQ(lists.Critical[0], 17);
    EXPECT_EQ(lists.CriticalWide[3], 0x0305);
    QByteArray address;
    unit.GetConfiguredIPAddress(address);
    EXPECT_EQ(address, "192.168.1.20");
}

// With no client open the reset is dropped, not kept for later: after opening, one frame is there
// and not two.
TEST_F(KovaUnitTest, CardResetIsSentOnlyWithAnOpenClient)
{
    unit.ResetCard(7);
    EXPECT_TRUE(unit.Sent.empty());
    unit.Open("10.0.0.3");
    unit.ResetCard(7);
    ASSERT_EQ(unit.Sent.size(), 1u);
    // The length is given because the frame contains zero bytes; without it the array would end at
    // the first one, after "KOVA".
    EXPECT_EQ(unit.Sent[0].Bytes, QByteArray("KOVA\0\x06\x01\x00\x07", 9));
    EXPECT_TRUE(unit.RefreshUnitLog());
    EXPECT_EQ(unit.Sent.back().Bytes, QByteArray("KOVA\0\x0e\x00\x00", 8));
}

TEST_F(KovaUnitTest, FastPollAsksThreeTimesForPresetNamesAndRepeatsIncompleteTables)
{
    // These five polls also use up the three requests for preset names, so message 57 does not get
    // into the frame counts further down.
    unit.Open("10.0.0.4");
    for (int i = 0; i < 5; ++i)
        unit.FastPoll();
    EXPECT_EQ(unit.Count(57), 3);

    unit.Sent.clear();
    TKova_IP_Tables& t = unit.IPTables(7);
    t.StreamTableIncomplete = true;
    // Entries 5 and 9 are left missing; the other 22 are marked as received and must not be asked
    // for.
    for (int i = 0; i < 24; ++i)
        t.Streams[size_t(i)].Received = i != 5 && i != 9;
    unit.FastPoll(); // countdown 0: asks for the two missing entries
    ASSERT_EQ(unit.Sent.size(), 2u);
    EXPECT_EQ(unit.Sent[0].Bytes, QByteArray("KOVA\0\x0a\x01\x00\x07\x05", 10));
    EXPECT_EQ(unit.Sent[1].Bytes, QByteArray("KOVA\0\x0a\x01\x00\x07\x09", 10));
    // The first round restarts the countdown, so three polls send nothing and the fourth sends
    // both requests again, as no reply has come: 2 + 2 = 4 frames.
    for (int i = 0; i < 3; ++i)
        unit.FastPoll();
    EXPECT_EQ(unit.Sent.size(), 2u);
    unit.FastPoll();
    EXPECT_EQ(unit.Sent.size(), 4u);
}

// The four re-request steps share one countdown but take its zero in
// turn: however many tables stay incomplete (the rack never answers),
// each of them is asked for again, every missing entry of it, round after
// round; a complete table is never asked for.
TEST_F(KovaUnitTest, EveryIncompleteTableIsAskedForAgainInTurn)
{
    // The index into Incomplete is the step number used below: steps 0 and 1 are the stream tables
    // of slots 7 and 8, steps 2 and 3 their address books.
    struct Row {
        const char* Name;
        std::array<bool, 4> Incomplete; // streams 7, streams 8, address book 7, address book 8
    };
    const Row rows[] = {
        { "streams and address book of slot 7", { true, false, true, false } },
        { "all four", { true, true, true, true } },
        { "three", { false, true, true, true } },
        { "the address book of slot 8", { false, false, false, true } },
    };
    // The engine's time moves on between the polls, so the request budget
    // of a tick is there for each of them.
    platform::ScopedManualClock clock(50000);
    unit.Open("10.0.0.4");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        for (int slot : { 7, 8 }) {
            TKova_IP_Tables& t = unit.IPTables(slot);
            // The unit is shared by all rows, so both slots' tables start again from zeros; flags
            // left by the row before would add rounds.
            t = TKova_IP_Tables {};
            // Slot 7 gives index 0 and slot 8 index 1; on the next line, slot - 5 gives 2 and 3
            // for the address books.
            t.StreamTableIncomplete = row.Incomplete[size_t(slot - 7)];
            t.AddressBookIncomplete = row.Incomplete[size_t(slot - 5)];
            t.Streams[4].Received = true; // one entry already in
        }
        // The countdown is set again for each row, so that a row does not start from where the one
        // before stopped.
        unit.SetStreamReRequestCountdown(5); // as a full refresh leaves it
        std::array<int, 4> rounds {};
        for (int poll = 0; poll < 24; ++poll) {
            clock.Advance(quint64(TickRate));
            // Frames are dropped before each poll, so what is found afterwards belongs to one poll
            // and can be counted as one round.
            unit.Sent.clear();
            unit.FastPoll();
            for (int step = 0; step < 4; ++step) {
                // Message 10 asks for a stream entry and message 40 for an address book entry; the
                // slot is 7 + step % 2. Step 3, for example, looks for message 40 with slot 8.
                const quint8 type = step < 2 ? 10 : 40;
                std::vector<int> entries;
                for (const QByteArray& frame : unit.OfType(type))
                    if (quint8(frame[8]) == 7 + step % 2)
                        entries.push_back(quint8(frame[9]));
                // This poll was not this step's turn, or its table is complete; neither counts as
                // a round.
                if (entries.empty())
                    continue;
                ++rounds[size_t(step)];
                // A round must be whole. A stream table has 24 entries of which entry 4 is in, so
                // 23 are asked for; the address book has all of its 22 missing.
                EXPECT_EQ(int(entries.size()), step < 2 ? 23 : 22) << "step " << step << ", poll " << poll;
            }
        }
        // Three rounds within the 24 polls show that no incomplete table starves behind the
        // others. A complete table must have had none, even while its neighbours are being asked
        // for.
        for (int step = 0; step < 4; ++step) {
            if (row.Incomplete[size_t(step)])
                EXPECT_GE(rounds[size_t(step)], 3) << "step " << step;
            else
                EXPECT_EQ(rounds[size_t(step)], 0) << "step " << step;
        }
    }
}

// Stream table and address book are reset separately and per slot, while clearing the stream
// status takes both slots at once. Both slots are filled first, so a reset that reached too far
// would show.
TEST_F(KovaUnitTest, StreamTableResetTouchesOnlyItsSlot)
{
    for (int slot : { 7, 8 }) {
        unit.IPTables(slot).StreamsReceived = 24;
        unit.IPTables(slot).Streams[3].Received = true;
        unit.IPTables(slot).AddressBookReceived = 22;
        unit.IPTables(slot).StreamStates[1].CallState = 4;
    }
    unit.ResetStreamTable(7);
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 0);
    EXPECT_FALSE(unit.IPTables(7).Streams[3].Received);
    EXPECT_EQ(unit.IPTables(8).StreamsReceived, 24);
    unit.ResetSipAddressBook(8);
    EXPECT_EQ(unit.IPTables(8).AddressBookReceived, 0);
    EXPECT_EQ(unit.IPTables(7).AddressBookReceived, 22);
    unit.ClearStreamStatusTables();
    EXPECT_EQ(unit.IPTables(7).StreamStates[1].CallState, 0u);
    EXPECT_EQ(unit.IPTables(8).StreamStates[1].CallState, 0u);
}

// Creating the rack's window clears the stream status tables of both IP
// slots before the window opens (the window itself does not clear them
// again).
TEST_F(KovaUnitTest, CreatingTheWindowClearsTheStreamStatusTablesBeforeItOpens)
{
    for (int slot : { 7, 8 })
        unit.IPTables(slot).StreamStates[1].CallState = 4;
    QList<quint32> seenAtOpening;
    // The registered function stands in for the window and notes the call states at the moment of
    // opening. Reading them after CreateUnitWindow would not show whether the clearing came first.
    UnitWindows().Register(TUnitFamily::Kova, [&](TAbstractQelUnit&) {
        for (int slot : { 7, 8 })
            seenAtOpening.append(unit.IPTables(slot).StreamStates[1].CallState);
    });
    unit.CreateUnitWindow();
    // The function refers to locals of this test, so it is taken out of the registry before they
    // go out of scope.
    UnitWindows().Register(TUnitFamily::Kova, nullptr);
    EXPECT_EQ(seenAtOpening, (QList<quint32> { 0, 0 }));
}

// A reset table of a fitted IP card is asked for again by the fast poll,
// also an entry that had come before (both its received marks go); a slot
// without an IP card is never asked.
TEST_F(KovaUnitTest, ResetTablesOfAnIPCardAreAskedForAgain)
{
    unit.Open("10.0.0.4");
    // The card is written straight into the model, with type 9 as the IP card. Slot 8 gets none,
    // which is why its reset below must leave the incomplete flag off.
    TKova_Card_Status& card = unit.Model().CardStatus(7);
    card.SlotNumber = 7;
    card.Present = 255;
    card.CardType = 9;
    auto& t = unit.IPTables(7);
    for (int i = 0; i < 24; ++i) {
        // An entry is marked as received in two places, the flag and a byte inside its data. If
        // the reset left either one set, the entry could still pass for received.
        t.Streams[size_t(i)].Received = true;
        t.Streams[size_t(i)].Data[KovaRoute::ReceivedByte] = 1;
    }
    t.StreamsReceived = 24;
    unit.ResetStreamTable(7);
    unit.ResetStreamTable(8);
    unit.ResetSipAddressBook(7);
    EXPECT_TRUE(t.StreamTableIncomplete);
    EXPECT_TRUE(t.AddressBookIncomplete);
    EXPECT_FALSE(unit.IPTables(8).StreamTableIncomplete);
    EXPECT_EQ(t.Streams[3].Data[KovaRoute::ReceivedByte], 0);
    // At zero the next fast poll sends a round at once, so a single poll is enough for the check.
    unit.SetStreamReRequestCountdown(0);
    unit.Sent.clear();
    unit.FastPoll();
    int streamRequests = 0;
    // The address book of slot 7 is incomplete too, so the frames are filtered by size and message
    // number and only stream requests are counted.
    for (const auto& sent : unit.Sent)
        if (const QByteArray& frame = sent.Bytes; frame.size() == 10 && quint8(frame[5]) == 10) {
            EXPECT_EQ(quint8(frame[8]), 7);
            ++streamRequests;
        }
    // All 24 entries had been received before the reset, so a full count proves that none kept a
    // mark.
    EXPECT_EQ(streamRequests, 24);
}

TEST_F(KovaUnitTest, OverridesAnswerForTheRack)
{
    // The text starts non-empty so that the next check proves CanReboot empties it when there is
    // nothing against a reboot.
    QByteArray reason = "x";
    EXPECT_TRUE(unit.CanReboot(reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_TRUE(unit.AlarmsConfigurable());
    EXPECT_FALSE(unit.LogFeatureFlag());
    // The flag follows feature 54 of slot 9, the control card, and is off until that feature is
    // known.
    unit.SetFeature(9, 54);
    EXPECT_TRUE(unit.LogFeatureFlag());
    EXPECT_EQ(unit.GetClassTag(), 0);
    EXPECT_EQ(unit.GetFullSearchBitmap(), "Kova Front Panel - Search - 238x87.bmp");
    QByteArray name;
    unit.GetLogCodeName(17, name);
    EXPECT_EQ(name, "Fan 1 Alarm");
    // A code outside the name table throws instead of giving back an empty or old name.
    EXPECT_THROW(unit.GetLogCodeName(178, name), std::out_of_range);
    unit.SetBasicView(true);
    EXPECT_EQ(unit.Width(), 148);
    unit.SetBasicView(false);
    EXPECT_EQ(unit.Height(), 140);
    // An unknown card type leaves the caller's text as it was, so a caller has to put its fallback
    // there beforehand.
    QByteArray text = "keep";
    TKova::GetCardTypeName(12, text);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(unit.GetPresetName(30), "Preset 30");
}

// ---- Alarm catalogue ------------------------------------------------------------------------------

TEST_F(KovaUnitTest, CatalogueListsCardRemovedOnlyWithTheFeature)
{
    // This is counted before feature 69 is set, as the base for the eight entries the feature
    // adds, one for each of slots 1 to 8.
    const int without = TCardSpecificAlarmCollection(unit).Count();
    unit.SetFeature(9, 69);
    TCardSpecificAlarmCollection catalogue(unit);
    EXPECT_EQ(catalogue.Count(), without + 8);
    for (int i = 0; i < 8; ++i) {
        // The added entries come first, so every other entry moves up by eight and an index kept
        // from before the feature no longer fits.
        EXPECT_EQ(catalogue.GetItem(i).AlarmId, 3);
        EXPECT_EQ(catalogue.GetItem(i).Slot, i + 1);
    }
    // Row order: each alarm for each slot of its row in turn.
    EXPECT_EQ(catalogue.GetItem(8).AlarmId, 5);
    EXPECT_EQ(catalogue.GetItem(8).Slot, 7);
    EXPECT_EQ(catalogue.GetItem(9).AlarmId, 5);
    EXPECT_EQ(catalogue.GetItem(9).Slot, 8);
    EXPECT_EQ(catalogue.GetItem(10).AlarmId, 6);
    // The last valid index is Count() - 1; Count() itself must throw.
    EXPECT_THROW(catalogue.GetItem(catalogue.Count()), std::out_of_range);
}

// The high byte of a code is the slot and the low byte the alarm: 0x085C is alarm 0x5C of slot 8.
// Slot 0 gets no slot suffix, and neither does 0xFF, the group alarm, although 0x05FF names slot
// 5.
TEST_F(KovaUnitTest, CatalogueTexts)
{
    TCardSpecificAlarmCollection catalogue(unit);
    struct Case {
        quint16 Code;
        const char* Text;
    };
    const Case cases[] = {
        { 0x085C, "Loss of Physical IP (Port 0) [Slot 8]" },
        { 0x0011, "Fan 1 Alarm" },
        { 0x030C, "Audio Alarm B [Slot 3]" },
        { 0x00FC, "ACO BUZZER" },
        { 0x05FF, "CRITICAL ALARM GROUP" },
        { 0x0A0B, "unchanged" }, // slot 10 holds nothing
        { 0x0103, "unchanged" }, // card removed needs the feature
    };
    for (const Case& c : cases) {
        // The text is preset because a code without an entry must leave it alone; the last two
        // cases expect to find it again.
        QByteArray text = "unchanged";
        catalogue.GetAlarmText(c.Code, text);
        EXPECT_EQ(text, c.Text) << c.Code;
    }
}

// The same two calls answer from a fixed list of 19 types or from the catalogue, depending on the
// control card's flag. An index is therefore not a code and must not be kept across a change of
// the flag: index 0 is code 1 at first and code 5 later.
TEST_F(KovaUnitTest, AlarmTypesFollowTheCardSpecificFlag)
{
    EXPECT_EQ(unit.GetAlarmTypeCount(), 19);
    TAlarmType type;
    unit.GetAlarmType(18, type);
    EXPECT_EQ(type.Code, 6);
    EXPECT_EQ(type.Name, "E1T1 LOF Failure Alarm D&I Line");
    unit.GetAlarmType(0, type);
    EXPECT_EQ(type.Code, 1);

    StatusReply reply;
    Status(reply);
    TKova_MCU_Configuration mcu;
    mcu.CardSpecificAlarms = true;
    QByteArray p(1, char(9));
    p += McuBlock(mcu);
    TDatagramStream s(p.constData(), int(p.size()));
    unit.HandleSlotConfiguration(s);
    ASSERT_TRUE(unit.CardSpecificAlarmsEnabled());
    // With the flag set the count must match a catalogue built for the same unit, so both see the
    // same features.
    EXPECT_EQ(unit.GetAlarmTypeCount(), TCardSpecificAlarmCollection(unit).Count());
    unit.GetAlarmType(0, type);
    // Feature 69 is not set, so the list has no card removed entries and begins with alarm 5 of
    // slot 7.
    EXPECT_EQ(type.Code, 5);
    EXPECT_EQ(type.Name, "E1T1 T+BER Failure Main Line [Slot 7]");
}

} // namespace

namespace {

// A view reduced to what the alarm code asks of it: the phase lock state, which a row can switch,
// and a fixed selected slot.
class PhaseLockView : public TKova_View {
public:
    int SelectedSlot() const override { return 1; }
    void SelectSlot(int) override { }
    bool PhaseLockOn() const override { return On; }
    bool On = true;
};

// In the front panel's phase lock the codec cards of slots 1-3 report the
// group's flags: each slot those of itself, slot 2 and slot 3, so an alarm
// of slot 3 is reported for all three slots; the reference clock follows
// the slot's own bit only.
TEST_F(KovaUnitTest, PhaseLockedSlotsReportTheGroupsAlarms)
{
    // A row sets one flag on one card and names the slots that must report it. The flag of slot 1
    // stays with slot 1, as slots 2 and 3 do not look at it, while a flag of slot 2 or 3 reaches
    // all three.
    struct Row {
        const char* Name;
        bool Locked;
        int Slot;         // the card whose status flag is set
        quint8 Flag;      // in its status flags byte
        const char* Text; // the alarm it raises
        std::array<bool, 3> Raised; // reported raised for slots 1, 2, 3
    };
    const Row rows[] = {
        { "channel D of slot 3", true, 3, 0x80, "Audio Alarm Ch D", { true, true, true } },
        { "channel D of slot 1", true, 1, 0x80, "Audio Alarm Ch D", { true, false, false } },
        { "sync A of slot 2", true, 2, 0x01, "Sync A Failure", { true, true, true } },
        { "reference clock of slot 3", true, 3, 0x04, "Reference Clock Failed", { false, false, true } },
        { "channel D of slot 3, no lock", false, 3, 0x80, "Audio Alarm Ch D", { false, false, true } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        PhaseLockView view;
        view.On = row.Locked;
        // The view is a local of the loop body and the unit outlives it, so it has to be detached
        // before the row ends.
        unit.AttachView(&view);
        StatusReply reply;
        for (int slot = 1; slot <= 3; ++slot)
            reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, 3);
        reply.Byte(row.Slot, 4) = row.Flag;
        // Calls from the row before are dropped; the six replies that follow must bring this row's
        // reports alone.
        alarms.Calls.clear();
        for (int i = 0; i < 6; ++i) // the sixth status reply reports
            Status(reply);
        unit.DetachView(&view);
        for (int slot = 1; slot <= 3; ++slot) {
            // Each slot reports the alarm exactly once, raised or cleared. For channel D of slot 1
            // that is raised for slot 1 and cleared for slots 2 and 3, so silence from a slot
            // would fail as well.
            int raised = 0, cleared = 0;
            for (const TAlarmCall& c : alarms.Calls)
                if (c.Slot == slot && c.Text == row.Text)
                    ++(c.Raised ? raised : cleared);
            EXPECT_EQ(raised, row.Raised[size_t(slot - 1)] ? 1 : 0) << "slot " << slot;
            EXPECT_EQ(raised + cleared, 1) << "slot " << slot;
        }
    }
}

// The name is written to the rack as part of the whole control card configuration (message 5, slot
// 9), so a stored block is needed to put it in. Without feature 56 the change stays local.
TEST_F(KovaUnitTest, ANewUnitNameGoesToTheRackWhenItTakesOne)
{
    unit.InitialiseUnit(&NormalUserFactory());
    StatusReply reply;
    TKova_MCU_Configuration mcu;
    mcu.UnitName = "Old";
    Status(reply);
    unit.Model().StoreConfiguration(9, mcu);
    unit.Open("10.0.0.5");
    unit.SetShortDescription("Studio 4 rack");
    unit.DescriptionChanged();
    EXPECT_TRUE(unit.Sent.empty()); // the rack lacks the feature
    unit.SetFeature(9, 56);
    unit.DescriptionChanged();
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 5);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[8]), 9);
    TKova_MCU_Configuration now;
    // The stored record takes the new name too, without waiting for the rack to send its
    // configuration back.
    ASSERT_TRUE(unit.Model().GetMCUConfiguration(now));
    EXPECT_EQ(now.UnitName, "Studio 4 rack");
}

// Message 2 is the status request: none goes out with the flag off, one for the poll made with it
// on.
TEST_F(KovaUnitTest, TheBatchFirmwareFlagAsksForStatusOnEveryFastPoll)
{
    unit.Open("10.0.0.6");
    unit.Model().PresetNamesRetrieved = true;
    unit.FastPoll();
    EXPECT_EQ(unit.Count(2), 0);
    unit.SetFastStatus(true);
    unit.FastPoll();
    EXPECT_EQ(unit.Count(2), 1);
}

// A message-44 reply for the control card with MCU feature 55 (set 2, bit 5)
// or none.
QByteArray McuFeatures(bool feature55)
{
    // Byte 0 is the slot, 9, and the feature sets follow from set 0 at byte 1. Set 2 is therefore
    // byte 3, and bit 5 in it is 0x20.
    QByteArray payload = QByteArray::fromHex("09 0000000000 000000");
    if (feature55)
        payload[3] = char(0x20);
    QByteArray frame("KOVA\0\x2c\x00\x09", 8);
    return frame + payload;
}

// Authentication needs both the feature and the flag in the configuration; either one alone, or a
// flag that has not arrived yet, gives false.
TEST_F(KovaUnitTest, APasswordProtectedRackRequiresAuthentication)
{
    struct Case {
        bool Feature55;
        bool SignInFlag;
        bool Expected;
    };
    for (const Case c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } }) {
        // A fresh rack for each case, as features and configuration learned in one case would
        // otherwise answer in the next.
        TCapturingKova rack;
        rack.Open("10.0.0.7");
        EXPECT_FALSE(rack.RequiresAuthentication()); // nothing known yet
        Deliver(rack, McuFeatures(c.Feature55));
        EXPECT_FALSE(rack.RequiresAuthentication()); // the flag has not arrived
        TKova_MCU_Configuration mcu;
        mcu.IPAddress = "10.0.0.7";
        mcu.RequiresDigestSignIn = c.SignInFlag;
        QByteArray p(1, char(9));
        p += McuBlock(mcu);
        TDatagramStream stream(p.constData(), int(p.size()));
        rack.HandleSlotConfiguration(stream);
        EXPECT_EQ(rack.RequiresAuthentication(), c.Expected) << c.Feature55 << c.SignInFlag;
    }
}

// The answer comes from the latest configuration, so it also goes back to false when a later block
// turns the setting off.
TEST_F(KovaUnitTest, NtpUseFollowsTheControlCardConfiguration)
{
    EXPECT_FALSE(unit.IsUsingNtp());
    TKova_MCU_Configuration mcu;
    mcu.NtpEnabled = true;
    Configuration(9, McuBlock(mcu));
    EXPECT_TRUE(unit.IsUsingNtp());
    mcu.NtpEnabled = false;
    Configuration(9, McuBlock(mcu));
    EXPECT_FALSE(unit.IsUsingNtp());
}

TEST_F(KovaUnitTest, AlarmCategoryListsComeFromAndGoToTheControlCard)
{
    // The commit's waits take no time here.
    platform::TWaitHelper::SetStepHook([](int) { });
    // The hook is shared by the whole program. The destructor removes it also when an ASSERT
    // leaves the test early, so later tests do not run without waits.
    struct Restore {
        ~Restore() { platform::TWaitHelper::SetStepHook(nullptr); }
    } restore;
    unit.InitialiseUnit(&NormalUserFactory());
    unit.Open("192.168.1.20");
    QByteArray critical, major, minor;
    EXPECT_FALSE(unit.GetAlarmCategoryLists(critical, major, minor));
    ASSERT_EQ(unit.Sent.size(), 1u); // asks for slot 9's configuration
    EXPECT_EQ(unit.Sent[0].Bytes.toHex(), QByteArray("4b4f5641000300") + "0009");
    const int missing = ConsoleLinesWith(TKova::AlarmsUnavailableText);
    // Setting is refused while there is no configuration to put the lists into: one console line
    // is added and no frame is sent.
    EXPECT_FALSE(unit.SetAlarmCategoryLists("\x01", "\x02", "\x03"));
    EXPECT_EQ(ConsoleLinesWith(TKova::AlarmsUnavailableText), missing + 1);
    EXPECT_EQ(unit.Sent.size(), 1u);

    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "192.168.1.20";
    mcu.SubnetMask = "255.255.255.0";
    mcu.AlarmCategories[1][4] = 33;
    mcu.AlarmCategories[2][19] = 44;
    Configuration(9, McuBlock(mcu));
    // No status reply has been delivered in this test, so the control card is marked as present by
    // hand.
    unit.Model().CardStatus(9).Present = 255;
    EXPECT_TRUE(unit.GetAlarmCategoryLists(critical, major, minor));
    ASSERT_EQ(major.size(), 20);
    EXPECT_EQ(major[4], 33);
    EXPECT_EQ(minor[19], 44);

    // The new lists are committed with confirmation; a short list fills
    // with 0.
    std::vector<QByteArray> asked;
    // Returning true accepts the commit; the texts are kept to check that the user is asked
    // exactly once.
    unit.OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        asked.push_back(p.Text);
        return true;
    };
    unit.Sent.clear();
    critical = QByteArray(20, char(7));
    // Two codes instead of 20, to show the filling. The minor list goes back just as it was read,
    // so its last code must still be 44.
    major = QByteArray("\x05\x06", 2);
    EXPECT_TRUE(unit.SetAlarmCategoryLists(critical, major, minor));
    EXPECT_EQ(asked, std::vector<QByteArray> { "Are you sure you wish to change the configuration?" });
    ASSERT_FALSE(unit.Sent.empty());
    const QByteArray& block = unit.Sent[0].Bytes;
    ASSERT_EQ(block.size(), 635);
    EXPECT_EQ(quint8(block[5]), 5);
    EXPECT_EQ(quint8(block[8]), 9);
    // The block starts at byte 9, after the eight header bytes and the slot. The three lists of 20
    // one-byte codes lie at 93 within it, 60 bytes in the order critical, major, minor; byte 59 is
    // thus the last minor code.
    const QByteArray lists = block.mid(9 + 93, 60);
    EXPECT_EQ(lists.left(20), QByteArray(20, char(7)));
    EXPECT_EQ(lists.mid(20, 20), QByteArray("\x05\x06", 2) + QByteArray(18, '\0'));
    EXPECT_EQ(quint8(lists[59]), 44);

    // The wide lists likewise, two bytes per code.
    unit.Sent.clear();
    QList<quint16> wide(20, 0x0102);
    EXPECT_TRUE(unit.SetAlarmCategoryListsWide(wide, { 0x0A0B }, {}));
    ASSERT_FALSE(unit.Sent.empty());
    // The wide lists take 3 x 20 x 2 = 120 bytes at 406 within the block, high byte first. The
    // major list starts at byte 40, where 0x0A0B is followed by zero filling.
    const QByteArray w = unit.Sent[0].Bytes.mid(9 + 406, 120);
    EXPECT_EQ(w.left(2).toHex(), "0102");
    EXPECT_EQ(w.mid(40, 4).toHex(), "0a0b0000");
    QList<quint16> c2, m2, n2;
    // The new lists can be read back at once, although the test delivers no reply from the rack.
    EXPECT_TRUE(unit.GetAlarmCategoryListsWide(c2, m2, n2));
    EXPECT_EQ(m2[0], 0x0A0B);
}

} // namespace

// ---- The node in the tree ------------------------------------------------------------------

namespace {

// The parts of a text mark that the layout test compares; colour is checked separately there.
struct TMarkText {
    QByteArray Text;
    TNodeMark::TAlign Align;
    int X;
    int Y;
    bool operator==(const TMarkText&) const = default;
};
// GoogleTest finds this function by its name and argument type and uses it to print a readable
// mark when a comparison fails.
void PrintTo(const TMarkText& m, std::ostream* os)
{
    *os << '"' << m.Text.constData() << "\" align " << int(m.Align) << " at " << m.X << ',' << m.Y;
}

// Pictures are skipped and the order of the marks is kept, so an expected list must name the texts
// in the order the node gives them.
QList<TMarkText> Texts(const TKova& unit)
{
    QList<TMarkText> texts;
    for (const TNodeMark& m : unit.NodeMarks())
        if (m.Kind == TNodeMark::TextMark)
            texts.append({m.Text, m.Align, m.X, m.Y});
    return texts;
}

// Sets the program-wide switch for a scope and puts the old value back at its end, also when a
// check leaves the test early.
struct DisplayGroups {
    explicit DisplayGroups(bool on) : m_old(DisplayGroupNumbers) { DisplayGroupNumbers = on; }
    ~DisplayGroups() { DisplayGroupNumbers = m_old; }
    bool m_old;
};

} // namespace

// The in-band serial is shown with eight digits: 1234 is padded to 00001234, and of 123456789 the
// last eight remain, 23456789. A rack reached directly shows its address instead, in the full view
// with its serial text or "Not Available".
TEST_F(KovaUnitTest, NodeTextsFollowTheViewAndHowTheRackIsReached)
{
    constexpr auto R = TNodeMark::AlignRight;
    constexpr auto C = TNodeMark::AlignCentre;
    const struct {
        const char* Name;
        bool Basic;
        bool InBand;
        quint32 Serial;        // in-band serial number
        QByteArray SerialText; // serial number of a rack reached directly
        QList<TMarkText> Expected;
    } cases[] = {
        {"basic direct", true, false, 0, "KV1", {{"IP: 10.0.0.5", R, 6, 4}, {"Rack A", R, 6, 24}}},
        {"basic in-band", true, true, 1234, "", {{"Srl : 00001234", R, 6, 4}, {"Rack A", R, 6, 24}}},
        {"full without serial", false, false, 0, "",
            {{"Online", C, 0, 90}, {"10.0.0.5 (Not Available)", C, 0, 105}, {"Rack A", C, 0, 120}}},
        {"full with serial", false, false, 0, "KV1234",
            {{"Online", C, 0, 90}, {"10.0.0.5 (KV1234)", C, 0, 105}, {"Rack A", C, 0, 120}}},
        {"full in-band", false, true, 1234, "",
            {{"Online", C, 0, 90}, {"Serial : M00001234", C, 0, 105}, {"Rack A", C, 0, 120}}},
        {"full in-band, nine digits", false, true, 123456789, "",
            {{"Online", C, 0, 90}, {"Serial : M23456789", C, 0, 105}, {"Rack A", C, 0, 120}}},
    };
    // Group numbers are off, as a group text would add a mark to the expected lists.
    DisplayGroups groups(false);
    for (const auto& c : cases) {
        TCapturingKova kova;
        kova.SetIPAddress(c.InBand ? "" : "10.0.0.5");
        kova.SetIsInBandChild(c.InBand);
        kova.SetInBandSerialNumber(c.Serial);
        kova.SetSerialNumber(c.SerialText);
        kova.SetShortDescription("Rack A");
        kova.SetStatus("Online");
        kova.SetBasicView(c.Basic);
        EXPECT_EQ(Texts(kova), c.Expected) << c.Name;
        for (const TNodeMark& m : kova.NodeMarks())
            EXPECT_EQ(m.Colour, c.Basic ? 0xFF0000FFu : 0xFF000000u) << c.Name;
    }
}

TEST_F(KovaUnitTest, FullNodeShowsTheGroupAndThePresetReceiptMark)
{
    unit.SetBasicView(false);
    unit.SetAutoBackupGroup(4);
    {
        DisplayGroups groups(true);
        const QList<TNodeMark> marks = unit.NodeMarks();
        ASSERT_FALSE(marks.isEmpty());
        EXPECT_EQ(marks.last().Text, "G: 4");
        EXPECT_EQ(marks.last().X, 4);
        EXPECT_EQ(marks.last().Y, 119);
        EXPECT_EQ(marks.last().PointDelta, 2);
        // A group of -1 means none and shows no text, while 0 is a real group and must appear as
        // "G: 0".
        unit.SetAutoBackupGroup(-1);
        EXPECT_FALSE(unit.NodeMarks().last().Text.startsWith("G: "));
        unit.SetAutoBackupGroup(0);
        EXPECT_EQ(unit.NodeMarks().last().Text, "G: 0");
    }
    // The guard of the block above has ended, so this one switches the numbers off; the group is
    // still 0 and must stay hidden.
    DisplayGroups off(false);
    EXPECT_FALSE(unit.NodeMarks().last().Text.startsWith("G: "));

    // The mark shows while the rack takes in-band presets (bit 0 clear).
    const auto pictures = [&] {
        QList<TNodeMark> found;
        for (const TNodeMark& m : unit.NodeMarks())
            if (m.Kind == TNodeMark::PictureMark)
                found.append(m);
        return found;
    };
    EXPECT_TRUE(pictures().isEmpty()); // no control card block yet
    TKova_MCU_Configuration mcu;
    // The value 2 has bit 0 clear and another bit set, which shows that the other bit does not
    // hide the mark; 3 sets bit 0 and hides it.
    mcu.RemotePresetConfig = 2;
    unit.Model().StoreConfiguration(9, mcu);
    ASSERT_EQ(pictures().size(), 1);
    EXPECT_EQ(pictures()[0].Text, "Inband Icon - Next Tx - 32x32.bmp");
    // The 32 pixel picture sits in the lower right corner with a margin of 3: on the 262 by 140
    // node that is 227, 105.
    EXPECT_EQ(pictures()[0].X, 262 - 3 - 32);
    EXPECT_EQ(pictures()[0].Y, 140 - 3 - 32);
    mcu.RemotePresetConfig = 3;
    unit.Model().StoreConfiguration(9, mcu);
    EXPECT_TRUE(pictures().isEmpty());
    unit.SetBasicView(true);
    // With 0 the bit is clear and the full view would show the mark, so its absence is due to the
    // basic view alone.
    mcu.RemotePresetConfig = 0;
    unit.Model().StoreConfiguration(9, mcu);
    EXPECT_TRUE(pictures().isEmpty()); // the basic view has no room for it
}

TEST_F(KovaUnitTest, ThePopupMenuRebootsTheControlCardAndOffersPresetsAndBackupGroups)
{
    unit.BuildPopupMenu();
    unit.BuildPopupMenu(); // built once
    const QList<QByteArray>& items = unit.MenuItems();
    EXPECT_TRUE(items.contains("Reboot MCU..."));
    EXPECT_FALSE(items.contains("Reboot..."));
    const QList<QByteArray> tail = {"-", "Presets...", "Save presets to offline storage",
        "Recall presets from offline storage", "Delete presets...", "-", "Add Unit To Auto-backup Group...",
        "Remove Unit From Auto-backup Group", "Manage Auto-Backup Groups..."};
    // Compared from the end of the menu, so the check does not depend on how many items come
    // before the rack's own.
    EXPECT_EQ(items.mid(items.size() - tail.size()), tail);

    // "Reboot MCU..." runs the reboot; the rack's own items are offered, but
    // the group window's item only while the program has that window.
    EXPECT_EQ(UnitCommandOf("Reboot MCU..."), TUnitCommand::Reboot);
    for (const TUnitMenuItem& item : unit.PopupMenuItems()) {
        // The separators in the list are left out, as they are no items that can be offered.
        if (tail.contains(item.Caption) && item.Caption != "-") {
            // The test registers no group window, so that item must be disabled while the others
            // are enabled. "Presets..." opens a submenu of five; the rest have none.
            EXPECT_EQ(item.Enabled, item.Caption != "Manage Auto-Backup Groups...") << item.Caption.constData();
            EXPECT_EQ(item.Children.size(), item.Caption == "Presets..." ? 5 : 0) << item.Caption.constData();
        }
    }
}
