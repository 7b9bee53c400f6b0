/*
 * Holds what the contribution cards share and finds the card class for a kind number.
 * InitialiseCard stores the unit, holder, master and transport that the other methods work on, so
 * it has to run before them. A card keeps its chips as place numbers in the transport's rows, not
 * as pointers: ClaimChip stores a number, OwnChip turns it back into a chip, and RemoveOwnChip and
 * ReleaseChips give chips back. The factory at the end looks kinds up in one shared map of makers,
 * which a TTSA_Card_Registration changes for as long as it lives.
 */
#include "kova/tsa/TSA_Contribution_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Master.h"
#include "util/Console.h"

namespace tsa {

TTSA_Contribution_Card::TTSA_Contribution_Card()
{
    // Place 0 is a valid reference, so the arrays cannot simply start out as zeros.
    TransmitChips.fill(NoChip);
    ReceiveChips.fill(NoChip);
}

TTSA_Contribution_Card::~TTSA_Contribution_Card() { ReleaseChips(); }

// Walks both rows. A reference whose chip is no longer in the transport is just cleared, so a
// second call does nothing.
void TTSA_Contribution_Card::ReleaseChips()
{
    for (TTSA_Row row : {mTransmit, mReceive}) {
        auto& refs = row == mTransmit ? TransmitChips : ReceiveChips;
        for (TTSA_Chip_Ref& ref : refs) {
            if (m_transport && ref != NoChip)
                if (const TTSA_Chip* chip = m_transport->GetTimeSlotByIndex(ref, row))
                    m_transport->RemoveTimeSlot(chip, row);
            ref = NoChip;
        }
    }
}

// Searches the places of one row for this very chip. A null chip, or one that sits in the other
// row, gives NoChip.
TTSA_Chip_Ref TTSA_Contribution_Card::RefOf(const TTSA_Chip* chip, TTSA_Row row) const
{
    if (m_transport && chip)
        for (int i = 0; i < TTSA_Transport_Model::Places; ++i)
            if (m_transport->GetTimeSlotByIndex(i, row) == chip)
                return i;
    return NoChip;
}

QByteArray ContributionName(uint8_t kind)
{
    if (IsAudioKind(kind))
        return "audio card of slot " + QByteArray::number(kind);
    // Voice kinds lie 80 above their slot number, while an audio kind is the slot number itself.
    if (IsVoiceKind(kind))
        return "voice card of slot " + QByteArray::number(kind - 80);
    if (IsInBandKind(kind))
        return "in-band link";
    switch (kind) {
    case ckCrossConnectTx: case ckCrossConnectRx: return "cross connection";
    case ckDropAndInsert: return "drop and insert";
    case ckX21OverIP: return "X.21";
    case ckAux5Channel: return "5 channel aux data";
    case ckAux10Channel: return "10 channel aux data";
    case ckIPBridge: return "IP>E1 bridge";
    default: return "contribution of kind " + QByteArray::number(kind);
    }
}

void TTSA_Contribution_Card::SetSelected(bool value)
{
    m_selected = value;
    Repaint();
}

void TTSA_Contribution_Card::SetAllowModeChange(bool value)
{
    if (m_allowModeChange == value)
        return;
    m_allowModeChange = value;
    Repaint();
}

// The base version only stores the pointers and always answers true. An override calls it before
// it uses the unit, master or transport.
bool TTSA_Contribution_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
    TTSA_Transport_Model* transport)
{
    m_unit = unit;
    m_holder = holder;
    m_master = master;
    m_transport = transport;
    m_unitAlive = unit;
    return true;
}

// Code that can run later, such as a timer tick, should go through this instead of m_unit, which
// keeps its value when the unit goes.
TKova* TTSA_Contribution_Card::LiveUnit() const { return m_unitAlive ? m_unit : nullptr; }

// Null for an index outside 0 to 31, for an unclaimed index and for a chip that has left the row.
// Callers must test the result even after a successful claim.
TTSA_Chip* TTSA_Contribution_Card::OwnChip(int index) const
{
    if (!m_transport || index < 0 || index > 31)
        return nullptr;
    const auto& refs = Row() == mTransmit ? TransmitChips : ReceiveChips;
    const TTSA_Chip_Ref ref = refs[size_t(index)];
    return ref == NoChip ? nullptr : const_cast<TTSA_Chip*>(m_transport->GetTimeSlotByIndex(ref, Row()));
}

int TTSA_Contribution_Card::OwnChipCount() const
{
    int n = 0;
    // Counts chips that still exist, so the result can be lower than the number of slots asked for
    // when the row was full.
    for (int i = 0; i < 32; ++i)
        n += OwnChip(i) ? 1 : 0;
    return n;
}

// The index must be 0 to 31. The chip must already be in the card's own row, otherwise NoChip is
// stored.
void TTSA_Contribution_Card::ClaimChip(TTSA_Chip* chip, int index)
{
    OwnChips()[size_t(index)] = RefOf(chip, Row());
}

void TTSA_Contribution_Card::RemoveOwnChip(int index)
{
    if (TTSA_Chip* chip = OwnChip(index))
        m_transport->RemoveTimeSlot(chip, Row());
    // Cleared even when the chip had already gone, so that the index can be claimed again.
    OwnChips()[size_t(index)] = NoChip;
}

TTSA_Slot_Map TTSA_Contribution_Card::StoredMap(TTSA_Row row) const
{
    // Without a master the map is a default one, which callers can walk like any other.
    if (!m_master)
        return TTSA_Slot_Map{};
    return m_master->StoredMap(row);
}

void TTSA_Contribution_Card::RefreshOwnSlot() const
{
    // A SlotID of 0 means the card has no slot of its own, and nothing is asked of the unit.
    if (TKova* unit = LiveUnit(); unit && SlotID >= 1 && SlotID <= 9)
        unit->RefreshSlot(SlotID);
}

void TTSA_Contribution_Card::Note(const QByteArray& text) const
{
    // A card without a master still gets its message out, as a console warning.
    if (m_master)
        m_master->Note(text);
    else
        Console().AddWarning(text);
}

void MakeGpiList(TTSA_List& list, int left, int top, int width)
{
    list = TTSA_List{};
    list.Exists = true;
    list.Left = left;
    list.Top = top;
    list.Width = width;
    list.Items << "GPI: -";
    // There is no entry for GPI 1, so past the "-" at index 0 the number is the index plus 1:
    // index 1 is GPI 2 and index 7 is GPI 8.
    for (int gpi = 2; gpi <= 8; ++gpi)
        list.Items << "GPI: " + QByteArray::number(gpi);
    list.Select(0);
}

// This and the next two are defaults for cards with no settings of their own: configuring
// succeeds, nothing counts as changed and there is nothing to revert.
bool TTSA_Contribution_Card::ConfigureCard() { return true; }

bool TTSA_Contribution_Card::IsConfigurationChanged() { return false; }

void TTSA_Contribution_Card::RevertCard() {}

void TTSA_Contribution_Card::CardMouseDown()
{
    if (m_holder)
        m_holder->SelectCard(this);
}

// Tests the unit pointer only for null. A caller that may run after the unit has gone must ask
// LiveUnit first.
TKova_E1T1_Configuration* TTSA_Contribution_Card::E1T1Configuration() const
{
    if (!m_unit || TransportCardSlotID < 1 || TransportCardSlotID > 9)
        return nullptr;
    return m_unit->Model().GetE1T1Configuration(TransportCardSlotID);
}

void TTSA_Contribution_Card::Repaint() const
{
    if (OnRepaint)
        OnRepaint();
}

// Puts back the transmit chips whose stored entries pass belongs, and lets fill set up each one.
// The result tells apart no stored entries (Stored false), a taken place (Conflict) and the number
// of chips put back (Placed).
TTSA_Contribution_Card::TStoredChips TTSA_Contribution_Card::RestoreStoredChips(TTSA_Transport_Model* view, TTSA_List& gpiList,
    const std::function<bool(const TTSA_Slot_Entry&)>& belongs,
    const std::function<void(TTSA_Chip&, const TTSA_Slot_Entry&)>& fill, const QByteArray& conflict)
{
    TStoredChips result;
    const TTSA_Slot_Map map = StoredMap(mTransmit);
    // The first pass only looks. It ends at the first taken place, before any chip has been added,
    // so a conflict leaves the row untouched.
    for (int p = 0; p < 32 && !result.Conflict; ++p)
        if (belongs(map[size_t(p)])) {
            result.Stored = true;
            result.Conflict = view && view->FindTimeSlot(p, mTransmit);
        }
    if (result.Conflict) {
        Note(conflict);
        return result;
    }
    // Without a view the caller still learns from Stored that entries exist, but nothing is
    // placed.
    if (!result.Stored || !view)
        return result;
    if (const auto colour = GroupColour(GroupID))
        CardColor = *colour;
    for (int p = 0; p < 32; ++p) {
        const TTSA_Slot_Entry& e = map[size_t(p)];
        if (!belongs(e))
            continue;
        TTSA_Chip* chip = view->AddTimeSlotAt(p, mTransmit);
        // The first place that cannot be had ends the restore. Chips already placed stay, so
        // Placed can be lower than the number of stored entries.
        if (!chip)
            break;
        fill(*chip, e);
        // Runs for each entry, so the list ends up on the GPI of the last one placed.
        if (gpiList.Exists)
            gpiList.Select(EntryGpi(e));
        // Placed serves as the claim index as well: entries at 4, 9 and 12 are claimed at 0, 1 and
        // 2, and Placed ends at 3.
        ClaimChip(chip, result.Placed++);
    }
    return result;
}

void TTSA_Contribution_Card::ApplyGroupGpi(const TTSA_List& gpiList, uint8_t chipKind)
{
    if (TTSA_Transport_Model* view = Transport())
        for (TTSA_Chip* chip : view->Chips(mTransmit))
            if (chip->GroupNumber == GroupID && chip->OwnerKind == chipKind)
                chip->GPI = ChosenGpi(gpiList);
    if (Master())
        Master()->Changed = true;
    Repaint();
}

// ---- The card classes by kind -------------------------------------------------

// The card classes the editor is built with (TSA_Audio_Card.cpp,
// TSA_Voice_Card.cpp, TSA_Aux_Card.cpp, TSA_X21_Card.cpp, TSA_InBand_Card.cpp,
// TSA_DropAndInsert_Card.cpp, TSA_CrossConnect_Card.cpp, TSA_IP2E1Bridge_Card.cpp).
std::unique_ptr<TTSA_Contribution_Card> MakeAudioCard(uint8_t kind);
// These are declared here and resolved at link time, so the signatures must match the definitions
// in the files named above.
std::unique_ptr<TTSA_Contribution_Card> MakeVoiceCard(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeAuxCard(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeX21Card(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeInBandCard(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeIPBridgeCard(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeDropAndInsertCard(uint8_t kind);
std::unique_ptr<TTSA_Contribution_Card> MakeCrossConnectCard(uint8_t kind);

namespace {
std::map<uint8_t, TTSA_Card_Maker>& Makers()
{
    // Built on the first call, so a registration made by a static object elsewhere finds the
    // built-in makers already in place, whatever the order of start-up.
    static std::map<uint8_t, TTSA_Card_Maker> makers = [] {
        std::map<uint8_t, TTSA_Card_Maker> built;
        for (uint8_t kind = ckAudioFirst; kind <= ckAudioLast; ++kind)
            built[kind] = MakeAudioCard;
        for (uint8_t kind = ckInBandNextTx; kind <= ckInBandPreviousRx; ++kind)
            built[kind] = MakeInBandCard;
        built[ckX21OverIP] = MakeX21Card;
        built[ckDropAndInsert] = MakeDropAndInsertCard;
        built[ckCrossConnectTx] = built[ckCrossConnectRx] = MakeCrossConnectCard;
        built[ckAux5Channel] = built[ckAux10Channel] = MakeAuxCard;
        built[ckIPBridge] = MakeIPBridgeCard;
        for (uint8_t kind = ckVoiceFirst; kind <= ckVoiceLast; ++kind)
            built[kind] = MakeVoiceCard;
        return built;
    }();
    return makers;
}
} // namespace

bool TTSA_Card_Factory::Knows(uint8_t kind) { return Makers().count(kind) != 0; }

std::unique_ptr<TTSA_Contribution_Card> TTSA_Card_Factory::Create(uint8_t kind)
{
    const auto it = Makers().find(kind);
    // An unknown kind gives null. The kind is passed on because one maker can serve a whole range.
    return it == Makers().end() ? nullptr : it->second(kind);
}

void TTSA_Card_Factory::Register(uint8_t firstKind, uint8_t lastKind, TTSA_Card_Maker maker)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never pass a lastKind
    // of 255. Makers already present for these kinds are replaced.
    for (int kind = firstKind; kind <= lastKind; ++kind)
        Makers()[uint8_t(kind)] = maker;
}

void TTSA_Card_Factory::Unregister(uint8_t firstKind, uint8_t lastKind)
{
    for (int kind = firstKind; kind <= lastKind; ++kind)
        Makers().erase(uint8_t(kind));
}

TTSA_Card_Registration::TTSA_Card_Registration(uint8_t firstKind, uint8_t lastKind, TTSA_Card_Maker maker)
    : m_first(firstKind), m_last(lastKind)
{
    // The old makers are saved before Register overwrites them. Kinds that had none get no entry.
    for (int kind = firstKind; kind <= lastKind; ++kind)
        if (const auto it = Makers().find(uint8_t(kind)); it != Makers().end())
            m_previous[uint8_t(kind)] = it->second;
    TTSA_Card_Factory::Register(firstKind, lastKind, std::move(maker));
}

TTSA_Card_Registration::~TTSA_Card_Registration()
{
    // The classes registered before come back (the built-in audio card).
    TTSA_Card_Factory::Unregister(m_first, m_last);
    // The range is emptied first, so kinds that had no maker before become unknown again.
    // Registrations with overlapping ranges must end in reverse order, since each puts back what
    // it found when it was made.
    for (auto& [kind, maker] : m_previous)
        Makers()[kind] = std::move(maker);
}

} // namespace tsa
