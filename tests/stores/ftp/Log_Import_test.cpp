// The unit's log import and upload queue against a real FTP server on an
// address of the test's private network.
#include "Session_Fixture.h"
#include "Unit_Log_Fixture.h"

#include "base/Unit_Factory.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class UnitLogImportModes : public UnitLogImport, public ::testing::WithParamInterface<bool> { };

// First import, then a resumed one that takes only the lines added since,
// in passive and in active mode.
TEST_P(UnitLogImportModes, FirstImportThenResumesFromTheBookmark)
{
    PassiveFTP = GetParam();
    StartServer();
    PutLog("log_00000001.txt", { Line(1, 11, "R", "CR", 4), Line(2, 12), Line(3, 113) });
    PutLog("log_00000002.txt", { Line(4, 14), Line(5, 15) });

    const TLogUpdateReport first = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(first.Result, TLogUpdateResult::Imported) << first.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 11, 12, 113, 14, 15 }));
    EXPECT_EQ(Bookmark(), QStringList({ "log_00000002.txt", QString::fromLatin1(Line(5, 15)), "2" }));

    const TLog_Record r = m_log.Record(0);
    EXPECT_EQ(r.IPAddress.Text(), UnitAddress);
    EXPECT_EQ(r.UnitName.Text(), "Rack A");
    EXPECT_EQ(r.CardID, 4);
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.Severity, 3);
    EXPECT_EQ(r.Description.Text(), "Code 11");
    EXPECT_EQ(r.Param1.Text(), "p11");
    EXPECT_EQ(r.Param2.Text(), "q11");
    EXPECT_EQ(DayNumberToDateTime(r.DateTime), QDateTime(QDate(2026, 12, 14), QTime(10, 1, 0)));
    // Alarm codes only reach the alarm history.
    ASSERT_EQ(m_alarms.Count(), 4);
    EXPECT_EQ(m_alarms.Record(0).LogCode, 11u);
    EXPECT_TRUE(m_alarms.Record(0).AlarmCleared);
    EXPECT_EQ(m_alarms.Record(0).Category, cCritical);
    // Numbered files stay on these units; no local copy stays behind.
    EXPECT_TRUE(QFile::exists(UnitFile("log_00000001.txt")));
    EXPECT_EQ(LocalLogFiles(), QStringList());

    PutLog("log_00000002.txt", { Line(6, 16), Line(7, 17) });
    PutLog("log_00000003.txt", { Line(8, 18) });
    const TLogUpdateReport second = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(second.Result, TLogUpdateResult::Imported) << second.Error.constData();
    EXPECT_EQ(ImportedCodes().mid(5), QList<int>({ 16, 17, 18 }));
    EXPECT_EQ(Bookmark(), QStringList({ "log_00000003.txt", QString::fromLatin1(Line(8, 18)), "1" }));

    // Nothing new: nothing imported.
    EXPECT_EQ(m_unit.UpdateLog(nullptr).ImportedLines, 0);
    EXPECT_EQ(m_log.Count(), 8);
}
INSTANTIATE_TEST_SUITE_P(PassiveAndActive, UnitLogImportModes, ::testing::Bool());

TEST_F(UnitLogImport, ContinuesThroughTheWrapOfTheFileNumber)
{
    StartServer();
    PutLog("log_00000000.txt", { Line(3, 3) });
    PutLog("log_fffffffe.txt", { Line(1, 1) });
    PutLog("log_ffffffff.txt", { Line(2, 2) });
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1, 2, 3 }));
    EXPECT_EQ(Bookmark().first(), "log_00000000.txt");

    PutLog("log_00000001.txt", { Line(4, 4) });
    const TLogUpdateReport next = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(next.Result, TLogUpdateResult::Imported) << next.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1, 2, 3, 4 }));
}

TEST_F(UnitLogImport, BookmarkOfAFileGoneFromTheUnitRestartsAtTheOldestFile)
{
    StartServer();
    PutLog("log_00000007.txt", { Line(1, 1) });
    PutLog("log_00000008.txt", { Line(2, 2) });
    platform::TIniFile ini(GetDataFolder() + "LastLog.ini");
    ini.WriteString("M0000042", "LastFile", "log_00000003.txt");
    ini.WriteString("M0000042", "LastLogEntry", "gone");
    ini.WriteInteger("M0000042", "LastLogLineNumber", 9);
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1, 2 }));
}

// Units without bookmarks: numbered files, then the current Log.txt; every
// file whose lines were all imported is deleted on the unit, one with an
// unreadable line is kept, and the line is reported.
TEST_F(UnitLogImport, CurrentLogComesLastAndOnlyFullyImportedFilesAreDeleted)
{
    m_unit.Numbered = false;
    StartServer();
    PutLog("Log.txt", { Line(9, 9) });
    PutLog("log_00000001.txt", { Line(1, 1) }, "\n");
    PutLog("log_00000002.txt", { Line(2, 2), "garbage line" });
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1, 2, 9 }));
    EXPECT_EQ(report.SkippedLines, 1);
    EXPECT_TRUE(ConsoleMentions("1 log line(s) could not be read"));
    EXPECT_FALSE(QFile::exists(UnitFile("Log.txt")));
    EXPECT_FALSE(QFile::exists(UnitFile("log_00000001.txt")));
    EXPECT_TRUE(QFile::exists(UnitFile("log_00000002.txt")));
    EXPECT_EQ(LocalLogFiles(), QStringList());
}

// Names that point elsewhere never become a local path or a delete command.
TEST_F(UnitLogImport, HostileListingNamesAreRefused)
{
    m_unit.Numbered = false;
    QFile victim(m_root.path() + "/victim.txt");
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write(Line(5, 5) + "\r\n");
    victim.close();
    StartServer("hostile");
    PutLog("log_00000001.txt", { Line(1, 1) });
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1 }));
    EXPECT_EQ(report.RefusedNames, QList<QByteArray>({ "../victim.txt", "a/b", "..", "../x", "/etc/passwd" }));
    EXPECT_TRUE(QFile::exists(m_root.path() + "/victim.txt"));
    QDir above(GetDataFolder());
    ASSERT_TRUE(above.cdUp());
    EXPECT_FALSE(above.exists("victim.txt"));
    EXPECT_TRUE(ConsoleMentions("listed \"a/b\", which is no unit log file name"));
}

// A server that stops answering ends the import with a clear error within
// the time-out, while the event loop keeps running.
TEST_F(UnitLogImport, StalledServerTimesOutAndTheLoopStaysResponsive)
{
    FTPTimeout = 400;
    StartServer("stall");
    PutLog("log_00000001.txt", { Line(1, 1) });
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
    });
    ticker.start(10);
    sinceTick.start();
    QElapsedTimer run;
    run.start();
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    const qint64 took = run.elapsed();
    ticker.stop();
    EXPECT_EQ(report.Result, TLogUpdateResult::Failed);
    EXPECT_TRUE(report.Error.contains("timed out")) << report.Error.constData();
    EXPECT_TRUE(report.Error.contains("log_00000001.txt")) << report.Error.constData();
    EXPECT_TRUE(ConsoleMentions("Error : Unit Rack A (10.77.0.2) log download : FTP download"));
    EXPECT_LT(took, 3000);
    EXPECT_LT(longestGap, 300); // a frozen loop would show the whole time-out
    EXPECT_EQ(m_log.Count(), 0);
    EXPECT_EQ(Bookmark().first(), "");
    EXPECT_EQ(LocalLogFiles(), QStringList());
}

// The login comes from the settings; a refused login is an error, and no
// password reaches the console.
TEST_F(UnitLogImport, RefusedLoginIsReportedWithoutThePassword)
{
    ASSERT_TRUE(WriteConfigOption("ConfigOptions", "UnitFTPPassword", "wrong-secret"));
    StartServer();
    PutLog("log_00000001.txt", { Line(1, 1) });
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    EXPECT_EQ(report.Result, TLogUpdateResult::Failed);
    EXPECT_TRUE(report.Error.contains("530")) << report.Error.constData();
    EXPECT_EQ(m_log.Count(), 0);
    EXPECT_FALSE(ConsoleMentions("wrong-secret"));
    EXPECT_FALSE(ConsoleMentions("quiltmob"));
    EXPECT_FALSE(report.Error.contains("wrong-secret"));
}

TEST_F(UnitLogImport, UploadQueueSendsEveryFileInOneRun)
{
    StartServer();
    const QString a = GetDataFolder() + "a.bin", b = GetDataFolder() + "b.bin";
    for (const auto& [path, size] : { std::pair { a, 3000 }, std::pair { b, 5 } }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    int doneCalls = 0;
    qint64 moved = 0;
    EXPECT_TRUE(m_unit.RunFtpQueue([&](TAbstractQelUnit*) { ++doneCalls; }, nullptr));
    EXPECT_EQ(doneCalls, 0); // an empty queue does nothing

    m_unit.QueueFtpTransfer(a, "Logs/a.bin");
    m_unit.QueueFtpTransfer(b, "b.bin");
    EXPECT_TRUE(m_unit.IsFtpTransferActive());
    QByteArray error;
    EXPECT_TRUE(m_unit.RunFtpQueue([&](TAbstractQelUnit*) { ++doneCalls; },
        [&](TAbstractQelUnit*, qint64 bytes) { moved += bytes; }, &error))
        << error.constData();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(moved, 3005);
    EXPECT_FALSE(m_unit.IsFtpTransferActive());
    EXPECT_EQ(QFileInfo(m_root.path() + "/Logs/a.bin").size(), 3000);
    EXPECT_EQ(QFileInfo(m_root.path() + "/b.bin").size(), 5);

    // A failed upload is an error, and the queue still ends.
    m_unit.QueueFtpTransfer(GetDataFolder() + "missing.bin", "c.bin");
    EXPECT_FALSE(m_unit.RunFtpQueue([&](TAbstractQelUnit*) { ++doneCalls; }, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doneCalls, 2);
    EXPECT_FALSE(m_unit.IsFtpTransferActive());
}

// The bandwidth limit of the settings holds the upload back: 30,000 bytes
// at 16,384 bytes a second take about two seconds on average (the first
// second's worth may go at once), not a few milliseconds.
TEST_F(UnitLogImport, UploadKeepsToTheBandwidthLimit)
{
    const int saved = FTPBandwidthThrottle;
    FTPBandwidthThrottle = 16384;
    StartServer();
    const QString path = GetDataFolder() + "firmware.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(30000, 'f'));
    f.close();
    m_unit.QueueFtpTransfer(path, "firmware.bin");
    QElapsedTimer run;
    run.start();
    QByteArray error;
    EXPECT_TRUE(m_unit.RunFtpQueue(nullptr, nullptr, &error)) << error.constData();
    EXPECT_GE(run.elapsed(), 900);
    EXPECT_EQ(QFileInfo(m_root.path() + "/firmware.bin").size(), 30000);
    FTPBandwidthThrottle = saved;
}

// What the progress dialog of a scan was told.
class TRecordingProgress : public IUnitLogScanProgress {
public:
    void Begin() override { Texts.append("<begin>"); }
    void SetOperationText(const QByteArray& text) override
    {
        if (Texts.isEmpty() || Texts.last() != text)
            Texts.append(text);
    }
    void SetPosition(int percent) override { Positions.append(percent); }
    bool Cancelled() const override { return false; }
    void End() override { Texts.append("<end>"); }
    QList<QByteArray> Texts;
    QList<int> Positions;
};

// The program's own path: the unit factory scans its units, a Kova unit's
// alarm codes reach the session's alarm history, and the dialog shows the
// download and conversion texts.
TEST_F(UnitLogImport, ScanOfTheSessionUnitsImportsIntoTheSessionStores)
{
    StartServer();
    PutLog("Log.txt", { Line(1, 1, "S", "MA"), Line(2, 172), Line(3, 178) });
    TestSession session;
    TUnit_Factory& factory = *session.UnitFactory();
    TAbstractQelUnit* rack = factory.CreateUnit(utKova);
    TAbstractQelUnit* emulated = factory.CreateUnit(utKova);
    ASSERT_TRUE(rack && emulated);
    rack->SetIPAddress(UnitAddress);
    rack->SetShortDescription("Rack A");
    rack->SetSerialNumber("M0000042");
    rack->SetActive(true);
    emulated->SetIPAddress("127.0.0.9");
    emulated->SetShortDescription("Emulated");
    emulated->SetSerialNumber("M0000043");
    emulated->SetActive(true);

    // The total counts every byte moved, the listing ("Log.txt\r\n") too.
    const qint64 moved = QFileInfo(UnitFile("Log.txt")).size() + 9;
    const QByteArray downloaded = "Downloading Rack A Log (" + QByteArray::number(moved / 1024.0, 'f', 2) + "KB)";
    TRecordingProgress progress;
    const TLogScanReport report = factory.ScanForNewLogs(&progress);
    // Code 178 is none of the rack's codes: that line is skipped and reported.
    EXPECT_EQ(report.Summary(), "1 log line(s) could not be read and were skipped.\n");
    EXPECT_EQ(report.ImportedLines, 2);
    ASSERT_EQ(session.EventLog()->Count(), 2);
    EXPECT_EQ(session.EventLog()->Record(0).Description.Text(), AlarmTypeName(1));
    ASSERT_EQ(session.AlarmHistory()->Count(), 1);
    EXPECT_EQ(session.AlarmHistory()->Record(0).Category, cMajor);
    EXPECT_EQ(progress.Positions, QList<int>({ 50, 100 }));
    ASSERT_GE(progress.Texts.size(), 5);
    EXPECT_EQ(progress.Texts.at(0), "<begin>");
    EXPECT_EQ(progress.Texts.at(1), "Scanning Rack A for any new logs. ");
    EXPECT_TRUE(progress.Texts.contains(downloaded)) << progress.Texts.join(" | ").constData();
    EXPECT_EQ(progress.Texts.at(progress.Texts.size() - 3), "Converting log to GUI format : 100.00%");
    EXPECT_EQ(progress.Texts.at(progress.Texts.size() - 2), "Scanning Emulated for any new logs. ");
    EXPECT_EQ(progress.Texts.last(), "<end>");
    // A file with a skipped line stays on the unit.
    EXPECT_TRUE(QFile::exists(UnitFile("Log.txt")));
}

// Cancel ends a stalled download at once, not after the time-out.
TEST_F(UnitLogImport, CancelEndsAStalledScan)
{
    FTPTimeout = 20000;
    StartServer("stall");
    PutLog("Log.txt", { Line(1, 1) });
    TestSession session;
    TUnit_Factory& factory = *session.UnitFactory();
    TAbstractQelUnit* rack = factory.CreateUnit(utKova);
    rack->SetIPAddress(UnitAddress);
    rack->SetSerialNumber("M0000042");
    rack->SetActive(true);
    QTimer::singleShot(300, [&] { factory.CancelLogScan(); });
    QElapsedTimer run;
    run.start();
    const TLogScanReport report = factory.ScanForNewLogs(nullptr);
    EXPECT_LT(run.elapsed(), 3000);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_TRUE(report.Failures.isEmpty());
    EXPECT_EQ(session.EventLog()->Count(), 0);
    EXPECT_TRUE(QFile::exists(UnitFile("Log.txt")));
    EXPECT_FALSE(factory.LogScanRunning());
}

} // namespace
