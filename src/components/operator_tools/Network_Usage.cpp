/*
 * Turns byte counts gathered between updates into bit rates and keeps the highest plotted value.
 * Each Update consumes the counters and stores its tick as the next start.
 */
#include "operator_tools/Network_Usage.h"

#include <cmath>
#include <limits>

namespace {
int BitsPerSecond(qint64 bytes, quint64 elapsedMs)
{
    const double bps = std::round(double(bytes) / double(elapsedMs) * 8000.0);
    // Capped one below the int maximum so that the plot value, rate plus 1, cannot overflow. 1000
    // bytes in 500 ms give 16000.
    return bps >= double(std::numeric_limits<int>::max() - 1) ? std::numeric_limits<int>::max() - 1 : int(bps);
}
} // namespace

TNetwork_Usage_Meter::TSample TNetwork_Usage_Meter::Update(quint64 nowMs)
{
    TSample sample;
    // A tick count of 0 would read as "no update yet": count it as 1.
    const quint64 now = nowMs == 0 ? 1 : nowMs;
    if (m_lastTick != 0 && now > m_lastTick) {
        const quint64 elapsed = now - m_lastTick;
        sample.Valid = true;
        sample.ReceiveBps = BitsPerSecond(m_received, elapsed);
        sample.TransmitBps = BitsPerSecond(m_sent, elapsed);
        sample.ReceivePlot = sample.ReceiveBps + 1;
        sample.TransmitPlot = sample.TransmitBps + 1;
        m_highest = qMax(m_highest, qMax(sample.ReceivePlot, sample.TransmitPlot));
    }
    sample.Highest = m_highest;
    m_received = 0;
    m_sent = 0;
    m_lastTick = now;
    return sample;
}

void TNetwork_Usage_Meter::Reset()
{
    // Byte counters stay, but the next Update discards them without a rate.
    m_lastTick = 0;
    m_highest = 0;
}
