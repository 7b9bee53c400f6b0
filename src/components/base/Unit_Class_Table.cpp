/*
 * Holds one constant row per unit model and answers the lookups made on it. Rows sit at the index
 * of their enumeration value, which the compiler checks, so FindUnitClass can index directly, and
 * UnitTypeHas and the model-name operator go through it. The lookups by profile identifier, serial
 * number and display name scan the rows instead and take the first match. An unknown type or
 * profile identifier yields a null row, while an unknown serial or display name falls back to
 * utZenthar.
 */
#include "base/Unit_Class_Table.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "dunmore_lite/DLite.h"
#include "kova/Kova_Object.h"
#include "ombrell/Ombrell.h"

#include <array>

namespace {

// Gives constructors a plain function address, since a constructor itself cannot be stored in the
// Create pointer of a row.
template <typename T>
TAbstractQelUnit* Make(QObject* owner)
{
    return new T(owner);
}

// One class serves four models here, so the model is a template argument: each instantiation has
// the signature Create needs and still passes its own type on.
template <TQelUnitType Type>
TAbstractQelUnit* MakeCassedoTallisar(QObject* owner)
{
    return new TCassedoTallisar(owner, Type);
}

// Serials whose first letter is no model's prefix.
constexpr TQelUnitType FallbackSerialType = utZenthar;

// Of the three sets, this alone holds ucCardSlots, ucAlarmGradingLists and ucInBand, so code
// asking for those bits acts on Kova rows only.
constexpr unsigned KovaCapabilities
    = ucCardSlots | ucAlarmGradingLists | ucInBand | ucUnitClock | ucCriticalStatusFlag | ucAlarmTypeLogCodes;
constexpr unsigned CassedoTallisarCapabilities
    = ucUnitClock | ucCriticalStatusFlag | ucConnectionWizard | ucCassedoTallisarLogCodes;
constexpr unsigned OmbrellCapabilities = ucUnitClock | ucCriticalStatusFlag;

constexpr std::array<TUnitClass, QelUnitTypeCount> Table { {
    { utKova, TUnitFamily::Kova, "utKova", "Kova", "M", &Make<TKova>, KovaCapabilities },
    { utZenthar, TUnitFamily::DunmoreLite, "utZenthar", "Zenthar", "", &Make<TDLite>, 0 },
    { utTallisar, TUnitFamily::CassedoTallisar, "utTallisar", "Tallisar", "E", &MakeCassedoTallisar<utTallisar>,
        CassedoTallisarCapabilities },
    { utCassedo, TUnitFamily::CassedoTallisar, "utCassedo", "Cassedo", "F", &MakeCassedoTallisar<utCassedo>,
        CassedoTallisarCapabilities },
    { utPellaro, TUnitFamily::CassedoTallisar, "utPellaro", "Pellaro", "Q", &MakeCassedoTallisar<utPellaro>,
        CassedoTallisarCapabilities },
    { utMivane, TUnitFamily::CassedoTallisar, "utMivane", "Mivane", "A", &MakeCassedoTallisar<utMivane>,
        CassedoTallisarCapabilities },
    { utZentharNG, TUnitFamily::Ombrell, "utZentharNG", "Zenthar NG", "H", &Make<TZentharNG>, OmbrellCapabilities },
    { utFerrowick, TUnitFamily::Ombrell, "utFerrowick", "Ferrowick", "J", &Make<TFerrowick>, OmbrellCapabilities },
    { utPewtraStreamIn, TUnitFamily::Ombrell, "utPewtraStreamIn", "Pewtra Stream In", "IK", &Make<TPewtraIn>,
        OmbrellCapabilities },
    { utPewtraStreamOut, TUnitFamily::Ombrell, "utPewtraStreamOut", "Pewtra Stream Out", "PR", &Make<TPewtraOut>,
        OmbrellCapabilities },
    { utKovaAoIP, TUnitFamily::Ombrell, "utKovaAoIP", "Kova AoIP Card", "N", &Make<TKovaAoIP>, OmbrellCapabilities },
    { utBraidcaster, TUnitFamily::Ombrell, "utBraidcaster", "Braidcaster", "S", &Make<TBraidcaster>,
        OmbrellCapabilities },
} };

// The rows stand in the order of the enumeration.
constexpr bool RowsInOrder()
{
    // A row left out at the end would be zero-filled, giving type 0 at a higher index, so this
    // catches missing rows as well as swapped ones.
    for (int i = 0; i < QelUnitTypeCount; ++i)
        if (int(Table[size_t(i)].Type) != i)
            return false;
    return true;
}
static_assert(RowsInOrder());

} // namespace

// The object carries no data and exists so that callers can write UnitModelNames[type]. The extern
// declaration in the header gives this const object external linkage.
const TUnitModelNames UnitModelNames;

const TUnitClass* FindUnitClass(int type)
{
    // Both bounds are tested on the plain int, before the cast to size_t could turn a negative
    // value into a huge index.
    if (type < 0 || type >= QelUnitTypeCount)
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
    // The comparison is exact, including letter case.
    for (const TUnitClass& row : Table)
        if (identifier == row.ProfileIdentifier)
            return &row;
    return nullptr;
}

TQelUnitType UnitTypeOfSerialNumber(const QByteArray& serial)
{
    // Must come before the scan, which reads serial[0].
    if (serial.isEmpty())
        return FallbackSerialType;
    for (const TUnitClass& row : Table)
        for (const char* p = row.SerialPrefixes; *p; ++p)
            if (*p == serial[0])
                return row.Type;
    return FallbackSerialType;
}

const char* TUnitModelNames::operator[](int type) const
{
    const TUnitClass* row = FindUnitClass(type);
    // Callers get an empty string rather than null for an unknown type, so the result can be used
    // as text without a test.
    return row ? row->ModelName : "";
}

TQelUnitType UnitTypeFromModelName(const QString& name)
{
    for (const TUnitClass& row : Table)
        if (name == QLatin1String(row.ModelName))
            return row.Type;
    // The answer is the same as for the name "Zenthar", so a caller cannot tell an unknown name
    // from that model.
    return utZenthar;
}
