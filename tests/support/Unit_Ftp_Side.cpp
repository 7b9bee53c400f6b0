/*
 * Serves a temporary folder over FTP as a unit's files and gives the upgrade jobs transfer options
 * to suit a local server.
 */
#include "Unit_Ftp_Side.h"

#include "Test_Environment.h"

#include <QFile>

TUnitFtpSide::~TUnitFtpSide()
{
    ProcessUntil([] { return TFirmwareFtpThread::LiveCount() == 0; }, 5000);
    Server.kill();
    Server.waitForFinished(3000);
}

bool TUnitFtpSide::Start(const QByteArray& address, const QStringList& options)
{
    if (!StartRackFtpServer(Server, address, Root.path(), options))
        return false;
    // Reached only once the server is up, so a failed start leaves Jobs unadjusted.
    Jobs.Adjust = [](TFtpOptions& options) {
        options.Passive = true;
        options.TimeoutMs = 3000;
    };
    return true;
}

QByteArray TUnitFtpSide::Read(const char* path) const
{
    QFile file(OnUnit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
