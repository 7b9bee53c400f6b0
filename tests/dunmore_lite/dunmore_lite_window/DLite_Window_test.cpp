// The Dunmore Lite window: one window bound to one unit at a time, the
// caption, the fills from the unit's records (version check, "Auto" values,
// the aux panel's needs, no edit raised), the read-only and lock-out rules,
// the reconfiguration countdown, the statistics interval and the SIP lamp.
#include "DLite_Window_Fixture.h"

#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <stdexcept>

namespace {

// The second Open call has to return the pointer of the first, so the window is rebound and not
// rebuilt. Rebinding has to release the first unit completely: its WindowBound flag drops and
// OpenFor finds nothing for it, while the MDI area still holds a single subwindow.
TEST_F(DLiteWindowTest, OneWindowShowsOneUnitAndASecondUnitRebindsIt)
{
    Start();
    TDLite* first = AddUnit("127.0.0.41", "First");
    TDLite* second = AddUnit("127.0.0.42", "Second");
    TDunmoreLite_Form* form = Open(first);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Dunmore Lite view..");
    EXPECT_EQ(Caption, MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + " - Viewing Zenthar : 127.0.0.41");
    EXPECT_FALSE(NavigationShown);
    EXPECT_TRUE(first->WindowBound);
    EXPECT_EQ(form->labTitle->text(), "Zenthar : First");
    for (QFrame* panel : { form->MCU_Panel, form->IP_Panel, form->Audio_Codec_Panel, form->Aux_Panel })
        EXPECT_EQ(panel->size(), QSize(902, 344)) << panel->objectName().toStdString();
    EXPECT_FALSE(form->MCU_Panel->isHidden());
    // The tile's address is kept to compare with the tile present after the rebind. The two have
    // to differ, because the tile belongs to the unit shown and is replaced with it, while the
    // form around it stays. The old pointer is compared as an address after that point and is not
    // dereferenced.
    QWidget* firstTile = form->Tile();
    ASSERT_NE(firstTile, nullptr);
    EXPECT_EQ(firstTile->geometry(), QRect(63, 450, 900, 94));

    TDunmoreLite_Form* again = Open(second);
    EXPECT_EQ(again, form);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(form->ShownUnit(), second);
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*first), nullptr);
    EXPECT_FALSE(first->WindowBound);
    EXPECT_TRUE(second->WindowBound);
    EXPECT_EQ(Caption, MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + " - Viewing Zenthar : 127.0.0.42");
    EXPECT_NE(form->Tile(), nullptr);
    EXPECT_NE(form->Tile(), firstTile);

    // Closing through the unit clears the shared window pointer as well as the unit's own flag,
    // and it brings back the navigation that opening the window had hidden.
    second->CloseView();
    EXPECT_EQ(TDLite::UnitWindow(), nullptr);
    EXPECT_FALSE(second->WindowBound);
    EXPECT_TRUE(NavigationShown);
}

// The check runs when the MCU record arrives, not when the window opens, so Open succeeds even for
// a unit that is refused a moment later. A refusal shows one box and unbinds the window. An
// accepted version shows no box and goes into the revision label.
TEST_F(DLiteWindowTest, AnMcuOlderThan132ShowsTheWarningAndClosesTheView)
{
    Start();
    // The rows stand on both sides of the limit: 1.31 is refused and 1.32 is the first one
    // accepted. 2.05 guards against comparing the minor number alone, since 5 is less than 32 but
    // the major number is higher.
    const struct {
        const char* Firmware;
        bool Refused;
    } rows[] = { { "1.31", true }, { "1.32", false }, { "2.05", false }, { "", false } };
    int n = 50;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Firmware);
        TDLite* unit = AddUnit("127.0.0." + QByteArray::number(n++));
        ASSERT_NE(Open(unit), nullptr);
        Boxes.clear();
        ASSERT_TRUE(GiveMcuRecord(*unit, McuRecord(row.Firmware)));
        if (row.Refused) {
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_EQ(Boxes[0], TDLite::VersionWarning);
            EXPECT_TRUE(Boxes[0].startsWith("Warning - This GUI only supports contact with Zenthars's with MCU "
                                            "Version 1.32 or later."));
            EXPECT_EQ(TUnit_Window_Frame::OpenFor(*unit), nullptr);
            EXPECT_FALSE(unit->WindowBound);
            // Objects released with deleteLater wait for an event loop, and this test doesn't run
            // one between rows. Sending the deferred deletions here finishes the closing of the
            // refused view before the next row opens a window.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            EXPECT_TRUE(Boxes.isEmpty());
            auto* form = Caught(unit);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Control<QLabel>("MCU_Card_Code_Version_Label")->text(),
                QStringLiteral("Unit Revision : ") + row.Firmware);
            unit->CloseView();
        }
        // This holds for both branches. A loading flag left up after a refusal would make later
        // changes look like part of a fill.
        EXPECT_FALSE(unit->Configuration_Loading());
    }
}

// Zero in the record means "Auto" on the screen for all three fields, and other values appear as
// plain numbers. Both rows use the same unit and form, so the second row also proves that a number
// replaces an "Auto" shown earlier.
TEST_F(DLiteWindowTest, ZeroLatencyPacketSizeAndPortShowAuto)
{
    Start();
    const struct {
        int Latency, PacketSize, Port;
        const char *LatencyText, *PacketText, *PortText;
    } rows[] = { { 0, 0, 0, "Auto", "Auto", "Auto" }, { 40, 256, 5004, "40", "256", "5004" } };
    TDLite* unit = AddUnit("127.0.0.43");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    for (const auto& row : rows) {
        TDLite_IP_Configuration ip;
        // The latency is a 16-bit field of the record, hence the cast from the table's int. The
        // values used here, 0 and 40, fit without loss.
        ip.ReceiveLatency = quint16(row.Latency);
        ip.PacketSize = row.PacketSize;
        ip.IPPort = row.Port;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        unit->ShowSlotPanel(TDLite::IPSlot, -1);
        EXPECT_FALSE(form->IP_Panel->isHidden());
        EXPECT_EQ(form->Control<QComboBox>("Receive_Buffer_Latency_ComboBox")->currentText(), row.LatencyText);
        EXPECT_EQ(form->Control<QComboBox>("cbxPacketSzR1")->currentText(), row.PacketText);
        EXPECT_EQ(form->Control<QComboBox>("cbxTxIPPortR1")->currentText(), row.PortText);
    }
}

// The aux panel needs the audio record before it can be filled. The aux record is still accepted
// and the panel still opens, but its boxes stay unchecked until the audio record is there and the
// panel is shown again.
TEST_F(DLiteWindowTest, AnAuxRecordBeforeTheAudioRecordFillsNothing)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.44");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    TDLite_Aux_Configuration aux;
    aux.AuxDataEnabled = true;
    // One bit stands for each relay output, lowest bit first. 0x05 is binary 101, so outputs 1 and
    // 3 are on and output 2 is off, which the checks at the end of the test read back.
    aux.RelayOutputs = 0x05;
    ASSERT_TRUE(GiveAuxRecord(*unit, aux));
    unit->ShowSlotPanel(TDLite::AuxSlot, -1);
    EXPECT_FALSE(form->Aux_Panel->isHidden());
    // The fill gives up early here, and it still has to lower the loading flag on its way out.
    // Otherwise edits made by the user afterwards would be taken for filling.
    EXPECT_FALSE(unit->Configuration_Loading());
    EXPECT_FALSE(form->Control<QCheckBox>("ckxAuxDataEnable")->isChecked());
    EXPECT_FALSE(form->Control<QCheckBox>("ckxRelayOp1")->isChecked());

    TDLite_Audio_Configuration audio;
    audio.CardType = 3;
    audio.Algorithm = 1;
    ASSERT_TRUE(GiveAudioRecord(*unit, audio));
    // The aux record isn't sent a second time. Showing the panel again fills it from the record
    // the unit has kept since before the audio record came.
    unit->ShowSlotPanel(TDLite::AuxSlot, -1);
    EXPECT_TRUE(form->Control<QCheckBox>("ckxAuxDataEnable")->isChecked());
    EXPECT_TRUE(form->Control<QCheckBox>("ckxRelayOp1")->isChecked());
    EXPECT_FALSE(form->Control<QCheckBox>("ckxRelayOp2")->isChecked());
    EXPECT_TRUE(form->Control<QCheckBox>("ckxRelayOp3")->isChecked());
    EXPECT_FALSE(unit->Configuration_Loading());
}

// The display and the record differ on purpose in this case. With no feature word received, the
// window selects the remote relay button although the record says RelayModeRemote is false. The
// fill must not write that choice back, or opening the panel would turn into an edit the user
// didn't make.
TEST_F(DLiteWindowTest, WithoutAFeatureWordTheAuxFillShowsRemoteRelaysAndLeavesThePendingRecord)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.45");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(GiveAudioRecord(*unit, TDLite_Audio_Configuration {}));
    TDLite_Aux_Configuration aux;
    aux.RelayModeRemote = false;
    aux.EmbeddedRemoteControl = true;
    ASSERT_TRUE(GiveAuxRecord(*unit, aux));
    unit->ShowSlotPanel(TDLite::AuxSlot, -1);
    ASSERT_NE(unit->AuxConfiguration(), nullptr);
    // The whole record is compared, not just the relay mode, so a change the fill made to any
    // field that takes part in the comparison shows up here, such as a cleared
    // EmbeddedRemoteControl.
    EXPECT_EQ(*unit->AuxConfiguration(), aux);
    EXPECT_FALSE(unit->AuxEdited);
    EXPECT_TRUE(form->Control<QRadioButton>("rgpAuxRemoteControlEnables_1")->isChecked());
}

// Setting a widget from code sends the same change signals as a user's input, so each fill could
// mark its own record as edited. The records carry many values other than the defaults, which
// makes the widgets really change and their handlers really run.
TEST_F(DLiteWindowTest, AFullFillRaisesNoEditFlag)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.46");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    unit->FeatureWordReceived = true;
    // The low 21 bits are all set, so controls that depend on one of these features take part in
    // the fill too.
    unit->FeatureWord = 0x001FFFFF;
    TDLite_MCU_Configuration mcu = McuRecord("1.40");
    mcu.TrapEnabled[2] = true;
    mcu.MacAddress = "00:11:22:33:44:55";
    ASSERT_TRUE(GiveMcuRecord(*unit, mcu));
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = true;
    ip.IPMode = 1;
    ip.MulticastReceive = true;
    ip.Routes[2].Enabled = true;
    // Route 0 refers to address-book entry 20, while the book gets just entries 3 and 20. The SIP
    // list holds the filled entries, so its count is 2 and entry 20 sits in second place. Using
    // the entry number as a list index would pick nothing.
    ip.Routes[0].SipEntry = 20;
    ASSERT_TRUE(GiveIPRecord(*unit, ip));
    unit->AddressBook[3].Entry.SipUri = "sip:three@example.invalid";
    unit->AddressBook[20].Entry.SipUri = "sip:twenty@example.invalid";
    TDLite_Audio_Configuration audio;
    audio.CardType = 1;
    audio.Algorithm = 2;
    audio.Stereo = 1;
    audio.SilenceTimeout = 200;
    audio.SwitchoverEnabled = true;
    ASSERT_TRUE(GiveAudioRecord(*unit, audio));
    TDLite_Aux_Configuration aux;
    aux.AuxDataEnabled = true;
    aux.BaudCode = 3;
    ASSERT_TRUE(GiveAuxRecord(*unit, aux));
    // Giving the records may itself mark the unit as modified. Clearing the mark here means that a
    // mark found after the loop was raised by showing the panels.
    unit->SetModified(false);
    for (int slot : { 9, 8, 1, 6 })
        unit->ShowSlotPanel(slot, -1);
    EXPECT_FALSE(unit->McuEdited || unit->IPEdited || unit->AudioEdited || unit->AuxEdited);
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(unit->Configuration_Loading());
    // What the fills showed.
    EXPECT_TRUE(form->Control<QCheckBox>("cbxEnableTrap3")->isChecked());
    EXPECT_EQ(form->Control<QComboBox>("cmbIPMode")->currentText(), "SIP");
    EXPECT_EQ(form->Control<QComboBox>("cmbSipUserR1")->count(), 2);
    EXPECT_EQ(form->Control<QComboBox>("cmbSipUserR1")->currentText(), "sip:twenty@example.invalid");
    EXPECT_EQ(form->Control<QComboBox>("Algorithm_ComboBox")->currentText(), "Enhanced qel-X 24 bit");
    // The record travels as a type-6 unit writes it: an analogue duplex card.
    EXPECT_EQ(form->Control<QLabel>("Codec_Type_Label")->text().toStdString(), "Codec Type : Analogue Duplex");
    // isVisibleTo asks whether the box would be visible if the audio panel were. A plain isVisible
    // would also be false merely because another panel was shown last, and so would prove nothing.
    EXPECT_FALSE(form->Control("Digitial_Fso_GroupBox")->isVisibleTo(form->Audio_Codec_Panel));
    EXPECT_EQ(form->Control<QLineEdit>("edtExtendedSilenceDetectTimeout")->text(), SecondsToText(200));
    EXPECT_FALSE(form->Control("rgpIOImpedance")->isHidden());
    EXPECT_EQ(form->Control<QComboBox>("rgpAuxDataBaudIP")->currentIndex(), TDLite::BaudCodeToIndex(3));
}

// The checks compare the complete list of usable inputs, so they fail when the refresh box is
// locked and also when one input too many is left open. The timer's handler is called directly,
// which spares the test from waiting for a tick.
TEST_F(DLiteWindowTest, AReadOnlyUserCanUseOnlyTheAutomaticRefreshOnPerformanceMonitoring)
{
    Start(QByteArray(), utReadOnly);
    TDLite* unit = AddUnit("127.0.0.47");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(GiveIPRecord(*unit, TDLite_IP_Configuration {}));
    unit->ShowSlotPanel(TDLite::IPSlot, -1);
    // The page is looked up by its caption, so the test doesn't depend on the order of the tabs.
    form->pgcIPSetup->setCurrentWidget(TDunmoreLite_Form::PageByCaption(form->pgcIPSetup, "Performance Monitoring"));
    form->ReadOnlyTimerTimer();
    EXPECT_EQ(UsableInputs(form), QStringList { "AutoUpdate_PM_CheckBox" });
    EXPECT_FALSE(form->btnResetStats->isEnabled());

    // Any other page or panel: nothing usable, a fill included.
    form->pgcIPSetup->setCurrentIndex(0);
    form->ReadOnlyTimerTimer();
    EXPECT_EQ(UsableInputs(form), QStringList());
    unit->ShowSlotPanel(TDLite::McuSlot, -1);
    // No timer handler is called between this fill and the check. The fill has to leave the inputs
    // locked by itself, since inputs opened until the next tick would let a read-only user edit in
    // the meantime.
    GiveMcuRecord(*unit, McuRecord("1.40"));
    EXPECT_EQ(UsableInputs(form), QStringList());
}

// No card record is given at all, so each of these slots counts as empty and the request to show
// it is ignored. The window stays on the MCU panel it opened with, in what is shown as well as in
// what ShownSlot reports.
TEST_F(DLiteWindowTest, ATileWithoutItsCardRecordShowsNothing)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.65");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    for (int slot : { TDLite::AuxSlot, TDLite::AudioSlot, TDLite::IPSlot, 3 }) {
        EXPECT_FALSE(unit->IsSlotOccupied(slot)) << slot;
        EXPECT_FALSE(form->MCU_Panel->isHidden()) << slot;
        EXPECT_EQ(form->ShownSlot(), TDLite::McuSlot) << slot;
    }
}

// The form counts its sweeps in ReadOnlySweeps, and the test compares that count before and after
// an event. A tick that finds the same state leaves the count alone. A lock that has just
// appeared, or a newly shown panel, raises it.
TEST_F(DLiteWindowTest, TheReadOnlySweepRunsOnAChangeNotOnEveryTick)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.48");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    unit->ShowSlotPanel(TDLite::IPSlot, 1);
    // This is the baseline. The receiver box is usable before the lock, so the empty list found
    // after the sweep is due to the lock and not to the panel's normal state.
    EXPECT_TRUE(UsableInputs(form).contains("Enable_Receiver_CheckBox"));
    // Another copy of the program locks the unit: the next tick sweeps.
    unit->SetLockedByMachine("PEER");
    unit->SetLockedByUser("alice");
    unit->RemoteLockDetected();
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    form->ReadOnlyTimerTimer();
    EXPECT_EQ(UsableInputs(form), QStringList());
    // The count is taken after the sweep caused by the lock. The five ticks that follow see no
    // change, so they have to leave it as it is.
    const int swept = form->ReadOnlySweeps;
    for (int tick = 0; tick < 5; ++tick)
        form->ReadOnlyTimerTimer();
    EXPECT_EQ(form->ReadOnlySweeps, swept);
    // Status replies change lamps, not inputs: no sweep either.
    Deliver(*unit, StatusReply({ { 8, 4, 0x03 } }));
    EXPECT_EQ(form->ReadOnlySweeps, swept);
    // A control enabled behind the window's back stays so until the state
    // changes (a page, a panel or a fill).
    unit->ShowSlotPanel(TDLite::IPSlot, -1);
    // Showing a panel sweeps at once, without a call to the timer's handler, so newly shown inputs
    // don't stay open until the next tick.
    EXPECT_GT(form->ReadOnlySweeps, swept);
    EXPECT_EQ(UsableInputs(form), QStringList());

    // The lock-out box, once (the timer may have ticked meanwhile).
    Boxes.clear();
    if (form->tmrUnitLockOut.isActive())
        form->tmrUnitLockOutTimer();
    EXPECT_FALSE(form->tmrUnitLockOut.isActive());
    // If the timer had already fired, its box was thrown away by the clear above. This direct call
    // makes sure there is at least one box to check, and the loop then accepts one box or two as
    // long as the text is the same.
    form->tmrUnitLockOutTimer();
    ASSERT_FALSE(Boxes.isEmpty());
    for (const QString& box : Boxes)
        EXPECT_EQ(box, "PEER\\alice is configuring this unit. You will not be able to modify any settings.");
}

// The names come from another computer, so they may hold markup, control characters or too much
// text. The machine name is cut to 15 characters, which leaves "A-VERY-LONG-COM", and the user
// name to 100, so 140 letters become 100. A tab or a line break is shown as a question mark.
TEST_F(DLiteWindowTest, TheLockOutBannerShowsTheNamesAsPlainTextCutToTheirFields)
{
    const QByteArray longUser(140, 'u');
    const struct {
        QByteArray Machine, User;
        QString Shown;
    } rows[] = {
        { "PEER", "alice", "PEER\\alice is configuring this unit. You will not be able to modify any settings." },
        { "<b>BIG</b>", "<img src=x>", "<b>BIG</b>\\<img src=x> is configuring this unit. You will not be able to "
                                        "modify any settings." },
        { "A-VERY-LONG-COMPUTER-NAME", longUser,
            "A-VERY-LONG-COM\\" + QString(100, 'u') + " is configuring this unit. You will not be able to modify "
                                                         "any settings." },
        { "TAB\tNAME", "new\nline", "TAB?NAME\\new?line is configuring this unit. You will not be able to modify "
                                    "any settings." },
        { "", "alice", "Another user is configuring this unit. You will not be able to modify any settings." },
    };
    for (const auto& row : rows) {
        const QString text = TUnit_Window_Frame::LockOutBoxText(row.Machine, row.User);
        // What the box shows: rich text is rendered, plain text as it is.
        QString shown = text;
        // A Qt message box with automatic text format uses this same test to choose between rich
        // and plain text. Rendering the text the same way compares what the user would read, so
        // escaped markup and plain text both pass, while tags that take effect fail.
        if (Qt::mightBeRichText(text)) {
            QTextDocument document;
            document.setHtml(text);
            shown = document.toPlainText();
        }
        EXPECT_EQ(shown, row.Shown) << row.Machine.constData();
    }
}

// One poll is one step of the countdown. While it runs, the receive and transmit boxes are locked
// and a progress panel is shown. When it reaches zero, both boxes have to be usable again and the
// panel hidden.
TEST_F(DLiteWindowTest, TheReconfigurationCountdownRunsFiftyFastPolls)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.49");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    unit->ShowSlotPanel(TDLite::IPSlot, 1);
    unit->IPReconfigCountdown = TDLite::ReconfigCountdownPolls;
    unit->FastPoll();
    EXPECT_FALSE(form->panReconfigCountdown->isHidden());
    EXPECT_EQ(form->Control<QLabel>("labReconfigCountdown")->text(), "IP connection/disconnection in progress...");
    EXPECT_EQ(form->jvpIPConfigCountdown->maximum(), 50);
    // The bar shows the polls done and not the polls left: it stands at 1 after the first of 50.
    EXPECT_EQ(form->jvpIPConfigCountdown->value(), 1);
    EXPECT_FALSE(form->Control("Enable_Receiver_CheckBox")->isEnabled());
    EXPECT_FALSE(form->Control("ckxTransmitEnableR1")->isEnabled());
    // The loop starts at 1 because one poll has already run. Together they make exactly the number
    // the countdown was set to, so the zero checked next falls on the last poll.
    for (int poll = 1; poll < TDLite::ReconfigCountdownPolls; ++poll)
        unit->FastPoll();
    EXPECT_EQ(unit->IPReconfigCountdown, 0);
    EXPECT_TRUE(form->panReconfigCountdown->isHidden());
    EXPECT_TRUE(form->Control("Enable_Receiver_CheckBox")->isEnabled());
    EXPECT_TRUE(form->Control("ckxTransmitEnableR1")->isEnabled());

    // Without a window the countdown just ends.
    unit->CloseView();
    unit->IPReconfigCountdown = 20;
    // A single poll takes the countdown from 20 to 0, not to 19. With no window there is no
    // progress to show, so the remaining steps are dropped.
    unit->FastPoll();
    EXPECT_EQ(unit->IPReconfigCountdown, 0);
}

// An interval in the settings is used when it can be read as a number. A word such as "fast" falls
// back to 200 milliseconds. The timer and the spin box have to agree, and the SIP statistics timer
// keeps its own 1000 in each case.
TEST_F(DLiteWindowTest, TheStatisticsIntervalComesFromTheSettingsElse200)
{
    const struct {
        QByteArray Settings;
        int Interval;
    } rows[] = {
        { "", 200 },
        { "[Zenthar]\r\nPerformanceMonitoringUpdateTimerInterval=500\r\n", 500 },
        { "[Zenthar]\r\nPerformanceMonitoringUpdateTimerInterval=fast\r\n", 200 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Settings.constData());
        Start(row.Settings);
        TDLite* unit = AddUnit("127.0.0.60");
        TDunmoreLite_Form* form = Open(unit);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), row.Interval);
        EXPECT_EQ(form->PM_Update_Time_SpinEdit->value(), row.Interval);
        EXPECT_EQ(form->tmrSipStats.interval(), 1000);
        unit->CloseView();
        // Each row calls Start with other settings, so the fixture is taken down by hand before
        // the next one. The test framework calls TearDown once more after the last row, so it has
        // to cope with running twice in a row.
        TearDown();
    }
}

// The first entry of SipLineStates drives the lamp and the user list of R1. An error outranks the
// call state: state 3 alone is "Connected", but with error code 19 it becomes "Connection Lost".
// The list can be used in state 0 and is locked in the other rows, the error included.
TEST_F(DLiteWindowTest, SipLineStatesSetTheLampItsHintAndTheUserList)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.61");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    const struct {
        int CallState, ErrorCode;
        TSipStatusIndication Lamp;
        const char* Hint;
        bool ListEnabled;
    } rows[] = {
        { 0, 0, ssiDisconnected, "Disconnected", true },
        { 1, 0, ssiRinging, "Ringing", false },
        { 3, 0, ssiConnected, "Connected", false },
        { 3, 19, ssiError, "Connection Lost", false },
    };
    for (const auto& row : rows) {
        unit->SipLineStates[0].CallState = row.CallState;
        unit->SipLineStates[0].ErrorCode = row.ErrorCode;
        unit->ShowSipLineStates();
        EXPECT_EQ(form->ssiSipStatusR1->SipStatus(), row.Lamp);
        EXPECT_EQ(form->ssiSipStatusR1->toolTip(), row.Hint);
        EXPECT_EQ(form->Control("cmbSipUserR1")->isEnabled(), row.ListEnabled);
    }
}

TEST_F(DLiteWindowTest, TheFeatureWordShowsTheFeaturesBox)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.62");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->grpFeaturesEnbaled->isHidden());
    // Both fields have to be set before FeatureWordArrived is called, as the box is filled from
    // them. Bits 3 and 7 give 0x88. Three of the six features then show as enabled, so the
    // pictures don't match the set bits one to one.
    unit->FeatureWord = (1u << 3) | (1u << 7);
    unit->FeatureWordReceived = true;
    unit->FeatureWordArrived();
    EXPECT_FALSE(form->grpFeaturesEnbaled->isHidden());
    const struct {
        const char* Key;
        bool Enabled;
    } rows[] = { { "BroadcastPackage", true }, { "SNMP", true }, { "BandwidthFlexing", false },
        { "MultipleUnicast", false }, { "AutoSwitchboxControl", false }, { "SIP", true } };
    for (const auto& row : rows) {
        const QByteArray key(row.Key);
        // Each feature has a pair of pictures, and exactly one of the two may be shown. The joined
        // name is a temporary that lives until the end of the full expression, so its constData
        // pointer is still valid during the lookup.
        EXPECT_EQ(!form->Control(("imgFE" + key + "Enabled").constData())->isHidden(), row.Enabled) << row.Key;
        EXPECT_EQ(!form->Control(("imgFE" + key + "Disabled").constData())->isHidden(), !row.Enabled) << row.Key;
    }
}

// A view whose fills fail: the console names the record and the step, and
// the loading flag is cleared.
class TFailingView : public IDLite_View {
public:
    // The view keeps a reference and doesn't own the unit, which therefore has to outlive it.
    // ShownUnit returns that unit, so its fills take this view for their own window and run into
    // the exceptions.
    explicit TFailingView(TDLite& unit) : Unit(unit) { }
    TDLite* ShownUnit() const override { return &Unit; }
    void BindUnit(TDLite&) override { }
    void FillPanel(int) override { throw std::runtime_error("no such control"); }
    void ShowPortRanges() override { throw std::runtime_error("no such control"); }
    TDLite& Unit;
};

TEST_F(DLiteWindowTest, AFillThatFailsSaysWhereOnTheConsole)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.63");
    // The record is given before the failing view exists, so its arrival can't run into the
    // exception. What fails later is the fill the test starts itself.
    ASSERT_TRUE(GiveIPRecord(*unit, TDLite_IP_Configuration {}));
    TFailingView view(*unit);
    TDLite::SetUnitWindow(&view);
    const struct {
        std::function<void()> Fill;
        const char* Line;
    } rows[] = {
        { [unit] { unit->FillIPPanel(); },
            "Filling the window from the IP record of 127.0.0.63 stopped at step \"addresses, routes and SIP "
            "settings\": no such control" },
        { [unit] { unit->FillPortRanges(); },
            "Filling the window from the port ranges of 127.0.0.63 stopped at step \"port fields\": no such control" },
    };
    for (const auto& row : rows) {
        // The number of matching lines is compared before and after, so lines already on the
        // console don't matter. Exactly one line has to be added. The fill also has to catch the
        // exception itself, as one that escaped would end the test here.
        const int before = ConsoleLinesContaining(row.Line);
        row.Fill();
        EXPECT_EQ(ConsoleLinesContaining(row.Line), before + 1) << row.Line;
        EXPECT_FALSE(unit->Configuration_Loading());
    }
    // The view is a local object and the window pointer is shared by the whole class. Clearing it
    // here keeps it from pointing at a destroyed view after the test.
    TDLite::SetUnitWindow(nullptr);
}

} // namespace

namespace {

// The lamps depend on the configuration as well as on the status, so each row gives the IP record
// first and then the status reply. Silence detection is switched on for the left input alone,
// which is why the right input shows its "disabled" picture in each row.
TEST_F(DLiteWindowTest, StatusRepliesSetTheLampsAlarmPicturesAndOptoLeds)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.64");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    TDLite_Audio_Configuration audio;
    audio.SilenceDetectLeft = true;
    ASSERT_TRUE(GiveAudioRecord(*unit, audio));
    const auto lamp = [form](const char* name) { return form->Control<TStatusIndicator>(name)->Status(); };
    const auto shown = [form](const char* name) { return !form->Control(name)->isHidden(); };
    // In the second row the audio flag 0x10 swaps the left OK picture for the failed one. In the
    // third, IP flag 0x08 turns the mismatch lamp red. Its transmit lamp is gray although route 0
    // is enabled, because multicast transmit is on.
    const struct {
        bool Receive, Transmit, MulticastTransmit;
        quint8 IPFlags, AudioFlags, Opto;
        TStatusIndication Tx, Rx, Jitter, Mismatch;
        bool LeftFailed;
    } rows[] = {
        // Both paths off: the stream lamps are gray.
        { false, false, false, 0x00, 0x00, 0x00, siGray, siGray, siGray, siGray, false },
        // Receive and transmit active, jitter: red jitter, green paths.
        { true, true, false, 0x07, 0x10, 0x05, siGreen, siGreen, siRed, siGreen, true },
        // Receive on without activity, multicast transmit: red receive, gray transmit.
        { true, true, true, 0x08, 0x00, 0x0A, siGray, siRed, siGreen, siRed, false },
    };
    for (const auto& row : rows) {
        TDLite_IP_Configuration ip;
        ip.ReceiveEnabled = row.Receive;
        ip.Routes[0].Enabled = row.Transmit;
        ip.MulticastTransmit = row.MulticastTransmit;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        Deliver(*unit, StatusReply({ { 8, 4, row.IPFlags }, { 1, 4, row.AudioFlags }, { 6, 8, row.Opto } }));
        EXPECT_EQ(lamp("IPTxStatus"), row.Tx);
        EXPECT_EQ(lamp("IPRxStatus"), row.Rx);
        EXPECT_EQ(lamp("JitterThresholdStatus"), row.Jitter);
        EXPECT_EQ(lamp("AudioMismatchStatus"), row.Mismatch);
        EXPECT_EQ(shown("Ch1_FAILED_Image"), row.LeftFailed);
        EXPECT_EQ(shown("Ch1_OK_Image"), !row.LeftFailed);
        EXPECT_TRUE(shown("imgAudAlarmRightInputDisable"));
        // The lowest bit belongs to the first LED. 0x05 lights LEDs 1 and 3, and 0x0A lights LEDs
        // 2 and 4.
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(form->Control<TKWLed>(("ledOpto" + QByteArray::number(n + 1)).constData())->TallyState(),
                ((row.Opto >> n) & 1) ? tsOn : tsOff);
    }
}

// With the backup unit switchover on, optos 1 and 2 read as the live output
// and the switchover mode, in the status group and beside the optos.
TEST_F(DLiteWindowTest, SwitchoverStatusFollowsTheFirstTwoOptos)
{
    Start();
    TDLite* unit = AddUnit("127.0.0.65");
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    const auto text = [form](const char* name) { return form->Control<QLabel>(name)->text(); };
    const auto shown = [form](const char* name) { return !form->Control(name)->isHidden(); };
    TDLite_Audio_Configuration audio;
    ASSERT_TRUE(GiveAudioRecord(*unit, audio));
    // The switchover is still off here, so opto 1 is just an opto and both switchover displays
    // have to stay hidden although its bit is set.
    Deliver(*unit, StatusReply({ { 6, 8, 0x01 } }));
    EXPECT_FALSE(shown("gbxBackupUnitSwitchoverStatus"));
    EXPECT_FALSE(shown("lblOptoSwitchoverOutput"));
    audio.SwitchoverEnabled = true;
    // A unit that offers the switchover (feature bit 6) sends the flag.
    ASSERT_TRUE(unit->DecodeAudioRecord(
        TDLite::AudioSlot, TDLite_Audio_Record::Encode(audio, TDLite_Audio_Write { true, true })));
    // Bit 0 selects the output and bit 1 the mode, independently of each other. 0x02 has bit 0
    // clear and bit 1 set, so it reads "Main Output" and "Auto Mode". The four rows cover each
    // combination, and both groups of labels have to agree.
    const struct {
        quint8 Opto;
        const char *Output, *Mode;
    } rows[] = { { 0x00, "Main Output", "Manual Mode" }, { 0x01, "Backup Output", "Manual Mode" },
        { 0x02, "Main Output", "Auto Mode" }, { 0x03, "Backup Output", "Auto Mode" } };
    for (const auto& row : rows) {
        Deliver(*unit, StatusReply({ { 6, 8, row.Opto } }));
        EXPECT_TRUE(shown("gbxBackupUnitSwitchoverStatus"));
        EXPECT_TRUE(shown("lblOptoSwitchoverMode"));
        EXPECT_EQ(text("lblSwitchoverOutput"), QLatin1String(row.Output));
        EXPECT_EQ(text("lblOptoSwitchoverOutput"), QLatin1String(row.Output));
        EXPECT_EQ(text("lblSwitchoverMode"), QLatin1String(row.Mode));
        EXPECT_EQ(text("lblOptoSwitchoverMode"), QLatin1String(row.Mode));
    }
}

} // namespace
