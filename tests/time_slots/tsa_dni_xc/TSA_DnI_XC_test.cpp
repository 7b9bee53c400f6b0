// The drop-and-insert and cross-connection cards of the time-slot editor,
// without widgets: their chips and entries for a new contribution and from
// the stored maps, the group search over the other E1/T1 card and this
// view, the refusals, and their GPI lists.
#include "Kova_Test_Support.h"
#include "Unit_Test_Support.h"

#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Contribution_Selection.h"
#include "kova/tsa/TSA_CrossConnect_Card.h"
#include "kova/tsa/TSA_DropAndInsert_Card.h"
#include "kova/tsa/TSA_Master.h"

#include <gtest/gtest.h>

using namespace tsa;

// Printed by googletest when an entry comparison fails. The int casts make the fields print as
// numbers rather than characters, and std::dec undoes std::hex, which would otherwise stay set on
// the stream.
static std::ostream& operator<<(std::ostream& os, const TTSA_Slot_Entry& e)
{
    return os << std::hex << "{" << int(e.Flags) << " " << int(e.Group) << " " << int(e.Owner) << "}" << std::dec;
}

namespace {

using Entry = TTSA_Slot_Entry;

// A flat copy of the chip fields these tests care about, so a whole card can be compared with one
// vector literal. The literals are positional, so reordering the members silently changes what
// every expectation means.
struct DnIChipView {
    int Position = 0;
    int Number = 0; // SlotIdentificationNumber
    // 0 on drop-and-insert chips; 1 or 2 on cross-connection chips, naming the far-end line.
    int Line = 0;
    int Group = 0;
    // Counted from zero, one below the number in the list text: "GPI: 3" is stored as 2.
    int GPI = 0;
    bool operator==(const DnIChipView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const DnIChipView& c)
{
    return os << "{at " << c.Position << " #" << c.Number << " line " << c.Line << " g " << c.Group << " gpi " << c.GPI
              << "}";
}

// E1 cards in slots 7 and 8 on bus A (slot 8 edited), the manual clock,
// slot 0 and 16 reserved; the rows' pick dialog and information box are
// answered by the test.
class TsaGroupCards : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock;
    TKova unit{nullptr};
    std::unique_ptr<TTSA_Master> master;
    // What the faked pick dialog returns. It has to be set before AddCard runs, because AddCard
    // asks for the slots while it is building the card.
    TTSA_Slot_Pick nextPick;
    int picksAsked = 0;
    QByteArrayList boxes;

    void SetUp() override
    {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        FitE1(7, 15);
        FitE1(8, 15);
    }
    // Sets the card status and the stored configuration together, with the same type in both. The
    // slot maps start out blank, so a test writes its entries after fitting the card.
    void FitE1(int slot, uint8_t type, uint8_t bus = 0)
    {
        TKova_E1T1_Configuration e1;
        e1.CardType = type;
        e1.Bus = {true, bus};
        unit.Model().CardStatus(slot).Present = 255;
        unit.Model().CardStatus(slot).CardType = type;
        unit.Model().StoreConfiguration(slot, std::move(e1));
    }
    void FitVoice(int slot)
    {
        TKova_Voice_Configuration v;
        v.CardType = 23;
        v.Bus = {true, 0};
        unit.Model().CardStatus(slot).Present = 255;
        unit.Model().CardStatus(slot).CardType = 23;
        unit.Model().StoreConfiguration(slot, std::move(v));
    }
    // Dereferences the lookup without a check, so the slot must have been given an E1/T1
    // configuration first.
    TKova_E1T1_Configuration& E1(int slot = 8) { return *unit.Model().GetE1T1Configuration(slot); }
    // Returns a reference into the stored configuration, so a test can write entries in place.
    // Build turns them into cards, so entries belong here before Build is called.
    TTSA_Slot_Map& Map(int index, int slot = 8) { return E1(slot).SlotMaps[size_t(index)]; }
    // Replaces any earlier master, which leaves card pointers taken from the old one dangling. The
    // GPI mode is set before Build because it decides which stored map, primary or alternate, the
    // cards come from.
    TTSA_Master& Build(TTsaGpiMode mode = gmPrimary)
    {
        master = std::make_unique<TTSA_Master>();
        master->GpiMode = mode;
        EXPECT_TRUE(master->Build(&unit, 8));
        for (TTSA_Contribution_Holder* row : {&master->TransmitHolder(), &master->ReceiveHolder()}) {
            // Ignores the kind it is asked for and hands back nextPick, so both card kinds share
            // one answer. The counter lets tests check how often the operator would have been
            // asked.
            row->PickTimeSlots = [this](uint8_t) {
                ++picksAsked;
                return nextPick;
            };
            row->ShowInformation = [this](const QByteArray& text) { boxes << text; };
        }
        return *master;
    }
    // Count carries the number of valid entries in Slots. An empty vector gives Count 0, which is
    // how the tests express an aborted dialog. The vector must not be longer than the Slots array,
    // since the copy does not check.
    static TTSA_Slot_Pick Pick(const std::vector<int>& picked, int line = 1)
    {
        TTSA_Slot_Pick pick;
        pick.Line = line;
        pick.Count = int(picked.size());
        std::copy(picked.begin(), picked.end(), pick.Slots.begin());
        return pick;
    }
    // The operator picks Slots in the dialog of a new card of Kind.
    TTSA_Contribution_Card* AddPicked(uint8_t kind, const std::vector<int>& picked, int line = 1)
    {
        // Builds only when no master exists, so repeated calls add cards to the same view. A test
        // that needs the alternate set or stored entries calls Build itself first.
        if (!master)
            Build();
        nextPick = Pick(picked, line);
        return master->TransmitHolder().AddCard(kind, -1);
    }
    // Collects the chips in the order of the card's own chip index and skips the empty places, so
    // a card without chips gives an empty vector.
    std::vector<DnIChipView> Chips(const TTSA_Contribution_Card& card) const
    {
        std::vector<DnIChipView> out;
        for (int i = 0; i < 32; ++i)
            if (const TTSA_Chip* c = card.OwnChip(i))
                out.push_back({c->Position, c->SlotIdentificationNumber, c->LineNumber, c->GroupNumber, c->GPI});
        return out;
    }
    // The entries the card's chips encode for the edited card.
    std::vector<Entry> Entries(const TTSA_Contribution_Card& card)
    {
        // Only the card type goes into the context. The bus comes from the chip itself (TDMBusB),
        // and EncodeMapEntry combines the two into the flags. Nothing is written to the stored
        // maps here.
        TTSA_Encode_Context context;
        context.CardType = E1().CardType;
        std::vector<Entry> out;
        for (int i = 0; i < 32; ++i)
            if (const TTSA_Chip* c = card.OwnChip(i)) {
                Entry e;
                EncodeMapEntry(*c, context, e);
                out.push_back(e);
            }
        return out;
    }
};

// ---- Drop-and-insert -----------------------------------------------------------------

TEST_F(TsaGroupCards, PickedSlotsOfTheOppositeLineTakeTheLowestFreeTransmitSlots)
{
    // Transmit time slots 1 and 2 are a voice card's.
    FitVoice(3);
    // The two voice entries come back as a single card, which is why the holder has one card
    // before anything is picked.
    Map(miLine1PrimaryTx)[1] = {0x10, 0x40, 36};
    Map(miLine1PrimaryTx)[2] = {0x10, 0x40, 37};
    Build();
    ASSERT_EQ(master->TransmitHolder().CardCount(), 1);
    auto* card = dynamic_cast<TTSA_Contribution_Drop_And_Insert_Card*>(AddPicked(ckDropAndInsert, {3, 4, 9}));
    ASSERT_TRUE(card);
    EXPECT_EQ(picksAsked, 1);
    EXPECT_EQ(card->SlotID, 50);
    EXPECT_EQ(card->GroupID, 0);
    // Each position is the lowest transmit slot still free, and each number is the picked far-end
    // slot. Slot 0 is reserved and 1 and 2 are the voice card's, so picks 3, 4 and 9 land on 3, 4
    // and 5.
    EXPECT_EQ(Chips(*card), (std::vector<DnIChipView>{{3, 3, 0, 0, 0}, {4, 4, 0, 0, 0}, {5, 9, 0, 0, 0}}));
    // The owner byte of a drop-and-insert entry is the picked slot number itself, so the chip at
    // position 5 encodes 9.
    EXPECT_EQ(Entries(*card), (std::vector<Entry>{{0x18, 0, 3}, {0x18, 0, 4}, {0x18, 0, 9}}));
    EXPECT_EQ(card->UsageText(), "Using 3 Timeslot(s)");
    EXPECT_EQ(card->RequiredSlots(), 3);
    EXPECT_EQ(card->CardColor, Colors::Blue);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(card->OwnChip(i)->DropAndInsert);
        EXPECT_EQ(card->OwnChip(i)->OwnerKind, ckDropAndInsert);
        EXPECT_EQ(card->OwnChip(i)->SlotColor, Colors::Blue);
    }
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(master->Changed);
    // Removing the card takes its chips away.
    master->TransmitHolder().SelectCard(card);
    // Removal acts on the selected card, so SelectCard has to come first. The card pointer must
    // not be used after this line.
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    EXPECT_EQ(master->Transport().FindTimeSlot(3, mTransmit), nullptr);
}

TEST_F(TsaGroupCards, AbortingOrPickingNothingAddsNoCard)
{
    Build();
    // The count includes the chips of the reserved slots, so the test compares against it rather
    // than against zero.
    const int chipsBefore = int(master->Transport().Chips(mTransmit).size());
    for (uint8_t kind : {uint8_t(ckDropAndInsert), uint8_t(ckCrossConnectTx)}) {
        EXPECT_EQ(AddPicked(kind, {}), nullptr) << int(kind);
        EXPECT_EQ(master->TransmitHolder().CardCount(), 0) << int(kind);
    }
    EXPECT_EQ(int(master->Transport().Chips(mTransmit).size()), chipsBefore);
    // One question for each kind. An empty answer ends the operation silently, without an
    // information box.
    EXPECT_EQ(picksAsked, 2);
    EXPECT_TRUE(boxes.isEmpty());
}

// A card is placed completely or not at all: two picks with one free slot are refused, and the
// free slot stays free for a later card that fits.
TEST_F(TsaGroupCards, TooFewFreeTransmitSlotsRefuseTheCard)
{
    // 32 places less the reserved 0 and 16 leave 30; 29 taken by a first card leave 1.
    std::vector<int> many;
    // The values are far-end slot numbers, so 16 is allowed among them even though transmit slot
    // 16 is reserved. The chips fill 1 to 15 and 17 to 30, which leaves only 31 free.
    for (int s = 1; s <= 29; ++s)
        many.push_back(s);
    ASSERT_TRUE(AddPicked(ckDropAndInsert, many));
    EXPECT_EQ(AddPicked(ckDropAndInsert, {5, 6}), nullptr);
    EXPECT_EQ(AddPicked(ckCrossConnectTx, {5, 6}), nullptr);
    EXPECT_EQ(boxes, (QByteArrayList{TTSA_Contribution_Drop_And_Insert_Card::NotEnoughSlotsText,
                         TTSA_Contribution_CrossConnection_Card::NotEnoughSlotsText}));
    EXPECT_EQ(QByteArray(TTSA_Contribution_Drop_And_Insert_Card::NotEnoughSlotsText),
        "It is not possible to add the required drop and insert slots as the Transmit side TSA does not have enough "
        "free slots.");
    EXPECT_EQ(QByteArray(TTSA_Contribution_CrossConnection_Card::NotEnoughSlotsText),
        "It is not possible to add the required cross connection slots as the transmit side TSA does not have enough "
        "free slots.");
    EXPECT_EQ(master->TransmitHolder().CardCount(), 1);
    EXPECT_EQ(master->Transport().CountFreeTimeSlots(mTransmit), 1) << "the refused cards left no chips";
    // One pick fits the last free slot, so the refusals above came from the slot count and not
    // from the card kind.
    ASSERT_TRUE(AddPicked(ckCrossConnectTx, {5}));
}

// Nine groups for ten cards: the tenth is refused instead of standing
// without chips while claiming time slots it never writes.
TEST_F(TsaGroupCards, WithAllNineGroupsInUseTheCardIsRefused)
{
    for (uint8_t kind : {uint8_t(ckDropAndInsert), uint8_t(ckCrossConnectTx)}) {
        // The box list is compared as a whole below, so texts from the previous kind have to go
        // first.
        boxes.clear();
        master.reset();
        Build();
        // Groups are handed out from the lowest free number, so the card added at step g gets
        // group g, and the colour follows from the group.
        for (int g = 0; g <= 8; ++g) {
            TTSA_Contribution_Card* card = AddPicked(kind, {g + 1});
            ASSERT_TRUE(card) << int(kind) << " " << g;
            EXPECT_EQ(card->GroupID, g);
            EXPECT_EQ(card->CardColor, *GroupColour(g));
        }
        EXPECT_EQ(AddPicked(kind, {12}), nullptr) << int(kind);
        EXPECT_EQ(master->TransmitHolder().CardCount(), 9);
        EXPECT_EQ(boxes, QByteArrayList{kind == ckDropAndInsert ? TTSA_Contribution_Drop_And_Insert_Card::NoFreeGroupText
                                                                : TTSA_Contribution_CrossConnection_Card::NoFreeGroupText});
        int chips = 0;
        // Reserved slots have chips too, so they are left out of the count. What remains is one
        // chip for each of the nine cards.
        for (const TTSA_Chip* c : master->Transport().Chips(mTransmit))
            chips += c->Reserved ? 0 : 1;
        EXPECT_EQ(chips, 9) << "the refused card left no chips";
    }
    // Removing a card frees its group for the next one.
    master->TransmitHolder().SelectCardAt(3);
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    TTSA_Contribution_Card* again = AddPicked(ckCrossConnectTx, {20});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GroupID, 3);
}

// Pins which maps are searched for used groups. Each row puts entries on the neighbouring card and
// in this view, adds one card and checks that it gets the lowest group the search found unused.
TEST_F(TsaGroupCards, TheGroupSearchLooksAtTheOtherCardAndThisView)
{
    struct Row {
        const char* What;
        TTsaGpiMode Mode;
        std::vector<std::pair<int, Entry>> Other;  // map index, entry at time slot 4 on the card in slot 7
        std::vector<std::pair<int, Entry>> Stored; // time slot, entry of this card's transmit map
        uint8_t Kind;
        int Group;
    };
    // In the first row the other card uses group 0 and this view uses 1, so drop-and-insert gets
    // 2. In the second row the same entries give a cross connection 1, because it passes over the
    // local drop-and-insert group.
    const Row rows[] = {
        {"other cross connection 0, drop-and-insert 1 here", gmPrimary, {{miLine1PrimaryTx, {0x12, 0, 0xC5}}},
            {{6, {0x18, 1, 5}}}, ckDropAndInsert, 2},
        {"the same for a cross connection: drop-and-insert chips are not its", gmPrimary,
            {{miLine1PrimaryTx, {0x12, 0, 0xC5}}}, {{6, {0x18, 1, 5}}}, ckCrossConnectTx, 1},
        {"other drop-and-insert 0 counts for drop-and-insert", gmPrimary, {{miLine1PrimaryTx, {0x18, 0, 5}}}, {},
            ckDropAndInsert, 1},
        {"but not for a cross connection", gmPrimary, {{miLine1PrimaryTx, {0x18, 0, 5}}}, {}, ckCrossConnectTx, 0},
        {"cross connections 0 and 1 here", gmPrimary, {}, {{6, {0x10, 0, 0xC5}}, {7, {0x10, 1, 0xE2}}},
            ckCrossConnectTx, 2},
        {"a card's own entries and free ones are no group", gmPrimary, {{miLine1PrimaryTx, {0x10, 0, 3}}}, {},
            ckCrossConnectTx, 0},
        {"the other card's line 2 map is not line 1's", gmPrimary, {{miLine2PrimaryTx, {0x12, 0, 0xE5}}}, {},
            ckDropAndInsert, 0},
        {"alternate set: drop-and-insert reads the other card's alternate map", gmAlternate,
            {{miLine1AlternateTx, {0x12, 0, 0xC5}}}, {}, ckDropAndInsert, 1},
        {"a cross connection reads its primary map whatever the set", gmAlternate,
            {{miLine1AlternateTx, {0x12, 0, 0xC5}}}, {}, ckCrossConnectTx, 0},
        {"... and its primary map in the alternate set", gmAlternate, {{miLine1PrimaryTx, {0x12, 0, 0xC5}}}, {},
            ckCrossConnectTx, 1},
    };
    for (const Row& r : rows) {
        // Blanks all eight maps on both cards, so that groups from the previous row cannot count
        // in this one.
        for (int m = 0; m < 8; ++m)
            Map(m, 7) = Map(m, 8) = TTSA_Slot_Map{};
        for (const auto& [index, e] : r.Other)
            Map(index, 7)[4] = e;
        // The entries of this view must go into the map that the row's GPI mode shows, otherwise
        // Build would not turn them into cards.
        const int stored = r.Mode == gmAlternate ? miLine1AlternateTx : miLine1PrimaryTx;
        for (const auto& [p, e] : r.Stored)
            Map(stored, 8)[size_t(p)] = e;
        Build(r.Mode);
        // Holds because the entries within a row have different groups, so each becomes a card of
        // its own.
        ASSERT_EQ(master->TransmitHolder().CardCount(), int(r.Stored.size())) << r.What;
        TTSA_Contribution_Card* card = AddPicked(r.Kind, {9});
        ASSERT_TRUE(card) << r.What;
        EXPECT_EQ(card->GroupID, r.Group) << r.What;
        EXPECT_EQ(card->OwnChip(0)->GroupNumber, r.Group) << r.What;
        master.reset();
    }
    // The second row's group 2 is green.
    EXPECT_EQ(*GroupColour(2), Colors::Green);
}

TEST_F(TsaGroupCards, StoredDropAndInsertEntriesComeBackWithTheirGroupAndGpi)
{
    // The GPI sits in the top three bits of the flags: 2 << 5 is 0x40, and together with 0x18 that
    // makes 0x58, the value expected when the chips are encoded again below.
    Map(miLine1AlternateTx)[3] = {0x18 | (2 << 5), 1, 7};
    Map(miLine1AlternateTx)[4] = {0x18 | (2 << 5), 1, 8};
    Map(miLine1AlternateTx)[9] = {0x18, 3, 12}; // another group
    Build(gmAlternate);
    // Cards are formed by group: the two entries of group 1 share one card and the entry of group
    // 3 gets another.
    ASSERT_EQ(master->TransmitHolder().CardCount(), 2);
    auto* one = dynamic_cast<TTSA_Contribution_Drop_And_Insert_Card*>(master->TransmitHolder().CardAt(0));
    auto* three = dynamic_cast<TTSA_Contribution_Drop_And_Insert_Card*>(master->TransmitHolder().CardAt(1));
    ASSERT_TRUE(one && three);
    EXPECT_EQ(picksAsked, 0) << "a stored contribution asks for nothing";
    EXPECT_EQ(one->GroupID, 1);
    // For stored entries the position is the map index and the number is the owner byte, so the
    // free-slot search used for new cards plays no part.
    EXPECT_EQ(Chips(*one), (std::vector<DnIChipView>{{3, 7, 0, 1, 2}, {4, 8, 0, 1, 2}}));
    EXPECT_EQ(one->CardColor, Colors::Red);
    EXPECT_EQ(one->UsageText(), "Using 2 Timeslot(s)");
    ASSERT_TRUE(one->GpiList.Exists);
    EXPECT_EQ(one->GpiList.Text(), "GPI: 3");
    EXPECT_EQ(Entries(*one), (std::vector<Entry>{{0x58, 1, 7}, {0x58, 1, 8}}));
    EXPECT_EQ(Chips(*three), (std::vector<DnIChipView>{{9, 12, 0, 3, 0}}));
    EXPECT_EQ(three->CardColor, Colors::Purple);
    // Loading stored entries must not count as an edit; the flag is set only once a GPI has been
    // chosen below.
    EXPECT_FALSE(master->Changed);

    // "GPI: 3" on the second card gives GPI 2 to its chips only.
    three->GpiList.SelectText("GPI: 3");
    // Selecting the text moves the list alone. The change handler is what copies the choice to the
    // card's chips, so both calls are needed each time.
    three->GpiListChange();
    EXPECT_EQ(Chips(*three), (std::vector<DnIChipView>{{9, 12, 0, 3, 2}}));
    EXPECT_EQ(one->OwnChip(0)->GPI, 2);
    // "GPI: -" is the list's text for GPI 0.
    three->GpiList.SelectText("GPI: -");
    three->GpiListChange();
    EXPECT_EQ(Chips(*three)[0].GPI, 0);
    EXPECT_EQ(Chips(*one)[0].GPI, 2);
    EXPECT_TRUE(master->Changed);

    // The primary set has no GPI list.
    Map(miLine1PrimaryTx)[5] = {0x18, 0, 1};
    // Replaces the master, so the pointers one and three are no longer valid from here on.
    Build(gmPrimary);
    auto* primary = dynamic_cast<TTSA_Contribution_Drop_And_Insert_Card*>(master->TransmitHolder().CardAt(0));
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->GpiList.Exists);
}

// A single blocked cell costs the card all its chips: 17 and 1 are free, yet both cards end up
// empty. The cards still stand in the holder, and the conflict is reported through the master's
// Information text.
TEST_F(TsaGroupCards, StoredEntriesOnAReservedCellAreAConflict)
{
    std::vector<QByteArray> notes;
    Map(miLine1PrimaryTx)[16] = {0x18, 0, 3};
    Map(miLine1PrimaryTx)[17] = {0x18, 0, 4};
    Map(miLine1PrimaryTx)[0] = {0x10, 2, 0xC1};
    Map(miLine1PrimaryTx)[1] = {0x10, 2, 0xC2};
    Build();
    ASSERT_EQ(master->TransmitHolder().CardCount(), 2);
    for (int p = 0; p < 2; ++p) {
        TTSA_Contribution_Card* card = master->TransmitHolder().CardAt(p);
        EXPECT_EQ(card->OwnChipCount(), 0) << p;
    }
    EXPECT_TRUE(master->Information.contains(TTSA_Contribution_Drop_And_Insert_Card::ConflictText));
    EXPECT_TRUE(master->Information.contains(TTSA_Contribution_CrossConnection_Card::ConflictText));
    EXPECT_EQ(QByteArray(TTSA_Contribution_Drop_And_Insert_Card::ConflictText),
        ".:[ Brevanto tried to place timeslots of added D&I card as per stored TSA, but a conflict was found ]:.");
    EXPECT_EQ(QByteArray(TTSA_Contribution_CrossConnection_Card::ConflictText),
        ".:[ Brevanto tried to place timeslots of added cross connect as per stored TSA, but a conflict was found ]:.");
    EXPECT_EQ(picksAsked, 0);
}

// ---- Cross connection ----------------------------------------------------------------

TEST_F(TsaGroupCards, PickedSlotsOfLineTwoEncodeTheirFarEndOwners)
{
    struct Row {
        uint8_t CardType;
        uint8_t Bus;
        uint8_t Flags;
    };
    // Only a master card sees the bus as the chip names it.
    for (const Row& r : {Row{15, 0, 0x10}, Row{7, 0, 0x12}, Row{15, 1, 0x12}, Row{7, 1, 0x10}}) {
        FitE1(8, r.CardType, r.Bus);
        Build();
        auto* card = dynamic_cast<TTSA_Contribution_CrossConnection_Card*>(AddPicked(ckCrossConnectTx, {5, 6, 7}, 2));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->SlotID, 20);
        EXPECT_EQ(card->Caption(), "[ X Retreive ]");
        EXPECT_EQ(Chips(*card), (std::vector<DnIChipView>{{1, 5, 2, 0, 0}, {2, 6, 2, 0, 0}, {3, 7, 2, 0, 0}}));
        EXPECT_EQ(Entries(*card), (std::vector<Entry>{{r.Flags, 0, 229}, {r.Flags, 0, 230}, {r.Flags, 0, 231}}))
            << int(r.CardType) << " bus " << int(r.Bus);
        // The chip follows the configured bus whatever the card type; the type comes in only when
        // the entry is encoded.
        EXPECT_EQ(card->OwnChip(0)->TDMBusB, r.Bus == 1);
        EXPECT_TRUE(card->OwnChip(0)->CrossConnect);
        EXPECT_EQ(card->UsageText(), "Using 3 Timeslot(s)");
        master.reset();
    }
}

// Extra picks are cut off rather than refused: of eleven slots the first nine are kept, so the
// last chip names far-end slot 9.
TEST_F(TsaGroupCards, ACrossConnectionTakesAtMostNineSlots)
{
    auto* card = AddPicked(ckCrossConnectTx, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->OwnChipCount(), 9);
    EXPECT_EQ(Chips(*card).back().Number, 9);
}

TEST_F(TsaGroupCards, StoredCrossConnectionsComeBackWithLineAndFarEndSlot)
{
    Map(miLine1PrimaryTx)[5] = {0x10 | (3 << 5), 2, 0xC3};
    Map(miLine1PrimaryTx)[6] = {0x10 | (3 << 5), 2, 0xE3};
    Map(miLine1PrimaryRx)[8] = {0x10, 4, 0xC9};
    Build();
    ASSERT_EQ(master->TransmitHolder().CardCount(), 1);
    auto* tx = dynamic_cast<TTSA_Contribution_CrossConnection_Card*>(master->TransmitHolder().CardAt(0));
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->CardKind, ckCrossConnectTx);
    EXPECT_EQ(Chips(*tx), (std::vector<DnIChipView>{{5, 3, 1, 2, 3}, {6, 3, 2, 2, 3}}));
    EXPECT_EQ(tx->CardColor, Colors::Green);
    EXPECT_EQ(tx->UsageText(), "Using 2 Timeslot(s)");
    // The chips keep their stored GPI of 3 even though the primary set offers no list to change
    // it.
    EXPECT_FALSE(tx->GpiList.Exists);
    // Encoded again they are the stored entries.
    EXPECT_EQ(Entries(*tx), (std::vector<Entry>{Map(miLine1PrimaryTx)[5], Map(miLine1PrimaryTx)[6]}));

    // The receive side marks the connection and holds no time slots.
    ASSERT_EQ(master->ReceiveHolder().CardCount(), 1);
    auto* rx = dynamic_cast<TTSA_Contribution_CrossConnection_Card*>(master->ReceiveHolder().CardAt(0));
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->SlotID, 30);
    EXPECT_EQ(rx->GroupID, 4);
    EXPECT_EQ(rx->Caption(), "[ X Write ]");
    EXPECT_EQ(rx->UsageText(), "Using 0 Timeslot(s)");
    EXPECT_EQ(rx->OwnChipCount(), 0);
    EXPECT_EQ(rx->CardPicture(), std::string("Cross Connection Icon - Write - 32x32.bmp"));
    EXPECT_EQ(tx->CardPicture(), std::string("Cross Connection Icon - Retreive - 32x32.bmp"));
    EXPECT_EQ(picksAsked, 0);
}

// The card order does not follow the time slots here: the drop-and-insert card at slot 7 is index
// 0, and the cross connection at slot 5 is index 1.
TEST_F(TsaGroupCards, CrossConnectionGpiListSetsItsOwnChipsOnly)
{
    Map(miLine1AlternateTx)[5] = {0x10, 0, 0xC3};
    Map(miLine1AlternateTx)[7] = {0x18, 1, 3};
    Build(gmAlternate);
    auto* xc = dynamic_cast<TTSA_Contribution_CrossConnection_Card*>(master->TransmitHolder().CardAt(1));
    auto* dni = dynamic_cast<TTSA_Contribution_Drop_And_Insert_Card*>(master->TransmitHolder().CardAt(0));
    ASSERT_TRUE(xc && dni);
    ASSERT_TRUE(xc->GpiList.Exists);
    // Eight texts for the values 0 to 7, so "GPI: 8" below is stored as 7.
    EXPECT_EQ(xc->GpiList.Items.size(), 8);
    xc->GpiList.SelectText("GPI: 8");
    xc->GpiListChange();
    EXPECT_EQ(xc->OwnChip(0)->GPI, 7);
    EXPECT_EQ(dni->OwnChip(0)->GPI, 0);
    EXPECT_TRUE(master->Changed);
}

TEST_F(TsaGroupCards, TheSelectionOffersCrossConnectionsOnlyBetweenTwoE1T1Cards)
{
    Build();
    TTSA_Contribution_Selection s;
    s.Unit = &unit;
    s.Holder = &master->TransmitHolder();
    s.HolderMode = cmTransmit;
    ASSERT_TRUE(s.FillTree());
    // NodeOfKind gives a negative index when the kind is not offered, so the sign alone answers
    // the question.
    EXPECT_GE(s.NodeOfKind(ckDropAndInsert), 0);
    const int cross = s.NodeOfKind(ckCrossConnectTx);
    ASSERT_GE(cross, 0);
    EXPECT_EQ(s.Nodes()[size_t(cross)].Text, "Cross Connection Retreive");
    EXPECT_EQ(s.Nodes()[size_t(s.Nodes()[size_t(cross)].Parent)].Text, "Cross Connection");
    // Never on the receive row.
    s.Holder = &master->ReceiveHolder();
    s.HolderMode = cmReceive;
    // The tree has to be filled again after each change of holder, mode or fitted cards, since the
    // nodes describe the state at the time of the call.
    s.FillTree();
    EXPECT_LT(s.NodeOfKind(ckDropAndInsert), 0);
    EXPECT_LT(s.NodeOfKind(ckCrossConnectTx), 0);
    // Slot 7 without an E1/T1 card: no cross connection.
    unit.Model().CardStatus(7).Present = 0;
    unit.Model().CardStatus(7).CardType = 0;
    s.Holder = &master->TransmitHolder();
    s.HolderMode = cmTransmit;
    ASSERT_FALSE(master->TransmitHolder().BothTransportsAreE1T1());
    s.FillTree();
    EXPECT_LT(s.NodeOfKind(ckCrossConnectTx), 0);
    // Drop-and-insert takes its slots from the opposite line of the same card, so it does not need
    // a second E1/T1 card.
    EXPECT_GE(s.NodeOfKind(ckDropAndInsert), 0);
}

} // namespace
