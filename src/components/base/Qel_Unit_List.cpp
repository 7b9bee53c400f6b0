/*
 * Keeps the ordered list and the per-unit counts in step, so that a unit has a count exactly while
 * it is listed.
 */
#include "base/Qel_Unit_List.h"

void TAbstractQelUnitList::Add(TAbstractQelUnit* unit)
{
    m_units.append(unit);
    ++m_counts[unit];
}

int TAbstractQelUnitList::IndexOf(const TAbstractQelUnit* unit) const
{
    if (!Contains(unit))
        return -1;
    for (int i = 0; i < m_units.size(); ++i)
        if (m_units[i] == unit)
            return i;
    return -1;
}

void TAbstractQelUnitList::Remove(const TAbstractQelUnit* unit)
{
    const int i = IndexOf(unit);
    if (i < 0)
        return;
    m_units.removeAt(i);
    auto it = m_counts.find(unit);
    // The entry exists, as IndexOf found the unit. Added twice, it drops from 2 to 1 and Contains
    // stays true.
    if (--it.value() == 0)
        m_counts.erase(it);
}

void TAbstractQelUnitList::RemoveAll(const TAbstractQelUnit* unit)
{
    if (m_counts.remove(unit))
        m_units.removeIf([unit](const TAbstractQelUnit* u) { return u == unit; });
}

void TAbstractQelUnitList::Clear()
{
    m_units.clear();
    m_counts.clear();
}
