// The Kova rack's firmware plan (Kova_Firmware_Planner.h).
#include "kova/Kova_Firmware_Planner.h"

#include "firmware/Firmware_Release.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Upgrade_Action.h"
#include "firmware/Upgrade_Planning.h"
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"

using namespace firmware_plan;

namespace {

// The number of texts between blanks.
int DateCount(const QByteArray& set)
{
    // simplified() trims the ends and folds each run of blanks into one, so the count of blanks
    // plus one is the number of texts: three dates have two blanks between them. An empty text has
    // to be caught separately, or it would count as 1.
    const QByteArray words = set.simplified();
    return words.isEmpty() ? 0 : int(words.count(' ')) + 1;
}

// ---- Kova cards ------------------------------------------------------------

struct TCardPlan {
    const char* Word;       // the card as the texts name it
    const char* Key;        // the package sub-type
    const char* UploadName; // null: the card's folder and the file name
    // Null here means the same name as the upload name.
    const char* FinalName;
    // Handed to Compare together with Same; both must suit the form of the version text that
    // CardVersion returns for this card.
    TVersionTest Newer;
    TVersionTest Same;
    bool DateSet = false;   // versions of three dates
};

const TCardPlan Aux10Plan { "10 Channel Aux", "10CHAUX", "Aux\\Aux11.bin", "Aux\\Aux11.bin", IsNewerDate, IsSameDate };
const TCardPlan Aux5Plan { "5 Channel Aux", "5CHAUX", "Aux\\Aux20.bin", "Aux\\Aux20.bin", IsNewerDate, IsSameDate };
const TCardPlan Voice2Plan { "2 Wire Voice", "2WIRE", nullptr, nullptr, IsNewerDate, IsSameVersionNumber };
const TCardPlan Voice4Plan { "4 Wire Voice", "4WIRE", nullptr, nullptr, IsNewerDate, IsSameDate };
const TCardPlan VoiceCommsPlan { "Voice Comms", "VOICECOMMS", nullptr, nullptr, IsNewerDate, IsSameDate };
// E1 and T1 images are uploaded under different names but share one final name. The true at the
// end turns on the check for three dates in PlanCard.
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

// The rack's packages by sub-type (a package for a whole unit names its
// unit type instead).
bool FitsKova(const TKova&, const TFirmwarePackage& package, const char* key)
{
    // Only the package's side is put in upper case, so each key passed in must itself be in upper
    // case.
    return Upper(package.Info.SubType) == key;
}

// The version text of the card's configuration block; false without one.
bool CardVersion(TKova& kova, int slot, const TCardPlan& plan, QByteArray& version)
{
    TKova_Card_Model& model = kova.Model();
    // Plans are told apart by address, not by content. Callers must pass the constants above and
    // never a copy, and a new plan needs its own branch here, or it would be read as an E1/T1
    // card.
    if (&plan == &Aux10Plan || &plan == &Aux5Plan) {
        const TKova_Aux_Configuration* block = model.GetAuxConfiguration(slot);
        // The comma expression stores the text and yields true. Without a block the && stops first
        // and version keeps its old value.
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
    // Joined by single blanks, the form DateCount counts. A date that is empty leaves fewer than
    // three texts, which PlanCard then refuses.
    version = block->VersionDates[0] + " " + block->VersionDates[1] + " " + block->VersionDates[2];
    return true;
}

void PlanCard(TKova* kova, int slot, const TCardPlan& plan, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    // Cleared before anything else, because a null package after the loop is how this function
    // knows that none fitted.
    action.Package = nullptr;
    QByteArray version;
    // Without a configuration block there is nothing to compare, so the action leaves with no
    // package and its outcome untouched.
    if (!kova || !CardVersion(*kova, slot, plan, version))
        return;
    action.CurrentVersion = version;
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        if (!FitsKova(*kova, package, plan.Key))
            continue;
        // Package versions may part their dates with commas while the card's text uses blanks.
        // Replacing them gives both the same form before they are counted and compared.
        action.NewVersion = QByteArray(package.Info.Version).replace(',', ' ');
        // The loop does not stop at the first match: if several packages fit, a later one takes
        // the place of an earlier one, as does its comparison.
        action.Package = &package;
        for (const auto& image : package.Images) {
            // The names are written into the package's own images. Without a fixed name the file
            // goes to the "Codec" folder, which is how the voice cards' files are placed.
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
    // Reached with no package only if none had the plan's key.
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
    // The date tells which image generation the card runs. Packages are matched on that number
    // below, so a card whose date is not known cannot be matched at all and is blocked first.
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
        // For a version "010203, 2" the comma is at 6, the rest trims to "2" and number becomes 2.
        // With no comma, numbered stays false.
        const int number = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt(&numbered);
        // Must come before the comparison: a failed conversion gives 0, which could pass for a
        // real generation. One such codec package ends the planning of this card, and packages
        // behind it are not looked at.
        if (!numbered) {
            Block(action, TUpgradePlanner::CardVersionNotRecognised);
            return;
        }
        // Packages for another generation are passed over without a message; if no other one fits,
        // the card ends with the "no update" text.
        if (number != generation)
            continue;
        // Keeps only the date in front of the comma, so that the date tests do not see the
        // generation number.
        action.NewVersion = text.left(comma);
        action.Package = &package;
        // Only the first image is renamed. The upload name carries the generation, as in
        // Codec2.bin, while the final name is the same for each generation.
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
    // Tested before the packages are searched, so the block applies whether or not a package
    // exists. The current version is already set and can still be shown.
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

// ---- The controller --------------------------------------------------------

void PlanKovaController(TKova& kova, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    TKova_MCU_Configuration mcu;
    // Unlike the card plans, a missing block does not end the planning: the packages are still
    // searched and CurrentVersion is left as it was.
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
        // Has to follow Compare, so that the hold is the outcome set last. One IP card in slot 7
        // or 8 that lacks the needed features is enough; slots without an IP configuration are
        // ignored.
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
    // Controllers without slot-9 feature 53 get the package as found, with no sizes file added.
    if (!sizesWanted)
        return;
    // Every file of the package by its name without the extension.
    QByteArray sizes = SizesHeader;
    for (const auto& image : action.Package->Images) {
        // A sizes file already in the package is left out, since the list made here takes its
        // place.
        if (IsSizesFile(*image))
            continue;
        // Cuts at the last dot only, so "main.v2.bin" is listed as "main.v2"; a name without a dot
        // is listed whole.
        const qsizetype dot = image->FileName.lastIndexOf('.');
        AddSizesLine(sizes, dot < 0 ? image->FileName : image->FileName.left(dot), image->Data.size());
    }
    // Done after the loop, when the final package is settled. From here on the action points to
    // what UnitCopy returns, not to the package found above.
    action.Package = UnitCopy(packages, *action.Package, sizes, SizesFileName);
}

// Connects the general planner interface to the functions above. SlotKind gives the card type of a
// slot, and PlanSlot expects that value as its kind to choose the plan. The class holds no data,
// so one object can serve every rack.
class TKovaFirmwarePlanner : public IUnitFirmwarePlanner {
public:
    quint8 SlotKind(const TAbstractQelUnit& unit, int slot) const override
    {
        const auto* kova = qobject_cast<const TKova*>(&unit);
        // A unit of another class gives 0, the same as a slot whose record has type 0.
        return kova ? kova->GetCardSlotRecord(slot).CardType : 0;
    }

    void PlanSlot(TAbstractQelUnit& unit, int slot, quint8 kind, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, const TFirmwarePlanContext&) const override
    {
        // Null for a unit of another class. The card functions accept that and return early, while
        // the controller function takes a reference and needs the check made below.
        auto* kova = qobject_cast<TKova*>(&unit);
        switch (kind) {
        // Type 0 alone does not mean the controller, since other slots can report it too; the slot
        // number decides. For those slots the action stays unchanged.
        case 0:
            // The rack itself answers for its controller slot.
            if (slot == ControllerSlot && kova)
                PlanKovaController(*kova, action, packages);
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
    }

    bool ReprogramsCards(const TAbstractQelUnit& unit) const override
    {
        return qobject_cast<const TKova*>(&unit) != nullptr;
    }

    void ReprogramCard(TAbstractQelUnit& unit, int slot) const override
    {
        if (auto* kova = qobject_cast<TKova*>(&unit))
            kova->ReprogramCard(slot);
    }

    void AbandonCard(TAbstractQelUnit& unit, int slot) const override
    {
        auto* kova = qobject_cast<TKova*>(&unit);
        // Ends the polling only if it is waiting for this very slot, so that giving up one card
        // does not stop the wait for another.
        if (kova && kova->CardResultSlot() == slot)
            kova->SetCardResultPoll(0, 0);
    }
};

} // namespace

const IUnitFirmwarePlanner& KovaFirmwarePlanner()
{
    // Created on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TKovaFirmwarePlanner planner;
    return planner;
}
