// Editing of the presets, the ISDN settings, the SIP settings, the panic
// dial table and the SIP route of a codec unit.
//
// Every settings edit copies its record afresh, changes one field and
// stores the record through its setter, so edits of different fields never
// undo each other. What is refused is refused here, whatever the window's
// controls allow: no record held, a received configuration being stored, a
// read-only user or view, a remote lock-out, a value outside its field.
// The SIP password is a secret: no line here names it.
#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "util/Console.h"

#include <limits>

namespace {

// These lengths count bytes, as QByteArray::left does. Text over its length is cut without a
// message, unlike a number that does not fit, which is refused.
constexpr int SipTextLength = 63;
constexpr int SipPasswordLength = 23;
constexpr int IsdnNumberLength = 32;

// A wire field keeps what fits; a value that does not is refused with a
// console line naming the field.
template <class Field>
bool Fits(qint64 value, Field& out, const char* field)
{
    // Both limits are widened to qint64 before the comparison, so nothing is narrowed until the
    // value is known to fit. For a quint16 field, 65535 passes, while 65536 and -1 are refused;
    // converted first, 65536 would have become 0. On refusal the output keeps its old value.
    if (value < qint64(std::numeric_limits<Field>::min()) || value > qint64(std::numeric_limits<Field>::max())) {
        Console().AddError(QByteArray("Range check error: ") + field + " value " + QByteArray::number(value)
            + " does not fit its setting; nothing was changed");
        return false;
    }
    out = Field(value);
    return true;
}

// "Auto" (any case, blanks around) reads as 0; else a whole number.
bool ReadAutoNumber(const QByteArray& text, qint64& value)
{
    const QByteArray t = text.trimmed();
    if (t.compare("Auto", Qt::CaseInsensitive) == 0) {
        value = 0;
        return true;
    }
    bool ok = false;
    // A text that is no whole number, the empty text included, leaves 0 in the value, which is
    // also what "Auto" gives. Callers must therefore test the answer before they use the value.
    value = t.toLongLong(&ok);
    return ok;
}

QByteArray RangeText(const char* field, const char* range) { return QByteArray(field) + " must be " + range + "."; }

} // namespace

// ---- The one edit of a record -------------------------------------------------------------------

namespace {

bool CodecCopy(const TCassedoTallisar& unit, TCassedoTallisar_CODEC_Configuration& r)
{
    // The answer is false when the unit has no codec record to copy. EditRecord then ends before
    // the edit runs, so no half-filled record can reach the setter.
    return unit.GetCodecConfiguration(r);
}
bool IPCardCopy(const TCassedoTallisar& unit, TCassedoTallisar_IP_Card_Configuration& r)
{
    return unit.GetIPCardConfiguration(r);
}
bool SipServerCopy(const TCassedoTallisar& unit, TCassedoTallisar_SIP_Server_Address_Configuration& r)
{
    // The comma expression drops whatever the getter gives and answers true, which fits this
    // getter to the signature EditRecord expects. An edit of this record is thus not refused for
    // want of a held record; the same goes for the local SIP user and the port ranges below.
    return (unit.GetSipServer(r), true);
}
bool LocalSipUserCopy(const TCassedoTallisar& unit, TCassedoTallisar_Local_SIP_Users& r)
{
    return (unit.GetLocalSipUserRecord(r), true);
}
bool PortRangesCopy(const TCassedoTallisar& unit, TCassedoTallisar_Port_Ranges& r)
{
    return (unit.GetPortRanges(r), true);
}

} // namespace

// The shared path of the settings edits: guards, fresh copy, change, setter. The loading test
// comes first, so controls being filled by the window end here quietly instead of drawing a
// read-only message for each control.
template <class Record>
bool TCassedoTallisar_Presets::EditRecord(const char* operation, bool (*get)(const TCassedoTallisar&, Record&),
    void (TCassedoTallisar::*set)(const Record&), const std::function<bool(Record&)>& edit)
{
    // The window fills its controls under the loading flag: their change
    // events then are no edits.
    if (m_unit.Configuration_Loading() || !PresetEditAllowed(operation))
        return false;
    // The edit works on this local copy. An edit that changes some fields and then answers false
    // leaves the unit's record as it was, because the copy is simply dropped.
    Record record;
    // The order matters: the edit runs on a copy that was really taken, and its own false, for
    // example from Fits, stops the store.
    if (!get(m_unit, record) || !edit(record))
        return false;
    (m_unit.*set)(record);
    // True means that the record was handed to the setter. The setter returns nothing, so an
    // outcome inside it does not show here.
    return true;
}

bool TCassedoTallisar_Presets::EditCodec(
    const char* operation, const std::function<bool(TCassedoTallisar_CODEC_Configuration&)>& edit)
{
    return EditRecord<TCassedoTallisar_CODEC_Configuration>(
        operation, &CodecCopy, &TCassedoTallisar::SetCodecConfiguration, edit);
}

bool TCassedoTallisar_Presets::EditIPCard(
    const char* operation, const std::function<bool(TCassedoTallisar_IP_Card_Configuration&)>& edit)
{
    return EditRecord<TCassedoTallisar_IP_Card_Configuration>(
        operation, &IPCardCopy, &TCassedoTallisar::SetIPCardConfiguration, edit);
}

bool TCassedoTallisar_Presets::EditSipServer(
    const char* operation, const std::function<bool(TCassedoTallisar_SIP_Server_Address_Configuration&)>& edit)
{
    return EditRecord<TCassedoTallisar_SIP_Server_Address_Configuration>(
        operation, &SipServerCopy, &TCassedoTallisar::SetSipServer, edit);
}

bool TCassedoTallisar_Presets::EditLocalSipUser(
    const char* operation, const std::function<bool(TCassedoTallisar_Local_SIP_Users&)>& edit)
{
    return EditRecord<TCassedoTallisar_Local_SIP_Users>(
        operation, &LocalSipUserCopy, &TCassedoTallisar::SetLocalSipUserRecord, edit);
}

bool TCassedoTallisar_Presets::EditPortRanges(
    const char* operation, const std::function<bool(TCassedoTallisar_Port_Ranges&)>& edit)
{
    return EditRecord<TCassedoTallisar_Port_Ranges>(operation, &PortRangesCopy, &TCassedoTallisar::SetPortRanges, edit);
}

// The setter's own rule: nothing while a received configuration is stored,
// in a read-only view (a console line) or without the window.
bool TCassedoTallisar_Presets::ChangeCodec(const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& change)
{
    TCassedoTallisar_CODEC_Configuration rec;
    if (!m_unit.GetCodecConfiguration(rec))
        return false;
    // The change runs before the refusal is worked out, so it also runs for an edit that will be
    // refused. It should touch nothing but the record it is given.
    change(rec);
    // The setter returns nothing, so the answer is worked out here from the conditions it applies.
    // If the setter's rule changes, this line must change with it, or callers are told of a store
    // that did not happen. The setter is called even when refused, which leaves any message to it.
    const bool refused = m_unit.Configuration_Loading() || m_unit.ReadOnlyView() || !m_unit.Viewing();
    m_unit.SetCodecConfiguration(rec);
    return !refused;
}

bool TCassedoTallisar_Presets::ChangeIPCard(const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& change)
{
    TCassedoTallisar_IP_Card_Configuration rec;
    if (!m_unit.GetIPCardConfiguration(rec))
        return false;
    change(rec);
    const bool refused = m_unit.Configuration_Loading() || m_unit.ReadOnlyView() || !m_unit.Viewing();
    m_unit.SetIPCardConfiguration(rec);
    return !refused;
}

bool TCassedoTallisar_Presets::ChangeMcu(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change)
{
    TCassedoTallisar_MCU_Configuration rec;
    if (!m_unit.GetMcuConfiguration(rec))
        return false;
    change(rec);
    // Unlike the codec and IP card edits, this one does not ask for Viewing: the MCU record can be
    // changed while the unit's window is not shown.
    const bool refused = m_unit.Configuration_Loading() || m_unit.ReadOnlyView();
    m_unit.SetMcuConfiguration(rec);
    return !refused;
}

// ---- The preset editors' records ------------------------------------------------------------------

bool TCassedoTallisar_Presets::EditorRefused() const
{
    // One test serves the three preset editors. Showing an IP profile therefore also holds back
    // edits of the speed dial and of the address book entry, not just those of the profile.
    return m_unit.Calls().ShowingIPProfile || !m_unit.ReadOnlyRefusal().isEmpty();
}

template <class Record>
bool TCassedoTallisar_Presets::EditorEdit(
    Record& record, const std::function<void(Record&)>& change, const std::function<void()>& tell)
{
    // The refusal is read before the unit is told, so nothing the unit does in that call can alter
    // the answer for this edit.
    const bool refused = EditorRefused();
    // The unit makes the entry its pending edit, or tells of a refusal on
    // the console.
    tell();
    if (refused)
        return false;
    // The record changes after the unit has been told. Code that reads the record during that call
    // still finds the values from before the edit.
    change(record);
    return true;
}

bool TCassedoTallisar_Presets::EditIPProfile(const std::function<void(TIPProfile&)>& change)
{
    return EditorEdit(m_ipProfileEdit, change, [this] { m_unit.Calls().IPProfileEdited(); });
}

void TCassedoTallisar_Presets::EditIPProfileAudioProfile(int number)
{
    // The same order as in EditorEdit, written out because the unit must be given the chosen
    // number: read the refusal, tell the unit, then change the record.
    const bool refused = EditorRefused();
    m_unit.Calls().IPProfileAudioProfileChanged(number);
    if (!refused)
        m_ipProfileEdit.AudioProfile = number;
}

bool TCassedoTallisar_Presets::EditSpeedDial(const std::function<void(TISDN_SpeedDial&)>& change)
{
    // The number is read when the unit is told, before the change runs. A change that alters
    // Number would leave the unit with the earlier number as its pending edit.
    return EditorEdit(m_speedDialEdit, change, [this] { m_unit.Calls().SpeedDialEdited(m_speedDialEdit.Number); });
}

int TCassedoTallisar_Presets::EditSpeedDialAudioProfile(int number)
{
    const bool refused = EditorRefused();
    // The unit is asked even when the edit is refused, and its channel count is returned either
    // way. The count is thus no sign that the record took the profile.
    const int channels = m_unit.Calls().SpeedDialAudioProfileChanged(number);
    if (!refused)
        m_speedDialEdit.AudioProfile = number;
    return channels;
}

void TCassedoTallisar_Presets::SelectAddressBookEntry(int index)
{
    TCassedoTallisar_SIP_Address_Book_Entry entry;
    // An entry that cannot be read gives an empty address, and the record still takes the index,
    // so the page can fill in an entry that holds nothing yet.
    const QByteArray address = m_unit.GetSipAddressBookEntry(index, entry) ? entry.Address : QByteArray();
    const qsizetype nul = address.indexOf('\0');
    m_addressBookEdit = TCassedoTallisar_SIP_Address_Book_Entry();
    m_addressBookEdit.Index = index;
    // With no NUL, indexOf gives -1 and the whole size counts: 80 bytes are cut to 64. With a NUL
    // at position 12, the first 12 bytes are kept and whatever follows it in the field is dropped.
    m_addressBookEdit.Address = address.left(qMin<qsizetype>(nul < 0 ? address.size() : nul, 64));
}

bool TCassedoTallisar_Presets::EditAddressBookEntry(
    const std::function<void(TCassedoTallisar_SIP_Address_Book_Entry&)>& change)
{
    return EditorEdit(
        m_addressBookEdit, change, [this] { m_unit.Calls().SipAddressBookEntryEdited(m_addressBookEdit.Index); });
}

bool TCassedoTallisar_Presets::PresetEditAllowed(const char* operation) const
{
    // The second check is reached when the first one passes, so a refused edit is reported by one
    // of them and not by both.
    if (m_unit.RefuseReadOnly(operation))
        return false;
    return !m_unit.RefuseReadOnlyAccess(operation);
}

// ---- ISDN Settings --------------------------------------------------------------------------------

bool TCassedoTallisar_Presets::EditIsdnFlag(TIsdnFlag flag, bool checked)
{
    const quint8 on = checked ? 1 : 0;
    return EditCodec("ISDN settings edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        switch (flag) {
        case TIsdnFlag::PanicDial: c.PanicDialEnabled = on; break;
        case TIsdnFlag::SpeedDialRedial: c.SpeedDialRedial = on; break;
        // The field holds the opposite of the check box: checked stores 1 - 1 = 0, unchecked
        // stores 1 - 0 = 1. Code that fills the check box from the record has to invert it in the
        // same way.
        case TIsdnFlag::Layer1TeiDrop: c.Layer1TeiDrop = quint8(1 - on); break;
        case TIsdnFlag::DataOverVoice: c.DataOverVoice = on; break;
        case TIsdnFlag::CallingOn: c.CallingOn = on; break;
        case TIsdnFlag::FixedIsdn: c.FixedIsdn = on; break;
        case TIsdnFlag::Diagnostics: c.IsdnDiagnosticsEnabled = on; break;
        }
        return true;
    });
}

bool TCassedoTallisar_Presets::EditDialTimeout(qint64 value)
{
    return EditCodec("ISDN dial time-out edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        // The time-out counts seconds: a negative one does not fit.
        if (value < 0) {
            // The range check against a throwaway unsigned variable produces the usual console
            // line and answers false: -1 lies below the quint32 minimum of 0. This holds whether
            // or not DialTimeout itself is signed, and the record's field is not touched.
            quint32 none = 0;
            return Fits(value, none, "Dial time-out");
        }
        return Fits(value, c.DialTimeout, "Dial time-out");
    });
}

bool TCassedoTallisar_Presets::EditIsdnNumber(int line, const QByteArray& number)
{
    if (line < 1 || line > 8) {
        Console().AddError("ISDN line number edit refused: there is no line " + QByteArray::number(line));
        return false;
    }
    return EditCodec("ISDN line number edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.IsdnNumbers[size_t(line - 1)] = number.left(IsdnNumberLength);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditIsdnSpid(int line, const QByteArray& spid)
{
    if (line < 1 || line > 8) {
        Console().AddError("ISDN SPID edit refused: there is no line " + QByteArray::number(line));
        return false;
    }
    const bool stored = EditCodec("ISDN SPID edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.IsdnSpids[size_t(line - 1)] = spid.left(IsdnNumberLength);
        return true;
    });
    // The flag is set after a successful store, so a refused edit does not announce a restart. It
    // is set even when the new SPID equals the old one, as the two are not compared.
    if (stored)
        m_unit.SpidChanged = true;
    return stored;
}

QList<TCassedoTallisar_Status::TIsdnChoice> TCassedoTallisar_Presets::IsdnNetworksFor(int countryCode) const
{
    // The choices are picked by position, so the order of IsdnSwitchTypes is part of this rule: 0
    // and 1 for the USA, 2 added on a Pellaro, 3 and 4 for the rest. Inserting an entry in front
    // of these would offer countries the wrong networks.
    const auto& all = TCassedoTallisar_Status::IsdnSwitchTypes();
    if (countryCode == UsaCountryCode) {
        QList<TCassedoTallisar_Status::TIsdnChoice> usa { all[0], all[1] };
        if (m_unit.QelUnitType() == utPellaro)
            usa.append(all[2]);
        return usa;
    }
    // Every code other than the USA's ends here, 0 for an unknown name included. The list is thus
    // not empty for any code, which EditIsdnCountry relies on when it takes the first entry.
    return { all[3], all[4] };
}

int TCassedoTallisar_Presets::IsdnCountryCode(const QByteArray& name)
{
    for (const TCassedoTallisar_Status::TIsdnChoice& country : TCassedoTallisar_Status::IsdnCountries())
        if (name == country.Name)
            return country.Code;
    return 0;
}

bool TCassedoTallisar_Presets::EditIsdnCountry(int countryCode)
{
    if (TCassedoTallisar_Status::IsdnChoiceIndex(TCassedoTallisar_Status::IsdnCountries(), countryCode) < 0) {
        Console().AddError("ISDN country edit refused: no country has the code " + QByteArray::number(countryCode));
        return false;
    }
    const int network = IsdnNetworksFor(countryCode).first().Code;
    // Country and network are stored in one edit, so the record does not pass through a state with
    // the new country and a network that belongs to the old one.
    return EditCodec("ISDN country edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.IsdnCountry = countryCode;
        c.IsdnNetwork = network;
        return true;
    });
}

bool TCassedoTallisar_Presets::EditIsdnNetwork(const QByteArray& name)
{
    // This stays the code when no name in the table matches, so an unknown name is stored as 13
    // and not refused.
    int code = 13;
    for (const TCassedoTallisar_Status::TIsdnChoice& network : TCassedoTallisar_Status::IsdnSwitchTypes())
        if (name == network.Name)
            code = network.Code;
    return EditCodec("ISDN network edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.IsdnNetwork = code;
        return true;
    });
}

bool TCassedoTallisar_Presets::EditRedialAttempts(int item)
{
    if (item < 0 || item > KeepTryingItem) {
        Console().AddError("Redial attempts edit refused: no choice " + QByteArray::number(item));
        return false;
    }
    return EditCodec("Redial attempts edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        // Item 0 stores 2 and item 4 stores 6. Item 5 needs its own case, as the sum would give 7
        // instead of the 255 that stands for trying on.
        c.RedialAttempts = quint16(item == KeepTryingItem ? KeepTryingAttempts : item + 2);
        return true;
    });
}

// ---- Panic dial ---------------------------------------------------------------------------------

bool TCassedoTallisar_Presets::EditPanicDialInterface(int row, int interfaceCode)
{
    if (row < 1 || row > PanicDialRows || interfaceCode < 0 || interfaceCode > 2) {
        Console().AddError("Panic dial edit refused: row " + QByteArray::number(row) + ", interface "
            + QByteArray::number(interfaceCode));
        return false;
    }
    return EditCodec("Panic dial edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.PanicDialInterface[size_t(row - 1)] = quint8(interfaceCode);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditPanicDialEntry(int row, int number)
{
    // The bound is the unit's own table size: with 100 entries, 0 to 99 pass. The row's interface
    // is not looked at, so the same bound holds for speed dials and IP profiles. The cast below
    // keeps the number whole as long as the table has no more than 256 entries.
    if (row < 1 || row > PanicDialRows || number < 0 || number >= m_unit.MaxSpeedDials()) {
        m_unit.Beep();
        Console().AddError("Panic dial edit refused: row " + QByteArray::number(row) + ", entry "
            + QByteArray::number(number) + " is outside the unit's table");
        return false;
    }
    return EditCodec("Panic dial edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.PanicDialEntry[size_t(row - 1)] = quint8(number);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditPanicDialMasterSlave(int row, int item)
{
    if (row < 1 || row > PanicDialRows || item < 0 || item > 1) {
        Console().AddError("Panic dial edit refused: row " + QByteArray::number(row) + ", master/slave "
            + QByteArray::number(item));
        return false;
    }
    return EditCodec("Panic dial edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.PanicDialMasterSlave[size_t(row - 1)] = quint8(item);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditPanicDialNumber(int number)
{
    if (number < 0 || number >= m_unit.MaxSpeedDials()) {
        m_unit.Beep();
        Console().AddError(
            "Panic dial edit refused: speed dial " + QByteArray::number(number) + " is outside the unit's table");
        return false;
    }
    return EditCodec("Panic dial edit", [&](TCassedoTallisar_CODEC_Configuration& c) {
        c.PanicDialNumber = quint8(number);
        return true;
    });
}

// ---- SIP Settings -------------------------------------------------------------------------------

bool TCassedoTallisar_Presets::EditPeerToPeer(bool on)
{
    return EditSipServer("SIP server edit", [&](TCassedoTallisar_SIP_Server_Address_Configuration& r) {
        r.PeerToPeer = on ? 1 : 0;
        return true;
    });
}

bool TCassedoTallisar_Presets::EditSipServerAddress(const QByteArray& text)
{
    return EditSipServer("SIP server edit", [&](TCassedoTallisar_SIP_Server_Address_Configuration& r) {
        r.ServerAddress = text.left(SipTextLength);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditSipReregTime(qint64 value)
{
    return EditIPCard("SIP re-registration time edit", [&](TCassedoTallisar_IP_Card_Configuration& r) {
        // The answer of Fits is the answer of the edit, so a value that does not fit ends
        // EditRecord before the setter is called.
        return Fits(value, r.SipReregTime, "SIP re-registration time");
    });
}

bool TCassedoTallisar_Presets::EditLocalSipUserName(const QByteArray& text)
{
    return EditLocalSipUser("Local SIP user edit", [&](TCassedoTallisar_Local_SIP_Users& r) {
        r.UserAddress = text.left(SipTextLength);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditLocalSipPassword(const QByteArray& text)
{
    // The operation name is what a refusal can report, so it names the setting and must not be
    // built from the text.
    return EditLocalSipUser("Local SIP password edit", [&](TCassedoTallisar_Local_SIP_Users& r) {
        r.Password = text.left(SipPasswordLength);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditPortRange(int which, qint64 value)
{
    // The count comes from the array type itself, so the test follows if the record gains or loses
    // bounds. An index outside it is refused without a console line.
    if (which < 0 || which >= int(std::tuple_size_v<TCassedoTallisar_Port_Ranges>))
        return false;
    return EditPortRanges("Port ranges edit", [&](TCassedoTallisar_Port_Ranges& r) {
        return Fits(value, r[size_t(which)], "SIP port range");
    });
}

// ---- SIP route ------------------------------------------------------------------------------------

bool TCassedoTallisar_Presets::EditSipIPPort(const QByteArray& text)
{
    qint64 value = 0;
    // A port that is no port number leaves the port as it was; the record
    // is still written back.
    const bool number = ReadAutoNumber(text, value) && value >= 0 && value <= 65535;
    return EditIPCard("SIP route edit", [&](TCassedoTallisar_IP_Card_Configuration& r) {
        if (number)
            r.SipIPPort = quint16(value);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditSipPacketSize(const QByteArray& text, QByteArray& shown, QByteArray& error)
{
    // The range text spells out the minimum by hand. Whoever changes MinimumSipPacketSize, or the
    // latency's minimum below, must change the text as well.
    return EditSipRaisedNumber(text, MinimumSipPacketSize, &TCassedoTallisar_IP_Card_Configuration::SipPacketSize,
        RangeText("The SIP packet size", "Auto or a number from 128 to 65535"), shown, error);
}

bool TCassedoTallisar_Presets::EditSipLatency(const QByteArray& text, QByteArray& shown, QByteArray& error)
{
    return EditSipRaisedNumber(text, MinimumSipLatency, &TCassedoTallisar_IP_Card_Configuration::SipLatency,
        RangeText("The SIP latency", "Auto or a number of milliseconds from 20 to 65535"), shown, error);
}

bool TCassedoTallisar_Presets::EditSipRaisedNumber(const QByteArray& text, int minimum,
    quint16 TCassedoTallisar_IP_Card_Configuration::*field, const QByteArray& range, QByteArray& shown,
    QByteArray& error)
{
    // Both outputs are emptied first, so a text left by an earlier call is not taken for this
    // one's. An empty Shown means that the number was not raised.
    shown.clear();
    error.clear();
    // Only "Auto" stores 0: a typed number below the minimum, 0 too, is
    // raised to it.
    qint64 value = 0;
    // Only the upper end is refused here. A negative number passes and is raised further down: a
    // latency of "-5" or "5" becomes 20, while "70000" gives the range error.
    if (!ReadAutoNumber(text, value) || value > 65535) {
        error = range;
        return false;
    }
    // ReadAutoNumber gives 0 for both "Auto" and "0", so the text has to be looked at again to
    // tell them apart: "Auto" stores 0, a typed "0" is raised.
    const bool automatic = text.trimmed().compare("Auto", Qt::CaseInsensitive) == 0;
    if (!automatic && value < minimum) {
        value = minimum;
        shown = QByteArray::number(value);
    }
    // The store can still be refused, for example for a read-only user. The answer is then false
    // with Error empty, and Shown may already hold the raised number.
    return EditIPCard("SIP route edit", [&](TCassedoTallisar_IP_Card_Configuration& r) {
        r.*field = quint16(value);
        return true;
    });
}

bool TCassedoTallisar_Presets::EditSipQos(const QByteArray& text, QByteArray& error)
{
    error.clear();
    bool ok = false;
    // The text is read directly and not through ReadAutoNumber, so "Auto" is refused here like
    // other text that is no number.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 255) {
        error = RangeText("The SIP QoS", "a number from 0 to 255");
        return false;
    }
    return EditIPCard("SIP route edit", [&](TCassedoTallisar_IP_Card_Configuration& r) {
        r.SipQos = quint8(value);
        return true;
    });
}

// ---- The preset editors -------------------------------------------------------------------------

TCassedoTallisar_Codec_Settings TCassedoTallisar_Presets::CodecSettingsOf(const TAudioProfile& profile)
{
    // Fields not assigned below keep what the structure starts with, so a field added to the audio
    // profile must be copied here too if the codec settings are to carry it.
    TCassedoTallisar_Codec_Settings s;
    s.Algorithm = profile.Algorithm;
    s.Rate = profile.Rate;
    s.MpegMode = profile.MpegMode;
    s.MpegRate = profile.MpegRate;
    s.Imux = profile.Imux;
    s.AutoSync = profile.AutoSync;
    return s;
}
