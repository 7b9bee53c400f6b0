// The family's requests and commands and the small records they carry.
// Every datagram is a fixed-length frame: "KOVA", a NUL, the type, the two
// bytes 6-7 as the unit expects them (a count for the bulk messages, mostly
// 01 00 or 00 00 for the short ones), then the payload, zero-filled before
// it is built. Numbers are big-endian unless a record says otherwise.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Upload_Progress.h"
#include "cassedo_tallisar/CassedoTallisar_Uploads.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "base/Unit_View.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

namespace CassedoTallisarMessages {
// name, type, datagram length, bytes 6-7, waits for the client
const TCassedoTallisar_Message RequestIPStatistics { "RequestIPStatistics", 8, 9, 0x01, 0x00, true };
// The length includes the 8 header bytes, so 41 leaves a payload of 33, the preset number and a
// 32-byte record. The count in bytes 6-7 is that payload, 0x21 = 33. Send refuses a payload of
// another size, so a changed record needs a changed length here.
const TCassedoTallisar_Message SendAudioProfile { "SendAudioProfile", 20, 41, 0x00, 0x21, true };
const TCassedoTallisar_Message RequestAudioProfile { "RequestAudioProfile", 21, 9, 0x01, 0x00, true };
// 200 less the header is 192 = 0xC0: the number, then a record of 191 bytes.
const TCassedoTallisar_Message SendSpeedDial { "SendSpeedDial", 22, 200, 0x00, 0xC0, true };
const TCassedoTallisar_Message RequestSpeedDial { "RequestSpeedDial", 23, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message RequestIsdnChannelStates { "RequestIsdnChannelStates", 24, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message RequestNamePage { "RequestNamePage", 25, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message SendIsdnDial { "SendIsdnDial", 26, 16, 0x01, 0x00, true };
const TCassedoTallisar_Message SendIsdnDrop { "SendIsdnDrop", 27, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message SendModifiedState { "SendModifiedState", 28, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message RequestIPProfile { "RequestIPProfile", 29, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message SendIPProfile { "SendIPProfile", 30, 93, 0x00, 0x55, true };
const TCassedoTallisar_Message SendIPConnect { "SendIPConnect", 31, 16, 0x01, 0x00, true };
const TCassedoTallisar_Message SendIPDrop { "SendIPDrop", 32, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message SendRestoreDefaults { "SendRestoreDefaults", 39, 9, 0x01, 0x00, true };
// From here on the messages go out without an open client, except types 61 and 78.
const TCassedoTallisar_Message RequestSipAddressBookEntry { "RequestSipAddressBookEntry", 40, 10, 0x01, 0x00, false };
const TCassedoTallisar_Message SendSipAddressBookEntry { "SendSipAddressBookEntry", 41, 78, 0x00, 0x45, false };
const TCassedoTallisar_Message RequestLocalSipUsers { "RequestLocalSipUsers", 45, 10, 0x00, 0x00, false };
// Here the count covers the whole datagram, 0x66 = 102, as it does for types 47 and 73. Bytes 6-7
// follow no single rule across the table, so they cannot be computed from the length.
const TCassedoTallisar_Message SendLocalSipUsers { "SendLocalSipUsers", 46, 102, 0x00, 0x66, false };
const TCassedoTallisar_Message SendSipServer { "SendSipServer", 47, 118, 0x00, 0x76, false };
const TCassedoTallisar_Message RequestSipServer { "RequestSipServer", 48, 9, 0x00, 0x00, false };
const TCassedoTallisar_Message SendSipCallControl { "SendSipCallControl", 49, 11, 0x00, 0x00, false };
const TCassedoTallisar_Message SendDualDestination { "SendDualDestination", 61, 56, 0x01, 0x00, true };
const TCassedoTallisar_Message SendPortRanges { "SendPortRanges", 73, 21, 0x00, 0x15, false };
const TCassedoTallisar_Message RequestPortRanges { "RequestPortRanges", 74, 9, 0x01, 0x00, false };
// The count 0x40 = 64 covers the record alone, without the two bytes for slot and 1 that precede
// it: 8 + 2 + 64 = 74.
const TCassedoTallisar_Message SendAlgorithmPreferences { "SendAlgorithmPreferences", 75, 74, 0x00, 0x40, false };
const TCassedoTallisar_Message RequestAlgorithmPreferences { "RequestAlgorithmPreferences", 77, 10, 0x00, 0x00, false };
const TCassedoTallisar_Message SendApplyAudioProfile { "SendApplyAudioProfile", 78, 9, 0x01, 0x00, true };
const TCassedoTallisar_Message SendUnitPassword { "SendUnitPassword", 103, 40, 0x00, 0x29, false };

const TCassedoTallisar_Message* const* All(int& count)
{
    // The list is kept by hand, so a new message must be added here as well as above. It holds
    // pointers to the constants themselves and is static, so the returned pointer stays valid.
    static const TCassedoTallisar_Message* const all[] = { &RequestIPStatistics, &SendAudioProfile,
        &RequestAudioProfile, &SendSpeedDial, &RequestSpeedDial, &RequestIsdnChannelStates, &RequestNamePage,
        &SendIsdnDial, &SendIsdnDrop, &SendModifiedState, &RequestIPProfile, &SendIPProfile, &SendIPConnect,
        &SendIPDrop, &SendRestoreDefaults, &RequestSipAddressBookEntry, &SendSipAddressBookEntry,
        &RequestLocalSipUsers, &SendLocalSipUsers, &SendSipServer, &RequestSipServer, &SendSipCallControl,
        &SendDualDestination, &SendPortRanges, &RequestPortRanges, &SendAlgorithmPreferences,
        &RequestAlgorithmPreferences, &SendApplyAudioProfile, &SendUnitPassword };
    count = int(sizeof all / sizeof all[0]);
    return all;
}
} // namespace CassedoTallisarMessages

namespace M = CassedoTallisarMessages;
namespace R = CassedoTallisarRecords;
using namespace CassedoTallisarWire;

namespace {

// Four letters, the NUL, the type and bytes 6-7. Offsets in the record builders count from the
// start of the record, after this header and any head bytes.
constexpr int HeaderBytes = 8;
constexpr int AddressBookProgressMaximum = 12600;
constexpr int AddressBookStepsPerEntry = 50;
constexpr const char* AddressBookUploadOperation = "SIP address book upload";

bool FitsByte(int value) { return value >= 0 && value <= 255; }
bool FitsWord(int value) { return value >= 0 && value <= 65535; }

// The sample-rate field of an MPEG profile's mode byte.
int SampleRateField(int type, int mpegRate)
{
    // Types 14 and 4 number their sample rates differently, so each is mapped to a field of 0, 1
    // or 2, with 0 for a rate that is not listed. For type 4 a rate of 5 gives 2, for type 14 it
    // gives 0. Other types pass their rate through unchanged.
    if (type == 14)
        return mpegRate == 1 ? 1 : mpegRate == 2 ? 2 : 0;
    if (type == 4)
        return mpegRate == 3 ? 1 : mpegRate == 5 ? 2 : 0;
    return mpegRate;
}

// Remote hardware of one direction: 2 for this maker's hardware, else the
// third-party flag (1 another maker's legacy hardware, 0 legacy).
quint8 RemoteHardwareByte(quint8 legacy, quint8 thirdParty)
{
    // Legacy 0 with third-party 0 gives 2, legacy 1 with third-party 0 gives 0, and a set
    // third-party flag is returned whatever the legacy flag says.
    return !legacy && !thirdParty ? 2 : thirdParty;
}

} // namespace

// ---- Sending ------------------------------------------------------------------------------

TCassedoTallisar_Send TCassedoTallisar_Messages::Refuse(
    const TCassedoTallisar_Message& message, const QByteArray& why) const
{
    // Logs the reason and returns RangeError, so that a range check can refuse and leave in one
    // statement. A missing client does not come through here and leaves no console line.
    Console().AddError(QByteArray(message.Name) + " to " + m_unit.IPAddress() + " not sent: " + why);
    return TCassedoTallisar_Send::RangeError;
}

TCassedoTallisar_Send TCassedoTallisar_Messages::Send(
    const TCassedoTallisar_Message& message, const QByteArray& payload)
{
    // The check also protects the frame: replacing the payload area with the same number of bytes
    // keeps the fixed length, whereas a longer payload would make the frame grow.
    if (payload.size() != message.Length - HeaderBytes)
        return Refuse(message, "the payload is " + QByteArray::number(payload.size()) + " bytes");
    // Only messages marked for it depend on the client. The caller gets NoClient and nothing is
    // queued for later.
    if (message.NeedsClient && !(m_unit.HasClient() && m_unit.ClientOpen()))
        return TCassedoTallisar_Send::NoClient;
    // Zero-filled, so byte 4 is already the NUL after "KOVA" and needs no line of its own.
    QByteArray frame(message.Length, '\0');
    frame.replace(0, 4, "KOVA");
    frame[5] = char(message.Type);
    frame[6] = char(message.Byte6);
    frame[7] = char(message.Byte7);
    frame.replace(HeaderBytes, payload.size(), payload);
    m_unit.SendPacket(frame.constData(), int(frame.size()));
    // The frame may hold a password: it does not outlive the send.
    frame.fill('\0');
    return TCassedoTallisar_Send::Sent;
}

namespace {

// A one-byte payload (and a second byte when given).
QByteArray Bytes(int first, int second = -1)
{
    // Keeps only the low eight bits of a number, so 256 would become 0. Callers test the range
    // with FitsByte, here or in the helper they pass the payload to.
    QByteArray payload(1, char(first));
    // Zero is a valid second byte and is appended; only a negative value means that there is none.
    // Bytes(slot, 0) is therefore two bytes long.
    if (second >= 0)
        payload.append(char(second));
    return payload;
}

} // namespace

// The common path of the commands that carry a record: read-only test first, then the ranges, then
// head and record as one payload. A builder that fails leaves its record empty, and an empty
// record is refused here by its size.
TCassedoTallisar_Send TCassedoTallisar_Messages::SendRecordCommand(const TCassedoTallisar_Message& message,
    const char* what, int number, const QByteArray& head, const QByteArray& record, int recordBytes)
{
    if (m_unit.RefuseReadOnly(message.Name))
        return TCassedoTallisar_Send::ReadOnly;
    // The caller has built the head from the number before this test runs, so a number of 300 is
    // already cut down in it; the refusal keeps that head from being sent. The brackets around the
    // joined number make it a QByteArray first, since two plain C strings cannot be added.
    if (!FitsByte(number) || record.size() != recordBytes)
        return Refuse(message, what + (" " + QByteArray::number(number)) + " with a record of "
                + QByteArray::number(record.size()) + " bytes does not fit");
    return Send(message, head + record);
}

// Has no read-only test, because most of its callers only ask the unit for data. A command that
// goes through it must make the test itself, as SendApplyAudioProfile does.
TCassedoTallisar_Send TCassedoTallisar_Messages::SendNumberRequest(
    const TCassedoTallisar_Message& message, const char* what, int number)
{
    if (!FitsByte(number))
        return Refuse(message, what + (" " + QByteArray::number(number)) + " does not fit");
    return Send(message, Bytes(number));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestIPStatistics()
{
    return Send(M::RequestIPStatistics, Bytes(9));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendAudioProfile(int number, const QByteArray& record)
{
    const TCassedoTallisar_Send result
        = SendRecordCommand(M::SendAudioProfile, "profile", number, Bytes(number), record, R::AudioProfileBytes);
    // Whether or not it went, the window shows the codec settings in use again.
    if (IUnit_View* view = m_unit.View(); view && m_unit.HasCodecConfiguration())
        view->ConfigurationReceived(TCassedoTallisar::CodecSlot, false);
    return result;
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestAudioProfile(int number)
{
    return SendNumberRequest(M::RequestAudioProfile, "profile", number);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendSpeedDial(int number, const QByteArray& record)
{
    return SendRecordCommand(M::SendSpeedDial, "speed dial", number, Bytes(number), record, R::SpeedDialBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestSpeedDial(int number)
{
    return SendNumberRequest(M::RequestSpeedDial, "speed dial", number);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestIsdnChannelStates()
{
    // The frame length calls for exactly one payload byte, so a message without an argument still
    // sends a zero.
    return Send(M::RequestIsdnChannelStates, Bytes(0));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestNamePage(int subCode)
{
    return SendNumberRequest(M::RequestNamePage, "name page", subCode);
}

namespace {

// A preset number and a cost code of at most 6 characters with its NUL.
QByteArray NumberAndCostCode(int number, const QByteArray& costCode)
{
    // Eight bytes fill the 16-byte frame of types 26 and 31. The number takes byte 0 and the cost
    // code field bytes 1 to 7; a short or empty code leaves zeros behind it.
    QByteArray payload(8, '\0');
    payload[0] = char(number);
    PutText(payload, 1, 7, costCode);
    return payload;
}

} // namespace

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIsdnDial(int speedDial, const QByteArray& costCode)
{
    // The read-only test stands here because this command goes straight to Send, which has none.
    if (m_unit.RefuseReadOnly(M::SendIsdnDial.Name))
        return TCassedoTallisar_Send::ReadOnly;
    if (!FitsByte(speedDial))
        return Refuse(M::SendIsdnDial, "speed dial " + QByteArray::number(speedDial) + " does not fit");
    return Send(M::SendIsdnDial, NumberAndCostCode(speedDial, costCode));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIsdnDrop()
{
    if (m_unit.RefuseReadOnly(M::SendIsdnDrop.Name))
        return TCassedoTallisar_Send::ReadOnly;
    return Send(M::SendIsdnDrop, Bytes(0));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendModifiedState(bool editing)
{
    // No read-only test is made, so this message goes out for a read-only user too.
    // TCassedoTallisar_Maintenance sends it with false through its firmware upload object.
    return Send(M::SendModifiedState, Bytes(editing ? 1 : 0));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestIPProfile(int number)
{
    return SendNumberRequest(M::RequestIPProfile, "IP profile", number);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIPProfile(int number, const QByteArray& record)
{
    return SendRecordCommand(M::SendIPProfile, "IP profile", number, Bytes(number), record, R::IPProfileBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIPConnect(int ipProfile, const QByteArray& costCode)
{
    if (m_unit.RefuseReadOnly(M::SendIPConnect.Name))
        return TCassedoTallisar_Send::ReadOnly;
    if (!FitsByte(ipProfile))
        return Refuse(M::SendIPConnect, "IP profile " + QByteArray::number(ipProfile) + " does not fit");
    const TCassedoTallisar_Send result = Send(M::SendIPConnect, NumberAndCostCode(ipProfile, costCode));
    // The countdowns start only when the datagram went out, so a refused connect schedules no
    // refresh. The IP card gets two, the second well after the first.
    if (result == TCassedoTallisar_Send::Sent) {
        m_unit.McuRefreshCountdown = 10;
        m_unit.IPCardRefreshCountdown = 20;
        m_unit.IPCardLateRefreshCountdown = 70;
    }
    return result;
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIPDrop()
{
    if (m_unit.RefuseReadOnly(M::SendIPDrop.Name))
        return TCassedoTallisar_Send::ReadOnly;
    const TCassedoTallisar_Send result = Send(M::SendIPDrop, Bytes(0));
    // A drop starts the first IP card countdown at 40, where a connect uses 20, and leaves the MCU
    // countdown alone.
    if (result == TCassedoTallisar_Send::Sent) {
        m_unit.IPCardRefreshCountdown = 40;
        m_unit.IPCardLateRefreshCountdown = 70;
    }
    return result;
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendRestoreDefaults()
{
    // Uses RefuseReadOnlyAccess, the test behind RefuseLockedOut in the maintenance class, and not
    // the RefuseReadOnly of the other commands.
    if (m_unit.RefuseReadOnlyAccess(M::SendRestoreDefaults.Name))
        return TCassedoTallisar_Send::ReadOnly;
    return Send(M::SendRestoreDefaults, Bytes(0));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestSipAddressBookEntry(int slot, int entry)
{
    // The entry travels in one byte but has a tighter limit than FitsByte, the last entry of the
    // unit's address book.
    if (!FitsByte(slot) || entry < 0 || entry > R::LastAddressBookEntry)
        return Refuse(M::RequestSipAddressBookEntry, "entry " + QByteArray::number(entry) + " does not fit");
    return Send(M::RequestSipAddressBookEntry, Bytes(slot, entry));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendSipAddressBookEntry(int entry)
{
    if (m_unit.RefuseReadOnly(M::SendSipAddressBookEntry.Name))
        return TCassedoTallisar_Send::ReadOnly;
    QByteArray record;
    // The builder makes the range test for the entry, so none is needed before it. The slot is
    // fixed to the IP card here, while UploadSipAddressBook sends to the slot it is given.
    if (!BuildSipAddressBookEntryRecord(entry, record))
        return Refuse(M::SendSipAddressBookEntry, "entry " + QByteArray::number(entry) + " does not fit");
    return Send(M::SendSipAddressBookEntry, Bytes(TCassedoTallisar::IPCardSlot, entry) + record);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestLocalSipUsers(int slot, int second)
{
    if (!FitsByte(slot) || !FitsByte(second))
        return Refuse(M::RequestLocalSipUsers, "slot " + QByteArray::number(slot) + " does not fit");
    return Send(M::RequestLocalSipUsers, Bytes(slot, second));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendLocalSipUsers(int slot, const QByteArray& record)
{
    // The head is the slot and a zero. With the record of 4 + 64 + 24 = 92 bytes that makes the 94
    // bytes of payload the frame expects.
    return SendRecordCommand(M::SendLocalSipUsers, "slot", slot, Bytes(slot, 0), record, R::LocalSipUsersBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestSipServer(int slot)
{
    return SendNumberRequest(M::RequestSipServer, "slot", slot);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendSipServer(int slot, const QByteArray& record)
{
    return SendRecordCommand(M::SendSipServer, "slot", slot, Bytes(slot), record, R::SipServerBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendSipCallControl(int line, bool dial)
{
    if (m_unit.RefuseReadOnly(M::SendSipCallControl.Name))
        return TCassedoTallisar_Send::ReadOnly;
    if (!FitsByte(line))
        return Refuse(M::SendSipCallControl, "line " + QByteArray::number(line) + " does not fit");
    // Three bytes: slot, line, then 1 to dial or 0 to drop. The same message type serves both.
    QByteArray payload = Bytes(TCassedoTallisar::IPCardSlot, line);
    payload.append(char(dial ? 1 : 0));
    return Send(M::SendSipCallControl, payload);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendDualDestination(const QByteArray& record)
{
    // The size must be tested first, because the next test reads byte 0 and an empty record has
    // none. The record is the whole payload and has no slot or number before it.
    if (record.size() != R::DualDestinationBytes)
        return Refuse(M::SendDualDestination, "the record is " + QByteArray::number(record.size()) + " bytes");
    // Sub-code 0 only asks for the state; every other one changes a call.
    if (record.at(0) != 0 && m_unit.RefuseReadOnly(M::SendDualDestination.Name))
        return TCassedoTallisar_Send::ReadOnly;
    return Send(M::SendDualDestination, record);
}

// Builds on the state last held for the unit, so fields a command does not set go back with the
// values held. Number is null for the state request and the two drops, which change only the
// sub-code and ignore the other arguments.
TCassedoTallisar_Send TCassedoTallisar_Messages::SendDualDestinationCommand(
    quint8 subCode, const QByteArray* number, int speedDial, int numberOffset, int speedDialOffset)
{
    // This constructor copies the bytes, so the changes below do not touch the state held by the
    // unit.
    QByteArray record(reinterpret_cast<const char*>(m_unit.DualDestination.data()), R::DualDestinationBytes);
    record[0] = char(subCode);
    if (number) {
        if (!FitsWord(speedDial))
            return Refuse(M::SendDualDestination, "speed dial " + QByteArray::number(speedDial) + " does not fit");
        PutWord(record, speedDialOffset, speedDial);
        constexpr int NumberWidth = 20;
        // Writes all 20 bytes, so that a shorter number leaves no digits of an earlier one behind
        // it. The last byte is then forced to NUL: a number of 25 characters is sent as its first
        // 19.
        for (int i = 0; i < NumberWidth; ++i)
            record[numberOffset + i] = i < number->size() ? number->at(i) : '\0';
        record[numberOffset + NumberWidth - 1] = '\0';
    }
    return SendDualDestination(record);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestDualDestinationState()
{
    // Sub-code 0 passes the read-only test in SendDualDestination, so a read-only user can still
    // ask for the state.
    return SendDualDestinationCommand(0, nullptr, 0, 0, 0);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::DualDestinationDialLine2(const QByteArray& number, int speedDial)
{
    return SendDualDestinationCommand(1, &number, speedDial, 8, 4);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::DualDestinationDropLine2()
{
    return SendDualDestinationCommand(2, nullptr, 0, 0, 0);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::DualDestinationDialLine1(const QByteArray& number, int speedDial)
{
    return SendDualDestinationCommand(3, &number, speedDial, 28, 6);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::DualDestinationDropLine1()
{
    return SendDualDestinationCommand(4, nullptr, 0, 0, 0);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestPortRanges(int slot)
{
    return SendNumberRequest(M::RequestPortRanges, "slot", slot);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendPortRanges(int slot, const QByteArray& record)
{
    return SendRecordCommand(M::SendPortRanges, "slot", slot, Bytes(slot), record, R::PortRangesBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::RequestAlgorithmPreferences(int slot)
{
    if (!FitsByte(slot))
        return Refuse(M::RequestAlgorithmPreferences, "slot " + QByteArray::number(slot) + " does not fit");
    // The second byte is 1 here and in SendAlgorithmPreferences; the two have to stay alike.
    return Send(M::RequestAlgorithmPreferences, Bytes(slot, 1));
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendAlgorithmPreferences(int slot, const QByteArray& record)
{
    return SendRecordCommand(
        M::SendAlgorithmPreferences, "slot", slot, Bytes(slot, 1), record, R::AlgorithmPreferencesBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendApplyAudioProfile(int number)
{
    // SendNumberRequest makes no read-only test, and this one changes the codec's settings, so the
    // test has to come first.
    if (m_unit.RefuseReadOnly(M::SendApplyAudioProfile.Name))
        return TCassedoTallisar_Send::ReadOnly;
    return SendNumberRequest(M::SendApplyAudioProfile, "profile", number);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendUnitPassword(const QByteArray& record)
{
    if (m_unit.RefuseReadOnly(M::SendUnitPassword.Name))
        return TCassedoTallisar_Send::ReadOnly;
    if (record.size() != R::UnitPasswordBytes)
        return Refuse(M::SendUnitPassword, "the record is " + QByteArray::number(record.size()) + " bytes");
    const TCassedoTallisar_Send result = Send(M::SendUnitPassword, record);
    // Sent: the typings have done their work.
    if (result == TCassedoTallisar_Send::Sent)
        m_unit.ClearUnitPasswordTypings();
    return result;
}

// ---- Record builders ------------------------------------------------------------------------

bool TCassedoTallisar_Messages::BuildAudioProfileRecord(int number, QByteArray& record)
{
    // Cleared first, so that after a failure the caller holds an empty record and never an older
    // one. The other builders that can fail do the same and fill the record only at the end.
    record.clear();
    TAudioProfile* p = m_unit.AudioProfileAt(number);
    if (!p)
        return false;
    // This changes the profile held by the unit and not just the record, which is why this builder
    // is not const. The repaired rate is what the sample-rate field below is made from.
    if (p->MpegRate >= 128)
        p->MpegRate = 1;
    QByteArray out(R::AudioProfileBytes, '\0');
    // The preset number is part of the record, and SendAudioProfile puts it in front once more, so
    // it travels twice.
    out[0] = char(number);
    out[1] = char(p->AesMode);
    PutText(out, 2, 22, p->Name);
    out[24] = char(p->AutoSync); // 16-bit, low byte first
    out[25] = 0;
    out[26] = char(AlgoTypeToAlgoIndex(p->Algorithm));
    // The rate goes into byte 28 for MPEG types and byte 27 for the others, with zero in the
    // unused one. In byte 28 each step of the channel mode counts 16 and each step of the
    // sample-rate field 64: mode 3 with field 1 adds 48 + 64 = 112 to the rate setting.
    if (IsMpegType(p->Algorithm)) {
        out[27] = 0;
        out[28] = char(RateToModeSettings(p->Rate) + 16 * p->MpegMode + 64 * SampleRateField(p->Algorithm, p->MpegRate));
    } else {
        out[27] = char(RateToModeSettings(p->Rate));
        out[28] = 0;
    }
    out[29] = char(p->Imux);
    out[30] = char(p->IsdnApplicable);
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildSpeedDialRecord(int number, QByteArray& record) const
{
    record.clear();
    const TISDN_SpeedDial* p = m_unit.GetSpeedDial(number);
    // A missing preset and an audio profile number that does not fit in a byte are refused alike,
    // with an empty record.
    if (!p || !FitsByte(p->AudioProfile))
        return false;
    QByteArray out(R::SpeedDialBytes, '\0');
    out[0] = char(number);
    out[1] = char(p->AudioProfile);
    PutText(out, 2, 21, p->Name);
    // Eight fields of 21 bytes follow each other from byte 23. The last starts at 23 + 147 = 170
    // and ends at 190, the last byte of the record.
    for (int k = 0; k < 8; ++k)
        PutText(out, 23 + 21 * k, 21, p->DialNumbers[size_t(k)]);
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildIPProfileRecord(int number, QByteArray& record) const
{
    record.clear();
    const TIPProfile* p = m_unit.GetIPProfile(number);
    // All numbers are tested before anything is written, since a value cut to its field would
    // reach the unit as a different setting.
    if (!p || !FitsByte(p->AudioProfile) || !FitsWord(p->RxLatency) || !FitsWord(p->UdpPort)
        || !FitsWord(p->PacketSize) || !FitsByte(p->Qos))
        return false;
    QByteArray out(R::IPProfileBytes, '\0');
    out[0] = char(number);
    out[1] = char(p->AudioProfile);
    PutText(out, 2, 21, p->Name);
    out[23] = char(p->ReceiveEnabled ? 0xFF : 0);
    PutWord(out, 24, p->RxLatency);
    out[26] = char(p->MasterRxMode ? 0xFF : 0);
    // The eight flags fill bytes 28 to 35 and the eight addresses bytes 36 to 67, four bytes each,
    // so route 7 has its address at 64.
    for (int k = 0; k < 8; ++k) {
        const TCassedoTallisar_TxRoute& route = p->TxRoutes[size_t(k)];
        // With multicast transmit only the first route sends.
        const bool on = route.Enabled && p->TransmitEnabled && !(k > 0 && p->MulticastTransmit);
        out[28 + k] = char(on ? 0xFF : 0);
        PutAddress(out, 36 + 4 * k, route.Address);
    }
    PutWord(out, 68, p->UdpPort);
    PutWord(out, 70, p->PacketSize);
    out[72] = char(p->Qos);
    out[73] = char(p->MulticastReceive ? 0xFF : 0);
    out[74] = char(p->MulticastTransmit ? 0xFF : 0);
    PutAddress(out, 76, p->MulticastReceiveAddress);
    out[80] = char(p->AutodetectHardware ? 0xFF : 0);
    // One byte for each direction stands for two flags of the profile, receive at 81 and transmit
    // at 82.
    out[81] = char(RemoteHardwareByte(p->RemoteRxLegacy, p->RemoteRxThirdParty));
    out[82] = char(RemoteHardwareByte(p->RemoteTxLegacy, p->RemoteTxThirdParty));
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildAlgorithmPreferencesRecord(int slot, QByteArray& record) const
{
    record.clear();
    // The slot is only tested here; it is not in the record, and SendAlgorithmPreferences puts it
    // in front. The port range and SIP server builders treat it the same way.
    if (!FitsByte(slot))
        return false;
    QByteArray out(R::AlgorithmPreferencesBytes, '\0');
    for (int k = 0; k < TCassedoTallisar::AlgorithmPreferenceCount; ++k) {
        const TCassedoTallisar_Algorithm_Preference& e = m_unit.m_algorithmPreferences[size_t(k)];
        // Each preference takes 8 bytes, of which the last two stay zero: preference 1 starts at
        // byte 8, with its bit rate as a word at 10. An unused preference keeps its place and its
        // values, with a first byte of 0.
        out[8 * k] = char(e.Used ? 1 : 0);
        out[8 * k + 1] = char(e.Algorithm);
        PutWord(out, 8 * k + 2, e.BitRate);
        out[8 * k + 4] = char(e.SamplingValue);
        out[8 * k + 5] = char(e.ChannelMode);
    }
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildPortRangesRecord(int slot, QByteArray& record) const
{
    record.clear();
    if (!FitsByte(slot))
        return false;
    QByteArray out(R::PortRangesBytes, '\0');
    for (int k = 0; k < 6; ++k) {
        // One port that does not fit fails the whole record. The ports already written are in the
        // local copy, so the caller's record stays empty.
        if (!FitsWord(m_unit.m_portRanges[size_t(k)]))
            return false;
        PutWord(out, 2 * k, m_unit.m_portRanges[size_t(k)]);
    }
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildSipServerRecord(int slot, QByteArray& record) const
{
    record.clear();
    if (!FitsByte(slot))
        return false;
    QByteArray out(R::SipServerBytes, '\0');
    // Flags in this record and in the IP profile are sent as 0xFF for set, whereas the algorithm
    // preferences use 1.
    out[0] = char(m_unit.m_sipServer.PeerToPeer ? 0xFF : 0);
    PutText(out, 1, 64, m_unit.m_sipServer.ServerAddress);
    PutText(out, 65, 44, m_unit.m_sipServer.SecondAddress);
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildLocalSipUsersRecord(QByteArray& record) const
{
    QByteArray out(R::LocalSipUsersBytes, '\0');
    // The index as held, low byte first.
    for (int i = 0; i < 4; ++i)
        out[i] = char((quint32(m_unit.m_localSipUsers.Index) >> (8 * i)) & 0xFF);
    PutText(out, 4, 64, m_unit.m_localSipUsers.UserAddress);
    PutText(out, 68, 24, m_unit.m_localSipUsers.Password);
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildSipAddressBookEntryRecord(int entry, QByteArray& record) const
{
    record.clear();
    // The test must come before the array access below, since the entry is used directly as its
    // index.
    if (entry < 0 || entry > R::LastAddressBookEntry)
        return false;
    QByteArray out(R::AddressBookEntryBytes, '\0');
    PutWord(out, 0, 0);
    // The entry stands in the record as a word as well as in the byte that the senders put in
    // front of it.
    PutWord(out, 2, entry);
    PutText(out, 4, 64, m_unit.m_sipAddressBook[size_t(entry)].Address);
    record = out;
    return true;
}

bool TCassedoTallisar_Messages::BuildUnitPasswordRecord(QByteArray& record) const
{
    QByteArray out(R::UnitPasswordBytes, '\0');
    // Reads the first of the two typings only; the second is not looked at here.
    PutText(out, 0, R::UnitPasswordBytes, m_unit.m_newUnitPassword1);
    record = out;
    return true;
}

// ---- Address-book upload ----------------------------------------------------------------------

// Sends every edited address-book entry (0..252) as type 41 with Slot in
// byte 8, each followed by 50 steps of the progress bar; Cancel stops it
// and asks the unit for its whole configuration again. The progress
// window comes from the operator side (UnitEventSinks().CreateUploadProgress;
// unset: the upload runs without one). False when it was refused or
// cancelled.
bool TCassedoTallisar_Messages::UploadSipAddressBook(int slot)
{
    if (m_unit.RefuseReadOnly(AddressBookUploadOperation))
        return false;
    // Refuse is called for its console line alone, as this method answers with a bool.
    if (!FitsByte(slot)) {
        Refuse(M::SendSipAddressBookEntry, "slot " + QByteArray::number(slot) + " does not fit");
        return false;
    }
    // The guard holds the operation for the unit until this method returns, the wait after a
    // cancel included, so a second upload started meanwhile is refused.
    platform::TOperationGuard guard(&m_unit, AddressBookUploadOperation);
    if (!guard.Acquired()) {
        Console().AddError(
            QByteArray(AddressBookUploadOperation) + " to " + m_unit.IPAddress() + " refused: one is already running");
        return false;
    }
    TUnitAddressBookUpload upload;
    // The entries are numbered from 0, so their count is one more than the last.
    upload.Entries = R::LastAddressBookEntry + 1;
    upload.Maximum = AddressBookProgressMaximum;
    upload.StepsPerEntry = AddressBookStepsPerEntry;
    // Answers whether the entry was sent; an unedited one returns false and nothing goes out for
    // it.
    upload.SendIfEdited = [this, slot](int entry) {
        TCassedoTallisar_SIP_Address_Book_Entry& held = m_unit.m_sipAddressBook[size_t(entry)];
        if (!held.Modified)
            return false;
        // Cleared as the entry is sent, so a later upload skips it unless it has been edited
        // again. After a cancel the entries already sent are therefore no longer marked.
        held.Modified = 0;
        QByteArray record;
        // The result can be ignored because Entries ends at the last entry the builder accepts.
        BuildSipAddressBookEntryRecord(entry, record);
        Send(M::SendSipAddressBookEntry, Bytes(slot, entry) + record);
        return true;
    };
    upload.AfterCancel = [this] {
        // Waits before asking for the configuration, and asks only if the first Pump returned
        // true; otherwise the unit is not used again here. The answer is false either way, as a
        // cancelled upload counts as failed.
        if (m_unit.Pump(500)) {
            m_unit.RequestAllConfiguration();
            m_unit.Pump(10, 51);
        }
        return false;
    };
    return RunUnitAddressBookUpload(m_unit, upload);
}
