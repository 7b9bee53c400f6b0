// The byte layouts of Alarm.dat and log.dat records, checked against bytes
// laid out by hand at the documented offsets.
#include "Store_Fixture.h"

#include <QDateTime>

namespace {

// Overwrites as many bytes as the value has, so the buffer keeps its length and later offsets stay
// valid, provided the value ends within the buffer.
void Put(QByteArray& bytes, int offset, const QByteArray& value)
{
    bytes.replace(offset, value.size(), value);
}

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// A length byte followed by the text, with no terminator: "p1" becomes 02 70 31. One byte holds
// the length, so the text may have at most 255 bytes.
QByteArray Short(const QByteArray& text)
{
    return char(text.size()) + text;
}

} // namespace

TEST(AlarmRecordLayout, EncodesEveryFieldAtItsOffset)
{
    TAlarm_Record r;
    r.Date = 45352.5; // 1 March 2024 noon
    r.Category = cCritical;
    // A byte above 127 shows that text is stored byte for byte, without being re-encoded into a
    // longer sequence.
    r.Source_Description = QByteArray("Studio \xE9 1");
    r.SlotID = -3;
    r.LogCode = 0x4005;
    r.AlarmCleared = true;
    r.Deleted = true; // memory only: never written

    QByteArray expected(AlarmRecordSize, '\0');
    // 45352.5 as an eight-byte IEEE double, lowest byte first.
    Put(expected, 0, Hex("000000001025e640"));
    Put(expected, 8, Hex("03"));
    Put(expected, 9, Short("Studio \xE9 1"));
    // The text field takes a length byte and 100 characters, so 9 + 101 = 110 is where the slot
    // begins. The value -3 is stored in two's complement, lowest byte first.
    Put(expected, 110, Hex("fdffffff"));
    Put(expected, 114, Hex("05400000"));
    Put(expected, 118, Hex("01"));

    // Filled with a non-zero pattern so that a byte the encoder leaves untouched shows up; the
    // unused rest of a text field must be written as zeros.
    QByteArray out(AlarmRecordSize, '\x55');
    EncodeAlarmRecord(r, out.data());
    EXPECT_EQ(out.toHex(' '), expected.toHex(' '));

    TAlarm_Record back;
    // Set beforehand to prove that decoding resets the mark instead of leaving the old value in a
    // reused record.
    back.Deleted = true;
    DecodeAlarmRecord(expected.constData(), back);
    EXPECT_EQ(back.Date, 45352.5);
    EXPECT_EQ(back.Category, cCritical);
    EXPECT_EQ(back.Source_Description.Text(), QByteArray("Studio \xE9 1"));
    EXPECT_EQ(back.SlotID, -3);
    EXPECT_EQ(back.LogCode, 0x4005u);
    EXPECT_TRUE(back.AlarmCleared);
    EXPECT_FALSE(back.Deleted);
}

TEST(LogRecordLayout, EncodesEveryFieldAtItsOffset)
{
    TLog_Record r;
    r.AlarmType = 32;
    r.IPAddress = QByteArray("127.0.0.1");
    r.UnitName = QByteArray("Local Machine");
    r.Source = QByteArray("Kova Rack 7");
    r.DateTime = 45352.5;
    r.LogCategory = 1;
    r.CardID = 9;
    r.LogCode = -1;
    r.Cleared = true;
    r.Severity = 2;
    r.Description = QByteArray("Connection Lost");
    r.Details = QByteArray("details");
    r.Param1 = QByteArray("p1");
    r.Param2 = QByteArray("p22");
    r.Param3 = QByteArray("p333");
    r.Param4 = QByteArray("p4444");
    r.Deleted = true;

    // Fields follow each other without padding: the double sits at 578 and the card number at 587,
    // neither of them aligned. A multi-byte field therefore cannot be read by casting a pointer
    // into the record.
    QByteArray expected(LogRecordSize, '\0');
    Put(expected, 0, Hex("20"));
    Put(expected, 1, Short("127.0.0.1"));
    Put(expected, 66, Short("Local Machine"));
    Put(expected, 322, Short("Kova Rack 7"));
    Put(expected, 578, Hex("000000001025e640"));
    Put(expected, 586, Hex("01"));
    Put(expected, 587, Hex("09000000"));
    Put(expected, 591, Hex("ffffffff"));
    Put(expected, 595, Hex("01"));
    Put(expected, 596, Hex("02"));
    Put(expected, 597, Short("Connection Lost"));
    Put(expected, 718, Short("details"));
    // The four parameter fields are 51 bytes apart, a length byte and 50 characters each. Their
    // texts differ in length and content, so swapped fields would be noticed.
    Put(expected, 974, Short("p1"));
    Put(expected, 1025, Short("p22"));
    Put(expected, 1076, Short("p333"));
    Put(expected, 1127, Short("p4444"));

    QByteArray out(LogRecordSize, '\x55');
    EncodeLogRecord(r, out.data());
    EXPECT_EQ(out.toHex(' '), expected.toHex(' '));

    TLog_Record back;
    back.Deleted = true;
    DecodeLogRecord(expected.constData(), back);
    EXPECT_EQ(back.AlarmType, 32);
    EXPECT_EQ(back.IPAddress.Text(), "127.0.0.1");
    EXPECT_EQ(back.UnitName.Text(), "Local Machine");
    EXPECT_EQ(back.Source.Text(), "Kova Rack 7");
    EXPECT_EQ(back.DateTime, 45352.5);
    EXPECT_EQ(back.LogCategory, 1);
    EXPECT_EQ(back.CardID, 9);
    EXPECT_EQ(back.LogCode, -1);
    EXPECT_TRUE(back.IsPCSide());
    EXPECT_TRUE(back.Cleared);
    EXPECT_EQ(back.Severity, 2);
    EXPECT_EQ(back.Description.Text(), "Connection Lost");
    EXPECT_EQ(back.Details.Text(), "details");
    EXPECT_EQ(back.Param1.Text(), "p1");
    EXPECT_EQ(back.Param2.Text(), "p22");
    EXPECT_EQ(back.Param3.Text(), "p333");
    EXPECT_EQ(back.Param4.Text(), "p4444");
    EXPECT_FALSE(back.Deleted);

    // The offsets the purge reads directly.
    EXPECT_EQ(TRecordReader(expected.constData() + LogDateTimeOffset, 8).Double(), 45352.5);
    // These constants must stay equal to 578 and 591, where the bytes were placed above; otherwise
    // the purge would take dates and codes from the wrong fields.
    EXPECT_EQ(TRecordReader(expected.constData() + LogCodeOffset, 4).Int32(), -1);
}

TEST(ShortString, CutsLongTextAndKeepsBytesBehindTheTextFromFiles)
{
    TAlarm_Record r;
    r.Source_Description = QByteArray(150, 'x');
    // Assigning 150 characters keeps the first 100 and sets the length to match.
    EXPECT_EQ(r.Source_Description.Length, 100);
    EXPECT_EQ(r.Source_Description.Text(), QByteArray(100, 'x'));

    // A damaged length byte above the capacity reads as the full capacity and
    // is written back as it was read.
    QByteArray bytes(AlarmRecordSize, '\0');
    // Offset 9 is the length byte of the source description, and its text starts at 10.
    bytes[9] = char(200);
    bytes.replace(10, 100, QByteArray(100, 'y'));
    DecodeAlarmRecord(bytes.constData(), r);
    EXPECT_EQ(r.Source_Description.Text(), QByteArray(100, 'y'));
    QByteArray again(AlarmRecordSize, '\0');
    // Encoding must put 200 back, not the 100 that Text() used, so that loading and saving a file
    // leaves a damaged record as it was.
    EncodeAlarmRecord(r, again.data());
    EXPECT_EQ(again, bytes);

    // Text is compared by length and bytes.
    TShortString<10> a, b;
    a = QByteArray("abc");
    b = QByteArray("abcd");
    EXPECT_FALSE(a.SameText(b));
    // b held a longer text before. Whatever remains behind its three characters must not take part
    // in the comparison.
    b = QByteArray("abc");
    EXPECT_TRUE(a.SameText(b));
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day, so 0.75 is
// 18:00. DayNumberDayOf cuts and does not round, and a value that is not a number gives an invalid
// date instead of an arbitrary one.
TEST(DayNumbers, CountDaysFromTheEndOf1899)
{
    EXPECT_EQ(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(DateTimeToDayNumber(QDateTime(QDate(2024, 3, 1), QTime(12, 0))), 45352.5);
    EXPECT_EQ(DayNumberToDateTime(45352.75), QDateTime(QDate(2024, 3, 1), QTime(18, 0)));
    EXPECT_EQ(DayNumberDayOf(45352.99999), 45352.0);
    EXPECT_FALSE(DayNumberToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(PackedRecords, KeepTextsWithoutTheBytesBehindThem)
{
    // A byte, a short string of 5 characters, a 32-bit number.
    TPackedRecords records({{1, false}, {6, true}, {4, false}});
    // 1 byte, then 1 + 5 for the length and text, then 4 make 11.
    ASSERT_EQ(records.RecordSize(), 11);
    // The length is 2, so "AB" is the text and the three ff bytes behind it are leftovers that
    // packing drops.
    const QByteArray first = QByteArray::fromHex("07" "02" "4142" "ffffff" "01020304");
    const QByteArray damaged = QByteArray::fromHex("08" "09" "3132333435" "05060708"); // length byte 9 > 5
    records.Append(first.constData());
    records.Append(damaged.constData());
    records.AppendZero(1);
    ASSERT_EQ(records.Count(), 3);

    QByteArray out(11, '\x55');
    records.Unpack(0, out.data());
    // The leftovers come back as zeros, and the number behind them is again at its fixed offset.
    EXPECT_EQ(out.toHex(), QByteArray("0702414200000001020304"));
    records.Unpack(1, out.data());
    // With a length above the capacity, all five characters and the length byte itself are kept,
    // so this record returns unchanged.
    EXPECT_EQ(out, damaged);
    records.Unpack(2, out.data());
    EXPECT_EQ(out, QByteArray(11, '\0'));
    // Field 2 of record 1 is read in its packed form; 05 06 07 08 with the lowest byte first is
    // 0x08070605.
    EXPECT_EQ(TRecordReader(records.Field(1, 2), 4).UInt32(), 0x08070605u);

    // A longer text moves the record; a shorter one stays in place.
    const QByteArray longer = QByteArray::fromHex("09" "05" "6162636465" "00000000");
    records.SetDeleted(0, true);
    // The text grows from two characters to five, so the packed record needs more room. The delete
    // mark set just before belongs to the index and must survive the replacement.
    records.Replace(0, longer.constData());
    records.Unpack(0, out.data());
    EXPECT_EQ(out, longer);
    EXPECT_TRUE(records.Deleted(0));

    // The predicate names the records to keep. Dropping index 1 moves the zero record from 2 to 1,
    // and the delete marks have to move along with their records.
    records.Compact([](int i) { return i != 1; });
    ASSERT_EQ(records.Count(), 2);
    records.Unpack(0, out.data());
    EXPECT_EQ(out, longer);
    EXPECT_TRUE(records.Deleted(0));
    EXPECT_FALSE(records.Deleted(1));
    // Two records remain, so 0 and 1 are the valid indexes; the first one past the end and a
    // negative one must both throw.
    EXPECT_THROW(records.Checked(2), std::out_of_range);
    EXPECT_THROW(records.Checked(-1), std::out_of_range);
}
