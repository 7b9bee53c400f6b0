#pragma once
// What the drop-and-insert and the cross-connection cards share: a group
// number 0-8 that ties their entries together and picks the colour of
// their chips (GroupColour), their stored entries put back (or the
// conflict note when a cell is already taken), the time slots of a new
// contribution asked of the operator (the holder's PickTimeSlots), the
// group search over the other E1/T1 card and this view, and the GPI list.
//
// With all nine groups in use a new card is refused with a message: a card
// without chips would claim time slots that are never written.
#include "kova/tsa/TSA_Contribution_Card.h"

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

class TTSA_Contribution_Group_Card : public TTSA_Contribution_Card {
public:
    TTSA_Contribution_Group_Card();

    // The lowest free group for the edited line, or -1.
    virtual int FindFreeGroup(int line) const = 0;
    // Every chip of the card's kind and group on the transmit row takes the
    // chosen GPI; the editor is changed.
    void GpiListChange();

    TTSA_List GpiList;
    int UsedSlotCount = 0;
    // "Using n Timeslot(s)".
    QByteArray UsageText() const { return "Using " + QByteArray::number(UsedSlotCount) + " Timeslot(s)"; }
    // What the tile shows: the picture of the graphics folder, the short
    // name drawn without it, and a caption (none by default).
    virtual const char* CardPicture() const = 0;
    virtual const char* PictureStandIn() const = 0;
    virtual QByteArray Caption() const { return {}; }

protected:
    // The operator's messages of a card class.
    struct TTexts {
        const char* Conflict;
        const char* NotEnoughSlots;
        const char* NoFreeGroup;
    };
    // Puts back the stored transmit entries of GroupID, or asks for the
    // time slots of a new contribution (at most MaxPicks) and places them
    // at the lowest free transmit positions. False: nothing picked, no free
    // group or not enough free transmit slots.
    bool InitialiseGroup(TTSA_Contribution_Holder* holder, TTSA_Master* master, TTSA_Transport_Model* transport,
        int maxPicks, const TTexts& texts);
    // The card's entry of the stored transmit map.
    virtual bool Belongs(const TTSA_Slot_Entry& entry) const = 0;
    // The far-end line (0 for none) and time slot a stored entry names.
    virtual std::pair<int, int> StoredSlot(const TTSA_Slot_Entry& entry) const = 0;
    // Gives a chip of the card its fields.
    virtual void FillChip(TTSA_Chip& chip, int line, int slot, int gpi) const = 0;
    // The kind the chips carry.
    uint8_t ChipKind() const { return CardKind; }
};

} // namespace tsa
