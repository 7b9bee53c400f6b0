#pragma once
// The contribution card of a voice card of the rack (card types 23 "4 Wire
// Voice", 24 "2 Wire FXS", 25 "2 Wire FXO"; kinds 81-86, the SlotID being
// the voice card's slot), without its tile widget.
//
// A voice card has four channels A-D of one time slot each, so the card
// takes one chip per channel that is on. It has no settings of its own: it
// never edits or commits the voice card's configuration. It puts back the
// chips the stored map gives it, lets the operator switch channels, and on
// a transmit card in the alternate map gives its chips the GPI number of
// its list. Like every card it keeps the slot, never the voice block.
#include "kova/tsa/TSA_Contribution_Card.h"

#include <array>

namespace tsa {

class TTSA_Contribution_Voice_Card : public TTSA_Contribution_Card {
public:
    static constexpr const char* CardPictureName = "Slot Icon - Analogue - 20x64.bmp";

    // Binds the card, puts back its stored chips (a conflict places fresh
    // ones with the card note) and lays it out. True when a stored chip came back.
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Asks the unit for the voice card's configuration again.
    void RevertCard() override;
    ~TTSA_Contribution_Voice_Card() override;

    // One chip per enabled channel; chips the card holds below the count
    // keep their places unless RelayoutPending.
    void AllocateSlots();
    // Removes every chip of the card from both rows.
    void ReleaseSlots();
    void EnableChannelClick(int channel) { SwitchChannel(channel, true); }
    void DisableChannelClick(int channel) { SwitchChannel(channel, false); }
    // The operator chose a GPI number: the chips are numbered again in place.
    void GpiListChange();

    std::array<bool, 4> ChannelEnabled{true, true, true, true};
    bool RelayoutPending = false;
    // "GPI: -" ... "GPI: 8", only on a transmit card in the alternate map.
    TTSA_List GpiList;
    // "[n TSA's]".
    QByteArray CountLabel() const { return m_countLabel; }
    // The TDM bus byte the voice card reported when the card was made.
    uint8_t VoiceBus() const { return m_bus; }

private:
    void SwitchChannel(int channel, bool on);
    void AdoptChip(TTSA_Chip* chip, int index);
    uint8_t m_bus = 0;
    QByteArray m_countLabel = "[0 TSA's]";
};

} // namespace tsa
