// The version and date rules of the firmware update.
#include "firmware/Firmware_Versions.h"

#include <gtest/gtest.h>

TEST(FirmwareVersions, DottedPartsCompareAsNumbers)
{
    struct Row {
        QByteArray a, b;
        int result;
    };
    // Missing, empty and unreadable parts count as zero, so "1.2" equals "1.2.0" and "3..1" equals
    // "3.0.1". The first differing part decides: in 2.10.3 against 2.9.30, 10 beats 9 and the last
    // parts do not matter. A number too large for an integer ranks below 1.
    const Row rows[] = { { "1.2", "1.2.0", 0 }, { "1.10", "1.9", 1 }, { "2", "10", -1 }, { "1.x", "1.0", 0 },
        { "", "0", 0 }, { "", "0.0.1", -1 }, { "1.2 beta", "1.2", 0 }, { "1.2 7", "1.2", 1 },
        { "3..1", "3.0.1", 0 }, { "99999999999999999999", "1", -1 }, { "2.10.3", "2.9.30", 1 } };
    for (const Row& row : rows) {
        EXPECT_EQ(CompareVersionText(row.a, row.b), row.result) << row.a.constData() << " vs " << row.b.constData();
        // Swapping the texts has to flip the sign, and the result is exactly -1, 0 or 1.
        EXPECT_EQ(CompareVersionText(row.b, row.a), -row.result) << row.b.constData() << " vs " << row.a.constData();
    }
    // The second argument is the candidate: the question is whether it is newer than the first.
    EXPECT_TRUE(IsNewerVersionText("1.2.3", "1.3"));
    EXPECT_FALSE(IsNewerVersionText("1.3", "1.2.3"));
    EXPECT_TRUE(IsSameVersionText("", "0"));
    EXPECT_FALSE(IsSameVersionText("1.0", "1.0.1"));
}

// Here the whole text is one decimal number, so 1.10 lies below 1.5, while the part-wise
// comparison above puts 1.10 over 1.9. A leading V is skipped and an empty text ranks below 0.1.
TEST(FirmwareVersions, VersionNumbersCompareAsDecimals)
{
    EXPECT_TRUE(IsNewerVersionNumber("1.5", "1.6"));
    EXPECT_FALSE(IsNewerVersionNumber("1.5", "1.10")); // 1.10 reads as 1.1
    EXPECT_TRUE(IsSameVersionNumber("V1.5", "1.50"));
    EXPECT_TRUE(IsNewerVersionNumber("", "0.1"));
}

TEST(FirmwareDates, CodeDatesAreDayMonthYearWithAWindowForShortYears)
{
    struct Row {
        QByteArray text;
        QDate date;
    };
    // With 2026 as the current year, two-digit years run from 1976 to 2075: 75 is 49 years ahead
    // and stays in this century, 76 would be 50 ahead and falls back to 1976. Blanks around the
    // date are dropped, but one inside it makes it unreadable.
    const Row rows[] = { { "31/05/07", QDate(2007, 5, 31) }, { "1/2/3", QDate(2003, 2, 1) },
        { "01/01/76", QDate(1976, 1, 1) }, { "01/01/75", QDate(2075, 1, 1) }, { "11/06/2008", QDate(2008, 6, 11) },
        { " 12/06/2008 ", QDate(2008, 6, 12) }, { "31/02/08", QDate() }, { "12-06-08", QDate() },
        { "06/12", QDate() }, { "1/2/3/4", QDate() }, { "a/b/c", QDate() }, { "", QDate() },
        { "1/ 2/08", QDate() }, { "01/01/00000", QDate() } };
    for (const Row& row : rows)
        EXPECT_EQ(ReadCodeDate(row.text, 2026), row.date) << row.text.constData();
}

// The zero date is older than any readable one here, and two unreadable texts count as the same
// date.
TEST(FirmwareDates, UnreadableDatesAreTheZeroDate)
{
    EXPECT_TRUE(IsNewerDate("14/03/07", "31/05/07"));
    EXPECT_FALSE(IsNewerDate("31/05/07", "14/03/07"));
    EXPECT_TRUE(IsSameDate("not a date", "neither"));
    EXPECT_TRUE(IsNewerDate("not a date", "01/01/09"));
    EXPECT_FALSE(IsNewerDate("01/01/09", "not a date"));
    EXPECT_TRUE(IsSameDate("1/1/09", "01/01/2009"));
}

TEST(FirmwareDates, DateSetsCompareDateByDate)
{
    struct Row {
        QByteArray a, b;
        bool newer, same;
    };
    // The first pair that differs decides. In the second row 31/12/06 is older than 01/01/07, so
    // the later third date is not reached.
    const Row rows[] = {
        { "01/01/07 01/01/07 01/01/07", "01/01/07 02/01/07 01/01/07", true, false },
        { "01/01/07 01/01/07 01/01/07", "01/01/07 31/12/06 01/01/09", false, false },
        { "01/01/07 01/01/07 01/01/07", "01/01/07  01/01/07 01/01/07", false, true },
        // Fewer than three dates: the missing ones are zero dates.
        { "01/01/07", "01/01/07 01/01/07 01/01/07", true, false },
        { "01/01/07 01/01/07 01/01/07", "01/01/07", false, false },
        { "", "", false, true },
        { "x y z", "", false, true },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsNewerDateSet(row.a, row.b), row.newer) << row.a.constData() << " | " << row.b.constData();
        EXPECT_EQ(IsSameDateSet(row.a, row.b), row.same) << row.a.constData() << " | " << row.b.constData();
    }
}

TEST(FirmwareDates, CodecCardGenerationFromItsCodeDate)
{
    struct Row {
        QByteArray text;
        int generation;
        bool known;
    };
    // Generations do not follow a cut-off date: 15/10/07 is generation 4 although the later
    // 22/10/07 is 3. The written form can matter too, as 11/06/08 is known and 11/06/2008 is not.
    // Unknown dates give generation 0.
    const Row rows[] = { { "14/03/07", 3, true }, { "31/05/07", 3, true }, { "22/10/07", 3, true },
        { "15/10/07", 4, true }, { "11/06/08", 4, true }, { "11/06/2008", 0, false }, { "12/06/2008", 4, true },
        { "12/06/08", 4, true }, { "01/01/07", 0, false }, { "", 0, false }, { "soon", 0, false } };
    for (const Row& row : rows) {
        // Both outputs start with wrong values, so a call that leaves one of them unset fails the
        // row.
        int generation = -1;
        bool known = !row.known;
        ClassifyCodecCardDate(row.text, generation, known);
        EXPECT_EQ(generation, row.generation) << row.text.constData();
        EXPECT_EQ(known, row.known) << row.text.constData();
    }
}
