// The codec unit's maintenance commands: refusals in the model, the
// modified-sections text, the trace file, the invalid-profile hints, and
// the pause after a firmware upload on the manual clock.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "ftp/Unit_Log_Files.h"
#include "settings/KCS_Global.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

class CodecMaintenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members already exist when SetUp runs, so the cached path is dropped after the
        // temporary folders are in place. TearDown drops it again before they are destroyed, so
        // that no test inherits the path of another.
        ResetDataFolderCache();
        factory.SetUserAccessLevel(utAdmin);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = 0;
        unit.StoreReceivedMcuConfiguration(mcu);
        unit.Sent.clear();
    }
    void TearDown() override { ResetDataFolderCache(); }

    // Members are destroyed in reverse order, so unit goes first, while the factory whose address
    // it received and the manual clock still exist. Keep unit last when adding members.
    SinkRecorder sinks;
    TempProgramFolders folders;
    TManualSteps steps;
    TUnit_Factory factory;
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecMaintenance, ReadOnlyUsersAndRemoteLockOutAreRefusedInTheModel)
{
    TCassedoTallisar_Maintenance::TConfigFileBoxes all;
    all.fill(true);
    for (bool lockOut : { false, true }) {
        SCOPED_TRACE(lockOut ? "remote lock-out" : "read-only user");
        // The second pass restores administrator rights, so a refusal there can come only from the
        // lock-out and not from the user level.
        factory.SetUserAccessLevel(lockOut ? utAdmin : utReadOnly);
        // Another copy holds the unit whose window is open here.
        unit.UnitWindowShown = lockOut;
        if (lockOut)
            unit.RemoteLockDetected();
        EXPECT_EQ(unit.Maintenance().RestoreFactoryDefaults(), TCassedoTallisar_Maintenance::TRestoreResult::Refused);
        EXPECT_EQ(unit.Maintenance().SipCallButton(true), TCassedoTallisar_Send::ReadOnly);
        EXPECT_EQ(unit.Maintenance().SipCallButton(false), TCassedoTallisar_Send::ReadOnly);
        const TCassedoTallisar_Maintenance::TConfigFilesResult cleared = unit.Maintenance().DeleteConfigFiles(all);
        EXPECT_TRUE(cleared.Refused);
        EXPECT_FALSE(cleared.Connected);
        QByteArray error;
        // A refused upload must leave nothing behind: neither the pending flag, which the fast
        // poll would act on, nor an FTP transfer marked as active. Sent is not cleared between the
        // two passes, so the check below covers both.
        EXPECT_FALSE(unit.Maintenance().PrepareFirmwareUpload({}, &error));
        EXPECT_FALSE(unit.FirmwareUploadPending);
        EXPECT_FALSE(unit.IsFtpTransferActive());
        EXPECT_TRUE(unit.Sent.empty());
    }
}

TEST_F(CodecMaintenance, ConfigurationControlNeedsAnAdministratorAndStandBy)
{
    TCassedoTallisar_Maintenance::TConfigFileBoxes logs {};
    logs[TCassedoTallisar_Maintenance::cfbLogs] = true;
    // Each row breaks one condition only. The first has stand-by but too low a level; the other
    // two have a sufficient level but PrimaryMode 2 or 3. The last row also shows that
    // utInstallationAdmin passes the level check, because its error is about stand-by.
    const struct {
        TUser_Type Level;
        quint8 PrimaryMode;
        const char* Error;
    } cases[] = {
        { utNormal, 0, "only an administrator may clear them" },
        { utAdmin, 2, "the unit is not in stand-by" },
        { utInstallationAdmin, 3, "the unit is not in stand-by" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        factory.SetUserAccessLevel(c.Level);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = c.PrimaryMode;
        unit.StoreReceivedMcuConfiguration(mcu);
        const TCassedoTallisar_Maintenance::TConfigFilesResult r = unit.Maintenance().DeleteConfigFiles(logs);
        EXPECT_TRUE(r.Refused);
        EXPECT_EQ(r.Error, c.Error);
    }
}

TEST_F(CodecMaintenance, SipButtonsAndDefaultsSendTheirCommands)
{
    ASSERT_EQ(unit.Maintenance().SipCallButton(true), TCassedoTallisar_Send::Sent);
    ASSERT_EQ(unit.Maintenance().SipCallButton(false), TCassedoTallisar_Send::Sent);
    // Fatal on a wrong count, because the next two lines index the recorded frames.
    ASSERT_EQ(unit.Count(49), 2);
    // The last byte carries the button: 1 for true, 0 for false. The explicit length 3 is needed
    // because the literals contain zero bytes, and without it QByteArray would stop after \x08.
    EXPECT_EQ(unit.OfType(49)[0].right(3), QByteArray("\x08\x00\x01", 3));
    EXPECT_EQ(unit.OfType(49)[1].right(3), QByteArray("\x08\x00\x00", 3));
    EXPECT_EQ(unit.Maintenance().RestoreFactoryDefaults(), TCassedoTallisar_Maintenance::TRestoreResult::Sent);
    EXPECT_EQ(unit.Count(39), 1);

    // A second codec opened at a loopback address reports Emulated instead of Sent, and no frame
    // leaves it.
    TCodec emulated { nullptr, utCassedo };
    emulated.InitialiseUnit(&factory);
    emulated.Open("127.0.0.9");
    EXPECT_EQ(emulated.Maintenance().RestoreFactoryDefaults(), TCassedoTallisar_Maintenance::TRestoreResult::Emulated);
    EXPECT_TRUE(emulated.Sent.empty());
}

TEST_F(CodecMaintenance, ConfigurationFilesInTheOrderOfTheBoxes)
{
    // The files follow the order of the boxes, not the order in which they were ticked. Row two
    // ticks the logs first, yet AudioProfile.cfg comes before Log.txt; row three likewise puts the
    // IP profiles before the ISDN files. No ticked box gives an empty list.
    const struct {
        std::initializer_list<int> Boxes;
        QByteArrayList Files;
    } cases[] = {
        { { TCassedoTallisar_Maintenance::cfbConfigurationFiles },
            { "Control/Card01.cfg", "Control/Card07.cfg", "Control/Card08.cfg", "Control/Card09.cfg" } },
        { { TCassedoTallisar_Maintenance::cfbLogs, TCassedoTallisar_Maintenance::cfbAudioProfiles },
            { "Control/AudioProfile.cfg", "Logs/Log.txt" } },
        { { TCassedoTallisar_Maintenance::cfbIsdnProfiles, TCassedoTallisar_Maintenance::cfbIPProfiles },
            { "Control/IPProfiles.cfg", "Control/Direntry.cfg", "Control/Phonenum.cfg" } },
        { {}, {} },
    };
    for (const auto& c : cases) {
        TCassedoTallisar_Maintenance::TConfigFileBoxes boxes {};
        for (int b : c.Boxes)
            boxes[size_t(b)] = true;
        QByteArrayList files;
        for (const auto& [folder, name] : TCassedoTallisar_Maintenance::ConfigFilesOf(boxes))
            files.append(UnitFtpPath(folder, name));
        EXPECT_EQ(files, c.Files);
    }
}

TEST_F(CodecMaintenance, ModifiedTextListsTheSetFlagsAndPendingEdits)
{
    EXPECT_EQ(unit.Maintenance().ModifiedSectionsText(), "Modified:\r\n");
    unit.McuModified = true;
    unit.AuxModified = true;
    // Index 0 is a real pending edit and must be listed as "IP Prof 0", so the idle value cannot
    // be 0. The first check shows that an untouched unit lists nothing below the heading.
    unit.PendingIPProfileEdit = 0;
    unit.PendingSpeedDialEdit = 12;
    EXPECT_EQ(unit.Maintenance().ModifiedSectionsText(), "Modified:\r\n  MCU struct\r\n  Aux struct\r\n  IP Prof 0\r\n  ISDN Prof 12\r\n");
}

TEST_F(CodecMaintenance, TraceFileGoesToTheDataFolderWithoutPasswords)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(TCassedoTallisar_Maintenance::FclFileName(when), "NMS_QV_FCL_26_03_04__05_06_07.txt");
    // The lines hold two different secrets, the FTP password and the password entry stored below.
    // That entry is set after the lines are in place, so the masking has to happen when the file
    // is saved, not when a line is recorded.
    unit.TraceLines = { "Unit: 10.1.1.1", "login user/" + UnitFtpPassword() + " sent", "typed secret-1" };
    unit.SetUnitPasswordEntry(1, "secret-1");
    QString path;
    QByteArray error;
    ASSERT_TRUE(unit.Maintenance().SaveTraceLines(when, path, error)) << error.constData();
    EXPECT_EQ(path, folders.DataFolder() + "NMS_QV_FCL_26_03_04__05_06_07.txt");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Every line ends in CRLF, the last one included. The file is opened without the text flag, so
    // the bytes are compared as they were written.
    EXPECT_EQ(written.readAll(), "Unit: 10.1.1.1\r\nlogin user/******** sent\r\ntyped ********\r\n");

    // A place that cannot be written is reported, not ignored.
    ASSERT_TRUE(QDir(folders.DataFolder()).mkdir("NMS_QV_FCL_26_03_04__05_06_08.txt"));
    // One second later the name ends in 08, which is now a directory, so opening a file of that
    // name fails. The failure has to reach both the caller's error text and the console.
    EXPECT_FALSE(unit.Maintenance().SaveTraceLines(when.addSecs(1), path, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_GE(ConsoleLinesContaining("could not be written"), 1);
}

TEST(CodecProfileHints, PacketSizeAndLatencyLines)
{
    const QByteArrayList sizes { "128", "256", "512", "1024" };
    const QByteArrayList latencies { "20", "40", "80", "160" };
    const QByteArray head = "To make this Profile valid, please do one or more of the following:\r\n\r\n"
                            "   - Increase the Rx Buffer Latency";
    const QByteArray tail = "   - Use an Audio Profile with a bandwidth higher by at least a factor of 1.50";
    // The packet size is rounded down to a listed size and the latency up to a listed one: 700
    // gives 512 and 50 gives 80. A size of 100 is below the whole list, so its line is dropped.
    // Latency 0 drops the bracketed value, 500 is above the list and stays 500, and an exact match
    // such as 128 is kept.
    const struct {
        qint32 PacketSize;
        qint32 Latency;
        QByteArray Text;
    } cases[] = {
        { 700, 50, head + " (to at least 80),\r\n   - Decrease the Packet Size (to at most 512)\r\n" + tail },
        { 100, 50, head + " (to at least 80),\r\n" + tail },
        { 2000, 0, head + ",\r\n   - Decrease the Packet Size (to at most 1024)\r\n" + tail },
        { 128, 500, head + " (to at least 500),\r\n   - Decrease the Packet Size (to at most 128)\r\n" + tail },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PacketSize);
        EXPECT_EQ(TCassedoTallisar_Maintenance::ProfileHintText(c.PacketSize, c.Latency, 1.5, sizes, latencies), c.Text);
    }
}

TEST_F(CodecMaintenance, AfterTheRebootRequestRepliesAreIgnoredForTenSeconds)
{
    unit.Maintenance().FirmwareUploadDone(&unit);
    ASSERT_EQ(unit.Types(), std::vector<quint8>({ 6 }));
    ASSERT_TRUE(unit.ReceptionPaused());
    // The two steps end at 9999 ms and 10001 ms, one either side of the ten-second limit. The same
    // frame is delivered both times, so elapsed time is the only difference between being ignored
    // and being accepted.
    steps.Advance(9999);
    Deliver(unit, Frame(2, QByteArray(125, '\0')));
    EXPECT_TRUE(unit.ReceptionPaused());
    EXPECT_FALSE(unit.ReplySeen());
    steps.Advance(2);
    Deliver(unit, Frame(2, QByteArray(125, '\0')));
    EXPECT_FALSE(unit.ReceptionPaused());
}

} // namespace
