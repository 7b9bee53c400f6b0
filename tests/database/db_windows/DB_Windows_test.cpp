// The database through the program's own wiring: the main window's
// connection with its password prompt, "To DB" and "From DB", the About box's
// update check, and the rules of the configuration dialogs.
#include "Main_Window.h"

#include "MariaDB_Server.h"
#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "database/NMS_Version_Check.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "operator/AboutForm.h"
#include "operator/DB_Config_Sel_Windows.h"
#include "operator/DB_Wait_Window.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "session/Nms_Session.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

class TDBMain_Form : public TMain_Form {
public:
    QStringList Messages;
    QList<QByteArray> Passwords; // answers of the password prompts, in turn (empty: cancel)
    int Prompts = 0;
    QByteArray SaveName;
    // Index into the list the window hands to RunDBLoadDialog, used by both loading and deleting;
    // 0 takes the first stored configuration.
    int LoadChoice = 0;
    QString LoadCaption;

protected:
    bool RunLoginDialog() override { return false; }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages.append(text);
        // Every question is answered Yes, so deleting goes ahead after its confirmation and the
        // test sees the question only in Messages.
        return QMessageBox::Yes;
    }
    bool RunDBPasswordDialog(const QByteArray&, const QByteArray&, QByteArray& password) override
    {
        // Prompts is both the count of prompts and the index of the next answer. QList::value
        // gives an empty array past the end of the list, so a prompt the test did not plan for
        // acts as a cancel instead of crashing.
        const QByteArray answer = Passwords.value(Prompts++);
        password = answer;
        return !answer.isEmpty();
    }
    bool RunDBLoadDialog(const QString& caption, const QList<THierarchyConfig>& configs, int& selected) override
    {
        LoadCaption = caption;
        selected = LoadChoice;
        // With an empty list 0 < 0 is false, so the dialog then counts as cancelled and the window
        // is never given an index outside the list.
        return selected < configs.size();
    }
    bool RunDBSaveDialog(const QList<THierarchyConfig>&, QByteArray& name, QByteArray& description,
        bool& isNew) override
    {
        name = SaveName;
        description = "from the window";
        // Saving goes in as a new configuration whatever the list holds; an empty SaveName plays
        // the Cancel button.
        isNew = true;
        return !SaveName.isEmpty();
    }
};

class DBWindows : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB();
        // The catalog named in the settings below must be the one created here. A failed ASSERT
        // leaves SetUp at once, so no settings are written for a database that is not there.
        ASSERT_TRUE(TMariaDB_Server::Shared().CreateNmsDatabase("t_window"));
        // The port is read from the running test server rather than fixed. UpdateSrc=DB is what
        // makes the About box offer its update check; without it the button is hidden, as the last
        // test shows.
        StartWithSettings({
            { "ConfigOptions.ini",
                "[ConfigOptions]\r\nMonitor=1\r\n[Database]\r\nHost=127.0.0.1\r\nUser=nms\r\nCatalog=t_window\r\n"
                "Port=" + QByteArray::number(TMariaDB_Server::Shared().Port()) + "\r\n[Updates]\r\nUpdateSrc=DB\r\n" },
            { "ViewLevels.ini", "[ViewLevels]\r\nNumberOfLevels=2\r\n" },
        });
    }
};

} // namespace

TEST_F(DBWindows, TreeGoesToTheDatabaseAndComesBackThroughTheActions)
{
    TDBMain_Form form;
    // The timer's slot is called directly, so the test need not wait for the timer. All that
    // follows needs the running stage, hence the ASSERT.
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.BranchFactory()->SetDesignMode(true);
    // The action's state is refreshed by hand after the change to design mode. QAction ignores
    // trigger() while it is disabled, so without the check below the later triggers could do
    // nothing unnoticed.
    form.UpdateActions();
    ASSERT_TRUE(form.actDesModToDB->isEnabled());
    TBranchObj* branch = form.BranchFactory()->CreateBranch(2);
    branch->Init(form.BranchFactory(), 2, "");
    // The names in this test carry double quotes and apostrophes on purpose: they must come back
    // unchanged, which fails if text is pasted into a statement without care for its quotes.
    branch->SetShortDescription("North \"1\"");
    branch->SetNodeId(4);
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetIPAddress("127.0.0.9");
    unit->SetShortDescription("Codec's");
    unit->SetParentNode(branch);
    // An in-band child is not stored; the operator is told.
    TAbstractQelUnit* child = form.UnitFactory()->CreateUnit(utKova);
    child->SetIPAddress("127.0.0.9");
    child->SetIsInBandChild(true);

    // Cancelled, refused, then connected; the password is asked no more.
    form.Passwords = {"", "not-the-password", TMariaDB_Server::Password()};
    form.SaveName = "Main 'site'";
    // Four triggers in a row: the empty answer cancels (message 0), the wrong password is refused
    // (message 1), the right one connects and saves (message 2). The fourth finds the connection
    // open, so it does not prompt, and its cancelled save dialog adds no message. That leaves
    // three messages and three prompts.
    form.actDesModToDB->trigger();
    form.actDesModToDB->trigger();
    form.actDesModToDB->trigger();
    form.SaveName.clear(); // the dialog cancelled
    form.actDesModToDB->trigger();
    ASSERT_EQ(form.Messages.size(), 3);
    EXPECT_EQ(form.Messages[0], "Database connection cancelled");
    // Only the start is compared, because the rest of the text is the server's own.
    EXPECT_TRUE(form.Messages[1].startsWith("Database connection failed. Access denied")) << form.Messages[1].toStdString();
    EXPECT_EQ(form.Messages[2], "Configuration Main 'site' saved to the Database\n\n1 in-band child unit(s) were left "
                                "out: the database holds only the units reached directly, and each master finds its "
                                "in-band children again.");
    EXPECT_EQ(form.Prompts, 3);
    EXPECT_EQ(form.RememberedDBConfiguration(), "Main 'site'");

    // Both factories are emptied first, so whatever is found after loading can only have come from
    // the database. Units go before the branches they point to as parents.
    form.UnitFactory()->RemoveAllUnits();
    form.BranchFactory()->ClearBranches();
    form.Messages.clear();
    form.LoadChoice = 0;
    form.actDesModFromDB->trigger();
    EXPECT_EQ(form.LoadCaption, "Select a Configuration to load...");
    // value(0) gives an empty string when no message came, so the check fails cleanly instead of
    // reading past the list.
    ASSERT_EQ(form.Messages.value(0), "Configuration Main 'site' loaded from the Database");
    ASSERT_EQ(form.BranchFactory()->GetCount(), 1);
    EXPECT_EQ(form.BranchFactory()->GetBranch(0)->ShortDescription(), "North \"1\"");
    // One unit, not two: the in-band child was left out when saving.
    ASSERT_EQ(form.UnitFactory()->Kova_Unit_Count(), 1);
    EXPECT_EQ(form.UnitFactory()->GetUnit(0)->ShortDescription(), "Codec's");
    EXPECT_EQ(form.UnitFactory()->GetUnit(0)->ParentNode(), form.BranchFactory()->GetBranch(0));

    // Delete asks first, then removes it.
    form.Messages.clear();
    form.DeleteDBConfiguration();
    EXPECT_EQ(form.LoadCaption, "Select a Configuration to delete...");
    ASSERT_EQ(form.Messages.size(), 1);
    EXPECT_EQ(form.Messages[0], "Are our sure you want to delete the configuration Main 'site'+ from the database?");
    // Both tables must be empty, since rows left in HIER_OBJECT would belong to no configuration.
    EXPECT_EQ(form.Database()->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG"), 0);
    EXPECT_EQ(form.Database()->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT"), 0);

    // The About box checks the build against NMS_VERSION.
    TAboutBox about(form.Database(), [&form] { return form.EnsureDBConnection(true); }, &form);
    // The box is never shown, so isVisible() would be false either way; isHidden() tells whether
    // the button itself was hidden.
    EXPECT_FALSE(about.sbtCheckUpdates->isHidden());
    QStringList results;
    // The prefix folds the warning flag into the text, so one list comparison covers both.
    about.ShowResult = [&](bool warning, const QString& text) { results << (warning ? "W: " : "I: ") + text; };
    // Three checks: before the test has stored any build, with the program's own build N stored,
    // and with the row raised to N + 1. Only the last may warn.
    about.sbtCheckUpdatesClick();
    ASSERT_TRUE(form.Database()->Insert({"BUILD"}, {int(about.Build())}, "NMS_VERSION"));
    about.sbtCheckUpdatesClick();
    ASSERT_TRUE(form.Database()->Update({"BUILD"}, {int(about.Build()) + 1}, 1, "NMS_VERSION", {"WHERE BUILD = ?", {int(about.Build())}}));
    about.sbtCheckUpdatesClick();
    const QString app = GetAppName();
    EXPECT_EQ(results, QStringList({"I: This version of the " + app + " is up-to-date",
                           "I: This version of the " + app + " is up-to-date",
                           "W: A newer version of the " + app + " is available (Build "
                               + QString::number(about.Build() + 1) + ")"}));
    EXPECT_TRUE(about.labVersion->text().startsWith("Version: V"));
}

// A statement that waits for a stalled server: the main window's wait box
// shows (modal, with Cancel) and its Cancel ends the statement at once;
// the box goes with the wait, and the next statement connects again.
TEST_F(DBWindows, WaitBoxShowsForAStalledServerAndItsCancelEndsTheStatement)
{
    TDBMain_Form form;
    form.Login_TimerTimer();
    form.Passwords = {TMariaDB_Server::Password()};
    ASSERT_TRUE(form.EnsureDBConnection(true));
    platform::ScopedManualClock clock;
    // The guard also runs when an ASSERT leaves the test early. A server left suspended would
    // stall the tests after this one, and the hook refers to locals of this test.
    auto restore = qScopeGuard([] {
        platform::TWaitHelper::SetStepHook(nullptr);
        TMariaDB_Server::Shared().Resume();
    });
    // QPointer turns null when the box is deleted, which is how the test sees later that the box
    // has gone.
    QPointer<TDB_Wait_Form> box;
    bool modal = false;
    // Each step of the wait moves the manual clock on by its own length and lets Qt handle events,
    // so the box can appear. On the first step that finds it, visibility and modality are noted,
    // because the box no longer exists once the statement returns, and then Cancel is clicked.
    platform::TWaitHelper::SetStepHook([&](int ms) {
        clock.Advance(quint64(ms));
        QApplication::processEvents();
        if (!box && (box = form.findChild<TDB_Wait_Form*>())) {
            modal = box->isVisible() && box->isModal();
            box->btnCancel->click();
        }
    });
    // Suspended only after connecting, so it is the statement that stalls and not the login.
    TMariaDB_Server::Shared().Suspend();
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(form.Database()->IntScalarQuery("SELECT 1"), TdtmNMS_DB_Connect::NoInteger);
    // QElapsedTimer measures real time, not the manual clock, so this shows that Cancel does not
    // sit out a network timeout.
    EXPECT_LT(elapsed.elapsed(), 1500);
    platform::TWaitHelper::SetStepHook(nullptr);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(form.Database()->LastError().startsWith("Cancelled")) << form.Database()->LastError().constData();
    TMariaDB_Server::Shared().Resume();
    // The password list held one answer, already used; a second prompt would get an empty one and
    // cancel. A result of 1 therefore means the new connection was made without asking.
    EXPECT_EQ(form.Database()->IntScalarQuery("SELECT 1"), 1);
}

TEST(DBDialogs, SaveDialogRefusesEmptyAndDuplicateNames)
{
    // The second name is Latin-1 with an accented letter and a trailing blank. Typed below in
    // capitals with a leading blank it must still count as a duplicate, so the comparison ignores
    // outer blanks and case, also beyond ASCII.
    const QList<THierarchyConfig> configs {{1, "Alpha", "first", "2"}, {2, "B\xE9ta ", "second", "2"}};
    TDB_Save_Config_Sel_Form form;
    form.Fill(configs, "");
    EXPECT_TRUE(form.rbtNewConfig->isChecked());
    EXPECT_FALSE(form.cbxConfigs->isEnabled());
    struct Case {
        QString typed;
        QString error;
    } cases[] = {
        {"", "Please select or enter the Configuration Name"},
        {"   ", "Please select or enter the Configuration Name"},
        {"alpha", "You cannot have duplicate Configuration Names"},
        {QString::fromLatin1(" B\xC9TA"), "You cannot have duplicate Configuration Names"},
        {"Gamma", ""},
    };
    for (const Case& c : cases) {
        form.edtConfig->setText(c.typed);
        EXPECT_EQ(form.CheckInput(), c.error) << c.typed.toStdString();
    }
    // The last case typed stays in the edit field, so this reads the name from the final turn of
    // the loop.
    EXPECT_EQ(form.ChosenName(), "Gamma");
    // 17 characters plus 400 make 417, more than the field may hold, so the text is cut to the
    // limit. The editor keeps the line break; Description() turns it into a blank.
    form.memDescr->setPlainText(QString("line one\nline two") + QString(400, 'x'));
    EXPECT_EQ(form.memDescr->toPlainText().size(), TDB_Save_Config_Sel_Form::MaxDescriptionLength);
    EXPECT_TRUE(form.Description().startsWith("line one line two"));

    // A remembered name chooses its entry and shows its description.
    form.Fill(configs, "Alpha");
    EXPECT_TRUE(form.rbtExistingConfig->isChecked());
    EXPECT_EQ(form.cbxConfigs->currentIndex(), 0);
    EXPECT_EQ(form.memDescr->toPlainText(), "first");
    EXPECT_EQ(form.ChosenName(), "Alpha");
    EXPECT_EQ(form.CheckInput(), "");
    // Switching to a new configuration drops the selection and its description, so the text of
    // "Alpha" is not carried over into another entry.
    form.rbtNewConfig->click();
    EXPECT_EQ(form.cbxConfigs->currentIndex(), -1);
    EXPECT_TRUE(form.memDescr->toPlainText().isEmpty());
    EXPECT_TRUE(form.IsNew());
}

TEST(DBDialogs, LoadDialogBlocksOtherLevelCounts)
{
    TDB_Load_Config_Sel_Form form;
    // The 2 after the list is the level count in use; the last field of each entry is the count it
    // was saved with. OK stays disabled until an entry is chosen.
    form.Fill({{1, "Two", "d2", "2"}, {2, "Three", "d3", "3"}, {3, "Old", "", ""}}, 2,
        QStringLiteral("Select a Configuration to load..."));
    EXPECT_FALSE(form.btnOK->isEnabled());
    struct Case {
        int index;
        QString levels;
        bool ok;
        QColor colour;
    } cases[] = {{0, "Number of Levels: 2", true, Qt::black}, {1, "Number of Levels: 3", false, Qt::red},
        {2, "Number of Levels: unknown", true, Qt::black}};
    // The order matters: the refused entry comes before the unknown one, so the last turn also
    // shows that the button and the black text come back.
    for (const Case& c : cases) {
        form.cbxConfigs->setCurrentIndex(c.index);
        EXPECT_EQ(form.lblLevels->text(), c.levels);
        EXPECT_EQ(form.btnOK->isEnabled(), c.ok);
        EXPECT_EQ(form.lblLevels->palette().color(QPalette::WindowText), c.colour);
    }
}

TEST(DBDialogs, VersionLineAndCheckButtonFollowTheSettings)
{
    EXPECT_EQ(AboutVersionLine(2, 5, 1234, false), "Version: V2.5 (Build : #1234)");
    EXPECT_EQ(AboutVersionLine(2, 5, 1234, true), "Version: V2.5 (Build : #1234 Pre-release)");
    TempProgramFolders folders;
    // The cached data folder is dropped once the temporary folders exist, so the box looks the
    // path up anew. It is dropped again at the end, before those folders go.
    ResetDataFolderCache();
    // No database and a connection that always fails: building the box must need neither.
    TAboutBox box(nullptr, [] { return false; });
    EXPECT_TRUE(box.sbtCheckUpdates->isHidden()); // no [Updates] UpdateSrc=DB
    EXPECT_TRUE(box.lblDataFilesLocation->text().contains(folders.DataFolder().toHtmlEscaped()));
    ResetDataFolderCache();
}
