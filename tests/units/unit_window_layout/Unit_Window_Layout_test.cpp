// Every family's window at the size the program opens it (the main window
// at 1024 x 768): emulated units of every family added as the operator adds
// them, each unit's window opened as the operator opens it, every slot's
// panel and every page of every page control shown in turn; no visible
// control may overlap a sibling, stick out of its parent or cut its
// caption, no captioned button may be lower than its caption, no list value
// may be cut short in its column, and after each tab is chosen every other
// tab is on the strip or brought there by an arrow. The failure lists the
// offenders.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves a picture of the main window with
// each family's window open (run under a real display server to see what
// an operator sees).
#include "Main_Window.h"

#include "Layout_Check.h"
#include "Ombrell_Window_Support.h"
#include "Window_Layout_Walk.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Window.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <iostream>

namespace {

class UnitWindowLayout : public TWindowLayoutTest {
protected:
    // With QNMS_LAYOUT_SCREENSHOTS_EVERY_PAGE=1 too, every page the walk
    // shows is saved (<family>_<n>.png), for looking over the pages by eye.
    void PageShot(const QString& family, int& count)
    {
        const QByteArray folder = qgetenv("QNMS_LAYOUT_SCREENSHOTS");
        if (folder.isEmpty() || qgetenv("QNMS_LAYOUT_SCREENSHOTS_EVERY_PAGE") != "1")
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        form.grab().save(QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(folder), family).arg(++count, 2, 10, QLatin1Char('0')));
    }

    // The Ombrell's window is the unit's web page in the embedded browser,
    // maximised in the work area; the browser draws the page itself, the
    // walk checks the window's own controls around it.
    void WalkWebWindow(TAbstractQelUnit& unit)
    {
        if (const char* why = EmbeddedBrowserSkipReason()) {
            std::cout << "Ombrell window not walked: " << why << std::endl;
            return;
        }
        const bool embedded = EmbeddedBrowser;
        EmbeddedBrowser = true;
        unit.CreateUnitWindow();
        ASSERT_EQ(TOmbrellWindowForm::OpenWindows().size(), 1);
        Settle(500);
        EXPECT_TRUE(TOmbrellWindowForm::OpenWindows().first()->isVisible());
        const QStringList offenders = Offenders() + SqueezedButtons(TOmbrellWindowForm::OpenWindows().first());
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
        Screenshot(QStringLiteral("ombrell"));
        CloseAllOmbrellWebWindows();
        ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 3000);
        EmbeddedBrowser = embedded;
    }
};

TEST_F(UnitWindowLayout, EveryPageOfEveryFamilysWindowIsReadableAtTheOpeningSize)
{
    for (const TFamilyCase& family : Families) {
        SCOPED_TRACE(family.Name);
        TAbstractQelUnit* unit = AddUnit(family);
        ASSERT_NE(unit, nullptr);
        if (family.Type == utZentharNG) {
            form.UnitFactory()->SelectUnit(unit);
            Settle(1000);
            WalkWebWindow(*unit);
            continue;
        }
        // A box the walk brings up is noted and answered No.
        TUnit_Window_Frame* window = OpenWindow(*unit);
        ASSERT_NE(window, nullptr);
        // Every family names the unit in the main caption and keeps the
        // program's build in it.
        EXPECT_TRUE(form.windowTitle().contains(QLatin1String("(Build #"))) << form.windowTitle().toStdString();
        const QString shotName = QString::fromLatin1(family.Name).replace(QLatin1Char(' '), QLatin1Char('_')).toLower();
        int shots = 0;
        const auto settlePage = [&] {
            Settle(30);
            PageShot(shotName, shots);
        };
        // The window's rows are held to their captions' height too: choices
        // stacked in a group too small for them fail the walk.
        // Nor is a list's value cut short in its column.
        const auto check = [this, window] { return Offenders() + SqueezedButtons(window) + ElidedCells(window); };
        QStringList offenders = WalkPages(window, check, settlePage);
        auto* kova = dynamic_cast<TKova_Form*>(window);
        const auto walkSlot = [&](int slot, const QString& prefix) {
            if (kova)
                kova->SelectSlot(slot);
            else
                unit->IsSlotOccupied(slot);
            Settle(100);
            for (const QString& line : WalkPages(window, check, settlePage))
                if (!offenders.contains(line))
                    offenders << prefix + line;
        };
        for (int slot : family.Slots)
            walkSlot(slot, QStringLiteral("slot %1: ").arg(slot));
        if (kova) {
            FeedEmulatedCards(*qobject_cast<TKova*>(unit), KovaT1Cards);
            walkSlot(8, QStringLiteral("slot 8 (T1): "));
        }
        // The codec's connection pages that this unit does not offer (the
        // ISDN pages, where the ISDN Lines box moves in) are walked too.
        if (auto* codec = dynamic_cast<TCassedoTallisar_Form*>(window)) {
            unit->IsSlotOccupied(8);
            Settle(100);
            QTabWidget* pages = codec->pgcConnectionSetup;
            QList<int> hidden;
            for (int i = 0; i < pages->count(); ++i)
                if (!pages->isTabVisible(i)) {
                    hidden << i;
                    pages->setTabVisible(i, true);
                }
            // The red note of an audio profile other than the default shows
            // under the codec rows: it must not cover them.
            const auto settleWithNotes = [&] {
                Settle(30);
                for (const char* note : { "labNotEqualISDNProfile", "labNotEqualISDNProfile_2" })
                    codec->findChild<QWidget*>(QLatin1String(note))->show();
                PageShot(shotName, shots);
            };
            for (int i : hidden) {
                pages->setCurrentIndex(i);
                settleWithNotes();
                for (const QString& line : WalkPages(pages->widget(i), [this, page = pages->widget(i)] {
                         return Offenders() + SqueezedButtons(page);
                     }, settleWithNotes))
                    if (!offenders.contains(line))
                        offenders << QStringLiteral("page %1: ").arg(pages->tabText(i)) + line;
            }
            for (int i : hidden)
                pages->setTabVisible(i, false);
        }
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
        Screenshot(shotName);
        unit->CloseView();
        ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; });
    }
}

} // namespace
