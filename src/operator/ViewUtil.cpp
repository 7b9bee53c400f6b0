/*
 * Finds and moves nodes that lie outside the view, and lays the units out in a grid or on an
 * ellipse around an area kept free. Setup must come first, since it supplies the window, nodes and
 * margins and clears the branch pointers. Each public operation then refills m_units through
 * CollectUnits, sorted by address, before it reads or moves anything. The arranging methods take
 * only the shown branch's units and keep clear of that branch, or of the computer when no branch
 * is shown; the off-screen methods take all collected units plus the computer and branches.
 */
#include "operator/ViewUtil.h"

#include "util/uIPUtils.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

void TViewUtil::Setup(const TViewArea* mainWindow, TViewNode* computer, const TViewNodeList* unitFactory,
                      int topMargin, int bottomMargin)
{
    m_mainWindow = mainWindow;
    m_computer = computer;
    m_unitFactory = unitFactory;
    m_topMargin = topMargin;
    m_bottomMargin = bottomMargin;
    // Cleared here, so the branch pointers have to be set after Setup, not before.
    BranchFactory = nullptr;
    CurrentBranch = nullptr;
}

// Whether the parse succeeded is not looked at, so every address text yields some key to sort by.
quint32 TViewUtil::AddressSortKey(const QString& address)
{
    return ParseIPv4Text(address.toLatin1(), TIPTextForm::BestEffort).WireOrder;
}

// Tells whether at least margin pixels reach into the view from either end. With limit 100, size
// 40 and margin 10, positions -29 to 89 pass: at -29 the last pixel is 10, and 99 - 89 is 10. The
// margin is raised to 1 and then cut to the size, so a small node is not asked for more pixels
// than it has.
bool TViewUtil::SpanOnScreen(int limit, int position, int size, int margin)
{
    if (margin < 1)
        margin = 1;
    if (margin > size)
        margin = size;
    return position + size - 1 >= margin && (limit - 1) - position >= margin;
}

TViewUtil::TRect TViewUtil::RectOf(const TViewNode* node)
{
    // Right and bottom are the last pixels inside the node, not one past them: left 10 and width 5
    // give right 14.
    return {node->Left(), node->Top(), node->Left() + node->Width() - 1, node->Top() + node->Height() - 1};
}

int TViewUtil::ClientWidth() const { return m_mainWindow ? m_mainWindow->ClientWidth() : 0; }
int TViewUtil::ClientHeight() const { return m_mainWindow ? m_mainWindow->ClientHeight() : 0; }
int TViewUtil::HorizontalLimit() const { return ClientWidth() - 2; }
int TViewUtil::VerticalLimit() const { return ClientHeight() - m_topMargin - m_bottomMargin - 4; }

void TViewUtil::CollectUnits(bool onlyShownBranch)
{
    m_units.clear();
    if (!m_unitFactory)
        return;
    const bool filter = onlyShownBranch && CurrentBranch != nullptr;
    const int branchId = filter ? CurrentBranch->NodeId() : 0;
    const int count = m_unitFactory->Count();
    // The cap counts units taken, not units looked at, and applies before sorting, so with too
    // many units it is the factory's order that decides which are kept.
    for (int i = 0; i < count && int(m_units.size()) < MaxUnits; ++i) {
        TViewNode* unit = m_unitFactory->Item(i);
        if (!unit || (filter && unit->ParentId() != branchId))
            continue;
        m_units.push_back(unit);
    }
    // Exchange sort by address key; equal keys keep their order relative to
    // the unit at the current position.
    std::vector<quint32> keys;
    keys.reserve(m_units.size());
    for (const TViewNode* unit : m_units)
        keys.push_back(AddressSortKey(unit->IPAddress()));
    for (size_t j = 0; j < m_units.size(); ++j) {
        for (size_t k = j + 1; k < m_units.size(); ++k) {
            if (keys[k] < keys[j]) {
                // Keys and units are swapped together, because keys[i] must go on describing
                // m_units[i].
                std::swap(keys[k], keys[j]);
                std::swap(m_units[k], m_units[j]);
            }
        }
    }
}

// Returns m_units as last collected, so callers run CollectUnits first.
std::vector<TViewNode*> TViewUtil::AllNodes() const
{
    std::vector<TViewNode*> nodes;
    if (m_computer)
        nodes.push_back(m_computer);
    nodes.insert(nodes.end(), m_units.begin(), m_units.end());
    if (BranchFactory) {
        for (int i = 0; i < BranchFactory->Count(); ++i)
            if (TViewNode* branch = BranchFactory->Item(i))
                nodes.push_back(branch);
    }
    return nodes;
}

int TViewUtil::CountObjectsOffScreen(int sideMargin, int edgeMargin)
{
    CollectUnits(false);
    const int hLimit = HorizontalLimit();
    const int vLimit = VerticalLimit();
    int count = 0;
    for (const TViewNode* node : AllNodes()) {
        if (!SpanOnScreen(hLimit, node->Left(), node->Width(), sideMargin)
            || !SpanOnScreen(vLimit, node->Top(), node->Height(), edgeMargin))
            ++count;
    }
    return count;
}

void TViewUtil::MoveObjectsIntoView(int sideMargin, int edgeMargin)
{
    CollectUnits(false);
    const int hLimit = HorizontalLimit();
    const int vLimit = VerticalLimit();
    for (TViewNode* node : AllNodes()) {
        // Moves a node only as far as needed, to the nearest position that meets the margin. For
        // margin 10, width 40 and limit 100 that is -29 on the left or 89 on the right. The
        // vertical axis is handled separately, so a node can move on both.
        if (node->Left() + node->Width() - 1 < sideMargin)
            node->SetLeft(sideMargin - node->Width() + 1);
        else if ((hLimit - 1) - node->Left() < sideMargin)
            node->SetLeft(hLimit - 1 - sideMargin);
        if (node->Top() + node->Height() - 1 < edgeMargin)
            node->SetTop(edgeMargin - node->Height() + 1);
        else if ((vLimit - 1) - node->Top() < edgeMargin)
            node->SetTop(vLimit - 1 - edgeMargin);
    }
}

void TViewUtil::ArrangeRowsColumns()
{
    CollectUnits(true);
    const int width = ClientWidth();
    const int height = ClientHeight();

    // With inclusive edges this rectangle covers no pixel; it stands for nothing to keep free.
    TRect keepFree{0, 0, -1, -1};
    if (BranchShown()) {
        keepFree = RectOf(CurrentBranch);
    } else if (m_computer) {
        m_computer->SetTop(2);
        m_computer->SetLeft(width - m_computer->Width() - 4);
        keepFree = RectOf(m_computer);
    }
    if (m_units.empty())
        return;

    int tallest = 0, widest = 0;
    for (const TViewNode* unit : m_units) {
        tallest = std::max(tallest, unit->Height());
        widest = std::max(widest, unit->Width());
    }
    const int cellHeight = tallest + 4;
    const int cellWidth = widest + 2;
    int y = 4;
    // The grid starts below the computer: top 2 and height 60 give y = 82.
    if (!BranchShown() && m_computer)
        y = m_computer->Top() + m_computer->Height() + 20;
    // Whole cells only: height 400, y 82, bottom margin 20 and cell height 40 give 298 / 40 = 7
    // rows.
    const int rows = (height - y - m_bottomMargin) / cellHeight;
    const int columns = width / cellWidth;

    size_t next = 0;
    for (int row = 0; row < rows && next < m_units.size(); ++row, y += cellHeight) {
        int x = 2;
        for (int column = 0; column < columns && next < m_units.size(); ++column, x += cellWidth) {
            TViewNode* unit = m_units[next];
            const TRect cell{x, y, x + unit->Width() - 1, y + unit->Height() - 1};
            // Only the cell is skipped; the same unit is tried in the next one, so address order
            // is kept.
            if (cell.Overlaps(keepFree))
                continue;
            unit->SetLeft(x);
            unit->SetTop(y);
            ++next;
        }
    }
    // Units that found no cell are stacked diagonally.
    for (int x = 25, stackY = 25; next < m_units.size(); ++next, x += 10, stackY += 2) {
        m_units[next]->SetLeft(x);
        m_units[next]->SetTop(stackY);
    }
}

void TViewUtil::ArrangeCircular()
{
    CollectUnits(true);
    const int width = ClientWidth();
    const int viewHeight = ClientHeight() - m_topMargin - m_bottomMargin - 8;
    const int centreLine = viewHeight / 2;

    TRect keepFree{0, 0, -1, -1};
    if (BranchShown()) {
        keepFree = RectOf(CurrentBranch);
    } else if (m_computer) {
        m_computer->SetLeft(width / 2 - m_computer->Width() / 2 - 2);
        m_computer->SetTop(centreLine - m_computer->Height() / 2 + 2);
        keepFree = RectOf(m_computer);
    }
    const int n = int(m_units.size());
    if (n == 0)
        return;

    int tallest = 0, widest = 0;
    for (const TViewNode* unit : m_units) {
        tallest = std::max(tallest, unit->Height());
        widest = std::max(widest, unit->Width());
    }
    const int cy = centreLine - tallest / 2 + 2;
    // Leaves room for the widest unit at both sides: width 800 and widest 72 give rx = 360, so x
    // runs from 2 to 722 and the unit ends at 793.
    const int rx = (width - widest - 8) / 2;
    const int ry = (viewHeight - tallest) / 2;

    // Position on the ellipse for an angle (0 = top, clockwise); halves round
    // to even.
    auto xAt = [&](double a) { return rx + 2 + int(std::nearbyint(rx * std::sin(a))); };
    auto yAt = [&](double a) { return cy - int(std::nearbyint(ry * std::cos(a))); };
    auto rectAt = [&](double a, const TViewNode* unit, int extra) {
        const int x = xAt(a), y = yAt(a);
        return TRect{x, y, x + unit->Width() - 1 + extra, y + unit->Height() - 1 + extra};
    };

    constexpr double fullTurn = 2 * std::numbers::pi;
    double step = fullTurn / n;

    // Counts the units that an even spread would put on the free area. With none, the even step
    // stands; 8 units with 2 overlapping start from a tenth of a turn instead.
    int overlapping = 0;
    for (int i = 0; i < n; ++i)
        if (rectAt(i * step, m_units[i], 0).Overlaps(keepFree))
            ++overlapping;

    if (overlapping > 0) {
        step = fullTurn / (n + overlapping);
        // Trial runs that move nothing. Each failed round narrows the step by 2 percent, at most
        // ten times, so that all units fit in one turn with the blocked positions skipped.
        for (int round = 0; round < 10; ++round) {
            bool failed = false;
            int placed = 0;
            int firstX = 0;
            for (int k = 0; placed < n; ++k) {
                const double a = k * step;
                if (a >= fullTurn - step) {
                    failed = true; // any unit still to place would land here or later
                    break;
                }
                const TViewNode* unit = m_units[placed];
                if (rectAt(a, unit, 1).Overlaps(keepFree))
                    continue;
                if (placed == 0)
                    firstX = xAt(a);
                ++placed;
                // The last unit comes up to the first from the left, so it must stay clear of it.
                // With the first at x 362 and a width of 72, an x of 308 still passes, as 308 + 54
                // does not exceed 362.
                if (placed == n && n > 2
                    && int(std::nearbyint(rx * std::sin(a) + 0.75 * unit->Width())) + rx + 2 > firstX) {
                    failed = true;
                    break;
                }
            }
            if (!failed)
                break;
            step *= 0.98;
        }
    }

    // Final pass. When the whole ellipse overlaps the free rectangle (a view
    // too small for any unit), give up after a few turns and leave the rest.
    const long long maxPositions = (long long)(std::ceil(fullTurn / step)) * 8 + n;
    int placed = 0;
    for (long long k = 0; placed < n && k < maxPositions; ++k) {
        const double a = double(k) * step;
        TViewNode* unit = m_units[placed];
        if (rectAt(a, unit, 0).Overlaps(keepFree))
            continue;
        unit->SetLeft(xAt(a));
        unit->SetTop(yAt(a));
        ++placed;
    }
}
