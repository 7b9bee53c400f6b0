// Opens the older units' firmware dialog when the settings choose it.
#include "firmware_window/Firmware_Windows.h"

bool OpenOlderUnitFirmwareDialog(TAbstractQelUnit&, const QString&)
{
    return false;
}
