// Connecting: the password prompt, refusals, dead and silent servers within
// the time-outs, the idle close with its reconnect, a server that dies.
#include "DB_Fixture.h"
#include "Test_Environment.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>

namespace {

// While the server does not answer, the waits' steps only advance the
// manual clock (and let the events run).
void ManualSteps(platform::ManualClock& clock)
{
    platform::TWaitHelper::SetStepHook([&clock](int ms) {
        clock.Advance(quint64(ms));
        QCoreApplication::processEvents();
    });
}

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
    db->PasswordPrompt = [&](const QByteArray& host, const QByteArray& user, QByteArray& password) {
        ++prompts;
        EXPECT_EQ(host, TMariaDB_Server::Host());
        EXPECT_EQ(user, TMariaDB_Server::User());
        password = answer;
        return confirm;
    };
    const int consoleStart = int(Console().Lines().size());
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
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(db->Client()->ClientFlags(), 9u);
    EXPECT_FALSE(ConsoleMentions("wrong-secret-123", consoleStart));
    EXPECT_FALSE(ConsoleMentions(TMariaDB_Server::Password(), consoleStart));
}

TEST(DatabaseConnection, MissingClientLibraryIsNamed)
{
    TdtmNMS_DB_Connect db;
    db.Client()->DLLPath = QStringLiteral("/nonexistent/libmariadb.so.3");
    EXPECT_FALSE(db.Connect("x"));
    EXPECT_EQ(db.LastConnectError, TmySQLClient::LibraryMissingText(QStringLiteral("/nonexistent/libmariadb.so.3")));
    EXPECT_TRUE(db.LastConnectError.contains("/nonexistent/libmariadb.so.3"));
}

// A port nobody listens on, and a server that takes the connection and never
// says a word: both fail with a reason, within the time-outs.
TEST(DatabaseConnection, DeadAndSilentServersFailWithinTheTimeOuts)
{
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
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_FALSE(db->LastConnectError.isEmpty());
        EXPECT_FALSE(db->IsConnected());
    }
}

// The connect time-out comes from [Database] TimeoutSeconds (read and write
// get twice it), with an upper bound.
TEST(DatabaseConnection, TimeOutSettingIsBounded)
{
    struct Case {
        QByteArray value;
        unsigned connect, read;
    } cases[] = {{"", 5, 10}, {"3", 3, 6}, {"30", 30, 60}, {"600", 30, 60}, {"4294967295", 30, 60}, {"0", 5, 10},
        {"-2", 5, 10}, {"x", 5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.constData());
        TempProgramFolders folders;
        folders.WriteDataFile("ConfigOptions.ini", "[Database]\r\nTimeoutSeconds=" + c.value + "\r\n");
        ResetDataFolderCache();
        TdtmNMS_DB_Connect db;
        db.ApplySettings();
        EXPECT_EQ(db.Client()->ConnectTimeout, c.connect);
        EXPECT_EQ(db.Client()->ReadTimeout, c.read);
        EXPECT_EQ(db.Client()->WriteTimeout, c.read);
    }
    ResetDataFolderCache();
}

class ReconnectTest : public DatabaseTest {};

// Statements wait on the client's worker: while one waits, the window
// thread's events go on (a zero timer here), the wait box shows after a
// second on the tick source, and Cancel ends the statement at once. With
// nobody cancelling, the wait ends at its bound. Either way the next
// statement connects again and runs.
TEST_F(ReconnectTest, StalledServerKeepsEventsGoingAndIsAbandonedPromptly)
{
    ASSERT_TRUE(db->Client()->Threaded);
    platform::ScopedManualClock clock;
    auto restore = qScopeGuard([] {
        platform::TWaitHelper::SetStepHook(nullptr);
        TMariaDB_Server::Shared().Resume();
    });
    ASSERT_EQ(db->IntScalarQuery("SELECT ?", {1}), 1);
    struct Case {
        const char* what;
        bool cancel;
        QByteArray error;
    } cases[] = {{"cancelled from the wait box", true, "Cancelled"}, {"nobody answers", false, "did not answer within 7 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<bool> boxes;
        quint64 shownAfter = 0;
        const quint64 start = clock.clock().Now();
        db->Client()->OnWaitBox = [&](bool show, const QByteArray& task) {
            boxes.append(show);
            EXPECT_EQ(task, "TMySQL_Engine.Int Scalar Query");
            if (!show)
                return;
            shownAfter = clock.clock().Now() - start;
            if (c.cancel)
                db->Client()->CancelStatement();
        };
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(0);
        TMariaDB_Server::Shared().Suspend();
        ManualSteps(clock.clock());
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(db->IntScalarQuery("SELECT ?", {2}), TdtmNMS_DB_Connect::NoInteger);
        // Well within the connection's own 2 s read time-out.
        EXPECT_LT(elapsed.elapsed(), 1500);
        platform::TWaitHelper::SetStepHook(nullptr);
        timer.stop();
        EXPECT_TRUE(db->LastError().contains(c.error)) << db->LastError().constData();
        EXPECT_EQ(boxes, (QList<bool> {true, false}));
        EXPECT_GE(shownAfter, 1000u);
        EXPECT_LT(shownAfter, 1100u);
        EXPECT_GT(ticks, 50);
        EXPECT_FALSE(db->Client()->StatementWaiting());
        TMariaDB_Server::Shared().Resume();
        db->Client()->OnWaitBox = nullptr;
        const int connects = db->Client()->ConnectCount();
        EXPECT_EQ(db->IntScalarQuery("SELECT ?", {3}), 3);
        EXPECT_EQ(db->Client()->ConnectCount(), connects + 1);
    }
}

// A statement held up by a lock runs on and brings its rows back once the
// lock goes (released here from another connection while it waits).
TEST_F(ReconnectTest, StatementWaitingForALockEndsWithItsResult)
{
    platform::ScopedManualClock clock;
    auto restore = qScopeGuard([] { platform::TWaitHelper::SetStepHook(nullptr); });
    auto other = NewModule(Database());
    ASSERT_TRUE(other->Connect(TMariaDB_Server::Password()));
    QByteArray error;
    ASSERT_TRUE(other->Client()->Execute(tkModify, "LOCK TABLES HIER_CONFIG WRITE", {}, "Lock", nullptr, &error))
        << error.constData();
    int boxes = 0;
    db->Client()->OnWaitBox = [&](bool show, const QByteArray&) {
        if (show && ++boxes == 1) {
            // The statement then ends in real time.
            platform::TWaitHelper::SetStepHook(nullptr);
            EXPECT_TRUE(other->Client()->Execute(tkModify, "UNLOCK TABLES", {}, "Unlock", nullptr, &error));
        }
    };
    ManualSteps(clock.clock());
    EXPECT_TRUE(db->Insert({"NAME", "NUM_LEVELS"}, {QByteArray("after the lock"), 4}, "HIER_CONFIG"));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(db->IntScalarQuery("SELECT NUM_LEVELS FROM HIER_CONFIG WHERE NAME = ?", {QByteArray("after the lock")}), 4);
}

TEST_F(ReconnectTest, IdleCloseReconnectsAndPreparesStatementsAgain)
{
    QList<QByteArray> statuses;
    db->Client()->OnStatus = [&](TmySQLClientTask_StatusType, const QByteArray& name, int) { statuses.append(name); };
    EXPECT_TRUE(db->Client()->IdleTimer().isActive());
    EXPECT_EQ(db->Client()->IdleTimer().interval(), 300000);
    ASSERT_EQ(db->IntScalarQuery("SELECT ? * 2", {21}), 42);
    const int prepared = db->Client()->PrepareCount();
    ASSERT_EQ(db->IntScalarQuery("SELECT ? * 2", {22}), 44);
    EXPECT_EQ(db->Client()->PrepareCount(), prepared); // kept for the connection

    db->Client()->IdleTimeOut();
    EXPECT_TRUE(db->Client()->TimedOut());
    EXPECT_TRUE(db->IsConnected());
    EXPECT_TRUE(statuses.contains("[Time Out: 300000]"));
    const int connects = db->Client()->ConnectCount();
    EXPECT_EQ(db->IntScalarQuery("SELECT ? * 2", {23}), 46);
    EXPECT_EQ(db->Client()->ConnectCount(), connects + 1);
    EXPECT_EQ(db->Client()->PrepareCount(), prepared + 1);
    EXPECT_TRUE(statuses.contains("[Reconnect]"));
    EXPECT_FALSE(db->Client()->TimedOut());
}

// Last in this program: the shared server is killed and started again.
TEST_F(ReconnectTest, ServerKilledBetweenStatementsFailsClearlyThenRecovers)
{
    ASSERT_EQ(db->IntScalarQuery("SELECT ?", {7}), 7);
    TMariaDB_Server::Shared().Kill();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(db->IntScalarQuery("SELECT ?", {8}), TdtmNMS_DB_Connect::NoInteger);
    EXPECT_FALSE(db->LastError().isEmpty());
    EXPECT_FALSE(db->Insert({"NAME"}, {QByteArray("x")}, "HIER_CONFIG"));
    EXPECT_LT(t.elapsed(), 8000);
    ASSERT_TRUE(TMariaDB_Server::Shared().Start()) << TMariaDB_Server::Shared().Error().toStdString();
    EXPECT_EQ(db->IntScalarQuery("SELECT ?", {9}), 9);
    EXPECT_TRUE(db->Insert({"NAME"}, {QByteArray("after")}, "HIER_CONFIG"));
}
