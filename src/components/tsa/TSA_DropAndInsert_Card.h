#pragma once
// The drop-and-insert contribution of the time-slot editor (kind 50,
// transmit row only, SlotID 50-59), without its tile: time slots taken from
// the opposite line's receive side and inserted into the edited line's
// transmit side. Its entries carry the group number 0-8 that ties them
// together and picks the colour of its chips (GroupColour).
//
// A card with stored entries of its group puts their chips back; a new one
// asks the operator for the time slots (the holder's PickTimeSlots) and
// takes the lowest group neither the other E1/T1 card's map nor this
// view's chips use. With all nine groups taken the card is refused: a card
// without chips would claim time slots that are never written.
//
// The group search is shared with the cross connection (FindFreeGroupIn).
#include "tsa/TSA_Contribution_Card.h"

namespace tsa {

// The transmit map of Line (1, 2) in the given set on the other E1/T1 card
// of the chassis (slot 7 for the card in slot 8, else slot 8); nullptr when
// that slot holds no E1/T1 card.
const TTSA_Slot_Map* OtherTransmitMap(TKova* unit, int transportCardSlotID, int line, bool alternate);

// The lowest group 0-8 used neither by entries of Other (the other card's
// transmit map; nullptr for none) nor by the transmit chips of View; -1
// when all nine are in use. An entry uses its group when its owner is a
// time slot of the edited line's range (192 up on line 1, 224 up on line 2);
// with DropAndInsert also when it has the drop-and-insert bit, and
// drop-and-insert chips count besides cross-connection chips.
int FindFreeGroupIn(const TTSA_Slot_Map* other, int line, const TTSA_Transport_Model* view, bool dropAndInsert);

class TTSA_Contribution_Drop_And_Insert_Card : public TTSA_Contribution_Card {
public:
    static constexpr const char* CardPictureName = "Drop And Insert - Tx - 32x32.bmp";
    static constexpr const char* ConflictText = ".:[ Brevanto tried to place timeslots of added D&I card as per stored "
                                                "TSA, but a conflict was found ]:.";
    static constexpr const char* NotEnoughSlotsText = "It is not possible to add the required drop and insert slots as "
                                                      "the Transmit side TSA does not have enough free slots.";
    static constexpr const char* NoFreeGroupText = "It is not possible to add the drop and insert as all 9 drop and "
                                                   "insert / cross connection groups are already in use.";

    TTSA_Contribution_Drop_And_Insert_Card();

    // Puts back the stored entries of GroupID (a conflict shows the note
    // and restores none), or asks for the time slots of a new contribution.
    // False: nothing picked, no free group or not enough free transmit
    // slots (the holder then drops the card).
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // The lowest free group for the edited line, or -1.
    int FindFreeGroup(int line) const;
    // Every drop-and-insert chip of the group takes the chosen GPI.
    void GpiListChange();

    TTSA_List GpiList;
    int UsedSlotCount = 0;
    // "Using n Timeslot(s)".
    QByteArray UsageText() const { return "Using " + QByteArray::number(UsedSlotCount) + " Timeslot(s)"; }

private:
    void FillChip(TTSA_Chip& chip, int takenSlot, int gpi) const;
};

} // namespace tsa
