#pragma once
// IP-address text functions used by the unit classes and the factories.
#include <QByteArray>
#include <QtGlobal>

// Fields of a dotted text as bytes, first field lowest; 0 for anything that
// is not an address of at most four fields 0..255.
quint32 IPTextToLongWord(const QByteArray& text);
// Dotted decimal, lowest byte first.
QByteArray IPToText(quint32 value);
// Dotted decimal with every field three digits wide (010.000.000.005).
QByteArray IPToPaddedText(quint32 value);
// Same address text, allowing blanks and leading zeros in the fields.
bool SameIPAddress(const QByteArray& a, const QByteArray& b);
