// The Dunmore Lite window's editing controls: each writes its field of the
// unit's pending record (and shows the apply and revert buttons), the
// controls that correct or refuse, the questions, the statistics interval,
// the SIP lamp's pop-up and the hot keys.
#include "DLite_Window_Fixture.h"

#include "dunmore_lite/DLite_Edit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>

#include "ui/widgets/Status_Indicators.h"

namespace {

// Adds to the window fixture a unit that has all four records loaded and no edit waiting, so that
// a test can change one control and see what that change alone does. Message boxes are answered
// from a list instead of being shown.
class DLiteWindowEdit : public DLiteWindowTest {
protected:
    // The order matters: the box handler and the feature word come first, then the records, then
    // each panel is shown so that its controls are filled, and the flags are cleared last. A
    // failed ASSERT in here leaves just this function, not the calling test.
    void OpenWithRecords(const QByteArray& configOptions = QByteArray())
    {
        Start(configOptions);
        unit = AddUnit("127.0.0.47");
        form = Open(unit);
        ASSERT_NE(form, nullptr);
        // A real message box would wait for a click and block the test. This one records the text
        // and takes the next answer from the front of Answers, or returns Ok when the list is
        // empty.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes.append(text);
            return Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
        };
        unit->FeatureWordReceived = true;
        unit->FeatureWord = 0x001FFFFF;
        ASSERT_TRUE(GiveMcuRecord(*unit, McuRecord("1.40")));
        TDLite_IP_Configuration ip;
        ip.ReceiveLatency = 100;
        ip.PacketSize = 512;
        ip.IPPort = 5004;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        TDLite_Audio_Configuration audio;
        audio.CardType = 4;
        audio.Algorithm = 1;
        audio.BandwidthCode = 3;
        audio.SilenceTimeout = 10;
        ASSERT_TRUE(GiveAudioRecord(*unit, audio));
        TDLite_Aux_Configuration aux;
        aux.AuxDataEnabled = true;
        aux.AuxViaDsp = true;
        aux.BaudCode = 9;
        ASSERT_TRUE(GiveAuxRecord(*unit, aux));
        for (int slot : { 9, 8, 1, 6 })
            unit->ShowSlotPanel(slot, -1);
        ClearFlags();
    }
    // Lowers the edit flags and hides the apply buttons without touching the values in the
    // records. Earlier changes therefore stay in place when a test calls this between its steps.
    void ClearFlags()
    {
        unit->McuEdited = unit->IPEdited = unit->AudioEdited = unit->AuxEdited = false;
        unit->AddressBookEdited = unit->PortRangesEdited = unit->SipServerEdited = unit->LocalSipUserEdited = false;
        form->ShowApplyButtons(false);
    }
    template <class W = QWidget> W* C(const char* name) { return form->Control<W>(name); }

    TDLite* unit = nullptr;
    TDunmoreLite_Form* form = nullptr;
    QList<QMessageBox::StandardButton> Answers;
};

TEST_F(DLiteWindowEdit, EachControlWritesItsFieldAndShowsTheApplyButtons)
{
    OpenWithRecords();
    // Flag is a pointer to a member, so the table can name which of the unit's edit flags a
    // control has to raise, and one loop can check them all.
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::function<bool()> Stored;
        bool TDLite::*Flag;
    };
    // The record must hold the corrected value and not the typed one: a QoS of 70 is cut to 63 in
    // both the record and the spin box. Text is converted on the way, so 1 minute 30 seconds is
    // stored as 90. Control names mostly count from 1 and the arrays from 0, so "Alarm_2" writes
    // element 1, and relay output 3 is bit 2, which is the value 4.
    const Case cases[] = {
        { "QoS 70 is 63", [&] { C<QSpinBox>("speQOSR1")->setValue(70); },
            [&] { return unit->IPConfiguration()->QoS == 63 && C<QSpinBox>("speQOSR1")->value() == 63; },
            &TDLite::IPEdited },
        { "latency Auto", [&] { C<QComboBox>("Receive_Buffer_Latency_ComboBox")->setEditText("Auto"); },
            [&] { return unit->IPConfiguration()->ReceiveLatency == 0; }, &TDLite::IPEdited },
        { "packet size Auto", [&] { C<QComboBox>("cbxPacketSzR1")->setEditText("Auto"); },
            [&] { return unit->IPConfiguration()->PacketSize == 0; }, &TDLite::IPEdited },
        { "port and its label", [&] { C<QComboBox>("cbxTxIPPortR1")->setEditText("5010"); },
            [&] {
                // The label's two ports are derived from the chosen one by adding 2 and 4: 5010
                // gives 5012 for aux data and 5014 for the relays.
                return unit->IPConfiguration()->IPPort == 5010
                    && C<QLabel>("lbPorts")->text() == "( Aux Data Port : 5012, Relay Port : 5014)";
            },
            &TDLite::IPEdited },
        { "silence time-out text",
            [&] { C<QLineEdit>("edtExtendedSilenceDetectTimeout")->setText("00 hours, 01 minutes, 30 seconds"); },
            [&] { return unit->GetAudioCardRecord()->SilenceTimeout == 90; }, &TDLite::AudioEdited },
        { "relay alarm by name", [&] { C<QComboBox>("Alarm_2_ComboBox")->setCurrentText("Audio Alarm 2"); },
            [&] { return unit->McuConfiguration()->RelayAlarmCodes[1] == 12; }, &TDLite::McuEdited },
        { "trap destination", [&] { C<QLineEdit>("eTrapDestination4")->setText("10.0.0.4"); },
            [&] { return unit->McuConfiguration()->TrapDestination[3] == "10.0.0.4"; }, &TDLite::McuEdited },
        { "address-book entry 13",
            [&] { C<QLineEdit>("eSIPUserName_13")->setText("sip:thirteen@example.net"); },
            [&] {
                // The address book is indexed by the entry number itself, without the shift by one
                // seen for the alarms and trap destinations. It also has its own upload and revert
                // buttons, which have to become usable.
                return unit->AddressBook[13].Changed && C("bUpload_SIPUsers_Button")->isEnabled()
                    && C("bRevert_SIPUsers_Button")->isEnabled();
            },
            &TDLite::AddressBookEdited },
        { "relay output 3", [&] { C<QCheckBox>("ckxRelayOp3")->setChecked(true); },
            [&] { return unit->AuxConfiguration()->RelayOutputs == 4; }, &TDLite::AuxEdited },
        { "RTP from", [&] { C<QLineEdit>("edtFromRtp")->setText("5072"); },
            [&] { return unit->PortRanges.RtpFrom == 5072; }, &TDLite::PortRangesEdited },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this, a flag or a button raised by the case before would let the present case
        // pass even if its control did nothing.
        ClearFlags();
        c.Act();
        EXPECT_TRUE(c.Stored());
        EXPECT_TRUE(unit->*c.Flag);
        EXPECT_TRUE(form->ApplyButtonsShown());
    }
}

// The latency is stored in 16 bits, where 70000 would wrap round to 4464. The entry has to be
// refused before it is stored, so the record keeps its 100 and nothing is offered for applying.
TEST_F(DLiteWindowEdit, ALatencyAbove65535ChangesNothingAndRaisesNoFlag)
{
    OpenWithRecords();
    C<QComboBox>("Receive_Buffer_Latency_ComboBox")->setEditText("70000");
    EXPECT_EQ(unit->IPConfiguration()->ReceiveLatency, 100);
    EXPECT_FALSE(unit->IPEdited);
    EXPECT_FALSE(form->ApplyButtonsShown());
}

TEST_F(DLiteWindowEdit, AnsweringNoToTheLinearWarningChangesNothing)
{
    OpenWithRecords();
    auto* algorithms = C<QComboBox>("Algorithm_ComboBox");
    ASSERT_EQ(algorithms->count(), 4);
    Answers = { QMessageBox::No };
    algorithms->setCurrentIndex(2);
    // In Qt, setCurrentIndex doesn't send activated, which is kept for a choice made by the user.
    // The test sends it by hand to reach the handler. Answering No then has to put the list back
    // to index 0 and leave both the audio and the aux record alone.
    emit algorithms->activated(2);
    EXPECT_EQ(Boxes.last(), "Switching to a linear algorithm will disable embedded aux data. Continue?");
    EXPECT_EQ(algorithms->currentIndex(), 0);
    EXPECT_EQ(unit->GetAudioCardRecord()->Algorithm, 1);
    EXPECT_TRUE(unit->AuxConfiguration()->AuxViaDsp);
    EXPECT_FALSE(unit->AudioEdited || unit->AuxEdited);

    // Yes: linear, switchover off, embedded aux data off.
    Answers = { QMessageBox::Yes };
    algorithms->setCurrentIndex(2);
    emit algorithms->activated(2);
    // Index 2 of this card's list stands for algorithm 3, just as index 0 stood for algorithm 1.
    // The bandwidth code checked below stays at 3, so the change of algorithm must not reset it.
    EXPECT_EQ(unit->GetAudioCardRecord()->Algorithm, 3);
    EXPECT_FALSE(unit->AuxConfiguration()->AuxDataEnabled);
    EXPECT_FALSE(C("ckxSwitchoverEnabled")->isEnabled());
    EXPECT_EQ(unit->GetAudioCardRecord()->BandwidthCode, 3);
}

TEST_F(DLiteWindowEdit, OverTheDspPathOnly9600AndSlowerCanBeChosen)
{
    OpenWithRecords();
    // A radio button that is already checked sends no signal when it is checked again. Going to
    // the first button and then to the second makes the second one a real change, so its handler
    // runs.
    C<QRadioButton>("rgpAuxDataEnables_1")->setChecked(true);
    C<QRadioButton>("rgpAuxDataEnables_2")->setChecked(true);
    // Rates that are too fast are disabled and not removed, so the rows keep their positions. A
    // default combo box uses a QStandardItemModel, which tells for each row whether it can be
    // chosen.
    auto* model = qobject_cast<QStandardItemModel*>(C<QComboBox>("rgpAuxDataBaudIP")->model());
    ASSERT_NE(model, nullptr);
    QStringList usable;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->item(row)->isEnabled())
            usable << model->item(row)->text();
    EXPECT_EQ(usable, (QStringList { "9600", "4800", "2400", "1200" }));
    // Embedded aux data sets the IP record's flags of aux data over IP off.
    EXPECT_FALSE(unit->IPConfiguration()->IPFlags92[0]);
    C<QRadioButton>("rgpAuxDataEnables_1")->setChecked(true);
    EXPECT_TRUE(unit->IPConfiguration()->IPFlags92[0]);
    EXPECT_TRUE(unit->IPConfiguration()->IPFlags92[2]);
}

// The timer follows the spin box at once for each value, but 200 isn't written to the settings.
// After the second change the timer runs at 200 while the stored option still reads 100.
TEST_F(DLiteWindowEdit, TheStatisticsIntervalIsStoredExceptFor200)
{
    OpenWithRecords();
    form->PM_Update_Time_SpinEdit->setValue(100);
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), 100);
    EXPECT_EQ(ReadConfigOption("Zenthar", "PerformanceMonitoringUpdateTimerInterval"), "100");
    form->PM_Update_Time_SpinEdit->setValue(200);
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), 200);
    EXPECT_EQ(ReadConfigOption("Zenthar", "PerformanceMonitoringUpdateTimerInterval"), "100");
}

// Dialling needs the receiver on and the line in state 0, and hanging up needs a call, here state
// 3. With the receiver off neither is offered. The menu is prepared after the record and the line
// state are set, because it is worked out from both.
TEST_F(DLiteWindowEdit, TheSipLampsPopUpOffersWhatTheCallAllows)
{
    OpenWithRecords();
    struct Case {
        bool Receive;
        int State;
        bool Dial, HangUp;
    };
    for (const Case& c : { Case { false, 0, false, false }, Case { true, 0, true, false },
             Case { true, 3, false, true } }) {
        TDLite_IP_Configuration ip = *unit->IPConfiguration();
        ip.ReceiveEnabled = c.Receive;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        unit->SipLineStates[0].CallState = c.State;
        form->PrepareSipMenu();
        EXPECT_EQ(form->mnuitmDial->isEnabled(), c.Dial);
        EXPECT_EQ(form->mnuitmDrop->isEnabled(), c.HangUp);
    }
    EXPECT_EQ(form->mnuitmDial->text(), "&Dial");
    EXPECT_EQ(form->mnuitmDrop->text(), "&Hang up");
}

// A bad name is accepted while typing and stopped at the upload, where the box names the entry by
// its number. The edited flag stays up, so the user can correct the entry and upload again.
TEST_F(DLiteWindowEdit, AnInvalidAddressBookIsNotUploaded)
{
    OpenWithRecords();
    C<QLineEdit>("eSIPUserName_3")->setText("nonsense");
    form->UploadAddressBookClick();
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().startsWith(
        "Could not commit the SIP users to the IP transport card due to the following reasons : "));
    EXPECT_TRUE(Boxes.last().contains("Address book entry 3 contains an invalid SIP username"));
    EXPECT_TRUE(unit->AddressBookEdited);
}

// With no edits waiting, the hot key does nothing and asks nothing. With one waiting, the unit
// reports that it is emulated and the buttons disappear, but IPEdited stays set because nothing
// was sent.
TEST_F(DLiteWindowEdit, TheHotKeysApplyOnlyWhileEditsWaitAndAnEmulatedUnitKeepsThem)
{
    OpenWithRecords();
    QByteArrayList asked;
    unit->OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        asked << p.Text;
        return true;
    };
    unit->ConfigHotKey(true);
    EXPECT_TRUE(asked.isEmpty());
    C<QSpinBox>("speQOSR1")->setValue(9);
    ASSERT_TRUE(form->ApplyButtonsShown());
    unit->ConfigHotKey(true);
    EXPECT_EQ(asked, QByteArrayList { "This unit is emulated and therefore you cannot commit any changes to it." });
    EXPECT_FALSE(form->ApplyButtonsShown());
    EXPECT_TRUE(unit->IPEdited);
}

TEST_F(DLiteWindowEdit, FactoryDefaultsAskTwiceAndAreRefusedOnAnEmulatedUnit)
{
    OpenWithRecords();
    // Two answers for two questions: the No to the second one ends the sequence, so a third box
    // would break the count of 2.
    Answers = { QMessageBox::Yes, QMessageBox::No };
    form->RestoreDefaultsClick();
    EXPECT_EQ(Boxes.size(), 2);
    Boxes.clear();
    // After two times Yes the third box is the refusal. It finds the answer list empty and gets
    // Ok.
    Answers = { QMessageBox::Yes, QMessageBox::Yes };
    form->RestoreDefaultsClick();
    EXPECT_EQ(Boxes, (QStringList { "Are you sure you wish to restore factory defaults?",
                         "This will erase all existing settings and restore factory defaults? Are you sure?? (final "
                         "warning)",
                         "Defaults cannot be restored on an emulated unit" }));
}

TEST_F(DLiteWindowEdit, TheRelayPicturesFollowTheRelayByteAndTheRelayMode)
{
    OpenWithRecords();
    const auto relays = [this] {
        std::vector<TStatusIndication> states;
        for (int n = 1; n <= 7; ++n)
            states.push_back(C<TStatusIndicator>(("imgRelayStatus" + QByteArray::number(n)).constData())->Status());
        return states;
    };
    // Set here: closed relays red.
    Deliver(*unit, StatusReply({ { 6, 9, 0x45 } }));
    EXPECT_EQ(relays(), (std::vector<TStatusIndication> { siRed, siGray, siRed, siGray, siGray, siGray, siRed }));
    // Set by the remote unit: relays 1-4 closed green, 5-7 stay red.
    TDLite_Aux_Configuration aux = *unit->AuxConfiguration();
    // The same byte is sent again after the mode changes, so the difference in colour comes from
    // the mode alone. Closed relays 1 and 3 turn green, while relay 7 lies outside the first four
    // and stays red.
    aux.RelayModeRemote = true;
    ASSERT_TRUE(GiveAuxRecord(*unit, aux));
    Deliver(*unit, StatusReply({ { 6, 9, 0x45 } }));
    EXPECT_EQ(relays(), (std::vector<TStatusIndication> { siGreen, siGray, siGreen, siGray, siGray, siGray, siRed }));
}

} // namespace
