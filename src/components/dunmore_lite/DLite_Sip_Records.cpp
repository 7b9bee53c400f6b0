// The SIP and preference records of a Dunmore Lite unit: wire codecs and
// the unit's readers, writers and decoders. Passwords are never written to
// the console or the log here.
#include "dunmore_lite/DLite.h"

#include "util/Console.h"

using namespace FieldRow;

namespace {

namespace Entry {
// Index fills bytes 0 to 3 and SipUri bytes 4 to 67, together the 68 of the record's Size, so a
// field that grows has to move its successors and Size with it.
constexpr TField Index = Num("Index", 0, 4);
constexpr TField SipUri = Text("SipUri", 4, TDLite_SIP_Address_Entry::UriBytes);
} // namespace Entry

namespace LocalUser {
// ReceivedIndex and SentIndex name the same four bytes and differ only in byte order. Decode uses
// the first and Encode the second, so this record does not survive a round trip through its own
// codec: Index 1 goes out as 01 00 00 00, which Decode would read as 16777216.
constexpr TField ReceivedIndex = Num("Index", 0, 4);
// The unit reads the index of its own record back low byte first.
constexpr TField SentIndex = Num("Index", 0, 4, TFieldOrder::LittleEndian);
constexpr TField SipUri = Text("SipUri", 4, TDLite_Local_SIP_User_Record::UriBytes);
constexpr TField Password = Text("Password", 68, TDLite_Local_SIP_User_Record::PasswordBytes);
} // namespace LocalUser

namespace Server {
constexpr TField PeerToPeer = Num("PeerToPeer", 0, 1);
// The one-byte flag before it puts the address at offset 1 and the password at 65; 65 + 44 gives
// the record's 109 bytes.
constexpr TField ServerAddress = Text("ServerAddress", 1, 64);
constexpr TField ServerPassword = Text("ServerPassword", 65, 44);
} // namespace Server

namespace Ports {
// One row stands for all six ports: value i starts at byte 2 * i, so the last one lies in bytes 10
// and 11.
constexpr TField Values = Num("Values", 0, 2, TFieldOrder::BigEndian, 6);
constexpr int MaximumPort = 65535;
} // namespace Ports

namespace Preference {
// These rows give the offsets within entry 0, and InEntry moves them to the other entries. No row
// covers bytes 6 and 7 of an entry.
constexpr int EntryBytes = 8;
constexpr TField Used = Num("Used", 0, 1);
constexpr TField Algorithm = Num("Algorithm", 1, 1);
constexpr TField Value = Num("Value", 2, 2);
constexpr TField ModeA = Num("ModeA", 4, 1);
constexpr TField ModeB = Num("ModeB", 5, 1);
} // namespace Preference

namespace Line {
constexpr int EntryBytes = 4;
constexpr TField CallState = Num("CallState", 0, 1);
constexpr TField ErrorCode = Num("ErrorCode", 1, 1);
constexpr TField Extra = Num("Extra", 2, 2);
} // namespace Line

// Field F of entry N of a table of EntryBytes-long entries.
constexpr TField InEntry(TField f, int n, int entryBytes)
{
    // The row arrives by value, so the shift leaves the shared constant as it was. Value, at
    // offset 2, becomes offset 3 * 8 + 2 = 26 for entry 3 of the preference table.
    f.Offset += n * entryBytes;
    return f;
}

// Cut so that the text and its NUL fit the field.
QByteArray WithNul(const QByteArray& text, int characters) { return text.left(characters); }

} // namespace

// ---- Codecs ---------------------------------------------------------------------------------

bool TDLite_SIP_Address_Entry::Decode(QByteArrayView wire, TDLite_SIP_Address_Entry& out)
{
    // A short block is refused before out is touched, so the caller's old entry survives a
    // failure. The other decoders here follow the same rule.
    if (wire.size() < Size)
        return false;
    // Only the first Size bytes are looked at; a longer block is accepted and its tail ignored.
    const TWire_Reader r(wire.first(Size));
    out.Index = r.Get(Entry::Index);
    out.SipUri = r.Text(Entry::SipUri);
    return true;
}

QByteArray TDLite_SIP_Address_Entry::Encode(const TDLite_SIP_Address_Entry& in)
{
    TWire_Writer w(Size);
    w.Put(Entry::Index, in.Index);
    w.PutText(Entry::SipUri, in.SipUri);
    return w.Block();
}

bool TDLite_Local_SIP_User_Record::Decode(QByteArrayView wire, TDLite_Local_SIP_User_Record& out)
{
    if (wire.size() < Size)
        return false;
    const TWire_Reader r(wire.first(Size));
    out.Index = r.Get(LocalUser::ReceivedIndex);
    out.SipUri = r.Text(LocalUser::SipUri);
    out.Password = r.Text(LocalUser::Password);
    return true;
}

QByteArray TDLite_Local_SIP_User_Record::Encode(const TDLite_Local_SIP_User_Record& in)
{
    TWire_Writer w(Size);
    // The low-byte-first row is needed here; ReceivedIndex would hand the unit its index with the
    // bytes reversed.
    w.Put(LocalUser::SentIndex, in.Index);
    w.PutText(LocalUser::SipUri, in.SipUri);
    w.PutText(LocalUser::Password, in.Password);
    return w.Block();
}

bool TDLite_SIP_Server_Record::Decode(QByteArrayView wire, TDLite_SIP_Server_Address_Configuration& out)
{
    if (wire.size() < Size)
        return false;
    const TWire_Reader r(wire.first(Size));
    // Any non-zero byte counts as true, although Encode writes only 0xFF or 0.
    out.PeerToPeer = r.Get(Server::PeerToPeer) != 0;
    out.ServerAddress = r.Text(Server::ServerAddress);
    out.ServerPassword = r.Text(Server::ServerPassword);
    return true;
}

QByteArray TDLite_SIP_Server_Record::Encode(const TDLite_SIP_Server_Address_Configuration& in)
{
    TWire_Writer w(Size);
    w.Put(Server::PeerToPeer, in.PeerToPeer ? 0xFF : 0);
    // The cut to 63 characters keeps the field's 64th byte for the NUL. It is silent: a
    // 70-character address loses its last 7. The password is cut in the same way, to 43.
    w.PutText(Server::ServerAddress, WithNul(in.ServerAddress, AddressCharacters));
    w.PutText(Server::ServerPassword, WithNul(in.ServerPassword, PasswordCharacters));
    return w.Block();
}

bool TDLite_Port_Range_Record::Decode(QByteArrayView wire, TDLite_Port_Ranges& out)
{
    if (wire.size() < Size)
        return false;
    const TWire_Reader r(wire.first(Size));
    // The order of these pointers is the wire order, and the names and values arrays in Encode
    // have to list the ports in the same order.
    int32_t* values[] = { &out.RtpFrom, &out.RtpTo, &out.AuxFrom, &out.AuxTo, &out.FecFrom, &out.FecTo };
    for (int i = 0; i < 6; ++i)
        *values[i] = int32_t(r.Get(Ports::Values, i));
    return true;
}

// All or nothing: the first value out of range ends the encoding with an empty array, so a caller
// must test for empty before sending. error may be null; otherwise it receives the reason, or is
// cleared on success.
QByteArray TDLite_Port_Range_Record::Encode(const TDLite_Port_Ranges& in, QByteArray* error)
{
    static const char* const names[] = { "RtpFrom", "RtpTo", "AuxFrom", "AuxTo", "FecFrom", "FecTo" };
    const int32_t values[] = { in.RtpFrom, in.RtpTo, in.AuxFrom, in.AuxTo, in.FecFrom, in.FecTo };
    TWire_Writer w(Size);
    for (int i = 0; i < 6; ++i) {
        // The check comes before Put because the wire field has 16 bits: 65535 still fits, 65536
        // does not.
        if (values[i] < 0 || values[i] > Ports::MaximumPort) {
            if (error)
                *error = QByteArray(names[i]) + " " + QByteArray::number(values[i]) + " is not a port (0 to 65535)";
            return QByteArray();
        }
        w.Put(Ports::Values, values[i], i);
    }
    if (error)
        error->clear();
    return w.Block();
}

bool TDLite_Algorithm_Preference_Record::Decode(QByteArrayView wire, TDLite_Algorithm_Preferences& out)
{
    if (wire.size() < Size)
        return false;
    const TWire_Reader r(wire.first(Size));
    for (int n = 0; n < DLiteSip::PreferenceCount; ++n) {
        TDLite_Algorithm_Preference& p = out[size_t(n)];
        // The casts lose nothing, since each row is exactly as wide as the member it fills.
        p.Used = uint8_t(r.Get(InEntry(Preference::Used, n, Preference::EntryBytes)));
        p.Algorithm = uint8_t(r.Get(InEntry(Preference::Algorithm, n, Preference::EntryBytes)));
        p.Value = uint16_t(r.Get(InEntry(Preference::Value, n, Preference::EntryBytes)));
        p.ModeA = uint8_t(r.Get(InEntry(Preference::ModeA, n, Preference::EntryBytes)));
        p.ModeB = uint8_t(r.Get(InEntry(Preference::ModeB, n, Preference::EntryBytes)));
    }
    return true;
}

QByteArray TDLite_Algorithm_Preference_Record::Encode(const TDLite_Algorithm_Preferences& in)
{
    TWire_Writer w(Size);
    for (int n = 0; n < DLiteSip::PreferenceCount; ++n) {
        const TDLite_Algorithm_Preference& p = in[size_t(n)];
        w.Put(InEntry(Preference::Used, n, Preference::EntryBytes), p.Used);
        w.Put(InEntry(Preference::Algorithm, n, Preference::EntryBytes), p.Algorithm);
        w.Put(InEntry(Preference::Value, n, Preference::EntryBytes), p.Value);
        w.Put(InEntry(Preference::ModeA, n, Preference::EntryBytes), p.ModeA);
        w.Put(InEntry(Preference::ModeB, n, Preference::EntryBytes), p.ModeB);
    }
    return w.Block();
}

bool TDLite_SIP_Line_State_Record::Decode(QByteArrayView wire, TDLite_SIP_Line_States& out)
{
    if (wire.size() < Size)
        return false;
    const TWire_Reader r(wire.first(Size));
    for (int n = 0; n < DLiteSip::LineCount; ++n) {
        TDLite_SIP_Line_State& s = out[size_t(n)];
        s.CallState = int32_t(r.Get(InEntry(Line::CallState, n, Line::EntryBytes)));
        s.ErrorCode = int32_t(r.Get(InEntry(Line::ErrorCode, n, Line::EntryBytes)));
        s.Extra = int32_t(r.Get(InEntry(Line::Extra, n, Line::EntryBytes)));
    }
    return true;
}

// ---- The unit's SIP records ----------------------------------------------------------------

namespace {
// Guards the subscripts into the 253-slot address book, for both the reader and the writer below.
bool IsAddressBookIndex(int index) { return index >= 0 && index <= DLiteSip::LastAddressBookIndex; }
} // namespace

// On a bad index it returns false without a message and leaves entry and changed as they were.
// changed may be null when the caller needs only the entry.
bool TDLite::GetAddressBookEntry(int index, TDLite_SIP_Address_Entry& entry, bool* changed) const
{
    if (!IsAddressBookIndex(index))
        return false;
    entry = AddressBook[size_t(index)].Entry;
    if (changed)
        *changed = AddressBook[size_t(index)].Changed;
    return true;
}

bool TDLite::SetAddressBookEntry(int index, const TDLite_SIP_Address_Entry& entry)
{
    // Refusal is tested first, so a refused edit leaves the slot, the flags and the buttons alone.
    // The other setters begin the same way.
    if (RefuseEdit("SetAddressBookEntry"))
        return false;
    if (!IsAddressBookIndex(index)) {
        Console().AddError("SetAddressBookEntry on " + IPAddress() + ": entry " + QByteArray::number(index)
            + " is outside 0 to 252");
        return false;
    }
    // The slot is picked by index alone; entry.Index is stored as the caller gave it.
    AddressBook[size_t(index)].Entry = entry;
    // Changed marks this one slot, while AddressBookEdited below marks the book as a whole.
    AddressBook[size_t(index)].Changed = true;
    SetModified(true);
    AddressBookEdited = true;
    ShowEditButtons();
    return true;
}

bool TDLite::SetLocalSipUser(const TDLite_Local_SIP_User_Record& record)
{
    if (RefuseEdit("SetLocalSipUser"))
        return false;
    LocalSipUser = record;
    SetModified(true);
    LocalSipUserEdited = true;
    ShowEditButtons();
    return true;
}

bool TDLite::SetSipServer(const TDLite_SIP_Server_Address_Configuration& settings)
{
    if (RefuseEdit("SetSipServer"))
        return false;
    SipServer = settings;
    SetModified(true);
    SipServerEdited = true;
    ShowEditButtons();
    return true;
}

// The values are stored without a range check. One outside 0 to 65535 comes to light only when
// BuildPortRangeRecord returns an empty array.
bool TDLite::SetPortRanges(const TDLite_Port_Ranges& ranges)
{
    if (RefuseEdit("SetPortRanges"))
        return false;
    // The modified state is left alone.
    PortRanges = ranges;
    PortRangesEdited = true;
    ShowEditButtons();
    return true;
}

// Decodes straight into PortRanges, which a short block leaves untouched. Receipt is recorded only
// after a successful decode, and PortRangesEdited is not changed.
bool TDLite::DecodePortRanges(QByteArrayView wire)
{
    if (!TDLite_Port_Range_Record::Decode(wire, PortRanges))
        return false;
    RecordReceived(DLiteCards::IPSlot);
    return true;
}

// Unlike DecodePortRanges, this and DecodeSipLineStates record no receipt; the return value is the
// only sign of success.
bool TDLite::DecodeAlgorithmPreferences(QByteArrayView wire)
{
    return TDLite_Algorithm_Preference_Record::Decode(wire, AlgorithmPreferences);
}

bool TDLite::DecodeSipLineStates(QByteArrayView wire)
{
    return TDLite_SIP_Line_State_Record::Decode(wire, SipLineStates);
}

// The result carries the server password as text, so the bytes must not be dumped to the console
// or the log.
QByteArray TDLite::BuildSipServerRecord() const { return TDLite_SIP_Server_Record::Encode(SipServer); }

QByteArray TDLite::BuildPortRangeRecord(QByteArray* error) const
{
    return TDLite_Port_Range_Record::Encode(PortRanges, error);
}

QByteArray TDLite::BuildAlgorithmPreferenceRecord() const
{
    return TDLite_Algorithm_Preference_Record::Encode(AlgorithmPreferences);
}
