#pragma once
// A contribution card of the time-slot editor without its tile: anything
// that takes time slots of the edited E1/T1 line (an audio codec card, a
// voice card, aux data, X.21, a drop-and-insert, a cross connection, an IP
// bridge channel, an in-band link). Each card sits in the transmit or the
// receive row (a TTSA_Contribution_Holder) and remembers the chips it has
// placed on the transport strip; the chips belong to the strip.
//
// Card classes derive from TTSA_Contribution_Card and plug in through
// TTSA_Card_Factory: a kind without a registered class gets no card, and
// its entries stay in the maps as they are.
//
// Configuration blocks of the unit are replaced on every configuration
// reply, so a card keeps no pointer to one: it asks the unit again by slot
// (E1T1Configuration) whenever it needs the block.
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPointer>
#include <array>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TKova;
struct TKova_E1T1_Configuration;

namespace tsa {

enum TTSA_Contribution_Mode : int { cmTransmit = 0, cmReceive = 1 };
enum TTDM_Bus : int { tdmA = 0, tdmB = 1 };
enum TTsaGpiMode : int { gmPrimary = 0, gmAlternate = 1 };

class TTSA_Contribution_Holder;
class TTSA_Master;

// The name of a contribution kind for the operator ("cross connection").
QByteArray ContributionName(uint8_t kind);

// A drop-down list of a card's tile, kept as plain state: its place, its
// items and the chosen one. The tile shows it and hands the operator's
// choice to the card's handler.
struct TTSA_List {
    bool Exists = false;
    bool Visible = true;
    int Left = 0, Top = 0, Width = 0;
    QByteArrayList Items;
    int ItemIndex = -1;
    QByteArray Text() const { return ItemIndex >= 0 && ItemIndex < Items.size() ? Items[ItemIndex] : QByteArray(); }
    int IndexOf(const QByteArray& text) const { return int(Items.indexOf(text)); }
    void Clear()
    {
        Items.clear();
        ItemIndex = -1;
    }
    void Select(int index) { ItemIndex = index >= 0 && index < Items.size() ? index : -1; }
    void SelectText(const QByteArray& text) { Select(IndexOf(text)); }
};

// The GPI list of a transmit card in the alternate map: "GPI: -",
// "GPI: 2" ... "GPI: 8" (item index = GPI number 0-7), item 0 chosen.
void MakeGpiList(TTSA_List& list, int left, int top, int width);
// The chosen GPI number of a list (0 when it has none).
inline int ChosenGpi(const TTSA_List& list) { return list.Exists ? std::max(0, list.ItemIndex) : 0; }

// A card's reference to one of its chips: the chip's place in its row of
// the transport model (TTSA_Transport_Model::GetTimeSlotByIndex), or NoChip.
using TTSA_Chip_Ref = int;
constexpr TTSA_Chip_Ref NoChip = -1;

class TTSA_Contribution_Card {
public:
    // Tile geometry on the holder's card panel.
    static constexpr int TileWidth = 176;
    static constexpr int TileHeight = 91;
    static constexpr int TileTop = 2;
    // The note of a card whose stored time slots collide with chips
    // already on the strip (it then places fresh ones).
    static constexpr const char* ConflictText = ".:[ Brevanto tried to place timeslots of added audio card as per stored "
                                                "TSA, but a conflict was found ]:.";
    // The same note of a grouped contribution (drop-and-insert, IP bridge).
    static constexpr const char* GroupConflictText = ".:[ Brevanto tried to place timeslots of added D&I card as per "
                                                     "stored TSA, but a conflict was found ]:.";

    TTSA_Contribution_Card();
    virtual ~TTSA_Contribution_Card();
    TTSA_Contribution_Card(const TTSA_Contribution_Card&) = delete;
    TTSA_Contribution_Card& operator=(const TTSA_Contribution_Card&) = delete;

    // Card slot (7 or 8) of the edited E1/T1 card.
    int TransportCardSlotID = 0;
    // Identity within the editor: the card slot for audio and voice cards,
    // the kind for in-band, X.21 and aux, 20-29/30-39 for cross
    // connections, 50-59 drop-and-insert, 70-76 IP bridge channels.
    int SlotID = 0;
    TTSA_Contribution_Mode Contribution_Card_Mode = cmTransmit;
    // The contribution kind the card was added with.
    uint8_t CardKind = 0;
    // Group number of a cross connection, drop-and-insert or IP bridge
    // (byte 1 of its entries); -1 for every other kind.
    int GroupID = -1;
    // Left edge on the holder's card panel (position * 181).
    int Left = 0;

    bool Selected() const { return m_selected; }
    // Stores Selected and always repaints.
    virtual void SetSelected(bool value);
    bool AllowModeChange() const { return m_allowModeChange; }
    // Stores AllowModeChange and repaints, only when the value changes.
    virtual void SetAllowModeChange(bool value);
    // Time slots the card needs in its row; the card class keeps it current.
    int RequiredSlots() const { return m_requiredSlots; }
    // The card's own settings were edited in the editor.
    bool Changed() const { return m_changed; }

    // The card's chips on the transmit and the receive row, by index 0-31.
    std::array<TTSA_Chip_Ref, 32> TransmitChips{};
    std::array<TTSA_Chip_Ref, 32> ReceiveChips{};
    // The last chip index the card uses (narrowed to the line's slot count).
    int LastChipIndex = 31;
    // The colour the card gives its chips.
    TTSA_Color CardColor = Colors::Chip;

    // Stores the four references. Every card class calls it first, then
    // claims its chips, and answers its own result: false for a cross
    // connection, drop-and-insert or IP bridge makes the holder drop the card.
    virtual bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport);
    // False stops the upload; the base answers true.
    virtual bool ConfigureCard();
    // The base answers false.
    virtual bool IsConfigurationChanged();
    // Undoes the card's own edits; the base does nothing.
    virtual void RevertCard();
    // A press on the tile or one of its pictures: selects this card in its holder.
    void CardMouseDown();

    TKova* Unit() const { return m_unit; }
    // The unit while it lives (nullptr once it has gone).
    TKova* LiveUnit() const;
    TTSA_Contribution_Holder* Holder() const { return m_holder; }
    TTSA_Master* Master() const { return m_master; }
    TTSA_Transport_Model* Transport() const { return m_transport; }
    // The edited E1/T1 card's configuration block, asked for again on every
    // call; nullptr without a unit or when the slot holds no E1/T1 card.
    TKova_E1T1_Configuration* E1T1Configuration() const;

    // The tile repaints through this (the tile widget sets it).
    std::function<void()> OnRepaint;

    // The row the card sits in and places its chips on.
    TTSA_Row Row() const { return TTSA_Row(Contribution_Card_Mode); }
    // The card's chip of index 0-31 on its own row (nullptr for none).
    TTSA_Chip* OwnChip(int index) const;
    // The number of chips the card holds on its own row.
    int OwnChipCount() const;

protected:
    std::array<TTSA_Chip_Ref, 32>& OwnChips() { return Row() == mTransmit ? TransmitChips : ReceiveChips; }
    // Remembers a chip of the card's own row as its chip of index I.
    void ClaimChip(TTSA_Chip* chip, int index);
    // Removes the card's chip of index I from its own row and forgets it.
    void RemoveOwnChip(int index);
    // The unit's stored map of the edited line for a row (the transmit map
    // on a transmit card), as the unit holds it now; empty without a master.
    TTSA_Slot_Map StoredMap(TTSA_Row row) const;
    // Asks the unit for the configuration of the card's own slot (SlotID) again.
    void RefreshOwnSlot() const;
    // A note for the operator in the editor window (the console without one).
    void Note(const QByteArray& text) const;
    // What RestoreStoredChips found and did.
    struct TStoredChips {
        bool Stored = false;   // the stored transmit map holds entries of the card
        bool Conflict = false; // one of their cells is taken: Conflict was noted, nothing placed
        int Placed = 0;        // chips placed
    };
    // Puts the card's stored transmit entries (those Belongs accepts) back as
    // chips of View in GroupID's colour, each set up by Fill, GpiList
    // following them. Without a view it only tells whether entries are stored.
    TStoredChips RestoreStoredChips(TTSA_Transport_Model* view, TTSA_List& gpiList,
        const std::function<bool(const TTSA_Slot_Entry&)>& belongs,
        const std::function<void(TTSA_Chip&, const TTSA_Slot_Entry&)>& fill, const QByteArray& conflict);
    // GpiList's choice on the card's group chips of ChipKind; the editor is changed.
    void ApplyGroupGpi(const TTSA_List& gpiList, uint8_t chipKind);
    // The reference of a chip of the transport model (NoChip when it is not there).
    TTSA_Chip_Ref RefOf(const TTSA_Chip* chip, TTSA_Row row) const;
    // Removes the chips the card still refers to from the transport model
    // and forgets them; the destructor calls it for chips a card class left.
    void ReleaseChips();
    void SetRequiredSlots(int value) { m_requiredSlots = value; }
    void SetChanged(bool value) { m_changed = value; }
    void Repaint() const;

private:
    TKova* m_unit = nullptr;
    TTSA_Contribution_Holder* m_holder = nullptr;
    TTSA_Master* m_master = nullptr;
    TTSA_Transport_Model* m_transport = nullptr;
    QPointer<QObject> m_unitAlive;
    bool m_selected = false;
    bool m_allowModeChange = false;
    int m_requiredSlots = 0;
    bool m_changed = false;
};

// The card classes by kind. The audio (1-6), in-band (7-10), cross
// connection (20, 30), drop-and-insert (50), X.21 (60), aux (61, 62), IP
// bridge (70) and voice (81-86) cards are built in; a later card class
// registers itself for its kinds
// (TTSA_Card_Registration, a static object next to the class or a test's
// local one); AddCard creates no card for a kind nobody registered.
using TTSA_Card_Maker = std::function<std::unique_ptr<TTSA_Contribution_Card>(uint8_t kind)>;
class TTSA_Card_Factory {
public:
    static bool Knows(uint8_t kind);
    // The card of the kind, or nullptr when no class is registered for it.
    static std::unique_ptr<TTSA_Contribution_Card> Create(uint8_t kind);
    static void Register(uint8_t firstKind, uint8_t lastKind, TTSA_Card_Maker maker);
    static void Unregister(uint8_t firstKind, uint8_t lastKind);
};

// Registers a maker for kinds First-Last while it lives; the makers it
// replaced come back when it goes.
class TTSA_Card_Registration {
public:
    TTSA_Card_Registration(uint8_t firstKind, uint8_t lastKind, TTSA_Card_Maker maker);
    ~TTSA_Card_Registration();
    TTSA_Card_Registration(const TTSA_Card_Registration&) = delete;
    TTSA_Card_Registration& operator=(const TTSA_Card_Registration&) = delete;

private:
    uint8_t m_first, m_last;
    std::map<uint8_t, TTSA_Card_Maker> m_previous;
};

} // namespace tsa
