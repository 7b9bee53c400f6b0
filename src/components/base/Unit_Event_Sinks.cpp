/*
 * Keeps the single hook table, built on first use, and expresses local time as fractional days.
 */
#include "base/Unit_Event_Sinks.h"

#include <QDateTime>

TUnitEventSinks& UnitEventSinks()
{
    static TUnitEventSinks sinks;
    return sinks;
}

double NowAsDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}
