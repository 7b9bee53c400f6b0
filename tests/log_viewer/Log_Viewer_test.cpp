/*
 * Checks the log window and its detail window against a small log and a fixed clock. Each test
 * gets a fresh fixture that fills the log with five entries, builds the form over it, replaces the
 * form's clock and message box, and then rebuilds the list. The tests work the form's own controls
 * and read the result back from its model, so what they compare is the filtered and sorted list.
 * The current user level is global state, which the fixture puts back afterwards.
 */
#include "operator/Log_Expanded_View_Window.h"
#include "operator/Log_View_Window.h"
#include "stores/Record_File.h"
#include "Test_Environment.h"

#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Counted in days, so kNow - 10 is an entry ten days old.
constexpr double kNow = 46000.5;

TLog_Record Entry(const QByteArray& ip, double when, quint8 category, const QByteArray& description)
{
    TLog_Record r;
    r.IPAddress = ip;
    r.UnitName = ip == "127.0.0.1" ? QByteArray("Local Machine") : QByteArray("Unit ") + ip;
    r.Source = QByteArray("src");
    r.DateTime = when;
    r.LogCategory = category;
    r.Description = description;
    return r;
}

class LogViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataFolderCache();
        // Oldest first, as the log holds them.
        log.Add(Entry("127.0.0.1", kNow - 10, lcInformation, "too old"));
        log.Add(Entry("10.0.0.7", kNow - 2, lcAlarm, "unit"));
        log.Add(Entry("127.0.0.1", kNow - 3, lcAlarm, "oldest"));
        // 77 has no category name: the list still shows the entry, and the detail window calls it
        // Unknown.
        log.Add(Entry("127.0.0.1", kNow - 2, 77, "odd category"));
        log.Add(Entry("127.0.0.1", kNow - 1, lcSecurity, "newest"));
        form = std::make_unique<TLog_View_Form>(&log, nullptr);
        form->Now = [] { return kNow; };
        // Keeps a test from waiting on a dialog: the text is recorded, and a yes/no question gets
        // the value of answer.
        form->MessageBox = [this](int, const QString& text, bool yesNo) {
            messages.append(text);
            return yesNo ? int(answer) : int(QMessageBox::Ok);
        };
        // Comes after the clock is replaced, since the default date range is counted back from
        // Now.
        form->Rebuild(false);
    }
    void TearDown() override
    {
        // The callback uses messages and answer, which are declared after form and would be
        // destroyed before it; resetting here ends the form while both still exist.
        form.reset();
        CurrentUserLevel = savedLevel;
        ResetDataFolderCache();
    }
    QList<QByteArray> Descriptions() const
    {
        QList<QByteArray> d;
        for (const TLogViewRow& r : form->Model()->Rows())
            d.append(r.Record.Description.Text());
        return d;
    }
    // Adds to the current selection instead of replacing it.
    void Select(const QList<int>& rows)
    {
        for (int r : rows)
            form->ListView->selectionModel()->select(form->Model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TempProgramFolders folders;
    TLog log{ true };
    std::unique_ptr<TLog_View_Form> form;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    TUser_Type savedLevel = CurrentUserLevel;
};

} // namespace

TEST_F(LogViewerTest, OpensOnTheLocalMachineLastSevenDaysNewestFirst)
{
    QTreeWidgetItem* root = form->TreeView->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Profile");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Local Machine");
    EXPECT_EQ(form->TreeView->currentItem(), root->child(0));
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "newest", "odd category", "oldest" }));
    // 46000.5 less seven days is 45993.5; the entry at 45990.5 lies before that day and is left
    // out.
    EXPECT_EQ(form->Start_DateTimePicker->date(), DayNumberToDateTime(kNow).date().addDays(-7));
    EXPECT_EQ(form->RowLimit->value(), 500);
    EXPECT_EQ(form->windowTitle(), "Log Viewer - Local Machine");

    // Changing the current tree item reloads the list without an explicit load.
    form->TreeView->setCurrentItem(root->child(1));
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "unit" }));
}

TEST_F(LogViewerTest, FiltersSortingAndRowLimitActOnTheList)
{
    form->CategoryButtons.at(lcAlarm)->click();
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "oldest" }));
    form->Disable_Filter_SpeedButton->click();
    form->btnDateFilterCancel->click();
    EXPECT_EQ(Descriptions().size(), 4);

    form->ColumnClick(lvcDate);
    EXPECT_EQ(Descriptions().first(), "newest");
    form->ColumnClick(lvcDate);
    EXPECT_EQ(Descriptions().first(), "too old");

    // Four entries match, so a limit of 3 cuts one off and raises the notice, while a limit of 4
    // fits exactly and clears it.
    form->RowLimit->setValue(3);
    form->LoadSelectedDevice();
    EXPECT_EQ(Descriptions().size(), 3);
    EXPECT_EQ(form->LogNotice->text(), "There are more log entries than are displayed.");
    form->RowLimit->setValue(4);
    form->LoadSelectedDevice();
    EXPECT_EQ(form->LogNotice->text(), "");
}

TEST_F(LogViewerTest, ExportWritesTheListAndCountsItsLines)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("out.csv");
    form->ChooseExportFile = [&] { return name; };
    form->ExportClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), "Export Completed. 3 lines were exported to the CSV File.");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), LogViewCsv(form->Model()->Rows()));
}

TEST_F(LogViewerTest, ReadOnlyUsersCannotDeleteOrErase)
{
    CurrentUserLevel = utReadOnly;
    // The message box would answer Yes, so only the user level can stop the deletion.
    Select({ 0 });
    form->DeleteSelected();
    form->EraseLogsClick();
    EXPECT_EQ(Descriptions().size(), 3);
    EXPECT_FALSE(log.Edited());
    for (int i = 0; i < log.Count(); ++i)
        EXPECT_FALSE(log.IsDeleted(i));

    // Row 0 is still selected from before, so the same call now succeeds.
    CurrentUserLevel = utNormal;
    form->DeleteSelected();
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "odd category", "oldest" }));
    // Row 0 showed the newest entry, which was added fifth; deleting marks it at index 4 and
    // removes it from the list.
    EXPECT_TRUE(log.IsDeleted(4));
}

TEST_F(LogViewerTest, DetailWindowStepsThroughTheSelectionAndShowsUnknownCategories)
{
    form->btnDateFilterCancel->click(); // four rows
    Select({ 1, 3 });
    // The rows are passed out of order, yet the window starts at 1 and steps to 3, skipping the
    // unselected row 2.
    TLog_Expanded_View_Form detail(*form->Model(), { 3, 1 });
    EXPECT_EQ(detail.CurrentRow(), 1);
    EXPECT_EQ(detail.Type_Label->text(), "Category : Unknown");
    EXPECT_FALSE(detail.Prev_Button->isEnabled());
    EXPECT_TRUE(detail.Next_Button->isEnabled());
    detail.Next_ButtonClick();
    EXPECT_EQ(detail.CurrentRow(), 3);
    EXPECT_EQ(detail.Type_Label->text(), "Category : Information");
    EXPECT_FALSE(detail.Next_Button->isEnabled());
    detail.Prev_ButtonClick();
    EXPECT_EQ(detail.CurrentRow(), 1);
    EXPECT_EQ(detail.Source_Unit_Label->text(), "Source Unit IP : 127.0.0.1");
}
