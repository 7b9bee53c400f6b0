#pragma once
// The batch firmware update's plan: for every unit of the batch and every
// card slot of it, which package of the loaded release fits, under which
// names its images go onto the unit, whether it is newer than what runs
// there, and what to recommend. Headless; the batch window runs it in the
// main thread when it enters its action summary and its processing pages.
#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Action.h"

#include <QByteArray>
#include <QString>

class TAbstractQelUnit;
class TUpgradeUnitCollection;

class TUpgradePlanner {
public:
    // The fallback ISDN protocol of the Cassedo units ([CassedoIsdnOptions]
    // Protocols, read at program start); "European" selects the S interface.
    QString FallbackIsdnProtocol;

    // Empties every item's files and actions, then plans slots 1 to 9 of
    // every unit item in batch order (and the tenth action of a QX40
    // Pellaro) against Packages. False with Error when the planning had to
    // stop (the plan stays as far as it got).
    bool PlanActions(TUpgradeUnitCollection& units, TFirmwarePackageCollection& packages, QByteArray* error = nullptr);
    // Plans one slot of a unit.
    bool PrepareCardAction(TAbstractQelUnit& unit, int slot, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, QByteArray* error = nullptr);
    // On entering the processing page: every item's Files from the actions
    // set to upgrade, and the QX40 controller step.
    void BuildFileLists(TUpgradeUnitCollection& units);
};
