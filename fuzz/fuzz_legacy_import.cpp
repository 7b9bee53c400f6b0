// The one-time import of the legacy alarm history and event log files: the
// first byte chooses the store (even: Alarm.xml, odd: log.xml), the rest is
// the file. Any file gives records, a console line or nothing; never a crash.
#include "Fuzz_Data_File.h"

#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <cstdint>

namespace {

class TImportingAlarms : public TAlarm {
public:
    using TAlarm::ImportLegacyFile;
};

class TImportingLog : public TLog {
public:
    TImportingLog() : TLog(true) { AlarmTypes() = BuildAlarmTypeList(); }
    using TLog::ImportLegacyFile;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Console().SetMirrorToStderr(false);
    if (size == 0)
        return 0;
    const bool alarms = data[0] % 2 == 0;
    const QString name = alarms ? "Alarm.xml" : "log.xml";
    if (!WriteFuzzDataFile(name, data + 1, size - 1))
        return 0;
    const QString path = FuzzDataFolder() + name;
    if (alarms) {
        TImportingAlarms store;
        store.ImportLegacyFile(path);
        for (int i = 0; i < store.Count(); ++i)
            (void)store.Record(i);
    } else {
        TImportingLog store;
        store.ImportLegacyFile(path);
        for (int i = 0; i < store.Count(); ++i)
            (void)store.Record(i);
    }
    return 0;
}
