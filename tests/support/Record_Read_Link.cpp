#include "Record_Read_Link.h"

#include "base/Record_Read_Stamps.h"
#include "util/Console.h"

#include <algorithm>
#include <ostream>

namespace record_reads {

namespace {

constexpr quint8 RecordRead = 3;
constexpr quint8 RecordWrite = 5;
constexpr quint8 StatusRequest = 2;

quint64 Since(quint64 now, quint64 then) { return now > then ? now - then : 0; }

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
        slow.AnswerSteps = { { 10 * 60 * 1000, 900 }, { 11 * 60 * 1000, 20 } };
        slow.Seed = 1; // an answer lost right after the slow minute
        made.push_back(slow);
        // Answer times that change, none lost: a unit that becomes slower
        // than its reads and stays so; answers rising in seconds; a minute
        // slower than the reads; jitter up to one and two reads' spacing;
        // answers alternating fast and slow.
        const auto changing = [&](const char* key, const char* name, quint64 writeEvery, quint64 apart) -> TReadsRow& {
            TReadsRow row { key, name, 0, writeEvery, 1, 0 };
            row.ReadEveryMs = apart;
            made.push_back(row);
            return made.back();
        };
        TReadsRow* row = &changing("Lost0SlowerFrom20sEvery3s",
            "no loss, answers in 20 ms, from 20 s on in 1.1 s, reads 1 s apart, a write every 3 s", 3000, 1000);
        row->AnswerMs = 20;
        row->AnswerSteps = { { 20000, 1100 } };
        row = &changing("Lost0RisingIn10sReads100ms",
            "no loss, answers rising from 20 ms to 900 ms in 10 s, reads 100 ms apart, a write every 3 s", 3000, 100);
        row->AnswerMs = 20;
        row->AnswerSteps = { { 60000, 20 }, { 70000, 900, true } };
        row = &changing("Lost0Minute1500msEvery3s",
            "no loss, answers in 20 ms, for a minute in 1.5 s, reads 1 s apart, a write every 3 s", 3000, 1000);
        row->AnswerMs = 20;
        row->AnswerSteps = { { 10 * 60 * 1000, 1500 }, { 11 * 60 * 1000, 20 } };
        row = &changing("Lost0Jitter1sEvery3s", "no loss, answers jittering by up to 1 s, a write every 3 s", 3000, 1000);
        row->JitterMs = 1000;
        row = &changing("Lost0Jitter2sEvery3s", "no loss, answers jittering by up to 2 s, a write every 3 s", 3000, 1000);
        row->JitterMs = 2000;
        row = &changing("Lost0Alternating100And1900msEvery3s",
            "no loss, answers in 100 ms and 1.9 s by turns, a write every 3 s", 3000, 1000);
        row->AnswerMs = 100;
        row->AlternateMs = 1900;
        row = &changing("Lost0Alternating500And1500msEvery3s",
            "no loss, answers in 500 ms and 1.5 s by turns, a write every 3 s", 3000, 1000);
        row->AnswerMs = 500;
        row->AlternateMs = 1500;
        // A stall every 20 s, the reads owed then answered close together.
        const auto stalling = [&](const char* key, const char* name, quint64 apart, quint64 stallMs, quint64 owedMin,
                                  quint64 owedMax) {
            TReadsRow& stalled = changing(key, name, 1000, apart);
            stalled.AnswerMs = 30;
            stalled.StallEveryMs = 20000;
            stalled.StallMinMs = stalled.StallMaxMs = stallMs;
            stalled.OwedApartMinMs = owedMin;
            stalled.OwedApartMaxMs = owedMax;
        };
        stalling("Lost0Stalls2sOwed10msApartReads100ms",
            "no loss, answers in 30 ms, a 2 s stall every 20 s, the owed answers 10 ms apart, reads 100 ms apart, a "
            "write every second",
            100, 2000, 10, 10);
        stalling("Lost0Stalls6sOwed35To40msApart",
            "no loss, answers in 30 ms, a 6 s stall every 20 s, the owed answers 35 to 40 ms apart, a write every "
            "second",
            1000, 6000, 35, 40);
        // A unit slower than its reads after a long stall, or a minute of
        // lost answers.
        row = &changing("Lost0Answer1500msStall24sReads100ms",
            "no loss, answers in 1.5 s, a 24 s stall, reads 100 ms apart, a write every 3 s", 3000, 100);
        row->AnswerMs = 1500;
        row->StallAtMs = 10 * 60 * 1000;
        row->StallAtForMs = 24000;
        row = &changing("Lost0Answer1500msMinuteLostReads100ms",
            "answers in 1.5 s, a minute of them lost, reads 100 ms apart, a write every 3 s", 3000, 100);
        row->AnswerMs = 1500;
        row->LossFromMs = 10 * 60 * 1000;
        row->LossForMs = 60000;
        // A record read only on demand: the reads a write asks for, a
        // refresh 3 s after each write and a connect's read, answered in
        // 60 ms; two answers lost once, or answers lost at random; and a
        // record polled once a minute.
        const auto onDemand = [&](const std::string& key, const std::string& name, int loss, quint64 writeEvery,
                                  std::vector<int> lostReads) {
            TReadsRow& demand = changing(key.c_str(), name.c_str(), writeEvery, 0);
            demand.LossPercent = loss;
            demand.LostReads = std::move(lostReads);
            demand.AnswerMs = 60;
            demand.RefreshMinMs = demand.RefreshMaxMs = 3000;
            demand.FromLastWrite = true;
            return &demand;
        };
        onDemand("OnDemandLost3And4Every10s",
            "read on demand, the answers to reads 3 and 4 lost, a write every 10 s", 0, 10000, { 3, 4 });
        onDemand("OnDemandLost3And9Every60s",
            "read on demand, the answers to reads 3 and 9 lost, a write every 60 s", 0, 60000, { 3, 9 });
        onDemand("OnDemandLost3And4Every300s",
            "read on demand, the answers to reads 3 and 4 lost, a write every 5 min", 0, 300000, { 3, 4 });
        onDemand("OnDemandLost3Every10s", "read on demand, the answer to read 3 lost, a write every 10 s", 0, 10000,
            { 3 });
        onDemand("OnDemandLost1Every10s", "read on demand, 1 % lost, a write every 10 s", 1, 10000, {});
        onDemand("OnDemandLost5Every60s", "read on demand, 5 % lost, a write every 60 s", 5, 60000, {});
        onDemand("OnDemandLost1Every3s", "read on demand, 1 % lost, a write every 3 s", 1, 3000, {});
        onDemand("OnDemandLost20Every10s", "read on demand, 20 % lost, a write every 10 s", 20, 10000, {});
        onDemand("Polled60sLost5Every10s", "read once a minute, 5 % lost, a write every 10 s", 5, 10000, {})
            ->ReadEveryMs = 60000;
        return made;
    }();
    return rows;
}

TReadsRow RandomReadsRow(unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](quint64 low, quint64 high) {
        return std::uniform_int_distribution<quint64>(low, high)(random);
    };
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    TReadsRow row { "Seed" + std::to_string(seed), "", 0, 0, 1, 0 };
    row.Seed = seed;
    row.RunMs = 10 * 60 * 1000;
    row.QuietEndMs = 60 * 1000;
    row.FromLastWrite = true;
    row.ReadEveryMs = chance(30) ? between(100, 300) : between(100, 3000);
    row.LossPercent = chance(25) ? 0 : int(between(1, 20));
    row.WriteEveryMs = between(500, 10000);
    row.WriteGapMaxMs = row.WriteEveryMs * between(1, 4);
    if (chance(15)) {
        row.BurstWrites = int(between(2, 6));
        row.BurstStepMs = between(20, 200);
        row.WriteEveryMs += quint64(row.BurstWrites) * row.BurstStepMs;
    }
    // The path: answers around the reads' spacing, up to 4.5 s in all.
    const auto answer = [&] {
        const quint64 most = std::min<quint64>(4000, 2 * row.ReadEveryMs + 200);
        return chance(30) ? between(20, 100) : between(20, most);
    };
    std::string path;
    const int kind = int(between(0, 5));
    row.AnswerMs = answer();
    if (kind == 0) {
        path = "steady";
    } else if (kind == 1 || kind == 2) { // rising or falling, once or again
        const int steps = int(between(1, 3));
        for (int i = 0; i < steps; ++i)
            row.AnswerSteps.push_back({ between(0, row.RunMs), answer(), chance(60) });
        path = "changing";
    } else if (kind == 3) { // a jump above or below the spacing, for a while or for good
        const quint64 from = between(10000, row.RunMs / 2);
        row.AnswerSteps.push_back({ from, answer() });
        if (chance(50))
            row.AnswerSteps.push_back({ from + between(5000, 120000), row.AnswerMs });
        path = "jumping";
    } else if (kind == 4) {
        row.AlternateMs = answer();
        path = "alternating";
    } else {
        row.AnswerMs = chance(50) ? 0 : row.AnswerMs; // the link's own times
        path = "link";
    }
    std::sort(row.AnswerSteps.begin(), row.AnswerSteps.end(),
        [](const TAnswerStep& a, const TAnswerStep& b) { return a.AtMs < b.AtMs; });
    const quint64 set = row.LongestSetAnswerMs() ? row.LongestSetAnswerMs() * 11 / 10 : 200;
    if (chance(40) && set < 4500)
        row.JitterMs = between(0, std::min(row.ReadEveryMs, 4500 - set));
    // Stalls within what is assumed: a unit answering within 1.5 s, the
    // reads it owes answered within a second of its first answer.
    if (row.LongestAnswerMs() <= 1500 && set <= 1500 && chance(30)) {
        row.StallMinMs = between(1000, 6000);
        row.StallMaxMs = between(row.StallMinMs, 12000);
        if (chance(50))
            row.StallPerMille = int(between(1, 10));
        else
            row.StallEveryMs = between(15000, 60000);
        const quint64 owed = row.StallMaxMs / row.ReadEveryMs + 2;
        if (chance(50)) {
            row.OwedApartMaxMs = std::max<quint64>(1, 800 / owed);
            row.OwedApartMinMs = between(0, row.OwedApartMaxMs);
        }
    }
    // How the record is read: polled as drawn, only on demand (the reads a
    // write asks for, a refresh after each write, a connect's read), or
    // polled slowly, up to minutes apart; a refresh after each write now
    // and then on polled records too; the answers to chosen reads lost.
    const int reading = int(between(0, 9));
    if (reading < 3)
        row.ReadEveryMs = 0;
    else if (reading == 3)
        row.ReadEveryMs = between(5000, 180000);
    if (row.OnDemand() || chance(30)) {
        row.RefreshMinMs = between(1000, 5000);
        row.RefreshMaxMs = between(row.RefreshMinMs, 5000);
    }
    if (chance(25)) {
        const int lost = int(between(1, 3));
        for (int i = 0; i < lost; ++i)
            row.LostReads.push_back(int(between(1, 30)));
    }
    const std::string reads = row.OnDemand() ? std::string("read on demand")
                                             : "reads " + std::to_string(row.ReadEveryMs) + " ms apart";
    row.Name = "seed " + std::to_string(seed) + ": " + path + " answers from " + std::to_string(row.AnswerMs)
        + " ms (longest " + std::to_string(row.LongestAnswerMs()) + " ms, jitter " + std::to_string(row.JitterMs)
        + " ms), " + reads + (row.RefreshMaxMs ? ", a refresh after each write" : "")
        + (row.LostReads.empty() ? "" : ", chosen answers lost") + ", " + std::to_string(row.LossPercent)
        + " % lost, writes " + std::to_string(row.WriteEveryMs) + " to " + std::to_string(row.WriteGapMaxMs)
        + " ms apart" + (row.BurstWrites > 1 ? " in bursts" : "")
        + (row.StallPerMille || row.StallEveryMs ? ", stalls" : "");
    return row;
}

quint64 AnswerBoundMs(const TReadsRow& row)
{
    return row.OwnAnswerTimes() ? row.LongestAnswerMs() : 200 + row.JitterMs;
}

quint64 ReReadMs(const TReadsRow& row)
{
    return TRecordReadStamps::WritesApartMs + row.StatusEveryMs + AnswerBoundMs(row);
}

quint64 LastWriteTakenBound(const TReadsRow& row)
{
    return TRecordReadStamps::AnswerLostMs + AnswerBoundMs(row) + 2 * row.ReadAgainMs();
}

std::string PropertyFault(const TReadsRow& row, const TReadsFigures& f)
{
    std::string fault;
    if (f.StaleTaken)
        fault += "stale answers taken; ";
    if (f.MissedTakes)
        fault += "answers to reads after the last write refused once every read before it was out of time; ";
    if (f.MissedReReads)
        fault += "records not read again when nothing else could bring them; ";
    if (!row.OnDemand() && row.ReadEveryMs <= 3000 && f.LongestUntakenBeyondLossesMs > LastWriteTakenBound(row))
        fault += "a record untaken beyond " + std::to_string(LastWriteTakenBound(row)) + " ms; ";
    if (f.LongestFastUntakenMs > AnswerBoundMs(row))
        fault += "a write with nothing lost not taken within " + std::to_string(AnswerBoundMs(row)) + " ms; ";
    return fault;
}

void PrintTo(const TReadsRow& row, std::ostream* out) { *out << row.Name; }

std::ostream& operator<<(std::ostream& out, const TReadsFigures& f)
{
    return out << f.Writes << " writes, " << f.Taken << " answers taken, " << f.StaleTaken << " stale taken, "
               << f.Refused << " refused; per write " << f.MaxRefusedPerWrite << " refused and " << f.MaxLinesPerWrite
               << " lines at the most (" << f.Lines << " lines); a write's record untaken " << f.LongestUntakenMs
               << " ms at the most (" << f.LongestUntakenBeyondLossesMs << " ms beyond lost answers and stalls), "
               << f.AverageUntakenMs() << " ms on average, " << f.NeverTaken << " never taken; "
               << f.LongestFastUntakenMs << " ms at the most for " << f.FastWrites
               << " writes with reads in flight and nothing lost; " << f.MissedTakes
               << " answers refused after every read before the write was out of time, " << f.MissedReReads
               << " records not read again in time; " << f.Reads << " reads, " << f.ReadsAgain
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
    m_figures.RunMs = m_row.RunMs;
    const quint64 end = start + m_row.RunMs;
    const quint64 lastWrite = end - m_row.QuietEndMs;
    m_nextStallAt = start + m_row.StallEveryMs;
    quint64 nextPoll = m_row.OnDemand() ? end : start + 500;
    quint64 nextStatus = m_row.StatusEveryMs ? start + 300 : end;
    quint64 refreshAt = 0;
    quint64 nextBurst = start + (m_row.Throughout() ? m_row.BurstStepMs : m_row.WriteEveryMs);
    quint64 nextWrite = nextBurst;
    int burstLeft = m_row.BurstWrites;
    quint64 freshWaitAt = 0;
    for (;;) {
        quint64 now = std::min({ nextPoll, nextWrite, nextStatus, end });
        if (!m_toUnit.empty())
            now = std::min(now, m_toUnit.front().At);
        if (!m_toProgram.empty())
            now = std::min(now, m_toProgram.front().At);
        if (!m_statusToProgram.empty())
            now = std::min(now, m_statusToProgram.front().At);
        if (freshWaitAt)
            now = std::min(now, freshWaitAt);
        if (refreshAt)
            now = std::min(now, refreshAt);
        if (m_freshWaitFrom)
            now = std::min(now, m_freshWaitFrom + FreshWaitMs + 1);
        if (now >= end)
            break;
        m_clock.Set(now);
        CheckReRead(now);
        if (m_freshWaitFrom && now > m_freshWaitFrom + FreshWaitMs)
            GiveUpFreshWait(now);
        while (!m_toUnit.empty() && m_toUnit.front().At <= now) {
            UnitTakes(m_toUnit.front());
            m_toUnit.pop_front();
        }
        while (!m_toProgram.empty() && m_toProgram.front().At <= now) {
            const TToProgram answer = m_toProgram.front();
            m_toProgram.pop_front();
            Answer(answer);
        }
        while (!m_statusToProgram.empty() && m_statusToProgram.front().At <= now) {
            const TToProgram answer = m_statusToProgram.front();
            m_statusToProgram.pop_front();
            Answer(answer);
        }
        if (nextPoll <= now) {
            m_unit.RequestSlotConfiguration(ReadSlot);
            nextPoll += m_row.ReadEveryMs;
        }
        if (nextStatus <= now) {
            m_unit.RequestStatus(false);
            nextStatus += m_row.StatusEveryMs;
        }
        if (refreshAt && refreshAt <= now) {
            refreshAt = 0;
            m_unit.RequestSlotConfiguration(ReadSlot);
        }
        if (freshWaitAt && freshWaitAt <= now) {
            freshWaitAt = 0;
            StartFreshWait(now);
        }
        if (nextWrite <= now && nextWrite < lastWrite) {
            Write(now);
            if (m_row.RefreshMaxMs)
                refreshAt = now
                    + std::uniform_int_distribution<quint64>(m_row.RefreshMinMs, m_row.RefreshMaxMs)(m_random);
            if (m_row.Throughout() || --burstLeft > 0) {
                nextWrite += m_row.BurstStepMs;
            } else {
                burstLeft = m_row.BurstWrites;
                nextBurst += m_row.WriteGapMaxMs
                    ? std::uniform_int_distribution<quint64>(m_row.WriteEveryMs, m_row.WriteGapMaxMs)(m_random)
                    : m_row.WriteEveryMs;
                nextBurst = std::max(nextBurst, now + 1); // a burst longer than the gap
                nextWrite = nextBurst;
                // A connect asks for a fresh record some time after.
                const quint64 most = std::min<quint64>(3000, m_row.WriteEveryMs / 3);
                freshWaitAt = now + std::uniform_int_distribution<quint64>(0, most)(m_random);
            }
        } else if (nextWrite <= now) {
            nextWrite = end;
        }
        PutSentOnTheLink(now);
        CheckReRead(now);
    }
    m_clock.Set(end);
    if (m_untakenSince) {
        m_figures.LongestUntakenMs = std::max(m_figures.LongestUntakenMs, end - m_untakenSince);
        ++m_figures.NeverTaken;
    }
    if (m_row.FromLastWrite)
        FoldUntaken(end);
    Settle();
    return m_figures;
}

void TRecordReadLink::Write(quint64 now)
{
    Settle();
    if (m_untakenSince && m_row.FromLastWrite)
        ++m_figures.NeverTaken;
    // Judged as fast: nothing lost and no stall in the row, reads in flight
    // that the write overtakes, and the write before it further back than
    // the longest answer (the reads it asked are answered).
    const bool apart = !m_writes
        || now - m_lastWriteAt > std::max(TRecordReadStamps::WritesApartMs, AnswerBoundMs(m_row));
    PutSentOnTheLink(now);
    m_fast = apart && m_row.Lossless() && !m_row.Stalls() && m_inFlight > 0;
    m_lastWriteAt = now;
    ++m_figures.Writes;
    ++m_writes;
    // The reads sent so far are before the write.
    m_firstAfterWrite = m_reads.size();
    m_lastUntaken = true;
    m_answersAfterWrite = 0;
    m_reReadBy = 0;
    m_reReadMissed = false;
    if (m_freshWaitFrom) { // a wait a write overtook is not judged
        m_freshWaitFrom = 0;
        --m_figures.FreshWaits;
    }
    if (m_row.FromLastWrite)
        FoldUntaken(now);
    if (!m_untakenSince || m_row.Throughout() || m_row.FromLastWrite) {
        m_untakenSince = now;
        m_untakenExcused = 0;
        m_excusedUntil = now;
        Excuse(now, m_unitFreeAt); // a stall under way
    }
    const QByteArray frame = Frame(RecordWrite, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
    const std::size_t sent = m_unit.Sent.size();
    m_unit.SendPacket(frame.constData(), int(frame.size()));
    CountReadsAgain(sent); // the reads the write asked for behind it
}

// The reads the rule asked for, among the frames sent from From on.
void TRecordReadLink::CountReadsAgain(std::size_t from)
{
    for (std::size_t i = from; i < m_unit.Sent.size(); ++i)
        m_figures.ReadsAgain += m_unit.Sent[i].Type() == RecordRead ? 1 : 0;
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

quint64 TRecordReadLink::OneWay() { return std::uniform_int_distribution<quint64>(MinOneWayMs, 100)(m_random); }

// The answer time the row's path sets Into the run.
quint64 TRecordReadLink::PathAnswerMs(quint64 into) const
{
    quint64 answer = m_row.AnswerMs;
    quint64 from = 0;
    for (const TAnswerStep& step : m_row.AnswerSteps) {
        if (into >= step.AtMs) {
            answer = step.AnswerMs;
            from = step.AtMs;
            continue;
        }
        if (step.Ramp && step.AtMs > from) {
            const double part = double(into - from) / double(step.AtMs - from);
            return quint64(double(answer) + (double(step.AnswerMs) - double(answer)) * part);
        }
        break;
    }
    return answer;
}

// The time from a read leaving to its answer arriving, in a row with answer
// times of its own.
quint64 TRecordReadLink::AnswerTime(quint64 now)
{
    const bool other = m_row.AlternateMs && m_reads.size() % 2 == 1;
    const quint64 answer = other ? m_row.AlternateMs : PathAnswerMs(now - m_start);
    const quint64 varied = answer * std::uniform_int_distribution<quint64>(900, 1100)(m_random) / 1000;
    return varied + (m_row.JitterMs ? std::uniform_int_distribution<quint64>(0, m_row.JitterMs)(m_random) : 0);
}

// The unit falls silent for Length from where it is.
void TRecordReadLink::Stall(quint64 length)
{
    Excuse(m_unitFreeAt, m_unitFreeAt + length);
    m_stalls.emplace_back(m_unitFreeAt, m_unitFreeAt + length);
    ++m_figures.Stalls;
    m_unitFreeAt += length;
    m_stallEndAt = m_unitFreeAt;
    // No answer of any kind comes before the stall's end and a one-way time.
    m_owedFirstAt = m_unitFreeAt + MinOneWayMs;
}

// Judged from the last write: the time it stood untaken counts as if taken
// now.
void TRecordReadLink::FoldUntaken(quint64 now)
{
    if (!m_untakenSince)
        return;
    const quint64 after = now - m_untakenSince;
    m_figures.LongestUntakenMs = std::max(m_figures.LongestUntakenMs, after);
    const quint64 beyond = after > m_untakenExcused ? after - m_untakenExcused : 0;
    m_figures.LongestUntakenBeyondLossesMs = std::max(m_figures.LongestUntakenBeyondLossesMs, beyond);
}

// Frames reach the unit in the order they arrive (the record's and the
// status polls' each in their own order).
void TRecordReadLink::ToUnit(const TToUnit& frame)
{
    auto at = m_toUnit.end();
    while (at != m_toUnit.begin() && std::prev(at)->At > frame.At)
        --at;
    m_toUnit.insert(at, frame);
}

// The frames the program sent leave in order, each after a one-way delay,
// never before the one sent ahead of it; the status polls in their own
// order, in the link's own times.
void TRecordReadLink::PutSentOnTheLink(quint64 now)
{
    for (; m_sentSeen < m_unit.Sent.size(); ++m_sentSeen) {
        const QByteArray& frame = m_unit.Sent[m_sentSeen].Bytes;
        if (frame.size() >= 8 && quint8(frame[5]) == StatusRequest) {
            m_statusUpAt = std::max(m_statusUpAt, now + OneWay());
            ToUnit({ m_statusUpAt, false, -1 });
            continue;
        }
        if (frame.size() <= 8 || quint8(frame[8]) != ReadSlot)
            continue;
        const quint8 type = quint8(frame[5]);
        if (type != RecordRead && type != RecordWrite)
            continue;
        const bool own = m_row.OwnAnswerTimes();
        const quint64 answer = own ? AnswerTime(now) : 0;
        m_upAt = std::max(m_upAt, now + (own ? answer / 2 : OneWay()));
        if (type == RecordWrite) {
            ToUnit({ m_upAt, true, -1 });
            continue;
        }
        ToUnit({ m_upAt, false, int(m_reads.size()) });
        m_reads.push_back({ now, false, answer - answer / 2, false, Answering(now) });
        ++m_inFlight;
        m_readTimes.push_back(now);
        ++m_figures.Reads;
    }
    // What the link took is no longer needed.
    m_unit.Sent.clear();
    m_sentSeen = 0;
    while (!m_readTimes.empty() && now - m_readTimes.front() >= TRecordReadStamps::AnswerLostMs)
        m_readTimes.pop_front();
    m_figures.MaxReadsPerWindow = std::max(m_figures.MaxReadsPerWindow, int(m_readTimes.size()));
}

// The link loses this answer, Into the run.
bool TRecordReadLink::LinkLoses(quint64 into)
{
    const bool windowLost = m_row.LossForMs && into >= m_row.LossFromMs && into < m_row.LossFromMs + m_row.LossForMs;
    return std::uniform_int_distribution<int>(0, 999)(m_random) < m_row.LossPercent * 10 || windowLost;
}

// A status poll is answered once the unit is free (after a stall, with the
// answers it owes), in the link's own times.
void TRecordReadLink::StatusTaken(const TToUnit& frame, bool lost)
{
    m_unitFreeAt = std::max(m_unitFreeAt, frame.At);
    if (lost && m_reReadBy)
        m_reReadBy += m_row.StatusEveryMs; // the rule waits for the next answer
    if (!lost)
        m_statusToProgram.push_back({ std::max(m_statusDownAt, m_unitFreeAt + OneWay()), 0, true });
    if (!m_statusToProgram.empty())
        m_statusDownAt = m_statusToProgram.back().At;
}

// The unit takes frames in order: a write changes its record, a read is
// answered with the record as it is then (after a stall, now and then).
void TRecordReadLink::UnitTakes(const TToUnit& frame)
{
    if (!frame.Write && frame.Read < 0) {
        StatusTaken(frame, LinkLoses(frame.At - m_start));
        return;
    }
    // A read that arrived while the unit was stalled is owed, and answered
    // at the row's pace after the stall.
    const bool owed = !frame.Write && frame.At < m_stallEndAt;
    m_unitFreeAt = std::max(m_unitFreeAt, frame.At);
    if (frame.Write) {
        ++m_unitVersion;
        return;
    }
    std::uniform_int_distribution<int> perMille(0, 999);
    const bool mayStall
        = !m_row.StallsApartMs || m_stalls.empty() || frame.At > m_stalls.back().second + m_row.StallsApartMs;
    const quint64 into = frame.At - m_start;
    if (perMille(m_random) < m_row.StallPerMille && mayStall) {
        Stall(std::uniform_int_distribution<quint64>(m_row.StallMinMs, m_row.StallMaxMs)(m_random));
    } else if (m_row.StallAtForMs && !m_stalledAt && into >= m_row.StallAtMs) {
        m_stalledAt = true;
        Stall(m_row.StallAtForMs);
    } else if (m_row.StallEveryMs && frame.At >= m_nextStallAt && mayStall) {
        m_nextStallAt = frame.At + m_row.StallEveryMs;
        Stall(std::uniform_int_distribution<quint64>(m_row.StallMinMs, m_row.StallMaxMs)(m_random));
    }
    const bool windowLost = m_row.LossForMs && into >= m_row.LossFromMs && into < m_row.LossFromMs + m_row.LossForMs;
    const bool chosen = std::find(m_row.LostReads.begin(), m_row.LostReads.end(), frame.Read + 1) != m_row.LostReads.end();
    if (LinkLoses(into) || chosen) {
        m_reads[std::size_t(frame.Read)].Lost = true;
        --m_inFlight;
        m_reReadBy = 0; // the read again may be this one
        // The time to read again for each answer lost, and the whole of a
        // time in which every answer is lost.
        const quint64 windowEnd = m_start + m_row.LossFromMs + m_row.LossForMs;
        Excuse(m_unitFreeAt, std::max(m_unitFreeAt, windowLost ? windowEnd : 0) + m_row.ReadAgainMs());
        ++m_figures.AnswersLost;
        m_figures.LongestLossRun = std::max(m_figures.LongestLossRun, ++m_lossRun);
        return;
    }
    m_lossRun = 0;
    quint64 down = m_row.OwnAnswerTimes() ? m_reads[std::size_t(frame.Read)].DownMs : OneWay();
    if (m_row.JitterMs && !m_row.OwnAnswerTimes())
        down += std::uniform_int_distribution<quint64>(0, m_row.JitterMs)(m_random);
    quint64 at = std::max(m_downAt, m_unitFreeAt + down);
    if (owed) {
        // The answers owed follow at the row's pace, all within
        // OwedWithinMs of the unit's first answer of any kind.
        if (m_row.OwedApartMaxMs)
            at = std::max(at,
                m_downAt + std::uniform_int_distribution<quint64>(m_row.OwedApartMinMs, m_row.OwedApartMaxMs)(m_random));
        at = std::max(m_downAt, std::min(at, m_owedFirstAt + OwedWithinMs));
    }
    m_downAt = at;
    m_toProgram.push_back({ m_downAt, m_unitVersion, false, frame.Read });
}

// An answer reaches the unit object as a datagram, through its receive
// entry: a status reply, or the slot's record (judged there).
void TRecordReadLink::Answer(const TToProgram& answer)
{
    const std::size_t sent = m_unit.Sent.size();
    const quint64 now = m_clock.Now();
    m_answering = Answering(now);
    m_answered = true;
    m_lastArrivalAt = now;
    static const QByteArray status = Frame(2);
    static const QByteArray record = Frame(RecordRead, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
    if (answer.Status) {
        Deliver(m_unit, status);
        CountReadsAgain(sent);
        return;
    }
    m_reads[std::size_t(answer.Read)].Answered = true;
    --m_inFlight;
    if (m_lastUntaken)
        ++m_answersAfterWrite;
    const int taken = m_unit.RecordsTaken;
    Deliver(m_unit, record);
    CountReadsAgain(sent);
    if (m_unit.RecordsTaken == taken) {
        ++m_figures.Refused;
        ++m_refusedSinceWrite;
        // An answer to a read after the write, every read before it out of
        // time: nothing was left for it to answer but its own read.
        const bool after = std::size_t(answer.Read) >= m_firstAfterWrite;
        if (m_lastUntaken && after
            && (m_firstAfterWrite == 0
                || Since(m_answering, m_reads[m_firstAfterWrite - 1].Answering) > TRecordReadStamps::AnswerLostMs))
            ++m_figures.MissedTakes;
        return;
    }
    ++m_figures.Taken;
    if (answer.Version < m_writes) {
        ++m_figures.StaleTaken;
        return;
    }
    Taken(m_clock.Now());
}

// An answer holding the record as last written is taken.
void TRecordReadLink::Taken(quint64 now)
{
    m_freshWaitFrom = 0;
    CheckReRead(now);
    m_lastUntaken = false;
    m_reReadBy = 0;
    if (m_fast) {
        m_fast = false;
        ++m_figures.FastWrites;
        m_figures.LongestFastUntakenMs = std::max(m_figures.LongestFastUntakenMs, now - m_lastWriteAt);
    }
    if (m_untakenSince) {
        FoldUntaken(now);
        m_figures.UntakenSumMs += now - m_untakenSince;
        ++m_figures.UntakenCount;
        m_untakenSince = 0;
    }
}

// The unit's answering time Now, as the rule assumes it.
quint64 TRecordReadLink::Answering(quint64 now) const
{
    return m_answered ? m_answering + std::min(now - m_lastArrivalAt, TRecordReadStamps::SilenceCountedMs) : 0;
}

// Once answers came after the last write and were refused, no read is in
// flight and every read is out of time, nothing but a read again can bring
// the record: it is owed within ReReadMs.
void TRecordReadLink::CheckReRead(quint64 now)
{
    if (m_reReadBy && now > m_reReadBy && m_lastUntaken) {
        ++m_figures.MissedReReads;
        m_reReadMissed = true;
        m_reReadBy = 0;
    }
    if (m_reReadBy || m_reReadMissed || !m_lastUntaken || !m_answersAfterWrite || m_inFlight > 0 || m_reads.empty())
        return;
    if (Since(Answering(now), m_reads.back().Answering) > TRecordReadStamps::AnswerLostMs)
        m_reReadBy = now + ReReadMs(m_row);
}

TReadsFigures RunReadsRow(const TReadsRow& row, unsigned seed)
{
    SinkRecorder sinks;
    platform::ScopedManualClock clock { 100000 };
    TTestUnit unit;
    unit.Open("10.0.0.5");
    TRecordReadLink link(unit, row, clock.clock(), seed);
    return link.Run();
}

} // namespace record_reads
