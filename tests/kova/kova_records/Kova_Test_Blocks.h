#pragma once
// The record tests build configurations with designated initializers and
// leave every member they do not name at its default on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Building wire blocks byte by byte for the Kova record tests.
#include <QByteArray>
#include <initializer_list>
#include <utility>

// A block of Size zero bytes with the given byte runs placed at their offsets.
inline QByteArray MakeBlock(int size, std::initializer_list<std::pair<int, QByteArray>> runs)
{
    QByteArray block(size, '\0');
    for (const auto& [offset, bytes] : runs)
        block.replace(offset, bytes.size(), bytes);
    return block;
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// The first differing byte, for readable failures: "W 44: 0x3e != 0x3f".
inline QByteArray FirstDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return "sizes " + QByteArray::number(a.size()) + " and " + QByteArray::number(b.size());
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "W " + QByteArray::number(i) + ": 0x" + QByteArray::number(uint8_t(a[i]), 16) + " != 0x" +
                   QByteArray::number(uint8_t(b[i]), 16);
    return "equal";
}
