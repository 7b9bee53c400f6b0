// The IP-to-E1/T1 bridge card of the time-slot editor: its stored chips,
// the channel choice of a new card with its checks, and the GPI list.
#include "kova/tsa/TSA_IP2E1Bridge_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_IP_Bridge.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Master.h"
#include "util/Console.h"

namespace tsa {

// Kind, SlotID, group and mode are still unset here; AddCard fills them in before it initialises
// the card.
std::unique_ptr<TTSA_Contribution_Card> MakeIPBridgeCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_IP2E1Bridge_Card>();
}

// ---- The channel choice -----------------------------------------------------------

const QByteArrayList TTSA_IP2E1Bridge_Config::ChannelItems
    = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};

const TKova_IP_Configuration* TTSA_IP2E1Bridge_Config::IPConfiguration() const
{
    // Slot 7 wins when both slots hold an IP card. The channel display and the start slot both use
    // this choice, so they describe the same card.
    if (!Unit)
        return nullptr;
    if (const TKova_IP_Configuration* ip = Unit->Model().GetIPConfiguration(7))
        return ip;
    return Unit->Model().GetIPConfiguration(8);
}

// Selects the first channel at once, so confirming the dialog untouched takes channel 1.
void TTSA_IP2E1Bridge_Config::FormShow() { cbxBridgeChannelChange(0); }

void TTSA_IP2E1Bridge_Config::cbxBridgeChannelChange(int index)
{
    ItemIndex = index >= 0 && index < int(ChannelItems.size()) ? index : -1;
    const TKova_IP_Configuration* ip = IPConfiguration();
    // Without an IP card or a valid index only the depth is reset; Channel and the texts keep
    // their values.
    if (!ip || ItemIndex < 0) {
        ChannelDepth = 0;
        return;
    }
    Channel = ItemIndex + 1;
    // Only the aux case sets this, so it is cleared for each choice. Otherwise going from an aux
    // to an audio channel would still bring up the aux question.
    IsAuxChannel = false;
    const TKova_IP_Bridge& b = ip->Bridges[size_t(ItemIndex)];
    QByteArray text;
    int depth = 0;
    // An audio channel takes its depth from the configuration, an aux channel has one time slot,
    // and other types have none.
    switch (bridge::ChannelType(b)) {
    case 0: text = "Empty!"; break;
    case 1:
        text = "Audio Channel";
        depth = bridge::ChannelDepth(b);
        break;
    case 2:
        text = "Aux (*) ";
        depth = 1;
        IsAuxChannel = true;
        break;
    default: break;
    }
    ChannelConfigText = text;
    ChannelDepthText = QByteArray::number(depth) + " timeslot(s)";
    ChannelDepth = depth;
}

void TTSA_IP2E1Bridge_Config::Add_BitBtnClick()
{
    const TKova_IP_Configuration* ip = IPConfiguration();
    // The start slot is worked out on confirmation, from the channel chosen last; changing the
    // channel does not update it.
    StartSlot = ip ? bridge::ChannelStartSlot(ip->Bridges, Channel, ::ReserveTimeSlot16) : 0;
}

// ---- The card ---------------------------------------------------------------------

TTSA_Contribution_IP2E1Bridge_Card::TTSA_Contribution_IP2E1Bridge_Card()
{
    // A channel outside the colour table keeps black chips.
    CardColor = TTSA_Color{0, 0, 0};
}

QByteArray TTSA_Contribution_IP2E1Bridge_Card::DuplicateText(int channel)
{
    return "The system has detected an existing IP<>E1 bridge object for bridge channel " + QByteArray::number(channel)
        + ". You cannot add this twice. Operation aborted.";
}

QByteArray TTSA_Contribution_IP2E1Bridge_Card::PastLineEndText(int channel, int firstSlot, int lastSlot,
    int lineLastSlot)
{
    return "Bridge channel " + QByteArray::number(channel) + " would use bridge time slots "
        + QByteArray::number(firstSlot) + " to " + QByteArray::number(lastSlot) + ", beyond the last time slot ("
        + QByteArray::number(lineLastSlot) + ") of the line. Operation aborted.";
}

bool TTSA_Contribution_IP2E1Bridge_Card::Ask(TBox kind, const QByteArray& text) const
{
    if (ShowBox)
        return ShowBox(kind, text);
    if (kind == bxError)
        Console().AddError(text);
    else
        Console().AddWarning(text);
    // Without a box nobody can answer, so a yes/no question counts as no and an aux channel is not
    // added. Plain messages count as acknowledged.
    return kind != bxInformationYesNo;
}

int TTSA_Contribution_IP2E1Bridge_Card::LineOneLastSlot() const
{
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    return e1 ? TTSA_Master::MaxE1T1SlotsFor(e1->CardType, e1t1::AmiLineCode(*e1, 1)) : 31;
}

bool TTSA_Contribution_IP2E1Bridge_Card::ChannelInRow(int channel) const
{
    if (!Holder())
        return false;
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
        if (const TTSA_Contribution_Card* card = Holder()->CardAt(p))
            if (card != this && card->CardKind == ckIPBridge && card->GroupID == channel)
                return true;
    return false;
}

bool TTSA_Contribution_IP2E1Bridge_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    if (master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit)
        MakeGpiList(GpiList, (TileWidth - 72) / 2, 51, 72);
    if (!transport || Contribution_Card_Mode != cmTransmit)
        return false;
    // The dialog runs only when the channel has no stored entries. Restore also returns true after
    // a conflict, which keeps the card and asks nothing. A false result makes the holder drop the
    // card.
    const bool result = Restore(*transport) || AddNewChannel(*transport);
    Repaint();
    return result;
}

// CardColor and GroupID must be set before this is called. The chips are marked as cross
// connections, so FindFreeGroupIn counts them: a bridge on channel 3 keeps group 3 from other
// cards.
void TTSA_Contribution_IP2E1Bridge_Card::SetUpChip(TTSA_Chip& chip, int line, int bridgeSlot, int gpi) const
{
    chip.SlotColor = CardColor;
    chip.SlotID = SlotID;
    chip.OwnerKind = ckIPBridge;
    chip.CrossConnect = true;
    chip.GroupNumber = GroupID;
    chip.LineNumber = line;
    chip.SlotIdentificationNumber = bridgeSlot;
    chip.GPI = gpi;
}

bool TTSA_Contribution_IP2E1Bridge_Card::Restore(TTSA_Transport_Model& transport)
{
    // The card's stored entries: line time slots of its channel.
    const TStoredChips stored = RestoreStoredChips(
        &transport, GpiList,
        [this](const TTSA_Slot_Entry& e) { return e.Owner >= LineOneOwnerBase && EntryGroup(e) == GroupID; },
        [this](TTSA_Chip& chip, const TTSA_Slot_Entry& e) {
            const bool lineOne = e.Owner < LineTwoOwnerBase;
            SetUpChip(chip, lineOne ? 1 : 2, e.Owner - (lineOne ? LineOneOwnerBase : LineTwoOwnerBase), EntryGpi(e));
        },
        GroupConflictText);
    if (!stored.Stored)
        return false;
    // After a conflict the card stays in the row, but its slot count is left alone and the groups
    // are not updated.
    if (stored.Conflict)
        return true;
    UsedSlotCount = stored.Placed;
    transport.UpdateSlotGroups();
    return true;
}

bool TTSA_Contribution_IP2E1Bridge_Card::AddNewChannel(TTSA_Transport_Model& transport)
{
    if (!RunConfigDialog)
        return false;
    TTSA_IP2E1Bridge_Config config;
    config.Unit = LiveUnit();
    if (!RunConfigDialog(config))
        return false;
    if (config.IsAuxChannel && !Ask(bxInformationYesNo, AuxQuestionText))
        return false;
    // Without an IP card no channel was chosen.
    if (config.Channel < 1 || config.Channel > 7)
        return false;
    // The channel number, 1 to 7, serves as the group; there is no search for a free one as on the
    // other grouped cards.
    GroupID = config.Channel;
    StartSlot = config.StartSlot;
    const int depth = config.ChannelDepth;

    // One card per channel: the stored map and the cards added since.
    const TTSA_Slot_Map map = StoredMap(mTransmit);
    // The owner test leaves out entries owned by cards, whose group number could otherwise match
    // the channel.
    bool stored = false;
    for (const TTSA_Slot_Entry& e : map)
        stored = stored || (e.Owner >= LineOneOwnerBase && EntryGroup(e) == GroupID);
    if (stored || ChannelInRow(GroupID)) {
        Ask(bxError, DuplicateText(GroupID));
        return false;
    }
    // The owners name time slots of line 1: past its last one they would
    // name line 2's time slots, or wrap round to card owners.
    const int lineLast = LineOneLastSlot();
    if (depth > 0 && StartSlot + depth - 1 > lineLast) {
        Ask(bxError, PastLineEndText(GroupID, StartSlot, StartSlot + depth - 1, lineLast));
        return false;
    }

    // Has to come before the loop, as SetUpChip copies the colour into each chip.
    if (const auto colour = GroupColour(GroupID))
        CardColor = *colour;
    // Checked before the first chip is placed, so a refusal leaves the row unchanged.
    if (transport.CountFreeTimeSlots(mTransmit) < depth) {
        Ask(bxInformation, NoRoomText);
        return false;
    }
    for (int i = 0; i < depth; ++i) {
        TTSA_Chip* chip = transport.AddTimeSlot(mTransmit);
        if (!chip)
            continue;
        // A new channel's owners name time slots of line 1.
        SetUpChip(*chip, 1, StartSlot + i, 0);
        ClaimChip(chip, i);
    }
    UsedSlotCount = depth;
    transport.UpdateSlotGroups();
    return true;
}

void TTSA_Contribution_IP2E1Bridge_Card::GpiListChange() { ApplyGroupGpi(GpiList, ckIPBridge); }

} // namespace tsa
