// The log viewer in database mode against a real server: the logged units
// in the tree, a unit's entries from UNIT_LOGS with its IP statistics page,
// the local machine from the event log.
#include "DB_Fixture.h"
#include "Test_Environment.h"
#include "database/Unit_Logs_DB.h"
#include "base/Unit_Factory.h"
#include "operator/Log_View_Window.h"
#include "Layout_Check.h"
#include "Report_Capture.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// A day number whose fraction is the time of day, here noon. Fixing it keeps the viewer's
// seven-day range on the same rows whatever the real date is.
constexpr double kNow = 46000.5;

class LogViewerDatabase : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure())
            return;
        // Unit 7 gets two log rows and one IP statistics row inside the last seven days, and one
        // older row of each kind. Unit 9 has an address that no unit of the factory carries.
        ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
            "INSERT INTO UNITS_LOGGING VALUES (7, '10.0.0.7'), (9, '10.0.0.99');\n"
            "INSERT INTO UNIT_LOGS (LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID)"
            " VALUES (5, 45999.25, 3, 2, 'a', '(null)', '', 'R', 7), (36, 46000.25, 9, 0, '', '', '', 'S', 7),"
            " (5, 45900.0, 2, 1, '', '', '', 'S', 7), (5, 46000.3, 2, 1, '', '', '', 'S', 9);\n"
            "INSERT INTO unit_ip_logs (Date_time, Tx_Packets, Rx_Packets, Loss_Conn, Drop_Pckt, Misconf_Pckt,"
            " Reseq_Act, UNIT_ID) VALUES (46000.1, 11, 12, 13, 14, 15, 16, 7), (45000.1, 1, 1, 1, 1, 1, 1, 7);\n"));
        AttachLogsToDatabase(db.get());
        TAbstractQelUnit* rack = factory.CreateUnit(utKova);
        rack->SetIPAddress("10.0.0.7");
        rack->SetShortDescription("Rack 7");
        // This entry goes to the event log alone, so seeing it under the local machine shows that
        // this node does not read the database.
        TLog_Record own;
        own.IPAddress = "127.0.0.1";
        own.UnitName = "Local Machine";
        own.DateTime = kNow - 1;
        own.Description = "own entry";
        log.Add(own);
        form = std::make_unique<TLog_View_Form>(&log, &factory);
        form->Now = [] { return kNow; };
        // Stands in for the modal box, which would block the test: it keeps the text and answers
        // Yes.
        form->MessageBox = [this](int, const QString& text, bool) {
            messages << text;
            return int(QMessageBox::Yes);
        };
        form->SetFromDB(true, db.get());
        // Qt reports a child widget as visible only when its window is shown, and a test below
        // checks isVisible() on the page control.
        form->show();
        form->Rebuild(false);
    }
    void TearDown() override
    {
        // The form was given pointers to the log, the factory and the database, so it goes before
        // the logs are detached.
        form.reset();
        DetachLogsFromDatabase(db.get());
        CurrentUserLevel = savedLevel;
    }
    // Reads the display text of each row, so the tests compare what the table shows and not the
    // stored values.
    QStringList Column(QAbstractItemModel* model, int column) const
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    QTreeWidgetItem* Node(const QString& text) const
    {
        const auto found = form->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    TempProgramFolders folders;
    TUnit_Factory factory;
    TLog log { true };
    std::unique_ptr<TLog_View_Form> form;
    QStringList messages;
    // Taken when the fixture is constructed, before a test body can change the global level;
    // TearDown puts it back.
    TUser_Type savedLevel = CurrentUserLevel;
};

} // namespace

TEST_F(LogViewerDatabase, UnitsComeFromTheDatabaseAndTheLocalMachineFromTheLog)
{
    QTreeWidgetItem* root = form->TreeView->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2); // 10.0.0.99 is no unit of the program
    EXPECT_EQ(root->child(0)->text(0), "Local Machine");
    EXPECT_EQ(Column(form->Model(), lvcDescription), QStringList{ "own entry" });
    EXPECT_TRUE(form->bbtErase->isEnabled());
    ASSERT_TRUE(form->IPStatsAvailable());
    EXPECT_TRUE(form->pgcLogTypes->isVisible());

    form->TreeView->setCurrentItem(Node("Rack 7"));
    EXPECT_FALSE(form->bbtErase->isEnabled());
    // The last seven days, newest first.
    EXPECT_EQ(Column(form->Model(), lvcDate).size(), 2);
    // Code 36 at 46000.25 comes before code 5 at 45999.25; the row at 45900.0 is about a hundred
    // days old and is filtered out.
    EXPECT_EQ(form->Model()->Record(0)->LogCode, 36);
    EXPECT_EQ(form->Model()->Record(1)->LogCode, 5);
    // The second row was stored with LOG_TYPE 'R', which shows as cleared, and its PARAM_2 text
    // "(null)" shows as empty.
    EXPECT_TRUE(Column(form->Model(), lvcDescription).at(1).endsWith(": Cleared"));
    EXPECT_EQ(Column(form->Model(), lvcInfo2).at(1), "");
    EXPECT_EQ(Column(form->IPStatsModel(), ipcTxPkts), QStringList{ "11" });

    form->btnDateFilterCancel->click();
    EXPECT_EQ(form->Model()->rowCount(), 3);
    EXPECT_EQ(form->IPStatsModel()->rowCount(), 2);
    // With a limit of 1 the single statistics row inside the date range fits, so there is no
    // notice. Without the date filter there are two statistics rows and three log rows, and both
    // notices appear.
    form->RowLimit->setValue(1);
    form->btnDateFilterApply->click();
    EXPECT_EQ(form->IPStatsNotice->text(), "");
    form->btnDateFilterCancel->click();
    EXPECT_EQ(form->LogNotice->text(), "There are more log entries than are displayed.");
    EXPECT_EQ(form->IPStatsNotice->text(), "There are more IP Stats entries than are displayed.");
}

// Both pages at the size the window opens with, a unit's rows on them: no
// control overlaps another or is cut, and the window fits a 1024 x 768 screen.
TEST_F(LogViewerDatabase, BothPagesAreReadableAtTheOpeningSize)
{
    form->TreeView->setCurrentItem(Node("Rack 7"));
    // Makes sure the statistics page holds a row, since an empty table would make the layout check
    // weaker.
    ASSERT_EQ(form->IPStatsModel()->rowCount(), 1);
    EXPECT_LE(form->frameGeometry().width(), 1024);
    EXPECT_LE(form->frameGeometry().height(), 768);
    // The second function lets events run between pages; its condition never holds, so it uses its
    // whole time for the layout to settle.
    const QStringList offenders = WalkPages(
        form.get(), [this] { return LayoutOffenders(form.get()) + SqueezedButtons(form.get()); },
        [] { ProcessUntil([] { return false; }, 30); });
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LogViewerDatabase, PrintExportAndDeleteFollowThePageShown)
{
    form->TreeView->setCurrentItem(Node("Rack 7"));
    {
        // Takes the report in place of a preview. The block ends its life before the export part
        // starts.
        TReportCapture report;
        form->btnPrint->click();
        EXPECT_EQ(report.Layout.Title, "Log Report - Unit: 10.0.0.7");
        EXPECT_EQ(report.Rows.size(), 2);
        // The same print button now reports the other page, with that page's own title and rows.
        form->pgcLogTypes->setCurrentWidget(form->tshIPStats);
        form->btnPrint->click();
        EXPECT_EQ(report.Layout.Title, "IP Statistics Report - Unit 10.0.0.7");
        ASSERT_EQ(report.Rows.size(), 1);
        EXPECT_EQ(report.Rows.at(0).at(2), "11");
    }

    QTemporaryDir dir;
    form->ChooseExportFile = [&] { return dir.filePath("ip.csv"); };
    form->BitBtn2->click();
    EXPECT_EQ(messages.last(), "Export Completed. 1 lines were exported to the CSV File.");
    QFile csv(dir.filePath("ip.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file must hold what IPStatsCsv makes of the rows shown, so a change of format has to be
    // made there.
    EXPECT_EQ(csv.readAll(), IPStatsCsv(form->IPStatsModel()->Rows()));

    // Database rows leave the list only; the database keeps them.
    CurrentUserLevel = utNormal;
    form->pgcLogTypes->setCurrentWidget(form->tshLogEntries);
    form->ListView->selectionModel()->select(form->Model()->index(0, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->DeleteSelected();
    EXPECT_EQ(messages.last(), "Remove the selected log entries from this list? They are not deleted from the database.");
    EXPECT_EQ(form->Model()->rowCount(), 1);
    // Refreshing reads the database again, and the removed row comes back because only the list
    // had lost it.
    form->RefreshClick();
    EXPECT_EQ(form->Model()->rowCount(), 2);
}
