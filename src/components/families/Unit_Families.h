#pragma once
// The one place that knows every unit family: registers each family's rows
// of the unit class table (settings/Unit_Class_Table.h). The program's main
// and the test mains call it once before anything creates or looks up a
// unit; calling it again changes nothing.
void RegisterUnitFamilies();
