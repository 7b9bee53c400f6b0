// The main window's "&Cnx Wizard" on an emulated codec unit (127.x, a unit
// of the test speaking as the program's emulator does, which answers the
// unit's MCU record reads with the record as last written) in a signed-in
// session: the wizard opens in the work area, an open wizard comes to the
// front instead of a second one, the configuring wait refuses, and an IP walk
// with the keypad, the lists and the buttons reaches the unit's connect call.
// On a fake unit of the test's own network the operator places and drops an
// IP call and two ISDN calls, and the wizard follows the unit's own replies.
// The units of the test answer on the test's clock (TManualSteps with the
// wire settled): the engine's ticks run in real time and read the unit's
// records whenever they fall, and the reads are answered at the time they
// were sent, whatever the machine's load.
#include "Main_Window.h"
#include "Test_Main_Form.h"

#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "base/Unit_SignIn_Records.h"
#include "settings/KCS_Global.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"
#include "operator/ActiveConnections_Form.h"
#include "platform/Wait_Helper.h"
#include "stores/Record_File.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Status_Indicators.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <utility>

namespace {

// A user of level normal; no directory server here: the operator cancels
// the password prompt.
class TWizardMain_Form : public TTestMain_Form {
public:
    TWizardMain_Form() { Level = utNormal; }

protected:
    bool RunDBPasswordDialog(const QByteArray&, const QByteArray&, QByteArray&) override
    {
        Messages.append("database password asked");
        return false;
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
        form->show();
        form->Login_TimerTimer();
        // The client area of a 1,024 x 768 screen: the start-up keeps the
        // frame within the offscreen platform's smaller screen, and a unit
        // window (999 pixels wide) would not fit its work area.
        form->resize(1024, 768);
        ASSERT_TRUE(form->UnitFactory());
        // The unit of the test takes the command port the program's emulator
        // holds.
        computer = form->ComputerFactory()->GetComputer();
        ASSERT_NE(computer, nullptr);
        computer->StopEmulator();
        fake = std::make_unique<TFakeUnit>(address, "Q0041");
        ASSERT_TRUE(fake->Bound()) << address.constData();
        fake->AnswerNothing();
        fake->AnswerRecords();
        MakeUnit(utCassedo, 2);
    }
    // The fixture's unit, of Model, its records in primary mode Mode as the
    // unit sent them. Audio profile 7 and every IP profile but 1 are unused.
    void MakeUnit(TQelUnitType model, int mode)
    {
        if (unit)
            form->UnitFactory()->DeleteUnit(unit);
        unit = NewUnit(model, mode, address);
        ASSERT_TRUE(unit);
        unit->SetCurrentView(true);
    }
    // A unit of the tree at Address, as MakeUnit describes.
    TCassedoTallisar* NewUnit(TQelUnitType model, int mode, const QByteArray& at)
    {
        auto* made = qobject_cast<TCassedoTallisar*>(form->UnitFactory()->CreateUnit(model));
        if (!made)
            return nullptr;
        made->SetIPAddress(at);
        made->SetActive(true);
        made->SetConnectionState(TAbstractQelUnit::csConnected);
        made->SetSerialNumber("Q0041");
        // The records the wizard shows, as the unit sent them: IP mode.
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = at;
        mcu.UnitRevision = "99.99";
        mcu.PrimaryMode = uint8_t(mode);
        made->StoreReceivedMcuConfiguration(mcu);
        made->StoreReceivedIPCardConfiguration(TCassedoTallisar_IP_Card_Configuration());
        made->StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration());
        made->ReportedPrimaryMode = mode;
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            made->AudioProfileAt(n)->Number = n;
            made->AudioProfileAt(n)->Name = n == 7 ? QByteArray() : "Audio " + QByteArray::number(n);
        }
        made->IPProfileAt(1)->Number = 1;
        made->IPProfileAt(1)->Name = "Studio link";
        if (at == address) {
            // The unit of the test holds the MCU record the unit sent (the
            // record the wizard's roads send back); the computer routes its
            // answers to the unit, as the New Unit dialog makes it.
            made->AttachToComputer(computer, true);
            fake->Records.Clear();
            QByteArray record;
            if (made->Messages().BuildMcuRecord(record))
                fake->Records.Hold(TCassedoTallisar::McuSlot, record);
        }
        return made;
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
        fake.reset();
        TProgramSettingsTest::TearDown();
    }
    void Trigger()
    {
        form->actCnxWizard->setEnabled(true);
        form->actCnxWizard->trigger();
        QCoreApplication::processEvents();
        // The wizard's boxes (its directory dialogs' too) are told here.
        if (TfrmQVSpeedConnect* wizard = Wizard())
            wizard->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                form->Messages.append(text);
                return QMessageBox::Ok;
            };
    }
    TfrmQVSpeedConnect* Wizard() const { return dynamic_cast<TfrmQVSpeedConnect*>(unit->ConnectionWizard); }
    // The wizard writes the unit's MCU record as it opens (its connection
    // type); a connect sends the unit's record back with its selection in
    // it only once the unit has sent the record as written. Here the unit
    // has answered a read the program sent after the write, as it has by
    // the time the operator walks on, so the roads that send the record
    // back with the walk's choices find it current and send at once.
    void AwaitTheMcuRecordAsWritten()
    {
        const TCassedoTallisar_MCU_Configuration* before = unit->ReceivedMcuConfiguration();
        unit->RequestSlotConfiguration(TCassedoTallisar::McuSlot);
        steps.Settle();
        ASSERT_NE(unit->ReceivedMcuConfiguration(), before);
    }
    static void Choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static int IndexOfNumber(const QComboBox* list, int number)
    {
        for (int i = 0; i < list->count(); ++i)
            if (ConnectTexts::ListEntryNumber(list->itemText(i).toLatin1()) == number)
                return i;
        return -1;
    }
    static QStringList EntriesOf(const QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->itemText(i));
        return texts;
    }

    // The unit's pauses and waits take no real time, and the units of the
    // test answer at the time on this clock that the program asked.
    TManualSteps steps { 1000, TManualSteps::TWire::Settled };
    QByteArray address = "127.0.0.41";
    std::unique_ptr<TWizardMain_Form> form;
    TComputer* computer = nullptr;
    std::unique_ptr<TFakeUnit> fake; // the unit of the test at Address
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

    // The lists hold the unit's named presets only: no unused slot to pick.
    EXPECT_EQ(EntriesOf(wizard->cbxIPConnectProfile), QStringList { "1. Studio link" });
    EXPECT_EQ(wizard->cbxIPAudioProfile->count(), TCassedoTallisar::AudioProfileCount - 1);
    EXPECT_EQ(IndexOfNumber(wizard->cbxIPAudioProfile, 7), -1);
    EXPECT_TRUE(EntriesOf(wizard->cbxSpeedDialsSelection).isEmpty());

    // IP profile 1 and audio profile 2 from the lists, each confirmed.
    Choose(wizard->cbxIPConnectProfile, IndexOfNumber(wizard->cbxIPConnectProfile, 1));
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
    Choose(wizard->cbxIPAudioProfile, IndexOfNumber(wizard->cbxIPAudioProfile, 2));
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Call Duration") << wizard->staHint->text().toStdString();
    wizard->sbtAutoDisNone->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Connect") << wizard->staHint->text().toStdString();
    ASSERT_TRUE(wizard->sbtIpConnect->isEnabled());

    AwaitTheMcuRecordAsWritten();
    wizard->sbtIpConnect->click();
    EXPECT_EQ(wizard->IPMachine()->State, ipsConnecting) << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->CurrentPageName(), "Connecting");
    EXPECT_EQ(unit->Calls().CallIPProfile, 1);
    EXPECT_EQ(unit->Calls().CallIPAudioProfile, 2);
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

// Without a named audio profile (or, for a dial, one usable on ISDN) the
// unit's fill lists the line "None defined for this mode": it names no
// profile, so the wizard neither shows it as the profile in use nor takes
// it as a choice.
TEST_F(CnxWizardEndToEnd, TheNoneDefinedLineIsNoAudioProfileToChoose)
{
    const struct {
        int Mode;
        bool Named;
    } cases[] = { { 2, false }, { 3, true } };
    for (const auto& c : cases) {
        MakeUnit(utCassedo, c.Mode);
        if (HasFatalFailure())
            return;
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            unit->AudioProfileAt(n)->IsdnApplicable = 0;
            if (!c.Named)
                unit->AudioProfileAt(n)->Name.clear();
        }
        Trigger();
        TfrmQVSpeedConnect* wizard = Wizard();
        ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
        QComboBox* list = c.Mode == 2 ? wizard->cbxIPAudioProfile : wizard->cbxDialAudioProfile;
        EXPECT_EQ(EntriesOf(list), QStringList { TCassedoTallisar_Calls::NoProfilesText }) << c.Mode;
        EXPECT_EQ(list->currentIndex(), -1) << c.Mode << " " << wizard->AudioProfileText().constData();
        if (c.Mode == 2) {
            // Up to the audio profile step, where a choice counts.
            wizard->edtCostCode->setFocus();
            for (int digit : { 1, 2, 3, 4, 5, 6 })
                wizard->sbtDigit[digit]->click();
            QCoreApplication::processEvents();
            Choose(wizard->cbxIPConnectProfile, IndexOfNumber(wizard->cbxIPConnectProfile, 1));
            wizard->sbtEnter->click();
            ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
        }
        // A profile the unit shows (the one in use) leaves the line unchosen.
        unit->Calls().SelectIPAudioProfile(0);
        unit->Calls().SelectDialAudioProfile(0);
        EXPECT_EQ(list->currentIndex(), -1) << c.Mode;
        QList<TConnectEvent> events;
        wizard->OnConnectEvent = [&events](int, TConnectEvent event, int, const QByteArray&) { events.append(event); };
        const QByteArray audioText = wizard->AudioProfileText();
        const int ipAudio = unit->Calls().CallIPAudioProfile;
        const int dialAudio = unit->Calls().CallDialAudioProfile;
        Choose(list, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(events.isEmpty()) << c.Mode;
        EXPECT_EQ(wizard->AudioProfileText(), audioText) << c.Mode;
        EXPECT_EQ(unit->Calls().CallIPAudioProfile, ipAudio) << c.Mode;
        EXPECT_EQ(unit->Calls().CallDialAudioProfile, dialAudio) << c.Mode;
        unit->Wizard().CloseConnectionWizardForm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
    // The operator made the unit window smaller: the wizard takes its size.
    TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
    ASSERT_NE(window, nullptr);
    window->parentWidget()->resize(640, 430);
    ASSERT_TRUE(unit->Tile->WizardMode());
    unit->IsSlotOccupied(TCassedoTallisar::AuxSlot);
    EXPECT_TRUE(ProcessUntil([this] { return unit->ConnectionWizard != nullptr; }));
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_FALSE(unit->IsShownInWindow());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*unit), nullptr);
    EXPECT_EQ(Wizard()->labTitle->text(), QString::fromLatin1(unit->UnitCaption()));
    EXPECT_EQ(Wizard()->parentWidget()->geometry(), QRect(0, 0, 640, 430));
    // The wizard's lists hold the unit's named presets (as its window's
    // did), whatever the unit sent while its window was open.
    QStringList ipProfiles, speedDials, audioProfiles;
    for (int n = 0; n < unit->MaxIPProfiles(); ++n)
        if (!unit->GetIPProfile(n)->Name.isEmpty())
            ipProfiles.append(QString::number(n) + ". " + QString::fromLatin1(unit->GetIPProfile(n)->Name));
    for (int n = 0; n < unit->MaxSpeedDials(); ++n)
        if (!unit->GetSpeedDial(n)->Name.isEmpty())
            speedDials.append(QString::number(n) + ". " + QString::fromLatin1(unit->GetSpeedDial(n)->Name));
    for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n)
        if (!unit->GetAudioProfile(n)->Name.isEmpty())
            audioProfiles.append(QString::number(n) + ". " + QString::fromLatin1(unit->GetAudioProfile(n)->Name));
    ASSERT_LT(ipProfiles.size(), unit->MaxIPProfiles());
    EXPECT_EQ(EntriesOf(Wizard()->cbxIPConnectProfile), ipProfiles);
    EXPECT_EQ(EntriesOf(Wizard()->cbxSpeedDialsSelection), speedDials);
    EXPECT_EQ(EntriesOf(Wizard()->cbxIPAudioProfile), audioProfiles);
}

// The program has one unit window: the wizard of a unit takes its size and
// closes it though it shows another unit. That unit leaves the window as it
// does when its view closes (its unsent edits go, with no question); its own
// wizard stays open.
TEST_F(CnxWizardEndToEnd, TheWizardTakesTheSizeOfTheUnitWindowShowingAnotherUnitAndClosesIt)
{
    TCassedoTallisar* other = NewUnit(utTallisar, 2, "127.0.0.42");
    ASSERT_NE(other, nullptr);
    unit->SetCurrentView(false);
    other->SetCurrentView(true);
    Trigger();
    ICassedoTallisar_Wizard_View* othersWizard = other->ConnectionWizard;
    ASSERT_NE(othersWizard, nullptr) << form->Messages.join("|").toStdString();
    other->CreateUnitWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(other->IsShownInWindow());
    TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*other);
    ASSERT_NE(window, nullptr);
    window->parentWidget()->resize(640, 430);
    other->SetModified(true); // the operator's edits, not sent yet

    other->SetCurrentView(false);
    unit->SetCurrentView(true);
    form->Messages.clear();
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    EXPECT_EQ(wizard->parentWidget()->geometry(), QRect(0, 0, 640, 430));
    EXPECT_FALSE(other->IsShownInWindow());
    EXPECT_FALSE(other->UnitWindowShown);
    EXPECT_FALSE(other->Modified());
    EXPECT_TRUE(form->Messages.isEmpty()) << form->Messages.join("|").toStdString();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TCassedoTallisar::UnitWindow(), nullptr);
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*other), nullptr);
    EXPECT_EQ(other->ConnectionWizard, othersWizard);

    other->Wizard().CloseConnectionWizardForm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->UnitFactory()->DeleteUnit(other);
}

// One statistics reply of the unit (handed to its receive entry) reaches
// the wizard and the unit's window open at once: the wizard's buffer bar and
// both of the window's connect-page bars show one level of one maximum,
// twice the half buffer size the unit reports.
TEST_F(CnxWizardEndToEnd, TheWizardAndTheUnitWindowDrawOneBufferLevelFromOneReport)
{
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    unit->CreateUnitWindow();
    QCoreApplication::processEvents();
    TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Wizard(), wizard);
    const QList<QProgressBar*> bars { wizard->pbBufLevel, window->findChild<QProgressBar*>("jvctIPRxStatus"),
        window->findChild<QProgressBar*>("jvctSipIPRxStatus") };
    ASSERT_FALSE(bars.contains(nullptr));

    // An old-format reply (568 bytes, big-endian): the audio receive stream
    // in block 0 with its buffer level at offset 24 and half its buffer size
    // at offset 26.
    const auto reply = [&](quint16 level, quint16 halfSize) {
        QByteArray payload(568, '\0');
        payload[0] = 0;
        for (int i = 1; i < 8; ++i)
            payload[i] = char(255);
        payload[8 + 24] = char(level >> 8), payload[8 + 25] = char(level);
        payload[8 + 26] = char(halfSize >> 8), payload[8 + 27] = char(halfSize);
        Deliver(*unit, Frame(8, payload));
    };
    const struct {
        quint16 Level;
        quint16 HalfSize;
        int Maximum;
        int Shown;
    } cases[] = {
        { 150, 200, 400, 150 },
        { 300, 200, 400, 300 }, // above the half size: still below the bar's maximum
        { 900, 200, 400, 400 }, // held to the bar's maximum
        { 50, 0, 1, 0 },        // no size: an empty bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        reply(c.Level, c.HalfSize);
        for (const QProgressBar* bar : bars) {
            EXPECT_EQ(bar->maximum(), c.Maximum) << bar->objectName().toStdString();
            EXPECT_EQ(bar->value(), c.Shown) << bar->objectName().toStdString();
        }
    }
    unit->CloseView();
    unit->Wizard().CloseConnectionWizardForm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only the two ISDN models open on ISDN; a unit last in ISDN of another
// model keeps its mode (nothing is committed) and the wizard stays as it
// was made, with its IP machine not started.
TEST_F(CnxWizardEndToEnd, OnlyTheIsdnModelsOpenOnIsdnAndOtherTypesAreNotSwitched)
{
    const struct {
        TQelUnitType Model;
        int Mode;
        int Type;
        const char* Page;
    } cases[] = {
        { utCassedo, 3, 3, "Cost Code" },
        { utPellaro, 3, 3, "Cost Code" },
        { utTallisar, 3, 2, "Select Type" },
        { utMivane, 3, 2, "Select Type" },
        { utTallisar, 2, 2, "Cost Code" },
    };
    for (const auto& c : cases) {
        MakeUnit(c.Model, c.Mode);
        if (HasFatalFailure())
            return;
        Trigger();
        TfrmQVSpeedConnect* wizard = Wizard();
        ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
        EXPECT_EQ(wizard->ConnectionType(), c.Type) << c.Model << " " << c.Mode;
        EXPECT_EQ(wizard->CurrentPageName(), c.Page) << c.Model << " " << c.Mode;
        EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, c.Mode) << c.Model << " " << c.Mode;
        unit->Wizard().CloseConnectionWizardForm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The wizard stays in front of the work area's other windows.
TEST_F(CnxWizardEndToEnd, AnotherWindowOfTheWorkAreaActivatedLeavesTheWizardInFront)
{
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    auto* frame = qobject_cast<QMdiSubWindow*>(wizard->parentWidget());
    ASSERT_NE(frame, nullptr);
    QMdiArea* area = frame->mdiArea();
    QMdiSubWindow* other = area->addSubWindow(new QLabel("another window"));
    other->show();
    area->setActiveSubWindow(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), other);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
    other->close();
}

// Asked whether its view is open (the render engine, the SIP dialler, the
// call list and Active Connections ask), a unit brings its wizard to the
// front when the wizard is on the screen; a hidden one stays hidden.
TEST_F(CnxWizardEndToEnd, AskingWhetherTheViewIsOpenBringsTheUnitsShownWizardToTheFront)
{
    TCassedoTallisar* other = NewUnit(utTallisar, 2, "127.0.0.42");
    ASSERT_NE(other, nullptr);
    Trigger();
    auto* frame = qobject_cast<QMdiSubWindow*>(Wizard() ? Wizard()->parentWidget() : nullptr);
    ASSERT_NE(frame, nullptr) << form->Messages.join("|").toStdString();
    unit->SetCurrentView(false);
    other->SetCurrentView(true);
    Trigger();
    ASSERT_NE(other->ConnectionWizard, nullptr) << form->Messages.join("|").toStdString();
    auto* othersFrame = qobject_cast<QMdiSubWindow*>(dynamic_cast<QWidget*>(other->ConnectionWizard)->parentWidget());
    ASSERT_NE(othersFrame, nullptr);
    QMdiArea* area = frame->mdiArea();
    ASSERT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), othersFrame);

    EXPECT_TRUE(unit->IsViewOpen());
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
    EXPECT_EQ(area->activeSubWindow(), frame);

    frame->hide();
    EXPECT_TRUE(unit->IsViewOpen());
    EXPECT_FALSE(frame->isVisible());

    other->Wizard().CloseConnectionWizardForm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->UnitFactory()->DeleteUnit(other);
}

// While the unit waits for its status ("Waiting for unit status!") a press
// of the front panel's wizard button opens nothing and leaves the frame
// where it was; once the wait is over the button opens the wizard.
TEST_F(CnxWizardEndToEnd, TheTilesWizardButtonPressedWhileTheUnitWaitsKeepsTheFrameAndOpensNothing)
{
    unit->CreateUnitWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(unit->IsShownInWindow());
    auto* tile = dynamic_cast<QWidget*>(unit->Tile);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(unit->Tile->WizardMode());
    ASSERT_EQ(unit->Tile->SelectedButton(), TCassedoTallisar::McuSlot);
    auto press = [tile] {
        const QPoint at = TCassedoTallisar_Render_Image::ButtonRect(TCassedoTallisar::AuxSlot).center();
        QMouseEvent event(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(tile, &event);
    };
    unit->RequestUnitStatus(); // the full-status step: the unit waits
    ASSERT_TRUE(unit->WaitingForStatus);
    press();
    QCoreApplication::processEvents();
    EXPECT_EQ(unit->ConnectionWizard, nullptr);
    EXPECT_EQ(unit->Tile->SelectedButton(), TCassedoTallisar::McuSlot);

    // The unit's audio profiles end the wait.
    ASSERT_TRUE(ProcessUntil([this] {
        unit->FastPoll();
        return !unit->WaitingForStatus;
    }, 10000));
    press();
    EXPECT_EQ(unit->Tile->SelectedButton(), TCassedoTallisar::AuxSlot);
    EXPECT_TRUE(ProcessUntil([this] { return unit->ConnectionWizard != nullptr; }));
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
        // A unit of the network answers its identity and status requests.
        fake->AnswerIdentity = fake->AnswerStatus = true;
        fake->Unrecorded = { 0, 2, 13, 44 };
    }
    void TearDown() override
    {
        CnxWizardEndToEnd::TearDown();
        TAbstractQelUnit::DateTimeNow = savedNow;
    }
    bool Received(quint8 type) const
    {
        for (const QByteArray& frame : fake->Requests)
            if (frame.size() > 5 && quint8(frame[5]) == type)
                return true;
        return false;
    }
    std::function<double()> savedNow;
};

// Another copy of the program answered this unit's lock query once: the
// wizard opened later forgets that lock-out and asks again, so it is not
// read-only and its type switch reaches the unit; a copy that still holds
// the unit answers the new query and the wizard turns read-only.
TEST_F(CnxWizardOnTheWire, TheWizardForgetsAnEarlierLockOutAndAsksTheNetworkAgain)
{
    auto answer = [this](const QByteArray& computer, const QByteArray& user) {
        const QByteArray record = LockRecord::MakeAnswer(LockRecord::BuildQuery("Q0041"), computer, user);
        TDatagramStream stream(record.constData(), int(record.size()), 8);
        unit->HandleLockBroadcast(QHostAddress("10.77.38.7"), 7778, stream);
    };
    answer("STUDIO7", "anna");
    ASSERT_TRUE(unit->RemoteLock());
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    EXPECT_FALSE(unit->RemoteLock());
    EXPECT_FALSE(wizard->ReadOnlyTimer.isActive());
    EXPECT_FALSE(wizard->tmrUnitLockOut.isActive());
    fake->Requests.clear();
    wizard->sbtISDNSel->click();
    EXPECT_EQ(unit->McuConfiguration()->PrimaryMode, 3);
    EXPECT_TRUE(ProcessUntil([this] { return Received(5); }, 10000)); // the MCU record went out

    answer("STUDIO7", "anna");
    EXPECT_TRUE(unit->RemoteLock());
    ASSERT_TRUE(wizard->tmrUnitLockOut.isActive());
    wizard->tmrUnitLockOutTimer();
    EXPECT_TRUE(form->Messages.contains(
        "STUDIO7\\anna is configuring this unit. You will not be able to modify any settings."))
        << form->Messages.join("|").toStdString();
    EXPECT_TRUE(wizard->ReadOnlyTimer.isActive());
    EXPECT_FALSE(wizard->sbtIPSel->isEnabled());
}

// Active Connections asks every unit each second whether its view is open.
// With this unit's wizard shown and the operator typing in another unit's
// window, the asking leaves that window active and the keyboard in it; the
// operator's own asking still brings the wizard to the front.
TEST_F(CnxWizardOnTheWire, ActiveConnectionsAskingEachSecondLeavesTheKeyboardInAnotherUnitsWindow)
{
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    auto* wizardFrame = qobject_cast<QMdiSubWindow*>(wizard->parentWidget());
    ASSERT_NE(wizardFrame, nullptr);
    QMdiArea* area = wizardFrame->mdiArea();

    TCassedoTallisar* other = NewUnit(utCassedo, 2, "10.77.38.3");
    ASSERT_NE(other, nullptr);
    other->CreateUnitWindow();
    other->IsSlotOccupied(TCassedoTallisar::McuSlot); // the tile's MCU button: its panel shows
    QCoreApplication::processEvents();
    auto* window = dynamic_cast<QWidget*>(TCassedoTallisar::UnitWindow());
    ASSERT_NE(window, nullptr);
    auto* otherFrame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(otherFrame, nullptr);
    // An edit box of the other unit's window the operator types into, on
    // the first page of its panel that has one.
    QLineEdit* typing = nullptr;
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count() && !typing; ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QLineEdit* edit : pages->currentWidget()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
                typing = edit;
                break;
            }
    }
    ASSERT_NE(typing, nullptr);

    form->tbtActiveConnections->trigger();
    TActiveConnections_Form* connections = form->ActiveConnectionsWindow();
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(connections->tmrRefreshUnitConfigs->isActive());
    form->activateWindow();
    area->setActiveSubWindow(otherFrame);
    typing->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(area->activeSubWindow(), otherFrame);
    ASSERT_EQ(form->focusWidget(), typing);

    for (int second = 1; second <= 3; ++second) {
        steps.Advance(1000);
        connections->tmrRefreshUnitConfigsTimer();
        QCoreApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), otherFrame) << second;
        EXPECT_EQ(form->focusWidget(), typing) << second;
    }
    EXPECT_TRUE(wizardFrame->isVisible());

    EXPECT_TRUE(unit->IsViewOpen());
    EXPECT_EQ(area->activeSubWindow(), wizardFrame);

    connections->close();
    other->CloseView();
    form->UnitFactory()->DeleteUnit(other);
}

// Each countdown starts in red, however many ticks the last one had (each
// tick turns the colour).
TEST_F(CnxWizardOnTheWire, EveryCountdownStartsInRed)
{
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    auto red = [wizard] { return wizard->lblChangingMode->styleSheet() == QStringLiteral("color: red"); };
    for (int ticks : { 1, 2, 3 }) {
        SCOPED_TRACE(ticks);
        (wizard->ConnectionType() == 2 ? wizard->sbtISDNSel : wizard->sbtIPSel)->click();
        ASSERT_FALSE(wizard->pnlChangingMode->isHidden());
        EXPECT_EQ(wizard->lblChangingMode->text(), "Changing Mode - wait 7 seconds!");
        EXPECT_TRUE(red());
        // The last tick comes once the seven seconds have passed.
        for (int tick = 1; tick <= ticks; ++tick) {
            steps.Advance(tick < ticks ? 500 : 7000);
            wizard->tmrModeChangetimeOutTimer();
            EXPECT_EQ(red(), tick % 2 == 0) << tick;
        }
        ASSERT_TRUE(wizard->pnlChangingMode->isHidden());
    }
}

// A codec unit on the wire as far as the wizard's calls need it. Its own
// records live in a model unit: the status, configuration and preset
// requests are answered from them, the MCU records and speed dials the
// program sends are taken in, and the calls run: an IP connect starts the
// stream of its profile, a dial brings up one line per dial number of its
// speed dial, a drop ends either. A change is told the way the unit tells
// it: a status reply, or the IP card record.
class TFakeCodecUnit {
public:
    explicit TFakeCodecUnit(TFakeUnit& wire)
        : m_wire(wire)
    {
        Model.Open("10.1.1.1");
        wire.Unrecorded.insert({ 3, 21, 23, 29 });
        auto hook = [this](quint8 type, void (TFakeCodecUnit::*handler)(const QByteArray&)) {
            m_wire.ReplyHooks[type] = [this, handler](const QByteArray& frame) { (this->*handler)(frame); };
        };
        hook(2, &TFakeCodecUnit::Status);
        hook(3, &TFakeCodecUnit::Configuration);
        hook(5, &TFakeCodecUnit::McuWritten);
        hook(21, &TFakeCodecUnit::AudioProfile);
        hook(22, &TFakeCodecUnit::SpeedDialWritten);
        hook(23, &TFakeCodecUnit::SpeedDial);
        hook(24, &TFakeCodecUnit::ChannelStates);
        hook(29, &TFakeCodecUnit::IPProfile);
        hook(26, &TFakeCodecUnit::Dial);
        hook(27, &TFakeCodecUnit::IsdnDrop);
        hook(31, &TFakeCodecUnit::IPConnect);
        hook(32, &TFakeCodecUnit::IPDrop);
    }
    TCapturing<TCassedoTallisar> Model { nullptr, utCassedo };
    TCassedoTallisar_IP_Card_Configuration Card;
    quint8 Lines = 0; // B1-B4, two bits each (3: active)
    quint8 FrontPanel = 0;
    quint8 SyncFlags = 0; // the codec card's frame-sync flags
    quint8 Levels[2] = {}; // the codec card's two level bytes (four nibbles)
    QList<QByteArray> Dialled;
    QByteArray LineStatus = QByteArray(8, '\0'); // one status byte per B channel
    // The next MCU record read is answered with the record as it is then,
    // but only after the program's next write of the record arrived; the
    // reads after that write are answered when LetMcuAnswersGo is called.
    bool HoldNextMcuAnswer = false;
    bool McuAnswerHeld = false; // an answer was held (and may be sent by now)
    QByteArray HeldMcuAnswer;
    bool McuAnswersWait = false;
    QList<QByteArray> WaitingMcuAnswers; // in the order of their reads
    int McuAnswers = 0; // MCU records sent in answer to reads

    // The status reply: the codec card in slot 1, the IP card in slot 8 and
    // the MCU in slot 9 with the operating mode and the line states.
    void Status(const QByteArray& = QByteArray())
    {
        constexpr int cards = 10;
        constexpr int bytes = 20;
        QByteArray payload(cards * bytes, '\0');
        const int types[cards] = { -1, 1, -1, -1, -1, -1, -1, -1, 9, 0 };
        for (int slot = 0; slot < cards; ++slot) {
            char* record = payload.data() + slot * bytes;
            record[0] = char(slot);
            if (types[slot] < 0)
                continue;
            record[1] = char(255);
            record[2] = char(types[slot]);
            record[3] = char(slot == 9 ? 0 : 1);
        }
        const bool streaming = Card.ReceiveEnabled || Card.TxRoutes[0].Enabled;
        payload[1 * bytes + 4] = char(SyncFlags);
        payload[1 * bytes + 5] = char(Levels[0]);
        payload[1 * bytes + 6] = char(Levels[1]);
        payload[8 * bytes + 4] = char(streaming ? 3 : 0); // both streams healthy
        const TCassedoTallisar_MCU_Configuration* mcu = Model.McuConfiguration();
        payload[9 * bytes + 8] = char(mcu ? mcu->PrimaryMode : 0);
        payload[9 * bytes + 9] = char(FrontPanel);
        payload[9 * bytes + 10] = char(Lines);
        m_wire.Send(SizedFrame(2, payload));
    }
    void SendSlot(int slot)
    {
        QByteArray record;
        if (slot == TCassedoTallisar::McuSlot)
            Model.Messages().BuildMcuRecord(*Model.McuConfiguration(), record);
        else if (slot == TCassedoTallisar::IPCardSlot && Model.Messages().BuildIPCardRecord(Card, record))
            PutStream(record);
        else if (slot == TCassedoTallisar::CodecSlot && Model.Messages().BuildCodecRecord(slot, record)) {
            // The program never writes the running codec in this record (the
            // algorithm dialog sets it); the unit reports it there.
            const TCassedoTallisar_Codec_Settings& running = Model.CodecConfiguration()->CodecSettings;
            record[33] = char(AlgoTypeToAlgoIndex(running.Algorithm));
            record[36] = char(RateToModeSettings(running.Rate));
        }
        if (record.isEmpty())
            return;
        const QByteArray frame = SizedFrame(3, QByteArray(1, char(slot)) + record);
        if (slot == TCassedoTallisar::McuSlot && std::exchange(HoldNextMcuAnswer, false)) {
            HeldMcuAnswer = frame;
            McuAnswerHeld = true;
        } else if (slot == TCassedoTallisar::McuSlot && McuAnswersWait)
            WaitingMcuAnswers.append(frame);
        else
            m_wire.Send(frame);
    }
    void LetMcuAnswersGo()
    {
        McuAnswersWait = false;
        for (const QByteArray& frame : std::exchange(WaitingMcuAnswers, {}))
            m_wire.Send(frame);
    }

private:
    // The stream the card runs, in the bytes the program only reads (it
    // sets a stream with the IP profile and the connect).
    void PutStream(QByteArray& record) const
    {
        auto word = [&](int at, int value) {
            record[at] = char(value >> 8);
            record[at + 1] = char(value);
        };
        auto address = [&](int at, const QByteArray& text) {
            const QList<QByteArray> octets = text.split('.');
            for (int i = 0; i < 4 && i < octets.size(); ++i)
                record[at + i] = char(octets[i].toInt());
        };
        record[28] = char(Card.ReceiveEnabled);
        word(29, Card.RxLatency);
        for (int i = 1; i <= 8; ++i) {
            record[31 + i] = char(Card.TxRoutes[size_t(i - 1)].Enabled);
            address(36 + 4 * i, Card.TxRoutes[size_t(i - 1)].Address);
        }
        word(72, Card.UdpPort);
        word(74, Card.PacketSize);
        record[76] = char(Card.Qos);
        record[77] = char(Card.MulticastReceive);
        record[78] = char(Card.MulticastTransmit);
        address(80, Card.MulticastReceiveAddress);
    }
    static int Number(const QByteArray& frame) { return frame.size() > 8 ? quint8(frame[8]) : -1; }
    void Configuration(const QByteArray& frame)
    {
        if (Number(frame) == TCassedoTallisar::McuSlot)
            ++McuAnswers;
        SendSlot(Number(frame));
    }
    void McuWritten(const QByteArray& frame)
    {
        Model.Decoder().ProcessMcuRecord(9, QByteArrayView(frame).sliced(9));
        if (!HeldMcuAnswer.isEmpty()) {
            m_wire.Send(std::exchange(HeldMcuAnswer, QByteArray()));
            McuAnswersWait = true;
        }
    }
    void SpeedDialWritten(const QByteArray& frame) { Model.Decoder().ProcessSpeedDial(Number(frame), QByteArrayView(frame).sliced(9)); }
    void AudioProfile(const QByteArray& frame)
    {
        const int number = Number(frame);
        QByteArray payload(1, char(number));
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            QByteArray record;
            if ((number == n || number == TCassedoTallisar_Notify::AllAudioProfiles)
                && Model.Messages().BuildAudioProfileRecord(n, record))
                payload += record;
        }
        m_wire.Send(SizedFrame(21, payload));
    }
    void SpeedDial(const QByteArray& frame)
    {
        QByteArray record;
        if (Model.Messages().BuildSpeedDialRecord(Number(frame), record))
            m_wire.Send(SizedFrame(23, QByteArray(1, char(Number(frame))) + record));
    }
    void ChannelStates(const QByteArray&) { m_wire.Send(SizedFrame(24, LineStatus)); }
    void IPProfile(const QByteArray& frame)
    {
        QByteArray record;
        if (Model.Messages().BuildIPProfileRecord(Number(frame), record))
            m_wire.Send(SizedFrame(29, QByteArray(1, char(Number(frame))) + record));
    }
    void Dial(const QByteArray& frame)
    {
        const TISDN_SpeedDial* dial = Model.GetSpeedDial(Number(frame));
        Lines = 0;
        for (int channel = 0; dial && channel < 4; ++channel) {
            const QByteArray number = dial->DialNumbers[std::size_t(channel)].trimmed();
            if (number.isEmpty())
                continue;
            Dialled.append(number);
            Lines |= quint8(3 << (2 * channel));
        }
        Status();
    }
    void IsdnDrop(const QByteArray&)
    {
        Lines = 0;
        Status();
    }
    void IPConnect(const QByteArray& frame)
    {
        const TIPProfile& p = *Model.GetIPProfile(Number(frame));
        Card.ReceiveEnabled = p.ReceiveEnabled;
        Card.RxLatency = p.RxLatency;
        Card.TxRoutes = p.TxRoutes;
        Card.UdpPort = p.UdpPort;
        Card.PacketSize = p.PacketSize;
        Card.Qos = p.Qos;
        Card.MulticastReceive = p.MulticastReceive;
        Card.MulticastTransmit = p.MulticastTransmit;
        Card.MulticastReceiveAddress = p.MulticastReceiveAddress;
        SendSlot(TCassedoTallisar::IPCardSlot);
    }
    void IPDrop(const QByteArray&)
    {
        Card.ReceiveEnabled = 0;
        for (auto& route : Card.TxRoutes)
            route.Enabled = 0;
        SendSlot(TCassedoTallisar::IPCardSlot);
    }
    TFakeUnit& m_wire;
};

// The unit's presets: IP profile 1 to 10.77.38.9, audio profile 2 a 64 kbit/s
// one-channel profile, audio profile 3 a 128 kbit/s two-channel one, speed
// dial 4 two numbers on profile 3.
class CnxWizardCalls : public CnxWizardOnTheWire {
protected:
    void SetUp() override
    {
        CnxWizardOnTheWire::SetUp();
        if (HasFatalFailure())
            return;
        codec = std::make_unique<TFakeCodecUnit>(*fake);
        TCassedoTallisar& model = codec->Model;
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        mcu.UnitRevision = "99.99";
        mcu.PrimaryMode = 2;
        model.StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_CODEC_Configuration codecRecord;
        codecRecord.CodecSettings.Algorithm = 0;
        codecRecord.CodecSettings.Rate = 3;
        model.StoreReceivedCodecConfiguration(codecRecord);
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            TAudioProfile& p = *model.AudioProfileAt(n);
            p.Number = n;
            p.Name = "Audio " + QByteArray::number(n);
            p.Algorithm = 0;
            p.Rate = n == 3 ? 3 : 1;
            p.IsdnApplicable = 1;
        }
        model.AudioProfileAt(3)->Name = "Two channels";
        TIPProfile& ip = *model.IPProfileAt(1);
        ip.Number = 1;
        ip.Name = "Studio link";
        ip.AudioProfile = 2;
        ip.ReceiveEnabled = 1;
        ip.TransmitEnabled = 1;
        ip.RxLatency = 120;
        ip.UdpPort = 5004;
        ip.Qos = 46;
        ip.TxRoutes[0].Enabled = 1;
        ip.TxRoutes[0].Address = "10.77.38.9";
        TISDN_SpeedDial& dial = *model.SpeedDialAt(4);
        dial.Number = 4;
        dial.Name = "Outside broadcast";
        dial.AudioProfile = 3;
        dial.DialNumbers[0] = "0123456";
        dial.DialNumbers[1] = "0123457";
    }
    void TearDown() override
    {
        CnxWizardOnTheWire::TearDown();
        codec.reset();
    }
    // The unit's status, records and presets, read over the wire.
    void ReadTheUnit()
    {
        unit->RequestStatus(false);
        ASSERT_TRUE(ProcessUntil([&] { return unit->CardTable[8][2] == 9; }, 10000));
        const TCassedoTallisar_MCU_Configuration* mcu = codec->Model.McuConfiguration();
        for (int slot : { 9, 8, 1 })
            unit->RequestSlotConfiguration(slot);
        unit->Messages().RequestAudioProfile(TCassedoTallisar_Notify::AllAudioProfiles);
        unit->Messages().RequestIPProfile(1);
        unit->Messages().RequestSpeedDial(4);
        ASSERT_TRUE(ProcessUntil([&] {
            const TCassedoTallisar_CODEC_Configuration* codecRecord = unit->CodecConfiguration();
            return unit->McuConfiguration()->PrimaryMode == mcu->PrimaryMode && codecRecord
                && codecRecord->CodecSettings.Rate == codec->Model.CodecConfiguration()->CodecSettings.Rate
                && unit->GetAudioProfile(3)->Rate == 3
                && unit->GetIPProfile(1)->Name == "Studio link" && unit->GetSpeedDial(4)->Name == "Outside broadcast";
        }, 10000));
    }
    // The unit read over the wire, then the wizard opened on it (none when
    // that goes wrong).
    TfrmQVSpeedConnect* OpenOnTheReadUnit()
    {
        ReadTheUnit();
        if (HasFatalFailure())
            return nullptr;
        Trigger();
        if (!Wizard())
            ADD_FAILURE() << "no wizard: " << form->Messages.join("|").toStdString();
        AwaitTheMcuRecordAsWritten();
        return Wizard();
    }
    // The unit's front panel taken and released: the unit's status is
    // awaited after it (false when the wizard never shows that).
    bool AwaitStatusAfterTheFrontPanel(TfrmQVSpeedConnect* wizard)
    {
        codec->FrontPanel = 1;
        codec->Status();
        if (!ProcessUntil([&] { return !wizard->pnlFrontPanelBusy->isHidden(); }, 10000))
            return false;
        codec->FrontPanel = 0;
        codec->Status();
        return ProcessUntil([&] { return !wizard->pnlWaitingForStatus->isHidden(); }, 10000);
    }
    // The operator presses Button once it is enabled: the whole wizard is
    // disabled while the unit's status is awaited (false when it never is).
    static bool PressWhenEnabled(QAbstractButton* button)
    {
        if (!ProcessUntil([&] { return button->isEnabled(); }, 10000))
            return false;
        button->click();
        return true;
    }
    // A keypad key pressed for Edit once the wizard takes it; the box lost
    // the keyboard if the wizard was disabled meanwhile, and the operator
    // clicks it again. The key reaches the box at once.
    static void PressForTheBox(TfrmQVSpeedConnect* wizard, QLineEdit* edit, QAbstractButton* key)
    {
        ProcessUntil([&] { return key->isEnabled(); }, 10000);
        if (wizard->focusWidget() != edit)
            edit->setFocus();
        key->click();
        QCoreApplication::sendPostedEvents();
    }
    void TypeCostCode(TfrmQVSpeedConnect* wizard)
    {
        PressForTheBox(wizard, wizard->edtCostCode, wizard->sbtClr);
        for (int digit : { 1, 2, 3, 4, 5, 6 })
            PressForTheBox(wizard, wizard->edtCostCode, wizard->sbtDigit[digit]);
        QCoreApplication::processEvents();
    }
    void TypeDialNumber(TfrmQVSpeedConnect* wizard, int channel, const QByteArray& digits)
    {
        for (char digit : digits)
            PressForTheBox(wizard, wizard->DialEditOfChannel(channel), wizard->sbtDigit[std::size_t(digit - '0')]);
        QCoreApplication::processEvents();
        PressWhenEnabled(wizard->sbtEnter);
        QCoreApplication::processEvents();
    }
    // The unit runs ISDN with SpeedDial chosen; the wizard opens on it and
    // takes the cost code (none when that goes wrong).
    TfrmQVSpeedConnect* OpenOnIsdnAtTheSpeedDial(int speedDial = 4)
    {
        TCassedoTallisar_MCU_Configuration mcu = *codec->Model.McuConfiguration();
        mcu.PrimaryMode = 3;
        mcu.SpeedDialChoice = speedDial;
        codec->Model.StoreReceivedMcuConfiguration(mcu);
        ReadTheUnit();
        if (HasFatalFailure())
            return nullptr;
        Trigger();
        TfrmQVSpeedConnect* wizard = Wizard();
        if (!wizard || wizard->ConnectionType() != 3) {
            ADD_FAILURE() << "no ISDN wizard: " << form->Messages.join("|").toStdString();
            return nullptr;
        }
        AwaitTheMcuRecordAsWritten();
        TypeCostCode(wizard);
        EXPECT_EQ(wizard->CurrentPageName(), "Speed Dial") << wizard->staHint->text().toStdString();
        return wizard->CurrentPageName() == "Speed Dial" ? wizard : nullptr;
    }
    // A manual dial on the one-channel audio profile 2, from the unit's
    // speed dial 4, at its first number (none when that goes wrong).
    TfrmQVSpeedConnect* ManualDialAtTheFirstNumber()
    {
        TfrmQVSpeedConnect* wizard = OpenOnIsdnAtTheSpeedDial();
        if (!wizard)
            return nullptr;
        PressWhenEnabled(wizard->sbtManualDial);
        Choose(wizard->cbxDialAudioProfile, IndexOfNumber(wizard->cbxDialAudioProfile, 2));
        steps.Advance(10000); // the audio-change guard of the opening has run out
        PressWhenEnabled(wizard->sbtEnter);
        if (wizard->DialMachine()->State != dcsDialNumber1) {
            ADD_FAILURE() << "not at the first number: " << wizard->staHint->text().toStdString();
            return nullptr;
        }
        return wizard;
    }
    // Every frame the unit sent so far has been taken in by the program:
    // the channel states the unit sends now (channel 8 marked) arrive after
    // them, as one socket sends to one socket in order.
    void AwaitTheUnitsFramesSoFar()
    {
        codec->LineStatus[7] = char((codec->LineStatus[7] + 1) % 16);
        const quint8 mark = quint8(codec->LineStatus[7]);
        fake->Send(SizedFrame(24, codec->LineStatus));
        ASSERT_TRUE(ProcessUntil([&] { return unit->IsdnChannelStates[8] == mark; }, 10000));
    }
    // The countdown after a drop or a type change runs out.
    void WaitOutTheCountdown(TfrmQVSpeedConnect* wizard)
    {
        steps.Advance(8000);
        ASSERT_TRUE(ProcessUntil([&] { return wizard->pnlChangingMode->isHidden(); }, 10000));
    }
    std::unique_ptr<TFakeCodecUnit> codec;
};

// The profile the wizard applies is committed with no window of the unit
// open: the commit's settling wait shows the main window's hourglass, as
// every wait of a unit does, and gives it back at its end.
TEST_F(CnxWizardCalls, TheCommitAfterAnAppliedProfileShowsTheHourglassWithNoUnitWindow)
{
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(unit->View(), nullptr);
    TypeCostCode(wizard);
    Choose(wizard->cbxIPConnectProfile, IndexOfNumber(wizard->cbxIPConnectProfile, 1));
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
    Choose(wizard->cbxIPAudioProfile, IndexOfNumber(wizard->cbxIPAudioProfile, 2));
    int waitSteps = 0;
    int hourglassSteps = 0;
    steps.AfterStep = [&] {
        ++waitSteps;
        const QCursor* cursor = QApplication::overrideCursor();
        hourglassSteps += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
    };
    wizard->btnSetAudioProfile->click();
    steps.AfterStep = nullptr;
    EXPECT_TRUE(Received(78));
    EXPECT_FALSE(unit->AudioChangePending);
    EXPECT_GE(hourglassSteps, TCassedoTallisar_Commit::SettleSteps) << waitSteps << " steps";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CnxWizardCalls, AnIPCallConnectsFromTheUnitsRepliesShowsTheCallAndDrops)
{
    // The level meters' LED pictures in the graphics folder.
    for (const auto& [file, colour] : {std::pair {"Level bar - green - 7x3.bmp", Qt::green},
             std::pair {"Level bar - red - 7x3.bmp", Qt::red}}) {
        QImage led(7, 3, QImage::Format_RGB32);
        led.fill(colour);
        ASSERT_TRUE(QDir().mkpath(GetGraphicsFolder()));
        ASSERT_TRUE(led.save(QDir(GetGraphicsFolder()).filePath(QString::fromLatin1(file))));
    }
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(wizard->CurrentPageName(), "Cost Code") << wizard->staHint->text().toStdString();
    // The codec in use, as the unit's codec record gave it.
    EXPECT_EQ(wizard->staCurCodec[1]->text(), "  128 kbs,7 kHz Stereo ");
    TypeCostCode(wizard);
    ASSERT_EQ(wizard->CurrentPageName(), "IP Profile") << wizard->staHint->text().toStdString();
    Choose(wizard->cbxIPConnectProfile, IndexOfNumber(wizard->cbxIPConnectProfile, 1));
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->staAudCodec[1]->text(), "  64 kbs,3.5 kHz Stereo ");
    Choose(wizard->cbxIPAudioProfile, IndexOfNumber(wizard->cbxIPAudioProfile, 2));
    // "Set this &Profile on the Unit" applies the chosen profile.
    ASSERT_TRUE(wizard->btnSetAudioProfile->isEnabled());
    wizard->btnSetAudioProfile->click();
    EXPECT_TRUE(ProcessUntil([&] { return Received(78); }, 10000));
    wizard->sbtEnter->click();
    wizard->sbtAutoDisNone->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Connect") << wizard->staHint->text().toStdString();
    // The preset's details.
    EXPECT_EQ(wizard->staIPCnRxLatency->text(), "120 ms ");
    EXPECT_EQ(wizard->staIPCnPort->text(), "5004");
    EXPECT_EQ(wizard->staIPCnQos->text(), "46");
    EXPECT_EQ(wizard->staIPCnRoutes->text(), "1");
    EXPECT_TRUE(wizard->imgIPFlags[0]->property("Enabled").toBool());
    EXPECT_FALSE(wizard->imgIPFlags[2]->property("Enabled").toBool());

    // Return presses the usable Connect button; the unit starts the stream
    // and its IP card record brings the wizard to its connected state.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(wizard, &enter);
    EXPECT_TRUE(ProcessUntil([&] { return Received(31); }, 10000));
    ASSERT_TRUE(ProcessUntil([&] { return wizard->IPMachine()->State == ipsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->CurrentPageName(), "Connected");
    EXPECT_TRUE(wizard->sbtIPDrop->isEnabled());
    EXPECT_FALSE(wizard->panIPRxStatus->isHidden());
    EXPECT_FALSE(wizard->panIPTxStatus->isHidden());
    EXPECT_FALSE(wizard->panVU->isHidden());
    EXPECT_EQ(wizard->cbxIPConnectProfile->currentText(), "1. Studio link");
    EXPECT_EQ(wizard->edtIPEdit->text(), "10.77.38.9");
    // The unit's status reports the streams healthy: both LEDs lit; and
    // its levels: the first bar full (its 15th LED the overload one), the
    // second empty.
    codec->Levels[0] = 0x0F;
    codec->Status();
    EXPECT_TRUE(ProcessUntil([&] {
        return wizard->ledIPRxStatus->TallyState() == tsOn && wizard->ledIPTxStatus->TallyState() == tsOn;
    }, 10000));
    ASSERT_TRUE(ProcessUntil([&] { return wizard->LevelShown[0] == 15; }, 10000));
    const QImage full = wizard->imgVU[0]->pixmap().toImage();
    EXPECT_EQ(full.pixelColor(4, 59), QColor(Qt::green)); // LED 1, its top at 58
    EXPECT_EQ(full.pixelColor(4, 3), QColor(Qt::red)); // LED 15, its top at 2
    const QImage empty = wizard->imgVU[1]->pixmap().toImage();
    EXPECT_EQ(empty.pixelColor(4, 59), QColor(0x00, 0x40, 0x80)); // the meter's background

    // The drop goes to the unit; its record of the stopped stream takes the
    // level meters away.
    wizard->sbtIPDrop->click();
    EXPECT_TRUE(ProcessUntil([&] { return Received(32); }, 10000));
    EXPECT_TRUE(ProcessUntil([&] { return wizard->panVU->isHidden(); }, 10000));
    EXPECT_NE(wizard->IPMachine()->State, ipsConnected);
    EXPECT_FALSE(wizard->sbtIPDrop->isEnabled());
}

TEST_F(CnxWizardCalls, AStoredTwoChannelSpeedDialAndAManualTwoChannelDialConnectAndDrop)
{
    TfrmQVSpeedConnect* wizard = OpenOnIsdnAtTheSpeedDial();
    ASSERT_NE(wizard, nullptr);

    // The stored speed dial: its profile needs two channels, so two rows
    // show its two numbers and both are dialled.
    Choose(wizard->cbxSpeedDialsSelection, IndexOfNumber(wizard->cbxSpeedDialsSelection, 4));
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtEnter));
    ASSERT_EQ(wizard->CurrentPageName(), "Audio Profile") << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->ChannelsRequired(), 2);
    EXPECT_EQ(wizard->labSDCnctLinesRqd->text(), "Channels Required = 2");
    EXPECT_EQ(wizard->cbxDialAudioProfile->currentText(), "3. Two channels");
    EXPECT_FALSE(wizard->DialEditOfChannel(2)->isHidden());
    EXPECT_TRUE(wizard->DialEditOfChannel(3)->isHidden());
    EXPECT_EQ(wizard->DialEditOfChannel(2)->text(), "0123457");
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtEnter));
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtAutoDisNone));
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Dial") << wizard->staHint->text().toStdString();
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtDialConnect));
    EXPECT_FALSE(wizard->staHint->text().startsWith("Cannot make a call")) << wizard->staHint->text().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return Received(26); }, 10000)) << wizard->staHint->text().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return wizard->DialMachine()->State == dcsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(codec->Dialled, (QList<QByteArray> { "0123456", "0123457" }));
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtDialDrop));
    ASSERT_TRUE(ProcessUntil([&] { return Received(27); }, 10000));
    EXPECT_TRUE(ProcessUntil([&] { return !unit->Status().IsdnCallUp; }, 10000));
    EXPECT_NE(wizard->DialMachine()->State, dcsConnected);
    WaitOutTheCountdown(wizard);
    if (HasFatalFailure())
        return;

    // A manual dial on the two-channel profile: two number pages, the numbers
    // stored in the manual-dial entry and both dialled.
    steps.Advance(10000);
    codec->Dialled.clear();
    fake->Requests.clear();
    ASSERT_EQ(wizard->CurrentPageName(), "Cost Code") << wizard->staHint->text().toStdString();
    TypeCostCode(wizard);
    ASSERT_EQ(wizard->CurrentPageName(), "Speed Dial") << wizard->staHint->text().toStdString();
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtManualDial));
    ASSERT_EQ(wizard->DialMachine()->State, dcsManualAudioProfile) << wizard->staHint->text().toStdString();
    Choose(wizard->cbxDialAudioProfile, IndexOfNumber(wizard->cbxDialAudioProfile, 2));
    EXPECT_EQ(wizard->ChannelsRequired(), 1);
    EXPECT_TRUE(wizard->DialEditOfChannel(2)->isHidden());
    Choose(wizard->cbxDialAudioProfile, IndexOfNumber(wizard->cbxDialAudioProfile, 3));
    EXPECT_EQ(wizard->ChannelsRequired(), 2);
    EXPECT_EQ(wizard->labSDCnctLinesRqd->text(), "Channels Required = 2");
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtEnter));
    ASSERT_EQ(wizard->DialMachine()->State, dcsDialNumber1) << wizard->staHint->text().toStdString();
    TypeDialNumber(wizard, 1, "0200100");
    ASSERT_EQ(wizard->DialMachine()->State, dcsDialNumber2) << wizard->staHint->text().toStdString();
    TypeDialNumber(wizard, 2, "0200101");
    ASSERT_TRUE(ProcessUntil([&] { return wizard->CurrentPageName() == "Call Duration"; }, 10000))
        << wizard->staHint->text().toStdString();
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtAutoDisNone));
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Dial") << wizard->staHint->text().toStdString();
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtDialConnect));
    ASSERT_TRUE(ProcessUntil([&] { return wizard->DialMachine()->State == dcsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(codec->Dialled, (QList<QByteArray> { "0200100", "0200101" }));
    ASSERT_TRUE(PressWhenEnabled(wizard->sbtDialDrop));
    ASSERT_TRUE(ProcessUntil([&] { return Received(27); }, 10000));
    EXPECT_TRUE(ProcessUntil([&] { return !unit->Status().IsdnCallUp; }, 10000));
}

// The speed dial the wizard asks the unit for when it opens on it (one
// the program has not read yet) fills the dial rows when it arrives; a
// line the unit reports in use lights red.
TEST_F(CnxWizardCalls, ASpeedDialArrivingLaterFillsTheWizardAndAnInUseLineLightsRed)
{
    codec->Model.SpeedDialAt(5)->Number = 5;
    codec->Model.SpeedDialAt(5)->Name = "Later";
    codec->Model.SpeedDialAt(5)->AudioProfile = 3;
    codec->Model.SpeedDialAt(5)->DialNumbers = codec->Model.GetSpeedDial(4)->DialNumbers;
    codec->Model.SpeedDialAt(5)->DialNumbers[1] = "0999888";
    TfrmQVSpeedConnect* wizard = OpenOnIsdnAtTheSpeedDial(5);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(ProcessUntil([&] { return wizard->DialEditOfChannel(2)->text() == "0999888"; }, 10000));
    EXPECT_EQ(wizard->ChannelsRequired(), 2);
    EXPECT_EQ(wizard->cbxDialAudioProfile->currentText(), "3. Two channels");

    // The channel states, asked for by the level poll with only the wizard
    // open: line B1 in use (its status byte's low nibble).
    ASSERT_FALSE(unit->Viewing());
    codec->LineStatus = QByteArray("\x21\x10\0\0\0\0\0\0", 8);
    fake->Requests.clear();
    fake->Unrecorded.erase(24);
    codec->Status();
    EXPECT_TRUE(ProcessUntil([&] { return Received(24); }, 10000));
    EXPECT_TRUE(ProcessUntil([&] { return wizard->ledB[0]->TallyState() == tsOn; }, 10000));
    EXPECT_EQ(wizard->ledB[0]->LedColor(), QColor(255, 0, 0));
    EXPECT_EQ(wizard->ledB[1]->TallyState(), tsOff); // a high nibble only: not in use
}

// An IP wizard on a Cassedo fetches the manual-dial speed dial when it
// opens; its arrival fills the wizard's ISDN side, but the unit's stored
// speed-dial choice is not written: no MCU record goes out.
TEST_F(CnxWizardCalls, TheSpeedDialFetchedAtOpeningLeavesTheUnitsSpeedDialChoiceAlone)
{
    const int manual = codec->Model.MaxSpeedDials() - 1;
    TISDN_SpeedDial& dial = *codec->Model.SpeedDialAt(manual);
    dial.Number = manual;
    dial.Name = "Manual Dial";
    dial.AudioProfile = 3;
    dial.DialNumbers[0] = "0555123";
    TCassedoTallisar_MCU_Configuration mcu = *codec->Model.McuConfiguration();
    mcu.SpeedDialChoice = 4; // also the choice of its ISDN backup
    codec->Model.StoreReceivedMcuConfiguration(mcu);
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(wizard->ConnectionType(), 2);
    // The speed dial arrives and is passed to the wizard ...
    ASSERT_TRUE(ProcessUntil([&] { return unit->GetSpeedDial(manual)->DialNumbers[0] == "0555123"; }, 10000));
    ASSERT_TRUE(ProcessUntil([&] { return unit->ReceivedSpeedDial < 0; }, 10000));
    QCoreApplication::processEvents();
    // ... and the unit's records, as it stores what it is sent, keep the choice.
    EXPECT_EQ(unit->Calls().CallSpeedDial, -1);
    EXPECT_EQ(codec->Model.McuConfiguration()->SpeedDialChoice, 4);
    EXPECT_EQ(unit->McuConfiguration()->SpeedDialChoice, 4);
    EXPECT_EQ(wizard->CurrentPageName(), "Cost Code");
}

// A manual dial on an audio profile without a rate: all eight number rows
// show, the keypad types the first number and Enter takes it; the dial
// needs that one number and reaches the unit (asking for every shown row
// would leave such a dial impossible: the number walk asks for one).
TEST_F(CnxWizardCalls, AManualDialOnAProfileWithoutARateTakesTheFirstNumberAndDials)
{
    TAudioProfile& unset = *codec->Model.AudioProfileAt(5);
    unset.Name = "Rate not set";
    unset.Algorithm = 16; // its rate byte names no rate of this algorithm
    unset.Rate = 0;
    TfrmQVSpeedConnect* wizard = OpenOnIsdnAtTheSpeedDial();
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(unit->GetAudioProfile(5)->Rate, 0);
    fake->Requests.clear();
    wizard->sbtManualDial->click();
    ASSERT_EQ(wizard->DialMachine()->State, dcsManualAudioProfile) << wizard->staHint->text().toStdString();
    Choose(wizard->cbxDialAudioProfile, IndexOfNumber(wizard->cbxDialAudioProfile, 5));
    EXPECT_EQ(wizard->ChannelsRequired(), 0);
    EXPECT_EQ(wizard->labSDCnctLinesRqd->text(), "Channels Required = 0");
    steps.Advance(10000); // the audio-change guard of the opening has run out
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->DialMachine()->State, dcsDialNumber1) << wizard->staHint->text().toStdString();
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_FALSE(wizard->DialEditOfChannel(channel)->isHidden()) << channel;
    EXPECT_EQ(wizard->focusWidget(), wizard->DialEditOfChannel(1));
    TypeDialNumber(wizard, 1, "0200100");
    ASSERT_TRUE(ProcessUntil([&] { return wizard->CurrentPageName() == "Call Duration"; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(wizard->DialEditOfChannel(1)->text(), "0200100");
    wizard->sbtAutoDisNone->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Dial") << wizard->staHint->text().toStdString();
    wizard->sbtDialConnect->click();
    EXPECT_FALSE(wizard->staHint->text().startsWith("Cannot make a call")) << wizard->staHint->text().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return wizard->DialMachine()->State == dcsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(codec->Dialled, (QList<QByteArray> { "0200100" }));
    // The offer to keep the destination holds the number dialled.
    ASSERT_TRUE(ProcessUntil([&] { return wizard->AddDialog()->isVisible(); }, 10000));
    EXPECT_EQ(wizard->AddDialog()->windowTitle(), "Add a new Speed Dial for Lookup...");
    ASSERT_NE(wizard->LookUpObj, nullptr);
    EXPECT_EQ(wizard->LookUpObj->Entry.Dial(1).trimmed(), "0200100");
    EXPECT_TRUE(wizard->LookUpObj->Entry.Dial(2).trimmed().isEmpty());
}

// The unit answers an MCU read only after the program's next write of the
// record, the manual entry's choice (149), arrived: the answer holds the
// choice before it (speed dial 4). That answer is not taken and the record
// is read again: the wizard keeps the typed entry, the dial dials it and
// the unit keeps the choice written. The unit answers the reads after the
// write only once the held answer has been taken in, so that no fresh
// record can hide a stale one taken.
TEST_F(CnxWizardCalls, AnMcuRecordReadBeforeTheManualEntryIsWrittenAndAnsweredAfterIsNotTaken)
{
    TfrmQVSpeedConnect* wizard = ManualDialAtTheFirstNumber();
    ASSERT_NE(wizard, nullptr);
    const int manualEntry = unit->MaxSpeedDials() - 1;

    codec->HoldNextMcuAnswer = true;
    const int answers = codec->McuAnswers;
    unit->RequestSlotConfiguration(TCassedoTallisar::McuSlot);
    ASSERT_TRUE(ProcessUntil([&] { return codec->McuAnswerHeld; }, 10000));
    EXPECT_EQ(codec->Model.McuConfiguration()->SpeedDialChoice, 4);
    // The operator types the number a while after the wizard's last write
    // of the record (the manual dial's audio profile): the manual entry's
    // write is a change of its own, which asks for the record again behind
    // it. Writes closer together count as one change, read again at the
    // unit's first answer WritesApartMs after the last of them; on this
    // test's clock only the program's waits move time on, so that answer
    // would come after the unit's status polls' real-time ticks, or not.
    steps.Advance(TRecordReadStamps::WritesApartMs);
    TypeDialNumber(wizard, 1, "0200100");
    ASSERT_TRUE(ProcessUntil([&] { return wizard->CurrentPageName() == "Call Duration"; }, 10000))
        << wizard->staHint->text().toStdString();
    // The write went out and the held answer followed it.
    ASSERT_TRUE(ProcessUntil([&] { return codec->HeldMcuAnswer.isEmpty(); }, 10000));
    EXPECT_EQ(codec->Model.McuConfiguration()->SpeedDialChoice, manualEntry);
    AwaitTheUnitsFramesSoFar();
    if (HasFatalFailure())
        return;
    // The program still holds the choice it wrote.
    EXPECT_EQ(unit->ReceivedMcuConfiguration()->SpeedDialChoice, manualEntry);
    EXPECT_EQ(unit->McuConfiguration()->SpeedDialChoice, manualEntry);
    EXPECT_EQ(wizard->SpeedDialText(), QByteArray::number(manualEntry));
    // The record is read again, and that answer holds the choice written.
    EXPECT_TRUE(ProcessUntil([&] { return codec->McuAnswers >= answers + 2; }, 3000)) << "the record is read again";
    codec->LetMcuAnswersGo();
    EXPECT_TRUE(ProcessUntil([&] { return unit->ReceivedMcuConfiguration()->SpeedDialChoice == manualEntry; }, 3000));

    EXPECT_EQ(wizard->SpeedDialText(), QByteArray::number(manualEntry));
    EXPECT_EQ(wizard->DialEditOfChannel(1)->text(), "0200100");
    wizard->sbtAutoDisNone->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Dial") << wizard->staHint->text().toStdString();
    wizard->sbtDialConnect->click();
    ASSERT_TRUE(ProcessUntil([&] { return wizard->DialMachine()->State == dcsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(codec->Dialled, (QList<QByteArray> { "0200100" }));
    EXPECT_EQ(codec->Model.McuConfiguration()->SpeedDialChoice, manualEntry);
    EXPECT_EQ(codec->Model.McuConfiguration()->PrimarySelection, manualEntry);
}

// While the operator types a manual dial, the unit still names speed dial 4
// as its choice (the manual entry's choice goes to the unit when the numbers
// are done); speed dial 4 arriving then refreshes the ISDN display, which
// leaves the manual entry shown: the dial is offered for the directory.
TEST_F(CnxWizardCalls, ASpeedDialArrivingWhileAManualDialIsTypedLeavesTheManualEntryShown)
{
    TfrmQVSpeedConnect* wizard = ManualDialAtTheFirstNumber();
    ASSERT_NE(wizard, nullptr);
    const int manualEntry = unit->MaxSpeedDials() - 1;
    ASSERT_EQ(wizard->SpeedDialText(), QByteArray::number(manualEntry));
    ASSERT_EQ(unit->Calls().CallSpeedDial, 4);

    // The unit's speed dial 4, renamed at the unit, as it answers a fetch.
    codec->Model.SpeedDialAt(4)->Name = "Van two";
    QByteArray record;
    ASSERT_TRUE(codec->Model.Messages().BuildSpeedDialRecord(4, record));
    fake->Send(SizedFrame(23, QByteArray(1, char(4)) + record));
    ASSERT_TRUE(ProcessUntil([&] { return unit->GetSpeedDial(4)->Name == "Van two"; }, 10000));
    unit->FastPoll(); // the arrival is shown
    EXPECT_EQ(unit->ReceivedSpeedDial, -1);
    EXPECT_EQ(wizard->SpeedDialText(), QByteArray::number(manualEntry));
    EXPECT_FALSE(wizard->cbxSpeedDialsSelection->currentText().contains("Van two"));

    TypeDialNumber(wizard, 1, "0200100");
    ASSERT_TRUE(ProcessUntil([&] { return wizard->CurrentPageName() == "Call Duration"; }, 10000))
        << wizard->staHint->text().toStdString();
    wizard->sbtAutoDisNone->click();
    wizard->sbtDialConnect->click();
    ASSERT_TRUE(ProcessUntil([&] { return wizard->DialMachine()->State == dcsConnected; }, 10000))
        << wizard->staHint->text().toStdString();
    EXPECT_EQ(codec->Dialled, (QList<QByteArray> { "0200100" }));
    EXPECT_TRUE(ProcessUntil([&] { return wizard->AddDialog()->isVisible(); }, 3000)) << "the dial is offered";
}

// The profile the unit's MCU record names as running is read outside a
// status wait; its new name reaches the wizard's IP and ISDN lists. The
// opening's own status step and its refill are over first (no status
// request counting down, no wait), so only the profile's reply can refill.
TEST_F(CnxWizardCalls, AProfileReadOutsideTheStatusWaitReachesTheWizardsLists)
{
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(ProcessUntil([&] {
        return unit->UnitStatusCountdown == 0 && unit->WaitingCountdown == 0 && !unit->WaitingForStatus
            && wizard->pnlWaitingForStatus->isHidden();
    }, 20000));
    codec->Model.AudioProfileAt(5)->Name = "Renamed at the unit";
    TCassedoTallisar_MCU_Configuration mcu = *codec->Model.McuConfiguration();
    mcu.AudioProfile = 5;
    codec->Model.StoreReceivedMcuConfiguration(mcu);
    codec->SendSlot(TCassedoTallisar::McuSlot);
    const QString renamed = QStringLiteral("5. Renamed at the unit");
    EXPECT_TRUE(ProcessUntil([&] {
        return wizard->cbxIPAudioProfile->findText(renamed) >= 0 && wizard->cbxDialAudioProfile->findText(renamed) >= 0;
    }, 10000));
    EXPECT_FALSE(unit->WaitingForStatus);
    EXPECT_EQ(unit->WaitingCountdown, 0);
}

// While the unit's status is awaited after the front panel was released,
// the whole wizard, its close button included, is disabled under the
// hourglass.
TEST_F(CnxWizardCalls, WhileTheUnitsStatusIsAwaitedTheWholeWizardIsDisabled)
{
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(AwaitStatusAfterTheFrontPanel(wizard));
    EXPECT_FALSE(wizard->isEnabled());
    EXPECT_FALSE(wizard->sbtClose->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wizard->sbtClose->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Wizard(), wizard); // still open
    // The unit's audio profiles answer the status request: the wait ends.
    ASSERT_TRUE(ProcessUntil([&] { return wizard->pnlWaitingForStatus->isHidden(); }, 20000));
    EXPECT_TRUE(wizard->isEnabled());
    EXPECT_TRUE(wizard->sbtClose->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A unit deleted while its status is awaited closes its wizard, and the
// wizard's hourglass goes with it.
TEST_F(CnxWizardCalls, AUnitDeletedDuringTheStatusWaitTakesTheWizardsHourglassAlong)
{
    TfrmQVSpeedConnect* wizard = OpenOnTheReadUnit();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(AwaitStatusAfterTheFrontPanel(wizard));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    form->UnitFactory()->DeleteUnit(unit);
    unit = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A wizard opened while the unit runs a call starts connected, and its
// front-panel notice and frame-sync note follow the unit's status.
TEST_F(CnxWizardCalls, AWizardOpenedOnARunningCallStartsConnectedAndShowsTheFrontPanelNotice)
{
    ReadTheUnit();
    if (HasFatalFailure())
        return;
    codec->Card.ReceiveEnabled = 1;
    codec->Card.TxRoutes = codec->Model.GetIPProfile(1)->TxRoutes;
    codec->SendSlot(TCassedoTallisar::IPCardSlot);
    ASSERT_TRUE(ProcessUntil([&] { return unit->IPCardConfiguration()->ReceiveEnabled == 1; }, 10000));
    Trigger();
    TfrmQVSpeedConnect* wizard = Wizard();
    ASSERT_NE(wizard, nullptr) << form->Messages.join("|").toStdString();
    EXPECT_EQ(wizard->IPMachine()->State, ipsConnected) << wizard->staHint->text().toStdString();
    EXPECT_TRUE(wizard->sbtIPDrop->isEnabled());

    // The front panel in use, then free again, as the unit's status says.
    codec->FrontPanel = 1;
    codec->Status();
    EXPECT_TRUE(ProcessUntil([&] { return !wizard->pnlFrontPanelBusy->isHidden(); }, 10000));
    EXPECT_TRUE(static_cast<QLabel*>(wizard->pnlFrontPanelBusy)
                    ->text()
                    .startsWith("The Unit Is being configured locally from the Front Panel"));
    codec->FrontPanel = 0;
    codec->SyncFlags = 1;
    codec->Status();
    EXPECT_TRUE(ProcessUntil([&] { return wizard->pnlFrontPanelBusy->isHidden(); }, 10000));
    EXPECT_FALSE(wizard->labFrameSyncLost->isHidden());
    codec->SyncFlags = 0;
    codec->Status();
    EXPECT_TRUE(ProcessUntil([&] { return wizard->labFrameSyncLost->isHidden(); }, 10000));
}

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
    Choose(wizard->cbxIPConnectProfile, IndexOfNumber(wizard->cbxIPConnectProfile, 1));
    wizard->sbtEnter->click();
    Choose(wizard->cbxIPAudioProfile, IndexOfNumber(wizard->cbxIPAudioProfile, 2));
    wizard->sbtEnter->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Call Duration") << wizard->staHint->text().toStdString();
    wizard->sbtAutoDis35->click();
    ASSERT_EQ(wizard->CurrentPageName(), "Ready to Connect") << wizard->staHint->text().toStdString();
    AwaitTheMcuRecordAsWritten();
    wizard->sbtIpConnect->click();
    ASSERT_EQ(wizard->IPMachine()->State, ipsConnecting) << wizard->staHint->text().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return Received(31); }, 10000)); // the connect reached the unit

    // The unit reports the stream running: the wizard shows the call.
    TIPProfile profile = *unit->GetIPProfile(1);
    unit->Notify().NotifyIPStatus(profile, 1, true, true);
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
    EXPECT_TRUE(ProcessUntil([&] { return Received(32); }, 10000)) << [&] {
        std::string types;
        for (const QByteArray& frame : fake->Requests)
            types += std::to_string(frame.size() > 5 ? quint8(frame[5]) : -1) + " ";
        return types;
    }();
}

} // namespace
