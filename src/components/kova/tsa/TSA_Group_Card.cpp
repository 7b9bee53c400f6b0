// The shared part of the drop-and-insert and cross-connection cards: the
// group search, the stored entries, the pick of a new contribution and the
// GPI list.
#include "kova/tsa/TSA_Group_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

const TTSA_Slot_Map* OtherTransmitMap(TKova* unit, int transportCardSlotID, int line, bool alternate)
{
    if (!unit)
        return nullptr;
    // A card in slot 8 looks at slot 7 and any other slot looks at slot 8. The result points into
    // the unit's model, so it is only good while that configuration exists.
    const TKova_E1T1_Configuration* other = unit->Model().GetE1T1Configuration(transportCardSlotID == 8 ? 7 : 8);
    return other ? &other->SlotMaps[size_t(MapIndex(line, false, alternate))] : nullptr;
}

int FindFreeGroupIn(const TTSA_Slot_Map* other, int line, const TTSA_Transport_Model* view, bool dropAndInsert)
{
    const int ownerFloor = line == 2 ? LineTwoOwnerBase : LineOneOwnerBase;
    const auto storedUses = [&](int g) {
        if (other)
            for (const TTSA_Slot_Entry& e : *other)
                if (EntryGroup(e) == g && (e.Owner >= ownerFloor || (dropAndInsert && (e.Flags & DropAndInsertBit))))
                    return true;
        return false;
    };
    const auto chipsUse = [&](int g) {
        if (view)
            for (const TTSA_Chip* c : view->Chips(mTransmit))
                if (c->Position >= 0 && c->Position <= 31 && c->GroupNumber == g
                    && (c->CrossConnect || (dropAndInsert && c->DropAndInsert)))
                    return true;
        return false;
    };
    // A group in use moves the search on; it ends at the first pass that moves nothing.
    int g = 0;
    // Both sources are tested again after each move, because a group skipped for one may be used
    // by the other. With group 0 stored and group 1 on a chip, the first pass goes 0, 1, 2 and the
    // second moves nothing, so 2 is returned.
    for (;;) {
        const int before = g;
        if (storedUses(g))
            ++g;
        if (chipsUse(g))
            ++g;
        // One pass can step twice, so the limit is tested with >= rather than for exactly 9.
        if (g >= 9)
            return -1;
        if (g == before)
            return g;
    }
}

TTSA_Contribution_Group_Card::TTSA_Contribution_Group_Card() { CardColor = TTSA_Color{0, 0, 0}; }

bool TTSA_Contribution_Group_Card::InitialiseGroup(TTSA_Contribution_Holder* holder, TTSA_Master* master,
    TTSA_Transport_Model* transport, int maxPicks, const TTexts& texts)
{
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, (TileWidth - 72) / 2, 51, 72);
    UsedSlotCount = 0;
    SetChanged(false);
    const TStoredChips stored = RestoreStoredChips(
        transport, GpiList, [this](const TTSA_Slot_Entry& e) { return Belongs(e); },
        [this](TTSA_Chip& chip, const TTSA_Slot_Entry& e) {
            const auto [line, slot] = StoredSlot(e);
            FillChip(chip, line, slot, EntryGpi(e));
        },
        texts.Conflict);
    UsedSlotCount = stored.Placed;
    if (!stored.Stored) {
        // A new contribution: the operator picks its time slots.
        const TTSA_Slot_Pick pick = holder && holder->PickTimeSlots ? holder->PickTimeSlots(CardKind) : TTSA_Slot_Pick{};
        // Without a holder or pick hook the count is 0, and the card is refused without a message.
        // MaxPicks must not exceed the 32 entries of the pick.
        const int count = std::clamp(pick.Count, 0, maxPicks);
        if (count == 0)
            return false;
        GroupID = FindFreeGroup(master ? master->Line() : 1);
        const char* refusal = GroupID < 0 ? texts.NoFreeGroup : nullptr;
        if (GroupID >= 0) {
            CardColor = GroupColour(GroupID).value_or(CardColor);
            // The room is checked before the first chip is placed, so a refusal leaves the
            // transmit row as it was. A null transport is refused here too, which is what lets the
            // loop below use it unchecked.
            if (!transport || transport->CountFreeTimeSlots(mTransmit) < count)
                refusal = texts.NotEnoughSlots;
        }
        if (refusal) {
            if (holder)
                holder->Inform(refusal);
            return false;
        }
        const int line = pick.Line == 2 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            if (TTSA_Chip* chip = transport->AddTimeSlot(mTransmit)) {
                // Colour and group are settled by now. New chips start with GPI 0, and a slot
                // number outside 0-31 is pulled to the nearer end.
                FillChip(*chip, line, std::clamp(pick.Slots[size_t(i)], 0, 31), 0);
                ClaimChip(chip, i);
            }
        UsedSlotCount = count;
    }
    if (transport)
        transport->UpdateSlotGroups();
    SetRequiredSlots(OwnChipCount());
    Repaint();
    return true;
}

void TTSA_Contribution_Group_Card::GpiListChange() { ApplyGroupGpi(GpiList, ChipKind()); }

} // namespace tsa
