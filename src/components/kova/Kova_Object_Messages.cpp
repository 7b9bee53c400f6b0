// The Kova message set of the unit object: its request senders, the handlers
// of the rack's replies and reports, the table uploads and refreshes, and
// the emulated rack that answers for an emulated unit.
#include "kova/Kova_Object.h"
#include "kova/Kova_Reply_Fields.h"
#include "kova/Kova_Stream_Fields.h"
#include "base/Unit_Status_Observers.h"
#include "base/Unit_Upload_Progress.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "platform/Wait_Helper.h"
#include "wire/Unit_Messages.h"

#include <QPointer>
#include <cstring>

namespace {

// An empty datagram is how a builder says that it has nothing valid to send, so it is passed over
// here without a message. A caller that wants to report it must test for it first, as
// UpdateUnitTime does.
void Send(TKova& unit, const QByteArray& datagram)
{
    if (!datagram.isEmpty())
        unit.SendPacket(datagram.constData(), int(datagram.size()));
}

QByteArray Request(const TMessageLayout& layout, std::initializer_list<quint32> values = {})
{
    return KovaMessages::Build(layout, values);
}

namespace Reply = KovaReplyFields;

// Reads a reply's fields (offsets from the frame's first byte) from the
// stream the dispatch hands over, which stands just after the header. Bytes
// beyond the datagram read as zero and mark the stream, and the stream ends
// behind the last field read, as reading it byte by byte would leave it.
using TReplyFields = TKova_Message_Reader;

// The slots that have IP tables. Slot numbers from callers and from replies are tested with this
// before they index IPTables or IPIndex, which the per-slot arrays rely on.
bool IsIPSlotNumber(int slot)
{
    return slot == 7 || slot == 8;
}

// A full refresh pumps messages after its requests. A reply handled inside
// that pump may ask for another refresh (of this or another unit); that one
// runs after the current one instead of inside it, so refreshes never nest
// (800 units would otherwise nest 800 deep, each sending without pumping).
int g_refreshPumpDepth = 0;

// Counts through its lifetime, so that each early return of a refresh brings the depth back down.
// A missed decrement would leave every later refresh waiting in the queue.
struct PumpDepth {
    PumpDepth() { ++g_refreshPumpDepth; }
    ~PumpDepth() { --g_refreshPumpDepth; }
};

// Read once, at the first call, and kept for the life of the program: a setting changed later is
// not seen.
QByteArray EmulatedSipPassword()
{
    // The password the emulated rack reports for its SIP users and server;
    // a setting, with this default.
    static const QByteArray text
        = ReadRegistryString(QStringLiteral("Kova"), QStringLiteral("EmulatedSipPassword"),
            QStringLiteral("dromedary_quince"))
              .toLatin1();
    return text;
}

// Read from the settings at each call, unlike the SIP password. EmulateRequest asks for it once
// per unit, so a changed setting reaches only units whose emulator is not yet set up.
QByteArray EmulatedUnitPassword()
{
    // The password the emulated rack's sign-in accepts; a setting, with
    // this default.
    return ReadRegistryString(QStringLiteral("Kova"), QStringLiteral("EmulatedUnitPassword"),
        QStringLiteral("quiltmob"))
        .toLatin1();
}

// A card's reprogramming report goes to OnCardResult first, then to the
// status observers (the reprogramming dialog, the batch firmware update).
void ReportCardResult(TKova& unit, int slot, int status, int attempt, int percent)
{
    // The hook may delete the unit. The QPointer turns null then, which the plain reference could
    // not show, and the observers are not handed a dead object.
    const QPointer<TKova> alive(&unit);
    if (TKova::OnCardResult)
        TKova::OnCardResult(&unit, slot, status, attempt, percent);
    if (alive)
        TAbstractQelUnit::StatusObservers().NotifyCardReprogramReport(unit, slot, status, attempt, percent);
}

} // namespace

// One hook for all units; ReportCardResult tests it, so it may stay unset.
std::function<void(TKova*, int, int, int, int)> TKova::OnCardResult;

// Waits in steps of 10, so WaitSteps(50) is Pump(10, 50). False means the unit was deleted during
// the wait, and the caller must return without touching its members.
bool TKova::WaitSteps(int count)
{
    return Pump(10, count);
}

TKova_Route_Context TKova::RouteContext(int slot) const
{
    TKova_Route_Context ctx;
    // HandleStreamTableEntry passes the slot number of a reply before it has checked it, so a
    // number outside 1 to 9 must not reach HasFeature. It gets the default context.
    if (slot >= 1 && slot <= 9) {
        ctx.HasLatencyFeature = HasFeature(slot, 39);
        ctx.HasAutoPortFeature = HasFeature(slot, 37);
    }
    return ctx;
}

// ---- Requests ---------------------------------------------------------------------------

void TKova::RefreshUnitTime()
{
    Send(*this, Request(KovaMessages::RequestDateTime));
}

void TKova::UpdateUnitTime()
{
    // The builder returns an empty datagram for a year it cannot encode. That is reported here,
    // since Send would drop it silently.
    const QByteArray d = BuildUpdateUnitTime(KovaTime());
    if (d.isEmpty()) {
        Console().AddError("Unit time of " + IPAddress() + " cannot be sent: year outside 2000-2255");
        return;
    }
    Send(*this, d);
}

void TKova::RebootCard(int slot)
{
    if (!HasClient() || !ClientOpen() || slot < 1)
        return;
    Send(*this, Request(KovaMessages::RebootCard, { quint32(slot) }));
    // The result poll is stopped during the first wait after the reboot request and started for
    // this slot afterwards.
    SetCardResultPoll(slot, 0);
    // False means the unit is gone, so the poll must not be set on it.
    if (!Pump(250))
        return;
    SetCardResultPoll(slot, 100);
}

void TKova::ClearAlarms()
{
    Send(*this, Request(KovaMessages::ClearAlarms));
}

void TKova::ReprogramCard(int slot)
{
    // The read-only test stands last, so a refusal is raised only when the card could otherwise be
    // reprogrammed.
    if (!HasClient() || !ClientOpen() || slot < 1 || RefuseReadOnlyAccess("Card reprogramming"))
        return;
    Send(*this, Request(KovaMessages::ReprogramCard, { quint32(slot) }));
    // The poll runs until HandleReprogramResult gets a status other than 1, or
    // HandleReprogramProgress a stage other than 'D'.
    SetCardResultPoll(slot, 100);
}

void TKova::RequestUnitLog()
{
    Send(*this, Request(KovaMessages::RequestUnitLog));
}

void TKova::RequestIPQuickStatistics(int slot)
{
    Send(*this, Request(KovaMessages::RequestIPQuickStatistics, { quint32(slot) }));
}

void TKova::ClearIPPerformanceStatistics(int slot)
{
    // -1 stands for the selected slot.
    if (slot == -1)
        slot = SelectedSlot();
    Send(*this, Request(KovaMessages::ClearIPPerformanceStatistics, { quint32(quint8(slot)) }));
}

void TKova::RequestStreamAlarms(int slot)
{
    Send(*this, Request(KovaMessages::RequestStreamAlarms, { quint32(slot) }));
}

void TKova::RequestLocalSipUser(int slot, int index)
{
    Send(*this, Request(KovaMessages::RequestLocalSipUser, { quint32(slot), quint32(index) }));
}

void TKova::UploadLocalSipUsers(int slot)
{
    if (!IsIPSlotNumber(slot))
        return;
    for (int i = 0; i < 6; ++i) {
        Send(*this, BuildLocalSipUserUpload(slot, i, m_model.GetLocalSipUser(slot, i)));
        WaitSteps(30);
    }
}

// Puts together what is stored in two places: the address and the peer-to-peer flag are in the
// model's tables, the password is kept by the unit itself. HandleReply48 fills both. A slot other
// than 7 or 8 gives a default record.
TKova_Sip_Server_Record TKova::SipServerRecord(int slot) const
{
    TKova_Sip_Server_Record rec;
    if (!IsIPSlotNumber(slot))
        return rec;
    const TKOVA_SIP_Server_Address_Configuration& server = m_model.IPTables(slot).SipServer;
    rec.PeerToPeer = server.PeerToPeer;
    rec.ServerAddress = server.ServerAddress;
    rec.Password = m_sipServerPasswords[IPIndex(slot)];
    return rec;
}

void TKova::UploadSipServerAddress(int slot)
{
    if (IsIPSlotNumber(slot))
        Send(*this, BuildSipServerUpload(slot, SipServerRecord(slot)));
}

void TKova::RequestSipServerAddress(int slot)
{
    Send(*this, Request(KovaMessages::RequestSipServerAddress, { quint32(slot) }));
}

void TKova::SendSipCallCommand(int slot, int stream, int command)
{
    if (!IsIPSlotNumber(slot))
        return;
    Send(*this, Request(KovaMessages::SendSipCallCommand, { quint32(slot), quint32(stream), quint32(command) }));
}

void TKova::RequestPresetState()
{
    Send(*this, Request(KovaMessages::RequestPresetState));
}

void TKova::SendCommitEnd()
{
    Send(*this, Request(KovaMessages::SendCommitEnd));
}

void TKova::RestorePrimary()
{
    Send(*this, Request(KovaMessages::RestorePrimary));
}

void TKova::RecallPreset(int preset)
{
    Send(*this, Request(KovaMessages::RecallPreset, { quint32(quint8(preset)) }));
}

void TKova::UploadPresetNames()
{
    std::array<QByteArray, 30> names;
    // Presets are numbered from 1 and the array from 0: preset 30 goes to names[29].
    for (int k = 1; k <= 30; ++k)
        names[size_t(k - 1)] = m_model.GetPresetName(k);
    Send(*this, BuildPresetNamesUpload(names, HasFeature(9, 14)));
}

void TKova::SendAuxRelayStates(int slot, quint8 bits)
{
    if (RefuseReadOnly("Aux relay switching"))
        return;
    Send(*this, Request(KovaMessages::SendAuxRelayStates, { quint32(slot), bits }));
}

void TKova::RequestStreamStatisticsEntry(int slot, int stream)
{
    Send(*this, Request(KovaMessages::RequestStreamStatisticsEntry, { quint32(slot), quint32(stream) }));
}

void TKova::RequestStreamStatistics(int slot, bool forced)
{
    if (!IsIPSlotNumber(slot))
        return;
    for (int i = 0; i < 32; ++i) {
        // Tested on each pass because the waits below let the user select another slot. Once the
        // selection leaves the IP slots, the rest of the round is dropped.
        if (!IsIPSlotNumber(SelectedSlot()))
            return;
        // Without forced, only enabled streams are asked for, which keeps the round short on a
        // table with few streams.
        if (forced || m_model.IPTables(slot).Streams[size_t(i)].U32(KovaRoute::Enabled) != 0) {
            RequestStreamStatisticsEntry(slot, i);
            if (!Pump() || !WaitSteps(1))
                return;
        }
    }
}

void TKova::PingFromIPCard(int slot, const TKova_Ping_Request& request)
{
    if (!IsIPSlotNumber(slot))
        return;
    // Clears the results of both IP slots, so that an old result is not taken for an answer to
    // this request. The poll set below runs until HandlePingReply finds a result with Filled at 4.
    m_pingResults = {};
    Send(*this, BuildPingFromIPCard(slot, request));
    SetPingPoll(slot, true);
}

void TKova::RelockClockSource(int slot)
{
    Send(*this, Request(KovaMessages::RelockClockSource, { quint32(slot) }));
    // "Attemping to lock clock source..." in the shared progress window.
    for (int i = 0; i < 50; ++i)
        if (!Pump() || !WaitSteps(1))
            return;
}

void TKova::RequestSapSessions(int slot, int index)
{
    Send(*this, Request(KovaMessages::RequestSapSessions, { quint32(slot), quint32(index) }));
}

void TKova::UploadPortRanges(int slot)
{
    if (IsIPSlotNumber(slot))
        Send(*this, BuildPortRangesUpload(slot, m_model.IPTables(slot).PortRanges));
}

void TKova::RequestPortRanges(int slot)
{
    Send(*this, Request(KovaMessages::RequestPortRanges, { quint32(slot) }));
}

void TKova::UploadAlgorithmPreferences(int slot, int list)
{
    // Lists are numbered 1 to 7 and stored at 0 to 6, so list 7 is entry 6. The range is checked
    // before the subtraction is used as an index.
    if (IsIPSlotNumber(slot) && list >= 1 && list <= 7)
        Send(*this, BuildPreferenceUpload(slot, list, m_model.IPTables(slot).AlgorithmPreferences[size_t(list - 1)]));
}

void TKova::RequestAlgorithmPreferences(int slot, int list)
{
    Send(*this, Request(KovaMessages::RequestAlgorithmPreferences, { quint32(slot), quint32(list) }));
}

void TKova::RequestE1T1PerformanceStatistics(int slot, int line)
{
    Send(*this, Request(KovaMessages::RequestE1T1PerformanceStatistics, { quint32(slot), quint32(line) }));
}

void TKova::SendUnitPassword(const QByteArray& text)
{
    Send(*this, BuildUnitPassword(text));
}

void TKova::ClearE1T1PerformanceStatistics(int slot)
{
    if (slot == -1)
        slot = SelectedSlot();
    // A slot whose card has no E1/T1 configuration has no message to carry the flag, so nothing is
    // sent for it.
    if (slot < 1 || slot > 9 || !m_model.GetE1T1Configuration(slot))
        return;
    // The clear request is a flag inside the slot's ordinary configuration message. It is sent set
    // first and then, after a wait, sent again unset, so that the rack's configuration does not
    // keep it.
    for (bool clear : { true, false }) {
        TKova_Encode_Context ctx = EncodeContext(slot);
        ctx.ClearPerformanceCounters = clear;
        QByteArray message;
        // Built anew on each pass, so the second message carries the settings as they stand after
        // the wait. A build error ends the method with nothing sent for that pass.
        const TKova_Block_Result r = m_model.BuildConfigurationMessage(slot, ctx, message);
        if (!r) {
            Console().AddError(r.Error);
            return;
        }
        Send(*this, message);
        if (!Pump(2000))
            return;
    }
}

// ---- Table operations ---------------------------------------------------------------------

void TKova::RequestStreamEntryAgain(int slot, int index)
{
    // Neither argument is checked here: callers pass an IP slot and an index inside the stream
    // table.
    TKova_IP_Tables& t = m_model.IPTables(slot);
    TKova_IP_Route& e = t.Streams[size_t(index)];
    // Only an entry that was counted is taken off the count; HandleStreamTableEntry adds it again
    // when the reply comes. With 24 received, asking for one again gives 23, then 24.
    if (e.Received || e.Data[KovaRoute::ReceivedByte])
        t.StreamsReceived = qMax(0, t.StreamsReceived - 1);
    e.Edited = false;
    e.Received = false;
    // The marks exist twice, as members and as bytes of Data. Both must go, since the reply
    // handler counts an entry only if neither says it was received.
    e.Data[KovaRoute::EditedByte] = 0;
    e.Data[KovaRoute::ReceivedByte] = 0;
    e.Data[KovaRoute::DeleteByte] = 0;
    // Stays set until HandleStreamTableEntry finds the first 24 entries received.
    t.StreamTableIncomplete = true;
    SetStreamReRequestCountdown(5);
    RequestStreamEntry(slot, index);
}

void TKova::RevertStreamTable()
{
    // Local edits are undone by asking the rack for the edited entries again; its replies
    // overwrite them. Entries without an edit are left alone.
    const int slot = SelectedSlot();
    if (!IsIPSlotNumber(slot))
        return;
    for (int i = 0; i < 24; ++i)
        if (KovaStream::IsEdited(m_model.IPTables(slot).Streams[size_t(i)]))
            RequestStreamEntryAgain(slot, i);
}

TKova_Upload_Outcome TKova::UploadStreamTable(int slot)
{
    if (RefuseReadOnlyAccess("Stream table upload"))
        return TKova_Upload_Outcome::NotSent;
    // Taken here and not in RunStreamTableUpload, which therefore expects its caller to hold the
    // guard already.
    platform::TOperationGuard guard(this, TransferOperation);
    if (!guard.Acquired()) {
        Console().AddError("Stream table upload to " + IPAddress() + " refused: another transfer to the unit runs");
        return TKova_Upload_Outcome::NotSent;
    }
    return RunStreamTableUpload(slot);
}

TKova_Upload_Outcome TKova::RunStreamTableUpload(int slot)
{
    if (!IsIPSlotNumber(slot))
        return TKova_Upload_Outcome::NotSent;
    // Feature 26 of slot 9 decides the pace: with it, 5 steps and one send per entry; without it,
    // 300 steps per send and a second send for enabled streams.
    const bool fast = HasFeature(9, 26);
    const int pacing = fast ? 5 : 300;
    const TKova_IP_Route empty = TKova_Card_Model::GetDefaultStreamEntry();
    // While this is set, HandleReply76 puts off the full refresh that a change report asks for.
    StreamUploadActive = true;
    // A destructor does this so that it happens on each way out: a normal end, an early return or
    // an exception.
    struct Finish {
        TKova* unit;
        ~Finish()
        {
            // Cleared before the refresh starts, because the refresh handles messages: a change
            // report arriving then must ask for a refresh of its own instead of being marked as
            // deferred with no upload left to act on it.
            unit->StreamUploadActive = false;
            if (unit->RefreshDeferred) {
                unit->RefreshDeferred = false;
                unit->RequestAllConfiguration();
            }
        }
    } finish { this };

    // The indexes are collected first, which gives the progress window its length. A stream edited
    // for the first time during the upload is not in the list and waits for the next one.
    QList<int> edited;
    for (int j = 0; j < 24; ++j)
        if (KovaStream::IsEdited(m_model.IPTables(slot).Streams[size_t(j)]))
            edited.append(j);
    // The progress window, the main window disabled behind it; it goes
    // before a deferred full refresh runs (Finish above).
    TUnitUploadProgressScope progress(2 * pacing * int(edited.size()));
    try {
        for (int j : edited) {
            if (progress)
                progress->SetOperationText("Uploading stream \"" + QByteArray::number(j) + "\"..");
            // The table may change while the waits run: read the entry now.
            const TKova_IP_Route& stored = m_model.IPTables(slot).Streams[size_t(j)];
            // A copy, not a reference: the waits below handle replies that may overwrite the
            // stored entry, and both sends must carry the same data. An entry marked for deletion
            // goes out as the default entry.
            const TKova_IP_Route entry = stored.Data[KovaRoute::DeleteByte] ? empty : stored;
            Send(*this, BuildStreamEntryUpload(slot, j, entry, !fast, 0));
            if (!UnitUploadSteps(*this, progress, pacing))
                return TKova_Upload_Outcome::NotSent;
            // Without the feature, an enabled stream is sent a second time, with -1 as the last
            // argument instead of 0.
            if (!fast && entry.U32(KovaRoute::Enabled) != 0) {
                Send(*this, BuildStreamEntryUpload(slot, j, entry, true, -1));
                if (!UnitUploadSteps(*this, progress, pacing))
                    return TKova_Upload_Outcome::NotSent;
            } else if (progress) {
                // An entry sent only once still moves the bar by its second share, so that the bar
                // reaches its end.
                progress->Advance(pacing);
            }
            // Looked at only after an entry's sends are done, so a cancel does not fall between
            // the two sends of one stream.
            if (progress && progress->Cancelled()) {
                // The card holds part of the table: the whole unit is read again.
                ReadRackAfterCancelledUpload(slot, 51);
                return TKova_Upload_Outcome::Cancelled;
            }
        }
        if (progress)
            progress->SetOperationText("Refreshing Stream Table...");
        if (!WaitSteps(50))
            return TKova_Upload_Outcome::NotSent;
        // Asking again also clears the edit marks, and the replies put the rack's own version of
        // each entry into the table.
        for (int j : edited)
            RequestStreamEntryAgain(slot, j);
        WaitSteps(50);
    } catch (const std::exception& e) {
        Console().AddError("Stream table upload to " + IPAddress() + " stopped: " + e.what());
        return TKova_Upload_Outcome::NotSent;
    }
    return TKova_Upload_Outcome::Sent;
}

bool TKova::UploadSipAddressBook(int slot)
{
    if (RefuseReadOnlyAccess("SIP address book upload"))
        return false;
    // RunSipAddressBookUpload does not take this guard itself, because a commit calls it while
    // holding the guard.
    platform::TOperationGuard guard(this, TransferOperation);
    if (!guard.Acquired()) {
        Console().AddError("SIP address book upload to " + IPAddress()
            + " refused: another transfer to the unit runs");
        return false;
    }
    return RunSipAddressBookUpload(slot);
}

bool TKova::RunSipAddressBookUpload(int slot)
{
    if (!IsIPSlotNumber(slot))
        return false;
    // The progress window (the main window disabled behind it) for the
    // fourteen entries the card takes from the window, 50 steps each.
    TUnitAddressBookUpload upload;
    upload.Entries = 14;
    upload.Maximum = 14 * 50;
    // Returns true only if the entry was sent; an entry without an edit mark costs no datagram.
    upload.SendIfEdited = [this, slot](int i) {
        TKova_SIP_Address_Book_Entry& e = m_model.IPTables(slot).AddressBook[size_t(i)];
        if (!e.Data[TKova_SIP_Address_Book_Entry::EditedByte])
            return false;
        // Cleared before the datagram is built, so the mark does not travel inside the entry's
        // bytes.
        e.Data[TKova_SIP_Address_Book_Entry::EditedByte] = 0;
        Send(*this, BuildAddressBookUpload(slot, i, e));
        return true;
    };
    upload.AfterCancel = [this, slot] {
        // The entries not sent stay marked; the rack's own are read again.
        ReadRackAfterCancelledUpload(slot, 50);
        return false;
    };
    return RunUnitAddressBookUpload(*this, upload);
}

void TKova::ReadRackAfterCancelledUpload(int slot, int steps)
{
    // Gives what was already sent time to go through before everything is read again.
    if (!Pump(500))
        return;
    RequestAllConfiguration();
    // The order of the operands matters: WaitSteps returns false for a deleted unit, and
    // m_kovaView must not be read then. Otherwise the window is told after the wait, when replies
    // have had time to come in.
    if (WaitSteps(steps) && m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::Configuration, slot);
}

void TKova::RefreshSlot(int slot)
{
    if (slot < 1 || slot > 9)
        return;
    if (m_kovaView)
        m_kovaView->HideSlotButtons(slot);
    // Both tests are needed: slots 7 and 8 may also hold a card that is not an IP card.
    if (IsIPSlotNumber(slot) && IsIPCardType(GetCardType(slot))) {
        for (int i = 0; i < 6; ++i) {
            RequestLocalSipUser(slot, i);
            if (!Pump())
                return;
        }
        m_model.IPTables(slot).AddressBookReceived = 0;
        for (int i = 0; i < 22; ++i) {
            RequestSipAddressBookEntry(slot, i);
            if (!Pump())
                return;
        }
    }
    // The names are read again only if they were edited here, which replaces the edits with the
    // rack's names.
    if (slot == 9 && m_model.PresetNamesEdited)
        RequestPresetNames();
    RequestSlotConfiguration(slot);
}

void TKova::RequestAllConfiguration()
{
    if (Destroying())
        return;
    // The depth is shared by all units, so a refresh of one unit also holds back those of the
    // others.
    if (g_refreshPumpDepth > 0) {
        if (!m_refreshQueued) {
            m_refreshQueued = true;
            // The flag folds several requests into one timer. If the timer fires while a refresh
            // is still pumping, the call queues itself again. With this as its context, the timer
            // is dropped when the unit is destroyed.
            QTimer::singleShot(0, this, [this] {
                m_refreshQueued = false;
                RequestAllConfiguration();
            });
        }
        return;
    }
    TUnitModelBase::RequestAllConfiguration();
    if (AutoDetectMode())
        return;
    PumpDepth depth;
    // Declared after depth and so destroyed before it: whatever the end of the paced scope does
    // still counts as part of this refresh.
    TPacedRequests paced(*this);
    for (int slot = 1; slot <= 9; ++slot) {
        if (!IsCardPresent(slot))
            continue;
        // Asked for first, because its reply sets the features from which RouteContext decides how
        // the stream entries are decoded.
        RequestAlarmBits(slot);
        RequestSlotConfiguration(slot);
        const quint8 type = GetCardType(slot);
        if (IsIPSlotNumber(slot) && IsIPCardType(type)) {
            TKova_IP_Tables& t = m_model.IPTables(slot);
            // All stream entries lose their marks, though only the first 24 are asked for. With a
            // mark left standing, HandleStreamTableEntry would not count the new reply.
            for (TKova_IP_Route& e : t.Streams) {
                e.Received = false;
                e.Data[KovaRoute::ReceivedByte] = 0;
            }
            t.StreamsReceived = 0;
            t.StreamTableIncomplete = true;
            SetStreamReRequestCountdown(5);
            for (int i = 0; i < 24; ++i) {
                RequestStreamEntry(slot, i);
                // Messages are pumped here only when no request is queued. A false from Pump means
                // the unit is gone and ends the refresh at once.
                if (QueuedRequests() == 0 && !Pump())
                    return;
            }
            for (TKova_SIP_Address_Book_Entry& e : t.AddressBook)
                e.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] = 0;
            t.AddressBookReceived = 0;
            t.AddressBookIncomplete = true;
            // These are the same 22 entries that HandleSipAddressBookEntry checks before it calls
            // the book complete; the two numbers must change together.
            for (int i = 0; i < 22; ++i) {
                RequestSipAddressBookEntry(slot, i);
                if (QueuedRequests() == 0 && !Pump())
                    return;
            }
            for (int i = 0; i < 6; ++i) {
                RequestLocalSipUser(slot, i);
                if (QueuedRequests() == 0 && !Pump())
                    return;
            }
            RequestSipServerAddress(slot);
            if (QueuedRequests() == 0 && !Pump())
                return;
            // Session indexes run from 0 to 9, the range HandleSapSessions accepts.
            for (int i = 0; i < 10; ++i) {
                RequestSapSessions(slot, i);
                if (QueuedRequests() == 0 && !Pump())
                    return;
            }
            RequestPortRanges(slot);
            for (int list = 1; list <= 7; ++list)
                RequestAlgorithmPreferences(slot, list);
        } else if (IsE1T1CardType(type)) {
            // Each card has two lines, numbered from 1, and each line is asked for separately.
            RequestE1T1PerformanceStatistics(slot, 1);
            RequestE1T1PerformanceStatistics(slot, 2);
        }
    }
    // Preset state and names belong to the unit and not to a card, so they are asked for once,
    // after the slots.
    RequestPresetState();
    RequestPresetNames();
}

// ---- Handlers ---------------------------------------------------------------------------------

TUnit_Reply_Table& TKova::FamilyReplies()
{
    // The base rows, then the rack's own message types.
#define ON(handler) [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) { static_cast<TKova&>(u).handler(s); }
    // ON wraps a member handler in a plain function that casts the unit to TKova without a check.
    // The rows must therefore stay in a table that is used for Kova units only.
    static const struct {
        quint8 Type;
        const char* Meaning;
        TUnit_Reply_Table::THandler Handler;
    } rows[] = {
        { 3, "SlotConfiguration", ON(HandleSlotConfiguration) },
        { 5, "ConfigurationAck", ON(HandleConfigurationAck) },
        { 9, "Reply9", ON(HandleReply9) },
        { 10, "StreamTableEntry", ON(HandleStreamTableEntry) },
        { 18, "SlotConfigurationPatch", ON(HandleSlotConfigurationPatch) },
        { 20, "StreamAlarms", ON(HandleReply20) },
        { 40, "SipAddressBookEntry", ON(HandleSipAddressBookEntry) },
        { 44, "AlarmBits", ON(HandleAlarmBits) },
        { 45, "LocalSipUsers", ON(HandleLocalSipUsers) },
        { 48, "SipServerAddress", ON(HandleReply48) },
        { 52, "McuConfiguration", ON(HandleMcuConfiguration) },
        { 57, "PresetNames", ON(HandlePresetNames) },
        { 60, "SipStatistics", ON(HandleSipStatistics) },
        { 62, "StreamStatistics", ON(HandleReply62) },
        { 66, "PingReply", ON(HandlePingReply) },
        { 71, "SapSessions", ON(HandleSapSessions) },
        { 74, "PortRanges", ON(HandleReply74) },
        { 76, "ConfigurationChanged", ON(HandleReply76) },
        { 77, "AlgorithmPreferences", ON(HandleReply77) },
        { 78, "E1T1PerformanceStatistics", ON(HandleReply78) },
        { 98, "AlgorithmRenegotiationFailed", ON(HandleAlgorithmRenegotiationFailed) },
    };
#undef ON
    // Built once, on the first call, from a copy of the base table, so the base rows of other unit
    // families stay as they are. All Kova units share the result.
    static TUnit_Reply_Table table = [] {
        TUnit_Reply_Table t = BaseReplies();
        for (const auto& r : rows)
            t.Add(r.Type, r.Meaning, r.Handler);
        return t;
    }();
    return table;
}

void TKova::HandleConfigurationAck(TDatagramStream& stream)
{
    // The literal is written in two parts because a hex escape takes in every hex digit that
    // follows: in one piece, the D of DONE would become part of it. The length 6 counts the
    // leading byte, four letters and the zero.
    const QByteArray ack = TReplyFields(stream).Bytes(Reply::Ack);
    if (ack != QByteArray("\x09" "DONE\0", 6))
        return;
    TKova_MCU_Configuration mcu;
    // Without a stored configuration or an address in it there is nothing to follow, and the unit
    // keeps its present address.
    if (!m_model.GetMCUConfiguration(mcu) || mcu.IPAddress.isEmpty())
        return;
    // The rack takes its new address: follow it.
    SetActive(false);
    // The address is changed only while the unit is inactive, after this wait; it is then made
    // active again under the new one.
    if (!Pump(1000))
        return;
    SetIPAddress(mcu.IPAddress);
    SetActive(true);
}

void TKova::HandleReply9(TDatagramStream& stream)
{
    // The value is not used; the read moves the stream past the field.
    TReplyFields(stream).Number(Reply::Slot);
}

void TKova::HandleStreamTableEntry(TDatagramStream& stream)
{
    using KovaMessages::StreamEntryReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(StreamEntryReply, "Slot"));
    const QByteArray bytes = reply.Bytes(StreamEntryReply, "Entry");
    // The entry is decoded before the slot is checked, so that all fields are read from the stream
    // even when the reply is then ignored.
    const TKova_IP_Route entry = DecodeStreamEntry(bytes, RouteContext(slot));
    const uint32_t index = entry.U32(KovaRoute::Index);
    // The index is unsigned, so one comparison covers its range. Entries 24 to 31 are stored too,
    // but do not count towards a complete table.
    if (index > 31 || !IsIPSlotNumber(slot))
        return;
    TKova_IP_Tables& t = m_model.IPTables(slot);
    TKova_IP_Route& stored = t.Streams[index];
    // Must stand before the assignment, which overwrites the marks. A repeated reply for the same
    // stream is stored again but not counted twice.
    if (!stored.Received && !stored.Data[KovaRoute::ReceivedByte])
        ++t.StreamsReceived;
    // Replaces the whole entry, including an edit not yet sent.
    stored = entry;
    bool all = true;
    for (int i = 0; i < 24; ++i)
        all = all && t.Streams[size_t(i)].Received;
    t.StreamTableIncomplete = !all;
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::StreamEntry, slot);
}

void TKova::HandleReprogramProgress(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const quint32 stage = reply.Number(Reply::ProgressStage);
    reply.Bytes(Reply::Progress);
    // 'D' leaves the poll running; any other stage ends it and is reported as status 4.
    if (stage == 'D')
        return;
    // This reply names no slot, so the polled one is used. It has to be fetched before the poll is
    // reset.
    const int slot = CardResultSlot();
    SetCardResultPoll(0, 0);
    ReportCardResult(*this, slot, 4, 0, 0);
}

void TKova::HandleReprogramResult(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const int slot = int(reply.Number(Reply::Slot));
    const int status = int(reply.Number(Reply::ResultStatus));
    const int attempt = int(reply.Number(Reply::ResultAttempt));
    const int percent = int(reply.Number(Reply::ResultPercent));
    // Status 1 keeps the poll going for further reports; any other status is the last one.
    if (status != 1)
        SetCardResultPoll(0, 0);
    ReportCardResult(*this, slot, status, attempt, percent);
}



void TKova::HandleSlotConfigurationPatch(TDatagramStream& stream)
{
    using KovaMessages::QuickStatisticsReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(QuickStatisticsReply, "Slot"));
    const std::array<uint8_t, 7> bytes = ConvertQuickStatistics(reply.Bytes(QuickStatisticsReply, "Statistics"));
    if (slot < 1 || slot > 9)
        return;
    // Null when the slot holds no IP configuration; the statistics are then dropped.
    TKova_IP_Configuration* ip = m_model.GetIPConfiguration(slot);
    if (!ip)
        return;
    ip->QuickStatistics = bytes;
}

void TKova::HandleReply20(TDatagramStream& stream)
{
    using KovaMessages::StreamAlarmsReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(StreamAlarmsReply, "Slot"));
    const QByteArray bytes = reply.Bytes(StreamAlarmsReply, "Alarms");
    if (!IsIPSlotNumber(slot))
        return;
    // One byte for each of the 32 streams. Since a short datagram reads as zeros, streams it did
    // not reach are stored as 0.
    for (int i = 0; i < 32; ++i)
        m_streamAlarms[IPIndex(slot)][size_t(i)] = quint8(bytes[i]);
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::StreamAlarms, slot);
}

void TKova::HandleSipAddressBookEntry(TDatagramStream& stream)
{
    using KovaMessages::AddressBookReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(AddressBookReply, "Slot"));
    const TKova_SIP_Address_Book_Entry entry = DecodeAddressBookEntry(reply.Bytes(AddressBookReply, "Entry"));
    // The index comes from the entry's own data, not from a field of the reply, so it is checked
    // in both directions before use.
    const int index = AddressBookIndexOf(entry);
    if (index < 0 || index > 252 || !IsIPSlotNumber(slot))
        return;
    TKova_IP_Tables& t = m_model.IPTables(slot);
    TKova_SIP_Address_Book_Entry& stored = t.AddressBook[size_t(index)];
    // Counted only on first arrival, and tested before the assignment below replaces the mark.
    if (!stored.Data[TKova_SIP_Address_Book_Entry::ReceivedByte])
        ++t.AddressBookReceived;
    stored = entry;
    // The first 22 entries decide, the same ones a refresh asks for; higher entries are stored
    // without affecting this.
    bool all = true;
    for (int i = 0; i < 22; ++i)
        all = all && t.AddressBook[size_t(i)].Data[TKova_SIP_Address_Book_Entry::ReceivedByte];
    t.AddressBookIncomplete = !all;
}

void TKova::HandleAlarmBits(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const int slot = int(reply.Number(Reply::Slot));
    const QByteArray bytes = reply.Bytes(Reply::AlarmBits);
    if (slot < 1 || slot > 9)
        return;
    std::array<uint8_t, 5> sets {};
    for (int i = 0; i < 5; ++i)
        sets[size_t(i)] = quint8(bytes[i]);
    // Which features the bits stand for depends on the card type, so the type must be known by the
    // time this reply arrives.
    for (int feature : FeaturesFromBits(GetCardType(slot), sets))
        SetFeature(slot, feature);
    if (m_kovaView && IsIPSlotNumber(slot))
        m_kovaView->IPCardEvent(TKova_IP_Event::Configuration, slot);
}

void TKova::HandleLocalSipUsers(TDatagramStream& stream)
{
    using KovaMessages::LocalSipUserReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(LocalSipUserReply, "Slot"));
    const TKova_Local_SIP_User user = DecodeLocalSipUser(reply.Bytes(LocalSipUserReply, "User"));
    // The position also comes out of the record itself; only 0 to 5 fit the six users of a slot.
    const int index = LocalSipUserIndexOf(user);
    if (index < 0 || index > 5 || !IsIPSlotNumber(slot))
        return;
    m_model.IPTables(slot).LocalSipUsers[size_t(index)] = user;
}

void TKova::HandleReply48(TDatagramStream& stream)
{
    using KovaMessages::SipServerReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(SipServerReply, "Slot"));
    const TKova_Sip_Server_Record rec = DecodeSipServerRecord(reply.Bytes(SipServerReply, "Record"));
    if (!IsIPSlotNumber(slot))
        return;
    // The reverse of SipServerRecord: the address and flag go to the model, the password to the
    // unit's own array.
    TKOVA_SIP_Server_Address_Configuration& server = m_model.IPTables(slot).SipServer;
    server.PeerToPeer = rec.PeerToPeer;
    server.ServerAddress = rec.ServerAddress;
    m_sipServerPasswords[IPIndex(slot)] = rec.Password;
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::Configuration, slot);
}

void TKova::HandleMcuConfiguration(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    // Read only to step over the field; the window is told of slot 9 whatever it holds.
    reply.Number(Reply::Slot);
    m_presetState[0] = qint32(reply.Number(Reply::PresetState, 0));
    m_presetState[1] = qint32(reply.Number(Reply::PresetState, 1));
    if (m_kovaView)
        m_kovaView->ConfigurationReceived(9, false);
    // Copied once, so that the tests, the recall and the warning all speak of the same preset.
    const qint32 hold = BackupHoldPreset;
    // No preset is to be held, or the rack reports the wanted one: the retry count and the refusal
    // start afresh.
    if (hold <= 0 || m_presetState[1] == hold) {
        m_presetRecallRetries = 0;
        m_refusedRecall = 0;
        return;
    }
    if (m_refusedRecall != 0 && m_refusedRecall != hold) {
        m_presetRecallRetries = 0; // another preset is wanted now
        m_refusedRecall = 0;
    }
    // Each report with the wrong preset causes one recall, up to the limit. With a limit of 3, the
    // first three reports recall, the fourth warns and later ones do nothing.
    if (m_presetRecallRetries < PresetRecallRetryLimit) {
        ++m_presetRecallRetries;
        RecallPreset(hold);
        return;
    }
    // Remembers the preset already warned about, so the warning appears once and not with every
    // report.
    if (m_refusedRecall != hold) {
        m_refusedRecall = hold;
        Console().AddWarning(ShortDescription() + " (" + IPAddress() + ") refused to recall preset "
            + QByteArray::number(hold) + " after " + QByteArray::number(PresetRecallRetryLimit)
            + " attempts; it reports preset " + QByteArray::number(m_presetState[1]));
    }
}

void TKova::HandlePresetNames(TDatagramStream& stream)
{
    const std::array<QByteArray, 30> names = DecodePresetNames(TReplyFields(stream).Bytes(Reply::PresetNames));
    bool allEmpty = true;
    for (int k = 1; k <= 30; ++k) {
        m_model.SetPresetName(k, names[size_t(k - 1)]);
        allEmpty = allEmpty && names[size_t(k - 1)].isEmpty();
    }
    // A rack with no names at all gets the default ones, and the names are then marked as not
    // retrieved.
    if (allEmpty)
        m_model.SetDefaultPresetNames(false);
    // Only presets 21 to 30 are filled in one by one, for instance "Preset 21"; a blank name below
    // 21 stays blank if the rack sent any name.
    for (int k = 21; k <= 30; ++k)
        if (m_model.GetPresetName(k).isEmpty())
            m_model.SetPresetName(k, "Preset " + QByteArray::number(k));
    // Marked once the names are stored, so that the window, which is told
    // of the mark, shows the new names rather than the old ones.
    m_model.SetPresetNamesRetrieved(!allEmpty);
}

void TKova::HandleSipStatistics(TDatagramStream& stream)
{
    using KovaMessages::SipStatisticsReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(SipStatisticsReply, "Slot"));
    const auto states = DecodeStreamStates(reply.Bytes(SipStatisticsReply, "States"));
    if (!IsIPSlotNumber(slot))
        return;
    // Stored before the window and the hook are told, so both find the new states.
    m_model.IPTables(slot).StreamStates = states;
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::SipStatistics, slot);
    if (OnReceiveSipStats)
        OnReceiveSipStats(this);
}

void TKova::HandleReply62(TDatagramStream& stream)
{
    using KovaMessages::StreamStatisticsReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(StreamStatisticsReply, "Slot"));
    const int index = int(reply.Number(StreamStatisticsReply, "Stream"));
    const QByteArray record = ConvertStreamStatistics(reply.Bytes(StreamStatisticsReply, "Record"));
    if (slot >= 1 && slot <= 9 && index <= 31) {
        if (TKova_IP_Configuration* ip = m_model.GetIPConfiguration(slot)) {
            // All streams share one flat buffer of 32 records, so stream 3 starts at 3 *
            // StreamStatisticsSize. It is brought to full size first, so that the replacement
            // lands inside it.
            if (ip->Statistics.size() != 32 * StreamStatisticsSize)
                ip->Statistics.resize(32 * StreamStatisticsSize, '\0');
            // The record must be exactly StreamStatisticsSize long: a different length would shift
            // the records of all later streams.
            ip->Statistics.replace(index * StreamStatisticsSize, StreamStatisticsSize, record);
        }
    }
    SetIPStatisticsCountdown(2);
}

void TKova::HandlePingReply(TDatagramStream& stream)
{
    using KovaMessages::PingResultReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(PingResultReply, "Slot"));
    const TKova_Ping_Result result = DecodePingResult(reply.Bytes(PingResultReply, "Result"));
    if (!IsIPSlotNumber(slot))
        return;
    m_pingResults[IPIndex(slot)] = result;
    // A result with Filled at 4 is complete and ends the poll that PingFromIPCard started.
    if (result.Filled == 4)
        SetPingPoll(slot, false);
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::PingResult, slot);
}

void TKova::HandleSapSessions(TDatagramStream& stream)
{
    using KovaMessages::SapSessionReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(SapSessionReply, "Slot"));
    const int index = int(reply.Number(SapSessionReply, "Index"));
    const bool present = reply.Number(SapSessionReply, "Present") != 0;
    const QByteArray bytes = reply.Bytes(SapSessionReply, "Session");
    if (!IsIPSlotNumber(slot) || index > 9)
        return;
    TKOVA_Sap_Info_Struct& session = m_model.IPTables(slot).SapSessions.Sessions[size_t(index)];
    // An absent session only loses its mark and keeps its old fields; a present one is replaced
    // whole by the decoded data.
    session.Present = present;
    if (present)
        session = DecodeSapSession(bytes);
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::SapSessions, slot);
}

void TKova::HandleReply74(TDatagramStream& stream)
{
    using KovaMessages::PortRangesReply;
    TReplyFields reply(stream);
    const int slot = int(reply.Number(PortRangesReply, "Slot"));
    const TKova_Port_Ranges ranges = DecodePortRanges(reply.Bytes(PortRangesReply, "Block"));
    if (!IsIPSlotNumber(slot))
        return;
    m_model.IPTables(slot).PortRanges = ranges;
    if (m_kovaView)
        m_kovaView->IPCardEvent(TKova_IP_Event::PortRanges, slot);
}

void TKova::HandleReply76(TDatagramStream&)
{
    // A refresh now would bring replies that overwrite streams still waiting to be sent. It is
    // only noted, and the end of RunStreamTableUpload carries it out.
    if (StreamUploadActive) {
        RefreshDeferred = true;
        return;
    }
    RequestAllConfiguration();
}

void TKova::HandleReply77(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const int slot = int(reply.Number(Reply::Slot));
    const int list = int(reply.Number(Reply::List));
    const TKova_Preference_List prefs = DecodePreferenceBlock(reply.Bytes(Reply::Preferences));
    // List 1 is stored at 0 and list 7 at 6; a number outside that range is dropped.
    if (list >= 1 && list <= 7 && IsIPSlotNumber(slot))
        m_model.IPTables(slot).AlgorithmPreferences[size_t(list - 1)] = prefs;
}

void TKova::HandleReply78(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const int slot = int(reply.Number(Reply::Slot));
    const int line = int(reply.Number(Reply::Line));
    const TKova_E1T1_Counters counters = DecodeE1T1Performance(reply.Bytes(Reply::E1T1Counters));
    if ((line != 1 && line != 2) || !IsIPSlotNumber(slot))
        return;
    TKova_E1T1_Configuration* e1 = m_model.GetE1T1Configuration(slot);
    if (!e1)
        return;
    m_e1t1Counters[IPIndex(slot)][size_t(line - 1)] = counters;
    if (line == 1)
        e1->PerformanceCounters = counters;
    if (m_kovaView)
        m_kovaView->ConfigurationReceived(slot, true);
}

void TKova::HandleAlgorithmRenegotiationFailed(TDatagramStream& stream)
{
    TReplyFields reply(stream);
    const int result = int(reply.Number(Reply::RenegotiationResult));
    const int card = int(reply.Number(Reply::RenegotiationCard));
    // Only result 0 is told to the user; other results are read and ignored.
    if (result == 0)
        ShowDelayedMessage("Unable to re-negotiate algorithm settings for audio card " + QByteArray::number(card)
            + ". Proceeding using existing settings.");
}

// ---- Emulated rack -------------------------------------------------------------------------

void TKova::EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // CardTypeOf also serves as the sign that the emulator is set up, so this block runs at the
    // unit's first emulated request and the passwords are read only then.
    if (!m_emulator.CardTypeOf) {
        m_emulator.CardTypeOf = [this](int slot) { return m_model.EmulatedCardType(slot); };
        m_emulator.SipPassword = EmulatedSipPassword();
        m_emulator.UnitPassword = EmulatedUnitPassword();
    }
    // Flag and address may change while the unit lives, so they are handed over again before each
    // answer.
    m_emulator.AuthenticationFlag = EmulatedAuthentication;
    m_emulator.Address = IPAddress();
    m_emulator.Answer(type, stream, length, reply);
}
