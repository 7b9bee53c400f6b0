// The SIP services of a codec unit: the SIP operations the SIP windows use,
// the writes that go to the unit at once (alarm categories, the dial audio
// profile, the SIP settings update, SIP listen and dial), built from the
// records the unit last sent, and the window's algorithm preference list.
#include "cassedo_tallisar/CassedoTallisar_Sip.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "base/Unit_Hourglass.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "sip/Sip_Window_Rules.h"

#include <algorithm>

namespace {

constexpr int AddressLength = 63;  // the 64-byte text fields keep a NUL
constexpr int PasswordLength = 23;
constexpr int AlarmCodesPerList = 20;
constexpr const char* SettingsUpdateOperation = "SIP settings update";
constexpr const char* PreferenceChange = "Algorithm preference change";
constexpr const char* BusyText = "Another transfer to this unit is still running. Please try again when it has finished.";

using TSend = TCassedoTallisar_Send;

// A text field of the unit: up to the first NUL, at most 64 characters.
QByteArray SipFieldText(const QByteArray& text)
{
    const qsizetype nul = text.indexOf('\0');
    // With no NUL, indexOf gives -1 and the whole size counts. A 70-character text without a NUL
    // comes back as 64 characters; callers that store an address cut it to 63 afterwards, so that
    // a NUL still fits.
    return text.left(qMin<qsizetype>(nul < 0 ? text.size() : nul, AddressLength + 1));
}

// Takes both ends of the range as valid and throws ERangeError outside it. Callers run it ahead of
// their narrowing casts: 65536 cast to uint16_t would become 0 and be stored without notice.
void CheckFits(qint64 value, qint64 maximum, const char* what)
{
    if (value < 0 || value > maximum)
        throw ERangeError(QByteArray(what).append(" out of range").constData());
}

// Call-state word 2 of a line without a call.
bool NoCallInProgress(int32_t word2)
{
    return word2 == 1 || word2 == 2 || word2 == 17;
}

// Raises ESipError unless the send went; What names the record.
void RequireSent(TSend result, const QByteArray& what)
{
    // Every result but Sent raises the same text, whether the record was refused by its builder,
    // could not be read afresh or found the unit busy.
    if (result != TSend::Sent)
        throw ESipError(("The SIP settings were not all sent: " + what + " could not be sent to the unit.").constData());
}

// The unit's copy of Slot's record holds the record as the program last
// wrote it: when it is from before the program's last write of the record
// (a commit, a restore of the factory defaults) or none came yet, the
// record is read again and waited for (ReadCurrentRecords: Current, or
// NoAnswer, or Busy when another road of the unit waits for its records).
template <class Record>
TAbstractQelUnit::TRecordRead ReadCurrentCopy(TCassedoTallisar& unit, int slot, const TReceivedRecord<Record>& received)
{
    // The write count is asked for at each call and received is held by reference, so the same
    // test serves for the first look and as the condition handed to ReadCurrentRecords, even if a
    // write or a reply comes in between.
    const auto current = [&] { return received.Current(unit.RecordWrites(slot)); };
    return current() ? TAbstractQelUnit::TRecordRead::Current : unit.ReadCurrentRecords({ slot }, current);
}

// What (to the unit) is not sent, as the read of its record ended: the
// console says why, and the result tells the caller whether the operator is
// told (NoCurrentRecord) or not (RecordBusy: the other road goes on).
TSend NotSent(const TCassedoTallisar& unit, const char* what, TAbstractQelUnit::TRecordRead read)
{
    unit.TellRecordsNotRead(what, read);
    return read == TAbstractQelUnit::TRecordRead::Busy ? TSend::RecordBusy : TSend::NoCurrentRecord;
}

// Sends the record the unit last sent with Change made to it; once sent,
// that copy (current with the write just sent) and the held record (the
// operator's other edits kept) take the change. A copy from before the
// program's last write of the record (a commit meanwhile) would put back
// what that write changed: the record is read again and waited for first.
template <class Record, class Build, class SendRecord>
TSend SendChangedRecord(TCassedoTallisar& unit, int slot, TReceivedRecord<Record>& received,
    TCassedoTallisar_Record_Holder<Record>& held, const std::function<void(Record&)>& change, const char* what,
    Build build, SendRecord send)
{
    // A record the unit has not sent at all ends in RangeError, not NoCurrentRecord, so
    // TellNoCurrentRecord shows no message for it; the console line is the one trace. Callers that
    // want to tell the operator check for the record first.
    if (!received.Held()) {
        Console().AddError(QByteArray(what) + " to " + unit.IPAddress() + " not sent: the unit has not sent its own yet");
        return TSend::RangeError;
    }
    // This may wait for a reply, so received must not be copied before it; the copy below then
    // starts from the record that has just come in.
    if (const auto read = ReadCurrentCopy(unit, slot, received); read != TAbstractQelUnit::TRecordRead::Current)
        return NotSent(unit, what, read);
    // Change is applied to two records: to the unit's own copy, which is sent, and later to the
    // held one. It must therefore set plain values that suit both. Example: the unit has
    // PrimaryMode 3 and AudioProfile 1, the operator has edited AudioProfile to 5, and the change
    // sets PrimaryMode 4. The unit is sent 4 and 1, while the held record becomes 4 and 5, the 5
    // still unsent.
    Record out = *received.Get();
    change(out);
    QByteArray record;
    if (!build(out, record))
        return TSend::RangeError;
    // Up to here neither copy has been touched, so a failed build or send leaves both as they
    // were. The result is kept in a variable so that the buffer can be overwritten on success and
    // failure alike.
    const TSend result = send(record);
    record.fill('\0'); // the MCU record carries the SNMP communities
    if (result != TSend::Sent)
        return result;
    // The held record is taken after the wait and the send, so edits stored in the meantime are
    // kept. If none is held, the record just sent takes its place.
    const std::shared_ptr<const Record> shown = held.Shared();
    Record kept = shown ? *shown : out;
    change(kept);
    held.Replace(std::move(kept));
    // RecordWrites is asked after the send, so the copy is marked with the count as it stands now.
    // With an earlier count, the next change would take this copy for outdated and read the record
    // again.
    received.Replace(std::move(out), unit.RecordWrites(slot));
    return result;
}

} // namespace

// ---- Records sent with one change ------------------------------------------------------

TCassedoTallisar_Send TCassedoTallisar::SendMcuChange(
    const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change)
{
    return SendChangedRecord(
        *this, McuSlot, m_receivedMcu, m_mcu, change, "MCU configuration",
        [this](const TCassedoTallisar_MCU_Configuration& m, QByteArray& r) { return Messages().BuildMcuRecord(m, r); },
        [this](const QByteArray& r) { return Messages().SendMcuConfiguration(McuSlot, r); });
}

// The IP card counterpart of SendMcuChange: the same steps on the unit's IP card copies. Fields
// the operator has edited but that change does not set stay unsent.
TCassedoTallisar_Send TCassedoTallisar_Sip::SendIPCardChange(
    const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& change)
{
    return SendChangedRecord(
        m_unit, TCassedoTallisar::IPCardSlot, m_unit.m_receivedIPCard, m_unit.m_ipCard, change,
        "IP card configuration",
        [this](const TCassedoTallisar_IP_Card_Configuration& c, QByteArray& r) {
            return m_unit.Messages().BuildIPCardRecord(c, r);
        },
        [this](const QByteArray& r) {
            return m_unit.Messages().SendIPCardConfiguration(TCassedoTallisar::IPCardSlot, r);
        });
}

// Makes sure that the held MCU record, the one windows edit, matches the latest record change of
// the slot. Nothing is sent: Sent here means that the held record can be used, and the other
// results are those of NotSent.
TCassedoTallisar_Send TCassedoTallisar::ReadCurrentMcu(const char* what)
{
    const auto current = [this] { return HasMcuConfiguration() && m_heldMcuChanges == RecordReads().Changes(McuSlot); };
    if (current())
        return TSend::Sent;
    TRecordRead read = ReadCurrentCopy(*this, McuSlot, m_receivedMcu);
    // The received copy can be current while the held record still carries an older change mark.
    // That counts as no answer, because the caller is going to work with the held record.
    if (read == TRecordRead::Current && !current())
        read = TRecordRead::NoAnswer;
    return read == TRecordRead::Current ? TSend::Sent : NotSent(*this, what, read);
}

// Returns true for NoCurrentRecord alone, so a caller can tell this case from other failures.
// RecordBusy and the rest give false without a message.
bool TCassedoTallisar::TellNoCurrentRecord(TCassedoTallisar_Send result)
{
    if (result != TSend::NoCurrentRecord)
        return false;
    // While the unit is being destroyed the operator is not disturbed, but the result is still
    // true.
    if (!Destroying()) {
        Beep();
        ShowMessage(NoCurrentRecordText);
    }
    return true;
}

// An empty result means that changes are allowed. A lock-out is looked at before read-only access,
// so a user to whom both apply is told about the lock.
QByteArray TCassedoTallisar::ReadOnlyRefusal() const
{
    if (LockStands()) {
        if (LockedByMachine().isEmpty())
            return LockOutAnonymousText;
        // Both placeholders are replaced as one piece, together with the backslash between them:
        // machine STUDIO1 and user operator give STUDIO1\operator. The text in LockOutText must
        // keep the two placeholders joined in this form.
        return QByteArray(LockOutText).replace("%s\\%s", LockedByMachine() + '\\' + LockedByUser());
    }
    if (ReadOnlyAccess() || ReadOnlyView())
        return SipReadOnlyText;
    return {};
}

namespace {

// A console line for an operation a read-only user or a lock-out refuses.
bool Refused(const TCassedoTallisar& unit, const QByteArray& refusal, const char* operation)
{
    if (refusal.isEmpty())
        return false;
    Console().AddWarning(QByteArray(operation) + " to " + unit.IPAddress() + " refused: " + refusal);
    return true;
}

} // namespace

// Puts the three lists into the unit's MCU record and sends it at once. True means that the record
// went out; a refusal, a short list or a failed send gives false.
bool TCassedoTallisar::SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major,
    const QByteArray& minor)
{
    constexpr const char* operation = "Alarm category update";
    if (Refused(*this, ReadOnlyRefusal(), operation))
        return false;
    // Checked here because SendMcuChange would report a record that never came on the console
    // alone; this way the operator gets a message.
    if (!m_receivedMcu.Held()) {
        ShowMessage(TCassedoTallisar_Sip::UnitGoneText);
        return false;
    }
    // The change below reads positions 0 to 19 of each list, so 19 codes are refused before
    // anything is sent. A longer list is accepted and its codes from position 20 on are ignored.
    for (const QByteArray* list : { &critical, &major, &minor }) {
        if (list->size() < AlarmCodesPerList) {
            Console().AddError(QByteArray(operation) + " to " + IPAddress() + " refused: a list holds "
                + QByteArray::number(list->size()) + " codes, not " + QByteArray::number(AlarmCodesPerList));
            return false;
        }
    }
    const TUnitHourglassScope hourglass;
    // The lists are captured by reference, which holds because SendMcuChange runs the change
    // before it returns, once for the sent record and once for the held one.
    const TSend sent = SendMcuChange([&](TCassedoTallisar_MCU_Configuration& m) {
        for (int p = 0; p < AlarmCodesPerList; ++p) {
            m.CriticalAlarmCodes[size_t(p)] = uint8_t(critical.at(p));
            m.MajorAlarmCodes[size_t(p)] = uint8_t(major.at(p));
            m.MinorAlarmCodes[size_t(p)] = uint8_t(minor.at(p));
        }
    });
    if (sent != TSend::Sent) {
        TellNoCurrentRecord(sent);
        return false;
    }
    Pump(10, 91);
    return true;
}

// False is returned only when the unit's current record could not be had. A number out of range, a
// missing record, a PrimaryMode other than 3, a read-only refusal and other send failures all give
// true, so true does not prove that the profile was sent.
bool TCassedoTallisar_Sip::ApplyDialAudioProfile(int number)
{
    // The mode is taken from the record the unit itself sent, so an unsent change of PrimaryMode
    // in a window has no influence here.
    const TCassedoTallisar_MCU_Configuration* unitsOwn = m_unit.ReceivedMcuConfiguration();
    if (number < 0 || number >= TCassedoTallisar::AudioProfileCount || !unitsOwn || unitsOwn->PrimaryMode != 3)
        return true;
    if (Refused(m_unit, m_unit.ReadOnlyRefusal(), "Dial audio profile"))
        return true;
    return !m_unit.TellNoCurrentRecord(
        m_unit.SendMcuChange([number](TCassedoTallisar_MCU_Configuration& m) { m.AudioProfile = uint8_t(number); }));
}

// ---- Small queries ------------------------------------------------------------------------

bool TCassedoTallisar_Sip::HasSlotRecord(int slot) const
{
    switch (slot) {
    case TCassedoTallisar::CodecSlot: return m_unit.HasCodecConfiguration();
    case TCassedoTallisar::AuxSlot: return m_unit.HasAuxConfiguration();
    case TCassedoTallisar::IPCardSlot: return m_unit.HasIPCardConfiguration();
    case TCassedoTallisar::McuSlot: return m_unit.HasMcuConfiguration();
    default: return false;
    }
}

// Sets both profile fields to the same number in a copy of the MCU configuration and hands the
// whole record back. A number out of range, or a unit without an MCU configuration, changes
// nothing.
void TCassedoTallisar_Sip::SetX21ProfileForCall(int profile)
{
    TCassedoTallisar_MCU_Configuration m;
    if (profile < 0 || profile >= TCassedoTallisar::AudioProfileCount || !m_unit.GetMcuConfiguration(m))
        return;
    m.AudioProfile = uint8_t(profile);
    m.X21AudioProfile = uint8_t(profile);
    m_unit.SetMcuConfiguration(m);
}

int TCassedoTallisar_Sip::CountSpeedDialsUsingAudioProfile(int profile) const
{
    if (profile < 0 || profile >= TCassedoTallisar::AudioProfileCount)
        return 0;
    int count = 0;
    for (int j = 0; j < m_unit.MaxSpeedDials(); ++j) {
        const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(j);
        // An entry counts only if it has a name and its Number equals its own position. A named
        // entry at position 5 with Number 0 is passed over even when its AudioProfile matches.
        count += !dial->Name.isEmpty() && dial->Number == j && dial->AudioProfile == profile ? 1 : 0;
    }
    return count;
}

// ---- The window's algorithm preference list --------------------------------------------------

void TCassedoTallisar_Sip::RefreshAlgorithmPreferenceList()
{
    // The list is reloaded before the view is looked for, so AlgorithmPreferenceList follows the
    // unit's entries even when no window is open. The options read further down serve only to put
    // each entry into words.
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    ICassedoTallisar_View* view = m_unit.FamilyView();
    if (!view)
        return;
    TAlgoPrefCollection options;
    m_unit.GetAlgorithmOptions(options);
    QList<QByteArray> lines;
    for (int i = 0; i < AlgorithmPreferenceList.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* p = AlgorithmPreferenceList.Items(i);
        lines.append(options.GetDescription(p->Algorithm, p->ChannelMode, p->SamplingRate, p->BitRate));
    }
    view->ShowAlgorithmPreferences(lines);
}

// SetAlgorithmPreferences throws on a value out of range or a read-only user, and then the unit is
// not marked as modified. Nothing is sent from here; ApplySipSettings sends the entries.
void TCassedoTallisar_Sip::StoreAlgorithmPreferenceList()
{
    SetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    m_unit.SetModified(true);
}

// Appends the operator's choice to the list. A full list is refused before the dialog opens, so
// that no choice is made in vain; a cancelled dialog or a missing view leaves the entries alone.
void TCassedoTallisar_Sip::AddAlgorithmPreference()
{
    RefuseReadOnly(PreferenceChange);
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    if (AlgorithmPreferenceList.Count() >= TCassedoTallisar::AlgorithmPreferenceCount)
        throw ESipError(MaxPreferencesText);
    ICassedoTallisar_View* view = m_unit.FamilyView();
    if (!view)
        return;
    TAlgoPrefCollection options;
    m_unit.GetAlgorithmOptions(options);
    TAlgoPrefSelectedAlgorithmItem choice;
    if (!view->ChooseAlgorithmPreference(options, AlgorithmPreferenceList, choice))
        return;
    // The dialog let replies in: start again from the unit's entries.
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    // The reloaded list may have become full while the dialog was open. Without this second check
    // a ninth entry would be added and then be refused by SetAlgorithmPreferences with a range
    // error instead of this text.
    if (AlgorithmPreferenceList.Count() >= TCassedoTallisar::AlgorithmPreferenceCount)
        throw ESipError(MaxPreferencesText);
    AlgorithmPreferenceList.Add()->Assign(choice);
    StoreAlgorithmPreferenceList();
    RefreshAlgorithmPreferenceList();
}

// Deletes the selected lines and returns the line to select next, or -1 once the list is empty.
// Lines outside the list are skipped; if none is valid, the passed index is kept, limited to the
// last line.
int TCassedoTallisar_Sip::DeleteAlgorithmPreferences(int index, const QList<int>& selectedLines)
{
    RefuseReadOnly(PreferenceChange);
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    QList<int> lines = selectedLines;
    std::sort(lines.begin(), lines.end(), std::greater<int>());
    // std::unique removes only neighbouring duplicates, so it needs the sorted list. A line given
    // twice would otherwise take the entry that moved into its place as well.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (int line : lines) {
        if (line < 0 || line >= AlgorithmPreferenceList.Count())
            continue;
        AlgorithmPreferenceList.Delete(line);
        index = line;
    }
    StoreAlgorithmPreferenceList();
    index = qMin(index, AlgorithmPreferenceList.Count() - 1);
    RefreshAlgorithmPreferenceList();
    if (ICassedoTallisar_View* view = m_unit.FamilyView())
        view->SelectAlgorithmPreference(index);
    return index;
}

void TCassedoTallisar_Sip::DemoteAlgorithmPreference(int index)
{
    RefuseReadOnly(PreferenceChange);
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    // The last line has nothing below it to change places with, so it is left alone, as is an
    // index outside the list.
    if (index < 0 || index >= AlgorithmPreferenceList.Count() - 1)
        return;
    // The copy is inserted behind the next line and the original deleted afterwards. For A B C D
    // and index 1 this gives A B C B D, then A C B D. The insertion lies behind index, so the
    // source keeps its position.
    AlgorithmPreferenceList.Insert(index + 2)->Assign(*AlgorithmPreferenceList.Items(index));
    AlgorithmPreferenceList.Delete(index);
    StoreAlgorithmPreferenceList();
    RefreshAlgorithmPreferenceList();
    if (ICassedoTallisar_View* view = m_unit.FamilyView())
        view->SelectAlgorithmPreference(index + 1);
}

void TCassedoTallisar_Sip::PromoteAlgorithmPreference(int index)
{
    RefuseReadOnly(PreferenceChange);
    GetAlgorithmPreferences(TCassedoTallisar::IPCardSlot, 1, AlgorithmPreferenceList);
    if (index <= 0 || index >= AlgorithmPreferenceList.Count())
        return;
    AlgorithmPreferenceList.Insert(index - 1)->Assign(*AlgorithmPreferenceList.Items(index + 1));
    AlgorithmPreferenceList.Delete(index + 1);
    StoreAlgorithmPreferenceList();
    RefreshAlgorithmPreferenceList();
    if (ICassedoTallisar_View* view = m_unit.FamilyView())
        view->SelectAlgorithmPreference(index - 1);
}

// ---- The SIP operations ----------------------------------------------------------------------

void TCassedoTallisar_Sip::RefuseReadOnly(const char* operation) const
{
    // Callers place this ahead of their first change, so a refusal leaves the unit's data as it
    // was. Refused writes the console line, and the same text then goes to the caller as an
    // ESipError.
    const QByteArray refusal = m_unit.ReadOnlyRefusal();
    if (Refused(m_unit, refusal, operation))
        throw ESipError(refusal.constData());
}

void TCassedoTallisar_Sip::GetSipAddressBook(int, QList<TSipAddressBookEntry>& book)
{
    book.clear();
    for (const TCassedoTallisar_SIP_Address_Book_Entry& e : m_unit.SipAddressBook())
        book.append({ SipFieldText(e.Address), e.Modified != 0, false });
}

// Stores the addresses and marks the changed ones; ApplySipSettings sends them later. Entries
// beyond the size of the unit's book are dropped, and a shorter list leaves the rest of the book
// alone.
void TCassedoTallisar_Sip::SetSipAddressBook(int, const QList<TSipAddressBookEntry>& book)
{
    RefuseReadOnly("SIP address book change");
    auto& stored = m_unit.m_sipAddressBook;
    const int n = qMin(int(book.size()), TCassedoTallisar::SipAddressBookSize);
    for (int i = 0; i < n; ++i) {
        const QByteArray address = SipFieldText(book.at(i).Address).left(AddressLength);
        TCassedoTallisar_SIP_Address_Book_Entry& e = stored[size_t(i)];
        // An unchanged address keeps its mark as it is: a clean entry is not sent needlessly, and
        // one still waiting to be sent stays marked. The stored text is compared up to its first
        // NUL, so bytes behind it do not count as a change.
        if (address == SipFieldText(e.Address))
            continue;
        e.Address = address;
        e.Modified = 1;
    }
}

void TCassedoTallisar_Sip::GetSipLocalUsers(int, QList<TSipLocalUser>& users)
{
    const TCassedoTallisar_Local_SIP_Users& u = m_unit.m_localSipUsers;
    users = { { SipFieldText(u.UserAddress), SipFieldText(u.Password).left(PasswordLength) } };
}

// The unit's record has room for one user, so only the first of the list is stored. An empty list
// does not clear the stored user.
void TCassedoTallisar_Sip::SetSipLocalUsers(int, const QList<TSipLocalUser>& users)
{
    RefuseReadOnly("Local SIP user change");
    if (users.isEmpty())
        return;
    TCassedoTallisar_Local_SIP_Users& u = m_unit.m_localSipUsers;
    u.UserAddress = SipFieldText(users.first().Address).left(AddressLength);
    u.Password = SipFieldText(users.first().Password).left(PasswordLength);
}

void TCassedoTallisar_Sip::GetSipServerSettings(int, QByteArray& address, bool& peerToPeer, QByteArray& second)
{
    // The unit keeps no server password: its third value is the server's
    // second address.
    const TCassedoTallisar_SIP_Server_Address_Configuration& s = m_unit.m_sipServer;
    address = SipFieldText(s.ServerAddress);
    peerToPeer = s.PeerToPeer != 0;
    second = SipFieldText(s.SecondAddress);
}

// Changes the stored server record only. Its second address cannot be set here and stays as it
// was, and the record goes out with ApplySipSettings.
void TCassedoTallisar_Sip::SetSipServerSettings(int, const QByteArray& address, bool peerToPeer)
{
    RefuseReadOnly("SIP server change");
    TCassedoTallisar_SIP_Server_Address_Configuration& s = m_unit.m_sipServer;
    s.ServerAddress = SipFieldText(address).left(AddressLength);
    s.PeerToPeer = peerToPeer ? 1 : 0;
}

void TCassedoTallisar_Sip::GetRtpPortRanges(int, TRtpPortRanges& ranges)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        ranges[i] = m_unit.m_portRanges[i];
}

void TCassedoTallisar_Sip::SetRtpPortRanges(int, const TRtpPortRanges& ranges)
{
    // Every port is checked before one is stored, so a bad value cannot leave a half-changed set
    // of ranges.
    for (int port : ranges)
        CheckFits(port, 65535, "RTP port");
    RefuseReadOnly("RTP port range change");
    for (size_t i = 0; i < ranges.size(); ++i)
        m_unit.m_portRanges[i] = ranges[i];
}

// The four card values come from the held IP card record, with the operator's unsent edits in it.
// Without a record they are 0, which a caller cannot tell from a real 0; ApplySipSettings
// therefore checks for the record itself.
void TCassedoTallisar_Sip::GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort)
{
    ttl = SipTtl;
    const TCassedoTallisar_IP_Card_Configuration* c = m_unit.IPCardConfiguration();
    latency = c ? c->SipLatency : 0;
    qos = c ? c->SipQos : 0;
    packetSize = c ? c->SipPacketSize : 0;
    ipPort = c ? c->SipIPPort : 0;
}

// Changes the held IP card record only; the unit learns of it through ApplySipSettings. The first
// argument is not used.
void TCassedoTallisar_Sip::SetSipRouteSettings(int, int latency, int qos, int packetSize, int ipPort)
{
    CheckFits(latency, 65535, "SIP latency");
    CheckFits(qos, 255, "SIP QoS");
    CheckFits(packetSize, 65535, "SIP packet size");
    CheckFits(ipPort, 65535, "SIP IP port");
    RefuseReadOnly("SIP route change");
    const std::shared_ptr<const TCassedoTallisar_IP_Card_Configuration> held = m_unit.m_ipCard.Shared();
    if (!held) {
        Console().AddWarning("SIP route settings of " + m_unit.IPAddress()
            + " not stored: the unit has not sent its IP card configuration");
        return;
    }
    // The shared record is const, so a copy is changed and put in its place. Whoever still holds
    // the old pointer keeps a consistent record.
    TCassedoTallisar_IP_Card_Configuration c = *held;
    c.SipLatency = uint16_t(latency);
    c.SipQos = uint8_t(qos);
    c.SipPacketSize = uint16_t(packetSize);
    c.SipIPPort = uint16_t(ipPort);
    m_unit.m_ipCard.Replace(std::move(c));
}

void TCassedoTallisar_Sip::GetAlgorithmOptions(TAlgoPrefCollection& options)
{
    m_unit.GetAlgorithmOptions(options);
}

void TCassedoTallisar_Sip::GetAlgorithmPreferences(int, int, TAlgoPrefSelectedAlgorithmCollection& list)
{
    list.Clear();
    for (const TCassedoTallisar_Algorithm_Preference& e : m_unit.AlgorithmPreferences()) {
        if (e.Used != 1)
            continue;
        TAlgoPrefSelectedAlgorithmItem* item = list.Add();
        item->Algorithm = e.Algorithm;
        item->BitRate = e.BitRate;
        item->SamplingRate = e.SamplingValue;
        item->ChannelMode = e.ChannelMode;
    }
}

void TCassedoTallisar_Sip::SetAlgorithmPreferences(int, int, const TAlgoPrefSelectedAlgorithmCollection& list)
{
    if (list.Count() > TCassedoTallisar::AlgorithmPreferenceCount)
        throw ERangeError("More than 8 algorithm preferences");
    // Checked before anything is written, so a refused list leaves the old one.
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        CheckFits(item->Algorithm, 255, "Preference algorithm");
        CheckFits(item->BitRate, 65535, "Preference bit rate");
        CheckFits(item->SamplingRate, 255, "Preference sampling value");
        CheckFits(item->ChannelMode, 255, "Preference channel mode");
    }
    RefuseReadOnly(PreferenceChange);
    // All entries start out as zero, so those behind the end of the list are marked unused. Three
    // preferences fill entries 0 to 2 with Used 1, and old values in 3 to 7 are cleared.
    std::array<TCassedoTallisar_Algorithm_Preference, TCassedoTallisar::AlgorithmPreferenceCount> entries {};
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        entries[size_t(i)] = { 1, uint8_t(item->Algorithm), uint16_t(item->BitRate), uint8_t(item->SamplingRate),
            uint8_t(item->ChannelMode) };
    }
    m_unit.SetAlgorithmPreferenceEntries(entries);
    m_unit.AlgorithmPreferencesModified = true;
}

bool TCassedoTallisar_Sip::IsSipServerConfigured(int)
{
    return m_unit.IsSipServerConfigured();
}

bool TCassedoTallisar_Sip::IsSipAddressBookConfigured(int)
{
    return m_unit.IsSipAddressBookConfigured();
}

bool TCassedoTallisar_Sip::IsAlgorithmPreferenceConfigured(int, int)
{
    return m_unit.IsAlgorithmPreferenceConfigured();
}

bool TCassedoTallisar_Sip::IsLocalSipUserConfigured(int, int)
{
    return m_unit.IsLocalSipUserConfigured();
}

// Sends the stored SIP data record by record, then switches the unit to SIP mode and sends the
// route settings. A send that fails throws, while a false from Pump ends the update with false.
// Records already sent are not taken back in either case.
bool TCassedoTallisar_Sip::ApplySipSettings(int card)
{
    RefuseReadOnly(SettingsUpdateOperation);
    if (m_unit.IsSipCallStateSet())
        throw ESipError(SipCallInProgressText);
    // The guard lives until the function returns, so the update counts as one operation across all
    // its Pump calls and another one cannot start between two records.
    platform::TOperationGuard guard(&m_unit, SettingsUpdateOperation);
    if (!guard.Acquired())
        throw ESipError(BusyText);
    const TUnitHourglassScope hourglass;
    constexpr int slot = TCassedoTallisar::IPCardSlot;
    QByteArray record;

    m_unit.Messages().BuildSipServerRecord(card, record);
    // An empty record is the builder's sign of failure. It is turned into RangeError here, so that
    // nothing is sent and RequireSent names the record.
    RequireSent(record.isEmpty() ? TSend::RangeError : m_unit.Messages().SendSipServer(card, record), "the SIP server");
    if (!m_unit.Pump(1, 50))
        return false;
    m_unit.Messages().BuildLocalSipUsersRecord(record);
    // The result is kept and checked only after the buffer has been overwritten, because
    // RequireSent may throw and would leave the password in memory.
    const TSend users = m_unit.Messages().SendLocalSipUsers(slot, record);
    record.fill('\0'); // the local user's password
    RequireSent(users, "the local SIP user");
    if (!m_unit.Pump(1, 50))
        return false;
    for (int entry = 0; entry <= CassedoTallisarRecords::LastAddressBookEntry; ++entry) {
        TCassedoTallisar_SIP_Address_Book_Entry& e = m_unit.m_sipAddressBook[size_t(entry)];
        if (!e.Modified)
            continue;
        RequireSent(
            m_unit.Messages().SendSipAddressBookEntry(entry), "SIP address book entry " + QByteArray::number(entry));
        // The mark is taken off only once the entry has been sent. If a later one fails, the
        // entries already sent are clean and the next update carries on with those still marked.
        e.Modified = 0;
        if (!m_unit.Pump(1, 50))
            return false;
    }
    m_unit.Messages().BuildPortRangesRecord(slot, record);
    RequireSent(
        record.isEmpty() ? TSend::RangeError : m_unit.Messages().SendPortRanges(slot, record), "the RTP port ranges");
    if (!m_unit.Pump(10, 10))
        return false;
    m_unit.Messages().BuildAlgorithmPreferencesRecord(slot, record);
    RequireSent(m_unit.Messages().SendAlgorithmPreferences(slot, record), "the algorithm preferences");
    if (!m_unit.Pump(10, 10))
        return false;
    m_unit.AlgorithmPreferencesModified = false;

    // The unit always leaves this update in SIP mode.
    RequireSent(m_unit.SendMcuChange([](TCassedoTallisar_MCU_Configuration& m) { m.PrimaryMode = 4; }),
        "the MCU configuration");
    if (!m_unit.Pump(1, 100))
        return false;
    int ttl, latency, qos, packetSize, ipPort;
    GetSipRouteSettings(ttl, latency, qos, packetSize, ipPort);
    // Without a held record GetSipRouteSettings gives zeros. The change then leaves the record
    // alone, so the unit gets its own route values back and not four zeros.
    const bool routeHeld = m_unit.IPCardConfiguration() != nullptr;
    // SendIPCardChange starts from the unit's own copy, which lacks the operator's edits, so the
    // route values are carried over from the held record by hand. Other unsent edits of the IP
    // card are not sent by this.
    RequireSent(SendIPCardChange([&](TCassedoTallisar_IP_Card_Configuration& c) {
        if (!routeHeld)
            return;
        c.SipLatency = uint16_t(latency);
        c.SipQos = uint8_t(qos);
        c.SipPacketSize = uint16_t(packetSize);
        c.SipIPPort = uint16_t(ipPort);
    }),
        "the IP card configuration");
    if (!m_unit.Pump(1, 1000))
        return false;
    // Asked for last, after the wait that follows the IP card record, so that the request does not
    // run ahead of the changes.
    m_unit.RequestSlotConfiguration(slot);
    return true;
}

// The result is the address book entry set as destination. 0 can mean entry 0 as well as no IP
// card configuration.
int TCassedoTallisar_Sip::GetSipStreamId(int, int)
{
    const TCassedoTallisar_IP_Card_Configuration* c = m_unit.IPCardConfiguration();
    return c ? c->SipDestinations[0] : 0;
}

// Writes a typed address into the one entry kept for it, sends that entry and returns its number
// for SipDial. Each call replaces the address typed before.
int TCassedoTallisar_Sip::AddSipAddressBookEntry(int, const QByteArray& address)
{
    RefuseReadOnly("SIP address entry");
    // An overlong address is refused here, not cut as in SetSipAddressBook, since a shortened
    // address would dial somewhere else. 63 characters still pass.
    if (address.size() > AddressLength)
        throw ESipError(AddressTooLongText);
    if (!IsValidSipUri(address, m_unit.m_sipServer.PeerToPeer != 0))
        throw ESipError(InvalidAddressText);
    TCassedoTallisar_SIP_Address_Book_Entry& e = m_unit.m_sipAddressBook[size_t(TypedAddressEntry)];
    // The send names the entry by its number only, so the address must be in the book before it.
    e.Address = address;
    const TSend sent = m_unit.Messages().SendSipAddressBookEntry(TypedAddressEntry);
    // Not sent: the entry waits for the next settings update.
    e.Modified = sent == TSend::Sent ? 0 : 1;
    if (sent != TSend::Sent)
        throw ESipError("The SIP address could not be sent to the unit.");
    m_unit.Pump(1, 50);
    return TypedAddressEntry;
}

void TCassedoTallisar_Sip::SipListen(int, int)
{
    RefuseReadOnly("SIP listen");
    if (m_unit.SendMcuChange([](TCassedoTallisar_MCU_Configuration& m) { m.PrimaryMode = 4; }) != TSend::Sent)
        throw ESipError("The unit could not be switched to SIP: its MCU configuration could not be sent.");
    m_unit.Pump(1, 100);
}

// Brings the unit into the state the call needs and then starts it. With PrimaryMode 3,
// destination 0 and entryIndex 7, SipListen sends mode 4, the IP card record follows with
// destination 7, and the call command comes last. Steps already fulfilled are left out.
void TCassedoTallisar_Sip::SipDial(int card, int line, int entryIndex)
{
    RefuseReadOnly("SIP dial");
    if (entryIndex < 0 || entryIndex > CassedoTallisarRecords::LastAddressBookEntry)
        throw ESipError("The SIP address book entry to dial is out of range.");
    if (!IsSipCallActive(card, line)) {
        SipListen(card, line);
        // SipListen does not pass on how its Pump ended, so the unit is asked itself whether it is
        // being destroyed before it is used further.
        if (m_unit.Destroying())
            return;
    }
    // Compared with what the unit holds, not with unsent edits.
    const TCassedoTallisar_IP_Card_Configuration* unitsOwn = m_unit.ReceivedIPCardConfiguration();
    // The pointer is fetched after SipListen, whose wait may have brought a new record. If the
    // unit already has this destination, the write and its wait are saved.
    if (!unitsOwn || unitsOwn->SipDestinations[0] != entryIndex) {
        const TSend sent = SendIPCardChange(
            [entryIndex](TCassedoTallisar_IP_Card_Configuration& c) { c.SipDestinations[0] = uint8_t(entryIndex); });
        if (sent != TSend::Sent)
            throw ESipError("The SIP call could not be set up: the IP card configuration could not be sent.");
        if (!m_unit.Pump(1, 50))
            return;
    }
    if (m_unit.Messages().SendSipCallControl(0, true) != TSend::Sent)
        throw ESipError("The SIP call could not be started: the unit did not take the command.");
}

void TCassedoTallisar_Sip::SipHangUp(int, int)
{
    RefuseReadOnly("SIP hang-up");
    if (m_unit.Messages().SendSipCallControl(0, false) != TSend::Sent)
        throw ESipError("The SIP call could not be ended: the unit did not take the command.");
}

void TCassedoTallisar_Sip::GetSipCallStatus(int, int, TSipCallStatus& status)
{
    const std::array<int32_t, 3>& w = m_unit.SipCallState;
    status = { int(w[0]), int(w[1]), int(w[2]) };
}

// Needs both SIP mode in the held MCU record and a call-state word that does not mean idle. In
// mode 4 a word of 17 gives false, while any value other than 1, 2 and 17, 0 included, counts as a
// call.
bool TCassedoTallisar_Sip::IsSipCallActive(int, int)
{
    const TCassedoTallisar_MCU_Configuration* m = m_unit.McuConfiguration();
    return m && m->PrimaryMode == 4 && !NoCallInProgress(m_unit.SipCallState[1]);
}

// Appends one item for a unit in SIP mode and does not clear the collection, so calls of several
// units can be gathered in it. The item is added whatever the call state is; its CallState and
// ErrorCode tell how the line stands.
void TCassedoTallisar_Sip::GetActiveSipCalls(TSipActiveCallCollection& calls)
{
    const TCassedoTallisar_MCU_Configuration* m = m_unit.McuConfiguration();
    if (!m || m->PrimaryMode != 4)
        return;
    const TCassedoTallisar_IP_Card_Configuration* c = m_unit.IPCardConfiguration();
    TSipActiveCallItem* item = calls.Add();
    item->Unit = &m_unit;
    item->CallState = m_unit.SipCallState[0];
    item->ErrorCode = m_unit.SipCallState[1];
    item->Attempt = m_unit.SipCallState[2];
    item->Direction = c ? c->RouteDirection : 0;
    item->RtpPort = c ? c->UdpPort : 0;
    const int entry = c ? c->SipDestinations[0] : 0;
    // The destination comes from the unit's record and may lie beyond the address book; the remote
    // address then stays unset. Without an IP card record, entry 0 is taken.
    if (entry <= CassedoTallisarRecords::LastAddressBookEntry)
        item->RemoteUserAgent = SipFieldText(m_unit.SipAddressBook()[size_t(entry)].Address);
    item->LocalUserAgent = SipFieldText(m_unit.m_localSipUsers.UserAddress);
    m_unit.GetAlgorithmDescription(item->AlgorithmText);
    item->AudioCard = 1;
}

void TCassedoTallisar_Sip::RequestSipStatus()
{
    m_unit.RequestSipStatus();
}
