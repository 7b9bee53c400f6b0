/*
 * Runs database tasks one after another over a single connection while the caller's event loop
 * stays alive. ProcessTasks takes tasks from the front of the queue, puts a reconnect ahead when
 * the connection was lost or idled out, and runs them through RunTask, on the worker thread when
 * Threaded is set. The worker fills a copy of the task; callbacks and streamed rows are delivered
 * on the calling thread. m_timedOut means closed underneath but still counted as connected.
 * m_socket has its own mutex, so a cancel can cut off a call the worker is blocked in.
 */
#include "database/mySQLClient.h"

#include "database/MySQL_Library.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QElapsedTimer>

#include <algorithm>
#include <condition_variable>
#include <sys/socket.h>
#include <thread>
#include <vector>

// The worker thread: runs one job at a time, started on the first job and
// ended (joined) with the client.
class TmySQLClientThread {
public:
    // The join waits for a running job to return, so the client shuts the socket down first to
    // keep that short.
    ~TmySQLClientThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // There is one job slot and no queue: a second call before the worker is idle would replace a
    // job not yet picked up. RunThreaded checks m_abandoned before it gets here.
    void Run(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
            // Set here and not in Loop(), so Busy() is already true when Run() returns, even if
            // the thread has not woken yet.
            m_busy = true;
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Loop(); });
        m_wake.notify_all();
    }
    bool Busy() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_busy;
    }
    // Blocks up to ms for the running job; true when none runs.
    bool WaitIdle(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_busy; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // The predicate also covers a job stored before the thread first reaches this wait,
            // when the notification has already passed.
            m_wake.wait(lock, [this] { return m_quit || m_job; });
            // The job is tested before quitting, so one handed over just before the destructor
            // still runs.
            if (!m_job)
                return;
            std::function<void()> job = std::move(m_job);
            m_job = nullptr;
            // The job runs without the mutex, otherwise Busy() and WaitIdle() would block for as
            // long as the statement takes.
            lock.unlock();
            job();
            lock.lock();
            // The lock is held until the next wait, by which time the local job is destroyed.
            // Whoever sees the worker idle can therefore rely on the job's captures having been
            // released.
            m_busy = false;
            m_idle.notify_all();
        }
    }

    // Guards m_job, m_busy and m_quit. It is mutable so that the const Busy() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread;
};

namespace {

// A quick statement ends within this without letting events in.
constexpr int QuickTaskMs = 30;
// After a cancel the worker's call returns at once (its socket is shut):
// this long it is waited for before the next task has to wait for it.
constexpr int AbandonSettleMs = 500;
// Rows of a streamed query go to the caller for this long at a time before
// events run again.
constexpr qint64 HandOverSliceMs = 10;

// True for the error codes after which the connection is of no further use. Callers pass 0 when
// the library has no errno function, which counts as not lost.
bool ConnectionLost(unsigned code)
{
    return code == 2006 /* server gone */ || code == 2013 /* lost during query */ || code == 2055 /* lost */;
}

QByteArray CutName(const QByteArray& name)
{
    return name.left(TmySQLClient::MaxTaskName);
}

// Where a query's rows go: into the task's Result, or, for a streamed
// query, to its OnRows a batch at a time.
class TRowSink {
public:
    TRowSink(TmySQLClientTaskData& task, int columns)
        : m_task(task)
        , m_columns(columns)
    {
        m_task.Result.SetColumns(columns);
    }
    // False once the taker has had enough: the rest is read and dropped.
    bool Wanted() const { return !m_stopped; }
    // Without OnRows the rows simply pile up in Result. With it, a full batch goes out at once,
    // and a RowBatch below 1 is treated as 1.
    void Add(QList<QByteArray> fields, QList<bool> nulls)
    {
        m_task.Result.AddRow(std::move(fields), std::move(nulls));
        if (m_task.OnRows && m_task.Result.RowCount() >= std::max(1, m_task.RowBatch))
            Flush();
    }
    void Flush()
    {
        if (!m_task.OnRows || m_task.Result.RowCount() == 0)
            return;
        if (!m_stopped && !m_task.OnRows(m_task.Result))
            m_stopped = true;
        // The taker may have moved the batch away, as the one in RunThreaded does, so a fresh
        // result is put in place and its column count set again.
        m_task.Result = TSqlResult();
        m_task.Result.SetColumns(m_columns);
    }

private:
    TmySQLClientTaskData& m_task;
    int m_columns;
    bool m_stopped = false;
};

} // namespace

TmySQLClient::TmySQLClient(QObject* owner)
    : QObject(owner)
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { IdleTimeOut(); });
}

TmySQLClient::~TmySQLClient()
{
    // The order matters: no further task may start, then the socket is shut so that a blocked call
    // returns, then the worker is joined, and only then is the connection closed.
    m_queue.clear();
    if (m_worker && m_worker->Busy())
        ShutdownSocket();
    m_worker.reset(); // joins: the worker may still hold the connection
    CloseConnection();
}

// The bound covers the three network time-outs plus one second, so the library's own time-out
// normally reports first: 10, 30 and 30 s give 71000 ms. The first cast makes the whole sum
// 64-bit.
quint64 TmySQLClient::TaskWaitLimitMs() const
{
    return (quint64(ConnectTimeout) + ReadTimeout + WriteTimeout) * 1000 + 1000;
}

// Shuts the connection down without closing the descriptor, which still belongs to the client
// library. While a connect is under way m_socket is -1, so this does nothing and the connect runs
// to its own time-out.
void TmySQLClient::ShutdownSocket()
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

// Acts only during the wait in RunThreaded, which then ends as Cancelled and decides what happens
// to the task.
void TmySQLClient::CancelStatement()
{
    if (m_waiting)
        platform::TWaitHelper::Cancel(this);
}

QByteArray TmySQLClient::LibraryMissingText(const QString& path)
{
    return "Client library not found - please make sure " + path.toLocal8Bit() + " is installed.";
}

int TmySQLClient::LibraryState() const
{
    return m_lib ? int(m_lib->State) : int(TMySQLLibrary::lsNotLoaded);
}

quint32 TmySQLClient::ClientFlags() const
{
    return Capabilities & 0x1FF; // the later members add nothing
}

void TmySQLClient::Status(TmySQLClientTask_StatusType status, const QByteArray& name, int left)
{
    if (OnStatus)
        OnStatus(status, name, left);
}

// The text belongs to the open handle, so it has to be fetched before the connection is closed.
QByteArray TmySQLClient::ConnectionError() const
{
    if (!m_mysql || !m_lib || !m_lib->error)
        return "Not connected to the database server";
    return QByteArray(m_lib->error(m_mysql)).left(MaxErrorText);
}

// ---- Connection ----------------------------------------------------------------

void TmySQLClient::Connect()
{
    if (m_connected)
        return;
    const QString path = DLLPath.isEmpty() ? DefaultLibrary() : DLLPath;
    // Kept even when loading fails, so LibraryState() can report the missing file.
    m_lib = &TMySQLLibrary::Load(path);
    if (m_lib->State == TMySQLLibrary::lsFileMissing) {
        Console().AddError("Database client library " + path.toLocal8Bit() + ": " + m_lib->LoadError);
        if (OnConnectError)
            OnConnectError(LibraryMissingText(path));
        return;
    }
    // An incomplete library is still tried; RunConnect refuses it only when a function needed for
    // connecting is absent.
    if (m_lib->State == TMySQLLibrary::lsIncomplete)
        Console().AddWarning("Client library compatibility issue, problems may result (missing "
            + m_lib->MissingFunctions + "). Client library info: " + m_lib->ClientInfo());
    Status(mySQL_Status_Connecting, "[Connect]", 0);
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = "Connect to mySQL Server";
    task->Kind = tkConnect;
    // Runs inside ProcessTasks, so Execute() called from OnConnect is refused, whereas a task
    // queued there, such as SelectDatabase(), is picked up by the same loop.
    task->OnDone = [this](TmySQLClientTaskData&) {
        m_connected = true;
        if (OnConnect)
            OnConnect();
    };
    task->OnError = [this](TmySQLClientTaskData&, const QByteArray& message) {
        if (OnConnectError)
            OnConnectError(message);
    };
    QueueTask(std::move(task));
    ProcessTasks();
}

void TmySQLClient::Disconnect()
{
    if (!m_connected)
        return;
    // Nobody hears of a disconnect (it also runs when the owner goes).
    OnClose = nullptr;
    OnConnectError = nullptr;
    OnStatus = nullptr;
    m_queue.clear();
    Close();
}

void TmySQLClient::Close()
{
    if (!m_lib || !m_connected)
        return;
    // The connection behind a timed-out session is already gone, so no close task is needed, only
    // the bookkeeping and the notice.
    if (m_timedOut) {
        MarkClosed();
        return;
    }
    m_idleTimer.stop();
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = "[Session Closed]";
    task->Kind = tkClose;
    task->OnDone = [this](TmySQLClientTaskData&) { MarkClosed(); };
    QueueTask(std::move(task));
    ProcessTasks();
    // Set here as well because ProcessTasks returns at once when called from within a running
    // task; the close then waits its turn in the outer loop.
    m_connected = false;
    m_timedOut = false;
}

void TmySQLClient::MarkClosed()
{
    // Finds nothing left to do when a close task has just run, since the handle is null and the
    // cache empty by then.
    CloseConnection();
    m_connected = false;
    m_timedOut = false;
    m_idleTimer.stop();
    if (OnClose)
        OnClose();
    Status(mySQL_Status_NotConnected, "[Not Connected]", 0);
}

// Prepared statements belong to the connection that made them, so the cache is emptied with it and
// Prepared() fills it again on the next one.
void TmySQLClient::DropStatements()
{
    if (m_lib && m_lib->stmt_close)
        for (st_mysql_stmt* st : std::as_const(m_statements))
            m_lib->stmt_close(st);
    m_statements.clear();
}

void TmySQLClient::CloseConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        // Forgotten before the library closes the descriptor. The system may give the same number
        // to another file, which a late ShutdownSocket() would then hit.
        m_socket = -1;
    }
    DropStatements();
    if (m_mysql && m_lib && m_lib->close)
        m_lib->close(m_mysql);
    m_mysql = nullptr;
}

void TmySQLClient::IdleTimeOut()
{
    // Not while a task waits (events run then): the timer starts again
    // after it.
    if (!m_connected || m_timedOut || m_running)
        return;
    m_idleTimer.stop();
    // This close has no OnDone, so OnClose is not called and the session still looks connected to
    // its owner.
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = "[Time Out: " + QByteArray::number(ConnectedTimeOutInterval) + "]";
    task->Kind = tkClose;
    QueueTask(std::move(task));
    ProcessTasks();
    // Connected stays set: the next ProcessTasks connects again first.
    m_timedOut = true;
    // m_timedOut was still false while the close task ran, so ProcessTasks started the timer again
    // after it.
    m_idleTimer.stop();
}

// ---- Tasks ------------------------------------------------------------------------

void TmySQLClient::QueueTask(std::unique_ptr<TmySQLClientTaskData> task)
{
    task->TaskName = CutName(task->TaskName);
    // A connect goes to the front because the tasks already waiting need the connection it opens.
    if (task->Kind == tkConnect)
        m_queue.push_front(std::move(task));
    else
        m_queue.push_back(std::move(task));
}

// Only queues the task; it runs at the next ProcessTasks(), or in the loop already running.
void TmySQLClient::SelectDatabase(const QByteArray& name, const QByteArray& taskName)
{
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = taskName;
    task->Kind = tkSelectDatabase;
    task->Statement = name;
    task->OnError = [](TmySQLClientTaskData&, const QByteArray& message) {
        Console().AddError("Database: selecting the database failed: " + message);
    };
    QueueTask(std::move(task));
}

void TmySQLClient::ProcessTasks()
{
    // Events and callbacks can lead back here while a task runs. The outer loop goes on until the
    // queue is empty, so whatever they queued is still handled.
    if (m_running)
        return;
    if (m_connected)
        m_idleTimer.stop();
    m_running = true;
    bool reconnected = false;
    while (!m_queue.empty()) {
        // A mere look, without waiting: if the worker has finished the abandoned call by now, the
        // connection is closed and marked for reconnecting.
        if (m_abandoned)
            SettleAbandoned(0);
        // Closed by the idle time-out or lost (also during an earlier task
        // of this run): connected again in front of the next task, once.
        if (m_timedOut && !reconnected && m_queue.front()->Kind != tkClose && m_queue.front()->Kind != tkConnect) {
            // Limits this to one attempt per run. From a queue holding one query the order becomes
            // [Reconnect], query; if the reconnect fails, the query still runs and reports its own
            // error.
            reconnected = true;
            Status(mySQL_Status_Reconnecting, "[Reconnect]", 0);
            auto task = std::make_unique<TmySQLClientTaskData>();
            task->TaskName = "[Reconnect]";
            task->Kind = tkConnect;
            task->OnError = [this](TmySQLClientTaskData&, const QByteArray& message) {
                Console().AddError("Database: reconnecting failed: " + message);
                // Still closed: the next task tries again with the kept values.
                m_timedOut = true;
            };
            QueueTask(std::move(task));
            m_timedOut = false;
        }
        // Taken off the queue before it runs, so clearing the queue from a callback does not
        // destroy the running task.
        std::unique_ptr<TmySQLClientTaskData> task = std::move(m_queue.front());
        m_queue.pop_front();
        QByteArray error;
        // A close runs here (the worker is idle or settled first).
        const bool ok = Threaded && task->Kind != tkClose ? RunThreaded(*task, error) : RunTask(*task, error);
        if (task->Lost) {
            // The next task connects again (and prepares its statements anew).
            m_timedOut = m_connected;
        }
        if (ok) {
            // Called before the timer test because a connect's OnDone is what sets m_connected.
            if (task->OnDone)
                task->OnDone(*task);
            // An interval of 0 or less turns the idle time-out off.
            if (m_connected && !m_timedOut && ConnectedTimeOutInterval > 0)
                m_idleTimer.start(ConnectedTimeOutInterval);
            Status(mySQL_Status_Active, task->TaskName, int(m_queue.size()));
        } else if (task->OnError) {
            task->OnError(*task, error);
        }
    }
    m_running = false;
}

bool TmySQLClient::RunThreaded(TmySQLClientTaskData& task, QByteArray& error)
{
    if (!m_worker)
        m_worker = std::make_unique<TmySQLClientThread>();
    if (m_abandoned) {
        // A cancelled connect still runs (until its time-out): no waiting
        // on it a second time.
        error = "The database server has not yet released the cancelled statement";
        return false;
    }
    // The worker works on a copy of its own: an abandoned task may still
    // be running after its caller has gone.
    // Rows of a streamed query wait in Batches until the caller's thread
    // takes them (in the wait below).
    struct TJob {
        // Task, Error and Ok are filled by the worker and read here only after it is idle; the
        // worker's mutex orders the two. Batches has its own mutex because both threads use it
        // during the job.
        TmySQLClientTaskData Task;
        QByteArray Error;
        bool Ok = false;
        std::mutex Mutex;
        std::deque<TSqlResult> Batches;
        std::atomic<bool> Stop {false};
    };
    // Shared by this call and the worker's closure, so it lasts until the later of the two is done
    // with it.
    auto job = std::make_shared<TJob>();
    // OnDone and OnError are not copied, which keeps them on the calling thread.
    job->Task.TaskName = task.TaskName;
    job->Task.Kind = task.Kind;
    job->Task.Statement = task.Statement;
    job->Task.Params = task.Params;
    job->Task.RowBatch = task.RowBatch;
    // The lambda holds a plain pointer because it is stored inside the job: a shared pointer would
    // make the job own itself and it would not be freed. The answer sent back to the sink turns
    // false once Stop is set.
    if (task.OnRows)
        job->Task.OnRows = [queued = job.get()](TSqlResult& batch) {
            std::lock_guard<std::mutex> lock(queued->Mutex);
            queued->Batches.push_back(std::move(batch));
            return !queued->Stop.load();
        };
    // Hands waiting batches to the caller (on its thread) for up to SliceMs;
    // true while more are waiting.
    auto handOver = [&task, &job](qint64 sliceMs) {
        QElapsedTimer slice;
        slice.start();
        for (;;) {
            TSqlResult batch;
            {
                std::lock_guard<std::mutex> lock(job->Mutex);
                if (job->Batches.empty())
                    return false;
                // Tested only when a batch is waiting. With a slice of 0 nothing is delivered, so
                // handOver(0) just tells whether rows are left.
                if (slice.elapsed() >= sliceMs)
                    return true;
                batch = std::move(job->Batches.front());
                job->Batches.pop_front();
            }
            // Called without the mutex, so the worker can go on adding batches. After a stop, the
            // remaining batches are taken out and dropped.
            if (!job->Stop && !task.OnRows(batch))
                job->Stop = true;
        }
    };
    m_worker->Run([this, job] { job->Ok = RunTask(job->Task, job->Error); });

    // Stays Done for a task that finishes within the first 30 ms, which returns its result without
    // letting events run.
    platform::TWaitResult waited = platform::TWaitResult::Done;
    // A streamed query hands its first rows over at once, so its wait lets
    // events in from the start.
    if (task.OnRows || !m_worker->WaitIdle(QuickTaskMs)) {
        // A task that takes longer lets events in meanwhile.
        const quint64 start = platform::GetTickCount64();
        bool boxShown = false;
        platform::TWaitOptions options;
        options.TimeoutMs = TaskWaitLimitMs();
        options.StepMs = 5;
        options.Owner = this;
        options.Operation = "Database statement";
        // Opens the window in which CancelStatement() has an effect.
        m_waiting = true;
        waited = platform::TWaitHelper::Until(
            [&] {
                // Rows go over a slice at a time, so events keep going
                // however fast the server sends them.
                const bool busy = m_worker->Busy(); // before the rows: none follow once idle
                // True means the slice ran out with rows left; the wait goes on and lets events
                // run before the next slice.
                if (task.OnRows && handOver(HandOverSliceMs))
                    return false;
                if (!busy)
                    return true;
                // The box appears once, at the first check after the delay; a negative delay
                // counts as 0. Shorter statements do not show it.
                if (!boxShown && OnWaitBox && platform::GetTickCount64() - start >= quint64(qMax(0, WaitBoxDelayMs))) {
                    boxShown = true;
                    OnWaitBox(true, task.TaskName);
                }
                return false;
            },
            options);
        m_waiting = false;
        if (boxShown && OnWaitBox)
            OnWaitBox(false, task.TaskName);
    }
    if (!m_worker->Busy() && task.OnRows && waited != platform::TWaitResult::Done && handOver(0)) {
        // The wait ended (cancelled) with rows still waiting: dropped.
        job->Stop = true;
        error = "Cancelled; the rest of the rows was dropped";
        Console().AddWarning("Database: " + task.TaskName + ": " + error);
        return false;
    }
    // An idle worker means a complete answer, so it is used even when the wait was cancelled or
    // ran out just as the statement ended.
    if (!m_worker->Busy()) {
        task.ResultCode = job->Task.ResultCode;
        task.Result = std::move(job->Task.Result);
        task.AffectedRows = job->Task.AffectedRows;
        task.Lost = job->Task.Lost;
        error = job->Error;
        return job->Ok;
    }
    // Cancelled, or no answer within the bound: abandoned. The worker's
    // call returns once its socket is shut; the connection goes with it.
    error = waited == platform::TWaitResult::Cancelled
        ? QByteArray("Cancelled; the statement was abandoned")
        : "The database server did not answer within " + QByteArray::number(TaskWaitLimitMs() / 1000) + " s";
    Console().AddWarning("Database: " + task.TaskName + ": " + error);
    job->Stop = true; // rows still coming are not converted
    ShutdownSocket();
    m_abandoned = true;
    // If the worker returns within this time the connection is closed here. Otherwise m_abandoned
    // stays set, ProcessTasks looks again before later tasks, and RunThreaded refuses them until
    // then.
    SettleAbandoned(AbandonSettleMs);
    return false;
}

bool TmySQLClient::SettleAbandoned(int waitMs)
{
    if (!m_abandoned)
        return true;
    // The handle must not be closed while the worker is still inside a library call that uses it.
    if (!m_worker->WaitIdle(waitMs))
        return false;
    m_abandoned = false;
    CloseConnection();
    // A first connect that was cancelled leaves m_connected false, so it is not repeated on its
    // own.
    m_timedOut = m_connected; // the next task connects again
    return true;
}

// Runs on the worker or, for a close and without Threaded, on the calling thread. It therefore
// reports through the task and error and leaves the callbacks to ProcessTasks.
bool TmySQLClient::RunTask(TmySQLClientTaskData& task, QByteArray& error)
{
    task.Result.Clear();
    // Stays -1 when the task fails before the library is asked.
    task.ResultCode = -1;
    switch (task.Kind) {
    case tkClose:
        // This is why a close must run on the calling thread: on the worker, Busy() would be true
        // for the close itself and it would wait for its own end.
        if (m_worker && m_worker->Busy()) {
            // An abandoned task still runs: its socket is shut, so it ends.
            ShutdownSocket();
            m_worker->WaitIdle(int(TaskWaitLimitMs()));
        }
        m_abandoned = false;
        CloseConnection();
        task.ResultCode = 0;
        return true;
    case tkConnect:
        return RunConnect(error);
    case tkSelectDatabase:
        if (!m_mysql || !m_lib->select_db) {
            error = ConnectionError();
            return false;
        }
        task.ResultCode = m_lib->select_db(m_mysql, task.Statement.constData());
        if (task.ResultCode != 0)
            error = ConnectionError();
        return task.ResultCode == 0;
    case tkModify:
    case tkQuery:
        return RunStatement(task, error);
    default:
        error = "Unknown task kind";
        return false;
    }
}

bool TmySQLClient::RunConnect(QByteArray& error)
{
    // Drops the old handle, its prepared statements and its socket number, so a reconnect starts
    // from nothing.
    CloseConnection();
    // These are the functions called below without a further check. Others may be missing and are
    // tested where they are used.
    if (!m_lib || !m_lib->init || !m_lib->options || !m_lib->real_connect || !m_lib->close || !m_lib->error) {
        error = "The database client library cannot be used (missing " + (m_lib ? m_lib->MissingFunctions : "") + ")";
        return false;
    }
    m_mysql = m_lib->init(nullptr);
    if (!m_mysql) {
        error = "Out of memory for the database connection";
        return false;
    }
    // The library takes the time-outs through pointers to unsigned int, hence the local copies.
    // Options must be set between init and real_connect to take effect.
    const unsigned connectTimeout = ConnectTimeout, readTimeout = ReadTimeout, writeTimeout = WriteTimeout;
    m_lib->options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    m_lib->options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    m_lib->options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    if (!CharacterSet.isEmpty())
        m_lib->options(m_mysql, MYSQL_SET_CHARSET_NAME, CharacterSet.constData());
    // Counts attempts, including those that fail.
    ++m_connectCount;
    if (!m_lib->real_connect(m_mysql, Hostname.constData(), Username.constData(), m_password.constData(),
            Database.isEmpty() ? nullptr : Database.constData(), Port, nullptr, ClientFlags())) {
        // Read before the handle is closed, since the text lives in it.
        error = ConnectionError();
        m_lib->close(m_mysql);
        m_mysql = nullptr;
        return false;
    }
    // Without this function m_socket stays -1, and a cancelled statement ends only when the
    // library's own time-out strikes.
    if (m_lib->get_socket) {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        m_socket = m_lib->get_socket(m_mysql);
    }
    return true;
}

// Statements are cached under their exact SQL text for the life of the connection. The same text
// run with unit 5 and then unit 7 is prepared once; a value written into the text would make a new
// entry for each value.
st_mysql_stmt* TmySQLClient::Prepared(const QByteArray& sql, QByteArray& error)
{
    if (st_mysql_stmt* st = m_statements.value(sql))
        return st;
    if (!m_lib->stmt_init || !m_lib->stmt_prepare || !m_lib->stmt_close) {
        error = "The database client library has no prepared statements";
        return nullptr;
    }
    st_mysql_stmt* st = m_lib->stmt_init(m_mysql);
    if (!st) {
        error = ConnectionError();
        return nullptr;
    }
    ++m_prepareCount;
    if (m_lib->stmt_prepare(st, sql.constData(), sql.size()) != 0) {
        // The message belongs to the statement, so it is copied before the statement is closed. A
        // failed statement is not cached.
        error = QByteArray(m_lib->stmt_error(st)).left(MaxErrorText);
        m_lib->stmt_close(st);
        return nullptr;
    }
    m_statements.insert(sql, st);
    return st;
}

// Without parameters the text goes straight to the server; with them it takes the prepared path.
// Both deliver rows through a TRowSink, so storing and streaming look the same to the caller.
bool TmySQLClient::RunStatement(TmySQLClientTaskData& task, QByteArray& error)
{
    if (!m_mysql) {
        error = "Not connected to the database server";
        return false;
    }
    TMySQLLibrary& lib = *m_lib;
    // Closes the connection and sets Lost, which ProcessTasks turns into a reconnect before the
    // next task. The error text and code must be read first, because the handle is gone
    // afterwards.
    auto lost = [this, &task](unsigned code) {
        if (ConnectionLost(code)) {
            CloseConnection();
            task.Lost = true;
        }
    };

    if (task.Params.isEmpty()) {
        // A statement without values goes as it is.
        if (!lib.real_query || !lib.store_result || !lib.fetch_row || !lib.num_fields || !lib.free_result
            || !lib.fetch_lengths) {
            error = "The database client library lacks the query functions";
            return false;
        }
        // The length is passed along, so a zero byte in the text does not end the statement early.
        task.ResultCode = lib.real_query(m_mysql, task.Statement.constData(), task.Statement.size());
        if (task.ResultCode != 0) {
            error = ConnectionError();
            lost(lib.errno_ ? lib.errno_(m_mysql) : 0);
            return false;
        }
        // A streamed query reads its rows as the server sends them.
        const bool streamed = task.OnRows && lib.use_result;
        MYSQL_RES* res = streamed ? lib.use_result(m_mysql) : lib.store_result(m_mysql);
        // No result has two meanings: an error, told by a nonzero errno, or a statement that
        // yields no rows, which is success for tkModify but not for tkQuery.
        if (!res) {
            if (lib.errno_ && lib.errno_(m_mysql) != 0) {
                error = ConnectionError();
                lost(lib.errno_(m_mysql));
                return false;
            }
            if (task.Kind == tkQuery) {
                error = "The statement returned no result set";
                return false;
            }
            return true;
        }
        const int columns = int(lib.num_fields(res));
        TRowSink sink(task, columns);
        while (MYSQL_ROW row = lib.fetch_row(res)) {
            // Unwanted rows are still fetched, because a streamed result must be read to its end
            // before the connection takes another command.
            if (!sink.Wanted())
                continue;
            // Belongs to the current row only. The lengths keep fields with zero bytes whole.
            const unsigned long* lengths = lib.fetch_lengths(res);
            QList<QByteArray> fields;
            QList<bool> nulls;
            fields.reserve(columns);
            nulls.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // NULL and an empty text both give an empty field; the flag tells them apart.
                nulls.append(row[c] == nullptr);
                fields.append(row[c] ? QByteArray(row[c], qsizetype(lengths[c])) : QByteArray());
            }
            sink.Add(std::move(fields), std::move(nulls));
        }
        // Read as it came, the end of the rows may be a lost connection.
        if (streamed && lib.errno_ && lib.errno_(m_mysql) != 0) {
            error = ConnectionError();
            // The code is saved and the result freed first, since lost() may close the connection
            // that the result still depends on.
            const unsigned code = lib.errno_(m_mysql);
            lib.free_result(res);
            lost(code);
            return false;
        }
        // Sends the last, partly filled batch: 250 rows in batches of 100 leave 50 for here.
        sink.Flush();
        lib.free_result(res);
        return true;
    }

    st_mysql_stmt* st = Prepared(task.Statement, error);
    if (!st) {
        lost(lib.errno_ ? lib.errno_(m_mysql) : 0);
        return false;
    }
    // A lost connection closes the cached statements as well, so the result is freed only in the
    // other case; touching the statement after lost() would use a closed handle.
    auto fail = [&](st_mysql_stmt* s) {
        error = QByteArray(lib.stmt_error(s)).left(MaxErrorText);
        const unsigned code = lib.stmt_errno(s);
        if (ConnectionLost(code))
            lost(code);
        else if (lib.stmt_free_result)
            lib.stmt_free_result(s);
        return false;
    };
    const int n = int(task.Params.size());
    // The library reads as many binds as the statement has placeholders, so a shorter list would
    // be read past its end.
    if (lib.stmt_param_count(st) != unsigned(n)) {
        error = "The statement takes " + QByteArray::number(quint64(lib.stmt_param_count(st))) + " values, "
            + QByteArray::number(n) + " given";
        return false;
    }
    // The binds hold pointers into the vectors below. These get their full size here and are not
    // resized, so the pointers stay valid until the statement has executed.
    std::vector<MYSQL_BIND> binds(static_cast<size_t>(n));
    std::vector<long long> ints(static_cast<size_t>(n));
    std::vector<double> doubles(static_cast<size_t>(n));
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<unsigned long> lengths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        MYSQL_BIND& b = binds[size_t(i)];
        memset(&b, 0, sizeof b);
        const QVariant& v = task.Params[i];
        // A blob does not become SQL NULL here: one without data is bound with length 0.
        if (v.isNull() && v.userType() != qMetaTypeId<TSqlBlob>()) {
            b.buffer_type = MYSQL_TYPE_NULL;
        } else if (v.userType() == qMetaTypeId<TSqlBlob>() || v.userType() == QMetaType::QByteArray
                   || v.userType() == QMetaType::QString) {
            const bool blob = v.userType() == qMetaTypeId<TSqlBlob>();
            texts[size_t(i)] = blob ? v.value<TSqlBlob>().Data
                : v.userType() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray();
            b.buffer_type = blob ? MYSQL_TYPE_MEDIUM_BLOB : MYSQL_TYPE_STRING;
            // The non-const data() gives the bind a buffer of its own, apart from the caller's
            // value.
            b.buffer = texts[size_t(i)].data();
            lengths[size_t(i)] = static_cast<unsigned long>(texts[size_t(i)].size());
            b.buffer_length = lengths[size_t(i)];
            b.length = &lengths[size_t(i)];
        } else if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float) {
            doubles[size_t(i)] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[size_t(i)];
        } else {
            // Whatever is neither null, text, blob nor floating point is sent as a signed 64-bit
            // integer.
            ints[size_t(i)] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[size_t(i)];
        }
    }
    if (lib.stmt_bind_param(st, binds.data()))
        return fail(st);
    task.ResultCode = lib.stmt_execute(st);
    if (task.ResultCode != 0)
        return fail(st);
    task.AffectedRows = lib.stmt_affected_rows ? lib.stmt_affected_rows(st) : 0;
    MYSQL_RES* meta = lib.stmt_result_metadata(st);
    if (!meta) {
        if (task.Kind == tkQuery) {
            error = "The statement returned no result set";
            return false;
        }
        return true;
    }
    const int columns = int(lib.num_fields(meta));
    // The metadata is needed only for the column count.
    lib.free_result(meta);
    TRowSink sink(task, columns);
    // A streamed query fetches its rows as the server sends them.
    if (!task.OnRows && lib.stmt_store_result(st) != 0)
        return fail(st);
    std::vector<MYSQL_BIND> out(static_cast<size_t>(columns));
    std::vector<QByteArray> buffers(static_cast<size_t>(columns));
    std::vector<unsigned long> outLengths(static_cast<size_t>(columns));
    std::vector<my_bool> isNull(static_cast<size_t>(columns)), truncated(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        MYSQL_BIND& b = out[size_t(c)];
        memset(&b, 0, sizeof b);
        // A first guess at the field size; longer values are fetched again below.
        buffers[size_t(c)].resize(256);
        // Asking for strings makes the library convert numbers and dates to text, so both paths
        // deliver the same kind of fields.
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = buffers[size_t(c)].data();
        b.buffer_length = 256;
        b.length = &outLengths[size_t(c)];
        b.is_null = &isNull[size_t(c)];
        b.error = &truncated[size_t(c)];
    }
    if (lib.stmt_bind_result(st, out.data()))
        return fail(st);
    for (;;) {
        const int rc = lib.stmt_fetch(st);
        if (rc == MYSQL_NO_DATA)
            break;
        // 1 is an error. A truncated row has another code and goes on, to be completed column by
        // column.
        if (rc == 1)
            return fail(st);
        if (!sink.Wanted())
            continue;
        QList<QByteArray> fields;
        QList<bool> nulls;
        fields.reserve(columns);
        nulls.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const unsigned long length = outLengths[size_t(c)];
            nulls.append(isNull[size_t(c)] != 0);
            if (isNull[size_t(c)]) {
                fields.append(QByteArray());
            } else if (length <= out[size_t(c)].buffer_length) {
                fields.append(QByteArray(buffers[size_t(c)].constData(), qsizetype(length)));
            } else {
                // The reported length is the full one even when the buffer was too small: a field
                // of 1000 bytes left 256 in the buffer, so it is read again from offset 0 into
                // 1000 bytes.
                QByteArray whole(qsizetype(length), Qt::Uninitialized);
                MYSQL_BIND col;
                memset(&col, 0, sizeof col);
                unsigned long got = 0;
                col.buffer_type = MYSQL_TYPE_STRING;
                col.buffer = whole.data();
                col.buffer_length = length;
                col.length = &got;
                if (lib.stmt_fetch_column(st, &col, unsigned(c), 0) != 0)
                    return fail(st);
                fields.append(whole.left(qsizetype(got)));
            }
        }
        sink.Add(std::move(fields), std::move(nulls));
    }
    sink.Flush();
    // Releases the result but keeps the statement prepared for its next use from the cache.
    lib.stmt_free_result(st);
    return true;
}

// Queues one task and returns when it is finished. The callbacks capture this call's locals by
// reference, which works because ProcessTasks empties the queue before it returns.
bool TmySQLClient::Execute(quint8 kind, const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName,
                           TSqlResult* rows, QByteArray* error, quint64* affected,
                           std::function<bool(TSqlResult& batch)> onRows)
{
    if (m_running) {
        // A statement from inside a task's own callback would run after the
        // caller had gone: refused.
        if (error)
            *error = "Another database statement is running";
        return false;
    }
    bool ok = false;
    bool ran = false;
    QByteArray message;
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = taskName;
    task->Kind = kind;
    task->Statement = sql;
    task->Params = params;
    task->OnRows = std::move(onRows);
    task->OnDone = [&](TmySQLClientTaskData& t) {
        ok = ran = true;
        // A streamed query has already passed its rows to onRows, so this result then holds no
        // rows.
        if (rows)
            *rows = std::move(t.Result);
        if (affected)
            *affected = t.AffectedRows;
    };
    task->OnError = [&](TmySQLClientTaskData&, const QByteArray& m) {
        ran = true;
        message = m;
        // m_running is still set during these callbacks, so a statement they try to execute is
        // refused.
        if (kind == tkQuery && OnQueryError)
            OnQueryError(m);
        if (kind == tkModify && OnModifyError)
            OnModifyError(m);
    };
    QueueTask(std::move(task));
    ProcessTasks();
    // Neither callback ran when the task left the queue before its turn, for example through
    // Disconnect() during the wait for a reconnect.
    if (!ran && message.isEmpty())
        message = "The statement was not run";
    if (!ok && error)
        *error = message;
    return ok;
}
