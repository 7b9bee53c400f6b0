#pragma once
// The units' 8-bit texts as widgets show them, and back: Latin-1 both ways.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace WidgetText {

inline QString Latin1(const QByteArray& text) { return QString::fromLatin1(text); }
inline QByteArray Bytes(const QString& text) { return text.toLatin1(); }

// The items of a list box, one text each.
inline QStringList Texts(const QList<QByteArray>& items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const QByteArray& item : items)
        texts.append(QString::fromLatin1(item));
    return texts;
}

} // namespace WidgetText
