#pragma once
// Reading a release file for the firmware windows without stalling the
// window thread.
#include "firmware/Firmware_Release.h"

#include <QString>

// Files up to this size are read on the window thread (a few milliseconds);
// larger ones on a worker thread.
inline constexpr qint64 ReleaseReadOnWindowThreadLimit = 1 << 20;

// Reads the release file as LoadSystemRelease does. A file larger than the
// limit is read on a worker thread while the program's progress window shows
// how far it got; its Cancel stops the reading (the release then holds no
// packages and says it was cancelled). The window thread waits through the
// shared wait helper meanwhile, keyed by Owner, and a wait that ends early
// (the program closing) stops the reading too. Answers once the worker has
// finished.
void LoadSystemReleaseWithProgress(const QString& fileName, TSystemReleaseRead& release, const void* owner);
