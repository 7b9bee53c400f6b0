// The unit password prompt: its texts, its waiting state and how it follows
// the unit's answer.
#include "operator/Authentication_Form.h"
#include "base/Unit_Password_Cache.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// A unit that asks for a password. Its serial number, together with the user name, is the key
// under which the password is remembered.
class TProtectedUnit : public TTestUnit {
public:
    TProtectedUnit()
    {
        NeedsAuth = true;
        SetSerialNumber("M0000042");
    }
};

QByteArray Challenge()
{
    // The field starts at its full 144 bytes of zeros. Each replace swaps 5 bytes for 5, so the
    // length and the offsets 0 and 64 stay right.
    QByteArray p(144, '\0');
    p.replace(0, 5, "realm");
    p.replace(64, 5, "nonce");
    return Frame(100, p, 144);
}

void Answer(TAbstractQelUnit& unit, quint8 result)
{
    // The challenge has to come before the result, as in a real sign-in. A result of 1 accepts the
    // password and 0 refuses it.
    Deliver(unit, Challenge());
    Deliver(unit, Frame(101, QByteArray(1, char(result)), 1));
}

void RunDeferredDeletes()
{
    // Objects given to deleteLater() go only when this event is delivered. No event loop runs in
    // these tests, so it is sent by hand, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AuthenticationFormTest : public ::testing::Test {
protected:
    // Declared before the unit, so it is still there to record messages while the unit is
    // destroyed.
    SinkRecorder sinks;
    std::unique_ptr<TProtectedUnit> unit = std::make_unique<TProtectedUnit>();
    // Does not own the prompt; it turns null when the prompt is deleted, which is how the tests
    // see it go.
    QPointer<TAuthentication_Form> form;

    void SetUp() override
    {
        CurrentUserName = QStringLiteral("operator");
        TUnitPasswordCache::Instance().Load();
        // As the main window wires it.
        UnitEventSinks().CreateSignInPrompt = [](TAbstractQelUnit* u, const QByteArray& password, bool remember)
            -> IUnitSignInPrompt* { return TAuthentication_Form::Open(u, password, remember); };
        unit->Open("10.1.2.3");
        // Creates the prompt through the sink set above, so the sink must be in place first.
        unit->StartSignIn(false, false);
        form = dynamic_cast<TAuthentication_Form*>(unit->SignInPrompt());
        ASSERT_TRUE(form);
    }
    void TearDown() override
    {
        // The unit goes first, then the deletion of a prompt it leaves behind is carried out.
        unit.reset();
        RunDeferredDeletes();
    }
    void TypeAndOk(const QString& password, bool remember)
    {
        form->edtPassword->setText(password);
        form->chkRememberPassword->setChecked(remember);
        form->btnOK->click();
    }
};

TEST_F(AuthenticationFormTest, ShowsItsTextsAndHidesThePassword)
{
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Authenticate");
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal); // the other windows wait
    EXPECT_EQ(form->lblTitle->text(), "Authentication Required");
    EXPECT_EQ(form->lblPrompt->text(), "Please enter the unit password:");
    EXPECT_EQ(form->chkRememberPassword->text(), "Remember this password");
    EXPECT_EQ(form->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->btnOK->text(), "OK");
    EXPECT_TRUE(form->btnOK->isDefault());
    EXPECT_EQ(form->btnCancel->text(), "Cancel");
}

TEST_F(AuthenticationFormTest, WaitsForTheUnitAndClosesWhenAccepted)
{
    TypeAndOk("secret", true);
    EXPECT_TRUE(form->Waiting());
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    // close() returns false when the window refuses, so the prompt stays until the unit answers.
    EXPECT_FALSE(form->close()); // not while the unit's answer is awaited
    EXPECT_TRUE(form->isVisible());

    Answer(*unit, 1);
    RunDeferredDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(unit->SignInPrompt(), nullptr);
    EXPECT_TRUE(unit->Authenticated());
    EXPECT_EQ(TUnitPasswordCache::Instance().Get("operator", "M0000042"), "secret");
}

TEST_F(AuthenticationFormTest, RefusedPasswordLeavesThePromptUsable)
{
    TypeAndOk("wrong", false);
    Answer(*unit, 0);
    EXPECT_EQ(sinks.Messages, (QList<QByteArray> { "Unit authentication failed." }));
    // Fatal on purpose: the lines below use the prompt.
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->Waiting());
    EXPECT_TRUE(form->btnOK->isEnabled());
    EXPECT_TRUE(form->btnCancel->isEnabled());

    form->btnCancel->click();
    RunDeferredDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(unit->SignInPrompt(), nullptr);
    // A refused password that was not to be remembered leaves no entry.
    EXPECT_EQ(TUnitPasswordCache::Instance().Get("operator", "M0000042"), "");
}

TEST_F(AuthenticationFormTest, PromptOfAFreedUnitCloses)
{
    TypeAndOk("secret", true);
    // The prompt is still waiting here and would refuse close(), yet it must go together with its
    // unit.
    unit.reset();
    RunDeferredDeletes();
    EXPECT_TRUE(form.isNull());
}

} // namespace
