// Rules of the hierarchy: flash cycle, levels and navigation, which nodes
// are drawn, mouse routing and view switching.
#include "Hierarchy_Test_Support.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "Test_Environment.h"
#include "platform/Datagram_Batch.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// ---- Flash cycle ---------------------------------------------------------------------------

// Phase after each tick: the first change comes after H ticks, then phase 1
// lasts H ticks and phase 0 H - 1 ticks.
int ExpectedPhase(int half, int tick)
{
    // A rate above 500 gives a half cycle of 500 / 501 = 0, which means no flashing at all.
    if (half <= 0 || tick < half)
        return 0;
    // With a half cycle of 5 the period is 9. Tick 5 gives remainder 0 and so phase 1, tick 9
    // gives 4 and still phase 1, tick 10 gives 5 and so phase 0, and tick 14 starts over with
    // phase 1.
    const int period = 2 * half - 1;
    return (tick - half) % period < half ? 1 : 0;
}

TEST(FlashCycle, PhaseFollowsTheTickRate)
{
    // The rates give half cycles of 10, 5, 4, 2, 1, 0 and 0. With 1 the period is also 1, so phase
    // 1 begins at the first tick and stays; with 0 the phase does not leave 0.
    for (int rate : {50, 100, 125, 250, 500, 501, 1000}) {
        ScopedTickRate scoped(rate);
        const int half = 500 / rate;
        ProbeNode node;
        EXPECT_EQ(node.FlashPhase(), 0);
        for (int tick = 1; tick <= 60; ++tick) {
            node.Tick();
            ASSERT_EQ(node.FlashPhase(), ExpectedPhase(half, tick)) << "rate " << rate << " tick " << tick;
        }
    }
}

TEST(FlashCycle, HundredMillisecondsGivesFiveOnAndFourOff)
{
    ScopedTickRate scoped(100);
    ProbeNode node;
    QByteArray phases;
    for (int tick = 0; tick < 18; ++tick) {
        node.Tick();
        phases += char('0' + node.FlashPhase());
    }
    // Four ticks of 0, five of 1, four of 0 and five of 1. Written out in full, this checks the
    // cycle without relying on the formula above.
    EXPECT_EQ(phases, "000011111000011111");
}

TEST(FlashCycle, EachPhaseChangeAsksForOneRepaint)
{
    ScopedTickRate scoped(100);
    CountingNodes nodes;
    auto* node = new ProbeNode;
    std::unique_ptr<ProbeNode> owner(node);
    nodes.AddNode(node);
    // Adding a node may ask for a repaint of its own, so the count starts again here.
    nodes.Repaints = 0;
    for (int i = 0; i < 10; ++i)
        nodes.TimerTick();
    // Ten ticks at a half cycle of 5 hold two changes, at tick 5 and at tick 10. The ticks between
    // them must not cause a repaint.
    EXPECT_EQ(nodes.Repaints, 2); // to phase 1 and back to 0
}

// ---- Levels -----------------------------------------------------------------------------------

class LevelsTest : public ::testing::Test {
protected:
    // The temporary folders already exist at this point, so the next look-up of the data folder
    // finds them and not a folder remembered from an earlier test.
    LevelsTest() { ResetDataFolderCache(); }
    ~LevelsTest() override { ResetDataFolderCache(); }
    TempProgramFolders folders;
};

TEST_F(LevelsTest, DefaultIsOneLevelWithQuestionMarksOutside)
{
    CountingNodes nodes;
    nodes.LoadLevels();
    EXPECT_EQ(nodes.NumberOfLevels(), 1);
    EXPECT_EQ(nodes.CurrentLevel(), 1);
    // The question mark stands for a number outside the levels, while a level inside them that has
    // no name gives an empty text.
    EXPECT_EQ(nodes.GetLevelName(0), "?");
    EXPECT_EQ(nodes.GetLevelName(2), "?");
    EXPECT_EQ(nodes.GetLevelName(1), "");
}

TEST_F(LevelsTest, NamesComeFromViewLevelsIni)
{
    folders.WriteDataFile("ViewLevels.ini",
        "[ViewLevels]\r\nNumberOfLevels=3\r\nLevelName1=Site\r\nLevelName2=Region\r\nLevelName3=Country\r\n");
    CountingNodes nodes;
    nodes.LoadLevels();
    EXPECT_EQ(nodes.NumberOfLevels(), 3);
    // Loading starts the view at the highest level, not at level 1.
    EXPECT_EQ(nodes.CurrentLevel(), 3);
    EXPECT_EQ(nodes.GetLevelName(1), "Site");
    EXPECT_EQ(nodes.GetLevelName(3), "Country");
    EXPECT_EQ(nodes.GetLevelName(4), "?");
}

TEST_F(LevelsTest, MoreThanEightLevelsKeepEightNames)
{
    folders.WriteDataFile("ViewLevels.ini", "[ViewLevels]\r\nNumberOfLevels=10\r\nLevelName8=Eight\r\nLevelName9=Nine\r\n");
    CountingNodes nodes;
    nodes.LoadLevels();
    EXPECT_EQ(nodes.GetLevelName(8), "Eight");
    // Level 9 exists, since ten were asked for, but its name is not kept: the result is empty.
    // Level 11 is outside the count and gives the question mark.
    EXPECT_EQ(nodes.GetLevelName(9), "");
    EXPECT_EQ(nodes.GetLevelName(11), "?");
}

TEST(Levels, LevelChangeEventFiresOnChangesAndOnceForTheSameLevel)
{
    CountingNodes nodes;
    nodes.SetNumberOfLevels(3);
    int events = 0;
    nodes.OnLevelChange = [&] { ++events; };
    nodes.SetCurrentLevel(1); // equal to the start level 1, never fired: fires
    EXPECT_EQ(events, 1);
    // Level 1 has now been reported once, so setting it again stays silent.
    nodes.SetCurrentLevel(1);
    EXPECT_EQ(events, 1);
    nodes.SetCurrentLevel(2);
    EXPECT_EQ(events, 2);
}

TEST(Levels, LevelDownStopsAtZero)
{
    CountingNodes nodes;
    nodes.SetNumberOfLevels(2);
    nodes.SetCurrentLevel(2);
    EXPECT_TRUE(nodes.LevelDown());
    EXPECT_EQ(nodes.CurrentLevel(), 1);
    // The result says whether the new level is above 0, not whether anything moved: this call goes
    // from 1 to 0 and still returns false.
    EXPECT_FALSE(nodes.LevelDown());
    EXPECT_EQ(nodes.CurrentLevel(), 0);
    EXPECT_FALSE(nodes.LevelDown());
    EXPECT_EQ(nodes.CurrentLevel(), 0);
}

// ---- A three-level tree ---------------------------------------------------------------------------

// Country (3) > Region (2) > Site (1) > unit; a second country.
class TreeTest : public ::testing::Test {
protected:
    // Builds the tree from the top down, since each branch needs its parent to exist. The boxes do
    // not overlap, so a point chosen in a test hits one node. With the unit the host holds five
    // nodes, a number that later tests count on.
    TreeTest()
    {
        nodes.SetNumberOfLevels(3);
        nodes.SetCurrentLevel(3);
        factory.Init(&nodes);
        nodes.SetBranchFactory(&factory);
        country = Make(3, 1, nullptr, 0, 0);
        region = Make(2, 2, country, 0, 100);
        site = Make(1, 3, region, 0, 200);
        other = Make(3, 4, nullptr, 300, 0);
        unit = new ProbeNode(0, 300, 40, 20);
        units.emplace_back(unit);
        // The pointer and the id name the same branch: 3 is the id given to site above.
        unit->SetParentNode(site);
        unit->SetParentId(3);
        nodes.AddNode(unit);
    }
    // Clears the branches while the host still exists. The vector of probes is declared after the
    // host, so the probes are also freed before it.
    ~TreeTest() override { factory.ClearBranches(); }
    TBranchObj* Make(int level, int id, TBranchObj* parent, int left, int top)
    {
        TBranchObj* b = factory.CreateBranch(level);
        b->Init(&factory, level, "");
        b->SetNodeId(id);
        b->SetParentId(parent ? parent->NodeId() : 0);
        b->SetParentNode(parent);
        // Comes after Init, which sets a position of its own.
        b->SetPosition(left, top);
        return b;
    }
    // Returns the nodes in painting order, so the comparisons also check the order. Asking for the
    // plan has a side effect: it updates the marks of the nodes drawn in view, which tests read
    // afterwards and mouse events depend on.
    QList<THierarchical_Render*> Drawn()
    {
        QList<THierarchical_Render*> list;
        for (const auto& step : nodes.PaintPlan())
            if (step.Kind == THierarchy_Nodes::TPaintStep::Draw)
                list.append(step.Node);
        return list;
    }
    ScopedBranchUi ui;
    CountingNodes nodes;
    TBranch_Factory factory;
    std::vector<std::unique_ptr<ProbeNode>> units;
    TBranchObj* country;
    TBranchObj* region;
    TBranchObj* site;
    TBranchObj* other;
    ProbeNode* unit;
};

TEST_F(TreeTest, TopLevelShowsTheTopBranchesOnly)
{
    EXPECT_EQ(Drawn(), (QList<THierarchical_Render*> {country, other}));
    // The marks come from the plan made in the line before; without it they would not be up to
    // date.
    EXPECT_TRUE(country->DrawnInView());
    EXPECT_FALSE(region->DrawnInView());
}

TEST_F(TreeTest, NavigatingDownShowsTheChainAndTheChildren)
{
    // Making a branch current also moves the view to the level of that branch.
    nodes.SetCurrentBranch(region);
    EXPECT_EQ(nodes.CurrentLevel(), 2);
    // Chain from the top: country, region; then region's child site.
    EXPECT_EQ(Drawn(), (QList<THierarchical_Render*> {country, region, site}));
    EXPECT_TRUE(nodes.IsNodeInView(site));
    EXPECT_TRUE(nodes.IsNodeInView(country));
    // The unit belongs to site, and only the children of the current branch are shown.
    EXPECT_FALSE(nodes.IsNodeInView(unit));

    nodes.SetCurrentBranch(site);
    // The level-1 current branch is drawn once, after the links, not in the chain.
    EXPECT_EQ(Drawn(), (QList<THierarchical_Render*> {country, region, site, unit}));
    EXPECT_TRUE(nodes.IsNodeInView(unit));
}

TEST_F(TreeTest, LinksComeBeforeBoxesAndUseTheAnchorRules)
{
    nodes.SetCurrentBranch(site);
    // Offsets other than zero switch the link of site to the corner rule, while region keeps none
    // and shows the centre rule in the same plan.
    site->SetLineTargetX(30);
    site->SetLineTargetY(12);
    const auto plan = nodes.PaintPlan();
    // region's link from country's centre (no offsets).
    const auto regionLink = std::find_if(plan.begin(), plan.end(), [&](const auto& s) {
        return s.Kind == THierarchy_Nodes::TPaintStep::Link && s.Node == region;
    });
    ASSERT_NE(regionLink, plan.end());
    EXPECT_EQ(regionLink->X, country->Left() + country->Width() / 2);
    EXPECT_EQ(regionLink->Y, country->Top() + country->Height() / 2);
    // site's link from region's top-left corner (it has offsets).
    const auto siteLink = std::find_if(plan.begin(), plan.end(), [&](const auto& s) {
        return s.Kind == THierarchy_Nodes::TPaintStep::Link && s.Node == site;
    });
    ASSERT_NE(siteLink, plan.end());
    EXPECT_EQ(siteLink->X, region->Left());
    EXPECT_EQ(siteLink->Y, region->Top());
    int sx = 0, sy = 0;
    site->LinkStart(siteLink->X, siteLink->Y, sx, sy);
    // The plan passes on the bare corner and LinkStart adds the offsets: 0 + 30 = 30 and 100 + 12
    // = 112. Adding them in both places would shift the line twice.
    EXPECT_EQ(sx, region->Left() + 30);
    EXPECT_EQ(sy, region->Top() + 12);
    // The unit links to the current branch, and every link precedes the unit's box.
    const auto unitLink = std::find_if(plan.begin(), plan.end(), [&](const auto& s) {
        return s.Kind == THierarchy_Nodes::TPaintStep::Link && s.Node == unit;
    });
    ASSERT_NE(unitLink, plan.end());
    EXPECT_EQ(unitLink->LinkParent, site);
    const auto unitBox = std::find_if(plan.begin(), plan.end(), [&](const auto& s) {
        return s.Kind == THierarchy_Nodes::TPaintStep::Draw && s.Node == unit;
    });
    // Steps are painted in plan order, so a box covers the end of its line only if the link comes
    // first.
    EXPECT_LT(unitLink - plan.begin(), unitBox - plan.begin());
}

TEST_F(TreeTest, FlatModeLinksUnitsToTheRootAndLeavesBranchesOut)
{
    ProbeNode root(500, 500, 100, 80);
    // The root is named but not added as a node, so it serves as the anchor of the link and gets
    // no step of its own.
    nodes.SetRootNode(&root);
    // Zero levels switch the host to flat mode.
    nodes.SetNumberOfLevels(0);
    const auto plan = nodes.PaintPlan();
    for (const auto& step : plan)
        EXPECT_EQ(qobject_cast<TBranchObj*>(step.Node), nullptr);
    // One link and one box, both for the unit.
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan[0].Kind, THierarchy_Nodes::TPaintStep::Link);
    EXPECT_EQ(plan[0].LinkParent, &root);
    EXPECT_TRUE(unit->DrawnInView());
    EXPECT_FALSE(country->DrawnInView());
}

TEST_F(TreeTest, TopViewShowsTheComputerAndTheUnitsOfNoBranch)
{
    ProbeNode root(500, 10, 100, 100);
    // Here the computer is added as a node as well as named as root, which is why it is drawn too.
    nodes.AddNode(&root);
    nodes.SetRootNode(&root);
    // Has no parent, which is what makes it a unit of no branch.
    ProbeNode* top = new ProbeNode(20, 400, 60, 30);
    units.emplace_back(top);
    nodes.AddNode(top);
    // Links first (to the computer), then the top branches, the computer and the unit.
    const auto plan = nodes.PaintPlan();
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_EQ(plan[0].Kind, THierarchy_Nodes::TPaintStep::Link);
    EXPECT_EQ(plan[0].Node, top);
    EXPECT_EQ(plan[0].LinkParent, &root);
    EXPECT_EQ(Drawn(), (QList<THierarchical_Render*> {country, other, &root, top}));
    EXPECT_TRUE(nodes.IsNodeInView(top));
    EXPECT_TRUE(nodes.IsNodeInView(&root));
    EXPECT_FALSE(nodes.IsNodeInView(unit)); // it sits in a site
    // A press on the unit reaches it; it is not a branch, so the view stays.
    nodes.NodesMouseDown(mbLeft, 0, 30, 410);
    // The point (30, 410) lies inside the unit, which covers 20 to 80 across and 400 to 430 down.
    EXPECT_EQ(top->Downs, 1);
    EXPECT_EQ(nodes.CurrentBranch(), nullptr);
    // Below the top the unit of no branch is out of the view.
    nodes.SetCurrentBranch(region);
    EXPECT_FALSE(Drawn().contains(top));
    EXPECT_FALSE(nodes.IsNodeInView(top));
    // The computer is a local object and the host outlives it, so it is taken out first.
    nodes.RemoveNode(&root);
}

TEST(TopView, OneLevelWithoutBranchesShowsEveryUnit)
{
    CountingNodes nodes; // one level, the default
    ProbeNode root(500, 10, 100, 100);
    nodes.AddNode(&root);
    nodes.SetRootNode(&root);
    std::vector<std::unique_ptr<ProbeNode>> units;
    // The computer was added first and is also expected first; the units follow in the order they
    // are added.
    QList<THierarchical_Render*> expected {&root};
    for (int i = 0; i < 5; ++i) {
        // A width of 148 at a step of 150 leaves 2 pixels between neighbours, so no unit hides
        // another.
        units.push_back(std::make_unique<ProbeNode>(20 + 150 * i, 200, 148, 42));
        nodes.AddNode(units.back().get());
        expected.append(units.back().get());
    }
    QList<THierarchical_Render*> drawn;
    int links = 0;
    for (const auto& step : nodes.PaintPlan()) {
        if (step.Kind == THierarchy_Nodes::TPaintStep::Draw)
            drawn.append(step.Node);
        else if (step.LinkParent == &root)
            ++links;
    }
    EXPECT_EQ(drawn, expected);
    // One link for each unit and none for the computer, which cannot link to itself.
    EXPECT_EQ(links, 5);
    for (const auto& unit : units)
        EXPECT_TRUE(unit->DrawnInView());
    nodes.RemoveNode(&root);
}

TEST_F(TreeTest, LoadingPaintsNothing)
{
    nodes.SetLoading(true);
    // The tree has nodes that would be drawn, so the empty plan is due to the loading flag alone.
    EXPECT_TRUE(nodes.PaintPlan().isEmpty());
}

TEST_F(TreeTest, RemovingTheCurrentBranchMakesItsParentCurrent)
{
    nodes.SetCurrentBranch(site);
    // The factory refuses to delete a branch with children, so the unit has to be detached first.
    unit->SetParentNode(nullptr);
    ASSERT_TRUE(factory.DeleteBranch(site));
    EXPECT_EQ(nodes.CurrentBranch(), region);
    // The level follows the new current branch; staying at 1 would leave the view at a level that
    // does not fit region.
    EXPECT_EQ(nodes.CurrentLevel(), 2);
}

TEST_F(TreeTest, RemovingAnUnknownNodeReportsAndChangesNothing)
{
    QList<QByteArray> errors;
    nodes.OnErrorMessage = [&](const QByteArray& t) { errors.append(t); };
    ProbeNode stranger;
    // The count is taken beforehand, so the check shows that no other node was removed in place of
    // the unknown one.
    const int before = nodes.NodeCount();
    nodes.RemoveNode(&stranger);
    EXPECT_EQ(nodes.NodeCount(), before);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Internal error, could not find the object to delete it. Continuing execution..");
}

TEST_F(TreeTest, NodeFreedElsewhereLeavesTheArray)
{
    const int before = nodes.NodeCount();
    // The host is not told of this and has to notice the destruction by itself. The fixture's unit
    // pointer is invalid from here on.
    units.clear(); // frees the unit without RemoveNode
    EXPECT_EQ(nodes.NodeCount(), before - 1);
    nodes.PaintPlan(); // no freed node is touched
}

TEST_F(TreeTest, TickPassSkipsNodesRemovedOnTheWay)
{
    int ticked = 0;
    auto* first = new ProbeNode;
    auto* second = new ProbeNode;
    units.emplace_back(first);
    units.emplace_back(second);
    nodes.AddNode(first);
    nodes.AddNode(second);
    first->OnTick = [&] {
        ++ticked;
        // The unit stands before the ticking node in the array and the second probe after it. The
        // first removal shifts later entries down, the second takes away a node still due for its
        // tick, and the pass has to cope with both.
        nodes.RemoveNode(unit);
        nodes.RemoveNode(second);
    };
    second->OnTick = [&] { ++ticked; };
    nodes.TimerTick();
    EXPECT_EQ(ticked, 1);
    // Seven nodes less the two removed.
    EXPECT_EQ(nodes.NodeCount(), 5);
}

TEST_F(TreeTest, TheTickPassSendsItsDatagramsTogetherAtItsEnd)
{
    // Every node's sends of one pass join one batch, sent when the pass ends.
    bool batchedInPass = false;
    auto* node = new ProbeNode;
    units.emplace_back(node);
    nodes.AddNode(node);
    // The state is read inside the pass, since the batch is closed again by the time TimerTick
    // returns.
    node->OnTick = [&] { batchedInPass = platform::TDatagramBatch::IsOpen(); };
    EXPECT_FALSE(platform::TDatagramBatch::IsOpen());
    nodes.TimerTick();
    EXPECT_TRUE(batchedInPass);
    EXPECT_FALSE(platform::TDatagramBatch::IsOpen());
    // Nothing may be left waiting, or these datagrams would be held back until some later batch.
    EXPECT_EQ(platform::TDatagramBatch::Pending(), 0);
}

TEST_F(TreeTest, PressOnABranchMakesItCurrentAndRecordsHistory)
{
    QList<TBranchObj*> history;
    int statusBar = 0;
    nodes.OnRecordHistory = [&](TBranchObj* b) { history.append(b); };
    nodes.OnStatusBarRefresh = [&] { ++statusBar; };
    // Presses go to nodes in view, so a plan has to be made before the first one.
    nodes.PaintPlan();
    nodes.NodesMouseDown(mbLeft, 0, country->Left() + 5, country->Top() + 5);
    EXPECT_EQ(nodes.CurrentBranch(), country);
    EXPECT_EQ(statusBar, 1);
    EXPECT_EQ(history, QList<TBranchObj*> {country});
    EXPECT_TRUE(country->Selected());
    EXPECT_FALSE(other->Selected());
    // Nothing under the point: nothing happens.
    nodes.NodesMouseDown(mbLeft, 0, 2000, 2000);
    // Still the one entry from the first press; a press on empty ground adds none.
    EXPECT_EQ(history.size(), 1);
}

TEST_F(TreeTest, DoubleClickOnABranchAtTheCurrentLevelGoesDown)
{
    nodes.PaintPlan();
    // The double click carries no position and uses the last mouse position, so the move must come
    // first.
    nodes.NodesMouseMove(0, country->Left() + 5, country->Top() + 5);
    nodes.NodesMouseDown(mbLeft, 0, country->Left() + 5, country->Top() + 5);
    nodes.NodesDoubleClick();
    // The press made country current at level 3, and the double click takes the view one level
    // down from there.
    EXPECT_EQ(nodes.CurrentLevel(), 2);
    // A top-level current branch is not drawn below the top level: only its children.
    EXPECT_EQ(Drawn(), (QList<THierarchical_Render*> {region}));
}

TEST_F(TreeTest, RightClickBeepsOutsideDesignModeAndOpensTheMenuInIt)
{
    nodes.PaintPlan();
    nodes.NodesMouseDown(mbRight, 0, other->Left() + 5, other->Top() + 5);
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_EQ(ui.MenuFor, nullptr);
    // Outside design mode a right press still selects the branch, even though it only beeps.
    EXPECT_EQ(nodes.CurrentBranch(), other);

    factory.SetDesignMode(true);
    nodes.PaintPlan();
    nodes.NodesMouseDown(mbRight, 0, country->Left() + 5, country->Top() + 5);
    EXPECT_EQ(ui.MenuFor, country);
    // In design mode the menu opens for the branch under the mouse, while the current branch stays
    // as it was.
    EXPECT_EQ(nodes.CurrentBranch(), other);
}

TEST_F(TreeTest, DraggingNeedsDesignModeAndSkipsTheMoveAfterARightPress)
{
    SaveCounter saves;
    nodes.PaintPlan();
    const int left = country->Left();
    // Gives the host a starting point for the drag, since movement is measured from the last mouse
    // position.
    nodes.NodesMouseMove(0, left + 5, 5);
    nodes.NodesMouseDown(mbLeft, 0, left + 5, 5);
    nodes.NodesMouseMove(0, left + 15, 5);
    EXPECT_EQ(country->Left(), left); // not in design mode
    nodes.NodesMouseUp(mbLeft, 0, left + 15, 5);

    factory.SetDesignMode(true);
    nodes.PaintPlan();
    nodes.NodesMouseDown(mbLeft, 0, left + 15, 5);
    nodes.NodesMouseDown(mbRight, 0, left + 15, 5); // menu press: the next move is skipped
    // Skipped for moving, but the position is still remembered. The next move therefore shifts the
    // branch by 35 - 25 = 10 and not by the 20 since the press.
    nodes.NodesMouseMove(0, left + 25, 5);
    EXPECT_EQ(country->Left(), left);
    nodes.NodesMouseMove(0, left + 35, 5);
    EXPECT_EQ(country->Left(), left + 10);
    // One save for the one move that changed the position; the skipped move and the attempt
    // outside design mode add none.
    EXPECT_EQ(saves.Saves, 1);
}

TEST_F(TreeTest, ReleaseGoesToEveryDrawnNodeUnderThePoint)
{
    nodes.SetCurrentBranch(site);
    nodes.PaintPlan();
    // Selecting the branch may have asked for repaints already, so counting starts at the release.
    nodes.Repaints = 0;
    nodes.NodesMouseUp(mbLeft, 0, unit->Left() + 1, unit->Top() + 1);
    EXPECT_EQ(unit->Ups, 1);
    EXPECT_GE(nodes.Repaints, 1);
}

// ---- Views ------------------------------------------------------------------------------------------

// Two side-by-side nodes in flat mode (every node drawn); b can open a view.
class ViewsTest : public ::testing::Test {
protected:
    // The order of adding fixes the indexes that the tests use: 0 for the first node and 1 for the
    // second.
    ViewsTest()
    {
        nodes.SetNumberOfLevels(0);
        nodes.AddNode(&a);
        nodes.AddNode(&b);
        b.CanOpen = true;
    }
    CountingNodes nodes;
    // Both nodes are declared after the host and so are destroyed before it, while it can still
    // let go of them.
    ProbeNode a {0, 0};
    ProbeNode b {50, 0};
};

TEST_F(ViewsTest, ToggleOpensTheCurrentNodeAndClosesTheOpenOne)
{
    b.Current = true;
    nodes.ToggleView();
    EXPECT_TRUE(b.ViewOpen);
    EXPECT_EQ(b.Shows, 1);
    // The index is the place in the host's array, where the opened node is second.
    EXPECT_EQ(nodes.LastOpenedIndex(), 1);
    b.Busy = true;
    // The toggle would close the open view, but a busy node must not lose it. Once it is no longer
    // busy, the same call closes it.
    nodes.ToggleView();
    EXPECT_TRUE(b.ViewOpen); // busy: stays
    b.Busy = false;
    nodes.ToggleView();
    EXPECT_FALSE(b.ViewOpen);
}

TEST_F(ViewsTest, AnErrorWhileTogglingClosesEveryView)
{
    b.Current = true;
    b.ThrowOnOpen = true;
    // Earlier tests may have logged the same line, so only the increase counts.
    const int before = ConsoleLinesContaining("Opening or closing a view failed");
    nodes.ToggleView();
    // This node was not open, yet it is closed as well: after an error the host goes through all
    // nodes and does not rely on their flags.
    EXPECT_EQ(a.Closes, 1);
    EXPECT_EQ(b.Closes, 1);
    EXPECT_EQ(ConsoleLinesContaining("Opening or closing a view failed"), before + 1);
}

TEST_F(ViewsTest, DoubleClickOpensOrShowsTheViewUnderTheMouse)
{
    a.ViewOpen = true;
    nodes.PaintPlan();
    // The point is inside the second node, which covers 50 to 60 across. The first one has the
    // open view and must lose it.
    nodes.NodesMouseMove(0, 55, 5);
    nodes.NodesDoubleClick();
    EXPECT_EQ(a.Closes, 1);
    EXPECT_TRUE(b.ViewOpen);
    nodes.NodesDoubleClick();
    // Opening already shows the view once, so the second double click makes two.
    EXPECT_EQ(b.Shows, 2); // open already: brought up
}

TEST_F(ViewsTest, LastOpenedIndexFollowsRemovals)
{
    nodes.OpenNodeView(1);
    nodes.RemoveNode(&a);
    // The entry before the opened node is gone, so its index drops from 1 to 0. A stale 1 would
    // point past the end of the array.
    EXPECT_EQ(nodes.LastOpenedIndex(), 0);
    nodes.RemoveNode(&b);
    // With the opened node itself removed there is nothing to refer to, which is expressed as -1.
    EXPECT_EQ(nodes.LastOpenedIndex(), -1);
}

} // namespace
