// A codec unit's firmware upload (a 4 MB Xilinx image and the size list)
// while 800 emulated codec units are polled: how late the engine ticks that
// drive polling run during the transfer, and how long the transfer takes.
//
// The uploading unit is a real unit at 10.80.0.2 (an address this program
// adds to the loopback of its own namespace) whose FTP side is the tests'
// rack_ftp_server.py. Arguments: units (800), image size in MB (4), the
// second the upload starts at (10). Run inside a private network namespace:
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_ct_firmware_upload [units] [MB] [start s]'
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "families/Unit_Families.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* UnitAddress = "10.80.0.2";

bool StartFtpServer(QProcess& server, const QString& root)
{
    const QString script = QStringLiteral(QNMS_BENCH_SOURCE_DIR "/tests/support/rack_ftp_server.py");
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("/usr/bin/python3"), { script, QString::fromLatin1(UnitAddress), root, "--discard" });
    if (!server.waitForStarted(5000))
        return false;
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains("ready"); ++i) {
        server.waitForReadyRead(100);
        out += server.readAll();
    }
    return out.contains("ready");
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    const int count = std::clamp(argc > 1 ? std::atoi(argv[1]) : 800, 0, TUnit_Factory::MaxUnits - 1);
    const int megabytes = std::clamp(argc > 2 ? std::atoi(argv[2]) : 4, 1, 256);
    // The upload starts once the units' first full refreshes are over.
    const quint64 startAfter = quint64(std::clamp(argc > 3 ? std::atoi(argv[3]) : 10, 1, 60)) * 1000;
    qputenv("QUINTARA_DATA_DIR", QByteArray("/tmp/bench_ct_firmware_upload_data"));
    qputenv("QUINTARA_CONFIG_DIR", QByteArray("/tmp/bench_ct_firmware_upload_config"));
    QDir().mkpath(QStringLiteral("/tmp/bench_ct_firmware_upload_data"));
    ReadStartupSettings();
    PollRate = 10;
    TickRate = 100;
    PassiveFTP = true;

    if (QProcess::execute(QStringLiteral("ip"), { "addr", "add", QString::fromLatin1(UnitAddress) + "/32", "dev", "lo" })
        != 0) {
        std::fprintf(stderr, "cannot add %s to the loopback (run inside unshare --net)\n", UnitAddress);
        return 1;
    }
    QTemporaryDir root, local;
    QDir(root.path()).mkpath(QStringLiteral("Control"));
    QProcess server;
    if (!StartFtpServer(server, root.path())) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    {
        QFile image(local.filePath("main.bit"));
        if (!image.open(QIODevice::WriteOnly) || image.write(QByteArray(megabytes << 20, 'x')) != (megabytes << 20)) {
            std::fprintf(stderr, "cannot write the image\n");
            return 1;
        }
    }

    TComputer computer;
    if (!computer.OpenServers()) {
        std::fprintf(stderr, "cannot open the program's ports: %s\n", computer.ServerError().constData());
        return 1;
    }
    TUnit_Factory factory;
    factory.SetUserAccessLevel(utAdmin);
    std::vector<TAbstractQelUnit*> units;
    for (int i = 0; i < count; ++i) {
        TAbstractQelUnit* unit = factory.CreateUnit(utCassedo);
        if (!unit)
            break;
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress("127.2." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
        units.push_back(unit);
    }
    factory.StaggerPolls();
    auto* uploader = qobject_cast<TCassedoTallisar*>(factory.CreateUnit(utCassedo));
    if (!uploader) {
        std::fprintf(stderr, "cannot make the uploading unit\n");
        return 1;
    }
    uploader->SetIPAddress(UnitAddress);
    uploader->StoreReceivedMcuConfiguration({}); // stand-by
    for (TAbstractQelUnit* u : units)
        u->SetActive(true);

    // Ticks as the engine runs them; lateness is measured against the
    // tick's own schedule.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    const quint64 start = platform::GetTickCount64();
    quint64 ticks = 0;
    quint64 transferStart = 0, transferEnd = 0;
    quint64 worstLate = 0, worstLateDuring = 0, worstLateBefore = 0;
    int lateDuring = 0, ticksDuring = 0;
    bool started = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const quint64 now = platform::GetTickCount64();
        // Ticks that did not come at all count as late by their whole gap.
        const quint64 due = start + (ticks + 1) * quint64(TickRate);
        const quint64 late = now > due ? now - due : 0;
        ticks = (now - start) / quint64(TickRate);
        const bool during = started && transferEnd == 0;
        worstLate = std::max(worstLate, late);
        // The same span of plain polling just before the upload.
        if (!started && now - start + 3000 >= startAfter)
            worstLateBefore = std::max(worstLateBefore, late);
        if (during) {
            ++ticksDuring;
            worstLateDuring = std::max(worstLateDuring, late);
            if (late > quint64(TickRate))
                ++lateDuring;
        }
        for (TAbstractQelUnit* u : units)
            u->Tick();
        if (!started && now - start >= startAfter) {
            started = true;
            TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct files;
            files.Selected[TCassedoTallisar_Maintenance::fkXilinxImage] = true;
            files.Sizes[TCassedoTallisar_Maintenance::fkXilinxImage] = qint64(megabytes) << 20;
            files.Folder = local.path();
            QByteArray error;
            if (!uploader->Maintenance().PrepareFirmwareUpload(files, &error)) {
                std::fprintf(stderr, "upload refused: %s\n", error.constData());
                app.quit();
                return;
            }
            transferStart = now;
            // As the fast poll does once it finds the upload pending.
            uploader->FirmwareUploadPending = false;
            uploader->Maintenance().StartFirmwareUpload();
        }
        if (started && transferEnd == 0 && !uploader->Maintenance().FirmwareUploadRunning())
            transferEnd = now;
        if (transferEnd != 0 && now - transferEnd >= 2000)
            app.quit();
        if (now - start > 120000)
            app.quit();
    });
    tick.start(TickRate);
    app.exec();

    std::printf("units polled %zu, tick %d ms, image %d MB\n", units.size(), TickRate, megabytes);
    if (transferEnd == 0) {
        std::printf("the transfer did not end within the run\n");
    } else {
        const double seconds = double(transferEnd - transferStart) / 1000.0;
        std::printf("transfer %.2f s (%.1f MB/s), %s\n", seconds, seconds > 0 ? megabytes / seconds : 0.0,
            uploader->Maintenance().FirmwareUploadError().isEmpty() ? "completed" : uploader->Maintenance().FirmwareUploadError().constData());
    }
    std::printf("ticks during the transfer %d, late by more than one tick %d, latest %llu ms\n", ticksDuring,
        lateDuring, static_cast<unsigned long long>(worstLateDuring));
    std::printf("latest tick in the 3 s of polling before the upload %llu ms\n",
        static_cast<unsigned long long>(worstLateBefore));
    std::printf("latest tick over the whole run %llu ms\n", static_cast<unsigned long long>(worstLate));
    for (TAbstractQelUnit* u : units)
        u->SetActive(false);
    server.kill();
    server.waitForFinished(2000);
    return 0;
}
