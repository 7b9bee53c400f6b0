// The diagnostic console under a flood of lines: 100,000 lines written on
// the window thread with the console window open, then 100,000 more after
// it was hidden again, a batch of lines per turn of the event loop (as a
// scan over a network without a route writes about five a unit, or a
// damaged file one a record). Figures per phase: the wall time, the longest
// stall of the window thread (a 1 ms timer), the most processor time the
// thread spent between two ticks of that timer (the stall without the time
// other processes took the processor) and whether the window follows the
// last line. A phase gives up after a time limit and says how far it
// came.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_console_flood [lines] [lines a turn] [limit s] 2>/dev/null
//
// (every console line goes to standard error as well)
#include "Bench_Stall.h"
#include "operator/Console_Window.h"
#include "util/Console.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct TFlood {
    int Written = 0;
    double Seconds = 0;
    double LongestStallMs = 0;
    double LongestCpuMs = 0;
};

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TFlood Flood(int lines, int perTurn, int limitSeconds)
{
    TFlood result;
    QEventLoop loop;
    QTimer writer;
    writer.setInterval(0);
    QElapsedTimer wall;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        for (int i = 0; i < perTurn && result.Written < lines; ++i, ++result.Written)
            Console().AddError("Could not send to 10.99." + QByteArray::number(result.Written / 254 % 256) + "."
                + QByteArray::number(result.Written % 254 + 1) + ": Network is unreachable");
        if (result.Written >= lines || wall.elapsed() > limitSeconds * 1000)
            loop.quit();
    });
    TStallWatch stalls;
    QTimer cpuTicker;
    cpuTicker.setInterval(1);
    double lastCpu = ThreadCpuMs();
    QObject::connect(&cpuTicker, &QTimer::timeout, [&] {
        const double now = ThreadCpuMs();
        result.LongestCpuMs = qMax(result.LongestCpuMs, now - lastCpu);
        lastCpu = now;
    });
    cpuTicker.start();
    wall.start();
    writer.start();
    loop.exec();
    QApplication::processEvents(); // the turn after the last lines
    result.Seconds = double(wall.nsecsElapsed()) / 1e9;
    result.LongestStallMs = stalls.LongestMs();
    result.LongestCpuMs = qMax(result.LongestCpuMs, ThreadCpuMs() - lastCpu);
    return result;
}

void Report(const char* phase, const TFlood& flood, int lines)
{
    const TConsole_Form* form = Console_Form();
    std::printf("  %-22s %6d of %d lines %7.2f s  longest stall %7.1f ms (processor %6.1f ms)  on the last "
                "line: %s\n", phase, flood.Written, lines, flood.Seconds, flood.LongestStallMs, flood.LongestCpuMs,
        form->lbLog->currentRow() == form->lbLog->count() - 1 ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perTurn = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int limitSeconds = argc > 3 ? std::atoi(argv[3]) : 120;
    std::printf("console flood: %d lines, %d a turn (limit %d s a phase)\n", lines, perTurn, limitSeconds);

    TConsole_Form* form = Console_Form();
    form->show(); // as the status bar's Ctrl+Shift+right click opens it
    QApplication::processEvents();
    Report("console window shown", Flood(lines, perTurn, limitSeconds), lines);
    form->hide();
    QApplication::processEvents();
    Report("opened, hidden again", Flood(lines, perTurn, limitSeconds), lines);
    delete form;
    return 0;
}
