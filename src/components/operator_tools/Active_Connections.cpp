/*
 * Answers a unit's connection kinds by asking the unit itself.
 */
#include "operator_tools/Active_Connections.h"

#include "base/Abstract_Qel_Unit.h"

TConnectionKinds UnitConnectionKinds(TAbstractQelUnit& unit) { return unit.ActiveConnectionKinds(); }
