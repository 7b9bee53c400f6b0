// The rules of the SIP settings window, the dialler and the call list that
// need no window.
#include "sip/Sip_Window_Rules.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

namespace {

// Checks rules that take plain values and return texts, flags, lists or refusals, so no window is
// created. Most tests walk a table of cases and print a case value on failure. The dialler tests
// follow its use: checks before opening, the starting audio card, the buttons, the lock-out after
// a command and the list of destinations. The settings tests spoil a valid input and expect the
// refusal's text and page, then convert route texts to numbers and back. Callbacks stand in for
// questions and card lookups, and a manual clock for time.
TEST(SipStatusLine, StateErrorAndAttempt)
{
    const struct {
        int State, Error, Attempt;
        const char* Text;
    } cases[] = {
        { 0, 0, 0, "Status: Disconnected" },
        { 2, 6, 3, "Status: Trying (Error, Call timed out) (attempt 3)" },
        { 3, 0, 1, "Status: Connected" },
        { 3, 0, 2, "Status: Connected (attempt 2)" },
        { 4, 13, 1, "Status: Busy (Error, Peer Is Busy)" },
        { 1, 19, 0, "Status: Ringing (Error, Connection Lost)" },
        // A state the table does not know leaves its text empty; an error
        // code is named by its number.
        { 9, 0, 0, "Status: " },
        { 0, 42, 0, "Status: Disconnected (Error, Unknown SIP error 42)" },
    };
    // Error 0 adds no error part, and the attempt is shown only from the second on: attempt 1
    // gives plain "Connected", attempt 2 adds "(attempt 2)".
    for (const auto& c : cases)
        EXPECT_EQ(SipCallStatusText(c.State, c.Error, c.Attempt), QString::fromLatin1(c.Text)) << c.Text;
    // 19 is the last code here with its own text; 20, 255 and the negative code fall back to the
    // number.
    for (auto [code, text] : { std::pair { 19, "Connection Lost" }, { 20, "Unknown SIP error 20" },
             { 255, "Unknown SIP error 255" }, { -1, "Unknown SIP error -1" } })
        EXPECT_EQ(SipErrorDescription(code), text);
}

TEST(SipDialerRules, PreChecksRunInOrderAndStopAtTheFirstRefusal)
{
    // Every check fails; each answer decides whether the next one is asked.
    const struct {
        int YesAnswers; // questions answered Yes (settings closed with OK) before a No
        // A refusal is itself a question, so two Yes answers followed by a No make three
        // questions; five Yes answers use up all the checks.
        int Questions;
        bool Usable;
    } cases[] = { { 0, 1, false }, { 2, 3, false }, { 5, 5, true } };
    for (const auto& c : cases) {
        QStringList asked;
        // The check callback keeps returning false even after a Yes, yet the last case ends
        // usable: the answer decides, and a failed check is not repeated.
        const bool usable = RunSipPreChecks([](TSipPreCheck) { return false; },
            [&](const QString& q) {
                asked.append(q);
                // The question is appended first, so the size includes it: with YesAnswers 2,
                // sizes 1 and 2 answer Yes and size 3 answers No.
                return asked.size() <= c.YesAnswers;
            });
        EXPECT_EQ(usable, c.Usable);
        // Stops the test on a wrong count, because the loop below uses the number of questions as
        // an index into SipPreChecks.
        ASSERT_EQ(asked.size(), c.Questions);
        for (int i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i], QString::fromLatin1(SipPreChecks[i].Question));
    }
    EXPECT_EQ(QString::fromLatin1(SipPreChecks[0].Question),
        "The SIP server has not been configured. This must be completed before using the SIP dialer. Would you like "
        "to configure it now?");
}

TEST(SipDialerRules, AChecksIsAskedOnlyWhenItsTurnComes)
{
    // Configuring the server in the settings window also fills the address
    // book: the book's check then passes without a question.
    bool serverSet = false;
    QList<TSipPreCheck> looked;
    QStringList asked;
    const bool usable = RunSipPreChecks(
        [&](TSipPreCheck check) {
            looked.append(check);
            // Server and AddressBook both depend on the flag; the other checks pass from the
            // start.
            return check == TSipPreCheck::Server || check == TSipPreCheck::AddressBook ? serverSet : true;
        },
        [&](const QString& q) {
            asked.append(q);
            // The flag changes while the first question is being answered. Had all checks been
            // evaluated beforehand, the address book would have failed too and caused a second
            // question.
            serverSet = true;
            return true;
        });
    EXPECT_TRUE(usable);
    EXPECT_EQ(asked.size(), 1);
    // Server appears once: after a Yes the run moves on to the next check without looking at it
    // again.
    EXPECT_EQ(looked, (QList<TSipPreCheck> { TSipPreCheck::Server, TSipPreCheck::AddressBook, TSipPreCheck::LocalUser,
                          TSipPreCheck::Route, TSipPreCheck::AlgorithmPreferences }));
}

TEST(SipDialerRules, StartAudioCardSearchesForATransportCard)
{
    const struct {
        int Requested;
        // The audio cards for which the lookup below finds a transport card.
        QList<int> WithTransport;
        // The requested card is kept if it has a transport card: 4 with { 2, 4 } stays 4.
        // Otherwise a card that has one is chosen, so 1 with { 3, 5 } gives 3, and 0 means that
        // none was found.
        int Start;
    } cases[] = { { 1, { 1, 3 }, 1 }, { 1, { 3, 5 }, 3 }, { 4, { 2, 4 }, 4 }, { 2, {}, 0 }, { 6, { 6 }, 6 } };
    for (const auto& c : cases) {
        // A lookup result of -1 means no transport card for this audio card.
        auto slot = [&](int audio) { return c.WithTransport.contains(audio) ? 8 : -1; };
        EXPECT_EQ(SipDialerStartAudioCard(c.Requested, slot), c.Start) << c.Requested;
    }
}

TEST(SipDialerRules, ButtonStates)
{
    const struct {
        int State;
        // Free is false while a command is being sent or the lock-out runs; May is false for a
        // read-only user.
        bool LineActive, Free, May;
        // Destinations follows the state and not the permissions: it stays enabled in state 0 even
        // when Free or May is false, and is off in states 1, 3 and 4.
        TSipDialerButtons Buttons; // Dial, HangUp, Listen, Destinations
    } cases[] = {
        { 0, false, true, true, { true, false, true, true } },
        { 3, true, true, true, { false, true, false, false } },
        { 1, false, true, true, { false, true, true, false } },
        { 4, true, true, true, { false, true, false, false } },
        // A command being sent or the lock-out: nothing can be pressed.
        { 0, false, false, true, { false, false, false, true } },
        { 3, true, false, true, { false, false, false, false } },
        // A read-only user looks only.
        { 0, false, true, false, { false, false, false, true } },
        { 3, true, true, false, { false, false, false, false } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SipDialerButtonStates(c.State, c.LineActive, c.Free, c.May), c.Buttons)
            << c.State << c.LineActive << c.Free << c.May;
}

TEST(SipDialerRules, LockoutLastsFiveSecondsOnTheTickSource)
{
    // Has to exist before the lock-out starts, so that start and later readings use the same
    // clock; time then moves only through Advance.
    platform::ScopedManualClock clock;
    TSipButtonLockout lockout;
    EXPECT_FALSE(lockout.Running());
    lockout.Start();
    clock.Advance(4999);
    EXPECT_TRUE(lockout.Running());
    // This brings the total to exactly 5000 ms, at which the lock-out is already over; at 4999 it
    // was still running.
    clock.Advance(1);
    EXPECT_FALSE(lockout.Running());
    // Once off it stays off, and a new command starts it again.
    EXPECT_FALSE(lockout.Running());
    lockout.Start();
    EXPECT_TRUE(lockout.Running());
    // Stop ends the lock-out at once, with no time passing on the clock.
    lockout.Stop();
    EXPECT_FALSE(lockout.Running());
}

TEST(SipDialerRules, DestinationsLeaveOutEmptyAndPlaceholderEntries)
{
    const QByteArray placeholder = "sip:default_sip_user@unset.invalid";
    const QList<QByteArray> book = { "sip:a@x.y", "", placeholder, "sip:b@x.y", "", "sip:c@x.y" };
    const QList<TSipDestination> list = SipDestinations(book, placeholder);
    // Indexes 1, 2 and 4 are dropped, but the remaining entries keep their address book index (0,
    // 3, 5) rather than being renumbered.
    EXPECT_EQ(list, (QList<TSipDestination> { { "sip:a@x.y", 0 }, { "sip:b@x.y", 3 }, { "sip:c@x.y", 5 } }));
    // Turns a book index into a list row: index 3 is in row 1, while index 2 held the placeholder
    // and so has no row.
    EXPECT_EQ(SipDestinationPosition(list, 3), 1);
    EXPECT_EQ(SipDestinationPosition(list, 2), -1);
}

// A settings set that passes every check; each case spoils one part.
TSipSettingsInput ValidSettings()
{
    TSipSettingsInput in;
    in.ServerAddress = "sip:registrar.example.net";
    in.LocalUserAddress = "sip:studio1@example.net";
    // Leaves room for the cases that write to index 249. The entries stay empty, and empty entries
    // pass the check.
    in.AddressBookTexts = QList<QByteArray>(253);
    in.AddressBookTexts[0] = "sip:remote@example.net";
    // The last book index to be checked, itself included.
    in.HighestBookIndex = 13;
    in.PreferencesEmpty = false;
    // Both ends sit on the limits of the allowed range, so a start of 5068 or an end of 5134 is
    // enough to be refused.
    in.RtpFrom = 5070;
    in.RtpTo = 5133;
    // The server and local user placeholders count as not filled in and are refused, unlike the
    // address book's.
    in.ServerPlaceholder = "sip:unset.invalid";
    in.BookPlaceholder = "sip:default_sip_user@unset.invalid";
    in.LocalUserPlaceholder = "sip:default_local_sip_user@unset.invalid";
    return in;
}

TEST(SipSettingsRules, ChecksInOrderWithTheirTextsAndPages)
{
    using P = TSipSettingsPage;
    const struct {
        std::function<void(TSipSettingsInput&)> Spoil;
        const char* Text;
        // The page that the refusal points to. Port range refusals carry a text but the page None,
        // the same page as an accepted set, so only the text tells the two apart.
        TSipSettingsPage Page;
    } cases[] = {
        { [](TSipSettingsInput&) {}, "", P::None },
        { [](TSipSettingsInput& in) { in.ServerAddress.clear(); },
            "Please enter the SIP server address, or enable SIP peer-to-peer mode", P::Sip },
        { [](TSipSettingsInput& in) { in.ServerAddress = in.ServerPlaceholder; },
            "Please enter the SIP server address, or enable SIP peer-to-peer mode", P::Sip },
        { [](TSipSettingsInput& in) { in.ServerAddress = "registrar"; }, "SIP Server Address is invalid", P::Sip },
        { [](TSipSettingsInput& in) { in.LocalUserAddress = in.LocalUserPlaceholder; },
            "Please enter valid local SIP user address", P::Sip },
        { [](TSipSettingsInput& in) { in.LocalUserAddress = "studio1"; }, "Please enter valid local SIP user address",
            P::Sip },
        { [](TSipSettingsInput& in) { in.AddressBookTexts[7] = "bad entry"; },
            "SIP address book entry 7 is invalid. Please fix the error before continuing.", P::AddressBook },
        { [](TSipSettingsInput& in) { in.PreferencesEmpty = true; }, "Please configure algorithm preferences",
            P::Audio },
        { [](TSipSettingsInput& in) { in.RtpTo = 5134; }, "RTP Port Range must be between 5070 and 5133", P::None },
        { [](TSipSettingsInput& in) { in.RtpFrom = 5068; }, "RTP Port Range must be between 5070 and 5133",
            P::None },
        { [](TSipSettingsInput& in) { in.RtpTo = 5070; in.RtpFrom = 5070; },
            "RTP port end range must be greater than the start range and cannot be identical", P::None },
        // The first failing check wins: server before book before preferences.
        { [](TSipSettingsInput& in) {
             in.ServerAddress.clear();
             in.AddressBookTexts[1] = "x";
             in.PreferencesEmpty = true;
         },
            "Please enter the SIP server address, or enable SIP peer-to-peer mode", P::Sip },
        { [](TSipSettingsInput& in) {
             in.AddressBookTexts[2] = "x";
             in.AddressBookTexts[1] = "y";
             // Entries 1 and 2 and the port range are all bad here; the lowest bad entry is
             // reported, ahead of the ports.
             in.RtpTo = 1;
         },
            "SIP address book entry 1 is invalid. Please fix the error before continuing.", P::AddressBook },
        // The placeholder entry is accepted; entries past the highest checked index are not looked at.
        { [](TSipSettingsInput& in) { in.AddressBookTexts[3] = in.BookPlaceholder; }, "", P::None },
        { [](TSipSettingsInput& in) { in.AddressBookTexts[14] = "bad"; }, "", P::None },
        { [](TSipSettingsInput& in) {
             // With the highest index raised to 249, entry 249 itself is checked.
             in.HighestBookIndex = 249;
             in.AddressBookTexts[249] = "bad";
         },
            "SIP address book entry 249 is invalid. Please fix the error before continuing.", P::AddressBook },
        // Peer-to-peer: no server needed, and the users are checked in peer-to-peer form.
        { [](TSipSettingsInput& in) {
             // The user and the book entry now have numeric IP addresses as hosts, the form this
             // mode accepts.
             in.PeerToPeer = true;
             in.ServerAddress.clear();
             in.LocalUserAddress = "sip:studio1@192.168.10.20";
             in.AddressBookTexts[0] = "sip:remote@192.168.10.21";
         },
            "", P::None },
        { [](TSipSettingsInput& in) {
             // The local user keeps its host name example.net, valid with a server but refused in
             // peer-to-peer mode.
             in.PeerToPeer = true;
             in.ServerAddress.clear();
         },
            "Please enter valid local SIP user address", P::Sip },
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid set, so one spoiled part cannot affect the next
        // case.
        TSipSettingsInput in = ValidSettings();
        c.Spoil(in);
        const TSipSettingsRefusal refusal = CheckSipSettings(in);
        EXPECT_EQ(refusal.Text.toStdString(), c.Text);
        EXPECT_EQ(refusal.Page, c.Page) << c.Text;
    }
    // The address book the checks walk, per model.
    const struct {
        TQelUnitType Type;
        int Highest;
        // Does not follow from Highest: utZentharNG walks up to 249 as utCassedo does, yet is not
        // single-entry.
        bool SingleEntry;
    } books[] = {
        { utKova, 13, false }, { utZenthar, 13, false }, { utTallisar, 249, true }, { utCassedo, 249, true },
        { utPellaro, 249, true }, { utMivane, 249, true }, { utZentharNG, 249, false }, { utBraidcaster, 249, false },
    };
    for (const auto& b : books) {
        EXPECT_EQ(SipHighestCheckedBookIndex(b.Type), b.Highest) << int(b.Type);
        EXPECT_EQ(SipSingleEntryAddressBook(b.Type), b.SingleEntry) << int(b.Type);
    }
}

TEST(SipSettingsRules, RouteTextsParse)
{
    const struct {
        // The order is TTL, latency, QoS, packet size, port, in the texts as in the values.
        TSipRouteTexts Texts;
        TSipRouteValues Values;
    } cases[] = {
        { { "63", "Auto", "0", "Auto", "Auto" }, { 63, 0, 0, 0, 0 } },
        { { "64", "45", "46", "512", "5004" }, { 64, 45, 46, 512, 5004 } },
        { { "ttl", "abc", "7", "big", "any" }, { 63, 50, 7, 0, 0 } },
        { { " 32 ", "", "63", "", "" }, { 32, 50, 63, 0, 0 } },
        // A QoS that is not a number is saved as 63.
        { { "64", "45", "abc", "512", "Auto" }, { 64, 45, 63, 512, 0 } },
        { { "64", "45", "", "512", "Auto" }, { 64, 45, 63, 512, 0 } },
        { { "64", "45", "Auto", "512", "Auto" }, { 64, 45, 63, 512, 0 } },
        { { "64", "45", "4x", "512", "Auto" }, { 64, 45, 63, 512, 0 } },
    };
    // Each field has its own fallback for unreadable text: TTL 63, latency 50, QoS 63, packet size
    // and port 0. "Auto" for latency is a real choice and gives 0, not 50, and blanks around a
    // number are ignored.
    for (const auto& c : cases)
        EXPECT_EQ(ParseSipRouteTexts(c.Texts), c.Values) << c.Texts.Latency.toStdString() << c.Texts.Qos.toStdString();
    // Shown back: 0 is "Auto" for latency, packet size and port.
    const TSipRouteTexts shown = SipRouteTexts({ 63, 0, 0, 0, 0 });
    EXPECT_EQ(QStringList({ shown.Ttl, shown.Latency, shown.Qos, shown.PacketSize, shown.IpPort }),
        QStringList({ "63", "Auto", "0", "Auto", "Auto" }));
}

TEST(SipSettingsRules, RouteListsByModel)
{
    const TSipRouteLists kova = SipRouteLists(utKova);
    // This model offers no fixed ports, whereas the three models in the loop below list even ports
    // from 5000 to 5020 and no "Auto".
    EXPECT_EQ(kova.IpPort, QStringList { "Auto" });
    EXPECT_EQ(kova.Latency.size(), 19);
    EXPECT_EQ(kova.PacketSize.last(), "1480");
    EXPECT_EQ(kova.Qos.size(), 64);
    EXPECT_EQ(kova.Qos.last(), "63");
    for (TQelUnitType type : { utZenthar, utTallisar, utCassedo }) {
        const TSipRouteLists lists = SipRouteLists(type);
        EXPECT_EQ(lists.IpPort, QStringList({ "5000", "5002", "5004", "5006", "5008", "5010", "5012", "5014", "5016",
                                    "5018", "5020" }));
        EXPECT_EQ(lists.PacketSize.last(), "1280");
        EXPECT_EQ(lists.Latency.mid(0, 3), QStringList({ "Auto", "20", "25" }));
    }
    EXPECT_EQ(SipRouteLists(utPellaro).IpPort, QStringList { "Auto" });
}

} // namespace
