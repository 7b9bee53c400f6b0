#pragma once
// The FTP workers of the firmware update: an upload of a unit's firmware
// images and the renames that put them into place. Each job runs on a
// worker thread of its own with a libcurl handle of its own (the event-loop
// client ftp/Ftp_Client.h serves the main thread), so many units are served
// at once while the windows stay responsive.
//
// A worker is made in the main thread, where it copies what it needs (the
// packages, whose image bytes are shared, not copied; the unit FTP login
// and options of the program's settings), is started once, reports
// progress through queued signals, and reports its end through Done, in the
// main thread, after the job has ended; then it frees itself. A receiver
// that goes away calls Detach: the worker then reports nothing more and
// ends as soon as it can.
//
// Sessions are plain FTP, as the units offer; the password is never logged.
#include "firmware/Firmware_Release.h"
#include "ftp/Ftp_Client.h"

#include <QByteArray>
#include <QList>
#include <QThread>
#include <QTimer>

#include <atomic>

class TFirmwareFtpThread : public QThread {
    Q_OBJECT
public:
    ~TFirmwareFtpThread() override;

    // The longest wait for the unit once connected (a reply, or the data
    // of a transfer); the connection itself has no time-out of its own
    // beyond the system's.
    static constexpr int TransferTimeoutMs = 30000;

    const QByteArray& Host() const { return m_host; }
    // The connection settings: the unit FTP login, passive mode and
    // bandwidth limit (bytes per second) of the program's settings when the
    // worker is made (UnitFtpOptions), with TransferTimeoutMs as TimeoutMs;
    // may be changed before Start.
    TFtpOptions& Options() { return m_options; }

    // Starts the job; once only.
    virtual void Start();
    // The job ends as soon as it can: a running command or transfer aborts
    // at its next progress step; an upload still in its delay ends without
    // connecting. Safe from any thread.
    void Terminate() { m_terminate = true; }
    bool TerminateRequested() const { return m_terminate; }
    // For a receiver that goes away: Progress and Done reach nobody any
    // more, and the job is told to terminate.
    void Detach();

    // The outcome, valid from Done on.
    bool Succeeded() const { return m_succeeded; }
    // What failed: the server's reply to the refused command, else the
    // command in hand and why it failed (a time-out, a lost connection).
    const QByteArray& ErrorText() const { return m_errorText; }

    // Workers made and not yet freed.
    static int LiveCount();
    // Tells every live worker to terminate and waits up to TimeoutMs for
    // their jobs to end (for the end of the program); true when all ended.
    static bool StopAll(int timeoutMs);

signals:
    // In the main thread, after the job has ended; the worker is freed
    // once the receivers have returned.
    void Done(TFirmwareFtpThread* worker);

protected:
    explicit TFirmwareFtpThread(const QByteArray& host);
    void run() override;
    // The job, on the worker thread; sets the outcome.
    virtual void Execute() = 0;
    void Fail(const QByteArray& error);
    // Ends the job from the main thread without running it (Done follows
    // from the event loop).
    void EndWithoutRunning(const QByteArray& error);

    QByteArray m_host;
    TFtpOptions m_options;
    std::atomic<bool> m_terminate { false };
    bool m_succeeded = true;
    QByteArray m_errorText;
    bool m_started = false;

private:
    void JobEnded();
};

class TFirmwareUploadThread : public TFirmwareFtpThread {
    Q_OBJECT
public:
    // Copies the packages (TFirmwarePackage::CreateCopy: the image bytes
    // are shared) for the unit at Host.
    TFirmwareUploadThread(const QList<const TFirmwarePackage*>& packages, const QByteArray& host);
    ~TFirmwareUploadThread() override;

    // Whole seconds to wait before connecting, less one (negative: no
    // wait); set before Start. The wait runs on the tick source.
    int Delay = 0;

    void Start() override;

    // The bytes of the images for Host, and how many of them are sent.
    qint64 TotalBytes() const { return m_totalBytes; }
    qint64 DoneBytes() const { return m_doneBytes; }
    // The last progress value.
    int Percent() const { return qMax(0, int(m_percent)); }
    const TOwnedCollection<TFirmwarePackage>& Files() const { return m_files; }

    // An image is for a host unless the host is in its SkipHosts.
    static bool IsImageForHost(const TFirmwareImageItem& image, const QByteArray& host);
    // Done of Total in percent, to the nearest integer (halves to the even
    // neighbour); 100 when there is nothing to send.
    static int ProgressPercent(qint64 done, qint64 total);

signals:
    // Emitted on the worker thread whenever the percentage changes: connect
    // it with a receiver (context) object of the main thread, so it arrives
    // there queued.
    void Progress(TFirmwareUploadThread* worker, int percent);

protected:
    void Execute() override;

private:
    // The delays of all waiting uploads run on one timer.
    static void DelayTick();
    void Report(qint64 bytesOfTransfer);

    TOwnedCollection<TFirmwarePackage> m_files;
    qint64 m_totalBytes = 0;
    std::atomic<qint64> m_doneBytes { 0 };
    std::atomic<int> m_percent { -1 };
    quint64 m_connectAt = 0;
};

class TFirmwareRenameThread : public TFirmwareFtpThread {
    Q_OBJECT
public:
    explicit TFirmwareRenameThread(const QByteArray& host);
    ~TFirmwareRenameThread() override;

    // Lines "source=destination" (paths on the unit, relative to the login
    // folder), filled before Start, done in order; a failure ends the job
    // with that line's and the later lines' files as they were. For each:
    // SIZE of the source (a refusal fails the job; a server that does not
    // know the command is not asked again), then the destination renamed
    // aside (RNFR destination, RNTO its aside name; nothing to put aside
    // when RNFR is refused), RNFR source and RNTO destination, and DELE of
    // the aside copy last; when the source does not take the name, the
    // aside copy is renamed back. The unit is never without one of the two
    // images, and on success its files are the renamed source and no copy.
    QList<QByteArray> Renames;

protected:
    void Execute() override;
};
