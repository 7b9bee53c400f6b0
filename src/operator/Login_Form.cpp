/*
 * Signs the operator in and publishes who it is, and with which rights, through CurrentUserName
 * and CurrentUserLevel. The constructor builds the widgets from a TLogin_ProgramInfo, while
 * FormShow fills in the version texts and the suggested user name when the program shows the
 * dialog. The Login button and Enter in the password box both lead to Login_ButtonClick, which has
 * TUser_Factory check the entries and calls accept() after the globals are set. A refused login
 * leaves the dialog open for another try.
 */
#include "operator/Login_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include "settings/KCS_Global.h"
#include "stores/User_Factory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

const QString TLogin_Form::WrongLoginText = QStringLiteral(
    "Username and/or password is not correct, please verify you have typed these correctly - They are case sensitive.");
const QString TLogin_Form::NoUserNameText = QStringLiteral("Please enter your user name.");

namespace {
const QString kLoginSection = QStringLiteral("Login");
// Login_ButtonClick writes this value and FormShow reads it back, so both must use the same
// section and key.
const QString kLastUserKey = QStringLiteral("LastUser");
} // namespace

TLogin_ProgramInfo TLogin_ProgramInfo::FromProgram()
{
    TLogin_ProgramInfo info;
    info.AppName = GetAppName();
    info.SplashGraphic = GetSplashGraphic();
    // The version parts arrive in 16-bit locals and are widened into the int fields below.
    quint16 major = 0, minor = 0, release = 0, build = 0;
    info.HasVersion = GetExeVersion(major, minor, release, build, info.PreRelease);
    info.Major = major;
    info.Minor = minor;
    info.Build = build;
    // Without a version block the flag is forced to false, whatever the call left in it.
    if (!info.HasVersion)
        info.PreRelease = false;
    return info;
}

TLogin_Form::TLogin_Form(QWidget* parent)
    : TLogin_Form(TLogin_ProgramInfo::FromProgram(), parent)
{
}

TLogin_Form::TLogin_Form(const TLogin_ProgramInfo& info, QWidget* parent)
    : QDialog(parent)
    , m_info(info)
{
    setObjectName(QStringLiteral("Login_Form"));
    setWindowTitle(info.AppName + QStringLiteral(" - Login..."));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // An empty path and a picture that fails to load both leave the label without a pixmap. It is
    // then hidden, and the layout gives a hidden widget no room.
    if (!info.SplashGraphic.isEmpty()) {
        const QPixmap picture(info.SplashGraphic);
        if (!picture.isNull())
            Image1->setPixmap(picture);
    }
    Image1->setVisible(!Image1->pixmap().isNull());

    lbVersion = new QLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbBuild = new QLabel(this);
    lbBuild->setObjectName(QStringLiteral("lbBuild"));
    lbPrerelease = new QLabel(QStringLiteral("*** Pre-release ***"), this);
    lbPrerelease->setObjectName(QStringLiteral("lbPrerelease"));
    lbPrerelease->setVisible(false);

    Username_EditBox = new QLineEdit(this);
    Username_EditBox->setObjectName(QStringLiteral("Username_EditBox"));
    Username_EditBox->setMaxLength(UserStringMaxLength);
    Password_EditBox = new QLineEdit(this);
    Password_EditBox->setObjectName(QStringLiteral("Password_EditBox"));
    Password_EditBox->setMaxLength(UserStringMaxLength);
    Password_EditBox->setEchoMode(QLineEdit::Password);

    Login_Button = new QPushButton(QStringLiteral("&Login"), this);
    Login_Button->setObjectName(QStringLiteral("Login_Button"));
    Quit_Button = new QPushButton(QStringLiteral("&Quit"), this);
    Quit_Button->setObjectName(QStringLiteral("Quit_Button"));
    // Enter is handled by the two boxes themselves, never by a default button.
    for (QPushButton* b : {Login_Button, Quit_Button}) {
        // A push button in a QDialog is auto-default unless told otherwise. Enter in the name box
        // would then move the focus and press Login as well.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Username"), this), 0, 0);
    fields->addWidget(Username_EditBox, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    fields->addWidget(Password_EditBox, 1, 1);

    auto* version = new QHBoxLayout;
    version->addWidget(lbVersion);
    version->addWidget(lbBuild);
    version->addStretch();
    version->addWidget(lbPrerelease);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Login_Button);
    buttons->addWidget(Quit_Button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(version);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(Username_EditBox, &QLineEdit::returnPressed, Password_EditBox, [this] { Password_EditBox->setFocus(); });
    connect(Password_EditBox, &QLineEdit::returnPressed, this, &TLogin_Form::Login_ButtonClick);
    connect(Login_Button, &QPushButton::clicked, this, &TLogin_Form::Login_ButtonClick);
    connect(Quit_Button, &QPushButton::clicked, this, &QDialog::reject);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Skipping them keeps a half-typed name from being replaced by the stored one.
void TLogin_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TLogin_Form::FormShow()
{
    // With major 3, minor 2 and build 118 the labels read "V3.2" and "Build : #118". Without a
    // version block the labels stay empty and the two globals keep their earlier values.
    if (m_info.HasVersion) {
        lbVersion->setText(QStringLiteral("V%1.%2").arg(m_info.Major).arg(m_info.Minor));
        lbBuild->setText(QStringLiteral("Build : #%1").arg(m_info.Build));
        BuildNumberText = QString::number(m_info.Build);
        IsPreReleaseBuild = m_info.PreRelease;
    }
    lbPrerelease->setVisible(m_info.HasVersion && m_info.PreRelease);
    // The name box is prefilled, so the focus goes straight to the password.
    Username_EditBox->setText(ReadRegistryString(kLoginSection, kLastUserKey, QString::fromLatin1(BuiltInAdministratorName)));
    Password_EditBox->setFocus();
}

void TLogin_Form::ShowLoginError(const QString& text)
{
    ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Error"), text);
}

void TLogin_Form::Login_ButtonClick()
{
    const QByteArray name = Username_EditBox->text().toLatin1();
    const QByteArray password = Password_EditBox->text().toLatin1();
    // Trimming serves this test only: a name of blanks is refused, but " bob" goes on to
    // CheckLogin with its leading space.
    if (name.trimmed().isEmpty()) {
        ShowLoginError(NoUserNameText);
        Username_EditBox->setFocus();
        return;
    }
    TUser_Factory factory(utReadOnly);
    const int result = factory.CheckLogin(name, password);
    // CheckLogin answers -1 for a refusal, and -2 or -3 for the two administrator levels that need
    // no user record. Another result is passed to ReadUser to fetch the record.
    if (result == -1) {
        ShowLoginError(WrongLoginText);
        return;
    }
    CurrentUserName = QString::fromLatin1(name);
    if (result == -2) {
        CurrentUserLevel = utAdmin;
    } else if (result == -3) {
        CurrentUserLevel = utInstallationAdmin;
    } else {
        TUser_Record record;
        // A record that cannot be read back gets the least rights.
        CurrentUserLevel = factory.ReadUser(result, record) ? record.AccessLevel : utReadOnly;
        // Only this branch stores the name, so after an administrator login through -2 or -3 the
        // next start still suggests the previous user.
        WriteRegistryString(kLoginSection, kLastUserKey, CurrentUserName);
    }
    // Closing comes last, so a caller that sees the dialog accepted finds both globals already
    // set.
    accept();
}
