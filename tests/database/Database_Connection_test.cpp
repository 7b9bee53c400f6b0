// Connecting: the password prompt, refusals, dead and silent servers within
// the time-outs, the idle close with its reconnect, a server that dies.
#include "DB_Fixture.h"
#include "util/Console.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

namespace {

// Looks only at lines from the given index on. Take that index before the action under test, so
// that output from earlier tests can't match.
bool ConsoleMentions(const QByteArray& text, int from)
{
    const auto& lines = Console().Lines();
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return true;
    return false;
}

} // namespace

TEST(DatabaseConnection, PromptCancelWrongAndRightPassword)
{
    REQUIRE_MARIADB();
    ASSERT_TRUE(TMariaDB_Server::Shared().CreateNmsDatabase("t_prompt"));
    auto db = NewModule("t_prompt");
    int prompts = 0;
    QByteArray answer;
    bool confirm = false;
    // Answer and confirm are captured by reference, so the assignments between the calls below
    // decide what the next prompt returns.
    db->PasswordPrompt = [&](const QByteArray& host, const QByteArray& user, QByteArray& password) {
        ++prompts;
        EXPECT_EQ(host, TMariaDB_Server::Host());
        EXPECT_EQ(user, TMariaDB_Server::User());
        password = answer;
        return confirm;
    };
    const int consoleStart = int(Console().Lines().size());
    // A cancelled prompt returns 0 and counts as no attempt, so an earlier reason has to stay. A
    // refused password gives -1 and a new reason, and a success gives 1 and clears it.
    db->LastConnectError = "earlier reason";
    EXPECT_EQ(db->ConnectWithPasswordPrompt(), 0);
    EXPECT_EQ(db->LastConnectError, "earlier reason");

    confirm = true;
    answer = "wrong-secret-123";
    EXPECT_EQ(db->ConnectWithPasswordPrompt(), -1);
    EXPECT_TRUE(db->LastConnectError.contains("Access denied")) << db->LastConnectError.constData();
    EXPECT_FALSE(db->IsConnected());

    answer = TMariaDB_Server::Password();
    EXPECT_EQ(db->ConnectWithPasswordPrompt(), 1);
    EXPECT_TRUE(db->LastConnectError.isEmpty());
    EXPECT_EQ(db->ConnectWithPasswordPrompt(), 1);
    // Four calls but three prompts: the last call finds the connection open and returns 1 without
    // asking.
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(db->Client()->ClientFlags(), 9u);
    // Neither the refused nor the accepted password may show up in the console.
    EXPECT_FALSE(ConsoleMentions("wrong-secret-123", consoleStart));
    EXPECT_FALSE(ConsoleMentions(TMariaDB_Server::Password(), consoleStart));
}

TEST(DatabaseConnection, MissingClientLibraryIsNamed)
{
    TdtmNMS_DB_Connect db;
    // Set before Connect, which must then fail with a reason that names this path.
    db.Client()->DLLPath = QStringLiteral("/nonexistent/libmariadb.so.3");
    EXPECT_FALSE(db.Connect("x"));
    EXPECT_EQ(db.LastConnectError, TmySQLClient::LibraryMissingText(QStringLiteral("/nonexistent/libmariadb.so.3")));
    EXPECT_TRUE(db.LastConnectError.contains("/nonexistent/libmariadb.so.3"));
}

// A port nobody listens on, and a server that takes the connection and never
// says a word: both fail with a reason, within the time-outs.
TEST(DatabaseConnection, DeadAndSilentServersFailWithinTheTimeOuts)
{
    // Port 0 lets the system pick a free port. Closing the probe gives a number that was just
    // free, so a connection there should be refused.
    QTcpServer closedProbe;
    ASSERT_TRUE(closedProbe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 deadPort = closedProbe.serverPort();
    closedProbe.close();
    QTcpServer silent; // listens; the handshake completes in the kernel, nothing is ever sent
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    struct Case {
        const char* what;
        quint16 port;
    } cases[] = {{"nothing listening", deadPort}, {"never answers", silent.serverPort()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = NewModule("any", c.port);
        db->Client()->ConnectTimeout = 1;
        db->Client()->ReadTimeout = 1;
        db->Client()->WriteTimeout = 1;
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(db->Connect("x"));
        // The limit is in milliseconds and leaves room above the short time-outs set here.
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_FALSE(db->LastConnectError.isEmpty());
        EXPECT_FALSE(db->IsConnected());
    }
}

class ReconnectTest : public DatabaseTest {};

TEST_F(ReconnectTest, IdleCloseReconnectsAndPreparesStatementsAgain)
{
    QList<QByteArray> statuses;
    db->Client()->OnStatus = [&](TmySQLClientTask_StatusType, const QByteArray& name, int) { statuses.append(name); };
    EXPECT_TRUE(db->Client()->IdleTimer().isActive());
    EXPECT_EQ(db->Client()->IdleTimer().interval(), 300000);
    ASSERT_EQ(db->IntScalarQuery("SELECT ? * 2", {21}), 42);
    // Taken after the first run, so the second run with another parameter shows that the same SQL
    // text is not prepared again.
    const int prepared = db->Client()->PrepareCount();
    ASSERT_EQ(db->IntScalarQuery("SELECT ? * 2", {22}), 44);
    EXPECT_EQ(db->Client()->PrepareCount(), prepared); // kept for the connection

    // Called directly, as the timer would need 300000 ms, or five minutes. The module still
    // reports itself connected afterwards; the next query opens the connection again.
    db->Client()->IdleTimeOut();
    EXPECT_TRUE(db->Client()->TimedOut());
    EXPECT_TRUE(db->IsConnected());
    EXPECT_TRUE(statuses.contains("[Time Out: 300000]"));
    const int connects = db->Client()->ConnectCount();
    EXPECT_EQ(db->IntScalarQuery("SELECT ? * 2", {23}), 46);
    EXPECT_EQ(db->Client()->ConnectCount(), connects + 1);
    // Prepared statements belong to a server session, so the new connection has to prepare this
    // one once more.
    EXPECT_EQ(db->Client()->PrepareCount(), prepared + 1);
    EXPECT_TRUE(statuses.contains("[Reconnect]"));
    EXPECT_FALSE(db->Client()->TimedOut());
}

// Last in this program: the shared server is killed and started again.
TEST_F(ReconnectTest, ServerKilledBetweenStatementsFailsClearlyThenRecovers)
{
    // Makes sure a working connection and a prepared statement exist before the server goes away.
    ASSERT_EQ(db->IntScalarQuery("SELECT ?", {7}), 7);
    TMariaDB_Server::Shared().Kill();
    QElapsedTimer t;
    t.start();
    // Failure shows in the return value: NoInteger for a query and false for an insert, with the
    // reason in LastError.
    EXPECT_EQ(db->IntScalarQuery("SELECT ?", {8}), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_FALSE(db->LastError().isEmpty());
    EXPECT_FALSE(db->Insert({"NAME"}, {QByteArray("x")}, "HIER_CONFIG"));
    EXPECT_LT(t.elapsed(), 8000);
    ASSERT_TRUE(TMariaDB_Server::Shared().Start()) << TMariaDB_Server::Shared().Error().toStdString();
    // The test makes no Connect call after the restart; the query itself has to bring the
    // connection back.
    EXPECT_EQ(db->IntScalarQuery("SELECT ?", {9}), 9);
    EXPECT_TRUE(db->Insert({"NAME"}, {QByteArray("after")}, "HIER_CONFIG"));
}
