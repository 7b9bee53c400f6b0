// The audio codec card of the time-slot editor without its tile: the slot
// tables, the placing and numbering of its chips, the G.735 patterns, the
// initialisation from a stored map, the controls' handlers, the refresh
// timer, the round trip of every combination through a map, an emulated
// rack with every codec card the New Unit window offers, and the commit of
// the codec block to a fake rack on a network of the test's own.
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Rack_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Emulated_Cards.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Audio_Card.h"
#include "kova/tsa/TSA_Master.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// One chip as a test compares it.
struct ChipView {
    // Number is the chip's SlotIdentificationNumber, which counts from 0 within its card whatever
    // the position. The defaulted comparison takes in all five fields, so a test that expects
    // equal chips also fixes marks and GPIs.
    int Position = 0;
    int Number = 0;
    int Channel = -1; // only when the chip identifies its channel
    bool Identify = false;
    int GPI = 0;
    bool operator==(const ChipView&) const = default;
};
// Lets a failed comparison print the chips in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ChipView& c)
{
    return os << "{at " << c.Position << " #" << c.Number << " ch " << c.Channel << (c.Identify ? " marked" : "")
              << " gpi " << c.GPI << "}";
}

// The defaults give a record on bus 0, the bus of the fixture's E1 card, with no MPEG settings and
// a mask that offers all nine algorithms.
TKova_Codec_Configuration Codec(uint8_t type, uint8_t algorithm, uint8_t mode, uint8_t bitRate = 0,
    uint8_t channelMode = 0, uint16_t supported = 0x01EF, uint8_t bus = 0)
{
    TKova_Codec_Configuration c;
    c.CardType = type;
    c.Algorithm = algorithm;
    c.BandwidthMode = mode;
    c.MpegBitRate = bitRate;
    c.MpegChannelMode = channelMode;
    c.AlgorithmMask = supported;
    c.Bus = {true, bus};
    c.SilenceTimeout = 10;
    return c;
}

// A rack with an E1 card in slot 8 (bus A) and fresh program settings.
class TsaAudio : public TTsaRackTest<> {
protected:
    void FitCodec(int slot, const TKova_Codec_Configuration& c) { Fit(slot, c, c.CardType); }
    // The block is looked up by slot on every call, so a test also sees one that has replaced an
    // earlier block. The slot must hold a codec configuration, as the pointer is not checked.
    TKova_Codec_Configuration& CodecOf(int slot) { return *unit.Model().GetCodecConfiguration(slot); }
    // Replaces the editor, so a card pointer taken from the one before must not be used
    // afterwards. GpiMode is set first because Build restores the cards from the primary or the
    // alternate map according to it.
    TTSA_Master& Build(TTsaGpiMode mode = gmPrimary)
    {
        master = std::make_unique<TTSA_Master>();
        master->GpiMode = mode;
        // This is an EXPECT because gtest's ASSERT macros can only be used in functions that
        // return void; the same holds in Add.
        EXPECT_TRUE(master->Build(&unit, 8));
        return *master;
    }
    // Builds an editor only when there is none yet. A test that changes the stored maps or fits
    // another card after that has to call Build itself, or the card is added to the old editor.
    TTSA_Contribution_Audio_Card* Add(int slot, TTSA_Contribution_Mode mode = cmTransmit)
    {
        if (!master)
            Build();
        auto* card = dynamic_cast<TTSA_Contribution_Audio_Card*>(master->HolderFor(mode).AddCard(uint8_t(slot), -1));
        EXPECT_NE(card, nullptr);
        if (card)
            card->RefreshTimer().stop(); // the tests tick it themselves
        return card;
    }
    static TTSA_Contribution_Audio_Card* AudioAt(TTSA_Contribution_Holder& holder, int position)
    {
        // Gives null when the holder has no card at that place or a card of another kind, so
        // callers assert on it before use.
        return dynamic_cast<TTSA_Contribution_Audio_Card*>(holder.CardAt(position));
    }
    // The card's chips by chip index.
    std::vector<ChipView> Chips(const TTSA_Contribution_Audio_Card& card) const
    {
        // The card's mode is used directly as the row, which needs the two enumerations to agree
        // in their values.
        const TTSA_Row row = TTSA_Row(card.Contribution_Card_Mode);
        const auto& refs = row == mTransmit ? card.TransmitChips : card.ReceiveChips;
        std::vector<ChipView> out;
        for (TTSA_Chip_Ref ref : refs)
            if (const TTSA_Chip* c = ref == NoChip ? nullptr : master->Transport().GetTimeSlotByIndex(ref, row))
                out.push_back({c->Position, c->SlotIdentificationNumber, c->IdentifyChannels ? c->ChannelID : -1,
                    c->IdentifyChannels, c->GPI});
        return out;
    }
    static std::vector<int> Positions(const std::vector<ChipView>& chips)
    {
        std::vector<int> out;
        for (const ChipView& c : chips)
            out.push_back(c.Position);
        return out;
    }
    // What the upload writes for a row: every chip that is not reserved.
    TTSA_Slot_Map Encode(TTSA_Row row) const
    {
        TTSA_Slot_Map map{};
        for (const TTSA_Chip* chip : master->Transport().Chips(row))
            if (!chip->Reserved)
                EncodeMapEntry(*chip, TTSA_Encode_Context{}, map[size_t(chip->Position)]);
        return map;
    }
};

TEST(TsaAudioTables, RequiredSlotsByCardTypeAlgorithmAndMode)
{
    struct Row {
        uint8_t Type, Algorithm, Mode, BitRate;
        int N;
        bool Listed;
    };
    // A combination without an entry answers 6, which is also a genuine count in several rows, so
    // only Listed tells the two apart. The MPEG counts follow the bit rate: 384 kbit/s at 64
    // kbit/s a time slot is 6, and the encoder takes twice that.
    const Row rows[] = {
        {3, 1, 5, 0, 6, true},    // duplex 16-Bit mono 22 kHz
        {3, 1, 13, 0, 6, true},   // duplex 16-Bit stereo 22 kHz
        {6, 1, 0, 0, 1, true},
        {3, 2, 13, 0, 9, true},
        {3, 3, 11, 0, 16, true},
        {3, 4, 5, 0, 30, true},   // J.57
        {3, 5, 3, 0, 12, true},   // J.41
        {6, 6, 13, 0, 30, true},
        {3, 7, 11, 0, 24, true},
        {3, 7, 13, 0, 6, false},  // Linear 24 at 13: no entry
        {1, 1, 1, 0, 4, true},    // four-channel 16-Bit mono
        {4, 1, 9, 0, 4, true},
        {2, 2, 13, 0, 18, true},
        {5, 5, 11, 0, 24, true},
        {1, 4, 13, 0, 6, false},  // four-channel J.57: no entry
        {1, 3, 13, 0, 6, false},
        {3, 8, 13, 6, 6, true},   // MPEG-1 384 kbit/s duplex
        {1, 8, 13, 6, 12, true},  // the same on an encoder
        {3, 9, 10, 0, 6, false},  // MPEG without a bit rate
        {3, 8, 13, 7, 6, false},
        {21, 1, 10, 0, 12, true},
        {21, 1, 3, 0, 6, false},
        {22, 5, 0, 0, 4, true},
        {12, 1, 13, 0, 6, false}, // no table for the type
    };
    for (const Row& r : rows) {
        const TTSA_Slot_Count n = LayoutSlotCount(r.Type, {r.Algorithm, r.Mode, r.BitRate, 0});
        EXPECT_EQ(n.N, r.N) << int(r.Type) << "/" << int(r.Algorithm) << "/" << int(r.Mode);
        EXPECT_EQ(n.Listed, r.Listed) << int(r.Type) << "/" << int(r.Algorithm) << "/" << int(r.Mode);
    }
}

TEST_F(TsaAudio, ChipsAreSplitIntoChannelsAndNumberedByChannel)
{
    struct Row {
        const char* What;
        TKova_Codec_Configuration Codec;
        int Disable; // channel switched off, -1 none
        std::vector<ChipView> Expected;
    };
    const auto marked = [](int at, int n, int ch) { return ChipView{at, n, ch, true, 0}; };
    const auto plain = [](int at, int n) { return ChipView{at, n, -1, false, 0}; };
    // Switching a channel off closes the gap in positions but does not renumber the rest: with the
    // left channel off, numbers 3, 4 and 5 move to positions 1, 2 and 3. The number therefore
    // still tells the channel, here n / 3. In the stereo modes a click takes both channels of the
    // pair, which leaves a duplex card with no chip at all.
    const Row rows[] = {
        {"duplex 16-Bit mono 22 kHz", Codec(3, 1, 5), -1,
            {marked(1, 0, 0), marked(2, 1, 0), marked(3, 2, 0), marked(4, 3, 1), marked(5, 4, 1), marked(6, 5, 1)}},
        {"the same, left channel off", Codec(3, 1, 5), 0, {marked(1, 3, 1), marked(2, 4, 1), marked(3, 5, 1)}},
        {"duplex stereo: no marks", Codec(3, 1, 13), -1,
            {plain(1, 0), plain(2, 1), plain(3, 2), plain(4, 3), plain(5, 4), plain(6, 5)}},
        {"duplex stereo: off pairs both channels", Codec(3, 1, 13), 0, {}},
        {"four-channel mono", Codec(1, 1, 1), -1, {marked(1, 0, 0), marked(2, 1, 1), marked(3, 2, 2), marked(4, 3, 3)}},
        {"four-channel mono, channel B off", Codec(1, 1, 1), 1, {marked(1, 0, 0), marked(2, 2, 2), marked(3, 3, 3)}},
        {"four-channel stereo: pairs", Codec(1, 1, 9), -1, {plain(1, 0), plain(2, 1), plain(3, 2), plain(4, 3)}},
        {"four-channel stereo, C pair off", Codec(1, 1, 9), 2, {plain(1, 0), plain(2, 1)}},
    };
    for (const Row& r : rows) {
        // The card is fitted before Build and the editor is new for each row, so no chips or
        // switched-off channels carry over from the row before.
        FitCodec(1, r.Codec);
        Build();
        TTSA_Contribution_Audio_Card* card = Add(1);
        ASSERT_NE(card, nullptr) << r.What;
        if (r.Disable >= 0)
            card->DisableChannelClick(r.Disable);
        std::vector<ChipView> chips = Chips(*card);
        // Unmarked chips' channels are not shown: compare what is.
        EXPECT_EQ(chips, r.Expected) << r.What;
        // The count and its label follow the chips that are placed, not the table's figure for the
        // whole card.
        EXPECT_EQ(card->RequiredSlots(), int(r.Expected.size())) << r.What;
        EXPECT_EQ(card->CountLabel(), "[" + QByteArray::number(r.Expected.size()) + " TSA's]") << r.What;
    }
}

TEST_F(TsaAudio, FourChannelStereoPairsCarryChannelsAAndC)
{
    FitCodec(1, Codec(1, 1, 9));
    TTSA_Contribution_Audio_Card* card = Add(1);
    ASSERT_NE(card, nullptr);
    std::vector<int> channels;
    // These chips carry no channel mark, so Chips would give -1 for each. The ChannelID is read
    // from the chips themselves: the first pair has 0 and the second 2, not 1.
    for (TTSA_Chip_Ref ref : card->TransmitChips)
        if (ref != NoChip)
            channels.push_back(master->Transport().GetTimeSlotByIndex(ref, mTransmit)->ChannelID);
    EXPECT_EQ(channels, (std::vector<int>{0, 0, 2, 2}));
    // Chips take the card's colour, slot and bus.
    const TTSA_Chip* chip = master->Transport().FindTimeSlot(1, mTransmit);
    EXPECT_EQ(chip->SlotColor, Colors::Blue);
    EXPECT_EQ(chip->OwnerKind, 1);
    EXPECT_FALSE(chip->TDMBusB);
}

TEST_F(TsaAudio, DraggedChipsStayUntilTheSettingsOrChannelsChange)
{
    FitCodec(1, Codec(3, 1, 1));
    TTSA_Contribution_Audio_Card* card = Add(1);
    ASSERT_NE(card, nullptr);
    // The first tick takes in the current settings, so that the later tick finds no difference and
    // has no reason to lay the chips out again.
    card->RefreshTimerTick();
    ASSERT_EQ(Positions(Chips(*card)), (std::vector<int>{1, 2}));
    // The operator dragged chip 0 to time slot 9.
    master->Transport().SetPosition(*master->Transport().FindTimeSlot(1, mTransmit), 9);
    // Even a direct call to AllocateSlots keeps chips that are still right in number and channel.
    // Chip 0 stays at 9 and is still first in the list, since the list goes by chip and not by
    // position.
    card->AllocateSlots();
    card->RefreshTimerTick();
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{9, 2})) << "nothing changed: the chips stay";
    // A channel switched off and on again places them afresh.
    card->DisableChannelClick(1);
    card->EnableChannelClick(1);
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{1, 2}));
}

TEST_F(TsaAudio, J57TakesTimeSlot16AndItsReservationGoes)
{
    FitCodec(2, Codec(3, 4, 13));
    TTSA_Contribution_Audio_Card* card = Add(2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->RequiredSlots(), 30);
    // Either a codec chip or an empty cell will do here; what must not remain is the reservation.
    const TTSA_Chip* at16 = master->Transport().FindTimeSlot(16, mTransmit);
    EXPECT_TRUE(!at16 || !at16->Reserved) << "no reservation chip at 16 in the J.57 card's row";
    // The release concerns one row only, and the program-wide ReserveTimeSlot16 setting stays on.
    // That is why the reservation can come back once the card no longer uses J.57.
    EXPECT_TRUE(master->Transport().FindTimeSlot(16, mReceive)->Reserved) << "the other row keeps it";
    EXPECT_TRUE(ReserveTimeSlot16);
    // Another algorithm puts the reservation back.
    CodecOf(2) = Codec(3, 1, 13);
    card->RefreshTimerTick();
    EXPECT_EQ(card->RequiredSlots(), 6);
    ASSERT_TRUE(master->Transport().FindTimeSlot(16, mTransmit));
    EXPECT_TRUE(master->Transport().FindTimeSlot(16, mTransmit)->Reserved);
}

TEST_F(TsaAudio, J41FollowsTheG735PatternsOrFallsBackWithANote)
{
    // The setting is written before the first editor is built, as the layout of the J.41 cards
    // below depends on it.
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("J41SettingG735"), true);
    struct Row {
        const char* What;
        TKova_Codec_Configuration Codec;
        std::vector<int> Taken; // positions another contribution holds
        std::vector<int> Expected;
        bool Note;
    };
    // A pattern is listed in chip order, six cells to a channel: chips 0-5 go to 1-3 and 17-19,
    // chips 6-11 to 4-6 and 20-22. It is used whole or not at all, so one foreign chip at 5 rules
    // out pattern 1. The contiguous layout takes the lowest free cells and steps over both the
    // taken ones and the reserved 16.
    const Row rows[] = {
        {"duplex J.41, empty row: pattern 1", Codec(3, 5, 3), {}, {1, 2, 3, 17, 18, 19, 4, 5, 6, 20, 21, 22}, false},
        {"a cell of pattern 1 taken: pattern 2", Codec(3, 5, 3), {5}, {7, 8, 9, 23, 24, 25, 10, 11, 12, 26, 27, 28},
            false},
        {"both taken: contiguous", Codec(3, 5, 3), {5, 8}, {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14}, true},
        // 24 chips: pattern 1 holds them only when all its cells are free,
        // and pattern 2 holds twelve: never read past either table.
        {"four-channel J.41, pattern 1 free", Codec(1, 5, 3), {},
            {1, 2, 3, 17, 18, 19, 4, 5, 6, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 12, 26, 27, 28}, false},
        {"four-channel J.41, a cell pattern 1 needs beyond 1-6/17-22 taken", Codec(1, 5, 3), {9},
            {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}, true},
        {"four-channel J.41, pattern 2 too small", Codec(1, 5, 3), {5},
            {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}, true},
    };
    for (const Row& r : rows) {
        FitCodec(1, r.Codec);
        Build();
        // The foreign chips go in after Build and before Add, because adding the card is what lays
        // its chips out. Slot 40 is no card slot, so they belong to nobody under test.
        for (int p : r.Taken) {
            TTSA_Chip* other = master->Transport().AddTimeSlotAt(p, mTransmit);
            other->SlotID = 40;
        }
        TTSA_Contribution_Audio_Card* card = Add(1);
        ASSERT_NE(card, nullptr) << r.What;
        EXPECT_EQ(Positions(Chips(*card)), r.Expected) << r.What;
        // The note must be absent when a pattern fitted, so the check works in both directions.
        EXPECT_EQ(master->Information.contains(TTSA_Contribution_Audio_Card::G735FallbackText), r.Note) << r.What;
    }
}

// The first Count free cells of an E1 row (1-15, 17-31).
std::vector<int> FreeCells(int count)
{
    std::vector<int> cells;
    for (int p = 1; p <= 31 && int(cells.size()) < count; ++p)
        if (p != 16)
            cells.push_back(p);
    return cells;
}
// Owners First .. First + Count - 1 stored at those cells from the last down.
std::vector<std::pair<int, int>> Reversed(int count, int first)
{
    const std::vector<int> cells = FreeCells(count);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i)
        out.push_back({cells[size_t(count - 1 - i)], first + i});
    return out;
}
// The chips those entries give back, in cell order: number n at the cell
// Reversed put it, its channel (-1: unmarked) by Channel.
std::vector<ChipView> Expected(int count, int first, const std::function<int(int)>& channel)
{
    std::vector<ChipView> out;
    // The owner numbers run on from the slot's first one, while a chip is numbered from 0 within
    // its card, so the first is subtracted.
    for (const auto& [cell, owner] : Reversed(count, first)) {
        const int n = owner - first;
        out.push_back({cell, n, channel(n), channel(n) >= 0, 0});
    }
    // Sorting by position puts the highest chip number first here, because the entries were stored
    // from the last cell down. The result is compared in order, so this order is part of what is
    // tested.
    std::sort(out.begin(), out.end(), [](const ChipView& a, const ChipView& b) { return a.Position < b.Position; });
    return out;
}

TEST_F(TsaAudio, TheMastersBuildRestoresStoredChipsWithTheirChannels)
{
    struct Row {
        const char* What;
        TKova_Codec_Configuration Codec;
        int Slot;
        std::vector<std::pair<int, int>> Stored; // position, owner
        std::vector<ChipView> Expected;
        std::array<bool, 4> Enabled;
        int Required;
    };
    const auto marked = [](int at, int n, int ch) { return ChipView{at, n, ch, true, 0}; };
    // The enabled channels are worked out from which numbers are in the map: with only number 1
    // stored, channel 0 comes back switched off and one slot is required. Linear 16 in slot 2 owns
    // 18 + 24 numbers, up to 41, and so runs past 35 into the range of the slot after it.
    // Four-channel J.41 has six numbers a channel, so number 17 is channel 2 and 18 is channel 3.
    const Row rows[] = {
        {"duplex mode 1, numbers 0 and 1", Codec(3, 1, 1), 1, {{3, 0}, {9, 1}}, {marked(3, 0, 0), marked(9, 1, 1)},
            {true, true, false, false}, 2},
        {"only number 1 stored", Codec(3, 1, 1), 1, {{9, 1}}, {marked(9, 1, 1)}, {false, true, false, false}, 1},
        {"four-channel stereo, only the A pair", Codec(1, 1, 9), 1, {{4, 0}, {5, 1}},
            {{4, 0, -1, false, 0}, {5, 1, -1, false, 0}}, {true, true, false, false}, 2},
        // Whole maps written in reverse order (a fresh layout would run
        // upwards): the numbers past 17 come back where they were stored.
        {"Linear 16 duplex in slot 2 at mode 13 takes 36-41 too", Codec(3, 3, 13), 2, Reversed(24, 18),
            Expected(24, 18, [](int) { return -1; }), {true, true, false, false}, 24},
        {"four-channel J.41 numbers beyond 17 come back", Codec(1, 5, 3), 1, Reversed(24, 0),
            Expected(24, 0, [](int n) { return n / 6; }), {true, true, true, true}, 24},
    };
    for (const Row& r : rows) {
        // The rows use different slots, so the card of the row before is taken out first;
        // otherwise it would still be fitted when the next editor is built.
        for (int s = 1; s <= 6; ++s)
            unit.Model().CardStatus(s).Present = 0;
        FitCodec(r.Slot, r.Codec);
        E1().SlotMaps[0] = TTSA_Slot_Map{};
        for (auto [at, owner] : r.Stored)
            E1().SlotMaps[0][size_t(at)] = {InUseBit, 0, uint8_t(owner)};
        Build();
        // No card is added by the test: the tile at place 0 must have come from Build reading the
        // stored map.
        TTSA_Contribution_Audio_Card* card = AudioAt(master->TransmitHolder(), 0);
        ASSERT_NE(card, nullptr) << r.What;
        EXPECT_EQ(card->SlotID, r.Slot) << r.What;
        EXPECT_EQ(Chips(*card), r.Expected) << r.What;
        EXPECT_EQ(card->ChannelEnabled, r.Enabled) << r.What;
        EXPECT_EQ(card->RequiredSlots(), r.Required) << r.What;
        EXPECT_EQ(card->SeenSettings, TTSA_Audio_Settings::Of(r.Codec)) << r.What;
        EXPECT_TRUE(card->AllowModeChange()) << r.What;
        // Restoring is not an edit. A card that counted as changed here would have something to
        // send although the operator touched nothing.
        EXPECT_FALSE(card->Changed()) << r.What;
    }
}

TEST_F(TsaAudio, EntriesOfOtherKindsAndConflictsAreNotRestored)
{
    FitCodec(1, Codec(3, 1, 1));
    // Aux, X.21 and drop-and-insert flags over the card's owner numbers.
    E1().SlotMaps[0][3] = {InUseBit | AuxDataBit, 0, 0};
    E1().SlotMaps[0][4] = {InUseBit | X21OverIPBit, 0, 1};
    E1().SlotMaps[0][5] = {InUseBit | DropAndInsertBit, 0, 1};
    E1().SlotMaps[0][7] = {InUseBit, 0, 1};
    Build();
    TTSA_Contribution_Audio_Card* card = AudioAt(master->TransmitHolder(), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{7}));

    // An entry where the view already has a chip (the reservation at 0):
    // nothing restored, fresh chips, the note.
    E1().SlotMaps[0] = TTSA_Slot_Map{};
    E1().SlotMaps[0][0] = {InUseBit, 0, 0};
    // This entry would be valid by itself. One conflict makes the card give up the whole stored
    // layout, so chip 1 goes to position 2 and not back to 9, and all channels are switched on
    // again.
    E1().SlotMaps[0][9] = {InUseBit, 0, 1};
    Build();
    card = AudioAt(master->TransmitHolder(), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{1, 2}));
    EXPECT_EQ(card->ChannelEnabled, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(master->Information.contains(TTSA_Contribution_Audio_Card::ConflictText));
}

TEST_F(TsaAudio, AlternateMapGpisComeBackIntoTheSelectors)
{
    FitCodec(1, Codec(1, 1, 1));
    // Owner n is stored at position 2 + n with the GPI from this list, one for each of the four
    // mono channels.
    const int gpis[4] = {3, 0, 5, 7};
    for (int n = 0; n < 4; ++n)
        E1().SlotMaps[miLine1AlternateTx][size_t(2 + n)] = {uint8_t(InUseBit | (gpis[n] << 5)), 0, uint8_t(n)};
    Build(gmAlternate);
    TTSA_Contribution_Audio_Card* card = AudioAt(master->TransmitHolder(), 0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->HasGpiSelectors());
    EXPECT_EQ(card->GpiLayout, 2) << "16-Bit QM: four selectors";
    QByteArrayList texts;
    for (const TTSA_Audio_List& s : card->GpiSelectors) {
        texts << s.Text();
        EXPECT_TRUE(s.Visible);
    }
    // A selector shows the GPI number plus one and a dash for none: GPI 3 reads "4" and GPI 0
    // reads "-".
    EXPECT_EQ(texts, (QByteArrayList{"4", "-", "6", "8"}));
    EXPECT_EQ(card->GpiSelectors[3].Left, 131);
    // The chips carry the GPIs they were stored with.
    std::vector<int> chipGpis;
    for (const ChipView& c : Chips(*card))
        chipGpis.push_back(c.GPI);
    EXPECT_EQ(chipGpis, (std::vector<int>{3, 0, 5, 7}));

    // A changed selector lays the chips out again with its number.
    card->GpiSelectors[1].Select(2);
    card->GpiSelectorChange();
    chipGpis.clear();
    for (const ChipView& c : Chips(*card))
        chipGpis.push_back(c.GPI);
    EXPECT_EQ(chipGpis, (std::vector<int>{3, 2, 5, 7}));
    EXPECT_EQ(Positions(Chips(*card)), (std::vector<int>{1, 2, 3, 4})) << "rebuilt from the lowest free cells";
    // The receive row of the alternate set has no selectors; a duplex
    // encoder in the alternate map shows one.
    FitCodec(3, Codec(3, 1, 13));
    // The duplex card uses layout 0, where a single selector serves the whole card and the others
    // are hidden.
    TTSA_Contribution_Audio_Card* duplex = Add(3);
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->GpiLayout, 0);
    EXPECT_TRUE(duplex->GpiSelectors[0].Visible);
    EXPECT_EQ(duplex->GpiSelectors[0].Left, 23);
    EXPECT_FALSE(duplex->GpiSelectors[1].Visible);
}

// Every combination the layout table has an entry for comes back from the
// map AllocateSlots wrote, chip for chip.
TEST_F(TsaAudio, AllocateEncodeInitialiseGivesTheSameChips)
{
    struct Combination {
        uint8_t Type, Algorithm, Mode, BitRate, ChannelMode;
    };
    // The combinations are gathered from the table itself, so entries added for these types, modes
    // and rates are tested without a change here.
    std::vector<Combination> combinations;
    for (uint8_t type : {1, 2, 3, 4, 5, 6, 21, 22})
        for (uint8_t algorithm = 1; algorithm <= 9; ++algorithm)
            for (uint8_t mode : {0, 1, 3, 5, 8, 9, 10, 11, 13})
                // MPEG-1 runs at mode 13 (48 kHz), MPEG-2 at 9 or 10.
                if (!IsMpegAlgorithm(algorithm) || mode == (algorithm == 8 ? 13 : mode == 9 ? 9 : 10))
                for (uint8_t rate = 0; rate <= (IsMpegAlgorithm(algorithm) ? 6 : 0); ++rate)
                    if (LayoutSlotCount(type, {algorithm, mode, rate, 0}).Listed)
                        combinations.push_back({type, algorithm, mode, rate, uint8_t(rate % 3)});
    // Guards against a table that lists next to nothing, with which the loop below would pass
    // without testing much.
    ASSERT_GT(combinations.size(), 100u);
    for (const Combination& c : combinations) {
        const std::string what = std::to_string(c.Type) + "/" + std::to_string(c.Algorithm) + "/"
            + std::to_string(c.Mode) + "/" + std::to_string(c.BitRate);
        // Slot 2: owner numbers start at 18.
        FitCodec(2, Codec(c.Type, c.Algorithm, c.Mode, c.BitRate, c.ChannelMode));
        // The map is emptied before Build, or the entries of the previous combination would be
        // restored as a card before this one is added.
        E1().SlotMaps[0] = TTSA_Slot_Map{};
        Build();
        TTSA_Contribution_Audio_Card* card = Add(2);
        ASSERT_NE(card, nullptr) << what;
        if (card->RequiredSlots() == 0) // no setting lists (type 22): the first tick lays it out
            card->RefreshTimerTick();
        const std::vector<ChipView> placed = Chips(*card);
        // Compared with the table before the round trip: a layout that came up short would
        // otherwise be written, read back just as short and pass.
        ASSERT_EQ(int(placed.size()), LayoutSlotCount(c.Type, {c.Algorithm, c.Mode, c.BitRate, 0}).N) << what;
        // The map has to be encoded before the next Build, since Encode reads the chips of the
        // current editor.
        E1().SlotMaps[0] = Encode(mTransmit);
        Build();
        TTSA_Contribution_Audio_Card* again = AudioAt(master->TransmitHolder(), 0);
        ASSERT_NE(again, nullptr) << what;
        EXPECT_EQ(Chips(*again), placed) << what;
        EXPECT_EQ(again->RequiredSlots(), int(placed.size())) << what;
        // A conflict or fallback leaves a note here, so an empty list shows that the chips were
        // restored from the map and not laid out afresh.
        EXPECT_TRUE(master->Information.isEmpty()) << what << ": " << master->Information.join('|').constData();
    }
}

TEST_F(TsaAudio, TheTimerFollowsReplacedBlocksAndShowsARemovedCard)
{
    FitCodec(1, Codec(3, 1, 13));
    Build();
    TTSA_Contribution_Audio_Card* tx = Add(1);
    TTSA_Contribution_Audio_Card* rx = Add(1, cmReceive);
    ASSERT_TRUE(tx && rx);
    // Both tiles show the same card, but only the transmit one may change its mode. The receive
    // tile learns of a change through its timer.
    EXPECT_FALSE(rx->AllowModeChange()) << "a duplex card is edited from its transmit tile";
    EXPECT_EQ(rx->RequiredSlots(), 0) << "nothing stored: the first tick lays it out";
    rx->RefreshTimerTick();
    EXPECT_EQ(rx->RequiredSlots(), 6);
    EXPECT_EQ(rx->RefreshTimer().interval(), 150);

    // The transmit tile's edit reaches the receive card on its next tick.
    tx->ModeList.Select(1); // DM
    tx->ModeChange();
    EXPECT_EQ(CodecOf(1).BandwidthMode, 1) << "DM with the first bandwidth: 7.5 kHz mono";
    EXPECT_EQ(tx->RequiredSlots(), 2);
    rx->RefreshTimerTick();
    EXPECT_EQ(rx->RequiredSlots(), 2);

    // A reply replaces the block: read again by slot, never the old one.
    FitCodec(1, Codec(3, 2, 13));
    rx->RefreshTimerTick();
    EXPECT_EQ(rx->Settings().Algorithm, 2);
    EXPECT_EQ(rx->RequiredSlots(), 9);
    EXPECT_TRUE(rx->IsConfigurationChanged() == false);

    // The card is taken out: "Removed", nothing placed, nothing configured.
    unit.Model().CardStatus(1).Present = 0;
    tx->RefreshTimerTick();
    EXPECT_TRUE(tx->CardRemoved());
    EXPECT_EQ(tx->CountLabel(), "Removed");
    EXPECT_FALSE(tx->ConfigureCard());
    tx->AlgorithmChange(); // every handler does nothing
    // While the card is out the click must not reach the channel switches, or the channel would be
    // off once the card is back.
    tx->DisableChannelClick(0);
    EXPECT_EQ(tx->ChannelEnabled, (std::array<bool, 4>{true, true, true, true}));
    unit.Model().CardStatus(1).Present = 255;
    tx->RefreshTimerTick();
    EXPECT_FALSE(tx->CardRemoved());
    // The transmit tile did not tick between the new block and the removal, so it still had its
    // two-slot layout. On return it takes up the current block and shows 9.
    EXPECT_EQ(tx->CountLabel(), "[9 TSA's]");
}

TEST_F(TsaAudio, TheAlgorithmListComesFromTheSupportedBits)
{
    struct Row {
        uint16_t Bits;
        TKova_Codec_Configuration Codec;
        QByteArrayList Items;
        QByteArray Selected;
    };
    // The first mask has two bits set but gives three entries, so the list is not one entry for
    // each bit: the two MPEG layers come together. The order of the list is fixed and is not that
    // of the algorithm codes, as J.57 (4) and J.41 (5) stand after Linear 24 (7).
    const Row rows[] = {
        {0x0042, Codec(3, 2, 3, 0, 0, 0x0042), {"24-Bit", "Mpeg 1 L2", "Mpeg 2 L2"}, "24-Bit"},
        {0x01FF, Codec(3, 1, 13, 0, 0, 0x01EF),
            {"16-Bit", "24-Bit", "Linear 16", "Linear 20", "Linear 24", "J.57", "J.41", "Mpeg 1 L2", "Mpeg 2 L2"},
            "16-Bit"},
        // A record without bits offers nothing (a rack's reply never holds
        // one: its 0 reads as bits 0 and 1).
        {0, Codec(3, 1, 13, 0, 0, 0), {}, ""},
    };
    for (const Row& r : rows) {
        FitCodec(1, r.Codec);
        Build();
        TTSA_Contribution_Audio_Card* card = Add(1);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->AlgorithmList.Items, r.Items);
        EXPECT_EQ(card->AlgorithmList.Text(), r.Selected);
    }
    // Checked on the last row's card: the mode list is still filled when the algorithm list is
    // empty.
    EXPECT_EQ(AudioAt(master->TransmitHolder(), 0)->ModeList.Items, (QByteArrayList{"ST", "DM"}));
}

TEST_F(TsaAudio, MpegNeedsFeature1AndTheOldAlgorithmReturns)
{
    FitCodec(1, Codec(3, 2, 3));
    TTSA_Contribution_Audio_Card* card = Add(1);
    ASSERT_NE(card, nullptr);
    QByteArrayList errors;
    // Takes the place of the message window, so the texts can be counted and compared.
    card->ShowError = [&](const QByteArray& text) { errors << text; };
    master->Changed = false; // adding the card changed the editor
    card->AlgorithmList.SelectText("Mpeg 1 L2");
    card->AlgorithmChange();
    // A refused choice must leave no trace: the list goes back to the old text, the unit's block
    // is untouched, and neither the card nor the editor counts as changed.
    EXPECT_EQ(errors, (QByteArrayList{"MPEG modes are not supported by the current MCU revison."}));
    EXPECT_EQ(card->AlgorithmList.Text(), "24-Bit");
    EXPECT_EQ(CodecOf(1).Algorithm, 2);
    EXPECT_FALSE(master->Changed);
    EXPECT_FALSE(card->Changed());

    // While the unit loads its configuration the check is skipped.
    unit.Model().Configuration_Loading = true;
    card->AlgorithmList.SelectText("Mpeg 2 L2");
    card->AlgorithmChange();
    unit.Model().Configuration_Loading = false;
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(CodecOf(1).Algorithm, 9);
    EXPECT_EQ(CodecOf(1).MpegChannelMode, 2) << "Mpeg 2 L2 always stores channel mode 2";
    EXPECT_EQ(card->ModeList.Items, (QByteArrayList{"MO"}));
    EXPECT_EQ(card->ModeList.Text(), "MO");
    EXPECT_TRUE(master->Changed);
    EXPECT_TRUE(card->Changed());
}

TEST_F(TsaAudio, Mpeg1BitRatesFollowFeature86AndTheMode)
{
    for (bool feature86 : {false, true}) {
        FitCodec(1, Codec(3, 8, 13, 2, 0));
        // The features are set before the editor is built. Without feature 1 an MPEG algorithm
        // could not be chosen; feature 86 adds only the 320 kbps entry.
        unit.SetFeature(1, 1);
        if (feature86)
            unit.SetFeature(1, 86);
        Build();
        TTSA_Contribution_Audio_Card* card = Add(1);
        ASSERT_NE(card, nullptr);
        card->RefreshTimerTick(); // the timer's first tick: the settings are seen
        EXPECT_EQ(card->AlgorithmList.Text(), "Mpeg 1 L2");
        EXPECT_EQ(card->BandwidthList.Items, (QByteArrayList{"48kHz"}));
        EXPECT_TRUE(card->BitRateList.Visible);
        QByteArrayList rates{"128 kbps", "192 kbps", "256 kbps", "384 kbps"};
        if (feature86)
            rates.insert(3, "320 kbps");
        EXPECT_EQ(card->BitRateList.Items, rates);
        EXPECT_EQ(card->BitRateList.Text(), "128 kbps");
        // "MO" keeps 128 kbps selected.
        card->ModeList.Select(2);
        card->ModeChange();
        EXPECT_EQ(card->BitRateList.Items, (QByteArrayList{"64 kbps", "128 kbps", "192 kbps"}));
        EXPECT_EQ(card->BitRateList.Text(), "128 kbps");
        EXPECT_EQ(CodecOf(1).MpegChannelMode, 2);
        EXPECT_EQ(CodecOf(1).MpegBitRate, 2);
        EXPECT_EQ(card->RequiredSlots(), 2);
        // In mono the channel switches do nothing.
        card->DisableChannelClick(0);
        EXPECT_EQ(card->RequiredSlots(), 2);
        // The item index is not the stored code: item 2 of the mono list is 192 kbps, stored as 3.
        // At 64 kbps a slot that needs three slots.
        card->BitRateList.Select(2);
        card->BitRateChange();
        EXPECT_EQ(CodecOf(1).MpegBitRate, 3);
        EXPECT_EQ(card->RequiredSlots(), 3);
        // The unit outlives the pass, so the features are taken away again and the next pass sets
        // exactly those it wants.
        unit.ClearFeatures(1);
    }
}

TEST_F(TsaAudio, ListsStoreTheirCodesInTheUnitsBlock)
{
    struct Row {
        const char* What;
        QByteArray Algorithm;
        int ModeItem, BandwidthItem;
        uint8_t Code, Mode;
    };
    // The bandwidth item counts within the list of the chosen algorithm and mode, so the same
    // index means different codes: item 0 stores 1 for 16-Bit DM, 11 for Linear 24 and 13 for
    // J.57.
    const Row rows[] = {
        {"16-Bit ST 22K", "16-Bit", 0, 4, 1, 13},
        {"16-Bit DM 7K", "16-Bit", 1, 0, 1, 1},
        {"24-Bit DM", "24-Bit", 1, 0, 2, 3},
        {"Linear 20 22kHz", "Linear 20", 0, 1, 6, 13},
        {"Linear 24", "Linear 24", 0, 0, 7, 11},
        {"J.57", "J.57", 0, 0, 4, 13},
        {"J.41 DM", "J.41", 1, 0, 5, 3},
    };
    for (const Row& r : rows) {
        FitCodec(1, Codec(3, 1, 13));
        Build();
        TTSA_Contribution_Audio_Card* card = Add(1);
        ASSERT_NE(card, nullptr);
        card->AlgorithmList.SelectText(r.Algorithm);
        card->AlgorithmChange();
        // The order is algorithm, mode, bandwidth, since a change of one can refill the lists
        // after it; a bandwidth chosen first could be lost. The mode handler is called only when
        // another mode is wanted.
        if (card->ModeList.ItemIndex != r.ModeItem) {
            card->ModeList.Select(r.ModeItem);
            card->ModeChange();
        }
        card->BandwidthList.Select(r.BandwidthItem);
        card->BandwidthChange();
        EXPECT_EQ(CodecOf(1).Algorithm, r.Code) << r.What;
        EXPECT_EQ(CodecOf(1).BandwidthMode, r.Mode) << r.What;
        // The settings are read back from the unit's block, so the card's count is checked against
        // what was really stored.
        EXPECT_EQ(card->RequiredSlots(), LayoutSlotCount(3, TTSA_Audio_Settings::Of(CodecOf(1))).N) << r.What;
    }
}

TEST_F(TsaAudio, ClosingWithoutCommitGivesTheUnitItsSettingsBack)
{
    FitCodec(1, Codec(3, 1, 13));
    TTSA_Contribution_Audio_Card* card = Add(1);
    ASSERT_NE(card, nullptr);
    card->AlgorithmList.SelectText("24-Bit");
    card->AlgorithmChange();
    EXPECT_EQ(CodecOf(1).Algorithm, 2);
    // Edits go straight into the unit's block, so closing the editor has to undo them. The card
    // belongs to the editor, and its pointer is not used after this.
    master.reset();
    EXPECT_EQ(TTSA_Audio_Settings::Of(CodecOf(1)), TTSA_Audio_Settings::Of(Codec(3, 1, 13)));
}

TEST_F(TsaAudio, AnEmulatedUnitsRefusalIsNoSuccess)
{
    // The loopback address makes the unit an emulated one.
    unit.SetIPAddress("127.0.0.9");
    FitCodec(1, Codec(3, 1, 13));
    TTSA_Contribution_Audio_Card* card = Add(1);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ConfigureCard()) << "nothing edited: nothing to send";
    card->AlgorithmList.SelectText("24-Bit");
    card->AlgorithmChange();
    EXPECT_FALSE(card->ConfigureCard());
    // The failed send must not count as a commit: the settings to go back to are still those from
    // before the edit.
    EXPECT_EQ(card->CommittedSettings, TTSA_Audio_Settings::Of(Codec(3, 1, 13)));
}

// Every codec card the New Unit window offers an emulated rack, in every
// slot, on both E1 cards: the cards the operator adds come back from the
// maps they wrote.
TEST_F(TsaAudio, AnEmulatedRackWithEveryOfferedCodecCard)
{
    std::vector<int> codecs;
    for (const TEmulatedCardEntry& e : EmulatedAudioCards)
        if (TKova_Card_Model::IsCodecCardType(uint8_t(e.Code)))
            codecs.push_back(e.Code);
    // Fixes the list, so a codec card newly offered for emulation fails here and has to be
    // considered in this test.
    ASSERT_EQ(codecs, (std::vector<int>{1, 2, 3, 4, 5, 6, 22}));
    // Seven types share six slots, so each pass leaves one out. The start moves on by one each
    // time, and after seven passes every type has been in every slot: pass 0 puts type 1 in slot
    // 1, pass 6 puts it in slot 2.
    for (size_t first = 0; first < codecs.size(); ++first) {
        TKova rack{nullptr};
        rack.SetIPAddress("127.0.0.9");
        for (int slot = 1; slot <= 6; ++slot)
            rack.SetEmulatedCardType(slot, codecs[(first + size_t(slot) - 1) % codecs.size()]);
        rack.SetEmulatedCardType(7, 7);
        rack.SetEmulatedCardType(8, 7);
        FeedEmulatedRack(rack);
        for (int e1 : {7, 8}) {
            ASSERT_TRUE(rack.Model().GetE1T1Configuration(e1)) << e1;
            TTSA_Master m;
            ASSERT_TRUE(m.Build(&rack, e1));
            std::map<std::pair<int, int>, std::vector<int>> placed;
            for (int slot = 1; slot <= 6; ++slot) {
                const TKova_Codec_Configuration* c = rack.Model().GetCodecConfiguration(slot);
                ASSERT_TRUE(c) << slot;
                // An E1 card serves only the codec cards on its own bus; the others are met when
                // the loop comes to the E1 card on their bus.
                if (c->Bus.Bus != rack.Model().GetE1T1Configuration(e1)->Bus.Bus)
                    continue;
                for (TTSA_Contribution_Mode mode : {cmTransmit, cmReceive}) {
                    auto* card = dynamic_cast<TTSA_Contribution_Audio_Card*>(m.HolderFor(mode).AddCard(uint8_t(slot), -1));
                    ASSERT_NE(card, nullptr) << slot;
                    card->RefreshTimer().stop();
                    // The timer is stopped and ticked once by hand, because a receive tile of a
                    // duplex card has no chips until its first tick.
                    card->RefreshTimerTick();
                    EXPECT_EQ(card->RequiredSlots(), LayoutSlotCount(c->CardType, TTSA_Audio_Settings::Of(*c)).N);
                    std::vector<int> at;
                    for (const TTSA_Chip* chip : m.Transport().Chips(TTSA_Row(mode)))
                        if (chip->SlotID == slot)
                            at.push_back(chip->Position);
                    // Kept under slot and mode, as one codec card has a tile in each row. The mode
                    // is turned back into a row when the chips are looked up later.
                    placed[{slot, int(mode)}] = at;
                }
            }
            // If the bus test had skipped every card, the comparison below would have nothing to
            // compare and would pass.
            ASSERT_FALSE(placed.empty());
            // What the upload would write, then the editor built again.
            TKova_E1T1_Configuration& config = *rack.Model().GetE1T1Configuration(e1);
            // Both rows are written from the chips on screen before Revert, which drops those
            // chips and builds the editor again from the stored maps.
            for (TTSA_Row row : {mTransmit, mReceive}) {
                TTSA_Slot_Map map{};
                for (const TTSA_Chip* chip : m.Transport().Chips(row))
                    if (!chip->Reserved)
                        EncodeMapEntry(*chip, TTSA_Encode_Context{}, map[size_t(chip->Position)]);
                config.SlotMaps[size_t(MapIndex(1, row == mReceive, false))] = map;
            }
            m.Revert();
            for (const auto& [key, at] : placed) {
                std::vector<int> back;
                for (const TTSA_Chip* chip : m.Transport().Chips(TTSA_Row(key.second)))
                    if (chip->SlotID == key.first)
                        back.push_back(chip->Position);
                // Restoring goes by the map and placing by the chip, so the order may differ; only
                // the set of positions has to be the same.
                std::sort(back.begin(), back.end());
                std::vector<int> sorted = at;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(back, sorted) << "slot " << key.first << " row " << key.second << " on " << e1;
            }
        }
    }
}

// ---- The commit against a fake rack -----------------------------------------------

class TsaAudioCommit : public ::testing::Test {
protected:
    void SetUp() override
    {
        QByteArray error;
        // The network pair is made once for the whole process, because a static local is
        // initialised only on the first call. Only that first call fills in the error text.
        static bool added = AddPrivateVethPair("10.81.0.1", "10.81.0.2", &error);
        ASSERT_TRUE(added) << error.constData();
        // Written before any editor is built, so that the reservation of position 0 does not
        // depend on what an earlier test left in the settings.
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        // The program's own emulator is stopped so that the fake rack is the one that answers.
        computer.StopEmulator();
        rack = std::make_unique<TFakeUnit>("10.81.0.2");
        ASSERT_TRUE(rack->Bound());
        rack->AnswerStatus = false;
        unit.InitialiseUnit(&NormalUserFactory());
        unit.AttachToComputer(&computer, true);
        unit.SetIPAddress("10.81.0.2");
        unit.SetActive(true);
        // An E1 card in slot 8 and a duplex codec card in slot 3, both reported as present. Their
        // configuration blocks are stored directly below, so nothing has to be fetched from the
        // rack first.
        for (auto [slot, type] : {std::pair{8, 15}, std::pair{3, 3}}) {
            unit.Model().CardStatus(slot).Present = 255;
            unit.Model().CardStatus(slot).CardType = uint8_t(type);
        }
        TKova_E1T1_Configuration e1;
        e1.CardType = 15;
        e1.Bus = {true, 0};
        unit.Model().StoreConfiguration(8, e1);
        unit.Model().StoreConfiguration(3, Codec(3, 1, 13));
    }
    // Takes the unit out of service while the computer and the fake rack still exist.
    void TearDown() override { unit.SetActive(false); }
    // Members are destroyed in reverse order, so the unit goes first and the computer it is
    // attached to outlives it. The sinks and the user level stay in force until the end.
    ScopedUnitSinks sinks;
    ScopedUserLevel level{utAdmin};
    TManualSteps steps;
    TComputer computer;
    std::unique_ptr<TFakeUnit> rack;
    TKova unit{nullptr};
};

TEST_F(TsaAudioCommit, ConfigureCardSendsTheCodecBlockByteForByte)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    auto* card = dynamic_cast<TTSA_Contribution_Audio_Card*>(master.TransmitHolder().AddCard(3, -1));
    ASSERT_NE(card, nullptr);
    card->RefreshTimer().stop();
    card->AlgorithmList.SelectText("Linear 16");
    card->AlgorithmChange();
    // Only the algorithm was chosen, but the mode changes with it, from 13 to 11, the bandwidth
    // the card selects for Linear 16. The rest of the record must be as it was.
    TKova_Codec_Configuration expected = Codec(3, 3, 11);
    ASSERT_EQ(*unit.Model().GetCodecConfiguration(3), expected);
    QByteArray block;
    // The expected bytes come from the expected record and not from the card, but with the unit's
    // own encoding context for the slot, so both sides are encoded alike.
    ASSERT_TRUE(EncodeCodecBlock(expected, unit.EncodeContext(3), block));

    // Cleared just before the commit, so that whatever is counted below was sent by it.
    rack->Requests.clear();
    EXPECT_TRUE(card->ConfigureCard());
    QList<QByteArray> frames;
    // The list is rebuilt on each round because Requests keeps growing; adding to it would count
    // the same frame several times. A frame counts when byte 5 marks it as a configuration message
    // and byte 8 is slot 3, and the size is tested before either is read.
    ProcessUntil([&] {
        frames.clear();
        for (const QByteArray& f : rack->Requests)
            if (f.size() > 8 && quint8(f[5]) == 5 && quint8(f[8]) == 3)
                frames.append(f);
        return !frames.isEmpty();
    });
    // Exactly one frame: a block sent twice would fail here although its bytes were right.
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(Hex(frames[0]), Hex(BuildConfigurationMessage(TKova_Block_Kind::Codec, 3, block)));
    EXPECT_EQ(card->CommittedSettings, TTSA_Audio_Settings::Of(expected));

    // Committed: the next upload sends nothing for the card, and closing
    // leaves the unit's settings as they are.
    rack->Requests.clear();
    EXPECT_TRUE(card->ConfigureCard());
    // A frame sent by mistake would arrive only through the event loop, so it is given a few turns
    // before the rack's requests are looked at.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The slot is not tested this time, so a configuration message for any card fails the test.
    for (const QByteArray& f : rack->Requests)
        EXPECT_FALSE(f.size() > 5 && quint8(f[5]) == 5) << Hex(f);
}

} // namespace
