#pragma once
// What the Ombrell upgrade tests share: status payloads with the upgrade
// bytes and the firmware text, packages of named images, uploads that end
// at once, and the engine's reports as plain rows.
#include "Unit_Test_Support.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "ombrell/Ombrell_Alarms.h"

#include <QTimer>
#include <memory>
#include <ostream>

// A 142-byte status record: upgrade running, step, steps and the firmware text.
inline QByteArray OmbrellStatusPayload(quint8 running, quint8 step, quint8 steps, const QByteArray& firmware)
{
    QByteArray p(Ombrell::StatusRecordSize, '\0');
    p[Ombrell::StatusUpgradeRunning] = char(running);
    p[Ombrell::StatusUpgradeStep] = char(step);
    p[Ombrell::StatusUpgradeSteps] = char(steps);
    p.replace(Ombrell::StatusFirmware, int(qMin<qsizetype>(firmware.size(), Ombrell::StatusFirmwareSize)),
        firmware.left(Ombrell::StatusFirmwareSize));
    return p;
}

// A package whose images carry these names as file, upload and final names.
inline std::unique_ptr<TFirmwarePackage> ImagePackage(const QList<QByteArray>& names,
    const QByteArray& data = "image bytes")
{
    auto package = std::make_unique<TFirmwarePackage>();
    for (const QByteArray& name : names) {
        TFirmwareImageItem* image = package->Images.Add();
        image->FileName = image->UploadName = image->FinalName = name;
        image->Data = data;
    }
    return package;
}

// Uploads and renames that succeed as soon as the event loop runs.
class TEndingJobs : public IUpgradeJobs {
public:
    class TJob : public TUpgradeJob {
    public:
        void Terminate() override { }
        void EndSoon()
        {
            QTimer::singleShot(0, this, [this] { Finish(true, {}); });
        }
    };
    TUpgradeJob* StartUpload(const QList<const TFirmwarePackage*>&, const QByteArray&, int delay) override
    {
        Delay = delay;
        ++Uploads;
        return Start();
    }
    TUpgradeJob* StartRename(const QByteArray&, const QList<QByteArray>&) override { return Start(); }
    int Uploads = 0;
    int Delay = -1;

private:
    TUpgradeJob* Start()
    {
        auto* job = new TJob;
        job->EndSoon();
        return job;
    }
};

// One OnActionProgress report.
struct TReport {
    int Slot, Status, Attempt, Percent;
    bool operator==(const TReport&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const TReport& r)
{
    return out << "(" << r.Slot << ", " << r.Status << ", " << r.Attempt << ", " << r.Percent << ")";
}
