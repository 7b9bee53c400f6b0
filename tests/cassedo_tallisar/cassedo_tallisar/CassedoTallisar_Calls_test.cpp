// The codec unit's call control: ISDN dials and drops, IP connects and
// drops with their packet checks, dual-destination lines, SIP hang-up,
// queued connections with the auto-disconnect they arm, the checks and
// questions before the Connection Wizard, and one connect and drop on the
// wire to a unit of the test's own network.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// Datagram byte of MCU record byte K in a type 5 datagram (header, slot).
constexpr int McuByte(int k) { return 9 + k; }
// Record byte 0 lies at datagram byte 9, so record byte 164 is read at 9 + 164 = 173. The next two
// offsets are counted the same way, giving 178 and 179.
constexpr int PrimarySelectionByte = McuByte(164);
constexpr int SpeedDialChoiceByte = McuByte(169);
constexpr int AudioProfileByte = McuByte(170);

// The unit's window as far as the call control tells it.
class TCallView : public ICassedoTallisar_View {
public:
    TCassedoTallisar* ShownUnit() const override { return Unit; }
    // Clearing really empties the list, so a test sees only the lines of the latest announcement.
    // If it did nothing, the lists compared in the speed dial test would keep growing from step to
    // step.
    void ClearAudioDebugLines() override { DebugLines.clear(); }
    void AddAudioDebugLine(const QByteArray& line) override { DebugLines.append(line); }
    // The flag is recorded beside the profile number because both matter: picking profile 8 for a
    // speed dial whose own profile is 2 must arrive as (8, true), and going back to the default as
    // (2, false).
    void ShowIsdnConnectAudioProfile(TAudioProfile profile, bool differs) override
    {
        DialProfiles.append({ profile.Number, differs });
    }
    void ShowIPConnectAudioProfile(TAudioProfile profile, bool differs) override
    {
        IPProfiles.append({ profile.Number, differs });
    }
    void ShowQueuedConnectionStarting() override { Captions.append("queued"); }
    void ShowAutoDisconnecting() override { Captions.append("auto-disconnect"); }
    void ShowConnectionSetupCaption() override { Captions.append("normal"); }
    TCassedoTallisar* Unit = nullptr;
    QList<QByteArray> DebugLines;
    QList<std::pair<int, bool>> DialProfiles;
    QList<std::pair<int, bool>> IPProfiles;
    QList<QByteArray> Captions;
};

// Setting the unit's ConnectionWizard pointer to such an object is all it takes for the unit to
// regard the wizard as open. The fixed text lets a test see that GetConnectionText passes on the
// wizard's buttons.
class TWizardStandIn : public ICassedoTallisar_Wizard_View {
public:
    QByteArray GetAvailableButtons() const override { return "CDQ"; }
};

// Gives each test a normal user and an opened unit whose sends are captured. The unit holds a
// known MCU record: ISDN mode, selection 1, speed dial 1, audio profile 0. Tests then change one
// thing and read the result from unit.Sent, the sinks and the view. The window is not attached
// unless a test calls ShowInWindow.
class CodecCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        received.UnitIPAddress = "10.0.0.1";
        received.UnitRevision = "99.99";
        received.PrimaryMode = 3;
        received.PrimarySelection = 1;
        received.SpeedDialChoice = 1;
        received.AudioProfile = 0;
        unit.StoreReceivedMcuConfiguration(received);
        // Each profile gets its own index as its number, so the profile numbers the view records
        // can be compared directly with the index a test selected.
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            unit.AudioProfileAt(n)->Number = n;
            unit.AudioProfileAt(n)->Rate = 20; // 512 kbit/s: packets of at least 384 bytes
        }
        // Profiles 5 and 6 are the two the ISDN dial must refuse as linear audio. Speed dial 4
        // gets profile 2, which differs from the record's profile 0, so that taking it over is
        // visible.
        unit.AudioProfileAt(5)->Algorithm = 15;
        unit.AudioProfileAt(6)->Algorithm = 17;
        unit.SpeedDialAt(4)->AudioProfile = 2;
        // The reported mode is kept in the card table, apart from PrimaryMode in the stored
        // record. The queued-connection tests change only this byte to switch the unit to IP, so
        // both have to be set to agree here.
        unit.CardTable[TCassedoTallisar::McuSlot][5] = 3; // the unit reports ISDN
        unit.Sent.clear();
    }
    void ShowInWindow()
    {
        view.Unit = &unit;
        unit.AttachView(&view);
        unit.Tile = &tile;
    }
    // The view and the tile are declared after the unit and so are destroyed before it, and a
    // wizard is a local of the test body and already gone by now. The unit's pointers to them are
    // cleared here, also when an assertion ended the test early.
    void TearDown() override
    {
        unit.ConnectionWizard = nullptr;
        unit.Tile = nullptr;
        unit.DetachView(&view);
    }

    SinkRecorder sinks;
    TManualSteps steps;
    // Declared before the unit so that it outlives it: the unit keeps working with this factory
    // after InitialiseUnit. A later SetUserAccessLevel on it therefore changes what the unit
    // allows.
    TUnit_Factory factory;
    TCodec unit { nullptr, utCassedo };
    TCassedoTallisar_MCU_Configuration received;
    TCallView view;
    ICassedoTallisar_Tile tile;
};

TEST_F(CodecCalls, IsdnDialRefusesLinearAudioUnlessADualDestinationLineIsUp)
{
    // Profiles 5 and 6 are refused on their own, 5 passes once a dual-destination line is up, and
    // 3 passes without one. The third row shows that the refusal depends on the line state and not
    // on the profile alone.
    const struct {
        int AudioProfile;
        bool DualLineUp;
        bool Dials;
    } cases[] = { { 5, false, false }, { 6, false, false }, { 5, true, true }, { 3, false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AudioProfile * 10 + c.DualLineUp);
        unit.Sent.clear();
        sinks.Messages.clear();
        unit.DualDestinationState.Received = c.DualLineUp;
        unit.DualDestinationState.Line1Up = c.DualLineUp;
        unit.Calls().CallSpeedDial = 4;
        unit.Calls().CallDialAudioProfile = c.AudioProfile;
        EXPECT_EQ(unit.Calls().DialIsdn(), c.Dials);
        if (!c.Dials) {
            EXPECT_EQ(sinks.Messages,
                QList<QByteArray> { "Invalid Audio Profile: Linear Audio algorithms cannot be used in the ISDN mode" });
            EXPECT_TRUE(unit.Sent.empty());
            continue;
        }
        EXPECT_TRUE(sinks.Messages.isEmpty());
        // The order matters: the record with the new selection goes first (type 5), then the dial
        // itself (type 26), so the unit knows speed dial and audio profile before it is told to
        // call.
        ASSERT_EQ(unit.Types(), (std::vector<quint8> { 5, 26 }));
        const QByteArray mcu = unit.OfType(5).at(0);
        EXPECT_EQ(quint8(mcu[PrimarySelectionByte]), 4);
        // During a dual-destination call the call's audio profile stays.
        EXPECT_EQ(quint8(mcu[AudioProfileByte]), c.DualLineUp ? 0 : c.AudioProfile);
        EXPECT_EQ(quint8(unit.OfType(26).at(0)[8]), 4);
        // The unit now holds this selection.
        received = *unit.ReceivedMcuConfiguration();
        // Selection and audio profile go back to their starting values, so the next row's dial has
        // to write them itself and cannot pass on what this row left behind.
        received.PrimarySelection = 1;
        received.AudioProfile = 0;
        unit.StoreReceivedMcuConfiguration(received);
    }
}

TEST_F(CodecCalls, CallWritesSendTheUnitsOwnRecordAndKeepTheOperatorsEditsAndFlags)
{
    // The operator edits the unit's address and does not commit.
    TCassedoTallisar_MCU_Configuration edited = *unit.McuConfiguration();
    // The address is the marker for an edit leaking into a call's record: it would show as
    // 0a090909 where 0a000001 is expected. Manual audio is set because the ISDN dial is expected
    // to clear it even in the edited copy.
    edited.UnitIPAddress = "10.9.9.9";
    edited.ManualAudio = 1;
    unit.SetMcuConfiguration(edited);
    ASSERT_TRUE(unit.McuModified);
    ASSERT_TRUE(unit.Modified());

    // The four writes run in turn on the same unit, so their effects on the held record add up.
    // The dial sets selection 4 and the IP connect replaces it with 3, while the speed dial choice
    // ends at 9. The values checked after the loop depend on this order.
    const std::function<void()> writes[] = {
        [&] {
            unit.Calls().CallSpeedDial = 4;
            unit.Calls().CallDialAudioProfile = 2;
            EXPECT_TRUE(unit.Calls().DialIsdn());
        },
        [&] {
            unit.Calls().CallIPProfile = 3;
            unit.Calls().CallIPAudioProfile = 7;
            EXPECT_TRUE(unit.Calls().ConnectIP());
        },
        [&] { unit.Calls().SetCallSpeedDial(9); },
        [&] { unit.Sip().SipListen(8, 1); },
    };
    int step = 0;
    for (const auto& write : writes) {
        SCOPED_TRACE(step++);
        unit.Sent.clear();
        write();
        const std::vector<QByteArray> records = unit.OfType(5);
        ASSERT_EQ(records.size(), 1u);
        // Record bytes 24 to 27 hold the unit's address, which is datagram bytes 33 to 36.
        EXPECT_EQ(records[0].mid(McuByte(24), 4).toHex(), "0a000001") << "the unit's own address, not the edit";
        EXPECT_EQ(unit.Count(28), 0) << "the modified state is not left";
        EXPECT_TRUE(unit.McuModified);
        EXPECT_TRUE(unit.Modified());
        EXPECT_EQ(unit.McuConfiguration()->UnitIPAddress, "10.9.9.9");
    }
    // Each step clears Sent before it writes, so after the loop only the datagrams of the last
    // one, the SIP listen, are left to look at.
    EXPECT_EQ(quint8(unit.OfType(5).at(0)[McuByte(160)]), 4) << "SIP listen";
    const TCassedoTallisar_MCU_Configuration& held = *unit.McuConfiguration();
    EXPECT_EQ(held.SpeedDialChoice, 9);
    EXPECT_EQ(held.PrimarySelection, 3);
    EXPECT_EQ(held.ManualAudio, 0) << "an ISDN dial leaves manual audio, for the next commit";
}

TEST_F(CodecCalls, SpeedDialChoiceIsSentOnceAndItsDefaultAudioProfileTakenOver)
{
    ShowInWindow();
    // Starts from a profile other than speed dial 4's own, so that the 2 found afterwards can only
    // have been taken over from the speed dial.
    unit.Calls().CallDialAudioProfile = 0;
    unit.Calls().SelectSpeedDial(4);
    // The record held choice 1, so choosing 4 needs one write. No type 26 may follow, because
    // choosing a speed dial does not dial it.
    ASSERT_EQ(unit.Types(), (std::vector<quint8> { 5 }));
    EXPECT_EQ(quint8(unit.OfType(5).at(0)[SpeedDialChoiceByte]), 4);
    EXPECT_EQ(unit.Calls().CallDialAudioProfile, 2);
    // The number in brackets differs by the way the profile was reached: 3 for selecting a speed
    // dial, 4 for picking a profile, 2 for setting the speed dial again and 6 for a speed dial
    // that arrives later.
    EXPECT_EQ(view.DebugLines, (QList<QByteArray> { "Audio Info ISDN (3):", "Def Prof: 2" }));
    EXPECT_EQ(view.DialProfiles.last(), std::make_pair(2, false));

    // The same speed dial again sends nothing but takes its profile again.
    unit.Sent.clear();
    unit.Calls().SelectDialAudioProfile(8);
    EXPECT_EQ(view.DebugLines, (QList<QByteArray> { "Audio Info ISDN (4):", "Def Prof: 8" }));
    EXPECT_EQ(view.DialProfiles.last(), std::make_pair(8, true)) << "an alternative to the speed dial's";
    unit.Calls().SetCallSpeedDial(4);
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(unit.Calls().CallDialAudioProfile, 2);
    EXPECT_EQ(view.DebugLines, (QList<QByteArray> { "Audio Info ISDN (2):", "Def Prof: 2" }));

    // Speed dial 7 arrives later: its profile is shown once.
    unit.SpeedDialAt(7)->AudioProfile = 2;
    unit.Calls().SetCallSpeedDial(7);
    // The unit remembers which speed dial it is waiting for. FastPoll shows the profile when
    // ReceivedSpeedDial matches it and then resets the number to -1, which is what keeps a later
    // poll from showing it again.
    EXPECT_EQ(unit.Calls().AwaitedDialAudioSpeedDial, 7);
    unit.ReceivedSpeedDial = 7;
    unit.FastPoll();
    EXPECT_EQ(view.DebugLines, (QList<QByteArray> { "Audio Info ISDN (6):", "Def Prof: 2" }));
    EXPECT_EQ(unit.Calls().AwaitedDialAudioSpeedDial, -1);
}

TEST_F(CodecCalls, IPConnectChecksThePacketSizeOnlyWhenOneIsSet)
{
    // The size is tested before the latency, and the limit itself is allowed. 200 is below 384 and
    // fails although latency 30 is fine; 384 passes the size check but fails with latency 5; 384
    // with 30 connects. Size 0 skips both checks, even with latency 0.
    const struct {
        int PacketSize;
        int Latency;
        const char* Refusal;
    } cases[] = {
        { 0, 0, nullptr }, // automatic: always connects
        { 200, 30, "Selected Packet Size too small for the selected Audio Algorithm and Bit Rate (must be at least "
                   "384). IP Connection cancelled" },
        { 384, 5, "Selected Packet Size, Audio Rate and Buffer latency do not match. IP Connection cancelled" },
        { 384, 30, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PacketSize * 100 + c.Latency);
        unit.Sent.clear();
        sinks.Messages.clear();
        sinks.Beeps = 0;
        unit.IPProfileAt(3)->PacketSize = c.PacketSize;
        unit.IPProfileAt(3)->RxLatency = c.Latency;
        unit.Calls().CallIPProfile = 3;
        unit.Calls().CallIPAudioProfile = 7;
        unit.Calls().CostCode = "CC42";
        EXPECT_EQ(unit.Calls().ConnectIP(), c.Refusal == nullptr);
        if (c.Refusal) {
            EXPECT_EQ(sinks.Messages, QList<QByteArray> { c.Refusal });
            EXPECT_EQ(sinks.Beeps, 1);
            EXPECT_TRUE(unit.Sent.empty());
            continue;
        }
        const std::vector<QByteArray> connects = unit.OfType(31);
        ASSERT_EQ(connects.size(), 1u);
        // The body is eight bytes: the IP profile number, then the cost code in a field of seven,
        // filled up with zeros. CC42 takes four of them and leaves three.
        EXPECT_EQ(Hex(connects[0].mid(8)), Hex(QByteArray::fromHex("03") + "CC42" + QByteArray(3, '\0')));
    }
}

TEST_F(CodecCalls, IPDropStartsTheDropAndConfiguringWaits)
{
    unit.Calls().DropIP();
    ASSERT_EQ(unit.Types(), (std::vector<quint8> { 32 }));
    // The drop is not finished when the call returns: a countdown starts and the unit counts as
    // being configured, with a timer of 7000 ms.
    EXPECT_EQ(unit.IPDropWaitCountdown, 70);
    EXPECT_TRUE(unit.IsConfiguring());
    EXPECT_EQ(unit.ConfiguringTimer.interval(), 7000);
}

TEST_F(CodecCalls, ReadOnlyUsersAndLockOutsCannotCallOrDrop)
{
    const std::function<bool()> calls[] = {
        [&] {
            unit.Calls().CallSpeedDial = 4;
            return unit.Calls().DialIsdn();
        },
        [&] { return unit.Calls().DropIsdn(); },
        [&] {
            unit.Calls().CallIPProfile = 3;
            return unit.Calls().ConnectIP();
        },
        [&] {
            // DropIP returns no result, so whether it was refused is judged by what was sent. That
            // works because Sent is cleared before each call.
            unit.Calls().DropIP();
            return !unit.Sent.empty();
        },
        [&] {
            unit.Calls().DualLine1SpeedDial = 4;
            return unit.Calls().DialDualLine1();
        },
        [&] { return unit.Calls().DropDualDestinationLine2(); },
    };
    for (bool lockOut : { false, true }) {
        SCOPED_TRACE(lockOut ? "remote lock-out" : "read-only user");
        // The lock-out round uses a normal user, so that only the lock can be the reason for a
        // refusal. The read-only round has no lock for the same reason.
        factory.SetUserAccessLevel(lockOut ? utNormal : utReadOnly);
        // Another copy holds the unit whose window is open here.
        unit.UnitWindowShown = lockOut;
        if (lockOut)
            unit.RemoteLockDetected();
        for (const auto& call : calls) {
            unit.Sent.clear();
            EXPECT_FALSE(call());
            EXPECT_TRUE(unit.Sent.empty());
        }
    }
    EXPECT_GE(ConsoleLinesContaining("IP connect to 10.1.1.1 refused: Another user is configuring this unit."), 1);
}

TEST_F(CodecCalls, DualDestinationDialsCarryTheLineSpeedDialOrTheTrimmedNumber)
{
    unit.DualDestination.fill(0);
    // A marker in a byte that the dials do not fill in. Finding it again at datagram byte 9 shows
    // that a dial starts from the last dual-destination state and does not send a blank record.
    unit.DualDestination[1] = 1;
    const int line1 = 120;
    unit.Calls().SetDualLine1SpeedDial(line1);
    unit.Calls().SetDualLine2SpeedDial(9);
    unit.Sent.clear();

    EXPECT_TRUE(unit.Calls().DialDualLine1());
    // After trimming, 22 characters remain. The first 19 are kept, so that the 20-byte field still
    // ends in a zero and the closing 999 is cut off.
    EXPECT_TRUE(unit.Calls().DialDualLine2Number("  0123456789012345678999  "));
    EXPECT_TRUE(unit.Calls().DropDualDestinationLine1());
    EXPECT_TRUE(unit.Calls().DropDualDestinationLine2());
    // Only spaces leave an empty number after trimming, so the dial is refused. The count of four
    // below also proves that it sent nothing.
    EXPECT_FALSE(unit.Calls().DialDualLine1Number("   ")) << "no number";
    const std::vector<QByteArray> sent = unit.OfType(61);
    ASSERT_EQ(sent.size(), 4u);
    for (const QByteArray& d : sent)
        ASSERT_EQ(d.size(), 56);
    // Sub-code 3: line 1 speed dial at record bytes 6-7, no number.
    EXPECT_EQ(quint8(sent[0][8]), 3);
    EXPECT_EQ(quint8(sent[0][9]), 1) << "the other bytes of the last state stay";
    EXPECT_EQ((quint8(sent[0][8 + 6]) << 8) | quint8(sent[0][8 + 7]), line1);
    EXPECT_EQ(sent[0].mid(8 + 28, 20), QByteArray(20, '\0'));
    // Sub-code 1: line 2 speed dial at 4-5, at most 19 characters of the number at 8.
    EXPECT_EQ(quint8(sent[1][8]), 1);
    EXPECT_EQ((quint8(sent[1][8 + 4]) << 8) | quint8(sent[1][8 + 5]), 9);
    EXPECT_EQ(sent[1].mid(8 + 8, 20), "0123456789012345678" + QByteArray(1, '\0'));
    EXPECT_EQ(quint8(sent[2][8]), 4);
    EXPECT_EQ(quint8(sent[3][8]), 2);
}

TEST_F(CodecCalls, SipHangUpAndDialSendTheirTwoBytes)
{
    // Mode and destination already match what the dial below asks for. Only the type 49 datagrams
    // are looked at, so any record the dial may send beside them does not disturb the test.
    received.PrimaryMode = 4;
    unit.StoreReceivedMcuConfiguration(received);
    TCassedoTallisar_IP_Card_Configuration ip;
    ip.SipDestinations[0] = 3;
    unit.StoreReceivedIPCardConfiguration(ip);
    unit.SipCallState = { 3, 0, 1 };
    unit.Sip().SipHangUp(8, 1);
    unit.Sip().SipDial(8, 1, 3);
    const std::vector<QByteArray> calls = unit.OfType(49);
    ASSERT_EQ(calls.size(), 2u);
    // Type 49 is hexadecimal 31. The body is the card slot 8 and two more bytes, the last of which
    // is 0 to hang up and 1 to dial.
    EXPECT_EQ(Hex(calls[0]), Hex(QByteArray("KOVA") + FromHex("00 31 0000 08 00 00")));
    EXPECT_EQ(Hex(calls[1].mid(8)), Hex(FromHex("08 00 01")));
}

TEST_F(CodecCalls, RunningCallTestsFollowTheMode)
{
    EXPECT_FALSE(unit.Calls().IsIsdnCallActive());
    unit.CardTable[TCassedoTallisar::McuSlot][8] = 2; // line 2 status
    EXPECT_TRUE(unit.Calls().IsIsdnCallActive());
    EXPECT_TRUE(unit.Calls().IsIsdnCallRunning());
    EXPECT_TRUE(unit.IsInActiveConnection()) << "held record in ISDN mode";
    EXPECT_TRUE(unit.Calls().IsX21CallRunning());
    EXPECT_FALSE(unit.Calls().IsIPCallRunning());
    TCassedoTallisar_IP_Card_Configuration ip;
    // Receiving alone makes it a running IP call, although no transmit route is enabled.
    ip.ReceiveEnabled = 1;
    unit.StoreReceivedIPCardConfiguration(ip);
    EXPECT_TRUE(unit.Calls().IsIPCallRunning());
    EXPECT_FALSE(unit.Calls().IsSipCallRunning());
    unit.SipCallState[0] = 1;
    EXPECT_TRUE(unit.Calls().IsSipCallRunning());
}

// Runs the queued-connection tests on the manual clock. A test sets a queued or auto-disconnect
// time to the present moment, and the next ConnectionState report makes the unit act on it.
// QueuedConnection holds the mode, the speed dial or IP profile, the audio profile, the duration
// in seconds and the cost code.
class CodecQueuedCalls : public CodecCalls {
protected:
    void SetUp() override
    {
        CodecCalls::SetUp();
        saved = TAbstractQelUnit::DateTimeNow;
        // The connection timing reads the manual clock.
        TAbstractQelUnit::DateTimeNow = [this] { return 45000.0 + double(steps.Clock().Now()) / 86400000.0; };
        unit.QueuedConnection = { 3, 4, 2, 600, "Q12345" };
    }
    void TearDown() override
    {
        // The clock is a static shared by all units and the replacement captures this fixture.
        // Left in place, it would be called by later tests after the fixture is gone.
        TAbstractQelUnit::DateTimeNow = saved;
        CodecCalls::TearDown();
    }
    void ConnectionState(quint8 active) { Deliver(unit, Frame(42, QByteArray(1, char(active)))); }
    std::function<double()> saved;
};

TEST_F(CodecQueuedCalls, TheAutoDisconnectIsArmedOnlyWhenTheConnectionArrivesWithin32Seconds)
{
    // The limit is inclusive: a connection reported 32 seconds after the dial still arms the
    // disconnect, one reported after 33 does not.
    const struct {
        int Seconds;
        bool Armed;
    } cases[] = { { 31, true }, { 32, true }, { 33, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Seconds);
        unit.Sent.clear();
        // An earlier row leaves an armed time behind. Without this reset the 33-second row, which
        // expects 0, would see the time of the row before it.
        unit.SetAutoDisconnectTime(0);
        unit.SetQueuedConnectionTime(TAbstractQelUnit::DateTimeNow());
        ConnectionState(0); // no connection and the queued time has come: slot 88
        EXPECT_EQ(unit.QueuedConnectionTime(), 0);
        ASSERT_EQ(unit.Count(26), 1);
        EXPECT_EQ(unit.OfType(26).at(0).mid(8, 7), QByteArray::fromHex("04") + "Q12345");
        EXPECT_EQ(unit.TimedConnectionDuration(), 600);
        steps.Advance(quint64(c.Seconds) * 1000);
        ConnectionState(1);
        // The 600 seconds count from the moment the connection is reported, not from the dial. 600
        // / 86400 turns them into days.
        if (c.Armed)
            EXPECT_NEAR(unit.AutoDisconnectTime(), TAbstractQelUnit::DateTimeNow() + 600.0 / 86400.0, 1e-9);
        else
            EXPECT_EQ(unit.AutoDisconnectTime(), 0);
        // The duration is used up in both cases, so a connection that came too late cannot arm the
        // disconnect with a later report.
        EXPECT_EQ(unit.TimedConnectionDuration(), -1);
    }
}

// The unit's copy of its MCU record is from before a commit and the unit
// does not answer the read of it: the queued dial stops at its speed dial's
// choice, and the operator is told once (before, again by the dial).
TEST_F(CodecQueuedCalls, AQueuedDialWhoseUnitDoesNotSendItsRecordIsToldOnce)
{
    // Sending the record directly makes the unit's held copy older than the last write. The
    // captured unit answers no reads, so a current copy never comes.
    QByteArray record;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(record));
    unit.Messages().SendMcuConfiguration(TCassedoTallisar::McuSlot, record);
    unit.Sent.clear();
    unit.SetQueuedConnectionTime(TAbstractQelUnit::DateTimeNow());
    ConnectionState(0);
    // The queued time is cleared although the dial failed, so the next report without a connection
    // does not start it again.
    EXPECT_EQ(unit.QueuedConnectionTime(), 0);
    EXPECT_EQ(QByteArrayList(sinks.Messages).join('|').toStdString(), TAbstractQelUnit::NoCurrentRecordText);
    EXPECT_EQ(unit.Count(5), 0);
    EXPECT_EQ(unit.Count(26), 0);
}

TEST_F(CodecQueuedCalls, AQueuedIPConnectionStartsWithItsSelectionsAndCostCode)
{
    ShowInWindow();
    // The queued mode must equal the reported one. This sets the reported mode to 2, which lets
    // the IP entry start and makes the ISDN entry at the end fail.
    unit.CardTable[TCassedoTallisar::McuSlot][5] = 2;
    unit.QueuedConnection = { 2, 3, 7, 0, "IPQ" };
    EXPECT_TRUE(unit.StartQueuedConnection());
    EXPECT_EQ(view.Captions, QList<QByteArray> { "queued" });
    EXPECT_TRUE(unit.Calls().ConnectionSetupLabelTimer.isActive());
    EXPECT_EQ(unit.Calls().ConnectionSetupLabelTimer.interval(), 4000);
    EXPECT_EQ(unit.Calls().CallIPProfile, 3);
    EXPECT_EQ(unit.Calls().CallIPAudioProfile, 7);
    EXPECT_EQ(unit.Count(29), 1) << "the IP profile is asked for";
    EXPECT_EQ(unit.Count(5), 1);
    EXPECT_EQ(unit.OfType(31).at(0).mid(8, 4), QByteArray::fromHex("03") + "IPQ");
    EXPECT_EQ(unit.TimedConnectionDuration(), -1) << "no duration: no timed disconnect";

    // A profile the unit does not have, or another mode: nothing starts.
    unit.Sent.clear();
    unit.QueuedConnection = { 2, 999, 7, 0, "" };
    EXPECT_FALSE(unit.StartQueuedConnection());
    unit.QueuedConnection = { 3, 4, 2, 0, "" };
    EXPECT_FALSE(unit.StartQueuedConnection());
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(CodecQueuedCalls, TheAutoDisconnectDropsTheCallOfTheReportedMode)
{
    ShowInWindow();
    // Mode 2 drops with type 32 and mode 3 with type 27. In mode 4 nothing is sent but the caption
    // still appears, while an open wizard suppresses both the drop and the caption.
    const struct {
        quint8 Mode;
        bool WizardOpen;
        std::vector<quint8> Sent;
    } cases[] = { { 2, false, { 32 } }, { 3, false, { 27 } }, { 4, false, {} }, { 2, true, {} } };
    TWizardStandIn wizard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode * 10 + c.WizardOpen);
        unit.Sent.clear();
        view.Captions.clear();
        unit.ConnectionWizard = c.WizardOpen ? &wizard : nullptr;
        unit.CardTable[TCassedoTallisar::McuSlot][5] = c.Mode;
        unit.SetAutoDisconnectTime(TAbstractQelUnit::DateTimeNow());
        ConnectionState(1); // the time has come while the call is up: slot 87
        EXPECT_EQ(unit.Types(), c.Sent);
        EXPECT_EQ(view.Captions, c.WizardOpen ? QList<QByteArray>() : QList<QByteArray> { "auto-disconnect" });
    }
    // The label timer puts the caption back.
    unit.ConnectionWizard = nullptr;
    ASSERT_TRUE(unit.Calls().ConnectionSetupLabelTimer.isActive());
    // The tick is called directly, so the test does not have to wait the timer's 4000 ms.
    unit.Calls().ConnectionSetupLabelTimerTick();
    EXPECT_FALSE(unit.Calls().ConnectionSetupLabelTimer.isActive());
    EXPECT_EQ(view.Captions.last(), "normal");
}

TEST_F(CodecQueuedCalls, AConnectionDueWhileTheWizardIsOpenIsDroppedAndReported)
{
    TWizardStandIn wizard;
    unit.ConnectionWizard = &wizard;
    QByteArray text;
    unit.GetConnectionText(text);
    EXPECT_EQ(text, "CDQ");
    unit.SetQueuedConnectionTime(TAbstractQelUnit::DateTimeNow());
    ConnectionState(0);
    // The connection is given up and not put off: with the time at 0, closing the wizard later
    // does not start it. The operator learns of it from the console line and the event record.
    EXPECT_EQ(unit.QueuedConnectionTime(), 0);
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(ConsoleLinesContaining("queued connection of 10.1.1.1 was due while the Connection Wizard was open"), 1);
    ASSERT_EQ(sinks.Records.size(), 1u);
    EXPECT_EQ(sinks.Records[0].Description, "Queued connection dropped");
    unit.ConnectionWizard = nullptr;
    unit.GetConnectionText(text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(CodecCalls, TheWizardsChecksAndQuestionsComeInOrder)
{
    ScriptedHost host;
    // The connection check comes before any question, so a unit that is not connected gets only
    // this message.
    unit.Calls().OpenConnectionWizard(host);
    EXPECT_EQ(host.LastText(), "The unit is not connected");

    unit.SetConnectionState(TAbstractQelUnit::csConnected);
    unit.SetSerialNumber("Q0001");
    TCassedoTallisar_MCU_Configuration mcu = *unit.McuConfiguration();
    // X21 mode and an enabled backup mode together make both questions due, so each row shows how
    // far the answers lead.
    mcu.PrimaryMode = 1;
    mcu.BackupMode = 3;
    mcu.BackupSelection = 2;
    unit.StoreReceivedMcuConfiguration(mcu);
    const QByteArray x21 = "This unit is running in X21 primary mode.\r\nDo you really want to switch it to IP or ISDN mode?";
    const QByteArray backup = "This unit has a backup mode enabled.\r\nIf you open Connection Wizard the backup mode "
                              "will be disabled.Do you want to open Connection wizard?";
    const struct {
        QList<bool> Answers;
        QList<QByteArray> Asked;
        bool BackupCleared;
    } cases[] = {
        { { false }, { x21 }, false },
        { { true, false }, { x21, backup }, false },
        { { true, true }, { x21, backup }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answers.size() * 10 + c.BackupCleared);
        // The last row clears the backup mode in the held record. Storing the record anew gives
        // every row the same start, whatever ran before it.
        unit.StoreReceivedMcuConfiguration(mcu);
        host.Boxes.clear();
        host.Answers = c.Answers;
        unit.Sent.clear();
        unit.Calls().OpenConnectionWizard(host);
        QList<QByteArray> asked;
        for (const ShownBox& b : host.Boxes)
            asked.append(b.Text);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(unit.McuConfiguration()->BackupMode == 0, c.BackupCleared);
        // The cleared backup mode is committed at once: the MCU record goes.
        int mcuSends = 0;
        // Type 5 carries the records of several cards, so the slot byte is checked too. Other
        // datagrams of the commit are left out of the count.
        for (const SentDatagram& d : unit.Sent)
            mcuSends += d.Type() == 5 && quint8(d.Bytes[8]) == TCassedoTallisar::McuSlot ? 1 : 0;
        EXPECT_EQ(mcuSends, c.BackupCleared ? 1 : 0);
        EXPECT_FALSE(unit.McuModified);
    }
    EXPECT_EQ(ConsoleLinesContaining("the wizard form is not available yet"), 1);
}

// ---- On the wire ----------------------------------------------------------------------------------

// The veth pair of the codec wire tests (one pair per test program).
constexpr const char* HostAddress = "10.77.33.1";
constexpr const char* UnitAddress = "10.77.33.2";

TEST(CodecCallsOnTheWire, AnIPConnectAndDropReachAUnitOfTheNetworkInOrder)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
    ScopedUnitSinks sinks;
    TManualSteps steps;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers());
    computer.StopEmulator();
    TFakeUnit fake(UnitAddress, "Emulator");
    ASSERT_TRUE(fake.Bound());
    fake.Unrecorded = { 2, 13, 44 }; // the polls and the version request
    TUnit_Factory factory;
    factory.SetUserAccessLevel(utNormal);
    TCodec unit { nullptr, utCassedo };
    // From here on the sends really leave through the computer's sockets; otherwise the fake unit
    // would receive nothing.
    unit.CaptureOnly = false;
    unit.InitialiseUnit(&factory);
    unit.AttachToComputer(&computer, true);
    unit.Open(UnitAddress);
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = UnitAddress;
    mcu.PrimaryMode = 2;
    unit.StoreReceivedMcuConfiguration(mcu);
    // Packet size 0 means automatic, so the packet checks cannot refuse the connect.
    unit.IPProfileAt(6)->PacketSize = 0;
    unit.Calls().CallIPProfile = 6;
    unit.Calls().CallIPAudioProfile = 4;
    unit.Calls().CostCode = "WIRE";

    ASSERT_TRUE(unit.Calls().ConnectIP());
    unit.Calls().DropIP();
    // Requests reach the fake only while events are processed. The wait ends at three or more, and
    // the exact count is checked afterwards, so an extra request that has arrived by then is
    // noticed.
    ASSERT_TRUE(ProcessUntil([&] { return fake.Requests.size() >= 3; }, 2000));
    ASSERT_EQ(fake.Requests.size(), 3);
    const QByteArray& record = fake.Requests[0];
    // 412 bytes are 8 of header, 1 for the slot and 403 of record. The record must come first,
    // since it carries the IP profile 6 and audio profile 4 that the connect relies on.
    ASSERT_EQ(record.size(), 412);
    EXPECT_EQ(quint8(record[5]), 5);
    EXPECT_EQ(quint8(record[8]), 9);
    EXPECT_EQ(quint8(record[PrimarySelectionByte]), 6);
    EXPECT_EQ(quint8(record[AudioProfileByte]), 4);
    // Hexadecimal 1f and 20 are types 31 and 32: the connect with its profile and cost code, then
    // the drop with a single zero byte.
    EXPECT_EQ(Hex(fake.Requests[1]), Hex(QByteArray("KOVA") + FromHex("00 1f 0100 06") + "WIRE" + QByteArray(3, '\0')));
    EXPECT_EQ(Hex(fake.Requests[2]), Hex(QByteArray("KOVA") + FromHex("00 20 0100 00")));
    EXPECT_TRUE(unit.IsConfiguring());
}

} // namespace
