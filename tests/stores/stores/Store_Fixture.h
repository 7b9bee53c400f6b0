/*
 * Gives each store test its own temporary data folder and replaces the global hooks of the stores
 * with ones that read or fill members of the fixture. A test sets the flags, lays down record
 * files if it needs earlier data, runs a store and then looks at the files, the collected messages
 * or the save count. SetUp and TearDown bracket this by saving and restoring the process-wide
 * state. FileSizeLimit stands apart and makes writes fail while it is in scope.
 */
#pragma once
// Shared fixture of the store tests: a fresh data folder, default store
// options, and the operator messages the stores raise.
#include "stores/Alarm_Object_Global.h"
#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"
#include "Test_Environment.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Limits the size of every file this process writes, so that writes fail
// with EFBIG (also for root, whom permissions do not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process; ignored, it lets the write return the error
        // that the store has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit l = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders member already exists here, so the cached path of a previous folder is
        // dropped before any store asks for it.
        ResetDataFolderCache();
        m_savedSettings = StoreSettings();
        // The hooks read the flags at the time of each call, so a test may change a flag midway.
        StoreSettings().IsLogsFromDB = [this] { return fromDB; };
        StoreSettings().EngineerMode = [this] { return engineerMode; };
        StoreSettings().PersistFullLocalMachineLogs = [this] { return persistFull; };
        SetStoreMessageHandler([this](const QByteArray& text, bool) { messages.append(text); });
        SetScheduleProfileSaveHandler([this] { ++profileSaves; });
    }
    void TearDown() override
    {
        // The hooks capture this, so they must be gone before the fixture is destroyed, or a later
        // call would reach a dead object.
        StoreSettings() = m_savedSettings;
        SetStoreMessageHandler({});
        SetStoreProgressHandler({});
        SetScheduleProfileSaveHandler({});
        ResetDataFolderCache();
    }

    // The name is appended directly, which relies on DataFolder() ending in a separator.
    QString DataFile(const QString& name) const { return folders.DataFolder() + name; }
    QByteArray ReadDataFile(const QString& name) const
    {
        QFile f(DataFile(name));
        // A missing file reads as empty, just like a file without content; DataFileExists tells
        // the two apart.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    qint64 DataFileSize(const QString& name) const { return QFileInfo(DataFile(name)).size(); }
    bool DataFileExists(const QString& name) const { return QFileInfo::exists(DataFile(name)); }

    static TAlarm_Record Alarm(double date, quint32 code, qint32 slot, const QByteArray& unit, bool cleared)
    {
        TAlarm_Record r;
        r.Date = date;
        r.Category = cMajor;
        r.Source_Description = unit;
        r.SlotID = slot;
        r.LogCode = code;
        r.AlarmCleared = cleared;
        return r;
    }
    static TLog_Record Event(double date, qint32 logCode, const QByteArray& ip = "10.0.0.1",
                             const QByteArray& unit = "Unit A", quint8 alarmType = 1, quint8 category = 0)
    {
        TLog_Record r;
        r.AlarmType = alarmType;
        r.IPAddress = ip;
        r.UnitName = unit;
        r.Source = unit;
        r.DateTime = date;
        r.LogCategory = category;
        r.CardID = 3;
        r.LogCode = logCode;
        r.Description = "Auto Sync Alarm";
        return r;
    }
    // Writes records straight to a data file, as an earlier run would have.
    template <class R, int Size>
    void WriteRecordFile(const QString& name, const QList<R>& records, void (*encode)(const R&, char*),
                         const QByteArray& tail = {}) const
    {
        QByteArray bytes;
        // Size must be at least what encode writes, as the buffer is not checked.
        char b[Size];
        for (const R& r : records) {
            encode(r, b);
            bytes.append(b, Size);
        }
        // The tail goes behind the last whole record, so a test can leave a file that ends in a
        // partial record.
        folders.WriteDataFile(name, bytes + tail);
    }
    void WriteAlarmFile(const QList<TAlarm_Record>& records, const QByteArray& tail = {}) const
    {
        WriteRecordFile<TAlarm_Record, AlarmRecordSize>("Alarm.dat", records, EncodeAlarmRecord, tail);
    }
    void WriteLogFile(const QList<TLog_Record>& records) const
    {
        WriteRecordFile<TLog_Record, LogRecordSize>("log.dat", records, EncodeLogRecord);
    }

    TempProgramFolders folders;
    bool fromDB = false;
    bool engineerMode = false;
    bool persistFull = false;
    QList<QByteArray> messages;
    int profileSaves = 0;

private:
    TStoreSettings m_savedSettings;
};

// 1 March 2024 as a day number since 1899-12-30.
constexpr double March1 = 45352.0;
