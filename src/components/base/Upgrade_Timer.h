#pragma once
// A timer of the firmware update that runs on the program's tick source
// (platform::GetTickCount64), so the long waits of an upgrade (a card's
// reboot, minutes) are measured on the same clock as the units' polling
// and tests move them with the manual clock instead of sleeping.
//
// A real timer (the heartbeat, at most every 100 ms) looks at the tick
// source while the timer runs and calls Check(), which runs OnTimer once
// the due time has come: a one-shot timer stops first, a periodic one is
// due again Interval later. Tests call Check() after moving the clock.
#include <QObject>
#include <QTimer>
#include <functional>

class TUpgradeTimer : public QObject {
    Q_OBJECT
public:
    explicit TUpgradeTimer(quint64 intervalMs, bool singleShot = false, QObject* parent = nullptr);

    quint64 Interval() const { return m_interval; }
    // The new interval counts from the next Start.
    void SetInterval(quint64 ms) { m_interval = ms; }
    // (Re)starts: due Interval ms from now on the tick source.
    void Start();
    void Stop();
    bool IsActive() const { return m_active; }
    bool IsSingleShot() const { return m_singleShot; }
    // Ms left until due on the tick source; 0 when due or stopped.
    quint64 Remaining() const;
    // Runs OnTimer when due; true when it ran. OnTimer may free the timer.
    bool Check();

    std::function<void()> OnTimer;

private:
    void Arm();

    QTimer m_heartbeat;
    quint64 m_interval;
    quint64 m_due = 0;
    bool m_active = false;
    bool m_singleShot;
};
