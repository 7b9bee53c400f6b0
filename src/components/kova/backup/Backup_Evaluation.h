#pragma once
// Backup switching at run time: the unit states a group keeps, the actions
// one evaluation pass plans, the event-log records of the evaluation, and
// TBackup_Monitor, the headless half of the backup monitor window. The
// window owns one monitor; while it lives the monitor hears every unit's
// status replies and, while monitoring, hands those of Kova units in a
// group with parameters to the group's ProcessUnitStatus (Backup_Group.h),
// which recalls backup presets through TKova::RecallPreset and holds them
// with TKova::BackupHoldPreset.
#include "kova/backup/Backup_Group.h"
#include "base/Unit_Status_Observers.h"
#include "kova/Kova_Card_Status.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <algorithm>
#include <functional>
#include <vector>

class TAbstractQelUnit;
class TKova;
class TUnit_Factory;

// ---- Unit states and planned actions --------------------------------------------------------

// Items keyed by a unit, in the order they were added; Item has a Unit
// field (a TKova needs kova/Kova_Object.h where the look-ups are used). A
// unit is found through an index, not by walking the items.
template <class Item>
class TUnitItemCollection {
public:
    Item& Add(decltype(Item::Unit) unit)
    {
        m_items.push_back(Item {});
        m_items.back().Unit = unit;
        m_index.insert(static_cast<const TAbstractQelUnit*>(unit), int(m_items.size()) - 1); // keeps the first
        return m_items.back();
    }
    Item* GetItem(int index) { return index >= 0 && index < Count() ? &m_items[size_t(index)] : nullptr; }
    const Item* GetItem(int index) const
    {
        return index >= 0 && index < Count() ? &m_items[size_t(index)] : nullptr;
    }
    // The place of the unit's first item; -1 when it has none.
    int IndexOf(const TAbstractQelUnit* unit) const { return m_index.value(unit, -1); }
    // Null when the unit has no item.
    Item* FindUnit(const TAbstractQelUnit* unit) { return GetItem(IndexOf(unit)); }
    int Count() const { return int(m_items.size()); }
    void Remove(const TAbstractQelUnit* unit)
    {
        if (!m_index.contains(unit))
            return;
        std::erase_if(m_items,
            [unit](const Item& item) { return static_cast<const TAbstractQelUnit*>(item.Unit) == unit; });
        m_index.clear();
        for (int i = Count() - 1; i >= 0; --i)
            m_index.insert(static_cast<const TAbstractQelUnit*>(m_items[size_t(i)].Unit), i);
    }

private:
    std::vector<Item> m_items;
    QHash<const TAbstractQelUnit*, int> m_index;
};

// The last card status of one unit of a group.
struct TUnitStateItem {
    TKova* Unit = nullptr; // reference
    TKova_Card_Status_Records Status {};
    // Copies one card status record into slot Slot (0 to 9; others ignored).
    void SetSlotStatus(int slot, const TKova_Card_Status& record);
};

// The states in the order the units were first seen. A unit keeps its
// entry while the group lives, unless the unit itself is freed.
class TUnitStateCollection : public TUnitItemCollection<TUnitStateItem> {
public:
    // What the evaluation keeps between passes beside the group's memo
    // (Backup_Evaluation.cpp): the unit identity count the group's members
    // were listed at, and per rule the fields that decide its trigger and
    // the failing units a group-wide trigger counted at the end of the pass.
    struct TRuleKept {
        qint32 RuleID = 0;
        TBackupGroupRuleTriggerType TriggerType = ttGroup;
        int AwaitedFailing = 0;
    };
    struct TKept {
        quint64 IdentityGeneration = 0;
        std::vector<TRuleKept> Rules;
    };
    TKept Kept;
};

// One unit's planned preset in one evaluation pass.
struct TUnitActionItem {
    TAbstractQelUnit* Unit = nullptr;       // reference
    bool UnitSpecific = false;              // planned by a rule other than atApplyToGroup
    qint32 Priority = 0;
    qint32 Preset = 0;
    TBackupGroupRuleItem* Rule = nullptr;   // the rule that owns the entry (reference)
};

using TUnitActionCollection = TUnitItemCollection<TUnitActionItem>;

// ---- Event log ------------------------------------------------------------------------------

// Writes one record of backup switching to the event log (through the unit
// event sinks): alarm type 35, "127.0.0.1", "Local Machine", source "Backup
// Monitor", information (category 5), now; card, code, severity 0.
void AddBackupLogRecord(const QByteArray& description, const QByteArray& details,
    const QByteArray& param1 = QByteArray());

// Seconds of the hold-off after a recall or a restore: no pass runs within it.
constexpr quint64 BackupHoldOffMs = 5000;

// ---- Monitor --------------------------------------------------------------------------------

// What one rule row of the monitor shows; Picture 0 normal, 1 failing, 2
// failed.
struct TBackupRuleRow {
    QByteArray Priority;
    QByteArray Description;
    QByteArray Action;
    QByteArray AutoRecover; // "Yes" or "No"
    QByteArray Status;      // "OK", "Failing", "Failed"
    int Picture = 0;
};

// What one group row of the monitor's status list shows.
struct TBackupGroupRow {
    qint32 Number = -1;
    QByteArray Name;
    int MonitoredUnits = 0;
    int AlarmingUnits = 0;
    qint32 PrimaryPreset = 0;
    QByteArray Status;     // "In Backup Scenario" or "Normal"
    bool BackupActive = false;
    int Picture = 0;
};

class TBackup_Monitor : public IUnitStatusObserver {
public:
    // Listens to every unit's status replies while it lives.
    explicit TBackup_Monitor(TUnit_Factory& factory);
    // Stops monitoring first when it runs (presets cleared, record written).
    ~TBackup_Monitor() override;
    TBackup_Monitor(const TBackup_Monitor&) = delete;
    TBackup_Monitor& operator=(const TBackup_Monitor&) = delete;

    TUnit_Factory& Factory() const { return m_factory; }
    bool Monitoring() const { return m_monitoring; }
    // Resets every group with parameters, starts monitoring and writes
    // "Backup Monitor Started". Does nothing while monitoring.
    void Start();
    // Stops monitoring, clears every Kova unit's backup preset and writes
    // "Backup Monitor Stopped". Does nothing unless monitoring.
    void Stop();
    // Every Kova unit of the factory stops holding a backup preset.
    void ClearBackupPresets();
    // The group with parameters the unit belongs to; null when none.
    TBackupGroup* FindUnitGroup(const TAbstractQelUnit& unit) const;
    // Recalls the primary preset on every Kova unit the group acted on,
    // resets the group and starts the hold-off. Writes no record.
    void RestorePrimary(TBackupGroup& group);

    // IUnitStatusObserver: while monitoring, a Kova unit's status reply is
    // evaluated by its group; OnEvaluated follows.
    void UnitStatusReceived(TAbstractQelUnit& unit) override;
    // The same with the records given (the window's entry, and the tests').
    void UnitStatusReceived(TKova& unit, const TKova_Card_Status_Records& status);
    // After each evaluation pass the window refreshes its rows.
    std::function<void(TBackupGroup& group)> OnEvaluated;

    // Rows. Units of the group that can open a view (connected and
    // identified); distinct units failing any rule of the group.
    int MonitoredUnits(qint32 groupNumber) const;
    // The same for every group at once, by group number: one pass over the
    // factory's table, so refreshing every row costs one pass, not one a row.
    QHash<qint32, int> MonitoredUnitCounts() const;
    static int AlarmingUnits(const TBackupGroup& group);
    // The group row of a number; Number -1 when it has no parameters.
    // Counts: MonitoredUnitCounts when the caller has it.
    TBackupGroupRow GroupRow(qint32 groupNumber) const;
    TBackupGroupRow GroupRow(qint32 groupNumber, const QHash<qint32, int>& counts) const;
    TBackupRuleRow RuleRow(const TBackupGroupRuleItem& rule) const;
    // 0 normal, 1 a rule failing, 2 a rule failed after one failing; over
    // one group's rules, and over the rules of every group with parameters.
    static int GroupPicture(const TBackupGroup& group, int start = 0);
    int OverallPicture() const;
    // "Units Failing Rule:" and the failing units, one a line.
    static QByteArray FailingUnitDetail(const TBackupGroupRuleItem& rule);

private:
    TUnit_Factory& m_factory;
    bool m_monitoring = false;
};
