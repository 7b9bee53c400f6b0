/*
 * Polls a tick source through a short real timer and runs a callback once the due tick is reached.
 * Start sets the due tick, and Arm schedules each next look.
 */
#include "base/Upgrade_Timer.h"

#include "platform/Tick_Source.h"

#include <QPointer>
#include <algorithm>

namespace {

// The longest real time between two looks at the tick source.
constexpr quint64 HeartbeatMs = 100;

} // namespace

TUpgradeTimer::TUpgradeTimer(quint64 intervalMs, bool singleShot, QObject* parent)
    : QObject(parent), m_interval(intervalMs), m_singleShot(singleShot)
{
    m_heartbeat.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        // OnTimer may free this timer inside Check, so the guard is tested before any member is
        // read.
        const QPointer<TUpgradeTimer> alive(this);
        Check();
        if (alive && m_active && !m_heartbeat.isActive())
            Arm();
    });
}

void TUpgradeTimer::Start()
{
    m_due = platform::GetTickCount64() + m_interval;
    m_active = true;
    Arm();
}

void TUpgradeTimer::Stop()
{
    m_active = false;
    m_heartbeat.stop();
}

quint64 TUpgradeTimer::Remaining() const
{
    const quint64 now = platform::GetTickCount64();
    return m_active && m_due > now ? m_due - now : 0;
}

bool TUpgradeTimer::Check()
{
    if (!m_active || platform::GetTickCount64() < m_due)
        return false;
    // Settled before OnTimer runs, so a Start or Stop made inside the callback stays in force.
    if (m_singleShot)
        Stop();
    else
        m_due = platform::GetTickCount64() + m_interval;
    if (OnTimer)
        OnTimer();
    return true;
}

void TUpgradeTimer::Arm()
{
    // With 250 ms left, the looks come after about 100, 100 and 50 ms.
    m_heartbeat.start(int(std::clamp<quint64>(Remaining(), 1, HeartbeatMs)));
}
