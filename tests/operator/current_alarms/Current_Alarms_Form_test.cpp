/*
 * Tests the current alarms list at two levels: the row model on its own, filled from an alarm
 * collection, and the window with its own model and collection. An alarm goes in through
 * SetUnitAlarm and shows as a row after the next Populate. The window tests call the timer
 * handlers directly, so none of them waits for a timeout. PassLockout comes before the alarms that
 * must count as new rather than pre-existing.
 */
#include "Alarms_Fixture.h"

#include "operator/CurrentAlarms_Form.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// ---- Row model ------------------------------------------------------------------------

class AlarmsModelTest : public AlarmsTest {
protected:
    AlarmsModelTest()
    {
        // The default locale belongs to the whole process. US English gives start times with AM
        // and PM, which the sort test relies on; the destructor puts the system locale back for
        // later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The body runs once all members are built, so A and B exist here although they are
        // declared below Model.
        Model.SetShownUnits({ &A, &B });
    }
    ~AlarmsModelTest() override { QLocale::setDefault(QLocale::system()); }

    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Model.rowCount(); ++row)
            texts << Model.index(row, column).data().toString();
        return texts;
    }

    // Model is given the address of Alarms, so Alarms stays declared first: it is built before
    // Model and destroyed after it.
    TAlarmCollection Alarms;
    TCurrentAlarmsModel Model { &Alarms };
    FakeUnit A { "Alpha", utKova };
    FakeUnit B { "Bravo", utCassedo };
};

TEST_F(AlarmsModelTest, StartTimeSortsByTheTimeWithPreExistingFirst)
{
    // Raised before PassLockout, which is why these two show PreExistingText instead of a time.
    Alarms.SetUnitAlarm(&A, 1, "MCU", 1, "Pre 1", true);
    Alarms.SetUnitAlarm(&B, 1, "MCU", 255, "Pre 2", true);
    PassLockout();
    // Fifty minutes apart over a day and a half: as text ("9:.." after "10:..",
    // "PM" after "AM") the order would differ from the order in time.
    QList<double> times;
    // The texts count down from "Alarm 35" to "Alarm 0" while the times go up, so the sort by text
    // below leaves the rows out of time order.
    for (int i = 0; i < 36; ++i) {
        Clock.Advance(50 * 60 * 1000);
        const QByteArray text = "Alarm " + QByteArray::number(35 - i);
        Alarms.SetUnitAlarm(i % 2 ? &A : &B, 1, "MCU", 254, text, true);
    }
    Model.Populate();
    ASSERT_EQ(Model.rowCount(), 38);

    Model.ColumnClick(TCurrentAlarmsModel::colAlarm); // some other order first
    Model.ColumnClick(TCurrentAlarmsModel::colStartTime);
    QStringList shown = Column(TCurrentAlarmsModel::colStartTime);
    EXPECT_EQ(shown[0], TCurrentAlarmsModel::PreExistingText);
    EXPECT_EQ(shown[1], TCurrentAlarmsModel::PreExistingText);
    QList<double> order;
    for (int row = 0; row < Model.rowCount(); ++row)
        order << Alarms.Item(Model.EntryAt(row))->RaisedTime;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Checks the test data itself: if sorting the texts gave the shown order, the check above
    // would also pass for a sort by text. mid(2) drops the two pre-existing rows.
    QStringList asText = shown.mid(2);
    std::sort(asText.begin(), asText.end());
    EXPECT_NE(asText, shown.mid(2)) << "the case does not tell time from text";

    // A second click on the same column reverses it. Read backwards, the times must then rise;
    // equal times are allowed.
    Model.ColumnClick(TCurrentAlarmsModel::colStartTime); // descending
    order.clear();
    for (int row = 0; row < Model.rowCount(); ++row)
        order << Alarms.Item(Model.EntryAt(row))->RaisedTime;
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend()));
    EXPECT_EQ(Column(TCurrentAlarmsModel::colStartTime).last(), TCurrentAlarmsModel::PreExistingText);
}

TEST_F(AlarmsModelTest, TextColumnsSortOrdinalAndNewRowsAppendUnsorted)
{
    PassLockout();
    for (const char* text : { "beta", "Alpha", "alpha", "Beta" })
        Alarms.SetUnitAlarm(&B, 1, "MCU", 254, text, true);
    Model.Populate();
    Model.ColumnClick(TCurrentAlarmsModel::colAlarm);
    // Ordinal order compares character codes, so "Beta" (B is 66) stands ahead of "alpha" (a is
    // 97).
    EXPECT_EQ(Column(TCurrentAlarmsModel::colAlarm), QStringList({ "Alpha", "Beta", "alpha", "beta" }));
    Alarms.SetUnitAlarm(&B, 1, "MCU", 254, "Aardvark", true);
    // "Aardvark" would sort first, but Populate puts a new row at the end and leaves sorting to
    // the next click.
    Model.Populate();
    EXPECT_EQ(Column(TCurrentAlarmsModel::colAlarm).last(), "Aardvark");
    Model.ColumnClick(TCurrentAlarmsModel::colAlarm);
    EXPECT_EQ(Column(TCurrentAlarmsModel::colAlarm).first(), "beta");
}

TEST_F(AlarmsModelTest, RowTextsAndFilters)
{
    PassLockout();
    // With HasLists set the unit's own lists decide the grade: code 7 is Critical because
    // Lists.Critical holds it.
    A.HasLists = true;
    A.Lists.Critical = { 7 };
    Alarms.SetUnitAlarm(&A, 4, "Codec", 7, "Reference Clock Failed", true);
    Alarms.SetUnitAlarm(&B, 2, "Audio", 253, "Audio loss", true);
    // Clearing with the same unit, number, code and text changes the entry raised above instead of
    // adding one, hence 2 rows from 3 calls.
    Alarms.SetUnitAlarm(&B, 2, "Audio", 253, "Audio loss", false);
    Model.Populate();
    ASSERT_EQ(Model.rowCount(), 2);
    QStringList first, second;
    for (int c = 0; c < TCurrentAlarmsModel::ColumnCount; ++c) {
        first << Model.index(0, c).data().toString();
        second << Model.index(1, c).data().toString();
    }
    // The start time depends on the clock, so it is blanked before the whole rows are compared.
    first[TCurrentAlarmsModel::colStartTime].clear();
    second[TCurrentAlarmsModel::colStartTime].clear();
    EXPECT_EQ(first, QStringList({ "Alpha", "Kova", "4", "Codec", "Reference Clock Failed", "", "Critical", "Active" }));
    // The 2 passed for Bravo does not show: the third column is filled for the Kova and blank for
    // the Cassedo.
    EXPECT_EQ(second, QStringList({ "Bravo", "Cassedo", "", "Audio", "Audio loss", "", "Minor", "Cleared" }));

    // A change of the Kova categories re-grades at the next refresh.
    A.Lists.Critical = {};
    A.Lists.Major = { 7 };
    // Populate works out the grade again, so code 7 turns from Critical to Major without a new
    // SetUnitAlarm call.
    Model.Populate();
    EXPECT_EQ(Model.index(0, TCurrentAlarmsModel::colCategory).data().toString(), "Major");

    Model.SetCategoryFilter(TCurrentAlarmsModel::cfMinor);
    Model.Populate();
    EXPECT_EQ(Column(TCurrentAlarmsModel::colUnit), QStringList({ "Bravo" }));
    Model.SetCategoryFilter(TCurrentAlarmsModel::cfAll);
    // The category filter is back to all, so the set of shown units alone takes Bravo's row away.
    Model.SetShownUnits({ &A });
    Model.Populate();
    EXPECT_EQ(Column(TCurrentAlarmsModel::colUnit), QStringList({ "Alpha" }));
}

// ---- Window --------------------------------------------------------------------------

class CurrentAlarmsFormTest : public AlarmsTest {
protected:
    CurrentAlarmsFormTest()
    {
        Form.SetSoundPlayer(&Player);
        PassLockout();
    }
    // Takes the player away before the members are destroyed, so the form does not hold it during
    // its own destruction.
    ~CurrentAlarmsFormTest() override { Form.SetSoundPlayer(nullptr); }

    QStringList UnitColumn() const
    {
        QStringList texts;
        TCurrentAlarmsModel& model = Form.Model();
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, 0).data().toString();
        return texts;
    }

    FakeUnit A { "Alpha", utKova };
    FakeUnit B { "Bravo", utCassedo };
    QList<IAlarmSource*> Units { &A, &B };
    FakePlayer Player;
    // Declared last, so Units and Player exist before the form and outlive it. The form gets a
    // function instead of a list, so a change to Units is seen at its next call. It is mutable
    // because the const UnitColumn() needs the form's Model().
    mutable TCurrent_Alarms_Form Form { [this] { return Units; } };
};

TEST_F(CurrentAlarmsFormTest, ShowsEntriesAndRefreshesWhileVisible)
{
    EXPECT_EQ(Form.windowTitle(), "Current Alarms");
    EXPECT_EQ(Form.tmrNextAlarm->interval(), 250);
    EXPECT_TRUE(Form.tmrNextAlarm->isActive());
    Form.SetUnitAlarm(&A, 9, "MCU", 7, "Fan failure", true);
    EXPECT_FALSE(Form.tmrRepopulate->isActive()); // hidden: no refresh
    Form.show();
    EXPECT_EQ(UnitColumn(), QStringList({ "Alpha" }));
    EXPECT_EQ(Form.btnUnitFilter->text(), "Showing All Units");

    Form.SetUnitAlarm(&B, 1, "Audio", 255, "Audio loss", true);
    EXPECT_TRUE(Form.tmrRepopulate->isActive());
    // Stands in for the timeout. The handler stops the timer, so a change leads to one refresh and
    // not to a repeating one.
    Form.tmrRepopulateTimer();
    EXPECT_FALSE(Form.tmrRepopulate->isActive());
    EXPECT_EQ(UnitColumn(), QStringList({ "Alpha", "Bravo" }));

    Form.RemoveUnitAlarms(&A);
    EXPECT_TRUE(Form.tmrRepopulate->isActive());
    Form.tmrRepopulateTimer();
    EXPECT_EQ(UnitColumn(), QStringList({ "Bravo" }));

    Form.btnCloseClick();
    EXPECT_FALSE(Form.isVisible());
    Form.SetUnitAlarm(&B, 1, "Audio", 255, "Another", true);
    // Alpha's entry was removed above, which leaves Bravo's "Audio loss" and "Another".
    EXPECT_EQ(Form.Alarms().Count(), 2); // the list goes on while hidden
}

TEST_F(CurrentAlarmsFormTest, UnitMenuFiltersAndFollowsTheUnits)
{
    Form.SetUnitAlarm(&A, 1, "MCU", 7, "One", true);
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "Two", true);
    Form.show();
    ASSERT_EQ(Form.mnuUnits->actions().size(), 2);
    QAction* alpha = Form.mnuUnits->actions()[0];
    EXPECT_EQ(alpha->text(), "Alpha");
    alpha->trigger(); // unchecks
    EXPECT_EQ(UnitColumn(), QStringList({ "Bravo" }));
    EXPECT_EQ(Form.btnUnitFilter->text(), "Showing 1 Unit(s)");

    FakeUnit charlie("Charlie");
    Units.append(&charlie);
    Form.SetUnitAlarm(&charlie, 1, "Audio", 254, "Three", true);
    Form.tmrRepopulateTimer();
    // Charlie's new menu item starts checked, while Alpha stays unchecked through the refresh.
    EXPECT_EQ(UnitColumn(), QStringList({ "Bravo", "Charlie" }));
    Units.removeAll(&B);
    Form.tmrRepopulateTimer(); // a unit without a menu item is hidden
    EXPECT_EQ(UnitColumn(), QStringList({ "Charlie" }));
    EXPECT_EQ(Form.mnuUnits->actions().size(), 2);

    Form.btnCriticalFilter->click();
    EXPECT_TRUE(UnitColumn().isEmpty());
    // Lifts the category filter alone: Alpha is still unchecked, so its row does not come back.
    Form.btnNoFilter->click();
    EXPECT_EQ(UnitColumn(), QStringList({ "Charlie" }));
}

TEST_F(CurrentAlarmsFormTest, AcknowledgeAndRemoveCleared)
{
    // The three entries differ only in their text, which is therefore part of what identifies an
    // alarm.
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "One", true);
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "Two", true);
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "Three", true);
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "Three", false);
    Form.show();
    ASSERT_EQ(Form.Model().rowCount(), 3);
    QItemSelectionModel* selection = Form.lvAlarms->selectionModel();
    // Select adds to the selection instead of replacing it, so rows 0 ("One", active) and 2
    // ("Three", cleared) end up selected together.
    selection->select(Form.Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(Form.Model().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The effect depends on the state: the active entry becomes acknowledged, the cleared one
    // leaves the list. "Two" was not selected and stays.
    Form.btnAcknowledge->click();
    EXPECT_EQ(Form.Alarms().Find(&B, 1, 254, "One")->State, asAcknowledged);
    EXPECT_EQ(Form.Alarms().Find(&B, 1, 254, "Three"), nullptr);
    EXPECT_EQ(Form.Model().rowCount(), 2);

    Form.SetUnitAlarm(&B, 1, "Audio", 254, "Two", false);
    EXPECT_FALSE(Form.tmrUpdate->isActive());
    // The rows are refreshed within the click. The cleared "Two" goes and the acknowledged "One"
    // stays.
    Form.btnRemoveClearedAlarms->click();
    EXPECT_TRUE(Form.tmrUpdate->isActive());
    EXPECT_EQ(Form.Model().rowCount(), 1);
    EXPECT_EQ(Form.Model().index(0, TCurrentAlarmsModel::colStatus).data().toString(), "Acknowledged");
}

// At the window's own size every column has its set width, the status
// column room for "Acknowledged" whole, the start time for its date and
// time whole, and the columns fit the list.
TEST_F(CurrentAlarmsFormTest, TheColumnsKeepTheirWidthsAndTheStatusReadsWhole)
{
    Form.SetUnitAlarm(&B, 1, "Audio", 254, "One", true);
    Form.show();
    // Lets pending layout and resize events run, so that the widths are measured on the window as
    // shown.
    QApplication::processEvents();
    int total = 0;
    for (int c = 0; c < TCurrentAlarmsModel::ColumnCount; ++c) {
        total += Form.lvAlarms->columnWidth(c);
        // These two columns may be wider than their table value, so below they are checked against
        // a minimum.
        if (c != TCurrentAlarmsModel::colStatus && c != TCurrentAlarmsModel::colStartTime) {
            EXPECT_EQ(Form.lvAlarms->columnWidth(c), TCurrentAlarmsModel::ColumnWidths[c]) << c;
        }
    }
    const int status = Form.lvAlarms->columnWidth(TCurrentAlarmsModel::colStatus);
    EXPECT_GE(status, TCurrentAlarmsModel::ColumnWidths[TCurrentAlarmsModel::colStatus]);
    EXPECT_GT(status, Form.lvAlarms->fontMetrics().horizontalAdvance(QStringLiteral("Acknowledged")) + 8);
    const int start = Form.lvAlarms->columnWidth(TCurrentAlarmsModel::colStartTime);
    EXPECT_GE(start, TCurrentAlarmsModel::ColumnWidths[TCurrentAlarmsModel::colStartTime]);
    const QString started = Form.Model().index(0, TCurrentAlarmsModel::colStartTime).data().toString();
    // A real date and time is needed here; measuring PreExistingText would say nothing about the
    // room for one.
    EXPECT_NE(started, TCurrentAlarmsModel::PreExistingText);
    EXPECT_GT(start, Form.lvAlarms->fontMetrics().horizontalAdvance(started) + 8) << started.toStdString();
    EXPECT_LE(total, Form.lvAlarms->viewport()->width());
}

TEST_F(CurrentAlarmsFormTest, SelectionFollowsItsEntriesAcrossASort)
{
    for (const char* text : { "c", "a", "d", "b" })
        Form.SetUnitAlarm(&B, 1, "Audio", 254, text, true);
    Form.show();
    Form.lvAlarms->selectionModel()->select(
        Form.Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // "c"
    // "c" moves from row 0 to row 2 (a b c d) and then to row 1. A selection tied to the row
    // number would stay on row 0 and acknowledge "d".
    Form.lvAlarmsColumnClick(TCurrentAlarmsModel::colAlarm);
    Form.lvAlarmsColumnClick(TCurrentAlarmsModel::colAlarm); // descending: d c b a
    EXPECT_EQ(Form.Model().index(1, TCurrentAlarmsModel::colAlarm).data().toString(), "c");
    Form.btnAcknowledge->click();
    EXPECT_EQ(Form.Alarms().Find(&B, 1, 254, "c")->State, asAcknowledged);
    EXPECT_EQ(Form.Alarms().Find(&B, 1, 254, "d")->State, asActive);
}

TEST_F(CurrentAlarmsFormTest, SoundTickPlaysThroughTheWindowsPlayer)
{
    Form.SetUnitAlarm(&B, 1, "Audio", 255, "Critical", true);
    Form.tmrNextAlarmTimer();
    EXPECT_EQ(Player.Played, QStringList({ CriticalAlarmSound }));
    EXPECT_TRUE(Form.tmrNextAlarm->isActive());
}

} // namespace
