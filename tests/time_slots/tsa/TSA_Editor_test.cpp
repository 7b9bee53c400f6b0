// The time-slot editor without its widgets: the map encoding, the owner
// ranges, the contribution rows (numbering, limits, add and remove) and the
// master's build, revert and line switch on a Kova rack's blocks.
#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Aux_Card.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Test_Cards.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

using TTestCard = tsa_test::TMappedTestCard;
using tsa_test::MakeTestCard;

// Builds the stored entry of an audio or voice channel. The GPI sits in the top three bits of the
// first byte, so 3 gives 0x60 beside the in-use bit, and a value above 7 would lose its high bits
// in the cast.
TTSA_Slot_Entry Channel(int owner, int gpi = 0) { return {uint8_t(InUseBit | (gpi << 5)), 0, uint8_t(owner)}; }

// A rack with an E1/T1 card in slot 8 and fresh program settings; every
// card class the tests use registered while it lives.
class TsaEditor : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    ScopedTimeSlot16 timeSlot16;
    TKova unit{nullptr};
    // The three registrations cover the kinds 1 to 10, 20 to 76 and 81 to 86. A kind outside them,
    // such as 99, has no class and yields no card.
    TTSA_Card_Registration audio{1, 10, MakeTestCard<TTestCard>};
    TTSA_Card_Registration grouped{20, 76, MakeTestCard<TTestCard>};
    TTSA_Card_Registration voice{81, 86, MakeTestCard<TTestCard>};
    std::vector<QByteArray> errors;

    void SetUp() override
    {
        // Refuse is static and so shared by all tests; one of them sets it and does not reset it.
        TTestCard::Refuse = false;
        // Written anew for each test because the reserved-cells test stores other values under the
        // same key.
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        Fit(8, CardE1(15));
    }
    // Puts a card into a slot the way the editor looks for it: a status that says present and of
    // which type, and the configuration block. Fitting a slot again replaces its block, so
    // references taken from the old one must not be used afterwards.
    void Fit(int slot, TKova_Configuration config)
    {
        uint8_t type = 0;
        std::visit([&type](const auto& r) {
            // Configurations without a CardType member still compile through this visit and leave
            // the type at 0; the caller then has to set the status itself.
            if constexpr (requires { r.CardType; })
                type = r.CardType;
        }, config);
        unit.Model().CardStatus(slot).Present = 255;
        unit.Model().CardStatus(slot).CardType = type;
        // Moved last, because the visit above still has to read the type from it.
        unit.Model().StoreConfiguration(slot, std::move(config));
    }
    static TKova_E1T1_Configuration CardE1(uint8_t type)
    {
        TKova_E1T1_Configuration e1;
        e1.CardType = type;
        e1.Bus = {true, 0};
        return e1;
    }
    // The default bus 0 is that of the E1/T1 card from CardE1, so the codec can contribute to its
    // map; bus 1 puts it out of reach.
    static TKova_Codec_Configuration Codec(uint8_t algorithm = 1, uint8_t mode = 3, uint8_t bus = 0)
    {
        TKova_Codec_Configuration c;
        c.CardType = 3;
        c.Algorithm = algorithm;
        c.BandwidthMode = mode;
        c.Bus = {true, bus};
        return c;
    }
    // Looked up at each call, since Fit may have replaced the block. It needs an E1/T1
    // configuration in slot 8, as SetUp provides.
    TKova_E1T1_Configuration& E1() { return *unit.Model().GetE1T1Configuration(8); }
    TTSA_Slot_Map& Map(int index) { return E1().SlotMaps[size_t(index)]; }
    // Collects the messages in the order they are shown. The holder keeps a pointer to the
    // fixture.
    void Capture(TTSA_Contribution_Holder& holder)
    {
        holder.ShowError = [this](const QByteArray& text) { errors.push_back(text); };
    }
    // Walks the places from left to right and skips empty ones, so the result shows the order of
    // the cards as well as their numbers.
    static std::vector<int> SlotIDs(const TTSA_Contribution_Holder& holder)
    {
        std::vector<int> ids;
        for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
            if (const TTSA_Contribution_Card* card = holder.CardAt(p))
                ids.push_back(card->SlotID);
        return ids;
    }
};

} // namespace

TEST(TsaEncoding, EveryKindWritesItsEntry)
{
    struct Row {
        const char* What;
        int Kind;
        uint8_t CardType;
        bool Feature20;
        std::function<void(TTSA_Chip&)> Chip;
        TTSA_Slot_Entry Expected;
        int Decoded; // what GetTimeSlotKind makes of it again
    };
    const Row rows[] = {
        {"audio: slot 3, channel 5, bus B, GPI 2", 3, 7, false,
            [](TTSA_Chip& c) { c.SlotID = 3; c.SlotIdentificationNumber = 5; c.TDMBusB = true; c.GPI = 2; },
            {0x52, 0x00, 0x29}, ekChannel},
        {"cross connection on an E1 card: bus A turns into B", 20, 7, false,
            [](TTSA_Chip& c) { c.LineNumber = 2; c.SlotIdentificationNumber = 9; c.GroupNumber = 3; },
            {0x12, 0x03, 0xE9}, ekChannel},
        {"the same on an E1 master card", 20, 15, false,
            [](TTSA_Chip& c) { c.LineNumber = 2; c.SlotIdentificationNumber = 9; c.GroupNumber = 3; },
            {0x10, 0x03, 0xE9}, ekChannel},
        {"receive cross connection from line 1, bus B on a plain card", 30, 8, false,
            [](TTSA_Chip& c) { c.LineNumber = 1; c.SlotIdentificationNumber = 4; c.GroupNumber = 1; c.TDMBusB = true; },
            {0x10, 0x01, 0xC4}, ekChannel},
        {"in-band next transmit, GPI ignored", 7, 7, false, [](TTSA_Chip& c) { c.GPI = 5; }, {0x30, 0, 0}, ekChannel},
        {"in-band previous transmit", 8, 7, false, [](TTSA_Chip&) {}, {0x50, 0, 0}, ekChannel},
        {"in-band next receive", 9, 7, false, [](TTSA_Chip&) {}, {0x70, 0, 0}, ekChannel},
        {"in-band previous receive", 10, 7, false, [](TTSA_Chip&) {}, {0x90, 0, 0}, ekChannel},
        {"drop and insert of time slot 12, group 4, GPI 1", 50, 7, false,
            [](TTSA_Chip& c) { c.SlotIdentificationNumber = 12; c.GroupNumber = 4; c.GPI = 1; },
            {0x38, 0x04, 0x0C}, ekDropAndInsert},
        {"X.21", 60, 7, false, [](TTSA_Chip& c) { c.SlotIdentificationNumber = 7; }, {0x14, 0, 0}, ekX21OverIP},
        {"5 channel aux at the J.41 slot", 61, 7, false,
            [](TTSA_Chip& c) { c.SlotIdentificationNumber = 2; c.J41AuxTimeSlot = true; }, {0x11, 0x80, 0x02}, ekAuxData},
        {"10 channel aux at the J.41 slot without feature 20", 62, 7, false,
            [](TTSA_Chip& c) { c.SlotIdentificationNumber = 2; c.J41AuxTimeSlot = true; }, {0x11, 0x00, 0x02}, ekAuxData},
        {"10 channel aux at the J.41 slot with feature 20", 62, 7, true,
            [](TTSA_Chip& c) { c.SlotIdentificationNumber = 2; c.J41AuxTimeSlot = true; }, {0x11, 0x80, 0x02}, ekAuxData},
        {"bridge channel, group 6", 70, 7, false,
            [](TTSA_Chip& c) { c.SlotIdentificationNumber = 3; c.GroupNumber = 6; }, {0x10, 0x06, 0xC3}, ekChannel},
        {"bridge channel naming a time slot of line 2", 70, 7, false,
            [](TTSA_Chip& c) { c.LineNumber = 2; c.SlotIdentificationNumber = 3; c.GroupNumber = 2; },
            {0x10, 0x02, 0xE3}, ekChannel},
        {"voice card of slot 2 with feature 20: the voice marker", 82, 7, true,
            [](TTSA_Chip& c) { c.SlotID = 2; c.SlotIdentificationNumber = 1; }, {0x10, 0x40, 19}, ekChannel},
        {"voice card of slot 2 without feature 20", 82, 7, false,
            [](TTSA_Chip& c) { c.SlotID = 2; c.SlotIdentificationNumber = 1; }, {0x10, 0x00, 19}, ekChannel},
    };
    for (const Row& r : rows) {
        TTSA_Chip chip;
        chip.OwnerKind = r.Kind;
        r.Chip(chip);
        TTSA_Encode_Context context;
        context.CardType = r.CardType;
        context.Feature20 = r.Feature20;
        // Filled with ones, so a byte or bit that the encoder fails to write shows up in the
        // comparison.
        TTSA_Slot_Entry entry{0xFF, 0xFF, 0xFF};
        EncodeMapEntry(chip, context, entry);
        EXPECT_EQ(entry, r.Expected) << r.What;
        // The way back must use the same feature flag as the way there, because that flag changes
        // how the middle byte is written.
        EXPECT_EQ(GetTimeSlotKind(entry, r.Feature20), r.Decoded) << r.What;
    }
}

TEST(TsaEncoding, WhatTheEncoderLeavesAlone)
{
    TTSA_Encode_Context context;
    // Three different bytes, so the comparison shows which of them was touched.
    const TTSA_Slot_Entry held{0x77, 0x66, 0x55};
    // A kind without a rule keeps the whole entry (the preview-only kinds too).
    for (int kind : {0, 11, 40, 41, 42, 87, 255}) {
        TTSA_Chip chip;
        chip.OwnerKind = kind;
        TTSA_Slot_Entry entry = held;
        EncodeMapEntry(chip, context, entry);
        EXPECT_EQ(entry, held) << kind;
    }
    // A cross connection to no line keeps its owner byte.
    TTSA_Chip chip;
    chip.OwnerKind = 20;
    chip.LineNumber = 3;
    chip.GroupNumber = 2;
    TTSA_Slot_Entry entry = held;
    EncodeMapEntry(chip, context, entry);
    EXPECT_EQ(entry, (TTSA_Slot_Entry{0x12, 0x02, 0x55}));
    // A 4-wire voice card in voice mode 1 carries no voice marker.
    chip = TTSA_Chip{};
    chip.OwnerKind = 84;
    chip.SlotID = 4;
    context.Feature20 = true;
    // Indexed by slot number. Without this the middle byte would be 0x40, as for the voice card
    // with feature 20 in the table above; the owner is 3 * 18 + 0 = 54.
    context.VoiceMarkerSuppressed[4] = true;
    EncodeMapEntry(chip, context, entry);
    EXPECT_EQ(entry, (TTSA_Slot_Entry{0x10, 0x00, 54}));
}

TEST(TsaOwnerRanges, LongRangesPassOverTheNextSlot)
{
    struct Row {
        const char* What;
        int Slot;
        TTSA_Codec_Slot Card;
        // Element 0 is a filler, so that the index is the slot number.
        std::array<std::pair<int, int>, 7> Ranges; // First, Last of slots 1-6; (0, -1) passed over
    };
    const auto codec = [](uint8_t algorithm, uint8_t mode, uint8_t bus = 0, uint8_t type = 3) {
        return TTSA_Codec_Slot{true, bus, algorithm, mode, type};
    };
    // Slot s normally owns 18 numbers from (s - 1) * 18 on. A longer card runs into the range of
    // the next slot, which is then passed over, while the slots after that keep their places: a
    // 30-number card in slot 2 owns 18 to 47, slot 3 has none and slot 4 still starts at 54. In
    // slot 6 there is no next slot to pass over, and the range simply grows to 90 to 113.
    const Row rows[] = {
        {"Linear 20 at mode 13 in slot 2", 2, codec(6, 13),
            {{{0, -1}, {0, 17}, {18, 47}, {0, -1}, {54, 71}, {72, 89}, {90, 107}}}},
        {"Linear 20 at mode 11 spans 20, the pair still 36", 1, codec(6, 11),
            {{{0, -1}, {0, 19}, {0, -1}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"Linear 24 at mode 11", 1, codec(7, 11),
            {{{0, -1}, {0, 23}, {0, -1}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"Linear 24 at another mode", 1, codec(7, 13),
            {{{0, -1}, {0, 17}, {18, 35}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"J.57 on the other bus keeps its 18", 1, codec(4, 3, 1),
            {{{0, -1}, {0, 17}, {18, 35}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"J.41 on a card of type 3 keeps its 18", 1, codec(5, 3),
            {{{0, -1}, {0, 17}, {18, 35}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"J.41 on a card of type 1", 1, codec(5, 3, 0, 1),
            {{{0, -1}, {0, 23}, {0, -1}, {36, 53}, {54, 71}, {72, 89}, {90, 107}}}},
        {"Linear 16 at mode 13 in the last slot", 6, codec(3, 13),
            {{{0, -1}, {0, 17}, {18, 35}, {36, 53}, {54, 71}, {72, 89}, {90, 113}}}},
    };
    for (const Row& r : rows) {
        std::array<TTSA_Codec_Slot, 7> cards{};
        cards[size_t(r.Slot)] = r.Card;
        // The second argument is the bus asked about. A long card on the other bus does not
        // stretch its range.
        const auto ranges = CodecOwnerRanges(cards, 0);
        for (int s = 1; s <= 6; ++s) {
            const auto& got = ranges[size_t(s)];
            // A slot that is passed over is compared as (0, -1), whatever its First and Last hold.
            EXPECT_EQ(std::pair(got.Walked ? got.First : 0, got.Walked ? got.Last : -1), r.Ranges[size_t(s)])
                << r.What << ", slot " << s;
            // Empty slots keep their range of numbers but contribute nothing, and neither does a
            // card on the other bus.
            EXPECT_EQ(got.Contributes, s == r.Slot && r.Card.Bus == 0) << r.What << ", slot " << s;
        }
    }
}

TEST_F(TsaEditor, CrossConnectionsTakeTheLowestFreeNumberUpToTen)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    TTSA_Contribution_Holder& tx = master.TransmitHolder();
    Capture(tx);
    // Stands in for the dialog: the button handler asks this function for the kind to add.
    tx.ChooseContribution = [](TTSA_Contribution_Holder&) { return int(ckCrossConnectTx); };
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(tx.AddCardButtonClick()) << i;
    EXPECT_EQ(SlotIDs(tx), (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    // The eleventh request finds 20 to 29 all in use; the text goes out through ShowError and the
    // row stays as it was.
    EXPECT_FALSE(tx.AddCardButtonClick());
    EXPECT_EQ(errors, std::vector<QByteArray>{TTSA_Contribution_Holder::CrossConnectLimitText});
    EXPECT_EQ(SlotIDs(tx).size(), 10u);
    // The receive row numbers its own, whichever of the two kinds it is asked for.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(master.ReceiveHolder().AddCard(ckCrossConnectTx, -1)) << i;
    EXPECT_EQ(SlotIDs(master.ReceiveHolder()).front(), 30);
    EXPECT_EQ(SlotIDs(master.ReceiveHolder()).back(), 39);
    // Number 22 goes and comes back.
    tx.SelectCardAt(2);
    ASSERT_TRUE(tx.RemoveCardButtonClick());
    EXPECT_FALSE(tx.HasCardWithSlotID(22));
    ASSERT_TRUE(tx.AddCardButtonClick());
    EXPECT_TRUE(tx.HasCardWithSlotID(22));
    // The card is back at its old place and not at the end of the row.
    EXPECT_EQ(tx.CardAt(2)->SlotID, 22);
}

TEST_F(TsaEditor, NumberedKindsAndTheirLimits)
{
    struct Row {
        uint8_t Kind;
        int First, Last;
        const char* Refusal;
    };
    const Row rows[] = {
        {ckDropAndInsert, 50, 59, TTSA_Contribution_Holder::DropAndInsertLimitText},
        {ckIPBridge, 70, 76, TTSA_Contribution_Holder::BridgeLimitText},
    };
    for (const Row& r : rows) {
        // Each kind gets a fresh master: ten drop-and-insert cards and seven bridge cards would
        // together make 17, more than the 16 a row holds, and the wrong limit would answer.
        TTSA_Master master;
        ASSERT_TRUE(master.Build(&unit, 8));
        TTSA_Contribution_Holder& tx = master.TransmitHolder();
        for (int n = r.First; n <= r.Last; ++n) {
            // The second argument becomes the group of the card, while the number comes from the
            // lowest free one of its kind.
            const TTSA_Contribution_Card* card = tx.AddCard(r.Kind, n - r.First);
            ASSERT_TRUE(card) << n;
            EXPECT_EQ(card->SlotID, n);
            EXPECT_EQ(card->GroupID, n - r.First);
        }
        EXPECT_EQ(tx.AddCard(r.Kind, 0), nullptr) << int(r.Kind);
        // AddCard leaves its reason in LastError, so it can be read without a ShowError function.
        EXPECT_EQ(tx.LastError(), r.Refusal);
        // The receive row does not take them (no caller adds them there).
        EXPECT_EQ(master.ReceiveHolder().AddCard(r.Kind, 0), nullptr);
        EXPECT_EQ(master.ReceiveHolder().CardCount(), 0);
    }
}

TEST_F(TsaEditor, AddAndRemoveButtonsRefuseWithTheirMessages)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    TTSA_Contribution_Holder& tx = master.TransmitHolder();
    Capture(tx);
    int asked = 0;
    // Counts how often the dialog would open, to show that a refusal comes before the question.
    tx.ChooseContribution = [&asked](TTSA_Contribution_Holder&) { ++asked; return 1; };
    // Remove with nothing selected removes nothing.
    ASSERT_TRUE(tx.AddCard(2, -1));
    // Adding a card also selects it, so the selection has to be cleared for this case.
    tx.SelectCard(nullptr);
    EXPECT_FALSE(tx.RemoveCardButtonClick());
    EXPECT_EQ(tx.CardCount(), 1);
    // A row whose strip has no free place left is full: the dialog is not asked.
    while (master.Transport().AddTimeSlot(mTransmit)) {}
    EXPECT_FALSE(tx.AddCardButtonClick());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(errors, (std::vector<QByteArray>{TTSA_Contribution_Holder::NothingSelectedText,
                          TTSA_Contribution_Holder::FullRowText}));
    // The receive row of the alternate set cannot be added to at all.
    TTSA_Master alternate;
    // Has to be set before Build, which gives the rows their buttons.
    alternate.GpiMode = gmAlternate;
    ASSERT_TRUE(alternate.Build(&unit, 8));
    EXPECT_TRUE(alternate.TransmitHolder().HasAddRemoveButtons());
    EXPECT_FALSE(alternate.ReceiveHolder().HasAddRemoveButtons());
    alternate.ReceiveHolder().ChooseContribution = [&asked](TTSA_Contribution_Holder&) { ++asked; return 1; };
    EXPECT_FALSE(alternate.ReceiveHolder().AddCardButtonClick());
    EXPECT_EQ(asked, 0);
}

TEST_F(TsaEditor, AddingPastTheVisibleWidthScrollsTheNewCardIntoView)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    TTSA_Contribution_Holder& tx = master.TransmitHolder();
    EXPECT_EQ(tx.VisibleWidth, 5 * 181);
    for (int slot = 1; slot <= 5; ++slot)
        ASSERT_TRUE(tx.AddCard(uint8_t(slot), -1));
    // Five tiles of 181 fill the visible 905 exactly, so there is nothing to scroll yet.
    EXPECT_EQ(tx.ScrollOffset, 0);
    EXPECT_FALSE(tx.ScrollRightEnabled());
    const TTSA_Contribution_Card* sixth = tx.AddCard(6, -1);
    ASSERT_TRUE(sixth);
    // The offset is zero or negative and is added to Left: the sixth card starts at 905 and, moved
    // by -181, is drawn from 724.
    EXPECT_EQ(tx.ScrollOffset, -181);
    EXPECT_LE(sixth->Left + tx.ScrollOffset + TTSA_Contribution_Card::TileWidth, tx.VisibleWidth);
    EXPECT_TRUE(tx.ScrollLeftEnabled());
    EXPECT_TRUE(sixth->Selected());
    EXPECT_TRUE(master.Changed);
    // The link table follows the scroll.
    master.UpdateLinkLines();
    // The table is indexed by slot id and holds the drawn position, 905 - 181 = 724. An id without
    // a card keeps the default entry.
    EXPECT_EQ(master.TransmitLinks[6], (TTSA_Link_Entry{6, 5 * 181 - 181}));
    EXPECT_EQ(master.TransmitLinks[7], TTSA_Link_Entry{});
    tx.ScrollLeftClick();
    EXPECT_EQ(tx.ScrollOffset, 0);
    EXPECT_FALSE(tx.ScrollLeftEnabled());
    EXPECT_TRUE(tx.ScrollRightEnabled());
}

TEST_F(TsaEditor, ModeChangeOnlyForReceiveCardsWithoutATransmitTwin)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    master.TransmitHolder().AddCard(1, -1);
    const TTSA_Contribution_Card* twin = master.ReceiveHolder().AddCard(1, -1);
    const TTSA_Contribution_Card* single = master.ReceiveHolder().AddCard(2, -1);
    EXPECT_FALSE(twin->AllowModeChange());
    EXPECT_TRUE(single->AllowModeChange());
    master.TransmitHolder().SelectCardAt(0);
    master.TransmitHolder().RemoveCardButtonClick();
    // The same card now answers differently although nobody told it of the removal: the transmit
    // row is consulted when the question is asked.
    EXPECT_TRUE(twin->AllowModeChange());
}

TEST_F(TsaEditor, ASlotWithoutAnE1T1CardBuildsNothing)
{
    TTSA_Master master;
    EXPECT_FALSE(master.Build(&unit, 7));
    // A slot in range without the card leaves this note for the operator; slot 0 and a missing
    // unit are simply refused below.
    EXPECT_EQ(master.Information, QByteArrayList{"Slot 7 holds no E1/T1 card, so there are no time slots to edit."});
    EXPECT_FALSE(master.Build(&unit, 0));
    EXPECT_FALSE(master.Build(nullptr, 8));
    master.Revert(); // nothing to rebuild, no crash
    EXPECT_EQ(master.TransmitHolder().CardCount(), 0);
}

TEST_F(TsaEditor, SlotCountsByCardTypeLineCodeAndLine)
{
    struct Row {
        uint8_t Type;
        bool Ami;
        int Slots;
    };
    // The two E1 rows have 31 slots with or without AMI; on T1 the AMI line code lowers 24 to 21.
    for (const Row& r : {Row{7, false, 31}, Row{15, true, 31}, Row{8, false, 24}, Row{13, true, 21}, Row{14, false, 24}})
        EXPECT_EQ(TTSA_Master::MaxE1T1SlotsFor(r.Type, r.Ami), r.Slots) << int(r.Type) << r.Ami;

    TKova_E1T1_Configuration t1 = CardE1(13);
    e1t1::SetAmiLineCode(t1, 2, true);
    Fit(8, t1);
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    EXPECT_EQ(master.MaxE1T1Slots(), 24);
    master.SetLine(2);
    EXPECT_EQ(master.Line(), 2);
    EXPECT_EQ(master.MaxE1T1Slots(), 21);
    // The transport view keeps a count of its own, which SetLine must carry along.
    EXPECT_EQ(master.Transport().MaxE1T1Slots(), 21);
    master.SetLine(1);
    EXPECT_EQ(master.MaxE1T1Slots(), 24);
    master.SetLine(3); // refused with a console line
    EXPECT_EQ(master.Line(), 1);
}

TEST_F(TsaEditor, BuildTurnsTheStoredMapIntoCardsInOrder)
{
    Fit(1, Codec());
    Fit(2, Codec(1, 3, 1)); // on the other bus: never a card
    TKova_Voice_Configuration voice;
    voice.CardType = 23;
    Fit(4, voice);
    // These references stay good through the whole test, because slot 8 is not fitted again.
    TTSA_Slot_Map& t = Map(miLine1PrimaryTx);
    TTSA_Slot_Map& r = Map(miLine1PrimaryRx);
    t[1] = Channel(0);
    // Owners 0 and 1 both lie in the range of slot 1 and together make one card. Owner 55 further
    // down is 3 * 18 + 1, a channel of slot 4.
    t[2] = Channel(1);
    t[3] = Channel(19);                      // slot 2's range: the card is on the other bus
    t[4] = Channel(55);                      // voice card of slot 4
    t[5] = {0x10, 0x05, 0xE3};               // cross connection group 5 to line 2 TS 3
    t[6] = {0x10, 0x02, 0xC1};               // group 2 to line 1 TS 1
    t[7] = {0x11, 0x00, 0x01};               // aux data without an aux card
    r[9] = {0x10, 0x02, 0xC4};
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    // Slot cards come first, then the cross connections by group, not by place in the map: group 5
    // stands at time slot 5 and group 2 at 6, yet group 2 gets number 20.
    EXPECT_EQ(SlotIDs(master.TransmitHolder()), (std::vector<int>{1, 4, 20, 21}));
    EXPECT_EQ(master.TransmitHolder().CardAt(2)->GroupID, 2); // group 2 before group 5
    EXPECT_EQ(master.TransmitHolder().CardAt(3)->GroupID, 5);
    EXPECT_EQ(SlotIDs(master.ReceiveHolder()), (std::vector<int>{30}));
    // Building adds cards just as the operator would, but must not leave the master marked as
    // changed.
    EXPECT_FALSE(master.Changed);
    // Aux entries with neither an aux card nor an IP card make no card, only the note.
    EXPECT_EQ(master.Information, QByteArrayList{TTSA_Contribution_Aux_Card::NoAuxCardText});

    // Beside an IP transport card the transmit line entries are bridge
    // channels, and the aux entries the bridge's combined aux channel.
    TKova_IP_Configuration ip;
    Fit(7, ip);
    // Set by hand, because Fit has taken no type from this configuration.
    unit.Model().CardStatus(7).CardType = 9;
    // The same master is built again: the earlier cards and the earlier note are replaced, not
    // added to.
    ASSERT_TRUE(master.Build(&unit, 8));
    EXPECT_EQ(SlotIDs(master.TransmitHolder()), (std::vector<int>{1, 4, 70, 71, 61}));
    EXPECT_EQ(master.TransmitHolder().CardAt(4)->CardKind, ckAux5Channel);
    EXPECT_TRUE(master.Information.isEmpty()) << master.Information.join('|').constData();
}

TEST_F(TsaEditor, ASeventeenthCardIsNotedAndTheBuildGoesOn)
{
    for (int slot = 1; slot <= 6; ++slot)
        Fit(slot, Codec());
    TKova_Aux_Configuration aux;
    aux.CardType = 19;
    aux.Bus = {true, 0}; // on the E1/T1 card's bus
    Fit(6, aux); // slot 6 holds the aux card instead
    TTSA_Slot_Map& t = Map(miLine1PrimaryTx);
    for (int slot = 1; slot <= 5; ++slot)
        t[size_t(slot)] = Channel((slot - 1) * 18);
    // One group more than the numbers 50 to 59 allow, so the eleventh gets a note and no card.
    // Five audio cards and ten groups make 15, which leaves one place for the cross connection.
    for (int g = 0; g <= 10; ++g)                             // eleven drop-and-insert groups
        t[size_t(6 + g)] = {0x18, uint8_t(g), uint8_t(g)};
    t[20] = {0x10, 0x00, 0xC1};                                // a cross connection: the 16th card
    t[21] = {0x14, 0, 0};                                      // X.21: the 17th
    Map(miLine1PrimaryRx)[3] = {0x11, 0, 0};                   // aux on the receive row, built last
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    EXPECT_EQ(master.TransmitHolder().CardCount(), 16);
    EXPECT_FALSE(master.TransmitHolder().HasCardOfKind(ckX21OverIP));
    // The receive row is filled after both refusals, so this card shows that they did not stop the
    // build.
    EXPECT_TRUE(master.ReceiveHolder().HasCardOfKind(ckAux5Channel));
    EXPECT_EQ(master.Information,
        (QByteArrayList{"The drop and insert of the stored map could not be placed. "
                        + QByteArray(TTSA_Contribution_Holder::DropAndInsertLimitText),
            "The X.21 of the stored map could not be placed. The transmit row already holds 16 cards, "
            "there is no room for the X.21."}));
}

TEST_F(TsaEditor, RevertRebuildsTheStoredMapWithItsStackedChips)
{
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
    Fit(1, Codec());
    TTSA_Slot_Map& t = Map(miLine1PrimaryTx);
    TTSA_Slot_Map& r = Map(miLine1PrimaryRx);
    t[2] = Channel(0, 3);
    t[3] = Channel(1, 3);
    t[16] = Channel(2);           // stacked on the time-slot-16 reservation
    r[0] = Channel(4);            // stacked on the slot-0 reservation
    t[20] = {0x12, 0x01, 0xE5};   // cross connection, group 1
    e1t1::SetAuxMode(E1(), 2);
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    // A copy by value, to compare with after the revert. It must own its chips, since Revert
    // builds those of the master anew.
    const TTSA_Transport_Model built = master.Transport();
    ASSERT_TRUE(master.Transport().FindTimeSlot(16, mTransmit));
    // Two chips lie on this cell, and the lookup gives the reservation, not the card's chip
    // beneath it.
    EXPECT_TRUE(master.Transport().FindTimeSlot(16, mTransmit)->Reserved);
    auto chipsAt = [&master](int position, TTSA_Row row) {
        int n = 0;
        for (const TTSA_Chip* chip : master.Transport().Chips(row))
            n += chip->Position == position ? 1 : 0;
        return n;
    };
    EXPECT_EQ(chipsAt(16, mTransmit), 2);
    EXPECT_EQ(chipsAt(0, mReceive), 2);

    // Encoding the card chips gives the stored entries back.
    TTSA_Encode_Context context;
    // Must be the type of the fitted card: on a plain E1 card the encoder swaps the bus, and the
    // 0x12 stored at time slot 20 would come back as 0x10.
    context.CardType = 15;
    for (TTSA_Row row : {mTransmit, mReceive})
        for (const TTSA_Chip* chip : master.Transport().Chips(row)) {
            // Reservations belong to the view and have no entry in the stored map.
            if (chip->Reserved)
                continue;
            TTSA_Slot_Entry entry;
            EncodeMapEntry(*chip, context, entry);
            EXPECT_EQ(entry, (row == mTransmit ? t : r)[size_t(chip->Position)]) << chip->Position;
        }

    // The operator removes a card, the aux mode changes; revert brings the built state back.
    master.TransmitHolder().SelectCardAt(0);
    ASSERT_TRUE(master.TransmitHolder().RemoveCardButtonClick());
    EXPECT_TRUE(master.Changed);
    // The card took its stacked chip along; the one left is the reservation.
    EXPECT_EQ(chipsAt(16, mTransmit), 1);
    // Written straight into the configuration block, so Revert has to restore the block too and
    // not just the view.
    e1t1::SetAuxMode(E1(), 0);
    master.Revert();
    EXPECT_FALSE(master.Changed);
    EXPECT_EQ(e1t1::AuxMode(E1()), 2);
    EXPECT_EQ(SlotIDs(master.TransmitHolder()), (std::vector<int>{1, 20}));
    EXPECT_EQ(SlotIDs(master.ReceiveHolder()), (std::vector<int>{1}));
    for (TTSA_Row row : {mTransmit, mReceive}) {
        std::vector<TTSA_Chip> before, after;
        for (const TTSA_Chip* chip : built.Chips(row))
            before.push_back(*chip);
        for (const TTSA_Chip* chip : master.Transport().Chips(row))
            after.push_back(*chip);
        // Compares the chips by value and in row order, so stacked chips must also come back in
        // the same order.
        EXPECT_EQ(before, after) << row;
    }
}

TEST_F(TsaEditor, BlocksReplacedByAReplyAreReadAgain)
{
    Fit(1, Codec());
    Map(miLine1PrimaryTx)[1] = Channel(0);
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    const TTSA_Contribution_Card* card = master.TransmitHolder().CardAt(0);
    ASSERT_TRUE(card);
    // Compares addresses, not contents: the card works on the live block of the unit and holds no
    // copy.
    EXPECT_EQ(card->E1T1Configuration(), unit.Model().GetE1T1Configuration(8));
    // A configuration reply replaces the block: a new map with the card on the receive row.
    TKova_E1T1_Configuration fresh = CardE1(15);
    fresh.SlotMaps[miLine1PrimaryRx][5] = Channel(3);
    // From here on the block the cards were built on is replaced, so the card pointer above is not
    // used again.
    Fit(8, fresh);
    master.Revert();
    EXPECT_EQ(master.TransmitHolder().CardCount(), 0);
    EXPECT_EQ(SlotIDs(master.ReceiveHolder()), (std::vector<int>{1}));
    EXPECT_EQ(master.ReceiveHolder().CardAt(0)->E1T1Configuration(), unit.Model().GetE1T1Configuration(8));
    // The card is gone from the slot: a revert builds nothing and says nothing false.
    unit.Model().CardStatus(8).CardType = 0;
    master.Revert();
    EXPECT_EQ(master.ReceiveHolder().CardCount(), 0);
}

TEST_F(TsaEditor, ARefusingGroupedCardIsDropped)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    TTestCard::Refuse = true;
    EXPECT_EQ(master.TransmitHolder().AddCard(ckCrossConnectTx, 1), nullptr);
    // The card was made before its initialisation refused, so it must also be taken out of the row
    // again and not only be missing from the answer.
    EXPECT_EQ(master.TransmitHolder().CardCount(), 0);
    // Other kinds keep their card whatever their initialisation answers.
    EXPECT_TRUE(master.TransmitHolder().AddCard(ckX21OverIP, -1));
    // A kind without a card class makes no card.
    EXPECT_EQ(master.TransmitHolder().AddCard(99, -1), nullptr);
    // The one card left is the X.21 card.
    EXPECT_EQ(master.TransmitHolder().CardCount(), 1);
}

TEST_F(TsaEditor, ReservedCellsFollowTheSettingsTheCardTypeAndTheLine)
{
    struct Row {
        const char* What;
        uint8_t Type;
        bool Slot0, TimeSlot16, InBand;
        // A position can appear twice: at 16 the setting and the J.41 use of the line each add a
        // chip of their own. The in-band pair takes the last two slots, 23 and 24 of a T1 or 30
        // and 31 of an E1.
        std::vector<int> Line1, Line2; // reserved positions of the transmit row
    };
    const Row rows[] = {
        {"E1 card, defaults", 7, true, true, false, {0, 16, 16}, {0, 16}},
        {"no slot 0, no 16", 7, false, false, false, {16}, {}},
        {"T1 master with in-band slots", 13, true, false, true, {0, 16, 23, 24}, {0, 23, 24}},
        {"E1 slave with in-band slots", 16, false, true, true, {16, 16, 30, 31}, {16, 30, 31}},
        {"E1 card, in-band slots do not apply", 7, false, false, true, {16}, {}},
    };
    for (const Row& r : rows) {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), r.Slot0);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), r.InBand);
        TKova_E1T1_Configuration e1 = CardE1(r.Type);
        // The two lines differ only in this, so each row's Line2 is its Line1 with one 16 less.
        e1t1::SetTS16Use(e1, 1, 1); // line 1 carries J.41 aux data at 16, line 2 nothing
        Fit(8, e1);
        TTSA_Master master;
        // A global that the reservations depend on, so it has to be set before Build, like the
        // registry values above.
        ReserveTimeSlot16 = r.TimeSlot16;
        ASSERT_TRUE(master.Build(&unit, 8));
        // Holds the master by reference and reads the row anew at each call, so it serves again
        // after the line switch. Stacked reservations are kept as duplicates.
        auto reserved = [&master] {
            std::vector<int> positions;
            for (const TTSA_Chip* chip : master.Transport().Chips(mTransmit))
                if (chip->Reserved)
                    positions.push_back(chip->Position);
            std::sort(positions.begin(), positions.end());
            return positions;
        };
        EXPECT_EQ(reserved(), r.Line1) << r.What;
        master.SetLine(2);
        EXPECT_EQ(reserved(), r.Line2) << r.What;
    }
}
