/*
 * Keeps one planner per unit model in a table and supplies the steps that planners share.
 * Registration fills the table by model number, and a lookup returns either the registered planner
 * or a common default object whose answers are zero, false, empty or a general refusal text.
 * Callers therefore need no null check and no knowledge of the model. The shared steps set the
 * fields of an action, build size lists and make a unit's own copy of a package inside the
 * collection that owns it.
 */
#include "firmware/Unit_Firmware_Planner.h"

#include "base/Abstract_Qel_Unit.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Action.h"
#include "wire/Byte_Order.h"

#include <array>

// ---- The planner that plans nothing ------------------------------------------

quint8 IUnitFirmwarePlanner::SlotKind(const TAbstractQelUnit&, int) const { return 0; }

// The action keeps its initial values, which are no package, uaNoFirmware and the message that no
// firmware was found.
void IUnitFirmwarePlanner::PlanSlot(TAbstractQelUnit&, int, quint8, TUpgradeActionItem&, TFirmwarePackageCollection&,
    const TFirmwarePlanContext&) const
{
}

QByteArray IUnitFirmwarePlanner::InterfaceCardName(const TAbstractQelUnit&) const { return {}; }

void IUnitFirmwarePlanner::PlanInterfaceAction(TAbstractQelUnit&, TUpgradeActionItem&, TFirmwarePackageCollection&) const
{
}

bool IUnitFirmwarePlanner::UsesFallbackIsdnProtocol(TQelUnitType) const { return false; }

bool IUnitFirmwarePlanner::ReprogramsCards(const TAbstractQelUnit&) const { return false; }

void IUnitFirmwarePlanner::ReprogramCard(TAbstractQelUnit&, int) const { }

void IUnitFirmwarePlanner::AbandonCard(TAbstractQelUnit&, int) const { }

bool IUnitFirmwarePlanner::SlowReboot(TQelUnitType) const { return false; }

bool IUnitFirmwarePlanner::InstallsOwnFirmware() const { return false; }

bool IUnitFirmwarePlanner::NotInStandby(TAbstractQelUnit&) const { return false; }

bool IUnitFirmwarePlanner::StreamActive(TAbstractQelUnit&) const { return false; }

QByteArray IUnitFirmwarePlanner::PackageUnitType(TQelUnitType) const { return {}; }

// With the default empty package type, PlanUpgrade refuses each package that reaches its type
// check and shows this text.
QByteArray IUnitFirmwarePlanner::WrongPackageText(TQelUnitType) const
{
    return "This Firmware package is not intended for this unit and cannot be used";
}

// PlanUpgrade refuses a unit its planner does not own, so a family that offers the one-package
// upgrade must override this as well as PackageUnitType.
bool IUnitFirmwarePlanner::OwnsUnit(const TAbstractQelUnit&) const { return false; }

bool IUnitFirmwarePlanner::WaitingForStatus(const TAbstractQelUnit&) const { return false; }

QByteArray IUnitFirmwarePlanner::PackageSubType(const TAbstractQelUnit&) const { return {}; }

QByteArray IUnitFirmwarePlanner::PackageRefusal(const TAbstractQelUnit&, const TFirmwarePackage&) const { return {}; }

bool IUnitFirmwarePlanner::SkipsPackageImage(TQelUnitType, const QByteArray&) const { return false; }

QByteArray IUnitFirmwarePlanner::FirmwareVersion(const TAbstractQelUnit&) const { return {}; }

// ---- The planners by model ---------------------------------------------------

namespace {

// The table is built on first use, so planners can be registered from static initialisers in any
// order; its entries start as null.
std::array<const IUnitFirmwarePlanner*, QelUnitTypeLimit>& Planners()
{
    static std::array<const IUnitFirmwarePlanner*, QelUnitTypeLimit> planners {};
    return planners;
}

} // namespace

// The table stores the bare pointer and does not own it, so a planner must live as long as it is
// registered. A model number outside the table is ignored.
void SetUnitFirmwarePlanner(TQelUnitType type, const IUnitFirmwarePlanner* planner)
{
    if (int(type) >= 0 && int(type) < QelUnitTypeLimit)
        Planners()[size_t(type)] = planner;
}

const IUnitFirmwarePlanner& UnitFirmwarePlanner(int type)
{
    static const IUnitFirmwarePlanner none;
    // The range is checked before the table is read, so -1 or QelUnitTypeLimit yields the default
    // planner.
    const IUnitFirmwarePlanner* planner = type >= 0 && type < QelUnitTypeLimit ? Planners()[size_t(type)] : nullptr;
    return planner ? *planner : none;
}

// ---- Shared steps of a plan --------------------------------------------------

namespace firmware_plan {

// The recommended action, the user's action and the force rule are set together, which overwrites
// an earlier choice of the user.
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
    // The one outcome whose fields differ: the action is to do nothing, while the force rule says
    // that there is no firmware to force.
    case TOutcome::Blocked:
        action.RecommendedAction = action.UserAction = uaDoNothing;
        action.ForceRule = uaNoFirmware;
        break;
    }
    action.Message = message;
}

// The package is cleared along with the outcome, so that a package chosen earlier does not stay
// attached to the action.
void Block(TUpgradeActionItem& action, const QByteArray& message)
{
    action.Package = nullptr;
    action.UploadOnly = false;
    SetOutcome(action, TOutcome::Blocked, message);
}

// Both tests take the installed version first and the offered one second; swapping them would turn
// upgrades into downgrades.
void Compare(TUpgradeActionItem& action, TVersionTest newer, TVersionTest same, const QByteArray& downgradeText,
    const QByteArray& sameText)
{
    SetOutcome(action, newer(action.CurrentVersion, action.NewVersion) ? TOutcome::Offer : TOutcome::Hold, downgradeText);
    // Runs second so that it overrides the result above: an equal version ends as Hold with its
    // own text, whatever the first test said.
    if (same(action.CurrentVersion, action.NewVersion))
        SetOutcome(action, TOutcome::Hold, sameText);
}

QByteArray Upper(const QByteArray& text) { return text.toUpper(); }

// Compares the whole file name without regard to letter case, so a folder in front of the name
// prevents a match.
bool Named(const TFirmwareImageItem& image, const char* name) { return Upper(image.FileName) == Upper(name); }

bool IsSizesFile(const TFirmwareImageItem& image) { return Named(image, SizesFileName); }

bool IsControlFile(const TFirmwareImageItem& image)
{
    static const std::array<const char*, 6> names { "ROM.BIN", "IMAGE.BIN", "ISDN.S", "ISDN.U", "PLISDN0.S", "PLISDN1.S" };
    for (const char* name : names)
        if (Named(image, name))
            return true;
    return false;
}

// Found by exclusion: a name added to the control file list counts as an ISDN image unless it is
// also excluded here.
bool IsIsdnImage(const TFirmwareImageItem& image) { return IsControlFile(image) && !Named(image, "ROM.BIN") && !Named(image, "IMAGE.BIN"); }

namespace {

qint64 ImageSize(const TFirmwarePackage& package, const char* name)
{
    // A null name stands for no such image and gives size 0, so UnitSizesText can be called
    // without an ISDN image.
    if (!name)
        return 0;
    // The first image of that name decides, even if another follows.
    for (const auto& image : package.Images)
        if (Named(*image, name))
            return image->Data.size();
    return 0;
}

} // namespace

void AddSizesLine(QByteArray& text, const QByteArray& key, qint64 size)
{
    text += key + "=" + QByteArray::number(size) + "\r\n";
}

// The lines keep this fixed order and a missing image still gets its line. A package with only a
// ROM.BIN of 512 bytes gives "boot=512" and then four lines with 0.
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

// The source stays unchanged. The collection takes ownership of the copy, and the returned pointer
// is valid only as long as the collection keeps it.
TFirmwarePackage* UnitCopy(TFirmwarePackageCollection& packages, const TFirmwarePackage& source,
    const QByteArray& sizes, const QByteArray& sizesFinalName)
{
    auto copy = std::make_unique<TFirmwarePackage>();
    copy->Info = source.Info;
    // A sizes file of the release is left out because the copy gets its own below; otherwise it
    // would hold two.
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
    // Several actions can skip the same image for one host, which is still listed once.
    if (!image.SkipHosts.contains(host))
        image.SkipHosts.append(host);
}

// Both sides are normalised first, so two spellings with the same normal form count as equal.
bool SameAddress(const QByteArray& a, const QByteArray& b) { return NormaliseIPAddress(a) == NormaliseIPAddress(b); }

} // namespace firmware_plan
