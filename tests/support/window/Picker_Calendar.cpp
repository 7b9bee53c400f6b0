#include "Picker_Calendar.h"

#include "Test_Environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace {

void PressKey(QWidget& widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

} // namespace

void TypeIntoPicker(QDateEdit& picker, const QDate& date)
{
    picker.setFocus();
    for (int i = 0; i < picker.sectionCount(); ++i) {
        QString digits;
        switch (picker.sectionAt(i)) {
        case QDateTimeEdit::DaySection: digits = date.toString(QStringLiteral("dd")); break;
        case QDateTimeEdit::MonthSection: digits = date.toString(QStringLiteral("MM")); break;
        case QDateTimeEdit::YearSection: digits = date.toString(QStringLiteral("yyyy")); break;
        default: continue;
        }
        // The section is selected, so the first digit replaces it.
        picker.setCurrentSectionIndex(i);
        picker.setSelectedSection(picker.sectionAt(i));
        for (const QChar digit : digits)
            PressKey(picker, Qt::Key_0 + digit.digitValue(), QString(digit));
    }
}

bool CloseUpPickerCalendar(QDateEdit& picker)
{
    QCalendarWidget* calendar = picker.calendarWidget();
    if (!calendar)
        return false;
    // The drop-down arrow is at the right end of the edit.
    const QPointF arrow(picker.width() - 4, picker.height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, picker.mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(&picker, &press);
    if (!ProcessUntil([calendar] { return calendar->isVisible(); }))
        return false;
    // Enter on the calendar's day table chooses the day it shows.
    QTableView* days = calendar->findChild<QTableView*>();
    if (!days)
        return false;
    PressKey(*days, Qt::Key_Return);
    if (!ProcessUntil([calendar] { return !calendar->isVisible(); }))
        return false;
    QApplication::processEvents(); // the close-up is told from the event loop
    return true;
}
