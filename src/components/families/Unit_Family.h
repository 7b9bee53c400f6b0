#pragma once
// One unit family as the rest of the program sees it: its rows of the unit
// class table (settings/Unit_Class_Table.h, with the model's New Unit text
// and serial fallback as columns), the lookup that names its log codes,
// the steps of a model that installs its own firmware, and its firmware
// planner (firmware/Unit_Firmware_Planner.h), implemented in the family's
// own folder. Each family writes one descriptor here (<Family>_Family.cpp)
// and one row in Unit_Families.cpp; RegisterUnitFamilies hands every part
// to the shared code that asks for it.
#include "settings/Unit_Class_Table.h"

#include <QtGlobal>

class IUnitFirmwarePlanner;
class IUnitUpgradeSteps;
struct TLogCodeInfo;

struct TUnitFamilyDescriptor {
    // The family's rows, one per model (any order: the registration puts
    // every family's rows in the order of TQelUnitType).
    const TUnitClass* Rows = nullptr;
    int RowCount = 0;
    // Names the log codes of the family's models; null: the shared
    // vocabulary answers (Log_Object_Global.h).
    bool (*LogCodes)(int unitType, qint32 code, TLogCodeInfo& info) = nullptr;
    // What a model that installs its own image does in an upgrade; null:
    // the unit is rebooted into its new firmware.
    IUnitUpgradeSteps* (*UpgradeSteps)() = nullptr;
    // The family's answers to the firmware subsystem; null: it plans nothing.
    const IUnitFirmwarePlanner& (*FirmwarePlanner)() = nullptr;
};

// Helpers of the rows.
namespace family_rows {

// Creates a unit of class T, owned by Owner.
template <typename T>
TAbstractQelUnit* Make(QObject* owner)
{
    return new T(owner);
}

constexpr unsigned Slot(int n) { return 1u << n; }

// Network scan modes: 0 looks for Kova racks, 1 for codecs.
constexpr int RackScan = 0;
constexpr int CodecScan = 1;
constexpr int NoScan = -1;

} // namespace family_rows

// Each family's descriptor (families/<Family>_Family.cpp).
const TUnitFamilyDescriptor& KovaFamily();
const TUnitFamilyDescriptor& CassedoTallisarFamily();
const TUnitFamilyDescriptor& DunmoreLiteFamily();
const TUnitFamilyDescriptor& OmbrellFamily();
