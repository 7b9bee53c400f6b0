#pragma once
// The automatic backup groups of a run, kept by number: the session owns
// them (TNms_Session::BackupGroups), on its unit factory. Each entry is a
// line "number=name" with, for a group that has parameters, its TBackupGroup.
// The groups watch the factory: a removed unit is forgotten by every group.
// Code that holds only the factory finds them with BackupGroupsOf.
#include "kova/backup/Backup_Group.h"
#include "base/Unit_Factory.h"

#include <QByteArray>
#include <QPointer>
#include <memory>
#include <vector>

class TBackup_Groups : public IUnitFactoryObserver {
public:
    explicit TBackup_Groups(TUnit_Factory& factory);
    ~TBackup_Groups() override;
    TBackup_Groups(const TBackup_Groups&) = delete;
    TBackup_Groups& operator=(const TBackup_Groups&) = delete;

    bool AddAutoBackupGroup(int number, const QByteArray& name);
    // Attaches Group's parameters to the entry Number; the groups own what
    // they are given (freed at once when Number has no entry).
    void SetAutoBackupGroupObject(int number, TBackupGroup* group);
    TBackupGroup* GetAutoBackupGroup(int number) const;
    bool AutoBackupGroupExists(int number) const;
    QByteArray GetAutoBackupGroupName(int number) const;
    // Removes the entry; the factory's units in it belong to no group.
    void DeleteAutoBackupGroup(int number);
    // Sorts the groups by their lines ("number=name", ignoring case), so
    // "10=..." comes before "2=..." and "1=..." before "10=...".
    void SortAutoBackupGroups();
    void ClearAutoBackupGroups();
    int AutoBackupGroupCount() const { return int(m_groups.size()); }
    QByteArray AutoBackupGroupLine(int index) const;
    // The parameters attached to the entry at Index of the list; null when
    // it has none (or Index is out of range).
    TBackupGroup* AutoBackupGroupAt(int index) const;

    void UnitRemoved(TAbstractQelUnit* unit) override;
    void UnitFactoryGoing() override;

private:
    struct GroupEntry {
        QByteArray Number; // decimal text
        QByteArray Name;
        std::unique_ptr<TBackupGroup> Group;
    };
    int FindGroup(int number) const;

    QPointer<TUnit_Factory> m_factory;
    std::vector<GroupEntry> m_groups;
};

// The backup groups kept on Factory; null when none are.
TBackup_Groups* BackupGroupsOf(const TUnit_Factory* factory);
