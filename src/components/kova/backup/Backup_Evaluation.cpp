#include "kova/backup/Backup_Evaluation.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Event_Sinks.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Identity.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"

#include <QSet>

// The evaluation's view of the group for one pass (the factory's table does
// not change inside a pass): the group's units in table order and, per rule,
// how many of them a group-wide trigger waits for and how many of those are
// failing now, so the trigger is a comparison, not a walk of the table.
struct TBackupGroupPass;
struct TBackupRulePass {
    const TBackupGroupPass* Group = nullptr;
    int Awaited = 0;        // group units not excluded from the rule's criteria
    int AwaitedFailing = 0; // of those, the units in FailingUnits
    // An extension rule's readings of its base rule's Failing in the pass:
    // 1 read as not failing, 2 read as failing.
    quint8 BaseReads = 0;
};
struct TBackupGroupPass {
    const QList<TAbstractQelUnit*>* Members = nullptr;
    const QSet<const TAbstractQelUnit*>* MemberSet = nullptr;
    std::vector<TBackupRulePass> Rules;
    QByteArray Serial; // of the unit being tested
    quint64 Now = 0;   // the pass's tick
};

namespace {

quint64 NowTick()
{
    return platform::GetTickCount64();
}

// A status reply byte of the slot's record, by its place in the reply: the
// records of JPEG2000 cards are kept as they came, the others in the
// program's layout.
quint8 ReplyByte(const TKova_Card_Status& s, int index)
{
    const bool asSent = IsJpeg2000StatusType(s.CardType);
    switch (index) {
    case 1: return s.Present;
    case 4: return s.StatusFlags;
    case 6: return asSent ? s.Spare[0] : s.Indicator2;
    case 8: return asSent ? s.Spare[2] : s.ExtraStatus1;
    }
    return 0;
}

QByteArray UnitText(const TAbstractQelUnit& unit)
{
    return "Unit " + unit.SerialNumber() + " (" + unit.IPAddress() + ")" + " - " + unit.ShortDescription();
}

bool Excluded(const QList<QByteArray>& serials, const QByteArray& serial)
{
    return !serials.isEmpty() && serials.contains(serial);
}

bool SameRule(const TBackupGroup::TEvaluationMemo::Rule& memo, const TBackupGroupRuleItem& rule)
{
    if (memo.ExtensionOfRule != rule.ExtensionOfRule || memo.Criteria.size() != size_t(rule.Criteria.size())
        || memo.ExcludedRuleUnits != rule.ExcludedRuleUnits)
        return false;
    for (qsizetype c = 0; c < rule.Criteria.size(); ++c)
        if (!memo.Criteria[size_t(c)].SameTest(rule.Criteria.at(c)))
            return false;
    return true;
}

bool SameRules(const TBackupGroup::TEvaluationMemo& memo, const TUnitStateCollection::TKept& kept,
    const TBackupGroup& group)
{
    if (memo.Rules.size() != size_t(group.Rules.size()) || kept.Rules.size() != memo.Rules.size())
        return false;
    for (qsizetype r = 0; r < group.Rules.size(); ++r) {
        const TBackupGroupRuleItem& rule = group.Rules.at(r);
        const TUnitStateCollection::TRuleKept& rk = kept.Rules[size_t(r)];
        if (!SameRule(memo.Rules[size_t(r)], rule) || rk.RuleID != rule.RuleID || rk.TriggerType != rule.TriggerType)
            return false;
    }
    return true;
}

// Lists the group's units in table order; the per-rule counts of the
// group-wide trigger are worked out again only when the members, their
// serial numbers or the rules changed since the last listing. Answers
// whether the members and their serial numbers are those of the last pass.
bool ListMembers(TBackupGroup::TEvaluationMemo& memo, const TBackupGroup& group, const TUnit_Factory& factory,
    bool sameRules)
{
    QList<TAbstractQelUnit*> members;
    members.reserve(memo.Members.size());
    for (int i = 0; i < factory.Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = factory.GetUnit(i);
        if (unit && unit->AutoBackupGroup() == group.GroupNumber)
            members.append(unit);
    }
    bool sameMembers = memo.AwaitedValid && members == memo.Members;
    for (qsizetype i = 0; sameMembers && i < members.size(); ++i)
        sameMembers = members.at(i)->SerialNumber() == memo.MemberSerials.at(i);
    if (!sameMembers || !sameRules) {
        memo.Members = members;
        memo.MemberSerials.clear();
        memo.MemberSet.clear();
        for (const TAbstractQelUnit* unit : std::as_const(members)) {
            memo.MemberSerials.append(unit->SerialNumber());
            memo.MemberSet.insert(unit);
        }
        memo.Awaited.assign(size_t(group.Rules.size()), int(members.size()));
        for (qsizetype r = 0; r < group.Rules.size(); ++r) {
            const TBackupGroupRuleItem& rule = group.Rules.at(r);
            if (!rule.ExcludedRuleUnits.isEmpty())
                for (const QByteArray& serial : std::as_const(memo.MemberSerials))
                    memo.Awaited[size_t(r)] -= Excluded(rule.ExcludedRuleUnits, serial) ? 1 : 0;
        }
        memo.AwaitedValid = true;
    }
    return sameMembers;
}

bool Excluded(const QList<QByteArray>& serials, const TAbstractQelUnit* unit)
{
    return !serials.isEmpty() && Excluded(serials, unit->SerialNumber());
}

} // namespace

// ---- Event log ------------------------------------------------------------------------------

void AddBackupLogRecord(const QByteArray& description, const QByteArray& details, const QByteArray& param1)
{
    TUnitEventRecord r;
    r.AlarmType = 35;
    r.IPAddress = "127.0.0.1";
    r.UnitName = "Local Machine";
    r.Source = "Backup Monitor";
    r.DateTime = TAbstractQelUnit::DateTimeNow();
    r.LogCategory = 5;
    r.CardID = 0;
    r.LogCode = 0;
    r.Cleared = false;
    r.Severity = 0;
    r.Description = description.left(120);
    r.Details = details.left(255);
    r.Param1 = param1.left(50);
    if (UnitEventSinks().AddLogRecord)
        UnitEventSinks().AddLogRecord(r);
}

// ---- Unit states and planned actions --------------------------------------------------------

void TUnitStateItem::SetSlotStatus(int slot, const TKova_Card_Status& record)
{
    if (slot >= 0 && slot < int(Status.size()))
        Status[size_t(slot)] = record;
}

// ---- Criteria -------------------------------------------------------------------------------

bool TBackupRuleCriteriaItem::EvaluateBytes(quint8 present, quint8 byte4, quint8 byte6, quint8 byte8)
{
    // The active alarm set of the slot as a bit per alarm type.
    quint32 active = 0;
    auto on = [&active](TBackupSystemAlarmType type) { active |= 1u << type; };
    if (CardType == ctSimplexCodec || CardType == ctDuplexCodec || CardType == ctE1T1) {
        if (present == 0) {
            on(atCardFailure);
        } else if (CardType == ctE1T1) {
            static constexpr TBackupSystemAlarmType line[4] = {atE1T1RAI1, atE1T1LOF1, atE1T1AIS1, atE1T1LOS1};
            static constexpr TBackupSystemAlarmType line2[4] = {atE1T1RAI2, atE1T1LOF2, atE1T1AIS2, atE1T1LOS2};
            for (int bit = 4; bit < 8; ++bit) {
                if (byte4 & (1u << bit))
                    on(line[bit - 4]);
                if (byte6 & (1u << bit))
                    on(line2[bit - 4]);
            }
        } else {
            static constexpr TBackupSystemAlarmType codec[8] = {atCodecAutoSyncA, atCodecLodiB, atCodecLodiA,
                atCodecAutoSyncB, atCodecAudioA, atCodecAudioB, atCodecAudioC, atCodecAudioD};
            for (int bit = 0; bit < 8; ++bit)
                if (byte4 & (1u << bit))
                    on(codec[bit]);
            if (byte8 & 0x01)
                on(atCodecAutoSyncC);
            if (byte8 & 0x02)
                on(atCodecAutoSyncD);
        }
    }
    Result = false;
    for (const TBackupRuleAlarmItem& alarm : std::as_const(Alarms))
        if (int(alarm.AlarmType) < BackupAlarmTypeCount && (active & (1u << alarm.AlarmType))) {
            Result = true;
            break;
        }
    if (Inverted)
        Result = !Result;
    return Result;
}

bool TBackupRuleCriteriaItem::Evaluate(const TKova_Card_Status_Records& status)
{
    if (Slot < 0 || Slot >= int(status.size()))
        return EvaluateBytes(0, 0, 0, 0); // outside the rack: an empty slot
    const TKova_Card_Status& s = status[size_t(Slot)];
    return EvaluateBytes(ReplyByte(s, 1), ReplyByte(s, 4), ReplyByte(s, 6), ReplyByte(s, 8));
}

// ---- Rules ----------------------------------------------------------------------------------

void TBackupGroupRuleItem::Evaluate(TBackupGroup& group, TKova& unit, const TKova_Card_Status_Records& status,
    qint32 failTime, TBackupRulePass& pass)
{
    for (TBackupRuleCriteriaItem& criterion : Criteria)
        criterion.Reset();
    // A rule without criteria names no alarm: no unit meets it.
    bool meets = !Criteria.isEmpty();
    const bool excluded = Excluded(ExcludedRuleUnits, pass.Group->Serial);
    if (meets && !excluded) {
        for (TBackupRuleCriteriaItem& criterion : Criteria)
            criterion.Evaluate(status);
    }
    for (const TBackupRuleCriteriaItem& criterion : std::as_const(Criteria))
        meets = meets && criterion.Result;
    if (meets && ExtensionOfRule > 0) {
        if (const TBackupGroupRuleItem* base = group.FindRule(ExtensionOfRule)) {
            meets = base->Failing;
            pass.BaseReads |= base->Failing ? 2 : 1;
        }
    }

    const bool listed = FailingUnits.Contains(&unit);
    if (meets && !listed) {
        FailingUnits.Add(&unit);
        pass.AwaitedFailing += pass.Group->MemberSet->contains(&unit) && !excluded ? 1 : 0;
        // Every newly failing unit restarts the rule's failure timing.
        Failed = false;
        Failing = false;
        FailingSince.reset();
        Handled = false;
        AddBackupLogRecord("Backup Rule Failing", UnitText(unit) + " is failing rule " + Description);
    } else if (!meets && listed) {
        FailingUnits.Remove(&unit);
        pass.AwaitedFailing -= pass.Group->MemberSet->contains(&unit) && !excluded ? 1 : 0;
        AddBackupLogRecord("Backup Rule Recovery", UnitText(unit) + " is no longer failing rule " + Description);
    }

    UpdateTrigger(failTime, pass);
}

void TBackupGroupRuleItem::UpdateTrigger(qint32 failTime, const TBackupRulePass& pass)
{
    const bool holds = TriggerType == ttSingleUnit ? !FailingUnits.IsEmpty()
                                                   : pass.AwaitedFailing >= pass.Awaited;
    const quint64 now = pass.Group->Now;
    if (holds && !Failing) {
        Failing = true;
        FailingSince = now;
    } else if (!holds) {
        Failing = false;
    }
    if (Failing && !Failed && FailingSince && now > *FailingSince + quint64(qMax(0, failTime)) * 1000) {
        Failed = true;
        const QByteArray details = "Backup Rule \"" + Description + "\" failed.";
        AddBackupLogRecord("Backup Rule Failed", details, details.left(50));
    }
}

// ---- Group ----------------------------------------------------------------------------------

void TBackupGroup::RememberPass(bool sameRules, bool quick)
{
    m_memo.Rules.resize(size_t(Rules.size()));
    for (qsizetype r = 0; r < Rules.size(); ++r) {
        const TBackupGroupRuleItem& rule = Rules.at(r);
        TEvaluationMemo::Rule& memo = m_memo.Rules[size_t(r)];
        if (!sameRules) {
            memo.Criteria.assign(rule.Criteria.cbegin(), rule.Criteria.cend());
            memo.ExcludedRuleUnits = rule.ExcludedRuleUnits;
            memo.ExtensionOfRule = rule.ExtensionOfRule;
        }
        memo.FailingCount = rule.FailingUnits.Count();
    }
    // After a quick pass only a unit seen for the first time is new.
    const int from = quick ? int(m_memo.States.size()) : 0;
    if (!quick)
        m_memo.StatesAreMembers = true;
    m_memo.States.resize(size_t(m_unitStates->Count()));
    for (int i = from; i < m_unitStates->Count(); ++i) {
        const TUnitStateItem& item = *m_unitStates->GetItem(i);
        m_memo.States[size_t(i)] = {item.Unit, item.Unit->SerialNumber()};
        m_memo.StatesAreMembers = m_memo.StatesAreMembers && m_memo.MemberSet.contains(item.Unit);
    }
}

void TBackupGroup::ProcessUnitStatus(TUnit_Factory& factory, TKova& unit, const TKova_Card_Status_Records& status)
{
    // 1. The unit's last status.
    TUnitStateCollection& states = *m_unitStates;
    TUnitStateItem* state = states.FindUnit(&unit);
    const bool firstSeen = !state;
    if (!state)
        state = &states.Add(&unit);
    state->Status = status;

    // 2. Nothing is evaluated within the hold-off of a recall or a restore.
    const quint64 now = NowTick();
    if (LastActionTime && now < *LastActionTime + BackupHoldOffMs) {
        m_memo.Valid = false; // a status kept untested
        return;
    }

    // 3. Every rule on the last status of every unit seen. While the memo
    // holds, every other unit would meet each rule exactly as its failing
    // list says, so its turn would only repeat the trigger update: that is
    // done once for the units before the reporting one, and the reporting
    // unit is tested in its place. The group's members and the units' serial
    // numbers are looked at again only when a unit's identity changed since
    // the last pass, or the reporting unit is new or not as the memo has it.
    TBackupGroupPass pass;
    pass.Now = now;
    const bool sameRules = SameRules(m_memo, states.Kept, *this);
    const quint64 identities = UnitIdentityGeneration();
    const int reporting = states.IndexOf(&unit);
    const bool unchanged = m_memo.AwaitedValid && sameRules && states.Kept.IdentityGeneration == identities
        && !firstSeen && m_memo.MemberSet.contains(&unit) && size_t(reporting) < m_memo.States.size()
        && m_memo.States[size_t(reporting)].first == &unit
        && m_memo.States[size_t(reporting)].second == unit.SerialNumber();
    const bool sameMembers = unchanged || ListMembers(m_memo, *this, factory, sameRules);
    states.Kept.IdentityGeneration = identities;
    pass.Members = &m_memo.Members;
    pass.MemberSet = &m_memo.MemberSet;

    bool quick = m_memo.Valid && sameRules && sameMembers;
    for (size_t r = 0; quick && r < m_memo.Rules.size(); ++r)
        quick = m_memo.Rules[r].FailingCount == Rules.at(qsizetype(r)).FailingUnits.Count();
    const int count = states.Count();
    quick = quick && (m_memo.States.size() == size_t(count) || m_memo.States.size() + 1 == size_t(count));
    // The members' serial numbers were compared above; those of units seen
    // that have left the group are compared here.
    for (int i = 0; quick && !unchanged && i < int(m_memo.States.size()); ++i) {
        const TUnitStateItem& item = *states.GetItem(i);
        quick = item.Unit == m_memo.States[size_t(i)].first
            && (m_memo.StatesAreMembers || item.Unit->SerialNumber() == m_memo.States[size_t(i)].second);
    }
    quick = quick && (size_t(reporting) < m_memo.States.size() || reporting == count - 1);

    // Per rule, how many units a group-wide trigger awaits and how many of
    // them fail: kept from the last pass while nothing changed since.
    const bool keptCounts = quick && unchanged && states.Kept.Rules.size() == size_t(Rules.size());
    pass.Rules.resize(size_t(Rules.size()));
    for (qsizetype r = 0; r < Rules.size(); ++r) {
        const TBackupGroupRuleItem& rule = Rules.at(r);
        TBackupRulePass& rp = pass.Rules[size_t(r)];
        rp.Group = &pass;
        rp.Awaited = m_memo.Awaited[size_t(r)];
        if (keptCounts) {
            rp.AwaitedFailing = states.Kept.Rules[size_t(r)].AwaitedFailing;
            continue;
        }
        for (const TAbstractQelUnit* failing : rule.FailingUnits.Items())
            rp.AwaitedFailing += m_memo.MemberSet.contains(failing)
                    && !Excluded(rule.ExcludedRuleUnits, failing->SerialNumber()) ? 1 : 0;
    }

    // An extension rule reads its base rule's Failing as the pass goes; each
    // unit's place in its failing list holds only for the reading it made.
    std::vector<bool> failingBefore(size_t(Rules.size()));
    for (qsizetype r = 0; r < Rules.size(); ++r)
        failingBefore[size_t(r)] = Rules.at(r).Failing;
    auto baseIndex = [this](const TBackupGroupRuleItem& rule) -> qsizetype {
        const TBackupGroupRuleItem* base = rule.ExtensionOfRule > 0 ? std::as_const(*this).FindRule(rule.ExtensionOfRule)
                                                                   : nullptr;
        return base ? base - Rules.constData() : -1;
    };
    auto evaluateFrom = [this, &pass, &states](int from, int to) {
        for (int i = from; i < to; ++i) {
            TUnitStateItem& item = *states.GetItem(i);
            pass.Serial = item.Unit->SerialNumber();
            for (qsizetype r = 0; r < Rules.size(); ++r)
                Rules[r].Evaluate(*this, *item.Unit, item.Status, BackupFailTime, pass.Rules[size_t(r)]);
        }
    };
    if (quick) {
        if (reporting > 0)
            for (qsizetype r = 0; r < Rules.size(); ++r)
                Rules[r].UpdateTrigger(BackupFailTime, pass.Rules[size_t(r)]);
        evaluateFrom(reporting, reporting + 1);
        // A base rule the reporting unit turned over is read anew by the
        // units after it.
        bool turned = false;
        for (qsizetype r = 0; r < Rules.size(); ++r) {
            const qsizetype base = baseIndex(Rules.at(r));
            turned = turned || (base >= 0 && Rules.at(base).Failing != failingBefore[size_t(base)]);
        }
        if (turned)
            evaluateFrom(reporting + 1, count);
    } else {
        evaluateFrom(0, count);
    }
    RememberPass(sameRules, quick);
    // The memo holds when every reading of a base rule matches the base's
    // state now and, after a quick pass, the state the units not tested read.
    bool holds = true;
    for (qsizetype r = 0; r < Rules.size(); ++r) {
        const qsizetype base = baseIndex(Rules.at(r));
        if (base < 0)
            continue;
        const bool failing = Rules.at(base).Failing;
        holds = holds && !(pass.Rules[size_t(r)].BaseReads & (failing ? 1 : 2))
            && (!quick || failing == failingBefore[size_t(base)]);
    }
    m_memo.Valid = holds;
    states.Kept.Rules.resize(size_t(Rules.size()));
    for (qsizetype r = 0; r < Rules.size(); ++r)
        states.Kept.Rules[size_t(r)] = {Rules.at(r).RuleID, Rules.at(r).TriggerType, pass.Rules[size_t(r)].AwaitedFailing};

    // 4. Act once every rule whose condition holds has passed its fail time.
    bool unhandled = false;
    bool waiting = false;
    for (const TBackupGroupRuleItem& rule : std::as_const(Rules)) {
        unhandled = unhandled || (rule.Failed && !rule.Handled);
        waiting = waiting || (rule.Failing && !rule.Failed);
    }

    if (unhandled && !waiting) {
        // 5. One planned preset per unit: the higher priority wins; at equal
        // priority a unit-specific rule displaces a group-wide one.
        TUnitActionCollection plan;
        for (TBackupGroupRuleItem& rule : Rules) {
            if (!rule.Failed || rule.Handled || rule.Action == atDoNothing)
                continue;
            const bool specific = rule.Action != atApplyToGroup;
            auto offer = [&plan, &rule, specific](TAbstractQelUnit* target) {
                TUnitActionItem* entry = plan.FindUnit(target);
                if (!entry) {
                    TUnitActionItem& added = plan.Add(target);
                    added.UnitSpecific = specific;
                    added.Priority = rule.Priority;
                    added.Preset = rule.Preset;
                    added.Rule = &rule;
                } else if (rule.Priority > entry->Priority
                    || (rule.Priority == entry->Priority && !entry->UnitSpecific)) {
                    entry->Rule->Handled = true;
                    entry->Priority = rule.Priority;
                    entry->Preset = rule.Preset;
                    entry->Rule = &rule;
                    if (specific)
                        entry->UnitSpecific = true;
                } else {
                    rule.Handled = true;
                }
            };
            switch (rule.Action) {
            case atApplyToGroup:
                for (TAbstractQelUnit* member : std::as_const(*pass.Members))
                    if (!Excluded(rule.ExcludedActionUnits, member))
                        offer(member);
                break;
            case atApplyToSelected:
                // An empty serial names no unit (units not yet identified
                // have none).
                if (!rule.SelectedUnit.isEmpty())
                    if (TAbstractQelUnit* target = factory.FindUnitBySerialNumber(rule.SelectedUnit))
                        offer(target);
                break;
            case atApplyToSelf:
                for (TAbstractQelUnit* failing : rule.FailingUnits.Items())
                    if (!Excluded(rule.ExcludedActionUnits, failing))
                        offer(failing);
                break;
            case atApplyToBaseRuleFailureList: {
                const QList<TAbstractQelUnit*> own = rule.FailingUnits.Items();
                for (TAbstractQelUnit* failing : own) {
                    if (Excluded(rule.ExcludedActionUnits, failing))
                        continue;
                    if (const TBackupGroupRuleItem* base = FindRule(rule.ExtensionOfRule)) {
                        const QList<TAbstractQelUnit*> baseUnits = base->FailingUnits.Items();
                        for (TAbstractQelUnit* target : baseUnits)
                            offer(target);
                    }
                }
                break;
            }
            case atDoNothing: break;
            }
        }

        // 6. The planned presets, in the order planned.
        for (int i = 0; i < plan.Count(); ++i) {
            TUnitActionItem& entry = *plan.GetItem(i);
            entry.Rule->Handled = true;
            BackupActive = true;
            if (entry.Rule->ActedOnUnits.Contains(entry.Unit))
                continue;
            entry.Rule->ActedOnUnits.Add(entry.Unit);
            auto* kova = dynamic_cast<TKova*>(entry.Unit);
            if (kova && kova->BackupHoldPreset != entry.Preset) {
                kova->RecallPreset(entry.Preset);
                kova->BackupHoldPreset = entry.Preset;
                LastActionTime = NowTick();
                ActedOnUnits.Add(entry.Unit);
            }
        }
    }

    // 7. Auto recovery: every cleared rule allows it, and the cleared state
    // has lasted the recovery time.
    bool anyCleared = false;
    bool allAllow = true;
    for (const TBackupGroupRuleItem& rule : std::as_const(Rules))
        if (rule.Cleared()) {
            anyCleared = true;
            allAllow = allAllow && rule.AllowAutoRecovery;
        }
    const bool clear = anyCleared && allAllow;
    const quint64 later = NowTick();
    if (!clear) {
        RecoveryStart.reset();
    } else if (!RecoveryStart) {
        RecoveryStart = later;
    } else if (later > *RecoveryStart + quint64(qMax(0, AutoRecoveryTime)) * 1000) {
        const QList<TAbstractQelUnit*> acted = ActedOnUnits.Items();
        for (TAbstractQelUnit* target : acted)
            if (auto* kova = dynamic_cast<TKova*>(target)) {
                kova->RecallPreset(PrimaryPreset);
                kova->BackupHoldPreset = PrimaryPreset;
            }
        Reset();
        LastActionTime = NowTick();
        AddBackupLogRecord("Backup Rule Auto Recovered", "All Backup Rules Auto Recovered. Primary Preset Restored.");
    }
}

// ---- Monitor --------------------------------------------------------------------------------

TBackup_Monitor::TBackup_Monitor(TUnit_Factory& factory) : m_factory(factory)
{
    TAbstractQelUnit::StatusObservers().Add(this);
}

TBackup_Monitor::~TBackup_Monitor()
{
    TAbstractQelUnit::StatusObservers().Remove(this);
    Stop();
}

void TBackup_Monitor::Start()
{
    if (m_monitoring)
        return;
    if (const TBackup_Groups* groups = BackupGroupsOf(&m_factory))
        for (int i = 0; i < groups->AutoBackupGroupCount(); ++i)
            if (TBackupGroup* group = groups->AutoBackupGroupAt(i))
                group->Reset();
    m_monitoring = true;
    AddBackupLogRecord("Backup Monitor Started", "Backup Monitor Started");
}

void TBackup_Monitor::Stop()
{
    if (!m_monitoring)
        return;
    m_monitoring = false;
    ClearBackupPresets();
    AddBackupLogRecord("Backup Monitor Stopped", "Backup Monitor Stopped");
}

void TBackup_Monitor::ClearBackupPresets()
{
    for (int i = 0; i < m_factory.Kova_Unit_Count(); ++i)
        if (auto* kova = dynamic_cast<TKova*>(m_factory.GetUnit(i)))
            kova->BackupHoldPreset = 0;
}

TBackupGroup* TBackup_Monitor::FindUnitGroup(const TAbstractQelUnit& unit) const
{
    const int number = unit.AutoBackupGroup();
    const TBackup_Groups* groups = BackupGroupsOf(&m_factory);
    return number < 0 || !groups ? nullptr : groups->GetAutoBackupGroup(number);
}

void TBackup_Monitor::RestorePrimary(TBackupGroup& group)
{
    const QList<TAbstractQelUnit*> acted = group.ActedOnUnits.Items();
    for (TAbstractQelUnit* target : acted)
        if (auto* kova = dynamic_cast<TKova*>(target)) {
            kova->RecallPreset(group.PrimaryPreset);
            kova->BackupHoldPreset = group.PrimaryPreset;
        }
    group.Reset();
    group.LastActionTime = NowTick();
}

void TBackup_Monitor::UnitStatusReceived(TAbstractQelUnit& unit)
{
    if (!m_monitoring)
        return;
    if (auto* kova = dynamic_cast<TKova*>(&unit))
        UnitStatusReceived(*kova, kova->CardStatusRecords());
}

void TBackup_Monitor::UnitStatusReceived(TKova& unit, const TKova_Card_Status_Records& status)
{
    if (!m_monitoring)
        return;
    TBackupGroup* group = FindUnitGroup(unit);
    if (!group)
        return;
    group->GroupNumber = unit.AutoBackupGroup();
    group->ProcessUnitStatus(m_factory, unit, status);
    if (OnEvaluated)
        OnEvaluated(*group);
}

int TBackup_Monitor::MonitoredUnits(qint32 groupNumber) const { return MonitoredUnitCounts().value(groupNumber); }

QHash<qint32, int> TBackup_Monitor::MonitoredUnitCounts() const
{
    QHash<qint32, int> counts;
    for (int i = 0; i < m_factory.Kova_Unit_Count(); ++i) {
        const TAbstractQelUnit* unit = m_factory.GetUnit(i);
        if (unit && unit->CanOpenView())
            ++counts[unit->AutoBackupGroup()];
    }
    return counts;
}

int TBackup_Monitor::AlarmingUnits(const TBackupGroup& group)
{
    QSet<const TAbstractQelUnit*> units;
    for (const TBackupGroupRuleItem& rule : group.Rules)
        for (const TAbstractQelUnit* unit : rule.FailingUnits.Items())
            units.insert(unit);
    return int(units.size());
}

TBackupGroupRow TBackup_Monitor::GroupRow(qint32 groupNumber) const
{
    return GroupRow(groupNumber, MonitoredUnitCounts());
}

TBackupGroupRow TBackup_Monitor::GroupRow(qint32 groupNumber, const QHash<qint32, int>& counts) const
{
    TBackupGroupRow row;
    const TBackup_Groups* groups = BackupGroupsOf(&m_factory);
    const TBackupGroup* group = groups ? groups->GetAutoBackupGroup(groupNumber) : nullptr;
    if (!group)
        return row;
    row.Number = groupNumber;
    row.Name = groups->GetAutoBackupGroupName(groupNumber);
    row.MonitoredUnits = counts.value(groupNumber);
    row.AlarmingUnits = AlarmingUnits(*group);
    row.PrimaryPreset = group->PrimaryPreset;
    row.BackupActive = group->BackupActive;
    row.Status = group->BackupActive ? "In Backup Scenario" : "Normal";
    row.Picture = GroupPicture(*group);
    return row;
}

TBackupRuleRow TBackup_Monitor::RuleRow(const TBackupGroupRuleItem& rule) const
{
    TBackupRuleRow row;
    row.Priority = QByteArray::number(rule.Priority);
    row.Description = rule.Description;
    row.Action = rule.ActionListText(&m_factory);
    row.AutoRecover = rule.AllowAutoRecovery ? "Yes" : "No";
    if (rule.Failed) {
        row.Status = "Failed";
        row.Picture = 2;
    } else if (rule.Failing) {
        row.Status = "Failing";
        row.Picture = 1;
    } else {
        row.Status = "OK";
        row.Picture = 0;
    }
    return row;
}

int TBackup_Monitor::GroupPicture(const TBackupGroup& group, int start)
{
    int picture = start;
    for (const TBackupGroupRuleItem& rule : group.Rules) {
        if (rule.Failing && picture == 0)
            picture = 1;
        if (rule.Failed && picture == 1)
            picture = 2;
    }
    return picture;
}

int TBackup_Monitor::OverallPicture() const
{
    int picture = 0;
    if (const TBackup_Groups* groups = BackupGroupsOf(&m_factory))
        for (int i = 0; i < groups->AutoBackupGroupCount(); ++i)
            if (const TBackupGroup* group = groups->AutoBackupGroupAt(i))
                picture = GroupPicture(*group, picture);
    return picture;
}

QByteArray TBackup_Monitor::FailingUnitDetail(const TBackupGroupRuleItem& rule)
{
    QByteArray text = "Units Failing Rule:\r\n\r\n";
    if (rule.FailingUnits.IsEmpty())
        return text + "No units are currently failing this rule";
    for (const TAbstractQelUnit* unit : rule.FailingUnits.Items())
        text += unit->SerialNumber() + " (" + unit->IPAddress() + ")" + " - " + unit->ShortDescription() + "\r\n";
    return text;
}
