// The hierarchy at its limits: 1000 branches and 800 units.
//  - one profile save (config.xml through the serializer and a temporary file)
//  - one profile load into empty factories
//  - one engine tick of every node plus one paint of every node (offscreen)
#include "families/Unit_Families.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "session/Nms_Session.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A session started as the program starts one.
struct Started_Session : TNms_Session {
    Started_Session()
    {
        LoadStores();
        CreateHierarchy(utAdmin, std::make_unique<TXML_Configuration_Unattended>(daYes));
        QByteArray message;
        CreateLocalComputer(1600, message);
    }
};

// The session's objects, with the engine window showing its model.
struct Tree {
    Tree() { engine->resize(1600, 1200); }
    ~Tree() { engine.reset(); }
    // Not called by the constructor, because ProfileLoad needs a tree whose factories are still
    // empty.
    void Fill()
    {
        for (int i = 0; i < TBranch_Factory::MaxBranches; ++i) {
            TBranchObj* b = branches.CreateBranch(1);
            b->Init(&branches, 1, "Site");
            // Node ids start at 1, so branch 0 has id 1, the parent id given to the units below.
            b->SetNodeId(i + 1);
            b->SetShortDescription("Branch " + QByteArray::number(i));
            // Sixteen branches to a row: branch 17 lies at (100, 20) and branch 999 at (700,
            // 1240), below the 1200 pixel height given to the engine.
            b->SetPosition((i % 16) * 100, (i / 16) * 20);
        }
        TBranchObj* first = branches.GetBranch(0);
        for (int i = 0; i < TUnit_Factory::MaxUnits; ++i) {
            TAbstractQelUnit* u = units.CreateUnit(i % 2 ? utKova : utZenthar);
            u->SetIPAddress("10.0." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            u->SetShortDescription("Unit " + QByteArray::number(i));
            // Ten units to a row. Rows are 14 pixels apart but units are 50 high, so neighbouring
            // rows overlap. Unit 799 starts at (1440, 1106) and ends at (1590, 1156), so all 800
            // fit into 1600 by 1200.
            u->SetBounds((i % 10) * 160, (i / 10) * 14, 150, 50);
            // The id and the node pointer must name the same branch; first is the one with id 1.
            u->SetParentId(1);
            u->SetParentNode(first);
            u->AttachToComputer(computers.GetComputer(), true);
        }
        // The branch shown is the one that holds all the units, so ticks and paints work on the
        // full load.
        model.SetCurrentBranch(first);
    }
    // Members are initialised in the order declared. The session must stay first, since the
    // references below bind to its objects and the engine takes the model.
    Started_Session session;
    THierarchy_Nodes& model = *session.Model();
    TBranch_Factory& branches = *session.BranchFactory();
    TUnit_Factory& units = *session.UnitFactory();
    TComputer_Factory& computers = *session.ComputerFactory();
    TXML_Configuration& profile = *session.Profile();
    // The view goes before the session closes.
    std::unique_ptr<THierarchical_Render_Engine> engine = std::make_unique<THierarchical_Render_Engine>(&model);
};

void ProfileSave(benchmark::State& state)
{
    Tree tree;
    tree.Fill();
    for (auto _ : state) {
        QByteArray error;
        if (!tree.profile.SaveProfile(&error))
            state.SkipWithError(error.constData());
    }
}

void ProfileLoad(benchmark::State& state)
{
    {
        // This tree exists only to write the profile that every load below reads; the block closes
        // its session before the first load begins.
        Tree tree;
        tree.Fill();
        tree.profile.SaveProfile();
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Every load needs a fresh, empty tree. Building it and tearing it down happen while the
        // timer is paused, so only LoadProfile is measured.
        auto tree = std::make_unique<Tree>();
        state.ResumeTiming();
        const TProfileLoadResult result = tree->profile.LoadProfile(false);
        benchmark::DoNotOptimize(result.Units);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void TickAndPaint(benchmark::State& state)
{
    Tree tree;
    tree.Fill();
    int drawn = 0;
    for (auto _ : state) {
        tree.model.TimerTick();
        tree.engine->PaintCanvas();
    }
    // Read once after the loop, so the counter describes the state left by the last paint.
    for (int i = 0; i < tree.model.NodeCount(); ++i)
        drawn += tree.model.NodeAt(i)->DrawnInView() ? 1 : 0;
    state.counters["drawn_nodes"] = drawn;
}

// The two halves apart.
void TickOnly(benchmark::State& state)
{
    Tree tree;
    tree.Fill();
    for (auto _ : state)
        tree.model.TimerTick();
}

void PaintOnly(benchmark::State& state)
{
    Tree tree;
    tree.Fill();
    for (auto _ : state)
        tree.engine->PaintCanvas();
}

void PlanOnly(benchmark::State& state)
{
    Tree tree;
    tree.Fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.model.PaintPlan().size());
}

void FillOnly(benchmark::State& state)
{
    // A plain fill of a canvas 256 pixels larger each way than the engine window, as a yardstick
    // for the paint times.
    QImage canvas(1856, 1456, QImage::Format_RGB32);
    for (auto _ : state)
        canvas.fill(QColor(0, 78, 152));
}

BENCHMARK(PlanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(TickOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ProfileSave)->Unit(benchmark::kMillisecond);
// The count is fixed because the library would otherwise choose it from timed work alone, and each
// load also carries an untimed build and teardown.
BENCHMARK(ProfileLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TickAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    // Qt reads this when the application object is made, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folder is deleted when this object goes, so it has to outlive the benchmarks, which save
    // and load the profile.
    QTemporaryDir data;
    qputenv("QUINTARA_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    ResetDataFolderCache();
    // Branch pictures, so that painting draws real pictures.
    QDir().mkpath(GetGraphicsFolder());
    QImage picture(100, 60, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 60));
    // The same picture is saved under each suffix, with the name Site that Fill gives to every
    // branch.
    for (const char* suffix : TBranchObj::PictureSuffixes)
        picture.save(GetGraphicsFolder() + "Site" + suffix, "JPEG");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
