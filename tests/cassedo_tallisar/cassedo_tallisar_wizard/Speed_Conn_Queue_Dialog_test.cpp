// The queued-connection dialog: the queue choice enables the date and time,
// the start time is the picked date with the picked time of day, and OK
// refuses a time more than 86.4 s in the past with its box, staying open.
#include "cassedo_tallisar_window/Speed_Conn_Queue_Dialog.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

TEST(SpeedConnQueueDialog, QueueChoiceTimeAndPastRefusal)
{
    TfrmSpeedConnQueueDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Enter Call Start Time");
    EXPECT_TRUE(dialog.IsQueued());
    QStringList boxes;
    dialog.Box = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        boxes.append(text);
        return QMessageBox::Ok;
    };
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0, 0));
    dialog.Now = [&] { return now; };

    dialog.SetQueued(false);
    EXPECT_FALSE(dialog.dtpDate->isEnabled());
    EXPECT_FALSE(dialog.gbxDateTime->isEnabled());
    dialog.SetQueued(true);
    EXPECT_TRUE(dialog.dtpTime->isEnabled());

    dialog.SetQueuedTime(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
    EXPECT_EQ(dialog.GetQueuedTime(), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));

    const struct {
        int SecondsBefore;
        bool Queued;
        QDialog::DialogCode Result;
    } cases[] = {
        { 60, true, QDialog::Accepted },
        { 90, true, QDialog::Rejected },
        { 90, false, QDialog::Accepted }, // cancelling a connection needs no time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SecondsBefore);
        boxes.clear();
        dialog.setResult(QDialog::Rejected);
        dialog.SetQueued(c.Queued);
        dialog.SetQueuedTime(now.addSecs(-c.SecondsBefore));
        dialog.BitBtn1->click();
        EXPECT_EQ(dialog.result(), c.Result);
        EXPECT_EQ(boxes, c.Result == QDialog::Rejected ? QStringList { "The Date and Time invalid or in the past!" }
                                                       : QStringList {});
    }
}

} // namespace
