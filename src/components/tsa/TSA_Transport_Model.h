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
    bool operator==(const TTSA_Chip&) const = default;
};

// What AttachToMaster needs to mark the reserved cells.
struct TTSA_Reservations {
    bool ReserveSlot0 = true;          // registry E1T1/ReserveSlot0
    bool ReserveSlot16 = true;         // the program-wide time-slot-16 flag
    bool InbandTimeSlotsPresent = false; // registry E1T1/InbandTimeSlotsPresent
    bool CardPresent = true;           // the unit reports a card in the transport slot
    uint8_t TS16Use = 0;               // the shown line's TS16 use: 1 J.41, 2 CAS
};

class TTSA_Transport_Model {
public:
    static constexpr int Places = 32;

    bool PreviewMode = false;
    bool E1IPBridge = false;
    int PreviewModeLineNumber = 1;
    bool DisableLine2 = false;
    bool OnTDMBusA = true;
    int TransportCardSlotID = 0;
    uint8_t CardType = 0;

    int MaxE1T1Slots() const { return m_maxSlots; }
    // Chips at positions Value + 1 to 30 are hidden (31 never is).
    void SetMaxE1T1Slots(int value);

    // Marks the reserved cells (nothing with DisableLine2).
    void AttachToMaster(const TTSA_Reservations& reservations);
    // Puts the line's time-slot-16 reservation (J.41 or CAS) back.
    void RefreshReservedSlots(const TTSA_Reservations& reservations);

    // A chip in the first free place at the lowest position no chip of the
    // row holds, red; nullptr when the row is full.
    TTSA_Chip* AddTimeSlot(TTSA_Row row);
    // A chip at Position in the first free place; nullptr when the row is full.
    TTSA_Chip* AddTimeSlotAt(int position, TTSA_Row row);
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

private:
    TTSA_Chip* Place(TTSA_Row row, int position, TTSA_Color color);
    std::array<std::array<std::optional<TTSA_Chip>, Places>, 2> m_rows{};
    int m_maxSlots = 31;
};

// The caption a preview writes over (transmit) or under (receive) a block,
// by the owner kind of its first chip.
QByteArray BlockLabel(const TTSA_Chip& first, int blockLength, TTSA_Row row);

} // namespace tsa
