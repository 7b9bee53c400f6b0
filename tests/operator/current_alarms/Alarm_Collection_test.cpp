/*
 * Checks the alarm list from grading a single report up to whole status replies. A report is
 * matched to an entry by unit, slot, code and text, moves that entry between active, acknowledged
 * and cleared, and queues a change for the sounds when the entry is raised or cleared. The later
 * tests compare the running tallies with a scan of the entries, and a batch of reports with the
 * same reports made one at a time. Time comes from the fixture's manual clock, and a new
 * collection has to outlast its lock-out before first raises get a time.
 */
#include "Alarms_Fixture.h"

namespace {

// ---- Grading -------------------------------------------------------------------

struct CodeGrade {
    quint8 code;
    TAlarm_Category current;
    TAlarm_Category expected;
};

// Codes 253 to 255 set the severity whatever it was before, so 253 lowers critical to minor. Code
// 35 keeps the current severity, and the other codes tried here drop it to cNone.
TEST(AlarmGrading, OtherFamiliesGradeByCode)
{
    const CodeGrade table[] = {
        { 253, cNone, cMinor },
        { 254, cNone, cMajor },
        { 255, cMinor, cCritical },
        { 253, cCritical, cMinor },
        { 35, cCritical, cCritical },
        { 35, cMajor, cMajor },
        { 35, cNone, cNone },
        { 1, cCritical, cNone },
        { 0, cMajor, cNone },
    };
    for (TQelUnitType type : { utCassedo, utZenthar, utKovaAoIP, utBraidcaster }) {
        FakeUnit unit("u", type);
        for (const CodeGrade& row : table)
            EXPECT_EQ(GradeAlarm(unit, 9, row.code, row.current), row.expected)
                << "type " << type << " code " << int(row.code) << " from " << int(row.current);
    }
}

// The slot plays no part in these one-byte lists. Codes 50 and 53 come out minor only because 1 is
// in the Minor list; 54 lies outside that range and keeps what it had.
TEST(AlarmGrading, KovaOneByteListsMostSevereListWins)
{
    TAlarmCategoryLists lists;
    lists.Minor = { 7, 8, 1 };
    lists.Major = { 8, 9 };
    lists.Critical = { 3, 9 };
    struct Row {
        quint8 code;
        TAlarm_Category current;
        TAlarm_Category expected;
    } const table[] = {
        { 7, cNone, cMinor },
        { 8, cNone, cMajor },   // minor and major: major
        { 9, cNone, cCritical }, // major and critical: critical
        { 3, cMinor, cCritical },
        { 1, cNone, cMinor },
        { 50, cNone, cMinor }, // sync failures A to D look up code 1
        { 53, cNone, cMinor },
        { 54, cMajor, cMajor }, // no match: unchanged
        { 253, cMajor, cMajor }, // no family codes on a Kova
    };
    for (const Row& row : table)
        EXPECT_EQ(GradeFromCategoryLists(lists, 4, row.code, row.current), row.expected) << int(row.code);
}

TEST(AlarmGrading, KovaPerSlotListsMatchCodeAndSlot)
{
    // A wide entry holds the slot in its high byte and the code in its low byte, so slot 2 with
    // code 7 is 2 * 256 + 7 = 519.
    TAlarmCategoryLists lists;
    lists.PerSlot = true;
    lists.Minor = { 7 };                         // ignored with the per-slot flag
    lists.MinorWide = { quint16(2 << 8 | 7), quint16(3 << 8 | 50) };
    lists.CriticalWide = { quint16(2 << 8 | 7), quint16(9 << 8 | 35) };
    // Slot 3 with code 1 is listed as major on purpose: if code 50 were still looked up as 1, the
    // slot 3 check below would give major instead of minor.
    lists.MajorWide = { quint16(3 << 8 | 1) };
    // The pair is in both the minor and the critical list, and the more severe one wins here too.
    EXPECT_EQ(GradeFromCategoryLists(lists, 2, 7, cNone), cCritical);
    EXPECT_EQ(GradeFromCategoryLists(lists, 4, 7, cMinor), cMinor); // other slot: unchanged
    EXPECT_EQ(GradeFromCategoryLists(lists, 3, 50, cNone), cMinor); // 50 as itself, not as code 1
    EXPECT_EQ(GradeFromCategoryLists(lists, 9, 35, cNone), cCritical);
}

TEST(AlarmGrading, KovaWithoutListsKeepsSeverity)
{
    // A unit that supplies no lists leaves the severity as passed in. Once it has lists a match
    // replaces the severity, even downwards from major to minor.
    FakeUnit kova("k", utKova);
    EXPECT_EQ(GradeAlarm(kova, 1, 7, cMajor), cMajor);
    kova.HasLists = true;
    kova.Lists.Minor = { 7 };
    EXPECT_EQ(GradeAlarm(kova, 1, 7, cMajor), cMinor);
}

// ---- Raise, clear, acknowledge, remove --------------------------------------------

class AlarmCollectionTest : public AlarmsTest {
protected:
    // The members are built before this body runs, so the lock-out of Alarms has already begun
    // when the clock is moved past it.
    AlarmCollectionTest()
    {
        PassLockout();
        Alarms.SetPlayer(&Player);
    }
    // Code 254 is the default because it grades as major on the default unit type. Returns null
    // when the report did not lead to an entry.
    const TAlarmCollectionItem* Raise(FakeUnit& unit, const QByteArray& text, quint8 code = 254, int slot = 1)
    {
        Alarms.SetUnitAlarm(&unit, slot, "Audio", code, text, true);
        return Alarms.Find(&unit, slot, code, text);
    }
    // True means a matching entry was found, even if it was cleared already.
    bool Clear(FakeUnit& unit, const QByteArray& text, quint8 code = 254, int slot = 1)
    {
        return Alarms.SetUnitAlarm(&unit, slot, "Audio", code, text, false);
    }

    TAlarmCollection Alarms;
    FakePlayer Player;
    FakeUnit A { "Unit A" };
    FakeUnit B { "Unit B" };
};

TEST_F(AlarmCollectionTest, RaiseAddsOneEntryAndQueuesIt)
{
    const TAlarmCollectionItem* item = Raise(A, "Link down");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->State, asActive);
    EXPECT_EQ(item->Severity, cMajor);
    EXPECT_EQ(item->SlotName, "Audio");
    EXPECT_NE(item->RaisedTime, 0);
    EXPECT_EQ(Alarms.Count(), 1);
    ASSERT_EQ(Alarms.Queue().size(), 1u);
    EXPECT_EQ(Alarms.Queue().front().Text, "Link down");
    EXPECT_TRUE(Alarms.HasActiveMajor());
}

TEST_F(AlarmCollectionTest, SecondRaiseOfActiveOrAcknowledgedChangesNothing)
{
    const TAlarmCollectionItem* item = Raise(A, "Link down");
    const double raised = item->RaisedTime;
    // Moves time on by a minute so that a repeated raise which wrote RaisedTime again would show
    // up in the comparison below.
    Clock.Advance(60000);
    // The slot name is not part of the key: this report matches the existing entry, is ignored,
    // and the first name stays.
    EXPECT_FALSE(Alarms.SetUnitAlarm(&A, 1, "Other name", 254, "Link down", true));
    Alarms.Acknowledge(item->Id);
    EXPECT_FALSE(Alarms.SetUnitAlarm(&A, 1, "Audio", 254, "Link down", true));
    EXPECT_EQ(item->State, asAcknowledged);
    EXPECT_EQ(item->RaisedTime, raised);
    EXPECT_EQ(item->SlotName, "Audio");
    EXPECT_EQ(Alarms.Count(), 1);
    EXPECT_EQ(Alarms.Queue().size(), 1u);
}

TEST_F(AlarmCollectionTest, KeyIsUnitSlotCodeAndExactText)
{
    // Each further raise differs from the first in exactly one part of the key: unit, slot, code,
    // then the case of one letter. Five raises therefore give five entries.
    Raise(A, "Link down");
    Raise(B, "Link down");
    Raise(A, "Link down", 254, 2);
    Raise(A, "Link down", 253);
    Raise(A, "link down");
    EXPECT_EQ(Alarms.Count(), 5);
}

TEST_F(AlarmCollectionTest, ClearAndReRaise)
{
    // The same pointer is read through the clear and the re-raise below, which works because both
    // change the entry in place.
    const TAlarmCollectionItem* item = Raise(A, "Link down");
    const quint64 id = item->Id;
    EXPECT_TRUE(Clear(A, "Link down"));
    EXPECT_EQ(item->State, asCleared);
    EXPECT_TRUE(Alarms.HasCleared());
    EXPECT_FALSE(Alarms.HasActiveMajor());
    EXPECT_EQ(Alarms.Queue().size(), 2u);
    EXPECT_TRUE(Clear(A, "Link down")); // found, already cleared: no new change
    EXPECT_EQ(Alarms.Queue().size(), 2u);

    const double firstTime = item->RaisedTime;
    Clock.Advance(5000);
    // A re-raise revives the cleared entry with its old Id and slot name; only the state and the
    // time change. The queue goes from 2 to 3: raise, clear, raise.
    EXPECT_TRUE(Alarms.SetUnitAlarm(&A, 1, "Renamed", 254, "Link down", true));
    EXPECT_EQ(item->Id, id);
    EXPECT_EQ(item->State, asActive);
    EXPECT_GT(item->RaisedTime, firstTime);
    EXPECT_EQ(item->SlotName, "Audio");
    EXPECT_EQ(Alarms.Queue().size(), 3u);
    EXPECT_EQ(Alarms.Count(), 1);
}

TEST_F(AlarmCollectionTest, ClearOfUnlistedAlarmChangesNothing)
{
    EXPECT_FALSE(Clear(A, "Never raised"));
    EXPECT_EQ(Alarms.Count(), 0);
    EXPECT_TRUE(Alarms.Queue().empty());
}

TEST_F(AlarmCollectionTest, DisconnectedUnitOnlyReportsUnitDisconnected)
{
    A.Connected = false;
    EXPECT_FALSE(Alarms.SetUnitAlarm(&A, 1, "Audio", 255, "Link down", true));
    EXPECT_EQ(Alarms.Count(), 0);
    // The text is what lets this report through while the unit is away. Code 35 would only keep
    // the current severity, so critical does not come from the code.
    EXPECT_TRUE(Alarms.SetUnitAlarm(&A, 9, "Connection", 35, UnitDisconnectedText, true));
    const TAlarmCollectionItem* item = Alarms.Find(&A, 9, 35, UnitDisconnectedText);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Severity, cCritical); // whatever its code

    // The unit must be back for a moment, or there would be no entry on which to show that a later
    // clear is dropped.
    A.Connected = true;
    Raise(A, "Link down");
    A.Connected = false;
    EXPECT_FALSE(Clear(A, "Link down")); // clears from a lost unit are dropped too
    EXPECT_EQ(Alarms.Find(&A, 1, 254, "Link down")->State, asActive);
}

// Regrading starts from the entry's present severity, so critical survives until the unit offers a
// list that names code 35. The tallies have to move with the entry, or HasActiveCritical would
// stay set.
TEST_F(AlarmCollectionTest, KovaUnitDisconnectedRegradedFromItsLists)
{
    FakeUnit kova("Rack", utKova);
    kova.Connected = false;
    Alarms.SetUnitAlarm(&kova, 9, "Connection", 35, UnitDisconnectedText, true);
    const TAlarmCollectionItem* item = Alarms.Find(&kova, 9, 35, UnitDisconnectedText);
    EXPECT_EQ(item->Severity, cCritical);
    Alarms.LookupSeverity(item->Id);
    EXPECT_EQ(item->Severity, cCritical); // no lists, no match: kept
    kova.HasLists = true;
    kova.Lists.Minor = { 35 };
    Alarms.LookupSeverity(item->Id);
    EXPECT_EQ(item->Severity, cMinor);
    EXPECT_TRUE(Alarms.HasActiveMinor());
    EXPECT_FALSE(Alarms.HasActiveCritical());
}

TEST_F(AlarmCollectionTest, AcknowledgeActiveKeepsItClearedLeaves)
{
    const quint64 active = Raise(A, "One")->Id;
    const quint64 cleared = Raise(A, "Two")->Id;
    Clear(A, "Two");
    // Three changes are queued by now: two raises and a clear. Acknowledging adds none, and
    // deleting an entry leaves its queued changes in place to be dropped when their turn comes.
    const size_t queued = Alarms.Queue().size();

    Alarms.Acknowledge(active);
    EXPECT_EQ(Alarms.Item(active)->State, asAcknowledged);
    EXPECT_FALSE(Alarms.HasActiveMajor());
    Alarms.Acknowledge(active);
    EXPECT_EQ(Alarms.Item(active)->State, asAcknowledged);

    // Acknowledging a cleared entry deletes it, so its id must not be used to fetch the item
    // afterwards.
    Alarms.Acknowledge(cleared);
    EXPECT_FALSE(Alarms.Contains(cleared));
    EXPECT_EQ(Alarms.Find(&A, 1, 254, "Two"), nullptr);
    EXPECT_FALSE(Alarms.HasCleared());
    EXPECT_EQ(Alarms.Queue().size(), queued);
    EXPECT_EQ(Alarms.Count(), 1);
}

TEST_F(AlarmCollectionTest, RemoveClearedAndRemoveUnitAlarms)
{
    Raise(A, "One");
    Raise(A, "Two");
    Raise(B, "One");
    Raise(B, "Two");
    Clear(A, "Two");
    Clear(B, "One");
    // Removes cleared entries of both units: Two of A and One of B go, which leaves one active
    // entry for each unit.
    Alarms.RemoveCleared();
    EXPECT_EQ(Alarms.Count(), 2);
    EXPECT_FALSE(Alarms.HasCleared());
    EXPECT_NE(Alarms.Find(&A, 1, 254, "One"), nullptr);
    EXPECT_NE(Alarms.Find(&B, 1, 254, "Two"), nullptr);

    // Returns the number of entries removed, here the single one A has left.
    EXPECT_EQ(Alarms.RemoveUnitAlarms(&A), 1);
    EXPECT_EQ(Alarms.Find(&A, 1, 254, "One"), nullptr);
    EXPECT_EQ(Alarms.Count(), 1);
    // A removed key can be raised afresh.
    EXPECT_NE(Raise(A, "One"), nullptr);
    EXPECT_EQ(Alarms.Count(), 2);
}

// ---- Lock-out ----------------------------------------------------------------------

TEST_F(AlarmsTest, AlarmsFirstRaisedInTheLockoutArePreExisting)
{
    // Uses its own collection on the plain fixture, because AlarmCollectionTest steps past the
    // lock-out in its constructor.
    TAlarmCollection alarms;
    FakeUnit unit("u");
    Clock.Advance(9999);
    EXPECT_TRUE(alarms.LockoutActive());
    alarms.SetUnitAlarm(&unit, 1, "MCU", 255, "Early", true);
    alarms.SetUnitAlarm(&unit, 1, "MCU", 255, "Early and cleared", true);
    alarms.SetUnitAlarm(&unit, 1, "MCU", 255, "Early and cleared", false);
    alarms.SetUnitAlarm(&unit, 1, "MCU", 255, "Early and cleared", true); // re-raise: timed
    // The lock-out covers the first 9999 ms after construction and is over at exactly 10000.
    Clock.Advance(1);
    EXPECT_FALSE(alarms.LockoutActive());
    alarms.SetUnitAlarm(&unit, 1, "MCU", 255, "Late", true);

    // A RaisedTime of 0 marks an alarm that was there before the lock-out ended. Only a first
    // raise gets it; the re-raise of a cleared entry is timed even inside the lock-out.
    EXPECT_EQ(alarms.Find(&unit, 1, 255, "Early")->RaisedTime, 0);
    EXPECT_NE(alarms.Find(&unit, 1, 255, "Early and cleared")->RaisedTime, 0);
    const double late = alarms.Find(&unit, 1, 255, "Late")->RaisedTime;
    EXPECT_NE(late, 0);
    // Times are in days, so the 1 ms between the two raises is 1 / 86400000, about 1.16e-8. The
    // tolerance is less than a tenth of that.
    EXPECT_NEAR(late - alarms.Find(&unit, 1, 255, "Early and cleared")->RaisedTime, 1 / 86400000.0, 1e-9);
}

} // namespace

namespace {

// The running tallies behind HasActive... and HasCleared against a scan of
// the entries, over a long random mix of every operation.
TEST_F(AlarmCollectionTest, TalliesFollowEveryOperation)
{
    FakeUnit kova("Rack", utKova);
    kova.HasLists = true;
    FakeUnit* units[] = { &A, &B, &kova };
    const quint8 codes[] = { 253, 254, 255, 35, 7 };
    // A small generator with a fixed seed gives the same sequence on every run, so a failing step
    // can be repeated. The unsigned arithmetic wraps by design, and the upper bits are used
    // because the low bits of such a generator repeat quickly.
    quint32 seed = 12345;
    const auto next = [&seed](quint32 range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int step = 0; step < 4000; ++step) {
        FakeUnit* unit = units[next(3)];
        const quint8 code = codes[next(5)];
        // Three units, five codes and four texts make only 60 keys, so reports often hit an entry
        // that already exists in some state.
        const QByteArray text = "T" + QByteArray::number(next(4));
        switch (next(10)) {
        case 0:
        case 1:
        case 2:
            Alarms.SetUnitAlarm(unit, 1, "x", code, text, true);
            break;
        case 3:
        case 4:
            Alarms.SetUnitAlarm(unit, 1, "x", code, text, false);
            break;
        case 5:
        case 6:
            // The key drawn may not be listed at the moment, in which case the step does nothing.
            if (const TAlarmCollectionItem* item = Alarms.Find(unit, 1, code, text))
                Alarms.Acknowledge(item->Id);
            break;
        case 7:
            // Codes 7 and 35 go in and out of the lists, and 0 matches no code used here. The
            // regrading that follows moves active entries between severities, which the tallies
            // must track without any raise or clear.
            kova.Lists.Minor = { quint8(next(2) ? 7 : 0) };
            kova.Lists.Critical = { quint8(next(2) ? 35 : 0) };
            // Regrades while walking the list, so LookupSeverity may change entries but must not
            // add or remove any.
            for (const TAlarmCollectionItem& item : Alarms.Items())
                Alarms.LookupSeverity(item.Id);
            break;
        case 8:
            // The removals are kept rare, about one step in 200 for a unit and one in 100 for the
            // cleared entries, so that the list has time to fill up between them.
            if (next(20) == 0)
                Alarms.RemoveUnitAlarms(unit);
            break;
        default:
            if (next(10) == 0)
                Alarms.RemoveCleared();
            break;
        }
        // Rebuilds the expected flags from nothing on each step. Only active entries count towards
        // a severity; acknowledged ones do not.
        bool active[4] = {};
        bool cleared = false;
        for (const TAlarmCollectionItem& item : Alarms.Items()) {
            if (item.State == asActive)
                active[item.Severity] = true;
            cleared |= item.State == asCleared;
        }
        // ASSERT ends the test at the first mismatch, so the step printed is the operation that
        // broke the tally.
        ASSERT_EQ(Alarms.HasActiveMinor(), active[cMinor]) << "step " << step;
        ASSERT_EQ(Alarms.HasActiveMajor(), active[cMajor]) << "step " << step;
        ASSERT_EQ(Alarms.HasActiveCritical(), active[cCritical]) << "step " << step;
        ASSERT_EQ(Alarms.HasCleared(), cleared) << "step " << step;
    }
}

} // namespace

// ---- Batches of one status reply -------------------------------------------------

namespace {

// The list as the window would show it: every field of every entry, in order.
std::vector<std::string> Rows(const TAlarmCollection& list)
{
    // The id is part of a row, so two lists compare equal only if they also hand out ids in the
    // same sequence. RaisedTime is not compared.
    std::vector<std::string> rows;
    for (const TAlarmCollectionItem& i : list.Items())
        rows.push_back(i.Unit->ShortDescription().toStdString() + "|" + std::to_string(i.Slot) + "|"
            + std::to_string(i.AlarmCode) + "|" + i.Text.toStdString() + "|" + i.SlotName.toStdString() + "|"
            + std::to_string(i.State) + "|" + std::to_string(i.Severity) + "|" + std::to_string(i.Id));
    return rows;
}

} // namespace

// Feeds the same replies to two lists, one report at a time and as a batch, and compares them
// after each reply.
TEST_F(AlarmCollectionTest, BatchOfReportsEndsAsTheReportsOneByOne)
{
    const QByteArray name = "Digital Duplex";
    const QByteArray texts[] = { "Fan Alarm", "PSU Alarm 1", "LOS (Line 1)", "Unit disconnected" };
    // Each reply reports the same conditions, in the same order, raised or not;
    // the third comes in another order, the fifth from a unit that went away.
    struct Reply {
        FakeUnit* unit;
        std::vector<std::pair<int, bool>> rows; // text index, raised
    };
    FakeUnit a("A", utCassedo), b("B", utCassedo);
    const std::vector<Reply> replies = {
        { &a, { { 0, true }, { 1, false }, { 2, true } } },
        { &b, { { 0, true }, { 1, true } } },
        { &a, { { 2, false }, { 0, true }, { 1, true } } },
        { &a, { { 0, false }, { 1, true }, { 2, true } } },
        { &b, { { 0, true }, { 3, true }, { 1, false } } },
    };
    TAlarmCollection single, batched;
    for (size_t r = 0; r < replies.size(); ++r) {
        const Reply& reply = replies[r];
        reply.unit->Connected = r != 4;
        std::vector<TUnitAlarmReport> reports;
        int singleChanges = 0;
        for (auto [text, raised] : reply.rows) {
            // Spreads the texts over slots and codes while keeping each text's key fixed across
            // replies: text 1 is always slot 2 and code 254, text 2 slot 1 and code 255.
            const qint32 slot = 1 + text % 2;
            const quint8 code = quint8(253 + text % 3);
            // A report holds only pointers to the name and the text, so both must outlive the
            // call; they are declared outside the loop.
            reports.push_back({ slot, code, raised, &name, &texts[text] });
            // Counts the reports that returned true, the number the batch call has to return. The
            // first reply gives 2, since its clear of an unlisted alarm counts for nothing.
            singleChanges += single.SetUnitAlarm(reply.unit, slot, name, code, texts[text], raised) ? 1 : 0;
        }
        EXPECT_EQ(batched.SetUnitAlarms(reply.unit, reports.data(), int(reports.size())), singleChanges)
            << "reply " << r;
        EXPECT_EQ(Rows(batched), Rows(single)) << "reply " << r;
        EXPECT_EQ(batched.Queue().size(), single.Queue().size()) << "reply " << r;
        // Acknowledging by each list's own front id gives the next batch an entry that a repeated
        // raise must leave alone.
        if (r == 1) {
            // The operator acknowledges and tidies between replies.
            single.Acknowledge(single.Items().front().Id);
            batched.Acknowledge(batched.Items().front().Id);
        }
        // By now only the Fan Alarm of unit A is cleared, so one entry disappears and the last
        // reply meets a list that has shrunk since the previous batch.
        if (r == 3) {
            single.RemoveCleared();
            batched.RemoveCleared();
        }
    }
    // Unit A still has its PSU and LOS alarms at this point, so both calls should report 2.
    EXPECT_EQ(batched.RemoveUnitAlarms(&a), single.RemoveUnitAlarms(&a));
    EXPECT_EQ(Rows(batched), Rows(single));
    EXPECT_EQ(batched.HasActiveMinor(), single.HasActiveMinor());
    EXPECT_EQ(batched.HasActiveCritical(), single.HasActiveCritical());
}
