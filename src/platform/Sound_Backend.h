#pragma once
#include <QStringList>

namespace platform {

// The media elements the desktop's sound back end must be able to make
// before the program hands it a file: the player of Qt Multimedia 6.4 links
// them without checking and crashes when one is missing.
const QStringList& RequiredSoundElements();

// The required elements the sound back end cannot make on this machine
// (empty: complete). When the back-end library itself cannot be loaded or
// started, the answer names it instead. Another back end chosen through
// QT_MEDIA_BACKEND is not checked here and answers complete.
QStringList MissingSoundElements();

} // namespace platform
