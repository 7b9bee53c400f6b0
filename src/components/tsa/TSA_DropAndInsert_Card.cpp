// The drop-and-insert card of the time-slot editor: its stored chips, the
// time slots of a new contribution, its group and its GPI list; and the
// group search it shares with the cross connection.
#include "tsa/TSA_DropAndInsert_Card.h"

#include "kova/Kova_Object.h"
#include "tsa/TSA_Holder.h"
#include "tsa/TSA_Master.h"

namespace tsa {

std::unique_ptr<TTSA_Contribution_Card> MakeDropAndInsertCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_Drop_And_Insert_Card>();
}

// With no unit, or no E1/T1 configuration in the other slot, the result is nullptr, which
// FindFreeGroupIn reads as no stored groups.
const TTSA_Slot_Map* OtherTransmitMap(TKova* unit, int transportCardSlotID, int line, bool alternate)
{
    if (!unit)
        return nullptr;
    const TKova_E1T1_Configuration* other = unit->Model().GetE1T1Configuration(transportCardSlotID == 8 ? 7 : 8);
    return other ? &other->SlotMaps[size_t(MapIndex(line, false, alternate))] : nullptr;
}

// Each pass tests the candidate against the stored entries and then against the chips, and a hit
// in either raises it by one. With group 0 stored and group 1 on a chip, the first pass moves 0 to
// 1 to 2, and the second moves nothing and returns 2. Another pass is needed after a move because
// a number raised by the chip test has not yet been compared with the stored entries.
int FindFreeGroupIn(const TTSA_Slot_Map* other, int line, const TTSA_Transport_Model* view, bool dropAndInsert)
{
    const int ownerFloor = line == 2 ? LineTwoOwnerBase : LineOneOwnerBase;
    const auto storedUses = [&](int g) {
        // The owner test also keeps empty entries, which read as group 0 with owner 0, from
        // occupying group 0.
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
    for (;;) {
        const int before = g;
        if (storedUses(g))
            ++g;
        if (chipsUse(g))
            ++g;
        // Stands before the comparison with the old value, so a search pushed past group 8 ends in
        // -1 and never returns 9.
        if (g >= 9)
            return -1;
        if (g == before)
            return g;
    }
}

TTSA_Contribution_Drop_And_Insert_Card::TTSA_Contribution_Drop_And_Insert_Card() { CardColor = TTSA_Color{0, 0, 0}; }

int TTSA_Contribution_Drop_And_Insert_Card::FindFreeGroup(int line) const
{
    // Without a master the primary set is searched.
    const bool alternate = Master() && Master()->GpiMode == gmAlternate;
    return FindFreeGroupIn(OtherTransmitMap(Unit(), TransportCardSlotID, line, alternate), line, Transport(), true);
}

// Copies the card's current colour and group into the chip, so CardColor and GroupID must be
// settled before the first call. The taken slot is the stored owner byte for a restored chip and
// the picked number for a new one.
void TTSA_Contribution_Drop_And_Insert_Card::FillChip(TTSA_Chip& chip, int takenSlot, int gpi) const
{
    chip.SlotColor = CardColor;
    chip.SlotID = SlotID;
    chip.OwnerKind = ckDropAndInsert;
    chip.DropAndInsert = true;
    chip.GroupNumber = GroupID;
    chip.SlotIdentificationNumber = takenSlot;
    chip.GPI = gpi;
}

// Stored entries are looked for first; only when the group has none is the operator asked. The
// conflict case still returns true, so the card stays with its note but without chips.
bool TTSA_Contribution_Drop_And_Insert_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, (TileWidth - 72) / 2, 51, 72);
    UsedSlotCount = 0;
    const TTSA_Slot_Map map = StoredMap(mTransmit);
    // An entry belongs to the card when both the in-use bit 0x10 and the drop-and-insert bit 0x08
    // are set and the group matches. Flags of 0x58 pass the bit test and carry GPI 2.
    const auto belongs = [this](const TTSA_Slot_Entry& e) {
        return (e.Flags & 0x18) == 0x18 && EntryGroup(e) == GroupID;
    };
    bool stored = false, conflict = false;
    // All positions are checked before a chip is placed, so a conflict at the last one cannot
    // leave half of the contribution in the view.
    for (int p = 0; p < 32 && !conflict; ++p)
        if (belongs(map[size_t(p)])) {
            stored = true;
            conflict = transport && transport->FindTimeSlot(p, mTransmit);
        }
    if (stored && conflict) {
        Note(ConflictText);
    } else if (stored && transport) {
        if (const auto colour = GroupColour(GroupID))
            CardColor = *colour;
        for (int p = 0; p < 32; ++p) {
            const TTSA_Slot_Entry& e = map[size_t(p)];
            if (!belongs(e))
                continue;
            // AddTimeSlotAt would stack a chip on an occupied position without complaint, which is
            // why the conflict scan has to come first.
            TTSA_Chip* chip = transport->AddTimeSlotAt(p, mTransmit);
            if (!chip)
                break;
            FillChip(*chip, e.Owner, EntryGpi(e));
            if (GpiList.Exists)
                GpiList.Select(EntryGpi(e));
            ClaimChip(chip, UsedSlotCount++);
        }
    } else if (!stored) {
        // A new contribution: the operator picks the opposite line's time slots.
        const TTSA_Slot_Pick pick = holder && holder->PickTimeSlots ? holder->PickTimeSlots(ckDropAndInsert)
                                                                    : TTSA_Slot_Pick{};
        const int count = std::clamp(pick.Count, 0, 31);
        if (count == 0)
            return false;
        // The search must run before the new chips are added, since they would count as users of
        // the group.
        GroupID = FindFreeGroup(master ? master->Line() : 1);
        if (GroupID < 0) {
            if (holder)
                holder->Inform(NoFreeGroupText);
            return false;
        }
        CardColor = GroupColour(GroupID).value_or(CardColor);
        // Tested before the first chip is placed, so a refusal leaves the transmit row as it was.
        if (!transport || transport->CountFreeTimeSlots(mTransmit) < count) {
            if (holder)
                holder->Inform(NotEnoughSlotsText);
            return false;
        }
        for (int i = 0; i < count; ++i)
            if (TTSA_Chip* chip = transport->AddTimeSlot(mTransmit)) {
                FillChip(*chip, std::clamp(pick.Slots[size_t(i)], 0, 31), 0);
                ClaimChip(chip, i);
            }
        UsedSlotCount = count;
    }
    // Newly placed chips have no neighbour links; this joins them into blocks.
    if (transport)
        transport->UpdateSlotGroups();
    SetRequiredSlots(OwnChipCount());
    SetChanged(false);
    Repaint();
    return true;
}

// Chips are matched by group and owner kind, so a cross-connection chip with the same number keeps
// its GPI.
void TTSA_Contribution_Drop_And_Insert_Card::GpiListChange()
{
    if (TTSA_Transport_Model* view = Transport())
        for (TTSA_Chip* chip : view->Chips(mTransmit))
            if (chip->GroupNumber == GroupID && chip->OwnerKind == ckDropAndInsert)
                chip->GPI = ChosenGpi(GpiList);
    if (Master())
        Master()->Changed = true;
    Repaint();
}

} // namespace tsa
