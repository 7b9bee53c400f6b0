/*
 * Asks for a database password in a modal dialog that can be used repeatedly. Ask fills in host
 * and user, runs the dialog and hands the typed text back through its last parameter, emptying the
 * field before and after each run.
 */
#include "operator/DB_Password_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDB_Password_Form::TDB_Password_Form(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Connecting to the Database"));
    auto* form = new QFormLayout;
    lblHost = new QLabel(this);
    lblUser = new QLabel(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Host :"), lblHost);
    form->addRow(QStringLiteral("User :"), lblUser);
    form->addRow(QStringLiteral("Enter password:"), Password);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TDB_Password_Form::showEvent(QShowEvent* event)
{
    // Focus is set on every showing, so that a second Ask also starts in the password field.
    QDialog::showEvent(event);
    Password->setFocus();
}

bool TDB_Password_Form::Ask(const QByteArray& host, const QByteArray& user, QByteArray& password)
{
    lblHost->setText(QString::fromLatin1(host));
    lblUser->setText(QString::fromLatin1(user));
    Password->clear();
    const bool ok = ExecModal(*this) == QDialog::Accepted;
    // On Cancel the caller's password keeps its old value; the text must be read before the field
    // is cleared below.
    if (ok)
        password = Password->text().toLatin1();
    Password->clear();
    return ok;
}
