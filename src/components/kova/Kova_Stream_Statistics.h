#pragma once
// The per-stream statistics of a Kova IP card as the statistics page and
// the Stream Monitor show them: the named fields of the 112-byte record the
// unit keeps (host order, see ConvertStreamStatistics), the texts of the
// statistics list's columns, the row's buffer meter figures, the update
// intervals and countdown, and the monitor's per-second values and graph
// ranges. Pure functions; the windows copy their answers onto controls.
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace KovaStreamStats {

// ---- The record ------------------------------------------------------------------------
struct TStream_Statistics {
    uint32_t ReceivedPackets = 0;
    uint32_t ReceivedBytes = 0;
    uint32_t DroppedPackets = 0;   // sequence errors on cards without feature 8
    uint32_t Resequenced = 0;      // large sequence errors on cards without feature 8
    uint32_t LossOfConnection = 0;
    uint16_t BufferLevel = 0;
    uint16_t BufferMidPoint = 0;
    uint32_t Duplicates = 0;
    uint16_t Port = 0;
    uint16_t AutoLatency = 0;      // ms, converted from network byte order
    uint32_t TransmittedBytes = 0;
    uint32_t TransmittedPackets = 0;
    uint32_t ReceiveByteRate = 0;  // bytes per second
    uint32_t TransmitByteRate = 0; // bytes per second
    uint16_t TxPacketSize = 0;
    uint16_t RxPacketSize = 0;
    uint16_t PhysicalPort = 0;
    uint32_t SourceAddress = 0;    // first octet in the lowest byte
    uint16_t SourcePort = 0;
    bool operator==(const TStream_Statistics&) const = default;
};

// One converted 112-byte record; a shorter record reads as all zeros.
TStream_Statistics DecodeStreamStatistics(const QByteArray& record);
// The record of one stream out of the card's 32 (3584 bytes); a stream
// outside 0..31 or a block too short to hold it reads as all zeros.
TStream_Statistics StreamStatisticsOf(const QByteArray& block, int stream);

// ---- The statistics list -----------------------------------------------------------------
// The card's features that change what the list shows.
struct TStats_Features {
    bool Feature8 = false;   // dropped packets and resequencing counters
    bool Feature39 = false;  // automatic receive latency in the statistics
    bool Feature45 = false;  // transmit streams count in the transmitted fields
};

// A whole number with thousands separators ("4,500,000,000").
QByteArray GroupedNumber(quint64 value);

// The packet and byte counts of the "Packets" and "Bytes" columns, by the
// stream's direction, summed in 64 bits.
quint64 PacketCount(const TKova_IP_Route& route, const TStream_Statistics& s, const TStats_Features& f);
quint64 ByteCount(const TKova_IP_Route& route, const TStream_Statistics& s, const TStats_Features& f);

// True for the column ids this page writes (0-7 and 12-18); the buffer
// meter (8) has no text and the SIP columns (9-11) belong to the SIP page.
bool IsStatisticsTextColumn(int id);
// The text of one column of a stream's row (empty for the others).
QByteArray StatisticsCellText(int id, const TKova_IP_Route& route, const TStream_Statistics& s,
    const TStats_Features& f);

// The row's buffer meter: shown only for receive and bi-directional streams.
struct TBuffer_Figures {
    bool Shown = false;
    int Level = 0;
    int Threshold = 0; // twice the mid point
    int Latency = 0;   // ms
    bool operator==(const TBuffer_Figures&) const = default;
};
// The receive latency the figures use: the statistics' automatic latency
// with feature 39, otherwise the stream's own.
int ReceiveLatency(const TKova_IP_Route& route, const TStream_Statistics& s, bool feature39);
TBuffer_Figures BufferFigures(const TKova_IP_Route& route, const TStream_Statistics& s, bool feature39);

// ---- Polling -------------------------------------------------------------------------------
// The interval of an update-frequency item in seconds, 0 for any other text.
int GetIPStatsInterval(const QString& text);

// The countdown to the next statistics request.
struct TStats_Countdown {
    int Value = 0;
    // One second: counts down; on the tick where it had been 1 (or less) it
    // starts again at Interval and answers true (a request is due).
    bool Tick(int interval);
};

// ---- The Stream Monitor --------------------------------------------------------------------
QByteArray MonitorStreamName(const TKova_IP_Route& route, int slot, int stream, bool feature80);
// "200% (" + 2 x latency + "ms)".
QByteArray BufferHighLabel(int latency);
// round(level / mid point x latency) + " ms"; nothing while either is 0.
std::optional<QByteArray> BufferLevelText(int level, int midPoint, int latency);

// The graphs a monitor shows and its client height.
struct TMonitor_Groups {
    bool NetworkClock = true;
    bool DroppedPackets = true;
    bool Bitrates = true;
};
TMonitor_Groups MonitorGroups(bool networkMaster, int clockSource, bool feature8, bool feature81);
constexpr int MonitorTopHeight = 81, MonitorGroupHeight = 141, MonitorBottomHeight = 32;
int MonitorClientHeight(const TMonitor_Groups& g);

// The dropped packets of each second: the counter's rise since the last
// tick, 0 when it went backwards (the counters were cleared).
class TDropped_Packets {
public:
    explicit TDropped_Packets(uint32_t start = 0) : m_last(start) { }
    uint32_t Step(uint32_t counter);
    uint32_t Last() const { return m_last; }

private:
    uint32_t m_last;
};

// The graphs' upper ends after the highest value they hold.
int DroppedPacketsMaximum(double highest);  // round(m x 1.25), at least 8
int BitRateMaximum(double highest);         // round(m x 1.3)
// A byte rate as bits per second, the largest int when it does not fit.
int BitRate(uint32_t bytesPerSecond);

// The sampling interval of a time-scale item in ms (0 for any other text).
int MonitorSampleInterval(const QString& text);

} // namespace KovaStreamStats
