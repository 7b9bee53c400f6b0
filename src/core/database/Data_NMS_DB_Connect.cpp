/*
 * Carries out the database work: public operations build a statement with "?" marks and pass it
 * with its values to Query, for rows, or Modify, for changes. Both ask Refusal first, run the
 * statement through the client's Execute and leave the outcome in m_lastError, empty after
 * success. Rows of GeneralQuery stay in m_result, and m_hasResult opens them to the field
 * accessors until the next query or CloseQuery. StartTransaction notes the client's connect count,
 * which Refusal compares before each further statement until Commit or Rollback ends the
 * transaction.
 */
#include "database/Data_NMS_DB_Connect.h"

#include "database/Unit_Logs_DB.h"
#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace {
// Not owned: SetNMS_DB_Connect only swaps the pointer, and a module's destructor resets it if it
// still points there.
TdtmNMS_DB_Connect* g_module = nullptr;

// Names go into the statement as plain text, since SQL can bind only values. The caller keeps
// count within the list; ID and Name with count 2 give "ID,Name".
QByteArray JoinNames(const QList<QByteArray>& names, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += names[i];
    }
    return out;
}
} // namespace

TdtmNMS_DB_Connect* dtmNMS_DB_Connect()
{
    return g_module;
}

void SetNMS_DB_Connect(TdtmNMS_DB_Connect* module)
{
    g_module = module;
}

TdtmNMS_DB_Connect::TdtmNMS_DB_Connect()
    : m_client(std::make_unique<TmySQLClient>())
{
    m_client->Threaded = true;
}

TdtmNMS_DB_Connect::~TdtmNMS_DB_Connect()
{
    // Destroying a module that is not the registered one must leave the registered one in place.
    if (g_module == this)
        g_module = nullptr;
    // The logs let go of this module while m_client still exists; the member is destroyed only
    // after this body.
    DetachLogsFromDatabase(this);
    m_client->Disconnect();
}

void TdtmNMS_DB_Connect::SetDatabase(const QByteArray& value)
{
    // An unchanged name costs no round trip. A new name is stored even while disconnected, but
    // only a live connection is switched at once.
    if (value == m_client->Database)
        return;
    m_client->Database = value;
    if (m_client->Connected()) {
        m_client->SelectDatabase(value);
        m_client->ProcessTasks();
    }
}

void TdtmNMS_DB_Connect::ApplySettings()
{
    // A missing option and a blank one both come back empty, so the callers below need a single
    // test for "not set".
    auto option = [](const char* key) {
        const QString v = ReadConfigOption(QStringLiteral("Database"), QString::fromLatin1(key)).trimmed();
        return IsNotFound(v) ? QString() : v;
    };
    bool ok = false;
    const uint port = option("Port").toUInt(&ok);
    // The range is checked before the cast to 16 bits: 70000 would otherwise wrap to 4464.
    // Missing, non-numeric, zero or too large values give 3306, MySQL's default port.
    m_client->Port = ok && port > 0 && port < 65536 ? quint16(port) : 3306;
    const QString library = option("ClientLibrary");
    m_client->DLLPath = library.isEmpty() ? TmySQLClient::DefaultLibrary() : library;
    uint timeout = option("TimeoutSeconds").toUInt(&ok);
    if (ok && timeout > MaxTimeoutSeconds) {
        Console().AddWarning("[Database] TimeoutSeconds " + QByteArray::number(timeout) + " is above the limit; "
            + QByteArray::number(MaxTimeoutSeconds) + " s used");
        timeout = MaxTimeoutSeconds;
    }
    // A missing, non-numeric or zero value leaves the client's own time-outs alone. A setting of
    // 45 has been cut to 30 above, giving 30 s to connect and 60 s each to read and write.
    if (ok && timeout > 0) {
        m_client->ConnectTimeout = timeout;
        m_client->ReadTimeout = timeout * 2;
        m_client->WriteTimeout = timeout * 2;
    }
}

// The outcome comes through two temporary callbacks. If neither has run when the client's Connect
// returns, a general message is filled in, so that case is reported as a failure too. An existing
// connection answers true without using the password.
bool TdtmNMS_DB_Connect::Connect(const QByteArray& password)
{
    if (m_client->Connected())
        return true;
    bool finished = false;
    LastConnectError.clear();
    m_client->OnConnect = [&finished] { finished = true; };
    m_client->OnConnectError = [this, &finished](const QByteArray& message) {
        finished = true;
        LastConnectError = message;
    };
    m_client->SetPassword(password);
    m_client->Connect();
    // Both callbacks refer to the local variable finished, so they must be gone before this method
    // returns.
    m_client->OnConnect = nullptr;
    m_client->OnConnectError = nullptr;
    if (!finished && LastConnectError.isEmpty())
        LastConnectError = "The connection was not made";
    if (!LastConnectError.isEmpty())
        Console().AddError("Database connection to " + m_client->Hostname + " failed: " + LastConnectError);
    // Connected() is asked as well because an error callback with an empty message would leave
    // LastConnectError empty.
    return LastConnectError.isEmpty() && m_client->Connected();
}

int TdtmNMS_DB_Connect::ConnectWithPasswordPrompt()
{
    if (IsConnected())
        return 1;
    QByteArray password;
    // With no PasswordPrompt set the answer is 0, the same as a cancelled dialog, and
    // LastConnectError keeps its old value.
    if (!PasswordPrompt || !PasswordPrompt(m_client->Hostname, m_client->Username, password))
        return 0;
    return Connect(password) ? 1 : -1;
}

// ---- Queries ---------------------------------------------------------------------

void TdtmNMS_DB_Connect::Failed(const QByteArray& what, const QByteArray& message)
{
    // An empty m_lastError means success, so a failure without a message still gets a text.
    m_lastError = message.isEmpty() ? QByteArray("unknown error") : message;
    Console().AddError("Database: " + what + " failed: " + m_lastError);
}

QByteArray TdtmNMS_DB_Connect::Refusal() const
{
    if (!IsConnected())
        return "not connected";
    // A changed connect count means a new server session that knows nothing of the open
    // transaction; a statement sent there would take effect on its own. If the transaction began
    // at count 3 and the client now reports 4, everything is refused until the transaction is
    // ended.
    if (m_inTransaction && (m_client->TimedOut() || m_client->ConnectCount() != m_transactionConnects))
        return "the connection to the server was lost during the transaction; its changes were not stored";
    return {};
}

bool TdtmNMS_DB_Connect::Query(const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName,
                               TSqlResult& rows, const std::function<bool(const TSqlResult& batch)>& onRows)
{
    // Every query, scalar and streamed ones included, drops the rows of the last GeneralQuery, so
    // read those first.
    m_result.Clear();
    m_hasResult = false;
    QByteArray error = Refusal();
    std::function<bool(TSqlResult&)> batches;
    if (onRows)
        batches = [&onRows](TSqlResult& batch) { return onRows(batch); };
    // A refusal text in error stops the evaluation here, so Execute is not called and the same
    // text reaches Failed.
    if (error.isEmpty() && m_client->Execute(tkQuery, sql, params, taskName, &rows, &error, nullptr, batches)) {
        m_lastError.clear();
        return true;
    }
    Failed("query", error);
    return false;
}

bool TdtmNMS_DB_Connect::GeneralQuery(const QByteArray& sql, const TSqlValues& params)
{
    m_hasResult = Query(sql, params, "TMySQL_Engine. General Query", m_result);
    return m_hasResult;
}

bool TdtmNMS_DB_Connect::StreamedQuery(const QByteArray& sql, const TSqlValues& params,
                                       const std::function<bool(const TSqlResult& batch)>& onRows)
{
    // Only fills the rows parameter of Query; it is discarded on return.
    TSqlResult rest;
    return Query(sql, params, "TMySQL_Engine. General Query", rest, onRows);
}

// NoInteger stands both for a failed query and for one without a field at row 0, column 0.
// LastError tells them apart: it is empty in the second case.
qint32 TdtmNMS_DB_Connect::IntScalarQuery(const QByteArray& sql, const TSqlValues& params)
{
    TSqlResult rows;
    if (!Query(sql, params, "TMySQL_Engine.Int Scalar Query", rows))
        return NoInteger;
    const QByteArray* field = rows.Field(0, 0);
    return field ? FieldTextAsInteger(*field) : NoInteger;
}

int TdtmNMS_DB_Connect::RecordCount() const
{
    return IsConnected() ? m_result.RowCount() : 0;
}

void TdtmNMS_DB_Connect::CloseQuery()
{
    m_result.Clear();
    m_hasResult = false;
}

// The pointer must not be kept across the next query or CloseQuery, as both clear m_result.
const QByteArray* TdtmNMS_DB_Connect::FieldAsPChar(int row, int column) const
{
    return m_hasResult ? m_result.Field(row, column) : nullptr;
}

// A missing field and an empty one look alike here; FieldAsPChar answers null for the missing one.
QByteArray TdtmNMS_DB_Connect::FieldAsString(int row, int column) const
{
    const QByteArray* f = FieldAsPChar(row, column);
    return f ? *f : QByteArray();
}

qint32 TdtmNMS_DB_Connect::FieldAsInteger(int row, int column) const
{
    return FieldTextAsInteger(FieldAsString(row, column));
}

double TdtmNMS_DB_Connect::FieldAsFloat(int row, int column) const
{
    return FieldTextAsFloat(FieldAsString(row, column));
}

// ---- Changes ------------------------------------------------------------------------

QByteArray TdtmNMS_DB_Connect::InsertText(const QList<QByteArray>& fields, const QByteArray& table)
{
    // One mark per field: ID and Name for table T give "INSERT INTO T (ID,Name) VALUES (?,?) ".
    QByteArray marks;
    for (int i = 0; i < fields.size(); ++i)
        marks += i ? ",?" : "?";
    return "INSERT INTO " + table + " (" + JoinNames(fields, int(fields.size())) + ") VALUES (" + marks + ") ";
}

// The condition brings its own WHERE. ID and Name with count 2 give "UPDATE T SET ID=?,Name=? "
// followed by the condition, so the condition's marks come last.
QByteArray TdtmNMS_DB_Connect::UpdateText(const QList<QByteArray>& fields, int count, const QByteArray& table,
                                          const QByteArray& where)
{
    QByteArray pairs;
    for (int i = 0; i < count; ++i)
        pairs += (i ? "," : "") + fields[i] + "=?";
    return "UPDATE " + table + " SET " + pairs + " " + where;
}

QByteArray TdtmNMS_DB_Connect::DeleteText(const QByteArray& table, const QByteArray& where)
{
    return "DELETE FROM " + table + " " + where;
}

// Leaves m_result alone, so rows of an earlier GeneralQuery stay readable while changes are made.
bool TdtmNMS_DB_Connect::Modify(const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName)
{
    const QByteArray refusal = Refusal();
    if (!refusal.isEmpty()) {
        Failed(taskName, refusal);
        return false;
    }
    QByteArray error;
    if (!m_client->Execute(tkModify, sql, params, taskName, nullptr, &error)) {
        Failed(taskName, error);
        return false;
    }
    m_lastError.clear();
    return true;
}

bool TdtmNMS_DB_Connect::Insert(const QList<QByteArray>& fields, const TSqlValues& values, const QByteArray& table)
{
    if (fields.isEmpty() || fields.size() != values.size()) {
        Failed("insert into " + table, "the number of values does not match the number of fields");
        return false;
    }
    return Modify(InsertText(fields, table), values, "TMySQL_Engine.Insert");
}

bool TdtmNMS_DB_Connect::Update(const QList<QByteArray>& fields, const TSqlValues& values, int count,
                                const QByteArray& table, const TSqlCondition& where)
{
    if (count < 1 || fields.size() < count || values.size() < count) {
        Failed("update of " + table, "fewer values or fields than the count given; nothing changed");
        return false;
    }
    if (where.Text.trimmed().isEmpty()) {
        Failed("update of " + table, "no condition given; refusing to change every row");
        return false;
    }
    // Values bind by position: first those of SET, then those of the condition. Three values with
    // count 2 and one condition value bind as first, second, condition value.
    TSqlValues params = values.mid(0, count);
    params += where.Params;
    return Modify(UpdateText(fields, count, table, where.Text), params, "TMySQL_Engine.Update");
}

bool TdtmNMS_DB_Connect::Delete(const QByteArray& table, const TSqlCondition& where)
{
    if (where.Text.trimmed().isEmpty()) {
        Failed("delete from " + table, "no condition given; refusing to delete every row");
        return false;
    }
    return Modify(DeleteText(table, where.Text), where.Params, "TMySQL_Engine.Delete");
}

// ---- Transactions ------------------------------------------------------------------------

bool TdtmNMS_DB_Connect::StartTransaction()
{
    // MySQL does not nest transactions: a second START TRANSACTION would silently commit the
    // first.
    if (m_inTransaction) {
        Failed("start of a transaction", "a transaction is already open");
        return false;
    }
    if (!Modify("START TRANSACTION", {}, "Start Transaction"))
        return false;
    m_inTransaction = true;
    // Read after the statement has run, so that it belongs to the connection holding the
    // transaction.
    m_transactionConnects = m_client->ConnectCount();
    return true;
}

bool TdtmNMS_DB_Connect::Commit()
{
    if (!m_inTransaction) {
        Failed("commit", "no transaction is open");
        return false;
    }
    const bool ok = Modify("COMMIT", {}, "Commit");
    // The transaction counts as over even when COMMIT failed or was refused; a Rollback after that
    // sends nothing.
    m_inTransaction = false;
    return ok;
}

void TdtmNMS_DB_Connect::Rollback()
{
    if (!m_inTransaction)
        return;
    // A lost connection took its transaction with it.
    const bool send = Refusal().isEmpty();
    // Modify clears or replaces m_lastError, so the earlier error is copied before ROLLBACK is
    // sent.
    const QByteArray error = m_lastError;
    if (send)
        Modify("ROLLBACK", {}, "Rollback");
    m_inTransaction = false;
    m_lastError = error; // the failure that led here stays the one reported
}

// ---- Pictures ------------------------------------------------------------------------

QByteArray TdtmNMS_DB_Connect::UpdateBlobFromFile(const QString& fileName, const QByteArray& field,
                                                  const TSqlCondition& where, const QByteArray& table)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return "File " + fileName.toLocal8Bit() + " not found";
    // Checked before reading so that a huge file is not loaded. The limit is what a MySQL BLOB
    // column holds: 65535 bytes pass, 65536 do not.
    if (file.size() > MaxBlobSize)
        return "File size exceeds 64KBytes";
    const QByteArray data = file.readAll();
    // The file may have grown between the size check and the read.
    if (data.size() > MaxBlobSize)
        return "File size exceeds 64KBytes";
    if (where.Text.trimmed().isEmpty())
        return "No condition given for the picture update";
    TSqlValues params {SqlBlob(data)};
    params += where.Params;
    // WHERE is added here, so unlike in Update and Delete the condition text must come without it,
    // as "ID = ?". The picture is the first parameter because SET precedes the condition.
    if (!Modify("UPDATE " + table + " SET " + field + " = (?) WHERE " + where.Text, params, "Update Blob"))
        return "Storing " + fileName.toLocal8Bit() + " in the database failed: " + m_lastError;
    return {};
}

QByteArray TdtmNMS_DB_Connect::SaveJPEGToFile(const QByteArray* data, const QString& fileName)
{
    if (!data)
        return "No data in Database field";
    // An end marker beyond the first MaxJPEGScan bytes is not found, and the picture is then
    // reported as invalid.
    const QByteArray head = data->left(MaxJPEGScan);
    const qsizetype end = head.indexOf("\xFF\xD9");
    if (end < 0)
        return "Invalid JPEG format in the Database";
    QSaveFile out(fileName);
    // The two marker bytes are included: a marker at offset 998 gives a file of 1000 bytes.
    // QSaveFile replaces an existing file only at commit, so a failed write leaves the old picture
    // intact.
    if (!out.open(QIODevice::WriteOnly) || out.write(head.constData(), end + 2) != end + 2 || !out.commit())
        return "Error writing JPEG to file";
    return {};
}
