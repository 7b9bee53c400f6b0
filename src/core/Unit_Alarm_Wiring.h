#pragma once
// Connects the units' alarm reports to the Current Alarms list. Start-up
// calls it once the list exists; from then on every SetUnitAlarm of a unit
// reaches the list whether or not any unit window is open, and a unit that
// is deleted takes its entries with it.
class TAlarmCollection;

void ConnectUnitAlarmSinks(TAlarmCollection& alarms);
// Undoes the connection (the list is about to be freed).
void DisconnectUnitAlarmSinks();
