/*
 * Translates between the alarm codes a unit keeps in its three category lists and the alarm names
 * an editor shows. Reading turns each code into a name and takes that name out of the available
 * ones; writing looks each name up again and hands three code lists back. UsesCardSpecificAlarms
 * picks the code width in both directions, so the unit's setting must not change between a read
 * and the matching write. The last functions work on the event log store instead, where alarm
 * types are matched by name.
 */
#include "kova/Alarm_Category_Codes.h"

#include "base/Abstract_Qel_Unit.h"
#include "kova/Kova_Alarm_Catalogue.h"
#include "kova/Kova_Object.h"

const char* const CategoryLimitText
    = "A maximum of 20 alarms can be assigned to a category. This operation would exceed this limit.";

bool UsesCardSpecificAlarms(TAbstractQelUnit* unit)
{
    auto* kova = qobject_cast<TKova*>(unit);
    return kova && kova->CardSpecificAlarmsEnabled();
}

QByteArray AlarmTypeText(TAbstractQelUnit* unit, int code)
{
    const int count = unit->GetAlarmTypeCount();
    for (int i = 0; i < count; ++i) {
        TAlarmType type;
        unit->GetAlarmType(i, type);
        if (type.Code == code)
            return type.Name;
    }
    return {};
}

// The 0 for an unknown name is also the mark of an unused list entry, which ReadAlarmCategoryTexts
// skips.
quint8 AlarmTypeValueByName(TAbstractQelUnit* unit, const QByteArray& text)
{
    const int count = unit->GetAlarmTypeCount();
    for (int i = 0; i < count; ++i) {
        TAlarmType type;
        unit->GetAlarmType(i, type);
        if (type.Name == text)
            return quint8(type.Code);
    }
    return 0;
}

QByteArray CardAlarmText(TAbstractQelUnit* unit, int alarmId, int slot)
{
    auto* kova = qobject_cast<TKova*>(unit);
    if (!kova)
        return {};
    const TCardSpecificAlarmCollection catalogue(*kova);
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TCardSpecificAlarmItem& item = catalogue.GetItem(i);
        if (item.AlarmId == alarmId && item.Slot == slot) {
            QByteArray text;
            item.GetDisplayText(text);
            return text;
        }
    }
    return {};
}

quint16 CardAlarmCodeByText(TAbstractQelUnit* unit, const QByteArray& text)
{
    auto* kova = qobject_cast<TKova*>(unit);
    if (!kova)
        return 0;
    const TCardSpecificAlarmCollection catalogue(*kova);
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TCardSpecificAlarmItem& item = catalogue.GetItem(i);
        QByteArray itemText;
        item.GetDisplayText(itemText);
        // The whole display text must match, slot suffix included, because one alarm name occurs
        // once per slot. Alarm id 10 in slot 8 gives 10 + 256 x 8 = 2058, which reading splits
        // back into 10 and 8.
        if (itemText == text)
            return quint16(item.AlarmId + 256 * item.Slot);
    }
    return 0;
}

bool ReadAlarmCategoryTexts(TAbstractQelUnit* unit, TAlarmCategoryTexts& texts)
{
    // Cleared first, so a caller that gets false holds empty lists and not those of an earlier
    // read.
    texts = TAlarmCategoryTexts();
    QList<QByteArray> names[3];
    if (UsesCardSpecificAlarms(unit)) {
        QList<quint16> lists[3];
        // The lists are handed over at full length and zeroed, so entries the unit leaves alone
        // count as unused.
        for (auto& list : lists)
            list.resize(AlarmCategoryListLength);
        if (!unit->GetAlarmCategoryListsWide(lists[0], lists[1], lists[2]))
            return false;
        for (int c = 0; c < 3; ++c)
            for (quint16 code : lists[c])
                if (code != 0)
                    names[c].append(CardAlarmText(unit, code & 0xFF, code >> 8));
    } else {
        QByteArray lists[3];
        for (auto& list : lists)
            list.resize(AlarmCategoryListLength, '\0');
        if (!unit->GetAlarmCategoryLists(lists[0], lists[1], lists[2]))
            return false;
        for (int c = 0; c < 3; ++c)
            for (char code : lists[c])
                if (code != 0)
                    names[c].append(AlarmTypeText(unit, quint8(code)));
    }
    // Available starts as the unit's whole vocabulary; the loop below removes what a category
    // already holds.
    const int count = unit->GetAlarmTypeCount();
    for (int i = 0; i < count; ++i) {
        TAlarmType type;
        unit->GetAlarmType(i, type);
        texts.Available.append(type.Name);
    }
    QList<QByteArray>* categories[3] = { &texts.Critical, &texts.Major, &texts.Minor };
    for (int c = 0; c < 3; ++c)
        for (const QByteArray& name : names[c]) {
            // A code the vocabulary does not know has an empty name. It is dropped here, so
            // writing these texts back does not carry it.
            if (name.isEmpty())
                continue;
            texts.Available.removeOne(name);
            categories[c]->append(name);
        }
    return true;
}

bool WriteAlarmCategoryTexts(TAbstractQelUnit* unit, const QList<QByteArray>& critical,
    const QList<QByteArray>& major, const QList<QByteArray>& minor)
{
    const QList<QByteArray>* texts[3] = { &critical, &major, &minor };
    if (UsesCardSpecificAlarms(unit)) {
        QList<quint16> lists[3];
        for (int c = 0; c < 3; ++c) {
            // The resize fills with zeros, so places after the last name go out as unused. Names
            // beyond the twentieth are not sent.
            lists[c].resize(MaxAlarmsPerCategory);
            for (int i = 0; i < texts[c]->size() && i < MaxAlarmsPerCategory; ++i)
                lists[c][i] = CardAlarmCodeByText(unit, texts[c]->at(i));
        }
        return unit->SetAlarmCategoryListsWide(lists[0], lists[1], lists[2]);
    }
    QByteArray lists[3];
    for (int c = 0; c < 3; ++c) {
        lists[c].resize(AlarmCategoryListLength, '\0');
        for (int i = 0; i < texts[c]->size() && i < AlarmCategoryListLength; ++i)
            lists[c][i] = char(AlarmTypeValueByName(unit, texts[c]->at(i)));
    }
    return unit->SetAlarmCategoryLists(lists[0], lists[1], lists[2]);
}

TAlarmEntry* AlarmTypeEntryOf(TLog& log, const QByteArray& alarmText)
{
    QByteArray name = alarmText;
    // The store keeps one entry per alarm name, not per slot, so "X [Slot 7]" is looked up as "X".
    const int slot = name.indexOf(" [Slot ");
    if (slot >= 0)
        name.truncate(slot);
    for (TAlarmEntry& entry : log.AlarmTypes())
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

void TAlarmTypeCategorySnapshot::Take(TLog& log)
{
    m_categories.clear();
    for (const TAlarmEntry& entry : log.AlarmTypes())
        m_categories.append({ entry.Name, entry.Category });
}

void TAlarmTypeCategorySnapshot::Restore(TLog& log) const
{
    // An entry whose name was not there at Take keeps its present category, and an empty snapshot
    // changes nothing. The first saved match decides.
    for (TAlarmEntry& entry : log.AlarmTypes())
        for (const auto& [name, category] : m_categories)
            if (name == entry.Name) {
                entry.Category = category;
                break;
            }
}
