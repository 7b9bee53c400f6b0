/*
 * Keeps a store of packed records in memory in step with its record file. Loading fills memory
 * from that file, or from the legacy XML file when there is no record file, and settles the saved
 * count and the incomplete mark. Append then adds records from a given index to the end of the
 * file, while Rewrite replaces it whole; both take their bytes from WriteRecords, which skips what
 * the derived store's write rule rejects. Load has to run before Rewrite, which relies on the
 * incomplete mark to refuse.
 */
#include "stores/Record_Store.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "xml/XMLWorks2.h"

#include <QFile>
#include <QFileInfo>

TRecordFileStore::TRecordFileStore(TRecordLayout layout, TRecordFileNames names)
    : m_records(std::move(layout)), m_names(std::move(names))
{
    // An unset option counts as no; calling an empty std::function would throw.
    m_fromDB = StoreSettings().IsLogsFromDB ? StoreSettings().IsLogsFromDB() : false;
}

QString TRecordFileStore::DataPath(const QString& name) const
{
    return GetDataFolder() + name;
}

QString TRecordFileStore::FileName() const
{
    return DataPath(m_names.Dat);
}

void TRecordFileStore::ReportFileError(const QByteArray& text, const QString& detail, bool isError) const
{
    if (!detail.isEmpty())
        Console().AddLine(detail.toLocal8Bit());
    StoreMessage(text, isError);
}

void TRecordFileStore::AppendStored(const char* stored, bool deleted)
{
    m_records.Append(stored);
    m_records.SetDeleted(Count() - 1, deleted);
}

void TRecordFileStore::ReplaceStored(int i, const char* stored, bool deleted)
{
    // Checked throws on a bad index before anything changes, so the next line can use i as it is.
    m_records.Replace(m_records.Checked(i), stored);
    m_records.SetDeleted(i, deleted);
}

void TRecordFileStore::Load()
{
    const QString dat = FileName();
    const QString xml = DataPath(m_names.Xml);
    const QString oldXml = DataPath(m_names.OldXml);
    // This comes first because it may give a left-over purge file the record file's name; the test
    // below must then find it instead of importing the legacy file.
    record_file::RecoverPurgeLeftover(dat, DataPath(m_names.Purging));

    if (QFileInfo::exists(dat)) {
        m_records.Clear();
        const record_file::TLoadResult r = record_file::Load(dat, m_records.RecordSize(), [this](int, const char* bytes) {
            m_records.Append(bytes);
            return true;
        });
        // Records that could not be read stay as empty records.
        m_records.AppendZero(r.Count - m_records.Count());
        // Zero records standing in for unread ones count as saved too, so the count matches the
        // whole records in the file.
        m_savedCount = r.Count;
        // A file that is there but cannot be opened holds what nobody read,
        // whatever size its entry gives (a folder's can be 0 records).
        m_loadIncomplete = r.ReadCount < r.Count || !r.Opened;
        // A write cut short leaves part of a record at the end; the next
        // append writes over it.
        if (r.TornBytes > 0)
            Console().AddWarning(QFile::encodeName(dat) + ": the last record is incomplete (" +
                                 QByteArray::number(r.TornBytes) + " of " +
                                 QByteArray::number(m_records.RecordSize()) + " bytes) and was left out");
        if (!r.Error.isEmpty()) {
            ReportFileError(m_names.ReadFailed, r.Error);
            if (!r.Opened)
                Console().AddWarning(m_names.Dat.toLocal8Bit() + " is kept as it is: it could not be opened");
            else if (m_loadIncomplete)
                Console().AddWarning(m_names.Dat.toLocal8Bit() + " is kept as it is: " +
                                     QByteArray::number(r.Count - r.ReadCount) + " records could not be read");
        }
        // With a record file present the legacy file is not imported, only renamed; if the old
        // name is taken it stays where it is.
        if (QFileInfo::exists(xml) && !QFileInfo::exists(oldXml))
            QFile::rename(xml, oldXml);
        return;
    }
    if (QFileInfo::exists(xml) && ImportLegacyFile(xml)) {
        // The imported records are in no record file yet, so SaveToFile must not see them as
        // saved.
        m_savedCount = 0;
        // The legacy file is set aside only once its records are safely in
        // the record file; otherwise it is imported again at the next start.
        const bool saved = SaveToFile();
        m_savedCount = Count();
        if (saved)
            QFile::rename(xml, oldXml);
    }
}

bool TRecordFileStore::WriteRecords(int from, const record_file::TRecordSink& sink) const
{
    // Written in blocks of about a megabyte.
    const int size = m_records.RecordSize();
    // Records of 300 bytes give 1048576 / 300 = 3495 to a block; a record larger than a megabyte
    // gets a block of its own.
    const int blockRecords = qMax(1, (1 << 20) / size);
    QByteArray block(qsizetype(blockRecords) * size, Qt::Uninitialized);
    int inBlock = 0;
    for (int i = qMax(0, from); i < Count(); ++i) {
        if (!PassesWriteRule(i))
            continue;
        // The slot follows inBlock, not i, so rejected records leave no gap.
        m_records.Unpack(i, block.data() + qsizetype(inBlock) * size);
        if (++inBlock == blockRecords) {
            if (!sink(block.constData(), inBlock * size))
                return false;
            inBlock = 0;
        }
    }
    // Sends the last, partly filled block. With nothing left over the sink is not called and the
    // result is success.
    return inBlock == 0 || sink(block.constData(), inBlock * size);
}

bool TRecordFileStore::Append(int start)
{
    QByteArray bytes;
    WriteRecords(start, [&](const char* data, int size) {
        bytes.append(data, size);
        return true;
    });
    const QString error = record_file::Append(FileName(), m_records.RecordSize(), bytes);
    if (record_file::IsBusyError(error))
        return false; // a purge holds the file; the save is repeated when it ends
    if (!error.isEmpty()) {
        ReportFileError(m_names.WriteFailed, error);
        return false;
    }
    // Records the write rule held back are counted too. The failure returns above leave the count
    // alone, so those records stay unsaved.
    m_savedCount = Count();
    return true;
}

bool TRecordFileStore::Rewrite(bool errorBox)
{
    // Memory holds zero records in place of the unread ones, and a rewrite would put those over
    // the originals.
    if (m_loadIncomplete) {
        ReportFileError(m_names.WriteFailed,
                        m_names.Dat + QStringLiteral(" is not rewritten: part of it could not be read and would be lost"));
        return false;
    }
    const QString error = record_file::Replace(
        FileName(), [&](const record_file::TRecordSink& sink) { return WriteRecords(0, sink); });
    if (record_file::IsBusyError(error))
        return false;
    if (!error.isEmpty()) {
        ReportFileError(m_names.WriteFailed, error, errorBox);
        return false;
    }
    return true;
}

bool TRecordFileStore::Purge(const std::function<bool(const char* stored)>& keep)
{
    // Works on the file alone: the records in memory, their Deleted marks and the saved count stay
    // as they were.
    const QString error = record_file::Purge(FileName(), DataPath(m_names.Purging), m_records.RecordSize(), keep);
    if (!error.isEmpty()) {
        ReportFileError(m_names.PurgeFailed, error);
        return false;
    }
    return true;
}

void TRecordFileStore::ScheduleProfileSaveSoon()
{
    ScheduleProfileSave();
}

bool TRecordFileStore::ImportItems(const QString& xmlPath, const QByteArray& root, const QByteArray& list,
                                   const QByteArray& item, const std::function<void(const TXMLFields&)>& add)
{
    QList<TXMLFields> items;
    try {
        // The whole list is read before the first add, so a file that fails here adds no records.
        items = LoadXMLItems(xmlPath, root, list, item);
    } catch (const std::exception& e) {
        Console().AddError("The legacy file " + QFile::encodeName(xmlPath) + " could not be read: " + e.what());
        return false;
    }
    int failed = 0;
    for (const TXMLFields& fields : items) {
        // Caught per item, so one bad entry does not end the import; the result is true even if
        // every entry fails.
        try {
            add(fields);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    if (failed)
        Console().AddWarning(QByteArray::number(failed) + " entries of the legacy file " + QFile::encodeName(xmlPath) +
                             " could not be read and were left out");
    return true;
}
