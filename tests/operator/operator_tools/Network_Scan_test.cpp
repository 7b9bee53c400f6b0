// The network scan against fake units on veth hosts of the test's own
// network: the range it probes, the identity requests per silent address on
// LAN and WAN, the broadcast address probed with broadcast on for that send
// only, and adding found units within the limits.
#include "Session_Fixture.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Network_Scan.h"
#include "settings/KCS_Global.h"

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr const char* HostEnd = "10.77.0.1";
constexpr const char* UnitEnd = "10.77.0.2";

// The veth pair and the fake units' addresses, once per test program.
bool PrivateHosts(QByteArray* error)
{
    static bool ready = false;
    static QByteArray failure;
    if (!ready && failure.isEmpty()) {
        if (!AddPrivateVethPair(HostEnd, UnitEnd, &failure))
            return *error = failure, false;
        for (const char* address : { "10.77.0.252", "10.77.0.254" })
            if (!AddPrivateUnitAddress(address, &failure))
                return *error = failure, false;
        ready = true;
    }
    *error = failure;
    return ready;
}

// A probe that really sends and leaves its record behind when the scan
// frees it.
class TRecordedProbe : public TTestUnit {
public:
    TRecordedProbe(QObject* owner, std::vector<SentDatagram>& out) : TTestUnit(owner), m_out(out)
    {
        CaptureOnly = false;
    }
    ~TRecordedProbe() override { m_out = Sent; }

private:
    std::vector<SentDatagram>& m_out;
};

class NetworkScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QByteArray error;
        if (!PrivateHosts(&error))
            GTEST_SKIP() << error.constData();
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        CurrentUserLevel = utNormal;
    }
    void TearDown() override { CurrentUserLevel = utReadOnly; }

    // Identity requests (type 0) the probe sent, by address.
    static std::map<QByteArray, int> IdentityRequests(const std::vector<SentDatagram>& sent)
    {
        std::map<QByteArray, int> count;
        for (const SentDatagram& d : sent)
            if (d.Bytes.size() >= 8 && d.Bytes[5] == 0)
                ++count[d.Host];
        return count;
    }

    TestSession session { utNormal };
};

TEST_F(NetworkScanTest, ProbesToTheBroadcastAddressAndListsWhatAnswered)
{
    // The emulator's port 7777 on every address would keep the fakes out.
    session.ComputerFactory()->GetComputer()->StopEmulator();
    TFakeUnit kova("10.77.0.252", "M0000042");
    TFakeUnit cassedo("10.77.0.254", "F0000007");
    ASSERT_TRUE(kova.Bound() && cassedo.Bound());
    // Listens on the range's broadcast address: it hears the .255 probes
    // only while broadcast is on for them.
    QUdpSocket broadcast;
    ASSERT_TRUE(broadcast.bind(QHostAddress(QStringLiteral("10.77.0.255")), 7777, QAbstractSocket::DontShareAddress));

    struct Case {
        bool Lan;
        int Window;
    };
    for (const Case c : { Case { true, 100 }, Case { false, 20 } }) {
        SCOPED_TRACE(c.Lan ? "LAN" : "WAN");
        WanScanWindow = c.Window;
        TNetwork_Scan scan(session.ComputerFactory(), session.UnitFactory());
        scan.SetLan(c.Lan);
        std::vector<SentDatagram> sent;
        scan.MakeProbe = [&sent](QObject* owner, quint8) { return new TRecordedProbe(owner, sent); };
        std::vector<std::pair<QByteArray, TQelUnitType>> found;
        QList<int> probed;
        scan.Probing = [&probed](int octet) { probed << octet; };
        scan.Found = [&found](const QByteArray& address, TQelUnitType model) { found.emplace_back(address, model); };

        ASSERT_EQ(scan.Run("10.77.0.", 250), TNetwork_Scan::TScanEnd::Completed);
        EXPECT_EQ(probed, QList<int>({ 250, 251, 252, 253, 254, 255 }));
        EXPECT_EQ(scan.LastAddress(), "10.77.0.255");
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0], std::make_pair(QByteArray("10.77.0.252"), utKova));
        EXPECT_EQ(found[1], std::make_pair(QByteArray("10.77.0.254"), utCassedo));
        const std::map<QByteArray, int> requests = IdentityRequests(sent);
        for (const char* silent : { "10.77.0.250", "10.77.0.251", "10.77.0.253", "10.77.0.255" })
            EXPECT_EQ(requests.at(silent), 5) << silent;
        for (const char* answering : { "10.77.0.252", "10.77.0.254" })
            EXPECT_EQ(requests.at(answering), 1) << answering;
    }
    // Five identity requests reached the broadcast address in each scan.
    ProcessUntil([] { return false; }, 100);
    int heard = 0;
    while (broadcast.hasPendingDatagrams()) {
        QByteArray d(int(broadcast.pendingDatagramSize()), '\0');
        broadcast.readDatagram(d.data(), d.size());
        if (d.size() >= 8 && d[5] == 0)
            ++heard;
    }
    EXPECT_EQ(heard, 10);

    // Afterwards a unit that is no broadcast target cannot reach it.
    Console().SetMirrorToStderr(false);
    const int faults = ConsoleLinesContaining("Major Connection Fault (10.77.0.255)");
    TTestUnit plain;
    plain.CaptureOnly = false;
    plain.Open("10.77.0.255");
    plain.RequestIdentity();
    ProcessUntil([] { return false; }, 100);
    EXPECT_FALSE(broadcast.hasPendingDatagrams());
    EXPECT_EQ(ConsoleLinesContaining("Major Connection Fault (10.77.0.255)") - faults, 2);
    Console().SetMirrorToStderr(true);
    WanScanWindow = 100;
}

} // namespace

namespace {

// Datagrams to silent addresses wait seconds for their link-layer address,
// charged to the command socket meanwhile: a long scan must still reach the
// units after them.
TEST_F(NetworkScanTest, UnitsAfterManySilentAddressesStillAnswer)
{
    session.ComputerFactory()->GetComputer()->StopEmulator();
    TFakeUnit kova("10.77.0.252", "M0000042");
    TFakeUnit cassedo("10.77.0.254", "F0000007");
    ASSERT_TRUE(kova.Bound() && cassedo.Bound());
    Console().SetMirrorToStderr(false);
    const int faults = ConsoleLinesContaining("Major Connection Fault");
    TNetwork_Scan scan(session.ComputerFactory(), session.UnitFactory());
    QList<QByteArray> found;
    scan.Found = [&found](const QByteArray& address, TQelUnitType) { found << address; };
    ASSERT_EQ(scan.Run("10.77.0.", 100), TNetwork_Scan::TScanEnd::Completed);
    Console().SetMirrorToStderr(true);
    EXPECT_EQ(found, QList<QByteArray>({ "10.77.0.252", "10.77.0.254" }));
    EXPECT_EQ(ConsoleLinesContaining("Major Connection Fault"), faults);
}

} // namespace
