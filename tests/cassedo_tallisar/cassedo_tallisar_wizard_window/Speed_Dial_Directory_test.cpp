// The speed-dial directory against a real MariaDB server: the statements'
// shapes, names with quotes, commas and backslashes stored and found as
// typed, the case- and blank-blind search, the duplicate question of the add
// dialog and the connection failures. Every value goes as a bound
// parameter.
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"

#include "DB_Fixture.h"
#include "Main_Window.h"
#include "Program_Settings_Fixture.h"
#include "Speed_Dial_Table.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "cassedo_tallisar/Speed_Dial_Directory.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Every field but the name, the location and the first dial stays as ClearLookUpEntry leaves it,
// so a test can tell a blank column from a filled one. The default dial has a blank inside it,
// which the round-trip test expects back unchanged.
TLookUpEntry DirectoryEntry(const QByteArray& name, const QByteArray& location, const QByteArray& dial1 = "01234 567")
{
    TLookUpEntry entry;
    // Clearing comes before the assignments, as it would wipe them otherwise. It also leaves
    // AUDIO_PROFILE at a value that UpdateColumns turns into NULL.
    ClearLookUpEntry(entry);
    entry.NAME = name;
    entry.LOCATION = location;
    entry.SetDial(1, dial1);
    return entry;
}

// Fixture for the tests that need the server: SetUp creates the table in the test's own database,
// Prepare ties a dialog to that database, and Boxes and Answer stand in for the user who reads and
// answers message boxes.
class SpeedDialDirectory : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the table would be created on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TMariaDB_Server::Shared().Sql(SpeedDialTableSql(Database())))
            << TMariaDB_Server::Shared().Error().toStdString();
        recentFile = folders.DataFolder() + "JournalistRecent.txt";
    }
    // The callbacks capture the fixture, not copies of its members, so a test may change Answer or
    // clear Boxes after the dialog is prepared. Boxes keeps growing across dialogs until a test
    // clears it.
    void Prepare(TSpeedDialDialogHost& host)
    {
        host.Database = [this] { return db.get(); };
        host.RecentFile = recentFile;
        host.ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes.append(text);
            return Answer;
        };
    }
    // Rows of the table as the server holds them, "NULL" for NULL.
    QList<QList<QByteArray>> Rows(const QByteArray& columns)
    {
        // ORDER BY ID fixes the row order, so whole results can be compared. A null pointer from
        // FieldAsPChar marks SQL NULL; an empty text comes back as an empty array, which keeps the
        // two apart in the comparisons.
        QList<QList<QByteArray>> rows;
        EXPECT_TRUE(db->GeneralQuery("SELECT " + columns + " FROM JOURNALIST_PANEL_LOOKUP ORDER BY ID"));
        for (int r = 0; r < db->RecordCount(); ++r) {
            QList<QByteArray> row;
            for (int c = 0; c < db->LastResult().ColumnCount(); ++c)
                row.append(db->FieldAsPChar(r, c) ? db->FieldAsString(r, c) : QByteArray("NULL"));
            rows.append(row);
        }
        db->CloseQuery();
        return rows;
    }
    TempProgramFolders folders;
    QString recentFile;
    QStringList Boxes;
    // Yes by default, so a question about updating an existing entry is accepted unless the test
    // sets another answer.
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

// Checks the builders alone, without a server. Names and locations are trimmed and upper-cased in
// the parameter, dials are trimmed with their case kept. A blank search term drops its condition,
// whereas a blank location in FindEntryIDQuery becomes IS NULL. A percent sign turns = into LIKE,
// and an audio profile of -1 leaves its condition out while 0 is still compared.
TEST(SpeedDialStatements, KeepTheirShapesWithEveryValueBound)
{
    // Texts are compared exactly, double blanks included. Params follow the order of the question
    // marks: "york" with " 0123a " gives YORK and then eight copies of 0123a, one for each DIAL
    // column, nine in all. A search with nothing but blanks gives an empty text and no parameters.
    const struct {
        speed_dial::TStatement Statement;
        QByteArray Text;
        QList<QByteArray> Params;
    } cases[] = {
        { speed_dial::FindEntryIDQuery(" o'brien ", ""),
            "SELECT ID FROM JOURNALIST_PANEL_LOOKUP WHERE (UPPER(NAME) = ?) AND (LOCATION IS NULL)", { "O'BRIEN" } },
        { speed_dial::FindEntryIDQuery("Smith", " leeds"),
            "SELECT ID FROM JOURNALIST_PANEL_LOOKUP WHERE (UPPER(NAME) = ?) AND (UPPER(LOCATION) = ?)",
            { "SMITH", "LEEDS" } },
        { speed_dial::SearchQuery("smi%", "", ""),
            "SELECT ID, NAME, LOCATION, IP_ADDR, DIAL1, DIAL2, DIAL3, DIAL4, DIAL5, DIAL6, DIAL7, DIAL8, "
            "AUDIO_PROFILE, CONTACT_NAME, CONTACT_PHONE  FROM JOURNALIST_PANEL_LOOKUP WHERE  (UPPER(NAME) LIKE ?)  "
            "ORDER BY NAME, LOCATION ASC",
            { "SMI%" } },
        { speed_dial::SearchQuery("", "york", " 0123a "),
            "SELECT ID, NAME, LOCATION, IP_ADDR, DIAL1, DIAL2, DIAL3, DIAL4, DIAL5, DIAL6, DIAL7, DIAL8, "
            "AUDIO_PROFILE, CONTACT_NAME, CONTACT_PHONE  FROM JOURNALIST_PANEL_LOOKUP WHERE  (UPPER(LOCATION) = ?)  "
            "AND ((DIAL1=?) OR (DIAL2=?) OR (DIAL3=?) OR (DIAL4=?) OR (DIAL5=?) OR (DIAL6=?) OR (DIAL7=?) OR "
            "(DIAL8=?)) ORDER BY NAME, LOCATION ASC",
            { "YORK", "0123a", "0123a", "0123a", "0123a", "0123a", "0123a", "0123a", "0123a" } },
        { speed_dial::SearchQuery(" ", "", ""), "", {} },
        { speed_dial::CountIPQuery("10.0.0.9 ", 4),
            "SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(IP_ADDR) = ?) AND (AUDIO_PROFILE = ?)",
            { "10.0.0.9", "4" } },
        { speed_dial::CountDualLineQuery("555", -1),
            "SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(DIAL1) = ?)", { "555" } },
        { speed_dial::CountDialNumbersQuery({ "1", "2" }, 0),
            "SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(DIAL1) = ?) AND (TRIM(DIAL2) = ?) AND "
            "(AUDIO_PROFILE = ?)",
            { "1", "2", "0" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.constData());
        EXPECT_EQ(c.Statement.Text, c.Text);
        QList<QByteArray> params;
        // Comparing as bytes lets a profile match its expected text whatever type the variant
        // holds: a number 4 and a text "4" both give "4".
        for (const QVariant& v : c.Statement.Params)
            params.append(v.toByteArray());
        EXPECT_EQ(params, c.Params);
    }
}

// The two column lists differ on purpose: an insert can leave a blank column out, but an update
// has to name it, or the old value would stay in the row.
TEST(SpeedDialStatements, InsertNamesOnlyFilledColumnsAndUpdateWritesNulls)
{
    TLookUpEntry entry = DirectoryEntry("Desk", "");
    QList<QByteArray> columns;
    TSqlValues values;
    speed_dial::InsertColumns(entry, columns, values);
    EXPECT_EQ(columns, (QList<QByteArray> { "NAME", "DIAL1" }));
    EXPECT_EQ(values, (TSqlValues { QByteArray("Desk"), QByteArray("01234 567") }));

    // The lists still hold the two items of the insert. A size of 14 therefore also shows that
    // UpdateColumns replaces their content; appending would give 16.
    speed_dial::UpdateColumns(entry, columns, values);
    // Fourteen is NAME, LOCATION, IP_ADDR, eight dials, AUDIO_PROFILE and the two contact columns,
    // which puts AUDIO_PROFILE at index 11. The size is asserted because the lines below index
    // into both lists.
    ASSERT_EQ(columns.size(), 14);
    ASSERT_EQ(values.size(), 14);
    EXPECT_EQ(columns[1], "LOCATION");
    EXPECT_TRUE(values[1].isNull());
    EXPECT_EQ(columns[11], "AUDIO_PROFILE");
    EXPECT_TRUE(values[11].isNull());
}

TEST_F(SpeedDialDirectory, AwkwardNamesRoundTripThroughTheAddAndLookUpDialogs)
{
    // Each name holds a character that means something in SQL or in comma-separated text, so a
    // value pasted into either would break the statement or split the field.
    const QByteArray names[] = { "O'Brien", "The \"Studio\"", "Smith, Jones", "C:\\Feeds\\Desk", "x'); DROP TABLE X; --" };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.constData());
        TLookUpObj object;
        object.Entry = DirectoryEntry(name, "Room, 2");
        object.Entry.CONTACT_NAME = "Ann \"A\", B";
        object.Entry.AUDIO_PROFILE = 3;
        TdlgSpeedDialAdd add;
        Prepare(add.Host);
        add.Clear();
        add.SetEntry(&object);
        add.SetUpdateMode(false);
        add.edtContactName->setText("Ann \"A\", B");
        add.btnAdd->click();
        // No question is expected, as each name is new to the table when it is added.
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("|").toStdString();

        TdlgSpeedDialLookup lookup;
        Prepare(lookup.Host);
        lookup.Reset();
        lookup.edtName->setText(QString::fromLatin1(name));
        lookup.btnSearch->click();
        // Nothing is clicked in the list: the search itself selects the first row. None of the
        // names holds a percent sign, so the search compares for equality and must match the whole
        // name.
        TLookUpObj* found = lookup.GetSelectedEntry();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Entry.NAME, name);
        EXPECT_EQ(found->Entry.LOCATION, "Room, 2");
        EXPECT_EQ(found->Entry.CONTACT_NAME, "Ann \"A\", B");
        EXPECT_EQ(found->Entry.Dial(1), "01234 567");
        EXPECT_EQ(found->Entry.AUDIO_PROFILE, 3);
        EXPECT_EQ(lookup.lstSearchResults->item(0)->text(), QString::fromLatin1(name) + " (Room, 2)");
        EXPECT_TRUE(lookup.btnNext->isEnabled());
    }
    // Nothing shifted a column: each value sits in its own.
    const auto rows = Rows("NAME, LOCATION, DIAL2, CONTACT_PHONE");
    // One row for each name, the one with DROP TABLE in it included, shows that all of them were
    // stored as plain text.
    ASSERT_EQ(rows.size(), int(std::size(names)));
    for (const auto& row : rows)
        EXPECT_EQ(row.mid(1), (QList<QByteArray> { "Room, 2", "NULL", "NULL" }));
}

// The stored entries mix upper and lower case, so a match depends on both sides being folded.
// "smit" finds nothing because a term without a percent sign must equal the whole name, while
// "smi%" finds both SMITH and Smithson.
TEST_F(SpeedDialDirectory, TheSearchIgnoresCaseAndBlanksAndTakesTheOperatorsWildcard)
{
    for (const TLookUpEntry& e : { DirectoryEntry("SMITH", "LEEDS", "111"), DirectoryEntry("Smithson", "York", "222"),
             DirectoryEntry("Jones", "Leeds", "333") })
        ASSERT_TRUE(speed_dial::InsertEntry(*db, e));
    const struct {
        QByteArray Name, Location, Number;
        QStringList Found;
    } cases[] = {
        { " smith ", "", "", { "SMITH (LEEDS)" } },
        { "smith", " leeds ", "", { "SMITH (LEEDS)" } },
        { "smi%", "", "", { "SMITH (LEEDS)", "Smithson (York)" } },
        { "", "leeds", "", { "Jones (Leeds)", "SMITH (LEEDS)" } },
        { "", "", " 333 ", { "Jones (Leeds)" } },
        { "smit", "", "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Name + "|" + c.Location + "|" + c.Number).constData());
        TdlgSpeedDialLookup lookup;
        Prepare(lookup.Host);
        lookup.edtName->setText(QString::fromLatin1(c.Name));
        lookup.edtLocation->setText(QString::fromLatin1(c.Location));
        lookup.edtNumber->setText(QString::fromLatin1(c.Number));
        // A text in any one of the three edits has to enable the button, and a click on a disabled
        // button would do nothing. Each case uses a new dialog, so no text or result carries over.
        ASSERT_TRUE(lookup.btnSearch->isEnabled());
        lookup.btnSearch->click();
        QStringList shown;
        for (int i = 0; i < lookup.lstSearchResults->count(); ++i)
            shown.append(lookup.lstSearchResults->item(i)->text());
        // The order counts too: rows come by name, so Jones stands before SMITH although it was
        // inserted last.
        EXPECT_EQ(shown, c.Found);
        // The dialog is not shown here, so isVisible would be false for its children in any case;
        // isHidden tells the panel's own state.
        EXPECT_FALSE(lookup.pnlSearchResults->isHidden());
        EXPECT_EQ(lookup.btnNext->isEnabled(), !c.Found.isEmpty());
        EXPECT_EQ(lookup.GetSelectedEntry() != nullptr, !c.Found.isEmpty());
    }
}

// Checks the list while it is being filled, then stops the fill halfway by closing and by
// resetting, and last shows that a full search still works on the same dialog and connection.
TEST_F(SpeedDialDirectory, ALargeResultFillsTheListAsTheRowsComeInTheStatementsOrder)
{
    const int rows = 2500;
    // seq_1_to_2500 is a table of MariaDB's Sequence engine that yields the numbers 1 to 2500, so
    // one statement makes all the rows. The names differ from each other, which leaves no ties in
    // the order by name.
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database()
        + "; INSERT INTO JOURNALIST_PANEL_LOOKUP (NAME, LOCATION, DIAL1) SELECT CONCAT('Name ', seq),"
          " CONCAT('Location ', seq % 7), CONCAT('0', 1000000 + seq) FROM seq_1_to_"
        + QByteArray::number(rows) + ";"))
        << TMariaDB_Server::Shared().Error().toStdString();
    QList<TLookUpEntry> expected;
    // The reference list comes from a direct search with the same term. Names sort as text, "Name
    // 10" before "Name 2", so it can't be worked out from the row numbers.
    ASSERT_TRUE(speed_dial::Search(*db, "name%", "", "", expected));
    ASSERT_EQ(expected.size(), rows);

    TdlgSpeedDialLookup lookup;
    Prepare(lookup.Host);
    lookup.show();
    // Each batch goes into the list while the statement still runs, the
    // first row chosen as soon as it is there.
    QList<int> listed;
    // Called at the end of each batch's signal; empty for the first search and set below to
    // interrupt the later ones.
    std::function<void()> onListed;
    // The signal arrives inside btnSearch->click(), so these checks run in the middle of the fill.
    // listed gets the running total after each batch, not the size of the batch.
    QObject::connect(lookup.lstSearchResults->model(), &QAbstractItemModel::rowsInserted, [&] {
        listed.append(lookup.lstSearchResults->count());
        EXPECT_TRUE(lookup.Filling());
        EXPECT_TRUE(db->Client()->StatementWaiting());
        // The choice is checked at the second batch, since the signal for the first is sent from
        // within the insertion of those very rows.
        if (listed.size() == 2) {
            const TLookUpObj* chosen = lookup.GetSelectedEntry();
            EXPECT_EQ(chosen ? chosen->Entry.NAME : QByteArray(), expected[0].NAME);
            EXPECT_TRUE(lookup.btnNext->isEnabled());
        }
        if (onListed)
            onListed();
    });
    lookup.edtName->setText("name%");
    lookup.btnSearch->click();
    EXPECT_FALSE(lookup.Filling());
    // More than one entry proves that the rows came in batches; the loop below also needs a first
    // batch that is smaller than the whole.
    ASSERT_GT(listed.size(), 1);
    EXPECT_EQ(listed.last(), rows);
    ASSERT_EQ(lookup.lstSearchResults->count(), rows);
    ASSERT_EQ(int(lookup.ResultEntries.size()), rows);
    // Samples the edges where rows could be lost or doubled: the first row, both sides of the
    // first batch's end, and the last. With a first batch of 500 these would be rows 0, 499, 500
    // and 2499.
    for (int i : {0, listed[0] - 1, listed[0], rows - 1}) {
        EXPECT_EQ(lookup.lstSearchResults->item(i)->text(), TdlgSpeedDialLookup::EntryText(expected[i])) << i;
        EXPECT_EQ(lookup.ResultEntries[size_t(i)]->Entry.Dial(1), expected[i].Dial(1)) << i;
    }

    // Closed while the rows come: the rest is dropped, the rows listed stay
    // chosen, and the next search finds them all again.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        listed.clear();
        // Interrupts at the first batch, from inside the signal, while the search is still on the
        // call stack. The dialog has to cope with being closed or reset at that point.
        onListed = [&] {
            if (listed.size() == 1)
                reset ? lookup.Reset() : lookup.reject();
        };
        lookup.show();
        lookup.edtName->setText("name%");
        // setText sends no change signal when the text is already the same, so the button is
        // enabled by hand; otherwise the click might do nothing.
        lookup.btnSearch->setEnabled(true);
        lookup.btnSearch->click();
        EXPECT_FALSE(lookup.Filling());
        // No second batch may arrive after the interruption. Reset then empties the list and the
        // entries, while reject keeps the rows of the first batch and their selection.
        EXPECT_EQ(listed.size(), 1);
        EXPECT_EQ(lookup.lstSearchResults->count(), reset ? 0 : listed[0]);
        EXPECT_EQ(int(lookup.ResultEntries.size()), reset ? 0 : listed[0]);
        EXPECT_EQ(lookup.GetSelectedEntry() != nullptr, !reset);
    }
    // The hook is taken off so that the last search runs to its end; reaching all 2500 rows shows
    // that the dropped statement did not block the connection.
    onListed = nullptr;
    listed.clear();
    lookup.show();
    lookup.edtName->setText("name%");
    lookup.btnSearch->setEnabled(true);
    lookup.btnSearch->click();
    EXPECT_EQ(lookup.lstSearchResults->count(), rows);
}

TEST_F(SpeedDialDirectory, AnExistingNameAndLocationAsksBeforeItIsUpdated)
{
    ASSERT_TRUE(speed_dial::InsertEntry(*db, DirectoryEntry("SMITH", "LEEDS", "111")));
    const QString question = "This Name - Location combination already exists.\r\n"
                             "Do you want to update the connection/contact information?";
    const struct {
        QMessageBox::StandardButton Answer;
        QByteArray Dial1;
        bool Closed;
    } cases[] = {
        { QMessageBox::No, "111", false },
        { QMessageBox::Yes, "999", true },
    };
    // Both cases work on the same row and the order matters: No must leave 111 in place before Yes
    // changes it to 999.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        Boxes.clear();
        Answer = c.Answer;
        TLookUpObj object;
        // Differs from the stored SMITH and LEEDS in case and blanks, yet must count as the same
        // entry.
        object.Entry = DirectoryEntry(" smith ", "leeds", "999");
        TdlgSpeedDialAdd add;
        Prepare(add.Host);
        // Shown first, because isVisible could not tell a closed dialog from one that was never
        // opened.
        add.show();
        add.Clear();
        add.SetEntry(&object);
        add.SetUpdateMode(false);
        add.btnAdd->click();
        EXPECT_EQ(Boxes, QStringList { question });
        EXPECT_EQ(add.isVisible(), !c.Closed);
        // Comparing the whole result also proves that a single row is left, so neither answer adds
        // a second one.
        EXPECT_EQ(Rows("DIAL1"), (QList<QList<QByteArray>> { { c.Dial1 } }));
    }
    // A location stored as an empty text is not "no location": a new row.
    Boxes.clear();
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database()
        + "; INSERT INTO JOURNALIST_PANEL_LOOKUP (NAME, LOCATION) VALUES ('Desk', '');"));
    // A negative result means no match. The blank location asks for LOCATION IS NULL, which the
    // row with '' does not meet.
    EXPECT_LT(speed_dial::FindEntryID(*db, "desk", ""), 0);
    EXPECT_GE(speed_dial::FindEntryID(*db, "SMITH", "Leeds"), 0);
}

// The row starts with the location Hall and dial 111. The blank location of the new entry must
// overwrite Hall with NULL instead of leaving it.
TEST_F(SpeedDialDirectory, UpdateModeRewritesTheRowAndWritesNullForBlankColumns)
{
    ASSERT_TRUE(speed_dial::InsertEntry(*db, DirectoryEntry("Desk", "Hall", "111")));
    const qint32 id = speed_dial::FindEntryID(*db, "desk", "hall");
    ASSERT_GE(id, 0);
    TLookUpObj object;
    object.Entry = DirectoryEntry("Desk", "", "222");
    TdlgSpeedDialAdd add;
    Prepare(add.Host);
    add.Clear();
    add.SetEntry(&object);
    add.SetUpdateMode(true);
    // EntryID names the row to rewrite. It can't be found by name and location here, since the
    // location itself is being changed.
    add.EntryID = id;
    EXPECT_EQ(add.windowTitle(), "Update a modified Lookup entry...");
    EXPECT_FALSE(add.edtName->isEnabled());
    EXPECT_TRUE(add.btnUpdate->isEnabled());
    // Typed with blanks around it and expected in the row as "0207", so the edits are trimmed
    // before they are stored.
    add.edtContactPhone->setText(" 0207 ");
    add.btnUpdate->click();
    EXPECT_EQ(Rows("NAME, LOCATION, DIAL1, AUDIO_PROFILE, CONTACT_PHONE"),
        (QList<QList<QByteArray>> { { "Desk", "NULL", "222", "NULL", "0207" } }));
    // The entry went into the recent dials too.
    QFile recent(recentFile);
    ASSERT_TRUE(recent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(recent.readAll().startsWith("\"Desk\""));
}

TEST_F(SpeedDialDirectory, AFailedOrCancelledConnectionIsToldAndTheAddDialogStaysOpen)
{
    // A separate module that still has to connect, so the prompt is reached. The fixture's own db
    // stays usable for reading the table at the end.
    auto module = NewModule(Database());
    const struct {
        QByteArray Password; // empty: the prompt is cancelled
        QString Box;
    } cases[] = {
        { "", "Database connection cancelled" },
        { "wrong-secret-7", "Database connection failed. " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box.toStdString());
        Boxes.clear();
        // Returning false cancels the prompt. The first case does that with its empty password;
        // the second returns true with a wrong one, so the server refuses the login.
        module->PasswordPrompt = [&](const QByteArray&, const QByteArray&, QByteArray& password) {
            password = c.Password;
            return !c.Password.isEmpty();
        };
        TLookUpObj object;
        object.Entry = DirectoryEntry("Desk", "Hall");
        TdlgSpeedDialAdd add;
        Prepare(add.Host);
        // Has to follow Prepare, which sets this callback to the fixture's database.
        add.Host.Database = [&] { return module.get(); };
        add.show();
        add.SetEntry(&object);
        add.btnAdd->click();
        // Asserted, as Boxes[0] is read below. The prefix comparison leaves room for details after
        // the failure text.
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes[0].startsWith(c.Box)) << Boxes[0].toStdString();
        EXPECT_TRUE(add.isVisible());
        // The password is never shown or written to the console.
        EXPECT_FALSE(Boxes[0].contains("wrong-secret-7"));
        EXPECT_EQ(ConsoleLinesContaining("wrong-secret-7"), 0);
    }
    // Read through the fixture's connection: neither attempt stored a row.
    EXPECT_TRUE(Rows("NAME").isEmpty());
    EXPECT_TRUE(QFile::exists(recentFile)); // the entry is in the recent dials
}

// A program just started, with nothing but the [Database] settings: the
// look-up dialog finds its entries on the server named there (the database
// module exists from the start; the dialog connects through it, asking for
// the password).
class TFreshMain_Form : public TMain_Form {
public:
    // Counts the password prompts, so the test can tell that the look-up asked once.
    int Prompts = 0;
    QStringList Messages;

protected:
    bool RunLoginDialog() override { return false; }
    // Records the text and answers at once, as a real modal box would wait for a user and hang the
    // test.
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages.append(text);
        return QMessageBox::Yes;
    }
    bool RunDBPasswordDialog(const QByteArray&, const QByteArray&, QByteArray& password) override
    {
        ++Prompts;
        // Hands over the test server's real password, and true confirms the prompt, so the
        // connection can succeed.
        password = TMariaDB_Server::Password();
        return true;
    }
};

// Prepares the database before the settings are loaded, since the settings name its catalog and
// the port of the running server.
class FreshProgramDirectory : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB();
        TMariaDB_Server& server = TMariaDB_Server::Shared();
        ASSERT_TRUE(server.CreateNmsDatabase("t_fresh_lookup")) << server.Error().toStdString();
        ASSERT_TRUE(server.Sql(SpeedDialTableSql("t_fresh_lookup")
            + "INSERT INTO JOURNALIST_PANEL_LOOKUP (NAME, LOCATION, DIAL1) VALUES ('Desk', 'Hall', '555');\n"))
            << server.Error().toStdString();
        StartWithSettings({ { "ConfigOptions.ini",
            "[Database]\r\nHost=127.0.0.1\r\nUser=nms\r\nCatalog=t_fresh_lookup\r\nPort="
                + QByteArray::number(server.Port()) + "\r\n" } });
    }
};

TEST_F(FreshProgramDirectory, TheLookUpRunsOnTheServerOfTheSettings)
{
    TFreshMain_Form form;
    // Calls the timer's handler directly, so the start-up step runs without waiting for the timer.
    form.Login_TimerTimer();
    // Taken before the search, so that statements logged earlier can't satisfy the check at the
    // end.
    const qint64 mark = TMariaDB_Server::Shared().LogMark();
    TdlgSpeedDialLookup lookup;
    QStringList boxes;
    // Host.Database is left as the dialog sets it up: the point is that the look-up reaches the
    // program's own module without help from the test.
    lookup.Host.ShowBox = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        boxes.append(text);
        return QMessageBox::Ok;
    };
    lookup.Reset();
    lookup.edtName->setText(QStringLiteral("desk"));
    lookup.btnSearch->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_EQ(form.Prompts, 1);
    ASSERT_EQ(lookup.lstSearchResults->count(), 1);
    EXPECT_TRUE(lookup.lstSearchResults->item(0)->text().startsWith("Desk (Hall"));
    bool searched = false;
    // The server's log confirms that the row came from a statement run on this very server.
    for (const QByteArray& statement : TMariaDB_Server::Shared().LoggedStatements(mark))
        searched = searched || statement.contains("FROM JOURNALIST_PANEL_LOOKUP");
    EXPECT_TRUE(searched);
}

} // namespace
