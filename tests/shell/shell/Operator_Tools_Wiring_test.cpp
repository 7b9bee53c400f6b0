// The main window's actions open the operator tool windows: add a unit by
// hand (an emulated rack with a card chosen for slot 7), the scan wizard,
// settings and clocks as modal dialogs, network usage, active connections
// and the SIP call list as single windows, the SIP dialler for the selected
// unit; the access rules hold where they run; the tool windows stay in front
// of the main window, the main window is active again after a dialog and its
// boxes, and a viewer after the question it asked as it opened.
#include "Main_Window.h"
#include "operator/Settings_Form.h"

#include "Kept_In_Front.h"
#include "Program_Settings_Fixture.h"
#include "Test_Main_Form.h"
#include "Test_Environment.h"
#include "base/Unit_Factory.h"
#include "firmware_window/Firmware_Windows.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Emulation_Cards_Form.h"
#include "operator/ActiveConnections_Form.h"
#include "operator/Network_Usage_Form.h"
#include "operator/New_Unit_Form.h"
#include "operator/SIP_Call_List_Form.h"
#include "operator/Sync_Clocks_Form.h"
#include "operator_tools/Active_Connections.h"
#include "operator_tools/Log_Devices.h"
#include "operator_tools/New_Unit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QSet>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The test main window whose dialogs are driven by Drive, every box
// answered No.
class TToolsMain_Form : public TTestMain_Form {
public:
    TToolsMain_Form() { Answer = QMessageBox::No; }
};

class ToolsWiring : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({ { "ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n" } });
    }
};

TEST_F(ToolsWiring, AdministratorOpensEachWindow)
{
    TToolsMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    for (QAction* action : { form.actAddUnit, form.actNetWizard, form.actSettings, form.actSyncClocks,
             form.tbtActiveConnections, form.mniNetworkUsage })
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    struct Case {
        QAction* Action;
        const char* Title;
    };
    for (const Case c : { Case { form.actNetWizard, "Network Scan... " }, Case { form.actSettings, "Control Settings..." },
             Case { form.actSyncClocks, "Sync Unit Clocks" } }) {
        form.Dialogs.clear();
        c.Action->trigger();
        EXPECT_EQ(form.Dialogs, QStringList({ c.Title }));
    }

    // Settings offers deleting a stored hierarchy through the main window's database path.
    bool deleteWired = false;
    form.Drive = [&deleteWired](QDialog& dialog) {
        if (auto* settings = qobject_cast<TSettings_Form*>(&dialog))
            deleteWired = bool(settings->OnDeleteDBConfiguration);
        return int(QDialog::Rejected);
    };
    form.actSettings->trigger();
    EXPECT_TRUE(deleteWired);

    // Add Unit: a Kova at 127.0.0.5 asks for its cards; slot 7 gets its card.
    TNew_Unit_Form::LastItem = 1;
    form.Drive = [](QDialog& dialog) {
        if (auto* add = qobject_cast<TNew_Unit_Form*>(&dialog)) {
            add->IP_Address_EditBox->setText("127.0.0.5");
            add->Add_ButtonClick();
        } else if (auto* cards = qobject_cast<TfrmKovaEmulationCards*>(&dialog)) {
            cards->cbxSlot[6]->setCurrentIndex(cards->cbxSlot[6]->findText("E1 Quad Slave"));
            cards->btnOKClick();
        }
        return dialog.result();
    };
    form.Dialogs.clear();
    form.actAddUnit->trigger();
    EXPECT_EQ(form.Dialogs, QStringList({ "Add New Unit..", "Card Selection for an Emulated Kova.." }));
    ASSERT_EQ(form.UnitFactory()->Kova_Unit_Count(), 1);
    auto* kova = qobject_cast<TKova*>(form.UnitFactory()->GetUnit(0));
    ASSERT_NE(kova, nullptr);
    EXPECT_EQ(kova->IPAddress(), "127.0.0.5");
    EXPECT_EQ(kova->EmulatedCardType(7), 16);
    EXPECT_TRUE(kova->Active());

    // The dialog lives on: the next emulated rack is offered the last choice.
    int offered = -1;
    form.Drive = [&offered](QDialog& dialog) {
        if (auto* add = qobject_cast<TNew_Unit_Form*>(&dialog)) {
            add->IP_Address_EditBox->setText("127.0.0.6");
            add->Add_ButtonClick();
        } else if (auto* cards = qobject_cast<TfrmKovaEmulationCards*>(&dialog)) {
            offered = cards->GetSlotCardType(7);
            cards->btnOKClick();
        }
        return dialog.result();
    };
    form.actAddUnit->trigger();
    EXPECT_EQ(offered, 16);
    ASSERT_EQ(form.UnitFactory()->Kova_Unit_Count(), 2);
    auto* second = qobject_cast<TKova*>(form.UnitFactory()->GetUnit(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->EmulatedCardType(7), 16);

    // The single windows come to the front when opened again.
    form.mniNetworkUsage->trigger();
    TNetwork_Usage_Form* usage = form.NetworkUsageWindow();
    ASSERT_NE(usage, nullptr);
    form.mniNetworkUsage->trigger();
    EXPECT_EQ(form.NetworkUsageWindow(), usage);
    form.tbtActiveConnections->trigger();
    TActiveConnections_Form* connections = form.ActiveConnectionsWindow();
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(connections->tmrRefreshUnitConfigs->isActive());
    usage->close();
    connections->close();
    ProcessUntil([&form] { return !form.NetworkUsageWindow() && !form.ActiveConnectionsWindow(); });
    EXPECT_EQ(form.NetworkUsageWindow(), nullptr);
    EXPECT_EQ(form.ActiveConnectionsWindow(), nullptr);
    form.close();
}

TEST_F(ToolsWiring, ReadOnlyUserIsRefusedWhereTheActionRuns)
{
    TToolsMain_Form form;
    form.Level = utReadOnly;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    for (QAction* action : { form.actAddUnit, form.actNetWizard, form.actSyncClocks }) {
        EXPECT_FALSE(action->isEnabled());
        action->setEnabled(true);
        action->trigger();
    }
    EXPECT_TRUE(form.Dialogs.isEmpty());
    form.actSettings->trigger(); // every level may open the settings
    EXPECT_EQ(form.Dialogs, QStringList({ "Control Settings..." }));
    form.close();
}

// The firmware opener that the codec, Kova control card and Dunmore Lite
// pages call with a release file asks what the tool bar's Firmware action
// asks, and the unit's own rule: a read-only user's unit opens nothing.
TEST_F(ToolsWiring, TheUnitPagesFirmwareOpenerAsksTheFirmwareActionsAccess)
{
    class TOpener : public TToolsMain_Form {
    public:
        using TMain_Form::OpenFirmwareUpdate;
    };
    for (const TUser_Type level : { utReadOnly, utAdmin }) {
        SCOPED_TRACE(level == utReadOnly ? "read-only" : "administrator");
        TOpener form;
        form.Level = level;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("127.0.0.5");
        form.OpenFirmwareUpdate(*unit, QStringLiteral("/nonexistent/release.kvr"));
        EXPECT_EQ(BatchFirmwareUpdateForm() != nullptr, level != utReadOnly);
        CloseBatchFirmwareUpdate();
        form.close();
    }
}

// The windows of the program shown now.
QSet<QWidget*> ShownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << window;
    return shown;
}

// The title of the active window, for a failure's message.
std::string ActiveWindowName()
{
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowTitle().toStdString() : std::string("no window");
}

// The operator at Window: it is activated, and is the active window.
testing::AssertionResult OperatorAt(QWidget& window)
{
    window.activateWindow();
    if (ProcessUntil([&window] { return QApplication::activeWindow() == &window; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "active: " << ActiveWindowName();
}

// Each tool window and viewer the main window opens stays in front of the
// main window when the main window comes active again (a click on it, a
// window over it closing), as its dialogs do: it is a dialog of the main
// window, which a window manager keeps in front of it.
TEST_F(ToolsWiring, EveryToolWindowStaysInFrontOfTheMainWindow)
{
    TToolsMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.resize(1024, 768);
    form.show();
    for (QAction* action : { form.actLogs, form.actAlarms, form.actCurrentAlarms, form.tbtActiveConnections,
             form.mniNetworkUsage, form.tbtFirmwareUpgrade, form.tbtAutoBackup }) {
        SCOPED_TRACE(action->text().toStdString());
        const QSet<QWidget*> before = ShownWindows();
        action->trigger();
        const QSet<QWidget*> opened = ShownWindows() - before;
        ASSERT_EQ(opened.size(), 1);
        QPointer<QWidget> window = *opened.begin();
        EXPECT_TRUE(KeptInFrontOf(*window, form)) << WindowRelation(*window);
        window->close();
        ProcessUntil([window] { return !window || !window->isVisible(); });
    }
    form.close();
}

// A window manager's focus fallback for the offscreen platform, which has
// none (a window going there leaves no window active). While it lives, a
// window that goes while it holds the focus gives the focus to the window it
// stands over (its parent's window; a window over none, as the progress
// window of a log download, to the window that had the focus before it), as
// a window manager does once it has handled the window's unmap, after the
// events being handled (a queued call); by then that window may have gone
// too, or still stand behind a modal window: the focus then goes to
// nothing, and no fallback follows when that window goes, since it never
// had the focus. So openbox acts on X11: a dialog that closes itself right
// after its box (a report box, then accept) had gone before openbox handled
// the box's unmap, and openbox focused nothing (its focus debug trace:
// "Focus went to root", "trying the focus order", "trying a desktop
// window").
// The window manager handles the program's requests in the order they came:
// an activation the program asks for once the window has gone comes after
// the unmap, and the window it names has the focus last (openbox: the focus
// back to the Log Viewer under its question, then to the main window the
// program asked for). On the offscreen platform that activation arrives
// after the queued call, so the fallback acts one turn later, and only when
// no window was given the focus since the window went.
class TWindowManagerFallback : public QObject {
public:
    TWindowManagerFallback()
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (!window)
                return;
            if (window != m_last)
                m_previous = m_last;
            m_last = window;
            m_focused = window;
            ++m_focusGiven;
        });
    }
    ~TWindowManagerFallback() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !m_focused || window->windowHandle() != m_focused)
            return false;
        m_focused = nullptr;
        QPointer<QWidget> over = window->parentWidget() ? window->parentWidget()->window() : WidgetOf(m_previous);
        QMetaObject::invokeMethod(
            this,
            [this, over, given = m_focusGiven] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!over || !over->isVisible() || (modal && modal != over))
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [this, over, given] {
                        if (over && m_focusGiven == given)
                            over->activateWindow();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    static QWidget* WidgetOf(const QWindow* window)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (window && w->windowHandle() == window)
                return w;
        return nullptr;
    }

    QPointer<QWindow> m_focused; // the window holding the focus, until it goes
    QPointer<QWindow> m_last; // the window given the focus last
    QPointer<QWindow> m_previous; // the one given it before that
    int m_focusGiven = 0;
};

// The main window whose dialogs run as the program runs them (shown, in
// their own modal loop, their boxes real).
class TDialogsMain_Form : public TToolsMain_Form {
protected:
    int RunDialog(QDialog& dialog) override { return TMain_Form::RunDialog(dialog); }
};

// Acts as the operator in the windows the program shows: each step waits
// until the window it acts in is the active one, then acts in it (from a
// call of its own, as the act may open a loop the next step acts in). Steps
// not done in 10 s end the open dialogs (the test fails, and does not hang).
class TOperatorSteps : public QObject {
public:
    using TStep = std::function<bool(QWidget& active)>; // false: not this window yet
    explicit TOperatorSteps(QList<TStep> steps) : m_steps(std::move(steps))
    {
        m_started.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (AllDone())
                return;
            if (m_started.hasExpired(10000)) {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                        dialog->reject();
                return;
            }
            QWidget* active = QApplication::activeWindow();
            if (active && m_steps[m_done](*active))
                ++m_done;
        });
        m_timer.start(5);
    }
    bool AllDone() const { return m_done == m_steps.size(); }

private:
    QList<TStep> m_steps;
    qsizetype m_done = 0;
    QElapsedTimer m_started;
    QTimer m_timer;
};

// Acts in the active window when it is a Window.
template <class Window>
TOperatorSteps::TStep InWindow(std::function<bool(Window&)> matches, std::function<void(Window&)> act)
{
    return [matches, act](QWidget& active) {
        auto* window = qobject_cast<Window*>(&active);
        if (!window || !matches(*window))
            return false;
        QTimer::singleShot(0, window, [window, act] { act(*window); });
        return true;
    };
}

template <class Dialog>
TOperatorSteps::TStep InDialog(std::function<void(Dialog&)> act)
{
    return InWindow<Dialog>([](Dialog&) { return true; }, std::move(act));
}

// Presses Button in the active box when its text holds Text.
TOperatorSteps::TStep PressInBox(const QString& text, QMessageBox::StandardButton button)
{
    return InWindow<QMessageBox>(
        [text, button](QMessageBox& box) { return box.text().contains(text) && box.button(button); },
        [button](QMessageBox& box) { box.button(button)->click(); });
}

void PressEscape(QWidget& window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
}

// After a box or a dialog the main window opened, the main window is active
// again with the keyboard focus, whether the dialog is left by the operator
// or closes itself right after its box (Synchronise Clocks after its report,
// Control Settings after its question on a missing sound file). A window
// manager gives the focus back to the window under a box only once it has
// handled the box's unmap; a dialog closing in the same turn has gone by
// then, and the window manager focused nothing (under openbox, 4 times in 10
// after Set Clocks, 2 in 10 after Control Settings).
// The offscreen platform gives the focus back to nothing at all, so the
// window manager's fallback is played here (TWindowManagerFallback); the
// program gives the activation back itself.
TEST_F(ToolsWiring, TheMainWindowIsActiveAgainAfterADialogAndItsBoxes)
{
    using TStep = TOperatorSteps::TStep;
    const TStep clocks = InDialog<TSync_Clocks_Form>([](TSync_Clocks_Form& d) { d.btnSetClocks->click(); });
    const TStep escape = InDialog<TSync_Clocks_Form>(PressEscape);
    const TStep settingsClose = InDialog<TSettings_Form>([](TSettings_Form& d) {
        d.edtSound[0]->setText(QStringLiteral("/nonexistent/critical.wav"));
        d.btnClose->click();
    });
    const struct {
        const char* Road;
        QAction* TMain_Form::*Action;
        QList<TStep> Steps;
    } roads[] = {
        { "Set Clocks, Yes, then OK on the report: the dialog closes itself", &TMain_Form::actSyncClocks,
            { clocks, PressInBox("Set unit clocks now?", QMessageBox::Yes),
                PressInBox("Unit Clocks Updated", QMessageBox::Ok) } },
        { "Set Clocks, No, then Escape", &TMain_Form::actSyncClocks,
            { clocks, PressInBox("Set unit clocks now?", QMessageBox::No), escape } },
        { "Escape", &TMain_Form::actSyncClocks, { escape } },
        { "Control Settings: a missing sound file, Close, Yes: the dialog closes itself", &TMain_Form::actSettings,
            { settingsClose, PressInBox("does not exist", QMessageBox::Yes) } },
    };
    TDialogsMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TAbstractQelUnit* kova = form.UnitFactory()->CreateUnit(utKova);
    ASSERT_NE(kova, nullptr);
    kova->SetIPAddress("127.0.0.9");
    kova->SetActive(true);
    form.resize(1024, 768);
    form.show();
    const TWindowManagerFallback windowManager;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        ASSERT_TRUE(OperatorAt(form));
        const TOperatorSteps steps(road.Steps);
        (form.*road.Action)->trigger();
        EXPECT_TRUE(steps.AllDone());
        EXPECT_TRUE(ProcessUntil([&form] { return QApplication::activeWindow() == &form; }, 1000))
            << "active after the dialog: " << ActiveWindowName();
        EXPECT_TRUE(form.isAncestorOf(QApplication::focusWidget())) << "the next key reaches the main window";
    }
    form.close();
}

// After a box, the window it was asked for is active with the keyboard
// focus: the Log Viewer and the alarm viewer ask, as the Logs and Alarms
// actions open them, whether to download the logs of the units in a
// connection (an emulated codec here), and stay active after Yes and after
// No. The Log Viewer asks once it is shown, before its activation has
// reached the program: the window active as the box's loop began was still
// the main window, which the box gave the activation back to (under
// openbox the Log Viewer stood in front with a grey title, 8 times in 8,
// and the next keys went to the tree behind it). The window manager's
// fallback is played as above.
TEST_F(ToolsWiring, AViewerIsActiveAfterTheQuestionItAskedAsItOpened)
{
    const QString question = QString::fromLatin1(kActiveConnectionDownloadQuestion);
    const struct {
        const char* Road;
        QAction* TMain_Form::*Action;
        QMessageBox::StandardButton Answer;
    } roads[] = {
        { "Logs, Yes", &TMain_Form::actLogs, QMessageBox::Yes },
        { "Logs, No", &TMain_Form::actLogs, QMessageBox::No },
        { "Alarms, Yes", &TMain_Form::actAlarms, QMessageBox::Yes },
        { "Alarms, No", &TMain_Form::actAlarms, QMessageBox::No },
    };
    TDialogsMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    QByteArray error;
    TAbstractQelUnit* codec = AddNewUnit(*form.UnitFactory(), form.ComputerFactory(), utCassedo, "127.0.0.63",
        nullptr, nullptr, 1024, 600, &error);
    ASSERT_NE(codec, nullptr) << error.constData();
    codec->SetActive(true);
    ASSERT_TRUE(ProcessUntil([codec] { return UnitConnectionKinds(*codec).Listed(); }, 5000))
        << "the emulated codec is in no connection";
    form.resize(1024, 768);
    form.show();
    const TWindowManagerFallback windowManager;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        ASSERT_TRUE(OperatorAt(form));
        const QSet<QWidget*> before = ShownWindows();
        const TOperatorSteps steps({ PressInBox(question, road.Answer) });
        (form.*road.Action)->trigger();
        ASSERT_TRUE(ProcessUntil([&steps] { return steps.AllDone(); }, 3000)) << "no question";
        const QSet<QWidget*> opened = ShownWindows() - before;
        ASSERT_EQ(opened.size(), 1);
        QPointer<QWidget> viewer = *opened.begin();
        EXPECT_TRUE(ProcessUntil([viewer] { return viewer && QApplication::activeWindow() == viewer; }, 1000))
            << "active after the question: " << ActiveWindowName();
        EXPECT_TRUE(viewer && viewer->isAncestorOf(QApplication::focusWidget())) << "the next key reaches the viewer";
        viewer->close();
        // Gone, so that the next road opens and asks again.
        ASSERT_TRUE(ProcessUntil([viewer] { return !viewer; }));
    }
    form.close();
}

TEST_F(ToolsWiring, SipDialerOpensForTheSelectedUnitAndCallListOnce)
{
    TToolsMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    EXPECT_TRUE(form.tbtSipDialer->isEnabled());
    EXPECT_TRUE(form.tbtSipCalls->isEnabled());

    auto* kova = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
    ASSERT_NE(kova, nullptr);
    kova->SetShortDescription("Studio Rack");
    kova->SetSerialNumber("M0000042");
    kova->SetConnectionState(TAbstractQelUnit::csConnected);
    kova->SetFeature(8, 12);
    form.UnitFactory()->SelectUnit(kova);
    form.tbtSipDialer->trigger();
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join('|').toStdString();
    EXPECT_EQ(form.Dialogs, QStringList { "SIP Call (Studio Rack)" });

    form.tbtSipCalls->trigger();
    TSIP_Call_List_Form* list = form.SipCallListWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->btnActivate->isEnabled());
    form.tbtSipCalls->trigger();
    EXPECT_EQ(form.SipCallListWindow(), list) << "one call list";
    list->close();
    ProcessUntil([&form] { return !form.SipCallListWindow(); });
    EXPECT_EQ(form.SipCallListWindow(), nullptr);
    form.close();
}

TEST_F(ToolsWiring, SipReadOnlyUserSeesCallsButCannotDial)
{
    TToolsMain_Form form;
    form.Level = utReadOnly;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    EXPECT_FALSE(form.tbtSipDialer->isEnabled());
    form.tbtSipDialer->setEnabled(true);
    form.tbtSipDialer->trigger();
    EXPECT_TRUE(form.Dialogs.isEmpty());
    EXPECT_TRUE(form.tbtSipCalls->isEnabled());
    form.tbtSipCalls->trigger();
    ASSERT_NE(form.SipCallListWindow(), nullptr);
    EXPECT_FALSE(form.SipCallListWindow()->btnActivate->isEnabled());
    form.close();
}

} // namespace
