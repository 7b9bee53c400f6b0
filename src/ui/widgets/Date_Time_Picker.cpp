#include "ui/widgets/Date_Time_Picker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QMetaObject>

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    WatchCalendar();
}

TDateTimePicker::TDateTimePicker(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    WatchCalendar();
}

void TDateTimePicker::WatchCalendar()
{
    setCalendarPopup(true);
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget()) {
        if (event->type() == QEvent::Show) {
            m_calendarOpen = true;
        } else if (event->type() == QEvent::Hide && m_calendarOpen) {
            m_calendarOpen = false;
            // The calendar's pop-up hides its children first and only then
            // sets or restores the edit's date: the close-up is told after.
            QMetaObject::invokeMethod(this, &TDateTimePicker::CloseUp, Qt::QueuedConnection);
        }
    }
    return QDateEdit::eventFilter(watched, event);
}
