/*
 * Sends edited address-book entries one after another, pumping the unit between them while a
 * progress bar moves on.
 */
#include "base/Unit_Upload_Progress.h"

#include "base/Abstract_Qel_Unit.h"

bool UnitUploadSteps(TAbstractQelUnit& unit, TUnitUploadProgressScope& progress, int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (progress)
            progress->Advance(1);
        // A failed pump ends the wait at once, and the unit is not used again here.
        if (!unit.Pump(10))
            return false;
    }
    return true;
}

bool RunUnitAddressBookUpload(TAbstractQelUnit& unit, const TUnitAddressBookUpload& upload)
{
    TUnitUploadProgressScope progress(upload.Maximum);
    for (int entry = 0; entry < upload.Entries; ++entry) {
        if (progress)
            progress->SetOperationText("Uploading SIP user \"" + QByteArray::number(entry) + "\"..");
        const bool sent = upload.SendIfEdited(entry);
        if ((sent || upload.EveryEntryWaits) && !UnitUploadSteps(unit, progress, upload.StepsPerEntry))
            return false;
        // Looked at after the waits, so the entry just sent has had its time.
        if (progress && progress->Cancelled())
            return upload.AfterCancel();
    }
    return true;
}
