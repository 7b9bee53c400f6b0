// The cross-connection card of the time-slot editor: its stored chips, the
// time slots of a new connection, its group and its GPI list.
#include "tsa/TSA_CrossConnect_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "tsa/TSA_DropAndInsert_Card.h"
#include "tsa/TSA_Holder.h"
#include "tsa/TSA_Master.h"

namespace tsa {

std::unique_ptr<TTSA_Contribution_Card> MakeCrossConnectCard(uint8_t)
{
    // The argument is ignored; the caller owns the new card.
    return std::make_unique<TTSA_Contribution_CrossConnection_Card>();
}

TTSA_Contribution_CrossConnection_Card::TTSA_Contribution_CrossConnection_Card() { CardColor = TTSA_Color{0, 0, 0}; }

int TTSA_Contribution_CrossConnection_Card::FindFreeGroup(int line) const
{
    // Searches the transmit map of the transport card for the given line; InitialiseCard takes a
    // negative answer to mean that no group is free.
    return FindFreeGroupIn(OtherTransmitMap(Unit(), TransportCardSlotID, line, false), line, Transport(), false);
}

void TTSA_Contribution_CrossConnection_Card::FillChip(TTSA_Chip& chip, int line, int farSlot, int gpi, bool busB) const
{
    // Copies CardColor and GroupID into the chip, so both must be settled before this is called.
    // The far-end time slot goes into SlotIdentificationNumber.
    chip.SlotColor = CardColor;
    chip.SlotID = SlotID;
    chip.OwnerKind = ckCrossConnectTx;
    chip.CrossConnect = true;
    chip.GroupNumber = GroupID;
    chip.LineNumber = line;
    chip.SlotIdentificationNumber = farSlot;
    chip.TDMBusB = busB;
    chip.GPI = gpi;
}

// Either restores the chips of a stored connection or asks the operator for a new one. False means
// a new connection was not made: nothing picked, no free group or too few free slots. A stored
// connection that conflicts still returns true, with a note and no chips.
bool TTSA_Contribution_CrossConnection_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    // Without an E1/T1 configuration the chips are marked as not on bus B.
    const bool busB = e1 && e1t1::Bus(*e1) == 1;
    // Made before the chips are restored, so that the stored GPI can be selected in it below.
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, (TileWidth - 72) / 2, 51, 72);
    UsedSlotCount = 0;
    SetChanged(false);
    // A receive card takes no time slots here, so it is done before the stored map is read.
    if (CardKind == ckCrossConnectRx) {
        Repaint();
        return true;
    }
    const TTSA_Slot_Map map = StoredMap(mTransmit);
    const auto belongs = [this](const TTSA_Slot_Entry& e) {
        return e.Owner >= LineOneOwnerBase && EntryGroup(e) == GroupID;
    };
    bool stored = false, conflict = false;
    // This first pass only looks, so a conflict at any position is found before a single chip has
    // been added.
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
            TTSA_Chip* chip = transport->AddTimeSlotAt(p, mTransmit);
            if (!chip)
                break;
            const bool lineOne = e.Owner < LineTwoOwnerBase;
            FillChip(*chip, lineOne ? 1 : 2, e.Owner - (lineOne ? LineOneOwnerBase : LineTwoOwnerBase), EntryGpi(e),
                busB);
            if (GpiList.Exists)
                GpiList.Select(EntryGpi(e));
            ClaimChip(chip, UsedSlotCount++);
        }
    } else if (!stored) {
        // A new connection: the operator picks up to 9 far-end time slots of one line.
        const TTSA_Slot_Pick pick = holder && holder->PickTimeSlots ? holder->PickTimeSlots(ckCrossConnectTx)
                                                                    : TTSA_Slot_Pick{};
        // The clamp also limits how far pick.Slots is read below. Without a holder or its callback
        // the pick is a default one.
        const int count = std::clamp(pick.Count, 0, MaxPicks);
        if (count == 0)
            return false;
        GroupID = FindFreeGroup(master ? master->Line() : 1);
        if (GroupID < 0) {
            if (holder)
                holder->Inform(NoFreeGroupText);
            return false;
        }
        CardColor = GroupColour(GroupID).value_or(CardColor);
        // Checked before the first chip is added, so a connection that does not fit leaves none
        // behind.
        if (!transport || transport->CountFreeTimeSlots(mTransmit) < count) {
            if (holder)
                holder->Inform(NotEnoughSlotsText);
            return false;
        }
        const int line = pick.Line == 2 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            if (TTSA_Chip* chip = transport->AddTimeSlot(mTransmit)) {
                // Far-end slots are forced into 0 to 31, so 40 would become 31; a new chip starts
                // with GPI 0.
                FillChip(*chip, line, std::clamp(pick.Slots[size_t(i)], 0, 31), 0, busB);
                ClaimChip(chip, i);
            }
        UsedSlotCount = count;
    }
    // Runs once, after the last chip of either path is in place.
    if (transport)
        transport->UpdateSlotGroups();
    SetRequiredSlots(OwnChipCount());
    Repaint();
    return true;
}

void TTSA_Contribution_CrossConnection_Card::GpiListChange()
{
    // Chips are found by group and owner kind, so the whole connection gets the chosen GPI.
    // Without a transport the master is still marked as changed.
    if (TTSA_Transport_Model* view = Transport())
        for (TTSA_Chip* chip : view->Chips(mTransmit))
            if (chip->GroupNumber == GroupID && chip->OwnerKind == ckCrossConnectTx)
                chip->GPI = ChosenGpi(GpiList);
    if (Master())
        Master()->Changed = true;
    Repaint();
}

} // namespace tsa
