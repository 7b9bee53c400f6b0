#include "settings/Unit_Class_Table.h"

#include <array>

namespace {

// The registered rows, by model: those of the enumeration, then any
// registered while the program runs (Present tells which are held).
std::array<TUnitClass, QelUnitTypeLimit> Table {};
std::array<bool, QelUnitTypeLimit> Present {};
bool Registered = false;

// Calls Visit with each held row in the order of the models; stops at the
// first that answers true and returns it (nullptr when none does).
template <typename Visit>
const TUnitClass* FindRow(Visit visit)
{
    if (!Registered)
        return nullptr;
    for (size_t i = 0; i < Table.size(); ++i)
        if (Present[i] && visit(Table[i]))
            return &Table[i];
    return nullptr;
}

// The model of serials whose first letter is no model's prefix (and of
// unknown display names); the first model before the rows are registered.
TQelUnitType FallbackType()
{
    const TUnitClass* row = FindRow([](const TUnitClass& r) { return r.Has(ucSerialFallback); });
    return row ? row->Type : TQelUnitType(0);
}

bool CompleteRow(const TUnitClass& row)
{
    return row.ProfileIdentifier && row.ModelName && row.SerialPrefixes;
}

} // namespace

const TUnitModelNames UnitModelNames;

bool RegisterUnitClasses(const TUnitClass* rows, int count)
{
    if (!rows || count != QelUnitTypeCount)
        return false;
    for (int i = 0; i < count; ++i)
        if (int(rows[i].Type) != i || !CompleteRow(rows[i]))
            return false;
    for (int i = 0; i < count; ++i) {
        Table[size_t(i)] = rows[i];
        Present[size_t(i)] = true;
    }
    Registered = true;
    return true;
}

bool RegisterExtraUnitClass(const TUnitClass& row)
{
    const int type = int(row.Type);
    if (!Registered || type < QelExtraUnitTypeFirst || type >= QelUnitTypeLimit || Present[size_t(type)]
        || !CompleteRow(row))
        return false;
    Table[size_t(type)] = row;
    Present[size_t(type)] = true;
    return true;
}

void UnregisterExtraUnitClass(int type)
{
    if (type >= QelExtraUnitTypeFirst && type < QelUnitTypeLimit)
        Present[size_t(type)] = false;
}

bool UnitClassesRegistered() { return Registered; }

const TUnitClass* FindUnitClass(int type)
{
    if (!Registered || type < 0 || type >= QelUnitTypeLimit || !Present[size_t(type)])
        return nullptr;
    return &Table[size_t(type)];
}

bool UnitTypeHas(int type, TUnitCapability capability)
{
    const TUnitClass* row = FindUnitClass(type);
    return row && row->Has(capability);
}

const TUnitClass* UnitClassOfProfileIdentifier(const QByteArray& identifier)
{
    return FindRow([&](const TUnitClass& row) { return identifier == row.ProfileIdentifier; });
}

TQelUnitType UnitTypeOfSerialNumber(const QByteArray& serial)
{
    const TUnitClass* found = serial.isEmpty() ? nullptr : FindRow([&](const TUnitClass& row) {
        for (const char* p = row.SerialPrefixes; *p; ++p)
            if (*p == serial[0])
                return true;
        return false;
    });
    return found ? found->Type : FallbackType();
}

const char* TUnitModelNames::operator[](int type) const
{
    const TUnitClass* row = FindUnitClass(type);
    return row ? row->ModelName : "";
}

TQelUnitType UnitTypeFromModelName(const QString& name)
{
    const TUnitClass* found = FindRow([&](const TUnitClass& row) { return name == QLatin1String(row.ModelName); });
    return found ? found->Type : FallbackType();
}

const TUnitClass* FirstUnitClassWith(TUnitCapability capability)
{
    return FindRow([&](const TUnitClass& row) { return row.Has(capability); });
}

const TUnitClass* UnitClassOfScanMode(int mode)
{
    if (mode < 0)
        return nullptr;
    return FindRow([&](const TUnitClass& row) { return row.ScanMode == mode; });
}

TUnitSipTraits UnitSipTraits(int type)
{
    const TUnitClass* row = FindUnitClass(type);
    return row ? row->Sip : TUnitSipTraits();
}

const char* UnitProfileIdentifier(int type)
{
    const TUnitClass* row = FindUnitClass(type);
    return row ? row->ProfileIdentifier : "";
}
