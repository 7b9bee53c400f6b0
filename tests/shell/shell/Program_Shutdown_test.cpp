/*
 * Runs the quintara-nms binary as a child process, waits for its start-up line, sends it the
 * signal under test and requires a normal exit. The files left in the data folder are then read
 * back, so the checks cover what reached the disk.
 */
#include "stores/Log_Object_Global.h"
#include "Test_Environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

// The built program, started for real: after its start-up a termination
// signal runs the closing sequence, which saves the profile and the stores.
namespace {

// An offscreen screen of 1280 x 1024 (the default one is smaller than the
// program's minimum and would bring up the resolution warning).
QString WriteScreenConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("screen.json");
    // The file is flushed and closed when f goes out of scope, so it is complete before the
    // program starts.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBpp":32,"dpr":1}]})");
    return path;
}

// Seen accumulates across reads, so a text split between two of them is still found. Output is
// drained before the state is checked, so the last words of a program that has just ended still
// count.
bool WaitForOutput(QProcess& program, const QByteArray& text, QByteArray& seen, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        program.waitForReadyRead(100);
        seen += program.readAll();
        if (seen.contains(text))
            return true;
        if (program.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

} // namespace

class ProgramShutdown : public ::testing::TestWithParam<int> {};

TEST_P(ProgramShutdown, SignalAfterStartUpSavesProfileAndLog)
{
    TempProgramFolders folders(TTempPlace::Memory);
    folders.WriteDataFile("ConfigOptions.ini",
        "[Appearance]\r\nAppName=Test NMS\r\n[ConfigOptions]\r\nMonitor=1\r\nPersistFullLocalMachineLogs=1\r\n");
    QTemporaryDir screenDir;
    // Declared after the folders, so it is destroyed first: a child still running after a failed
    // assertion is killed before its folders go.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + WriteScreenConfig(screenDir));
    env.insert("QUINTARA_STARTUP_TIMING", "1");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QNMS_BINARY_DIR "/quintara-nms"), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray output;
    ASSERT_TRUE(WaitForOutput(program, "Start-up took", output, 15000)) << output.constData();

    ::kill(pid_t(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(15000)) << output.constData();
    // A process killed by the signal's default action would report CrashExit.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << (output + program.readAll()).constData();

    EXPECT_TRUE(QFile::exists(folders.DataFolder() + "config.xml"));
    QFile log(folders.DataFolder() + "log.dat");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    // Exactly one record is expected; stopping here also keeps DecodeLogRecord from a short
    // buffer.
    ASSERT_EQ(bytes.size(), LogRecordSize);
    TLog_Record record;
    DecodeLogRecord(bytes.constData(), record);
    EXPECT_EQ(record.Description.Text(), "User logged into NMS");
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramShutdown, ::testing::Values(SIGTERM, SIGHUP));
