/*
 * Translates between the entries of a time-slot map and what the editor works with. EncodeMapEntry
 * turns a chip into the three bytes of an entry, and GetTimeSlotKind reads the kind back from such
 * bytes. CodecOwnerRanges works out which owner numbers belong to which audio card, so that a
 * channel entry can be traced to its slot. The functions keep no state between calls.
 */
#include "kova/tsa/TSA_Slot_Map.h"

#include "kova/tsa/TSA_Transport_Model.h"

namespace tsa {

uint8_t GetTimeSlotKind(const TTSA_Slot_Entry& entry, bool feature20)
{
    const uint8_t b0 = entry.Flags;
    if (!(b0 & InUseBit))
        return ekFree;
    if (feature20) {
        const uint32_t w = (uint32_t(b0) << 16) | (uint32_t(entry.Group) << 8) | entry.Owner;
        // The mask keeps flag bits 0x08, 0x04 and 0x01 and group bit 0x40, the voice marker, which
        // alone still means a channel. Mixed bits read as free: flags 0x1C give 0xC0000.
        switch (w & 0xD4000) {
        case 0: case 0x4000: return ekChannel;
        case 0x80000: return ekDropAndInsert;
        case 0x40000: return ekX21OverIP;
        case 0x10000: return ekAuxData;
        default: return ekFree;
        }
    }
    // Without feature 20 the last test that holds decides.
    uint8_t kind = ekFree;
    if ((b0 & 0x1D) == 0x10)
        kind = ekChannel;
    // The order matters: flags 0x1C pass this test and the next, so they end as X.21.
    if ((b0 & 0x18) == 0x18)
        kind = ekDropAndInsert;
    if ((b0 & 0x14) == 0x14)
        kind = ekX21OverIP;
    if ((b0 & 0x11) == 0x11)
        kind = ekAuxData;
    return kind;
}

} // namespace tsa

namespace tsa {

// A kind that no branch handles leaves the entry as it was.
void EncodeMapEntry(const TTSA_Chip& chip, const TTSA_Encode_Context& context, TTSA_Slot_Entry& entry)
{
    // GPI fills the top three bits, so 5 becomes 0xA0.
    const uint8_t g = uint8_t((chip.GPI & 0x07) << 5);
    const uint8_t b = chip.TDMBusB ? BusBBit : 0;
    const int kind = chip.OwnerKind;
    auto set = [&entry](int flags, int group, int owner) {
        entry = TTSA_Slot_Entry{uint8_t(flags), uint8_t(group), uint8_t(owner)};
    };
    // Slot 3 with number 4 gives owner 2 * 18 + 4 = 40. Numbers from 18 up run into the next
    // slot's owners, which is why CodecOwnerRanges passes that slot over.
    if (IsAudioKind(kind)) {
        set(InUseBit + b + g, 0, (chip.SlotID - 1) * 18 + chip.SlotIdentificationNumber);
    } else if (IsInBandKind(kind)) {
        set(InUseBit + (kind - 6) * 0x20, 0, 0);
    } else if (IsCrossConnectKind(kind)) {
        // Only a master card sees the bus as the chip names it.
        const bool master = context.CardType == 13 || context.CardType == 15;
        // On any other card the bit is flipped: a chip on bus A is stored with BusBBit set.
        const uint8_t bus = master ? b : uint8_t(b ^ BusBBit);
        entry.Flags = uint8_t(InUseBit + bus + g);
        entry.Group = uint8_t(chip.GroupNumber);
        if (chip.LineNumber == 1)
            entry.Owner = uint8_t(LineOneOwnerBase + chip.SlotIdentificationNumber);
        else if (chip.LineNumber == 2)
            entry.Owner = uint8_t(LineTwoOwnerBase + chip.SlotIdentificationNumber);
    } else if (kind == ckDropAndInsert) {
        set(InUseBit + DropAndInsertBit + g, chip.GroupNumber, chip.SlotIdentificationNumber);
    } else if (kind == ckX21OverIP) {
        set(InUseBit + X21OverIPBit + g, 0, 0);
    } else if (kind == ckAux5Channel || kind == ckAux10Channel) {
        // The 0x80 mark lies outside the bits GetTimeSlotKind tests, so the entry still reads as
        // aux data.
        const bool j41 = chip.J41AuxTimeSlot && (kind == ckAux5Channel || context.Feature20);
        set(InUseBit + AuxDataBit + g, j41 ? 0x80 : 0, chip.SlotIdentificationNumber);
    } else if (kind == ckIPBridge) {
        // The owner names a bridge time slot of the chip's line: line 2 only
        // for an entry that came so from the rack.
        const int base = chip.LineNumber == 2 ? LineTwoOwnerBase : LineOneOwnerBase;
        set(InUseBit + g, chip.GroupNumber, base + chip.SlotIdentificationNumber);
    } else if (IsVoiceKind(kind)) {
        const bool marker = context.Feature20 && !context.VoiceMarkerSuppressed[size_t(kind - 80)];
        set(InUseBit + b + g, marker ? 0x40 : 0, (chip.SlotID - 1) * 18 + chip.SlotIdentificationNumber);
    }
}

int CodecOwnerRangeLength(uint8_t algorithm, uint8_t audioMode, uint8_t cardType)
{
    switch (algorithm) {
    case 3: return audioMode == 13 ? 24 : 18;                      // Linear 16
    case 4: return 30;                                             // J.57
    case 5: return (cardType == 1 || cardType == 2 || cardType == 4 || cardType == 5) ? 24 : 18; // J.41
    case 6: return audioMode == 11 ? 20 : audioMode == 13 ? 30 : 18; // Linear 20
    case 7: return audioMode == 11 ? 24 : 18;                      // Linear 24
    default: return 18;
    }
}

// With a 24-long card in slot 1, that slot owns 0-23, slot 2 is passed over and keeps its default
// range, and slot 3 starts at 36.
std::array<TTSA_Owner_Range, 7> CodecOwnerRanges(const std::array<TTSA_Codec_Slot, 7>& codecSlots, uint8_t bus)
{
    std::array<TTSA_Owner_Range, 7> ranges{};
    int base = 0;
    bool passOver = false;
    for (int s = 1; s <= 6; ++s) {
        if (passOver) {
            passOver = false;
            continue;
        }
        const TTSA_Codec_Slot& c = codecSlots[size_t(s)];
        TTSA_Owner_Range& r = ranges[size_t(s)];
        r.Walked = true;
        r.Contributes = c.Present && c.Bus == bus;
        // An absent card, or one on the other bus, counts as 18 whatever its algorithm.
        const int length = r.Contributes ? CodecOwnerRangeLength(c.Algorithm, c.AudioMode, c.CardType) : 18;
        r.First = base;
        r.Last = base + length - 1;
        passOver = length > 18;
        // Keeps base at (s - 1) * 18 for each slot walked, matching the owners EncodeMapEntry
        // writes.
        base += passOver ? 36 : 18;
    }
    return ranges;
}

} // namespace tsa
