// The voice card of the time-slot editor: its stored chips, its channel
// switches and its GPI list.
#include "kova/tsa/TSA_Voice_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

// The argument is ignored: one class serves the voice cards of every slot.
std::unique_ptr<TTSA_Contribution_Card> MakeVoiceCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_Voice_Card>();
}

TTSA_Contribution_Voice_Card::~TTSA_Contribution_Voice_Card() = default; // the base leaves the chips

void TTSA_Contribution_Voice_Card::AdoptChip(TTSA_Chip* chip, int index)
{
    chip->SlotColor = CardColor;
    chip->SlotID = SlotID;
    // Slot 1 gives kind 81 and slot 6 gives 86.
    chip->OwnerKind = SlotID + 80;
    chip->TDMBusB = m_bus == 1;
    ClaimChip(chip, index);
}

bool TTSA_Contribution_Voice_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
    TTSA_Transport_Model* transport)
{
    const bool result = TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, 23, 51, 72);
    // Each slot owns 18 consecutive owner numbers: slot 1 has 0 to 17, slot 2 has 18 to 35, slot 6
    // has 90 to 107.
    const int low = (SlotID - 1) * 18;
    const TKova_Voice_Configuration* voice
        = unit && SlotID >= 1 && SlotID <= 6 ? unit->Model().GetVoiceConfiguration(SlotID) : nullptr;
    m_bus = voice ? voice->Bus.Bus : 0;
    CardColor = CardSlotColour(SlotID).value_or(Colors::Chip);
    ChannelEnabled = {true, true, true, true};

    const TTSA_Row row = Row();
    const TTSA_Slot_Map map = StoredMap(row);
    // Under the mask 0x1D only InUseBit may be set; an entry with another masked bit belongs to
    // something else. The owner's top bit is left out of the range test.
    const auto mine = [low](const TTSA_Slot_Entry& e) {
        return (e.Flags & 0x1D) == InUseBit && e.Owner < LineOneOwnerBase && (e.Owner & 0x7F) >= low
            && (e.Owner & 0x7F) <= low + 17;
    };
    int restored = 0;
    if (transport) {
        // The whole map is checked before the first chip is added, so a conflict never leaves a
        // half-restored card.
        bool conflict = false;
        for (int p = 0; p <= LastChipIndex && p < 32 && !conflict; ++p)
            conflict = mine(map[size_t(p)]) && transport->FindTimeSlot(p, row);
        if (conflict) {
            // The stored layout cannot be followed: fresh chips, and the operator is told.
            Note(ConflictText);
        } else {
            std::array<bool, 4> found{};
            for (int p = 0; p < 32; ++p) {
                const TTSA_Slot_Entry& e = map[size_t(p)];
                if (!mine(e))
                    continue;
                TTSA_Chip* chip = transport->AddTimeSlotAt(p, row);
                if (!chip)
                    break;
                // The running count is the chip index, so restored chips fill indexes from 0
                // without gaps wherever they stand in the row.
                AdoptChip(chip, restored);
                if (row == mTransmit) {
                    chip->GPI = EntryGpi(e);
                    if (GpiList.Exists)
                        GpiList.Select(EntryGpi(e));
                }
                // For slot 3, low is 36, so owner 38 gives n = 2, the third channel. Numbers 4 to
                // 17 keep their chip but are tied to no channel.
                const int n = (e.Owner & 0x7F) - low;
                chip->SlotIdentificationNumber = n;
                if (n >= 0 && n <= 3) {
                    chip->ChannelID = n;
                    chip->IdentifyChannels = true;
                    found[size_t(n)] = true;
                }
                ++restored;
            }
            // With nothing restored all four channels stay on, and AllocateSlots below then asks
            // for four fresh chips.
            if (restored > 0)
                ChannelEnabled = found;
        }
        transport->UpdateSlotGroups();
    }
    SetRequiredSlots(restored);
    m_countLabel = "[" + QByteArray::number(restored) + " TSA's]";
    if (restored == 0)
        AllocateSlots();
    SetChanged(false);
    Repaint();
    // False also when fresh chips were placed: only stored ones count.
    return result && restored > 0;
}

void TTSA_Contribution_Voice_Card::AllocateSlots()
{
    int n = 0;
    std::array<int, 4> block{-1, -1, -1, -1}; // the chip index of each enabled channel
    // Numbers the enabled channels without gaps: with the first and third on, block is {0, -1, 1,
    // -1} and n is 2.
    for (int c = 0; c < 4; ++c)
        if (ChannelEnabled[size_t(c)])
            block[size_t(c)] = n++;
    m_countLabel = "[" + QByteArray::number(n) + " TSA's]";
    // Only the count is compared, so a change that keeps the count is not noticed here. Callers
    // force the pass by setting RelayoutPending or by calling ReleaseSlots first.
    if ((n == RequiredSlots() && !RelayoutPending) || !Transport()) {
        Repaint();
        return;
    }
    // Stays at n even if the row has no room for every chip, so the upload's demand check still
    // sees the full need.
    SetRequiredSlots(n);
    RelayoutPending = false;
    TTSA_Transport_Model& view = *Transport();
    // Runs through all 32 indexes rather than stopping at n, so surplus chips are removed as well.
    for (int i = 0; i < 32; ++i) {
        if (i < n && !OwnChip(i)) {
            if (TTSA_Chip* chip = view.AddTimeSlot(Row()))
                AdoptChip(chip, i);
        } else if (i >= n && OwnChip(i)) {
            RemoveOwnChip(i);
        }
        TTSA_Chip* chip = OwnChip(i);
        if (!chip)
            continue;
        if (Row() == mTransmit && GpiList.Exists)
            chip->GPI = ChosenGpi(GpiList);
        for (int c = 0; c < 4; ++c)
            if (block[size_t(c)] == i) {
                chip->SlotIdentificationNumber = c;
                chip->ChannelID = c;
                chip->IdentifyChannels = true;
            }
    }
    view.UpdateSlotGroups();
    Repaint();
}

void TTSA_Contribution_Voice_Card::ReleaseSlots()
{
    ReleaseChips();
    SetRequiredSlots(0);
    if (Transport())
        Transport()->UpdateSlotGroups();
}

void TTSA_Contribution_Voice_Card::SwitchChannel(int channel, bool on)
{
    if (channel < 0 || channel > 3)
        return;
    ChannelEnabled[size_t(channel)] = on;
    // Releasing first sets the count to 0, so the remaining channels are placed afresh instead of
    // keeping chips that carried another channel.
    ReleaseSlots();
    AllocateSlots();
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_Voice_Card::GpiListChange()
{
    SetChanged(true);
    // A new GPI number leaves the chip count as it was; without this flag AllocateSlots would
    // return before renumbering.
    RelayoutPending = true;
    AllocateSlots();
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_Voice_Card::RevertCard() { RefreshOwnSlot(); }

} // namespace tsa
