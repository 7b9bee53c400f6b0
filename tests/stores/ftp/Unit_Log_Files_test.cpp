/*
 * Checks the functions that step, accept and choose a unit's log file names, and those that split
 * comma text, parse a log line and map its parameter. Each test walks a table of inputs and
 * expected results and streams part of the row into the failure message, so a failing row can be
 * told apart.
 */
#include "ftp/Unit_Log_Files.h"

#include "settings/Unit_Types.h"
#include "stores/Record_File.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The number is eight hex digits and steps modulo 2^32: abcf + 1 carries to abd0, and ffffffff + 1
// wraps to 00000000.
TEST(UnitLogFiles, NumberedNamesStepAndWrap)
{
    struct Row {
        const char* name;
        const char* next;
        const char* previous;
    };
    const Row rows[] = {
        { "log_00000000.txt", "log_00000001.txt", "log_ffffffff.txt" },
        { "log_ffffffff.txt", "log_00000000.txt", "log_fffffffe.txt" },
        { "log_0000abcf.txt", "log_0000abd0.txt", "log_0000abce.txt" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NextLogFileName(row.name), row.next) << row.name;
        EXPECT_EQ(PreviousLogFileName(row.name), row.previous) << row.name;
    }
}

TEST(UnitLogFiles, OnlyUnitLogNamesAreAccepted)
{
    for (const char* name : { "log_0123abcd.txt", "log_ffffffff.txt", "Log.txt" })
        EXPECT_TRUE(IsAcceptedLogFileName(name)) << name;
    // Exactly eight lower-case hex digits are required, so seven, nine or a 'g' fail, as do path
    // parts and a trailing blank.
    for (const char* name : { "../x", "a/b", "..", "", "log_0123ABCD.txt", "log_1234567.txt", "log_123456789.txt",
             "log_0000000g.txt", "log_/../../x.txt", "Logs/Log.txt", "log.txt", "Log.txt ", "Empty Directory",
             "log_00000001.txt/" })
        EXPECT_FALSE(IsAcceptedLogFileName(name)) << name;
}

TEST(UnitLogFiles, FirstFileIsTheStartOfTheRun)
{
    struct Row {
        QList<QByteArray> listing;
        const char* first;
    };
    // In the wrapped listing only fffffffe lacks its predecessor, so it is the start; the lowest
    // number would wrongly give 00000000. With no numbered name the result is empty.
    const Row rows[] = {
        { {}, "" },
        { { "Log.txt" }, "" },
        { { "log_00000001.txt" }, "log_00000001.txt" },
        { { "Log.txt", "log_00000005.txt", "log_00000003.txt", "log_00000004.txt" }, "log_00000003.txt" },
        // A run that wrapped through ffffffff starts before the wrap.
        { { "log_00000000.txt", "log_00000001.txt", "log_fffffffe.txt", "log_ffffffff.txt" }, "log_fffffffe.txt" },
        { { "../x", "log_00000002.txt" }, "log_00000002.txt" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindFirstLogFile(row.listing), row.first) << row.first;
}

TEST(UnitLogFiles, CommaTextSplitsAtCommasAndBlanks)
{
    struct Row {
        const char* text;
        QList<QByteArray> items;
    };
    // A trailing comma yields a last empty item, while blanks around a comma add none. Within
    // quotes, commas and blanks are text and a doubled quote is one quote.
    const Row rows[] = {
        { "a,b c", { "a", "b", "c" } },
        { "a,,b", { "a", "", "b" } },
        { "a,", { "a", "" } },
        { "  a , b", { "a", "b" } },
        { "\"x, y\",\"say \"\"hi\"\"\",z", { "x, y", "say \"hi\"", "z" } },
        { "", {} },
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitCommaText(row.text), row.items) << row.text;
}

TEST(UnitLogFiles, LinesParseByPlaceAndField)
{
    TUnitLogLine line;
    // The date is day/month/year. The tenth field becomes Param1 and all the text after it Param2,
    // so later commas stay in.
    ASSERT_TRUE(ParseUnitLogLine("05/11/24 13:07:09,U,E,0,R,7,-12,CR,X,first,second,third", line));
    EXPECT_TRUE(line.HasDate);
    EXPECT_EQ(DayNumberToDateTime(line.DateTime), QDateTime(QDate(2024, 11, 5), QTime(13, 7, 9)));
    EXPECT_TRUE(line.Cleared);
    EXPECT_EQ(line.Slot, 7);
    EXPECT_EQ(line.LogCode, -12);
    EXPECT_EQ(line.Severity, 3);
    EXPECT_EQ(line.Param1, "first");
    EXPECT_EQ(line.Param2, "second,third");

    struct Row {
        const char* text;
        bool parses;
        bool hasDate;
        int severity;
    };
    // An impossible date only clears HasDate and an unknown severity gives -1, but a slot or code
    // that is no number fails the line.
    const Row rows[] = {
        { "05/11/24 13:07:09,U,E,0,S,7,12,NO,X", true, true, 0 },
        { "05/11/24 13:07:09,U,E,0,S,7,12,MI", true, true, 1 },
        { "32/11/24 13:07:09,U,E,0,S,7,12,MA,X", true, false, 2 },
        { "xx yy,U,E,0,S,7,12,??,X", true, false, -1 },
        { "05/11/24 13:07:09,U,E,0,S,7,twelve,MA,X", false, true, 2 },
        { "05/11/24 13:07:09,U,E,0,S,,12,MA,X", false, true, 2 },
        { "05/11/24 13:07:09,U,E", false, true, -1 },
        { "", false, false, -1 },
    };
    for (const Row& row : rows) {
        // The same line object is filled for each row, so Param1 must not keep "first" from the
        // parse above.
        EXPECT_EQ(ParseUnitLogLine(row.text, line), row.parses) << row.text;
        if (row.parses) {
            EXPECT_EQ(line.HasDate, row.hasDate) << row.text;
            EXPECT_EQ(line.Severity, row.severity) << row.text;
            EXPECT_EQ(line.Param1, "") << row.text;
        }
    }
    // Parameters are cut to 50 characters each.
    ASSERT_TRUE(ParseUnitLogLine("05/11/24 13:07:09,U,E,0,S,7,12,MA,X," + QByteArray(60, 'a') + "," + QByteArray(60, 'b'), line));
    EXPECT_EQ(line.Param1, QByteArray(50, 'a'));
    EXPECT_EQ(line.Param2, QByteArray(50, 'b'));
}

TEST(UnitLogFiles, ParametersOfTheCodecModels)
{
    struct Row {
        int unitType;
        int code;
        const char* text;
        const char* mapped;
    };
    // Code 15 turns 0 to 4 into names for the codec types; 5, code 16 and a Kova unit keep their
    // text.
    const Row rows[] = {
        { utTallisar, 14, "anything", "" },
        { utCassedo, 15, "0", "STANDBY" },
        { utPellaro, 15, "1", "X21" },
        { utMivane, 15, "2", "IP" },
        { utTallisar, 15, "3", "ISDN" },
        { utTallisar, 15, "4", "SIP" },
        { utTallisar, 15, "5", "5" },
        { utTallisar, 16, "0", "0" },
        { utKova, 14, "kept", "kept" },
        { utKova, 15, "0", "0" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MapLogParameter(row.text, row.code, row.unitType), row.mapped) << row.unitType << " " << row.code;
}

} // namespace
