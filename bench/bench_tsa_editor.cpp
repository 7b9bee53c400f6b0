// The time-slot editor open on a rack with sixteen audio codec cards (eight
// in each row, each with its 150 ms refresh timer), left idle for a number
// of seconds: prints the process CPU share over the idle run and the time
// the refresh ticks of all cards take when nothing changed.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tsa_editor [seconds] [picture.png]
// A second argument names a PNG file the editor is saved to at the end.
// Nothing is sent anywhere: the rack's blocks are filled in directly.
#include "Bench_Cpu.h"
#include "families/Unit_Families.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Audio_Card.h"
#include "kova_window/tsa/TSA_Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUINTARA_DATA_DIR", "/tmp/bench_tsa_editor_data");
    qputenv("QUINTARA_CONFIG_DIR", "/tmp/bench_tsa_editor_config");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    CurrentUserLevel = utAdmin;

    TUnit_Factory factory;
    auto* unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    unit->SetIPAddress("10.0.0.9");
    unit->SetShortDescription("Bench");
    TKova_E1T1_Configuration e1;
    e1.CardType = 15;
    e1.Bus = {true, 0};
    unit->Model().CardStatus(8).Present = 255;
    unit->Model().CardStatus(8).CardType = 15;
    unit->Model().StoreConfiguration(8, e1);
    for (int slot = 1; slot <= 6; ++slot) {
        TKova_Codec_Configuration codec;
        codec.CardType = slot % 2 ? 3 : 1;
        codec.Algorithm = 1;
        codec.BandwidthMode = 1;
        codec.AlgorithmMask = 0x01EF;
        codec.Bus = {true, 0};
        unit->Model().CardStatus(slot).Present = 255;
        unit->Model().CardStatus(slot).CardType = codec.CardType;
        unit->Model().StoreConfiguration(slot, codec);
    }

    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    if (!form) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    form->resize(1016, 656);
    std::vector<tsa::TTSA_Contribution_Audio_Card*> cards;
    for (tsa::TTSA_Contribution_Mode mode : {tsa::cmTransmit, tsa::cmReceive})
        for (int i = 0; i < 8; ++i)
            if (auto* card = dynamic_cast<tsa::TTSA_Contribution_Audio_Card*>(
                    form->Master().HolderFor(mode).AddCard(uint8_t(i % 6 + 1), -1)))
                cards.push_back(card);
    std::printf("audio cards: %zu, each with a %d ms refresh timer\n", cards.size(),
        tsa::TTSA_Contribution_Audio_Card::RefreshInterval);

    // Runs the event loop for a while (QApplication::quit would close the
    // windows).
    const auto run = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Let the first ticks lay the receive cards out, then measure idle.
    run(500);

    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    run(seconds * 1000);
    const double cpu = CpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("idle %.1f s: CPU %.3f s, %.2f %% of one core, %.2f ms CPU per second\n", elapsed, cpu,
        100.0 * cpu / elapsed, 1000.0 * cpu / elapsed);

    // The ticks alone, nothing changed: one look-up and four comparisons each.
    QElapsedTimer ticks;
    ticks.start();
    const int rounds = 10000;
    for (int r = 0; r < rounds; ++r)
        for (auto* card : cards)
            card->RefreshTimerTick();
    std::printf("one unchanged tick: %.3f us\n", double(ticks.nsecsElapsed()) / 1000.0 / rounds / double(cards.size()));
    if (argc > 2) {
        form->grab().save(QString::fromLocal8Bit(argv[2]));
    }
    CloseTSAForm(false);
    QCoreApplication::processEvents();
    return 0;
}
