// The main window's work area shows one window, decided in one place, and
// the caption, "Tree", the tree's clicks and the rules that ask whether a
// view is open follow it through every door: the time-slot editor closed by
// its button, "Tree", Ctrl+Tab and Ctrl+Shift+Tab over the rack's window or
// the tree; a codec window after the editor was shown; Ctrl+Tab in a unit
// window's box; the Connection Wizard taking the unit window's place and
// Ctrl+Tab in it. Emulated units added as the operator adds them, on the real
// main window at 1024 x 768.
#include "Main_Window.h"

#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Running_Main_Window.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/tsa/TSA_Form.h"
#include "operator_tools/New_Unit.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Modal_Loop.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Slot 8 holds an E1 card: its panel's "TSA" button opens the editor.
constexpr std::array<int, 8> WorkAreaRackCards {1, 11, 19, 23, 26, 3, 9, 15};

void Wait(int ms = 150) { ProcessUntil([] { return false; }, ms); }

QWidget* FrameOf(QWidget* window)
{
    auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    return frame ? static_cast<QWidget*>(frame) : window;
}

class WorkArea : public TRunningMainWindowTest {
protected:
    void SetUp() override
    {
        TRunningMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Activate();
        mainCaption = form.windowTitle();
    }
    // The main window is the active window, as after a click on it.
    void Activate()
    {
        QApplication::setActiveWindow(&form);
        Wait();
    }
    // The unit as the operator adds one, answering the program's polls, and
    // selected.
    TAbstractQelUnit* AddUnit(TQelUnitType type, const QByteArray& address)
    {
        TAbstractQelUnit* unit = AddEmulatedUnit(type, address, WorkAreaRackCards);
        if (!unit)
            return nullptr;
        form.UnitFactory()->SelectUnit(unit);
        Wait(300);
        return unit;
    }
    // The unit's window as "Tree" opens it.
    TUnit_Window_Frame* OpenByTree(TAbstractQelUnit& unit)
    {
        form.actTree->trigger();
        ProcessUntil([&unit] { return TUnit_Window_Frame::OpenFor(unit) != nullptr; }, 3000);
        Wait(300);
        return TUnit_Window_Frame::OpenFor(unit);
    }
    // The window in front of the work area: on top and active.
    QWidget* Front() const
    {
        const QList<QMdiSubWindow*> order = form.MdiArea->subWindowList(QMdiArea::StackingOrder);
        if (order.isEmpty() || order.last() != form.MdiArea->activeSubWindow())
            return nullptr;
        return order.last();
    }
    // Whether the keyboard focus is in Window (else where it is).
    static testing::AssertionResult HasFocus(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && window && (focus == window || window->isAncestorOf(focus)))
            return testing::AssertionSuccess();
        QString path = focus ? QString() : QStringLiteral("nowhere");
        for (QWidget* w = focus; w; w = w->parentWidget())
            path += QLatin1String(w->metaObject()->className()) + QLatin1Char('(') + w->objectName() + QStringLiteral(") < ");
        QWidget* active = QApplication::activeWindow();
        return testing::AssertionFailure() << "the focus is " << path.toStdString() << ", the active window "
                                           << (active ? active->metaObject()->className() : "none");
    }
    // "Tree" closes Unit's window: the tree is in front, with the program's
    // caption.
    void ExpectTreeClosesTheWindowOf(TAbstractQelUnit& unit)
    {
        form.actTree->trigger();
        ProcessUntil([&unit] { return TUnit_Window_Frame::OpenFor(unit) == nullptr; }, 3000);
        Wait(300);
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(unit), nullptr);
        EXPECT_EQ(Front(), form.FamilyTreeWindow());
        EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString());
    }
    // Add Unit's refusal while a view is open, or its dialog.
    QString AddUnitAnswer()
    {
        form.Messages.clear();
        form.Dialogs.clear();
        form.actAddUnit->trigger();
        return (form.Messages + form.Dialogs).join('|');
    }

    QString mainCaption;
};

const QString ViewRefusal = QStringLiteral("Please go to the Family Tree View to add unit(s)");

// The time-slot editor opened from the rack's window (its E1/T1 panel's
// "TSA" button) or from the tree (the main window's "TSA"), closed by each
// door: the window under it is in front again with the focus, the caption
// names what it shows, and "Tree" and Add Unit act on what is on the
// screen.
TEST_F(WorkArea, TheTimeSlotEditorClosedByEachDoorLeavesTheWindowUnderItInFrontAndNamed)
{
    auto* rack = qobject_cast<TKova*>(AddUnit(utKova, "127.0.0.61"));
    ASSERT_NE(rack, nullptr);
    const struct {
        const char* Name;
        std::function<void(QWidget* editor)> Close;
    } doors[] = {
        {"Close TSA Window..", [this](QWidget*) { form.sbToggleTSA->click(); }},
        {"Tree", [this](QWidget*) { form.actTree->trigger(); }},
        {"Ctrl+Tab", [](QWidget* editor) { CtrlChord(editor, Qt::Key_Tab); }},
        {"Ctrl+Shift+Tab", [](QWidget* editor) { CtrlChord(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
    };
    for (const bool fromRack : {true, false})
        for (const auto& door : doors) {
            SCOPED_TRACE(testing::Message() << door.Name << (fromRack ? " over the rack's window" : " over the tree"));
            QWidget* under = form.FamilyTreeWindow();
            QString caption = mainCaption;
            if (fromRack) {
                auto* window = dynamic_cast<TKova_Form*>(OpenByTree(*rack));
                ASSERT_NE(window, nullptr);
                under = FrameOf(window);
                caption = form.windowTitle();
                ASSERT_TRUE(caption.contains(QLatin1String("Viewing Kova"))) << caption.toStdString();
                window->SelectSlot(8);
                Wait(300);
                TKovaE1T1Panel* panel = KovaE1T1Panel(*window);
                ASSERT_NE(panel, nullptr);
                panel->Modify_TSA_button->click();
            } else {
                form.TSA_SpeedButton->trigger();
            }
            TTSA_Form* editor = TSA_Form();
            ASSERT_NE(editor, nullptr) << form.Messages.join('|').toStdString();
            Wait(300);
            ASSERT_EQ(Front(), FrameOf(editor));
            EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
            QWidget* in = QApplication::focusWidget();
            door.Close(in && editor->isAncestorOf(in) ? in : editor);
            ProcessUntil([] { return TSA_Form() == nullptr; }, 3000);
            Wait(300);
            ASSERT_EQ(TSA_Form(), nullptr);
            EXPECT_FALSE(form.sbToggleTSA->isVisible());
            EXPECT_EQ(Front(), under);
            EXPECT_TRUE(HasFocus(under));
            EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
            EXPECT_EQ(AddUnitAnswer().toStdString(),
                (fromRack ? ViewRefusal : QStringLiteral("Add New Unit..")).toStdString());
            if (!fromRack)
                continue;
            // The next "Tree" closes the rack's window in sight.
            ExpectTreeClosesTheWindowOf(*rack);
            EXPECT_EQ(AddUnitAnswer().toStdString(), "Add New Unit..");
        }
}

// Once the maximised time-slot editor was shown, a codec window opens at its
// own size and "Tree" closing it gives the program's caption back.
TEST_F(WorkArea, ACodecWindowClosedByTreeGivesTheCaptionBackAfterTheTimeSlotEditorWasShown)
{
    TAbstractQelUnit* rack = AddUnit(utKova, "127.0.0.61");
    ASSERT_NE(rack, nullptr);
    form.TSA_SpeedButton->trigger();
    ASSERT_NE(TSA_Form(), nullptr) << form.Messages.join('|').toStdString();
    Wait(300);
    form.sbToggleTSA->click();
    ProcessUntil([] { return TSA_Form() == nullptr; }, 3000);
    ASSERT_EQ(TSA_Form(), nullptr);

    TAbstractQelUnit* codec = AddUnit(utCassedo, "127.0.0.63");
    ASSERT_NE(codec, nullptr);
    TUnit_Window_Frame* window = OpenByTree(*codec);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(FrameOf(window)->isMaximized());
    EXPECT_EQ(Front(), FrameOf(window));
    EXPECT_TRUE(form.windowTitle().endsWith(QLatin1String("Viewing Cassedo : 127.0.0.63")))
        << form.windowTitle().toStdString();
    ExpectTreeClosesTheWindowOf(*codec);
}

// Ctrl+Tab and Ctrl+Shift+Tab in a unit window's box are the box's keys:
// after OK the unit's window is still open, in front and named.
TEST_F(WorkArea, CtrlTabInAUnitWindowsBoxLeavesTheWorkAreaAsItIs)
{
    TAbstractQelUnit* rack = AddUnit(utKova, "127.0.0.61");
    ASSERT_NE(rack, nullptr);
    TUnit_Window_Frame* window = OpenByTree(*rack);
    ASSERT_NE(window, nullptr);
    const QString caption = form.windowTitle();
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Ctrl+Tab" : "Ctrl+Shift+Tab");
        bool pressed = false;
        QTimer::singleShot(0, &form, [&pressed, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            CtrlChord(box->button(QMessageBox::Ok), key,
                key == Qt::Key_Tab ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            Wait(100);
            pressed = true;
            box->button(QMessageBox::Ok)->click();
        });
        // The box every unit window shows, over its window.
        MessageBoxFunction(window)(QMessageBox::Information, QStringLiteral("A unit window's box"), QMessageBox::Ok);
        ASSERT_TRUE(pressed);
        Activate();
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(*rack), window);
        EXPECT_EQ(Front(), FrameOf(window));
        EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
    }
}

// The Connection Wizard opened from the codec's window closes the window
// behind it and has the keyboard focus, also after a control of it drops
// the focus (as a control hidden or disabled with the focus does when the
// focus chain offers no other); Ctrl+Tab in it leaves the unit's view as
// "Tree" does: the tree is in front with the focus, the caption the
// program's.
TEST_F(WorkArea, CtrlTabInTheConnectionWizardShowsTheTreeWithTheFocus)
{
    auto* codec = qobject_cast<TCassedoTallisar*>(AddUnit(utCassedo, "127.0.0.63"));
    ASSERT_NE(codec, nullptr);
    {
        ASSERT_NE(OpenByTree(*codec), nullptr);
        form.actCnxWizard->trigger();
        ASSERT_TRUE(ProcessUntil([codec] { return codec->ConnectionWizard != nullptr; }, 3000))
            << form.Messages.join('|').toStdString();
        auto* wizard = dynamic_cast<QWidget*>(codec->ConnectionWizard);
        ASSERT_NE(wizard, nullptr);
        Wait(300);
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(*codec), nullptr);
        EXPECT_EQ(Front(), FrameOf(wizard));
        // The wizard takes the focus once it can: a disabled wizard (the
        // program waits for the unit, on a loaded machine for seconds) has
        // none to take.
        const auto wizardHasFocus = [wizard] { return bool(HasFocus(wizard)); };
        ProcessUntil(wizardHasFocus, 10000);
        if (wizard->isEnabled()) {
            EXPECT_TRUE(HasFocus(wizard));
        }
        if (QWidget* dropping = QApplication::focusWidget(); dropping && wizard->isEnabled()) {
            dropping->clearFocus();
            ProcessUntil(wizardHasFocus, 10000);
            EXPECT_TRUE(HasFocus(wizard)) << "after the focus was dropped";
        }
        QWidget* in = QApplication::focusWidget();
        CtrlChord(in && wizard->isAncestorOf(in) ? in : wizard, Qt::Key_Tab);
        ProcessUntil([codec] { return codec->ConnectionWizard == nullptr; }, 3000);
        Wait(300);
        EXPECT_EQ(codec->ConnectionWizard, nullptr);
        EXPECT_EQ(Front(), form.FamilyTreeWindow());
        EXPECT_TRUE(HasFocus(form.FamilyTreeWindow()));
        EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString());
    }
}

} // namespace
