#pragma once
// The seven IP-to-E1 bridge channels of an IP transport card: the lists of
// the bridge page, the codes each choice stores, the row state a stored
// channel selects, and the time slots the channels need on the E1 line,
// which the page's preview strip shows.
#include "kova/Kova_Records.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>
#include <optional>

namespace bridge {

constexpr int Channels = 7;
// A stream names bridge channel n as 175 + n.
constexpr int StreamBridgeBase = 175;

// The named fields of one channel as the record keeps its wire bytes.
uint8_t ChannelType(const TKova_IP_Bridge& b);      // 0 not used, 1 audio, 2 aux
uint8_t Algorithm(const TKova_IP_Bridge& b);
uint8_t Bandwidth(const TKova_IP_Bridge& b);
uint8_t MpegBitRate(const TKova_IP_Bridge& b);
uint8_t MpegMode(const TKova_IP_Bridge& b);
uint8_t AuxChannel(const TKova_IP_Bridge& b);
uint8_t CardType(const TKova_IP_Bridge& b);
// The number of 64 kbit/s time slots an MPEG audio channel takes (its bit
// rate code, 1-6 = 64-384 kbit/s); 0 on a channel that is not audio.
uint8_t SlotCountCode(const TKova_IP_Bridge& b);
void SetChannelType(TKova_IP_Bridge& b, uint8_t v);
void SetAlgorithm(TKova_IP_Bridge& b, uint8_t v);
void SetAuxChannel(TKova_IP_Bridge& b, uint8_t v);
void SetCardType(TKova_IP_Bridge& b, uint8_t v);

// ---- Lists ----
extern const QByteArrayList TypeItems;          // "Not Used", "Audio Channel"
QByteArrayList AlgorithmItems(bool feature48);
extern const QByteArrayList CardTypeItems;      // "Duplex Audio", "Audio Encoder", "Audio Decoder"
extern const QByteArrayList AuxChannelItems;    // "Aux Channel 1" .. "Contact Closure"
// The bandwidth list of an algorithm text and its default index; nothing
// for an unknown text (the list stays as it was).
struct TBandwidthList {
    QByteArrayList Items;
    int DefaultIndex = 0;
};
std::optional<TBandwidthList> BandwidthItems(const QByteArray& algorithmText);
uint8_t AlgorithmCode(int index);               // 0 for an index outside the list
uint8_t CardTypeCode(int index);
// Stores the bandwidth codes of a choice; false (nothing changed) for an
// index outside the table.
bool StoreBandwidth(TKova_IP_Bridge& b, int algorithmIndex, int bandwidthIndex);

// ---- Fill ----
// What a row shows for a stored channel (-1: no selection / leave).
struct TRowState {
    int TypeIndex = -1;
    int AlgorithmIndex = -1;
    int BandwidthIndex = -1;
    int CardTypeIndex = -1;
    bool Aux = false;              // the algorithm list shows the aux channels
};
TRowState RowStateOf(const TKova_IP_Bridge& b);

// ---- Slots ----
// The time slots one audio row needs, from its list indexes (255 for a
// combination the table does not know).
int AudioRowSlots(int typeIndex, int algorithmIndex, int bandwidthIndex, int cardTypeIndex);
// The slot count of each channel for the preview, from what the rows show
// and, for stored aux rows, from the record: the first aux row takes one
// slot and further ones none (doubled, like any row, for an encoder or
// decoder card type).
struct TRowView {
    int TypeIndex = -1;
    int AlgorithmIndex = -1;
    int BandwidthIndex = -1;
    int CardTypeIndex = -1;       // -1 when the list is hidden
};
std::array<int, Channels> ChannelSlots(const std::array<TRowView, Channels>& rows,
                                       const std::array<TKova_IP_Bridge, Channels>& stored);
// The preview strip of the bridge page: each channel's chips placed at the
// lowest free positions of the transmit row.
tsa::TTSA_Transport_Model BuildBridgePreview(const std::array<int, Channels>& counts,
                                             const tsa::TTSA_Reservations& reservations);

// ---- The channels on the E1/T1 line ----
// The time slots a stored channel needs on the E1/T1 line: none when it is
// not used, one for an aux channel, by algorithm and bandwidth for an
// audio channel, doubled for an audio encoder or decoder card type.
int ChannelDepth(const TKova_IP_Bridge& b);
// The first bridge time slot of channel 1-7: the channels are laid out one
// after another from time slot 1, all aux channels together in one time
// slot (the first aux channel's); with time slot 16 reserved, a start at
// 16 or later moves on by one. 0 for a channel outside 1-7.
int ChannelStartSlot(const std::array<TKova_IP_Bridge, Channels>& bridges, int channel, bool reserveTimeSlot16);

constexpr const char* AdviceText
    = "General Advice\r\n------------------\r\nBridge channels are duplex:\r\n"
      "The time slots configured here are the time slots of the Rx line of the E1 line 1 feeding the Bridge "
      "Channels in the E1->IP direction for IP transmission.\r\n"
      "The time slots configured here also determine the number and format of time slots carried by the Bridge "
      "Channels for E1 transmission through the IP->E1 Bridge objects of the E1 TSA window.\r\n"
      "Please refer to the Kova User Manual for details.\r\n\r\n\r\n";

} // namespace bridge
