// Every window at the size the program opens it (the main window at
// 1024 x 768): emulated units of every family, each unit's window opened as
// the operator opens it, every slot's panel and every page of every page
// control shown in turn; no visible control may overlap a sibling, stick
// out of its parent or cut its caption, no captioned button may be lower
// than its caption, no list value may be cut short in its column, and
// after each tab is chosen every other tab is on the strip or brought there
// by an arrow. The failure lists the offenders.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves a picture of the main window with
// each family's window open (run under a real display server to see what
// an operator sees).
#include "Main_Window.h"

#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Ombrell_Window_Support.h"
#include "Program_Settings_Fixture.h"
#include "Test_Main_Form.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Window.h"
#include "operator_tools/New_Unit.h"
#include "kova_window/tsa/TSA_Form.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QToolButton>
#include <gtest/gtest.h>
#include <array>
#include <iostream>
#include <vector>

namespace {

struct TFamilyCase {
    const char* Name;
    TQelUnitType Type;
    QByteArray Address;
    // The slots whose panels the window shows, in the order clicked.
    std::vector<int> Slots;
};

const TFamilyCase Families[] = {
    {"Kova", utKova, "127.0.0.61", {9, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"Tallisar", utTallisar, "127.0.0.62", {9, 1, 8, 6}},
    {"Cassedo", utCassedo, "127.0.0.63", {9, 1, 8, 6}},
    {"Dunmore Lite", utZenthar, "127.0.0.64", {9, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"Ombrell", utZentharNG, "127.0.0.65", {}},
};

// Every kind of Kova card panel: codec, 10- and 5-channel aux data, voice,
// JPEG2000, the IP card in slot 7 and an E1 card in slot 8; then a T1 card
// in slot 8 (its card options add the line code and build-out groups).
constexpr std::array<int, 8> KovaCards {1, 11, 19, 23, 26, 3, 9, 15};
constexpr std::array<int, 8> KovaT1Cards {1, 11, 19, 23, 26, 3, 9, 13};

class WindowLayout : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({{"ConfigOptions.ini", "[Appearance]\r\nAppName=Network Management System\r\n"
                                                 "[ConfigOptions]\r\nSpeedConnectPanel=1\r\n"}});
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        form.resize(1024, 768);
        form.show();
        Settle();
    }
    void TearDown() override
    {
        form.close();
        TProgramSettingsTest::TearDown();
    }
    // The unit as the operator adds one (the top view of the tree).
    TAbstractQelUnit* AddUnit(const TFamilyCase& family)
    {
        QByteArray error;
        TAbstractQelUnit* unit = AddNewUnit(*form.UnitFactory(), form.ComputerFactory(), family.Type, family.Address,
            nullptr, nullptr, 1024, 600, &error);
        EXPECT_NE(unit, nullptr) << error.constData();
        if (!unit)
            return nullptr;
        unit->SetShortDescription(QByteArray("Emulated ") + family.Name);
        if (auto* kova = qobject_cast<TKova*>(unit))
            FeedEmulatedCards(*kova, KovaCards);
        unit->SetActive(true);
        // The emulated unit answers the program's polls: its window shows
        // what it reports.
        EXPECT_TRUE(ProcessUntil([unit] { return unit->CanOpenView(); }, 5000)) << family.Name;
        return unit;
    }
    // The window's own handlers and the emulated unit's replies get their turn.
    static void Settle(int ms = 150) { ProcessUntil([] { return false; }, ms); }
    // The offenders but those the windows have by design: a time-slot
    // preview is wider and taller than the panel that shows its first part.
    QStringList Offenders()
    {
        QStringList lines = LayoutOffenders(&form);
        lines.removeIf([](const QString& line) {
            return line.contains(QLatin1String("TTSA_Transport_E1T1")) && line.contains(QLatin1String("is cut by its parent"));
        });
        return lines;
    }
    void Screenshot(const QString& name)
    {
        const QByteArray folder = qgetenv("QNMS_LAYOUT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        Settle(400);
        QDir().mkpath(QString::fromLocal8Bit(folder));
        form.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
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

    TTestMain_Form form;
};

TEST_F(WindowLayout, TheMainWindowAtItsOpeningSizeShowsEveryToolButtonAndEveryNode)
{
    TAbstractQelUnit* kova = nullptr;
    for (const TFamilyCase& family : Families) {
        TAbstractQelUnit* unit = AddUnit(family);
        ASSERT_NE(unit, nullptr) << family.Name;
        if (family.Type == utKova)
            kova = unit;
    }
    Settle(1000);
    QStringList offenders = Offenders();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
    Screenshot(QStringLiteral("main_window"));

    // The time-slot editor over the work area, its close button on the
    // tool bar.
    form.UnitFactory()->SelectUnit(kova);
    form.TSA_SpeedButton->trigger();
    ASSERT_NE(TSA_Form(), nullptr) << form.Messages.join('|').toStdString();
    Settle(300);
    EXPECT_TRUE(form.sbToggleTSA->isVisible());
    offenders = Offenders();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
    Screenshot(QStringLiteral("tsa_editor"));
    form.sbToggleTSA->click();
    ProcessUntil([] { return TSA_Form() == nullptr; });
    EXPECT_EQ(TSA_Form(), nullptr);
}

// The operator's paged dialog from the main window's tool bar, at the size
// it opens: every page readable, every tab on the strip or in reach.
TEST_F(WindowLayout, EveryPageOfTheSettingsDialogIsReadableAtTheOpeningSize)
{
    QStringList offenders;
    bool shown = false;
    form.Drive = [&](QDialog& dialog) {
        dialog.show();
        Settle(100);
        shown = dialog.isVisible();
        offenders = WalkPages(&dialog, [&dialog] { return LayoutOffenders(&dialog) + SqueezedButtons(&dialog); },
            [] { Settle(30); });
        return int(QDialog::Rejected);
    };
    form.actSettings->trigger();
    ASSERT_EQ(form.Dialogs, QStringList {"Control Settings..."});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowLayout, EveryPageOfEveryFamilysWindowIsReadableAtTheOpeningSize)
{
    for (const TFamilyCase& family : Families) {
        SCOPED_TRACE(family.Name);
        TAbstractQelUnit* unit = AddUnit(family);
        ASSERT_NE(unit, nullptr);
        form.UnitFactory()->SelectUnit(unit);
        Settle(1000);
        if (family.Type == utZentharNG) {
            WalkWebWindow(*unit);
            continue;
        }
        unit->CreateUnitWindow();
        TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
        ASSERT_NE(window, nullptr);
        // A box the walk brings up is noted and answered No.
        window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            form.Messages << text;
            return QMessageBox::No;
        };
        Settle(500);
        // Every family names the unit in the main caption and keeps the
        // program's build in it.
        EXPECT_TRUE(form.windowTitle().contains(QLatin1String("(Build #"))) << form.windowTitle().toStdString();

        // A codec window first waits a fixed count of polls for the unit's
        // status and shows no panel meanwhile: the walk cuts the count short.
        if (auto* codec = qobject_cast<TCassedoTallisar*>(unit)) {
            codec->WaitingCountdown = std::min(codec->WaitingCountdown, 1);
            EXPECT_TRUE(ProcessUntil([codec] { return !codec->WaitingForStatus; }, 3000));
        }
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
