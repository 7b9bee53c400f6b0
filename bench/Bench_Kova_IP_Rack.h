#pragma once
// Shared by the IP card benchmarks: the process CPU time, and a status
// reply of a rack with an IP card in slot 7 (link word Word) handled by the
// unit as if it had come from the network.
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "wire/Datagram_Stream.h"

#include <QByteArray>
#include <sys/resource.h>

inline double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline void Status(TKova& unit, quint16 word)
{
    QByteArray p(200, '\0');
    for (int slot = 0; slot < 10; ++slot) {
        char* r = p.data() + slot * 20;
        r[0] = char(slot);
        r[1] = char(slot == 7 || slot == 9 ? 255 : 0);
        r[2] = char(slot == 7 ? 9 : 0);
        r[3] = 1;
    }
    p[7 * 20 + 18] = char(word >> 8);
    p[7 * 20 + 19] = char(word);
    TDatagramStream s(p.constData(), int(p.size()));
    unit.HandleStatusReply(s);
}

// A Kova rack for an administrator with its status in: an IP card in slot 7.
inline TKova* CreateIPRack(TUnit_Factory& factory)
{
    factory.SetUserAccessLevel(utAdmin);
    auto* unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    Status(*unit, 0x4A4A);
    return unit;
}
