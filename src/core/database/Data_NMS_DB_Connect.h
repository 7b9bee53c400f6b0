#pragma once
// TdtmNMS_DB_Connect: the program's single door to the MySQL database. It
// owns one TmySQLClient, connects with a password prompt (the window layer
// supplies the prompt), and offers plain operations: a general query whose
// rows stay for the field accessors, a scalar query, insert, update and
// delete, a BLOB update from a file and the writing of a JPEG picture taken
// from a BLOB.
//
// Every value goes to the server as a bound parameter: statements carry "?"
// where a value belongs (TSqlCondition for the WHERE clause). An UPDATE or
// DELETE without a condition is refused. Failures are written to the console
// and reported to the caller; the password is kept only in memory.
//
// The client runs threaded: the window goes on while a statement waits for
// the server, and a wait box with Cancel shows after a second (the window
// layer sets the client's OnWaitBox).
//
// Changes that belong together go in one transaction (StartTransaction,
// Commit, Rollback): once the connection is lost inside it, every further
// statement is refused until Rollback, so nothing runs on the reconnected
// connection as if it were part of the transaction.
#include "database/mySQLClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <limits>

// A WHERE clause with its values: Text is the whole clause ("WHERE ID = ?").
struct TSqlCondition {
    QByteArray Text;
    TSqlValues Params;
};

class TdtmNMS_DB_Connect {
public:
    static constexpr qint32 NoInteger = std::numeric_limits<qint32>::min();
    static constexpr int MaxBlobSize = 65535;
    static constexpr int MaxJPEGScan = 512000;
    // [Database] TimeoutSeconds: the connect time-out (read and write get
    // twice it), at most this.
    static constexpr uint MaxTimeoutSeconds = 30;

    TdtmNMS_DB_Connect();
    ~TdtmNMS_DB_Connect();
    TdtmNMS_DB_Connect(const TdtmNMS_DB_Connect&) = delete;
    TdtmNMS_DB_Connect& operator=(const TdtmNMS_DB_Connect&) = delete;

    TmySQLClient* Client() const { return m_client.get(); }

    // ---- Connection -------------------------------------------------------------
    void SetHostname(const QByteArray& value) { m_client->Hostname = value; }
    void SetUsername(const QByteArray& value) { m_client->Username = value; }
    QByteArray Hostname() const { return m_client->Hostname; }
    QByteArray Username() const { return m_client->Username; }
    void SetDatabase(const QByteArray& value);
    // Port, client library and time-outs from the [Database] options.
    void ApplySettings();
    bool IsConnected() const { return m_client->Connected(); }
    bool Connect(const QByteArray& password);
    // 1 connected, 0 cancelled, -1 failed (LastConnectError holds why).
    int ConnectWithPasswordPrompt();
    QByteArray LastConnectError;
    // The password dialog: shows host and user, answers false when cancelled.
    std::function<bool(const QByteArray& host, const QByteArray& user, QByteArray& password)> PasswordPrompt;

    // ---- Queries ------------------------------------------------------------------
    bool GeneralQuery(const QByteArray& sql, const TSqlValues& params = {});
    // The same query with its rows handed to OnRows as they come, in
    // batches (in the server's order, on this thread, while the window goes
    // on); they are not kept for the field accessors. OnRows answering
    // false drops the rest. False when the query failed (rows handed over
    // before the failure stay handed over).
    bool StreamedQuery(const QByteArray& sql, const TSqlValues& params,
                       const std::function<bool(const TSqlResult& batch)>& onRows);
    qint32 IntScalarQuery(const QByteArray& sql, const TSqlValues& params = {});
    int RecordCount() const;
    void CloseQuery();
    const QByteArray* FieldAsPChar(int row, int column) const;
    QByteArray FieldAsString(int row, int column) const;
    qint32 FieldAsInteger(int row, int column) const;
    double FieldAsFloat(int row, int column) const;
    const TSqlResult& LastResult() const { return m_result; }
    // The last failed statement's error (empty after a success).
    QByteArray LastError() const { return m_lastError; }

    // ---- Changes ------------------------------------------------------------------
    bool Insert(const QList<QByteArray>& fields, const TSqlValues& values, const QByteArray& table);
    // Sets the first Count fields to the first Count values; refused when
    // either list is shorter.
    bool Update(const QList<QByteArray>& fields, const TSqlValues& values, int count, const QByteArray& table,
                const TSqlCondition& where);
    bool Delete(const QByteArray& table, const TSqlCondition& where);

    // ---- Transactions ---------------------------------------------------------------
    bool StartTransaction();
    bool Commit();
    // Undoes the open transaction (nothing to send when its connection is gone).
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // ---- Pictures ----------------------------------------------------------------
    // Empty on success, else the reason.
    QByteArray UpdateBlobFromFile(const QString& fileName, const QByteArray& field, const TSqlCondition& where,
                                  const QByteArray& table);
    // Data null: no field. Writes the bytes up to the JPEG end marker.
    static QByteArray SaveJPEGToFile(const QByteArray* data, const QString& fileName);

    // The statement texts (tests compare them with the server's log).
    static QByteArray InsertText(const QList<QByteArray>& fields, const QByteArray& table);
    static QByteArray UpdateText(const QList<QByteArray>& fields, int count, const QByteArray& table,
                                 const QByteArray& where);
    static QByteArray DeleteText(const QByteArray& table, const QByteArray& where);

private:
    bool Query(const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName, TSqlResult& rows,
               const std::function<bool(const TSqlResult& batch)>& onRows = {});
    bool Modify(const QByteArray& sql, const TSqlValues& params, const QByteArray& taskName);
    void Failed(const QByteArray& what, const QByteArray& message);
    // Why no statement may run now (empty when it may).
    QByteArray Refusal() const;

    std::unique_ptr<TmySQLClient> m_client;
    TSqlResult m_result;
    bool m_hasResult = false;
    QByteArray m_lastError;
    bool m_inTransaction = false;
    int m_transactionConnects = 0; // the client's connect count at its start
};

// The program's module (created by the main window; null before).
TdtmNMS_DB_Connect* dtmNMS_DB_Connect();
void SetNMS_DB_Connect(TdtmNMS_DB_Connect* module);
