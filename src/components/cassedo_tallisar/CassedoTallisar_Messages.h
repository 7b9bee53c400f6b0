#pragma once
// The message set of the codec family: the head of every message the
// program sends (type, length, bytes 6-7, whether it needs the unit's open
// client), the record sizes on the wire, what a sender did, and the unit's
// senders and record builders (TCassedoTallisar_Messages below,
// CassedoTallisar_Messages.cpp and CassedoTallisar_Uploads.cpp). The
// emulator reads the heads; tests and debug views list them.
#include <QByteArray>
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
// The address book's entries run from 0 to this one.
constexpr int LastAddressBookEntry = 252;
constexpr int DualDestinationBytes = 48;
constexpr int UnitPasswordBytes = 32;
// The three configuration records of message type 5 and its replies.
constexpr int McuConfigurationBytes = 403;
constexpr int IPCardConfigurationBytes = 112;
constexpr int CodecConfigurationBytes = 1114;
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
    NoCurrentRecord, // the unit did not send the record as the program last wrote it
    RecordBusy,      // another operation of the unit waits for its records (the unit may well
                     // answer): nothing sent, nothing told but a console line
};

class TCassedoTallisar;
struct TCassedoTallisar_MCU_Configuration;
struct TCassedoTallisar_IP_Card_Configuration;

// The senders and record builders of a codec unit. Every TCassedoTallisar
// owns one; the unit's parts, its window and the tests reach it through
// unit->Messages():
//
//   unit->Messages().RequestIPProfile(5);          // type 29
//   QByteArray record;
//   if (unit->Messages().BuildSpeedDialRecord(3, record))
//       unit->Messages().SendSpeedDial(3, record);  // type 22
class TCassedoTallisar_Messages {
public:
    explicit TCassedoTallisar_Messages(TCassedoTallisar& unit) : m_unit(unit) {}
    TCassedoTallisar_Messages(const TCassedoTallisar_Messages&) = delete;
    TCassedoTallisar_Messages& operator=(const TCassedoTallisar_Messages&) = delete;

    // ---- Requests and commands (what a sender answers: above)
    TCassedoTallisar_Send RequestIPStatistics();
    TCassedoTallisar_Send SendAudioProfile(int number, const QByteArray& record);
    TCassedoTallisar_Send RequestAudioProfile(int number);
    TCassedoTallisar_Send SendSpeedDial(int number, const QByteArray& record);
    TCassedoTallisar_Send RequestSpeedDial(int number);
    TCassedoTallisar_Send RequestIsdnChannelStates();
    TCassedoTallisar_Send RequestNamePage(int subCode);
    TCassedoTallisar_Send SendIsdnDial(int speedDial, const QByteArray& costCode);
    TCassedoTallisar_Send SendIsdnDrop();
    TCassedoTallisar_Send SendModifiedState(bool editing);
    TCassedoTallisar_Send RequestIPProfile(int number);
    TCassedoTallisar_Send SendIPProfile(int number, const QByteArray& record);
    TCassedoTallisar_Send SendIPConnect(int ipProfile, const QByteArray& costCode);
    TCassedoTallisar_Send SendIPDrop();
    TCassedoTallisar_Send SendRestoreDefaults();
    TCassedoTallisar_Send RequestSipAddressBookEntry(int slot, int entry);
    TCassedoTallisar_Send SendSipAddressBookEntry(int entry);
    TCassedoTallisar_Send RequestLocalSipUsers(int slot, int second);
    TCassedoTallisar_Send SendLocalSipUsers(int slot, const QByteArray& record);
    TCassedoTallisar_Send RequestSipServer(int slot);
    TCassedoTallisar_Send SendSipServer(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendSipCallControl(int line, bool dial);
    TCassedoTallisar_Send SendDualDestination(const QByteArray& record);
    TCassedoTallisar_Send RequestDualDestinationState();
    TCassedoTallisar_Send DualDestinationDialLine2(const QByteArray& number, int speedDial);
    TCassedoTallisar_Send DualDestinationDropLine2();
    TCassedoTallisar_Send DualDestinationDialLine1(const QByteArray& number, int speedDial);
    TCassedoTallisar_Send DualDestinationDropLine1();
    TCassedoTallisar_Send RequestPortRanges(int slot);
    TCassedoTallisar_Send SendPortRanges(int slot, const QByteArray& record);
    TCassedoTallisar_Send RequestAlgorithmPreferences(int slot);
    TCassedoTallisar_Send SendAlgorithmPreferences(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendApplyAudioProfile(int number);
    TCassedoTallisar_Send SendUnitPassword(const QByteArray& record);

    // ---- Record builders (what they answer: above)
    bool BuildAudioProfileRecord(int number, QByteArray& record);
    bool BuildSpeedDialRecord(int number, QByteArray& record) const;
    bool BuildIPProfileRecord(int number, QByteArray& record) const;
    bool BuildAlgorithmPreferencesRecord(int slot, QByteArray& record) const;
    bool BuildPortRangesRecord(int slot, QByteArray& record) const;
    bool BuildSipServerRecord(int slot, QByteArray& record) const;
    bool BuildLocalSipUsersRecord(QByteArray& record) const;
    bool BuildSipAddressBookEntryRecord(int entry, QByteArray& record) const;
    bool BuildUnitPasswordRecord(QByteArray& record) const;
    // Every edited address-book entry as type 41.
    bool UploadSipAddressBook(int slot);

    // ---- Configuration records (CassedoTallisar_Uploads.cpp: what they answer)
    // From the held record, or (MCU, IP card) from a given one.
    bool BuildMcuRecord(QByteArray& record) const;
    bool BuildMcuRecord(const TCassedoTallisar_MCU_Configuration& mcu, QByteArray& record) const;
    bool BuildIPCardRecord(int slot, QByteArray& record) const;
    bool BuildIPCardRecord(const TCassedoTallisar_IP_Card_Configuration& card, QByteArray& record) const;
    bool BuildCodecRecord(int slot, QByteArray& record) const;
    // Type 5 with the slot in byte 8 (always 9 for the MCU record); refused
    // in a read-only view, and nothing goes without an open client.
    TCassedoTallisar_Send SendMcuConfiguration(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendIPCardConfiguration(int slot, const QByteArray& record);
    TCassedoTallisar_Send SendCodecConfiguration(int slot, const QByteArray& record);

private:
    // The IP statistics reset goes out through the same send path.
    friend class TCassedoTallisar_IP_Statistics;
    TCassedoTallisar_Send Send(const TCassedoTallisar_Message& message, const QByteArray& payload);
    TCassedoTallisar_Send Refuse(const TCassedoTallisar_Message& message, const QByteArray& why) const;
    // A request whose one payload byte is Number.
    TCassedoTallisar_Send SendNumberRequest(const TCassedoTallisar_Message& message, const char* what, int number);
    // A command carrying a record after Head (the number, slot or entry
    // bytes); Number must fit a byte and the record be RecordBytes long.
    TCassedoTallisar_Send SendRecordCommand(const TCassedoTallisar_Message& message, const char* what, int number,
        const QByteArray& head, const QByteArray& record, int recordBytes);
    TCassedoTallisar_Send SendDualDestinationCommand(quint8 subCode, const QByteArray* number, int speedDial,
        int numberOffset, int speedDialOffset);

    TCassedoTallisar& m_unit;
};
