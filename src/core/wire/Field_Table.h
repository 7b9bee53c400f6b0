#pragma once
// One description for every binary layout of the program: the frames of the
// unit protocol, the records inside them, the configuration blocks of the
// cards and the records of the stores' files.
//
// A layout is a table of TField rows (name, offset, element width, element
// count, encoding, use). Encoding and decoding both walk the table through
// the one walker below (TFieldReader / TFieldWriter), so the bytes and the
// readers cannot drift apart, and debug dumps and checks read the same rows.
//
// The walker is bounds-checked: a field that lies outside the bytes reads as
// zero (or as nothing) and marks the reader malformed; a value that does not
// fit its field is not written and marks the writer failed. Neither ever
// touches memory outside the bytes it was given, and neither allocates for
// numbers, so the receive path can use it per datagram.
//
// TWire_Reader and TWire_Writer are the strict front end for blocks that
// must be whole: they raise EField_Error naming the field instead.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

// How a field's bytes are laid out: numbers by byte order; texts and reals
// by their form.
enum class TFieldOrder : uint8_t {
    Byte,         // 8-bit elements, or a block of bytes taken as they are
    BigEndian,    // multi-byte numbers, high byte first
    LittleEndian, // multi-byte numbers, low byte first
    Text,         // NUL-padded 8-bit text of Width bytes
    ShortText,    // a length byte and Width - 1 characters of 8-bit text
    Real          // an 8-byte IEEE double, low byte first
};

enum class TFieldUse : uint8_t {
    Both,         // written by the encoder and read by the decoder
    ReceivedOnly  // read on receipt, sent as zero
};

// What the walker does with a field, following from its row.
enum class TFieldKind : uint8_t { Number, Block, Text, ShortText, Real, Tail };

struct TField {
    const char* Name;
    int Offset;         // from the first byte of the layout
    int Width;          // bytes of one element (whole size for texts and
                        // blocks); 0 for data of its own length from Offset
    int Count = 1;      // elements lying back to back
    TFieldOrder Order = TFieldOrder::Byte;
    TFieldUse Use = TFieldUse::Both;
    int32_t Fixed = -1; // the constant a sender always writes here, or -1

    constexpr int Size() const { return Width * Count; }
    constexpr int End() const { return Offset + Size(); }
    constexpr TFieldKind Kind() const
    {
        if (Width == 0)
            return TFieldKind::Tail;
        switch (Order) {
        case TFieldOrder::Text: return TFieldKind::Text;
        case TFieldOrder::ShortText: return TFieldKind::ShortText;
        case TFieldOrder::Real: return TFieldKind::Real;
        default: return Width > 4 ? TFieldKind::Block : TFieldKind::Number;
        }
    }
    // Whether elements can be taken as numbers (also a text of up to four
    // bytes, read high byte first).
    constexpr bool IsNumber() const
    {
        return Width >= 1 && Width <= 4 && Order != TFieldOrder::ShortText && Order != TFieldOrder::Real;
    }
};

using TFieldTable = std::span<const TField>;

// ---- Rows -----------------------------------------------------------------------------

namespace FieldRow {
constexpr TField Num(const char* name, int offset, int width, TFieldOrder order = TFieldOrder::BigEndian,
    int count = 1)
{
    return TField { name, offset, width, count, width == 1 ? TFieldOrder::Byte : order };
}
// A number a sender always writes with the same value.
constexpr TField Fixed(const char* name, int offset, int width, int32_t value)
{
    return TField { name, offset, width, 1, TFieldOrder::BigEndian, TFieldUse::Both, value };
}
constexpr TField Block(const char* name, int offset, int width)
{
    return TField { name, offset, width, 1, TFieldOrder::Byte };
}
constexpr TField Text(const char* name, int offset, int width)
{
    return TField { name, offset, width, 1, TFieldOrder::Text };
}
// A short text of Capacity characters (Capacity + 1 bytes).
constexpr TField ShortText(const char* name, int offset, int capacity)
{
    return TField { name, offset, capacity + 1, 1, TFieldOrder::ShortText };
}
constexpr TField Real(const char* name, int offset)
{
    return TField { name, offset, 8, 1, TFieldOrder::Real };
}
// Data of its own length from Offset on (an inner frame).
constexpr TField Tail(const char* name, int offset)
{
    return TField { name, offset, 0, 1, TFieldOrder::Byte };
}
} // namespace FieldRow

// ---- Compile-time look-ups ----------------------------------------------------------

constexpr bool FieldNameIs(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The row of that name; a missing name stops the compilation when used in a
// constant expression, and is a programming error otherwise.
template <size_t N> constexpr const TField& FieldNamed(const TField (&table)[N], const char* name)
{
    for (size_t i = 0; i < N; ++i)
        if (FieldNameIs(table[i].Name, name))
            return table[i];
    throw std::logic_error("no such field");
}
template <size_t N> constexpr int FieldOffset(const TField (&table)[N], const char* name)
{
    return FieldNamed(table, name).Offset;
}
// The row of that name, or nullptr.
const TField* FindField(TFieldTable table, const char* name);

// Whether every row follows the one before it without gap or overlap, from
// byte 0 to Size (the stored records of the files).
template <size_t N> constexpr bool FieldsAreContiguous(const TField (&table)[N], int size)
{
    int next = 0;
    for (size_t i = 0; i < N; ++i) {
        if (table[i].Offset != next)
            return false;
        next = table[i].End();
    }
    return next == size;
}

// ---- Byte-order primitives -----------------------------------------------------------

// Width (1..8) bytes at P as one unsigned number in the given order.
inline uint64_t LoadFieldNumber(const char* p, int width, TFieldOrder order)
{
    uint64_t v = 0;
    if (order == TFieldOrder::LittleEndian || order == TFieldOrder::Real) {
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | uint8_t(p[i]);
    } else {
        for (int i = 0; i < width; ++i)
            v = (v << 8) | uint8_t(p[i]);
    }
    return v;
}
inline void StoreFieldNumber(char* p, int width, TFieldOrder order, uint64_t v)
{
    const bool little = order == TFieldOrder::LittleEndian || order == TFieldOrder::Real;
    for (int i = 0; i < width; ++i)
        p[little ? i : width - 1 - i] = char((v >> (8 * i)) & 0xFF);
}

// Where element Index of F starts in bytes of Size, or -1 when any of it
// lies outside. Offsets count from Base.
inline int FieldElementStart(const TField& f, int index, int size, int base = 0)
{
    if (index < 0 || index >= f.Count || f.Offset < 0 || f.Width < 0)
        return -1;
    const qint64 start = qint64(base) + f.Offset + qint64(index) * f.Width;
    if (start < 0 || start + f.Width > size)
        return -1;
    return int(start);
}

// ---- The walker -------------------------------------------------------------------------

// Reads fields of a layout that starts at Base within Size bytes.
class TFieldReader {
public:
    TFieldReader() = default;
    TFieldReader(const char* data, int size, int base = 0) : m_data(data), m_size(size < 0 ? 0 : size), m_base(base) { }
    explicit TFieldReader(QByteArrayView bytes) : TFieldReader(bytes.data(), int(bytes.size())) { }

    bool Malformed() const { return m_malformed; }
    int Size() const { return m_size; }
    int Base() const { return m_base; }
    // Whether element Index of the field lies inside the bytes.
    bool Has(const TField& f, int index = 0) const { return FieldElementStart(f, index, m_size, m_base) >= 0; }

    // Element Index as an unsigned number in the field's order (0 when
    // outside, or when the field is no number).
    uint32_t Number(const TField& f, int index = 0)
    {
        const int at = FieldElementStart(f, index, m_size, m_base);
        if (at < 0 || !f.IsNumber()) {
            m_malformed = true;
            return 0;
        }
        return uint32_t(LoadFieldNumber(m_data + at, f.Width, f.Order));
    }
    bool Bit(const TField& f, int bit, int index = 0) { return (Number(f, index) >> bit) & 1u; }
    double Real(const TField& f);
    // The field's bytes (nullptr when outside).
    const char* At(const TField& f)
    {
        const int at = FieldElementStart(f, 0, m_size, m_base);
        if (at < 0 || f.Size() > m_size - at) {
            m_malformed = true;
            return nullptr;
        }
        return m_data + at;
    }
    // Copies the field's bytes; zero-fills Out and marks when outside.
    bool Copy(const TField& f, char* out);
    // The field's bytes as they are; empty when outside.
    QByteArrayView View(const TField& f);
    // A Text field up to its first NUL; a ShortText field as long as its
    // length byte says (at most its capacity).
    QByteArray Text(const TField& f);
    // Where a Tail field begins (Size when outside).
    int TailStart(const TField& f);

private:
    const char* m_data = nullptr;
    int m_size = 0;
    int m_base = 0;
    bool m_malformed = false;
};

// Writes fields into Size bytes that the caller owns.
class TFieldWriter {
public:
    TFieldWriter(char* out, int size, int base = 0) : m_out(out), m_size(size < 0 ? 0 : size), m_base(base) { }

    bool Failed() const { return m_failed; }
    // The first field that could not be written, or nullptr.
    const TField* FailedField() const { return m_failedField; }

    // False (nothing written) when the element lies outside or the value
    // does not fit the element width.
    bool Put(const TField& f, uint64_t value, int index = 0);
    bool PutReal(const TField& f, double value);
    // Exactly the field's size: cut, or zero-padded.
    bool PutBytes(const TField& f, const char* bytes, int count);
    bool PutBytes(const TField& f, QByteArrayView bytes) { return PutBytes(f, bytes.data(), int(bytes.size())); }
    // A Text field: cut to its width, NUL-padded. A ShortText field: the
    // length byte and the text cut to its capacity, zero-padded.
    bool PutText(const TField& f, QByteArrayView text);
    // A ShortText field as stored: the length byte as given and every
    // character byte, also those behind the text.
    bool PutShortRaw(const TField& f, uint8_t length, const char* chars, int count);

private:
    bool Fail(const TField& f);
    char* m_out;
    int m_size;
    int m_base;
    bool m_failed = false;
    const TField* m_failedField = nullptr;
};

// ---- Strict front end -------------------------------------------------------------------

// A malformed block, or a record value that does not fit its field.
class EField_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWire_Reader {
public:
    explicit TWire_Reader(QByteArrayView block) : m_block(block) { }

    // Element Index of the field as an unsigned number in the field's order.
    uint32_t Get(const TField& f, int index = 0) const;
    bool Bit(const TField& f, int bit, int index = 0) const { return (Get(f, index) >> bit) & 1u; }
    // The field's bytes up to the first NUL.
    QByteArray Text(const TField& f) const;
    // The field's bytes as they are.
    QByteArray Bytes(const TField& f) const;

private:
    QByteArrayView m_block;
};

class TWire_Writer {
public:
    // Writes into a block of Size zero bytes.
    explicit TWire_Writer(int size) : m_block(size, '\0') { }

    // Raises EField_Error when Value does not fit the element width.
    void Put(const TField& f, int64_t value, int index = 0);
    // Sets (or clears) one bit of element Index, keeping the others.
    void SetBit(const TField& f, int bit, bool on, int index = 0);
    // The text cut to the field's width and NUL-padded.
    void PutText(const TField& f, const QByteArray& text);
    // Exactly the field's size in bytes (cut or zero-padded).
    void PutBytes(const TField& f, const QByteArray& bytes);

    const QByteArray& Block() const { return m_block; }

private:
    QByteArray m_block;
};

// ---- Views of a table ---------------------------------------------------------------------

// One line per field: "Name @offset = value" (texts quoted, arrays as
// lists). Fields that lie outside the bytes are reported as "<missing>".
QByteArray DescribeFields(TFieldTable table, QByteArrayView bytes);

// The first problem of a table against a layout size: a field outside it,
// an element width its order cannot hold, or two fields that overlap. Empty
// when the table is sound.
std::string CheckFieldTable(TFieldTable table, int size);
