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

#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Ombrell_Window_Support.h"
#include "Program_Settings_Fixture.h"
#include "Test_Main_Form.h"

#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Window.h"
#include "operator_tools/New_Unit.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "alarms/Current_Alarms_Model.h"
#include "alarms/uCurrentAlarms.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "operator/SIP_Call_List_Form.h"
#include "platform/Tick_Source.h"
#include "ui/unit_window/Unit_Window_Frame.h"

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
