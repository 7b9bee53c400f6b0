/*
 * Looks up a firmware file and tries to open it, and lets that one result set the tick box, the
 * label and the returned size together.
 */
#include "ui/unit_window/Firmware_File_Row.h"

#include "base/Folder_Firmware_Upload.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>

qint64 ShowFirmwareFile(QCheckBox* box, QLabel* label, const QString& folder, const QString& name,
    const QString& notFound)
{
    QFile file(TFolderFirmwareUpload::FindFolderFile(folder, name.toLatin1()));
    const bool found = !file.fileName().isEmpty() && file.open(QIODevice::ReadOnly);
    box->setEnabled(found);
    box->setChecked(found);
    label->setText(found ? QString::number(file.size()) + QStringLiteral(" Bytes") : notFound);
    // An empty file also answers 0, though its box is ticked.
    return found ? file.size() : 0;
}
