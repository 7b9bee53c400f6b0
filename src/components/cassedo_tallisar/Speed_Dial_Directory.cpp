/*
 * Builds the SQL statements of a directory of call destinations and runs them on a database
 * connection the caller passes in. Each statement pairs a text holding "?" marks with a list of
 * values, and the two grow together, so a mark and its value must be added in the same order. The
 * running functions build a statement, hand it to the connection and turn the rows into entries.
 * Nothing is kept between calls; EnsureDatabase opens the connection when it is not open yet.
 */
#include "cassedo_tallisar/Speed_Dial_Directory.h"

#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"

namespace speed_dial {

namespace {

// SearchEntry reads the fields by position, so this order is fixed: ID 0, NAME 1, LOCATION 2,
// IP_ADDR 3, DIAL1 to DIAL8 at 4 to 11, AUDIO_PROFILE 12, the contact fields 13 and 14. A
// condition must follow the WHERE.
const char* const SearchColumns = "SELECT ID, NAME, LOCATION, IP_ADDR, DIAL1, DIAL2, DIAL3, DIAL4, DIAL5, DIAL6, DIAL7, "
                                  "DIAL8, AUDIO_PROFILE, CONTACT_NAME, CONTACT_PHONE  FROM JOURNALIST_PANEL_LOOKUP WHERE ";

// A stored text: trimmed and cut to the column's 255 characters.
QByteArray Stored(const QByteArray& text) { return CutLookUpText(text.trimmed()); }

// A stored text, or NULL when it is blank.
QVariant TextOrNull(const QByteArray& text)
{
    const QByteArray stored = Stored(text);
    return stored.isEmpty() ? SqlNull() : QVariant(stored);
}

// " (UPPER(column) LIKE ?) " or " (UPPER(column) = ?) " by the trailing "%".
void AddMatch(TStatement& statement, const char* column, const QByteArray& text)
{
    // The text is trimmed before its last character is looked at: "stu% " becomes "STU%" and takes
    // LIKE, while "stu" becomes "STU" and must equal the whole column.
    const QByteArray value = UpperText(text);
    statement.Text += QByteArray(" (UPPER(") + column + (value.endsWith('%') ? ") LIKE ?) " : ") = ?) ");
    statement.Params.append(value);
}

// Narrows a count to one audio profile; 0 counts as a profile and only a negative number means
// that none is asked for. The added text starts with AND, so the statement must already end in a
// condition.
void AddProfile(TStatement& statement, int audioProfile)
{
    if (audioProfile < 0)
        return;
    statement.Text += " AND (AUDIO_PROFILE = ?)";
    statement.Params.append(audioProfile);
}

} // namespace

QByteArray TrimmedText(const QByteArray& text) { return text.trimmed(); }

// Works byte by byte in Latin-1, so the length stays the same: 0xE9 (e acute) becomes 0xC9.
QByteArray UpperText(const QByteArray& text)
{
    QByteArray upper = text.trimmed();
    for (char& c : upper) {
        const QChar letter = QChar::fromLatin1(c).toUpper();
        // A letter whose capital lies outside Latin-1 (y with diaeresis,
        // micro sign) stays as it is.
        if (letter.unicode() < 256)
            c = char(letter.unicode());
    }
    return upper;
}

TStatement FindEntryIDQuery(const QByteArray& name, const QByteArray& location)
{
    TStatement statement;
    statement.Text = "SELECT ID FROM JOURNALIST_PANEL_LOOKUP WHERE (UPPER(NAME) = ?)";
    statement.Params.append(UpperText(name));
    if (!location.trimmed().isEmpty()) {
        statement.Text += " AND (UPPER(LOCATION) = ?)";
        statement.Params.append(UpperText(location));
    } else {
        // InsertColumns leaves a blank location out and UpdateColumns writes NULL for it, so such
        // a row is looked for with IS NULL; in SQL, "= ?" is never true for a NULL column.
        statement.Text += " AND (LOCATION IS NULL)";
    }
    return statement;
}

TStatement SearchQuery(const QByteArray& name, const QByteArray& location, const QByteArray& number)
{
    // Only the conditions are gathered at first, so an empty text shows that all three inputs were
    // blank. A name and a number together give 1 + 8 = 9 parameters, in the order of their marks.
    TStatement condition;
    if (!name.trimmed().isEmpty())
        AddMatch(condition, "NAME", name);
    if (!location.trimmed().isEmpty()) {
        if (!condition.Text.isEmpty())
            condition.Text += " AND ";
        AddMatch(condition, "LOCATION", location);
    }
    if (!number.trimmed().isEmpty()) {
        if (!condition.Text.isEmpty())
            condition.Text += " AND ";
        condition.Text += "(";
        // The number may stand in any of the eight columns. It is compared exactly, a trailing "%"
        // included, and is bound once per column because each "?" takes its own value.
        for (int channel = 1; channel <= 8; ++channel) {
            if (channel > 1)
                condition.Text += " OR ";
            condition.Text += "(DIAL" + QByteArray::number(channel) + "=?)";
            condition.Params.append(number.trimmed());
        }
        condition.Text += ")";
    }
    if (condition.Text.isEmpty())
        return {};
    condition.Text = SearchColumns + condition.Text + " ORDER BY NAME, LOCATION ASC";
    return condition;
}

void InsertColumns(const TLookUpEntry& entry, QList<QByteArray>& columns, TSqlValues& values)
{
    columns.clear();
    values.clear();
    // Adds a column and its value together, so both lists stay in step; a blank text adds neither
    // and leaves the column to the table's default.
    auto add = [&](const QByteArray& column, const QByteArray& text) {
        if (text.trimmed().isEmpty())
            return;
        columns.append(column);
        values.append(Stored(text));
    };
    columns.append("NAME");
    values.append(Stored(entry.NAME));
    add("LOCATION", entry.LOCATION);
    add("IP_ADDR", entry.IP_ADDR);
    for (int channel = 1; channel <= 8; ++channel)
        add("DIAL" + QByteArray::number(channel), entry.Dial(channel));
    if (entry.AUDIO_PROFILE >= 0) {
        columns.append("AUDIO_PROFILE");
        values.append(entry.AUDIO_PROFILE);
    }
    add("CONTACT_NAME", entry.CONTACT_NAME);
    add("CONTACT_PHONE", entry.CONTACT_PHONE);
}

// Unlike an insert, this names a column even when its text is blank, so that a value the operator
// removed is overwritten with NULL instead of staying in the row. Both lists are filled in the
// same order.
void UpdateColumns(const TLookUpEntry& entry, QList<QByteArray>& columns, TSqlValues& values)
{
    columns = {"NAME", "LOCATION", "IP_ADDR"};
    values = {Stored(entry.NAME), TextOrNull(entry.LOCATION), TextOrNull(entry.IP_ADDR)};
    for (int channel = 1; channel <= 8; ++channel) {
        columns.append("DIAL" + QByteArray::number(channel));
        values.append(TextOrNull(entry.Dial(channel)));
    }
    columns.append("AUDIO_PROFILE");
    values.append(entry.AUDIO_PROFILE >= 0 ? QVariant(entry.AUDIO_PROFILE) : SqlNull());
    columns.append("CONTACT_NAME");
    values.append(TextOrNull(entry.CONTACT_NAME));
    columns.append("CONTACT_PHONE");
    values.append(TextOrNull(entry.CONTACT_PHONE));
}

TSqlCondition UpdateCondition(qint32 id) { return {"WHERE ID = ?", {id}}; }

TStatement CountIPQuery(const QByteArray& address, int audioProfile)
{
    TStatement statement {"SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(IP_ADDR) = ?)", {UpperText(address)}};
    AddProfile(statement, audioProfile);
    return statement;
}

TStatement CountDualLineQuery(const QByteArray& number, int audioProfile)
{
    TStatement statement {"SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(DIAL1) = ?)", {UpperText(number)}};
    AddProfile(statement, audioProfile);
    return statement;
}

// numbers[0] is matched with DIAL1, numbers[1] with DIAL2 and so on, so the position counts. The
// list needs one to eight numbers: each supplies a condition behind WHERE, and the dial columns
// end at DIAL8.
TStatement CountDialNumbersQuery(const QList<QByteArray>& numbers, int audioProfile)
{
    TStatement statement {"SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE ", {}};
    for (int i = 0; i < numbers.size(); ++i) {
        if (i)
            statement.Text += " AND ";
        statement.Text += "(TRIM(DIAL" + QByteArray::number(i + 1) + ") = ?)";
        statement.Params.append(UpperText(numbers[i]));
    }
    AddProfile(statement, audioProfile);
    return statement;
}

// ---- Running them ---------------------------------------------------------------------------

qint32 FindEntryID(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location)
{
    const TStatement query = FindEntryIDQuery(name, location);
    const qint32 id = db.IntScalarQuery(query.Text, query.Params);
    return id < 0 ? TdtmNMS_DB_Connect::NoInteger : id;
}

bool InsertEntry(TdtmNMS_DB_Connect& db, const TLookUpEntry& entry)
{
    QList<QByteArray> columns;
    TSqlValues values;
    InsertColumns(entry, columns, values);
    return db.Insert(columns, values, TableName);
}

bool UpdateEntry(TdtmNMS_DB_Connect& db, qint32 id, const TLookUpEntry& entry)
{
    QList<QByteArray> columns;
    TSqlValues values;
    UpdateColumns(entry, columns, values);
    return db.Update(columns, values, int(columns.size()), TableName, UpdateCondition(id));
}

bool SearchStreamed(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location,
    const QByteArray& number, const std::function<bool(const TSqlResult& rows)>& onRows)
{
    const TStatement query = SearchQuery(name, location, number);
    if (query.Text.isEmpty() || !db.IsConnected())
        return false;
    return db.StreamedQuery(query.Text, query.Params, onRows);
}

TLookUpEntry SearchEntry(const TSqlResult& rows, int row)
{
    TLookUpEntry entry;
    ClearLookUpEntry(entry);
    entry.Valid = 1;
    entry.ID = FieldTextAsInteger(rows.Text(row, 0));
    entry.NAME = CutLookUpText(rows.Text(row, 1));
    entry.LOCATION = CutLookUpText(rows.Text(row, 2));
    entry.IP_ADDR = CutLookUpText(rows.Text(row, 3));
    for (int channel = 1; channel <= 8; ++channel)
        entry.SetDial(channel, CutLookUpText(rows.Text(row, 3 + channel)));
    const qint32 profile = FieldTextAsInteger(rows.Text(row, 12));
    entry.AUDIO_PROFILE = profile == TdtmNMS_DB_Connect::NoInteger ? -1 : profile;
    entry.CONTACT_NAME = CutLookUpText(rows.Text(row, 13));
    entry.CONTACT_PHONE = CutLookUpText(rows.Text(row, 14));
    return entry;
}

bool Search(TdtmNMS_DB_Connect& db, const QByteArray& name, const QByteArray& location, const QByteArray& number,
    QList<TLookUpEntry>& list)
{
    list.clear();
    const TStatement query = SearchQuery(name, location, number);
    if (query.Text.isEmpty() || !db.IsConnected())
        return false;
    if (!db.GeneralQuery(query.Text, query.Params)) {
        db.CloseQuery();
        return false;
    }
    // The result is held by the connection and only referred to here, so the entries are made
    // before CloseQuery.
    const TSqlResult& rows = db.LastResult();
    list.reserve(rows.RowCount());
    for (int row = 0; db.IsConnected() && row < rows.RowCount(); ++row)
        list.append(SearchEntry(rows, row));
    db.CloseQuery();
    return true;
}

bool IsKnown(TdtmNMS_DB_Connect& db, const TStatement& count)
{
    const qint32 found = db.IntScalarQuery(count.Text, count.Params);
    return found != TdtmNMS_DB_Connect::NoInteger && found > 0;
}

// Leaves an open connection as it is; otherwise host, user and catalogue are set before the prompt
// connects with them. box may be empty, and then only the returned false tells of a failure.
bool EnsureDatabase(TdtmNMS_DB_Connect* db, const std::function<void(TBoxKind, const QByteArray&)>& box)
{
    if (!db) {
        if (box)
            box(TBoxKind::Error, "Database connection failed. The database module is not available.");
        return false;
    }
    if (db->IsConnected())
        return true;
    db->SetHostname(GetDatabaseHost().toLatin1());
    db->SetUsername(GetDatabaseUser().toLatin1());
    db->SetDatabase(GetDatabaseCatalog().toLatin1());
    // Above 0 is connected, below 0 is a failure with its reason in LastConnectError, and 0 is a
    // cancelled prompt, which is told as a warning and not as an error.
    const int result = db->ConnectWithPasswordPrompt();
    if (result > 0)
        return true;
    if (box) {
        if (result < 0)
            box(TBoxKind::Error, "Database connection failed. " + db->LastConnectError);
        else
            box(TBoxKind::Warning, "Database connection cancelled");
    }
    return false;
}

} // namespace speed_dial
