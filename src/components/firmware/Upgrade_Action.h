#pragma once
// The per-slot actions of a unit's firmware upgrade and the progress codes
// the upgrade engine reports (Upgrade_Unit_Item.h).
#include "firmware/Firmware_Release.h"

#include <QByteArray>

// What will be done for a slot (the batch window's texts in UpgradeActionText).
enum TUpgradeAction { uaUpgrade = 0, uaDoNothing = 1, uaNoFirmware = 2 };

// "Upgrade", "Do Nothing", "No Firmware"; empty for any other value.
QByteArray UpgradeActionText(TUpgradeAction action);

// The progress codes of OnActionProgress.
enum TUpgradeStatus {
    usDone = 0,              // the card's final report; the reboot was seen; the unit finished (slot 0)
    usInProgress = 1,        // reprogramming (with attempt and percent)
    usNoFirmwareFile = 2,    // the card found no firmware file
    usEraseFailed = 3,       // the card could not erase
    usReprogramFailed = 4,   // the card failed, the request was refused, or the step could not run
    usRebooting = 5,         // the card or unit reboots
    usFilesLocked = 6,       // a rename on the unit failed
    usNoReboot = 7           // the card or unit did not come back
};

// A progress line as the operator reads it, and its state: 1 busy, 2 done,
// 3 failed; -1 for a code that is none of the above (the line keeps its
// text). Detail, when given, says why a step of the engine could not run
// (status 4): "Failed: " + Detail instead of the card's standard text.
struct TUpgradeProgressText {
    QByteArray Text;
    int State = -1;
};
TUpgradeProgressText UpgradeProgressText(int status, int attempt, int percent, const QByteArray& detail = {});
// The upload's line: Percent "%" while it runs, then "Completed Successfully"
// or "Failed: " and the error.
TUpgradeProgressText UploadProgressText(int percent, bool finished, bool succeeded, const QByteArray& errorText);

// One card slot of a unit's upgrade (action index i is slot i + 1; a tenth
// action may follow the controller's, slot 9).
class TUpgradeActionItem {
public:
    QByteArray CurrentVersion;
    QByteArray CardType;
    QByteArray NewVersion;
    TUpgradeAction ForceRule = uaNoFirmware;
    TUpgradeAction UserAction = uaNoFirmware;
    QByteArray Message = "No firmware found for this card type";
    TUpgradeAction RecommendedAction = uaNoFirmware;
    bool CardPresent = false;
    // The chosen package of the loaded release, not owned; null: none.
    TFirmwarePackage* Package = nullptr;
    bool Succeeded = false;
    bool Complete = false;
    bool RebootComplete = false;
    bool RebootOk = false;
    bool UploadOnly = false;
    // Why the action failed when the engine ended it itself (a step with
    // nothing to run, a rename the unit refused); empty otherwise.
    QByteArray ErrorText;

    // The engine's work list: an upgrade that is not only an upload.
    bool ToProcess() const { return UserAction == uaUpgrade && !UploadOnly; }
};
using TUpgradeActionCollection = TOwnedCollection<TUpgradeActionItem>;

// A package to upload to a unit, not owned (each package once per unit).
struct TFirmwareFileItem {
    TFirmwarePackage* Package = nullptr;
};

class TFirmwareFileCollection : public TOwnedCollection<TFirmwareFileItem> {
public:
    TFirmwareFileItem* AddPackage(TFirmwarePackage* package);
    // True when an item refers to that very package.
    bool ContainsPackage(const TFirmwarePackage* package) const;
    QList<const TFirmwarePackage*> Packages() const;
};
