#pragma once
// The cross connection of the time-slot editor, without its tile: time
// slots of line 1 or line 2 at the far end carried in time slots of the
// edited line. On the transmit row (kind 20, "retrieve", SlotID 20-29) the
// card owns the transmit chips of the connection, each naming its far-end
// line and time slot; on the receive row (kind 30, "write", SlotID 30-39)
// it only marks the connection and owns no time slots. A new connection
// takes at most 9 time slots; the entries carry the group
// (TSA_Group_Card.h).
#include "kova/tsa/TSA_Group_Card.h"

namespace tsa {

class TTSA_Contribution_CrossConnection_Card : public TTSA_Contribution_Group_Card {
public:
    static constexpr int MaxPicks = 9;
    static constexpr const char* RetrievePictureName = "Cross Connection Icon - Retreive - 32x32.bmp";
    static constexpr const char* WritePictureName = "Cross Connection Icon - Write - 32x32.bmp";
    static constexpr const char* ConflictText = ".:[ Brevanto tried to place timeslots of added cross connect as per "
                                                "stored TSA, but a conflict was found ]:.";
    static constexpr const char* NotEnoughSlotsText = "It is not possible to add the required cross connection slots "
                                                      "as the transmit side TSA does not have enough free slots.";
    static constexpr const char* NoFreeGroupText = "It is not possible to add the cross connection as all 9 drop and "
                                                   "insert / cross connection groups are already in use.";

    // Kind 30: complete at once, without chips. Kind 20: puts back the
    // stored entries of GroupID (a conflict shows the note and restores
    // none), or asks for the time slots of a new connection. False: nothing
    // picked, no free group or not enough free transmit slots (the holder
    // drops the card).
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Over the other card's primary transmit map whatever the set, and the
    // cross-connection chips of this view.
    int FindFreeGroup(int line) const override;

    // "[ X Retreive ]" on the transmit side, "[ X Write ]" on the receive side.
    QByteArray Caption() const override { return CardKind == ckCrossConnectRx ? "[ X Write ]" : "[ X Retreive ]"; }
    const char* CardPicture() const override
    {
        return CardKind == ckCrossConnectRx ? WritePictureName : RetrievePictureName;
    }
    const char* PictureStandIn() const override { return "X"; }

protected:
    bool Belongs(const TTSA_Slot_Entry& entry) const override;
    std::pair<int, int> StoredSlot(const TTSA_Slot_Entry& entry) const override;
    void FillChip(TTSA_Chip& chip, int line, int slot, int gpi) const override;

private:
    bool m_busB = false; // the E1/T1 card sits on TDM bus B
};

} // namespace tsa
