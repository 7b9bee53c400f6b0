#pragma once
// A core application for targets whose objects use timers or sockets, and
// the unit families registered. The replay driver makes its own
// application; libFuzzer's main makes none.
#include "families/Unit_Families.h"

#include <QCoreApplication>

inline void EnsureFuzzApplication()
{
    RegisterUnitFamilies();
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
}
