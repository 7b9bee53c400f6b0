#pragma once
// A unit's FTP side for the firmware upgrade tests: the rack FTP server
// (tests/support/rack_ftp_server.py) on the unit's address of the test
// network, serving a temporary folder, and the program's FTP upgrade jobs
// set to reach it (passive mode, 3 s time-outs). Freeing it waits up to 5 s
// for the FTP workers to end, then ends the server: free the batch first.
#include "firmware/Firmware_Ftp_Threads.h"
#include "firmware/Upgrade_Jobs.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TUnitFtpSide {
public:
    TUnitFtpSide() = default;
    TUnitFtpSide(const TUnitFtpSide&) = delete;
    TUnitFtpSide& operator=(const TUnitFtpSide&) = delete;
    ~TUnitFtpSide();

    // False when the server did not start. Options go to the server
    // (rack_ftp_server.py's faults).
    bool Start(const QByteArray& address, const QStringList& options = {});
    // Where a file the unit holds lies ("/" between folders).
    QString OnUnit(const char* path) const { return Root.filePath(QString::fromLatin1(path)); }
    // Its bytes; "(missing)" when there is no such file.
    QByteArray Read(const char* path) const;

    QTemporaryDir Root;
    QProcess Server;
    TFtpUpgradeJobs Jobs;
};
