// A Kova rack's SIP call from end to end: the unit object talks over the
// test's private loopback to a fake rack that keeps the streams it is given
// and answers stream and SIP statistics requests. The dialler dials, the
// SIP stream goes out on the wire, the call shows in the call list, and the
// dialler hangs up.
#include "Sip_Window_Test_Forms.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <map>

namespace {

// A rack on a loopback address: stores the stream entries it is sent
// (message 11), answers a stream request (10) with the stored entry and a
// SIP statistics request (60) with the call states the test sets.
class TSipRack : public TFakeUnit {
public:
    explicit TSipRack(const QByteArray& address) : TFakeUnit(address)
    {
        AnswerIdentity = false;
        AnswerStatus = false;
        ReplyHooks[11] = [this](const QByteArray& f) {
            if (f.size() >= 10 + 211)
                Streams[quint8(f[9])] = f.mid(10, 211);
        };
        ReplyHooks[10] = [this](const QByteArray& f) {
            const auto stream = Streams.find(quint8(f[9]));
            if (stream != Streams.end())
                Send(SizedFrame(10, f.mid(8, 1) + stream->second));
        };
        ReplyHooks[60] = [this](const QByteArray& f) {
            QByteArray states(128, '\0');
            for (const auto& [index, state] : States) {
                states[4 * index] = char(state.State);
                states[4 * index + 1] = char(state.Error);
                states[4 * index + 3] = char(state.Attempt);
            }
            Send(SizedFrame(60, f.mid(8, 1) + states));
        };
    }
    std::map<int, QByteArray> Streams;
    std::map<int, TSipCallStatus> States;
};

class SipEndToEnd : public TSipLoopbackTest {
protected:
    void SetUp() override
    {
        TSipLoopbackTest::SetUp();
        if (HasFatalFailure())
            return;
        rack = std::make_unique<TSipRack>("127.0.0.41");
        ASSERT_TRUE(rack->Bound());
        kova = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(kova, nullptr);
        // An IP card in slot 8 on both buses and a codec card in slot 1 on bus A.
        for (auto [slot, type] : { std::pair { 8, 9 }, { 1, 3 } }) {
            TKova_Card_Status& status = kova->Model().CardStatus(slot);
            status.SlotNumber = quint8(slot);
            status.Present = 255;
            status.CardType = quint8(type);
        }
        TKova_IP_Configuration ip;
        ip.Bus = { true, 2 };
        kova->Model().StoreConfiguration(8, ip);
        TKova_Codec_Configuration codec;
        codec.CardType = 3;
        codec.Bus = { true, 0 };
        kova->Model().StoreConfiguration(1, codec);
        kova->SetFeature(8, 12);
        kova->AttachToComputer(&computer, true);
        kova->SetIPAddress("127.0.0.41");
        kova->SetActive(true);
        kova->SetSerialNumber("M0000042");
        kova->SetConnectionState(TAbstractQelUnit::csConnected);

        // The line's SIP set-up, in the unit's model.
        ISipUnitOperations* sip = kova->SipOperations();
        ASSERT_NE(sip, nullptr);
        SetUpSipLine(*sip, 6, { 0, 1, 32, 256 });
        sip->SetSipRouteSettings(63, 50, 0, 0, 0);
    }
    void TearDown() override
    {
        if (kova)
            kova->SetActive(false);
        TSipLoopbackTest::TearDown();
    }
    std::unique_ptr<TSipRack> rack;
    TKova* kova = nullptr;
};

TEST_F(SipEndToEnd, DialSeeTheCallAndHangUp)
{
    TTestDialer dialer(nullptr, 1, kova);
    dialer.show();
    dialer.Start();
    ASSERT_TRUE(dialer.Usable()) << dialer.Texts.join('|').toStdString();
    EXPECT_TRUE(dialer.Texts.isEmpty()) << "the rack answered the first statistics request";
    EXPECT_EQ(dialer.lblLocalSipUser->text(), "sip:studio1@example.net");
    ASSERT_EQ(dialer.cmbDestinationSipAddress->currentText(), "sip:remote@example.net");
    ASSERT_TRUE(dialer.btnDial->isEnabled());

    dialer.btnDial->click();
    // The SIP stream goes out: stream 0, SIP mode, both directions, audio
    // card 1's channels; first switched off, then on; then the call command.
    const QList<QByteArray> streams = FramesOf(*rack, 11);
    ASSERT_GE(streams.size(), 2);
    for (const QByteArray& frame : streams) {
        EXPECT_EQ(quint8(frame[8]), 8);
        EXPECT_EQ(quint8(frame[9]), 0);
        const QByteArray entry = frame.mid(10);
        EXPECT_EQ(quint8(entry[23]), 1) << "SIP mode";
        EXPECT_EQ(quint8(entry[15]), 2) << "both directions";
        EXPECT_EQ(quint8(entry[92]), 255);
        EXPECT_EQ(quint8(entry[93]), 255);
    }
    const QList<QByteArray> commands = FramesOf(*rack, 49);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].mid(8, 3).toHex(), "080001") << "slot 8, stream 0, start";

    // The rack reports the call up; the dialler's poll shows it.
    rack->States[0] = { 3, 0, 1 };
    ASSERT_TRUE(Until([&] { return dialer.StatusText() == "Status: Connected"; })) << dialer.StatusText().toStdString();

    // The call list lists it once, with the rack as the local agent's unit.
    TTestCallList list(&factory);
    ASSERT_EQ(list.lvSipCalls->topLevelItemCount(), 1);
    const TSipCallRow& row = list.Rows()[0];
    EXPECT_EQ(row.Caption, "sip:studio1@example.net");
    EXPECT_EQ(row.SubItems.mid(0, 3), QStringList({ "Connected", "sip:remote@example.net", "Bi-directional" }));
    EXPECT_EQ(row.SubItems[6], "(" + QString::fromLatin1(kova->ShortDescription()) + ")");
    EXPECT_EQ(row.SubItems[7], "(Unknown Unit)");
    list.lvSipCalls->setCurrentItem(list.lvSipCalls->topLevelItem(0));
    list.btnActivateClick();
    EXPECT_EQ(list.Dialers, (QList<std::pair<TAbstractQelUnit*, int>> { { kova, 1 } }));

    // Five seconds after the dial Hang Up is offered; it ends the call.
    ASSERT_TRUE(Until([&] { return dialer.btnHangUp->isEnabled(); }));
    dialer.btnHangUp->click();
    EXPECT_TRUE(dialer.Texts.isEmpty()) << dialer.Texts.join('|').toStdString();
    ASSERT_TRUE(Until([&] { return FramesOf(*rack, 49).size() == 2; }));
    const QList<QByteArray> ends = FramesOf(*rack, 49);
    EXPECT_EQ(ends[1].mid(8, 3).toHex(), "080000") << "slot 8, stream 0, end";
    rack->States[0] = { 0, 0, 0 };
    EXPECT_TRUE(Until([&] { return dialer.StatusText() == "Status: Disconnected"; }));
    dialer.reject();
    EXPECT_FALSE(bool(kova->OnReceiveSipStats));
}

} // namespace
