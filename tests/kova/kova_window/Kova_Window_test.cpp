// The Kova window on an emulated rack: opening, tile routing, the front
// panel following the status replies, the edit/apply buttons, read-only
// users and the remote lock-out, the window's countdowns, the FTP progress
// text and the performance save.
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Area.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_MCU_Status_Page.h"
#include "kova_window/Kova_Window.h"
#include "ui/pictures/Program_Pictures.h"
#include "ui/widgets/Status_Indicators.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using P = TKova_Status_Panel;

// Draws the program's pictures into the data folder's graphics folder.
bool RenderPictures()
{
    // Callers make their TempProgramFolders first. Dropping the cached path here makes the
    // pictures go to that folder instead of one looked up earlier.
    ResetDataFolderCache();
    return DrawMissingPictures().Failed.isEmpty();
}

// The panel pictures are loaded once per program, as in the running program
// (here: when this folder's tests run).
class PanelPictures : public ::testing::Environment {
public:
    // A global environment belongs to the whole test program, so the area check keeps runs of
    // other folders' tests from drawing and loading pictures they do not need.
    void SetUp() override
    {
        if (!TestAreaRuns(__FILE__))
            return;
        // The folder lasts until SetUp returns. The bitmaps stay in memory after that, so later
        // tests need no files to draw the panel.
        TempProgramFolders folders;
        ASSERT_TRUE(RenderPictures());
        // The result is the number of pictures that failed to load, so 0 means the set is
        // complete.
        ASSERT_EQ(TRenderImage::LoadPanelBitmaps(), 0);
    }
};
// The initializer runs before main, early enough for googletest to call SetUp ahead of the first
// test. Googletest takes ownership of the object and deletes it, so nothing here may do so.
const auto* const pictures = ::testing::AddGlobalTestEnvironment(new PanelPictures);

TEST(KovaPanelPictures, AMissingPictureIsNamedAndTheOthersStillLoad)
{
    TempProgramFolders folders;
    ASSERT_TRUE(RenderPictures());
    // The file is removed after the drawing and before the load. Calling RenderPictures in between
    // would put it back.
    ASSERT_TRUE(QFile::remove(folders.DataFolder() + "Graphics/Green LED.bmp"));
    EXPECT_EQ(TRenderImage::LoadPanelBitmaps(), 1);
    EXPECT_TRUE(Console().Lines().last().contains("\"Green LED.bmp\""));
    // A failed load leaves this picture null instead of keeping the bitmap loaded earlier for the
    // whole program.
    EXPECT_TRUE(TRenderImage::PanelPicture(kpGreenLed).isNull());
    for (int picture : {int(kpEmpty), int(kpRedLed), int(kpCardUnavailable)})
        EXPECT_FALSE(TRenderImage::PanelPicture(picture).isNull()) << picture;
    // The bitmaps are shared by every test in the program. Drawing the missing file and loading
    // again restores the full set, or later tests would run without the green lamp.
    ASSERT_TRUE(RenderPictures());
    EXPECT_EQ(TRenderImage::LoadPanelBitmaps(), 0);
}

// A rack of the tree with its window open for a signed-in user.
class KovaWindowTest : public ::testing::Test {
protected:
    // The user level has to reach the session before SetUp opens the window. The read-only fixture
    // below passes its own level through here.
    explicit KovaWindowTest(TUser_Type user = utNormal) : session(user) { }
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("127.0.0.31");
        unit->SetShortDescription("Studio 4");
        // Entry slot - 1 holds the card type of that slot, and the types decide which panels the
        // tests expect: slot 2 has type 11 and shows Aux10Ch, slot 3 has type 19 and shows Aux5Ch,
        // slot 8 has type 7 and shows E1T1. Changing an entry breaks the tables and clicks below.
        const int cards[8] = {1, 11, 19, 23, 26, 3, 9, 7};
        for (int slot = 1; slot <= 8; ++slot)
            unit->SetEmulatedCardType(slot, cards[slot - 1]);
        // The replies are fed before the window is built, so it opens on a rack whose cards are
        // already known.
        FeedEmulatedRack(*unit);
        form = new TKova_Form(*unit, host);
        // Message boxes are recorded instead of shown, so no modal box can block a test. Each
        // question is answered Yes, which the commit test relies on.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Yes;
        };
        form->show();
        form->Open();
    }
    // The window goes before the session and host it was built with, since fixture members are
    // destroyed after TearDown. If SetUp stopped early, the pointer is still null and the delete
    // does nothing.
    void TearDown() override { delete form; }

    void ClickTile(int slot)
    {
        // Slot 8 is clicked through its transport tile, the others through the ordinary tile. The
        // click lands midway across the tile, at height 100 of the panel's 247.
        const TKova_Panel_Rect r = slot == 8 ? TKova_Front_Panel::TransportTileRect(8) : TKova_Front_Panel::TileRect(slot);
        const QPointF at((r.Left + r.Right) / 2, 100);
        QMouseEvent press(QEvent::MouseButtonPress, at, form->FrontPanel()->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the press before it returns, so a test can check the selection on its
        // next line.
        QApplication::sendEvent(form->FrontPanel(), &press);
    }
    // A status reply of the emulated card set, changed by Edit.
    void Status(const std::function<void(StatusReply&)>& edit) { FeedStatusOfEmulatedCards(*unit, edit); }
    P Shown() const
    {
        // MCU is just a starting value. If no panel is visible the expectation fails, so this
        // value cannot pass unnoticed as a real answer.
        P panel = P::MCU;
        EXPECT_TRUE(form->VisiblePanel(panel));
        return panel;
    }
    // Runs a timer's handler for as many ticks as the timer keeps running.
    static int Run(QTimer& timer, const std::function<void()>& tick, int limit = 100)
    {
        int ticks = 0;
        // The handler is called directly, so no real time passes, and it must stop the timer
        // itself to end the loop. The limit keeps a timer that never stops from hanging the test;
        // the caller then sees the limit as the count.
        while (timer.isActive() && ticks < limit) {
            tick();
            ++ticks;
        }
        return ticks;
    }

    // Members are destroyed in reverse order, so the temporary folders outlast the session that
    // works in them. Keep this one first.
    TempProgramFolders folders;
    TestSession session;
    TUnit_Window_Host host;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    QStringList boxes;
};

TEST_F(KovaWindowTest, OpensOnTheControlCardAndShowsThePanelOfEachSelectedCard)
{
    EXPECT_EQ(unit->View(), form);
    EXPECT_EQ(Shown(), P::MCU);
    EXPECT_EQ(form->PageControl(P::MCU)->currentWidget(), form->StatusPage(P::MCU));
    EXPECT_EQ(form->FrontPanel()->GetSelectedSlot(), 9);
    // The button test derives its positions from this rectangle: top 365 and height 247.
    EXPECT_EQ(form->FrontPanel()->geometry(), QRect(63, 365, 900, 247));

    const struct {
        int Slot;
        P Panel;
        const char* Name;
    } rows[] = {
        {1, P::Codec, "Audio_Codec_Panel"}, {2, P::Aux10Ch, "AuxData_Panel"}, {3, P::Aux5Ch, "AuxData5Ch_Panel"},
        {4, P::Voice, "Voice_Card_Panel"}, {5, P::JPEG2000, "JPeg2000_Panel"}, {6, P::Codec, "Audio_Codec_Panel"},
        {7, P::IPTransport, "IP_Panel"}, {8, P::E1T1, "E1T1_Panel"}, {9, P::MCU, "MCU_Panel"},
    };
    for (const auto& row : rows) {
        // Each selection starts from another page of the panel's control.
        form->PageControl(row.Panel)->setCurrentIndex(form->PageControl(row.Panel)->count() - 1);
        ClickTile(row.Slot);
        EXPECT_EQ(form->FrontPanel()->GetSelectedSlot(), row.Slot);
        EXPECT_EQ(Shown(), row.Panel) << row.Slot;
        EXPECT_EQ(form->Panel(row.Panel)->objectName(), row.Name);
        EXPECT_EQ(form->PageControl(row.Panel)->currentWidget(), form->StatusPage(row.Panel)) << row.Slot;
        // The E1T1 and IP panels start further left than the others, at 22 instead of 64; the top
        // is 24 for each.
        const int left = row.Panel == P::E1T1 || row.Panel == P::IPTransport ? 22 : 64;
        EXPECT_EQ(form->Panel(row.Panel)->geometry().topLeft(), QPoint(left, 24));
    }
}

TEST_F(KovaWindowTest, EveryCardPanelButTheControlAndIPCardsCarriesItsReprogramButton)
{
    const struct {
        P Panel;
        const char* Tab;
        const char* Button;
    } rows[] = {
        {P::Codec, "tsCodec_FirmwareUpdate", "bbtCodecReprogram"},
        {P::Aux10Ch, "tshAuxDataFirmwareUpdate", "bbtAuxDataReprogram"},
        {P::Aux5Ch, "tshAuxData5ChFirmwareUpdate", "bbtAuxData5ChReprogram"},
        {P::E1T1, "E1T1_FirmwareUpdate_TabSheet", "bbtE1T1ReProgramCard"},
        {P::Voice, "Voice_Card_FirmwareUpdate_TabSheet", "btnReprogramVoiceCard"},
        {P::JPEG2000, "JPeg2000_FirmwareUpdate_TabSheet", "btnReprogramJPeg2000"},
    };
    for (const auto& row : rows) {
        TKovaCardFirmwarePage* page = form->FirmwarePage(row.Panel);
        ASSERT_NE(page, nullptr) << row.Tab;
        EXPECT_EQ(page->objectName(), row.Tab);
        EXPECT_EQ(page->ReprogramButton()->objectName(), row.Button);
        // indexOf gives -1 for a page that is not in the control and 0 for the first tab, so this
        // proves both that the page is there and that it does not come first.
        EXPECT_GT(form->PageControl(row.Panel)->indexOf(page), 0);
    }
    // These two panels have no firmware page, so code that asks for one must be ready for null.
    EXPECT_EQ(form->FirmwarePage(P::MCU), nullptr);
    EXPECT_EQ(form->FirmwarePage(P::IPTransport), nullptr);
    EXPECT_NE(form->FirmwarePage(P::Codec)->ForceButton(), nullptr);
}

TEST_F(KovaWindowTest, ARemovedCardSelectsTheControlCardAndItsEmptySlotChangesNothing)
{
    ClickTile(8);
    EXPECT_EQ(Shown(), P::E1T1);
    // A record with zeros after the slot number reports slot 8 as empty. The selection must then
    // fall back to slot 9, because the card it pointed at is gone.
    Status([](StatusReply& reply) { reply.Records[8] = WireRecord(8, 0, 0); });
    unit->FastPoll();
    EXPECT_FALSE(unit->Model().HasConfiguration(8));
    EXPECT_EQ(form->FrontPanel()->GetSelectedSlot(), 9);
    EXPECT_EQ(Shown(), P::MCU);
    // Slot 1 is chosen first so that an ignored click can be told from another fallback to the
    // control card, which would show slot 9.
    ClickTile(1);
    ClickTile(8);
    EXPECT_EQ(Shown(), P::Codec);
    EXPECT_EQ(form->FrontPanel()->GetSelectedSlot(), 1);
}

TEST_F(KovaWindowTest, TheFrontPanelAndTheStatusPageFollowTheStatusReplies)
{
    // The control card's status page shows the rack flags of each reply.
    auto lamp = [&](const char* name) {
        return form->ControlCardStatusPage()->findChild<TStatusIndicator*>(QLatin1String(name))->Status();
    };
    Status([](StatusReply& reply) { reply.Byte(9, 4) = 0x04; }); // critical
    EXPECT_EQ(lamp("MCU_Critical_Alarm_Status"), siRed);
    // An unedited reply carries no critical flag, so the lamp must go back to green: it follows
    // the latest reply and does not latch.
    FeedEmulatedStatus(*unit);
    EXPECT_EQ(lamp("MCU_Critical_Alarm_Status"), siGreen);

    // An alarm reported for slot 6 latches its tile and lights the control
    // card's red lamp in the picture the window shows.
    Status([](StatusReply& reply) { reply.Byte(6, 4) = 0x01; });
    EXPECT_TRUE(form->FrontPanel()->Panel().Latched(6));
    // The frame is drawn on request here, since the test does not wait for a repaint.
    form->FrontPanel()->RenderFrame();
    const QImage& frame = form->FrontPanel()->Frame();
    const QImage red = TRenderImage::PanelPicture(kpRedLed);
    ASSERT_FALSE(red.isNull());
    // The lamp's picture starts at (217, 113) in the frame, so its own pixel (6, 6) is found at
    // (223, 119).
    EXPECT_EQ(frame.pixel(207 + 10 + 6, 113 + 6), red.pixel(6, 6));
}

TEST_F(KovaWindowTest, AnEditPutsOneButtonPairOverTheTileAndRevertRemovesIt)
{
    ClickTile(8);
    TKova_E1T1_Configuration e1;
    ASSERT_TRUE(unit->Model().GetSelectedE1T1Configuration(e1));
    // A fill never counts as an edit.
    unit->Model().Configuration_Loading = true;
    unit->Model().SetSelectedE1T1Configuration(e1);
    // The flag must be cleared before the real edit below, which would otherwise pass for a fill
    // and bring up no buttons.
    unit->Model().Configuration_Loading = false;
    EXPECT_EQ(form->FrontPanel()->SlotButton(8, true), nullptr);
    EXPECT_FALSE(unit->Modified());

    e1.Code43 = 1;
    unit->Model().SetSelectedE1T1Configuration(e1);
    // The same edit is made twice on purpose: the second must reuse the pair already there, which
    // the count of 2 below confirms.
    unit->Model().SetSelectedE1T1Configuration(e1);
    TRenderImage_Button* configure = form->FrontPanel()->SlotButton(8, true);
    TRenderImage_Button* revert = form->FrontPanel()->SlotButton(8, false);
    ASSERT_NE(configure, nullptr);
    ASSERT_NE(revert, nullptr);
    // Configure sits directly above the panel, at 365 - 18 = 347, and revert directly below it, at
    // 365 + 247 = 612. Both share the tile's left edge and width.
    EXPECT_EQ(configure->geometry(), QRect(328, 365 - 18, 58, 18));
    EXPECT_EQ(revert->geometry(), QRect(328, 365 + 247, 58, 18));
    EXPECT_EQ(form->findChildren<TRenderImage_Button*>().size(), 2);
    EXPECT_TRUE(unit->Modified());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), revert->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(revert, &press);
    // The buttons may outlive the press that dismisses them, so events are pumped until none is
    // left.
    ASSERT_TRUE(ProcessUntil([&] { return form->findChildren<TRenderImage_Button*>().isEmpty(); }));
    EXPECT_EQ(unit->Model().GetE1T1Configuration(8)->Code43, 1); // until the rack answers
}

TEST_F(KovaWindowTest, ARemoteLockShowsOneMessagePerDetectionAndRefusesEdits)
{
    unit->SetLockedByMachine("STUDIO-PC");
    unit->SetLockedByUser("anna");
    unit->RemoteLockDetected();
    // The second detection comes before the timer has ticked. Both share one pending message, and
    // the handler stops its timer after a single tick.
    unit->RemoteLockDetected();
    EXPECT_EQ(Run(form->tmrUnitLockOut, [&] { form->tmrUnitLockOutTimer(); }), 1);
    EXPECT_EQ(boxes, QStringList({"STUDIO-PC\\anna is configuring this unit. You will not be able to modify any "
                                  "settings."}));
    // Without a machine name the general wording is used, even though the user name is still set.
    unit->SetLockedByMachine("");
    unit->RemoteLockDetected();
    Run(form->tmrUnitLockOut, [&] { form->tmrUnitLockOutTimer(); });
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "Another user is configuring this unit. You will not be able to modify any settings.");

    // The window's controls go and stay disabled, and the unit refuses the edit.
    EXPECT_TRUE(form->ReadOnlyTimer.isActive());
    // The button is enabled by hand to show that each tick of the read-only timer disables it
    // again, whatever switched it on.
    form->Refresh_PM_DS1E_Button->setEnabled(true);
    form->ReadOnlyTimerTimer();
    EXPECT_FALSE(form->Refresh_PM_DS1E_Button->isEnabled());
    ClickTile(1);
    TKova_Codec_Configuration codec;
    ASSERT_TRUE(unit->Model().GetSelectedCodecConfiguration(codec));
    codec.Algorithm = 7;
    unit->Model().SetSelectedCodecConfiguration(codec);
    // The refused edit leaves the model's value alone and brings up no button pair, so nothing is
    // left to apply.
    EXPECT_NE(unit->Model().GetCodecConfiguration(1)->Algorithm, 7);
    EXPECT_EQ(form->FrontPanel()->SlotButton(1, true), nullptr);
}

TEST_F(KovaWindowTest, RefreshAndClearCountDownOnTheirButtons)
{
    QStringList captions;
    form->Refresh_PM_DS1E_ButtonClick();
    EXPECT_FALSE(form->Clear_PM_DS1E_Button->isEnabled());
    Run(form->RefreshTimer, [&] {
        form->RefreshTimerTimer();
        captions.append(form->Refresh_PM_DS1E_Button->text());
    });
    // Tick n, counted from 0, shows 20 - n: index 0 reads 20 and index 18 reads 2. The twentieth
    // tick restores the plain caption and stops the timer, so a 1 is never shown.
    ASSERT_EQ(captions.size(), 20);
    EXPECT_EQ(captions.first(), "Refresh (20) ");
    EXPECT_EQ(captions[18], "Refresh (2) ");
    EXPECT_EQ(captions.last(), "Refresh");
    EXPECT_TRUE(form->Refresh_PM_DS1E_Button->isEnabled());
    EXPECT_TRUE(form->Clear_PM_DS1E_Button->isEnabled());

    captions.clear();
    form->Clear_PM_DS1E_ButtonClick();
    Run(form->ClearTimer, [&] {
        form->ClearTimerTimer();
        captions.append(form->Clear_PM_DS1E_Button->text());
    });
    EXPECT_EQ(captions.first(), "Clearing (20) ");
    EXPECT_EQ(captions.last(), "Clear");
    // A clear is followed by a whole refresh countdown.
    EXPECT_TRUE(form->RefreshTimer.isActive());
    EXPECT_EQ(Run(form->RefreshTimer, [&] { form->RefreshTimerTimer(); }), 20);
}

TEST_F(KovaWindowTest, TheFtpProgressTextIsNotReenteredWhileItPumps)
{
    int depth = 0, deepest = 0, calls = 0;
    std::function<void()> progress = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // Calls 1 to 4 each queue the next one before reporting progress, so an event is already
        // waiting when IdFTPWork pumps. The fifth queues nothing, which ends the chain at 500
        // bytes.
        if (++calls < 5)
            QTimer::singleShot(0, form, progress);
        form->IdFTPWork(calls * 100);
        --depth;
    };
    progress();
    // The queued calls use this test's local variables by reference, so all five must have run
    // before it returns.
    ProcessUntil([&] { return calls >= 5; });
    EXPECT_EQ(deepest, 2); // a progress event inside the pump, none inside that
    EXPECT_EQ(form->Upload_Progress_Label->text(), "Uploaded 500 Bytes");
    EXPECT_EQ(form->IP_Upload_Progress_Label->text(), "Uploaded 500 Bytes");
}

TEST_F(KovaWindowTest, ThePerformanceGridsAreSavedWhenAFileIsNamed)
{
    const QString path = folders.DataFolder() + "pm.csv";
    // With no file named in the settings, the timer's handler writes nothing.
    form->AutoSave_TimerTimer();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(WriteRegistryString("GUI", "AutoSave", path));
    form->PM_Quarter_Hour_DS1E_StringGrid->item(0, 0)->setText("00:15");
    form->AutoSave_TimerTimer();
    // The second save must append to the first, so the header and the edited row are each counted
    // twice below.
    form->AutoSave_TimerTimer();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Every save writes the header and the 15 rows: 16 lines each.
    EXPECT_TRUE(text.startsWith("Time, CV, ES, SES, UAS, VALIDITY\n00:15,,,,,\n"));
    EXPECT_EQ(text.count("Time, CV, ES, SES, UAS, VALIDITY\n"), 2);
    EXPECT_EQ(text.count("00:15,,,,,\n"), 2);
    // Two saves of one header and 8 + 7 rows give 2 * 16 = 32 line ends.
    EXPECT_EQ(text.count('\n'), 2 * (1 + 8 + 7));
    EXPECT_FALSE(text.contains('\r'));
}

TEST_F(KovaWindowTest, TheCommitAsksItsQuestionsFromTheWindowUntilItCloses)
{
    ASSERT_TRUE(unit->OnCommitPrompt);
    const TUnit_Commit_Prompt question{TUnit_Box::ConfirmationYesNo, false, "Send the changes?"};
    // The answer is true because the fixture's ShowBox replies Yes; the question travels from the
    // unit through the window to that box.
    EXPECT_TRUE(unit->OnCommitPrompt(question));
    EXPECT_EQ(boxes, QStringList({"Send the changes?"}));
    EXPECT_TRUE(unit->Viewing());
    EXPECT_TRUE(TKova_Form::ViewingCaption(*unit).endsWith(" - Viewing Kova: Studio 4 (127.0.0.31)"));
    unit->CloseView();
    EXPECT_FALSE(unit->Viewing());
    // Closing the view must remove the hook, or a later commit would put its question to a window
    // that is no longer open.
    EXPECT_FALSE(unit->OnCommitPrompt);
}

class KovaReadOnlyWindowTest : public KovaWindowTest {
protected:
    KovaReadOnlyWindowTest() : KovaWindowTest(utReadOnly) { }
};

TEST_F(KovaReadOnlyWindowTest, AReadOnlyUserSeesEveryCardButChangesNothing)
{
    EXPECT_TRUE(unit->ReadOnlyView());
    EXPECT_FALSE(form->Refresh_PM_DS1E_Button->isEnabled());
    ClickTile(8);
    EXPECT_EQ(Shown(), P::E1T1);
    form->PageControl(P::E1T1)->setCurrentIndex(1); // tabs still switch
    EXPECT_EQ(form->PageControl(P::E1T1)->currentIndex(), 1);
    // The unit itself refuses to send, so a read-only user is held back even where a call does not
    // go through the disabled controls.
    EXPECT_FALSE(unit->SendCardConfiguration(8));
    EXPECT_FALSE(unit->CommitConfiguration(8, false).Sent);
}

} // namespace
