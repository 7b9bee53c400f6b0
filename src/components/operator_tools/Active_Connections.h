#pragma once
// What the active connections window shows of a unit: the kinds of
// connection in use ("Mode") and whether it sends and receives. Each unit
// family answers for its units (TAbstractQelUnit::ActiveConnectionKinds); a
// family without connections shows no row.
#include "base/Unit_Connection_Kinds.h"

class TAbstractQelUnit;

TConnectionKinds UnitConnectionKinds(TAbstractQelUnit& unit);
