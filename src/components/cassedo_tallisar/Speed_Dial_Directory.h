#pragma once
// The speed-dial directory: the table JOURNALIST_PANEL_LOOKUP that the
// Connection Wizard's look-up and add dialogs search, add to and update, and
// the count queries of the wizard's directory offer.
//
// The statements keep their fixed shapes; every text the operator typed,
// every recent-dial value and every value read from the table goes to the
// server as a bound parameter ("?"), so quotes, commas and backslashes in a
// name are stored and found as they are. Names and locations are compared
// trimmed and in upper case.
#include "cassedo_tallisar/CassedoTallisar_Recent_Dials.h"
#include "database/Data_NMS_DB_Connect.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace speed_dial {

constexpr const char* TableName = "JOURNALIST_PANEL_LOOKUP";
constexpr const char* DuplicateQuestion
    = "This Name - Location combination already exists.\r\nDo you want to update the connection/contact information?";

// A statement text with its bound values.
struct TStatement {
    QByteArray Text;
    TSqlValues Params;
};

// Trimmed text, and trimmed text in upper case (Latin-1 letters too).
QByteArray TrimmedText(const QByteArray& text);
QByteArray UpperText(const QByteArray& text);

// The duplicate check: the ID of the row of that name and location.
TStatement FindEntryIDQuery(const QByteArray& name, const QByteArray& location);
// The search over name, location and number (each used when not blank; a
// trailing "%" makes a name or location a LIKE pattern). Empty Text when all
// three are blank.
TStatement SearchQuery(const QByteArray& name, const QByteArray& location, const QByteArray& number);
// The column list and values of an insert: NAME always, every other column
// only when it has a value.
void InsertColumns(const TLookUpEntry& entry, QList<QByteArray>& columns, TSqlValues& values);
// All 14 columns of an update, blank texts and a negative profile as NULL.
void UpdateColumns(const TLookUpEntry& entry, QList<QByteArray>& columns, TSqlValues& values);
TSqlCondition UpdateCondition(qint32 id);

// The directory offer's counts, each with " AND (AUDIO_PROFILE = ?)" when
// the profile is 0 or above.
TStatement CountIPQuery(const QByteArray& address, int audioProfile);
TStatement CountDualLineQuery(const QByteArray& number, int audioProfile);
// Channels 1 .. Numbers.size().
TStatement CountDialNumbersQuery(const QList<QByteArray>& numbers, int audioProfile);

// ---- Running them through the database module ----------------------------------------

// The ID of the row; negative when there is none or the query failed.
qint32 FindEntryID(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location);
bool InsertEntry(TdtmNMS_DB_Connect& db, const TLookUpEntry& entry);
bool UpdateEntry(TdtmNMS_DB_Connect& db, qint32 id, const TLookUpEntry& entry);
// The rows the search finds, in the server's order (Valid 1, texts cut to
// 255 characters, a profile that is no number -1). False when the query
// failed or the module is not connected (List then empty).
bool Search(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location, const QByteArray& number,
    QList<TLookUpEntry>& list);
// The same rows handed to OnRows a batch at a time as the server sends
// them (the statement runs on the client's worker thread while the window
// goes on); OnRows answering false drops the rest. The look-up dialog turns
// each batch into entries (SearchEntry) and lists them at once.
bool SearchStreamed(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location,
    const QByteArray& number, const std::function<bool(const TSqlResult& rows)>& onRows);
TLookUpEntry SearchEntry(const TSqlResult& rows, int row);
// Whether a count query found the destination (a failed query: no).
bool IsKnown(TdtmNMS_DB_Connect& db, const TStatement& count);

// The dialogs' connection step: connected already, or host, user and
// catalogue from the settings and the password prompt. A failure or a
// cancelled prompt answers false and tells Box its text ("Database
// connection failed. " + the reason, or "Database connection cancelled").
enum class TBoxKind { Error, Warning };
bool EnsureDatabase(TdtmNMS_DB_Connect* db, const std::function<void(TBoxKind, const QByteArray&)>& box);

} // namespace speed_dial
