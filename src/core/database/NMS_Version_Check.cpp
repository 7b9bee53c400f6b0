/*
 * Builds the version line for display and compares the running build with the number stored in the
 * database. With build 12 and a stored 13, NewerAvailable is set.
 */
#include "database/NMS_Version_Check.h"

#include "database/Data_NMS_DB_Connect.h"

QByteArray AboutVersionLine(quint16 major, quint16 minor, quint16 build, bool preRelease)
{
    return "Version: V" + QByteArray::number(major) + "." + QByteArray::number(minor) + " (Build : #"
        + QByteArray::number(build) + (preRelease ? " Pre-release" : "") + ")";
}

TUpdateCheckResult CheckForUpdates(TdtmNMS_DB_Connect& db, quint16 build, const QByteArray& appName)
{
    TUpdateCheckResult result;
    result.LatestBuild = db.IntScalarQuery("SELECT BUILD FROM NMS_VERSION");
    db.CloseQuery();
    // NoInteger stands for a failed read, which leaves the answer at up to date.
    result.NewerAvailable = result.LatestBuild != TdtmNMS_DB_Connect::NoInteger && qint32(build) < result.LatestBuild;
    result.Text = result.NewerAvailable
        ? "A newer version of the " + appName + " is available (Build " + QByteArray::number(result.LatestBuild) + ")"
        : "This version of the " + appName + " is up-to-date";
    return result;
}
