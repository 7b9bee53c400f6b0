#pragma once
// Writers of the family's outgoing wire fields, shared by the small records
// of the message set and the three configuration records: big-endian
// numbers, NUL-terminated texts cut to their field, and IPv4 addresses as
// four bytes in text order. The caller has sized the record; a writer never
// writes past the field it is given.
#include "base/Abstract_Qel_Unit.h"

#include <QByteArray>

namespace CassedoTallisarWire {

inline void PutWord(QByteArray& out, int offset, int value)
{
    out[offset] = char((value >> 8) & 0xFF);
    out[offset + 1] = char(value & 0xFF);
}

inline void PutLong(QByteArray& out, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((value >> (8 * (3 - i))) & 0xFF);
}

// Text into a fixed field, cut so that the field's last byte stays NUL.
inline void PutText(QByteArray& out, int offset, int width, const QByteArray& text)
{
    const qsizetype nul = text.indexOf('\0');
    const int n = int(qMin<qsizetype>(nul < 0 ? text.size() : nul, width - 1));
    for (int i = 0; i < n; ++i)
        out[offset + i] = text.at(i);
}

// Four address bytes in text order.
inline void PutAddress(QByteArray& out, int offset, const QByteArray& text)
{
    const quint32 address = TAbstractQelUnit::IPAddressFromText(text);
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((address >> (8 * i)) & 0xFF);
}

} // namespace CassedoTallisarWire
