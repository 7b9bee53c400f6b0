#pragma once
// The About box's texts: the version line of this build and the update
// check against the latest build recorded in the database (NMS_VERSION).
#include <QByteArray>

class TdtmNMS_DB_Connect;

// "Version: V1.0 (Build : #12 Pre-release)".
QByteArray AboutVersionLine(quint16 major, quint16 minor, quint16 build, bool preRelease);

struct TUpdateCheckResult {
    bool NewerAvailable = false;
    qint32 LatestBuild = 0; // the lowest 32-bit integer when unknown
    QByteArray Text;        // the box's text
};
// Reads "SELECT BUILD FROM NMS_VERSION"; no table, no row or no number
// counts as up to date.
TUpdateCheckResult CheckForUpdates(TdtmNMS_DB_Connect& db, quint16 build, const QByteArray& appName);
