// The Cassedo/Tallisar and Pellaro/Mivane units' firmware plan
// (CassedoTallisar_Firmware_Planner.h).
#include "cassedo_tallisar/CassedoTallisar_Firmware_Planner.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Package_Firmware_Upload.h"
#include "firmware/Upgrade_Action.h"

using namespace firmware_plan;

namespace {

// Key is compared with the upper-cased unit type of each package, so it must itself be in
// capitals. The first two texts go to Compare, the last is the outcome when no package matches.
struct TCodecUnitPlan {
    const char* Key;           // the package unit type
    const char* IsdnImage;     // the ISDN image the unit takes; null: none
    QByteArray DowngradeText;
    QByteArray SameText;
    QByteArray NoUpdateText;
};

// The Cassedo/Tallisar and Pellaro/Mivane units: their package by unit
// type, the ISDN image of their interface under the one name the units
// load it from, every other ISDN image left out, and their sizes file.
void PlanCodecUnit(TCassedoTallisar& unit, const TCodecUnitPlan& plan, TUpgradeActionItem& action,
    TFirmwarePackageCollection& packages)
{
    // Package doubles as the "found" mark below, so a pointer left from an earlier plan must not
    // pass for a match.
    action.Package = nullptr;
    TCassedoTallisar_MCU_Configuration mcu;
    // Without a held MCU record the action keeps the version text it came with.
    if (unit.GetMcuConfiguration(mcu))
        action.CurrentVersion = mcu.UnitRevision;
    // The loop runs on after a match: with two matching packages, the later one sets NewVersion
    // and Package.
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (Upper(package.Info.UnitType) != plan.Key)
            continue;
        action.NewVersion = package.Info.Version;
        action.Package = &package;
        // The sizes file gets no name here; its text and upload name are handed to UnitCopy
        // further down.
        for (const auto& image : package.Images) {
            if (IsSizesFile(*image))
                continue;
            // Several ISDN images can end up with this one name, for example PLISDN0.S and
            // PLISDN1.S. The skip loop at the end must therefore leave out those the unit does not
            // take.
            image->UploadName = IsIsdnImage(*image) ? QByteArray("isdn.s") : image->FileName;
            if (IsControlFile(*image))
                image->UploadName.prepend("Control\\");
            // Copied after the prefix is added, so that both names of a control file carry the
            // Control folder.
            image->FinalName = image->UploadName;
        }
        // Needs CurrentVersion and NewVersion, both set above. Versions are compared as numbers
        // here, while PlanInterfaceAction compares them as text.
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber, plan.DowngradeText, plan.SameText);
    }
    if (!action.Package) {
        SetOutcome(action, TOutcome::None, plan.NoUpdateText);
        return;
    }
    // The sizes text and the skips depend on this unit's ISDN image, so they go on the unit's own
    // package. Another unit with a different ISDN image can match the same shared package.
    TFirmwarePackage* own = UnitCopy(packages, *action.Package, UnitSizesText(*action.Package, plan.IsdnImage), SizesUploadName);
    // With a null IsdnImage the inner test fails at once, so every ISDN image is skipped and Named
    // never gets a null name.
    for (const auto& image : own->Images)
        if (IsIsdnImage(*image) && !(plan.IsdnImage && Named(*image, plan.IsdnImage)))
            Skip(*image, unit.IPAddress());
    action.Package = own;
}

// The S interface unless the unit's ISDN country is the USA (code 24);
// a unit that does not report it follows the program's setting.
bool UsesSInterface(const TCassedoTallisar& unit, const QString& fallbackProtocol)
{
    // The comparison is exact and case-sensitive: "European" gives the S interface, any other
    // setting the U interface.
    if (!unit.SupportsIsdnSettings())
        return fallbackProtocol == QLatin1String("European");
    TCassedoTallisar_CODEC_Configuration codec;
    unit.GetCodecConfiguration(codec);
    return codec.IsdnCountry != 24;
}

void PlanCassedoTallisar(TCassedoTallisar& unit, const QString& fallbackProtocol, TUpgradeActionItem& action,
    TFirmwarePackageCollection& packages)
{
    // Stays null for a Tallisar, which makes PlanCodecUnit skip every ISDN image.
    const char* isdn = nullptr;
    if (unit.QelUnitType() != utTallisar)
        isdn = UsesSInterface(unit, fallbackProtocol) ? "ISDN.S" : "ISDN.U";
    const TCodecUnitPlan plan { "CASSEDO/TALLISAR", isdn,
        "Warning: A newer version of the firmware exists on this Cassedo/Tallisar. Updating with the selected version "
        "will perform a downgrade.",
        "Warning: This version of the firmware is already present on this Cassedo/Tallisar.",
        "No firmware update found for this Cassedo/Tallisar." };
    PlanCodecUnit(unit, plan, action, packages);
}

void PlanPellaro(TCassedoTallisar& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    const int variant = unit.GetIsdnCardVariant();
    // Variant 0 takes PLISDN0.S and variant 1 takes PLISDN1.S; with any other value all ISDN
    // images are left out.
    const TCodecUnitPlan plan { "PELLARO", variant == 0 ? "PLISDN0.S" : variant == 1 ? "PLISDN1.S" : nullptr,
        "Warning: A newer version of the firmware exists on this Pellaro/Mivane. Updating with the selected version "
        "will perform a downgrade.",
        "Warning: This version of the firmware is already present on this Pellaro/Mivane",
        "No firmware update found for this Pellaro/Mivane" };
    PlanCodecUnit(unit, plan, action, packages);
    TCassedoTallisar_MCU_Configuration mcu;
    unit.GetMcuConfiguration(mcu);
    // A QX40 reached at its first address is blocked from this plan. PlanInterfaceAction makes the
    // matching test with the second address. The test also runs when no package was found.
    if (unit.IsQX40Variant() && SameAddress(unit.IPAddress(), mcu.UnitIPAddress))
        Block(action, EnhancedInterfaceOnly);
}

bool IsPellaroModel(TQelUnitType type) { return type == utPellaro || type == utMivane; }

// Holds no state, so one instance serves every unit. Methods that are given a unit cast it first,
// and a unit of another class gets a neutral answer: 0, false, an empty text or an untouched
// action.
class TCassedoTallisarFirmwarePlanner : public IUnitFirmwarePlanner {
public:
    quint8 SlotKind(const TAbstractQelUnit& unit, int slot) const override
    {
        const auto* codec = qobject_cast<const TCassedoTallisar*>(&unit);
        return codec ? codec->CardTableByte(slot, 2) : 0;
    }

    void PlanSlot(TAbstractQelUnit& unit, int slot, quint8 kind, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, const TFirmwarePlanContext& context) const override
    {
        // The unit itself answers for its controller slot; its other slots
        // take no firmware of their own.
        auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
        // Kind 0 alone does not prove the controller, since SlotKind also answers 0 for a unit of
        // another class; hence the slot and cast tests.
        if (kind != 0 || slot != ControllerSlot || !codec)
            return;
        if (IsPellaroModel(unit.QelUnitType()))
            PlanPellaro(*codec, action, packages);
        else
            PlanCassedoTallisar(*codec, context.FallbackIsdnProtocol, action, packages);
    }

    // A QX40 Pellaro: the enhanced control interface's files, uploaded only.
    QByteArray InterfaceCardName(const TAbstractQelUnit& unit) const override
    {
        const auto* codec = qobject_cast<const TCassedoTallisar*>(&unit);
        // A Mivane gets an empty name even as a QX40, although it shares the Pellaro package.
        return codec && codec->QelUnitType() == utPellaro && codec->IsQX40Variant() ? "QX40" : QByteArray();
    }

    void PlanInterfaceAction(TAbstractQelUnit& unit, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages) const override
    {
        auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
        if (!codec)
            return;
        TCassedoTallisar_MCU_Configuration mcu;
        codec->GetMcuConfiguration(mcu);
        // The interface's version comes from ReportedText, not from the UnitRevision that the
        // unit's own plan uses.
        action.CurrentVersion = mcu.ReportedText;
        for (const auto& item : packages) {
            if (!item->Package)
                continue;
            TFirmwarePackage& package = *item->Package;
            if (Upper(package.Info.UnitType) != "PELLARO QX40")
                continue;
            action.NewVersion = package.Info.Version;
            action.Package = &package;
            action.UploadOnly = true;
            // Every file goes into the Control folder, whatever its kind: a.bin becomes
            // \Control\a.bin under both names.
            for (const auto& image : package.Images)
                image->UploadName = image->FinalName = "\\Control\\" + image->FileName;
            Compare(action, IsNewerVersionText, IsSameVersionText,
                "Warning: A newer version of the firmware exists on this Pellaro. Updating with the selected version will "
                "perform a downgrade.",
                "Warning: This version of the firmware is already present on this Pellaro");
        }
        // Package is not cleared in this method, so this test relies on the action arriving with a
        // null Package.
        if (!action.Package)
            SetOutcome(action, TOutcome::None, "No firmware update found for this Pellaro");
        if (!SameAddress(unit.IPAddress(), mcu.IPAddress2))
            Block(action, EnhancedInterfaceOnly);
    }

    // The Cassedo units that do not report their ISDN country
    // (UsesSInterface).
    bool UsesFallbackIsdnProtocol(TQelUnitType type) const override { return type == utCassedo; }

    bool SlowReboot(TQelUnitType type) const override { return type == utCassedo || type == utPellaro; }

    // False can also mean a unit of another class, so it does not prove stand-by.
    bool NotInStandby(TAbstractQelUnit& unit) const override
    {
        auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
        return codec && !codec->IsInStandby();
    }

    QByteArray PackageUnitType(TQelUnitType type) const override
    {
        // These must stay equal to the keys that PlanPellaro and PlanCassedoTallisar search by.
        return IsPellaroModel(type) ? "PELLARO" : "CASSEDO/TALLISAR";
    }

    QByteArray WrongPackageText(TQelUnitType type) const override
    {
        return IsPellaroModel(type)
            ? "This Firmware package is not intended for an Pellaro unit and cannot be used"
            : "This Firmware package is not intended for an Cassedo/Tallisar unit and cannot be used";
    }

    bool OwnsUnit(const TAbstractQelUnit& unit) const override
    {
        return qobject_cast<const TCassedoTallisar*>(&unit) != nullptr;
    }

    bool WaitingForStatus(const TAbstractQelUnit& unit) const override
    {
        const auto* codec = qobject_cast<const TCassedoTallisar*>(&unit);
        return codec && codec->WaitingForStatus;
    }

    // The Tallisar has no ISDN interface of its own.
    bool SkipsPackageImage(TQelUnitType type, const QByteArray& fileName) const override
    {
        // Matches in any letter case, so "isdn.s" is skipped too.
        return type == utTallisar && fileName.toUpper() == "ISDN.S";
    }

    QByteArray FirmwareVersion(const TAbstractQelUnit& unit) const override
    {
        const auto* codec = qobject_cast<const TCassedoTallisar*>(&unit);
        TCassedoTallisar_MCU_Configuration mcu;
        // The record is read only after the cast succeeds; an empty result means that no version
        // is known.
        return codec && codec->GetMcuConfiguration(mcu) ? package_upload::StripVersionSuffix(mcu.UnitRevision)
                                                        : QByteArray();
    }
};

} // namespace

const IUnitFirmwarePlanner& CassedoTallisarFirmwarePlanner()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TCassedoTallisarFirmwarePlanner planner;
    return planner;
}
