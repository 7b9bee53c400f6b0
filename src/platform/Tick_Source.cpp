/*
 * Supplies the millisecond counter behind GetTickCount64(). One global pointer picks the source:
 * null means the system's monotonic clock, anything else is a borrowed object.
 */
#include "platform/Tick_Source.h"

#include <time.h>

namespace platform {

namespace {

class SystemClock : public TickSource {
public:
    quint64 Now() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // 2 s and 345678901 ns give 2000 + 345 = 2345; the fraction is cut, not rounded.
        return quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
    }
};

SystemClock g_systemClock;
TickSource* g_source = nullptr;

} // namespace

quint64 GetTickCount64()
{
    return (g_source ? g_source : static_cast<TickSource*>(&g_systemClock))->Now();
}

void SetTickSource(TickSource* source)
{
    g_source = source;
}

TickSource* CurrentTickSource()
{
    return g_source ? g_source : static_cast<TickSource*>(&g_systemClock);
}

// Scopes may nest, but must end in reverse order, since each puts back the source it found.
ScopedManualClock::ScopedManualClock(quint64 start)
    : m_clock(start), m_previous(g_source)
{
    g_source = &m_clock;
}

ScopedManualClock::~ScopedManualClock()
{
    g_source = m_previous;
}

} // namespace platform
