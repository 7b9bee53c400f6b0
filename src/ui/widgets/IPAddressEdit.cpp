/*
 * Edits an IPv4 address in four number fields and converts it to and from text and a packed number
 * with the first part in the top byte. The fields hold the current address: Address and Value read
 * them into m_address before answering, while SetAddress and SetValue write both. Typed text
 * arrives in FieldEdited and key presses in eventFilter, and both move between fields through
 * FocusField.
 */
#include "ui/widgets/IPAddressEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QtEndian>

EIPAddressConvertError::EIPAddressConvertError(const QString& text)
    : std::runtime_error((text + " is not a valid IP address").toStdString())
{
}

bool ParseIPAddressEditText(const QString& text, quint32& packed)
{
    packed = 0;
    if (text.isEmpty())
        return true;
    QString rest = text;
    quint32 result = 0;
    for (int part = 0; part < 4; ++part) {
        const qsizetype dot = rest.indexOf('.');
        const QString piece = dot < 0 ? rest : rest.left(dot);
        bool ok = false;
        const int number = piece.toInt(&ok, 10);
        if (!ok || number < 0 || number > 255)
            return false;
        result = (result << 8) + quint32(number);
        // After the last dot the rest is empty, so text with fewer than four parts fails at the
        // next number.
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    packed = result;
    return true;
}

QString PackedIPAddressToText(quint32 packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed >> 24)
        .arg((packed >> 16) & 0xFF)
        .arg((packed >> 8) & 0xFF)
        .arg(packed & 0xFF);
}

TIPAddressEdit::TIPAddressEdit(QWidget* parent)
    : QFrame(parent)
    , m_color(palette().color(QPalette::Base))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(0);
    // Allows an empty field, which lets the operator clear a part while typing.
    const auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFixedWidth(4);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setTextMargins(0, 0, 0, 0);
        field->setContentsMargins(0, 0, 0, 0);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(validator);
        field->setMinimumWidth(8);
        field->installEventFilter(this);
        // The textEdited signal comes from typing, not from setText, so SetValue does not emit
        // Changed and the correction to 255 does not call FieldEdited again.
        connect(field, &QLineEdit::textEdited, this, [this, i] { FieldEdited(i); });
        m_fields[i] = field;
        layout->addWidget(field, 1);
    }
    // Focus given to the control itself lands in the first part.
    setFocusProxy(m_fields[0]);
    resize(sizeHint());
    ApplyColours();
}

void TIPAddressEdit::FetchAddress()
{
    quint32 address = 0;
    for (QLineEdit* field : m_fields) {
        const int number = field->text().toInt(); // blank reads 0
        address = (address << 8) + quint32(qBound(0, number, 255));
    }
    m_address = address;
}

QString TIPAddressEdit::Address()
{
    FetchAddress();
    return PackedIPAddressToText(m_address);
}

quint32 TIPAddressEdit::Value()
{
    FetchAddress();
    return qbswap(m_address);
}

// Throws before touching the fields, so a rejected text leaves the address shown as it was. Empty
// text blanks them.
void TIPAddressEdit::SetAddress(const QString& text)
{
    quint32 packed = 0;
    if (!ParseIPAddressEditText(text, packed))
        throw EIPAddressConvertError(text);
    SetValue(packed);
}

void TIPAddressEdit::SetValue(quint32 value)
{
    m_address = value;
    for (int i = 0; i < 4; ++i) {
        // Address 0 shows as four blank fields, which FetchAddress reads back as 0. Otherwise the
        // shifts are 24, 16, 8 and 0, so 0x0A000001 fills in 10, 0, 0 and 1.
        const QString text = value == 0 ? QString() : QString::number((value >> (24 - 8 * i)) & 0xFF);
        m_fields[i]->setText(text);
    }
}

void TIPAddressEdit::SetColor(const QColor& color)
{
    m_color = color;
    ApplyColours();
}

// Must run again after m_color changes, because each field keeps its own palette.
void TIPAddressEdit::ApplyColours()
{
    // The fields take the control's own font and colours: Font.Color as text
    // and Color as background.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, m_color);
    pal.setColor(QPalette::Window, m_color);
    setPalette(pal);
    for (QLineEdit* field : m_fields) {
        QPalette fieldPalette = field->palette();
        fieldPalette.setColor(QPalette::Base, m_color);
        fieldPalette.setColor(QPalette::Text, pal.color(QPalette::WindowText));
        field->setPalette(fieldPalette);
        field->setFont(font());
    }
}

void TIPAddressEdit::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The fields always take the control's own font.
    if (event->type() == QEvent::FontChange)
        for (QLineEdit* field : m_fields)
            field->setFont(font());
}

// Answers -1 for an object that is not one of the fields, which eventFilter uses to leave its
// events alone.
int TIPAddressEdit::FieldIndex(QObject* object) const
{
    for (int i = 0; i < 4; ++i)
        if (m_fields[i] == object)
            return i;
    return -1;
}

void TIPAddressEdit::FocusField(int index, bool atEnd)
{
    // Callers pass index + 1 without checking, so moving on from the last field ends here and
    // focus stays.
    if (index < 0 || index > 3)
        return;
    QLineEdit* field = m_fields[index];
    field->setFocus(Qt::OtherFocusReason);
    if (atEnd)
        field->setCursorPosition(int(field->text().size()));
    else
        field->selectAll();
}

void TIPAddressEdit::FieldEdited(int index)
{
    QLineEdit* field = m_fields[index];
    // Like the system's address control: a number above 255 becomes 255.
    if (field->text().toInt() > 255)
        field->setText(QStringLiteral("255"));
    // setText leaves the cursor at the end, so a number cut to 255 also moves on. A shorter one
    // such as 25 stays until a period, space or arrow key.
    if (field->text().size() == 3 && field->cursorPosition() == 3)
        FocusField(index + 1, false);
    emit Changed();
}

bool TIPAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = FieldIndex(watched);
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* field = m_fields[index];
        switch (key->key()) {
        case Qt::Key_Period:
        case Qt::Key_Space:
            // Moves on to the next field once this one holds a number.
            if (!field->text().isEmpty() && !field->hasSelectedText())
                FocusField(index + 1, false);
            // Swallowed even when focus stays. After "192" has already moved on, a period typed
            // out of habit finds the next field empty or fully selected and does not skip it.
            return true;
        case Qt::Key_Backspace:
            // At the start of a field there is nothing to delete, so the key only steps back; the
            // next press deletes from the previous part.
            if (field->cursorPosition() == 0 && !field->hasSelectedText() && index > 0) {
                FocusField(index - 1, true);
                return true;
            }
            break;
        case Qt::Key_Left:
            if (field->cursorPosition() == 0 && index > 0) {
                FocusField(index - 1, true);
                return true;
            }
            break;
        case Qt::Key_Right:
            // A field entered by FocusField with its number selected has its cursor at the end, so
            // Right moves straight on.
            if (field->cursorPosition() == field->text().size() && index < 3) {
                FocusField(index + 1, false);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
