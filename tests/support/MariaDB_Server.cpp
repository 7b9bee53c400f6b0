/*
 * Runs a private MariaDB server for the test program and lets tests stall, crash, restart and
 * watch it. The constructor copies a prepared data folder, picks a port, starts the daemon and
 * creates the test user, stopping at the first of the folder and start steps that fails.
 * Administrative statements go through the command-line client on the server's socket, while the
 * test user's account is for TCP. Failures are kept as text in m_error, which also decides whether
 * the server counts as running.
 */
#include "MariaDB_Server.h"
#include "Test_Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

namespace {

// The second search covers daemons in /usr/sbin, which is often not on a normal user's PATH. An
// empty result makes the later process start fail.
QString Program(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

// True needs a start, an end within the timeout, a normal exit and code 0. Output holds standard
// output and errors together, or the start failure.
bool Run(const QString& program, const QStringList& args, QByteArray& output, int timeoutMs = 120000,
         const QByteArray& input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier(DieWithParent);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        output = "cannot start " + program.toLocal8Bit();
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // The client reads statements until end of input, so without this close it would wait until
    // the timeout.
    p.closeWriteChannel();
    const bool done = p.waitForFinished(timeoutMs);
    output = p.readAll();
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TMariaDB_Server& TMariaDB_Server::Shared()
{
    // Stopped while the application object still exists (its process
    // handling is gone after).
    static TMariaDB_Server* server = nullptr;
    if (!server) {
        server = new TMariaDB_Server;
        qAddPostRoutine([] {
            delete server;
            server = nullptr;
        });
    }
    return *server;
}

// The server's socket lies in this folder, and Linux allows about 107 characters for a socket
// path, so the folder's path must stay short.
TMariaDB_Server::TMariaDB_Server()
    : m_dir(QStringLiteral("/tmp/qnms-db-XXXXXX"))
{
    if (!Install())
        return;
    // Listening on port 0 makes the kernel choose a free port. The probe must close before
    // mariadbd binds it; m_port then stays the same over restarts.
    QTcpServer probe;
    if (probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        m_port = probe.serverPort();
    probe.close();
    if (!Start())
        return;
    // The account names the address, not localhost, because the server runs with
    // --skip-name-resolve and matches TCP clients by IP.
    const QByteArray setup = "CREATE USER IF NOT EXISTS 'nms'@'127.0.0.1' IDENTIFIED BY '" + Password()
        + "'; GRANT ALL ON *.* TO 'nms'@'127.0.0.1'; FLUSH PRIVILEGES;";
    Sql(setup);
}

TMariaDB_Server::~TMariaDB_Server()
{
    // Members are destroyed after this body, so the server has ended before m_dir removes its
    // data.
    Kill();
}

// The data folder: a copy of a template made once per build folder.
bool TMariaDB_Server::Install()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString templ = QStringLiteral(QNMS_BINARY_DIR "/test-mariadb-template");
    QByteArray out;
    {
        // Test programs running in parallel share the template: one makes it while the others wait
        // here and then find it ready.
        QLockFile lock(templ + QStringLiteral(".lock"));
        // Five minutes is longer than the 120 seconds Run allows the installation, so a slow one
        // does not lose its lock as stale.
        lock.setStaleLockTime(300000);
        lock.lock();
        if (!QFileInfo::exists(templ + QStringLiteral("/mysql"))) {
            const QString work = templ + QStringLiteral(".work");
            // An interrupted installation may have left a partial work folder.
            QDir(work).removeRecursively();
            QStringList args {QStringLiteral("--no-defaults"), QStringLiteral("--auth-root-authentication-method=normal"),
                QStringLiteral("--skip-test-db"), QStringLiteral("--datadir=") + work};
            if (geteuid() == 0)
                args << QStringLiteral("--user=root");
            if (!Run(Program(QStringLiteral("mariadb-install-db")), args, out)) {
                m_error = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(out.right(2000));
                return false;
            }
            QDir(templ).removeRecursively();
            // The finished folder is renamed into place, so the mysql subfolder tested above
            // exists only in a complete template.
            if (!QDir().rename(work, templ)) {
                m_error = QStringLiteral("cannot place the template data folder");
                return false;
            }
        }
    }
    if (!Run(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), templ, m_dir.path() + QStringLiteral("/data")}, out)) {
        m_error = QStringLiteral("copying the data folder failed: ") + QString::fromLocal8Bit(out);
        return false;
    }
    return true;
}

// Also usable as a restart: a running server is killed first, and the data folder and port are
// kept.
bool TMariaDB_Server::Start()
{
    Kill();
    const QString dir = m_dir.path();
    // A killed server leaves its socket file behind, and the wait below takes the file's presence
    // as a sign that the new server is listening.
    QFile::remove(dir + QStringLiteral("/s.sock"));
    // Temporary tables in a folder of the server's own: the shared /tmp is
    // every test program's, and an internal temporary table's file was once
    // gone from it under a running statement.
    QDir().mkpath(dir + QStringLiteral("/tmp"));
    // --no-defaults has to be the first option. With the flush setting at 0, InnoDB writes its log
    // about once a second, so a Kill can lose the latest commits. The general log feeds
    // LoggedStatements.
    QStringList args {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir + QStringLiteral("/data"),
        QStringLiteral("--tmpdir=") + dir + QStringLiteral("/tmp"),
        QStringLiteral("--socket=") + dir + QStringLiteral("/s.sock"), QStringLiteral("--port=") + QString::number(m_port),
        QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
        QStringLiteral("--skip-log-bin"), QStringLiteral("--innodb-buffer-pool-size=32M"),
        QStringLiteral("--innodb-log-file-size=16M"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
        QStringLiteral("--general-log=1"), QStringLiteral("--general-log-file=") + dir + QStringLiteral("/general.log"),
        QStringLiteral("--log-error=") + dir + QStringLiteral("/error.log"),
        QStringLiteral("--pid-file=") + dir + QStringLiteral("/server.pid")};
    // mariadbd refuses to run as root unless told so explicitly.
    if (geteuid() == 0)
        args << QStringLiteral("--user=root");
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier(DieWithParent);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(Program(QStringLiteral("mariadbd")), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("mariadbd does not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls for up to 60 seconds, leaving early when the process ends, with the tail of its error
    // log as the reason.
    while (t.elapsed() < 60000) {
        if (m_process->state() != QProcess::Running) {
            QFile log(dir + QStringLiteral("/error.log"));
            log.open(QIODevice::ReadOnly);
            m_error = QStringLiteral("mariadbd ended: ") + QString::fromLocal8Bit(log.readAll().right(2000));
            return false;
        }
        QByteArray out;
        if (QFileInfo::exists(dir + QStringLiteral("/s.sock")) && Sql("SELECT 1", &out)) {
            // A probe that failed during the wait left its text in m_error, which would keep
            // Running() false.
            m_error.clear();
            return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("mariadbd does not answer");
    return false;
}

// A failed Sql call also sets m_error, so this stays false after one until a Start succeeds.
bool TMariaDB_Server::Running() const
{
    return m_process && m_process->state() == QProcess::Running && m_error.isEmpty();
}

namespace {

// True once every thread of the process shows the stopped state: a SIGSTOP
// is delivered after kill() returns, and a server that is still running
// answers a statement or two more.
bool AllThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return false;
    for (const QString& id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that ended meanwhile
        const QByteArray text = stat.readAll();
        // The thread name stands in parentheses and may itself contain spaces or a parenthesis, so
        // the last one is sought. In "12 (a b) T 1" it is at 7 and the state at 9.
        const int close = text.lastIndexOf(')');
        if (close < 0 || close + 2 >= text.size())
            return false;
        const char state = text[close + 2];
        // T is stopped by a signal, t by a tracer.
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

} // namespace

// Returns once all threads have stopped, or after two seconds without reporting that some have
// not.
void TMariaDB_Server::Suspend()
{
    if (!m_process || m_process->processId() <= 0)
        return;
    const qint64 pid = m_process->processId();
    ::kill(pid_t(pid), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    while (!AllThreadsStopped(pid) && waited.elapsed() < 2000)
        QThread::usleep(500);
}

void TMariaDB_Server::Resume()
{
    if (m_process && m_process->processId() > 0)
        ::kill(pid_t(m_process->processId()), SIGCONT);
}

// SIGKILL also ends a suspended server. The process object is dropped, so Suspend, Resume and a
// second Kill then do nothing.
void TMariaDB_Server::Kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(10000);
    m_process.reset();
}

// The client stops at the first failing statement, and the effects of those before it remain. Rows
// come back tab-separated without column names; output is filled on failure too.
bool TMariaDB_Server::Sql(const QByteArray& statements, QByteArray* output)
{
    QByteArray out;
    const bool ok = Run(Program(QStringLiteral("mariadb")),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_dir.path() + QStringLiteral("/s.sock"),
            QStringLiteral("-uroot"), QStringLiteral("--batch"), QStringLiteral("--skip-column-names")},
        out, 60000, statements);
    if (output)
        *output = out;
    if (!ok)
        m_error = QString::fromLocal8Bit(out);
    return ok;
}

// The mark is the log's size in bytes: take it before the action to be watched, then pass it to
// LoggedStatements.
qint64 TMariaDB_Server::LogMark() const
{
    return QFileInfo(m_dir.path() + QStringLiteral("/general.log")).size();
}

QList<QByteArray> TMariaDB_Server::LoggedStatements(qint64 mark, const QByteArray& command) const
{
    QFile log(m_dir.path() + QStringLiteral("/general.log"));
    QList<QByteArray> out;
    if (!log.open(QIODevice::ReadOnly) || !log.seek(mark))
        return out;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // "<time>\t    <id> <Command>\t<text>"
        static const QByteArray kinds[] = {" Query\t", " Prepare\t", " Execute\t"};
        // For a line ending in " Query\tSELECT 1", an empty command gives "Query: SELECT 1" and
        // the command "Query" gives "SELECT 1". A statement of several lines yields just its
        // first, as the rest carry no command name.
        for (const QByteArray& kind : kinds) {
            const qsizetype at = line.indexOf(kind);
            if (at < 0)
                continue;
            const QByteArray name = kind.mid(1, kind.size() - 2);
            if (command.isEmpty() || command == name)
                out.append(command.isEmpty() ? name + ": " + line.mid(at + kind.size()) : line.mid(at + kind.size()));
            break;
        }
    }
    return out;
}

// The name goes into the SQL unquoted, so it must be a plain identifier. All statements share one
// client run, so USE holds for the tables after it. Table names are case-sensitive on Linux, so
// keep their spelling.
bool TMariaDB_Server::CreateNmsDatabase(const QByteArray& name)
{
    return Sql("DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name + " DEFAULT CHARACTER SET latin1; USE "
        + name + ";\n"
        "CREATE TABLE HIER_CONFIG (ID INT AUTO_INCREMENT PRIMARY KEY, NAME VARCHAR(60), DESCRIPTION VARCHAR(300),"
        " NUM_LEVELS INT) ENGINE=InnoDB;\n"
        "CREATE TABLE HIER_OBJECT (ID INT AUTO_INCREMENT PRIMARY KEY, CONFIG_ID INT, IS_UNIT INT, UNIT_TYPE INT,"
        " IP_ADDRESS VARCHAR(64), CUSTOM_NAME VARCHAR(255), LEFT_POS INT, TOP_POS INT, BRANCH_LEVEL INT,"
        " BRANCH_ID INT, PARENT_BRANCH_ID INT, BITMAP_ID INT, LINE_TARGET_X INT, LINE_TARGET_Y INT,"
        " INDEX (CONFIG_ID)) ENGINE=InnoDB;\n"
        "CREATE TABLE HIER_BITMAP (ID INT AUTO_INCREMENT PRIMARY KEY, NAME VARCHAR(255), BM_STANDARD MEDIUMBLOB,"
        " BM_MINOR MEDIUMBLOB, BM_MAJOR MEDIUMBLOB, BM_CRITICAL MEDIUMBLOB) ENGINE=InnoDB;\n"
        "CREATE TABLE NMS_VERSION (BUILD INT);\n"
        "CREATE TABLE UNITS_LOGGING (UNIT_ID INT PRIMARY KEY, IP_ADDRESS VARCHAR(64));\n"
        "CREATE TABLE UNIT_LOGS (ID INT AUTO_INCREMENT PRIMARY KEY, LOG_CODE INT, DATE_TIME DOUBLE, CARD_ID INT,"
        " SEVERITY INT, PARAM_1 VARCHAR(50), PARAM_2 VARCHAR(50), PARAM_3 VARCHAR(50), LOG_TYPE CHAR(1),"
        " UNIT_ID INT, INDEX (UNIT_ID, DATE_TIME));\n"
        "CREATE TABLE unit_ip_logs (UNIT_IP_LOG_ID INT AUTO_INCREMENT PRIMARY KEY, Date_time DOUBLE, Tx_Packets INT,"
        " Rx_Packets INT, Loss_Conn INT, Drop_Pckt INT, Misconf_Pckt INT, Reseq_Act INT, UNIT_ID INT,"
        " INDEX (UNIT_ID, Date_time));\n");
}
