// The lock query and answer between copies of the program: the record's
// bytes, what a unit does with each record it hears, and two copies on the
// two ends of a veth pair, each in a network namespace of its own.
#include "SignIn_Support.h"
#include "Session_Fixture.h"
#include "base/Computer.h"
#include "base/Unit_SignIn_Records.h"
#include "base/Unit_Window_Registry.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/System_Info.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace {

// Builds a 221-byte record: 5 + 1 + 215 bytes. The serial starts at 8, the flag sits at 18, the
// computer name starts at 19 and the user at 120. Each replace swaps in as many bytes as it takes
// out, so the length stays 221 as long as the text fits its field.
QByteArray Record(const QByteArray& serial, quint8 flag, const QByteArray& computer = {}, const QByteArray& user = {})
{
    QByteArray r = QByteArray("KOVA\0", 5) + 'H' + QByteArray(215, '\0');
    r.replace(8, serial.size(), serial);
    r[18] = char(flag);
    r.replace(19, computer.size(), computer);
    r.replace(120, user.size(), user);
    return r;
}

void HearFromPeer(TAbstractQelUnit& unit, const QByteArray& record)
{
    // The stream gets the whole record, header included, together with 8, the offset at which
    // Record puts the serial.
    TDatagramStream stream(record.constData(), int(record.size()), 8);
    unit.HandleLockBroadcast(QHostAddress("10.78.0.2"), 7778, stream);
}

class LockTest : public ::testing::Test {
protected:
    SinkRecorder sinks;
    TSignInUnit unit;
    void SetUp() override
    {
        CurrentUserName = QStringLiteral("operator");
        // Without this the unit would want a sign-in, which these tests leave out.
        unit.NeedsAuth = false;
        unit.Open("10.1.2.3");
    }
    QList<SentDatagram> Broadcasts() const
    {
        QList<SentDatagram> out;
        // Sent holds what the unit sent to any host; only the limited broadcast address counts as
        // lock traffic here.
        for (const SentDatagram& d : unit.Sent)
            if (d.Host == "255.255.255.255")
                out.append(d);
        return out;
    }
};

TEST_F(LockTest, OpeningTheViewBroadcastsTheQuery)
{
    // Puts the unit in the locked state first, so that the check after CreateUnitWindow shows the
    // flag being cleared and not just its starting value.
    unit.SetLockedByMachine("old");
    unit.RemoteLockDetected();
    unit.CreateUnitWindow();
    EXPECT_FALSE(unit.RemoteLock()); // cleared before the query
    const QList<SentDatagram> sent = Broadcasts();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Port, 7778);
    // The expected bytes are spelled out here instead of coming from Record, so a wrong offset in
    // that helper would show: 8 header bytes + 8 serial bytes + 205 zeros = 221.
    EXPECT_EQ(Hex(sent[0].Bytes), Hex(FromHex("4b4f564100 48 0000") + "M0000042" + QByteArray(205, '\0')));

    // A unit opened on a loopback address sends nothing at all when its view opens, so it never
    // asks other copies about a lock.
    TSignInUnit emulated;
    emulated.Open("127.0.0.9");
    emulated.CreateUnitWindow();
    EXPECT_TRUE(emulated.Sent.empty());
}

TEST_F(LockTest, AnswerCutsTheComputerNameTo15Characters)
{
    // The answer is made from the query: it keeps the serial, turns the flag from 0 to 1 and adds
    // the names. The computer name has 25 characters, of which the first 15 are kept.
    const QByteArray answer
        = LockRecord::MakeAnswer(Record("M0000042", 0), "A-VERY-LONG-COMPUTER-NAME", "operator");
    EXPECT_EQ(Hex(answer), Hex(Record("M0000042", 1, "A-VERY-LONG-COM", "operator")));
}

TEST_F(LockTest, EachRecordHeardHasItsEffect)
{
    // Each row gives one record, the state of the unit before it and the result. ViewOpen and
    // LockedBefore matter for queries: a unit answers only with its view open and no remote lock
    // of its own.
    struct Row {
        const char* Name;
        QByteArray Record;
        bool ViewOpen;
        bool LockedBefore;
        bool Locked;
        bool Answers;
    };
    QByteArray badMagic = Record("M0000042", 1, "PEER", "alice");
    // The handler has to look at the header itself, although the stream is handed over with offset
    // 8.
    badMagic[4] = 'X';
    const Row rows[] = {
        { "answer for this unit", Record("M0000042", 1, "PEER", "alice"), true, false, true, false },
        { "answer for another unit", Record("M0000043", 1, "PEER", "alice"), true, false, false, false },
        { "serial in another case", Record("m0000042", 1, "PEER", "alice"), true, false, false, false },
        { "byte 4 not zero", badMagic, true, false, false, false },
        { "short record", Record("M0000042", 1, "PEER", "alice").left(220), true, false, false, false },
        { "query, view open", Record("M0000042", 0), true, false, false, true },
        { "query, view closed", Record("M0000042", 0), false, false, false, false },
        { "query, locked here", Record("M0000042", 0), true, true, true, false },
        { "query for another unit", Record("M0000043", 0), true, false, false, false },
        { "other flag", Record("M0000042", 2, "PEER", "alice"), true, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new unit for each row, so that neither a lock nor a sent datagram carries over from
        // the row before.
        TSignInUnit u;
        u.NeedsAuth = false;
        u.Open("10.1.2.4");
        u.ViewOpen = row.ViewOpen;
        if (row.LockedBefore)
            u.RemoteLockDetected();
        // In the row that starts locked, RemoteLockDetected has already been called once, so only
        // the difference tells what the record did.
        const int before = u.LocksDetected;
        HearFromPeer(u, row.Record);
        EXPECT_EQ(u.RemoteLock(), row.Locked);
        // "query, locked here" ends locked but was so before: the expected difference is 0 and the
        // names are not checked, as no answer has supplied them.
        const bool newlyLocked = row.Locked && !row.LockedBefore;
        EXPECT_EQ(u.LocksDetected - before, newlyLocked ? 1 : 0);
        if (newlyLocked) {
            EXPECT_EQ(u.LockedByMachine(), "PEER");
            EXPECT_EQ(u.LockedByUser(), "alice");
        }
        // Counts datagrams to any host, so a silent row really sends nothing. It is an ASSERT
        // because the lines below index Sent[0].
        ASSERT_EQ(u.Sent.size(), row.Answers ? 1u : 0u);
        if (row.Answers) {
            EXPECT_EQ(u.Sent[0].Host, "255.255.255.255");
            EXPECT_EQ(u.Sent[0].Port, 7778);
            const LockRecord::TParsed answer = LockRecord::Parse(u.Sent[0].Bytes.constData(), 221);
            EXPECT_EQ(answer.Flag, 1);
            EXPECT_EQ(answer.Serial, "M0000042");
            EXPECT_EQ(answer.User, "operator");
            // The name of the machine running the test may be longer than 15 characters, so the
            // expected value is cut in the same way as the answer.
            EXPECT_EQ(answer.Computer, platform::ComputerName().toLatin1().left(15));
        }
    }
}

TEST_F(LockTest, WhoLockedTheUnitGoesToTheConsole)
{
    // Console lines from earlier tests may still be there, so the test compares counts before and
    // after.
    const int before = ConsoleLinesContaining("is open on PEER (10.78.0.2) by user alice");
    HearFromPeer(unit, Record("M0000042", 1, "PEER", "alice"));
    HearFromPeer(unit, Record("M0000042", 1, "PEER", "alice")); // already locked: said once
    EXPECT_EQ(ConsoleLinesContaining("is open on PEER (10.78.0.2) by user alice") - before, 1);
}

// ---- Two copies on two network namespaces ----------------------------------------------

bool Ip(const QStringList& args, QByteArray* error, const QString& netns = QString())
{
    QProcess p;
    // With a namespace path, nsenter enters that network namespace first and runs ip inside it;
    // otherwise ip works on the namespace of the test.
    if (netns.isEmpty())
        p.start(QStringLiteral("ip"), args);
    else
        p.start(QStringLiteral("nsenter"), QStringList { "--net=" + netns, "ip" } + args);
    // A command that cannot start, takes over 10 seconds, crashes or returns a nonzero code counts
    // as failed. The error text is written only then, so a success leaves it as it was.
    if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = "ip " + args.join(' ').toLatin1() + ": " + p.readAllStandardError().trimmed();
    return false;
}

// The other copy of the program, scripted: a UDP socket on port 7778 in a
// network namespace of its own, at the far end of a veth pair whose near
// end (10.78.0.1) is in the test's namespace. Both namespaces route the
// broadcast address to their end of the pair.
class TPeerCopy {
public:
    ~TPeerCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd); // the namespace and the veth pair go with it
    }
    // Two promises keep the steps in order: the thread makes the namespace and socket and reports
    // its id, this side sets up the network while the thread waits, then the thread is released
    // and joined. The interface names are fixed, so a second peer could not be started beside the
    // first.
    bool Start(QByteArray* error)
    {
        std::promise<pid_t> created;
        std::promise<void> configured;
        std::thread thread([&] {
            // Only this thread leaves the test's namespace; the socket it
            // makes stays in the new one after the thread has ended.
            if (::unshare(CLONE_NEWNET) != 0) {
                created.set_value(-1);
                return;
            }
            // The socket must be made after unshare, as a socket belongs to the namespace its
            // thread is in at that moment. It is non-blocking so that Heard can read until nothing
            // is left.
            m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            const int on = 1;
            ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            // The zeroed address means any local address, so bind works before the veth end and
            // its address exist.
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(7778);
            if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                created.set_value(-1);
                return;
            }
            // The kernel's thread id is needed, not the process id: unshare moved this thread
            // alone, and the process id would lead to the namespace of the main thread.
            created.set_value(pid_t(::syscall(SYS_gettid)));
            configured.get_future().wait();
        });
        const pid_t tid = created.get_future().get();
        bool ok = tid > 0;
        if (!ok)
            *error = "no namespace or socket for the peer";
        // This path exists only while the thread is alive, which is why the thread waits for the
        // configuration to finish.
        const QString netns = QStringLiteral("/proc/%1/task/%2/ns/net").arg(::getpid()).arg(tid);
        // The chain stops at the first failure, whose text stays in error. Both ends are created
        // in the test's namespace; qnms-lock1 is then moved to the thread's namespace, and only
        // after that can it get its address and route there.
        ok = ok && Ip({ "link", "add", "qnms-lock0", "type", "veth", "peer", "name", "qnms-lock1" }, error)
            && Ip({ "addr", "add", "10.78.0.1/24", "dev", "qnms-lock0" }, error)
            && Ip({ "link", "set", "qnms-lock0", "up" }, error)
            && Ip({ "route", "add", "255.255.255.255/32", "dev", "qnms-lock0" }, error)
            && Ip({ "link", "set", "qnms-lock1", "netns", QString::number(tid) }, error)
            && Ip({ "link", "set", "lo", "up" }, error, netns)
            && Ip({ "addr", "add", "10.78.0.2/24", "dev", "qnms-lock1" }, error, netns)
            && Ip({ "link", "set", "qnms-lock1", "up" }, error, netns)
            && Ip({ "route", "add", "255.255.255.255/32", "dev", "qnms-lock1" }, error, netns);
        // Set on failure too: a thread still waiting for it would otherwise never end and join
        // would hang.
        configured.set_value();
        thread.join();
        return ok;
    }
    void Broadcast(const QByteArray& record)
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(7778);
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        ::sendto(m_fd, record.constData(), size_t(record.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Records heard since the last call, the peer's own broadcasts left out.
    QList<QByteArray> Heard()
    {
        QList<QByteArray> out;
        char buffer[2048];
        sockaddr_in from {};
        socklen_t length = sizeof from;
        for (;;) {
            const ssize_t n
                = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            // On the non-blocking socket a negative result normally means the queue is empty,
            // which ends the loop.
            if (n < 0)
                return out;
            // A broadcast can come back to the socket that sent it; such records carry the peer's
            // own address, 10.78.0.2.
            if (from.sin_addr.s_addr != inet_addr("10.78.0.2"))
                out.append(QByteArray(buffer, int(n)));
            // recvfrom overwrites length with the size of the address it stored, so it is set
            // again before the next call.
            length = sizeof from;
        }
    }

private:
    int m_fd = -1;
};

class TFakeKovaView : public TKova_View {
public:
    int SelectedSlot() const override { return 9; }
    void SelectSlot(int) override { }
    void RemoteLockDetected() override { ++Locks; }
    int Locks = 0;
};

// One peer for the whole program: its namespace lives as long as its socket.
TPeerCopy& Peer(QByteArray* error)
{
    static TPeerCopy peer;
    // Runs Start once, on the first call, and keeps its result for later tests. The added space
    // makes the text non-empty for every failure, since callers take an empty text as success.
    static const QByteArray startError = [] {
        QByteArray e;
        return peer.Start(&e) ? QByteArray() : e + " ";
    }();
    *error = startError;
    return peer;
}

class TwoCopiesTest : public ::testing::Test {
protected:
    ScopedUnitSinks folders;
    TestSession session;
    // Must stay above peer: members are initialized in order of declaration, and Peer writes into
    // this one.
    QByteArray peerError;
    TPeerCopy& peer = Peer(&peerError);
    TFakeKovaView view;
    TKova* unit = nullptr;

    void SetUp() override
    {
        if (!TestsHavePrivateNetwork())
            GTEST_SKIP() << "needs a private network namespace";
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        ASSERT_TRUE(peerError.isEmpty()) << peerError.constData();
        peer.Heard(); // what earlier tests left
        CurrentUserName = QStringLiteral("operator");
        // The family's window: here a view that only counts lock reports.
        UnitWindows().Register(TUnitFamily::Kova, [this](TAbstractQelUnit& u) {
            // The cast relies on this callback being registered for the Kova family alone.
            static_cast<TKova&>(u).AttachView(&view);
        });
        unit = static_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("10.78.0.50");
        unit->SetSerialNumber("M0000042");
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed ASSERT in SetUp, when unit may still be
        // null. The view is destroyed before session, so the unit must let go of it here.
        if (unit)
            unit->DetachView(&view);
        // The registered callback holds this fixture's address and must not outlast it.
        UnitWindows().Register(TUnitFamily::Kova, nullptr);
    }
    // Waits until the peer hears a record of this unit.
    QList<QByteArray> PeerHears()
    {
        QList<QByteArray> heard;
        // Events are processed between polls, so the unit can send while the test waits. If
        // nothing comes, the list is returned empty and the caller's size check fails.
        ProcessUntil([&] {
            heard += peer.Heard();
            return !heard.isEmpty();
        });
        return heard;
    }
};

TEST_F(TwoCopiesTest, SecondToOpenBecomesLocked)
{
    // The peer opened the unit first: it answers our query.
    unit->CreateUnitWindow();
    const QList<QByteArray> queries = PeerHears();
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(Hex(queries[0]), Hex(Record("M0000042", 0)));
    peer.Broadcast(LockRecord::MakeAnswer(queries[0], "PEER-COPY", "alice"));
    // The answer reaches the unit through its own socket, so events have to run before the lock
    // can show.
    ASSERT_TRUE(ProcessUntil([&] { return unit->RemoteLock(); }));
    EXPECT_EQ(unit->LockedByMachine(), "PEER-COPY");
    EXPECT_EQ(unit->LockedByUser(), "alice");
    EXPECT_EQ(view.Locks, 1);

    // Locked here, it does not claim the unit when the peer asks.
    peer.Broadcast(Record("M0000042", 0));
    // The condition never holds, so the wait runs its full length and gives an unwanted answer
    // time to arrive.
    ProcessUntil([] { return false; }, 300);
    EXPECT_TRUE(peer.Heard().isEmpty());
}

TEST_F(TwoCopiesTest, FirstToOpenAnswersAndStaysFree)
{
    unit->CreateUnitWindow();
    ASSERT_EQ(PeerHears().size(), 1); // our own query; nobody answers it
    ProcessUntil([] { return false; }, 300);
    EXPECT_FALSE(unit->RemoteLock());

    // The peer opens second: we answer with our name and user.
    peer.Broadcast(Record("M0000042", 0));
    const QList<QByteArray> answers = PeerHears();
    ASSERT_EQ(answers.size(), 1);
    const LockRecord::TParsed answer = LockRecord::Parse(answers[0].constData(), int(answers[0].size()));
    EXPECT_EQ(answer.Flag, 1);
    EXPECT_EQ(answer.User, "operator");
    EXPECT_EQ(answer.Computer, platform::ComputerName().toLatin1().left(15));
    // Hearing another copy's query must not lock the copy that opened first; only an answer does
    // that.
    EXPECT_FALSE(unit->RemoteLock());
    EXPECT_EQ(view.Locks, 0);
}

} // namespace
