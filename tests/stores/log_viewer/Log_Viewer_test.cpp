/*
 * Drives the log viewer window on an event log held by the test: its tree of devices, filters,
 * sorting, export, printing, deletion, auto refresh and detail window. The fixture fills a log,
 * builds the form on it, replaces the clock and the message box with functions of its own, and
 * calls Rebuild to fill the tree and the list. Tests that need a factory or a log stored on disk
 * build a second form, and must set those hooks again before Rebuild. The user level and the
 * refresh settings are globals, so whoever changes them puts them back.
 */
#include "operator/Log_Expanded_View_Window.h"
#include "operator/Log_View_Window.h"
#include "operator/fmPurgeLogsDlg.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Log_Devices.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "stores/Record_File.h"
#include "Busy_Box_Watch.h"
#include "Report_Capture.h"
#include "Test_Environment.h"
#include "Picker_Calendar.h"
#include "ui/widgets/Progress_Form.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Noon on 9 December 2025 as a day number: subtracting 1 gives noon the day before, which the last
// test reads back as "8 Dec 25" and "12:00:00".
constexpr double kViewerNow = 46000.5;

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
        // Drops a data folder remembered from before, so that this test's temporary folders are
        // used; TearDown does it again for the test that follows.
        ResetDataFolderCache();
        // Oldest first, as the log holds them.
        log.Add(Entry("127.0.0.1", kViewerNow - 10, lcInformation, "too old"));
        // The only entry of another device. The form gets no factory here, so the tree's second
        // node comes from this entry.
        log.Add(Entry("10.0.0.7", kViewerNow - 2, lcAlarm, "unit"));
        log.Add(Entry("127.0.0.1", kViewerNow - 3, lcAlarm, "oldest"));
        // 77 matches no category the viewer can name, which the detail window test relies on to
        // get "Unknown".
        log.Add(Entry("127.0.0.1", kViewerNow - 2, 77, "odd category"));
        log.Add(Entry("127.0.0.1", kViewerNow - 1, lcSecurity, "newest"));
        form = std::make_unique<TLog_View_Form>(&log, nullptr);
        form->Now = [] { return kViewerNow; };
        // Yes/no questions get the current value of answer, read when the question is asked, so a
        // test can change it after SetUp. Plain notices get Ok.
        form->MessageBox = [this](int, const QString& text, bool yesNo) {
            messages.append(text);
            return yesNo ? int(answer) : int(QMessageBox::Ok);
        };
        form->Rebuild(false);
    }
    void TearDown() override
    {
        // The form works on the fixture's log and must be gone before it. The user level is
        // restored here too, so a failed assertion in the test body does not skip it.
        form.reset();
        CurrentUserLevel = savedLevel;
        ResetDataFolderCache();
    }
    QList<QByteArray> Descriptions() const
    {
        QList<QByteArray> d;
        for (int r = 0; r < form->Model()->rowCount(); ++r) {
            const TLog_Record* record = form->Model()->Record(r);
            // Record returns null for a row whose log has changed since it was loaded; the marker
            // keeps such rows countable in comparisons.
            d.append(record ? record->Description.Text() : QByteArray("(none)"));
        }
        return d;
    }
    // Adds whole rows to the selection without clearing it, so repeated calls accumulate.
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
    // "too old" lies ten days back, outside the seven-day range, and "unit" belongs to the other
    // device, so three of the five entries remain.
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "newest", "odd category", "oldest" }));
    EXPECT_EQ(form->Start_DateTimePicker->date(), DayNumberToDateTime(kViewerNow).date().addDays(-7));
    EXPECT_EQ(form->RowLimit->value(), 500);
    EXPECT_EQ(form->windowTitle(), "Log Viewer - Local Machine");

    form->TreeView->setCurrentItem(root->child(1));
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "unit" }));
}

TEST_F(LogViewerTest, FiltersSortingAndRowLimitActOnTheList)
{
    form->CategoryButtons.at(lcAlarm)->click();
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "oldest" }));
    // The category filter and the date filter work separately. Both have to be off before all four
    // local entries show, "too old" among them.
    form->Disable_Filter_SpeedButton->click();
    form->btnDateFilterCancel->click();
    EXPECT_EQ(Descriptions().size(), 4);

    // The first click on the date column keeps newest first, the order the list opens in; only the
    // second click turns it round.
    form->ColumnClick(lvcDate);
    EXPECT_EQ(Descriptions().first(), "newest");
    form->ColumnClick(lvcDate);
    EXPECT_EQ(Descriptions().first(), "too old");

    // Four entries match. A limit of 3 cuts one and raises the notice, while a limit of exactly 4
    // cuts nothing and must leave the notice empty.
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
    // Comparing with LogViewCsv of the model's rows checks that the export follows the list shown
    // and not the whole log, which has five entries.
    EXPECT_EQ(f.readAll(), LogViewCsv(form->Model()->Rows(), form->Model()->Source()));
}

TEST_F(LogViewerTest, ReadOnlyUsersCannotDeleteOrErase)
{
    CurrentUserLevel = utReadOnly;
    Select({ 0 });
    // The handlers are called directly, so the check is on their own refusal and not on a disabled
    // button.
    form->DeleteSelected();
    form->EraseLogsClick();
    EXPECT_EQ(Descriptions().size(), 3);
    EXPECT_FALSE(log.Edited());
    for (int i = 0; i < log.Count(); ++i)
        EXPECT_FALSE(log.IsDeleted(i));

    CurrentUserLevel = utNormal;
    // Row 0 is still selected from the refused attempt, so the same selection is now deleted.
    form->DeleteSelected();
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "odd category", "oldest" }));
    // Row numbers and log positions differ: "newest" is row 0 of the list but was added fifth, so
    // its log index is 4. Deleting marks the entry there.
    EXPECT_TRUE(log.IsDeleted(4));
}

TEST_F(LogViewerTest, DetailWindowStepsThroughTheSelectionAndShowsUnknownCategories)
{
    form->btnDateFilterCancel->click(); // four rows
    Select({ 1, 3 });
    // The rows are passed as 3, 1 but the window steps through them in list order, so it opens on
    // row 1 with nothing before it. Row 1 is "odd category" and row 3 is "too old".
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

// The log changes under the shown rows (emptied and filled with other
// entries, as a purge does): the rows show no text until the viewer has
// loaded the device again, which it does once events run; the detail window
// shows nothing of another entry, and a delete of rows selected before the
// change deletes nothing.
TEST_F(LogViewerTest, ALogChangedUnderTheRowsIsLoadedAgainAndNeverShowsOtherEntries)
{
    // Replaces the three shown entries by five others, the last being the newest, so a row that
    // still pointed at its old position would show a wrong entry.
    auto refill = [this] {
        log.Clear();
        for (int i = 0; i < 5; ++i)
            log.Add(Entry("127.0.0.1", kViewerNow - 1 + i * 0.1, lcAlarm, "other " + QByteArray::number(i)));
    };
    const QList<QByteArray> reloaded = { "other 4", "other 3", "other 2", "other 1", "other 0" };
    refill();
    // The list still has its three rows because no events have run; each one has lost its record
    // instead of taking on a new one.
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "(none)", "(none)", "(none)" }));
    EXPECT_EQ(form->Model()->index(0, lvcDescription).data().toString(), "");
    // The reload waits in the event queue, so it happens here and not inside the change itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(Descriptions(), reloaded);

    TLog_Expanded_View_Form detail(*form->Model(), { 0, 1 });
    EXPECT_EQ(detail.Short_Description_Memo->toPlainText(), "other 4");
    // Changes the log behind the open detail window. Stepping on must then show blanks, although
    // position 1 of the new log holds a valid entry.
    refill();
    detail.Next_ButtonClick();
    EXPECT_EQ(detail.Short_Description_Memo->toPlainText(), "");
    EXPECT_EQ(detail.Type_Label->text(), "");

    CurrentUserLevel = utNormal;
    // These rows were loaded before the second refill. Acting on them by position would delete
    // entries the user never saw.
    Select({ 0, 1 });
    form->DeleteSelected();
    for (int i = 0; i < log.Count(); ++i)
        EXPECT_FALSE(log.IsDeleted(i)) << i;
    EXPECT_FALSE(log.Edited());
    // The list has caught up with the new entries by now, although the test itself ran no events
    // after the refill.
    EXPECT_EQ(Descriptions(), reloaded);

    // An export after a change writes the entries the log holds now.
    refill();
    QTemporaryDir dir;
    form->ChooseExportFile = [&] { return dir.filePath("out.csv"); };
    // The rows are out of date again at this point, so the export has to load the device before it
    // writes.
    form->ExportClick();
    QFile f(dir.filePath("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // Each description starts with "other " straight after its opening quote, so this counts one
    // match for each entry.
    EXPECT_EQ(csv.count("\"other "), 5) << csv.constData();
    EXPECT_EQ(messages.last(), "Export Completed. 5 lines were exported to the CSV File.");
}

TEST_F(LogViewerTest, PrintPreviewsTheLogReportOfTheShownRowsAndDevice)
{
    TReportCapture report;
    form->ColumnClick(lvcDate);
    // The first click leaves newest first and the second gives oldest first. The report must take
    // over this order, as its rows come from the list.
    form->ColumnClick(lvcDate); // oldest first
    form->btnPrint->click();
    EXPECT_EQ(report.Layout.Title, "Log Report - Local Computer/NMS");
    EXPECT_TRUE(report.Layout.Landscape);
    QStringList descriptions;
    for (const QStringList& r : report.Rows)
        descriptions << r.at(4);
    EXPECT_EQ(descriptions, (QStringList{ "oldest", "odd category", "newest" }));

    form->TreeView->setCurrentItem(form->TreeView->topLevelItem(0)->child(1));
    form->btnPrint->click();
    EXPECT_EQ(report.Layout.Title, "Log Report - Unit: 10.0.0.7");
    ASSERT_EQ(report.Rows.size(), 1);

    // The unit has no entry of this category, so the list is empty. Printing then gives a message
    // and no preview, and the count stays at the two made before.
    form->CategoryButtons.at(lcStop)->click();
    messages.clear();
    form->btnPrint->click();
    EXPECT_EQ(report.Previews, 2);
    EXPECT_EQ(messages, QStringList{ "Could not print, there are no entries to print." });
}

namespace {

// A factory with two Kova units, each with one in-band child, and a codec
// of the family that downloads its log over the audio link.
struct UnitsWithChildren {
    UnitsWithChildren()
    {
        for (int i = 0; i < 2; ++i) {
            TAbstractQelUnit* master = factory.CreateUnit(utKova);
            master->SetIPAddress("10.0.0." + QByteArray::number(7 + i));
            master->SetShortDescription("Rack " + QByteArray::number(i));
            TAbstractQelUnit* child = factory.CreateUnit(utKova);
            child->SetShortDescription("Child " + QByteArray::number(i));
            child->SetIsInBandChild(true);
            child->SetInBandSerialNumber(101 + i);
            child->SetMasterIPQelUnit(master);
        }
        codec = factory.CreateUnit(utTallisar);
        codec->SetIPAddress("10.0.0.20");
    }
    TUnit_Factory factory;
    TAbstractQelUnit* codec = nullptr;
};

// Waits run their steps at once.
struct InstantWaits {
    // The hook is global and replaces the real delay of a wait step by one round of event
    // processing. The destructor has to clear it, or later tests would run with it.
    InstantWaits() { platform::TWaitHelper::SetStepHook([](int) { QCoreApplication::processEvents(); }); }
    ~InstantWaits() { platform::TWaitHelper::SetStepHook(nullptr); }
};

} // namespace

TEST_F(LogViewerTest, InBandChildrenSitUnderTheirUnitAndShowTheirOwnLog)
{
    log.Add(Entry("10.0.0.8", kViewerNow - 1, lcAlarm, "rack 1"));
    UnitsWithChildren units;
    TLog inBand(true);
    InstantWaits instant;
    form = std::make_unique<TLog_View_Form>(&log, &units.factory);
    form->Now = [] { return kViewerNow; };
    form->MessageBox = [this](int, const QString& text, bool) {
        messages.append(text);
        return int(QMessageBox::Ok);
    };
    form->SetInBandLog(&inBand);
    QList<QByteArray> asked;
    bool answer = true;
    // Plays the unit's part in a download: it notes who was asked and puts one entry into the
    // in-band log. It returns true even when it adds nothing, so an empty answer is not a failed
    // request.
    form->RequestInBandLog = [&](TAbstractQelUnit* unit) {
        asked << unit->ShortDescription();
        if (answer)
            inBand.Add(Entry("", kViewerNow - 0.5, lcAlarm, "from " + unit->ShortDescription()));
        return true;
    };
    form->Rebuild(false);
    QTreeWidgetItem* root = form->TreeView->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3); // local machine and the two racks
    QTreeWidgetItem* rack1 = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == "Unit 10.0.0.8")
            rack1 = root->child(i);
    ASSERT_NE(rack1, nullptr);
    ASSERT_EQ(rack1->childCount(), 1);
    EXPECT_EQ(rack1->child(0)->text(0), "Child 1");

    form->TreeView->setCurrentItem(rack1->child(0));
    EXPECT_EQ(asked, QList<QByteArray>{ "Child 1" });
    EXPECT_EQ(Descriptions(), QList<QByteArray>{ "from Child 1" });
    EXPECT_EQ(form->windowTitle(), "Log Viewer - Child 1");

    // Rows of a unit's log only leave the list; nothing of log.dat changes.
    CurrentUserLevel = utNormal;
    Select({ 0 });
    // The box set above answers Ok, which is no consent to a deletion, so from here on it answers
    // Yes.
    form->MessageBox = [this](int, const QString& text, bool) {
        messages.append(text);
        return int(QMessageBox::Yes);
    };
    form->DeleteSelected();
    EXPECT_TRUE(Descriptions().isEmpty());
    EXPECT_EQ(messages.last(), "Remove the selected log entries from this list? They are not deleted from the unit.");
    form->EraseLogsClick();
    EXPECT_FALSE(log.Edited());
    for (int i = 0; i < log.Count(); ++i)
        EXPECT_FALSE(log.IsDeleted(i));

    // A child that sends nothing leaves the list empty.
    answer = false;
    // Selecting the item that is already current would change nothing, so the test moves to the
    // rack and back. The rack asks for no in-band log, which leaves two requests in all.
    form->TreeView->setCurrentItem(rack1);
    form->TreeView->setCurrentItem(rack1->child(0));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(Descriptions().isEmpty());
}

TEST_F(LogViewerTest, DownloadAsksBeforeDisturbingUnitsInACall)
{
    UnitsWithChildren units;
    form = std::make_unique<TLog_View_Form>(&log, &units.factory);
    form->Now = [] { return kViewerNow; };
    form->MessageBox = [this](int, const QString& text, bool) {
        messages.append(text);
        return int(answer);
    };
    bool inCall = true;
    form->InActiveConnection = [&](TAbstractQelUnit&) { return inCall; };
    // The question comes only while the unit is in a call, and only a No to it forbids the
    // download. In the last case the No is never used.
    const struct {
        bool inCall;
        QMessageBox::StandardButton answer;
        bool asked;
        bool allowed;
    } cases[] = {
        { true, QMessageBox::No, true, false },
        { true, QMessageBox::Yes, true, true },
        { false, QMessageBox::No, false, true },
    };
    for (const auto& c : cases) {
        inCall = c.inCall;
        answer = c.answer;
        messages.clear();
        // Starts the flag at the opposite of the expected value, so the check below passes only if
        // Rebuild really sets it.
        units.codec->LogDownloadAllowed = !c.allowed;
        form->Rebuild(true);
        EXPECT_EQ(messages.contains(QString::fromLatin1(kActiveConnectionDownloadQuestion)), c.asked);
        EXPECT_EQ(units.codec->LogDownloadAllowed, c.allowed);
    }
}

TEST_F(LogViewerTest, DeletePurgeAndEraseRewriteLogDatUnderTheirBox)
{
    CurrentUserLevel = utAdmin;
    TLog stored; // kept in log.dat of the test's data folder
    stored.LoadFromFile();
    // Entry i is i + 1 days old, so entries 0 to 3 fall at noon on 8, 7, 6 and 5 December, one on
    // each day.
    for (int i = 0; i < 4; ++i)
        stored.Add(Entry("127.0.0.1", kViewerNow - 1 - i, lcAlarm, "entry " + QByteArray::number(i)));
    ASSERT_TRUE(stored.SaveToFile());
    form = std::make_unique<TLog_View_Form>(&stored, nullptr);
    form->Now = [] { return kViewerNow; };
    form->MessageBox = [this](int, const QString& text, bool) {
        messages.append(text);
        return int(QMessageBox::Yes);
    };
    form->Rebuild(false);
    ASSERT_EQ(Descriptions().size(), 4);

    // Has to be watching before the first deletion, as the check below expects a box for each of
    // the three rewrites.
    TBusyBoxWatch watch(stored.FileName());
    Select({ 0 });
    form->DeleteSelected();
    // Must be set up before the click: the dialog is modal, and the click does not return until it
    // is closed.
    AnswerNextModal<TfrmPurgeLogsDlg>([](TfrmPurgeLogsDlg& dialog) {
        dialog.rbtDateRange->setChecked(true);
        // The same day as start and end purges that one day, 6 December, which takes entry 2.
        // Entry 0 was already deleted as row 0, so 1 and 3 remain.
        dialog.edtFromDate->setDate(DayNumberToDateTime(kViewerNow - 3).date());
        dialog.edtToDate->setDate(DayNumberToDateTime(kViewerNow - 3).date());
        dialog.accept();
    });
    form->bbtErase->click();
    EXPECT_EQ(Descriptions(), (QList<QByteArray>{ "entry 1", "entry 3" }));
    form->EraseLogsClick();
    EXPECT_TRUE(Descriptions().isEmpty());

    // One box each for the delete, the purge and the erase.
    ASSERT_EQ(watch.Boxes.size(), 3);
    for (const TBusyBoxWatch::TBox& box : watch.Boxes) {
        EXPECT_EQ(box.Text, "Purging the logs.. Please wait");
        EXPECT_EQ(box.Caption, "Purging the logs..");
        EXPECT_TRUE(box.CoveredARewrite());
    }
    // Reads the file into a new log, which shows that the entries are gone from disk and not just
    // from memory.
    TLog reread;
    reread.LoadFromFile();
    EXPECT_EQ(reread.Count(), 0);
    // The form uses the local log stored, which ends with this function, before TearDown would
    // release the form.
    form.reset();
}

TEST_F(LogViewerTest, AutoRefreshCountsDownPausesOnAFilterAndRefreshes)
{
    const bool savedAuto = AutoClearLogs;
    const int savedTime = LogUpdateTime;
    AutoClearLogs = true;
    // A stored period below the settings dialog's 10 s minimum means 10 s.
    LogUpdateTime = 0;
    form = std::make_unique<TLog_View_Form>(&log, nullptr);
    form->Now = [] { return kViewerNow; };
    form->Rebuild(false);
    EXPECT_TRUE(form->UpdateTimer->isActive());
    EXPECT_FALSE(form->UpdateTime_Label->isHidden());

    // Ticks are called by hand, so no real seconds pass. The first one takes the 10 s period down
    // to 9.
    form->UpdateTimerTick();
    EXPECT_EQ(form->UpdateTime_Label->text(), "Auto Update In 9 secs");
    form->CategoryButtons.at(lcAlarm)->click();
    // A tick during the pause shows the pause and does not count down.
    form->UpdateTimerTick();
    EXPECT_EQ(form->UpdateTime_Label->text(), "Auto Update Paused");
    form->Disable_Filter_SpeedButton->click();
    form->ColumnClick(lvcDate); // a column click resumes it

    // Also below the minimum, so the period stays 10 s. The column click has started it afresh:
    // nine ticks leave 1 second, where going on from 9 would have left none.
    LogUpdateTime = 5;
    log.Add(Entry("127.0.0.1", kViewerNow, lcAlarm, "arrived"));
    for (int second = 1; second < 10; ++second)
        form->UpdateTimerTick();
    EXPECT_EQ(form->UpdateTime_Label->text(), "Auto Update In 1 secs");
    EXPECT_NE(Descriptions().value(0), "arrived");
    // The tenth tick reloads the list, and only then does the new entry appear; the tick after it
    // shows 9 again, the start of a new period.
    form->UpdateTimerTick();
    EXPECT_EQ(Descriptions().value(0), "arrived");
    form->UpdateTimerTick();
    EXPECT_EQ(form->UpdateTime_Label->text(), "Auto Update In 9 secs");
    AutoClearLogs = savedAuto;
    LogUpdateTime = savedTime;
}

// A date typed into a picker changes nothing while it is typed; the list
// follows once the calendar closes up, 100 ms later and only with the date
// filter on.
TEST_F(LogViewerTest, ATypedDateAppliesWhenItsCalendarClosesUp)
{
    form->show();
    const QDate today = DayNumberToDateTime(kViewerNow).date();
    const QList<QByteArray> week = { "newest", "odd category", "oldest" };
    TypeIntoPicker(*form->Start_DateTimePicker, today.addDays(-1));
    EXPECT_EQ(form->Start_DateTimePicker->date(), today.addDays(-1));
    // The condition never holds, so this waits the full 250 ms, longer than the 100 ms delay. A
    // reload started by the typing would have happened by then.
    ProcessUntil([] { return false; }, 250);
    EXPECT_EQ(Descriptions(), week);

    ASSERT_TRUE(CloseUpPickerCalendar(*form->Start_DateTimePicker));
    EXPECT_TRUE(form->tmrApplyDateFilterChanges->isActive());
    EXPECT_EQ(form->tmrApplyDateFilterChanges->interval(), 100);
    EXPECT_EQ(Descriptions(), week);
    // With 8 December as the start only "newest", from noon that day, is left; "odd category" is
    // from the day before.
    EXPECT_TRUE(ProcessUntil([this] { return Descriptions() == QList<QByteArray> { "newest" }; }));

    // With the date filter off a close-up reloads nothing.
    form->btnDateFilterCancel->click();
    const QList<QByteArray> all = Descriptions();
    EXPECT_EQ(all.size(), 4);
    TypeIntoPicker(*form->End_DateTimePicker, today.addDays(-1));
    ASSERT_TRUE(CloseUpPickerCalendar(*form->End_DateTimePicker));
    ProcessUntil([] { return false; }, 250);
    EXPECT_EQ(Descriptions(), all);
    // Start and end are now both 8 December. The entry from noon still shows, so the end day
    // counts as a whole and not just up to its midnight.
    form->btnDateFilterApply->click(); // the typed end day counts from here
    EXPECT_EQ(Descriptions(), QList<QByteArray>{ "newest" });
}

// Refreshing a unit downloads its new log lines under the progress
// dialog, which stays up half a second after the bar is full.
TEST_F(LogViewerTest, RefreshOfAUnitPausesBeforeItsProgressCloses)
{
    TUnit_Factory factory;
    TAbstractQelUnit* unit = factory.CreateUnit(utKova);
    unit->SetIPAddress("10.0.0.7");
    unit->SetShortDescription("Rack 7");
    form = std::make_unique<TLog_View_Form>(&log, &factory);
    form->Now = [] { return kViewerNow; };
    form->Rebuild(false);
    // The tree names the unit as the log entry does, not by its description "Rack 7".
    const auto found = form->TreeView->findItems("Unit 10.0.0.7", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    form->TreeView->setCurrentItem(found.first());
    // Steps the waits on a clock of its own, so the pause is measured on that clock. The bounds
    // allow the half second and some steps around it, but not a second pause.
    TManualSteps steps;
    const quint64 before = steps.Clock().Now();
    form->Refresh_SpeedButton->click();
    EXPECT_GE(steps.Clock().Now() - before, 500u);
    EXPECT_LT(steps.Clock().Now() - before, 1000u);
    // The global dialog is hidden after the refresh, not destroyed, so the pointer can still be
    // asked for its state.
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
    EXPECT_EQ(Descriptions(), QList<QByteArray>{ "unit" });
}

// A damaged log.dat whose dates are no dates (NaN), or far outside the
// calendar, between good ones: the date sort is one order all the same. The
// good rows come newest first, the damaged ones together at the top in the
// order the viewer loads them (the last stored first); the reverse sort
// turns both round.
TEST_F(LogViewerTest, TheDateSortOfADamagedLogFileIsOneOrderWithTheBadDatesTogether)
{
    {
        TLog written;
        // NaN compares false with every number, so sorting with a plain less-than would have no
        // consistent order, and std::sort requires one.
        const double nan = std::nan("");
        const std::pair<double, const char*> entries[] = { { kViewerNow - 3, "good 3" }, { nan, "no date 1" },
            { kViewerNow - 1, "good 1" }, { 1e15, "far future" }, { kViewerNow - 2, "good 2" }, { nan, "no date 2" },
            { -1e300, "far past" }, { kViewerNow - 4, "good 4" }, { std::numeric_limits<double>::infinity(), "infinite" },
            { kViewerNow - 2.5, "good 2.5" } };
        for (const auto& [when, text] : entries)
            written.Add(Entry("127.0.0.1", when, lcAlarm, text));
        ASSERT_TRUE(written.SaveToFile());
    }
    TLog damaged;
    damaged.LoadFromFile();
    ASSERT_EQ(damaged.Count(), 10);
    form = std::make_unique<TLog_View_Form>(&damaged, nullptr);
    form->Now = [] { return kViewerNow; };
    form->Rebuild(false);
    form->btnDateFilterCancel->click();
    // The bad entries in reverse of how they were stored: "infinite" was written last of them and
    // "no date 1" first.
    const QList<QByteArray> bad { "infinite", "far past", "no date 2", "far future", "no date 1" };
    const QList<QByteArray> good { "good 1", "good 2", "good 2.5", "good 3", "good 4" };
    EXPECT_EQ(Descriptions(), bad + good);
    form->ColumnClick(lvcDate);
    EXPECT_EQ(Descriptions(), bad + good);
    form->ColumnClick(lvcDate);
    QList<QByteArray> reversed = bad + good;
    // The reverse sort turns the whole list round, including the order among the bad dates, so
    // they end up at the bottom.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Descriptions(), reversed);
    // Another column's ties fall back on the same date order.
    form->ColumnClick(lvcIcon);
    EXPECT_EQ(Descriptions(), bad + good);
}

// A damaged log.dat: records dated far outside the calendar, and a last
// record cut short. The store keeps the whole records and names the file
// on the console for the torn one; the viewer and its export show the bad
// dates empty, the rest of each row as it stands.
TEST_F(LogViewerTest, ADamagedLogFileShowsDatesOutsideTheCalendarEmpty)
{
    {
        TLog written;
        written.Add(Entry("127.0.0.1", 1e15, lcAlarm, "far future"));
        written.Add(Entry("127.0.0.1", -1e300, lcAlarm, "far past"));
        written.Add(Entry("127.0.0.1", std::nan(""), lcAlarm, "no date"));
        written.Add(Entry("127.0.0.1", kViewerNow - 1, lcAlarm, "good"));
        ASSERT_TRUE(written.SaveToFile());
        QFile file(written.FileName());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // 100 bytes are less than one record, so the load must drop them and still keep the four
        // whole records before them.
        file.write(QByteArray(100, 'x')); // a record cut short
    }
    // The console is shared by the whole program, so only lines added after this point are
    // searched for the message.
    const qsizetype consoleFrom = Console().Lines().size();
    TLog damaged;
    damaged.LoadFromFile();
    EXPECT_EQ(damaged.Count(), 4);
    const QByteArray console = Console().Lines().mid(consoleFrom).join('\n');
    EXPECT_TRUE(console.contains(QFile::encodeName(damaged.FileName()) + ": the last record is incomplete (100 of "))
        << console.constData();

    form = std::make_unique<TLog_View_Form>(&damaged, nullptr);
    form->Now = [] { return kViewerNow; };
    form->MessageBox = [this](int, const QString& text, bool) {
        messages.append(text);
        return int(QMessageBox::Ok);
    };
    form->Rebuild(false);
    form->btnDateFilterCancel->click();
    ASSERT_EQ(form->Model()->rowCount(), 4);
    QStringList rows;
    for (int r = 0; r < 4; ++r)
        rows << QStringList { form->Model()->index(r, lvcDate).data().toString(),
                    form->Model()->index(r, lvcTime).data().toString(),
                    form->Model()->index(r, lvcDescription).data().toString() }
                    .join('|');
    // Sorted as text, so the check does not depend on the viewer's order for bad dates. The good
    // row comes first because '8' sorts before '|'.
    rows.sort();
    EXPECT_EQ(rows, (QStringList { "8 Dec 25|12:00:00|good", "||far future", "||far past", "||no date" }));

    QTemporaryDir dir;
    const QString name = dir.filePath("out.csv");
    form->ChooseExportFile = [&] { return name; };
    form->ExportClick();
    EXPECT_EQ(messages.last(), "Export Completed. 4 lines were exported to the CSV File.");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // Date and time are written as empty quoted fields, so the columns after them keep their
    // places.
    EXPECT_TRUE(csv.contains("\"\",\"\",\"Alarm State\",\"src\",\"far future\"")) << csv.constData();
    EXPECT_TRUE(csv.contains("\"\",\"\",\"Alarm State\",\"src\",\"no date\"")) << csv.constData();
}
