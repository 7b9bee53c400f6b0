#pragma once
// TmySQLClient: the program's access to a MySQL/MariaDB server. Every
// operation is a task in a first-in-first-out queue (a connect goes to the
// front); ProcessTasks runs the queue to empty on the caller's thread.
//
// Every call to the server is bounded: the connection carries connect, read
// and write time-outs (seconds, settable), so a dead or stalled server fails
// the running task within them instead of holding the program.
//
// Statements with values are prepared and the values bound as parameters;
// the prepared statements are kept by text for the connection and prepared
// again after every reconnect. After ConnectedTimeOutInterval ms without a
// task the connection is closed; the next ProcessTasks reconnects first.
#include "database/SQL_Value.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

struct TMySQLLibrary;
struct st_mysql;
struct st_mysql_stmt;

enum TmySQLClientTask_StatusType {
    mySQL_Status_NotConnected = 0,
    mySQL_Status_Connecting = 1,
    mySQL_Status_Idle = 2,
    mySQL_Status_Active = 3,
    mySQL_Status_Reconnecting = 4
};

enum TClientCapability : quint16 {
    _CLIENT_LONG_PASSWORD = 1 << 0,
    _CLIENT_FOUND_ROWS = 1 << 1,
    _CLIENT_LONG_FLAG = 1 << 2,
    _CLIENT_CONNECT_WITH_DB = 1 << 3,
    _CLIENT_NO_SCHEMA = 1 << 4,
    _CLIENT_COMPRESS = 1 << 5,
    _CLIENT_ODBC = 1 << 6,
    _CLIENT_LOCAL_FILES = 1 << 7,
    _CLIENT_IGNORE_SPACE = 1 << 8,
    _CLIENT_INTERACTIVE = 1 << 9,
    _CLIENT_SSL = 1 << 10,
    _CLIENT_IGNORE_SIGPIPE = 1 << 11,
    _CLIENT_TRANSACTIONS = 1 << 12
};

// Task kinds.
enum : quint8 { tkClose = 1, tkConnect = 2, tkSelectDatabase = 3, tkModify = 6, tkQuery = 7 };

struct TmySQLClientTaskData {
    QByteArray TaskName; // at most 40 characters
    quint8 Kind = 0;
    QByteArray Statement;
    TSqlValues Params;
    int ResultCode = -1;
    TSqlResult Result;            // query: the rows
    quint64 AffectedRows = 0;     // modify
    std::function<void(TmySQLClientTaskData&)> OnDone;
    std::function<void(TmySQLClientTaskData&, const QByteArray& message)> OnError;
};

class TmySQLClient : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxTaskName = 40;
    static constexpr int MaxErrorText = 512;

    explicit TmySQLClient(QObject* owner = nullptr);
    ~TmySQLClient() override;

    // ---- Properties ---------------------------------------------------------
    QString DLLPath;             // empty: "libmariadb.so.3"
    QByteArray Hostname = "localhost";
    quint16 Port = 3306;
    QByteArray Username;
    QByteArray Database;
    quint16 Capabilities = _CLIENT_LONG_PASSWORD | _CLIENT_CONNECT_WITH_DB;
    int ConnectedTimeOutInterval = 300000; // ms of idleness before the close
    // Time-outs of the server calls, in seconds.
    unsigned ConnectTimeout = 5;
    unsigned ReadTimeout = 10;
    unsigned WriteTimeout = 10;
    // The connection's character set: 8-bit text goes through unchanged.
    QByteArray CharacterSet = "latin1";
    // Kept for the reconnects; never written anywhere.
    void SetPassword(const QByteArray& password) { m_password = password; }
    bool HasPassword() const { return !m_password.isEmpty(); }

    static QString DefaultLibrary() { return QStringLiteral("libmariadb.so.3"); }
    static QByteArray LibraryMissingText(const QString& path);

    // ---- Events ---------------------------------------------------------------
    std::function<void()> OnConnect;
    std::function<void(const QByteArray&)> OnConnectError;
    std::function<void()> OnClose;
    std::function<void(const QByteArray&)> OnQueryError;
    std::function<void(const QByteArray&)> OnModifyError;
    std::function<void(TmySQLClientTask_StatusType, const QByteArray& taskName, int tasksLeft)> OnStatus;

    // ---- Connection -----------------------------------------------------------
    void Connect();
    void Disconnect();
    void Close();
    bool Connected() const { return m_connected; }
    bool TimedOut() const { return m_timedOut; }
    int LibraryState() const;
    // Flags sent with the connect (the sum of the first nine capabilities).
    quint32 ClientFlags() const;

    // ---- Tasks ------------------------------------------------------------------
    void QueueTask(std::unique_ptr<TmySQLClientTaskData> task);
    void SelectDatabase(const QByteArray& name, const QByteArray& taskName = "Use Database");
    void ProcessTasks();
    int TasksWaiting() const { return int(m_queue.size()); }
    // The idle timer's end (public for tests, which do not wait 300 s).
    void IdleTimeOut();
    const QTimer& IdleTimer() const { return m_idleTimer; }

    // Runs one statement at once (queued and processed); false on failure,
    // with the error text.
    bool Execute(quint8 kind, const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName,
                 TSqlResult* rows, QByteArray* error, quint64* affected = nullptr);

    // How often statements were prepared on the server (tests, bench).
    int PrepareCount() const { return m_prepareCount; }
    int ConnectCount() const { return m_connectCount; }

private:
    bool RunTask(TmySQLClientTaskData& task, QByteArray& error);
    bool RunConnect(QByteArray& error);
    bool RunStatement(TmySQLClientTaskData& task, QByteArray& error);
    st_mysql_stmt* Prepared(const QByteArray& sql, QByteArray& error);
    void DropStatements();
    void CloseConnection();
    void MarkClosed();
    void Status(TmySQLClientTask_StatusType status, const QByteArray& name, int left);
    QByteArray ConnectionError() const;

    TMySQLLibrary* m_lib = nullptr;
    st_mysql* m_mysql = nullptr;
    QByteArray m_password;
    bool m_connected = false;
    bool m_timedOut = false;
    bool m_running = false;
    std::deque<std::unique_ptr<TmySQLClientTaskData>> m_queue;
    QHash<QByteArray, st_mysql_stmt*> m_statements;
    QTimer m_idleTimer;
    int m_prepareCount = 0;
    int m_connectCount = 0;
};
