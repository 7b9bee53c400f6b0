#pragma once
// Program-wide listeners of every unit's status replies, whatever its family
// (backup switching and the batch firmware update watch all units). Each
// observer is told after a unit has handled a status reply: its card
// records, alarm state and status text are current then. Each is also told
// every card reprogramming report a unit receives (the reprogramming
// dialog and the batch firmware update follow them), and when a unit that
// installs its own firmware hands itself over to the reboot wait.
#include <QList>
#include <functional>

class TAbstractQelUnit;

class IUnitStatusObserver {
public:
    virtual ~IUnitStatusObserver() = default;
    virtual void UnitStatusReceived(TAbstractQelUnit& unit) = 0;
    // A card's reprogramming report: status 0 done, 1 in progress (with the
    // attempt and percent), 2 no firmware file, 3 erase failed, 4
    // reprogramming failed (also a refused request).
    virtual void CardReprogramReport(TAbstractQelUnit& /*unit*/, int /*slot*/, int /*status*/, int /*attempt*/,
        int /*percent*/)
    {
    }
    // A unit that installs its own firmware has ended its installation and
    // reboots (Slot: the slot of the action, 9 for the unit itself).
    virtual void UnitRebooting(TAbstractQelUnit& /*unit*/, int /*slot*/) { }
    // True while the observer follows a firmware upgrade of the unit (a
    // unit reports its own installation progress only then).
    virtual bool FollowsUpgradeOf(const TAbstractQelUnit& /*unit*/) const { return false; }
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
    // The same for a card reprogramming report.
    void NotifyCardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt, int percent);
    void NotifyUnitRebooting(TAbstractQelUnit& unit, int slot);
    // True when an observer follows a firmware upgrade of the unit.
    bool UpgradeFollowed(const TAbstractQelUnit& unit) const;

private:
    void Tell(TAbstractQelUnit& unit, const std::function<void(IUnitStatusObserver&)>& tell);
    QList<IUnitStatusObserver*> m_observers;
};
