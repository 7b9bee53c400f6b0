// The SIP operations of a Kova rack: settings in the card model, call
// control through SIP streams, the SIP settings update and the rack's
// event log records.
#include "kova/Kova_Sip.h"
#include "kova/Kova_Object.h"

#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"
#include "platform/Wait_Helper.h"

#include <QStringList>

namespace {

// Searches for a stream that already exists go through all 32 entries, so a call may reuse entry
// 30, while SetUpCall takes a free entry only from the first 24.
constexpr int StreamCount = 32;
constexpr int CreatableStreams = 24;   // new SIP streams go in 0-23
constexpr int AddressBookEntries = 253;
constexpr int LocalUsers = 6;
// Places 14 and 15 are handed out by AddSipAddressBookEntry and are left out when
// IsSipAddressBookConfigured looks for a filled book.
constexpr int TypedAddressFirst = 14;  // places for addresses typed in the dialler
constexpr int TypedAddressLast = 15;
constexpr int AddressLength = 63;      // the 64-byte text field keeps a NUL
constexpr int PasswordLength = 23;

enum : uint32_t { PayloadAudio = 0 };
enum : uint32_t { DirTransmit = 0, DirReceive = 1, DirBoth = 2 };
enum : uint32_t { ModeSip = 1 };

// Turns a card slot into the index of the change marks: 7 gives 0 and every other number gives 1.
// It does no check of its own, so callers run CheckIPSlot first, directly or through Tables.
size_t IPIndex(int slot) { return slot == 7 ? 0 : 1; }

bool IsSipStream(const TKova_IP_Route& e)
{
    // Both conditions are needed: an entry that is switched off can still hold the SIP addressing
    // mode from earlier use and must not count as a stream.
    return e.U32(KovaRoute::Enabled) != 0 && e.U32(KovaRoute::Addressing) == ModeSip;
}

// Byte P of the channel map: the stream carries the audio slot's first channel.
bool Carries(const TKova_IP_Route& e, int audio)
{
    // The map has eight bytes per audio slot, so slot 3 is looked up at ChannelMap + 16. The range
    // test comes first because some callers pass a line number they have not checked; a number
    // outside 1-8 gives false instead of a read at a wrong offset.
    return audio >= 1 && audio <= 8 && e.Data[size_t(KovaRoute::ChannelMap + (audio - 1) * 8)] == 255;
}

bool IsDirection(const TKova_IP_Route& e, std::initializer_list<uint32_t> directions)
{
    const uint32_t d = e.U32(KovaRoute::Direction);
    for (uint32_t x : directions)
        if (d == x)
            return true;
    return false;
}

// Call states 1, 2 and 17 of the second stream state value mean no call.
bool NoCallInProgress(const TKova_Stream_Status& s)
{
    return s.ErrorCode == 1 || s.ErrorCode == 2 || s.ErrorCode == 17;
}

// The local SIP user a stream belongs to for the settings update: the
// highest n of 0-5 whose channel-map group starts with 255; -1 for none.
int StreamLocalUser(const TKova_IP_Route& e)
{
    // Counting down makes the highest group win. With groups 1 and 4 both starting with 255 the
    // result is user 4, whereas StreamAudioSlot counts up and gives slot 2 for the same entry. The
    // two results also differ in base: users count from 0, slots from 1.
    for (int n = LocalUsers - 1; n >= 0; --n)
        if (e.Data[size_t(KovaRoute::ChannelMap + 8 * n)] == 255)
            return n;
    return -1;
}

// The audio slot a call belongs to in the call list: the first of 1-6.
int StreamAudioSlot(const TKova_IP_Route& e)
{
    for (int slot = 1; slot <= 6; ++slot)
        if (Carries(e, slot))
            return slot;
    // 0 is no valid slot; GetActiveSipCalls tests for it before using the slot to index the local
    // users.
    return 0;
}

void SendOrFail(TKova& unit, const QByteArray& datagram)
{
    // An empty datagram is how a message builder's refusal shows up here. The exception is a plain
    // runtime_error, which ApplySipSettings catches and puts into its failure text together with
    // the step it was in.
    if (datagram.isEmpty())
        throw std::runtime_error("a value does not fit its message");
    unit.SendPacket(datagram.constData(), int(datagram.size()));
}

QString RouteKey(const char* key) { return QString::fromLatin1(key); }
QString RouteSectionName() { return QString::fromLatin1(TKova_Sip::RouteSection); }

// The 70-byte address-book entry with this index and text.
TKova_SIP_Address_Book_Entry MakeBookEntry(int index, const QByteArray& address)
{
    // The 68 bytes are a 4-byte index, highest byte first, and 64 bytes of text; index 14 becomes
    // 0, 0, 0, 14. The edited and received marks are not part of them, so callers set those after
    // the call.
    QByteArray bytes(68, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(uint32_t(index) >> (24 - 8 * i));
    // The replaced length equals the inserted length, so the array keeps its size. At most bytes
    // 4-66 are written, which leaves byte 67 as the closing NUL.
    bytes.replace(4, qMin(int(address.size()), AddressLength), address.left(AddressLength));
    return DecodeAddressBookEntry(bytes);
}

TKova_Local_SIP_User MakeLocalUser(int index, const QByteArray& address, const QByteArray& password)
{
    // 92 bytes: the index in 0-3, the address in 4-67 and the password in 68-91. The length limits
    // of 63 and 23 leave bytes 67 and 91 as NULs.
    QByteArray bytes(92, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(uint32_t(index) >> (24 - 8 * i));
    bytes.replace(4, qMin(int(address.size()), AddressLength), address.left(AddressLength));
    bytes.replace(68, qMin(int(password.size()), PasswordLength), password.left(PasswordLength));
    return DecodeLocalSipUser(bytes);
}

// The bus of the configuration record a slot holds: false without a record
// that has one, or when its card is off the bus.
bool RecordBus(const TKova_Configuration& config, int& bus)
{
    // The visitor is compiled for each record type the configuration can hold; the requires test
    // sends types without a Bus.OnBus member to the false branch. On false the caller's bus
    // variable is left as it was, so it may be used only after a true result.
    return std::visit(
        [&bus](const auto& rec) -> bool {
            if constexpr (requires { rec.Bus.OnBus; }) {
                if (!rec.Bus.OnBus)
                    return false;
                bus = rec.Bus.Bus;
                return true;
            } else {
                return false;
            }
        },
        config);
}

} // namespace

TKova_Sip::TKova_Sip(TKova& unit) : m_unit(unit) { }

// ---- Checks ----------------------------------------------------------------------------

void TKova_Sip::CheckIPSlot(int slot) const
{
    if (slot != 7 && slot != 8)
        throw ERangeError("SIP card slot out of range");
}

void TKova_Sip::CheckAudioSlot(int audio) const
{
    // Narrower than the 1-8 that Carries accepts: calls can be set up and hung up only for the six
    // slots that have a local SIP user.
    if (audio < 1 || audio > 6)
        throw ERangeError("Audio slot out of range");
}

// The unit's own rule, as its window's changes: a read-only user, or, while
// the rack's window is open here, a lock of another copy of the program or
// a view shown read-only. The console line and the refusal name the reason;
// a read-only user keeps the SIP windows' own text.
void TKova_Sip::RefuseReadOnly(const char* operation) const
{
    // The unit decides whether the operation is refused; this method turns a refusal into an
    // exception. The settings setters below call the unit's own RefuseReadOnly instead and simply
    // return, so a refused setting changes nothing and raises no error, while a refused call
    // operation throws.
    if (!m_unit.RefuseReadOnlyAccess(operation))
        return;
    if (m_unit.UserAccessLevel() == utReadOnly)
        throw ESipError(ReadOnlyText);
    throw ESipError((QByteArray(operation) + " refused: " + m_unit.ReadOnlyReason()).constData());
}

// Gives the live tables of the card model, not a copy: a write through the reference changes the
// model at once, even though the method is const. Slots other than 7 and 8 throw here, so methods
// that call it first need no slot check of their own.
TKova_IP_Tables& TKova_Sip::Tables(int slot) const
{
    CheckIPSlot(slot);
    return m_unit.Model().IPTables(slot);
}

bool TKova_Sip::Wait(int steps)
{
    // Callers treat false as an order to stop: they return at once and send nothing more.
    return m_unit.WaitSteps(steps);
}

bool TKova_Sip::IsPhaseLocked(int audio) const
{
    if (audio < 1 || audio > 3)
        return false;
    // The phase lock is read from the codec in slot 1 for all of slots 1-3; asking about slot 3
    // therefore looks at slot 1's configuration. Without a codec configuration there the answer is
    // false.
    const TKova_Codec_Configuration* codec = m_unit.Model().GetCodecConfiguration(1);
    return codec && codec->PhaseLock;
}

bool TKova_Sip::SipServerSettingsChanged(int slot) const
{
    CheckIPSlot(slot);
    return m_serverChanged[IPIndex(slot)];
}

bool TKova_Sip::LocalSipUserChanged(int slot, int user) const
{
    CheckIPSlot(slot);
    if (user < 0 || user >= LocalUsers)
        throw ERangeError("Local SIP user out of range");
    return m_userChanged[IPIndex(slot)][size_t(user)];
}

// ---- Settings in the card model -------------------------------------------------------------

void TKova_Sip::GetSipAddressBook(int card, QList<TSipAddressBookEntry>& book)
{
    const TKova_IP_Tables& t = Tables(card);
    book.clear();
    // The whole table is copied, empty places included, so that a position in the list is also the
    // address book index.
    for (const TKova_SIP_Address_Book_Entry& e : t.AddressBook)
        book.append({ AddressBookText(e), e.Data[TKova_SIP_Address_Book_Entry::EditedByte] != 0,
            e.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] != 0 });
}

void TKova_Sip::SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book)
{
    TKova_IP_Tables& t = Tables(card);
    // The slot has been checked by now, so a wrong slot throws even for a user who may not change
    // anything.
    if (m_unit.RefuseReadOnly("SIP address book change"))
        return;
    // Entries beyond the table are ignored, and a shorter list leaves the remaining stored entries
    // untouched.
    const int n = qMin(int(book.size()), AddressBookEntries);
    for (int i = 0; i < n; ++i) {
        TKova_SIP_Address_Book_Entry& stored = t.AddressBook[size_t(i)];
        // Cut before the comparison: a longer address whose first 63 bytes match the stored text
        // is then no change and sets no edited mark.
        const QByteArray address = book.at(i).Address.left(AddressLength);
        if (address == AddressBookText(stored))
            continue;
        // MakeBookEntry builds a new record, so the received mark has to be carried over by hand.
        const uint8_t received = stored.Data[TKova_SIP_Address_Book_Entry::ReceivedByte];
        stored = MakeBookEntry(i, address);
        stored.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] = received;
        // The mark makes ApplySipSettings send this entry; unchanged entries are skipped above and
        // keep the mark they had.
        stored.Data[TKova_SIP_Address_Book_Entry::EditedByte] = 1;
    }
}

void TKova_Sip::GetSipLocalUsers(int card, QList<TSipLocalUser>& users)
{
    const TKova_IP_Tables& t = Tables(card);
    users.clear();
    for (const TKova_Local_SIP_User& u : t.LocalSipUsers)
        users.append({ LocalSipUserAddress(u), LocalSipUserPassword(u) });
}

void TKova_Sip::SetSipLocalUsers(int card, const QList<TSipLocalUser>& users)
{
    TKova_IP_Tables& t = Tables(card);
    if (m_unit.RefuseReadOnly("Local SIP user change"))
        return;
    auto& changed = m_userChanged[IPIndex(card)];
    // The marks are cleared on each accepted call, so they describe the differences found by the
    // latest one. ApplySipSettings uses them to choose which streams to switch off.
    changed = {};
    const int n = qMin(int(users.size()), LocalUsers);
    for (int i = 0; i < n; ++i) {
        TKova_Local_SIP_User& stored = t.LocalSipUsers[size_t(i)];
        const QByteArray address = users.at(i).Address.left(AddressLength);
        const QByteArray password = users.at(i).Password.left(PasswordLength);
        // Both values are compared in their cut form, as they would be stored. A new password
        // alone is enough to mark the user.
        if (address == LocalSipUserAddress(stored) && password == LocalSipUserPassword(stored))
            continue;
        stored = MakeLocalUser(i, address, password);
        changed[size_t(i)] = true;
    }
}

void TKova_Sip::GetSipServerSettings(int card, QByteArray& address, bool& peerToPeer, QByteArray& password)
{
    const TKova_IP_Tables& t = Tables(card);
    address = t.SipServer.ServerAddress;
    peerToPeer = t.SipServer.PeerToPeer;
    // The password comes from the unit; the card's tables supply only the address and the mode.
    password = m_unit.SipServerPassword(card);
}

void TKova_Sip::SetSipServerSettings(int card, const QByteArray& address, bool peerToPeer)
{
    TKova_IP_Tables& t = Tables(card);
    if (m_unit.RefuseReadOnly("SIP server change"))
        return;
    bool& changed = m_serverChanged[IPIndex(card)];
    changed = false;
    // Either value alone counts as a change. The mark set below has a wide effect:
    // ApplySipSettings then treats all six local users as changed and switches off the streams of
    // each.
    if (address == t.SipServer.ServerAddress && peerToPeer == t.SipServer.PeerToPeer)
        return;
    t.SipServer.ServerAddress = address;
    t.SipServer.PeerToPeer = peerToPeer;
    changed = true;
}

void TKova_Sip::GetRtpPortRanges(int card, TRtpPortRanges& ranges)
{
    const TKova_IP_Tables& t = Tables(card);
    for (size_t i = 0; i < ranges.size(); ++i)
        ranges[i] = int(t.PortRanges[i]);
}

void TKova_Sip::SetRtpPortRanges(int card, const TRtpPortRanges& ranges)
{
    TKova_IP_Tables& t = Tables(card);
    if (m_unit.RefuseReadOnly("RTP port range change"))
        return;
    // No change mark is kept for the ranges because ApplySipSettings uploads them on every run.
    for (size_t i = 0; i < ranges.size(); ++i)
        t.PortRanges[i] = uint32_t(ranges[i]);
}

void TKova_Sip::GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort)
{
    // These settings are kept in one registry section with no card or slot in the key, so they are
    // shared by all cards. The last argument of each read is the value used when nothing is
    // stored; SetUpCall relies on this to work before the settings have ever been saved.
    const QString s = RouteSectionName();
    ttl = ReadRegistryInteger(s, RouteKey("TTL"), 63);
    latency = ReadRegistryInteger(s, RouteKey("Latency"), 50);
    qos = ReadRegistryInteger(s, RouteKey("Qos"), 0);
    packetSize = ReadRegistryInteger(s, RouteKey("PacketSize"), 0);
    ipPort = ReadRegistryInteger(s, RouteKey("IPPort"), 0);
}

void TKova_Sip::SetSipRouteSettings(int ttl, int latency, int qos, int packetSize, int ipPort)
{
    const QString s = RouteSectionName();
    WriteRegistryInteger(s, RouteKey("TTL"), ttl);
    WriteRegistryInteger(s, RouteKey("Latency"), latency);
    WriteRegistryInteger(s, RouteKey("Qos"), qos);
    WriteRegistryInteger(s, RouteKey("PacketSize"), packetSize);
    WriteRegistryInteger(s, RouteKey("IPPort"), ipPort);
}

void TKova_Sip::GetAlgorithmPreferences(int card, int line, TAlgoPrefSelectedAlgorithmCollection& list)
{
    const TKova_IP_Tables& t = Tables(card);
    if (line < 1 || line > 7)
        throw ERangeError("Preference list out of range");
    list.Clear();
    for (const auto& e : t.AlgorithmPreferences[size_t(line - 1)]) {
        // Byte 0 marks a place as used. Unused places are skipped, so list positions need not
        // match table positions after a gap.
        if (!e[0])
            continue;
        TAlgoPrefSelectedAlgorithmItem* item = list.Add();
        item->Algorithm = e[1];
        // The bit rate is stored low byte first: bytes 128 and 1 give 128 + 256 = 384.
        item->BitRate = e[2] | (e[3] << 8);
        item->SamplingRate = e[4];
        item->ChannelMode = e[5];
    }
}

void TKova_Sip::SetAlgorithmPreferences(int card, int line, const TAlgoPrefSelectedAlgorithmCollection& list)
{
    TKova_IP_Tables& t = Tables(card);
    if (line < 1 || line > 7)
        throw ERangeError("Preference list out of range");
    if (list.Count() > TAlgoPrefSelectedAlgorithmCollection::MaxPreferences)
        throw ERangeError("More than 8 algorithm preferences");
    // Checked before anything is written, so a refused list leaves the old one.
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        // The limits are those of the storage: two bytes for the bit rate and one for each other
        // value. Without the check the casts below would silently cut a larger number, so an
        // algorithm of 256 would become 0.
        if (item->BitRate < 0 || item->BitRate > 65535 || item->SamplingRate < 0 || item->SamplingRate > 255
            || item->Algorithm < 0 || item->Algorithm > 255 || item->ChannelMode < 0 || item->ChannelMode > 255)
            throw ERangeError("Algorithm preference value out of range");
    }
    if (m_unit.RefuseReadOnly("Algorithm preference change"))
        return;
    auto& entries = t.AlgorithmPreferences[size_t(line - 1)];
    // Clears all places first, so that a list shorter than the old one leaves no old entries
    // marked as used.
    entries = {};
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        auto& e = entries[size_t(i)];
        e[0] = 1;
        e[1] = uint8_t(item->Algorithm);
        e[2] = uint8_t(item->BitRate & 0xFF);
        e[3] = uint8_t(item->BitRate >> 8);
        e[4] = uint8_t(item->SamplingRate);
        e[5] = uint8_t(item->ChannelMode);
    }
}

// ---- Configuration checks ---------------------------------------------------------------

bool TKova_Sip::IsSipServerConfigured(int card)
{
    const TKova_IP_Tables& t = Tables(card);
    // In peer-to-peer mode no server is needed, so the address is not looked at.
    return t.SipServer.PeerToPeer || t.SipServer.ServerAddress != SipPlaceholder::ServerAddress;
}

bool TKova_Sip::IsSipAddressBookConfigured(int card)
{
    const TKova_IP_Tables& t = Tables(card);
    // Stops before place 14: an address typed for a single call must not make the book look
    // configured.
    for (int i = 0; i < TypedAddressFirst; ++i)
        if (AddressBookText(t.AddressBook[size_t(i)]) != SipPlaceholder::AddressBookAddress)
            return true;
    return false;
}

bool TKova_Sip::IsAlgorithmPreferenceConfigured(int card, int line)
{
    const TKova_IP_Tables& t = Tables(card);
    if (line < 1 || line > 7)
        throw ERangeError("Preference list out of range");
    const int list = m_unit.HasFeature(card, 38) ? line : 1;
    for (const auto& e : t.AlgorithmPreferences[size_t(list - 1)])
        if (e[0])
            return true;
    return false;
}

bool TKova_Sip::IsLocalSipUserConfigured(int card, int user)
{
    const TKova_IP_Tables& t = Tables(card);
    if (user < 0 || user >= LocalUsers)
        throw ERangeError("Local SIP user out of range");
    const QByteArray address = LocalSipUserAddress(t.LocalSipUsers[size_t(user)]);
    return !address.isEmpty() && address != SipPlaceholder::LocalUserAddress;
}

bool TKova_Sip::IsSipRouteConfigured(int)
{
    // -1 stands for "nothing stored". TTL alone is tested, which is enough because
    // SetSipRouteSettings writes it together with the other four values. The card is ignored since
    // the settings are not kept per card.
    return ReadRegistryInteger(RouteSectionName(), RouteKey("TTL"), -1) != -1;
}

// ---- Calls ----------------------------------------------------------------------------------

int TKova_Sip::GetSipTransportSlot(int audio)
{
    if (audio < 1 || audio > 9)
        throw ERangeError("Audio slot out of range");
    TKova_Card_Model& model = m_unit.Model();
    int bus = 0;
    // The test order matters: RecordBus fills in the bus only when it returns true, and a missing
    // card is rejected before its record is read.
    if (!model.IsCardPresent(audio) || !RecordBus(model.Configuration(audio), bus))
        return -1;
    // Slot 8 is tried first and wins when both cards fit. An IP card whose bus value is 2 matches
    // an audio card on either bus: with the audio card on bus 1, slot 8 on bus 0 and slot 7 on bus
    // 2, the result is 7.
    for (int slot : { 8, 7 }) {
        if (!model.IsCardPresent(slot) || !TKova_Card_Model::IsIPCardType(model.GetCardType(slot)))
            continue;
        const TKova_IP_Configuration* ip = model.GetIPConfiguration(slot);
        if (ip && ip->Bus.OnBus && (ip->Bus.Bus == bus || ip->Bus.Bus == 2))
            return slot;
    }
    return -1;
}

int TKova_Sip::GetSipStreamId(int card, int line)
{
    // The result is the address book index of the first SIP stream carrying the line, not the
    // number of the stream. 0 is returned both for entry 0 and when no stream matches.
    const TKova_IP_Tables& t = Tables(card);
    for (const TKova_IP_Route& e : t.Streams)
        if (IsSipStream(e) && Carries(e, line))
            return int(e.U32(KovaRoute::AddressBookIndex));
    return 0;
}

int TKova_Sip::AddSipAddressBookEntry(int card, const QByteArray& address)
{
    TKova_IP_Tables& t = Tables(card);
    RefuseReadOnly("SIP address book entry");
    // A typed address that is too long is refused, not cut as in SetSipAddressBook, because a
    // shortened address would call a different destination.
    if (address.size() > AddressLength)
        throw ESipError("The SIP address is longer than 63 characters.");
    int index = -1;
    // Takes the first of places 14 and 15 that no sending SIP stream refers to. If stream 2 sends
    // to entry 14, the new address goes to 15; if another stream uses 15 as well, the call is
    // refused. Receive-only streams do not hold a place.
    for (int candidate = TypedAddressFirst; candidate <= TypedAddressLast && index < 0; ++candidate) {
        bool taken = false;
        for (int i = 0; i < CreatableStreams && !taken; ++i) {
            const TKova_IP_Route& e = t.Streams[size_t(i)];
            taken = IsSipStream(e) && IsDirection(e, { DirTransmit, DirBoth })
                && int(e.U32(KovaRoute::AddressBookIndex)) == candidate;
        }
        if (!taken)
            index = candidate;
    }
    if (index < 0)
        throw ESipError(NoFreeAddressText);
    TKova_SIP_Address_Book_Entry& stored = t.AddressBook[size_t(index)];
    const uint8_t received = stored.Data[TKova_SIP_Address_Book_Entry::ReceivedByte];
    stored = MakeBookEntry(index, address);
    stored.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] = received;
    // Sent at once, without waiting for ApplySipSettings, since the caller needs the rack to know
    // the entry before dialling with the returned index.
    SendOrFail(m_unit, BuildAddressBookUpload(card, index, stored));
    m_unit.Pump(1, 500);
    return index;
}

void TKova_Sip::SipDial(int card, int line, int entryIndex)
{
    SetUpCall(card, line, entryIndex, true);
}

void TKova_Sip::SipListen(int card, int line)
{
    // The 0 is only a filler: SetUpCall uses the entry index for dialling alone.
    SetUpCall(card, line, 0, false);
}

// Common path of dialling and listening. It looks for a SIP stream already carrying the audio
// slot, otherwise picks a free entry, sends the stream settings if needed, and for a dial sends
// the call command last. The model's entry is not written here. A false Wait ends the method early
// without an error, so a normal return does not prove that the call command was sent.
void TKova_Sip::SetUpCall(int slot, int audio, int entryIndex, bool dial)
{
    TKova_IP_Tables& t = Tables(slot);
    CheckAudioSlot(audio);
    RefuseReadOnly(dial ? "SIP call" : "SIP listener");
    if (dial && entryIndex < 0)
        throw ESipError(NegativeIndexText);
    if (dial && entryIndex >= AddressBookEntries)
        throw ERangeError("SIP address book entry out of range");
    if (IsPhaseLocked(audio))
        throw ESipError(dial ? PhaseLockedDialText : PhaseLockedListenText);
    // Held until the method returns or throws. ApplySipSettings takes the same operation, so
    // neither can start while the other is between two of its waits.
    platform::TOperationGuard guard(&m_unit, TKova::TransferOperation);
    if (!guard.Acquired())
        throw ESipError(BusyText);

    const int p = KovaRoute::ChannelMap + (audio - 1) * 8;
    int found = -1;
    for (int i = 0; i < StreamCount && found < 0; ++i) {
        const TKova_IP_Route& e = t.Streams[size_t(i)];
        // A dial may reuse any SIP stream of this audio slot. A listener accepts only one whose
        // port field is 0, the value the set-up below writes.
        if (IsSipStream(e) && Carries(e, audio) && (dial || e.U16(KovaRoute::Ports) == 0))
            found = i;
    }

    bool setUp = true;
    // A stream that already receives is kept as it is for a dial; at most its address book index
    // changes. For a listener it is set up again only when no call is in progress. A stream that
    // only transmits is set up again in both cases, in its own place.
    if (found >= 0 && IsDirection(t.Streams[size_t(found)], { DirReceive, DirBoth })) {
        if (dial)
            setUp = false;
        else if (!NoCallInProgress(t.StreamStates[size_t(found)]))
            return; // already listening or in a call
    }
    int index = found;
    if (found < 0) {
        // Reached only when no stream can be reused. It looks at all enabled audio streams, SIP or
        // not, because a second stream receiving into the same audio slot would clash. It also
        // stops a listener when a SIP stream with a port other than 0 already receives there.
        for (const TKova_IP_Route& e : t.Streams)
            if (e.U32(KovaRoute::Enabled) != 0 && IsDirection(e, { DirReceive, DirBoth })
                && e.U32(KovaRoute::PayloadType) == PayloadAudio && Carries(e, audio))
                throw ESipError(CardInUseText);
        for (int i = 0; i < CreatableStreams && index < 0; ++i)
            if (t.Streams[size_t(i)].U32(KovaRoute::Enabled) == 0)
                index = i;
        if (index < 0)
            throw ESipError(NoFreeStreamText);
    }

    // The local copy is what is set up and sent; the stored entry follows
    // the rack's reply.
    TKova_IP_Route entry = t.Streams[size_t(index)];
    if (setUp) {
        int ttl, latency, qos, packetSize, ipPort;
        GetSipRouteSettings(ttl, latency, qos, packetSize, ipPort);
        entry.SetU32(KovaRoute::PayloadType, PayloadAudio);
        entry.SetU32(KovaRoute::Direction, DirBoth);
        entry.SetU32(KovaRoute::Casting, 0);
        entry.SetU32(KovaRoute::Addressing, ModeSip);
        entry.SetU32(KovaRoute::Latency, uint32_t(latency));
        entry.SetU32(KovaRoute::QoS, uint32_t(qos));
        entry.SetU32(KovaRoute::TTL, uint32_t(ttl));
        entry.SetU32(KovaRoute::PacketSize, uint32_t(packetSize));
        // A listener has no destination, so it leaves the index that the entry already holds.
        if (dial)
            entry.SetU32(KovaRoute::AddressBookIndex, uint32_t(entryIndex));
        entry.SetU16(KovaRoute::Ports, 0);
        // Clears all eight slot groups, so that an entry used before for another audio slot does
        // not carry both. For audio slot 3 only bytes 16 and 17 of the map are then set to 255.
        for (int i = 0; i < 64; ++i)
            entry.Data[size_t(KovaRoute::ChannelMap + i)] = 0;
        entry.Data[size_t(p)] = 255;
        entry.Data[size_t(p + 1)] = 255;

        // The entry is sent twice: first with 0 as the last argument, which switches the stream
        // off, then with -1, which switches it on. ApplySipSettings uses the same pair. The wait
        // between them gives the rack time to take down the old stream before the new settings
        // start.
        SendOrFail(m_unit, BuildStreamEntryUpload(slot, index, entry, true, 0));
        if (!Wait(50))
            return;
        SendOrFail(m_unit, BuildStreamEntryUpload(slot, index, entry, true, -1));
        // A dial waits twice as long here because the call command follows directly and needs the
        // stream to be running.
        if (!Wait(dial ? 100 : 50))
            return;
    } else if (int(entry.U32(KovaRoute::AddressBookIndex)) != entryIndex) {
        // Only a dial on a stream that is already running gets here. The new destination is sent
        // alone, without switching the stream off and on.
        entry.SetU32(KovaRoute::AddressBookIndex, uint32_t(entryIndex));
        SendOrFail(m_unit, BuildStreamEntryUpload(slot, index, entry));
        if (!Wait(50))
            return;
    }
    // A listener sends no command; its stream just waits for a call. The value 1 starts a call and
    // SipHangUp sends 0 to end it.
    if (dial)
        m_unit.SendSipCallCommand(slot, index, 1);
    if (setUp) {
        if (!Wait(50))
            return;
        // Asks for the entry back so that the model takes over what the rack really stored.
        m_unit.RequestStreamEntryAgain(slot, index);
    }
}

void TKova_Sip::SipHangUp(int card, int line)
{
    const TKova_IP_Tables& t = Tables(card);
    CheckAudioSlot(line);
    RefuseReadOnly("SIP hang-up");
    for (int i = 0; i < StreamCount; ++i) {
        // Ends the call on the first matching stream only. The stream itself stays enabled, so a
        // later dial finds it and can skip the set-up.
        if (IsSipStream(t.Streams[size_t(i)]) && Carries(t.Streams[size_t(i)], line)) {
            m_unit.SendSipCallCommand(card, i, 0);
            return;
        }
    }
    throw ESipError(NoStreamToStopText);
}

void TKova_Sip::GetSipCallStatus(int card, int line, TSipCallStatus& status)
{
    const TKova_IP_Tables& t = Tables(card);
    // Reset first, so that a line without a sending SIP stream reports the default status and not
    // what the caller passed in.
    status = TSipCallStatus();
    for (int i = 0; i < StreamCount; ++i) {
        const TKova_IP_Route& e = t.Streams[size_t(i)];
        if (IsSipStream(e) && IsDirection(e, { DirTransmit, DirBoth }) && Carries(e, line)) {
            const TKova_Stream_Status& s = t.StreamStates[size_t(i)];
            status = { int(s.CallState), int(s.ErrorCode), int(s.RedialCount) };
            return;
        }
    }
}

bool TKova_Sip::IsSipCallActive(int card, int line)
{
    const TKova_IP_Tables& t = Tables(card);
    for (int i = 0; i < StreamCount; ++i) {
        const TKova_IP_Route& e = t.Streams[size_t(i)];
        // Looks at receiving streams, unlike GetSipCallStatus, which looks at sending ones. A
        // listener that is merely waiting has one of the no-call states and does not count.
        if (IsSipStream(e) && IsDirection(e, { DirReceive, DirBoth }) && e.U32(KovaRoute::PayloadType) == PayloadAudio
            && Carries(e, line) && !NoCallInProgress(t.StreamStates[size_t(i)]))
            return true;
    }
    return false;
}

void TKova_Sip::GetActiveSipCalls(TSipActiveCallCollection& calls)
{
    TKova_Card_Model& model = m_unit.Model();
    // Adds one item for each SIP stream, whether or not a call is running on it; the state fields
    // tell the difference. The collection is not cleared, so a caller can gather several units
    // into one list.
    for (int slot : { 8, 7 }) {
        if (!model.IsCardPresent(slot) || !TKova_Card_Model::IsIPCardType(model.GetCardType(slot)))
            continue;
        const TKova_IP_Tables& t = model.IPTables(slot);
        const TKova_IP_Configuration* ip = model.GetIPConfiguration(slot);
        for (int i = 0; i < StreamCount; ++i) {
            const TKova_IP_Route& e = t.Streams[size_t(i)];
            if (!IsSipStream(e))
                continue;
            const TKova_Stream_Status& s = t.StreamStates[size_t(i)];
            TSipActiveCallItem* item = calls.Add();
            item->Unit = &m_unit;
            item->Direction = int(e.U32(KovaRoute::Direction));
            // The statistics are one block with a record per stream and may be missing or short.
            // Stream 3 is read only when at least four full records are present; otherwise the
            // port keeps its default.
            if (ip && ip->Statistics.size() >= (i + 1) * StreamStatisticsSize)
                item->RtpPort = int(StreamStatisticsValue(ip->Statistics.mid(i * StreamStatisticsSize,
                    StreamStatisticsSize), 64, 2));
            item->CallState = int(s.CallState);
            item->ErrorCode = int(s.ErrorCode);
            item->Attempt = int(s.RedialCount);
            item->AudioCard = StreamAudioSlot(e);
            // A stream that carries no audio slot has no local SIP user.
            if (item->AudioCard > 0)
                item->LocalUserAgent = LocalSipUserAddress(t.LocalSipUsers[size_t(item->AudioCard - 1)]);
            const uint32_t book = e.U32(KovaRoute::AddressBookIndex);
            // The index comes from the stream entry and can exceed the table; such a stream keeps
            // the default remote address.
            if (book < uint32_t(AddressBookEntries))
                item->RemoteUserAgent = AddressBookText(t.AddressBook[book]);
            item->AlgorithmText = QByteArrayLiteral("Unknown");
            if (item->AudioCard > 0)
                if (const TKova_Codec_Configuration* codec = model.GetCodecConfiguration(item->AudioCard))
                    item->AlgorithmText = GetCodecAlgorithmName(*codec);
        }
    }
}

void TKova_Sip::RequestSipStatus()
{
    TKova_Card_Model& model = m_unit.Model();
    for (int slot : { 7, 8 }) {
        if (!model.IsCardPresent(slot))
            continue;
        const uint8_t type = model.GetCardType(slot);
        // An IP card is asked for its statistics and then for all 32 stream entries; an E1/T1 card
        // is asked only for its configuration. The methods above read the model, so they show the
        // new state only after the replies have come in.
        if (TKova_Card_Model::IsIPCardType(type)) {
            m_unit.RequestSipStatistics(slot);
            for (int i = 0; i < StreamCount; ++i)
                m_unit.RequestStreamEntry(slot, i);
        } else if (TKova_Card_Model::IsE1T1CardType(type)) {
            m_unit.RequestCardConfiguration(slot);
        }
    }
}

// ---- SIP settings update --------------------------------------------------------------------

bool TKova_Sip::ApplySipSettings(int card)
{
    // Sends the stored SIP settings of one card: it switches off the streams of changed users,
    // uploads each group of settings in turn, then switches the streams on again. A failure while
    // sending is held back until the streams have been dealt with and is thrown only then. False
    // means that a wait was broken off; the change marks are then kept.
    TKova_IP_Tables& t = Tables(card);
    RefuseReadOnly("SIP settings update");
    platform::TOperationGuard guard(&m_unit, TKova::TransferOperation);
    if (!guard.Acquired())
        throw ESipError(BusyText);

    auto& userMarks = m_userChanged[IPIndex(card)];
    // A new server affects every local user, so all are marked. The marks stay set until a run
    // succeeds, and a repeated run therefore covers the same users.
    if (m_serverChanged[IPIndex(card)])
        userMarks.fill(true);
    // Checked before the first datagram, so that a refusal leaves the rack untouched. A single SIP
    // stream with a call state other than 0 is enough, even if its user is unchanged.
    for (int i = 0; i < StreamCount; ++i)
        if (IsSipStream(t.Streams[size_t(i)]) && t.StreamStates[size_t(i)].CallState != 0)
            throw ESipError(ActiveCallsText);

    // The streams switched off for the update; exactly these are switched
    // on again, also after a failure part-way.
    QList<int> switchedOff;
    // Only a link that fails during the update stops it. If the unit was already marked as failed,
    // checkLink stays silent and the uploads are tried anyway.
    const bool failedBefore = m_unit.ConnectionState() == TAbstractQelUnit::csConnectionFailed;
    const char* step = "the SIP streams";
    auto checkLink = [&] {
        if (!failedBefore && m_unit.ConnectionState() == TAbstractQelUnit::csConnectionFailed)
            throw std::runtime_error("the unit cannot be reached");
    };
    QByteArray failure;
    try {
        for (int i = 0; i < StreamCount; ++i) {
            const TKova_IP_Route& e = t.Streams[size_t(i)];
            const int user = StreamLocalUser(e);
            // Streams of unchanged users keep running. With only user 2 marked, a stream whose
            // highest marked group is 4 is left alone.
            if (!IsSipStream(e) || user < 0 || !userMarks[size_t(user)])
                continue;
            const TKova_IP_Route copy = e;
            SendOrFail(m_unit, BuildStreamEntryUpload(card, i, copy, true, 0));
            // Noted after the send but before the link check, so that a stream whose switch-off
            // went out is in the list even when checkLink throws next.
            switchedOff.append(i);
            checkLink();
            if (!Wait(100))
                return false;
        }
        step = "the SIP server address";
        m_unit.UploadSipServerAddress(card);
        checkLink();
        if (!Wait(10))
            return false;
        step = "the SIP address book";
        // Covers the fourteen normal places and the two typed ones, and sends only those marked as
        // edited.
        for (int i = 0; i <= TypedAddressLast; ++i) {
            TKova_SIP_Address_Book_Entry& e = t.AddressBook[size_t(i)];
            if (!e.Data[TKova_SIP_Address_Book_Entry::EditedByte])
                continue;
            e.Data[TKova_SIP_Address_Book_Entry::EditedByte] = 0;
            SendOrFail(m_unit, BuildAddressBookUpload(card, i, e));
            checkLink();
            if (!Wait(10))
                return false;
        }
        step = "the local SIP users";
        m_unit.UploadLocalSipUsers(card);
        checkLink();
        if (!Wait(10))
            return false;
        step = "the RTP port ranges";
        m_unit.UploadPortRanges(card);
        checkLink();
        if (!Wait(10))
            return false;
        step = "the algorithm preferences";
        const bool perLine = m_unit.HasFeature(card, 38);
        // With feature 38 there is one list for each of the seven lines; without it the loop ends
        // after list 1.
        for (int list = 1; list <= 7; ++list) {
            m_unit.UploadAlgorithmPreferences(card, list);
            checkLink();
            if (!perLine)
                break;
            if (!Wait(10))
                return false;
        }
    } catch (const std::exception& e) {
        // Only stored here, because throwing now would skip the loop that switches the streams on
        // again. The step variable names the group being sent, as in "failed while sending the RTP
        // port ranges (the unit cannot be reached)."
        failure = QByteArray("SIP settings update of slot ") + QByteArray::number(card) + " failed while sending "
            + step + " (" + e.what() + ").";
    }

    // Switch on again what was switched off.
    QByteArrayList restored;
    for (int i : switchedOff) {
        const TKova_IP_Route copy = t.Streams[size_t(i)];
        try {
            // One stream that cannot be sent does not keep the others from being switched on; it
            // is merely missing from the list in the failure text.
            SendOrFail(m_unit, BuildStreamEntryUpload(card, i, copy, true, -1));
        } catch (const std::exception&) {
            continue;
        }
        restored.append(QByteArray::number(i));
        if (!Wait(100))
            return false;
        m_unit.RequestStreamEntryAgain(card, i);
        if (!Wait(100))
            return false;
    }
    if (!failure.isEmpty()) {
        if (!restored.isEmpty())
            failure += " The SIP streams switched off for the update were switched on again: "
                + restored.join(", ") + ".";
        throw ESipError(failure.constData());
    }
    // Everything marked has been sent.
    userMarks = {};
    m_serverChanged[IPIndex(card)] = false;
    return true;
}

// ---- Event log records ------------------------------------------------------------------------

void TKova_Sip::HandleReply14(quint16 length, TDatagramStream& stream)
{
    // A length above the limit is rejected whole, before anything is read from the stream.
    if (length > UnitLogMaxLength) {
        m_unit.Beep();
        return;
    }
    // Only the bytes the datagram really holds.
    const int available = qMin(int(length), stream.Remaining());
    QByteArray payload(available, '\0');
    stream.ReadBytes(payload.data(), available);
    // Only complete records are used: data for two and a half records gives two log lines and the
    // rest is dropped.
    for (int at = 0; at + UnitLogRecordSize <= available; at += UnitLogRecordSize) {
        QByteArray line = payload.mid(at, UnitLogRecordSize);
        // Text shorter than its record ends at the first NUL; a record without one is taken at
        // full length.
        const qsizetype nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        m_unit.ImportUnitLogLine(line, false, InBandLog());
    }
}

// ---- The unit's side ----------------------------------------------------------------------------

ISipUnitOperations* TKova::SipOperations()
{
    // The pointer stays owned by the unit. Callers must not delete it or keep it longer than the
    // unit lives.
    return m_sip.get();
}

void TKova::RequestSipStatus()
{
    m_sip->RequestSipStatus();
}

void TKova::HandleReply14(quint16 length, TDatagramStream& stream)
{
    m_sip->HandleReply14(length, stream);
}

void TKova::GetCodecAlgorithmName(const TKova_Codec_Configuration& codec, QByteArray& text)
{
    text = TKova_Sip::GetCodecAlgorithmName(codec);
}
