#pragma once
// One firmware file of a unit window's firmware page: a tick box that
// chooses it and a label that shows its size or that it is missing.
#include <QString>

class QCheckBox;
class QLabel;

// Looks for Name in Folder whatever its letter case. A file that opens for
// reading: the box enabled and ticked, the label "<size> Bytes", and its
// size is answered. Otherwise: the box disabled and unticked, the label
// NotFound, and 0.
qint64 ShowFirmwareFile(QCheckBox* box, QLabel* label, const QString& folder, const QString& name,
    const QString& notFound);
