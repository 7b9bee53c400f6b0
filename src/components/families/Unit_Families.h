#pragma once
// The one place that knows every unit family: registers each family's
// descriptor (families/Unit_Family.h): its rows of the unit class table
// (settings/Unit_Class_Table.h), its log-code lookup, its upgrade steps
// and its firmware planner. The program's main and the test mains call it
// once before anything creates or looks up a unit; calling it again
// changes nothing.
void RegisterUnitFamilies();

struct TUnitFamilyDescriptor;
// A family registered while the program runs (a test's, say): its models'
// types lie from QelExtraUnitTypeFirst below QelUnitTypeLimit
// (settings/Unit_Types.h) and its rows' family from FirstExtraUnitFamily.
// Its rows join the class table and its parts the shared code, as a
// family of RegisterUnitFamilies does. False, registering nothing, when a
// row's type is outside that range or already taken (or before
// RegisterUnitFamilies).
bool RegisterExtraUnitFamily(const TUnitFamilyDescriptor& descriptor);
// Takes the family's rows and parts out again.
void UnregisterExtraUnitFamily(const TUnitFamilyDescriptor& descriptor);
