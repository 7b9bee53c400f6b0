// The Alarm.dat reader: any file gives records, never a crash.
#include "Alarm_Object_Global.h"
#include "KCS_Global.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const bool pointed = [] {
        qputenv("QUINTARA_DATA_DIR", folder.path().toLocal8Bit());
        ResetDataFolderCache();
        return true;
    }();
    (void)pointed;
    QFile f(folder.path() + "/Alarm.dat");
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    TAlarm alarms;
    alarms.LoadFromFile();
    char bytes[AlarmRecordSize];
    for (int i = 0; i < alarms.Count(); ++i)
        EncodeAlarmRecord(alarms.Record(i), bytes);
    return 0;
}
