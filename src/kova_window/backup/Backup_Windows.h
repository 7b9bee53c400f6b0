#pragma once
// The backup windows of the program: the group manager made once at
// start-up (the rack's "Manage Auto-Backup Groups..."), the assignment
// window of "Add Unit To Auto-backup Group..." and the one backup monitor,
// which the main window opens from its "Backup Monitor" button.
#include <QByteArray>

class TAutoBackup_Group_Form;
class TComputer;
class TSystem_Backup_Form;
class TUnit_Factory;
class QWidget;

// Makes the group manager and gives the rack's popup its windows.
void RegisterBackupWindows();
// Frees the group manager and the monitor; the rack's popup has no windows.
void UnregisterBackupWindows();
TAutoBackup_Group_Form* AutoBackupGroupForm();

// The assignment window for one unit (Text: address and serial number),
// modal, with the unit's group Group selected; on OK Group is the chosen
// group and the answer true.
bool ChooseUnitBackupGroup(TUnit_Factory* factory, const QByteArray& text, int& group);
// The group manager, modal, on Factory; false when it does not exist.
bool ManageAutoBackupGroups(TUnit_Factory* factory);

// Brings the open monitor to the front, or makes and shows it as a dialog
// of Owner (the main window), which a window manager keeps in front of it.
TSystem_Backup_Form* OpenBackupMonitor(TUnit_Factory* factory, TComputer* computer, QWidget* owner = nullptr);
// The open monitor; null when none.
TSystem_Backup_Form* BackupMonitor();
// Frees the open monitor without asking (the end of the run): monitoring
// stops and its record is written.
void CloseBackupMonitor();
