#include "families/Unit_Families.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Log_Codes.h"
#include "dunmore_lite/DLite.h"
#include "kova/Kova_Object.h"
#include "ombrell/Ombrell.h"
#include "settings/Unit_Class_Table.h"

#include <array>
#include <cstdio>

namespace {

template <typename T>
TAbstractQelUnit* Make(QObject* owner)
{
    return new T(owner);
}

template <TQelUnitType Type>
TAbstractQelUnit* MakeCassedoTallisar(QObject* owner)
{
    return new TCassedoTallisar(owner, Type);
}

constexpr unsigned KovaCapabilities = ucCardSlots | ucAlarmGradingLists | ucInBand | ucUnitClock
    | ucCriticalStatusFlag | ucAlarmTypeLogCodes | ucDetectionProbe | ucBackupFeatureCheck | ucShortNameFeature
    | ucUnitLogDownload | ucMappedLogParameters | ucEmulatedCards;
constexpr unsigned CassedoTallisarCapabilities = ucUnitClock | ucCriticalStatusFlag | ucConnectionWizard
    | ucCassedoTallisarLogCodes | ucUnitLogDownload | ucMappedLogParameters;
constexpr unsigned DunmoreLiteCapabilities = 0;
constexpr unsigned OmbrellCapabilities = ucUnitClock | ucCriticalStatusFlag | ucMappedLogParameters;

constexpr unsigned Slot(int n) { return 1u << n; }

// SIP: the Kova rack's IP cards in slots 7 and 8; the codecs' one in slot 8.
constexpr TUnitSipTraits KovaSip { 13, false, false, Slot(7) | Slot(8), TUnitSipTraits::DialerSlotFeature12 };
constexpr TUnitSipTraits DunmoreLiteSip { 13, false, true, Slot(8), TUnitSipTraits::DialerAsksUnit };
constexpr TUnitSipTraits CodecSip { 249, true, true, Slot(8), TUnitSipTraits::DialerAsksUnit };
constexpr TUnitSipTraits StreamCodecSip { 249, true, false, 0, TUnitSipTraits::DialerAlways };
constexpr TUnitSipTraits OmbrellSip {};

// Network scan modes: 0 looks for Kova racks, 1 for codecs.
constexpr int KovaScan = 0;
constexpr int CodecScan = 1;
constexpr int NoScan = -1;

constexpr std::array<TUnitClass, QelUnitTypeCount> Rows { {
    { utKova, TUnitFamily::Kova, "utKova", "Kova", "M", &Make<TKova>, KovaCapabilities, KovaSip,
        { TUnitLook::Rack, 0x3a4655 }, KovaScan },
    { utZenthar, TUnitFamily::DunmoreLite, "utZenthar", "Zenthar", "", &Make<TDLite>, DunmoreLiteCapabilities,
        DunmoreLiteSip, { TUnitLook::Portable, 0xd06a1e }, NoScan },
    { utTallisar, TUnitFamily::CassedoTallisar, "utTallisar", "Tallisar", "E", &MakeCassedoTallisar<utTallisar>,
        CassedoTallisarCapabilities, CodecSip, { TUnitLook::OneU, 0x2e6b8f }, NoScan },
    { utCassedo, TUnitFamily::CassedoTallisar, "utCassedo", "Cassedo", "F", &MakeCassedoTallisar<utCassedo>,
        CassedoTallisarCapabilities, CodecSip, { TUnitLook::OneU, 0x3a7d6e }, CodecScan },
    { utPellaro, TUnitFamily::CassedoTallisar, "utPellaro", "Pellaro", "Q", &MakeCassedoTallisar<utPellaro>,
        CassedoTallisarCapabilities, StreamCodecSip, { TUnitLook::OneU, 0x6a5a8f }, NoScan },
    { utMivane, TUnitFamily::CassedoTallisar, "utMivane", "Mivane", "A", &MakeCassedoTallisar<utMivane>,
        CassedoTallisarCapabilities, StreamCodecSip, { TUnitLook::OneU, 0x8f4f7a }, NoScan },
    { utZentharNG, TUnitFamily::Ombrell, "utZentharNG", "Zenthar NG", "H", &Make<TZentharNG>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::Portable, 0x303640 }, NoScan },
    { utFerrowick, TUnitFamily::Ombrell, "utFerrowick", "Ferrowick", "J", &Make<TFerrowick>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::OneU, 0x8f6a2e }, NoScan },
    { utPewtraStreamIn, TUnitFamily::Ombrell, "utPewtraStreamIn", "Pewtra Stream In", "IK", &Make<TPewtraIn>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x2f7f5a }, NoScan },
    { utPewtraStreamOut, TUnitFamily::Ombrell, "utPewtraStreamOut", "Pewtra Stream Out", "PR", &Make<TPewtraOut>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x9c3a30 }, NoScan },
    { utKovaAoIP, TUnitFamily::Ombrell, "utKovaAoIP", "Kova AoIP Card", "N", &Make<TKovaAoIP>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::Card, 0x2e7f7f }, NoScan },
    { utBraidcaster, TUnitFamily::Ombrell, "utBraidcaster", "Braidcaster", "S", &Make<TBraidcaster>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x4a529f }, NoScan },
} };

// The rows stand in the order of the enumeration.
constexpr bool RowsInOrder()
{
    for (int i = 0; i < QelUnitTypeCount; ++i)
        if (int(Rows[size_t(i)].Type) != i)
            return false;
    return true;
}
static_assert(RowsInOrder());

} // namespace

void RegisterUnitFamilies()
{
    if (!RegisterUnitClasses(Rows.data(), int(Rows.size())))
        std::fprintf(stderr, "The unit class table could not be registered\n");
    // The log and alarm viewers name the codec family's log codes through it.
    SetLogCodeLookup(&CassedoTallisarLogCodeLookup);
    // The Ombrell models install their firmware themselves.
    TOmbrell::RegisterUpgradeSteps();
}
