#pragma once
// The time-slot maps of an E1/T1 transport card: what one 3-byte entry
// means, and who owns which owner numbers. The editor, the contribution
// cards and the map previews of the unit windows all read the maps through
// these rules.
#include <array>
#include <cstdint>

// One time slot of an E1/T1 time-slot map, three bytes as the card keeps
// them: byte 0 the flags and GPI number, byte 1 the group and aux bits,
// byte 2 the owner.
struct TTSA_Slot_Entry {
    uint8_t Flags = 0;
    uint8_t Group = 0;
    uint8_t Owner = 0;
    bool operator==(const TTSA_Slot_Entry&) const = default;
};
using TTSA_Slot_Map = std::array<TTSA_Slot_Entry, 32>;

namespace tsa {

// Kinds an entry decodes to.
enum TTSA_Entry_Kind : uint8_t {
    ekFree = 0,          // free or not recognised
    ekChannel = 1,       // a channel of a card, in-band, cross connection, IP bridge
    ekAuxData = 3,
    ekX21OverIP = 4,
    ekDropAndInsert = 5,
};

// Flag bits of entry byte 0.
constexpr uint8_t InUseBit = 0x10;
constexpr uint8_t BusBBit = 0x02;
constexpr uint8_t DropAndInsertBit = 0x08;
constexpr uint8_t X21OverIPBit = 0x04;
constexpr uint8_t AuxDataBit = 0x01;
// Owner numbers from here on are time slots of a line, never a card.
constexpr int LineOneOwnerBase = 192;
constexpr int LineTwoOwnerBase = 224;

// Decodes one entry; Feature20 is the E1/T1 card's feature 20.
uint8_t GetTimeSlotKind(const TTSA_Slot_Entry& entry, bool feature20);

// The GPI value 0-7 an entry carries (bits 5-7 of byte 0).
inline int EntryGpi(const TTSA_Slot_Entry& entry) { return entry.Flags >> 5; }
// The group number 0-15 of a cross connection, drop-and-insert or bridge entry.
inline int EntryGroup(const TTSA_Slot_Entry& entry) { return entry.Group & 0x0F; }
// The owner as readers compare it: card owners masked with 0x7F.
inline int EntryOwner(const TTSA_Slot_Entry& entry)
{
    return entry.Owner < LineOneOwnerBase ? (entry.Owner & 0x7F) : entry.Owner;
}

// Indexes of the eight maps an E1/T1 card keeps.
enum TTSA_Map_Index : int {
    miLine1PrimaryTx = 0,
    miLine1PrimaryRx,
    miLine2PrimaryTx,
    miLine2PrimaryRx,
    miLine1AlternateTx,
    miLine1AlternateRx,
    miLine2AlternateTx,
    miLine2AlternateRx,
};
// The transmit or receive map of a line (1, 2) in the primary or the alternate set.
inline int MapIndex(int line, bool receive, bool alternate)
{
    return (alternate ? 4 : 0) + (line == 2 ? 2 : 0) + (receive ? 1 : 0);
}

} // namespace tsa
