// Backup switching end to end: two fake racks on addresses of the test's
// own network send status replies with alarm bits to the program's reply
// port; the racks of the unit table take them, the monitor evaluates their
// group, and the recall datagram arrives at the rack the rule names.
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr const char* HostAddress = "10.77.54.1";
constexpr const char* AlarmingAddress = "10.77.54.2";
constexpr const char* BackupAddress = "10.77.54.3";

// The base class gets the host and the first rack's address; the second rack's address has to be
// added in SetUp before its fake can start. Both racks join group 6, whose one rule watches for
// the alarm on either of them and sends the recall to KB0002.
class BackupOnTheWire : public TWireNetwork<TWireManualClock, SinkRecorder> {
protected:
    BackupOnTheWire() : TWireNetwork(HostAddress, AlarmingAddress) { }
    void SetUp() override
    {
        TWireNetwork::SetUp();
        AddUnitAddress(BackupAddress);
        if (HasFatalFailure())
            return;
        // The order here fixes the indexes used later: fakes[0] is the alarming rack and fakes[1]
        // the backup rack.
        for (const char* address : {AlarmingAddress, BackupAddress})
            StartFake("M0000042", address).AnswerNothing();
        groups.AddAutoBackupGroup(6, "Transmitters");
        auto* group = new TBackupGroup;
        TBackupGroupRuleItem& rule = group->AddRule();
        rule.RuleID = 1;
        rule.Description = "Line 2 lost";
        rule.TriggerType = ttSingleUnit;
        rule.Action = atApplyToSelected;
        // The rule names its target by serial number, so this text must equal the one given to the
        // second Rack call below.
        rule.SelectedUnit = "KB0002";
        rule.Preset = 12;
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = 7;
        criterion.CardType = ctE1T1;
        criterion.Alarms = {atE1T1LOS2};
        rule.Criteria.append(criterion);
        groups.SetAutoBackupGroupObject(6, group);

        alarming = Rack(AlarmingAddress, "KA0001");
        backup = Rack(BackupAddress, "KB0002");
    }
    // The cast holds because the factory is asked for utKova. The rack is attached and active
    // before it gets its serial number and joins group 6.
    TKova* Rack(const char* address, const char* serial)
    {
        auto* rack = static_cast<TKova*>(factory.CreateUnit(utKova));
        rack->SetIPAddress(address);
        rack->AttachToComputer(&computer, true);
        rack->SetActive(true);
        rack->SetSerialNumber(serial);
        rack->SetAutoBackupGroup(6);
        return rack;
    }
    // The alarming rack reports its E1/T1 card in slot 7, line 2 lost or not.
    void SendStatus(bool lineLost)
    {
        // The loss travels as 0x80 in byte 6 of record 7; the value 255 in the record is what the
        // test later sees as the card's Present.
        StatusReply reply;
        reply.Records[7] = WireRecord(7, 255, 7, 0x00);
        reply.Byte(7, 6) = lineLost ? 0x80 : 0x00;
        fakes[0]->Send(reply.Datagram());
    }
    std::vector<QByteArray> RecallsAt(int fake) const
    {
        std::vector<QByteArray> out;
        // Byte 5 tells a recall from the other requests: 56 is the 0x38 in the datagram expected
        // below. The size is checked first so that a shorter request is not read past its end.
        for (const QByteArray& request : fakes[size_t(fake)]->Requests)
            if (request.size() > 5 && quint8(request[5]) == 56)
                out.push_back(request);
        return out;
    }
    QList<QByteArray> Descriptions() const
    {
        QList<QByteArray> out;
        for (const TUnitEventRecord& r : sinks.Records)
            if (r.Source == "Backup Monitor")
                out.append(r.Description);
        return out;
    }

    TBackup_Groups groups {factory};
    TKova* alarming = nullptr;
    TKova* backup = nullptr;
};

TEST_F(BackupOnTheWire, TheRecallReachesTheRackTheRuleNames)
{
    TBackup_Monitor monitor(factory);
    monitor.Start();
    // A status without the alarm goes first. Waiting for Present to become 255 proves that it was
    // taken in, so the lack of further monitor events means something.
    SendStatus(false);
    ASSERT_TRUE(ProcessUntil([&] { return alarming->CardStatus(7).Present == 255; }));
    EXPECT_EQ(Descriptions(), QList<QByteArray> {"Backup Monitor Started"});

    SendStatus(true);
    ASSERT_TRUE(ProcessUntil([&] { return Descriptions().contains("Backup Rule Failing"); }));
    // The first alarm makes the rule failing, not failed. The recall is expected after the manual
    // clock has moved on by 2001 and the same alarm has been reported again.
    clock.Advance(2001);
    SendStatus(true);
    ASSERT_TRUE(ProcessUntil([&] { return !RecallsAt(1).empty(); }));
    // Comparing the whole list also proves that exactly one recall was sent. Its last byte, 0C, is
    // the rule's preset 12.
    EXPECT_EQ(RecallsAt(1), std::vector<QByteArray> {FromHex("4B 4F 56 41 00 38 01 00 0C")});
    EXPECT_TRUE(RecallsAt(0).empty());
    EXPECT_EQ(backup->BackupHoldPreset, 12);
    EXPECT_EQ(alarming->BackupHoldPreset, 0);
    EXPECT_TRUE(Descriptions().contains("Backup Rule Failed"));
}

} // namespace
