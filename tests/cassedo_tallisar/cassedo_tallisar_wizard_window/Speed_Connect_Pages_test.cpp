// The Connection Wizard bound to a codec unit that records what it sends:
// the page of each step, the preset cost code, the manual IP profile, the
// receivers of the unit's news (failed dial, channels of a rate), the
// read-only lock, the duration and drop buttons, the queue button and its
// timer, the queued connection restored from the unit, and closing with
// the hand-over of a running duration and a queued connection.
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "platform/Wait_Helper.h"
#include "cassedo_tallisar_window/Speed_Conn_Queue_Dialog.h"
#include "stores/Record_File.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// An event without its text, which this fixture's handler drops. The comparison lets whole lists
// be checked with EXPECT_EQ.
struct TPagePosted {
    int Machine;
    TConnectEvent Event;
    int Value;
    bool operator==(const TPagePosted&) const = default;
};

// Binds the wizard to a codec object that keeps its messages in unit.Sent. Tests drive the form
// through its pages, buttons and timer slots, then look at what was sent, at Posted for the
// machine events and at Boxes for the questions asked. Time comes from the manual clock in steps,
// so the timers' work is tested by calling their slots instead of waiting.
class WizardPages : public TProgramSettingsTest {
protected:
    // The work is in Start(), so that the derived fixtures can run the same steps with their own
    // settings or access level.
    void SetUp() override { Start(""); }
    // Settings of [Appearance], then the wizard on an IP unit.
    void Start(const QByteArray& appearance, TUser_Type access = utNormal)
    {
        StartWithSettings({ { "ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n" + appearance } });
        // DateTimeNow is shared by all units and the replacement captures this fixture, so the old
        // function is kept here and put back in TearDown().
        savedNow = TAbstractQelUnit::DateTimeNow;
        // 2023-03-05 12:00:00 plus the manual clock.
        TAbstractQelUnit::DateTimeNow = [this] {
            // Day numbers count in days and a day has 86400000 milliseconds. A clock at 1000 gives
            // exactly 12:00:00, and one at 61000 gives 12:01:00.
            return DateTimeToDayNumber(QDateTime(QDate(2023, 3, 5), QTime(12, 0))) + double(steps.Clock().Now() - 1000) / 86400000.0;
        };
        // The access level goes into the factory before the unit and the wizard are set up, so a
        // read-only user is known by the time the wizard is bound.
        factory.SetUserAccessLevel(access);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "10.1.1.1";
        mcu.UnitRevision = "99.99";
        mcu.PrimaryMode = 2;
        // Puts a configuration in place as if the unit had sent it, so that the wizard finds a
        // current record when it is bound and when a dial reads it.
        unit.StoreReceivedMcuConfiguration(mcu);
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            unit.AudioProfileAt(n)->Number = n;
            unit.AudioProfileAt(n)->Name = "Audio " + QByteArray::number(n);
        }
        form = std::make_unique<TfrmQVSpeedConnect>();
        // Takes the place of the message box: the text is recorded and the next scripted answer is
        // used up. With no answers left it says Yes, so a test that scripts none has its questions
        // confirmed.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes.append(text);
            return Answers.isEmpty() ? QMessageBox::Yes : Answers.takeFirst();
        };
        form->SetUnit(&unit);
        // The link back from the unit, through which its news, such as a detected lock, reaches
        // the form. It is a plain pointer, so TearDown() must report the wizard closed before the
        // form goes.
        unit.ConnectionWizard = form.get();
        form->OnConnectEvent = [this](int machine, TConnectEvent event, int value, const QByteArray&) {
            Posted.append({ machine, event, value });
        };
        // Four entries, 0 to 3. Later tests count on this number when they check whether the
        // manual profile was added to the list.
        for (int n = 0; n < 4; ++n)
            form->AddIPProfile(QByteArray::number(n) + ". Profile " + QByteArray::number(n));
        form->show();
        QApplication::setActiveWindow(form.get());
        form->SetConnectionType(2);
        // Choosing the type sends messages and may post events of its own. Both records are
        // emptied so that a test sees only what it causes itself.
        unit.Sent.clear();
        Posted.clear();
    }
    void TearDown() override
    {
        // Start() may have stopped before the form was made, hence the check. The unit is told
        // first, while the form still exists, because it holds a pointer to it.
        if (form)
            unit.Wizard().ConnectionWizardClosed(form.get());
        form.reset();
        TAbstractQelUnit::DateTimeNow = savedNow;
        TProgramSettingsTest::TearDown();
    }
    // Names of the highlight frames shown.
    QStringList Highlights() const
    {
        // Asks for each frame's own hidden flag, whatever its parents do, whereas Shown() below
        // also counts a widget as not shown when a parent inside the form is hidden.
        QStringList shown;
        for (QFrame* frame : form->HighlightFrames())
            if (!frame->isHidden())
                shown.append(frame->objectName());
        return shown;
    }
    bool Shown(const QWidget* w) const { return w->isVisibleTo(form.get()); }

    // Members are destroyed in reverse order, so the clock and the factory outlive the unit, and
    // the unit outlives the form that refers to it.
    TManualSteps steps;
    TUnit_Factory factory;
    TCodec unit { nullptr, utCassedo };
    std::unique_ptr<TfrmQVSpeedConnect> form;
    QStringList Boxes;
    QList<QMessageBox::StandardButton> Answers;
    QList<TPagePosted> Posted;
    std::function<double()> savedNow;
};

// The same wizard with other settings or another user.
class WizardPagesPreset : public WizardPages {
protected:
    // The preset must be in the settings before the form is made, which is why it goes through
    // Start() and is not set in the test.
    void SetUp() override { Start("JournalistPresetCostCode=123456\r\n"); }
};
class WizardPagesQueueing : public WizardPages {
protected:
    void SetUp() override { Start("JournalistQueueing=1\r\n"); }
};
class WizardPagesReadOnly : public WizardPages {
protected:
    void SetUp() override { Start("", utReadOnly); }
};

TEST_F(WizardPages, EachIPStepShowsEnablesAndFocusesItsControls)
{
    // One step of the IP machine and what its page must look like. Highlights is compared as the
    // complete set, while the widget lists name only the controls worth checking. A null Focused
    // means that the focus is not checked for that step.
    struct TRow {
        TIPConnectState State;
        QStringList Highlights;
        QList<QWidget*> Enabled;
        QList<QWidget*> Disabled;
        QList<QWidget*> Hidden;
        QWidget* Focused;
    };
    TfrmQVSpeedConnect& f = *form;
    // The rows run one after the other on the same form, so each page must also undo what the page
    // before it left enabled, shown or highlighted.
    const TRow rows[] = {
        { ipsSelectType, { "shpCnctType" }, { f.sbtIPSel, f.sbtISDNSel }, { f.sbtLookup, f.bbtBack, f.sbtAutoDis35 },
            { f.gbxIPSettings, f.gpxAudCodec }, nullptr },
        { ipsCostCode, { "shpCostCode", "shpKeypad", "shpEnter" }, { f.edtCostCode, f.sbtIPSel },
            { f.sbtIpConnect, f.sbtIPDrop, f.cbxIPConnectProfile, f.bbtBack, f.sbtLookup, f.btnSetAudioProfile },
            { f.sbtDialConnect, f.sbtManIP, f.gbxDial, f.sbtLookupInfo, f.labManualIP }, f.edtCostCode },
        { ipsIPProfile, { "shpIPpresel", "shpManIP", "shpLookUp" },
            { f.cbxIPConnectProfile, f.bbtBack, f.sbtLookup, f.sbtManIP },
            { f.edtCostCode, f.cbxIPAudioProfile, f.btnSetAudioProfile }, { f.labManualIP }, f.cbxIPConnectProfile },
        { ipsAudioProfile, { "shpAudPresel" }, { f.cbxIPAudioProfile, f.btnSetAudioProfile },
            { f.cbxIPConnectProfile, f.sbtLookup, f.edtCostCode }, { f.sbtManIP }, f.cbxIPAudioProfile },
        { ipsAutoDisconnect, { "shpAutoDisconnect" }, { f.sbtAutoDis35, f.sbtAutoDiscMin, f.sedAutoDiscMin },
            { f.sbtIpConnect, f.cbxIPAudioProfile }, {}, f.sbtAutoDis35 },
        { ipsReadyToConnect, { "shpConnect" }, { f.sbtIpConnect }, { f.sbtAutoDis35, f.sbtIPQueue },
            { f.sbtDialConnect }, nullptr },
        { ipsConnecting, { "shpAutoDisconnect", "shpConnect" }, { f.sbtIPDrop },
            { f.sbtIpConnect, f.sbtIPSel, f.sbtISDNSel, f.bbtBack }, {}, nullptr },
        { ipsManualIP, { "shpIPedit", "shpKeypad", "shpEnter" }, { f.edtIPEdit }, { f.sbtLookup },
            { f.sbtManIP, f.cbxIPConnectProfile, f.edtIpPreselNo }, f.edtIPEdit },
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(int(row.State));
        form->ShowIPStatePage(row.State);
        // Both lists are sorted because only the set of frames matters, not the order in which
        // HighlightFrames() returns them.
        QStringList expected = row.Highlights;
        QStringList shown = Highlights();
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
        for (QWidget* w : row.Enabled)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : row.Disabled)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : row.Hidden)
            EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
        if (row.Focused) {
            EXPECT_EQ(form->focusWidget(), row.Focused);
        }
        // Every page but the queued start hides the queued time.
        EXPECT_TRUE(form->pnlQueue->isHidden());
    }
    // Going through all the steps sets no duration by itself.
    EXPECT_EQ(form->stxAutoDiscTime->text(), "N/A    ");
}

TEST_F(WizardPages, EachIsdnStepShowsItsBoxesLedsAndCallButtons)
{
    form->SetConnectionType(3);
    TfrmQVSpeedConnect& f = *form;
    // The line and level panels are absent up to the speed dial step and appear from dialling on.
    // Drop can be pressed only in the last two rows, where Dial is disabled and the IP type can no
    // longer be chosen.
    const struct {
        TDialConnectState State;
        QList<QWidget*> Shown;
        QList<QWidget*> Hidden;
        QList<QWidget*> Enabled;
        QList<QWidget*> Disabled;
    } rows[] = {
        { dcsCostCode, { f.gbxDial, f.gpxAudCodec, f.sbtDialConnect, f.sbtDialDrop },
            { f.gpxISDNLines, f.panVU, f.sbtIpConnect, f.sbtManualDial }, { f.edtCostCode },
            { f.sbtDialConnect, f.sbtDialDrop, f.cbxSpeedDialsSelection } },
        { dcsSpeedDial, { f.sbtManualDial }, { f.gpxISDNLines }, { f.cbxSpeedDialsSelection, f.sbtLookup, f.bbtBack },
            { f.edtCostCode, f.edtDial[0] } },
        { dcsDialling, { f.gpxISDNLines, f.panVU }, {}, { f.sbtDialDrop },
            { f.sbtDialConnect, f.sbtIPSel, f.sbtISDNSel, f.bbtBack } },
        { dcsConnected, { f.gbxDial, f.gpxISDNLines, f.panVU }, { f.sbtLookupInfo }, { f.sbtDialDrop },
            { f.sbtDialConnect, f.cbxSpeedDialsSelection, f.sbtIPSel } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.State));
        form->ShowDialStatePage(row.State, dcsCostCode);
        for (QWidget* w : row.Shown)
            EXPECT_TRUE(Shown(w)) << w->objectName().toStdString();
        for (QWidget* w : row.Hidden)
            EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
        for (QWidget* w : row.Enabled)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : row.Disabled)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
}

TEST_F(WizardPagesPreset, APresetCostCodeIsConfirmedHalfASecondLaterWithoutAKey)
{
    ASSERT_EQ(form->CurrentPageName(), "Cost Code");
    EXPECT_EQ(form->edtCostCode->text(), "123456");
    // The timer is started by the cost-code page when a preset fills the box, and the slot is
    // called directly below to save the half second. It must stop its own timer, or the
    // confirmation would be repeated on a later page.
    ASSERT_TRUE(form->tmrSkipCostCode.isActive());
    EXPECT_EQ(form->tmrSkipCostCode.interval(), 500);
    form->tmrSkipCostCodeTimer();
    EXPECT_FALSE(form->tmrSkipCostCode.isActive());
    EXPECT_EQ(form->CurrentPageName(), "IP Profile");
    EXPECT_EQ(form->CostCodeText(), "123456");
}

TEST_F(WizardPages, TheManualIPProfileTransmitsToTheTypedAddressAndMulticastOnlyForAGroup)
{
    const struct {
        QByteArray Address;
        quint8 Multicast;
    } cases[] = { { "239.1.2.3", 1 }, { "10.0.0.1", 0 }, { "224.0.0.9", 0 } };
    // The manual profile lives in the last slot of the unit's table. A port and a fourth route are
    // put there first, to show that the write keeps the port but switches off every route it does
    // not use.
    const int manual = unit.MaxIPProfiles() - 1;
    unit.IPProfileAt(manual)->UdpPort = 5004; // kept
    unit.IPProfileAt(manual)->TxRoutes[3] = { 1, "10.9.9.9" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address.toStdString());
        // Emptied for each case, so the count of 1 below means one profile message for each
        // address.
        unit.Sent.clear();
        form->SetManualIPMode(false); // the address box is typed into only in the manual step
        form->SetManualIPText(c.Address);
        form->SetManualIPMode(true);
        // In manual mode it is this page that builds the profile from the typed address, sends it
        // and lists it.
        form->ShowIPStatePage(ipsAudioProfile);
        const TIPProfile* p = unit.GetIPProfile(manual);
        EXPECT_EQ(p->Name, "Manual IP Connect");
        EXPECT_EQ(p->MulticastTransmit, c.Multicast);
        EXPECT_EQ(p->TransmitEnabled, 1);
        EXPECT_EQ(p->TxRoutes[0].Enabled, 1);
        EXPECT_EQ(p->TxRoutes[0].Address, c.Address);
        EXPECT_EQ(p->TxRoutes[3].Enabled, 0);
        EXPECT_EQ(p->UdpPort, 5004);
        EXPECT_EQ(unit.Count(30), 1);
    }
    // The list holds the manual profile once.
    EXPECT_EQ(form->cbxIPConnectProfile->findText(QString::number(manual) + ". Manual IP Connect"),
        form->cbxIPConnectProfile->count() - 1);
    EXPECT_EQ(form->cbxIPConnectProfile->count(), 5);
}

TEST_F(WizardPages, ClosingTheWizardDuringTheProfileWriteEndsTheWaitAndStopsThere)
{
    form->SetManualIPMode(false);
    form->SetManualIPText("10.0.0.1");
    form->SetManualIPMode(true);
    // The close arrives while the wizard waits for the unit to take the
    // profile.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    form->ShowIPStatePage(ipsAudioProfile);
    EXPECT_EQ(unit.Count(30), 1); // the profile went
    // The manual entry is added after the wait, so the list stays at the fixture's four.
    EXPECT_EQ(form->cbxIPConnectProfile->count(), 4); // the rest stopped with the wait
    // The form object still exists after close(), and a wait started later must give up as well,
    // not only the one that was running.
    EXPECT_FALSE(form->PumpWait(20, 1));
}

TEST_F(WizardPages, ThreeLineSamplesBusyIdleIdleWhileDiallingShowTheFailure)
{
    form->SetConnectionType(3);
    // A failure needs a busy sample followed by two idle ones. 1,0,0 has them; in 1,0,1 the line
    // is busy again; 0,0,0 was never busy; 5,5,0 has had only one idle sample so far.
    const struct {
        std::array<quint8, 3> Samples;
        bool Failed;
    } cases[] = { { { 1, 0, 0 }, true }, { { 1, 0, 1 }, false }, { { 0, 0, 0 }, false }, { { 5, 5, 0 }, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Samples[0] * 100 + c.Samples[1] * 10 + c.Samples[2]);
        // The sample history, the panel and the hint carry over between calls, so each case resets
        // them; otherwise the failure of the first case would show in those after it.
        form->ShowDialStatePage(dcsDialling, dcsReadyToDial);
        form->DialMachine()->State = dcsDialling;
        form->HideIsdnTimeOut();
        form->IsdnActivity = 0;
        form->ShowHint("");
        for (quint8 sample : c.Samples)
            form->ShowIsdnChannelStates(sample, 0);
        EXPECT_EQ(!form->pnlISDNTimeOut->isHidden(), c.Failed);
        EXPECT_EQ(form->staHint->text() == " Connection attempt failed. Please press the Drop button", c.Failed);
    }
    EXPECT_EQ(static_cast<QLabel*>(form->pnlISDNTimeOut)->text(),
        "ISDN call failed. Please press the Drop button to try again...");
}

TEST_F(WizardPages, TheRateOfTheDialProfileSetsTheDialFieldsAndChannels)
{
    form->SetConnectionType(3);
    TCassedoTallisar_Codec_Settings settings;
    // Rate 0 gives no number of channels. The label and the count then say 0, yet all eight dial
    // boxes stay open for typing. The audio profile number is taken from in front of the dot in
    // the name.
    settings.Rate = 0;
    form->ShowDialCodecSettings("3. Audio 3", settings);
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_TRUE(Shown(form->DialEditOfChannel(channel))) << channel;
    EXPECT_EQ(form->labSDCnctLinesRqd->text(), "Channels Required = 0");
    EXPECT_EQ(form->ChannelsRequired(), 0);
    EXPECT_EQ(form->AudioProfileText(), "3");
}

TEST_F(WizardPages, ALockOutMakesTheWizardReadOnlyAndSaysWhoOncePerDetection)
{
    const struct {
        QByteArray Machine;
        QByteArray User;
        QString Text;
    } cases[] = {
        { "STUDIO7", "anna", "STUDIO7\\anna is configuring this unit. You will not be able to modify any settings." },
        { "", "", "Another user is configuring this unit. You will not be able to modify any settings." },
    };
    for (const auto& c : cases) {
        Boxes.clear();
        unit.SetLockedByMachine(c.Machine);
        unit.SetLockedByUser(c.User);
        // Detection only starts the timer, and the message comes from the timer's slot. The names
        // are set beforehand because the text is made from them. As the slot stops the timer, one
        // detection gives one box.
        unit.RemoteLockDetected();
        ASSERT_TRUE(form->tmrUnitLockOut.isActive());
        form->tmrUnitLockOutTimer();
        EXPECT_FALSE(form->tmrUnitLockOut.isActive());
        EXPECT_EQ(Boxes, QStringList { c.Text });
    }
    // Read-only: the inputs stay disabled whatever page comes next.
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    // Showing a page normally enables its controls, the cost-code box among them. The lock must
    // win over that, or moving to another step would open the wizard again.
    form->ShowIPStatePage(ipsCostCode);
    for (QWidget* w : std::initializer_list<QWidget*> { form->edtCostCode, form->sbtIPSel, form->sbtISDNSel,
             form->sbtDigit[5], form->sbtIpConnect, form->sbtAutoDis35 })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(WizardPagesReadOnly, AReadOnlyUserHasAReadOnlyWizardFromTheStart)
{
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    EXPECT_FALSE(form->tmrUnitLockOut.isActive()); // no lock-out to tell of
    EXPECT_FALSE(form->edtCostCode->isEnabled());
    EXPECT_FALSE(form->sbtISDNSel->isEnabled());
    // Close is left out of the lock, so a user who may not change settings can still leave the
    // wizard.
    EXPECT_TRUE(form->sbtClose->isEnabled());
}

TEST_F(WizardPages, TheMinutesButtonPostsAtLeastTwoMinutes)
{
    form->ShowIPStatePage(ipsAutoDisconnect);
    // An empty box and a 1 both give 2, the lower limit, while 90 passes unchanged.
    const struct {
        QString Typed;
        int Minutes;
    } cases[] = { { "", 2 }, { "1", 2 }, { "90", 90 } };
    for (const auto& c : cases) {
        Posted.clear();
        // Empties the text of the spin box, which for the first case stays that way until the
        // button is pressed.
        form->sedAutoDiscMin->clear();
        if (!c.Typed.isEmpty())
            form->sedAutoDiscMin->setValue(c.Typed.toInt());
        form->sbtAutoDiscMin->click();
        // Asserted because first() on an empty list is not allowed. Only the first event is
        // compared, as the machine may post others in reply.
        ASSERT_FALSE(Posted.isEmpty()) << c.Typed.toStdString();
        EXPECT_EQ(Posted.first(), (TPagePosted { 2, ceAutoDiscMinutes, c.Minutes })) << c.Typed.toStdString();
    }
}

TEST_F(WizardPages, DropWhileDiallingOnlyWarnsAndTheDurationsEndDoesNothing)
{
    form->SetConnectionType(3);
    form->ShowDialStatePage(dcsDialling, dcsReadyToDial);
    // Set beside the page because the Drop handler goes by the machine's state, and showing a page
    // alone does not stand for a dial in progress.
    form->DialMachine()->State = dcsDialling;
    Posted.clear();
    form->sbtDialDrop->click();
    EXPECT_EQ(Boxes, QStringList { "Please wait until the ISDN call succeeds or times out before disconnecting it" });
    // The way taken when the duration runs out, with no operator at the button: it must neither
    // show a second box nor drop the call, so Boxes stays at one.
    form->sbtDialDropClick(false);
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Posted.isEmpty());
    EXPECT_TRUE(form->pnlChangingMode->isHidden());
}

// One dial per press in the wizard too: a second Dial press while the
// dial's selection goes to the unit, or while the dial waits for the unit's
// record as the program last wrote it, is ignored. Before, the second press
// ran after the first: after a dial that went it found the call dialling,
// but after one the unit did not answer it waited a second again and told
// the operator a second time.
TEST_F(WizardPages, ASecondDialPressWhileTheDialIsPreparedOrSentIsIgnored)
{
    SinkRecorder sinks; // the unit's boxes
    // In the first round the unit's record is current and the dial goes out. In the second the
    // record is outdated and its read gets no answer, so the dial must be given up with one
    // message.
    for (const bool answering : {true, false}) {
        SCOPED_TRACE(answering ? "the record as written is held" : "the unit does not answer its read");
        form->SetConnectionType(3);
        form->DialMachine()->State = dcsReadyToDial;
        form->ShowDialStatePage(dcsReadyToDial, dcsAutoDisconnect);
        for (QLineEdit* edit : form->edtDial)
            edit->setText("0123456");
        // The unit's record as the program last wrote it (the type's
        // commit), its selection another speed dial than the dial's.
        TCassedoTallisar_MCU_Configuration mcu = *unit.McuConfiguration();
        mcu.PrimarySelection = 0;
        unit.StoreReceivedMcuConfiguration(mcu);
        unit.Calls().CallSpeedDial = 4;
        if (!answering) {
            // A commit wrote the record: the unit's copy is from before.
            QByteArray record;
            ASSERT_TRUE(unit.Messages().BuildMcuRecord(record));
            unit.Messages().SendMcuConfiguration(TCassedoTallisar::McuSlot, record);
        }
        unit.Sent.clear();
        bool pressed = false;
        // Runs at each step of the wizard's waits and presses Dial on the first one, while the
        // first press is still being handled. The flag is set before the click, because a wait
        // inside that click would call the hook again and press without end.
        platform::TWaitHelper::SetStepHook([&](int ms) {
            steps.Advance(quint64(ms));
            if (!std::exchange(pressed, true))
                form->sbtDialConnect->click();
            QCoreApplication::processEvents();
        });
        form->sbtDialConnect->click();
        // Replaced before the round ends because the hook above refers to the local variable
        // pressed, which is gone after this round.
        platform::TWaitHelper::SetStepHook([this](int ms) {
            steps.Advance(quint64(ms));
            QCoreApplication::processEvents();
        });
        // Shows that a wait really took place; without one the second press would never have
        // happened and the checks below would prove nothing.
        EXPECT_TRUE(pressed);
        // One message when the record is held, even with two presses, and none when the read
        // fails. The texts are joined with a bar, so a message told twice would not match.
        EXPECT_EQ(unit.Count(26), answering ? 1 : 0);
        EXPECT_EQ(QByteArrayList(sinks.Messages).join('|').toStdString(),
            answering ? "" : TAbstractQelUnit::NoCurrentRecordText);
        // After the failed read the machine is still ready, so the operator can press Dial again.
        EXPECT_EQ(form->DialMachine()->State, answering ? dcsDialling : dcsReadyToDial);
        sinks.Messages.clear();
    }
}

TEST_F(WizardPages, TheDurationCountsDownOnlyWhileTheCallCanBeDroppedThenDrops)
{
    form->ShowIPStatePage(ipsConnected);
    form->SetAutoDisconnect(3);
    // An enabled Drop button is what tells the countdown that there is a call to end. While it is
    // disabled a tick leaves the 3 seconds untouched.
    form->sbtIPDrop->setEnabled(false);
    form->tmrAutoDiscTimer();
    EXPECT_EQ(form->AutoDisconnectSecs(), 3);
    form->sbtIPDrop->setEnabled(true);
    // The ticks take 3 to 2, 1 and 0. Reaching 0 posts a single drop and sets the duration back to
    // none, so a further tick has nothing to count.
    for (int tick = 0; tick < 3; ++tick)
        form->tmrAutoDiscTimer();
    EXPECT_EQ(form->AutoDisconnectSecs(), ConnectTexts::NoAutoDisconnect);
    EXPECT_EQ(Posted, (QList<TPagePosted> { { 2, ceDrop, 0 } }));
}

TEST_F(WizardPagesQueueing, AQueuedCallStartsWhenItsTimeComes)
{
    form->ShowIPStatePage(ipsReadyToConnect);
    ASSERT_TRUE(form->sbtIpConnect->isEnabled());
    QDateTime asked;
    // Plays the operator in the queue dialog: it notes the time the dialog proposes, then chooses
    // 12:01 and accepts. The cast holds because the queue button runs this type of dialog.
    form->RunDialog = [&](QDialog& dialog) {
        auto& queue = static_cast<TfrmSpeedConnQueueDlg&>(dialog);
        asked = queue.GetQueuedTime();
        queue.SetQueued(true);
        queue.SetQueuedTime(QDateTime(QDate(2023, 3, 5), QTime(12, 1)));
        return int(QDialog::Accepted);
    };
    form->sbtIPQueue->click();
    EXPECT_LT(qAbs(asked.msecsTo(QDateTime(QDate(2023, 3, 5), QTime(12, 0)))), 1000); // the dialog starts at now
    ASSERT_FALSE(form->pnlQueue->isHidden());
    EXPECT_EQ(form->lblQueueDateTime->text(), "12:01:00, 5 Mar 2023");
    EXPECT_TRUE(form->tmrQueue.isActive());

    // At 12:00:59 the time has not come and nothing is posted. One more second makes it exactly
    // 12:01:00, which already counts as due.
    steps.Advance(59000);
    form->tmrQueueTimer();
    EXPECT_TRUE(Posted.isEmpty());
    steps.Advance(1000);
    form->tmrQueueTimer();
    EXPECT_FALSE(form->tmrQueue.isActive());
    EXPECT_TRUE(form->pnlQueue->isHidden());
    // The queued start must do the same as a press of Connect: post the event and mark the call as
    // placed, the flag that the offer to store a destination depends on.
    EXPECT_EQ(Posted.value(0), (TPagePosted { 2, ceConnect, 0 }));
    EXPECT_TRUE(form->CallPlaced);

    // Cancel in the dialog takes the queued time away; the dialog's own
    // Cancel changes nothing.
    form->pnlQueue->show();
    form->RunDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form->sbtIPQueue->click();
    EXPECT_FALSE(form->pnlQueue->isHidden());
    form->RunDialog = [](QDialog& dialog) {
        static_cast<TfrmSpeedConnQueueDlg&>(dialog).SetQueued(false);
        return int(QDialog::Accepted);
    };
    form->sbtIPQueue->click();
    EXPECT_TRUE(form->pnlQueue->isHidden());
}

TEST_F(WizardPages, AQueuedIsdnConnectionIsRestoredOnceTheUnitsStatusHasCome)
{
    const QDateTime due(QDate(2023, 3, 5), QTime(12, 30));
    unit.SetQueuedConnectionTime(DateTimeToDayNumber(due));
    // Held by the unit in this order: connection type 3, speed dial 4, audio profile 2, 600
    // seconds and the cost code. It must be in place before SetConnectionType(), which looks for
    // it and begins the restore.
    unit.QueuedConnection = { 3, 4, 2, 600, "Q12345" };
    // The restore chooses by number, so the lists get entries that begin with 4 and 2.
    form->AddSpeedDial("4. Studio");
    form->AddDialAudioProfile("2. Audio 2");
    form->SetConnectionType(3);
    ASSERT_FALSE(form->pnlRestoreQueuedConnection->isHidden());
    EXPECT_EQ(form->edtCostCode->text(), ""); // no preset while restoring
    ASSERT_TRUE(form->tmrRestoreQueue.isActive());
    EXPECT_EQ(form->tmrRestoreQueue.interval(), 2500);

    // Until the status has come the slot only shortens its interval from 2500 to 500 milliseconds
    // and tries again. The unit keeps its queued time, so nothing is lost if the wizard does not
    // get any further.
    form->SetWaitingForStatus(true);
    form->tmrRestoreQueueTimer();
    EXPECT_EQ(form->tmrRestoreQueue.interval(), 500);
    EXPECT_FALSE(form->pnlRestoreQueuedConnection->isHidden());
    EXPECT_GT(unit.QueuedConnectionTime(), 0);

    form->SetWaitingForStatus(false);
    form->tmrRestoreQueueTimer();
    EXPECT_FALSE(form->tmrRestoreQueue.isActive());
    EXPECT_TRUE(form->pnlRestoreQueuedConnection->isHidden());
    // The queued call has moved to the wizard, whose own timer now runs. The unit's copy is
    // cleared so that the call is not held in both places.
    EXPECT_EQ(unit.QueuedConnectionTime(), 0);
    // The machine goes straight to the last step before the dial, with the cost code, speed dial,
    // profile and duration filled in as if they had been entered.
    EXPECT_EQ(form->DialMachine()->State, dcsReadyToDial);
    EXPECT_EQ(form->CostCodeText(), "Q12345");
    EXPECT_EQ(form->SpeedDialText(), "4");
    EXPECT_EQ(form->AudioProfileText(), "2");
    EXPECT_EQ(form->AutoDisconnectSecs(), 600);
    EXPECT_FALSE(form->pnlQueue->isHidden());
    EXPECT_EQ(form->lblQueueDateTime->text(), "12:30:00, 5 Mar 2023");
    EXPECT_TRUE(form->tmrQueue.isActive());
    EXPECT_EQ(unit.Calls().CostCode, "Q12345");
}

TEST_F(WizardPages, ClosingHandsOverOrAsksAboutTheDurationAndTheQueuedCall)
{
    const QString durationQuestion = "Closing the Journalist Panel will cancel Auto-Disconnect on the current "
                                     "connection. Do you really want to close it?";
    const QString queueQuestion
        = "Closing the Journalist Panel will cancel a Queued Connection. Do you really want to close it?";
    const QString handOverQuestion = "You have scheduled a Queued Connection in Connection Wizard.\r\nIf you close "
                                     "the Wizard now, the Queued Connection will be honoured only if:\r\n  - The "
                                     "unit remains in the IP mode,\r\n  - No other call is started,\r\n  - The "
                                     "selected Speed Dial and Audio Profile remain valid\r\n\r\nDo you really want "
                                     "to close the Wizard?";
    // Without Extended, closing cancels a duration or a queued call, so the wizard asks first.
    // With it the unit takes them over: a duration is handed over without a question, a queued
    // call after one. In the fifth row the answer No keeps the wizard open, yet the duration has
    // already been handed to the unit.
    const struct {
        bool Extended;
        bool Duration;
        bool Queued;
        QList<QMessageBox::StandardButton> Answers;
        bool Closes;
        QStringList Asked;
        bool DurationHanded;
        bool QueueHanded;
    } cases[] = {
        { false, true, false, { QMessageBox::No }, false, { durationQuestion }, false, false },
        { false, true, false, { QMessageBox::Yes }, true, { durationQuestion }, false, false },
        { true, true, false, {}, true, {}, true, false },
        { false, false, true, { QMessageBox::No }, false, { queueQuestion }, false, false },
        { true, true, true, { QMessageBox::No }, false, { handOverQuestion }, true, false },
        { true, false, true, { QMessageBox::Yes }, true, { handOverQuestion }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extended * 100 + c.Duration * 10 + c.Queued);
        unit.FeatureWord1 = c.Extended ? 1 : 0;
        // Cleared for each case, so that a value handed over by the one before is not taken for a
        // result of this one.
        unit.SetAutoDisconnectTime(0);
        unit.SetQueuedConnectionTime(0);
        unit.QueuedConnection = {};
        // Showing the page also hides the queue panel left by the case before, so it is visible
        // only when this case shows it again.
        form->ShowIPStatePage(c.Duration ? ipsConnected : ipsReadyToConnect);
        form->SetAutoDisconnect(c.Duration ? 35 * 60 : ConnectTexts::NoAutoDisconnect);
        form->SetCostCodeText("654321");
        if (c.Queued) {
            form->QueuedTime = QDateTime(QDate(2023, 3, 5), QTime(13, 0));
            form->pnlQueue->show();
        }
        Boxes.clear();
        Answers = c.Answers;
        // Asks the questions and hands over but does not close the form, which is therefore still
        // there for the next case.
        EXPECT_EQ(form->CanClose(), c.Closes);
        EXPECT_EQ(Boxes, c.Asked);
        // The unit keeps the end as a point in time, not as a remainder: 35 minutes are 2100
        // seconds, added to now as 2100/86400 of a day. The tolerance of 1e-9 days is under a
        // tenth of a millisecond.
        if (c.DurationHanded)
            EXPECT_NEAR(unit.AutoDisconnectTime(), TAbstractQelUnit::DateTimeNow() + 2100.0 / 86400.0, 1e-9);
        else
            EXPECT_EQ(unit.AutoDisconnectTime(), 0);
        if (c.QueueHanded) {
            EXPECT_NEAR(unit.QueuedConnectionTime(), DateTimeToDayNumber(form->QueuedTime), 1e-9);
            // The unit needs the type and the cost code along with the time, as it has to start
            // the call without the wizard.
            EXPECT_EQ(unit.QueuedConnection.ConnectionType, 2);
            EXPECT_EQ(unit.QueuedConnection.CostCode, "654321");
        } else {
            EXPECT_EQ(unit.QueuedConnectionTime(), 0);
        }
    }
}

TEST_F(WizardPages, TheLookUpInfoKeepsItsPaddingAndIsHiddenByANewCostCodePage)
{
    TLookUpEntry entry;
    ClearLookUpEntry(entry);
    entry.NAME = "BBC Leeds";
    entry.CONTACT_NAME = "Jo";
    entry.CONTACT_PHONE = "0113";
    // 30 is above 24, the highest audio profile, and is shown as Unknown; the 7 used further down
    // is shown as it is. An empty location becomes "Undefined Location", and a filled one loses
    // the blanks around it.
    entry.AUDIO_PROFILE = 30;
    // The labels are padded to 19 characters so that the colons stand under each other, which is
    // why the blanks are compared exactly.
    EXPECT_EQ(TfrmQVSpeedConnect::LookupInfoText(entry),
        "Info for Look-Up entry BBC Leeds (Undefined Location):\r\n\r\nContact Name       : Jo\r\nContact Phone      "
        ": 0113\r\nLast Audio Profile : Unknown");
    entry.LOCATION = " Leeds ";
    entry.AUDIO_PROFILE = 7;
    EXPECT_TRUE(TfrmQVSpeedConnect::LookupInfoText(entry).startsWith("Info for Look-Up entry BBC Leeds (Leeds):"));
    EXPECT_TRUE(TfrmQVSpeedConnect::LookupInfoText(entry).endsWith("Last Audio Profile : 7"));

    // Not valid: no box.
    form->LookUpEntry = entry;
    form->LookUpEntry.Valid = 0;
    form->sbtLookupInfoClick();
    EXPECT_TRUE(Boxes.isEmpty());
    // Shown by hand, since no look-up has been made here, to see that the cost-code page hides it:
    // a new connection must not offer the details of an earlier look-up.
    form->sbtLookupInfo->show();
    form->ShowIPStatePage(ipsCostCode);
    EXPECT_TRUE(form->sbtLookupInfo->isHidden());
}

} // namespace
