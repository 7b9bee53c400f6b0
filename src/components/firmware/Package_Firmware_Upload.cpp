// The older units' firmware upgrade from a package: checks, upload, sizes.
#include "firmware/Package_Firmware_Upload.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Folder_Firmware_Upload.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "ftp/Ftp_Client.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QFile>

namespace package_upload {

namespace {

// The images the unit knows by name (any letter case): their folder on the
// unit and sizes.ini key.
const TFolderFirmwareUpload::TFileKind* KnownImage(const QByteArray& fileName)
{
    // The whole name is compared, folders included, and letter case is ignored: "rom.bin" matches
    // an entry "ROM.BIN", while "X\ROM.BIN" does not.
    for (const TFolderFirmwareUpload::TFileKind& known : TFolderFirmwareUpload::UnitFirmwareFiles)
        if (fileName.compare(known.LocalName, Qt::CaseInsensitive) == 0)
            return &known;
    return nullptr;
}

// A "\"-separated image name as a path the FTP client enters folder by
// folder, below Folder.
QByteArray RemotePathOf(const QByteArray& folder, const QByteArray& fileName)
{
    QByteArray path = folder;
    // Empty parts are dropped, so leading or doubled separators add no folder: folder "A" with
    // "\B\\C.BIN" gives "A/B/C.BIN", and an empty folder gives "B/C.BIN".
    for (const QByteArray& part : fileName.split('\\')) {
        if (part.isEmpty())
            continue;
        path = path.isEmpty() ? part : path + "/" + part;
    }
    return path;
}

} // namespace

// A model without a registered planner gets the empty default type and so counts as not older.
bool IsOlderUnitType(TQelUnitType type)
{
    return !PackageUnitTypeOf(type).isEmpty();
}

// Callers compare the result with the package's type in upper case, so a planner must return it in
// upper case to match at all.
QByteArray PackageUnitTypeOf(TQelUnitType type)
{
    return UnitFirmwarePlanner(type).PackageUnitType(type);
}

QByteArray WrongUnitTypeText(TQelUnitType type)
{
    return UnitFirmwarePlanner(type).WrongPackageText(type);
}

// Spaces around the value are ignored; any other text, such as "true", leaves the choice off.
bool FolderFirmwareDialogChosen()
{
    return ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("FolderFirmwareDialog")).trimmed()
        == QLatin1String("1");
}

int SuitablePackage(const TAbstractQelUnit& unit, TQelUnitType type, const TFirmwarePackageCollection& packages)
{
    const QByteArray unitType = PackageUnitTypeOf(type);
    // Without this exit an empty type would match a package that names no unit type.
    if (unitType.isEmpty())
        return -1;
    const QByteArray subType = UnitFirmwarePlanner(type).PackageSubType(unit);
    for (int i = 0; i < packages.Count(); ++i) {
        const TFirmwarePackage* package = packages.GetPackage(i);
        if (!package || package->Info.UnitType.toUpper() != unitType)
            continue;
        // An empty wanted sub-type accepts any package of the right unit type, so the lowest index
        // wins.
        if (!subType.isEmpty() && package->Info.SubType.toUpper() != subType)
            continue;
        return i;
    }
    return -1;
}

// For example "12.4m3" gives "12.4", and "M12" gives an empty text.
QByteArray StripVersionSuffix(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == 'M' || text[i] == 'm')
            return text.left(i);
    return text;
}

// The planner is chosen by the unit's own model, not by a type the caller holds.
QByteArray UnitFirmwareVersion(const TAbstractQelUnit& unit)
{
    return UnitFirmwarePlanner(unit.QelUnitType()).FirmwareVersion(unit);
}

// Each check either returns a refusal at once or lets the next one run. The plan turns Ready only
// at the end; nothing is sent here, and UploadImages takes the result.
TUpgradePlan PlanUpgrade(const TAbstractQelUnit& unit, TQelUnitType type, const TFirmwarePackage& package)
{
    TUpgradePlan plan;
    enum TRefusal { Error, Warning, WarningKeepOpen };
    // A refusal can come in the middle of the image loop, so the images and bytes collected so far
    // are cleared and a refused plan carries no files.
    auto refuse = [&](TRefusal kind, const QByteArray& text) {
        plan.Outcome = TUpgradePlan::Refused;
        plan.Message = text;
        plan.Warning = kind != Error;
        plan.KeepOpen = kind == WarningKeepOpen;
        plan.Images.clear();
        plan.TotalBytes = 0;
        return plan;
    };
    const IUnitFirmwarePlanner& planner = UnitFirmwarePlanner(type);
    if (planner.WaitingForStatus(unit))
        return refuse(WarningKeepOpen, WaitingForStatusText);
    // The model test comes first because an empty package type would otherwise equal the empty
    // type of a model without this upgrade.
    if (!IsOlderUnitType(type) || !planner.OwnsUnit(unit) || package.Info.UnitType.toUpper() != PackageUnitTypeOf(type))
        return refuse(Error, WrongUnitTypeText(type));
    const QByteArray refusal = planner.PackageRefusal(unit, package);
    if (!refusal.isEmpty())
        return refuse(Error, refusal);
    for (const auto& image : package.Images) {
        if (planner.SkipsPackageImage(type, image->FileName))
            continue;
        // The name becomes folders and a file on the unit.
        if (!TFirmwarePackage::IsPlainImageName(image->FileName))
            return refuse(Error,
                "The Firmware package holds the image name \"" + image->FileName.left(80)
                    + "\", which cannot be used on the unit");
        // An image the unit does not know by name goes by its own path without a folder in front,
        // and its empty key keeps it out of the size list.
        const TFolderFirmwareUpload::TFileKind* known = KnownImage(image->FileName);
        plan.Images.append({ image->FileName, RemotePathOf(known ? known->RemoteFolder : "", image->FileName),
            known ? QByteArray(known->Key) : QByteArray(), image->Data });
        plan.TotalBytes += image->Data.size();
    }
    // Reached for a package without images and also when the planner skipped each of them.
    if (plan.Images.isEmpty())
        return refuse(Warning, NoFilesText);
    // A package without a version has nothing to compare, so it raises no question.
    if (!package.Info.Version.isEmpty()) {
        const QByteArray current = UnitFirmwareVersion(unit);
        QByteArray warning;
        // Equality is tested first so that the same version gets its own text instead of the
        // downgrade warning.
        if (IsSameVersionNumber(current, package.Info.Version))
            warning = SameVersionText;
        else if (!IsNewerVersionNumber(current, package.Info.Version))
            warning = DowngradeText;
        if (!warning.isEmpty())
            plan.Question = warning + "\r\n" + ProceedQuestion;
    }
    // An emulated unit still gets a Ready plan, so the caller can ask the question first;
    // UploadImages refuses it.
    plan.Emulated = unit.IsEmulated();
    plan.Outcome = TUpgradePlan::Ready;
    return plan;
}

QList<QPair<QByteArray, qint64>> SizesOf(const QList<TImageUpload>& images)
{
    QList<QPair<QByteArray, qint64>> sizes;
    for (const TFolderFirmwareUpload::TFileKind& kind : TFolderFirmwareUpload::UnitFirmwareFiles) {
        qint64 size = 0;
        // The loop runs on after a match: with two images of one key, 100 and then 200 bytes, 200
        // is listed, the size of the one sent later.
        for (const TImageUpload& image : images)
            if (image.Key == kind.Key)
                size = image.Data.size();
        sizes.append({ kind.Key, size });
    }
    return sizes;
}

bool UploadImages(TAbstractQelUnit& unit, const TUpgradePlan& plan, const TUploadProgress& progress,
    QByteArray* error)
{
    // Logs the reason, hands it to the caller when error is not null, and returns false so that
    // each failing step can return it directly.
    auto fail = [&](const QByteArray& why) {
        Console().AddError("Firmware upgrade of " + unit.IPAddress() + " failed: " + why
            + "; the unit is not rebooted");
        if (error)
            *error = why;
        return false;
    };
    // Ready alone is not enough, since PlanUpgrade marks an emulated unit without refusing it.
    if (plan.Outcome != TUpgradePlan::Ready || plan.Emulated || plan.Images.isEmpty())
        return fail("the upgrade was not ready");
    if (unit.IsFtpTransferActive())
        return fail("another FTP transfer of this unit is running");
    // The unit stays while the transfer's waits run.
    platform::TOwnerHold hold(&unit);
    const QString sizesPath = TFolderFirmwareUpload::SizesIniPath();
    // The old list goes before the connection is made; a new one is written only after the images
    // have been sent.
    if (QFile::exists(sizesPath))
        QFile::remove(sizesPath);
    TFtpClient client(UnitFtpOptions(unit.IPAddress()));
    int fileIndex = 0;
    qint64 doneBytes = 0;
    qint64 fileBytes = 0;
    // The client reports increments, which are summed for the current image. With images of 100
    // and 50 bytes, 20 bytes into the second the callback gets index 2 and 120 bytes.
    client.OnProgress = [&](qint64 bytes) {
        fileBytes += bytes;
        if (progress)
            progress(fileIndex, plan.FileCount(), doneBytes + fileBytes);
    };
    if (!client.Connect())
        return fail(client.LastError());
    for (const TImageUpload& image : plan.Images) {
        ++fileIndex;
        // The previous image is already counted in doneBytes, so its increments must not be added
        // again.
        fileBytes = 0;
        if (progress)
            progress(fileIndex, plan.FileCount(), doneBytes);
        if (!client.UploadBytes(image.Data, image.RemotePath))
            return fail(image.FileName + ": " + client.LastError());
        doneBytes += image.Data.size();
    }
    // The unit gets the list as written here, whatever another upload does
    // to the data folder's file meanwhile.
    const QByteArray sizesText = TFolderFirmwareUpload::SizesIniText(SizesOf(plan.Images));
    QByteArray why;
    if (!TFolderFirmwareUpload::WriteSizesIni(sizesText, &why))
        return fail(why);
    // The list goes last: a failed image returns earlier, so the unit is not given sizes for
    // images that did not arrive.
    if (!client.UploadBytes(sizesText,
            UnitFtpPath(TFolderFirmwareUpload::SizesIniFolder, TFolderFirmwareUpload::SizesIniName)))
        return fail(QByteArray(TFolderFirmwareUpload::SizesIniName) + ": " + client.LastError());
    Console().AddLine("Firmware package uploaded to " + unit.IPAddress());
    return true;
}

} // namespace package_upload
