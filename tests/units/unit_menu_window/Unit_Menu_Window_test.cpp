// The unit menu's windows: the configuration dialog running the tool, and
// the menu built from the unit's items.
#include "ui/hierarchy/Configuration_Manager_Form.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "ui/hierarchy/Unit_Popup_Menu.h"
#include "Unit_Menu_Test_Support.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The real dialog with its two modal steps replaced: message boxes are recorded and answered from
// a list, and the file chooser gives nothing back. The tests can thus call the button handlers
// straight through without a window waiting for an operator.
class TestConfigurationForm : public TConfiguration_Manager_Form {
public:
    using TConfiguration_Manager_Form::TConfiguration_Manager_Form;
    QStringList Boxes;
    QList<QMessageBox::StandardButton> Answers;
    // Starts as true so that a run without any box cannot pass for one that had its buttons
    // disabled.
    bool ButtonsEnabledAtLastBox = true;

protected:
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Boxes.append(text);
        // Taken while the box is up, since the buttons may change again once the handler goes on.
        ButtonsEnabledAtLastBox = btnExecute->isEnabled() || btnCancel->isEnabled();
        // Each answer is used once; when the list is empty the box is answered Yes.
        return Answers.isEmpty() ? QMessageBox::Yes : Answers.takeFirst();
    }
    QString ChooseFile() override { return QString(); }
};

class ConfigurationForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataFolderCache();
        PassiveFTP = true;
        unit.Open("10.0.0.7");
    }
    void TearDown() override
    {
        PassiveFTP = false;
        ResetDataFolderCache();
    }
    TempProgramFolders folders;
    QTemporaryDir dir;
    // Holds for the whole test; a test may lay another level over it in its own body.
    const ScopedUserLevel level { utNormal };
    MenuUnit unit;
};

TEST_F(ConfigurationForm, BackupShowsTheToolsOutputAndCloses)
{
    const QString tool = WriteFakeTool(dir, "Reading configuration\nDone", 0);
    UseTool(folders, tool);
    TestConfigurationForm form(nullptr, TConfigurationMode::Backup, &unit);
    EXPECT_EQ(form.windowTitle(), "Backup Configuration");
    EXPECT_EQ(form.btnExecute->text(), "Backup");
    form.edtFileName->setText(dir.filePath(QStringLiteral("rack.cfg")));
    // Text of an earlier run, which has to be gone afterwards: the output is compared as a whole.
    form.edtOutput->setPlainText(QStringLiteral("old output"));
    // The handler comes back after the tool has ended and the boxes were shown, so the results can
    // be checked right away.
    form.btnExecuteClick();
    EXPECT_EQ(form.edtOutput->toPlainText(), "Reading configuration\nDone\n");
    EXPECT_EQ(form.Boxes, QStringList { "Backup complete." });
    // Both buttons are still disabled while the closing message is up, so a second run cannot be
    // started behind it.
    EXPECT_FALSE(form.ButtonsEnabledAtLastBox);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(FakeToolArguments(tool), "10.0.0.7\n/backup\n" + dir.filePath(QStringLiteral("rack.cfg")).toLocal8Bit() + "\n");
}

// The same form is used twice: a No must keep the tool from starting, and a Yes leads to a failing
// run after which the dialog can be used again.
TEST_F(ConfigurationForm, RestoreAsksFirstAndKeepsTheDialogOpenOnFailure)
{
    const QString tool = WriteFakeTool(dir, "Sending\n*** Operation failed: Checksum mismatch", 2);
    UseTool(folders, tool);
    TestConfigurationForm form(nullptr, TConfigurationMode::Restore, &unit);
    EXPECT_EQ(form.windowTitle(), "Restore Configuration");
    EXPECT_EQ(form.btnExecute->text(), "Restore");
    form.edtFileName->setText(dir.filePath(QStringLiteral("rack.cfg")));
    const QString question = "This will overwrite the units current configuration? Are you sure you want to proceed?";

    form.Answers = { QMessageBox::No };
    form.btnExecuteClick();
    EXPECT_EQ(form.Boxes, QStringList { question });
    EXPECT_TRUE(FakeToolArguments(tool).isEmpty()) << "the tool ran without the operator's Yes";

    form.Boxes.clear();
    // The one scripted answer is used up, so the question now gets the default Yes.
    form.btnExecuteClick();
    EXPECT_EQ(form.Boxes, (QStringList { question, "Checksum mismatch\n" }));
    EXPECT_EQ(FakeToolArguments(tool), "10.0.0.7\n/restore\n" + dir.filePath(QStringLiteral("rack.cfg")).toLocal8Bit() + "\n");
    // A failure does not accept the dialog, and both buttons come back, so the operator can try
    // again or leave.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.btnExecute->isEnabled());
    EXPECT_TRUE(form.btnCancel->isEnabled());
}

// While the tool runs the dialog's Cancel stays usable and stops it; the
// dialog stays open and says so.
TEST_F(ConfigurationForm, CancelStopsTheRunningTool)
{
    UseTool(folders, WriteToolScript(dir, "echo started\nexec sleep 30\n"));
    TestConfigurationForm form(nullptr, TConfigurationMode::Backup, &unit);
    form.edtFileName->setText(dir.filePath(QStringLiteral("rack.cfg")));
    bool cancelEnabled = false;
    // Plays the operator: its timeouts are delivered by the event loop that runs inside
    // btnExecuteClick, which does not return before the tool has ended.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        // Waits for the tool's first line, so the click hits a running process and not one still
        // starting.
        if (form.Running() && form.edtOutput->toPlainText().contains(QStringLiteral("started"))) {
            // Stopped before the click, so that the button is pressed once.
            operatorHand.stop();
            cancelEnabled = form.btnCancel->isEnabled();
            // A click on a disabled button does nothing in Qt. The tool would then sleep on for
            // its 30 seconds and the time check below would fail.
            form.btnCancel->click();
        }
    });
    operatorHand.start(0);
    QElapsedTimer elapsed;
    elapsed.start();
    form.btnExecuteClick();
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(cancelEnabled);
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(form.Boxes, QStringList { "The configuration tool was stopped: cancelled." });
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.btnExecute->isEnabled());
}

// The tool is missing from the start, yet the first message is about the file name: that is
// checked before the tool is looked for. With a name filled in, the second run names the path that
// was not found.
TEST_F(ConfigurationForm, MissingToolAndMissingFileNameGiveClearMessages)
{
    UseTool(folders, dir.filePath(QStringLiteral("nowhere/ConfigManager")));
    TestConfigurationForm form(nullptr, TConfigurationMode::Backup, &unit);
    form.btnExecuteClick();
    EXPECT_EQ(form.Boxes, QStringList { "Please choose a configuration file first." });
    form.Boxes.clear();
    form.edtFileName->setText(dir.filePath(QStringLiteral("rack.cfg")));
    form.btnExecuteClick();
    ASSERT_EQ(form.Boxes.size(), 1);
    EXPECT_TRUE(form.Boxes[0].contains(dir.filePath(QStringLiteral("nowhere/ConfigManager")))) << form.Boxes[0].toStdString();
    EXPECT_TRUE(form.Boxes[0].contains(QStringLiteral("not found"))) << form.Boxes[0].toStdString();
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(ConfigurationForm, ReadOnlyUserIsRefusedByTheDialogToo)
{
    const QString tool = WriteFakeTool(dir, "Done", 0);
    UseTool(folders, tool);
    // Covers the fixture's normal level until the end of the test. Tool and file name are in
    // order, so the level is the one reason left to refuse.
    const ScopedUserLevel readOnly(utReadOnly);
    TestConfigurationForm form(nullptr, TConfigurationMode::Backup, &unit);
    form.edtFileName->setText(dir.filePath(QStringLiteral("rack.cfg")));
    form.btnExecuteClick();
    EXPECT_EQ(form.Boxes, QStringList { ReadOnlyRefusedText });
    EXPECT_TRUE(FakeToolArguments(tool).isEmpty());
}

// Follows the items from the unit into a QMenu and a chosen action back into a command. An entry's
// place in the menu is its place in the unit's list, separators counted.
TEST(UnitPopupMenu, ShowsTheUnitsItemsAndRunsTheChosenOne)
{
    const ScopedUserLevel level(utNormal);
    MenuUnit unit;
    unit.Open("10.0.0.5");
    unit.NeedsAuth = true;
    CompleteSignIn(unit);
    QMenu menu;
    FillUnitMenu(menu, unit);
    QStringList shown;
    for (QAction* action : menu.actions())
        shown.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? QString() : QStringLiteral("(off)")));
    EXPECT_EQ(shown.join('|'),
        "Sign In...(off)|Sign Out|-|Rename...|-|Backup Configuration...|Restore Configuration...|-|Reboot...|Delete...");

    ScriptedHost host;
    // Action 1 is Sign Out, right after the disabled Sign In....
    RunUnitMenuAction(unit, menu.actions().at(1), host);
    EXPECT_FALSE(unit.Authenticated());
    RunUnitMenuAction(unit, nullptr, host); // the menu closed without a choice
    EXPECT_TRUE(host.Boxes.empty());
}

// The engine window puts its handler into the shared UnitMenuUi() hook when it is created. The
// test swaps in a recorder and sends mouse presses to a unit under three user levels.
TEST(UnitPopupMenu, EngineWindowPopsTheMenuUpForRightClicksOfUsersWhoMayChangeUnits)
{
    THierarchical_Render_Engine engine;
    ASSERT_TRUE(bool(UnitMenuUi().PopupMenu)) << "the engine window shows the unit menu";
    // Kept so that it can be put back: the recorder refers to the local popups list and must not
    // stay installed after the test. Nothing between here and the last line may leave the test
    // early.
    const auto installed = UnitMenuUi().PopupMenu;
    QList<QPoint> popups;
    UnitMenuUi().PopupMenu = [&](TAbstractQelUnit*, int x, int y) { popups.append(QPoint(x, y)); };
    MenuUnit unit;
    for (TUser_Type level : { utReadOnly, utNormal, utAdmin }) {
        const ScopedUserLevel user(level);
        unit.MouseDown(mbRight, 0, 30, 40);
    }
    unit.MouseDown(mbLeft, 0, 5, 5);
    // Two entries: the right clicks of the normal user and the administrator, with their
    // coordinates unchanged. The read-only user's click and the left click at 5, 5 add none.
    EXPECT_EQ(popups, (QList<QPoint> { QPoint(30, 40), QPoint(30, 40) }));
    UnitMenuUi().PopupMenu = installed;
}

} // namespace
