/*
 * Turns the flag bits of a time-slot entry into its kind, by one of two rules chosen by feature
 * 20.
 */
#include "tsa/TSA_Slot_Map.h"

namespace tsa {

uint8_t GetTimeSlotKind(const TTSA_Slot_Entry& entry, bool feature20)
{
    const uint8_t b0 = entry.Flags;
    if (!(b0 & InUseBit))
        return ekFree;
    if (feature20) {
        const uint32_t w = (uint32_t(b0) << 16) | (uint32_t(entry.Group) << 8) | entry.Owner;
        // The mask keeps flag bits 0x08, 0x04 and 0x01 and group bit 0x40. Flags 0x18 with group 0
        // give 0x80000, drop and insert; two kind bits together match no case.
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

} // namespace tsa
