// The connection displays of the codec unit window: the active interface
// and its health, the B-channel lamps and status line, the IP stream lamps
// and buffer bar, the IP connect settings, the SIP destination list, and
// the ISDN, dual-destination and X21 call state, the backup mode and
// clocks, the list texts and audio profile refills, the stream panels and
// meters, and the SIP line lamp.
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar_window/CassedoTallisar_Call_Displays.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"

#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "platform/System_Info.h"
#include "ui/widgets/Status_Indicators.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
namespace D = CassedoTallisarCallDisplays;

// Runs each case against a real form on a capturing unit: the test calls a display method with
// chosen arguments, then reads the child widgets back by object name. Open builds the pair and
// loads the unit with received configurations before the form opens on it, so a test starts from a
// filled window. C, Text, BarValue and BarMaximum hide which widget class stands behind a name.
// Many tests end by checking that the unit is not Modified, because showing a state must not count
// as an edit by the user.
class CodecCallDisplays : public ::testing::Test {
protected:
    // Gives every test a utCassedo unit; a test that needs another model calls Open again itself.
    void SetUp() override { Open(utCassedo); }

    // Can be called repeatedly within a test. Each call replaces both unit and form, so widget or
    // form pointers fetched before it must be fetched again.
    void Open(TQelUnitType type)
    {
        // The old form was built on a reference to the old unit, so it has to go before the unit
        // is replaced.
        form.reset();
        unit = std::make_unique<TCodec>(nullptr, type);
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        unit->Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        // Mode 2 is the interface the display tests see named "IP", so the window opens on an IP
        // primary.
        mcu.PrimaryMode = 2;
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedIPCardConfiguration({});
        unit->StoreReceivedCodecConfiguration({});
        form = std::make_unique<TCassedoTallisar_Form>(*unit, TUnit_Window_Host {});
        // Answers every message box with Ok at once; a real modal box would leave the test waiting
        // for a click.
        form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
        form->Open();
        form->CreateTile();
    }
    // Looks a widget up by object name and type. A wrong name or a wrong W records a failure
    // naming the widget but still returns null, so callers that use the pointer directly rely on
    // the name being right.
    template <class W = QWidget> W* C(const char* name) const
    {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Tries label, line edit and combo box in turn. For an editable combo box this is the typed
    // text, which can differ from every entry in the list. Other widget types give an empty
    // string.
    QString Text(const char* name) const
    {
        QWidget* w = C(name);
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* b = qobject_cast<QComboBox*>(w))
            return b->currentText();
        return QString();
    }
    // Accepts a slider or a progress bar, so tests don't depend on which one the form uses; -1
    // marks a widget that is neither.
    static int BarValue(QWidget* w)
    {
        if (auto* s = qobject_cast<QAbstractSlider*>(w))
            return s->value();
        if (auto* p = qobject_cast<QProgressBar*>(w))
            return p->value();
        return -1;
    }
    // Same two widget kinds and the same -1 as BarValue.
    static int BarMaximum(QWidget* w)
    {
        if (auto* s = qobject_cast<QAbstractSlider*>(w))
            return s->maximum();
        if (auto* p = qobject_cast<QProgressBar*>(w))
            return p->maximum();
        return -1;
    }

    // Members are destroyed in reverse order: form, then unit, then factory, then sinks. Keep this
    // order, since the form refers to the unit and the unit was initialised with the factory.
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
};

// Red and Yellow are the telling cases: with the red and blue bytes swapped they would come out as
// blue and cyan. Lime and Grey look the same either way and only check the remaining bytes.
TEST_F(CodecCallDisplays, WindowsColoursAreBlueInTheHighByte)
{
    EXPECT_EQ(WindowsColour(D::Lime), QColor(0, 255, 0));
    EXPECT_EQ(WindowsColour(D::Red), QColor(255, 0, 0));
    EXPECT_EQ(WindowsColour(D::Yellow), QColor(255, 255, 0));
    EXPECT_EQ(WindowsColour(D::Grey), QColor(128, 128, 128));
}

TEST_F(CodecCallDisplays, TheActiveConnectionNamesTheInterfaceAndWhatFailed)
{
    // One call of ShowActiveConnection and what both lamps and labels must show after it. In these
    // rows Result is true exactly where PrimaryInUse is false.
    struct Case {
        int Active, Primary, Backup;
        bool PrimaryInUse, BackupInUse;
        QColor PrimaryColour;
        TTallyState PrimaryState, BackupState;
        const char* PrimaryText;
        const char* BackupText;
        bool Result;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    // Active 0 gives "Standby" even though both interfaces are in use. A primary that is not in
    // use gets "(Failed)" after its name, and the backup lamp lights with either the backup's name
    // or "Disabled" when Backup is 0. In the last row Backup is also 0, but the primary works, so
    // the text is "Inactive" and the lamp stays off.
    const Case cases[] = {
        { 0, 2, 3, true, true, yellow, tsOn, tsOff, "Standby", "Inactive", false },
        { 2, 2, 0, false, false, red, tsOn, tsOn, "IP (Failed)", "Disabled", true },
        { 3, 2, 3, false, true, red, tsOn, tsOn, "IP (Failed)", "ISDN", true },
        { 5, 5, 0, false, false, red, tsOn, tsOn, "SD Card (Failed)", "Disabled", true },
        { 5, 5, 0, true, false, red, tsOn, tsOff, "SDCard", "Inactive", false },
    };
    for (const Case& c : cases) {
        const bool result = form->ShowActiveConnection(c.Active, c.Primary, c.Backup, c.PrimaryInUse, c.BackupInUse);
        EXPECT_EQ(result, c.Result) << c.PrimaryText;
        auto* primary = C<TKWLed>("ledPrimaryActive");
        auto* backup = C<TKWLed>("ledBackupActive");
        EXPECT_EQ(primary->TallyState(), c.PrimaryState) << c.PrimaryText;
        EXPECT_EQ(backup->TallyState(), c.BackupState) << c.BackupText;
        // The colour is compared only for a failed primary or standby. The last row has neither,
        // so its red entry is never checked.
        if (c.Result || c.Active == 0) {
            EXPECT_EQ(primary->LedColor(), c.PrimaryColour) << c.PrimaryText;
        }
        EXPECT_EQ(Text("labPrimaryActive"), QString::fromLatin1(c.PrimaryText));
        EXPECT_EQ(Text("labBackupActive"), QString::fromLatin1(c.BackupText));
    }
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, HealthColoursTheLampOfTheActiveInterface)
{
    // General is a bit field, and which of its bits matter depends on the active interface; Rx, Tx
    // and Isdn are the separate flags passed beside it.
    struct Case {
        int Active, Primary, Backup;
        quint8 General;
        bool Rx, Tx, Isdn;
        QColor Colour;
    };
    // Bit 0x04 turns the lamp red for interface 1 as primary but not as backup. For interface 2,
    // Rx and Tx together give red and one alone gives yellow. For interface 3, bit 0x08 gives red.
    // Interface 5 stays green even with General at 0xFF and both flags set.
    const Case cases[] = {
        { 1, 1, 0, 0x04, false, false, false, QColor(255, 0, 0) },
        { 1, 0, 1, 0x04, false, false, false, QColor(0, 255, 0) }, // $41 with X21 backup
        { 2, 2, 0, 0, true, true, false, QColor(255, 0, 0) },
        { 2, 2, 0, 0, false, true, false, QColor(255, 255, 0) },
        { 3, 3, 0, 0, false, false, true, QColor(0, 255, 0) },
        { 3, 3, 0, 0x08, false, false, true, QColor(255, 0, 0) },
        { 5, 5, 0, 0xFF, true, true, false, QColor(0, 255, 0) },
    };
    for (const Case& c : cases) {
        form->ShowConnectionHealth(c.Active, c.Primary, c.Backup, c.General, c.Rx, c.Tx, c.Isdn, 0, false);
        // The lamp belongs to whichever side holds the active interface: in the second row Active
        // 1 matches Backup 1, not Primary 0, so the backup lamp is read.
        auto* led = C<TKWLed>(c.Primary == c.Active ? "ledPrimaryActive" : "ledBackupActive");
        EXPECT_EQ(led->LedColor(), c.Colour) << c.Active << " " << int(c.General);
    }
    auto* alarm = C<TStatusIndicator>("ResequencerDisabledAlarm");
    // The last argument decides whether the alarm applies at all. With it true, 0x08 gives red and
    // 0x00 green; with it false the same 0x08 gives grey.
    form->ShowConnectionHealth(2, 2, 0, 0, false, false, false, 0x08, true);
    EXPECT_EQ(alarm->Status(), siRed);
    form->ShowConnectionHealth(2, 2, 0, 0, false, false, false, 0x00, true);
    EXPECT_EQ(alarm->Status(), siGreen);
    form->ShowConnectionHealth(2, 2, 0, 0, false, false, false, 0x08, false);
    EXPECT_EQ(alarm->Status(), siGray);
}

TEST_F(CodecCallDisplays, ChannelStatesLightTheLampsAndNameTheHighestChannel)
{
    // Set before the call because the display combines this stored value with the two state bytes
    // passed in.
    unit->IsdnChannelStates[6] = 0x03; // B6: a status nibble with state 0
    // Each channel takes two bits, lowest channel first. 0xE4 is 11 10 01 00 in binary, so B1 to
    // B4 get states 0, 1, 2 and 3; the second byte leaves B5 to B8 at 0.
    form->ShowIsdnChannelStates(0xE4, 0x00);
    struct Row {
        int Channel;
        const char* Hint;
        QColor Colour;
        TTallyState State;
    };
    // State 1 flashes red, 2 flashes green, 3 is steady green and 0 is off. B6 also has state 0,
    // yet its stored 0x03 lights it steady red, without a hint.
    const Row rows[] = {
        { 1, "", QColor(128, 128, 128), tsOff },
        { 2, "Waiting...", QColor(255, 0, 0), tsFlash },
        { 3, "Connecting", QColor(0, 255, 0), tsFlash },
        { 4, "Active", QColor(0, 255, 0), tsOn },
        { 6, "", QColor(255, 0, 0), tsOn },
    };
    for (const Row& r : rows) {
        auto* led = C<TKWLed>(("ledB" + std::to_string(r.Channel)).c_str());
        EXPECT_EQ(led->LedColor(), r.Colour) << r.Channel;
        EXPECT_EQ(led->TallyState(), r.State) << r.Channel;
        EXPECT_EQ(led->toolTip(), QString::fromLatin1(r.Hint)) << r.Channel;
    }
    // B2, B3 and B4 all have a text and the highest wins. The red B6 is higher still but has no
    // text, so it doesn't take the line.
    EXPECT_EQ(Text("labISDNStatus"), QStringLiteral("B4 = Active"));
    // One character per channel from B1 to B8: the state digit, or "r" for B6 with its red lamp.
    EXPECT_EQ(Text("edtAutoTestBChannels"), QStringLiteral("01230r00"));
    // A command text stays until a channel text replaces it.
    form->ShowIsdnChannelStates(0, 0);
    form->ShowIsdnStatusText("Cmd Rejected !");
    form->ShowIsdnChannelStates(0, 0);
    EXPECT_EQ(Text("labISDNStatus"), QStringLiteral("Cmd Rejected !"));
    // 0x03 puts 3 in the lowest two bits, which is B1 in the active state.
    form->ShowIsdnChannelStates(0x03, 0);
    EXPECT_EQ(Text("labISDNStatus"), QStringLiteral("B1 = Active"));
}

TEST_F(CodecCallDisplays, StreamLampsFollowActiveAndOkAndTheBufferBarStopsAtItsMaximum)
{
    // The first two arguments drive the Rx lamps and the last two the Tx lamps. The same pair 1, 0
    // gives red on the Rx status lamp but yellow on the Tx one.
    form->ShowIPStreamLeds(1, 0, 1, 0);
    EXPECT_EQ(C<TKWLed>("ledIPRxStatus")->LedColor(), QColor(255, 0, 0));
    EXPECT_EQ(C<TKWLed>("ledSipIPTxStatus")->LedColor(), QColor(255, 255, 0));
    EXPECT_EQ(C<TKWLed>("ledIPRxActive")->LedColor(), QColor(255, 0, 0));
    // Rx now has 0, 1: the lamps go off although the second value is 1, so the first one decides
    // whether they light. Tx has 1, 1 and its active lamp is green.
    form->ShowIPStreamLeds(0, 1, 1, 1);
    EXPECT_EQ(C<TKWLed>("ledIPRxStatus")->TallyState(), tsOff);
    EXPECT_EQ(C<TKWLed>("ledSipIPRxStatus")->TallyState(), tsOff);
    EXPECT_EQ(C<TKWLed>("ledIPTxActive")->LedColor(), QColor(0, 255, 0));

    // The third argument of 200 gives a maximum of 400, twice its size. 300 fits, while 500 and
    // 5000 must both show as 400. The cap matters because a QProgressBar ignores a value above its
    // maximum and would keep showing the earlier 300.
    const std::pair<int, int> levels[] = { { 300, 300 }, { 500, 400 }, { 5000, 400 } };
    for (const auto& [level, shown] : levels) {
        form->ShowIPBufferLevel(1234567, 89, 200, level);
        EXPECT_EQ(BarMaximum(C("jvctIPRxStatus")), 400);
        EXPECT_EQ(BarValue(C("jvctIPRxStatus")), shown) << level;
        EXPECT_EQ(BarValue(C("jvctSipIPRxStatus")), shown) << level;
    }
    EXPECT_EQ(Text("labPktsTx"), QStringLiteral("89 pkts"));
}

TEST_F(CodecCallDisplays, IPConnectSettingsShowAutoAndTheLatencyAndDecideTheButtons)
{
    TIPProfile p;
    // A packet size of 0 is shown as the word "Auto" rather than as a number.
    p.PacketSize = 0;
    p.RxLatency = 50;
    p.UdpPort = 5004;
    p.Qos = 46;
    p.TxRoutes[0] = { 1, "10.0.0.9" };
    // The route count label takes the 2 passed here, although only one route is filled in the
    // profile. The last two arguments are IP mode and whether a call is up.
    form->ShowIPConnectSettings(p, 2, true, false);
    EXPECT_EQ(Text("staIPCnPktSz"), QStringLiteral("Auto"));
    EXPECT_EQ(Text("staIPCnRxLatency"), QStringLiteral("50 ms "));
    EXPECT_EQ(Text("staIPCnTxRouteCount"), QStringLiteral("2"));
    EXPECT_TRUE(C("sbtIPConnect")->isEnabled());
    EXPECT_FALSE(C("sbtIPDrop")->isEnabled());
    // With a call up the buttons swap, and the profile list is locked as well.
    form->ShowIPConnectSettings(p, 2, true, true);
    EXPECT_FALSE(C("sbtIPConnect")->isEnabled());
    EXPECT_TRUE(C("sbtIPDrop")->isEnabled());
    EXPECT_FALSE(C("cbxIPConnectProfile")->isEnabled());
    // While "Closing IP Session ..." shows, Connect stays off even in IP
    // mode without a call.
    C("panIPCnWaitIPDrop")->show();
    form->ShowIPConnectSettings(p, 2, true, false);
    EXPECT_FALSE(C("sbtIPConnect")->isEnabled());
    C("panIPCnWaitIPDrop")->hide();
    // Hiding the panel is followed by another call because ShowIPConnectSettings is what sets the
    // button state.
    form->ShowIPConnectSettings(p, 2, true, false);
    EXPECT_TRUE(C("sbtIPConnect")->isEnabled());
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, TheSipListLeavesOutEmptyAndPlaceholderEntriesAndStoresTheEntryNumber)
{
    // Entries 1, 4 and 9 are usable, 2 holds the placeholder and 3 is left empty. The list
    // therefore has three rows, and its row numbers no longer match the entry numbers.
    unit->EditSipAddressBookEntry(1, "sip:a@studio.example");
    unit->EditSipAddressBookEntry(2, "sip:default_sip_user@unconfigured.invalid");
    unit->EditSipAddressBookEntry(4, "sip:b@studio.example");
    unit->EditSipAddressBookEntry(9, "sip:c@studio.example");
    form->FillSipUserList();
    auto* list = C<QComboBox>("cmbSipUserR1");
    // Stops the test here on a wrong count, since the lines below use row 2.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("9. sip:c@studio.example"));
    list->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to trigger the store.
    emit list->activated(2);
    TCassedoTallisar_IP_Card_Configuration ip;
    ASSERT_TRUE(unit->GetIPCardConfiguration(ip));
    // Row 2 holds entry 9, so 9 must be stored; a 2 or 3 would mean the row had been saved instead
    // of the number in its text.
    EXPECT_EQ(ip.SipDestinations[0], 9);
}

TEST_F(CodecCallDisplays, TheRateDecidesTheDialRowsAndTheChannelsRequired)
{
    struct Case {
        quint8 Rate;
        int Rows;
        const char* Text;
    };
    // Rate 6 needs three channels and leaves three dial rows. Rate 0 needs none, yet all eight
    // rows show. Running it second also proves that rows hidden by the first case come back.
    const Case cases[] = { { 6, 3, "3 Channel(s) Required" }, { 0, 8, "0 Channel(s) Required" } };
    for (const Case& c : cases) {
        TCassedoTallisar_Codec_Settings s;
        s.Algorithm = 3;
        s.Rate = c.Rate;
        form->ShowIsdnConnectCodecSettings("4. Music", s);
        int rows = 0;
        // Counts rows by their own hidden flag, which isHidden reports whether or not the window
        // is on screen.
        for (int i = 1; i <= 8; ++i)
            rows += C(("edtDial" + std::to_string(i)).c_str())->isHidden() ? 0 : 1;
        EXPECT_EQ(rows, c.Rows) << int(c.Rate);
        EXPECT_EQ(Text("labSDCnctLinesRqd"), QString::fromLatin1(c.Text));
        EXPECT_EQ(Text("cbxICAudioProfile_2"), QStringLiteral("4. Music"));
    }
}

TEST_F(CodecCallDisplays, WithOnlyLineTwoUpLineOneStillDials)
{
    unit->DualDestinationState.Received = true;
    unit->DualDestinationState.Line2Up = true;
    // The general call state must make no difference: line one is down in DualDestinationState, so
    // its dial controls stay enabled for both 0 and 1.
    for (int up : { 0, 1 }) {
        form->ShowIsdnCallState(up);
        EXPECT_TRUE(C("spdDoDial")->isEnabled()) << up;
        EXPECT_TRUE(C("cbxSpeedDialsSelection")->isEnabled()) << up;
        EXPECT_FALSE(C("spdDoDisconnect")->isEnabled()) << up;
    }
    // The unit's own call flag doesn't override the received line states either when the buttons
    // are refreshed directly.
    unit->Status().IsdnCallUp = true;
    form->UpdateIsdnDialButtons();
    EXPECT_TRUE(C("spdDoDial")->isEnabled());
    EXPECT_FALSE(C("spdDoDisconnect")->isEnabled());
}

TEST_F(CodecCallDisplays, LeavingDualModeFallsBackToAVisibleConnectionPage)
{
    // Pairs each model with the page it must land on, held as a member pointer because every round
    // builds a new form.
    const std::pair<TQelUnitType, QWidget* TCassedoTallisar_Form::*> cases[] = {
        { utCassedo, &TCassedoTallisar_Form::tshISDNDirect }, { utTallisar, &TCassedoTallisar_Form::tshModeStatus } };
    for (const auto& [model, page] : cases) {
        Open(model);
        form->SetUnitModel(model);
        form->ShowDualDestination(true);
        QTabWidget* pages = form->pgcConnectionSetup;
        EXPECT_EQ(pages->tabText(pages->indexOf(form->tshISDNDirect)), QStringLiteral("ISDN Call 1"));
        // Selects the page that leaving dual mode is about to hide, which forces the fallback.
        pages->setCurrentWidget(form->tshISDNDirect2);
        form->ShowDualDestination(false);
        EXPECT_EQ(pages->currentWidget(), (*form).*page) << model;
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form->tshISDNDirect2)));
        EXPECT_EQ(pages->tabText(pages->indexOf(form->tshISDNDirect)), QStringLiteral("ISDN Connect"));
    }
}

TEST_F(CodecCallDisplays, ALineTwoNumberOfNineteenDigitsShowsWhole)
{
    form->SetTestMode(true);
    form->show();
    unit->DualDestinationState.Received = true;
    unit->DualDestinationState.Line2Up = true;
    // Nineteen digits with a leading 0: a conversion to a number on the way would drop that 0, and
    // a shorter field would cut the end.
    unit->DualDestinationState.Line2Number = "0123456789012345678";
    form->ShowDualDestinationStatus();
    EXPECT_EQ(Text("edtDial1_2"), QStringLiteral("0123456789012345678"));
    EXPECT_EQ(Text("cbxSpeedDialsSelection_2"), QStringLiteral("Manual dial"));
    const QStringList lines = form->memDDInfoDebug->toPlainText().split('\n');
    // Guards the reads of lines[0] and lines[4] below.
    ASSERT_EQ(lines.size(), 5);
    // One mark per line: "_" for line one, which is down, and "X" for line two, which is up.
    EXPECT_EQ(lines[0], QStringLiteral("DD Status: _X"));
    EXPECT_EQ(lines[4], QStringLiteral("Phone 2: 0123456789012345678"));
    EXPECT_FALSE(C("spdDoDial_2")->isEnabled());
}

TEST_F(CodecCallDisplays, X21HasNoInverseMultiplexing)
{
    TCassedoTallisar_Codec_Settings s;
    s.Algorithm = 1;
    form->ShowX21CodecSettings(s);
    EXPECT_EQ(Text("staSelIMux"), QStringLiteral(" N/A "));
    // Checks only the two leading spaces of the padding, not the algorithm's name.
    EXPECT_TRUE(Text("staSelAlgorithm").startsWith(QStringLiteral("  ")));
}

TEST_F(CodecCallDisplays, ListTextsGoToTheirListsWithoutWritingBack)
{
    // Pairs a display method with the list it must write to, so a text sent to the wrong list
    // fails on its own row.
    struct Case {
        void (TCassedoTallisar_Form::*Show)(const QByteArray&);
        const char* List;
        const char* Text;
    };
    const Case cases[] = {
        { &TCassedoTallisar_Form::ShowIPConnectProfileText, "cbxIPConnectProfile", "3. Studio B" },
        { &TCassedoTallisar_Form::ShowIPBackupProfile, "cbxIPProfileBackup", "7. Backup link" },
        { &TCassedoTallisar_Form::ShowX21AudioProfile, "cbxX21AudioProfile", "1. G722" },
        { &TCassedoTallisar_Form::ShowX21BackupAudioProfile, "cbxX21BackupAudProfile", "2. Mono 64k" },
        { &TCassedoTallisar_Form::ShowIsdnBackupSpeedDial, "cbxSpeedDialBackup", "12. Remote OB" },
    };
    for (const Case& c : cases) {
        (form.get()->*c.Show)(c.Text);
        EXPECT_EQ(Text(c.List), QString::fromLatin1(c.Text)) << c.List;
    }
    // Updating must be back to false after the last call; a flag left set would outlive the
    // refill.
    EXPECT_FALSE(form->Updating);
    EXPECT_FALSE(unit->Modified());
}

// Goes through the unit's notifications instead of calling the form, so it covers the connection
// between the two.
TEST_F(CodecCallDisplays, TheUnitsNotificationsReachTheConnectionPages)
{
    unit->Notify().NotifyIPProfileText("4. Outside broadcast");
    EXPECT_EQ(Text("cbxIPConnectProfile"), QStringLiteral("4. Outside broadcast"));
    unit->Notify().NotifyX21AudioProfilesCleared();
    unit->Notify().NotifyX21AudioProfileAdded("1. Stereo");
    unit->Notify().NotifyX21AudioProfileAdded("2. Mono");
    // Exactly two entries also shows that the clear took effect before the adds.
    EXPECT_EQ(C<QComboBox>("cbxX21BackupAudProfile")->count(), 2);
}

TEST_F(CodecCallDisplays, AudioProfileRefillsFillTheirTwoListsAndKeepWhatTheyShow)
{
    // One refill is a Clear followed by an Add for each profile, and both methods serve the same
    // two lists.
    struct Case {
        void (TCassedoTallisar_Form::*Clear)();
        void (TCassedoTallisar_Form::*Add)(const QByteArray&);
        const char* Lists[2];
    };
    const Case cases[] = {
        { &TCassedoTallisar_Form::ClearIPAudioProfileLists, &TCassedoTallisar_Form::AddIPAudioProfile,
            { "cbxIPProfileAudioProfile", "cbxIPAudioProfile" } },
        { &TCassedoTallisar_Form::ClearX21AudioProfileLists, &TCassedoTallisar_Form::AddX21AudioProfile,
            { "cbxX21AudioProfile", "cbxX21BackupAudProfile" } },
        { &TCassedoTallisar_Form::ClearIsdnAudioProfileLists, &TCassedoTallisar_Form::AddIsdnAudioProfile,
            { "cbxSpeedDialsAudio", "cbxICAudioProfile" } },
    };
    for (const Case& c : cases) {
        // Each list shows "2. Talk" before the refill.
        for (const char* name : c.Lists) {
            auto* box = C<QComboBox>(name);
            box->clear();
            box->addItem(QStringLiteral("2. Talk"));
            // An editable box keeps its text apart from its entries, so that text is set as well.
            if (box->isEditable())
                box->setEditText(QStringLiteral("2. Talk"));
        }
        (form.get()->*c.Clear)();
        for (const char* name : c.Lists) {
            EXPECT_EQ(C<QComboBox>(name)->count(), 0) << name;
            // Only an editable box can still show the text while it has no entries. A plain one
            // has to regain it when the matching entry is added, which the check after the refill
            // covers.
            if (C<QComboBox>(name)->isEditable()) {
                EXPECT_EQ(Text(name), QStringLiteral("2. Talk")) << name;
            }
        }
        // "2. Talk" comes second on purpose: Qt selects the first entry added to an empty combo
        // box, so without restoring the choice the lists would show "1. Music".
        for (const char* text : { "1. Music", "2. Talk", "3. Sport" })
            (form.get()->*c.Add)(text);
        for (const char* name : c.Lists) {
            EXPECT_EQ(C<QComboBox>(name)->count(), 3) << name;
            EXPECT_EQ(C<QComboBox>(name)->itemText(2), QStringLiteral("3. Sport")) << name;
            EXPECT_EQ(Text(name), QStringLiteral("2. Talk")) << name;
        }
    }
    // A plain list that showed nothing takes no entry of its own accord.
    auto* x21 = C<QComboBox>("cbxX21AudioProfile");
    x21->setCurrentIndex(-1);
    form->ClearX21AudioProfileLists();
    form->AddX21AudioProfile("1. Music");
    // Left to itself, Qt would have made the new first entry current, giving 0 here.
    EXPECT_EQ(x21->currentIndex(), -1);
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, TheBackupModeChecksItsButtonAndShowsItsGroup)
{
    struct Case {
        int Mode;
        const char* Button;
        const char* Group;
        bool X21ListEnabled;
    };
    // The X21 audio list is disabled only for backup mode 1. Modes 5 and 0 have no group, so all
    // three groups must be hidden. Mode 0 is last because the check after the loop expects its
    // button to be still checked.
    const Case cases[] = {
        { 1, "rbtBackupX21", "gbxX21Backup", false },
        { 2, "rbtBackupIP", "gbxIPbackup", true },
        { 3, "rbtBackupISDN", "gbxISDNBackup", true },
        { 5, "rbtBackupSDCard", nullptr, true },
        { 0, "rbtBackupDisable", nullptr, true },
    };
    for (const Case& c : cases) {
        form->ShowBackupMode(c.Mode);
        EXPECT_TRUE(C<QAbstractButton>(c.Button)->isChecked()) << c.Mode;
        for (const char* group : { "gbxX21Backup", "gbxIPbackup", "gbxISDNBackup" })
            EXPECT_EQ(!C(group)->isHidden(), c.Group && QByteArray(group) == c.Group) << c.Mode << " " << group;
        EXPECT_EQ(C("cbxX21AudioProfile")->isEnabled(), c.X21ListEnabled) << c.Mode;
    }
    // SIP has no button: the last one stays checked.
    form->ShowBackupMode(4);
    EXPECT_TRUE(C<QAbstractButton>("rbtBackupDisable")->isChecked());
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, TheClocksSelectMasterOrSlave)
{
    // Primary and backup always get opposite values, so a mix-up between the two groups shows. The
    // third round checks the way back to master.
    for (bool master : { true, false, true }) {
        form->ShowPrimaryClock(master);
        form->ShowBackupClock(!master);
        // Item 0 is master and item 1 is slave in both groups.
        EXPECT_EQ(C<TCassedoTallisar_Radio_Group>("rgpMasterSlaveMode")->ItemIndex(), master ? 0 : 1);
        EXPECT_EQ(C<TCassedoTallisar_Radio_Group>("rgpBackupMasterSlaveMode")->ItemIndex(), master ? 1 : 0);
        EXPECT_EQ(C("imgIPCnIPMasterRxModeEnabled")->isHidden(), !master);
        EXPECT_EQ(C("imgIPCnIPMasterRxModeDisabled")->isHidden(), master);
    }
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, TheIPAudioProfileShowsItsCodecAndWhetherItIsTheAlternative)
{
    TAudioProfile profile;
    profile.Number = 6;
    profile.Name = "Sport";
    profile.Algorithm = 1;
    profile.Rate = 2;
    for (bool alternative : { true, false }) {
        form->ShowIPConnectAudioProfile(profile, alternative);
        EXPECT_EQ(Text("cbxIPAudioProfile"), QStringLiteral("6. Sport"));
        EXPECT_EQ(C("labAudioNotEqualIPProfile")->isHidden(), !alternative);
        // The panel text is the codec name with two spaces before it and one after; the name comes
        // from AlgorithmText, so the test doesn't repeat the wording.
        EXPECT_EQ(Text("staIPConnectAlgo"), QStringLiteral("  ") + QString::fromLatin1(AlgorithmText(1)) + QStringLiteral(" "));
        EXPECT_EQ(Text("staIPConnectRate"), QStringLiteral("  ") + QString::fromLatin1(RateText(2)) + QStringLiteral(" "));
    }
    // Brings the note back after the loop's last round hid it, so that the next call has something
    // to hide.
    form->ShowIPConnectAudioProfile(profile, true);
    // Settings without a profile never show the alternative note.
    form->ShowIPConnectCodecSettings("Manual Settings", {});
    EXPECT_EQ(Text("cbxIPAudioProfile"), QStringLiteral("Manual Settings"));
    EXPECT_TRUE(C("labAudioNotEqualIPProfile")->isHidden());
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecCallDisplays, StreamPanelsAndMetersFollowTheirArguments)
{
    // A call and the panels to check after it. Rows run in order on one form, and each method that
    // shows something is followed by a row that hides it again.
    struct Case {
        std::function<void()> Call;
        std::vector<std::pair<const char*, bool>> Shown;
    };
    TCassedoTallisar_Form& f = *form;
    const Case cases[] = {
        { [&] { f.ShowIPStreamPanels(true, false); },
            { { "panIPRxStatus", true }, { "panSipIPRxStatus", true }, { "panIPTxStatus", false },
                { "panSipIPTxStatus", false } } },
        { [&] { f.ShowIPStreamPanels(false, true); },
            { { "panIPRxStatus", false }, { "panSipIPRxStatus", false }, { "panIPTxStatus", true },
                { "panSipIPTxStatus", true } } },
        { [&] { f.ShowIPMeters(true); }, { { "panIPCnIPMeters", true } } },
        { [&] { f.ShowIPMeters(false); }, { { "panIPCnIPMeters", false } } },
        { [&] { f.ShowSipMeters(true, true, false); },
            { { "panSIPCnIPMeters", true }, { "panSipIPTxStatus", true }, { "panSipIPRxStatus", false } } },
        { [&] { f.ShowSipMeters(false, false, false); },
            { { "panSIPCnIPMeters", false }, { "panSipIPTxStatus", false }, { "panSipIPRxStatus", false } } },
        { [&] { f.ShowProfileInvalidButton(); }, { { "btnIPProfileInvalid", true } } },
        { [&] { f.HideProfileInvalidButton(); }, { { "btnIPProfileInvalid", false } } },
    };
    int row = 0;
    for (const Case& c : cases) {
        c.Call();
        for (const auto& [name, shown] : c.Shown)
            EXPECT_EQ(!C(name)->isHidden(), shown) << "row " << row << " " << name;
        // The lambdas have no name to print, so the row number identifies a failing case.
        ++row;
    }
}

TEST_F(CodecCallDisplays, SipLineStatesSetTheLampHintAndUserList)
{
    struct Case {
        int Indication;
        const char* Hint;
        bool ListEnabled;
        TSipStatusIndication Status;
    };
    // Indication 9 still sets the hint and the list, and only the lamp keeps its last state. Its
    // expected status is therefore that of the row before it, so reordering the rows changes what
    // it must be.
    const Case cases[] = {
        { 3, "Connected", false, ssiConnected },
        { 5, "Registration failed", true, ssiError },
        { 0, "Disconnected", true, ssiDisconnected },
        { 9, "?", false, ssiDisconnected }, // an unknown indication leaves the lamp
    };
    auto* lamp = C<TSipStatusIndicator>("ssiSipStatusR1");
    for (const Case& c : cases) {
        form->ShowSipLineState(1, c.Indication, c.Hint, c.ListEnabled);
        EXPECT_EQ(lamp->SipStatus(), c.Status) << c.Indication;
        EXPECT_EQ(lamp->toolTip(), QString::fromLatin1(c.Hint)) << c.Indication;
        EXPECT_EQ(C("cmbSipUserR1")->isEnabled(), c.ListEnabled) << c.Indication;
    }
    // Lines the window lacks are ignored.
    form->ShowSipLineState(2, 3, "Connected", false);
    EXPECT_EQ(lamp->SipStatus(), ssiDisconnected);
    form->SetSipDialDropEnabled(false, true);
    EXPECT_FALSE(C("btnSipDial")->isEnabled());
    EXPECT_TRUE(C("btnSipDrop")->isEnabled());
    EXPECT_FALSE(form->IsSipDialDropDelayRunning());
    // Started by hand to show that IsSipDialDropDelayRunning reports this timer, then stopped so
    // that it isn't left running when the test ends.
    form->tmrDialDropDelay.start();
    EXPECT_TRUE(form->IsSipDialDropDelayRunning());
    form->tmrDialDropDelay.stop();
}

} // namespace
