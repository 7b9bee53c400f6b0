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
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_Window.h"
#include "tsa_window/TSA_Form.h"
#include "ui/tsa/TSA_Transport_Holder.h"
#include "ui/tsa/TSA_Transport_View.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using TTSAMain_Form = TTestMain_Form;

// Opens the time-slot editor through the main window and the rack's window, then checks which slot
// and set it holds, what it asks and how it goes away. Tests first call the login timer's handler
// to bring the form to the Running stage, then feed a rack with EmulatedRack and trigger a button.
// The editor is reached through the global TSA_Form(), which returns null when none is open. After
// a close, tests run events with ProcessUntilGone before they check for null.
class TSAMainWindow : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the program is not started
        // without the private network.
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({{"ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n"}});
    }
    // Makes the rack in the form's own unit factory, where the tests then select it, and returns
    // null if none was made; callers assert on that before use.
    TKova* EmulatedRack(TMain_Form& form)
    {
        auto* kova = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
        if (!kova)
            return nullptr;
        kova->SetIPAddress("127.0.0.5");
        kova->SetShortDescription("Studio Rack");
        FeedEmulatedRack(*kova);
        // An inactive rack is turned away by the TSA action, as the first test shows.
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
    // The button is enabled with no rack selected, so the refusal has to come from the action
    // itself.
    ASSERT_TRUE(form.TSA_SpeedButton->isEnabled());
    form.TSA_SpeedButton->trigger();
    EXPECT_EQ(form.Messages, QStringList{"You must select a Kova before you can view/alter its E1T1 Time-Slot "
                                         "allocation. Please select an Kova and try again."});
    EXPECT_EQ(TSA_Form(), nullptr);

    TKova* kova = EmulatedRack(form);
    ASSERT_NE(kova, nullptr);
    kova->SetActive(false);
    form.UnitFactory()->SelectUnit(kova);
    // The next check compares the whole list, so the first refusal has to be dropped.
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
        // The condition is never true, so this runs events up to the limit of 300 and lets the
        // window paint before the grab.
        ProcessUntil([] { return false; }, 300);
        form.grab().save(QString::fromLocal8Bit(path));
    }

    // Revert brings back the built state after a change.
    tsa::TTSA_Transport_Model& view = editor->Master().Transport();
    const int builtFree = view.CountFreeTimeSlots(tsa::mTransmit);
    ASSERT_NE(view.AddTimeSlot(tsa::mTransmit), nullptr);
    // The slot went straight into the model, so the test marks the change itself.
    editor->Master().Changed = true;
    editor->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    editor->Revert_ButtonClick();
    // The model is fetched again instead of using view, which was taken before the revert.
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
    // The first round uses the primary set's button, the second the alternate one's. Each editor
    // must be gone before the next click, or the second round could find the first editor.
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

// At the size the program opens at, the editor is left by its close button
// on the tool bar or by "Tree", both asking first when the editor holds a
// change; a change kept on No leaves the editor and its button up.
TEST_F(TSAMainWindow, TheEditorIsLeftByItsVisibleCloseButtonOrByTreeAskingFirstWhenChanged)
{
    TTSAMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.resize(1024, 768);
    // A widget counts as visible only when its window is shown, and the loop below checks the
    // close button itself, not just its action.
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
    // An unchanged editor closes even though the answer is No, because nothing is asked. A changed
    // one stays on No and closes on Yes, by either way out.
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
        // A row whose close was refused leaves its editor open, and the next row goes on with it:
        // row three closes the editor that row two kept.
        if (!TSA_Form())
            form.TSA_SpeedButton->trigger();
        TTSA_Form* editor = TSA_Form();
        ASSERT_NE(editor, nullptr);
        ProcessUntil([&form] { return form.sbToggleTSA->isVisible(); });
        // On screen, not behind the tool bar's extension button.
        EXPECT_TRUE(form.sbToggleTSA->isVisible());
        auto* more = form.tbrTSA->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible());
        // The button's rectangle is mapped to the form's coordinates, so a button cut off by the
        // window's edge fails.
        EXPECT_TRUE(form.rect().contains(QRect(form.sbToggleTSA->mapTo(&form, QPoint(0, 0)), form.sbToggleTSA->size())));

        editor->Master().Changed = c.Changed;
        QStringList asked;
        // Has to be set anew for each row, since it refers to this pass's own list of questions
        // and its case.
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
        // Reached with an editor only if the last row failed to close it; clearing the flag lets
        // it close without a question.
        editor->Master().Changed = false;
        form.sbToggleTSA->click();
        ProcessUntilGone();
    }
    form.close();
}

} // namespace
