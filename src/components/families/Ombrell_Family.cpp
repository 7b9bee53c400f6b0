// The Ombrell family's descriptor.
#include "families/Unit_Family.h"

#include "ombrell/Ombrell.h"
#include "ombrell/Ombrell_Firmware_Planner.h"

using namespace family_rows;

namespace {

constexpr unsigned OmbrellCapabilities = ucUnitClock | ucCriticalStatusFlag | ucMappedLogParameters;
// Empty braces leave each trait at the default that TUnitSipTraits gives it.
constexpr TUnitSipTraits OmbrellSip {};

// Each model has a class of its own, so Make<T> is enough to tell them apart. The last text
// differs from the model's name in four of the rows (Zenthar NG carries IP Codec), so neither
// column can be filled from the other.
const TUnitClass OmbrellRows[] = {
    { utZentharNG, TUnitFamily::Ombrell, "utZentharNG", "Zenthar NG", "H", &Make<TZentharNG>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::Portable, 0x303640 }, NoScan, "IP Codec" },
    { utFerrowick, TUnitFamily::Ombrell, "utFerrowick", "Ferrowick", "J", &Make<TFerrowick>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::OneU, 0x8f6a2e }, NoScan, "Ferrowick" },
    { utPewtraStreamIn, TUnitFamily::Ombrell, "utPewtraStreamIn", "Pewtra Stream In", "IK", &Make<TPewtraIn>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x2f7f5a }, NoScan, "IP Pewtra (Enc)" },
    { utPewtraStreamOut, TUnitFamily::Ombrell, "utPewtraStreamOut", "Pewtra Stream Out", "PR", &Make<TPewtraOut>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x9c3a30 }, NoScan, "IP Pewtra (Dec)" },
    { utKovaAoIP, TUnitFamily::Ombrell, "utKovaAoIP", "Kova AoIP Card", "N", &Make<TKovaAoIP>, OmbrellCapabilities,
        OmbrellSip, { TUnitLook::Card, 0x2e7f7f }, NoScan, "AoIP Module" },
    { utBraidcaster, TUnitFamily::Ombrell, "utBraidcaster", "Braidcaster", "S", &Make<TBraidcaster>,
        OmbrellCapabilities, OmbrellSip, { TUnitLook::OneU, 0x4a529f }, NoScan, "Braidcaster" },
};

} // namespace

const TUnitFamilyDescriptor& OmbrellFamily()
{
    // OmbrellUpgradeSteps is called once for each of the six rows at registration, and the steps
    // it returns are set for that row's model.
    static const TUnitFamilyDescriptor family { OmbrellRows, int(std::size(OmbrellRows)), nullptr, &OmbrellUpgradeSteps,
        &OmbrellFirmwarePlanner };
    return family;
}
