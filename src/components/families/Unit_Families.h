#pragma once
// The one place that knows every unit family: registers each family's
// descriptor (families/Unit_Family.h): its rows of the unit class table
// (settings/Unit_Class_Table.h), its log-code lookup, its upgrade steps
// and its firmware planner. The program's main and the test mains call it
// once before anything creates or looks up a unit; calling it again
// changes nothing.
void RegisterUnitFamilies();
