#pragma once
// Connects the units' alarm reports to the Current Alarms list. Start-up
// calls it once the list exists; from then on every SetUnitAlarm of a unit
// reaches the list whether or not any unit window is open, and a unit that
// is deleted takes its entries with it.
#include <functional>

class TAlarmCollection;

// Changed, when given, runs after each report or removal that reached the
// list (the Current Alarms window uses it to schedule its refresh).
void ConnectUnitAlarmSinks(TAlarmCollection& alarms, std::function<void()> changed = {});
// Undoes the connection (the list is about to be freed).
void DisconnectUnitAlarmSinks();
