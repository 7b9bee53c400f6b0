// The main window and the windows it opens, at the size the program opens
// them (the main window at 1024 x 768, emulated units of every family): no
// visible control may overlap a sibling, stick out of its parent or cut its
// caption, no captioned button may be lower than its caption, no list value
// may be cut short in its column, and after each tab of a paged dialog is
// chosen every other tab is on the strip or brought there by an arrow. The
// time-slot editor's pick dialogs open whole on the screen, and the
// operator windows (Current Alarms, the SIP windows, the Connection Wizard)
// show their texts whole. The failure lists the offenders. In the main
// window at its default place under a window manager's frame no family's
// window needs a horizontal scroll bar. Every family's own window is walked
// by units/unit_window_layout.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves pictures of what the walk sees.
#include "Main_Window.h"

#include "Answered_Form.h"
#include "Kova_Window_Test_Support.h"
#include "Layout_Check.h"
#include "Window_Layout_Walk.h"

#include "alarms/Current_Alarms_Model.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "kova/Kova_Object.h"
#include "kova/backup/Backup_Group.h"
#include "kova_window/Route_Configuration_Form.h"
#include "kova_window/backup/Backup_Rule_Form.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"
#include "platform/Tick_Source.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

class WindowLayout : public TWindowLayoutTest { };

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

} // namespace
