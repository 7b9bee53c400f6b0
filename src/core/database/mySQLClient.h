#pragma once
// TmySQLClient: the program's access to a MySQL/MariaDB server. Every
// operation is a task in a first-in-first-out queue (a connect goes to the
// front); ProcessTasks runs the queue to empty on the caller's thread.
//
// Every call to the server is bounded: the connection carries connect, read
// and write time-outs (seconds, settable), so a dead or stalled server fails
// the running task within them instead of holding the program.
//
// Threaded: each task runs on the client's worker thread, which alone uses
// the connection while it runs; the calling (window) thread waits through
// the shared wait helper, so events go on meanwhile, and the call still has
// finished when it returns. A task that waits longer than WaitBoxDelayMs
// shows the wait box (OnWaitBox); CancelStatement, or the end of the wait's
// bound, abandons it: the connection's socket is shut down so the worker's
// call returns at once, the connection is dropped once the worker is done,
// and the next task connects again.
//
// Statements with values are prepared and the values bound as parameters;
// the prepared statements are kept by text for the connection and prepared
// again after every reconnect. A query may hand its rows over in batches
// while they are still coming (TmySQLClientTaskData::OnRows). After
// ConnectedTimeOutInterval ms without a task the connection is closed; the
// next ProcessTasks reconnects first.
#include "database/SQL_Value.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

struct TMySQLLibrary;
struct st_mysql;
struct st_mysql_stmt;
class TmySQLClientThread;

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
    bool Lost = false;            // the connection was lost during the task
    // Set on a query: the rows are handed over as the server sends them, in
    // batches of up to RowBatch rows on the caller's thread, instead of
    // being kept in Result. Answering false stops the handing over (the rest
    // of the rows is read from the server and dropped).
    std::function<bool(TSqlResult& batch)> OnRows;
    int RowBatch = 250;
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
    // Tasks run on the worker thread (see above); off: on the caller's thread.
    bool Threaded = false;
    // How long a threaded task waits before the wait box shows (tick source).
    int WaitBoxDelayMs = 1000;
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
    // The wait box of a threaded task: shown (true) once the task has waited
    // WaitBoxDelayMs, hidden (false) when the wait ends. Its Cancel button
    // calls CancelStatement.
    std::function<void(bool show, const QByteArray& taskName)> OnWaitBox;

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
                 TSqlResult* rows, QByteArray* error, quint64* affected = nullptr,
                 std::function<bool(TSqlResult& batch)> onRows = {});

    // Abandons the threaded task that is waiting (nothing when none is).
    void CancelStatement();
    bool StatementWaiting() const { return m_waiting; }
    // The longest a threaded task is waited for, in ms: the connection's
    // time-outs and a second more.
    quint64 TaskWaitLimitMs() const;

    // How often statements were prepared on the server (tests, bench).
    int PrepareCount() const { return m_prepareCount; }
    int ConnectCount() const { return m_connectCount; }

private:
    bool RunTask(TmySQLClientTaskData& task, QByteArray& error);
    bool RunThreaded(TmySQLClientTaskData& task, QByteArray& error);
    // After an abandoned task: waits up to WaitMs for the worker to finish
    // it, then drops the connection. False when the worker is still busy.
    bool SettleAbandoned(int waitMs);
    void ShutdownSocket();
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
    std::atomic<int> m_prepareCount {0};
    std::atomic<int> m_connectCount {0};
    // The worker; while it runs a task only it touches the connection.
    std::unique_ptr<TmySQLClientThread> m_worker;
    bool m_waiting = false;
    bool m_abandoned = false; // a task was abandoned and may still run
    // The connection's socket (-1 none), guarded so that it is never shut
    // down after the worker closed it.
    std::mutex m_socketMutex;
    int m_socket = -1;
};
