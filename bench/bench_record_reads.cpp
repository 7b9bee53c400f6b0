// The record reads a write overtook (base/Record_Read_Stamps.h): each row
// of the record-read table test (tests/support/Record_Read_Link.h: an hour
// of a record read once a second, or at a row's own spacing, and written
// now and then, over a link that loses answers, to a unit answering in the
// link's time or a row's own, on the manual clock) run with many seeds, then the
// rows with stalls again with the unit stalling at any read, even while it
// is stalled, which the rule does not assume. Per row, over all seeds:
//   stale      answers to reads sent before the last write, taken
//   untaken    the longest time from the oldest write not yet taken to the
//              take of a record holding it (writes throughout: from the
//              last write)
//   beyond     the same less the time the unit stalled and the poll period
//              after each answer lost meanwhile
//   average    the average of those times (of each seed's, averaged)
//   waits up   1 s waits for a fresh record given up, of those judged
//   otherwise  of them, the ones that lost neither their own read's answer
//              nor two answers around them, outside a stall
//   refused    the most refused answers a write
//   lines      the most console lines a write
//   again/s    reads again a second (of each seed's, averaged)
//   in 5 s     the most reads sent within AnswerLostMs
//
// Then rows drawn at random (RandomReadsRow, as the record-read property
// test draws them), one seed each, judged from each write while it stood as
// the last one: the seeds that took a stale answer, and those whose record
// stood untaken, beyond lost answers and stalls, longer than AnswerLostMs,
// the longest answer time and two reads' spacing, each printed.
//
//   build/bench/bench_record_reads [seeds] [part of a row's key] [first seed] [random rows]
//   build/bench/bench_record_reads 0 random 1 5000   (random rows only)
#include "Record_Read_Link.h"
#include "util/Console.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void RunRow(const record_reads::TReadsRow& row, int first, int seeds)
{
    record_reads::TReadsFigures all;
    quint64 averageSum = 0;
    double againSum = 0;
    for (int seed = first; seed < first + seeds; ++seed) {
        const record_reads::TReadsFigures f = record_reads::RunReadsRow(row, unsigned(seed));
        all.StaleTaken += f.StaleTaken;
        all.LongestUntakenMs = std::max(all.LongestUntakenMs, f.LongestUntakenMs);
        all.LongestUntakenBeyondLossesMs
            = std::max(all.LongestUntakenBeyondLossesMs, f.LongestUntakenBeyondLossesMs);
        averageSum += f.AverageUntakenMs();
        all.FreshWaits += f.FreshWaits;
        all.FreshWaitsGivenUp += f.FreshWaitsGivenUp;
        all.GivenUpOtherwise += f.GivenUpOtherwise;
        all.MaxRefusedPerWrite = std::max(all.MaxRefusedPerWrite, f.MaxRefusedPerWrite);
        all.MaxLinesPerWrite = std::max(all.MaxLinesPerWrite, f.MaxLinesPerWrite);
        all.MaxReadsPerWindow = std::max(all.MaxReadsPerWindow, f.MaxReadsPerWindow);
        all.MissedTakes += f.MissedTakes;
        all.MissedReReads += f.MissedReReads;
        all.NeverTaken += f.NeverTaken;
        all.Writes += f.Writes;
        all.FastWrites += f.FastWrites;
        all.LongestFastUntakenMs = std::max(all.LongestFastUntakenMs, f.LongestFastUntakenMs);
        againSum += f.ReadsAgainPerSecond();
    }
    char waits[32];
    std::snprintf(waits, sizeof waits, "%d/%d", all.FreshWaitsGivenUp, all.FreshWaits);
    char never[32];
    std::snprintf(never, sizeof never, "%d/%d", all.NeverTaken, all.Writes);
    std::printf("%-58s %6d %8.1fs %6.1fs %7.2fs %13s %9d %7d %6d %8.2f %6d %6d %6d %13s %6.2fs\n", row.Name.c_str(),
        all.StaleTaken, all.LongestUntakenMs / 1000.0, all.LongestUntakenBeyondLossesMs / 1000.0,
        averageSum / 1000.0 / seeds, waits, all.GivenUpOtherwise, all.MaxRefusedPerWrite, all.MaxLinesPerWrite,
        againSum / seeds, all.MaxReadsPerWindow, all.MissedTakes, all.MissedReReads, never,
        all.LongestFastUntakenMs / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int seeds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20;
    const char* only = argc > 2 ? argv[2] : "";
    const int first = argc > 3 ? std::atoi(argv[3]) : 1;
    Console().SetMirrorToStderr(false);
    std::printf("%-58s %6s %9s %7s %8s %13s %9s %7s %6s %8s %6s %6s %6s %13s %7s\n", "row", "stale", "untaken",
        "beyond", "average", "waits up", "otherwise", "refused", "lines", "again/s", "in 5 s", "missed", "reread",
        "never taken", "fast");
    for (const record_reads::TReadsRow& row : record_reads::ReadsRows())
        if (seeds > 0 && std::strstr(row.Key.c_str(), only))
            RunRow(row, first, seeds);
    if (seeds > 0) {
        std::printf(
            "\nThe unit stalling again at any read, even while stalled (outside what the rule assumes):\n");
        for (record_reads::TReadsRow row : record_reads::ReadsRows())
            if (row.StallPerMille && std::strstr(row.Key.c_str(), only)) {
                row.StallsApartMs = 0;
                RunRow(row, first, seeds);
            }
    }
    const int randomRows = argc > 4 ? std::atoi(argv[4]) : 2000;
    int staleSeeds = 0;
    int faultSeeds = 0;
    int missedSeeds = 0;
    int fastSeeds = 0;
    quint64 longestBeyond = 0;
    double worstShare = 0;
    double worstFastShare = 0;
    for (int seed = first; seed < first + randomRows; ++seed) {
        const record_reads::TReadsRow row = record_reads::RandomReadsRow(unsigned(seed));
        const record_reads::TReadsFigures f = record_reads::RunReadsRow(row, row.Seed);
        if (!row.OnDemand() && row.ReadEveryMs <= 3000) {
            const quint64 bound = record_reads::LastWriteTakenBound(row);
            longestBeyond = std::max(longestBeyond, f.LongestUntakenBeyondLossesMs);
            worstShare = std::max(worstShare, double(f.LongestUntakenBeyondLossesMs) / double(bound));
        }
        worstFastShare
            = std::max(worstFastShare, double(f.LongestFastUntakenMs) / double(record_reads::AnswerBoundMs(row)));
        staleSeeds += f.StaleTaken ? 1 : 0;
        missedSeeds += f.MissedTakes || f.MissedReReads ? 1 : 0;
        fastSeeds += f.LongestFastUntakenMs > record_reads::AnswerBoundMs(row) ? 1 : 0;
        const std::string fault = record_reads::PropertyFault(row, f);
        if (!fault.empty()) {
            ++faultSeeds;
            std::printf("%s: %s\n", row.Name.c_str(), fault.c_str());
        }
    }
    if (randomRows > 0)
        std::printf("\n%d random rows: %d break the rule's halves: %d took a stale answer, %d refused a record or did "
                    "not read it again when due, %d took a record late with nothing lost; on records polled at least "
                    "every 3 s %.1f s beyond losses at the most, %.0f %% of a row's bound; with nothing lost %.0f %% "
                    "of a round trip at the most\n",
            randomRows, faultSeeds, staleSeeds, missedSeeds, fastSeeds, longestBeyond / 1000.0, worstShare * 100,
            worstFastShare * 100);
    return 0;
}
