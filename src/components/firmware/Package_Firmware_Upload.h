#pragma once
// The firmware upgrade of one unit of the older families (a Zenthar unit or
// a Tallisar, Cassedo, Pellaro or Mivane codec) from one firmware package,
// without the dialog that asks for it: the checks that the package suits
// the unit, the downgrade question, and the upload of the package's images
// with a size list over the unit's FTP login, then the reboot.
//
// A failed transfer ends the upgrade there: the unit is neither told the
// sizes nor rebooted, and keeps running its firmware.
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

class TAbstractQelUnit;
class TFirmwarePackage;
class TFirmwarePackageCollection;

namespace package_upload {

inline constexpr const char* WaitingForStatusText
    = "You cannot Update Firmware on a Unit while the system is waiting for its status";
inline constexpr const char* NoFilesText = "There are no files in the Firmware package";
inline constexpr const char* DowngradeText = "Warning: A newer version of the firmware exists on the Unit. Updating "
                                             "with the selected version will perform a downgrade.";
inline constexpr const char* SameVersionText = "Warning: This version of the firmware is already present on the Unit.";
inline constexpr const char* ProceedQuestion = "Do you still want to preform Firmware Upload?";
inline constexpr const char* EmulatedText = "Firmware update cannot be perorfmed on an emulated unit";
inline constexpr const char* RebootingText = "Rebooting the Unit...";
inline constexpr const char* DigitalZentharText
    = "This Firmware package is not intended for a Digital Zenthar unit and cannot be used";
inline constexpr const char* AnalogueZentharText
    = "This Firmware package is not intended for an Analogue Zenthar unit and cannot be used";

// The models the upgrade serves.
bool IsOlderUnitType(TQelUnitType type);
// The package unit type that suits a model ("ZENTHAR", "CASSEDO/TALLISAR",
// "PELLARO"), empty for the others, and the message of a mismatch.
QByteArray PackageUnitTypeOf(TQelUnitType type);
QByteArray WrongUnitTypeText(TQelUnitType type);

// [ConfigOptions] FolderFirmwareDialog is 1: the older units' "Update..."
// opens the firmware upgrade dialog instead of the batch firmware update.
bool FolderFirmwareDialogChosen();

// The first package of a release that suits the unit: its unit type, and
// for a Zenthar unit whose audio record is there its sub-type; -1 for none.
int SuitablePackage(const TAbstractQelUnit& unit, TQelUnitType type, const TFirmwarePackageCollection& packages);

// Text up to, not including, its first "M" or "m"; all of it without one.
QByteArray StripVersionSuffix(const QByteArray& text);
// The unit's firmware version as the comparison takes it (empty when the
// unit has not told it yet).
QByteArray UnitFirmwareVersion(const TAbstractQelUnit& unit);

// One image to send: where it goes on the unit (folder-entering path), its
// sizes.ini key (empty for none) and its bytes.
struct TImageUpload {
    QByteArray FileName;   // as written in the package
    QByteArray RemotePath; // for TFtpClient
    QByteArray Key;
    QByteArray Data;
};

// What the checks found.
struct TUpgradePlan {
    enum TOutcome {
        Refused, // Message shown; the dialog closes unless KeepOpen
        Ready,   // ask Question when it is not empty, then refuse an emulated unit
    };
    TOutcome Outcome = Refused;
    QByteArray Message;
    bool Warning = false;  // Message is a warning (else an error)
    bool KeepOpen = false; // the dialog stays open after Message
    QByteArray Question; // warning + CR LF + "Do you still want to preform Firmware Upload?"
    bool Emulated = false;
    QList<TImageUpload> Images; // in package order
    qint64 TotalBytes = 0;
    int FileCount() const { return int(Images.size()); }
};

// The checks of the upgrade, in order: waiting status (codec models), the
// package's unit type, the Zenthar sub-type (when the audio record is
// there), the images to send (a Tallisar skips "ISDN.S"; an image name that
// cannot become a path on the unit refuses the package), the version.
TUpgradePlan PlanUpgrade(const TAbstractQelUnit& unit, TQelUnitType type, const TFirmwarePackage& package);

// The five sizes of sizes.ini in their order (boot, image, xil, dsp, isdn),
// each the size of that image in Images, 0 without one.
QList<QPair<QByteArray, qint64>> SizesOf(const QList<TImageUpload>& images);

// Progress of an upload: the image number (1-based), the count, and the
// bytes sent of all images so far.
using TUploadProgress = std::function<void(int fileIndex, int fileCount, qint64 doneBytes)>;

// Sends the images in order, then writes the data folder's sizes.ini and
// sends it as "Control\sizes.ini". False with Error (and a console line)
// when refused (another transfer of the unit runs) or a transfer failed:
// nothing further is sent and nothing rebooted.
bool UploadImages(TAbstractQelUnit& unit, const TUpgradePlan& plan, const TUploadProgress& progress,
    QByteArray* error);

} // namespace package_upload
