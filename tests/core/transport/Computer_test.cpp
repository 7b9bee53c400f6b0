// The local computer node: its two sockets, the second-instance check, the
// address index and the routing of received datagrams.
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "Unit_Test_Support.h"

#include <QHostAddress>
#include <QDir>
#include <QProcess>
#include <QUdpSocket>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

class ComputerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterPrivateNetwork();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
    }
    QByteArray Prefixed(const QByteArray& address, const QByteArray& frame)
    {
        return QByteArray(1, char(address.size())) + address + frame;
    }
    SinkRecorder sinks;
    TComputer computer;
};

TEST_F(ComputerTest, SecondInstanceIsRefusedWithTheMessage)
{
    TComputer second;
    EXPECT_FALSE(second.OpenServers());
    EXPECT_EQ(second.ServerError(),
        "Another instance of the Quintara GUI is open, please close down this instance before attempting to open "
        "another.");
    EXPECT_EQ(second.ReplySocket(), nullptr);

    TComputer_Factory factory;
    QByteArray message;
    EXPECT_FALSE(OpenLocalComputer(factory, message));
    EXPECT_EQ(message, TComputer::SecondInstanceMessage);
    ASSERT_NE(factory.GetComputer(), nullptr);
    EXPECT_EQ(factory.GetComputer()->Width(), 100);
}

TEST_F(ComputerTest, AnyTakenPortRefusesTheStart)
{
    computer.StopEmulator();
    QUdpSocket other; // someone else on the emulator port
    ASSERT_TRUE(other.bind(QHostAddress::AnyIPv4, 7777, QAbstractSocket::DontShareAddress));
    TComputer_Factory factory;
    QByteArray message;
    EXPECT_FALSE(OpenLocalComputer(factory, message)); // the reply port is taken too
    other.close();
    EXPECT_TRUE(computer.StartEmulator());
}

TEST_F(ComputerTest, StartsWhenBothPortsAreFree)
{
    computer.CloseServers();
    TComputer_Factory factory;
    QByteArray message;
    // The fixture's node still holds nothing: the factory's node opens both.
    EXPECT_TRUE(OpenLocalComputer(factory, message)) << message.constData();
    EXPECT_TRUE(factory.GetComputer()->ServersOpen());
    EXPECT_TRUE(factory.GetComputer()->EmulatorRunning());
}

TEST_F(ComputerTest, IndexFollowsAddressChanges)
{
    TTestUnit a;
    TTestUnit b;
    a.SetIPAddress("10.0.0.1");
    b.SetIPAddress("10.0.0.1");
    computer.RegisterUnit(&a);
    computer.RegisterUnit(&b); // same text: the first stays
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.1"), &a);
    EXPECT_TRUE(b.HasAddressChangedCallback());

    a.SetIPAddress("10.0.0.2");
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.1"), nullptr);
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.2"), &a);
    EXPECT_EQ(computer.FindUnitByIPAddress("010.000.000.002"), nullptr); // exact text only

    computer.UnregisterUnit(&a);
    EXPECT_FALSE(a.HasAddressChangedCallback());
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.2"), nullptr);
    a.SetIPAddress("10.0.0.3");
    EXPECT_EQ(computer.FindUnitByIPAddress("10.0.0.3"), nullptr);
}

TEST(ComputerLifetime, UnitsOutliveTheNodeSafely)
{
    SinkRecorder sinks;
    TTestUnit first;
    TTestUnit duplicate;
    first.SetIPAddress("10.0.0.1");
    duplicate.SetIPAddress("10.0.0.1");
    {
        TComputer node;
        node.RegisterUnit(&first);
        node.RegisterUnit(&duplicate); // not filed, but hooked
    }
    EXPECT_FALSE(first.HasAddressChangedCallback());
    EXPECT_FALSE(duplicate.HasAddressChangedCallback());
    duplicate.SetIPAddress("10.0.0.2"); // no call into the freed node
}

TEST_F(ComputerTest, ReplyFromARegisteredUnitReachesItAtTheFrame)
{
    TTestUnit unit;
    unit.SetIPAddress("10.0.0.5");
    computer.RegisterUnit(&unit);
    const QByteArray d = Frame(14, "abc", 3);
    computer.RouteReply(d.constData(), int(d.size()), "10.0.0.5", 8, 0x0A000005, 7777);
    EXPECT_EQ(unit.Reply14Start, 8);

    // After a move from A to B a datagram from A no longer reaches it.
    unit.SetIPAddress("10.0.0.6");
    int unknown = 0;
    QObject::connect(&computer, &TComputer::unknownSenderDatagram, [&] { ++unknown; });
    unit.Reply14Start = -1;
    computer.RouteReply(d.constData(), int(d.size()), "10.0.0.5", 8, 0x0A000005, 7777);
    EXPECT_EQ(unit.Reply14Start, -1);
    EXPECT_EQ(unknown, 1);
}

TEST_F(ComputerTest, EmulatedUnitRepliesTravelWithThePrefix)
{
    TTestUnit unit;
    unit.SetIPAddress("127.0.0.5");
    computer.RegisterUnit(&unit);
    QUdpSocket sender;
    sender.writeDatagram(Prefixed("127.0.0.5", Frame(14, "xy", 2)), QHostAddress::LocalHost, 7778);
    ASSERT_TRUE(ProcessUntil([&] { return unit.Reply14Start >= 0; }));
    EXPECT_EQ(unit.Reply14Start, 1 + 9 + 8);
}

TEST_F(ComputerTest, EmulatorRoundTripAnswersTheIdentity)
{
    TTestUnit unit;
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open("127.0.0.5");
    unit.RequestIdentity();
    ASSERT_TRUE(ProcessUntil([&] { return !unit.SerialNumber().isEmpty(); }));
    EXPECT_EQ(unit.SerialNumber(), "Emulated");
    EXPECT_TRUE(unit.IdentitySeen());

    // With the emulator stopped nothing answers.
    computer.StopEmulator();
    unit.SetSerialNumber("");
    unit.RequestIdentity();
    ProcessUntil([] { return false; }, 100);
    EXPECT_TRUE(unit.SerialNumber().isEmpty());
}

TEST_F(ComputerTest, EveryPendingDatagramIsDrainedOnOneEvent)
{
    TTestUnit unit;
    unit.SetIPAddress("127.0.0.5");
    computer.RegisterUnit(&unit);
    QUdpSocket sender;
    const QByteArray d = Prefixed("127.0.0.5", Frame(14, QByteArray(200, 'x'), 200));
    const int count = 2000; // more than a default receive buffer holds
    for (int i = 0; i < count; ++i)
        sender.writeDatagram(d, QHostAddress::LocalHost, 7778);
    ASSERT_TRUE(ProcessUntil([&] { return unit.Handled.count(14) == count; }, 5000))
        << unit.Handled.count(14);
    // The socket keeps delivering after a drain.
    sender.writeDatagram(d, QHostAddress::LocalHost, 7778);
    EXPECT_TRUE(ProcessUntil([&] { return unit.Handled.count(14) == count + 1; }));
}

TEST_F(ComputerTest, UnknownSendersGoToTheSignalAndOwnAddressesAreDropped)
{
    QList<int> positions;
    QList<QByteArray> peers;
    QObject::connect(&computer, &TComputer::unknownSenderDatagram,
        [&](const QHostAddress& peer, quint16, const QByteArray&, int position) {
            positions.append(position);
            peers.append(peer.toString().toLatin1());
        });
    const QByteArray lock = Frame(72, QByteArray(221, 'L'));
    computer.RouteReply(lock.constData(), int(lock.size()), "10.9.9.9", 8, 0x0A090909, 7778);
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(positions[0], 8);
    EXPECT_EQ(peers[0], "10.9.9.9");

    // Our own broadcast (a local address, here with its emulator prefix).
    const QByteArray own = Prefixed("10.1.1.1", lock);
    computer.RouteReply(own.constData(), int(own.size()), "127.0.0.1", 9, 0x7F000001, 7778);
    EXPECT_EQ(positions.size(), 1);

    // A short datagram from a stranger still reaches the signal, at its end.
    const QByteArray shortOne("KOV");
    computer.RouteReply(shortOne.constData(), 3, "10.9.9.9", 8, 0x0A090909, 7778);
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions[1], 3);
}

TEST_F(ComputerTest, MalformedPrefixesAreReported)
{
    TTestUnit unit;
    unit.SetIPAddress("127.0.0.5");
    computer.RegisterUnit(&unit);
    const QByteArray tooLong = QByteArray(1, char(101)) + QByteArray(101, '1') + Frame(2);
    const QByteArray cut = QByteArray(1, char(20)) + "127.0.0.5";
    const int before = ConsoleLinesContaining("bad emulator address prefix");
    computer.RouteReply(tooLong.constData(), int(tooLong.size()), "127.0.0.1", 9, 0x7F000001, 7777);
    computer.RouteReply(cut.constData(), int(cut.size()), "127.0.0.1", 9, 0x7F000001, 7777);
    computer.RouteReply("", 0, "127.0.0.1", 9, 0x7F000001, 7777);
    EXPECT_EQ(ConsoleLinesContaining("bad emulator address prefix"), before + 3);
    EXPECT_EQ(unit.StatusReplies, 0);
    EXPECT_EQ(unit.BadHeaders, 0);
}

TEST_F(ComputerTest, NatModeSendsFromTheReplySocket)
{
    TTestUnit unit;
    unit.AttachToComputer(&computer, true);
    unit.Open("10.0.0.5");
    NatModeEnabled = true;
    unit.RequestIdentity();
    NatModeEnabled = false;
    unit.RequestIdentity();
    ASSERT_EQ(unit.Sent.size(), 2u);
    EXPECT_EQ(unit.Sent[0].Socket, computer.ReplySocket());
    EXPECT_NE(unit.Sent[1].Socket, computer.ReplySocket());

    // Emulated units always use their own client with the prefix.
    TTestUnit emulated;
    emulated.AttachToComputer(&computer, true);
    emulated.Open("127.0.0.8");
    NatModeEnabled = true;
    emulated.RequestIdentity();
    NatModeEnabled = false;
    ASSERT_EQ(emulated.Sent.size(), 1u);
    EXPECT_NE(emulated.Sent[0].Socket, computer.ReplySocket());
    EXPECT_EQ(emulated.Sent[0].Bytes[0], char(9));
}

TEST_F(ComputerTest, LocalAddresses)
{
    EXPECT_TRUE(computer.IsLocalAddress("127.0.0.1"));
    EXPECT_FALSE(computer.IsLocalAddress("10.1.2.3"));
    EXPECT_FALSE(computer.IsLocalAddress(" 127.0.0.1"));
}

// Counts lookups and interface listings; lookups are answered when the test
// says so.
class TCountingResolver : public THost_Resolver {
public:
    void Lookup(const QString& name, std::function<void(const QList<QHostAddress>&)> done) override
    {
        Names.append(name);
        Waiting.push_back(std::move(done));
    }
    QList<QHostAddress> LocalAddresses() override
    {
        ++Listings;
        return Local;
    }
    void Answer(const QList<QHostAddress>& addresses)
    {
        ASSERT_FALSE(Waiting.empty());
        auto done = std::move(Waiting.front());
        Waiting.erase(Waiting.begin());
        done(addresses);
    }
    QStringList Names;
    std::vector<std::function<void(const QList<QHostAddress>&)>> Waiting;
    int Listings = 0;
    QList<QHostAddress> Local;
};

struct ResolverNode {
    ResolverNode()
    {
        auto owned = std::make_unique<TCountingResolver>();
        resolver = owned.get();
        node = std::make_unique<TComputer>(nullptr, std::move(owned));
    }
    TCountingResolver* resolver;
    std::unique_ptr<TComputer> node;
};

TEST_F(ComputerTest, HostNamesAreLookedUpInTheBackgroundAndFailuresRetriedEveryThirtySeconds)
{
    platform::ScopedManualClock clock(1000);
    ResolverNode n;
    const QByteArray dropped = "dropped: its host name is still being looked up";
    const int droppedBefore = ConsoleLinesContaining(dropped);
    TTestUnit unit;
    unit.AttachToComputer(n.node.get(), true);
    unit.Open("rack.studio.example");
    for (int i = 0; i < 5; ++i)
        unit.RequestIdentity(); // nothing waits: the lookup runs on
    EXPECT_EQ(n.resolver->Names, QStringList { "rack.studio.example" });
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(ConsoleLinesContaining(dropped), droppedBefore + 1);
    EXPECT_NE(unit.ConnectionState(), TAbstractQelUnit::csConnectionFailed);

    n.resolver->Answer({}); // the name does not resolve
    unit.RequestIdentity();
    EXPECT_EQ(unit.Status(), "Connection Failed");
    clock.Advance(THost_Name_Cache::RetryAfterFailureMs - 1);
    unit.RequestIdentity();
    EXPECT_EQ(n.resolver->Names.size(), 1);
    clock.Advance(1);
    unit.RequestIdentity();
    EXPECT_EQ(n.resolver->Names.size(), 2);
    EXPECT_TRUE(unit.Sent.empty());

    n.resolver->Answer({ QHostAddress("::1"), QHostAddress("10.0.0.9") });
    unit.RequestIdentity();
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Host, "10.0.0.9");
    EXPECT_EQ(n.resolver->Names.size(), 2);
}

// A text that is neither a dotted address nor a host name never reaches the
// lookup (the system's would read "10.1" as 10.0.0.1): the unit fails as a
// bad address does.
TEST_F(ComputerTest, OnlyHostNamesAreLookedUp)
{
    platform::ScopedManualClock clock(1000);
    ResolverNode n;
    for (const QByteArray address : { "10.1", "10.0.0.300", "1.2.3.4.5", "0x0a", "rack..example" }) {
        SCOPED_TRACE(address.constData());
        TTestUnit unit;
        unit.AttachToComputer(n.node.get(), true);
        unit.Open(address);
        unit.RequestIdentity();
        clock.Advance(THost_Name_Cache::RetryAfterFailureMs);
        unit.RequestIdentity();
        EXPECT_TRUE(unit.Sent.empty());
        EXPECT_EQ(unit.Status(), "Connection Failed");
        EXPECT_FALSE(unit.HostNameLookupRunning());
    }
    EXPECT_TRUE(n.resolver->Names.isEmpty());
}

TEST_F(ComputerTest, UnknownSendersDoNotListTheInterfacesPerDatagram)
{
    platform::ScopedManualClock clock(1000);
    ResolverNode n;
    n.resolver->Local = { QHostAddress("127.0.0.1"), QHostAddress("10.1.1.1") };
    int passedOn = 0;
    QObject::connect(n.node.get(), &TComputer::unknownSenderDatagram, [&] { ++passedOn; });
    const QByteArray f = Frame(2);
    auto from = [&](const char* peer) {
        const QHostAddress a(QString::fromLatin1(peer));
        n.node->RouteReply(f.constData(), int(f.size()), peer, int(std::strlen(peer)), a.toIPv4Address(), 7778);
    };
    for (int i = 0; i < 100; ++i)
        from("10.9.9.9");
    from("10.1.1.1"); // our own broadcast
    EXPECT_EQ(passedOn, 100);
    EXPECT_EQ(n.resolver->Listings, 1);

    // A new interface is seen once the list is due again.
    n.resolver->Local.append(QHostAddress("10.9.9.9"));
    clock.Advance(TComputer::LocalAddressRefreshMs - 1);
    from("10.9.9.9");
    EXPECT_EQ(passedOn, 101);
    clock.Advance(1);
    from("10.9.9.9");
    EXPECT_EQ(passedOn, 101);
    EXPECT_EQ(n.resolver->Listings, 2);
}

} // namespace

// A host that is not this computer (an address of its own inside the test's
// namespace) asks the emulator for an identity: nothing is answered, and the
// console says so at most once per ten seconds, with the count.
TEST_F(ComputerTest, EmulatorAnswersLoopbackSourcesOnly)
{
    if (!EnterPrivateNetwork())
        GTEST_SKIP() << "adds an address: needs a private network namespace";
    ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                  { QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.77.0.1/32"),
                      QStringLiteral("dev"), QStringLiteral("lo") }),
        0);
    platform::ScopedManualClock clock(50000);
    TTestUnit unit; // a real rack at the spoofed address
    unit.SetIPAddress("10.77.0.1");
    computer.RegisterUnit(&unit);
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("10.77.0.1")), 0));
    const QByteArray request = Frame(0);
    auto ask = [&](int times) {
        const quint64 before = computer.ForeignEmulatorRequests();
        for (int i = 0; i < times; ++i)
            stranger.writeDatagram(request, QHostAddress::LocalHost, TComputer::EmulatorPortNumber);
        ASSERT_TRUE(ProcessUntil([&] { return computer.ForeignEmulatorRequests() == before + quint64(times); }));
    };
    const int warnings = ConsoleLinesContaining("Emulator request from 10.77.0.1 dropped");
    ask(1);
    ask(3);
    ProcessUntil([] { return false; }, 100); // an answer would be back by now
    EXPECT_EQ(computer.DatagramsReceived(), 0u);
    EXPECT_EQ(ConsoleLinesContaining("Emulator request from 10.77.0.1 dropped"), warnings + 1);
    clock.Advance(TComputer::ForeignRequestWarningMs);
    ask(1);
    EXPECT_EQ(ConsoleLinesContaining("Emulator request from 10.77.0.1 dropped"), warnings + 2);
    EXPECT_EQ(ConsoleLinesContaining("(4 dropped since the last warning)"), 1);

    // Loopback in both address families, and nothing else.
    for (const char* text : { "127.0.0.1", "127.200.1.9", "::1", "::ffff:127.0.0.2" })
        EXPECT_TRUE(TComputer::IsLoopbackPeer(text, int(std::strlen(text)))) << text;
    for (const char* text : { "10.77.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "", " 127.0.0.1", "127.0.0.1x" })
        EXPECT_FALSE(TComputer::IsLoopbackPeer(text, int(std::strlen(text)))) << text;
}

// A request that names a registered real rack gets no emulated answer, even
// from this computer: the answer would go out to the rack.
TEST_F(ComputerTest, EmulatorAnswersForEmulatedUnitsOnly)
{
    if (!EnterPrivateNetwork())
        GTEST_SKIP() << "adds an address: needs a private network namespace";
    // The rack's address is this computer's too, so an answer sent to it
    // would arrive at the reply socket.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                  { QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.77.0.2/32"),
                      QStringLiteral("dev"), QStringLiteral("lo") }),
        0);
    TTestUnit rack;
    rack.SetIPAddress("10.77.0.2");
    computer.RegisterUnit(&rack);
    TTestUnit emulated;
    emulated.SetIPAddress("127.0.0.5");
    computer.RegisterUnit(&emulated);
    QUdpSocket local;
    ASSERT_TRUE(local.bind(QHostAddress::LocalHost, 0));
    const struct {
        const char* Address;
        bool Answered;
    } rows[] = { { "10.77.0.2", false }, { "127.0.0.5", true } };
    for (const auto& row : rows) {
        const quint64 requests = computer.EmulatorRequests();
        const quint64 before = computer.DatagramsReceived();
        local.writeDatagram(Prefixed(row.Address, Frame(0)), QHostAddress::LocalHost, TComputer::EmulatorPortNumber);
        ASSERT_TRUE(ProcessUntil([&] { return computer.EmulatorRequests() == requests + 1; })) << row.Address;
        ProcessUntil([&] { return computer.DatagramsReceived() > before; }, 200);
        EXPECT_EQ(computer.DatagramsReceived() > before, row.Answered) << row.Address;
    }
}

// Only a port held by someone else means a second copy of the program; any
// other failure names the socket's own error.
TEST_F(ComputerTest, OtherBindFailuresNameTheSocketError)
{
    computer.CloseServers();
    TComputer node;
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No descriptor left for a socket: fill every free one below a low limit.
    rlimit low = saved;
    low.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count()) + 8;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    const bool opened = node.OpenServers();
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(opened);
    EXPECT_NE(node.ServerError(), TComputer::SecondInstanceMessage);
    EXPECT_TRUE(node.ServerError().startsWith("The network port 7778 could not be opened")) << node.ServerError().constData();
    ASSERT_FALSE(Console().Lines().isEmpty());
    const QByteArray line = Console().Lines().last();
    EXPECT_TRUE(line.startsWith("Error : Cannot open UDP port 7778: ")) << line.constData();
    EXPECT_GT(line.size(), int(std::strlen("Error : Cannot open UDP port 7778: ")));
    EXPECT_EQ(node.ReplySocket(), nullptr);
    EXPECT_TRUE(node.OpenServers()) << node.ServerError().constData();
}
