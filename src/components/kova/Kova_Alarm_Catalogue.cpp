/*
 * Builds the list of card alarms a rack can raise, as pairs of alarm id and slot, and turns such
 * pairs into display text. The constructor fills the list from fixed id ranges through AddRow, and
 * lookups then scan it in order.
 */
#include "kova/Kova_Alarm_Catalogue.h"

#include "kova/Kova_Object.h"
#include "stores/Log_Object_Global.h"

void TCardSpecificAlarmItem::GetDisplayText(QByteArray& text) const
{
    text = AlarmTypeName(AlarmId);
    if (Slot > 0)
        text += " [Slot " + QByteArray::number(Slot) + "]";
}

TCardSpecificAlarmCollection::TCardSpecificAlarmCollection(const TKova& unit)
{
    const std::initializer_list<int> cards = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const std::initializer_list<int> audio = { 1, 2, 3, 4, 5, 6 };
    const std::initializer_list<int> transport = { 7, 8 };
    m_items.reserve(300);
    // Alarm 3 is listed only for a rack with this feature. The rows give 260 items with it and 252
    // without, so the reserved 300 are enough to avoid regrowth.
    if (unit.HasFeature(9, 69))
        AddRow(cards, 3, 3);
    AddRow(transport, 5, 10);
    AddRow(audio, 11, 14);
    AddRow(transport, 15, 16);
    AddRow({ 0 }, 17, 24);
    AddRow(transport, 25, 29);
    AddRow(audio, 50, 53);
    AddRow(audio, 58, 58);
    AddRow(audio, 144, 144);
    AddRow(audio, 59, 59);
    AddRow(transport, 60, 91);
    AddRow(transport, 92, 92);
    AddRow(transport, 94, 136);
}

// Both ends of the id range are included, and slots vary fastest: ids 5 to 10 on slots 7 and 8
// give 5/7, 5/8, 6/7 and so on, 12 items.
void TCardSpecificAlarmCollection::AddRow(std::initializer_list<int> slotList, int firstId, int lastId)
{
    for (int id = firstId; id <= lastId; ++id) {
        for (int slot : slotList) {
            TCardSpecificAlarmItem& item = Add();
            item.Slot = slot;
            item.AlarmId = quint8(id);
        }
    }
}

const TCardSpecificAlarmItem& TCardSpecificAlarmCollection::GetItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw ERangeError("Alarm catalogue index out of range");
    return m_items[index];
}

// The reference is good only until the next Add, which may move the items; fill it at once, as
// AddRow does.
TCardSpecificAlarmItem& TCardSpecificAlarmCollection::Add()
{
    m_items.append(TCardSpecificAlarmItem());
    return m_items.last();
}

void TCardSpecificAlarmCollection::GetAlarmText(quint16 code, QByteArray& text) const
{
    const quint8 id = quint8(code & 0xFF);
    const int slot = code >> 8;
    // The group codes are decided by the low byte alone, so the slot in the high byte does not
    // matter for them.
    switch (id) {
    case 255: text = "CRITICAL ALARM GROUP"; return;
    case 254: text = "MAJOR ALARM GROUP"; return;
    case 253: text = "MINOR ALARM GROUP"; return;
    case 252: text = "ACO BUZZER"; return;
    default: break;
    }
    for (const TCardSpecificAlarmItem& item : m_items) {
        if (item.AlarmId == id && item.Slot == slot) {
            item.GetDisplayText(text);
            return;
        }
    }
}

const std::array<quint8, 19>& KovaStandardAlarmCodes()
{
    static const std::array<quint8, 19> codes = { 1, 5, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 23, 16, 15, 6 };
    return codes;
}
