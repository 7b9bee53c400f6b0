// The log.dat reader, with the filtered read and the device list over what
// it read: any file gives records, never a crash.
#include "Fuzz_Data_File.h"
#include "stores/Log_Object_Global.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzDataFile("log.dat", data, size))
        return 0;

    TLog log;
    log.LoadFromFile();
    log.BuildDeviceList();
    for (int d = 0; d < log.DeviceCount(); ++d) {
        TDevice_Entry e;
        log.GetDevice(d, e);
    }
    log.SetFilter(log.Count() ? log.Record(0).IPAddress.Text() : QByteArray(), 5, 0, 1e6);
    for (quint8 flags : {quint8(0), quint8(lfByIPAddress | lfByLogCategory | lfByDate)}) {
        log.BeginFilteredRead(flags);
        TLog_Record r;
        while (log.NextFiltered(r))
            (void)log.CurrentEntry();
    }
    return 0;
}
