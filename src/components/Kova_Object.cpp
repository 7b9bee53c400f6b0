/*
 * Sets up the Kova chassis as a unit: the constructor hands the base its type and panel pictures,
 * then ties the card model to the shared card status records and to the unit itself.
 */
#include "Kova_Object.h"

#include "Console.h"
#include "Log_Object_Global.h"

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
} // namespace

TKova_Status_Observers& KovaStatusObservers()
{
    // Built on the first call, so its use does not depend on the order in which source files
    // initialise their statics.
    static TKova_Status_Observers observers;
    return observers;
}

TKova::TKova(QObject* owner)
    : TUnitModelBase(owner, utKova, KovaPictures, 0)
{
    m_model.BindCardStatus(CardStatusRecords());
    m_model.SetHost(this);
}

TKova::~TKova() = default;

void TKova::InitUnit(TKova_Factory* factory, void* eventLog, void* alarmStore, void* unitLog)
{
    m_unitLog = unitLog;
    InitialiseUnit(factory, eventLog, alarmStore);
}
