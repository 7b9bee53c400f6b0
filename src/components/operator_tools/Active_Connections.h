#pragma once
// What the active connections window shows of a unit: the kinds of
// connection in use ("Mode") and whether it sends and receives. Each unit
// family has its rule in the rule table, found through the unit class
// table's family of the unit's model; a family without a rule shows no row.
#include "base/Unit_Class_Table.h"

#include <QByteArray>

class TAbstractQelUnit;
class TKova;

struct TConnectionKinds {
    QByteArray Mode;
    bool Sending = false;
    bool Receiving = false;
    bool Listed() const { return Sending || Receiving; }
    // Row picture: 0 both, 1 sending only, 2 receiving only, -1 none.
    int Image() const { return Sending && Receiving ? 0 : Sending ? 1 : Receiving ? 2 : -1; }
};

using TConnectionRule = TConnectionKinds (*)(TAbstractQelUnit& unit);
// The rule of a family (nullptr: none yet).
TConnectionRule ConnectionRuleOf(TUnitFamily family);
TConnectionKinds UnitConnectionKinds(TAbstractQelUnit& unit);

// The Kova rule: streams of an IP card and slot maps of an E1/T1 card in the
// transport slots 7 and 8, each only while a card is fitted and running.
TConnectionKinds KovaConnectionKinds(TKova& unit);
