#pragma once
// Building blocks of the fixed-record files (Alarm.dat, log.dat): the 8-bit
// short string, a little-endian field codec, a record array that grows in
// chunks, Day numbers, and the whole-file operations (load, append,
// replace, purge) with their safety rules.
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

// ---- Short strings ----------------------------------------------------------

// A length byte followed by N characters of 8-bit text, as stored in the
// record files. Bytes behind the text are not significant; a length byte
// above N (a damaged file) is kept as read and reads as N characters.
template <int N>
struct TShortString {
    quint8 Length = 0;
    char Chars[N] = {};

    static constexpr int Capacity = N;

    int Size() const { return Length <= N ? Length : N; }
    QByteArray Text() const { return QByteArray(Chars, Size()); }
    // Stores the text cut to N characters; the bytes behind it are zeroed.
    void SetText(const QByteArray& text)
    {
        const int n = text.size() < N ? int(text.size()) : N;
        Length = quint8(n);
        std::memcpy(Chars, text.constData(), size_t(n));
        std::memset(Chars + n, 0, size_t(N - n));
    }
    TShortString& operator=(const QByteArray& text)
    {
        SetText(text);
        return *this;
    }
    // Length and text compared exactly.
    bool SameText(const TShortString& other) const
    {
        return Size() == other.Size() && std::memcmp(Chars, other.Chars, size_t(Size())) == 0;
    }
    bool SameText(const QByteArray& text) const
    {
        return Size() == text.size() && std::memcmp(Chars, text.constData(), size_t(Size())) == 0;
    }
};

// ---- Record fields ------------------------------------------------------------

// A record of a file is a field table (wire/Field_Table.h) of little-endian
// numbers, reals and short texts lying back to back from byte 0; records
// are read and written through the shared walker.

// A short text field as stored: the length byte as kept and all N
// characters, also those behind the text.
template <int N> bool PutShort(TFieldWriter& w, const TField& f, const TShortString<N>& s)
{
    return w.PutShortRaw(f, s.Length, s.Chars, N);
}
// Reads a short text field of N characters as stored; a field that is
// missing or of another size leaves S empty.
template <int N> void ReadShort(TFieldReader& r, const TField& f, TShortString<N>& s)
{
    const char* p = f.Width == N + 1 ? r.At(f) : nullptr;
    if (!p) {
        s = TShortString<N>();
        return;
    }
    s.Length = quint8(p[0]);
    std::memcpy(s.Chars, p + 1, size_t(N));
}

// The two directions of one record walk: a record type lists its fields
// once, as calls on a codec (Number, Real, Short) naming each field's row
// and the member it holds, and the same list encodes and decodes.
class TRecordEncoder {
public:
    TRecordEncoder(char* out, int size) : m_w(out, size) {}
    template <class T> void Number(const TField& f, const T& value) { m_w.Put(f, static_cast<uint32_t>(value)); }
    void Real(const TField& f, double value) { m_w.PutReal(f, value); }
    template <int N> void Short(const TField& f, const TShortString<N>& s) { PutShort(m_w, f, s); }
    bool Failed() const { return m_w.Failed(); }

private:
    TFieldWriter m_w;
};

class TRecordDecoder {
public:
    TRecordDecoder(const char* in, int size) : m_r(in, size) {}
    template <class T> void Number(const TField& f, T& value) { value = static_cast<T>(m_r.Number(f)); }
    void Real(const TField& f, double& value) { value = m_r.Real(f); }
    template <int N> void Short(const TField& f, TShortString<N>& s) { ReadShort(m_r, f, s); }
    bool Failed() const { return m_r.Malformed(); }

private:
    TFieldReader m_r;
};

// Reads the values of one stored field in order from a byte area, for the
// places that hold a pointer to a field rather than to its record.
class TRecordReader {
public:
    TRecordReader(const char* in, int size) : m_in(in), m_size(size) {}
    quint8 Byte() { return quint8(Take(1, TFieldOrder::Byte)); }
    bool Bool() { return Byte() != 0; }
    qint32 Int32() { return qint32(UInt32()); }
    quint32 UInt32() { return quint32(Take(4, TFieldOrder::LittleEndian)); }
    double Double()
    {
        const quint64 bits = Take(8, TFieldOrder::Real);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    int Position() const { return m_pos; }

private:
    quint64 Take(int n, TFieldOrder order)
    {
        if (m_pos + n > m_size)
            throw std::logic_error("record layout larger than its record size");
        const quint64 v = LoadFieldNumber(m_in + m_pos, n, order);
        m_pos += n;
        return v;
    }
    const char* m_in;
    int m_size;
    int m_pos = 0;
};

// ---- Packed record store ------------------------------------------------------

// What the packed store needs of a record's field table: each field's
// stored size and whether it is a short text (a length byte and Size - 1
// characters).
struct TRecordField {
    int Size;     // bytes in the stored record
    bool IsShort; // a short string of Size - 1 characters
};
using TRecordLayout = std::vector<TRecordField>;
// The packing of a record given by its field table (fields back to back).
TRecordLayout RecordLayoutOf(TFieldTable table);

// The records of a store, kept in their stored byte layout with each short
// string cut to its text (bytes behind a text are not significant), so that
// a store in memory is about as large as the text it holds. Records are
// packed end to end into large blocks, so adding to a big store never moves
// it; Deleted marks are kept beside them.
class TPackedRecords {
public:
    explicit TPackedRecords(TRecordLayout layout);

    int Count() const { return int(m_records.size()); }
    int RecordSize() const { return m_recordSize; }
    void Clear();
    // Adds a record given in its stored layout (RecordSize bytes).
    void Append(const char* stored);
    // Adds n all-zero records.
    void AppendZero(int n);
    // Replaces record i (given in its stored layout); its Deleted mark stays.
    void Replace(int i, const char* stored);
    // Writes record i in its stored layout (RecordSize bytes) to out; the
    // bytes behind each text are zero.
    void Unpack(int i, char* out) const;
    // Start of field k of record i (fields before it are walked over).
    const char* Field(int i, int k) const;
    bool Deleted(int i) const { return m_deleted[size_t(i)] != 0; }
    void SetDeleted(int i, bool on) { m_deleted[size_t(i)] = on ? 1 : 0; }
    // Keeps the records for which keep(i) holds, in their order.
    void Compact(const std::function<bool(int i)>& keep);
    // Throws std::out_of_range unless 0 <= i < Count().
    int Checked(int i) const;
    // Bytes held in blocks and index.
    qint64 MemoryUsed() const;
    // Counts the changes to records already held (clear, replace, compact);
    // appending leaves it alone, so a copy of the first n records stays
    // good while it is unchanged.
    quint64 Changes() const { return m_changes; }

private:
    int PackedSize(const char* stored) const;
    char* Reserve(int bytes);

    TRecordLayout m_layout;
    int m_recordSize = 0;
    struct TFree {
        void operator()(char* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<char, TFree>> m_blocks;
    int m_blockUsed = 0;
    int m_blockSize = 0;
    qint64 m_allocated = 0;
    std::vector<char*> m_records;
    std::vector<quint8> m_deleted;
    quint64 m_changes = 0;
};

// ---- Dates ------------------------------------------------------------------

// Day numbers: days since 30 December 1899, fraction = time of day
// (local time).
double DayNumberNow();
double DateTimeToDayNumber(const class QDateTime& dt);
// A day number outside the calendar gives an invalid date-time.
QDateTime DayNumberToDateTime(double days);
// The first and last day of the calendar the program shows as day numbers:
// 1 January 0001 and 31 December 9999.
constexpr double FirstCalendarDayNumber = -693593.0;
constexpr double LastCalendarDayNumber = 2958465.0;
// Whether a day number falls on a day of that calendar (whole days toward
// zero); false for NaN and infinities. A damaged record can hold any
// number: its date is shown empty.
bool DayNumberInCalendar(double days);
// The calendar day of a day number (whole days toward zero).
double DayNumberDayOf(double days);
// The key every date sort of the viewers compares (stored records and
// database rows alike), in millionths of a day. Dates outside the calendar
// (NaN, infinities, any number a damaged record holds) share one key after
// the last day: they sort together at one end, and any two dates compare
// the same way every time.
qint64 DayNumberSortKey(double days);

// ---- Operator messages of the stores ------------------------------------------

// How the stores tell the operator that a file operation failed ("a beep and a
// warning"). The text always goes to the console; the main window installs a
// handler that also beeps and shows the box. isError selects an error box.
using TStoreMessageHandler = std::function<void(const QByteArray& text, bool isError)>;
void SetStoreMessageHandler(TStoreMessageHandler handler);
void StoreMessage(const QByteArray& text, bool isError = false);

// ---- Program-wide options the stores consult ----------------------------------

// By default they answer from the settings unit (IsLogsFromDB and the
// program-wide EngineerMode and PersistFullLocalMachineLogs); tests replace
// them.
struct TStoreSettings {
    std::function<bool()> IsLogsFromDB;
    std::function<bool()> EngineerMode;
    std::function<bool()> PersistFullLocalMachineLogs;
};
TStoreSettings& StoreSettings();

// Called every 1000 records of a long purge so the window stays alive; by
// default it processes pending events when an application object exists.
void SetStoreProgressHandler(std::function<void()> handler);
void StoreProgress();

// ---- Whole-file operations ----------------------------------------------------

namespace record_file {

// Result of reading a record file.
struct TLoadResult {
    bool Exists = false;   // the file was there
    bool Opened = false;   // it could be opened for reading (a folder or a locked file cannot)
    int Count = 0;         // size div record size (a partial record at the end is ignored)
    int ReadCount = 0;     // records read intact from the front of the file
    int TornBytes = 0;     // bytes of a partial record at the end (a write cut short)
    QString Error;         // empty when every record was read
    bool Stopped = false;  // the reader asked to stop
};

// Reads every whole record of path, read-only, handing each one to visit (in
// file order, index and bytes); visit returns false to stop. Reading stops at
// the first error; Count still holds what the file size gives.
TLoadResult Load(const QString& path, int recordSize,
                 const std::function<bool(int index, const char* bytes)>& visit);

// Appends bytes (whole records) to path, creating it when missing. The data
// goes after the last whole record: a partial record left at the end by an
// earlier failure is overwritten, so records stay aligned. One write, one
// flush and one sync; on failure the file is cut back to what it was.
// Returns an error text, empty on success.
QString Append(const QString& path, int recordSize, const QByteArray& bytes);

// Append and Replace refuse a file that a purge is rewriting at the moment
// (pending events run during a long purge); such a refusal is not a failure:
// the store keeps its records unsaved and a profile save is scheduled when the
// purge ends.
bool IsBusyError(const QString& error);

// Replaces path with the records produced by fill, through a temporary file
// in the same folder that is flushed, synced and renamed over the existing file.
// fill is called with a sink that accepts whole records; it returns false to
// abandon the replacement (the existing file stays). Returns an error text.
using TRecordSink = std::function<bool(const char* bytes, int size)>;
QString Replace(const QString& path, const std::function<bool(const TRecordSink&)>& fill);

// Before a purge or a load: a left-over purge file of an earlier failure
// (Alarm_purging.dat, log_purging.dat). When the record file is missing the
// left-over may be the only copy of the history and is given the record
// file's name; when both exist the left-over is kept as it is and reported.
void RecoverPurgeLeftover(const QString& path, const QString& purgingPath);

// Copies the records of path that keep says to keep into a temporary file
// and renames it over path. A missing path is a success that creates
// nothing. On any error path is left as it was and the error text is
// returned.
QString Purge(const QString& path, const QString& purgingPath, int recordSize,
              const std::function<bool(const char* bytes)>& keep);

} // namespace record_file
