/*
 * Gives a tree node its plain behaviour: no alarm state, no view and no mouse input taken, for
 * derived nodes to override. The flash runs on two countdowns, m_flashOn and m_flashOff, one of
 * them above zero while the node flashes. Tick counts them down and asks the engine to repaint at
 * each phase change; FlashIdleTicks and SkipFlashTicks let an engine leave out the ticks between.
 */
#include "base/Hierarchical_Render.h"

#include "settings/KCS_Global.h"

#include <limits>

THierarchical_Render::THierarchical_Render(QObject* owner)
    : QObject(owner)
{
    m_flashOn = FlashHalfCycle();
}

THierarchical_Render::~THierarchical_Render() = default;

// Whole division: a TickRate of 50 gives 10 ticks. A result of 0 leaves both countdowns at zero,
// so the node never flashes.
int THierarchical_Render::FlashHalfCycle()
{
    return TickRate > 0 ? 500 / TickRate : 0;
}

void THierarchical_Render::SetBounds(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void THierarchical_Render::RequestRepaint()
{
    if (m_engine)
        m_engine->RepaintNodes();
}

void THierarchical_Render::SetAlarmAcknowledged(bool) { }
bool THierarchical_Render::GetAlarmAcknowledged() const { return false; }
quint8 THierarchical_Render::GetAlarmState() const { return 0; }
void THierarchical_Render::SetAlarmState(quint8) { }
void THierarchical_Render::SetViewParams(const TViewParams&) { }
void THierarchical_Render::GetViewParams(TViewParams&) const { }
bool THierarchical_Render::GetBusy() const { return false; }
void THierarchical_Render::SetBusy(bool) { }
bool THierarchical_Render::HitTest(int, int) { return false; }

bool THierarchical_Render::MouseDown(TMouseButton, int, int, int)
{
    // Virtual call, so a derived node's own acknowledgement runs even when it keeps this
    // MouseDown.
    SetAlarmAcknowledged(true);
    return false;
}

bool THierarchical_Render::MouseMove(int, int, int) { return false; }
bool THierarchical_Render::MouseUp(TMouseButton, int, int, int) { return false; }

void THierarchical_Render::Tick()
{
    const int half = FlashHalfCycle();
    if (m_flashOff > 0) {
        if (--m_flashOff == 0) {
            m_flashOn = half;
            m_flashPhase = 0;
            RequestRepaint();
        }
    }
    // Also runs on the tick that has just reloaded m_flashOn: with a half-cycle of 10 it drops to
    // 9 at once.
    if (m_flashOn >= 1) {
        if (--m_flashOn == 0) {
            m_flashOff = half;
            m_flashPhase = 1;
            RequestRepaint();
        }
    }
}

int THierarchical_Render::FlashIdleTicks() const
{
    // The tick on which a half-cycle ends does something; the ones before it
    // only count. Without a flash nothing is ever due.
    if (m_flashOff > 0)
        return m_flashOff - 1;
    if (m_flashOn > 0)
        return m_flashOn - 1;
    return std::numeric_limits<int>::max();
}

// Ticks must not exceed FlashIdleTicks. From 10, skipping 9 leaves 1 for the next Tick to end;
// skipping 10 would leave both countdowns at zero and stop the flash.
void THierarchical_Render::SkipFlashTicks(int ticks)
{
    if (m_flashOff > 0)
        m_flashOff -= ticks;
    else if (m_flashOn > 0)
        m_flashOn -= ticks;
}

bool THierarchical_Render::IsViewOpen() const { return false; }
void THierarchical_Render::OpenView() { }
void THierarchical_Render::CloseView() { }
void THierarchical_Render::ShowView() { }
void THierarchical_Render::HideView() { }
bool THierarchical_Render::CanOpenView() const { return false; }
bool THierarchical_Render::IsCurrentView() const { return false; }
void THierarchical_Render::SetViewBounds(int, int, int, int) { }
void THierarchical_Render::GetConnectionText(QByteArray& text) const { text.clear(); }
