// The main window's ways to the batch firmware update: its "Firmware Update"
// button opens the one window in batch mode, a unit window's release
// hand-over opens it for that unit, an open window is only brought to the
// front, and the closing sequence frees it.
#include "Main_Window.h"

#include "Kept_In_Front.h"
#include "Program_Settings_Fixture.h"
#include "base/Unit_Factory.h"
#include "firmware_window/Firmware_Windows.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>

namespace {

class TFirmwareMain_Form : public TMain_Form {
public:
    using TMain_Form::OpenFirmwareUpdate; // a unit window's hand-over
    QStringList Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    // With RealBoxes the program's own box is shown; while it shows, the
    // window it belongs to is noted (BoxOwners) and whether the firmware
    // window is in sight behind it (FirmwareShown); then it is answered by
    // its Answer button (OK where it has none).
    bool RealBoxes = false;
    QList<const QWindow*> BoxOwners;
    QList<bool> FirmwareShown;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = utAdmin;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBoxOver(QWidget* window, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons) override
    {
        Boxes << text;
        if (!RealBoxes)
            return Answer;
        QTimer::singleShot(0, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The window the window manager keeps the box over.
            BoxOwners << (box->windowHandle() ? box->windowHandle()->transientParent() : nullptr);
            TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
            FirmwareShown << (batch && batch->isVisible() && !batch->isMinimized());
            QAbstractButton* button = box->button(Answer) ? box->button(Answer) : box->button(QMessageBox::Ok);
            if (button)
                button->click();
        });
        return TMain_Form::ShowMessageBoxOver(window, icon, text, buttons);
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
// front of it). Its Help box and its "Cancel firmware updating?" question
// (answered No) are its own boxes: the box belongs to the firmware window,
// which stays in sight behind it, and is the active window again after it.
TEST_F(FirmwareMainWindow, TheWindowStaysInSightBehindItsBoxesAndInFrontAfterThem)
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
    form.RealBoxes = true;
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
        form.BoxOwners.clear();
        form.FirmwareShown.clear();
        c.Press();
        QApplication::processEvents();
        ASSERT_EQ(form.Boxes.size(), 1);
        EXPECT_TRUE(form.Boxes.first().startsWith(QLatin1String(c.Box))) << form.Boxes.first().toStdString();
        EXPECT_EQ(form.BoxOwners, QList<const QWindow*>({ batch->windowHandle() }));
        EXPECT_EQ(form.FirmwareShown, QList<bool>({ true }));
        EXPECT_TRUE(batch->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), batch);
    }
    form.close();
}

// Both firmware windows the main window opens (batch mode from its
// "Firmware" button, single-unit mode from a unit window's release) stay in
// front of the main window when it comes active again (a click on it,
// Current Alarms closing over it), as its dialogs do.
TEST_F(FirmwareMainWindow, BothFirmwareWindowsStayInFrontOfTheMainWindow)
{
    TFirmwareMain_Form form;
    form.Login_TimerTimer();
    ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
    TAbstractQelUnit* unit = form.UnitFactory()->CreateUnit(utKova);
    unit->SetIPAddress("10.0.0.5");
    form.resize(1024, 768);
    form.show();
    const struct {
        const char* Name;
        std::function<void()> Open;
        bool SingleUnit;
    } roads[] = {
        {"the Firmware button", [&form] { form.tbtFirmwareUpgrade->trigger(); }, false},
        {"a unit window's release",
            [&form, unit] { form.OpenFirmwareUpdate(*unit, QStringLiteral("/nowhere/release.kvr")); }, true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        road.Open();
        TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(batch->SingleUnitMode(), road.SingleUnit);
        EXPECT_TRUE(batch->isVisible());
        EXPECT_TRUE(KeptInFrontOf(*batch, form)) << WindowRelation(*batch);
        CloseBatchFirmwareUpdate();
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
