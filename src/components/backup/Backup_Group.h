#pragma once
// One automatic backup group as the unit factory files it, with its rules as
// data. The backup switching windows edit and evaluate the rules; the
// factory only keeps and frees the group, and the profile reads and writes
// the fields below.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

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

// One criterion of a rule: a card slot, its card type and the alarms that
// trigger it.
struct TBackupRuleCriteriaItem {
    qint32 Slot = 1;
    TBackupSystemCardType CardType = ctSimplexCodec;
    bool Inverted = false;
    QList<TBackupSystemAlarmType> Alarms;
};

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
    QList<TBackupRuleCriteriaItem> Criteria;
};

class TBackupGroup {
public:
    TBackupGroup() = default;
    virtual ~TBackupGroup() = default;

    qint32 BackupFailTime = 2;
    qint32 PrimaryPreset = 1;
    qint32 AutoRecoveryTime = 20;
    QList<TBackupGroupRuleItem> Rules;

    // Appends a new rule (priority 1, empty lists) and answers it.
    TBackupGroupRuleItem& AddRule()
    {
        Rules.append(TBackupGroupRuleItem());
        return Rules.last();
    }
};
