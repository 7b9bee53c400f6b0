/*
 * Checks the geometry rules of TViewUtil on fake nodes that are nothing but rectangles. The tests
 * first build units and branches, then hand the area, the computer and the unit list to Setup, and
 * set BranchFactory and CurrentBranch afterwards where a branch matters. The utility reads
 * positions through the node interface and writes new ones back with SetLeft and SetTop, so the
 * results are read straight from the fakes. Counting and pulling strays back look at the whole
 * view, while the arrangements place the units of the shown branch, or of the top level when none
 * is shown.
 */
#include "operator/ViewUtil.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// The overrides can move a node but not resize it, so widths and heights stay as the test set them
// and expected positions can be worked out from them.
struct FakeNode : TViewNode {
    int left = 0, top = 0, width = 0, height = 0, id = 0, parent = 0;
    QString address;
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetLeft(int v) override { left = v; }
    void SetTop(int v) override { top = v; }
    int NodeId() const override { return id; }
    int ParentId() const override { return parent; }
    QString IPAddress() const override { return address; }
};

// Holds plain pointers and owns nothing; the nodes must outlive the list. Item does not check its
// index, so callers stay within 0 to Count() - 1.
struct FakeList : TViewNodeList {
    std::vector<FakeNode*> items;
    int Count() const override { return int(items.size()); }
    TViewNode* Item(int index) const override { return items[index]; }
};

struct FakeArea : TViewArea {
    int width = 800, height = 600;
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }
};

// A view with a computer node, a unit table and a branch table.
class ViewUtilTest : public ::testing::Test {
protected:
    // A parent of 0 puts the unit at the top level; any other value must match the id given to
    // AddBranch for the unit to belong to that branch.
    FakeNode& AddUnit(int left, int top, int width, int height, const QString& address = {}, int parent = 0)
    {
        FakeNode& n = nodes.emplace_back();
        n.left = left, n.top = top, n.width = width, n.height = height, n.address = address, n.parent = parent;
        units.items.push_back(&n);
        return n;
    }
    FakeNode& AddBranch(int left, int top, int width, int height, int id)
    {
        FakeNode& n = nodes.emplace_back();
        n.left = left, n.top = top, n.width = width, n.height = height, n.id = id;
        branches.items.push_back(&n);
        return n;
    }
    void SetUpUtil(int topMargin = 0, int bottomMargin = 0)
    {
        util.Setup(&area, &computer, &units, topMargin, bottomMargin);
    }

    FakeArea area;
    FakeNode computer;
    FakeList units;
    FakeList branches;
    // A deque because emplace_back leaves references to earlier elements valid. The lists and the
    // tests keep pointers and references into it while more nodes are added, which a vector would
    // break on growth.
    std::deque<FakeNode> nodes;
    TViewUtil util;
};

} // namespace

TEST(ViewUtilRules, AddressSortKeyPutsTheFourthOctetFirst)
{
    // Octet 3 becomes the top byte and octet 10 (0x0A) the lowest, so units sort by host number
    // before network.
    EXPECT_EQ(TViewUtil::AddressSortKey("10.1.2.3"), 0x0302010Au);
    EXPECT_LT(TViewUtil::AddressSortKey("192.168.1.20"), TViewUtil::AddressSortKey("192.168.0.30"));
    EXPECT_LT(TViewUtil::AddressSortKey("10.0.1.5"), TViewUtil::AddressSortKey("10.0.0.7"));
    // Keys compare unsigned: a fourth octet of 200 sorts after 100.
    EXPECT_GT(TViewUtil::AddressSortKey("1.1.1.200"), TViewUtil::AddressSortKey("1.1.1.100"));
    // Missing octets count as 0, and so does one that is not a number: "x.1.2.3" keeps its other
    // three octets and only the lowest byte is 0.
    EXPECT_EQ(TViewUtil::AddressSortKey("10.1"), 0x0000010Au);
    EXPECT_EQ(TViewUtil::AddressSortKey("x.1.2.3"), 0x03020100u);
}

TEST(ViewUtilRules, SpanTestNeedsBothEdgesMarginPixelsFromTheBorder)
{
    // A span is on screen when its right edge, position + size - 1, is at least the margin and its
    // left edge is at most limit - 1 - margin. The margin is first held between 1 and the size: 50
    // on a size of 10 acts as 10, so positions 1 to 89 pass in a limit of 100.
    struct Case {
        int limit, position, size, margin;
        bool onScreen;
    } const cases[] = {
        {100, 0, 20, 15, true},    // wholly inside
        {100, -4, 20, 15, true},   // right edge at 15
        {100, -5, 20, 15, false},  // right edge at 14
        {100, 84, 20, 15, true},   // left edge at 99 - 15
        {100, 85, 20, 15, false},
        {100, 98, 10, 0, true},    // margin raised to 1
        {100, 99, 10, 0, false},
        {100, -8, 10, 0, true},
        {100, -9, 10, 0, false},
        {100, 1, 10, 50, true},    // margin lowered to the size
        {100, 0, 10, 50, false},
        {100, 89, 10, 50, true},
        {100, 90, 10, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TViewUtil::SpanOnScreen(c.limit, c.position, c.size, c.margin), c.onScreen)
            << c.limit << " " << c.position << " " << c.size << " " << c.margin;
}

TEST_F(ViewUtilTest, CountLooksAtEveryUnitAndBranchWhateverBranchIsShown)
{
    // Limits: 800 - 2 = 798 wide, 600 - 30 - 20 - 4 = 546 high.
    computer = {};
    computer.left = 10, computer.top = 10, computer.width = 100, computer.height = 100;
    AddUnit(100, 100, 50, 30, "10.0.0.1", 1);  // on screen
    AddUnit(-36, 100, 50, 30, "10.0.0.2", 1);  // right edge at 13: off
    AddUnit(782, 100, 50, 30, "10.0.0.3", 2);  // 797 - 782 = 15: on
    AddUnit(783, 100, 50, 30, "10.0.0.4", 2);  // 14: off
    AddUnit(100, 531, 50, 30, "10.0.0.5", 2);  // 545 - 531 = 14: off
    AddUnit(-100, 600, 50, 30, "10.0.0.6", 2); // off both ways, counted once
    SetUpUtil(30, 20);
    EXPECT_EQ(util.CountObjectsOffScreen(15, 15), 4);

    AddBranch(200, -40, 100, 50, 1); // bottom edge at 9: off
    AddBranch(300, 200, 100, 50, 2);
    util.BranchFactory = &branches;
    util.CurrentBranch = branches.items[1];
    EXPECT_EQ(util.CountObjectsOffScreen(15, 15), 5);
    EXPECT_EQ(util.Units().size(), 6u);
}

TEST_F(ViewUtilTest, MoveObjectsIntoViewPutsStraysAtTheNearestEdge)
{
    computer.left = -500, computer.top = 10, computer.width = 100, computer.height = 100;
    FakeNode& right = AddUnit(900, 100, 50, 30);
    FakeNode& low = AddUnit(100, 700, 50, 30);
    FakeNode& high = AddUnit(100, -80, 50, 30);
    FakeNode& fine = AddUnit(300, 300, 50, 30);
    FakeNode& branch = AddBranch(-300, 900, 100, 50, 1);
    util.Setup(&area, &computer, &units, 30, 20);
    util.BranchFactory = &branches;
    util.MoveObjectsIntoView(15, 15);

    // Each axis is corrected on its own, so the computer keeps its top of 10. A stray stops at the
    // last position that still counts as on screen: at -84 a width of 100 has its right edge at
    // exactly 15.
    EXPECT_EQ(computer.left, 15 - 100 + 1);
    EXPECT_EQ(computer.top, 10);
    EXPECT_EQ(right.left, 798 - 1 - 15);
    EXPECT_EQ(low.top, 546 - 1 - 15);
    EXPECT_EQ(high.top, 15 - 30 + 1);
    EXPECT_EQ(fine.left, 300);
    EXPECT_EQ(fine.top, 300);
    EXPECT_EQ(branch.left, -84);
    EXPECT_EQ(branch.top, 530);
    // The moves and the count must share one edge rule; a stray placed one pixel short would show
    // up here.
    EXPECT_EQ(util.CountObjectsOffScreen(15, 15), 0);
}

TEST_F(ViewUtilTest, ArrangementsWithNoUnitsStillPlaceTheComputer)
{
    computer.width = 100, computer.height = 100;
    SetUpUtil(30, 20);
    util.ArrangeRowsColumns();
    EXPECT_EQ(computer.left, 800 - 100 - 4);
    EXPECT_EQ(computer.top, 2);

    util.ArrangeCircular();
    // The margins and 8 spare pixels come off the height before halving: 542 / 2 = 271, so the
    // computer's top is 271 - 50 + 2 = 223.
    const int centreLine = (600 - 30 - 20 - 8) / 2;
    EXPECT_EQ(computer.left, 800 / 2 - 50 - 2);
    EXPECT_EQ(computer.top, centreLine - 50 + 2);
}

TEST_F(ViewUtilTest, RowsAndColumnsFollowTheAddressOrderAndSkipTheBranchBox)
{
    area.width = 400, area.height = 300;
    computer.left = 7, computer.top = 7, computer.width = 100, computer.height = 100;
    // The box covers x 54 to 103 and y 4 to 33, exactly the reach of the second cell, while the
    // cells at 2 and 106 just clear it.
    FakeNode& branch = AddBranch(54, 4, 50, 30, 9);
    FakeNode& u1 = AddUnit(0, 0, 50, 30, "192.168.0.30", 9);
    FakeNode& u2 = AddUnit(0, 0, 50, 30, "192.168.1.20", 9);
    FakeNode& u3 = AddUnit(0, 0, 50, 30, "192.168.1.10", 9);
    FakeNode& other = AddUnit(500, 500, 50, 30, "192.168.0.1", 3);
    SetUpUtil();
    util.BranchFactory = &branches;
    util.CurrentBranch = &branch;
    util.ArrangeRowsColumns();

    // Cells are 52 wide from x = 2, first row at y = 4; the cell at x = 54
    // overlaps the branch box and stays empty.
    EXPECT_EQ(u3.left, 2);
    EXPECT_EQ(u3.top, 4);
    EXPECT_EQ(u2.left, 106);
    EXPECT_EQ(u1.left, 158);
    EXPECT_EQ(u1.top, 4);
    EXPECT_EQ(other.left, 500); // not in the shown branch
    EXPECT_EQ(computer.left, 7);  // the computer stays while a branch is shown
}

TEST_F(ViewUtilTest, UnitsBeyondTheGridAreStackedDiagonally)
{
    // 120 x 100: computer moved to (96, 2), rows start at 2 + 20 + 20 = 42;
    // one row of (100 - 42) div 34 and two columns of 120 div 52.
    area.width = 120, area.height = 100;
    computer.width = 20, computer.height = 20;
    FakeNode* u[5];
    for (int i = 0; i < 5; ++i)
        u[i] = &AddUnit(0, 0, 50, 30, QString("10.0.0.%1").arg(i + 1));
    SetUpUtil();
    util.ArrangeRowsColumns();
    EXPECT_EQ(computer.left, 96);
    EXPECT_EQ(u[0]->left, 2);
    EXPECT_EQ(u[0]->top, 42);
    EXPECT_EQ(u[1]->left, 54);
    EXPECT_EQ(u[1]->top, 42);
    // Two units fit the grid, so the remaining three start at (25, 25) and step 10 right and 2
    // down, which leaves a strip of each visible.
    const int stack[][2] = {{25, 25}, {35, 27}, {45, 29}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(u[i + 2]->left, stack[i][0]);
        EXPECT_EQ(u[i + 2]->top, stack[i][1]);
    }
}

TEST_F(ViewUtilTest, CircularPlacesUnitsAroundTheEllipse)
{
    // rx = (408 - 40 - 8) div 2 = 180, ry = (308 - 8 - 20) div 2 = 140,
    // centre line 150, centre top 150 - 10 + 2 = 142.
    area.width = 408, area.height = 308;
    // The shown branch lies far outside the view, so its box blocks no spot on the ellipse.
    FakeNode& far = AddBranch(2000, 2000, 10, 10, 4);
    FakeNode* u[4];
    for (int i = 0; i < 4; ++i)
        u[i] = &AddUnit(0, 0, 40, 20, QString("10.0.0.%1").arg(i + 1), 4);
    SetUpUtil();
    util.BranchFactory = &branches;
    util.CurrentBranch = &far;
    util.ArrangeCircular();
    // Address order runs clockwise from the top in quarter turns: from the centre position (182,
    // 142), 140 up, 180 right, 140 down and 180 left.
    const int expected[][2] = {{182, 2}, {362, 142}, {182, 282}, {2, 142}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(u[i]->left, expected[i][0]) << i;
        EXPECT_EQ(u[i]->top, expected[i][1]) << i;
    }
}

TEST_F(ViewUtilTest, CircularKeepsClearOfTheBranchBox)
{
    area.width = 408, area.height = 308;
    FakeNode& branch = AddBranch(150, 0, 100, 40, 4); // covers the top of the ellipse
    for (int i = 0; i < 8; ++i)
        AddUnit(0, 0, 40, 20, QString("10.0.0.%1").arg(i + 1), 4);
    SetUpUtil();
    util.BranchFactory = &branches;
    util.CurrentBranch = &branch;
    util.ArrangeCircular();
    // The first unit would normally start at (182, 2), inside the branch box, so the placement has
    // to deviate. Only the rules are checked, not exact spots: no shared pixel with the box, with
    // edges counted inclusively, and no two units on one spot.
    for (const FakeNode* n : units.items) {
        const bool overlaps = !(n->left + n->width - 1 < branch.left || n->left > branch.left + branch.width - 1
                                || n->top + n->height - 1 < branch.top || n->top > branch.top + branch.height - 1);
        EXPECT_FALSE(overlaps) << n->left << "," << n->top;
    }
    // All units on different spots.
    for (size_t i = 0; i < units.items.size(); ++i)
        for (size_t j = i + 1; j < units.items.size(); ++j)
            EXPECT_FALSE(units.items[i]->left == units.items[j]->left && units.items[i]->top == units.items[j]->top);
}

TEST_F(ViewUtilTest, CircularInATinyViewPutsEveryUnitOnOneSpot)
{
    // Both radii 0: width = widest + 8, height = tallest + 8.
    area.width = 48, area.height = 28;
    FakeNode& far = AddBranch(2000, 2000, 10, 10, 4);
    // The units start at different places, so a common position afterwards shows that each one was
    // really moved.
    for (int i = 0; i < 3; ++i)
        AddUnit(100 * i, 100, 40, 20, QString("10.0.0.%1").arg(i + 1), 4);
    SetUpUtil();
    util.BranchFactory = &branches;
    util.CurrentBranch = &far;
    util.ArrangeCircular();
    for (const FakeNode* n : units.items) {
        EXPECT_EQ(n->left, 2);
        EXPECT_EQ(n->top, 10 - 10 + 2);
    }
}

TEST_F(ViewUtilTest, CircularGivesUpWhenNoPositionIsClear)
{
    // The centred computer covers the whole view: no unit can be placed.
    area.width = 60, area.height = 60;
    // Centred, the computer spans -72 to 127 on both axes and covers the 60 x 60 view. The search
    // has to end and leave the unit where it was.
    computer.width = 200, computer.height = 200;
    FakeNode& unit = AddUnit(33, 44, 10, 10, "10.0.0.1");
    SetUpUtil();
    util.ArrangeCircular();
    EXPECT_EQ(unit.left, 33);
    EXPECT_EQ(unit.top, 44);
}
