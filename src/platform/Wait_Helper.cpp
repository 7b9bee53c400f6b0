#include "platform/Wait_Helper.h"

#include "platform/Tick_Source.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <vector>

namespace platform {

namespace {

struct ActiveWait {
    const void* owner;
    const char* operation;
    bool cancelled;
    int id;
};

std::vector<ActiveWait> g_waits;
struct RunningOperation {
    const void* owner;
    const char* operation;
};
std::vector<RunningOperation> g_operations;
int g_nextId = 1;
bool g_allCancelled = false;
std::function<void(int)> g_stepHook;

bool SameOperation(const char* a, const char* b)
{
    if (a == b)
        return true;
    return a && b && std::strcmp(a, b) == 0;
}

void RunStep(int stepMs)
{
    if (g_stepHook) {
        g_stepHook(stepMs);
        return;
    }
    if (stepMs <= 0 || !QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(stepMs);
    loop.exec();
}

ActiveWait* FindWait(int id)
{
    for (auto& w : g_waits)
        if (w.id == id)
            return &w;
    return nullptr;
}

} // namespace

TWaitResult TWaitHelper::Until(const std::function<bool()>& done, const TWaitOptions& options)
{
    if (g_allCancelled)
        return TWaitResult::Cancelled;
    if (options.Owner && IsWaiting(options.Owner, options.Operation))
        return TWaitResult::Busy;
    const int step = options.StepMs > 0 ? options.StepMs : 1;
    const int maxSteps = options.MaxSteps >= 0 ? options.MaxSteps : int(options.TimeoutMs / quint64(step)) + 1;
    const int id = g_nextId++;
    g_waits.push_back({ options.Owner, options.Operation, false, id });
    const quint64 start = GetTickCount64();

    TWaitResult result = TWaitResult::TimedOut;
    for (int i = 0;; ++i) {
        ActiveWait* me = FindWait(id);
        if (g_allCancelled || (me && me->cancelled)) {
            result = TWaitResult::Cancelled;
            break;
        }
        if (i >= options.MinSteps && done && done()) {
            result = TWaitResult::Done;
            break;
        }
        if (i >= maxSteps)
            break;
        if (options.TimeoutMs > 0 && GetTickCount64() - start >= options.TimeoutMs && i >= options.MinSteps)
            break;
        RunStep(step);
    }
    for (auto it = g_waits.begin(); it != g_waits.end(); ++it)
        if (it->id == id) {
            g_waits.erase(it);
            break;
        }
    return result;
}

void TWaitHelper::Pause(int stepMs, int steps)
{
    for (int i = 0; i < steps && !g_allCancelled; ++i)
        RunStep(stepMs);
}

void TWaitHelper::ProcessMessages()
{
    // Once the program ends, loops that keep the window alive between their
    // sends no longer let datagrams and timers in.
    if (g_allCancelled)
        return;
    QCoreApplication::processEvents();
}

void TWaitHelper::Cancel(const void* owner)
{
    for (auto& w : g_waits)
        if (!owner || w.owner == owner)
            w.cancelled = true;
}

void TWaitHelper::CancelAllWaits()
{
    g_allCancelled = true;
    Cancel(nullptr);
}

void TWaitHelper::ResumeWaits()
{
    g_allCancelled = false;
}

bool TWaitHelper::WaitsCancelled()
{
    return g_allCancelled;
}

bool TWaitHelper::IsWaiting(const void* owner, const char* operation)
{
    for (const auto& w : g_waits)
        if (w.owner == owner && SameOperation(w.operation, operation))
            return true;
    return false;
}

int TWaitHelper::ActiveWaits()
{
    return int(g_waits.size());
}

void TWaitHelper::SetStepHook(std::function<void(int stepMs)> hook)
{
    g_stepHook = std::move(hook);
}

bool TWaitHelper::IsRunning(const void* owner, const char* operation)
{
    for (const auto& o : g_operations)
        if (o.owner == owner && SameOperation(o.operation, operation))
            return true;
    return false;
}

TOperationGuard::TOperationGuard(const void* owner, const char* operation)
    : m_owner(owner), m_operation(operation), m_acquired(!TWaitHelper::IsRunning(owner, operation))
{
    if (m_acquired)
        g_operations.push_back({ owner, operation });
}

TOperationGuard::~TOperationGuard()
{
    if (!m_acquired)
        return;
    for (auto it = g_operations.begin(); it != g_operations.end(); ++it)
        if (it->owner == m_owner && SameOperation(it->operation, m_operation)) {
            g_operations.erase(it);
            break;
        }
}

} // namespace platform
