#pragma once
// The Kova rack's own message set: every request the unit object sends, as a
// frame layout (type, length, header word exactly as sent, payload fields),
// and the records that travel inside the requests and replies (stream entry,
// SIP address book, local SIP users, SIP server, port ranges, algorithm
// preferences, stream states and statistics, ping, SAP sessions, E1/T1
// performance counters, feature bits, preset names).
//
// Every record is a table of wire fields (Kova_Wire); the codecs below read
// and write them only through those tables. Decoders take exactly the bytes
// a reply holds: a reply shorter than its record leaves the missing bytes
// zero, as the rack's own short replies expect.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Wire.h"
#include "wire/Unit_Messages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// ---- Requests ------------------------------------------------------------------

namespace KovaMessages {
extern const TMessageLayout RequestIdentity;                  // 0
extern const TMessageLayout RequestDateTime;                  // 1
extern const TMessageLayout RequestStatus;                    // 2
extern const TMessageLayout RequestCardConfiguration;         // 3: slot
extern const TMessageLayout UpdateUnitTime;                   // 4: s, m, h, 1, d, mo, y-2000
extern const TMessageLayout RebootCard;                       // 6: slot
extern const TMessageLayout ClearAlarms;                      // 7
extern const TMessageLayout RequestStreamEntry;               // 10: slot, index
extern const TMessageLayout StreamEntryUpload;                // 11: slot, index, entry
extern const TMessageLayout ReprogramCard;                    // 12: slot
extern const TMessageLayout RequestCardResult;                // 13: slot
extern const TMessageLayout RequestUnitLog;                   // 14
extern const TMessageLayout RequestIPQuickStatistics;         // 18: slot
extern const TMessageLayout ClearIPPerformanceStatistics;     // 19: slot
extern const TMessageLayout RequestStreamAlarms;              // 20: slot
extern const TMessageLayout RequestSipAddressBookEntry;       // 40: slot, index
extern const TMessageLayout SipAddressBookUpload;             // 41: slot, index, entry
extern const TMessageLayout RequestLocalSipUser;              // 45: slot, index
extern const TMessageLayout LocalSipUserUpload;               // 46: slot, index, user
extern const TMessageLayout UploadSipServerAddress;           // 47: slot, record
extern const TMessageLayout RequestSipServerAddress;          // 48: slot
extern const TMessageLayout SendSipCallCommand;               // 49: slot, stream, command
extern const TMessageLayout RequestPresetState;               // 52
extern const TMessageLayout SendCommitEnd;                    // 53
extern const TMessageLayout RestorePrimary;                   // 55
extern const TMessageLayout RecallPreset;                     // 56: preset
extern const TMessageLayout RequestPresetNames;               // 57
extern const TMessageLayout UploadPresetNames30;              // 58: 990 bytes of names
extern const TMessageLayout UploadPresetNames20;              // 58: 660 bytes of names
extern const TMessageLayout SendAuxRelayStates;               // 59: slot, bits
extern const TMessageLayout RequestStreamStatisticsEntry;     // 62: slot, stream
extern const TMessageLayout PingFromIPCard;                   // 63: slot, request
extern const TMessageLayout RelockClockSource;                // 65: slot
extern const TMessageLayout RequestPingResult;                // 66: slot
extern const TMessageLayout RequestSapSessions;               // 71: slot, index
extern const TMessageLayout UploadPortRanges;                 // 73: slot, block
extern const TMessageLayout RequestPortRanges;                // 74: slot
extern const TMessageLayout UploadAlgorithmPreferences;       // 75: slot, list, block
extern const TMessageLayout RequestAlgorithmPreferences;      // 77: slot, list
extern const TMessageLayout RequestE1T1PerformanceStatistics; // 78: slot, line
extern const TMessageLayout SendUnitPassword;                 // 103: 32-byte text

// Every request layout, for debug views and tests.
const TMessageLayout* const* AllRequests(int& count);

// Replies of the rack's IP card (rack to program), as the emulated rack
// builds them: the slot, then the record of the request.
extern const TMessageLayout StreamEntryReply;      // 10: slot, entry
extern const TMessageLayout QuickStatisticsReply;  // 18: slot, 7 bytes
extern const TMessageLayout StreamAlarmsReply;     // 20: slot, 32 alarm bytes
extern const TMessageLayout AddressBookReply;      // 40: slot, entry
extern const TMessageLayout LocalSipUserReply;     // 45: slot, user
extern const TMessageLayout SipServerReply;        // 48: slot, record
extern const TMessageLayout SipStatisticsReply;    // 60: slot, 32 stream states
extern const TMessageLayout StreamStatisticsReply; // 62: slot, stream, record
extern const TMessageLayout PingResultReply;       // 66: slot, result
extern const TMessageLayout SapSessionReply;       // 71: slot, index, present, session
extern const TMessageLayout PortRangesReply;       // 74: slot, block

// Builds a request: numeric fields from Values in field order, the block
// field (if any) from Block. Empty when a value does not fit its field.
QByteArray Build(const TMessageLayout& layout, std::initializer_list<quint32> values = {},
    const QByteArray& block = QByteArray());
} // namespace KovaMessages

// ---- Record field tables --------------------------------------------------------

namespace Kova_Message_Fields {
extern const TWire_Table StreamEntry;       // 211 bytes
extern const TWire_Table AddressBookEntry;  // 68 bytes
extern const TWire_Table LocalSipUser;      // 92 bytes
extern const TWire_Table SipServer;         // 109 bytes
extern const TWire_Table PortRanges;        // 12 bytes
extern const TWire_Table PreferenceEntry;   // 8 bytes, eight per block
extern const TWire_Table StreamState;       // 4 bytes, 32 per reply
extern const TWire_Table StreamStatistics;  // 112 bytes
extern const TWire_Table PingRequest;       // 7 bytes
extern const TWire_Table PingResult;        // 25 bytes
extern const TWire_Table SapSession;        // 56 bytes
extern const TWire_Table E1T1Performance;   // 150 bytes
extern const TWire_Table QuickStatistics;   // 7 bytes
} // namespace Kova_Message_Fields

// ---- Stream entry (message 10 reply, message 11) ----------------------------------

namespace KovaRoute {
// The 211 bytes of one stream entry as the unit sends and takes them.
inline constexpr TField Fields[] = {
    { "Index", 0, 4, 1, TFieldOrder::BigEndian },
    { "Enabled", 4, 4, 1, TFieldOrder::BigEndian },
    { "PayloadType", 8, 4, 1, TFieldOrder::BigEndian },
    { "Direction", 12, 4, 1, TFieldOrder::BigEndian },
    { "Casting", 16, 4, 1, TFieldOrder::BigEndian },
    { "Addressing", 20, 4, 1, TFieldOrder::BigEndian },
    { "Latency", 24, 4, 1, TFieldOrder::BigEndian },
    { "QoS", 28, 4, 1, TFieldOrder::BigEndian },
    { "TTL", 32, 4, 1, TFieldOrder::BigEndian },
    { "PacketSize", 36, 4, 1, TFieldOrder::BigEndian },
    { "AddressBookIndex", 40, 4, 1, TFieldOrder::BigEndian },
    { "Destination", 44, 1, 4, TFieldOrder::Byte },
    { "Carried48", 48, 1, 28, TFieldOrder::Byte },
    { "Ports", 76, 2, 8, TFieldOrder::BigEndian },
    { "ChannelMap", 92, 1, 64, TFieldOrder::Byte },
    { "Carried156", 156, 1, 8, TFieldOrder::Byte },
    { "EthernetPort", 164, 4, 1, TFieldOrder::BigEndian },
    { "LegacyIP", 168, 4, 1, TFieldOrder::BigEndian },
    { "SapId", 172, 2, 1, TFieldOrder::BigEndian },
    { "Carried174", 174, 1, 2, TFieldOrder::Byte },
    { "TxLatencyLevel", 176, 4, 1, TFieldOrder::BigEndian },
    { "Reserved180", 180, 4, 1, TFieldOrder::BigEndian },
    { "SuppressAlarms", 184, 1, 1, TFieldOrder::Byte },
    { "Name", 185, 23, 1, TFieldOrder::Text },
    { "Edited", 208, 1, 1, TFieldOrder::Byte },
    { "Received", 209, 1, 1, TFieldOrder::Byte },
    { "Delete", 210, 1, 1, TFieldOrder::Byte },
};
constexpr int WireSize = 211;
static_assert(FieldsAreContiguous(Fields, WireSize));
// Offsets of the entry's fields, for the model's accessors.
constexpr int Index = FieldOffset(Fields, "Index"), Enabled = FieldOffset(Fields, "Enabled"),
              PayloadType = FieldOffset(Fields, "PayloadType"), Direction = FieldOffset(Fields, "Direction"),
              Casting = FieldOffset(Fields, "Casting"), Addressing = FieldOffset(Fields, "Addressing"),
              Latency = FieldOffset(Fields, "Latency"), QoS = FieldOffset(Fields, "QoS"),
              TTL = FieldOffset(Fields, "TTL"), PacketSize = FieldOffset(Fields, "PacketSize"),
              AddressBookIndex = FieldOffset(Fields, "AddressBookIndex"),
              Destination = FieldOffset(Fields, "Destination"), Ports = FieldOffset(Fields, "Ports"),
              ChannelMap = FieldOffset(Fields, "ChannelMap"), EthernetPort = FieldOffset(Fields, "EthernetPort"),
              LegacyIP = FieldOffset(Fields, "LegacyIP"), SapId = FieldOffset(Fields, "SapId"),
              TxLatencyLevel = FieldOffset(Fields, "TxLatencyLevel"), Reserved180 = FieldOffset(Fields, "Reserved180"),
              SuppressAlarms = FieldOffset(Fields, "SuppressAlarms"), Name = FieldOffset(Fields, "Name"),
              EditedByte = FieldOffset(Fields, "Edited"), ReceivedByte = FieldOffset(Fields, "Received"),
              DeleteByte = FieldOffset(Fields, "Delete");
} // namespace KovaRoute

// What the receive rules of a stream entry need of the IP card.
struct TKova_Route_Context {
    bool HasLatencyFeature = false;  // IP feature 39: latency 0 is kept
    bool HasAutoPortFeature = false; // IP feature 37: RTP port 0 kept for SIP and SAP streams
};

// Reads 211 bytes (fewer leave the rest zero) into a fresh entry and applies
// the receive rules; the entry is marked received and not edited.
TKova_IP_Route DecodeStreamEntry(QByteArrayView bytes, const TKova_Route_Context& ctx);
// The receive rules alone.
void ApplyStreamEntryReceiveRules(TKova_IP_Route& entry, const TKova_Route_Context& ctx);
// The entry's 211 wire bytes as sent: the index as given, byte 180 on as 0.
QByteArray EncodeStreamEntry(const TKova_IP_Route& entry, int index);
// Message 11 (221 bytes). Enabled < 0 or > 0 overrides the enabled flag
// (-1: all bits set; 0 with OverrideEnabled: free).
QByteArray BuildStreamEntryUpload(int slot, int index, const TKova_IP_Route& entry, bool overrideEnabled = false,
    int32_t enabled = 0);

// ---- SIP records ----------------------------------------------------------------------

int AddressBookIndexOf(const TKova_SIP_Address_Book_Entry& entry);
// Reads 68 bytes into a fresh entry; index from bytes 0-3.
TKova_SIP_Address_Book_Entry DecodeAddressBookEntry(QByteArrayView bytes);
// The entry's 68 wire bytes with Index in bytes 0-3.
QByteArray EncodeAddressBookEntry(int index, const TKova_SIP_Address_Book_Entry& entry);
// Message 41 (78 bytes): bytes 0-3 of the entry carry the index.
QByteArray BuildAddressBookUpload(int slot, int index, const TKova_SIP_Address_Book_Entry& entry);
QByteArray AddressBookText(const TKova_SIP_Address_Book_Entry& entry);

int LocalSipUserIndexOf(const TKova_Local_SIP_User& user);
TKova_Local_SIP_User DecodeLocalSipUser(QByteArrayView bytes);
QByteArray LocalSipUserAddress(const TKova_Local_SIP_User& user);
QByteArray LocalSipUserPassword(const TKova_Local_SIP_User& user);
// The user's 92 wire bytes with Index in bytes 0-3.
QByteArray EncodeLocalSipUser(int index, const TKova_Local_SIP_User& user);
// Message 46 (102 bytes): bytes 0-3 of the user carry the index.
QByteArray BuildLocalSipUserUpload(int slot, int index, const TKova_Local_SIP_User& user);

// The server record: the flag and the two texts.
struct TKova_Sip_Server_Record {
    bool PeerToPeer = false;
    QByteArray ServerAddress;
    QByteArray Password;
    bool operator==(const TKova_Sip_Server_Record&) const = default;
};
TKova_Sip_Server_Record DecodeSipServerRecord(QByteArrayView bytes);
QByteArray EncodeSipServerRecord(const TKova_Sip_Server_Record& rec);
// Message 47 (118 bytes).
QByteArray BuildSipServerUpload(int slot, const TKova_Sip_Server_Record& rec);

// ---- Port ranges and preferences --------------------------------------------------

// Six 16-bit values; throws EKova_Block_Error for a value above 65535.
QByteArray EncodePortRanges(const TKova_Port_Ranges& ranges);
TKova_Port_Ranges DecodePortRanges(QByteArrayView bytes);
QByteArray BuildPortRangesUpload(int slot, const TKova_Port_Ranges& ranges);

// One list of eight 6-byte entries as the model keeps them (bit rate low
// byte first), and its 64-byte wire block.
using TKova_Preference_List = std::array<std::array<uint8_t, 6>, 8>;
QByteArray EncodePreferenceBlock(const TKova_Preference_List& list);
TKova_Preference_List DecodePreferenceBlock(QByteArrayView bytes);
QByteArray BuildPreferenceUpload(int slot, int list, const TKova_Preference_List& block);

// ---- Stream states, statistics, ping, SAP, E1/T1 counters ----------------------------

std::array<TKova_Stream_Status, 32> DecodeStreamStates(QByteArrayView bytes);
QByteArray EncodeStreamStates(const std::array<TKova_Stream_Status, 32>& states); // 128 bytes
// The text of a SIP stream in the stream list: the state text, and a
// non-zero error as " (" + error + ")".
QByteArray StreamStateText(const TKova_Stream_Status& state);

// The statistics record in host order: the listed big-endian fields are
// swapped to low byte first, every other byte is kept as received.
QByteArray ConvertStreamStatistics(QByteArrayView bytes);
// A value of a converted record (Width 2 or 4, low byte first).
uint32_t StreamStatisticsValue(const QByteArray& record, int offset, int width);
constexpr int StreamStatisticsSize = 112;

struct TKova_Ping_Request {
    uint8_t Port = 0;
    uint16_t PacketSize = 0;
    QByteArray Address; // dotted
};
QByteArray EncodePingRequest(const TKova_Ping_Request& request);
TKova_Ping_Request DecodePingRequest(QByteArrayView bytes);
struct TKova_Ping_Reply_Entry {
    uint16_t RoundTrip = 0;
    uint8_t TTL = 0;
    uint8_t IcmpType = 0;
    uint8_t IcmpCode = 0;
    bool operator==(const TKova_Ping_Reply_Entry&) const = default;
};
struct TKova_Ping_Result {
    uint8_t Filled = 0; // 4: finished
    std::array<TKova_Ping_Reply_Entry, 4> Replies {};
    bool operator==(const TKova_Ping_Result&) const = default;
};
TKova_Ping_Result DecodePingResult(QByteArrayView bytes);
QByteArray EncodePingResult(const TKova_Ping_Result& result); // 25 bytes

// A present session with its fields filled from 56 bytes.
TKOVA_Sap_Info_Struct DecodeSapSession(QByteArrayView bytes);
// The session's 56 wire bytes (texts cut to their fields).
QByteArray EncodeSapSession(const TKOVA_Sap_Info_Struct& session);

// IP quick statistics (message 18): the CPU load, then the VCXO high mark,
// low mark and value, 16-bit each, high byte first on the wire.
QByteArray EncodeQuickStatistics(uint8_t cpuLoad, uint16_t vcxoHigh, uint16_t vcxoLow, uint16_t vcxoValue);
// The seven bytes as the unit keeps them: the 16-bit values low byte first.
std::array<uint8_t, 7> ConvertQuickStatistics(QByteArrayView bytes);

using TKova_E1T1_Counters = std::array<std::array<uint16_t, 5>, 15>;
// 75 counters taken low byte first, as the card sends them.
TKova_E1T1_Counters DecodeE1T1Performance(QByteArrayView bytes);
// "VALID" or "INVALID" for a row (quarter hours 0-7 add five counters, days
// 8-14 the first four).
QByteArray E1T1RowValidity(const TKova_E1T1_Counters& counters, int row);

// ---- Feature bits (message 44) ------------------------------------------------------

// The numbered features that bit sets B0-B4 switch on for a card type.
std::vector<int> FeaturesFromBits(uint8_t cardType, const std::array<uint8_t, 5>& bits);

// ---- Preset names ------------------------------------------------------------------

// The names of message 57 (990 bytes): thirty texts up to the first NUL.
std::array<QByteArray, 30> DecodePresetNames(QByteArrayView bytes);
// Message 58: thirty names (990 bytes) or the first twenty (660).
QByteArray BuildPresetNamesUpload(const std::array<QByteArray, 30>& names, bool thirty);

// ---- Other requests with a payload ----------------------------------------------------

QByteArray BuildUpdateUnitTime(const QDateTime& time);
// Message 103: the text cut to 32 characters and NUL-padded.
QByteArray BuildUnitPassword(const QByteArray& password);
QByteArray BuildPingFromIPCard(int slot, const TKova_Ping_Request& request);
