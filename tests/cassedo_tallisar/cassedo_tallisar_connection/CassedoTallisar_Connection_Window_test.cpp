// The codec window's connection pages as the operator uses them: the
// primary mode with its X21 refusal, the clocks, the backup buttons, the
// restore times and the FEC and resequencer interlock on Mode / Status; the
// Dial and Drop rules and the gap before a dial; the automatic connect
// tester and the statistics timers; and one call on the wire to a unit of
// the test's own network.
#include "CassedoTallisar_Window_Fixture.h"
#include "Record_Answering_Unit.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Connection_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

class CodecConnectionWindow : public TCodecWindowTest {
protected:
    void SetUp() override
    {
        StartCodecWindows({{QStringLiteral("ConfigOptions.ini"), QByteArray()}});
        // The waits' steps run on the manual clock, with what the operator
        // does meanwhile (At).
        platform::TWaitHelper::SetStepHook([this](int ms) {
            steps.Advance(quint64(ms));
            for (size_t i = 0; i < m_actions.size(); ++i) {
                if (m_actions[i].second && platform::GetTickCount64() >= m_actions[i].first) {
                    const std::function<void()> action = std::move(m_actions[i].second);
                    m_actions[i].second = nullptr;
                    action();
                }
            }
            QCoreApplication::processEvents();
        });
    }
    // A capturing unit holding the records, its window open on the
    // connection panel.
    // With a computer the unit sends for real, through the computer.
    template <class Unit = TCodec>
    Unit* OpenUnit(const QByteArray& address, int primaryMode, TComputer* computer = nullptr)
    {
        auto owned = std::make_unique<Unit>(nullptr, utCassedo);
        Unit* unit = owned.get();
        Units.push_back(std::move(owned));
        unit->InitialiseUnit(session->UnitFactory());
        if (computer) {
            unit->CaptureOnly = false;
            unit->AttachToComputer(computer, true);
        }
        unit->Open(address);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        mcu.PrimaryMode = quint8(primaryMode);
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration());
        TCassedoTallisar_CODEC_Configuration codec;
        codec.NetworkFailTime = 30;
        unit->StoreReceivedCodecConfiguration(codec);
        unit->CardTable[TCassedoTallisar::McuSlot][5] = quint8(primaryMode);
        form = OpenForm(*unit);
        EXPECT_NE(form, nullptr);
        if (form)
            form->ShowSlotPanel(8);
        unit->Sent.clear();
        return unit;
    }
    void Click(TCassedoTallisar_Radio_Group* group, int index)
    {
        group->Item(index)->click();
    }
    // ISDN Connect set for a dial of speed dial 4 ("Studio"; 5 is
    // "Backup") with audio profile 2, or with no audio profile chosen, and
    // every dial number given.
    void PrepareDial(TCodec& unit, bool audioProfile = true)
    {
        unit.SpeedDialAt(4)->Name = "Studio";
        unit.SpeedDialAt(5)->Name = "Backup";
        form->cbxSpeedDialsSelection->addItem("4. Studio");
        form->cbxSpeedDialsSelection->addItem("5. Backup");
        form->cbxSpeedDialsSelection->setCurrentIndex(form->cbxSpeedDialsSelection->findText("4. Studio"));
        // The unit fills the audio list with its profiles.
        int voice = -1;
        for (int i = 0; i < form->cbxICAudioProfile->count() && voice < 0; ++i)
            if (form->cbxICAudioProfile->itemText(i).startsWith("2. "))
                voice = i;
        if (voice < 0) {
            form->cbxICAudioProfile->addItem("2. Voice");
            voice = form->cbxICAudioProfile->count() - 1;
        }
        form->cbxICAudioProfile->setCurrentIndex(audioProfile ? voice : -1);
        // Every row the unit's reports may show gets a number: the rows
        // shown follow the unit's audio profile, which these tests leave open.
        for (size_t i = 0; i < form->edtDial.size(); ++i)
            form->edtDial[i]->setText(QString::number(123 + 111 * i));
    }
    // IP Connect set for a call on IP profile 3 ("Studio").
    void PrepareConnect(TCodec& unit)
    {
        unit.IPProfileAt(3)->Name = "Studio";
        form->cbxIPConnectProfile->addItem("3. Studio");
        form->cbxIPConnectProfile->setCurrentIndex(form->cbxIPConnectProfile->count() - 1);
        emit form->cbxIPConnectProfile->activated(form->cbxIPConnectProfile->currentIndex());
    }
    // The unit's boxes reach the operator through the program's one box
    // (the session's message, the main window's box): recorded with the
    // window's own.
    void RecordUnitBoxes()
    {
        session->OnShowMessage = [this](const QByteArray& text) { Boxes.append(QString::fromLatin1(text)); };
    }
    // What the operator does at a time of the manual clock: it runs in the
    // first step of a wait or pause that reaches the time, as a click the
    // window takes while a road of the unit waits.
    void At(quint64 tick, std::function<void()> action) { m_actions.push_back({tick, std::move(action)}); }
    // Every action given to At has run.
    bool ActionsRan() const
    {
        return std::all_of(m_actions.begin(), m_actions.end(), [](const auto& a) { return !a.second; });
    }
    // The dial's gap has passed: its timer fires.
    void DialGapPasses()
    {
        steps.Advance(TCassedoTallisar_Form::DialDelayMs);
        form->tmrDialDelayTimer();
    }
    // The unit's MCU record as the unit holds it, then written by a commit
    // of a gateway edit: the unit's copy is from before the write.
    void CommitAnMcuEdit(TRecordAnswering<TCassedoTallisar>& unit)
    {
        QByteArray record;
        ASSERT_TRUE(unit.Messages().BuildMcuRecord(record));
        unit.Hold(TCassedoTallisar::McuSlot, record);
        TCassedoTallisar_MCU_Configuration mcu = *unit.McuConfiguration();
        mcu.Gateway = "10.1.1.250";
        unit.SetMcuConfiguration(mcu);
        unit.CommitChanges();
        ASSERT_EQ(unit.Count(5), 1);
        unit.Sent.clear();
        Boxes.clear();
    }

    TCassedoTallisar_Form* form = nullptr;
    SinkRecorder sinks;
    TManualSteps steps;

private:
    std::vector<std::pair<quint64, std::function<void()>>> m_actions;
};

TEST_F(CodecConnectionWindow, X21WithALinearAlgorithmInIPIsRefusedAndTheRadioGroupRolledBack)
{
    TCodec* unit = OpenUnit("10.1.1.1", 2);
    TCassedoTallisar_CODEC_Configuration codec = *unit->CodecConfiguration();
    codec.CodecSettings.Algorithm = 15;
    unit->StoreReceivedCodecConfiguration(codec);
    form->rgpPrimarySel->SetItemIndex(2);
    for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n)
        unit->AudioProfileAt(n)->Algorithm = 17;
    unit->AudioProfileAt(3)->Name = "Linear";

    Click(form->rgpPrimarySel, 1);
    EXPECT_EQ(Boxes, QStringList {"Cannot switch to the X21 mode, when a Linear Audio algorithm is active"});
    EXPECT_EQ(form->rgpPrimarySel->ItemIndex(), 2);
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 2);
    EXPECT_FALSE(unit->McuModified);

    // A named profile without a linear algorithm is offered; Yes takes it.
    Boxes.clear();
    unit->AudioProfileAt(6)->Algorithm = 1;
    unit->AudioProfileAt(6)->Name = "Plain";
    Answer = QMessageBox::Yes;
    Click(form->rgpPrimarySel, 1);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].endsWith("Do you want to change the Audio Profile to \"6. Plain\" AND switch to the X21 mode?"));
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 1);
    EXPECT_EQ(unit->McuConfiguration()->AudioProfile, 6);
}

TEST_F(CodecConnectionWindow, TheClockStaysWhileAStreamRuns)
{
    TCodec* unit = OpenUnit("10.1.1.2", 2);
    TCassedoTallisar_IP_Card_Configuration card;
    card.MasterRxMode = 1;
    card.ReceiveEnabled = 1;
    unit->StoreReceivedIPCardConfiguration(card);
    form->rgpMasterSlaveMode->SetItemIndex(0);
    Click(form->rgpMasterSlaveMode, 1);
    EXPECT_EQ(Boxes, QStringList {"Please de-activate Transmit and Receive IP Route connections before changing "
                                  "the operating mode."});
    EXPECT_EQ(form->rgpMasterSlaveMode->ItemIndex(), 0);
    EXPECT_EQ(unit->IPCardConfiguration()->MasterRxMode, 1);
    EXPECT_FALSE(unit->IPCardModified);

    card.ReceiveEnabled = 0;
    unit->StoreReceivedIPCardConfiguration(card);
    Click(form->rgpMasterSlaveMode, 1);
    EXPECT_EQ(unit->IPCardConfiguration()->MasterRxMode, 0);
    EXPECT_EQ(unit->CodecConfiguration()->BackupClockMaster, 0) << "no backup clock of its own: the codec follows";
}

TEST_F(CodecConnectionWindow, BackupButtonsRestoreTimesAndTheCheckedMode)
{
    TCodec* unit = OpenUnit("10.1.1.3", 2);
    const struct {
        QRadioButton* Button;
        int Mode;
    } rows[] = {{form->rbtBackupSDCard, 5}, {form->rbtBackupISDN, 3}, {form->rbtBackupX21, 1},
        {form->rbtBackupDisable, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Mode);
        row.Button->setChecked(true);
        EXPECT_EQ(form->GetCheckedBackupMode(), row.Mode);
    }
    // Stand-by as primary mode checks "Disabled", which stores backup 0.
    form->rbtBackupISDN->click();
    EXPECT_EQ(unit->McuConfiguration()->BackupMode, 3);
    Click(form->rgpPrimarySel, 0);
    EXPECT_TRUE(form->rbtBackupDisable->isChecked());
    EXPECT_EQ(unit->McuConfiguration()->BackupMode, 0);
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 0);
    EXPECT_FALSE(form->rbtBackupIP->isEnabled());

    // Automatic restore off stores 255 and disables the time; on stores 20.
    form->chkNetworkAutoRestore->setChecked(true);
    form->chkNetworkAutoRestore->click();
    EXPECT_EQ(unit->CodecConfiguration()->NetworkRestoreTime, 255);
    EXPECT_FALSE(form->edtNetworkRestoreTime->isEnabled());
    form->chkNetworkAutoRestore->click();
    EXPECT_EQ(unit->CodecConfiguration()->NetworkRestoreTime, 20);
    EXPECT_TRUE(form->edtNetworkRestoreTime->isEnabled());
}

TEST_F(CodecConnectionWindow, FecNeedsTheResequencerAndEachCycleNotesOnce)
{
    TCodec* unit = OpenUnit("10.1.1.4", 2);
    // No stream: disabling FEC still tells what it does.
    form->chkFecEnabled->setChecked(true);
    form->chkFecEnabled->click();
    EXPECT_EQ(Boxes, QStringList {"Note: Disabling FEC will disconnect the active call"});
    Boxes.clear();
    form->chkFecEnabled->click();
    EXPECT_TRUE(form->chkResequencerEnabled->isChecked());
    EXPECT_EQ(unit->IPCardConfiguration()->FecEnabled, 1);
    EXPECT_EQ(unit->IPCardConfiguration()->ResequencerEnabled, 1);
    EXPECT_TRUE(Boxes.isEmpty()) << "the note of this cycle was given";

    // Resequencer off turns FEC off too.
    form->chkResequencerEnabled->click();
    EXPECT_FALSE(form->chkFecEnabled->isChecked());
    EXPECT_EQ(unit->IPCardConfiguration()->FecEnabled, 0);
    EXPECT_EQ(unit->IPCardConfiguration()->ResequencerEnabled, 0);

    // With a stream up, the first change warns once; a commit's clearing
    // starts a new cycle.
    Boxes.clear();
    form->TransportNoteShown = 0;
    form->ledIPRxStatus->SetTallyState(tsOn);
    form->chkResequencerEnabled->click();
    form->cbFecModeStandard->click();
    EXPECT_EQ(Boxes, QStringList {"Note: Modifying the Resequencer settings will disconnect the active Call"});
    EXPECT_EQ(unit->IPCardConfiguration()->FecStandardMode, 1);
}

TEST_F(CodecConnectionWindow, DialWaitsFiveSecondsAfterADropOutsideDualDestination)
{
    TCodec* unit = OpenUnit("10.1.1.5", 3);
    unit->StoreReceivedMcuConfiguration(*unit->ReceivedMcuConfiguration());
    unit->SpeedDialAt(4)->Name = "Studio";
    form->cbxSpeedDialsSelection->addItem("4. Studio");
    // Every row the unit's reports may show gets a number: the rows shown
    // follow the unit's audio profile, which these tests leave open.
    for (size_t i = 0; i < form->edtDial.size(); ++i)
        form->edtDial[i]->setText(QString::number(123 + 111 * i));
    // The unit's dual-destination state decides, not whether the "ISDN
    // Call 2" tab happens to show.
    const struct {
        bool Dual;
        bool TabShown;
        quint64 After;
        bool Refused;
    } rows[] = {{false, false, 4999, true}, {false, false, 5000, false}, {true, false, 10, false},
        {false, true, 10, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Dual * 100000 + row.TabShown * 10000 + row.After);
        Boxes.clear();
        form->tmrDialDelay.stop();
        QByteArray dual(48, '\0');
        dual[1] = char(row.Dual);
        Deliver(*unit, Frame(61, dual));
        TCassedoTallisar_Form::SetPageVisible(form->tshISDNDirect2, row.TabShown);
        form->spdDoDisconnect->click();
        steps.Advance(row.After);
        form->spdDoDial->click();
        EXPECT_EQ(Boxes.contains(TCassedoTallisar_Form::DropWaitText), row.Refused);
        EXPECT_EQ(form->DialWaiting(), !row.Refused) << Boxes.join(QChar(124)).toStdString();
        form->ConnectionPagesUnitChanged();
    }
}

TEST_F(CodecConnectionWindow, TheDialGoesAtLeast200MsAfterItsAudioProfileAndASecondPressIsIgnored)
{
    TCodec* unit = OpenUnit("10.1.1.6", 3);
    PrepareDial(*unit);
    form->spdDoDial->click();
    ASSERT_TRUE(form->DialWaiting());
    form->spdDoDial->click();
    EXPECT_EQ(unit->Count(26), 0);
    const std::vector<QByteArray> before = unit->OfType(5);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(quint8(before.back()[9 + 170]), 2) << "the audio profile goes first";

    // The timer fires early: the gap is measured on the tick source.
    steps.Advance(199);
    form->tmrDialDelayTimer();
    EXPECT_EQ(unit->Count(26), 0);
    steps.Advance(1);
    form->tmrDialDelayTimer();
    ASSERT_EQ(unit->Count(26), 1);
    quint64 audioAt = 0, dialAt = 0;
    for (const SentDatagram& d : unit->Sent) {
        if (d.Type() == 5 && quint8(d.Bytes[9 + 170]) == 2 && audioAt == 0)
            audioAt = d.At;
        if (d.Type() == 26)
            dialAt = d.At;
    }
    EXPECT_GE(dialAt - audioAt, 200u);
    EXPECT_FALSE(form->DialWaiting());
}

// One press, one call: a second press of Dial or Connect while the first
// press's call is being sent (the pause after the call's selection went,
// 240-340 ms after a Dial press) is ignored. A press after the call has gone
// makes a call again.
TEST_F(CodecConnectionWindow, APressWhileTheCallOfThePressBeforeIsBeingSentIsIgnored)
{
    RecordUnitBoxes();
    // Dial: the gap's timer fires on time or late; the second press comes
    // 240 ms after the first, or at the first step of the dial's pause after.
    for (const quint64 gapFires : {200, 240}) {
        SCOPED_TRACE(gapFires);
        TCodec* unit = OpenUnit(gapFires == 200 ? "10.1.1.20" : "10.1.1.21", 3);
        PrepareDial(*unit);
        const quint64 pressed = platform::GetTickCount64();
        form->spdDoDial->click();
        At(pressed + 240, [&] { form->spdDoDial->click(); });
        steps.Advance(gapFires);
        form->tmrDialDelayTimer();
        DialGapPasses(); // the gap a second press would have started
        EXPECT_TRUE(ActionsRan());
        EXPECT_EQ(unit->Count(26), 1);
        EXPECT_FALSE(form->DialWaiting());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();

        steps.Advance(300);
        form->spdDoDial->click();
        DialGapPasses();
        EXPECT_EQ(unit->Count(26), 2) << "a press after the dial went dials again";
    }
    // Connect: the second press comes in the pause after the call's
    // selection went.
    TCodec* unit = OpenUnit("10.1.1.22", 2);
    PrepareConnect(*unit);
    At(platform::GetTickCount64() + 100, [&] { form->sbtIPConnect->click(); });
    form->sbtIPConnect->click();
    EXPECT_TRUE(ActionsRan());
    EXPECT_EQ(unit->Count(31), 1);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
    form->sbtIPConnect->click();
    EXPECT_EQ(unit->Count(31), 2) << "a press after the connect went connects again";
}

// A road that needs the unit's MCU record as the program last wrote it (a
// commit just before) waits for it; another road meanwhile meets that read
// already waiting. The unit answers within the second: the other road tells
// the operator nothing (before, "Failed to obtain configuration information
// from the unit", while the first road went on), and one dial goes: a Dial
// pressed meanwhile (during a speed dial's choice) dials once the choice
// has gone.
TEST_F(CodecConnectionWindow, ARoadMeetingAReadOfTheRecordAlreadyWaitingTellsNothingAndOneDialGoes)
{
    RecordUnitBoxes();
    const auto dial = [this] { form->spdDoDial->click(); };
    const auto chooseBackup = [this] {
        form->cbxSpeedDialsSelection->setCurrentIndex(form->cbxSpeedDialsSelection->findText("5. Backup"));
        emit form->cbxSpeedDialsSelection->activated(form->cbxSpeedDialsSelection->currentIndex());
    };
    const struct {
        const char* Roads;
        std::function<void()> First;
        std::function<void()> Meanwhile;
        int SpeedDial; // the one dialled
    } rows[] = {
        {"Dial, then Dial again", dial, dial, 4},
        {"Dial, then another speed dial chosen", dial, chooseBackup, 5},
        {"another speed dial chosen, then Dial", chooseBackup, dial, 5},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Roads);
        auto* unit = OpenUnit<TRecordAnswering<TCassedoTallisar>>("10.1.1." + QByteArray::number(30 + n++), 3);
        PrepareDial(*unit);
        CommitAnMcuEdit(*unit);
        const quint64 start = platform::GetTickCount64();
        At(start + 300, row.Meanwhile);
        // A gap of a press meanwhile passes while the first road still waits.
        At(start + 500, [this] { form->tmrDialDelayTimer(); });
        At(start + 500, [unit] { unit->SetAnswering(true); });
        row.First();
        DialGapPasses();
        EXPECT_TRUE(ActionsRan());
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
        ASSERT_EQ(unit->Count(26), 1);
        EXPECT_EQ(quint8(unit->OfType(26)[0][8]), row.SpeedDial);
        for (const QByteArray& record : unit->OfType(5))
            EXPECT_EQ(quint8(record[9 + 35]), 250) << "every record sent back carries the commit";
    }
}

// A unit that does not answer the read of its record: one press tells the
// operator once, and nothing more is sent, whichever step of the press
// needed the record (the speed dial's choice, the dial's audio profile, the
// dial's own selection). Before, up to three boxes.
TEST_F(CodecConnectionWindow, WithASilentUnitOnePressShowsOneBox)
{
    RecordUnitBoxes();
    const struct {
        const char* Step;
        bool SpeedDialChosenBefore;
        bool AudioProfile;
    } rows[] = {{"speed dial choice", false, true}, {"audio profile", true, true}, {"dial", true, false}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Step);
        auto* unit = OpenUnit<TRecordAnswering<TCassedoTallisar>>("10.1.1." + QByteArray::number(40 + n++), 3);
        PrepareDial(*unit, row.AudioProfile);
        if (row.SpeedDialChosenBefore)
            unit->Calls().CallSpeedDial = 4;
        CommitAnMcuEdit(*unit);
        form->spdDoDial->click();
        DialGapPasses();
        EXPECT_EQ(Boxes.join('|').toStdString(), TAbstractQelUnit::NoCurrentRecordText);
        EXPECT_EQ(unit->Count(5), 0);
        EXPECT_EQ(unit->Count(26), 0);
        EXPECT_FALSE(form->DialWaiting());
        Boxes.clear();
    }
}

TEST_F(CodecConnectionWindow, AutoConnectStopsWhenTheWindowShowsAnotherUnit)
{
    OpenUnit("10.1.1.7", 2);
    form->chkAutoConnectDrop->click();
    EXPECT_TRUE(form->tmrAutoConnect.isActive());
    EXPECT_EQ(form->tmrAutoConnect.interval(), 17000);
    TCodec* other = OpenUnit("10.1.1.8", 2);
    other->ShowView();
    EXPECT_FALSE(form->tmrAutoConnect.isActive());
    EXPECT_FALSE(form->chkAutoConnectDrop->isChecked());
}

TEST_F(CodecConnectionWindow, PerformanceMonitoringAsksForStatisticsEverySecondWhileShown)
{
    TCodec* unit = OpenUnit("10.1.1.9", 2);
    unit->StoreFeatures("1.0", 1u << 13, 0, 0, 0);
    form->pgcConnectionSetup->setCurrentWidget(form->tshPerformanceMonitoring);
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.isActive(), unit->SupportsPerformanceMonitoring());
    EXPECT_EQ(form->Performance_Monitoring_Update_Timer.interval(), 1000);
    unit->Sent.clear();
    form->Performance_Monitoring_Update_TimerTimer();
    EXPECT_EQ(unit->Count(8), 1);
    form->pgcConnectionSetup->setCurrentWidget(form->tshModeStatus);
    EXPECT_FALSE(form->Performance_Monitoring_Update_Timer.isActive());
}

TEST_F(CodecConnectionWindow, TheClosingSessionPanelAnimatesUntilTheCountdownEnds)
{
    TCodec* unit = OpenUnit("10.1.1.10", 2);
    ASSERT_NE(form->JvBmpAnimator1->movie(), nullptr);
    EXPECT_TRUE(form->JvBmpAnimator1->movie()->isValid());
    EXPECT_EQ(form->JvBmpAnimator1->movie()->frameCount(), 8);
    form->sbtIPConnect->setEnabled(false);
    form->ShowIPDropWait(70);
    EXPECT_FALSE(form->panIPCnWaitIPDrop->isHidden());
    EXPECT_EQ(form->JvBmpAnimator1->movie()->state(), QMovie::Running);
    form->ShowIPDropWait(0);
    EXPECT_TRUE(form->panIPCnWaitIPDrop->isHidden());
    EXPECT_TRUE(form->sbtIPConnect->isEnabled());
    // Later ticks with nothing counting leave the buttons alone.
    form->sbtIPConnect->setEnabled(false);
    form->ShowIPDropWait(0);
    EXPECT_FALSE(form->sbtIPConnect->isEnabled());
    (void)unit;
}


TEST_F(CodecConnectionWindow, ADualDestinationLineDropsOnlyFiveSecondsAfterItsLampStoppedFlashing)
{
    TCodec* unit = OpenUnit("10.1.1.9", 3);
    QByteArray dual(48, '\0');
    dual[1] = 1; // dual-destination mode
    dual[2] = 3; // both lines up
    Deliver(*unit, Frame(61, dual));
    ASSERT_TRUE(unit->IsDualDestinationMode());
    // The unit reports the states of B1 (line 1) and B2 (line 2): 2
    // connecting (flashing), 3 active.
    auto channels = [&](int b1, int b2) {
        QByteArray records(10 * 12, '\0');
        records[9 * 12 + 1] = 1;
        records[9 * 12 + 8] = 3; // ISDN
        records[9 * 12 + 10] = char(b1 | b2 << 2);
        Deliver(*unit, Frame(2, records));
        unit->FastPoll();
    };
    const QString wait = QStringLiteral("Please wait until the ISDN call fully succeeds or times out before "
                                        "disconnecting it");
    const struct {
        int Line;
        std::function<void()> Drop;
    } lines[] = {{1, [this] { form->spdDoDisconnectClick(); }}, {2, [this] { form->spdDoDisconnect_2Click(); }}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.Line);
        channels(line.Line == 1 ? 2 : 3, line.Line == 2 ? 2 : 3);
        channels(3, 3);
        steps.Advance(4999);
        Boxes.clear();
        line.Drop();
        EXPECT_EQ(Boxes, QStringList {wait});
        steps.Advance(1);
        Boxes.clear();
        line.Drop();
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
    }
}

TEST_F(CodecConnectionWindow, TheConnectionPanelRefreshesItsPageAlsoWhenThatPageIsAlreadyShown)
{
    TCodec* unit = OpenUnit("10.1.1.10", 3);
    ASSERT_EQ(form->pgcConnectionSetup->currentIndex(), 0);
    unit->SpeedDialAt(6)->Name = "Arrived later";
    form->ShowSlotPanel(TCassedoTallisar::IPCardSlot);
    EXPECT_GE(form->cbxSpeedDialBackup->findText("6. Arrived later"), 0);
}

TEST_F(CodecConnectionWindow, TheWindowOffersNoSecondISDNCallBeforeTheUnitReportsDualDestination)
{
    OpenUnit("10.1.1.11", 3);
    QTabWidget* pages = form->pgcConnectionSetup;
    TCassedoTallisar_Form::SetPageVisible(form->tshISDNDirect2, true);
    form->FormShow();
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form->tshISDNDirect2)));
    EXPECT_EQ(pages->tabText(pages->indexOf(form->tshISDNDirect)), "ISDN Connect");
}

// The audio tile button refills the audio lists of the connection page on
// show: IP Connect and IP Profiles the IP lists, ISDN Connect and Speed
// Dials the ISDN lists, X21 the X21 lists; the other lists keep what they
// held. The page is chosen first (choosing it fills its lists itself); the
// new name comes after, with the unit's reply of one audio profile, and
// shows only once the button is pressed.
TEST_F(CodecConnectionWindow, TheAudioTileButtonRefillsTheAudioListsOfTheConnectionPageShown)
{
    TCodec* unit = OpenUnit("10.1.1.12", 3);
    TCodec writer(nullptr, utCassedo);
    writer.Open("10.1.1.99");
    auto* tile = dynamic_cast<QWidget*>(unit->Tile);
    ASSERT_NE(tile, nullptr);
    const struct {
        QWidget* Page;
        const char* Refilled[2];
    } cases[] = {
        { form->tshIPConnect, { "cbxIPAudioProfile", "cbxIPProfileAudioProfile" } },
        { form->tshIPProfiles, { "cbxIPAudioProfile", "cbxIPProfileAudioProfile" } },
        { form->tshISDNDirect, { "cbxICAudioProfile", "cbxSpeedDialsAudio" } },
        { form->tshSpeedDials, { "cbxICAudioProfile", "cbxSpeedDialsAudio" } },
        { form->tshX21, { "cbxX21AudioProfile", "cbxX21BackupAudProfile" } },
    };
    const char* const lists[] = { "cbxIPAudioProfile", "cbxIPProfileAudioProfile", "cbxICAudioProfile",
        "cbxSpeedDialsAudio", "cbxX21AudioProfile", "cbxX21BackupAudProfile" };
    auto shows = [this](const char* list, const QByteArray& name) {
        auto* box = form->findChild<QComboBox*>(QString::fromLatin1(list));
        EXPECT_NE(box, nullptr) << list;
        return box && box->findText("4. " + QString::fromLatin1(name)) >= 0;
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page->objectName().toStdString());
        form->pgcConnectionSetup->setCurrentWidget(c.Page);
        ASSERT_EQ(form->pgcConnectionSetup->currentWidget(), c.Page);
        // The unit tells a new name of profile 4; no list shows it yet.
        const QByteArray name = "Renamed " + QByteArray::number(++round);
        writer.AudioProfileAt(4)->Name = name;
        writer.AudioProfileAt(4)->IsdnApplicable = 1;
        QByteArray record;
        ASSERT_TRUE(writer.Messages().BuildAudioProfileRecord(4, record));
        Deliver(*unit, Frame(21, QByteArray(1, char(4)) + record));
        ASSERT_EQ(unit->GetAudioProfile(4)->Name, name);
        for (const char* list : lists)
            EXPECT_FALSE(shows(list, name)) << list << " before the button";
        const QPoint audio = TCassedoTallisar_Render_Image::ButtonRect(TCassedoTallisar::CodecSlot).center();
        QMouseEvent press(QEvent::MouseButtonPress, audio, tile->mapToGlobal(audio), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
        ASSERT_EQ(unit->Tile->SelectedButton(), TCassedoTallisar::CodecSlot);
        ASSERT_EQ(form->pgcConnectionSetup->currentWidget(), c.Page);
        for (const char* list : lists) {
            const bool refilled = qstrcmp(list, c.Refilled[0]) == 0 || qstrcmp(list, c.Refilled[1]) == 0;
            EXPECT_EQ(shows(list, name), refilled) << list;
        }
    }
}

// On an ISDN unit an MPEG L2 profile of rate 13 in mono reads "Mono (DD)"
// on every connection page, as on the speed-dial page: the pages read the
// primary mode of the unit's own MCU record.
TEST_F(CodecConnectionWindow, AnIsdnUnitsMonoProfileOfRate13ReadsMonoDDOnTheConnectionPages)
{
    TCodec* unit = OpenUnit("10.1.1.13", 3);
    TAudioProfile& mono = *unit->AudioProfileAt(5);
    mono.Name = "Mono talk";
    mono.Algorithm = 3;
    mono.Rate = 13;
    mono.MpegMode = 3;
    mono.IsdnApplicable = 1;
    unit->Calls().FillAudioProfileLists();
    unit->Calls().FillIsdnAudioProfileList();
    unit->Calls().FillX21AudioProfileList();
    const struct {
        QWidget* Page;
        const char* List;
        const char* Label;
    } cases[] = {
        { form->tshIPConnect, "cbxIPAudioProfile", "staIPConnectMPegMode" },
        { form->tshISDNDirect, "cbxICAudioProfile", "staICMpegMode" },
        { form->tshISDNDirect, "cbxICAudioProfile", "staICMpegMode_2" },
        { form->tshX21, "cbxX21AudioProfile", "staSelMpegMode" },
        { form->tshSpeedDials, "cbxSpeedDialsAudio", "staSDMPegMode" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        form->pgcConnectionSetup->setCurrentWidget(c.Page);
        auto* list = form->findChild<QComboBox*>(QString::fromLatin1(c.List));
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(c.Label));
        ASSERT_TRUE(list && label);
        const int index = list->findText("5. Mono talk");
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
        EXPECT_EQ(label->text(), "  Mono (DD) ");
    }
}

// The veth pair of this program's wire test.
constexpr const char* WireHostAddress = "10.86.0.1";
constexpr const char* WireUnitAddress = "10.86.0.2";

TEST_F(CodecConnectionWindow, AnIPCallFromTheWindowReachesTheUnitInOrderAndRefreshesWriteNothing)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(WireHostAddress, WireUnitAddress, &error)) << error.constData();
    TComputer* computer = session->ComputerFactory()->GetComputer();
    ASSERT_NE(computer, nullptr);
    // The fake unit takes the unit port on its own address.
    computer->CloseServers();
    TFakeUnit fake(WireUnitAddress);
    ASSERT_TRUE(fake.Bound());
    fake.AnswerNothing();
    fake.Unrecorded = {2, 13, 44, 60}; // the polls, the version request, SIP statistics
    TCodec* unit = OpenUnit(WireUnitAddress, 3, computer);
    TIPProfile& profile = *unit->IPProfileAt(3);
    profile.Name = "Studio";
    profile.AudioProfile = 4;

    // Primary mode IP, committed.
    Click(form->rgpPrimarySel, 2);
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 2);
    unit->CommitChanges();
    // The unit now runs IP.
    TCassedoTallisar_MCU_Configuration running = *unit->McuConfiguration();
    unit->StoreReceivedMcuConfiguration(running);
    unit->CardTable[TCassedoTallisar::McuSlot][5] = 2;

    // The operator goes to IP Connect: the refreshes only read.
    form->pgcConnectionSetup->setCurrentWidget(form->tshIPConnect);
    unit->Calls().RefreshIsdnAudioDisplay();
    unit->Calls().RefreshModeStatus();
    form->cbxIPConnectProfile->addItem("3. Studio");
    form->cbxIPConnectProfile->setCurrentIndex(form->cbxIPConnectProfile->count() - 1);
    emit form->cbxIPConnectProfile->activated(form->cbxIPConnectProfile->currentIndex());
    form->edtIPCnCostCode->setText("WIRE");
    form->sbtIPConnect->click();
    form->sbtIPDrop->click();
    unit->RequestIdentity();
    ASSERT_TRUE(ProcessUntil([&] { return !fake.Requests.isEmpty() && quint8(fake.Requests.last()[5]) == 0; }));
    QList<int> types;
    for (const QByteArray& frame : fake.Requests)
        types.append(quint8(frame[5]));
    // The commit (modified state on, MCU record, modified state off), then
    // the call: IP profile 3 read, the call's selection, connect, drop; the
    // identity request last. No MCU record between the commit and the call.
    ASSERT_EQ(types, (QList<int> {28, 5, 28, 29, 5, 31, 32, 0}));
    EXPECT_EQ(quint8(fake.Requests[1][9 + 160]), 2) << "primary mode IP";
    EXPECT_EQ(quint8(fake.Requests[3][8]), 3) << "profile 3 is read";
    EXPECT_EQ(quint8(fake.Requests[4][9 + 160]), 2);
    EXPECT_EQ(quint8(fake.Requests[4][9 + 164]), 3) << "the call's selection goes with the connect";
    EXPECT_EQ(quint8(fake.Requests[5][8]), 3);
    EXPECT_EQ(fake.Requests[5].mid(9, 4), QByteArray("WIRE"));
    EXPECT_FALSE(unit->Modified());
}

} // namespace
