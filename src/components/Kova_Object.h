#pragma once
// TKova: the card-based Kova chassis. This is the unit object as the core
// framework needs it; the card model and message set build on it.
#include "Unit_Model_Base.h"

class TKova_Factory;

class TKova : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TKova(QObject* owner);

    // Initialisation by the unit factory (also keeps the in-band log).
    void InitUnit(TKova_Factory* factory, void* eventLog, void* alarmStore, void* inBandLog);
    void* InBandLog() const { return m_inBandLog; }

    QByteArray EmulatedSerialNumber() const override { return "Emulated Kova"; }
    bool CanJoinAutoBackupGroup() override { return true; }
    int AutoBackupGroup() const override { return m_autoBackupGroup; }
    void SetAutoBackupGroup(int group) override { m_autoBackupGroup = group; }
    // Preset recalled by the backup switching (0 = none).
    qint32 BackupHoldPreset = 0;
    // Slot 9 has feature bit 54.
    bool LogFeatureFlag() override { return HasFeature(9, 54); }

private:
    void* m_inBandLog = nullptr;
    int m_autoBackupGroup = -1;
};
