// The Dunmore Lite message set: every request and write the class sends on
// the base frame, and the handlers of the unit's replies. A reply shorter
// than its message is dropped with a console line; nothing is read beyond
// the datagram.
#include "dunmore_lite/DLite.h"

#include "base/Unit_Hourglass.h"
#include "base/Unit_Upload_Progress.h"
#include "base/Unit_View.h"
#include "dunmore_lite/DLite_Messages.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

namespace DLiteMessages {
// name, type, datagram length, length word and its order
const TMessageLayout SendMcuRecord MESSAGE_LAYOUT_PLAIN("SendMcuRecord", 5, 217, 217, TByteOrder::Big);
// The word is a fixed part of each layout and is written as it stands, never worked out from the
// length: here the datagram has 125 bytes and the word says 126. The length minus the 8-byte
// header is the room SendMessage grants the payload, 117 bytes here for the slot and the record.
const TMessageLayout SendIPRecord MESSAGE_LAYOUT_PLAIN("SendIPRecord", 5, 125, 126, TByteOrder::Big);
const TMessageLayout SendAudioRecord MESSAGE_LAYOUT_PLAIN("SendAudioRecord", 5, 65, 66, TByteOrder::Big);
const TMessageLayout SendAuxRecord MESSAGE_LAYOUT_PLAIN("SendAuxRecord", 5, 25, 26, TByteOrder::Big);
const TMessageLayout RequestIPStatistics MESSAGE_LAYOUT_PLAIN("RequestIPStatistics", 8, 9, 1, TByteOrder::Little);
// A length of 8 is the header alone, so this message has no room for a payload.
const TMessageLayout ResetStatistics MESSAGE_LAYOUT_PLAIN("ResetStatistics", 19, 8, 0, TByteOrder::Big);
const TMessageLayout RequestAddressBookEntry MESSAGE_LAYOUT_PLAIN(
    "RequestAddressBookEntry", 40, 10, 1, TByteOrder::Little);
const TMessageLayout SendAddressBookEntry MESSAGE_LAYOUT_PLAIN("SendAddressBookEntry", 41, 78, 69, TByteOrder::Big);
const TMessageLayout RequestLocalSipUser MESSAGE_LAYOUT_PLAIN("RequestLocalSipUser", 45, 10, 0, TByteOrder::Big);
// Of the 102 bytes 94 are payload: the slot, the user number and up to 92 bytes of record.
const TMessageLayout SendLocalSipUser MESSAGE_LAYOUT_PLAIN("SendLocalSipUser", 46, 102, 102, TByteOrder::Big);
const TMessageLayout SendSipServer MESSAGE_LAYOUT_PLAIN("SendSipServer", 47, 118, 118, TByteOrder::Big);
const TMessageLayout RequestSipServer MESSAGE_LAYOUT_PLAIN("RequestSipServer", 48, 9, 0, TByteOrder::Big);
const TMessageLayout SendSipCallCommand MESSAGE_LAYOUT_PLAIN("SendSipCallCommand", 49, 11, 0, TByteOrder::Big);
const TMessageLayout SendPortRanges MESSAGE_LAYOUT_PLAIN("SendPortRanges", 73, 21, 21, TByteOrder::Big);
const TMessageLayout RequestPortRanges MESSAGE_LAYOUT_PLAIN("RequestPortRanges", 74, 9, 1, TByteOrder::Little);
// The word is the record's length, not the datagram's.
const TMessageLayout SendAlgorithmPreferences MESSAGE_LAYOUT_PLAIN(
    "SendAlgorithmPreferences", 75, 74, 64, TByteOrder::Big);
const TMessageLayout RequestAlgorithmPreferences MESSAGE_LAYOUT_PLAIN(
    "RequestAlgorithmPreferences", 77, 10, 0, TByteOrder::Big);

// Hands out a static array, so the pointers stay valid. The count follows the array, but a new
// layout appears here only when it is added to the list by hand.
const TMessageLayout* const* All(int& count)
{
    static const TMessageLayout* const all[] = { &SendMcuRecord, &SendIPRecord, &SendAudioRecord, &SendAuxRecord,
        &RequestIPStatistics, &ResetStatistics, &RequestAddressBookEntry, &SendAddressBookEntry,
        &RequestLocalSipUser, &SendLocalSipUser, &SendSipServer, &RequestSipServer, &SendSipCallCommand,
        &SendPortRanges, &RequestPortRanges, &SendAlgorithmPreferences, &RequestAlgorithmPreferences };
    count = int(sizeof all / sizeof all[0]);
    return all;
}
} // namespace DLiteMessages

namespace M = DLiteMessages;

namespace {

constexpr const char* AddressBookUploadOperation = "SIP address book upload";
constexpr int UploadProgressSteps = 50; // per entry, 10 ms each
constexpr int ReconnectPauseMs = 1000;

// The range an int must have before Bytes may turn it into one byte of a message.
bool FitsByte(int value) { return value >= 0 && value <= 255; }

// The cast keeps only the low eight bits, so 256 would go out as 0. Slots, indexes and commands
// that come from a caller are therefore checked before they get here.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

} // namespace

// ---- Reply table ----------------------------------------------------------------------

const TUnit_Reply_Table& TDLite::FamilyReplies()
{
    // Built once, on first use, and shared by all units of the class; the handlers hold no unit
    // and get it with each call. The base replies go in first, then the family's own are added.
    static const TUnit_Reply_Table table = [] {
        TUnit_Reply_Table t = BaseReplies();
        AddStatusReplies(t);
        AddStatisticsReplies(t);
// Wraps a member handler in a plain function. The cast to TDLite is unchecked, so this table must
// serve only units of that class.
#define ON(type, meaning, handler)                                                                      \
    t.Add(type, meaning, [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {                    \
        static_cast<TDLite&>(u).handler(s);                                                                \
    })
        ON(3, "SlotConfiguration", HandleSlotConfiguration);
        ON(5, "ConfigurationAck", HandleConfigurationAck);
        ON(40, "SipAddressBookEntry", HandleSipAddressBookEntry);
        ON(45, "LocalSipUsers", HandleLocalSipUsers);
        ON(48, "SipServer", HandleReply48);
        ON(60, "SipLineStates", HandleSipStatistics);
        ON(74, "PortRanges", HandleReply74);
        ON(76, "ConfigurationChanged", HandleReply76);
        ON(77, "AlgorithmPreferences", HandleReply77);
#undef ON
        return t;
    }();
    return table;
}

// ---- Sending ---------------------------------------------------------------------------

bool TDLite::SendMessage(const TMessageLayout& layout, const QByteArray& payload, bool needsClient)
{
    // An 11-byte SIP call command, for example, leaves room for three bytes: slot, line and
    // command.
    const int room = layout.Length - FrameHeaderSize;
    // A payload that is too long is refused whole, since a cut record would reach the unit as a
    // valid-looking message with wrong contents.
    if (payload.size() > room) {
        Console().AddError(QByteArray(layout.Name) + " to " + IPAddress() + " not sent: "
            + QByteArray::number(payload.size()) + " bytes do not fit its " + QByteArray::number(room));
        return false;
    }
    // Without an open client this returns false and writes no console line. The card writes and
    // the statistics request ask for the client; the SIP, port-range and algorithm messages do
    // not.
    if (needsClient && !(HasClient() && ClientOpen()))
        return false;
    // The frame has its full length and is zero from the start, so a shorter payload leaves zeros
    // at the end and the datagram size still matches the layout.
    QByteArray frame(layout.Length, '\0');
    WriteFrameHeader(frame.data(), layout.Type, layout.Word, layout.WordOrder);
    // Replaces as many bytes as it puts in, so the frame keeps its length.
    frame.replace(FrameHeaderSize, payload.size(), payload);
    SendPacket(frame.constData(), int(frame.size()));
    // The frame may hold a password: it does not outlive the send.
    frame.fill('\0');
    // True says that the frame was handed to SendPacket, not that the unit received or accepted
    // it.
    return true;
}

namespace {
// A slot or index that does not fit its byte refuses the send.
bool RefuseOutOfRange(const TAbstractQelUnit& unit, const TMessageLayout& layout, const char* what, int value)
{
    // The result reads as "refused": false lets the caller go on, true means that the console line
    // is written and the caller must return.
    if (FitsByte(value))
        return false;
    Console().AddError(QByteArray(layout.Name) + " to " + unit.IPAddress() + " not sent: " + what + " "
        + QByteArray::number(value) + " does not fit");
    return true;
}
bool RefuseUnbuilt(const TAbstractQelUnit& unit, const TMessageLayout& layout, const QByteArray& record,
    const QByteArray& why)
{
    // An empty record is the sign that the encoder failed, and its error text then becomes the
    // reason on the console. As above, true means refused.
    if (!record.isEmpty())
        return false;
    Console().AddError(QByteArray(layout.Name) + " to " + unit.IPAddress() + " not sent: " + why);
    return true;
}
// A write of message 5: the slot, then the card record.
bool SendCardWrite(TDLite& unit, const TMessageLayout& layout, int slot, const QByteArray& wire,
    const QByteArray& why)
{
    // The read-only check comes first, so a read-only unit is refused before the state of the
    // record matters. The slot byte is put in front here, so the callers pass the bare card
    // record.
    if (unit.RefuseReadOnly(layout.Name) || RefuseUnbuilt(unit, layout, wire, why))
        return false;
    return unit.SendMessage(layout, Bytes({ slot }) + wire, true);
}
} // namespace

bool TDLite::SendMcuRecord()
{
    // Sends the record the unit object holds. The pointer is null while there is none, and the
    // send then ends with a console line.
    const TDLite_MCU_Configuration* record = McuConfiguration();
    if (!record) {
        Console().AddError(QByteArray(M::SendMcuRecord.Name) + " to " + IPAddress() + " not sent: no record");
        return false;
    }
    return SendMcuRecord(*record);
}

bool TDLite::SendMcuRecord(const TDLite_MCU_Configuration& record)
{
    QByteArray error;
    const QByteArray wire = TDLite_MCU_Record::Encode(record, &error);
    if (!SendCardWrite(*this, M::SendMcuRecord, DLiteCards::McuSlot, wire, error))
        return false;
    // Remembered only after the send went out, so a refused write leaves the earlier address in
    // place. ReconnectAfterMcuWrite uses it once the unit has acknowledged the write.
    SentMcuAddress = NormaliseIPAddress(record.IPAddress);
    return true;
}

bool TDLite::SendIPRecord()
{
    QByteArray error;
    // The two flags below are read from these encoded bytes and only after a successful send, so
    // they tell what went to the unit and not what the panel holds. Offsets 32 and 28 count from
    // the start of the record, without the slot byte that goes before it.
    const QByteArray wire = BuildIPRecord(&error);
    if (!SendCardWrite(*this, M::SendIPRecord, DLiteCards::IPSlot, wire, error))
        return false;
    // What the unit now has: route 1's transmit and the receive enable.
    TransmitActiveSent = wire[32] != 0;
    ReceiveActiveSent = wire[28] != 0;
    return true;
}

bool TDLite::SendAudioRecord()
{
    QByteArray error;
    const QByteArray wire = BuildAudioRecord(&error);
    return SendCardWrite(*this, M::SendAudioRecord, DLiteCards::AudioSlot, wire, error);
}

bool TDLite::SendAuxRecord()
{
    QByteArray error;
    const QByteArray wire = BuildAuxRecord(&error);
    return SendCardWrite(*this, M::SendAuxRecord, DLiteCards::AuxSlot, wire, error);
}

bool TDLite::RequestIPStatistics() { return SendMessage(M::RequestIPStatistics, Bytes({ 9 }), true); }

bool TDLite::RequestAddressBookEntry(int slot, int index)
{
    // Only the byte range is checked here. An index of 253 to 255 can be asked for, but
    // HandleSipAddressBookEntry drops a reply that carries it.
    if (RefuseOutOfRange(*this, M::RequestAddressBookEntry, "slot", slot)
        || RefuseOutOfRange(*this, M::RequestAddressBookEntry, "entry", index))
        return false;
    return SendMessage(M::RequestAddressBookEntry, Bytes({ slot, index }), false);
}

bool TDLite::SendAddressBookEntry(int slot, int index)
{
    if (RefuseReadOnly(M::SendAddressBookEntry.Name) || RefuseOutOfRange(*this, M::SendAddressBookEntry, "slot", slot))
        return false;
    // Checked before the book is indexed below. The limit is that of the address book, tighter
    // than the byte range the request allows.
    if (index < 0 || index > DLiteSip::LastAddressBookIndex) {
        Console().AddError(QByteArray(M::SendAddressBookEntry.Name) + " to " + IPAddress() + " not sent: entry "
            + QByteArray::number(index) + " is outside 0 to 252");
        return false;
    }
    // Works on a copy, so the held entry is not altered. The index is set from the position in the
    // book, which makes the record agree with the index byte in front of it whatever the held
    // entry said.
    TDLite_SIP_Address_Entry entry = AddressBook[size_t(index)].Entry;
    entry.Index = uint32_t(index);
    return SendMessage(M::SendAddressBookEntry, Bytes({ slot, index }) + TDLite_SIP_Address_Entry::Encode(entry),
        false);
}

bool TDLite::UploadAddressBook(int slot)
{
    if (RefuseReadOnly(AddressBookUploadOperation) || RefuseOutOfRange(*this, M::SendAddressBookEntry, "slot", slot))
        return false;
    // The upload takes time and lets other events run, so a second one could be started while it
    // is going on. The guard lasts until this method returns, and a second start is refused with a
    // console line.
    platform::TOperationGuard guard(this, AddressBookUploadOperation);
    if (!guard.Acquired()) {
        Console().AddError(QByteArray(AddressBookUploadOperation) + " to " + IPAddress()
            + " refused: one is already running");
        return false;
    }
    TUnitAddressBookUpload upload;
    upload.Entries = DLiteSip::UploadedAddressBookEntries;
    // The progress range is entries times steps; with 50 steps of 10 ms an entry accounts for
    // about half a second.
    upload.Maximum = DLiteSip::UploadedAddressBookEntries * UploadProgressSteps;
    upload.StepsPerEntry = UploadProgressSteps;
    upload.EveryEntryWaits = true;
    // Returns false for an entry without an edit, so nothing is sent for it. The lambda holds this
    // unit and the slot, and the upload object does not leave this method.
    upload.SendIfEdited = [this, slot](int index) {
        TDLite_Address_Book_Slot& held = AddressBook[size_t(index)];
        if (!held.Changed)
            return false;
        held.Changed = false;
        SendAddressBookEntry(slot, index);
        return true;
    };
    // Runs in a fixed order: a pause, the requests, a wait for their replies, then the panel.
    // Filling the panel before that wait would show the old records again. A pump that returns
    // false ends it at once with false.
    upload.AfterCancel = [this] {
        // The upload stops where it is: the unit's own records are asked
        // for and the connection panel shows them again. What follows the
        // upload (an apply's port ranges and re-requests) goes on.
        if (!Pump(500))
            return false;
        RequestAllConfiguration();
        if (!Pump(10, 50))
            return false;
        FillIPPanel();
        return true;
    };
    return RunUnitAddressBookUpload(*this, upload);
}

void TDLite::RequestAddressBook()
{
    // Each request is followed by two pumps, the second of 10 ms, so the requests go out spaced
    // instead of in one burst. When a pump returns false the rest is not asked for.
    for (int index = 0; index < DLiteSip::RequestedAddressBookEntries; ++index) {
        RequestAddressBookEntry(M::SipSlot, index);
        if (!Pump() || !Pump(10))
            return;
    }
    // Time for the replies to come in.
    const TUnitHourglassScope hourglass;
    // 101 steps of 10 ms make a little over a second. Short steps let the loop end early when a
    // pump returns false.
    for (int step = 0; step < 101; ++step)
        if (!Pump(10))
            return;
}

bool TDLite::RequestLocalSipUser(int slot, int n)
{
    if (RefuseOutOfRange(*this, M::RequestLocalSipUser, "slot", slot)
        || RefuseOutOfRange(*this, M::RequestLocalSipUser, "user", n))
        return false;
    return SendMessage(M::RequestLocalSipUser, Bytes({ slot, n }), false);
}

bool TDLite::SendLocalSipUser(int slot)
{
    if (RefuseReadOnly(M::SendLocalSipUser.Name) || RefuseOutOfRange(*this, M::SendLocalSipUser, "slot", slot))
        return false;
    // The 0 after the slot is the user number, the same user that RequestAllConfiguration asks
    // for.
    return SendMessage(M::SendLocalSipUser, Bytes({ slot, 0 }) + TDLite_Local_SIP_User_Record::Encode(LocalSipUser),
        false);
}

bool TDLite::SendSipServer(int slot, const TDLite_SIP_Server_Address_Configuration& record)
{
    if (RefuseReadOnly(M::SendSipServer.Name) || RefuseOutOfRange(*this, M::SendSipServer, "slot", slot))
        return false;
    // The record comes from the caller; the held SipServer changes only when the unit's reply is
    // decoded.
    return SendMessage(M::SendSipServer, Bytes({ slot }) + TDLite_SIP_Server_Record::Encode(record), false);
}

bool TDLite::RequestSipServer(int slot)
{
    if (RefuseOutOfRange(*this, M::RequestSipServer, "slot", slot))
        return false;
    return SendMessage(M::RequestSipServer, Bytes({ slot }), false);
}

bool TDLite::SendSipCallCommand(int line, int command)
{
    if (RefuseOutOfRange(*this, M::SendSipCallCommand, "line", line)
        || RefuseOutOfRange(*this, M::SendSipCallCommand, "command", command))
        return false;
    // The slot is fixed, so only line and command are checked. The three bytes fill the message
    // completely.
    return SendMessage(M::SendSipCallCommand, Bytes({ M::SipSlot, line, command }), false);
}

bool TDLite::SendPortRanges(int slot, const TDLite_Port_Ranges& record)
{
    if (RefuseReadOnly(M::SendPortRanges.Name) || RefuseOutOfRange(*this, M::SendPortRanges, "slot", slot))
        return false;
    // The encoder can fail and says why in the error text; an empty result stops the send before a
    // message is built.
    QByteArray error;
    const QByteArray wire = TDLite_Port_Range_Record::Encode(record, &error);
    if (RefuseUnbuilt(*this, M::SendPortRanges, wire, error))
        return false;
    return SendMessage(M::SendPortRanges, Bytes({ slot }) + wire, false);
}

bool TDLite::RequestPortRanges(int slot)
{
    if (RefuseOutOfRange(*this, M::RequestPortRanges, "slot", slot))
        return false;
    return SendMessage(M::RequestPortRanges, Bytes({ slot }), false);
}

bool TDLite::SendAlgorithmPreferences(int slot, const TDLite_Algorithm_Preferences& record)
{
    if (RefuseReadOnly(M::SendAlgorithmPreferences.Name)
        || RefuseOutOfRange(*this, M::SendAlgorithmPreferences, "slot", slot))
        return false;
    // Two bytes go before the record, the slot and a 1, as in the request below. With 64 bytes of
    // record they fill the 66 bytes of room.
    return SendMessage(
        M::SendAlgorithmPreferences, Bytes({ slot, 1 }) + TDLite_Algorithm_Preference_Record::Encode(record), false);
}

bool TDLite::RequestAlgorithmPreferences(int slot)
{
    if (RefuseOutOfRange(*this, M::RequestAlgorithmPreferences, "slot", slot))
        return false;
    return SendMessage(M::RequestAlgorithmPreferences, Bytes({ slot, 1 }), false);
}

// Asks for the records of each fitted card after the base has made its own requests. The replies
// come later through the handlers, so the held records are not yet renewed when this returns.
void TDLite::RequestAllConfiguration()
{
    TUnitModelBase::RequestAllConfiguration();
    const TUnitHourglassScope hourglass;
    // A card in a slot: the fitted byte of the slot's card status.
    if (CardFitted(DLiteCards::McuSlot))
        RequestSlotConfiguration(DLiteCards::McuSlot);
    // The IP slot has more than its card record: SIP server, local user, address book, algorithm
    // preferences and port ranges are separate messages and are asked for only when the card is
    // fitted.
    if (CardFitted(DLiteCards::IPSlot)) {
        RequestSlotConfiguration(DLiteCards::IPSlot);
        RequestSipServer(M::SipSlot);
        RequestLocalSipUser(M::SipSlot, 0);
        if (!Pump())
            return;
        // One request per entry with a pump after each, so arriving replies can be handled in
        // between. A pump that returns false ends the whole method, and the audio and aux cards
        // are then not asked for either.
        for (int index = 0; index < DLiteSip::RequestedAddressBookEntries; ++index) {
            RequestAddressBookEntry(M::SipSlot, index);
            if (!Pump())
                return;
        }
        RequestAlgorithmPreferences(M::SipSlot);
        RequestPortRanges(M::SipSlot);
    }
    if (CardFitted(DLiteCards::AudioSlot))
        RequestSlotConfiguration(DLiteCards::AudioSlot);
    if (CardFitted(DLiteCards::AuxSlot))
        RequestSlotConfiguration(DLiteCards::AuxSlot);
}

void TDLite::RequestSipStatus()
{
    // The two answers come separately: the card record as reply 3, the line states as reply 60.
    RequestSlotConfiguration(M::SipSlot);
    RequestSipStatistics(M::SipSlot);
}

// ---- Handlers --------------------------------------------------------------------------

bool TDLite::ReplyHolds(const TDatagramStream& stream, int count, const char* what) const
{
    // Looks at the length only and takes nothing from the stream. Each handler that reads must
    // call it first, as the reads through Current() have no check of their own.
    if (stream.Remaining() >= count)
        return true;
    Console().AddError(QByteArray("Dropped the ") + what + " reply from " + IPAddress() + ": "
        + QByteArray::number(stream.Remaining()) + " bytes after the header, " + QByteArray::number(count)
        + " needed");
    return false;
}

void TDLite::HandleSlotConfiguration(TDatagramStream& stream)
{
    // The slot, then the record, whose first byte is its card type.
    if (!ReplyHolds(stream, 2, "configuration"))
        return;
    // Slot and card type are looked at without moving the stream, because the record's size is
    // known only from the type. The cast to quint8 keeps values above 127 from turning negative
    // where char is signed.
    const int slot = quint8(stream.Current()[0]);
    const int cardType = quint8(stream.Current()[1]);
    const int size = DLiteCards::RecordBytesOfCardType(cardType);
    // Accepts slots 1 to 9 and card types with a known record size; anything else is dropped
    // without a console line.
    if (slot == 0 || slot > 9 || size == 0)
        return;
    // The second check covers the whole record. For the system-control card that is the slot and
    // 208 bytes, which with the header make a datagram of 217.
    if (!ReplyHolds(stream, 1 + size, "configuration"))
        return;
    // Taken before the skip, while Current() still points at the slot. The view owns no bytes, so
    // the record must be decoded before this handler returns.
    const QByteArrayView wire(stream.Current() + 1, size);
    stream.Skip(1 + size);
    // Comes after the skip, so the stream stands behind the record whether the answer is taken or
    // not.
    if (!TakeRecordAnswer(slot))
        return;
    // The decoder is chosen by card type and not by slot. The last branch takes every other type
    // that has a record size as audio, so a new kind of card needs a branch of its own before it.
    if (cardType == DLiteCards::McuCardType)
        DecodeMcuRecord(slot, wire);
    else if (cardType == DLiteCards::IPCardType)
        DecodeIPRecord(slot, wire);
    else if (cardType == DLiteCards::AuxCardType)
        DecodeAuxRecord(slot, wire);
    else
        DecodeAudioRecord(slot, wire);
}

void TDLite::HandleConfigurationAck(TDatagramStream& stream)
{
    if (!ReplyHolds(stream, 6, "configuration acknowledgement"))
        return;
    const int slot = quint8(stream.Current()[0]);
    // Copies exactly five bytes and cuts at the first zero byte, so it does not depend on a
    // terminator. "DONE" and a zero give "DONE"; five characters without a zero stay five and do
    // not match.
    const QByteArray text = QByteArray(stream.Current() + 1, 5).split('\0').first();
    stream.Skip(6);
    // Only the system-control write leads to a reconnect; acknowledgements for other slots are
    // read and have no further effect.
    if (slot == DLiteCards::McuSlot && text == "DONE")
        ReconnectAfterMcuWrite();
}

void TDLite::ReconnectAfterMcuWrite()
{
    // The unit takes a new address after a system-control write; it is
    // reached again at the address that was written, not at one an
    // unapplied edit of the pending record holds.
    const QByteArray address = SentMcuAddress;
    SetActive(false);
    // The unit is inactive during this pause of one second. If the pump returns false the method
    // ends here, with neither the address changed nor the unit made active again.
    if (!Pump(ReconnectPauseMs))
        return;
    // An address text that gives 0, as when no system-control record was sent, is not used; the
    // unit is then reached again at the address it had.
    if (IPAddressFromText(address) != 0)
        SetIPAddress(address);
    else
        Console().AddWarning("Reconnecting " + IPAddress() + ": no address in a system-control record sent, kept");
    SetActive(true);
}

void TDLite::HandleSipAddressBookEntry(TDatagramStream& stream)
{
    // The extra byte is the slot, which must be there but is not looked at.
    if (!ReplyHolds(stream, 1 + TDLite_SIP_Address_Entry::Size, "SIP address book"))
        return;
    TDLite_SIP_Address_Entry entry;
    TDLite_SIP_Address_Entry::Decode(QByteArrayView(stream.Current() + 1, TDLite_SIP_Address_Entry::Size), entry);
    stream.Skip(1 + TDLite_SIP_Address_Entry::Size);
    // The index comes from the datagram and is about to address the book, so it is checked first.
    // It is unsigned, so the upper limit is enough.
    if (entry.Index > uint32_t(DLiteSip::LastAddressBookIndex)) {
        Console().AddError("Dropped the SIP address book reply from " + IPAddress() + ": entry "
            + QByteArray::number(entry.Index) + " is outside 0 to 252");
        return;
    }
    // Replaces the held slot completely and clears its changed flag, so an edit of this entry that
    // was not yet uploaded gives way to the unit's entry.
    AddressBook[entry.Index] = TDLite_Address_Book_Slot { entry, false };
    RecordReceived(DLiteCards::IPSlot);
}

void TDLite::HandleLocalSipUsers(TDatagramStream& stream)
{
    if (!ReplyHolds(stream, 1 + TDLite_Local_SIP_User_Record::Size, "local SIP user"))
        return;
    TDLite_Local_SIP_User_Record::Decode(
        QByteArrayView(stream.Current() + 1, TDLite_Local_SIP_User_Record::Size), LocalSipUser);
    stream.Skip(1 + TDLite_Local_SIP_User_Record::Size);
    // The user record has no slot of its own in the bookkeeping and counts as received for the IP
    // card, like the address book and the SIP server.
    RecordReceived(DLiteCards::IPSlot);
}

void TDLite::HandleReply48(TDatagramStream& stream)
{
    if (!ReplyHolds(stream, 1 + TDLite_SIP_Server_Record::Size, "SIP server"))
        return;
    TDLite_SIP_Server_Record::Decode(QByteArrayView(stream.Current() + 1, TDLite_SIP_Server_Record::Size), SipServer);
    stream.Skip(1 + TDLite_SIP_Server_Record::Size);
    RecordReceived(DLiteCards::IPSlot);
}

void TDLite::HandleSipStatistics(TDatagramStream& stream)
{
    if (!ReplyHolds(stream, 1 + TDLite_SIP_Line_State_Record::Size, "SIP line state"))
        return;
    DecodeSipLineStates(QByteArrayView(stream.Current() + 1, TDLite_SIP_Line_State_Record::Size));
    stream.Skip(1 + TDLite_SIP_Line_State_Record::Size);
    // The new states are decoded and shown before the callback runs, so the callback finds them in
    // place. It is optional and comes last.
    ShowSipLineStates();
    if (OnReceiveSipStats)
        OnReceiveSipStats(this);
}

void TDLite::HandleReply74(TDatagramStream& stream)
{
    if (!ReplyHolds(stream, 1 + TDLite_Port_Range_Record::Size, "port range"))
        return;
    DecodePortRanges(QByteArrayView(stream.Current() + 1, TDLite_Port_Range_Record::Size));
    stream.Skip(1 + TDLite_Port_Range_Record::Size);
}

void TDLite::HandleReply76(TDatagramStream&)
{
    // The unit's configuration changed: ask again for everything.
    RequestAllConfiguration();
}

void TDLite::HandleReply77(TDatagramStream& stream)
{
    // Two bytes stand before the record here, not one, matching the slot and the 1 of the write;
    // the decoder therefore starts at offset 2.
    if (!ReplyHolds(stream, 2 + TDLite_Algorithm_Preference_Record::Size, "algorithm preference"))
        return;
    DecodeAlgorithmPreferences(QByteArrayView(stream.Current() + 2, TDLite_Algorithm_Preference_Record::Size));
    stream.Skip(2 + TDLite_Algorithm_Preference_Record::Size);
}
