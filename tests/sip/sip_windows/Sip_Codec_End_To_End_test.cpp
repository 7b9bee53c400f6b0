// The SIP windows on a codec unit (Cassedo) from end to end: the unit object
// talks over the test's private loopback to a fake codec that keeps what it
// is sent and answers SIP line-state requests with the states the test sets.
// The dialler dials, the unit goes to SIP and the call command goes out,
// the call shows in the call list, the dialler hangs up; the SIP settings
// window's Save sends the whole SIP set-up.
#include "Sip_Window_Test_Forms.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "Main_Window_Rules.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A codec on a loopback address: answers a SIP line-state request (60) with
// the states the test sets for line 1.
class TSipCodec : public TFakeUnit {
public:
    explicit TSipCodec(const QByteArray& address) : TFakeUnit(address)
    {
        // The automatic answers are switched off first, then a hook is added for line-state
        // requests alone.
        AnswerNothing();
        ReplyHooks[60] = [this](const QByteArray& f) {
            QByteArray states(32, '\0');
            states[0] = char(Line1.State);
            states[1] = char(Line1.Error);
            states[3] = char(Line1.Attempt);
            // Byte 8 of the request is sent back ahead of the states.
            Send(SizedFrame(60, f.mid(8, 1) + states));
        };
    }
    // Lists the types of the received frames in order of arrival, repeats included, keeping only
    // those asked for. The type is byte 5, and frames shorter than 8 bytes are skipped.
    QList<quint8> Types(const std::set<quint8>& of) const
    {
        QList<quint8> types;
        for (const QByteArray& f : Requests)
            if (f.size() >= 8 && of.count(quint8(f[5])))
                types.append(quint8(f[5]));
        return types;
    }
    TSipCallStatus Line1;
};

class SipCodecEndToEnd : public TSipLoopbackTest {
protected:
    void SetUp() override
    {
        TSipLoopbackTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be looked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // The same loopback address is given to the unit below, in its MCU record and through
        // SetIPAddress; they must agree for the traffic to reach this fake.
        fake = std::make_unique<TSipCodec>("127.0.0.42");
        ASSERT_TRUE(fake->Bound());
        codec = qobject_cast<TCassedoTallisar*>(factory.CreateUnit(utCassedo));
        ASSERT_NE(codec, nullptr);
        codec->StoreFeatures("430", 1u << 5, 0, 0, 0); // the firmware speaks SIP
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "127.0.0.42";
        mcu.PrimaryMode = 2;
        codec->StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.RouteDirection = 2;
        ip.UdpPort = 5004;
        codec->StoreReceivedIPCardConfiguration(ip);
        codec->AttachToComputer(&computer, true);
        codec->SetIPAddress("127.0.0.42");
        codec->SetActive(true);
        codec->SetSerialNumber("F0000042");
        codec->SetConnectionState(TAbstractQelUnit::csConnected);

        ISipUnitOperations* sip = codec->SipOperations();
        ASSERT_NE(sip, nullptr);
        SetUpSipLine(*sip, 1, { 7, 0, 16, 64 });
        sip->SetRtpPortRanges(8, { 5070, 5080, 0, 0, 0, 0 });
    }
    void TearDown() override
    {
        // SetUp may have stopped before the unit was created, so the pointer can still be null.
        // The unit goes inactive while the fake codec still exists.
        if (codec)
            codec->SetActive(false);
        TSipLoopbackTest::TearDown();
    }
    std::unique_ptr<TSipCodec> fake;
    // Created by the factory and not deleted by this fixture.
    TCassedoTallisar* codec = nullptr;
};

TEST_F(SipCodecEndToEnd, DialSeeTheCallAndHangUp)
{
    EXPECT_EQ(SipDialerRefusal(codec), QString()) << "the main window opens the dialler";
    TTestDialer dialer(nullptr, 1, codec);
    dialer.show();
    dialer.Start();
    ASSERT_TRUE(dialer.Usable()) << dialer.Texts.join('|').toStdString();
    EXPECT_TRUE(dialer.Texts.isEmpty()) << "the codec answered the first line-state request";
    EXPECT_FALSE(dialer.cmbAudioCard->isVisible()) << "one SIP agent";
    EXPECT_EQ(dialer.lblLocalSipUser->text(), "sip:studio1@example.net");
    ASSERT_EQ(dialer.cmbDestinationSipAddress->currentText(), "sip:remote@example.net");
    ASSERT_TRUE(dialer.btnDial->isEnabled());

    dialer.btnDial->click();
    EXPECT_TRUE(dialer.Texts.isEmpty()) << dialer.Texts.join('|').toStdString();
    // Listen first (the MCU record in SIP mode), then the call command.
    ASSERT_TRUE(Until([&] { return FramesOf(*fake, 49).size() == 1; }));
    // Exactly one frame of each type, with the SIP mode record ahead of the call command; other
    // types, such as line-state requests, are filtered out.
    EXPECT_EQ(fake->Types({ 5, 49 }), (QList<quint8> { 5, 49 }));
    const QByteArray mcu = FramesOf(*fake, 5).at(0);
    // Guards the fixed offsets read below.
    ASSERT_EQ(mcu.size(), 412);
    EXPECT_EQ(quint8(mcu[8]), 9);
    // The record starts at byte 9 of the frame, and its byte 160 holds the mode; 4 is SIP.
    EXPECT_EQ(quint8(mcu[9 + 160]), 4);
    // The last of the three bytes is 1 for dialling; the hang-up further down sends the same bytes
    // with 0.
    EXPECT_EQ(FramesOf(*fake, 49).at(0).mid(8, 3).toHex(), "080001");

    // The fields are state, error and attempt; as a first attempt is not shown, the text is just
    // "Connected".
    fake->Line1 = { 3, 0, 1 };
    ASSERT_TRUE(Until([&] { return dialer.StatusText() == "Status: Connected"; })) << dialer.StatusText().toStdString();
    // An error code past the table of texts is named by its number.
    fake->Line1 = { 3, 42, 1 };
    EXPECT_TRUE(Until([&] { return dialer.StatusText() == "Status: Connected (Error, Unknown SIP error 42)"; }))
        << dialer.StatusText().toStdString();
    fake->Line1 = { 3, 0, 1 };

    TTestCallList list(&factory);
    ASSERT_EQ(list.lvSipCalls->topLevelItemCount(), 1);
    const TSipCallRow& row = list.Rows()[0];
    EXPECT_EQ(row.Caption, "sip:studio1@example.net");
    EXPECT_EQ(row.SubItems.mid(0, 3), QStringList({ "Connected", "sip:remote@example.net", "Bi-directional" }));
    // This column names the unit that owns the local user agent.
    EXPECT_EQ(row.SubItems[6], "(" + QString::fromLatin1(codec->ShortDescription()) + ")");
    list.lvSipCalls->setCurrentItem(list.lvSipCalls->topLevelItem(0));
    list.btnActivateClick();
    // Activating the row asks for a dialler with the same unit and number 1 as the one opened
    // above.
    EXPECT_EQ(list.Dialers, (QList<std::pair<TAbstractQelUnit*, int>> { { codec, 1 } }));

    // The buttons are off while a command is being sent or the lock-out runs, and clicking a
    // disabled button does nothing, so the test waits first.
    ASSERT_TRUE(Until([&] { return dialer.btnHangUp->isEnabled(); }));
    dialer.btnHangUp->click();
    EXPECT_TRUE(dialer.Texts.isEmpty()) << dialer.Texts.join('|').toStdString();
    ASSERT_TRUE(Until([&] { return FramesOf(*fake, 49).size() == 2; }));
    EXPECT_EQ(FramesOf(*fake, 49).at(1).mid(8, 3).toHex(), "080000");
    // The fake does not react to the hang-up command itself; the test has to set the line to
    // disconnected.
    fake->Line1 = { 0, 0, 0 };
    EXPECT_TRUE(Until([&] { return dialer.StatusText() == "Status: Disconnected"; }));
    dialer.reject();
    // Closing the dialler must also remove its handler from the unit, or later line states would
    // still be passed to a closed window.
    EXPECT_FALSE(bool(codec->OnReceiveSipStats));
}

TEST_F(SipCodecEndToEnd, SettingsSaveSendsTheSipSetUpAndSwitchesTheUnitToSip)
{
    TTestSettings form(nullptr, 1, 8, codec);
    form.edtSipUserNameCassedo->setText("sip:other@example.net");
    form.RouteA_Latency_ComboBox->setEditText("120");
    form.btnSaveClick();
    EXPECT_TRUE(form.Texts.isEmpty()) << form.Texts.join('|').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Type 3 is the last frame in the expected order, so once it has arrived the whole sequence
    // can be compared.
    ASSERT_TRUE(Until([&] { return FramesOf(*fake, 3).size() == 1; }));
    EXPECT_EQ(fake->Types({ 3, 5, 41, 46, 47, 73, 75 }), (QList<quint8> { 47, 46, 41, 73, 75, 5, 5, 3 }));
    // 21 is the length of the address typed above.
    EXPECT_EQ(FramesOf(*fake, 41).at(0).mid(14, 21), "sip:other@example.net");
    const QList<QByteArray> records = FramesOf(*fake, 5);
    EXPECT_EQ(quint8(records[0][9 + 160]), 4) << "SIP mode";
    // The latency takes two bytes at offset 103 of the record, high byte first: 120 is 0x0078.
    EXPECT_EQ(records[1].mid(9 + 103, 2).toHex(), "0078") << "the latency typed";
}

TEST_F(SipCodecEndToEnd, ReadOnlyUserIsRefusedByTheUnitAsWellAsByTheWindows)
{
    factory.SetUserAccessLevel(utReadOnly);
    try {
        // Calls the unit directly, with no window in between, so the refusal must come from the
        // unit's own access check.
        codec->SipOperations()->SipDial(8, 1, 0);
        // Reached only if the call did not throw.
        ADD_FAILURE() << "a read-only user dialled";
    } catch (const ESipError& e) {
        EXPECT_STREQ(e.what(), "A read-only user cannot change SIP calls or SIP settings.");
    }
    // Lets pending events run before looking, then checks that neither the call command nor the
    // switch to SIP mode was received.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FramesOf(*fake, 49).isEmpty());
    EXPECT_TRUE(FramesOf(*fake, 5).isEmpty());
}

} // namespace
