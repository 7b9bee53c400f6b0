// The rules of the Configure Stream dialog without any window: channel
// items onto the channel map, the checks of OK with their texts, the lists
// offered by card features, typed numbers, control states, SIP users and
// the SAP field's text.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Stream_Dialog_Rules.h"
#include "kova/Kova_Stream_Fields.h"
#include "sip/Sip_Unit_Operations.h"

#include <gtest/gtest.h>

namespace {

using namespace KovaStreamDialog;
namespace S = KovaStream;

// Starts from the card model's default entry and gives it number 4, so a test spells out just the
// fields its rule depends on. The default entry has no name and no address, which the tests of
// naming and of OK build on.
TKova_IP_Route Stream(uint32_t type, uint32_t direction, uint32_t casting, uint32_t mode)
{
    TKova_IP_Route r = TKova_Card_Model::GetDefaultStreamEntry();
    S::SetNumber(r, 4);
    S::SetStreamType(r, type);
    S::SetDirection(r, direction);
    S::SetCastingMode(r, casting);
    S::SetAddressingMode(r, mode);
    return r;
}

TEST(StreamDialogChannels, BridgeChannelThreeClearsTheSlotsAndASlotClearsTheBridge)
{
    TKova_IP_Route r = Stream(S::TypeAudio, S::Transmit, S::Unicast, S::ModeIP);
    // Puts slot 2 into the map with two of its sub-channels, so the bridge pick below has
    // something to clear.
    S::SetChannel(r, 2, 192);
    const QByteArrayList items = ChannelItems(S::TypeAudio, S::Transmit);
    const int bridge3 = int(items.indexOf("Bridge Channel 3"));
    // Items 0 to 5 are the slots and the bridge channels follow from item 6, so bridge channel n
    // sits at n + 5: channel 3 at 8.
    ASSERT_EQ(bridge3, 8);

    // The mask of 255 has no slot to go to here: the loop below expects every map byte before the
    // last to be zero.
    ApplyChannelItem(r, bridge3, 255);
    EXPECT_EQ(r.Data[155], 178); // the last byte of the channel map
    // Stops short of byte 155, which holds the bridge code. The 63 bytes before it must be zero,
    // or slot 2 would still be sent beside the bridge channel.
    for (int byte = 92; byte < 155; ++byte)
        EXPECT_EQ(r.Data[size_t(byte)], 0) << "channel map byte " << byte;
    // Reading the entry back gives the same item, so a reopened dialog shows what was picked.
    EXPECT_EQ(ChannelItemOf(r), bridge3);

    // The way back: picking a slot has to drop the bridge code as well as set the slot's mask.
    // Item 1 of the sub-channel list stands for mask 192, the value checked below.
    ApplyChannelItem(r, int(items.indexOf("From Slot 2")), SubChannelMaskOfItem(1));
    EXPECT_EQ(S::BridgeChannel(r), 0);
    EXPECT_TRUE(S::ChannelUsed(r, 2));
    EXPECT_EQ(S::SubChannelMask(r, 2), 192);
    EXPECT_EQ(ChannelItemOf(r), 1);
}

TEST(StreamDialogChannels, ListsByTypeAndDirectionEndWithSevenBridgeChannels)
{
    // Direction changes just the wording of the items in front, while a stream's type decides what
    // they are. An aux stream has "Contact Closure" as its sixth item in all three directions.
    const struct {
        uint32_t Type, Direction;
        const char *First, *Sixth;
    } cases[] = {
        {S::TypeAudio, S::Transmit, "From Slot 1", "From Slot 6"},
        {S::TypeAudio, S::Receive, "To Slot 1", "To Slot 6"},
        {S::TypeAudio, S::BiDirectional, "Slot 1", "Slot 6"},
        {S::TypeAux, S::Transmit, "From Channel 1", "Contact Closure"},
        {S::TypeAux, S::Receive, "To Channel 1", "Contact Closure"},
        {S::TypeAux, S::BiDirectional, "Channel 1", "Contact Closure"},
    };
    // Checking items 5, 6 and 12 together with the size of 13 pins the border between the six
    // items of the type and the seven bridge channels.
    for (const auto& c : cases) {
        const QByteArrayList items = ChannelItems(c.Type, c.Direction);
        ASSERT_EQ(items.size(), 13);
        EXPECT_EQ(items[0], c.First);
        EXPECT_EQ(items[5], c.Sixth);
        EXPECT_EQ(items[6], "Bridge Channel 1");
        EXPECT_EQ(items[12], "Bridge Channel 7");
    }
}

TEST(StreamDialogChannels, SubChannelsFollowTheCardInTheSlot)
{
    // Enabled says whether sub-channels may be chosen, Reset whether an earlier choice has to go
    // back to all channels. In these rows a reset is asked for just where a fitted card rules the
    // choice out. An empty slot leaves the choice as it was, even where the list is disabled.
    const struct {
        uint32_t Type, Direction;
        bool Fitted;
        uint8_t CardType;
        bool Enabled, Reset;
    } cases[] = {
        {S::TypeAudio, S::Transmit, false, 0, true, false},  // empty slot
        {S::TypeAudio, S::Transmit, true, 1, true, false},   // digital encoder
        {S::TypeAudio, S::Transmit, true, 4, true, false},   // analogue encoder
        {S::TypeAudio, S::Transmit, true, 2, false, true},   // a decoder
        {S::TypeAudio, S::Receive, false, 0, false, false},
        {S::TypeAux, S::Transmit, false, 0, false, false},
        {S::TypeAux, S::Transmit, true, 11, false, true},
    };
    for (const auto& c : cases) {
        // Casting and addressing stay the same in all rows, so type, direction and the card alone
        // make the difference.
        const TSub_Channel_State s
            = SubChannelState(Stream(c.Type, c.Direction, S::Unicast, S::ModeIP), c.Fitted, c.CardType);
        EXPECT_EQ(s.Enabled, c.Enabled) << "type " << c.Type << " card " << int(c.CardType);
        EXPECT_EQ(s.Reset, c.Reset) << "type " << c.Type << " card " << int(c.CardType);
    }
}

TEST(StreamDialogOk, EachCheckGivesItsTextAndTheFirstFailingOneWins)
{
    const uint32_t IP = S::ModeIP, SIP = S::ModeSIP, SAP = S::ModeSAP;
    const uint32_t Tx = S::Transmit, Rx = S::Receive, Bi = S::BiDirectional;
    const uint32_t Uni = S::Unicast, Multi = S::Multicast;
    // Several rows show which checks do not apply. A unicast receiver needs no address, a SIP
    // sender needs a selected user in place of one, and a SAP receiver passes with address and
    // port both 0 once it has a session id. Port 0 is refused for a SAP sender, which has to
    // announce a real port.
    const struct {
        uint32_t Mode, Legacy, Direction, Casting, Address;
        uint16_t Port, SapId;
        bool SipSelected;
        const char* Text;
    } cases[] = {
        {IP, 0, Tx, Uni, 0, 5004, 0, false, "Please enter a destination IP address."},
        {IP, 0, Bi, Uni, 0, 5004, 0, false, "Please enter a destination IP address."},
        {IP, 1, Tx, Uni, 0, 5004, 0, false, "Please enter a destination IP address."},
        {IP, 0, Tx, Uni, 0x0100000A, 5004, 0, false, ""},
        {IP, 0, Rx, Uni, 0, 5004, 0, false, ""},
        {IP, 0, Rx, Multi, 0, 5004, 0, false, "Please enter a multicast address."},
        {IP, 0, Rx, Multi, 0x010000EF, 5004, 0, false, ""},
        {IP, 0, Bi, Multi, 0x010000EF, 5004, 0, false, "Please use Transmit or Receive mode for multicast."},
        {SIP, 0, Tx, Uni, 0, 5004, 0, false, "Please select a destination SIP address."},
        {SIP, 0, Bi, Uni, 0, 5004, 0, false, "Please select a destination SIP address."},
        {SIP, 0, Tx, Uni, 0, 5004, 0, true, ""},
        {SIP, 0, Rx, Uni, 0, 5004, 0, false, ""},
        {SAP, 0, Bi, Multi, 0x010000EF, 5004, 7, false, "Please use Transmit or Receive mode for SAP."},
        {SAP, 0, Rx, Multi, 0, 0, 0, false, "Please select a receive SAP address."},
        {SAP, 0, Rx, Multi, 0, 0, 1234, false, ""},
        {SAP, 0, Tx, Multi, 0x010000EF, 0, 0, false, "Auto port selection not supported with Tx SAP routes."},
        {SAP, 0, Tx, Multi, 0x010000EF, 5004, 0, false, ""},
    };
    for (const auto& c : cases) {
        TKova_IP_Route r = Stream(S::TypeAudio, c.Direction, c.Casting, c.Mode);
        S::SetIPLegacy(r, c.Legacy);
        S::SetIPAddress(r, c.Address);
        S::SetPort(r, c.Port);
        S::SetSapSessionId(r, c.SapId);
        // An empty text means that OK may go ahead. Whether a SIP user is selected is handed in
        // beside the entry, so the rule needs no window.
        EXPECT_EQ(OkRefusal(r, c.SipSelected), QByteArray(c.Text))
            << "mode " << c.Mode << " legacy " << c.Legacy << " direction " << c.Direction << " casting " << c.Casting;
    }
}

TEST(StreamDialogOk, OnlyASingleUnnamedStreamIsNamed)
{
    TKova_IP_Route r = Stream(S::TypeAudio, S::Transmit, S::Unicast, S::ModeIP);
    // With three streams being edited the name stays empty, as one stream's number would be wrong
    // for the other two.
    NameUnnamedStream(r, 3);
    EXPECT_EQ(S::Name(r), "");
    // For a single stream the name is built from the entry's own number, 4, and not from the count
    // of 1.
    NameUnnamedStream(r, 1);
    EXPECT_EQ(S::Name(r), "Stream 4");
    // A name that is already there must survive OK, even for a single stream.
    S::SetName(r, "Studio A");
    NameUnnamedStream(r, 1);
    EXPECT_EQ(S::Name(r), "Studio A");
}

TEST(StreamDialogLists, FeaturesDecideTheItems)
{
    // Without any call the features are all off, which is how a card with no optional features
    // looks.
    const TStream_Dialog_Features none;
    // From asks the given function about each feature number it needs, so a function that answers
    // true to everything switches them all on.
    const TStream_Dialog_Features all = TStream_Dialog_Features::From([](int) { return true; });
    EXPECT_EQ(DirectionItems(none), (QByteArrayList{"Transmit", "Receive"}));
    EXPECT_EQ(DirectionItems(all), (QByteArrayList{"Transmit", "Receive", "Bi"}));
    EXPECT_EQ(AddressingItems(none), QByteArrayList{"IP"});
    EXPECT_EQ(AddressingItems(all), (QByteArrayList{"IP", "SIP", "SAP", "IP Legacy"}));
    // With feature 36 alone SAP moves up to index 1, while it is at index 2 when everything is
    // offered. An item's index therefore does not tell its mode; the text has to be used.
    const TStream_Dialog_Features sapOnly = TStream_Dialog_Features::From([](int f) { return f == 36; });
    EXPECT_EQ(AddressingItems(sapOnly), (QByteArrayList{"IP", "SAP"}));

    // Without "Auto" the list holds the port numbers alone. With it, as for the aux list below,
    // they all move down by one and the size grows from 11 to 12.
    const QByteArrayList audio = PortItems(S::TypeAudio, false);
    ASSERT_EQ(audio.size(), 11);
    EXPECT_EQ(audio.front(), "5000");
    EXPECT_EQ(audio.back(), "5020");
    const QByteArrayList aux = PortItems(S::TypeAux, true);
    ASSERT_EQ(aux.size(), 12);
    EXPECT_EQ(aux[0], "Auto");
    EXPECT_EQ(aux[1], "4000");
    EXPECT_EQ(aux.back(), "4020");

    // The flag puts "Auto" in front here too, so the first item shows which form of the list was
    // built.
    EXPECT_EQ(RxLatencyItems(false).front(), "5");
    EXPECT_EQ(RxLatencyItems(true).front(), "Auto");
    // SAP streams are multicast, so the choice shrinks to one item. SIP keeps both.
    EXPECT_EQ(CastingItems(S::ModeSAP), QByteArrayList{"Multicast"});
    EXPECT_EQ(CastingItems(S::ModeSIP), (QByteArrayList{"Unicast", "Multicast"}));
}

TEST(StreamDialogLists, AddressingItemsWriteModeAndLegacyFlag)
{
    // "IP" and "IP Legacy" share mode 0 and differ in the flag alone, so both fields have to be
    // written together.
    const struct {
        const char* Text;
        uint32_t Mode, Legacy;
    } cases[] = {{"IP", 0, 0}, {"SIP", 1, 0}, {"SAP", 2, 0}, {"IP Legacy", 0, 1}};
    for (const auto& c : cases) {
        // Each row starts from SAP with the legacy flag set. "IP" must therefore change the mode
        // from 2 to 0 and also clear the flag; a setter that wrote just one of them would fail.
        TKova_IP_Route r = Stream(S::TypeAudio, S::Transmit, S::Unicast, S::ModeSAP);
        S::SetIPLegacy(r, 1);
        ASSERT_TRUE(SetAddressingByText(r, c.Text));
        EXPECT_EQ(S::AddressingMode(r), c.Mode) << c.Text;
        EXPECT_EQ(S::IPLegacy(r), c.Legacy) << c.Text;
        EXPECT_EQ(AddressingText(r), c.Text);
    }
    TKova_IP_Route r = Stream(S::TypeAudio, S::Transmit, S::Unicast, S::ModeSIP);
    // An unknown text is refused by the return value, and the mode already in the entry stays.
    EXPECT_FALSE(SetAddressingByText(r, "Carrier pigeon"));
    EXPECT_EQ(S::AddressingMode(r), S::ModeSIP);
}

TEST(StreamDialogNumbers, TypedTextBecomesAValueOnlyWhenItIsOne)
{
    using P = std::optional<uint16_t>;
    // "Auto" is a valid entry stored as 0, which differs from text that gives no value at all.
    // Spaces around a number are accepted.
    EXPECT_EQ(ParsePort("Auto"), P(0));
    EXPECT_EQ(ParsePort("5004"), P(5004));
    EXPECT_EQ(ParsePort(" 5006 "), P(5006));
    // The largest port that fits the 16-bit field; 65536 in the list below is the first that does
    // not.
    EXPECT_EQ(ParsePort("65535"), P(65535));
    // A port that is no number becomes the first port of the stream's type.
    for (const char* bad : {"", "abc", "50a4", "-1", "65536", "5.0", "auto", "99999999999999999999"}) {
        // The parser reports no value, and PortOfText then falls back by stream type. The list
        // covers the wrong case of "auto" and a number too long even for 64 bits, neither of which
        // may slip through as 0 or a wrapped value.
        EXPECT_EQ(ParsePort(bad), std::nullopt) << bad;
        EXPECT_EQ(PortOfText(bad, S::TypeAudio), 5000) << bad;
        EXPECT_EQ(PortOfText(bad, S::TypeAux), 4000) << bad;
    }
    EXPECT_EQ(PortOfText("Auto", S::TypeAux), 0);
    // A valid number is kept even when the type's list, 4000 to 4020 for aux, does not offer it.
    EXPECT_EQ(PortOfText("5011", S::TypeAux), 5011);

    using U = std::optional<uint32_t>;
    // TTL and QoS know no "Auto", unlike packet size and latency, where it is stored as 0. Each
    // has its own upper limit: 256 is too much for TTL and 64 for QoS.
    EXPECT_EQ(ParseTTL("64"), U(64));
    EXPECT_EQ(ParseTTL("256"), std::nullopt);
    EXPECT_EQ(ParseTTL("Auto"), std::nullopt);
    EXPECT_EQ(ParseQoS("63"), U(63));
    EXPECT_EQ(ParseQoS("64"), std::nullopt);
    EXPECT_EQ(ParsePacketSize("Auto"), U(0));
    EXPECT_EQ(ParsePacketSize("1280"), U(1280));
    EXPECT_EQ(ParsePacketSize("big"), std::nullopt);
    EXPECT_EQ(ParseRxLatency("Auto"), U(0));
    EXPECT_EQ(ParseRxLatency("-50"), std::nullopt);
}

TEST(StreamDialogControls, DirectionAddressingAndTypeDecideWhatIsOffered)
{
    // Want is filled by position, so its values must follow the order of the members. Braidcast
    // needs an audio stream that sends, and Rx latency an audio stream that receives, so the
    // bidirectional aux row has neither. A unicast receiver's address is shown but disabled. A SAP
    // receiver gets the session field in place of the address, while a SAP sender still types one.
    const struct {
        uint32_t Type, Direction, Casting, Mode;
        TStream_Dialog_Controls Want;
    } cases[] = {
        // Braidcast, Rx latency, TTL/QoS/size, address enabled, address visible,
        // SIP visible, SIP enabled, SAP visible.
        {S::TypeAudio, S::Transmit, S::Unicast, S::ModeIP, {true, false, true, true, true, false, false, false}},
        {S::TypeAudio, S::Receive, S::Unicast, S::ModeIP, {false, true, false, false, true, false, false, false}},
        {S::TypeAudio, S::Receive, S::Multicast, S::ModeIP, {false, true, false, true, true, false, false, false}},
        {S::TypeAux, S::BiDirectional, S::Unicast, S::ModeIP, {false, false, true, true, true, false, false, false}},
        {S::TypeAudio, S::Receive, S::Unicast, S::ModeSIP, {false, true, false, false, false, true, false, false}},
        {S::TypeAudio, S::BiDirectional, S::Unicast, S::ModeSIP, {true, true, true, true, false, true, true, false}},
        {S::TypeAudio, S::Receive, S::Multicast, S::ModeSAP, {false, true, false, true, false, false, false, true}},
        {S::TypeAudio, S::Transmit, S::Multicast, S::ModeSAP, {true, false, true, true, true, false, false, false}},
    };
    int row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(ControlStates(Stream(c.Type, c.Direction, c.Casting, c.Mode)), c.Want) << "row " << row++;
}

TEST(StreamDialogSipUsers, UnsetEntriesAreLeftOutAndAFarEntryOfTheStreamIsKept)
{
    // A small address book with users at 1, 3 and 40. The other entries are unset in both possible
    // ways, empty at odd indexes and the placeholder text at even ones, and neither may be listed.
    auto text = [](int i) -> QByteArray {
        if (i == 1)
            return "sip:studio@example.org";
        if (i == 3)
            return "sip:desk@example.org";
        if (i == 40)
            return "sip:far@example.org";
        return i % 2 ? QByteArray() : QByteArray(SipPlaceholder::AddressBookAddress);
    };
    // Each item carries its address book index, because the position in the list does not give it:
    // the desk user is second in the list but entry 3.
    const std::vector<TSip_User_Item> near{{"sip:studio@example.org", 1}, {"sip:desk@example.org", 3}};
    // Entry 3 is already among the listed ones, so the stream's own index must not add it twice.
    EXPECT_EQ(SipUserItems(text, 3), near);
    std::vector<TSip_User_Item> withFar = near;
    withFar.push_back({"sip:far@example.org", 40});
    // Entry 40 lies beyond the range that is normally listed and is added at the end because the
    // stream uses it.
    EXPECT_EQ(SipUserItems(text, 40), withFar);
    // Entry 253 is empty and -1 is no entry, so neither adds a line.
    EXPECT_EQ(SipUserItems(text, 253), near);
    EXPECT_EQ(SipUserItems(text, -1), near);
}

TEST(StreamDialogSap, FieldTextNamesTheJoinedSession)
{
    TKova_Sap_Session_Info sessions;
    // One session is present and one is marked absent but still holds its old id, 77.
    sessions.Sessions[3] = {true, 1234, "Morning news", "239.1.1.4", 0, "L24"};
    sessions.Sessions[5] = {false, 77, "Gone", "239.1.1.6", 0, "L16"};
    // Id 0 means that no session was joined, which is not the same as a joined session that cannot
    // be found.
    EXPECT_EQ(SapSessionText(sessions, 0), "");
    EXPECT_EQ(SapSessionText(sessions, 1234), "Morning news - 1234");
    // The id alone is not enough: slot 5 still holds 77 but is not present, so it reads the same
    // as id 9, which no slot has.
    EXPECT_EQ(SapSessionText(sessions, 77), "Session N/A");
    EXPECT_EQ(SapSessionText(sessions, 9), "Session N/A");
}

TEST(StreamDialogValues, ItemsAndFieldValuesMatchBothWays)
{
    // The stored levels are not the item numbers (item 2 is level 4), so both directions of the
    // mapping are needed.
    const uint32_t levels[] = {0, 1, 4, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BraidcastLevelOfItem(i), levels[i]);
        EXPECT_EQ(BraidcastItemOfLevel(levels[i]), i);
    }
    EXPECT_EQ(BraidcastItemOfLevel(3), 0); // any other level shows "Off"
    // Items 2 and 3 are the "Dup" forms of ports 0 and 1, stored as the port plus 128.
    const uint32_t ports[] = {0, 1, 128, 129};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(EthernetPortOfItem(i), ports[i]);
        EXPECT_EQ(EthernetPortItemOf(ports[i]), i);
    }
    // Mask 255 is all channels, 192 and 48 are pairs (128 + 64 and 32 + 16), and the last four are
    // single sub-channels.
    const uint8_t masks[] = {255, 192, 48, 128, 64, 32, 16};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(SubChannelMaskOfItem(i), masks[i]);
        EXPECT_EQ(SubChannelItemOfMask(masks[i]), i);
    }
    // A mask of 0 has no item of its own and shows as the first one, all channels.
    EXPECT_EQ(SubChannelItemOfMask(0), 0);
}

} // namespace
