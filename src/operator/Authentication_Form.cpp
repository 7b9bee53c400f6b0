/*
 * Runs a sign-in prompt whose state turns on m_waiting. Open shows the dialog, btnOKClick sets the
 * flag and hands the typed password to the unit, and the unit ends the wait through MakeUsable,
 * LeaveWaiting, ClosePrompt or UnitGone. While the flag is set, neither reject nor closeEvent lets
 * the dialog go. The dialog deletes itself when it closes, and its destructor reports that to the
 * unit if the unit still exists.
 */
#include "operator/Authentication_Form.h"

#include "base/Abstract_Qel_Unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TAuthentication_Form::TAuthentication_Form(TAbstractQelUnit* unit, const QByteArray& password, bool remember,
    QWidget* parent)
    : QDialog(parent)
    , m_unit(unit)
{
    // Open gives the prompt no parent, so closing has to free it; the pointer Open returns dangles
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Authenticate"));
    // Shown without a nested event loop, but the other windows wait for it.
    setWindowModality(Qt::ApplicationModal);

    imgPicture = new QLabel(this);
    imgPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    lblTitle = new QLabel(QStringLiteral("Authentication Required"), this);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblPrompt = new QLabel(QStringLiteral("Please enter the unit password:"), this);
    edtPassword = new QLineEdit(QString::fromLatin1(password), this);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkRememberPassword = new QCheckBox(QStringLiteral("Remember this password"), this);
    chkRememberPassword->setChecked(remember);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(imgPicture, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblPrompt, 1, 1);
    grid->addWidget(edtPassword, 2, 1);
    grid->addWidget(chkRememberPassword, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, &TAuthentication_Form::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAuthentication_Form::btnCancelClick);

    // The size must be settled first, because rect().center() depends on it and a later resize
    // would leave the prompt off centre.
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TAuthentication_Form::~TAuthentication_Form()
{
    // m_unit is a QPointer, so it is null here both after UnitGone and when the unit was deleted
    // without calling it.
    if (m_unit)
        m_unit->SignInPromptClosed(this);
}

TAuthentication_Form* TAuthentication_Form::Open(TAbstractQelUnit* unit, const QByteArray& password,
    bool remember)
{
    auto* form = new TAuthentication_Form(unit, password, remember);
    form->show();
    return form;
}

TAbstractQelUnit* TAuthentication_Form::Unit() const
{
    return m_unit;
}

void TAuthentication_Form::btnOKClick()
{
    if (!m_unit || m_waiting)
        return;
    setCursor(Qt::WaitCursor);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    // Set before SignIn, so that an answer arriving inside that call clears the flag for good
    // instead of having it set again afterwards.
    m_waiting = true;
    m_unit->SignIn(edtPassword->text().toLatin1());
}

void TAuthentication_Form::btnCancelClick()
{
    close();
}

void TAuthentication_Form::reject()
{
    // Escape, like Cancel, waits for the unit's answer first.
    if (!m_waiting)
        QDialog::reject();
}

void TAuthentication_Form::closeEvent(QCloseEvent* event)
{
    // The unit's answer is awaited: the prompt stays until it comes or the
    // attempt times out.
    if (m_waiting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TAuthentication_Form::MakeUsable()
{
    m_waiting = false;
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    unsetCursor();
}

void TAuthentication_Form::LeaveWaiting()
{
    // Unlike MakeUsable, this leaves both buttons disabled; Escape and the window's close button
    // work again.
    m_waiting = false;
    unsetCursor();
}

bool TAuthentication_Form::RememberPassword() const
{
    return chkRememberPassword->isChecked();
}

void TAuthentication_Form::ClosePrompt()
{
    // Cleared before close(), since closeEvent would otherwise ignore the request and the prompt
    // would stay.
    m_waiting = false;
    close();
}

void TAuthentication_Form::ShowPrompt()
{
    show();
    raise();
    activateWindow();
}

void TAuthentication_Form::UnitGone()
{
    // With the pointer cleared, the destructor that follows the close makes no call into the unit.
    m_unit = nullptr;
    m_waiting = false;
    close();
}
