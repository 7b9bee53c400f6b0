#pragma once
// TAbstractQelUnitList: references to units (the backup rules' failing and
// acted-on units).
#include <QHash>
#include <QList>

class TAbstractQelUnit;

// References to units, in order, a unit possibly more than once; the list
// owns nothing. Membership is answered from an index, so the evaluation's
// look-ups stay cheap with hundreds of units.
class TAbstractQelUnitList {
public:
    void Add(TAbstractQelUnit* unit);
    int IndexOf(const TAbstractQelUnit* unit) const;
    bool Contains(const TAbstractQelUnit* unit) const { return m_counts.contains(unit); }
    // Removes the first occurrence.
    void Remove(const TAbstractQelUnit* unit);
    // Removes every occurrence.
    void RemoveAll(const TAbstractQelUnit* unit);
    TAbstractQelUnit* GetItem(int index) const { return m_units.value(index); }
    int Count() const { return int(m_units.size()); }
    bool IsEmpty() const { return m_units.isEmpty(); }
    void Clear();
    const QList<TAbstractQelUnit*>& Items() const { return m_units; }

private:
    QList<TAbstractQelUnit*> m_units;
    QHash<const TAbstractQelUnit*, int> m_counts;
};
