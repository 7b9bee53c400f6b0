/*
 * Checks TDatagramBatch with real UDP sockets on the loopback address. Datagrams queued while a
 * scope is open are held until the outermost scope ends or a message pump runs, and then go out in
 * order. The fixture sends through one socket and drains the other without blocking, so an empty
 * result shows that nothing has left yet. Refused datagrams come back through a callback that
 * records their sender.
 */
#include "platform/Datagram_Batch.h"
#include "platform/Wait_Helper.h"

#include <QByteArray>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using platform::TDatagramBatch;

namespace {

// A receiving socket on the loopback address and a sending one.
class DatagramBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_sender = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(m_receiver, 0);
        ASSERT_GE(m_sender, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        // The port stays zero, so the system picks a free one; getsockname reads it back for
        // Queue.
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_receiver, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        socklen_t length = sizeof at;
        ASSERT_EQ(::getsockname(m_receiver, reinterpret_cast<sockaddr*>(&at), &length), 0);
        m_port = ntohs(at.sin_port);
        // The list is static and outlives each test, so it starts empty here.
        g_failures.clear();
    }
    void TearDown() override
    {
        ::close(m_receiver);
        ::close(m_sender);
    }
    // Returns false when no batch is open. The address and port are in host byte order.
    bool Queue(const QByteArray& bytes, void* sender = nullptr, quint32 to = INADDR_LOOPBACK)
    {
        return TDatagramBatch::Queue(m_sender, to, m_port, bytes.constData(), int(bytes.size()), sender,
            [](void* s) { g_failures.push_back(s); });
    }
    // Every datagram waiting at the receiver, in order.
    std::vector<QByteArray> Received()
    {
        std::vector<QByteArray> got;
        char buffer[2048];
        for (;;) {
            // With MSG_DONTWAIT an empty queue gives -1 and ends the loop instead of blocking.
            const ssize_t n = ::recv(m_receiver, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0)
                return got;
            got.emplace_back(buffer, int(n));
        }
    }

    static std::vector<void*> g_failures;
    int m_receiver = -1;
    int m_sender = -1;
    quint16 m_port = 0;
};

std::vector<void*> DatagramBatch::g_failures;

} // namespace

TEST_F(DatagramBatch, HeldUntilTheOutermostScopeEndsThenSentInOrderByteForByte)
{
    EXPECT_FALSE(Queue("alone")); // no batch open: the caller sends itself
    {
        TDatagramBatch::TScope outer;
        // The explicit length keeps the zero byte and the x after it.
        ASSERT_TRUE(Queue(QByteArray("one\0x", 5)));
        {
            TDatagramBatch::TScope inner;
            ASSERT_TRUE(Queue("two"));
        }
        // The inner scope has ended, yet nothing was sent.
        EXPECT_TRUE(Received().empty());
        ASSERT_TRUE(Queue(QByteArray(1400, 'z')));
        EXPECT_EQ(TDatagramBatch::Pending(), 3);
    }
    EXPECT_EQ(TDatagramBatch::Pending(), 0);
    EXPECT_EQ(Received(), (std::vector<QByteArray> { QByteArray("one\0x", 5), "two", QByteArray(1400, 'z') }));
    EXPECT_TRUE(g_failures.empty());
}

TEST_F(DatagramBatch, APumpSendsTheQueueFirstAndWhatRunsInsideItSendsAtOnce)
{
    bool openInside = true;
    std::vector<QByteArray> seenInside;
    {
        TDatagramBatch::TScope batch;
        ASSERT_TRUE(Queue("before"));
        // The zero timer fires inside ProcessMessages, so it sees what the pump had sent before
        // running it.
        QTimer::singleShot(0, [&] {
            seenInside = Received();
            openInside = TDatagramBatch::IsOpen();
        });
        platform::TWaitHelper::ProcessMessages();
        EXPECT_TRUE(TDatagramBatch::IsOpen());
        ASSERT_TRUE(Queue("after"));
    }
    EXPECT_EQ(seenInside, std::vector<QByteArray> { "before" });
    EXPECT_FALSE(openInside);
    // The timer already drained "before", which leaves only the datagram queued after the pump.
    EXPECT_EQ(Received(), std::vector<QByteArray> { "after" });
}

TEST_F(DatagramBatch, ARefusedDatagramIsReportedToItsSenderAndTheOthersStillGo)
{
    // Broadcast without SO_BROADCAST is refused by the system at once.
    int refused = 0, forgotten = 0;
    {
        TDatagramBatch::TScope batch;
        ASSERT_TRUE(Queue("first"));
        ASSERT_TRUE(Queue("refused", &refused, INADDR_BROADCAST));
        ASSERT_TRUE(Queue("refused too", &forgotten, INADDR_BROADCAST));
        ASSERT_TRUE(Queue("last"));
        TDatagramBatch::Forget(&forgotten); // freed before the batch went out
        // A refusal only shows when the batch is sent, at the end of the scope.
        EXPECT_TRUE(g_failures.empty());
    }
    EXPECT_EQ(g_failures, std::vector<void*> { &refused });
    EXPECT_EQ(Received(), (std::vector<QByteArray> { "first", "last" }));
}
