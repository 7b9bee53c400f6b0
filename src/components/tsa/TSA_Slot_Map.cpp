#include "tsa/TSA_Slot_Map.h"

namespace tsa {

uint8_t GetTimeSlotKind(const TTSA_Slot_Entry& entry, bool feature20)
{
    const uint8_t b0 = entry.Flags;
    if (!(b0 & InUseBit))
        return ekFree;
    if (feature20) {
        const uint32_t w = (uint32_t(b0) << 16) | (uint32_t(entry.Group) << 8) | entry.Owner;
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
    if ((b0 & 0x18) == 0x18)
        kind = ekDropAndInsert;
    if ((b0 & 0x14) == 0x14)
        kind = ekX21OverIP;
    if ((b0 & 0x11) == 0x11)
        kind = ekAuxData;
    return kind;
}

int CodecOwnerRangeLength(const TKova_Codec_Configuration& codec)
{
    switch (codec.Algorithm) {
    case 3: return codec.BandwidthMode == 13 ? 24 : 18;
    case 4: return 30;
    case 5: return (codec.CardType == 1 || codec.CardType == 2 || codec.CardType == 4 || codec.CardType == 5) ? 24 : 18;
    case 6: return codec.BandwidthMode == 11 ? 20 : codec.BandwidthMode == 13 ? 30 : 18;
    case 7: return 24; // whatever the mode
    default: return 18;
    }
}

} // namespace tsa
