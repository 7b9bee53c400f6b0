#pragma once
// The contribution card of the rack's aux data channels, without its tile
// widget: kind 61 (five channels, aux card types 19 and 20) or 62 (ten
// channels, type 11). It stands for the first aux card that is on the
// edited E1/T1 card's TDM bus (its SlotID becomes that card's slot) and
// claims one time slot per channel group that is on. How many groups there
// are follows from the kind and the aux mode byte of the E1/T1
// configuration (Normal, J.41, Enhanced). The transmit card owns the mode
// (its mode list writes the byte); a receive card follows the byte through
// its 150 ms mode timer, which runs on the program's tick source and reads
// the E1/T1 block afresh on every tick.
//
// Without an aux card on the E1/T1 card's bus (the combined aux channel of
// an IP bridge) its SlotID is 0 and it claims its time slots all the same.
#include "base/Upgrade_Timer.h"
#include "kova/tsa/TSA_Contribution_Card.h"

#include <array>

namespace tsa {

class TTSA_Contribution_Aux_Card : public TTSA_Contribution_Card {
public:
    static constexpr int ModeInterval = 150;
    static constexpr TTSA_Color ChipColour{128, 128, 128};
    // The rebuild's note for stored aux entries that no card can carry.
    static constexpr const char* NoAuxCardText
        = ".:[ The stored TSA holds aux data time slots, but neither an aux card nor an IP bridge is fitted ]:.";

    TTSA_Contribution_Aux_Card();
    ~TTSA_Contribution_Aux_Card() override;

    // Finds the aux card, puts back the stored aux chips (a conflict takes
    // fresh slots), builds the lists. True when a stored chip came back.
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Builds (true) or frees (false) the mode list.
    void SetAllowModeChange(bool value) override;
    // Asks the unit for the aux card's configuration again.
    void RevertCard() override;

    // The groups a kind has in an aux mode: 61: 1 (3 in Enhanced); 62: 2 (5).
    static int GroupCount(uint8_t kind, uint8_t auxMode);
    // The first slot 1-6 holding an aux card that is on bus Bus; 0 for none.
    static int OnBusAuxCardSlot(TKova& unit, uint8_t bus);

    void AllocateSlots();
    // Gives back every chip of both rows; a J.41 aux slot at 16 leaves the
    // "J.41" reservation behind when the line's TS16 use is J.41.
    void ReleaseSlots();
    void ModeTimerTick();
    void ModeListChange();
    void GpiListChange();
    void EnableChannelClick(int group) { SwitchGroup(group, true); }
    void DisableChannelClick(int group) { SwitchGroup(group, false); }
    TUpgradeTimer& ModeTimer() { return m_modeTimer; }

    std::array<bool, 5> ChannelEnabled{true, true, true, true, true};
    bool EnhancedModeSupported = false; // feature 43
    bool J41ModeSupported = false;      // feature 21
    uint8_t KnownAuxMode = 0;
    TTSA_List GpiList;  // transmit card in the alternate map
    TTSA_List ModeList; // "Normal", "J.41", "Enhanced"
    // The channel buttons (Enhanced mode only).
    bool ChannelButtonsShown() const { return m_buttonsShown; }
    // Left of a group's on/off button pair, -1 when the group has none.
    int ChannelButtonLeft(int group) const;
    static QByteArray ChannelHint(uint8_t kind, int group, bool on);
    // "Using n Timeslots   Slot: s" ("Using n Timeslots" without an aux card).
    QByteArray Caption() const;
    QByteArray CardPicture() const;
    // The aux mode byte of the E1/T1 configuration, read afresh (0 without one).
    uint8_t AuxMode() const;

private:
    void SwitchGroup(int group, bool on);
    void SetUpChip(TTSA_Chip* chip, int group) const;
    void ShowChannelButtons() { m_buttonsShown = EnhancedModeSupported; }
    void HideChannelButtons() { m_buttonsShown = false; }
    TUpgradeTimer m_modeTimer{ModeInterval};
    bool m_buttonsShown = false;
};

} // namespace tsa
