// The IP-to-E1/T1 bridge card of the time-slot editor and its channel
// choice, without widgets: the depth of a channel from the IP card's
// bridge records, the first bridge time slot, the chips of a new channel
// and of stored entries, and the refusals (the same channel twice, a
// channel running past the line's last time slot, too few free slots).
#include "Kova_Test_Support.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Rack_Fixture.h"
#include "Unit_Test_Support.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_IP_Bridge.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Contribution_Selection.h"
#include "kova/tsa/TSA_IP2E1Bridge_Card.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_X21_Card.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

using TCard = TTSA_Contribution_IP2E1Bridge_Card;

// One bridge channel record as the IP card keeps it.
TKova_IP_Bridge Audio(uint8_t algorithm, uint8_t bandwidth, uint8_t cardType = 3, uint8_t bitRate = 0)
{
    TKova_IP_Bridge b;
    b.Mode = 1;
    b.Code1 = algorithm;
    b.Code2 = bandwidth;
    b.NibbleLow = bitRate;
    b.ExtraCode = cardType;
    return b;
}
TKova_IP_Bridge Aux()
{
    TKova_IP_Bridge b;
    b.Mode = 2;
    b.Code3 = 1;
    return b;
}
TTSA_Slot_Entry BridgeEntry(int channel, int owner, int gpi = 0)
{
    return {uint8_t(InUseBit | (gpi << 5)), uint8_t(channel), uint8_t(owner)};
}

struct BridgeChipView {
    int Position = 0;
    int BridgeSlot = 0;
    int Line = 0;
    int GPI = 0;
    bool operator==(const BridgeChipView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const BridgeChipView& c)
{
    return os << "{at " << c.Position << " ts " << c.BridgeSlot << " line " << c.Line << " gpi " << c.GPI << "}";
}

// A rack with an E1 card in slot 8 on bus A and an IP card in slot 7, the
// manual clock and fresh program settings (slots 0 and 16 reserved). The
// editor's row answers a new bridge's dialog with Channel (0: aborted) and
// its boxes with Answer, as the editor window's row does with the operator.
class TsaBridge : public TTsaRackTest<platform::ScopedManualClock> {
protected:
    int channel = 0;
    bool answer = true;
    QByteArrayList boxes;
    TTSA_IP2E1Bridge_Config shown; // the dialog as the operator left it

    void SetUp() override
    {
        TTsaRackTest::SetUp();
        Fit(7, TKova_IP_Configuration{}, 9);
    }
    std::array<TKova_IP_Bridge, 7>& Bridges() { return unit.Model().GetIPConfiguration(7)->Bridges; }
    // Channels 1 (audio, 16-bit, 256 kbit/s: 4 slots), 2 and 3 (aux), 4 (J.41: 12 slots).
    void FitFourChannels()
    {
        Bridges()[0] = Audio(1, 11);
        Bridges()[1] = Aux();
        Bridges()[2] = Aux();
        Bridges()[3] = Audio(5, 11);
    }
    TTSA_Master& Build(TTsaGpiMode mode = gmPrimary, bool reserveTimeSlot16 = true)
    {
        master = std::make_unique<TTSA_Master>();
        master->GpiMode = mode;
        ReserveTimeSlot16 = reserveTimeSlot16;
        master->TransmitHolder().PrepareCard = [this](TTSA_Contribution_Card& card) {
            auto* bridge = dynamic_cast<TCard*>(&card);
            if (!bridge)
                return;
            bridge->RunConfigDialog = [this](TTSA_IP2E1Bridge_Config& config) {
                config.FormShow();
                if (channel == 0)
                    return false;
                config.cbxBridgeChannelChange(channel - 1);
                config.Add_BitBtnClick();
                shown = config;
                return true;
            };
            bridge->ShowBox = [this](TCard::TBox, const QByteArray& text) {
                boxes << text;
                return answer;
            };
        };
        EXPECT_TRUE(master->Build(&unit, 8));
        return *master;
    }
    // The operator adds a bridge of a channel through the row.
    TCard* AddChannel(int ch)
    {
        if (!master)
            Build();
        channel = ch;
        return dynamic_cast<TCard*>(master->TransmitHolder().AddCard(ckIPBridge, -1));
    }
    TCard* At(int position) { return dynamic_cast<TCard*>(master->TransmitHolder().CardAt(position)); }
    static std::vector<BridgeChipView> Chips(const TCard& card)
    {
        std::vector<BridgeChipView> out;
        for (int i = 0; i < 32; ++i)
            if (const TTSA_Chip* c = card.OwnChip(i))
                out.push_back({c->Position, c->SlotIdentificationNumber, c->LineNumber, c->GPI});
        return out;
    }
    // The entries the card's chips write (the upload encodes every chip so).
    static std::vector<TTSA_Slot_Entry> Entries(const TCard& card)
    {
        std::vector<TTSA_Slot_Entry> out;
        for (int i = 0; i < 32; ++i)
            if (const TTSA_Chip* c = card.OwnChip(i)) {
                TTSA_Slot_Entry e;
                EncodeMapEntry(*c, TTSA_Encode_Context{}, e);
                out.push_back(e);
            }
        return out;
    }
};

TEST_F(TsaBridge, TheDialogShowsEachChannelsUseAndDepth)
{
    struct Row {
        const char* What;
        TKova_IP_Bridge Record;
        QByteArray Config;
        int Depth;
        bool Aux;
    };
    TKova_IP_Bridge unknownUse;
    unknownUse.Mode = 3;
    const Row rows[] = {
        {"not used", TKova_IP_Bridge{}, "Empty!", 0, false},
        {"16-bit 64 kbit/s", Audio(1, 1), "Audio Channel", 1, false},
        {"16-bit stereo 64 kbit/s", Audio(1, 8), "Audio Channel", 1, false},
        {"16-bit 128 kbit/s", Audio(1, 9), "Audio Channel", 2, false},
        {"16-bit 192 kbit/s", Audio(1, 5), "Audio Channel", 3, false},
        {"16-bit 256 kbit/s", Audio(1, 11), "Audio Channel", 4, false},
        {"16-bit 384 kbit/s", Audio(1, 13), "Audio Channel", 6, false},
        {"16-bit unknown bandwidth", Audio(1, 2), "Audio Channel", 0, false},
        {"24-bit 192 kbit/s", Audio(2, 3), "Audio Channel", 3, false},
        {"24-bit 576 kbit/s", Audio(2, 13), "Audio Channel", 9, false},
        {"24-bit 576 kbit/s on an encoder card type doubles", Audio(2, 13, 1), "Audio Channel", 18, false},
        {"decoder card type doubles", Audio(1, 11, 2), "Audio Channel", 8, false},
        {"J.41", Audio(5, 3), "Audio Channel", 12, false},
        {"MPEG-1 at 192 kbit/s", Audio(8, 13, 3, 3), "Audio Channel", 3, false},
        {"MPEG-2 at 64 kbit/s", Audio(9, 10, 3, 1), "Audio Channel", 1, false},
        {"MPEG bit rate code outside 1-6", Audio(8, 13, 3, 7), "Audio Channel", 0, false},
        {"unknown algorithm", Audio(3, 11), "Audio Channel", 0, false},
        {"aux", Aux(), "Aux (*) ", 1, true},
        {"unknown use", unknownUse, "", 0, false},
    };
    Fit(7, TKova_IP_Configuration{}, 9);
    for (const Row& r : rows) {
        Bridges()[5] = r.Record;
        TTSA_IP2E1Bridge_Config config;
        config.Unit = &unit;
        EXPECT_EQ(config.ChannelConfigText, "&Empty");
        EXPECT_EQ(config.ChannelDepthText, "0 timeslot(s)");
        config.FormShow();
        EXPECT_EQ(config.Channel, 1) << "the dialog opens on channel One";
        config.cbxBridgeChannelChange(5);
        EXPECT_EQ(config.Channel, 6) << r.What;
        EXPECT_EQ(config.ChannelConfigText, r.Config) << r.What;
        EXPECT_EQ(config.ChannelDepth, r.Depth) << r.What;
        EXPECT_EQ(config.ChannelDepthText, QByteArray::number(r.Depth) + " timeslot(s)") << r.What;
        EXPECT_EQ(config.IsAuxChannel, r.Aux) << r.What;
    }

    // The IP card may sit in slot 8 instead; without one the choice stays open.
    unit.Model().CardStatus(7).CardType = 0;
    TTSA_IP2E1Bridge_Config none;
    none.Unit = &unit;
    none.FormShow();
    none.cbxBridgeChannelChange(3);
    EXPECT_EQ(none.Channel, 0);
    EXPECT_EQ(none.ChannelDepth, 0);
    TKova_IP_Configuration ip;
    ip.Bridges[3] = Audio(5, 3);
    unit.Model().CardStatus(7).CardType = 7; // slot 7 holds the other E1 card now
    Fit(8, ip, 9);
    none.cbxBridgeChannelChange(3);
    EXPECT_EQ(none.Channel, 4);
    EXPECT_EQ(none.ChannelDepth, 12);
}

TEST_F(TsaBridge, ChannelFourFollowsTheFourSlotsOfChannelOneAndOneSlotForBothAuxChannels)
{
    FitFourChannels();
    TCard* card = AddChannel(4);
    ASSERT_TRUE(card) << master->TransmitHolder().LastError().toStdString();
    EXPECT_EQ(shown.ChannelDepth, 12);
    EXPECT_EQ(shown.ChannelDepthText, "12 timeslot(s)");
    EXPECT_EQ(card->GroupID, 4);
    EXPECT_EQ(card->SlotID, 70);
    EXPECT_EQ(card->StartSlot, 6);
    EXPECT_EQ(card->UsedSlotCount, 12);
    EXPECT_EQ(card->ChannelCaption(), "Bridge Channel #4");
    EXPECT_EQ(card->UsageCaption(), "Using 12 Timeslot(s)");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    // Twelve chips at the lowest free positions (0 is reserved), bridge time
    // slots 6 to 17 of line 1: a new chip's line is the line its owner
    // names (not its channel, which would write a channel above 1 as a
    // line-2 owner).
    std::vector<BridgeChipView> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back({1 + i, 6 + i, 1, 0});
    EXPECT_EQ(Chips(*card), expected);
    std::vector<TTSA_Slot_Entry> entries;
    for (int owner = 198; owner <= 209; ++owner)
        entries.push_back({0x10, 4, uint8_t(owner)});
    EXPECT_EQ(Entries(*card), entries) << "owners 198 to 209";
    for (int i = 0; i < 12; ++i) {
        const TTSA_Chip* chip = card->OwnChip(i);
        EXPECT_EQ(chip->SlotColor, Colors::LightGray);
        EXPECT_EQ(chip->OwnerKind, ckIPBridge);
        EXPECT_TRUE(chip->CrossConnect);
        EXPECT_EQ(chip->GroupNumber, 4);
        EXPECT_EQ(chip->SlotID, 70);
    }
    EXPECT_TRUE(master->Changed);

    // Removing the card gives its chips back.
    card->SetSelected(true);
    EXPECT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    for (const TTSA_Chip* chip : master->Transport().Chips(mTransmit))
        EXPECT_TRUE(chip->Reserved) << chip->Position;
}

TEST_F(TsaBridge, AStartAtSixteenMovesOnWhileTimeSlot16IsReserved)
{
    // Channels 1 and 2 take 12 + 3 slots: channel 3 starts at 16.
    Bridges()[0] = Audio(5, 3);
    Bridges()[1] = Audio(1, 5);
    Bridges()[2] = Audio(1, 1);
    for (bool reserved : {true, false}) {
        EXPECT_EQ(bridge::ChannelStartSlot(Bridges(), 3, reserved), reserved ? 17 : 16);
        EXPECT_EQ(bridge::ChannelStartSlot(Bridges(), 2, reserved), 13) << "below 16 nothing moves";
        Build(gmPrimary, reserved);
        TCard* card = AddChannel(3);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->StartSlot, reserved ? 17 : 16);
        EXPECT_EQ(Entries(*card), (std::vector<TTSA_Slot_Entry>{{0x10, 3, uint8_t(192 + card->StartSlot)}}));
    }
    EXPECT_EQ(bridge::ChannelStartSlot(Bridges(), 0, true), 0);
    EXPECT_EQ(bridge::ChannelStartSlot(Bridges(), 8, true), 0);
}

TEST_F(TsaBridge, TheSameChannelIsRefusedFromTheStoredMapAndFromTheRow)
{
    FitFourChannels();
    const QByteArray duplicate = "The system has detected an existing IP<>E1 bridge object for bridge channel 4. "
                                 "You cannot add this twice. Operation aborted.";
    EXPECT_EQ(TCard::DuplicateText(4), duplicate);

    // Added once and not yet uploaded: a second channel 4 is refused by the row.
    ASSERT_TRUE(AddChannel(4));
    EXPECT_EQ(AddChannel(4), nullptr);
    EXPECT_EQ(boxes, QByteArrayList{duplicate});
    EXPECT_EQ(master->TransmitHolder().CardCount(), 1);
    EXPECT_EQ(master->Transport().CountFreeTimeSlots(mTransmit), 30 - 12) << "the refused card claimed nothing";
    // Another channel is still welcome.
    boxes.clear();
    TCard* first = AddChannel(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->StartSlot, 1);
    EXPECT_TRUE(boxes.isEmpty());

    // Stored in the map: the editor rebuilds the card; even with that card
    // removed, the stored channel is refused.
    master.reset();
    Map(miLine1PrimaryTx)[20] = BridgeEntry(4, 198);
    Map(miLine1PrimaryTx)[21] = BridgeEntry(4, 199);
    Build();
    ASSERT_EQ(master->TransmitHolder().CardCount(), 1);
    ASSERT_TRUE(At(0));
    EXPECT_EQ(At(0)->GroupID, 4);
    At(0)->SetSelected(true);
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    boxes.clear();
    EXPECT_EQ(AddChannel(4), nullptr);
    EXPECT_EQ(boxes, QByteArrayList{duplicate});
    EXPECT_EQ(master->TransmitHolder().CardCount(), 0);
}

TEST_F(TsaBridge, AChannelRunningPastTheLinesLastTimeSlotIsRefused)
{
    struct Row {
        const char* What;
        uint8_t CardType;
        bool Ami;
        std::array<TKova_IP_Bridge, 3> Channels; // channel 3 is added
        QByteArray Refusal;                      // empty: added
        int LastSlot = 0;                        // the last bridge time slot of an added channel
    };
    const Row rows[] = {
        // 12 + 12 slots before it: channel 3 starts at 25 + 1 (time slot 16 reserved), 26 + 12 > 31.
        {"E1, J.41 after two J.41 channels", 15, false, {Audio(5, 3), Audio(5, 3), Audio(5, 3)},
            TCard::PastLineEndText(3, 26, 37, 31)},
        {"E1, ending exactly on 31", 15, false, {Audio(5, 3), Audio(5, 3), Audio(2, 11)}, "", 31},
        {"E1, an encoder card type doubles past 31", 15, false, {Audio(5, 3), Audio(5, 3), Audio(2, 11, 1)},
            TCard::PastLineEndText(3, 26, 37, 31)},
        // 12 + 3 before it: channel 3 starts at 17.
        {"T1 ends at 24", 8, false, {Audio(5, 3), Audio(1, 5), Audio(2, 13)}, TCard::PastLineEndText(3, 17, 25, 24)},
        {"T1, within 24", 8, false, {Audio(5, 3), Audio(1, 5), Audio(1, 13)}, "", 22},
        {"T1 with AMI line code ends at 21", 8, true, {Audio(5, 3), Audio(1, 5), Audio(1, 13)},
            TCard::PastLineEndText(3, 17, 22, 21)},
    };
    for (const Row& r : rows) {
        E1().CardType = r.CardType;
        unit.Model().CardStatus(8).CardType = r.CardType;
        e1t1::SetAmiLineCode(E1(), 1, r.Ami);
        for (int n = 0; n < 3; ++n)
            Bridges()[size_t(n)] = r.Channels[size_t(n)];
        boxes.clear();
        Build();
        TCard* card = AddChannel(3);
        if (r.Refusal.isEmpty()) {
            ASSERT_TRUE(card) << r.What;
            EXPECT_TRUE(boxes.isEmpty()) << r.What;
            EXPECT_EQ(card->OwnChip(card->UsedSlotCount - 1)->SlotIdentificationNumber, r.LastSlot) << r.What;
            continue;
        }
        EXPECT_EQ(card, nullptr) << r.What;
        EXPECT_EQ(boxes, QByteArrayList{r.Refusal}) << r.What;
        EXPECT_EQ(master->TransmitHolder().CardCount(), 0) << r.What;
        for (const TTSA_Chip* chip : master->Transport().Chips(mTransmit))
            EXPECT_TRUE(chip->Reserved) << r.What;
    }
    EXPECT_EQ(TCard::PastLineEndText(3, 26, 37, 31),
        "Bridge channel 3 would use bridge time slots 26 to 37, beyond the last time slot (31) of the line. "
        "Operation aborted.");
}

TEST_F(TsaBridge, AbortingOrDecliningTheAuxWarningAddsNothingAndTooFewSlotsAreRefused)
{
    FitFourChannels();
    Build();
    EXPECT_EQ(AddChannel(0), nullptr) << "the dialog aborted";
    EXPECT_TRUE(boxes.isEmpty());

    answer = false;
    EXPECT_EQ(AddChannel(2), nullptr);
    EXPECT_EQ(boxes, QByteArrayList{TCard::AuxQuestionText});
    EXPECT_EQ(master->TransmitHolder().CardCount(), 0);
    answer = true;
    boxes.clear();
    TCard* aux = AddChannel(3);
    ASSERT_TRUE(aux);
    EXPECT_EQ(boxes, QByteArrayList{TCard::AuxQuestionText});
    EXPECT_EQ(aux->StartSlot, 6) << "the aux channels share the first aux channel's slot";
    EXPECT_EQ(Chips(*aux), (std::vector<BridgeChipView>{{1, 6, 1, 0}}));

    // A channel that is not used is added without chips.
    boxes.clear();
    TCard* empty = AddChannel(5);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->UsedSlotCount, 0);
    EXPECT_EQ(empty->OwnChipCount(), 0);
    EXPECT_TRUE(boxes.isEmpty());

    // An X.21 link of 22 slots leaves 8 free: channel 4 needs 12.
    master.reset();
    e1t1::SetX21RateIndex(E1(), 21);
    Map(miLine1PrimaryTx)[1] = {0x14, 0, 0};
    Build();
    ASSERT_EQ(master->TransmitHolder().CardCount(), 1);
    ASSERT_EQ(master->Transport().CountFreeTimeSlots(mTransmit), 30 - 22);
    boxes.clear();
    EXPECT_EQ(AddChannel(4), nullptr);
    EXPECT_EQ(boxes, QByteArrayList{TCard::NoRoomText});
    EXPECT_EQ(master->Transport().CountFreeTimeSlots(mTransmit), 30 - 22);
}

TEST_F(TsaBridge, StoredEntriesComeBackAsChipsOfTheirChannel)
{
    // Channel 2 at positions 3-5 (line 1 time slots 5-7, GPI 3 on the
    // alternate map) and one line-2 owner; channel 6 collides with the
    // time-slot-16 reservation.
    Map(miLine1AlternateTx)[3] = BridgeEntry(2, 0xC5, 3);
    Map(miLine1AlternateTx)[4] = BridgeEntry(2, 0xC6, 3);
    Map(miLine1AlternateTx)[5] = BridgeEntry(2, 0xC7, 3);
    Map(miLine1AlternateTx)[9] = BridgeEntry(2, 0xE3, 3);
    Map(miLine1AlternateTx)[16] = BridgeEntry(6, 0xD0);
    Map(miLine1AlternateTx)[17] = BridgeEntry(6, 0xD1);
    Build(gmAlternate);
    ASSERT_EQ(master->TransmitHolder().CardCount(), 2);
    TCard* two = At(0);
    TCard* six = At(1);
    ASSERT_TRUE(two && six);
    EXPECT_EQ(two->GroupID, 2);
    EXPECT_EQ(Chips(*two), (std::vector<BridgeChipView>{{3, 5, 1, 3}, {4, 6, 1, 3}, {5, 7, 1, 3}, {9, 3, 2, 3}}));
    EXPECT_EQ(two->UsedSlotCount, 4);
    EXPECT_EQ(two->OwnChip(0)->SlotColor, Colors::Green);
    ASSERT_TRUE(two->GpiList.Exists);
    EXPECT_EQ(two->GpiList.Text(), "GPI: 4");
    EXPECT_EQ(two->GpiList.Top, 51);
    EXPECT_EQ(two->GpiList.Width, 72);
    EXPECT_EQ(six->GroupID, 6);
    EXPECT_EQ(six->OwnChipCount(), 0);
    EXPECT_EQ(six->UsedSlotCount, 0);
    EXPECT_EQ(master->Information, QByteArrayList{TTSA_Contribution_Card::GroupConflictText});
    EXPECT_TRUE(boxes.isEmpty()) << "stored cards ask nothing";
    // The restored chips write back what was stored, the line-2 owner too.
    std::vector<TTSA_Slot_Entry> entries;
    for (int p : {3, 4, 5, 9})
        entries.push_back(Map(miLine1AlternateTx)[size_t(p)]);
    EXPECT_EQ(Entries(*two), entries);

    // The GPI list sets the channel's chips only.
    two->GpiList.Select(6);
    master->Changed = false;
    two->GpiListChange();
    for (const BridgeChipView& c : Chips(*two))
        EXPECT_EQ(c.GPI, 6);
    EXPECT_TRUE(master->Changed);

    // Without an IP card the same entries are cross connections, not bridges.
    unit.Model().CardStatus(7).CardType = 0;
    Build(gmAlternate);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(At(p), nullptr);
}

TEST_F(TsaBridge, TheTransmitSelectionOffersTheBridgeOnlyWithAnIPCard)
{
    Build();
    for (bool ipCard : {true, false}) {
        unit.Model().CardStatus(7).CardType = ipCard ? 9 : 0;
        for (TTSA_Contribution_Mode mode : {cmTransmit, cmReceive}) {
            TTSA_Contribution_Selection selection;
            selection.Unit = &unit;
            selection.Holder = &master->HolderFor(mode);
            selection.HolderMode = mode;
            selection.FillTree();
            const bool offered = selection.OfferedTexts().contains("IP->E1/T1 Bridge - Transmit from bridge to E1/T1 line.");
            EXPECT_EQ(offered, ipCard && mode == cmTransmit) << ipCard << mode;
            if (offered) {
                EXPECT_EQ(selection.Nodes()[size_t(selection.NodeOfKind(ckIPBridge))].Picture, 12);
            }
        }
    }
}

} // namespace
