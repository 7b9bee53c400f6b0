// The test's network brought to rest, as the steps with the wire settled
// bring it (TManualSteps, Settled_Wire.h): a request, its answer and what
// the answer sets off have all been taken in when a settle, a step of a
// program's wait or ProcessUntil ends, at the time on the test's clock the
// request was sent; a datagram nobody takes leaves the wire at rest.
#include "Test_Environment.h"

#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One socket of the chain: what it takes (with the clock's time) and what it
// answers to each.
class TChainEnd {
public:
    explicit TChainEnd(const char* address)
        : m_address(QString::fromLatin1(address))
    {
        m_socket.bind(m_address, 0, QAbstractSocket::DontShareAddress);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { Read(); });
    }
    bool Bound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    void Send(const TChainEnd& to, const QByteArray& text) { m_socket.writeDatagram(text, to.m_address, to.Port()); }
    quint16 Port() const { return m_socket.localPort(); }

    struct TTaken {
        QByteArray Text;
        quint64 At;
    };
    std::vector<TTaken> Taken;
    std::function<void(const QByteArray&)> Answer;

private:
    void Read()
    {
        while (m_socket.hasPendingDatagrams()) {
            QByteArray text(int(m_socket.pendingDatagramSize()), '\0');
            m_socket.readDatagram(text.data(), text.size());
            Taken.push_back({ text, platform::GetTickCount64() });
            if (Answer)
                Answer(text);
        }
    }
    QHostAddress m_address;
    QUdpSocket m_socket;
};

QList<QByteArray> Texts(const TChainEnd& end)
{
    QList<QByteArray> texts;
    for (const TChainEnd::TTaken& taken : end.Taken)
        texts.append(taken.Text);
    return texts;
}

TEST(SettledWire, AnAnswerAndWhatItSetsOffAreTakenInAtTheTimeOfTheRequest)
{
    ASSERT_TRUE(TestsHavePrivateNetwork());
    const struct {
        const char* Case;
        std::function<void(TManualSteps&)> Rest;
    } cases[] = {
        { "settle", [](TManualSteps& steps) { steps.Settle(); } },
        { "a step of a wait", [](TManualSteps&) { platform::TWaitHelper::Pause(20, 1); } },
        { "ProcessUntil", [](TManualSteps&) { ProcessUntil([] { return true; }); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TManualSteps steps { 1000, TManualSteps::TWire::Settled };
        // The program asks, the unit answers, the program acknowledges.
        TChainEnd program("127.0.0.71");
        TChainEnd unit("127.0.0.72");
        ASSERT_TRUE(program.Bound() && unit.Bound());
        unit.Answer = [&](const QByteArray& text) {
            if (text == "request")
                unit.Send(program, "answer");
        };
        program.Answer = [&](const QByteArray& text) {
            if (text == "answer")
                program.Send(unit, "taken");
        };
        program.Send(unit, "request");
        c.Rest(steps);
        EXPECT_EQ(Texts(unit), (QList<QByteArray> { "request", "taken" }));
        ASSERT_EQ(Texts(program), QList<QByteArray> { "answer" });
        EXPECT_EQ(program.Taken[0].At, 1000u);
    }
}

TEST(SettledWire, ADatagramNobodyTakesLeavesTheWireAtRest)
{
    ASSERT_TRUE(TestsHavePrivateNetwork());
    TManualSteps steps { 1000, TManualSteps::TWire::Settled };
    // A port nobody holds, and a socket nobody reads.
    QUdpSocket unread;
    ASSERT_TRUE(unread.bind(QHostAddress(QStringLiteral("127.0.0.73")), 0));
    QUdpSocket sender;
    sender.writeDatagram("lost", QHostAddress(QStringLiteral("127.0.0.73")), 9);
    sender.writeDatagram("unread", QHostAddress(QStringLiteral("127.0.0.73")), unread.localPort());
    steps.Settle(); // fails the test when the wire does not come to rest
    EXPECT_TRUE(unread.hasPendingDatagrams());
}

} // namespace
