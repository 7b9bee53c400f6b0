/*
 * Reads and writes the fields of a binary block as TField entries describe them. TFieldReader and
 * TFieldWriter form the tolerant layer, which answers a field that does not fit with zeros, an
 * empty result or false. TWire_Reader and TWire_Writer form the strict layer: they check the field
 * first, throw EField_Error when it does not fit, and then hand the work to the tolerant classes.
 * Two further functions take a whole table, one to print a block and one to test the table itself.
 */
#include "wire/Field_Table.h"

#include <algorithm>
#include <vector>

// Case counts, and the first match wins. The answer points at the table's own entry, not at a
// copy, and is null when no name matches.
const TField* FindField(TFieldTable table, const char* name)
{
    for (const TField& f : table)
        if (std::strcmp(f.Name, name) == 0)
            return &f;
    return nullptr;
}

// ---- Reader -------------------------------------------------------------------------------

double TFieldReader::Real(const TField& f)
{
    const int at = FieldElementStart(f, 0, m_size, m_base);
    if (at < 0 || f.Kind() != TFieldKind::Real) {
        m_malformed = true;
        return 0.0;
    }
    // Takes 8 bytes whatever f.Width says; CheckFieldTable accepts a Real field only with a width
    // of 8.
    const uint64_t bits = LoadFieldNumber(m_data + at, 8, TFieldOrder::LittleEndian);
    double v;
    // Takes over the bit pattern; assigning bits to v would convert the integer's value instead.
    std::memcpy(&v, &bits, 8);
    return v;
}

bool TFieldReader::Copy(const TField& f, char* out)
{
    const char* p = At(f);
    if (!p) {
        // out is filled on failure too, so the caller never sees old contents. qMax keeps a
        // negative size from turning into a huge unsigned count.
        std::memset(out, 0, size_t(qMax(0, f.Size())));
        return false;
    }
    std::memcpy(out, p, size_t(f.Size()));
    return true;
}

QByteArrayView TFieldReader::View(const TField& f)
{
    const char* p = At(f);
    // The view copies nothing, so it is good only while the bytes it points to live.
    return p ? QByteArrayView(p, f.Size()) : QByteArrayView();
}

QByteArray TFieldReader::Text(const TField& f)
{
    const QByteArrayView v = View(f);
    if (v.isEmpty())
        return QByteArray();
    // The first byte holds the length, limited here to the characters the field has room for: a
    // length byte of 200 in a 16-byte field gives 15 characters.
    if (f.Kind() == TFieldKind::ShortText)
        return v.sliced(1, qMin<qsizetype>(uint8_t(v[0]), v.size() - 1)).toByteArray();
    // Other kinds end at the first zero byte, or fill the whole field when there is none.
    const qsizetype nul = v.indexOf('\0');
    return (nul >= 0 ? v.first(nul) : v).toByteArray();
}

int TFieldReader::TailStart(const TField& f)
{
    // Added in 64 bits so that base plus offset cannot overflow. A start equal to m_size is
    // accepted and means an empty tail.
    const qint64 start = qint64(m_base) + f.Offset;
    if (start < 0 || start > m_size) {
        m_malformed = true;
        return m_size;
    }
    return int(start);
}

// ---- Writer -------------------------------------------------------------------------------

bool TFieldWriter::Fail(const TField& f)
{
    // Only the first failing field is remembered; later failures must not hide it. The constant
    // false lets callers fail and return in one statement.
    if (!m_failed)
        m_failedField = &f;
    m_failed = true;
    return false;
}

bool TFieldWriter::Put(const TField& f, uint64_t value, int index)
{
    const int at = FieldElementStart(f, index, m_size, m_base);
    if (at < 0 || !f.IsNumber())
        return Fail(f);
    // A value too large is refused, not cut: with a width of 1, 255 passes and 256 fails. The
    // width is tested first because shifting a 64-bit value by 64 bits is undefined.
    if (f.Width < 8 && (value >> (8 * f.Width)) != 0)
        return Fail(f);
    StoreFieldNumber(m_out + at, f.Width, f.Order, value);
    return true;
}

bool TFieldWriter::PutReal(const TField& f, double value)
{
    const int at = FieldElementStart(f, 0, m_size, m_base);
    if (at < 0 || f.Kind() != TFieldKind::Real)
        return Fail(f);
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    StoreFieldNumber(m_out + at, 8, TFieldOrder::LittleEndian, bits);
    return true;
}

bool TFieldWriter::PutBytes(const TField& f, const char* bytes, int count)
{
    const int at = FieldElementStart(f, 0, m_size, m_base);
    // The whole field must fit, since every byte of it is written, whatever count is.
    if (at < 0 || f.Size() > m_size - at)
        return Fail(f);
    // Longer input is cut at the field's end and a negative count is taken as 0. The rest is then
    // zeroed, so no earlier contents remain in the field.
    const int n = qBound(0, count, f.Size());
    if (n > 0)
        std::memcpy(m_out + at, bytes, size_t(n));
    std::memset(m_out + at + n, 0, size_t(f.Size() - n));
    return true;
}

bool TFieldWriter::PutText(const TField& f, QByteArrayView text)
{
    if (f.Kind() != TFieldKind::ShortText)
        return PutBytes(f, text.data(), int(qMin<qsizetype>(text.size(), f.Size())));
    // The length byte takes one place, so a 16-byte field holds at most 15 characters.
    const int n = int(qMin<qsizetype>(text.size(), f.Width - 1));
    // Zeroed because PutShortRaw writes every place of the field, also those after the text. The
    // width test must stay ahead of the copy, as n can reach f.Width - 1.
    char chars[256] = {};
    if (f.Width > int(sizeof chars) + 1)
        return Fail(f);
    if (n > 0)
        std::memcpy(chars, text.data(), size_t(n));
    return PutShortRaw(f, uint8_t(n), chars, f.Width - 1);
}

bool TFieldWriter::PutShortRaw(const TField& f, uint8_t length, const char* chars, int count)
{
    const int at = FieldElementStart(f, 0, m_size, m_base);
    // count must match exactly, because the copy fills every place after the length byte.
    if (at < 0 || f.Kind() != TFieldKind::ShortText || count != f.Width - 1)
        return Fail(f);
    m_out[at] = char(length);
    std::memcpy(m_out + at + 1, chars, size_t(count));
    return true;
}

// ---- Strict front end ---------------------------------------------------------------------

namespace {

std::string FieldText(const TField& f)
{
    return std::string(f.Name) + " (byte " + std::to_string(f.Offset) + ")";
}

// Raises the error that tells why element Index of F cannot be used in a
// block of Size bytes.
[[noreturn]] void ThrowFieldError(const TField& f, int index, qsizetype size)
{
    if (index < 0 || index >= f.Count)
        throw EField_Error("element " + std::to_string(index) + " outside field " + FieldText(f));
    // Worked out in 64 bits, as index times width could exceed an int. Offset 10, width 4 and
    // index 2 need a block of 22 bytes.
    if (f.Offset < 0 || qint64(f.Offset) + qint64(index) * f.Width + f.Width > size)
        throw EField_Error("block of " + std::to_string(size) + " bytes too short for field " + FieldText(f));
    throw EField_Error("field " + FieldText(f) + " is no number");
}

void CheckNumber(const TField& f, int index, qsizetype size)
{
    // The size is capped before it becomes an int; a plain cast of a larger one could turn
    // negative.
    if (FieldElementStart(f, index, int(qMin<qsizetype>(size, INT_MAX)), 0) < 0 || !f.IsNumber())
        ThrowFieldError(f, index, size);
}

void CheckWhole(const TField& f, qsizetype size)
{
    // Asks for all f.Size() bytes, not one element, because texts and byte fields are used in one
    // piece.
    if (FieldElementStart(f, 0, int(qMin<qsizetype>(size, INT_MAX)), 0) < 0 || f.Size() > size - f.Offset)
        ThrowFieldError(f, 0, size);
}

} // namespace

uint32_t TWire_Reader::Get(const TField& f, int index) const
{
    // Throws before the reader is made, so its malformed mark need not be looked at afterwards.
    CheckNumber(f, index, m_block.size());
    return TFieldReader(m_block).Number(f, index);
}

QByteArray TWire_Reader::Text(const TField& f) const
{
    CheckWhole(f, m_block.size());
    return TFieldReader(m_block).Text(f);
}

QByteArray TWire_Reader::Bytes(const TField& f) const
{
    CheckWhole(f, m_block.size());
    return TFieldReader(m_block).View(f).toByteArray();
}

void TWire_Writer::Put(const TField& f, int64_t value, int index)
{
    CheckNumber(f, index, m_block.size());
    // Width 1 allows 0..255 and width 4 up to 4294967295, which is why the limit is a 64-bit
    // number.
    const int64_t limit = (int64_t(1) << (8 * f.Width)) - 1;
    if (value < 0 || value > limit)
        throw EField_Error("value " + std::to_string(value) + " out of range for field " + FieldText(f));
    TFieldWriter(m_block.data(), int(m_block.size())).Put(f, uint64_t(value), index);
}

void TWire_Writer::SetBit(const TField& f, int bit, bool on, int index)
{
    // The whole element is read, changed and written back, so its other bits keep their values.
    // Setting bit 8 of a 1-byte field gives at least 256, and Put throws.
    const int64_t old = TWire_Reader(m_block).Get(f, index);
    const int64_t mask = int64_t(1) << bit;
    Put(f, on ? (old | mask) : (old & ~mask), index);
}

void TWire_Writer::PutText(const TField& f, const QByteArray& text)
{
    PutBytes(f, text.left(f.Size()));
}

void TWire_Writer::PutBytes(const TField& f, const QByteArray& bytes)
{
    CheckWhole(f, m_block.size());
    TFieldWriter(m_block.data(), int(m_block.size())).PutBytes(f, bytes);
}

// ---- Views of a table ---------------------------------------------------------------------

QByteArray DescribeFields(TFieldTable table, QByteArrayView bytes)
{
    TFieldReader r(bytes);
    QByteArray out;
    for (const TField& f : table) {
        out += f.Name;
        out += " @" + QByteArray::number(f.Offset) + " = ";
        // A tail has no end of its own: it runs from its offset to the end of the block, and
        // counts 0 bytes when the block stops earlier.
        if (f.Kind() == TFieldKind::Tail) {
            out += QByteArray::number(qMax<qsizetype>(0, bytes.size() - f.Offset)) + " bytes\n";
            continue;
        }
        // Tested before reading, so a field cut off by a short block shows as missing and not as a
        // zero.
        if (f.End() > bytes.size()) {
            out += "<missing>\n";
            continue;
        }
        switch (f.Kind()) {
        case TFieldKind::Text:
        case TFieldKind::ShortText: out += '"' + r.Text(f) + '"'; break;
        // 17 significant digits are enough to tell any two different doubles apart.
        case TFieldKind::Real: out += QByteArray::number(r.Real(f), 'g', 17); break;
        case TFieldKind::Block: out += r.View(f).toByteArray().toHex(' '); break;
        default: {
            QByteArrayList values;
            for (int i = 0; i < f.Count; ++i)
                values += QByteArray::number(r.Number(f, i));
            out += f.Count == 1 ? values.first() : "[" + values.join(',') + "]";
        }
        }
        out += '\n';
    }
    return out;
}

std::string CheckFieldTable(TFieldTable table, int size)
{
    // Tails are not added, so the overlap test at the end does not apply to them.
    std::vector<const TField*> sorted;
    for (const TField& f : table) {
        if (f.Kind() == TFieldKind::Tail) {
            if (f.Offset < 0 || f.Offset > size)
                return "field " + FieldText(f) + " lies outside the layout of " + std::to_string(size) + " bytes";
            continue;
        }
        if (f.Offset < 0 || f.Count < 1 || f.Width < 1 || f.End() > size)
            return "field " + FieldText(f) + " lies outside the block of " + std::to_string(size) + " bytes";
        if ((f.Order == TFieldOrder::BigEndian || f.Order == TFieldOrder::LittleEndian) && f.Width > 4)
            return "field " + FieldText(f) + " is too wide for a number";
        if ((f.Order == TFieldOrder::Real && f.Width != 8) || (f.Order == TFieldOrder::ShortText && f.Width > 256))
            return "field " + FieldText(f) + " has a width its form cannot hold";
        // A negative Fixed skips this test. Width < 4 guards the shift, since moving a 32-bit
        // value by 32 bits is undefined; a 1-byte field takes fixed values up to 255.
        if (f.Fixed >= 0 && (!f.IsNumber() || (f.Width < 4 && (uint32_t(f.Fixed) >> (8 * f.Width)) != 0)))
            return "field " + FieldText(f) + " cannot hold its fixed value";
        sorted.push_back(&f);
    }
    std::sort(sorted.begin(), sorted.end(), [](const TField* a, const TField* b) { return a->Offset < b->Offset; });
    // Neighbours are enough once sorted: a field that reaches past a later one also reaches into
    // the one right after it. A field ending at 8 and the next starting at 8 do not overlap.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->Offset < sorted[i - 1]->End())
            return "fields " + FieldText(*sorted[i - 1]) + " and " + FieldText(*sorted[i]) + " overlap";
    return {};
}
