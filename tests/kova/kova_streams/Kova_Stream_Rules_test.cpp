// The stream table's rules without a window: the error groups with their
// exact texts and line ends, the warnings, the SIP call guard, the row
// texts, the channel filter, the sort order, the dual-stream partners and
// the multi-stream edit.
#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Stream_Rules.h"
#include "wire/Byte_Order.h"

#include <gtest/gtest.h>

namespace {

using namespace KovaStreamRules;
namespace KS = KovaStream;
using R = TKova_IP_Route;

// A table of 24 empty entries as the card sends them.
TStream_Table EmptyTable(std::initializer_list<int> features = {})
{
    // Every entry starts from the card's default, which is the same for each index, so the number
    // is written afterwards. A test then sets just the fields its rule looks at.
    TStream_Table t;
    for (int n = 0; n < 32; ++n) {
        t.Streams[size_t(n)] = TKova_Card_Model::GetDefaultStreamEntry();
        KS::SetNumber(t.Streams[size_t(n)], n);
    }
    // The feature list is copied into a vector that the lambda holds by value. The storage behind
    // an initializer_list ends with the caller's expression, while HasFeature is called long after
    // this function has returned.
    const std::vector<int> f(features);
    t.HasFeature = [f](int feature) { return std::find(f.begin(), f.end(), feature) != f.end(); };
    // The name is built from the index, so an expected text such as "user5" also proves which
    // entry was looked up.
    t.AddressBookName = [](int index) { return "user" + QByteArray::number(index); };
    return t;
}

// An enabled audio stream.
R& Stream(TStream_Table& t, int n, uint32_t direction, int slot = 1)
{
    // The reference leads into the table itself, so a setter wrapped around the call changes the
    // stored entry. Address and port differ for each n, so two streams clash on them only where a
    // case makes them equal; the slot defaults to 1 for all and must be varied by hand.
    R& s = t.Streams[size_t(n)];
    KS::SetEnabled(s, -1);
    KS::SetDirection(s, direction);
    KS::SetCastingMode(s, KS::Multicast);
    KS::SetIPAddress(s, 0x0100A8C0u + uint32_t(n) * 0x01000000u); // 192.168.0.n+1
    KS::SetPort(s, uint16_t(5004 + 2 * n));
    KS::SetChannel(s, slot);
    return s;
}

const char* const LowLatencyTail = "It is recommended for low latency links to use smaller packet sizes to maintain "
                                   "accurate latency (however this causes greater CPU loading).";

// Each case compares the complete text, so it shows which line appears and also that no other
// group adds one. The two characters at a line's end are part of the comparison, and their order
// is not the same in every message.
TEST(StreamRules, ErrorGroupsGiveTheirExactLinesAndStopAtTheFirstFinding)
{
    struct Case {
        const char* Name;
        std::function<void(TStream_Table&)> Setup;
        QByteArray Expected;
    };
    const Case cases[] = {
        {"empty entries pass", [](TStream_Table&) {}, ""},
        {"port 3999 alone, though a SAP unicast stream fails later",
            [](TStream_Table& t) {
                // 3999 is one below the allowed range. Stream 1 has the same SAP unicast fault
                // that gets its own line in a later case, yet here it stays unreported because the
                // port group has already found something.
                KS::SetPort(Stream(t, 0, KS::Transmit), 3999);
                KS::SetAddressingMode(Stream(t, 1, KS::Transmit, 2), KS::ModeSAP);
                KS::SetCastingMode(t.Streams[1], KS::Unicast);
            },
            "Stream 0 has illegal IP Port specified must be in the range 4000 to 5998.\n\r"},
        {"two receive streams on slot 2 name only the second",
            [](TStream_Table& t) {
                // Addresses and ports differ, 5006 against 5010, so the slot is all the two
                // streams share. The lower number keeps the claim and the higher one is named.
                Stream(t, 1, KS::Receive, 2);
                Stream(t, 3, KS::Receive, 2);
            },
            "Activated receive stream 3 is using a channel (2) this has already been streamed!\n\r"},
        {"bridge channel 3 received twice, and the bidirectional claim of 1b with it",
            [](TStream_Table& t) {
                // Stream 6 is switched off again and still produces the bridge line, whose text
                // lacks the word "Activated". Its line comes before that of stream 5, so the
                // result is not ordered by stream number.
                KS::SetBridgeChannel(Stream(t, 2, KS::Receive), 3);
                KS::SetBridgeChannel(Stream(t, 5, KS::BiDirectional), 3);
                KS::SetBridgeChannel(Stream(t, 6, KS::Receive), 3);
                KS::SetEnabled(t.Streams[6], 0);
            },
            "Receive stream 6 is using bridge channel (3) this channel is already in use!\n\r"
            "Activated bidirectional stream 5 is using a channel (9) this has already been streamed!\n\r"},
        {"an automatic port on an IP transmit stream, as the card reports it",
            [](TStream_Table& t) { KS::SetPort(Stream(t, 4, KS::Transmit), 0); },
            "Stream 4: Auto port negotiation can only be used with SIP or Rx SAP streams\n\r"},
        {"an automatic port the card reports as 6000",
            [](TStream_Table& t) {
                // The entry itself still holds port 0. The port reported in PortsInUse is the one
                // that gets checked, so 6000 gives the range line and not the auto port line of
                // the case before.
                KS::SetPort(Stream(t, 4, KS::Transmit), 0);
                t.PortsInUse[4] = 6000;
            },
            "Stream 4 has illegal IP Port specified must be in the range 4000 to 5998.\n\r"},
        {"an IP transmit stream to 0.0.0.0",
            [](TStream_Table& t) { KS::SetIPAddress(Stream(t, 7, KS::Transmit), 0); },
            "Stream 7 has illegal IP address set...\n\r"},
        {"the same stream with SIP addressing", [](TStream_Table& t) {
             // The zero address that was refused in the previous case passes here, as a SIP stream
             // does not need an address of its own in the table.
             KS::SetIPAddress(Stream(t, 7, KS::Transmit), 0);
             KS::SetAddressingMode(t.Streams[7], KS::ModeSIP);
         }, ""},
        {"a duplicated port without feature 58",
            [](TStream_Table& t) { KS::SetEthernetPort(Stream(t, 2, KS::Transmit), 129); },
            "IP card does not support duplicate streams - first request -> Stream 2\n\r"},
        {"two unicast receive streams on one port and physical port",
            [](TStream_Table& t) {
                // The streams sit on slots 1 and 2, so the slot rule stays quiet and only the
                // shared port 4100 and physical port 1 remain to be reported.
                for (int n : {0, 1}) {
                    KS::SetCastingMode(Stream(t, n, KS::Receive, n + 1), KS::Unicast);
                    KS::SetPort(t.Streams[size_t(n)], 4100);
                    KS::SetEthernetPort(t.Streams[size_t(n)], 1);
                }
            },
            "Activated receive stream 1 is using the same IP port (4100) and physical port (1) as another active "
            "stream!!\n\r"},
        {"two transmit streams to one destination",
            [](TStream_Table& t) {
                Stream(t, 0, KS::Transmit);
                KS::SetIPAddress(Stream(t, 9, KS::Transmit, 3), KS::IPAddress(t.Streams[0]));
                KS::SetPort(t.Streams[9], 5004);
            },
            "Activated transmit stream 9 is already transmitting to \"192.168.000.001\" (5004) on a different "
            "stream!!\n\r"},
        {"two SIP receive streams answering one address-book entry",
            [](TStream_Table& t) {
                // Slots 3 and 4 differ, so the shared address-book index 5 is the only clash. The
                // name in the message comes from the table's AddressBookName function.
                for (int n : {3, 4}) {
                    KS::SetAddressingMode(Stream(t, n, KS::Receive, n), KS::ModeSIP);
                    KS::SetSipUserIndex(t.Streams[size_t(n)], 5);
                }
            },
            "Activated transmit stream 4 is already configured to receive from user5 !!\r\n"},
        {"SAP streams: unicast, bi-directional, fixed receive port",
            [](TStream_Table& t) {
                KS::SetAddressingMode(Stream(t, 1, KS::Transmit, 1), KS::ModeSAP);
                KS::SetCastingMode(t.Streams[1], KS::Unicast);
            },
            "SAP streams can only be multicast streams (Stream 1)\r\n"},
        {"a SAP receive stream with its own port", [](TStream_Table& t) {
             // The helper gave stream 2 the fixed port 5008. Automatic negotiation is stored as
             // port 0, so any such fixed value breaks the SAP receive rule.
             KS::SetAddressingMode(Stream(t, 2, KS::Receive, 2), KS::ModeSAP);
         }, "SAP receive stream must use auto port negotiation (Stream 2)\r\n"},
        {"aux data both ways",
            [](TStream_Table& t) { KS::SetStreamType(Stream(t, 3, KS::BiDirectional, 4), KS::TypeAux); },
            "Stream 3 cannot use Aux data over a bi-directional stream\n\r"},
        {"SIP on Ethernet port 1",
            [](TStream_Table& t) {
                KS::SetAddressingMode(Stream(t, 0, KS::Transmit), KS::ModeSIP);
                KS::SetEthernetPort(t.Streams[0], 1);
            },
            "Stream 0 cannot use SIP on ETH1\n\r"},
        {"SIP on port 1 duplicated (the card has feature 58)",
            [](TStream_Table& t) {
                // 129 is shown as "1 (Dup)" in the port column, yet it does not raise the ETH1
                // line that plain 1 does. Feature 58 has to be present, or the duplicate rule
                // would report the stream.
                KS::SetAddressingMode(Stream(t, 0, KS::Transmit), KS::ModeSIP);
                KS::SetEthernetPort(t.Streams[0], 129);
                t.HasFeature = [](int f) { return f == 58; };
            },
            ""},
        {"a stream marked for deletion is checked as the empty entry sent for it",
            [](TStream_Table& t) {
                // Port 3999 was refused in an earlier case. The deletion mark alone makes the same
                // entry pass.
                KS::SetPort(Stream(t, 0, KS::Transmit), 3999);
                KS::SetDeleteMark(t.Streams[0], true);
            },
            ""},
        {"a stream with no channel claims none", [](TStream_Table& t) {
             // Both streams were created on slot 1 and would clash there. Once their channels are
             // cleared, neither has anything to claim.
             KS::ClearChannels(Stream(t, 1, KS::Receive));
             KS::ClearChannels(Stream(t, 2, KS::Receive));
         }, ""},
    };
    for (const Case& c : cases) {
        TStream_Table t = EmptyTable();
        c.Setup(t);
        EXPECT_EQ(CheckStreamTable(t), c.Expected) << c.Name;
    }
}

TEST(StreamRules, WarningsNameLowLatencyAndChannelsSharedOnABraidcastCard)
{
    TStream_Table t = EmptyTable({68});
    // With feature 68 the shared slot 2 is no error any more: the table check passes and the same
    // line turns up among the warnings. A latency of 0 is warned about and 50 is not; the 20 used
    // further down still is.
    KS::SetRxLatency(Stream(t, 1, KS::Receive, 2), 0);
    KS::SetRxLatency(Stream(t, 3, KS::Receive, 2), 50);
    EXPECT_EQ(CheckStreamTable(t), "");
    EXPECT_EQ(CheckStreamWarnings(t, false),
        "Stream 1 has low latency (0 ms) set." + QByteArray(LowLatencyTail) + "\n\r"
            + "Activated receive stream 3 is using a channel (2) this has already been streamed!\n\r");
    // The duplicated-port line follows the latency lines.
    EXPECT_EQ(CheckStreamWarnings(t, true).split('\n').at(1),
        "\r" + QByteArray(DuplicatePortWarning));
    KS::SetRxLatency(t.Streams[1], 20);
    // Calling an empty std::function throws, so this also shows that the checks cope with a table
    // that has no feature function. Without feature 68 the channel line drops out of the warnings,
    // and only the latency line is left.
    t.HasFeature = {};
    EXPECT_EQ(CheckStreamWarnings(t, false), "Stream 1 has low latency (20 ms) set." + QByteArray(LowLatencyTail) + "\n\r");
}

TEST(StreamRules, SipCallGuardStopsOnlyEditedStreamsInACall)
{
    TStream_Table t = EmptyTable();
    KS::SetAddressingMode(Stream(t, 2, KS::Transmit), KS::ModeSIP);
    KS::SetAddressingMode(Stream(t, 5, KS::Transmit, 3), KS::ModeSIP);
    // A stream is listed only when it is edited and in a call. Stream 5 is edited but has call
    // state 0, and stream 2 has state 3 but is not edited at first, so neither is listed until
    // stream 2 gets its edited flag.
    t.States[2].CallState = 3;
    t.States[5].CallState = 0;
    KS::SetEdited(t.Streams[5], true);
    EXPECT_EQ(SipCallLines(t), "");
    KS::SetEdited(t.Streams[2], true);
    EXPECT_EQ(SipCallLines(t), "Stream 2 is currently in a SIP call\r\n");
    EXPECT_EQ(SipCallRefusalText(SipCallLines(t)), "The following streams have active SIP calls: \r\n\r\nStream 2 is "
                                                   "currently in a SIP call\r\n\r\nThese SIP calls must be "
                                                   "disconnected before proceeding.");
}

TEST(StreamRules, UploadBoxesAndQuestions)
{
    EXPECT_EQ(UploadErrorText("Stream 0 cannot use SIP on ETH1\n\r"),
        "Could not commit the streams to the IP transport card due to the following reasons : \n\r\n\rStream 0 "
        "cannot use SIP on ETH1\n\r\n\rPlease correct these errors or revert to a last known good configuration..");
    // Only the beginning is compared, up to "may result"; the rest of the closing sentence can
    // change without failing here.
    EXPECT_TRUE(UploadWarningText("w\n\r").startsWith("The following warnings have been generated by the specified "
                                                      "streams : \n\r\n\rw\n\r\n\rThese warnings may result"));
    EXPECT_EQ(KovaStreamRules::DeleteQuestion(1), "Delete selected stream?");
    EXPECT_EQ(KovaStreamRules::DeleteQuestion(2), "Delete selected streams?");
}

TEST(StreamRules, RowTexts)
{
    TStream_Table t = EmptyTable({73});
    // The session sits at index 3 but has id 77, and the stream stores 77. The text "News - 77"
    // therefore proves a search by id, not by position.
    t.SapSessions.Sessions[3] = {true, 77, "News", "", 0, ""};
    R& tx = Stream(t, 4, KS::Transmit, 3);
    KS::SetChannel(tx, 3, 192);
    KS::SetName(tx, "Studio A");
    KS::SetPacketSize(tx, 0);
    KS::SetBraidcastLevel(tx, 4);
    KS::SetEthernetPort(tx, 129);
    R& rx = Stream(t, 6, KS::Receive, 2);
    KS::SetAddressingMode(rx, KS::ModeSAP);
    KS::SetSapSessionId(rx, 77);
    KS::SetRxLatency(rx, 120);
    R& sip = Stream(t, 8, KS::BiDirectional, 1);
    KS::SetAddressingMode(sip, KS::ModeSIP);
    KS::SetSipUserIndex(sip, 2);
    // The first value picks the call state text and the second the error text, giving the "state
    // (error)" form expected in column 15.
    t.States[8] = {2, 3, 0};
    R& aux = Stream(t, 9, KS::Transmit, 6);
    KS::SetStreamType(aux, KS::TypeAux);
    R& ucast = Stream(t, 10, KS::Receive, 1);
    KS::SetCastingMode(ucast, KS::Unicast);
    KS::SetBridgeChannel(ucast, 2);

    // An empty optional means the column has no text for this stream, which differs from a text
    // that is empty. Column 11 of the unicast receive stream 10 is the second kind. Streams 9 and
    // 10 also show that aux data and a bridge channel replace the slot text in column 13.
    struct Case {
        int N, Id;
        std::optional<QByteArray> Text;
    };
    const Case cases[] = {
        {4, 0, "4"}, {4, 1, "Studio A"}, {4, 2, "Audio"}, {4, 3, "Transmit"}, {4, 4, "Multicast"}, {4, 5, "64"},
        {4, 6, "Level II"}, {4, 7, std::nullopt}, {4, 9, "Auto"}, {4, 10, "IP"}, {4, 11, "192.168.0.5"},
        {4, 13, "Slot 3 Ch A&B / Ch A"}, {4, 14, "1 (Dup)"}, {4, 15, std::nullopt}, {4, 16, "No"},
        {6, 5, std::nullopt}, {6, 7, "120"}, {6, 9, std::nullopt}, {6, 10, "SAP"}, {6, 11, "News - 77"},
        {6, 13, "Slot 2"}, {8, 3, "Bi"}, {8, 10, "SIP"}, {8, 11, "user2"},
        {8, 15, QByteArray(SipCallStateTexts[2]) + " (" + SipErrorTexts[3] + ")"}, {9, 13, "Contact Closure"},
        {10, 11, ""}, {10, 13, "Bridge Ch 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnText(t, t.Streams[size_t(c.N)], c.Id), c.Text) << c.N << " column " << c.Id;
    KS::SetSapSessionId(rx, 78);
    EXPECT_EQ(ColumnText(t, rx, 11), "Unknown Session");
}

TEST(StreamRules, ChannelFilterOffersSlotsThenBridgesThenChannels)
{
    std::vector<TFilter_Item> items;
    // The texts come in mixed order on purpose. "Slot 3 Ch A" and "Slot 3 All" both become the
    // item "Slot 3", so six texts give five items.
    UpdateStreamFilterMenu(items, {"Slot 3 Ch A", "Channel 2", "Bridge Ch 4", "Slot 2", "Slot 3 All", "Contact Closure"});
    std::vector<TFilter_Item> expected{{"Slot 2"}, {"Slot 3"}, {"Bridge Ch 4"}, {"Channel 2"}, {"Contact Closure"}};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(FilterButtonCaption(items), "Showing All");
    items[0].Checked = false;
    EXPECT_TRUE(IsStreamFilteredOut(items, "Slot 2"));
    EXPECT_FALSE(IsStreamFilteredOut(items, "Slot 3 Ch A"));
    // A text without an item of its own is not hidden, so a stream on a slot the menu does not
    // know yet stays visible.
    EXPECT_FALSE(IsStreamFilteredOut(items, "Slot 5"));
    EXPECT_EQ(FilterButtonCaption(items), "Filtered");
    // Items stay; new ones are appended.
    UpdateStreamFilterMenu(items, {"Slot 1"});
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items.back().Caption, "Slot 1");
    EXPECT_FALSE(items[0].Checked);
}

TEST(StreamRules, SortOrder)
{
    // As plain text "10" would come before "2", so this result needs a numeric comparison. Column
    // 11 below is compared by character instead, where '9' comes after '1', and column 1 puts
    // capitals before small letters.
    EXPECT_LT(CompareStreamTexts(0, "2", "10"), 0);
    EXPECT_GT(CompareStreamTexts(12, "5004", "4100"), 0);
    EXPECT_GT(CompareStreamTexts(11, "9.0.0.1", "10.0.0.1"), 0);
    EXPECT_LT(CompareStreamTexts(1, "Zed", "alpha"), 0);
    // "Auto" and an empty cell sort before numbers, consistently.
    EXPECT_LT(CompareStreamTexts(9, "Auto", "100"), 0);
    EXPECT_GT(CompareStreamTexts(9, "100", ""), 0);
    EXPECT_EQ(CompareStreamTexts(9, "Auto", "Auto"), 0);
}

TEST(StreamRules, DualStreamPartnersAndTheirColour)
{
    TStream_Table t = EmptyTable();
    R& a = Stream(t, 0, KS::Transmit, 2);
    R& b = Stream(t, 1, KS::Transmit, 2);
    EXPECT_TRUE(IsStreamPair(a, b));
    EXPECT_FALSE(IsStreamPair(a, a));
    KS::SetPacketSize(b, 100);
    EXPECT_FALSE(IsStreamPair(a, b));
    KS::SetPacketSize(b, KS::PacketSize(a));
    KS::SetChannel(b, 2, 128);
    EXPECT_FALSE(IsStreamPair(a, b));
    R& c = Stream(t, 2, KS::Receive, 4);
    R& d = Stream(t, 3, KS::BiDirectional, 4);
    // Packet size separated the two transmit streams above, but it is ignored between a receive
    // and a bidirectional stream. There the receive latency has to match.
    KS::SetPacketSize(d, 999);
    EXPECT_TRUE(IsStreamPair(c, d));
    KS::SetRxLatency(d, 7);
    EXPECT_FALSE(IsStreamPair(c, d));
    // Stream 1 still has the other channel value from above, so stream 0 finds no partner until
    // the default is put back.
    EXPECT_TRUE(HasStreamPair(t.Streams, 0) == false);
    KS::SetChannel(b, 2);
    EXPECT_TRUE(HasStreamPair(t.Streams, 0));

    EXPECT_EQ(PairColourIndex(a), 2);
    EXPECT_EQ(PairColour(2), (TRgb{0, 38, 255}));
    KS::SetBridgeChannel(a, 4); // 179: odd, the second colour
    EXPECT_EQ(PairColourIndex(a), 2);
    // With no channel at all the index falls back to 0.
    KS::ClearChannels(a);
    EXPECT_EQ(PairColourIndex(a), 0);
}

} // namespace
