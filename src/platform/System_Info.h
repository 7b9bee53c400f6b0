#pragma once
#include <QString>
#include <functional>

namespace platform {

// Physical memory in bytes (0 when it cannot be read).
quint64 TotalPhysicalMemory();
quint64 AvailablePhysicalMemory();

QString ComputerName();
QString UserName();

// The warning beep. The window layer installs the desktop's beep; without
// one the terminal bell is written to stderr.
void Beep();
void SetBeepHandler(std::function<void()> handler);

// Tick (GetTickCount64) of the last keyboard or mouse input the program saw.
// The window layer reports input through NoteUserInput().
quint64 LastInputTick();
void NoteUserInput();

} // namespace platform
