// Every window at the size the program opens it (the main window at
// 1024 x 768): emulated units of every family, each unit's window opened as
// the operator opens it, every slot's panel and every page of every page
// control shown in turn; no visible control may overlap a sibling, stick
// out of its parent or cut its caption, no captioned button may be lower
// than its caption, no list value may be cut short in its column, and
// after each tab is chosen every other tab is on the strip or brought there
// by an arrow. The time-slot editor's pick dialogs open whole on the screen,
// and the operator windows (Current Alarms, the SIP windows, the Connection
// Wizard) show their texts whole. The failure lists the offenders.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves a picture of the main window with
// each family's window open (run under a real display server to see what
// an operator sees).
#include "Main_Window.h"

#include "Answered_Form.h"
#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Ombrell_Window_Support.h"
#include "Running_Main_Window.h"

#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "kova/backup/Backup_Group.h"
#include "kova_window/Route_Configuration_Form.h"
#include "kova_window/backup/Backup_Rule_Form.h"
#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "operator/SIP_Dialer_Form.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Window.h"
#include "operator_tools/New_Unit.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "alarms/Current_Alarms_Model.h"
#include "alarms/uCurrentAlarms.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "operator/SIP_Call_List_Form.h"
#include "platform/Tick_Source.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Page_Control.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMap>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <iostream>
#include <memory>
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

class WindowLayout : public TRunningMainWindowTest {
protected:
    void SetUp() override
    {
        TRunningMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Settle();
    }
    // The unit as the operator adds one (the top view of the tree); the
    // emulated unit answers the program's polls: its window shows what it
    // reports.
    TAbstractQelUnit* AddUnit(const TFamilyCase& family)
    {
        return AddEmulatedUnit(family.Type, family.Address, KovaCards, QByteArray("Emulated ") + family.Name);
    }
    // The unit's window as "Tree" opens it, its boxes noted and answered No;
    // a codec window's wait for the unit's status is cut short.
    TUnit_Window_Frame* OpenWindow(TAbstractQelUnit& unit)
    {
        form.UnitFactory()->SelectUnit(&unit);
        Settle(1000);
        unit.CreateUnitWindow();
        TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(unit);
        if (!window)
            return nullptr;
        window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            form.Messages << text;
            return QMessageBox::No;
        };
        Settle(500);
        if (auto* codec = qobject_cast<TCassedoTallisar*>(&unit)) {
            codec->WaitingCountdown = std::min(codec->WaitingCountdown, 1);
            EXPECT_TRUE(ProcessUntil([codec] { return !codec->WaitingForStatus; }, 3000));
        }
        return window;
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

// The time-slot editor's pick dialogs, opened as the operator opens them
// (the transmit row's add button, then the kind chosen): each opens whole
// on the 1024 x 768 screen the main window fills, every page readable.
TEST_F(WindowLayout, TheTimeSlotPickDialogsOpenWholeOnTheScreen)
{
    form.move(0, 0);
    TAbstractQelUnit* kova = AddUnit(Families[0]);
    ASSERT_NE(kova, nullptr);
    // E1 cards in slots 7 and 8: a cross connection joins the two.
    FeedEmulatedCards(*qobject_cast<TKova*>(kova), { 1, 11, 19, 23, 26, 3, 15, 15 });
    Settle(300);
    form.UnitFactory()->SelectUnit(kova);
    form.TSA_SpeedButton->trigger();
    ASSERT_NE(TSA_Form(), nullptr) << form.Messages.join('|').toStdString();
    Settle(300);
    const QRect screen(form.pos(), QSize(1024, 768));
    QStringList seen;
    // The pick dialog as it opens: its place and size, then its pages.
    const auto look = [&](QDialog& dialog, const QString& shot) {
        dialog.show();
        Settle(100);
        seen << dialog.windowTitle();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << dialog.windowTitle().toStdString() << " at " << dialog.frameGeometry().x() << ","
            << dialog.frameGeometry().y() << " " << dialog.frameGeometry().width() << "x"
            << dialog.frameGeometry().height();
        const QStringList offenders = WalkPages(&dialog, [&dialog] {
            QStringList lines = LayoutOffenders(&dialog) + SqueezedButtons(&dialog);
            // The preview of the line is drawn on its panel, larger than it.
            lines.removeIf([](const QString& line) {
                return line.contains(QLatin1String("TTSA_Transport_E1T1")) && line.contains(QLatin1String("is cut by its parent"));
            });
            return lines;
        }, [] { Settle(30); });
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
        // The whole screen: under a display server with a window manager,
        // the dialog's frame and title-bar buttons too.
        const QByteArray folder = qgetenv("QNMS_LAYOUT_SCREENSHOTS");
        if (!folder.isEmpty() && dialog.screen())
            dialog.screen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + shot + QStringLiteral(".png"));
        return int(QDialog::Rejected);
    };
    TTSA_CrossConnection_Form::RunDialog = [&](TTSA_CrossConnection_Form& d) { return look(d, QStringLiteral("tsa_cross_connection")); };
    TTSA_DropAndInsert_Form::RunDialog = [&](TTSA_DropAndInsert_Form& d) { return look(d, QStringLiteral("tsa_drop_and_insert")); };
    for (const uint8_t kind : { uint8_t(tsa::ckCrossConnectTx), uint8_t(tsa::ckDropAndInsert) }) {
        TTSA_Contribution_Object_Selection_Form::RunDialog = [kind](TTSA_Contribution_Object_Selection_Form& d) {
            QTreeWidgetItem* item = d.ItemOfKind(kind);
            if (!item)
                return int(QDialog::Rejected);
            d.Contribution_TreeView->setCurrentItem(item);
            d.BitBtn1->click();
            return d.result();
        };
        TSA_Form()->TransmitHolderWidget()->AddButton()->click();
        Settle(100);
    }
    TTSA_Contribution_Object_Selection_Form::RunDialog = nullptr;
    TTSA_CrossConnection_Form::RunDialog = nullptr;
    TTSA_DropAndInsert_Form::RunDialog = nullptr;
    EXPECT_EQ(seen.join('|').toStdString(), "TSA Cross Connection Configuration...|Drop and Insert Configuration...")
        << form.Messages.join('|').toStdString();
    form.sbToggleTSA->click();
    ProcessUntil([] { return TSA_Form() == nullptr; });
}

// The operator windows at their opening sizes, filled as the units fill
// them: no caption, list value or edit box text cut.
TEST_F(WindowLayout, TheOperatorWindowsShowTheirTextsWhole)
{
    TAbstractQelUnit* kova = AddUnit(Families[0]);
    TAbstractQelUnit* cassedo = AddUnit(Families[2]);
    ASSERT_NE(kova, nullptr);
    ASSERT_NE(cassedo, nullptr);
    Settle(500);
    const auto readable = [](QWidget* window) {
        return WalkPages(window, [window] {
            return LayoutOffenders(window) + SqueezedButtons(window) + ElidedCells(window);
        }, [] { Settle(30); });
    };
    const auto shot = [](QWidget* window, const char* name) {
        const QByteArray folder = qgetenv("QNMS_LAYOUT_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };

    // Current Alarms with the units' alarms, raised once the lock-out after
    // start-up has passed: their start times are shown.
    form.actCurrentAlarms->trigger();
    QWidget* alarms = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Current Alarms"))
            alarms = w;
    ASSERT_NE(alarms, nullptr);
    {
        const platform::ScopedManualClock later(platform::GetTickCount64() + TAlarmCollection::LockoutPeriodMs);
        // As the units' replies report them.
        ASSERT_TRUE(UnitEventSinks().SetUnitAlarm);
        UnitEventSinks().SetUnitAlarm(kova, 8, "E1", 7, "Reference Clock Failed", true);
        UnitEventSinks().SetUnitAlarm(cassedo, 1, "MCU", 254, "Audio loss", true);
        // The list refreshes on its timer; the units' own alarms, raised
        // during the lock-out, may be there already.
        ASSERT_TRUE(ProcessUntil([alarms] {
            const auto* list = alarms->findChild<QTreeView*>();
            int timed = 0;
            for (int r = 0; list && r < list->model()->rowCount(); ++r)
                if (list->model()->index(r, TCurrentAlarmsModel::colStartTime).data().toString()
                    != TCurrentAlarmsModel::PreExistingText)
                    ++timed;
            return timed == 2;
        }, 3000));
    }
    QStringList offenders = readable(alarms);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
    shot(alarms, "current_alarms");
    alarms->close();
    offenders.clear();

    // The SIP dialler of the Kova and its SIP Configuration, then the SIP
    // call list.
    form.UnitFactory()->SelectUnit(kova);
    QStringList dialogs;
    form.Drive = [&](QDialog& dialer) {
        // What shows over the dialler: a box is noted and answered Yes where
        // it asks (to configure the SIP settings), the SIP Configuration is
        // looked at and closed.
        QTimer watch;
        watch.setInterval(100);
        QObject::connect(&watch, &QTimer::timeout, &dialer, [&] {
            QWidget* over = QApplication::activeModalWidget();
            if (!over || over == &dialer)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(over)) {
                dialogs << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
                return;
            }
            dialogs << over->windowTitle();
            offenders << readable(over);
            shot(over, "sip_configuration");
            if (auto* settings = qobject_cast<QDialog*>(over))
                settings->reject();
            else
                over->close();
        });
        watch.start();
        dialer.show();
        Settle(300);
        dialogs << dialer.windowTitle();
        offenders << readable(&dialer);
        shot(&dialer, "sip_dialer");
        if (auto* configure = dialer.findChild<QToolButton*>(QStringLiteral("btnConfigure")))
            configure->click();
        return int(QDialog::Rejected);
    };
    form.tbtSipDialer->trigger();
    form.Drive = nullptr;
    EXPECT_TRUE(dialogs.contains(QStringLiteral("SIP Call (Emulated Kova)")) && dialogs.contains(QStringLiteral("SIP Configuration")))
        << dialogs.join('|').toStdString() << form.Messages.join('|').toStdString();
    form.tbtSipCalls->trigger();
    ASSERT_NE(form.SipCallListWindow(), nullptr);
    Settle(300);
    offenders << readable(form.SipCallListWindow());
    shot(form.SipCallListWindow(), "sip_calls");
    form.SipCallListWindow()->close();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();

    // The Connection Wizard of the codec, in the work area.
    form.UnitFactory()->SelectUnit(cassedo);
    form.actCnxWizard->trigger();
    auto* codec = qobject_cast<TCassedoTallisar*>(cassedo);
    ASSERT_TRUE(ProcessUntil([codec] { return codec->ConnectionWizard != nullptr; }, 3000))
        << form.Messages.join('|').toStdString();
    auto* wizard = dynamic_cast<QWidget*>(codec->ConnectionWizard);
    ASSERT_NE(wizard, nullptr);
    Settle(300);
    offenders = readable(wizard);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
    Screenshot(QStringLiteral("connection_wizard"));
    codec->Wizard().CloseConnectionWizardForm();
    Settle(100);
}

TEST_F(WindowLayout, EveryPageOfEveryFamilysWindowIsReadableAtTheOpeningSize)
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

// The visible page control of Window outside any other's pages (the
// selected slot's panel), or null.
TPageControl* ShownPages(QWidget* window)
{
    for (TPageControl* pages : window->findChildren<TPageControl*>())
        if (pages->isVisible()) {
            bool nested = false;
            for (QWidget* w = pages->parentWidget(); w && w != window; w = w->parentWidget())
                nested = nested || qobject_cast<TPageControl*>(w);
            if (!nested)
                return pages;
        }
    return nullptr;
}

// The pages a unit window hides from this operator stay hidden by every
// road, from every tab: a key or wheel turn, an assistive tool's press on
// the hidden tab (which it is not offered), a mnemonic, code's
// setCurrentIndex. The E1 card's "Firmware Update" without EngineerMode,
// the 4-wire card's 2-wire "Codec Config", the codec's "SIP Connect" and
// "Debug..." and its control card's "Passwords".
TEST_F(WindowLayout, NoRoadShowsAHiddenPageOfTheUnitWindows)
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
TEST_F(WindowLayout, PagingKeysInAUnitWindowPageItsTabsAndSwitchingKeepsTheMainWindowInStep)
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

// The paged dialogs the unit windows and tools open, each at the size it
// opens on the emulated units: every page readable, every tab on the strip
// or brought there by an arrow that holds, no key or wheel choosing a
// hidden tab. The dual-destination pages of the Connection Wizard show as
// in dual-destination mode (their tabs are walked, not their controls).
TEST_F(WindowLayout, EveryPageOfThePagedDialogsIsReadableAtTheOpeningSize)
{
    TAbstractQelUnit* kovaUnit = AddUnit(Families[0]);
    TAbstractQelUnit* codecUnit = AddUnit(Families[2]);
    ASSERT_NE(kovaUnit, nullptr);
    ASSERT_NE(codecUnit, nullptr);
    auto* kova = qobject_cast<TKova*>(kovaUnit);
    auto* codec = qobject_cast<TCassedoTallisar*>(codecUnit);
    ASSERT_NE(kova, nullptr);
    ASSERT_NE(codec, nullptr);
    const auto walk = [](QWidget& dialog, bool layout = true) {
        dialog.show();
        Settle(100);
        EXPECT_TRUE(dialog.isVisible()) << dialog.metaObject()->className();
        QStringList lines = WalkPages(&dialog, [&dialog, layout] {
            return layout ? LayoutOffenders(&dialog) + SqueezedButtons(&dialog) : QStringList();
        }, [] { Settle(30); });
        // A time-slot preview is wider than the panel that shows its first part.
        lines.removeIf([](const QString& line) {
            return line.contains(QLatin1String("TTSA_Transport_E1T1")) && line.contains(QLatin1String("is cut by its parent"));
        });
        return lines;
    };
    QStringList offenders;
    const auto note = [&offenders](const char* name, const QStringList& lines) {
        for (const QString& line : lines)
            offenders << QLatin1String(name) + QStringLiteral(": ") + line;
    };
    {
        // Its checks of the unit's SIP set-up are answered OK.
        Answered<TSIP_Dialer_Form> dialer(&form, 1, kovaUnit);
        dialer.Answers = {QMessageBox::Ok};
        note("SIP Dialer", walk(dialer));
    }
    {
        TfrmQVSpeedConnect wizard;
        wizard.SetUnit(codec);
        wizard.SetUnitModel(codec->QelUnitType());
        wizard.resize(form.MdiArea->viewport()->size() - QSize(4, 68));
        wizard.SetDualDestinationMode(true);
        // Its tabs only: the normal page's controls moved onto the first
        // tab keep their places on the wider normal page (left as they are).
        note("Connection Wizard", walk(wizard, false));
        wizard.SetDualDestinationMode(false);
    }
    {
        const std::unique_ptr<TRouteConfiguration_Form> route
            = TRouteConfiguration_Form::CreateForRoute(kova, 1, TKova_IP_Route());
        note("Configure Stream", walk(*route));
    }
    {
        TBackupGroup group;
        TBackupGroupRuleItem& rule = group.AddRule();
        rule.RuleID = 1;
        TBackup_Rule_Form backupRule(form.UnitFactory(), rule, group, &form);
        note("Backup Rule", walk(backupRule));
    }
    {
        const auto run = TTSA_CrossConnection_Form::RunDialog;
        bool walked = false;
        TTSA_CrossConnection_Form::RunDialog = [&](TTSA_CrossConnection_Form& dialog) {
            note("TSA Cross Connection", walk(dialog));
            walked = true;
            return int(QDialog::Rejected);
        };
        TTSA_CrossConnection_Form::PickFor(&form);
        TTSA_CrossConnection_Form::RunDialog = run;
        EXPECT_TRUE(walked);
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

// The main window at its default place, framed as on a 1,024 x 768 screen
// under a window manager whose frame takes 1 pixel at each side, 20 at the
// top and 5 at the bottom (openbox's): each family's window, opened by
// "Tree" over its unit, fits the work area's width, the rack's window
// (taller than the area) beside the area's vertical bar, so the area shows
// no horizontal bar.
TEST_F(WindowLayout, AUnitWindowInTheDefaultMainWindowNeedsNoHorizontalScrollBar)
{
    const QMargins openboxFrame(1, 20, 1, 5);
    form.resize(QRect(0, 0, TXML_Configuration::DefaultWidth, TXML_Configuration::DefaultHeight)
                    .marginsRemoved(openboxFrame)
                    .size());
    Settle(300);
    QMdiArea* area = form.MdiArea;
    for (const TFamilyCase& family : Families) {
        if (family.Type == utZentharNG)
            continue; // its web page is the browser's to scroll
        SCOPED_TRACE(family.Name);
        TAbstractQelUnit* unit = AddUnit(family);
        ASSERT_NE(unit, nullptr);
        form.UnitFactory()->SelectUnit(unit);
        Settle(300);
        form.actTree->trigger();
        ASSERT_TRUE(ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) != nullptr; }, 3000));
        TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(*unit);
        window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            form.Messages << text;
            return QMessageBox::No;
        };
        Settle(500);
        const QWidget* frame = window->parentWidget();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
            << "window " << frame->width() << " x " << frame->height() << " in a work area of "
            << area->viewport()->width() << " x " << area->viewport()->height() << " beside its bars";
        if (family.Type == utKova) {
            // The premise: the rack's window is taller than the area.
            EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << area->viewport()->height();
        }
        form.actTree->trigger();
        ASSERT_TRUE(ProcessUntil([unit] { return TUnit_Window_Frame::OpenFor(*unit) == nullptr; }, 3000));
    }
}

// The emulated codec's IP panel, polled by the program: the panel sets its
// tabs' captions and visibility on each status reply, which lays the strip's
// tabs out again. With the first tab chosen the right arrow, and with the
// last the left arrow, moves the strip, and it stays where the arrow left it
// through the polls until another tab is chosen.
TEST_F(WindowLayout, TheArrowsScrollOfThePolledCodecPanelHoldsThroughItsPolls)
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
