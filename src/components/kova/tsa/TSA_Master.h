#pragma once
// The time-slot editor without its widgets: it owns the transmit row, the
// receive row (TTSA_Contribution_Holder) and the transport model of the
// edited line, turns the unit's slot maps into contribution cards (on
// opening, after a revert and on a line switch), and keeps the line, the
// GPI mode, the slot count and the changed state. Cards, chips and holders
// reach the unit through it.
//
// Configuration blocks are replaced on every configuration reply: the
// master keeps the unit and the slot, never a block, and asks again each
// time (E1T1Configuration).
#include "kova/tsa/TSA_Contribution_Card.h"
#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>
#include <functional>
#include <memory>

class TKova;
struct TKova_E1T1_Configuration;

namespace tsa {

struct TTSA_Upload_Host;
struct TTSA_Upload_Result;

// One entry of a link-line table: the card's SlotID and its x position on
// the screen (card left + the row's scroll offset); (-1, -1) for none.
struct TTSA_Link_Entry {
    int SlotID = -1;
    int X = -1;
    bool operator==(const TTSA_Link_Entry&) const = default;
};
using TTSA_Link_Table = std::array<TTSA_Link_Entry, 81>; // by SlotID 0-80

class TTSA_Master {
public:
    // Placement of the three strips in the editor window.
    static constexpr int StripLeft = 5;
    static constexpr int StripWidth = 1006;
    static constexpr int TransmitTop = 50;
    static constexpr int ReceiveTop = 550;
    static constexpr int HolderHeight = 99;
    static constexpr int TransportTop = 300;
    static constexpr int TransportHeight = 100;

    TTSA_Master();
    ~TTSA_Master();
    TTSA_Master(const TTSA_Master&) = delete;
    TTSA_Master& operator=(const TTSA_Master&) = delete;

    // The highest time-slot index in use on a line: 31 on an E1 card, 24 on
    // a T1 card, 21 on a T1 line with AMI line code.
    static int MaxE1T1SlotsFor(uint8_t cardType, bool amiLineCode);
    int MaxE1T1Slots() const { return m_maxSlots; }
    // Forwards a change to the transport model.
    void SetMaxE1T1Slots(int value);

    // The operator changed the assignment since the last build, revert or upload.
    bool Changed = false;
    // Which map set is edited; set before Build.
    TTsaGpiMode GpiMode = gmPrimary;
    // The edited line, 1 or 2.
    int Line() const { return m_line; }

    // Stores the unit and slot and builds the rows and cards of line 1.
    // False (with the reason in Information) when the slot holds no E1/T1
    // card: nothing is built.
    bool Build(TKova* unit, int transportCardSlotID);
    // Frees every card and rebuilds them from the maps of the current line
    // and GPI mode; the saved aux mode goes back into the configuration.
    void Revert();
    // Stores the line (1 or 2), takes its slot count and time-slot-16
    // reservation, and reverts.
    void SetLine(int line);
    // Uploads the edited line's maps to the unit (kova/tsa/TSA_Upload.h). Only an
    // upload the unit took clears Changed and takes the aux mode byte as
    // the one a revert writes back.
    TTSA_Upload_Result Upload(const TTSA_Upload_Host& host);
    // Tabulates the card positions into TransmitLinks and ReceiveLinks and
    // calls OnLinkLines.
    void UpdateLinkLines();
    TTSA_Link_Table TransmitLinks{};
    TTSA_Link_Table ReceiveLinks{};
    // Every receive card without a transmit card of its SlotID may change its mode.
    void UpdateModeChangeFlags();

    TKova* GetUnit() const { return m_unit; }
    bool IsUnitEmulated() const;
    int TransportCardSlotID() const { return m_transportCardSlotID; }
    // The edited E1/T1 card's block, asked for again on every call.
    TKova_E1T1_Configuration* E1T1Configuration() const;
    // The E1/T1 card's feature 20.
    bool Feature20() const;
    // The reserved cells of the edited line: ReserveSlot0 and
    // InbandTimeSlotsPresent from the program settings (section "E1T1"),
    // the program-wide ReserveTimeSlot16 (settings/KCS_Global.h) and the
    // line's TS16 use.
    TTSA_Reservations Reservations() const;

    TTSA_Contribution_Holder& TransmitHolder() { return *m_transmit; }
    TTSA_Contribution_Holder& ReceiveHolder() { return *m_receive; }
    const TTSA_Contribution_Holder& TransmitHolder() const { return *m_transmit; }
    const TTSA_Contribution_Holder& ReceiveHolder() const { return *m_receive; }
    TTSA_Contribution_Holder& HolderFor(TTSA_Contribution_Mode mode)
    {
        return mode == cmTransmit ? *m_transmit : *m_receive;
    }
    // The transport model of the edited line (the E1/T1 strip shows it).
    // It lives as long as the master; a rebuild empties and refills it in
    // place, keeping whatever the view set on it. The view draws the link
    // lines from TransmitLinks and ReceiveLinks when OnLinkLines fires.
    TTSA_Transport_Model& Transport() { return m_transport; }
    const TTSA_Transport_Model& Transport() const { return m_transport; }
    // The unit's map of the edited line and GPI set for a row, read afresh
    // from its E1/T1 block (an upload or a reply of the rack changes it);
    // empty without a block. Cards restore their chips from it.
    TTSA_Slot_Map StoredMap(TTSA_Row row) const;

    // Notes for the operator from the last build (a card that found no
    // room, a slot without an E1/T1 card); the window shows them.
    QByteArrayList Information;
    // A card's note for the operator (a layout it could not follow): kept
    // in Information and shown at once through OnNote.
    void Note(const QByteArray& text);
    std::function<void(const QByteArray& text)> OnNote;
    // The aux mode byte saved at the build, written back at each revert.
    uint8_t SavedAuxMode() const { return m_savedAuxMode; }

    // Hooks for the widgets (all optional).
    std::function<void()> OnLinkLines;     // the link tables changed
    std::function<void()> OnRebuilt;       // cards and chips were rebuilt
    std::function<void()> OnTransportChanged; // reservations or slot count changed

private:
    void RebuildCards(const TTSA_Slot_Map& transmit, const TTSA_Slot_Map& receive);
    void PlaceReservations();
    void AddBuiltCard(TTSA_Contribution_Holder& holder, uint8_t kind, int group);
    void ResetTransport();

    TKova* m_unit = nullptr;
    int m_transportCardSlotID = 0;
    int m_line = 1;
    int m_maxSlots = 31;
    uint8_t m_savedAuxMode = 0;
    // Declared before the rows: cards leave their chips while the rows go.
    TTSA_Transport_Model m_transport;
    std::unique_ptr<TTSA_Contribution_Holder> m_transmit;
    std::unique_ptr<TTSA_Contribution_Holder> m_receive;
};

} // namespace tsa
