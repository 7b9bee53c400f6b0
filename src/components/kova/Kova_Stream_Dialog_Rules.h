#pragma once
// The rules of the "Configure Stream" dialog, kept apart from its widgets:
// which items each list offers for the card's features and the stream's
// type and direction, how a channel item maps onto the stream's channel
// map, how the typed port, TTL, QoS, packet size and latency texts become
// field values, which controls are enabled or visible, and the checks of
// OK with their texts.
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace KovaStreamDialog {

// ---- Card features the dialog depends on ---------------------------------------------

struct TStream_Dialog_Features {
    bool BiDirectional = false;    // 16: "Bi" direction
    bool Sip = false;              // 12: "SIP" addressing
    bool Sap = false;              // 36: "SAP" addressing
    bool IPLegacy = false;         // 17: "IP Legacy" addressing
    bool AutoPort = false;         // 37: "Auto" port
    bool AutoLatency = false;      // 39: "Auto" receive latency
    bool SubChannels = false;      // 73: sub-channel list
    bool Braidcast = false;        // 75: Braidcast (transmit latency) row
    bool AlarmSuppression = false; // 77: stream alarm suppression row
    bool StreamName = false;       // 80: stream name row

    // The features of the IP card as Has(feature number) answers them.
    static TStream_Dialog_Features From(const std::function<bool(int feature)>& has);
};

// ---- Item lists ----------------------------------------------------------------------

QByteArrayList StreamTypeItems();
QByteArrayList DirectionItems(const TStream_Dialog_Features& f);
// "IP", then "SIP", "SAP" and "IP Legacy" as the card offers them.
QByteArrayList AddressingItems(const TStream_Dialog_Features& f);
// "Multicast" alone for SAP, else "Unicast", "Multicast".
QByteArrayList CastingItems(uint32_t addressingMode);
// Eleven ports from 5000 (Audio) or 4000 (Aux) in steps of 2, "Auto" first
// with the automatic port feature.
QByteArrayList PortItems(uint32_t streamType, bool autoPort);
// Six slots or aux channels worded by direction, then seven bridge channels.
QByteArrayList ChannelItems(uint32_t streamType, uint32_t direction);
QByteArrayList SubChannelItems();
QByteArrayList TTLItems();
QByteArrayList QoSItems();
QByteArrayList PacketSizeItems();
QByteArrayList EthernetPortItems();
QByteArrayList BraidcastItems();
QByteArrayList RxLatencyItems(bool autoLatency);

// ---- Text and field values -------------------------------------------------------------

// The addressing item of the stream ("IP Legacy" when its legacy flag is 1).
QByteArray AddressingText(const TKova_IP_Route& r);
// Writes AddressingMode and IPLegacy for an addressing item; false for a
// text that is none.
bool SetAddressingByText(TKova_IP_Route& r, const QByteArray& text);
// The casting item of a CastingMode value.
QByteArray CastingText(uint32_t castingMode);
// The index of the sub-channel item of a mask (0 and 255 "All Channels";
// a mask that names none also gives "All Channels").
int SubChannelItemOfMask(uint8_t mask);
uint8_t SubChannelMaskOfItem(int item);
int BraidcastItemOfLevel(uint32_t level);
uint32_t BraidcastLevelOfItem(int item);
int EthernetPortItemOf(uint32_t port);
uint32_t EthernetPortOfItem(int item);

// ---- Channels ---------------------------------------------------------------------------

constexpr int SlotItems = 6;
constexpr int BridgeItems = 7;
// The channel item (0-based, 0..12) the stream's map shows: its first slot or
// channel 1..6, or its bridge channel 176..182 (which wins); -1 for none.
int ChannelItemOf(const TKova_IP_Route& r);
// The channel map of a chosen item: items 0..5 carry slot or channel 1..6
// with the sub-channel mask; items 6..12 carry bridge channel 1..7 (176..182)
// and nothing else. The whole map is cleared first.
void ApplyChannelItem(TKova_IP_Route& r, int item, uint8_t subChannelMask);

// Whether the sub-channel list may be used for slot item 0..5: only an Audio
// transmit stream, and only when the slot holds no card or an encoder
// (card type 1 or 4). Reset answers whether the list goes back to
// "All Channels" (another card is fitted).
struct TSub_Channel_State {
    bool Enabled = false;
    bool Reset = false;
};
TSub_Channel_State SubChannelState(const TKova_IP_Route& r, bool cardFitted, uint8_t cardType);

// ---- Typed numbers ------------------------------------------------------------------------

// "Auto" gives 0 where the list offers it; otherwise a whole number within
// the field's range; anything else gives no value (the field keeps its
// value; a port takes its type's first port, PortOfText).
std::optional<uint16_t> ParsePort(const QByteArray& text);
std::optional<uint32_t> ParseTTL(const QByteArray& text);
std::optional<uint32_t> ParseQoS(const QByteArray& text);
std::optional<uint32_t> ParsePacketSize(const QByteArray& text);
std::optional<uint32_t> ParseRxLatency(const QByteArray& text);
// The port a typed text gives: "Auto" 0, a port number as typed; any other
// text (a number beyond 65535 included) the type's first port, 5000 for
// Audio and 4000 for Aux.
uint16_t PortOfText(const QByteArray& text, uint32_t streamType);

// ---- Enabling and visibility -------------------------------------------------------------

struct TStream_Dialog_Controls {
    bool BraidcastEnabled = false;
    bool RxLatencyEnabled = false;
    bool TransmitSettingsEnabled = false; // TTL, QoS, packet size
    bool AddressEnabled = false;
    bool AddressVisible = false;
    bool SipUserVisible = false;
    bool SipUserEnabled = false;
    bool SapSessionVisible = false;
    bool operator==(const TStream_Dialog_Controls&) const = default;
};
TStream_Dialog_Controls ControlStates(const TKova_IP_Route& r);

// ---- OK ------------------------------------------------------------------------------------

// The texts of the checks of OK, in the order they run.
extern const char* const DestinationAddressText;
extern const char* const MulticastAddressText;
extern const char* const MulticastBiText;
extern const char* const SipDestinationText;
extern const char* const SapBiText;
extern const char* const SapReceiveText;
extern const char* const SapAutoPortText;

// The first check of OK that the stream fails, empty when it passes.
// SipUserSelected: an item of the SIP user list is selected.
QByteArray OkRefusal(const TKova_IP_Route& r, bool sipUserSelected);

// The name OK gives a stream left without one ("Stream " and its number)
// when a single stream is edited; multi-edits keep empty names empty.
void NameUnnamedStream(TKova_IP_Route& r, int count);

// ---- SIP users -----------------------------------------------------------------------------

// The SIP user list: entries 0..13 whose text is neither empty nor the
// placeholder of an unset entry, then the stream's own entry when it lies
// beyond them (14..252). Each item keeps its entry index.
struct TSip_User_Item {
    QByteArray Name;
    int Index = 0;
    bool operator==(const TSip_User_Item&) const = default;
};
using TAddress_Book_Text = std::function<QByteArray(int index)>;
std::vector<TSip_User_Item> SipUserItems(const TAddress_Book_Text& text, int32_t streamIndex);

// ---- SAP ------------------------------------------------------------------------------------

// The SAP field's text: empty for no session, "Session N/A" for a session
// the card no longer reports, else its name, " - " and its id.
QByteArray SapSessionText(const TKova_Sap_Session_Info& sessions, uint16_t id);

} // namespace KovaStreamDialog
