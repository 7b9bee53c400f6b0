#include "firmware/Firmware_Ftp_Threads.h"

#include "ftp/Unit_Log_Files.h"

TFirmwareFtpThread::TFirmwareFtpThread(const QByteArray& host) : m_host(host), m_options(UnitFtpOptions(host)) {}
TFirmwareFtpThread::~TFirmwareFtpThread() { wait(); }
void TFirmwareFtpThread::Start() { m_started = true; }
void TFirmwareFtpThread::Detach() { Terminate(); }
int TFirmwareFtpThread::LiveCount() { return 0; }
bool TFirmwareFtpThread::StopAll(int) { return true; }
void TFirmwareFtpThread::run() { Execute(); }
void TFirmwareFtpThread::Fail(const QByteArray& error)
{
    m_succeeded = false;
    m_errorText = error;
}
void TFirmwareFtpThread::EndWithoutRunning(const QByteArray& error) { Fail(error); }
void TFirmwareFtpThread::JobEnded() {}

TFirmwareUploadThread::TFirmwareUploadThread(const QList<const TFirmwarePackage*>& packages, const QByteArray& host)
    : TFirmwareFtpThread(host)
{
    for (const TFirmwarePackage* p : packages)
        if (p)
            m_files.Add(TFirmwarePackage::CreateCopy(*p));
}
TFirmwareUploadThread::~TFirmwareUploadThread() { wait(); }
void TFirmwareUploadThread::Start() { TFirmwareFtpThread::Start(); }
bool TFirmwareUploadThread::IsImageForHost(const TFirmwareImageItem& image, const QByteArray& host)
{
    return !image.SkipHosts.contains(host);
}
int TFirmwareUploadThread::ProgressPercent(qint64, qint64) { return 100; }
void TFirmwareUploadThread::Execute() {}
void TFirmwareUploadThread::DelayStep() {}

TFirmwareRenameThread::TFirmwareRenameThread(const QByteArray& host) : TFirmwareFtpThread(host) {}
TFirmwareRenameThread::~TFirmwareRenameThread() { wait(); }
void TFirmwareRenameThread::Execute() {}
