#include "families/Unit_Families.h"

#include "families/Unit_Family.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "base/Unit_Upgrade_Steps.h"
#include "stores/Log_Object_Global.h"

#include <array>
#include <cstdio>

namespace {

// Every family, one row each.
constexpr std::array<const TUnitFamilyDescriptor& (*)(), 4> Families { {
    &KovaFamily,
    &CassedoTallisarFamily,
    &DunmoreLiteFamily,
    &OmbrellFamily,
} };

// The family of each model (null before the registration).
std::array<const TUnitFamilyDescriptor*, QelUnitTypeCount> FamilyOfType {};

// The log codes of a model are named by its family's lookup.
bool FamilyLogCodes(int unitType, qint32 code, TLogCodeInfo& info)
{
    if (unitType < 0 || unitType >= QelUnitTypeCount)
        return false;
    const TUnitFamilyDescriptor* family = FamilyOfType[size_t(unitType)];
    return family && family->LogCodes && family->LogCodes(unitType, code, info);
}

} // namespace

void RegisterUnitFamilies()
{
    std::array<TUnitClass, QelUnitTypeCount> rows {};
    std::array<bool, QelUnitTypeCount> given {};
    bool complete = true;
    for (const auto family : Families) {
        const TUnitFamilyDescriptor& descriptor = family();
        for (int i = 0; i < descriptor.RowCount; ++i) {
            const TUnitClass& row = descriptor.Rows[i];
            const int type = int(row.Type);
            if (type < 0 || type >= QelUnitTypeCount || given[size_t(type)]) {
                complete = false;
                continue;
            }
            given[size_t(type)] = true;
            rows[size_t(type)] = row;
            FamilyOfType[size_t(type)] = &descriptor;
            SetUnitFirmwarePlanner(row.Type, descriptor.FirmwarePlanner ? &descriptor.FirmwarePlanner() : nullptr);
            SetUnitUpgradeSteps(row.Type, descriptor.UpgradeSteps ? descriptor.UpgradeSteps() : nullptr);
        }
    }
    for (bool one : given)
        complete = complete && one;
    if (!complete || !RegisterUnitClasses(rows.data(), int(rows.size())))
        std::fprintf(stderr, "The unit class table could not be registered\n");
    // The log and alarm viewers name each family's log codes through it.
    SetLogCodeLookup(&FamilyLogCodes);
}
