// Firmware upload workers: N units (default 800) receive one package of
// M MiB (default 4) at once, each from an upload worker of its own, from a
// local FTP server (tests/support/rack_ftp_server.py, which throws the
// bytes away). Figures: wall time, the process's peak memory against the
// memory before the start (every worker shares the package's bytes, so the
// rise is far below N copies of the package), and the longest gap between
// two ticks of a 1 ms timer of the main thread while the workers ran (the
// longest stall of the windows), with every progress report handled there.
//
// Run inside a private network namespace:
//   unshare -n --fork bash -c 'ip link set lo up; build/bench/bench_firmware_workers [units] [MiB]'
// Needs Debian's python3-pyftpdlib (run with /usr/bin/python3); without it
// the benchmark says so and ends.
#include "firmware/Firmware_Ftp_Threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

long PeakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int units = argc > 1 ? std::atoi(argv[1]) : 800;
    const int mib = argc > 2 ? std::atoi(argv[2]) : 4;
    if (units < 1 || units > 60000 || mib < 0 || mib > 256) {
        std::fprintf(stderr, "usage: bench_firmware_workers [units 1..60000] [MiB 0..256]\n");
        return 2;
    }
    if (QFile::symLinkTarget("/proc/self/ns/net") == QFile::symLinkTarget("/proc/1/ns/net")) {
        std::fprintf(stderr, "Run this inside a private network namespace (unshare -n --fork).\n");
        return 2;
    }
    if (QProcess::execute("/usr/bin/python3", { "-c", "import pyftpdlib" }) != 0) {
        std::fprintf(stderr, "Skipped: python3-pyftpdlib is missing (/usr/bin/python3 cannot import pyftpdlib).\n");
        return 0;
    }

    QTemporaryDir root;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start("/usr/bin/python3", { QStringLiteral(QNMS_BENCH_SOURCE_DIR "/tests/support/rack_ftp_server.py"),
                                         "0.0.0.0", root.path(), "--discard", "--max-connections",
                                         QString::number(4 * units + 16) });
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000) || !server.readLine().startsWith("ready")) {
        std::fprintf(stderr, "The FTP server did not start.\n");
        return 1;
    }

    // One package of one image, as a release load leaves it.
    auto package = std::make_unique<TFirmwarePackage>();
    TFirmwareImageItem* image = package->Images.Add();
    image->FileName = "Codec.bin";
    image->UploadName = "Codec\\Codec3.bin";
    image->Data = QByteArray(qsizetype(mib) << 20, 'q');
    const long before = CurrentKiB();

    QElapsedTimer tick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (tick.isValid())
            longest = qMax(longest, tick.elapsed());
        tick.restart();
    });
    int done = 0, failed = 0;
    qint64 progressReports = 0;
    QByteArray firstError;
    QElapsedTimer wall;
    wall.start();
    qint64 made = 0;
    // The batch is made in one go, as the upgrade engine makes it, while
    // the ticks run.
    const auto makeBatch = [&] {
        tick.restart();
        for (int n = 0; n < units; ++n) {
            // Every unit its own loopback address.
            const QByteArray host = "127.0." + QByteArray::number(1 + n / 250) + "." + QByteArray::number(1 + n % 250);
            auto* worker = new TFirmwareUploadThread({ package.get() }, host);
            worker->Options().Passive = true;
            worker->Options().TimeoutMs = 60000;
            worker->Options().BytesPerSecond = 0;
            worker->Delay = 0; // all due together (a batch spreads them a second apart)
            QObject::connect(worker, &TFirmwareUploadThread::Progress, &app,
                [&progressReports](TFirmwareUploadThread*, int) { ++progressReports; });
            QObject::connect(worker, &TFirmwareFtpThread::Done, &app, [&](TFirmwareFtpThread* w) {
                ++done;
                if (!w->Succeeded()) {
                    ++failed;
                    if (firstError.isEmpty())
                        firstError = w->ErrorText();
                    if (qEnvironmentVariableIsSet("QNMS_BENCH_ERRORS"))
                        std::fprintf(stderr, "%s: %s\n", w->Host().constData(), w->ErrorText().constData());
                }
                if (done == units)
                    app.quit();
            });
            worker->Start();
        }
        made = wall.elapsed();
    };
    QTimer::singleShot(0, &app, makeBatch);
    ticker.start();

    app.exec();
    const qint64 elapsed = wall.elapsed();
    ticker.stop();
    TFirmwareFtpThread::StopAll(10000);

    const long peak = PeakKiB();
    std::printf("units %d, package %d MiB (%d bytes each), sent %.0f MiB\n", units, mib, int(image->Data.size()),
        double(units) * double(image->Data.size()) / 1048576.0);
    std::printf("wall time %.2f s from the start, 1 s of it the delay (workers made in %lld ms), %d failed%s%s\n",
        elapsed / 1000.0, static_cast<long long>(made), failed, firstError.isEmpty() ? "" : ": ",
        firstError.constData());
    std::printf("progress reports handled in the main thread: %lld\n", static_cast<long long>(progressReports));
    std::printf("memory: %.1f MiB before the start, peak %.1f MiB (rise %.1f MiB; %d copies would be %d MiB)\n",
        before / 1024.0, peak / 1024.0, (peak - before) / 1024.0, units, units * mib);
    std::printf("main thread's longest stall: %lld ms\n", static_cast<long long>(longest));
    server.kill();
    server.waitForFinished(3000);
    return failed ? 1 : 0;
}
