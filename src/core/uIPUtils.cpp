/*
 * Turns dotted address texts into 32-bit numbers and back, and compares two such texts by value.
 * Parser and formatters share one byte order, first field lowest, so a complete address survives
 * the round trip.
 */
#include "uIPUtils.h"

#include <QList>

namespace {

// Whole-text integer conversion (optional sign, decimal digits only).
bool ToInt(const QByteArray& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

quint32 IPTextToLongWord(const QByteArray& text)
{
    if (text.isEmpty())
        return 0;
    const QList<QByteArray> fields = text.split('.');
    if (fields.size() > 4)
        return 0;
    quint32 result = 0;
    for (int i = 0; i < fields.size(); ++i) {
        int v = 0;
        if (!ToInt(fields[i], v)) {
            // An unreadable field voids the address unless it is the last, which counts as 0:
            // "10.0.0." gives 10.
            if (i + 1 < fields.size())
                return 0;
            v = 0;
        }
        if (v < 0 || v > 255)
            return 0;
        result |= quint32(v) << (8 * i);
    }
    return result;
}

QByteArray IPToText(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        if (i)
            out += '.';
        out += QByteArray::number((value >> (8 * i)) & 0xFF);
    }
    return out;
}

QByteArray IPToPaddedText(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        if (i)
            out += '.';
        out += QByteArray::number((value >> (8 * i)) & 0xFF).rightJustified(3, '0');
    }
    return out;
}

bool SameIPAddress(const QByteArray& a, const QByteArray& b)
{
    const QByteArray ta = a.trimmed();
    const QByteArray tb = b.trimmed();
    if (ta.compare(tb, Qt::CaseInsensitive) == 0)
        return true;
    auto plain = [](const QByteArray& t) {
        for (char c : t)
            if (!(c == '.' || c == ' ' || (c >= '0' && c <= '9')))
                return false;
        return true;
    };
    const int dots = ta.count('.');
    // Other texts, such as host names, match by the comparison above or not at all.
    if (dots != tb.count('.') || dots == 0 || !plain(ta) || !plain(tb))
        return false;
    const QList<QByteArray> fa = ta.split('.');
    const QList<QByteArray> fb = tb.split('.');
    for (int i = 0; i < fa.size(); ++i) {
        int va = -1, vb = -1;
        if (!ToInt(fa[i].trimmed(), va))
            va = -1;
        if (!ToInt(fb[i].trimmed(), vb))
            vb = -1;
        if (va != vb)
            return false;
    }
    return true;
}
