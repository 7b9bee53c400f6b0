// The voice, aux data, X.21 and in-band cards of the time-slot editor and
// the contribution selection, without widgets: their chips from the
// stored maps, their operator actions, the timers that follow the twin
// card on the manual clock, and what the selection offers a row.
#include "Kova_Test_Support.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Rack_Fixture.h"
#include "Unit_Test_Support.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Aux_Card.h"
#include "kova/tsa/TSA_Contribution_Selection.h"
#include "kova/tsa/TSA_InBand_Card.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Voice_Card.h"
#include "kova/tsa/TSA_X21_Card.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

// A copy of the chip values that the tests compare, so that a whole row can be checked against a
// literal list in one expectation. The copies also stay valid after the card moves or drops its
// chips.
struct CardChipView {
    int Position = 0;
    int Number = 0;
    int Channel = -1; // only when the chip identifies its channel
    int GPI = 0;
    // The defaulted comparison covers each field, so a field added later takes part in the
    // expectations at once.
    bool operator==(const CardChipView&) const = default;
};
// Lets a failed expectation print readable chips. It has to stay in the namespace of CardChipView,
// where GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& os, const CardChipView& c)
{
    return os << "{at " << c.Position << " #" << c.Number << " ch " << c.Channel << " gpi " << c.GPI << "}";
}

// The GPI sits in the top three bits of the first byte, so it must stay within 0 to 7. The owner
// is 18 * (card slot - 1) + channel: slot 3's channel C is 36 + 2 = 38.
TTSA_Slot_Entry Voice(int owner, int gpi = 0) { return {uint8_t(InUseBit | (gpi << 5)), 0x40, uint8_t(owner)}; }

// A rack with an E1 card in slot 8 on bus A, the manual clock and fresh
// program settings (slot 0 and 16 reserved).
class TsaCards : public TTsaRackTest<platform::ScopedManualClock> {
protected:
    // The type goes both into the configuration and to Fit, so the two agree. Bus 0 is the E1
    // card's bus and 1 the other one.
    void FitVoice(int slot, uint8_t type = 23, uint8_t bus = 0)
    {
        TKova_Voice_Configuration v;
        v.CardType = type;
        v.Bus = {true, bus};
        Fit(slot, v, type);
    }
    // With onBus false the card is still fitted in its slot but takes no part on the bus, whatever
    // the bus number says.
    void FitAux(int slot, uint8_t type, bool onBus = true, uint8_t bus = 0)
    {
        TKova_Aux_Configuration a;
        a.CardType = type;
        a.Bus = {onBus, bus};
        Fit(slot, a, type);
    }
    // Replaces the master, so card pointers taken from an earlier one must not be used afterwards.
    // The GPI mode and the time-slot-16 flag are set before the inner Build because it picks the
    // maps and places the reservation chips by them.
    TTSA_Master& Build(TTsaGpiMode mode = gmPrimary, bool reserveTimeSlot16 = true)
    {
        master = std::make_unique<TTSA_Master>();
        master->GpiMode = mode;
        // A global setting, written on each call so that a false from an earlier build does not
        // carry over.
        ReserveTimeSlot16 = reserveTimeSlot16;
        EXPECT_TRUE(master->Build(&unit, 8));
        return *master;
    }
    // Builds a primary-map master when there is none, so a test of the alternate map has to call
    // Build first. A refused card or one of another class comes back as null after a non-fatal
    // failure, hence the ASSERT in the callers that go on to use the card.
    template <class Card> Card* Add(uint8_t kind, TTSA_Contribution_Mode mode = cmTransmit)
    {
        if (!master)
            Build();
        auto* card = dynamic_cast<Card*>(master->HolderFor(mode).AddCard(kind, -1));
        EXPECT_NE(card, nullptr) << int(kind);
        return card;
    }
    // Gives null both for an empty position and for a card of another class. A master must already
    // exist.
    template <class Card> Card* At(TTSA_Contribution_Mode mode, int position)
    {
        return dynamic_cast<Card*>(master->HolderFor(mode).CardAt(position));
    }
    // A card's chips on its row by chip index.
    std::vector<CardChipView> Chips(const TTSA_Contribution_Card& card) const
    {
        std::vector<CardChipView> out;
        // Walks the 32 possible chip indices and skips the gaps. The result is therefore ordered
        // by chip index, not by position on the line.
        for (int i = 0; i < 32; ++i)
            if (const TTSA_Chip* c = card.OwnChip(i))
                out.push_back({c->Position, c->SlotIdentificationNumber, c->IdentifyChannels ? c->ChannelID : -1, c->GPI});
        return out;
    }
    // For checks of placement alone, where the chip numbers do not matter.
    static std::vector<int> Positions(const std::vector<CardChipView>& chips)
    {
        std::vector<int> out;
        for (const CardChipView& c : chips)
            out.push_back(c.Position);
        return out;
    }
    // For checks of which channels or groups have a chip, wherever the chips were placed.
    static std::vector<int> Numbers(const std::vector<CardChipView>& chips)
    {
        std::vector<int> out;
        for (const CardChipView& c : chips)
            out.push_back(c.Number);
        return out;
    }
    // Both timers of the X.21 and aux cards run on the tick source.
    void Tick(quint64 ms) { clock.Advance(ms); }
};

// ---- Voice -----------------------------------------------------------------------

TEST_F(TsaCards, VoiceChipsComeBackFromTheStoredMap)
{
    struct Row {
        const char* What;
        std::vector<std::pair<int, TTSA_Slot_Entry>> Stored; // position, entry (card slot 3: owners 36-53)
        std::vector<CardChipView> Chips;
        std::array<bool, 4> Enabled;
        QByteArray Count;
    };
    // Card slot 3 owns 36 to 53, so owner 39 is channel D, while 35 belongs to slot 2 and 54 to
    // slot 4. A stored map with just some of the channels leaves the others switched off; an empty
    // one gives a card with all four on.
    const Row rows[] = {
        {"four channels", {{3, Voice(36)}, {7, Voice(37)}, {9, Voice(38)}, {12, Voice(39)}},
            {{3, 0, 0}, {7, 1, 1}, {9, 2, 2}, {12, 3, 3}}, {true, true, true, true}, "[4 TSA's]"},
        {"only channel C", {{5, Voice(38)}}, {{5, 2, 2}}, {false, false, true, false}, "[1 TSA's]"},
        {"aux, X.21 and other slots' entries are not the card's",
            {{4, {0x11, 0, 36}}, {6, {0x19, 0, 36}}, {8, Voice(54)}, {9, Voice(35)}, {10, Voice(39)}},
            {{10, 3, 3}}, {false, false, false, true}, "[1 TSA's]"},
        {"nothing stored: fresh chips at the lowest free positions", {}, {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}},
            {true, true, true, true}, "[4 TSA's]"},
    };
    FitVoice(3);
    for (const Row& r : rows) {
        // The unit and its maps live on from row to row, so the entries of the previous row have
        // to be wiped.
        Map(miLine1PrimaryTx) = TTSA_Slot_Map{};
        for (const auto& [p, e] : r.Stored)
            Map(miLine1PrimaryTx)[size_t(p)] = e;
        Build();
        // The build makes the card from stored entries; with none the operator adds it.
        auto* card = r.Stored.empty() ? Add<TTSA_Contribution_Voice_Card>(83)
                                      : At<TTSA_Contribution_Voice_Card>(cmTransmit, 0);
        // Kind 83 is the voice card of slot 3, just as 85 is that of slot 5 in the selection
        // tests.
        ASSERT_TRUE(card) << r.What;
        EXPECT_EQ(master->TransmitHolder().CardCount(), 1) << r.What;
        EXPECT_EQ(Chips(*card), r.Chips) << r.What;
        EXPECT_EQ(card->ChannelEnabled, r.Enabled) << r.What;
        EXPECT_EQ(card->RequiredSlots(), int(r.Chips.size())) << r.What;
        EXPECT_EQ(card->CountLabel(), r.Count) << r.What;
        EXPECT_FALSE(card->GpiList.Exists) << "only the alternate map's transmit card has one";
        // Reads as an implication: a chip that names slot 3 must belong to kind 83. Reservation
        // chips and those of other slots pass.
        for (const TTSA_Chip* chip : master->Transport().Chips(mTransmit))
            EXPECT_TRUE(chip->SlotID != 3 || chip->OwnerKind == 83);
        master.reset();
    }
}

TEST_F(TsaCards, VoiceChannelSwitchesPlaceFreshChipsAndGpiRenumbersInPlace)
{
    FitVoice(2);
    // The first three channels go to 10, 12 and 14. The fourth would fall on 16, which is
    // reserved, so it is stored at 18 to avoid a conflict.
    for (int c = 0; c < 4; ++c)
        Map(miLine1AlternateTx)[size_t(c < 3 ? 10 + 2 * c : 18)] = Voice(18 + c, 1);
    // The receive row has its own stored map. A single channel A entry there gives a receive card
    // with one chip.
    Map(miLine1AlternateRx)[20] = Voice(18);
    Build(gmAlternate);
    ASSERT_EQ(master->TransmitHolder().CardCount(), 1) << "the build makes the voice card";
    auto* card = At<TTSA_Contribution_Voice_Card>(cmTransmit, 0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->GpiList.Exists);
    EXPECT_EQ(card->GpiList.Items.front(), "GPI: -");
    EXPECT_EQ(card->GpiList.Items.back(), "GPI: 8");
    // The stored GPI is 1, and the list shows values above 0 one higher.
    EXPECT_EQ(card->GpiList.Text(), "GPI: 2");
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{10, 12, 14, 18}));

    // A GPI change numbers the chips again where they stand.
    card->GpiList.Select(4);
    // Select only moves the list's choice; this call applies it to the chips, as the editor does
    // when the operator changes the list.
    card->GpiListChange();
    EXPECT_EQ(Chips(*card), (std::vector<CardChipView>{{10, 0, 0, 4}, {12, 1, 1, 4}, {14, 2, 2, 4}, {18, 3, 3, 4}}));
    EXPECT_TRUE(master->Changed);

    // Switching channel B off places three fresh chips at the lowest free positions.
    card->DisableChannelClick(1);
    // The old places 10, 14 and 18 are not kept. The chips keep their channel numbers 0, 2 and 3,
    // so channel B leaves a gap in the numbers but none on the line, and the GPI 4 is carried
    // over.
    EXPECT_EQ(Chips(*card), (std::vector<CardChipView>{{1, 0, 0, 4}, {2, 2, 2, 4}, {3, 3, 3, 4}}));
    EXPECT_EQ(card->CountLabel(), "[3 TSA's]");
    card->EnableChannelClick(1);
    EXPECT_EQ(Numbers(Chips(*card)), (std::vector<int>{0, 1, 2, 3}));

    // The receive card has no GPI list; its chips keep GPI 0.
    auto* rx = At<TTSA_Contribution_Voice_Card>(cmReceive, 0);
    ASSERT_TRUE(rx);
    EXPECT_FALSE(rx->GpiList.Exists);
    EXPECT_EQ(Chips(*rx), (std::vector<CardChipView>{{20, 0, 0, 0}}));
    // Encoding a voice chip gives the stored entry back (feature 20: the channel marker).
    TTSA_Encode_Context context;
    // The marker 0x40 in the entry's second byte goes with this feature, so it has to be on for
    // the comparison with Voice(18).
    context.Feature20 = true;
    TTSA_Slot_Entry entry;
    EncodeMapEntry(*rx->OwnChip(0), context, entry);
    EXPECT_EQ(entry, Voice(18));
}

// One stored chip that cannot be placed makes the card give up its stored layout as a whole.
// Channel B at 17 hits nothing, yet it moves too, and channels C and D, which were not stored,
// come up switched on.
TEST_F(TsaCards, AVoiceConflictPlacesFreshChipsWithTheCardNote)
{
    FitVoice(1);
    Map(miLine1PrimaryTx)[16] = Voice(0); // on the time-slot-16 reservation
    Map(miLine1PrimaryTx)[17] = Voice(1);
    // Made by hand and not through the fixture's Build, because OnNote has to be connected before
    // the build that raises the note.
    master = std::make_unique<TTSA_Master>();
    QByteArrayList notes;
    // The callback holds a reference to a local list while the master belongs to the fixture, so
    // it must not be called once the test body has ended.
    master->OnNote = [&notes](const QByteArray& text) { notes << text; };
    ASSERT_TRUE(master->Build(&unit, 8));
    auto* card = At<TTSA_Contribution_Voice_Card>(cmTransmit, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(notes, QByteArrayList{TTSA_Contribution_Card::ConflictText});
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(card->ChannelEnabled, (std::array<bool, 4>{true, true, true, true}));
    // The card's chips go with it; the reservation stays.
    master->TransmitHolder().SelectCardAt(0);
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    // Of 32 time slots, 0 and 16 are reserved, which leaves 30 free.
    EXPECT_EQ(master->Transport().CountFreeTimeSlots(mTransmit), 30);
}

// ---- Aux data ------------------------------------------------------------------------

TEST_F(TsaCards, AuxGroupsFollowKindModeAndSwitches)
{
    struct Row {
        uint8_t Kind, Mode;
        std::array<bool, 5> Enabled;
        std::vector<int> Groups; // the chips' numbers
    };
    // A group gets a chip when its switch is on and the kind and mode carry it. Kind 62 in mode 1
    // with groups 1 to 4 on yields just {1}, and kind 61 in mode 1 with all five on yields {0}.
    // Chips are numbered by group, so switched-off groups leave gaps, as in {0, 2, 4}.
    const Row rows[] = {
        {62, 2, {true, false, true, false, true}, {0, 2, 4}},
        {62, 2, {true, true, true, true, true}, {0, 1, 2, 3, 4}},
        {62, 0, {true, true, false, false, false}, {0, 1}},
        {62, 1, {false, true, true, true, true}, {1}},
        {61, 0, {true, false, false, false, false}, {0}},
        {61, 0, {false, false, false, false, false}, {}},
        {61, 2, {true, true, false, true, true}, {0, 1}},
        {61, 1, {true, true, true, true, true}, {0}},
    };
    FitAux(4, 11);
    // Feature 43 adds "Enhanced", mode 2, to the mode list, while feature 21 adds "J.41", mode 1.
    // The rows set the mode directly in the E1 settings.
    unit.SetFeature(8, 43);
    for (const Row& r : rows) {
        // Set before the card is added, since its first chips already depend on the mode.
        e1t1::SetAuxMode(E1(), r.Mode);
        Build();
        auto* card = Add<TTSA_Contribution_Aux_Card>(r.Kind);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->SlotID, 4) << "the aux card's slot";
        // A new card starts with its five switches on, so only the unwanted groups are clicked
        // off.
        for (int k = 0; k < 5; ++k)
            if (!r.Enabled[size_t(k)])
                card->DisableChannelClick(k);
        EXPECT_EQ(Numbers(Chips(*card)), r.Groups) << int(r.Kind) << " mode " << int(r.Mode);
        EXPECT_EQ(card->RequiredSlots(), int(r.Groups.size()));
        EXPECT_EQ(card->Caption(), "Using " + QByteArray::number(r.Groups.size()) + " Timeslots   Slot: 4");
        for (const TTSA_Chip* chip : master->Transport().Chips(mTransmit))
            if (chip->OwnerKind == r.Kind) {
                EXPECT_EQ(chip->SlotColor, (TTSA_Color{128, 128, 128}));
                // The two flags exclude each other: mode 1 sets the first, mode 2 the second, and
                // mode 0 neither.
                EXPECT_EQ(chip->J41AuxTimeSlot, r.Mode == 1);
                EXPECT_EQ(chip->EnhancedAuxModeTimeslot, r.Mode == 2);
            }
        master.reset();
    }
}

TEST_F(TsaCards, AJ41AuxSlotTakesTimeSlot16AndGivesTheReservationBack)
{
    FitAux(2, 19);
    unit.SetFeature(8, 21);
    // With the time-slot-16 flag set as well, a plain reservation stands at
    // 16 beside the "J.41" one: the J.41 aux slot takes 16 all the same.
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain and J.41 reservations" : "only the J.41 reservation");
        // The end of the first pass stores a J.41 slot here, which would otherwise make the second
        // build create the card itself.
        Map(miLine1PrimaryTx)[16] = {};
        e1t1::SetTS16Use(E1(), 1, 1);
        e1t1::SetAuxMode(E1(), 1);
        Build(gmPrimary, plain);
        // The reservation chips at 16 of the transmit row: {plain, J.41}.
        const auto at16 = [this] {
            // Counts reservation chips only. An aux chip at 16 is not reserved, so {0, 0} means
            // that both kinds of reservation have given way.
            std::pair<int, int> count;
            for (const TTSA_Chip* chip : master->Transport().Chips(mTransmit))
                if (chip->Position == 16 && chip->Reserved)
                    ++(chip->J41Reserved ? count.second : count.first);
            return count;
        };
        // The J.41 reservation stands in both passes, while the plain one follows the flag given
        // to Build.
        const std::pair<int, int> built{plain ? 1 : 0, 1};
        ASSERT_EQ(at16(), built);
        auto* card = Add<TTSA_Contribution_Aux_Card>(ckAux5Channel);
        ASSERT_TRUE(card);
        EXPECT_EQ(Chips(*card), (std::vector<CardChipView>{{16, 0, -1, 0}}));
        EXPECT_EQ(at16(), (std::pair<int, int>{0, 0}));
        TTSA_Slot_Entry entry;
        EncodeMapEntry(*card->OwnChip(0), TTSA_Encode_Context{}, entry);
        // The second byte 0x80 tells a J.41 aux slot from a normal one, which is stored as {0x11,
        // 0, 0}. The same bytes are put into the map below to test the way back.
        EXPECT_EQ(entry, (TTSA_Slot_Entry{0x11, 0x80, 0}));
        ASSERT_TRUE(card->ModeList.Exists);
        EXPECT_EQ(card->ModeList.Items, (QByteArrayList{"Normal", "J.41"}));
        EXPECT_EQ(card->ModeList.Text(), "J.41");

        // Normal mode: the aux slot leaves 16 and the grey reservations come back.
        card->ModeList.SelectText("Normal");
        card->ModeListChange();
        // The choice is written to the E1 settings and not just kept in the card, so the test has
        // to set mode 1 again before it reverts.
        EXPECT_EQ(e1t1::AuxMode(E1()), 0);
        EXPECT_EQ(at16(), built);
        EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{1}));
        EXPECT_TRUE(master->Changed);

        // The stored J.41 slot comes back at 16 in place of the reservations.
        Map(miLine1PrimaryTx)[16] = {0x11, 0x80, 0};
        e1t1::SetAuxMode(E1(), 1);
        // Revert makes the cards anew from the stored map, so the pointer in card is stale from
        // here until it is fetched again.
        master->Revert();
        ASSERT_TRUE(master->TransmitHolder().HasCardOfKind(ckAux5Channel));
        card = At<TTSA_Contribution_Aux_Card>(cmTransmit, 0);
        EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{16}));
        EXPECT_EQ(at16(), (std::pair<int, int>{0, 0}));
        // Removing the card puts the reservations back.
        master->TransmitHolder().SelectCardAt(0);
        master->TransmitHolder().RemoveCardButtonClick();
        EXPECT_EQ(at16(), built);
    }
}

// The mode belongs to the transmit card while both twins exist. The receive card is not told of a
// change but compares the mode with KnownAuxMode when its timer fires, so for up to 150 ms the two
// rows may need different numbers of slots.
TEST_F(TsaCards, TheReceiveTwinFollowsTheModeWithin150Ms)
{
    FitAux(3, 11);
    unit.SetFeature(8, 43);
    unit.SetFeature(8, 21);
    Map(miLine1PrimaryTx)[5] = {0x11, 0, 0};
    // Has to be set before Build, as it makes the stored aux entry come back on a ten-channel card
    // and not on a five-channel one.
    E1().TenChannelAux = true;
    Build();
    auto* tx = At<TTSA_Contribution_Aux_Card>(cmTransmit, 0);
    ASSERT_TRUE(tx);
    // One entry was stored, so the card has one chip, fewer than the two slots a fresh ten-channel
    // card takes in Normal mode.
    EXPECT_EQ(Positions(Chips(*tx)), (std::vector<int>{5}));
    // The operator adds the receive twin.
    auto* rx = Add<TTSA_Contribution_Aux_Card>(ckAux10Channel, cmReceive);
    ASSERT_TRUE(rx);
    EXPECT_EQ(tx->CardKind, ckAux10Channel);
    EXPECT_EQ(rx->SlotID, 3);
    EXPECT_TRUE(tx->AllowModeChange());
    EXPECT_FALSE(rx->AllowModeChange()) << "the transmit twin owns the mode";
    EXPECT_FALSE(rx->ModeList.Exists);
    EXPECT_EQ(tx->ModeList.Items, (QByteArrayList{"Normal", "J.41", "Enhanced"}));
    EXPECT_EQ(Positions(Chips(*rx)), (std::vector<int>{1, 2}));

    tx->ModeList.SelectText("Enhanced");
    tx->ModeListChange();
    EXPECT_TRUE(tx->ChannelButtonsShown());
    EXPECT_EQ(tx->RequiredSlots(), 5);
    Tick(149);
    // Advancing the clock fires nothing by itself. Check reports whether the period is over, so
    // 149 ms gives false and one more gives true.
    EXPECT_FALSE(rx->ModeTimer().Check());
    EXPECT_EQ(rx->RequiredSlots(), 2);
    Tick(1);
    EXPECT_TRUE(rx->ModeTimer().Check());
    EXPECT_EQ(Numbers(Chips(*rx)), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rx->KnownAuxMode, 2);

    // Without its twin the receive card owns the mode itself.
    master->TransmitHolder().SelectCardAt(0);
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    // The removal alone hands over the mode and its list, before the clock moves on.
    EXPECT_TRUE(rx->AllowModeChange());
    EXPECT_TRUE(rx->ModeList.Exists);
    EXPECT_EQ(rx->ModeList.Text(), "Enhanced");
    Tick(150);
    // The timer goes on running without the twin, but it finds the known mode unchanged and leaves
    // the chips alone.
    EXPECT_TRUE(rx->ModeTimer().Check());
    EXPECT_EQ(rx->RequiredSlots(), 5) << "nothing changed the mode";
}

// Slot number 0 stands for no matching aux card, and the caption then leaves out the slot. This is
// no conflict: stored chips return without a note, and a new card still claims its time slot.
TEST_F(TsaCards, AuxWithoutAnOnBusAuxCardStillClaimsItsSlots)
{
    struct Row {
        const char* What;
        bool OnBus;
        uint8_t Bus;
    };
    for (const Row& r : {Row{"off the bus", false, 0}, Row{"on the other bus", true, 1}}) {
        FitAux(5, 19, r.OnBus, r.Bus);
        Map(miLine1PrimaryTx)[4] = {0x11, 0, 0};
        Build();
        // The stored aux slot comes back on a card without a slot number.
        auto* card = At<TTSA_Contribution_Aux_Card>(cmTransmit, 0);
        ASSERT_TRUE(card) << r.What;
        EXPECT_EQ(card->SlotID, 0) << r.What;
        EXPECT_EQ(Positions(Chips(*card)), std::vector<int>{4}) << r.What;
        EXPECT_EQ(card->Caption(), "Using 1 Timeslots") << r.What;
        EXPECT_TRUE(master->Information.isEmpty()) << r.What;
        // The receive row's card, asked for, takes a fresh slot.
        auto* rx = Add<TTSA_Contribution_Aux_Card>(ckAux5Channel, cmReceive);
        ASSERT_TRUE(rx);
        EXPECT_EQ(rx->SlotID, 0);
        EXPECT_EQ(rx->RequiredSlots(), 1);
        // The 30 slots left by the reservations, less the one this card has claimed.
        EXPECT_EQ(master->Transport().CountFreeTimeSlots(mReceive), 29) << r.What;
        master.reset();
    }
}

TEST_F(TsaCards, AlternateAuxGpiComesBackIntoItsList)
{
    FitAux(1, 20);
    // GPI 3 moved up by five bits is 0x60, so the first byte becomes 0x71.
    Map(miLine1AlternateTx)[7] = {uint8_t(0x11 | (3 << 5)), 0, 0};
    Build(gmAlternate);
    auto* card = At<TTSA_Contribution_Aux_Card>(cmTransmit, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->GpiList.Text(), "GPI: 4");
    EXPECT_EQ(Chips(*card), (std::vector<CardChipView>{{7, 0, -1, 3}}));
    EXPECT_FALSE(card->ModeList.Exists) << "neither feature 21 nor 43";
    EXPECT_FALSE(card->ChannelButtonsShown());
    card->GpiList.Select(6);
    card->GpiListChange();
    // The list index is the GPI value itself, so index 6 gives GPI 6.
    EXPECT_EQ(card->OwnChip(0)->GPI, 6);
}

// ---- X.21 ----------------------------------------------------------------------------

TEST_F(TsaCards, X21RateListHolds32RatesUpTo2048)
{
    // Item i stands for (i + 1) * 64 kbit/s and needs i + 1 time slots: index 5 is 384 kbit/s in
    // six slots.
    const QByteArrayList items = TTSA_Contribution_X21_Over_IP::RateItems();
    ASSERT_EQ(items.size(), 32);
    EXPECT_EQ(items[0], "64 Kbps");
    EXPECT_EQ(items[5], "384 Kbps");
    EXPECT_EQ(items[15], "1024 Kbps");
    EXPECT_EQ(items[31], "2048 Kbps");
}

// Both rows share one rate index in the E1 settings. The transmit card changes it, and the receive
// card picks it up when its follow timer fires; only the twin's removal makes the receive card act
// at once.
TEST_F(TsaCards, TheX21RateSetsBothRowsAndTheReceiveCardFollows)
{
    e1t1::SetX21RateIndex(E1(), 5);
    Build();
    auto* tx = Add<TTSA_Contribution_X21_Over_IP>(ckX21OverIP, cmTransmit);
    auto* rx = Add<TTSA_Contribution_X21_Over_IP>(ckX21OverIP, cmReceive);
    ASSERT_TRUE(tx && rx);
    EXPECT_EQ(tx->RateList.Text(), "384 Kbps");
    EXPECT_EQ(tx->RequiredSlots(), 6);
    EXPECT_EQ(Positions(Chips(*tx)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tx->UsageLabel(), "[ Using 6 TS's]");
    EXPECT_FALSE(rx->RateList.Exists);
    Tick(150);
    // Firing starts a new period of 150 ms, from which the 100 and 50 ms steps further down are
    // counted.
    EXPECT_TRUE(rx->FollowTimer().Check());
    EXPECT_EQ(rx->RequiredSlots(), 6);
    EXPECT_EQ(Chips(*rx).size(), 6u);

    // 2048 kbit/s: the list keeps it; both rows claim what is free.
    tx->RateList.SelectText("2048 Kbps");
    tx->RateListChange();
    EXPECT_EQ(e1t1::X21RateIndex(E1()), 31u);
    EXPECT_TRUE(master->Changed);
    // The need may exceed what the line can give: 32 slots are asked for, but with 0 and 16
    // reserved the card gets 30 chips. RequiredSlots therefore must not be taken for the number of
    // chips.
    EXPECT_EQ(tx->RequiredSlots(), 32);
    EXPECT_EQ(Chips(*tx).size(), 30u);
    Tick(100);
    EXPECT_FALSE(rx->FollowTimer().Check());
    Tick(50);
    EXPECT_TRUE(rx->FollowTimer().Check());
    EXPECT_EQ(rx->RequiredSlots(), 32);
    EXPECT_EQ(Chips(*rx).size(), 30u);
    EXPECT_EQ(master->Transport().CountFreeTimeSlots(mReceive), 0);

    // Lowering the rate keeps the first chips where they stand.
    const std::vector<int> before = Positions(Chips(*tx));
    tx->RateList.Select(1);
    tx->RateListChange();
    // Index 1 needs two slots, so the card drops its surplus chips from the end and does not place
    // new ones.
    EXPECT_EQ(Positions(Chips(*tx)), (std::vector<int>{before[0], before[1]}));

    // The receive card's twin goes: it stops following and owns the rate.
    master->TransmitHolder().SelectCardAt(0);
    ASSERT_TRUE(master->TransmitHolder().RemoveCardButtonClick());
    EXPECT_TRUE(rx->AllowModeChange());
    EXPECT_FALSE(rx->FollowTimer().IsActive());
    EXPECT_EQ(rx->RateList.Text(), "128 Kbps");
    // The clock has not moved since the rate was lowered, so the receive card still stood at 32.
    // The removal itself made it take over the new rate.
    EXPECT_EQ(rx->RequiredSlots(), 2);
}

TEST_F(TsaCards, StoredX21ChipsComeBackOrGiveTheNote)
{
    // Index 2 needs three slots, which matches the three entries stored next.
    e1t1::SetX21RateIndex(E1(), 2);
    for (int p : {20, 21, 22})
        Map(miLine1AlternateTx)[size_t(p)] = {uint8_t(0x14 | (2 << 5)), 0, 0};
    Build(gmAlternate);
    auto* tx = At<TTSA_Contribution_X21_Over_IP>(cmTransmit, 0);
    ASSERT_TRUE(tx);
    // X.21 chips carry no number or channel of their own, so the three differ in position only.
    EXPECT_EQ(Chips(*tx), (std::vector<CardChipView>{{20, 0, -1, 2}, {21, 0, -1, 2}, {22, 0, -1, 2}}));
    EXPECT_EQ(tx->GpiList.Text(), "GPI: 3");
    EXPECT_TRUE(master->Information.isEmpty());
    // A second X.21 card on the same row collides with the first: the note, fresh chips.
    auto* again = dynamic_cast<TTSA_Contribution_X21_Over_IP*>(master->TransmitHolder().AddCard(ckX21OverIP, -1));
    ASSERT_TRUE(again);
    EXPECT_EQ(master->Information, QByteArrayList{TTSA_Contribution_Card::ConflictText});
    // The second card reads the same stored entries and finds 20 to 22 taken by the first, so it
    // falls back to the lowest free positions.
    EXPECT_EQ(Positions(Chips(*again)), (std::vector<int>{1, 2, 3}));
}

// ---- In-band -------------------------------------------------------------------------

TEST_F(TsaCards, InBandCardsTakeOneSlotFromTheLineOnePrimaryMap)
{
    struct Row {
        uint8_t Kind;
        TTSA_Contribution_Mode Mode;
        int Stored;   // position of the stored entry in the direction's map, -1 none
        int Position; // where the chip goes
        QByteArray Caption;
    };
    // Kinds 7 and 8 belong to the transmit direction and 9 and 10 to the receive one. In the last
    // row, kind 9 is put on the transmit row: the entry stored at 12 is not taken up, and the chip
    // goes to the lowest free position, 1.
    const Row rows[] = {
        {7, cmTransmit, 23, 23, "[ InBand Next Tx ]"},
        {8, cmTransmit, -1, 1, "[ InBand Prev Tx ]"},
        {9, cmReceive, 30, 30, "[ InBand Next Rx ]"},
        {10, cmReceive, 3, 3, "[ InBand Prev Rx ]"},
        {9, cmTransmit, 12, 1, "[ InBand Next Rx ]"}, // a receive kind on the transmit row stays put
    };
    for (const Row& r : rows) {
        // All eight maps are wiped, because the rows store into both directions and the unit is
        // shared between them.
        for (int m = 0; m < 8; ++m)
            Map(m) = TTSA_Slot_Map{};
        if (r.Stored >= 0)
            Map(r.Mode == cmTransmit ? miLine1PrimaryTx : miLine1PrimaryRx)[size_t(r.Stored)]
                = {TTSA_Contribution_InBand_Card::EntryFlags(r.Kind), 0, 0};
        master = std::make_unique<TTSA_Master>();
        ASSERT_TRUE(master->Build(&unit, 8));
        // A stored in-band entry does not bring its card back by itself, unlike voice, aux and
        // X.21 entries. The card finds the entry when it is added.
        EXPECT_EQ(master->TransmitHolder().CardCount() + master->ReceiveHolder().CardCount(), 0)
            << "the build never makes in-band cards";
        auto* card = Add<TTSA_Contribution_InBand_Card>(r.Kind, r.Mode);
        ASSERT_TRUE(card);
        // An in-band link has no chassis slot, so the kind takes the place of the slot number.
        EXPECT_EQ(card->SlotID, r.Kind);
        EXPECT_EQ(card->RequiredSlots(), 1);
        EXPECT_EQ(card->Caption(), r.Caption);
        EXPECT_EQ(Positions(Chips(*card)), std::vector<int>{r.Position}) << int(r.Kind);
        TTSA_Slot_Entry entry;
        EncodeMapEntry(*card->OwnChip(0), TTSA_Encode_Context{}, entry);
        // The kind shows in the first byte alone, so the entry written equals the one the row
        // stored.
        EXPECT_EQ(entry, (TTSA_Slot_Entry{TTSA_Contribution_InBand_Card::EntryFlags(r.Kind), 0, 0}));
        master.reset();
    }
}

// ---- The selection ------------------------------------------------------------------

class TsaSelection : public TsaCards {
protected:
    // Type 1 is an encoder, 2 a decoder, and 3 and 6 are duplex cards. The type and the bus decide
    // what is offered; the algorithm and bandwidth are fixed fillers for these tests.
    void FitCodec(int slot, uint8_t type, uint8_t bus = 0)
    {
        TKova_Codec_Configuration c;
        c.CardType = type;
        c.Algorithm = 1;
        c.BandwidthMode = 13;
        c.Bus = {true, bus};
        Fit(slot, c, type);
    }
    // The selection points at a holder inside the current master, so it must not be used after the
    // master is replaced or reset. Its tree is empty of choices until the test calls FillTree.
    TTSA_Contribution_Selection Selection(TTSA_Contribution_Mode mode)
    {
        if (!master)
            Build(gmPrimary);
        TTSA_Contribution_Selection s;
        s.Unit = &unit;
        s.Holder = &master->HolderFor(mode);
        s.HolderMode = mode;
        // Taken from the master so that the selection and the row agree on the map; the aux card
        // is offered on the primary map only.
        s.GpiMode = master->GpiMode;
        return s;
    }
};

TEST_F(TsaSelection, EachRowIsOfferedWhatTheChassisCarriesOnItsBus)
{
    FitCodec(1, 3);
    FitCodec(2, 1, 1); // an encoder on the other bus
    FitCodec(3, 1);
    FitCodec(4, 2);
    FitVoice(5, 24, 1); // voice cards whatever their bus
    FitAux(6, 11);
    struct Row {
        TTsaGpiMode Gpi;
        TTSA_Contribution_Mode Mode;
        QByteArrayList Offered;
    };
    // Card 2 is missing from each list because it sits on the other bus. Duplex and voice cards go
    // to both directions, encoders and drop-and-insert to transmit, decoders to receive. The
    // alternate map offers no aux card, though a stored aux entry there still brings its card
    // back.
    const Row rows[] = {
        {gmPrimary, cmTransmit,
            {"[Card 1] : Digitial Duplex", "[Card 3] : Digitial Encoder", "Drop & Insert",
                "[Card 5] : 2 Wire Voice FXS", "X.21 Interface", "Aux 10 Channel"}},
        {gmPrimary, cmReceive,
            {"[Card 1] : Digitial Duplex", "[Card 4] : Digitial Decoder", "[Card 5] : 2 Wire Voice FXS",
                "X.21 Interface", "Aux 10 Channel"}},
        {gmAlternate, cmTransmit,
            {"[Card 1] : Digitial Duplex", "[Card 3] : Digitial Encoder", "Drop & Insert",
                "[Card 5] : 2 Wire Voice FXS", "X.21 Interface"}},
        {gmAlternate, cmReceive,
            {"[Card 1] : Digitial Duplex", "[Card 4] : Digitial Decoder", "[Card 5] : 2 Wire Voice FXS",
                "X.21 Interface"}},
    };
    for (const Row& r : rows) {
        Build(r.Gpi);
        TTSA_Contribution_Selection s = Selection(r.Mode);
        ASSERT_TRUE(s.FillTree());
        EXPECT_EQ(s.OfferedTexts(), r.Offered) << r.Gpi << r.Mode;
        EXPECT_EQ(s.Nodes()[0].Text, "Available contribution objects");
        const int encoder = s.NodeOfKind(3);
        // A codec's kind is its slot number, so 3 is the encoder in slot 3. The receive rows do
        // not offer it, and the negative index must not be used to look up a node.
        if (encoder >= 0) {
            EXPECT_EQ(s.Nodes()[size_t(s.Nodes()[size_t(encoder)].Parent)].Text, "Audio Codec cards");
            EXPECT_EQ(s.Nodes()[size_t(encoder)].Picture, 1);
        }
        EXPECT_EQ(s.NodeOfKind(85) >= 0 ? s.Nodes()[size_t(s.NodeOfKind(85))].Picture : -1, 18);
        master.reset();
    }
}

TEST_F(TsaSelection, WhatARowHoldsIsOfferedNoMore)
{
    FitCodec(1, 6);
    FitAux(3, 19);
    Build();
    TTSA_Contribution_Selection s = Selection(cmReceive);
    ASSERT_TRUE(s.FillTree());
    EXPECT_EQ(s.OfferedTexts(), (QByteArrayList{"[Card 1] : Analogue Duplex", "X.21 Interface", "Aux 5 Channel"}));
    EXPECT_EQ(s.Nodes()[size_t(s.NodeOfKind(1))].Picture, 0);
    // The group node is no choice; a card node is.
    EXPECT_FALSE(s.Choose(0));
    EXPECT_FALSE(s.Choose(1));
    // A negative index is what NodeOfKind gives for a kind that is not offered, so the result of a
    // failed search can be passed to Choose and is refused.
    EXPECT_FALSE(s.Choose(-1));
    EXPECT_TRUE(s.Choose(s.NodeOfKind(ckX21OverIP)));
    EXPECT_EQ(s.SelectedKind, ckX21OverIP);
    // Adds what the first FillTree offered, so the next one has nothing left for this row. The
    // selection reads the holder afresh and need not be made again.
    for (uint8_t kind : {uint8_t(1), uint8_t(ckX21OverIP), uint8_t(ckAux5Channel)})
        ASSERT_TRUE(master->ReceiveHolder().AddCard(kind, -1)) << int(kind);
    EXPECT_FALSE(s.FillTree()) << "nothing left";
    EXPECT_TRUE(s.OfferedTexts().isEmpty());
    EXPECT_EQ(QByteArray(TTSA_Contribution_Selection::NothingLeftText),
        "Cannot add - No more sources/destination elements available.");
    // A transmit row always offers drop-and-insert; a cross connection needs
    // E1/T1 cards in both transport slots; in-band links are never offered.
    TTSA_Contribution_Selection t = Selection(cmTransmit);
    ASSERT_TRUE(t.FillTree());
    EXPECT_GE(t.NodeOfKind(ckDropAndInsert), 0);
    // A negative index means that the tree has no node of that kind.
    for (TTSA_Contribution_Kind kind : {ckCrossConnectTx, ckIPBridge, ckInBandNextTx, ckInBandNextRx})
        EXPECT_LT(t.NodeOfKind(kind), 0) << int(kind);
}

// Of three aux cards just the one in slot 5 is on the E1 card's bus, so its five-channel kind is
// offered and the ten-channel card in slot 2 is left out.
TEST_F(TsaSelection, AnAuxCardOffTheBusIsNotOffered)
{
    FitAux(2, 11, false, 0);
    FitAux(4, 19, true, 1);
    FitAux(5, 20, true, 0);
    Build();
    TTSA_Contribution_Selection s = Selection(cmTransmit);
    ASSERT_TRUE(s.FillTree());
    EXPECT_EQ(s.OfferedTexts(), (QByteArrayList{"Drop & Insert", "X.21 Interface", "Aux 5 Channel"}));
    s.Choose(s.NodeOfKind(ckAux5Channel));
    auto* card = dynamic_cast<TTSA_Contribution_Aux_Card*>(master->TransmitHolder().AddCard(s.SelectedKind, -1));
    ASSERT_TRUE(card);
    // The aux kind names no slot, unlike the codec and voice kinds, so the new card has to find
    // the on-bus card itself and must pass over slots 2 and 4.
    EXPECT_EQ(card->SlotID, 5);
    EXPECT_EQ(card->RequiredSlots(), 1);
}

} // namespace
