// The unit log import's bookmark, cancel, size limit and the messages of
// oversized listings, against a real FTP server on an address of the test's
// private network.
#include "Unit_Log_Fixture.h"

#include "platform/Tick_Source.h"
#include "stores/Save_Leftovers.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Units with numbered files never import a current "Log.txt"; once the
// import is done it is deleted on the unit, and the numbered files stay.
TEST_F(UnitLogImport, CurrentLogOfANumberedUnitIsDeletedAfterTheImport)
{
    StartServer();
    PutLog("Log.txt", { Line(9, 9) });
    PutLog("log_00000001.txt", { Line(1, 1), Line(2, 2) });
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 1, 2 }));
    EXPECT_FALSE(QFile::exists(UnitFile("Log.txt")));
    EXPECT_TRUE(QFile::exists(UnitFile("log_00000001.txt")));
    EXPECT_EQ(LocalLogFiles(), QStringList());
}

// The operator cancels after some lines went into the log (the dialog's
// Cancel also aborts the unit's transfer, as the scan does); the next import
// takes the rest, and every line reaches the log once. Units with numbered
// files keep their place in the bookmark; the others finish the file under
// way and delete what was imported.
TEST_F(UnitLogImport, CancelledImportThenResumedTakesEveryLineOnce)
{
    const struct {
        bool Numbered;
        int CancelAfter;  // lines imported when Cancel is pressed
        QList<int> First; // codes in the log after the cancelled import
        QStringList LeftOnUnit;
    } cases[] = {
        { true, 1, { 1 }, { "log_00000001.txt", "log_00000002.txt" } },
        { true, 3, { 1, 2, 3 }, { "log_00000001.txt", "log_00000002.txt" } },
        { true, 5, { 1, 2, 3, 4, 5 }, { "log_00000001.txt", "log_00000002.txt" } },
        { false, 2, { 1, 2, 3 }, { "Log.txt", "log_00000002.txt" } },
        { false, 5, { 1, 2, 3, 4, 5, 6, 7 }, { "Log.txt" } },
    };
    StartServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Numbered ? "numbered" : "current file") << ", cancel after "
                                        << c.CancelAfter);
        const int base = StartAgain();
        m_unit.Numbered = c.Numbered;
        PutLog("log_00000001.txt", { Line(1, 1), Line(2, 2), Line(3, 3) });
        PutLog("log_00000002.txt", { Line(4, 4), Line(5, 5), Line(6, 6), Line(7, 7) });
        QList<int> all { 1, 2, 3, 4, 5, 6, 7 };
        if (!c.Numbered) {
            PutLog("Log.txt", { Line(8, 8), Line(9, 9) });
            all << 8 << 9;
        }
        {
            // The import looks at Cancel every 15 ms of the tick source.
            platform::ScopedManualClock clock;
            TCancelProgress progress;
            int lines = 0;
            m_unit.OnLine = [&] {
                if (++lines != c.CancelAfter)
                    return;
                progress.Pressed = true;
                m_unit.AbortFtpTransfer();
                clock.Advance(20);
            };
            const TLogUpdateReport cancelled = m_unit.UpdateLog(&progress);
            m_unit.OnLine = nullptr;
            EXPECT_EQ(cancelled.Result, TLogUpdateResult::Cancelled) << cancelled.Error.constData();
            EXPECT_EQ(ImportedCodes().mid(base), c.First);
            EXPECT_EQ(cancelled.ImportedLines, c.First.size());
        }
        EXPECT_EQ(QDir(m_root.path() + "/Logs").entryList(QDir::Files), c.LeftOnUnit);

        const TLogUpdateReport resumed = m_unit.UpdateLog(nullptr);
        ASSERT_EQ(resumed.Result, TLogUpdateResult::Imported) << resumed.Error.constData();
        EXPECT_EQ(ImportedCodes().mid(base), all);
        EXPECT_EQ(m_unit.UpdateLog(nullptr).ImportedLines, 0);
        EXPECT_EQ(ImportedCodes().mid(base), all);
        EXPECT_EQ(LocalLogFiles(), QStringList());
    }
}

// The last imported line comes back from LastLog.ini byte for byte, whatever
// it holds, so an import with nothing new imports nothing.
TEST_F(UnitLogImport, LastLineOfAnyTextResumesWhereItStopped)
{
    const QByteArray texts[] = { Line(2, 2) + " ", " " + Line(2, 2), "\"" + Line(2, 2) + "\"",
        "'" + Line(2, 2) + "'", Line(2, 2) + "\rmore", Line(2, 2) + ",%41 = ;[x]\xE9\x01",
        Line(2, 2) + QByteArray(1500, ' ') + "end" };
    StartServer();
    for (const QByteArray& last : texts) {
        SCOPED_TRACE(last.left(60).constData());
        const int base = StartAgain();
        PutLog("log_00000001.txt", { Line(1, 1), last });
        const TLogUpdateReport first = m_unit.UpdateLog(nullptr);
        ASSERT_EQ(first.Result, TLogUpdateResult::Imported) << first.Error.constData();
        const int count = m_log.Count();
        EXPECT_EQ(ReadLogBookmark(LastLogFileName(), "M0000042").LastLine, last);

        for (int again = 0; again < 2; ++again) {
            const TLogUpdateReport nothing = m_unit.UpdateLog(nullptr);
            ASSERT_EQ(nothing.Result, TLogUpdateResult::Imported) << nothing.Error.constData();
            EXPECT_EQ(nothing.ImportedLines + nothing.SkippedLines, 0);
            EXPECT_EQ(m_log.Count(), count);
        }
        PutLog("log_00000001.txt", { Line(3, 3) });
        EXPECT_EQ(m_unit.UpdateLog(nullptr).ImportedLines, 1);
        EXPECT_EQ(ImportedCodes().mid(base).last(), 3);
    }
}

// A bookmark an older version wrote (the line as plain text) still counts.
TEST_F(UnitLogImport, PlainBookmarkOfAnOlderVersionIsResumed)
{
    StartServer();
    PutLog("log_00000001.txt", { Line(1, 1), Line(2, 2), Line(3, 3) });
    platform::TIniFile ini(LastLogFileName());
    ini.WriteString("M0000042", "LastFile", "log_00000001.txt");
    ini.WriteString("M0000042", "LastLogEntry", QString::fromLatin1(Line(2, 2)));
    ini.WriteInteger("M0000042", "LastLogLineNumber", 2);
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    ASSERT_EQ(report.Result, TLogUpdateResult::Imported) << report.Error.constData();
    EXPECT_EQ(ImportedCodes(), QList<int>({ 3 }));
    EXPECT_EQ(Bookmark(), QStringList({ "log_00000001.txt", QString::fromLatin1(Line(3, 3)), "3" }));
}

// The bookmark's keys go in one replace of LastLog.ini: a program killed at
// any moment of its writes leaves one whole bookmark, never a mix of two,
// and the next start removes the temporaries such kills leave.
TEST(LogBookmark, AKillDuringTheWritesLeavesOneWholeBookmark)
{
    ScopedUnitSinks folders;
    const QString ini = LastLogFileName();
    const TLogBookmark a { "log_00000001.txt", "first \"line\" ", 7 };
    const TLogBookmark b { "log_00000002.txt", " second\rline", 12 };
    ASSERT_TRUE(WriteLogBookmark(ini, "M1", a));
    auto same = [](const TLogBookmark& x, const TLogBookmark& y) {
        return x.File == y.File && x.LastLine == y.LastLine && x.Count == y.Count;
    };
    for (int round = 0; round < 35; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                WriteLogBookmark(ini, "M1", b);
                WriteLogBookmark(ini, "M1", a);
            }
        }
        // Kill it at a different moment each round.
        ::usleep(useconds_t(500 + 397 * (round % 11)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const TLogBookmark read = ReadLogBookmark(ini, "M1");
        EXPECT_TRUE(same(read, a) || same(read, b)) << "round " << round << ": " << read.File.constData() << " "
                                                    << read.Count;
    }
    RemoveOwnSaveLeftovers();
    EXPECT_EQ(QDir(GetDataFolder()).entryList(QDir::Files), QStringList({ "LastLog.ini" }));
}

// Units whose logs are far larger than any unit keeps: refused at the
// limit of the settings, announced or not, with a clear error and nothing
// left behind.
TEST_F(UnitLogImport, OversizedLogIsRefusedAtTheLimit)
{
    ASSERT_TRUE(WriteConfigOption("ConfigOptions", "MaxUnitLogBytes", "65536"));
    StartServer();
    PutLog("log_00000001.txt", { Line(1, 1) });
    for (const char* mode : { "huge", "endless" }) {
        SCOPED_TRACE(mode);
        SetServerMode(mode);
        QElapsedTimer run;
        run.start();
        const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
        EXPECT_LT(run.elapsed(), 3000);
        EXPECT_EQ(report.Result, TLogUpdateResult::Failed);
        EXPECT_TRUE(report.Error.contains("larger than the download limit of 65536 bytes (setting MaxUnitLogBytes)"))
            << report.Error.constData();
        EXPECT_TRUE(ConsoleMentions("log download : the unit's log files are larger than the download limit"));
        EXPECT_EQ(m_log.Count(), 0);
        EXPECT_EQ(LocalLogFiles(), QStringList());
    }
    // Within the limit the same unit's log comes in.
    SetServerMode("normal");
    EXPECT_EQ(m_unit.UpdateLog(nullptr).ImportedLines, 1);
}

// A listing longer than any unit keeps is refused, and the error quotes
// nothing of it.
TEST_F(UnitLogImport, OverlongListingGivesAShortError)
{
    StartServer("longlisting");
    const TLogUpdateReport report = m_unit.UpdateLog(nullptr);
    EXPECT_EQ(report.Result, TLogUpdateResult::Failed);
    EXPECT_TRUE(report.Error.contains("listing is too long")) << report.Error.left(300).constData();
    EXPECT_LT(report.Error.size(), 300);
    EXPECT_FALSE(report.Error.contains("log_0000"));
    EXPECT_FALSE(report.Error.contains('\x1b'));
}

} // namespace
