#pragma once
// The E1/T1 transport view without its painting: two rows (transmit,
// receive) of 32 places, each place holding at most one chip. A chip sits
// at a time-slot position; AddTimeSlotAt does not look whether another
// chip already stands at that position, so chips may stack (the later one
// is drawn on top). The view keeps the reserved cells and regroups
// neighbouring chips of one owner into blocks. The time-slot editor and
// the read-only map previews of the Kova window share this model.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tsa {

enum TTSA_Row : int { mTransmit = 0, mReceive = 1 };

struct TTSA_Color {
    uint8_t R = 96, G = 96, B = 96;
    bool operator==(const TTSA_Color&) const = default;
};
namespace Colors {
constexpr TTSA_Color Chip{96, 96, 96};
constexpr TTSA_Color Blue{0, 0, 255}, Red{255, 0, 0}, Green{0, 128, 0}, Purple{128, 0, 128};
constexpr TTSA_Color LightGray{192, 192, 192}, Teal{0, 128, 128}, Yellow{255, 255, 0}, Lime{0, 255, 0};
constexpr TTSA_Color Gray{128, 128, 128}, Olive{128, 128, 0}, Navy{0, 0, 128};
}
// The colour of the chips of the audio card in card slot 1-6; none for
// another slot.
std::optional<TTSA_Color> CardSlotColour(int slot);
// The colour of the chips of a drop-and-insert, cross connection or IP
// bridge group 0-8; none for another group (the chips keep their colour).
std::optional<TTSA_Color> GroupColour(int group);

struct TTSA_Chip {
    int SlotID = 0;
    int SlotIdentificationNumber = 0;
    TTSA_Color SlotColor = Colors::Chip;
    int Position = 0;
    int LeftGroupID = -1;
    int RightGroupID = -1;
    bool Locked = false;
    bool CrossConnect = false;
    int LineNumber = 0;
    int GroupNumber = 0;
    bool Reserved = false;
    bool InBandReserved = false;
    bool DropAndInsert = false;
    int MaxE1T1Slots = 31;
    bool PreviewMode = false;
    int ChannelID = -1;
    bool IdentifyChannels = false;
    bool TDMBusB = false;
    bool Visible = true;
    int GPI = 0;
    bool J41Reserved = false;
    bool VoiceSignallingReserved = false;
    bool J41AuxTimeSlot = false;
    int OwnerKind = 0;
    // Edit mode: where the chip is drawn (moves while it is dragged), and
    // what a click on it does.
    int Left = 0;
    bool Selectable = false;
    bool Selected = false;
    bool EnhancedAuxModeTimeslot = false;
    bool InvalidDrop = false;
    // The first drag waits for 16 pixels of pointer travel; set at creation,
    // cleared once for the chip's life.
    bool DragThreshold = true;
    bool operator==(const TTSA_Chip&) const = default;
};

// One link line between a card and its block of chips, in the coordinates
// of its strip.
struct TTSA_Link_Line {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const TTSA_Link_Line&) const = default;
};
// The x of each card by SlotID (0-80) in one row; -1 where no card has
// that SlotID.
using TTSA_Card_Positions = std::array<int, 81>;
TTSA_Card_Positions NoCardPositions();

// What the editor's view asks of its master. Every hook may be empty (a
// preview has no master).
struct TTSA_Transport_Hooks {
    // The edited line (1 or 2).
    std::function<int()> Line;
    // The TS16 use byte of a line in the E1/T1 card's configuration, read
    // afresh on every call; -1 when the slot holds no E1/T1 configuration.
    std::function<int(int line)> TS16Use;
    // The operator changed the assignment (a chip dragged away from its cell).
    std::function<void()> Changed;
    // The chips were regrouped: the master redraws the link lines.
    std::function<void()> SlotGroupsUpdated;
    // Something shown changed: the widgets repaint.
    std::function<void()> Repaint;
};

// What AttachToMaster needs to mark the reserved cells.
struct TTSA_Reservations {
    bool ReserveSlot0 = true;          // registry E1T1/ReserveSlot0
    bool ReserveSlot16 = true;         // the program-wide time-slot-16 flag
    bool InbandTimeSlotsPresent = false; // registry E1T1/InbandTimeSlotsPresent
    bool CardPresent = true;           // the unit reports a card in the transport slot
    uint8_t TS16Use = 0;               // the shown line's TS16 use: 1 J.41, 2 CAS
};

// The cells a row keeps for the in-band management link: two on a master or
// slave card (types 13 to 16), none shown on any other card.
std::vector<int> InBandReservedCells(uint8_t cardType);

class TTSA_Transport_Model {
public:
    static constexpr int Places = 32;

    bool PreviewMode = false;
    bool E1IPBridge = false;
    int PreviewModeLineNumber = 1;
    // One row of cells for the cross-connection and drop-and-insert dialogs.
    bool CrossConnectionVisualisationMode = false;
    bool DropAndInsertVisualisationMode = false;
    bool DisableLine2 = false;
    bool OnTDMBusA = true;
    int TransportCardSlotID = 0;
    uint8_t CardType = 0;

    // ---- Geometry ----
    static constexpr int BoundaryLeft = 60; // left margin of the cells
    // Cell pitch: 29, or 25 in a preview and in the cross-connection view.
    int SlotWidth() const { return PreviewMode || CrossConnectionVisualisationMode ? 25 : 29; }
    // The rightmost Left a dragged chip may reach.
    int BounderyWidth() const { return SlotWidth() * m_maxSlots + BoundaryLeft; }
    // Top of a row's chips, and the y of the slot numbers.
    int ChipTop(TTSA_Row row) const;
    int NumbersTop() const;
    // Left of a chip standing at Position.
    int CellLeft(int position) const { return BoundaryLeft + position * SlotWidth() + 1; }
    // Position = Value, Left to its cell, the invalid-drop mark cleared.
    void SetPosition(TTSA_Chip& chip, int value) const;

    // ---- The master's side ----
    TTSA_Transport_Hooks Hooks;
    // The edited line (the preview's own line in preview mode).
    int EditedLine() const;
    // The edited line's TS16 use is 1 (J.41 aux); false without an E1/T1
    // configuration.
    bool IsTimeSlot16J41() const;
    // The link lines of both strips from the cards' x positions (transmit
    // and receive tables); strip heights 151 and 150.
    void UpdateLinkLines(const TTSA_Card_Positions& transmit, const TTSA_Card_Positions& receive);
    const std::vector<TTSA_Link_Line>& LinkLines(TTSA_Row row) const { return m_lines[size_t(row)]; }
    static constexpr int UpperStripHeight = 151;
    static constexpr int LowerStripHeight = 150;

    int MaxE1T1Slots() const { return m_maxSlots; }
    // Chips at positions Value + 1 to 30 are hidden (31 never is).
    void SetMaxE1T1Slots(int value);

    // Marks the reserved cells (nothing with DisableLine2).
    void AttachToMaster(const TTSA_Reservations& reservations);
    // Puts the line's time-slot-16 reservation (J.41 or CAS) back.
    void RefreshReservedSlots(const TTSA_Reservations& reservations);
    // The same for the edited line, its TS16 use read through the hooks.
    void RefreshReservedSlots();
    // What AttachToMaster was given.
    const TTSA_Reservations& Reservations() const { return m_reservations; }
    // A J.41 aux slot takes the place of the "J.41" reservation at time
    // slot 16: when one stands there on the row (and no chip of a card),
    // every reservation chip at 16 of the row goes, a plain one stacked
    // with it too, and the answer is true.
    bool TakeJ41ReservationAt16(TTSA_Row row);
    // Time slot 16 of the row left free again by a J.41 aux slot: the
    // reservations a build puts there (the plain one while the
    // time-slot-16 flag is set, the "J.41" one while the edited line's
    // TS16 use is 1).
    void RestoreReservationsAt16(TTSA_Row row);

    // A chip in the first free place (places 0 to MaxE1T1Slots) at the
    // lowest position no chip of the row holds, red; nullptr when the row
    // is full.
    TTSA_Chip* AddTimeSlot(TTSA_Row row);
    // A chip at Position in the first free place; nullptr when the row is full.
    TTSA_Chip* AddTimeSlotAt(int position, TTSA_Row row);
    // A red chip at the position a G.735 pattern (1 or 2) gives channel
    // Index (1-24 for pattern 1, 1-12 for pattern 2); nullptr for an index
    // outside the pattern or a full row.
    TTSA_Chip* AddTimeSlotByPattern(TTSA_Row row, int index, int pattern);
    static int PatternPosition(int index, int pattern);
    // The first chip (in place order, places 0 to MaxE1T1Slots) at Position.
    TTSA_Chip* FindTimeSlot(int position, TTSA_Row row);
    const TTSA_Chip* FindTimeSlot(int position, TTSA_Row row) const;
    bool IsPositionFree(int position, TTSA_Row row) const { return !FindTimeSlot(position, row); }
    void RemoveTimeSlot(const TTSA_Chip* chip, TTSA_Row row);
    int CountFreeTimeSlots(TTSA_Row row) const;
    // The chip in a place (nullptr for an empty place or an index outside 0-31).
    const TTSA_Chip* GetTimeSlotByIndex(int index, TTSA_Row row) const;
    // The positions of the block holding the chip at Position, left to right.
    std::vector<int> GetSlotGroup(int position, TTSA_Row row) const;
    void UpdateSlotGroups();
    // The chips of a row in place order.
    std::vector<const TTSA_Chip*> Chips(TTSA_Row row) const;
    std::vector<TTSA_Chip*> Chips(TTSA_Row row);
    // The row a chip of this view stands in.
    std::optional<TTSA_Row> RowOf(const TTSA_Chip* chip) const;

private:
    TTSA_Chip* Place(TTSA_Row row, int position, TTSA_Color color);
    std::array<std::array<std::optional<TTSA_Chip>, Places>, 2> m_rows{};
    int m_maxSlots = 31;
    TTSA_Reservations m_reservations;
    std::array<std::vector<TTSA_Link_Line>, 2> m_lines;
};

// The caption a preview writes over (transmit) or under (receive) a block,
// by the owner kind of its first chip.
QByteArray BlockLabel(const TTSA_Chip& first, int blockLength, TTSA_Row row);

} // namespace tsa
