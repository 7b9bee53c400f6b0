// The Dunmore Lite (Zenthar) unit's firmware plan (DLite_Firmware_Planner.h).
#include "dunmore_lite/DLite_Firmware_Planner.h"

#include "dunmore_lite/DLite.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Package_Firmware_Upload.h"
#include "firmware/Upgrade_Action.h"

using namespace firmware_plan;

namespace {

// The package sub-type of the unit's audio interface (empty: not known).
QByteArray AudioSubType(const TDLite_Audio_Configuration& audio)
{
    // Types 1 to 3 are digital and 4 to 6 analogue. Anything else, 0 included, gives an empty
    // text, which PackageRefusal takes as no ground to refuse.
    if (audio.CardType >= 1 && audio.CardType <= 3)
        return "DIGITAL";
    if (audio.CardType >= 4 && audio.CardType <= 6)
        return "ANALOGUE";
    return {};
}

// Finds the package for the unit's audio interface, prepares its upload names and leaves the
// result in the action. A null unit leaves the action without a package and without an outcome
// text.
void PlanZenthar(TDLite* lite, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    if (!lite)
        return;
    TDLite_MCU_Configuration mcu;
    if (lite->GetMcuConfiguration(mcu))
        action.CurrentVersion = mcu.FirmwareVersion;
    const TDLite_Audio_Configuration* audio = lite->GetAudioCardRecord();
    // Without an audio record the kind is 0 and the sub-type null, so no package can match and the
    // plan ends with the text that no update was found.
    const int interfaceKind = audio ? audio->CardType : 0;
    const char* subType = interfaceKind >= 1 && interfaceKind <= 3 ? "DIGITAL" : interfaceKind >= 4 && interfaceKind <= 6 ? "ANALOGUE" : nullptr;
    bool holdsSizes = false;
    // The loop does not stop at a match: of several matching packages the last one stays in the
    // action. The sizes flag is cleared at each match so that it speaks for that package alone.
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!subType || Upper(package.Info.UnitType) != "ZENTHAR" || Upper(package.Info.SubType) != subType)
            continue;
        action.NewVersion = package.Info.Version;
        action.Package = &package;
        holdsSizes = false;
        for (const auto& image : package.Images) {
            // Tested before the control-file rule, because a sizes file has a fixed upload name
            // and must not get the folder prefix.
            if (IsSizesFile(*image)) {
                // The release's own sizes file goes where the unit reads it.
                holdsSizes = true;
                image->UploadName = image->FinalName = SizesUploadName;
                continue;
            }
            // A control file named main.bin would go up as Control\main.bin, any other image under
            // its plain file name.
            image->UploadName = IsControlFile(*image) ? "Control\\" + image->FileName : image->FileName;
            image->FinalName = image->UploadName;
        }
        // Needs the new version set above and the current one read from the system-control record
        // at the start.
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber,
            "Warning: A newer version of the firmware exists on this Zenthar. Updating with the selected version will "
            "perform a downgrade.",
            "Warning: This version of the firmware is already present on this Zenthar.");
    }
    if (!action.Package) {
        SetOutcome(action, TOutcome::None, "No firmware update found for this Zenthar.");
        return;
    }
    // Runs after the loop, since UnitCopy is handed the collection the loop walks. The action then
    // points at the copy, which carries a sizes text made from the chosen package.
    if (!holdsSizes)
        action.Package = UnitCopy(packages, *action.Package, UnitSizesText(*action.Package, "ISDN.S"), SizesUploadName);
}

class TDLiteFirmwarePlanner : public IUnitFirmwarePlanner {
public:
    quint8 SlotKind(const TAbstractQelUnit& unit, int slot) const override
    {
        // Byte 2 of a slot's status entry is the card type. A unit of another class gives 0, the
        // same value as the system-control card.
        const auto* lite = qobject_cast<const TDLite*>(&unit);
        return lite ? lite->CardStatusByte(slot, 2) : 0;
    }

    void PlanSlot(TAbstractQelUnit& unit, int slot, quint8 kind, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, const TFirmwarePlanContext&) const override
    {
        // The unit itself answers for its controller slot.
        if (kind == 0 && slot == ControllerSlot)
            PlanZenthar(qobject_cast<TDLite*>(&unit), action, packages);
    }

    bool StreamActive(TAbstractQelUnit& unit) const override
    {
        auto* lite = qobject_cast<TDLite*>(&unit);
        return lite && lite->HasActiveStream();
    }

    QByteArray PackageUnitType(TQelUnitType) const override { return "ZENTHAR"; }

    QByteArray WrongPackageText(TQelUnitType) const override
    {
        return "This Firmware package is not intended for a Zenthar unit and cannot be used";
    }

    bool OwnsUnit(const TAbstractQelUnit& unit) const override { return qobject_cast<const TDLite*>(&unit) != nullptr; }

    QByteArray PackageSubType(const TAbstractQelUnit& unit) const override
    {
        const auto* lite = qobject_cast<const TDLite*>(&unit);
        TDLite_Audio_Configuration audio;
        if (!lite || !lite->GetAudioConfiguration(audio))
            return {};
        return AudioSubType(audio);
    }

    // A digital unit takes the digital package, an analogue one the analogue.
    QByteArray PackageRefusal(const TAbstractQelUnit& unit, const TFirmwarePackage& package) const override
    {
        // An empty result means the package is accepted, also while the audio record is unknown.
        // With card type 2 and a package of sub-type "analogue", the wanted text is DIGITAL, the
        // two differ, and the digital text comes back.
        const auto* lite = qobject_cast<const TDLite*>(&unit);
        TDLite_Audio_Configuration audio;
        if (!lite || !lite->GetAudioConfiguration(audio))
            return {};
        const QByteArray wanted = AudioSubType(audio);
        if (wanted.isEmpty() || package.Info.SubType.toUpper() == wanted)
            return {};
        return wanted == "DIGITAL" ? package_upload::DigitalZentharText : package_upload::AnalogueZentharText;
    }

    QByteArray FirmwareVersion(const TAbstractQelUnit& unit) const override
    {
        const auto* lite = qobject_cast<const TDLite*>(&unit);
        TDLite_MCU_Configuration mcu;
        return lite && lite->GetMcuConfiguration(mcu) ? mcu.FirmwareVersion : QByteArray();
    }
};

} // namespace

const IUnitFirmwarePlanner& DLiteFirmwarePlanner()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TDLiteFirmwarePlanner planner;
    return planner;
}
