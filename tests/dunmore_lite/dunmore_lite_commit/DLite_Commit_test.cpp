// Applying and reverting a Dunmore Lite unit's edits without a window: the
// checks that refuse (nothing sent, flags and edits kept), the corrections,
// the order and pauses of the sends on the manual clock, a second apply
// during the first, replies that meet edited records, and the revert.
#include "dunmore_lite/DLite.h"

#include "DLite_Unit_Fixture.h"
#include "Record_Answering_Unit.h"
#include "Test_Environment.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Object_Commit_Host.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <gtest/gtest.h>

namespace {

// The commit's host of a test: boxes recorded and answered, pauses on the
// manual clock, the window's parts recorded.
class TTestHost : public TUnit_Object_Commit_Host<TDLite_Commit_Host> {
public:
    // Keeps its own reference to the unit because Pump passes the pauses on to it; the unit must
    // outlive the host.
    explicit TTestHost(TDLite& unit) : TUnit_Object_Commit_Host(unit), m_unit(unit) { }
    // Answer applies to questions alone. A plain notice returns true, so setting Answer to false
    // refuses questions without affecting notices.
    bool Show(const TUnit_Commit_Prompt& prompt) override
    {
        Prompts.append(prompt.Text);
        return prompt.IsQuestion() ? Answer : true;
    }
    bool Pump(int stepMs, int steps) override
    {
        // The hook is moved out and cleared before it runs. It may start a second commit on this
        // same host, whose pauses come back here and would otherwise run it again.
        if (OnPause) {
            auto hook = std::move(OnPause);
            OnPause = nullptr;
            hook();
        }
        // The pause itself is left to the unit, so its length is counted on the manual clock and
        // the timing checks see it.
        return m_unit.Pump(stepMs, steps);
    }
    // Recorded as "control=value" in the order of the calls, so one list comparison covers which
    // controls were corrected, their new texts and their order.
    void ShowCorrectedText(const char* control, const QString& text) override
    {
        Shown.append(QByteArray(control) + "=" + text.toLatin1());
    }
    void ShowApplyButtons(bool shown) override { ButtonsShown = shown; }
    void RedrawAfterRevert(bool systemAndConnection, bool audio, bool aux) override
    {
        Redrawn = { systemAndConnection, audio, aux };
    }
    QByteArrayList Prompts;
    QByteArrayList Shown;
    bool Answer = true;
    // Starts as true, so a false after a commit proves that the commit hid the buttons.
    bool ButtonsShown = true;
    std::array<bool, 3> Redrawn {};
    std::function<void()> OnPause;

private:
    TDLite& m_unit;
};

// The gateway ending in .254 is the value from before an edit; the revert tests expect it back.
TDLite_MCU_Configuration Mcu()
{
    TDLite_MCU_Configuration mcu;
    mcu.IPAddress = "10.1.1.1";
    mcu.SubnetMask = "255.255.255.0";
    mcu.Gateway = "10.1.1.254";
    mcu.FirmwareVersion = "1.40";
    return mcu;
}
// Latency, packet size and port lie inside the limits the commit enforces, so a test that edits
// another field sees no corrections.
TDLite_IP_Configuration Ip()
{
    TDLite_IP_Configuration ip;
    ip.ReceiveLatency = 100;
    ip.PacketSize = 512;
    ip.IPPort = 5004;
    ip.Routes[0].Address = "10.9.9.9";
    return ip;
}
// The silence timeout and the switchover time are within limits too: the correction test shows a
// ceiling of 240 for the first and a floor of 5 for the second.
TDLite_Audio_Configuration Audio()
{
    TDLite_Audio_Configuration audio;
    audio.CardType = 4;
    audio.Algorithm = 1;
    audio.BandwidthCode = 3;
    audio.SilenceTimeout = 10;
    audio.SwitchoverSeconds = 10;
    return audio;
}

// Works on a unit whose datagrams are collected in unit.Sent and get no answer. Records are handed
// to it directly, edits go through its own get and set calls, and the host stands in for the
// window.
class DLiteApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
        ASSERT_TRUE(GiveIPRecord(unit, Ip()));
        ASSERT_TRUE(GiveAudioRecord(unit, Audio()));
        ASSERT_TRUE(GiveAuxRecord(unit, {}));
        // Three valid pairs of low and high port in the order RTP, aux, FEC. PortRanges is written
        // directly, while the refusal cases use SetPortRanges to make an edit.
        unit.PortRanges = { 5070, 5133, 4000, 4500, 5134, 5262 };
        // Opening the unit may have sent messages; the tests count from here.
        unit.Sent.clear();
    }
    // Goes through get and set as a window would, so the edit is registered. A failed ASSERT
    // leaves this helper and not the calling test.
    void EditIP(const std::function<void(TDLite_IP_Configuration&)>& change)
    {
        TDLite_IP_Configuration ip;
        ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
        change(ip);
        ASSERT_TRUE(unit.SetIPCardConfiguration(ip));
    }
    void EditAux(const std::function<void(TDLite_Aux_Configuration&)>& change)
    {
        TDLite_Aux_Configuration aux;
        ASSERT_TRUE(unit.GetAuxConfiguration(aux));
        change(aux);
        ASSERT_TRUE(unit.SetAuxConfiguration(aux));
    }
    // The order matters to the comparisons: the four records first, then address book, port
    // ranges, SIP server and local SIP user.
    std::array<bool, 8> Flags() const
    {
        return { unit.McuEdited, unit.IPEdited, unit.AudioEdited, unit.AuxEdited, unit.AddressBookEdited,
            unit.PortRangesEdited, unit.SipServerEdited, unit.LocalSipUserEdited };
    }

    // Applied, a unit whose record reads a unit of the test answers (late),
    // holds the system record as sent and has just applied a gateway edit
    // (10.1.1.250) through AppliedHost; the unit's messages go to Told.
    void ApplyAGatewayEdit(TRecordAnswering<TDLite>& applied, TTestHost& appliedHost, QList<QByteArray>& told)
    {
        applied.InitialiseUnit(&factory);
        applied.Open("10.1.1.1");
        ASSERT_TRUE(GiveMcuRecord(applied, Mcu()));
        // The answering unit now holds the record as the commit will have written it, so a later
        // read brings back the new gateway.
        applied.Hold(TDLite::McuSlot, McuRecordAsSent(Mcu()));
        // The sink refers to told, so the list must still exist whenever the unit reports
        // something.
        UnitEventSinks().ShowMessage = [&told](const QByteArray& text) { told.append(text); };
        TDLite_MCU_Configuration mcu;
        ASSERT_TRUE(applied.GetMcuConfiguration(mcu));
        mcu.Gateway = "10.1.1.250";
        ASSERT_TRUE(applied.SetMcuConfiguration(mcu));
        applied.CommitWith(false, appliedHost);
        // One write is expected. Sent is cleared afterwards, so a later Count(5) covers only what
        // follows the apply.
        ASSERT_EQ(applied.Count(5), 1);
        applied.Sent.clear();
    }

    ScopedUnitSinks sinks;
    // Sinks, clock and factory are declared before the unit that uses them, and the host after it,
    // so they are also torn down in a workable order.
    TManualSteps clock { 50000 };
    TUnit_Factory factory;
    TCapturedDLite unit;
    TTestHost host { unit };
};

TEST_F(DLiteApply, EachRefusalStopsWithItsTextSendingNothingAndKeepingTheEdits)
{
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        int Stop;
        QByteArray Text;
    };
    // Some cases break two rules at once to pin down the order of the checks: a SIP call together
    // with a latency that would be corrected, and an invalid RTP range together with an invalid
    // FEC range. The single expected text shows which check came first.
    const Case cases[] = {
        { "SIP call before any correction",
            [&] {
                // A line with a call in progress must stop the commit before the 4500 ms is
                // corrected to 20; the comparison with ipBefore below catches a correction made
                // too early.
                unit.SipLineStates[0].CallState = 3;
                EditIP([](TDLite_IP_Configuration& ip) { ip.ReceiveLatency = 4500; });
            },
            csSipCall, DLiteCommit::SipCallText },
        { "sip: alone",
            [&] {
                TDLite_SIP_Server_Address_Configuration server;
                // The prefix is there but no address follows it, which is refused just like an
                // address without the prefix.
                server.ServerAddress = "sip:";
                unit.SetSipServer(server);
            },
            csSipServer, DLiteCommit::SipServerInvalidText },
        { "no sip: at all",
            [&] {
                TDLite_SIP_Server_Address_Configuration server;
                server.ServerAddress = "registrar.example.net";
                unit.SetSipServer(server);
            },
            csSipServer, DLiteCommit::SipServerInvalidText },
        { "RTP reported before FEC",
            [&] { unit.SetPortRanges({ 5000, 5000, 4000, 4500, 0, 5262 }); },
            csPortRanges, "Configuration changes cannot be applied because dynamic RTP port ranges are invalid" },
        { "FEC alone",
            [&] { unit.SetPortRanges({ 5070, 5133, 4000, 4500, 5262, 5134 }); },
            csPortRanges, "Configuration changes cannot be applied because dynamic FEC port ranges are invalid" },
        { "DSP aux faster than 9600",
            [&] {
                EditAux([](TDLite_Aux_Configuration& aux) {
                    // The refusal needs aux data switched on and routed through the DSP. Another
                    // test sends BaudCode 9 without these two flags and is not stopped.
                    aux.AuxDataEnabled = aux.AuxViaDsp = true;
                    aux.BaudCode = 3;
                });
            },
            csAuxBaud, DLiteCommit::AuxBaudText },
        { "emulated unit",
            [&] {
                // An address in the loopback range is what makes the unit count as emulated.
                unit.SetIPAddress("127.0.0.9");
                EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 5; });
            },
            csEmulated, DLiteCommit::EmulatedText },
        { "inactive unit",
            [&] {
                EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 5; });
                unit.SetActive(false);
            },
            csInactive, DLiteCommit::InactiveText },
        { "read-only user",
            [&] {
                EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 5; });
                factory.SetUserAccessLevel(utReadOnly);
            },
            csReadOnly, DLiteCommit::ReadOnlyText },
        { "read-only view",
            [&] {
                EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 5; });
                unit.SetReadOnlyView(true);
            },
            csReadOnly, DLiteCommit::ReadOnlyText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The unit as SetUp left it (the emulated and inactive cases change it).
        unit.SetReadOnlyView(false);
        factory.SetUserAccessLevel(utNormal);
        unit.SetIPAddress("10.1.1.1");
        unit.SetActive(true);
        unit.SipLineStates = {};
        // The flags must be cleared before the records are given again. A reply for a record still
        // marked as edited updates just the unit's copy and would leave the previous case's values
        // in place.
        unit.McuEdited = unit.IPEdited = unit.AudioEdited = unit.AuxEdited = false;
        unit.AddressBookEdited = unit.PortRangesEdited = unit.SipServerEdited = unit.LocalSipUserEdited = false;
        unit.SipServer = {};
        unit.PortRanges = { 5070, 5133, 4000, 4500, 5134, 5262 };
        ASSERT_TRUE(GiveIPRecord(unit, Ip()));
        ASSERT_TRUE(GiveAuxRecord(unit, {}));
        c.Setup();
        // Taken after Setup, so the comparison below proves that the refused edits stay pending.
        const auto flags = Flags();
        const TDLite_IP_Configuration ipBefore = *unit.IPConfiguration();
        // Setup may itself cause messages, so what remains in Sent comes from the commit.
        unit.Sent.clear();
        host.Prompts.clear();

        const TDLite_Commit_Outcome out = unit.CommitWith(true, host);
        EXPECT_EQ(out.Stopped, c.Stop);
        EXPECT_FALSE(out.Sent);
        EXPECT_EQ(host.Prompts, QByteArrayList { c.Text });
        EXPECT_TRUE(unit.Sent.empty());
        EXPECT_EQ(Flags(), flags);
        EXPECT_EQ(*unit.IPConfiguration(), ipBefore); // nothing corrected either
    }
}

TEST_F(DLiteApply, OutOfRangeIPAndAudioValuesAreCorrectedAndShown)
{
    struct Case {
        int Latency, Packet, Qos, Port;
        int WantLatency, WantPacket, WantQos, WantPort;
        QByteArrayList Shown;
    };
    // Each row gives the edited values, the wanted values and the texts shown. A latency of 4500
    // and one of 15 both end at 20, so a value above the limit does not stop at the upper end as
    // the packet size and the port do.
    const Case cases[] = {
        { 4500, 2000, 70, 70000, 20, 1280, 63, 65535,
            { "Receive_Buffer_Latency_ComboBox=20", "cbxPacketSzR1=1280", "cbxTxIPPortR1=65535" } },
        { 15, 32, 63, 5004, 20, 64, 63, 5004, { "Receive_Buffer_Latency_ComboBox=20", "cbxPacketSzR1=64" } },
        { 0, 0, 0, 0, 0, 0, 0, 0, {} }, // Auto stays Auto
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Latency);
        GiveIPRecord(unit, Ip());
        unit.IPEdited = false;
        // The four fields are edited in one go, so a single commit has to correct them together.
        EditIP([&](TDLite_IP_Configuration& ip) {
            ip.ReceiveLatency = uint16_t(c.Latency);
            ip.PacketSize = c.Packet;
            ip.QoS = uint8_t(c.Qos);
            ip.IPPort = c.Port;
        });
        host.Shown.clear();
        unit.CommitWith(false, host);
        // Corrected before the checks, whatever they decide.
        const TDLite_IP_Configuration* ip = unit.IPConfiguration();
        EXPECT_EQ(ip->ReceiveLatency, c.WantLatency);
        EXPECT_EQ(ip->PacketSize, c.WantPacket);
        EXPECT_EQ(ip->QoS, c.WantQos);
        EXPECT_EQ(ip->IPPort, c.WantPort);
        // QoS goes from 70 to 63 without an entry in this list; the record is corrected but no
        // control is updated.
        EXPECT_EQ(host.Shown, c.Shown);
    }
    TDLite_Audio_Configuration audio;
    ASSERT_TRUE(unit.GetAudioConfiguration(audio));
    // 300 is above the ceiling and 2 below the floor, so one commit shows a correction in both
    // directions: 240 and 5.
    audio.SilenceTimeout = 300;
    audio.SwitchoverSeconds = 2;
    ASSERT_TRUE(unit.SetAudioConfiguration(audio));
    host.Shown.clear();
    unit.CommitWith(false, host);
    EXPECT_EQ(unit.GetAudioCardRecord()->SilenceTimeout, 240);
    EXPECT_EQ(unit.GetAudioCardRecord()->SwitchoverSeconds, 5);
    EXPECT_EQ(host.Shown, (QByteArrayList { "jseSilenceDetectTime=240", "jseSwitchoverSecs=5" }));
}

TEST_F(DLiteApply, IPAndAuxGoOutWithTheirPausesThenTheReRequests)
{
    EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 7; });
    EditAux([](TDLite_Aux_Configuration& aux) { aux.BaudCode = 9; });
    const TDLite_Commit_Outcome out = unit.CommitWith(true, host);
    ASSERT_EQ(out.Stopped, 0) << out.Reason.constData();
    EXPECT_TRUE(out.Sent);

    std::vector<std::pair<int, int>> sent;
    for (const SentDatagram& d : unit.Sent)
        sent.push_back({ d.Type(), quint8(d.Bytes.at(8)) });
    // Type 5 writes a slot and type 3 reads it back. The IP record in slot 8 is finished before
    // the aux record in slot 6 begins.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>> { { 5, 8 }, { 3, 8 }, { 5, 6 }, { 3, 6 } }));
    ASSERT_EQ(unit.Sent.size(), 4u);
    EXPECT_EQ(unit.Sent[0].Bytes.size(), 125);
    // 100 + 200 ms after the IP write, then 600 ms after its re-request.
    EXPECT_GE(unit.Sent[1].At - unit.Sent[0].At, 300u);
    // The upper limits leave 50 ms for the steps of the pause, so an extra wait between the two
    // sends would be noticed.
    EXPECT_LT(unit.Sent[1].At - unit.Sent[0].At, 350u);
    EXPECT_GE(unit.Sent[2].At - unit.Sent[1].At, 600u);
    EXPECT_LT(unit.Sent[2].At - unit.Sent[1].At, 650u);
    // About 0.9 s for the unit before the aux record is asked for again.
    EXPECT_GE(unit.Sent[3].At - unit.Sent[2].At, 950u);
    // An empty array is eight times false: the commit leaves no edit pending.
    EXPECT_EQ(Flags(), (std::array<bool, 8> {}));
    EXPECT_FALSE(host.ButtonsShown);
    EXPECT_FALSE(unit.Modified());
}

TEST_F(DLiteApply, ASecondApplyDuringTheFirstsPauseIsRefused)
{
    EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 7; });
    TDLite_Commit_Outcome inner;
    // Runs inside the first pause of the outer commit, the moment at which a click on Apply could
    // arrive while events are processed.
    host.OnPause = [&] { inner = unit.CommitWith(true, host); };
    const TDLite_Commit_Outcome outer = unit.CommitWith(true, host);
    EXPECT_EQ(inner.Stopped, csBusy);
    EXPECT_EQ(outer.Stopped, 0);
    // One write in total, so the refused inner commit sent nothing and the outer one did not send
    // twice.
    EXPECT_EQ(unit.Count(5), 1);
}

TEST_F(DLiteApply, AReplyForAnEditedRecordKeepsTheEditAndTheUnitsCopyApart)
{
    EditIP([](TDLite_IP_Configuration& ip) { ip.ReceiveLatency = 300; });
    TDLite_IP_Configuration fromUnit = Ip();
    fromUnit.ReceiveLatency = 60;
    // The reply comes after the edit. It is accepted, but it goes into the received copy, leaving
    // 300 as the value to apply and 60 as the value a revert would show.
    ASSERT_TRUE(GiveIPRecord(unit, fromUnit));
    EXPECT_EQ(unit.IPConfiguration()->ReceiveLatency, 300);
    EXPECT_EQ(unit.ReceivedIPConfiguration()->ReceiveLatency, 60);
    EXPECT_TRUE(unit.IPEdited);
    // A record nobody edited takes the reply.
    TDLite_Audio_Configuration audio = Audio();
    audio.SilenceTimeout = 77;
    ASSERT_TRUE(GiveAudioRecord(unit, audio));
    EXPECT_EQ(unit.GetAudioCardRecord()->SilenceTimeout, 77);
}

TEST_F(DLiteApply, RevertAsksForTheEditedRecordsAndShowsTheUnitsCopy)
{
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    mcu.Gateway = "10.1.1.1";
    ASSERT_TRUE(unit.SetMcuConfiguration(mcu));
    TDLite_Audio_Configuration audio;
    ASSERT_TRUE(unit.GetAudioConfiguration(audio));
    audio.SilenceTimeout = 99;
    ASSERT_TRUE(unit.SetAudioConfiguration(audio));

    const quint64 before = platform::GetTickCount64();
    // The unit sends no answers here, so the values checked below come from the last received copy
    // and not from the reads the revert sends.
    ASSERT_TRUE(unit.RevertWith(host));
    std::vector<std::pair<int, int>> sent;
    for (const SentDatagram& d : unit.Sent)
        sent.push_back({ d.Type(), quint8(d.Bytes.at(8)) });
    // Reads alone, slot 9 and then slot 1; a revert writes nothing to the unit.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>> { { 3, 9 }, { 3, 1 } }));
    EXPECT_EQ(unit.McuConfiguration()->Gateway, "10.1.1.254");
    EXPECT_EQ(unit.GetAudioCardRecord()->SilenceTimeout, 10);
    EXPECT_EQ(Flags(), (std::array<bool, 8> {}));
    // The three flags are system and connection, audio, aux. The aux part was not edited and is
    // not redrawn.
    EXPECT_EQ(host.Redrawn, (std::array<bool, 3> { true, true, false }));
    // Reverting the system record includes a wait of at least 100 ms, which the audio record alone
    // does not need.
    EXPECT_GE(platform::GetTickCount64() - before, 100u);

    // Only the audio record: no wait.
    ASSERT_TRUE(unit.GetAudioConfiguration(audio));
    audio.SilenceTimeout = 98;
    ASSERT_TRUE(unit.SetAudioConfiguration(audio));
    unit.Sent.clear();
    const quint64 audioOnly = platform::GetTickCount64();
    ASSERT_TRUE(unit.RevertWith(host));
    EXPECT_EQ(unit.Count(3), 1);
    EXPECT_LT(platform::GetTickCount64() - audioOnly, 10u);
    EXPECT_EQ(host.Redrawn, (std::array<bool, 3> { false, true, false }));
}

// An apply that wrote the system record, then at once (the unit's answers
// to the reads after it still on their way) a road that starts from the
// unit's copy of the record: the alarm categories, sent back with only
// their lists changed, and the revert of a later edit, which puts the
// unit's copy back. Both carry the applied gateway once the record as
// applied has come; when it does not come within the second they wait, the
// lists are not sent and the revert leaves the edit, each saying so.
// Before, both took the copy from before the apply.
TEST_F(DLiteApply, TheUnitsCopyRightAfterAnApplyIsReadAgainBeforeItIsSentOrPutBack)
{
    // The same text reaches the operator on two roads: the alarm categories report it through the
    // message sink, the revert through the host's prompt.
    const QByteArray noRecord = "Failed to obtain configuration information from the unit";
    for (const bool revert : { false, true }) {
        for (const bool answered : { true, false }) {
            SCOPED_TRACE((QByteArray(revert ? "revert" : "alarm categories")
                + (answered ? ", the record comes" : ", no record comes")).constData());
            TRecordAnswering<TDLite> applied;
            TTestHost appliedHost(applied);
            QList<QByteArray> told;
            ApplyAGatewayEdit(applied, appliedHost, told);
            // The ASSERTs inside ApplyAGatewayEdit leave only that helper, so the test has to stop
            // itself.
            if (HasFatalFailure())
                return;
            TDLite_MCU_Configuration mcu;
            // Set after the apply, so it decides just whether the read that follows gets its
            // answer.
            applied.SetAnswering(answered);

            if (!revert) {
                EXPECT_EQ(applied.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(20, 2), QByteArray(20, 3)), answered);
                if (answered) {
                    ASSERT_EQ(applied.Count(5), 1);
                    TDLite_MCU_Configuration sent;
                    // The record starts at byte 9, behind the 8-byte header and the slot number.
                    ASSERT_TRUE(TDLite_MCU_Record::Decode(
                        QByteArrayView(applied.OfType(5).at(0)).sliced(9, TDLite_MCU_Record::Size), sent));
                    EXPECT_EQ(sent.Gateway, "10.1.1.250");
                    EXPECT_EQ(sent.CriticalAlarmCodes[0], 1);
                    EXPECT_TRUE(told.isEmpty()) << told.join('|').constData();
                } else {
                    EXPECT_EQ(applied.Count(5), 0) << "a record from before the apply is not sent";
                    EXPECT_EQ(told.join('|').toStdString(), noRecord.toStdString());
                }
                continue;
            }
            ASSERT_TRUE(applied.GetMcuConfiguration(mcu));
            // A different field from the applied one, so the outcome tells the two changes apart:
            // the mask must go back and the applied gateway must stay.
            mcu.SubnetMask = "255.255.0.0";
            ASSERT_TRUE(applied.SetMcuConfiguration(mcu));
            EXPECT_EQ(applied.RevertWith(appliedHost), answered);
            if (answered) {
                EXPECT_EQ(applied.McuConfiguration()->Gateway, "10.1.1.250");
                EXPECT_EQ(applied.McuConfiguration()->SubnetMask, "255.255.255.0");
                EXPECT_FALSE(applied.McuEdited);
                EXPECT_FALSE(appliedHost.Prompts.contains(noRecord));
            } else {
                // Nothing reverted: the edit stays pending, as the window shows it.
                EXPECT_EQ(applied.McuConfiguration()->SubnetMask, "255.255.0.0");
                EXPECT_EQ(applied.McuConfiguration()->Gateway, "10.1.1.250");
                EXPECT_TRUE(applied.McuEdited);
                // Exactly one prompt with this text; the apply before it added none.
                EXPECT_EQ(appliedHost.Prompts.join('|').toStdString(), noRecord.toStdString());
            }
        }
    }
}

// The alarm categories sent while the revert right after an apply waits for
// the unit's record as applied meet that read already waiting: nothing is
// sent and nothing told (before, "Failed to obtain configuration
// information from the unit"); the unit answers and the revert goes on.
TEST_F(DLiteApply, AnUpdateMeetingTheRevertsReadTellsNothingAndTheRevertGoesOn)
{
    TRecordAnswering<TDLite> applied;
    TTestHost appliedHost(applied);
    QList<QByteArray> told;
    ApplyAGatewayEdit(applied, appliedHost, told);
    if (HasFatalFailure())
        return;
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(applied.GetMcuConfiguration(mcu));
    mcu.SubnetMask = "255.255.0.0";
    ASSERT_TRUE(applied.SetMcuConfiguration(mcu));
    applied.Sent.clear();

    int step = 0;
    // Starts as true, so the false expected below proves that the call was made and refused.
    bool updated = true;
    // Replaces the fixture's step hook for this test. It must still advance the clock and process
    // events, or the revert's wait would neither time out nor receive its answer.
    platform::TWaitHelper::SetStepHook([&](int ms) {
        clock.Advance(quint64(ms));
        // The counter is raised before the call, so a wait inside SetAlarmCategoryLists that came
        // back here would find it past 1 and not start another update.
        if (++step == 1)
            updated = applied.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(20, 2), QByteArray(20, 3));
        // Answers begin at the fifth step, so the update at the first step meets a read that is
        // still open.
        if (step == 5)
            applied.SetAnswering(true);
        QCoreApplication::processEvents();
    });
    EXPECT_TRUE(applied.RevertWith(appliedHost));
    // The earlier hook refers to local variables of this test, so the plain one is put back before
    // they go out of scope.
    platform::TWaitHelper::SetStepHook([this](int ms) {
        clock.Advance(quint64(ms));
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(updated);
    // The refused update sent nothing, and it is not made up for after the revert has its record.
    EXPECT_EQ(applied.Count(5), 0);
    EXPECT_TRUE(told.isEmpty()) << told.join('|').constData();
    EXPECT_TRUE(appliedHost.Prompts.isEmpty()) << appliedHost.Prompts.join('|').constData();
    EXPECT_EQ(applied.McuConfiguration()->Gateway, "10.1.1.250");
    EXPECT_EQ(applied.McuConfiguration()->SubnetMask, "255.255.255.0");
}

TEST_F(DLiteApply, ARemoteLockRefusesTheRevertToo)
{
    EditIP([](TDLite_IP_Configuration& ip) { ip.QoS = 5; });
    // Another copy holds the unit whose window is open here.
    IUnit_View window;
    // A view is attached first because the lock concerns a unit whose window is open here.
    unit.AttachView(&window);
    unit.RemoteLockDetected();
    EXPECT_FALSE(unit.RevertWith(host));
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(unit.IPEdited);
    // The window is a local and goes away before the fixture's unit, so the unit must let go of it
    // first.
    unit.DetachView(&window);
}

TEST(DLiteCommitRules, SipServerAddressAndPortRanges)
{
    // The prefix may be in either case and need not come first, but something has to follow it:
    // "user sip:x@y" passes while "xsip:" does not.
    const std::pair<const char*, bool> addresses[] = { { "sip:", false }, { "SIP:a", true }, { "sip:a", true },
        { "xsip:", false }, { "registrar", false }, { "user sip:x@y", true } };
    for (const auto& [address, valid] : addresses)
        EXPECT_EQ(DLiteCommit::SipServerAddressValid(address), valid) << address;
    EXPECT_TRUE(DLiteCommit::PortRangeError(5070, 5133, 4000, 4500, 5134, 5262).isEmpty());
    // A low aux port of 0 is enough for an error, and the text names the range at fault.
    EXPECT_TRUE(DLiteCommit::PortRangeError(5070, 5133, 0, 4500, 5134, 5262).contains("Aux"));
}

} // namespace
