#pragma once
// The alarms a Kova rack can raise, each tied to the slot that raises it.
// The alarm-category editor, the alarm relay assignment and the control
// card panel list and name the alarms from it; the unit's alarm type
// operations answer from it. A catalogue is built for one unit and lives
// for one call.
#include <QByteArray>
#include <QList>
#include <array>

class TKova;

struct TCardSpecificAlarmItem {
    int Slot = 0;        // 0: the rack as a whole; 1-8: a card slot
    quint8 AlarmId = 0;  // a code of the Kova log-code vocabulary

    // The vocabulary name of the alarm, with " [Slot n]" for a card slot.
    void GetDisplayText(QByteArray& text) const;
};

class TCardSpecificAlarmCollection {
public:
    // An empty collection filled with the catalogue for that unit.
    explicit TCardSpecificAlarmCollection(const TKova& unit);

    int Count() const { return int(m_items.size()); }
    // Range error outside 0 .. Count-1.
    const TCardSpecificAlarmItem& GetItem(int index) const;
    TCardSpecificAlarmItem& Add();

    // Code: low byte the alarm id, high byte the slot. The group codes 252 to
    // 255 have texts of their own; Text is left as it was when nothing matches.
    void GetAlarmText(quint16 code, QByteArray& text) const;

private:
    void AddRow(std::initializer_list<int> slotList, int firstId, int lastId);

    QList<TCardSpecificAlarmItem> m_items;
};

// The 19 alarm codes a rack offers while its card-specific alarms are off.
const std::array<quint8, 19>& KovaStandardAlarmCodes();
