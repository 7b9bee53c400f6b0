#include "settings/Unit_Class_Table.h"

#include <array>

namespace {

// The registered rows, in the order of the enumeration.
std::array<TUnitClass, QelUnitTypeCount> Table {};
bool Registered = false;

// The model of serials whose first letter is no model's prefix (and of
// unknown display names); the first model before the rows are registered.
TQelUnitType FallbackType()
{
    if (Registered)
        for (const TUnitClass& row : Table)
            if (row.Has(ucSerialFallback))
                return row.Type;
    return TQelUnitType(0);
}

} // namespace

const TUnitModelNames UnitModelNames;

bool RegisterUnitClasses(const TUnitClass* rows, int count)
{
    if (!rows || count != QelUnitTypeCount)
        return false;
    for (int i = 0; i < count; ++i)
        if (int(rows[i].Type) != i || !rows[i].ProfileIdentifier || !rows[i].ModelName || !rows[i].SerialPrefixes)
            return false;
    for (int i = 0; i < count; ++i)
        Table[size_t(i)] = rows[i];
    Registered = true;
    return true;
}

bool UnitClassesRegistered() { return Registered; }

const TUnitClass* FindUnitClass(int type)
{
    if (!Registered || type < 0 || type >= QelUnitTypeCount)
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
    if (!Registered)
        return nullptr;
    for (const TUnitClass& row : Table)
        if (identifier == row.ProfileIdentifier)
            return &row;
    return nullptr;
}

TQelUnitType UnitTypeOfSerialNumber(const QByteArray& serial)
{
    if (serial.isEmpty() || !Registered)
        return FallbackType();
    for (const TUnitClass& row : Table)
        for (const char* p = row.SerialPrefixes; *p; ++p)
            if (*p == serial[0])
                return row.Type;
    return FallbackType();
}

const char* TUnitModelNames::operator[](int type) const
{
    const TUnitClass* row = FindUnitClass(type);
    return row ? row->ModelName : "";
}

TQelUnitType UnitTypeFromModelName(const QString& name)
{
    if (Registered)
        for (const TUnitClass& row : Table)
            if (name == QLatin1String(row.ModelName))
                return row.Type;
    return FallbackType();
}

const TUnitClass* FirstUnitClassWith(TUnitCapability capability)
{
    if (!Registered)
        return nullptr;
    for (const TUnitClass& row : Table)
        if (row.Has(capability))
            return &row;
    return nullptr;
}

const TUnitClass* UnitClassOfScanMode(int mode)
{
    if (!Registered || mode < 0)
        return nullptr;
    for (const TUnitClass& row : Table)
        if (row.ScanMode == mode)
            return &row;
    return nullptr;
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
