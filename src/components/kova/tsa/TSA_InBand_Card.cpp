// The in-band link card of the time-slot editor.
#include "kova/tsa/TSA_InBand_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

// Claims a single chip for a card and moves it to the place where the stored map holds the card's
// kind. The factory function ignores its argument, so CardKind has to be set on the object before
// InitialiseCard runs. That kind then decides the direction, the map and, through EntryFlags, the
// bits searched for.
std::unique_ptr<TTSA_Contribution_Card> MakeInBandCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_InBand_Card>();
}

QByteArray TTSA_Contribution_InBand_Card::CaptionOf(uint8_t kind)
{
    switch (kind) {
    case ckInBandNextTx: return "[ InBand Next Tx ]";
    case ckInBandPreviousTx: return "[ InBand Prev Tx ]";
    case ckInBandNextRx: return "[ InBand Next Rx ]";
    case ckInBandPreviousRx: return "[ InBand Prev Rx ]";
    default: return {};
    }
}

QByteArray TTSA_Contribution_InBand_Card::PictureOf(uint8_t kind)
{
    switch (kind) {
    case ckInBandNextTx: return "Inband Icon - Next Tx - 32x32.bmp";
    case ckInBandPreviousTx: return "Inband Icon - Prev Tx - 32x32.bmp";
    case ckInBandNextRx: return "Inband Icon - Next Rx - 32x32.bmp";
    case ckInBandPreviousRx: return "Inband Icon - Prev Rx - 32x32.bmp";
    default: return {};
    }
}

uint8_t TTSA_Contribution_InBand_Card::EntryFlags(uint8_t kind)
{
    // Kind 9 gives 0x30 + 0x20 * 2 = 0x70. Another kind gives 0, a pattern that would match every
    // entry if it were searched for.
    return IsInBandKind(kind) ? uint8_t(0x30 + 0x20 * (kind - ckInBandNextTx)) : 0;
}

bool TTSA_Contribution_InBand_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
    TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    if (!transport)
        return false;
    const TTSA_Row row = Row();
    TTSA_Chip* chip = transport->AddTimeSlot(row);
    if (!chip)
        return false; // the row is full
    chip->SlotColor = ChipColour;
    chip->SlotID = SlotID;
    chip->OwnerKind = CardKind;
    chip->SlotIdentificationNumber = 0;
    ClaimChip(chip, 0);
    // Its place comes from the line-1 primary map of its direction, whatever is edited.
    bool restored = false;
    const bool transmitKind = CardKind == ckInBandNextTx || CardKind == ckInBandPreviousTx;
    const bool receiveKind = CardKind == ckInBandNextRx || CardKind == ckInBandPreviousRx;
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    // A kind standing in the row of the other direction skips the search, and its chip stays where
    // AddTimeSlot put it.
    if (e1 && ((transmitKind && row == mTransmit) || (receiveKind && row == mReceive))) {
        const TTSA_Slot_Map& map = e1->SlotMaps[size_t(row == mTransmit ? miLine1PrimaryTx : miLine1PrimaryRx)];
        const uint8_t flags = EntryFlags(CardKind);
        // The first entry that has all the kind's bits and no chip on its place wins.
        for (int p = 0; p < 32; ++p)
            if ((map[size_t(p)].Flags & flags) == flags && !transport->FindTimeSlot(p, row)) {
                transport->SetPosition(*chip, p);
                restored = true;
                break;
            }
    }
    transport->UpdateSlotGroups();
    SetRequiredSlots(1);
    SetChanged(false);
    Repaint();
    // False here still leaves a card with its claimed chip and only says that no stored place was
    // taken; the early returns above leave without a chip.
    return restored;
}

} // namespace tsa
