/*
 * Fills two callbacks of the shared unit event sinks so that alarm reports and unit removals reach
 * one alarm collection, and empties them again. The callbacks hold the collection by reference, so
 * disconnect before it is freed.
 */
#include "Unit_Alarm_Wiring.h"

#include "Abstract_Qel_Unit.h"
#include "Unit_Event_Sinks.h"
#include "uCurrentAlarms.h"

void ConnectUnitAlarmSinks(TAlarmCollection& alarms)
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.SetUnitAlarm = [&alarms](TAbstractQelUnit* unit, int slot, const QByteArray& slotName, int alarmCode,
                             const QByteArray& text, bool raised) {
        if (unit)
            alarms.SetUnitAlarm(unit, slot, slotName, quint8(alarmCode), text, raised);
    };
    sinks.RemoveUnitAlarms = [&alarms](TAbstractQelUnit* unit) {
        if (unit)
            alarms.RemoveUnitAlarms(unit);
    };
}

void DisconnectUnitAlarmSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.SetUnitAlarm = nullptr;
    sinks.RemoveUnitAlarms = nullptr;
}
