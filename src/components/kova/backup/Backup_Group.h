#pragma once
// One automatic backup group as the unit factory files it: its parameters,
// its rules with their criteria and alarm types, and the run-time state the
// evaluation (Backup_Evaluation.h) keeps in them. The factory keeps and frees
// the group, the profile reads and writes the stored fields, the backup
// windows edit them and the backup monitor drives the evaluation.
//
// Times of the run-time state are ticks of the monotonic tick source
// (milliseconds); an empty optional means "not set", so a change of the
// wall clock neither fires nor skips a fail, hold-off or recovery time.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QtGlobal>

#include "base/Qel_Unit_List.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TAbstractQelUnit;
class TKova;
class TUnit_Factory;
class TBackupGroup;
class TUnitStateCollection;
struct TBackupRulePass;
struct TKova_Card_Status;
// A Kova unit's ten card status records, slots 0 to 9 (kova/Kova_Card_Status.h).
using TKova_Card_Status_Records = std::array<TKova_Card_Status, 10>;

// The four enumerations of the backup model; the profile writes them by
// identifier (the tables below, by ordinal).
enum TBackupGroupRuleActionType : quint8 {
    atApplyToGroup,
    atApplyToSelected,
    atApplyToSelf,
    atApplyToBaseRuleFailureList,
    atDoNothing
};
enum TBackupGroupRuleTriggerType : quint8 { ttGroup, ttSingleUnit };
enum TBackupSystemCardType : quint8 { ctSimplexCodec, ctDuplexCodec, ctE1T1 };
enum TBackupSystemAlarmType : quint8 {
    atCardFailure,
    atE1T1RAI1,
    atE1T1LOS1,
    atE1T1LOF1,
    atE1T1RAI2,
    atE1T1LOS2,
    atE1T1LOF2,
    atCodecAutoSyncA,
    atCodecAutoSyncB,
    atCodecAutoSyncC,
    atCodecAutoSyncD,
    atCodecAudioA,
    atCodecAudioB,
    atCodecAudioC,
    atCodecAudioD,
    atCodecLodiA,
    atCodecLodiB,
    atE1T1AIS1,
    atE1T1AIS2
};
constexpr int BackupAlarmTypeCount = 19;

inline const QList<QByteArray>& BackupRuleActionIdentifiers()
{
    static const QList<QByteArray> names {"atApplyToGroup", "atApplyToSelected", "atApplyToSelf",
        "atApplyToBaseRuleFailureList", "atDoNothing"};
    return names;
}
inline const QList<QByteArray>& BackupRuleTriggerIdentifiers()
{
    static const QList<QByteArray> names {"ttGroup", "ttSingleUnit"};
    return names;
}
inline const QList<QByteArray>& BackupCardTypeIdentifiers()
{
    static const QList<QByteArray> names {"ctSimplexCodec", "ctDuplexCodec", "ctE1T1"};
    return names;
}
inline const QList<QByteArray>& BackupAlarmTypeIdentifiers()
{
    static const QList<QByteArray> names {"atCardFailure", "atE1T1RAI1", "atE1T1LOS1", "atE1T1LOF1", "atE1T1RAI2",
        "atE1T1LOS2", "atE1T1LOF2", "atCodecAutoSyncA", "atCodecAutoSyncB", "atCodecAutoSyncC", "atCodecAutoSyncD",
        "atCodecAudioA", "atCodecAudioB", "atCodecAudioC", "atCodecAudioD", "atCodecLodiA", "atCodecLodiB",
        "atE1T1AIS1", "atE1T1AIS2"};
    return names;
}

// ---- Display texts --------------------------------------------------------------------------

// "Simplex Codec", "Duplex Codec", "E1T1 Transport"; empty for another value.
QByteArray BackupCardTypeName(TBackupSystemCardType cardType);
// The display text of an alarm type for a card type. Alarm types 15 and 16
// depend on the card type and have no text for an E1/T1 card: then Text is
// left as it was. An unknown value also leaves it.
void GetBackupSystemAlarmName(TBackupSystemCardType cardType, TBackupSystemAlarmType alarmType, QByteArray& text);
// The rule editor's choice text of an action ("Apply a preset to backup
// group", ... "Do nothing").
QByteArray BackupRuleActionEditorText(TBackupGroupRuleActionType action);
// The rule editor's text of a trigger ("All units in the backup group meet
// the alarm criteria", "Any unit in the backup group meets the alarm
// criteria").
QByteArray BackupRuleTriggerText(TBackupGroupRuleTriggerType trigger);

// ---- Criteria -------------------------------------------------------------------------------

// One alarm type listed in a criterion.
struct TBackupRuleAlarmItem {
    TBackupSystemAlarmType AlarmType = atCardFailure;
    TBackupRuleAlarmItem() = default;
    TBackupRuleAlarmItem(TBackupSystemAlarmType alarmType) : AlarmType(alarmType) { }
    bool operator==(const TBackupRuleAlarmItem&) const = default;
};
using TBackupRuleAlarmCollection = QList<TBackupRuleAlarmItem>;

// One criterion of a rule: a card slot, how its status is read and the
// alarm types that make it hold (any of them on; none of them when
// inverted).
struct TBackupRuleCriteriaItem {
    qint32 Slot = 1;
    TBackupSystemCardType CardType = ctSimplexCodec;
    bool Inverted = false;
    TBackupRuleAlarmCollection Alarms;
    // Run time: the outcome of the last test.
    bool Result = false;

    void Reset() { Result = false; }
    // Tests the criterion against a unit's ten card status records (defined
    // with the evaluation). A slot outside 0 to 9 reads as an empty slot.
    // The outcome is left in Result and answered.
    bool Evaluate(const TKova_Card_Status_Records& status);
    // The same test on the four status bytes the criterion reads: the
    // present flag and status reply bytes 4, 6 and 8 of the slot.
    bool EvaluateBytes(quint8 present, quint8 byte4, quint8 byte6, quint8 byte8);
    // The same test (slot, card type, inversion and alarm types).
    bool SameTest(const TBackupRuleCriteriaItem& other) const
    {
        return Slot == other.Slot && CardType == other.CardType && Inverted == other.Inverted
            && Alarms == other.Alarms;
    }
};
using TBackupRuleCriteriaList = QList<TBackupRuleCriteriaItem>;

// ---- Rules ----------------------------------------------------------------------------------

struct TBackupGroupRuleItem {
    qint32 RuleID = 0;
    QByteArray Description;
    qint32 Priority = 1;
    TBackupGroupRuleActionType Action = atApplyToGroup;
    qint32 ExtensionOfRule = 0;
    TBackupGroupRuleTriggerType TriggerType = ttGroup;
    qint32 Preset = 0;
    QByteArray SelectedUnit;
    bool AllowAutoRecovery = false;
    QList<QByteArray> ExcludedRuleUnits;   // unit serial numbers
    QList<QByteArray> ExcludedActionUnits; // unit serial numbers
    TBackupRuleCriteriaList Criteria;

    // Run time (never stored).
    bool Failing = false;               // the trigger condition holds
    bool Failed = false;                // ... and has held for the fail time
    std::optional<quint64> FailingSince; // tick when Failing last became true
    TAbstractQelUnitList FailingUnits;  // units meeting every criterion, in the order they started
    bool Handled = false;               // this failure was acted upon or overruled
    TAbstractQelUnitList ActedOnUnits;  // units this rule's action was applied to

    // Clears the run-time state.
    void Reset();
    // Tests the rule on one unit of one evaluation pass of Group
    // (Backup_Evaluation.cpp): updates FailingUnits, Failing, Failed and
    // FailingSince and writes the rule's records. FailTime in seconds. A
    // rule without criteria is met by no unit.
    void Evaluate(TBackupGroup& group, TKova& unit, const TKova_Card_Status_Records& status, qint32 failTime,
        TBackupRulePass& pass);
    // The trigger part of Evaluate on its own: Failing from the failing
    // units (or the group-wide count of Pass), Failed once the fail time has
    // passed. Repeating it with nothing changed in between changes nothing.
    void UpdateTrigger(qint32 failTime, const TBackupRulePass& pass);
    // A failed rule whose condition no longer holds.
    bool Cleared() const { return Failed && !Failing; }
    // The rule lists' description of the action ("Apply preset 3 to all
    // units in the backup group", ...); the selected unit is named by its
    // short description when Factory has a unit of that serial number, else
    // by the serial number.
    QByteArray ActionListText(const TUnit_Factory* factory) const;
};
using TBackupGroupRuleList = QList<TBackupGroupRuleItem>;

// ---- Group ----------------------------------------------------------------------------------

class TBackupGroup {
public:
    TBackupGroup();
    virtual ~TBackupGroup();
    TBackupGroup(const TBackupGroup&) = delete;
    TBackupGroup& operator=(const TBackupGroup&) = delete;

    // Stored parameters.
    qint32 BackupFailTime = 2;    // seconds
    qint32 PrimaryPreset = 1;
    qint32 AutoRecoveryTime = 20; // seconds
    TBackupGroupRuleList Rules;

    // Number of the group this object serves; set by its editor and by the
    // monitor before each evaluation. Not stored.
    qint32 GroupNumber = 0;

    // Run time (never stored).
    std::optional<quint64> RecoveryStart;  // tick the auto-recovery wait began
    std::optional<quint64> LastActionTime; // tick presets were last recalled or restored
    bool BackupActive = false;             // "In Backup Scenario"
    TAbstractQelUnitList ActedOnUnits;     // units given a backup preset, in order
    // Last card status of every unit of the group seen while monitoring.
    TUnitStateCollection& UnitStates() { return *m_unitStates; }
    const TUnitStateCollection& UnitStates() const { return *m_unitStates; }

    // Appends a new rule (initial values) and answers it.
    TBackupGroupRuleItem& AddRule()
    {
        Rules.append(TBackupGroupRuleItem());
        return Rules.last();
    }
    // The next free rule identifier: one more than the largest in use, at
    // least 1.
    qint32 NextRuleID() const;
    // The base rule of an extension: the last rule whose RuleID is RuleID;
    // null when none.
    TBackupGroupRuleItem* FindRule(qint32 ruleID);
    const TBackupGroupRuleItem* FindRule(qint32 ruleID) const;

    // Clears the hold-off, BackupActive, ActedOnUnits and every rule's
    // run-time state; RecoveryStart, UnitStates and the parameters stay.
    void Reset();
    // Forgets a unit that is being freed: its state, and every list that
    // refers to it (group and rules).
    void ForgetUnit(const TAbstractQelUnit* unit);

    // Evaluates the rules after a status reply of one of the group's Kova
    // units (Backup_Evaluation.cpp). The caller sets GroupNumber first.
    // Factory is the unit table the group's units are found in; Status the
    // unit's ten card status records.
    void ProcessUnitStatus(TUnit_Factory& factory, TKova& unit, const TKova_Card_Status_Records& status);

    // What the evaluation remembers between passes (Backup_Evaluation.cpp):
    // while it is valid, every unit seen stands in each rule's failing list
    // exactly as its last status, and the rules as they are now, ask; a
    // status reply then tests the reporting unit alone.
    struct TEvaluationMemo {
        bool Valid = false;
        // The rules' fields the evaluation reads, as they were at the end of
        // the last pass, and each rule's failing count then.
        struct Rule {
            std::vector<TBackupRuleCriteriaItem> Criteria;
            QList<QByteArray> ExcludedRuleUnits;
            qint32 ExtensionOfRule = 0;
            int FailingCount = 0;
        };
        std::vector<Rule> Rules;
        // The units seen, with their serial numbers then, in order; whether
        // every one of them is a member (whose serial numbers are compared
        // with the members').
        std::vector<std::pair<const TAbstractQelUnit*, QByteArray>> States;
        bool StatesAreMembers = true;
        // The group's members and, per rule, how many a group-wide trigger
        // awaits (kept while the members, their serials and the rules stay).
        QList<TAbstractQelUnit*> Members;
        QList<QByteArray> MemberSerials;
        QSet<const TAbstractQelUnit*> MemberSet;
        std::vector<int> Awaited;
        bool AwaitedValid = false;
    };

private:
    // Keeps what the pass just ended leaves for the next one.
    void RememberPass(bool sameRules, bool quick);

    std::unique_ptr<TUnitStateCollection> m_unitStates;
    TEvaluationMemo m_memo;
};
