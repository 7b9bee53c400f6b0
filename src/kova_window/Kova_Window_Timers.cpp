// The Kova window's own timers: the rack clock, the E1/T1 performance save
// and the performance refresh and clear countdowns (the read-only and
// lock-out timers and the FTP progress are the unit window frame's).
#include "kova_window/Kova_Window.h"

#include "kova_window/Kova_MCU_Status_Page.h"
#include "kova_window/Kova_Render_Image.h"
#include "settings/KCS_Global.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

void TKova_Form::tmrUpdateUnitDateTimeTimer() { m_mcuStatus->ShowUnitClock(); }

// Appends the 8 quarter-hour rows and then the 7 daily rows, 15 in all, to the path from the
// registry. An empty path turns the saving off.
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
                // A missing item becomes an empty cell, so the later columns keep their places.
                cells.append(item ? item->text().toLatin1() : QByteArray());
            }
            rows.append(cells);
        }
    }
    m_autoSave.Append(path, rows);
}

// Both buttons are disabled because the two countdowns share m_countdown and must not overlap.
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

// The count runs from 20 to 1, so the buttons return on the twentieth tick, about 20 seconds after
// the click.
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

// When the clear countdown ends, a refresh is started as if clicked, to fetch the cleared values.
// It sets the count back to 20, so the buttons return about 40 seconds after Clear was clicked.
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

