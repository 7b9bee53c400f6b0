/*
 * Lets units stand in as IAlarmSource objects: an adapter forwards each query to its unit, and a
 * map keyed by unit pointer hands out the same adapter for a unit until it is forgotten.
 */
#pragma once
// The main window's identities of the units in the Current Alarms list.
#include "Abstract_Qel_Unit.h"
#include "uCurrentAlarms.h"

#include <memory>
#include <unordered_map>

// A unit as the alarm list sees it.
class TUnitAlarmSource : public IAlarmSource {
public:
    explicit TUnitAlarmSource(TAbstractQelUnit* unit) : m_unit(unit) { }
    QByteArray ShortDescription() const override { return m_unit->ShortDescription(); }
    QByteArray IPAddress() const override { return m_unit->IPAddress(); }
    QByteArray SerialNumber() const override { return m_unit->SerialNumber(); }
    TQelUnitType QelUnitType() const override { return m_unit->QelUnitType(); }
    bool CanOpenView() const override { return m_unit->CanOpenView(); }
    bool GetAlarmGradingLists(TAlarmCategoryLists& lists) const override
    {
        QByteArray minor, major, critical;
        if (m_unit->GetAlarmCategoryLists(minor, major, critical)) {
            // Fills all 20 slots whatever the list length: with 3 bytes in minor, slots 0 to 2
            // take them and 3 to 19 become 0; bytes past the 20th are dropped.
            for (int i = 0; i < 20; ++i) {
                lists.Minor[size_t(i)] = quint8(i < minor.size() ? minor.at(i) : 0);
                lists.Major[size_t(i)] = quint8(i < major.size() ? major.at(i) : 0);
                lists.Critical[size_t(i)] = quint8(i < critical.size() ? critical.at(i) : 0);
            }
            QList<quint16> minorWide, majorWide, criticalWide;
            // Asked only once the byte lists succeeded; on failure PerSlot and the wide arrays
            // stay as the caller passed them. value(i) gives 0 past a list's end.
            if (m_unit->GetAlarmCategoryListsWide(minorWide, majorWide, criticalWide)) {
                lists.PerSlot = true;
                for (int i = 0; i < 20; ++i) {
                    lists.MinorWide[size_t(i)] = minorWide.value(i);
                    lists.MajorWide[size_t(i)] = majorWide.value(i);
                    lists.CriticalWide[size_t(i)] = criticalWide.value(i);
                }
            }
            return true;
        }
        return false;
    }

private:
    // Not owned, and dereferenced unchecked by every query, so it must be non-null and outlive
    // this object.
    TAbstractQelUnit* m_unit;
};

// One alarm-list identity per unit, made when the unit first reports and
// dropped when the unit goes.
class TUnitAlarmSources {
public:
    IAlarmSource* Of(TAbstractQelUnit* unit)
    {
        // Inserts an empty entry for a new unit; the reference lets the assignment below fill it
        // in place.
        auto& entry = m_sources[unit];
        if (!entry)
            entry = std::make_unique<TUnitAlarmSource>(unit);
        return entry.get();
    }
    IAlarmSource* Find(TAbstractQelUnit* unit) const
    {
        auto it = m_sources.find(unit);
        return it == m_sources.end() ? nullptr : it->second.get();
    }
    // Destroys the adapter, so pointers obtained from Of or Find dangle afterwards; an unknown
    // unit is a no-op.
    void Forget(TAbstractQelUnit* unit) { m_sources.erase(unit); }

private:
    std::unordered_map<TAbstractQelUnit*, std::unique_ptr<TUnitAlarmSource>> m_sources;
};

