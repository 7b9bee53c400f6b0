// The E1/T1 panel's and the bridge page's rules without a window: the
// settings through the wire block, loopbacks, reservations, bus changes,
// the performance grids and the bridge channels' lists, codes and slots.
#include "kova/Kova_E1T1_Options.h"
#include "kova/Kova_IP_Bridge.h"
#include "kova/tsa/TSA_Slot_Map.h"

#include <gtest/gtest.h>

using namespace e1t1;

// Checks the E1/T1 record rules and the bridge channel rules as plain function calls on records,
// with no window and no device. The tests start from default records, set fields through the
// setters or write slot map entries directly, and compare what the readers, the wire block, the
// grids and the preview model give back. Slot map entries are written as raw triples, so the
// in-use flag and the owner can be varied independently. The tests share no state and can run in
// any order.
TEST(E1T1Fields, EveryNamedSettingSurvivesTheWireBlock)
{
    TRecord r;
    r.CardType = 15;
    r.Bus = {true, 1};
    SetLoopbacks(r, 18);
    SetClockSource(r, 5);
    for (int line = 1; line <= 3; ++line) {
        SetD4Framing(r, line, line != 2);
        SetAmiLineCode(r, line, line == 2);
        SetBuildOut(r, line, uint8_t(line + 4));
        SetSuppressLineAlarm(r, line, line == 3);
    }
    SetBridging(r, true);
    SetLineBackup(r, true);
    SetBackupLockingMode(r, 2);
    SetAuxMode(r, 2);
    SetTS16Use(r, 1, 2);
    SetTS16Use(r, 2, 1);
    SetTxMonitor(r, true);
    SetAisForwarding(r, true);
    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(r, {}, block));
    // A fresh record, so the non-default values checked below can only have come out of the block.
    TRecord back;
    ASSERT_TRUE(DecodeE1T1Block(block, {}, back));
    EXPECT_EQ(Loopbacks(back), 18);
    EXPECT_EQ(ClockSource(back), 5);
    for (int line = 1; line <= 3; ++line) {
        EXPECT_EQ(D4Framing(back, line), line != 2) << line;
        EXPECT_EQ(AmiLineCode(back, line), line == 2) << line;
        EXPECT_EQ(BuildOut(back, line), line + 4) << line;
        EXPECT_EQ(SuppressLineAlarm(back, line), line == 3) << line;
    }
    EXPECT_TRUE(Bridging(back));
    EXPECT_TRUE(LineBackup(back));
    EXPECT_EQ(BackupLockingMode(back), 2);
    EXPECT_EQ(AuxMode(back), 2);
    EXPECT_EQ(TS16Use(back, 1), 2);
    EXPECT_EQ(TS16Use(back, 2), 1);
    EXPECT_TRUE(TxMonitor(back));
    EXPECT_TRUE(AisForwarding(back));
}

TEST(E1T1Options, LoopbackBytesAndRadios)
{
    // An empty Radios means that the byte has no pair of radios to show.
    struct Row {
        uint8_t Value;
        std::optional<TLoopbackRadios> Radios;
    };
    const Row rows[] = {
        {0, TLoopbackRadios{lbNone, lbNone}},     {1, TLoopbackRadios{lbBackplane, lbBackplane}},
        {2, TLoopbackRadios{lbLocal, lbNone}},    {4, TLoopbackRadios{lbRemote, lbNone}},
        {8, TLoopbackRadios{lbNone, lbLocal}},    {10, TLoopbackRadios{lbLocal, lbLocal}},
        {12, TLoopbackRadios{lbRemote, lbLocal}}, {16, TLoopbackRadios{lbNone, lbRemote}},
        {18, TLoopbackRadios{lbLocal, lbRemote}}, {20, TLoopbackRadios{lbRemote, lbRemote}},
        {6, std::nullopt},                        {3, std::nullopt},
        {255, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LoopbackRadios(r.Value), r.Radios) << int(r.Value);
        // The way back is checked where a pair exists; the backplane byte 1 is left out of the
        // round trip.
        if (r.Radios && r.Value != 1) {
            EXPECT_EQ(LoopbackValue(r.Radios->Line1, r.Radios->Line2), r.Value) << int(r.Value);
        }
    }
}

TEST(E1T1Options, TimeSlot16IsRefusedOnlyWhileTheLinesOwnMapsUseIt)
{
    TRecord r;
    r.SlotMaps[tsa::miLine1PrimaryTx][16] = {0x10, 0, 3};
    EXPECT_TRUE(TimeSlot16InUse(r, 1));
    EXPECT_FALSE(TimeSlot16InUse(r, 2));
    // An alternate receive map blocks the slot just as a primary transmit map does.
    r.SlotMaps[tsa::miLine2AlternateRx][16] = {0x10, 0, 3};
    EXPECT_TRUE(TimeSlot16InUse(r, 2));
    // An owner without the in-use flag is no use.
    TRecord free;
    free.SlotMaps[tsa::miLine2PrimaryTx][16] = {0x00, 0, 3};
    EXPECT_FALSE(TimeSlot16InUse(free, 2));
}

TEST(E1T1Options, AuxModeIsRefusedOnlyForAuxSlotsOfLine1)
{
    TRecord r;
    r.SlotMaps[tsa::miLine1PrimaryTx][4] = {0x10, 0, 40}; // an aux card's slot coded as a plain card slot
    EXPECT_FALSE(AuxSlotsAssigned(r, false));
    r.SlotMaps[tsa::miLine2PrimaryTx][4] = {0x11, 0, 1};
    EXPECT_FALSE(AuxSlotsAssigned(r, false));
    r.SlotMaps[tsa::miLine1AlternateRx][9] = {0x11, 0, 1};
    EXPECT_TRUE(AuxSlotsAssigned(r, false));
}

TEST(E1T1Options, BusQuestionsLookOnlyAtThePrimaryMaps)
{
    TRecord r;
    r.Bus = {true, 0};
    // An entry in an alternate map alone raises no question, since a bus change clears the primary
    // maps and leaves the alternate ones.
    r.SlotMaps[tsa::miLine2AlternateTx][3] = {0x10, 0, 1};
    EXPECT_EQ(BusChangeQuestion(r), TBusQuestion::None);
    r.SlotMaps[tsa::miLine2PrimaryRx][3] = {0x10, 0, 1};
    EXPECT_EQ(BusChangeQuestion(r), TBusQuestion::SwitchClears);
    // The maps are unchanged here; being off the bus is what turns the question from SwitchClears
    // into OffBusClear.
    r.Bus.OnBus = false;
    EXPECT_EQ(BusChangeQuestion(r), TBusQuestion::OffBusClear);
    ClearPrimaryMaps(r);
    EXPECT_FALSE(PrimaryMapsInUse(r));
    EXPECT_EQ(r.SlotMaps[tsa::miLine2AlternateTx][3].Flags, 0x10);
}

TEST(E1T1Options, BusRadiosLeftFreeByTheOtherTransportCard)
{
    // Radios holds whether bus A and bus B are selectable; an empty value means that the function
    // has no say over the radios.
    struct Row {
        TOtherTransport T;
        std::optional<std::pair<bool, bool>> Radios;
    };
    // A bus held by the other card is the one that is withheld: with bus A taken the answer is
    // {false, true}. The rows with selected type 7 get no answer, whichever bus the other card is
    // on.
    const Row rows[] = {
        {{15, 0, false, false, false}, std::pair{true, true}},      // empty: on no bus
        {{15, 9, false, true, false}, std::pair{false, true}},      // IP card on bus A
        {{15, 9, true, true, false}, std::nullopt},                 // both have feature 23
        {{7, 13, false, false, true}, std::nullopt},                // a plain card keeps its radios
        {{16, 7, false, false, true}, std::pair{true, false}},
        {{7, 8, false, true, false}, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto radios = BusConflictRadios(r.T);
        // Asserted rather than expected, because the comparisons below dereference r.Radios as
        // soon as radios has a value.
        ASSERT_EQ(radios.has_value(), r.Radios.has_value()) << int(r.T.SelectedType) << "/" << int(r.T.OtherType);
        if (radios) {
            EXPECT_EQ(radios->OnBusA, r.Radios->first);
            EXPECT_EQ(radios->OnBusB, r.Radios->second);
        }
    }
}

TEST(E1T1Performance, AtSevenPastMidnightOnTheFirstOfMarchTheRowsStepBackIntoFebruary)
{
    struct Row {
        int Year;
        QByteArrayList Days;
    };
    // One common year and one leap year, so the day before 1 March is the 28th in one and the 29th
    // in the other.
    const Row rows[] = {
        {2027, {"Current Day", "2027.02.28", "2027.02.27", "2027.02.26", "2027.02.25", "2027.02.24", "2027.02.23"}},
        {2028, {"Current Day", "2028.02.29", "2028.02.28", "2028.02.27", "2028.02.26", "2028.02.25", "2028.02.24"}},
    };
    for (const Row& r : rows) {
        const QDateTime now(QDate(r.Year, 3, 1), QTime(0, 7, 31));
        TKova_E1T1_Counters counters{};
        QByteArrayList days;
        for (const QByteArrayList& row : DayRows(counters, now.date()))
            days.append(row[0]);
        EXPECT_EQ(days, r.Days);
        const TGridRows quarters = QuarterHourRows(counters, now);
        EXPECT_EQ(quarters[0][0], "Current QHR");
        // Row 1 is the time rounded down to a quarter hour, so 00:07:31 gives 00:00. Each later
        // row lies 15 minutes earlier: row 2 is already 23:45 of the day before, and row 7 is six
        // steps or 90 minutes back, 22:30.
        EXPECT_EQ(quarters[1][0], QByteArray::number(r.Year) + ".03.01 / 00:00");
        EXPECT_EQ(quarters[2][0], QByteArray::number(r.Year) + ".02." + (r.Year == 2028 ? "29" : "28") + " / 23:45");
        EXPECT_EQ(quarters[7][0], QByteArray::number(r.Year) + ".02." + (r.Year == 2028 ? "29" : "28") + " / 22:30");
    }
}

TEST(E1T1Performance, ValidityAndTheCsvExport)
{
    // The counters hold the quarter hours at 0 to 7 and the days from 8 on, so c[9] is yesterday
    // and c[10] the day before. The entries left at zero give INVALID rows.
    TKova_E1T1_Counters c{};
    c[1] = {0, 0, 0, 0, 7};      // quarter hour: the fifth word counts
    c[9] = {0, 0, 0, 0, 7};      // day: it does not
    c[10] = {1, 2, 3, 4, 0};
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 20));
    const TGridRows q = QuarterHourRows(c, now);
    EXPECT_EQ(q[1], (QByteArrayList{"2026.12.14 / 10:15", "0", "0", "0", "0", "VALID"}));
    EXPECT_EQ(q[0][5], "INVALID");
    const TGridRows d = DayRows(c, now.date());
    EXPECT_EQ(d[1], (QByteArrayList{"2026.12.13", "0", "0", "0", "0", "INVALID"}));
    EXPECT_EQ(d[2], (QByteArrayList{"2026.12.12", "1", "2", "3", "4", "VALID"}));
    const QByteArray csv = PerformanceCsv(q + d);
    EXPECT_TRUE(csv.startsWith("Time, CV, ES, SES, UAS, VALIDITY\r\nCurrent QHR,0,0,0,0,INVALID\r\n"));
    EXPECT_TRUE(csv.endsWith("2026.12.08,0,0,0,0,INVALID\r\n"));
    // One heading, eight quarter hours and seven days make 16 lines, each ended by CR LF, the last
    // one included.
    EXPECT_EQ(csv.count("\r\n"), 16);
}

// ---- Bridge ----

TEST(BridgeChannels, StoredChannelsSelectTheirRowsAndTheChoicesStoreTheirCodes)
{
    // Walks every bandwidth choice of the five algorithms, so a code that is stored but not found
    // again, or found at another index, shows up with its algorithm and index.
    for (int a = 0; a < 5; ++a) {
        const auto list = bridge::BandwidthItems(bridge::AlgorithmItems(true)[a]);
        ASSERT_TRUE(list);
        for (int b = 0; b < list->Items.size(); ++b) {
            TKova_IP_Bridge rec;
            bridge::SetChannelType(rec, 1);
            bridge::SetAlgorithm(rec, bridge::AlgorithmCode(a));
            // The bandwidth is stored for the same algorithm row as the line above set, because a
            // choice index has a meaning only within that algorithm's list.
            ASSERT_TRUE(bridge::StoreBandwidth(rec, a, b));
            bridge::SetCardType(rec, bridge::CardTypeCode(2));
            const bridge::TRowState s = bridge::RowStateOf(rec);
            EXPECT_EQ(s.AlgorithmIndex, a);
            EXPECT_EQ(s.BandwidthIndex, b) << bridge::AlgorithmItems(true)[a].constData() << " " << b;
            EXPECT_EQ(s.CardTypeIndex, 2);
        }
    }
    TKova_IP_Bridge mpeg;
    // A single bandwidth choice of algorithm row 3 fills three fields: the code, the bit rate and
    // the mode.
    ASSERT_TRUE(bridge::StoreBandwidth(mpeg, 3, 4));
    EXPECT_EQ(mpeg.Code2, 13);
    EXPECT_EQ(bridge::MpegBitRate(mpeg), 3);
    EXPECT_EQ(bridge::MpegMode(mpeg), 1);
    // A pair of indexes that cannot be stored is reported by the return value, and a name without
    // a bandwidth list gives an empty optional.
    EXPECT_FALSE(bridge::StoreBandwidth(mpeg, 2, 2));
    EXPECT_FALSE(bridge::BandwidthItems("Linear 24"));
    EXPECT_EQ(bridge::BandwidthItems("eRURa 16-Bit")->DefaultIndex, 6);
}

TEST(BridgeChannels, SlotCountsAndThePreviewStrip)
{
    using bridge::AudioRowSlots;
    // The arguments are the row's type, algorithm, bandwidth and card type indexes. The card type
    // matters: this row takes 24 slots with 1 there, but 12 with -1, as the strip of seven
    // channels below shows.
    EXPECT_EQ(AudioRowSlots(1, 2, 0, 1), 24);    // J.41 as an encoder
    EXPECT_EQ(AudioRowSlots(1, 2, 1, -1), 12);
    EXPECT_EQ(AudioRowSlots(1, 0, 7, 0), 6);
    EXPECT_EQ(AudioRowSlots(1, 3, 8, -1), 5);
    EXPECT_EQ(AudioRowSlots(1, 4, 2, -1), 1);
    // Type index 0 takes no slots, whatever the other indexes say.
    EXPECT_EQ(AudioRowSlots(0, 3, 8, 2), 0);
    EXPECT_EQ(AudioRowSlots(1, 1, 5, -1), 255);

    // Stored aux channels take the one slot they really use.
    std::array<TKova_IP_Bridge, 7> stored{};
    std::array<bridge::TRowView, 7> rows{};
    for (int n = 0; n < 7; ++n)
        rows[size_t(n)] = {0, -1, -1, -1};
    // An aux channel has no entry in the type list, so its row carries -1 and the stored record
    // tells that it is aux. Of the two aux rows the one with algorithm index 0 counts one slot,
    // and the one with index 2 none.
    rows[1] = {-1, 0, -1, -1};
    rows[4] = {-1, 2, -1, -1};
    bridge::SetChannelType(stored[1], 2);
    bridge::SetChannelType(stored[4], 2);
    EXPECT_EQ(bridge::ChannelSlots(rows, stored), (std::array<int, 7>{0, 1, 0, 0, 0, 0, 0}));

    // Seven J.41 channels: the strip is full within the third channel.
    for (auto& row : rows)
        row = {1, 2, 0, -1};
    const auto counts = bridge::ChannelSlots(rows, std::array<TKova_IP_Bridge, 7>{});
    const tsa::TTSA_Transport_Model view = bridge::BuildBridgePreview(counts, {true, true, false, false, 0});
    // Indexed by channel number, which starts at 1, so entry 0 stays zero. Reserved chips are
    // skipped, which leaves 30: 12 + 12 go to the first two channels, the third gets the remaining
    // 6 of its 12, and the others get nothing.
    std::array<int, 8> perChannel{};
    for (const tsa::TTSA_Chip* chip : view.Chips(tsa::mTransmit))
        if (!chip->Reserved)
            ++perChannel[size_t(chip->SlotID)];
    EXPECT_EQ(perChannel, (std::array<int, 8>{0, 12, 12, 6, 0, 0, 0, 0}));
    EXPECT_EQ(view.FindTimeSlot(1, tsa::mTransmit)->SlotColor, tsa::Colors::Red);
    EXPECT_TRUE(view.FindTimeSlot(16, tsa::mTransmit)->Reserved);
    EXPECT_EQ(view.FindTimeSlot(17, tsa::mTransmit)->SlotColor, tsa::Colors::Blue);
}
