// The IP card panel's rules without a window: port speed codes, link words,
// status lamps and texts, the VCXO plot, the reference-stream lists, bridge
// rows held by streams, SAP sessions of streams, the ping memo, the
// keep-alive edits, feature visibility, the column layouts, the statistics
// rows, the fill steps and the delayed refill.
#include "Test_Environment.h"

#include "kova/Kova_IP_Card.h"
#include "kova/Kova_IP_Columns.h"
#include "platform/Registry.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace KovaIP;

namespace {

// Only three fields are written and the rest keep the values of a fresh entry. Enabled is stored
// as all ones, 0xFFFFFFFF, not as 1. In the tests below direction 0 is transmit only, 1 and 2 both
// count as receiving, and type 1 is aux, so the defaults describe a received audio stream.
TKova_IP_Route Stream(bool enabled, uint32_t direction = 1, uint32_t type = 0)
{
    TKova_IP_Route s;
    s.SetU32(KovaRoute::Enabled, enabled ? 0xFFFFFFFF : 0);
    s.SetU32(KovaRoute::Direction, direction);
    s.SetU32(KovaRoute::PayloadType, type);
    return s;
}

// The bridge channel sits at byte 63 of the channel map. The tests read it as 176 plus a
// zero-based bridge row: 176 is the first row, 178 the third and 182 the seventh.
void SetBridge(TKova_IP_Route& s, uint8_t value) { s.Data[size_t(KovaRoute::ChannelMap + 63)] = value; }

// The four values are time, TTL, ICMP type and code. An answered ping has type 0 and code 0, so
// Icmp leaves time and TTL at zero and sets the other two.
TKova_Ping_Reply_Entry Echo(uint16_t ms, uint8_t ttl = 64) { return {ms, ttl, 0, 0}; }
TKova_Ping_Reply_Entry Icmp(uint8_t type, uint8_t code) { return {0, 0, type, code}; }

} // namespace

TEST(KovaIPSpeed, ListIndexAndStoredCode)
{
    const QByteArrayList& items = PortSpeedItems();
    ASSERT_EQ(items.size(), 7);
    // The code does not follow the order of the list. At 10 and 100 Mb the full duplex code is one
    // below the half duplex code, at 1000 Mb it is one above (6 against 5), and "Auto" has 4 in
    // the middle. Code and index therefore have to be mapped, not copied.
    const std::pair<const char*, uint8_t> cases[] = {{"10 Mb Full", 0}, {"10 Mb Half", 1}, {"100 Mb Full", 2},
        {"100 Mb Half", 3}, {"1000 Mb Full", 6}, {"1000 Mb Half", 5}, {"Auto", 4}};
    for (const auto& [item, code] : cases) {
        // The index is looked up by text, so the test fixes the pairing of text and code and not
        // the place in the list. A text that is not there gives -1, and the assertion stops the
        // test before -1 is used as an index.
        const int index = int(items.indexOf(item));
        ASSERT_GE(index, 0) << item;
        EXPECT_EQ(PortSpeedCode(index), code) << item;
        EXPECT_EQ(PortSpeedIndex(code), index) << item;
    }
    // Seven is the first code after the seven known ones, 0 to 6, and it must select no item.
    EXPECT_EQ(PortSpeedIndex(7), -1);
}

// Port 0 is read from the high byte of the word and port 1 from the low byte, with the same
// layout. In the cases the top two bits give the state: 01 up, 10 down, 00 not initialised, 11 no
// change. For a link that is up, 0x08 means full duplex and the bits 0x06 give the speed: 0x4A has
// 0x02 and 0x08 set, hence 100 Mbps full duplex, while 0x46 has both speed bits set and names no
// speed.
TEST(KovaIPLink, StatusWordsGiveLampAndText)
{
    struct Case {
        uint16_t Word;
        int Port;
        TKova_Lamp Lamp;
        const char* Text;
    };
    // The text "old" comes from no status word, so finding it afterwards proves that the previous
    // display was handed back. The two 0xC0C0 cases depend on that.
    const TPort_Display start{TKova_Lamp::Green, "old"};
    const Case cases[] = {
        {0x4A00, 0, TKova_Lamp::Green, "100 Mbps Full Duplex"},
        {0x8000, 0, TKova_Lamp::Red, "Interface down"},
        {0x0000, 0, TKova_Lamp::Gray, "Interface not initialised"},
        {0x4400, 0, TKova_Lamp::Green, "1 Gbps Half Duplex"},
        {0x4600, 0, TKova_Lamp::Green, "Half Duplex"},
        {0x0048, 1, TKova_Lamp::Green, "10 Mbps Full Duplex"},
        {0x004A, 1, TKova_Lamp::Green, "100 Mbps Full Duplex"},
        {0x0080, 1, TKova_Lamp::Red, "Interface down"},
        {0xC0C0, 0, TKova_Lamp::Green, "old"},
        {0xC0C0, 1, TKova_Lamp::Green, "old"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the same display, so no result depends on the order of the
        // cases.
        const TPort_Display d = ShowPortLink(c.Word, c.Port, start);
        EXPECT_EQ(d.Lamp, c.Lamp) << std::hex << c.Word;
        EXPECT_EQ(d.Text, c.Text) << std::hex << c.Word;
    }
    // Grey and red are written only on a change of lamp.
    const TPort_Display grey{TKova_Lamp::Gray, "Link Not Initialized"};
    // The word 0 would normally give "Interface not initialised". Here the lamp is grey already,
    // so the differing text is kept and the whole display is equal to the one passed in.
    EXPECT_EQ(ShowPortLink(0x0000, 0, grey), grey);
}

// The lamps depend on the flags and on the settings together. The same flag word is therefore
// shown twice, first with back-up off and an internal clock, then with back-up on and AES, and
// only the settings explain the different lamps.
TEST(KovaIPStatus, LampsFollowFlagsAndSettings)
{
    TKova_Card_Status s;
    TKova_IP_Configuration c;
    s.ExtraStatus1 = 0b100100; // jitter, large sequence error
    s.StatusFlags = 0b11110001; // fallback, PLL lost, secondary, primary failed, physical
    TStatus_Display d = StatusDisplay(s, c);
    EXPECT_EQ(d.JitterExceeding, TKova_Lamp::Red);
    EXPECT_EQ(d.LargeSequenceError, TKova_Lamp::Red);
    EXPECT_EQ(d.AudioMisconfiguration, TKova_Lamp::Green);
    EXPECT_EQ(d.LossOfPhysicalConnection, TKova_Lamp::Red);
    // Back-up off: both back-up lamps grey whatever the flags say.
    EXPECT_EQ(d.PrimaryBackup, TKova_Lamp::Gray);
    EXPECT_EQ(d.SecondaryBackup, TKova_Lamp::Gray);
    // Internal clock: clock lamps grey, re-lock disabled.
    EXPECT_EQ(d.PllLock, TKova_Lamp::Gray);
    EXPECT_EQ(d.FallBack, TKova_Lamp::Gray);
    EXPECT_FALSE(d.RelockEnabled);

    // The flags are still 0b11110001. With back-up on, bit 4 now turns the primary lamp red and
    // bit 5 the secondary lamp green. With clock source 1, bit 6 turns the PLL lamp red, and that
    // lost lock keeps re-lock disabled although the fallback bit 7 is set.
    c.DualPortBackup = true;
    ClockSource(c) = 1;
    d = StatusDisplay(s, c);
    EXPECT_EQ(d.PrimaryBackup, TKova_Lamp::Red);
    EXPECT_EQ(d.SecondaryBackup, TKova_Lamp::Green);
    EXPECT_EQ(d.PllLock, TKova_Lamp::Red);
    EXPECT_FALSE(d.RelockEnabled);
    // AES, on the fallback, lock regained: re-lock allowed.
    s.StatusFlags = 0b10000000;
    // Only bit 7 is left in the flags. The settings from the step above still hold, so bit 6 being
    // clear is what lets re-lock be enabled.
    d = StatusDisplay(s, c);
    EXPECT_EQ(d.FallBack, TKova_Lamp::Green);
    EXPECT_TRUE(d.RelockEnabled);
}

// A stream number from 1 to 6 is a card slot, a higher one is a virtual slot counted from 7, and
// 255 stands for no stream. So 9 reads as Virtual Slot 3 (9 - 6) and 13 as Virtual Slot 7 (13 -
// 6).
TEST(KovaIPStatus, SynchronisationTexts)
{
    struct Case {
        const char* Name;
        bool Master;
        uint8_t Clock;
        uint8_t Flags1;
        uint8_t Levels2;
        // No value and an empty text are different results. A slave on the unknown stream 40
        // yields no text at all, while GPS yields an empty one, and the comparison below tells
        // them apart.
        std::optional<QByteArray> Summary;
    };
    const Case cases[] = {
        {"slave none", false, 0, 0, 255, QByteArray("Network slave not sync'd to any stream")},
        {"slave slot", false, 0, 0, 4, QByteArray("Network slave sync'd on stream assigned to slot 4")},
        {"slave virtual", false, 0, 0, 9, QByteArray("Network slave sync'd on stream assigned to Virtual Slot 3")},
        {"slave other", false, 0, 0, 40, std::nullopt},
        {"master", true, 0, 0, 40, QByteArray("Network Master")},
        {"GPS", false, 2, 0, 4, QByteArray("")},
        {"AES locked", false, 1, 0, 4, QByteArray("Sync'd via the AES reference clock")},
        {"AES lost, master", true, 1, 0x80, 4, QByteArray("AES Sync failed, using internal clock")},
        {"AES lost, none", false, 1, 0x80, 255, QByteArray("AES Sync failed, not sync'd to any stream")},
        {"AES lost, slot", false, 1, 0x80, 2,
            QByteArray("AES Sync failed, sync'd to fallback stream assigned to slot 2")},
        {"AES lost, virtual", false, 1, 0x80, 13,
            QByteArray("AES Sync failed, sync'd to fallback stream assigned to Virtual Slot 7")},
        {"AES lock lost, not on fallback", false, 1, 0x40, 4, QByteArray("")},
    };
    // The "master" case carries stream 40, which gives a slave no text, so it also shows that
    // being master is decided before the stream number is looked at. In the AES cases flag 0x80
    // selects the "failed" texts, while 0x40 alone gives an empty one.
    for (const Case& c : cases) {
        TKova_Card_Status s;
        s.StatusFlags = c.Flags1;
        s.Indicator2 = c.Levels2;
        TKova_IP_Configuration ip;
        ip.VcxoMaster = c.Master;
        ClockSource(ip) = c.Clock;
        EXPECT_EQ(StatusDisplay(s, ip).SyncSummary, c.Summary) << c.Name;
    }
}

// As a slave with flag 0x08 set, the card shows a red reference lamp. A backup stream of 0 means
// none is chosen and keeps that lamp grey; choosing stream 3 turns it green. Becoming master greys
// both lamps under the same flags.
TEST(KovaIPStatus, SyncLampsOfASlave)
{
    TKova_Card_Status s;
    s.StatusFlags = 0x08;
    TKova_IP_Configuration ip;
    SyncStream(ip) = 255;
    BackupSyncStream(ip) = 0;
    TStatus_Display d = StatusDisplay(s, ip);
    EXPECT_EQ(d.ReferenceSync, TKova_Lamp::Red);
    EXPECT_EQ(d.BackupSync, TKova_Lamp::Gray);
    BackupSyncStream(ip) = 3;
    EXPECT_EQ(StatusDisplay(s, ip).BackupSync, TKova_Lamp::Green);
    ip.VcxoMaster = true;
    d = StatusDisplay(s, ip);
    EXPECT_EQ(d.ReferenceSync, TKova_Lamp::Gray);
    EXPECT_EQ(d.BackupSync, TKova_Lamp::Gray);
}

TEST(KovaIPStatus, ResequencerLampLooksAtTheFirst24Streams)
{
    std::array<uint8_t, 32> alarms{};
    EXPECT_EQ(ResequencerLamp(true, alarms), TKova_Lamp::Green);
    // Index 30 lies beyond the 24 streams that count, so its alarm must leave the lamp green.
    // Index 23 below is the last one that counts.
    alarms[30] = 32;
    EXPECT_EQ(ResequencerLamp(true, alarms), TKova_Lamp::Green);
    // The value is 33, so the lamp has to test the bit 32 and not compare the whole byte with 32.
    // The alarm stays set for the last check, where false as first argument still gives grey.
    alarms[23] = 32 | 1;
    EXPECT_EQ(ResequencerLamp(true, alarms), TKova_Lamp::Red);
    EXPECT_EQ(ResequencerLamp(false, alarms), TKova_Lamp::Gray);
}

// The low mark is drawn at 25 and the high mark at 75, so the position is 25 + 50 * (value - low)
// / (high - low). For 1100 between 1000 and 1200 that is 25 + 50 * 100 / 200 = 50. A high mark
// equal to or below the low mark gives 0, which also avoids the division by zero.
TEST(KovaIPPlot, VcxoPositions)
{
    struct Case {
        uint16_t High, Low, Value;
        int Position;
    };
    // With marks 100 and 0 the value 1 gives 25.5 and the value 3 gives 26.5, and both become 26:
    // halves go to the even neighbour. The value 0 between 1000 and 1200 gives 25 - 250 = -225, so
    // the result is not held at zero.
    const Case cases[] = {
        {1200, 1000, 1100, 50}, {1200, 1000, 1300, 100}, {1200, 1000, 1000, 25}, {1200, 1000, 1200, 75},
        {1000, 1000, 1234, 0},  {1000, 1200, 1100, 0},   {100, 0, 1, 26},        {100, 0, 3, 26},
        {1200, 1000, 0, -225},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VcxoPlotPosition(c.High, c.Low, c.Value), c.Position) << c.High << " " << c.Low << " " << c.Value;
}

TEST(KovaIPSync, ListChoicesAndStoredValues)
{
    // The first list holds "any slot" and six slots, seven items in all. Virtual cards add seven
    // more, and the backup list adds "None" at its end, which makes 8 or 15.
    EXPECT_EQ(SyncStreamItems(false).size(), 7);
    EXPECT_EQ(BackupSyncStreamItems(true).size(), 15);
    EXPECT_EQ(BackupSyncStreamItems(false).last(), "None");
    EXPECT_EQ(SyncStreamItems(true)[13], "Virtual Card 7");
    EXPECT_EQ(SyncStreamValue(0), 255u);
    EXPECT_EQ(SyncStreamValue(3), 3u);
    EXPECT_EQ(SyncStreamValue(13), 13u);
    EXPECT_EQ(BackupSyncStreamValue(13, true), 13u);
    // The same index 7 means "None" in the short backup list and the first virtual card in the
    // long one. The caller must pass the flag with which the list was filled, or the wrong stream
    // is stored.
    EXPECT_EQ(BackupSyncStreamValue(7, false), 0u);
    EXPECT_EQ(BackupSyncStreamValue(7, true), 7u);
    EXPECT_EQ(BackupSyncStreamValue(14, true), 0u);
    EXPECT_EQ(SyncStreamIndex(255), 0);
    EXPECT_EQ(SyncStreamIndex(9), 9);
    EXPECT_EQ(SyncStreamIndex(200), -1);
    // "None" is stored as 0 but stands last, so its index is 14 or 7 depending on the virtual
    // cards. A stored 255 goes back to the first item, and a number outside the list, such as 200
    // above, selects nothing.
    EXPECT_EQ(BackupSyncStreamIndex(0, true), 14);
    EXPECT_EQ(BackupSyncStreamIndex(0, false), 7);
    EXPECT_EQ(BackupSyncStreamIndex(255, false), 0);
    EXPECT_EQ(BackupSyncStreamIndex(5, false), 5);
    // The blank at the end is part of the text and is compared too. Zero has no reference text but
    // is a valid backup choice, so the two functions differ on it.
    EXPECT_EQ(ReferenceStreamText(255), "Reference stream set: Sync on stream assigned to any slot ");
    EXPECT_EQ(ReferenceStreamText(8), "Reference stream set: Sync on stream assigned to Virtual Slot 2");
    EXPECT_EQ(ReferenceStreamText(0), std::nullopt);
    EXPECT_EQ(BackupStreamText(9), "Backup stream set: Stream assigned to Virtual Slot 3");
    EXPECT_EQ(BackupStreamText(0), "Backup stream set: No backup stream selected");
    EXPECT_EQ(BackupStreamText(100), std::nullopt);
}

TEST(KovaIPSync, AvailableStreamNeedsEnabledReceivedAudioOnThatSlot)
{
    std::array<TKova_IP_Route, 32> streams{};
    // Every slot has eight bytes in the channel map. Slot 3 starts at byte 8 * (3 - 1) = 16, and a
    // single 255 there is enough for the stream to count as carrying the slot.
    auto carry = [](TKova_IP_Route& s, int slot) { s.Data[size_t(KovaRoute::ChannelMap + 8 * (slot - 1))] = 255; };
    EXPECT_FALSE(IsSyncStreamAvailable(streams, 3, false));
    streams[5] = Stream(true, 0); // transmit only
    carry(streams[5], 3);
    streams[6] = Stream(false, 1); // disabled
    carry(streams[6], 3);
    streams[7] = Stream(true, 1, 1); // aux
    carry(streams[7], 3);
    streams[8] = Stream(true, 2);
    carry(streams[8], 4);
    // Streams 5, 6 and 7 all carry slot 3, and each fails exactly one condition: direction,
    // enabled or payload type. Stream 8 meets all three but carries slot 4, so slot 3 stays
    // unavailable and slot 4 is found.
    EXPECT_FALSE(IsSyncStreamAvailable(streams, 3, false));
    EXPECT_TRUE(IsSyncStreamAvailable(streams, 4, false));
    streams[9] = Stream(true, 1);
    // With true as last argument the number is a virtual slot and the bridge byte is looked at.
    // 177 is 176 + 1, the second bridge row, so virtual slot 2 is available and 3 is not.
    SetBridge(streams[9], 177);
    EXPECT_TRUE(IsSyncStreamAvailable(streams, 2, true));
    EXPECT_FALSE(IsSyncStreamAvailable(streams, 3, true));
}

TEST(KovaIPStreams, EnabledStreamsLockTheirBridgeRows)
{
    std::array<TKova_IP_Route, 32> streams{};
    streams[0] = Stream(true);
    SetBridge(streams[0], 178);
    streams[1] = Stream(false);
    SetBridge(streams[1], 176);
    streams[31] = Stream(true);
    SetBridge(streams[31], 182);
    streams[2] = Stream(true);
    SetBridge(streams[2], 175);
    // Stream 1 names row 176 but is disabled, and stream 2 names 175, just below the first row, so
    // neither locks anything. Stream 31 shows that the last entry of the table is looked at as
    // well.
    EXPECT_EQ(LockedBridgeRows(streams), (std::array<bool, 7>{false, false, true, false, false, false, true}));
    // Bridge rows follow the six slots in the zero-based card index: 6 + (178 - 176) = 8. Channel
    // 175 belongs to no bridge row and gives -1.
    EXPECT_EQ(StreamCardIndex(streams[0]), 8);
    EXPECT_EQ(StreamCardIndex(streams[2]), -1);
}

TEST(KovaIPSap, StreamFindsItsSessionAtTheSameWidth)
{
    TKova_Sap_Session_Info sessions;
    for (int i = 0; i < 10; ++i) {
        sessions.Sessions[size_t(i)].Present = true;
        sessions.Sessions[size_t(i)].Identifier = uint16_t(100 + i);
        sessions.Sessions[size_t(i)].SessionName = "Session " + QByteArray::number(i);
    }
    // A session is found only for a receiving stream with addressing 2 whose SAP id equals the
    // identifier of a session that is present. The steps below take away one of these at a time.
    TKova_IP_Route s = Stream(true, 1);
    s.SetU32(KovaRoute::Addressing, 2);
    s.SetU16(KovaRoute::SapId, 103);
    ASSERT_EQ(SapSessionOf(sessions, s), 3);
    EXPECT_EQ(SapAddressText(sessions.Sessions[3]), "Session 3 - 103");
    sessions.Sessions[3].Present = false;
    EXPECT_EQ(SapSessionOf(sessions, s), -1);
    // 0xFFFF is the value that shows a difference in width: sign-extended on one side it would be
    // -1, on the other 65535, and the two would not match.
    s.SetU16(KovaRoute::SapId, 0xFFFF);
    sessions.Sessions[9].Identifier = 0xFFFF;
    EXPECT_EQ(SapSessionOf(sessions, s), 9);
    s.SetU32(KovaRoute::Direction, 0);
    EXPECT_EQ(SapSessionOf(sessions, s), -1);
}

TEST(KovaIPPing, SummaryOfThreeRepliesAndATimeOut)
{
    TKova_Ping_Result r;
    r.Filled = 4;
    // The average covers the three answers alone: (0 + 12 + 3) / 3 = 5 ms. The time-out counts as
    // the one lost packet of four, 25%. A time or TTL of 0 is printed as <1.
    r.Replies = {Echo(0, 0), Echo(12), Echo(3), Icmp(19, 0)};
    const QByteArrayList expected{
        "Pinging 10.0.0.9 with 64 bytes of data:",
        "",
        "Reply from 10.0.0.9: bytes=64 time=<1ms TTL=<1",
        "Reply from 10.0.0.9: bytes=64 time=12ms TTL=64",
        "Reply from 10.0.0.9: bytes=64 time=3ms TTL=64",
        "Request timed out.",
        "",
        "Ping statistics for 10.0.0.9:",
        "  Sent = 4, Received = 3, Lost = 1 (25% loss),",
        "Approximate round trip times in milli-seconds:",
        "  Minimum = <1ms, Maximum = 12ms, Average = 5ms",
    };
    EXPECT_EQ(PingResultLines(r, "10.0.0.9", "64"), expected);
}

TEST(KovaIPPing, PartialResultsAndErrorsHaveNoStatisticsOrRoundTrips)
{
    TKova_Ping_Result r;
    r.Filled = 2;
    // Two entries are filled, so the two echoes behind them are not printed. With fewer than four
    // entries the statistics are left out too.
    r.Replies = {Icmp(3, 13), Icmp(11, 1), Echo(5), Echo(5)};
    EXPECT_EQ(PingResultLines(r, "a", "32"), (QByteArrayList{"Pinging a with 32 bytes of data:", "",
                                                 "Destination Unreachable: Admin Prohibited",
                                                 "Timeout Exceeded: TTL=0 In Reass"}));
    r.Filled = 9; // entries beyond the fourth are never read
    r.Replies = {Icmp(19, 0), Icmp(19, 0), Icmp(12, 2), Icmp(3, 99)};
    // The heading and its blank line are cut off. Type 3 with the unknown code 99 adds no line of
    // its own but still counts as lost, so four entries give three lines and 100% loss. Without an
    // answer there are no round trip times.
    const QByteArrayList lines = PingResultLines(r, "a", "32");
    EXPECT_EQ(lines.mid(2), (QByteArrayList{"Request timed out.", "Request timed out.", "Bad Parameter Length", "",
                                "Ping statistics for a:", "  Sent = 4, Received = 0, Lost = 4 (100% loss),"}));
}

TEST(KovaIPPing, PacketSizeMustBeAWholeNumberInRange)
{
    const std::pair<const char*, int> cases[] = {{"32", 32}, {"1500", 1500}, {"0", 0}, {"65535", 65535},
        {"70000", -1}, {"-1", -1}, {"abc", -1}, {"", -1}, {"12.5", -1}};
    for (const auto& [text, expected] : cases) {
        // The start value 7 is none of the expected sizes, so a call that reports success without
        // storing a size fails. An expected value of -1 marks a text that must be refused; 70000
        // must not wrap round to 4464.
        uint16_t size = 7;
        QByteArray error;
        const bool ok = ParsePingPacketSize(text, size, error);
        EXPECT_EQ(ok, expected >= 0) << text;
        if (ok)
            EXPECT_EQ(size, expected) << text;
        else
            EXPECT_TRUE(error.contains("0 to 65535")) << text;
    }
}

TEST(KovaIPBackup, KeepAlivePortAndDropLimitTexts)
{
    // Too large a port is set to 65530, neither refused nor wrapped to 4464. The drop limit is
    // capped in the same way: 1000 becomes 255, not the 232 that a plain cut to eight bits would
    // give. Negative or partly numeric text gives no value.
    EXPECT_EQ(KeepAlivePort("70000"), uint16_t(65530));
    EXPECT_EQ(KeepAlivePort("1001"), uint16_t(1001));
    EXPECT_EQ(KeepAlivePort("-5"), std::nullopt);
    EXPECT_EQ(KeepAlivePort("12a"), std::nullopt);
    EXPECT_EQ(KeepAliveDropLimit("abc"), std::nullopt);
    EXPECT_EQ(KeepAliveDropLimit("100"), uint8_t(100));
    EXPECT_EQ(KeepAliveDropLimit("1000"), uint8_t(255));
    EXPECT_EQ(KeepAlivePacketSizes()[3], "258");
}

TEST(KovaIPFeatures, VisibilityTableAndFirmwareTab)
{
    // The visibility table is built for a card that has just the listed features, then searched by
    // control name. A name that is not in the table adds a failure, since the returned false alone
    // would satisfy an EXPECT_FALSE.
    auto visible = [](std::initializer_list<int> features, const char* control) {
        const std::vector<int> has(features);
        for (const TVisibility& v : FeatureVisibility(
                 [&](int f) { return std::find(has.begin(), has.end(), f) != has.end(); }))
            if (v.Control == control)
                return v.Visible;
        ADD_FAILURE() << control;
        return false;
    };
    EXPECT_TRUE(visible({3}, "gbxPingResults"));
    EXPECT_FALSE(visible({}, "gbxPingPort1"));
    EXPECT_TRUE(visible({}, "pnlLargeSeqError"));
    // Some features swap one control for another. Feature 8 hides the large sequence error panel
    // and shows the resequencer box, and feature 37 does the same with the card's codec group and
    // the codec tab.
    EXPECT_FALSE(visible({8}, "pnlLargeSeqError"));
    EXPECT_TRUE(visible({8}, "gbxResequencerWarning"));
    EXPECT_TRUE(visible({37}, "tshAutoCodecConfiguration"));
    EXPECT_FALSE(visible({37}, "gbxCardAutoCodecConfig"));
    EXPECT_FALSE(visible({}, "tshAutoCodecConfiguration"));
    EXPECT_TRUE(visible({72}, "lbl_IP_Card_Eth1_MAC"));
    EXPECT_FALSE(visible({11}, "IP_SipUsers_Tabsheet"));
    // Hidden only outside engineer mode with both features.
    EXPECT_FALSE(FirmwareTabShown(false, true, true));
    EXPECT_TRUE(FirmwareTabShown(true, true, true));
    EXPECT_TRUE(FirmwareTabShown(false, false, true));
    EXPECT_TRUE(FirmwareTabShown(false, true, false));
}

TEST(KovaIPStatistics, RowsFollowTheStreamList)
{
    QList<int> rows{3, 1, 7};
    // Row 7 goes because its stream is gone. Rows 3 and 1 keep their order, and the new streams 2
    // and 5 are added at the end, so rows do not jump when the list is refreshed.
    SyncStatisticsRows({1, 2, 3, 5}, rows);
    EXPECT_EQ(rows, (QList<int>{3, 1, 2, 5}));
    SyncStatisticsRows({}, rows);
    EXPECT_TRUE(rows.isEmpty());
}

TEST(KovaIPFill, AFailingStepIsReportedAndTheRestRun)
{
    std::vector<int> ran;
    // The console may already hold lines from elsewhere, so its length is noted and only the lines
    // added later are checked.
    const int before = int(Console().Lines().size());
    // One step throws a standard exception, whose text must reach the console. The other throws an
    // int, which a handler for std::exception does not catch. The result is the number of failed
    // steps, here 2, and the steps after a failure still run.
    const std::vector<TFill_Step> steps{
        {"one", [&] { ran.push_back(1); }},
        {"bridges", [&] { throw std::out_of_range("row 9"); }},
        {"three", [&] { ran.push_back(3); }},
        {"four", [&] { throw 5; }},
        {"five", [&] { ran.push_back(5); }},
    };
    EXPECT_EQ(RunFillSteps(steps, "IP panel of slot 7"), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 5}));
    const QList<QByteArray> lines = Console().Lines().mid(before);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("IP panel of slot 7")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("\"bridges\"") && lines[0].contains("row 9")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("\"four\""));
}

TEST(KovaIPFill, TwentyEntriesAHundredMillisecondsApartGiveOneRefill)
{
    platform::ScopedManualClock clock;
    TDelayed_Refill refill;
    int refills = 0;
    quint64 refilledAt = 0;
    for (int i = 0; i < 20; ++i) {
        // Every touch starts the delay again. The polls up to 100 ms later must find nothing due,
        // otherwise the total at the end exceeds one.
        refill.Touch(platform::GetTickCount64());
        for (int step = 0; step < 10; ++step) {
            clock.Advance(10);
            if (refill.TakeDue(platform::GetTickCount64()))
                ++refills;
        }
    }
    // The clock stands 100 ms after the twentieth touch when the loop ends, so the time of that
    // touch is found by going back 100 ms. The second loop runs for another 1000 ms and would also
    // count a refill that came twice.
    const quint64 last = platform::GetTickCount64() - 100;
    for (int step = 0; step < 100; ++step) {
        clock.Advance(10);
        if (refill.TakeDue(platform::GetTickCount64())) {
            ++refills;
            refilledAt = platform::GetTickCount64();
        }
    }
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(refilledAt, last + TDelayed_Refill::DelayMs);
}

// ---- Column layouts ----------------------------------------------------------------------

class KovaIPColumns : public ::testing::Test {
protected:
    TempProgramFolders folders;
    // Lists the hidden columns along with the shown ones, since it reads the entries and not the
    // visible positions.
    static std::vector<int> Ids(const TKova_Column_Layout& l)
    {
        std::vector<int> ids;
        for (const auto& e : l.Entries())
            ids.push_back(e.Id);
        return ids;
    }
};

TEST_F(KovaIPColumns, EmptySettingsGiveEveryOfferedColumnInCatalogueOrder)
{
    TKova_Column_Layout stats(IPStatsColumnCatalogue(), [](int) { return false; });
    stats.LoadLayout();
    // A feature can remove a column as well as add one. Ids 12 and 13 are offered without features
    // and disappear when all are present, while 0, 4, 5 and 14 to 18 need a feature.
    EXPECT_EQ(Ids(stats), (std::vector<int>{1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(stats.VisibleColumnCount(), 11);
    TKova_Column_Layout withAll(IPStatsColumnCatalogue(), [](int) { return true; });
    withAll.LoadLayout();
    EXPECT_EQ(Ids(withAll), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18}));
    TKova_Column_Layout routes(RouteColumnCatalogue(), [](int f) { return f == 77; });
    routes.LoadLayout();
    EXPECT_EQ(Ids(routes), (std::vector<int>{0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(routes.ColumnCaptionAt(1), "Type");
    EXPECT_EQ(routes.ColumnWidth(routes.ColumnIdAt(14)), 90);
}

TEST_F(KovaIPColumns, SavedOrderAndMarksComeBackAndQueriesFollowThem)
{
    TKova_Column_Layout a(RouteColumnCatalogue(), [](int) { return false; });
    a.LoadLayout();
    // The argument is a position. Without features the ids start 0, 2, 3, 4, so moving position 3
    // up gives 0, 2, 4, 3. With id 0 hidden the visible positions become 2, 4, 3, which is why id
    // 4 is found at 1 and id 3 at 2 below.
    a.MoveUp(3); // "Casting" before "Direction"
    a.SetShown(0, false);
    a.SaveLayout();
    TKova_Column_Layout b(RouteColumnCatalogue(), [](int) { return false; });
    b.LoadLayout();
    EXPECT_EQ(b.Entries(), a.Entries());
    EXPECT_EQ(b.ColumnPosition(0), -1);
    EXPECT_EQ(b.ColumnPosition(4), 1);
    EXPECT_EQ(b.ColumnIdAt(2), 3);
    EXPECT_EQ(b.ColumnPosition(1), -1); // not offered
    EXPECT_EQ(b.VisibleColumnCount(), 13);
    // Up on the first and Down on the last change nothing.
    EXPECT_FALSE(b.MoveUp(0));
    EXPECT_FALSE(b.MoveDown(int(b.Entries().size()) - 1));
    EXPECT_FALSE(b.MoveUp(-1));
    EXPECT_EQ(b.Entries(), a.Entries());
    // Loading without the settings gives the defaults back.
    b.LoadLayout(false);
    EXPECT_EQ(b.ColumnIdAt(0), 0);
}

TEST_F(KovaIPColumns, StoredPositionsNamingOneColumnTwiceListItOnce)
{
    using platform::TRegistryKey;
    TRegistryKey::WriteInteger("IPCard", "IPStatsColumn0", 6);
    TRegistryKey::WriteInteger("IPCard", "IPStatsColumn1", 2);
    TRegistryKey::WriteInteger("IPCard", "IPStatsColumn2", 6);
    TRegistryKey::WriteInteger("IPCard", "IPStatsColumn3", 4); // not offered without feature 8
    TRegistryKey::WriteInteger("IPCard", "IPStatsColumn4", 99);
    TRegistryKey::WriteBool("IPCard", "IPStatsColumnVisible2", false);
    TKova_Column_Layout l(IPStatsColumnCatalogue(), [](int) { return false; });
    l.LoadLayout();
    // The stored order is 6, 2, 6, 4, 99. The second 6, the column not offered and the unknown id
    // are skipped, and the offered columns not named follow in catalogue order: 1, 3, 7 and so on.
    EXPECT_EQ(Ids(l), (std::vector<int>{6, 2, 1, 3, 7, 8, 9, 10, 11, 12, 13}));
    // The number after "Visible" is a column id and not a position: Visible2 hides id 2, which
    // stands at position 1. The visible columns are then 6, 1, 3, so the caption at position 1
    // belongs to id 1.
    EXPECT_FALSE(l.Entries()[1].Shown);
    EXPECT_EQ(l.ColumnCaptionAt(1), "Port");
}
