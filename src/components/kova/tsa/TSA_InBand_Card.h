#pragma once
// The contribution card of one direction of the in-band management link
// carried in a time slot (kinds 7 "next" transmit, 8 "previous" transmit, 9
// "next" receive, 10 "previous" receive), without its tile widget. It
// always claims one time slot, put back from the line-1 primary map of its
// direction. The editor creates it for nothing: neither the rebuild from
// the maps nor the selection dialog asks for these kinds; the transport
// view shows the reserved in-band cells instead.
#include "kova/tsa/TSA_Contribution_Card.h"

namespace tsa {

class TTSA_Contribution_InBand_Card : public TTSA_Contribution_Card {
public:
    static constexpr TTSA_Color ChipColour{128, 128, 128};

    TTSA_Contribution_InBand_Card() { CardColor = ChipColour; }
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;

    // "[ InBand Next Tx ]" ... "[ InBand Prev Rx ]" by kind; empty for another kind.
    static QByteArray CaptionOf(uint8_t kind);
    static QByteArray PictureOf(uint8_t kind);
    // Byte 0 of the kind's entry: 0x30, 0x50, 0x70, 0x90.
    static uint8_t EntryFlags(uint8_t kind);
    QByteArray Caption() const { return CaptionOf(CardKind); }
    static constexpr const char* UsageText = "Using 1 Timeslot";
};

} // namespace tsa
