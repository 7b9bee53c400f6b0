// The unit's firmware files: the upload request of the firmware page goes
// to the unit over FTP with a size list, then the unit is rebooted (the
// folder upload of the base).
#include "dunmore_lite/DLite.h"

#include <iterator>

const QList<TFolderFirmwareUpload::TFileKind>& TDLite::FirmwareFiles()
{
    // The unit takes no ISDN image.
    static const QList<TFolderFirmwareUpload::TFileKind> files(
        std::begin(TFolderFirmwareUpload::UnitFirmwareFiles), std::begin(TFolderFirmwareUpload::UnitFirmwareFiles) + 4);
    return files;
}

bool TDLite::QueueFirmwareUpload(const TFTPFilesRequiredStruct& request, QByteArray* error)
{
    const QList<TFolderFirmwareUpload::TChoice> choices {
        { request.BootLoader, request.BootLoaderSize },
        { request.McuImage, request.McuImageSize },
        { request.XilinxImage, request.XilinxImageSize },
        { request.DspImage, request.DspImageSize },
    };
    return m_firmwareUpload.Queue(FirmwareFiles(), choices, request.Folder, error);
}

void TDLite::ShowFirmwareUploadText(const QByteArray& text)
{
    if (IDLite_View* window = FamilyView())
        window->ShowUploadProgress(QString::fromLatin1(text));
}
