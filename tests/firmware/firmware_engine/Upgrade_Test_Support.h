#pragma once
// Helpers of the upgrade engine tests: jobs the test ends itself, a record
// of an item's reports as the operator reads them, and packages made in
// the test.
#include "firmware/Upgrade_Unit_Item.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <memory>
#include <utility>

// A job that ends when the test says.
class TScriptedJob : public TUpgradeJob {
    Q_OBJECT
public:
    void Terminate() override { Terminated = true; }
    void End(bool succeeded, const QByteArray& error = {}) { Finish(succeeded, error); }
    void Report(int percent) { emit Progress(percent); }

    bool Upload = false;
    QByteArray Host;
    int Delay = -1;
    QList<const TFirmwarePackage*> Packages;
    QList<QByteArray> Renames;
    bool Terminated = false;
};

class TScriptedJobs : public IUpgradeJobs {
public:
    TUpgradeJob* StartUpload(const QList<const TFirmwarePackage*>& packages, const QByteArray& host,
        int delay) override;
    TUpgradeJob* StartRename(const QByteArray& host, const QList<QByteArray>& renames) override;
    // The last job started; null when it has ended and gone.
    TScriptedJob* Last() const { return Started.isEmpty() ? nullptr : Started.last().data(); }
    // Ends the last job (it must be running).
    void EndLast(bool succeeded = true, const QByteArray& error = {});
    // Ends every job still running, as failed.
    void EndAll();
    QList<QPointer<TScriptedJob>> Started;
    QList<QList<QByteArray>> RenameLists;
};

// The item's reports, each as the operator reads it: "slot: text" for the
// actions ("0: Completed Successfully" when the item has finished) and
// "upload: text" for the upload.
class TProgressRecord {
public:
    void Attach(TUpgradeUnitItem& item);
    QList<QByteArray> Lines;
    // The reports as (slot, status, attempt, percent).
    struct TReport {
        int Slot, Status, Attempt, Percent;
    };
    QList<TReport> Reports;
    bool Has(const QByteArray& line) const { return Lines.contains(line); }
};

// A package of images (upload name, final name, bytes).
std::unique_ptr<TFirmwarePackage> MakePackage(
    const QList<std::pair<QByteArray, QByteArray>>& names, const QByteArray& data = "image bytes");
