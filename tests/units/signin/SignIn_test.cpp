// Unit sign-in: the challenge and digest exchange, the retry timer, the three
// ways a sign-in starts, the prompt's part and sign-out, through the
// session's own wiring of the sign-in hooks.
#include "SignIn_Support.h"
#include "Session_Fixture.h"
#include "Unit_Menu_Test_Support.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray Realm = "units@rack.example";
const QByteArray Nonce = "0123456789abcdef0123456789abcdef";
const QByteArray TimedOutText = "Unable to authenticate with the unit. Authentication request timed out";

// The 144-byte challenge payload holds the realm at 0, the nonce at 64 and the algorithm name at
// 96. Each replace swaps as many bytes as it puts in, so the size stays 144 and the unused bytes
// stay zero. The 32-character nonce fills bytes 64 to 95 exactly, with no zero before the
// algorithm name.
QByteArray Challenge()
{
    QByteArray p(144, '\0');
    p.replace(0, Realm.size(), Realm);
    p.replace(64, Nonce.size(), Nonce);
    p.replace(96, 3, "MD5");
    return Frame(100, p, 144);
}

// The unit's verdict is one byte: 1 accepts, and the tests below expect 0 and 7 alike to be
// refused.
QByteArray Result(quint8 value)
{
    return Frame(101, QByteArray(1, char(value)), 1);
}

// The unit is declared last and so destroyed first, while the prompts and the session still exist.
// A prompt still open then has its unit pointer cleared through UnitGone, which keeps its own
// destructor from calling a dead unit.
class SignInTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock { 20000 };
    ScopedUnitSinks folders;
    TestSession session;
    QList<QByteArray> messages;
    std::vector<std::unique_ptr<TFakePrompt>> prompts;
    TSignInUnit unit;

    void SetUp() override
    {
        CurrentUserName = QStringLiteral("operator");
        session.OnShowMessage = [this](const QByteArray& text) { messages.append(text); };
        // The vector owns the prompts and the session gets a bare pointer. Clearing the vector
        // therefore destroys them, and a prompt that was not closed reports that to its unit if it
        // still has one.
        session.OnCreateSignInPrompt = [this](TAbstractQelUnit* u, const QByteArray& password, bool remember) {
            prompts.push_back(std::make_unique<TFakePrompt>(u, password, remember));
            return prompts.back().get();
        };
        // Opened after the hooks are set, so a prompt or message the unit asks for is recorded.
        unit.Open("10.1.2.3");
    }
    // The key is the user name and the fixture unit's serial number. Every TSignInUnit has the
    // same serial, so a password stored here is also found by the units the tests create
    // themselves.
    void CachePassword(const QByteArray& password)
    {
        TUnitPasswordCache::Instance().Store("operator", unit.SerialNumber(), password);
    }
    QByteArray Cached() const { return TUnitPasswordCache::Instance().Get("operator", unit.SerialNumber()); }
    // The unit answers the challenge request and then the response.
    void UnitAnswers(quint8 result)
    {
        Deliver(unit, Challenge());
        Deliver(unit, Result(result));
    }
};

TEST_F(SignInTest, ResponseCarriesTheDigestAtItsOffsets)
{
    unit.SignIn("secret");
    ASSERT_EQ(unit.SentOfType(100), (QList<QByteArray> { FromHex("4b4f564100 64 0000") }));
    Deliver(unit, Challenge());

    // Offsets count from the start of the frame, so 8 is payload byte 0. The user name at 72 is a
    // field the challenge lacks, which is why the nonce sits at payload byte 64 in the challenge
    // but at 96 here (104 less the 8 header bytes).
    QByteArray expected = FromHex("4b4f564100 65 00d8") + QByteArray(200, '\0');
    expected.replace(8, Realm.size(), Realm);
    expected.replace(72, 8, "operator");
    expected.replace(104, Nonce.size(), Nonce);
    expected.replace(136, 32, "dd1a618aa025125a2fd89547bfb08fe9"); // MD5(MD5(user:realm:secret):nonce)
    expected.replace(168, 3, "MD5");
    const QList<QByteArray> responses = unit.SentOfType(101);
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(Hex(responses[0]), Hex(expected));
}

TEST_F(SignInTest, ThePromptsAnswerDecidesWhatHappens)
{
    struct Row {
        quint8 Result;
        bool Remember;
        bool SignedIn;
        QByteArray Cached;
    };
    // Only a result of 1 signs in, and only a ticked Remember stores the password: the second row
    // signs in yet leaves the cache empty. The last row shows that an unexpected value such as 7
    // counts as a refusal.
    const Row rows[] = {
        { 1, true, true, "secret" },
        { 1, false, true, "" },
        { 0, true, false, "" },
        { 7, true, false, "" },
    };
    for (const Row& row : rows) {
        // Gives each row its own number in a failure, for example 71 for result 7 with Remember
        // ticked.
        SCOPED_TRACE(int(row.Result) * 10 + row.Remember);
        TSignInUnit u;
        u.Open("10.1.2.4");
        prompts.clear();
        messages.clear();
        u.OpenView(); // signs in first, no password cached
        ASSERT_EQ(prompts.size(), 1u);
        // Opening the prompt sends nothing; the challenge request waits for OK.
        EXPECT_TRUE(u.SentOfType(100).isEmpty());
        TFakePrompt& prompt = *prompts[0];
        prompt.Remember = row.Remember;
        prompt.Ok("secret");
        EXPECT_FALSE(u.SignInMenuEnabled());
        Deliver(u, Challenge());
        Deliver(u, Result(row.Result));

        EXPECT_EQ(u.Authenticated(), row.SignedIn);
        EXPECT_EQ(u.SignOutMenuEnabled(), row.SignedIn);
        EXPECT_EQ(u.SignInMenuEnabled(), !row.SignedIn);
        EXPECT_EQ(TUnitPasswordCache::Instance().Get("operator", u.SerialNumber()), row.Cached);
        EXPECT_EQ(prompt.Closed, row.SignedIn);
        EXPECT_EQ(u.WindowsOpened, row.SignedIn ? 1 : 0); // the view opens once signed in
        // A refusal keeps the prompt and makes it usable again, so the operator can retry in the
        // same one; the count of prompts below stays at 1.
        EXPECT_EQ(prompt.MadeUsable, row.SignedIn ? 0 : 1);
        EXPECT_EQ(messages, row.SignedIn ? QList<QByteArray>() : QList<QByteArray> { "Unit authentication failed." });
        EXPECT_EQ(prompts.size(), 1u);
        // The next row's unit has the same serial, and a password left in the cache would be used
        // in place of the prompt this test needs.
        TUnitPasswordCache::Instance().Remove("operator", u.SerialNumber());
    }
}

TEST_F(SignInTest, RetryTimerAsksAgainAt10And20SecondsAndGivesUpAt30)
{
    struct Row {
        bool Silent;
        QList<QByteArray> Messages;
        size_t Prompts;
    };
    // A sign-in the operator started reports the time-out and brings up a prompt; a silent one
    // ends without either.
    const Row rows[] = {
        { false, { TimedOutText }, 1 },
        { true, {}, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Silent);
        TSignInUnit u;
        u.Open("10.1.2.5");
        u.SetWatchdogEnabled(false); // the unit stays reachable meanwhile
        prompts.clear();
        messages.clear();
        CachePassword("secret");
        u.StartSignIn(false, row.Silent);
        Deliver(u, Challenge()); // an answered challenge does not stop the timer
        struct Step {
            quint64 Advance;
            int Requests;
            bool Waiting;
        };
        // The advances add up to 9999, 10000, 19999, 20000, 29999 and 30000 ms. The first request
        // goes out at 0, the second and third exactly at 10000 and 20000, and at 30000 the wait
        // ends with no fourth request. The step one millisecond before each mark catches a timer
        // that fires early.
        const Step steps[] = { { 9999, 1, true }, { 1, 2, true }, { 9999, 2, true }, { 1, 3, true },
            { 9999, 3, true }, { 1, 3, false } };
        for (const Step& step : steps) {
            clock.Advance(step.Advance);
            u.Tick();
            EXPECT_EQ(u.SentOfType(100).size(), step.Requests);
            EXPECT_EQ(u.SignInWaiting(), step.Waiting);
        }
        EXPECT_TRUE(u.SignInMenuEnabled());
        EXPECT_FALSE(u.Authenticated());
        EXPECT_EQ(messages, row.Messages);
        EXPECT_EQ(prompts.size(), row.Prompts);
        TUnitPasswordCache::Instance().Remove("operator", u.SerialNumber());
    }
}

TEST_F(SignInTest, EachWayOfStartingTakesTheCachedPasswordFirst)
{
    enum TStart { ByOpenView, ByMenu, ByFirstIdentity };
    struct Row {
        TStart Start;
        bool Cached;
        size_t Prompts;
        int Requests;
        int WindowsAfterAccept;
    };
    // Without a cached password the operator's two ways prompt, while the first identity does
    // nothing. With one, all three send a request at once and no prompt appears. Only a start by
    // OpenView opens a window after acceptance.
    const Row rows[] = {
        { ByOpenView, false, 1, 0, 0 },
        { ByOpenView, true, 0, 1, 1 },
        { ByMenu, false, 1, 0, 0 },
        { ByMenu, true, 0, 1, 0 },
        { ByFirstIdentity, false, 0, 0, 0 },
        { ByFirstIdentity, true, 0, 1, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.Start) * 10 + row.Cached);
        TSignInUnit u;
        u.Open("10.1.2.6");
        prompts.clear();
        if (row.Cached)
            CachePassword("secret");
        switch (row.Start) {
        case ByOpenView: u.OpenView(); break;
        case ByMenu: u.StartSignIn(false, false); break;
        case ByFirstIdentity: {
            // The identity payload is the serial number padded with zeros to 11 bytes; the eight
            // characters of M0000042 take three.
            QByteArray p = u.SerialNumber() + QByteArray(11 - u.SerialNumber().size(), '\0');
            Deliver(u, Frame(0, p, 11));
            break;
        }
        }
        EXPECT_EQ(prompts.size(), row.Prompts);
        EXPECT_EQ(u.SentOfType(100).size(), row.Requests);
        EXPECT_EQ(u.CachedUnitPassword(), row.Cached);
        if (row.Requests > 0) {
            Deliver(u, Challenge());
            Deliver(u, Result(1));
            EXPECT_TRUE(u.Authenticated());
        }
        EXPECT_EQ(u.WindowsOpened, row.WindowsAfterAccept);
        TUnitPasswordCache::Instance().Remove("operator", u.SerialNumber());
    }
}

TEST_F(SignInTest, RefusedCachedPasswordIsSilentOnceAndPromptsOnTheNextOpen)
{
    CachePassword("stale");
    QByteArray identity = unit.SerialNumber() + QByteArray(3, '\0');
    // The first identity starts a silent sign-in with the cached password, so its refusal shows
    // neither a message nor a prompt.
    Deliver(unit, Frame(0, identity, 11));
    UnitAnswers(0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(prompts.empty());

    unit.OpenView(); // the same cached password again
    // The count covers both attempts: one from the identity and one from OpenView.
    EXPECT_EQ(unit.SentOfType(100).size(), 2);
    UnitAnswers(0);
    ASSERT_EQ(prompts.size(), 1u);
    // The prompt starts with the refused password and Remember ticked, since both came from the
    // cache.
    EXPECT_EQ(prompts[0]->Password, "stale");
    EXPECT_TRUE(prompts[0]->Remember);
    EXPECT_EQ(unit.WindowsOpened, 0);

    // Signed in with "Remember this password" cleared: the old line stays.
    prompts[0]->Remember = false;
    prompts[0]->Ok("fresh");
    UnitAnswers(1);
    EXPECT_TRUE(unit.Authenticated());
    // The wish to open the view outlives the refusal: OpenView was called once, before the prompt,
    // and the window opens when the later password is accepted.
    EXPECT_EQ(unit.WindowsOpened, 1);
    EXPECT_EQ(Cached(), "stale");
}

// The popup's "Sign In..." and "Sign Out" follow the sign-in itself: both
// are off while a challenge waits, and a choice made from a menu that was
// open before the wait starts nothing new.
TEST_F(SignInTest, PopupItemsAreOffWhileTheChallengeWaitsAndThenFollowTheResult)
{
    enum TEnd { Accepted, Refused, TimedOut };
    struct Row {
        TEnd End;
        bool SignIn;
        bool SignOut;
    };
    const Row rows[] = { { Accepted, false, true }, { Refused, true, false }, { TimedOut, true, false } };
    const ScopedUserLevel level(utNormal);
    // Gives the enabled states in menu order, Sign In before Sign Out. Comparing with a list of
    // two also fails if either item is missing.
    auto items = [](TAbstractQelUnit& u) {
        QList<bool> enabled;
        for (const TUnitMenuItem& item : u.PopupMenuItems())
            if (item.Command == TUnitCommand::SignIn || item.Command == TUnitCommand::SignOut)
                enabled.append(item.Enabled);
        return enabled;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.End));
        TSignInUnit u;
        u.Open("10.1.2.8");
        u.SetWatchdogEnabled(false);
        prompts.clear();
        CachePassword("secret");
        EXPECT_EQ(items(u), (QList<bool> { true, false }));
        ScriptedHost host;
        RunCaption(u, "Sign In...", host);
        ASSERT_TRUE(u.SignInWaiting());
        EXPECT_EQ(items(u), (QList<bool> { false, false }));

        // Chosen again from a menu popped up before: the challenge is not restarted.
        const int before = ConsoleLinesContaining("already under way");
        clock.Advance(5000);
        RunCaption(u, "Sign In...", host);
        RunCaption(u, "Sign Out", host);
        // The second Sign In only writes a console line and sends no new request, and Sign Out
        // sends no message 102 during the wait.
        EXPECT_EQ(u.SentOfType(100).size(), 1);
        EXPECT_TRUE(u.SentOfType(102).isEmpty());
        EXPECT_EQ(ConsoleLinesContaining("already under way") - before, 1);
        // This makes 10000 ms since the first request, so the retry is due. Had the second choice
        // restarted the timer, the retry would come at 15000 and the count would still be 1.
        clock.Advance(5000);
        u.Tick();
        EXPECT_EQ(u.SentOfType(100).size(), 2) << "the retry keeps the first attempt's pace";
        EXPECT_EQ(items(u), (QList<bool> { false, false }));

        switch (row.End) {
        case Accepted:
        case Refused:
            Deliver(u, Challenge());
            Deliver(u, Result(row.End == Accepted ? 1 : 0));
            break;
        case TimedOut:
            // The clock already stands at 10000 ms of the wait. The first pass reaches 20000 and
            // the last retry, the second reaches 30000 and the time-out.
            for (int i = 0; i < 2; ++i) {
                clock.Advance(10000);
                u.Tick();
            }
            break;
        }
        EXPECT_FALSE(u.SignInWaiting());
        EXPECT_EQ(items(u), (QList<bool> { row.SignIn, row.SignOut }));
        EXPECT_TRUE(host.Boxes.empty());
        TUnitPasswordCache::Instance().Remove("operator", u.SerialNumber());
    }
}

TEST_F(SignInTest, SignOutSendsAndForgetsTheCachedPassword)
{
    CachePassword("secret");
    unit.StartSignIn(false, false);
    UnitAnswers(1);
    ASSERT_TRUE(unit.Authenticated());
    unit.SignOut();
    // The sign-out is a bare header: type 0x66 is 102 and the length is zero.
    EXPECT_EQ(unit.SentOfType(102), (QList<QByteArray> { FromHex("4b4f564100 66 0000") }));
    EXPECT_FALSE(unit.Authenticated());
    EXPECT_TRUE(unit.SignInMenuEnabled());
    EXPECT_FALSE(unit.SignOutMenuEnabled());
    // Signing out also drops the stored password, so the next sign-in has to ask for one.
    EXPECT_EQ(Cached(), "");
}

TEST_F(SignInTest, UnitEndingTheSignInClosesTheView)
{
    unit.SignIn("secret");
    UnitAnswers(1);
    // Message 104 comes from the unit, so the sign-in ends here without any action by the
    // operator.
    Deliver(unit, Frame(104));
    EXPECT_FALSE(unit.Authenticated());
    EXPECT_TRUE(unit.SignInMenuEnabled());
    EXPECT_EQ(unit.ViewCloses, 1);
}

TEST_F(SignInTest, ChallengeOrResultNobodyAskedForIsIgnored)
{
    const int before = ConsoleLinesContaining("while no sign-in was waiting");
    Deliver(unit, Challenge());
    Deliver(unit, Result(1));
    EXPECT_TRUE(unit.SentOfType(101).isEmpty()); // no digest of the password handed out
    EXPECT_FALSE(unit.Authenticated());
    // One line for the challenge and one for the result. The count is a difference because earlier
    // tests may have written the same text.
    EXPECT_EQ(ConsoleLinesContaining("while no sign-in was waiting") - before, 2);
}

TEST_F(SignInTest, PromptOfAFreedUnitIsToldAndNotCalledBack)
{
    auto u = std::make_unique<TSignInUnit>();
    u->Open("10.1.2.7");
    u->OpenView();
    ASSERT_EQ(prompts.size(), 1u);
    // The prompt outlives its unit here. If the unit did not call UnitGone while being destroyed,
    // the prompt's destructor would later call SignInPromptClosed on freed memory.
    u.reset();
    EXPECT_EQ(prompts[0]->Unit, nullptr);
}

// An emulated Kova rack signs the operator in over the loopback, through
// the local computer node's emulator port, with its password setting.
TEST_F(SignInTest, EmulatedRackAcceptsOnlyItsPassword)
{
    WriteRegistryString(QStringLiteral("Kova"), QStringLiteral("EmulatedUnitPassword"), QStringLiteral("rack pass"));
    struct Row {
        QByteArray Password;
        bool SignedIn;
    };
    const Row rows[] = { { "rack pass", true }, { "quiltmob", false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Password.constData());
        TAbstractQelUnit* kova = session.UnitFactory()->CreateUnit(utKova);
        ASSERT_NE(kova, nullptr);
        kova->AttachToComputer(session.ComputerFactory()->GetComputer(), true);
        kova->SetIPAddress("127.0.0.5");
        kova->SetSerialNumber("Emulated Kova");
        kova->SetActive(true);
        kova->SignIn(row.Password);
        // The answers arrive as real datagrams, so events must be processed until the wait ends.
        // It ends on a refusal too, which is why the result is checked separately.
        ASSERT_TRUE(ProcessUntil([&] { return !kova->SignInWaiting(); }));
        EXPECT_EQ(kova->Authenticated(), row.SignedIn);
        // Removed through the factory that made it, before the next row sets up another rack with
        // the same address and serial number.
        session.UnitFactory()->DeleteUnit(kova);
    }
}

} // namespace
