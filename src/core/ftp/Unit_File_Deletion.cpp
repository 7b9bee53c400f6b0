#include "ftp/Unit_File_Deletion.h"

#include "util/Console.h"

TUnitFileDeletion DeleteUnitFiles(const TFtpOptions& options, const QList<QPair<QByteArray, QByteArray>>& files,
    const QByteArray& context)
{
    TUnitFileDeletion result;
    TFtpClient client(options);
    if (!client.Connect()) {
        result.Error = client.LastError();
        Console().AddError(context + ": " + result.Error);
        return result;
    }
    result.Connected = true;
    bool connected = true;
    for (const auto& [folder, name] : files) {
        const QByteArray shown = folder.isEmpty() ? name : folder + "\\" + name;
        if (!connected) {
            result.NotDeleted.append(shown + ": not tried, the connection to the unit was lost");
            continue;
        }
        if (client.Delete(folder, name))
            continue;
        result.NotDeleted.append(shown + ": " + client.LastError());
        Console().AddWarning(context + ": " + result.NotDeleted.last());
        // A refusal leaves the connection as it was; anything else may have
        // ended it, and the rest go only when it can be made again.
        if (!client.LastFailureWasRefusal())
            connected = client.Connect();
    }
    return result;
}
