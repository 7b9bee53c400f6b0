/*
 * Collects the rows of the four family descriptors into one array indexed by model type and
 * registers it as the class table, handing each model's planner and upgrade steps to the shared
 * code on the way. FamilyOfType remembers which descriptor serves a model; the log-code lookup
 * reads it, and removing an extra family checks it. Extra families go through the same hand-over,
 * but only once the class table has accepted all their rows.
 */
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
std::array<const TUnitFamilyDescriptor*, QelUnitTypeLimit> FamilyOfType {};

// The log codes of a model are named by its family's lookup.
bool FamilyLogCodes(int unitType, qint32 code, TLogCodeInfo& info)
{
    if (unitType < 0 || unitType >= QelUnitTypeLimit)
        return false;
    const TUnitFamilyDescriptor* family = FamilyOfType[size_t(unitType)];
    return family && family->LogCodes && family->LogCodes(unitType, code, info);
}

// Hands a model's parts to the shared code that asks for them.
void TakeFamilyOfModel(const TUnitFamilyDescriptor& descriptor, TQelUnitType type)
{
    // Only the address is kept, so a descriptor must outlive its registration.
    FamilyOfType[size_t(type)] = &descriptor;
    SetUnitFirmwarePlanner(type, descriptor.FirmwarePlanner ? &descriptor.FirmwarePlanner() : nullptr);
    SetUnitUpgradeSteps(type, descriptor.UpgradeSteps ? descriptor.UpgradeSteps() : nullptr);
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
            // The first row of a type wins; a duplicate or out-of-range row is skipped and marks
            // the table incomplete, while the loop goes on with the rest.
            if (type < 0 || type >= QelUnitTypeCount || given[size_t(type)]) {
                complete = false;
                continue;
            }
            given[size_t(type)] = true;
            rows[size_t(type)] = row;
            TakeFamilyOfModel(descriptor, row.Type);
        }
    }
    for (bool one : given)
        complete = complete && one;
    // An incomplete table is never offered to RegisterUnitClasses, because the || stops at the
    // first true operand.
    if (!complete || !RegisterUnitClasses(rows.data(), int(rows.size())))
        std::fprintf(stderr, "The unit class table could not be registered\n");
    // The log and alarm viewers name each family's log codes through it.
    SetLogCodeLookup(&FamilyLogCodes);
}

bool RegisterExtraUnitFamily(const TUnitFamilyDescriptor& descriptor)
{
    for (int i = 0; i < descriptor.RowCount; ++i) {
        if (!RegisterExtraUnitClass(descriptor.Rows[i])) {
            // Undoes the rows accepted before the failing one, last first: a failure at row 2
            // takes out rows 1 and 0.
            while (i-- > 0)
                UnregisterExtraUnitClass(descriptor.Rows[i].Type);
            return false;
        }
    }
    for (int i = 0; i < descriptor.RowCount; ++i)
        TakeFamilyOfModel(descriptor, descriptor.Rows[i].Type);
    return true;
}

void UnregisterExtraUnitFamily(const TUnitFamilyDescriptor& descriptor)
{
    for (int i = 0; i < descriptor.RowCount; ++i) {
        const TQelUnitType type = descriptor.Rows[i].Type;
        // The range tests must come first, as they guard the index. Comparing addresses keeps a
        // descriptor that was refused from removing a model that another one holds.
        if (int(type) < QelExtraUnitTypeFirst || int(type) >= QelUnitTypeLimit
            || FamilyOfType[size_t(type)] != &descriptor)
            continue;
        FamilyOfType[size_t(type)] = nullptr;
        SetUnitFirmwarePlanner(type, nullptr);
        SetUnitUpgradeSteps(type, nullptr);
        UnregisterExtraUnitClass(type);
    }
}
