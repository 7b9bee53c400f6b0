// The evaluation of a backup group on the manual clock: triggers, fail
// times, priorities, the hold-off after a recall, auto recovery and the
// event-log records. Racks of the factory's table are not connected (their
// recalls show in BackupHoldPreset and the acted-on lists); the racks whose
// datagrams a test reads are capturing Kova units outside the table.
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "Kova_Test_Support.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

constexpr qint32 GroupNumber = 1;

// Tests build racks and rules, send statuses through Report and move the manual clock by hand.
// ProcessUnitStatus evaluates the group before it returns, so flags, held presets, records and
// captured datagrams can be checked straight after the call.
class BackupEvaluationTest : public ::testing::Test {
protected:
    BackupEvaluationTest()
    {
        groups.AddAutoBackupGroup(GroupNumber, "Main");
        NewGroup();
    }
    // Fresh parameters for the group: no rules, no unit seen.
    void NewGroup()
    {
        // The object is handed to groups and the fixture keeps only a plain pointer to it. A test
        // that calls this again must add its rules again.
        group = new TBackupGroup;
        groups.SetAutoBackupGroupObject(GroupNumber, group);
        group->GroupNumber = GroupNumber;
        // In seconds, and it has to be exceeded: a rule failing since 100000 ms has not failed at
        // 102000 but has at 102001, hence the many steps of 2001.
        group->BackupFailTime = 2;
    }
    // A rack of the factory's table in the group.
    TKova& Rack(const char* serial)
    {
        auto* rack = static_cast<TKova*>(factory.CreateUnit(utKova));
        rack->SetSerialNumber(serial);
        rack->SetShortDescription(QByteArray("Rack ") + serial);
        rack->SetAutoBackupGroup(GroupNumber);
        return *rack;
    }
    // A connected rack outside the table whose datagrams are captured.
    TCapturingKova& LooseRack(const char* serial, const char* address)
    {
        loose.push_back(std::make_unique<TCapturingKova>());
        TCapturingKova& rack = *loose.back();
        rack.SetSerialNumber(serial);
        rack.Open(address);
        rack.SetShortDescription(QByteArray("Loose ") + serial);
        rack.SetAutoBackupGroup(GroupNumber);
        return rack;
    }
    // A rule failing a unit whose slot Slot reports no card.
    int AddRule(const char* name, TBackupGroupRuleActionType action, qint32 preset,
        TBackupGroupRuleTriggerType trigger = ttSingleUnit, qint32 priority = 1, int slot = 1)
    {
        TBackupGroupRuleItem& rule = group->AddRule();
        rule.RuleID = group->NextRuleID();
        rule.Description = name;
        rule.Action = action;
        rule.Preset = preset;
        rule.TriggerType = trigger;
        rule.Priority = priority;
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = slot;
        criterion.Alarms = {atCardFailure};
        rule.Criteria.append(criterion);
        return int(group->Rules.size()) - 1;
    }
    TBackupGroupRuleItem& Rule(int index) { return group->Rules[index]; }
    // Every card present, except the slots listed.
    static TKova_Card_Status_Records Status(std::initializer_list<int> missing = {})
    {
        TKova_Card_Status_Records records {};
        for (TKova_Card_Status& s : records)
            s.Present = 255;
        for (int slot : missing)
            records[size_t(slot)].Present = 0;
        return records;
    }
    // True takes out the card in slot 1, the slot AddRule watches by default. A rule on another
    // slot needs the overload below.
    void Report(TKova& rack, bool failing) { Report(rack, failing ? Status({1}) : Status()); }
    void Report(TKova& rack, const TKova_Card_Status_Records& status)
    {
        group->ProcessUnitStatus(factory, rack, status);
    }
    QList<QByteArray> Descriptions() const
    {
        QList<QByteArray> out;
        for (const TUnitEventRecord& r : sinks.Records)
            out.append(r.Description);
        return out;
    }
    // Type 56 is 38 in the expected hexadecimal bytes, and the last of those bytes is the preset,
    // as in 08 for preset 8. Datagrams accumulate over a test, so a second recall is found at
    // index 1.
    static std::vector<QByteArray> Recalls(const TCapturingKova& rack) { return rack.OfType(56); }

    SinkRecorder sinks;
    platform::ScopedManualClock clock {100000};
    TUnit_Factory factory;
    TBackup_Groups groups {factory};
    TBackupGroup* group = nullptr;
    // Declared last and so destroyed first: the loose racks go while the group that may list them
    // and the factory still exist.
    std::vector<std::unique_ptr<TCapturingKova>> loose;
};

TEST_F(BackupEvaluationTest, AGroupTriggerWaitsForEveryUnitAndThenForTheFailTime)
{
    TKova& a = Rack("KA");
    a.SetIPAddress("10.0.0.1");
    a.SetShortDescription("Rack KA"); // (an address names the rack until then)
    TKova& b = Rack("KB");
    const int r = AddRule("Both codecs down", atApplyToGroup, 4, ttGroup);

    Report(a, true);
    // The record is written as soon as one unit meets the criteria, although the rule itself, with
    // its group trigger, is not failing yet.
    EXPECT_EQ(Descriptions(), QList<QByteArray> {"Backup Rule Failing"});
    EXPECT_EQ(sinks.Records[0].Details.toStdString(), "Unit KA (10.0.0.1) - Rack KA is failing rule Both codecs down");
    EXPECT_FALSE(Rule(r).Failing);
    clock.Advance(60000);
    Report(b, false);
    Report(a, true);
    EXPECT_FALSE(Rule(r).Failing); // one of two is not enough
    EXPECT_EQ(sinks.Records.size(), 1u);

    // The wait starts here, at 160000 ms, when the second rack joins in, and not at the first
    // failure of a one minute earlier. At 162000 the rule is still only failing, and at 162001 it
    // has failed.
    Report(b, true);
    EXPECT_TRUE(Rule(r).Failing);
    EXPECT_FALSE(Rule(r).Failed);
    clock.Advance(2000);
    Report(a, true);
    EXPECT_FALSE(Rule(r).Failed); // exactly the fail time is not more than it
    EXPECT_EQ(a.BackupHoldPreset, 0);
    clock.Advance(1);
    Report(a, true);
    ASSERT_TRUE(Rule(r).Failed);
    EXPECT_EQ(Descriptions().last(), "Backup Rule Failed");
    EXPECT_EQ(a.BackupHoldPreset, 4);
    EXPECT_EQ(b.BackupHoldPreset, 4);
    EXPECT_TRUE(group->BackupActive);
    EXPECT_TRUE(Rule(r).Handled);
    EXPECT_EQ(group->ActedOnUnits.Items(), (QList<TAbstractQelUnit*> {&a, &b}));

    const TUnitEventRecord& failed = sinks.Records.back();
    EXPECT_EQ(failed.AlarmType, 35);
    EXPECT_EQ(failed.IPAddress, "127.0.0.1");
    EXPECT_EQ(failed.UnitName, "Local Machine");
    EXPECT_EQ(failed.Source, "Backup Monitor");
    EXPECT_EQ(failed.LogCategory, 5);
    EXPECT_EQ(failed.CardID, 0);
    EXPECT_EQ(failed.LogCode, 0);
    EXPECT_EQ(failed.Severity, 0);
    EXPECT_FALSE(failed.Cleared);
    EXPECT_EQ(failed.Details, "Backup Rule \"Both codecs down\" failed.");
    EXPECT_EQ(failed.Param1, failed.Details);
    EXPECT_TRUE(failed.Param2.isEmpty());
}

TEST_F(BackupEvaluationTest, TheHigherPriorityPresetIsRecalledWhicheverRuleComesFirst)
{
    // Both rows give preset 8 to priority 7 and preset 3 to priority 5, and differ only in which
    // rule is added first. The larger number wins.
    struct Case {
        qint32 FirstPriority, FirstPreset, SecondPriority, SecondPreset;
    } cases[] = {{5, 3, 7, 8}, {7, 8, 5, 3}};
    for (const Case& c : cases) {
        // The time of the last recall belongs to the group, so a new group keeps the first pass's
        // recall from holding off the second pass, which starts at the same clock reading.
        NewGroup();
        TCapturingKova& rack = LooseRack("KL", "10.0.0.50");
        const int first = AddRule("first", atApplyToSelf, c.FirstPreset, ttSingleUnit, c.FirstPriority);
        const int second = AddRule("second", atApplyToSelf, c.SecondPreset, ttSingleUnit, c.SecondPriority);
        Report(rack, true);
        clock.Advance(2001);
        Report(rack, true);

        ASSERT_EQ(Recalls(rack).size(), 1u) << c.FirstPriority;
        EXPECT_EQ(Recalls(rack)[0], FromHex("4B 4F 56 41 00 38 01 00 08")) << Hex(Recalls(rack)[0]);
        EXPECT_EQ(rack.BackupHoldPreset, 8);
        const int loser = c.FirstPriority == 5 ? first : second;
        // The outvoted rule counts as handled although it switched no rack.
        EXPECT_TRUE(Rule(loser).Handled);
        EXPECT_TRUE(Rule(loser).ActedOnUnits.IsEmpty());
        // The sum of both indices less the loser's is the winner's: with indices 0 and 1 and loser
        // 0, it is 0 + 1 - 0 = 1.
        EXPECT_TRUE(Rule(first + second - loser).ActedOnUnits.Contains(&rack));
    }
}

TEST_F(BackupEvaluationTest, DoNothingFailsAndLogsButRecallsNothing)
{
    TCapturingKova& rack = LooseRack("KL", "10.0.0.50");
    const int r = AddRule("Watch only", atDoNothing, 9);
    Report(rack, true);
    clock.Advance(2001);
    Report(rack, true);
    EXPECT_TRUE(Rule(r).Failed);
    EXPECT_EQ(Descriptions(), (QList<QByteArray> {"Backup Rule Failing", "Backup Rule Failed"}));
    EXPECT_TRUE(Recalls(rack).empty());
    EXPECT_EQ(rack.BackupHoldPreset, 0);
    EXPECT_FALSE(Rule(r).Handled);
    EXPECT_FALSE(group->BackupActive);
}

TEST_F(BackupEvaluationTest, ARackAlreadyAtThePresetIsNotSentItAgainAndKeepsNoHoldOff)
{
    TCapturingKova& rack = LooseRack("KL", "10.0.0.50");
    rack.BackupHoldPreset = 4;
    const int r = AddRule("Codec down", atApplyToSelf, 4);
    Report(rack, true);
    clock.Advance(2001);
    Report(rack, true);
    EXPECT_TRUE(Rule(r).Handled);
    EXPECT_TRUE(Recalls(rack).empty());
    EXPECT_FALSE(group->LastActionTime.has_value());
    EXPECT_TRUE(group->ActedOnUnits.IsEmpty());
    // The next status is evaluated at once.
    Report(rack, false);
    // The clock has not moved since the rule failed. Had a hold-off begun, this report would have
    // been stored without being evaluated.
    EXPECT_EQ(Descriptions().last(), "Backup Rule Recovery");
}

TEST_F(BackupEvaluationTest, NothingIsEvaluatedWithinFiveSecondsOfARecall)
{
    TCapturingKova& rack = LooseRack("KL", "10.0.0.50");
    const int r = AddRule("Codec down", atApplyToSelf, 4);
    Report(rack, true);
    clock.Advance(2001);
    Report(rack, true);
    ASSERT_EQ(Recalls(rack).size(), 1u);
    const size_t records = sinks.Records.size();

    clock.Advance(BackupHoldOffMs - 1);
    Report(rack, false);
    EXPECT_EQ(sinks.Records.size(), records);
    EXPECT_TRUE(Rule(r).FailingUnits.Contains(&rack));
    // The status was stored all the same.
    ASSERT_NE(group->UnitStates().FindUnit(&rack), nullptr);
    EXPECT_EQ(group->UnitStates().FindUnit(&rack)->Status[1].Present, 255);

    // The hold-off is over at exactly BackupHoldOffMs, unlike the fail time, which has to be
    // exceeded.
    clock.Advance(1);
    Report(rack, false);
    EXPECT_EQ(Descriptions().last(), "Backup Rule Recovery");
    EXPECT_FALSE(Rule(r).FailingUnits.Contains(&rack));
}

TEST_F(BackupEvaluationTest, ARuleWithoutCriteriaNeverFails)
{
    TKova& a = Rack("KA");
    TKova& b = Rack("KB");
    for (TBackupGroupRuleTriggerType trigger : {ttGroup, ttSingleUnit}) {
        const int r = AddRule("Empty", atApplyToGroup, 4, trigger);
        // With no criteria, a check that all of them are met would hold trivially. The test asks
        // for the opposite, with both trigger types and for a rack on the exclusion list as well
        // as one that is not.
        Rule(r).Criteria.clear();
        Rule(r).ExcludedRuleUnits = {"KB"};
    }
    // Reports come at 0, 5000 and 10000 ms from the start, so a rule set failing in the first pass
    // would be past its fail time by the second.
    for (int pass = 0; pass < 3; ++pass) {
        Report(a, true);
        Report(b, true);
        clock.Advance(5000);
    }
    for (const TBackupGroupRuleItem& rule : std::as_const(group->Rules)) {
        EXPECT_TRUE(rule.FailingUnits.IsEmpty());
        EXPECT_FALSE(rule.Failing || rule.Failed);
    }
    EXPECT_TRUE(sinks.Records.empty());
    EXPECT_EQ(a.BackupHoldPreset, 0);
}

TEST_F(BackupEvaluationTest, TheWallClockNeitherFiresNorSkipsAFailTime)
{
    TCapturingKova& rack = LooseRack("KL", "10.0.0.50");
    const int r = AddRule("Codec down", atDoNothing, 4);
    // DateTimeNow is static and outlasts the test, so it is put back at the end; the lambda also
    // refers to the local day. The checks in between are EXPECT because a failed ASSERT would
    // return before the restore.
    const auto wallClock = TAbstractQelUnit::DateTimeNow;
    double day = 46000;
    TAbstractQelUnit::DateTimeNow = [&day] { return day; };

    Report(rack, true);
    day += 1; // the clock is set a day ahead
    Report(rack, true);
    EXPECT_FALSE(Rule(r).Failed);
    day -= 2; // and then back
    // The wall clock read 46001 at the last report and reads 45999 now, a day before the failure
    // began. Only the 2001 ms on the manual clock count, and they fail the rule.
    clock.Advance(2001);
    Report(rack, true);
    EXPECT_TRUE(Rule(r).Failed);
    TAbstractQelUnit::DateTimeNow = wallClock;
}

TEST_F(BackupEvaluationTest, AutoRecoveryRestoresThePrimaryPresetOnlyWhenEveryClearedRuleAllowsIt)
{
    for (bool allow : {true, false}) {
        NewGroup();
        TCapturingKova& rack = LooseRack(allow ? "KY" : "KN", "10.0.0.50");
        group->PrimaryPreset = 2;
        group->AutoRecoveryTime = 20;
        const int r = AddRule("Codec down", atApplyToSelf, 4);
        Rule(r).AllowAutoRecovery = allow;
        Report(rack, true);
        clock.Advance(2001);
        Report(rack, true);
        ASSERT_EQ(Recalls(rack).size(), 1u);

        // A good report within the hold-off would not be evaluated, so the rule could not clear
        // any earlier.
        clock.Advance(BackupHoldOffMs);
        Report(rack, false); // cleared: the recovery wait starts
        EXPECT_TRUE(Rule(r).Cleared());
        // AutoRecoveryTime is in seconds and counts from the report that cleared the rule. Like
        // the fail time it has to be exceeded: 20000 ms leaves the preset alone, 20001 ms restores
        // it.
        clock.Advance(20000);
        Report(rack, false);
        EXPECT_EQ(Recalls(rack).size(), 1u); // not more than the recovery time yet
        clock.Advance(1);
        Report(rack, false);
        if (allow) {
            ASSERT_EQ(Recalls(rack).size(), 2u);
            EXPECT_EQ(Recalls(rack)[1], FromHex("4B 4F 56 41 00 38 01 00 02"));
            EXPECT_EQ(rack.BackupHoldPreset, 2);
            EXPECT_FALSE(group->BackupActive);
            EXPECT_EQ(Descriptions().last(), "Backup Rule Auto Recovered");
            EXPECT_EQ(sinks.Records.back().Details, "All Backup Rules Auto Recovered. Primary Preset Restored.");
        } else {
            // An hour more tells a refused recovery from a late one.
            clock.Advance(3600000);
            Report(rack, false);
            EXPECT_EQ(Recalls(rack).size(), 1u);
            EXPECT_TRUE(group->BackupActive);
            EXPECT_NE(Descriptions().last(), "Backup Rule Auto Recovered");
        }
    }
}

TEST_F(BackupEvaluationTest, ANewFailingUnitRestartsTheTimingAndSwitchedUnitsAreNotSwitchedAgain)
{
    TKova& a = Rack("KA");
    TKova& b = Rack("KB");
    const int r = AddRule("Any codec down", atApplyToGroup, 4);
    Report(a, true);
    clock.Advance(2001);
    Report(a, true);
    // Rack b is switched although it has not reported yet: the action takes the racks of the
    // group, not just those heard from.
    ASSERT_EQ(group->ActedOnUnits.Items(), (QList<TAbstractQelUnit*> {&a, &b}));
    const std::optional<quint64> acted = group->LastActionTime;

    clock.Advance(BackupHoldOffMs);
    // A unit new to the failing list takes the rule out of its failed state and starts the wait
    // again.
    Report(b, true);
    EXPECT_TRUE(Rule(r).Failing);
    EXPECT_FALSE(Rule(r).Failed); // back to idle, failing anew
    clock.Advance(2001);
    Report(b, true);
    EXPECT_TRUE(Rule(r).Failed);
    EXPECT_TRUE(Rule(r).Handled);
    EXPECT_EQ(group->ActedOnUnits.Items(), (QList<TAbstractQelUnit*> {&a, &b}));
    // Both racks had been acted on already, so the second failure switches nothing, and the
    // unchanged time means that no new hold-off begins.
    EXPECT_EQ(group->LastActionTime, acted);
}

TEST_F(BackupEvaluationTest, AnExtensionRuleActsOnTheUnitsFailingItsBaseRule)
{
    TCapturingKova& x = LooseRack("KX", "10.0.0.50");
    TCapturingKova& y = LooseRack("KY", "10.0.0.51");
    const int base = AddRule("Slot 1 down", atDoNothing, 0, ttSingleUnit, 1, 1);
    const int extension = AddRule("Slot 2 as well", atApplyToBaseRuleFailureList, 6, ttSingleUnit, 1, 2);
    // The link is by rule ID, not by index. The extension can fail only for a unit that also fails
    // the base rule, and its action reads the base rule's failing list.
    Rule(extension).ExtensionOfRule = Rule(base).RuleID;

    Report(x, Status({2})); // slot 2 alone: the base rule is not failing
    EXPECT_TRUE(Rule(extension).FailingUnits.IsEmpty());
    Report(y, Status({1}));
    Report(x, Status({1, 2}));
    EXPECT_TRUE(Rule(extension).FailingUnits.Contains(&x));
    clock.Advance(2001);
    Report(x, Status({1, 2}));
    // The base rule's failing units, x and y, get the extension's preset.
    ASSERT_EQ(Recalls(x).size(), 1u);
    // Rack y never lost slot 2. It is recalled because it fails the base rule, whose list the
    // action uses.
    ASSERT_EQ(Recalls(y).size(), 1u);
    EXPECT_EQ(Recalls(y)[0], FromHex("4B 4F 56 41 00 38 01 00 06"));
    EXPECT_FALSE(Rule(base).Handled); // doing nothing is never handled
}

TEST_F(BackupEvaluationTest, ARackFreedByTheFactoryLeavesTheGroup)
{
    TKova& a = Rack("KA");
    TKova& b = Rack("KB");
    const int r = AddRule("Any codec down", atApplyToGroup, 4);
    Report(a, true);
    ASSERT_TRUE(Rule(r).FailingUnits.Contains(&a));
    // From here on a refers to a freed rack and must not be used. The failing lists hold plain
    // pointers, so the group has to drop this one before the next evaluation.
    factory.DeleteUnit(&a);
    // Zero and not one: b is in the group too, but a unit gets a state only with its first status.
    EXPECT_EQ(group->UnitStates().Count(), 0);
    EXPECT_TRUE(Rule(r).FailingUnits.IsEmpty());
    Report(b, false);
    EXPECT_EQ(group->UnitStates().Count(), 1);
    EXPECT_FALSE(Rule(r).Failing);
}

} // namespace
