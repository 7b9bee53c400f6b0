#pragma once
// The SIP rules of an IP transport card (slots 7 and 8) as the IP card
// panel's SIP and SIP Auto Config Options pages use them: the user-name
// check and the RTP range check that the commit runs, the texts of a
// stream's SIP call state in the stream and statistics lists, the dial
// menu's states, the call commands, and the edits of the SIP records under
// the edit/apply rule. Pure functions over the unit's records, or small
// operations on the unit that refuse a read-only view themselves.
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>

class TKova;

namespace KovaSip {

constexpr int LocalUserCount = 6;
constexpr int ShownBookEntries = 14;
constexpr int UserNameLength = 63; // the 64-byte text keeps its NUL
constexpr int PasswordLength = 23; // the 24-byte text keeps its NUL

// ---- Commit checks (each line without its line break) ----------------------------------

// Local users 0-5 (numbered from 1 as the rows show them) checked in the
// server's peer-to-peer mode, then address-book entries 0-13 (numbered from
// 0 as the ID labels show them) always in server mode. Empty names pass.
QByteArrayList CheckSIPUserNames(const TKova_IP_Tables& tables);
// Nothing without the automatic port feature (37); otherwise the range
// text when the bounds leave 5070..5133, then the order text when the end
// is not above the start.
QByteArrayList CheckRTPPortRange(const TKova_Port_Ranges& ranges, bool autoPortFeature);
constexpr int RtpLowest = 5070;
constexpr int RtpHighest = 5133;

// ---- Call states in the lists --------------------------------------------------------

// The stream list's "SIP Status": the state text, and " (" error ")" when
// the error is not 0.
QByteArray StreamListStatus(const TKova_Stream_Status& status);
// The statistics list's "SIP Status", "SIP Error" and "Redial Count" of a
// SIP stream; three empty texts for any other stream.
std::array<QByteArray, 3> StatisticsStatus(const TKova_IP_Route& stream, const TKova_Stream_Status& status);

// ---- The dial menu -------------------------------------------------------------------

struct TDial_Menu_State {
    bool Dial = false;
    bool HangUp = false;
    bool operator==(const TDial_Menu_State&) const = default;
};
// Hang up for a SIP stream in a call state 1-4; Dial for an enabled SIP
// stream without unsent edits in state 0, 2 or 4.
TDial_Menu_State DialMenuState(const TKova_IP_Route& stream, const TKova_Stream_Status& status);

// Sends the dial (true) or hang-up command (message 49) for the stream
// when the menu's rule allows it now; refused (console line, false) in a
// read-only view, under remote lock-out, for a slot other than 7 or 8, a
// stream outside 0-31, or a stream the rule does not allow (a dial on a
// stream with unsent edits among them).
bool SendCallCommand(TKova& unit, int slot, int stream, bool dial);

// ---- Edits of the SIP records (edit/apply rule) -----------------------------------------

// Each does nothing (false) while the unit's fill runs, in a read-only
// view or under remote lock-out; otherwise it stores the text (cut to its
// field) and marks the slot edited.
// The server fields belong to the slot selected on the front panel.
bool SetServerAddress(TKova& unit, const QByteArray& text);
bool SetServerPassword(TKova& unit, const QByteArray& text);
bool SetPeerToPeer(TKova& unit, bool on);
bool SetLocalUserName(TKova& unit, int slot, int user, const QByteArray& text);
bool SetLocalUserPassword(TKova& unit, int slot, int user, const QByteArray& text);
bool SetAddressBookName(TKova& unit, int slot, int entry, const QByteArray& text);
// One bound (0 RtpFrom .. 5 FecTo) of the selected slot's port ranges.
bool SetPortRangeBound(TKova& unit, int bound, int value);

} // namespace KovaSip
