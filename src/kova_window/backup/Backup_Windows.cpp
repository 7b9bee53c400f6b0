/*
 * Holds the two long-lived backup windows, the group manager and the monitor, and opens the
 * assignment window on demand. Both are kept in guarded pointers that turn null when the form is
 * deleted, so the functions here can test for a window without being told that it has gone.
 */
#include "kova_window/backup/Backup_Windows.h"

#include "kova_window/backup/AutoBackup_Group_Form.h"
#include "kova_window/backup/System_Backup_Form.h"
#include "kova_window/backup/Unit_Group_Assignment_Form.h"
#include "kova/Kova_Presets.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QPointer>

namespace {

QPointer<TAutoBackup_Group_Form>& GroupForm()
{
    static QPointer<TAutoBackup_Group_Form> form;
    return form;
}

QPointer<TSystem_Backup_Form>& Monitor()
{
    static QPointer<TSystem_Backup_Form> form;
    return form;
}

} // namespace

void RegisterBackupWindows()
{
    // A second call keeps the existing form.
    if (!GroupForm())
        GroupForm() = new TAutoBackup_Group_Form;
    KovaPresetUi().BackupGroupWindow = true;
}

void UnregisterBackupWindows()
{
    KovaPresetUi().BackupGroupWindow = false;
    CloseBackupMonitor();
    delete GroupForm().data();
}

TAutoBackup_Group_Form* AutoBackupGroupForm()
{
    return GroupForm();
}

bool ChooseUnitBackupGroup(TUnit_Factory* factory, const QByteArray& text, int& group)
{
    TUnit_Group_Assignment_Form form(factory, text, QApplication::activeWindow());
    form.SelectGroup(group);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    // Group is written only after OK; a cancelled window leaves the caller's value as it was.
    group = form.GetSelectedGroupNum();
    return true;
}

bool ManageAutoBackupGroups(TUnit_Factory* factory)
{
    TAutoBackup_Group_Form* form = GroupForm();
    if (!form)
        return false;
    // The form is reused, so it gets the caller's factory before each run.
    form->SetFactory(factory);
    ExecModal(*form);
    return true;
}

TSystem_Backup_Form* OpenBackupMonitor(TUnit_Factory* factory, TComputer* computer, QWidget* owner)
{
    // An open monitor keeps its own factory, computer and owner; the arguments are ignored.
    if (TSystem_Backup_Form* open = Monitor()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (!factory)
        return nullptr;
    auto* form = new TSystem_Backup_Form(factory, computer, owner);
    DeleteOnCloseAfterLoops(form);
    Monitor() = form;
    form->show();
    return form;
}

TSystem_Backup_Form* BackupMonitor()
{
    return Monitor();
}

void CloseBackupMonitor()
{
    // Deleting the form bypasses closeEvent and so its question; deleting null does nothing.
    delete Monitor().data();
}
