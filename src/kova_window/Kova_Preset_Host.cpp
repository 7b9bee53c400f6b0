#include "kova_window/Kova_Preset_Host.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova_window/backup/Backup_Windows.h"
#include "base/Unit_Menu.h"
#include "kova/Kova_Object.h"
#include "kova_window/Preset_Storage_Dialog_Form.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Progress_Form.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

TProgress_Form& Progress()
{
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    return *Progress_Form;
}

} // namespace

// ---- Presets ---------------------------------------------------------------------------------

TKovaPresetWidgetHost::~TKovaPresetWidgetHost()
{
    ProgressEnd();
}

void TKovaPresetWidgetHost::Message(TBox box, const QByteArray& text)
{
    if (box == Plain)
        ShowMessageBox(QApplication::activeWindow(), QMessageBox::NoIcon, QApplication::applicationName(),
            QString::fromLatin1(text));
    else
        m_menu.Message(MenuBoxOf(box), text);
}

bool TKovaPresetWidgetHost::Question(TBox box, const QByteArray& text)
{
    if (box == Plain)
        return ShowMessageBox(QApplication::activeWindow(), QMessageBox::NoIcon, QApplication::applicationName(),
                   QString::fromLatin1(text), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    return m_menu.Question(MenuBoxOf(box), text);
}

void TKovaPresetWidgetHost::ProgressBegin(const QByteArray& text, int maximum)
{
    TProgress_Form& p = Progress();
    // A started preset operation runs to its end: no cancel.
    p.BeginOperation(QString::fromLatin1(text), qMax(1, maximum), [](QObject*) { });
    p.BitBtn1->hide();
    m_progress = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TKovaPresetWidgetHost::ProgressText(const QByteArray& text)
{
    if (m_progress)
        Progress().Operation_Label->setText(QString::fromLatin1(text));
}

void TKovaPresetWidgetHost::ProgressAdvance(int by)
{
    if (m_progress)
        Progress().ProgressBar->setValue(qMin(Progress().ProgressBar->maximum(), Progress().ProgressBar->value() + by));
}

void TKovaPresetWidgetHost::ProgressPosition(int position)
{
    if (m_progress)
        Progress().ProgressBar->setValue(position);
}

void TKovaPresetWidgetHost::ProgressMaximum(int maximum)
{
    if (m_progress)
        Progress().ProgressBar->setMaximum(qMax(1, maximum));
}

void TKovaPresetWidgetHost::ProgressEnd()
{
    if (!m_progress)
        return;
    m_progress = false;
    TProgress_Form& p = Progress();
    p.EndOperation();
    p.BitBtn1->show();
    QApplication::restoreOverrideCursor();
}

bool TKovaPresetWidgetHost::StorageDialog(TKova& unit, int mode, TKova_Preset_Choice& choice)
{
    TPreset_Storage_Dialog_Form dialog(QApplication::activeWindow(), mode, &unit);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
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
    ShowMessageBox(m_owner, QMessageBox::Critical, GetAppName(), QString::fromLatin1(text));
}

void TKovaCardFirmwareWidgetHost::Begin(int maximum)
{
    TProgress_Form& p = Progress();
    p.BeginOperation(QString(), maximum, [](QObject*) { });
    p.BitBtn1->hide();
    p.setFixedHeight(120);
    p.sub_operation->clear();
    p.sub_operation->show();
}

void TKovaCardFirmwareWidgetHost::SetMaximum(int maximum)
{
    Progress().ProgressBar->setMaximum(qMax(1, maximum));
}

void TKovaCardFirmwareWidgetHost::Operation(const QByteArray& text)
{
    Progress().Operation_Label->setText(QString::fromLatin1(text));
}

void TKovaCardFirmwareWidgetHost::SubOperation(const QByteArray& text)
{
    Progress().sub_operation->setText(QString::fromLatin1(text));
}

void TKovaCardFirmwareWidgetHost::Advance(int by)
{
    QProgressBar* bar = Progress().ProgressBar;
    bar->setValue(qMin(bar->maximum(), bar->value() + by));
}

void TKovaCardFirmwareWidgetHost::End()
{
    TProgress_Form& p = Progress();
    p.EndOperation();
    p.BitBtn1->show();
    p.setFixedHeight(140);
    p.sub_operation->clear();
    p.sub_operation->hide();
}

void InstallKovaPresetUi()
{
    KovaPresetUi().MakeHost = [](IUnitMenuHost& menu) -> std::unique_ptr<IKova_Preset_Host> {
        return std::make_unique<TKovaPresetWidgetHost>(menu);
    };
}
