// The batch firmware update with 800 units: planning every unit against one
// release, and the processing page's 250 ms refresh of 800 rows.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_firmware_planning
#include <QApplication>

#include <cstdio>

namespace {

// ---- planning (800 units against one release) ----
void PlanningBench()
{
    std::printf("planning: not measured yet\n");
}
// ---- end planning ----

// ---- refresh (250 ms refresh of 800 rows) ----
void RefreshBench()
{
    std::printf("refresh: not measured yet\n");
}
// ---- end refresh ----

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PlanningBench();
    RefreshBench();
    return 0;
}
