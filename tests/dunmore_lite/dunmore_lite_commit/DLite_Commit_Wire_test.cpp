// Apply, revert and a SIP call against a fake unit on the test's own
// network (a veth pair inside the test's namespace): the datagrams the
// unit receives, byte for byte, and the records asked for again.
#include "dunmore_lite/DLite.h"

#include "DLite_Unit_Fixture.h"
#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "base/Unit_Factory.h"
#include "base/Computer.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* CommitHostAddress = "10.77.45.1";
constexpr const char* CommitUnitAddress = "10.77.45.2";

// The slot number precedes the record, which puts it at byte 8 of the datagram, right behind the
// 8-byte header. The reply hook and Received read it there.
QByteArray WithSlot(int slot, const QByteArray& record) { return QByteArray(1, char(slot)) + record; }

// Serves both as the fake unit's answer and as the base of the expected bytes. The enabled route
// and receive flag also matter to the SIP test, where they bring up the question about active
// routes.
TDLite_IP_Configuration UnitIP()
{
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = true;
    ip.Routes[0].Enabled = true;
    ip.Routes[0].Address = "10.77.45.9";
    ip.ReceiveLatency = 100;
    ip.PacketSize = 512;
    ip.IPPort = 5004;
    ip.QoS = 4;
    return ip;
}

// Runs the unit on the real clock because its datagrams cross real sockets. The fake unit answers
// record reads from fixed records and collects what it receives in fake->Requests, which the tests
// then compare.
class DLiteCommitOnTheWire : public TUnitOnTheWire<TCapturedDLite, TWireRealClock> {
protected:
    DLiteCommitOnTheWire() : TUnitOnTheWire(CommitHostAddress, CommitUnitAddress) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before the fake unit and the sockets are used.
        if (HasFatalFailure())
            return;
        StartFake("D0000045").AnswerNothing();
        // Set after AnswerNothing, so type 3, the record read, gets an answer while the writes are
        // merely collected.
        fake->ReplyHooks[3] = [this](const QByteArray& request) {
            const int slot = quint8(request.at(8));
            TDLite_MCU_Configuration mcu;
            mcu.IPAddress = CommitUnitAddress;
            mcu.SubnetMask = "255.255.255.0";
            TDLite_Audio_Configuration audio;
            audio.CardType = 4;
            audio.Algorithm = 1;
            audio.BandwidthCode = 3;
            audio.SilenceTimeout = 10;
            // Slot 9 is the system record, 8 the IP record and 1 the audio record; another slot,
            // here 6, gets a default aux record.
            const QByteArray record = slot == 9 ? TDLite_MCU_Record::Encode(mcu)
                : slot == 8                     ? TDLite_IP_Record::Encode(UnitIP())
                : slot == 1                     ? TDLite_Audio_Record::Encode(audio, {})
                                                : TDLite_Aux_Record::Encode({});
            fake->Send(Frame(3, WithSlot(slot, record)));
        };
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        OpenUnit();
        // Answers yes to each prompt and keeps its text, so a test can tell whether the operator
        // was asked.
        unit.OnCommitPrompt = [this](const TUnit_Commit_Prompt& p) {
            Prompts << p.Text;
            return true;
        };
        for (int slot : { 1, 6, 8, 9 })
            unit.RequestSlotConfiguration(slot);
        // An edit starts from a received record, so the tests must not begin before the four have
        // arrived.
        ASSERT_TRUE(ProcessUntil([&] {
            return unit.McuConfiguration() && unit.IPConfiguration() && unit.GetAudioCardRecord()
                && unit.AuxConfiguration();
        }));
        // Drops the reads made above, so index 0 is the first datagram a test causes.
        fake->Requests.clear();
    }
    // (type, byte 8) of what the fake unit received, from request From on.
    std::vector<std::pair<int, int>> Received(int from = 0) const
    {
        // Byte 5 is the message type and byte 8 the slot. A datagram shorter than 9 bytes must not
        // occur among those listed, because at() needs a valid index.
        std::vector<std::pair<int, int>> got;
        for (int i = from; i < fake->Requests.size(); ++i)
            got.push_back({ quint8(fake->Requests[i].at(5)), quint8(fake->Requests[i].at(8)) });
        return got;
    }

    QByteArrayList Prompts;
};

TEST_F(DLiteCommitOnTheWire, AnAppliedLatencyAndPacketSizeReachTheUnitByteForByte)
{
    TDLite_IP_Configuration ip;
    ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
    ip.ReceiveLatency = 60;
    ip.PacketSize = 256;
    ASSERT_TRUE(unit.SetIPCardConfiguration(ip));
    {
        // The commit's pauses pass on the manual clock inside this block. It ends before
        // ProcessUntil, which waits for real datagrams.
        TManualSteps clock { 10000 };
        unit.CommitConfiguration(true);
    }
    EXPECT_TRUE(Prompts.isEmpty()) << Prompts.join('|').constData();
    ASSERT_TRUE(ProcessUntil([&] { return fake->Requests.size() >= 2; }));
    EXPECT_EQ(Received(), (std::vector<std::pair<int, int>> { { 5, 8 }, { 3, 8 } }));

    // Built from the record the fake unit served plus the two edits, so a field the unit altered
    // on its own would show up in the comparison.
    TDLite_IP_Configuration sent = UnitIP();
    sent.ReceiveLatency = 60;
    sent.PacketSize = 256;
    const QByteArray expected
        = FromHex("4b4f564100 05 007e") + WithSlot(8, TDLite_IP_Record::Encode(sent));
    // 8 header bytes, 1 slot byte and 116 record bytes.
    ASSERT_EQ(fake->Requests[0].size(), 125);
    EXPECT_EQ(fake->Requests[0].toHex(' '), expected.toHex(' '));
    EXPECT_FALSE(unit.IPEdited);
    // The reply to the re-request shows what the unit holds.
    ASSERT_TRUE(ProcessUntil([&] { return unit.ReceivedIPConfiguration()->ReceiveLatency == 100; }));
}

TEST_F(DLiteCommitOnTheWire, ARevertAsksForTheEditedRecordsAgain)
{
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    mcu.Gateway = "10.77.45.254";
    ASSERT_TRUE(unit.SetMcuConfiguration(mcu));
    TDLite_Aux_Configuration aux;
    ASSERT_TRUE(unit.GetAuxConfiguration(aux));
    aux.BaudCode = 9;
    ASSERT_TRUE(unit.SetAuxConfiguration(aux));
    {
        TManualSteps clock { 10000 };
        // Asks again for the two edited records, slot 9 before slot 6, and leaves the unedited IP
        // and audio records alone.
        unit.RefreshSlot(0);
    }
    ASSERT_TRUE(ProcessUntil([&] { return fake->Requests.size() >= 2; }));
    EXPECT_EQ(Received(), (std::vector<std::pair<int, int>> { { 3, 9 }, { 3, 6 } }));
    EXPECT_FALSE(unit.McuEdited || unit.AuxEdited);
    // The edit to 9 is gone and the default record's 0 is back.
    EXPECT_EQ(unit.AuxConfiguration()->BaudCode, 0);
}

TEST_F(DLiteCommitOnTheWire, TheSipDiallerDialsAndHangsUp)
{
    ISipUnitOperations* sip = unit.SipOperations();
    {
        TManualSteps clock { 10000 };
        sip->SipDial(8, 1, 2);
    }
    // The routes were on: the operator was asked before the unit listened.
    EXPECT_EQ(Prompts, QByteArrayList { TDLite_Sip::ActiveRoutesQuestion });
    // The dial message, type 49, follows the writes that set up listening, so the wait looks for
    // that type and not for a number of datagrams.
    ASSERT_TRUE(ProcessUntil([&] {
        for (const QByteArray& r : fake->Requests)
            if (quint8(r.at(5)) == 49)
                return true;
        return false;
    }));
    // Taken before the hang-up so that the wait ends with a new datagram and not with one already
    // received.
    const int before = int(fake->Requests.size());
    sip->SipHangUp(8, 1);
    ASSERT_TRUE(ProcessUntil([&] { return fake->Requests.size() > before; }));
    QByteArrayList calls;
    for (const QByteArray& r : fake->Requests)
        if (quint8(r.at(5)) == 49)
            calls << r.toHex(' ');
    // Dialling and hanging up differ in the last byte alone: 1 starts the call and 0 ends it.
    EXPECT_EQ(calls, (QByteArrayList { "4b 4f 56 41 00 31 00 00 08 00 01", "4b 4f 56 41 00 31 00 00 08 00 00" }));
    // Listening went first: the SIP route, receive off then on, then the
    // route pointed at entry 2.
    const auto got = Received();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], (std::pair<int, int> { 5, 8 }));
    EXPECT_EQ(got[1], (std::pair<int, int> { 5, 8 }));
}

} // namespace
