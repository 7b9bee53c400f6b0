// The main window's "&Cnx Wizard" on an emulated codec unit (127.x, answered
// by the program's own emulator) in a signed-in session: the wizard opens in
// the work area, an open wizard comes to the front instead of a second one,
// the configuring wait refuses, and an IP walk with the keypad, the lists and
// the buttons reaches the unit's connect call.
#include "Main_Window.h"

#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "stores/Record_File.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TWizardMain_Form : public TMain_Form {
public:
    QStringList Messages;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = utNormal;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages.append(text);
        return QMessageBox::Yes;
    }
};

class CnxWizardEndToEnd : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({ { "ConfigOptions.ini",
            "[Appearance]\r\nAppName=Test NMS\r\n[ConfigOptions]\r\nSpeedConnectPanel=999\r\n" } });
        form = std::make_unique<TWizardMain_Form>();
        form->resize(1200, 900);
        form->show();
        form->Login_TimerTimer();
        ASSERT_TRUE(form->UnitFactory());
        unit = qobject_cast<TCassedoTallisar*>(form->UnitFactory()->CreateUnit(utCassedo));
        ASSERT_TRUE(unit);
        unit->SetIPAddress(address);
        unit->SetActive(true);
        unit->SetConnectionState(TAbstractQelUnit::csConnected);
        unit->SetSerialNumber("Q0041");
        // The records the wizard shows, as the unit sent them: IP mode.
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        mcu.UnitRevision = "99.99";
        mcu.PrimaryMode = 2;
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration());
        unit->StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration());
        unit->ReportedPrimaryMode = 2;
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            unit->AudioProfileAt(n)->Number = n;
            unit->AudioProfileAt(n)->Name = "Audio " + QByteArray::number(n);
        }
        unit->SetCurrentView(true);
    }
    void TearDown() override
    {
        if (form) {
            if (unit)
                form->UnitFactory()->DeleteUnit(unit);
            form->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            form.reset();
        }
        TProgramSettingsTest::TearDown();
    }
    void Trigger()
    {
        form->actCnxWizard->setEnabled(true);
        form->actCnxWizard->trigger();
        QCoreApplication::processEvents();
    }
    TfrmQVSpeedConnect* Wizard() const { return dynamic_cast<TfrmQVSpeedConnect*>(unit->ConnectionWizard); }
    static void Choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    TManualSteps steps; // the unit's pauses and waits take no real time
    QByteArray address = "127.0.0.41";
    std::unique_ptr<TWizardMain_Form> form;
    TCassedoTallisar* unit = nullptr;
};

TEST_F(CnxWizardEndToEnd, TheActionOpensTheWizardInTheWorkAreaAndAnIPWalkReachesTheConnect)
{
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    EXPECT_EQ(wizard->BoundUnit(), unit);
    auto* frame = qobject_cast<QMdiSubWindow*>(wizard->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QSize area = frame->mdiArea()->viewport()->size();
    EXPECT_EQ(frame->geometry(), QRect(0, 0, area.width() - 4, area.height() - 68));
    EXPECT_EQ(wizard->ConnectionType(), 2);
    EXPECT_TRUE(wizard->pnlChangingMode->isHidden()); // the unit's own type: no countdown
    // Busy only while the wizard may not close: here a queued connection the
    // operator keeps.
    EXPECT_FALSE(unit->GetBusy());
    const TMessageBoxFunction box = wizard->ShowBox;
    wizard->pnlQueue->show();
    wizard->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::No; };
    EXPECT_TRUE(unit->GetBusy());
    wizard->pnlQueue->hide();
    wizard->ShowBox = box;
    EXPECT_FALSE(unit->GetBusy());

    // A second "&Cnx Wizard" brings the same wizard to the front.
    const qsizetype windows = frame->mdiArea()->subWindowList().size();
    Trigger();
    EXPECT_EQ(Wizard(), wizard);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), windows);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);

    // The cost code with the keypad: the sixth digit moves on.
    ASSERT_EQ(wizard->CurrentPageName(), "Cost Code") << wizard->staHint->text().toStdString();
    wizard->edtCostCode->setFocus();
    for (int digit : { 1, 2, 3, 4, 5, 6 })
        wizard->sbtDigit[digit]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->edtCostCode->text(), "123456");
    ASSERT_EQ(wizard->CurrentPageName(), "IP Profile") << wizard->staHint->text().toStdString();

    // IP profile 1 and audio profile 2 from the lists, each confirmed.
    Choose(wizard->cbxIPConnectProfile, 1);
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
    Choose(wizard->cbxIPAudioProfile, 2);
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Call Duration") << wizard->staHint->text().toStdString();
    wizard->sbtAutoDisNone->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Connect") << wizard->staHint->text().toStdString();
    ASSERT_TRUE(wizard->sbtIpConnect->isEnabled());

    wizard->sbtIpConnect->click();
    EXPECT_EQ(wizard->IPMachine()->State, ipsConnecting) << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->CurrentPageName(), "Connecting");
    EXPECT_EQ(unit->CallIPProfile, 1);
    EXPECT_EQ(unit->CallIPAudioProfile, 2);
    EXPECT_TRUE(wizard->CallPlaced);

    // The close button gives the work area back to the unit window, which
    // takes the wizard's place.
    const QRect place = frame->geometry();
    wizard->sbtClose->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(unit->ConnectionWizard, nullptr);
    TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->parentWidget(), nullptr);
    EXPECT_EQ(window->parentWidget()->geometry(), place);
}

TEST_F(CnxWizardEndToEnd, TheConfiguringWaitRefusesAndAReadOnlyUserStillOpensTheWizard)
{
    unit->StartConfiguringWait(5000);
    Trigger();
    ASSERT_EQ(form->Messages.size(), 1);
    EXPECT_TRUE(form->Messages[0].startsWith("The unit is configuring. Please wait another "));
    EXPECT_TRUE(form->Messages[0].endsWith(" seconds before opening Connection Wizard"));
    EXPECT_EQ(unit->ConnectionWizard, nullptr);
    unit->ConfiguringTimer.stop();

    // A read-only user opens it, but the mode change is refused in the unit.
    CurrentUserLevel = utReadOnly;
    form->UnitFactory()->SetUserAccessLevel(utReadOnly);
    const int refusals = ConsoleLinesContaining("refused");
    form->Messages.clear();
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    wizard->sbtISDNSelClick();
    EXPECT_EQ(wizard->ConnectionType(), 3);
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 2); // nothing changed
    EXPECT_GT(ConsoleLinesContaining("refused"), refusals);
    EXPECT_FALSE(wizard->staHint->text().trimmed().isEmpty());
}

TEST_F(CnxWizardEndToEnd, TheTilesWizardButtonOpensTheWizardInTheUnitWindowsPlace)
{
    unit->CreateUnitWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(unit->IsShownInWindow());
    ASSERT_TRUE(unit->Tile->WizardMode());
    unit->IsSlotOccupied(TCassedoTallisar::AuxSlot);
    EXPECT_TRUE(ProcessUntil([this] { return unit->ConnectionWizard != nullptr; }));
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_FALSE(unit->IsShownInWindow());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*unit), nullptr);
    EXPECT_EQ(Wizard()->labTitle->text(), QString::fromLatin1(unit->UnitCaption()));
}

// A unit of the test's own network (a fake on a veth address) and the
// connection timing on the manual clock.
class CnxWizardOnTheWire : public CnxWizardEndToEnd {
protected:
    void SetUp() override
    {
        QByteArray error;
        ASSERT_TRUE(TestsHavePrivateNetwork());
        ASSERT_TRUE(AddPrivateVethPair("10.77.38.1", "10.77.38.2", &error)) << error.constData();
        address = "10.77.38.2";
        savedNow = TAbstractQelUnit::DateTimeNow;
        TAbstractQelUnit::DateTimeNow = [this] { return 45000.0 + double(steps.Clock().Now()) / 86400000.0; };
        CnxWizardEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        // The fake unit takes the command port the program's emulator holds.
        form->ComputerFactory()->GetComputer()->StopEmulator();
        fake = std::make_unique<TFakeUnit>(address, "Q0041");
        ASSERT_TRUE(fake->Bound());
        fake->Unrecorded = { 0, 2, 13, 44 };
    }
    void TearDown() override
    {
        CnxWizardEndToEnd::TearDown();
        TAbstractQelUnit::DateTimeNow = savedNow;
        fake.reset();
    }
    bool Received(quint8 type) const
    {
        for (const QByteArray& frame : fake->Requests)
            if (frame.size() > 5 && quint8(frame[5]) == type)
                return true;
        return false;
    }
    std::unique_ptr<TFakeUnit> fake;
    std::function<double()> savedNow;
};

TEST_F(CnxWizardOnTheWire, ATimedIPCallHandedToTheUnitIsDroppedAtItsTimeWithTheWizardClosed)
{
    unit->FeatureWord1 = 1; // the unit keeps a handed-over duration
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    ASSERT_EQ(wizard->CurrentPageName(), "Cost Code");
    wizard->edtCostCode->setFocus();
    for (int digit : { 4, 4, 4, 5, 5, 5 })
        wizard->sbtDigit[digit]->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->CurrentPageName(), "IP Profile") << wizard->staHint->text().toStdString();
    Choose(wizard->cbxIPConnectProfile, 1);
    wizard->sbtEnter->click();
    Choose(wizard->cbxIPAudioProfile, 2);
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Call Duration") << wizard->staHint->text().toStdString();
    wizard->sbtAutoDis35->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Connect") << wizard->staHint->text().toStdString();
    wizard->sbtIpConnect->click();
    ASSERT_EQ(wizard->IPMachine()->State, ipsConnecting) << wizard->staHint->text().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return Received(31); }, 2000)); // the connect reached the unit

    // The unit reports the stream running: the wizard shows the call.
    TIPProfile profile = *unit->GetIPProfile(1);
    unit->NotifyIPStatus(profile, 1, true, true);
    ASSERT_EQ(wizard->IPMachine()->State, ipsConnected) << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->AutoDisconnectSecs(), 35 * 60);
    EXPECT_TRUE(wizard->sbtIPDrop->isEnabled());

    // Closing hands the duration to the unit without asking.
    steps.Advance(60000);
    wizard->sbtClose->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(unit->ConnectionWizard, nullptr);
    EXPECT_TRUE(form->Messages.isEmpty()) << form->Messages.join("|").toStdString();
    EXPECT_NEAR(unit->AutoDisconnectTime(), TAbstractQelUnit::DateTimeNow() + 2100.0 / 86400.0, 1e-9);

    // The unit's reports of its running call (handed to its receive
    // entry): the drop goes to the unit at the time.
    auto report = [&] {
        unit->CardTable[TCassedoTallisar::McuSlot][5] = 2; // the unit runs IP
        Deliver(*unit, Frame(42, QByteArray(1, char(1))));
    };
    fake->Requests.clear();
    fake->Unrecorded.insert(42); // the unit's own asks for the connection state
    steps.Advance(2100 * 1000 - 1000);
    report();
    EXPECT_FALSE(Received(32));
    steps.Advance(1000);
    report();
    EXPECT_TRUE(ProcessUntil([&] { return Received(32); }, 2000)) << [&] {
        std::string types;
        for (const QByteArray& frame : fake->Requests)
            types += std::to_string(frame.size() > 5 ? quint8(frame[5]) : -1) + " ";
        return types;
    }();
}

} // namespace
