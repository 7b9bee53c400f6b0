#pragma once
// IPv4 address entry field: four numeric fields 0..255 separated by dots.
//
// The address is exposed as dotted text (`Address`) and as a 32-bit number
// (`Value`). Internally the address is kept with the first octet in the most
// significant byte (10.1.2.3 is 0x0A010203). `Value` reads with the octets
// in network order in memory, that is the first octet in the least
// significant byte (10.1.2.3 reads 0x0302010A), but writing `Value` takes
// the internal packing. Writing 0 leaves all four fields blank.
#include <QColor>
#include <QFrame>
#include <QString>
#include <array>
#include <stdexcept>

class QLineEdit;

// The conversion error of the `Address` writer; the message is the text
// given followed by " is not a valid IP address".
class EIPAddressConvertError : public std::runtime_error {
public:
    explicit EIPAddressConvertError(const QString& text);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Parses dotted text into the internal packing (first octet most
// significant). Empty text gives 0. Four decimal parts 0..255 are needed;
// anything after the fourth part is ignored. Returns false for a refusal.
bool ParseIPAddressEditText(const QString& text, quint32& packed);
// Dotted text of a number in the internal packing.
QString PackedIPAddressToText(quint32 packed);

class TIPAddressEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(quint32 Value READ Value WRITE SetValue)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TIPAddressEdit(QWidget* parent = nullptr);

    QString Address();
    // Throws EIPAddressConvertError for a malformed text; the control is
    // then unchanged.
    void SetAddress(const QString& text);
    quint32 Value();
    void SetValue(quint32 value);

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    // The edit of field 0..3 (for focus handling and tests).
    QLineEdit* Field(int index) const { return m_fields[index]; }

    QSize sizeHint() const override { return {125, 20}; }

signals:
    // The operator changed one of the fields.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FetchAddress();
    void ApplyColours();
    void FieldEdited(int index);
    void FocusField(int index, bool atEnd);
    int FieldIndex(QObject* object) const;

    std::array<QLineEdit*, 4> m_fields{};
    quint32 m_address = 0; // first octet in the most significant byte
    QColor m_color;
};
