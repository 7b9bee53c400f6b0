/*
 * Runs nested event loops for code that waits, and keeps the books on them: running waits, running
 * operations, holds per owner, and the pump and modal depths. Until(), Pause() and
 * ProcessMessages() open a PumpScope, which holds the owner and raises the pump depth; its end
 * posts actions parked by WhenReleased() and WhenLoopsEnd() that have become due. A posted action
 * tests its condition again when its timer fires and is parked again if it fails. The state is
 * plain globals without locks, so the calls belong on one thread.
 */
#include "platform/Wait_Helper.h"

#include "platform/Datagram_Batch.h"
#include "platform/Tick_Source.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// A running wait or owned pause. It is found by id, not by a kept pointer, since waits nested in a
// step push to and erase from the vector and can move its entries.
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

// Holds are counted because they nest: an operation guard with a wait of the same owner inside
// gives a count of 2.
struct OwnerHolds {
    const void* owner;
    int count;
};
std::vector<OwnerHolds> g_holds;
int g_pumpDepth = 0;

struct PendingRelease {
    const void* owner;
    QPointer<QObject> context;
    std::function<void()> action;
};
std::vector<PendingRelease> g_pendingReleases;
int g_modalDepth = 0;

struct PendingLoopEnd {
    QPointer<QObject> context;
    std::function<void()> action;
};
std::vector<PendingLoopEnd> g_pendingLoopEnds;

void PostRelease(PendingRelease pending);
void PostLoopEnd(PendingLoopEnd pending);

// A modal loop blocks the releases of all owners, not just of the one that opened it. A null owner
// is never held, so only a modal loop delays its release.
bool ReleaseBlocked(const void* owner)
{
    return g_modalDepth > 0 || TWaitHelper::IsHeld(owner);
}

// Posts the pending releases nothing blocks any more.
void PostDueReleases()
{
    std::vector<PendingRelease> due;
    for (auto it = g_pendingReleases.begin(); it != g_pendingReleases.end();) {
        if (!ReleaseBlocked(it->owner)) {
            due.push_back(std::move(*it));
            it = g_pendingReleases.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due)
        PostRelease(std::move(p));
}

void PostDueLoopEnds()
{
    std::vector<PendingLoopEnd> due;
    due.swap(g_pendingLoopEnds);
    for (auto& p : due)
        PostLoopEnd(std::move(p));
}

void Hold(const void* owner)
{
    if (!owner)
        return;
    for (auto& h : g_holds)
        if (h.owner == owner) {
            ++h.count;
            return;
        }
    g_holds.push_back({ owner, 1 });
}

void Release(const void* owner)
{
    if (!owner)
        return;
    for (auto it = g_holds.begin(); it != g_holds.end(); ++it)
        if (it->owner == owner) {
            // With a count of 2 the first release leaves 1 and returns; the second goes on to post
            // what was parked.
            if (--it->count > 0)
                return;
            g_holds.erase(it);
            break;
        }
    PostDueReleases();
}

// The action runs from the event loop, not from the release itself: the
// code that held the owner is still returning through it at that moment.
// Held again by then (the owner's code went on and pumps once more, or a
// box opened): wait for that to end.
void PostRelease(PendingRelease pending)
{
    // Fetched before pending is moved into the lambda. As the timer's context it also drops the
    // call if the object dies first.
    QObject* context = pending.context.data();
    if (!context)
        return;
    QTimer::singleShot(0, context, [pending = std::move(pending)]() mutable {
        if (ReleaseBlocked(pending.owner))
            g_pendingReleases.push_back(std::move(pending));
        else
            pending.action();
    });
}

void PostLoopEnd(PendingLoopEnd pending)
{
    QObject* context = pending.context.data();
    if (!context)
        return;
    QTimer::singleShot(0, context, [pending = std::move(pending)]() mutable {
        // Tested again here, because the timer can fire inside a pump that began after it was
        // posted.
        if (g_pumpDepth > 0)
            g_pendingLoopEnds.push_back(std::move(pending));
        else
            pending.action();
    });
}

// Datagrams queued before a pump go out first; what runs inside the pump
// sends on its own.
struct PumpScope {
    explicit PumpScope(const void* owner)
        : m_owner(owner)
        , m_batch(TDatagramBatch::Suspend())
    {
        Hold(owner);
        ++g_pumpDepth;
    }
    ~PumpScope()
    {
        --g_pumpDepth;
        TDatagramBatch::Resume(m_batch);
        Release(m_owner);
        // Left to the outermost pump: when a wait inside a modal loop ends, the depth goes from 2
        // to 1 and the actions stay parked.
        if (g_pumpDepth == 0 && !g_pendingLoopEnds.empty())
            PostDueLoopEnds();
    }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
    const void* m_owner;
    int m_batch;
};

// Compared by text, since equal literals in different source files may have different addresses.
// Two null names match; a null and a real name do not.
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
    // A local loop stays in the step for about stepMs and handles events as they come, where
    // processEvents() would return once the queue is empty.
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

void RemoveWait(int id)
{
    for (auto it = g_waits.begin(); it != g_waits.end(); ++it)
        if (it->id == id) {
            g_waits.erase(it);
            break;
        }
}

} // namespace

TWaitResult TWaitHelper::Until(const std::function<bool()>& done, const TWaitOptions& options)
{
    if (g_allCancelled)
        return TWaitResult::Cancelled;
    // Waits without an owner skip this test and may nest freely.
    if (options.Owner && IsWaiting(options.Owner, options.Operation))
        return TWaitResult::Busy;
    const int step = options.StepMs > 0 ? options.StepMs : 1;
    // The defaults give 1000 / 10 + 1 = 101 steps. A TimeoutMs of 0 gives 0 / 10 + 1 = 1, so a
    // longer wait without a tick deadline needs its own MaxSteps.
    const int maxSteps = options.MaxSteps >= 0 ? options.MaxSteps : int(options.TimeoutMs / quint64(step)) + 1;
    const int id = g_nextId++;
    g_waits.push_back({ options.Owner, options.Operation, false, id });
    // Declared after the entry is added and ended after RemoveWait(), so the wait is off the list
    // before the hold ends and parked actions are posted.
    PumpScope pump(options.Owner);
    const quint64 start = GetTickCount64();

    TWaitResult result = TWaitResult::TimedOut;
    for (int i = 0;; ++i) {
        ActiveWait* me = FindWait(id);
        // Tested before the condition: a wait that is both cancelled and met answers Cancelled.
        if (g_allCancelled || (me && me->cancelled)) {
            result = TWaitResult::Cancelled;
            break;
        }
        // Tested before both limits, so a reply that arrives in the last step still counts. With
        // MaxSteps 3 there are up to four tests, at i = 0 to 3, around three steps. An empty done
        // runs the wait to its limit.
        if (i >= options.MinSteps && done && done()) {
            result = TWaitResult::Done;
            break;
        }
        if (i >= maxSteps)
            break;
        // MinSteps delays this deadline but not the step limit above. With MinSteps 5 and MaxSteps
        // 3 the wait times out without testing its condition.
        if (options.TimeoutMs > 0 && GetTickCount64() - start >= options.TimeoutMs && i >= options.MinSteps)
            break;
        RunStep(step);
    }
    RemoveWait(id);
    return result;
}

void TWaitHelper::Pause(int stepMs, int steps, const void* owner)
{
    if (steps <= 0 || g_allCancelled)
        return;
    PumpScope pump(owner);
    // A pause without an owner has no entry in g_waits, so Cancel() does not reach it;
    // CancelAllWaits() ends it after the running step.
    if (!owner) {
        for (int i = 0; i < steps && !g_allCancelled; ++i)
            RunStep(stepMs);
        return;
    }
    // Keyed like a wait, so that Cancel(owner) ends it.
    const int id = g_nextId++;
    g_waits.push_back({ owner, "Pause", false, id });
    for (int i = 0; i < steps && !g_allCancelled; ++i) {
        const ActiveWait* me = FindWait(id);
        if (me && me->cancelled)
            break;
        RunStep(stepMs);
    }
    RemoveWait(id);
}

void TWaitHelper::ProcessMessages(const void* owner)
{
    // Once the program ends, loops that keep the window alive between their
    // sends no longer let datagrams and timers in.
    if (g_allCancelled)
        return;
    PumpScope pump(owner);
    QCoreApplication::processEvents();
}

bool TWaitHelper::IsHeld(const void* owner)
{
    for (const auto& h : g_holds)
        if (h.owner == owner)
            return true;
    return false;
}

int TWaitHelper::PumpDepth()
{
    return g_pumpDepth;
}

int TWaitHelper::ModalDepth()
{
    return g_modalDepth;
}

void TWaitHelper::WhenReleased(const void* owner, QObject* context, std::function<void()> action)
{
    PendingRelease pending { owner, context, std::move(action) };
    if (ReleaseBlocked(owner))
        g_pendingReleases.push_back(std::move(pending));
    else
        PostRelease(std::move(pending));
}

void TWaitHelper::WhenLoopsEnd(QObject* context, std::function<void()> action)
{
    PendingLoopEnd pending { context, std::move(action) };
    if (g_pumpDepth > 0)
        g_pendingLoopEnds.push_back(std::move(pending));
    else
        PostLoopEnd(std::move(pending));
}

// Raises both counters: the modal depth keeps back release actions, the pump depth keeps back
// those of WhenLoopsEnd().
TModalLoopScope::TModalLoopScope()
    : m_batch(TDatagramBatch::Suspend())
{
    ++g_modalDepth;
    ++g_pumpDepth;
}

TModalLoopScope::~TModalLoopScope()
{
    --g_pumpDepth;
    TDatagramBatch::Resume(m_batch);
    // A box opened inside a wait posts due releases here, while loop-end actions go on waiting for
    // the outer pump.
    if (--g_modalDepth == 0)
        PostDueReleases();
    if (g_pumpDepth == 0 && !g_pendingLoopEnds.empty())
        PostDueLoopEnds();
}

TOwnerHold::TOwnerHold(const void* owner)
    : m_owner(owner)
{
    Hold(owner);
}

TOwnerHold::~TOwnerHold()
{
    Release(m_owner);
}

// Sets flags and returns. A wait sees its flag after the running step, so the code that waits is
// still on the stack when this call ends.
void TWaitHelper::Cancel(const void* owner)
{
    for (auto& w : g_waits)
        if (!owner || w.owner == owner)
            w.cancelled = true;
}

void TWaitHelper::CancelAllWaits()
{
    // The flag stops waits that start later. Those already running are marked one by one, and stay
    // cancelled even if ResumeWaits() comes before they look.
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

// The owner is held even when the guard is not acquired. The test runs before the entry is added,
// or it would find its own. The name is kept as a pointer and must outlive the guard, as a literal
// does.
TOperationGuard::TOperationGuard(const void* owner, const char* operation)
    : m_hold(owner), m_owner(owner), m_operation(operation), m_acquired(!TWaitHelper::IsRunning(owner, operation))
{
    if (m_acquired)
        g_operations.push_back({ owner, operation });
}

TOperationGuard::~TOperationGuard()
{
    // The entry belongs to the outer guard, which still runs; erasing it here would let the
    // operation start a second time.
    if (!m_acquired)
        return;
    for (auto it = g_operations.begin(); it != g_operations.end(); ++it)
        if (it->owner == m_owner && SameOperation(it->operation, m_operation)) {
            g_operations.erase(it);
            break;
        }
}

} // namespace platform
