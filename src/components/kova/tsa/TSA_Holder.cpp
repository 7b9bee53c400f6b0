/*
 * Keeps the contribution cards of one row in sixteen fixed positions and carries out adding,
 * removing, selecting and scrolling. The add button asks the chooser for a kind and passes it to
 * AddCard, which finds a position and a number, puts the card in the row, and only then lets it
 * initialise itself and possibly refuse. Initialise has to come before that, as the unit, master
 * and transport slot are handed on to each new card. Removing a card leaves a gap that the next
 * add fills; other cards do not move. Hooks run during an animated scroll may destroy the holder,
 * so the scrolling code watches a shared flag that outlives it.
 */
#include "kova/tsa/TSA_Holder.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"
#include "util/Console.h"


namespace tsa {

const char* const TTSA_Contribution_Holder::FullRowText =
    "You cannot add another object as the TSA if currently full. Please delete an existing object.";
const char* const TTSA_Contribution_Holder::CrossConnectLimitText =
    "Could not add the cross connection card, a maximum of 10 cross connection cards are permitted";
const char* const TTSA_Contribution_Holder::DropAndInsertLimitText =
    "Could not add the drop and insert card, a maximum of 10 drop and insert cards are permitted";
const char* const TTSA_Contribution_Holder::BridgeLimitText =
    "Could not add the IP>E1 bridge, a maximum of 7 bridge channels are permitted";
const char* const TTSA_Contribution_Holder::NothingSelectedText =
    "You must select an Audio card before it can be deleted.";

TTSA_Contribution_Holder::TTSA_Contribution_Holder(TTSA_Contribution_Mode mode) : m_mode(mode) {}

// The flag is cleared first, so a scroll still on the call stack stops when its hook returns.
// Cards go through FreeCardAt, so OnCardRemoved still runs for each one.
TTSA_Contribution_Holder::~TTSA_Contribution_Holder()
{
    *m_alive = false;
    for (int p = 0; p < Positions; ++p)
        FreeCardAt(p);
}

void TTSA_Contribution_Holder::Initialise(TKova* unit, TTSA_Master* master, int transportCardSlotID)
{
    m_unit = unit;
    m_master = master;
    m_transportCardSlotID = transportCardSlotID;
}

void TTSA_Contribution_Holder::Report(const QByteArray& text)
{
    if (ShowError)
        ShowError(text);
    else
        Console().AddError(text);
}

void TTSA_Contribution_Holder::Inform(const QByteArray& text)
{
    if (ShowInformation)
        ShowInformation(text);
    else
        Console().AddWarning(text);
}

// Looks at this row alone. With 20 and 22 taken, a search of 20-29 gives 21.
int TTSA_Contribution_Holder::LowestFreeNumber(int first, int last) const
{
    for (int n = first; n <= last; ++n)
        if (!HasCardWithSlotID(n))
            return n;
    return -1;
}

TTSA_Contribution_Card* TTSA_Contribution_Holder::AddCard(uint8_t kind, int group)
{
    // Starting empty matters: after a nullptr, an empty text tells AddCardButtonClick that the
    // card itself refused and nothing more is to be reported.
    m_lastError.clear();
    int position = 0;
    while (position < Positions && m_cards[size_t(position)])
        ++position;
    if (position == Positions) {
        m_lastError = QByteArray(m_mode == cmTransmit ? "The transmit" : "The receive")
            + " row already holds 16 cards, there is no room for the " + ContributionName(kind) + ".";
        return nullptr;
    }
    // Numbered kinds take the lowest number of their range no card of this row uses.
    int slotID = kind;
    // For grouped kinds the group is stored in the card, and a false from InitialiseCard removes
    // the card again. Other kinds stay in the row whatever it returns.
    const bool grouped = IsCrossConnectKind(kind) || kind == ckDropAndInsert || kind == ckIPBridge;
    if (IsCrossConnectKind(kind)) {
        // The rows use separate ranges, 20-29 for transmit and 30-39 for receive, so cross
        // connections of the two rows never share a SlotID.
        const int first = m_mode == cmTransmit ? 20 : 30;
        slotID = LowestFreeNumber(first, first + 9);
        if (slotID < 0)
            m_lastError = CrossConnectLimitText;
    } else if (kind == ckDropAndInsert || kind == ckIPBridge) {
        if (m_mode != cmTransmit) {
            m_lastError = "The " + ContributionName(kind) + " can only be added to the transmit row.";
            return nullptr;
        }
        slotID = kind == ckDropAndInsert ? LowestFreeNumber(50, 59) : LowestFreeNumber(70, 76);
        if (slotID < 0)
            m_lastError = kind == ckDropAndInsert ? DropAndInsertLimitText : BridgeLimitText;
    } else if (IsVoiceKind(kind)) {
        // A voice kind carries its slot number above 80, so kind 83 would give SlotID 3.
        slotID = kind - 80;
    }
    if (slotID < 0)
        return nullptr;
    std::unique_ptr<TTSA_Contribution_Card> card = TTSA_Card_Factory::Create(kind);
    if (!card) {
        m_lastError = "There is no card for the " + ContributionName(kind) + " yet.";
        return nullptr;
    }
    card->SlotID = slotID;
    card->Contribution_Card_Mode = m_mode;
    card->CardKind = kind;
    card->Left = position * Pitch;
    card->TransportCardSlotID = m_transportCardSlotID;
    card->GroupID = grouped ? group : -1;
    TTSA_Contribution_Card* added = card.get();
    // The card joins the row before it is initialised, so searches of the row made during
    // InitialiseCard find it as well; the bridge card's ChannelInRow has to skip itself for that
    // reason.
    m_cards[size_t(position)] = std::move(card);
    TTSA_Transport_Model* transport = m_master ? &m_master->Transport() : nullptr;
    // The hook must run before InitialiseCard, which may open the dialogs it supplies. A new
    // bridge channel is refused without its dialog.
    if (PrepareCard)
        PrepareCard(*added);
    // A refused card is reset directly rather than through FreeCardAt, because OnCardAdded has not
    // run and there is no tile to remove.
    if (!added->InitialiseCard(m_unit, this, m_master, transport) && grouped) {
        // The card has told the operator why, or the operator aborted its dialog.
        m_cards[size_t(position)].reset();
        return nullptr;
    }
    if (OnCardAdded)
        OnCardAdded(position);
    UpdateScrollButtons();
    const std::shared_ptr<bool> alive = m_alive;
    // Scrolls one position at a time until the last card of the row is fully visible. The local
    // flag has to be tested before the member, since a scroll step may have destroyed the holder.
    while (*alive && m_scrollRightEnabled)
        ScrollRightClick();
    if (!*alive)
        return nullptr;
    if (m_master) {
        m_master->UpdateModeChangeFlags();
        m_master->Changed = true;
    }
    SelectCardAt(position);
    return added;
}

bool TTSA_Contribution_Holder::AddCardButtonClick()
{
    if (!HasAddRemoveButtons())
        return false;
    // The cast relies on the mode and row enumerations giving transmit and receive the same
    // values.
    if (m_master && m_master->Transport().CountFreeTimeSlots(TTSA_Row(m_mode)) == 0) {
        Report(FullRowText);
        return false;
    }
    if (!ChooseContribution)
        return false;
    const int kind = ChooseContribution(*this);
    // The range check comes before the cast to uint8_t, which would turn the -1 of a cancelled
    // dialog into kind 255.
    if (kind < 0 || kind > 255)
        return false;
    if (AddCard(uint8_t(kind), -1))
        return true;
    if (!m_lastError.isEmpty())
        Report(m_lastError);
    return false;
}

void TTSA_Contribution_Holder::FreeCardAt(int position)
{
    if (!m_cards[size_t(position)])
        return;
    // The tile goes while its card still exists.
    if (OnCardRemoved)
        OnCardRemoved(position);
    m_cards[size_t(position)].reset();
}

bool TTSA_Contribution_Holder::RemoveCardButtonClick()
{
    for (int p = 0; p < Positions; ++p) {
        if (!m_cards[size_t(p)] || !m_cards[size_t(p)]->Selected())
            continue;
        // Returns after the first selected card, so one click removes at most one.
        FreeCardAt(p);
        UpdateScrollButtons();
        if (m_master) {
            m_master->Changed = true;
            m_master->UpdateModeChangeFlags();
            m_master->UpdateLinkLines();
        }
        return true;
    }
    Report(NothingSelectedText);
    return false;
}

// Step 1 moves towards the first card, -1 towards later ones. No limit is checked here, so callers
// go by the enabled flags. Both branches shift the panel by 181 pixels in total.
void TTSA_Contribution_Holder::Scroll(int step)
{
    if (!Animate) {
        ScrollOffset += step * Pitch;
        if (OnScrolled)
            OnScrolled();
        if (m_master)
            m_master->UpdateLinkLines();
        UpdateScrollButtons();
        return;
    }
    // A copy of the shared pointer keeps the flag readable after the holder and its members are
    // gone.
    const std::shared_ptr<bool> alive = m_alive;
    for (int i = 0; i < Pitch; ++i) {
        ScrollOffset += step;
        if (OnScrolled)
            OnScrolled();
        if (m_master)
            m_master->UpdateLinkLines();
        if (OnScrollStep)
            OnScrollStep();
        // Nothing of the holder may be touched between the step hook and this test.
        if (!*alive)
            return;
    }
    UpdateScrollButtons();
}

void TTSA_Contribution_Holder::ScrollLeftClick() { Scroll(1); }

void TTSA_Contribution_Holder::ScrollRightClick() { Scroll(-1); }

void TTSA_Contribution_Holder::UpdateScrollButtons()
{
    m_scrollLeftEnabled = m_cards[0] && ScrollOffset < 0;
    m_scrollRightEnabled = false;
    for (int p = Positions - 1; p >= 0; --p)
        if (const TTSA_Contribution_Card* card = m_cards[size_t(p)].get()) {
            // Only the last occupied position counts. With a visible width of 905 and no scroll, a
            // card at position 5 has Left 905 and enables the button; at offset -181 its left edge
            // is at 724.
            m_scrollRightEnabled = card->Left + ScrollOffset + TTSA_Contribution_Card::TileWidth > VisibleWidth;
            break;
        }
    if (OnScrollButtons)
        OnScrollButtons();
}

void TTSA_Contribution_Holder::FreeCards()
{
    for (int p = 0; p < Positions; ++p)
        FreeCardAt(p);
    UpdateScrollButtons();
}

void TTSA_Contribution_Holder::RevertCards()
{
    for (auto& card : m_cards)
        if (card)
            card->RevertCard();
}

// A null pointer, or a card of another row, deselects every card here.
void TTSA_Contribution_Holder::SelectCard(const TTSA_Contribution_Card* card)
{
    for (auto& c : m_cards)
        if (c)
            c->SetSelected(c.get() == card);
}

void TTSA_Contribution_Holder::SelectCardAt(int position) { SelectCard(CardAt(position)); }

void TTSA_Contribution_Holder::UpdateModeChangeFlags(const TTSA_Contribution_Holder& other)
{
    // Looks only at this row's cards, so the other holder needs the reverse call.
    for (auto& card : m_cards)
        if (card)
            card->SetAllowModeChange(!other.HasCardWithSlotID(card->SlotID));
}

bool TTSA_Contribution_Holder::HasCardWithSlotID(int slotID) const
{
    for (const auto& card : m_cards)
        if (card && card->SlotID == slotID)
            return true;
    return false;
}

bool TTSA_Contribution_Holder::HasCardOfKind(uint8_t kind) const
{
    for (const auto& card : m_cards)
        if (card && card->CardKind == kind)
            return true;
    return false;
}

bool TTSA_Contribution_Holder::HasIPCard() const
{
    return m_unit && (m_unit->Model().GetIPConfiguration(7) || m_unit->Model().GetIPConfiguration(8));
}

bool TTSA_Contribution_Holder::BothTransportsAreE1T1() const
{
    return m_unit && m_unit->Model().GetE1T1Configuration(7) && m_unit->Model().GetE1T1Configuration(8);
}

bool TTSA_Contribution_Holder::IsTransportOnBusA(int slot) const
{
    // Without a unit, or for a slot outside 1-9, the answer is true; only an E1/T1 configuration
    // whose bus is 1 gives false.
    if (!m_unit || slot < 1 || slot > 9)
        return true;
    const TKova_E1T1_Configuration* e1 = m_unit->Model().GetE1T1Configuration(slot);
    return !e1 || e1->Bus.Bus != 1;
}

TTSA_Contribution_Card* TTSA_Contribution_Holder::CardAt(int position) const
{
    return position >= 0 && position < Positions ? m_cards[size_t(position)].get() : nullptr;
}

int TTSA_Contribution_Holder::PositionOf(const TTSA_Contribution_Card* card) const
{
    // The null test keeps a null card from matching the first empty position.
    for (int p = 0; p < Positions; ++p)
        if (card && m_cards[size_t(p)].get() == card)
            return p;
    return -1;
}

int TTSA_Contribution_Holder::CardCount() const
{
    int n = 0;
    for (const auto& card : m_cards)
        n += card ? 1 : 0;
    return n;
}

} // namespace tsa
