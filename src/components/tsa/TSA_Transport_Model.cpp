/*
 * Keeps the chips of the transmit and receive rows, finds them by time-slot position and joins
 * neighbours into blocks. A place in the array and a chip's position are separate things: Place
 * fills the first empty place, whatever position the chip gets, and FindTimeSlot searches the
 * places for a position. UpdateSlotGroups writes the neighbour links that GetSlotGroup follows, so
 * it has to run after chips are added or their owner changes. AttachToMaster puts in the reserved
 * cells and leaves the one for time slot 16 to RefreshReservedSlots.
 */
#include "tsa/TSA_Transport_Model.h"

namespace tsa {

void TTSA_Transport_Model::SetMaxE1T1Slots(int value)
{
    m_maxSlots = value;
    for (auto& row : m_rows)
        for (auto& chip : row)
            if (chip && chip->Position >= 0 && chip->Position <= 31)
                chip->Visible = !(chip->Position > value && chip->Position <= 30);
}

// The rows are fixed arrays, so the returned pointer stays good while other chips come and go,
// until this place itself is emptied.
TTSA_Chip* TTSA_Transport_Model::Place(TTSA_Row row, int position, TTSA_Color color)
{
    for (auto& place : m_rows[size_t(row)]) {
        if (place)
            continue;
        place.emplace();
        place->Position = position;
        place->SlotColor = color;
        place->MaxE1T1Slots = m_maxSlots;
        return &*place;
    }
    return nullptr;
}

// With only positions 0 and 16 reserved, in places 0 and 1, the next chip gets position 1 and sits
// in place 2.
TTSA_Chip* TTSA_Transport_Model::AddTimeSlot(TTSA_Row row)
{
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
    // The cast does no harm because the other overload changes nothing; the result is handed out
    // as const again.
    return const_cast<TTSA_Transport_Model*>(this)->FindTimeSlot(position, row);
}

// The chip is matched by address, so an equal copy removes nothing. The caller's pointer must not
// be used afterwards, and the neighbours' links are rebuilt at once.
void TTSA_Transport_Model::RemoveTimeSlot(const TTSA_Chip* chip, TTSA_Row row)
{
    for (auto& place : m_rows[size_t(row)])
        if (place && &*place == chip)
            place.reset();
    UpdateSlotGroups();
}

// Counts empty places, not uncovered positions. With a maximum of 31 and chips at 0, 16 and 16,
// the result is 29, although 30 positions have no chip.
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

// Walks left to the start of the block and then collects to the right. For linked chips at 3, 4
// and 5, asking for 5 goes back to 3 and returns 3, 4, 5. A position without a chip gives an empty
// list.
std::vector<int> TTSA_Transport_Model::GetSlotGroup(int position, TTSA_Row row) const
{
    std::vector<int> items;
    const TTSA_Chip* chip = FindTimeSlot(position, row);
    if (!chip)
        return items;
    int first = position;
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
        // A missing right link is -1 and ends the block here; a link that does not lead forward
        // ends it too, so the loop cannot run in circles.
        if (c->RightGroupID <= p)
            break;
        p = c->RightGroupID;
    }
    return items;
}

void TTSA_Transport_Model::UpdateSlotGroups()
{
    for (int r = 0; r < 2; ++r) {
        const TTSA_Row row = TTSA_Row(r);
        for (int i = 0; i <= m_maxSlots && i < Places; ++i) {
            TTSA_Chip* chip = FindTimeSlot(i, row);
            if (!chip)
                continue;
            // Neighbours join only when both SlotID and Locked agree. Both links are written anew
            // for each chip found, so a link to a removed neighbour falls back to -1.
            auto linked = [&](int at) {
                const TTSA_Chip* other = at >= 0 ? FindTimeSlot(at, row) : nullptr;
                return other && other->SlotID == chip->SlotID && other->Locked == chip->Locked;
            };
            chip->LeftGroupID = linked(i - 1) ? i - 1 : -1;
            chip->RightGroupID = linked(i + 1) ? i + 1 : -1;
        }
    }
}

std::vector<const TTSA_Chip*> TTSA_Transport_Model::Chips(TTSA_Row row) const
{
    std::vector<const TTSA_Chip*> chips;
    for (const auto& place : m_rows[size_t(row)])
        if (place)
            chips.push_back(&*place);
    return chips;
}

void TTSA_Transport_Model::AttachToMaster(const TTSA_Reservations& reservations)
{
    if (DisableLine2)
        return;
    auto reserve = [this](int position) {
        for (TTSA_Row row : {mTransmit, mReceive})
            if (TTSA_Chip* chip = AddTimeSlotAt(position, row)) {
                // A chip starts with SlotID 0; -1 keeps the reserved cell from joining a block of
                // slot 0.
                chip->SlotID = -1;
                chip->Reserved = true;
            }
    };
    if (reservations.ReserveSlot0)
        reserve(0);
    if (reservations.ReserveSlot16)
        reserve(16);
    // Comes after the plain reservation, so a J.41 or CAS chip takes a later place and stacks on
    // top of it.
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
    if (CardType == 13 || CardType == 14) {
        inband(23);
        inband(24);
        // Chips start out visible, so the limit is applied again to those placed since
        // SetMaxE1T1Slots.
        for (auto& row : m_rows)
            for (auto& chip : row)
                if (chip && chip->Position > m_maxSlots && chip->Position <= 30)
                    chip->Visible = false;
    } else if (CardType == 15 || CardType == 16) {
        inband(30);
        inband(31);
    }
}

void TTSA_Transport_Model::RefreshReservedSlots(const TTSA_Reservations& reservations)
{
    // Without a card the existing time-slot-16 cells stay as they are.
    if (!reservations.CardPresent)
        return;
    // Every J.41 or CAS reservation at 16 goes, also one stacked on a
    // plain reservation; the plain one stays.
    for (auto& places : m_rows)
        for (auto& chip : places)
            if (chip && chip->Position == 16 && (chip->J41Reserved || chip->VoiceSignallingReserved))
                chip.reset();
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

QByteArray BlockLabel(const TTSA_Chip& first, int blockLength, TTSA_Row row)
{
    const QByteArray id = QByteArray::number(first.SlotID);
    // The kinds 61 and 62 are named by their slot only in the transmit row and only with a slot
    // other than 0; otherwise they reach their own captions in the switch.
    const bool audioLike = (first.OwnerKind >= 1 && first.OwnerKind <= 6)
        || (row == mTransmit && (first.OwnerKind == 61 || first.OwnerKind == 62) && first.SlotID != 0);
    // Short blocks get the short form: two time slots of slot 5 read "#5", three read "Slot ID :
    // 5".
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
