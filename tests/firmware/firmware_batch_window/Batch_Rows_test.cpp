// What the batch firmware window lists and writes, without its widgets: the
// report's fields and lines, the processing rows and the end of the batch.
#include "Unit_Test_Support.h"

#include "firmware/Batch_Firmware_Rows.h"
#include "firmware/Upgrade_Unit_Item.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The report's fields hold texts of units, release files and FTP servers:
// a spreadsheet shows them as text, never as a formula.
TEST(BatchReport, AFieldIsGuardedAgainstFormulasAndQuotedOnlyWhenItMustBe)
{
    struct Row {
        QByteArray Field;
        QByteArray Written;
    };
    // The rows show two separate steps. A leading =, +, @ or tab gets an apostrophe in front, and
    // so does a minus that does not begin a plain number, so "-1+cmd" is guarded and "-12" is not.
    // A comma, a quote or a line break then puts the field in quotes, with inner quotes doubled.
    // The HYPERLINK row needs both, and its apostrophe stands inside the quotes.
    const Row rows[] = {
        { "Studio North", "Studio North" },
        { "", "" },
        { "Studio, North", "\"Studio, North\"" },
        { "The \"big\" rack", "\"The \"\"big\"\" rack\"" },
        { "Failed: line\r\nbreak", "\"Failed: line\r\nbreak\"" },
        { "Reprogramming... (Attempt 2, 40%)", "\"Reprogramming... (Attempt 2, 40%)\"" },
        { "=1+2", "'=1+2" },
        { "+44 20 7946 0000", "'+44 20 7946 0000" },
        { "@SUM(A1)", "'@SUM(A1)" },
        { "-1+cmd", "'-1+cmd" },
        { "-12", "-12" },
        { "\tStudio", "'\tStudio" },
        { "=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"" },
        { "Failed: =x", "Failed: =x" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReportField(row.Field), row.Written) << row.Field.constData();
}

class BatchRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        unitA.SetShortDescription("Rack A");
        unitB.SetShortDescription("Rack, B");
        for (TTestUnit* unit : { &unitA, &unitB, &unitC }) {
            // Each unit gets an action for the slots 1 to 9, all set to do nothing, so a unit has
            // work only where a test plans it.
            TUpgradeUnitItem* item = batch.Add(unit);
            for (int slot = 1; slot <= 9; ++slot)
                item->Actions.Add()->UserAction = uaDoNothing;
        }
    }
    // Units count from 0 and slots from 1. The result is dereferenced unchecked, so a test must
    // stay within units 0 to 2 and slots 1 to 9.
    TUpgradeActionItem& Action(int unit, int slot) { return *batch.GetItem(unit)->ActionOfSlot(slot); }
    void Plan(int unit, int slot, const QByteArray& card)
    {
        TUpgradeActionItem& a = Action(unit, slot);
        a.CardPresent = true;
        a.CardType = card;
        a.CurrentVersion = "01/01/07";
        a.NewVersion = "01/02/08";
        a.RecommendedAction = uaUpgrade;
        a.UserAction = uaUpgrade;
    }

    ScopedUnitSinks sinks;
    TTestUnit unitA, unitB, unitC;
    // Declared after the units its items point to, so it is destroyed before them.
    TUpgradeUnitCollection batch;
    TBatchProcessingRows rows;
};

TEST_F(BatchRows, OnlyUnitsWithWorkGetRowsAndTheReportHoldsTheCardRowsOnly)
{
    Plan(0, 2, "Digital Duplex");
    Plan(0, 9, "System Control");
    Plan(1, 5, "IP Transport");
    Action(1, 5).CurrentVersion = "=cmd|' /C calc'!A0"; // as a unit reported it
    // An action that is only uploaded is no row of its own.
    Action(2, 9).UserAction = uaUpgrade;
    Action(2, 9).UploadOnly = true;
    rows.Build(batch);
    // Rack A gives its unit row and the cards 2 and 9, Rack, B its unit row and card 5: 3 + 2 = 5.
    // The third unit has only the uploaded action and gets not even a unit row.
    ASSERT_EQ(rows.Count(), 5);
    QList<int> slotNumbers;
    QList<bool> unitRows;
    for (const TBatchProcessingRow& row : rows.Rows()) {
        slotNumbers << row.Slot;
        unitRows << row.UnitRow;
    }
    EXPECT_EQ(slotNumbers, QList<int>({ 9, 2, 9, 9, 5 }));
    EXPECT_EQ(unitRows, QList<bool>({ true, false, false, true, false }));
    // A unit row stands for the upload and shows slot 9, even for Rack, B, where only slot 5 is
    // planned.
    EXPECT_EQ(rows.Rows()[0].Action, "Upload");
    EXPECT_EQ(rows.Rows()[0].CardType, "System Control");
    EXPECT_EQ(rows.Rows()[1].Action, "Reprogram");

    // The arguments after the unit are slot, status, attempt and percent, and the result is the
    // index of the changed row. A report for slot 9 must reach the card's row 2, not the upload
    // row 0 that shows the same slot.
    EXPECT_EQ(rows.ActionProgress(*batch.GetItem(0), 2, 1, 2, 40), 1);
    EXPECT_EQ(rows.ActionProgress(*batch.GetItem(0), 9, 0, 0, 100), 2);
    EXPECT_EQ(rows.ActionProgress(*batch.GetItem(1), 5, 7, 0, 0), 4);
    EXPECT_EQ(rows.ActionProgress(*batch.GetItem(1), 0, 0, 0, 100), -1); // slot 0: the end test only
    EXPECT_EQ(rows.ActionProgress(*batch.GetItem(1), 5, 42, 0, 0), -1);  // no text: the row keeps its own
    // Unit rows are left out, so five rows give three lines. The attempt text holds a comma and is
    // quoted, while the guarded "=cmd" version holds none and gets the apostrophe alone. The last
    // line still shows status 7, as the unknown status 42 left it untouched.
    EXPECT_EQ(rows.Report(),
        "Unit,Slot,CardType,DetectedCode,NewCode,RecommendedAction,UserAction,Result\r\n"
        "Rack A,2,Digital Duplex,01/01/07,01/02/08,Upgrade,Upgrade,\"Reprogramming... (Attempt 2, 40%)\"\r\n"
        "Rack A,9,System Control,01/01/07,01/02/08,Upgrade,Upgrade,Completed Successfully\r\n"
        "\"Rack, B\",5,IP Transport,'=cmd|' /C calc'!A0,01/02/08,Upgrade,Upgrade,Failed: Card did not reboot\r\n");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("BatchFirmwareUpdate.txt"));
    ASSERT_TRUE(rows.WriteReport(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Both files are opened without the text flag, so the CR LF ends are compared byte for byte.
    EXPECT_EQ(written.readAll(), rows.Report());
}

TEST_F(BatchRows, TheBatchEndsWhenEveryListedUnitHasFinished)
{
    TBatchProcessingRows none;
    // Built while each action is still set to do nothing, so no unit is listed.
    none.Build(batch);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(none.AllFinished()); // nothing to wait for
    EXPECT_TRUE(none.AllSucceeded());

    Plan(0, 9, "System Control");
    Plan(2, 3, "Digital Duplex");
    rows.Build(batch);
    EXPECT_FALSE(rows.AllFinished());
    batch.GetItem(0)->Finished = true;
    batch.GetItem(0)->Succeeded = true;
    EXPECT_FALSE(rows.AllFinished());
    batch.GetItem(2)->Finished = true;
    EXPECT_TRUE(rows.AllFinished()); // the unit without work is not waited for
    // Finished and Succeeded are separate: the third unit ended without success, which ends the
    // batch but does not let it count as succeeded.
    EXPECT_FALSE(rows.AllSucceeded());
}

TEST(BatchUnitList, ReadingSkipsEmptyLinesAndWritingEndsLinesWithCrLf)
{
    // A line may end in CR LF or in LF alone, blanks around an address are dropped, and the last
    // line needs no end. Writing always ends the last line too.
    EXPECT_EQ(ParseUnitList("10.0.0.1\r\n\r\n  10.0.0.2 \n10.0.0.3"),
        QList<QByteArray>({ "10.0.0.1", "10.0.0.2", "10.0.0.3" }));
    EXPECT_EQ(UnitListText({ "10.0.0.1", "10.0.0.2" }), "10.0.0.1\r\n10.0.0.2\r\n");
}

} // namespace
