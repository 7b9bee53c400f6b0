/*
 * Keeps a flat array of tree nodes and works out which of them a tick visits, a paint draws and
 * the mouse reaches. m_nodes and m_due run in parallel: nodes enter through AddNode and leave
 * through ForgetNodeAt, which also corrects the walks in progress. TimerTick visits the nodes that
 * are due, and WakeNode can bring a visit forward. The current level and branch choose the view;
 * PaintPlan turns them into ordered steps and sets the drawn flags that the mouse methods test, so
 * input follows the last plan. Nodes and factories are held by plain pointers and not deleted
 * here.
 */
#include "hierarchy/Hierarchy_Nodes.h"

#include "hierarchy/Branch_Object.h"
#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "platform/Datagram_Batch.h"

#include <QScopeGuard>
#include <QPointer>
#include <algorithm>

namespace {
// Longest chain of parent nodes followed (a parent loop ends there).
constexpr int MaxChain = 64;
} // namespace

THierarchy_Nodes::THierarchy_Nodes()
    : m_context(std::make_unique<QObject>())
{
}

// Both factories are called through plain pointers, so one that is set must still exist here, or
// have been set to null before.
THierarchy_Nodes::~THierarchy_Nodes()
{
    // The branches go with the engine, and neither factory keeps a way to it.
    if (m_branchFactory) {
        // Done in the body, while the node array and its connections still exist, so a branch that
        // reports its end finds them whole.
        m_branchFactory->ClearBranches();
        m_branchFactory->Init(nullptr);
    }
    if (m_unitFactory && m_unitFactory->RenderEngine() == this)
        m_unitFactory->SetRenderEngine(nullptr);
    // Nodes can outlive the engine; one that already belongs to another engine keeps it.
    for (THierarchical_Render* node : std::as_const(m_nodes))
        if (node->Engine() == this)
            node->SetEngine(nullptr);
}

int THierarchy_Nodes::IndexOfNode(const THierarchical_Render* node) const
{
    // The list holds non-const pointers, so the cast is needed for the search; the node is only
    // compared, not changed. A node that is not held gives -1.
    return int(m_nodes.indexOf(const_cast<THierarchical_Render*>(node)));
}

bool THierarchy_Nodes::DesignMode() const { return m_branchFactory && m_branchFactory->DesignMode(); }

// Appends to both parallel lists and marks the present tick as already applied, so the first visit
// has no idle ticks to make up. Added on tick 10, a node is due on 11, and CatchUp to 10 does
// nothing.
void THierarchy_Nodes::AddNode(THierarchical_Render* node)
{
    if (!node)
        return;
    m_nodes.append(node);
    // Its first visit is the next tick; nothing of it is counted before.
    m_due.append(m_tick + 1);
    node->SetEngineTickApplied(m_tick);
    node->SetEngineSlotHint(int(m_nodes.size() - 1));
    node->SetEngine(this);
    // A node freed without RemoveNode (its owner went first) is forgotten.
    // When destroyed fires only the QObject part is left: the node is found
    // by the pointer taken here while it was whole, never by a cast of Gone.
    QObject::connect(node, &QObject::destroyed, m_context.get(), [this, node] {
        // Looked up again when the signal fires, as earlier removals may have moved the node since
        // it was added.
        const qsizetype index = m_nodes.indexOf(node);
        if (index < 0)
            return;
        ForgetNodeAt(int(index));
        if (m_currentBranch == node)
            m_currentBranch = nullptr;
        if (m_root == node)
            m_root = nullptr;
        // Nodes behind the removed one move down a place, so the remembered index follows: with 5
        // remembered, removing 2 leaves 4, and removing 5 itself leaves -1.
        if (m_lastOpened >= index)
            m_lastOpened = m_lastOpened == index ? -1 : m_lastOpened - 1;
    });
    Repaint();
}

// The index must be valid. Both lists lose the same place, since a due tick belongs to its node by
// position alone.
void THierarchy_Nodes::ForgetNodeAt(int index)
{
    m_nodes.removeAt(index);
    m_due.removeAt(index);
    // A tick walking the array goes on with the node that moved into place.
    for (TWalk* walk : std::as_const(m_walks)) {
        // Stepping back makes the loop's ++Index land on the node that moved into the gap. If
        // place 0 is removed while it is visited, Index is -1 for a moment, which TimerTick checks
        // for.
        if (index <= walk->Index)
            --walk->Index;
        if (index < walk->End)
            --walk->End;
    }
}

// Takes a node out while it is still whole, unlike the destroyed handler in AddNode, so its parent
// can still be asked for.
void THierarchy_Nodes::RemoveNode(THierarchical_Render* node)
{
    const int index = IndexOfNode(node);
    if (index < 0) {
        const QByteArray text = "Internal error, could not find the object to delete it. Continuing execution..";
        if (OnErrorMessage)
            OnErrorMessage(text);
        else
            Console().AddError(text);
        return;
    }
    // The view moves up to the parent, and the current level goes with it through
    // SetCurrentBranch. A node that is its own parent would stay current after its removal, so it
    // gives null instead.
    if (node == m_currentBranch)
        SetCurrentBranch(node->ParentNode() != node ? node->ParentNode() : nullptr);
    ForgetNodeAt(index);
    // Drops only the connections made with this engine's context. Without it, a node added again
    // later would carry two handlers.
    QObject::disconnect(node, nullptr, m_context.get(), nullptr);
    if (m_lastOpened == index)
        m_lastOpened = -1;
    else if (m_lastOpened > index)
        --m_lastOpened;
    if (m_root == node)
        m_root = nullptr;
    Repaint();
}

// ---- Levels -------------------------------------------------------------------------

void THierarchy_Nodes::LoadLevels()
{
    // Writes the current level directly, so OnLevelChange is not called here. The first
    // SetCurrentLevel afterwards still reports, even for the same level, if no level event has
    // fired yet.
    m_root = nullptr;
    m_numberOfLevels = GetNumberOfLevels();
    for (QString& name : m_levelNames)
        name.clear();
    // Levels count from 1 and the array from 0; the limit keeps a larger number of levels from
    // writing past the last name.
    for (int n = 1; n <= std::min(m_numberOfLevels, int(MaxLevelNames)); ++n)
        m_levelNames[n - 1] = ::GetLevelName(n);
    m_currentLevel = m_numberOfLevels;
}

// Tells a level that does not exist from one that has no stored name: with 10 levels, 9 gives an
// empty string and 11 gives "?".
QString THierarchy_Nodes::GetLevelName(int n) const
{
    if (n < 1 || n > m_numberOfLevels)
        return QStringLiteral("?");
    return n <= MaxLevelNames ? m_levelNames[n - 1] : QString();
}

// Reports changes, and also the very first call when the level stays the same, so a listener hears
// of the starting level once.
void THierarchy_Nodes::SetCurrentLevel(int level)
{
    if (level != m_currentLevel) {
        m_currentLevel = level;
        m_levelEventFired = true;
        if (OnLevelChange)
            OnLevelChange();
        Repaint();
    } else if (!m_levelEventFired) {
        m_levelEventFired = true;
        if (OnLevelChange)
            OnLevelChange();
    }
}

// Answers whether a level above 0 is left: from 2 it goes to 1 and returns true, from 1 it goes to
// 0 and returns false. The current branch stays as it is.
bool THierarchy_Nodes::LevelDown()
{
    if (m_currentLevel >= 1) {
        SetCurrentLevel(m_currentLevel - 1);
        return m_currentLevel > 0;
    }
    return false;
}

// Null clears the branch but leaves the level alone; a node brings its own level with it.
void THierarchy_Nodes::SetCurrentBranch(THierarchical_Render* node)
{
    m_currentBranch = node;
    if (node)
        SetCurrentLevel(node->Level());
}

int THierarchy_Nodes::MaxLevel() const
{
    int level = 0;
    for (THierarchical_Render* node : m_nodes)
        level = std::max(level, int(node->Level()));
    return level;
}

// Position is the caller's cursor: start it at 0 and pass it back unchanged. It is moved past the
// child before returning, so the next call goes on behind it; the array must not change in
// between. Null means no more children.
THierarchical_Render* THierarchy_Nodes::NextChildOf(int& position, const THierarchical_Render* parent) const
{
    while (position >= 0 && position < m_nodes.size()) {
        THierarchical_Render* node = m_nodes[position];
        ++position;
        if (node->ParentNode() == parent)
            return node;
    }
    return nullptr;
}

bool THierarchy_Nodes::IsTopUnit(const THierarchical_Render* node) const
{
    return node != m_root && !node->ParentNode() && !qobject_cast<const TBranchObj*>(node);
}

// With fewer than two levels everything is in view, and nodes of the top level are in view at any
// time. Otherwise the current branch admits itself, its children and its parent. This is wider
// than what is drawn, so the mouse methods also ask DrawnInView.
bool THierarchy_Nodes::IsNodeInView(const THierarchical_Render* node) const
{
    if (m_numberOfLevels < 2 || node->Level() == m_numberOfLevels)
        return true;
    if (!m_currentBranch)
        return node == m_root || IsTopUnit(node);
    return node == m_currentBranch || node->ParentNode() == m_currentBranch
        || node == m_currentBranch->ParentNode();
}

// ---- Ticks --------------------------------------------------------------------------

void THierarchy_Nodes::CatchUp(THierarchical_Render* node, quint64 tick)
{
    const quint64 applied = node->EngineTickApplied();
    // Also keeps the unsigned difference from wrapping when a nested tick has already brought the
    // node further.
    if (tick <= applied)
        return;
    node->SkipTicks(int(tick - applied));
    node->SetEngineTickApplied(tick);
}

// Tries the remembered place first and searches only if another node stands there, as happens
// after a removal. The result is stored again, -1 included.
int THierarchy_Nodes::SlotOf(THierarchical_Render* node) const
{
    const int hint = node->EngineSlotHint();
    if (hint >= 0 && hint < m_nodes.size() && m_nodes[hint] == node)
        return hint;
    const int index = IndexOfNode(node);
    node->SetEngineSlotHint(index);
    return index;
}

quint64 THierarchy_Nodes::NodeDueTick(const THierarchical_Render* node) const
{
    const int index = IndexOfNode(node);
    return index >= 0 ? m_due[index] : 0;
}

// Advances the engine by one tick and visits what is due. A node visited on tick 10 that answers 3
// idle ticks is due on 14; there CatchUp applies 11 to 13 in one call, and Tick runs the 14th.
void THierarchy_Nodes::TimerTick()
{
    // The polls of every node go out together at the end of the walk.
    platform::TDatagramBatch::TScope batch;
    const quint64 tick = ++m_tick;
    m_lastVisits = 0;
    // A tick may come again under a node's wait: each walk keeps its own
    // place. Nodes added during the walk wait for the next tick, as before.
    TWalk walk { 0, int(m_nodes.size()) };
    // The list holds the address of a local, so it must be taken off before this call ends. Ticks
    // nest, so the last entry is the innermost walk.
    m_walks.append(&walk);
    // Taken off again however the walk ends.
    const auto pop = qScopeGuard([this] { m_walks.removeLast(); });
    for (; walk.Index < walk.End; ++walk.Index) {
        // Also skips nodes that a nested tick has already visited, as their due tick then lies
        // beyond this one.
        if (m_due[walk.Index] > tick)
            continue;
        THierarchical_Render* node = m_nodes[walk.Index];
        node->SetEngineSlotHint(walk.Index);
        CatchUp(node, tick - 1);
        // Set before Tick, so that a nested tick or a wake during it does not count this tick
        // again.
        node->SetEngineTickApplied(tick);
        ++m_lastVisits;
        node->Tick();
        // A node taken out during its tick moved the walk back with it.
        if (walk.Index >= 0 && m_nodes[walk.Index] == node)
            m_due[walk.Index] = node->EngineTickApplied() + 1 + quint64(qMax(0, node->IdleTicks()));
    }
}

// Brings the node up to date and moves its visit forward: to the next tick, or with recount to as
// many idle ticks later as it now asks for. On tick 10 with the walk at place 2, a plain wake of
// place 5 makes it due on 10, in this same walk, while place 1 becomes due on 11.
void THierarchy_Nodes::WakeNode(THierarchical_Render* node, bool recount)
{
    const int index = SlotOf(node);
    if (index < 0)
        return;
    quint64 passed = m_tick;
    if (!m_walks.isEmpty()) {
        const TWalk& walk = *m_walks.last();
        // The node being visited is counted again once its tick is over; one
        // the walk has not reached yet has not had this tick.
        if (index == walk.Index)
            return;
        if (index > walk.Index && index < walk.End)
            passed = m_tick - 1;
    }
    CatchUp(node, passed);
    const quint64 due = passed + 1 + (recount ? quint64(qMax(0, node->IdleTicks())) : 0);
    // A wake never puts a visit off; the visit counts the node again.
    m_due[index] = qMin(m_due[index], due);
}

// ---- Views --------------------------------------------------------------------------

int THierarchy_Nodes::OpenViewIndex() const
{
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i]->IsViewOpen())
            return i;
    return -1;
}

int THierarchy_Nodes::CurrentViewIndex() const
{
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i]->IsCurrentView())
            return i;
    return -1;
}

// Gives -1 without a factory, when no unit matches, or when the unit is not in the array.
int THierarchy_Nodes::IndexOfUnitByIPAddress(const QByteArray& text) const
{
    if (!m_unitFactory)
        return -1;
    TAbstractQelUnit* unit = m_unitFactory->FindUnitByIPAddress(text);
    return unit ? IndexOfNode(unit) : -1;
}

// The bounds are kept as well as passed on, since OpenNodeView gives them to a view opened later.
void THierarchy_Nodes::SetViewBounds(int left, int top, int width, int height)
{
    m_viewLeft = left;
    m_viewTop = top;
    m_viewWidth = width;
    m_viewHeight = height;
    for (THierarchical_Render* node : std::as_const(m_nodes))
        node->SetViewBounds(left, top, width, height);
}

void THierarchy_Nodes::OpenNodeView(int index)
{
    if (index < 0 || index >= m_nodes.size())
        return;
    m_nodes[index]->OpenView();
    // The range is tested again in case OpenView made the array shorter. The bounds go in before
    // the view is shown.
    if (index < m_nodes.size()) {
        m_nodes[index]->SetViewBounds(m_viewLeft, m_viewTop, m_viewWidth, m_viewHeight);
        m_nodes[index]->ShowView();
        m_lastOpened = index;
    }
}

// Closes the open view unless its node is busy; with none open, opens the current view if it can
// be opened. Exceptions end here and do not reach the caller.
void THierarchy_Nodes::ToggleView()
{
    // After a failure every view is closed, so no half-open window stays.
    auto closeAll = [this] {
        for (int i = 0; i < m_nodes.size(); ++i) {
            // Each view has its own try, so one that fails to close does not keep the following
            // ones open.
            try {
                m_nodes[i]->CloseView();
            } catch (const std::exception& e) {
                Console().AddError("Closing view " + QByteArray::number(i) + " failed: " + e.what());
            } catch (...) {
                Console().AddError("Closing view " + QByteArray::number(i) + " failed");
            }
        }
    };
    try {
        const int open = OpenViewIndex();
        if (open < 0) {
            const int current = CurrentViewIndex();
            if (current >= 0 && m_nodes[current]->CanOpenView())
                OpenNodeView(current);
        } else if (!m_nodes[open]->GetBusy()) {
            m_nodes[open]->CloseView();
        }
    } catch (const std::exception& e) {
        Console().AddError(QByteArray("Opening or closing a view failed (") + e.what() + "); every view is closed");
        closeAll();
    } catch (...) {
        Console().AddError("Opening or closing a view failed; every view is closed");
        closeAll();
    }
}

void THierarchy_Nodes::EndBranchDrags()
{
    for (THierarchical_Render* node : std::as_const(m_nodes))
        if (auto* branch = qobject_cast<TBranchObj*>(node))
            branch->EndDrag();
}

// ---- Drawing order ------------------------------------------------------------------

void THierarchy_Nodes::LinkAnchor(const THierarchical_Render* branch, const THierarchical_Render* parent, int& x,
    int& y) const
{
    // A branch with a line target of its own is measured from the parent's corner, any other from
    // the parent's centre. For a parent at 100, 50 sized 40 by 20 that gives 100, 50 or 120, 60.
    const auto* b = qobject_cast<const TBranchObj*>(branch);
    if (b && (b->LineTargetX() != 0 || b->LineTargetY() != 0)) {
        x = parent->Left();
        y = parent->Top();
    } else {
        x = parent->Left() + parent->Width() / 2;
        y = parent->Top() + parent->Height() / 2;
    }
}

QList<THierarchy_Nodes::TPaintStep> THierarchy_Nodes::PaintPlan()
{
    QList<TPaintStep> steps;
    // Returns before the flags are cleared, so the mouse still works with those of the previous
    // plan.
    if (m_loading)
        return steps;
    for (THierarchical_Render* node : std::as_const(m_nodes))
        node->SetDrawnInView(false);
    auto draw = [&steps](THierarchical_Render* node) {
        node->SetDrawnInView(true);
        steps.append({TPaintStep::Draw, node, nullptr, 0, 0});
    };
    auto link = [&steps](THierarchical_Render* node, THierarchical_Render* parent, int x, int y) {
        steps.append({TPaintStep::Link, node, parent, x, y});
    };
    auto isBranch = [](const THierarchical_Render* node) { return qobject_cast<const TBranchObj*>(node) != nullptr; };

    if (m_numberOfLevels <= 0) {
        // Flat mode: every unit hangs from the root; branches have no Paint.
        for (THierarchical_Render* node : std::as_const(m_nodes))
            if (!isBranch(node))
                link(node, m_root, m_lastX, m_lastY);
        for (THierarchical_Render* node : std::as_const(m_nodes))
            if (!isBranch(node))
                draw(node);
        return steps;
    }

    // The top view also shows what hangs from no branch: the units at the
    // top, linked to the local computer node, and that node itself.
    const bool topView = !m_currentBranch && m_currentLevel == m_numberOfLevels;
    QList<THierarchical_Render*> topUnits;
    if (topView) {
        for (THierarchical_Render* node : std::as_const(m_nodes))
            if (IsTopUnit(node))
                topUnits.append(node);
        // Links come before the boxes so that the nodes are painted over the line ends.
        for (THierarchical_Render* node : std::as_const(topUnits))
            link(node, m_root, m_lastX, m_lastY);
    }

    if (m_currentLevel == m_numberOfLevels)
        for (THierarchical_Render* node : std::as_const(m_nodes))
            if (isBranch(node) && node->Level() == m_numberOfLevels)
                draw(node);

    THierarchical_Render* current = m_currentBranch;
    if (!current) {
        if (topView) {
            if (m_root && m_nodes.contains(m_root))
                draw(m_root);
            for (THierarchical_Render* node : std::as_const(topUnits))
                draw(node);
        }
        return steps;
    }

    if (current->Level() < m_numberOfLevels) {
        QList<TBranchObj*> chain; // current first, topmost last
        THierarchical_Render* n = current;
        // Nodes that are not branches are passed through but not collected. A loop ends at the
        // first branch met twice, and one without branches at the MaxChain limit.
        for (int guard = 0; n && guard < MaxChain; ++guard, n = n->ParentNode()) {
            if (auto* b = qobject_cast<TBranchObj*>(n)) {
                if (chain.contains(b))
                    break;
                chain.append(b);
            }
        }
        // Runs from the topmost branch down, so nearer branches are painted over their parents.
        // The topmost gets no link, as nothing above it is shown.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            TBranchObj* b = chain[i];
            const bool topmost = i == chain.size() - 1;
            // While its line is being placed, the link follows the mouse instead of the parent.
            if (b->LinePlacing() && !topmost) {
                link(b, nullptr, m_lastX, m_lastY);
            } else if (b->ParentNode() && !topmost) {
                int ax = 0;
                int ay = 0;
                LinkAnchor(b, b->ParentNode(), ax, ay);
                link(b, nullptr, ax, ay);
            }
            // A current branch of level 1 waits until its children's links are laid, and is drawn
            // further down.
            if (!(b == current && b->Level() <= 1))
                draw(b);
        }
    }

    int position = 0;
    // All the child links are laid before any child is drawn, so no line crosses a child's box.
    while (THierarchical_Render* child = NextChildOf(position, current)) {
        if (auto* b = qobject_cast<TBranchObj*>(child)) {
            if (b->LinePlacing()) {
                link(b, nullptr, m_lastX, m_lastY);
            } else {
                int ax = 0;
                int ay = 0;
                LinkAnchor(b, current, ax, ay);
                link(b, nullptr, ax, ay);
            }
        } else {
            link(child, current, m_lastX, m_lastY);
        }
    }
    // Branches of higher levels were drawn above already; drawing them again here would cover the
    // links.
    if (!isBranch(current) || current->Level() == 1)
        draw(current);
    position = 0;
    while (THierarchical_Render* child = NextChildOf(position, current))
        draw(child);
    return steps;
}

// ---- Mouse --------------------------------------------------------------------------

int THierarchy_Nodes::NodeAtMouse() const
{
    // Goes from the end, so where nodes overlap the one added last wins.
    for (int i = int(m_nodes.size()) - 1; i >= 0; --i) {
        THierarchical_Render* node = m_nodes[i];
        if (node->HitTest(m_lastX, m_lastY) && IsNodeInView(node) && node->DrawnInView())
            return i;
    }
    return -1;
}

void THierarchy_Nodes::NodesMouseDown(TMouseButton button, int shift, int x, int y)
{
    // The mouse is where it is pressed, also when it came there with no move
    // the tree saw (a window over the tree went away under a still mouse):
    // the double-click opens the node under its press, and a drag moves from
    // the press.
    m_lastX = x;
    m_lastY = y;
    const int open = OpenViewIndex();
    // The press belongs to the open view; only the mouse position is taken over.
    if (open >= 0 && m_nodes[open]->OpenViewHoldsTheMouse())
        return;
    Repaint();
    // The next move then only updates the position and drags nothing.
    if (button == mbRight)
        m_skipNextMove = true;
    THierarchical_Render* hit = nullptr;
    for (int i = int(m_nodes.size()) - 1; i >= 0; --i) {
        THierarchical_Render* node = m_nodes[i];
        if (node->Level() <= m_numberOfLevels && node->DrawnInView() && node->HitTest(x, y) && IsNodeInView(node)) {
            hit = node;
            break;
        }
    }
    if (!hit)
        return;
    // The node may be freed by its own MouseDown; the guard turns null then, and hit must not be
    // touched again.
    QPointer<QObject> guard(hit);
    hit->MouseDown(button, shift, x, y);
    if (!guard)
        return;
    // A right press in design mode leaves the current branch as it is.
    if (qobject_cast<TBranchObj*>(hit) && !(button == mbRight && DesignMode())) {
        SetCurrentBranch(hit);
        if (OnStatusBarRefresh)
            OnStatusBarRefresh();
    }
    // Runs after the branch change, so the new branch is recorded; null is passed if the current
    // node is none or not a branch.
    if (OnRecordHistory)
        OnRecordHistory(qobject_cast<TBranchObj*>(m_currentBranch));
    Repaint();
}

// Nodes get the distance since the last place, not the position: from 100 to 110 is 10. A skipped
// move still stores its place, so its distance is not added to the next one.
void THierarchy_Nodes::NodesMouseMove(int shift, int x, int y)
{
    const int dx = x - m_lastX;
    const int dy = y - m_lastY;
    m_lastX = x;
    m_lastY = y;
    if (m_skipNextMove) {
        m_skipNextMove = false;
        return;
    }
    for (int i = 0; i < m_nodes.size(); ++i) {
        THierarchical_Render* node = m_nodes[i];
        if (IsNodeInView(node) && node->DrawnInView() && node->Level() <= m_numberOfLevels
            && node->MouseMove(shift, dx, dy))
            Repaint();
    }
}

// Unlike a press, the release goes to every drawn node under the point, not just the front one.
// One repaint follows for all of them.
void THierarchy_Nodes::NodesMouseUp(TMouseButton button, int shift, int x, int y)
{
    bool any = false;
    for (int i = 0; i < m_nodes.size(); ++i) {
        THierarchical_Render* node = m_nodes[i];
        if (node->HitTest(x, y) && IsNodeInView(node) && node->DrawnInView()
            && node->Level() <= m_numberOfLevels) {
            node->MouseUp(button, shift, x, y);
            any = true;
        }
    }
    if (any)
        Repaint();
}

void THierarchy_Nodes::NodesDoubleClick()
{
    const int n = NodeAtMouse();
    if (n < 0)
        return;
    const int open = OpenViewIndex();
    THierarchical_Render* node = m_nodes[n];
    if (n == open) {
        node->ShowView();
    } else if (node->CanOpenView()) {
        if (open >= 0)
            m_nodes[open]->CloseView();
        // The index is looked up anew because closing the other view may have changed the array;
        // OpenNodeView ignores -1.
        OpenNodeView(IndexOfNode(node));
    } else if (node->Level() == m_currentLevel) {
        LevelDown();
    }
}
