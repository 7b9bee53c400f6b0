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
#include <QTabWidget>

#include "ui/widgets/Status_Indicators.h"

namespace {

// OpenWithRecords opens the window on one unit and gives it a system, IP, audio and aux record, so
// the controls have values to show. The tests then act on controls found by name and read the
// result from the unit's pending records and edit flags. Message boxes are replaced by a recorder
// that keeps the texts in Boxes and replies from Answers.
class DLiteWindowEdit : public DLiteWindowTest {
protected:
    void OpenWithRecords(const QByteArray& configOptions = QByteArray())
    {
        Start(configOptions);
        unit = AddUnit("127.0.0.47");
        form = Open(unit);
        ASSERT_NE(form, nullptr);
        // Answers are used up from the front, one for each question, and an empty list replies Ok.
        // A test that needs Yes or No must therefore fill Answers before the action that asks.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes.append(text);
            return Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
        };
        unit->FeatureWordReceived = true;
        // Bits 0 to 20 are set, so every feature the tests look at starts as present. Tests that
        // need one absent clear its bit, such as 5 for multiple unicast or 7 for SIP, and then
        // give an IP record so that the window takes it up.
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
        // Filling the window must not count as editing, so every test starts with no flag raised
        // and the apply buttons hidden.
        ClearFlags();
    }
    // Only the flags and the buttons are reset; values already edited stay in the pending records.
    // Tests also call this before giving a new record, because a pending edit is kept over what
    // the unit sends.
    void ClearFlags()
    {
        unit->McuEdited = unit->IPEdited = unit->AudioEdited = unit->AuxEdited = false;
        unit->AddressBookEdited = unit->PortRangesEdited = unit->SipServerEdited = unit->LocalSipUserEdited = false;
        form->ShowApplyButtons(false);
    }
    // Controls are found by a string, so renaming one in the window still compiles and shows up
    // only when these tests run.
    template <class W = QWidget> W* C(const char* name) { return form->Control<W>(name); }

    TDLite* unit = nullptr;
    TDunmoreLite_Form* form = nullptr;
    QList<QMessageBox::StandardButton> Answers;
};

TEST_F(DLiteWindowEdit, EachControlWritesItsFieldAndShowsTheApplyButtons)
{
    OpenWithRecords();
    // Act performs the edit, Stored checks the value in the unit's pending data, and Flag is a
    // pointer to the edit flag that must rise. The lambdas run later in the loop, so they read the
    // unit as it is then, not as it was when the table was built.
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::function<bool()> Stored;
        bool TDLite::*Flag;
    };
    // The rows run in order on one window and their edits pile up. Several check a conversion: 70
    // is held to the maximum of 63, "Auto" is stored as 0, 1 minute 30 seconds as 90, the second
    // alarm list writes array index 1, and relay 3 sets bit 2, which is the value 4.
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
                // The label derives the two other ports from the one typed: 5010 + 2 = 5012 for
                // aux data and 5010 + 4 = 5014 for the relays.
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
                // Besides the flag for the whole book, the single entry is marked as changed, and
                // the page's own upload and revert buttons become usable.
                return unit->AddressBook[13].Changed && C("bUpload_SIPUsers_Button")->isEnabled()
                    && C("bRevert_SIPUsers_Button")->isEnabled();
            },
            &TDLite::AddressBookEdited },
        { "relay output 3", [&] { C<QCheckBox>("ckxRelayOp3")->setChecked(true); },
            [&] { return unit->AuxConfiguration()->RelayOutputs == 4; }, &TDLite::AuxEdited },
        { "RTP from", [&] { C<QSpinBox>("edtFromRtp")->setValue(5072); },
            [&] { return unit->PortRanges.RtpFrom == 5072; }, &TDLite::PortRangesEdited },
        // The port ranges keep to their spans and steps.
        { "RTP to past its span", [&] { C<QSpinBox>("edtToRtp")->setValue(9999); },
            [&] { return unit->PortRanges.RtpTo == 5133; }, &TDLite::PortRangesEdited },
        { "RTP from a step up",
            [&] {
                // The RTP spin moves in steps of 2, so one step up from 5080 gives 5082.
                C<QSpinBox>("edtFromRtp")->setValue(5080);
                C<QSpinBox>("edtFromRtp")->stepBy(1);
            },
            [&] { return unit->PortRanges.RtpFrom == 5082; }, &TDLite::PortRangesEdited },
        { "aux to past its span", [&] { C<QSpinBox>("edtToAux")->setValue(4600); },
            [&] { return unit->PortRanges.AuxTo == 4500; }, &TDLite::PortRangesEdited },
        { "FEC from below its span, a step up",
            [&] {
                // 100 is raised to the minimum of 5134, and one step of 4 then gives 5138.
                C<QSpinBox>("edtFromFec")->setValue(100);
                C<QSpinBox>("edtFromFec")->stepBy(1);
            },
            [&] { return unit->PortRanges.FecFrom == 5138; }, &TDLite::PortRangesEdited },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this a flag or button left by the previous row would let the next row pass even
        // if its edit did nothing.
        ClearFlags();
        c.Act();
        EXPECT_TRUE(c.Stored());
        EXPECT_TRUE(unit->*c.Flag);
        EXPECT_TRUE(form->ApplyButtonsShown());
    }
}

// The port ranges are offered on the SIP Settings page with the other SIP
// settings, the RTP range only; without SIP (feature bit 7) the page and
// the ranges on it are hidden.
TEST_F(DLiteWindowEdit, ThePortRangesSitOnTheSipSettingsPage)
{
    OpenWithRecords();
    QWidget* sip = C("tbsSIP");
    ASSERT_NE(sip, nullptr);
    QTabWidget* pages = nullptr;
    // A page is not a direct child of its QTabWidget, which keeps its pages in an inner stack, so
    // the search climbs until the first tab widget is met.
    for (QWidget* w = sip->parentWidget(); w && !pages; w = w->parentWidget())
        pages = qobject_cast<QTabWidget*>(w);
    ASSERT_NE(pages, nullptr);
    // All six spins sit on the page and keep their limits, but only the RTP pair is offered. The
    // rest are hidden, yet the table above still drives them by name.
    const struct {
        const char* Name;
        int Minimum, Maximum, Step;
        bool Offered;
    } spins[] = { { "edtFromRtp", 5070, 5133, 2, true }, { "edtToRtp", 5070, 5133, 2, true },
        { "edtFromAux", 4000, 4500, 1, false }, { "edtToAux", 4000, 4500, 1, false },
        { "edtFromFec", 5134, 5262, 4, false }, { "edtToFec", 5134, 5262, 4, false } };
    for (const auto& row : spins) {
        SCOPED_TRACE(row.Name);
        auto* spin = C<QSpinBox>(row.Name);
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(sip->isAncestorOf(spin));
        EXPECT_FALSE(C("tshNetworkConfiguration")->isAncestorOf(spin));
        EXPECT_EQ(spin->minimum(), row.Minimum);
        EXPECT_EQ(spin->maximum(), row.Maximum);
        EXPECT_EQ(spin->singleStep(), row.Step);
        // isVisibleTo asks whether the spin would show if the page did, so the answer does not
        // depend on which tab is in front.
        EXPECT_EQ(spin->isVisibleTo(sip), row.Offered);
    }
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(sip)));
    unit->FeatureWord &= ~(1u << 7);
    // Changing the feature word alone does not touch the window; giving the same IP record again
    // makes it apply the new features.
    ASSERT_TRUE(GiveIPRecord(*unit, *unit->IPConfiguration()));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(sip)));
}

// A spin shows a range the unit sent outside its span at the span's end;
// an edit stores the spin edited and leaves the other ranges as the unit
// sent them.
TEST_F(DLiteWindowEdit, AnEditedPortRangeStoresOnlyItsOwnField)
{
    OpenWithRecords();
    // RtpTo, both aux ports and FecTo lie outside the spans of their spins, so the value shown and
    // the value held differ for these four.
    TDLite_Port_Ranges held;
    held.RtpFrom = 5070;
    held.RtpTo = 6000;
    held.AuxFrom = 100;
    held.AuxTo = 9000;
    held.FecFrom = 5134;
    held.FecTo = 7000;
    // The reply carries the slot number as its first byte, followed by the encoded ranges.
    Deliver(*unit, Frame(74, QByteArray(1, char(TDLite::IPSlot)) + TDLite_Port_Range_Record::Encode(held)));
    ASSERT_EQ(unit->PortRanges.AuxTo, 9000);
    // Showing 6000 as 5133 must not come back as an edit. If the spin's clamped value were stored
    // on display, the flag would be up here.
    ASSERT_FALSE(unit->PortRangesEdited);
    EXPECT_EQ(C<QSpinBox>("edtToRtp")->value(), 5133);
    C<QSpinBox>("edtFromRtp")->setValue(5080);
    ASSERT_TRUE(unit->PortRangesEdited);
    const TDLite_Port_Ranges& pending = unit->PortRanges;
    // Storing all six spins instead of the edited one would turn the untouched values into what
    // the spins show: 5133 for 6000, 4000 for 100, 4500 for 9000 and 5262 for 7000.
    EXPECT_EQ(pending.RtpFrom, 5080);
    EXPECT_EQ(pending.RtpTo, 6000);
    EXPECT_EQ(pending.AuxFrom, 100);
    EXPECT_EQ(pending.AuxTo, 9000);
    EXPECT_EQ(pending.FecFrom, 5134);
    EXPECT_EQ(pending.FecTo, 7000);
}

TEST_F(DLiteWindowEdit, ALatencyAbove65535ChangesNothingAndRaisesNoFlag)
{
    OpenWithRecords();
    // 65535 is the largest value 16 bits can hold. A larger entry is dropped and not clamped, so
    // the record keeps the 100 given by OpenWithRecords.
    C<QComboBox>("Receive_Buffer_Latency_ComboBox")->setEditText("70000");
    EXPECT_EQ(unit->IPConfiguration()->ReceiveLatency, 100);
    EXPECT_FALSE(unit->IPEdited);
    EXPECT_FALSE(form->ApplyButtonsShown());
}

TEST_F(DLiteWindowEdit, AnsweringNoToTheLinearWarningChangesNothing)
{
    OpenWithRecords();
    auto* algorithms = C<QComboBox>("Algorithm_ComboBox");
    // The list index is the algorithm number less one: index 0 is algorithm 1, and index 2 is
    // algorithm 3, a linear one.
    ASSERT_EQ(algorithms->count(), 4);
    Answers = { QMessageBox::No };
    algorithms->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to stand for that choice.
    emit algorithms->activated(2);
    EXPECT_EQ(Boxes.last(), "Switching to a linear algorithm will disable embedded aux data. Continue?");
    // The list already showed the new item when the question came, so a No has to put it back to
    // the old algorithm as well as leave the records alone.
    EXPECT_EQ(algorithms->currentIndex(), 0);
    EXPECT_EQ(unit->GetAudioCardRecord()->Algorithm, 1);
    EXPECT_TRUE(unit->AuxConfiguration()->AuxViaDsp);
    EXPECT_FALSE(unit->AudioEdited || unit->AuxEdited);

    // Yes: linear, switchover off, embedded aux data off.
    Answers = { QMessageBox::Yes };
    algorithms->setCurrentIndex(2);
    emit algorithms->activated(2);
    EXPECT_EQ(unit->GetAudioCardRecord()->Algorithm, 3);
    // One choice in the audio controls changes two records: the algorithm in the audio record and
    // the embedded data setting in the aux record.
    EXPECT_FALSE(unit->AuxConfiguration()->AuxDataEnabled);
    EXPECT_FALSE(C("ckxSwitchoverEnabled")->isEnabled());
    EXPECT_EQ(unit->GetAudioCardRecord()->BandwidthCode, 3);
}

// Each audio record the unit sends fills the bandwidth list of its own
// algorithm and mono or stereo, whatever the list showed before; choosing
// the item shown keeps the unit's code.
TEST_F(DLiteWindowEdit, AnAudioReplyShowsTheBandwidthListOfItsAlgorithm)
{
    OpenWithRecords();
    unit->ShowSlotPanel(TDLite::AudioSlot, -1);
    auto* bandwidth = C<QComboBox>("Bandwidth_ComboBox");
    // Neighbouring rows differ in algorithm or in mono and stereo, so a list left over from the
    // row before would show a wrong text. Algorithm 3 with code 3, for example, reads 512 kbps in
    // mono and 1.024 mbps in stereo.
    const struct {
        uint8_t Algorithm;
        uint8_t Stereo;
        uint8_t Code;
        int Items;
        const char* Shown;
    } cases[] = {
        { 2, 1, 5, 2, "22 kHz - 576 kbps" },
        { 3, 0, 3, 2, "15 kHz - 512 kbps" },
        { 1, 0, 2, 5, "10 kHz - 96 kbps" },
        { 3, 1, 3, 2, "15 kHz - 1.024 mbps" },
        { 4, 1, 3, 2, "15 kHz - 1.536 mbps" },
        { 1, 1, 5, 5, "22 kHz - 384 kbps" },
        { 2, 0, 3, 2, "15 kHz - 192 kbps" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Algorithm) + (c.Stereo ? " stereo" : " mono"));
        // A pending audio edit would be kept over the reply, so no flag may be up when the frame
        // is delivered.
        ClearFlags();
        TDLite_Audio_Configuration audio = *unit->GetAudioCardRecord();
        audio.Algorithm = c.Algorithm;
        audio.Stereo = c.Stereo;
        audio.BandwidthCode = c.Code;
        Deliver(*unit, Frame(3, QByteArray(1, char(TDLite::AudioSlot)) + TDLite_Audio_Record::Encode(audio, { true })));
        ASSERT_EQ(unit->GetAudioCardRecord()->Algorithm, c.Algorithm);
        // The algorithm list has to move along with the reply, by the same rule of number less
        // one.
        EXPECT_EQ(C<QComboBox>("Algorithm_ComboBox")->currentIndex(), c.Algorithm - 1);
        EXPECT_EQ(bandwidth->count(), c.Items);
        EXPECT_EQ(bandwidth->currentText().toStdString(), c.Shown);
        EXPECT_FALSE(unit->AudioEdited);
        // Choosing the item already shown must write the same code back. The index cannot serve as
        // the code: the two-item lists have only indexes 0 and 1, yet they stand for codes such as
        // 3 and 5.
        emit bandwidth->activated(bandwidth->currentIndex());
        EXPECT_EQ(unit->GetAudioCardRecord()->BandwidthCode, c.Code);
    }
}

TEST_F(DLiteWindowEdit, OverTheDspPathOnly9600AndSlowerCanBeChosen)
{
    OpenWithRecords();
    // Checking a radio button that is already checked emits nothing. Going to choice 1 first makes
    // the move to choice 2 a real change, whatever the record had selected.
    C<QRadioButton>("rgpAuxDataEnables_1")->setChecked(true);
    C<QRadioButton>("rgpAuxDataEnables_2")->setChecked(true);
    // The slower rates are not a shorter list: every rate stays in it and the unusable ones are
    // disabled item by item, so the test reads the model and not the count.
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
    // Choice 1 sends aux data over IP again, which raises flags 0 and 2 of the IP record. One
    // group of buttons thus writes to both the aux and the IP record.
    EXPECT_TRUE(unit->IPConfiguration()->IPFlags92[0]);
    EXPECT_TRUE(unit->IPConfiguration()->IPFlags92[2]);
}

TEST_F(DLiteWindowEdit, TheStatisticsIntervalIsStoredExceptFor200)
{
    OpenWithRecords();
    form->PM_Update_Time_SpinEdit->setValue(100);
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), 100);
    EXPECT_EQ(ReadConfigOption("Zenthar", "PerformanceMonitoringUpdateTimerInterval"), "100");
    // 200 takes effect on the timer at once but is not written, so the settings still hold the 100
    // from the step before.
    form->PM_Update_Time_SpinEdit->setValue(200);
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), 200);
    EXPECT_EQ(ReadConfigOption("Zenthar", "PerformanceMonitoringUpdateTimerInterval"), "100");
}

TEST_F(DLiteWindowEdit, TheSipLampsPopUpOffersWhatTheCallAllows)
{
    OpenWithRecords();
    struct Case {
        bool Receive;
        int State;
        bool Dial, HangUp;
    };
    // With reception off neither item is usable. With it on, call state 0 allows dialling only and
    // state 3 allows hanging up only.
    for (const Case& c : { Case { false, 0, false, false }, Case { true, 0, true, false },
             Case { true, 3, false, true } }) {
        TDLite_IP_Configuration ip = *unit->IPConfiguration();
        ip.ReceiveEnabled = c.Receive;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        unit->SipLineStates[0].CallState = c.State;
        // The items are enabled when the menu is prepared, not when the state changes, so this
        // call has to follow the new call state.
        form->PrepareSipMenu();
        EXPECT_EQ(form->mnuitmDial->isEnabled(), c.Dial);
        EXPECT_EQ(form->mnuitmDrop->isEnabled(), c.HangUp);
    }
    EXPECT_EQ(form->mnuitmDial->text(), "&Dial");
    EXPECT_EQ(form->mnuitmDrop->text(), "&Hang up");
}

TEST_F(DLiteWindowEdit, AnInvalidAddressBookIsNotUploaded)
{
    OpenWithRecords();
    C<QLineEdit>("eSIPUserName_3")->setText("nonsense");
    // The edit itself is accepted and marked; the name is checked only when the upload is asked
    // for.
    form->UploadAddressBookClick();
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().startsWith(
        "Could not commit the SIP users to the IP transport card due to the following reasons : "));
    EXPECT_TRUE(Boxes.last().contains("Address book entry 3 contains an invalid SIP username"));
    // The refusal keeps the edit pending, so the operator can correct the entry and try again.
    EXPECT_TRUE(unit->AddressBookEdited);
}

TEST_F(DLiteWindowEdit, TheHotKeysApplyOnlyWhileEditsWaitAndAnEmulatedUnitKeepsThem)
{
    OpenWithRecords();
    QByteArrayList asked;
    // The prompt is recorded and agreed to, so a refusal seen here comes from the unit and not
    // from the answer.
    unit->OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        asked << p.Text;
        return true;
    };
    // With no edit waiting, the key must end before any prompt is raised.
    unit->ConfigHotKey(true);
    EXPECT_TRUE(asked.isEmpty());
    C<QSpinBox>("speQOSR1")->setValue(9);
    ASSERT_TRUE(form->ApplyButtonsShown());
    unit->ConfigHotKey(true);
    EXPECT_EQ(asked, QByteArrayList { "This unit is emulated and therefore you cannot commit any changes to it." });
    // The buttons go away although nothing was committed, while the edit flag stays up, so hidden
    // buttons do not mean that no edit is pending.
    EXPECT_FALSE(form->ApplyButtonsShown());
    EXPECT_TRUE(unit->IPEdited);
}

TEST_F(DLiteWindowEdit, FactoryDefaultsAskTwiceAndAreRefusedOnAnEmulatedUnit)
{
    OpenWithRecords();
    // The No goes to the second question and ends the action there, which leaves exactly two
    // boxes.
    Answers = { QMessageBox::Yes, QMessageBox::No };
    form->RestoreDefaultsClick();
    EXPECT_EQ(Boxes.size(), 2);
    Boxes.clear();
    // Only after two Yes answers does the refusal for an emulated unit appear. That third box
    // finds the list of answers empty and gets Ok.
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
    // The seven indicators are read in relay order, so position n - 1 of the result belongs to
    // relay n.
    const auto relays = [this] {
        std::vector<TStatusIndication> states;
        for (int n = 1; n <= 7; ++n)
            states.push_back(C<TStatusIndicator>(("imgRelayStatus" + QByteArray::number(n)).constData())->Status());
        return states;
    };
    // Set here: closed relays red.
    Deliver(*unit, StatusReply({ { 6, 9, 0x45 } }));
    // 0x45 is binary 1000101, with bits 0, 2 and 6 set, so relays 1, 3 and 7 are closed. Open
    // relays are gray.
    EXPECT_EQ(relays(), (std::vector<TStatusIndication> { siRed, siGray, siRed, siGray, siGray, siGray, siRed }));
    // Set by the remote unit: relays 1-4 closed green, 5-7 stay red.
    TDLite_Aux_Configuration aux = *unit->AuxConfiguration();
    aux.RelayModeRemote = true;
    ASSERT_TRUE(GiveAuxRecord(*unit, aux));
    // The same relay byte is delivered again after the mode change, so a different colour can only
    // come from the mode.
    Deliver(*unit, StatusReply({ { 6, 9, 0x45 } }));
    EXPECT_EQ(relays(), (std::vector<TStatusIndication> { siGreen, siGray, siGreen, siGray, siGray, siGray, siRed }));
}

// The four threshold lists and the impedance group show the unit's levels
// and impedances as the audio record gives them.
TEST_F(DLiteWindowEdit, ThresholdAndImpedanceTextsFollowTheAudioRecord)
{
    OpenWithRecords();
    // Codes 0, 7 and 14 are the first, middle and last of the 15 entries, so a list shifted by one
    // or cut short would be noticed.
    const struct {
        uint8_t Threshold;
        const char* Level;
        uint8_t Impedance;
        const char* ImpedanceText;
    } rows[] = {
        { 0, "-4 dBFs", 0, "10 k / 50 R" },
        { 7, "-24 dBFs", 1, "600 R / 600 R" },
        { 14, "-48 dBFs", 0, "10 k / 50 R" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Level);
        TDLite_Audio_Configuration audio = *unit->GetAudioCardRecord();
        // The rows set left and right levels alike and in stereo, so all four lists are expected
        // to show the same text.
        audio.Stereo = 1;
        audio.LeftInputThreshold = audio.RightInputThreshold = row.Threshold;
        audio.LeftOutputThreshold = audio.RightOutputThreshold = row.Threshold;
        audio.IOImpedance = row.Impedance;
        ASSERT_TRUE(GiveAudioRecord(*unit, audio));
        unit->ShowSlotPanel(TDLite::AudioSlot, -1);
        for (const char* list : { "cbxAudioActivityLeft", "cbxAudioActivityRight", "cbxAudioActivityOpLeft",
                 "cbxAudioActivityOpRight" }) {
            ASSERT_EQ(C<QComboBox>(list)->count(), 15) << list;
            EXPECT_EQ(C<QComboBox>(list)->currentText().toStdString(), row.Level) << list;
        }
        // The impedance code is the number at the end of the radio button's name, so code 1 checks
        // rgpIOImpedance_1.
        const QByteArray chosen = "rgpIOImpedance_" + QByteArray::number(row.Impedance);
        EXPECT_TRUE(C<QRadioButton>(chosen.constData())->isChecked());
        EXPECT_EQ(C<QRadioButton>(chosen.constData())->text().toStdString(), row.ImpedanceText);
    }
}

// The relay and remote-control pages show the controls of the relay mode
// and of who sets the remote relays; the controls the unit's aux choices
// replace are never offered.
TEST_F(DLiteWindowEdit, TheRelayPageShowsTheControlsOfTheRelayModeAndFeatures)
{
    OpenWithRecords();
    const auto shown = [this](const char* name) {
        QWidget* w = C(name);
        EXPECT_NE(w, nullptr) << name;
        // isHidden looks only at the control's own state, so the result does not depend on which
        // page is in front. The null test turns a wrong name into a failed check and not a crash.
        return w && !w->isHidden();
    };
    // Without the feature word the relays count as remote even though the record says otherwise.
    // With it, RelayModeRemote decides who sets the local relays, and RemoteControlByNms chooses
    // between the opto inputs and the control group for the remote ones.
    const struct {
        const char* Name;
        bool Word, Remote;
        int ByNms;
        bool SetByRemote, OptoStatus, RelayControl;
        const char* Caption1;
    } rows[] = {
        { "no feature word: remote relays", false, false, 0, true, true, false, "Set by remote unit" },
        { "local relays, optos set the remote ones", true, false, 0, false, true, false, "Relay 1 alarm" },
        { "remote relays set from here", true, true, 1, true, false, true, "Set by remote unit" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        unit->FeatureWordReceived = row.Word;
        TDLite_Aux_Configuration aux = *unit->AuxConfiguration();
        aux.RelayModeRemote = row.Remote;
        aux.RemoteControlByNms = uint8_t(row.ByNms);
        ASSERT_TRUE(GiveAuxRecord(*unit, aux));
        unit->ShowSlotPanel(TDLite::AuxSlot, -1);
        for (int n = 1; n <= 4; ++n) {
            // The label and the alarm list of a relay are alternatives, so exactly one of the two
            // shows for each of relays 1 to 4.
            EXPECT_EQ(shown(("labSetbyRemoteRelay" + QByteArray::number(n)).constData()), row.SetByRemote) << n;
            EXPECT_EQ(shown(("Alarm_" + QByteArray::number(n) + "_ComboBox").constData()), !row.SetByRemote) << n;
        }
        EXPECT_EQ(C<QLabel>("lblRelayDescr1")->text().toStdString(), row.Caption1);
        EXPECT_EQ(shown("gpxOptoStatus"), row.OptoStatus);
        EXPECT_EQ(shown("pnlLabelsOptKey"), row.OptoStatus);
        EXPECT_EQ(shown("gpxGUIRelayControl"), row.RelayControl);
        EXPECT_EQ(C("rgpContactClosures")->isEnabled(), row.OptoStatus);
        for (const char* hidden : { "rgpRelayMode", "ckxAuxDataEnable", "ckxUserDataEnable", "rgpAuxDataTransportMode",
                 "edtSipServerPassword", "edtFromAux", "edtToAux", "edtFromFec", "edtToFec" })
            EXPECT_FALSE(shown(hidden)) << hidden;
    }
    EXPECT_EQ(C<QRadioButton>("rgpRemoteControlMode_0")->text().toStdString(), "Opto input sets remote relay");
    EXPECT_EQ(C<QRadioButton>("rgpRemoteControlMode_1")->text().toStdString(), "CMS/NMS control sets remote relay");
    // The operator's choice of who sets the remote relays.
    C<QRadioButton>("rgpRemoteControlMode_0")->click();
    // The last row left RemoteControlByNms at 1, so this click is a real change. The page must
    // follow it at once, with no new record from the unit.
    EXPECT_EQ(unit->AuxConfiguration()->RemoteControlByNms, 0);
    EXPECT_TRUE(shown("gpxOptoStatus"));
    EXPECT_FALSE(shown("gpxGUIRelayControl"));
}

// Routes 2 to 8 are offered by the unit's features and the IP mode alone:
// multicast transmit hides and shows the routes inside, not the panel.
TEST_F(DLiteWindowEdit, MulticastTransmitLeavesTheMultipleUnicastRuleAlone)
{
    OpenWithRecords();
    const auto shown = [this](const char* name) { return !C(name)->isHidden(); };
    // The first row clears feature bit 5 and the second selects SIP mode. Each alone is enough to
    // hide the panel; only the third row, with the feature present and IP mode, offers it.
    const struct {
        const char* Name;
        quint32 Features;
        int Mode;
        bool Panel;
    } rows[] = {
        { "no multiple unicast", 0x001FFFFF & ~(1u << 5), 0, false },
        { "SIP mode", 0x001FFFFF, 1, false },
        { "multiple unicast in IP mode", 0x001FFFFF, 0, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The last row's multicast edit is not kept over the unit's record.
        ClearFlags();
        unit->FeatureWord = row.Features;
        TDLite_IP_Configuration ip = *unit->IPConfiguration();
        ip.IPMode = row.Mode;
        // The record arrives with multicast off, so setChecked(true) below changes the box and
        // triggers its handler.
        ip.MulticastTransmit = false;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        unit->ShowSlotPanel(TDLite::IPSlot, -1);
        EXPECT_EQ(shown("pnlMultipleUnicasting"), row.Panel);
        auto* multicast = C<QCheckBox>("ckxMulticastTx");
        multicast->setChecked(true);
        // Routes 2 and 8 are the ends of the range, and they are hidden one by one inside the
        // panel. Their own hidden state is read, so the check holds even in the rows where the
        // whole panel is hidden.
        EXPECT_FALSE(shown("panTxR2"));
        EXPECT_FALSE(shown("panTxR8"));
        multicast->setChecked(false);
        // If the multicast handler showed the panel again on its own account, the first two rows
        // would fail here.
        EXPECT_EQ(shown("pnlMultipleUnicasting"), row.Panel);
        EXPECT_TRUE(shown("panTxR2"));
        EXPECT_TRUE(shown("panTxR8"));
    }
}

// A SIP route takes neither multicast reception nor the far end's hardware:
// choosing "SIP" hides the receive options and the transmit hardware row,
// caption included, and a record the unit sends in either mode shows them
// as its mode says.
TEST_F(DLiteWindowEdit, TheSipModeHidesTheReceiveOptionsAndTheTransmitHardwareRow)
{
    OpenWithRecords();
    QWidget* setup = C("tshIPSetup");
    ASSERT_NE(setup, nullptr);
    QWidget* options = C("pnlReceiveOptionsMain");
    ASSERT_NE(options, nullptr);
    // Hiding the options panel is enough to hide these controls only as long as they stay inside
    // it.
    for (const char* inside : { "ckxMultiCastRx", "edtMulticastRx", "ckxAutoDetectHardware", "cbxRemoteRxHardwareType" })
        EXPECT_TRUE(options->isAncestorOf(C(inside))) << inside;
    auto* caption = C<QLabel>("lblRemoteTxHardwareType");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Remote hardware");
    const QStringList sipHidden { "pnlReceiveOptionsMain", "ckxMultiCastRx", "ckxAutoDetectHardware",
        "lblRemoteTxHardwareType", "cbxRemoteTxHardwareType" };
    // isVisibleTo takes hidden parents up to the setup page into account, so a box inside the
    // hidden options panel counts as hidden although its own state never changed. isHidden would
    // miss that.
    const auto shown = [&](const QString& name) { return C(name.toLatin1().constData())->isVisibleTo(setup); };
    for (const QString& name : sipHidden)
        EXPECT_TRUE(shown(name)) << name.toStdString();

    // The operator's choice of SIP.
    auto* modes = C<QComboBox>("cmbIPMode");
    const int sip = modes->findText("SIP");
    ASSERT_GE(sip, 0);
    modes->setCurrentIndex(sip);
    emit modes->activated(sip);
    // Choosing the item stores mode 1 in the pending record, and the controls change without
    // waiting for the unit to reply.
    EXPECT_EQ(unit->IPConfiguration()->IPMode, 1);
    for (const QString& name : sipHidden)
        EXPECT_FALSE(shown(name)) << name.toStdString();
    EXPECT_TRUE(shown("cmbSipUserR1"));

    // The unit's own records, in SIP and then in IP mode (the operator's
    // edit not kept over them).
    for (int mode : { 1, 0 }) {
        SCOPED_TRACE(mode);
        ClearFlags();
        TDLite_IP_Configuration ip = *unit->IPConfiguration();
        ip.IPMode = mode;
        ASSERT_TRUE(GiveIPRecord(*unit, ip));
        for (const QString& name : sipHidden)
            EXPECT_EQ(shown(name), mode == 0) << name.toStdString();
    }
}

// A card that stops reporting in the unit's status gives way to the system
// panel.
TEST_F(DLiteWindowEdit, ACardThatStopsReportingSelectsTheSystemTile)
{
    OpenWithRecords();
    // A plain status first makes the audio slot occupied and its tile selected, so what follows
    // tests the loss of a card that was really being shown.
    Deliver(*unit, StatusReply({}));
    ASSERT_TRUE(unit->IsSlotOccupied(TDLite::AudioSlot));
    ASSERT_EQ(form->Tile()->GetSelectedTile(), TDLite::AudioSlot);
    ASSERT_FALSE(form->Audio_Codec_Panel->isHidden());
    // This status clears byte 1 of the audio card's entry, after which the slot no longer counts
    // as occupied.
    Deliver(*unit, StatusReply({ { TDLite::AudioSlot, 1, 0 } }));
    EXPECT_EQ(form->Tile()->GetSelectedTile(), TDLite::McuSlot);
    EXPECT_FALSE(form->MCU_Panel->isHidden());
    EXPECT_TRUE(form->Audio_Codec_Panel->isHidden());
}

// The packet sizes follow each audio and latency edit, whichever panel is
// shown, so the list never offers a size the apply then refuses.
TEST_F(DLiteWindowEdit, ThePacketSizesFollowAudioAndLatencyEditsOnAnyPanel)
{
    OpenWithRecords();
    // The packet size list belongs to the IP settings, so showing the aux panel puts it out of
    // view while the edits are made.
    unit->ShowSlotPanel(TDLite::AuxSlot, -1);
    const auto items = [this] {
        QList<QByteArray> texts;
        auto* sizes = C<QComboBox>("cbxPacketSzR1");
        for (int i = 0; i < sizes->count(); ++i)
            texts << sizes->itemText(i).toLatin1();
        return texts;
    };
    TDLite_IP_Configuration ip = *unit->IPConfiguration();
    ip.ReceiveLatency = 20;
    ASSERT_TRUE(unit->SetIPCardConfiguration(ip));
    // The expected list comes from the unit's own calculation for this audio record and a latency
    // of 20, so the test ties the control to that calculation and not to fixed sizes.
    const QList<QByteArray> shortLatency = unit->FillPacketSizes(*unit->GetAudioCardRecord(), 20);
    EXPECT_EQ(items(), shortLatency);
    TDLite_Audio_Configuration audio = *unit->GetAudioCardRecord();
    audio.Algorithm = 2;
    audio.BandwidthCode = 5;
    ASSERT_TRUE(unit->SetAudioConfiguration(audio));
    const QList<QByteArray> wider = unit->FillPacketSizes(audio, 20);
    // If both settings gave the same sizes, a list that was never refilled would pass the next
    // check, so the two are first shown to differ.
    EXPECT_NE(wider, shortLatency);
    EXPECT_EQ(items(), wider);
}

// The statistics memory belongs to the unit: the rate histories and the
// previous counters outlive a rebind and a new window, the two buffer-bar
// scales start again.
TEST_F(DLiteWindowEdit, TheRateHistoriesOutliveRebindsAndNewWindows)
{
    OpenWithRecords();
    // The same checks serve both cases, and the text passed in tells in a failure message which
    // one broke. The rate and the counter must have survived, while the two buffer sizes must be
    // back at their starting values.
    const auto remembered = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(TDLite::UnitWindow() ? TDLite::UnitWindow()->ShownUnit() : nullptr, unit);
        EXPECT_DOUBLE_EQ(unit->AverageRate(1), 64.0);
        EXPECT_EQ(unit->PreviousCounters[3], 12);
        EXPECT_EQ(unit->AudioBufferSize, 0);
        EXPECT_EQ(unit->AuxBufferSize, TDLite::InitialAuxBufferSize);
    };
    const auto fill = [this] {
        unit->PushRate(1, 64.0);
        unit->PreviousCounters[3] = 12;
        unit->AudioBufferSize = 4800;
        unit->AuxBufferSize = 9600;
    };
    fill();
    TDLite* other = AddUnit("127.0.0.48", "Other");
    // There is one unit window at a time: creating it for another unit binds the existing one to
    // that unit, and the first unit then takes it back.
    other->CreateUnitWindow();
    ASSERT_EQ(TDLite::UnitWindow()->ShownUnit(), other);
    unit->CreateUnitWindow();
    remembered("rebound");
    // The rebind has just reset the buffer sizes, so they are set again to make the second reset
    // visible. The extra 64.0 in the history leaves the average at 64.0.
    fill();
    unit->CloseView();
    // The closed window is deleted by a deferred event, and no event loop runs here to handle it.
    // Sending those events by hand makes the window really go, so that the next call builds a new
    // one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TDLite::UnitWindow(), nullptr);
    unit->CreateUnitWindow();
    remembered("a new window");
}

} // namespace
