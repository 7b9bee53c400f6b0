// Unit log import: a unit's log of 50,000 lines downloaded from a real FTP
// server and imported into the event log and the alarm history; records per
// second and the event loop's longest stall while it runs.
//
// Run inside a private network namespace (the server gets a veth pair of
// its own there):
//   unshare -n --fork bash -c 'ip link set lo up; build/bench/bench_log_import [lines]'
// Figures: wall time of UpdateLog, records per second, the longest gap
// between two ticks of a 1 ms timer while it ran (the longest stall of the
// windows), and the download part alone.
#include "families/Unit_Families.h"
#include "base/Unit_Model_Base.h"
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr const char* UnitAddress = "10.78.0.2";

class TBenchUnit : public TUnitModelBase {
public:
    TBenchUnit() : TUnitModelBase(nullptr, utKova, TUnitPictureNames(), 0) { }
    bool LogFeatureFlag() override { return true; }
    quint8 GetLogCodeSeverity(int code) override { return code % 2 ? lcAlarm : lcInformation; }
    void GetLogCodeName(int code, QByteArray& text) override { text = "Code " + QByteArray::number(code); }
};


bool Run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 50000;
    if (QFile::symLinkTarget("/proc/self/ns/net") == QFile::symLinkTarget("/proc/1/ns/net")) {
        std::fprintf(stderr, "Run this inside a private network namespace (unshare -n --fork).\n");
        return 2;
    }
    // A veth pair of this namespace; the server sits on one end.
    if (!Run("ip", { "link", "add", "qnmsbench0", "type", "veth", "peer", "name", "qnmsbench1" })
        || !Run("ip", { "addr", "add", "10.78.0.1/24", "dev", "qnmsbench0" })
        || !Run("ip", { "addr", "add", QString::fromLatin1(UnitAddress) + "/24", "dev", "qnmsbench1" })
        || !Run("ip", { "link", "set", "qnmsbench0", "up" }) || !Run("ip", { "link", "set", "qnmsbench1", "up" })) {
        std::fprintf(stderr, "Could not add the veth pair.\n");
        return 2;
    }
    QTemporaryDir data, config, root;
    qputenv("QUINTARA_DATA_DIR", data.path().toLocal8Bit());
    qputenv("QUINTARA_CONFIG_DIR", config.path().toLocal8Bit());
    ResetDataFolderCache();
    Console().SetMirrorToStderr(false);

    // Five numbered files share the lines.
    QDir(root.path()).mkpath("Logs");
    const int files = 5;
    for (int f = 0; f < files; ++f) {
        QFile out(root.path() + QString::asprintf("/Logs/log_%08x.txt", f + 1));
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        for (int i = f; i < lines; i += files) {
            const QByteArray code = QByteArray::number(i % 150);
            out.write("14/12/26 10:" + QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":"
                + QByteArray::number(i % 60).rightJustified(2, '0') + ",U,E,0," + (i % 3 ? "S" : "R") + ","
                + QByteArray::number(i % 9) + "," + code + ",MA,X,param " + code + ",second\r\n");
        }
    }

    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath("../tests/support/unit_ftp_server.py");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start("/usr/bin/python3", { script, QString::fromLatin1(UnitAddress), root.path(), "normal" });
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "The FTP server did not start.\n");
        return 2;
    }

    TLog log(true);
    TAlarm alarms;
    SetEventLog(&log);
    SetAlarmHistory(&alarms);
    FTPTimeout = 30000;
    PassiveFTP = true;
    TBenchUnit unit;
    unit.SetIPAddress(UnitAddress);
    unit.SetSerialNumber("M0000042");
    unit.SetShortDescription("Bench rack");
    unit.SetActive(true);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    qint64 gapAt = 0;
    QElapsedTimer* runClock = nullptr;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > longestGap) {
            longestGap = gap;
            gapAt = runClock ? runClock->elapsed() : 0;
        }
    });

    struct TTimes : IUnitLogProgress {
        QElapsedTimer* clock = nullptr;
        qint64 downloadEnd = -1;
        void SetOperationText(const QByteArray& text) override
        {
            if (downloadEnd < 0 && text.startsWith("Converting"))
                downloadEnd = clock->elapsed();
        }
        bool Cancelled() const override { return false; }
    } times;
    QElapsedTimer run;
    times.clock = &run;
    runClock = &run;
    ticker.start(1);
    sinceTick.start();
    run.start();
    const TLogUpdateReport report = unit.UpdateLog(&times);
    const qint64 ms = run.elapsed();
    ticker.stop();
    server.kill();
    server.waitForFinished(3000);
    unit.SetActive(false);
    SetEventLog(nullptr);
    SetAlarmHistory(nullptr);

    if (report.Result != TLogUpdateResult::Imported) {
        std::fprintf(stderr, "Import failed: %s\n", report.Error.constData());
        return 1;
    }
    std::printf("lines imported         %d (skipped %d), alarm records %d\n", report.ImportedLines,
        report.SkippedLines, alarms.Count());
    std::printf("UpdateLog wall time    %lld ms (download %lld ms)\n", qint64(ms), qint64(times.downloadEnd));
    std::printf("records per second     %.0f\n", report.ImportedLines * 1000.0 / double(qMax<qint64>(ms, 1)));
    std::printf("longest loop stall     %lld ms (ending %lld ms into the run)\n", qint64(longestGap), qint64(gapAt));
    return 0;
}
