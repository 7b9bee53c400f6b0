#pragma once
// The longest stall of the calling thread's event loop while a watch lives,
// seen by a 1 ms timer; the stall going on when it is read counts too.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TStallWatch {
public:
    TStallWatch()
    {
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, SinceTickMs());
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    double LongestMs() const { return qMax(m_longest, SinceTickMs()); }

private:
    double SinceTickMs() const { return m_sinceTick.nsecsElapsed() / 1e6; }

    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};
