#include "base/Unit_Alarm_Wiring.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Event_Sinks.h"
#include "alarms/uCurrentAlarms.h"

void ConnectUnitAlarmSinks(TAlarmCollection& alarms, std::function<void()> changed)
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.SetUnitAlarm = [&alarms, changed](TAbstractQelUnit* unit, int slot, const QByteArray& slotName,
                             int alarmCode, const QByteArray& text, bool raised) {
        if (unit && alarms.SetUnitAlarm(unit, slot, slotName, quint8(alarmCode), text, raised) && changed)
            changed();
    };
    sinks.SetUnitAlarms = [&alarms, changed](TAbstractQelUnit* unit, const TUnitAlarmReport* reports, int count) {
        // One notice per change, as the reports one by one would give.
        const int changes = unit ? alarms.SetUnitAlarms(unit, reports, count) : 0;
        for (int i = 0; changed && i < changes; ++i)
            changed();
    };
    sinks.RemoveUnitAlarms = [&alarms, changed](TAbstractQelUnit* unit) {
        if (unit && alarms.RemoveUnitAlarms(unit) > 0 && changed)
            changed();
    };
    // The list is there for the program's life, whether or not its window
    // or any unit window is shown.
    sinks.CurrentAlarmsOpen = [] { return true; };
}

void DisconnectUnitAlarmSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.SetUnitAlarm = nullptr;
    sinks.SetUnitAlarms = nullptr;
    sinks.RemoveUnitAlarms = nullptr;
    sinks.CurrentAlarmsOpen = nullptr;
}
