// Damaged datagrams, made from real ones by flipping, cutting and growing
// bytes, go through every decoder of this layer: nothing may crash, read
// outside the datagram or leave a unit inside its receive entry.
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Starts from well-formed frames, damages them pseudo-randomly and feeds the results in turn to
// four entry points: reply routing by sender address, routing of a loopback reply with an address
// prefix, the emulator's request handler and a master's own receive. The units are wired up before
// the loop, because the wrapped seeds are addressed to the in-band serials 1 and 2 under the
// master. After each datagram the test checks that no unit still reports an active receive.
QList<QByteArray> Seeds()
{
    // The size is given explicitly because the zero bytes would otherwise end the array after
    // "M123": 4 characters and 7 zeros make 11.
    QByteArray serial("M123\0\0\0\0\0\0\0", 11);
    // Declares 11 bytes but carries 12, so the last one lies beyond the declared length.
    const QByteArray identity = Frame(0, serial + QByteArray(1, char(1)), 11);
    // A wrapped frame declares its serial, inner header and inner body together: 4 + 8 + 40 = 52
    // for the status reply.
    return {
        Frame(2, QByteArray(40, '\0'), 40),
        identity,
        Frame(1, QByteArray::fromHex("1e2d0d000f0318")),
        Frame(14, "abcdef", 6),
        Frame(42, QByteArray(1, char(1))),
        Frame(16, QByteArray::fromHex("00000001") + identity, quint16(identity.size() + 4)),
        Frame(16, QByteArray::fromHex("00000002") + Frame(2, QByteArray(40, '\0'), 40), 52),
        Frame(72, QByteArray(221, 'L')),
        Frame(15, QByteArray(5, '\0')),
    };
}

// Works on its own copy, so the seeds stay intact. The result may be empty, or equal to the input
// when nothing is appended.
QByteArray Mutate(QByteArray d, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(rng)) {
    case 0: // flip some bytes
        // One to four writes. The empty check keeps the modulo from dividing by zero after an
        // earlier cut.
        for (int i = 0, n = 1 + int(rng() % 4); i < n && !d.isEmpty(); ++i)
            d[int(rng() % d.size())] = char(rng());
        break;
    case 1: // cut
        // The + 1 allows the full length as a result and keeps the divisor above zero for an empty
        // datagram.
        d.truncate(int(rng() % (d.size() + 1)));
        break;
    case 2: // grow
        d.append(QByteArray(int(rng() % 64), char(rng())));
        break;
    default: // a random header type on a real body
        if (d.size() > 5)
            d[5] = char(rng());
        break;
    }
    return d;
}

TEST(FuzzTest, DamagedDatagramsNeverCrashAnyDecoder)
{
    SinkRecorder sinks;
    platform::ScopedManualClock clock(1000);
    Console().SetMirrorToStderr(false);
    TUnit_Factory factory;
    TComputer computer;
    computer.SetKovaFactory(&factory);
    TAbstractQelUnit* master = factory.CreateUnit(utKova);
    master->SetIPAddress("10.0.0.5");
    master->AttachToComputer(&computer, true);
    for (quint32 serial : { 1u, 2u }) {
        TAbstractQelUnit* child = factory.CreateUnit(utKova);
        child->SetIsInBandChild(true);
        child->SetInBandSerialNumber(serial);
        child->SetMasterIPQelUnit(master);
        child->SetParentQelUnit(master);
    }
    TAbstractQelUnit* emulated = factory.CreateUnit(utCassedo);
    emulated->SetIPAddress("127.0.0.5");
    emulated->AttachToComputer(&computer, true);

    std::mt19937 rng(12345);
    const QList<QByteArray> seeds = Seeds();
    for (int i = 0; i < 4000; ++i) {
        QByteArray d = Mutate(seeds[int(rng() % seeds.size())], rng);
        // Every third datagram is damaged twice, so the second pass may get an empty one.
        if (i % 3 == 0)
            d = Mutate(d, rng);
        switch (i % 4) {
        case 0: computer.RouteReply(d.constData(), int(d.size()), "10.0.0.5", 8, 0x0A000005, 7777); break;
        case 1: {
            const QByteArray prefixed = QByteArray(1, char(9)) + "127.0.0.5" + d;
            // This case sees i % 8 as 1 or 5, so every second time the prefix itself may be
            // damaged too.
            const QByteArray damaged = i % 8 == 1 ? Mutate(prefixed, rng) : prefixed;
            computer.RouteReply(damaged.constData(), int(damaged.size()), "127.0.0.1", 9, 0x7F000001, 7777);
            break;
        }
        case 2: {
            TDatagramStream s(d.constData(), int(d.size()));
            const char* reply = nullptr;
            int length = 0;
            emulated->EmulatorRequest(s, reply, length);
            // Nothing, or a reply no longer than the largest the emulator
            // writes (the emulated codec's record of 1,123 bytes).
            EXPECT_GE(length, 0);
            EXPECT_LE(length, 1123);
            // Fails only for a non-zero length with a null reply; with length 0 both sides are
            // true.
            EXPECT_EQ(length == 0, reply == nullptr || length == 0);
            break;
        }
        default: {
            TDatagramStream s(d.constData(), int(d.size()));
            master->ReceiveDatagram(s);
            break;
        }
        }
        for (int u = 0; u < factory.Kova_Unit_Count(); ++u)
            ASSERT_FALSE(factory.GetUnit(u)->UDPRxActive());
    }
    Console().SetMirrorToStderr(true);
}

} // namespace
