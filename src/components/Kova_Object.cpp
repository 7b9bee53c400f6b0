#include "Kova_Object.h"

namespace {
const TUnitPictureNames KovaPictures = {
    "Kova Front Panel - 238x87.bmp",
    "Kova Front Panel - Critical Alarm - 238x87.bmp",
    "Kova Front Panel - Minor Alarm - 238x87.bmp",
    "Kova Front Panel - Search - 238x87.bmp",
    "Kova Front Panel - Unavailable - 238x87.bmp",
    "Kova Front Panel - Failure - 238x87.bmp",
    "Kova Front Panel - 148x42.bmp",
    "Kova Front Panel - Alert - 148x42.bmp",
    "Kova Front Panel - Critical Alarm - 148x42.bmp",
    "Kova Front Panel - Minor Alarm - 148x42.bmp",
    "Kova Front Panel - Unavailable - 148x42.bmp",
};
}

TKova::TKova(QObject* owner)
    : TUnitModelBase(owner, utKova, KovaPictures, int(utKova))
{
}

void TKova::InitUnit(TKova_Factory* factory, void* eventLog, void* alarmStore, void* inBandLog)
{
    m_inBandLog = inBandLog;
    InitialiseUnit(factory, eventLog, alarmStore);
}
