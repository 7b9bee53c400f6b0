// The unit class table and the unit window registry: every row reads back
// through each of its keys, the families hold their models, and opening a
// unit's view opens the window registered for its family.
#include "Unit_Test_Support.h"

#include "settings/Unit_Class_Table.h"
#include "base/Unit_Window_Registry.h"

#include <QSet>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the table that describes each unit type and the registry that holds a window opener per
// unit family. The table tests read rows back through their keys, then offer damaged copies for
// registration and check that the table in use did not change. The window tests register openers
// that only record their calls, then open a unit's view to see which opener ran. The registry is
// shared, so the fixture empties it again after each test.
TEST(UnitClassTable, EveryRowReadsBackThroughEachKey)
{
    // These sets span the whole loop to catch a key used by two rows, which would leave the
    // reverse lookup with two possible answers.
    QSet<QByteArray> identifiers;
    QSet<char> prefixes;
    for (int type = 0; type < QelUnitTypeCount; ++type) {
        SCOPED_TRACE(type);
        const TUnitClass* row = FindUnitClass(type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(int(row->Type), type);
        // Pointers are compared, so the lookup has to return the very row of the table and not an
        // equal copy.
        EXPECT_EQ(UnitClassOfProfileIdentifier(row->ProfileIdentifier), row);
        EXPECT_FALSE(identifiers.contains(row->ProfileIdentifier));
        identifiers.insert(row->ProfileIdentifier);
        EXPECT_EQ(UnitTypeFromModelName(QString::fromLatin1(row->ModelName)), row->Type);
        // Every letter of the zero-terminated string is a prefix of its own, so one model may own
        // several. An empty string would simply skip the loop.
        for (const char* p = row->SerialPrefixes; *p; ++p) {
            EXPECT_FALSE(prefixes.contains(*p)) << *p;
            prefixes.insert(*p);
            EXPECT_EQ(UnitTypeOfSerialNumber(QByteArray(1, *p) + "0000042"), row->Type);
        }
        // The created unit belongs to the caller; the unique_ptr frees it at the end of each
        // round.
        std::unique_ptr<TAbstractQelUnit> unit(row->Create(nullptr));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->QelUnitType(), row->Type);
    }
    EXPECT_EQ(FindUnitClass(-1), nullptr);
    // Valid types run from 0 to QelUnitTypeCount - 1, so the count itself is the first value past
    // the end.
    EXPECT_EQ(FindUnitClass(QelUnitTypeCount), nullptr);
    EXPECT_FALSE(UnitTypeHas(QelUnitTypeCount, ucUnitClock));
    EXPECT_EQ(UnitClassOfProfileIdentifier("utFuture"), nullptr);
    EXPECT_EQ(UnitClassOfProfileIdentifier("utkova"), nullptr); // letter case counts
}

// Rows that do not stand one per model in the order of the enumeration are
// refused whole; the rows registered before stay.
TEST(UnitClassTable, RowsOutOfOrderOrShortAreRefused)
{
    // Starting from a copy of the registered rows means that each refusal below has a single
    // cause.
    std::array<TUnitClass, QelUnitTypeCount> rows {};
    for (int type = 0; type < QelUnitTypeCount; ++type)
        rows[size_t(type)] = *FindUnitClass(type);
    std::swap(rows[0], rows[1]);
    EXPECT_FALSE(RegisterUnitClasses(rows.data(), int(rows.size())));
    // Swapping back restores the order, so the next call can only fail because it is one row
    // short.
    std::swap(rows[0], rows[1]);
    EXPECT_FALSE(RegisterUnitClasses(rows.data(), int(rows.size()) - 1));
    EXPECT_FALSE(RegisterUnitClasses(nullptr, int(rows.size())));
    // This damage is not undone, so it has to stay the last case.
    rows[3].ProfileIdentifier = nullptr;
    EXPECT_FALSE(RegisterUnitClasses(rows.data(), int(rows.size())));
    // Reading the table after all four refusals would show a registration that had replaced some
    // rows before it was refused.
    ASSERT_TRUE(UnitClassesRegistered());
    EXPECT_EQ(FindUnitClass(utKova)->Type, utKova);
    EXPECT_STREQ(FindUnitClass(utCassedo)->ProfileIdentifier, "utCassedo");
    EXPECT_EQ(UnitClassOfScanMode(0)->Type, utKova);
    EXPECT_EQ(UnitClassOfScanMode(1)->Type, utCassedo);
    EXPECT_EQ(UnitClassOfScanMode(2), nullptr);
    EXPECT_EQ(FirstUnitClassWith(ucDetectionProbe)->Type, utKova);
}

TEST(UnitClassTable, FamiliesAndWhatSetsThemApart)
{
    struct Case {
        TQelUnitType Type;
        TUnitFamily Family;
        // The flags stand for ucCardSlots, ucInBand, ucUnitClock and ucConnectionWizard, in that
        // order.
        bool Slots, InBand, Clock, Wizard;
    };
    const Case cases[] = {
        { utKova, TUnitFamily::Kova, true, true, true, false },
        { utZenthar, TUnitFamily::DunmoreLite, false, false, false, false },
        { utTallisar, TUnitFamily::CassedoTallisar, false, false, true, true },
        { utCassedo, TUnitFamily::CassedoTallisar, false, false, true, true },
        { utPellaro, TUnitFamily::CassedoTallisar, false, false, true, true },
        { utMivane, TUnitFamily::CassedoTallisar, false, false, true, true },
        { utZentharNG, TUnitFamily::Ombrell, false, false, true, false },
        { utFerrowick, TUnitFamily::Ombrell, false, false, true, false },
        { utPewtraStreamIn, TUnitFamily::Ombrell, false, false, true, false },
        { utPewtraStreamOut, TUnitFamily::Ombrell, false, false, true, false },
        { utKovaAoIP, TUnitFamily::Ombrell, false, false, true, false },
        { utBraidcaster, TUnitFamily::Ombrell, false, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        const TUnitClass& row = *FindUnitClass(c.Type);
        EXPECT_EQ(row.Family, c.Family);
        EXPECT_EQ(row.Has(ucCardSlots), c.Slots);
        EXPECT_EQ(row.Has(ucInBand), c.InBand);
        EXPECT_EQ(row.Has(ucUnitClock), c.Clock);
        EXPECT_EQ(row.Has(ucConnectionWizard), c.Wizard);
        // Only the Cassedo/Tallisar models keep their own log codes.
        EXPECT_EQ(HasOffsetLogCodes(c.Type), c.Family == TUnitFamily::CassedoTallisar);
    }
}

// Registers openers for the test's life and takes them away after.
struct ScopedWindows {
    // Registering an empty function takes an opener away. The tests' openers hold references to
    // local variables, so one left behind would point at a finished test's stack.
    ~ScopedWindows()
    {
        for (TUnitFamily family :
            { TUnitFamily::Kova, TUnitFamily::CassedoTallisar, TUnitFamily::DunmoreLite, TUnitFamily::Ombrell })
            UnitWindows().Register(family, {});
    }
};

class UnitWindowsTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock { 50000 };
    SinkRecorder sinks;
    ScopedWindows windows;
};

TEST_F(UnitWindowsTest, OpeningAViewOpensTheWindowOfTheUnitsFamily)
{
    QList<QPair<TUnitFamily, TAbstractQelUnit*>> opened;
    // The family is captured by value because the loop variable changes, while the list is shared
    // by reference. DunmoreLite gets no opener, which the utZenthar case relies on.
    for (TUnitFamily family : { TUnitFamily::Kova, TUnitFamily::CassedoTallisar, TUnitFamily::Ombrell })
        UnitWindows().Register(family, [&opened, family](TAbstractQelUnit& unit) { opened.append({ family, &unit }); });

    struct Case {
        TQelUnitType Type;
        bool Opens;
        TUnitFamily Family;
    };
    const Case cases[] = {
        { utKova, true, TUnitFamily::Kova },
        { utCassedo, true, TUnitFamily::CassedoTallisar },
        { utBraidcaster, true, TUnitFamily::Ombrell },
        { utZenthar, false, TUnitFamily::DunmoreLite }, // nothing registered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        // The openers stay registered for all cases and append to one list, so it must be emptied
        // before each unit.
        opened.clear();
        TTestUnit unit(nullptr, c.Type);
        unit.Open("10.0.0.5");
        unit.OpenView();
        if (!c.Opens) {
            EXPECT_TRUE(opened.isEmpty());
            // With no opener there is no entry, and reading opened[0] below would go past the end
            // of the list.
            continue;
        }
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].first, c.Family);
        EXPECT_EQ(opened[0].second, &unit);
    }
}

TEST_F(UnitWindowsTest, AUnitThatMustSignInFirstOpensNoWindowYet)
{
    int opens = 0;
    UnitWindows().Register(TUnitFamily::Kova, [&](TAbstractQelUnit&) { ++opens; });
    TTestUnit unit(nullptr, utKova);
    unit.NeedsAuth = true;
    unit.Open("10.0.0.5");
    unit.OpenView();
    // The opener is registered and the view was requested, so a count of 0 comes from the pending
    // sign-in and not from a missing window.
    EXPECT_EQ(opens, 0);
    UnitWindows().Register(TUnitFamily::Kova, {});
    EXPECT_FALSE(UnitWindows().Registered(TUnitFamily::Kova));
}

} // namespace
