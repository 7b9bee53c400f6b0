#pragma once
// The FTP work of a unit's upgrade as the engine (Upgrade_Unit_Item.h) sees
// it: an upload of the unit's packages and a list of renames, each a job
// that runs on its own and ends once, in the main thread, through Done.
// The program's jobs are the FTP workers of Firmware_Ftp_Threads.h
// (FtpUpgradeJobs); a test may give an item jobs it ends itself.
#include "ftp/Ftp_Client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

class TFirmwarePackage;

class TUpgradeJob : public QObject {
    Q_OBJECT
public:
    // Tells the job to end as soon as it can; it still ends through Done.
    virtual void Terminate() = 0;

    bool Ended() const { return m_ended; }
    // The outcome, valid from Done on.
    bool Succeeded() const { return m_succeeded; }
    const QByteArray& ErrorText() const { return m_errorText; }

signals:
    // An upload's progress in percent.
    void Progress(int percent);
    // Once, from the event loop, after the work has ended; the job frees
    // itself once the receivers have returned.
    void Done(TUpgradeJob* job);

protected:
    using QObject::QObject;
    // Records the outcome, tells Done and frees the job later; once only.
    void Finish(bool succeeded, const QByteArray& errorText);

private:
    bool m_ended = false;
    bool m_succeeded = false;
    QByteArray m_errorText;
};

class IUpgradeJobs {
public:
    virtual ~IUpgradeJobs() = default;
    // Starts the upload of the images of Packages that are for Host, after
    // Delay + 1 seconds (none when Delay is negative).
    virtual TUpgradeJob* StartUpload(const QList<const TFirmwarePackage*>& packages, const QByteArray& host,
        int delay) = 0;
    // Starts the renames "source=destination" on Host, in order (an empty
    // list succeeds without connecting).
    virtual TUpgradeJob* StartRename(const QByteArray& host, const QList<QByteArray>& renames) = 0;
};

// The FTP workers, with the unit FTP login and options of the program's
// settings; Adjust, when set, may change the options of each worker before
// it starts.
class TFtpUpgradeJobs : public IUpgradeJobs {
public:
    TUpgradeJob* StartUpload(const QList<const TFirmwarePackage*>& packages, const QByteArray& host,
        int delay) override;
    TUpgradeJob* StartRename(const QByteArray& host, const QList<QByteArray>& renames) override;

    std::function<void(TFtpOptions&)> Adjust;
};

// The program's jobs.
TFtpUpgradeJobs& FtpUpgradeJobs();
