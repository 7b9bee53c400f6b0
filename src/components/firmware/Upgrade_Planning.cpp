#include "firmware/Upgrade_Planning.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "dunmore_lite/DLite.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "ombrell/Ombrell_Object.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

#include <array>

namespace {

using TVersionTest = bool (*)(const QByteArray& installed, const QByteArray& offered);

constexpr int ControllerSlot = TUpgradeUnitItem::ControllerSlot;
constexpr const char* SizesFileName = "sizes.ini";
constexpr const char* SizesUploadName = "Control\\sizes.ini";
constexpr const char* SizesHeader = "[Ftp File Sizes]\r\n";
constexpr const char* EnhancedInterfaceOnly = "Unable to upgrade unit through audio / control interface. "
                                              "This unit must be upgraded through the enhanced control interface.";

enum class TOutcome { Offer, Hold, None, Blocked };

void SetOutcome(TUpgradeActionItem& action, TOutcome outcome, const QByteArray& message)
{
    switch (outcome) {
    case TOutcome::Offer:
        action.RecommendedAction = action.UserAction = action.ForceRule = uaUpgrade;
        break;
    case TOutcome::Hold:
        action.RecommendedAction = action.UserAction = action.ForceRule = uaDoNothing;
        break;
    case TOutcome::None:
        action.RecommendedAction = action.UserAction = action.ForceRule = uaNoFirmware;
        break;
    case TOutcome::Blocked:
        action.RecommendedAction = action.UserAction = uaDoNothing;
        action.ForceRule = uaNoFirmware;
        break;
    }
    action.Message = message;
}

// A slot that cannot be planned: nothing of it goes to the unit.
void Block(TUpgradeActionItem& action, const QByteArray& message)
{
    action.Package = nullptr;
    action.UploadOnly = false;
    SetOutcome(action, TOutcome::Blocked, message);
}

// Offer when the package is newer, else hold; the same version holds with
// its own text.
void Compare(TUpgradeActionItem& action, TVersionTest newer, TVersionTest same, const QByteArray& downgradeText,
    const QByteArray& sameText)
{
    SetOutcome(action, newer(action.CurrentVersion, action.NewVersion) ? TOutcome::Offer : TOutcome::Hold, downgradeText);
    if (same(action.CurrentVersion, action.NewVersion))
        SetOutcome(action, TOutcome::Hold, sameText);
}

QByteArray Upper(const QByteArray& text) { return text.toUpper(); }

bool Named(const TFirmwareImageItem& image, const char* name) { return Upper(image.FileName) == Upper(name); }

bool IsSizesFile(const TFirmwareImageItem& image) { return Named(image, SizesFileName); }

// The images the units install themselves from the control folder.
bool IsControlFile(const TFirmwareImageItem& image)
{
    static const std::array<const char*, 6> names { "ROM.BIN", "IMAGE.BIN", "ISDN.S", "ISDN.U", "PLISDN0.S", "PLISDN1.S" };
    for (const char* name : names)
        if (Named(image, name))
            return true;
    return false;
}

bool IsIsdnImage(const TFirmwareImageItem& image) { return IsControlFile(image) && !Named(image, "ROM.BIN") && !Named(image, "IMAGE.BIN"); }

qint64 ImageSize(const TFirmwarePackage& package, const char* name)
{
    if (!name)
        return 0;
    for (const auto& image : package.Images)
        if (Named(*image, name))
            return image->Data.size();
    return 0;
}

void AddSizesLine(QByteArray& text, const QByteArray& key, qint64 size)
{
    text += key + "=" + QByteArray::number(size) + "\r\n";
}

// The five lines the codec units read: the sizes of the boot, image,
// programmable-logic, signal-processor and ISDN images (0 for a missing one).
QByteArray UnitSizesText(const TFirmwarePackage& package, const char* isdnImage)
{
    QByteArray text = SizesHeader;
    AddSizesLine(text, "boot", ImageSize(package, "ROM.BIN"));
    AddSizesLine(text, "image", ImageSize(package, "IMAGE.BIN"));
    AddSizesLine(text, "xil", ImageSize(package, "MAIN.BIT"));
    AddSizesLine(text, "dsp", ImageSize(package, "DSP.BIN"));
    AddSizesLine(text, "isdn", ImageSize(package, isdnImage));
    return text;
}

// The unit's own copy of Source (see the head of Upgrade_Planning.h),
// without any sizes file of the release, ending with one holding Sizes.
TFirmwarePackage* UnitCopy(TFirmwarePackageCollection& packages, const TFirmwarePackage& source,
    const QByteArray& sizes, const QByteArray& sizesFinalName)
{
    auto copy = std::make_unique<TFirmwarePackage>();
    copy->Info = source.Info;
    for (const auto& image : source.Images)
        if (!IsSizesFile(*image))
            copy->Images.Add()->Assign(*image);
    TFirmwareImageItem* file = copy->Images.Add();
    file->FileName = SizesFileName;
    file->UploadName = SizesUploadName;
    file->FinalName = sizesFinalName;
    file->Data = sizes;
    return packages.UnitCopies.Add(std::move(copy));
}

void Skip(TFirmwareImageItem& image, const QByteArray& host)
{
    if (!image.SkipHosts.contains(host))
        image.SkipHosts.append(host);
}

// A name on the unit: a plain path, which may start at the root folder.
bool IsPlainRemoteName(const QByteArray& name)
{
    return TFirmwarePackage::IsPlainImageName(name.startsWith('\\') ? name.mid(1) : name);
}

// Every image of the chosen package that goes to the unit needs plain
// names there; an image the planning gave no name stays on the release and
// is not uploaded to this unit.
void CheckRemoteNames(const TAbstractQelUnit& unit, TUpgradeActionItem& action)
{
    if (!action.Package)
        return;
    const QByteArray host = unit.IPAddress();
    for (const auto& image : action.Package->Images) {
        if (image->SkipHosts.contains(host))
            continue;
        if (image->UploadName.isEmpty() && image->FinalName.isEmpty()) {
            Skip(*image, host);
            continue;
        }
        for (const QByteArray& name : { image->UploadName, image->FinalName })
            if (!IsPlainRemoteName(name)) {
                Block(action, "The firmware file \"" + PeerText(image->FileName) + "\" would be placed on the unit as \""
                        + PeerText(name) + "\", which is not a plain file name. This card cannot be upgraded.");
                return;
            }
    }
}

// The presence and kind bytes of a slot's card status record.
struct TSlotRecord {
    quint8 Present = 0;
    quint8 Kind = 0;
};

TSlotRecord ReadSlotRecord(const TAbstractQelUnit& unit, int slot)
{
    TSlotRecord record;
    record.Present = unit.SlotPresence(slot);
    if (const auto* kova = qobject_cast<const TKova*>(&unit))
        record.Kind = kova->GetCardSlotRecord(slot).CardType;
    else if (const auto* codec = qobject_cast<const TCassedoTallisar*>(&unit))
        record.Kind = codec->CardTableByte(slot, 2);
    else if (const auto* lite = qobject_cast<const TDLite*>(&unit))
        record.Kind = lite->CardStatusByte(slot, 2);
    return record;
}

bool SameAddress(const QByteArray& a, const QByteArray& b) { return NormaliseIPAddress(a) == NormaliseIPAddress(b); }

// The number of texts between blanks.
int DateCount(const QByteArray& set)
{
    const QByteArray words = set.simplified();
    return words.isEmpty() ? 0 : int(words.count(' ')) + 1;
}

// ---- Kova cards ------------------------------------------------------------

struct TCardPlan {
    const char* Word;       // the card as the texts name it
    const char* Key;        // the package sub-type
    const char* UploadName; // null: the card's folder and the file name
    const char* FinalName;
    TVersionTest Newer;
    TVersionTest Same;
    bool DateSet = false;   // versions of three dates
};

const TCardPlan Aux10Plan { "10 Channel Aux", "10CHAUX", "Aux\\Aux11.bin", "Aux\\Aux11.bin", IsNewerDate, IsSameDate };
const TCardPlan Aux5Plan { "5 Channel Aux", "5CHAUX", "Aux\\Aux20.bin", "Aux\\Aux20.bin", IsNewerDate, IsSameDate };
const TCardPlan Voice2Plan { "2 Wire Voice", "2WIRE", nullptr, nullptr, IsNewerDate, IsSameVersionNumber };
const TCardPlan Voice4Plan { "4 Wire Voice", "4WIRE", nullptr, nullptr, IsNewerDate, IsSameDate };
const TCardPlan VoiceCommsPlan { "Voice Comms", "VOICECOMMS", nullptr, nullptr, IsNewerDate, IsSameDate };
const TCardPlan E1Plan { "E1", "E1", "E1T1\\E1.bin", "E1T1\\E1T1.bin", IsNewerDateSet, IsSameDateSet, true };
const TCardPlan T1Plan { "T1", "T1", "E1T1\\T1.bin", "E1T1\\E1T1.bin", IsNewerDateSet, IsSameDateSet, true };

QByteArray SlotText(const char* word, int slot) { return QByteArray(word) + " card in slot " + QByteArray::number(slot); }

QByteArray DowngradeText(const char* word, int slot)
{
    return "Warning: A newer version of the firmware exists on the " + SlotText(word, slot)
        + ". Updating with the selected version will perform a downgrade.";
}

QByteArray SameText(const char* word, int slot)
{
    return "Warning: This version of the firmware is already present on the " + SlotText(word, slot);
}

QByteArray NoUpdateText(const char* word, int slot) { return "No firmware update found for " + SlotText(word, slot) + ". "; }

bool FitsKova(const TAbstractQelUnit& unit, const TFirmwarePackage& package, const char* key)
{
    return unit.QelUnitType() == utKova && Upper(package.Info.SubType) == key;
}

// The version text of the card's configuration block; false without one.
bool CardVersion(TKova& kova, int slot, const TCardPlan& plan, QByteArray& version)
{
    TKova_Card_Model& model = kova.Model();
    if (&plan == &Aux10Plan || &plan == &Aux5Plan) {
        const TKova_Aux_Configuration* block = model.GetAuxConfiguration(slot);
        return block && (version = block->DateText, true);
    }
    if (&plan == &Voice2Plan || &plan == &Voice4Plan) {
        const TKova_Voice_Configuration* block = model.GetVoiceConfiguration(slot);
        return block && (version = block->VersionText1, true);
    }
    if (&plan == &VoiceCommsPlan) {
        const TKova_Codec_Configuration* block = model.GetCodecConfiguration(slot);
        return block && (version = block->DateText, true);
    }
    const TKova_E1T1_Configuration* block = model.GetE1T1Configuration(slot);
    if (!block)
        return false;
    version = block->VersionDates[0] + " " + block->VersionDates[1] + " " + block->VersionDates[2];
    return true;
}

void PlanCard(TKova* kova, int slot, const TCardPlan& plan, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    QByteArray version;
    if (!kova || !CardVersion(*kova, slot, plan, version))
        return;
    action.CurrentVersion = version;
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!FitsKova(*kova, package, plan.Key))
            continue;
        action.NewVersion = QByteArray(package.Info.Version).replace(',', ' ');
        action.Package = &package;
        for (const auto& image : package.Images) {
            image->UploadName = plan.UploadName ? QByteArray(plan.UploadName) : "Codec\\" + image->FileName;
            image->FinalName = plan.FinalName ? QByteArray(plan.FinalName) : image->UploadName;
        }
        // Sets of three dates are compared date by date: a set that holds
        // fewer says nothing about the card.
        if (plan.DateSet && (DateCount(action.CurrentVersion) < 3 || DateCount(action.NewVersion) < 3)) {
            Block(action, TUpgradePlanner::CardVersionNotRecognised);
            return;
        }
        Compare(action, plan.Newer, plan.Same, DowngradeText(plan.Word, slot), SameText(plan.Word, slot));
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, NoUpdateText(plan.Word, slot));
}

void PlanCodecCard(TKova* kova, int slot, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    const TKova_Codec_Configuration* block = kova ? kova->Model().GetCodecConfiguration(slot) : nullptr;
    if (!block)
        return;
    action.CurrentVersion = block->DateText;
    int generation = 0;
    bool known = false;
    ClassifyCodecCardDate(block->DateText, generation, known);
    if (!known) {
        Block(action, TUpgradePlanner::CardVersionNotRecognised);
        return;
    }
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!FitsKova(*kova, package, "CODEC"))
            continue;
        // "date, N": the image generation N follows the comma.
        const QByteArray& text = package.Info.Version;
        const qsizetype comma = text.indexOf(',');
        bool numbered = false;
        const int number = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt(&numbered);
        if (!numbered) {
            Block(action, TUpgradePlanner::CardVersionNotRecognised);
            return;
        }
        if (number != generation)
            continue;
        action.NewVersion = text.left(comma);
        action.Package = &package;
        if (TFirmwareImageItem* image = package.Images.GetItem(0)) {
            image->UploadName = "Codec\\Codec" + QByteArray::number(number) + ".bin";
            image->FinalName = "Codec\\Codec.bin";
        }
        Compare(action, IsNewerDate, IsSameDate, DowngradeText("Codec", slot), SameText("Codec", slot));
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, NoUpdateText("Codec", slot));
}

// The IP card's firmware goes in only with what the controller and the
// card already run: slot-9 feature 15 and the card's feature 28.
bool IPCardUpgradable(const TAbstractQelUnit& unit, int slot) { return unit.HasFeature(9, 15) && unit.HasFeature(slot, 28); }

void PlanIPCard(TKova* kova, int slot, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    const TKova_IP_Configuration* block = kova ? kova->Model().GetIPConfiguration(slot) : nullptr;
    if (!block)
        return;
    action.CurrentVersion = KovaIP::FirmwareVersion(*block);
    if (!IPCardUpgradable(*kova, slot)) {
        Block(action, "This IP card cannot be automatically upgraded with the current IP and MCU firmwares. The MCU and / or "
                      "IP cards need to be upgraded before the batch firmware can automatically upgrade this card.");
        return;
    }
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!FitsKova(*kova, package, "IP"))
            continue;
        action.NewVersion = package.Info.Version;
        action.Package = &package;
        for (const auto& image : package.Images)
            image->UploadName = image->FinalName = "IP\\" + image->FileName;
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber, DowngradeText("IP", slot), SameText("IP", slot));
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, NoUpdateText("IP", slot));
}

// ---- Unit controllers ------------------------------------------------------

void PlanKovaController(TKova& kova, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    TKova_MCU_Configuration mcu;
    if (kova.Model().GetMCUConfiguration(mcu))
        action.CurrentVersion = mcu.FirmwareVersionText;
    const TAbstractQelUnit& unit = kova;
    const bool sizesWanted = unit.HasFeature(9, 53);
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!FitsKova(kova, package, "MCU"))
            continue;
        action.NewVersion = package.Info.Version;
        action.Package = &package;
        for (const auto& image : package.Images)
            image->UploadName = image->FinalName = "Control\\" + image->FileName;
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber, DowngradeText("MCU", ControllerSlot),
            SameText("MCU", ControllerSlot));
        for (int slot : { 7, 8 })
            if (kova.Model().GetIPConfiguration(slot) && !IPCardUpgradable(unit, slot))
                SetOutcome(action, TOutcome::Hold,
                    "Warning: Upgrading this MCU might result in undesired IP card operation. Please ensure the MCU and IP "
                    "card code versions are compatible before proceeding.");
    }
    if (!action.Package) {
        SetOutcome(action, TOutcome::None, NoUpdateText("MCU", ControllerSlot));
        return;
    }
    if (!sizesWanted)
        return;
    // Every file of the package by its name without the extension.
    QByteArray sizes = SizesHeader;
    for (const auto& image : action.Package->Images) {
        if (IsSizesFile(*image))
            continue;
        const qsizetype dot = image->FileName.lastIndexOf('.');
        AddSizesLine(sizes, dot < 0 ? image->FileName : image->FileName.left(dot), image->Data.size());
    }
    action.Package = UnitCopy(packages, *action.Package, sizes, SizesFileName);
}

void PlanZenthar(TDLite* lite, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    if (!lite)
        return;
    TDLite_MCU_Configuration mcu;
    if (lite->GetMcuConfiguration(mcu))
        action.CurrentVersion = mcu.FirmwareVersion;
    const TDLite_Audio_Configuration* audio = lite->GetAudioCardRecord();
    const int interfaceKind = audio ? audio->CardType : 0;
    const char* subType = interfaceKind >= 1 && interfaceKind <= 3 ? "DIGITAL" : interfaceKind >= 4 && interfaceKind <= 6 ? "ANALOGUE" : nullptr;
    bool holdsSizes = false;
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
            if (IsSizesFile(*image)) {
                // The release's own sizes file goes where the unit reads it.
                holdsSizes = true;
                image->UploadName = image->FinalName = SizesUploadName;
                continue;
            }
            image->UploadName = IsControlFile(*image) ? "Control\\" + image->FileName : image->FileName;
            image->FinalName = image->UploadName;
        }
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber,
            "Warning: A newer version of the firmware exists on this Zenthar. Updating with the selected version will "
            "perform a downgrade.",
            "Warning: This version of the firmware is already present on this Zenthar.");
    }
    if (!action.Package) {
        SetOutcome(action, TOutcome::None, "No firmware update found for this Zenthar.");
        return;
    }
    if (!holdsSizes)
        action.Package = UnitCopy(packages, *action.Package, UnitSizesText(*action.Package, "ISDN.S"), SizesUploadName);
}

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
    action.Package = nullptr;
    TCassedoTallisar_MCU_Configuration mcu;
    if (unit.GetMcuConfiguration(mcu))
        action.CurrentVersion = mcu.UnitRevision;
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (Upper(package.Info.UnitType) != plan.Key)
            continue;
        action.NewVersion = package.Info.Version;
        action.Package = &package;
        for (const auto& image : package.Images) {
            if (IsSizesFile(*image))
                continue;
            image->UploadName = IsIsdnImage(*image) ? QByteArray("isdn.s") : image->FileName;
            if (IsControlFile(*image))
                image->UploadName.prepend("Control\\");
            image->FinalName = image->UploadName;
        }
        Compare(action, IsNewerVersionNumber, IsSameVersionNumber, plan.DowngradeText, plan.SameText);
    }
    if (!action.Package) {
        SetOutcome(action, TOutcome::None, plan.NoUpdateText);
        return;
    }
    TFirmwarePackage* own = UnitCopy(packages, *action.Package, UnitSizesText(*action.Package, plan.IsdnImage), SizesUploadName);
    for (const auto& image : own->Images)
        if (IsIsdnImage(*image) && !(plan.IsdnImage && Named(*image, plan.IsdnImage)))
            Skip(*image, unit.IPAddress());
    action.Package = own;
}

// The S interface unless the unit's ISDN country is the USA (code 24);
// a unit that does not report it follows the program's setting.
bool UsesSInterface(const TCassedoTallisar& unit, const QString& fallbackProtocol)
{
    if (!unit.SupportsIsdnSettings())
        return fallbackProtocol == QLatin1String("European");
    TCassedoTallisar_CODEC_Configuration codec;
    unit.GetCodecConfiguration(codec);
    return codec.IsdnCountry != 24;
}

void PlanCassedoTallisar(TCassedoTallisar& unit, const QString& fallbackProtocol, TUpgradeActionItem& action,
    TFirmwarePackageCollection& packages)
{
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
    const TCodecUnitPlan plan { "PELLARO", variant == 0 ? "PLISDN0.S" : variant == 1 ? "PLISDN1.S" : nullptr,
        "Warning: A newer version of the firmware exists on this Pellaro/Mivane. Updating with the selected version "
        "will perform a downgrade.",
        "Warning: This version of the firmware is already present on this Pellaro/Mivane",
        "No firmware update found for this Pellaro/Mivane" };
    PlanCodecUnit(unit, plan, action, packages);
    TCassedoTallisar_MCU_Configuration mcu;
    unit.GetMcuConfiguration(mcu);
    if (unit.IsQX40Variant() && SameAddress(unit.IPAddress(), mcu.UnitIPAddress))
        Block(action, EnhancedInterfaceOnly);
}

bool PewtraModel(const QByteArray& text) { return Upper(text).contains("PEWTRA"); }

void PlanOmbrell(TOmbrell& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    const QByteArray model = Upper(unit.ModelText);
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        const QByteArray type = Upper(package.Info.UnitType);
        if (type != model && !(PewtraModel(type) && PewtraModel(model)))
            continue;
        unit.PrepareUpgradeAction(action, package);
        Compare(action, IsNewerVersionText, IsSameVersionText,
            "Warning: A newer version of the firmware exists on this unit. Updating with the selected version will "
            "perform a downgrade.",
            "Warning: This version of the firmware is already present on this unit");
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, "No firmware update found for this unit");
}

} // namespace

TUpgradePlanner::TUpgradePlanner()
    : FallbackIsdnProtocol(IsdnProtocols)
{
}

bool TUpgradePlanner::PlanActions(TUpgradeUnitCollection& units, TFirmwarePackageCollection& packages, QByteArray* error)
{
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        item->Files.Clear();
        item->Actions.Clear();
    }
    packages.UnitCopies.Clear();
    for (const auto& item : packages)
        if (item->Package)
            for (const auto& image : item->Package->Images)
                image->SkipHosts.clear();
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        for (int slot = 1; slot <= ControllerSlot; ++slot) {
            TUpgradeActionItem* action = item->Actions.Add();
            if (item->Unit && !PrepareCardAction(*item->Unit, slot, *action, packages, error))
                return false;
        }
        auto* codec = qobject_cast<TCassedoTallisar*>(item->Unit.data());
        if (codec && codec->QelUnitType() == utPellaro && codec->IsQX40Variant()) {
            TUpgradeActionItem* action = item->Actions.Add();
            action->CardPresent = true;
            action->CardType = "QX40";
            PrepareQX40Action(*codec, *action, packages);
        }
    }
    return true;
}

bool TUpgradePlanner::PrepareCardAction(TAbstractQelUnit& unit, int slot, TUpgradeActionItem& action,
    TFirmwarePackageCollection& packages, QByteArray*)
{
    const TSlotRecord record = ReadSlotRecord(unit, slot);
    if (!record.Present)
        return true;
    action.CardPresent = true;
    TKova::GetCardTypeName(record.Kind, action.CardType);
    auto* kova = qobject_cast<TKova*>(&unit);
    switch (record.Kind) {
    case 0:
        // The unit itself answers for its controller slot; the engine
        // installs a unit's own firmware from there only.
        if (slot != ControllerSlot)
            break;
        switch (unit.QelUnitType()) {
        case utKova:
            if (kova)
                PlanKovaController(*kova, action, packages);
            break;
        case utZenthar:
            PlanZenthar(qobject_cast<TDLite*>(&unit), action, packages);
            break;
        case utTallisar:
        case utCassedo:
            if (auto* codec = qobject_cast<TCassedoTallisar*>(&unit))
                PlanCassedoTallisar(*codec, FallbackIsdnProtocol, action, packages);
            break;
        case utPellaro:
        case utMivane:
            if (auto* codec = qobject_cast<TCassedoTallisar*>(&unit))
                PlanPellaro(*codec, action, packages);
            break;
        default:
            if (auto* ombrell = qobject_cast<TOmbrell*>(&unit))
                PlanOmbrell(*ombrell, action, packages);
            break;
        }
        break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 21:
        PlanCodecCard(kova, slot, action, packages);
        break;
    case 7: case 15: case 16:
        PlanCard(kova, slot, E1Plan, action, packages);
        break;
    case 8: case 13: case 14:
        PlanCard(kova, slot, T1Plan, action, packages);
        break;
    case 9:
        PlanIPCard(kova, slot, action, packages);
        break;
    case 11:
        PlanCard(kova, slot, Aux10Plan, action, packages);
        break;
    case 19: case 20:
        PlanCard(kova, slot, Aux5Plan, action, packages);
        break;
    case 22:
        PlanCard(kova, slot, VoiceCommsPlan, action, packages);
        break;
    case 23:
        PlanCard(kova, slot, Voice4Plan, action, packages);
        break;
    case 24: case 25:
        PlanCard(kova, slot, Voice2Plan, action, packages);
        break;
    default:
        break;
    }
    CheckRemoteNames(unit, action);
    return true;
}

void TUpgradePlanner::PrepareQX40Action(TAbstractQelUnit& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
    if (!codec)
        return;
    TCassedoTallisar_MCU_Configuration mcu;
    codec->GetMcuConfiguration(mcu);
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
        for (const auto& image : package.Images)
            image->UploadName = image->FinalName = "\\Control\\" + image->FileName;
        Compare(action, IsNewerVersionText, IsSameVersionText,
            "Warning: A newer version of the firmware exists on this Pellaro. Updating with the selected version will "
            "perform a downgrade.",
            "Warning: This version of the firmware is already present on this Pellaro");
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, "No firmware update found for this Pellaro");
    if (!SameAddress(unit.IPAddress(), mcu.IPAddress2))
        Block(action, EnhancedInterfaceOnly);
    CheckRemoteNames(unit, action);
}

void TUpgradePlanner::BuildFileLists(TUpgradeUnitCollection& units)
{
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        item->Files.Clear();
        for (int a = 0; a < item->Actions.Count(); ++a) {
            TUpgradeActionItem* action = item->Actions.GetItem(a);
            if (action->Package && action->UserAction == uaUpgrade && !item->Files.ContainsPackage(action->Package))
                item->Files.AddPackage(action->Package);
        }
    }
    // A QX40 takes its enhanced control interface files at its next start:
    // the controller step reboots it after the upload (the controller's own
    // package goes only when it was chosen above).
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        if (item->Actions.Count() != ControllerSlot + 1)
            continue;
        const TUpgradeActionItem* enhanced = item->Actions.GetItem(ControllerSlot);
        TUpgradeActionItem* controller = item->ActionOfSlot(ControllerSlot);
        if (enhanced->Package && enhanced->UserAction == uaUpgrade && controller->UserAction != uaUpgrade)
            controller->UserAction = uaUpgrade;
    }
}
