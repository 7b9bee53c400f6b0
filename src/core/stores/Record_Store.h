#pragma once
// What the alarm history and the event log share: records kept packed in
// memory, with the load, append, rewrite and purge of their record file and
// the one-time import of the legacy XML file.
#include "stores/Record_File.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TXMLFields;

// The files of a store in the data folder and the texts it shows the
// operator when they fail.
struct TRecordFileNames {
    QString Dat;       // the record file
    QString Xml;       // the legacy file, imported once
    QString OldXml;    // the legacy file's name once imported or set aside
    QString Purging;   // the purge file an earlier release may have left
    QByteArray ReadFailed;
    QByteArray WriteFailed;
    QByteArray PurgeFailed;
};

class TRecordFileStore {
public:
    virtual ~TRecordFileStore() = default;
    TRecordFileStore(const TRecordFileStore&) = delete;
    TRecordFileStore& operator=(const TRecordFileStore&) = delete;

    int Count() const { return m_records.Count(); }
    bool IsDeleted(int i) const { return m_records.Deleted(m_records.Checked(i)); }
    void SetDeleted(int i, bool on) { m_records.SetDeleted(m_records.Checked(i), on); }
    // How many of the records in memory are already in the file.
    int SavedCount() const { return m_savedCount; }
    void SetSavedCount(int n) { m_savedCount = n; }
    // Logs and alarms come from the database.
    bool FromDB() const { return m_fromDB; }
    void SetFromDB(bool on) { m_fromDB = on; }
    // The last load could not read every record of the file; rewrites are
    // refused until a load succeeds, so the unread records are never lost.
    bool LoadIncomplete() const { return m_loadIncomplete; }
    // Changes to the records already held (see TPackedRecords::Changes).
    quint64 Changes() const { return m_records.Changes(); }
    // Bytes the records take in memory.
    qint64 MemoryUsed() const { return m_records.MemoryUsed(); }
    // The record file in the data folder.
    QString FileName() const;

    virtual bool SaveToFile() = 0;

protected:
    TRecordFileStore(TRecordLayout layout, TRecordFileNames names);

    // Whether record i goes into the file.
    virtual bool PassesWriteRule(int i) const = 0;
    // Adds the records of the legacy file; false when it could not be read.
    virtual bool ImportLegacyFile(const QString& xmlPath) = 0;

    void AppendStored(const char* stored, bool deleted);
    static void ScheduleProfileSaveSoon();
    void ReplaceStored(int i, const char* stored, bool deleted);
    void UnpackStored(int i, char* out) const { m_records.Unpack(m_records.Checked(i), out); }
    const char* Field(int i, int k) const { return m_records.Field(i, k); }
    QString DataPath(const QString& name) const;

    // Reads the record file, or imports the legacy file when there is none.
    void Load();
    // Appends the records from start on that pass the write rule; on
    // success SavedCount = Count.
    bool Append(int start);
    // Replaces the file with every record that passes the write rule;
    // refused after an incomplete load. errorBox: report a failure as an error.
    bool Rewrite(bool errorBox);
    // Keeps the records of the file (in their stored layout) that keep says to.
    bool Purge(const std::function<bool(const char* stored)>& keep);
    // Reads the items of a legacy file, handing each to add; an item whose
    // texts do not convert is left out and counted on the console. False
    // when the file could not be read at all.
    bool ImportItems(const QString& xmlPath, const QByteArray& root, const QByteArray& list, const QByteArray& item,
                     const std::function<void(const TXMLFields&)>& add);

    TPackedRecords m_records;
    int m_savedCount = 0;
    bool m_fromDB = false;
    bool m_loadIncomplete = false;

private:
    bool WriteRecords(int from, const record_file::TRecordSink& sink) const;
    void ReportFileError(const QByteArray& text, const QString& detail, bool isError = false) const;

    TRecordFileNames m_names;
};

// A store of one record type R, stored as Size bytes by Encode and read back
// by Decode; R has a memory-only Deleted mark.
template <class R, int Size, void (*Encode)(const R&, char*), void (*Decode)(const char*, R&)>
class TTypedRecordStore : public TRecordFileStore {
public:
    // A record is handed out as a copy; SetRecord writes one back.
    R Record(int i) const
    {
        char bytes[Size];
        UnpackStored(i, bytes);
        R r;
        Decode(bytes, r);
        r.Deleted = m_records.Deleted(i);
        return r;
    }
    void SetRecord(int i, const R& record)
    {
        char bytes[Size];
        Encode(record, bytes);
        ReplaceStored(i, bytes, record.Deleted);
    }
    // Adds a copy and asks for a profile save soon (which appends it).
    void Add(const R& record)
    {
        AddRecord(record);
        ScheduleProfileSaveSoon();
    }

protected:
    using TRecordFileStore::TRecordFileStore;
    void AddRecord(const R& record)
    {
        char bytes[Size];
        Encode(record, bytes);
        AppendStored(bytes, record.Deleted);
    }
};
