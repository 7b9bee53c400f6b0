#include "base/Unit_Status_Observers.h"

#include "base/Abstract_Qel_Unit.h"

#include <QPointer>

void TUnitStatusObservers::Add(IUnitStatusObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TUnitStatusObservers::Remove(IUnitStatusObserver* observer)
{
    m_observers.removeAll(observer);
}

void TUnitStatusObservers::Notify(TAbstractQelUnit& unit)
{
    const QPointer<TAbstractQelUnit> alive(&unit);
    const QList<IUnitStatusObserver*> observers = m_observers;
    for (IUnitStatusObserver* observer : observers) {
        if (!alive)
            return;
        if (m_observers.contains(observer))
            observer->UnitStatusReceived(unit);
    }
}

TUnitStatusObservers& TAbstractQelUnit::StatusObservers()
{
    static TUnitStatusObservers observers;
    return observers;
}
