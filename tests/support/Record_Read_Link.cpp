#include "Record_Read_Link.h"

#include "base/Record_Read_Stamps.h"
#include "util/Console.h"

#include <algorithm>
#include <ostream>

namespace record_reads {

namespace {

constexpr quint8 RecordRead = 3;
constexpr quint8 RecordWrite = 5;

} // namespace

const std::vector<TReadsRow>& ReadsRows()
{
    static const std::vector<TReadsRow> rows = [] {
        std::vector<TReadsRow> made;
        for (const int loss : { 0, 1, 5, 20 })
            for (const int seconds : { 1, 3, 5, 10, 30 }) {
                const std::string lost = loss ? std::to_string(loss) + " % lost" : "no loss";
                made.push_back({ "Lost" + std::to_string(loss) + "Every" + std::to_string(seconds) + "s",
                    lost + ", a write every " + std::to_string(seconds) + " s", loss, quint64(seconds) * 1000, 1, 0 });
            }
        made.push_back({ "Lost5StallsEvery3s", "5 % lost, stalls, a write every 3 s", 5, 3000, 1, 0, 5 });
        made.push_back({ "Lost5StallsEvery30s", "5 % lost, stalls, a write every 30 s", 5, 30000, 1, 0, 5 });
        made.push_back({ "Lost5LateEvery3s", "5 % lost, answers late now and then, a write every 3 s", 5, 3000, 1, 0,
            20, 200, 2000 });
        made.push_back({ "Lost0Bursts", "no loss, bursts of 10 writes 30 ms apart", 0, 20000, 10, 30 });
        made.push_back({ "Lost1Bursts", "1 % lost, bursts of 10 writes 30 ms apart", 1, 20000, 10, 30 });
        made.push_back({ "Lost20Bursts", "20 % lost, bursts of 10 writes 30 ms apart", 20, 20000, 10, 30 });
        made.push_back({ "Lost0Throughout", "no loss, writes 50 ms apart throughout", 0, 0, 0, 50 });
        made.push_back({ "Lost1Throughout", "1 % lost, writes 50 ms apart throughout", 1, 0, 0, 50 });
        made.push_back(
            { "Lost20StallsThroughout", "20 % lost, stalls, writes 50 ms apart throughout", 20, 0, 0, 50, 5 });
        // A unit as slow as its reads are apart, or slower; a write every
        // 10 s, the reads 0.1, 1 and 3 s apart.
        for (const int loss : { 0, 5 })
            for (const quint64 answer : { 500, 1000, 1500, 3000, 4500 })
                for (const quint64 apart : { 100, 1000, 3000 }) {
                    const std::string lost = loss ? std::to_string(loss) + " % lost" : "no loss";
                    TReadsRow row { "Lost" + std::to_string(loss) + "Answer" + std::to_string(answer) + "msReads"
                            + std::to_string(apart) + "ms",
                        lost + ", answers in " + std::to_string(answer) + " ms, reads " + std::to_string(apart)
                            + " ms apart, a write every 10 s",
                        loss, 10000, 1, 0 };
                    row.ReadEveryMs = apart;
                    row.AnswerMs = answer;
                    made.push_back(row);
                }
        TReadsRow slow { "Lost5SlowMinuteEvery3s",
            "5 % lost, answers in 20 ms, for a minute in 900 ms, a write every 3 s", 5, 3000, 1, 0 };
        slow.AnswerMs = 20;
        slow.SlowFromMs = 10 * 60 * 1000;
        slow.SlowForMs = 60 * 1000;
        slow.SlowAnswerMs = 900;
        slow.Seed = 1; // an answer lost while the timeout comes down
        made.push_back(slow);
        return made;
    }();
    return rows;
}

void PrintTo(const TReadsRow& row, std::ostream* out) { *out << row.Name; }

std::ostream& operator<<(std::ostream& out, const TReadsFigures& f)
{
    return out << f.Writes << " writes, " << f.Taken << " answers taken, " << f.StaleTaken << " stale taken, "
               << f.Refused << " refused; per write " << f.MaxRefusedPerWrite << " refused and " << f.MaxLinesPerWrite
               << " lines at the most (" << f.Lines << " lines); a write's record untaken " << f.LongestUntakenMs
               << " ms at the most (" << f.LongestUntakenBeyondLossesMs << " ms beyond lost answers and stalls), "
               << f.AverageUntakenMs() << " ms on average; " << f.Reads << " reads, " << f.ReadsAgain
               << " of them again (" << f.ReadsAgainPerSecond() << " a second), " << f.MaxReadsPerWindow
               << " in 5 s at the most; " << f.AnswersLost << " answers lost (" << f.LongestLossRun
               << " in a row at the most), " << f.Stalls << " stalls; " << f.FreshWaitsGivenUp << " of " << f.FreshWaits
               << " 1 s waits for a fresh record given up (" << f.GivenUpOwnAnswerLost << " lost their own answer, "
               << f.GivenUpAnswersLost << " two or more, " << f.GivenUpStalled << " met a stall, " << f.GivenUpOtherwise
               << " none of these)";
}

TRecordReadLink::TRecordReadLink(TTestUnit& unit, const TReadsRow& row, platform::ManualClock& clock, unsigned seed)
    : m_unit(unit)
    , m_row(row)
    , m_clock(clock)
    , m_random(seed)
{
    m_unit.RecordReads().Track(ReadSlot);
    QObject::connect(&Console(), &TConsole::lineAdded, &m_context, [this](const QByteArray& text) {
        if (text.contains("answered a read sent before the record was written"))
            ++m_linesSinceWrite;
    });
}

TReadsFigures TRecordReadLink::Run()
{
    const quint64 start = m_clock.Now();
    m_start = start;
    const quint64 end = start + SimulatedMs;
    const quint64 lastWrite = end - QuietEndMs;
    quint64 nextPoll = start + 500;
    quint64 nextBurst = start + (m_row.Throughout() ? m_row.BurstStepMs : m_row.WriteEveryMs);
    quint64 nextWrite = nextBurst;
    int burstLeft = m_row.BurstWrites;
    quint64 freshWaitAt = 0;
    for (;;) {
        quint64 now = std::min({ nextPoll, nextWrite, end });
        if (!m_toUnit.empty())
            now = std::min(now, m_toUnit.front().At);
        if (!m_toProgram.empty())
            now = std::min(now, m_toProgram.front().At);
        if (freshWaitAt)
            now = std::min(now, freshWaitAt);
        if (m_freshWaitFrom)
            now = std::min(now, m_freshWaitFrom + FreshWaitMs + 1);
        if (now >= end)
            break;
        m_clock.Set(now);
        if (m_freshWaitFrom && now > m_freshWaitFrom + FreshWaitMs)
            GiveUpFreshWait(now);
        while (!m_toUnit.empty() && m_toUnit.front().At <= now) {
            UnitTakes(m_toUnit.front());
            m_toUnit.pop_front();
        }
        while (!m_toProgram.empty() && m_toProgram.front().At <= now) {
            Answer(m_toProgram.front().Version);
            m_toProgram.pop_front();
        }
        if (nextPoll <= now) {
            m_unit.RequestSlotConfiguration(ReadSlot);
            nextPoll += m_row.ReadEveryMs;
        }
        if (freshWaitAt && freshWaitAt <= now) {
            freshWaitAt = 0;
            StartFreshWait(now);
        }
        if (nextWrite <= now && nextWrite < lastWrite) {
            Write(now);
            if (m_row.Throughout() || --burstLeft > 0) {
                nextWrite += m_row.BurstStepMs;
            } else {
                burstLeft = m_row.BurstWrites;
                nextBurst += m_row.WriteEveryMs;
                nextWrite = nextBurst;
                // A connect asks for a fresh record some time after.
                const quint64 most = std::min<quint64>(3000, m_row.WriteEveryMs / 3);
                freshWaitAt = now + std::uniform_int_distribution<quint64>(0, most)(m_random);
            }
        } else if (nextWrite <= now) {
            nextWrite = end;
        }
        PutSentOnTheLink(now);
    }
    m_clock.Set(end);
    if (m_untakenSince)
        m_figures.LongestUntakenMs = std::max(m_figures.LongestUntakenMs, end - m_untakenSince);
    Settle();
    return m_figures;
}

void TRecordReadLink::Write(quint64 now)
{
    Settle();
    ++m_figures.Writes;
    ++m_writes;
    if (m_freshWaitFrom) { // a wait a write overtook is not judged
        m_freshWaitFrom = 0;
        --m_figures.FreshWaits;
    }
    if (!m_untakenSince || m_row.Throughout()) {
        m_untakenSince = now;
        m_untakenExcused = 0;
        m_excusedUntil = now;
        Excuse(now, m_unitFreeAt); // a stall under way
    }
    const QByteArray frame = Frame(RecordWrite, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
    m_unit.SendPacket(frame.constData(), int(frame.size()));
}

// The figures of the last write are complete.
void TRecordReadLink::Settle()
{
    m_figures.MaxRefusedPerWrite = std::max(m_figures.MaxRefusedPerWrite, m_refusedSinceWrite);
    m_figures.MaxLinesPerWrite = std::max(m_figures.MaxLinesPerWrite, m_linesSinceWrite);
    m_figures.Lines += m_linesSinceWrite;
    m_refusedSinceWrite = 0;
    m_linesSinceWrite = 0;
}

// A point-to-point connect reads the record and waits FreshWaitMs for it.
void TRecordReadLink::StartFreshWait(quint64 now)
{
    PutSentOnTheLink(now);
    m_unit.RequestSlotConfiguration(ReadSlot);
    m_freshWaitRead = int(m_reads.size());
    PutSentOnTheLink(now);
    m_freshWaitFrom = now;
    ++m_figures.FreshWaits;
}

void TRecordReadLink::GiveUpFreshWait(quint64 now)
{
    ++m_figures.FreshWaitsGivenUp;
    const quint64 from = m_freshWaitFrom;
    m_freshWaitFrom = 0;
    const bool stalled = std::any_of(m_stalls.begin(), m_stalls.end(),
        [&](const std::pair<quint64, quint64>& stall) { return stall.second >= from && stall.first <= now; });
    int lost = 0;
    for (auto read = m_reads.rbegin(); read != m_reads.rend() && read->SentAt + LossesBeforeWaitMs >= from; ++read)
        lost += read->Lost ? 1 : 0;
    if (stalled)
        ++m_figures.GivenUpStalled;
    else if (m_freshWaitRead >= 0 && m_reads[std::size_t(m_freshWaitRead)].Lost)
        ++m_figures.GivenUpOwnAnswerLost;
    else if (lost >= 2)
        ++m_figures.GivenUpAnswersLost;
    else
        ++m_figures.GivenUpOtherwise;
}

// The untaken time from From to To is put down to a stall or a lost answer
// (each instant once).
void TRecordReadLink::Excuse(quint64 from, quint64 to)
{
    if (!m_untakenSince)
        return;
    from = std::max(from, m_excusedUntil);
    if (to > from)
        m_untakenExcused += to - from;
    m_excusedUntil = std::max(m_excusedUntil, to);
}

quint64 TRecordReadLink::OneWay() { return std::uniform_int_distribution<quint64>(20, 100)(m_random); }

// The time from a read leaving to its answer arriving, in a row with answer
// times of its own.
quint64 TRecordReadLink::AnswerTime(quint64 now)
{
    const quint64 into = now - m_start;
    const bool slow = into >= m_row.SlowFromMs && into < m_row.SlowFromMs + m_row.SlowForMs;
    const quint64 answer = slow ? m_row.SlowAnswerMs : m_row.AnswerMs;
    return answer * std::uniform_int_distribution<quint64>(900, 1100)(m_random) / 1000;
}

// The frames the program sent leave in order, each after a one-way delay,
// never before the one sent ahead of it.
void TRecordReadLink::PutSentOnTheLink(quint64 now)
{
    for (; m_sentSeen < m_unit.Sent.size(); ++m_sentSeen) {
        const QByteArray& frame = m_unit.Sent[m_sentSeen].Bytes;
        if (frame.size() <= 8 || quint8(frame[8]) != ReadSlot)
            continue;
        const quint8 type = quint8(frame[5]);
        if (type != RecordRead && type != RecordWrite)
            continue;
        const quint64 answer = m_row.AnswerMs ? AnswerTime(now) : 0;
        m_upAt = std::max(m_upAt, now + (m_row.AnswerMs ? answer / 2 : OneWay()));
        if (type == RecordWrite) {
            m_toUnit.push_back({ m_upAt, true, -1 });
            continue;
        }
        m_toUnit.push_back({ m_upAt, false, int(m_reads.size()) });
        m_reads.push_back({ now, false, answer - answer / 2 });
        m_readTimes.push_back(now);
        ++m_figures.Reads;
    }
    while (!m_readTimes.empty() && now - m_readTimes.front() >= TRecordReadStamps::AnswerLostMs)
        m_readTimes.pop_front();
    m_figures.MaxReadsPerWindow = std::max(m_figures.MaxReadsPerWindow, int(m_readTimes.size()));
}

// The unit takes frames in order: a write changes its record, a read is
// answered with the record as it is then (after a stall, now and then).
void TRecordReadLink::UnitTakes(const TToUnit& frame)
{
    m_unitFreeAt = std::max(m_unitFreeAt, frame.At);
    if (frame.Write) {
        ++m_unitVersion;
        return;
    }
    std::uniform_int_distribution<int> perMille(0, 999);
    const bool mayStall
        = !m_row.StallsApartMs || m_stalls.empty() || frame.At > m_stalls.back().second + m_row.StallsApartMs;
    if (perMille(m_random) < m_row.StallPerMille && mayStall) {
        const quint64 stall = std::uniform_int_distribution<quint64>(m_row.StallMinMs, m_row.StallMaxMs)(m_random);
        Excuse(m_unitFreeAt, m_unitFreeAt + stall);
        m_stalls.emplace_back(m_unitFreeAt, m_unitFreeAt + stall);
        ++m_figures.Stalls;
        m_unitFreeAt += stall;
    }
    if (perMille(m_random) < m_row.LossPercent * 10) {
        m_reads[std::size_t(frame.Read)].Lost = true;
        Excuse(m_unitFreeAt, m_unitFreeAt + m_row.ReadEveryMs);
        ++m_figures.AnswersLost;
        m_figures.LongestLossRun = std::max(m_figures.LongestLossRun, ++m_lossRun);
        return;
    }
    m_lossRun = 0;
    const quint64 down = m_row.AnswerMs ? m_reads[std::size_t(frame.Read)].DownMs : OneWay();
    m_downAt = std::max(m_downAt, m_unitFreeAt + down);
    m_toProgram.push_back({ m_downAt, m_unitVersion });
}

void TRecordReadLink::Answer(int version)
{
    const std::size_t sent = m_unit.Sent.size();
    if (!m_unit.TakeRecordAnswer(ReadSlot)) {
        ++m_figures.Refused;
        ++m_refusedSinceWrite;
        for (std::size_t i = sent; i < m_unit.Sent.size(); ++i)
            m_figures.ReadsAgain += m_unit.Sent[i].Type() == RecordRead ? 1 : 0;
        return;
    }
    ++m_figures.Taken;
    if (version < m_writes) {
        ++m_figures.StaleTaken;
        return;
    }
    m_freshWaitFrom = 0;
    if (m_untakenSince) {
        const quint64 after = m_clock.Now() - m_untakenSince;
        m_figures.LongestUntakenMs = std::max(m_figures.LongestUntakenMs, after);
        const quint64 beyond = after > m_untakenExcused ? after - m_untakenExcused : 0;
        m_figures.LongestUntakenBeyondLossesMs = std::max(m_figures.LongestUntakenBeyondLossesMs, beyond);
        m_figures.UntakenSumMs += after;
        ++m_figures.UntakenCount;
        m_untakenSince = 0;
    }
}

} // namespace record_reads
