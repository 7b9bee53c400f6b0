// A backup group of 800 racks: a status reply tests the reporting rack
// alone while the group's other racks stand in the rules' failing lists as
// their last status asks. The switching must be the same as when every
// reply tests every rack of the group; a group with an extension rule is
// still tested rack by rack, so the same group with one more, dormant,
// extension rule gives the sequence to compare with.
#include "backup/Backup_Evaluation.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

constexpr qint32 LargeGroupNumber = 3;
constexpr int Racks = 800;

struct TLargeGroup {
    TUnit_Factory Factory;
    TBackupGroup* Group = new TBackupGroup;
    std::vector<TKova*> Racks;

    explicit TLargeGroup(bool rackByRack)
    {
        Factory.AddAutoBackupGroup(LargeGroupNumber, "Studios");
        Factory.SetAutoBackupGroupObject(LargeGroupNumber, Group);
        Group->GroupNumber = LargeGroupNumber;
        Group->BackupFailTime = 2;
        Group->PrimaryPreset = 1;
        Group->AutoRecoveryTime = 3;
        AddRule("Codec down", atApplyToSelf, 5, ttSingleUnit, 1);
        AddRule("Every rack's codec down", atApplyToGroup, 7, ttGroup, 2);
        AddRule("Line down", atApplyToSelf, 6, ttSingleUnit, 3).ExcludedRuleUnits = {"K1400"};
        if (rackByRack) {
            TBackupGroupRuleItem& dormant = Group->AddRule();
            dormant.RuleID = 99;
            dormant.Description = "Dormant extension";
            dormant.ExtensionOfRule = 98; // no such rule, and no criteria: never met
        }
        for (int i = 0; i < ::Racks; ++i) {
            auto* rack = static_cast<TKova*>(Factory.CreateUnit(utKova));
            rack->SetSerialNumber("K" + QByteArray::number(1000 + i));
            rack->SetIPAddress("10.1." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            rack->SetAutoBackupGroup(LargeGroupNumber);
            Racks.push_back(rack);
        }
    }
    TBackupGroupRuleItem& AddRule(const char* name, TBackupGroupRuleActionType action, qint32 preset,
        TBackupGroupRuleTriggerType trigger, int slot)
    {
        TBackupGroupRuleItem& rule = Group->AddRule();
        rule.RuleID = Group->NextRuleID();
        rule.Description = name;
        rule.Action = action;
        rule.Preset = preset;
        rule.TriggerType = trigger;
        rule.Priority = slot;
        rule.AllowAutoRecovery = true;
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = slot;
        criterion.Alarms = {atCardFailure};
        rule.Criteria.append(criterion);
        return rule;
    }
    void Report(int rack, std::initializer_list<int> missing = {})
    {
        TKova_Card_Status_Records records {};
        for (TKova_Card_Status& s : records)
            s.Present = 255;
        for (int slot : missing)
            records[size_t(slot)].Present = 0;
        Group->ProcessUnitStatus(Factory, *Racks[size_t(rack)], records);
    }
};

// What the group did, in order: its records, then each rack's held preset
// and the racks it acted on.
struct TSwitching {
    QList<QByteArray> Records;
    QList<int> HeldPresets;
    QList<QByteArray> ActedOn;
    bool operator==(const TSwitching&) const = default;
};

// A rule fails on one rack, switches it, recovers (the primary preset comes
// back), fails again on two racks and switches both; a rack excluded from
// one rule, late first reports and the quiet racks' replies go on between.
TSwitching Switching(bool rackByRack)
{
    platform::ScopedManualClock clock {500000};
    SinkRecorder sinks;
    TLargeGroup net(rackByRack);
    // Every rack but the last ten reports once; rack 400 (K1400) is
    // excluded from "Line down" and reports its line card missing.
    for (int i = 0; i < Racks - 10; ++i) {
        clock.Advance(1);
        net.Report(i, i == 400 ? std::initializer_list<int> {3} : std::initializer_list<int> {});
    }
    auto quietRound = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            clock.Advance(250);
            for (int i : {0, 1, 399, 401, 799 - s % 10, 650})
                net.Report(i);
        }
    };
    net.Report(123, {1}); // fails "Codec down"
    quietRound(12);       // 3 s: past the fail time, the rack switched
    quietRound(24);       // the hold-off
    net.Report(123);      // recovers
    quietRound(20);       // the recovery time: the primary preset back
    quietRound(24);       // the hold-off
    net.Report(123, {1});
    net.Report(790, {1, 3}); // a late first report, failing two rules
    quietRound(12);

    TSwitching result;
    for (const TUnitEventRecord& r : sinks.Records)
        result.Records.append(r.Description + ": " + r.Details);
    for (TKova* rack : net.Racks)
        result.HeldPresets.append(rack->BackupHoldPreset);
    for (const TAbstractQelUnit* unit : net.Group->ActedOnUnits.Items())
        result.ActedOn.append(unit->SerialNumber());
    return result;
}

TEST(BackupLargeGroup, TestingTheReportingRackAloneSwitchesAsTestingEveryRack)
{
    const TSwitching quick = Switching(false);
    const TSwitching full = Switching(true);
    EXPECT_EQ(quick.Records, full.Records);
    EXPECT_EQ(quick.HeldPresets, full.HeldPresets);
    EXPECT_EQ(quick.ActedOn, full.ActedOn);

    // And the sequence is the one the rules ask for.
    const QList<QByteArray> expected = {
        "Backup Rule Failing: Unit K1123 ... rule Codec down",
        "Backup Rule Failed: Backup Rule \"Codec down\" failed.",
        "Backup Rule Recovery: Unit K1123 ... rule Codec down",
        "Backup Rule Auto Recovered: All Backup Rules Auto Recovered. Primary Preset Restored.",
        "Backup Rule Failing: Unit K1123 ... rule Codec down",
        "Backup Rule Failing: Unit K1790 ... rule Codec down",
        "Backup Rule Failing: Unit K1790 ... rule Line down",
        "Backup Rule Failed: Backup Rule \"Codec down\" failed.",
        "Backup Rule Failed: Backup Rule \"Line down\" failed.",
    };
    // A unit's text is shortened to its serial number and the rule's name.
    QList<QByteArray> shortened;
    for (const QByteArray& record : quick.Records) {
        const qsizetype unit = record.indexOf("Unit K");
        const qsizetype rule = record.lastIndexOf(" rule ");
        shortened.append(unit < 0 || rule < 0 ? record : record.left(unit + 10) + " ..." + record.mid(rule));
    }
    EXPECT_EQ(shortened, expected);
    EXPECT_EQ(quick.HeldPresets[123], 5);
    EXPECT_EQ(quick.HeldPresets[790], 6); // the higher priority of its two rules
    EXPECT_EQ(quick.HeldPresets[400], 0); // excluded from "Line down"
    EXPECT_EQ(quick.ActedOn, (QList<QByteArray> {"K1123", "K1790"}));
}

} // namespace
