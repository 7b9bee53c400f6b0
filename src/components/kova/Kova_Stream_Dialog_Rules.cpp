/*
 * Turns the fields of an IP stream record into list positions, texts and control states for a
 * dialog, and turns the user's choices back into fields. Feature flags decide which items the
 * lists offer, while the conversions work on the record or on single values. Choices have to be
 * written into the record before OkRefusal is asked, because it judges the record and returns the
 * first reason against it, or an empty text. The functions share constant tables but keep no state
 * between calls. Several tables are tied to an item list by position, so both must change
 * together.
 */
#include "kova/Kova_Stream_Dialog_Rules.h"

#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Stream_Fields.h"
#include "sip/Sip_Unit_Operations.h"

#include <algorithm>
#include <iterator>

namespace KovaStreamDialog {

using namespace KovaStream;

namespace {

// In the order of SubChannelItems. The pair masks are the sums of their single channels: 192 = 128
// + 64 for A and B, 48 = 32 + 16 for C and D.
constexpr uint8_t SubChannelMasks[] = {255, 192, 48, 128, 64, 32, 16};
// In the order of BraidcastItems; the levels aren't consecutive, so "Level II" at position 2 is
// stored as 4.
constexpr uint32_t BraidcastLevels[] = {0, 1, 4, 8};
// In the order of EthernetPortItems; the "Dup" items are the plain port plus 128.
constexpr uint32_t EthernetPorts[] = {0, 1, 128, 129};
// Range of the stored bridge channel values, both ends included.
constexpr uint8_t FirstBridge = 176;
constexpr uint8_t LastBridge = 182;

// Returns -1 for a value not in the table. The callers differ in what they do with it:
// sub-channels and braidcast fall back to item 0, the Ethernet port passes the -1 on.
template <class T, size_t N> int IndexIn(const T (&values)[N], T value)
{
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    return -1;
}

// Both ends are included, and a start above the end gives an empty list.
QByteArrayList Numbered(const QByteArray& prefix, int from, int to)
{
    QByteArrayList out;
    for (int n = from; n <= to; ++n)
        out << prefix + QByteArray::number(n);
    return out;
}

// A whole number from 0 to Max as typed (blanks around it allowed);
// "Auto" gives 0 when AutoAllowed.
std::optional<uint32_t> Parse(const QByteArray& text, uint32_t max, bool autoAllowed)
{
    const QByteArray t = text.trimmed();
    if (autoAllowed && t == "Auto")
        return 0u;
    if (t.isEmpty())
        return std::nullopt;
    // Only digits get through, so "-1", "1.5" and "1 0" are refused here.
    for (char c : t)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    // Converted in 64 bits and checked against the limit before narrowing; otherwise 4294967301
    // would wrap to 5 and be accepted.
    const qulonglong value = t.toULongLong(&ok);
    if (!ok || value > max)
        return std::nullopt;
    return uint32_t(value);
}

// Serves both as the start of the port list and as the fallback for unreadable port text.
int FirstPort(uint32_t streamType) { return streamType == TypeAux ? 4000 : 5000; }

} // namespace

// Asks the callback once for each feature. The callback must be set, since calling an empty
// std::function throws.
TStream_Dialog_Features TStream_Dialog_Features::From(const std::function<bool(int)>& has)
{
    TStream_Dialog_Features f;
    f.BiDirectional = has(16);
    f.Sip = has(12);
    f.Sap = has(36);
    f.IPLegacy = has(17);
    f.AutoPort = has(37);
    f.AutoLatency = has(39);
    f.SubChannels = has(73);
    f.Braidcast = has(75);
    f.AlarmSuppression = has(77);
    f.StreamName = has(80);
    return f;
}

// ---- Item lists ---------------------------------------------------------------------------

QByteArrayList StreamTypeItems() { return {"Audio", "Aux"}; }

// The optional item comes last, so Transmit and Receive keep positions 0 and 1 on every unit.
QByteArrayList DirectionItems(const TStream_Dialog_Features& f)
{
    QByteArrayList out{"Transmit", "Receive"};
    if (f.BiDirectional)
        out << "Bi";
    return out;
}

// Positions depend on the features: SAP is item 2 with SIP present and item 1 without it. That is
// why the choice is read back by its text, in SetAddressingByText.
QByteArrayList AddressingItems(const TStream_Dialog_Features& f)
{
    QByteArrayList out{"IP"};
    if (f.Sip)
        out << "SIP";
    if (f.Sap)
        out << "SAP";
    if (f.IPLegacy)
        out << "IP Legacy";
    return out;
}

// Multicast is item 0 for SAP but item 1 otherwise, so a position alone doesn't tell the casting
// mode.
QByteArrayList CastingItems(uint32_t addressingMode)
{
    if (addressingMode == ModeSAP)
        return {"Multicast"};
    return {"Unicast", "Multicast"};
}

QByteArrayList PortItems(uint32_t streamType, bool autoPort)
{
    QByteArrayList out;
    if (autoPort)
        out << "Auto";
    const int base = FirstPort(streamType);
    // Eleven ports in steps of two: 5000 to 5020 for audio, 4000 to 4020 for aux.
    for (int i = 0; i < 11; ++i)
        out << QByteArray::number(base + 2 * i);
    return out;
}

QByteArrayList ChannelItems(uint32_t streamType, uint32_t direction)
{
    static const char* const Prefix[2][3] = {
        {"From Slot ", "To Slot ", "Slot "},
        {"From Channel ", "To Channel ", "Channel "},
    };
    const int type = streamType == TypeAux ? 1 : 0;
    // A direction that is neither Receive nor BiDirectional gets the transmit wording.
    const int dir = direction == Receive ? 1 : direction == BiDirectional ? 2 : 0;
    QByteArrayList out;
    if (type == 0) {
        out = Numbered(Prefix[0][dir], 1, SlotItems);
    } else {
        // "Contact Closure" takes the place of the last channel, so both types have SlotItems
        // entries before the bridge channels. ChannelItemOf and ApplyChannelItem rely on that, as
        // they don't look at the stream type.
        out = Numbered(Prefix[1][dir], 1, SlotItems - 1);
        out << "Contact Closure";
    }
    return out + Numbered("Bridge Channel ", 1, BridgeItems);
}

QByteArrayList SubChannelItems()
{
    return {"All Channels", "Ch A&B / Ch A", "Ch C&D / Ch C", "Ch A", "Ch B", "Ch C", "Ch D"};
}

QByteArrayList TTLItems() { return {"0", "1", "32", "64", "128", "255"}; }

QByteArrayList QoSItems() { return Numbered("", 0, 63); }

QByteArrayList PacketSizeItems()
{
    return {"Auto", "64", "128", "256", "384", "512", "768", "896", "1024", "1152", "1280"};
}

QByteArrayList EthernetPortItems() { return {"Port 0", "Port 1", "Port 0 Dup", "Port 1 Dup"}; }

QByteArrayList BraidcastItems() { return {"Off", "Level I", "Level II", "Level III"}; }

QByteArrayList RxLatencyItems(bool autoLatency)
{
    QByteArrayList out;
    if (autoLatency)
        out << "Auto";
    for (int ms : {5, 10, 15, 20, 25, 30, 40, 50, 75, 100, 125, 150, 200, 250, 375, 500, 750, 1000, 2000, 5000})
        out << QByteArray::number(ms);
    return out;
}

// ---- Text and field values ----------------------------------------------------------------

QByteArray AddressingText(const TKova_IP_Route& r)
{
    // Tested before the mode, because a legacy stream carries mode IP and would otherwise show as
    // plain "IP".
    if (IPLegacy(r) == 1)
        return "IP Legacy";
    switch (AddressingMode(r)) {
    case ModeIP: return "IP";
    case ModeSIP: return "SIP";
    case ModeSAP: return "SAP";
    default: return {};
    }
}

// Writes the mode and the legacy flag together, so that leaving "IP Legacy" for "SIP" also clears
// the flag. The text must match exactly; any other text returns false and leaves the record
// unchanged.
bool SetAddressingByText(TKova_IP_Route& r, const QByteArray& text)
{
    static const struct {
        const char* Text;
        uint32_t Mode;
        uint32_t Legacy;
    } Table[] = {{"IP", ModeIP, 0}, {"SIP", ModeSIP, 0}, {"SAP", ModeSAP, 0}, {"IP Legacy", ModeIP, 1}};
    for (const auto& row : Table)
        if (text == row.Text) {
            SetAddressingMode(r, row.Mode);
            SetIPLegacy(r, row.Legacy);
            return true;
        }
    return false;
}

QByteArray CastingText(uint32_t castingMode)
{
    return castingMode == Unicast ? "Unicast" : castingMode == Multicast ? "Multicast" : QByteArray();
}

// Masks without an item of their own, such as 240, show as "All Channels", and so does 0.
int SubChannelItemOfMask(uint8_t mask) { return mask == 0 ? 0 : std::max(0, IndexIn(SubChannelMasks, mask)); }

uint8_t SubChannelMaskOfItem(int item)
{
    return item >= 0 && item < int(std::size(SubChannelMasks)) ? SubChannelMasks[item] : 255;
}

// A level outside the table, such as 2, shows as "Off".
int BraidcastItemOfLevel(uint32_t level) { return std::max(0, IndexIn(BraidcastLevels, level)); }

uint32_t BraidcastLevelOfItem(int item)
{
    return item >= 0 && item < int(std::size(BraidcastLevels)) ? BraidcastLevels[item] : 0;
}

// Gives -1 for an unknown port, where the two conversions above fall back to the first item.
int EthernetPortItemOf(uint32_t port) { return IndexIn(EthernetPorts, port); }

uint32_t EthernetPortOfItem(int item)
{
    return item >= 0 && item < int(std::size(EthernetPorts)) ? EthernetPorts[item] : 0;
}

// ---- Channels -------------------------------------------------------------------------------

int ChannelItemOf(const TKova_IP_Route& r)
{
    // The bridge value is checked first and wins over any slot channel. Its items follow the slot
    // items: 178 gives SlotItems + 2.
    const uint8_t bridge = BridgeChannel(r);
    if (bridge >= FirstBridge && bridge <= LastBridge)
        return SlotItems + (bridge - FirstBridge);
    // Channels count from 1 and items from 0. When several channels are used, the lowest one is
    // shown; when none is, the result is -1.
    for (int n = 1; n <= SlotItems; ++n)
        if (ChannelUsed(r, n))
            return n - 1;
    return -1;
}

// The reverse of ChannelItemOf: item SlotItems + 2 sets bridge channel 3, and item 0 sets channel
// 1. The mask matters only for slot items. A position outside the list, such as -1, clears the
// channels.
void ApplyChannelItem(TKova_IP_Route& r, int item, uint8_t subChannelMask)
{
    if (item >= SlotItems && item < SlotItems + BridgeItems)
        SetBridgeChannel(r, item - SlotItems + 1);
    else if (item >= 0 && item < SlotItems)
        SetChannel(r, item + 1, subChannelMask);
    else
        ClearChannels(r);
}

TSub_Channel_State SubChannelState(const TKova_IP_Route& r, bool cardFitted, uint8_t cardType)
{
    // The card type counts only when a card is fitted; an empty slot is treated like types 1 and 4
    // and keeps the sub-channel choice available.
    const bool otherCard = cardFitted && cardType != 1 && cardType != 4;
    TSub_Channel_State s;
    s.Reset = otherCard;
    s.Enabled = !otherCard && StreamType(r) == TypeAudio && Direction(r) == Transmit;
    return s;
}

// ---- Typed numbers ----------------------------------------------------------------------------

std::optional<uint16_t> ParsePort(const QByteArray& text)
{
    // The limit of 65535 makes the cast below lossless. "Auto" gives port 0, the value that
    // OkRefusal takes for automatic selection.
    const std::optional<uint32_t> v = Parse(text, 65535, true);
    if (!v)
        return std::nullopt;
    return uint16_t(*v);
}

// TTL and QoS have no "Auto", so that word is refused for them, while packet size and latency read
// it as 0.
std::optional<uint32_t> ParseTTL(const QByteArray& text) { return Parse(text, 255, false); }
std::optional<uint32_t> ParseQoS(const QByteArray& text) { return Parse(text, 63, false); }
std::optional<uint32_t> ParsePacketSize(const QByteArray& text) { return Parse(text, 65535, true); }
std::optional<uint32_t> ParseRxLatency(const QByteArray& text) { return Parse(text, 65535, true); }

// Unreadable or too large a number becomes the first port of the stream type, so "70000" gives
// 4000 for aux. "Auto" is valid text and stays 0.
uint16_t PortOfText(const QByteArray& text, uint32_t streamType)
{
    return ParsePort(text).value_or(uint16_t(FirstPort(streamType)));
}

// ---- Enabling and visibility ---------------------------------------------------------------

TStream_Dialog_Controls ControlStates(const TKova_IP_Route& r)
{
    const uint32_t dir = Direction(r);
    const bool audio = StreamType(r) == TypeAudio;
    const bool tx = dir == Transmit, rx = dir == Receive, bi = dir == BiDirectional;
    const uint32_t mode = AddressingMode(r);
    TStream_Dialog_Controls c;
    c.BraidcastEnabled = audio && (tx || bi);
    c.RxLatencyEnabled = audio && (rx || bi);
    c.TransmitSettingsEnabled = tx || bi;
    // A unicast receiver needs no address; a multicast one does, to name the group it listens to.
    c.AddressEnabled = tx || bi || (rx && CastingMode(r) == Multicast);
    // At most one of the address, SIP user and SAP session fields is visible. SAP shows the
    // address when transmitting and the session when receiving, and neither for Bi, which
    // OkRefusal turns down.
    c.AddressVisible = mode == ModeIP || (mode == ModeSAP && tx);
    c.SipUserVisible = mode == ModeSIP;
    c.SipUserEnabled = mode == ModeSIP && (tx || bi);
    c.SapSessionVisible = mode == ModeSAP && rx;
    return c;
}

// ---- OK ---------------------------------------------------------------------------------------

const char* const DestinationAddressText = "Please enter a destination IP address.";
const char* const MulticastAddressText = "Please enter a multicast address.";
const char* const MulticastBiText = "Please use Transmit or Receive mode for multicast.";
const char* const SipDestinationText = "Please select a destination SIP address.";
const char* const SapBiText = "Please use Transmit or Receive mode for SAP.";
const char* const SapReceiveText = "Please select a receive SAP address.";
const char* const SapAutoPortText = "Auto port selection not supported with Tx SAP routes.";

QByteArray OkRefusal(const TKova_IP_Route& r, bool sipUserSelected)
{
    const uint32_t mode = AddressingMode(r), dir = Direction(r), cast = CastingMode(r);
    const bool tx = dir == Transmit, rx = dir == Receive, bi = dir == BiDirectional;
    // IP Legacy streams carry AddressingMode IP.
    if (mode == ModeIP) {
        if (cast == Unicast && (tx || bi) && IPAddress(r) == 0)
            return DestinationAddressText;
        if (cast == Multicast && rx && IPAddress(r) == 0)
            return MulticastAddressText;
        if (cast == Multicast && bi)
            return MulticastBiText;
    }
    // Whether a user is selected comes from the caller, as the record isn't consulted for it.
    if (mode == ModeSIP && (tx || bi) && !sipUserSelected)
        return SipDestinationText;
    if (mode == ModeSAP) {
        if (bi)
            return SapBiText;
        // Session 0 means that none is chosen, as in SapSessionText.
        if (rx && SapSessionId(r) == 0)
            return SapReceiveText;
        if (tx && Port(r) == 0)
            return SapAutoPortText;
    }
    return {};
}

// Applies only when a single stream is concerned, and a name already present is kept. Stream
// number 7 becomes "Stream 7".
void NameUnnamedStream(TKova_IP_Route& r, int count)
{
    if (count == 1 && Name(r).isEmpty())
        SetName(r, "Stream " + QByteArray::number(Number(r)));
}

// ---- SIP users ----------------------------------------------------------------------------------

std::vector<TSip_User_Item> SipUserItems(const TAddress_Book_Text& text, int32_t streamIndex)
{
    std::vector<TSip_User_Item> out;
    // Blank and placeholder entries are skipped, so list positions and address book indexes drift
    // apart. Each item therefore carries its own index: with entry 0 blank, the first item may
    // have index 1.
    for (int i = 0; i < 14; ++i) {
        const QByteArray name = text(i);
        if (!name.isEmpty() && name != SipPlaceholder::AddressBookAddress)
            out.push_back({name, i});
    }
    // A stream can point beyond the fourteen entries listed above. Its entry is added without the
    // blank test, so that the stream's present destination stays in the list.
    if (streamIndex >= 14 && streamIndex <= 252)
        out.push_back({text(streamIndex), streamIndex});
    return out;
}

// ---- SAP ------------------------------------------------------------------------------------------

QByteArray SapSessionText(const TKova_Sap_Session_Info& sessions, uint16_t id)
{
    if (id == 0)
        return {};
    // An entry that isn't marked present is passed over even if its identifier matches.
    for (const TKOVA_Sap_Info_Struct& s : sessions.Sessions)
        if (s.Present && s.Identifier == id)
            return KovaIP::SapAddressText(s);
    // The stream names a session that isn't among the present ones; this differs from the empty
    // text for no session at all.
    return "Session N/A";
}

} // namespace KovaStreamDialog
