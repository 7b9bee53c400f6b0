/*
 * Keeps the numbered backup groups in one vector and observes the unit factory for as long as it
 * lives. Calls that take a group number find the entry by a linear search over its decimal text,
 * so an entry has to be added before parameters can be attached to it. Each entry owns its
 * parameter object, and pointers handed out end when that object is replaced or its entry goes. A
 * unit the factory removes is passed on to the groups, which drop their references to it.
 */
#include "kova/backup/Backup_Groups.h"

#include "base/Unit_Identity.h"

#include <algorithm>

TBackup_Groups::TBackup_Groups(TUnit_Factory& factory)
    : m_factory(&factory)
{
    factory.AddObserver(this);
}

TBackup_Groups::~TBackup_Groups()
{
    // The QPointer reads null once the factory is destroyed, so a factory that went first is not
    // called.
    if (m_factory)
        m_factory->RemoveObserver(this);
}

TBackup_Groups* BackupGroupsOf(const TUnit_Factory* factory)
{
    return factory ? factory->FindObserver<TBackup_Groups>() : nullptr;
}

int TBackup_Groups::FindGroup(int number) const
{
    const QByteArray key = QByteArray::number(number);
    for (int i = 0; i < int(m_groups.size()); ++i)
        if (m_groups[size_t(i)].Number.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TBackup_Groups::AddAutoBackupGroup(int number, const QByteArray& name)
{
    // A negative number could clash with the -1 that marks a unit without a group, and a duplicate
    // would stay hidden behind the first match FindGroup answers.
    if (number < 0 || FindGroup(number) >= 0)
        return false;
    m_groups.push_back({ QByteArray::number(number), name, nullptr });
    return true;
}

void TBackup_Groups::SetAutoBackupGroupObject(int number, TBackupGroup* group)
{
    const int i = FindGroup(number);
    if (i < 0) {
        delete group; // the groups own what they are given
        return;
    }
    // Resetting a unique_ptr to the pointer it already holds would free the object and keep a
    // dangling pointer.
    if (m_groups[size_t(i)].Group.get() != group)
        m_groups[size_t(i)].Group.reset(group);
}

TBackupGroup* TBackup_Groups::GetAutoBackupGroup(int number) const
{
    const int i = FindGroup(number);
    return i < 0 ? nullptr : m_groups[size_t(i)].Group.get();
}

bool TBackup_Groups::AutoBackupGroupExists(int number) const
{
    return FindGroup(number) >= 0;
}

QByteArray TBackup_Groups::GetAutoBackupGroupName(int number) const
{
    const int i = FindGroup(number);
    return i < 0 ? QByteArray() : m_groups[size_t(i)].Name;
}

QByteArray TBackup_Groups::AutoBackupGroupLine(int index) const
{
    if (index < 0 || index >= int(m_groups.size()))
        return QByteArray();
    return m_groups[size_t(index)].Number + "=" + m_groups[size_t(index)].Name;
}

TBackupGroup* TBackup_Groups::AutoBackupGroupAt(int index) const
{
    return index < 0 || index >= int(m_groups.size()) ? nullptr : m_groups[size_t(index)].Group.get();
}

void TBackup_Groups::DeleteAutoBackupGroup(int number)
{
    const int i = FindGroup(number);
    if (i < 0)
        return;
    m_groups.erase(m_groups.begin() + i);
    // Units still carrying the number would otherwise belong to a later group added under it.
    if (m_factory)
        for (int u = 0; u < m_factory->Kova_Unit_Count(); ++u)
            if (TAbstractQelUnit* unit = m_factory->GetUnit(u); unit && unit->AutoBackupGroup() == number)
                unit->SetAutoBackupGroup(-1);
    UnitIdentityChanged();
}

void TBackup_Groups::ClearAutoBackupGroups()
{
    m_groups.clear();
}

void TBackup_Groups::SortAutoBackupGroups()
{
    // The "=" sorts before every digit and letter, as the platform's text
    // order has it: "1=..." comes before "10=...".
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const GroupEntry& a, const GroupEntry& b) {
        const int numbers = a.Number.compare(b.Number, Qt::CaseInsensitive);
        return numbers != 0 ? numbers < 0 : a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
}

void TBackup_Groups::UnitRemoved(TAbstractQelUnit* unit)
{
    // An entry without parameters has no group object to tell.
    for (GroupEntry& entry : m_groups)
        if (entry.Group)
            entry.Group->ForgetUnit(unit);
}

void TBackup_Groups::UnitFactoryGoing()
{
    // Its units are freed: nothing may point at them any more.
    m_groups.clear();
}
