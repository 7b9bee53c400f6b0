// The codec unit's firmware upload: the files the operator confirmed and a
// size list go to the unit over FTP, then the unit is rebooted. The fast
// poll starts it; the transfer runs on the FTP client's event-loop transfer
// after the poll has returned, so every unit's polling goes on meanwhile.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "ftp/Unit_Log_Files.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

const std::array<TCassedoTallisar::TFirmwareKindRow, TCassedoTallisar::FirmwareKindCount>
    TCassedoTallisar::FirmwareKinds = { {
        { "rom.bin", "Control", "boot" },
        { "image.bin", "Control", "image" },
        { "main.bit", "", "xil" },
        { "dsp.bin", "", "dsp" },
        { "isdn.s", "Control", "isdn" },
    } };

QByteArray TCassedoTallisar::SizesIniText(const TFTPFilesRequiredStruct& files)
{
    QByteArray text = QByteArray("[") + SizesIniSection + "]\r\n";
    for (int kind = 0; kind < FirmwareKindCount; ++kind) {
        const qint64 size = files.Selected[size_t(kind)] ? files.Sizes[size_t(kind)] : 0;
        text += QByteArray(FirmwareKinds[size_t(kind)].Key) + "=" + QByteArray::number(size) + "\r\n";
    }
    return text;
}

QString TCassedoTallisar::SizesIniPath()
{
    return QDir(GetDataFolder()).filePath(QStringLiteral("sizes.ini"));
}

bool TCassedoTallisar::PrepareFirmwareUpload(const TFTPFilesRequiredStruct& files, QByteArray* error)
{
    auto refuse = [&](const QByteArray& why) {
        Console().AddError("Firmware upload to " + IPAddress() + " refused: " + why);
        if (error)
            *error = why;
        return false;
    };
    if (RefuseLockedOut("Firmware upload"))
        return refuse("the unit is shown read-only");
    if (IsEmulated())
        return refuse("the unit is emulated");
    if (FirmwareUploadPending || FirmwareUploadRunning() || IsFtpTransferActive())
        return refuse("another transfer to the unit runs");
    // Only what the operator confirmed goes: each chosen file must still be
    // there with the size the confirmation showed.
    QList<QPair<QString, QByteArray>> queue;
    for (int kind = 0; kind < FirmwareKindCount; ++kind) {
        if (!files.Selected[size_t(kind)])
            continue;
        const TFirmwareKindRow& row = FirmwareKinds[size_t(kind)];
        const QString local = QDir(files.Folder).filePath(QString::fromLatin1(row.LocalName));
        const QFileInfo info(local);
        if (!info.isFile())
            return refuse(QByteArray(row.LocalName) + " is no longer in the folder");
        if (info.size() != files.Sizes[size_t(kind)])
            return refuse(QByteArray(row.LocalName) + " has changed since it was confirmed ("
                + QByteArray::number(files.Sizes[size_t(kind)]) + " bytes, now " + QByteArray::number(info.size())
                + ")");
        queue.append({ local, UnitFtpPath(row.RemoteFolder, row.LocalName) });
    }
    // The size list is replaced whole, and the unit gets the same values.
    const QString sizes = SizesIniPath();
    const QByteArray text = SizesIniText(files);
    QSaveFile file(sizes);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return refuse("the size list " + sizes.toLocal8Bit() + " could not be written: " + file.errorString().toLocal8Bit());
    for (const auto& [local, remote] : queue)
        QueueFtpTransfer(local, remote);
    QueueFtpTransfer(sizes, UnitFtpPath("Control", "sizes.ini"));
    FirmwareUploadError.clear();
    FirmwareUploadPending = true;
    return true;
}

void TCassedoTallisar::ShowFirmwareUploadText(const QByteArray& text)
{
    if (ICassedoTallisar_View* view = FamilyView())
        view->ShowUploadProgress(text);
}

void TCassedoTallisar::StartFirmwareUpload()
{
    if (FirmwareUploadRunning())
        return;
    SendModifiedState(true);
    ShowFirmwareUploadText(ConnectingText);
    FirmwareBytesUploaded = 0;
    m_firmwareUploadStarting = true;
    // The poll that started it returns first: the transfer's waits then
    // leave the poll timers free to fire.
    QTimer::singleShot(0, this, [this] { RunFirmwareUpload(); });
}

void TCassedoTallisar::RunFirmwareUpload()
{
    if (!std::exchange(m_firmwareUploadStarting, false) || Destroying())
        return;
    // Cancelled before it began: nothing is left to send.
    const bool queued = IsFtpTransferActive();
    m_firmwareUploadRunning = true;
    QByteArray error;
    bool ok = queued
        && RunFtpQueue(nullptr, [this](TAbstractQelUnit* sender, qint64 bytes) { FirmwareUploadProgress(sender, bytes); },
            &error);
    m_firmwareUploadRunning = false;
    if (Destroying())
        return;
    if (ok) {
        FirmwareUploadDone(this);
        return;
    }
    FirmwareUploadError = error.isEmpty() ? QByteArray("FTP transfer cancelled") : error;
    AbortFtpTransfer();
    ShowFirmwareUploadText(FirmwareUploadFailedText);
    SendModifiedState(false);
}

void TCassedoTallisar::FirmwareUploadProgress(TAbstractQelUnit*, qint64 bytes)
{
    FirmwareBytesUploaded += bytes;
    ShowFirmwareUploadText("Uploaded " + QByteArray::number(FirmwareBytesUploaded) + " Bytes");
}

void TCassedoTallisar::FirmwareUploadDone(TAbstractQelUnit*)
{
    ShowFirmwareUploadText(RebootingText);
    platform::TWaitHelper::ProcessMessages(this);
    platform::TWaitHelper::Pause(500, 1, this);
    if (Destroying())
        return;
    // The unit's replies are ignored from the reboot request on (10 s).
    Reboot();
    PauseReception();
    Console().AddLine("Firmware uploaded to " + IPAddress() + ": the unit is rebooting");
}

void TCassedoTallisar::CancelFirmwareUpload()
{
    if (!FirmwareUploadRunning() && !FirmwareUploadPending)
        return;
    FirmwareUploadPending = false;
    Console().AddWarning("Firmware upload to " + IPAddress() + " cancelled by the operator");
    AbortFtpTransfer();
}
