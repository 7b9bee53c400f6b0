// What the control card's status page shows, worked out without a window:
// the lamps of the rack flags, the backup state, the board and preset
// texts, the read-only rule of unit windows and the forced card type rule.
#include "Kova_Test_Support.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_MCU_Status.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using L = TKova_Lamp;

class KovaMCUStatusTest : public ::testing::Test {
protected:
    void Status(quint8 rackFlags)
    {
        StatusReply reply;
        reply.Byte(9, 4) = rackFlags;
        const QByteArray p = reply.Payload();
        TDatagramStream s(p.constData(), int(p.size()));
        unit.HandleStatusReply(s);
    }
    void PresetState(quint32 active, quint32 number)
    {
        QByteArray payload(1, char(9));
        for (quint32 v : { active, number })
            for (int shift = 24; shift >= 0; shift -= 8)
                payload += char((v >> shift) & 0xFF);
        Deliver(unit, SizedFrame(52, payload));
    }
    void StoreMcu(const std::function<void(TKova_MCU_Configuration&)>& change)
    {
        TKova_MCU_Configuration mcu;
        change(mcu);
        unit.Model().StoreConfiguration(9, mcu);
    }
    TCapturingKova unit;
};

TEST_F(KovaMCUStatusTest, RackFlagBitsLightTheirOwnLampsAndTheBackupFollowsTheBackupModes)
{
    struct Row {
        quint8 Flags;
        bool AutoBackup, IPAutoBackup;
        L Critical, Major, Minor, Fan, PsuA, PsuB, Backup;
        const char* BackupLabel;
    };
    const Row rows[] = {
        { 0x00, false, false, L::Green, L::Green, L::Green, L::Green, L::Green, L::Green, L::Gray, "Backup Not Active :" },
        { 0x48, true, false, L::Green, L::Green, L::Green, L::Red, L::Green, L::Green, L::Red, "Primary Mode Active:" },
        { 0x40, false, true, L::Green, L::Green, L::Green, L::Green, L::Green, L::Green, L::Red, "Primary Mode Active:" },
        { 0x40, false, false, L::Green, L::Green, L::Green, L::Green, L::Green, L::Green, L::Gray, "Backup Not Active :" },
        { 0x00, true, true, L::Green, L::Green, L::Green, L::Green, L::Green, L::Green, L::Green, "Primary Mode Active:" },
        { 0x01, false, false, L::Green, L::Green, L::Red, L::Green, L::Green, L::Green, L::Gray, "Backup Not Active :" },
        { 0x02, false, false, L::Green, L::Red, L::Green, L::Green, L::Green, L::Green, L::Gray, "Backup Not Active :" },
        { 0x04, false, false, L::Red, L::Green, L::Green, L::Green, L::Green, L::Green, L::Gray, "Backup Not Active :" },
        { 0x10, false, false, L::Green, L::Green, L::Green, L::Green, L::Red, L::Green, L::Gray, "Backup Not Active :" },
        { 0x20, false, false, L::Green, L::Green, L::Green, L::Green, L::Green, L::Red, L::Gray, "Backup Not Active :" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << int(r.Flags) << " auto " << r.AutoBackup << " ip "
                                        << r.IPAutoBackup);
        StoreMcu([&](TKova_MCU_Configuration& m) {
            m.AutoBackup = r.AutoBackup;
            m.IPAutoBackup = r.IPAutoBackup;
            m.FrameTemperature = -3;
        });
        Status(r.Flags);
        const TKova_MCU_Status_Display d = KovaMCUStatusDisplay(unit);
        EXPECT_EQ(d.Critical, r.Critical);
        EXPECT_EQ(d.Major, r.Major);
        EXPECT_EQ(d.Minor, r.Minor);
        EXPECT_EQ(d.Fan, r.Fan);
        EXPECT_EQ(d.PsuA, r.PsuA);
        EXPECT_EQ(d.PsuB, r.PsuB);
        EXPECT_TRUE(d.HasRecord);
        EXPECT_EQ(d.Backup, r.Backup);
        EXPECT_EQ(d.BackupLabel, r.BackupLabel);
        EXPECT_EQ(d.Temperature, "-3");
    }
}

TEST_F(KovaMCUStatusTest, WithoutTheControlCardRecordOnlyTheLampsAreWorkedOut)
{
    Status(0x08);
    const TKova_MCU_Status_Display d = KovaMCUStatusDisplay(unit);
    EXPECT_EQ(d.Fan, L::Red);
    EXPECT_FALSE(d.HasRecord);
    EXPECT_FALSE(KovaMCUBoardDisplay(unit).HasRecord);
}

TEST_F(KovaMCUStatusTest, BoardTextsPresetStateAndRemotePreset)
{
    StoreMcu([](TKova_MCU_Configuration& m) {
        m.FirmwareVersionText = "1.42";
        m.SecondVersionText = "K0012345";
        m.RemotePresetNumber = 99;
    });
    TKova_MCU_Board_Display d = KovaMCUBoardDisplay(unit);
    EXPECT_EQ(d.RevisionText, "Card Revision : V1.42");
    EXPECT_EQ(d.SerialText, "Card Serial Number : K0012345");
    EXPECT_EQ(d.PresetActive, L::Red);
    EXPECT_EQ(d.PresetNumberText, "Preset Number : N/A");
    EXPECT_EQ(d.RemotePreset, L::Red);
    EXPECT_EQ(d.RemotePresetText, "Preset Number: N/A");

    PresetState(1, 12);
    StoreMcu([](TKova_MCU_Configuration& m) { m.RemotePresetNumber = 7; });
    d = KovaMCUBoardDisplay(unit);
    EXPECT_EQ(d.PresetActive, L::Green);
    EXPECT_EQ(d.PresetNumberText, "Preset Number : 12");
    EXPECT_EQ(d.RemotePreset, L::Green);
    EXPECT_EQ(d.RemotePresetText, "Preset Number: 7");
}

TEST_F(KovaMCUStatusTest, PresetNameLine)
{
    struct Row {
        bool Retrieved;
        quint32 Active, Number;
        const char* Text;
    };
    const Row rows[] = {
        { false, 1, 4, "Preset Name: Not Retrieved" },
        { true, 0, 4, "Preset Name: N/A" },
        { true, 1, 4, "Preset Name: Studio B" },
        { true, 1, 30, "Preset Name: Last" },
        // A preset number the rack should never send has no name.
        { true, 1, 31, "Preset Name: N/A" },
        { true, 1, 0, "Preset Name: N/A" },
        { false, 0, 0, "Preset Name: Not Retrieved" },
    };
    unit.SetPresetName(4, "Studio B");
    unit.SetPresetName(30, "Last");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Text);
        unit.Model().PresetNamesRetrieved = r.Retrieved;
        PresetState(r.Active, r.Number);
        EXPECT_EQ(KovaPresetNameText(unit), r.Text);
    }
}

TEST(KovaUnitView, ReadOnlyForAReadOnlyUserOrWhileAnotherProgramConfiguresTheUnit)
{
    TUnit_Factory factory;
    auto* unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(unit, nullptr);
    for (TUser_Type level : { utNormal, utAdmin, utInstallationAdmin, utReadOnly }) {
        factory.SetUserAccessLevel(level);
        EXPECT_EQ(unit->ReadOnlyAccess(), level == utReadOnly) << int(level);
    }
    // Another copy's lock answer heard with no window of the rack open here
    // leaves the signed-in user's access; with the rack's window open, the
    // lock makes it read-only.
    factory.SetUserAccessLevel(utInstallationAdmin);
    unit->RemoteLockDetected();
    EXPECT_FALSE(unit->ReadOnlyAccess());
    struct : TKova_View {
        int SelectedSlot() const override { return 9; }
        void SelectSlot(int) override { }
    } view;
    unit->AttachView(&view);
    EXPECT_TRUE(unit->ReadOnlyAccess());
    unit->DetachView(&view);
    // A unit outside any factory has no signed-in user to act for.
    TCapturingKova loose;
    EXPECT_TRUE(loose.ReadOnlyAccess());
}

TEST_F(KovaMCUStatusTest, RunningClockAddsTheTimeSinceTheRackReported)
{
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_FALSE(KovaRunningDateTime(unit, now).isValid());
    const QDateTime reported(QDate(2026, 3, 1), QTime(23, 59, 58));
    unit.UnitTimeReceived(reported);
    const QDateTime later = unit.UnitTimeArrived().addMSecs(2500);
    EXPECT_EQ(KovaRunningDateTime(unit, later), reported.addMSecs(2500));
}

TEST_F(KovaMCUStatusTest, CardTypeCanBeForcedOnlyWithBothFeatures)
{
    EXPECT_FALSE(KovaCanForceCardType(unit, 2));
    unit.SetFeature(2, 67);
    EXPECT_FALSE(KovaCanForceCardType(unit, 2));
    unit.SetFeature(9, 66);
    EXPECT_TRUE(KovaCanForceCardType(unit, 2));
    EXPECT_FALSE(KovaCanForceCardType(unit, 3));
}

} // namespace
