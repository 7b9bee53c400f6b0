#pragma once
// The one way code of this program waits for something (a reply, a flag)
// while the main thread keeps handling datagrams, timers and input.
//
// A wait runs in short steps; each step lets pending events run for a few
// milliseconds. It ends when its condition is met, when it is cancelled,
// when the tick source (GetTickCount64) passes its deadline or when its
// step limit is reached, so a wait is always bounded, even under a manual
// clock. A wait can be keyed by owner and operation: a second wait for the
// same key while the first runs is refused (Busy) instead of nesting.
//
// Whatever pumps on behalf of an owner (a wait keyed by it, a pause or a
// single pump naming it, an operation guard of it, a hold) holds that owner
// while it runs. An owner that must be freed while it is held is freed by
// WhenReleased, once the last hold has ended and control is back in an
// event loop, so an object is never freed under its own code.
//
// A modal loop (a message box, dialog or popup menu running its exec) is a
// pump too (TModalLoopScope, which the window library's box function opens):
// while one runs, no release action runs, since the code that opened the box
// may belong to the object; and a window is freed only once no pump at all
// is on the stack (WhenLoopsEnd).
#include <QtGlobal>
#include <functional>

class QObject;

namespace platform {

enum class TWaitResult { Done, TimedOut, Cancelled, Busy };

struct TWaitOptions {
    quint64 TimeoutMs = 1000; // on the tick source; 0 = no tick deadline
    int StepMs = 10;          // length of one step
    int MinSteps = 0;         // steps run before the condition is first tested
    int MaxSteps = -1;        // -1: TimeoutMs / StepMs + 1
    const void* Owner = nullptr;   // key of the re-entrancy guard (with Operation)
    const char* Operation = nullptr;
};

class TWaitHelper {
public:
    // Waits until Done answers true (tested before every step, after MinSteps).
    static TWaitResult Until(const std::function<bool()>& done, const TWaitOptions& options);
    // Runs a fixed number of steps of StepMs each ("sleep with messages").
    // With an owner, the owner is held meanwhile and a cancel of its waits
    // ends the pause after the running step.
    static void Pause(int stepMs, int steps = 1, const void* owner = nullptr);
    // Lets pending events run once without waiting (holding the owner).
    static void ProcessMessages(const void* owner = nullptr);

    // True while a wait, pause, pump, guard or hold of the owner runs.
    static bool IsHeld(const void* owner);
    // Number of waits, pauses, pumps and modal loops on the stack, of any owner.
    static int PumpDepth();
    // Number of modal loops (boxes, dialogs, menus) on the stack.
    static int ModalDepth();
    // Runs Action from the event loop once nothing holds the owner and no
    // modal loop runs; nothing runs when Context is gone by then.
    static void WhenReleased(const void* owner, QObject* context, std::function<void()> action);
    // Runs Action from the event loop once no wait, pause, pump or modal
    // loop is on the stack (at once, from the event loop, when none is);
    // nothing runs when Context is gone by then.
    static void WhenLoopsEnd(QObject* context, std::function<void()> action);

    // Cancels every running wait of an owner (nullptr: all waits).
    static void Cancel(const void* owner);
    // The program is ending: every running wait ends now, and from here on
    // waits, pauses and ProcessMessages return at once (Until answers
    // Cancelled). ResumeWaits ends that state (a new session in the same
    // process).
    static void CancelAllWaits();
    static void ResumeWaits();
    static bool WaitsCancelled();
    static bool IsWaiting(const void* owner, const char* operation);
    static int ActiveWaits();

    // Replaces the real step (tests: advance a manual clock and process
    // events instead of sleeping). Empty restores the real step.
    static void SetStepHook(std::function<void(int stepMs)> hook);

    // Operations that wait inside (commits, uploads) mark themselves running
    // for their whole length, waits and sends alike.
    static bool IsRunning(const void* owner, const char* operation);
};

// Holds an owner while it lives (code of the owner that may pump).
class TOwnerHold {
public:
    explicit TOwnerHold(const void* owner);
    ~TOwnerHold();
    TOwnerHold(const TOwnerHold&) = delete;
    TOwnerHold& operator=(const TOwnerHold&) = delete;

private:
    const void* m_owner;
};

// Marks a modal loop (the exec of a box, dialog or popup menu) as a pump
// while it lives. Only the window library's box function opens one.
class TModalLoopScope {
public:
    TModalLoopScope();
    ~TModalLoopScope();
    TModalLoopScope(const TModalLoopScope&) = delete;
    TModalLoopScope& operator=(const TModalLoopScope&) = delete;

private:
    int m_batch; // the datagram batch it suspends
};

// Holds an operation of an owner as running while it lives (and the owner
// held). Acquired() is
// false when the same operation of that owner already ran: the caller then
// must not start it a second time.
class TOperationGuard {
public:
    TOperationGuard(const void* owner, const char* operation);
    ~TOperationGuard();
    TOperationGuard(const TOperationGuard&) = delete;
    TOperationGuard& operator=(const TOperationGuard&) = delete;
    bool Acquired() const { return m_acquired; }

private:
    TOwnerHold m_hold;
    const void* m_owner;
    const char* m_operation;
    bool m_acquired;
};

} // namespace platform
