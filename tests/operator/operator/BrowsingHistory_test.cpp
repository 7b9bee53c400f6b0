/*
 * Drives a fixed-capacity back and forward history of pointers, including the two QAction objects
 * whose enabled state shows whether a step is possible. The tests fill a history with addresses of
 * View objects, then step, remove or clear, and check single results or the whole content. The
 * whole content comes from WalkOf, which reads it through the public stepping calls, so those
 * calls have to agree with one another. Entries are compared by address; the id values play no
 * part.
 */
#include "operator/BrowsingHistory.h"

#include <gtest/gtest.h>

#include <QAction>
#include <vector>

namespace {

struct View {
    int id;
};
using History = TBrowsingHistoryT<View>;

// Entries from oldest to newest and the position of the current one; the
// history is left with the same current entry.
struct Walk {
    std::vector<View*> entries;
    // Index into entries; it stays -1 for an empty history.
    int current = -1;
};

// Rewinds to the oldest entry while counting the steps, reads forward to the newest, then steps
// back to where it began. The count of steps back is also the index of the starting entry: with a,
// b, c and b current, backs is 1, and one closing GoBack leads from c to b.
Walk WalkOf(History& history)
{
    Walk walk;
    if (history.IsEmpty())
        return walk;
    int backs = 0;
    // CanGoBack ends the loop and not a null result, because null is a legal entry.
    while (history.CanGoBack()) {
        history.GoBack();
        ++backs;
    }
    // GoForward returns the entry it moves to, so the oldest one has to come from Current.
    walk.entries.push_back(history.Current());
    while (history.CanGoForward())
        walk.entries.push_back(history.GoForward());
    walk.current = backs;
    for (int i = int(walk.entries.size()) - 1; i > backs; --i)
        history.GoBack();
    return walk;
}

class BrowsingHistoryTest : public ::testing::Test {
protected:
    View a{1}, b{2}, c{3}, d{4}, e{5};
};

} // namespace

TEST_F(BrowsingHistoryTest, EmptyHistoryGoesNowhereAndDisablesTheActions)
{
    History history(10);
    QAction back, forward;
    // Both start enabled, so the checks fail unless attaching an action updates it at once.
    back.setEnabled(true);
    forward.setEnabled(true);
    history.SetBackAction(&back);
    history.SetForwardAction(&forward);
    EXPECT_FALSE(back.isEnabled());
    EXPECT_FALSE(forward.isEnabled());
    EXPECT_EQ(history.GoBack(), nullptr);
    EXPECT_EQ(history.GoForward(), nullptr);
    EXPECT_TRUE(history.IsEmpty());
}

// Only a repeat of the current entry is ignored; a view may occur again with another one in
// between, as in the Remove test with a, b, a, c, a.
TEST_F(BrowsingHistoryTest, AddingTheCurrentViewAgainRecordsNothing)
{
    History history(10);
    history.Add(&a);
    history.Add(&a);
    EXPECT_EQ(history.Count(), 1);
    history.Add(&b);
    history.Add(&b);
    EXPECT_EQ(WalkOf(history).entries, (std::vector<View*>{&a, &b}));
}

TEST_F(BrowsingHistoryTest, NilViewIsAnEntryOfItsOwn)
{
    History history(10);
    history.Add(nullptr); // an empty history takes it as its first entry
    EXPECT_FALSE(history.IsEmpty());
    history.Add(nullptr);
    EXPECT_EQ(history.Count(), 1);
    history.Add(&a);
    EXPECT_TRUE(history.CanGoBack());
    // This null is the entry stepped to. An impossible step returns null too, so only CanGoBack
    // tells them apart.
    EXPECT_EQ(history.GoBack(), nullptr);
    EXPECT_TRUE(history.CanGoForward());
    EXPECT_EQ(history.GoForward(), &a);
}

TEST_F(BrowsingHistoryTest, BackAndForwardFollowTheActions)
{
    History history(10);
    QAction back, forward;
    history.SetBackAction(&back);
    history.SetForwardAction(&forward);
    history.Add(&a);
    EXPECT_FALSE(back.isEnabled());
    history.Add(&b);
    history.Add(&c);
    EXPECT_TRUE(back.isEnabled());
    EXPECT_FALSE(forward.isEnabled());
    EXPECT_EQ(history.GoBack(), &b);
    EXPECT_TRUE(forward.isEnabled());
    EXPECT_EQ(history.GoBack(), &a);
    EXPECT_FALSE(back.isEnabled());
    // A step that is not possible leaves the current entry as it was.
    EXPECT_EQ(history.GoBack(), nullptr);
    EXPECT_EQ(history.Current(), &a);
    EXPECT_EQ(history.GoForward(), &b);
    EXPECT_EQ(history.GoForward(), &c);
    EXPECT_EQ(history.GoForward(), nullptr);
    EXPECT_FALSE(forward.isEnabled());
}

TEST_F(BrowsingHistoryTest, AddingAfterSteppingBackDropsTheNewerEntries)
{
    History history(10);
    for (View* v : {&a, &b, &c, &d})
        history.Add(v);
    history.GoBack();
    history.GoBack();
    // Two steps back from d make b current, so adding e discards c and d.
    history.Add(&e);
    EXPECT_FALSE(history.CanGoForward());
    const Walk walk = WalkOf(history);
    EXPECT_EQ(walk.entries, (std::vector<View*>{&a, &b, &e}));
    EXPECT_EQ(walk.current, 2);
}

TEST_F(BrowsingHistoryTest, FullRingOverwritesTheOldestEntry)
{
    constexpr int capacity = BrowsingHistoryCapacity;
    // One view more than the ring holds causes exactly one overwrite. The vector gets its full
    // size first, since the history refers to its elements by address.
    std::vector<View> views(capacity + 1);
    History history(capacity);
    for (View& v : views)
        history.Add(&v);
    EXPECT_EQ(history.Count(), capacity);
    int backs = 0;
    View* last = nullptr;
    // No entry is null here, so a null result can end the loop.
    while (View* v = history.GoBack()) {
        last = v;
        ++backs;
    }
    EXPECT_EQ(backs, capacity - 1);
    EXPECT_EQ(last, &views[1]); // views[0] was overwritten
    // The last, failed step left views[1] current, so one step forward gives views[2].
    EXPECT_EQ(history.GoForward(), &views[2]);
}

TEST_F(BrowsingHistoryTest, ClearEmptiesTheHistory)
{
    History history(10);
    QAction back;
    history.SetBackAction(&back);
    history.Add(&a);
    history.Add(&b);
    history.Clear();
    EXPECT_TRUE(history.IsEmpty());
    EXPECT_FALSE(back.isEnabled());
    history.Add(&c);
    EXPECT_EQ(WalkOf(history).entries, (std::vector<View*>{&c}));
}

TEST_F(BrowsingHistoryTest, RemoveTakesEveryOccurrenceAndClosesTheGaps)
{
    History history(10);
    for (View* v : {&a, &b, &a, &c, &a})
        history.Add(v);
    // The current entry is itself an a, so the position has to move as well: to c, index 1 of b,
    // c.
    history.Remove(&a);
    const Walk walk = WalkOf(history);
    EXPECT_EQ(walk.entries, (std::vector<View*>{&b, &c}));
    EXPECT_EQ(walk.current, 1);
}

TEST_F(BrowsingHistoryTest, RemovingTheCurrentEntryMakesTheOneBeforeItCurrent)
{
    struct Case {
        const char* name;
        int backs;               // steps back before removing
        int removed;             // index into the entries a, b, c, d
        std::vector<int> left;   // remaining entries
        int current;             // index of the current entry afterwards
    };
    // Each case starts with d current. One step back makes c current, and removing it leaves b
    // current at index 1. Removing b while d is current keeps d, but its index drops from 3 to 2.
    // With a current and removed, nothing lies before it, so b takes over at index 0.
    const Case cases[] = {
        {"current in the middle", 1, 2, {0, 1, 3}, 1},
        {"current is newest", 0, 3, {0, 1, 2}, 2},
        {"removed before current", 0, 1, {0, 2, 3}, 2},
        {"removed after current", 2, 3, {0, 1, 2}, 1},
        {"current is oldest", 3, 0, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable c hides the fixture's view of that name.
        View* all[] = {&a, &b, &this->c, &d};
        History history(10);
        for (View* v : all)
            history.Add(v);
        for (int i = 0; i < c.backs; ++i)
            history.GoBack();
        history.Remove(all[c.removed]);
        std::vector<View*> expected;
        for (int i : c.left)
            expected.push_back(all[i]);
        const Walk walk = WalkOf(history);
        EXPECT_EQ(walk.entries, expected);
        EXPECT_EQ(walk.current, c.current);
    }
}

TEST_F(BrowsingHistoryTest, RemoveWorksAcrossTheEndOfTheRing)
{
    History history(4);
    for (View* v : {&a, &b, &c, &d, &e}) // a is overwritten; e sits in slot 0
        history.Add(v);
    // From oldest to newest the ring holds b, c, d, e, and the entries after c run across its end.
    history.Remove(&c);
    Walk walk = WalkOf(history);
    EXPECT_EQ(walk.entries, (std::vector<View*>{&b, &d, &e}));
    EXPECT_EQ(walk.current, 2);
    history.Remove(&e);
    walk = WalkOf(history);
    EXPECT_EQ(walk.entries, (std::vector<View*>{&b, &d}));
    EXPECT_EQ(walk.current, 1);
    // Two places are free by now, so both additions fit without overwriting b.
    history.Add(&a);
    history.Add(&c);
    EXPECT_EQ(WalkOf(history).entries, (std::vector<View*>{&b, &d, &a, &c}));
}

TEST_F(BrowsingHistoryTest, RemovingTheOnlyEntryEmptiesTheHistory)
{
    History history(10);
    QAction back, forward;
    history.SetBackAction(&back);
    history.SetForwardAction(&forward);
    history.Add(&a);
    history.Add(&a);
    history.Remove(&b); // not there: nothing changes
    EXPECT_EQ(history.Count(), 1);
    history.Remove(&a);
    EXPECT_TRUE(history.IsEmpty());
    EXPECT_FALSE(back.isEnabled());
    EXPECT_FALSE(forward.isEnabled());
    history.Remove(&a); // empty: nothing to do
    history.Add(&b);
    EXPECT_EQ(history.Current(), &b);
}
