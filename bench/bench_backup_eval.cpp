// Backup group evaluation under a full network: 800 Kova racks (the unit
// factory's limit) in backup groups of ten rules with four criteria each,
// every rack reporting its status once a second on the manual clock
// (1.25 ms apart), each reply handed to the monitor as the status observer
// would.
// Run: build/bench/bench_backup_eval   (Google Benchmark options apply)
//   StatusReply/G/A  - one status reply of one of the 800 racks, round robin,
//                      with the racks spread over G groups (1: all 800 racks
//                      in one group; 80: ten racks a group: a reply's cost
//                      must not grow with its group's size); A per mille of the racks report an alarm
//                      that meets one rule (0: a quiet network).
//   The CPU time per second of the network is 800 x the time per reply.
#include "Bench_Main.h"
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"

#include <QCoreApplication>

#include <vector>

namespace {

constexpr int Racks = 800;
constexpr int RulesPerGroup = 10;
constexpr int CriteriaPerRule = 4;

struct Network {
    platform::ScopedManualClock Clock {1000};
    TUnit_Factory Factory;
    TBackup_Groups Groups {Factory};
    TBackup_Monitor Monitor {Factory};
    std::vector<TKova*> Units;
    std::vector<TKova_Card_Status_Records> Status;
    long long Records = 0;

    Network(int groups, int alarmPerMille)
    {
        UnitEventSinks().AddLogRecord = [this](const TUnitEventRecord&) { ++Records; };
        for (int g = 0; g < groups; ++g) {
            Groups.AddAutoBackupGroup(g + 1, "Group " + QByteArray::number(g + 1));
            auto* group = new TBackupGroup;
            group->BackupFailTime = 10;
            for (int r = 0; r < RulesPerGroup; ++r) {
                TBackupGroupRuleItem& rule = group->AddRule();
                rule.RuleID = r + 1;
                rule.Description = "Rule " + QByteArray::number(r + 1);
                rule.Priority = r + 1;
                rule.Preset = r + 2;
                rule.Action = r % 2 ? atApplyToSelf : atApplyToGroup;
                rule.TriggerType = r % 3 ? ttSingleUnit : ttGroup;
                rule.ExcludedRuleUnits = {"K9999"};
                for (int c = 0; c < CriteriaPerRule; ++c) {
                    TBackupRuleCriteriaItem criterion;
                    criterion.Slot = 1 + (r + c) % 8;
                    criterion.CardType = c == 3 ? ctE1T1 : ctSimplexCodec;
                    criterion.Alarms = c == 3 ? TBackupRuleAlarmCollection {atE1T1LOS1, atE1T1LOS2, atCardFailure}
                                              : TBackupRuleAlarmCollection {atCodecAudioA, atCodecAutoSyncA,
                                                    atCodecLodiA, atCardFailure};
                    // Rule 1's first criterion holds on a present card, so
                    // an alarming rack meets rule 1 with one status bit.
                    criterion.Inverted = r == 0 && c != 1;
                    rule.Criteria.append(criterion);
                }
            }
            Groups.SetAutoBackupGroupObject(g + 1, group);
        }
        for (int i = 0; i < Racks; ++i) {
            auto* rack = static_cast<TKova*>(Factory.CreateUnit(utKova));
            rack->SetSerialNumber("K" + QByteArray::number(1000 + i));
            rack->SetIPAddress("10.0." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            rack->SetAutoBackupGroup(1 + i % groups);
            Units.push_back(rack);
            TKova_Card_Status_Records status {};
            for (TKova_Card_Status& s : status) {
                s.Present = 255;
                s.CardType = 1;
            }
            if (alarmPerMille > 0 && i % (1000 / alarmPerMille) == 0) {
                const int slot = 1 + 1 % 8; // rule 1, criterion 1
                status[size_t(slot)].StatusFlags = 0x10;
            }
            Status.push_back(status);
        }
        Monitor.Start();
        // Every rack has reported once.
        for (int i = 0; i < Racks; ++i)
            Reply(size_t(i));
    }
    ~Network() { UnitEventSinks().AddLogRecord = nullptr; }
    void Reply(size_t i)
    {
        Clock.Advance(1); // 800 replies a second: 1.25 ms apart
        if (i % 4 == 0)
            Clock.Advance(1);
        Monitor.UnitStatusReceived(*Units[i], Status[i]);
    }
};

void StatusReply(benchmark::State& state)
{
    Network net(int(state.range(0)), int(state.range(1)));
    size_t i = 0;
    for (auto _ : state) {
        net.Reply(i);
        if (++i == net.Units.size())
            i = 0;
    }
    state.counters["records"] = double(net.Records);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusReply)->Args({1, 0})->Args({80, 0})->Args({1, 10})->Args({80, 10})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
