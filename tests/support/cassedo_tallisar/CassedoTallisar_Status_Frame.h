#pragma once
// A codec unit's status reply (type 2: ten 12-byte card records, every card
// present) carrying the given card-table bytes in the unit's wire order, as
// the unit's receive road takes it. Byte 5 of slot 9 is the primary mode.
#include "Unit_Test_Support.h"

#include <QByteArray>

#include <initializer_list>

struct TStatusByte {
    int Slot;
    int Byte;
    quint8 Value;
};

inline QByteArray StatusFrame(std::initializer_list<TStatusByte> bytes)
{
    static const int wireOfEntry[12] = { 0, 1, 2, 3, 4, 8, 9, 10, 11, 7, 5, 6 };
    QByteArray payload(120, '\0');
    for (int slot = 0; slot < 10; ++slot)
        payload[slot * 12 + 1] = char(0xFF); // card present
    for (const TStatusByte& b : bytes)
        payload[b.Slot * 12 + wireOfEntry[b.Byte]] = char(b.Value);
    return Frame(2, payload);
}
