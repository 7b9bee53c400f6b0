// The main window's ways to the batch firmware update: its "Firmware Update"
// button opens the one window in batch mode, a unit window's release
// hand-over opens it for that unit, an open window is only brought to the
// front, and the closing sequence frees it.
#include "Main_Window.h"

#include "Program_Settings_Fixture.h"
#include "base/Unit_Factory.h"
#include "firmware_window/Firmware_Windows.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>
#include <functional>

namespace {

class TFirmwareMain_Form : public TMain_Form {
public:
    using TMain_Form::OpenFirmwareUpdate; // a unit window's hand-over
    QStringList Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = utAdmin;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) override
    {
        Boxes << text;
        // A box of the main window's hands the activation back to it as it
        // closes.
        activateWindow();
        QApplication::processEvents();
        return Answer;
    }
    void TerminateApplication() override { }
    int RunDialog(QDialog&) override { return QDialog::Rejected; }
};

class FirmwareMainWindow : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({});
    }
};

TEST_F(FirmwareMainWindow, TheButtonOpensOneBatchWindowAndTheCloseFreesIt)
{
    TFirmwareMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetIPAddress("10.0.0.5");
    ASSERT_TRUE(form.tbtFirmwareUpgrade->isEnabled());
    form.tbtFirmwareUpgrade->trigger();
    TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(batch->SingleUnitMode());
    EXPECT_TRUE(batch->isVisible());
    EXPECT_EQ(batch->Units().Count(), 1);
    form.tbtFirmwareUpgrade->trigger();
    form.OpenFirmwareUpdate(*unit, QStringLiteral("/nowhere/release.kvr"));
    EXPECT_EQ(BatchFirmwareUpdateForm(), batch); // brought to the front, not made again
    EXPECT_FALSE(batch->SingleUnitMode());
    EXPECT_TRUE(form.Boxes.isEmpty());
    form.close();
    EXPECT_EQ(BatchFirmwareUpdateForm(), nullptr);
}

// The window opened from the main window's button belongs to it (kept in
// front of it) and is the active window again after its Help box and after
// its "Cancel firmware updating?" question answered No.
TEST_F(FirmwareMainWindow, TheWindowStaysInFrontOfTheMainWindowAfterItsBoxes)
{
    TFirmwareMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.UnitFactory()->CreateUnit(utKova)->SetIPAddress("10.0.0.5");
    form.resize(1024, 768);
    form.show();
    form.tbtFirmwareUpgrade->trigger();
    TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->parentWidget(), &form);
    EXPECT_TRUE(batch->isWindow());
    form.Answer = QMessageBox::No;
    const struct {
        const char* Name;
        std::function<void()> Press;
        const char* Box;
    } cases[] = {
        {"Help", [batch] { batch->button(QWizard::HelpButton)->click(); }, "The help file could not be opened"},
        {"Cancel", [batch] { batch->button(QWizard::CancelButton)->click(); }, "Cancel firmware updating?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        form.Boxes.clear();
        c.Press();
        QApplication::processEvents();
        ASSERT_EQ(form.Boxes.size(), 1);
        EXPECT_TRUE(form.Boxes.first().startsWith(QLatin1String(c.Box))) << form.Boxes.first().toStdString();
        EXPECT_TRUE(batch->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), batch);
    }
    form.close();
}

TEST_F(FirmwareMainWindow, AUnitWindowsReleaseOpensTheWindowForThatUnit)
{
    TFirmwareMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    form.UnitFactory()->CreateUnit(utKova)->SetIPAddress("10.0.0.4");
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetIPAddress("10.0.0.5");
    form.OpenFirmwareUpdate(*unit, QStringLiteral("/nowhere/release.kvr"));
    TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->SingleUnitMode());
    ASSERT_EQ(batch->Units().Count(), 1);
    EXPECT_EQ(batch->Units().GetItem(0)->Unit, unit);
    EXPECT_EQ(batch->ReleaseFile(), "/nowhere/release.kvr");
    // The welcome checks ran on the way to scanning and kept the page.
    EXPECT_EQ(batch->currentId(), TBatch_Firmware_Update_Form::wpWelcome);
    EXPECT_EQ(form.Boxes,
        QStringList({ "Selected firmware file does not exist. Please check file name before proceeding." }));
    form.close();
    EXPECT_EQ(BatchFirmwareUpdateForm(), nullptr);
}

} // namespace
