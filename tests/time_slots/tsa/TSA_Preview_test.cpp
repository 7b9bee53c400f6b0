// The time-slot maps, the transport view's chip places and the map
// previews of the Kova window, built from maps and cards without a window.
#include "kova/Kova_TSA_Preview.h"
#include "kova/tsa/TSA_Slot_Map.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

// The three bytes are the entry's Flags, its Group and, last, the owner number.
TTSA_Slot_Entry PreviewEntry(uint8_t b0, uint8_t b1, uint8_t b2) { return {b0, b1, b2}; }
// The GPI number sits above the in-use bit 0x10, in bits 5 to 7: GPI 2 gives 0x10 | 0x40 = 0x50.
// Seven is the largest number that fits the byte; 0 stands for no GPI.
TTSA_Slot_Entry Card(int owner, int gpi = 0) { return {uint8_t(0x10 | (gpi << 5)), 0, uint8_t(owner)}; }

TKova_Codec_Configuration PreviewCodec(uint8_t type, uint8_t algorithm, uint8_t bandwidth, uint8_t bus = 0)
{
    TKova_Codec_Configuration c;
    c.CardType = type;
    c.Algorithm = algorithm;
    c.BandwidthMode = bandwidth;
    c.Bus = {true, bus};
    return c;
}

// The E1 card sits on bus 0, the same bus PreviewCodec uses unless told otherwise, so codec cards
// built with the defaults belong to this card.
TTSA_Preview_Input E1Input(uint8_t type = 15)
{
    TTSA_Preview_Input in;
    in.E1.CardType = type;
    in.E1.Bus = {true, 0};
    return in;
}

// SlotID of the first chip at each position of a row (-2: none).
std::vector<int> Ids(const TTSA_Transport_Model& view, TTSA_Row row)
{
    // FindTimeSlot also returns reservation chips, so positions 0 and 16 can hold a value that is
    // no card's. The tests therefore compare only the stretch of positions they filled.
    std::vector<int> ids(32, -2);
    for (int p = 0; p < 32; ++p)
        if (const TTSA_Chip* chip = view.FindTimeSlot(p, row))
            ids[size_t(p)] = chip->SlotID;
    return ids;
}

} // namespace

TEST(TimeSlotKind, DecodesEntriesWithAndWithoutFeature20)
{
    struct Row {
        TTSA_Slot_Entry Entry;
        bool Feature20;
        int Kind;
    };
    // Without the in-use bit 0x10 the rest of the entry counts for nothing, as in the row of 0x0F
    // with both other bytes full. 0x19 carries the drop-and-insert bit 0x08 and the aux bit 0x01
    // together, and aux wins. With Feature20 the bits 0x08 and 0x04 together (0x1C) make the entry
    // free, although each alone still selects its own kind.
    const Row rows[] = {
        {PreviewEntry(0, 0, 0), false, ekFree},
        {PreviewEntry(0x0F, 0xFF, 0xFF), false, ekFree},
        {PreviewEntry(0x19, 0, 0), false, ekAuxData},          // the aux test is the last that holds
        {PreviewEntry(0x18, 0, 5), false, ekDropAndInsert},
        {PreviewEntry(0x14, 0, 0), false, ekX21OverIP},
        {PreviewEntry(0x52, 0, 0x29), false, ekChannel},
        {PreviewEntry(0x30, 0, 0), false, ekChannel},          // in-band
        {PreviewEntry(0x10, 0x40, 0), true, ekChannel},
        {PreviewEntry(0x1C, 0, 0), true, ekFree},
        {PreviewEntry(0x18, 0, 0), true, ekDropAndInsert},
        {PreviewEntry(0x11, 0x80, 0), true, ekAuxData},
        {PreviewEntry(0x14, 0, 0), true, ekX21OverIP},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetTimeSlotKind(r.Entry, r.Feature20), r.Kind)
            << int(r.Entry.Flags) << " " << int(r.Entry.Group) << " f20=" << r.Feature20;
}

TEST(TransportModel, AddTakesTheLowestFreePositionAndAFullRowRefuses)
{
    TTSA_Transport_Model view;
    // Positions 0, 1 and 3 are filled so that the lowest free one is a gap at 2, not the cell
    // after the last chip.
    for (int p : {0, 1, 3})
        ASSERT_NE(view.AddTimeSlotAt(p, mTransmit), nullptr);
    const TTSA_Chip* chip = view.AddTimeSlot(mTransmit);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->Position, 2);
    // Four positions are taken by now, so this adds 28 more chips and ends on the null that a full
    // row returns.
    while (view.AddTimeSlot(mTransmit)) { }
    EXPECT_EQ(view.AddTimeSlot(mTransmit), nullptr);
    EXPECT_EQ(view.AddTimeSlotAt(5, mTransmit), nullptr);
    EXPECT_EQ(view.CountFreeTimeSlots(mTransmit), 0);
    // Each row has its own 32 positions: filling transmit takes nothing from receive.
    EXPECT_EQ(view.CountFreeTimeSlots(mReceive), 32);
}

TEST(TransportModel, BlocksSplitAtAnotherOwnerAndAtALockedChip)
{
    TTSA_Transport_Model view;
    // Positions 2 to 5 belong to slot 1 and position 6 to slot 9. The returned pointer can be used
    // unchecked because the view is new and these positions are free.
    for (int p = 2; p <= 6; ++p)
        view.AddTimeSlotAt(p, mTransmit)->SlotID = p == 6 ? 9 : 1;
    view.FindTimeSlot(4, mTransmit)->Locked = true;
    // Owners and the lock are set before the groups are worked out. The locked chip at 4 then cuts
    // slot 1's run into 2-3, 4 and 5, and the change of owner separates 6.
    view.UpdateSlotGroups();
    EXPECT_EQ(view.GetSlotGroup(3, mTransmit), (std::vector<int>{2, 3}));
    EXPECT_EQ(view.GetSlotGroup(4, mTransmit), (std::vector<int>{4}));
    EXPECT_EQ(view.GetSlotGroup(5, mTransmit), (std::vector<int>{5}));
    EXPECT_EQ(view.GetSlotGroup(6, mTransmit), (std::vector<int>{6}));
}

TEST(TransportModel, ReservationsFollowTheSettingsAndTheLinesTS16Use)
{
    struct Row {
        TTSA_Reservations R;
        uint8_t CardType;
        std::vector<int> Reserved;
    };
    // Position 16 is reserved either by the second flag or by the last field: the third row has
    // the flag off and a 1 at the end, and still reserves it. The third flag reserves a pair of
    // positions that depends on the card type, 23 and 24 on type 13 but 30 and 31 on type 16.
    const Row rows[] = {
        {{true, true, false, true, 0}, 15, {0, 16}},
        {{false, false, false, true, 0}, 15, {}},
        {{true, false, false, true, 1}, 15, {0, 16}},
        {{true, false, true, true, 0}, 13, {0, 23, 24}},
        {{true, false, true, true, 0}, 16, {0, 30, 31}},
    };
    for (const Row& r : rows) {
        TTSA_Transport_Model view;
        view.CardType = r.CardType;
        view.AttachToMaster(r.R);
        std::vector<int> reserved;
        for (const TTSA_Chip* chip : view.Chips(mReceive))
            if (chip->Reserved)
                reserved.push_back(chip->Position);
        // The order in which the chips were added is not part of the rule. A position reserved
        // twice would still show up as a repeated number and fail the comparison.
        std::sort(reserved.begin(), reserved.end());
        EXPECT_EQ(reserved, r.Reserved) << int(r.CardType);
    }
    TTSA_Transport_Model view;
    // The view starts with 1 in the last field and is then refreshed with 2, so the refresh has to
    // leave no J41Reserved chip behind.
    view.AttachToMaster({true, true, false, true, 1});
    TTSA_Reservations cas{true, true, false, true, 2};
    view.RefreshReservedSlots(cas);
    int plain = 0, j41 = 0, voice = 0;
    // Position 16 holds two reservation chips at once here, the plain one and the voice signalling
    // one. FindTimeSlot gives a single chip, so the row is walked and each sort counted.
    for (const TTSA_Chip* chip : view.Chips(mTransmit))
        if (chip->Position == 16) {
            plain += !chip->J41Reserved && !chip->VoiceSignallingReserved;
            j41 += chip->J41Reserved;
            voice += chip->VoiceSignallingReserved;
        }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(j41, 0);
    EXPECT_EQ(voice, 1);
}

// Slot 1's J.57 card owns the numbers 0-29 instead of 0-17. Slot 2 is fitted but owns no number,
// and slot 3 still begins at 36. Number 54 gives slot 4 although no card is configured there.
TEST(Preview, AJ57CardTakesTheNextSlotsOwnerIds)
{
    TTSA_Preview_Input in = E1Input();
    in.ReserveSlot16 = false;
    in.Slots[1].Codec = PreviewCodec(3, 4, 12);    // J.57 H.12
    in.Slots[2].Codec = PreviewCodec(3, 1, 3);
    in.Slots[3].Codec = PreviewCodec(3, 1, 3);
    auto& t1 = in.E1.SlotMaps[miLine1PrimaryTx];
    const int owners[] = {0, 29, 30, 35, 36, 53, 54};
    // Owner i of the list is stored at position i + 1, which keeps clear of position 0.
    for (int i = 0; i < 7; ++i)
        t1[size_t(i + 1)] = Card(owners[i]);
    const TTSA_Preview preview = BuildPreview(in);
    const std::vector<int> ids = Ids(preview.Line1, mTransmit);
    // Owners 30-35 were slot 2's numbers, which the J.57 card passed over.
    EXPECT_EQ(std::vector<int>(ids.begin() + 1, ids.begin() + 8), (std::vector<int>{1, 1, -2, -2, 3, 3, 4}));
    EXPECT_EQ(preview.Line1.FindTimeSlot(1, mTransmit)->SlotColor, Colors::Blue);
    EXPECT_EQ(preview.Line1.FindTimeSlot(5, mTransmit)->SlotColor, Colors::Green);
}

TEST(Preview, OwnerRangesByAlgorithm)
{
    // Who owns numbers 19, 25 and 32 (slot 2's range unless slot 1 spans
    // it), 36 and 54 (the starts of slots 3 and 4 after a plain slot 1).
    // The preview's walk is not the editor's: Linear 24 spans 24 numbers at
    // any mode, and Linear 20 at mode 11 moves slot 3 on to 32.
    struct Row {
        TKova_Codec_Configuration Slot1;
        std::vector<int> Ids;
    };
    // Reading the fourth row: 20 numbers for slot 1 are 0-19, so 19 is its last and 25 has no
    // owner. Slot 3 then starts at 32 and takes both 32 and 36, and 54 falls to slot 4. In the
    // third row slot 1 has 0-29, so 25 is its own and 32 belongs to nobody.
    const Row rows[] = {
        {PreviewCodec(3, 1, 3), {2, 2, 2, 3, 4}},
        {PreviewCodec(3, 4, 12, 1), {2, 2, 2, 3, 4}},  // J.57 on the other bus: still 18 numbers
        {PreviewCodec(3, 6, 13), {1, 1, -2, 3, 4}},    // Linear 20 at mode 13: 30 numbers
        {PreviewCodec(3, 6, 11), {1, -2, 3, 3, 4}},    // at mode 11: 20, and slot 3 starts at 32
        {PreviewCodec(3, 7, 11), {1, -2, -2, 3, 4}},   // Linear 24: 24 numbers
        {PreviewCodec(3, 7, 13), {1, -2, -2, 3, 4}},   // at any mode
        {PreviewCodec(1, 5, 3), {1, -2, -2, 3, 4}},
    };
    for (const Row& r : rows) {
        TTSA_Preview_Input in = E1Input();
        in.Slots[1].Codec = r.Slot1;
        auto& t1 = in.E1.SlotMaps[miLine1PrimaryTx];
        const int owners[] = {19, 25, 32, 36, 54};
        // The five numbers go to positions 2-6, in the order of the expected lists.
        for (int i = 0; i < 5; ++i)
            t1[size_t(2 + i)] = Card(owners[i]);
        const std::vector<int> ids = Ids(BuildPreview(in).Line1, mTransmit);
        EXPECT_EQ(std::vector<int>(ids.begin() + 2, ids.begin() + 7), r.Ids)
            << int(r.Slot1.Algorithm) << "/" << int(r.Slot1.BandwidthMode);
    }
}

// The walk stops after card slot 6. Going on, it would reach slot 7 (or
// slot 8 when slot 6's card passes slot 7 over), transport slots without
// a codec card, and draw the numbers that follow slot 6's range as chips
// of the in-band links' owner kinds ("IB Nx Tx", "IB Pr Tx"); those
// entries are left out.
TEST(Preview, OwnerNumbersPastCardSlot6GetNoChip)
{
    struct Row {
        const char* Name;
        uint8_t Slot6Algorithm;
        std::vector<int> Owners;
        std::vector<int> Ids;
    };
    // With 18 numbers a slot, slot 6 owns 90-107, so 107 is its last and 108 and 125 are the ends
    // of the range after it. A J.57 card there owns 90-119, and the walk would next start at 126.
    const Row rows[] = {
        {"six plain cards", 1, {107, 108, 125}, {6, -2, -2}},
        {"J.57 in slot 6 passing slot 7 over", 4, {119, 120, 126}, {6, -2, -2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TTSA_Preview_Input in = E1Input();
        in.ReserveSlot16 = false;
        for (int k = 1; k <= 5; ++k)
            in.Slots[size_t(k)].Codec = PreviewCodec(3, 1, 3);
        in.Slots[6].Codec = PreviewCodec(3, r.Slot6Algorithm, 12);
        auto& t1 = in.E1.SlotMaps[miLine1PrimaryTx];
        for (size_t i = 0; i < r.Owners.size(); ++i)
            t1[i + 1] = Card(r.Owners[i]);
        const std::vector<int> ids = Ids(BuildPreview(in).Line1, mTransmit);
        EXPECT_EQ(std::vector<int>(ids.begin() + 1, ids.begin() + 1 + std::ptrdiff_t(r.Ids.size())), r.Ids);
    }
}

TEST(Preview, ChannelsSplitTheCardsSlots)
{
    TTSA_Preview_Input in = E1Input();
    in.Slots[1].Codec = PreviewCodec(1, 1, 3);     // four channels of 8 / 4 = 2 slots
    in.Slots[2].Voice = true;
    auto& r1 = in.E1.SlotMaps[miLine1PrimaryRx];
    // Owner number n belongs to channel n / 2 here: numbers 4 and 5 are channel 2.
    for (int i = 0; i < 8; ++i)
        r1[size_t(1 + i)] = Card(i);
    // Slot 2's numbers start at 18, so this is number 2 within the voice card. There each number
    // is a channel of its own, which makes it channel 2.
    r1[20] = Card(18 + 2);
    const TTSA_Preview p = BuildPreview(in);
    std::vector<int> channels;
    for (int i = 1; i <= 8; ++i)
        channels.push_back(p.Line1.FindTimeSlot(i, mReceive)->ChannelID);
    EXPECT_EQ(channels, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_TRUE(p.Line1.FindTimeSlot(1, mReceive)->IdentifyChannels);
    const TTSA_Chip* voice = p.Line1.FindTimeSlot(20, mReceive);
    EXPECT_EQ(voice->ChannelID, 2);
    EXPECT_TRUE(voice->IdentifyChannels);
}

TEST(Preview, ActiveGpiInputsSwitchOnlyTheTransmitRow)
{
    TTSA_Preview_Input in = E1Input();
    in.Slots[1].Codec = PreviewCodec(3, 1, 3);
    in.Slots[2].Codec = PreviewCodec(3, 1, 3);
    auto& maps = in.E1.SlotMaps;
    // Position 5 has a different owner in the primary and the alternate maps, so the SlotID shows
    // which map a row was drawn from.
    maps[miLine1PrimaryTx][5] = Card(0);
    maps[miLine1PrimaryRx][5] = Card(0);
    maps[miLine1AlternateTx][5] = Card(18, 2);
    maps[miLine1AlternateRx][5] = Card(18, 2);
    maps[miLine1AlternateTx][6] = Card(18, 3);
    // The array is indexed by the GPI number stored in the entries. Input 2 switches position 5 of
    // the transmit row to slot 2; the entry at 6 waits for input 3 and is not drawn.
    in.GpiInputActive[2] = true;
    const TTSA_Preview primary = BuildPreview(in);
    EXPECT_EQ(primary.Line1.FindTimeSlot(5, mTransmit)->SlotID, 2);
    EXPECT_EQ(primary.Line1.FindTimeSlot(5, mTransmit)->GPI, 2);
    EXPECT_EQ(primary.Line1.FindTimeSlot(6, mTransmit), nullptr);
    EXPECT_EQ(primary.Line1.FindTimeSlot(5, mReceive)->SlotID, 1);

    // In the alternate view the transmit entry at 6 is drawn although input 3 is off, but its chip
    // reports GPI 0. The receive chip at 5 reports the number it was stored with.
    in.Alternate = true;
    const TTSA_Preview alternate = BuildPreview(in);
    EXPECT_EQ(alternate.Line1.FindTimeSlot(6, mTransmit)->GPI, 0);
    EXPECT_EQ(alternate.Line1.FindTimeSlot(5, mReceive)->GPI, 2);
}

TEST(Preview, SlotCountsBackupAndSlot16)
{
    // A T1 card with AMI on line 1: positions 22-31 get no chip there.
    TTSA_Preview_Input in = E1Input(13);
    in.E1.Line1Flag3 = true;
    in.Slots[1].Codec = PreviewCodec(3, 1, 3);
    for (int p : {21, 22, 31}) {
        in.E1.SlotMaps[miLine1PrimaryTx][size_t(p)] = Card(1);
        in.E1.SlotMaps[miLine2PrimaryTx][size_t(p)] = Card(1);
    }
    TTSA_Preview p = BuildPreview(in);
    EXPECT_EQ(p.Line1.MaxE1T1Slots(), 21);
    EXPECT_EQ(p.Line2.MaxE1T1Slots(), 24);
    EXPECT_NE(p.Line1.FindTimeSlot(21, mTransmit), nullptr);
    EXPECT_EQ(p.Line1.FindTimeSlot(22, mTransmit), nullptr);
    EXPECT_NE(p.Line2.FindTimeSlot(22, mTransmit), nullptr);
    EXPECT_TRUE(p.ReserveTimeSlot16);
    EXPECT_TRUE(p.Line1.FindTimeSlot(16, mTransmit)->Reserved);

    // Slot 16 used in one working map frees it in both strips.
    in.E1.SlotMaps[miLine2PrimaryRx][16] = Card(2);
    p = BuildPreview(in);
    EXPECT_FALSE(p.ReserveTimeSlot16);
    EXPECT_EQ(p.Line1.FindTimeSlot(16, mTransmit), nullptr);

    // Line-to-line back-up leaves line 2 empty.
    in.E1.Flag610 = true;
    // A preview is a result of its input at the time of the call, so it is built again after every
    // change to the maps or flags.
    p = BuildPreview(in);
    EXPECT_TRUE(p.Line2.DisableLine2);
    EXPECT_TRUE(p.Line2.Chips(mTransmit).empty());
    EXPECT_TRUE(p.Line2.Chips(mReceive).empty());
}

TEST(Preview, OtherKindsOfEntry)
{
    TTSA_Preview_Input in = E1Input();
    in.IPCardInTransportSlot = true;
    // The aux entry below needs an aux card to belong to, on the E1 card's own bus. Its owner
    // number 3 counts from zero and so means slot 4.
    in.Slots[4].Aux = TKova_Aux_Configuration{};
    in.Slots[4].Aux->Bus = {true, 0};
    auto& t1 = in.E1.SlotMaps[miLine1PrimaryTx];
    t1[2] = PreviewEntry(0x14, 0, 0);               // X.21 over IP
    t1[3] = PreviewEntry(0x18, 2, 7);               // drop-and-insert, group 2
    t1[4] = PreviewEntry(0x10, 1, 192 + 9);         // from line 1, slot 9, group 1
    t1[5] = PreviewEntry(0x11, 0, 3);               // aux
    const TTSA_Preview p = BuildPreview(in);
    EXPECT_EQ(p.Line1.FindTimeSlot(2, mTransmit)->OwnerKind, 60);
    const TTSA_Chip* dni = p.Line1.FindTimeSlot(3, mTransmit);
    EXPECT_EQ(dni->OwnerKind, 50);
    EXPECT_EQ(dni->SlotColor, Colors::Green);
    const TTSA_Chip* x = p.Line1.FindTimeSlot(4, mTransmit);
    EXPECT_EQ(x->OwnerKind, 20);
    EXPECT_EQ(x->LineNumber, 1);
    EXPECT_EQ(x->SlotIdentificationNumber, 9);
    EXPECT_EQ(BlockLabel(*x, 1, mTransmit), "X Read from Line 1");
    int bridges = 0;
    // The position holds a second chip of kind 70 beside the one FindTimeSlot returned, so the
    // whole row has to be searched for it.
    for (const TTSA_Chip* chip : p.Line1.Chips(mTransmit))
        bridges += chip->OwnerKind == 70 && chip->Position == 4;
    EXPECT_EQ(bridges, 1);
    const TTSA_Chip* aux = p.Line1.FindTimeSlot(5, mTransmit);
    EXPECT_EQ(aux->OwnerKind, 61);
    EXPECT_EQ(aux->SlotID, 4);
    // The label depends on the row asked for as well as on the chip: the same aux chip reads
    // differently for transmit and receive.
    EXPECT_EQ(BlockLabel(*aux, 1, mTransmit), "#4");
    EXPECT_EQ(BlockLabel(*aux, 1, mReceive), "Aux 5 Ch");
}
