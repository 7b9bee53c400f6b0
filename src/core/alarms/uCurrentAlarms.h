#pragma once
// The Current Alarms list: one entry per alarm condition of every unit, with
// its severity and state, the queue of changes that feeds the alarm sounds and
// the sound rule played on the window's 250 ms tick. Holds no widgets; the
// window (TCurrent_Alarms_Form) shows it through TCurrentAlarmsModel.
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h" // day numbers
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <deque>
#include <list>
#include <vector>

// The alarm category lists of a unit's control card (a Kova rack's MCU
// configuration): twenty one-byte alarm codes per category and, used when
// PerSlot is set, twenty 16-bit entries per category holding the alarm code
// in the low byte and the card slot in the high byte.
struct TAlarmCategoryLists {
    bool PerSlot = false;
    std::array<quint8, 20> Minor{};
    std::array<quint8, 20> Major{};
    std::array<quint8, 20> Critical{};
    std::array<quint16, 20> MinorWide{};
    std::array<quint16, 20> MajorWide{};
    std::array<quint16, 20> CriticalWide{};
};

// What the alarm list needs of a unit. The unit's address is its identity in
// the list: a unit calls RemoveUnitAlarms before it is freed.
class IAlarmSource {
public:
    virtual ~IAlarmSource() = default;
    virtual QByteArray ShortDescription() const = 0;
    virtual QByteArray IPAddress() const = 0;
    virtual QByteArray SerialNumber() const = 0;
    virtual TQelUnitType QelUnitType() const = 0;
    // True while the unit is connected and its serial number is known.
    virtual bool CanOpenView() const = 0;
    // A copy of the unit's alarm category lists; false when the unit has none
    // (yet). Only Kova racks are graded from these lists.
    virtual bool GetAlarmGradingLists(TAlarmCategoryLists& lists) const
    {
        Q_UNUSED(lists);
        return false;
    }
};

// The display name of the unit's model ("Kova", "Zenthar", ...).
QByteArray AlarmSourceModelName(const IAlarmSource& unit);

// Grading of an alarm code. Units whose model is not Kova pass 253 (minor),
// 254 (major), 255 (critical) or 35 (keep the current severity); any other
// code grades none. Kova racks look the code up in their category lists; with
// no match (or no lists) the current severity stays.
TAlarm_Category GradeFromCategoryLists(
    const TAlarmCategoryLists& lists, qint32 slot, quint8 alarmCode, TAlarm_Category current);
TAlarm_Category GradeAlarm(const IAlarmSource& unit, qint32 slot, quint8 alarmCode, TAlarm_Category current);

enum TAlarmState : quint8 { asActive = 0, asAcknowledged = 1, asCleared = 2 };

// Alarm text the connection watchdog reports; it is critical whatever its code
// and is taken from units that are not connected.
extern const QByteArray UnitDisconnectedText;

// One alarm condition.
struct TAlarmCollectionItem {
    IAlarmSource* Unit = nullptr; // not owned
    QByteArray Text;
    double RaisedTime = 0; // day number; 0 = raised during the start-up lock-out
    quint8 Severity = cNone;
    qint32 Slot = 0;
    quint8 AlarmCode = 0;
    QByteArray SlotName; // not part of the key
    quint8 State = asActive;
    quint64 Id = 0; // identity inside the list, never reused

    void Assign(const TAlarmCollectionItem& other) { *this = other; }
};

// The key of an entry: unit, slot, code and text (compared exactly).
struct TAlarmKey {
    const IAlarmSource* Unit = nullptr;
    qint32 Slot = 0;
    quint8 AlarmCode = 0;
    QByteArray Text;

    static TAlarmKey Of(const TAlarmCollectionItem& item)
    {
        return { item.Unit, item.Slot, item.AlarmCode, item.Text };
    }
    bool operator==(const TAlarmKey& other) const
    {
        return Unit == other.Unit && Slot == other.Slot && AlarmCode == other.AlarmCode && Text == other.Text;
    }
};
size_t qHash(const TAlarmKey& key, size_t seed = 0) noexcept;

// One report of a batch (the alarm reports of one status reply). The texts
// are the reporter's and must live until the batch has been applied.
struct TUnitAlarmReport {
    qint32 Slot = 0;
    quint8 AlarmCode = 0;
    bool Raised = false;
    const QByteArray* SlotName = nullptr;
    const QByteArray* Text = nullptr;
};

// The change queue of the sound player: copies of the entries, oldest first.
using TAlarmQueueCollection = std::deque<TAlarmCollectionItem>;

// Plays the alarm sound files. Play starts the file (closing and opening the
// player when the file differs from the one it holds); errors are swallowed.
class IAlarmSoundPlayer {
public:
    virtual ~IAlarmSoundPlayer() = default;
    virtual bool IsPlaying() const = 0;
    // Stops the sound and rewinds to its start.
    virtual void StopAndRewind() = 0;
    virtual void Play(const QString& fileName) = 0;
};

class TAlarmCollection {
public:
    // The lock-out after start-up: alarms first raised within this many
    // milliseconds of StartLockout show "Pre-existing".
    static constexpr quint64 LockoutPeriodMs = 10000;

    TAlarmCollection();
    TAlarmCollection(const TAlarmCollection&) = delete;
    TAlarmCollection& operator=(const TAlarmCollection&) = delete;

    // Starts (or restarts) the lock-out from the current tick. The list starts
    // it when it is made.
    void StartLockout();
    bool LockoutActive() const;

    // The entry point of every unit family: raises or clears one condition.
    // Reports of a unit that cannot open its view are dropped except "Unit
    // disconnected". Answers whether the list changed.
    bool SetUnitAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName, quint8 alarmCode,
        const QByteArray& text, bool raised);

    // The reports of one status reply, in their order: the same as
    // SetUnitAlarm for each, with the unit looked up once and each report
    // found among the unit's own entries (a reply reports its conditions in
    // the same order every time). Answers how many of them changed the list.
    int SetUnitAlarms(IAlarmSource* unit, const TUnitAlarmReport* reports, int count);

    bool RaiseAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName, quint8 alarmCode,
        const QByteArray& text, bool preExisting);
    bool ClearAlarm(IAlarmSource* unit, qint32 slot, quint8 alarmCode, const QByteArray& text);
    // Active -> Acknowledged; a Cleared entry leaves the list.
    void Acknowledge(quint64 id);
    void RemoveCleared();
    // Deletes every entry of the unit; answers how many.
    int RemoveUnitAlarms(const IAlarmSource* unit);

    bool Contains(quint64 id) const { return m_byId.contains(id); }
    const TAlarmCollectionItem* Item(quint64 id) const;
    const TAlarmCollectionItem* Find(
        const IAlarmSource* unit, qint32 slot, quint8 alarmCode, const QByteArray& text) const;
    // Grades the entry again from its unit (the window does it on every refresh).
    void LookupSeverity(quint64 id);

    int Count() const { return int(m_items.size()); }
    // Entries in insertion order.
    const std::list<TAlarmCollectionItem>& Items() const { return m_items; }
    const TAlarmQueueCollection& Queue() const { return m_queue; }
    quint64 SoundingEntry() const { return m_sounding; }

    bool HasActiveCritical() const { return m_activeBySeverity[cCritical] > 0; }
    bool HasActiveMajor() const { return m_activeBySeverity[cMajor] > 0; }
    bool HasActiveMinor() const { return m_activeBySeverity[cMinor] > 0; }
    bool HasCleared() const { return m_cleared > 0; }

    void SetPlayer(IAlarmSoundPlayer* player) { m_player = player; }
    // One tick of the sound player.
    void PlayNextSound();

private:
    using TItems = std::list<TAlarmCollectionItem>;

    // The entries of one unit, in the order they were made, with their state
    // at hand; Next is where the following report of a batch is looked for.
    struct TUnitEntry {
        qint32 Slot = 0;
        quint8 AlarmCode = 0;
        quint8 State = asActive;
        const char* Text = nullptr; // the entry's own text
        qsizetype TextSize = 0;
        std::list<TAlarmCollectionItem>::iterator It;
    };
    struct TUnitEntries {
        std::vector<TUnitEntry> Entries;
        size_t Next = 0;
    };
    static TUnitEntry* FindUnitEntry(TUnitEntries& unit, qint32 slot, quint8 alarmCode, const QByteArray& text);
    TUnitEntry* UnitEntryOf(const TAlarmCollectionItem& item);

    TAlarmCollectionItem* FindItem(const TAlarmKey& key);
    void Erase(TItems::iterator it);
    void SetState(TAlarmCollectionItem& item, quint8 state);
    void SetSeverity(TAlarmCollectionItem& item, quint8 severity);
    void Tally(const TAlarmCollectionItem& item, int delta);
    bool PlayerPlaying() const { return m_player && m_player->IsPlaying(); }
    void StopPlayer();
    void PlaySoundFile(const QString& fileName);
    double Now() const;

    TItems m_items;
    QHash<TAlarmKey, TItems::iterator> m_index;
    QHash<quint64, TItems::iterator> m_byId;
    QHash<const IAlarmSource*, TUnitEntries> m_byUnit;
    TAlarmQueueCollection m_queue;
    IAlarmSoundPlayer* m_player = nullptr;
    quint64 m_sounding = 0;
    quint64 m_nextId = 1;
    std::array<int, 4> m_activeBySeverity{};
    int m_cleared = 0;
    quint64 m_lockoutStart = 0;
    // The wall clock at one tick; raise times run on the tick source from it.
    double m_baseDay = 0;
    quint64 m_baseTick = 0;
};
