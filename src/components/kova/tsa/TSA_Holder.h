#pragma once
// One row of the time-slot editor without its widget: the transmit row
// above the transport strip or the receive row below it. It holds up to 16
// contribution cards side by side on a card panel that scrolls sideways,
// creates the card of a kind (TTSA_Card_Factory), numbers the cross
// connections, drop-and-insert contributions and IP bridge channels with
// the lowest free number, refuses what goes beyond their limits, and
// answers what the cards and the selection dialog ask about the chassis.
// The holder widget (kova_window/tsa/TSA_Holder_Widget.h) shows it.
#include "kova/tsa/TSA_Contribution_Card.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <memory>

class TKova;

namespace tsa {

class TTSA_Master;

// The time slots the operator picked in the dialog of a new drop-and-insert
// or cross connection: their numbers in ascending order, and for a cross
// connection the far-end line (1 or 2). Count 0: nothing picked or aborted.
struct TTSA_Slot_Pick {
    int Line = 1;
    int Count = 0;
    std::array<int, 32> Slots{};
};

class TTSA_Contribution_Holder {
public:
    static constexpr int Positions = 16;
    static constexpr int Pitch = 181;                       // one card position
    static constexpr int PanelWidth = Positions * Pitch;    // 2896
    // The row's messages, as the operator reads them.
    static const char* const FullRowText;
    static const char* const CrossConnectLimitText;
    static const char* const DropAndInsertLimitText;
    static const char* const BridgeLimitText;
    static const char* const NothingSelectedText;

    explicit TTSA_Contribution_Holder(TTSA_Contribution_Mode mode);
    ~TTSA_Contribution_Holder();
    TTSA_Contribution_Holder(const TTSA_Contribution_Holder&) = delete;
    TTSA_Contribution_Holder& operator=(const TTSA_Contribution_Holder&) = delete;

    TTSA_Contribution_Mode Contribution_Holder_Mode() const { return m_mode; }
    // Sideways scroll of the card panel: 0 at the start, negative when
    // scrolled towards later cards.
    int ScrollOffset = 0;
    TTsaGpiMode GpiMode = gmPrimary;
    // Width of the visible part of the card panel (the scroll box).
    int VisibleWidth = 5 * Pitch;
    // Scrolls move one pixel a step, the window showing each step
    // (OnScrollStep); off, a scroll jumps at once (the master's rebuild, which must
    // not hand the event loop a half-built editor).
    bool Animate = true;

    // Stores the references (not owned).
    void Initialise(TKova* unit, TTSA_Master* master, int transportCardSlotID);
    // The receive row of the alternate set cannot be edited by adding or removing.
    bool HasAddRemoveButtons() const { return !(GpiMode == gmAlternate && m_mode == cmReceive); }

    // Creates, places and initialises the card of a kind; Group is the
    // group number of a cross connection, drop-and-insert or IP bridge, -1
    // otherwise. nullptr, with the reason in LastError (and a numbering
    // refusal shown through ShowError), when the row is full, no number is
    // free or no card class is registered for the kind; nullptr with no
    // reason when the card refused (it told the operator why, or the
    // operator aborted its dialog).
    TTSA_Contribution_Card* AddCard(uint8_t kind, int group);
    QByteArray LastError() const { return m_lastError; }

    // The add button: refuses a full row, then asks ChooseContribution for
    // a kind and adds it. False when nothing was added.
    bool AddCardButtonClick();
    // The remove button: frees the first selected card. False (and the
    // message) with no selected card.
    bool RemoveCardButtonClick();
    // Scroll the panel one card position, one pixel a step, OnScrollStep
    // after each; stops at once when the holder goes away meanwhile.
    void ScrollLeftClick();
    void ScrollRightClick();
    void UpdateScrollButtons();
    bool ScrollLeftEnabled() const { return m_scrollLeftEnabled; }
    bool ScrollRightEnabled() const { return m_scrollRightEnabled; }

    void FreeCards();
    void RevertCards();
    void SelectCard(const TTSA_Contribution_Card* card);
    void SelectCardAt(int position);
    // Every card of this row may change its mode when Other has no card of its SlotID.
    void UpdateModeChangeFlags(const TTSA_Contribution_Holder& other);

    // Questions of the selection dialog and the cards.
    bool HasCardWithSlotID(int slotID) const;
    bool HasCardOfKind(uint8_t kind) const;
    bool HasIPCard() const;              // slot 7 or 8 holds an IP transport card
    bool BothTransportsAreE1T1() const;  // slots 7 and 8 both hold E1/T1 cards
    bool IsTransportOnBusA(int slot) const; // true also when the slot holds no E1/T1 card
    int GetTransportCardSlotID() const { return m_transportCardSlotID; }

    // The card at a position 0-15 (nullptr when empty or outside).
    TTSA_Contribution_Card* CardAt(int position) const;
    // The position of a card of this row, -1 when it is not here.
    int PositionOf(const TTSA_Contribution_Card* card) const;
    int CardCount() const;

    TKova* Unit() const { return m_unit; }
    TTSA_Master* Master() const { return m_master; }

    // Hooks for the widget (all optional).
    // An error for the operator; without a hook it goes to the console.
    std::function<void(const QByteArray& text)> ShowError;
    // The selection dialog: answers the chosen kind, or -1 for none.
    std::function<int(TTSA_Contribution_Holder& holder)> ChooseContribution;
    // A card about to be initialised: the widget gives it the dialogs and
    // boxes of its kind (a new IP bridge asks for its channel).
    std::function<void(TTSA_Contribution_Card& card)> PrepareCard;
    // The pick dialog of a new drop-and-insert (kind 50) or cross connection
    // (kind 20); without a hook nothing is picked.
    std::function<TTSA_Slot_Pick(uint8_t kind)> PickTimeSlots;
    // An information box (OK) for the operator; without a hook it goes to the console.
    std::function<void(const QByteArray& text)> ShowInformation;
    void Inform(const QByteArray& text);
    // A card was added (its position) or removed; the widget builds or drops its tile.
    std::function<void(int position)> OnCardAdded;
    std::function<void(int position)> OnCardRemoved;
    // One scroll step happened (ScrollOffset is current).
    std::function<void()> OnScrolled;
    // After each step of an animated scroll: the window lets pending events
    // run (its paint), through the wait helper. Without one (no window) the
    // steps follow each other at once.
    std::function<void()> OnScrollStep;
    // Scroll buttons changed.
    std::function<void()> OnScrollButtons;

private:
    void Report(const QByteArray& text);
    void Scroll(int step);
    int LowestFreeNumber(int first, int last) const;
    void FreeCardAt(int position);

    TTSA_Contribution_Mode m_mode;
    TKova* m_unit = nullptr;
    TTSA_Master* m_master = nullptr;
    int m_transportCardSlotID = 0;
    std::array<std::unique_ptr<TTSA_Contribution_Card>, Positions> m_cards;
    bool m_scrollLeftEnabled = false;
    bool m_scrollRightEnabled = false;
    QByteArray m_lastError;
    // Cleared when the holder goes; a running scroll watches it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tsa
