#include "Upgrade_Test_Support.h"

TUpgradeJob* TScriptedJobs::StartUpload(const QList<const TFirmwarePackage*>& packages, const QByteArray& host,
    int delay)
{
    auto* job = new TScriptedJob;
    job->Upload = true;
    job->Host = host;
    job->Delay = delay;
    job->Packages = packages;
    Started.append(job);
    return job;
}

TUpgradeJob* TScriptedJobs::StartRename(const QByteArray& host, const QList<QByteArray>& renames)
{
    auto* job = new TScriptedJob;
    job->Host = host;
    job->Renames = renames;
    Started.append(job);
    RenameLists.append(renames);
    return job;
}

void TScriptedJobs::EndLast(bool succeeded, const QByteArray& error)
{
    if (TScriptedJob* job = Last())
        job->End(succeeded, error);
}

void TScriptedJobs::EndAll()
{
    // Deleted and ended jobs are skipped, so no job is finished twice.
    for (const QPointer<TScriptedJob>& job : Started)
        if (job && !job->Ended())
            job->End(false, "ended by the test");
}

void TProgressRecord::Attach(TUpgradeUnitItem& item)
{
    // Both callbacks capture this record, which must therefore outlive the item's reports.
    item.OnUploadProgress = [this](TUpgradeUnitItem& i, int percent) {
        Lines.append("upload: " + UploadProgressText(percent, i.UploadFinished, i.Succeeded, i.ErrorText).Text);
    };
    item.OnActionProgress = [this](TUpgradeUnitItem& i, int slot, int status, int attempt, int percent) {
        Reports.append({ slot, status, attempt, percent });
        const TUpgradeActionItem* action = i.ActionOfSlot(slot);
        const QByteArray detail = action ? action->ErrorText : QByteArray();
        Lines.append(QByteArray::number(slot) + ": " + UpgradeProgressText(status, attempt, percent, detail).Text);
    };
}

std::unique_ptr<TFirmwarePackage> MakePackage(
    const QList<std::pair<QByteArray, QByteArray>>& names, const QByteArray& data)
{
    auto package = std::make_unique<TFirmwarePackage>();
    for (const auto& [upload, final] : names) {
        TFirmwareImageItem* image = package->Images.Add();
        // "Codec\Codec3.bin" gives "Codec3.bin"; without a backslash lastIndexOf gives -1, so
        // mid(0) keeps the whole name.
        image->FileName = upload.mid(upload.lastIndexOf('\\') + 1);
        image->UploadName = upload;
        image->FinalName = final;
        image->Data = data;
    }
    return package;
}
