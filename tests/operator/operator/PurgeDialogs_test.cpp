/*
 * Drives the two purge dialogs through their public widgets and checks the state and the age in
 * days a caller would read back. GetPurgeDays turns the chosen row of the age list into days, with
 * -1 meaning that no age was chosen. Opening a dialog sets the dates and enabled states, the radio
 * buttons then switch which controls can be used, and the two buttons close it with a modal
 * result.
 */
#include "operator/fmPurgeLogsDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TEST(PurgeDialogs, AgeTableByItemIndex)
{
    // The position in this array is the combo box row, so a row added to the list without its age
    // here would shift all later ages. Rows outside 0 to 11 give -1, which covers the -1 that
    // QComboBox reports with no selection.
    const int days[] = {1, 2, 3, 5, 7, 14, 21, 30, 60, 90, 180, 365};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(PurgeDaysForIndex(i), days[i]) << i;
    EXPECT_EQ(PurgeDaysForIndex(-1), -1);
    EXPECT_EQ(PurgeDaysForIndex(12), -1);
}

TEST(PurgeDialogs, PurgeLogsDialogGivesTheChosenAge)
{
    TfrmPurgeLogsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Purge Log Entries");
    EXPECT_TRUE(dialog.rbtOlderThan->isChecked());
    ASSERT_EQ(dialog.cbxOlderThan->count(), 12);
    EXPECT_EQ(dialog.GetPurgeDays(), -1); // nothing chosen: the caller removes nothing
    const struct {
        const char* item;
        int days;
    } choices[] = {{"A year", 365}, {"1 week", 7}, {"A quarter", 90}, {"6 Months", 180}, {"1 day", 1}};
    // Looking rows up by text ties the wording to the day table: "A quarter" is row 9 and gives
    // 90. A missing text makes findText return -1, so the age would be -1 and the check fails.
    for (const auto& choice : choices) {
        dialog.cbxOlderThan->setCurrentIndex(dialog.cbxOlderThan->findText(choice.item));
        EXPECT_EQ(dialog.GetPurgeDays(), choice.days) << choice.item;
    }
}

TEST(PurgeDialogs, OpeningShowsTheLastSevenDaysAndOnlyTheAgeListEnabled)
{
    TfrmPurgeLogsDlg dialog;
    const QDate today(2026, 3, 4);
    dialog.FormShow(today);
    EXPECT_EQ(dialog.edtToDate->date(), today);
    // The week crosses a month end: four days back from 4 March is 28 February, three more the
    // 25th.
    EXPECT_EQ(dialog.edtFromDate->date(), QDate(2026, 2, 25));
    EXPECT_TRUE(dialog.cbxOlderThan->isEnabled());
    EXPECT_FALSE(dialog.edtFromDate->isEnabled());
    EXPECT_FALSE(dialog.edtToDate->isEnabled());

    dialog.show(); // showing runs the same with the real day
    EXPECT_EQ(dialog.edtToDate->date(), QDate::currentDate());
    EXPECT_EQ(dialog.edtFromDate->date(), QDate::currentDate().addDays(-7));
}

TEST(PurgeDialogs, RadioButtonsEnableTheirOwnControls)
{
    TfrmPurgeLogsDlg dialog;
    dialog.FormShow(QDate(2026, 1, 1));
    const struct {
        QRadioButton* button;
        bool ageList, dates;
    } cases[] = {
        {dialog.rbtDateRange, false, true},
        {dialog.rbtAll, false, false},
        {dialog.rbtOlderThan, true, false},
    };
    // The older-than button starts checked, so it comes last: clicking it is then a real change
    // that has to undo the other two states.
    for (const auto& c : cases) {
        c.button->click();
        EXPECT_EQ(dialog.cbxOlderThan->isEnabled(), c.ageList) << c.button->text().toStdString();
        EXPECT_EQ(dialog.edtFromDate->isEnabled(), c.dates);
        EXPECT_EQ(dialog.edtToDate->isEnabled(), c.dates);
    }
}

TEST(PurgeDialogs, CallersRelabelTheDialog)
{
    TfrmPurgeLogsDlg dialog;
    // isHidden() reads the check box's own state; isVisible() would be false throughout, as this
    // dialog is never shown.
    EXPECT_TRUE(dialog.chkPurgeCurrentAlarms->isHidden());
    dialog.SetupForAlarms();
    EXPECT_EQ(dialog.windowTitle(), "Purge alarms..");
    EXPECT_EQ(dialog.rbtOlderThan->text(), "Purge Alarm entries older than:");
    EXPECT_EQ(dialog.rbtAll->text(), "Purge ALL Alarm entries");
    EXPECT_FALSE(dialog.chkPurgeCurrentAlarms->isHidden());
    EXPECT_FALSE(dialog.chkPurgeCurrentAlarms->isChecked());
    dialog.SetupForLogs();
    EXPECT_EQ(dialog.windowTitle(), "Purge logs..");
    EXPECT_EQ(dialog.rbtOlderThan->text(), "Purge Log entries older than:");
    EXPECT_EQ(dialog.rbtAll->text(), "Purge ALL Log entries");
    EXPECT_TRUE(dialog.chkPurgeCurrentAlarms->isHidden());
}

TEST(PurgeDialogs, ButtonsGiveTheModalResults)
{
    TfrmPurgeLogsDlg dialog;
    // Accepted is tested first because Rejected is 0, which is also the result of an untouched
    // dialog.
    dialog.show();
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.show();
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(PurgeDialogs, StartUpDialogOffersAgesUpToTwoMonths)
{
    TfrmLogAlarmPurgeDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Purge old Logs and Alarms..");
    ASSERT_EQ(dialog.cbxOlderThan->count(), 9);
    EXPECT_EQ(dialog.cbxOlderThan->itemText(8), "2 months");
    EXPECT_EQ(dialog.GetPurgeDays(), -1);
    // Row 8 is the last of the nine and gives 60 days, as row 8 does in the longer list.
    dialog.cbxOlderThan->setCurrentIndex(8);
    EXPECT_EQ(dialog.GetPurgeDays(), 60);
    EXPECT_FALSE(dialog.chkBackup->isChecked());
    EXPECT_EQ(dialog.BitBtn1->text(), "Purge");
    EXPECT_EQ(dialog.BitBtn2->text(), "Skip");
    dialog.SetSizeLimitWarning(500);
    EXPECT_EQ(dialog.lblWarning->text(), "The combined size of accumulated Logs and Alarms exceeds 500 MB.");
    dialog.show();
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
