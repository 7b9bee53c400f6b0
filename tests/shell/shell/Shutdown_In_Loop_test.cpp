// The end of a run that arrives while a nested loop runs (a unit's popup
// menu), and what the main window leaves behind when it goes.
#include "Main_Window.h"

#include "base/Unit_Menu.h"
#include "base/Unit_Window_Registry.h"
#include "base/Unit_Factory.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The main window signing in at once, with its boxes answered and the end
// of the application counted.
class TShutdownTestForm : public TMain_Form {
public:
    int Terminations = 0;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = QStringLiteral("op");
        CurrentUserLevel = utNormal;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) override
    {
        return QMessageBox::Ok;
    }
    void TerminateApplication() override { ++Terminations; }
};

class ShutdownInLoop : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({ { "ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n" } });
    }
};

} // namespace

// The end of the session (SIGTERM) reaches the program inside the loop of
// a unit's popup menu, whose menu is a child of the render engine: the
// menu closes, and the closing sequence, which frees the engine and the
// units, runs only once the menu's loop has returned.
TEST_F(ShutdownInLoop, TerminationWhileAUnitsPopupMenuIsOpenClosesOnceTheMenuHasReturned)
{
    TShutdownTestForm form;
    form.Login_TimerTimer();
    QPointer<TAbstractQelUnit> unit = form.UnitFactory()->CreateUnit(utKova);
    ASSERT_TRUE(unit);
    ASSERT_TRUE(UnitMenuUi().PopupMenu);

    bool menuSeen = false;
    int terminationsInMenu = -1;
    int loopsInMenu = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return;
        poll.stop();
        menuSeen = true;
        loopsInMenu = platform::TWaitHelper::ModalDepth();
        form.RequestTermination();
        terminationsInMenu = form.Terminations;
    });
    poll.start(5);
    UnitMenuUi().PopupMenu(unit, 20, 20);

    EXPECT_TRUE(ProcessUntil([&] { return form.Terminations > 0; }, 4000));
    ASSERT_TRUE(menuSeen);
    EXPECT_EQ(loopsInMenu, 1) << "the menu's loop counts as a pump";
    EXPECT_EQ(terminationsInMenu, 0) << "nothing is freed inside the menu's loop";
    EXPECT_EQ(form.Terminations, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form.FamilyTreeWindow(), nullptr);
    EXPECT_TRUE(ProcessUntil([&] { return unit.isNull(); }));
    EXPECT_TRUE(QFile::exists(folders.DataFolder() + "config.xml"));
}

// A second request while the close waits for the loops closes once.
TEST_F(ShutdownInLoop, ARepeatedTerminationInsideABoxClosesOnce)
{
    TShutdownTestForm form;
    form.Login_TimerTimer();
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QTimer::singleShot(20, &form, [&] {
        form.RequestTermination();
        form.RequestTermination();
    });
    answer = ShowMessageBox(&form, QMessageBox::Question, QStringLiteral("Test NMS"), QStringLiteral("Go on?"),
        QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer, QMessageBox::NoButton) << "a box closed by the end of the program answers nothing";
    EXPECT_EQ(form.Terminations, 0);
    EXPECT_TRUE(ProcessUntil([&] { return form.Terminations > 0; }));
    ProcessUntil([] { return false; }, 50);
    EXPECT_EQ(form.Terminations, 1);
    // No box opens any more while the program ends.
    EXPECT_EQ(ShowMessageBox(&form, QMessageBox::Information, QStringLiteral("Test NMS"), QStringLiteral("Late"),
                  QMessageBox::Ok),
        QMessageBox::NoButton);
}

// The Kova window opener holds the main window's work area: it goes with
// the main window.
TEST_F(ShutdownInLoop, TheKovaWindowOpenerGoesWithTheMainWindow)
{
    {
        TShutdownTestForm form;
        EXPECT_TRUE(UnitWindows().Registered(TUnitFamily::Kova));
    }
    EXPECT_FALSE(UnitWindows().Registered(TUnitFamily::Kova));
}
