// The pages a unit window hides stay hidden by every road, the paging keys
// page a unit window's visible tabs and switch between the tree and the
// unit's window as "Tree" does, and the scroll of a polled panel's tab strip
// holds through the polls: each on the running main window with emulated
// units, their windows opened as the operator opens them.
#include "Main_Window.h"

#include "Layout_Check.h"
#include "Window_Layout_Walk.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "kova_window/Kova_Window.h"

#include <QAction>
#include <QKeyEvent>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

class UnitWindowPaging : public TWindowLayoutTest { };

// The pages a unit window hides from this operator stay hidden by every
// road, from every tab: a key or wheel turn, an assistive tool's press on
// the hidden tab (which it is not offered), a mnemonic, code's
// setCurrentIndex. The E1 card's "Firmware Update" without EngineerMode,
// the 4-wire card's 2-wire "Codec Config", the codec's "SIP Connect" and
// "Debug..." and its control card's "Passwords".
TEST_F(UnitWindowPaging, NoRoadShowsAHiddenPageOfTheUnitWindows)
{
    const struct {
        const TFamilyCase& Family;
        int Slot;
        QStringList Hidden;
    } cases[] = {
        {Families[0], 8, {"Firmware Update"}},
        {Families[0], 4, {"Codec Config", "Firmware Update"}},
        {Families[2], 8, {"SIP Connect", "Debug..."}},
        {Families[2], 9, {"Passwords"}},
    };
    QMap<QByteArray, TAbstractQelUnit*> units;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Family.Name << " slot " << c.Slot);
        TAbstractQelUnit*& unit = units[c.Family.Address];
        if (!unit)
            unit = AddUnit(c.Family);
        ASSERT_NE(unit, nullptr);
        TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
        if (!window)
            window = OpenWindow(*unit);
        ASSERT_NE(window, nullptr);
        if (auto* kova = dynamic_cast<TKova_Form*>(window))
            kova->SelectSlot(c.Slot);
        else
            unit->IsSlotOccupied(c.Slot);
        Settle(300);
        TPageControl* pages = ShownPages(window);
        ASSERT_NE(pages, nullptr);
        QStringList hidden;
        for (int i = 0; i < pages->count(); ++i)
            if (!pages->isTabVisible(i))
                hidden << pages->tabText(i);
        for (const QString& caption : c.Hidden)
            EXPECT_TRUE(hidden.contains(caption)) << caption.toStdString() << " among " << hidden.join('|').toStdString();
        const int kept = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            pages->tabBar()->setCurrentIndex(i);
            const QStringList shown = HiddenPagesChosen(pages);
            EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        }
        pages->setCurrentIndex(kept);
    }
    for (TAbstractQelUnit* unit : std::as_const(units)) {
        unit->CloseView();
        ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; });
    }
}

// In a unit window in the work area, Ctrl+Tab and Ctrl+Shift+Tab (and
// Ctrl+PageDown, Ctrl+PageUp) page through the shown panel's visible tabs,
// wherever the focus is in the window; the unit window stays in front and
// the caption names its unit. Outside a paged window, on the tree, Ctrl+Tab
// switches as "Tree" does: the caption, the tree and the unit's window
// stay in step both ways.
TEST_F(UnitWindowPaging, PagingKeysInAUnitWindowPageItsTabsAndSwitchingKeepsTheMainWindowInStep)
{
    TAbstractQelUnit* unit = AddUnit(Families[0]);
    ASSERT_NE(unit, nullptr);
    const QString mainCaption = form.windowTitle();
    form.UnitFactory()->SelectUnit(unit);
    Settle(300);
    form.actTree->trigger();
    Settle(500);
    auto* window = dynamic_cast<TKova_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    ASSERT_NE(window, nullptr);
    window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        form.Messages << text;
        return QMessageBox::No;
    };
    const QString unitCaption = form.windowTitle();
    ASSERT_NE(unitCaption, mainCaption);
    window->SelectSlot(8);
    Settle(300);
    TPageControl* pages = ShownPages(window);
    ASSERT_NE(pages, nullptr);
    const auto inFront = [this] {
        const QList<QMdiSubWindow*> order = form.MdiArea->subWindowList(QMdiArea::StackingOrder);
        return !order.isEmpty() && order.last() != form.FamilyTreeWindow();
    };
    ASSERT_TRUE(inFront());
    QList<int> open;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i) && pages->isTabEnabled(i))
            open << i;
    ASSERT_GT(open.size(), 2);
    const struct {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Step;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    // On the bar, on the page shown, and on the window outside the pages.
    const std::function<QWidget*()> targets[] = {[pages] { return static_cast<QWidget*>(pages->tabBar()); },
        [pages] { return pages->currentWidget(); }, [window] { return static_cast<QWidget*>(window); }};
    for (const auto& key : keys)
        for (const auto& target : targets)
            for (int k = 0; k < open.size(); ++k) {
                pages->setCurrentIndex(open[k]);
                CtrlChord(target(), key.Key, key.Modifiers);
                Settle(5);
                EXPECT_EQ(pages->currentIndex(), open[(k + key.Step + int(open.size())) % int(open.size())])
                    << key.Name << " from " << open[k] << " on " << target()->metaObject()->className();
                EXPECT_TRUE(inFront()) << key.Name;
                EXPECT_EQ(form.windowTitle().toStdString(), unitCaption.toStdString()) << key.Name;
            }
    // Ctrl+Tab on the tree behind: the unit's window closes as by "Tree",
    // the caption is the program's again, and back.
    QWidget* tree = form.FamilyTreeWindow();
    ASSERT_NE(tree, nullptr);
    CtrlChord(tree, Qt::Key_Tab, Qt::ControlModifier);
    ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; }, 3000);
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*unit), nullptr);
    EXPECT_EQ(form.windowTitle().toStdString(), mainCaption.toStdString());
    CtrlChord(tree, Qt::Key_Tab, Qt::ControlModifier);
    ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) != nullptr; }, 3000);
    Settle(300);
    EXPECT_NE(TUnit_Window_Frame::OpenFor(*unit), nullptr);
    EXPECT_EQ(form.windowTitle().toStdString(), unitCaption.toStdString());
    EXPECT_TRUE(inFront());
    form.actTree->trigger();
    ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; }, 3000);
}

// The emulated codec's IP panel, polled by the program: the panel sets its
// tabs' captions and visibility on each status reply, which lays the strip's
// tabs out again. With the first tab chosen the right arrow, and with the
// last the left arrow, moves the strip, and it stays where the arrow left it
// through the polls until another tab is chosen.
TEST_F(UnitWindowPaging, TheArrowsScrollOfThePolledCodecPanelHoldsThroughItsPolls)
{
    TAbstractQelUnit* unit = AddUnit(Families[2]);
    ASSERT_NE(unit, nullptr);
    auto* window = dynamic_cast<TCassedoTallisar_Form*>(OpenWindow(*unit));
    ASSERT_NE(window, nullptr);
    unit->IsSlotOccupied(8);
    Settle(300);
    auto* pages = qobject_cast<TPageControl*>(window->pgcConnectionSetup);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(pages->isVisible());
    TPageTabBar* bar = pages->PageBar();
    ASSERT_TRUE(bar->ScrollArrow(true)->isVisible());
    int first = -1;
    int last = -1;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i)) {
            last = i;
            if (first < 0)
                first = i;
        }
    for (const int chosen : {first, last}) {
        SCOPED_TRACE(pages->tabText(chosen).toStdString());
        bar->setCurrentIndex(chosen);
        Settle(100);
        QToolButton* arrow = bar->ScrollArrow(chosen == first);
        ASSERT_TRUE(arrow->isEnabled());
        const int start = bar->TabRect(chosen).left();
        arrow->click();
        const int scrolled = bar->TabRect(chosen).left();
        EXPECT_NE(scrolled, start);
        // The program polls the unit once a second.
        Settle(2500);
        EXPECT_EQ(bar->TabRect(chosen).left(), scrolled);
    }
    unit->CloseView();
    ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; });
}

} // namespace
