/*
 * Shows a cancellable waiting box whose caller supplies the task name and the action for Cancel.
 * The button, Escape and closing the window all end in reject, which reports the wish and leaves
 * the box open.
 */
#include "operator/DB_Wait_Window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDB_Wait_Form::TDB_Wait_Form(const QByteArray& taskName, std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_onCancel(std::move(onCancel))
{
    setWindowTitle(QCoreApplication::applicationName());
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    lblText = new QLabel(QStringLiteral("Waiting for the database server...\n(%1)").arg(QString::fromLatin1(taskName)), this);
    lblText->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(btnCancel, &QPushButton::clicked, this, &TDB_Wait_Form::reject);
}

// QDialog::reject is deliberately not called, as it would hide the box. Escape still gets here
// after the button is disabled, so the callback can run more than once.
void TDB_Wait_Form::reject()
{
    // The box stays until the statement's wait has ended (its owner frees it).
    btnCancel->setEnabled(false);
    lblText->setText(QStringLiteral("Cancelling..."));
    if (m_onCancel)
        m_onCancel();
}
