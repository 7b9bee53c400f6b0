// The alarm viewer as the operator drives it: today's alarms on opening,
// the filters and sort clicks, export, delete and purge rights.
#include "Test_Environment.h"

#include "operator/Alarm_Window.h"
#include "operator/fmPurgeLogsDlg.h"
#include "Busy_Box_Watch.h"
#include "Report_Capture.h"
#include "settings/KCS_Global.h"
#include "stores/Record_File.h"
#include "Picker_Calendar.h"
#include "ui/widgets/Progress_Form.h"
#include "util/Console.h"

#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Takes the operator's place at the message boxes and the save dialog: each question's text is
// recorded and the preset answer returned, so no modal box blocks a test.
class TestAlarmForm : public TAlarm_Form {
public:
    // Nothing clears this between steps, so a test compares the questions of its whole run, in
    // order.
    QStringList Texts;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    QString SavePath;

protected:
    QMessageBox::StandardButton Ask(QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) override
    {
        Texts << text;
        return Answer;
    }
    QString AskSaveFileName() override { return SavePath; }
};

// The unit text goes into Source_Description, which the list shows in its unit column; the tests
// tell rows apart by it.
TAlarm_Record Alarm(double date, TAlarm_Category category, const QByteArray& unit)
{
    TAlarm_Record r;
    r.Date = date;
    r.LogCode = 1;
    r.Category = category;
    r.Source_Description = unit;
    return r;
}

// Each test starts from three stored alarms, two of today and one of yesterday. The form is given
// a pointer to alarms, so alarms stands above it in the member list and is destroyed after it.
class AlarmWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folders already exist here, because members are built before SetUp; a data
        // folder path cached earlier has to go before the first load.
        ResetDataFolderCache();
        SetScheduleProfileSaveHandler([] {});
        // Day numbers count days, so the fraction is the time of day: today + 0.1 is 02:24, today
        // + 0.2 is 04:48 and today - 0.5 is noon yesterday.
        const double today = DateTimeToDayNumber(QDate::currentDate().startOfDay());
        alarms.LoadFromFile();
        alarms.Add(Alarm(today + 0.1, cCritical, "early"));
        alarms.Add(Alarm(today - 0.5, cMajor, "yesterday"));
        alarms.Add(Alarm(today + 0.2, cMinor, "late"));
        // The argument is the index of the first record to write: 0 stores all three, and the
        // damaged file test passes 3 to add just its two new ones.
        ASSERT_TRUE(alarms.AppendToFile(0));
        form.SetStores(nullptr, &alarms, nullptr);
        form.SetFromDB(false);
        form.show();
    }
    void TearDown() override
    {
        // The user level is a global that the delete tests raise; put back here, it cannot leak
        // into the next test.
        CurrentUserLevel = utReadOnly;
        SetScheduleProfileSaveHandler({});
        ResetDataFolderCache();
    }
    // Reads the units through the view's model in row order, so one comparison checks both the
    // filter and the sorting.
    QStringList Units() const
    {
        QStringList units;
        const QAbstractItemModel* m = form.ListView->model();
        for (int row = 0; row < m->rowCount(); ++row)
            units << m->index(row, acUnitDescription).data().toString();
        return units;
    }
    // Replaces any earlier selection with the whole row. Under the opening order row 0 is "late",
    // the newest alarm.
    void SelectRow(int row)
    {
        form.ListView->selectionModel()->select(form.ListView->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    TManualSteps steps; // the rebuild's pause takes no real time
    TempProgramFolders folders;
    TAlarm alarms;
    TestAlarmForm form;
};

TEST_F(AlarmWindow, OpensOnTodayNewestFirstAndSortsByTheHeaderClicked)
{
    EXPECT_EQ(form.windowTitle(), "Alarm Information Window");
    EXPECT_EQ(Units(), (QStringList{"late", "early"}));
    SelectRow(0);
    // The list opens newest first, so a click on the date header turns it to oldest first.
    emit form.ListView->horizontalHeader()->sectionClicked(acDate);
    EXPECT_EQ(Units(), (QStringList{"early", "late"}));
    // A selection made before the sort would now name another alarm.
    EXPECT_TRUE(form.ListView->selectionModel()->selectedRows().isEmpty());
    // Of today's two alarms just "early" is critical, so it alone passes this filter.
    form.SpeedButton1->click();
    EXPECT_EQ(Units(), QStringList{"early"});
    form.SpeedButton3->click();
    // With the date and category limits both lifted yesterday's alarm joins the list, and the date
    // order chosen above still holds.
    form.Disable_Filter_SpeedButton->click();
    EXPECT_EQ(Units(), (QStringList{"yesterday", "early", "late"}));
}

TEST_F(AlarmWindow, ExportWritesTheRowsAndCountsThem)
{
    QTemporaryDir dir;
    form.SavePath = dir.filePath("alarms.csv");
    form.BitBtn2->click();
    EXPECT_EQ(form.Texts, QStringList{"Export Completed. 2 lines were exported to the CSV File."});
    QFile f(form.SavePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two exported alarms give three line ends, as the file has one line besides the rows that the
    // message counts.
    EXPECT_EQ(f.readAll().count("\r\n"), 3);
}

TEST_F(AlarmWindow, DeleteNeedsMoreThanReadOnlyAndAYes)
{
    // The one selection serves all three attempts: the read-only refusal and the No must both
    // leave it and the list alone.
    SelectRow(0);
    CurrentUserLevel = utReadOnly;
    form.DeleteSelected();
    form.Answer = QMessageBox::No;
    CurrentUserLevel = utNormal;
    form.DeleteSelected();
    EXPECT_EQ(Units(), (QStringList{"late", "early"}));
    form.Answer = QMessageBox::Yes;
    form.DeleteSelected();
    EXPECT_EQ(Units(), QStringList{"early"});
    EXPECT_EQ(form.Texts, (QStringList{"A read-only user cannot delete alarms.", "Permanently deleted selected alarms?",
                                       "Permanently deleted selected alarms?"}));
    TAlarm reread;
    reread.LoadFromFile();
    // Three alarms were stored and one deleted. The hidden "yesterday" must survive the rewrite,
    // though the list shows just "early".
    EXPECT_EQ(reread.Count(), 2);
}

TEST_F(AlarmWindow, DeleteAndPurgeRewriteTheFileUnderTheirBusyBoxes)
{
    CurrentUserLevel = utAdmin;
    // Has to exist before the first delete, so that it sees both boxes and can compare them with
    // the rewriting of this file.
    TBusyBoxWatch watch(alarms.FileName());
    SelectRow(0);
    form.DeleteSelected();
    EXPECT_EQ(Units(), QStringList{"early"});
    ASSERT_EQ(watch.Boxes.size(), 1);
    EXPECT_EQ(watch.Boxes[0].Text, "Purging the alarms... Please wait");
    EXPECT_EQ(watch.Boxes[0].Caption, "Purging the alarms...");
    EXPECT_TRUE(watch.Boxes[0].CoveredARewrite());

    // The answer is arranged before the click, because the erase button opens a modal dialog and
    // click() does not return until that closes.
    AnswerNextModal<TfrmPurgeLogsDlg>([](TfrmPurgeLogsDlg& dialog) {
        dialog.rbtDateRange->setChecked(true);
        // The range from 30 days back to tomorrow takes in both alarms still stored, "early" and
        // the hidden "yesterday", hence the count of 0 at the end.
        dialog.edtFromDate->setDate(QDate::currentDate().addDays(-30));
        dialog.edtToDate->setDate(QDate::currentDate().addDays(1));
        dialog.chkPurgeCurrentAlarms->setChecked(true);
        dialog.accept();
    });
    form.bbtErase->click();
    EXPECT_TRUE(Units().isEmpty());
    ASSERT_EQ(watch.Boxes.size(), 2);
    EXPECT_EQ(watch.Boxes[1].Text, "Purging the alarm entries.. Please wait");
    EXPECT_EQ(watch.Boxes[1].Caption, "Purging the alarm entries..");
    EXPECT_TRUE(watch.Boxes[1].CoveredARewrite());
    TAlarm reread;
    reread.LoadFromFile();
    EXPECT_EQ(reread.Count(), 0);
}

TEST_F(AlarmWindow, AutoRefreshNeverRunsFasterThanTenSeconds)
{
    // TearDown does not restore this global, so the test saves it and puts it back itself.
    const int saved = LogUpdateTime;
    for (int stored : {0, 5, 10}) {
        LogUpdateTime = stored;
        // Displaying the list restarts the countdown from the current setting. Stored values of 0,
        // 5 and 10 all count from 10, so one tick shows 9; 30 is used as it stands and shows 29.
        form.DisplayAlarms(false);
        form.TimerTick();
        EXPECT_EQ(form.UpdateTime_Label->text(), "Auto Update In 9 secs") << stored;
    }
    LogUpdateTime = 30;
    form.DisplayAlarms(false);
    form.TimerTick();
    EXPECT_EQ(form.UpdateTime_Label->text(), "Auto Update In 29 secs");
    LogUpdateTime = saved;
}

TEST_F(AlarmWindow, PrintPreviewsTheAlarmReportOfTheShownRows)
{
    TReportCapture report;
    emit form.ListView->horizontalHeader()->sectionClicked(acDate); // oldest first
    form.BitBtn1->click();
    form.SpeedButton1->click();
    // Critical alarms of a day 30 days back: none match, so the second print must end in the
    // message and leave the preview count at 1.
    form.DateTimePicker->setDate(QDate::currentDate().addDays(-30)); // nothing that day
    form.SpeedButton5->click();
    form.BitBtn1->click();
    EXPECT_EQ(report.Previews, 1);
    EXPECT_EQ(report.Layout.Title, "Alarm Report");
    EXPECT_FALSE(report.Layout.Landscape);
    ASSERT_EQ(report.Rows.size(), 2);
    EXPECT_EQ(report.Rows.at(0).at(3), "early");
    EXPECT_EQ(report.Rows.at(1).at(3), "late");
    EXPECT_EQ(form.Texts.last(), "Could not print, there are no alarms to print.");
}

TEST_F(AlarmWindow, EraseIsOffInDatabaseMode)
{
    // SetUp chose file mode, so the switch below is the one change between the two checks.
    EXPECT_TRUE(form.bbtErase->isEnabled());
    form.SetFromDB(true);
    EXPECT_FALSE(form.bbtErase->isEnabled());
}

// A date typed into the picker rebuilds nothing while it is typed; the
// close-up of the calendar applies it, and the rebuild keeps its progress
// dialog up 200 ms after the list is done.
TEST_F(AlarmWindow, ATypedDateAppliesWhenTheCalendarClosesUp)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    TypeIntoPicker(*form.DateTimePicker, yesterday);
    EXPECT_EQ(form.DateTimePicker->date(), yesterday);
    // The picker already holds yesterday while the list still shows today's alarms.
    EXPECT_EQ(Units(), (QStringList{"late", "early"}));

    const quint64 before = steps.Clock().Now();
    ASSERT_TRUE(CloseUpPickerCalendar(*form.DateTimePicker));
    EXPECT_EQ(Units(), QStringList{"yesterday"});
    EXPECT_GE(steps.Clock().Now() - before, 200u);
    // One rebuild holds its dialog for 200 ms on the manual clock; a second would bring the total
    // to 400, so this bound shows that the list was rebuilt once.
    EXPECT_LT(steps.Clock().Now() - before, 400u);
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
}

// A damaged Alarm.dat: alarms dated far outside the calendar, a unit text
// that a spreadsheet would run, and a last record cut short. The store
// names the file for the torn record; "Any Date" lists the bad dates empty,
// and the export writes them empty and the unit text guarded.
TEST_F(AlarmWindow, ADamagedAlarmFileShowsDatesOutsideTheCalendarEmpty)
{
    alarms.Add(Alarm(1e15, cMajor, "-2+3"));
    alarms.Add(Alarm(-1e20, cMinor, "\tfar past"));
    ASSERT_TRUE(alarms.AppendToFile(3));
    {
        QFile file(alarms.FileName());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Seven bytes are less than a record, so the load must report them and still keep the five
        // whole ones. The inner block closes the file first, which flushes them to disk.
        file.write(QByteArray(7, '\xff'));
    }
    // Marks the end of the console so far, so that the check below reads just what this load
    // printed.
    const qsizetype consoleFrom = Console().Lines().size();
    TAlarm damaged;
    damaged.LoadFromFile();
    EXPECT_EQ(damaged.Count(), 5);
    const QByteArray console = Console().Lines().mid(consoleFrom).join('\n');
    EXPECT_TRUE(console.contains(QFile::encodeName(damaged.FileName()) + ": the last record is incomplete (7 of "))
        << console.constData();

    form.SetStores(nullptr, &damaged, nullptr);
    form.SpeedButton3->click(); // Any Date
    const QAbstractItemModel* m = form.ListView->model();
    ASSERT_EQ(m->rowCount(), 5);
    QStringList bad;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, acDate).data().toString().isEmpty())
            bad << m->index(row, acUnitDescription).data().toString() + "|" + m->index(row, acTime).data().toString();
    // Sorted to make the comparison independent of list order; a tab sorts before a minus sign.
    // Nothing after the bar means that the time is empty too.
    bad.sort();
    EXPECT_EQ(bad, (QStringList{"\tfar past|", "-2+3|"}));
    // Sorting must cope with the extreme day numbers and lose no row.
    emit form.ListView->horizontalHeader()->sectionClicked(acDate);
    EXPECT_EQ(m->rowCount(), 5);

    QTemporaryDir dir;
    form.SavePath = dir.filePath("alarms.csv");
    form.BitBtn2->click();
    QFile f(form.SavePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> undated; // lines with an empty date and time
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("\"\",\"\","))
            undated << line;
    ASSERT_EQ(undated.size(), 2);
    const QByteArray both = undated.join('\n');
    // The apostrophe before a leading minus or tab makes a spreadsheet take the cell as text
    // instead of a formula.
    EXPECT_TRUE(both.contains(",\"Major\",\"'-2+3\",")) << both.constData();
    EXPECT_TRUE(both.contains(",\"Minor\",\"'\tfar past\",")) << both.constData();
}

} // namespace
