#pragma once
// The unit's 8-bit texts as the codec window's widgets show them (Latin-1).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace CassedoTallisarWindowText {

inline QString Latin1(const QByteArray& text) { return QString::fromLatin1(text); }
inline QByteArray Bytes(const QString& text) { return text.toLatin1(); }

// The items of a list box, one text each.
inline QStringList Texts(const QList<QByteArray>& items)
{
    QStringList texts;
    for (const QByteArray& item : items)
        texts.append(QString::fromLatin1(item));
    return texts;
}

} // namespace CassedoTallisarWindowText
