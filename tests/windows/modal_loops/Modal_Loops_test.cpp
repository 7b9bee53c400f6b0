// Boxes, dialogs and menus run their loops through one function that counts
// as a pump of the wait helper: a unit deleted or a window closed from inside
// a box is freed only after the box has returned, the read-only sweep leaves
// the boxes answerable, and once the program ends no loop starts.
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Unit_Window_Registry.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Records.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "kova_window/Kova_Window.h"
#include "platform/Wait_Helper.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::TWaitHelper;

// Answers the next message box shown: runs Inside in the box's loop, then
// presses Button. Keeps the texts of the boxes answered.
class TBoxAnswer {
public:
    TBoxAnswer(std::function<void(QMessageBox&)> inside, QMessageBox::StandardButton button)
        : m_inside(std::move(inside)), m_button(button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || m_answered.contains(box))
                    continue;
                m_answered.append(box);
                Texts.append(box->text());
                QPointer<QMessageBox> alive(box);
                if (m_inside)
                    m_inside(*box);
                if (alive && alive->button(m_button))
                    alive->button(m_button)->click();
                return;
            }
        });
        m_timer.start(5);
    }
    QStringList Texts;

private:
    std::function<void(QMessageBox&)> m_inside;
    QMessageBox::StandardButton m_button;
    QList<QPointer<QMessageBox>> m_answered;
    QTimer m_timer;
};

// Lets the event loop run inside a box as long as a deferred deletion would
// take to come round.
void RunPostedEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A rack of the session whose window the program's opener opened in a work
// area, with its real boxes.
class ModalLoopsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(1100, 800);
        area.show();
        RegisterKovaWindows({&area, {}, {}, {}, {}});
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_TRUE(unit);
        unit->SetIPAddress("127.0.0.41");
        const int cards[8] = {3, 3, 3, 23, 11, 3, 15, 9};
        for (int slot = 1; slot <= 8; ++slot)
            unit->SetEmulatedCardType(slot, cards[slot - 1]);
        FeedEmulatedRack(*unit);
        ASSERT_TRUE(UnitWindows().Open(*unit));
        form = dynamic_cast<TKova_Form*>(unit->View());
        ASSERT_TRUE(form);
        frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        delete frame.data();
        UnregisterKovaWindows();
    }

    TempProgramFolders folders;
    TestSession session { utAdmin };
    QMdiArea area;
    QPointer<TKova> unit;
    QPointer<TKova_Form> form;
    QPointer<QMdiSubWindow> frame;
};

} // namespace

// The bus question of the E1/T1 panel: the operator's answer comes after
// the unit was deleted (by another operator action or the end of the run)
// while the box was open. The unit and its window stay until the box has
// returned, the answer writes nothing, and both go afterwards.
TEST_F(ModalLoopsWindowTest, DeletingTheUnitFromInsideABoxFreesItOnlyAfterTheBoxReturned)
{
    unit->Model().GetIPConfiguration(8)->Bus = {false, 0};
    TKova_E1T1_Configuration* record = unit->Model().GetE1T1Configuration(7);
    ASSERT_NE(record, nullptr);
    record->Bus = {true, 0};
    record->SlotMaps[tsa::miLine1PrimaryRx][5] = {0x10, 0, 1};
    form->SelectSlot(7);
    TKovaE1T1Panel* panel = KovaE1T1Panel(*form);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->E1T1_On_Bus_RadioButton->isChecked());

    bool aliveInBox = false;
    int loopsInBox = 0;
    TBoxAnswer answer([&](QMessageBox&) {
        loopsInBox = TWaitHelper::ModalDepth();
        session.UnitFactory()->DeleteUnit(unit);
        RunPostedEvents();
        aliveInBox = unit && form && frame;
    }, QMessageBox::Yes);
    panel->E1T1_On_Bus_B_RadioButton->click();

    ASSERT_EQ(answer.Texts,
        QStringList { "Switching bus will cause the timeslot allocation to be cleared. Do you want to continue?" });
    EXPECT_EQ(loopsInBox, 1);
    EXPECT_TRUE(aliveInBox) << "nothing is freed under an open box";
    if (unit) {
        EXPECT_TRUE(unit->Destroying());
        EXPECT_EQ(unit->Model().GetE1T1Configuration(7)->Bus.Bus, 0) << "the answer wrote through a deleted unit";
    }
    EXPECT_TRUE(ProcessUntil([&] { return !unit && !form && !frame; }));
    EXPECT_EQ(TWaitHelper::ModalDepth(), 0);
}

// A control card older than 1.30: the view closes while its warning box is
// open (here from inside the box's loop). The window, the box's parent,
// goes only after the box has returned.
TEST_F(ModalLoopsWindowTest, AnOldControlCardsViewClosesOnlyAfterItsWarningReturned)
{
    bool aliveInBox = false;
    TBoxAnswer answer([&](QMessageBox&) {
        unit->CloseView();
        RunPostedEvents();
        aliveInBox = form && frame;
    }, QMessageBox::Ok);
    TKova_MCU_Configuration mcu;
    ASSERT_TRUE(unit->Model().GetMCUConfiguration(mcu));
    mcu.FirmwareVersionText = "1.29";
    unit->Model().StoreConfiguration(9, mcu);
    form->RefillPanel(9);

    ASSERT_EQ(answer.Texts.size(), 1);
    EXPECT_TRUE(answer.Texts[0].startsWith("Warning - This GUI only supports contact with Kova's with MCU Version 1.30"));
    EXPECT_TRUE(aliveInBox);
    EXPECT_TRUE(ProcessUntil([&] { return !form && !frame; }));
    EXPECT_FALSE(unit->Viewing());
}

// Another copy configures the rack: its notice stays answerable although
// the read-only sweep runs while it is open.
TEST_F(ModalLoopsWindowTest, TheReadOnlySweepLeavesTheLockOutNoticeAnswerable)
{
    bool okEnabled = false;
    bool inputsDisabled = false;
    TBoxAnswer answer([&](QMessageBox& box) {
        form->ReadOnlyTimerTimer();
        okEnabled = box.button(QMessageBox::Ok) && box.button(QMessageBox::Ok)->isEnabled();
        const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
        inputsDisabled = !buttons.isEmpty();
        for (QPushButton* b : buttons)
            if (b->window() == form->window() && b->isEnabled())
                inputsDisabled = false;
    }, QMessageBox::Ok);
    form->tmrUnitLockOutTimer();
    EXPECT_EQ(answer.Texts, QStringList { TKova_Form::LockOutAnonymousText });
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(inputsDisabled) << "the window's own buttons are swept";
}

// The sweep itself: a box or dialog below the view is a window of its own.
TEST(ReadOnlySweep, DisablesTheViewsInputsButNotItsBoxesAndDialogs)
{
    QWidget view;
    auto* edit = new QLineEdit(&view);
    auto* inner = new QWidget(&view);
    auto* button = new QPushButton(inner);
    auto* box = new QMessageBox(QMessageBox::Information, "t", "x", QMessageBox::Ok, &view);
    auto* dialog = new QDialog(inner);
    auto* dialogEdit = new QLineEdit(dialog);
    DisableInputControls(&view);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(box->button(QMessageBox::Ok)->isEnabled());
    EXPECT_TRUE(dialogEdit->isEnabled());
}

// A window that frees itself on close goes at once outside any loop, and
// only after the loop returns when it closes inside one.
TEST(ModalLoop, AWindowClosedInsideABoxGoesAfterTheBox)
{
    QPointer<QWidget> window = new QWidget;
    DeleteOnCloseAfterLoops(window);
    window->show();
    bool aliveInBox = false;
    TBoxAnswer answer([&](QMessageBox&) {
        window->close();
        RunPostedEvents();
        aliveInBox = window;
    }, QMessageBox::Ok);
    EXPECT_EQ(ShowMessageBox(nullptr, QMessageBox::Information, "t", "closing", QMessageBox::Ok), QMessageBox::Ok);
    EXPECT_TRUE(aliveInBox);
    EXPECT_TRUE(ProcessUntil([&] { return window.isNull(); }));

    QPointer<QWidget> other = new QWidget;
    DeleteOnCloseAfterLoops(other);
    other->show();
    other->close();
    RunPostedEvents();
    EXPECT_TRUE(other.isNull());
}

// A window's box stands over the window it carries; Over gives the same box
// over another window (the main window's boxes over the firmware update
// window), and a box whose window has gone stands over none. A test's
// answer, which takes no window, answers every one of them.
TEST(ModalLoop, ABoxStandsOverTheWindowItCarries)
{
    QWidget first;
    first.show();
    auto second = std::make_unique<QWidget>();
    second->show();
    QWidget* const secondWindow = second.get();
    QList<QWidget*> parents;
    TBoxAnswer answer([&](QMessageBox& box) { parents << box.parentWidget(); }, QMessageBox::Ok);
    const TMessageBoxFunction box = MessageBoxFunction(&first);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Window(), &first);
    EXPECT_EQ(box(QMessageBox::Information, "over the first", QMessageBox::Ok), QMessageBox::Ok);
    const TMessageBoxFunction over = box.Over(second.get());
    EXPECT_EQ(over.Window(), second.get());
    EXPECT_EQ(over(QMessageBox::Information, "over the second", QMessageBox::Ok), QMessageBox::Ok);
    second.reset();
    EXPECT_EQ(over.Window(), nullptr);
    EXPECT_EQ(over(QMessageBox::Information, "over none", QMessageBox::Ok), QMessageBox::Ok);
    EXPECT_EQ(parents, (QList<QWidget*> {&first, secondWindow, nullptr}));
    EXPECT_EQ(answer.Texts, QStringList({"over the first", "over the second", "over none"}));

    QStringList answered;
    TMessageBoxFunction scripted = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        answered << text;
        return QMessageBox::Yes;
    };
    EXPECT_EQ(scripted.Over(&first)(QMessageBox::Question, "scripted", QMessageBox::Yes), QMessageBox::Yes);
    EXPECT_EQ(answered, QStringList({"scripted"}));
    // A page that asks through its window's box by reference meets the box
    // the window holds when it asks (tests put theirs after the pages).
    TMessageBoxFunction windowBox = MessageBoxFunction(&first);
    const TMessageBoxFunction pageBox = std::cref(windowBox);
    windowBox = scripted;
    EXPECT_EQ(pageBox(QMessageBox::Question, "through the window", QMessageBox::Yes), QMessageBox::Yes);
    EXPECT_EQ(answered, QStringList({"scripted", "through the window"}));
    EXPECT_FALSE(TMessageBoxFunction(std::function<QMessageBox::StandardButton(
        QMessageBox::Icon, const QString&, QMessageBox::StandardButtons)> {}));
}

// A release asked for inside a box, or before a box opened, runs only once
// the box has returned.
TEST(ModalLoop, ReleasesWaitForTheBoxesOnTheStack)
{
    int owner = 0;
    QObject context;
    int runs = 0;
    TWaitHelper::WhenReleased(&owner, &context, [&] { ++runs; }); // posted, not yet run
    TBoxAnswer answer([&](QMessageBox&) {
        RunPostedEvents();
        EXPECT_EQ(runs, 0);
        TWaitHelper::WhenReleased(&owner, &context, [&] { ++runs; });
        RunPostedEvents();
        EXPECT_EQ(runs, 0);
    }, QMessageBox::Ok);
    ShowMessageBox(nullptr, QMessageBox::Information, "t", "release", QMessageBox::Ok);
    EXPECT_EQ(answer.Texts.size(), 1);
    EXPECT_TRUE(ProcessUntil([&] { return runs == 2; }));
}

// Once the program ends no box, dialog or menu opens; one open is ended.
TEST(ModalLoop, TheEndOfTheProgramEndsOpenLoopsAndRefusesNewOnes)
{
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QTimer::singleShot(10, [] {
        TWaitHelper::CancelAllWaits();
        EndModalLoops();
    });
    answer = ShowMessageBox(nullptr, QMessageBox::Question, "t", "a question without an escape",
        QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer, QMessageBox::NoButton);
    EXPECT_EQ(TWaitHelper::ModalDepth(), 0);

    EXPECT_EQ(ShowMessageBox(nullptr, QMessageBox::Information, "t", "late", QMessageBox::Ok), QMessageBox::NoButton);
    QDialog dialog;
    EXPECT_EQ(ExecModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    QMenu menu;
    menu.addAction("item");
    EXPECT_EQ(ExecMenu(menu, QPoint(0, 0)), nullptr);
    EXPECT_FALSE(menu.isVisible());
}
