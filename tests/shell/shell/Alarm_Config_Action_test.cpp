/*
 * Triggers the main window's alarm configuration action at two user levels and looks at the editor
 * it opens. Each round signs a fresh window in, adds one active Kova unit with a stored
 * configuration and queues a zero-delay timer before the trigger. That timer runs inside the
 * editor's own event loop, notes the units and alarms it lists and closes it, which lets the
 * trigger return.
 */
#include "Main_Window.h"

#include "Test_Environment.h"
#include "Test_Main_Form.h"
#include "kova/Kova_Alarm_Catalogue.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "operator/Alarm_Category_Modification_Window.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The test main window of a normal user, every box answered Ok, its
// dialogs run as the program runs them.
class TSignedInMain_Form : public TTestMain_Form {
public:
    TSignedInMain_Form()
    {
        Level = utNormal;
        Answer = QMessageBox::Ok;
    }

protected:
    // Bypasses the RunDialog of TTestMain_Form, so the editor really opens and the timer can find
    // it among the visible top-level widgets.
    int RunDialog(QDialog& dialog) override { return TMain_Form::RunDialog(dialog); }
};

} // namespace

// "Alarm C&onfig" opens the alarm category editor over the session's units
// for every user but a read-only one, checked where the action runs.
TEST(AlarmConfigAction, OpensTheEditorForUsersAboveReadOnly)
{
    ASSERT_TRUE(TestsHavePrivateNetwork());
    TempProgramFolders folders(TTempPlace::Memory);
    folders.WriteDataFile("ConfigOptions.ini", "[Appearance]\r\nAppName=Test NMS\r\n");
    ResetDataFolderCache();
    ResetAppNameCache();
    ReadStartupSettings();
    for (TUser_Type level : { utNormal, utReadOnly }) {
        TSignedInMain_Form form;
        // Replaces the constructor's utNormal before the sign-in step runs.
        form.Level = level;
        form.Login_TimerTimer();
        platform::TWaitHelper::SetStepHook([](int) { });
        auto* unit = qobject_cast<TKova*>(form.UnitFactory()->CreateUnit(utKova));
        unit->SetIPAddress("10.9.0.7");
        unit->SetSerialNumber("K0007");
        unit->SetShortDescription("Studio rack");
        unit->SetActive(true);
        unit->Model().StoreConfiguration(9, TKova_MCU_Configuration());

        EXPECT_EQ(form.actAlarmConfig->isEnabled(), level != utReadOnly) << level;
        EXPECT_FALSE(form.actAlarmConfig->property("notAvailable").toBool());
        QStringList shownUnits;
        // No list can hold -1 entries, so an editor that never opened cannot pass the count check.
        int available = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<TAlarm_Category_Modification_Form*>(w); editor && editor->isVisible()) {
                    for (int i = 0; i < editor->ListView->count(); ++i)
                        shownUnits << editor->ListView->item(i)->text();
                    available = editor->Available_Alarms_ListBox->count();
                    editor->close();
                }
        });
        // QAction::trigger does nothing on a disabled action. Enabling it by force lets the
        // read-only round reach the check made where the action runs.
        form.actAlarmConfig->setEnabled(true); // reached anyway
        form.actAlarmConfig->trigger();
        // In the read-only round no dialog loop has run the timer; it has to fire here, while the
        // locals it captured by reference still exist.
        QCoreApplication::processEvents();
        if (level == utReadOnly) {
            EXPECT_TRUE(shownUnits.isEmpty());
        } else {
            EXPECT_EQ(shownUnits, QStringList { "Studio rack" });
            EXPECT_EQ(available, int(KovaStandardAlarmCodes().size()));
        }
        // The hook is static and outlives the window, so it is taken out at the end of each round.
        platform::TWaitHelper::SetStepHook(nullptr);
        form.UnitFactory()->DeleteUnit(unit);
        form.close();
    }
    CurrentUserName.clear();
    CurrentUserLevel = utReadOnly;
    ResetAppNameCache();
    ResetDataFolderCache();
}
