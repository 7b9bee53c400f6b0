// The cross-connection card of the time-slot editor.
#include "kova/tsa/TSA_CrossConnect_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"

namespace tsa {

// Serves kinds 20 and 30 alike; InitialiseCard tells them apart by CardKind, which must be set by
// then.
std::unique_ptr<TTSA_Contribution_Card> MakeCrossConnectCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_CrossConnection_Card>();
}

int TTSA_Contribution_CrossConnection_Card::FindFreeGroup(int line) const
{
    return FindFreeGroupIn(OtherTransmitMap(Unit(), TransportCardSlotID, line, false), line, Transport(), false);
}

bool TTSA_Contribution_CrossConnection_Card::Belongs(const TTSA_Slot_Entry& e) const
{
    return e.Owner >= LineOneOwnerBase && EntryGroup(e) == GroupID;
}

std::pair<int, int> TTSA_Contribution_CrossConnection_Card::StoredSlot(const TTSA_Slot_Entry& e) const
{
    if (e.Owner < LineTwoOwnerBase)
        return {1, e.Owner - LineOneOwnerBase};
    return {2, e.Owner - LineTwoOwnerBase};
}

void TTSA_Contribution_CrossConnection_Card::FillChip(TTSA_Chip& chip, int line, int slot, int gpi) const
{
    chip.SlotColor = CardColor;
    chip.SlotID = SlotID;
    chip.OwnerKind = ckCrossConnectTx;
    chip.CrossConnect = true;
    chip.GroupNumber = GroupID;
    chip.LineNumber = line;
    chip.SlotIdentificationNumber = slot;
    chip.TDMBusB = m_busB;
    chip.GPI = gpi;
}

bool TTSA_Contribution_CrossConnection_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    // FillChip copies this flag into the chips, so it is set before InitialiseGroup runs; without
    // a configuration block it is false.
    m_busB = e1 && e1t1::Bus(*e1) == 1;
    if (CardKind == ckCrossConnectRx) {
        // The receive side marks the connection only.
        SetChanged(false);
        Repaint();
        // True keeps the card in the holder although it has claimed no chips.
        return true;
    }
    return InitialiseGroup(holder, master, transport, MaxPicks, {ConflictText, NotEnoughSlotsText, NoFreeGroupText});
}

} // namespace tsa
