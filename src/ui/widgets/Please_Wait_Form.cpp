/*
 * Wraps one centred label in a modeless box, with a factory that builds, shows and raises it in
 * one call. The factory's caller owns the box and may change its text while it is up; destroying
 * the returned pointer takes it down.
 */
#include "ui/widgets/Please_Wait_Form.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

TPlease_Wait_Form::TPlease_Wait_Form(const QString& text, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    m_label = new QLabel(text, this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    setMinimumWidth(320);
}

void TPlease_Wait_Form::SetText(const QString& text)
{
    m_label->setText(text);
}

QString TPlease_Wait_Form::Text() const
{
    return m_label->text();
}

std::unique_ptr<TPlease_Wait_Form> TPlease_Wait_Form::Show(const QString& text, const QString& caption,
    QWidget* parent)
{
    auto box = std::make_unique<TPlease_Wait_Form>(text, caption, parent);
    box->show();
    box->raise();
    // Pending events run here because a caller that goes straight into long work would otherwise
    // leave the box unpainted.
    platform::TWaitHelper::ProcessMessages(parent);
    return box;
}
