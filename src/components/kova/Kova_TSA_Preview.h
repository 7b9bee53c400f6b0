#pragma once
// The read-only previews of an E1/T1 card's time-slot maps, built as pure
// functions from the maps and the rack's cards to the chips of one strip
// per line: owner ranges of the codec cards (the preview's own walk, see
// PreviewOwnerRanges), the split of a card's slots into its channels, the
// chip kinds and the GPI-switched transmit maps.
#include "kova/Kova_Records.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <array>
#include <optional>

namespace tsa {

// What the preview needs to know about card slot 1-6 of the rack.
struct TTSA_Card_Slot {
    std::optional<TKova_Codec_Configuration> Codec; // a codec card with its record
    bool Voice = false;                             // a voice card (types 23-25)
    std::optional<TKova_Aux_Configuration> Aux;     // an aux data card with its record
};

struct TTSA_Preview_Input {
    TKova_E1T1_Configuration E1;        // the selected transport slot's record
    bool Alternate = false;             // the "Alternate Timeslot Allocation" page
    std::array<bool, 8> GpiInputActive{}; // 1-7 used
    bool Feature20 = false;             // of the selected transport slot
    std::array<TTSA_Card_Slot, 9> Slots{}; // 1-8 used (7 and 8 hold no codec card)
    bool IPCardInTransportSlot = false; // slot 7 or 8 holds an IP card
    bool ReserveSlot0 = true;           // registry E1T1/ReserveSlot0
    bool ReserveSlot16 = true;          // registry E1T1/ReserveSlot16
    bool InbandTimeSlotsPresent = false;// registry E1T1/InbandTimeSlotsPresent
    bool CardPresent = true;
    int TransportSlot = 7;
};

struct TTSA_Preview {
    TTSA_Transport_Model Line1;
    TTSA_Transport_Model Line2;
    // The program-wide time-slot-16 flag as the build leaves it.
    bool ReserveTimeSlot16 = true;
};

// The slot count of a codec card that its channels share, and the start of
// each channel (A-D; -1: no such channel).
struct TTSA_Channel_Split {
    int Width = 0;
    std::array<int, 4> Start{-1, -1, -1, -1};
    bool IdentifyByVoice = false;
};
int CodecSlotCount(const TKova_Codec_Configuration* codec);
// The owner numbers of card slots 1-6 as the preview reads them, which is
// not the editor's rule (tsa::CodecOwnerRanges): a card on the E1/T1 card's
// bus running Linear 24 takes 24 numbers at any audio mode, and one running
// Linear 20 at audio mode 11 takes 20 and moves the next card on by 32, not
// 36. A card that takes the next slot's numbers passes that slot over; the
// walk ends at card slot 6.
std::array<TTSA_Owner_Range, 7> PreviewOwnerRanges(const std::array<TTSA_Codec_Slot, 7>& codecSlots, uint8_t bus);
TTSA_Channel_Split ChannelSplit(const TTSA_Card_Slot& slot);

// The four working maps of a page: T1, R1, T2, R2.
std::array<TTSA_Slot_Map, 4> WorkingMaps(const TTSA_Preview_Input& in);
// The slot count of a line's strip.
int PreviewSlotCount(const TKova_E1T1_Configuration& e1, int line);

TTSA_Preview BuildPreview(const TTSA_Preview_Input& in);

} // namespace tsa
