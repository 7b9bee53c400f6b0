// The drop-and-insert card of the time-slot editor.
#include "kova/tsa/TSA_DropAndInsert_Card.h"

#include "kova/tsa/TSA_Master.h"

namespace tsa {

std::unique_ptr<TTSA_Contribution_Card> MakeDropAndInsertCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_Drop_And_Insert_Card>();
}

int TTSA_Contribution_Drop_And_Insert_Card::FindFreeGroup(int line) const
{
    // Without a master the primary map is searched.
    const bool alternate = Master() && Master()->GpiMode == gmAlternate;
    return FindFreeGroupIn(OtherTransmitMap(Unit(), TransportCardSlotID, line, alternate), line, Transport(), true);
}

bool TTSA_Contribution_Drop_And_Insert_Card::Belongs(const TTSA_Slot_Entry& e) const
{
    // Both bits of 0x18 must be set: flags of 0x1A pass, while 0x08 or 0x10 alone does not.
    return (e.Flags & 0x18) == 0x18 && EntryGroup(e) == GroupID;
}

// The line argument is ignored, so the chip's LineNumber stays as it was.
void TTSA_Contribution_Drop_And_Insert_Card::FillChip(TTSA_Chip& chip, int, int slot, int gpi) const
{
    chip.SlotColor = CardColor;
    chip.SlotID = SlotID;
    chip.OwnerKind = ckDropAndInsert;
    chip.DropAndInsert = true;
    chip.GroupNumber = GroupID;
    chip.SlotIdentificationNumber = slot;
    chip.GPI = gpi;
}

bool TTSA_Contribution_Drop_And_Insert_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    // FindFreeGroup reads the unit, master and transport stored by this call, so it has to come
    // before the group is set up. The limit passed below is 31 where the cross connection passes
    // 9.
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    return InitialiseGroup(holder, master, transport, 31, {ConflictText, NotEnoughSlotsText, NoFreeGroupText});
}

} // namespace tsa
