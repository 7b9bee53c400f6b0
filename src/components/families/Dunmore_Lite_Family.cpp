// The Dunmore Lite family's descriptor: the Zenthar.
#include "families/Unit_Family.h"

#include "dunmore_lite/DLite.h"
#include "dunmore_lite/DLite_Firmware_Planner.h"

using namespace family_rows;

namespace {

// SIP: the unit's IP card in slot 8.
constexpr TUnitSipTraits ZentharSip { 13, false, true, Slot(8), TUnitSipTraits::DialerAsksUnit };

// The Zenthar has no serial prefix of its own: it takes every serial no
// other model claims.
const TUnitClass DunmoreLiteRows[] = {
    { utZenthar, TUnitFamily::DunmoreLite, "utZenthar", "Zenthar", "", &Make<TDLite>, ucSerialFallback, ZentharSip,
        { TUnitLook::Portable, 0xd06a1e }, NoScan, "Zenthar" },
};

} // namespace

const TUnitFamilyDescriptor& DunmoreLiteFamily()
{
    static const TUnitFamilyDescriptor family { DunmoreLiteRows, int(std::size(DunmoreLiteRows)), nullptr, nullptr, &DLiteFirmwarePlanner };
    return family;
}
