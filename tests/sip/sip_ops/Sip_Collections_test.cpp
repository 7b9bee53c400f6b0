// The algorithm and active-call collections: descriptions, ordered inserts,
// Assign and ownership.
#include "sip/Sip_Collections.h"

#include <gtest/gtest.h>

namespace {

// Exercises three collections whose items are created by the collection itself and filled in
// through the returned pointer, then read back by index, search or description. The helper here
// builds one algorithm with its modes, and the first test asks for the text of a code, channel
// mode, sampling rate and bit rate. The later tests cover shifting on insert and delete, index
// limits, Assign between items, and each item's link back to its collection. The tests keep plain
// pointers and never delete the items.
TAlgoPrefItem* AddAlgorithm(TAlgoPrefCollection& c, int code, const char* name,
    std::initializer_list<std::tuple<int, int, int, const char*>> modes) // channel, sampling, rate, bandwidth
{
    TAlgoPrefItem* item = c.Add();
    item->Algorithm = code;
    item->Name = name;
    for (auto [channel, sampling, rate, bandwidth] : modes) {
        TAlgoPrefModeItem* m = item->Modes.Add();
        m->ChannelMode = channel;
        m->SamplingRate = sampling;
        m->BitRate = rate;
        m->Bandwidth = bandwidth;
    }
    return item;
}

TEST(AlgoPrefCollection, DescriptionOfAChoice)
{
    TAlgoPrefCollection c;
    // Asking for code 0, channel 0, sampling 32, rate 128 passes over the first mode (16, 64) and
    // matches the second, so the text takes its "15 kHz".
    AddAlgorithm(c, 0, "Enhanced RURa 16-Bit", { { 0, 16, 64, "7.5 kHz" }, { 0, 32, 128, "15 kHz" }, { 7, 32, 256, "15 kHz" } });
    AddAlgorithm(c, 5, "MPEG 1 Layer II", { { 0, 48, 64, "48 kHz" } });
    // Repeats code 5 and the 0/48/64 mode with another bandwidth text, so the result shows which
    // of the two items was used.
    AddAlgorithm(c, 5, "MPEG 2 Layer II", { { 0, 24, 64, "24 kHz" }, { 0, 48, 64, "48 kHz (second)" } });

    struct Case {
        int Code, Channel, Sampling, Rate;
        const char* Text;
    } cases[] = {
        { 0, 0, 32, 128, "Enhanced RURa 16-Bit - 15 kHz - Mono - 128 kbps" },
        { 5, 0, 24, 64, "MPEG 2 Layer II - 24 kHz - Mono - 64 kbps" },
        // Both items of code 5 match: the later one gives the text.
        { 5, 0, 48, 64, "MPEG 2 Layer II - 48 kHz (second) - Mono - 64 kbps" },
        // A channel mode outside 0-3 that still matches leaves its part empty.
        { 0, 7, 32, 256, "Enhanced RURa 16-Bit - 15 kHz -  - 256 kbps" },
        { 0, 1, 32, 128, "Unknown" },   // only the channel mode differs
        { 3, 0, 32, 128, "Unknown" },   // unknown code
        { 0, 0, 32, 129, "Unknown" },
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetDescription(k.Code, k.Channel, k.Sampling, k.Rate), k.Text) << k.Text;
}

TEST(AlgoPrefSelectedCollection, InsertPutsAnEmptyItemAtTheIndex)
{
    TAlgoPrefSelectedAlgorithmCollection c;
    for (int rate : { 64, 128, 192 })
        c.Add()->BitRate = rate;
    // Inserting at 0 moves 64, 128 and 192 up to indexes 1 to 3.
    TAlgoPrefSelectedAlgorithmItem* fresh = c.Insert(0);
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.Items(0), fresh);
    EXPECT_EQ(fresh->BitRate, 0);
    EXPECT_EQ(fresh->Collection(), &c);
    EXPECT_EQ(c.Items(1)->BitRate, 64);
    EXPECT_EQ(c.Items(3)->BitRate, 192);

    c.Insert(4)->BitRate = 7; // at the end
    EXPECT_EQ(c.Items(4)->BitRate, 7);
    // There are five items now: reading stops at index 4, while inserting may also use index 5,
    // the end, so 6 is refused.
    EXPECT_THROW(c.Insert(6), std::out_of_range);
    EXPECT_THROW(c.Items(5), std::out_of_range);
    EXPECT_THROW(c.Delete(-1), std::out_of_range);
    c.Delete(0);
    EXPECT_EQ(c.Items(0)->BitRate, 64);
}

TEST(AlgoPrefSelectedCollection, AssignCopiesOnlyFromItsOwnKind)
{
    TAlgoPrefSelectedAlgorithmCollection c;
    TAlgoPrefSelectedAlgorithmItem* a = c.Add();
    TAlgoPrefSelectedAlgorithmItem* b = c.Add();
    a->Algorithm = 5;
    a->SamplingRate = 48;
    a->BitRate = 384;
    a->ChannelMode = 1;
    b->Assign(*a);
    // The arguments run code, channel mode, sampling rate, bit rate, not in the order the fields
    // were set above.
    EXPECT_TRUE(b->SameChoice(5, 1, 48, 384));
    EXPECT_EQ(b->Collection(), &c); // the item stays in its own collection

    TAlgoPrefModeItem mode;
    mode.ChannelMode = 3;
    mode.SamplingRate = 16;
    mode.BitRate = 64;
    // All three values differ from those in b, so even a partial copy from the other item type
    // would show.
    b->Assign(mode);
    EXPECT_TRUE(b->SameChoice(5, 1, 48, 384));
    // Both a and b now hold this choice; the search returns the earlier one.
    EXPECT_EQ(c.Find(5, 1, 48, 384), a);
    EXPECT_EQ(c.Find(5, 0, 48, 384), nullptr);
}

TEST(SipActiveCallCollection, ItemsKnowTheirCollectionAndClearEmptiesIt)
{
    TSipActiveCallCollection calls;
    TSipActiveCallItem* item = calls.Add();
    item->AudioCard = 3;
    EXPECT_EQ(item->Collection(), &calls);
    EXPECT_EQ(calls.Items(0)->AudioCard, 3);
    calls.Clear();
    EXPECT_EQ(calls.Count(), 0);
}

} // namespace
