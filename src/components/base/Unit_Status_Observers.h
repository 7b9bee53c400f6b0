#pragma once
// Program-wide listeners of every unit's status replies, whatever its family
// (backup switching and the batch firmware update watch all units). Each
// observer is told after a unit has handled a status reply: its card
// records, alarm state and status text are current then.
#include <QList>

class TAbstractQelUnit;

class IUnitStatusObserver {
public:
    virtual ~IUnitStatusObserver() = default;
    virtual void UnitStatusReceived(TAbstractQelUnit& unit) = 0;
};

class TUnitStatusObservers {
public:
    // An observer is told once per reply however often it was added.
    void Add(IUnitStatusObserver* observer);
    void Remove(IUnitStatusObserver* observer);
    bool Contains(IUnitStatusObserver* observer) const { return m_observers.contains(observer); }
    // Tells every observer in the order they were added. An observer removed
    // by an earlier one is not told; the telling stops when the unit is freed.
    void Notify(TAbstractQelUnit& unit);

private:
    QList<IUnitStatusObserver*> m_observers;
};
