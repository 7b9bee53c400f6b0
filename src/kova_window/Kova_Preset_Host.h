#pragma once
// The operator side of the rack's preset operations and of the card
// firmware upload: message boxes, the program's progress dialog, the
// offline preset dialog and the backup group choice.
#include "kova/Kova_Card_Firmware_Upload.h"
#include "kova/Kova_Presets.h"
#include "ui/widgets/Upload_Progress.h"

#include <QPointer>

class IUnitMenuHost;
class QWidget;

class TKovaPresetWidgetHost : public IKova_Preset_Host {
public:
    explicit TKovaPresetWidgetHost(IUnitMenuHost& menu);
    void Message(TBox box, const QByteArray& text) override;
    bool Question(TBox box, const QByteArray& text) override;
    IUnitUploadProgress& Progress() override { return m_progress; }
    bool StorageDialog(TKova& unit, int mode, TKova_Preset_Choice& choice) override;
    bool ChooseBackupGroup(TKova& unit, const QByteArray& text, int& group) override;
    bool ManageBackupGroups(TKova& unit) override;
    bool CanManageBackupGroups() const override;

private:
    IUnitMenuHost& m_menu;
    // The progress dialog while a preset operation runs (no Cancel: a
    // started preset operation runs to its end).
    TUpload_Progress m_progress;
};

// The firmware upload's progress dialog and boxes.
class TKovaCardFirmwareWidgetHost : public IKova_Card_Firmware_Host {
public:
    explicit TKovaCardFirmwareWidgetHost(QWidget* owner);
    void Error(const QByteArray& text) override;
    IUnitUploadProgress& Progress() override { return m_progress; }

private:
    QPointer<QWidget> m_owner;
    TUpload_Progress m_progress;
};

// Sets the program's preset operations to use these hosts.
void InstallKovaPresetUi();
