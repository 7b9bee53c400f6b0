// End to end: the time-slot editor opened on an emulated rack (IP card in
// slot 7, E1 card in slot 8) from the main window's "TSA" action and from
// the Kova window's "TSA" button, inside the main window's work area, and
// closed by the "Close TSA Window.." button.
#include "Main_Window.h"

#include "Kova_Test_Support.h"
#include "Program_Settings_Fixture.h"
#include "Test_Main_Form.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_IP_Bridge.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_IP_Bridge_Page.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_E1T1.h"
#include "kova/tsa/TSA_IP2E1Bridge_Card.h"
#include "kova/tsa/TSA_Upload.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Transport_Holder.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using TTSAMain_Form = TTestMain_Form;

class TSAMainWindow : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({{"ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n"}});
    }
    // The emulated card set, not polled: the records stay as the test sets them.
    static TKova* UnpolledRack(TMain_Form& form)
    {
        auto* kova = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
        if (!kova)
            return nullptr;
        kova->SetIPAddress("127.0.0.5");
        FeedEmulatedRack(*kova);
        return kova;
    }
    static TKova* EmulatedRack(TMain_Form& form)
    {
        TKova* kova = UnpolledRack(form);
        if (!kova)
            return nullptr;
        kova->SetShortDescription("Studio Rack");
        kova->SetActive(true);
        return kova;
    }
    static void ProcessUntilGone()
    {
        ProcessUntil([] { return TSA_Form() == nullptr; });
    }
};

TEST_F(TSAMainWindow, TheActionNeedsAnActiveKova)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    ASSERT_TRUE(form.TSA_SpeedButton->isEnabled());
    form.TSA_SpeedButton->trigger();
    EXPECT_EQ(form.Messages, QStringList{"You must select a Kova before you can view/alter its E1T1 Time-Slot "
                                         "allocation. Please select an Kova and try again."});
    EXPECT_EQ(TSA_Form(), nullptr);

    TKova* kova = EmulatedRack(form);
    ASSERT_NE(kova, nullptr);
    kova->SetActive(false);
    form.UnitFactory()->SelectUnit(kova);
    form.Messages.clear();
    form.TSA_SpeedButton->trigger();
    EXPECT_EQ(form.Messages,
        QStringList{"Please select an Kova that is currently active and/or visible to the Kova."});
    EXPECT_EQ(TSA_Form(), nullptr);
    form.close();
}

TEST_F(TSAMainWindow, TheActionOpensTheEditorOnSlot8AndTheCloseButtonClosesIt)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TKova* kova = EmulatedRack(form);
    ASSERT_NE(kova, nullptr);
    form.UnitFactory()->SelectUnit(kova);
    EXPECT_FALSE(form.sbToggleTSAAction->isVisible());
    form.TSA_SpeedButton->trigger();
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join('|').toStdString();
    TTSA_Form* editor = TSA_Form();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->TransportCardSlotID, 8);
    EXPECT_EQ(editor->windowTitle(), "TSA Configuration for Studio Rack (127.0.0.5) ");
    // Maximised in the work area, without a border.
    auto* frame = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), form.MdiArea);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.sbToggleTSAAction->isVisible());

    // A picture of the editor for a look at it (QNMS_TSA_SCREENSHOT=file.png).
    if (const QByteArray path = qgetenv("QNMS_TSA_SCREENSHOT"); !path.isEmpty()) {
        form.resize(1280, 900);
        form.show();
        ProcessUntil([] { return false; }, 300);
        form.grab().save(QString::fromLocal8Bit(path));
    }

    // Revert brings back the built state after a change.
    tsa::TTSA_Transport_Model& view = editor->Master().Transport();
    const int builtFree = view.CountFreeTimeSlots(tsa::mTransmit);
    ASSERT_NE(view.AddTimeSlot(tsa::mTransmit), nullptr);
    editor->Master().Changed = true;
    editor->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    editor->Revert_ButtonClick();
    EXPECT_EQ(editor->Master().Transport().CountFreeTimeSlots(tsa::mTransmit), builtFree);
    EXPECT_FALSE(editor->Master().Changed);

    form.sbToggleTSA->click();
    ProcessUntilGone();
    EXPECT_EQ(TSA_Form(), nullptr);
    EXPECT_FALSE(form.sbToggleTSAAction->isVisible());
    form.close();
}

TEST_F(TSAMainWindow, TheKovaWindowsTSAButtonsOpenTheEditorForTheirSlotAndSet)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TKova* kova = EmulatedRack(form);
    ASSERT_NE(kova, nullptr);
    auto* window = new TKova_Form(*kova, {});
    window->show();
    window->Open();
    window->SelectSlot(8);
    TKovaE1T1Panel* panel = KovaE1T1Panel(*window);
    ASSERT_NE(panel, nullptr);
    for (bool alternate : {false, true}) {
        QPushButton* button = alternate ? panel->Modify_Alt_TSA_button : panel->Modify_TSA_button;
        ASSERT_TRUE(button->isEnabled());
        button->click();
        TTSA_Form* editor = TSA_Form();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->TransportCardSlotID, 8);
        EXPECT_EQ(editor->Master().GpiMode, alternate ? tsa::gmAlternate : tsa::gmPrimary);
        EXPECT_EQ(editor->Unit(), kova);
        ASSERT_TRUE(CloseTSAForm(true));
        ProcessUntilGone();
    }
    // The unit's view closing takes an open editor with it.
    panel->Modify_TSA_button->click();
    ASSERT_NE(TSA_Form(), nullptr);
    kova->CloseView();
    ProcessUntilGone();
    EXPECT_EQ(TSA_Form(), nullptr);
    form.close();
}

// A codec card on the bus of the E1 card in slot 8 is configured by the
// time-slot window only: its panel's link opens that window on slot 8's
// primary maps in the work area, as the E1/T1 card's "TSA" button does.
TEST_F(TSAMainWindow, TheCodecCardsTimeSlotLinkOpensTheEditorOnTheTransportCardOfItsBus)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TKova* kova = UnpolledRack(form);
    ASSERT_NE(kova, nullptr);
    const TKova_E1T1_Configuration* e1 = kova->Model().GetE1T1Configuration(8);
    TKova_Codec_Configuration* codec = kova->Model().GetCodecConfiguration(3);
    ASSERT_TRUE(e1 && codec);
    ASSERT_TRUE(e1->Bus.OnBus);
    codec->Bus = e1->Bus;
    // The rack's window as the program opens it, in the work area.
    kova->OpenView();
    auto* window = qobject_cast<TKova_Form*>(TUnit_Window_Frame::OpenFor(*kova));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Unit(), kova);
    auto* windowFrame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(windowFrame, nullptr);
    EXPECT_EQ(windowFrame->mdiArea(), form.MdiArea);
    window->SelectSlot(3);
    auto* link = window->findChild<QLabel*>(QStringLiteral("lbNoAudioConfigurationChange"));
    ASSERT_NE(link, nullptr);
    ASSERT_FALSE(link->isHidden());
    EXPECT_FALSE(window->findChild<QComboBox*>(QStringLiteral("Algorithm_ComboBox"))->isEnabled());
    EXPECT_FALSE(form.sbToggleTSAAction->isVisible());
    emit link->linkActivated(QStringLiteral("tsa"));
    TTSA_Form* editor = TSA_Form();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Unit(), kova);
    EXPECT_EQ(editor->TransportCardSlotID, 8);
    EXPECT_EQ(editor->Master().GpiMode, tsa::gmPrimary);
    auto* frame = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), form.MdiArea);
    EXPECT_TRUE(form.sbToggleTSAAction->isVisible());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join('|').toStdString();
    ASSERT_TRUE(CloseTSAForm(true));
    ProcessUntilGone();
    kova->CloseView();
    form.close();
}

// The time-slot-16 flag is one for the program: the Kova window's E1/T1
// panel sets it from "ReserveSlot16" and its slot-map preview clears it
// when a map holds an owner at 16; the editor opened from the panel and
// the bridge page read it. A codec chip stored at 16 then stays where it
// is, and the bridge channels start where the bridge page shows them.
TEST_F(TSAMainWindow, TheEditorFromTheE1T1PageReadsTheProgramWideTimeSlot16Flag)
{
    struct Case {
        const char* What;
        bool Setting;
    } const cases[] = {
        {"the setting off", false},
        {"the setting on, cleared by the map that uses time slot 16", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot16"), c.Setting));
        TTSAMain_Form form;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        TKova* kova = UnpolledRack(form);
        ASSERT_NE(kova, nullptr);
        // The E1 card of slot 8 (bus B) carries channel 0 of the codec card
        // of slot 3 (owners 36 to 53) at time slot 16.
        kova->Model().GetE1T1Configuration(8)->SlotMaps[tsa::miLine1PrimaryTx][16] = {0x12, 0x00, 36};
        // Five bridge channels of 4 time slots ("16-Bit", 256 kbit/s): the
        // fifth one starts at 17.
        std::array<TKova_IP_Bridge, 7>& bridges = kova->Model().GetIPConfiguration(7)->Bridges;
        for (int n = 0; n < 5; ++n) {
            bridges[size_t(n)].Mode = 1;
            bridges[size_t(n)].Code1 = 1;
            bridges[size_t(n)].Code2 = 11;
            bridges[size_t(n)].ExtraCode = 3;
        }

        auto* window = new TKova_Form(*kova, {});
        window->show();
        window->Open();
        window->SelectSlot(8);
        TKovaE1T1Panel* panel = KovaE1T1Panel(*window);
        ASSERT_NE(panel, nullptr);
        window->PageControl(TKova_Status_Panel::E1T1)->setCurrentWidget(panel->TSAPage);
        EXPECT_FALSE(ReserveTimeSlot16);
        panel->Modify_TSA_button->click();
        TTSA_Form* editor = TSA_Form();
        ASSERT_NE(editor, nullptr);
        tsa::TTSA_Master& master = editor->Master();
        EXPECT_TRUE(master.Information.isEmpty()) << master.Information.join('|').constData();
        EXPECT_TRUE(master.TransmitHolder().HasCardOfKind(3));
        for (tsa::TTSA_Row row : {tsa::mTransmit, tsa::mReceive}) {
            const tsa::TTSA_Chip* at16 = master.Transport().FindTimeSlot(16, row);
            EXPECT_TRUE(!at16 || !at16->Reserved) << "time slot 16 is not reserved";
        }
        EXPECT_EQ(tsa::FreeTimeSlots(master, tsa::mTransmit), 31);
        EXPECT_EQ(tsa::FreeTimeSlots(master, tsa::mReceive), 31);

        // The bridge page of the IP card in slot 7.
        window->SelectSlot(7);
        TKovaIPBridgePage* page = KovaIPBridgePage(*window);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ProcessUntil([page] { return bool(page->BridgePreviewView); }, 3000));
        for (int channel = 1; channel <= 5; ++channel) {
            int shown = -1;
            for (const tsa::TTSA_Chip* chip : page->BridgePreviewView->Model().Chips(tsa::mTransmit))
                if (!chip->Reserved && chip->SlotID == channel && (shown < 0 || chip->Position < shown))
                    shown = chip->Position;
            tsa::TTSA_IP2E1Bridge_Config config; // the editor's channel choice
            config.Unit = kova;
            config.FormShow();
            config.cbxBridgeChannelChange(channel - 1);
            config.Add_BitBtnClick();
            EXPECT_EQ(config.StartSlot, shown) << "channel " << channel;
        }
        EXPECT_EQ(bridge::ChannelStartSlot(kova->Model().GetIPConfiguration(7)->Bridges, 5, ReserveTimeSlot16), 17);

        ASSERT_TRUE(CloseTSAForm(true));
        ProcessUntilGone();
        kova->CloseView();
        form.close();
    }
}

// The Kova window's slot-map preview and the editor opened from its "TSA"
// button read a map entry's owner number each by its own rule. The preview
// lets a Linear 20 card at audio mode 11 move the next card on by 32 and a
// Linear 24 card take 24 numbers at any mode; the editor rebuilds its cards
// by 36 and by 18 numbers there, so the same entry can show under another
// card in each window.
TEST_F(TSAMainWindow, ThePreviewAndTheEditorReadOwnerNumbersEachByItsOwnRule)
{
    struct Case {
        const char* What;
        uint8_t Algorithm, AudioMode;
        int Owner;
        int PreviewSlot; // the card slot of the preview's chip
        int EditorSlot;  // of the editor's card (0: no card takes it)
    } const cases[] = {
        {"Linear 20 at mode 11 in slot 1", 6, 11, 32, 3, 0},
        {"Linear 24 at mode 13 in slot 1", 7, 13, 18, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TTSAMain_Form form;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        auto* kova = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(kova, nullptr);
        kova->SetIPAddress("127.0.0.5");
        for (int slot = 1; slot <= 3; ++slot)
            kova->SetEmulatedCardType(slot, 3);
        FeedEmulatedRack(*kova);
        TKova_E1T1_Configuration* e1 = kova->Model().GetE1T1Configuration(8);
        ASSERT_NE(e1, nullptr);
        // Three duplex codec cards on the E1 card's bus; slot 1 runs the case's algorithm.
        for (int slot = 1; slot <= 3; ++slot) {
            TKova_Codec_Configuration* codec = kova->Model().GetCodecConfiguration(slot);
            ASSERT_NE(codec, nullptr) << slot;
            codec->Bus = e1->Bus;
            codec->Algorithm = slot == 1 ? c.Algorithm : 1;
            codec->BandwidthMode = slot == 1 ? c.AudioMode : 3;
        }
        e1->SlotMaps[tsa::miLine1PrimaryTx] = {};
        e1->SlotMaps[tsa::miLine1PrimaryTx][5] = {0x10, 0x00, uint8_t(c.Owner)};

        auto* window = new TKova_Form(*kova, {});
        window->show();
        window->Open();
        window->SelectSlot(8);
        TKovaE1T1Panel* panel = KovaE1T1Panel(*window);
        ASSERT_NE(panel, nullptr);
        window->PageControl(TKova_Status_Panel::E1T1)->setCurrentWidget(panel->TSAPage);
        ASSERT_TRUE(panel->Line1PreviewView);
        const tsa::TTSA_Chip* shown = panel->Line1PreviewView->Model().FindTimeSlot(5, tsa::mTransmit);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->SlotID, c.PreviewSlot);

        panel->Modify_TSA_button->click();
        TTSA_Form* editor = TSA_Form();
        ASSERT_NE(editor, nullptr);
        tsa::TTSA_Master& master = editor->Master();
        // The editor builds a card for the entry by its own rule, or none.
        EXPECT_EQ(master.TransmitHolder().CardCount(), c.EditorSlot ? 1 : 0);
        EXPECT_EQ(master.TransmitHolder().HasCardWithSlotID(c.EditorSlot), c.EditorSlot != 0);
        EXPECT_FALSE(master.TransmitHolder().HasCardWithSlotID(c.PreviewSlot));

        ASSERT_TRUE(CloseTSAForm(true));
        ProcessUntilGone();
        kova->CloseView();
        form.close();
    }
}

// At the size the program opens at, the editor is left by its close button
// on the tool bar or by "Tree", both asking first when the editor holds a
// change; a change kept on No leaves the editor and its button up.
TEST_F(TSAMainWindow, TheEditorIsLeftByItsVisibleCloseButtonOrByTreeAskingFirstWhenChanged)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.resize(1024, 768);
    form.show();
    TKova* kova = EmulatedRack(form);
    ASSERT_NE(kova, nullptr);
    form.UnitFactory()->SelectUnit(kova);
    struct Case {
        bool ByTree;
        bool Changed;
        QMessageBox::StandardButton Answer;
        bool Closes;
    };
    const Case cases[] = {
        {false, false, QMessageBox::No, true},
        {false, true, QMessageBox::No, false},
        {false, true, QMessageBox::Yes, true},
        {true, false, QMessageBox::No, true},
        {true, true, QMessageBox::No, false},
        {true, true, QMessageBox::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ByTree ? "Tree" : "close button") << " changed " << c.Changed
                                        << " answer " << (c.Answer == QMessageBox::Yes ? "Yes" : "No"));
        if (!TSA_Form())
            form.TSA_SpeedButton->trigger();
        TTSA_Form* editor = TSA_Form();
        ASSERT_NE(editor, nullptr);
        ProcessUntil([&form] { return form.sbToggleTSA->isVisible(); });
        // On screen, not behind the tool bar's extension button.
        EXPECT_TRUE(form.sbToggleTSA->isVisible());
        auto* more = form.tbrTSA->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible());
        EXPECT_TRUE(form.rect().contains(QRect(form.sbToggleTSA->mapTo(&form, QPoint(0, 0)), form.sbToggleTSA->size())));

        editor->Master().Changed = c.Changed;
        QStringList asked;
        editor->ShowBox = [&asked, &c](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            asked << text;
            return c.Answer;
        };
        if (c.ByTree)
            form.actTree->trigger();
        else
            form.sbToggleTSA->click();
        if (c.Closes)
            ProcessUntilGone();
        EXPECT_EQ(asked, c.Changed ? QStringList{"The TSA has been changed, are you sure you wish to close this window?"}
                                   : QStringList{});
        EXPECT_EQ(TSA_Form() == nullptr, c.Closes);
        EXPECT_EQ(form.sbToggleTSAAction->isVisible(), !c.Closes);
    }
    if (TTSA_Form* editor = TSA_Form()) {
        editor->Master().Changed = false;
        form.sbToggleTSA->click();
        ProcessUntilGone();
    }
    form.close();
}

} // namespace
