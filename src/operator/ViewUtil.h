#pragma once
// Placement of the node controls of the hierarchy view: the computer node,
// the unit nodes and the branch boxes. Counts the nodes that lie off screen,
// nudges them back to the edge, and arranges the units of the shown view in
// rows and columns or on an ellipse, clear of the computer node (or of the
// shown branch's box).
//
// The helper works on small interfaces rather than on the hierarchy classes
// themselves, so it holds no widget and can be used (and tested) without a
// window: the main window supplies its client size, and each node is seen
// through TViewNode.
#include <QString>
#include <vector>

// A node control of the hierarchy view as the placement helper sees it.
// Coordinates are pixels relative to the view area.
class TViewNode {
public:
    virtual ~TViewNode() = default;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    // Node id of the node and of its parent branch (0 at the top).
    virtual int NodeId() const = 0;
    virtual int ParentId() const = 0;
    // The unit's address text; units only.
    virtual QString IPAddress() const { return {}; }
};

// A table of nodes in table order (the unit factory, the branch factory).
class TViewNodeList {
public:
    virtual ~TViewNodeList() = default;
    virtual int Count() const = 0;
    virtual TViewNode* Item(int index) const = 0;
};

// The window whose client area limits the view.
class TViewArea {
public:
    virtual ~TViewArea() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
};

class TViewUtil {
public:
    static constexpr int MaxUnits = 800;

    // Stores the five values and clears the branch factory and the current
    // branch.
    void Setup(const TViewArea* mainWindow, TViewNode* computer, const TViewNodeList* unitFactory,
               int topMargin, int bottomMargin);

    // Set by the main window when the hierarchy has view levels; nullptr
    // otherwise. A branch is shown when both are set.
    const TViewNodeList* BranchFactory = nullptr;
    TViewNode* CurrentBranch = nullptr;

    // Number of node controls (computer, every unit, every branch box) not
    // sufficiently on screen.
    int CountObjectsOffScreen(int sideMargin, int edgeMargin);
    // Moves every off-screen node control to the nearest edge.
    void MoveObjectsIntoView(int sideMargin, int edgeMargin);
    // Places the units of the shown view in rows and columns.
    void ArrangeRowsColumns();
    // Places the units of the shown view on an ellipse.
    void ArrangeCircular();

    // The units collected by the last operation, in placement order.
    const std::vector<TViewNode*>& Units() const { return m_units; }

    // Sort key of a unit address: part 1 in the lowest byte, part 4 in the
    // highest, so the fourth octet decides first. Parts that are missing or
    // not a number 0..255 count as 0.
    static quint32 AddressSortKey(const QString& address);

    // Span test of one axis: the margin is raised to 1 and lowered to `size`;
    // the span counts as on screen when its far edge (position + size - 1)
    // is at least `margin` and its near edge at most limit - 1 - margin.
    static bool SpanOnScreen(int limit, int position, int size, int margin);

private:
    struct TRect {
        int left, top, right, bottom; // inclusive
        // `other` may be empty (nothing to keep free): then never.
        bool Overlaps(const TRect& other) const
        {
            if (other.right < other.left || other.bottom < other.top)
                return false;
            return !(right < other.left || left > other.right || bottom < other.top || top > other.bottom);
        }
    };
    static TRect RectOf(const TViewNode* node);
    bool BranchShown() const { return BranchFactory != nullptr && CurrentBranch != nullptr; }
    void CollectUnits(bool onlyShownBranch);
    std::vector<TViewNode*> AllNodes() const;
    int HorizontalLimit() const;
    int VerticalLimit() const;
    int ClientWidth() const;
    int ClientHeight() const;

    const TViewArea* m_mainWindow = nullptr;
    TViewNode* m_computer = nullptr;
    const TViewNodeList* m_unitFactory = nullptr;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    std::vector<TViewNode*> m_units;
};
