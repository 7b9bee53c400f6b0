// The aux data card of the time-slot editor: its groups by mode, its stored
// chips, the mode and GPI lists, the channel buttons and the mode timer.
#include "kova/tsa/TSA_Aux_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

// The kind argument goes unused: one class serves both aux kinds, and the differences between them
// are settled later through CardKind.
std::unique_ptr<TTSA_Contribution_Card> MakeAuxCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_Aux_Card>();
}

// The tick handler captures this, but the timer does not start until InitialiseCard, once the unit
// and transport are known.
TTSA_Contribution_Aux_Card::TTSA_Contribution_Aux_Card()
{
    CardColor = ChipColour;
    m_modeTimer.OnTimer = [this] { ModeTimerTick(); };
}

TTSA_Contribution_Aux_Card::~TTSA_Contribution_Aux_Card()
{
    // Stopped first, so that no tick can reach a card that is giving its chips back. ReleaseSlots
    // is called here although the base destructor also removes chips, because only ReleaseSlots
    // restores the J.41 reservation at 16.
    m_modeTimer.Stop();
    if (Transport())
        ReleaseSlots();
}

int TTSA_Contribution_Aux_Card::GroupCount(uint8_t kind, uint8_t auxMode)
{
    const bool enhanced = auxMode == 2;
    return kind == ckAux10Channel ? (enhanced ? 5 : 2) : (enhanced ? 3 : 1);
}

// The lowest matching slot wins when several aux cards are on the same bus.
int TTSA_Contribution_Aux_Card::OnBusAuxCardSlot(TKova& unit, uint8_t bus)
{
    for (int s = 1; s <= 6; ++s)
        if (const TKova_Aux_Configuration* aux = unit.Model().GetAuxConfiguration(s))
            if (aux->Bus.OnBus && aux->Bus.Bus == bus)
                return s;
    return 0;
}

// LiveUnit is asked first because E1T1Configuration tests the unit pointer only for null. This can
// run from the timer, after the unit has gone.
uint8_t TTSA_Contribution_Aux_Card::AuxMode() const
{
    const TKova_E1T1_Configuration* e1 = LiveUnit() ? E1T1Configuration() : nullptr;
    return e1 ? e1t1::AuxMode(*e1) : 0;
}

QByteArray TTSA_Contribution_Aux_Card::Caption() const
{
    const QByteArray used = "Using " + QByteArray::number(RequiredSlots()) + " Timeslots";
    return SlotID > 0 ? used + "   Slot: " + QByteArray::number(SlotID) : used;
}

QByteArray TTSA_Contribution_Aux_Card::CardPicture() const
{
    return CardKind == ckAux10Channel ? "Aux 10 Channel - 32 x 32.bmp" : "Aux 5 Channel - 32 x 32.bmp";
}

int TTSA_Contribution_Aux_Card::ChannelButtonLeft(int group) const
{
    if (!m_buttonsShown || group < 0 || group > 4)
        return -1;
    // Group 4 of the ten channel card lies at 35 + 80 = 115. The five channel card ends with group
    // 2 at 55 + 40 = 95, so its groups 3 and 4 give -1.
    if (CardKind == ckAux10Channel)
        return 35 + 20 * group;
    return group <= 2 ? 55 + 20 * group : -1;
}

QByteArray TTSA_Contribution_Aux_Card::ChannelHint(uint8_t kind, int group, bool on)
{
    static const char* const pairs[5] = {"1/2", "3/4", "5/6", "7/8", "9/10"};
    // Five channels make two pairs and a single, so group 2 of that kind is channel 5 alone. The
    // clamp keeps the array index within 0 to 4.
    const QByteArray channels = kind == ckAux5Channel && group == 2 ? "5" : pairs[std::clamp(group, 0, 4)];
    return QByteArray(on ? "Click to disable channel " : "Click to enable channel ") + channels;
}

// Marks the chip from the card's present state, so KnownAuxMode and SlotID must be up to date
// before a chip is set up. The channel group travels in SlotIdentificationNumber, and the GPI is
// set for the transmit row alone.
void TTSA_Contribution_Aux_Card::SetUpChip(TTSA_Chip* chip, int group) const
{
    const uint8_t mode = KnownAuxMode;
    chip->SlotColor = ChipColour;
    chip->SlotID = SlotID;
    chip->OwnerKind = CardKind;
    chip->SlotIdentificationNumber = group;
    chip->J41AuxTimeSlot = mode == 1;
    chip->EnhancedAuxModeTimeslot = mode == 2;
    if (Row() == mTransmit)
        chip->GPI = ChosenGpi(GpiList);
}

bool TTSA_Contribution_Aux_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
    TTSA_Transport_Model* transport)
{
    // Must come first: E1T1Configuration, StoredMap and Transport depend on the pointers stored
    // here.
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    const uint8_t bus = e1 ? e1t1::Bus(*e1) : 0;
    SlotID = unit ? OnBusAuxCardSlot(*unit, bus) : 0;
    // The features of the edited E1/T1 card (as its feature 20 is read).
    EnhancedModeSupported = unit && unit->HasFeature(TransportCardSlotID, 43);
    J41ModeSupported = unit && unit->HasFeature(TransportCardSlotID, 21);
    // Taken before chips are set up, which copy the mode from it, and before the timer starts, so
    // that the first tick does not see a change of mode.
    KnownAuxMode = AuxMode();
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, (TileWidth - 72) / 2, 51, 72);
    ChannelEnabled = {true, true, true, true, true};
    m_modeTimer.Start();

    // Without an aux card on this bus (SlotID 0: the combined aux channel of
    // an IP bridge, or an aux card on the other bus) the card claims its
    // time slots all the same; only its caption leaves out the slot.
    bool result = false;
    if (transport) {
        const TTSA_Row row = Row();
        const TTSA_Slot_Map map = StoredMap(row);
        // Both bits of 0x11 must be set: flags of 0x10 or 0x01 alone do not make an aux entry.
        const auto isAux = [](const TTSA_Slot_Entry& e) { return (e.Flags & 0x11) == 0x11; };
        // All stored places are tested before the first chip is added. One taken place gives up
        // the whole restore, so a card is never put back in part because of a conflict.
        bool conflict = false;
        for (int p = 0; p < 32 && !conflict; ++p)
            conflict = isAux(map[size_t(p)]) && transport->FindTimeSlot(p, row);
        int restored = 0;
        std::array<bool, 5> found{};
        if (!conflict) {
            for (int p = 0; p < 32; ++p) {
                const TTSA_Slot_Entry& e = map[size_t(p)];
                if (!isAux(e))
                    continue;
                TTSA_Chip* chip = transport->AddTimeSlot(row);
                if (!chip)
                    break; // the row is full: the card keeps what it has
                SetUpChip(chip, e.Owner);
                if ((e.Group & 0x80) && p == 16)
                    transport->TakeJ41ReservationAt16(row);
                // AddTimeSlot has chosen some place already. The chip moves to its stored place if
                // that is empty or already its own, and otherwise stays where it was added.
                if (const TTSA_Chip* at = transport->FindTimeSlot(p, row); !at || at == chip)
                    transport->SetPosition(*chip, p);
                if (row == mTransmit) {
                    // Replaces the GPI that SetUpChip took from the list, and then brings the list
                    // into line with the stored one.
                    chip->GPI = EntryGpi(e);
                    if (GpiList.Exists)
                        GpiList.Select(EntryGpi(e));
                }
                if (e.Owner <= 4)
                    found[e.Owner] = true;
                // Restored chips are claimed at 0, 1, 2 and so on without gaps, as AllocateSlots
                // expects when it compares indexes with the wanted count.
                ClaimChip(chip, restored);
                ++restored;
                result = true;
            }
        }
        // A group without a stored chip was off: owners 0 and 3 leave groups 0 and 3 on and the
        // rest off. With nothing restored, all groups stay on.
        if (restored > 0)
            for (int k = 0; k < 5; ++k)
                ChannelEnabled[size_t(k)] = found[size_t(k)];
        transport->UpdateSlotGroups();
        // With nothing restored this sets the count to 0, so AllocateSlots sees a difference and
        // takes fresh slots.
        SetRequiredSlots(restored);
        if (restored == 0)
            AllocateSlots();
    }
    HideChannelButtons();
    if (AuxMode() == 2)
        ShowChannelButtons();
    // Comes after the two feature flags are read, since they decide which items the mode list
    // gets.
    if (Contribution_Card_Mode == cmTransmit)
        SetAllowModeChange(true);
    SetChanged(false);
    Repaint();
    return result;
}

void TTSA_Contribution_Aux_Card::SetAllowModeChange(bool value)
{
    // Read before the base call overwrites it. The list is built or freed only on a real change,
    // so repeated calls keep the operator's choice.
    const bool was = AllowModeChange();
    TTSA_Contribution_Card::SetAllowModeChange(value);
    if (was == value)
        return;
    if (!value) {
        ModeList = TTSA_List{};
        Repaint();
        return;
    }
    // Normal would be the only entry, so no list is made.
    if (!EnhancedModeSupported && !J41ModeSupported)
        return;
    ModeList = TTSA_List{};
    ModeList.Exists = true;
    ModeList.Left = (TileWidth - 72) / 2;
    ModeList.Top = 36;
    ModeList.Width = 72;
    ModeList.Items << "Normal";
    if (J41ModeSupported)
        ModeList.Items << "J.41";
    if (EnhancedModeSupported)
        ModeList.Items << "Enhanced";
    const uint8_t mode = AuxMode();
    // Normal is the fallback when the byte holds a mode that the unit does not offer; the byte
    // itself is left alone. The others are found by text because "Enhanced" is item 1 or 2
    // depending on whether "J.41" is listed.
    ModeList.Select(0);
    if (mode == 1 && ModeList.IndexOf("J.41") >= 0)
        ModeList.SelectText("J.41");
    else if (mode == 2 && ModeList.IndexOf("Enhanced") >= 0)
        ModeList.SelectText("Enhanced");
    Repaint();
}

// Brings the number of own chips to the number of groups that are on. A ten channel card in
// Enhanced mode with group 2 off wants 5 - 1 = 4 chips, for groups 0, 1, 3 and 4.
void TTSA_Contribution_Aux_Card::AllocateSlots()
{
    if (!Transport()) {
        Repaint();
        return;
    }
    const int groups = GroupCount(CardKind, KnownAuxMode);
    int n = groups;
    std::array<int, 32> groupOf{};
    int index = 0;
    // Groups past the mode's count are entered too, but always behind the valid ones and so beyond
    // n, where groupOf is not read.
    for (int k = 0; k < 5; ++k) {
        if (!ChannelEnabled[size_t(k)] && k < groups) {
            --n;
            continue;
        }
        groupOf[size_t(index++)] = k;
    }
    // Only the count is compared, not which groups are on. A caller that changes groups or mode
    // must call ReleaseSlots first, which sets the count to 0.
    if (n == RequiredSlots()) {
        Repaint();
        return;
    }
    SetRequiredSlots(n);
    TTSA_Transport_Model& view = *Transport();
    const TTSA_Row row = Row();
    for (int i = 0; i < 32; ++i) {
        if (i < n && !OwnChip(i)) {
            TTSA_Chip* chip = nullptr;
            // The reservation is tried last because taking it changes the row. It is taken only
            // for a single slot in J.41 mode; otherwise the chip goes wherever the row has room.
            if (n == 1 && KnownAuxMode == 1 && view.TakeJ41ReservationAt16(row)) {
                // The J.41 aux slot takes the place of the "J.41" reservation.
                chip = view.AddTimeSlotAt(16, row);
            } else {
                chip = view.AddTimeSlot(row);
            }
            if (!chip)
                break;
            SetUpChip(chip, groupOf[size_t(i)]);
            ClaimChip(chip, i);
            view.UpdateSlotGroups();
        } else if (i >= n && OwnChip(i)) {
            RemoveOwnChip(i);
        }
    }
    Repaint();
}

void TTSA_Contribution_Aux_Card::ReleaseSlots()
{
    TTSA_Transport_Model* view = Transport();
    if (view) {
        for (TTSA_Row row : {mReceive, mTransmit}) {
            auto& refs = row == mTransmit ? TransmitChips : ReceiveChips;
            for (TTSA_Chip_Ref& ref : refs) {
                const TTSA_Chip* chip = ref == NoChip ? nullptr : view->GetTimeSlotByIndex(ref, row);
                // Cleared before the chip is tested, so a reference whose chip has already gone is
                // dropped too.
                ref = NoChip;
                if (!chip)
                    continue;
                // Read before the removal, after which the chip must not be touched.
                const bool at16 = chip->Position == 16;
                view->RemoveTimeSlot(chip, row);
                if (at16 && view->IsTimeSlot16J41())
                    view->RestoreReservationsAt16(row);
            }
        }
        view->UpdateSlotGroups();
    }
    // Also done without a transport. The next AllocateSlots relies on the 0 to start afresh.
    SetRequiredSlots(0);
}

void TTSA_Contribution_Aux_Card::ModeTimerTick()
{
    // The byte is read from the unit's block on every tick: the transmit
    // twin (or a reply) may have changed it; no card or block is kept.
    const uint8_t mode = AuxMode();
    if (mode == KnownAuxMode)
        return;
    // Stored before the slots are taken, since AllocateSlots and SetUpChip read it. The release is
    // needed even at an equal count: a five channel card has one group in both Normal and J.41,
    // but the chip's mode marks differ.
    KnownAuxMode = mode;
    ReleaseSlots();
    AllocateSlots();
}

void TTSA_Contribution_Aux_Card::ModeListChange()
{
    ChannelEnabled = {true, true, true, true, true};
    const QByteArray text = ModeList.Text();
    uint8_t mode = 0;
    if (text == "J.41")
        mode = 1;
    else if (text == "Enhanced")
        mode = 2;
    else if (text != "Normal")
        return;
    if (TKova_E1T1_Configuration* e1 = LiveUnit() ? E1T1Configuration() : nullptr)
        e1t1::SetAuxMode(*e1, mode);
    if (mode == 2)
        ShowChannelButtons();
    else
        HideChannelButtons();
    // Read back instead of copied from the choice, so it matches the block, and is 0 without one.
    // This card's next tick then finds no change, while a receive card picks up the new byte on
    // its own timer.
    KnownAuxMode = AuxMode();
    ReleaseSlots();
    AllocateSlots();
    SetChanged(true);
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_Aux_Card::GpiListChange()
{
    // Reaches the aux chips of both kinds in the transmit row, not just those this card has
    // claimed.
    if (Transport())
        for (TTSA_Chip* chip : Transport()->Chips(mTransmit))
            if (chip->OwnerKind == ckAux5Channel || chip->OwnerKind == ckAux10Channel)
                chip->GPI = ChosenGpi(GpiList);
    SetChanged(true);
    if (Master())
        Master()->Changed = true;
}

void TTSA_Contribution_Aux_Card::SwitchGroup(int group, bool on)
{
    if (group < 0 || group > 4)
        return;
    ChannelEnabled[size_t(group)] = on;
    // All slots are given back and taken again because the chips are numbered without gaps. With
    // group 0 of three switched off, groups 1 and 2 move to indexes 0 and 1.
    ReleaseSlots();
    AllocateSlots();
    if (Master())
        Master()->Changed = true;
    Repaint();
}

// Does nothing when SlotID is 0, as there is no aux card to ask.
void TTSA_Contribution_Aux_Card::RevertCard() { RefreshOwnSlot(); }

} // namespace tsa
