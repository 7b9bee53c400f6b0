#pragma once
// The contribution card of one IP-to-E1/T1 bridge channel (kind 70,
// transmit row only), without its tile widget, and the channel choice of a
// new one without its dialog.
//
// An IP transport card in slot 7 or 8 bridges up to seven channels between
// IP and the E1/T1 lines; each channel is configured on the IP card (use,
// algorithm, bandwidth). A bridge card places one channel into the
// transmit side of the edited line: it claims as many time slots as the
// channel needs (its depth) and records for each the bridge time slot it
// carries (owner 192 + bridge time slot). The channel number 1-7 is the
// card's group (byte 1 of its entries) and picks its chip colour.
//
// A new card asks the operator for its channel (RunConfigDialog, which the
// editor window's row sets); without that hook no new card is added. A
// channel is refused when a bridge card of the same channel stands in the
// row or in the stored map, when its bridge time slots would pass the last
// time slot of line 1 (whose time slots the owners name), or when the row
// has too few free time slots.
#include "kova/tsa/TSA_Contribution_Card.h"

#include <QByteArray>
#include <QByteArrayList>
#include <functional>

struct TKova_IP_Configuration;

namespace tsa {

// What the channel dialog shows and answers: the chosen channel, its
// configuration text and depth, and the first bridge time slot it takes.
class TTSA_IP2E1Bridge_Config {
public:
    static const QByteArrayList ChannelItems; // "One" ... "Seven"

    // Set before FormShow.
    TKova* Unit = nullptr;

    int Channel = 0; // 1-7; 0 until one was chosen with an IP card fitted
    int ChannelDepth = 0;
    bool IsAuxChannel = false;
    int StartSlot = 0;
    // The two labels: the channel's use and its depth.
    QByteArray ChannelConfigText = "&Empty";
    QByteArray ChannelDepthText = "0 timeslot(s)";
    int ItemIndex = -1; // the channel list's choice

    // The bridge records: slot 7's IP card, else slot 8's; nullptr without one.
    const TKova_IP_Configuration* IPConfiguration() const;
    // Selects "One".
    void FormShow();
    // The channel of list item Index (0-6) with its use and depth.
    void cbxBridgeChannelChange(int index);
    // Computes StartSlot for the chosen channel, past time slot 16 while
    // the program-wide ReserveTimeSlot16 is set.
    void Add_BitBtnClick();
};

class TTSA_Contribution_IP2E1Bridge_Card : public TTSA_Contribution_Card {
public:
    static constexpr const char* CardPictureName = "IP 2 E1 Bridge - 32x32.bmp";
    static constexpr const char* AuxQuestionText
        = "You have selected to add an E1<>IP bridge object which functions as an Aux channel, please note due to "
          "the internals of the E1<>IP bridging system you should add only ONE aux channel (even if you have "
          "multiple bridging channels configured for Aux). ";
    static constexpr const char* NoRoomText = "It is not possible to add the required IP Bridge slots as the "
                                              "transmit side TSA does not have enough free slots.";
    // "The system has detected an existing IP<>E1 bridge object for bridge channel n. ..."
    static QByteArray DuplicateText(int channel);
    // The refusal of a channel whose bridge time slots run past line 1's last time slot.
    static QByteArray PastLineEndText(int channel, int firstSlot, int lastSlot, int lineLastSlot);

    TTSA_Contribution_IP2E1Bridge_Card();

    // A card of stored entries puts its chips back (a conflict with chips
    // already placed shows the note and restores none); a new card asks
    // for its channel and claims its depth. False: no card.
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    void GpiListChange();

    // The bridge time slot of the card's first chip (a new card).
    int StartSlot = 0;
    // The number the caption shows.
    int UsedSlotCount = 0;
    TTSA_List GpiList; // transmit card in the alternate map
    // "Bridge Channel #n" and "Using n Timeslot(s)".
    QByteArray ChannelCaption() const { return "Bridge Channel #" + QByteArray::number(GroupID); }
    QByteArray UsageCaption() const { return "Using " + QByteArray::number(UsedSlotCount) + " Timeslot(s)"; }

    // ---- What a new card asks the operator (the editor's row sets these) ----
    // Shows the channel dialog for Config (its Unit set): true
    // when the operator pressed Add, with the choice in Config.
    std::function<bool(TTSA_IP2E1Bridge_Config& config)> RunConfigDialog;
    enum TBox { bxError, bxInformation, bxInformationYesNo };
    // A box; true for Yes (and for the boxes without a question). Without
    // it the text goes to the console and a question is answered No.
    std::function<bool(TBox kind, const QByteArray& text)> ShowBox;

private:
    bool Restore(TTSA_Transport_Model& transport);
    bool AddNewChannel(TTSA_Transport_Model& transport);
    bool Ask(TBox kind, const QByteArray& text) const;
    // A chip of the card: its colour, channel, line and bridge time slot.
    void SetUpChip(TTSA_Chip& chip, int line, int bridgeSlot, int gpi) const;
    // A bridge card of Channel other than this one in the transmit row.
    bool ChannelInRow(int channel) const;
    // The highest time slot of line 1 of the edited E1/T1 card.
    int LineOneLastSlot() const;
};

} // namespace tsa
