#pragma once
// Contribution card classes for the time-slot tests, registered in place of
// the real ones (TTSA_Card_Registration with MakeTestCard<Card>).
#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Chip.h"
#include "kova/tsa/TSA_Contribution_Card.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <cstdint>
#include <map>
#include <memory>

namespace tsa_test {

using namespace tsa;

template <class Card> std::unique_ptr<TTSA_Contribution_Card> MakeTestCard(uint8_t)
{
    return std::make_unique<Card>();
}

// Claims the chips its row's built map gives it: an audio or voice card
// those its owner numbers hold, a grouped card (cross connection,
// drop-and-insert, bridge) those of its group, every other kind none.
// Refuse makes its initialisation fail.
class TMappedTestCard : public TTSA_Contribution_Card {
public:
    static inline bool Refuse = false;
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override
    {
        TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
        if (Refuse)
            return false;
        if (!master || !transport)
            return true;
        const TTSA_Row row = TTSA_Row(Contribution_Card_Mode);
        const TTSA_Slot_Map map = master->StoredMap(row);
        auto& refs = row == mTransmit ? TransmitChips : ReceiveChips;
        const int cardSlot = IsVoiceKind(CardKind) ? CardKind - 80 : SlotID;
        for (int p = 0; p < 32; ++p) {
            const TTSA_Slot_Entry& e = map[size_t(p)];
            const bool mine = (IsAudioKind(CardKind) || IsVoiceKind(CardKind))
                ? GetTimeSlotKind(e, false) == ekChannel && e.Owner < LineOneOwnerBase
                    && PlainOwnerRange(cardSlot).Holds(e.Owner & 0x7F)
                : GroupID >= 0 && (e.Flags & InUseBit) && EntryGroup(e) == GroupID;
            if (!mine)
                continue;
            TTSA_Chip* chip = transport->AddTimeSlotAt(p, row);
            chip->SlotID = SlotID;
            chip->OwnerKind = CardKind;
            chip->GPI = EntryGpi(e);
            chip->TDMBusB = e.Flags & BusBBit;
            chip->GroupNumber = EntryGroup(e);
            chip->SlotIdentificationNumber = e.Owner < LineOneOwnerBase ? (e.Owner & 0x7F) - (cardSlot - 1) * 18
                : e.Owner - (e.Owner < LineTwoOwnerBase ? LineOneOwnerBase : LineTwoOwnerBase);
            chip->LineNumber = e.Owner < LineTwoOwnerBase ? 1 : 2;
            refs[size_t(p)] = RefOf(chip, row);
        }
        return true;
    }
};

// Asks for Demand time slots and claims none; Fails[slot] makes the
// configuring of the card in that slot fail.
class TDemandTestCard : public TTSA_Contribution_Card {
public:
    static inline int Demand = 0;
    static inline std::map<int, bool> Fails;
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override
    {
        TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
        SetRequiredSlots(Demand);
        return true;
    }
    bool ConfigureCard() override { return !Fails[SlotID]; }
};

} // namespace tsa_test
