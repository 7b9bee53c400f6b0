#pragma once
// The IP statistics of a codec unit: the running values of the base, the
// bit rates of the audio and aux streams with their four-sample averages,
// the packet counts of the connect pages, the statistics timer and the
// reset. Every TCassedoTallisar owns one; the unit's reply handler hands it
// each reply, and windows and tests reach it through unit->IPStatistics():
//
//   unit->IPStatistics().SetIPStatsPolling(true);   // the IP meters show
//   unit->IPStatistics().ResetStatistics();         // "Reset Statistics"
#include "cassedo_tallisar/CassedoTallisar.h"

#include <array>

class TCassedoTallisar_IP_Statistics {
public:
    explicit TCassedoTallisar_IP_Statistics(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_IP_Statistics(const TCassedoTallisar_IP_Statistics&) = delete;
    TCassedoTallisar_IP_Statistics& operator=(const TCassedoTallisar_IP_Statistics&) = delete;

    // The last IP statistics reply in host order: an 8-byte header and ten
    // 88-byte stream records.
    std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes> IPStatisticsBlock {};
    // Builds the block from a reply's payload in either of the unit's
    // formats; false (block untouched) when the payload is too short.
    static bool BuildIPStatisticsBlock(const char* payload, int size, quint32 featureWord1,
        std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& block);
    int IPStatisticsReplies = 0;
    // Each IP statistics reply (the 888-byte block in host order) updates the
    // unit's running values (the base's IP statistics), derives the bit rates
    // of the audio and aux streams from the difference to the previous reply
    // and averages each over its last four samples. Time is read from the
    // tick source. The rate histories: 0 audio receive, 1 audio transmit,
    // 2 aux receive, 3 aux transmit; NaN is no sample.
    static constexpr int RateHistories = 4;
    static constexpr int RateSamples = 4;
    // A reply this long (ms) or more after the previous one starts every
    // average afresh. The replies answer a 1,000 ms timer and arrive
    // 996-1,050 ms apart, so a gap of one period would clear the averages
    // at nearly every reply and they would never form; one and a half
    // periods still restarts them after a single lost reply.
    static constexpr qint64 RateGapMs = 1500;
    static constexpr int IPStatisticsIntervalMs = 1000;
    std::array<std::array<double, RateSamples>, RateHistories> RateHistory;
    // Bytes of the streams of header bytes 0-3, their packets, then the
    // bytes and packets of the second aux receive and transmit blocks; -1
    // unknown.
    std::array<qint64, 12> PreviousCounters;
    // Tick (ms) of the previous reply; -1 before the first.
    qint64 PreviousSampleTime = -1;
    // Packet counts of the connect pages count from these (0: not set).
    quint32 RxPacketBase = 0;
    quint32 TxPacketBase = 0;
    void ProcessIPStatistics(const std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& block);
    void PushRateSample(int history, double sample);
    double AverageRate(int history) const;
    void ClearRateHistory(int history);
    // Forgets the previous reply and the four histories (a new connection
    // starts its rates afresh).
    void ResetStatisticsAveraging();
    // The window's "Reset Statistics": message type 19 (a bare header), the
    // running values unknown again, and one statistics request when the
    // timer does not run. NoClient (nothing done) without an open client;
    // refused in a read-only view.
    TCassedoTallisar_Send ResetStatistics();
    // The IP statistics timer (1,000 ms on the tick source, run from the
    // fast poll): each period requests the IP statistics once.
    bool IPStatisticsTimerRunning() const { return m_ipStatisticsDue >= 0; }
    void SetIPStatisticsTimer(bool running);
    void IPStatisticsTimerTick() { m_unit.Messages().RequestIPStatistics(); }
    void RunIPStatisticsTimer();
    // The IP statistics display: the window's IP meters show while it is on,
    // and the timer runs while it is on or a SIP call is up.
    bool IPStatsPolling = false;
    void SetIPStatsPolling(bool value);

private:
    TCassedoTallisar& m_unit;
    qint64 m_ipStatisticsDue = -1;
};
