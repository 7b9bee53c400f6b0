// The Kova front panel redrawn with every lamp and meter changing: a rack
// with six codec cards (4-bit meters), a voice card's 2-bit meters in place
// of one, an E1/T1 and an IP card, where each frame carries new levels,
// flips the running and alarm bits and moves the flash phase.
// Run: build/bench/bench_front_panel   (Google Benchmark options apply)
//   Frame    - one status reply taken in and the whole panel drawn with the
//              panel pictures (time per frame)
//   Compose  - the drawing plan alone (no pixels)
// The pictures are drawn first by the pictures tool into a temporary data
// folder next to the build.
#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Render_Image.h"
#include "ui/pictures/Program_Pictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>

namespace {

struct Rack {
    TKova Unit{nullptr};
    TRenderImage Panel{&Unit, nullptr};
    std::array<uint8_t, 200> Wire{};
    int Frame = 0;

    Rack()
    {
        const uint8_t types[9] = {3, 3, 3, 22, 1, 2, 9, 15, 0};
        for (int slot = 1; slot <= 9; ++slot) {
            uint8_t* r = &Wire[size_t(slot * 20)];
            r[0] = uint8_t(slot);
            r[1] = 255;
            r[2] = types[slot - 1];
        }
    }
    // New levels everywhere, running and alarm bits that change every frame.
    void Next()
    {
        ++Frame;
        for (int slot = 1; slot <= 9; ++slot) {
            uint8_t* r = &Wire[size_t(slot * 20)];
            r[3] = uint8_t(Frame % 3 != 0);
            r[4] = uint8_t((Frame + slot) % 4 == 0 ? 0x11 : 0);
            r[5] = uint8_t(Frame * 37 + slot * 11);
            r[6] = uint8_t(Frame * 53 + slot * 7);
            r[8] = uint8_t(Frame % 5 == 0);
        }
        Panel.StatusReceived(Wire.data());
        Panel.FlashTimerTimer();
    }
};

Rack& TheRack()
{
    static Rack rack;
    return rack;
}

void Frame(benchmark::State& state)
{
    Rack& rack = TheRack();
    for (auto _ : state) {
        rack.Next();
        rack.Panel.RenderFrame();
        benchmark::DoNotOptimize(rack.Panel.Frame().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Frame)->Unit(benchmark::kMicrosecond);

void Compose(benchmark::State& state)
{
    Rack& rack = TheRack();
    for (auto _ : state) {
        rack.Next();
        benchmark::DoNotOptimize(rack.Panel.Panel().Compose().size());
    }
}
BENCHMARK(Compose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    AddFamilyPictures();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("QUINTARA_DATA_DIR", (data.path() + '/').toLocal8Bit());
    QApplication app(argc, argv);
    if (!DrawMissingPictures().Failed.isEmpty() || TRenderImage::LoadPanelBitmaps() != 0) {
        fprintf(stderr, "The panel pictures could not be drawn\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
