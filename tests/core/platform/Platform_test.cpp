/*
 * Checks the platform helpers against the running system: real child processes, real files in a
 * temporary data folder and the real environment. Where an exact tick is needed, a scoped manual
 * clock replaces the system clock until the scope ends. The tests stand alone except the last
 * pair, which share the process-wide cancelled state of waits and so depend on their order.
 */
#include "platform/Data_Folder.h"
#include "platform/File_Replace.h"
#include "platform/Process_Runner.h"
#include "platform/System_Info.h"
#include "Test_Environment.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DataFolder, EnvironmentOverridesAndEndsInDelimiter)
{
    TempProgramFolders folders;
    EXPECT_EQ(platform::DataFolderPath(), folders.DataFolder());
    EXPECT_EQ(platform::ConfigFolderPath(), folders.ConfigFolder());

    // The variable belongs to the whole process, so it is saved, removed to see the built-in
    // folder, and put back before the test ends.
    const QByteArray old = qgetenv("QUINTARA_DATA_DIR");
    qunsetenv("QUINTARA_DATA_DIR");
    EXPECT_TRUE(platform::DataFolderPath().endsWith("Qel/Quintara NMS/"));
    qputenv("QUINTARA_DATA_DIR", old);
}

TEST(TickSource, ManualClockReplacesTheSystemClock)
{
    const quint64 before = platform::GetTickCount64();
    {
        platform::ScopedManualClock clock(5000);
        EXPECT_EQ(platform::GetTickCount64(), 5000u);
        clock.Advance(250);
        EXPECT_EQ(platform::GetTickCount64(), 5250u);
    }
    // Greater or equal, since both readings can fall in the same tick.
    EXPECT_GE(platform::GetTickCount64(), before);
}

TEST(ProcessRunner, ArgumentsWithQuotesAndSpacesReachTheProgramUnchanged)
{
    // Each argument holds something a shell would split, expand, unquote or drop. printf repeats
    // its format for every argument left over, so each gets a line of its own and the empty one
    // still shows as [].
    const QStringList args = {"one two", "it's", "\"quoted\"", "$HOME", "a;b|c", ""};
    QByteArray output;
    const auto result = platform::RunProcess("/usr/bin/printf", QStringList{"[%s]\\n"} + args,
                                             [&](const QByteArray& chunk) { output += chunk; }, 10000);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(output, "[one two]\n[it's]\n[\"quoted\"]\n[$HOME]\n[a;b|c]\n[]\n");
}

TEST(ProcessRunner, ExitCodesAndMissingPrograms)
{
    auto result = platform::RunProcess("/bin/sh", {"-c", "exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);

    int calls = 0;
    result = platform::RunProcess("/no/such/program", {}, [&](const QByteArray&) { ++calls; });
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_EQ(calls, 0);

    // The limit of 100 runs out long before a sleep of five seconds ends.
    result = platform::RunProcess("/bin/sleep", {"5"}, {}, 100);
    EXPECT_TRUE(result.timedOut);
}

TEST(SystemInfo, ReportsMemoryAndNames)
{
    EXPECT_GT(platform::TotalPhysicalMemory(), 0u);
    EXPECT_LE(platform::AvailablePhysicalMemory(), platform::TotalPhysicalMemory());
    EXPECT_FALSE(platform::UserName().isEmpty());
    platform::ScopedManualClock clock(777);
    platform::NoteUserInput();
    EXPECT_EQ(platform::LastInputTick(), 777u);
}

TEST(SaveLeftovers, OnlyTheTemporariesOfNamedFilesAndTheWorkFilesGo)
{
    // A leftover is a named file plus a dot and exactly six letters or digits: "abcdef" goes,
    // while five or seven characters, a dash among the six, an underscore for the dot or another
    // letter case keep the file. A work file such as user.new goes only under its exact name, so
    // user.new.abcdef stays.
    const struct {
        const char* Name;
        bool Leftover;
    } cases[] = {
        { "log.dat.Ab3xY9", true },
        { "log.dat.abcdef", true },
        { "user.new", true },
        { "log.dat", false },
        { "log.dat.abcde", false },
        { "log.dat.abcdefg", false },
        { "log.dat.abc-12", false },
        { "log.dat_abcdef", false },
        { "xlog.dat.abcdef", false },
        { "Log.dat.abcdef", false },
        { "other.ini.abcdef", false },
        { "user.new.abcdef", false },
        { "log.dat.damaged-2026", false },
    };
    TempProgramFolders folders;
    for (const auto& c : cases)
        folders.WriteDataFile(QString::fromLatin1(c.Name), "contents");
    // "folder" and "linkto" are six letters long, so both names fit the pattern; they must stay
    // because one is a directory and the other a symbolic link.
    QDir().mkpath(folders.DataFolder() + QStringLiteral("log.dat.folder"));
    ASSERT_TRUE(QFile::link(folders.DataFolder() + QStringLiteral("log.dat"),
        folders.DataFolder() + QStringLiteral("log.dat.linkto")));

    const QStringList removed
        = platform::RemoveSaveLeftovers(folders.DataFolder(), { QStringLiteral("log.dat") }, { QStringLiteral("user.new") });
    for (const auto& c : cases) {
        const QString path = folders.DataFolder() + QString::fromLatin1(c.Name);
        EXPECT_EQ(QFile::exists(path), !c.Leftover) << c.Name;
        EXPECT_EQ(removed.contains(path), c.Leftover) << c.Name;
    }
    EXPECT_TRUE(QFileInfo(folders.DataFolder() + QStringLiteral("log.dat.folder")).isDir());
    EXPECT_TRUE(QFileInfo(folders.DataFolder() + QStringLiteral("log.dat.linkto")).isSymLink());
    EXPECT_TRUE(platform::RemoveSaveLeftovers(folders.DataFolder() + QStringLiteral("absent"), { QStringLiteral("log.dat") })
                    .isEmpty());
}

// A closed main window cancels every wait of the process, as the program
// does on its way out. The next test starts with waits running (the test
// programs' main resumes them before each test): a database statement of a
// later test that outlasts its quick path would otherwise end "Cancelled".
// The two run in this order, one after the other.
TEST(WaitsBetweenTests, ATestThatEndsItsProgramCancelsEveryWait)
{
    platform::TWaitHelper::CancelAllWaits();
    // The condition is already true, yet the result is Cancelled: a cancelled process outranks a
    // finished wait.
    EXPECT_EQ(platform::TWaitHelper::Until([] { return true; }, {}), platform::TWaitResult::Cancelled);
}

TEST(WaitsBetweenTests, TheNextTestStartsWithWaitsRunning)
{
    EXPECT_FALSE(platform::TWaitHelper::WaitsCancelled());
    EXPECT_EQ(platform::TWaitHelper::Until([] { return true; }, {}), platform::TWaitResult::Done);
}
