#pragma once
// The network usage meter: bytes sent to and received from all units,
// turned into bits per second once a second, with the highest plotted value
// that sets the graph's scale. The unit base class feeds it through the
// event sinks while the network usage window is open.
#include <QByteArray>
#include <QtGlobal>

class TNetwork_Usage_Meter {
public:
    void AddBytesReceived(qint64 bytes) { m_received += bytes; }
    void AddBytesSent(qint64 bytes) { m_sent += bytes; }

    struct TSample {
        bool Valid = false;   // false on the first update after opening or a reset
        int ReceiveBps = 0;
        int TransmitBps = 0;
        int ReceivePlot = 0;  // the rates plus 1: an idle line stands at 1
        int TransmitPlot = 0;
        int Highest = 0;      // the graph's maximum since the last reset
    };
    // The once-a-second update at tick Now (ms): the rates since the previous
    // update; the counters start again.
    TSample Update(quint64 nowMs);
    // Forgets the previous update and the highest value.
    void Reset();
    int Highest() const { return m_highest; }

private:
    qint64 m_received = 0;
    qint64 m_sent = 0;
    quint64 m_lastTick = 0; // 0: no update yet
    int m_highest = 0;
};
