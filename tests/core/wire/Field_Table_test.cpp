// The shared field tables and their walker: byte order per field, the
// bounds checks that report "malformed" instead of reading or writing
// outside the bytes, short texts and reals as the record files keep them,
// and the table checks.
#include "wire/Field_Table.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace FieldRow;
using O = TFieldOrder;

// Turns spaced hex into raw bytes, so "0a 0b" becomes the two bytes 0A and 0B; expected values can
// then be laid out the way toHex(' ') prints them.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// Exactly Size bytes on the heap, so a read or write past them is caught by
// the address sanitizer.
struct ExactBytes {
    explicit ExactBytes(const QByteArray& bytes) : Size(int(bytes.size())), Data(new char[size_t(Size)])
    {
        std::memcpy(Data.get(), bytes.constData(), size_t(Size));
    }
    QByteArray Bytes() const { return QByteArray(Data.get(), Size); }
    // Must stay declared before Data: members are initialised in declaration order, and the
    // allocation for Data already reads Size.
    int Size;
    std::unique_ptr<char[]> Data;
};

// Each row writes one value into six zero bytes, compares all six, and reads the value back
// through the same field. Comparing the whole buffer also catches a write that touches a
// neighbouring byte.
TEST(FieldTable, NumbersTakeTheOrderOfTheirField)
{
    struct Row {
        TField Field;
        uint32_t Value;
        const char* Hex; // six bytes after writing into zeros
    };
    const Row rows[] = {
        { Num("BE16", 1, 2), 0x0102, "00 01 02 00 00 00" },
        { Num("LE16", 1, 2, O::LittleEndian), 0x0102, "00 02 01 00 00 00" },
        { Num("BE32", 2, 4), 0x0A0B0C0D, "00 00 0a 0b 0c 0d" },
        { Num("LE32", 2, 4, O::LittleEndian), 0x0A0B0C0D, "00 00 0d 0c 0b 0a" },
        { Num("BE24", 0, 3), 0x123456, "12 34 56 00 00 00" },
        { Num("Byte", 5, 1, O::LittleEndian), 0xFE, "00 00 00 00 00 fe" },
        { { "Array", 0, 2, 3, O::LittleEndian }, 0xBEEF, "00 00 00 00 ef be" }, // element 2
    };
    for (const Row& row : rows) {
        ExactBytes out(QByteArray(6, '\0'));
        TFieldWriter w(out.Data.get(), out.Size);
        // Uses the last element of the field. For the array row that is index 2, so the value
        // lands at 0 + 2 * 2 = byte 4; the single numbers use index 0.
        const int index = row.Field.Count - 1;
        ASSERT_TRUE(w.Put(row.Field, row.Value, index)) << row.Field.Name;
        EXPECT_EQ(out.Bytes().toHex(' '), H(row.Hex).toHex(' ')) << row.Field.Name;
        TFieldReader r(out.Data.get(), out.Size);
        EXPECT_EQ(r.Number(row.Field, index), row.Value) << row.Field.Name;
        EXPECT_FALSE(r.Malformed()) << row.Field.Name;
    }
}

TEST(FieldTable, ReadsOutsideTheBytesAreMalformedAndZero)
{
    ExactBytes bytes(H("01 02 03 04 05 06"));
    struct Row {
        const char* Why;
        TField Field;
        int Index;
        int Base;
    };
    // The base is added to the field's offset: 2 + 3 = 5, and two bytes from there would need byte
    // 6, one past the last. In the last row the sum of base and offset no longer fits a 32-bit int
    // and would wrap to a negative position, so the bounds check must survive that too.
    const Row rows[] = {
        { "starts behind the end", Num("A", 6, 1), 0, 0 },
        { "ends behind the end", Num("A", 4, 4), 0, 0 },
        { "element behind the count", { "A", 0, 1, 2 }, 2, 0 },
        { "negative element", { "A", 0, 1, 2 }, -1, 0 },
        { "negative offset", Num("A", -1, 1), 0, 0 },
        { "base moves it out", Num("A", 2, 2), 0, 3 },
        { "base before the bytes", Num("A", 0, 2), 0, -1 },
        { "huge offset", Num("A", 0x7FFFFFF0, 4), 0, 0x7FFFFFF0 },
    };
    for (const Row& row : rows) {
        // A new reader for each row, so that the malformed state left by one row cannot satisfy
        // the check of the next.
        TFieldReader r(bytes.Data.get(), bytes.Size, row.Base);
        EXPECT_EQ(r.Number(row.Field, row.Index), 0u) << row.Why;
        EXPECT_TRUE(r.Malformed()) << row.Why;
        EXPECT_FALSE(r.Has(row.Field, row.Index)) << row.Why;
    }
    // Blocks and texts: nothing is handed out, copies are zero-filled.
    TFieldReader r(bytes.Data.get(), bytes.Size);
    // One past the limit: offset 1 plus 6 bytes ends at 7, and only 6 exist.
    EXPECT_EQ(r.At(Block("Tail6", 1, 6)), nullptr);
    EXPECT_TRUE(r.View(Text("T", 3, 4)).isEmpty());
    // The length byte at 5 is still inside, but the three text bytes after it are not. The whole
    // field has to fit, whatever the length byte says.
    EXPECT_TRUE(r.Text(ShortText("S", 5, 3)).isEmpty());
    // Filled with nines first, so the comparison with zeros proves that a failed Copy clears the
    // whole target.
    char copy[6] = { 9, 9, 9, 9, 9, 9 };
    EXPECT_FALSE(r.Copy(Block("B", 2, 6), copy));
    EXPECT_EQ(QByteArray(copy, 6), QByteArray(6, '\0'));
    EXPECT_EQ(r.Real(Real("R", 0)), 0.0);
    EXPECT_TRUE(r.Malformed());
    // Needs its own reader because r is malformed by now. The five bytes lie inside the data, so
    // here only the width can raise the error.
    TFieldReader block(bytes.Data.get(), bytes.Size);
    EXPECT_EQ(block.Number(Block("Wide", 0, 5)), 0u); // inside, but no number
    EXPECT_TRUE(block.Malformed());
}

TEST(FieldTable, WritesThatDoNotFitChangeNothing)
{
    struct Row {
        const char* Why;
        TField Field;
        uint64_t Value;
    };
    const Row rows[] = {
        { "value too large for one byte", Num("A", 0, 1), 256 },
        { "value too large for two bytes", Num("A", 0, 2), 0x10000 },
        { "value too large for four bytes", Num("A", 0, 4), 0x100000000ull },
        { "behind the end", Num("A", 3, 2), 1 },
    };
    // The AA filling makes a partial write visible: a refused Put must leave all four bytes as
    // they were.
    for (const Row& row : rows) {
        ExactBytes out(H("aa aa aa aa"));
        TFieldWriter w(out.Data.get(), out.Size);
        EXPECT_FALSE(w.Put(row.Field, row.Value)) << row.Why;
        EXPECT_TRUE(w.Failed()) << row.Why;
        // Compares addresses, not contents: the writer reports the caller's own field object, so a
        // field must still exist when FailedField() is looked at.
        EXPECT_EQ(w.FailedField(), &row.Field) << row.Why;
        EXPECT_EQ(out.Bytes(), H("aa aa aa aa")) << row.Why;
    }
    ExactBytes out(H("aa aa aa aa"));
    TFieldWriter w(out.Data.get(), out.Size);
    // What counts is the room the field claims, not the length of the data: eight bytes from
    // offset 1 do not fit into four, even though "xyz" alone would.
    EXPECT_FALSE(w.PutBytes(Block("B", 1, 8), "xyz", 3));
    EXPECT_FALSE(w.PutText(ShortText("S", 2, 4), "abc"));
    EXPECT_FALSE(w.PutReal(Num("N", 0, 4), 1.0)); // no real field
    EXPECT_EQ(out.Bytes(), H("aa aa aa aa"));
}

TEST(FieldTable, TextsAndBlocksAreCutAndPadded)
{
    // Starting from 0x55 instead of zero shows that the padding is really written and not just
    // left over.
    ExactBytes out(QByteArray(12, char(0x55)));
    TFieldWriter w(out.Data.get(), out.Size);
    ASSERT_TRUE(w.PutText(Text("T", 0, 4), "abcdef"));     // cut, no NUL
    ASSERT_TRUE(w.PutBytes(Block("B", 4, 3), "x", 1));      // zero-padded
    ASSERT_TRUE(w.PutText(ShortText("S", 7, 4), "hello!")); // length byte, cut to four
    EXPECT_EQ(out.Bytes().toHex(' '), H("61 62 63 64 78 00 00 04 68 65 6c 6c").toHex(' '));
    TFieldReader r(out.Data.get(), out.Size);
    EXPECT_EQ(r.Text(Text("T", 0, 4)), "abcd");
    // Reads the block written above, 78 00 00, as text: the zero padding is not part of the
    // result.
    EXPECT_EQ(r.Text(Text("T", 4, 3)), "x");
    EXPECT_EQ(r.Text(ShortText("S", 7, 4)), "hell");

    // A damaged length byte above the capacity reads as the whole field.
    ExactBytes damaged(H("ff 41 42 43"));
    TFieldReader d(damaged.Data.get(), damaged.Size);
    EXPECT_EQ(d.Text(ShortText("S", 0, 3)), "ABC");
    EXPECT_FALSE(d.Malformed());
}

TEST(FieldTable, RealsAreStoredLowByteFirst)
{
    // 45352.5 as an IEEE double is 40 e6 25 10 00 00 00 00.
    ExactBytes out(QByteArray(9, '\0'));
    // Offset 1 puts the eight bytes at 1 to 8, unaligned, and leaves byte 0 at zero. The value is
    // exact in binary, so plain equality holds after reading back.
    TFieldWriter w(out.Data.get(), out.Size);
    ASSERT_TRUE(w.PutReal(Real("Date", 1), 45352.5));
    EXPECT_EQ(out.Bytes().toHex(' '), H("00 00 00 00 00 10 25 e6 40").toHex(' '));
    TFieldReader r(out.Data.get(), out.Size);
    EXPECT_EQ(r.Real(Real("Date", 1)), 45352.5);
}

TEST(FieldTable, TablesAreCheckedAndLookedUpByName)
{
    // The real takes bytes 0 to 7, the short text its length byte plus ten at 8 to 18, and the
    // number 19 to 22, which makes 23 bytes without a gap. With a size of 24 the last byte would
    // belong to no field, so that check has to fail.
    constexpr TField record[] = { Real("When", 0), ShortText("Who", 8, 10), Num("Code", 19, 4, O::LittleEndian) };
    static_assert(FieldsAreContiguous(record, 23));
    static_assert(!FieldsAreContiguous(record, 24));
    static_assert(FieldOffset(record, "Code") == 19);
    EXPECT_EQ(CheckFieldTable(record, 23), "");
    // The result points into the table itself, so it is valid only as long as the table is.
    EXPECT_EQ(FindField(record, "Who"), &record[1]);
    EXPECT_EQ(FindField(record, "Nobody"), nullptr);

    struct Row {
        std::vector<TField> Table;
        int Size;
        const char* Problem;
    };
    // Each table breaks one rule: two fields share byte 1, a field ends at 5 of 4, a number has
    // eight bytes, 300 does not fit one byte, a real has four bytes instead of eight, and a tail
    // starts behind the end. The message is searched for a key phrase only; an empty message means
    // a good table.
    const Row rows[] = {
        { { Num("A", 0, 2), Num("B", 1, 1) }, 4, "overlap" },
        { { Num("A", 3, 2) }, 4, "outside" },
        { { { "A", 0, 8, 1, O::BigEndian } }, 8, "too wide" },
        { { Fixed("A", 0, 1, 300) }, 4, "fixed value" },
        { { { "A", 0, 4, 1, O::Real } }, 4, "width" },
        { { Tail("A", 5) }, 4, "outside" },
    };
    for (const Row& row : rows)
        EXPECT_NE(CheckFieldTable(row.Table, row.Size).find(row.Problem), std::string::npos) << row.Problem;
}

TEST(FieldTable, StrictReaderNamesTheField)
{
    const TField f = Num("Beyond", 8, 4);
    try {
        // Four bytes from offset 8 need 12 bytes and only 10 are there. This reader throws at once
        // instead of keeping a malformed state, and the message must carry the field's name and
        // offset.
        TWire_Reader(QByteArray(10, '\0')).Get(f);
        FAIL() << "no error";
    } catch (const EField_Error& e) {
        EXPECT_NE(std::string(e.what()).find("Beyond (byte 8)"), std::string::npos) << e.what();
    }
    TWire_Writer w(4);
    EXPECT_THROW(w.Put(Num("Small", 0, 1), 256), EField_Error);
    // A negative value is refused as well, not cut down to FF. Neither failed Put may leave a
    // trace in the block.
    EXPECT_THROW(w.Put(Num("Small", 0, 1), -1), EField_Error);
    EXPECT_EQ(w.Block(), QByteArray(4, '\0'));
}

TEST(FieldTable, DescribeShowsEveryKind)
{
    constexpr TField table[] = {
        Num("Code", 0, 2), Text("Name", 2, 4), ShortText("Short", 6, 3), Block("Raw", 10, 5), Tail("Rest", 15),
        Num("Missing", 30, 1),
    };
    // These are 17 bytes: 01 02 gives 258, the length byte 02 limits the short text to "xy"
    // although 7a follows, and the tail gets the 17 - 15 = 2 bytes left. The field at 30 is shown
    // as missing, so a short record can still be described.
    const QByteArray text = DescribeFields(table, H("01 02 41 42 00 00 02 78 79 7a 01 02 03 04 05 ff ff"));
    EXPECT_EQ(text,
        "Code @0 = 258\nName @2 = \"AB\"\nShort @6 = \"xy\"\nRaw @10 = 01 02 03 04 05\nRest @15 = 2 bytes\n"
        "Missing @30 = <missing>\n");
}

} // namespace
