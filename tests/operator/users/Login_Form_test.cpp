/*
 * Drives the login dialog by filling its edit boxes, clicking its buttons or sending Return, then
 * checks the dialog result and the state a login leaves behind. A subclass collects the error
 * texts, so a refused login can be checked without a message on screen. Much of that state lives
 * outside the form: the CurrentUserName and CurrentUserLevel globals, the two build globals, the
 * LastUser registry value and the user file. The fixture clears the build globals before a test
 * runs, so a value seen afterwards comes from the form under test.
 */
#include "Users_Fixture.h"

#include "operator/Login_Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keeps error texts in a list instead of showing them, so a click on the login button returns and
// the number of messages can be checked. The inherited constructors allow both a given
// TLogin_ProgramInfo and the default one.
class TestLoginForm : public TLogin_Form {
public:
    using TLogin_Form::TLogin_Form;
    QStringList errors;

protected:
    void ShowLoginError(const QString& text) override { errors << text; }
};

TLogin_ProgramInfo Info(bool preRelease = false)
{
    TLogin_ProgramInfo info;
    info.AppName = QStringLiteral("Network Management System");
    info.HasVersion = true;
    // These numbers reappear in the expected texts: 4 and 12 become "V4.12", and 3071 becomes
    // "Build : #3071".
    info.Major = 4;
    info.Minor = 12;
    info.Build = 3071;
    info.PreRelease = preRelease;
    return info;
}

void PressReturn(QWidget* w)
{
    // sendEvent delivers the event before it returns and does not take ownership, so the event can
    // live on the stack and the result can be checked right after the call.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class LoginFormTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        // The form writes both globals; without the reset, values left by an earlier test could
        // satisfy the checks.
        BuildNumberText.clear();
        IsPreReleaseBuild = false;
    }
};

} // namespace

TEST_F(LoginFormTest, ShowsCaptionVersionAndDefaultUser)
{
    TestLoginForm form(Info(true));
    EXPECT_EQ(form.windowTitle(), "Network Management System - Login...");
    // isVisible is false for a child of a window that is not shown, so the form must be shown
    // before the mark is checked.
    form.show();
    EXPECT_EQ(form.lbVersion->text(), "V4.12");
    EXPECT_EQ(form.lbBuild->text(), "Build : #3071");
    EXPECT_TRUE(form.lbPrerelease->isVisible());
    EXPECT_EQ(form.lbPrerelease->text(), "*** Pre-release ***");
    EXPECT_EQ(BuildNumberText, "3071");
    EXPECT_TRUE(IsPreReleaseBuild);
    // No LastUser value is stored in this test, so the name box starts with the default account.
    EXPECT_EQ(form.Username_EditBox->text(), "Administrator");
    EXPECT_EQ(form.Password_EditBox->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Login_Button->text(), "&Login");
    EXPECT_EQ(form.Quit_Button->text(), "&Quit");
}

TEST_F(LoginFormTest, ReleaseBuildHidesThePreReleaseMark)
{
    TestLoginForm form(Info(false));
    form.show();
    EXPECT_FALSE(form.lbPrerelease->isVisible());
    EXPECT_FALSE(IsPreReleaseBuild);
}

TEST_F(LoginFormTest, RunningProgramValues)
{
    // Without a TLogin_ProgramInfo the form takes its values from the running program, hence the
    // comparison with GetAppName instead of a fixed text.
    TestLoginForm form;
    EXPECT_EQ(form.windowTitle(), GetAppName() + " - Login...");
}

TEST_F(LoginFormTest, WrongPasswordShowsTheMessageAndStays)
{
    TestLoginForm form(Info());
    form.show();
    // Differs from the accepted password in case alone.
    form.Password_EditBox->setText("plumvaxtrejo");
    form.Login_Button->click();
    // Stops the test on a wrong count, because the next check reads errors[0].
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_EQ(form.errors[0], "Username and/or password is not correct, please verify you have typed these correctly "
                              "- They are case sensitive.");
    EXPECT_TRUE(form.isVisible());
    // 0 is also the value of QDialog::Rejected, so it takes the visibility check above to show
    // that the dialog was not closed.
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(CurrentUserName.isEmpty());
    EXPECT_EQ(CurrentUserLevel, utReadOnly);
}

TEST_F(LoginFormTest, BuiltInAccountsSignInWithoutBecomingTheLastUser)
{
    struct Case {
        const char* name;
        const char* password;
        TUser_Type level;
    };
    // No user file is written here, so both accounts are signed in from the built-in names and
    // passwords.
    for (const Case& c : {Case{"Administrator", "PLUMVAXTREJO", utAdmin},
                          Case{"Installation Administrator", "GRAVELUMBIQTOPHANSKEW", utInstallationAdmin}}) {
        // Stored again on each round; the form must read it into the name box, and a built-in
        // sign-in must leave it as it was.
        WriteRegistryString("Login", "LastUser", "someone");
        TestLoginForm form(Info());
        form.show();
        EXPECT_EQ(form.Username_EditBox->text(), "someone");
        form.Username_EditBox->setText(c.name);
        form.Password_EditBox->setText(c.password);
        form.Login_Button->click();
        EXPECT_TRUE(form.errors.isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(CurrentUserName, c.name);
        EXPECT_EQ(CurrentUserLevel, c.level);
        EXPECT_EQ(ReadRegistryString("Login", "LastUser", ""), "someone");
    }
}

TEST_F(LoginFormTest, RecordUserSignsInWithItsLevelAndIsRemembered)
{
    // The passwords are stored as plain text, so the sign-in below also has to replace the stored
    // one with a hash.
    WriteRecords({User("admin2", "x", utAdmin), User("op", "legacy-pw", utReadOnly)});
    {
        TestLoginForm form(Info());
        form.show();
        form.Username_EditBox->setText("op");
        form.Password_EditBox->setText("legacy-pw");
        PressReturn(form.Password_EditBox); // Enter in the password box logs in
        EXPECT_TRUE(form.errors.isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentUserName, "op");
        EXPECT_EQ(CurrentUserLevel, utReadOnly);
        EXPECT_EQ(ReadRegistryString("Login", "LastUser", ""), "op");
    }
    EXPECT_FALSE(UserFileBytes().contains("legacy-pw")) << "stored hashed after the first sign-in";

    // A second form has to find "op" through the registry, and the same password must now pass
    // against the stored hash.
    TestLoginForm again(Info());
    again.show();
    EXPECT_EQ(again.Username_EditBox->text(), "op");
    again.Password_EditBox->setText("legacy-pw");
    again.Login_Button->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(LoginFormTest, EnterInTheNameBoxMovesToThePassword)
{
    TestLoginForm form(Info());
    form.show();
    // focusWidget reports a widget of the active window, so the form is activated explicitly
    // before the focus is checked.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(QApplication::focusWidget(), form.Password_EditBox) << "showing puts the focus on the password";
    form.Username_EditBox->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.Username_EditBox);
    // The password is correct on purpose: if Return in the name box did log in, the result would
    // change and the form would close.
    form.Password_EditBox->setText("PLUMVAXTREJO");
    PressReturn(form.Username_EditBox);
    EXPECT_EQ(form.result(), 0) << "Enter in the name box does not log in";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.Password_EditBox);
}

TEST_F(LoginFormTest, QuitClosesWithCancel)
{
    TestLoginForm form(Info());
    form.show();
    form.Quit_Button->click();
    // Rejected equals the initial result of 0, so the next check, that the form is hidden, is the
    // one that proves it closed.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(CurrentUserName.isEmpty());
}

TEST_F(LoginFormTest, BlankNameIsRefusedEvenWithANamelessRecord)
{
    // A record written before names were required.
    WriteRecords({User("", "")});
    // The empty name and password match the stored record exactly, so a plain comparison would let
    // them in. The second name covers text made of spaces.
    for (const char* name : {"", "   "}) {
        TestLoginForm form(Info());
        form.show();
        form.Username_EditBox->setText(name);
        form.Password_EditBox->clear();
        form.Login_Button->click();
        ASSERT_EQ(form.errors.size(), 1) << '"' << name << '"';
        EXPECT_EQ(form.errors[0], TLogin_Form::NoUserNameText);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), 0);
        EXPECT_TRUE(CurrentUserName.isEmpty());
        EXPECT_EQ(CurrentUserLevel, utReadOnly);
    }
}
