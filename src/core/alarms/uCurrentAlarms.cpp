/*
 * Keeps the list of active, acknowledged and cleared unit alarms, grades them and chooses the
 * sound to play. Reports come in through SetUnitAlarm or SetUnitAlarms and end in RaiseAlarm or
 * ClearAlarm, which change the entry and queue a copy of it for PlayNextSound. Entries live in
 * m_items, while m_index, m_byId and m_byUnit hold iterators to them, so an entry must be removed
 * through Erase. State and severity of a listed entry must change through SetState and
 * SetSeverity, or the counters go wrong.
 */
#include "alarms/uCurrentAlarms.h"
#include "settings/Unit_Class_Table.h"

#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"

#include <QFileInfo>

#include <cstring>

const QByteArray UnitDisconnectedText = QByteArrayLiteral("Unit disconnected");

namespace {

constexpr double MsPerDay = 86400000.0;

// Kova sync failures A to D take the one-byte category of code 1.
quint8 OneByteLookupCode(quint8 code)
{
    return (code >= 50 && code <= 53) ? 1 : code;
}

} // namespace

QByteArray AlarmSourceModelName(const IAlarmSource& unit)
{
    const TUnitClass* row = FindUnitClass(int(unit.QelUnitType()));
    return row ? QByteArray(row->ModelName) : QByteArray();
}

TAlarm_Category GradeFromCategoryLists(
    const TAlarmCategoryLists& lists, qint32 slot, quint8 alarmCode, TAlarm_Category current)
{
    // A code found in no list keeps its current grade. The lists are scanned from minor to
    // critical and a later match overwrites an earlier one, so a code in several lists gets the
    // highest.
    TAlarm_Category result = current;
    if (lists.PerSlot) {
        // A wide entry holds the slot in its high byte and the code in its low byte: 0x0305 is
        // code 5 on slot 3. A slot outside 0 to 255 matches nothing.
        const auto scan = [&](const std::array<quint16, 20>& list, TAlarm_Category category) {
            for (quint16 entry : list)
                if ((entry & 0xFF) == alarmCode && qint32(entry >> 8) == slot)
                    result = category;
        };
        scan(lists.MinorWide, cMinor);
        scan(lists.MajorWide, cMajor);
        scan(lists.CriticalWide, cCritical);
    } else {
        // Only the one-byte lists fold codes 50 to 53 into 1; the per-slot lists compare the code
        // as reported.
        const quint8 code = OneByteLookupCode(alarmCode);
        const auto scan = [&](const std::array<quint8, 20>& list, TAlarm_Category category) {
            for (quint8 entry : list)
                if (entry == code)
                    result = category;
        };
        scan(lists.Minor, cMinor);
        scan(lists.Major, cMajor);
        scan(lists.Critical, cCritical);
    }
    return result;
}

TAlarm_Category GradeAlarm(const IAlarmSource& unit, qint32 slot, quint8 alarmCode, TAlarm_Category current)
{
    if (UnitTypeHas(unit.QelUnitType(), ucAlarmGradingLists)) {
        TAlarmCategoryLists lists;
        // Without lists there is nothing to grade by, so the entry keeps the grade it has.
        if (!unit.GetAlarmGradingLists(lists))
            return current;
        return GradeFromCategoryLists(lists, slot, alarmCode, current);
    }
    // Unit types without grading lists are graded by the code alone.
    switch (alarmCode) {
    case 253:
        return cMinor;
    case 254:
        return cMajor;
    case 255:
        return cCritical;
    case 35:
        return current;
    default:
        return cNone;
    }
}

size_t qHash(const TAlarmKey& key, size_t seed) noexcept
{
    // Covers the four fields that identify an entry; the key's equality must use the same ones, or
    // lookups would miss.
    return qHashMulti(seed, key.Unit, key.Slot, key.AlarmCode, key.Text);
}

// ---- TAlarmCollection ---------------------------------------------------------

TAlarmCollection::TAlarmCollection()
{
    // Tick and day are taken together as the base for Now(), which adds elapsed ticks and does not
    // read the system clock again. 43,200,000 ms after the base it returns the base day plus 0.5.
    m_baseTick = platform::GetTickCount64();
    m_baseDay = DateTimeToDayNumber(QDateTime::currentDateTime());
    StartLockout();
}

void TAlarmCollection::StartLockout()
{
    m_lockoutStart = platform::GetTickCount64();
}

bool TAlarmCollection::LockoutActive() const
{
    // The difference is taken first, and the lockout is over once exactly LockoutPeriodMs have
    // passed.
    return platform::GetTickCount64() - m_lockoutStart < LockoutPeriodMs;
}

double TAlarmCollection::Now() const
{
    return m_baseDay + double(platform::GetTickCount64() - m_baseTick) / MsPerDay;
}

bool TAlarmCollection::SetUnitAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName,
    quint8 alarmCode, const QByteArray& text, bool raised)
{
    if (!unit)
        return false;
    // While the unit's view cannot be opened, only its disconnection is accepted, both raised and
    // cleared.
    if (!unit->CanOpenView() && text != UnitDisconnectedText)
        return false;
    if (raised)
        return RaiseAlarm(unit, slot, slotName, alarmCode, text, LockoutActive());
    return ClearAlarm(unit, slot, alarmCode, text);
}

TAlarmCollection::TUnitEntry* TAlarmCollection::FindUnitEntry(
    TUnitEntries& unit, qint32 slot, quint8 alarmCode, const QByteArray& text)
{
    // Sizes are compared before memcmp, which therefore stays inside both texts. Equal pointers
    // mean a shared buffer and spare the comparison.
    const auto same = [&](const TUnitEntry& e) {
        return e.Slot == slot && e.AlarmCode == alarmCode && e.TextSize == text.size()
            && (e.Text == text.constData() || std::memcmp(e.Text, text.constData(), size_t(e.TextSize)) == 0);
    };
    std::vector<TUnitEntry>& entries = unit.Entries;
    // Tries the entry after the last hit first, so reports that arrive in the entries' order are
    // each found at once. A hit at index 4 leaves Next at 5; when the guess fails, the scan starts
    // at 0.
    if (unit.Next < entries.size() && same(entries[unit.Next]))
        return &entries[unit.Next++];
    for (size_t i = 0; i < entries.size(); ++i)
        if (same(entries[i])) {
            unit.Next = i + 1;
            return &entries[i];
        }
    return nullptr;
}

TAlarmCollection::TUnitEntry* TAlarmCollection::UnitEntryOf(const TAlarmCollectionItem& item)
{
    const auto found = m_byUnit.find(item.Unit);
    if (found == m_byUnit.end())
        return nullptr;
    for (TUnitEntry& e : found->Entries)
        if (&*e.It == &item)
            return &e;
    return nullptr;
}

int TAlarmCollection::SetUnitAlarms(IAlarmSource* unit, const TUnitAlarmReport* reports, int count)
{
    if (!unit || count <= 0)
        return 0;
    // Neither can change while the batch is applied: nothing else runs.
    const bool canOpenView = unit->CanOpenView();
    const bool preExisting = LockoutActive();
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        const TUnitAlarmReport& r = reports[i];
        if (!canOpenView && *r.Text != UnitDisconnectedText)
            continue;
        // Creates an empty record for a unit not seen before; the cleanup after the loop removes
        // it if no entry was added.
        TUnitEntries& entries = m_byUnit[unit];
        // Points into a vector that RaiseAlarm may grow, so it must not be used after that call.
        const TUnitEntry* entry = FindUnitEntry(entries, r.Slot, r.AlarmCode, *r.Text);
        if (r.Raised) {
            // A standing condition changes nothing.
            if (!entry || entry->State == asCleared)
                changed += RaiseAlarm(unit, r.Slot, *r.SlotName, r.AlarmCode, *r.Text, preExisting) ? 1 : 0;
        } else if (entry) {
            if (entry->State != asCleared)
                ClearAlarm(unit, r.Slot, r.AlarmCode, *r.Text);
            // Counts an already cleared entry too, in line with ClearAlarm, which returns true
            // whenever the entry exists.
            ++changed;
        }
    }
    if (const auto found = m_byUnit.find(unit); found != m_byUnit.end() && found->Entries.empty())
        m_byUnit.erase(found);
    return changed;
}

TAlarmCollectionItem* TAlarmCollection::FindItem(const TAlarmKey& key)
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : &*found.value();
}

const TAlarmCollectionItem* TAlarmCollection::Find(
    const IAlarmSource* unit, qint32 slot, quint8 alarmCode, const QByteArray& text) const
{
    const auto found = m_index.constFind(TAlarmKey { unit, slot, alarmCode, text });
    return found == m_index.constEnd() ? nullptr : &*found.value();
}

const TAlarmCollectionItem* TAlarmCollection::Item(quint64 id) const
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.constEnd() ? nullptr : &*found.value();
}

void TAlarmCollection::Tally(const TAlarmCollectionItem& item, int delta)
{
    // Active entries are counted by severity and cleared ones in a single total; acknowledged
    // entries are in neither.
    if (item.State == asActive && item.Severity < m_activeBySeverity.size())
        m_activeBySeverity[item.Severity] += delta;
    else if (item.State == asCleared)
        m_cleared += delta;
}

void TAlarmCollection::SetState(TAlarmCollectionItem& item, quint8 state)
{
    // The entry is taken out of the counters under its old state and put back under the new one.
    // The unit entry's copy of the state must follow, as SetUnitAlarms decides by it without
    // looking at the item.
    Tally(item, -1);
    item.State = state;
    Tally(item, +1);
    if (TUnitEntry* e = UnitEntryOf(item))
        e->State = state;
}

void TAlarmCollection::SetSeverity(TAlarmCollectionItem& item, quint8 severity)
{
    Tally(item, -1);
    item.Severity = severity;
    Tally(item, +1);
}

bool TAlarmCollection::RaiseAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName,
    quint8 alarmCode, const QByteArray& text, bool preExisting)
{
    const TAlarmKey key { unit, slot, alarmCode, text };
    // A known key never gets a second entry. An active or acknowledged one is left alone, so
    // repeated reports do not undo an acknowledgement. A cleared one becomes active again with its
    // id and severity kept, and with the real time even during the lockout.
    if (TAlarmCollectionItem* item = FindItem(key)) {
        if (item->State != asCleared)
            return false;
        SetState(*item, asActive);
        item->RaisedTime = Now();
        m_queue.push_back(*item);
        return true;
    }
    TAlarmCollectionItem item;
    item.Unit = unit;
    item.Text = text;
    item.RaisedTime = preExisting ? 0 : Now();
    item.Slot = slot;
    item.AlarmCode = alarmCode;
    item.SlotName = slotName;
    item.State = asActive;
    // Ids must not be 0, which m_sounding and the table model use for "no entry".
    item.Id = m_nextId++;
    // A disconnection is critical whatever the unit's grading says.
    if (text == UnitDisconnectedText)
        item.Severity = cCritical;
    else
        item.Severity = GradeAlarm(*unit, slot, alarmCode, TAlarm_Category(item.Severity));
    m_items.push_back(item);
    const auto it = std::prev(m_items.end());
    m_index.insert(key, it);
    m_byId.insert(item.Id, it);
    TUnitEntries& entries = m_byUnit[unit];
    // The text pointer comes from the listed item and not from the local one, so it lives as long
    // as the entry; the text must not change while it is listed.
    entries.Entries.push_back({ slot, alarmCode, it->State, it->Text.constData(), it->Text.size(), it });
    entries.Next = entries.Entries.size();
    Tally(*it, +1);
    // A copy, so that PlayNextSound can tell whether the state has changed since.
    m_queue.push_back(*it);
    return true;
}

bool TAlarmCollection::ClearAlarm(IAlarmSource* unit, qint32 slot, quint8 alarmCode, const QByteArray& text)
{
    TAlarmCollectionItem* item = FindItem(TAlarmKey { unit, slot, alarmCode, text });
    if (!item)
        return false;
    if (item->State != asCleared) {
        // Silences the player only if this entry's own sound is the one playing. The cleared entry
        // stays listed until it is acknowledged or removed.
        if (item->Id == m_sounding && PlayerPlaying())
            StopPlayer();
        SetState(*item, asCleared);
        m_queue.push_back(*item);
    }
    return true;
}

void TAlarmCollection::StopPlayer()
{
    if (m_player)
        m_player->StopAndRewind();
}

void TAlarmCollection::Acknowledge(quint64 id)
{
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return;
    TItems::iterator it = found.value();
    if (it->State == asAcknowledged)
        return;
    if (it->Id == m_sounding && PlayerPlaying())
        StopPlayer();
    // Acknowledging takes an active alarm to acknowledged, but removes a cleared one from the
    // list.
    if (it->State == asActive)
        SetState(*it, asAcknowledged);
    else
        Erase(it); // keys are unique: this is the one Cleared entry of its key
}

void TAlarmCollection::Erase(TItems::iterator it)
{
    // The counters, keys and unit entry are all read through the iterator, so the list erase must
    // come last.
    Tally(*it, -1);
    m_index.remove(TAlarmKey::Of(*it));
    m_byId.remove(it->Id);
    if (const auto unit = m_byUnit.find(it->Unit); unit != m_byUnit.end()) {
        std::vector<TUnitEntry>& entries = unit->Entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].It == it) {
                entries.erase(entries.begin() + qsizetype(i));
                // Keeps Next on the same entry after the shift: with Next at 4, erasing index 1
                // makes it 3.
                if (unit->Next > i)
                    --unit->Next;
                break;
            }
        if (entries.empty())
            m_byUnit.erase(unit);
    }
    if (m_sounding == it->Id)
        m_sounding = 0;
    m_items.erase(it);
}

void TAlarmCollection::RemoveCleared()
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        // Erase invalidates the iterator, so the next one is taken beforehand.
        const auto next = std::next(it);
        if (it->State == asCleared)
            Erase(it);
        it = next;
    }
}

int TAlarmCollection::RemoveUnitAlarms(const IAlarmSource* unit)
{
    // The unit's own entries, so that removing every unit of a large
    // network does not walk the whole list for each.
    const auto found = m_byUnit.constFind(unit);
    if (found == m_byUnit.constEnd())
        return 0;
    // The iterators are copied first because Erase shrinks the unit's vector and finally removes
    // its record. Queued copies of these alarms remain, and PlayNextSound skips them when their
    // key is no longer found.
    std::vector<TItems::iterator> items;
    items.reserve(found->Entries.size());
    for (const TUnitEntry& e : found->Entries)
        items.push_back(e.It);
    for (TItems::iterator it : items)
        Erase(it);
    return int(items.size());
}

void TAlarmCollection::LookupSeverity(quint64 id)
{
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return;
    TAlarmCollectionItem& item = *found.value();
    if (item.Unit)
        SetSeverity(item, GradeAlarm(*item.Unit, item.Slot, item.AlarmCode, TAlarm_Category(item.Severity)));
}

void TAlarmCollection::PlaySoundFile(const QString& fileName)
{
    if (!m_player || fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    m_player->Play(fileName);
}

void TAlarmCollection::PlayNextSound()
{
    // Switching audible alarms off also stops a sound that has already started.
    if (!AudibleAlarmsEnabled && PlayerPlaying())
        StopPlayer();

    // Queued changes come before looped sounds, and at most one sound starts per call, so this has
    // to be called repeatedly.
    if (!m_queue.empty() && !PlayerPlaying()) {
        while (!m_queue.empty()) {
            const TAlarmCollectionItem change = m_queue.front();
            m_queue.pop_front();
            TAlarmCollectionItem* live = FindItem(TAlarmKey::Of(change));
            // Skips changes that are out of date. If an alarm is raised and cleared before its
            // turn, the active copy no longer matches and only the cleared sound plays.
            if (!live || live->State != change.State)
                continue;
            // An active alarm without a severity has no sound, so the loop goes straight on to the
            // next change.
            const bool sounds = change.State == asCleared
                || (change.State == asActive && change.Severity >= cMinor && change.Severity <= cCritical);
            if (AudibleAlarmsEnabled && sounds) {
                if (change.State == asCleared)
                    PlaySoundFile(ClearedAlarmSound);
                else if (change.Severity == cMinor)
                    PlaySoundFile(MinorAlarmSound);
                else if (change.Severity == cMajor)
                    PlaySoundFile(MajorAlarmSound);
                else
                    PlaySoundFile(CriticalAlarmSound);
            }
            // Also reached with audible alarms off: the change is used up silently. The id lets
            // ClearAlarm and Acknowledge stop this sound.
            if (sounds) {
                m_sounding = live->Id;
                return;
            }
        }
        return;
    }

    if (!AudibleAlarmsEnabled || PlayerPlaying())
        return;
    // The highest severity that is both active and set to loop wins. With an active critical alarm
    // whose loop is off, an active major one can still sound.
    if (HasActiveCritical() && CriticalAlarmSoundLoop)
        PlaySoundFile(CriticalAlarmSound);
    else if (HasActiveMajor() && MajorAlarmSoundLoop)
        PlaySoundFile(MajorAlarmSound);
    else if (HasActiveMinor() && MinorAlarmSoundLoop)
        PlaySoundFile(MinorAlarmSound);
    else if (HasCleared() && ClearedAlarmSoundLoop)
        PlaySoundFile(ClearedAlarmSound);
}
