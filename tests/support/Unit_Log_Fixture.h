#pragma once
// A unit whose logs are imported from a real FTP server
// (tests/support/unit_ftp_server.py) on an address of the test's private
// network, with the event log and alarm history it imports into. One
// server serves every test of the suite: each test starts on an empty
// unit folder with the server in its normal mode.
#include "Unit_Test_Support.h"

#include "base/Unit_Log_Import.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/Ini_File.h"
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

inline constexpr const char* HostAddress = "10.77.0.1";
inline constexpr const char* UnitAddress = "10.77.0.2";

// A unit line: fixed date and time, record type, slot, code, severity and
// two parameters.
inline QByteArray Line(int minute, int code, const char* type = "S", const char* severity = "MI", int slot = 3)
{
    const QByteArray c = QByteArray::number(code);
    return "14/12/26 10:" + QByteArray::number(minute).rightJustified(2, '0') + ":00,U,E,0," + type + ","
        + QByteArray::number(slot) + "," + c + "," + severity + ",X,p" + c + ",q" + c;
}

class TLogUnit : public TTestUnit {
public:
    bool Numbered = true;
    bool LogFeatureFlag() override { return Numbered; }
    // Codes below 100 are alarms.
    quint8 GetLogCodeSeverity(int code) override { return code < 100 ? lcAlarm : lcInformation; }
    void GetLogCodeName(int code, QByteArray& text) override
    {
        text = "Code " + QByteArray::number(code);
        if (OnLine)
            OnLine();
    }
    // Runs as each line is imported.
    std::function<void()> OnLine;
};

// A progress dialog whose Cancel the test presses.
class TCancelProgress : public IUnitLogProgress {
public:
    void SetOperationText(const QByteArray&) override { }
    bool Cancelled() const override { return Pressed; }
    bool Pressed = false;
};

class UnitLogImport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool added = AddPrivateVethPair(HostAddress, UnitAddress, &s_networkError);
        s_network = added;
        s_root = new QTemporaryDir;
        s_server = new QProcess;
    }
    static void TearDownTestSuite()
    {
        if (s_server->state() != QProcess::NotRunning) {
            s_server->kill();
            s_server->waitForFinished(3000);
        }
        delete s_server;
        delete s_root;
        s_server = nullptr;
        s_root = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_network) << s_networkError.constData();
        ASSERT_TRUE(m_root.isValid());
        // What an earlier test left on the unit goes, the mode file with it.
        QDir root(m_root.path());
        for (const QString& name : root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFileInfo entry(root.filePath(name));
            ASSERT_TRUE(entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                            : root.remove(name));
        }
        ASSERT_TRUE(root.mkpath("Logs"));
        m_timeout = FTPTimeout;
        m_passive = PassiveFTP;
        FTPTimeout = 3000;
        PassiveFTP = true;
        SetEventLog(&m_log);
        SetAlarmHistory(&m_alarms);
        m_unit.SetSerialNumber("M0000042");
        m_unit.Open(UnitAddress);
        m_unit.SetShortDescription("Rack A");
    }

    void TearDown() override
    {
        SetEventLog(nullptr);
        SetAlarmHistory(nullptr);
        FTPTimeout = m_timeout;
        PassiveFTP = m_passive;
    }

    // The suite's server, started at the first test that asks, in Mode.
    void StartServer(const char* mode = "normal")
    {
        if (m_server.state() == QProcess::NotRunning) {
            ASSERT_TRUE(StartReadyServer(m_server, QStringLiteral(QNMS_SOURCE_DIR "/tests/support/unit_ftp_server.py"),
                { QString::fromLatin1(UnitAddress), m_root.path(), QStringLiteral("normal") }));
        }
        SetServerMode(mode);
    }

    // Switches the running server's mode (see unit_ftp_server.py).
    void SetServerMode(const char* mode) const
    {
        QFile f(m_root.path() + "/mode");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mode);
    }
    // Empties the unit's log folder and forgets the bookmark, for the next
    // case of a table; answers the number of records the log holds.
    int StartAgain() const
    {
        QDir logs(m_root.path() + "/Logs");
        for (const QString& name : logs.entryList(QDir::Files))
            logs.remove(name);
        QFile::remove(LastLogFileName());
        return m_log.Count();
    }
    QString UnitFile(const QByteArray& name) const { return m_root.path() + "/Logs/" + QString::fromLatin1(name); }
    void PutLog(const QByteArray& name, const QList<QByteArray>& lines, const char* end = "\r\n")
    {
        QFile f(UnitFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        for (const QByteArray& line : lines)
            f.write(line + end);
    }
    QList<int> ImportedCodes() const
    {
        QList<int> codes;
        for (int i = 0; i < m_log.Count(); ++i)
            codes.append(m_log.Record(i).LogCode);
        return codes;
    }
    QStringList Bookmark() const
    {
        const TLogBookmark b = ReadLogBookmark(LastLogFileName(), "M0000042");
        return { QString::fromLatin1(b.File), QString::fromLatin1(b.LastLine),
            b.File.isEmpty() ? QString() : QString::number(b.Count) };
    }
    QStringList LocalLogFiles() const
    {
        return QDir(GetDataFolder()).entryList({ "log*", "Log*" }, QDir::Files);
    }
    bool ConsoleMentions(const QByteArray& text) const
    {
        for (const QByteArray& line : Console().Lines())
            if (line.contains(text))
                return true;
        return false;
    }

    static inline bool s_network = false;
    static inline QByteArray s_networkError;
    static inline QTemporaryDir* s_root = nullptr;
    static inline QProcess* s_server = nullptr;
    ScopedUnitSinks m_sinks;
    const QTemporaryDir& m_root = *s_root;
    QProcess& m_server = *s_server;
    TLog m_log { true };
    TAlarm m_alarms;
    TLogUnit m_unit;
    int m_timeout = 0;
    bool m_passive = false;
};
