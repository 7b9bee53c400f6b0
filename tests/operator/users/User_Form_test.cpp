/*
 * Drives the user management form as an operator would and checks what reaches the user file. The
 * fixture stores three users through TUser_Factory, then a test builds the form, sets its boxes,
 * calls its click handlers directly and compares the widgets with the records read back. Questions
 * and errors are caught by a subclass of the form, so no message box waits for an answer. The
 * signed-in level lives in the global CurrentUserLevel, and the tests set it and the stored
 * records before they build the form. Tests that need another starting file use UsersTest
 * directly.
 */
#include "Users_Fixture.h"

#include "util/Console.h"
#include "operator/User_Form.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Replaces the form's two message boxes with recorded text, since a modal box would hold up the
// test run. The using line keeps the form's own constructors.
class TestUserForm : public TUser_Form {
public:
    using TUser_Form::TUser_Form;
    // With No as the default, a test that wants a removal to go through has to set Yes itself.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList errors;

protected:
    QMessageBox::StandardButton AskRemoveUser(const QString& text) override
    {
        questions << text;
        return answer;
    }
    // Errors pile up until a test clears them, so the size of the list tells how many were
    // reported since then.
    void ShowError(const QString& text) override { errors << text; }
};

class UserFormTest : public UsersTest {
protected:
    // The base SetUp has to run first: it sets CurrentUserLevel to utReadOnly and would undo the
    // utAdmin given here. The users are added by a factory of the higher level
    // utInstallationAdmin, while the form works as utAdmin. Their order matters, as the tests use
    // it both as list row and as record number: alice 0, bob 1, carl 2. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        UsersTest::SetUp();
        CurrentUserLevel = utAdmin;
        TUser_Factory f(utInstallationAdmin);
        ASSERT_TRUE(f.AddUser(User("alice", "a-pass", utAdmin, "Alice A", "News")));
        ASSERT_TRUE(f.AddUser(User("bob", "b-pass", utNormal, "Bob B", "Sport")));
        ASSERT_TRUE(f.AddUser(User("carl", "c-pass", utReadOnly)));
    }

    // The four column texts of a row. topLevelItem gives null for a row out of range, and the list
    // then stays empty, so a comparison fails instead of reading through null.
    static QStringList Row(const TUser_Form& form, int row)
    {
        QStringList texts;
        const QTreeWidgetItem* item = form.User_ListView->topLevelItem(row);
        for (int c = 0; item && c < 4; ++c)
            texts << item->text(c);
        return texts;
    }
    // isVisibleTo tells whether a mark would show if the form did; isVisible would be false for
    // all of them, as the tests never show the form. The result is true only with all five marks
    // on, so false does not prove that all are hidden.
    static bool MarksVisible(const TUser_Form& form)
    {
        return form.Username_ChangeMark->isVisibleTo(&form) && form.Realname_ChangeMark->isVisibleTo(&form)
            && form.Department_ChangeMark->isVisibleTo(&form) && form.Password_ChangeMark->isVisibleTo(&form)
            && form.Type_ChangeMark->isVisibleTo(&form);
    }
    // Save, abort, add, remove.
    static std::array<bool, 4> Buttons(const TUser_Form& form)
    {
        return {form.Save_Button->isEnabled(), form.Abort_Button->isEnabled(), form.Add_Button->isEnabled(),
                form.Remove_Button->isEnabled()};
    }
    // Reads the record through a new factory rather than from the form, so a test sees what was
    // saved and not what the boxes hold.
    TUser_Record Stored(int n) const
    {
        TUser_Record r;
        TUser_Factory().ReadUser(n, r);
        return r;
    }
};

using B = std::array<bool, 4>;

} // namespace

TEST_F(UserFormTest, ListsUsersAndLoadsTheFirstWithoutItsPassword)
{
    TestUserForm form;
    EXPECT_EQ(form.windowTitle(), "User Management");
    ASSERT_EQ(form.User_ListView->topLevelItemCount(), 3);
    const QTreeWidgetItem* header = form.User_ListView->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3)}),
              QStringList({"User Name", "Real Name", "Department", "Type"}));
    // The list and the type box word the same level differently: utAdmin is "Administrator" here
    // and "Admin User" in the box, utNormal "Normal" and "Normal User".
    EXPECT_EQ(Row(form, 0), QStringList({"alice", "Alice A", "News", "Administrator"}));
    EXPECT_EQ(Row(form, 1), QStringList({"bob", "Bob B", "Sport", "Normal"}));
    EXPECT_EQ(Row(form, 2), QStringList({"carl", "", "", "Read Only"}));
    EXPECT_EQ(form.SelectedRow(), 0);
    EXPECT_EQ(form.Username_EditBox->text(), "alice");
    EXPECT_EQ(form.Realname_EditBox->text(), "Alice A");
    EXPECT_EQ(form.Department_EditBox->text(), "News");
    EXPECT_EQ(form.Type_ComboBox->currentText(), "Admin User");
    EXPECT_EQ(Buttons(form), (B{false, false, true, true}));
    EXPECT_FALSE(form.Username_ChangeMark->isVisibleTo(&form));

    // Row 0 is already selected, so the walk starts at 1 and comes back to 0, making each step a
    // real change of row.
    for (int row : {1, 2, 0}) {
        form.SelectRow(row);
        EXPECT_TRUE(form.Password_EditBox->text().isEmpty()) << "row " << row;
        EXPECT_EQ(form.Password_EditBox->echoMode(), QLineEdit::Password);
    }
    form.SelectRow(2);
    EXPECT_EQ(form.Type_ComboBox->currentText(), "Read Only");
    EXPECT_EQ(form.Type_ComboBox->count(), 3);
    EXPECT_EQ(form.Add_Button->toolTip(), "Adds a new user to the Kova Control Center");
    EXPECT_EQ(form.Abort_Button->toolTip(), "Aborts (Cancels) changes u have made to the selected user");
}

// The type box has three entries and none for an installation administrator. Selecting such a user
// fills the other boxes but leaves the type of the row selected before.
TEST_F(UserFormTest, InstallationAdminLevelLeavesTheTypeBoxAsItWas)
{
    TUser_Factory(utInstallationAdmin).AddUser(User("inst", "i", utInstallationAdmin));
    TestUserForm form;
    // Bob's row sets the box to "Normal User", which differs from the "Admin User" it starts with,
    // so the last check can tell a kept value from a reset one.
    form.SelectRow(1);
    ASSERT_EQ(form.Type_ComboBox->currentText(), "Normal User");
    form.SelectRow(3);
    EXPECT_EQ(Row(form, 3)[3], "Installation Administrator");
    EXPECT_EQ(form.Username_EditBox->text(), "inst");
    EXPECT_EQ(form.Type_ComboBox->currentText(), "Normal User");
}

TEST_F(UserFormTest, EditingEnablesSaveAndAbortAndShowsTheMarks)
{
    TestUserForm form;
    // setText emits textChanged but not textEdited, so this passes only if the form counts changes
    // made by code as edits too.
    form.Realname_EditBox->setText("Alice Changed");
    EXPECT_EQ(Buttons(form), (B{true, true, false, false}));
    EXPECT_TRUE(MarksVisible(form));

    form.Abort_ButtonClick();
    EXPECT_EQ(Buttons(form), (B{false, false, true, true}));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    form.Type_ComboBox->setCurrentIndex(2);
    emit form.Type_ComboBox->activated(2); // an operator's choice of type counts as an edit
    EXPECT_EQ(Buttons(form), (B{true, true, false, false}));

    form.Abort_ButtonClick();
    EXPECT_EQ(form.Realname_EditBox->text(), "Alice A");
    EXPECT_EQ(form.Type_ComboBox->currentText(), "Admin User");
    EXPECT_EQ(Buttons(form), (B{false, false, true, true}));
    EXPECT_FALSE(form.Username_ChangeMark->isVisibleTo(&form));
    // The abort restores the boxes, and the stored record was not touched by the edit.
    EXPECT_EQ(Stored(0).RealName, "Alice A");
}

TEST_F(UserFormTest, SavingAnEditKeepsOrReplacesThePassword)
{
    TestUserForm form;
    form.SelectRow(1);
    form.Realname_EditBox->setText("Robert");
    form.Type_ComboBox->setCurrentText("Read Only");
    form.Save_ButtonClick();
    ASSERT_TRUE(form.errors.isEmpty()) << form.errors.join(';').toStdString();
    EXPECT_EQ(form.SelectedRow(), 1);
    EXPECT_EQ(Row(form, 1), QStringList({"bob", "Robert", "Sport", "Read Only"}));
    // The password box is empty after a row is loaded, so saving it as it stands must not wipe the
    // password. Stored passwords are hashed, hence the check by VerifyUserPassword and not by
    // comparing text.
    EXPECT_TRUE(VerifyUserPassword("b-pass", Stored(1).Password)) << "an empty box keeps the password";
    EXPECT_EQ(Buttons(form), (B{false, false, true, true}));

    form.Password_EditBox->setText("new-b");
    form.Save_ButtonClick();
    EXPECT_TRUE(VerifyUserPassword("new-b", Stored(1).Password));
    EXPECT_FALSE(UserFileBytes().contains("new-b"));
    // The result 1 matches bob's record number; a refused login gives -1.
    EXPECT_EQ(TUser_Factory().CheckLogin("bob", "new-b"), 1);
}

TEST_F(UserFormTest, AddingAUserAppendsAndSelectsIt)
{
    TestUserForm form;
    form.Add_ButtonClick();
    // No row is selected while a new user is being entered, and the save then appends a record
    // instead of replacing one.
    EXPECT_EQ(form.SelectedRow(), -1);
    EXPECT_TRUE(form.Username_EditBox->text().isEmpty());
    EXPECT_TRUE(form.Realname_EditBox->text().isEmpty());
    EXPECT_EQ(form.Type_ComboBox->currentText(), "Normal User");
    EXPECT_EQ(Buttons(form), (B{true, true, false, false}));
    EXPECT_TRUE(MarksVisible(form));

    form.Username_EditBox->setText("dora");
    // An overlong text is cut without an error: of 300 characters 255 are stored.
    form.Department_EditBox->setText(QString(300, 'd'));
    form.Password_EditBox->setText("d-pass");
    form.Save_ButtonClick();
    ASSERT_TRUE(form.errors.isEmpty());
    ASSERT_EQ(form.User_ListView->topLevelItemCount(), 4);
    EXPECT_EQ(form.SelectedRow(), 3);
    const TUser_Record r = Stored(3);
    EXPECT_EQ(r.UserName, "dora");
    EXPECT_EQ(r.Department.size(), 255);
    EXPECT_EQ(r.AccessLevel, utNormal);
    EXPECT_TRUE(VerifyUserPassword("d-pass", r.Password));
}

TEST_F(UserFormTest, AbortAfterAddSelectsTheFirstRow)
{
    TestUserForm form;
    // Starting from row 2 shows that the abort goes to row 0 and not back to the row selected
    // before.
    form.SelectRow(2);
    form.Add_ButtonClick();
    form.Abort_ButtonClick();
    EXPECT_EQ(form.SelectedRow(), 0);
    EXPECT_EQ(form.Username_EditBox->text(), "alice");
    EXPECT_EQ(Buttons(form), (B{false, false, true, true}));
    EXPECT_EQ(TUser_Factory().UserCount(), 3);
}

// The name decides over the type box: "Read Only" is chosen, yet utAdmin is stored and the list
// shows it.
TEST_F(UserFormTest, AdministratorIsAlwaysSavedAsAdmin)
{
    TestUserForm form;
    form.Add_ButtonClick();
    form.Username_EditBox->setText("Administrator");
    form.Password_EditBox->setText("mine");
    form.Type_ComboBox->setCurrentText("Read Only");
    form.Save_ButtonClick();
    ASSERT_TRUE(form.errors.isEmpty()) << form.errors.join(';').toStdString();
    EXPECT_EQ(Stored(3).AccessLevel, utAdmin);
    EXPECT_EQ(Row(form, 3)[3], "Administrator");
}

TEST_F(UserFormTest, RemovalAsksFirst)
{
    TestUserForm form;
    form.SelectRow(1);
    form.answer = QMessageBox::No;
    form.Remove_ButtonClick();
    ASSERT_EQ(form.questions, QStringList({"Are you sure you wish to delete the selected user?"}));
    EXPECT_EQ(TUser_Factory().UserCount(), 3);

    form.answer = QMessageBox::Escape; // closed without an answer
    form.Remove_ButtonClick();
    EXPECT_EQ(TUser_Factory().UserCount(), 3);

    form.answer = QMessageBox::Yes;
    form.Remove_ButtonClick();
    ASSERT_TRUE(form.errors.isEmpty());
    EXPECT_EQ(form.User_ListView->topLevelItemCount(), 2);
    // Carl moves up from row 2 to row 1 once bob's record is gone.
    EXPECT_EQ(Row(form, 1)[0], "carl");
    EXPECT_EQ(form.SelectedRow(), 0);

    // Each removal selects row 0 again, so two more clicks empty the list without a SelectRow
    // between them. Add has to stay enabled then, or no user could be entered again.
    form.Remove_ButtonClick();
    form.Remove_ButtonClick();
    EXPECT_EQ(form.User_ListView->topLevelItemCount(), 0);
    EXPECT_EQ(form.SelectedRow(), -1);
    EXPECT_FALSE(form.Remove_Button->isEnabled());
    EXPECT_TRUE(form.Add_Button->isEnabled());
    EXPECT_EQ(TUser_Factory().UserCount(), 0);
}

TEST_F(UserFormTest, FailedRemovalIsReportedAndKeepsTheUsers)
{
    TestUserForm form;
    const QByteArray before = UserFileBytes();
    // A directory that is not empty now stands where the file user.new would go, which makes the
    // rewrite of the user file fail.
    QDir(folders.DataFolder()).mkpath("user.new/blocked");
    form.answer = QMessageBox::Yes;
    // The failure is expected, so the console's copy to stderr is off while it happens and on
    // again for later tests.
    Console().SetMirrorToStderr(false);
    form.Remove_ButtonClick();
    Console().SetMirrorToStderr(true);
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_EQ(UserFileBytes(), before);
    EXPECT_EQ(form.User_ListView->topLevelItemCount(), 3);
}

TEST_F(UserFormTest, UsersWithoutTheRightLevelCannotChangeAnything)
{
    CurrentUserLevel = utNormal;
    const QByteArray before = UserFileBytes();
    TestUserForm form;
    // With Yes as the answer, a refusal can only come from the level and not from the question.
    form.answer = QMessageBox::Yes;
    Console().SetMirrorToStderr(false);
    form.Realname_EditBox->setText("hijack");
    form.Save_ButtonClick();
    form.Add_ButtonClick();
    form.Username_EditBox->setText("intruder");
    form.Save_ButtonClick();
    form.Abort_ButtonClick();
    form.Remove_ButtonClick();
    Console().SetMirrorToStderr(true);
    // One error for each attempt to change the file: the edit of alice, the new user and the
    // removal.
    EXPECT_EQ(form.errors.size(), 3);
    EXPECT_EQ(UserFileBytes(), before);
}

// Built on UsersTest, so there is no user file and no row to give the type box a value. Index -1
// is stored as utReadOnly, so a type left open grants no higher level.
TEST_F(UsersTest, SavingWithNoTypeChosenStoresAReadOnlyUser)
{
    CurrentUserLevel = utInstallationAdmin;
    TestUserForm form; // no user.dat: no rows, no type chosen
    ASSERT_EQ(form.Type_ComboBox->currentIndex(), -1);
    form.Username_EditBox->setText("first");
    form.Password_EditBox->setText("pw");
    EXPECT_TRUE(form.Save_Button->isEnabled());
    form.Save_ButtonClick();
    ASSERT_TRUE(form.errors.isEmpty());
    TUser_Record r;
    ASSERT_TRUE(TUser_Factory().ReadUser(0, r));
    EXPECT_EQ(r.UserName, "first");
    EXPECT_EQ(r.AccessLevel, utReadOnly);
    EXPECT_EQ(form.SelectedRow(), 0);
}

TEST_F(UserFormTest, SaveRefusesBlankNamesEmptyPasswordsAndTakenNames)
{
    TestUserForm form;
    const QByteArray before = UserFileBytes();
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        const char* error;
    };
    // The first case leaves both name and password empty and expects the name's error, which fixes
    // the order of the checks. A name of spaces counts as empty.
    const Case cases[] = {
        {"every box empty", "", "", "User Name box is empty"},
        {"name of spaces", "   ", "pw", "User Name box is empty"},
        {"empty password", "dave", "", "Password box is empty"},
        {"taken name", "bob", "pw", "a user named \"bob\" already exists"},
    };
    for (const Case& c : cases) {
        form.errors.clear();
        // Each case starts a new entry over the refused one before it, which is still open for
        // editing.
        form.Add_ButtonClick();
        form.Username_EditBox->setText(c.name);
        form.Password_EditBox->setText(c.password);
        form.Save_ButtonClick();
        ASSERT_EQ(form.errors.size(), 1) << c.what;
        EXPECT_TRUE(form.errors[0].contains(c.error)) << c.what << ": " << form.errors[0].toStdString();
        EXPECT_EQ(UserFileBytes(), before) << c.what;
        EXPECT_TRUE(form.Save_Button->isEnabled()) << c.what << ": the edit stays for correcting";
    }
}

TEST_F(UsersTest, NamelessRecordSignsNobodyInAndCanBeRemoved)
{
    // Written before names were required.
    WriteRecords({User("", ""), User("erin", "e")});
    // Empty name and empty password match the first record exactly, and the login still has to be
    // refused.
    EXPECT_EQ(TUser_Factory().CheckLogin("", ""), -1);

    CurrentUserLevel = utAdmin;
    TestUserForm form;
    ASSERT_EQ(form.User_ListView->topLevelItemCount(), 2);
    EXPECT_EQ(form.User_ListView->topLevelItem(0)->text(0), TUser_Form::NamelessUserText);
    form.answer = QMessageBox::Yes;
    form.SelectRow(0);
    form.Remove_ButtonClick();
    EXPECT_TRUE(form.errors.isEmpty());
    ASSERT_EQ(form.User_ListView->topLevelItemCount(), 1);
    EXPECT_EQ(form.User_ListView->topLevelItem(0)->text(0), "erin");
    EXPECT_EQ(TUser_Factory().UserCount(), 1);
}
