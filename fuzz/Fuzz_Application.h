#pragma once
// A core application for targets whose objects use timers or sockets.
// The replay driver makes its own; libFuzzer's main makes none.
#include <QCoreApplication>

inline void EnsureFuzzApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
}
