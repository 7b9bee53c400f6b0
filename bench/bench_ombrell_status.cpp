// 800 Ombrell units, each handing in one status reply a second (every reply
// raises or clears all 33 alarms: 26,400 alarm reports a second), with the
// Current Alarms window shown and wired as the main window wires it. The
// replies arrive in ten batches a second; every unit has two standing
// alarms and every tenth unit's third alarm comes and goes each second.
// Reports the CPU time per second of run and how often the Current Alarms
// list repainted.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_ombrell_status [seconds] [units]
#include "alarms/uCurrentAlarms.h"
#include "base/Unit_Alarm_Wiring.h"
#include "families/Unit_Families.h"
#include "ombrell/Ombrell.h"
#include "operator/CurrentAlarms_Form.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray StatusFrame(int unit, bool third)
{
    QByteArray frame(8 + Ombrell::StatusRecordSize, '\0');
    frame.replace(0, 5, QByteArray("KOVA\0", 5));
    frame[5] = 2;
    char* record = frame.data() + 8;
    record[Ombrell::StatusSummary] = 0x02;
    record[Ombrell::StatusActiveCodes] = char(1 + unit % 33);
    record[Ombrell::StatusActiveCodes + 1] = char(1 + (unit + 7) % 33);
    if (third)
        record[Ombrell::StatusActiveCodes + 2] = char(1 + (unit + 15) % 33);
    const QByteArray name = "Unit " + QByteArray::number(unit);
    std::memcpy(record + Ombrell::StatusName, name.constData(), size_t(name.size()));
    return frame;
}

// A unit whose requests go nowhere (the replies are handed in directly).
class TBenchUnit : public TZentharNG {
public:
    TBenchUnit() : TZentharNG(nullptr) { }

protected:
    qint64 TransmitDatagram(QUdpSocket*, const char*, int length, const QHostAddress&, quint16) override
    {
        return length;
    }
};

class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterUnitFamilies();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 800;

    std::vector<std::unique_ptr<TBenchUnit>> units;
    QList<IAlarmSource*> sources;
    for (int i = 0; i < count; ++i) {
        auto unit = std::make_unique<TBenchUnit>();
        unit->SetIPAddress("10.46." + QByteArray::number(i / 250) + "." + QByteArray::number(1 + i % 250));
        unit->SetSerialNumber("H" + QByteArray::number(100000000 + i));
        unit->SetConnectionState(TAbstractQelUnit::csConnected);
        sources.append(unit.get());
        units.push_back(std::move(unit));
    }
    TCurrent_Alarms_Form form([&sources] { return sources; });
    form.show();
    TPaintCounter counter;
    form.lvAlarms->viewport()->installEventFilter(&counter);
    QPointer<TCurrent_Alarms_Form> window(&form);
    int changes = 0;
    ConnectUnitAlarmSinks(form.Alarms(), [window, &changes] {
        ++changes;
        if (window && window->isVisible() && !window->tmrRepopulate->isActive())
            window->tmrRepopulate->start();
    });

    // Frames per unit: with and without the third alarm.
    std::vector<QByteArray> frames[2];
    for (int i = 0; i < count; ++i) {
        frames[0].push_back(StatusFrame(i, false));
        frames[1].push_back(StatusFrame(i, true));
    }
    constexpr int Batches = 10;
    int batch = 0;
    int second = 0;
    qint64 replies = 0;
    const double cpuBefore = CpuSeconds();
    const int paintsBefore = counter.Paints;
    QElapsedTimer wall;
    wall.start();
    QTimer ticker;
    ticker.setInterval(1000 / Batches);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int from = batch * count / Batches;
        const int to = (batch + 1) * count / Batches;
        for (int i = from; i < to; ++i) {
            const bool third = i % 10 == 0 && second % 2 == 1;
            const QByteArray& frame = frames[third ? 1 : 0][size_t(i)];
            TDatagramStream stream(frame.constData(), int(frame.size()));
            units[size_t(i)]->ReceiveDatagram(stream);
            ++replies;
        }
        if (++batch == Batches) {
            batch = 0;
            if (++second == seconds) {
                ticker.stop();
                // The last refresh lands within a second.
                QTimer::singleShot(1500, &app, &QCoreApplication::quit);
            }
        }
    });
    ticker.start();
    app.exec();
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("bench_ombrell_status: %d units, %d s, %lld status replies (%lld alarm reports)\n", count, seconds,
        replies, replies * Ombrell::AlarmTypeCount);
    std::printf("CPU %.3f s in all, %.1f ms per second of run (wall %.1f s)\n", cpu, 1000.0 * cpu / seconds,
        double(wall.elapsed()) / 1000.0);
    std::printf("Current Alarms: %d entries, %d list changes, %d repaints of the list (%.2f per second)\n",
        form.Alarms().Count(), changes, counter.Paints - paintsBefore,
        double(counter.Paints - paintsBefore) / seconds);
    DisconnectUnitAlarmSinks();
    return 0;
}
