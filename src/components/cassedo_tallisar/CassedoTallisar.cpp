/*
 * Holds the state of one unit: its card records, SIP data, preset tables and the marks of edits
 * not yet sent. Replies are routed by message type to handlers, and the StoreReceived methods
 * replace the held records with what the unit reported. Edits go through the Set methods, which
 * may refuse them; a card record edit raises both its section flag and the unit-wide modified
 * state. Leaving the modified state lowers the section flags again, so it must wait until no edit
 * is pending. Further work, such as commits and calls, is delegated to helper objects that refer
 * back to this unit.
 */
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Point_To_Point.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"
#include "cassedo_tallisar/CassedoTallisar_Replies.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "sip/Sip_Unit_Operations.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

// Each helper receives the unit while it is still being constructed, so a helper's constructor may
// keep the reference but must not count on the rest of the unit being ready. The body runs once
// all helpers exist, which is why IPStatistics can be called there.
TCassedoTallisar::TCassedoTallisar(QObject* owner, TQelUnitType unitType)
    : TUnitModelBase(owner, unitType, TUnitPictureNames(), int(unitType))
    , m_decoder(std::make_unique<TCassedoTallisar_Decoder>(*this))
    , m_replies(std::make_unique<TCassedoTallisar_Replies>(*this))
    , m_commit(std::make_unique<TCassedoTallisar_Commit>(*this))
    , m_status(std::make_unique<TCassedoTallisar_Status>(*this))
    , m_calls(std::make_unique<TCassedoTallisar_Calls>(*this))
    , m_presets(std::make_unique<TCassedoTallisar_Presets>(*this))
    , m_audioEdit(std::make_unique<TCassedoTallisar_Audio_Editor>(*this))
    , m_maintenance(std::make_unique<TCassedoTallisar_Maintenance>(*this))
    , m_ipStatistics(std::make_unique<TCassedoTallisar_IP_Statistics>(*this))
    , m_pointToPoint(std::make_unique<TCassedoTallisar_Point_To_Point>(*this))
    , m_notify(std::make_unique<TCassedoTallisar_Notify>(*this))
    , m_wizard(std::make_unique<TCassedoTallisar_Wizard>(*this))
{
    AlarmCodeSeverity.fill(255);
    // The records the program writes while it may be reading them, and the
    // messages besides their writes that change them on the unit: the
    // restore of the factory defaults changes every record; an IP connect
    // applies its IP profile's stream settings to the IP card, and a drop
    // ends them.
    RecordReads().Track(McuSlot);
    RecordReads().Track(IPCardSlot);
    RecordReads().ChangedBy(CassedoTallisarMessages::SendRestoreDefaults.Type, { McuSlot, IPCardSlot });
    RecordReads().ChangedBy(CassedoTallisarMessages::SendIPConnect.Type, { IPCardSlot });
    RecordReads().ChangedBy(CassedoTallisarMessages::SendIPDrop.Type, { IPCardSlot });
    // Each audio profile carries its own table index as its number, counted from 0.
    for (int i = 0; i < AudioProfileCount; ++i)
        m_audioProfiles[size_t(i)].Number = i;
    IPStatistics().ResetStatisticsAveraging();
}

TCassedoTallisar::~TCassedoTallisar()
{
    // The window and the wizard let go of this unit while it is still whole.
    CloseView();
    // DetachView clears the typings only when the current view lets go; this call covers a unit
    // that has no window open.
    ClearUnitPasswordTypings();
}

TUnit_Reply_Table& TCassedoTallisar::FamilyReplies()
{
    // The base rows, then the family's own message types.
    static TUnit_Reply_Table table = [] {
        // The family rows go into a table of this family's own. It is built on the first call and
        // then shared by every unit of the class, so handlers must take the unit from their
        // argument and keep no unit in the row.
        TUnit_Reply_Table t = BaseReplies();
        t.Add(44, "VersionAndFeatures", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
            static_cast<TCassedoTallisar&>(u).HandleVersionAndFeatures(s);
        });
// Turns a handler name into a row whose function casts the unit to this class and calls that
// member of its reply handlers. The cast is unchecked, so the table may serve only units of this
// class.
#define ON(type, meaning, handler)                                                                      \
    t.Add(type, meaning, [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {                    \
        static_cast<TCassedoTallisar&>(u).ReplyHandlers().handler(s);                                      \
    })
        // The status reply keeps the base's handling (alive deadline,
        // reachability) around the family's card table.
        ON(3, "SlotConfiguration", HandleSlotConfiguration);
        ON(5, "ConfigurationAck", HandleConfigurationAck);
        ON(8, "IPStatistics", HandleIPStatistics);
        ON(21, "AudioProfile", HandleReply21);
        ON(23, "SpeedDial", HandleReply23);
        ON(24, "IsdnChannelStates", HandleReply24);
        ON(25, "NamePage", HandleReply25);
        ON(29, "IPProfile", HandleReply29);
        ON(40, "SipAddressBookEntry", HandleSipAddressBookEntry);
        ON(45, "LocalSipUsers", HandleLocalSipUsers);
        ON(48, "SipServer", HandleReply48);
        ON(60, "SipLineStates", HandleSipStatistics);
        ON(61, "DualDestinationState", HandleReply61);
        ON(74, "PortRanges", HandleReply74);
        ON(77, "AlgorithmPreferences", HandleReply77);
#undef ON
        // Both types share one handler, which is therefore given the type as well; the rows made
        // by the macro drop it.
        for (quint8 type : { quint8(26), quint8(27) })
            t.Add(type, "IsdnCommandStatus", [](TAbstractQelUnit& u, quint8 type, quint16, TDatagramStream& s) {
                static_cast<TCassedoTallisar&>(u).ReplyHandlers().HandleIsdnStatus(type, s);
            });
        return t;
    }();
    return table;
}

QByteArray TCassedoTallisar::EmulatedSerialNumber() const
{
    // A unit type without a case here gives an empty serial number.
    switch (QelUnitType()) {
    case utCassedo: return "Emulated Cassedo";
    case utTallisar: return "Emulated Tallisar";
    case utPellaro: return "Emulated Pellaro";
    case utMivane: return "Emulated Mivane";
    default: return QByteArray();
    }
}

void TCassedoTallisar::DetachView(IUnit_View* view)
{
    // Asked before the base call, since the view may no longer be the current one afterwards. A
    // view that is not the current one leaves the typed passwords alone.
    const bool ours = View() == view;
    TUnitModelBase::DetachView(view);
    // Typed passwords never outlive the window they were typed in.
    if (ours)
        ClearUnitPasswordTypings();
}

ICassedoTallisar_View* TCassedoTallisar::FamilyView() const
{
    // Null when no view is attached, and also when the attached view does not implement this
    // family's interface, so callers have to test the result.
    return dynamic_cast<ICassedoTallisar_View*>(View());
}

// ---- Card records ------------------------------------------------------------------

namespace {

// When no record is held, the answer is false and the caller's record keeps whatever it contained.
// Otherwise the caller gets a copy, and changes to it reach the unit only through the matching Set
// method.
template <class Record>
bool CopyHeld(const TCassedoTallisar_Record_Holder<Record>& holder, Record& out)
{
    if (!holder.Held())
        return false;
    out = *holder.Get();
    return true;
}

} // namespace

bool TCassedoTallisar::GetMcuConfiguration(TCassedoTallisar_MCU_Configuration& record) const
{
    return CopyHeld(m_mcu, record);
}

bool TCassedoTallisar::GetIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration& record) const
{
    return CopyHeld(m_ipCard, record);
}

bool TCassedoTallisar::GetCodecConfiguration(TCassedoTallisar_CODEC_Configuration& record) const
{
    return CopyHeld(m_codec, record);
}

bool TCassedoTallisar::GetAuxConfiguration(TCassedoTallisar_Aux_Configuration& record) const
{
    return CopyHeld(m_aux, record);
}

// True means the edit must be dropped. The loading flag is tested first, so filling the window's
// controls on a read-only unit never gets as far as the read-only refusal.
bool TCassedoTallisar::RefuseEdit(const char* operation) const
{
    // The window fills its controls under the loading flag: what its change
    // handlers store then is the unit's own value, not an edit.
    if (Configuration_Loading())
        return true;
    return RefuseReadOnly(operation);
}

void TCassedoTallisar::SetMcuConfiguration(const TCassedoTallisar_MCU_Configuration& record)
{
    if (RefuseEdit("MCU settings edit"))
        return;
    // The five addresses are normalised in a copy before the comparison below, so that a different
    // spelling typed for the same server is not what gets stored.
    TCassedoTallisar_MCU_Configuration stored = record;
    stored.UnitIPAddress = NormaliseIPAddress(stored.UnitIPAddress);
    stored.SubnetMask = NormaliseIPAddress(stored.SubnetMask);
    stored.Gateway = NormaliseIPAddress(stored.Gateway);
    stored.PreferredDNS = NormaliseIPAddress(stored.PreferredDNS);
    stored.AlternateDNS = NormaliseIPAddress(stored.AlternateDNS);
    // The held servers are read before Replace puts the new record in their place. With no record
    // held they count as empty, so any non-empty server then marks DNS as changed. The mark is
    // only raised here: typing the old server again does not lower it, which is left to
    // SetModified(false).
    const TCassedoTallisar_MCU_Configuration* held = m_mcu.Get();
    const QByteArray heldPreferred = held ? held->PreferredDNS : QByteArray();
    const QByteArray heldAlternate = held ? held->AlternateDNS : QByteArray();
    if (heldPreferred != stored.PreferredDNS || heldAlternate != stored.AlternateDNS)
        DnsChanged = true;
    m_mcu.Replace(std::move(stored));
    SetModified(true);
    McuModified = true;
}

// Serves the IP card, codec and aux records alike: the holder and the section flag come in by
// reference, so each setter names only its own pair. The template is defined in this source file,
// so setters that use it belong here too.
template <class Record>
void TCassedoTallisar::StoreWindowEdit(TCassedoTallisar_Record_Holder<Record>& holder, const Record& record,
    bool& sectionFlag, const char* operation)
{
    // Edits come only from the window showing this unit.
    if (!Viewing() || RefuseEdit(operation))
        return;
    holder.Replace(record);
    sectionFlag = true;
    // The section flag tells which record was edited, while this call announces that the unit has
    // edits at all. Their order does not matter, because only SetModified(false) lowers section
    // flags.
    SetModified(true);
}

void TCassedoTallisar::SetIPCardConfiguration(const TCassedoTallisar_IP_Card_Configuration& record)
{
    StoreWindowEdit(m_ipCard, record, IPCardModified, "IP card settings edit");
}

void TCassedoTallisar::SetCodecConfiguration(const TCassedoTallisar_CODEC_Configuration& record)
{
    StoreWindowEdit(m_codec, record, CodecModified, "Codec settings edit");
}

void TCassedoTallisar::SetAuxConfiguration(const TCassedoTallisar_Aux_Configuration& record)
{
    StoreWindowEdit(m_aux, record, AuxModified, "Aux settings edit");
}

// Stores what the unit reported, not an edit: no section flag or modified state changes here, and
// neither the loading flag nor read-only access is asked about.
void TCassedoTallisar::StoreReceivedMcuConfiguration(TCassedoTallisar_MCU_Configuration record)
{
    AuthenticationRequired = record.AuthenticationRequired != 0;
    // What goes back to the unit at once starts from the unit's own copy,
    // current with the writes of the record so far (its answer was taken).
    m_receivedMcu.Replace(record, RecordWrites(McuSlot));
    // Moved only after the received copy was made above; with the two steps swapped, that copy
    // would be taken from an emptied record.
    m_mcu.Replace(std::move(record));
    m_heldMcuChanges = RecordReads().Changes(McuSlot);
}

void TCassedoTallisar::StoreReceivedIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration record)
{
    // Copied first and moved second, as for the MCU record, so that both holders get the full
    // contents.
    m_receivedIPCard.Replace(record, RecordWrites(IPCardSlot));
    m_ipCard.Replace(std::move(record));
}

void TCassedoTallisar::StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration record)
{
    // Codec and aux records have only the one holder; no separate copy of the unit's own version
    // is kept for them here.
    m_codec.Replace(std::move(record));
}

void TCassedoTallisar::StoreReceivedAuxConfiguration(TCassedoTallisar_Aux_Configuration record)
{
    m_aux.Replace(std::move(record));
}

// ---- SIP data ---------------------------------------------------------------------------

void TCassedoTallisar::SetLocalSipUserRecord(const TCassedoTallisar_Local_SIP_Users& record)
{
    // Without a window, or when the edit is refused, the held record and its flag stay as they
    // were.
    if (!Viewing() || RefuseEdit("Local SIP user edit"))
        return;
    m_localSipUsers = record;
    SetModified(true);
    LocalSipUsersModified = true;
}

void TCassedoTallisar::SetSipServer(const TCassedoTallisar_SIP_Server_Address_Configuration& record)
{
    if (!Viewing() || RefuseEdit("SIP server edit"))
        return;
    m_sipServer = record;
    SetModified(true);
    SipServerModified = true;
}

bool TCassedoTallisar::GetSipAddressBookEntry(int index, TCassedoTallisar_SIP_Address_Book_Entry& entry) const
{
    // Outside the book the caller's entry is left untouched and the answer is false.
    if (index < 0 || index >= SipAddressBookSize)
        return false;
    entry = m_sipAddressBook[size_t(index)];
    return true;
}

bool TCassedoTallisar::EditSipAddressBookEntry(int index, const QByteArray& address)
{
    // The index is tested first, so a wrong one is rejected without asking whether editing is
    // allowed.
    if (index < 0 || index >= SipAddressBookSize || RefuseEdit("SIP address book edit"))
        return false;
    TCassedoTallisar_SIP_Address_Book_Entry& entry = m_sipAddressBook[size_t(index)];
    entry.Address = address;
    // The mark belongs to this one entry, and HasUnsentSectionEdits finds it by scanning the book.
    // The unit-wide modified state is not changed here.
    entry.Modified = 1;
    return true;
}

void TCassedoTallisar::SetPortRanges(const TCassedoTallisar_Port_Ranges& ranges)
{
    if (RefuseEdit("Port ranges edit"))
        return;
    m_portRanges = ranges;
    PortRangesModified = true;
    SetModified(true);
}

void TCassedoTallisar::SetAlgorithmPreferenceEntries(
    const std::array<TCassedoTallisar_Algorithm_Preference, AlgorithmPreferenceCount>& entries)
{
    if (RefuseEdit("Algorithm preference edit"))
        return;
    m_algorithmPreferences = entries;
}

namespace {

// A fixed text field of the unit: up to the first NUL, at most 64 characters.
QByteArray FixedFieldText(const QByteArray& text)
{
    // A field holding "ab", a NUL and "cd" gives "ab". One of 70 characters without a NUL, or with
    // its first NUL at position 66, gives the first 64.
    const qsizetype nul = text.indexOf('\0');
    return text.left(qMin<qsizetype>(nul < 0 ? text.size() : nul, 64));
}

} // namespace

bool TCassedoTallisar::IsSipServerConfigured() const
{
    // Peer-to-peer operation counts as configured even while the address is still the placeholder,
    // as it is tested first.
    return m_sipServer.PeerToPeer != 0 || FixedFieldText(m_sipServer.ServerAddress) != SipPlaceholder::ServerAddress;
}

bool TCassedoTallisar::IsSipAddressBookConfigured() const
{
    // Only the first entry decides; an address typed in a later one does not make the book count
    // as configured.
    return FixedFieldText(m_sipAddressBook[0].Address) != SipPlaceholder::AddressBookAddress;
}

bool TCassedoTallisar::IsAlgorithmPreferenceConfigured() const
{
    for (const TCassedoTallisar_Algorithm_Preference& p : m_algorithmPreferences) {
        if (p.Used != 0)
            return true;
    }
    return false;
}

bool TCassedoTallisar::IsLocalSipUserConfigured() const
{
    // Here an empty address counts as not configured, as the placeholder does.
    const QByteArray address = FixedFieldText(m_localSipUsers.UserAddress);
    return !address.isEmpty() && address != SipPlaceholder::LocalUserAddress;
}

// ---- Unit password ------------------------------------------------------------------------

void TCassedoTallisar::SetUnitPasswordEntry(int which, const QByteArray& text)
{
    // Asks only about read-only access, not the loading flag, so unlike the record setters it also
    // accepts text while the window is being filled.
    if (RefuseReadOnly("Unit password entry"))
        return;
    if (which == 1)
        m_newUnitPassword1 = text;
    else if (which == 2)
        m_newUnitPassword2 = text;
    UnitPasswordEntered = true;
    SetModified(true);
}

bool TCassedoTallisar::HasUnitPasswordTyping(int which) const
{
    // Any number other than 1 or 2 answers false.
    return which == 1 ? !m_newUnitPassword1.isEmpty() : which == 2 && !m_newUnitPassword2.isEmpty();
}

void TCassedoTallisar::ClearUnitPasswordTypings()
{
    // Overwritten before being cleared, since clear gives the buffer up without wiping it and
    // afterwards there is nothing left to overwrite.
    m_newUnitPassword1.fill('\0');
    m_newUnitPassword2.fill('\0');
    m_newUnitPassword1.clear();
    m_newUnitPassword2.clear();
}

// ---- Presets ------------------------------------------------------------------------------

const TAudioProfile* TCassedoTallisar::GetAudioProfile(int index) const
{
    // Points into the unit's own table, so it must not outlive the unit; null for an index out of
    // range.
    return index >= 0 && index < AudioProfileCount ? &m_audioProfiles[size_t(index)] : nullptr;
}

const TISDN_SpeedDial* TCassedoTallisar::GetSpeedDial(int index) const
{
    return index >= 0 && index < MaxSpeedDials() ? &m_speedDials[size_t(index)] : nullptr;
}

const TIPProfile* TCassedoTallisar::GetIPProfile(int index) const
{
    return index >= 0 && index < MaxIPProfiles() ? &m_ipProfiles[size_t(index)] : nullptr;
}

TAudioProfile* TCassedoTallisar::AudioProfileAt(int index)
{
    // The cast is sound because this method is not const, so the unit itself is writable. It keeps
    // the range check in one place.
    return const_cast<TAudioProfile*>(GetAudioProfile(index));
}

// The writers make the table (the readers may answer the shared default).
TISDN_SpeedDial* TCassedoTallisar::SpeedDialAt(int index)
{
    // The range check is repeated instead of casting the reader's result, because a write through
    // that could land in the default shared by the readers.
    return index >= 0 && index < MaxSpeedDials() ? &m_speedDials[size_t(index)] : nullptr;
}

TIPProfile* TCassedoTallisar::IPProfileAt(int index)
{
    return index >= 0 && index < MaxIPProfiles() ? &m_ipProfiles[size_t(index)] : nullptr;
}

QByteArray TCassedoTallisar::GetAudioProfileName(int index) const
{
    const TAudioProfile* p = GetAudioProfile(index);
    // An unnamed profile and an index out of range both give empty text; use GetAudioProfile to
    // tell them apart.
    return p ? p->Name : QByteArray();
}

QByteArray TCassedoTallisar::AudioProfileText(int index) const
{
    const TAudioProfile* p = GetAudioProfile(index);
    return p ? NumberedText(index, p->Name) : QByteArray();
}

QByteArray TCassedoTallisar::SpeedDialText(int index) const
{
    const TISDN_SpeedDial* p = GetSpeedDial(index);
    return p ? NumberedText(index, p->Name) : QByteArray();
}

QByteArray TCassedoTallisar::IPProfileText(int index) const
{
    const TIPProfile* p = GetIPProfile(index);
    return p ? NumberedText(index, p->Name) : QByteArray();
}

// ---- Firmware announcement --------------------------------------------------------------

void TCassedoTallisar::StoreFeatures(const QByteArray& versionText, quint32 w1, quint32 w2, quint32 w3, quint32 w4)
{
    ClearFeatures();
    VersionText = versionText;
    FeatureWord1 = w1;
    FeatureWord2 = w2;
    FeatureWord3 = w3;
    FeatureWord4 = w4;
    // Chosen last, when the newly announced version and feature words are already in place.
    m_maxPresets = SupportsLargePresetTables() ? PresetTableSize : SmallPresetTable;
}

void TCassedoTallisar::HandleVersionAndFeatures(TDatagramStream& stream)
{
    QByteArray version;
    // Takes up to three bytes and stops early in a short reply, so the version may be shorter or
    // empty.
    for (int i = 0; i < 3 && stream.Remaining() > 0; ++i)
        version.append(char(stream.ReadU8()));
    // A first version byte below 40 is no firmware of the stored model: the
    // import of a stored configuration lists the unit as of a wrong type.
    constexpr quint8 LowestVersionByte = 40;
    constexpr quint16 WrongTypeWarning = 3;
    // Tested before the text is cut at its first NUL: a leading 0 byte still raises the warning,
    // though the version text then ends up empty.
    if (!version.isEmpty() && quint8(version[0]) < LowestVersionByte)
        SetUnitTypeWarning(WrongTypeWarning);
    const qsizetype nul = version.indexOf('\0');
    // The bytes 52, 49, 0 become the text "41".
    if (nul >= 0)
        version.truncate(nul);
    std::array<quint32, 4> words {};
    if (stream.Remaining() < int(4 * words.size()))
        Console().AddWarning("Short version and feature reply from " + IPAddress() + ": the missing feature words are 0");
    for (quint32& word : words) {
        // A partial word is never read. With 10 bytes left, two words are taken, the last 2 bytes
        // are ignored and words three and four stay 0.
        if (stream.Remaining() < 4)
            break;
        word = stream.ReadU32BE();
    }
    StoreFeatures(version, words[0], words[1], words[2], words[3]);
}

void TCassedoTallisar::ClearFeatures()
{
    // The preset table limit is not reset here; StoreFeatures sets it again after the new words
    // are stored.
    VersionText.clear();
    FeatureWord1 = FeatureWord2 = FeatureWord3 = FeatureWord4 = 0;
}

// ---- Modified state ---------------------------------------------------------------------

void TCassedoTallisar::SetModified(bool value)
{
    // Only a change of state goes further, so a second edit neither sends the message again nor
    // touches the tile. It also means that SetModified(false) on an unmodified unit leaves the
    // section flags alone.
    if (value == Modified())
        return;
    if (value) {
        // The tile's commit and revert buttons show while edits wait.
        if (Tile)
            Tile->ShowCommitButtons();
        Messages().SendModifiedState(true);
    } else {
        if (Tile)
            Tile->HideCommitButtons();
        McuModified = false;
        IPCardModified = false;
        CodecModified = false;
        AuxModified = false;
        PortRangesModified = false;
        SipServerModified = false;
        LocalSipUsersModified = false;
        AlgorithmPreferencesModified = false;
        DnsChanged = false;
        Messages().SendModifiedState(false);
    }
    // The base takes the new value last, so code reached by the tile and message steps above still
    // finds the old state.
    TUnitModelBase::SetModified(value);
}

void TCassedoTallisar::StartConfiguringWait(int intervalMs)
{
    ConfiguringTimer.stop();
    ConfiguringTimer.setSingleShot(true);
    // A negative wait becomes 0, which lets the timer fire as soon as the event loop runs.
    ConfiguringTimer.setInterval(qMax(0, intervalMs));
    ConfiguringTimer.start();
    // Wall-clock time, kept only so that ConfiguringSecondsLeft can work out how much of the wait
    // has passed.
    ConfiguringStart = QDateTime::currentDateTime();
}

int TCassedoTallisar::ConfiguringSecondsLeft(const QDateTime& now) const
{
    // No wait was ever started, or the clock was set back behind its start: there is nothing
    // sensible to count, so 0.
    if (!ConfiguringStart.isValid() || now < ConfiguringStart)
        return 0;
    // Rounded to the nearest second. For a wait of 30000 ms, 12400 ms after the start gives 12
    // elapsed and 18 left, while 12500 ms gives 13 and 17.
    const int elapsed = int((ConfiguringStart.msecsTo(now) + 500) / 1000);
    const int left = ConfiguringTimer.interval() / 1000 - elapsed;
    // Once the wait is used up the answer stays at 1 and does not fall to 0.
    return left > 0 ? left : 1;
}

// ---- Trace --------------------------------------------------------------------------------

bool TCassedoTallisar::ReadAutoTestOption()
{
    // Spaces around the value are ignored, but only 1 switches the option on; a word such as
    // "true" does not.
    return ReadConfigOption("TestOptions", "AutoTest").trimmed() == "1";
}

void TCassedoTallisar::AddTraceLine(const QByteArray& text)
{
    // At the limit new lines are dropped and the earliest ones kept, so the trace cannot grow
    // without bound.
    if (AutoTest && TraceLines.size() < MaxTraceLines)
        TraceLines.append(text);
}

// ---- Pending edits ------------------------------------------------------------------------

bool TCassedoTallisar::HasUnsentSectionEdits() const
{
    // The two pending values use a negative number for "none", so 0 is a real edit. Pending preset
    // and SIP entry edits are not covered here; ClearPendingEdits tests those itself.
    if (McuModified || IPCardModified || CodecModified || AuxModified || PortRangesModified || SipServerModified
        || LocalSipUsersModified || AlgorithmPreferencesModified || UnitPasswordEntered || PendingX21Edit >= 0
        || PendingPrimaryMode >= 0)
        return true;
    for (const TCassedoTallisar_SIP_Address_Book_Entry& entry : SipAddressBook())
        if (entry.Modified)
            return true;
    return false;
}

void TCassedoTallisar::ClearPendingEdits(bool audioProfile, bool ipProfile, bool speedDial, bool sipEntry)
{
    // In an unmodified unit the pending numbers are left as they are, whatever the arguments say.
    if (!Modified())
        return;
    // Each argument drops only its own kind. With audio profile 2 and IP profile 3 pending,
    // clearing just the audio profile leaves 3 pending, and the unit stays modified.
    if (audioProfile)
        PendingAudioProfileEdit = -1;
    if (ipProfile)
        PendingIPProfileEdit = -1;
    if (speedDial)
        PendingSpeedDialEdit = -1;
    if (sipEntry)
        PendingSipEntryEdit = -1;
    // Leaving the modified state clears every section flag: only when
    // nothing else waits to be sent.
    if (!HasUnsentSectionEdits() && PendingAudioProfileEdit < 0 && PendingIPProfileEdit < 0
        && PendingSpeedDialEdit < 0 && PendingSipEntryEdit < 0)
        SetModified(false);
}

void TCassedoTallisar::RequestCodecRefresh()
{
    // The request is recorded even when the unit is not shown; only the redraw depends on its
    // window.
    CodecRefreshRequested = true;
    if (IsShownInWindow())
        Status().ShowAudioSettings();
}
