// The codec unit's firmware upload: the files the operator confirmed and a
// size list go to the unit over FTP, then the unit is rebooted (the folder
// upload of the base).
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "util/Console.h"

static_assert(TCassedoTallisar_Maintenance::FirmwareKindCount == TFolderFirmwareUpload::UnitFirmwareFileCount);
const std::array<TCassedoTallisar_Maintenance::TFirmwareKindRow, TCassedoTallisar_Maintenance::FirmwareKindCount>
    TCassedoTallisar_Maintenance::FirmwareKinds = { {
        TFolderFirmwareUpload::UnitFirmwareFiles[fkBootLoader],
        TFolderFirmwareUpload::UnitFirmwareFiles[fkMcuImage],
        TFolderFirmwareUpload::UnitFirmwareFiles[fkXilinxImage],
        TFolderFirmwareUpload::UnitFirmwareFiles[fkDspImage],
        TFolderFirmwareUpload::UnitFirmwareFiles[fkIsdnImage],
    } };

bool TCassedoTallisar_Maintenance::PrepareFirmwareUpload(const TFTPFilesRequiredStruct& files, QByteArray* error)
{
    QList<TFolderFirmwareUpload::TChoice> choices;
    for (int kind = 0; kind < FirmwareKindCount; ++kind)
        choices.append({ files.Selected[size_t(kind)], files.Sizes[size_t(kind)] });
    return m_firmwareUpload.Queue(
        QList<TFirmwareKindRow>(FirmwareKinds.begin(), FirmwareKinds.end()), choices, files.Folder, error);
}

void TCassedoTallisar_Maintenance::ShowFirmwareUploadText(const QByteArray& text)
{
    if (ICassedoTallisar_View* view = m_unit.FamilyView())
        view->ShowUploadProgress(text);
}

void TCassedoTallisar_Maintenance::StartFirmwareUpload()
{
    if (FirmwareUploadRunning())
        return;
    m_unit.Messages().SendModifiedState(true);
    m_firmwareUpload.Start();
}
