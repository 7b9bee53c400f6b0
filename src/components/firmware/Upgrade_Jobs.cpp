#include "firmware/Upgrade_Jobs.h"

#include "firmware/Firmware_Ftp_Threads.h"

#include <QPointer>

void TUpgradeJob::Finish(bool succeeded, const QByteArray& errorText)
{
    if (m_ended)
        return;
    m_ended = true;
    m_succeeded = succeeded;
    m_errorText = errorText;
    emit Done(this);
    deleteLater();
}

namespace {

// One FTP worker behind the job: its progress and end become the job's.
// The worker frees itself after its end; the job forgets it then.
class TFtpWorkerJob : public TUpgradeJob {
public:
    explicit TFtpWorkerJob(TFirmwareFtpThread* worker) : m_worker(worker)
    {
        connect(worker, &TFirmwareFtpThread::Done, this, [this](TFirmwareFtpThread* w) {
            m_worker = nullptr;
            Finish(w->Succeeded(), w->ErrorText());
        });
    }
    ~TFtpWorkerJob() override
    {
        // Freed before its worker ended (the program ends): the worker
        // reports to nobody and stops as soon as it can.
        if (m_worker)
            m_worker->Detach();
    }
    void Terminate() override
    {
        if (m_worker)
            m_worker->Terminate();
    }
    void Start(const std::function<void(TFtpOptions&)>& adjust)
    {
        if (adjust)
            adjust(m_worker->Options());
        m_worker->Start();
    }

private:
    QPointer<TFirmwareFtpThread> m_worker;
};

} // namespace

TUpgradeJob* TFtpUpgradeJobs::StartUpload(const QList<const TFirmwarePackage*>& packages, const QByteArray& host,
    int delay)
{
    auto* worker = new TFirmwareUploadThread(packages, host);
    worker->Delay = delay;
    auto* job = new TFtpWorkerJob(worker);
    QObject::connect(worker, &TFirmwareUploadThread::Progress, job,
        [job](TFirmwareUploadThread*, int percent) { emit job->Progress(percent); });
    job->Start(Adjust);
    return job;
}

TUpgradeJob* TFtpUpgradeJobs::StartRename(const QByteArray& host, const QList<QByteArray>& renames)
{
    auto* worker = new TFirmwareRenameThread(host);
    worker->Renames = renames;
    auto* job = new TFtpWorkerJob(worker);
    job->Start(Adjust);
    return job;
}

TFtpUpgradeJobs& FtpUpgradeJobs()
{
    static TFtpUpgradeJobs jobs;
    return jobs;
}
