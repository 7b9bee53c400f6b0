#pragma once
// A real MariaDB server for the database tests, started once per test
// program inside the program's network namespace: a data folder copied from
// a template that mariadb-install-db made (kept in the build folder), then
// mariadbd on a socket and a free loopback port, with the general log on.
// The tests connect as the user User()/Password() over 127.0.0.1 and make
// the tables they need.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

class TMariaDB_Server {
public:
    // The program's server, started at the first call (stopped at exit).
    static TMariaDB_Server& Shared();

    bool Running() const;
    QString Error() const { return m_error; }
    quint16 Port() const { return m_port; }
    static QByteArray Host() { return "127.0.0.1"; }
    static QByteArray User() { return "nms"; }
    static QByteArray Password() { return "nms-test-pass"; }

    // Runs statements as root through the socket; false (with the output in
    // Error()) when the client fails.
    bool Sql(const QByteArray& statements, QByteArray* output = nullptr);

    // Drops and makes the database with the tables the program reads and
    // writes (the program makes none): HIER_CONFIG, HIER_OBJECT, HIER_BITMAP,
    // NMS_VERSION, UNITS_LOGGING, UNIT_LOGS, unit_ip_logs. The hierarchy
    // tables are InnoDB: a configuration is saved in one transaction.
    bool CreateNmsDatabase(const QByteArray& name);

    // Ends the server at once (SIGKILL), as a crash would.
    void Kill();
    // Starts it again on the same data and port.
    bool Start();
    // Stops the server's process (SIGSTOP): connections stay open and
    // nothing answers, as with a stalled server; Resume lets it go on.
    void Suspend();
    void Resume();

    // The statements the server logged after Mark (Query, Prepare and
    // Execute lines, command name and text).
    qint64 LogMark() const;
    QList<QByteArray> LoggedStatements(qint64 mark, const QByteArray& command = "") const;

    ~TMariaDB_Server();

private:
    TMariaDB_Server();
    bool Install();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

// Skips the running test when the server could not be started (the reason
// is printed); use at the top of every database test.
#define REQUIRE_MARIADB()                                                                 \
    do {                                                                                  \
        if (!TMariaDB_Server::Shared().Running())                                         \
            GTEST_FAIL() << "MariaDB test server: " << TMariaDB_Server::Shared().Error().toStdString(); \
    } while (0)
