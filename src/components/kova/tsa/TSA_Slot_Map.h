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

// The contribution kinds: the number a card is added with, which its chips
// carry as their owner kind.
enum TTSA_Contribution_Kind : uint8_t {
    ckAudioFirst = 1,        // 1-6: the audio codec card in that card slot
    ckAudioLast = 6,
    ckInBandNextTx = 7,      // 7-10: in-band management links
    ckInBandPreviousTx = 8,
    ckInBandNextRx = 9,
    ckInBandPreviousRx = 10,
    ckCrossConnectTx = 20,
    ckCrossConnectRx = 30,
    ckDropAndInsert = 50,
    ckX21OverIP = 60,
    ckAux5Channel = 61,
    ckAux10Channel = 62,
    ckIPBridge = 70,
    ckVoiceFirst = 81,       // 81-86: the voice card in card slot kind - 80
    ckVoiceLast = 86,
};
inline bool IsAudioKind(int kind) { return kind >= ckAudioFirst && kind <= ckAudioLast; }
inline bool IsInBandKind(int kind) { return kind >= ckInBandNextTx && kind <= ckInBandPreviousRx; }
inline bool IsVoiceKind(int kind) { return kind >= ckVoiceFirst && kind <= ckVoiceLast; }
inline bool IsCrossConnectKind(int kind) { return kind == ckCrossConnectTx || kind == ckCrossConnectRx; }

// ---- Encoding ---------------------------------------------------------------

struct TTSA_Chip;

// What the encoder needs besides the chip: the E1/T1 card it writes for.
struct TTSA_Encode_Context {
    // Of the E1/T1 card the maps are written for (the edited card), which
    // may differ from the card the front panel shows.
    uint8_t CardType = 7;
    bool Feature20 = false; // of that card
    // Card slots 1-6 whose voice card is a "4 Wire Voice" card in voice
    // mode 1: their entries carry no voice channel marker.
    std::array<bool, 7> VoiceMarkerSuppressed{};
};

// Writes one chip's entry by its owner kind; a kind the encoder does not
// know leaves the entry as it was (so does a cross connection's owner byte
// for a line other than 1 or 2).
void EncodeMapEntry(const TTSA_Chip& chip, const TTSA_Encode_Context& context, TTSA_Slot_Entry& entry);

// ---- Owner ranges -------------------------------------------------------------

// How many owner numbers a codec card takes from its card slot's start:
// 18, or more when its algorithm needs the next card slot's numbers too.
int CodecOwnerRangeLength(uint8_t algorithm, uint8_t audioMode, uint8_t cardType);

// A codec card in card slot 1-6 as the owner ranges see it.
struct TTSA_Codec_Slot {
    bool Present = false;   // a codec card with its configuration block
    uint8_t Bus = 0;        // its TDM bus byte
    uint8_t Algorithm = 0;
    uint8_t AudioMode = 0;
    uint8_t CardType = 0;
};

// The owner numbers of card slot 1-6 for an E1/T1 card on TDM bus Bus.
struct TTSA_Owner_Range {
    bool Walked = false;      // false: passed over, the previous card's range covers it
    bool Contributes = false; // a codec card on the E1/T1 card's bus
    int First = 0;
    int Last = -1;
    bool Holds(int owner) const { return Walked && owner >= First && owner <= Last; }
};
// Index 1-6 used. The walk starts at 0 and advances by 18 a slot; a card
// on the bus with a longer range takes the next slot's numbers as well,
// that slot is passed over and the two slots span 36 numbers. A card on
// the other bus or an empty slot spans its plain 18 numbers.
std::array<TTSA_Owner_Range, 7> CodecOwnerRanges(const std::array<TTSA_Codec_Slot, 7>& codecSlots, uint8_t bus);
// The plain 18 numbers of a card slot (voice cards).
inline TTSA_Owner_Range PlainOwnerRange(int slot)
{
    return TTSA_Owner_Range{true, true, (slot - 1) * 18, (slot - 1) * 18 + 17};
}

} // namespace tsa
