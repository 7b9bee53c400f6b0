// The main window's work area shows one window, decided in one place, and
// the caption, "Tree", the tree's clicks and the rules that ask whether a
// view is open follow it through every door: the time-slot editor closed by
// its button, "Tree", Ctrl+Tab and Ctrl+Shift+Tab over the rack's window or
// the tree; a codec window after the editor was shown; Ctrl+Tab in a unit
// window's box; the Connection Wizard taking the unit window's place and
// Ctrl+Tab in it; every tool window of the main window opened and closed
// over a unit's window or the editor, and the main window active again; a
// click on the tree beside the smaller Connection Wizard and beside the codec
// window its X reopens in its place; a double-click on a node, after one on
// the waiting wizard over it, opens that node's unit. Emulated units added as
// the operator adds them, on the real main window at 1024 x 768.
#include "Main_Window.h"

#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Running_Main_Window.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/tsa/TSA_Form.h"
#include "operator/Log_View_Window.h"
#include "operator_tools/Log_Devices.h"
#include "operator_tools/New_Unit.h"
#include "settings/KCS_Global.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Modal_Loop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Slot 8 holds an E1 card: its panel's "TSA" button opens the editor.
constexpr std::array<int, 8> WorkAreaRackCards {1, 11, 19, 23, 26, 3, 9, 15};

// The events a change posted (the area following it, the caption) handled.
void Wait(int ms = 50) { ProcessUntil([] { return false; }, ms); }

QWidget* FrameOf(QWidget* window)
{
    auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    return frame ? static_cast<QWidget*>(frame) : window;
}

// The visible windows of the program (tool windows, the main window).
QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows << w;
    return windows;
}

// Answers the boxes the program shows (real ones, each in its own loop)
// with No (or their escape button), keeping their texts.
class TNoToTheBoxes : public QObject {
public:
    QStringList Texts;
    TNoToTheBoxes()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            Texts << box->text();
            QAbstractButton* no = box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->escapeButton();
            if (no)
                no->click();
            else
                box->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Whether a press (a double-click's too) reached Within or a widget inside
// it since Reached was last cleared.
class TPressWatch : public QObject {
public:
    bool Reached = false;
    explicit TPressWatch(QWidget* within) : m_within(within) { qApp->installEventFilter(this); }
    ~TPressWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press && object->isWidgetType() && m_within->isAncestorOf(static_cast<QWidget*>(object)))
            Reached = true;
        return false;
    }

private:
    QWidget* m_within;
};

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
    // The main window is the active window, as after a click on it (the
    // window system's focus window too, so a tool window freed later does
    // not take the activation with it).
    void Activate()
    {
        form.activateWindow();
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
        Wait();
        return unit;
    }
    // The unit's window as "Tree" opens it.
    TUnit_Window_Frame* OpenByTree(TAbstractQelUnit& unit)
    {
        form.actTree->trigger();
        ProcessUntil([&unit] { return TUnit_Window_Frame::OpenFor(unit) != nullptr; }, 3000);
        Wait();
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
        Wait();
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(unit), nullptr);
        EXPECT_EQ(Front(), form.FamilyTreeWindow());
        EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString());
    }
    // The rack window's E1/T1 panel (slot 8) and its "TSA" button: the
    // time-slot editor over the rack's window.
    TTSA_Form* OpenEditorOver(TKova_Form& window)
    {
        window.SelectSlot(8);
        ProcessUntil([&window] { return KovaE1T1Panel(window) && KovaE1T1Panel(window)->isVisible(); }, 2000);
        TKovaE1T1Panel* panel = KovaE1T1Panel(window);
        if (!panel)
            return nullptr;
        panel->Modify_TSA_button->click();
        ProcessUntil([] { return TSA_Form() != nullptr; }, 3000);
        Wait();
        return TSA_Form();
    }
    // The longest the Connection Wizard waits for its unit's status, disabled
    // (WaitingForStatusTicks fast polls of the engine's tick), twice over for
    // a loaded machine's late ticks.
    static int WizardStatusWaitMs()
    {
        const int fastPollMs = std::max(1, 100 / std::max(TickRate, 1)) * TickRate;
        return 2 * TCassedoTallisar_Calls::WaitingForStatusTicks * fastPollMs;
    }
    // What a click reached and what it brought in front.
    struct TClick {
        int Presses = 0; // the presses delivered into the work area
        QList<QWidget*> InFront; // the window in front as each event was handled
        QList<QWidget*> Activated; // the windows the area activated meanwhile
    };
    // What the mouse does at a point: moved there or already there, a click
    // of the left button and a double-click or the click alone.
    enum class TGesture { DoubleClick, MoveThenClick, MoveThenDoubleClick };
    // The mouse at Point of the work area's viewport, as the window system
    // hands it to the main window. The window in front is read as each event
    // returns, before a timer or a unit's answer can bring another one back.
    TClick ClickAreaAt(QPoint point, TGesture gesture = TGesture::DoubleClick)
    {
        const bool moved = gesture != TGesture::DoubleClick;
        const bool doubled = gesture != TGesture::MoveThenClick;
        const QPointF at = form.MdiArea->viewport()->mapTo(&form, point);
        const QPointF global = form.mapToGlobal(at);
        const struct {
            QEvent::Type Type;
            Qt::MouseButtons Buttons;
        } steps[] = {{QEvent::MouseMove, Qt::NoButton}, {QEvent::MouseButtonPress, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton}, {QEvent::MouseButtonDblClick, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton}};
        TClick click;
        TPressWatch presses(form.MdiArea);
        const QMetaObject::Connection activated = QObject::connect(form.MdiArea, &QMdiArea::subWindowActivated,
            &form, [&click](QMdiSubWindow* window) { click.Activated << window; });
        for (const auto& step : steps) {
            if (step.Type == QEvent::MouseMove && !moved)
                continue;
            if (step.Type == QEvent::MouseButtonDblClick && !doubled)
                break;
            const Qt::MouseButton button = step.Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(step.Type, at, global, button, step.Buttons, Qt::NoModifier);
            presses.Reached = false;
            QApplication::sendEvent(form.windowHandle(), &event);
            click.Presses += presses.Reached ? 1 : 0;
            click.InFront << Front();
            QApplication::processEvents();
        }
        QObject::disconnect(activated);
        return click;
    }
    // Where Unit's node is drawn in the work area's viewport (its middle).
    QPoint NodeInArea(const TAbstractQelUnit& unit) const
    {
        QWidget* tree = form.FamilyTreeWindow()->findChild<THierarchical_Render_Engine*>();
        const QPoint middle(unit.Left() + unit.Width() / 2, unit.Top() + unit.Height() / 2);
        return tree ? form.MdiArea->viewport()->mapFromGlobal(tree->mapToGlobal(middle)) : QPoint();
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
            TTSA_Form* editor = nullptr;
            if (fromRack) {
                auto* window = dynamic_cast<TKova_Form*>(OpenByTree(*rack));
                ASSERT_NE(window, nullptr);
                under = FrameOf(window);
                caption = form.windowTitle();
                ASSERT_TRUE(caption.contains(QLatin1String("Viewing Kova"))) << caption.toStdString();
                editor = OpenEditorOver(*window);
            } else {
                form.TSA_SpeedButton->trigger();
                editor = TSA_Form();
                Wait();
            }
            ASSERT_NE(editor, nullptr) << form.Messages.join('|').toStdString();
            ASSERT_EQ(Front(), FrameOf(editor));
            EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
            QWidget* in = QApplication::focusWidget();
            door.Close(in && editor->isAncestorOf(in) ? in : editor);
            ProcessUntil([] { return TSA_Form() == nullptr; }, 3000);
            Wait();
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
    Wait();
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

// Every tool window the main window opens, opened over the rack's window or
// over the time-slot editor opened from it, and closed (its X, Alt+F4: the
// window's close), then the main window active again (the window manager
// gives it back; the operator clicks it, also while the tool window is
// open): the window under the tool window is in front with the focus, the
// caption names the rack, Add Unit refuses, and the next "Tree" leaves that
// window (the rack's window closes to the tree, the editor to the rack's
// window).
TEST_F(WorkArea, EveryToolWindowClosedOverAUnitsViewLeavesTheViewInFrontAndInStep)
{
    auto* rack = qobject_cast<TKova*>(AddUnit(utKova, "127.0.0.61"));
    ASSERT_NE(rack, nullptr);
    const struct {
        const char* Name;
        QAction* Open;
        // Asked with the emulated codec in a connection: the log viewer and
        // the alarm viewer ask whether to download the logs of the units in
        // a connection.
        bool Question;
        bool ClickedWhileOpen;
    } doors[] = {
        {"Log Viewer", form.actLogs, false, false},
        {"Log Viewer, the main window clicked while it is open", form.actLogs, false, true},
        {"alarm viewer", form.actAlarms, false, false},
        {"Current Alarms", form.actCurrentAlarms, false, true},
        {"Firmware", form.tbtFirmwareUpgrade, false, false},
        {"Log Viewer after its question", form.actLogs, true, false},
        {"alarm viewer after its question", form.actAlarms, true, false},
    };
    TAbstractQelUnit* codec = nullptr;
    for (const auto& door : doors)
        for (const bool overEditor : {true, false}) {
            SCOPED_TRACE(testing::Message() << door.Name << (overEditor ? " over the editor" : " over the rack's window"));
            if (door.Question && !codec) {
                codec = AddEmulatedUnit(utCassedo, "127.0.0.63", WorkAreaRackCards);
                ASSERT_NE(codec, nullptr);
                form.UnitFactory()->SelectUnit(rack);
            }
            // Each row starts from the rack's window in front, whatever the
            // row before left.
            if (TSA_Form()) {
                form.sbToggleTSA->click();
                ProcessUntil([] { return TSA_Form() == nullptr; }, 3000);
            }
            auto* window = dynamic_cast<TKova_Form*>(TUnit_Window_Frame::OpenFor(*rack));
            if (window && Front() != FrameOf(window)) {
                rack->CloseView();
                ProcessUntil([rack] { return TUnit_Window_Frame::OpenFor(*rack) == nullptr; }, 3000);
                window = nullptr;
            }
            if (!window)
                window = dynamic_cast<TKova_Form*>(OpenByTree(*rack));
            ASSERT_NE(window, nullptr);
            const QString caption = form.windowTitle();
            ASSERT_TRUE(caption.contains(QLatin1String("Viewing Kova"))) << caption.toStdString();
            QWidget* under = FrameOf(window);
            if (overEditor) {
                TTSA_Form* editor = OpenEditorOver(*window);
                ASSERT_NE(editor, nullptr) << form.Messages.join('|').toStdString();
                under = FrameOf(editor);
            }
            ASSERT_EQ(Front(), under);

            const QList<QWidget*> before = VisibleWindows();
            {
                TNoToTheBoxes answers;
                door.Open->trigger();
                EXPECT_EQ(answers.Texts.join('|').toStdString(),
                    door.Question ? kActiveConnectionDownloadQuestion : "");
            }
            QPointer<QWidget> tool;
            ProcessUntil([&before, &tool] {
                for (QWidget* w : VisibleWindows())
                    if (!before.contains(w))
                        tool = w;
                return tool != nullptr;
            }, 3000);
            ASSERT_NE(tool, nullptr);
            if (door.ClickedWhileOpen) {
                Activate();
                EXPECT_EQ(Front(), under) << "while it is open";
                EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString()) << "while it is open";
            }
            tool->close();
            ProcessUntil([&tool] { return !tool || !tool->isVisible(); }, 3000);
            Activate();
            EXPECT_EQ(Front(), under);
            EXPECT_TRUE(HasFocus(under));
            EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
            EXPECT_EQ(AddUnitAnswer().toStdString(), ViewRefusal.toStdString());
            if (!overEditor) {
                ExpectTreeClosesTheWindowOf(*rack);
                continue;
            }
            form.actTree->trigger();
            ProcessUntil([] { return TSA_Form() == nullptr; }, 3000);
            Wait();
            EXPECT_EQ(TSA_Form(), nullptr) << "after Tree";
            EXPECT_EQ(Front(), FrameOf(window)) << "after Tree";
            EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString()) << "after Tree";
        }
}

// The Connection Wizard "Cnx Wizard" opens on the tree (client width - 4 x
// height - 68) is smaller than the work area, and so is the codec window its
// X reopens in its place: a click and a double-click on the tree in sight
// beside either (the tree's picture at the point, the presses reaching the
// work area there) leave that window in front and named, Add Unit refusing,
// and the next "Tree" closes it to the tree. No event of the click brings
// another window in front or activates one, even for a moment: the reopened
// codec window, its configuration arriving, takes the focus into itself and
// would come back in front within milliseconds.
TEST_F(WorkArea, AClickOnTheTreeBesideASmallerWindowLeavesThatWindowInFront)
{
    auto* codec = qobject_cast<TCassedoTallisar*>(AddUnit(utCassedo, "127.0.0.63"));
    ASSERT_NE(codec, nullptr);
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "beside the codec window the wizard's X reopened" : "beside the Connection Wizard");
        form.actCnxWizard->trigger();
        ASSERT_TRUE(ProcessUntil([codec] { return codec->ConnectionWizard != nullptr; }, 3000))
            << form.Messages.join('|').toStdString();
        auto* wizard = dynamic_cast<TfrmQVSpeedConnect*>(codec->ConnectionWizard);
        ASSERT_NE(wizard, nullptr);
        QWidget* front = FrameOf(wizard);
        const QRect area = form.MdiArea->viewport()->rect();
        EXPECT_EQ(front->geometry(), QRect(0, 0, area.width() - 4, area.height() - 68));
        ASSERT_TRUE(ProcessUntil([wizard] { return wizard->isEnabled(); }, WizardStatusWaitMs()))
            << "the wizard still waits for the unit's status";
        if (reopened) {
            const QRect place = front->geometry();
            wizard->sbtClose->click();
            ProcessUntil([codec] { return !codec->ConnectionWizard && TUnit_Window_Frame::OpenFor(*codec); }, 3000);
            Wait();
            front = FrameOf(TUnit_Window_Frame::OpenFor(*codec));
            ASSERT_NE(front, nullptr);
            EXPECT_EQ(front->geometry(), place);
        }
        ASSERT_EQ(Front(), front);
        const QString caption = form.windowTitle();
        // The tree beside the window, below it.
        const QRect place = front->geometry();
        const QPoint beside(place.center().x(), (place.bottom() + area.bottom()) / 2 + 1);
        ASSERT_TRUE(area.contains(beside) && !place.contains(beside));
        // The click lands on the tree in sight: its picture is at the point
        // and the presses reach the work area there.
        QWidget* tree = form.FamilyTreeWindow()->findChild<THierarchical_Render_Engine*>();
        ASSERT_NE(tree, nullptr);
        const QPoint onTree = tree->mapFromGlobal(form.MdiArea->viewport()->mapToGlobal(beside));
        ASSERT_TRUE(tree->isVisible() && tree->rect().contains(onTree)) << "the tree is not at the point";
        const TClick click = ClickAreaAt(beside);
        EXPECT_EQ(click.Presses, 2) << "the presses reaching the work area";
        for (QWidget* shown : click.InFront)
            EXPECT_EQ(shown, front) << "in front as the click's events were handled";
        for (QWidget* activated : click.Activated)
            EXPECT_EQ(activated, front) << "activated by the click";
        Wait();
        EXPECT_EQ(Front(), front);
        EXPECT_EQ(form.windowTitle().toStdString(), caption.toStdString());
        EXPECT_EQ(AddUnitAnswer().toStdString(), ViewRefusal.toStdString());
        form.actTree->trigger();
        ProcessUntil([codec] { return !codec->ConnectionWizard && !TUnit_Window_Frame::OpenFor(*codec); }, 3000);
        Wait();
        EXPECT_EQ(codec->ConnectionWizard, nullptr) << "after Tree";
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(*codec), nullptr) << "after Tree";
        EXPECT_EQ(Front(), form.FamilyTreeWindow()) << "after Tree";
        EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString()) << "after Tree";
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
        Wait();
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(*codec), nullptr);
        EXPECT_EQ(Front(), FrameOf(wizard));
        // The wizard takes the focus once it can: disabled, it waits for the
        // unit's status (on a loaded machine for seconds), and the longest
        // it waits has passed when it is still disabled.
        ASSERT_TRUE(ProcessUntil([wizard] { return wizard->isEnabled(); }, WizardStatusWaitMs()))
            << "the wizard still waits for the unit's status";
        const auto wizardHasFocus = [wizard] { return bool(HasFocus(wizard)); };
        ProcessUntil(wizardHasFocus, 3000);
        EXPECT_TRUE(HasFocus(wizard));
        QWidget* dropping = QApplication::focusWidget();
        ASSERT_NE(dropping, nullptr);
        dropping->clearFocus();
        ProcessUntil(wizardHasFocus, 3000);
        EXPECT_TRUE(HasFocus(wizard)) << "after the focus was dropped";
        QWidget* in = QApplication::focusWidget();
        CtrlChord(in && wizard->isAncestorOf(in) ? in : wizard, Qt::Key_Tab);
        ProcessUntil([codec] { return codec->ConnectionWizard == nullptr; }, 3000);
        Wait();
        EXPECT_EQ(codec->ConnectionWizard, nullptr);
        EXPECT_EQ(Front(), form.FamilyTreeWindow());
        EXPECT_TRUE(HasFocus(form.FamilyTreeWindow()));
        EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString());
    }
}

// "Cnx Wizard" on a codec clicked on the tree, a double-click on the wizard
// while it waits for the unit's status (disabled) over another unit's node,
// and once the wizard is ready (it takes the focus into a control) Ctrl+Tab:
// the tree is in front, and a double-click on that other node, the mouse
// not moved since, opens that unit's window.
TEST_F(WorkArea, ADoubleClickOnANodeOpensThatNodesUnitAfterADoubleClickOnTheWaitingWizard)
{
    auto* codec = qobject_cast<TCassedoTallisar*>(AddUnit(utTallisar, "127.0.0.63"));
    ASSERT_NE(codec, nullptr);
    const struct {
        TQelUnitType Type;
        QByteArray Address;
        const char* Model;
    } others[] = {{utZenthar, "127.0.0.64", "Zenthar"}, {utCassedo, "127.0.0.65", "Cassedo"}};
    for (const auto& row : others) {
        SCOPED_TRACE(row.Model);
        TAbstractQelUnit* other = AddUnit(row.Type, row.Address);
        ASSERT_NE(other, nullptr);
        // The two nodes apart, both under the wizard to come.
        codec->SetLeft(100);
        codec->SetTop(100);
        other->SetLeft(500);
        other->SetTop(300);
        form.Engine()->RepaintNodes();
        Wait();
        const QPoint onCodec = NodeInArea(*codec);
        const QPoint onOther = NodeInArea(*other);
        // The operator clicks the codec's node and opens its wizard.
        ClickAreaAt(onCodec, TGesture::MoveThenClick);
        ASSERT_EQ(form.UnitFactory()->GetSelectedUnit(), codec);
        form.actCnxWizard->trigger();
        ASSERT_TRUE(ProcessUntil([codec] { return codec->ConnectionWizard != nullptr; }, 3000))
            << form.Messages.join('|').toStdString();
        auto* wizard = dynamic_cast<TfrmQVSpeedConnect*>(codec->ConnectionWizard);
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(FrameOf(wizard)->geometry().contains(onOther));
        // The wizard asks the unit for its status a few polls after it opens.
        ASSERT_TRUE(ProcessUntil([wizard] { return !wizard->isEnabled(); }, WizardStatusWaitMs()))
            << "the wizard never waited for the unit's status";
        ClickAreaAt(onOther, TGesture::MoveThenDoubleClick);
        // The emulated unit sends no audio profiles, whose last one ends the
        // wait five polls later; without them it waits its longest (seconds).
        codec->WaitingCountdown = std::min(codec->WaitingCountdown, 5);
        ASSERT_TRUE(ProcessUntil([wizard] { return wizard->isEnabled(); }, WizardStatusWaitMs()))
            << "the wizard still waits for the unit's status";
        ProcessUntil([wizard] { return bool(HasFocus(wizard)); }, 3000);
        EXPECT_TRUE(HasFocus(wizard)) << "once ready";
        QWidget* in = QApplication::focusWidget();
        CtrlChord(in && FrameOf(wizard)->isAncestorOf(in) ? in : wizard, Qt::Key_Tab);
        ProcessUntil([codec] { return codec->ConnectionWizard == nullptr; }, 3000);
        Wait();
        ASSERT_EQ(codec->ConnectionWizard, nullptr);
        ASSERT_EQ(Front(), form.FamilyTreeWindow());
        ClickAreaAt(onOther);
        ProcessUntil([other] { return TUnit_Window_Frame::OpenFor(*other) != nullptr; }, 3000);
        Wait();
        EXPECT_NE(TUnit_Window_Frame::OpenFor(*other), nullptr);
        EXPECT_EQ(TUnit_Window_Frame::OpenFor(*codec), nullptr);
        EXPECT_TRUE(form.windowTitle().contains(QLatin1String("Viewing ") + QLatin1String(row.Model)))
            << form.windowTitle().toStdString();
        ExpectTreeClosesTheWindowOf(*other);
        if (TUnit_Window_Frame::OpenFor(*codec))
            ExpectTreeClosesTheWindowOf(*codec);
    }
}

} // namespace
