#pragma once
#include <QtGlobal>

namespace platform {

// Monotonic millisecond counter. Everything that measures time (polling,
// watchdogs, flashing, time-outs) reads GetTickCount64(); tests install a
// ManualClock instead of sleeping.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual quint64 Now() const = 0;
};

class ManualClock : public TickSource {
public:
    explicit ManualClock(quint64 start = 1000) : m_now(start) {}
    quint64 Now() const override { return m_now; }
    void Advance(quint64 ms) { m_now += ms; }
    void Set(quint64 ms) { m_now = ms; }

private:
    quint64 m_now;
};

quint64 GetTickCount64();

// Installs a source (nullptr: the system's monotonic clock). The caller keeps
// ownership and must reinstall nullptr before the source dies.
void SetTickSource(TickSource* source);
TickSource* CurrentTickSource();

// Installs a ManualClock for the lifetime of the object.
class ScopedManualClock {
public:
    explicit ScopedManualClock(quint64 start = 1000);
    ~ScopedManualClock();
    ManualClock& clock() { return m_clock; }
    void Advance(quint64 ms) { m_clock.Advance(ms); }

private:
    ManualClock m_clock;
    TickSource* m_previous;
};

} // namespace platform
