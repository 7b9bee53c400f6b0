#pragma once
// The contribution card of the X.21 data interface carried over the line
// (kind and SlotID 60), without its tile widget. It claims a run of n time
// slots for n x 64 kbit/s; the rate index (0-31, n = index + 1) is held
// once in the E1/T1 configuration. The card that may change modes offers
// the rate list and writes the index; the other card of the line follows
// it through its 150 ms follow timer, which runs on the program's tick
// source, reads the block afresh on every tick and stops once the card
// owns the rate itself.
//
// "2048 Kbps" needs 32 slots, more than any line has: the list keeps it,
// the card claims what is free and the upload's slot count refuses it.
#include "base/Upgrade_Timer.h"
#include "kova/tsa/TSA_Contribution_Card.h"

namespace tsa {

class TTSA_Contribution_X21_Over_IP : public TTSA_Contribution_Card {
public:
    static constexpr int FollowInterval = 150;
    static constexpr TTSA_Color ChipColour{0, 0, 255}; // 0xFF0000 as the framework writes blue
    static constexpr const char* CardPictureName = "Kova Panel - X21 over IP - 78 x 247.bmp";

    TTSA_Contribution_X21_Over_IP();
    ~TTSA_Contribution_X21_Over_IP() override;

    // Puts back the stored X.21 chips (a conflict shows the card note and
    // restores none), then lets the transmit card own the rate.
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Builds (true) or frees (false) the rate list; the follow timer runs
    // exactly while the card has no rate list.
    void SetAllowModeChange(bool value) override;

    // The 32 rates, "64 Kbps" ... "2048 Kbps" (item index = rate index).
    static QByteArrayList RateItems();
    // Makes the card's chips match RequiredSlots.
    void ApplySlots();
    // Writes the rate list's index into the E1/T1 configuration.
    void StoreRate();
    void RateListChange();
    void GpiListChange();
    // The follow timer's work: takes the rate index from the block when it
    // differs from what the card claims.
    void FollowRate();
    TUpgradeTimer& FollowTimer() { return m_followTimer; }

    TTSA_List RateList;
    TTSA_List GpiList;
    // "[ Using n TS's]".
    QByteArray UsageLabel() const { return "[ Using " + QByteArray::number(RequiredSlots()) + " TS's]"; }
    // The rate index of the E1/T1 configuration, read afresh (-1 without one).
    int RateIndex() const;

private:
    TUpgradeTimer m_followTimer{FollowInterval};
};

} // namespace tsa
