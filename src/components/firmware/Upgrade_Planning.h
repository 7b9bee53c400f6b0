#pragma once
// The batch firmware update's plan: for every unit of the batch and every
// card slot of it, which package of the loaded release fits, under which
// names its images go onto the unit, whether it is newer than what runs
// there, and what to recommend. Headless; the batch window runs it in the
// main thread when it enters its action summary and its processing pages.
//
// Outcomes of a slot (Upgrade_Action.h):
//   offer    the package is newer          Upgrade / Upgrade / Upgrade
//   hold     not newer, or the same        Do Nothing / Do Nothing / Do Nothing
//   none     no package fits               No Firmware / No Firmware / No Firmware
//   blocked  an update must not be forced  Do Nothing / Do Nothing / No Firmware
// (recommended action / user action / force rule).
//
// Kova cards are matched by the package's sub-type, whole units by its unit
// type. Names on the unit are "\"-separated paths; every name planned for
// an image that goes to a unit must be plain (TFirmwarePackage::
// IsPlainImageName, a leading "\" aside), else the slot is blocked with the
// reason and nothing of it is uploaded.
//
// The units that are told the sizes of their new files (a Kova controller
// with slot-9 feature 53, the Dunmore Lite, Cassedo/Tallisar and
// Pellaro/Mivane units) get their own copy of the chosen package: the same
// description and image bytes (shared, not copied), the names and skip
// lists the planning gave, and a "sizes.ini" image worked out for that
// unit. The copies belong to the package collection the plan was made
// against (TFirmwarePackageCollection::UnitCopies), so they live as long
// as the release the actions point into, and a new plan drops them.
#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Action.h"

#include <QByteArray>
#include <QString>

class TAbstractQelUnit;
class TUpgradeUnitCollection;

class TUpgradePlanner {
public:
    // Takes the fallback ISDN protocol from the program's settings.
    TUpgradePlanner();

    // The fallback ISDN protocol of the Cassedo units ([CassedoIsdnOptions]
    // Protocols, read at program start); "European" selects the S interface.
    QString FallbackIsdnProtocol;

    // The card-version text of a slot whose installed (or offered) version
    // cannot be read.
    static constexpr const char* CardVersionNotRecognised =
        "Card version not recognised. This card cannot be automatically identified for upgrade. "
        "It may be an old revision, or may be running custom code.";

    // Empties every item's files and actions and the skip lists of the
    // release, drops the unit copies of an earlier plan, then plans slots
    // 1 to 9 of every unit item in batch order (and the tenth action of a
    // QX40 Pellaro) against Packages. A slot that cannot be planned is
    // blocked with the reason and the rest is planned; false with Error
    // only when the batch itself cannot be planned.
    bool PlanActions(TUpgradeUnitCollection& units, TFirmwarePackageCollection& packages, QByteArray* error = nullptr);
    // Plans one slot of a unit (the action as Upgrade_Action.h makes it).
    bool PrepareCardAction(TAbstractQelUnit& unit, int slot, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, QByteArray* error = nullptr);
    // Plans the tenth action of a QX40 Pellaro: the enhanced control
    // interface's files, uploaded only.
    void PrepareQX40Action(TAbstractQelUnit& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages);
    // On entering the processing page: every item's Files from the actions
    // set to upgrade; then a QX40 whose enhanced control interface files go
    // up has its controller action set to upgrade, so that the unit
    // reboots after the upload.
    void BuildFileLists(TUpgradeUnitCollection& units);
};
