/*
 * Works out from the rack's card model which directions carry traffic and over which kinds of
 * link. It looks at slots 7 and 8, adds up what each ready card there contributes, and builds the
 * mode text from three flags at the end. Nothing is requested from the rack here; the answer is as
 * fresh as the model.
 */
#include "kova/Kova_Object.h"

#include "kova/Kova_Messages.h"

namespace {

// One non-zero field in one entry is enough; an all-zero map carries nothing.
bool MapInUse(const TTSA_Slot_Map& map)
{
    for (const TTSA_Slot_Entry& entry : map)
        if (entry.Flags || entry.Group || entry.Owner)
            return true;
    return false;
}

} // namespace

TConnectionKinds TKova::ActiveConnectionKinds()
{
    TConnectionKinds kinds;
    bool ip = false;
    bool sip = false;
    bool e1t1 = false;
    TKova_Card_Model& model = Model();
    for (int slot = 7; slot <= 8; ++slot) {
        if (!model.IsCardPresent(slot) || !model.IsCardReady(slot))
            continue;
        const quint8 type = model.GetCardType(slot);
        if (type == 9) {
            const TKova_IP_Tables& tables = model.IPTables(slot);
            for (int n = 0; n < 24; ++n) {
                const TKova_IP_Route& route = tables.Streams[size_t(n)];
                if (route.U32(KovaRoute::Enabled) == 0)
                    continue;
                ip = true;
                const quint32 direction = route.U32(KovaRoute::Direction);
                // An enabled stream with a call in progress counts as both directions, whatever
                // its Direction says. With call state 0 it is judged by Direction like the others:
                // 0 sends, 1 receives, 2 does both.
                if (route.U32(KovaRoute::Addressing) == 1 && tables.StreamStates[size_t(n)].CallState != 0) {
                    sip = true;
                    kinds.Sending = kinds.Receiving = true;
                } else {
                    if (direction == 0 || direction == 2)
                        kinds.Sending = true;
                    if (direction == 1 || direction == 2)
                        kinds.Receiving = true;
                }
            }
        } else if (TKova::IsE1T1CardType(type)) {
            const TKova_E1T1_Configuration* config = model.GetE1T1Configuration(slot);
            if (!config)
                continue;
            // Maps: line 1 transmit, line 1 receive, line 2 transmit, line 2 receive.
            if (MapInUse(config->SlotMaps[0]) || MapInUse(config->SlotMaps[2])) {
                e1t1 = true;
                kinds.Sending = true;
            }
            if (MapInUse(config->SlotMaps[1]) || MapInUse(config->SlotMaps[3])) {
                e1t1 = true;
                kinds.Receiving = true;
            }
        }
    }
    // The order is fixed and each kind appears once, however many streams use it. SIP is set only
    // after IP, so a call gives "IP,SIP"; no traffic gives an empty text.
    QList<QByteArray> found;
    if (ip)
        found << "IP";
    if (sip)
        found << "SIP";
    if (e1t1)
        found << "E1/T1";
    kinds.Mode = found.join(',');
    return kinds;
}
