/*
 * Copies firmware files from a PC folder to a rack over FTP and removes card settings stored
 * there. One table drives the upload: its rows name the local file, its place on the rack and
 * whether it belongs to the control card, and the Found, Size and Checked arrays share the row
 * index. UploadFirmwareFiles tests for a refusal, takes the transfer guard, connects and hands the
 * open connection to TransferFirmwareFiles. DeleteCardSettings passes the same refusal and guard,
 * deletes over its own connection, then resets the cards and reboots the unit.
 */
#include "kova/Kova_MCU_Firmware.h"

#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Object.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>

// A row's position is its index in the other arrays, so rows may not be reordered in one place
// alone. Local and remote names can differ: Aux10.bin arrives as Aux\Aux11.bin. The size key is
// empty where the control card mark is false, since those files get no line in sizes.ini.
const std::array<TKova_Firmware_File, KovaFirmwareFileCount> KovaFirmwareFiles = { {
    { "rom.bin", "Boot Loader", "ckxBootLoader", "labBootLoaderSize", "Control", "rom.bin", true, "rom" },
    { "image.bin", "MCU Image", "ckxMcuImage", "labMcuImageSize", "Control", "image.bin", true, "image" },
    { "main.bit", "MCU Xilinx Image", "ckxXilinxImage", "labXilinxImageSize", "Control", "main.bit", true, "main" },
    { "Aux10.bin", "Aux Data 10 ch.", "ckxAuxData", "labAuxDataImageSize", "Aux", "Aux11.bin", false, "" },
    { "Aux05.bin", "Aux Data 5 ch.", "ckxAuxData5ChIP", "labAuxData5ChIPImageSize", "Aux", "Aux20.bin", false, "" },
    { "E1T1.bin", "E1T1", "ckxE1T1", "labE1T1ImageSize", "E1T1", "E1T1.bin", false, "" },
    { "Codec.bin", "Audio Codec", "ckxAudioCodec", "labAudioCodecImageSize", "Codec", "Codec.bin", false, "" },
    { "Codecvc.bin", "Voice Comms", "ckxVoiceComms", "labVoiceCommsImageSize", "Codec", "Codecvc.bin", false, "" },
    { "Codec2w.bin", "2 Wire Voice", "ckx2WireVoice", "lab2WireVoiceImageSize", "Codec", "Codec2w.bin", false, "" },
    { "Codec4w.bin", "4 Wire Voice", "ckx4WireVoice", "lab4WireVoiceImageSize", "Codec", "Codec4w.bin", false, "" },
} };

namespace {

constexpr const char* ControlFolder = "Control";
constexpr const char* SizesName = "sizes.ini";

// A read-only view, or another transfer to the rack, refuses the
// operation: the error says why (empty when the operation may run).
QByteArray Refusal(const TKova& unit, const char* what)
{
    // The read-only test comes first, so a unit that is also busy with a transfer reports the
    // read-only view.
    QByteArray error;
    if (unit.RefuseReadOnlyAccess(what))
        error = QByteArray(what) + " refused for " + unit.IPAddress() + ": the view is read-only";
    else if (platform::TWaitHelper::IsRunning(&unit, TKova::TransferOperation)) {
        error = QByteArray(what) + " to " + unit.IPAddress() + " refused: another transfer to the unit runs";
        Console().AddError(error);
    }
    return error;
}

} // namespace

QByteArray FirmwareRemotePath(const TKova_Firmware_File& file)
{
    return QByteArray(file.RemoteFolder) + "\\" + file.RemoteName;
}

QByteArray TKova_Firmware_Folder::SizeText(int index) const
{
    if (index < 0 || index >= KovaFirmwareFileCount)
        return {};
    if (Found[size_t(index)])
        return QByteArray::number(Size[size_t(index)]) + " Bytes";
    return QByteArray(" ") + KovaFirmwareFiles[size_t(index)].LocalName + " - file not found ";
}

TKova_Firmware_Folder CheckFirmwareFolder(QString folder)
{
    // The name may become empty here, as a lone "\" does; the loop below handles that case.
    if (folder.endsWith('\\') || folder.endsWith('/'))
        folder.chop(1);
    TKova_Firmware_Folder result;
    for (int i = 0; i < KovaFirmwareFileCount; ++i) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(KovaFirmwareFiles[size_t(i)].LocalName)));
        // An empty path would make QDir look in the program's working directory, so without this
        // test files lying there would count as found.
        if (folder.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        result.Found[size_t(i)] = true;
        // This size, taken at the check, is also the one written to sizes.ini after an upload.
        result.Size[size_t(i)] = file.size();
        if (QByteArray(KovaFirmwareFiles[size_t(i)].LocalName) != "main.bit")
            result.UploadEnabled = true;
    }
    return result;
}

QList<QPair<QByteArray, QByteArray>> SettingsFilesToDelete(const TKova_Settings_Deletes& deletes)
{
    // The upload and "Delete Settings.." both take their names from this list, so a change here
    // affects both.
    QList<QPair<QByteArray, QByteArray>> files;
    auto cards = [&files](int first, int last) {
        for (int n = first; n <= last; ++n)
            files.append(qMakePair(QByteArray(ControlFolder), "Card" + QByteArray::number(n).rightJustified(2, '0') + ".cfg"));
    };
    if (deletes.Codec)
        cards(1, 6);
    if (deletes.Transport)
        cards(7, 8);
    if (deletes.Mcu)
        cards(9, 9);
    if (deletes.IPRouting)
        for (const char* name : { "iproutes.cfg", "DynPortRanges.cfg", "SipAlgoPreferences.cfg",
                 "siplocalusersbook.cfg", "sipserveraddr.cfg", "SipStaticAddrBook.cfg" })
            files.append(qMakePair(QByteArray(ControlFolder), QByteArray(name)));
    return files;
}

QByteArray BuildSizesIni(const QList<QPair<QByteArray, qint64>>& sent)
{
    QByteArray text = "[Ftp File Sizes]\r\n";
    // A key "image" with 1000 bytes gives the line "image=1000". Lines keep the order in which the
    // files were sent.
    for (const auto& [key, size] : sent)
        text += key + "=" + QByteArray::number(size) + "\r\n";
    return text;
}

QByteArray McuRebootNotice()
{
    return "The uploaded files include MCU changes, therefore the MCU must be rebooted so these changes can be "
           "applied. Click \"OK\" to continue.";
}

QByteArray UploadFailureText(const QByteArray& name)
{
    return "CRITICAL ERROR : Failed to upload " + name + "!";
}

TKova_Firmware_Upload_Result TransferFirmwareFiles(TFtpClient& ftp, const TKova_Firmware_Upload& request)
{
    TKova_Firmware_Upload_Result result;
    // The folder is checked again at this point, not taken from an earlier check. A ticked file
    // that can no longer be opened is skipped without an error.
    const TKova_Firmware_Folder found = CheckFirmwareFolder(request.Folder);
    QString folder = request.Folder;
    if (folder.endsWith('\\') || folder.endsWith('/'))
        folder.chop(1);
    auto local = [&folder](const TKova_Firmware_File& f) {
        return QDir(folder).filePath(QString::fromLatin1(f.LocalName));
    };
    // Returns a copy of the result as it stands, so ControlCardSent stays true when a control card
    // file went before the failure. The error text is fetched at once, before another FTP command
    // can replace it.
    auto fail = [&result, &ftp](const QByteArray& name) {
        result.FailedName = name;
        result.Error = ftp.LastError();
        return result;
    };

    QList<QPair<QByteArray, qint64>> sizes;
    // The control card's files first, then the others.
    for (bool controlCard : { true, false }) {
        // The table is walked twice, once per group, so the control card files go first wherever
        // their rows stand.
        for (int i = 0; i < KovaFirmwareFileCount; ++i) {
            const TKova_Firmware_File& f = KovaFirmwareFiles[size_t(i)];
            if (f.ControlCard != controlCard || !found.Found[size_t(i)] || !request.Checked[size_t(i)])
                continue;
            if (!controlCard) {
                // Each of these may fail (no such file, no such folder).
                ftp.Delete(f.RemoteFolder, f.RemoteName);
                // The file is deleted before its folder because FTP servers commonly refuse to
                // remove a folder that still holds files. Making the folder afterwards also serves
                // a rack that never had it.
                ftp.RemoveDirectory(f.RemoteFolder);
                ftp.MakeDirectory(f.RemoteFolder);
            }
            if (!ftp.Upload(local(f), UnitFtpPath(f.RemoteFolder, f.RemoteName)))
                return fail(f.LocalName);
            if (controlCard) {
                result.ControlCardSent = true;
                sizes.append(qMakePair(QByteArray(f.SizeKey), found.Size[size_t(i)]));
            }
        }
    }
    // Comes after the uploads: a failed upload has already returned, which leaves the stored
    // settings in place.
    for (const auto& [remoteFolder, name] : SettingsFilesToDelete(request.Deletes))
        ftp.Delete(remoteFolder, name);
    // A failure here is reported under the name "sizes.ini", with ControlCardSent already true.
    if (request.SizesFile && result.ControlCardSent
        && !ftp.UploadBytes(BuildSizesIni(sizes), UnitFtpPath(ControlFolder, SizesName)))
        return fail(SizesName);
    result.Ok = true;
    return result;
}

TKova_Firmware_Upload_Result UploadFirmwareFiles(TKova& unit, const TFtpOptions& options,
    const TKova_Firmware_Upload& request, const TKova_Firmware_Progress& progress)
{
    TKova_Firmware_Upload_Result result;
    result.Error = Refusal(unit, "Firmware upload");
    if (!result.Error.isEmpty())
        return result;
    // Marks the same unit and operation that Refusal asks about, so a second upload or settings
    // delete started meanwhile is turned away. It must directly follow that test, with no waiting
    // in between.
    platform::TOperationGuard guard(&unit, TKova::TransferOperation);
    auto status = [&progress](const char* text) {
        if (progress.Status)
            progress.Status(text);
    };
    status(ConnectingText);
    {
        TFtpClient ftp(options);
        qint64 moved = 0;
        if (progress.Work)
            ftp.OnProgress = [&moved, &progress](qint64 bytes) {
                // The client reports the bytes of one step, while Work expects a running total:
                // steps of 500 and 300 are passed on as 500 and 800.
                moved += bytes;
                progress.Work(moved);
            };
        const bool connected = ftp.Connect();
        unit.SetBusy(true);
        if (connected) {
            status(TransferringText);
            result = TransferFirmwareFiles(ftp, request);
        } else {
            result.Error = ftp.LastError();
        }
        if (result.Ok)
            unit.Pump(100);
    }
    unit.SetBusy(false);
    if (!result.Ok) {
        Console().AddError("Firmware upload to " + unit.IPAddress() + ": " + UploadFailureText(result.FailedName)
            + " " + result.Error);
        if (progress.Status)
            progress.Status(result.Text());
    }
    return result;
}

TKova_Settings_Delete_Result DeleteCardSettings(TKova& unit, const TFtpOptions& options,
    const TKova_Settings_Deletes& deletes)
{
    TKova_Settings_Delete_Result result;
    result.Error = Refusal(unit, "Deleting card settings");
    if (!result.Error.isEmpty())
        return result;
    platform::TOperationGuard guard(&unit, TKova::TransferOperation);
    TFtpClient ftp(options);
    if (!ftp.Connect()) {
        // Nothing was started: the busy mark goes at once.
        unit.SetBusy(false);
        result.Error = ftp.LastError();
        Console().AddError("Deleting card settings on " + unit.IPAddress() + " failed: " + result.Error);
        return result;
    }
    for (const auto& [folder, name] : SettingsFilesToDelete(deletes))
        ftp.Delete(folder, name);
    unit.SetBusy(true);
    // All eight slots are reset, whichever settings were chosen. With about 110 ms after each, the
    // reboot below follows roughly 0.9 seconds after the first reset.
    for (int slot = 1; slot <= 8; ++slot) {
        unit.ResetCard(slot);
        if (!unit.Pump(10, 11))
            return result;
    }
    unit.Reboot();
    unit.SetBusy(false);
    result.Ok = true;
    return result;
}
