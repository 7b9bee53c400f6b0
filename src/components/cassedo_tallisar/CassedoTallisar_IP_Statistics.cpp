// The codec unit's IP statistics: the running values of the base, the bit
// rates of the audio and aux streams with their four-sample averages, the
// packet counts of the connect pages, the Performance Monitoring figures,
// the statistics timer and the reset.
//
// A reply is an 888-byte block in host order: eight selector bytes, then
// ten 88-byte stream blocks. Selector i names the block (0-9) of one stream;
// 10 or more means the stream is absent.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double NoSample = std::numeric_limits<double>::quiet_NaN();
constexpr int StatisticsHeaderBytes = 8;
constexpr int StreamBlocks = 10;
constexpr int Streams = 6; // audio rx, audio tx, aux rx, aux tx, second aux rx, second aux tx
constexpr int SipPrimaryMode = 4;
constexpr int BothWays = 2;

// Offsets within a stream block.
constexpr int OffPackets = 4;
constexpr int OffBytes = 8;
constexpr int OffSequenceErrors = 12;
constexpr int OffMisconfigured = 16; // resequencing activity on extended-IP units
constexpr int OffLossOfConnection = 20;
constexpr int OffBufferLevel = 24;
constexpr int OffHalfBufferSize = 26;
constexpr int OffCounter56 = 56;
constexpr int OffExtendedMisconfigured = 60;
constexpr int OffLatency = 66;
constexpr int OffSipBytes = 68;
constexpr int OffSipPackets = 72;
constexpr int OffFloodedBuffers = 76;
constexpr int OffFecPackets = 80;
constexpr int OffFecRecovered = 84;

// Per-packet overhead (bytes) of the rate: IP, UDP and RTP headers.
constexpr double AudioOverhead = 54;
constexpr double AuxOverhead = 42;
constexpr double SipOverhead = 1;

const TCassedoTallisar_Message ResetStatisticsMessage { "ResetStatistics", 19, 8, 0x00, 0x00, true };

class TStatisticsBlock {
public:
    explicit TStatisticsBlock(const std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& block)
        : m_block(block)
    {
    }
    // The block (0-9) that selector I names, or -1.
    int Selected(int selector) const { return m_block[size_t(selector)] < StreamBlocks ? m_block[size_t(selector)] : -1; }
    bool Present(int selector) const { return Selected(selector) >= 0; }
    quint32 U32(int stream, int offset) const
    {
        quint32 v;
        std::memcpy(&v, At(stream, offset), 4);
        return v;
    }
    quint16 U16(int stream, int offset) const
    {
        quint16 v;
        std::memcpy(&v, At(stream, offset), 2);
        return v;
    }

private:
    const quint8* At(int selector, int offset) const
    {
        return m_block.data() + StatisticsHeaderBytes + Selected(selector) * TCassedoTallisar::IPStatisticsStreamBytes + offset;
    }
    const std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& m_block;
};

// Packets and bytes of one stream in this reply; -1 when it has no block.
struct TCounts {
    qint64 Packets = -1;
    qint64 Bytes = -1;
    bool Known() const { return Bytes >= 0; }
};

qint64 Sum(qint64 a, qint64 b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return a + b;
}

double Kilobytes(qint64 bytes)
{
    return bytes < 0 ? -1.0 : double(bytes) / 1024.0;
}

double ShownRate(double rate)
{
    return std::isnan(rate) ? -1.0 : rate;
}

} // namespace

void TCassedoTallisar_IP_Statistics::PushRateSample(int history, double sample)
{
    if (history < 0 || history >= RateHistories)
        return;
    std::array<double, RateSamples>& h = RateHistory[size_t(history)];
    for (int i = RateSamples - 1; i > 0; --i)
        h[size_t(i)] = h[size_t(i - 1)];
    h[0] = sample;
}

double TCassedoTallisar_IP_Statistics::AverageRate(int history) const
{
    if (history < 0 || history >= RateHistories)
        return NoSample;
    double sum = 0;
    int n = 0;
    for (double sample : RateHistory[size_t(history)]) {
        if (!std::isnan(sample)) {
            sum += sample;
            ++n;
        }
    }
    return n == 0 ? NoSample : sum / n;
}

void TCassedoTallisar_IP_Statistics::ClearRateHistory(int history)
{
    if (history >= 0 && history < RateHistories)
        RateHistory[size_t(history)].fill(NoSample);
}

void TCassedoTallisar_IP_Statistics::ResetStatisticsAveraging()
{
    PreviousSampleTime = -1;
    PreviousCounters.fill(-1);
    for (int h = 0; h < RateHistories; ++h)
        ClearRateHistory(h);
}

void TCassedoTallisar_IP_Statistics::ProcessIPStatistics(const std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>& ipStatistics)
{
    const TStatisticsBlock block(ipStatistics);
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    const TCassedoTallisar_IP_Card_Configuration* ipCard = m_unit.IPCardConfiguration();
    const bool sip = m_unit.SupportsSipFeature();
    const bool extended = m_unit.SupportsExtendedIP();
    // A SIP call both ways reports its transmit counters in the receive block.
    const bool sipBothWays = mcu && mcu->PrimaryMode == SipPrimaryMode && ipCard && ipCard->RouteDirection == BothWays;

    // Packets and bytes of the six streams; SIP units count their transmit
    // streams at offsets of their own.
    std::array<TCounts, Streams> current;
    for (int s = 0; s < Streams; ++s) {
        if (!block.Present(s))
            continue;
        const bool transmit = s % 2 == 1;
        current[size_t(s)].Packets = block.U32(s, sip && transmit ? OffSipPackets : OffPackets);
        current[size_t(s)].Bytes = block.U32(s, sip && transmit ? OffSipBytes : OffBytes);
    }
    const bool audioTxFallback = !block.Present(1) && sipBothWays && block.Present(0);
    if (audioTxFallback)
        current[1] = { block.U32(0, OffSipPackets), block.U32(0, OffSipBytes) };
    const bool auxTxFallback = !block.Present(3) && !block.Present(5) && sipBothWays && block.Present(2);
    if (auxTxFallback)
        current[3] = { block.U32(2, OffSipPackets), block.U32(2, OffSipBytes) };

    // 1. The packet counts of the connect pages, counted from the first reply.
    quint32 received = 0;
    if (block.Present(0)) {
        const quint32 packets = quint32(current[0].Packets);
        if (RxPacketBase == 0)
            RxPacketBase = packets;
        if (packets < RxPacketBase)
            RxPacketBase = 0;
        else
            received = packets - RxPacketBase;
    }
    quint32 transmitted = 0;
    if (current[1].Known()) {
        const quint32 packets = quint32(current[1].Packets);
        if (TxPacketBase == 0)
            TxPacketBase = packets;
        if (packets < TxPacketBase)
            TxPacketBase = 0;
        else
            transmitted = packets - TxPacketBase;
    }
    const int halfBufferSize = block.Present(0) ? block.U16(0, OffHalfBufferSize) : 0;
    const int bufferLevel = block.Present(0) ? block.U16(0, OffBufferLevel) : 0;
    // The connect pages' counters and receive-buffer bar.
    m_unit.Notify().NotifyIPBufferLevel(int(received), int(transmitted), halfBufferSize, bufferLevel);

    // 2. The running values of the base.
    if (block.Present(0)) {
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAudioRxPackets, current[0].Packets);
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAudioRxBytes, current[0].Bytes);
        m_unit.SetIPStatistic(TCassedoTallisar::ipsSequenceErrors, block.U32(0, OffSequenceErrors));
        m_unit.SetIPStatistic(TCassedoTallisar::ipsLossOfConnection, block.U32(0, OffLossOfConnection));
        if (extended) {
            m_unit.SetIPStatistic(TCassedoTallisar::ipsResequencing, block.U32(0, OffMisconfigured));
            m_unit.SetIPStatistic(TCassedoTallisar::ipsMisconfigured, block.U32(0, OffExtendedMisconfigured));
            m_unit.SetIPStatistic(TCassedoTallisar::ipsFecRecovered, block.U32(0, OffFecRecovered));
            m_unit.SetIPStatistic(TCassedoTallisar::ipsFecPackets, block.U32(0, OffFecPackets));
        } else {
            m_unit.SetIPStatistic(TCassedoTallisar::ipsMisconfigured, block.U32(0, OffMisconfigured));
        }
    } else {
        ClearRateHistory(0);
    }
    if (current[1].Known()) {
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAudioTxPackets, current[1].Packets);
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAudioTxBytes, current[1].Bytes);
    } else {
        ClearRateHistory(1);
    }
    const TCounts auxRx { Sum(current[2].Packets, current[4].Packets), Sum(current[2].Bytes, current[4].Bytes) };
    if (auxRx.Known()) {
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAuxRxPackets, auxRx.Packets);
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAuxRxBytes, auxRx.Bytes);
    } else {
        ClearRateHistory(2);
    }
    const TCounts auxTx { Sum(current[3].Packets, current[5].Packets), Sum(current[3].Bytes, current[5].Bytes) };
    if (auxTx.Known()) {
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAuxTxPackets, auxTx.Packets);
        m_unit.SetIPStatistic(TCassedoTallisar::ipsAuxTxBytes, auxTx.Bytes);
    } else {
        ClearRateHistory(3);
    }

    // 3. Bit rates from the difference to the previous reply.
    const qint64 now = qint64(platform::GetTickCount64());
    std::array<double, Streams> rate;
    rate.fill(NoSample);
    std::array<bool, Streams> sampled {};
    if (PreviousSampleTime >= 0) {
        const qint64 elapsedMs = now - PreviousSampleTime;
        if (elapsedMs >= RateGapMs)
            for (int h = 0; h < RateHistories; ++h)
                ClearRateHistory(h);
        const double dt = double(elapsedMs) / 1000.0;
        for (int s = 0; s < Streams; ++s) {
            const qint64 previousBytes = PreviousCounters[size_t(s < 4 ? s : 8 + s - 4)];
            const qint64 previousPackets = PreviousCounters[size_t(s < 4 ? 4 + s : 10 + s - 4)];
            const TCounts& c = current[size_t(s)];
            if (!c.Known() || previousBytes < 0 || dt <= 0 || previousBytes > c.Bytes)
                continue;
            sampled[size_t(s)] = true;
            // Packets unknown or gone back (a wrapped counter): no figure.
            if (previousPackets < 0 || previousPackets > c.Packets)
                continue;
            const double overhead = sip ? SipOverhead : (s < 2 ? AudioOverhead : AuxOverhead);
            const double r = (double(c.Bytes - previousBytes) / 128.0
                                 + overhead / 128.0 * double(c.Packets - previousPackets))
                / dt;
            rate[size_t(s)] = std::isfinite(r) ? r : NoSample;
        }
        if (sampled[0])
            PushRateSample(0, rate[0]);
        if (sampled[1])
            PushRateSample(1, rate[1]);
        // An aux rate is the sum of its two blocks' rates; a first block
        // without a figure gives way to the second.
        for (int h = 2; h <= 3; ++h) {
            const double first = rate[size_t(h)];
            const double second = rate[size_t(h + 2)];
            const double aux = std::isnan(first) ? second : (std::isnan(second) ? first : first + second);
            rate[size_t(h)] = aux;
            if (!std::isnan(aux))
                PushRateSample(h, aux);
        }
    }

    // 4. This reply is the next one's previous.
    for (int s = 0; s < Streams; ++s) {
        PreviousCounters[size_t(s < 4 ? s : 8 + s - 4)] = current[size_t(s)].Bytes;
        PreviousCounters[size_t(s < 4 ? 4 + s : 10 + s - 4)] = current[size_t(s)].Packets;
    }
    PreviousSampleTime = now;

    // 5. The Performance Monitoring page of the window showing this unit.
    ICassedoTallisar_View* view = m_unit.FamilyView();
    if (!view)
        return;
    TCassedoTallisar_Stream_Statistics_View audio;
    audio.ReceiveKnown = m_unit.HasAnyIPStatistics();
    audio.TransmitKnown = m_unit.HasIPStatisticsGroupA();
    if (block.Present(0)) {
        audio.ReceivePresent = true;
        audio.ReceivedPackets = current[0].Packets;
        audio.ReceivedKilobytes = Kilobytes(current[0].Bytes);
        audio.SequenceErrors = block.U32(0, OffSequenceErrors);
        audio.LossOfConnection = block.U32(0, OffLossOfConnection);
        audio.MisconfiguredPackets = block.U32(0, OffMisconfigured);
        audio.BlockCounter56 = block.U32(0, OffCounter56);
        audio.ResequencingActivity = block.U32(0, OffMisconfigured);
        audio.ExtendedMisconfiguredPackets = block.U32(0, OffExtendedMisconfigured);
        audio.FloodedBuffers = block.U32(0, OffFloodedBuffers);
        audio.AudioBufferLatency = block.U16(0, OffLatency);
        audio.FecPackets = block.U32(0, OffFecPackets);
        audio.FecRecoveredPackets = block.U32(0, OffFecRecovered);
        audio.ReceiveBitRate = std::isnan(rate[0]) ? -1.0 : ShownRate(AverageRate(0));
    } else {
        audio.ReceivedPackets = m_unit.IPStatistic(TCassedoTallisar::ipsAudioRxPackets);
        audio.ReceivedKilobytes = Kilobytes(m_unit.IPStatistic(TCassedoTallisar::ipsAudioRxBytes));
        audio.SequenceErrors = m_unit.IPStatistic(TCassedoTallisar::ipsSequenceErrors);
        audio.LossOfConnection = m_unit.IPStatistic(TCassedoTallisar::ipsLossOfConnection);
        audio.ResequencingActivity = m_unit.IPStatistic(TCassedoTallisar::ipsResequencing);
        (extended ? audio.ExtendedMisconfiguredPackets : audio.MisconfiguredPackets) = m_unit.IPStatistic(TCassedoTallisar::ipsMisconfigured);
        audio.ReceiveBitRate = -1;
    }
    if (current[1].Known()) {
        audio.TransmitPresent = true;
        audio.TransmittedPackets = current[1].Packets;
        audio.TransmittedKilobytes = Kilobytes(current[1].Bytes);
        audio.TransmitBitRate = std::isnan(rate[1]) ? -1.0 : ShownRate(AverageRate(1));
    } else {
        audio.TransmittedPackets = m_unit.IPStatistic(TCassedoTallisar::ipsAudioTxPackets);
        audio.TransmittedKilobytes = Kilobytes(m_unit.IPStatistic(TCassedoTallisar::ipsAudioTxBytes));
        audio.TransmitBitRate = -1;
    }

    TCassedoTallisar_Stream_Statistics_View aux;
    aux.ReceiveKnown = m_unit.HasIPStatisticsGroupC();
    aux.TransmitKnown = m_unit.HasIPStatisticsGroupB();
    aux.ReceivePresent = auxRx.Known();
    aux.ReceivedPackets = auxRx.Known() ? auxRx.Packets : m_unit.IPStatistic(TCassedoTallisar::ipsAuxRxPackets);
    aux.ReceivedKilobytes = Kilobytes(auxRx.Known() ? auxRx.Bytes : m_unit.IPStatistic(TCassedoTallisar::ipsAuxRxBytes));
    aux.ReceiveBitRate = auxRx.Known() ? ShownRate(AverageRate(2)) : -1.0;
    aux.TransmitPresent = auxTx.Known();
    aux.TransmittedPackets = auxTx.Known() ? auxTx.Packets : m_unit.IPStatistic(TCassedoTallisar::ipsAuxTxPackets);
    aux.TransmittedKilobytes = Kilobytes(auxTx.Known() ? auxTx.Bytes : m_unit.IPStatistic(TCassedoTallisar::ipsAuxTxBytes));
    aux.TransmitBitRate = auxTx.Known() ? ShownRate(AverageRate(3)) : -1.0;

    // The receive buffer of each kind, its level kept within its size.
    const auto setBuffer = [&](TCassedoTallisar_Stream_Statistics_View& v, int selector) {
        if (!block.Present(selector))
            return;
        v.ReceiveBufferSize = 2u * block.U16(selector, OffHalfBufferSize);
        v.ReceiveBufferLevel = quint16(qMin<quint32>(block.U16(selector, OffBufferLevel), v.ReceiveBufferSize));
    };
    setBuffer(audio, 0);
    setBuffer(aux, block.Present(2) ? 2 : 4);
    view->ShowIPStatistics(audio, aux);
}

// ---- Timer, display and reset ----------------------------------------------------------

void TCassedoTallisar_IP_Statistics::SetIPStatisticsTimer(bool running)
{
    if (running == IPStatisticsTimerRunning())
        return;
    m_ipStatisticsDue = running ? qint64(platform::GetTickCount64()) + IPStatisticsIntervalMs : -1;
}

void TCassedoTallisar_IP_Statistics::RunIPStatisticsTimer()
{
    if (!IPStatisticsTimerRunning())
        return;
    const qint64 now = qint64(platform::GetTickCount64());
    if (now < m_ipStatisticsDue)
        return;
    // The period is kept from the last due time, so requests stay a period
    // apart on average however late the fast poll looks; a long stall
    // restarts it instead of firing the missed periods.
    m_ipStatisticsDue += IPStatisticsIntervalMs;
    if (m_ipStatisticsDue <= now)
        m_ipStatisticsDue = now + IPStatisticsIntervalMs;
    IPStatisticsTimerTick();
}

void TCassedoTallisar_IP_Statistics::SetIPStatsPolling(bool value)
{
    if (value != IPStatsPolling) {
        IPStatsPolling = value;
        if (ICassedoTallisar_View* view = m_unit.FamilyView())
            view->ShowIPMeters(value);
    }
    SetIPStatisticsTimer(IPStatsPolling || m_unit.IsSipCallStateSet());
}

TCassedoTallisar_Send TCassedoTallisar_IP_Statistics::ResetStatistics()
{
    // It clears the unit's own counters: a command, refused in a read-only view.
    if (m_unit.RefuseReadOnly(ResetStatisticsMessage.Name))
        return TCassedoTallisar_Send::ReadOnly;
    const TCassedoTallisar_Send sent = m_unit.Messages().Send(ResetStatisticsMessage, QByteArray());
    if (sent != TCassedoTallisar_Send::Sent)
        return sent;
    m_unit.ResetIPStatistics();
    if (!IPStatisticsTimerRunning()) {
        // Give the unit a moment to clear its counters, then ask once.
        platform::TWaitHelper::ProcessMessages(&m_unit);
        platform::TWaitHelper::Pause(100, 1, &m_unit);
        platform::TWaitHelper::ProcessMessages(&m_unit);
        m_unit.Messages().RequestIPStatistics();
    }
    return sent;
}
