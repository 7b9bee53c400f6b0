// Polling, the connection watchdog and the base handlers of the identity,
// time, status and connection-state replies.
#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"

#include "util/Console.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Identity.h"
#include "platform/Tick_Source.h"
#include "wire/Unit_Messages.h"
#include "platform/Wait_Helper.h"

namespace {

// Signed, so that Watchdog can subtract periods from it without wrapping below zero.
qint64 Now()
{
    return qint64(platform::GetTickCount64());
}

// Fast polls between two recorded status requests of an in-band child.
constexpr int ChildFastPollsPerRequest = 6;

// Ticks between two fast polls, about 100 ms in all. A TickRate of 20 gives 5 ticks; one of 150
// divides to 0 and is raised to 1, as is a TickRate of 0 or less.
int FastPollReload()
{
    return qMax(1, TickRate > 0 ? 100 / TickRate : 1);
}

} // namespace

// The match is exact: case and surrounding spaces count.
bool TAbstractQelUnit::IsRefusedSerialNumber(const QByteArray& serial)
{
    static const QByteArray refused[] = { "H00000001" };
    for (const QByteArray& r : refused)
        if (serial == r)
            return true;
    return false;
}

// Runs two independent countdowns: m_pollCountdown leads to Watchdog and m_fastPollCountdown to
// FastPoll. IdleTicks and SkipTicks mirror this arithmetic, so a change here has to be made there
// too.
void TAbstractQelUnit::Tick()
{
    THierarchical_Render::Tick();
    CheckSignInRetry();
    // A countdown of 0 means the slow poll is off: it is neither counted nor reloaded here.
    if (m_pollCountdown > 0) {
        if (--m_pollCountdown == 0) {
            m_pollCountdown = PollRate;
            Watchdog();
        }
    }
    if (--m_fastPollCountdown <= 0) {
        FastPoll();
        m_fastPollCountdown = FastPollReload();
    }
    // Fetches that waited for the budget go after this tick's poll.
    if (m_queuedRequests > 0)
        SendQueuedRequests();
}

// Number of coming ticks that can be left out because nothing is due in them. Each countdown
// contributes its value less one, so the tick that brings it to zero still runs as a real Tick. A
// waiting sign-in or queued requests allow no skipping.
int TAbstractQelUnit::IdleTicks() const
{
    if (m_signInWaiting || m_queuedRequests > 0)
        return 0;
    int idle = FlashIdleTicks();
    if (m_pollCountdown > 0)
        idle = std::min(idle, m_pollCountdown - 1);
    if (!FastPollIdle())
        idle = std::min(idle, std::max(0, m_fastPollCountdown - 1));
    return idle;
}

// Ticks should not exceed what IdleTicks returned: a poll countdown taken to 0 or below here would
// no longer be counted by Tick, and Watchdog would stop running.
void TAbstractQelUnit::SkipTicks(int ticks)
{
    // As that many calls of Tick with nothing due would count.
    SkipFlashTicks(ticks);
    if (m_pollCountdown > 0)
        m_pollCountdown -= ticks;
    const int reload = FastPollReload();
    const int countdown = std::max(1, m_fastPollCountdown);
    // The fast poll may be skipped over when it is idle, so the countdown wraps as Tick would
    // reload it. With a reload of 5 and a countdown of 3, skipping 2 leaves 1, skipping 3 gives 5
    // and skipping 4 gives 4.
    m_fastPollCountdown = ticks < countdown ? countdown - ticks : reload - (ticks - countdown) % reload;
}

// True when CardCheck would find no slot to fetch or clear. An in-band child is never idle,
// because its FastPoll also sends requests.
bool TAbstractQelUnit::CardCheckIdle() const
{
    if (m_isInBandChild)
        return false;
    for (int slot = 1; slot <= 9; ++slot) {
        const quint8 present = SlotPresence(slot);
        const bool held = bool(m_blocks[size_t(slot - 1)]);
        // An absent card (0) still needs work while its block is held. A present one needs work
        // while it has neither a block nor a place in the batch; presence 2 asks for neither.
        if (present == 0 ? held : present != 2 && !held && !m_batch.contains(slot))
            return false;
    }
    return true;
}

// Runs once per slow poll period. It first does the in-band housekeeping, then decides between a
// lost connection and normal polling, and last closes a view left without input. Until
// HandleIdentity sets m_watchdogEnabled it does nothing.
void TAbstractQelUnit::Watchdog()
{
    if (m_destroying || !m_watchdogEnabled)
        return;

    if (m_isInBandChild) {
        // Counts Watchdog runs, not ticks. CompleteInBandRetarget zeroes the countdown, so a
        // finished re-target cannot time out here.
        if (m_retargetCountdown > 0 && --m_retargetCountdown == 0) {
            m_inBandReconnectActive = false;
            Beep();
            ShowMessage("Re-target timed out");
        }
        // The phase goes from 4 down to 0, so a child sends these requests on every fifth run.
        if (m_inBandPollPhase == 0) {
            m_inBandPollPhase = 4;
            // A child's pace is kept by its fast poll (below); these requests
            // are not recorded, so the recorded ones stay regular.
            if (m_active)
                RequestStatus(false);
            else
                RequestIdentity();
            if (m_master)
                m_master->SetWantInBandResponses(true);
        } else {
            --m_inBandPollPhase;
        }
    } else if (m_wantInBandResponses) {
        // The wish is set by a child's Watchdog and used up here by its master, so several
        // children asking in one period cost a single request.
        RequestInBandResponses();
        m_wantInBandResponses = false;
    }

    // The period between two recorded status requests: a poll period, or for
    // an in-band child the period of its recording fast poll.
    const qint64 period = m_isInBandChild
        ? qint64(ChildFastPollsPerRequest) * FastPollReload() * TickRate
        : qint64(PollRate) * TickRate;
    const qint64 now = Now();
    bool lost = false;
    if (now > qint64(m_aliveDeadline) && !m_pollTicks.isEmpty() && m_active) {
        const qint64 oldest = qint64(m_pollTicks.first());
        // Loss is declared only while the oldest recorded request is about ten periods old. With a
        // period of 1000 ms its age must lie between 9000 and 11000 ms; a shorter or much older
        // history is not taken as proof.
        lost = oldest > now - 11 * period && oldest < now - 9 * period;
    }

    if (lost) {
        RequestIdentity();
        // The alarm, the record and the closing of the view happen once per loss; while the state
        // stays csUnreachable only the identity request is repeated.
        if (m_connectionState != csUnreachable) {
            m_active = false; // the client stays open: polling goes on
            m_connectionState = csUnreachable;
            m_status = QByteArrayLiteral("Unreachable (Disconnected)");
            SetAlarmState(1);
            CloseView();
            DropSignIn();
            RefreshNode();
            ReportUnitAlarm(9, "Connection", 35, DisconnectedAlarmText, true);
            AddLocalMachineRecord(32, 1, 36, "Connection Lost",
                "Local Machine (127.0.0.1) has lost the connection to " + m_shortDescription + " (" + m_ipAddress
                    + ") - The unit became unavailable.");
        }
    } else {
        // A child's request goes unrecorded here because its FastPoll sends the recorded ones;
        // mixing both would upset the spacing the loss test relies on.
        RequestStatus(!m_isInBandChild);
        if (PollsConnectionState())
            RequestConnectionState();
        // Clears the alarm raised at the loss. It must come before the state becomes csConnected
        // below, which would hide that the unit had been unreachable.
        if (m_active && m_connectionState == csUnreachable)
            ReportUnitAlarm(9, "Connection", 35, DisconnectedAlarmText, false);
        if (m_active && m_replySeen) {
            // Later tests override earlier ones, so the highest state wins: flags 3 give 6. Flags
            // 5 give 7 with ucCriticalStatusFlag and 5 without it.
            const quint8 flags = UnitStatusFlags();
            quint8 state = 3;
            if (flags & 1)
                state = 5;
            if (flags & 2)
                state = 6;
            if ((flags & 4) && UnitTypeHas(m_unitType, ucCriticalStatusFlag))
                state = 7;
            m_connectionState = csConnected;
            m_status = QByteArrayLiteral("Connected");
            RequestIdentity();
            SetAlarmState(state);
        }
    }

    if (InactiveTimeout > 0 && UnitEventSinks().LastInputTick) {
        const quint64 last = UnitEventSinks().LastInputTick();
        if (platform::GetTickCount64() - last > InactiveTimeout)
            CloseView();
    }
}

void TAbstractQelUnit::RequestMasterInBandResponses()
{
    if (m_master)
        m_master->RequestInBandResponses();
}

// A child sends a recorded status request on every sixth call, as the counter runs from 5 down to
// 0, and asks its master for responses on every call. Other units only check their cards.
void TAbstractQelUnit::FastPoll()
{
    if (m_isInBandChild) {
        if (m_inBandFastPoll == 0) {
            m_inBandFastPoll = ChildFastPollsPerRequest - 1;
            RequestStatus(true);
            if (m_active)
                CardCheck();
        } else {
            --m_inBandFastPoll;
        }
        RequestMasterInBandResponses();
        return;
    }
    CardCheck();
}

// Compares slot presence with the held blocks. New cards are gathered in m_batch and fetched
// together by ProcessRequestBatch; removed ones are dropped at once, even while the queue is not
// empty.
void TAbstractQelUnit::CardCheck()
{
    // While fetches still wait in the unit's queue, the cards' requests are
    // on their way: a slot counts as queued until the queue has emptied.
    for (int slot = 1; slot <= 9 && m_queuedRequests == 0; ++slot) {
        const quint8 present = SlotPresence(slot);
        if (present != 0 && present != 2 && !m_blocks[size_t(slot - 1)] && !m_batch.contains(slot)) {
            m_batch.append(slot);
            if (!m_batchTimer.isActive())
                m_batchTimer.start();
        }
    }
    for (int slot = 1; slot <= 9; ++slot) {
        if (SlotPresence(slot) == 0 && m_blocks[size_t(slot - 1)]) {
            // The block goes first, so CardRemoved already finds the slot empty.
            m_blocks[size_t(slot - 1)].reset();
            CardRemoved(slot);
        }
    }
}

void TAbstractQelUnit::ProcessRequestBatch()
{
    Wake();
    m_batchTimer.stop();
    // The batch is copied and cleared before sending, so a slot added meanwhile is kept for the
    // next batch and the loop runs over a fixed list.
    const QList<int> queued = m_batch;
    m_batch.clear();
    TPacedRequests paced(*this);
    for (int slot : queued) {
        RequestAlarmBits(slot);
        RequestSlotConfiguration(slot);
    }
}

void TAbstractQelUnit::HandleStatusReply(TDatagramStream&)
{
    // Each status reply moves the deadline on; Watchdog does not consider the unit lost before it
    // has passed.
    m_aliveDeadline = platform::GetTickCount64() + (m_isInBandChild ? InBandAliveTimeout : AliveTimeout);
    if (m_fullRefreshPending) {
        m_fullRefreshPending = false;
        RequestAllConfiguration();
    }
}

// Takes in serial number, unit type and hop count, and extends the alive deadline. Message fields
// are addressed from the frame start, so the header size is taken off the stream position first.
void TAbstractQelUnit::HandleIdentity(TDatagramStream& stream)
{
    using UnitMessages::IdentityReply;
    static const TMessageField& serialField = MessageField(IdentityReply, "Serial");
    static const TMessageField& hopField = MessageField(IdentityReply, "HopCount");
    const int frameStart = stream.Position() - FrameHeaderSize;
    // A child's reply carries its hop count as well.
    const int length = m_isInBandChild ? IdentityReply.Length : IdentityReply.Length - 1;
    if (stream.Size() - frameStart < length) {
        stream.Skip(stream.Remaining() + 1); // marks the stream: reported by the receive entry
        return;
    }
    char serial[10];
    ReadMessageBlock(stream, frameStart, serialField, serial);
    // The serial number may fill all 10 bytes with no terminator, so its length is bounded by the
    // buffer.
    QByteArray reported(serial, int(qstrnlen(serial, sizeof serial)));

    if (reported.trimmed().toUpper() == "EMULATED") {
        // The marker text says nothing about the type, so an emulated unit keeps the one it has.
        m_foundUnitType = m_unitType;
        const QByteArray text = EmulatedSerialNumber();
        if (!text.isEmpty())
            reported = text;
    } else {
        m_foundUnitType = UnitTypeFromSerialNumber(reported);
    }
    if (reported != m_serialNumber) {
        m_serialNumber = reported;
        UnitIdentityChanged();
    }

    if (m_isInBandChild) {
        m_aliveDeadline = platform::GetTickCount64() + InBandAliveTimeout;
        // Only the low byte comes from the reply; the higher bits are kept. A stored 0x0102 with a
        // reported 3 becomes 0x0103.
        m_inBandHopCount = (m_inBandHopCount & ~0xFF) | int(ReadMessageField(stream, frameStart, hopField));
    } else {
        m_aliveDeadline = platform::GetTickCount64() + AliveTimeout;
    }
    stream.Seek(frameStart + length);

    if (m_autoSignInPending && RequiresAuthentication()) {
        // Cleared before the call, so one request leads to one sign-in attempt however many
        // identity replies follow.
        m_autoSignInPending = false;
        if (UnitEventSinks().StartCachedSignIn)
            UnitEventSinks().StartCachedSignIn(this);
    }
    m_watchdogEnabled = true;
}

void TAbstractQelUnit::HandleUnitTime(TDatagramStream& stream)
{
    using UnitMessages::TimeReply;
    const int frameStart = stream.Position() - FrameHeaderSize;
    if (stream.Size() - frameStart < TimeReply.Length) {
        stream.Skip(stream.Remaining() + 1);
        return;
    }
    auto field = [&](const char* name) { return int(ReadMessageField(stream, frameStart, MessageField(TimeReply, name))); };
    const int second = field("Second");
    const int minute = field("Minute");
    const int hour = field("Hour");
    const int day = field("Day");
    const int month = field("Month");
    const int year = field("Year");
    stream.Seek(frameStart + TimeReply.Length);
    // An all-zero reply carries no time: m_kovaTime stays as it was and UnitTimeReceived is not
    // called.
    if (year == 0 && month == 0 && day == 0 && minute == 0 && second == 0)
        return;
    // The year is sent as an offset from 2000, so 24 means 2024. An invalid date or time leaves
    // the earlier m_kovaTime in place.
    const QDate date(2000 + year, month, day);
    const QTime time(hour, minute, second);
    if (date.isValid() && time.isValid())
        m_kovaTime = QDateTime(date, time);
    UnitTimeReceived(m_kovaTime);
}

// Has to be called when m_active is set again but before Watchdog sets csConnected; after that it
// adds no record.
void TAbstractQelUnit::ConnectionRestored()
{
    if (m_connectionState != csUnreachable || !m_active)
        return;
    AddLocalMachineRecord(32, 1, 36, "Connection successful",
        "Local Machine (127.0.0.1) has regained the connection to " + m_shortDescription + " (" + m_ipAddress
            + ").");
}

// Applies the timed rules on each state reply. Times are in days, hence the division by 86400, and
// 0 means none is set. An active connection cancels a queued one, and an inactive one cancels the
// automatic disconnect.
void TAbstractQelUnit::HandleConnectionState(TDatagramStream& stream)
{
    if (stream.Remaining() < 1) {
        stream.Skip(1);
        return;
    }
    m_connectionActive = stream.ReadU8();
    const bool active = m_connectionActive == 1;
    const double now = DateTimeNow();
    if (!active)
        m_autoDisconnectTime = 0;
    else
        m_queuedConnectionTime = 0;
    if (active && m_autoDisconnectTime != 0 && now >= m_autoDisconnectTime)
        AutoDisconnect();
    // A timed connection counts only if it became active within 32 seconds of m_timedStart. A
    // duration of 600 then sets the end to now + 600 / 86400; later than that the duration is
    // dropped. The end time is tested above, so it takes effect with a later reply.
    if (active && m_timedDuration > 0) {
        if (now <= m_timedStart + 32.0 / 86400.0)
            m_autoDisconnectTime = now + double(m_timedDuration) / 86400.0;
        m_timedStart = 0;
        m_timedDuration = -1;
    }
    if (!active && m_queuedConnectionTime != 0 && now >= m_queuedConnectionTime) {
        StartQueuedConnection();
        m_queuedConnectionTime = 0;
    }
}

// Asks up to five times and pumps events in between, so replies can arrive during the call. That
// also lets callers re-enter, and a nested call for the same unit returns false at once.
bool TAbstractQelUnit::WaitForIdentity(bool quick)
{
    if (platform::TWaitHelper::IsWaiting(this, "WaitForIdentity"))
        return false;
    // Reset first, so a reply from before this call does not count.
    m_identitySeen = false;
    const int n = quick ? 2 : WanScanWindow / 5;
    for (int attempt = 0; attempt < 5 && !m_identitySeen && !m_destroying; ++attempt) {
        RequestIdentity();
        if (!Pump())
            break;
        platform::TWaitOptions options;
        options.TimeoutMs = 5000;
        options.StepMs = 2;
        options.MaxSteps = n + 1;
        options.Owner = this;
        options.Operation = "WaitForIdentity";
        const auto result = platform::TWaitHelper::Until([this] { return m_identitySeen; }, options);
        // Cancelled ends all attempts, while a timeout goes on to the next request.
        if (result == platform::TWaitResult::Cancelled)
            break;
    }
    return m_identitySeen;
}
