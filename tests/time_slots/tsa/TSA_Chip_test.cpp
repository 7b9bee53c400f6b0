// The editor's transport view without a window: chip places, the G.735
// patterns, the cell grid a dragged chip snaps to, single and block drags,
// the J.41 swap at time slot 16, "Toggle Lock" and the link lines.
#include "kova/tsa/TSA_Chip.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

// An editor view (pitch 29) of an E1 line; the TS16 use of the edited line
// comes from Use, Changed counts the master's changed flag.
struct TEditView {
    TTSA_Transport_Model View;
    // The TS16Use hook reads this at each call, so a test can give the line another use after the
    // view is attached.
    int Use = 0;
    bool Changed = false;
    explicit TEditView(TTSA_Reservations reservations = NoReservations())
    {
        View.CardType = 7;
        View.Hooks.Line = [] { return 1; };
        // This hook and Changed hold the address of this object, so a TEditView must stay where it
        // was built: the hooks of a copy would still read and set the fields of the first one.
        View.Hooks.TS16Use = [this](int) { return Use; };
        View.Hooks.Changed = [this] { Changed = true; };
        // Set before the attach, so that a question about TS16 asked during it already gets the
        // answer that matches the reservations.
        Use = reservations.TS16Use;
        View.AttachToMaster(reservations);
    }
    static TTSA_Reservations NoReservations()
    {
        TTSA_Reservations r;
        r.ReserveSlot0 = false;
        r.ReserveSlot16 = false;
        return r;
    }
    // Puts a chip into the row as if the card with this id owned it; neighbouring chips with equal
    // ids form one block. The groups are recomputed here because the id is written only after the
    // model has placed the chip. The position must be one where AddTimeSlotAt gives a chip, since
    // the result is dereferenced at once.
    TTSA_Chip& Chip(int position, int slotId = 3, TTSA_Row row = mTransmit)
    {
        TTSA_Chip* chip = View.AddTimeSlotAt(position, row);
        chip->SlotID = slotId;
        chip->OwnerKind = slotId;
        View.UpdateSlotGroups();
        return *chip;
    }
    // Drags Chip by Dx pixels (after passing the start threshold downwards,
    // which leaves the target where it was) and drops it.
    void DragBy(TTSA_Chip& chip, int dx, bool shift = false)
    {
        TTSA_Chip_Drag drag(View);
        const int x = chip.Left + 5;
        // A failed ASSERT leaves only this helper, not the calling test, and it compiles only in a
        // function that returns void.
        ASSERT_TRUE(drag.Press(chip, x, 10, shift));
        drag.Move(x, 10 + 20); // past the threshold, still over its own cell
        drag.Move(x + dx, 10);
        drag.Release();
    }
    // Sorted, so that a test need not know the order in which the row keeps its chips. Reservation
    // chips count too, and two chips stacked on one cell give its position twice.
    std::vector<int> Positions(TTSA_Row row = mTransmit) const
    {
        std::vector<int> positions;
        for (const TTSA_Chip* chip : View.Chips(row))
            positions.push_back(chip->Position);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
};

TEST(TSAChips, AddTimeSlotTakesTheLowestFreePositionAndStopsWhenTheRowIsFull)
{
    TEditView e;
    for (int p : {0, 1, 3})
        e.Chip(p);
    TTSA_Chip* next = e.View.AddTimeSlot(mTransmit);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Position, 2);
    EXPECT_EQ(next->SlotColor, Colors::Red);
    // For position 2 this is 60 + 58 + 1 = 119.
    EXPECT_EQ(next->Left, 60 + 2 * 29 + 1);
    // Ends because a full row answers with a null pointer. The pattern call below is then refused
    // as well, although its index is a valid one.
    while (e.View.AddTimeSlot(mTransmit)) { }
    EXPECT_EQ(e.View.CountFreeTimeSlots(mTransmit), 0);
    EXPECT_EQ(e.View.AddTimeSlot(mTransmit), nullptr);
    EXPECT_EQ(e.View.AddTimeSlotByPattern(mTransmit, 1, 1), nullptr);
}

TEST(TSAChips, PatternsGiveTheG735Channels)
{
    // Pattern 1 answers for indexes 1 to 24 and pattern 2 for 1 to 12; the last rows step just
    // outside these bounds and to a third pattern. Neighbouring indexes can lie far apart on the
    // line: in pattern 1 index 3 is cell 3, but index 4 is cell 17.
    const std::vector<std::tuple<int, int, int>> cases = {
        // pattern, index, position
        {1, 1, 1}, {1, 3, 3}, {1, 4, 17}, {1, 6, 19}, {1, 7, 4}, {1, 12, 22}, {1, 13, 7}, {1, 18, 25},
        {1, 19, 10}, {1, 24, 28}, {2, 1, 7}, {2, 4, 23}, {2, 7, 10}, {2, 12, 28},
        // outside the table
        {1, 0, -1}, {1, 25, -1}, {2, 13, -1}, {3, 1, -1}};
    for (const auto& [pattern, index, position] : cases) {
        EXPECT_EQ(TTSA_Transport_Model::PatternPosition(index, pattern), position) << pattern << "/" << index;
        TEditView e;
        const TTSA_Chip* chip = e.View.AddTimeSlotByPattern(mReceive, index, pattern);
        // A refused index gives no chip, which counts as -1 here, so one comparison covers placed
        // and refused cases. The view is new for each case, so the cell asked for is free.
        EXPECT_EQ(chip ? chip->Position : -1, position);
        if (chip) {
            EXPECT_EQ(chip->SlotColor, Colors::Red);
        }
    }
}

TEST(TSAChips, RoundingGoesHalfToEven)
{
    // A tie goes to the even neighbour: 1.5 and 2.5 both give 2, where std::round would give 2 and
    // 3.
    const std::vector<std::pair<double, int>> cases = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.49, 2}, {2.51, 3}, {3.0, 3}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(TSAChips, AChipMovesOnlyAfterSixteenPixelsTheFirstTimeAndAtOnceLater)
{
    TEditView e;
    TTSA_Chip& chip = e.Chip(5);
    TTSA_Chip_Drag drag(e.View);
    const int x = chip.Left + 5;
    ASSERT_TRUE(drag.Press(chip, x, 10, false));
    drag.Move(x + 15, 10);
    // Only the threshold holds the chip here. By the grid rule of the next test 206 + 15 = 221,
    // 221 / 29 = 7.62 rounds to 8, and 8 * 29 + 3 = 235 is already the Left of cell 6.
    EXPECT_EQ(chip.Left, e.View.CellLeft(5));
    EXPECT_FALSE(e.Changed);
    drag.Move(x + 16, 10); // the threshold is passed: the chip follows at once
    EXPECT_EQ(chip.Left, e.View.CellLeft(6));
    drag.Move(x + 29, 10);
    EXPECT_EQ(drag.Target(), 6);
    // Set while the chip is still being dragged, before the drop.
    EXPECT_TRUE(e.Changed);
    drag.Release();
    EXPECT_EQ(chip.Position, 6);
    EXPECT_FALSE(chip.Selected);
    // The second drag needs no threshold: 15 pixels already cross the
    // snapping point of the next cell.
    TTSA_Chip_Drag again(e.View);
    // The second drag uses a new drag object, so the fact that the threshold was passed once has
    // to be kept outside it.
    const int x2 = chip.Left + 5;
    ASSERT_TRUE(again.Press(chip, x2, 10, false));
    again.Move(x2 + 15, 10);
    again.Release();
    EXPECT_EQ(chip.Position, 7);
}

TEST(TSAChips, ADraggedChipSnapsToTheCellGridAtEitherPitch)
{
    // pitch 29 (editor), 25 (preview-sized cross-connection view): every
    // cell's Left snaps to itself and its target is its own position.
    for (bool small : {false, true}) {
        TTSA_Transport_Model view;
        view.CrossConnectionVisualisationMode = small;
        const int pitch = view.SlotWidth();
        // Cell 0 has its Left at 61, and k is what 61 leaves over when divided by the pitch: 61 -
        // 2 * 29 = 3 and 61 - 2 * 25 = 11. Without it the rounded multiples of the pitch would
        // miss the cells.
        const int k = pitch == 29 ? 3 : 11;
        for (int p = 0; p <= 31; ++p) {
            const int left = view.CellLeft(p);
            EXPECT_EQ(RoundHalfEven(double(left) / pitch) * pitch + k, left) << pitch << " " << p;
            // For cell 0 this is 4 / 29 = 0.14 or 12 / 25 = 0.48, and each further cell adds
            // exactly 1. The small pitch thus stays just below the half that would round up to the
            // next cell.
            EXPECT_EQ(RoundHalfEven(double(left + k - 60) / pitch), p);
        }
    }
}

TEST(TSAChips, DropsOnOccupiedCellsReturnTheChip)
{
    struct TCase {
        const char* Name;
        std::vector<int> Others;
        int From, Dx;
        // The whole transmit row after the drop, the other chips included.
        std::vector<int> After;
    };
    const std::vector<TCase> cases = {
        {"free cell", {}, 4, 2 * 29, {6}},
        {"held cell", {6}, 4, 2 * 29, {4, 6}},
        {"past the last cell clamps to it", {}, 29, 10 * 29, {31}},
        {"before the first cell clamps to it", {}, 2, -10 * 29, {0}},
    };
    for (const TCase& c : cases) {
        TEditView e;
        // Id 4 against the 3 of the dragged chip, so the two belong to different cards.
        for (int p : c.Others)
            e.Chip(p, 4);
        TTSA_Chip& chip = e.Chip(c.From);
        e.DragBy(chip, c.Dx);
        // A target outside the row is clamped, 29 + 10 = 39 to 31 and 2 - 10 = -8 to 0, while a
        // drop on a held cell sends the chip back to where the drag began.
        EXPECT_EQ(e.Positions(), c.After) << c.Name;
        EXPECT_FALSE(chip.InvalidDrop) << c.Name;
        EXPECT_EQ(chip.Left, e.View.CellLeft(chip.Position)) << c.Name;
    }
}

TEST(TSAChips, LockedReservedAndPreviewChipsIgnoreDragsButSelectableOnesToggle)
{
    TEditView e;
    TTSA_Chip& locked = e.Chip(3);
    locked.Locked = true;
    TTSA_Chip& reserved = e.Chip(8, -1);
    reserved.Reserved = true;
    TTSA_Chip_Drag drag(e.View);
    // A false answer means that no drag has begun, so the caller has nothing to move or release.
    EXPECT_FALSE(drag.Press(locked, locked.Left + 2, 5, false));
    EXPECT_FALSE(drag.Press(reserved, reserved.Left + 2, 5, false));

    TTSA_Transport_Model preview;
    preview.PreviewMode = true;
    TTSA_Chip* pick = preview.AddTimeSlotAt(4, mTransmit);
    pick->PreviewMode = true;
    pick->Selectable = true;
    TTSA_Chip_Drag previewDrag(preview);
    // Here the false answer does not mean that nothing happened: the press starts no drag but
    // flips the selection.
    EXPECT_FALSE(previewDrag.Press(*pick, pick->Left + 2, 5, false));
    EXPECT_TRUE(pick->Selected);
    EXPECT_FALSE(previewDrag.Press(*pick, pick->Left + 2, 5, false));
    EXPECT_FALSE(pick->Selected);
}

TEST(TSAChips, BlockDragsMoveTheWholeBlockOrNothing)
{
    struct TCase {
        const char* Name;
        int Dx;
        std::vector<int> Stranger; // a chip of another card
        std::vector<int> After;    // positions of the block
    };
    const std::vector<TCase> cases = {
        {"two cells right", 2 * 29, {}, {12, 13, 14}},
        {"onto its own old cells", 29, {}, {11, 12, 13}},
        {"a stranger in the way", 2 * 29, {13}, {10, 11, 12}},
        {"past the last slot", 25 * 29, {}, {10, 11, 12}},
    };
    for (const TCase& c : cases) {
        TEditView e;
        // The block is checked against this slot count: 25 cells on it would need 35 to 37.
        e.View.SetMaxE1T1Slots(31);
        std::vector<TTSA_Chip*> block;
        for (int p : {10, 11, 12})
            block.push_back(&e.Chip(p, 2));
        for (int p : c.Stranger)
            e.Chip(p, 5);
        // The middle chip is held, so the target cells lie on both sides of it. With a stranger at
        // 13 the cells 12 and 14 are free, yet all three chips go back. Past the last slot the
        // block also goes back, unlike a single chip, which is clamped.
        e.DragBy(*block[1], c.Dx, true);
        std::vector<int> after;
        for (const TTSA_Chip* chip : block) {
            // Taken in the order of the block and not sorted, so chips that changed places among
            // themselves would fail too.
            after.push_back(chip->Position);
            EXPECT_FALSE(chip->InvalidDrop);
            EXPECT_EQ(chip->Left, e.View.CellLeft(chip->Position));
        }
        EXPECT_EQ(after, c.After) << c.Name;
    }
}

TEST(TSAChips, ToggleLockFlipsTheBlockAndSplitsItFromItsNeighbours)
{
    TEditView e;
    TTSA_Chip& a = e.Chip(4, 2);
    TTSA_Chip& b = e.Chip(5, 2);
    TTSA_Chip& c = e.Chip(6, 2);
    ToggleLock(e.View, b);
    EXPECT_TRUE(a.Locked && b.Locked && c.Locked);
    // One chip unlocked again: two blocks, two link lines.
    c.Locked = false;
    // Locked was written directly, so the groups are stale until this call. Neighbouring chips of
    // one card share a block only while their lock state is equal.
    e.View.UpdateSlotGroups();
    EXPECT_EQ(e.View.GetSlotGroup(4, mTransmit), (std::vector<int>{4, 5}));
    EXPECT_EQ(e.View.GetSlotGroup(6, mTransmit), (std::vector<int>{6}));
    TTSA_Card_Positions transmit = NoCardPositions();
    // The table is indexed by the slot id of the card, here 2.
    transmit[2] = 181;
    e.View.UpdateLinkLines(transmit, NoCardPositions());
    const auto& lines = e.View.LinkLines(mTransmit);
    ASSERT_EQ(lines.size(), 2u);
    const int width = 27;
    // The line ends at the middle of the block: from 177 to 206 + 27 = 233 that is 177 + 28 = 205.
    // The single chip below gives 235 + 13 = 248.
    EXPECT_EQ(lines[0], (TTSA_Link_Line{321, 0, a.Left + (b.Left + width - a.Left) / 2, 151}));
    EXPECT_EQ(lines[1], (TTSA_Link_Line{321, 0, c.Left + width / 2, 151}));
    // A locked block ignores drags.
    TTSA_Chip_Drag drag(e.View);
    EXPECT_FALSE(drag.Press(a, a.Left + 3, 5, true));
}

TEST(TSAChips, AJ41AuxChipTakesTimeSlot16AndTheReservationReturnsWhenItLeaves)
{
    TTSA_Reservations r = TEditView::NoReservations();
    r.TS16Use = 1;
    TEditView e(r);
    // TS16Use alone puts this reservation here, since ReserveSlot16 is off.
    ASSERT_TRUE(e.View.FindTimeSlot(16, mTransmit) && e.View.FindTimeSlot(16, mTransmit)->J41Reserved);
    ASSERT_TRUE(e.View.IsTimeSlot16J41());
    TTSA_Chip& aux = e.Chip(14, 61);
    aux.OwnerKind = 61;
    // Of the two chips only this one carries the mark, and only this one is let onto the reserved
    // cell.
    aux.J41AuxTimeSlot = true;
    TTSA_Chip& other = e.Chip(12, 3);

    e.DragBy(aux, 2 * 29);
    EXPECT_EQ(aux.Position, 16);
    EXPECT_EQ(e.View.FindTimeSlot(16, mTransmit), &aux);
    // The receive row keeps its reservation.
    EXPECT_TRUE(e.View.FindTimeSlot(16, mReceive)->J41Reserved);

    // Another chip cannot take the reservation's place.
    e.DragBy(aux, 3 * 29);
    EXPECT_EQ(aux.Position, 19);
    const TTSA_Chip* back = e.View.FindTimeSlot(16, mTransmit);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Reserved && back->J41Reserved);
    EXPECT_EQ(back->SlotID, -1);
    e.DragBy(other, 4 * 29);
    EXPECT_EQ(other.Position, 12);

    // On a line whose TS16 carries no J.41 data the cell stays free once
    // the aux chip has left it.
    e.Use = 0;
    // The reservation put back earlier still stands at 16 and gives way as before; the changed use
    // of the line shows only when the chip leaves again.
    e.DragBy(aux, -3 * 29);
    EXPECT_EQ(aux.Position, 16);
    e.DragBy(aux, 2 * 29);
    EXPECT_EQ(aux.Position, 18);
    EXPECT_EQ(e.View.FindTimeSlot(16, mTransmit), nullptr);
}

TEST(TSAChips, InBandReservationsOfAT1MasterCardHideTheCellsPastTheSlotCount)
{
    TTSA_Transport_Model view;
    view.CardType = 13;
    view.SetMaxE1T1Slots(24);
    TTSA_Reservations r;
    r.ReserveSlot16 = false;
    r.InbandTimeSlotsPresent = true;
    // Added before the attach, to see what the attach does to a chip that already lies past slot
    // 24.
    view.AddTimeSlotAt(27, mTransmit);
    view.AttachToMaster(r);
    for (TTSA_Row row : {mTransmit, mReceive})
        for (int p : {23, 24}) {
            const TTSA_Chip* chip = view.FindTimeSlot(p, row);
            ASSERT_NE(chip, nullptr);
            EXPECT_TRUE(chip->Reserved && chip->InBandReserved);
            EXPECT_EQ(chip->Left, 60 + p * 29 + 1);
        }
    // The front chip is the one added at 27: it stays in the row and is only hidden.
    EXPECT_FALSE(view.Chips(mTransmit).front()->Visible);
}

} // namespace
