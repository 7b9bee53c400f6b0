#include "util/Console.h"
#include "operator/Console_Window.h"
#include "ui/widgets/KCS_Global_Widget.h"

#include <QCheckBox>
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
    void SetUp() override { Console().SetMirrorToStderr(false); }
    void TearDown() override { Console().SetMirrorToStderr(true); }
};

} // namespace

TEST_F(ConsoleWindow, ShowsEarlierLinesAndFollowsNewOnesWhileRunning)
{
    Console().AddLine("before the window");
    TConsole_Form form;
    ASSERT_EQ(form.lbLog->count(), Console().Lines().size());
    EXPECT_EQ(form.lbLog->item(form.lbLog->count() - 1)->text(), "before the window");
    EXPECT_TRUE(form.btnRun->isChecked());
    EXPECT_FALSE(form.btnStop->isChecked());

    form.AddError("Received UDP packet which did not contain correct status header");
    form.AddWarning("w\xe9");
    Console().AddLine("plain");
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
    const int limit = TConsole::MaxLines + TConsole::TrimStep;
    for (int i = 0; i < limit + 5; ++i)
        Console().AddError("Received UDP packet which did not contain correct status header " + QByteArray::number(i));
    const QList<QByteArray>& lines = Console().Lines();
    EXPECT_LE(lines.size(), limit);
    EXPECT_GE(lines.size(), TConsole::MaxLines);
    EXPECT_EQ(lines.last(), "Error : Received UDP packet which did not contain correct status header "
        + QByteArray::number(limit + 4));
    EXPECT_EQ(form.lbLog->count(), lines.size());
    EXPECT_EQ(form.lbLog->item(0)->text(), QString::fromLatin1(lines.first()));
}

TEST_F(ConsoleWindow, StopKeepsSelectionAndScrollRunFollowsOnlyLaterLines)
{
    TConsole_Form form;
    form.resize(400, 200);
    form.show();
    for (int i = 0; i < 200; ++i)
        Console().AddLine("line " + QByteArray::number(i));
    QScrollBar* bar = form.lbLog->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    form.btnStop->click();
    EXPECT_TRUE(form.btnStop->isChecked());
    EXPECT_FALSE(form.btnRun->isChecked()); // one group: only one down
    bar->setValue(bar->maximum() / 2);
    const int selected = form.lbLog->currentRow();
    const int scroll = bar->value();
    const int count = form.lbLog->count();
    for (int i = 0; i < 50; ++i)
        Console().AddLine("while stopped");
    EXPECT_EQ(form.lbLog->count(), count + 50); // nothing is dropped
    EXPECT_EQ(form.lbLog->currentRow(), selected);
    EXPECT_EQ(bar->value(), scroll);

    form.btnRun->click();
    EXPECT_FALSE(form.btnStop->isChecked());
    EXPECT_EQ(form.lbLog->currentRow(), selected); // pressing Run alone changes nothing
    Console().AddLine("after run");
    EXPECT_EQ(form.lbLog->currentRow(), form.lbLog->count() - 1);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ConsoleWindow, GlobalFormIsCreatedOnceHiddenToolWindowOnTop)
{
    TConsole_Form* form = Console_Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Console_Form(), form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->windowType(), Qt::Tool);
    Console().AddLine("seen by the global form");
    EXPECT_EQ(form->lbLog->item(form->lbLog->count() - 1)->text(), "seen by the global form");
}

TEST(ReadOnlyView, DisablesInputControlsAtEveryDepth)
{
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
                              new QDateTimeEdit(inner), new DerivedEdit()};
    innerLayout->addWidget(inputs.last());
    QList<QWidget*> others = {outer, inner, new QLabel("label", inner), new QListWidget(inner), new QToolButton(inner)};

    DisableInputControls(&view);
    EXPECT_TRUE(view.isEnabled());
    for (QWidget* w : inputs)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : others)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    DisableInputControls(nullptr);
}
