/*
 * Checks the console log, the window that shows it, and the routine that makes a view read-only.
 * Lines go into one process-wide console, and an open window adds them to its list at once; while
 * Run is down, the selection and scroll position follow at the next turn of the event loop. Tests
 * therefore call Turn() before they look at the current row, and count rows from the end or
 * relative to an earlier count, because lines of earlier tests may still be there.
 */
#include "util/Console.h"
#include "operator/Console_Window.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Page_Control.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ConsoleWindow : public ::testing::Test {
protected:
    // Floods of thousands of lines would otherwise also go to stderr. The setting lives in the
    // shared console, so TearDown has to turn it back on for later tests.
    void SetUp() override { Console().SetMirrorToStderr(false); }
    void TearDown() override { Console().SetMirrorToStderr(true); }
    // One turn of the event loop: the window follows the lines of the turn.
    static void Turn() { QCoreApplication::processEvents(); }
};

} // namespace

TEST_F(ConsoleWindow, ShowsEarlierLinesAndFollowsNewOnesWhileRunning)
{
    // Added before the form exists, so it can only reach the list by the form copying the lines
    // the console already holds.
    Console().AddLine("before the window");
    TConsole_Form form;
    ASSERT_EQ(form.lbLog->count(), Console().Lines().size());
    EXPECT_EQ(form.lbLog->item(form.lbLog->count() - 1)->text(), "before the window");
    EXPECT_TRUE(form.btnRun->isChecked());
    EXPECT_FALSE(form.btnStop->isChecked());

    form.AddError("Received UDP packet which did not contain correct status header");
    // A single Latin-1 byte, which is not valid UTF-8 on its own; the list must decode the line as
    // Latin-1 to show the accented letter.
    form.AddWarning("w\xe9");
    Console().AddLine("plain");
    Turn();
    const int n = form.lbLog->count();
    EXPECT_EQ(form.lbLog->item(n - 3)->text(), "Error : Received UDP packet which did not contain correct status header");
    EXPECT_EQ(form.lbLog->item(n - 2)->text(), QString::fromLatin1("Warning : w\xe9"));
    EXPECT_EQ(form.lbLog->item(n - 1)->text(), "plain");
    EXPECT_EQ(form.lbLog->currentRow(), n - 1);
}

TEST_F(ConsoleWindow, AFloodOfLinesDropsTheOldestInsteadOfGrowingWithoutEnd)
{
    TConsole_Form form;
    form.btnStop->click(); // no scrolling per line
    // The console may grow to this size before the oldest lines are dropped, and a trim leaves at
    // least MaxLines. Adding five more than the limit forces a trim even if the console started
    // empty.
    const int limit = TConsole::MaxLines + TConsole::TrimStep;
    for (int i = 0; i < limit + 5; ++i)
        Console().AddError("Received UDP packet which did not contain correct status header " + QByteArray::number(i));
    const QList<QByteArray>& lines = Console().Lines();
    EXPECT_LE(lines.size(), limit);
    EXPECT_GE(lines.size(), TConsole::MaxLines);
    // The count starts at 0, so the last of limit + 5 lines carries the number limit + 4.
    EXPECT_EQ(lines.last(), "Error : Received UDP packet which did not contain correct status header "
        + QByteArray::number(limit + 4));
    // The list must drop the same rows as the console: an equal count and an equal first line show
    // that both lost them from the front.
    EXPECT_EQ(form.lbLog->count(), lines.size());
    EXPECT_EQ(form.lbLog->item(0)->text(), QString::fromLatin1(lines.first()));
}

TEST_F(ConsoleWindow, StopKeepsSelectionAndScrollRunFollowsOnlyLaterLines)
{
    TConsole_Form form;
    // Small enough that 200 lines don't fit, which gives the scroll bar a range to test.
    form.resize(400, 200);
    form.show();
    for (int i = 0; i < 200; ++i)
        Console().AddLine("line " + QByteArray::number(i));
    Turn();
    QScrollBar* bar = form.lbLog->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    form.btnStop->click();
    EXPECT_TRUE(form.btnStop->isChecked());
    EXPECT_FALSE(form.btnRun->isChecked()); // one group: only one down
    // Away from the end, so that any following of new lines would show as a changed value.
    bar->setValue(bar->maximum() / 2);
    const int selected = form.lbLog->currentRow();
    const int scroll = bar->value();
    const int count = form.lbLog->count();
    for (int i = 0; i < 50; ++i)
        Console().AddLine("while stopped");
    Turn();
    EXPECT_EQ(form.lbLog->count(), count + 50); // nothing is dropped
    EXPECT_EQ(form.lbLog->currentRow(), selected);
    EXPECT_EQ(bar->value(), scroll);

    form.btnRun->click();
    EXPECT_FALSE(form.btnStop->isChecked());
    EXPECT_EQ(form.lbLog->currentRow(), selected); // pressing Run alone changes nothing
    Console().AddLine("after run");
    Turn();
    EXPECT_EQ(form.lbLog->currentRow(), form.lbLog->count() - 1);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A flood of lines moves the selection (which lays out the whole list) once
// a turn of the event loop, after the turn's last line, whether the window
// shows or was opened and hidden again; the lines themselves are in the
// list at once.
TEST_F(ConsoleWindow, AFloodMovesTheSelectionOnceATurnShownOrHidden)
{
    TConsole_Form* form = Console_Form();
    form->resize(400, 200);
    form->show();
    // Lets a move still owed from earlier lines happen before the counting starts.
    Turn();
    int moves = 0;
    // The global form outlives this test, but the slot writes to the local counter. Destroying
    // this object breaks the connection, so no later move writes to a variable that is gone.
    QObject counting; // ends the count with the test
    QObject::connect(form->lbLog->selectionModel(), &QItemSelectionModel::currentRowChanged, &counting,
        [&moves] { ++moves; });
    QScrollBar* bar = form->lbLog->verticalScrollBar();
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden again");
        form->setVisible(shown);
        moves = 0;
        const int before = form->lbLog->count();
        for (int i = 0; i < 2000; ++i)
            Console().AddWarning("Could not send to unit " + QByteArray::number(i));
        EXPECT_EQ(form->lbLog->count(), before + 2000);
        EXPECT_EQ(moves, 0);
        Turn();
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(form->lbLog->currentRow(), form->lbLog->count() - 1);
        EXPECT_EQ(form->lbLog->currentItem()->text(), "Warning : Could not send to unit 1999");
        Turn();
        EXPECT_EQ(moves, 1); // nothing new: nothing moves
    }
    form->show();
    Turn();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Stop pressed before the turn ends: the list keeps its place.
    Console().AddLine("then stopped");
    // Stop also holds for a move still owed for a line already added. That line is in the list, so
    // the selection stays one row above it, at count - 2.
    form->btnStop->click();
    moves = 0;
    Turn();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(form->lbLog->currentRow(), form->lbLog->count() - 2);
}

TEST_F(ConsoleWindow, GlobalFormIsCreatedOnceHiddenToolWindowOnTop)
{
    TConsole_Form* form = Console_Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Console_Form(), form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->windowType(), Qt::Tool);
    // Checked without a Turn(), since rows are added as the line comes in and only the selection
    // waits.
    Console().AddLine("seen by the global form");
    EXPECT_EQ(form->lbLog->item(form->lbLog->count() - 1)->text(), "seen by the global form");
}

TEST(ReadOnlyView, DisablesInputControlsAtEveryDepth)
{
    // Subclasses of an input control must be disabled too. Without Q_OBJECT it has no meta object
    // of its own, so a failure message names it QLineEdit.
    class DerivedEdit : public QLineEdit {};
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    auto* outer = new QGroupBox("outer", &view);
    layout->addWidget(outer);
    auto* outerLayout = new QVBoxLayout(outer);
    auto* inner = new QGroupBox("inner", outer);
    outerLayout->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);

    QList<QWidget*> inputs = {new QLineEdit(&view), new QCheckBox(outer), new QRadioButton(inner),
                              new QComboBox(inner), new QPushButton(inner), new QSpinBox(inner),
                              new QDateTimeEdit(inner), new QToolButton(inner), new DerivedEdit()};
    // Created without a parent; adding it to the layout makes inner its parent, which puts it
    // below the view and lets the view delete it.
    innerLayout->addWidget(inputs.last());
    // A tool button that only shows, and the page control's scroll arrows.
    auto* filter = new QToolButton(inner);
    MarkShowsOnly(filter);
    auto* pages = new TPageControl(inner);
    // The group boxes belong here because a disabled parent disables everything inside it, which
    // would take the label and the list along.
    QList<QWidget*> others = {outer, inner, new QLabel("label", inner), new QListWidget(inner), filter,
                              pages->findChild<TPageTabBar*>()->ScrollArrow(false),
                              pages->findChild<TPageTabBar*>()->ScrollArrow(true)};
    // Some of these may start disabled, so they are enabled first and the later check shows only
    // what DisableInputControls did.
    for (QWidget* w : others)
        w->setEnabled(true);

    DisableInputControls(&view);
    EXPECT_TRUE(view.isEnabled());
    // The view and both group boxes stay enabled, so a disabled input here was disabled itself and
    // not through its parent.
    for (QWidget* w : inputs)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : others)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // A null view is accepted and does nothing.
    DisableInputControls(nullptr);
}
