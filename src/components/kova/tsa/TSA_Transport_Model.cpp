/*
 * Keeps the chips of two rows, each with 32 places, and derives from them the blocks, link lines
 * and reserved cells that a view draws. A place is only storage: a chip's Position says which time
 * slot it covers, and lookups search the places for it. Adding a chip sets no links, so
 * UpdateSlotGroups has to run before GetSlotGroup or UpdateLinkLines can see the new blocks.
 * AttachToMaster stores the reservations that the later handling of time slot 16 reads again. Chip
 * pointers point into the rows and hold until their place is reset.
 */
#include "kova/tsa/TSA_Transport_Model.h"

#include <algorithm>

namespace tsa {

void TTSA_Transport_Model::SetMaxE1T1Slots(int value)
{
    m_maxSlots = value;
    // Walks all 32 places, so a chip in a place beyond the new limit is updated too. With value
    // 24, chips at 25 to 30 are hidden, while 0 to 24 and 31 show.
    for (auto& row : m_rows)
        for (auto& chip : row)
            if (chip && chip->Position >= 0 && chip->Position <= 31)
                chip->Visible = !(chip->Position > value && chip->Position <= 30);
    if (Hooks.Repaint)
        Hooks.Repaint();
}

std::optional<TTSA_Color> CardSlotColour(int slot)
{
    switch (slot) {
    case 1: return Colors::Blue;
    case 2: return Colors::Red;
    case 3: return Colors::Green;
    case 4: return Colors::Purple;
    case 5: return Colors::LightGray;
    case 6: return Colors::Teal;
    default: return std::nullopt;
    }
}

std::optional<TTSA_Color> GroupColour(int group)
{
    static constexpr TTSA_Color colours[] = {Colors::Blue, Colors::Red, Colors::Green, Colors::Purple,
        Colors::LightGray, Colors::Teal, Colors::Yellow, Colors::Lime, Colors::Purple};
    // The bound matches the nine entries of the table; groups 3 and 8 share purple.
    if (group < 0 || group > 8)
        return std::nullopt;
    return colours[group];
}

TTSA_Card_Positions NoCardPositions()
{
    TTSA_Card_Positions table;
    table.fill(-1);
    return table;
}

int TTSA_Transport_Model::ChipTop(TTSA_Row row) const
{
    const int top = row == mTransmit ? 15 : 59;
    // This mode is tested before PreviewMode and wins when both are set: the transmit row is then
    // at 7, against 27 in a preview and 15 in the editor.
    if (CrossConnectionVisualisationMode)
        return top - 8;
    return PreviewMode ? top + 12 : top;
}

int TTSA_Transport_Model::NumbersTop() const
{
    if (CrossConnectionVisualisationMode)
        return 43 - 8;
    return PreviewMode ? 43 + 8 : 44;
}

// Left depends on the cell pitch of the current mode, so a mode change after this call leaves the
// chip at its old x until the position is set again.
void TTSA_Transport_Model::SetPosition(TTSA_Chip& chip, int value) const
{
    chip.Position = value;
    chip.Left = CellLeft(value);
    chip.InvalidDrop = false;
}

int TTSA_Transport_Model::EditedLine() const
{
    if (PreviewMode)
        return PreviewModeLineNumber;
    return Hooks.Line ? Hooks.Line() : 1;
}

bool TTSA_Transport_Model::IsTimeSlot16J41() const
{
    return Hooks.TS16Use && Hooks.TS16Use(EditedLine()) == 1;
}

void TTSA_Transport_Model::UpdateLinkLines(const TTSA_Card_Positions& transmit, const TTSA_Card_Positions& receive)
{
    for (int r = 0; r < 2; ++r) {
        const TTSA_Row row = TTSA_Row(r);
        const TTSA_Card_Positions& table = row == mTransmit ? transmit : receive;
        auto& lines = m_lines[size_t(r)];
        lines.clear();
        for (int i = 0; i <= m_maxSlots && i < Places; ++i) {
            const TTSA_Chip* chip = FindTimeSlot(i, row);
            if (!chip || chip->SlotID <= 0 || chip->Reserved)
                continue;
            // The block comes from the stored neighbour links, not from a fresh comparison of
            // owners. It holds only positions where a chip was found, so the lookups of its two
            // ends below cannot give null.
            const std::vector<int> block = GetSlotGroup(i, row);
            if (block.empty())
                continue;
            const TTSA_Chip* first = FindTimeSlot(block.front(), row);
            const TTSA_Chip* last = FindTimeSlot(block.back(), row);
            const int width = SlotWidth() - 2;
            // Middle between the left edge of the first chip and the right edge of the last. At
            // pitch 29, a block at 1 to 3 has Lefts 90 and 148 and width 27, which gives 90 + 85 /
            // 2 = 132.
            const int centre = first->Left + (last->Left + width - first->Left) / 2;
            // A chip whose card is not in the row has no line to draw.
            const int card = chip->SlotID <= 80 ? table[size_t(chip->SlotID)] : -1;
            if (card >= 0) {
                if (row == mTransmit)
                    lines.push_back({card + 140, 0, centre, UpperStripHeight});
                else
                    lines.push_back({centre, 0, card + 140, LowerStripHeight});
            }
            // Jumps to the end of the block so that it gets one line, not one for each chip; the
            // maximum keeps the loop from going backwards.
            i = std::max(i, block.back());
        }
    }
    if (Hooks.Repaint)
        Hooks.Repaint();
}

TTSA_Chip* TTSA_Transport_Model::Place(TTSA_Row row, int position, TTSA_Color color)
{
    // A row has the places 0 to MaxE1T1Slots only (25 on a T1 line, 22 with
    // AMI); with none of them free nothing is placed.
    auto& places = m_rows[size_t(row)];
    // The index found here is unrelated to the position: a chip for time slot 16 may land in place
    // 0. Two chips stacked at one position use up two places.
    for (int i = 0; i <= m_maxSlots && i < Places; ++i) {
        auto& place = places[size_t(i)];
        if (place)
            continue;
        place.emplace();
        SetPosition(*place, position);
        place->SlotColor = color;
        place->MaxE1T1Slots = m_maxSlots;
        place->PreviewMode = PreviewMode;
        return &*place;
    }
    return nullptr;
}

int TTSA_Transport_Model::PatternPosition(int index, int pattern)
{
    // The time slots of the four 384 kbit/s channels of G.735 (pattern 1)
    // and of its third and fourth channel (pattern 2), three at a time.
    static constexpr int First1[8] = {1, 17, 4, 20, 7, 23, 10, 26};
    static constexpr int First2[4] = {7, 23, 10, 26};
    if (index < 1)
        return -1;
    // Each group covers three channels. Index 5 in pattern 1 is group 1, which starts at 17, and
    // (5 - 1) % 3 = 1 gives position 18. Index 25 would be group 8, past the table, and ends in
    // -1.
    const int group = (index - 1) / 3;
    if (pattern == 1 && group < 8)
        return First1[group] + (index - 1) % 3;
    if (pattern == 2 && group < 4)
        return First2[group] + (index - 1) % 3;
    return -1;
}

TTSA_Chip* TTSA_Transport_Model::AddTimeSlotByPattern(TTSA_Row row, int index, int pattern)
{
    const int position = PatternPosition(index, pattern);
    return position < 0 ? nullptr : Place(row, position, Colors::Red);
}

TTSA_Chip* TTSA_Transport_Model::AddTimeSlot(TTSA_Row row)
{
    // The search may run over all positions, because a successful Place means at most MaxE1T1Slots
    // chips are in the searched places, so the lowest position they leave open cannot exceed that
    // limit.
    for (int position = 0; position < Places; ++position)
        if (IsPositionFree(position, row))
            return Place(row, position, Colors::Red);
    return nullptr;
}

TTSA_Chip* TTSA_Transport_Model::AddTimeSlotAt(int position, TTSA_Row row)
{
    return Place(row, position, Colors::Chip);
}

TTSA_Chip* TTSA_Transport_Model::FindTimeSlot(int position, TTSA_Row row)
{
    auto& places = m_rows[size_t(row)];
    for (int i = 0; i <= m_maxSlots && i < Places; ++i)
        if (places[size_t(i)] && places[size_t(i)]->Position == position)
            return &*places[size_t(i)];
    return nullptr;
}

const TTSA_Chip* TTSA_Transport_Model::FindTimeSlot(int position, TTSA_Row row) const
{
    // The search changes nothing; the cast only lets both overloads share it.
    return const_cast<TTSA_Transport_Model*>(this)->FindTimeSlot(position, row);
}

// Finds the chip by address, so a copy of it removes nothing. After a match the caller's pointer
// no longer refers to a chip. The neighbours are regrouped at once, since their links may still
// name the emptied position.
void TTSA_Transport_Model::RemoveTimeSlot(const TTSA_Chip* chip, TTSA_Row row)
{
    for (auto& place : m_rows[size_t(row)])
        if (place && &*place == chip)
            place.reset();
    UpdateSlotGroups();
}

// Counts empty places, not uncovered time slots: a J.41 reservation stacked on the plain one at 16
// lowers the result by two.
int TTSA_Transport_Model::CountFreeTimeSlots(TTSA_Row row) const
{
    int free = 0;
    for (int i = 0; i <= m_maxSlots && i < Places; ++i)
        free += m_rows[size_t(row)][size_t(i)] ? 0 : 1;
    return free;
}

const TTSA_Chip* TTSA_Transport_Model::GetTimeSlotByIndex(int index, TTSA_Row row) const
{
    if (index < 0 || index >= Places || !m_rows[size_t(row)][size_t(index)])
        return nullptr;
    return &*m_rows[size_t(row)][size_t(index)];
}

std::vector<int> TTSA_Transport_Model::GetSlotGroup(int position, TTSA_Row row) const
{
    std::vector<int> items;
    const TTSA_Chip* chip = FindTimeSlot(position, row);
    if (!chip)
        return items;
    int first = position;
    // Goes to the left end first, so any position within a block gives the same list.
    while (chip->LeftGroupID >= 0) {
        const TTSA_Chip* left = FindTimeSlot(chip->LeftGroupID, row);
        if (!left)
            break;
        first = chip->LeftGroupID;
        chip = left;
    }
    for (int p = first; p <= m_maxSlots && p < Places;) {
        const TTSA_Chip* c = FindTimeSlot(p, row);
        if (!c)
            break;
        items.push_back(p);
        // A missing right neighbour is -1 and ends the walk here; the comparison with p also
        // guarantees that each step moves to the right.
        if (c->RightGroupID <= p)
            break;
        p = c->RightGroupID;
    }
    return items;
}

std::vector<TTSA_Chip*> TTSA_Transport_Model::Chips(TTSA_Row row)
{
    std::vector<TTSA_Chip*> chips;
    for (auto& place : m_rows[size_t(row)])
        if (place)
            chips.push_back(&*place);
    return chips;
}

// Compares addresses, so a copy of a chip belongs to no row even when all its fields are equal.
std::optional<TTSA_Row> TTSA_Transport_Model::RowOf(const TTSA_Chip* chip) const
{
    for (int r = 0; r < 2; ++r)
        for (const auto& place : m_rows[size_t(r)])
            if (place && &*place == chip)
                return TTSA_Row(r);
    return std::nullopt;
}

void TTSA_Transport_Model::UpdateSlotGroups()
{
    for (int r = 0; r < 2; ++r) {
        const TTSA_Row row = TTSA_Row(r);
        for (int i = 0; i <= m_maxSlots && i < Places; ++i) {
            TTSA_Chip* chip = FindTimeSlot(i, row);
            if (!chip)
                continue;
            // Neighbours join when SlotID and Locked both agree; a locked and an unlocked chip of
            // one card form two blocks. Reserved chips share SlotID -1 and can link with each
            // other as well. Where chips are stacked, only the first in place order takes part.
            auto linked = [&](int at) {
                const TTSA_Chip* other = at >= 0 ? FindTimeSlot(at, row) : nullptr;
                return other && other->SlotID == chip->SlotID && other->Locked == chip->Locked;
            };
            chip->LeftGroupID = linked(i - 1) ? i - 1 : -1;
            chip->RightGroupID = linked(i + 1) ? i + 1 : -1;
        }
    }
    // Runs before the repaint so that link lines can be rebuilt first. A handler may call
    // UpdateLinkLines, which does not regroup; calling UpdateSlotGroups from it would recurse
    // without end.
    if (Hooks.SlotGroupsUpdated)
        Hooks.SlotGroupsUpdated();
    if (Hooks.Repaint)
        Hooks.Repaint();
}

std::vector<const TTSA_Chip*> TTSA_Transport_Model::Chips(TTSA_Row row) const
{
    std::vector<const TTSA_Chip*> chips;
    for (const auto& place : m_rows[size_t(row)])
        if (place)
            chips.push_back(&*place);
    return chips;
}

std::vector<int> InBandReservedCells(uint8_t cardType)
{
    if (cardType == 13 || cardType == 14)
        return {23, 24};
    if (cardType == 15 || cardType == 16)
        return {30, 31};
    return {};
}

void TTSA_Transport_Model::AttachToMaster(const TTSA_Reservations& reservations)
{
    m_reservations = reservations;
    // The geometry follows the mode: chips already placed move to their cells.
    for (auto& places : m_rows)
        for (auto& chip : places)
            if (chip)
                SetPosition(*chip, chip->Position);
    if (DisableLine2 || CrossConnectionVisualisationMode)
        return;
    auto reserve = [this](int position) {
        for (TTSA_Row row : {mTransmit, mReceive})
            if (TTSA_Chip* chip = AddTimeSlotAt(position, row)) {
                chip->SlotID = -1;
                chip->Reserved = true;
            }
    };
    if (reservations.ReserveSlot0)
        reserve(0);
    if (reservations.ReserveSlot16)
        reserve(16);
    // Comes after the plain reservation at 16, so the J.41 or CAS chip is stacked as the later
    // one.
    RefreshReservedSlots(reservations);
    if (!reservations.InbandTimeSlotsPresent)
        return;
    auto inband = [this](int position) {
        for (TTSA_Row row : {mTransmit, mReceive})
            if (TTSA_Chip* chip = AddTimeSlotAt(position, row)) {
                chip->SlotID = -1;
                chip->Reserved = true;
                chip->InBandReserved = true;
            }
    };
    for (int position : InBandReservedCells(CardType))
        inband(position);
    // New chips start visible, so the limit set earlier has to be applied to them again. With a
    // limit of 22 both cells 23 and 24 disappear; with 24 both stay.
    if (CardType == 13 || CardType == 14)
        for (auto& row : m_rows)
            for (auto& chip : row)
                if (chip && chip->Position > m_maxSlots && chip->Position <= 30)
                    chip->Visible = false;
}

void TTSA_Transport_Model::RefreshReservedSlots()
{
    // Works on a copy in which only the TS16 use is replaced by the current one; the other
    // reservation settings stay as they were attached.
    TTSA_Reservations reservations = m_reservations;
    const int use = Hooks.TS16Use ? Hooks.TS16Use(EditedLine()) : -1;
    // Without an E1/T1 configuration there is nothing to refresh.
    if (use < 0)
        return;
    reservations.TS16Use = uint8_t(use);
    RefreshReservedSlots(reservations);
}

void TTSA_Transport_Model::RefreshReservedSlots(const TTSA_Reservations& reservations)
{
    // Stored even when no card is present, before the early return.
    m_reservations.TS16Use = reservations.TS16Use;
    if (!reservations.CardPresent)
        return;
    // Every J.41 or CAS reservation at 16 goes, also one stacked on a
    // plain reservation; the plain one stays.
    for (auto& places : m_rows)
        for (auto& chip : places)
            if (chip && chip->Position == 16 && (chip->J41Reserved || chip->VoiceSignallingReserved))
                chip.reset();
    // Regroups after the removal, also when no new reservation follows, so that no neighbour keeps
    // a link to an emptied 16.
    UpdateSlotGroups();
    if (reservations.TS16Use != 1 && reservations.TS16Use != 2)
        return;
    for (TTSA_Row row : {mTransmit, mReceive})
        if (TTSA_Chip* chip = AddTimeSlotAt(16, row)) {
            chip->SlotID = -1;
            chip->Reserved = true;
            (reservations.TS16Use == 1 ? chip->J41Reserved : chip->VoiceSignallingReserved) = true;
        }
}

bool TTSA_Transport_Model::TakeJ41ReservationAt16(TTSA_Row row)
{
    auto& places = m_rows[size_t(row)];
    bool j41 = false;
    // This pass only looks. One chip at 16 that is not a reservation refuses the request before
    // anything is removed, and so does a row with just a plain or a CAS reservation there.
    for (const auto& chip : places) {
        if (!chip || chip->Position != 16)
            continue;
        if (!chip->Reserved)
            return false;
        j41 = j41 || chip->J41Reserved;
    }
    if (!j41)
        return false;
    for (auto& chip : places)
        if (chip && chip->Position == 16)
            chip.reset();
    UpdateSlotGroups();
    return true;
}

void TTSA_Transport_Model::RestoreReservationsAt16(TTSA_Row row)
{
    // The J.41 aux chip must be gone from 16 before this call, otherwise nothing is restored.
    if (!IsPositionFree(16, row))
        return;
    const auto reserve = [this, row](bool j41) {
        if (TTSA_Chip* chip = AddTimeSlotAt(16, row)) {
            chip->SlotID = -1;
            chip->Reserved = true;
            chip->J41Reserved = j41;
        }
    };
    // The plain chip goes first, so the J.41 one is drawn over it. The J.41 state is asked through
    // the hook, not taken from the stored TS16 use.
    if (m_reservations.ReserveSlot16)
        reserve(false);
    if (IsTimeSlot16J41())
        reserve(true);
    UpdateSlotGroups();
}

QByteArray BlockLabel(const TTSA_Chip& first, int blockLength, TTSA_Row row)
{
    const QByteArray id = QByteArray::number(first.SlotID);
    // Aux kinds 61 and 62 show their slot number only in the transmit row and with a SlotID other
    // than 0; otherwise they fall through to the fixed captions below. SlotID 12 gives "#12" for a
    // block of two and "Slot ID : 12" for three.
    const bool audioLike = (first.OwnerKind >= 1 && first.OwnerKind <= 6)
        || (row == mTransmit && (first.OwnerKind == 61 || first.OwnerKind == 62) && first.SlotID != 0);
    if (audioLike)
        return blockLength <= 2 ? "#" + id : "Slot ID : " + id;
    switch (first.OwnerKind) {
    case 7: return "IB Nx Tx";
    case 8: return "IB Pr Tx";
    case 9: return "IB Nx Rx";
    case 10: return "IB Pr Rx";
    case 20: return "X Read from Line " + QByteArray::number(first.LineNumber);
    case 30: return "X Write to Line " + QByteArray::number(first.LineNumber);
    case 40: return "Master";
    case 41: return "Slave";
    case 42: return "Current TSA";
    case 50: return "Drop And Insert";
    case 60: return "X.21";
    case 61: return "Aux 5 Ch";
    case 62: return "Aux 10 Ch";
    case 70: return "IP>E1 Bridge";
    default: return "??????";
    }
}

} // namespace tsa
