// A unit's firmware upload from a folder over the unit's FTP queue.
#include "base/Folder_Firmware_Upload.h"

#include "base/Abstract_Qel_Unit.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>

namespace {

// Where a unit's queued size list waits for its transfer: one copy per unit
// in a private folder of the program's run.
QString QueuedSizesPath(const TAbstractQelUnit& unit)
{
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("qnms-sizes-XXXXXX")));
    if (!folder.isValid())
        return {};
    return folder.filePath(QStringLiteral("sizes-%1.ini").arg(quintptr(&unit), 0, 16));
}

} // namespace

TFolderFirmwareUpload::TFolderFirmwareUpload(
    TAbstractQelUnit& unit, bool& pending, TShowText showText, std::function<void()> onFailed)
    : m_unit(unit)
    , m_pending(pending)
    , m_showText(std::move(showText))
    , m_onFailed(std::move(onFailed))
{
}

QString TFolderFirmwareUpload::SizesIniPath()
{
    return QDir(GetDataFolder()).filePath(QString::fromLatin1(SizesIniName));
}

QByteArray TFolderFirmwareUpload::SizesIniText(const QList<QPair<QByteArray, qint64>>& sizes)
{
    QByteArray text = QByteArray("[") + SizesIniSection + "]\r\n";
    for (const auto& [key, size] : sizes)
        text += key + "=" + QByteArray::number(size) + "\r\n";
    return text;
}

bool TFolderFirmwareUpload::WriteSizesIni(const QByteArray& text, QByteArray* error)
{
    // The old list goes first; should that fail, the replace below still
    // puts the new values in its place.
    const QString path = SizesIniPath();
    if (QFile::exists(path))
        QFile::remove(path);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    if (error)
        *error = "the size list " + path.toLocal8Bit() + " could not be written: " + file.errorString().toLocal8Bit();
    return false;
}

QString TFolderFirmwareUpload::FindFolderFile(const QString& folder, const QByteArray& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QDir dir(folder);
    const QString wanted = QString::fromLatin1(name);
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool TFolderFirmwareUpload::Queue(
    const QList<TFileKind>& kinds, const QList<TChoice>& choices, const QString& folder, QByteArray* error)
{
    auto refuse = [&](const QByteArray& why) {
        Console().AddError("Firmware upload to " + m_unit.IPAddress() + " refused: " + why);
        if (error)
            *error = why;
        return false;
    };
    if (kinds.size() != choices.size())
        return refuse("the choice does not match the firmware files");
    if (m_unit.RefuseReadOnlyAccess("Firmware upload")) {
        if (error)
            *error = m_unit.ReadOnlyReason();
        return false;
    }
    if (m_unit.IsEmulated())
        return refuse("the unit is emulated");
    if (m_pending || Running() || m_unit.IsFtpTransferActive())
        return refuse("another transfer to the unit runs");
    // Only what the operator confirmed goes: each chosen file must still be
    // there with the size the confirmation showed.
    QList<QPair<QString, QByteArray>> queue;
    QList<QPair<QByteArray, qint64>> sizes;
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        const TFileKind& kind = kinds[k];
        const TChoice& choice = choices[k];
        sizes.append({ kind.Key, choice.Selected ? choice.Size : 0 });
        if (!choice.Selected)
            continue;
        const QString local = FindFolderFile(folder, kind.LocalName);
        if (local.isEmpty())
            return refuse(QByteArray(kind.LocalName) + " is no longer in the folder");
        const qint64 size = QFileInfo(local).size();
        if (size != choice.Size)
            return refuse(QByteArray(kind.LocalName) + " has changed since it was confirmed ("
                + QByteArray::number(choice.Size) + " bytes, now " + QByteArray::number(size) + ")");
        queue.append({ local, UnitFtpPath(kind.RemoteFolder, kind.LocalName) });
    }
    // The size list is replaced whole, and the unit gets the same values:
    // from a copy of its own, so another unit's upload that rewrites the
    // data folder's file before this one runs changes nothing here.
    const QByteArray sizesText = SizesIniText(sizes);
    QByteArray why;
    if (!WriteSizesIni(sizesText, &why))
        return refuse(why);
    const QString sizesCopy = QueuedSizesPath(m_unit);
    QSaveFile copy(sizesCopy);
    if (sizesCopy.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(sizesText) != sizesText.size()
        || !copy.commit())
        return refuse("the size list for the unit could not be kept: " + copy.errorString().toLocal8Bit());
    for (const auto& [local, remote] : queue)
        m_unit.QueueFtpTransfer(local, remote);
    m_unit.QueueFtpTransfer(sizesCopy, UnitFtpPath(SizesIniFolder, SizesIniName));
    m_error.clear();
    m_pending = true;
    m_unit.Wake(); // the next fast poll starts it
    return true;
}

void TFolderFirmwareUpload::Show(const QByteArray& text) const
{
    if (m_showText)
        m_showText(text);
}

void TFolderFirmwareUpload::Start()
{
    if (Running())
        return;
    Show(ConnectingText);
    m_bytes = 0;
    m_starting = true;
    // The poll that started it returns first: the transfer's waits then
    // leave the poll timers free to fire.
    QTimer::singleShot(0, &m_unit, [this] { Run(); });
}

void TFolderFirmwareUpload::Run()
{
    if (!std::exchange(m_starting, false) || m_unit.Destroying())
        return;
    // Cancelled before it began: nothing is left to send.
    const bool queued = m_unit.IsFtpTransferActive();
    m_running = true;
    QByteArray error;
    const bool ok = queued
        && m_unit.RunFtpQueue(nullptr,
            [this](TAbstractQelUnit*, qint64 bytes) {
                m_bytes += bytes;
                Show("Uploaded " + QByteArray::number(m_bytes) + " Bytes");
            },
            &error);
    m_running = false;
    QFile::remove(QueuedSizesPath(m_unit));
    if (m_unit.Destroying())
        return;
    if (ok) {
        Done();
        return;
    }
    // Some of the new firmware may be on the unit: it is not rebooted and keeps
    // running the firmware it has.
    m_error = error.isEmpty() ? QByteArray("FTP transfer cancelled") : error;
    m_unit.AbortFtpTransfer();
    Show(FailedText);
    Console().AddError("Firmware upload to " + m_unit.IPAddress() + " failed: " + m_error
        + "; the unit is not rebooted");
    if (m_onFailed)
        m_onFailed();
}

void TFolderFirmwareUpload::Done()
{
    Show(RebootingText);
    RebootAfterUpload(m_unit);
}

void TFolderFirmwareUpload::RebootAfterUpload(TAbstractQelUnit& unit)
{
    platform::TWaitHelper::ProcessMessages(&unit);
    platform::TWaitHelper::Pause(500, 1, &unit);
    if (unit.Destroying())
        return;
    // The unit's datagrams are ignored for 10 s, from before the reboot
    // request on.
    unit.PauseReception();
    unit.Reboot();
    Console().AddLine("Firmware uploaded to " + unit.IPAddress() + ": the unit is rebooting");
}

void TFolderFirmwareUpload::Cancel()
{
    if (!Running() && !m_pending)
        return;
    m_pending = false;
    Console().AddWarning("Firmware upload to " + m_unit.IPAddress() + " cancelled by the operator");
    m_unit.AbortFtpTransfer();
    if (!Running())
        QFile::remove(QueuedSizesPath(m_unit));
}
