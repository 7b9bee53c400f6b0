// The Alarm.dat reader: any file gives records, never a crash.
#include "stores/Alarm_Object_Global.h"
#include "Fuzz_Data_File.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzDataFile("Alarm.dat", data, size))
        return 0;

    TAlarm alarms;
    alarms.LoadFromFile();
    char bytes[AlarmRecordSize];
    for (int i = 0; i < alarms.Count(); ++i)
        EncodeAlarmRecord(alarms.Record(i), bytes);
    return 0;
}
