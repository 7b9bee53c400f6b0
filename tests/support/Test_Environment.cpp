/*
 * Gives a test its surroundings: data and configuration folders named by environment variables, a
 * manual clock whose steps also run the event loop, a network namespace of its own and helper
 * server processes. A wait's step reaches TManualSteps through the hook, which settles the network
 * around each advance of the clock; ProcessUntil finds the same object through a global pointer.
 * Sockets stay in the namespace they were opened in, so the private network has to be entered
 * before a test opens its own.
 */
#include "Test_Environment.h"
#include "Settled_Wire.h"

#include "base/Abstract_Qel_Unit.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString TempFolderTemplate(TTempPlace place)
{
    // Memory is a wish only: without a writable /dev/shm the folder goes to the system's temporary
    // place.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString folder = place == TTempPlace::Memory && shm.isDir() && shm.isWritable() ? shm.filePath()
                                                                                         : QDir::tempPath();
    return folder + QStringLiteral("/") + QCoreApplication::applicationName() + QStringLiteral("-XXXXXX");
}

} // namespace

TempProgramFolders::TempProgramFolders(TTempPlace place)
    : m_data(TempFolderTemplate(place)), m_config(TempFolderTemplate(place)),
      m_oldData(qgetenv("QUINTARA_DATA_DIR")), m_oldConfig(qgetenv("QUINTARA_CONFIG_DIR"))
{
    qputenv("QUINTARA_DATA_DIR", m_data.path().toLocal8Bit());
    qputenv("QUINTARA_CONFIG_DIR", m_config.path().toLocal8Bit());
}

TempProgramFolders::~TempProgramFolders()
{
    qputenv("QUINTARA_DATA_DIR", m_oldData);
    qputenv("QUINTARA_CONFIG_DIR", m_oldConfig);
}

QString TempProgramFolders::DataFolder() const
{
    return m_data.path() + QLatin1Char('/');
}

QString TempProgramFolders::ConfigFolder() const
{
    return m_config.path() + QLatin1Char('/');
}

void TempProgramFolders::WriteDataFile(const QString& name, const QByteArray& contents) const
{
    const QString path = DataFolder() + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
}

namespace {

// The innermost living object with a settled wire, not owned here; null when there is none. Each
// object puts its predecessor back, so nested ones must end in reverse order.
TManualSteps* g_settledSteps = nullptr;

} // namespace

TManualSteps::TManualSteps(quint64 start, TWire wire)
    : m_clock(start)
    , m_wire(wire == TWire::Settled ? std::make_unique<TSettledWire>() : nullptr)
{
    // The hook holds this object's address, so the destructor takes it out before the members go.
    platform::TWaitHelper::SetStepHook([this](int ms) { Step(ms); });
    if (m_wire)
        m_previous = std::exchange(g_settledSteps, this);
}

TManualSteps::~TManualSteps()
{
    platform::TWaitHelper::SetStepHook(nullptr);
    if (m_wire)
        g_settledSteps = m_previous;
}

TManualSteps* TManualSteps::Settled()
{
    return g_settledSteps;
}

void TManualSteps::Settle()
{
    if (!m_wire)
        QCoreApplication::processEvents();
    else if (!m_wire->Settle())
        ADD_FAILURE() << "the test's network did not come to rest: " << m_wire->Failure();
}

void TManualSteps::Step(int ms)
{
    // Answers already on their way are taken in at the old time. Without this they would be
    // handled after the advance and seem late by the whole step.
    if (m_wire)
        Settle();
    Advance(quint64(ms));
    Settle();
    if (AfterStep)
        AfterStep();
}

namespace {

bool WriteProcFile(const char* path, const QByteArray& text)
{
    QFile f(QString::fromLatin1(path));
    // Unbuffered, so the text reaches the kernel in one write and a refusal shows in the result
    // here, not at a later flush.
    return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && f.write(text) == text.size();
}

// A user who is not root may still make a network namespace inside a user
// namespace of its own, mapped to root there (only while the process has
// one thread; scripts/test.sh does it for the whole run instead).
bool UnshareNetwork()
{
    if (unshare(CLONE_NEWNET) == 0)
        return true;
    // Read before the new user namespace exists: inside it, until the maps are written, the
    // process's ids show as the overflow id.
    const QByteArray uid = QByteArray::number(uint(getuid()));
    const QByteArray gid = QByteArray::number(uint(getgid()));
    if (geteuid() == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // The kernel refuses an unprivileged gid_map until setgroups is denied, so this comes first.
    WriteProcFile("/proc/self/setgroups", "deny");
    // Inside id, outside id, count: "0 1000 1" makes user 1000 root in the namespace and maps
    // nobody else.
    return WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1")
        && WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}

} // namespace

bool EnterPrivateNetwork()
{
    static int state = 0; // 0 untried, 1 entered, 2 not possible
    if (state == 0) {
        // Set before the attempt, so that every way of failing leaves it at 2 and later calls do
        // not try again.
        state = 2;
        if (UnshareNetwork()) {
            // Opened after the unshare, so it acts on the new namespace, whose loopback starts out
            // down.
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            ifreq ifr {};
            std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
            if (fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0) {
                ifr.ifr_flags |= IFF_UP;
                if (ioctl(fd, SIOCSIFFLAGS, &ifr) == 0)
                    state = 1;
                // A command socket opened before lives in the old namespace.
                TAbstractQelUnit::ResetSharedClientSocket();
            }
            if (fd >= 0)
                close(fd);
        }
        if (state != 1)
            std::fprintf(stderr, "No private network namespace for this test program (%s): its sockets "
                                 "share the caller's network; run the tests through scripts/test.sh\n",
                std::strerror(errno));
    }
    return state == 1;
}

bool TestsHavePrivateNetwork()
{
    return EnterPrivateNetwork();
}

bool WaitUntilFileIsStill(const QString& fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return false;
    // No fraction in either time suggests a file system that keeps whole seconds, where a second
    // change could leave the same stamp; hence the longer wait. A change at 100.250 s is still at
    // 100.550 s, one stamped 100 s at 102.3 s.
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const qint64 changed = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000;
    const qint64 still = changed + (wholeSeconds ? 2300 : 300);
    while (QDateTime::currentMSecsSinceEpoch() < still)
        QThread::msleep(20);
    return true;
}

bool ProcessUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // On settled steps Done holds with every answer in.
        if (done()) {
            TManualSteps* steps = TManualSteps::Settled();
            if (!steps)
                return true;
            // What settling delivers may undo the condition, so it is asked again and must hold
            // both times. Done can thus run often and should change nothing.
            steps->Settle();
            if (done())
                return true;
        }
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void DieWithParent()
{
    // Runs in the child before the server's program starts, and the setting outlasts that start: a
    // test that crashes leaves no server behind. The signal follows the end of the thread that
    // started the child.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool StartReadyServer(QProcess& server, const QString& script, const QStringList& arguments)
{
    server.setChildProcessModifier(DieWithParent);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
    if (!server.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    // Only a whole line counts. After 10 s without one, whatever is there is compared with "ready"
    // and the start fails.
    while (!server.canReadLine() && t.elapsed() < 10000)
        server.waitForReadyRead(100);
    return server.readLine().trimmed() == "ready";
}

bool StartRackFtpServer(QProcess& server, const QByteArray& address, const QString& root, const QStringList& options)
{
    return StartReadyServer(server, QStringLiteral(QNMS_SOURCE_DIR "/tests/support/rack_ftp_server.py"),
        QStringList { QString::fromLatin1(address), root } + options);
}

namespace {

// Undoes what an earlier test left in the wait helper and the console. gtest calls this before it
// constructs the test's fixture, so the fixture's constructor already starts afresh.
class TResumeWaits : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        platform::TWaitHelper::ResumeWaits();
        Console().Clear();
    }
};

} // namespace

// Call it once, before the tests run: each call appends another listener, which gtest then owns
// and deletes.
void ResumeWaitsBeforeEachTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TResumeWaits);
}
