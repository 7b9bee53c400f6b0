/*
 * Drags time-slot chips along their row and flips their locks. Press records the chip, its row and
 * its start cell, Move shows it at the snapped place and marks bad drops, and Release writes the
 * new position to the view or sends the chip back. Until the drop only the shown Left changes and
 * Position keeps the start cell, which the block moves and Cancel rely on. A set m_chip means that
 * a drag is running, and Move, Release and Cancel check that the view still holds the chip before
 * they touch it.
 */
#include "kova/tsa/TSA_Chip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tsa {

int RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest > 0.5)
        return int(floor) + 1;
    if (rest < 0.5)
        return int(floor);
    // Exactly half: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    return std::fmod(floor, 2.0) == 0.0 ? int(floor) : int(floor) + 1;
}

bool TTSA_Chip_Drag::Press(TTSA_Chip& chip, int x, int y, bool shift, bool doubleClick)
{
    // Selection toggles even when the drag is refused below. A drag that does start sets Selected
    // again, so the dragged chip is shown selected either way.
    if (chip.Selectable) {
        chip.Selected = !chip.Selected;
        if (m_view->Hooks.Repaint)
            m_view->Hooks.Repaint();
    }
    if (chip.PreviewMode || m_view->PreviewMode || doubleClick || Active() || chip.Locked || chip.Reserved)
        return false;
    const std::optional<TTSA_Row> row = m_view->RowOf(&chip);
    if (!row)
        return false;
    m_chip = &chip;
    m_row = *row;
    m_block = shift;
    m_waiting = chip.DragThreshold;
    m_pressX = x;
    m_pressY = y;
    m_grabOffset = x - chip.Left;
    m_trackedLeft = chip.Left;
    // The start cell comes from the shown Left. The target starts out equal to it, so a release
    // without any movement drops the chip on its own cell.
    m_origin = m_target = RoundHalfEven(double(chip.Left - TTSA_Transport_Model::BoundaryLeft) / m_view->SlotWidth());
    chip.Selected = true;
    if (m_view->Hooks.Repaint)
        m_view->Hooks.Repaint();
    return true;
}

int TTSA_Chip_Drag::Snap(int x)
{
    // Taking off the grab offset keeps the chip under the same point of the pointer.
    m_trackedLeft = std::clamp(x - m_grabOffset, TTSA_Transport_Model::BoundaryLeft, m_view->BounderyWidth());
    if (m_trackedLeft != m_chip->Left && m_view->Hooks.Changed)
        m_view->Hooks.Changed();
    const int pitch = m_view->SlotWidth();
    // At pitch 29 a tracked left of 100 is 3.45 cells, rounded to 3, and gives 3 * 29 + 3 = 90.
    return RoundHalfEven(double(m_trackedLeft) / pitch) * pitch + SnapOffset();
}

void TTSA_Chip_Drag::Move(int x, int y)
{
    if (!Active())
        return;
    if (!m_view->RowOf(m_chip)) {
        // The chip went while it was dragged.
        m_chip = nullptr;
        return;
    }
    if (m_waiting) {
        // Travel of 16 on either axis starts the drag: (15, 15) still waits, (16, 0) does not. The
        // chip's own flag is then cleared, so its later drags start at once.
        if (std::abs(x - m_pressX) < StartThreshold && std::abs(y - m_pressY) < StartThreshold)
            return;
        m_waiting = false;
        m_chip->DragThreshold = false;
    }
    const int snapped = Snap(x);
    if (m_block)
        MoveBlock(snapped);
    else
        MoveSingle(snapped);
    if (m_view->Hooks.Repaint)
        m_view->Hooks.Repaint();
}

void TTSA_Chip_Drag::MoveSingle(int snapped)
{
    const int pitch = m_view->SlotWidth();
    m_chip->Left = snapped;
    m_target = RoundHalfEven(double(snapped + SnapOffset() - TTSA_Transport_Model::BoundaryLeft) / pitch);
    // The chip still holds its start cell, so without this test it could be found there and block
    // its own return.
    if (m_target == m_origin) {
        m_chip->InvalidDrop = false;
        return;
    }
    const TTSA_Chip* there = m_view->FindTimeSlot(m_target, m_row);
    if (there && there->J41Reserved && m_chip->J41AuxTimeSlot)
        m_chip->InvalidDrop = false;
    else
        m_chip->InvalidDrop = there != nullptr;
}

// Looked up from the start cell, not the target, because the chips keep their positions during the
// drag. The result is empty when the pressed chip belongs to no group.
std::vector<TTSA_Chip*> TTSA_Chip_Drag::Block() const
{
    std::vector<TTSA_Chip*> chips;
    for (int position : m_view->GetSlotGroup(m_origin, m_row))
        if (TTSA_Chip* chip = m_view->FindTimeSlot(position, m_row))
            chips.push_back(chip);
    return chips;
}

void TTSA_Chip_Drag::MoveBlock(int snapped)
{
    const int pitch = m_view->SlotWidth();
    const int target = RoundHalfEven(double(snapped + SnapOffset() - TTSA_Transport_Model::BoundaryLeft) / pitch);
    const std::vector<TTSA_Chip*> block = Block();
    const int delta = target - m_origin;
    // The whole block is tested before any chip moves. On a return m_target keeps the last cell
    // that fitted, so a release drops the block where it is shown.
    for (const TTSA_Chip* chip : block)
        if (chip->Position + delta < 0 || chip->Position + delta > m_view->MaxE1T1Slots())
            return; // the block would leave the row: it stays where it is shown
    m_target = target;
    bool invalid = false;
    for (TTSA_Chip* chip : block) {
        chip->Left = m_view->CellLeft(chip->Position + delta);
        if (delta == 0)
            continue;
        const TTSA_Chip* there = m_view->FindTimeSlot(chip->Position + delta, m_row);
        // Cells held by the block itself do not count. A block at 5 to 7 moved by 1 covers 6 to 8,
        // and only a foreign chip at 8 makes the drop invalid.
        if (there && std::find(block.begin(), block.end(), there) == block.end())
            invalid = true;
    }
    // One blocked cell marks every chip, since the block drops or returns as a whole.
    for (TTSA_Chip* chip : block)
        chip->InvalidDrop = invalid;
}

void TTSA_Chip_Drag::Release()
{
    if (!Active())
        return;
    if (!m_view->RowOf(m_chip)) {
        m_chip = nullptr;
        return;
    }
    if (m_block)
        ReleaseBlock();
    else
        ReleaseSingle();
    if (m_chip) {
        m_chip->Selected = false;
        m_chip = nullptr;
    }
    // Done after the drop, since the moved chips may have joined or left a block.
    m_view->UpdateSlotGroups();
}

void TTSA_Chip_Drag::ReleaseSingle()
{
    TTSA_Chip& chip = *m_chip;
    if (chip.InvalidDrop) {
        m_view->SetPosition(chip, m_origin);
        return;
    }
    // The reservation must go before the chip is placed, or two chips would hold the same cell.
    if (const TTSA_Chip* there = m_view->FindTimeSlot(m_target, m_row);
        there && there != &chip && there->J41Reserved && chip.J41AuxTimeSlot)
        m_view->RemoveTimeSlot(there, m_row);
    m_view->SetPosition(chip, m_target);
    // Time slot 16 left free on a J.41 line gets its reservation back.
    if (m_origin == 16 && m_target != 16 && m_view->IsPositionFree(16, m_row) && m_view->IsTimeSlot16J41())
        if (TTSA_Chip* reservation = m_view->AddTimeSlotAt(16, m_row)) {
            reservation->SlotID = -1;
            reservation->Reserved = true;
            reservation->J41Reserved = true;
        }
}

void TTSA_Chip_Drag::ReleaseBlock()
{
    // Gathered before the first SetPosition, as the lookup by cell would give other chips once
    // some have moved. A single invalid chip makes delta 0 and sends all of them back.
    const std::vector<TTSA_Chip*> block = Block();
    const bool invalid = std::any_of(block.begin(), block.end(), [](const TTSA_Chip* c) { return c->InvalidDrop; });
    const int delta = invalid ? 0 : m_target - m_origin;
    for (TTSA_Chip* chip : block)
        m_view->SetPosition(*chip, chip->Position + delta);
    // The pressed chip is put back too when it had no block any more.
    if (std::find(block.begin(), block.end(), m_chip) == block.end())
        m_view->SetPosition(*m_chip, m_chip->Position);
}

void TTSA_Chip_Drag::Cancel()
{
    if (!Active())
        return;
    if (m_view->RowOf(m_chip)) {
        // Position has not changed since the press, so setting it to its own value puts the chips
        // back.
        if (m_block)
            for (TTSA_Chip* chip : Block())
                m_view->SetPosition(*chip, chip->Position);
        m_view->SetPosition(*m_chip, m_chip->Position);
        m_chip->Selected = false;
    }
    m_chip = nullptr;
    if (m_view->Hooks.Repaint)
        m_view->Hooks.Repaint();
}

void ToggleLock(TTSA_Transport_Model& view, TTSA_Chip& chip)
{
    const std::optional<TTSA_Row> row = view.RowOf(&chip);
    if (!row)
        return;
    // The members are collected before the first flip, so the regrouping inside the loop cannot
    // change who is flipped. A chip without a block is toggled alone.
    std::vector<TTSA_Chip*> block;
    for (int position : view.GetSlotGroup(chip.Position, *row))
        if (TTSA_Chip* member = view.FindTimeSlot(position, *row))
            block.push_back(member);
    if (block.empty())
        block.push_back(&chip);
    for (TTSA_Chip* member : block) {
        // Each chip flips its own state, so a block with mixed locks stays mixed.
        member->Locked = !member->Locked;
        view.UpdateSlotGroups();
    }
}

} // namespace tsa
