#pragma once
// The message set of the codec family: the head of every message the
// program sends (type, length, bytes 6-7, whether it needs the unit's open
// client), the record sizes on the wire and what a sender did. The unit's
// senders and record builders (CassedoTallisar.h, CassedoTallisar_Messages.cpp)
// and the emulator read these; tests and debug views list them.
#include <QtGlobal>

// The head of one message the family sends: its type, the datagram's
// length and the two bytes 6-7 exactly as the unit expects them, and
// whether the send waits for the unit's client to be open.
struct TCassedoTallisar_Message {
    const char* Name;
    quint8 Type;
    quint16 Length;
    quint8 Byte6;
    quint8 Byte7;
    bool NeedsClient;
};

namespace CassedoTallisarMessages {
extern const TCassedoTallisar_Message RequestIPStatistics;       // 8
extern const TCassedoTallisar_Message SendAudioProfile;          // 20
extern const TCassedoTallisar_Message RequestAudioProfile;       // 21
extern const TCassedoTallisar_Message SendSpeedDial;             // 22
extern const TCassedoTallisar_Message RequestSpeedDial;          // 23
extern const TCassedoTallisar_Message RequestIsdnChannelStates;  // 24
extern const TCassedoTallisar_Message RequestNamePage;           // 25
extern const TCassedoTallisar_Message SendIsdnDial;              // 26
extern const TCassedoTallisar_Message SendIsdnDrop;              // 27
extern const TCassedoTallisar_Message SendModifiedState;         // 28
extern const TCassedoTallisar_Message RequestIPProfile;          // 29
extern const TCassedoTallisar_Message SendIPProfile;             // 30
extern const TCassedoTallisar_Message SendIPConnect;             // 31
extern const TCassedoTallisar_Message SendIPDrop;                // 32
extern const TCassedoTallisar_Message SendRestoreDefaults;       // 39
extern const TCassedoTallisar_Message RequestSipAddressBookEntry; // 40
extern const TCassedoTallisar_Message SendSipAddressBookEntry;   // 41
extern const TCassedoTallisar_Message RequestLocalSipUsers;      // 45
extern const TCassedoTallisar_Message SendLocalSipUsers;         // 46
extern const TCassedoTallisar_Message SendSipServer;             // 47
extern const TCassedoTallisar_Message RequestSipServer;          // 48
extern const TCassedoTallisar_Message SendSipCallControl;        // 49
extern const TCassedoTallisar_Message SendDualDestination;       // 61
extern const TCassedoTallisar_Message SendPortRanges;            // 73
extern const TCassedoTallisar_Message RequestPortRanges;         // 74
extern const TCassedoTallisar_Message SendAlgorithmPreferences;  // 75
extern const TCassedoTallisar_Message RequestAlgorithmPreferences; // 77
extern const TCassedoTallisar_Message SendApplyAudioProfile;     // 78
extern const TCassedoTallisar_Message SendUnitPassword;          // 103
// Every head above, for tests and debug views.
const TCassedoTallisar_Message* const* All(int& count);
} // namespace CassedoTallisarMessages

// Record sizes on the wire.
namespace CassedoTallisarRecords {
constexpr int AudioProfileBytes = 32;
constexpr int SpeedDialBytes = 191;
constexpr int IPProfileBytes = 84;
constexpr int AlgorithmPreferencesBytes = 64;
constexpr int PortRangesBytes = 12;
constexpr int SipServerBytes = 109;
constexpr int LocalSipUsersBytes = 92;
constexpr int AddressBookEntryBytes = 68;
constexpr int DualDestinationBytes = 48;
constexpr int UnitPasswordBytes = 32;
} // namespace CassedoTallisarRecords

// What a sender did. Anything but Sent means nothing left the program.
// Every sender of the unit (TCassedoTallisar, CassedoTallisar_Messages.cpp)
// answers what it did; a number, slot or model value that does not fit its
// wire field is refused with a console line. Its record builders answer
// false (Record empty) when a model value does not fit its field; texts
// longer than their field are cut, the field's last byte staying NUL.
enum class TCassedoTallisar_Send : quint8 {
    Sent,       // handed to the unit's send path
    NoClient,   // the unit's client is missing or closed
    RangeError, // an argument or a model value does not fit its wire field
    ReadOnly,   // the unit is shown read-only
};
