#pragma once
// One automatic backup group as the unit factory files it. The backup
// switching windows own its rules; the factory only keeps and frees it.
#include <QtGlobal>

class TBackupGroup {
public:
    TBackupGroup() = default;
    virtual ~TBackupGroup() = default;

    qint32 BackupFailTime = 2;
    qint32 PrimaryPreset = 1;
    qint32 AutoRecoveryTime = 20;
};
