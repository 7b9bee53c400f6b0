// The unit frame on the wire: golden bytes of every base message, the
// in-band wrapper and the emulator prefix, and the receive entry's checks.
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Checks the bytes a unit sends and how it treats the bytes it receives. A frame has five fixed
// bytes, the message type at byte 5, a two-byte word at bytes 6 and 7, and the payload from byte
// 8. The sending tests call a request method on a test unit and compare what lands in its Sent
// list with bytes written out by hand. The receiving tests hand finished frames to Deliver and
// look at the unit's state, the beeps and the console lines. Time comes from a manual clock, so
// deadlines are exact.
struct GoldenCase {
    const char* Name;
    std::function<void(TTestUnit&)> Send;
    const char* Hex;
};

// The clock starts at 50000 and moves only when a test advances it; the absolute times expected
// below are counted from there. The sinks catch beeps and event records.
class FrameTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock { 50000 };
    SinkRecorder sinks;
};

TEST_F(FrameTest, BaseMessagesGoldenBytes)
{
    // 200 different byte values, so a lost, repeated or swapped byte in the copied body would
    // show.
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body.append(char(i));
    const std::vector<GoldenCase> cases = {
        { "RequestIdentity", [](TTestUnit& u) { u.RequestIdentity(); }, "4b4f564100 00 0000" },
        { "RequestTime", [](TTestUnit& u) { u.RequestTime(); }, "4b4f564100 01 0000" },
        { "RequestStatus", [](TTestUnit& u) { u.RequestStatus(false); }, "4b4f564100 02 0000" },
        { "RequestSlotConfiguration", [](TTestUnit& u) { u.RequestSlotConfiguration(5); }, "4b4f564100 03 0000 05" },
        { "SendTime",
            [](TTestUnit& u) {
                // The payload runs from seconds to years: 1e = 30 s, 2d = 45 min, 0d = 13 h, then
                // 01, then 0f = day 15, 03 = March and 18 = 24, the years since 2000.
                u.SetKovaTime(QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)));
                u.SendTime();
            },
            "4b4f564100 04 0008 1e 2d 0d 01 0f 03 18" },
        { "Reboot", [](TTestUnit& u) { u.Reboot(); }, "4b4f564100 06 0100 09" },
        { "RequestInBandResponses", [](TTestUnit& u) { u.RequestInBandResponses(); }, "4b4f564100 10 0000" },
        { "ForceCardType", [](TTestUnit& u) { u.ForceCardType(3, 7); }, "4b4f564100 17 0200 03 07" },
        { "RequestConnectionState", [](TTestUnit& u) { u.RequestConnectionState(); }, "4b4f564100 2a 0000" },
        { "RequestAlarmBits", [](TTestUnit& u) { u.RequestAlarmBits(4); }, "4b4f564100 2c 0100 04" },
        { "IdentifyUnit", [](TTestUnit& u) { u.IdentifyUnit(); }, "4b4f564100 2e 0100 09" },
        { "RequestSipStatistics", [](TTestUnit& u) { u.RequestSipStatistics(2); }, "4b4f564100 3c 0100 02" },
        { "EraseUnit", [](TTestUnit& u) { u.EraseUnit(); }, "4b4f564100 51 0100 09" },
        { "EraseMcu", [](TTestUnit& u) { u.EraseMcu(); }, "4b4f564100 53 0100 09" },
        { "RequestAuthChallenge", [](TTestUnit& u) { u.RequestAuthChallenge(); }, "4b4f564100 64 0000" },
        { "SendSignOut", [](TTestUnit& u) { u.SendSignOut(); }, "4b4f564100 66 0000" },
    };
    for (const auto& c : cases) {
        // A new unit for each case keeps its Sent list down to the one frame under test.
        TTestUnit unit;
        unit.Open("10.0.0.5");
        c.Send(unit);
        ASSERT_EQ(unit.Sent.size(), 1u) << c.Name;
        // Both sides go through Hex, so the spaces in the table do not count and a mismatch prints
        // readably.
        EXPECT_EQ(Hex(unit.Sent[0].Bytes), Hex(FromHex(c.Hex))) << c.Name;
        EXPECT_EQ(unit.Sent[0].Host, "10.0.0.5") << c.Name;
        EXPECT_EQ(unit.Sent[0].Port, 7777) << c.Name;
    }

    TTestUnit unit;
    unit.Open("10.0.0.5");
    // Kept out of the table because the body is a parameter: 8 header bytes + 200 body bytes =
    // 208, with the body copied unchanged.
    unit.SendAuthResponse(body);
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Bytes.size(), 208);
    EXPECT_EQ(Hex(unit.Sent[0].Bytes.left(8)), Hex(FromHex("4b4f564100 65 00d8")));
    EXPECT_EQ(unit.Sent[0].Bytes.mid(8), body);
}

TEST_F(FrameTest, EveryLayoutEncodesToItsLength)
{
    int count = 0;
    const TMessageLayout* const* all = UnitMessages::AllLayouts(count);
    // Every layout is offered 16 values, however few fields it has, so surplus values have to be
    // ignored. Zero fits a field of any width.
    const quint32 zeros[16] = {};
    for (int i = 0; i < count; ++i) {
        char out[256];
        EXPECT_EQ(EncodeMessage(*all[i], zeros, 16, out, sizeof out), all[i]->Length) << all[i]->Name;
        EXPECT_TRUE(HasFrameMagic(out, 8)) << all[i]->Name;
        // The cast is needed because char may be signed, which would turn types above 127
        // negative.
        EXPECT_EQ(quint8(out[5]), all[i]->Type) << all[i]->Name;
    }
    // A value that does not fit its field is refused, not truncated.
    char out[16];
    // The field is one byte wide and holds at most 255, so 300 is refused with -1. Too few values,
    // as in the next call, give -1 as well.
    const quint32 big[] = { 300 };
    EXPECT_EQ(EncodeMessage(UnitMessages::RequestAlarmBits, big, 1, out, sizeof out), -1);
    EXPECT_EQ(EncodeMessage(UnitMessages::RequestAlarmBits, nullptr, 0, out, sizeof out), -1);
}

TEST_F(FrameTest, SendTimeOutsideItsYearsSendsNothing)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // The year travels in one byte as an offset from 2000, so 2000 to 2255 can be sent. 1999 and
    // 2256 lie just outside.
    for (int year : { 1999, 2256 }) {
        unit.SetKovaTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
        unit.SendTime();
    }
    EXPECT_TRUE(unit.Sent.empty());
    unit.SetKovaTime(QDateTime(QDate(2255, 12, 31), QTime(23, 59, 59)));
    unit.SendTime();
    ASSERT_EQ(unit.Sent.size(), 1u);
    // Byte 14 is the seventh payload byte, the year: 2255 - 2000 = 255, the largest value that
    // fits.
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[14]), 255);
}

TEST_F(FrameTest, EmulatedUnitFramesCarryTheAddressPrefix)
{
    TTestUnit unit;
    unit.Open("127.0.0.5");
    unit.RequestStatus(false);
    ASSERT_EQ(unit.Sent.size(), 1u);
    // In front of the plain frame stand a length byte, 9, and the nine characters of the address.
    // The length is a literal of its own because a hex escape would otherwise swallow the digits
    // that follow it.
    EXPECT_EQ(Hex(unit.Sent[0].Bytes), Hex(QByteArray("\x09") + "127.0.0.5" + FromHex("4b4f564100 02 0000")));
    EXPECT_EQ(unit.Sent[0].Host, "127.0.0.5");
    EXPECT_EQ(unit.Sent[0].Port, 7777);
}

// The chain is master, child, grandchild, and both lower units name the top unit as their master.
// Their own clients are open, which shows that frames take the master's route by choice and not
// for want of a socket.
TEST_F(FrameTest, InBandChildIsWrappedOnceByItsTopMaster)
{
    TTestUnit master;
    master.Open("10.0.0.5");
    TTestUnit child;
    child.Open("10.0.0.6");
    child.SetIsInBandChild(true);
    child.SetInBandSerialNumber(0x01020304);
    child.SetMasterIPQelUnit(&master);
    child.SetParentQelUnit(&master);
    TTestUnit grandchild;
    grandchild.Open("10.0.0.7");
    grandchild.SetIsInBandChild(true);
    grandchild.SetInBandSerialNumber(0xA0B0C0D0);
    grandchild.SetMasterIPQelUnit(&master);
    grandchild.SetParentQelUnit(&child);

    // The wrapper is a type 0f frame whose payload is the child's serial number followed by the
    // whole inner frame. Its word counts both: 4 + 9 = 13 = 0x0d, and the total is 8 + 4 + 9 = 21
    // bytes.
    child.RequestSlotConfiguration(1); // a 9-byte inner frame
    ASSERT_EQ(master.Sent.size(), 1u);
    EXPECT_TRUE(child.Sent.empty());
    EXPECT_EQ(Hex(master.Sent[0].Bytes), Hex(FromHex("4b4f564100 0f 000d 01020304 4b4f564100 03 0000 01")));
    EXPECT_EQ(master.Sent[0].Bytes.size(), 21);

    // Only one wrapper appears, with the grandchild's own serial number; the child in between adds
    // nothing. The word is 4 + 8 = 12 = 0x0c.
    grandchild.RequestIdentity();
    ASSERT_EQ(master.Sent.size(), 2u);
    EXPECT_EQ(Hex(master.Sent[1].Bytes), Hex(FromHex("4b4f564100 0f 000c a0b0c0d0 4b4f564100 00 0000")));

    // A child without a master sends nothing.
    child.SetMasterIPQelUnit(nullptr);
    child.RequestIdentity();
    EXPECT_EQ(master.Sent.size(), 2u);
}

TEST_F(FrameTest, InnerFrameLongerThanTheForwardingBufferIsRefused)
{
    TTestUnit master;
    master.Open("10.0.0.5");
    TTestUnit child;
    child.Open("10.0.0.6");
    child.SetIsInBandChild(true);
    child.SetMasterIPQelUnit(&master);
    // Console lines pile up during the run, so the tests compare with the count taken beforehand
    // and not with a fixed number.
    const int before = ConsoleLinesContaining("longer than the forwarding buffer");
    // Frame adds 8 header bytes, so the inner frame is exactly 1524 long. With the wrapper's 8 + 4
    // bytes that makes 1536, the largest that is still forwarded.
    QByteArray inner = Frame(3, QByteArray(1524 - 8, 'x'));
    child.SendPacket(inner.constData(), int(inner.size()));
    ASSERT_EQ(master.Sent.size(), 1u);
    EXPECT_EQ(master.Sent[0].Bytes.size(), 1536);
    // One byte more, 1525, and the frame is dropped whole with a console line; nothing is cut off
    // and sent.
    inner.append('y');
    child.SendPacket(inner.constData(), int(inner.size()));
    EXPECT_EQ(master.Sent.size(), 1u);
    EXPECT_EQ(ConsoleLinesContaining("longer than the forwarding buffer"), before + 1);
}

TEST_F(FrameTest, ClosedClientSendsNothingButStillRecordsThePollTick)
{
    TTestUnit unit;
    unit.SetIPAddress("10.0.0.5"); // client exists, not open
    // With true the tick is recorded although nothing can be sent. The two calls after it record
    // none, so the list holds one entry.
    unit.RequestStatus(true);
    unit.RequestIdentity();
    unit.Reboot();
    EXPECT_TRUE(unit.Sent.empty());
    ASSERT_EQ(unit.PollTicks().size(), 1);
    EXPECT_EQ(unit.PollTicks().first(), 50000u);
    // Twelve more polls, at 51000 to 62000, make 13 in all. The list keeps the latest ten, so
    // 50000, 51000 and 52000 drop out and 53000 comes first.
    for (int i = 0; i < 12; ++i) {
        clock.Advance(1000);
        unit.RequestStatus(true);
    }
    EXPECT_EQ(unit.PollTicks().size(), 10);
    EXPECT_EQ(unit.PollTicks().first(), 53000u);
}

TEST_F(FrameTest, CommandsThatRestartTheUnitDropTheSignIn)
{
    const std::vector<std::function<void(TTestUnit&)>> commands = {
        [](TTestUnit& u) { u.Reboot(); }, [](TTestUnit& u) { u.IdentifyUnit(); },
        [](TTestUnit& u) { u.EraseUnit(); }, [](TTestUnit& u) { u.EraseMcu(); },
        [](TTestUnit& u) { u.ForceCardType(1, 2); },
    };
    for (const auto& command : commands) {
        TTestUnit unit;
        unit.Open("10.0.0.5");
        // Sign-in is dropped only for units that require it; the unit at the end of the test
        // leaves this flag alone and stays signed in.
        unit.NeedsAuth = true;
        unit.SetAuthenticated(true);
        command(unit);
        EXPECT_FALSE(unit.Authenticated());
        // The menu has to follow the state: signing in becomes possible again and signing out does
        // not.
        EXPECT_TRUE(unit.SignInMenuEnabled());
        EXPECT_FALSE(unit.SignOutMenuEnabled());
    }
    TTestUnit plain;
    plain.Open("10.0.0.5");
    plain.SetAuthenticated(true);
    plain.Reboot();
    EXPECT_TRUE(plain.Authenticated()); // no sign-in required: kept
}

TEST_F(FrameTest, FailedSendMarksTheConnectionFailed)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // The client is open but its sends report failure, which is a different path from the closed
    // client above.
    unit.FailSends = true;
    const int before = ConsoleLinesContaining("Major Connection Fault (10.0.0.5) - Destination unreachable.");
    unit.RequestIdentity();
    EXPECT_EQ(unit.ConnectionState(), 2);
    EXPECT_EQ(unit.Status(), "Connection Failed");
    EXPECT_EQ(unit.GetAlarmState(), 4);
    EXPECT_TRUE(sinks.Records.empty()); // the first failure writes no record
    // State and console line come with the first failure, the event record only with the second.
    // Hence one record but two console lines at the end.
    unit.RequestIdentity();
    ASSERT_EQ(sinks.Records.size(), 1u);
    const TUnitEventRecord& r = sinks.Records[0];
    EXPECT_EQ(r.AlarmType, 33);
    // The record is filed under the local machine and its address; the unit that could not be
    // reached appears in Source.
    EXPECT_EQ(r.UnitName, "Local Machine");
    EXPECT_EQ(r.IPAddress, "127.0.0.1");
    EXPECT_EQ(r.Source, "10.0.0.5 CODEC");
    EXPECT_EQ(r.LogCategory, 3);
    EXPECT_EQ(r.LogCode, -1);
    EXPECT_EQ(r.Description, "IP Addressing Error");
    // The details are kept to 255 characters at most, so the test compares only how the text
    // begins.
    EXPECT_LE(r.Details.size(), 255);
    EXPECT_TRUE(r.Details.startsWith("During an attempt scan for an Kova unit using the IP Address \"10.0.0.5\""));
    EXPECT_EQ(ConsoleLinesContaining("Major Connection Fault (10.0.0.5) - Destination unreachable."), before + 2);
}

TEST_F(FrameTest, EmulatorEntryAnswersTheIdentity)
{
    TTestUnit unit;
    // The unit is not opened here: the emulator entry works from the request alone and hands its
    // reply back through the pointer and the length.
    const QByteArray request = Frame(0);
    TDatagramStream stream(request.constData(), int(request.size()));
    const char* reply = nullptr;
    int length = -1;
    unit.EmulatorRequest(stream, reply, length);
    // 8 header bytes, the 8 letters of the name and 3 zero bytes make 19. The word counts the
    // payload, 8 + 3 = 11 = 0x0b, low byte first.
    ASSERT_EQ(length, 19);
    EXPECT_EQ(Hex(QByteArray(reply, length)), Hex(FromHex("4b4f564100 00 0b00") + "Emulated" + FromHex("00 00 00")));

    const QByteArray bad = FromHex("4b4f564101 00 0000");
    TDatagramStream badStream(bad.constData(), int(bad.size()));
    unit.EmulatorRequest(badStream, reply, length);
    // The length still held 19 from the first request, so 0 shows that the call resets it when
    // there is no answer.
    EXPECT_EQ(length, 0);
    const QByteArray other = Frame(2);
    TDatagramStream otherStream(other.constData(), int(other.size()));
    unit.EmulatorRequest(otherStream, reply, length);
    EXPECT_EQ(length, 0); // the base model answers nothing else
}

// ---- Receive entry ----------------------------------------------------------

TEST_F(FrameTest, MalformedDatagramsAreReportedAndChangeNothing)
{
    // BadHeader separates frames whose first five bytes are wrong from those that start correctly
    // but end too soon. Only the former count in BadHeaders.
    struct Case {
        const char* Name;
        QByteArray Bytes;
        const char* Line;
        bool BadHeader;
    };
    const std::vector<Case> cases = {
        { "empty", QByteArray(), "did not contain correct status header", true },
        { "three bytes", QByteArray("KOV"), "did not contain correct status header", true },
        { "byte 4 not zero", FromHex("4b4f564101 02 0000"), "did not contain correct status header", true },
        { "lower case", FromHex("6b6f766100 02 0000"), "did not contain correct status header", true },
        { "header cut", FromHex("4b4f564100 02"), "shorter than a frame header", false },
        { "identity too short", Frame(0, "M12"), "payload is shorter than its message", false },
        { "time too short", Frame(1, FromHex("0102")), "payload is shorter than its message", false },
        { "handler reads past the end", Frame(52, FromHex("01")), "payload is shorter than its message", false },
    };
    for (const auto& c : cases) {
        TTestUnit unit;
        unit.Open("10.0.0.5");
        const int before = ConsoleLinesContaining(c.Line);
        Deliver(unit, c.Bytes);
        EXPECT_EQ(ConsoleLinesContaining(c.Line), before + 1) << c.Name;
        EXPECT_EQ(unit.BadHeaders, c.BadHeader ? 1 : 0) << c.Name;
        EXPECT_TRUE(unit.SerialNumber().isEmpty()) << c.Name;
        // The receive flag has to be cleared on the error paths too, including when a handler runs
        // out of bytes halfway.
        EXPECT_FALSE(unit.UDPRxActive()) << c.Name;
        // A wrong header is not taken for a sign of life from the unit. For the short frames
        // nothing is laid down here.
        if (c.BadHeader) {
            EXPECT_FALSE(unit.ReplySeen()) << c.Name;
        }
    }
}

TEST_F(FrameTest, UnlistedTypesBeepAndIgnoredTypesDoNot)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // These types are known and ignored on purpose, so they pass in silence. The types in the
    // second loop have no entry and cost one beep each.
    for (int type : { 6, 19, 28, 30, 31, 32, 41, 46, 47, 59 })
        Deliver(unit, Frame(quint8(type), QByteArray(4, '\0')));
    EXPECT_EQ(sinks.Beeps, 0);
    for (int type : { 7, 105, 255 })
        Deliver(unit, Frame(quint8(type)));
    EXPECT_EQ(sinks.Beeps, 3);
    // Even a reply of unknown type shows that the unit is answering.
    EXPECT_TRUE(unit.ReplySeen());
}

TEST_F(FrameTest, LengthWordIsReadOnlyForTypes14And16)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    // The third argument of Frame sets the word. The start of 8 is the offset of the payload,
    // right behind the header.
    Deliver(unit, Frame(14, "abc", 0x0102));
    EXPECT_EQ(unit.Reply14Length, 0x0102);
    EXPECT_EQ(unit.Reply14Start, 8);

    const int before = ConsoleLinesContaining("in-band");
    Deliver(unit, Frame(16, FromHex("00000001") + Frame(2), 0)); // word 0: dropped silently
    EXPECT_EQ(ConsoleLinesContaining("in-band"), before);
    const QByteArray notFound = "Received UDP in-band packet. Destination serial no. not found!";
    const int missing = ConsoleLinesContaining(notFound);
    // Here the word fits the content, 4 serial bytes + 8 of inner frame = 12, so the frame gets as
    // far as the search for the child and fails there with a console line.
    Deliver(unit, Frame(16, FromHex("00000001") + Frame(2), 12)); // no factory, no child
    EXPECT_EQ(ConsoleLinesContaining(notFound), missing + 1);
}

TEST_F(FrameTest, PausedReceptionDropsEverythingUntilTheDeadline)
{
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.PauseReception();
    Deliver(unit, Frame(2, QByteArray(40, '\0')));
    EXPECT_FALSE(unit.ReplySeen());
    EXPECT_EQ(unit.StatusReplies, 0);
    // The pause began at 50000 and lasts 10000, so the clock now stands exactly on the deadline,
    // 60000. Reception resumes only at 60001.
    clock.Advance(10000);
    Deliver(unit, Frame(2, QByteArray(40, '\0')));
    EXPECT_EQ(unit.StatusReplies, 0); // the deadline itself still pauses
    clock.Advance(1);
    Deliver(unit, Frame(2, QByteArray(40, '\0')));
    EXPECT_EQ(unit.StatusReplies, 1);
    EXPECT_FALSE(unit.ReceptionPaused());
    EXPECT_EQ(unit.Status(), "Connected");
}

TEST_F(FrameTest, StatusReplyActivatesAndRequestsTheFullConfigurationOnce)
{
    TTestUnit unit;
    // The client is not opened by the test; the first status reply is what makes the unit active.
    unit.SetIPAddress("10.0.0.5");
    Deliver(unit, Frame(2, QByteArray(40, '\0')));
    EXPECT_TRUE(unit.Active());
    EXPECT_EQ(unit.FullRefreshes, 1);
    // Each reply can push this deadline on: the clock at 50000 plus 10000.
    EXPECT_EQ(unit.AliveDeadline(), 60000u);
    Deliver(unit, Frame(2, QByteArray(40, '\0')));
    // The unit is already active, so a second status reply does not ask for the full configuration
    // again.
    EXPECT_EQ(unit.FullRefreshes, 1);
    EXPECT_EQ(unit.Status(), "Connected");
}

TEST_F(FrameTest, NestedReceptionIsCounted)
{
    class Nesting : public TTestUnit {
    public:
        void HandleReply20(TDatagramStream&) override
        {
            Depths.append(ReceiveDepth());
            // The entry is appended first, so only the outer call sees a size of 1 and feeds in
            // another frame. The inner call sees 2 and stops, which ends the recursion.
            if (Depths.size() == 1) {
                const QByteArray inner = Frame(20);
                TDatagramStream s(inner.constData(), int(inner.size()));
                ReceiveDatagram(s);
            }
        }
        QList<int> Depths;
    } unit;
    Deliver(unit, Frame(20));
    EXPECT_EQ(unit.Depths, (QList<int> { 1, 2 }));
    // The flag is off once the outermost call has returned, so the depth has been counted back
    // down to zero.
    EXPECT_FALSE(unit.UDPRxActive());
}

} // namespace
