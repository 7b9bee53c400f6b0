/*
 * Reads and writes numbers, bits and text at fixed places in a byte block, each described by a
 * field's offset, width, count and byte order. Reader and writer check a field against the block
 * first and throw EKova_Block_Error on a misfit, so a number is not read from or written to a
 * block too short for it. DescribeWireBlock prints a block through the reader, while
 * CheckWireTable tests the table itself and returns its complaint as text instead of throwing.
 */
#include "kova/Kova_Wire.h"

#include <algorithm>
#include <vector>

namespace {

std::string FieldText(const TWire_Field& f)
{
    return std::string(f.Name) + " (byte " + std::to_string(f.Offset) + ")";
}

void CheckField(const TWire_Field& f, int index, qsizetype blockSize)
{
    if (index < 0 || index >= f.Count)
        throw EKova_Block_Error("element " + std::to_string(index) + " outside field " + FieldText(f));
    // Worked out in 64 bits so that a large index cannot wrap around. Offset 10, width 2 and index
    // 3 start at 16 and need a block of at least 18 bytes.
    const qint64 start = qint64(f.Offset) + qint64(index) * f.Width;
    if (f.Offset < 0 || start + f.Width > blockSize)
        throw EKova_Block_Error("block of " + std::to_string(blockSize) + " bytes too short for field " +
                                FieldText(f));
}

} // namespace

void TWire_Reader::Check(const TWire_Field& f, int index) const
{
    CheckField(f, index, m_block.size());
    // Four bytes are the most that fit the 32-bit value Get builds.
    if (f.Order != TWire_Order::Text && (f.Width < 1 || f.Width > 4))
        throw EKova_Block_Error("field " + FieldText(f) + " is no number");
}

uint32_t TWire_Reader::Get(const TWire_Field& f, int index) const
{
    Check(f, index);
    const int start = f.Offset + index * f.Width;
    uint32_t value = 0;
    for (int i = 0; i < f.Width; ++i) {
        // Bytes are taken from the most significant down in either order: little-endian 34 12
        // (hex) is read from its end and gives 0x1234.
        const int pos = f.Order == TWire_Order::LittleEndian ? start + f.Width - 1 - i : start + i;
        value = (value << 8) | uint8_t(m_block[pos]);
    }
    return value;
}

bool TWire_Reader::Bit(const TWire_Field& f, int bit, int index) const
{
    // Bits count from 0 at the least significant end of the assembled number, whatever the byte
    // order.
    return (Get(f, index) >> bit) & 1u;
}

QByteArray TWire_Reader::Text(const TWire_Field& f) const
{
    QByteArray bytes = Bytes(f);
    const qsizetype nul = bytes.indexOf('\0');
    // Text that fills the whole field has no terminator and is returned in full.
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

QByteArray TWire_Reader::Bytes(const TWire_Field& f) const
{
    CheckField(f, 0, m_block.size());
    return m_block.sliced(f.Offset, f.Size()).toByteArray();
}

void TWire_Writer::Check(const TWire_Field& f, int index) const
{
    CheckField(f, index, m_block.size());
    if (f.Order != TWire_Order::Text && (f.Width < 1 || f.Width > 4))
        throw EKova_Block_Error("field " + FieldText(f) + " is no number");
}

void TWire_Writer::Put(const TWire_Field& f, int64_t value, int index)
{
    Check(f, index);
    // Width 2 allows 0 to 65535. A value outside the range throws before a byte is changed.
    const int64_t limit = (int64_t(1) << (8 * f.Width)) - 1;
    if (value < 0 || value > limit)
        throw EKova_Block_Error("value " + std::to_string(value) + " out of range for field " + FieldText(f));
    const int start = f.Offset + index * f.Width;
    for (int i = 0; i < f.Width; ++i) {
        const int shift = 8 * (f.Order == TWire_Order::LittleEndian ? i : f.Width - 1 - i);
        m_block[start + i] = char((value >> shift) & 0xFF);
    }
}

void TWire_Writer::SetBit(const TWire_Field& f, int bit, bool on, int index)
{
    Check(f, index);
    // The other bits are read back and kept. Setting a bit beyond the field's width makes Put
    // throw, for example bit 8 of a one-byte field, as 256 exceeds 255.
    const int64_t old = TWire_Reader(m_block).Get(f, index);
    const int64_t mask = int64_t(1) << bit;
    Put(f, on ? (old | mask) : (old & ~mask), index);
}

void TWire_Writer::PutText(const TWire_Field& f, const QByteArray& text)
{
    PutBytes(f, text.left(f.Size()));
}

void TWire_Writer::PutBytes(const TWire_Field& f, const QByteArray& bytes)
{
    CheckField(f, 0, m_block.size());
    // Shorter input is padded with zeros, so nothing of an earlier, longer text remains.
    for (int i = 0; i < f.Size(); ++i)
        m_block[f.Offset + i] = i < bytes.size() ? bytes[i] : '\0';
}

QByteArray DescribeWireBlock(TWire_Table table, QByteArrayView block)
{
    TWire_Reader r(block);
    QByteArray out;
    for (const TWire_Field& f : table) {
        out += f.Name;
        out += " @" + QByteArray::number(f.Offset) + " = ";
        // A field past the end is reported and skipped, since reading it would throw and lose the
        // rest of the listing.
        if (f.End() > block.size()) {
            out += "<missing>\n";
            continue;
        }
        if (f.Order == TWire_Order::Text) {
            out += '"' + r.Text(f) + '"';
        } else {
            QByteArrayList values;
            for (int i = 0; i < f.Count; ++i)
                values += QByteArray::number(r.Get(f, i));
            out += f.Count == 1 ? values.first() : "[" + values.join(',') + "]";
        }
        out += '\n';
    }
    return out;
}

std::string CheckWireTable(TWire_Table table, int blockSize)
{
    std::vector<const TWire_Field*> sorted;
    for (const TWire_Field& f : table) {
        if (f.Offset < 0 || f.Count < 1 || f.Width < 1 || f.End() > blockSize)
            return "field " + FieldText(f) + " lies outside the block of " + std::to_string(blockSize) + " bytes";
        if (f.Order != TWire_Order::Text && f.Width > 4)
            return "field " + FieldText(f) + " is too wide for a number";
        sorted.push_back(&f);
    }
    // Once sorted by offset, comparing neighbours is enough to find an overlap. A field at 4 that
    // ends at 8 may be followed by one at 8, but not at 7.
    std::sort(sorted.begin(), sorted.end(),
              [](const TWire_Field* a, const TWire_Field* b) { return a->Offset < b->Offset; });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->Offset < sorted[i - 1]->End())
            return "fields " + FieldText(*sorted[i - 1]) + " and " + FieldText(*sorted[i]) + " overlap";
    return {};
}
