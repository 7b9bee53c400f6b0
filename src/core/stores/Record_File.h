#pragma once
// Building blocks of the fixed-record files (Alarm.dat, log.dat): the 8-bit
// short string, a little-endian field codec, a record array that grows in
// chunks, Day numbers, and the whole-file operations (load, append,
// replace, purge) with their safety rules.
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

// ---- Little-endian field codec ----------------------------------------------

// Writes the fields of one record into a fixed-size byte area, in order.
class TRecordWriter {
public:
    TRecordWriter(char* out, int size) : m_out(out), m_size(size) {}
    void Byte(quint8 v) { Put(&v, 1); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    void Int32(qint32 v) { UInt32(quint32(v)); }
    void UInt32(quint32 v)
    {
        unsigned char b[4] = {quint8(v), quint8(v >> 8), quint8(v >> 16), quint8(v >> 24)};
        Put(b, 4);
    }
    void Double(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = quint8(bits >> (8 * i));
        Put(b, 8);
    }
    template <int N>
    void Short(const TShortString<N>& s)
    {
        Byte(s.Length);
        Put(s.Chars, N);
    }
    int Position() const { return m_pos; }

private:
    void Put(const void* p, int n)
    {
        if (m_pos + n > m_size)
            throw std::logic_error("record layout larger than its record size");
        std::memcpy(m_out + m_pos, p, size_t(n));
        m_pos += n;
    }
    char* m_out;
    int m_size;
    int m_pos = 0;
};

// Reads the fields of one record from a fixed-size byte area, in order.
class TRecordReader {
public:
    TRecordReader(const char* in, int size) : m_in(reinterpret_cast<const unsigned char*>(in)), m_size(size) {}
    quint8 Byte() { return *Take(1); }
    bool Bool() { return Byte() != 0; }
    qint32 Int32() { return qint32(UInt32()); }
    quint32 UInt32()
    {
        const unsigned char* b = Take(4);
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    double Double()
    {
        const unsigned char* b = Take(8);
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(b[i]) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    template <int N>
    void Short(TShortString<N>& s)
    {
        s.Length = Byte();
        std::memcpy(s.Chars, Take(N), size_t(N));
    }
    int Position() const { return m_pos; }

private:
    const unsigned char* Take(int n)
    {
        if (m_pos + n > m_size)
            throw std::logic_error("record layout larger than its record size");
        const unsigned char* p = m_in + m_pos;
        m_pos += n;
        return p;
    }
    const unsigned char* m_in;
    int m_size;
    int m_pos = 0;
};

// ---- Packed record store ------------------------------------------------------

// The stored layout of a record as a list of fields: fixed-size fields and
// short strings (a length byte and a fixed number of characters).
struct TRecordField {
    int Size;     // bytes in the stored record
    bool IsShort; // a short string of Size - 1 characters
};
using TRecordLayout = std::vector<TRecordField>;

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
};

// ---- Dates ------------------------------------------------------------------

// Day numbers: days since 30 December 1899, fraction = time of day
// (local time).
double DayNumberNow();
double DateTimeToDayNumber(const class QDateTime& dt);
QDateTime DayNumberToDateTime(double days);
// The calendar day of a day number (whole days toward zero).
double DayNumberDayOf(double days);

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
    int Count = 0;         // size div record size (a partial record at the end is ignored)
    int ReadCount = 0;     // records read intact from the front of the file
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
