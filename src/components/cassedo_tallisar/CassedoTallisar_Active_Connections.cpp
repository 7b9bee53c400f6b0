// What the active connections window lists of a codec unit: the kind of its
// primary mode and whether it sends and receives.
#include "CassedoTallisar.h"

TConnectionKinds TCassedoTallisar::ActiveConnectionKinds()
{
    TConnectionKinds kinds;
    switch (GetPrimaryMode()) {
    case 1:
        // An X21 line always carries audio both ways.
        kinds.Mode = "X21";
        kinds.Sending = kinds.Receiving = true;
        break;
    case 2:
        kinds.Mode = "IP";
        if (const TCassedoTallisar_IP_Card_Configuration* ip = IPCardConfiguration()) {
            kinds.Sending = ip->TxRoutes[0].Enabled != 0;
            kinds.Receiving = ip->ReceiveEnabled != 0;
        }
        break;
    case 3:
        // A call on either ISDN line (the status reply's line bytes).
        kinds.Mode = "ISDN";
        kinds.Sending = kinds.Receiving = CardTableByte(McuSlot, 7) > 0 || CardTableByte(McuSlot, 8) > 0;
        break;
    case 4:
        kinds.Mode = "SIP";
        kinds.Sending = kinds.Receiving = IsSipCallStateSet();
        break;
    default: break;
    }
    return kinds;
}
