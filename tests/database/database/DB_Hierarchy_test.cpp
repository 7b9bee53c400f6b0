// Stored hierarchies against a real server: the full-size tree round-trips,
// the limits and refusals hold, the statements are the documented ones, and
// a server that fails half-way leaves the tree as it was.
#include "DB_Fixture.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "database/DB_Hierarchy_Config.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// A picture file: a small JPEG-like body ending in the end marker.
QByteArray Picture(const QByteArray& tag)
{
    // The body opens with FF D8, the JPEG start marker. A stored picture without FF D9 at its end
    // draws a warning on load, as the last test shows. The tag behind the start marker tells the
    // pictures of one test apart.
    return "\xFF\xD8" + tag + QByteArray(500, 'p') + "\xFF\xD9";
}

// Gives each test a database, a temporary data folder and a session with its own branches and
// units. The host handed to the store points into that session, so it is usable only while the
// session lives. AddBranch and AddUnit build trees straight in the session's factories, and
// Snapshot turns the current tree into sorted text, so a test can compare the tree before and
// after a load.
class HierarchyDBTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // The folder lookup is reset before the session starts and again in TearDown, so that one
        // test does not go on with the temporary folder of another.
        ResetDataFolderCache();
        session = std::make_unique<TestSession>(utAdmin);
        session->Model()->SetNumberOfLevels(3);
        // The tests write and delete picture files in this folder, so a path outside the temporary
        // data folder has to stop the test here.
        ASSERT_TRUE(GetHierarchicalGraphicsFolder().startsWith(folders.DataFolder()));
        QDir().mkpath(GetHierarchicalGraphicsFolder());
        host.Engine = session->Model();
        host.Branches = session->BranchFactory();
        host.Units = session->UnitFactory();
        host.Computer = session->ComputerFactory()->GetComputer();
        host.GraphicsFolder = GetHierarchicalGraphicsFolder();
        host.PauseMs = 0;
        // Messages are collected instead of shown. Tests that expect a silent save or load check
        // that the list stayed empty.
        host.Warning = [this](const QByteArray& text) { warnings.append(text); };
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed, and then there may be no session yet.
        if (session)
            session->Close();
        session.reset();
        ResetDataFolderCache();
    }

    void WritePicture(const QByteArray& prefix, int kind, const QByteArray& data)
    {
        // The file name is the picture name plus the suffix of its kind: "Site's" with bpStandard
        // gives Site's_Standard.jpg.
        QFile f(host.GraphicsFolder + QString::fromLatin1(prefix + TBranchObj::PictureSuffixes[kind]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    TBranchObj* AddBranch(int level, qint32 id, qint32 parentId, const QByteArray& name, const QByteArray& bitmap)
    {
        TBranchObj* b = session->BranchFactory()->CreateBranch(level);
        b->SetShortDescription(name);
        b->Init(session->BranchFactory(), level, bitmap);
        b->SetNodeId(id);
        b->SetParentId(parentId);
        // Id 0 means no parent. The parent is looked up right here, so it must have been added
        // before its children, which is why trees are built from the top level down.
        b->SetParentNode(parentId ? session->BranchFactory()->FindBranchById(parentId) : nullptr);
        // Positions and line targets follow from the id, so a swapped or lost column shows up in a
        // comparison. Id 2 gives left 6, top 11 and target 2, -2, the numbers in the expected
        // INSERT for "Mast". The remainder by 250 keeps the address part below 256.
        b->SetLeft(id * 3);
        b->SetTop(id * 5 + 1);
        b->SetLineTargetX(id);
        b->SetLineTargetY(-id);
        b->SetIPBaseAddress("10." + QByteArray::number(id % 250) + ".0.0");
        return b;
    }

    TAbstractQelUnit* AddUnit(int type, const QByteArray& address, const QByteArray& name, TBranchObj* parent)
    {
        TAbstractQelUnit* u = session->UnitFactory()->CreateUnit(type);
        // The address is set before the name because a new address renames the unit.
        u->SetIPAddress(address);
        u->SetShortDescription(name);
        u->SetLeft(address.size());
        u->SetTop(name.size());
        u->SetParentNode(parent);
        u->SetParentId(parent ? parent->NodeId() : 0);
        u->AttachToComputer(session->ComputerFactory()->GetComputer(), true);
        return u;
    }

    // 10 top branches, 90 below them, 900 on level 1; 800 units below the
    // level-1 branches; names with quotes, backslashes and 8-bit letters.
    void BuildFullTree()
    {
        // Taking i % 4 as the index gives each entry to 250 of the 1000 branches. Two entries
        // differ only in the case of one letter, which the picture checks of the round trip build
        // on.
        const QByteArray bitmaps[] = {"", "Site's", "site's", "Tower"};
        for (int i = 1; i <= 10; ++i)
            AddBranch(3, i, 0, "Region \"" + QByteArray::number(i) + "\"", bitmaps[i % 4]);
        // Spreads the 90 areas over the regions 1 to 10, nine to each: 11 goes below 1, 20 below
        // 10 and 21 below 1 again.
        for (int i = 11; i <= 100; ++i)
            AddBranch(2, i, 1 + (i - 11) % 10, "Area \\" + QByteArray::number(i), bitmaps[i % 4]);
        // Ten branches go below each of the areas 11 to 100: 101 below 11, 190 below 100, 191
        // below 11 again. The literal is split after \xDF because the following "e" is a hex digit
        // and would be read as part of the escape.
        for (int i = 101; i <= 1000; ++i)
            AddBranch(1, i, 11 + (i - 101) % 90, "Stra\xDF" "e " + QByteArray::number(i) + " \xE9t\xE9", bitmaps[i % 4]);
        for (int i = 0; i < 800; ++i)
            AddUnit(i % QelUnitTypeCount, "127.1." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1),
                "Unit '" + QByteArray::number(i) + "' \xC4\xD6\xDC\\", session->BranchFactory()->FindBranchById(101 + i));
    }

    QStringList Snapshot() const
    {
        QStringList out;
        for (int i = 0; i < session->BranchFactory()->GetCount(); ++i) {
            const TBranchObj* b = session->BranchFactory()->GetBranch(i);
            const auto* parent = qobject_cast<const TBranchObj*>(b->ParentNode());
            // The stored parent id and the id of the linked parent node are written separately, so
            // a load that restores the number but not the link is noticed. A missing link gives
            // -1. Names are written as hex, which keeps their quotes, backslashes and 8-bit
            // letters out of the line format.
            out << QStringLiteral("B %1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                       .arg(b->Level()).arg(b->NodeId()).arg(b->ParentId()).arg(parent ? parent->NodeId() : -1)
                       .arg(QString::fromLatin1(b->ShortDescription().toHex()), QString::fromLatin1(b->StandardBitmapName()),
                           QString::fromLatin1(b->IPBaseAddress()))
                       .arg(b->Left()).arg(b->Top()).arg(b->LineTargetX()).arg(b->LineTargetY());
        }
        for (int i = 0; i < session->UnitFactory()->Kova_Unit_Count(); ++i) {
            const TAbstractQelUnit* u = session->UnitFactory()->GetUnit(i);
            const auto* parent = qobject_cast<const TBranchObj*>(u->ParentNode());
            // Unit lines hold the linked parent but no activity state; the round trip checks
            // Active() on its own.
            out << QStringLiteral("U %1|%2|%3|%4|%5|%6")
                       .arg(int(u->QelUnitType())).arg(QString::fromLatin1(u->IPAddress()),
                           QString::fromLatin1(u->ShortDescription().toHex()))
                       .arg(u->Left()).arg(u->Top()).arg(parent ? parent->NodeId() : -1);
        }
        // Sorting makes the comparison independent of the order in the factories. It also means
        // that a change of order alone is not noticed.
        out.sort();
        return out;
    }

    // Same trees, or the first difference.
    static ::testing::AssertionResult SameTree(const QStringList& a, const QStringList& b)
    {
        // The common part is compared before the sizes. In sorted lists a missing entry then shows
        // as the line where the two drift apart, which says more than two counts.
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return ::testing::AssertionFailure() << "line " << i << ": " << a[i].toStdString() << " vs "
                                                     << b[i].toStdString();
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " lines";
        return ::testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // whatever may still have files in it.
    TempProgramFolders folders;
    TAlarmCollection alarms; // outlives the session's wiring
    std::unique_ptr<TestSession> session;
    THierarchyDBHost host;
    QList<QByteArray> warnings;
};

} // namespace

// Save, load, save over and delete each work on what the step before left in the database, so
// their order matters.
TEST_F(HierarchyDBTest, FullSizeTreeWithPicturesRoundTrips)
{
    WritePicture("Site's", TBranchObj::bpStandard, Picture("std"));
    WritePicture("Site's", TBranchObj::bpCritical, Picture("crit"));
    WritePicture("Tower", TBranchObj::bpStandard, Picture("tower"));
    BuildFullTree();
    ASSERT_EQ(session->BranchFactory()->GetCount(), 1000);
    ASSERT_EQ(session->UnitFactory()->Kova_Unit_Count(), 800);
    // A branch whose picture name differs only in letter case from the
    // stored one comes back without a picture.
    QStringList before = Snapshot();
    // The replacement is case-sensitive by default, so "Site's" stays. The bars on both sides make
    // it match a whole field and not a part of some other text.
    before.replaceInStrings(QStringLiteral("|site's|"), QStringLiteral("||"));
    // Emptied names sort differently, so the order must be made anew before SameTree goes through
    // the lines by index.
    before.sort();

    TDB_Hierarchy_Store store(*db);
    QByteArray error;
    const QByteArray name = "All \"sites\" \\ r\xE9gion's";
    ASSERT_TRUE(store.Save(name, "desc, with comma", true, host, error)) << error.constData();
    EXPECT_TRUE(warnings.isEmpty());

    // Pictures: one row for the two spellings, named as the first met.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_BITMAP"), 2);
    ASSERT_TRUE(db->GeneralQuery("SELECT NAME, BM_STANDARD, BM_MINOR, BM_CRITICAL FROM HIER_BITMAP ORDER BY ID"));
    EXPECT_EQ(db->FieldAsString(0, 0), "Site's");
    EXPECT_EQ(db->FieldAsString(0, 1), Picture("std"));
    // No minor picture was written, so the column is NULL. The null pointer tells that apart from
    // an empty value.
    EXPECT_EQ(db->FieldAsPChar(0, 2), nullptr);
    EXPECT_EQ(db->FieldAsString(0, 3), Picture("crit"));
    EXPECT_EQ(db->FieldAsString(1, 0), "Tower");
    // Only the exact spelling gets the picture's id.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT WHERE BITMAP_ID IS NOT NULL"), 500);
    // Each unit of this tree has a parent branch, so the rows without one are just the 10 top
    // branches.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT WHERE PARENT_BRANCH_ID IS NULL"), 10);

    QList<THierarchyConfig> configs;
    ASSERT_TRUE(store.ListConfigurations(configs));
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].Name, name);
    EXPECT_EQ(configs[0].Description, "desc, with comma");
    EXPECT_EQ(configs[0].Levels, "3");

    // Load into a different tree whose units have alarms, with the picture
    // files gone: the stored tree comes back whole, pictures rewritten.
    session->UnitFactory()->RemoveAllUnits();
    session->BranchFactory()->ClearBranches();
    session->ConnectCurrentAlarms(alarms, [] { return true; }, [] {});
    // This unit and its alarm belong to the tree that the load replaces. The alarm must go with
    // its unit, hence the count of 0 further down; one left behind would refer to a unit that no
    // longer exists.
    TAbstractQelUnit* old = AddUnit(utKova, "127.9.9.9", "old", nullptr);
    ASSERT_TRUE(alarms.RaiseAlarm(old, 9, "System", 254, "down", false));
    ASSERT_EQ(alarms.Count(), 1);
    // With the files removed, the picture found after the load can only have been written from the
    // database.
    for (const char* file : {"Site's_Standard.jpg", "Site's_Critical.jpg", "Tower_Standard.jpg"})
        ASSERT_TRUE(QFile::remove(host.GraphicsFolder + QString::fromLatin1(file)));

    const auto result = store.Load(configs[0].ID, host);
    ASSERT_EQ(result.Outcome, TDB_Hierarchy_Store::TLoadOutcome::Loaded) << result.Error.constData();
    EXPECT_EQ(result.Branches, 1000);
    EXPECT_EQ(result.Units, 800);
    EXPECT_TRUE(SameTree(Snapshot(), before));
    EXPECT_EQ(alarms.Count(), 0);
    for (int i = 0; i < session->UnitFactory()->Kova_Unit_Count(); ++i)
        EXPECT_TRUE(session->UnitFactory()->GetUnit(i)->Active());
    QFile std(host.GraphicsFolder + QStringLiteral("Site's_Standard.jpg"));
    ASSERT_TRUE(std.open(QIODevice::ReadOnly));
    EXPECT_EQ(std.readAll(), Picture("std"));
    // The minor picture is NULL in the database, so the load must not make a file for it.
    EXPECT_FALSE(QFile::exists(host.GraphicsFolder + QStringLiteral("Site's_Minor.jpg")));

    // Saved again over itself: still one configuration, same rows.
    ASSERT_TRUE(store.Save(name, "second", false, host, error)) << error.constData();
    // 1000 branches and 800 units. Had the second save added its rows instead of replacing the old
    // ones, there would be 3600.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT"), 1800);
    ASSERT_TRUE(store.ListConfigurations(configs));
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].Description, "second");
    ASSERT_TRUE(store.DeleteByID(configs[0].ID));
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT"), 0);
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG"), 0);
    // Picture rows carry no configuration id and are looked up by name when saving. Deleting a
    // configuration therefore leaves them in place.
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_BITMAP"), 2);
}

TEST_F(HierarchyDBTest, BranchLimitAndUnknownModelsAndUnsafePictureNames)
{
    // seq_1_to_1001 is a virtual table of MariaDB's Sequence engine, which gives configuration 1
    // the branch ids 1 to 1001, one more than a load accepts. Configuration 2 has two branches
    // whose picture names contain path parts, and three units of which just the last has a usable
    // type.
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
        "INSERT INTO HIER_CONFIG (ID, NAME, NUM_LEVELS) VALUES (1, 'big', 1), (2, 'odd', 1);\n"
        "INSERT INTO HIER_OBJECT (CONFIG_ID, IS_UNIT, BRANCH_LEVEL, BRANCH_ID) SELECT 1, 0, 1, seq FROM seq_1_to_1001;\n"
        "INSERT INTO HIER_BITMAP (ID, NAME, BM_STANDARD) VALUES (7, '../escape', x'FFD8FFD9'), (8, 'a/b', x'FFD8FFD9');\n"
        "INSERT INTO HIER_OBJECT (CONFIG_ID, IS_UNIT, BRANCH_LEVEL, BRANCH_ID, BITMAP_ID) VALUES (2, 0, 1, 1, 7), (2, 0, 1, 2, 8);\n"
        "INSERT INTO HIER_OBJECT (CONFIG_ID, IS_UNIT, UNIT_TYPE, IP_ADDRESS) VALUES (2, 1, 12, '127.0.0.5'), (2, 1, -1, '127.0.0.6'),"
        " (2, 1, 0, '127.0.0.7');\n"))
        << TMariaDB_Server::Shared().Error().toStdString();
    session->Model()->SetNumberOfLevels(1);
    AddBranch(1, 5, 0, "kept", "");
    AddUnit(utKova, "127.0.0.2", "kept", nullptr);
    const QStringList before = Snapshot();
    TDB_Hierarchy_Store store(*db);

    // The branch count is the first thing a load asks for, so the refusal comes while the current
    // tree is still untouched. The result carries the stored number.
    auto result = store.Load(1, host);
    EXPECT_EQ(result.Outcome, TDB_Hierarchy_Store::TLoadOutcome::TooManyBranches);
    EXPECT_EQ(result.BranchCount, 1001);
    EXPECT_TRUE(SameTree(Snapshot(), before));

    // One row less makes exactly 1000, which is still accepted: the limit itself is allowed.
    ASSERT_TRUE(db->Delete("HIER_OBJECT", {"WHERE CONFIG_ID = 1 AND BRANCH_ID = ?", {1001}}));
    result = store.Load(1, host);
    EXPECT_EQ(result.Outcome, TDB_Hierarchy_Store::TLoadOutcome::Loaded);
    EXPECT_EQ(session->BranchFactory()->GetCount(), 1000);

    result = store.Load(2, host);
    ASSERT_EQ(result.Outcome, TDB_Hierarchy_Store::TLoadOutcome::Loaded);
    EXPECT_EQ(result.Units, 1); // types 12 and -1 skipped without a message
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(session->BranchFactory()->GetCount(), 2);
    // "../escape" would lead out of the graphics folder and "a/b" into a subfolder. Both branches
    // are loaded, but with an empty picture name, and no file or folder may appear for them.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(session->BranchFactory()->GetBranch(i)->StandardBitmapName().isEmpty());
    EXPECT_FALSE(QFile::exists(host.GraphicsFolder + QStringLiteral("../escape_Standard.jpg")));
    EXPECT_FALSE(QDir(host.GraphicsFolder + QStringLiteral("a")).exists());
}

TEST(HierarchyDBLevels, StoredLevelCountDecidesWhetherItCanBeChosen)
{
    struct Case {
        QByteArray stored;
        int engine;
        QByteArray text;
        // An empty stored count is shown as unknown and can still be chosen. A different number,
        // or a text that is no number, is shown in red and blocks the choice.
        bool red, ok;
    } cases[] = {
        {"", 2, "Number of Levels: unknown", false, true},
        {"2", 2, "Number of Levels: 2", false, true},
        {"3", 2, "Number of Levels: 3", true, false},
        {"x", 2, "Number of Levels: x", true, false},
    };
    for (const Case& c : cases) {
        const auto view = TDB_Hierarchy_Store::LevelsView(c.stored, c.engine);
        EXPECT_EQ(view.Text, c.text);
        EXPECT_EQ(view.Red, c.red) << c.stored.constData();
        EXPECT_EQ(view.OkEnabled, c.ok) << c.stored.constData();
    }
}

TEST(HierarchyDBNames, WrongModelReportListsTwentyThenMore)
{
    TUnit_Factory units;
    for (int i = 0; i < 22; ++i) {
        TAbstractQelUnit* u = units.CreateUnit(utKova);
        u->SetIPAddress("127.0.0." + QByteArray::number(i + 1));
        // The unit at index 3 gets no differing found type and is left out, so 21 of the 22 units
        // are wrong.
        if (i != 3)
            u->SetFoundUnitType(utTallisar);
    }
    const QByteArray report = TDB_Hierarchy_Store::WrongModelReport(units);
    const QList<QByteArray> lines = report.split('\n');
    // A heading, twenty addresses and the closing line make 22. The 21st wrong unit is covered by
    // "...more..." alone.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], "Warning: Unit types of the following unit(s) are wrong in the imported configuration:");
    EXPECT_EQ(lines[1], "\t127.0.0.1");
    EXPECT_EQ(lines[4], "\t127.0.0.5");
    EXPECT_EQ(lines[21], "\t...more...");
    // With no wrong unit the text is empty, without even the heading, so a caller can test for
    // that.
    EXPECT_TRUE(TDB_Hierarchy_Store::WrongModelReport(TUnit_Factory()).isEmpty());
}

TEST(HierarchyDBNames, WrongModelReportListsAUnitWhoseAnnouncementWarned)
{
    // The model the unit reported matches; its own version reply raised the
    // unit-type warning word.
    TUnit_Factory units;
    TAbstractQelUnit* fine = units.CreateUnit(utKova);
    fine->SetIPAddress("127.0.0.1");
    TAbstractQelUnit* warned = units.CreateUnit(utKova);
    warned->SetIPAddress("127.0.0.2");
    // The found type is left alone on both units, so the warning word is the one thing that sets
    // this unit apart.
    warned->SetUnitTypeWarning(3);
    const QList<QByteArray> lines = TDB_Hierarchy_Store::WrongModelReport(units).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "\t127.0.0.2");
}

// The statements the server sees are the documented ones, with the values
// in place of the markers.
TEST_F(HierarchyDBTest, StatementsAreTheDocumentedOnes)
{
    session->Model()->SetNumberOfLevels(2);
    WritePicture("Tower", TBranchObj::bpMinor, Picture("m"));
    TBranchObj* top = AddBranch(2, 1, 0, "North", "Tower");
    AddBranch(1, 2, 1, "Mast", "");
    AddUnit(utTallisar, "127.0.0.9", "Codec", top);
    TDB_Hierarchy_Store store(*db);
    QByteArray error;
    // The mark limits the comparison to what the server logs from here on; the rows and tables
    // made earlier would otherwise be in the list.
    const qint64 saveMark = TMariaDB_Server::Shared().LogMark();
    ASSERT_TRUE(store.Save("cfg", "d", true, host, error)) << error.constData();
    // The server's log drops the statements' closing blank and shows the
    // picture's bytes in place of its marker.
    QList<QByteArray> saved = TMariaDB_Server::Shared().LoggedStatements(saveMark, "Execute");
    // A line is replaced only if the picture's beginning, its end and the WHERE part all match.
    // Other forms stay as they are and fail the comparison.
    for (QByteArray& line : saved)
        if (line.startsWith("UPDATE HIER_BITMAP SET BM_MINOR = ('\xFF\xD8m") && line.endsWith("\xFF\xD9') WHERE ID = 1"))
            line = "UPDATE HIER_BITMAP SET BM_MINOR = (?) WHERE ID = 1";
    // The order matters as much as the texts. The new configuration's id is read back before its
    // object rows use it. The picture is looked up without regard to case, inserted and looked up
    // again; the BINARY lookup then decides whether the branch gets the id. Columns without a
    // value are left out: "North" has no PARENT_BRANCH_ID and "Mast" no BITMAP_ID.
    const QList<QByteArray> expectedSave {
        "INSERT INTO HIER_CONFIG (NAME,DESCRIPTION,NUM_LEVELS) VALUES ('cfg','d',2)",
        "SELECT ID FROM HIER_CONFIG WHERE NAME = 'cfg'",
        "DELETE FROM HIER_OBJECT WHERE CONFIG_ID = 1",
        "SELECT ID FROM HIER_BITMAP WHERE UCASE(NAME) = UCASE('Tower')",
        "INSERT INTO HIER_BITMAP (NAME) VALUES ('Tower')",
        "SELECT ID FROM HIER_BITMAP WHERE UCASE(NAME) = UCASE('Tower')",
        "UPDATE HIER_BITMAP SET BM_MINOR = (?) WHERE ID = 1",
        "SELECT ID FROM HIER_BITMAP WHERE BINARY NAME = 'Tower'",
        "INSERT INTO HIER_OBJECT (CONFIG_ID,IS_UNIT,UNIT_TYPE,IP_ADDRESS,CUSTOM_NAME,LEFT_POS,TOP_POS,BRANCH_LEVEL,"
        "BRANCH_ID,BITMAP_ID,LINE_TARGET_X,LINE_TARGET_Y) VALUES (1,0,0,'10.1.0.0','North',3,6,2,1,1,1,-1)",
        "INSERT INTO HIER_OBJECT (CONFIG_ID,IS_UNIT,UNIT_TYPE,IP_ADDRESS,CUSTOM_NAME,LEFT_POS,TOP_POS,BRANCH_LEVEL,"
        "BRANCH_ID,PARENT_BRANCH_ID,LINE_TARGET_X,LINE_TARGET_Y) VALUES (1,0,0,'10.2.0.0','Mast',6,11,1,2,1,2,-2)",
        "INSERT INTO HIER_OBJECT (CONFIG_ID,IS_UNIT,UNIT_TYPE,IP_ADDRESS,CUSTOM_NAME,LEFT_POS,TOP_POS,PARENT_BRANCH_ID)"
        " VALUES (1,1,2,'127.0.0.9','Codec',9,5,1)",
    };
    EXPECT_EQ(saved.size(), expectedSave.size());
    // Going through the common part even when the sizes differ shows which statement is the first
    // to deviate.
    for (qsizetype i = 0; i < std::min(saved.size(), expectedSave.size()); ++i)
        EXPECT_EQ(saved[i].toStdString(), expectedSave[i].toStdString()) << i;

    const qint64 loadMark = TMariaDB_Server::Shared().LogMark();
    ASSERT_EQ(store.Load(1, host).Outcome, TDB_Hierarchy_Store::TLoadOutcome::Loaded);
    const QList<QByteArray> loaded = TMariaDB_Server::Shared().LoggedStatements(loadMark, "Execute");
    // Pictures come first, then one query per branch level from the highest down, then the units.
    // A parent is thus read before its children.
    const QList<QByteArray> expectedLoad {
        "SELECT COUNT(*) FROM HIER_OBJECT where (CONFIG_ID = 1) and (BRANCH_LEVEL IS NOT NULL)",
        "SELECT DISTINCT O.BITMAP_ID, B.NAME FROM HIER_OBJECT O, HIER_BITMAP B WHERE (O.BITMAP_ID = B.ID) AND "
        "(O.BITMAP_ID IS NOT NULL) AND (O.CONFIG_ID = 1) ORDER BY O.BITMAP_ID ASC",
        "SELECT BM_STANDARD, BM_MINOR, BM_MAJOR, BM_CRITICAL FROM HIER_BITMAP WHERE ID = 1",
        "SELECT IP_ADDRESS, CUSTOM_NAME, BITMAP_ID, LEFT_POS, TOP_POS, BRANCH_ID, PARENT_BRANCH_ID, LINE_TARGET_X, "
        "LINE_TARGET_Y FROM HIER_OBJECT WHERE (CONFIG_ID = 1) AND (BRANCH_LEVEL = 2) AND ((IS_UNIT IS NULL) OR "
        "(IS_UNIT = 0)) ORDER BY ID ASC",
        "SELECT IP_ADDRESS, CUSTOM_NAME, BITMAP_ID, LEFT_POS, TOP_POS, BRANCH_ID, PARENT_BRANCH_ID, LINE_TARGET_X, "
        "LINE_TARGET_Y FROM HIER_OBJECT WHERE (CONFIG_ID = 1) AND (BRANCH_LEVEL = 1) AND ((IS_UNIT IS NULL) OR "
        "(IS_UNIT = 0)) ORDER BY ID ASC",
        "SELECT UNIT_TYPE, IP_ADDRESS, CUSTOM_NAME, LEFT_POS, TOP_POS, PARENT_BRANCH_ID FROM HIER_OBJECT WHERE "
        "(CONFIG_ID = 1) AND (IS_UNIT > 0) ORDER BY ID ASC",
    };
    EXPECT_EQ(loaded, expectedLoad);
    EXPECT_EQ(session->BranchFactory()->GetCount(), 2);
    EXPECT_EQ(session->UnitFactory()->Kova_Unit_Count(), 1);

    const qint64 deleteMark = TMariaDB_Server::Shared().LogMark();
    ASSERT_TRUE(store.DeleteByID(1));
    // The object rows go before the configuration row that their CONFIG_ID refers to.
    EXPECT_EQ(TMariaDB_Server::Shared().LoggedStatements(deleteMark, "Execute"),
        QList<QByteArray>({"DELETE FROM HIER_OBJECT WHERE CONFIG_ID = 1", "DELETE FROM HIER_CONFIG WHERE ID = 1"}));
}

// The rows a configuration has stored, as texts.
static QList<QList<QByteArray>> StoredRows(TdtmNMS_DB_Connect& db, const QByteArray& name)
{
    // The left join gives a configuration without objects one row and a missing one none, so the
    // two can be told apart. The order by id makes two results comparable as lists. A failed query
    // returns its error as a single row, which shows in the comparison instead of passing for an
    // empty result.
    if (!db.GeneralQuery("SELECT C.DESCRIPTION, O.IS_UNIT, O.IP_ADDRESS, O.CUSTOM_NAME, O.BRANCH_ID FROM HIER_CONFIG C "
                         "LEFT JOIN HIER_OBJECT O ON O.CONFIG_ID = C.ID WHERE C.NAME = ? ORDER BY O.ID", {name}))
        return {{"query failed: " + db.LastError()}};
    QList<QList<QByteArray>> rows = db.LastResult().Texts();
    db.CloseQuery();
    return rows;
}

// A save over a stored configuration during which the server stalls part
// way (the operator cancels the waiting statement): the stored
// configuration is still the old one, whole.
TEST_F(HierarchyDBTest, SaveStalledPartWayLeavesTheStoredConfigurationAsItWas)
{
    session->Model()->SetNumberOfLevels(1);
    AddBranch(1, 1, 0, "old branch", "");
    AddUnit(utKova, "127.0.0.2", "old unit", nullptr);
    TDB_Hierarchy_Store store(*db);
    QByteArray error;
    ASSERT_TRUE(store.Save("cfg", "old description", true, host, error)) << error.constData();
    const QList<QList<QByteArray>> before = StoredRows(*db, "cfg");
    // One row for the branch and one for the unit, each with the description beside it.
    ASSERT_EQ(before.size(), 2);

    for (int i = 0; i < 400; ++i)
        AddUnit(utKova, "127.2." + QByteArray::number(i / 200) + "." + QByteArray::number(i % 200 + 1), "new", nullptr);
    platform::ScopedManualClock clock;
    // An ASSERT that returns early would leave the shared server suspended and a step hook that
    // refers to the local clock. The guard is declared after the clock, so it runs before the
    // clock is destroyed.
    auto restore = qScopeGuard([] {
        platform::TWaitHelper::SetStepHook(nullptr);
        TMariaDB_Server::Shared().Resume();
    });
    // From the 150th row on the server does not answer; the waits' steps
    // then only advance the manual clock.
    int inserts = 0;
    db->Client()->OnStatus = [&](TmySQLClientTask_StatusType, const QByteArray& task, int) {
        // Other tasks do not count because the name is compared first. The test for equality makes
        // the server stop once, not again at the 151st insert.
        if (task == "TMySQL_Engine.Insert" && ++inserts == 150) {
            TMariaDB_Server::Shared().Suspend();
            platform::TWaitHelper::SetStepHook([&clock](int ms) {
                // The time a wait asks for is added to the manual clock, so the waiting passes
                // without real delay. Qt events are still handled meanwhile.
                clock.Advance(quint64(ms));
                QCoreApplication::processEvents();
            });
        }
    };
    bool cancelled = false;
    db->Client()->OnWaitBox = [&](bool show, const QByteArray&) {
        // The wait box is the moment at which an operator could cancel. The flag keeps it to one
        // cancel if the box is shown again.
        if (show && !cancelled) {
            cancelled = true;
            db->Client()->CancelStatement();
        }
    };
    EXPECT_FALSE(store.Save("cfg", "new description", false, host, error));
    EXPECT_TRUE(cancelled);
    // Stopped part-way: the statement already on its way when the server
    // stopped may still have been counted.
    EXPECT_GE(inserts, 150);
    EXPECT_LE(inserts, 151);
    EXPECT_FALSE(error.isEmpty());
    // The save must have ended its own transaction. The rows are read below over the same
    // connection, which would still see the unfinished changes of an open one.
    EXPECT_FALSE(db->InTransaction());
    // Done here and not left to the guard, because the queries below need a running server and
    // real waits.
    platform::TWaitHelper::SetStepHook(nullptr);
    TMariaDB_Server::Shared().Resume();
    // Both callbacks refer to local variables of this test, so they are taken off the client
    // before those go away.
    db->Client()->OnStatus = nullptr;
    db->Client()->OnWaitBox = nullptr;
    EXPECT_EQ(StoredRows(*db, "cfg"), before);
    // And a save that runs to its end replaces it whole.
    ASSERT_TRUE(store.Save("cfg", "new description", false, host, error)) << error.constData();
    // The old branch, the old unit and the 400 new ones.
    EXPECT_EQ(StoredRows(*db, "cfg").size(), 402);
}

// Texts longer than their columns are found before anything is sent that
// changes a row: the save is refused with a message naming the first one,
// and the stored configurations stay as they were.
TEST_F(HierarchyDBTest, TooLongTextsAreRefusedBeforeAnyChange)
{
    session->Model()->SetNumberOfLevels(1);
    TBranchObj* branch = AddBranch(1, 1, 0, "branch", "");
    for (int i = 0; i < 50; ++i)
        AddUnit(utKova, "127.0.1." + QByteArray::number(i + 1), "unit " + QByteArray::number(i), branch);
    TDB_Hierarchy_Store store(*db);
    QByteArray error;
    ASSERT_TRUE(store.Save("cfg", "kept", true, host, error)) << error.constData();
    const QList<QList<QByteArray>> before = StoredRows(*db, "cfg");
    // One character more than the 255 that the name columns hold.
    const QByteArray longName(256, 'n');
    // A new address renames the unit: its name is put back.
    auto readdress = [&](int i, const QByteArray& address) {
        TAbstractQelUnit* u = session->UnitFactory()->GetUnit(i);
        const QByteArray name = u->ShortDescription();
        u->SetIPAddress(address);
        u->SetShortDescription(name);
    };

    struct Case {
        const char* what;
        // spoil makes a text too long and mend restores it, so that each case meets one kind of
        // error. The save after the loop succeeds only if all of them were put back.
        std::function<void()> spoil, mend;
        QByteArray name, description, message;
    } cases[] = {
        {"unit name", [&] { session->UnitFactory()->GetUnit(49)->SetShortDescription(longName); },
            [&] { session->UnitFactory()->GetUnit(49)->SetShortDescription("unit 49"); }, "cfg", "kept",
            "The name of the unit \"127.0.1.50\" is 256 characters long; the database holds at most 255."},
        {"two addresses", [&] {
                // Unit 3 is met first, so the message names its 65 characters against the limit of
                // 64, and unit 4 appears just in the count of further ones.
                readdress(3, QByteArray(65, '1'));
                readdress(4, QByteArray(70, '1'));
            },
            [&] {
                readdress(3, "127.0.1.4");
                readdress(4, "127.0.1.5");
            },
            "cfg", "kept",
            "The address of the unit \"unit 3\" is 65 characters long; the database holds at most 64. 1 more name(s) "
            "or address(es) are too long as well."},
        {"picture name", [&] { branch->SetStandardBitmapName(longName); }, [&] { branch->SetStandardBitmapName(""); },
            "cfg", "kept", "The picture name of the branch \"branch\" is 256 characters long; the database holds at most 255."},
        {"configuration name", [] {}, [] {}, QByteArray(61, 'c'), "kept",
            "The configuration name is 61 characters long; the database holds at most 60."},
        {"description", [] {}, [] {}, "cfg", QByteArray(301, 'd'),
            "The description is 301 characters long; the database holds at most 300."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const qint64 mark = TMariaDB_Server::Shared().LogMark();
        // "cfg" is already stored and is saved over with false. The 61-character name is a new one
        // and goes in with true.
        EXPECT_FALSE(store.Save(c.name, c.description, c.name == "cfg" ? false : true, host, error));
        EXPECT_EQ(error, c.message + " Nothing was saved.");
        // Without a second argument the other kinds of entries are returned too. Requiring SELECT
        // for each line therefore also rules out prepared statements and the start of a
        // transaction.
        for (const QByteArray& line : TMariaDB_Server::Shared().LoggedStatements(mark))
            EXPECT_TRUE(line.startsWith("Query: SELECT")) << line.constData();
        EXPECT_EQ(StoredRows(*db, "cfg"), before);
        // The configuration with the long name must not have been added, not even with a shortened
        // name.
        EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG"), 1);
        c.mend();
    }
    ASSERT_TRUE(store.Save("cfg", "kept", false, host, error)) << error.constData();
}

// In-band children are reached through their master and are not stored;
// the save says how many it left out.
TEST_F(HierarchyDBTest, InBandChildrenAreLeftOutAndCounted)
{
    session->Model()->SetNumberOfLevels(1);
    AddUnit(utKova, "127.0.0.2", "master", nullptr);
    // The children have the same address as their master, so the flag is what keeps them out of
    // the save, not the address.
    for (int i = 0; i < 3; ++i)
        AddUnit(utKova, "127.0.0.2", "child", nullptr)->SetIsInBandChild(true);
    TDB_Hierarchy_Store store(*db);
    QByteArray error;
    // Starts at -1 so that the 3 must have come from the save. The argument is optional; the other
    // tests leave it out.
    int leftOut = -1;
    ASSERT_TRUE(store.Save("cfg", "", true, host, error, &leftOut)) << error.constData();
    EXPECT_EQ(leftOut, 3);
    EXPECT_EQ(db->IntScalarQuery("SELECT COUNT(*) FROM HIER_OBJECT WHERE IS_UNIT = 1"), 1);
}

// Last of the hierarchy tests: the server is killed during a load (after
// the pictures were read) and started again.
TEST_F(HierarchyDBTest, ServerKilledDuringLoadLeavesTheTreeAsItWas)
{
    // The picture starts like a JPEG but has no end marker. That makes the load call host.Warning
    // after reading the pictures and before asking for branches, which gives the test a fixed
    // point at which to act.
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
        "INSERT INTO HIER_CONFIG (ID, NAME, NUM_LEVELS) VALUES (1, 'c', 1);\n"
        "INSERT INTO HIER_BITMAP (ID, NAME, BM_STANDARD) VALUES (1, 'broken', x'FFD80000');\n"
        "INSERT INTO HIER_OBJECT (CONFIG_ID, IS_UNIT, BRANCH_LEVEL, BRANCH_ID, BITMAP_ID) VALUES (1, 0, 1, 1, 1);\n"
        "INSERT INTO HIER_OBJECT (CONFIG_ID, IS_UNIT, UNIT_TYPE, IP_ADDRESS) VALUES (1, 1, 0, '127.0.0.7');\n"));
    session->Model()->SetNumberOfLevels(1);
    AddBranch(1, 5, 0, "kept", "");
    AddUnit(utKova, "127.0.0.2", "kept", nullptr);
    const QStringList before = Snapshot();
    // Replaces the collecting callback from SetUp. The server dies inside the call, so the next
    // statement of the load fails.
    host.Warning = [this](const QByteArray& text) {
        warnings.append(text);
        TMariaDB_Server::Shared().Kill();
    };
    TDB_Hierarchy_Store store(*db);
    const auto result = store.Load(1, host);
    // Exactly one warning proves that the load got as far as the picture and that the kill took
    // place there.
    EXPECT_EQ(warnings, QList<QByteArray>({"Invalid JPEG format in the Database"}));
    EXPECT_EQ(result.Outcome, TDB_Hierarchy_Store::TLoadOutcome::Failed);
    EXPECT_FALSE(result.Error.isEmpty());
    // The load had already begun, yet the old branch and unit must still be there with their
    // values.
    EXPECT_TRUE(SameTree(Snapshot(), before));
    // The server is shared by the tests, so those that run after this one would have nothing to
    // connect to without the restart.
    ASSERT_TRUE(TMariaDB_Server::Shared().Start()) << TMariaDB_Server::Shared().Error().toStdString();
}
