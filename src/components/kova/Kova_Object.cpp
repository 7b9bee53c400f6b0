/*
 * Keeps the program's picture of one Kova rack: it sends requests as small binary frames, stores
 * the configuration blocks that come back in m_model, and tells the attached view what changed. A
 * reply enters through HandleSlotConfiguration, is checked and stored by StoreSlotConfiguration,
 * and from there sets the unit name, firmware version and card features. FastPoll repeats whatever
 * is still owed, such as preset names and IP table entries, and FastPollIdle must agree with it on
 * when nothing is left. Slot 9 holds the control card, whose record many answers here depend on,
 * so they fall back to false or empty until it has arrived. The view pointer may be null, so its
 * users test it first.
 */
#include "kova/Kova_Object.h"
#include "kova/Kova_Sip.h"
#include "kova/Kova_Messages.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "kova/Kova_Alarm_Catalogue.h"
#include "stores/Log_Object_Global.h"
#include "platform/Wait_Helper.h"

#include <utility>

namespace {
// Filled by position: six full-size pictures first, then five small ones, so the order has to
// match the fields of TUnitPictureNames.
const TUnitPictureNames KovaPictures = {
    "Kova Front Panel - 238x87.bmp",
    "Kova Front Panel - Critical Alarm - 238x87.bmp",
    "Kova Front Panel - Minor Alarm - 238x87.bmp",
    "Kova Front Panel - Search - 238x87.bmp",
    "Kova Front Panel - Unavailable - 238x87.bmp",
    "Kova Front Panel - Failure - 238x87.bmp",
    "Kova Front Panel - 148x42.bmp",
    "Kova Front Panel - Alert - 148x42.bmp",
    "Kova Front Panel - Critical Alarm - 148x42.bmp",
    "Kova Front Panel - Minor Alarm - 148x42.bmp",
    "Kova Front Panel - Unavailable - 148x42.bmp",
};

// Bounds the re-request loop in FastPoll: stream entries 0 to 23 are asked for, and an entry
// beyond that would not be.
constexpr int StreamEntriesFetched = 24;
constexpr int AddressBookEntriesFetched = 22;
constexpr int HighestLogCode = 177;

// The per-slot arrays for these two cards are indexed with slot - 7, so this test has to pass
// before such an index is formed.
bool IsIPSlot(int slot) { return slot == 7 || slot == 8; }

// Both ends are valid: 0 and 177 pass, while -1 and 178 throw ERangeError. The log code methods
// call this before they look anything up, so a bad code leaves the caller's text untouched.
void CheckLogCode(int code)
{
    if (code < 0 || code > HighestLogCode)
        throw ERangeError("Log code out of range");
}
} // namespace

// ---- Construction -----------------------------------------------------------------

TKova::TKova(QObject* owner)
    : TUnitModelBase(owner, utKova, KovaPictures, 0)
    , m_model(ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("EmulateE1T1as24Slots"), false))
{
    m_sip = std::make_unique<TKova_Sip>(*this);
    m_model.BindCardStatus(CardStatusRecords());
    m_model.SetHost(this);
    SetIsInBandChild(false);
    // The card records the program writes while it may be reading them; a
    // preset recall changes every one of them on the rack.
    std::vector<int> cards;
    for (int slot = 1; slot <= 9; ++slot) {
        RecordReads().Track(slot);
        cards.push_back(slot);
    }
    RecordReads().ChangedBy(KovaMessages::RecallPreset.Type, std::move(cards));
    m_alarmReportCountdown = AlarmReportPeriod;
    for (int slot : { 7, 8 }) {
        ResetStreamTable(slot);
        ResetSipAddressBook(slot);
    }
    m_pingPoll = {};
    m_packetQueue.SetPacketSize(1024);
    m_packetQueue.SetPacketCount(64);
    // A failed allocation is only reported; construction goes on and the unit exists without its
    // queue.
    if (!m_packetQueue.Allocate())
        ShowMessage("PacketQ for Inband messages Initialise Q Failure !!!");
}

TKova::~TKova()
{
    // Closed here, while the members of this class still exist, because CloseView also runs the
    // TSA editor hook with this unit as its argument. Once the base destructor runs, only the base
    // class's version could be reached.
    CloseView();
    m_kovaView = nullptr;
    m_view = nullptr;
    m_packetQueue.Release();
}

// ---- Frames ----------------------------------------------------------------------------

void TKova::SendShort(quint8 type, quint8 word6, quint8 word7, std::initializer_list<quint8> payload)
{
    // The header takes eight bytes: the four letters, a zero, the type and two parameter bytes.
    // The payload follows from offset 8 and may hold at most eight bytes, as the buffer has
    // sixteen and the loop does not count. RequestStreamEntry(7, 3), for example, sends K O V A 0
    // 10 1 0 7 3, ten bytes in all.
    char frame[16] = { 'K', 'O', 'V', 'A', 0, char(type), char(word6), char(word7) };
    int n = 8;
    for (quint8 b : payload)
        frame[n++] = char(b);
    SendPacket(frame, n);
}

void TKova::ResetCard(int slot)
{
    // Without an open client the reset is dropped silently; it is not kept for a later connection.
    if (!HasClient() || !ClientOpen())
        return;
    SendShort(6, 1, 0, { quint8(slot) });
}

// Slot and index each travel as a single byte, so both must lie within 0 to 255.
void TKova::RequestStreamEntry(int slot, int index) { SendShort(10, 1, 0, { quint8(slot), quint8(index) }); }
void TKova::RequestCardResult(int slot) { SendShort(13, 0, 1, { quint8(slot) }); }
void TKova::RequestSipAddressBookEntry(int slot, int index) { SendShort(40, 1, 0, { quint8(slot), quint8(index) }); }
void TKova::RequestPresetNames() { SendShort(57, 0, 0, {}); }
void TKova::RequestPingResult(int slot) { SendShort(66, 0, 0, { quint8(slot) }); }

bool TKova::RefreshUnitLog()
{
    SendShort(14, 0, 0, {});
    // True means that the request was handed over, not that the log has arrived.
    return true;
}

// ---- IP table resets ------------------------------------------------------------------------

bool TKova::HoldsIPCard(int slot) const
{
    // The slot test comes first, so the card questions are put only for slots 7 and 8.
    return IsIPSlot(slot) && IsCardPresent(slot) && IsIPCardType(GetCardType(slot));
}

// Marks the slot's stream entries as not received, leaving the rest of their data in place. If the
// tables exist but no IP card is fitted, the marks are cleared without setting
// StreamTableIncomplete, so an empty slot is not polled because of this call.
void TKova::ResetStreamTable(int slot)
{
    // Tables never written read as reset already.
    if (!IsIPSlot(slot) || (!m_model.IPTablesMade(slot) && !HoldsIPCard(slot)))
        return;
    Wake(); // the fast poll asks for the entries again
    auto& t = IPTables(slot);
    t.StreamsReceived = 0;
    for (auto& entry : t.Streams) {
        entry.Received = false;
        // The mark is held twice, as a flag and as a byte inside the entry's data, and both have
        // to be cleared together. FastPoll decides by the flag.
        entry.Data[KovaRoute::ReceivedByte] = 0;
    }
    // Until every entry of a fitted IP card has come again, the fast poll
    // asks for the missing ones.
    if (HoldsIPCard(slot))
        t.StreamTableIncomplete = true;
}

// Works like ResetStreamTable, except that an address book entry has its received mark only inside
// its data; FastPoll reads that same byte to find the missing entries.
void TKova::ResetSipAddressBook(int slot)
{
    if (!IsIPSlot(slot) || (!m_model.IPTablesMade(slot) && !HoldsIPCard(slot)))
        return;
    Wake();
    auto& t = IPTables(slot);
    t.AddressBookReceived = 0;
    for (auto& entry : t.AddressBook)
        entry.Data[TKova_SIP_Address_Book_Entry::ReceivedByte] = 0;
    if (HoldsIPCard(slot))
        t.AddressBookIncomplete = true;
}

void TKova::ClearStreamStatusTables()
{
    // Slots whose tables were never made are passed over, as they have no states to clear.
    for (int slot : { 7, 8 })
        if (m_model.IPTablesMade(slot))
            IPTables(slot).StreamStates = {};
}

// Slot 7 uses element 0 and slot 8 element 1; other slots change nothing. Waking the poll matters
// when switching on, since an idle poll would not notice the new flag by itself.
void TKova::SetPingPoll(int slot, bool on)
{
    if (IsIPSlot(slot))
        m_pingPoll[size_t(slot - 7)] = on;
    Wake();
}

bool TKova::PingPoll(int slot) const { return IsIPSlot(slot) && m_pingPoll[size_t(slot - 7)]; }

// ---- Fast poll ---------------------------------------------------------------------------------

void TKova::FastPoll()
{
    TUnitModelBase::FastPoll();
    // Levels are polled for an open view unless the unit is an in-band child; FastStatus asks for
    // the status even without a view.
    if ((m_kovaView && !IsInBandChild() && FastPollLevels) || FastStatus())
        RequestStatus(false);

    // The counter counts requests, not answers. A rack that never replies is therefore asked
    // PresetNameRequestLimit times and then left alone, which also lets FastPollIdle become true.
    if (!m_model.PresetNamesRetrieved && m_model.PresetNameRequests < PresetNameRequestLimit) {
        RequestPresetNames();
        ++m_model.PresetNameRequests;
    }

    // The re-requests of the four tables, in their order (streams of slots
    // 7 and 8, address books of slots 7 and 8), share one countdown: a step
    // whose table is incomplete counts it down, or at zero asks for its
    // missing entries and starts it again. The zero goes to the steps in
    // turn: a step that finds it while another incomplete step is owed the
    // next round leaves it for that one, so no table is passed over for
    // good (two incomplete tables would otherwise meet the zero always at
    // the same one). Nothing is counted while earlier fetches of the unit
    // still wait for the request budget.
    if (QueuedRequests() == 0) {
        // Steps 0 and 1 are the stream tables of slots 7 and 8, steps 2 and 3 their address books.
        // The countdown falls once per incomplete table, so with two incomplete tables it runs
        // down twice as fast as with one.
        for (int step = 0; step < ReRequestSteps; ++step) {
            if (!ReRequestStepDue(step))
                continue;
            if (m_reRequestCountdown != 0) {
                --m_reRequestCountdown;
                continue;
            }
            // Suppose steps 0 and 1 are incomplete, the turn is 0 and the countdown is 1. Step 0
            // counts it down to 0, then step 1 finds the zero but leaves it, because step 0 is
            // next. On the following call step 0 fetches and passes the turn to 1.
            if (NextReRequestStep() != step)
                continue;
            // Turn and countdown are moved on before any request goes out, because the loops below
            // can return early. Set afterwards, an interrupted round would leave the same table
            // first in line again.
            m_reRequestTurn = (step + 1) % ReRequestSteps;
            m_reRequestCountdown = ReRequestPeriod;
            TPacedRequests paced(*this);
            const int slot = 7 + step % 2;
            if (step < 2) {
                for (int i = 0; i < StreamEntriesFetched; ++i) {
                    if (!IPTables(slot).Streams[size_t(i)].Received) {
                        RequestStreamEntry(slot, i);
                        // An empty queue together with a false Pump() ends the whole FastPoll
                        // call, so the ping, card result and statistics steps below also wait for
                        // the next one. Entries not reached keep their missing mark and are asked
                        // for in a later round.
                        if (QueuedRequests() == 0 && !Pump())
                            return;
                    }
                }
            } else {
                for (int i = 0; i < AddressBookEntriesFetched; ++i) {
                    if (!IPTables(slot).AddressBook[size_t(i)].Data[TKova_SIP_Address_Book_Entry::ReceivedByte]) {
                        RequestSipAddressBookEntry(slot, i);
                        if (QueuedRequests() == 0 && !Pump())
                            return;
                    }
                }
            }
        }
    }

    for (int slot : { 7, 8 })
        if (PingPoll(slot))
            RequestPingResult(slot);

    // Zero means switched off. A positive count falls by one per call, and on reaching zero it
    // requests the result and starts again from CardResultPeriod, so the request repeats.
    if (m_cardResultCountdown > 0) {
        --m_cardResultCountdown;
        if (m_cardResultCountdown == 0) {
            m_cardResultCountdown = CardResultPeriod;
            RequestCardResult(m_cardResultSlot);
        }
    }

    // Unlike the card result count, this one is not restarted here: it fires once and stays at
    // zero. If no view is open at that moment, the notification is dropped.
    if (m_ipStatsCountdown > 0) {
        --m_ipStatsCountdown;
        if (m_ipStatsCountdown == 0 && m_kovaView) {
            m_kovaView->ShowStatus(TKova_Status_Panel::IPTransport, GetSelectedSlot());
            m_kovaView->IPCardEvent(TKova_IP_Event::Statistics, GetSelectedSlot());
        }
    }
}

bool TKova::ReRequestStepDue(int step) const
{
    // An even step means slot 7 and an odd one slot 8, the same mapping that FastPoll uses for its
    // requests.
    const TKova_IP_Tables& t = m_model.IPTables(7 + step % 2);
    return step < 2 ? t.StreamTableIncomplete : t.AddressBookIncomplete;
}

// Searches from the step whose turn it is and wraps round. With the turn at 2 and only step 1
// incomplete, it tries 2, 3, 0 and then returns 1. The result is -1 when no table is incomplete;
// FastPoll asks only from a step that is itself due, so it gets a real step.
int TKova::NextReRequestStep() const
{
    for (int i = 0; i < ReRequestSteps; ++i)
        if (const int step = (m_reRequestTurn + i) % ReRequestSteps; ReRequestStepDue(step))
            return step;
    return -1;
}

// Has to cover each reason for work in FastPoll: a step added there without its condition here
// could be left waiting while the poll counts as idle. It may err towards busy, as with an in-band
// child whose view is open while FastPollLevels is set.
bool TKova::FastPollIdle() const
{
    // Each step of FastPoll above with nothing to do.
    if (!CardCheckIdle() || (m_kovaView && FastPollLevels) || FastStatus())
        return false;
    if (!m_model.PresetNamesRetrieved && m_model.PresetNameRequests < PresetNameRequestLimit)
        return false;
    for (int slot : { 7, 8 }) {
        const TKova_IP_Tables& t = m_model.IPTables(slot);
        if (t.StreamTableIncomplete || t.AddressBookIncomplete || PingPoll(slot))
            return false;
    }
    return m_cardResultCountdown == 0 && m_ipStatsCountdown == 0;
}

// ---- Configuration reply (message 3) -----------------------------------------------------

TKova_Decode_Context TKova::DecodeContext(int) const
{
    TKova_Decode_Context ctx;
    // The slot being decoded plays no part: feature 41 of the control card in slot 9 decides for
    // whichever card the block belongs to.
    ctx.TakePerformanceCounters = !HasFeature(9, 41);
    return ctx;
}

TKova_Encode_Context TKova::EncodeContext(int slot) const
{
    TKova_Encode_Context ctx;
    if (slot >= 1 && slot <= 9) {
        // The long silence timeout needs support on both sides, feature 34 of the card and feature
        // 35 of the control card, whereas the extra bridge codes depend on the card alone. Slots
        // outside 1 to 9 keep the context's defaults.
        ctx.CodecLongSilenceTimeout = HasFeature(slot, 34) && HasFeature(9, 35);
        ctx.IPBridgeExtraCodes = HasFeature(slot, 61);
    }
    return ctx;
}

void TKova::HandleSlotConfiguration(TDatagramStream& stream)
{
    const int slot = stream.ReadU8();
    if (stream.Malformed())
        return;
    // The view does not copy the bytes; it points into the stream's data, so it must be used up
    // while that data exists. The stream is moved to its end whether or not TakeRecordAnswer then
    // accepts the reply.
    const QByteArrayView block(stream.Current(), stream.Remaining());
    stream.Skip(stream.Remaining());
    if (TakeRecordAnswer(slot))
        StoreSlotConfiguration(slot, block);
}

// Stores one received block and then updates what depends on it, telling the view last so that it
// finds the record, name and features already current. False means nothing was stored: a slot
// outside 1 to 9 gives a warning, a refused block an error, and a card type without a block
// returns silently.
bool TKova::StoreSlotConfiguration(int slot, QByteArrayView block)
{
    if (slot < 1 || slot > 9) {
        Console().AddWarning("Kova configuration reply for slot " + QByteArray::number(slot) + " ignored");
        return false;
    }
    const quint8 type = GetCardType(slot);
    if (BlockKindOfCardType(type) == TKova_Block_Kind::None)
        return false;
    const TKova_Block_Result r = m_model.StoreConfigurationBlock(slot, block, DecodeContext(slot));
    if (!r) {
        Console().AddError("Kova slot " + QByteArray::number(slot) + " configuration refused: " + r.Error);
        return false;
    }
    // The base class's block reference marks the slot as configured, so its
    // fast poll stops asking and releases the record when the card goes.
    if (!ConfigurationBlock(slot))
        SetConfigurationBlock(slot, std::make_unique<TCardConfigurationBlock>());
    // What the commit compares the edited records with.
    if (const TKova_IP_Configuration* ip = (slot == 7 || slot == 8) ? m_model.GetIPConfiguration(slot) : nullptr)
        ReceivedIPBusAssignment[size_t(slot - 7)] = BusAssignmentByte(ip->Bus);
    TKova_MCU_Configuration mcu;
    if (slot == 9 && m_model.GetMCUConfiguration(mcu)) {
        TakeUnitName(mcu.UnitName);
        // The control card's firmware decides what the other cards may offer.
        SetFirmwareVersion(VersionTextToNumber(mcu.FirmwareVersionText, false));
    }
    DeriveCardFeatures(slot);
    if (m_kovaView && (slot == 7 || slot == 8))
        m_kovaView->IPCardEvent(TKova_IP_Event::Configuration, slot);
    if (slot == 9 && OnMCUConfigurationProcessEvent) {
        // The handler is moved out and the member cleared before the call, so it runs once only,
        // and a handler that installs a successor does not have it wiped afterwards.
        auto event = std::move(OnMCUConfigurationProcessEvent);
        OnMCUConfigurationProcessEvent = nullptr;
        event();
    }
    if (m_kovaView)
        m_kovaView->ConfigurationReceived(slot, false);
    return true;
}

void TKova::TakeUnitName(const QByteArray& name)
{
    // The received name is kept even when the label is left alone. The equality test below also
    // stops a repeated reply with the same name from scheduling another profile save.
    ReceivedUnitName = name;
    // The rack's own name labels the unit (its node, alarms, logs and the
    // profile); an empty one leaves the label as it is.
    if (name.isEmpty() || name == ShortDescription())
        return;
    SetShortDescription(name);
    ScheduleProfileSave();
    RefreshNode();
}

// Each feature is cleared before it is tested, so a card that no longer qualifies loses it. Aux
// cards with a channel count other than five, and all other record kinds, keep their features
// unchanged.
void TKova::DeriveCardFeatures(int slot)
{
    const TKova_Configuration& record = m_model.Configuration(slot);
    if (const auto* codec = std::get_if<TKova_Codec_Configuration>(&record)) {
        // MPEG needs the card's MPEG coder and a control card of 1.26 or later.
        ClearFeature(slot, 1);
        if (CodecAlgorithmFeature(*codec, FirmwareVersion()))
            SetFeature(slot, 1);
    } else if (const auto* aux = std::get_if<TKova_Aux_Configuration>(&record); aux && aux->ChannelCount() == 5) {
        // The relays: a card built after 71212 under a control card of 1.25 or later.
        ClearFeature(slot, 0);
        if (AuxRelayFeature(*aux, FirmwareVersion()))
            SetFeature(slot, 0);
    }
}

bool TKova::SendCardConfiguration(int slot)
{
    QByteArray message;
    // The read-only check stands last, so it is made only when the slot is valid and there is a
    // record to send. A true result means the message was sent, not that the rack accepted it.
    if (slot < 1 || slot > 9 || !m_model.HasConfiguration(slot) || RefuseReadOnlyAccess("Card settings"))
        return false;
    if (!m_model.BuildConfigurationMessage(slot, EncodeContext(slot), message))
        return false;
    SendPacket(message.constData(), int(message.size()));
    return true;
}

// ---- Alarm catalogue and grading -----------------------------------------------------------

int TKova::GetAlarmTypeCount()
{
    // Gives the upper bound for the index of GetAlarmType. Both choose their list by
    // CardSpecificAlarmsEnabled(), so a count taken before that setting changes does not fit the
    // other list.
    if (CardSpecificAlarmsEnabled())
        return TCardSpecificAlarmCollection(*this).Count();
    return int(KovaStandardAlarmCodes().size());
}

void TKova::GetAlarmType(int index, TAlarmType& type)
{
    if (CardSpecificAlarmsEnabled()) {
        // The catalogue is built anew for this call and item refers into it, so code and text have
        // to be copied out before the return.
        const TCardSpecificAlarmCollection catalogue(*this);
        const TCardSpecificAlarmItem& item = catalogue.GetItem(index);
        type.Code = item.AlarmId;
        type.Name.clear();
        item.GetDisplayText(type.Name);
        return;
    }
    const auto& codes = KovaStandardAlarmCodes();
    if (index < 0 || index >= int(codes.size()))
        throw ERangeError("Alarm type index out of range");
    type.Code = codes[size_t(index)];
    type.Name = AlarmTypeName(type.Code);
}

bool TKova::GetAlarmGradingLists(TAlarmCategoryLists& lists) const
{
    const auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
    // Unlike the two GetAlarmCategoryLists methods, this const one does not ask the rack for the
    // missing record; it returns false and leaves the lists as they were.
    if (!mcu)
        return false;
    lists.PerSlot = mcu->CardSpecificAlarms;
    lists.Critical = mcu->AlarmCategories[0];
    lists.Major = mcu->AlarmCategories[1];
    lists.Minor = mcu->AlarmCategories[2];
    lists.CriticalWide = mcu->WideAlarmCategories[0];
    lists.MajorWide = mcu->WideAlarmCategories[1];
    lists.MinorWide = mcu->WideAlarmCategories[2];
    return true;
}

namespace {

// Copies the twenty codes of each of the three lists out, growing a caller's
// list that holds fewer.
template <class List, class Source>
void CopyCategoryListsOut(const Source& source, List& critical, List& major, List& minor)
{
    // The order here has to match the record's categories: 0 critical, 1 major, 2 minor.
    List* lists[3] = { &critical, &major, &minor };
    for (int c = 0; c < 3; ++c) {
        // Lists are grown but not shortened: with a list of 25, the first twenty codes are
        // overwritten and the last five stay.
        if (lists[c]->size() < 20)
            lists[c]->resize(20);
        for (int i = 0; i < 20; ++i)
            (*lists[c])[i] = typename List::value_type(source[size_t(c)][size_t(i)]);
    }
}

// Stores twenty codes of each list; a code a shorter list lacks becomes 0.
template <class List, class Target>
void CopyCategoryListsIn(Target& target, const List& critical, const List& major, const List& minor)
{
    using Code = typename Target::value_type::value_type;
    const List* lists[3] = { &critical, &major, &minor };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 20; ++i)
            target[size_t(c)][size_t(i)] = i < lists[c]->size() ? Code(lists[c]->at(i)) : Code(0);
}

// The control card's record; without one the rack is asked for it.
const TKova_MCU_Configuration* McuConfigurationOrRequest(TKova& unit)
{
    const auto* mcu = std::get_if<TKova_MCU_Configuration>(&unit.Model().Configuration(9));
    if (!mcu)
        unit.RequestCardConfiguration(9);
    // The request does not help the current call, which still returns null; the caller has to ask
    // again once the reply has been stored.
    return mcu;
}

} // namespace

bool TKova::GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor)
{
    const TKova_MCU_Configuration* mcu = McuConfigurationOrRequest(*this);
    if (mcu)
        CopyCategoryListsOut(mcu->AlarmCategories, critical, major, minor);
    // False means the lists were not touched and a request for the record was made.
    return mcu != nullptr;
}

bool TKova::GetAlarmCategoryListsWide(QList<quint16>& critical, QList<quint16>& major, QList<quint16>& minor)
{
    const TKova_MCU_Configuration* mcu = McuConfigurationOrRequest(*this);
    if (mcu)
        CopyCategoryListsOut(mcu->WideAlarmCategories, critical, major, minor);
    return mcu != nullptr;
}

// Edits a copy of the control card's record through store, so fields that the callback leaves
// alone, such as the wide lists when the narrow ones are set, go back unchanged. The edited record
// must be in the model and marked as edited before CommitConfiguration runs.
bool TKova::CommitAlarmCategoryLists(const std::function<void(TKova_MCU_Configuration&)>& store)
{
    TKova_MCU_Configuration mcu;
    if (!m_model.GetMCUConfiguration(mcu)) {
        ShowMessage(AlarmsUnavailableText);
        return false;
    }
    store(mcu);
    m_model.StoreConfiguration(9, mcu);
    m_model.McuConfigurationEdited = true;
    CommitConfiguration(9, true);
    return true;
}

bool TKova::SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor)
{
    return CommitAlarmCategoryLists([&](TKova_MCU_Configuration& mcu) {
        CopyCategoryListsIn(mcu.AlarmCategories, critical, major, minor);
    });
}

bool TKova::SetAlarmCategoryListsWide(const QList<quint16>& critical, const QList<quint16>& major,
    const QList<quint16>& minor)
{
    return CommitAlarmCategoryLists([&](TKova_MCU_Configuration& mcu) {
        CopyCategoryListsIn(mcu.WideAlarmCategories, critical, major, minor);
    });
}

// ---- Overrides ----------------------------------------------------------------------------------

void TKova::BuildPopupMenu()
{
    // Read before the base class builds the menu, since the entries below may be appended on the
    // first build only; otherwise they would appear again with each later one.
    const bool first = !m_menuBuilt;
    TUnitModelBase::BuildPopupMenu();
    if (!first)
        return;
    for (QByteArray& caption : m_menuItems)
        if (caption == "Reboot...")
            caption = "Reboot MCU...";
    m_menuItems << "-" << "Presets..." << "Save presets to offline storage" << "Recall presets from offline storage"
                << "Delete presets..." << "-" << "Add Unit To Auto-backup Group..."
                << "Remove Unit From Auto-backup Group" << "Manage Auto-Backup Groups...";
}

void TKova::SetBasicView(bool value)
{
    TUnitModelBase::SetBasicView(value);
    if (value)
        SetWidth(148), SetHeight(42);
    else
        SetWidth(262), SetHeight(140);
}

QByteArray TKova::InBandSerialText() const
{
    // Pads with zeros to eight digits: 1234 becomes 000000001234, whose last eight characters are
    // 00001234. A longer number keeps only its last eight digits.
    return ("00000000" + QByteArray::number(InBandSerialNumber())).right(8);
}

// The texts over the node picture: in the basic view the address (or the
// in-band serial) and the name in small blue type, right-aligned; in the
// full view the in-band preset mark, the status, the address with the
// serial number, the name and the backup group, centred below the panel.
QList<TNodeMark> TKova::NodeMarks() const
{
    QList<TNodeMark> marks;
    constexpr quint32 Blue = 0xFF0000FF;
    if (BasicView()) {
        const QByteArray first = IsInBandChild() ? "Srl : " + InBandSerialText() : "IP: " + IPAddress();
        for (const auto& [text, y] : { std::pair {first, 4}, std::pair {ShortDescription(), 24} }) {
            TNodeMark mark;
            mark.Align = TNodeMark::AlignRight;
            mark.Text = text;
            mark.X = 6;
            mark.Y = y;
            mark.Colour = Blue;
            mark.PointSize = 8;
            marks.append(mark);
        }
        return marks;
    }
    if (m_model.HasConfiguration(9)) {
        const auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
        // The mark appears when bit 0 is clear, not when it is set, and without a control card
        // record there is none.
        if (mcu && (mcu->RemotePresetConfig & 1) == 0) {
            TNodeMark mark;
            mark.Kind = TNodeMark::PictureMark;
            mark.Text = InBandMarkPicture;
            // Keeps the mark 3 units off the right and bottom edges; in the 262 by 140 view those
            // sides fall at 259 and 137.
            mark.X = Width() - 3 - InBandMarkSize;
            mark.Y = Height() - 3 - InBandMarkSize;
            marks.append(mark);
        }
    }
    const auto centred = [&marks](const QByteArray& text, int y) {
        TNodeMark mark;
        mark.Align = TNodeMark::AlignCentre;
        mark.Text = text;
        mark.Y = y;
        marks.append(mark);
    };
    centred(Status(), 90);
    if (IsInBandChild())
        centred("Serial : M" + InBandSerialText(), 105);
    else if (SerialNumber().isEmpty())
        centred(IPAddress() + " (Not Available)", 105);
    else
        centred(IPAddress() + " (" + SerialNumber() + ")", 105);
    centred(ShortDescription(), 120);
    // A negative group number means no group, so group 0 is shown as well.
    if (DisplayGroupNumbers && AutoBackupGroup() >= 0) {
        TNodeMark mark;
        mark.Text = "G: " + QByteArray::number(AutoBackupGroup());
        mark.X = 4;
        mark.Y = 119;
        mark.PointDelta = 2;
        marks.append(mark);
    }
    return marks;
}

void TKova::SetAutoClearAlarms(bool value)
{
    if (m_kovaView)
        m_kovaView->SetAutoClearAlarms(value);
    TUnitModelBase::SetAutoClearAlarms(value);
}

void TKova::DescriptionChanged()
{
    TUnitModelBase::DescriptionChanged();
    auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
    // The label is written to the rack only if the control card has feature 56 and its record is
    // known; otherwise the change stays local.
    if (!HasFeature(9, 56) || !mcu)
        return;
    TKova_MCU_Configuration rec = *mcu;
    // The limit counts bytes, as the name is a QByteArray, so a multi-byte character at the
    // boundary can be cut. The record is stored before sending because SendCardConfiguration
    // builds its message from the model.
    rec.UnitName = ShortDescription().left(255);
    m_model.StoreConfiguration(9, rec);
    SendCardConfiguration(9);
}

void TKova::GetConfiguredIPAddress(QByteArray& text)
{
    const auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
    text = mcu ? mcu->IPAddress : QByteArray();
}

void TKova::ConnectionRestored()
{
    TUnitModelBase::ConnectionRestored();
    // Settings may have changed while the link was down, so the records are requested afresh
    // instead of relying on those already held.
    RequestAllConfiguration();
}

void TKova::UnitTimeReceived(const QDateTime& time)
{
    m_unitTime = time;
    // The local clock is noted alongside the rack's time, so the two values belong together as one
    // reading.
    m_unitTimeArrived = QDateTime::currentDateTime();
    TUnitModelBase::UnitTimeReceived(time);
}

void TKova::CardRemoved(int slot)
{
    // The record goes before the view is told, so a view that looks it up while redrawing no
    // longer finds the removed card's settings.
    m_model.ReleaseConfiguration(slot);
    if (m_kovaView)
        m_kovaView->CardRemoved(slot);
}

bool TKova::RequiresAuthentication()
{
    const auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
    // Answers false until the control card's record has been stored, even if the rack does require
    // a sign-in.
    return mcu && HasFeature(9, 55) && mcu->RequiresDigestSignIn;
}

bool TKova::IsUsingNtp()
{
    const auto* mcu = std::get_if<TKova_MCU_Configuration>(&m_model.Configuration(9));
    return mcu && mcu->NtpEnabled;
}

bool TKova::CanReboot(QByteArray& reason)
{
    // Rebooting is not refused for this unit; the reason is emptied so that no text from an
    // earlier question remains in it.
    reason.clear();
    return true;
}

void TKova::GetLogCodeDescription(int code, QByteArray& text)
{
    CheckLogCode(code);
    text = AlarmTypeDescription(code);
}

void TKova::GetLogCodeName(int code, QByteArray& text)
{
    CheckLogCode(code);
    text = AlarmTypeName(code);
}

quint8 TKova::GetLogCodeSeverity(int code)
{
    CheckLogCode(code);
    return AlarmTypeLogCategory(code);
}

// Returns 0 when no view is attached, which is not one of the card slots 1 to 9.
int TKova::GetSelectedSlot() { return m_kovaView ? m_kovaView->SelectedSlot() : 0; }

// ---- View -----------------------------------------------------------------------------------------

void TKova::CreateUnitWindow()
{
    // The tables are reset before the window is built, so it does not start with old entries
    // marked as received; for fitted IP cards the fast poll then fetches them again.
    ClearStreamStatusTables();
    for (int slot : { 7, 8 }) {
        ResetStreamTable(slot);
        ResetSipAddressBook(slot);
    }
    TUnitModelBase::CreateUnitWindow();
}

// Returns a copy, so changes to it do not reach the unit; CardStatus hands out the record itself.
// The slot is the index without an offset, and 0 is accepted too.
TKova_Card_Status TKova::GetCardSlotRecord(int slot) const
{
    if (slot < 0 || slot > 9)
        throw ERangeError("Card slot out of range");
    return m_cardStatus[size_t(slot)];
}

TKova_Card_Status& TKova::CardStatus(int slot)
{
    if (slot < 0 || slot > 9)
        throw ERangeError("Card slot out of range");
    return m_cardStatus[size_t(slot)];
}

void TKova::AttachView(IUnit_View* view)
{
    TUnitModelBase::AttachView(view);
    // The cast gives null for a view of another kind, and the unit then behaves towards its
    // Kova-specific calls as if no view were open.
    m_kovaView = dynamic_cast<TKova_View*>(view);
    m_lastGpiWord = {};
}

void TKova::DetachView(IUnit_View* view)
{
    // A detach from a view that is no longer the current one is ignored, so a late call cannot
    // disconnect its successor.
    if (TUnitModelBase::View() != view)
        return;
    m_kovaView = nullptr;
    TUnitModelBase::DetachView(view);
}

void TKova::CloseView()
{
    // A copy: the editor's window may remove the hook while it closes.
    if (const auto close = CloseTSAEditor())
        close(*this);
    TUnitModelBase::CloseView();
}

std::function<void(TKova&)>& TKova::CloseTSAEditor()
{
    // One hook serves all units of this class, which is why the unit is passed to it as an
    // argument. It is returned by reference so that callers can install or clear it.
    static std::function<void(TKova&)> close;
    return close;
}

int TKova::SelectedSlot() const { return m_kovaView ? m_kovaView->SelectedSlot() : 0; }

void TKova::RedrawTile(int slot)
{
    if (!m_kovaView)
        return;
    m_kovaView->ShowSlotButtons(slot);
    m_kovaView->RedrawTile(slot);
}

void TKova::SetPhaseLockEnabled(bool on)
{
    if (m_kovaView)
        m_kovaView->SetPhaseLockEnabled(on);
}

void TKova::PresetNamesRetrievedChanged()
{
    // If the names are wanted again, an idle poll has to be woken before FastPoll can request
    // them.
    Wake();
    if (m_kovaView)
        m_kovaView->PresetNamesRetrievedChanged();
}

// ---- Delayed message box ----------------------------------------------------------------------------

void TKova::ShowDelayedMessage(const QByteArray& text)
{
    m_delayedText = text;
    // A second call within the 100 ms replaces both text and timer. Destroying the old timer stops
    // it, so only the later message is shown.
    m_delayedTimer = std::make_unique<QTimer>();
    m_delayedTimer->setSingleShot(true);
    m_delayedTimer->setInterval(100);
    connect(m_delayedTimer.get(), &QTimer::timeout, this, [this] {
        // This runs inside the timer's own signal, so deleting the timer at once would destroy the
        // sender in mid-call; deleteLater leaves that to the event loop. Releasing it before
        // ShowMessage also leaves the member free if another delayed message is set up while the
        // box is open.
        m_delayedTimer.release()->deleteLater();
        ShowMessage(m_delayedText);
    });
    m_delayedTimer->start();
}
