#include "database/mySQLClient.h"

#include "database/MySQL_Library.h"
#include "util/Console.h"

#include <vector>

namespace {

bool ConnectionLost(unsigned code)
{
    return code == 2006 /* server gone */ || code == 2013 /* lost during query */ || code == 2055 /* lost */;
}

QByteArray CutName(const QByteArray& name)
{
    return name.left(TmySQLClient::MaxTaskName);
}

} // namespace

TmySQLClient::TmySQLClient(QObject* owner)
    : QObject(owner)
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { IdleTimeOut(); });
}

TmySQLClient::~TmySQLClient()
{
    m_queue.clear();
    CloseConnection();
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
    m_lib = &TMySQLLibrary::Load(path);
    if (m_lib->State == TMySQLLibrary::lsFileMissing) {
        Console().AddError("Database client library " + path.toLocal8Bit() + ": " + m_lib->LoadError);
        if (OnConnectError)
            OnConnectError(LibraryMissingText(path));
        return;
    }
    if (m_lib->State == TMySQLLibrary::lsIncomplete)
        Console().AddWarning("Client library compatibility issue, problems may result (missing "
            + m_lib->MissingFunctions + "). Client library info: " + m_lib->ClientInfo());
    Status(mySQL_Status_Connecting, "[Connect]", 0);
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = "Connect to mySQL Server";
    task->Kind = tkConnect;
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
    m_connected = false;
    m_timedOut = false;
}

void TmySQLClient::MarkClosed()
{
    CloseConnection();
    m_connected = false;
    m_timedOut = false;
    m_idleTimer.stop();
    if (OnClose)
        OnClose();
    Status(mySQL_Status_NotConnected, "[Not Connected]", 0);
}

void TmySQLClient::DropStatements()
{
    if (m_lib && m_lib->stmt_close)
        for (st_mysql_stmt* st : std::as_const(m_statements))
            m_lib->stmt_close(st);
    m_statements.clear();
}

void TmySQLClient::CloseConnection()
{
    DropStatements();
    if (m_mysql && m_lib && m_lib->close)
        m_lib->close(m_mysql);
    m_mysql = nullptr;
}

void TmySQLClient::IdleTimeOut()
{
    if (!m_connected || m_timedOut)
        return;
    m_idleTimer.stop();
    auto task = std::make_unique<TmySQLClientTaskData>();
    task->TaskName = "[Time Out: " + QByteArray::number(ConnectedTimeOutInterval) + "]";
    task->Kind = tkClose;
    QueueTask(std::move(task));
    ProcessTasks();
    // Connected stays set: the next ProcessTasks connects again first.
    m_timedOut = true;
    m_idleTimer.stop();
}

// ---- Tasks ------------------------------------------------------------------------

void TmySQLClient::QueueTask(std::unique_ptr<TmySQLClientTaskData> task)
{
    task->TaskName = CutName(task->TaskName);
    if (task->Kind == tkConnect)
        m_queue.push_front(std::move(task));
    else
        m_queue.push_back(std::move(task));
}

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
    if (m_running)
        return;
    if (m_connected)
        m_idleTimer.stop();
    if (m_timedOut && !m_queue.empty()) {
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
    m_running = true;
    while (!m_queue.empty()) {
        std::unique_ptr<TmySQLClientTaskData> task = std::move(m_queue.front());
        m_queue.pop_front();
        QByteArray error;
        if (RunTask(*task, error)) {
            if (task->OnDone)
                task->OnDone(*task);
            if (m_connected && !m_timedOut && ConnectedTimeOutInterval > 0)
                m_idleTimer.start(ConnectedTimeOutInterval);
            Status(mySQL_Status_Active, task->TaskName, int(m_queue.size()));
        } else if (task->OnError) {
            task->OnError(*task, error);
        }
    }
    m_running = false;
}

bool TmySQLClient::RunTask(TmySQLClientTaskData& task, QByteArray& error)
{
    task.Result.Clear();
    task.ResultCode = -1;
    switch (task.Kind) {
    case tkClose:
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
    CloseConnection();
    if (!m_lib || !m_lib->init || !m_lib->options || !m_lib->real_connect || !m_lib->close || !m_lib->error) {
        error = "The database client library cannot be used (missing " + (m_lib ? m_lib->MissingFunctions : "") + ")";
        return false;
    }
    m_mysql = m_lib->init(nullptr);
    if (!m_mysql) {
        error = "Out of memory for the database connection";
        return false;
    }
    const unsigned connectTimeout = ConnectTimeout, readTimeout = ReadTimeout, writeTimeout = WriteTimeout;
    m_lib->options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    m_lib->options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    m_lib->options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    if (!CharacterSet.isEmpty())
        m_lib->options(m_mysql, MYSQL_SET_CHARSET_NAME, CharacterSet.constData());
    ++m_connectCount;
    if (!m_lib->real_connect(m_mysql, Hostname.constData(), Username.constData(), m_password.constData(),
            Database.isEmpty() ? nullptr : Database.constData(), Port, nullptr, ClientFlags())) {
        error = ConnectionError();
        m_lib->close(m_mysql);
        m_mysql = nullptr;
        return false;
    }
    return true;
}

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
        error = QByteArray(m_lib->stmt_error(st)).left(MaxErrorText);
        m_lib->stmt_close(st);
        return nullptr;
    }
    m_statements.insert(sql, st);
    return st;
}

bool TmySQLClient::RunStatement(TmySQLClientTaskData& task, QByteArray& error)
{
    if (!m_mysql) {
        error = "Not connected to the database server";
        return false;
    }
    TMySQLLibrary& lib = *m_lib;
    auto lost = [this](unsigned code) {
        if (ConnectionLost(code)) {
            // The next task connects again (and prepares its statements anew).
            CloseConnection();
            m_timedOut = true;
        }
    };

    if (task.Params.isEmpty()) {
        // A statement without values goes as it is.
        if (!lib.real_query || !lib.store_result || !lib.fetch_row || !lib.num_fields || !lib.free_result
            || !lib.fetch_lengths) {
            error = "The database client library lacks the query functions";
            return false;
        }
        task.ResultCode = lib.real_query(m_mysql, task.Statement.constData(), task.Statement.size());
        if (task.ResultCode != 0) {
            error = ConnectionError();
            lost(lib.errno_ ? lib.errno_(m_mysql) : 0);
            return false;
        }
        MYSQL_RES* res = lib.store_result(m_mysql);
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
        task.Result.SetColumns(columns);
        while (MYSQL_ROW row = lib.fetch_row(res)) {
            const unsigned long* lengths = lib.fetch_lengths(res);
            QList<QByteArray> fields;
            QList<bool> nulls;
            fields.reserve(columns);
            nulls.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                nulls.append(row[c] == nullptr);
                fields.append(row[c] ? QByteArray(row[c], qsizetype(lengths[c])) : QByteArray());
            }
            task.Result.AddRow(std::move(fields), std::move(nulls));
        }
        lib.free_result(res);
        return true;
    }

    st_mysql_stmt* st = Prepared(task.Statement, error);
    if (!st) {
        lost(lib.errno_ ? lib.errno_(m_mysql) : 0);
        return false;
    }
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
    if (lib.stmt_param_count(st) != unsigned(n)) {
        error = "The statement takes " + QByteArray::number(quint64(lib.stmt_param_count(st))) + " values, "
            + QByteArray::number(n) + " given";
        return false;
    }
    std::vector<MYSQL_BIND> binds(static_cast<size_t>(n));
    std::vector<long long> ints(static_cast<size_t>(n));
    std::vector<double> doubles(static_cast<size_t>(n));
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<unsigned long> lengths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        MYSQL_BIND& b = binds[size_t(i)];
        memset(&b, 0, sizeof b);
        const QVariant& v = task.Params[i];
        if (v.isNull() && v.userType() != qMetaTypeId<TSqlBlob>()) {
            b.buffer_type = MYSQL_TYPE_NULL;
        } else if (v.userType() == qMetaTypeId<TSqlBlob>() || v.userType() == QMetaType::QByteArray
                   || v.userType() == QMetaType::QString) {
            const bool blob = v.userType() == qMetaTypeId<TSqlBlob>();
            texts[size_t(i)] = blob ? v.value<TSqlBlob>().Data
                : v.userType() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray();
            b.buffer_type = blob ? MYSQL_TYPE_MEDIUM_BLOB : MYSQL_TYPE_STRING;
            b.buffer = texts[size_t(i)].data();
            lengths[size_t(i)] = static_cast<unsigned long>(texts[size_t(i)].size());
            b.buffer_length = lengths[size_t(i)];
            b.length = &lengths[size_t(i)];
        } else if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float) {
            doubles[size_t(i)] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[size_t(i)];
        } else {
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
    lib.free_result(meta);
    task.Result.SetColumns(columns);
    if (lib.stmt_store_result(st) != 0)
        return fail(st);
    std::vector<MYSQL_BIND> out(static_cast<size_t>(columns));
    std::vector<QByteArray> buffers(static_cast<size_t>(columns));
    std::vector<unsigned long> outLengths(static_cast<size_t>(columns));
    std::vector<my_bool> isNull(static_cast<size_t>(columns)), truncated(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        MYSQL_BIND& b = out[size_t(c)];
        memset(&b, 0, sizeof b);
        buffers[size_t(c)].resize(256);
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
        if (rc == 1)
            return fail(st);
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
        task.Result.AddRow(std::move(fields), std::move(nulls));
    }
    lib.stmt_free_result(st);
    return true;
}

bool TmySQLClient::Execute(quint8 kind, const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName,
                           TSqlResult* rows, QByteArray* error, quint64* affected)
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
    task->OnDone = [&](TmySQLClientTaskData& t) {
        ok = ran = true;
        if (rows)
            *rows = std::move(t.Result);
        if (affected)
            *affected = t.AffectedRows;
    };
    task->OnError = [&](TmySQLClientTaskData&, const QByteArray& m) {
        ran = true;
        message = m;
        if (kind == tkQuery && OnQueryError)
            OnQueryError(m);
        if (kind == tkModify && OnModifyError)
            OnModifyError(m);
    };
    QueueTask(std::move(task));
    ProcessTasks();
    if (!ran && message.isEmpty())
        message = "The statement was not run";
    if (!ok && error)
        *error = message;
    return ok;
}
