#pragma once
// Deleting a list of files on a unit over one FTP connection: each file is
// tried in order; a file the server refuses is noted and the next one is
// tried, and a connection lost on the way is made again for the rest.
#include "ftp/Ftp_Client.h"

#include <QByteArray>
#include <QList>
#include <QPair>

struct TUnitFileDeletion {
    bool Connected = false;       // the login succeeded
    QByteArray Error;             // why the connection failed
    QList<QByteArray> NotDeleted; // "Control\Card07.cfg: " + the reason, in order
};

// Files: (folder, name) pairs, the folder empty for the login folder.
// Context names the work in the console lines ("Clearing configuration
// files on 10.0.0.5").
TUnitFileDeletion DeleteUnitFiles(const TFtpOptions& options, const QList<QPair<QByteArray, QByteArray>>& files,
    const QByteArray& context);
