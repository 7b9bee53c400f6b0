// The main window's way to the backup monitor: the "Backup Monitor" bar is
// hidden unless [ConfigOptions] ShowBackupMonitor asks for it; its button
// opens the one monitor, on the session's units, and the closing sequence
// frees it.
#include "Main_Window.h"

#include "Program_Settings_Fixture.h"
#include "kova_window/backup/Backup_Windows.h"
#include "kova_window/backup/System_Backup_Form.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"

#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class TBackupMain_Form : public TMain_Form {
protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = utAdmin;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) override
    {
        return QMessageBox::Yes;
    }
    void TerminateApplication() override { }
    int RunDialog(QDialog&) override { return QDialog::Rejected; }
};

class BackupMainWindow : public TProgramSettingsTest {
protected:
    void SetUp() override { ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports"; }
};

TEST_F(BackupMainWindow, TheBarShowsOnlyWhenTheSettingAsks)
{
    struct Row {
        const char* Name;
        QByteArray Settings;
        bool Shown;
    };
    const Row rows[] = {
        { "no setting", "", false },
        { "set to 0", "[ConfigOptions]\r\nShowBackupMonitor=0\r\n", false },
        { "set to 1", "[ConfigOptions]\r\nShowBackupMonitor=1\r\n", true },
        { "set, another application", "[ConfigOptions]\r\nShowBackupMonitor=1\r\n[Appearance]\r\nAppName=Other\r\n",
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        StartWithSettings({ { "ConfigOptions.ini", row.Settings } });
        TBackupMain_Form form;
        EXPECT_EQ(!form.tbrAutoBackup->isHidden(), row.Shown);
    }
}

TEST_F(BackupMainWindow, TheButtonOpensOneMonitorAndTheCloseFreesIt)
{
    StartWithSettings({ { "ConfigOptions.ini", "[ConfigOptions]\r\nShowBackupMonitor=1\r\n" } });
    {
        TBackupMain_Form form;
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        form.Session()->BackupGroups()->AddAutoBackupGroup(1, "Studio");
        form.tbtAutoBackup->trigger();
        TSystem_Backup_Form* monitor = BackupMonitor();
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->Factory(), form.UnitFactory());
        EXPECT_TRUE(monitor->isVisible());
        EXPECT_TRUE(monitor->btnStart->isEnabled());
        form.tbtAutoBackup->trigger();
        EXPECT_EQ(BackupMonitor(), monitor); // brought to the front, not made again
        monitor->btnStart->click();
        EXPECT_TRUE(monitor->Monitoring());
        form.close();
        EXPECT_EQ(BackupMonitor(), nullptr);
    }
    EXPECT_EQ(BackupMonitor(), nullptr);
    // The closing sequence freed the monitor before it saved the stores: the
    // stop is in the saved event log.
    TLog saved;
    saved.LoadFromFile();
    QList<QByteArray> texts;
    for (int i = 0; i < saved.Count(); ++i)
        texts.append(saved.Record(i).Description.Text());
    EXPECT_TRUE(texts.contains("Backup Monitor Stopped")) << texts.join(" | ").constData();
}

} // namespace
