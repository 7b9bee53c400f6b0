/*
 * Passes events of a unit on to registered observers. The three notifying methods differ only in
 * the call they wrap; Tell does the walk over the list and copes with observers that change it or
 * free the unit meanwhile. Observers are held as plain pointers, so each must be removed before it
 * is destroyed.
 */
#include "base/Unit_Status_Observers.h"

#include "base/Abstract_Qel_Unit.h"

#include <QPointer>

void TUnitStatusObservers::Add(IUnitStatusObserver* observer)
{
    // A second entry would make the observer hear each event twice.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TUnitStatusObservers::Remove(IUnitStatusObserver* observer)
{
    m_observers.removeAll(observer);
}

void TUnitStatusObservers::Notify(TAbstractQelUnit& unit)
{
    Tell(unit, [&unit](IUnitStatusObserver& observer) { observer.UnitStatusReceived(unit); });
}

void TUnitStatusObservers::NotifyCardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt,
    int percent)
{
    Tell(unit, [&](IUnitStatusObserver& observer) {
        observer.CardReprogramReport(unit, slot, status, attempt, percent);
    });
}

void TUnitStatusObservers::NotifyUnitRebooting(TAbstractQelUnit& unit, int slot)
{
    Tell(unit, [&](IUnitStatusObserver& observer) { observer.UnitRebooting(unit, slot); });
}

bool TUnitStatusObservers::UpgradeFollowed(const TAbstractQelUnit& unit) const
{
    for (const IUnitStatusObserver* observer : m_observers)
        if (observer->FollowsUpgradeOf(unit))
            return true;
    return false;
}

void TUnitStatusObservers::Tell(TAbstractQelUnit& unit, const std::function<void(IUnitStatusObserver&)>& tell)
{
    // Every status reply of every unit comes here.
    if (m_observers.isEmpty())
        return;
    const QPointer<TAbstractQelUnit> alive(&unit);
    // The walk uses a copy because a call may add or remove observers. The live list is asked
    // again before each call, so one removed meanwhile is not touched; one added waits for the
    // next event.
    const QList<IUnitStatusObserver*> observers = m_observers;
    for (IUnitStatusObserver* observer : observers) {
        if (!alive)
            return;
        if (m_observers.contains(observer))
            tell(*observer);
    }
}

TUnitStatusObservers& TAbstractQelUnit::StatusObservers()
{
    static TUnitStatusObservers observers;
    return observers;
}
