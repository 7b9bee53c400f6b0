// A backup group of 800 racks: a status reply tests the reporting rack
// alone while the group's other racks stand in the rules' failing lists as
// their last status asks. The switching must be the same as when every
// reply tests every rack of the group: a changed rule makes the next reply
// test every rack, so the same group with one more, dormant, extension rule
// whose trigger type turns over before every reply gives the sequence to
// compare with.
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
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
    TBackup_Groups Groups {Factory};
    TBackupGroup* Group = new TBackupGroup;
    std::vector<TKova*> Racks;

    bool RackByRack = false;

    explicit TLargeGroup(bool rackByRack) : RackByRack(rackByRack)
    {
        Groups.AddAutoBackupGroup(LargeGroupNumber, "Studios");
        Groups.SetAutoBackupGroupObject(LargeGroupNumber, Group);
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
    // Steps of 250 ms in which six racks report all well.
    void QuietRound(platform::ScopedManualClock& clock, int steps)
    {
        for (int s = 0; s < steps; ++s) {
            clock.Advance(250);
            for (int i : {0, 1, 399, 401, 799 - s % 10, 650})
                Report(i);
        }
    }
    void Report(int rack, std::initializer_list<int> missing = {})
    {
        TKova_Card_Status_Records records {};
        for (TKova_Card_Status& s : records)
            s.Present = 255;
        for (int slot : missing)
            records[size_t(slot)].Present = 0;
        if (RackByRack) {
            TBackupGroupRuleItem& dormant = *Group->FindRule(99);
            dormant.TriggerType = dormant.TriggerType == ttGroup ? ttSingleUnit : ttGroup;
        }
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

    static TSwitching Of(const SinkRecorder& sinks, const TLargeGroup& net)
    {
        TSwitching result;
        for (const TUnitEventRecord& r : sinks.Records)
            result.Records.append(r.Description + ": " + r.Details);
        for (TKova* rack : net.Racks)
            result.HeldPresets.append(rack ? rack->BackupHoldPreset : -1); // -1: freed
        for (const TAbstractQelUnit* unit : net.Group->ActedOnUnits.Items())
            result.ActedOn.append(unit->SerialNumber());
        return result;
    }
};

void ExpectSameSwitching(const TSwitching& quick, const TSwitching& full)
{
    EXPECT_EQ(quick.Records, full.Records);
    EXPECT_EQ(quick.HeldPresets, full.HeldPresets);
    EXPECT_EQ(quick.ActedOn, full.ActedOn);
}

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
    auto quietRound = [&](int steps) { net.QuietRound(clock, steps); };
    net.Report(123, {1}); // fails "Codec down"
    quietRound(12);       // 3 s: past the fail time, the rack switched
    quietRound(24);       // the hold-off
    net.Report(123);      // recovers
    quietRound(20);       // the recovery time: the primary preset back
    quietRound(24);       // the hold-off
    net.Report(123, {1});
    net.Report(790, {1, 3}); // a late first report, failing two rules
    quietRound(12);

    return TSwitching::Of(sinks, net);
}

// A unit's text shortened to its serial number and the rule's name.
QList<QByteArray> Shortened(const QList<QByteArray>& records)
{
    QList<QByteArray> shortened;
    for (const QByteArray& record : records) {
        const qsizetype unit = record.indexOf("Unit K");
        const qsizetype rule = record.lastIndexOf(" rule ");
        shortened.append(unit < 0 || rule < 0 ? record : record.left(unit + 10) + " ..." + record.mid(rule));
    }
    return shortened;
}

// An extension rule in the group: its base rule turns over while the racks
// report, so the racks after the reporting one read it anew and those before
// it at the next reply. Meanwhile a rack's identity reply changes its serial
// number to one a rule excludes, a rack leaves the table and a new one joins.
TSwitching ExtensionSwitching(bool rackByRack)
{
    platform::ScopedManualClock clock {500000};
    SinkRecorder sinks;
    TLargeGroup net(rackByRack);
    const qint32 codecDown = net.Group->Rules.at(0).RuleID;
    TBackupGroupRuleItem& extension
        = net.AddRule("Line down with a codec down", atApplyToBaseRuleFailureList, 8, ttSingleUnit, 3);
    extension.ExtensionOfRule = codecDown;
    extension.Priority = 4;
    const auto lineDown = std::initializer_list<int> {3};
    for (int i = 0; i < Racks; ++i) {
        clock.Advance(1);
        net.Report(i, i == 50 || i == 400 || i == 500 ? lineDown : std::initializer_list<int> {});
    }
    auto quietRound = [&](int steps) { net.QuietRound(clock, steps); };
    quietRound(40);       // "Line down" fails on racks 50 and 500; the hold-off
    net.Report(123, {1}); // "Codec down" fails: racks 400 and 500 meet the extension at once, 50 next
    quietRound(40);
    // Rack 500 says it is K1400, which "Line down" excludes.
    Deliver(*net.Racks[500], Frame(0, "K1400" + QByteArray(6, '\0'), 11));
    quietRound(2);
    net.Factory.DeleteUnit(net.Racks[50]);
    net.Racks[50] = nullptr;
    auto* joined = static_cast<TKova*>(net.Factory.CreateUnit(utKova));
    joined->SetSerialNumber("K2000");
    joined->SetAutoBackupGroup(GroupNumber);
    net.Racks.push_back(joined);
    net.Report(Racks, {1, 3});
    quietRound(40);
    net.Report(123); // "Codec down" clears on rack 123 but not on the new rack
    quietRound(40);

    return TSwitching::Of(sinks, net);
}

TEST(BackupLargeGroup, TestingTheReportingRackAloneSwitchesAsTestingEveryRack)
{
    const TSwitching quick = Switching(false);
    ExpectSameSwitching(quick, Switching(true));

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
    EXPECT_EQ(Shortened(quick.Records), expected);
    EXPECT_EQ(quick.HeldPresets[123], 5);
    EXPECT_EQ(quick.HeldPresets[790], 6); // the higher priority of its two rules
    EXPECT_EQ(quick.HeldPresets[400], 0); // excluded from "Line down"
    EXPECT_EQ(quick.ActedOn, (QList<QByteArray> {"K1123", "K1790"}));
}

TEST(BackupLargeGroup, AnExtensionRuleAndChangedRacksSwitchAsTestingEveryRack)
{
    const TSwitching quick = ExtensionSwitching(false);
    ExpectSameSwitching(quick, ExtensionSwitching(true));

    const QList<QByteArray> expected = {
        "Backup Rule Failing: Unit K1050 ... rule Line down",
        "Backup Rule Failing: Unit K1500 ... rule Line down",
        "Backup Rule Failed: Backup Rule \"Line down\" failed.",
        "Backup Rule Failing: Unit K1123 ... rule Codec down",
        "Backup Rule Failing: Unit K1400 ... rule Line down with a codec down",
        "Backup Rule Failing: Unit K1500 ... rule Line down with a codec down",
        "Backup Rule Failing: Unit K1050 ... rule Line down with a codec down",
        "Backup Rule Failed: Backup Rule \"Codec down\" failed.",
        "Backup Rule Failed: Backup Rule \"Line down with a codec down\" failed.",
        "Backup Rule Recovery: Unit K1400 ... rule Line down", // rack 500, now K1400
        "Backup Rule Failing: Unit K2000 ... rule Codec down",
        "Backup Rule Failing: Unit K2000 ... rule Line down",
        "Backup Rule Failing: Unit K2000 ... rule Line down with a codec down",
        "Backup Rule Failed: Backup Rule \"Codec down\" failed.",
        "Backup Rule Failed: Backup Rule \"Line down\" failed.",
        "Backup Rule Failed: Backup Rule \"Line down with a codec down\" failed.",
        "Backup Rule Recovery: Unit K1123 ... rule Codec down",
    };
    EXPECT_EQ(Shortened(quick.Records), expected);
    // The extension's preset goes to the racks failing its base rule.
    EXPECT_EQ(quick.HeldPresets[123], 8);
    EXPECT_EQ(quick.HeldPresets[800], 8);
    EXPECT_EQ(quick.HeldPresets[500], 6);
    EXPECT_EQ(quick.HeldPresets[400], 0);
}

} // namespace
