#pragma once
// A count of the changes the program makes to what identifies a unit to the
// subsystems that index units: a serial number, an automatic backup group, a
// place in the unit factory's table. Code that keeps such an index (the
// backup evaluation) keeps the count it was built at and builds it again
// when the count has moved.
#include <QtGlobal>

quint64 UnitIdentityGeneration();
// Called wherever the program changes a unit's serial number or backup group,
// or adds a unit to or removes one from the factory's table.
void UnitIdentityChanged();
