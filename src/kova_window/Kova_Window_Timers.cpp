// The window-wide timers of the Kova window: the rack clock, the E1/T1
// performance save, the performance refresh and clear countdowns, the
// read-only enforcement and the remote lock-out message, and the FTP
// progress text.
#include "kova_window/Kova_Window.h"

#include "kova_window/Kova_MCU_Status_Page.h"
#include "kova_window/Kova_Render_Image.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/KCS_Global_Widget.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

void TKova_Form::FormShow()
{
    // A read-only user sees every page and card but changes nothing: the
    // unit refuses edits and sends, and the input controls stay disabled.
    if (m_unit && m_unit->UserAccessLevel() == utReadOnly) {
        m_unit->SetReadOnlyView(true);
        ReadOnlyTimer.start();
        DisableInputControls(this);
    }
}

void TKova_Form::tmrUpdateUnitDateTimeTimer() { m_mcuStatus->ShowUnitClock(); }

void TKova_Form::AutoSave_TimerTimer()
{
    const QString path = ReadRegistryString("GUI", "AutoSave", QString());
    if (path.isEmpty())
        return;
    QList<QByteArrayList> rows;
    for (QTableWidget* grid : {PM_Quarter_Hour_DS1E_StringGrid, PM_Daily_DS1E_StringGrid}) {
        for (int r = 0; r < grid->rowCount(); ++r) {
            QByteArrayList cells;
            for (int c = 0; c < 6; ++c) {
                const QTableWidgetItem* item = grid->item(r, c);
                cells.append(item ? item->text().toLatin1() : QByteArray());
            }
            rows.append(cells);
        }
    }
    m_autoSave.Append(path, rows);
}

void TKova_Form::Refresh_PM_DS1E_ButtonClick()
{
    Refresh_PM_DS1E_Button->setEnabled(false);
    Clear_PM_DS1E_Button->setEnabled(false);
    m_countdown = RefreshCountdownStart;
    RefreshTimer.start();
    if (PerformanceRefreshRequest)
        PerformanceRefreshRequest();
}

void TKova_Form::Clear_PM_DS1E_ButtonClick()
{
    Refresh_PM_DS1E_Button->setEnabled(false);
    Clear_PM_DS1E_Button->setEnabled(false);
    m_countdown = RefreshCountdownStart;
    ClearTimer.start();
    if (PerformanceClearRequest)
        PerformanceClearRequest();
}

void TKova_Form::RefreshTimerTimer()
{
    const int n = m_countdown--;
    Refresh_PM_DS1E_Button->setText(QStringLiteral("Refresh (%1) ").arg(n));
    if (n <= 1) {
        RefreshTimer.stop();
        Refresh_PM_DS1E_Button->setText(QStringLiteral("Refresh"));
        // A read-only view keeps its buttons disabled.
        const bool enable = !(m_unit && m_unit->ReadOnlyView());
        Refresh_PM_DS1E_Button->setEnabled(enable);
        Clear_PM_DS1E_Button->setEnabled(enable);
    }
}

void TKova_Form::ClearTimerTimer()
{
    const int n = m_countdown--;
    Clear_PM_DS1E_Button->setText(QStringLiteral("Clearing (%1) ").arg(n));
    if (n <= 1) {
        ClearTimer.stop();
        Refresh_PM_DS1E_ButtonClick();
        Clear_PM_DS1E_Button->setText(QStringLiteral("Clear"));
    }
}

void TKova_Form::ReadOnlyTimerTimer() { DisableInputControls(this); }

void TKova_Form::RemoteLockDetected()
{
    // The unit has made its records read-only already; the window follows.
    ReadOnlyTimer.start();
    tmrUnitLockOut.start();
}

void TKova_Form::tmrUnitLockOutTimer()
{
    tmrUnitLockOut.stop();
    if (!m_unit)
        return;
    QString text;
    const QByteArray machine = m_unit->LockedByMachine();
    if (!machine.isEmpty())
        text = QString::fromLatin1(QByteArray(LockOutText))
                   .replace(QStringLiteral("%s\\%s"),
                       QString::fromLatin1(machine) + '\\' + QString::fromLatin1(m_unit->LockedByUser()));
    else
        text = QString::fromLatin1(LockOutAnonymousText);
    ShowBox(QMessageBox::Information, text, QMessageBox::Ok);
}

void TKova_Form::IdFTPWork(qint64 workCount)
{
    const QString text = QStringLiteral("Uploaded %1 Bytes").arg(workCount);
    Upload_Progress_Label->setText(text);
    IP_Upload_Progress_Label->setText(text);
    // The labels repaint while the transfer runs; a progress event raised
    // while the pending messages run only updates the texts.
    if (m_inFtpWork)
        return;
    m_inFtpWork = true;
    platform::TWaitHelper::ProcessMessages();
    m_inFtpWork = false;
}
