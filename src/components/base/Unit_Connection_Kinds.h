#pragma once
// The kinds of connection a unit has in use ("Mode", e.g. "IP,SIP") and
// whether it sends and receives; each family answers for its units
// (TAbstractQelUnit::ActiveConnectionKinds).
#include <QByteArray>

struct TConnectionKinds {
    QByteArray Mode;
    bool Sending = false;
    bool Receiving = false;
    bool Listed() const { return Sending || Receiving; }
    // Row picture: 0 both, 1 sending only, 2 receiving only, -1 none.
    int Image() const { return Sending && Receiving ? 0 : Sending ? 1 : Receiving ? 2 : -1; }
};
