/*
 * Answers questions about the machine and its user, and holds two pieces of process-wide state:
 * the beep handler and the tick of the last input. The memory figures are read afresh on each
 * call; the input tick stays 0 until NoteUserInput() first runs.
 */
#include "platform/System_Info.h"

#include "platform/Tick_Source.h"

#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

quint64 meminfoField(const char* name)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the match exact; without it a name would also match longer names that begin
    // with it.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith(key))
            continue;
        const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
        if (parts.isEmpty())
            return 0;
        // The figure is in kB: "MemTotal:   16384 kB" is cut to "16384 kB", and 16384 * 1024 gives
        // 16777216 bytes.
        return parts[0].toULongLong() * 1024u;
    }
    return 0;
}

std::function<void()> g_beep;
quint64 g_lastInput = 0;

} // namespace

quint64 TotalPhysicalMemory()
{
    return meminfoField("MemTotal");
}

quint64 AvailablePhysicalMemory()
{
    return meminfoField("MemAvailable");
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString UserName()
{
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

void Beep()
{
    if (g_beep)
        g_beep();
    else
        std::fputc('\a', stderr);
}

void SetBeepHandler(std::function<void()> handler)
{
    g_beep = std::move(handler);
}

quint64 LastInputTick()
{
    return g_lastInput;
}

void NoteUserInput()
{
    g_lastInput = GetTickCount64();
}

} // namespace platform
