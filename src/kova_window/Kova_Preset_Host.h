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
    explicit TKovaPresetWidgetHost(IUnitMenuHost& menu) : m_menu(menu) { }
    ~TKovaPresetWidgetHost() override;
    void Message(TBox box, const QByteArray& text) override;
    bool Question(TBox box, const QByteArray& text) override;
    void ProgressBegin(const QByteArray& text, int maximum) override;
    void ProgressText(const QByteArray& text) override;
    void ProgressAdvance(int by) override;
    void ProgressPosition(int position) override;
    void ProgressMaximum(int maximum) override;
    void ProgressEnd() override;
    bool StorageDialog(TKova& unit, int mode, TKova_Preset_Choice& choice) override;
    bool ChooseBackupGroup(TKova& unit, const QByteArray& text, int& group) override;
    bool ManageBackupGroups(TKova& unit) override;
    bool CanManageBackupGroups() const override;

private:
    IUnitMenuHost& m_menu;
    // The progress dialog while a preset operation runs.
    std::unique_ptr<TUpload_Progress> m_progress;
};

// The firmware upload's progress dialog and boxes.
class TKovaCardFirmwareWidgetHost : public IKova_Card_Firmware_Host {
public:
    explicit TKovaCardFirmwareWidgetHost(QWidget* owner);
    void Error(const QByteArray& text) override;
    void Begin(int maximum) override;
    void SetMaximum(int maximum) override;
    void Operation(const QByteArray& text) override;
    void SubOperation(const QByteArray& text) override;
    void Advance(int by) override;
    void End() override;

private:
    QPointer<QWidget> m_owner;
    TUpload_Progress m_progress;
};

// Sets the program's preset operations to use these hosts.
void InstallKovaPresetUi();
