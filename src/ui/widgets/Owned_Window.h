#pragma once
// The window flags of a window the main window owns that is not a box: the
// tool windows and viewers (Current Alarms, the log and alarm viewers,
// active connections, network usage, the firmware update, the backup
// monitor). Such a window is a dialog of its owner with a plain window's
// buttons: a window manager keeps a dialog in front of the window it belongs
// to (on X11 through the transient-for hint, which a plain window with a
// parent does not carry), so the main window coming active (a click on it,
// a window over it closing) does not cover it.
#include <QtCore/qnamespace.h>

inline Qt::WindowFlags OwnedWindowFlags()
{
    return Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}
