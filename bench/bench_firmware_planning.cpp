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
} // namespace

#include "firmware_window/Batch_Firmware_Update_Form.h"

#include <QElapsedTimer>

namespace {

// The processing page with 800 rows (400 units, each its upload row and its
// controller row): between two refreshes every unit reports its upload and
// its controller, then one refresh shows them; and a refresh after only a
// few reports.
double RefreshMs(TBatch_Firmware_Update_Form& form, int changedUnits, int round)
{
    TUpgradeUnitCollection& units = form.Units();
    for (int u = 0; u < changedUnits; ++u) {
        TUpgradeUnitItem& item = *units.GetItem(u);
        form.UnitUploadProgress(item, round % 100);
        form.UnitActionProgress(item, 9, 1, 1 + round % 3, round % 100);
    }
    QElapsedTimer timer;
    timer.start();
    form.RefreshProcessingList();
    return double(timer.nsecsElapsed()) / 1e6;
}

void RefreshBench()
{
    constexpr int UnitCount = 400;
    TBatch_Firmware_Update_Form form(nullptr, nullptr);
    form.resize(760, 560);
    form.show();
    for (int u = 0; u < UnitCount; ++u) {
        TUpgradeUnitItem* item = form.Units().Add();
        for (int slot = 1; slot <= 9; ++slot) {
            TUpgradeActionItem* action = item->Actions.Add();
            if (slot == 9) {
                action->CardPresent = true;
                action->CardType = "System Control";
                action->UserAction = uaUpgrade;
            }
        }
    }
    form.FillProcessingList();
    const int rows = form.ProcessingRows().Count();
    constexpr int Rounds = 40;
    double all = 0;
    double few = 0;
    for (int round = 0; round < Rounds; ++round) {
        all += RefreshMs(form, UnitCount, round);
        QCoreApplication::processEvents();
        few += RefreshMs(form, 10, round);
        QCoreApplication::processEvents();
    }
    std::printf("refresh: %d rows, every row changed: %.3f ms per refresh; 20 rows changed: %.3f ms per refresh\n",
        rows, all / Rounds, few / Rounds);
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
