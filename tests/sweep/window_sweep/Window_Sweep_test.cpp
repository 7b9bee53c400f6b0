// The window sweep: every window class of the program, as the build lists
// them (Window_Classes.h), is made in its fullest variant beside the
// running main window (1024 x 768, emulated units); each whose size is held
// (a fixed size, a fixed width or height, or a maximum size on a widget
// with a layout: HeldSizes) is walked at the size it opens, page by page:
// no visible control may overlap a sibling, stick out of its parent or cut
// its caption, no captioned button may be lower than its caption, and no
// widget may be smaller than its layout needs. The failure lists the
// offenders by class.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves a picture of each window walked.
//
// A class whose constructor needs only an owner is made over the main
// window; any other class needs its maker in Makers() below, and a class
// with neither fails the sweep, named. A maker opens its window as the
// program does where it can (an action of the main window, an item of a
// unit's menu, a button of a unit's window) and shows every optional row
// (every feature of the unit on, 30 presets). The unit windows are walked
// page by page by units/unit_window_layout.
#include "Main_Window.h"

#include "Kova_Test_Support.h"
#include "Layout_Check.h"
#include "Ombrell_Window_Support.h"
#include "Window_Classes.h"
#include "Window_Layout_Walk.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/backup/Backup_Group.h"
#include "kova/tsa/TSA_Upload.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Pages.h"
#include "kova_window/Kova_MCU_Alarm_Pages.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Monitor_Form.h"
#include "kova_window/SAP_Session_Frame.h"
#include "kova_window/backup/Backup_Group_Options_Form.h"
#include "kova_window/backup/Backup_Rule_Form.h"
#include "kova_window/backup/Backup_Rule_Options_Form.h"
#include "kova_window/backup/Unit_Group_Assignment_Form.h"
#include "kova_window/backup/Unit_Selection_Form.h"
#include "kova_window/tsa/TSA_Configuring_Form.h"
#include "ombrell/Ombrell_Object.h"
#include "operator/Algorithm_Preference_Form.h"
#include "operator/Authentication_Form.h"
#include "operator/DB_Wait_Window.h"
#include "operator/Log_Expanded_View_Window.h"
#include "operator/Log_View_Window.h"
#include "operator/SIP_Settings_Form.h"
#include "sip/Sip_Collections.h"
#include "sip/Sip_Unit_Operations.h"
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"
#include "ui/hierarchy/Configuration_Manager_Form.h"
#include "ui/hierarchy/Kova_View_MDIChild_Form.h"
#include "ui/hierarchy/Unit_Popup_Menu.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

namespace {

class WindowSweep : public TWindowLayoutTest {
public:
    // What the sweep saw of one class.
    struct TSeen {
        int Walked = 0;
        int Unheld = 0;
        QStringList Offenders;
    };
    using TMaker = std::function<void(WindowSweep& sweep, const QString& name)>;

    // Window, a window of class Name, shown (if it is not yet) and walked
    // when its size is held.
    void Walk(const QString& name, QWidget& window)
    {
        TSeen& seen = Seen[name];
        if (!window.isVisible())
            window.show();
        Settle(50);
        if (HeldSizes(&window).isEmpty()) {
            ++seen.Unheld;
            return;
        }
        ++seen.Walked;
        Screenshot(name, window);
        const QStringList lines = WalkPages(&window, [&window] {
            return LayoutOffenders(&window) + SqueezedButtons(&window) + SqueezedLayouts(&window);
        }, [] { Settle(30); });
        for (const QString& line : lines)
            if (!seen.Offenders.contains(line))
                seen.Offenders << line;
    }

    // With QNMS_LAYOUT_SCREENSHOTS=<folder>, the walked window as it opens
    // (<folder>/sweep_<class>.png), and under a display server the whole
    // screen with it, its frame too (sweep_<class>_screen.png).
    static void Screenshot(const QString& name, QWidget& window)
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("QNMS_LAYOUT_SCREENSHOTS"));
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QString file
            = folder + QStringLiteral("/sweep_") + QString(name).replace(QLatin1String("::"), QLatin1String("_"));
        window.grab().save(file + QStringLiteral(".png"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && window.screen())
            window.screen()->grabWindow(0).save(file + QStringLiteral("_screen.png"));
    }

    // Runs Open (an action, a menu item, a button) and walks each window of
    // class Name it brings up: a dialog the main window runs or a modal
    // dialog, while it runs (then rejected), and a window or work-area
    // window left open, once Open has returned (then closed). Boxes on the
    // way are answered Yes where they offer it (to go on to the window),
    // else OK; other dialogs on the way are rejected.
    void WalkWhatOpens(const QString& name, const std::function<void()>& open)
    {
        const QByteArray className = name.toLatin1();
        const int before = Seen[name].Walked + Seen[name].Unheld;
        QSet<QWidget*> walked;
        const auto walkOnce = [&](QWidget& window) {
            if (walked.contains(&window))
                return false;
            walked << &window;
            Walk(name, window);
            return true;
        };
        bool busy = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || !modal)
                return;
            busy = true;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Boxes << name + QStringLiteral(": ") + box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                (yes ? yes : ok ? ok : box->defaultButton())->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->inherits(className)) {
                if (walkOnce(*dialog))
                    dialog->reject();
            } else if (dialog) {
                // Another dialog on the way (swept as its own class).
                Boxes << name + QStringLiteral(": ") + dialog->windowTitle();
                dialog->reject();
            }
            busy = false;
        });
        form.Drive = [&](QDialog& dialog) {
            if (dialog.inherits(className))
                walkOnce(dialog);
            return int(QDialog::Rejected);
        };
        watch.start();
        open();
        Settle(100);
        watch.stop();
        form.Drive = nullptr;
        // (Closing one window may free others.)
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            left << w;
        for (QMdiSubWindow* sub : form.MdiArea->subWindowList())
            left << sub->widget();
        for (const QPointer<QWidget>& w : left) {
            if (!w || !w->isVisible() || !w->inherits(className) || !walkOnce(*w))
                continue;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            else
                w->close();
            Settle(100);
        }
        EXPECT_GT(Seen[name].Walked + Seen[name].Unheld, before)
            << name.toStdString() << " did not open; boxes: " << Boxes.join('|').toStdString()
            << "; main window: " << form.Messages.join('|').toStdString();
    }

    // The emulated units, added once.
    TKova& Kova()
    {
        if (!m_kova)
            m_kova = qobject_cast<TKova*>(AddUnit(Families[0]));
        return *m_kova;
    }
    TAbstractQelUnit& Codec()
    {
        if (!m_codec)
            m_codec = AddUnit(Families[2]);
        return *m_codec;
    }
    // Every feature of the card in Slot on.
    void EveryFeature(int slot)
    {
        for (int feature = 0; feature < 96; ++feature)
            Kova().SetFeature(slot, feature);
    }
    // The rack's window open on Slot's panel.
    TKova_Form& KovaWindowOn(int slot)
    {
        if (!m_kovaWindow)
            m_kovaWindow = dynamic_cast<TKova_Form*>(OpenWindow(Kova()));
        m_kovaWindow->SelectSlot(slot);
        Settle(100);
        return *m_kovaWindow;
    }
    // The rack's window closed again: the tree in front.
    void CloseKovaWindow()
    {
        if (!m_kovaWindow)
            return;
        Kova().CloseView();
        ProcessUntil([this] { return TUnit_Window_Frame::OpenFor(Kova()) == nullptr; });
        m_kovaWindow = nullptr;
    }
    // Runs the item of the unit's popup menu captioned Caption.
    void RunMenuItem(TAbstractQelUnit& unit, const QString& caption)
    {
        QMenu menu;
        FillUnitMenu(menu, unit);
        const QAction* item = nullptr;
        for (QAction* a : menu.findChildren<QAction*>())
            if (a->text() == caption)
                item = a;
        ASSERT_NE(item, nullptr) << caption.toStdString();
        TUnitMenuWidgetHost host(&form);
        RunUnitMenuAction(unit, item, host);
    }

    std::map<QString, TSeen> Seen;
    QStringList Boxes;

    // A window the main window opens through Action.
    static TMaker Through(QAction* TMain_Form::*action)
    {
        return [action](WindowSweep& s, const QString& name) {
            s.WalkWhatOpens(name, [&s, action] { (s.form.*action)->trigger(); });
        };
    }

    // A window made by Make (held while it is walked).
    template <class F>
    static TMaker Made(F make)
    {
        return [make](WindowSweep& s, const QString& name) {
            auto window = make(s);
            ASSERT_TRUE(window);
            s.Walk(name, *window);
        };
    }

    // The makers of the classes that need more than an owner, or whose
    // fullest variant the owner alone does not give.
    static const std::map<QString, TMaker>& Makers()
    {
        static const std::map<QString, TMaker> makers {
            // ---- The main window and what it opens ----
            {"TMain_Form", [](WindowSweep& s, const QString& name) { s.Walk(name, s.form); }},
            {"TKova_View_MDIChild_Form",
                [](WindowSweep& s, const QString& name) {
                    auto* tree = s.form.findChild<TKova_View_MDIChild_Form*>();
                    ASSERT_NE(tree, nullptr);
                    s.Walk(name, *tree);
                }},
            {"TActiveConnections_Form", Through(&TMain_Form::tbtActiveConnections)},
            {"TAlarm_Category_Modification_Form", Through(&TMain_Form::actAlarmConfig)},
            {"TCurrent_Alarms_Form", Through(&TMain_Form::actCurrentAlarms)},
            {"TLog_View_Form", Through(&TMain_Form::actLogs)},
            {"TNetwork_Scan_Wizard_Form", Through(&TMain_Form::actNetWizard)},
            {"TNew_Unit_Form", Through(&TMain_Form::actAddUnit)},
            {"TSettings_Form", Through(&TMain_Form::actSettings)},
            {"TSync_Clocks_Form", Through(&TMain_Form::actSyncClocks)},
            {"TSIP_Call_List_Form", Through(&TMain_Form::tbtSipCalls)},
            {"TBatch_Firmware_Update_Form", Through(&TMain_Form::tbtFirmwareUpgrade)},
            {"TSystem_Backup_Form", Through(&TMain_Form::tbtAutoBackup)},
            {"TAboutBox", Through(&TMain_Form::actAbout)},
            {"TSIP_Dialer_Form",
                [](WindowSweep& s, const QString& name) {
                    s.form.UnitFactory()->SelectUnit(&s.Kova());
                    s.WalkWhatOpens(name, [&s] { s.form.tbtSipDialer->trigger(); });
                }},
            {"TLog_Expanded_View_Form",
                [](WindowSweep& s, const QString& name) {
                    // A line of the rack's, logged now.
                    TLog_Record line;
                    line.IPAddress = "127.0.0.61";
                    line.UnitName = "Emulated Kova";
                    line.Source = "E1";
                    line.DateTime = DayNumberNow();
                    line.LogCategory = lcAlarm;
                    line.Description = "Reference Clock Failed";
                    s.form.EventLogStore()->Add(line);
                    TLog_View_Form viewer(s.form.EventLogStore(), s.form.UnitFactory(), &s.form);
                    viewer.show();
                    viewer.Rebuild(false);
                    Settle(100);
                    ASSERT_GT(viewer.Model()->rowCount(), 0);
                    TLog_Expanded_View_Form detail(*viewer.Model(), {0});
                    s.Walk(name, detail);
                }},
            {"TDB_Wait_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TDB_Wait_Form>("Loading the configuration", [] { }, &s.form);
             })},
            {"TPlease_Wait_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TPlease_Wait_Form>(
                     QStringLiteral("Please wait while the units are read..."), QStringLiteral("Please Wait"), &s.form);
             })},
            // The program's progress dialog with its sub-operation row.
            {"TProgress_Form",
                [](WindowSweep& s, const QString& name) {
                    TProgress_Form progress(&s.form);
                    TUpload_Progress upload(progress, TUpload_Progress::TOptions { .SubOperation = true });
                    upload.Begin(10);
                    upload.SetOperationText("Uploading the presets...");
                    upload.SetSubOperationText("Preset 30");
                    s.Walk(name, progress);
                    upload.End();
                }},
            // ---- Unit dialogs ----
            // The recall dialog on a rack with 30 presets (the verify row shown)
            // named as long as the rack allows, from the rack's menu.
            {"TPreset_Storage_Dialog_Form",
                [](WindowSweep& s, const QString& name) {
                    TKova& kova = s.Kova();
                    kova.SetFeature(9, 14);
                    GiveLongPresetNames(kova);
                    s.WalkWhatOpens(name,
                        [&s, &kova] { s.RunMenuItem(kova, QStringLiteral("Recall presets from offline storage")); });
                }},
            // "Configure Stream" from the IP card's stream table, every feature of
            // the card on.
            {"TRouteConfiguration_Form",
                [](WindowSweep& s, const QString& name) {
                    TKova_Form& window = s.KovaWindowOn(7);
                    s.EveryFeature(7);
                    auto* streams = window.findChild<TKovaIPStreamTablePage*>();
                    ASSERT_NE(streams, nullptr);
                    s.WalkWhatOpens(name, [streams] { streams->btnAddRoute->click(); });
                    s.CloseKovaWindow();
                }},
            {"TRouteColumnsConfig_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TRouteColumnsConfig_Form>(7, &s.Kova(), &s.form);
             })},
            {"TIPStatsColumnsConfig_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TIPStatsColumnsConfig_Form>(7, &s.Kova(), &s.form);
             })},
            {"TAlarm_Relay_Assignment_Form",
                [](WindowSweep& s, const QString& name) {
                    std::array<uint16_t, 10> entries {};
                    TAlarm_Relay_Assignment_Form relay(&s.form, entries, 1, s.Kova());
                    s.Walk(name, relay);
                }},
            // Every group of graphs shown.
            {"TRouteMonitor_Form",
                [](WindowSweep& s, const QString& name) {
                    s.EveryFeature(7);
                    TRouteMonitor_Form* monitor = TRouteMonitor_Form::CreateForStream(&s.Kova(), 7, 1);
                    ASSERT_NE(monitor, nullptr);
                    s.Walk(name, *monitor);
                    monitor->close();
                }},
            // Every session row of the list filled.
            {"TSAP_Session_Selection_Form", Made([](WindowSweep& s) {
                 TKova_Sap_Session_Info sessions;
                 for (int i = 0; i < int(sessions.Sessions.size()); ++i)
                     sessions.Sessions[size_t(i)] = {true, uint16_t(100 + i),
                         "Studio session " + QByteArray::number(i + 1), "239.192.10." + QByteArray::number(i + 1), 0,
                         "L24"};
                 return TSAP_Session_Selection_Form::CreateWithSessions(&s.form, sessions);
             })},
            {"TSIP_Settings_Form",
                Made([](WindowSweep& s) { return std::make_unique<TSIP_Settings_Form>(&s.form, 1, 7, &s.Kova()); })},
            {"TAlgorithm_Preference_Form",
                [](WindowSweep& s, const QString& name) {
                    TAlgoPrefCollection offered;
                    s.Kova().SipOperations()->GetAlgorithmOptions(offered);
                    const TAlgoPrefSelectedAlgorithmCollection current;
                    TAlgorithm_Preference_Form preference(&s.form, current, offered);
                    s.Walk(name, preference);
                }},
            {"TAuthentication_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TAuthentication_Form>(&s.Codec(), "", true, &s.form);
             })},
            {"TConfiguration_Manager_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TConfiguration_Manager_Form>(&s.form, TConfigurationMode::Restore, &s.Kova());
             })},
            // ---- Backup groups ----
            {"TBackup_Group_Options_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TBackup_Group_Options_Form>(true, 1, s.form.UnitFactory(), &s.form);
             })},
            {"TBackup_Rule_Form",
                [](WindowSweep& s, const QString& name) {
                    TBackupGroup group;
                    TBackupGroupRuleItem& rule = group.AddRule();
                    rule.RuleID = 1;
                    TBackup_Rule_Form form(s.form.UnitFactory(), rule, group, &s.form);
                    s.Walk(name, form);
                }},
            {"TBackup_Rule_Options_Form",
                [](WindowSweep& s, const QString& name) {
                    TBackupGroup group;
                    TBackupGroupRuleItem& rule = group.AddRule();
                    rule.RuleID = 1;
                    TBackupRuleCriteriaItem criterion;
                    TBackup_Rule_Options_Form form(s.form.UnitFactory(), criterion, rule, group, &s.form);
                    s.Walk(name, form);
                }},
            {"TUnit_Group_Assignment_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TUnit_Group_Assignment_Form>(
                     s.form.UnitFactory(), "127.0.0.61 (Emulated Kova)", &s.form);
             })},
            {"TUnit_Selection_Form", Made([](WindowSweep& s) {
                 return std::make_unique<TUnit_Selection_Form>(
                     QList<TAbstractQelUnit*> {&s.Kova(), &s.Codec()}, &s.form);
             })},
            // ---- Time slots ----
            // The upload's progress window showing the widest of its step
            // texts.
            {"TTSA_Configuring_Form",
                [](WindowSweep& s, const QString& name) {
                    const std::unique_ptr<tsa::TTSA_Upload_Display> display = OpenTSAConfiguringForm();
                    ASSERT_NE(TSA_Configuring_Form(), nullptr);
                    const QFontMetrics metrics = TSA_Configuring_Form()->Operation_Label->fontMetrics();
                    tsa::TTSA_Upload_Progress step;
                    for (const QByteArray& text : tsa::UploadText::ProgressTexts())
                        if (metrics.horizontalAdvance(QString::fromLatin1(text))
                            > metrics.horizontalAdvance(QString::fromLatin1(step.Operation)))
                            step.Operation = text;
                    display->Show(step);
                    s.Walk(name, *TSA_Configuring_Form());
                }},
            // ---- Ombrell ----
            // The unit's web page in a window of its own.
            {"TOmbrellFreeWindowForm",
                [](WindowSweep& s, const QString& name) {
                    if (const char* why = EmbeddedBrowserSkipReason()) {
                        std::cout << name.toStdString() << " not made: " << why << std::endl;
                        ++s.Seen[name].Unheld;
                        return;
                    }
                    auto* ombrell = qobject_cast<TOmbrell*>(s.AddUnit(WindowSweep::Families[4]));
                    ASSERT_NE(ombrell, nullptr);
                    const bool embedded = EmbeddedBrowser;
                    EmbeddedBrowser = true;
                    s.WalkWhatOpens(name, [ombrell] { ombrell->OpenWebWindow(true); });
                    CloseAllOmbrellWebWindows();
                    ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 3000);
                    EmbeddedBrowser = embedded;
                }},
        };
        return makers;
    }

private:
    TKova* m_kova = nullptr;
    TAbstractQelUnit* m_codec = nullptr;
    TKova_Form* m_kovaWindow = nullptr;
};

TEST_F(WindowSweep, EveryWindowWhoseSizeIsHeldShowsItsControlsWhole)
{
    const auto& makers = Makers();
    QStringList unmade;
    QStringList listed;
    for (const TWindowClass& c : WindowClassesOfTheBuild()) {
        listed << c.Name;
        if (c.Abstract || c.UnitWindow)
            continue;
        SCOPED_TRACE(c.Name.toStdString());
        if (const auto maker = makers.find(c.Name); maker != makers.end()) {
            maker->second(*this, c.Name);
        } else if (c.MakeOver) {
            const std::unique_ptr<QWidget> window = c.MakeOver(&form);
            Walk(c.Name, *window);
        } else if (!c.Base) {
            unmade << c.Name + QStringLiteral(" (") + c.Header + QLatin1Char(')');
        }
    }
    // The makers name classes the build lists.
    for (const auto& [name, maker] : makers)
        EXPECT_TRUE(listed.contains(name))
            << name.toStdString() << " has a maker but is not a window class of the build";
    QStringList offenders;
    QStringList walked;
    for (const auto& [name, seen] : Seen) {
        for (const QString& line : seen.Offenders)
            offenders << name + QStringLiteral(": ") + line;
        if (seen.Walked)
            walked << name;
    }
    std::cout << "walked: " << walked.join(' ').toStdString() << std::endl;
    EXPECT_TRUE(unmade.isEmpty()) << "no maker for " << unmade.join(", ").toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
