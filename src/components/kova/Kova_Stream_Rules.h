#pragma once
// The rules of an IP card's stream table, as pure functions over the 24
// streams and what they need of the card: the error check that refuses an
// upload, the warning check the operator may accept, the SIP call guard,
// the row texts of the stream list, its channel filter, the sort order of
// its columns, the dual-stream partner test with its channel colour, and
// the multi-stream edit. The Stream Table page copies what these answer
// onto its controls.
//
// A stream marked for deletion is checked as the empty entry the upload
// sends in its place, so deleting a faulty stream clears its fault.
//
// A stream that carries neither a slot, an aux channel nor a bridge
// channel has no channel index; the channel claims (error groups 1a and 1b
// and the channel warning) pass it by, since it cannot clash with another
// stream's channel.
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TKova;

namespace KovaStreamRules {

constexpr int StreamCount = 24;

// What the checks and the row texts read of one IP card.
struct TStream_Table {
    std::array<TKova_IP_Route, 32> Streams{};
    std::function<bool(int feature)> HasFeature;
    // The UDP port the card reports in use for each stream (statistics).
    std::array<uint16_t, 32> PortsInUse{};
    // The names of the card's SIP address-book entries (index 0..252).
    std::function<QByteArray(int index)> AddressBookName;
    std::array<TKova_Stream_Status, 32> States{};
    TKova_Sap_Session_Info SapSessions;

    bool Has(int feature) const { return HasFeature && HasFeature(feature); }
    QByteArray SipName(int index) const;
};
// The table of IP slot 7 or 8 of a unit.
TStream_Table StreamTableOf(const TKova& unit, int slot);

// ---- Derived values ------------------------------------------------------------------------
// 0..5 for the first of slots or aux channels 1..6 the stream carries,
// 6..12 for bridge channels 1..7 (whatever the slots hold), -1 for none.
int ChannelIndex(const TKova_IP_Route& stream);
// Port when set; for an automatic port the one the card reports in use.
uint16_t PortInUse(const TStream_Table& table, int n);
// The entry as the upload sends it (a stream marked for deletion: empty).
TKova_IP_Route AsUploaded(const TKova_IP_Route& stream);

// ---- The checks --------------------------------------------------------------------------------
// The error text (empty: the table may be uploaded). Groups run in order;
// the first group that finds anything ends the check (1a and 1b together).
QByteArray CheckStreamTable(const TStream_Table& table);
// The warning text (empty: nothing to warn about). DuplicatePortWarning:
// a stream's physical port was set to a duplicated port since the last
// upload or revert.
QByteArray CheckStreamWarnings(const TStream_Table& table, bool duplicatePortWarning);
// The SIP call guard's lines: every edited stream in a call (states 1..4).
QByteArray SipCallLines(const TStream_Table& table);

// The boxes of the upload around the texts above.
QByteArray UploadErrorText(const QByteArray& errors);
QByteArray UploadWarningText(const QByteArray& warnings);
QByteArray SipCallRefusalText(const QByteArray& lines);

constexpr const char* DuplicatePortWarning
    = "RTP Warning - Setting a stream Physical Port to Duplicate requires the receiving IP device to be set up to "
      "expect duplicate packets.";

// ---- The page's texts ------------------------------------------------------------------------------
constexpr const char* AllStreamsInUseText
    = "All streams are currently in use. Please delete an existing stream before adding a new one.";
constexpr const char* SelectStreamToEditText = "Please select stream to edit.";
constexpr const char* MultipleEditQuestion = "You have selected multiple streams to edit. Each stream will be "
                                             "configured identically. Edit multiple streams?";
constexpr const char* SelectStreamToDeleteText = "Please select a stream to delete.";
constexpr const char* DualPortBackupRefusal
    = "The streaming table cannot be altered if you have dual-port back-up enabled. The back-up system has control "
      "over the routing tables so that it may actively handle back-ups. Please disable this feature if you wish to "
      "alter the streaming table.";
constexpr const char* ResequencerQuestion
    = "Enabling or disabling the resequencer requires that all active streams are restarted. This will be done "
      "automatically when you save this updated configuration. Are you sure you want to change resequencer usage?";
constexpr const char* UploadHint = "Upload the routing information to the IP card";
constexpr const char* RevertHint = "Revert changes to last known";
QByteArray DeleteQuestion(int selectedRows);

// ---- Row texts ------------------------------------------------------------------------------------
// The Channels text; unset when the stream names no channel (or is an
// Audio + Aux stream without a bridge channel).
std::optional<QByteArray> ChannelsText(const TKova_IP_Route& stream, bool subChannelFeature);
// The text of column Id (0..16) of a stream's row; unset: the cell is
// left empty.
std::optional<QByteArray> ColumnText(const TStream_Table& table, const TKova_IP_Route& stream, int id);
constexpr int ChannelsColumn = 13;
constexpr int BraidcastColumn = 6;

// ---- Channel filter -------------------------------------------------------------------------------
struct TFilter_Item {
    QByteArray Caption;
    bool Checked = true;
    bool operator==(const TFilter_Item&) const = default;
};
// The captions the rows' Channels texts offer: slots (first six
// characters), then bridges, then aux channels, each group sorted.
QByteArrayList StreamFilterCaptions(const QByteArrayList& channelTexts);
// Appends a checked item for every offered caption not yet in the menu;
// items are never removed.
void UpdateStreamFilterMenu(std::vector<TFilter_Item>& items, const QByteArrayList& channelTexts);
// The last item whose caption begins the text decides; none: shown.
bool IsStreamFilteredOut(const std::vector<TFilter_Item>& items, const QByteArray& channelText);
bool IsFiltered(const std::vector<TFilter_Item>& items);
QByteArray FilterButtonCaption(const std::vector<TFilter_Item>& items);

// ---- Sorting --------------------------------------------------------------------------------------
// The columns sorted as numbers: ID, TTL, Latency, QoS, Packet Size, Port.
bool IsNumericStreamColumn(int id);
// <0, 0, >0. Numeric columns: two numbers by value; a text that is no
// number ("Auto", empty) sorts before every number, and such texts among
// themselves by their characters, so the order stays consistent. Other
// columns: character by character, case-sensitive. Id -1 is the check
// column (its image index as text).
int CompareStreamTexts(int id, const QByteArray& a, const QByteArray& b);

// ---- Dual streams -------------------------------------------------------------------------------
// B is A's partner: other number, the same channel map (bridge channel
// included), and the same latency and/or packet size by direction.
bool IsStreamPair(const TKova_IP_Route& a, const TKova_IP_Route& b);
// Some other of the 24 entries is the stream's partner.
bool HasStreamPair(const std::array<TKova_IP_Route, 32>& streams, int n);
// The marker bar's colour (1..6; 0: no bar).
int PairColourIndex(const TKova_IP_Route& stream);
struct TRgb {
    int Red, Green, Blue;
    bool operator==(const TRgb&) const = default;
};
TRgb PairColour(int index);
// The background of an edited row (red 255, green 175, blue 124).
constexpr TRgb EditedRowColour{255, 175, 124};

// ---- Edits ---------------------------------------------------------------------------------------
// The first empty entry of the 24, -1 when all are in use.
int FirstEmptyStream(const std::array<TKova_IP_Route, 32>& streams);
// The stream's physical port became a duplicated one.
bool BecameDuplicated(const TKova_IP_Route& before, const TKova_IP_Route& after);

} // namespace KovaStreamRules
