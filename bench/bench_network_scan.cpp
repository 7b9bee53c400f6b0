// A network scan of a whole /24 on LAN settings with 10 answering fake
// units: the time from the first probe to the end of the range, and the
// longest the event loop went without running a 1 ms timer meanwhile (how
// responsive the wizard window stays).
//
// Run inside a private network namespace (it adds a veth pair there and
// binds the program's ports):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_network_scan'
#include "families/Unit_Families.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "operator_tools/Network_Scan.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool Ip(const QStringList& args)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), args);
    if (ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0)
        return true;
    std::fprintf(stderr, "ip %s: %s\n", qPrintable(args.join(' ')), ip.readAllStandardError().constData());
    return false;
}

// Answers identity requests with its serial number to port 7778 of the asker.
class TBenchUnit : public QObject {
public:
    TBenchUnit(const QByteArray& address, const QByteArray& serial) : m_serial(serial)
    {
        m_socket.bind(QHostAddress(QString::fromLatin1(address)), 7777, QAbstractSocket::DontShareAddress);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                QByteArray d(int(m_socket.pendingDatagramSize()), '\0');
                QHostAddress from;
                m_socket.readDatagram(d.data(), d.size(), &from);
                if (d.size() < 8 || d[5] != 0)
                    continue;
                QByteArray reply("KOVA\0\x00\x00\x0b", 8);
                reply += m_serial.leftJustified(10, '\0', true) + QByteArray(1, '\0');
                m_socket.writeDatagram(reply, from, 7778);
                ++Requests;
            }
        });
    }
    bool Bound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    int Requests = 0; // identity requests that reached the unit

private:
    QByteArray m_serial;
    QUdpSocket m_socket;
};

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    if (!Ip({ "link", "add", "bench-host", "type", "veth", "peer", "name", "bench-unit" })
        || !Ip({ "addr", "add", "10.88.0.1/24", "dev", "bench-host" })
        || !Ip({ "addr", "add", "10.88.0.2/24", "dev", "bench-unit" }) || !Ip({ "link", "set", "bench-host", "up" })
        || !Ip({ "link", "set", "bench-unit", "up" })) {
        std::fprintf(stderr, "run this inside a private network namespace (see the file's head)\n");
        return 1;
    }
    std::vector<std::unique_ptr<TBenchUnit>> units;
    TComputer_Factory computers;
    TComputer* computer = computers.CreateComputer();
    if (!computer || !computer->ServerError().isEmpty()) {
        std::fprintf(stderr, "the program's ports could not be opened\n");
        return 1;
    }
    computer->StopEmulator(); // its port 7777 on every address would keep the fakes out
    for (int i = 1; i <= 10; ++i) {
        const QByteArray address = "10.88.0." + QByteArray::number(i * 23);
        if (!Ip({ "addr", "add", QString::fromLatin1(address) + "/24", "dev", "bench-unit" }))
            return 1;
        units.push_back(std::make_unique<TBenchUnit>(address, "M00000" + QByteArray::number(10 + i)));
        if (!units.back()->Bound())
            return 1;
    }

    CurrentUserLevel = utNormal;
    Console().SetMirrorToStderr(qEnvironmentVariableIsSet("BENCH_CONSOLE") ? true : false); // a send to a silent address may fail: one line each
    TNetwork_Scan scan(&computers, nullptr);
    scan.SetScanMode(2);
    // "--wan": WAN settings (WanScanWindow 100) for comparison.
    const bool lan = !(argc > 1 && QByteArray(argv[1]) == "--wan");
    scan.SetLan(lan);
    int found = 0;
    scan.Found = [&found](const QByteArray&, TQelUnitType) { ++found; };

    QElapsedTimer wall;
    qint64 last = 0;
    qint64 longestStall = 0;
    QTimer pulse;
    pulse.setInterval(1);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = wall.nsecsElapsed();
        longestStall = std::max(longestStall, now - last);
        last = now;
    });
    wall.start();
    pulse.start();
    const auto end = scan.Run("10.88.0.", 1);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    pulse.stop();
    std::printf("scan of 10.88.0.1 to 10.88.0.255 (%s): %s, %d of 10 units found\n", lan ? "LAN" : "WAN",
        end == TNetwork_Scan::TScanEnd::Completed ? "completed" : "not completed", found);
    int requests = 0;
    for (const auto& unit : units)
        requests += unit->Requests;
    std::printf("identity requests that reached the 10 units: %d\n", requests);
    std::printf("time to the end: %.2f s; longest event loop stall: %.1f ms\n", seconds, double(longestStall) / 1e6);
    return found == 10 && end == TNetwork_Scan::TScanEnd::Completed ? 0 : 1;
}
