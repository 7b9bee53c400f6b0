// The Kova rack's descriptor.
#include "families/Unit_Family.h"

#include "kova/Kova_Firmware_Planner.h"
#include "kova/Kova_Object.h"

using namespace family_rows;

namespace {

// ucCardSlots is what makes BuildActionRows list every action slot of the unit; without it the
// list would begin at the controller slot.
constexpr unsigned KovaCapabilities = ucCardSlots | ucAlarmGradingLists | ucInBand | ucUnitClock
    | ucCriticalStatusFlag | ucAlarmTypeLogCodes | ucDetectionProbe | ucBackupFeatureCheck | ucShortNameFeature
    | ucUnitLogDownload | ucMappedLogParameters | ucEmulatedCards | ucTimeSlotEditor;

// SIP: the rack's IP cards in slots 7 and 8.
constexpr TUnitSipTraits KovaSip { 13, false, false, Slot(7) | Slot(8), TUnitSipTraits::DialerSlotFeature12 };

const TUnitClass KovaRows[] = {
    { utKova, TUnitFamily::Kova, "utKova", "Kova", "M", &Make<TKova>, KovaCapabilities, KovaSip,
        { TUnitLook::Rack, 0x3a4655 }, RackScan, "Kova" },
};

} // namespace

const TUnitFamilyDescriptor& KovaFamily()
{
    // The null log lookup makes FamilyLogCodes answer false for this model, and TakeFamilyOfModel
    // passes the null upgrade steps on as null.
    static const TUnitFamilyDescriptor family { KovaRows, int(std::size(KovaRows)), nullptr, nullptr, &KovaFirmwarePlanner };
    return family;
}
