// The batch firmware update with 800 units: planning every unit against one
// release, and the processing page's 250 ms refresh of 800 rows.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_firmware_planning
#include <QApplication>

#include <cstdio>

namespace {

// ---- planning (800 units against one release) ----
} // namespace

#include "cassedo_tallisar/CassedoTallisar.h"
#include "families/Unit_Families.h"
#include "firmware/Upgrade_Planning.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "kova/Kova_Object.h"

#include <QElapsedTimer>
#include <memory>
#include <vector>

namespace {

// Builds one package and hands it to the release. Each name becomes one image, and all of them
// refer to the same bytes, so a package with four names still holds one buffer.
void AddBenchPackage(TFirmwarePackageCollection& release, const QByteArray& unitType, const QByteArray& subType,
    const QByteArray& version, const QList<QByteArray>& names, const QByteArray& bytes)
{
    auto package = std::make_unique<TFirmwarePackage>();
    package->Info.UnitType = unitType;
    package->Info.SubType = subType;
    package->Info.Version = version;
    for (const QByteArray& name : names) {
        TFirmwareImageItem* image = package->Images.Add();
        image->FileName = name;
        image->Data = bytes; // shared, as a loaded release shares nothing more
    }
    // Ownership moves to the release here and package is null afterwards, so the fields and images
    // must be filled in before this call.
    release.AddPackage(std::move(package));
}

// 560 Kova racks (six codec cards, an E1 card, an IP card, half of them
// asking for a sizes file), 80 each of Cassedo, Tallisar and Pellaro units,
// against a release of seven packages; the plan and the file lists are
// made ten times and the mean is printed.
void PlanningBench()
{
    // main does not register the unit families, so this has to happen before the first unit is
    // made below.
    RegisterUnitFamilies();
    // 4 << 20 is 4,194,304 bytes. QByteArray shares its data until someone writes to it, so the
    // fourteen images of the release refer to this one 4 MiB buffer.
    const QByteArray image(4 << 20, 'x');
    TFirmwarePackageCollection release;
    AddBenchPackage(release, "KOVA", "MCU", "2.10", { "kova.bin", "boot.rom" }, image);
    AddBenchPackage(release, "KOVA", "CODEC", "01/02/08, 3", { "codec3.bin" }, image);
    AddBenchPackage(release, "KOVA", "CODEC", "01/02/08, 4", { "codec4.bin" }, image);
    AddBenchPackage(release, "KOVA", "E1", "01/01/08,01/01/08,01/01/08", { "e1.bin" }, image);
    AddBenchPackage(release, "KOVA", "IP", "2.05", { "ip.bin" }, image);
    AddBenchPackage(release, "CASSEDO/TALLISAR", "", "1.20", { "ROM.BIN", "IMAGE.BIN", "ISDN.S", "ISDN.U" }, image);
    AddBenchPackage(release, "PELLARO", "", "1.20", { "ROM.BIN", "IMAGE.BIN", "PLISDN0.S", "PLISDN1.S" }, image);

    // This vector owns the units and the batch is given raw pointers to them. Declared first, it
    // is destroyed after the batch.
    std::vector<std::unique_ptr<TAbstractQelUnit>> units;
    TUpgradeUnitCollection batch;
    for (int i = 0; i < 800; ++i) {
        const QByteArray address = "10.52." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1);
        if (i < 560) {
            auto rack = std::make_unique<TKova>(nullptr);
            auto fit = [&](int slot, quint8 kind) {
                TKova_Card_Status& status = rack->Model().CardStatus(slot);
                status.SlotNumber = quint8(slot);
                status.Present = 255;
                status.CardType = kind;
            };
            fit(9, 0);
            rack->Model().StoreConfiguration(9, TKova_MCU_Configuration {});
            for (int slot = 1; slot <= 6; ++slot) {
                fit(slot, 3);
                TKova_Codec_Configuration codec;
                codec.CardType = 3;
                // Odd slots get a date before the 01/02/08 of the release's codec packages and
                // even slots a later one, so each rack mixes three older and three newer cards.
                codec.DateText = slot % 2 ? "31/05/07" : "12/07/08";
                rack->Model().StoreConfiguration(slot, codec);
            }
            fit(7, 15);
            TKova_E1T1_Configuration e1;
            e1.CardType = 15;
            // Three dates, as in the version text of the E1 package, each a year older than its
            // counterpart there.
            e1.VersionDates = { "01/01/07", "01/01/07", "01/01/07" };
            rack->Model().StoreConfiguration(7, e1);
            fit(8, 9);
            rack->Model().StoreConfiguration(8, TKova_IP_Configuration {});
            rack->SetFeature(9, 15);
            rack->SetFeature(8, 28);
            // Odd racks only, which makes 280 of the 560.
            if (i % 2)
                rack->SetFeature(9, 53);
            units.push_back(std::move(rack));
        } else {
            // Units 560 to 639 are Cassedo, 640 to 719 Tallisar and 720 to 799 Pellaro; one class
            // serves all three.
            const TQelUnitType type = i < 640 ? utCassedo : i < 720 ? utTallisar : utPellaro;
            auto codec = std::make_unique<TCassedoTallisar>(nullptr, type);
            codec->CardTable[9][1] = 0xFF;
            codec->CardTable[7][10] = quint8(i % 2);
            TCassedoTallisar_MCU_Configuration mcu;
            mcu.UnitIPAddress = address;
            // Below the 1.20 of both packages for these types.
            mcu.UnitRevision = "1.10";
            codec->StoreReceivedMcuConfiguration(mcu);
            units.push_back(std::move(codec));
        }
        // rack and codec have been moved from by now, so the unit is reached through the vector.
        units.back()->SetIPAddress(address);
        batch.Add(units.back().get());
    }

    TUpgradePlanner planner;
    planner.FallbackIsdnProtocol = QStringLiteral("European");
    constexpr int rounds = 10;
    QElapsedTimer timer;
    qint64 planNs = 0;
    qint64 listNs = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        planner.PlanActions(batch, release);
        planNs += timer.nsecsElapsed();
        timer.start();
        // Takes the batch but not the release, so it follows the planning in every round and is
        // timed apart from it.
        planner.BuildFileLists(batch);
        listNs += timer.nsecsElapsed();
    }
    // Counted once after the last round, outside both timings; each comparison adds 1 or 0.
    int offers = 0;
    for (int i = 0; i < batch.Count(); ++i)
        for (const auto& action : batch.GetItem(i)->Actions)
            offers += action->UserAction == uaUpgrade;
    // The sums are nanoseconds over all rounds: 25,000,000 ns in ten rounds prints as 2.50 ms.
    std::printf("planning: %d units, %d upgrade actions, %d unit copies: plan %.2f ms, file lists %.3f ms (mean of %d)\n",
        batch.Count(), offers, release.UnitCopies.Count(), double(planNs) / rounds / 1e6, double(listNs) / rounds / 1e6,
        rounds);
    batch.Clear();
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
    // No platform is chosen here, so on a machine without a display QT_QPA_PLATFORM must be set as
    // in the run line above.
    QApplication app(argc, argv);
    PlanningBench();
    RefreshBench();
    return 0;
}
