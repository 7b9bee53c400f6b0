// Branches: worst-child state, acknowledgement, pictures, link placing, the
// menu commands and the factory's table.
#include "ui/hierarchy/Branch_Position_Adjust_Form.h"
#include "Hierarchy_Test_Support.h"
#include "base/Unit_Factory.h"
#include "Test_Environment.h"

#include <QFile>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Fixture with a two-level tree: top is a level 2 branch with id 1, and site a level 1 branch with
// id 2 below it. Tests hang units under site with UnitIn and then look at what reaches site and
// top. The parent is set twice, as an id and as a node pointer, and both have to name the same
// branch.
class BranchTest : public ::testing::Test {
protected:
    BranchTest()
    {
        // The members are built before this body runs, so the temporary folders are in place when
        // the cached data folder is dropped.
        ResetDataFolderCache();
        nodes.SetNumberOfLevels(2);
        factory.Init(&nodes);
        units.SetRenderEngine(&nodes);
        top = factory.CreateBranch(2);
        top->Init(&factory, 2, "");
        top->SetNodeId(1);
        site = factory.CreateBranch(1);
        site->Init(&factory, 1, "");
        site->SetNodeId(2);
        site->SetParentId(1);
        site->SetParentNode(top);
    }
    // Runs while all members still exist: units leave first because they point to a branch as
    // parent, then the branches go, and both factories still have the node host to work with. The
    // last reset keeps the temporary folder out of later tests.
    ~BranchTest() override
    {
        units.RemoveAllUnits();
        factory.ClearBranches();
        ResetDataFolderCache();
    }
    TAbstractQelUnit* UnitIn(TBranchObj* branch)
    {
        TAbstractQelUnit* u = units.CreateUnit(utKova);
        u->SetParentId(branch->NodeId());
        u->SetParentNode(branch);
        return u;
    }
    // The content cannot be decoded, so tests using this helper can only check what follows from
    // file names and not what is painted.
    void WritePicture(const QString& name) { folders.WriteDataFile("Graphics/" + name, "not really a jpeg"); }

    TempProgramFolders folders;
    ScopedBranchUi ui;
    CountingNodes nodes;
    TBranch_Factory factory;
    TUnit_Factory units;
    TBranchObj* top;
    TBranchObj* site;
};

TEST_F(BranchTest, StateIsTheWorstChildAndFollowsADeletion)
{
    TAbstractQelUnit* minor = UnitIn(site);
    TAbstractQelUnit* major = UnitIn(site);
    TAbstractQelUnit* normal = UnitIn(site);
    minor->SetAlarmState(5);
    major->SetAlarmState(6);
    normal->SetAlarmState(3);
    EXPECT_EQ(site->GetAlarmState(), 6);
    EXPECT_EQ(top->GetAlarmState(), 6);
    // No SetAlarmState call follows the deletion, so the branch has to drop the lost child from
    // its result by itself: of 5, 6 and 3 the worst left is 5, and top must follow through site.
    units.DeleteUnit(major);
    EXPECT_EQ(site->GetAlarmState(), 5);
    EXPECT_EQ(top->GetAlarmState(), 5);
    units.DeleteUnit(minor);
    EXPECT_EQ(site->GetAlarmState(), 3);
}

TEST_F(BranchTest, StatesCompareAsSignedBytes)
{
    ProbeNode child;
    // 0x85 is 133 unsigned but -123 signed. An unsigned comparison would let the child win over 3
    // and make site report 133.
    child.State = 0x85; // negative as a signed byte: lower than normal
    child.SetParentNode(site);
    nodes.AddNode(&child);
    site->SetAlarmState(3);
    EXPECT_EQ(site->GetAlarmState(), 3);
    nodes.RemoveNode(&child);
}

TEST_F(BranchTest, AcknowledgementWaitsForEveryAlarmedChild)
{
    TAbstractQelUnit* a = UnitIn(site);
    TAbstractQelUnit* b = UnitIn(site);
    a->SetAlarmState(7);
    b->SetAlarmState(6);
    EXPECT_FALSE(site->GetAlarmAcknowledged());
    a->SetAlarmAcknowledged(true);
    // One of two alarmed children is acknowledged, which is not enough: the flag of a branch needs
    // both.
    EXPECT_FALSE(site->GetAlarmAcknowledged());
    b->SetAlarmAcknowledged(true);
    EXPECT_TRUE(site->GetAlarmAcknowledged());
    EXPECT_TRUE(top->GetAlarmAcknowledged());
    // State 5 is lower than the old 7 but still counts as new. The flag of the other unit stays
    // set, so it is this one child that clears site and, through it, top.
    a->SetAlarmState(5); // a new alarm clears it up the chain
    EXPECT_FALSE(site->GetAlarmAcknowledged());
    EXPECT_FALSE(top->GetAlarmAcknowledged());
}

TEST_F(BranchTest, AParentLoopDoesNotRecurseWithoutEnd)
{
    top->SetParentNode(site); // site -> top -> site
    TAbstractQelUnit* u = UnitIn(site);
    u->SetAlarmState(7);
    EXPECT_EQ(site->GetAlarmState(), 7);
    // Acknowledgement travels up the same parent chain as the state, so it must also come to an
    // end in the loop. The collection below walks downwards and has to list site once.
    u->SetAlarmAcknowledged(true);
    QList<TBranchObj*> levelOne;
    top->CollectLevelOneBranches(levelOne);
    EXPECT_EQ(levelOne, QList<TBranchObj*> {site});
    // Opens the loop again so that the fixture's destructor clears an ordinary tree.
    top->SetParentNode(nullptr);
}

TEST_F(BranchTest, PictureChoiceByStateFlashAndSwitches)
{
    // Only two of the four pictures exist, so the checks can tell a picture of its own from the
    // standard one used in its place.
    WritePicture("Site_Standard.jpg");
    WritePicture("Site_Critical.jpg");
    site->SetStandardBitmapName("Site");
    ASSERT_TRUE(site->HasPicture());
    EXPECT_FALSE(site->PictureFiles()[TBranchObj::bpCritical].isEmpty());
    EXPECT_TRUE(site->PictureFiles()[TBranchObj::bpMinor].isEmpty()); // standard stands in
    TAbstractQelUnit* u = UnitIn(site);
    u->SetAlarmState(7);
    EXPECT_EQ(site->PictureToDraw(), TBranchObj::bpCritical);

    ScopedTickRate rate(100);
    // At a tick rate of 100 the half cycle is 500 / 100 = 5 ticks. The limit of 20 ends the loop
    // if the phase does not change, and the assertion after it then reports that.
    for (int i = 0; i < 20 && site->FlashPhase() == 0; ++i)
        site->Tick();
    ASSERT_EQ(site->FlashPhase(), 1);
    {
        ScopedFlash flash(true, true, true);
        // The standard picture appears only when three things meet: flash phase 1, the switch for
        // this state on, and the alarm not acknowledged. The two later checks take away the switch
        // and then the acknowledgement condition, with no tick between, so the phase is still 1.
        EXPECT_EQ(site->PictureToDraw(), TBranchObj::bpStandard);
    }
    {
        ScopedFlash flash(true, true, false);
        EXPECT_EQ(site->PictureToDraw(), TBranchObj::bpCritical);
    }
    u->SetAlarmAcknowledged(true);
    ScopedFlash flash(true, true, true);
    EXPECT_EQ(site->PictureToDraw(), TBranchObj::bpCritical);
}

TEST_F(BranchTest, PrefixWithoutStandardPictureGivesAPlainBox)
{
    WritePicture("Lonely_Minor.jpg");
    // A width other than the default is set first, so that the 100 x 50 below proves a reset and
    // not just an untouched size.
    site->SetWidth(300);
    site->SetStandardBitmapName("Lonely");
    EXPECT_FALSE(site->HasPicture());
    EXPECT_EQ(site->StandardBitmapName(), "Lonely");
    EXPECT_EQ(site->Width(), 100);
    EXPECT_EQ(site->Height(), 50);
}

TEST_F(BranchTest, PrefixesAreListedSortedWithAnEmptyEntryFirst)
{
    WritePicture("site_Standard.jpg");
    WritePicture("Building_STANDARD.jpg");
    // A prefix is listed only if its standard picture exists, so Zone with nothing but a minor
    // picture must stay out.
    WritePicture("Zone_Minor.jpg");
    const QStringList prefixes = TBranchObj::AvailablePicturePrefixes();
    // The name pattern ignores letter case.
    EXPECT_EQ(prefixes, (QStringList {"", "Building", "site"}));
    const auto available = TBranchObj::PicturesAvailable("site");
    // Index 0 is the standard picture and index 1 the minor one. The empty prefix gives four false
    // flags.
    EXPECT_TRUE(available[0]);
    EXPECT_FALSE(available[1]);
    EXPECT_EQ(TBranchObj::PicturesAvailable(""), (std::array<bool, 4> {}));
}

TEST_F(BranchTest, PlaceLineThenClickInTheParentSetsTheOffsets)
{
    top->SetPosition(100, 200);
    site->MenuPlaceLine();
    EXPECT_TRUE(site->LinePlacing());
    // The press goes to the parent, not to site, and is stored relative to the parent's corner:
    // 130 - 100 = 30 and 212 - 200 = 12. LinkStart adds the corner back and returns the clicked
    // point, so the line end moves along with the parent.
    top->MouseDown(mbLeft, 0, 130, 212);
    EXPECT_FALSE(site->LinePlacing());
    EXPECT_EQ(site->LineTargetX(), 30);
    EXPECT_EQ(site->LineTargetY(), 12);
    int sx = 0, sy = 0;
    site->LinkStart(top->Left(), top->Top(), sx, sy);
    EXPECT_EQ(sx, 130);
    EXPECT_EQ(sy, 212);

    top->MenuPlaceLine(); // no parent branch
    EXPECT_FALSE(top->LinePlacing());
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_EQ(ui.Messages.last(), "This object has no parent object in the hirearchy");
}

TEST_F(BranchTest, RenameNeedsTwoCharacters)
{
    SaveCounter saves;
    site->SetShortDescription("Old");
    ui.Input = "X";
    site->MenuRename();
    EXPECT_EQ(site->ShortDescription(), "Old");
    EXPECT_EQ(ui.Messages.last(), "Could not rename the object, please supply a name that is over 2 characters long!");
    ui.Input = "XY";
    site->MenuRename();
    EXPECT_EQ(site->ShortDescription(), "XY");
    // One save for two attempts: the refused name must not schedule any.
    EXPECT_EQ(saves.Saves, 1);
}

TEST_F(BranchTest, IPBaseAddressOnlyOnLevelOneAndValidated)
{
    top->MenuIPBaseAddress();
    EXPECT_EQ(ui.Messages.last(), "An IP Base address is only required for parent objects of Qel units");
    ui.Input = "10.1.2.0";
    site->MenuIPBaseAddress();
    EXPECT_TRUE(ui.Prompts.last().startsWith("The current IP base address is NOT SET."));
    EXPECT_EQ(site->IPBaseAddress(), "10.1.2.0");
    // 300 does not fit an address byte, so the input is refused and the earlier address stays.
    ui.Input = "300.1.2.0";
    site->MenuIPBaseAddress();
    EXPECT_EQ(site->IPBaseAddress(), "10.1.2.0");
    EXPECT_TRUE(ui.Messages.last().startsWith("IP Address input 300.1.2.0. "));
}

TEST_F(BranchTest, DeleteRefusesBranchesWithChildren)
{
    SaveCounter saves;
    top->MenuDelete();
    EXPECT_EQ(ui.Messages.last(), "This object has descendents, which must be deleted before it");
    EXPECT_EQ(factory.GetCount(), 2);
    // The factory refuses on its own too, so code that bypasses the menu cannot orphan children.
    EXPECT_FALSE(factory.DeleteBranch(top));
    ui.Answer = false;
    site->MenuDelete();
    EXPECT_EQ(factory.GetCount(), 2);
    ui.Answer = true;
    QList<TBranchObj*> forgotten;
    factory.OnBranchDeleting = [&](TBranchObj* b) { forgotten.append(b); };
    site->MenuDelete();
    EXPECT_EQ(factory.GetCount(), 1);
    // Only the number of entries is checked, since the recorded pointer belongs to a branch that
    // has been deleted.
    EXPECT_EQ(forgotten.size(), 1);
    EXPECT_EQ(saves.Saves, 1);
    EXPECT_EQ(factory.GetBranch(0), top);
    // The handler refers to a local list, and the fixture's destructor clears the remaining
    // branches after that list is gone.
    factory.OnBranchDeleting = nullptr;
}

TEST_F(BranchTest, FactoryTableIdsAndLimit)
{
    EXPECT_EQ(factory.NextBranchId(), 3);
    EXPECT_EQ(factory.FindBranchById(2), site);
    EXPECT_EQ(factory.FindBranchById(9), nullptr);
    // The position is a cursor into the table: the search skips top at index 0, finds site at
    // index 1 and leaves 2, where the next call goes on.
    int position = 0;
    EXPECT_EQ(factory.NextBranchAtLevel(1, position), site);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(factory.NextBranchAtLevel(1, position), nullptr);
    // The assertion also ends the loop, which would run forever if creation failed before the
    // limit.
    while (factory.GetCount() < TBranch_Factory::MaxBranches)
        ASSERT_NE(factory.CreateBranch(1), nullptr);
    EXPECT_EQ(factory.CreateBranch(1), nullptr);
    EXPECT_EQ(factory.GetCount(), 1000);
}

TEST_F(BranchTest, InitPlacesByLevel)
{
    TBranchObj* b = factory.CreateBranch(3);
    b->Init(&factory, 3, "");
    EXPECT_EQ(b->Top(), 210);
    // Left is only held to the range 0 to 699; Top is exact for the level.
    EXPECT_GE(b->Left(), 0);
    EXPECT_LT(b->Left(), 700);
    EXPECT_EQ(b->GetAlarmState(), 3);
    EXPECT_TRUE(b->Visible());
}

TEST_F(BranchTest, PositionDialogClampsAndMovesTheBranch)
{
    TBranch_Posiition_Adjust_Form form;
    site->SetPosition(-1000, 2500); // beyond the range: the range widens
    form.AttachBranch(site);
    EXPECT_EQ(form.sedTop->value(), 2500);
    form.Up();
    EXPECT_EQ(site->Top(), 2499);
    site->SetPosition(5, -1000);
    form.AttachBranch(site);
    // The position is already at the lower limit, so the step up must change nothing.
    form.Up();
    EXPECT_EQ(site->Top(), -1000);
    form.sedIncrement->setValue(5);
    form.Right();
    // The step is the increment: 5 + 5 = 10. After the detach the same button must leave the
    // branch alone.
    EXPECT_EQ(site->Left(), 10);
    form.DetachBranch();
    form.Right();
    EXPECT_EQ(site->Left(), 10);
}

} // namespace
