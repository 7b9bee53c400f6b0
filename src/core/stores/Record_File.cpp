/*
 * Serves stores of fixed-size records, on disk and, packed shorter, in memory. TPackedRecords cuts
 * short-text fields to their used bytes inside growing blocks and rebuilds the full record on
 * request. On disk, Load hands whole records to a visitor, Append adds after the last whole
 * record, and Replace writes a new file that takes the old one's place on commit. Purge streams
 * Load into the same replacement while its path stands in a shared set, and Append and Replace
 * answer busy for a path in that set. A write turned away sets a flag, and the purge that empties
 * the set then schedules a profile save.
 */
#include "stores/Record_File.h"

#include "platform/File_Replace.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const QDateTime& DayNumberEpoch()
{
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

TStoreMessageHandler& MessageHandler()
{
    static TStoreMessageHandler handler;
    return handler;
}

std::function<void()>& ProgressHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Records read or written per block.
int BlockRecords(int recordSize)
{
    // Blocks hold about 256 KiB: records of 1000 bytes go 262 at a time, and a record larger than
    // a block still goes singly. The record size must not be zero.
    return qMax(1, (1 << 18) / recordSize);
}

// Record files a purge is rewriting, and whether a write was turned away
// meanwhile.
QSet<QString>& FilesBeingPurged()
{
    static QSet<QString> files;
    return files;
}
bool g_writeDeferred = false;
// Also the marker that IsBusyError compares with, so callers must pass the text on unchanged.
const QString BusyText = QStringLiteral("The file is being purged");

bool BeingPurged(const QString& path)
{
    // The empty test comes first, so that no path is resolved while no purge runs. Entries are
    // absolute paths, so a relative spelling of the same file matches as well.
    if (FilesBeingPurged().isEmpty() || !FilesBeingPurged().contains(QFileInfo(path).absoluteFilePath()))
        return false;
    // Asking has a side effect: a positive answer counts as a write turned away, which Purge makes
    // up for at its end.
    g_writeDeferred = true;
    return true;
}

QString FileError(const QString& what, const QFileDevice& f)
{
    return what + QStringLiteral(" ") + f.fileName() + QStringLiteral(": ") + f.errorString();
}

} // namespace

// ---- Dates ------------------------------------------------------------------

double DateTimeToDayNumber(const QDateTime& dt)
{
    // Counted on the local calendar: the day number of the local date plus
    // the fraction of the local time of day.
    const qint64 days = DayNumberEpoch().date().daysTo(dt.date());
    // 2 January 1900 at 18:00 gives 3 + 64800000 / 86400000 = 3.75.
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

double DayNumberNow()
{
    return DateTimeToDayNumber(QDateTime::currentDateTime());
}

qint64 DayNumberSortKey(double days)
{
    // Keys count millionths of a day. A value outside the calendar, too early ones included, gets
    // a key two days past the last calendar day and so sorts after the valid ones.
    return std::llround((DayNumberInCalendar(days) ? days : LastCalendarDayNumber + 2) * 1e6);
}

bool DayNumberInCalendar(double days)
{
    // The open bounds lie one day outside, so a time of day on the first or last calendar day
    // still passes. NaN fails the comparisons and counts as outside.
    return days > FirstCalendarDayNumber - 1 && days < LastCalendarDayNumber + 1;
}

QDateTime DayNumberToDateTime(double days)
{
    if (!DayNumberInCalendar(days))
        return QDateTime();
    // The time of day is kept as the absolute fraction, also before 1899.
    const double whole = std::trunc(days);
    // -1.25 gives whole -1 and fraction 0.25, that is 29 December 1899 at 06:00.
    const double fraction = std::fabs(days - whole);
    const QDate date = DayNumberEpoch().date().addDays(qint64(whole));
    // Rounding can reach a full 86400000 ms, which is no valid time of day; it is held at the last
    // millisecond instead of moving to the next date.
    const int ms = qBound(0, int(std::llround(fraction * 86400000.0)), 86399999);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

double DayNumberDayOf(double days)
{
    // Truncates towards zero, as DayNumberToDateTime does, so -1.25 belongs to day -1.
    return std::trunc(days);
}

// ---- Messages, options, progress -------------------------------------------

void SetStoreMessageHandler(TStoreMessageHandler handler)
{
    MessageHandler() = std::move(handler);
}

void StoreMessage(const QByteArray& text, bool isError)
{
    if (isError)
        Console().AddError(text);
    else
        Console().AddWarning(text);
    if (MessageHandler())
        MessageHandler()(text, isError);
}

TStoreSettings& StoreSettings()
{
    // The entries are functions, so the settings are looked up at each call and not frozen when
    // this object is first built.
    static TStoreSettings settings{
        [] { return IsLogsFromDB(); },
        [] { return EngineerMode; },
        [] { return PersistFullLocalMachineLogs; },
    };
    return settings;
}

void SetStoreProgressHandler(std::function<void()> handler)
{
    ProgressHandler() = std::move(handler);
}

void StoreProgress()
{
    if (ProgressHandler())
        ProgressHandler()();
    else if (QCoreApplication::instance())
        platform::TWaitHelper::ProcessMessages();
}

// ---- Packed record store ------------------------------------------------------

namespace {
// Blocks grow from 64 KiB to 4 MiB, so a small store stays small.
constexpr int FirstPackBlockBytes = 64 << 10;
constexpr int PackBlockBytes = 4 << 20;
constexpr int HugePageBytes = 2 << 20;

// Bytes of a packed record, walking its fields.
int PackedLength(const TRecordLayout& layout, const char* packed)
{
    // A short field is a length byte followed by text. The length is capped at Size - 1: in a
    // field of 21 bytes, length 5 takes 6 bytes and length 200 takes 21.
    int n = 0;
    for (const TRecordField& f : layout)
        n += f.IsShort ? 1 + qMin(int(quint8(packed[n])), f.Size - 1) : f.Size;
    return n;
}
} // namespace

TRecordLayout RecordLayoutOf(TFieldTable table)
{
    TRecordLayout layout;
    for (const TField& f : table)
        layout.push_back({f.Size(), f.Order == TFieldOrder::ShortText});
    return layout;
}

TPackedRecords::TPackedRecords(TRecordLayout layout) : m_layout(std::move(layout))
{
    for (const TRecordField& f : m_layout)
        m_recordSize += f.Size;
}

void TPackedRecords::Clear()
{
    // Clear, Replace and Compact raise this counter, as they can free or overwrite packed bytes.
    // The appends leave it alone, because existing records stay where they are.
    ++m_changes;
    m_blocks.clear();
    m_blockUsed = 0;
    m_blockSize = 0;
    m_allocated = 0;
    m_records.clear();
    m_deleted.clear();
}

int TPackedRecords::PackedSize(const char* stored) const
{
    // Measures the unpacked form, where the pointer advances by the full field size whatever the
    // text length; PackedLength walks the packed form.
    int n = 0;
    const char* p = stored;
    for (const TRecordField& f : m_layout) {
        n += f.IsShort ? 1 + qMin(int(quint8(*p)), f.Size - 1) : f.Size;
        p += f.Size;
    }
    return n;
}

char* TPackedRecords::Reserve(int bytes)
{
    // A record never spans blocks: when it does not fit, the rest of the current block stays
    // unused. Older blocks do not move, so the pointers in m_records remain valid.
    if (m_blocks.empty() || m_blockUsed + bytes > m_blockSize) {
        m_blockSize = m_blocks.empty() ? FirstPackBlockBytes : qMin(PackBlockBytes, m_blockSize * 2);
        // A record larger than the planned block gets a block of its own size.
        m_blockSize = qMax(m_blockSize, bytes);
        // Large blocks are aligned to 2 MiB and offered huge pages, which
        // makes filling a large store several times cheaper in page faults.
        void* memory = nullptr;
        const bool huge = m_blockSize >= HugePageBytes;
        if (posix_memalign(&memory, huge ? size_t(HugePageBytes) : alignof(std::max_align_t), size_t(m_blockSize)) != 0)
            throw std::bad_alloc();
        if (huge)
            ::madvise(memory, size_t(m_blockSize), MADV_HUGEPAGE);
        m_blocks.emplace_back(static_cast<char*>(memory));
        m_blockUsed = 0;
        m_allocated += m_blockSize;
    }
    char* p = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += bytes;
    return p;
}

static void Pack(const TRecordLayout& layout, const char* stored, char* out)
{
    for (const TRecordField& f : layout) {
        const int n = f.IsShort ? 1 + qMin(int(quint8(*stored)), f.Size - 1) : f.Size;
        // The length byte is copied as it stands, even when too large, so readers of the packed
        // form must apply the same cap.
        std::memcpy(out, stored, size_t(n));
        out += n;
        stored += f.Size;
    }
}

void TPackedRecords::Append(const char* stored)
{
    char* p = Reserve(PackedSize(stored));
    Pack(m_layout, stored, p);
    // m_records and m_deleted grow together, one entry per record under the same index.
    m_records.push_back(p);
    m_deleted.push_back(0);
}

void TPackedRecords::AppendZero(int n)
{
    int size = 0;
    // An all-zero record has empty short texts, so each short field packs to its length byte
    // alone.
    for (const TRecordField& f : m_layout)
        size += f.IsShort ? 1 : f.Size;
    for (int i = 0; i < n; ++i) {
        char* p = Reserve(size);
        std::memset(p, 0, size_t(size));
        m_records.push_back(p);
        m_deleted.push_back(0);
    }
}

void TPackedRecords::Replace(int i, const char* stored)
{
    ++m_changes;
    const int size = PackedSize(stored);
    char*& slot = m_records[size_t(i)];
    // A record that fits is rewritten in place; otherwise it gets new space and the old bytes lie
    // idle until Compact or Clear. Spare room is not remembered: going from 40 to 30 and back to
    // 40 bytes reserves anew.
    if (size > PackedLength(m_layout, slot))
        slot = Reserve(size);
    Pack(m_layout, stored, slot);
}

void TPackedRecords::Unpack(int i, char* out) const
{
    const char* p = m_records[size_t(i)];
    for (const TRecordField& f : m_layout) {
        if (f.IsShort) {
            const int n = qMin(int(quint8(*p)), f.Size - 1);
            std::memcpy(out, p, size_t(1 + n));
            // Packing dropped the bytes after the text, so they come back as zeros and not as they
            // were first stored.
            std::memset(out + 1 + n, 0, size_t(f.Size - 1 - n));
            p += 1 + n;
        } else {
            std::memcpy(out, p, size_t(f.Size));
            p += f.Size;
        }
        out += f.Size;
    }
}

const char* TPackedRecords::Field(int i, int k) const
{
    const char* p = m_records[size_t(i)];
    // Packed offsets depend on the text lengths before them, so the earlier fields are walked each
    // time. The result points at the packed field: a short text has no padding behind it.
    for (int f = 0; f < k; ++f)
        p += m_layout[size_t(f)].IsShort ? 1 + qMin(int(quint8(*p)), m_layout[size_t(f)].Size - 1)
                                         : m_layout[size_t(f)].Size;
    return p;
}

void TPackedRecords::Compact(const std::function<bool(int i)>& keep)
{
    ++m_changes;
    // The survivors are copied to a second store, so both exist until the swap; the old blocks are
    // freed when kept goes out of scope.
    TPackedRecords kept(m_layout);
    for (int i = 0; i < Count(); ++i) {
        // keep is asked with the old index; survivors close up in order and get new ones.
        if (!keep(i))
            continue;
        const int size = PackedLength(m_layout, m_records[size_t(i)]);
        char* p = kept.Reserve(size);
        std::memcpy(p, m_records[size_t(i)], size_t(size));
        kept.m_records.push_back(p);
        kept.m_deleted.push_back(m_deleted[size_t(i)]);
    }
    std::swap(m_blocks, kept.m_blocks);
    std::swap(m_blockUsed, kept.m_blockUsed);
    std::swap(m_blockSize, kept.m_blockSize);
    std::swap(m_allocated, kept.m_allocated);
    std::swap(m_records, kept.m_records);
    std::swap(m_deleted, kept.m_deleted);
}

int TPackedRecords::Checked(int i) const
{
    // Hands back the index itself, so the check can stand inside an indexing expression.
    if (i < 0 || i >= Count())
        throw std::out_of_range("record index out of range");
    return i;
}

qint64 TPackedRecords::MemoryUsed() const
{
    // Blocks count at full size and the vectors by capacity, so reserved but unused room is
    // included.
    return m_allocated + qint64(m_records.capacity()) * qint64(sizeof(char*)) +
           qint64(m_deleted.capacity());
}

// ---- Whole-file operations ----------------------------------------------------

namespace record_file {

TLoadResult Load(const QString& path, int recordSize,
                 const std::function<bool(int index, const char* bytes)>& visit)
{
    TLoadResult result;
    const QFileInfo info(path);
    // A missing file is not an error: Exists stays false and Error empty.
    if (!info.exists())
        return result;
    result.Exists = true;
    // Set before opening, so that a caller learns the expected count even if the open fails.
    result.Count = int(info.size() / recordSize);

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.Error = FileError(QStringLiteral("Cannot open"), f);
        return result;
    }
    result.Opened = true;
    // The size of the open file is what counts (it may differ from the
    // directory entry read a moment ago).
    result.Count = int(f.size() / recordSize);
    // A file of 1050 bytes with records of 100 gives Count 10 and TornBytes 50; the tail is not
    // visited.
    result.TornBytes = int(f.size() % recordSize);

    const int block = BlockRecords(recordSize);
    QByteArray buffer(qsizetype(block) * recordSize, Qt::Uninitialized);
    while (result.ReadCount < result.Count) {
        const int n = qMin(block, result.Count - result.ReadCount);
        const qint64 want = qint64(n) * recordSize;
        qint64 got = 0;
        while (got < want) {
            // A read may bring less than asked, so it is repeated until the block is full or
            // nothing more comes.
            const qint64 r = f.read(buffer.data() + got, want - got);
            if (r <= 0)
                break;
            got += r;
        }
        // After a short read the records that arrived whole are still visited before the error is
        // set.
        const int whole = int(got / recordSize);
        for (int i = 0; i < whole; ++i) {
            // The bytes lie in a buffer that the next block overwrites, so a visitor must copy
            // what it keeps. A record it refuses is not counted in ReadCount.
            if (!visit(result.ReadCount, buffer.constData() + qsizetype(i) * recordSize)) {
                result.Stopped = true;
                return result;
            }
            ++result.ReadCount;
        }
        if (got < want) {
            result.Error = f.error() != QFileDevice::NoError ? FileError(QStringLiteral("Cannot read"), f)
                                                             : QStringLiteral("The file %1 ended early").arg(path);
            break;
        }
    }
    return result;
}

bool IsBusyError(const QString& error)
{
    return error == BusyText;
}

QString Append(const QString& path, int recordSize, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (BeingPurged(path))
        return BusyText;
    QFile f(path);
    // ReadWrite creates a missing file and keeps existing content, while leaving the write
    // position free to be set.
    if (!f.open(QIODevice::ReadWrite))
        return FileError(QStringLiteral("Cannot open"), f);
    const qint64 oldSize = f.size();
    // New records start on a record boundary, over any torn tail: 1050 bytes with records of 100
    // gives 1000.
    const qint64 end = oldSize - oldSize % recordSize;
    QString error;
    // The order matters: flush moves Qt's buffer to the system, and fsync can reach only what is
    // there.
    if (!f.seek(end))
        error = FileError(QStringLiteral("Cannot seek in"), f);
    else if (f.write(bytes) != bytes.size() || !f.flush())
        error = FileError(QStringLiteral("Cannot write"), f);
    else if (::fsync(f.handle()) != 0)
        error = QStringLiteral("Cannot sync ") + path;
    if (!error.isEmpty()) {
        // Take back whatever part of the new records reached the file.
        f.unsetError();
        f.resize(oldSize);
    }
    return error;
}

static QString ReplaceFile(const QString& path, const std::function<bool(const TRecordSink&)>& fill)
{
    // QSaveFile writes to a temporary file and renames it over the path in commit, so until then
    // the old content stays in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return FileError(QStringLiteral("Cannot create"), f);
    QString error;
    const TRecordSink sink = [&](const char* bytes, int size) {
        if (f.write(bytes, size) != size) {
            error = FileError(QStringLiteral("Cannot write"), f);
            return false;
        }
        return true;
    };
    if (!fill(sink)) {
        // After cancelWriting, commit discards the temporary file and leaves the old one
        // untouched.
        f.cancelWriting();
        f.commit();
        return error.isEmpty() ? QStringLiteral("Abandoned") : error;
    }
    // QSaveFile::commit does not notice a failure of the last buffered
    // write, so the data is flushed and synced here first.
    if (!f.flush() || ::fsync(f.handle()) != 0) {
        error = FileError(QStringLiteral("Cannot write"), f);
        f.cancelWriting();
        f.commit();
        return error;
    }
    if (!f.commit())
        return FileError(QStringLiteral("Cannot replace"), f);
    // The new file is already in place here, so this error does not mean that the old content was
    // kept.
    if (!platform::SyncFolderOf(path))
        return QStringLiteral("Cannot sync the folder of ") + path;
    return QString();
}

QString Replace(const QString& path, const std::function<bool(const TRecordSink&)>& fill)
{
    if (BeingPurged(path))
        return BusyText;
    return ReplaceFile(path, fill);
}

void RecoverPurgeLeftover(const QString& path, const QString& purgingPath)
{
    if (!QFileInfo::exists(purgingPath))
        return;
    // The leftover is taken back only when the record file is gone; otherwise the existing file
    // wins and the user is just warned.
    if (!QFileInfo::exists(path)) {
        if (QFile::rename(purgingPath, path) && platform::SyncFolderOf(path))
            Console().AddWarning("The purge file " + QFile::encodeName(purgingPath) +
                                 " of an earlier purge was restored as " + QFile::encodeName(path));
        else
            Console().AddError("The purge file " + QFile::encodeName(purgingPath) + " could not be restored as " +
                               QFile::encodeName(path));
        return;
    }
    Console().AddWarning("The purge file " + QFile::encodeName(purgingPath) +
                         " of an earlier purge was left in place: it may hold records that are not in " +
                         QFile::encodeName(path));
}

QString Purge(const QString& path, const QString& purgingPath, int recordSize,
              const std::function<bool(const char* bytes)>& keep)
{
    // purgingPath serves only to find a leftover; the purge itself writes through ReplaceFile.
    // Recovery comes first, as it may bring back the file to be purged.
    RecoverPurgeLeftover(path, purgingPath);
    if (!QFileInfo::exists(path))
        return QString();

    const QString key = QFileInfo(path).absoluteFilePath();
    if (FilesBeingPurged().contains(key))
        return BusyText;
    // StoreProgress can process events in mid-purge, and a write to this path from there would be
    // lost when the new file replaces it. The entry therefore stands until ReplaceFile returns.
    FilesBeingPurged().insert(key);
    const int block = BlockRecords(recordSize);
    QString readError;
    // ReplaceFile is called directly because Replace would find this path in the set and answer
    // busy.
    const QString error = ReplaceFile(path, [&](const TRecordSink& sink) {
        QByteArray pending;
        pending.reserve(qsizetype(block) * recordSize);
        const TLoadResult read = Load(path, recordSize, [&](int index, const char* bytes) {
            if (keep(bytes)) {
                pending.append(bytes, recordSize);
                // Kept records are gathered into blocks to save writes; the remainder goes out
                // after Load.
                if (pending.size() >= qsizetype(block) * recordSize) {
                    if (!sink(pending.constData(), int(pending.size())))
                        return false;
                    pending.clear();
                }
            }
            // Counts the records read, kept or not, so progress goes on through long runs of
            // dropped ones.
            if ((index + 1) % 1000 == 0)
                StoreProgress();
            return true;
        });
        readError = read.Error;
        // A partial read must not replace the full file, so an error or a stop abandons the new
        // one.
        if (!read.Error.isEmpty() || read.Stopped)
            return false;
        return pending.isEmpty() || sink(pending.constData(), int(pending.size()));
    });
    FilesBeingPurged().remove(key);
    // With several purges nested, the save waits for the last one, since an earlier save could be
    // turned away again.
    if (g_writeDeferred && FilesBeingPurged().isEmpty()) {
        g_writeDeferred = false;
        ScheduleProfileSave();
    }
    // After a failed read, error says just "Abandoned", so the read error, which names the cause,
    // goes first.
    return readError.isEmpty() ? error : readError;
}

} // namespace record_file
