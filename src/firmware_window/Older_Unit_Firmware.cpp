// Opens the older units' firmware dialog when the settings choose it.
#include "firmware_window/Firmware_Windows.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_View.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Package_Firmware_Upload.h"
#include "firmware_window/FirmwareUpgQvcQzn_Form.h"
#include "firmware_window/Release_Loading.h"
#include "ui/widgets/Modal_Loop.h"

#include <QWidget>

namespace {

// The unit's configuration window while it shows the unit (null otherwise).
QWidget* UnitWindowOf(TAbstractQelUnit& unit)
{
    // A cross-cast from the view interface; it gives null when there is no view or the view is not
    // a widget.
    return dynamic_cast<QWidget*>(unit.View());
}

} // namespace

bool OpenOlderUnitFirmwareDialog(TAbstractQelUnit& unit, const QString& releaseFile)
{
    using namespace package_upload;
    const TQelUnitType type = unit.QelUnitType();
    // Declined before the release file is read, so the caller can go on to the batch update at no
    // cost.
    if (!FolderFirmwareDialogChosen() || !IsOlderUnitType(type))
        return false;
    TFirmwareUpgQvcQzn_Form dialog;
    TSystemReleaseRead release;
    LoadSystemReleaseWithProgress(releaseFile, release, &unit);
    const int index = SuitablePackage(unit, type, release.Packages);
    if (index < 0) {
        // A release that could not be read also ends here when it yields no suitable package; its
        // own error is then appended.
        QByteArray text = "The system release \"" + releaseFile.toLocal8Bit()
            + "\" holds no firmware package for this unit.";
        if (!release.Ok())
            text += "\r\n" + release.Error;
        dialog.Box(QMessageBox::Warning, QString::fromLocal8Bit(text), QMessageBox::Ok);
        // True although nothing was opened: the operator has had the answer, so the batch window
        // must not follow.
        return true;
    }
    dialog.Package = std::move(release.Packages.GetItem(index)->Package);
    dialog.Unit = &unit;
    dialog.UnitWindow = UnitWindowOf(unit);
    dialog.ShowPackage();
    ExecModal(dialog);
    return true;
}
