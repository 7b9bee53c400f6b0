// The X.21-over-IP card of the time-slot editor: its stored chips, the rate
// list, the GPI list and the follow timer.
#include "kova/tsa/TSA_X21_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

std::unique_ptr<TTSA_Contribution_Card> MakeX21Card(uint8_t)
{
    return std::make_unique<TTSA_Contribution_X21_Over_IP>();
}

TTSA_Contribution_X21_Over_IP::TTSA_Contribution_X21_Over_IP()
{
    CardColor = ChipColour;
    // The callback captures this, so the timer must not outlive the card; the destructor stops it.
    m_followTimer.OnTimer = [this] { FollowRate(); };
}

TTSA_Contribution_X21_Over_IP::~TTSA_Contribution_X21_Over_IP() { m_followTimer.Stop(); }

// Index i stands for i + 1 time slots of 64 Kbps: index 0 is 64 Kbps and index 31 is 2048 Kbps.
QByteArrayList TTSA_Contribution_X21_Over_IP::RateItems()
{
    QByteArrayList items;
    for (int i = 0; i < 32; ++i)
        items << QByteArray::number((i + 1) * 64) + " Kbps";
    return items;
}

int TTSA_Contribution_X21_Over_IP::RateIndex() const
{
    const TKova_E1T1_Configuration* e1 = LiveUnit() ? E1T1Configuration() : nullptr;
    // -1 means no live unit or no E1/T1 block. A stored index above 31 is read as 31, the last
    // list item.
    return e1 ? int(std::min<uint32_t>(e1t1::X21RateIndex(*e1), 31)) : -1;
}

bool TTSA_Contribution_X21_Over_IP::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, 56, 45, 74);
    int restored = 0;
    if (transport) {
        const TTSA_Row row = Row();
        const TTSA_Slot_Map map = StoredMap(row);
        // Both bits of 0x14 must be set: 0x15 matches, 0x10 alone does not. No slot is compared,
        // so every such entry of the row's map goes to this card.
        const auto isX21 = [](const TTSA_Slot_Entry& e) { return (e.Flags & 0x14) == 0x14; };
        bool conflict = false;
        // Looks for a conflict across the whole map before adding anything, so the stored layout
        // comes back without a clash or not at all.
        for (int p = 0; p < 32 && !conflict; ++p)
            conflict = isX21(map[size_t(p)]) && transport->FindTimeSlot(p, row);
        if (conflict) {
            Note(ConflictText);
        } else {
            for (int p = 0; p < 32; ++p) {
                const TTSA_Slot_Entry& e = map[size_t(p)];
                if (!isX21(e))
                    continue;
                TTSA_Chip* chip = transport->AddTimeSlotAt(p, row);
                if (!chip)
                    break;
                chip->SlotColor = ChipColour;
                chip->SlotID = SlotID;
                chip->OwnerKind = ckX21OverIP;
                chip->SlotIdentificationNumber = 0;
                if (row == mTransmit) {
                    chip->GPI = EntryGpi(e);
                    if (GpiList.Exists)
                        GpiList.Select(EntryGpi(e));
                }
                // Passes the old count as the chip index, then raises it.
                ClaimChip(chip, restored++);
            }
        }
        transport->UpdateSlotGroups();
    }
    SetRequiredSlots(restored);
    // A receive card follows until it owns the rate (no transmit twin).
    m_followTimer.Start();
    // When the mode was not allowed before, this stops the timer just started and resizes the card
    // to the stored rate, which can add chips to or remove them from those restored above.
    if (Contribution_Card_Mode == cmTransmit)
        SetAllowModeChange(true);
    SetChanged(false);
    Repaint();
    // Reports stored chips only, not those ApplySlots may have added.
    return restored > 0;
}

void TTSA_Contribution_X21_Over_IP::SetAllowModeChange(bool value)
{
    // A repeated value must not rebuild the list, as that would discard the operator's selection.
    if (value == AllowModeChange())
        return;
    TTSA_Contribution_Card::SetAllowModeChange(value);
    if (value) {
        RateList = TTSA_List{};
        RateList.Exists = true;
        RateList.Left = 56;
        RateList.Top = 16;
        RateList.Width = 74;
        RateList.Items = RateItems();
        const int index = RateIndex();
        RateList.Select(index);
        // Index 5 asks for 6 slots; an unknown rate (-1) still asks for one.
        SetRequiredSlots(std::max(0, index) + 1);
        m_followTimer.Stop();
        ApplySlots();
    } else {
        // Without its own list the card goes back to following the stored rate through the timer.
        RateList = TTSA_List{};
        m_followTimer.Start();
    }
    Repaint();
}

// Brings the chips in line with RequiredSlots and leaves the remaining ones in place: going from 3
// to 5 adds indexes 3 and 4, going back removes them. On a transmit card with a GPI list every
// chip also gets the chosen number.
void TTSA_Contribution_X21_Over_IP::ApplySlots()
{
    if (TTSA_Transport_Model* view = Transport()) {
        for (int i = 0; i < 32; ++i) {
            if (i < RequiredSlots() && !OwnChip(i)) {
                if (TTSA_Chip* chip = view->AddTimeSlot(Row())) {
                    chip->SlotColor = ChipColour;
                    chip->SlotID = SlotID;
                    chip->OwnerKind = ckX21OverIP;
                    chip->SlotIdentificationNumber = 0;
                    ClaimChip(chip, i);
                }
            } else if (i >= RequiredSlots() && OwnChip(i)) {
                RemoveOwnChip(i);
            }
            if (TTSA_Chip* chip = OwnChip(i); chip && Row() == mTransmit && GpiList.Exists)
                chip->GPI = ChosenGpi(GpiList);
        }
        view->UpdateSlotGroups();
    }
    Repaint();
}

void TTSA_Contribution_X21_Over_IP::StoreRate()
{
    // A card that only follows must not write the rate, and an empty selection has none to write.
    if (!AllowModeChange() || RateList.ItemIndex < 0)
        return;
    // Changes the block in the unit object only; nothing is committed here.
    if (TKova_E1T1_Configuration* e1 = LiveUnit() ? E1T1Configuration() : nullptr)
        e1t1::SetX21RateIndex(*e1, uint32_t(RateList.ItemIndex));
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_X21_Over_IP::RateListChange()
{
    SetChanged(true);
    SetSelected(true);
    // The count must be set before ApplySlots, which reads it to decide what to add or remove.
    SetRequiredSlots(std::max(0, RateList.ItemIndex) + 1);
    ApplySlots();
    StoreRate();
}

void TTSA_Contribution_X21_Over_IP::GpiListChange()
{
    SetChanged(true);
    ApplySlots();
    StoreRate();
    // Set here as well because StoreRate returns early on a card without a rate selection, and the
    // new GPI number is still an edit.
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_X21_Over_IP::FollowRate()
{
    if (RateList.Exists) {
        m_followTimer.Stop();
        return;
    }
    // The twin is looked up through the other row on every tick: once it is
    // gone this card owns the rate, and the master's mode pass gives it the list.
    const TTSA_Contribution_Mode other = Contribution_Card_Mode == cmTransmit ? cmReceive : cmTransmit;
    // Stopping here leaves the chips as they are until the list arrives.
    if (Master() && !Master()->HolderFor(other).HasCardWithSlotID(SlotID)) {
        m_followTimer.Stop();
        return;
    }
    const int index = RateIndex();
    // An unreadable rate leaves the chips alone, and a matching one avoids a needless relayout on
    // each tick. With 4 slots held and index 7 stored, the card grows to 8.
    if (index < 0 || index + 1 == RequiredSlots())
        return;
    SetRequiredSlots(index + 1);
    ApplySlots();
}

} // namespace tsa
