#pragma once
// A date picker as the operator drives it: a date typed into its edit, its
// drop-down calendar opened with a click on the arrow and closed up with
// Enter on the day it shows.
#include <QDate>

class QDateEdit;

// Types the date into the picker's edit, day, month and year in the order
// of its display format, each section typed digit by digit.
void TypeIntoPicker(QDateEdit& picker, const QDate& date);
// Opens the picker's calendar and closes it up on the day shown (the date
// typed); the close-up's handlers have run when it returns. False when the
// calendar did not open or did not close.
bool CloseUpPickerCalendar(QDateEdit& picker);
