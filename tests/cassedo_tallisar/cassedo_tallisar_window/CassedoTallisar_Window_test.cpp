// The codec units' window: opened through the unit window registry as the
// operator opens it, one window for the program that a second unit's view
// rebinds, its title per model, the tile click, the popup menu, the frame's
// lock-down and layout steps, and the read-only rule checked on the wire.
#include "CassedoTallisar_Window_Fixture.h"
#include "CassedoTallisar_Link_End.h"
#include "CassedoTallisar_Status_Frame.h"
#include "Unit_Menu_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_SignIn_Records.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Point_To_Point.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "sip/Sip_Window_Rules.h"
#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Wait_Cursor.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CodecWindowTest : public TCodecWindowTest {
protected:
    // ConfigOptions.ini holding ConfigOptions, then a session whose user has
    // Level, and the window's opener in a work area.
    void Start(const QByteArray& configOptions, TUser_Type level = utAdmin)
    {
        StartCodecWindows({{QStringLiteral("ConfigOptions.ini"), configOptions}}, level);
    }
    TCassedoTallisar* AddUnit(TQelUnitType type, const QByteArray& address, const QByteArray& description)
    {
        auto* unit = qobject_cast<TCassedoTallisar*>(session->UnitFactory()->CreateUnit(type));
        EXPECT_NE(unit, nullptr);
        if (unit) {
            unit->SetIPAddress(address);
            unit->SetShortDescription(description);
        }
        return unit;
    }
    TCassedoTallisar_Form* Open(TCassedoTallisar* unit) { return OpenForm(*unit); }
};

TEST_F(CodecWindowTest, TheTitleNamesTheModelFromUnitNamesOrFromTheModelItself)
{
    Start("[UnitNames]\r\nUnitType5=Pellaro Pro\r\nUnitType4=Not used\r\n");
    const struct {
        TQelUnitType Type;
        const char* Title;
    } rows[] = {
        {utPellaro, "Pellaro Pro Unit : Studio 4"},
        // No UnitType3: the model's own word, not the ini layer's
        // "not found" text.
        {utTallisar, "Tallisar Unit : Studio 4"},
        {utMivane, "Mivane Unit : Studio 4"},
        {utCassedo, "Cassedo Unit : Studio 4"},
    };
    for (const auto& row : rows) {
        TCassedoTallisar* unit = AddUnit(row.Type, "10.1.1.1", "Studio 4");
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->UnitCaption(), row.Title);
    }
    TCassedoTallisar* unit = AddUnit(utTallisar, "10.1.1.2", "Studio 4");
    TCassedoTallisar_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->labTitle->text(), "Tallisar Unit : Studio 4");
    EXPECT_EQ(form->labWaitingStatus->x(), form->labTitle->x() + form->labTitle->width() + 40);
}

TEST_F(CodecWindowTest, OpeningAUnitBuildsTheWindowInItsStepsAndMarksAnEmulatedView)
{
    // In trace mode the window shows its test aids and the unit keeps its trace.
    Start("[TestOptions]\r\nAutoTest=1\r\n");
    TCassedoTallisar* emulated = AddUnit(utCassedo, "127.0.0.5", "Desk");
    TCassedoTallisar_Form* form = Open(emulated);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(emulated->EmulatedView);
    EXPECT_TRUE(emulated->UnitWindowShown);
    EXPECT_TRUE(emulated->IsViewOpen());
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), form);
    EXPECT_EQ(emulated->TraceLines.value(0), "Unit: 127.0.0.5");
    EXPECT_TRUE(form->TestMode);
    EXPECT_FALSE(form->panAutoTest->isHidden());
    // The tile along the bottom, wired to the unit; every panel hidden.
    ASSERT_NE(emulated->Tile, nullptr);
    EXPECT_EQ(form->TilePicture()->geometry(), QRect(63, 430, 937, 97));
    EXPECT_TRUE(emulated->IsShownInWindow());
    for (QFrame* panel : {form->MCU_Panel, form->Aux_Panel, form->Connection_Panel, form->Audio_Codec_Panel})
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
    // The algorithm list and the fixed lists of step 16.
    EXPECT_EQ(form->cbxCodecAlgorithm->itemText(0), QString::fromLatin1(AlgorithmText(0)));
    EXPECT_EQ(form->cbxIPProfilePort->count(), 11);
    EXPECT_EQ(form->cbxIPProfilePort->itemText(10), "5020");
    EXPECT_EQ(form->speIPProfileNo->maximum(), emulated->SupportsLargePresetTables() ? 255 : 149);
    // The main caption names the model; the window's title is the unit caption.
    EXPECT_TRUE(Caption.endsWith(" - Viewing Cassedo : 127.0.0.5")) << Caption.toStdString();
    EXPECT_EQ(form->windowTitle(), "Cassedo Unit : Desk");
    EXPECT_FALSE(form->rbtBackupIP->isHidden());

    emulated->CloseView();
    EXPECT_FALSE(emulated->UnitWindowShown);
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), nullptr);
    EXPECT_EQ(emulated->Tile, nullptr);

    TCassedoTallisar* real = AddUnit(utCassedo, "10.2.2.2", "Remote");
    ASSERT_NE(Open(real), nullptr);
    EXPECT_FALSE(real->EmulatedView);
}

TEST_F(CodecWindowTest, BackupOptionNoIPHidesTheIPBackupChoice)
{
    Start("[Backup]\r\nOption1=NOIP\r\n");
    TCassedoTallisar_Form* form = Open(AddUnit(utCassedo, "10.5.5.5", "No IP backup"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rbtBackupIP->isHidden());
    EXPECT_FALSE(form->rbtBackupISDN->isHidden());
}

TEST_F(CodecWindowTest, ASecondUnitsViewRebindsTheOneWindowWithItsShownPresetsAtZero)
{
    Start("");
    TCassedoTallisar* first = AddUnit(utCassedo, "10.3.3.1", "First");
    TCassedoTallisar* second = AddUnit(utPellaro, "10.3.3.2", "Second");
    TCassedoTallisar_Form* form = Open(first);
    ASSERT_NE(form, nullptr);
    second->Calls().ShownSpeedDial = 7;
    second->Calls().ShownIPProfile = 8;
    second->ShownAudioProfile = 9;
    second->LastShownPresets = {1, 2, 3, 4};

    second->ShowView();
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), form);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(form->ShownUnit(), second);
    EXPECT_EQ(second->FamilyView(), form);
    EXPECT_EQ(first->FamilyView(), nullptr);
    EXPECT_EQ(first->Tile, nullptr);
    ASSERT_NE(second->Tile, nullptr);
    EXPECT_EQ(form->TilePicture(), second->Tile);
    EXPECT_EQ(second->Calls().ShownSpeedDial, 0);
    EXPECT_EQ(second->Calls().ShownIPProfile, 0);
    EXPECT_EQ(second->ShownAudioProfile, 0);
    EXPECT_EQ(second->LastShownPresets, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_TRUE(second->UnitWindowShown);
    EXPECT_TRUE(Caption.endsWith(" - Viewing Pellaro : 10.3.3.2")) << Caption.toStdString();

    // The first unit's view is hidden by the engine; the window stays.
    first->HideView();
    EXPECT_FALSE(first->UnitWindowShown);
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), form);
}

TEST_F(CodecWindowTest, PointToPointConnectNeedsIPModeNoConnectionAndAlarmStateThree)
{
    Start("");
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.4.4.4", "Link");
    auto connection = [unit](quint8 active) {
        const char byte = char(active);
        TDatagramStream stream(&byte, 1);
        unit->HandleConnectionState(stream);
    };
    const struct {
        int PrimaryMode;
        quint8 Connected;
        quint8 Alarm;
        bool Connect;
        bool Disconnect;
    } rows[] = {
        {2, 0, 3, true, false},
        {3, 0, 3, false, false}, // ISDN mode
        {2, 1, 3, false, true},  // a connection
        {2, 0, 2, false, false},
        {2, 0, 5, false, true},
        {2, 0, 7, false, true},
        {0, 1, 3, false, false},
    };
    // The configuration record still names ISDN: the unit's mode was
    // changed at its front panel, and its status tells the new one.
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.PrimaryMode = 3;
    unit->StoreReceivedMcuConfiguration(mcu);
    for (const auto& row : rows) {
        Deliver(*unit, StatusFrame({ { TCassedoTallisar::McuSlot, 5, quint8(row.PrimaryMode) } }));
        connection(row.Connected);
        unit->SetAlarmState(row.Alarm);
        QList<TUnitMenuItem> items = unit->PopupMenuItems();
        auto enabled = [&items](const char* caption) {
            for (const TUnitMenuItem& item : items)
                if (item.Caption == caption)
                    return item.Enabled;
            ADD_FAILURE() << caption;
            return false;
        };
        EXPECT_EQ(enabled(TCassedoTallisar_Point_To_Point::PointToPointConnectCaption), row.Connect) << row.PrimaryMode << row.Alarm;
        EXPECT_EQ(enabled(TCassedoTallisar_Point_To_Point::PointToPointDisconnectCaption), row.Disconnect)
            << row.PrimaryMode << int(row.Connected) << row.Alarm;
    }
}

TEST_F(CodecWindowTest, TheConnectionPanelSpacesTheBackupButtonsAndHoldsTheIsdnLines)
{
    Start("");
    TCassedoTallisar_Form* form = Open(AddUnit(utCassedo, "10.5.5.5", "Backup"));
    ASSERT_NE(form, nullptr);
    form->gpxBackup->findChild<QRadioButton*>(QStringLiteral("rbtBackupISDN"))->hide();
    ASSERT_EQ(form->gpxBackup->height(), 100);
    form->ShowSlotPanel(8);
    EXPECT_FALSE(form->Connection_Panel->isHidden());
    EXPECT_EQ(form->ShownPanelWidth, form->Connection_Panel->width());
    QList<int> tops;
    for (const char* name : {"rbtBackupDisable", "rbtBackupX21", "rbtBackupIP"})
        tops.append(form->gpxBackup->findChild<QRadioButton*>(QString::fromLatin1(name))->y());
    EXPECT_EQ(tops, (QList<int>{19, 44, 69}));
    // A button the unit offers later takes a row of its own.
    form->gpxBackup->findChild<QRadioButton*>(QStringLiteral("rbtBackupISDN"))->show();
    QApplication::processEvents();
    tops.clear();
    for (const char* name : {"rbtBackupDisable", "rbtBackupX21", "rbtBackupIP", "rbtBackupISDN"})
        tops.append(form->gpxBackup->findChild<QRadioButton*>(QString::fromLatin1(name))->y());
    EXPECT_EQ(tops, (QList<int>{19, 39, 59, 79}));
    EXPECT_EQ(form->gpxISDNLines->parentWidget(), form->tshModeStatus);
    EXPECT_EQ(form->gpxISDNLines->pos(), QPoint(8, 144));

    // On the ISDN Connect page the lines box moves there.
    form->pgcConnectionSetup->setCurrentWidget(form->tshISDNDirect);
    form->ArrangeModeStatusLayout();
    EXPECT_EQ(form->gpxISDNLines->parentWidget(), form->tshISDNDirect);
    EXPECT_EQ(form->gpxISDNLines->pos(), QPoint(16, 84));

    // A slot without a panel hides every panel.
    form->ShowSlotPanel(5);
    for (QFrame* panel : {form->MCU_Panel, form->Aux_Panel, form->Connection_Panel, form->Audio_Codec_Panel})
        EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(form->ShownPanelWidth, 0);
    EXPECT_EQ(form->ShownPanelHeight, 0);
}

TEST_F(CodecWindowTest, ImuxCdqWithMpegL2DisablesTheFirstAndThirdMpegRates)
{
    Start("");
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.6.6.6", "Codec");
    TCassedoTallisar_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    bool unsupported = false;
    const int mpegL2 = AlgoIndexForVisualControl(3, unit->DisabledAlgorithms, unsupported);
    ASSERT_FALSE(unsupported);
    form->cbxCodecAlgorithm->setCurrentIndex(mpegL2);
    ASSERT_EQ(form->rgpImux->Item(6)->text(), "CDQ/H221");
    const struct {
        int Imux;
        bool ImuxShown;
        bool First;
        bool Third;
    } rows[] = {
        {6, true, false, false},
        {0, true, true, true},
        {4, true, false, true}, // CCS
        {6, false, true, true}, // IMUX not shown: it does not count
    };
    for (const auto& row : rows) {
        form->rgpImux->SetItemIndex(row.Imux);
        form->rgpImux->setVisible(row.ImuxShown);
        form->UpdateMpegRateAvailability();
        EXPECT_EQ(form->rgpMpegRates->Item(0)->isEnabled(), row.First) << row.Imux << row.ImuxShown;
        EXPECT_EQ(form->rgpMpegRates->Item(2)->isEnabled(), row.Third) << row.Imux << row.ImuxShown;
    }
}

TEST_F(CodecWindowTest, TheJournalistViewHidesItsTabsAndTheTestModeWidensTheConnectionPanel)
{
    Start("");
    SetJournalistOnlyView(true);
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.7.7.7", "Journalist");
    TCassedoTallisar_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    auto tabShown = [](QTabWidget* pages, QWidget* page) { return pages->isTabVisible(pages->indexOf(page)); };
    for (QWidget* page : {form->tshTime, form->TabSheet5, form->TabSheet6, form->tshIPInterfaces})
        EXPECT_FALSE(tabShown(form->PageControl2, page)) << page->objectName().toStdString();
    EXPECT_FALSE(tabShown(form->pgcAudioSetup, form->TabSheet3));
    for (QWidget* page : {form->tshX21, form->tshIPConnect, form->tshISDNDirect, form->tshIPProfiles,
             form->tshSpeedDials, form->tshPerformanceMonitoring})
        EXPECT_FALSE(tabShown(form->pgcConnectionSetup, page)) << page->objectName().toStdString();
    EXPECT_TRUE(tabShown(form->pgcConnectionSetup, form->tshModeStatus));
    EXPECT_FALSE(form->rgpPrimarySel->isEnabled());
    EXPECT_TRUE(form->edtTemplateDesc->isReadOnly());
    // The tile offers no Connection Wizard button; an administrator's
    // window stays editable (no read-only timer).
    EXPECT_FALSE(form->ReadOnlyTimer.isActive());
    EXPECT_TRUE(form->rgpChannelSetup->isHidden());

    form->SetTestMode(true);
    EXPECT_EQ(form->Connection_Panel->width(), 1003);
    EXPECT_FALSE(form->panAutoTest->isHidden());
    EXPECT_FALSE(form->btnFCL->isHidden());
    form->ShowAutoTestStatus(2, 3, 17);
    EXPECT_EQ(form->edtAutoTestGenAlarms->text(), "17");
    form->SetTestMode(false);
    EXPECT_EQ(form->Connection_Panel->width(), 937);
    EXPECT_TRUE(form->memDDInfoDebug->isHidden());
}

TEST_F(CodecWindowTest, AReadOnlyUsersTimerKeepsOnlyTheBrowsingControlsEnabled)
{
    Start("", utReadOnly);
    TCassedoTallisar_Form* form = Open(AddUnit(utCassedo, "10.8.8.8", "Browse"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    // A display step enables what the unit reports; the timer takes it back.
    form->sbtIPConnect->setEnabled(true);
    form->edtIPProfileName->setEnabled(true);
    form->ReadOnlyTimerTimer();
    EXPECT_FALSE(form->sbtIPConnect->isEnabled());
    EXPECT_FALSE(form->edtIPProfileName->isEnabled());
    EXPECT_TRUE(form->btnSetProfilesOnUnit->isHidden());
    for (QSpinBox* number : {form->speAudioProfileNo, form->speIPProfileNo, form->speISDNSpeedDialNo})
        EXPECT_TRUE(number->isEnabled()) << number->objectName().toStdString();
    // On the performance page only the manual refresh.
    form->pgcConnectionSetup->setCurrentWidget(form->tshPerformanceMonitoring);
    form->ReadOnlyTimerTimer();
    EXPECT_TRUE(form->Manual_PM_Update_Button->isEnabled());
    EXPECT_FALSE(form->speIPProfileNo->isEnabled());
}

TEST_F(CodecWindowTest, AFailedStatisticsFileIsToldOnceAndAGoodOneGetsTheHeading)
{
    Start("");
    TCassedoTallisar_Form* form = Open(AddUnit(utCassedo, "10.9.9.9", "Stats"));
    ASSERT_NE(form, nullptr);
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/stats.csv");
    ASSERT_TRUE(WriteRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), good));
    form->AutoSave_TimerTimer();
    form->AutoSave_TimerTimer();
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Time, CV, ES, SES, UAS, VALIDITY\nTime, CV, ES, SES, UAS, VALIDITY\n");

    const QString bad = dir.path() + QStringLiteral("/no such folder/stats.csv");
    ASSERT_TRUE(WriteRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), bad));
    const int before = ConsoleLinesContaining("could not be written");
    form->AutoSave_TimerTimer();
    form->AutoSave_TimerTimer();
    EXPECT_EQ(ConsoleLinesContaining("could not be written"), before + 1);
}

TEST_F(CodecWindowTest, TheTileClickShowsTheSlotsPanelUnlessTheUnitWaitsOrIsSetUpAtItsFrontPanel)
{
    Start("");
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.10.0.1", "Tile");
    TCassedoTallisar_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    unit->StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration());

    unit->WaitingForStatus = true;
    EXPECT_FALSE(unit->IsSlotOccupied(1));
    EXPECT_TRUE(form->Audio_Codec_Panel->isHidden());
    unit->WaitingForStatus = false;
    unit->Status().SetLinkState(1);
    EXPECT_FALSE(unit->IsSlotOccupied(1));
    EXPECT_TRUE(form->Audio_Codec_Panel->isHidden());
    unit->Status().SetLinkState(2); // counts as free
    unit->CodecRefreshRequested = false;
    EXPECT_TRUE(unit->IsSlotOccupied(1)); // the codec record is held
    EXPECT_FALSE(form->Audio_Codec_Panel->isHidden());
    EXPECT_EQ(unit->GetSelectedSlot(), 1);
    EXPECT_TRUE(unit->CodecRefreshRequested);
    EXPECT_FALSE(form->tmrSipStats.isActive());

    // No MCU record yet: the answer is false, but the panel shows.
    EXPECT_FALSE(unit->IsSlotOccupied(9));
    EXPECT_FALSE(form->MCU_Panel->isHidden());
    EXPECT_TRUE(form->Audio_Codec_Panel->isHidden());
    EXPECT_TRUE(unit->McuRefreshRequested);
    EXPECT_TRUE(form->tmrSipStats.isActive());
    EXPECT_EQ(form->PageControl2->currentIndex(), 0);
    unit->IsSlotOccupied(6);
    EXPECT_FALSE(form->Aux_Panel->isHidden());
    EXPECT_EQ(form->Aux_Panel->pos(), QPoint(63, form->MCU_Panel->y()));
    EXPECT_FALSE(form->tmrSipStats.isActive());
}

TEST_F(CodecWindowTest, AFirmwareTooOldIsToldOnEachPanelRequestAndLeavesOnlyTheSystemPanel)
{
    Start("");
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.11.0.1", "Old");
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitRevision = "1.10";
    unit->StoreReceivedMcuConfiguration(mcu);
    ASSERT_TRUE(unit->IsFirmwareTooOld());
    QList<QByteArray> messages;
    UnitEventSinks().ShowMessage = [&messages](const QByteArray& text) { messages.append(text); };
    TCassedoTallisar_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(messages.isEmpty()); // nothing while the window is set up

    form->ShowSlotPanel(1);
    EXPECT_TRUE(form->Audio_Codec_Panel->isHidden());
    form->ShowSlotPanel(9);
    EXPECT_FALSE(form->MCU_Panel->isHidden());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "The Firmware on this Unit does not support this version of the NMS.\r\nPlease contact "
                           "Qel, Ltd. to obtain a newer version of Firmware,\r\nwhich you can then upgrade to using "
                           "this NMS");
    UnitEventSinks().ShowMessage = nullptr;
}

TEST_F(CodecWindowTest, DoubleClickingACodecUnitInTheTreeOpensItsWindow)
{
    Start("");
    TCassedoTallisar* unit = AddUnit(utCassedo, "10.12.0.1", "Tree");
    unit->SetSerialNumber("M0000042");
    unit->SetConnectionState(TAbstractQelUnit::csConnected);
    THierarchy_Nodes* nodes = session->Model();
    const int index = nodes->IndexOfNode(unit);
    ASSERT_GE(index, 0);
    nodes->PaintPlan();
    nodes->NodesMouseMove(0, unit->Left() + 5, unit->Top() + 5);
    nodes->NodesDoubleClick();
    auto* form = dynamic_cast<TCassedoTallisar_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), form);
    EXPECT_TRUE(unit->UnitWindowShown);
    EXPECT_NE(unit->Tile, nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

// The same window on a unit at a network address, what it sends caught by a
// fake unit.
class CodecWindowWireTest : public CodecWindowTest {
protected:
    static constexpr const char* HostAddress = "10.81.0.1";
    static constexpr const char* UnitAddress = "10.81.0.2";
    // HearReplies: the program's reply port stays open, so the fake unit's
    // answers reach the unit as a real unit's do.
    void StartOnTheWire(TUser_Type level, bool hearReplies = false)
    {
        QByteArray error; // the pair is added once per program
        ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
        Start("", level);
        if (TComputer* computer = session->ComputerFactory()->GetComputer()) {
            if (hearReplies) {
                ASSERT_TRUE(computer->OpenServers()) << computer->ServerError().constData();
                computer->StopEmulator();
            } else {
                computer->CloseServers();
            }
        }
        fake = std::make_unique<TFakeUnit>(UnitAddress);
        ASSERT_TRUE(fake->Bound());
        fake->AnswerNothing();
        unit = AddUnit(utCassedo, UnitAddress, "On the wire");
        // As the New Unit dialog does: the computer routes the unit's replies to it.
        if (TComputer* computer = session->ComputerFactory()->GetComputer())
            unit->AttachToComputer(computer, true);
        unit->SetActive(true);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = UnitAddress;
        unit->StoreReceivedMcuConfiguration(mcu);
        form = Open(unit);
        ASSERT_NE(form, nullptr);
    }
    // Every edit path of the window's unit; then an identity request, whose
    // arrival shows that everything sent before it has come.
    QList<QByteArray> EditEverything()
    {
        fake->Requests.clear();
        TCassedoTallisar_MCU_Configuration mcu;
        unit->GetMcuConfiguration(mcu);
        mcu.SerialNumber = "edited";
        unit->SetMcuConfiguration(mcu);
        unit->SetCodecConfiguration(TCassedoTallisar_CODEC_Configuration());
        unit->SetUnitPasswordEntry(1, "secret");
        std::array<TCassedoTallisar_Algorithm_Preference, TCassedoTallisar::AlgorithmPreferenceCount> prefs {};
        prefs[0].Algorithm = 3;
        unit->SetAlgorithmPreferenceEntries(prefs);
        unit->Messages().SendIsdnDial(1, "12");
        unit->Messages().SendIPConnect(1, "12");
        unit->Messages().SendIPDrop();
        unit->Messages().SendApplyAudioProfile(2);
        unit->Messages().SendSipCallControl(1, true);
        QByteArray record;
        if (unit->Messages().BuildMcuRecord(record))
            unit->Messages().SendMcuConfiguration(9, record);
        unit->RestoreDefaults();
        unit->RequestIdentity();
        EXPECT_TRUE(ProcessUntil([this] { return !fake->Requests.isEmpty(); }));
        return fake->Requests;
    }
    std::unique_ptr<TFakeUnit> fake;
    TCassedoTallisar* unit = nullptr;
    TCassedoTallisar_Form* form = nullptr;
    TManualSteps steps;
};

TEST_F(CodecWindowWireTest, AReadOnlyUsersEditsAreRefusedInTheUnitAndNothingIsSent)
{
    StartOnTheWire(utReadOnly);
    ASSERT_TRUE(unit->ReadOnlyView());
    // Only the unit's identity and status polls and the end marker came.
    for (const QByteArray& frame : EditEverything())
        EXPECT_LE(quint8(frame[5]), 2) << frame.toHex().constData();
    EXPECT_FALSE(unit->McuModified);
    EXPECT_FALSE(unit->HasUnitPasswordTyping(1));
    EXPECT_EQ(unit->AlgorithmPreferences()[0].Algorithm, 0);
    EXPECT_EQ(unit->McuConfiguration()->SerialNumber, QByteArray());
}

TEST_F(CodecWindowWireTest, ARemoteLockRefusesEveryEditUntilAnotherUnitIsShown)
{
    StartOnTheWire(utAdmin);
    EXPECT_FALSE(unit->ReadOnlyView());
    unit->RemoteLockDetected();
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    for (const QByteArray& frame : EditEverything())
        EXPECT_LE(quint8(frame[5]), 2) << frame.toHex().constData();
    EXPECT_FALSE(unit->McuModified);

    // The lock belongs to the unit shown: another unit's view edits freely.
    TCassedoTallisar* other = AddUnit(utCassedo, "10.81.0.9", "Free");
    other->ShowView();
    EXPECT_EQ(form->ShownUnit(), other);
    EXPECT_FALSE(other->ReadOnlyView());
    EXPECT_FALSE(form->ReadOnlyTimer.isActive());
    TCassedoTallisar_MCU_Configuration mcu;
    other->StoreReceivedMcuConfiguration(mcu);
    mcu.SerialNumber = "edited";
    other->SetMcuConfiguration(mcu);
    EXPECT_TRUE(other->McuModified);
}


// ---- What the unit reports reaches the open window ---------------------------------------------

// A status reply of a Cassedo: MCU in slot 9, IP card in 8, codec in 1.
QByteArray CodecStatusReply(quint8 ipCardFlags = 0)
{
    QByteArray records(10 * 12, '\0');
    for (auto [slot, type] : {std::pair {9, 0}, {8, 9}, {1, 1}}) {
        records[slot * 12 + 1] = 1;
        records[slot * 12 + 2] = char(type);
    }
    records[8 * 12 + 4] = char(ipCardFlags);
    return Frame(2, records);
}

QByteArray SlotRecordReply(int slot, const QByteArray& record)
{
    return Frame(3, QByteArray(1, char(slot)) + record);
}

class CodecWindowRoadTest : public CodecWindowWireTest {
protected:
    // The signed-in user's level.
    virtual TUser_Type Level() const { return utAdmin; }
    void SetUp() override
    {
        CodecWindowWireTest::SetUp();
        StartOnTheWire(Level(), true);
        writer.Open("10.81.0.99");
        Send(CodecStatusReply(), [this] { return unit->CardTable[8][2] == 9; });
    }
    // The fake unit sends Frame; the program has taken it in once Arrived.
    void Send(const QByteArray& frame, const std::function<bool()>& arrived)
    {
        fake->Send(frame);
        ASSERT_TRUE(ProcessUntil(arrived));
    }
    // A card record of Slot; taken in once the held record was replaced.
    template <class Held>
    void SendRecord(int slot, const QByteArray& record, Held held)
    {
        const auto* before = held();
        Send(SlotRecordReply(slot, record), [&] { return held() != before; });
    }
    // The unit's fast poll runs until Done (the engine's tick does the same).
    bool PollUntil(const std::function<bool()>& done)
    {
        return ProcessUntil([&] {
            unit->FastPoll();
            return done();
        });
    }
    void SendMcu(const QByteArray& serial)
    {
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = UnitAddress;
        mcu.SerialNumber = serial;
        QByteArray record;
        ASSERT_TRUE(unit->Messages().BuildMcuRecord(mcu, record));
        // The serial number is the unit's own: the program never writes it.
        record.replace(12, serial.size(), serial);
        SendRecord(TCassedoTallisar::McuSlot, record, [this] { return unit->McuConfiguration(); });
    }
    void SendIPCard(bool fec)
    {
        TCassedoTallisar_IP_Card_Configuration card;
        card.FecEnabled = fec ? 1 : 0;
        QByteArray record;
        ASSERT_TRUE(unit->Messages().BuildIPCardRecord(card, record));
        SendRecord(TCassedoTallisar::IPCardSlot, record, [this] { return unit->IPCardConfiguration(); });
    }
    void SendCodec(int inputSelect)
    {
        TCassedoTallisar_CODEC_Configuration codec;
        codec.InputSelect = quint8(inputSelect);
        writer.StoreReceivedCodecConfiguration(codec);
        QByteArray record;
        ASSERT_TRUE(writer.Messages().BuildCodecRecord(TCassedoTallisar::CodecSlot, record));
        SendRecord(TCassedoTallisar::CodecSlot, record, [this] { return unit->CodecConfiguration(); });
    }
    // The fast poll runs until the requests of the window's opening and the
    // status wait they may start are over (the fake unit answers none).
    void PollOutTheOpening()
    {
        for (int tick = 0; tick < 150; ++tick)
            unit->FastPoll();
        ASSERT_FALSE(unit->WaitingForStatus);
        ASSERT_EQ(unit->UnitStatusCountdown, 0);
        ASSERT_FALSE(unit->McuRefreshRequested);
    }
    QString SerialShown() const
    {
        auto* label = form->findChild<QLabel*>(QStringLiteral("MCU_Card_Serial_Number_Label"));
        return label ? label->text() : QString();
    }

    TCapturing<TCassedoTallisar> writer {nullptr, utCassedo};
};

TEST_F(CodecWindowRoadTest, TheRecordsTheUnitSendsShowOnThePageTheTileShowsWithoutAClick)
{
    // The window opened on the MCU page.
    ASSERT_EQ(unit->Tile->SelectedButton(), TCassedoTallisar::McuSlot);
    SendMcu("Q-1");
    EXPECT_TRUE(PollUntil([&] { return SerialShown() == "Unit Serial Number : Q-1"; }))
        << SerialShown().toStdString();
    SendMcu("Q-2");
    EXPECT_TRUE(PollUntil([&] { return SerialShown() == "Unit Serial Number : Q-2"; }))
        << SerialShown().toStdString();

    // The operator goes to the IP card's page once; the unit's changes follow.
    unit->Tile->SelectButton(TCassedoTallisar::IPCardSlot);
    auto* fec = form->findChild<QCheckBox*>(QStringLiteral("chkFecEnabled"));
    ASSERT_NE(fec, nullptr);
    SendIPCard(true);
    EXPECT_TRUE(fec->isChecked());
    SendIPCard(false);
    EXPECT_FALSE(fec->isChecked());
    // An MCU record there refills the interface page on the next tick.
    SendIPCard(true);
    {
        const QSignalBlocker quiet(fec);
        fec->setChecked(false);
    }
    SendMcu("Q-3");
    EXPECT_TRUE(PollUntil([&] { return fec->isChecked(); }));

    // The audio page follows the codec record.
    unit->Tile->SelectButton(TCassedoTallisar::CodecSlot);
    SendCodec(1);
    EXPECT_EQ(form->rgpAudioIpSelect->ItemIndex(), 1);
    SendCodec(0);
    EXPECT_EQ(form->rgpAudioIpSelect->ItemIndex(), 0);
}

TEST_F(CodecWindowRoadTest, TheSipLineStatesAndPortRangesOfTheUnitShowInTheWindow)
{
    auto lineStates = [](quint8 callState, quint8 error) {
        QByteArray states(32, '\0');
        states[0] = char(callState);
        states[1] = char(error);
        return Frame(60, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + states);
    };
    auto* lamp = form->findChild<TSipStatusIndicator*>(QStringLiteral("ssiSipStatusR1"));
    auto* dial = form->findChild<QPushButton*>(QStringLiteral("btnSipDial"));
    auto* drop = form->findChild<QPushButton*>(QStringLiteral("btnSipDrop"));
    ASSERT_TRUE(lamp && dial && drop);
    Send(lineStates(3, 0), [this] { return unit->SipLineStates[0].CallState == 3; });
    EXPECT_EQ(lamp->SipStatus(), ssiConnected);
    EXPECT_EQ(lamp->toolTip(), "Connected");
    EXPECT_FALSE(dial->isEnabled());
    EXPECT_TRUE(drop->isEnabled());
    Send(lineStates(0, 4), [this] { return unit->SipLineStates[0].ErrorCode == 4; });
    EXPECT_EQ(lamp->SipStatus(), ssiError);
    EXPECT_EQ(lamp->toolTip(), "Call format is incompatible");
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_FALSE(drop->isEnabled());

    // Port ranges: shown, and the showing is no edit.
    QByteArray ranges;
    for (quint16 port : {5080, 5090, 4100, 4200, 5150, 5160})
        ranges += char(port >> 8) + QByteArray(1, char(port & 0xFF));
    Send(Frame(74, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + ranges), [this] {
        TCassedoTallisar_Port_Ranges held;
        unit->GetPortRanges(held);
        return held[0] == 5080;
    });
    auto* from = form->findChild<QSpinBox*>(QStringLiteral("edtFromRtp"));
    auto* to = form->findChild<QSpinBox*>(QStringLiteral("edtToRtp"));
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->value(), 5080);
    EXPECT_EQ(to->value(), 5090);
    EXPECT_FALSE(unit->PortRangesModified);
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecWindowRoadTest, AStatusReplyShowsReducedBandwidthAndLeavesThePageOfAnAbsentCard)
{
    unit->Tile->SelectButton(TCassedoTallisar::IPCardSlot);
    ASSERT_FALSE(form->Connection_Panel->isHidden());
    Send(CodecStatusReply(0x04), [this] { return (unit->CardTable[8][4] & 0x04) != 0; });
    auto* warning = form->findChild<QLabel*>(QStringLiteral("lblReducedBandwidthWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isHidden());
    // The IP card goes: its page is left.
    QByteArray records(10 * 12, '\0');
    records[9 * 12 + 1] = 1;
    Send(Frame(2, records), [this] { return unit->CardTable[8][1] == 0; });
    EXPECT_EQ(unit->Tile->SelectedButton(), 0);
    EXPECT_TRUE(form->Connection_Panel->isHidden());
}

TEST_F(CodecWindowRoadTest, TheFullStatusStepReadsThePageTheTileShowsAgain)
{
    unit->Tile->SelectButton(TCassedoTallisar::CodecSlot);
    unit->CodecRefreshRequested = false;
    unit->McuRefreshRequested = false;
    unit->RequestUnitStatus();
    EXPECT_TRUE(unit->McuRefreshRequested);
    EXPECT_TRUE(unit->CodecRefreshRequested);
    EXPECT_FALSE(unit->AuxRefreshRequested);
}

TEST_F(CodecWindowRoadTest, ClosingTheWindowAndLeavingTheConnectionPageStopTheIPStatistics)
{
    for (int slot : {TCassedoTallisar::CodecSlot, TCassedoTallisar::AuxSlot, TCassedoTallisar::McuSlot}) {
        unit->IPStatistics().SetIPStatsPolling(true);
        unit->Tile->SelectButton(slot);
        EXPECT_FALSE(unit->IPStatistics().IPStatsPolling) << slot;
    }
    unit->IPStatistics().SetIPStatsPolling(true);
    unit->CloseView();
    EXPECT_FALSE(unit->IPStatistics().IPStatsPolling);
    EXPECT_FALSE(unit->IPStatistics().IPStatisticsTimerRunning());
}

// An audio profile the unit sends outside a status wait (here: the one its
// MCU record names as running) reaches the window's IP, X21 and ISDN lists
// five fast-poll ticks after it arrived, and the countdown ends there.
TEST_F(CodecWindowRoadTest, AnAudioProfileReadOutsideTheStatusWaitRefillsTheListsFiveTicksLater)
{
    PollOutTheOpening();
    if (HasFatalFailure())
        return;
    writer.AudioProfileAt(6)->Name = "Late news";
    writer.AudioProfileAt(6)->IsdnApplicable = 1;
    QByteArray record;
    ASSERT_TRUE(writer.Messages().BuildAudioProfileRecord(6, record));
    Send(Frame(21, QByteArray(1, char(6)) + record), [this] { return unit->GetAudioProfile(6)->Name == "Late news"; });
    const char* const lists[] = { "cbxIPAudioProfile", "cbxIPProfileAudioProfile", "cbxX21AudioProfile",
        "cbxX21BackupAudProfile", "cbxICAudioProfile", "cbxSpeedDialsAudio" };
    auto listedIn = [this, &lists] {
        int count = 0;
        for (const char* name : lists) {
            auto* list = form->findChild<QComboBox*>(QString::fromLatin1(name));
            count += list && list->findText(QStringLiteral("6. Late news")) >= 0 ? 1 : 0;
        }
        return count;
    };
    for (int tick = 1; tick <= 4; ++tick) {
        unit->FastPoll();
        EXPECT_EQ(listedIn(), 0) << tick;
    }
    unit->FastPoll();
    EXPECT_EQ(listedIn(), int(std::size(lists)));
    EXPECT_EQ(unit->WaitingCountdown, 0);
    EXPECT_FALSE(unit->WaitingForStatus);
    EXPECT_TRUE(form->labWaitingStatus->isHidden());
}

// The view shown again asks for the MCU record two ticks later; in test
// mode the trace says so.
TEST_F(CodecWindowRoadTest, TheViewShownAgainAsksForTheMcuRecordTwoTicksLaterAndTracesIt)
{
    PollOutTheOpening();
    if (HasFatalFailure())
        return;
    unit->AutoTest = true; // as [TestOptions] AutoTest=1 makes it
    unit->ShowView();
    ASSERT_FALSE(unit->TraceLines.isEmpty());
    EXPECT_TRUE(unit->TraceLines.last().startsWith("5 - TGMS Count set = 2 in View: "));
    unit->TraceLines.clear();
    fake->Requests.clear();
    unit->FastPoll();
    EXPECT_TRUE(unit->TraceLines.isEmpty());
    unit->FastPoll();
    ASSERT_EQ(unit->TraceLines.size(), 2);
    EXPECT_TRUE(unit->TraceLines[0].startsWith("TGMS set to TRUE on count = 0: "));
    EXPECT_TRUE(unit->TraceLines[1].startsWith("6,11 - MCU Cfg Request Transmitted, TGMS=1: "));
    EXPECT_TRUE(ProcessUntil([this] {
        for (const QByteArray& frame : fake->Requests)
            if (quint8(frame[5]) == 3 && quint8(frame[8]) == TCassedoTallisar::McuSlot)
                return true;
        return false;
    }));
}

// ---- The status wait's hourglass ----------------------------------------------------------------

// The unit's whole audio-profile table (type 21, index 255): the answer to
// its unit-status request.
QByteArray AllAudioProfilesReply()
{
    return Frame(21, QByteArray(1, char(255)) + QByteArray(TCassedoTallisar::AudioProfileCount * 32, '\0'));
}

bool HourglassShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// What the fast poll does once the window asked for everything again, as
// opening the unit's view does: the unit-status request starts the wait.
class CodecStatusWaitTest : public CodecWindowRoadTest {
protected:
    void StartTheWait()
    {
        ASSERT_EQ(QApplication::overrideCursor(), nullptr);
        unit->RequestAllConfiguration();
        ASSERT_TRUE(PollUntil([&] { return unit->WaitingForStatus; }));
        ASSERT_FALSE(form->labWaitingStatus->isHidden());
    }
};

TEST_F(CodecStatusWaitTest, TheHourglassShowsUntilTheUnitsAudioProfilesEndTheWait)
{
    StartTheWait();
    EXPECT_TRUE(HourglassShown());
    // A second status request during the wait keeps the one hourglass.
    unit->RequestUnitStatus();
    EXPECT_TRUE(HourglassShown());
    fake->Send(AllAudioProfilesReply());
    ASSERT_TRUE(PollUntil([&] { return !unit->WaitingForStatus; }));
    EXPECT_TRUE(form->labWaitingStatus->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CodecStatusWaitTest, TheWaitRunsOutWithoutAnAnswerAndGivesTheCursorBack)
{
    StartTheWait();
    EXPECT_TRUE(HourglassShown());
    for (int tick = 0; tick < TCassedoTallisar_Calls::WaitingForStatusTicks && unit->WaitingForStatus; ++tick)
        unit->FastPoll();
    EXPECT_FALSE(unit->WaitingForStatus);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A view that goes while the unit waits gives its hourglass back at once,
// and only its own: the hourglass another part of the program holds stays,
// also when the wait later ends.
TEST_F(CodecStatusWaitTest, AViewThatGoesDuringTheWaitGivesBackOnlyItsOwnHourglass)
{
    enum TLeave { CloseTheWindow, ShowAnotherUnit, DeleteTheUnit };
    for (TLeave leave : { CloseTheWindow, ShowAnotherUnit, DeleteTheUnit }) {
        SCOPED_TRACE(int(leave));
        if (!form)
            form = Open(unit);
        ASSERT_NE(form, nullptr);
        StartTheWait();
        {
            TWait_Cursor elsewhere;
            TCassedoTallisar* other = nullptr;
            switch (leave) {
            case CloseTheWindow:
                // The window's own close, as its close button gives.
                form->Close();
                break;
            case ShowAnotherUnit:
                other = AddUnit(utTallisar, "10.81.0.77", "Other");
                ASSERT_NE(other, nullptr);
                other->ShowView();
                EXPECT_TRUE(form->labWaitingStatus->isHidden());
                break;
            case DeleteTheUnit:
                session->UnitFactory()->DeleteUnit(unit);
                unit = nullptr;
                break;
            }
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(HourglassShown());
            if (unit) {
                // The unit's wait ends later with no view of its own.
                fake->Send(AllAudioProfilesReply());
                ASSERT_TRUE(PollUntil([&] { return !unit->WaitingForStatus; }));
                EXPECT_TRUE(HourglassShown());
            }
            if (other) {
                other->CloseView();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(HourglassShown());
            }
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (!unit)
            break;
        form = nullptr;
        CloseWindows();
    }
}

// A button of the tile, pressed as the operator presses it.
void PressTileButton(QWidget* button)
{
    ASSERT_NE(button, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
}

// After a committed audio change the unit settles under the program's
// hourglass (the main window's wait cursor), as every wait of a unit does:
// it stays while the wait runs, also when the window is closed meanwhile,
// and goes with the wait.
TEST_F(CodecWindowRoadTest, TheCommitsSettlingWaitShowsTheHourglassUntilItEndsWindowOrNone)
{
    session->OnCreateHourglass = []() -> std::shared_ptr<void> { return std::make_shared<TWait_Cursor>(); };
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = UnitAddress;
    mcu.SubnetMask = "255.255.255.0";
    mcu.PrimaryMode = 2;
    QByteArray record;
    ASSERT_TRUE(unit->Messages().BuildMcuRecord(mcu, record));
    SendRecord(TCassedoTallisar::McuSlot, record, [this] { return unit->McuConfiguration(); });
    YesWhenOffered = true;
    for (bool closeMidway : { false, true }) {
        SCOPED_TRACE(closeMidway);
        // The operator's IP call takes another audio profile.
        unit->Calls().SetIPCallChoices(1, closeMidway ? 4 : 3);
        ASSERT_TRUE(unit->AudioChangePending);
        int hourglassSteps = 0;
        bool closed = false;
        platform::TWaitHelper::SetStepHook([&](int ms) {
            steps.Advance(quint64(ms));
            QCoreApplication::processEvents();
            hourglassSteps += HourglassShown() ? 1 : 0;
            if (closeMidway && !closed && hourglassSteps == 10) {
                form->Close();
                closed = true;
            }
        });
        PressTileButton(form->TilePicture()->CommitButton());
        platform::TWaitHelper::SetStepHook(nullptr);
        EXPECT_FALSE(unit->AudioChangePending) << Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_GE(hourglassSteps, TCassedoTallisar_Commit::SettleSteps);
        EXPECT_TRUE(closed || !closeMidway);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The unit's algorithm preferences (type 77), one entry per algorithm.
QByteArray PreferencesReply(std::initializer_list<quint8> algorithms)
{
    std::array<TCassedoTallisar_Algorithm_Preference, TCassedoTallisar::AlgorithmPreferenceCount> prefs {};
    size_t k = 0;
    for (quint8 algorithm : algorithms)
        prefs[k++] = { 1, algorithm, 64, 48, 0 };
    TCapturing<TCassedoTallisar> writer(nullptr, utCassedo);
    writer.SetAlgorithmPreferenceEntries(prefs);
    QByteArray record;
    EXPECT_TRUE(writer.Messages().BuildAlgorithmPreferencesRecord(TCassedoTallisar::IPCardSlot, record));
    return Frame(77, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + QByteArray(1, '\1') + record);
}

// One SIP address-book entry (type 40).
QByteArray AddressBookReply(quint32 number, const QByteArray& address)
{
    QByteArray entry(68, '\0');
    for (int i = 0; i < 4; ++i)
        entry[i] = char(number >> (24 - 8 * i));
    entry.replace(4, address.size(), address);
    return Frame(40, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + entry);
}

TEST_F(CodecWindowRoadTest, TheSipSettingsPageShowsThePreferencesAndAddressBookTheUnitSends)
{
    auto* list = form->findChild<QListWidget*>(QStringLiteral("lbAlgorithmPreferences"));
    auto* address = form->findChild<QLineEdit*>(QStringLiteral("edtSipUserName"));
    ASSERT_TRUE(list && address);
    // Preferences that came while the window showed another unit appear
    // when the operator goes to the unit's IP card page.
    TCassedoTallisar* other = AddUnit(utCassedo, "10.81.0.9", "Other");
    other->ShowView();
    ASSERT_EQ(form->ShownUnit(), other);
    Send(PreferencesReply({ 1, 2 }), [this] { return unit->AlgorithmPreferences()[1].Algorithm == 2; });
    EXPECT_EQ(list->count(), 0);
    unit->ShowView();
    unit->Tile->SelectButton(TCassedoTallisar::IPCardSlot);
    EXPECT_EQ(list->count(), 2);

    // Preferences that come while the page is shown appear at once, and
    // Delete works on them.
    Send(PreferencesReply({ 1, 2, 3 }), [this] { return unit->AlgorithmPreferences()[2].Used != 0; });
    ASSERT_EQ(list->count(), 3);
    list->setCurrentRow(2);
    auto* remove = form->findChild<QPushButton*>(QStringLiteral("btnDeleteAlgorithmPref"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(unit->AlgorithmPreferences()[2].Used, 0);

    // The address-book entry shown follows the unit's replies; showing it
    // is no edit of the operator's.
    const bool modified = unit->Modified();
    Send(AddressBookReply(0, "sip:studio@example.org"),
        [this] { return unit->SipAddressBook()[0].Address == "sip:studio@example.org"; });
    EXPECT_EQ(address->text(), "sip:studio@example.org");
    EXPECT_EQ(unit->Modified(), modified);
    // Typing not yet sent stays when the entry comes again, and so does the
    // modified state it brought.
    address->setText(QStringLiteral("sip:typed"));
    emit address->textEdited(address->text());
    ASSERT_EQ(unit->PendingSipEntryEdit, 0);
    ASSERT_TRUE(unit->Modified());
    Send(AddressBookReply(0, "sip:other@example.org"),
        [this] { return unit->SipAddressBook()[0].Address == "sip:other@example.org"; });
    EXPECT_EQ(address->text(), "sip:typed");
    EXPECT_TRUE(unit->Modified());
    EXPECT_EQ(unit->PendingSipEntryEdit, 0);
}

// ---- Refusals of the SIP Settings page ------------------------------------------------------------

class CodecSipRefusalTest : public CodecWindowRoadTest {
protected:
    static constexpr std::array<const char*, 2> Arrows { "btnPromoteAlgorithm", "btnDemoteAlgorithm" };
    // Preferences 1 and 2 from the unit on the IP card page, the second
    // one selected.
    QListWidget* ShowPreferences()
    {
        Send(PreferencesReply({ 1, 2 }), [this] { return unit->AlgorithmPreferences()[1].Algorithm == 2; });
        unit->Tile->SelectButton(TCassedoTallisar::IPCardSlot);
        auto* list = form->findChild<QListWidget*>(QStringLiteral("lbAlgorithmPreferences"));
        if (list && list->count() == 2)
            list->setCurrentRow(1);
        return list;
    }
    // Each arrow pressed though the window has it enabled (as a display
    // step may leave it): the unit refuses, the window shows Refusal and
    // lives, and nothing but the polls reaches the unit.
    void PressTheArrows(const QString& refusal)
    {
        fake->Requests.clear();
        Boxes.clear();
        for (const char* name : Arrows) {
            QAbstractButton* arrow = form->Control<QAbstractButton>(name);
            ASSERT_NE(arrow, nullptr) << name;
            arrow->setEnabled(true);
            arrow->click();
        }
        EXPECT_EQ(Boxes, QStringList({ refusal, refusal }));
        unit->RequestIdentity();
        ASSERT_TRUE(ProcessUntil([this] { return !fake->Requests.isEmpty(); }));
        for (const QByteArray& frame : fake->Requests)
            EXPECT_LE(quint8(frame[5]), 2) << frame.toHex().constData();
        EXPECT_EQ(unit->AlgorithmPreferences()[0].Algorithm, 1);
        EXPECT_EQ(unit->AlgorithmPreferences()[1].Algorithm, 2);
        EXPECT_FALSE(unit->AlgorithmPreferencesModified);
    }
};

class CodecSipRefusalReadOnlyTest : public CodecSipRefusalTest {
protected:
    TUser_Type Level() const override { return utReadOnly; }
};

// A read-only user's SIP Settings page: the preference arrows are disabled
// with the page's other buttons, while the page controls' scroll arrows stay
// usable; pressed anyway, they are refused and the program lives.
TEST_F(CodecSipRefusalReadOnlyTest, TheAlgorithmArrowsAreDisabledAndAPressIsRefusedInABox)
{
    ASSERT_TRUE(unit->ReadOnlyView());
    QListWidget* list = ShowPreferences();
    ASSERT_TRUE(list && list->count() == 2);
    // The page controls' arrows as their strips leave them (enabled where
    // there is room to scroll): the sweep takes none of them.
    const QList<TPageTabBar*> bars = form->findChildren<TPageTabBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (TPageTabBar* bar : bars)
        for (bool right : { false, true })
            bar->ScrollArrow(right)->setEnabled(true);
    form->ReadOnlyTimerTimer();
    for (const char* name : { "btnPromoteAlgorithm", "btnDemoteAlgorithm", "btnAddAlgorithmPref", "btnDeleteAlgorithmPref" })
        EXPECT_FALSE(form->Control<QWidget>(name)->isEnabled()) << name;
    for (TPageTabBar* bar : bars)
        for (bool right : { false, true })
            EXPECT_TRUE(bar->ScrollArrow(right)->isEnabled()) << bar->parentWidget()->objectName().toStdString();
    EXPECT_TRUE(list->isEnabled());

    PressTheArrows(QString::fromLatin1(SipReadOnlyText));
}

// A normal user's window of a unit another copy of the program holds: the
// lock answer, heard on the program's port, makes the window read-only; the
// arrows are disabled, a press is refused with the other copy's name, and
// so is a change that reaches the unit.
TEST_F(CodecSipRefusalTest, ALockAnswerDisablesTheAlgorithmArrowsAndAPressIsRefusedWithTheOtherCopysName)
{
    QListWidget* list = ShowPreferences();
    ASSERT_TRUE(list && list->count() == 2);
    unit->SetSerialNumber("Q0041");
    const QByteArray answer = LockRecord::MakeAnswer(LockRecord::BuildQuery("Q0041"), "STUDIO7", "anna");
    const char* peer = "10.77.38.7";
    TComputer* computer = session->ComputerFactory()->GetComputer();
    ASSERT_NE(computer, nullptr);
    computer->RouteReply(answer.constData(), int(answer.size()), peer, int(qstrlen(peer)), 0x0A4D2607, 7778);
    ASSERT_TRUE(unit->RemoteLock());
    EXPECT_TRUE(unit->ReadOnlyView());
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    form->ReadOnlyTimerTimer();
    for (const char* name : Arrows)
        EXPECT_FALSE(form->Control<QWidget>(name)->isEnabled()) << name;

    PressTheArrows(QStringLiteral("STUDIO7\\anna is configuring this unit. You will not be able to modify any settings."));
    const qsizetype from = Console().Lines().size();
    unit->CommitConfiguration(false);
    EXPECT_TRUE(Console().Lines().mid(from).join('\n').contains(
        "Commit to 10.81.0.2 refused: another copy of the program (STUDIO7\\anna) is configuring the unit"))
        << Console().Lines().mid(from).join('\n').constData();
}

TEST_F(CodecWindowRoadTest, ACommitShowsTheIPSelectionItSentOnTheIPConnectPage)
{
    // IP profile 1 is the stream the IP card runs; profile 2 differs in its port.
    for (int number : { 1, 2 }) {
        TIPProfile* profile = writer.IPProfileAt(number);
        ASSERT_NE(profile, nullptr);
        profile->ReceiveEnabled = 1;
        profile->UdpPort = number == 1 ? 0 : 5006;
        QByteArray record;
        ASSERT_TRUE(writer.Messages().BuildIPProfileRecord(number, record));
        Send(Frame(29, QByteArray(1, char(number)) + record),
            [&] { return unit->GetIPProfile(number)->ReceiveEnabled != 0; });
    }
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = UnitAddress;
    mcu.SubnetMask = "255.255.255.0";
    mcu.PrimaryMode = 2;
    mcu.PrimarySelection = 1;
    QByteArray record;
    ASSERT_TRUE(unit->Messages().BuildMcuRecord(mcu, record));
    SendRecord(TCassedoTallisar::McuSlot, record, [this] { return unit->McuConfiguration(); });
    ASSERT_TRUE(unit->Messages().BuildIPCardRecord(TCassedoTallisar_IP_Card_Configuration(), record));
    record[28] = 1; // the unit reports its receive stream on
    SendRecord(TCassedoTallisar::IPCardSlot, record, [this] { return unit->IPCardConfiguration(); });
    auto* shown = form->findChild<QComboBox*>(QStringLiteral("cbxIPConnectProfile"));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->currentText(), QString::fromLatin1(unit->IPProfileText(1)));

    // The operator's choice of profile 2, committed with the tile's button.
    unit->Calls().SetIPCallChoices(2, unit->McuConfiguration()->AudioProfile);
    ASSERT_TRUE(unit->McuModified);
    YesWhenOffered = true;
    fake->Requests.clear();
    PressTileButton(form->TilePicture()->CommitButton());
    EXPECT_TRUE(ProcessUntil([this] {
        for (const QByteArray& frame : fake->Requests)
            if (quint8(frame[5]) == 5)
                return true;
        return false;
    })) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown->currentText(), QString::fromLatin1(TCassedoTallisar_Calls::CustomIPText));
}

TEST_F(CodecWindowRoadTest, RevertLetsTheNextFecChangeTellItsNoteAgain)
{
    unit->Tile->SelectButton(TCassedoTallisar::IPCardSlot);
    SendIPCard(false);
    // The unit answers the revert's request with the card as it holds it.
    QByteArray held;
    ASSERT_TRUE(unit->Messages().BuildIPCardRecord(TCassedoTallisar_IP_Card_Configuration(), held));
    fake->ReplyHooks[3] = [this, held](const QByteArray& request) {
        if (request.size() > FrameHeaderSize && quint8(request[FrameHeaderSize]) == TCassedoTallisar::IPCardSlot)
            fake->Send(SlotRecordReply(TCassedoTallisar::IPCardSlot, held));
    };
    auto* fec = form->findChild<QCheckBox*>(QStringLiteral("chkFecEnabled"));
    ASSERT_NE(fec, nullptr);
    fec->click();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("Note: Enabling FEC"))) << Boxes[0].toStdString();
    ASSERT_TRUE(unit->IPCardModified);

    PressTileButton(form->TilePicture()->RevertButton());
    ASSERT_TRUE(ProcessUntil([&] { return !fec->isChecked() && !unit->Modified(); }));
    fec->click();
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_TRUE(Boxes[1].startsWith(QStringLiteral("Note: Enabling FEC"))) << Boxes[1].toStdString();
}

// Two codec units of the tree linked from the popup menu while the first is
// shown in the window, each end a fake unit on the test's own network. The
// link's waits run on the test's clock, and the fakes answer at the time on
// it that they were asked (TManualSteps with the wire settled).
class CodecWindowLinkTest : public CodecWindowWireTest {
protected:
    static constexpr const char* PeerAddress = "10.81.0.3";
    void SetUp() override
    {
        CodecWindowWireTest::SetUp();
        StartOnTheWire(utAdmin, true);
        static bool peerAddressAdded = false; // once per program
        if (!peerAddressAdded) {
            QByteArray error;
            ASSERT_TRUE(AddPrivateUnitAddress(PeerAddress, &error)) << error.constData();
            peerAddressAdded = true;
        }
        fake.reset(); // the link's near end takes the unit's address
        nearEnd = std::make_unique<TLinkEnd>(UnitAddress);
        farEnd = std::make_unique<TLinkEnd>(PeerAddress);
        ASSERT_TRUE(nearEnd->Fake.Bound() && farEnd->Fake.Bound());
        nearEnd->Destination = PeerAddress;
        farEnd->Destination = UnitAddress;
        peer = AddUnit(utCassedo, PeerAddress, "Peer");
        if (TComputer* computer = session->ComputerFactory()->GetComputer())
            peer->AttachToComputer(computer, true);
        peer->SetActive(true);
        unit->SetAlarmState(3);
        peer->SetAlarmState(3);
    }
    TManualSteps steps { 1000, TManualSteps::TWire::Settled };
    std::unique_ptr<TLinkEnd> nearEnd;
    std::unique_ptr<TLinkEnd> farEnd;
    TCassedoTallisar* peer = nullptr;
    ScriptedHost host;
};

// The engine's tick falls between the unit's IP profile reply and its audio
// profile reply: the window's poll shows the IP profile, and the link's read
// of the running call still has its reply.
TEST_F(CodecWindowLinkTest, ATickBetweenTheRepliesLeavesTheRunningCallRead)
{
    ASSERT_TRUE(unit->IsShownInWindow());
    bool ipProfileTaken = false;
    int ticks = 0;
    nearEnd->BeforeAudio = [&] {
        ipProfileTaken = unit->IPProfileReplyIndex == nearEnd->IPProfile;
        unit->FastPoll();
        ++ticks;
    };
    host.Answers = { false };
    RunCaption(*unit, TCassedoTallisar_Point_To_Point::PointToPointConnectCaption, host);
    ASSERT_GE(ticks, 1);
    EXPECT_TRUE(ipProfileTaken);
    EXPECT_EQ(unit->IPProfileReplyIndex, -1) << "the poll showed the profile";
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(host.LastText(),
        QByteArray("Do you want to start a Duplex IP connection between this unit and ") + PeerAddress + "?");
}

} // namespace
