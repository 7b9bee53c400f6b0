/*
 * Turns backup rules into display text and manages the run-time state that rules and their group
 * keep between evaluation passes. The text functions map enum values and rule fields to strings
 * and change no state. The group looks rules up by ID, and its reset passes down to each rule so
 * that flags, failing units and acted-on units are cleared together. Forgetting a unit takes it
 * out of the same lists and out of the stored unit states, and the group's memo is invalidated in
 * both cases.
 */
#include "kova/backup/Backup_Group.h"

#include "kova/backup/Backup_Evaluation.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"

#include <algorithm>

// ---- Display texts --------------------------------------------------------------------------

QByteArray BackupCardTypeName(TBackupSystemCardType cardType)
{
    switch (cardType) {
    case ctSimplexCodec: return "Simplex Codec";
    case ctDuplexCodec: return "Duplex Codec";
    case ctE1T1: return "E1T1 Transport";
    }
    return QByteArray();
}

// Leaves text as the caller passed it when no name applies: an alarm type past the table, or a
// codec input alarm on a card that is neither simplex nor duplex.
void GetBackupSystemAlarmName(TBackupSystemCardType cardType, TBackupSystemAlarmType alarmType, QByteArray& text)
{
    static const char* const names[BackupAlarmTypeCount] = {"Card Failure", "RAI Line 1", "LOS Line 1",
        "LOF Line 1", "RAI Line 2", "LOS Line 2", "LOF Line 2", "Autosync Alarm Channel A",
        "Autosync Alarm Channel B", "Autosync Alarm Channel C", "Autosync Alarm Channel D", "Audio Alarm Channel A",
        "Audio Alarm Channel B", "Audio Alarm Channel C", "Audio Alarm Channel D", nullptr, nullptr, "AIS Line 1",
        "AIS Line 2"};
    // These two names depend on the card type, so they are settled before the shared table is
    // read.
    if (alarmType == atCodecLodiA || alarmType == atCodecLodiB) {
        const bool first = alarmType == atCodecLodiA;
        if (cardType == ctSimplexCodec)
            text = first ? "Loss of Digital Input 1" : "Loss of Digital Input 2";
        else if (cardType == ctDuplexCodec)
            text = first ? "Loss of Digital Input" : "Loss of Reference Input";
        return;
    }
    if (int(alarmType) < BackupAlarmTypeCount)
        text = names[alarmType];
}

QByteArray BackupRuleActionEditorText(TBackupGroupRuleActionType action)
{
    switch (action) {
    case atApplyToGroup: return "Apply a preset to backup group";
    case atApplyToSelected: return "Apply a preset to selected unit";
    case atApplyToSelf: return "Apply a preset to alarming unit";
    case atApplyToBaseRuleFailureList: return "Apply a preset to the base rule";
    case atDoNothing: return "Do nothing";
    }
    return QByteArray();
}

QByteArray BackupRuleTriggerText(TBackupGroupRuleTriggerType trigger)
{
    switch (trigger) {
    case ttGroup: return "All units in the backup group meet the alarm criteria";
    case ttSingleUnit: return "Any unit in the backup group meets the alarm criteria";
    }
    return QByteArray();
}

// ---- Rules ----------------------------------------------------------------------------------

void TBackupGroupRuleItem::Reset()
{
    Failing = false;
    Failed = false;
    Handled = false;
    FailingSince.reset();
    FailingUnits.Clear();
    ActedOnUnits.Clear();
}

QByteArray TBackupGroupRuleItem::ActionListText(const TUnit_Factory* factory) const
{
    const QByteArray preset = QByteArray::number(Preset);
    switch (Action) {
    case atApplyToGroup: return "Apply preset " + preset + " to all units in the backup group";
    case atApplyToSelected: {
        // Without a factory, or when no unit has this serial number, the text shows the serial
        // number itself.
        const TAbstractQelUnit* unit = factory ? factory->FindUnitBySerialNumber(SelectedUnit) : nullptr;
        return "Apply preset " + preset + " to unit \"" + (unit ? unit->ShortDescription() : SelectedUnit) + "\"";
    }
    case atApplyToSelf: return "Apply preset " + preset + " to alarming unit";
    case atApplyToBaseRuleFailureList:
        return "Apply preset " + preset + " to units failing rule " + QByteArray::number(ExtensionOfRule);
    case atDoNothing: return "No Action Will Be Taken";
    }
    return QByteArray();
}

// ---- Group ----------------------------------------------------------------------------------

TBackupGroup::TBackupGroup() : m_unitStates(std::make_unique<TUnitStateCollection>()) { }

// Defined here because the unique_ptr needs the complete TUnitStateCollection to delete it, and
// that type comes from Backup_Evaluation.h, which itself includes the group's header.
TBackupGroup::~TBackupGroup() = default;

qint32 TBackupGroup::NextRuleID() const
{
    // Starting at 0 gives an empty list the ID 1; IDs 1 and 4 give 5, so gaps are not filled, but
    // removing rule 4 makes 2 the next ID.
    qint32 largest = 0;
    for (const TBackupGroupRuleItem& rule : Rules)
        largest = std::max(largest, rule.RuleID);
    return largest + 1;
}

TBackupGroupRuleItem* TBackupGroup::FindRule(qint32 ruleID)
{
    // Searches from the back, so the last rule wins if two share an ID. The pointer refers into
    // Rules and may dangle once rules are added or removed.
    for (qsizetype i = Rules.size() - 1; i >= 0; --i)
        if (Rules[i].RuleID == ruleID)
            return &Rules[i];
    return nullptr;
}

const TBackupGroupRuleItem* TBackupGroup::FindRule(qint32 ruleID) const
{
    for (qsizetype i = Rules.size() - 1; i >= 0; --i)
        if (Rules.at(i).RuleID == ruleID)
            return &Rules.at(i);
    return nullptr;
}

// Keeps the stored unit states; only the action time, flags, unit lists and memo validity go.
void TBackupGroup::Reset()
{
    LastActionTime.reset();
    BackupActive = false;
    ActedOnUnits.Clear();
    for (TBackupGroupRuleItem& rule : Rules)
        rule.Reset();
    m_memo.Valid = false; // the next pass tests every unit
}

void TBackupGroup::ForgetUnit(const TAbstractQelUnit* unit)
{
    // The collections hold plain unit pointers, so each one must drop the unit or a later pass
    // could follow a dangling pointer.
    m_unitStates->Remove(unit);
    m_memo.Valid = false;
    m_memo.AwaitedValid = false;
    ActedOnUnits.RemoveAll(unit);
    // Failing and Failed stay as they were, even if this empties a rule's failing list.
    for (TBackupGroupRuleItem& rule : Rules) {
        rule.FailingUnits.RemoveAll(unit);
        rule.ActedOnUnits.RemoveAll(unit);
    }
}
