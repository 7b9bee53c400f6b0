#include "Test_Environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

// The program as a whole: it starts, shows its window and ends in order with
// exit code 0 when the session asks it to (SIGTERM, SIGINT).
namespace {

// Waits until the process has its own handler for the signal (SigCgt in
// /proc/<pid>/status), so the test never races the program's start.
bool waitUntilCaught(qint64 pid, int sig)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("SigCgt:")) {
                    const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                    if (mask & (quint64(1) << (sig - 1)))
                        return true;
                }
            }
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace

class ProgramRun : public ::testing::TestWithParam<int> {};

TEST_P(ProgramRun, EndsInOrderOnTerminationSignal)
{
    TempProgramFolders folders;
    folders.WriteDataFile("ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QNMS_BINARY_DIR "/quintara-nms"), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(waitUntilCaught(program.processId(), GetParam())) << "the program never took the signal";
    ::kill(pid_t(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(10000)) << program.readAll().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().constData();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramRun, ::testing::Values(SIGTERM, SIGINT));
