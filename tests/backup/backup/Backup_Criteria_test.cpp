// One criterion against a unit's card status records, and the display
// texts of the backup enumerations.
#include "kova/backup/Backup_Evaluation.h"
#include "base/Unit_Factory.h"
#include "Kova_Test_Support.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Checks how a criterion turns one slot's status bytes into a result, which texts the backup
// enumerations give, what a reset clears and how unit lists treat repeats. The criterion tests
// fill records directly through StatusWith, or decode a wire reply to show that its bytes land in
// the same fields. Rows of the alarm table are evaluated with the card in the criterion's slot
// and, if it is present, again with it one slot further.
struct CriterionCase {
    const char* Name;
    TBackupSystemCardType CardType;
    QList<TBackupSystemAlarmType> Alarms;
    bool Inverted;
    quint8 Present, Byte4, Byte6, Byte8;
    bool Expected;
};

// The slot's record as the status parse keeps it for a codec or E1/T1
// card: reply byte 6 in Indicator2, reply byte 8 in ExtraStatus1.
TKova_Card_Status_Records StatusWith(int slot, quint8 present, quint8 byte4, quint8 byte6, quint8 byte8)
{
    // The other slots keep their default records, which a criterion reads as slots without a card.
    // The slot is used as an index, so it must be 0 to 9.
    TKova_Card_Status_Records records {};
    TKova_Card_Status& s = records[size_t(slot)];
    s.SlotNumber = quint8(slot);
    // The same card type goes into every record, codec rows included, so how the bits are read
    // rests on the criterion's CardType alone.
    s.CardType = 7;
    s.Present = present;
    s.StatusFlags = byte4;
    s.Indicator2 = byte6;
    s.ExtraStatus1 = byte8;
    return records;
}

TEST(BackupCriteria, AlarmSetsOfTheSlot)
{
    // The audio D row sets every bit of bytes 4 and 6 but the one under test: 0x7F leaves bit 7
    // clear, so the result is false. Inversion applies to the whole list, not to each alarm: with
    // LOS 1 and LOS 2 listed, 0x80 in byte 4 turns LOS 1 on and the inverted result is false,
    // while 0x10 in both bytes turns on neither and it is true.
    const CriterionCase cases[] = {
        {"no alarms listed", ctSimplexCodec, {}, false, 255, 0xFF, 0xFF, 0xFF, false},
        {"no alarms listed, inverted", ctSimplexCodec, {}, true, 255, 0xFF, 0xFF, 0xFF, true},
        {"absent card: only card failure", ctSimplexCodec, {atCodecAudioA}, false, 0, 0xFF, 0, 0, false},
        {"absent card: card failure on", ctDuplexCodec, {atCodecAudioA, atCardFailure}, false, 0, 0xFF, 0, 0,
            true},
        {"inverted card failure while present", ctSimplexCodec, {atCardFailure}, true, 255, 0, 0, 0, true},
        {"simplex audio A", ctSimplexCodec, {atCodecAudioA}, false, 255, 0x10, 0, 0, true},
        {"duplex reads the same bit", ctDuplexCodec, {atCodecAudioA}, false, 255, 0x10, 0, 0, true},
        {"lodi A is bit 2", ctSimplexCodec, {atCodecLodiA}, false, 255, 0x04, 0, 0, true},
        {"lodi B is bit 1", ctDuplexCodec, {atCodecLodiB}, false, 255, 0x02, 0, 0, true},
        {"autosync A is bit 0", ctSimplexCodec, {atCodecAutoSyncA}, false, 255, 0x01, 0, 0, true},
        {"autosync B is bit 3", ctSimplexCodec, {atCodecAutoSyncB}, false, 255, 0x08, 0, 0, true},
        {"autosync C from byte 8", ctSimplexCodec, {atCodecAutoSyncC}, false, 255, 0, 0, 0x01, true},
        {"autosync D from byte 8", ctSimplexCodec, {atCodecAutoSyncD}, false, 255, 0, 0, 0x02, true},
        {"audio D is bit 7", ctSimplexCodec, {atCodecAudioD}, false, 255, 0x7F, 0xFF, 0xFC, false},
        {"an E1/T1 alarm on a codec never counts", ctSimplexCodec, {atE1T1LOS1}, false, 255, 0xFF, 0xFF, 0xFF,
            false},
        {"LOS line 2 is byte 6 bit 7", ctE1T1, {atE1T1LOS2}, false, 255, 0x00, 0x80, 0, true},
        {"LOS line 2 ignores byte 4", ctE1T1, {atE1T1LOS2}, false, 255, 0xFF, 0x7F, 0, false},
        {"RAI line 1", ctE1T1, {atE1T1RAI1}, false, 255, 0x10, 0, 0, true},
        {"LOF line 1", ctE1T1, {atE1T1LOF1}, false, 255, 0x20, 0, 0, true},
        {"AIS line 2", ctE1T1, {atE1T1AIS2}, false, 255, 0, 0x40, 0, true},
        {"a codec alarm on an E1/T1 card never counts", ctE1T1, {atCodecAudioD}, false, 255, 0xFF, 0xFF, 0xFF,
            false},
        {"E1/T1 absent card", ctE1T1, {atE1T1LOS1, atCardFailure}, false, 0, 0x80, 0, 0, true},
        {"inverted: none of the listed is on", ctE1T1, {atE1T1LOS1, atE1T1LOS2}, true, 255, 0x10, 0x10, 0, true},
        {"inverted: one of the listed is on", ctE1T1, {atE1T1LOS1, atE1T1LOS2}, true, 255, 0x80, 0, 0, false},
    };
    for (const CriterionCase& c : cases) {
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = 4;
        criterion.CardType = c.CardType;
        criterion.Inverted = c.Inverted;
        for (TBackupSystemAlarmType alarm : c.Alarms)
            criterion.Alarms.append(alarm);
        EXPECT_EQ(criterion.Evaluate(StatusWith(4, c.Present, c.Byte4, c.Byte6, c.Byte8)), c.Expected) << c.Name;
        // Evaluate also stores its answer; this is checked before the second call overwrites it.
        EXPECT_EQ(criterion.Result, c.Expected) << c.Name;
        // Another slot's alarms do not count.
        if (c.Present != 0) {
            // Slot 4 is now empty, so card failure is the one alarm that can be on, and != applies
            // the inversion: card failure inverted gives true != true, so false; an empty list
            // inverted gives false != true, so true.
            EXPECT_EQ(criterion.Evaluate(StatusWith(5, c.Present, c.Byte4, c.Byte6, c.Byte8)),
                criterion.Alarms.contains(atCardFailure) != c.Inverted)
                << c.Name;
        }
    }
}

TEST(BackupCriteria, TheStatusBytesAreReadWhereTheReplyPutThem)
{
    // A status reply decoded by the Kova unit: slot 3 an E1/T1 card with LOS
    // on line 2 (reply byte 6), slot 5 a codec with auto-sync D (byte 8).
    StatusReply reply;
    reply.Records[3] = WireRecord(3, 255, 7, 0x00);
    reply.Byte(3, 6) = 0x80;
    reply.Records[5] = WireRecord(5, 255, 1, 0x00);
    reply.Byte(5, 8) = 0x02;
    TKova_Card_Status_Records records {};
    for (int slot = 0; slot < 10; ++slot)
        records[size_t(slot)] = TKova_Card_Status::FromWire(reply.Records[size_t(slot)]);

    TBackupRuleCriteriaItem los2;
    los2.Slot = 3;
    los2.CardType = ctE1T1;
    los2.Alarms = {atE1T1LOS2};
    EXPECT_TRUE(los2.Evaluate(records));
    // CardType is left at its default, which must be a codec type, as codec alarms never count on
    // an E1/T1 card.
    TBackupRuleCriteriaItem sync;
    sync.Slot = 5;
    sync.Alarms = {atCodecAutoSyncD};
    EXPECT_TRUE(sync.Evaluate(records));
}

TEST(BackupCriteria, ASlotOutsideTheRackReadsAsAnEmptySlot)
{
    // The rack has slots 0 to 9, so -1 and 10 lie just outside. The last slot holds a card with
    // every bit set: clamping 10 or 200 to it would turn audio A on and card failure off, and both
    // checks would fail.
    for (int slot : {-1, 10, 200}) {
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = slot;
        criterion.Alarms = {atCodecAudioA};
        EXPECT_FALSE(criterion.Evaluate(StatusWith(9, 255, 0xFF, 0xFF, 0xFF))) << slot;
        criterion.Alarms = {atCardFailure};
        EXPECT_TRUE(criterion.Evaluate(StatusWith(9, 255, 0xFF, 0xFF, 0xFF))) << slot;
    }
}

TEST(BackupTexts, AlarmNamesDependOnTheCardType)
{
    struct Case {
        TBackupSystemCardType CardType;
        TBackupSystemAlarmType Alarm;
        const char* Expected;
    } cases[] = {
        {ctSimplexCodec, atCodecLodiA, "Loss of Digital Input 1"},
        {ctSimplexCodec, atCodecLodiB, "Loss of Digital Input 2"},
        {ctDuplexCodec, atCodecLodiA, "Loss of Digital Input"},
        {ctDuplexCodec, atCodecLodiB, "Loss of Reference Input"},
        {ctE1T1, atCodecLodiA, "unchanged"},
        {ctE1T1, atCodecLodiB, "unchanged"},
        {ctE1T1, atE1T1AIS2, "AIS Line 2"},
        {ctE1T1, atCardFailure, "Card Failure"},
        {ctDuplexCodec, atCodecAutoSyncD, "Autosync Alarm Channel D"},
        {ctSimplexCodec, TBackupSystemAlarmType(40), "unchanged"},
    };
    for (const Case& c : cases) {
        // The text is passed by reference and keeps this value when the alarm has no name for the
        // card type; setting it anew stops one case's name from passing for the next.
        QByteArray text = "unchanged";
        GetBackupSystemAlarmName(c.CardType, c.Alarm, text);
        EXPECT_EQ(text, c.Expected) << int(c.CardType) << "/" << int(c.Alarm);
    }
    EXPECT_EQ(BackupCardTypeName(ctE1T1), "E1T1 Transport");
    EXPECT_EQ(BackupRuleActionEditorText(atApplyToBaseRuleFailureList), "Apply a preset to the base rule");
    EXPECT_EQ(BackupRuleTriggerText(ttSingleUnit), "Any unit in the backup group meets the alarm criteria");
}

TEST(BackupTexts, ActionListTexts)
{
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    TAbstractQelUnit* rack = factory.CreateUnit(utKova);
    rack->SetSerialNumber("K100");
    rack->SetShortDescription("Studio A");

    TBackupGroupRuleItem rule;
    rule.Preset = 7;
    rule.ExtensionOfRule = 3;
    struct Case {
        TBackupGroupRuleActionType Action;
        const char* Selected;
        const char* Expected;
    } cases[] = {
        {atApplyToGroup, "", "Apply preset 7 to all units in the backup group"},
        {atApplyToSelected, "K100", "Apply preset 7 to unit \"Studio A\""},
        {atApplyToSelected, "K999", "Apply preset 7 to unit \"K999\""},
        {atApplyToSelf, "", "Apply preset 7 to alarming unit"},
        {atApplyToBaseRuleFailureList, "", "Apply preset 7 to units failing rule 3"},
        {atDoNothing, "", "No Action Will Be Taken"},
    };
    // Both fields are set each time, as the cases share one rule. K100 is found in the factory and
    // shown by its short description; K999 is not, so the serial number itself is shown.
    for (const Case& c : cases) {
        rule.Action = c.Action;
        rule.SelectedUnit = c.Selected;
        EXPECT_EQ(rule.ActionListText(&factory), c.Expected);
    }
}

TEST(BackupModel, ResetsClearOnlyTheRunTimeState)
{
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    TAbstractQelUnit* rack = factory.CreateUnit(utKova);
    TBackupGroup group;
    // Values are moved away from the cleared state first, so the checks below show what Reset
    // itself did. BackupFailTime is a setting and must stay; RecoveryStart stays too, although it
    // holds a time.
    group.BackupFailTime = 30;
    group.RecoveryStart = 1234;
    group.LastActionTime = 99;
    group.BackupActive = true;
    group.ActedOnUnits.Add(rack);
    TBackupGroupRuleItem& rule = group.AddRule();
    rule.RuleID = 4;
    rule.Preset = 3;
    rule.Failing = rule.Failed = rule.Handled = true;
    rule.FailingSince = 55;
    rule.FailingUnits.Add(rack);
    rule.ActedOnUnits.Add(rack);
    TBackupRuleCriteriaItem criterion;
    criterion.Result = true;
    rule.Criteria.append(criterion);

    // The group passes the reset on to its rules, whose run-time flags and unit lists are cleared
    // while the preset and ID stay.
    group.Reset();
    EXPECT_FALSE(group.LastActionTime.has_value());
    EXPECT_FALSE(group.BackupActive);
    EXPECT_TRUE(group.ActedOnUnits.IsEmpty());
    EXPECT_EQ(group.RecoveryStart, std::optional<quint64>(1234)); // kept
    EXPECT_EQ(group.BackupFailTime, 30);
    const TBackupGroupRuleItem& after = group.Rules[0];
    EXPECT_FALSE(after.Failing || after.Failed || after.Handled);
    EXPECT_FALSE(after.FailingSince.has_value());
    EXPECT_TRUE(after.FailingUnits.IsEmpty());
    EXPECT_TRUE(after.ActedOnUnits.IsEmpty());
    EXPECT_EQ(after.Preset, 3);
    EXPECT_EQ(after.RuleID, 4);

    group.Rules[0].Criteria[0].Reset();
    EXPECT_FALSE(group.Rules[0].Criteria[0].Result);
}

TEST(BackupModel, UnitListsKeepOrderAndRepeats)
{
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    TAbstractQelUnit* a = factory.CreateUnit(utKova);
    TAbstractQelUnit* b = factory.CreateUnit(utKova);
    TAbstractQelUnitList list;
    list.Add(a);
    list.Add(b);
    list.Add(a);
    EXPECT_EQ(list.IndexOf(b), 1);
    // The list was a, b, a; this takes out the first a only, leaving b, a, and the second Remove
    // leaves b alone.
    list.Remove(a);
    EXPECT_EQ(list.Items(), (QList<TAbstractQelUnit*> {b, a}));
    EXPECT_TRUE(list.Contains(a));
    list.Remove(a);
    EXPECT_FALSE(list.Contains(a));
    EXPECT_EQ(list.IndexOf(a), -1);
    list.Add(a);
    list.Add(a);
    // Unlike Remove, this takes out every entry of the unit, so b, a, a becomes b.
    list.RemoveAll(a);
    EXPECT_EQ(list.Items(), (QList<TAbstractQelUnit*> {b}));
}

} // namespace
