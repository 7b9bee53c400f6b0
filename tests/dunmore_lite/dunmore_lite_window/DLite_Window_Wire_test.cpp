// The Dunmore Lite window with a unit on the network: a fake unit at a
// private (veth) address answers the window's statistics requests in each
// of the three layouts its feature word chooses, and the Performance
// Monitoring page's labels follow; a category write with an address edit
// pending reconnects to the address sent; the factory defaults leave
// nothing to apply; the system panel asks for the SIP line states only.
#include "DLite_Window_Fixture.h"
#include "Test_Main_Form.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "dunmore_lite/DLite_Commit.h"
#include "dunmore_lite/DLite_Statistics.h"
#include "operator/Alarm_Category_Modification_Window.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

namespace S = DLiteStatistics;

constexpr const char* WindowHostAddress = "10.77.46.1";
constexpr const char* WindowUnitAddress = "10.77.46.2";

// A unit at the veth address, its window open on the system panel with the
// system-control record the unit sent.
class DLiteWindowOnTheWire : public DLiteWindowTest {
protected:
    void SetUp() override
    {
        QByteArray error;
        ASSERT_TRUE(AddPrivateVethPair(WindowHostAddress, WindowUnitAddress, &error)) << error.constData();
        Start();
        TComputer* computer = session->ComputerFactory()->GetComputer();
        ASSERT_NE(computer, nullptr);
        // The fake unit takes the command port the program's emulator holds.
        computer->StopEmulator();
        fake = std::make_unique<TFakeUnit>(WindowUnitAddress, "Z0000002");
        ASSERT_TRUE(fake->Bound());
        fake->AnswerNothing();
        fake->Unrecorded = { 2 };
        unit = AddUnit(WindowUnitAddress, "On the wire");
        ASSERT_NE(unit, nullptr);
        if (!unit->Computer())
            unit->AttachToComputer(computer, true);
        unit->SetActive(true);
        unit->FeatureWordReceived = true;
        form = Open(unit);
        ASSERT_NE(form, nullptr);
        TDLite_MCU_Configuration mcu = McuRecord("1.40");
        mcu.IPAddress = WindowUnitAddress;
        ASSERT_TRUE(GiveMcuRecord(*unit, mcu));
        unit->ShowSlotPanel(TDLite::McuSlot, -1);
    }
    void TearDown() override
    {
        if (unit)
            unit->CloseView();
        fake.reset();
        DLiteWindowTest::TearDown();
    }
    // The requests of one type the fake unit took, in order.
    QList<QByteArray> Requests(quint8 type) const
    {
        QList<QByteArray> out;
        for (const QByteArray& r : fake->Requests)
            if (r.size() >= 8 && quint8(r[5]) == type)
                out << r;
        return out;
    }
    std::unique_ptr<TFakeUnit> fake;
    TDLite* unit = nullptr;
    TDunmoreLite_Form* form = nullptr;
};

TEST_F(DLiteWindowOnTheWire, StatisticsFromAUnitOnTheNetworkReachThePerformancePage)
{
    S::TReplyLayout layout = S::rl902;
    quint32 packets = 0;
    fake->ReplyHooks[8] = [&](const QByteArray&) {
        S::TIP_Statistics_Reply reply;
        reply.Header.fill(S::InactiveStream);
        reply.Header[0] = 0; // the audio receive stream in entry 0
        reply.Entries[0].Packets = packets;
        fake->Send(Frame(8, S::EncodeReply(reply, layout, true)));
    };
    auto* received = form->Control<QLabel>("Receive_Packet_Count_Label");
    ASSERT_NE(received, nullptr);
    const struct {
        quint32 Features;
        S::TReplyLayout Layout;
    } cases[] = { { 0, S::rl902 }, { 1u << 1, S::rl568 }, { (1u << 8) | (1u << 16), S::rlVariable } };
    for (const auto& c : cases) {
        unit->FeatureWord = c.Features;
        layout = c.Layout;
        packets += 111;
        const QString expected = QString::number(packets);
        ASSERT_TRUE(unit->RequestIPStatistics());
        EXPECT_TRUE(ProcessUntil([&] { return received->text() == expected; }))
            << "layout " << c.Layout << ": " << received->text().toStdString();
    }
    // With feature bit 8 the sequence errors are dropped packets.
    EXPECT_EQ(form->Control<QLabel>("lblSequenceErrors")->text().toStdString(), "Dropped Packet Count :");
}

// The receive buffer bars rise with the fill of the buffers the unit
// reports, on the audio buffer's size (twice the reported figure) and the
// aux buffer's (4800 until the unit says otherwise); a stream that stops
// empties its bar. A size label changes only while its stream comes in:
// before any has, it keeps its "?".
TEST_F(DLiteWindowOnTheWire, TheBufferBarsFollowTheUnitsBufferLevels)
{
    bool streaming = false;
    fake->ReplyHooks[8] = [&](const QByteArray&) {
        S::TIP_Statistics_Reply reply;
        reply.Header.fill(S::InactiveStream);
        if (streaming) {
            reply.Header[S::srAudioReceive] = 0;
            reply.Entries[0].BufferSize = 2400;
            reply.Entries[0].BufferFill = 1200;
            reply.Header[S::srAuxReceive] = 1;
            reply.Entries[1].BufferFill = 3600;
        }
        fake->Send(Frame(8, S::EncodeReply(reply, S::rl902, true)));
    };
    unit->FeatureWord = 0;
    auto* audio = form->Control<QFrame>("Receive_Buffer_Level_Shape");
    auto* aux = form->Control<QFrame>("Receive_Aux_Buffer_Level_Shape");
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(aux, nullptr);
    const int panel = audio->parentWidget()->height();
    ASSERT_EQ(aux->parentWidget()->height(), panel);
    auto* audioSize = form->Control<QLabel>("labRxBufSz");
    auto* auxSize = form->Control<QLabel>("labAuxRxBufSz");
    auto* rate = form->Control<QLabel>("Receive_Bitrate_Label");
    ASSERT_NE(rate->text(), S::NotActiveText);
    ASSERT_TRUE(unit->RequestIPStatistics());
    ASSERT_TRUE(ProcessUntil([&] { return rate->text() == S::NotActiveText; }));
    EXPECT_EQ(audioSize->text(), "?");
    EXPECT_EQ(auxSize->text(), "?");

    streaming = true;
    ASSERT_TRUE(unit->RequestIPStatistics());
    // A quarter of 4800 and three quarters of 4800.
    EXPECT_TRUE(ProcessUntil([&] { return audio->height() == qRound(panel / 4.0); }))
        << audio->height() << " of " << panel;
    EXPECT_EQ(aux->height(), qRound(panel * 3 / 4.0));
    EXPECT_EQ(audio->geometry().bottom(), audio->parentWidget()->rect().bottom());
    EXPECT_EQ(audioSize->text(), "4k8");
    EXPECT_EQ(auxSize->text(), "4k8");

    streaming = false;
    ASSERT_TRUE(unit->RequestIPStatistics());
    EXPECT_TRUE(ProcessUntil([&] { return audio->height() == 0 && aux->height() == 0; }));
    EXPECT_EQ(audioSize->text(), "4k8");
    EXPECT_EQ(auxSize->text(), "4k8");
}

// The unit at the veth address in the running program: the main window,
// its session and what it wires for the unit objects (boxes, hourglass).
class DLiteFromTheMainWindow : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        QByteArray error;
        ASSERT_TRUE(AddPrivateVethPair(WindowHostAddress, WindowUnitAddress, &error)) << error.constData();
        StartWithSettings({ { "ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n" } });
        main.Login_TimerTimer();
        ASSERT_EQ(main.Stage(), TMain_Form::TStage::Running);
        TComputer* computer = main.ComputerFactory()->GetComputer();
        ASSERT_NE(computer, nullptr);
        computer->StopEmulator();
        fake = std::make_unique<TFakeUnit>(WindowUnitAddress, "Z0000002");
        ASSERT_TRUE(fake->Bound());
        fake->AnswerNothing();
        fake->Unrecorded = { 2 };
    }
    void TearDown() override
    {
        if (unit)
            unit->CloseView();
        main.close();
        fake.reset();
        TProgramSettingsTest::TearDown();
    }
    // The unit in the profile, active, with its system record.
    void AddUnit()
    {
        unit = qobject_cast<TDLite*>(main.UnitFactory()->CreateUnit(utZenthar));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress(WindowUnitAddress);
        unit->SetShortDescription("On the wire");
        if (!unit->Computer())
            unit->AttachToComputer(main.ComputerFactory()->GetComputer(), true);
        unit->SetActive(true);
        unit->FeatureWordReceived = true;
        TDLite_MCU_Configuration mcu = McuRecord("1.40");
        mcu.IPAddress = WindowUnitAddress;
        ASSERT_TRUE(GiveMcuRecord(*unit, mcu));
    }
    TTestMain_Form main;
    std::unique_ptr<TFakeUnit> fake;
    TDLite* unit = nullptr;
};

bool HourglassShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// The unit's long waits run under the program's hourglass: the factory
// defaults from their button (every pause of their steps), every record
// asked for when the unit's view opens, and the address book read again
// from its Revert button (the wait for the replies; the requests go
// without it). The cursor is the arrow again after each.
TEST_F(DLiteFromTheMainWindow, TheLongWaitsRunUnderTheHourglass)
{
    AddUnit();
    ASSERT_FALSE(HasFatalFailure());
    // Cards in slots 1, 6, 8 and 9, and their records.
    Deliver(*unit, StatusReply({}));
    ASSERT_TRUE(GiveIPRecord(*unit, IPRecord(false, false)));
    ASSERT_TRUE(GiveAuxRecord(*unit, TDLite_Aux_Configuration()));
    TDLite_Audio_Configuration audio;
    audio.CardType = 4;
    audio.Algorithm = 1;
    ASSERT_TRUE(GiveAudioRecord(*unit, audio));

    TManualSteps steps;
    int stepsShown = 0;
    int stepsPlain = 0;
    platform::TWaitHelper::SetStepHook([&](int ms) {
        steps.Advance(quint64(ms));
        QCoreApplication::processEvents();
        ++(HourglassShown() ? stepsShown : stepsPlain);
    });
    // What the event loop sees inside the waits that take no timed steps.
    bool shownInsideAPump = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { shownInsideAPump = shownInsideAPump || HourglassShown(); });
    watch.start();

    // Opening the view from the tree asks for every record.
    unit->OpenView();
    auto* form = dynamic_cast<TDunmoreLite_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(shownInsideAPump);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };

    // Factory defaults: each step's pause.
    stepsShown = stepsPlain = 0;
    form->Control<QPushButton>("Restore_Defaults_Button")->click();
    EXPECT_GT(stepsShown, 0);
    EXPECT_EQ(stepsPlain, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The address book again: the wait for the replies.
    form->Control<QLineEdit>("eSIPUserName_13")->setText("sip:thirteen@example.net");
    auto* revert = form->Control<QPushButton>("bRevert_SIPUsers_Button");
    ASSERT_TRUE(revert->isEnabled());
    stepsShown = stepsPlain = 0;
    revert->click();
    EXPECT_EQ(stepsShown, 101);
    EXPECT_GT(stepsPlain, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    platform::TWaitHelper::SetStepHook(nullptr);
    EXPECT_TRUE(main.Messages.isEmpty()) << main.Messages.join(QLatin1Char('|')).toStdString();
}

// The model's alarm categories are not edited from the program: the
// category editor the operator opens from the main window's "Alarm
// C&onfig" says so for the unit the window shows, and neither its
// Configure button nor anything else sends the system record or leaves
// the window's apply buttons up.
TEST_F(DLiteFromTheMainWindow, TheCategoryEditorOffersNothingForTheUnit)
{
    AddUnit();
    ASSERT_FALSE(HasFatalFailure());
    // The editor lists the units that have told their serial number.
    unit->SetSerialNumber("Z0000002");
    unit->CreateUnitWindow();
    auto* form = dynamic_cast<TDunmoreLite_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    ASSERT_NE(form, nullptr);
    unit->ShowSlotPanel(TDLite::McuSlot, -1);
    fake->Requests.clear();

    QStringList editorBoxes;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* editor = qobject_cast<TAlarm_Category_Modification_Form*>(w);
            if (!editor || !editor->isVisible())
                continue;
            seen = true;
            editor->MessageHook = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                editorBoxes << text;
                return QMessageBox::Yes;
            };
            EXPECT_EQ(editor->ListView->count(), 1);
            if (editor->ListView->count() == 1)
                editor->ListView->item(0)->setSelected(true);
            EXPECT_EQ(editor->labNotConfigurable->text(), TAlarm_Category_Modification_Form::NotConfigurableText);
            EXPECT_FALSE(editor->labNotConfigurable->isHidden());
            EXPECT_EQ(editor->Available_Alarms_ListBox->count(), 0);
            EXPECT_FALSE(editor->Configure_Unit_Button->isEnabled());
            editor->Configure_Unit_Button->click();
            ProcessUntil([] { return false; }, 300);
            editor->close();
        }
    });
    ASSERT_TRUE(main.actAlarmConfig->isEnabled());
    main.actAlarmConfig->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(std::none_of(fake->Requests.begin(), fake->Requests.end(),
        [](const QByteArray& r) { return r.size() >= 8 && quint8(r[5]) == 5; }));
    EXPECT_FALSE(unit->McuEdited);
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(form->ApplyButtonsShown());
    EXPECT_TRUE(editorBoxes.isEmpty()) << editorBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(main.Messages.isEmpty()) << main.Messages.join(QLatin1Char('|')).toStdString();
}

// Cancelling the address-book upload of an apply ends the upload only:
// the unit's records are asked for again, the port ranges the operator
// edited still go (the unit's answer to the re-request of its old ranges
// does not take their place), the re-requests follow, every edit flag is
// cleared and the apply buttons go away, with no failure shown.
TEST_F(DLiteWindowOnTheWire, ACancelledAddressBookUploadStillAppliesThePortRanges)
{
    TManualSteps steps;
    // Every card fitted: the cancel's re-requests include the port ranges.
    Deliver(*unit, StatusReply({}));
    ASSERT_TRUE(unit->CardFitted(TDLite::IPSlot));
    ASSERT_TRUE(GiveIPRecord(*unit, IPRecord(false, false)));
    // The port ranges the unit holds; it answers every request for them
    // and takes the ones it is sent.
    TDLite_Port_Ranges held;
    held.RtpFrom = 5070;
    held.RtpTo = 5133;
    held.AuxFrom = 4000;
    held.AuxTo = 4500;
    held.FecFrom = 5134;
    held.FecTo = 5262;
    const auto rangesReply = [&] {
        return Frame(74, QByteArray(1, char(TDLite::IPSlot)) + TDLite_Port_Range_Record::Encode(held));
    };
    int rangeAnswers = 0;
    fake->ReplyHooks[74] = [&](const QByteArray&) {
        ++rangeAnswers;
        fake->Send(rangesReply());
    };
    int answersBeforeSend = -1;
    fake->ReplyHooks[73] = [&](const QByteArray& request) {
        answersBeforeSend = rangeAnswers;
        TDLite_Port_Range_Record::Decode(QByteArrayView(request.mid(9)), held);
    };
    Deliver(*unit, rangesReply());
    ASSERT_EQ(form->Control<QSpinBox>("edtToRtp")->value(), 5133);
    ASSERT_FALSE(unit->PortRangesEdited);
    session->OnCreateUploadProgress = [] { return TUpload_Progress::Create(); };
    form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        Boxes.append(text);
        return QMessageBox::Yes;
    };
    form->Control<QSpinBox>("edtFromRtp")->setValue(5080);
    form->Control<QSpinBox>("edtToRtp")->setValue(5100);
    for (const char* entry : { "eSIPUserName_0", "eSIPUserName_5", "eSIPUserName_12" })
        form->Control<QLineEdit>(entry)->setText(QStringLiteral("sip:studio@example.net"));
    ASSERT_TRUE(unit->AddressBookEdited && unit->PortRangesEdited);
    ASSERT_TRUE(form->ApplyButtonsShown());
    // The operator cancels while the second entry's step runs (entry 0 has
    // gone).
    bool cancelled = false;
    platform::TWaitHelper::SetStepHook([&](int ms) {
        steps.Advance(quint64(ms));
        QCoreApplication::processEvents();
        if (!cancelled && Progress_Form && Progress_Form->isVisible() && Progress_Form->ProgressBar->value() > 60) {
            cancelled = true;
            Progress_Form->BitBtn1->click();
        }
    });
    fake->Requests.clear();
    auto* apply = form->Tile()->ApplyButton();
    ASSERT_NE(apply, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), apply->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(apply, &press);
    platform::TWaitHelper::SetStepHook(nullptr);
    ASSERT_TRUE(cancelled);
    for (const QString& box : Boxes)
        EXPECT_FALSE(box.startsWith(DLiteCommit::SendFailedPrefix)) << box.toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return Requests(73).size() == 1; }));
    // The cancel asked for the unit's ranges, and had its answer, before
    // the edited ones went.
    QList<quint8> types;
    for (const QByteArray& r : fake->Requests)
        types << (r.size() >= 8 ? quint8(r[5]) : 0);
    const qsizetype upload = types.indexOf(41);
    const qsizetype rangesSent = types.indexOf(73);
    ASSERT_GE(upload, 0);
    EXPECT_GT(types.indexOf(74, upload), upload);
    EXPECT_LT(types.indexOf(74, upload), rangesSent);
    EXPECT_GE(answersBeforeSend, 2);
    // Entry 0 went before the cancel; 5 and 12 did not.
    ASSERT_EQ(Requests(41).size(), 1);
    EXPECT_EQ(quint8(Requests(41)[0].at(9)), 0);
    TDLite_Port_Ranges sent;
    ASSERT_TRUE(TDLite_Port_Range_Record::Decode(QByteArrayView(Requests(73)[0].mid(9)), sent));
    EXPECT_EQ(sent.RtpFrom, 5080);
    EXPECT_EQ(sent.RtpTo, 5100);
    EXPECT_EQ(sent.FecTo, 5262);
    // The unit's answer after the apply shows what it took.
    EXPECT_TRUE(ProcessUntil([&] { return form->Control<QSpinBox>("edtFromRtp")->value() == 5080; }));
    EXPECT_FALSE(unit->AnyEdited());
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(form->ApplyButtonsShown());
}

// The alarm categories are written with the record the unit sent; an
// address typed on the window but not applied stays pending, and the
// unit's "DONE" brings the unit back at the address it was sent.
TEST_F(DLiteWindowOnTheWire, ACategoryWriteReconnectsToTheAddressSent)
{
    bool doneSent = false;
    fake->ReplyHooks[5] = [&](const QByteArray& request) {
        if (request.size() > 8 && quint8(request[8]) == TDLite::McuSlot) {
            fake->Send(Frame(5, QByteArray("\x09" "DONE\0", 6)));
            doneSent = true;
        }
    };
    form->Control<QLineEdit>("IP_Address_EditBox")->setText(QStringLiteral("10.77.46.9"));
    ASSERT_TRUE(unit->McuEdited);
    ASSERT_EQ(unit->McuConfiguration()->IPAddress, "10.77.46.9");
    fake->Requests.clear();
    const QByteArray critical(20, '\0'), major(20, '\0');
    QByteArray minor(20, '\0');
    minor[0] = char(3);
    ASSERT_TRUE(unit->SetAlarmCategoryLists(critical, major, minor));
    // The unit's "DONE", then the reconnect's second out of touch.
    ASSERT_TRUE(ProcessUntil([&] { return doneSent; }));
    ProcessUntil([] { return false; }, 1500);
    EXPECT_TRUE(unit->Active());
    const QList<QByteArray> writes = Requests(5);
    ASSERT_EQ(writes.size(), 1);
    TDLite_MCU_Configuration sent;
    ASSERT_TRUE(TDLite_MCU_Record::Decode(writes[0].mid(9), sent));
    EXPECT_EQ(sent.IPAddress, WindowUnitAddress);
    EXPECT_EQ(sent.MinorAlarmCodes[0], 3);
    EXPECT_EQ(unit->IPAddress(), WindowUnitAddress);
    // The address edit still waits for the operator's apply.
    EXPECT_EQ(unit->McuConfiguration()->IPAddress, "10.77.46.9");
    EXPECT_TRUE(unit->McuEdited);
}

// The unit answers a read of the system-control record only after the
// program's alarm-category write arrived: that answer holds the categories
// as they were. It is not taken and the record is read again: the unit's
// copy and the category editor keep the categories written.
TEST_F(DLiteWindowOnTheWire, ARecordReadBeforeACategoryWriteAndAnsweredAfterIsNotTaken)
{
    const TDLite_MCU_Configuration before = *unit->ReceivedMcuConfiguration();
    TDLite_MCU_Configuration written = before;
    bool writeArrived = false;
    QByteArray held;
    auto answer = [](const TDLite_MCU_Configuration& record) {
        return Frame(3, QByteArray(1, char(TDLite::McuSlot)) + McuRecordAsSent(record));
    };
    fake->ReplyHooks[3] = [&](const QByteArray& request) {
        if (request.size() <= 8 || quint8(request[8]) != TDLite::McuSlot)
            return;
        if (writeArrived)
            fake->Send(answer(written));
        else
            held = answer(before);
    };
    fake->ReplyHooks[5] = [&](const QByteArray& request) {
        if (request.size() <= 8 || quint8(request[8]) != TDLite::McuSlot)
            return;
        writeArrived = TDLite_MCU_Record::Decode(request.mid(9), written);
        written.FirmwareVersion = before.FirmwareVersion;
        written.SerialNumber = before.SerialNumber;
        if (!held.isEmpty())
            fake->Send(std::exchange(held, QByteArray()));
    };
    unit->RequestSlotConfiguration(TDLite::McuSlot);
    ASSERT_TRUE(ProcessUntil([&] { return !held.isEmpty(); }));
    const QByteArray critical(20, '\0'), major(20, '\0');
    QByteArray minor(20, '\0');
    minor[0] = char(3);
    ASSERT_TRUE(unit->SetAlarmCategoryLists(critical, major, minor));
    ASSERT_TRUE(writeArrived);
    EXPECT_EQ(written.MinorAlarmCodes[0], 3);
    EXPECT_TRUE(held.isEmpty());
    EXPECT_TRUE(ProcessUntil([&] { return unit->ReceivedMcuConfiguration()->MinorAlarmCodes[0] == 3; }, 3000))
        << "the record is read again";
    ProcessUntil([] { return false; }, 100);
    EXPECT_EQ(unit->ReceivedMcuConfiguration()->MinorAlarmCodes[0], 3);
    QByteArray shownCritical, shownMajor, shownMinor;
    ASSERT_TRUE(unit->GetAlarmCategoryLists(shownCritical, shownMajor, shownMinor));
    EXPECT_EQ(shownMinor.at(0), char(3));
}

// The factory defaults go to the unit at once: nothing is left to apply.
TEST_F(DLiteWindowOnTheWire, FactoryDefaultsLeaveNothingToApply)
{
    TManualSteps steps;
    TDLite_IP_Configuration ip = IPRecord(false, false);
    ip.IPPort = 5010;
    ASSERT_TRUE(GiveIPRecord(*unit, ip));
    ASSERT_TRUE(GiveAuxRecord(*unit, TDLite_Aux_Configuration()));
    form->Control<QCheckBox>("cbxEnableTrap1")->setChecked(true);
    ASSERT_TRUE(unit->Modified());
    ASSERT_TRUE(form->ApplyButtonsShown());
    form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        Boxes.append(text);
        return QMessageBox::Yes;
    };
    fake->Requests.clear();
    form->RestoreDefaultsClick();
    EXPECT_EQ(Boxes.size(), 2) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(form->ApplyButtonsShown());
    EXPECT_FALSE(unit->AnyEdited());
    EXPECT_EQ(unit->IPConfiguration()->IPPort, 5004);
    EXPECT_FALSE(unit->McuConfiguration()->TrapEnabled[0]);
    // IP, system and aux records, then the SIP server, the local user and the port ranges.
    ASSERT_TRUE(ProcessUntil([&] { return Requests(73).size() == 1 && Requests(5).size() == 3; }));
    EXPECT_EQ(Requests(47).size(), 1);
    EXPECT_EQ(Requests(46).size(), 1);
}

// Showing the system panel asks for the SIP line states (message 60) and
// for nothing of the IP card.
TEST_F(DLiteWindowOnTheWire, TheSystemPanelAsksForTheSipLineStatesOnly)
{
    fake->Requests.clear();
    unit->ShowSlotPanel(TDLite::McuSlot, -1);
    ASSERT_TRUE(ProcessUntil([&] { return !Requests(60).isEmpty(); }));
    ProcessUntil([] { return false; }, 100);
    for (const QByteArray& request : Requests(3))
        EXPECT_NE(quint8(request[8]), TDLite::IPSlot) << "the IP card's record was asked for";
}

} // namespace
