// The headless half of the backup monitor: it hears the status replies of
// every unit, evaluates them only while monitoring, starts and stops with
// its records, clears the held presets, restores the primary preset and
// answers the rows the window shows.
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "Kova_Test_Support.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// The monitor is constructed but not started. Status sends a reply datagram through rack; the
// monitor hears it, finds the rack's group, evaluates it and calls OnEvaluated. This rack stands
// outside the factory's table, so what stopping does to the table's racks is tested on separate
// members.
class BackupMonitorTest : public ::testing::Test {
protected:
    BackupMonitorTest()
    {
        groups.AddAutoBackupGroup(2, "Studio");
        groups.AddAutoBackupGroup(3, "Plain"); // no parameters
        group = new TBackupGroup;
        group->PrimaryPreset = 1;
        TBackupGroupRuleItem& rule = group->AddRule();
        rule.RuleID = 1;
        rule.Description = "Slot 1 down";
        rule.Action = atApplyToSelf;
        rule.TriggerType = ttSingleUnit;
        rule.Preset = 5;
        TBackupRuleCriteriaItem criterion;
        // Slot is left at its default, which slot 1 without a card meets, as Status(true) sends
        // it.
        criterion.Alarms = {atCardFailure};
        rule.Criteria.append(criterion);
        groups.SetAutoBackupGroupObject(2, group);
        rack.SetSerialNumber("K0042");
        rack.Open("10.0.0.60");
        rack.SetShortDescription("Loose");
        rack.SetAutoBackupGroup(2);
        monitor.OnEvaluated = [this](TBackupGroup& g) { evaluated.append(&g); };
    }
    // A status reply of the rack: slot 1 without a card when Failing.
    void Status(bool failing)
    {
        StatusReply reply;
        for (int slot = 1; slot < 9; ++slot)
            reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, 1);
        if (failing)
            reply.Records[1] = WireRecord(1, 0, 0);
        // Runs the rack's own datagram handling, so these tests cover the whole way from the
        // received bytes to the rule's state.
        Deliver(rack, reply.Datagram());
    }
    // The records of backup switching (the rack's own status handling may
    // write others).
    std::vector<TUnitEventRecord> Records() const
    {
        std::vector<TUnitEventRecord> out;
        for (const TUnitEventRecord& r : sinks.Records)
            if (r.Source == "Backup Monitor")
                out.push_back(r);
        return out;
    }
    QList<QByteArray> Descriptions() const
    {
        QList<QByteArray> out;
        for (const TUnitEventRecord& r : Records())
            out.append(r.Description);
        return out;
    }

    SinkRecorder sinks;
    platform::ScopedManualClock clock {100000};
    TUnit_Factory factory;
    TBackup_Groups groups {factory};
    TBackupGroup* group = nullptr;
    TCapturingKova rack;
    // Declared after sinks and factory and so destroyed before them: a running monitor stops
    // itself when freed, which writes a record and clears the held presets of the table's racks.
    TBackup_Monitor monitor {factory};
    QList<TBackupGroup*> evaluated;
};

TEST_F(BackupMonitorTest, StatusRepliesAreEvaluatedOnlyWhileMonitoring)
{
    Status(true);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(evaluated.isEmpty());

    monitor.Start();
    ASSERT_EQ(Descriptions(), QList<QByteArray> {"Backup Monitor Started"});
    EXPECT_EQ(Records()[0].Details, "Backup Monitor Started");
    EXPECT_EQ(Records()[0].Source, "Backup Monitor");
    EXPECT_EQ(Records()[0].AlarmType, 35);
    Status(true);
    EXPECT_EQ(Descriptions().last(), "Backup Rule Failing");
    EXPECT_EQ(evaluated, QList<TBackupGroup*> {group});
    // The fixture never sets GroupNumber; by now it has been filled in with the number the
    // parameters were stored under.
    EXPECT_EQ(group->GroupNumber, 2);
    clock.Advance(2001);
    rack.Sent.clear();
    Status(true);
    EXPECT_EQ(rack.OfType(56), std::vector<QByteArray> {FromHex("4B 4F 56 41 00 38 01 00 05")});

    // This rack is in the table but is put in no group, and still Stop resets the preset it holds
    // to 0.
    TKova* member = static_cast<TKova*>(factory.CreateUnit(utKova));
    member->BackupHoldPreset = 7;
    monitor.Stop();
    EXPECT_EQ(Descriptions().last(), "Backup Monitor Stopped");
    EXPECT_EQ(member->BackupHoldPreset, 0);
    const size_t records = Records().size();
    Status(false);
    EXPECT_EQ(Records().size(), records);
}

TEST_F(BackupMonitorTest, UnitsInNoGroupOrAGroupWithoutParametersChangeNothing)
{
    monitor.Start();
    // No group, a group without parameters and a number that was never added: FindUnitGroup
    // answers null for all three, so nothing is evaluated.
    for (int number : {-1, 3, 9}) {
        rack.SetAutoBackupGroup(number);
        Status(true);
        EXPECT_EQ(monitor.FindUnitGroup(rack), nullptr) << number;
    }
    EXPECT_TRUE(evaluated.isEmpty());
    EXPECT_EQ(Descriptions(), QList<QByteArray> {"Backup Monitor Started"});
}

TEST_F(BackupMonitorTest, StopAndStartResetEveryRule)
{
    monitor.Start();
    Status(true);
    clock.Advance(2001);
    Status(true);
    ASSERT_TRUE(group->Rules[0].Failed);
    monitor.Stop();
    monitor.Start();
    EXPECT_FALSE(group->Rules[0].Failed);
    EXPECT_FALSE(group->BackupActive);
    // The clock has not moved since the recall, so the restart must have dropped the time of it.
    // The new failing record shows that the failing list was emptied too, as a unit already listed
    // is not logged again.
    Status(true); // no hold-off after a start: logged as failing again
    EXPECT_EQ(Descriptions().last(), "Backup Rule Failing");
}

TEST_F(BackupMonitorTest, RowsShowTheRulesAndTheGroupState)
{
    monitor.Start();
    EXPECT_EQ(monitor.RuleRow(group->Rules[0]).Status, "OK");
    Status(true);
    TBackupRuleRow row = monitor.RuleRow(group->Rules[0]);
    EXPECT_EQ(row.Status, "Failing");
    EXPECT_EQ(row.Picture, 1);
    EXPECT_EQ(monitor.OverallPicture(), 1);
    clock.Advance(2001);
    Status(true);
    // A row is a snapshot, so it is fetched again once the rule's state has changed.
    row = monitor.RuleRow(group->Rules[0]);
    EXPECT_EQ(row.Priority, "1");
    EXPECT_EQ(row.Description, "Slot 1 down");
    EXPECT_EQ(row.Action, "Apply preset 5 to alarming unit");
    EXPECT_EQ(row.AutoRecover, "No");
    EXPECT_EQ(row.Status, "Failed");
    EXPECT_EQ(row.Picture, 2);

    const TBackupGroupRow stats = monitor.GroupRow(2);
    EXPECT_EQ(stats.Number, 2);
    EXPECT_EQ(stats.Name, "Studio");
    EXPECT_EQ(stats.AlarmingUnits, 1);
    EXPECT_EQ(stats.PrimaryPreset, 1);
    EXPECT_EQ(stats.Status, "In Backup Scenario");
    EXPECT_TRUE(stats.BackupActive);
    EXPECT_EQ(stats.Picture, 2);
    EXPECT_EQ(monitor.OverallPicture(), 2);
    // A group without parameters answers with Number -1, which tells its row from that of a group
    // that can be evaluated.
    EXPECT_EQ(monitor.GroupRow(3).Number, -1);
    EXPECT_EQ(TBackup_Monitor::FailingUnitDetail(group->Rules[0]).toStdString(),
        "Units Failing Rule:\r\n\r\nK0042 (10.0.0.60) - Loose\r\n");

    // An empty failing list gives a sentence in place of the unit lines, without a closing line
    // break.
    TBackupGroupRuleItem idle;
    EXPECT_EQ(TBackup_Monitor::FailingUnitDetail(idle).toStdString(),
        "Units Failing Rule:\r\n\r\nNo units are currently failing this rule");
}

TEST_F(BackupMonitorTest, RestoreRecallsThePrimaryPresetAndHoldsOff)
{
    monitor.Start();
    Status(true);
    clock.Advance(2001);
    Status(true);
    ASSERT_TRUE(group->BackupActive);
    // Ten seconds end the hold-off of the rule's own recall, so the one seen after RestorePrimary
    // can only come from the restore.
    clock.Advance(10000);
    rack.Sent.clear();
    const size_t records = Records().size();
    monitor.RestorePrimary(*group);
    EXPECT_EQ(rack.OfType(56), std::vector<QByteArray> {FromHex("4B 4F 56 41 00 38 01 00 01")});
    EXPECT_EQ(rack.BackupHoldPreset, 1);
    EXPECT_FALSE(group->BackupActive);
    EXPECT_EQ(Records().size(), records);
    Status(true); // within the hold-off: not evaluated
    EXPECT_EQ(Records().size(), records);
    clock.Advance(BackupHoldOffMs);
    Status(true);
    // The card was missing throughout, yet the unit is logged as failing anew: RestorePrimary
    // starts the rules over, and the fail time has to pass again.
    EXPECT_EQ(Descriptions().last(), "Backup Rule Failing");
}

TEST_F(BackupMonitorTest, AMonitorFreedWhileMonitoringStopsFirst)
{
    TKova* member = static_cast<TKova*>(factory.CreateUnit(utKova));
    member->BackupHoldPreset = 4;
    {
        // The fixture's own monitor is not started in this test, so the stop record and the
        // cleared preset both come from this one leaving its scope.
        TBackup_Monitor second(factory);
        second.Start();
    }
    EXPECT_EQ(Descriptions().last(), "Backup Monitor Stopped");
    EXPECT_EQ(member->BackupHoldPreset, 0);
    // The freed monitor no longer hears status replies.
    Status(true);
    EXPECT_EQ(Descriptions().last(), "Backup Monitor Stopped");
}

} // namespace
