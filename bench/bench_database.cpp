// The database at full size, against a MariaDB server started for the run
// (inside a private network namespace, like the tests):
//  - save of a 1000-branch, 800-unit hierarchy with pictures (without the
//    save's 20 ms pauses between statements, which add about 20 ms per row)
//  - load of that hierarchy in place of the tree
//  - 100,000 rows of UNIT_LOGS read into the event log
// Run: unshare -n --fork bash -c 'ip link set lo up; build/bench/bench_database'
#include "families/Unit_Families.h"
#include "MariaDB_Server.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "base/Computer_Factory.h"
#include "database/DB_Hierarchy_Config.h"
#include "database/Unit_Logs_DB.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Fixture shared by the three benchmarks. The constructor fills the log table, connects, then
// builds the session's tree in memory; nothing of the hierarchy is in the database until a
// benchmark saves it. A failed step returns early and leaves ready false.
struct Bench {
    TempProgramFolders folders;
    std::unique_ptr<TestSession> session;
    std::unique_ptr<TdtmNMS_DB_Connect> db;
    THierarchyDBHost host;
    bool ready = false;

    Bench()
    {
        TMariaDB_Server& server = TMariaDB_Server::Shared();
        if (!server.Running() || !server.CreateNmsDatabase("bench_db")) {
            fprintf(stderr, "MariaDB: %s\n", qPrintable(server.Error()));
            return;
        }
        // seq_1_to_100000 is a virtual table of MariaDB's Sequence engine, so one statement makes
        // all the rows. They all carry UNIT_ID 7, the unit ReadLogs asks for, and the two must
        // stay equal.
        server.Sql("USE bench_db; INSERT INTO UNIT_LOGS (LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2,"
                   " PARAM_3, LOG_TYPE, UNIT_ID) SELECT seq % 54, 45000 + seq / 1000.0, seq % 10, seq % 4, 'p1', 'p2',"
                   " 'p3', IF(seq % 2, 'R', 'S'), 7 FROM seq_1_to_100000;");
        db = std::make_unique<TdtmNMS_DB_Connect>();
        db->SetHostname(TMariaDB_Server::Host());
        db->SetUsername(TMariaDB_Server::User());
        db->SetDatabase("bench_db");
        db->Client()->Port = server.Port();
        if (!db->Connect(TMariaDB_Server::Password()))
            return;
        ResetDataFolderCache();
        session = std::make_unique<TestSession>(utAdmin);
        session->Model()->SetNumberOfLevels(3);
        host.Engine = session->Model();
        host.Branches = session->BranchFactory();
        host.Units = session->UnitFactory();
        host.Computer = session->ComputerFactory()->GetComputer();
        host.GraphicsFolder = GetHierarchicalGraphicsFolder();
        // With 1,800 branches and units, 20 ms each would add some 36 s to a save and hide its
        // real cost.
        host.PauseMs = 0;
        QDir().mkpath(host.GraphicsFolder);
        const QByteArray names[] = {"Site", "Tower", "Hub"};
        // Every picture suffix gets a 20,004-byte file under each of the three names, and the
        // branches share them by i % 3.
        for (const QByteArray& n : names)
            for (const char* suffix : TBranchObj::PictureSuffixes) {
                QFile f(host.GraphicsFolder + QString::fromLatin1(n + suffix));
                f.open(QIODevice::WriteOnly);
                f.write("\xFF\xD8" + QByteArray(20000, 'j') + "\xFF\xD9");
            }
        TBranch_Factory* b = session->BranchFactory();
        for (int i = 1; i <= 1000; ++i) {
            // Ids 1-10 are level 3 roots, 11-100 level 2 and 101-1000 level 1. Parents are dealt
            // out in turn: branch 11 goes under 1, branch 100 under 10, branch 101 under 11 and
            // branch 191 under 11 again.
            const int level = i <= 10 ? 3 : i <= 100 ? 2 : 1;
            const int parent = level == 3 ? 0 : level == 2 ? 1 + (i - 11) % 10 : 11 + (i - 101) % 90;
            TBranchObj* branch = b->CreateBranch(level);
            branch->SetShortDescription("Branch " + QByteArray::number(i));
            branch->Init(b, level, names[i % 3]);
            branch->SetNodeId(i);
            branch->SetParentId(parent);
            // The lookup works because a parent's id is lower than its children's, so it was
            // created and given its id in an earlier round.
            branch->SetParentNode(parent ? b->FindBranchById(parent) : nullptr);
        }
        for (int i = 0; i < 800; ++i) {
            TAbstractQelUnit* u = session->UnitFactory()->CreateUnit(utKova);
            u->SetIPAddress("127.1." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            u->SetShortDescription("Unit " + QByteArray::number(i));
            u->SetParentNode(b->FindBranchById(101 + i));
        }
        ready = true;
    }
    // The session is null when the constructor gave up before making it.
    ~Bench()
    {
        if (session)
            session->Close();
    }
};

Bench& B()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the setup is
    // not measured.
    static Bench bench;
    return bench;
}

void Save(benchmark::State& state)
{
    if (!B().ready)
        return state.SkipWithError("no database");
    TDB_Hierarchy_Store store(*B().db);
    for (auto _ : state) {
        QByteArray error;
        // True only while the table is empty: the first round creates the configuration, later
        // ones save over it. The count query is part of the measured time.
        const bool isNew = B().db->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG") == 0;
        if (!store.Save("bench", "full size", isNew, B().host, error))
            state.SkipWithError(error.constData());
    }
}

void Load(benchmark::State& state)
{
    if (!B().ready)
        return state.SkipWithError("no database");
    TDB_Hierarchy_Store store(*B().db);
    QByteArray error;
    // Saved here, outside the timing, so that Load also works when a filter leaves Save out.
    store.Save("bench", "full size", B().db->IntScalarQuery("SELECT COUNT(*) FROM HIER_CONFIG") == 0, B().host, error);
    const qint32 id = B().db->IntScalarQuery("SELECT ID FROM HIER_CONFIG WHERE NAME = ?", {QByteArray("bench")});
    for (auto _ : state) {
        const auto result = store.Load(id, B().host);
        if (result.Units != 800 || result.Branches != 1000)
            state.SkipWithError("incomplete load");
    }
}

void ReadLogs(benchmark::State& state)
{
    if (!B().ready)
        return state.SkipWithError("no database");
    TDevice_Entry unit;
    unit.IPAddress = "127.0.0.7";
    unit.Name = "Studio";
    unit.UnitID = 7;
    for (auto _ : state) {
        // A new log each round, so rows of earlier rounds do not pile up.
        TLog log(true);
        if (ReadUnitLogsFromDB(*B().db, unit, {7, false, 0, 0}, log) != 100000)
            state.SkipWithError("rows missing");
    }
}

} // namespace

BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Must precede the first B(), which creates Kova units through the factory.
    RegisterUnitFamilies();
    EnterPrivateNetwork();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
