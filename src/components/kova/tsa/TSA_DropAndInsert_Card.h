#pragma once
// The drop-and-insert contribution of the time-slot editor (kind 50,
// transmit row only, SlotID 50-59), without its tile: time slots taken from
// the opposite line's receive side and inserted into the edited line's
// transmit side. Each chip names the time slot it takes; the entries carry
// the group (TSA_Group_Card.h).
#include "kova/tsa/TSA_Group_Card.h"

namespace tsa {

class TTSA_Contribution_Drop_And_Insert_Card : public TTSA_Contribution_Group_Card {
public:
    static constexpr const char* CardPictureName = "Drop And Insert - Tx - 32x32.bmp";
    static constexpr const char* ConflictText = ".:[ Brevanto tried to place timeslots of added D&I card as per stored "
                                                "TSA, but a conflict was found ]:.";
    static constexpr const char* NotEnoughSlotsText = "It is not possible to add the required drop and insert slots as "
                                                      "the Transmit side TSA does not have enough free slots.";
    static constexpr const char* NoFreeGroupText = "It is not possible to add the drop and insert as all 9 drop and "
                                                   "insert / cross connection groups are already in use.";

    // Puts back the stored entries of GroupID (a conflict shows the note
    // and restores none), or asks for the time slots of a new contribution.
    // False: nothing picked, no free group or not enough free transmit
    // slots (the holder then drops the card).
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Over the other card's transmit map of the current set, counting its
    // drop-and-insert entries, and this view's drop-and-insert and
    // cross-connection chips.
    int FindFreeGroup(int line) const override;
    const char* CardPicture() const override { return CardPictureName; }
    const char* PictureStandIn() const override { return "D/I"; }

protected:
    bool Belongs(const TTSA_Slot_Entry& entry) const override;
    std::pair<int, int> StoredSlot(const TTSA_Slot_Entry& entry) const override { return {0, entry.Owner}; }
    void FillChip(TTSA_Chip& chip, int line, int slot, int gpi) const override;
};

} // namespace tsa
