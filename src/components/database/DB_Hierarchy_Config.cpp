/*
 * Keeps trees of branches and units as named configurations in a database: it lists, loads, saves
 * and deletes them and words the reports that go with them. Load reads pictures, branches and
 * units into local rows first and replaces the live tree only when all its queries have succeeded.
 * Save goes the other way: it measures the texts, then writes configuration, pictures, branches
 * and units in one transaction. Both reach the tree, the graphics folder and the operator through
 * the host structure, whose pointers and callbacks may be absent.
 */
#include "database/DB_Hierarchy_Config.h"

#include "base/Computer.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

namespace {

constexpr qint32 NoInteger = TdtmNMS_DB_Connect::NoInteger;
// The position k is shared: BlobFields[k], column k of the picture query in Load and
// TBranchObj::PictureSuffixes[k] must stand for the same picture, so a change of order in one
// needs the same change in the others.
const char* const BlobFields[4] = {"BM_STANDARD", "BM_MINOR", "BM_MAJOR", "BM_CRITICAL"};

// Holds one branch between reading and building, so the old tree can stay until the queries are
// done. Bitmap points into Load's picture table and is null for a branch without a usable picture;
// NoInteger marks a NULL column.
struct TBranchRow {
    int Level = 0;
    QByteArray IPAddress, Name;
    const QByteArray* Bitmap = nullptr;
    qint32 Left = 0, Top = 0, BranchId = 0, ParentBranchId = NoInteger, LineX = NoInteger, LineY = NoInteger;
};

struct TUnitRow {
    qint32 Type = 0;
    QByteArray IPAddress, Name;
    qint32 Left = 0, Top = 0, ParentBranchId = NoInteger;
};

// An integer column that may be NULL.
qint32 IntOrNone(const TSqlResult& rows, int row, int column)
{
    const QByteArray* f = rows.Field(row, column);
    return f ? FieldTextAsInteger(*f) : NoInteger;
}

// Rests the calling thread between the statements of a save; no messages are processed meanwhile.
// A PauseMs of 0 or less means no rest.
void Pause(const THierarchyDBHost& host)
{
    if (host.PauseMs > 0)
        QThread::msleep(ulong(host.PauseMs));
}

} // namespace

// Names come from the database and from the branches and are appended to the graphics folder, so
// one that holds a path separator could lead to a file outside it. Load asks before writing files
// and Save before reading them.
bool TDB_Hierarchy_Store::IsPlainPictureName(const QByteArray& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\'))
        return false;
    // The cast matters where char is signed: 0xE9 would be -23 there, below 0x20, and an accented
    // letter would be refused as a control character.
    for (char c : name)
        if (uchar(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Gives spellings that differ only in letter case one key: "Map" and "MAP" both become "MAP". A
// letter whose capital has no Latin-1 code keeps its byte, so the length does not change.
QByteArray TDB_Hierarchy_Store::CaseKey(const QByteArray& name)
{
    QByteArray key = name;
    for (char& c : key) {
        const QChar upper = QChar(uchar(c)).toUpper();
        if (upper.unicode() < 0x100)
            c = char(upper.unicode());
    }
    return key;
}

bool TDB_Hierarchy_Store::ListConfigurations(QList<THierarchyConfig>& configs)
{
    configs.clear();
    if (!m_db.GeneralQuery("SELECT ID, NAME, DESCRIPTION, NUM_LEVELS FROM HIER_CONFIG ORDER BY NAME"))
        return false;
    for (int i = 0; i < m_db.RecordCount(); ++i) {
        THierarchyConfig c;
        c.ID = m_db.FieldAsInteger(i, 0);
        c.Name = m_db.FieldAsString(i, 1);
        c.Description = m_db.FieldAsString(i, 2);
        c.Levels = m_db.FieldAsString(i, 3);
        configs.append(c);
    }
    m_db.CloseQuery();
    return true;
}

// Counts the rows with a BRANCH_LEVEL, which Save writes for branches and not for units, so units
// do not count towards the limit. Exactly MaxBranches branches still pass; one more gives
// TooManyBranches. A failed query returns with the default outcome and the connection's error.
TDB_Hierarchy_Store::TLoadResult TDB_Hierarchy_Store::CheckBranchCount(qint32 id)
{
    TLoadResult result;
    result.BranchCount = m_db.IntScalarQuery(
        "SELECT COUNT(*) FROM HIER_OBJECT where (CONFIG_ID = ?) and (BRANCH_LEVEL IS NOT NULL)", {id});
    if (result.BranchCount == NoInteger) {
        result.Error = m_db.LastError();
        return result;
    }
    result.Outcome = result.BranchCount > MaxBranches ? TLoadOutcome::TooManyBranches : TLoadOutcome::Loaded;
    return result;
}

// Works in two halves: steps 1 to 3 read the database and write picture files, and a failed query
// there returns with the tree as it was; step 4 tears the tree down and rebuilds it from the rows.
// Picture files written before a later failure stay in the folder.
TDB_Hierarchy_Store::TLoadResult TDB_Hierarchy_Store::Load(qint32 id, const THierarchyDBHost& host)
{
    TLoadResult result = CheckBranchCount(id);
    if (result.Outcome != TLoadOutcome::Loaded)
        return result;
    result.Outcome = TLoadOutcome::Failed;
    auto failed = [&] {
        result.Error = m_db.LastError();
        Console().AddError("Loading the configuration from the database stopped; the tree is unchanged");
        return result;
    };
    const int levels = host.Engine ? host.Engine->NumberOfLevels() : 1;

    // 1. Pictures: id -> name, and their files in the graphics folder.
    QHash<qint32, QByteArray> bitmaps;
    if (!m_db.GeneralQuery("SELECT DISTINCT O.BITMAP_ID, B.NAME FROM HIER_OBJECT O, HIER_BITMAP B WHERE "
                           "(O.BITMAP_ID = B.ID) AND (O.BITMAP_ID IS NOT NULL) AND (O.CONFIG_ID = ?) "
                           "ORDER BY O.BITMAP_ID ASC", {id}))
        return failed();
    for (int i = 0; i < m_db.RecordCount(); ++i)
        bitmaps.insert(m_db.FieldAsInteger(i, 0), m_db.FieldAsString(i, 1));
    m_db.CloseQuery();
    // The loop walks a copy of the keys because it removes names from the table as it goes;
    // sorting gives the pictures a fixed order.
    QList<qint32> bitmapIds = bitmaps.keys();
    std::sort(bitmapIds.begin(), bitmapIds.end());
    for (qint32 bitmapId : bitmapIds) {
        const QByteArray name = bitmaps.value(bitmapId);
        if (!IsPlainPictureName(name)) {
            Console().AddWarning("Database picture name \"" + name + "\" is not a plain file name; not used");
            bitmaps.remove(bitmapId);
            continue;
        }
        if (!m_db.GeneralQuery("SELECT BM_STANDARD, BM_MINOR, BM_MAJOR, BM_CRITICAL FROM HIER_BITMAP WHERE ID = ?",
                {bitmapId}))
            return failed();
        if (m_db.RecordCount() > 0)
            for (int k = 0; k < 4; ++k) {
                const QByteArray* data = m_db.FieldAsPChar(0, k);
                if (!data || data->isEmpty())
                    continue;
                // Folder, name and suffix are joined as they are, so GraphicsFolder must end in
                // its separator. A file that cannot be written is told to the operator and the
                // load goes on.
                const QByteArray error = TdtmNMS_DB_Connect::SaveJPEGToFile(data,
                    host.GraphicsFolder + QString::fromLatin1(name) + QString::fromLatin1(TBranchObj::PictureSuffixes[k]));
                if (!error.isEmpty()) {
                    if (host.Beep)
                        host.Beep();
                    if (host.Warning)
                        host.Warning(error);
                }
            }
        m_db.CloseQuery();
    }

    // 2. Branches, from the top level down (parents before children).
    QList<TBranchRow> branchRows;
    // With 3 levels the order is 3, 2, 1. Step 4 looks up each parent among the branches already
    // created, so the reverse order would not find it. Rows with a level above the engine's count
    // are not read.
    for (int level = levels; level >= 1; --level) {
        if (!m_db.GeneralQuery("SELECT IP_ADDRESS, CUSTOM_NAME, BITMAP_ID, LEFT_POS, TOP_POS, BRANCH_ID, "
                               "PARENT_BRANCH_ID, LINE_TARGET_X, LINE_TARGET_Y FROM HIER_OBJECT WHERE "
                               "(CONFIG_ID = ?) AND (BRANCH_LEVEL = ?) AND ((IS_UNIT IS NULL) OR (IS_UNIT = 0)) "
                               "ORDER BY ID ASC", {id, level}))
            return failed();
        const TSqlResult& rows = m_db.LastResult();
        for (int i = 0; i < rows.RowCount(); ++i) {
            TBranchRow b;
            b.Level = level;
            b.IPAddress = rows.Text(i, 0);
            b.Name = rows.Text(i, 1);
            const qint32 bitmapId = IntOrNone(rows, i, 2);
            auto it = bitmaps.constFind(bitmapId);
            // This is the address of a value inside bitmaps: the table must not be changed from
            // here until the branches are built, or the pointers would dangle.
            b.Bitmap = bitmapId != NoInteger && it != bitmaps.constEnd() ? &it.value() : nullptr;
            b.Left = IntOrNone(rows, i, 3);
            b.Top = IntOrNone(rows, i, 4);
            b.BranchId = IntOrNone(rows, i, 5);
            b.ParentBranchId = IntOrNone(rows, i, 6);
            b.LineX = IntOrNone(rows, i, 7);
            b.LineY = IntOrNone(rows, i, 8);
            branchRows.append(b);
        }
        m_db.CloseQuery();
    }

    // 3. Units.
    if (!m_db.GeneralQuery("SELECT UNIT_TYPE, IP_ADDRESS, CUSTOM_NAME, LEFT_POS, TOP_POS, PARENT_BRANCH_ID FROM "
                           "HIER_OBJECT WHERE (CONFIG_ID = ?) AND (IS_UNIT > 0) ORDER BY ID ASC", {id}))
        return failed();
    QList<TUnitRow> unitRows;
    {
        const TSqlResult& rows = m_db.LastResult();
        for (int i = 0; i < rows.RowCount(); ++i) {
            TUnitRow u;
            u.Type = IntOrNone(rows, i, 0);
            u.IPAddress = rows.Text(i, 1);
            u.Name = rows.Text(i, 2);
            u.Left = IntOrNone(rows, i, 3);
            u.Top = IntOrNone(rows, i, 4);
            u.ParentBranchId = IntOrNone(rows, i, 5);
            unitRows.append(u);
        }
        m_db.CloseQuery();
    }

    // 4. Everything is read: the tree is replaced. Removing the units also
    // removes their Current Alarms entries.
    if (host.Units) {
        // All units are switched off before the pending messages are processed and the units are
        // removed. Branches are cleared afterwards, since units refer to them as parent nodes.
        for (int i = 0; i < host.Units->Kova_Unit_Count(); ++i)
            host.Units->GetUnit(i)->SetActive(false);
        platform::TWaitHelper::ProcessMessages(this);
        host.Units->RemoveAllUnits();
    }
    if (host.Branches)
        host.Branches->ClearBranches();
    if (host.ClearHistory)
        host.ClearHistory();
    platform::TWaitHelper::ProcessMessages(this);

    if (host.Branches)
        for (const TBranchRow& row : std::as_const(branchRows)) {
            TBranchObj* b = host.Branches->CreateBranch(row.Level);
            if (!b)
                break;
            b->SetShortDescription(row.Name);
            b->Init(host.Branches, row.Level, row.Bitmap ? *row.Bitmap : QByteArray());
            // The stored ID becomes the node ID, which FindBranchById is asked for when child
            // branches and units are attached.
            b->SetNodeId(row.BranchId == NoInteger ? 0 : row.BranchId);
            b->SetIPBaseAddress(row.IPAddress);
            // The top level gets no parent, whatever its row says. With 3 levels, a level 3 branch
            // gets parent 0 and no node, while a level 2 branch with parent 7 gets the node of
            // branch 7, created before it.
            const bool top = row.Level >= levels;
            const qint32 parentId = top || row.ParentBranchId == NoInteger ? 0 : row.ParentBranchId;
            b->SetParentId(parentId);
            b->SetParentNode(parentId > 0 ? host.Branches->FindBranchById(parentId) : nullptr);
            b->SetLeft(row.Left == NoInteger ? 0 : row.Left);
            b->SetTop(row.Top == NoInteger ? 0 : row.Top);
            if (row.LineX != NoInteger)
                b->SetLineTargetX(row.LineX);
            if (row.LineY != NoInteger)
                b->SetLineTargetY(row.LineY);
            ++result.Branches;
        }

    if (host.Units)
        for (int i = 0; i < unitRows.size(); ++i) {
            const TUnitRow& row = unitRows[i];
            // A type outside the known range is passed over without a message, and the row does
            // not count in result.Units.
            if (row.Type >= 0 && row.Type < QelUnitTypeCount) {
                TAbstractQelUnit* unit = host.Units->CreateUnit(row.Type);
                if (!unit) {
                    if (host.Beep)
                        host.Beep();
                    if (host.Warning)
                        host.Warning("Could not add unit. Possibly exceeded max unit count!");
                } else {
                    unit->SetLeft(row.Left == NoInteger ? 0 : row.Left);
                    unit->SetTop(row.Top == NoInteger ? 0 : row.Top);
                    unit->SetIPAddress(row.IPAddress);
                    unit->SetShortDescription(row.Name);
                    if (host.Computer)
                        unit->AttachToComputer(host.Computer, true);
                    if (row.ParentBranchId != NoInteger) {
                        unit->SetParentId(row.ParentBranchId);
                        unit->SetParentNode(host.Branches ? host.Branches->FindBranchById(row.ParentBranchId) : nullptr);
                    }
                    // This comes last, so that the unit has its address, computer and parent
                    // before it is switched on.
                    unit->SetActive(true);
                    ++result.Units;
                }
            }
            if (i % PumpEveryRows == 0)
                platform::TWaitHelper::ProcessMessages(this);
        }
    result.Outcome = TLoadOutcome::Loaded;
    return result;
}

// Compares the stored level count with the engine's. A stored "3" against an engine with 2 levels
// is shown red with OK disabled, as is a text that is no number; Load would read the engine's
// levels only. An empty count is shown as unknown and leaves the other fields at their defaults.
TDB_Hierarchy_Store::TLevelsView TDB_Hierarchy_Store::LevelsView(const QByteArray& storedLevels, int engineLevels)
{
    TLevelsView view;
    if (storedLevels.isEmpty()) {
        view.Text = "Number of Levels: unknown";
        return view;
    }
    view.Text = "Number of Levels: " + storedLevels;
    bool ok = false;
    int levels = storedLevels.toInt(&ok);
    if (!ok)
        levels = -1;
    if (levels != engineLevels) {
        view.Red = true;
        view.OkEnabled = false;
    }
    return view;
}

QByteArray TDB_Hierarchy_Store::WrongModelReport(const TUnit_Factory& units)
{
    QByteArray lines;
    int listed = 0;
    for (int i = 0; i < units.Kova_Unit_Count(); ++i) {
        const TAbstractQelUnit* u = units.GetUnit(i);
        if (u->FoundUnitType() == u->QelUnitType() && u->UnitTypeWarning() == 0)
            continue;
        // Tested only when a further wrong unit turns up, so exactly MaxWrongModelLines units give
        // a full list without the "more" line.
        if (listed == MaxWrongModelLines) {
            lines += "\n\t...more...";
            break;
        }
        lines += "\n\t" + u->IPAddress();
        ++listed;
    }
    if (lines.isEmpty())
        return {};
    return "Warning: Unit types of the following unit(s) are wrong in the imported configuration:" + lines;
}

// Asks the server for the column widths, so the check follows the tables as they are. Keys are
// upper case, such as "HIER_OBJECT.CUSTOM_NAME", the form in which TooLongText looks them up.
bool TDB_Hierarchy_Store::ReadColumnLimits(QHash<QByteArray, int>& limits)
{
    limits.clear();
    if (!m_db.GeneralQuery("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME), CHARACTER_MAXIMUM_LENGTH FROM "
                           "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) IN "
                           "('HIER_CONFIG', 'HIER_OBJECT', 'HIER_BITMAP') AND CHARACTER_MAXIMUM_LENGTH IS NOT NULL"))
        return false;
    for (int i = 0; i < m_db.RecordCount(); ++i) {
        const qint32 length = m_db.FieldAsInteger(i, 2);
        // A length beyond 32 bits (LONGTEXT) limits nothing here.
        if (length > 0)
            limits.insert(m_db.FieldAsString(i, 0) + '.' + m_db.FieldAsString(i, 1), length);
    }
    m_db.CloseQuery();
    return true;
}

QByteArray TDB_Hierarchy_Store::TooLongText(const QByteArray& name, const QByteArray& description,
                                            const THierarchyDBHost& host, const QHash<QByteArray, int>& limits)
{
    QByteArray first;
    int count = 0;
    auto check = [&](const char* column, const QByteArray& value, const QByteArray& what) {
        // A column without a known limit gives -1 and is not checked; a text of exactly the limit
        // still fits.
        const int limit = limits.value(column, -1);
        if (limit < 0 || value.size() <= limit)
            return;
        // Only the first text is described and the others are counted: three too long texts give
        // this sentence and a note of 2 more.
        if (++count == 1)
            first = what + " is " + QByteArray::number(value.size()) + " characters long; the database holds at most "
                + QByteArray::number(limit) + ".";
    };
    auto label = [](const QByteArray& text) {
        return "\"" + (text.size() > 40 ? text.left(40) + "..." : text) + "\"";
    };
    check("HIER_CONFIG.NAME", name, "The configuration name");
    check("HIER_CONFIG.DESCRIPTION", description, "The description");
    if (host.Branches)
        for (int i = 0; i < host.Branches->GetCount(); ++i) {
            const TBranchObj* b = host.Branches->GetBranch(i);
            check("HIER_OBJECT.CUSTOM_NAME", b->ShortDescription(), "The name of the branch " + label(b->ShortDescription()));
            check("HIER_OBJECT.IP_ADDRESS", b->IPBaseAddress(), "The IP base address of the branch " + label(b->ShortDescription()));
            check("HIER_BITMAP.NAME", b->StandardBitmapName(), "The picture name of the branch " + label(b->ShortDescription()));
        }
    if (host.Units)
        for (int i = 0; i < host.Units->Kova_Unit_Count(); ++i) {
            const TAbstractQelUnit* u = host.Units->GetUnit(i);
            if (u->IsInBandChild())
                continue;
            check("HIER_OBJECT.CUSTOM_NAME", u->ShortDescription(), "The name of the unit " + label(u->IPAddress()));
            check("HIER_OBJECT.IP_ADDRESS", u->IPAddress(), "The address of the unit " + label(u->ShortDescription()));
        }
    if (count > 1)
        first += " " + QByteArray::number(count - 1) + " more name(s) or address(es) are too long as well.";
    return first;
}

// Replaces the stored configuration as a whole: its row is added or updated, its old HIER_OBJECT
// rows are deleted and the tree is written again. On failure the answer is false and error holds
// the reason. inBandLeftOut may be null; otherwise it is filled before the first database call, so
// it is set on failure too.
bool TDB_Hierarchy_Store::Save(const QByteArray& name, const QByteArray& description, bool isNew,
                               const THierarchyDBHost& host, QByteArray& error, int* inBandLeftOut)
{
    const int levels = host.Engine ? host.Engine->NumberOfLevels() : 1;
    // The reason is copied and logged before the function returns, and so before the rollback
    // guard runs another operation on the connection.
    auto stop = [&](const QByteArray& why) {
        error = why;
        Console().AddError("Saving the configuration " + name + " to the database stopped: " + error);
        return false;
    };
    auto fail = [&] { return stop(m_db.LastError()); };
    int leftOut = 0;
    if (host.Units)
        for (int i = 0; i < host.Units->Kova_Unit_Count(); ++i)
            leftOut += host.Units->GetUnit(i)->IsInBandChild() ? 1 : 0;
    if (inBandLeftOut)
        *inBandLeftOut = leftOut;

    // Every text is measured against its column before anything changes.
    QHash<QByteArray, int> limits;
    if (!ReadColumnLimits(limits))
        return fail();
    const QByteArray tooLong = TooLongText(name, description, host, limits);
    if (!tooLong.isEmpty())
        return stop(tooLong + " Nothing was saved.");

    // One transaction: a failure anywhere leaves the stored configuration
    // as it was. Picture warnings wait for its end (no box while it is open).
    if (!m_db.StartTransaction())
        return fail();
    // Armed only once the transaction has started; each return from here on rolls back until the
    // guard is dismissed.
    auto rollback = qScopeGuard([this] { m_db.Rollback(); });
    QList<QByteArray> warnings;

    const QByteArray idByName = "SELECT ID FROM HIER_CONFIG WHERE NAME = ?";
    qint32 id = NoInteger;
    if (isNew) {
        if (!m_db.Insert({"NAME", "DESCRIPTION", "NUM_LEVELS"}, {name, description, levels}, "HIER_CONFIG"))
            return fail();
        Pause(host);
        id = m_db.IntScalarQuery(idByName, {name});
    } else {
        id = m_db.IntScalarQuery(idByName, {name});
        Pause(host);
        // An unknown name skips the update and is reported just below, where an empty LastError
        // tells a missing configuration from a failed query.
        if (id != NoInteger
            && !m_db.Update({"DESCRIPTION", "NUM_LEVELS"}, {description, levels}, 2, "HIER_CONFIG",
                {"WHERE ID=?", {id}}))
            return fail();
    }
    if (id == NoInteger)
        return stop(m_db.LastError().isEmpty() ? "the configuration " + name + " is not in the database"
                                               : m_db.LastError());
    // Branches and units go alike, so objects no longer in the tree do not survive in the
    // database; a rollback brings the old rows back.
    if (!m_db.Delete("HIER_OBJECT", {"WHERE CONFIG_ID = ?", {id}}))
        return fail();

    // Pictures: one row per name, whatever its letter case (first spelling kept).
    QList<QByteArray> names;
    QSet<QByteArray> keys;
    if (host.Branches)
        for (int i = 0; i < host.Branches->GetCount(); ++i) {
            const QByteArray bitmap = host.Branches->GetBranch(i)->StandardBitmapName();
            if (!bitmap.isEmpty() && !keys.contains(CaseKey(bitmap))) {
                keys.insert(CaseKey(bitmap));
                names.append(bitmap);
            }
        }
    const QByteArray idByUpperName = "SELECT ID FROM HIER_BITMAP WHERE UCASE(NAME) = UCASE(?)";
    for (const QByteArray& bitmap : std::as_const(names)) {
        const qint32 found = m_db.IntScalarQuery(idByUpperName, {bitmap});
        // NoInteger alone may mean no such row or a failed query; the error text tells which, and
        // a failure must not lead to an insert.
        if (!m_db.LastError().isEmpty())
            return fail();
        if (found == NoInteger) {
            Pause(host);
            if (!m_db.Insert({"NAME"}, {bitmap}, "HIER_BITMAP"))
                return fail();
        }
    }
    // A second pass over the names: the first one added the missing rows, so an ID that is not
    // found now ends the save.
    for (const QByteArray& bitmap : std::as_const(names)) {
        const qint32 bitmapId = m_db.IntScalarQuery(idByUpperName, {bitmap});
        if (bitmapId == NoInteger)
            return fail();
        for (int k = 0; k < 4; ++k) {
            const QString file
                = host.GraphicsFolder + QString::fromLatin1(bitmap) + QString::fromLatin1(TBranchObj::PictureSuffixes[k]);
            // A picture without a file in the folder is passed over, so the database keeps what it
            // already holds for it.
            if (!IsPlainPictureName(bitmap) || !QFileInfo(file).isFile())
                continue;
            Pause(host);
            const QByteArray message = m_db.UpdateBlobFromFile(file, BlobFields[k], {"ID = ?", {bitmapId}}, "HIER_BITMAP");
            // The look-up before it succeeded, so an error now is this
            // statement's: the server's failure ends the save, a file's
            // (missing, too large) is only told.
            if (!m_db.LastError().isEmpty())
                return fail();
            if (!message.isEmpty())
                warnings.append(message);
        }
    }

    // Branches, in the factory's order.
    if (host.Branches)
        for (int i = 0; i < host.Branches->GetCount(); ++i) {
            const TBranchObj* b = host.Branches->GetBranch(i);
            qint32 bitmapId = NoInteger;
            if (!b->StandardBitmapName().isEmpty()) {
                Pause(host);
                bitmapId = m_db.IntScalarQuery("SELECT ID FROM HIER_BITMAP WHERE BINARY NAME = ?",
                    {b->StandardBitmapName()});
                if (!m_db.LastError().isEmpty())
                    return fail();
            }
            QList<QByteArray> fields {"CONFIG_ID", "IS_UNIT", "UNIT_TYPE", "IP_ADDRESS", "CUSTOM_NAME", "LEFT_POS",
                "TOP_POS", "BRANCH_LEVEL", "BRANCH_ID"};
            TSqlValues values {id, 0, 0, b->IPBaseAddress(), b->ShortDescription(), b->Left(), b->Top(), b->Level(),
                b->NodeId()};
            // With 3 levels, a level 3 branch is stored without a parent and a level 2 branch with
            // its parent's ID. A column left out, here or for the picture below, is left to the
            // table's default; Load takes NULL as none.
            if (b->Level() < levels) {
                fields << "PARENT_BRANCH_ID";
                values << b->ParentId();
            }
            if (bitmapId != NoInteger) {
                fields << "BITMAP_ID";
                values << bitmapId;
            }
            fields << "LINE_TARGET_X" << "LINE_TARGET_Y";
            values << b->LineTargetX() << b->LineTargetY();
            Pause(host);
            if (!m_db.Insert(fields, values, "HIER_OBJECT"))
                return fail();
        }

    // Units, in the factory's order. In-band children are found through
    // their master and are not stored (the caller tells how many).
    if (host.Units)
        for (int i = 0; i < host.Units->Kova_Unit_Count(); ++i) {
            const TAbstractQelUnit* u = host.Units->GetUnit(i);
            if (u->IsInBandChild())
                continue;
            // Null for a unit with no parent or with one that is not a branch; 0 is then stored as
            // its parent.
            const auto* branch = qobject_cast<const TBranchObj*>(u->ParentNode());
            Pause(host);
            // No BRANCH_LEVEL is written, which keeps units out of the count in CheckBranchCount;
            // Load selects them by IS_UNIT above 0.
            if (!m_db.Insert({"CONFIG_ID", "IS_UNIT", "UNIT_TYPE", "IP_ADDRESS", "CUSTOM_NAME", "LEFT_POS", "TOP_POS",
                                 "PARENT_BRANCH_ID"},
                    {id, 1, int(u->QelUnitType()), u->IPAddress(), u->ShortDescription(), u->Left(), u->Top(),
                        branch ? branch->NodeId() : 0},
                    "HIER_OBJECT"))
                return fail();
        }
    if (!m_db.Commit())
        return fail();
    // Dismissed only after a successful commit: when the commit fails, the guard still rolls back.
    rollback.dismiss();
    if (host.Warning)
        for (const QByteArray& w : std::as_const(warnings))
            host.Warning(w);
    return true;
}

// Objects go first because their CONFIG_ID refers to the configuration row; when that delete
// fails, the second is not tried. HIER_BITMAP rows stay, since Save shares them by name between
// configurations.
bool TDB_Hierarchy_Store::DeleteByID(qint32 id)
{
    return m_db.Delete("HIER_OBJECT", {"WHERE CONFIG_ID = ?", {id}})
        && m_db.Delete("HIER_CONFIG", {"WHERE ID = ?", {id}});
}
