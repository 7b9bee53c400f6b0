#pragma once
// The render engine's rules without the window: the array of every node of
// the tree, the levels and the current branch, which nodes belong to the
// view, the order in which the view is drawn, the routing of mouse input and
// the opening and closing of node views. The session owns one;
// THierarchical_Render_Engine (the widget) shows it and adds the timer, the
// off-screen bitmap and the painters.
#include "base/Hierarchical_Render.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;

class TUnit_Factory;
class TBranch_Factory;
class TBranchObj;

class THierarchy_Nodes : public TRenderHost {
public:
    static constexpr int MaxLevelNames = 8;

    THierarchy_Nodes();
    ~THierarchy_Nodes() override;

    // ---- Node array (TRenderHost) ----------------------------------------
    void RepaintNodes() override { Repaint(); }
    void AddNode(THierarchical_Render* node) override;
    void RemoveNode(THierarchical_Render* node) override;
    int NodeCount() const override { return int(m_nodes.size()); }
    THierarchical_Render* NodeAt(int index) const override { return m_nodes.value(index, nullptr); }
    int IndexOfNode(const THierarchical_Render* node) const;

    void SetRootNode(THierarchical_Render* node) { m_root = node; }
    THierarchical_Render* RootNode() const { return m_root; }
    void SetUnitFactory(TUnit_Factory* factory) { m_unitFactory = factory; }
    TUnit_Factory* UnitFactory() const { return m_unitFactory; }
    void SetBranchFactory(TBranch_Factory* factory) { m_branchFactory = factory; }
    TBranch_Factory* BranchFactory() const { return m_branchFactory; }
    bool DesignMode() const;

    // ---- Levels ------------------------------------------------------------
    // Reads ViewLevels.ini: the number of levels and the names of levels 1
    // to 8; the current level becomes the top one.
    void LoadLevels();
    int NumberOfLevels() const { return m_numberOfLevels; }
    void SetNumberOfLevels(int n) { m_numberOfLevels = n; }
    QString GetLevelName(int n) const;
    int CurrentLevel() const { return m_currentLevel; }
    void SetCurrentLevel(int level);
    bool LevelDown();
    THierarchical_Render* CurrentBranch() const { return m_currentBranch; }
    void SetCurrentBranch(THierarchical_Render* node);
    int MaxLevel() const;
    THierarchical_Render* NextChildOf(int& position, const THierarchical_Render* parent) const;
    // The top view (no current branch) holds the top-level branches, the
    // local computer node and every unit that hangs from no branch.
    bool IsNodeInView(const THierarchical_Render* node) const;
    bool IsTopUnit(const THierarchical_Render* node) const;
    std::function<void()> OnLevelChange;
    bool LevelEventFired() const { return m_levelEventFired; }

    // ---- Ticks ---------------------------------------------------------------
    // Visits, in the array's order, the nodes due on this tick (see
    // THierarchical_Render::IdleTicks): each node's ticks run as if it were
    // ticked on every tick, the idle ones counted on its next visit or wake.
    void TimerTick();
    void WakeNode(THierarchical_Render* node, bool recount) override;
    quint64 TickCount() const { return m_tick; }
    // The engine tick on which the node is next visited (0: not held).
    quint64 NodeDueTick(const THierarchical_Render* node) const;
    // Nodes visited on the last tick.
    int LastTickVisits() const { return m_lastVisits; }

    // ---- Views -----------------------------------------------------------------
    int OpenViewIndex() const;
    int CurrentViewIndex() const;
    int IndexOfUnitByIPAddress(const QByteArray& text) const;
    void SetViewBounds(int left, int top, int width, int height);
    void OpenNodeView(int index);
    void ToggleView();
    int LastOpenedIndex() const { return m_lastOpened; }
    void EndBranchDrags();

    // ---- Drawing order -----------------------------------------------------------
    // One step of a paint: a link line of Node (to LinkParent or from the
    // point X, Y), or the node itself (a branch box for branches).
    struct TPaintStep {
        enum Kind { Link, Draw } Kind;
        THierarchical_Render* Node;
        THierarchical_Render* LinkParent;
        int X;
        int Y;
    };
    // Clears every node's drawn flag and answers the steps of one paint, in
    // order; each drawn node is marked as drawn. Nothing while loading.
    QList<TPaintStep> PaintPlan();
    bool Loading() const { return m_loading; }
    void SetLoading(bool v) { m_loading = v; }

    // ---- Mouse (engine coordinates) ------------------------------------------------
    int LastMouseX() const { return m_lastX; }
    int LastMouseY() const { return m_lastY; }
    // The node under the mouse's last place (its last move or press).
    int NodeAtMouse() const;
    void NodesMouseDown(TMouseButton button, int shift, int x, int y);
    void NodesMouseMove(int shift, int x, int y);
    void NodesMouseUp(TMouseButton button, int shift, int x, int y);
    // Opens (or shows) the view of the node under the mouse, or goes down
    // into the branch there.
    void NodesDoubleClick();
    // A press on a branch made it current: the main window's status bar.
    std::function<void()> OnStatusBarRefresh;
    // Each press records the current branch in the browsing history.
    std::function<void(TBranchObj*)> OnRecordHistory;
    // The error box of the engine (a node to remove that is not there).
    std::function<void(const QByteArray&)> OnErrorMessage;

    // The view's repaint (set by the widget that shows the model).
    std::function<void()> OnRepaint;

protected:
    virtual void Repaint()
    {
        if (OnRepaint)
            OnRepaint();
    }

private:
    void LinkAnchor(const THierarchical_Render* branch, const THierarchical_Render* parent, int& x, int& y) const;
    // Takes the node at index out of the array and the due list.
    void ForgetNodeAt(int index);
    int SlotOf(THierarchical_Render* node) const;
    // Applies the node's idle ticks up to and including tick.
    static void CatchUp(THierarchical_Render* node, quint64 tick);

    QList<THierarchical_Render*> m_nodes;
    // The engine tick each node of m_nodes is next visited on, kept apart
    // from the nodes so a tick reads one small array, not every node.
    QList<quint64> m_due;
    quint64 m_tick = 0;
    // The ticks walking the array (one more for each tick under a node's
    // wait): the index being visited and the end of the nodes it covers.
    struct TWalk {
        int Index;
        int End;
    };
    QList<TWalk*> m_walks;
    int m_lastVisits = 0;
    // Context of the connections that forget a node freed elsewhere.
    std::unique_ptr<QObject> m_context;
    THierarchical_Render* m_root = nullptr;
    TUnit_Factory* m_unitFactory = nullptr;
    TBranch_Factory* m_branchFactory = nullptr;
    int m_numberOfLevels = 1;
    QString m_levelNames[MaxLevelNames];
    int m_currentLevel = 1;
    THierarchical_Render* m_currentBranch = nullptr;
    bool m_levelEventFired = false;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_skipNextMove = false;
    bool m_loading = false;
    int m_viewLeft = 0;
    int m_viewTop = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_lastOpened = -1;
};
