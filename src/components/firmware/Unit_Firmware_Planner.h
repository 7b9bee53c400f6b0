#pragma once
// What the firmware subsystem asks a unit family. The batch firmware plan
// (Upgrade_Planning.h), the upgrade engine (Upgrade_Unit_Item.h), the batch
// rows (Batch_Firmware_Rows.h) and the older units' one-package upgrade
// (Package_Firmware_Upload.h) never look at a unit's model or class: they
// ask the planner registered for its model. Each family implements one in
// its own folder and names it in its descriptor (families/Unit_Family.h);
// a model without one plans nothing and answers every question with "no".
//
// The shared steps of a plan (outcomes, unit copies of a package with their
// sizes file, skip lists) are in namespace firmware_plan below, so that a
// family's planner writes only what is its own.
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QString>

class TAbstractQelUnit;
class TFirmwareImageItem;
class TFirmwarePackage;
class TFirmwarePackageCollection;
class TUpgradeActionItem;

// What every plan of a batch shares.
struct TFirmwarePlanContext {
    // The fallback ISDN protocol ([CassedoIsdnOptions] Protocols): for a
    // unit that cannot say which ISDN interface it has.
    QString FallbackIsdnProtocol;
};

class IUnitFirmwarePlanner {
public:
    virtual ~IUnitFirmwarePlanner() = default;

    // ---- The batch plan ----
    // The card kind of a slot's card status record (0, the default: the
    // unit's own controller).
    virtual quint8 SlotKind(const TAbstractQelUnit& unit, int slot) const;
    // Plans a present slot of the kind SlotKind gave (Upgrade_Planning.h
    // names the outcomes); leaving the action untouched plans nothing.
    virtual void PlanSlot(TAbstractQelUnit& unit, int slot, quint8 kind, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, const TFirmwarePlanContext& context) const;
    // The card name of a further interface of the unit with files of its
    // own (empty: none): a tenth action follows the controller's, planned
    // by PlanInterfaceAction.
    virtual QByteArray InterfaceCardName(const TAbstractQelUnit& unit) const;
    virtual void PlanInterfaceAction(TAbstractQelUnit& unit, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages) const;

    // The model's plan may fall back on the program's ISDN protocol
    // (TFirmwarePlanContext): the batch offers to set it.
    virtual bool UsesFallbackIsdnProtocol(TQelUnitType type) const;

    // ---- The engine ----
    // The unit's cards reprogram themselves from their images on the unit.
    virtual bool ReprogramsCards(const TAbstractQelUnit& unit) const;
    // Asks the card of a slot to reprogram itself (ReprogramsCards only).
    virtual void ReprogramCard(TAbstractQelUnit& unit, int slot) const;
    // The engine gave up on the card of a slot: the unit stops following it.
    virtual void AbandonCard(TAbstractQelUnit& unit, int slot) const;
    // The model takes the long reboot watchdog after its controller upgrade.
    virtual bool SlowReboot(TQelUnitType type) const;
    // The model installs its image itself (through its IUnitUpgradeSteps).
    virtual bool InstallsOwnFirmware() const;

    // ---- The batch rows ----
    // The unit must be in stand-by for an upgrade and is not.
    virtual bool NotInStandby(TAbstractQelUnit& unit) const;
    // The unit carries an active stream.
    virtual bool StreamActive(TAbstractQelUnit& unit) const;

    // ---- The one-package upgrade of an older unit ----
    // The package unit type that suits the model; empty: the model has no
    // one-package upgrade.
    virtual QByteArray PackageUnitType(TQelUnitType type) const;
    // The message when a package of another unit type is given to the model.
    virtual QByteArray WrongPackageText(TQelUnitType type) const;
    // The unit is one of the family's objects (the checks below can read it).
    virtual bool OwnsUnit(const TAbstractQelUnit& unit) const;
    // The unit still waits for its status: no upgrade yet.
    virtual bool WaitingForStatus(const TAbstractQelUnit& unit) const;
    // The package sub-type the unit asks for (empty: any).
    virtual QByteArray PackageSubType(const TAbstractQelUnit& unit) const;
    // Why the package does not suit this very unit (empty: it does).
    virtual QByteArray PackageRefusal(const TAbstractQelUnit& unit, const TFirmwarePackage& package) const;
    // The model leaves this image of the package on the release.
    virtual bool SkipsPackageImage(TQelUnitType type, const QByteArray& fileName) const;
    // The unit's firmware version as the comparison takes it (empty when
    // the unit has not told it yet).
    virtual QByteArray FirmwareVersion(const TAbstractQelUnit& unit) const;
};

// The planner of each model, set at start-up by the family registration;
// null takes the planner back out.
void SetUnitFirmwarePlanner(TQelUnitType type, const IUnitFirmwarePlanner* planner);
// The planner of a model; one that plans nothing when none is set.
const IUnitFirmwarePlanner& UnitFirmwarePlanner(int type);

// ---- Shared steps of a plan ----
namespace firmware_plan {

using TVersionTest = bool (*)(const QByteArray& installed, const QByteArray& offered);

// The controller's slot (the unit itself).
inline constexpr int ControllerSlot = 9;
inline constexpr const char* SizesFileName = "sizes.ini";
inline constexpr const char* SizesUploadName = "Control\\sizes.ini";
inline constexpr const char* SizesHeader = "[Ftp File Sizes]\r\n";
inline constexpr const char* EnhancedInterfaceOnly = "Unable to upgrade unit through audio / control interface. "
                                                     "This unit must be upgraded through the enhanced control interface.";

enum class TOutcome { Offer, Hold, None, Blocked };

void SetOutcome(TUpgradeActionItem& action, TOutcome outcome, const QByteArray& message);
// A slot that cannot be planned: nothing of it goes to the unit.
void Block(TUpgradeActionItem& action, const QByteArray& message);
// Offer when the package is newer, else hold; the same version holds with
// its own text.
void Compare(TUpgradeActionItem& action, TVersionTest newer, TVersionTest same, const QByteArray& downgradeText,
    const QByteArray& sameText);

QByteArray Upper(const QByteArray& text);
bool Named(const TFirmwareImageItem& image, const char* name);
bool IsSizesFile(const TFirmwareImageItem& image);
// The images the units install themselves from the control folder.
bool IsControlFile(const TFirmwareImageItem& image);
bool IsIsdnImage(const TFirmwareImageItem& image);
void AddSizesLine(QByteArray& text, const QByteArray& key, qint64 size);
// The five lines the codec units read: the sizes of the boot, image,
// programmable-logic, signal-processor and ISDN images (0 for a missing one).
QByteArray UnitSizesText(const TFirmwarePackage& package, const char* isdnImage);
// The unit's own copy of Source (see the head of Upgrade_Planning.h),
// without any sizes file of the release, ending with one holding Sizes.
TFirmwarePackage* UnitCopy(TFirmwarePackageCollection& packages, const TFirmwarePackage& source,
    const QByteArray& sizes, const QByteArray& sizesFinalName);
// The image stays on the release for that host.
void Skip(TFirmwareImageItem& image, const QByteArray& host);
bool SameAddress(const QByteArray& a, const QByteArray& b);

} // namespace firmware_plan
