/*
 * Lets tests drive hierarchy nodes without a window or an operator. Nodes are put into the
 * counting host, which passes ticks and mouse events to them, while the probe answers the host's
 * questions from fields that a test sets directly. The scoped helpers change program-wide state in
 * their constructors and put it back or clear it in their destructors. They have to be local to a
 * test or members of its fixture, so that nothing leaks into the next test.
 */
#pragma once
// Shared pieces of the hierarchy tests: a node host that counts repaints,
// a node that records what the engine asks of it, and a scoped setting of
// the program-wide flash values.
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "settings/KCS_Global.h"

class CountingNodes : public THierarchy_Nodes {
public:
    int Repaints = 0;

protected:
    void Repaint() override { ++Repaints; }
};

// A plain node with a rectangle, a state and a view, which logs calls.
class ProbeNode : public THierarchical_Render {
public:
    explicit ProbeNode(int left = 0, int top = 0, int width = 10, int height = 10)
    {
        SetBounds(left, top, width, height);
    }
    // A plain field: writing it tells nobody, so a parent branch sees the new value only when it
    // next asks for it.
    quint8 State = 3;
    bool Acknowledged = false;
    bool ViewOpen = false;
    bool CanOpen = false;
    bool Current = false;
    bool Busy = false;
    bool ThrowOnOpen = false;
    int Closes = 0;
    int Shows = 0;
    int Ups = 0;
    int Downs = 0;
    std::function<void()> OnTick;

    quint8 GetAlarmState() const override { return State; }
    bool GetAlarmAcknowledged() const override { return Acknowledged; }
    bool HitTest(int x, int y) override
    {
        // Both edges count as inside: a node at 0 with width 10 is hit from x = 0 to x = 10.
        return x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height();
    }
    bool MouseDown(TMouseButton, int, int, int) override
    {
        ++Downs;
        return false;
    }
    bool MouseUp(TMouseButton, int, int, int) override
    {
        ++Ups;
        return true;
    }
    bool IsViewOpen() const override { return ViewOpen; }
    bool CanOpenView() const override { return CanOpen; }
    bool IsCurrentView() const override { return Current; }
    bool GetBusy() const override { return Busy; }
    void OpenView() override
    {
        // Throws before the flag is set, so a failed opening leaves the view closed.
        if (ThrowOnOpen)
            throw std::runtime_error("open failed");
        ViewOpen = true;
    }
    void CloseView() override
    {
        ++Closes;
        ViewOpen = false;
    }
    void ShowView() override { ++Shows; }
    void Tick() override
    {
        // The base class advances the flash phase first, so the callback already sees the phase of
        // this tick.
        THierarchical_Render::Tick();
        if (OnTick)
            OnTick();
    }
};

struct ScopedTickRate {
    // The old value is saved in the initialiser list, before the body overwrites it. Nested scopes
    // therefore unwind correctly.
    explicit ScopedTickRate(int rate) : m_old(TickRate) { TickRate = rate; }
    ~ScopedTickRate() { TickRate = m_old; }
    int m_old;
};

struct ScopedFlash {
    ScopedFlash(bool minor, bool major, bool critical)
        : m_minor(FlashMinorAlarms), m_major(FlashMajorAlarms), m_critical(FlashCriticalAlarms)
    {
        FlashMinorAlarms = minor;
        FlashMajorAlarms = major;
        FlashCriticalAlarms = critical;
    }
    ~ScopedFlash()
    {
        FlashMinorAlarms = m_minor;
        FlashMajorAlarms = m_major;
        FlashCriticalAlarms = m_critical;
    }
    bool m_minor, m_major, m_critical;
};

// Counts the profile saves scheduled while it lives.
struct SaveCounter {
    SaveCounter() { SetScheduleProfileSaveHandler([this] { ++Saves; }); }
    // Clears the handler, which refers to this object, and does not bring back an earlier one. Two
    // counters must therefore not be nested.
    ~SaveCounter() { SetScheduleProfileSaveHandler({}); }
    int Saves = 0;
};

// Replaces the operator side of the branches while it lives.
struct ScopedBranchUi {
    ScopedBranchUi() : m_old(BranchUi())
    {
        // Starts from a default object, so a callback not replaced below does not keep its
        // previous handler.
        BranchUi() = TBranchUi();
        BranchUi().Beep = [this] { ++Beeps; };
        BranchUi().PopupMenu = [this](TBranchObj* b, int, int) { MenuFor = b; };
        BranchUi().Message = [this](const QByteArray& t) { Messages.append(t); };
        BranchUi().Warning = [this](const QByteArray& t) { Messages.append(t); };
        BranchUi().Question = [this](const QByteArray& t, const QByteArray&) {
            Messages.append(t);
            return Answer;
        };
        BranchUi().InputQuery = [this](const QByteArray&, const QByteArray& prompt, QByteArray& value) {
            Prompts.append(prompt);
            // The value is written even when Answer is false, so a caller has to go by the result
            // and not by the text.
            value = Input;
            return Answer;
        };
    }
    ~ScopedBranchUi() { BranchUi() = m_old; }
    TBranchUi m_old;
    int Beeps = 0;
    TBranchObj* MenuFor = nullptr;
    QList<QByteArray> Messages;
    QList<QByteArray> Prompts;
    QByteArray Input;
    bool Answer = true;
};
