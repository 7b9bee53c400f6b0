#pragma once
// What the alarm-category editor exchanges with a unit: the alarm names of
// the unit's vocabulary, the three category lists as names, and the codes
// written back. A Kova rack with card-specific alarms speaks 16-bit codes
// (alarm id in the low byte, slot in the high byte); every other unit 8-bit
// alarm type values.
#include "stores/Log_Object_Global.h"

#include <QByteArray>
#include <QList>

class TAbstractQelUnit;
class TLog;

constexpr int MaxAlarmsPerCategory = 20;
// Entries per category read from a unit, and written in 8-bit codes (wide
// lists are written with MaxAlarmsPerCategory entries).
constexpr int AlarmCategoryListLength = 27;

extern const char* const CategoryLimitText;

// True for a Kova rack whose configuration selects card-specific alarms.
bool UsesCardSpecificAlarms(TAbstractQelUnit* unit);

// The name of the first alarm type of the unit with that value; empty when none.
QByteArray AlarmTypeText(TAbstractQelUnit* unit, int code);
// The value of the first alarm type of the unit with that name; 0 when none.
quint8 AlarmTypeValueByName(TAbstractQelUnit* unit, const QByteArray& text);
// The display text of the rack's card-specific alarm (name, " [Slot n]" for
// a slot above 0); empty when none or not a Kova rack.
QByteArray CardAlarmText(TAbstractQelUnit* unit, int alarmId, int slot);
// Alarm id + 256 x slot of the card-specific alarm with that text; 0 when none.
quint16 CardAlarmCodeByText(TAbstractQelUnit* unit, const QByteArray& text);

// The unit's alarms as names: those in no category, and the three categories.
struct TAlarmCategoryTexts {
    QList<QByteArray> Available;
    QList<QByteArray> Critical;
    QList<QByteArray> Major;
    QList<QByteArray> Minor;
};
// Reads the unit's lists in its vocabulary; false when the unit cannot give
// them yet (a Kova rack then asks for its configuration).
bool ReadAlarmCategoryTexts(TAbstractQelUnit* unit, TAlarmCategoryTexts& texts);
// Writes the three categories, given as names in the order to write, in the
// unit's vocabulary (a name the unit no longer knows becomes 0). The unit's
// answer: false when it did not take them.
bool WriteAlarmCategoryTexts(TAbstractQelUnit* unit, const QList<QByteArray>& critical,
    const QList<QByteArray>& major, const QList<QByteArray>& minor);

// The event log store's alarm-type entry of an alarm name (" [Slot n]" cut
// off); nullptr when none.
TAlarmEntry* AlarmTypeEntryOf(TLog& log, const QByteArray& alarmText);

// The categories of the event log store's alarm types at one moment, to put
// back moves that never reached the unit.
class TAlarmTypeCategorySnapshot {
public:
    void Take(TLog& log);
    // Puts every entry's category back; entries are matched by name.
    void Restore(TLog& log) const;
    bool Empty() const { return m_categories.isEmpty(); }

private:
    QList<QPair<QByteArray, TAlarm_Category>> m_categories;
};
