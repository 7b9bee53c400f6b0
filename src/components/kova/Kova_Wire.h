#pragma once
// Field tables and bounds-checked access for the fixed-size configuration
// blocks of the Kova rack.
//
// Every block layout is a table of TWire_Field rows (name, offset, element
// width, element count, byte order). The decoders and encoders of
// Kova_Records read and write the block only through TWire_Reader and
// TWire_Writer, which check every access against the block and the field
// and raise EKova_Block_Error with the field's name instead of touching
// memory outside the block. The same tables serve the debug dump
// (DescribeWireBlock).
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A malformed block, or a record value that does not fit its wire field.
class EKova_Block_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TWire_Order : uint8_t {
    Byte,         // 8-bit elements
    BigEndian,    // multi-byte numbers, high byte first
    LittleEndian, // multi-byte numbers, low byte first
    Text          // NUL-padded 8-bit text
};

enum class TWire_Use : uint8_t {
    Both,         // written by the encoder and read by the decoder
    ReceivedOnly  // read on receipt, sent as zero
};

struct TWire_Field {
    const char* Name;
    int Offset;
    int Width;          // bytes of one element (the text length for Text)
    int Count = 1;      // elements lying back to back
    TWire_Order Order = TWire_Order::Byte;
    TWire_Use Use = TWire_Use::Both;

    constexpr int Size() const { return Width * Count; }
    constexpr int End() const { return Offset + Size(); }
};

using TWire_Table = std::span<const TWire_Field>;

class TWire_Reader {
public:
    explicit TWire_Reader(QByteArrayView block) : m_block(block) {}

    // Element Index of the field as an unsigned number in the field's order.
    uint32_t Get(const TWire_Field& f, int index = 0) const;
    // Bit of element Index.
    bool Bit(const TWire_Field& f, int bit, int index = 0) const;
    // The field's bytes up to the first NUL.
    QByteArray Text(const TWire_Field& f) const;
    // The field's bytes as they are.
    QByteArray Bytes(const TWire_Field& f) const;

private:
    void Check(const TWire_Field& f, int index) const;
    QByteArrayView m_block;
};

class TWire_Writer {
public:
    // Writes into a block of Size zero bytes.
    explicit TWire_Writer(int size) : m_block(size, '\0') {}

    // Raises EKova_Block_Error when Value does not fit the element width.
    void Put(const TWire_Field& f, int64_t value, int index = 0);
    // Sets (or clears) one bit of element Index, keeping the others.
    void SetBit(const TWire_Field& f, int bit, bool on, int index = 0);
    // The text cut to the field's width and NUL-padded.
    void PutText(const TWire_Field& f, const QByteArray& text);
    // Exactly the field's size in bytes (cut or zero-padded).
    void PutBytes(const TWire_Field& f, const QByteArray& bytes);

    const QByteArray& Block() const { return m_block; }

private:
    void Check(const TWire_Field& f, int index) const;
    QByteArray m_block;
};

// One line per field: "Name @offset = value" (texts quoted, arrays as
// lists). Fields that lie outside the block are reported as "<missing>".
QByteArray DescribeWireBlock(TWire_Table table, QByteArrayView block);

// The first problem of a table against a block size: a field outside the
// block, an element width the order cannot hold, or two fields that
// overlap. Empty when the table is sound.
std::string CheckWireTable(TWire_Table table, int blockSize);
