/*
 * Turns action and progress codes into the texts and states an operator sees, and keeps the list
 * of packages to upload to a unit. The list refers to packages owned elsewhere, so they must
 * outlive it.
 */
#include "firmware/Upgrade_Action.h"

QByteArray UpgradeActionText(TUpgradeAction action)
{
    switch (action) {
    case uaUpgrade: return "Upgrade";
    case uaDoNothing: return "Do Nothing";
    case uaNoFirmware: return "No Firmware";
    }
    return {};
}

TUpgradeProgressText UpgradeProgressText(int status, int attempt, int percent, const QByteArray& detail)
{
    const QByteArray p = QByteArray::number(percent);
    auto failed = [](const QByteArray& reason) { return TUpgradeProgressText { "Failed: " + reason, 3 }; };
    switch (status) {
    case usDone: return { "Completed Successfully", 2 };
    case usInProgress:
        // The first attempt is not numbered; attempt 2 at 40 percent reads "Reprogramming...
        // (Attempt 2, 40%)".
        if (attempt == 1)
            return { "Reprogramming... (" + p + "%)", 1 };
        return { "Reprogramming... (Attempt " + QByteArray::number(attempt) + ", " + p + "%)", 1 };
    case usNoFirmwareFile: return failed("No firmware file found");
    case usEraseFailed: return failed("Erase failed");
    case usReprogramFailed: return failed(detail.isEmpty() ? QByteArray("reprogramming failed") : detail);
    case usRebooting: return { "Rebooting...", 1 };
    case usFilesLocked: return failed("Firmware files locked");
    case usNoReboot: return failed("Card did not reboot");
    }
    // An unknown code gives an empty text with the default state -1.
    return {};
}

// The percent counts only while the upload runs, and the error text only after a failure.
TUpgradeProgressText UploadProgressText(int percent, bool finished, bool succeeded, const QByteArray& errorText)
{
    if (!finished)
        return { QByteArray::number(percent) + "%", 1 };
    if (succeeded)
        return { "Completed Successfully", 2 };
    return { "Failed: " + errorText, 3 };
}

// Adds without looking for duplicates; to list a package once, ask ContainsPackage first.
TFirmwareFileItem* TFirmwareFileCollection::AddPackage(TFirmwarePackage* package)
{
    TFirmwareFileItem* item = Add();
    item->Package = package;
    return item;
}

bool TFirmwareFileCollection::ContainsPackage(const TFirmwarePackage* package) const
{
    // Compares pointers, so a unit's copy of a package is not the same as its source.
    for (const auto& item : *this)
        if (item->Package == package)
            return true;
    return false;
}

QList<const TFirmwarePackage*> TFirmwareFileCollection::Packages() const
{
    QList<const TFirmwarePackage*> packages;
    for (const auto& item : *this)
        if (item->Package)
            packages.append(item->Package);
    return packages;
}
