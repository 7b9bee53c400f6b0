/*
 * Puts the windows behind the rack's preset operations and card firmware upload: the host methods
 * turn a request into a message box, a dialog or a backup group window and hand back the
 * operator's answer. InstallKovaPresetUi must run before a preset operation asks for a host; from
 * then on MakeHost builds one on request, working with the caller's menu.
 */
#include "kova_window/Kova_Preset_Host.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova_window/backup/Backup_Windows.h"
#include "base/Unit_Menu.h"
#include "kova/Kova_Object.h"
#include "kova_window/Preset_Storage_Dialog_Form.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Upload_Progress.h"

#include <QApplication>
#include <QMessageBox>

// ---- Presets ---------------------------------------------------------------------------------

TKovaPresetWidgetHost::TKovaPresetWidgetHost(IUnitMenuHost& menu)
    : m_menu(menu), m_progress(TUpload_Progress::Form(), TUpload_Progress::TOptions { .Cancel = false })
{
}

void TKovaPresetWidgetHost::Message(TBox box, const QByteArray& text)
{
    // Only Plain is shown here, without an icon; the other kinds go to the menu host.
    if (box == Plain)
        ShowMessageBox(QApplication::activeWindow(), QMessageBox::NoIcon, QApplication::applicationName(),
            QString::fromLatin1(text));
    else
        m_menu.Message(MenuBoxOf(box), text);
}

bool TKovaPresetWidgetHost::Question(TBox box, const QByteArray& text)
{
    // Anything but Yes counts as a refusal.
    if (box == Plain)
        return ShowMessageBox(QApplication::activeWindow(), QMessageBox::NoIcon, QApplication::applicationName(),
                   QString::fromLatin1(text), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    return m_menu.Question(MenuBoxOf(box), text);
}

bool TKovaPresetWidgetHost::StorageDialog(TKova& unit, int mode, TKova_Preset_Choice& choice)
{
    TPreset_Storage_Dialog_Form dialog(QApplication::activeWindow(), mode, &unit);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // Copied only after acceptance, so a cancelled dialog leaves the caller's choice as it was.
    choice = dialog.Choice();
    return true;
}

bool TKovaPresetWidgetHost::ChooseBackupGroup(TKova& unit, const QByteArray& text, int& group)
{
    return ChooseUnitBackupGroup(unit.Kova_Factory(), text, group);
}

bool TKovaPresetWidgetHost::ManageBackupGroups(TKova& unit)
{
    return ManageAutoBackupGroups(unit.Kova_Factory());
}

bool TKovaPresetWidgetHost::CanManageBackupGroups() const
{
    return AutoBackupGroupForm() != nullptr;
}

// ---- Card firmware ---------------------------------------------------------------------------

void TKovaCardFirmwareWidgetHost::Error(const QByteArray& text)
{
    // m_owner turns null if its window is destroyed meanwhile, and the box then has no parent.
    ShowMessageBox(m_owner, QMessageBox::Critical, GetAppName(), QString::fromLatin1(text));
}

TKovaCardFirmwareWidgetHost::TKovaCardFirmwareWidgetHost(QWidget* owner)
    : m_owner(owner),
      m_progress(TUpload_Progress::Form(), TUpload_Progress::TOptions { .Cancel = false, .SubOperation = true, .Hourglass = false })
{
}

void InstallKovaPresetUi()
{
    KovaPresetUi().MakeHost = [](IUnitMenuHost& menu) -> std::unique_ptr<IKova_Preset_Host> {
        // The host keeps a reference to menu, so menu must outlive it.
        return std::make_unique<TKovaPresetWidgetHost>(menu);
    };
}
