// The unit's firmware files: the upload request of the firmware page goes
// to the unit over FTP with a size list, then the unit is rebooted.
#include "dunmore_lite/DLite.h"

bool TDLite::QueueFirmwareUpload(const TFTPFilesRequiredStruct&, QByteArray* error)
{
    if (error)
        *error = "the firmware upload is not built yet";
    return false;
}
