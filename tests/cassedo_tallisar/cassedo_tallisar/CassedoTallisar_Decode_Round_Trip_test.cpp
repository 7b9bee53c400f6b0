// Every field the program writes back to the unit comes back unchanged
// when the unit answers with the record it was sent: the decoders read
// what the record builders write.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"

#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// The writer holds a filled configuration and its message builder turns that into record bytes;
// the reader decodes those bytes and the test compares what the reader then holds with the source
// structure. The reader is a separate unit that is never handed the structure, so a field can only
// match if it travelled through the bytes or equals the reader's default. For that reason a field
// added here needs a value that differs from its default.
class CodecRoundTrip : public ::testing::Test {
protected:
    // Runs before each test on newly constructed units, so nothing decoded in one test is still
    // held in the next.
    void SetUp() override
    {
        writer.Open("10.1.1.1");
        reader.Open("10.1.1.2");
    }
    // Declared ahead of the two units, so it is constructed before them and destroyed after them.
    // Keep that order when adding members.
    ScopedUnitSinks sinks;
    TCodec writer { nullptr, utCassedo };
    TCodec reader { nullptr, utCassedo };
};

TEST_F(CodecRoundTrip, McuRecordKeepsEveryWrittenField)
{
    // The IP addresses differ from one another, so two address fields exchanged between builder
    // and decoder would fail the comparison instead of cancelling out.
    TCassedoTallisar_MCU_Configuration m;
    m.UnitIPAddress = "10.20.30.40";
    m.SubnetMask = "255.255.0.0";
    m.Gateway = "10.20.0.1";
    // The last byte is 250, beyond the range of a signed byte, so a sign extension on the way
    // would show.
    m.PassThroughBytes = {1, 2, 3, 4, 5, 6, 250};
    // The decoder gets this count by dividing a word by twelve, so the builder has to multiply: 22
    // * 12 = 264 = 0x0108, which also needs both bytes of the word.
    m.PassThroughCount = 22;
    // The three alarm lists get one code each, at different positions: the first entry here, then
    // entry 19 and entry 5. Whole arrays are compared later, so a list shifted by one place or
    // stored under another severity fails.
    m.CriticalAlarmCodes[0] = 7;
    m.MajorAlarmCodes[19] = 8;
    m.MinorAlarmCodes[5] = 9;
    m.PassThroughFlagB = 1;
    m.PassThroughByteA = 0x81;
    // The two bytes differ, so a builder and decoder that disagree on byte order would return
    // 0xEFBE.
    m.PassThroughWord = 0xBEEF;
    m.PassThroughByteB = 0x42;
    m.PrimaryMode = 2;
    m.BackupMode = 3;
    m.PrimarySelection = 1;
    m.BackupSelection = 2;
    m.X21AudioProfile = 11;
    m.IPProfileChoice = 7;
    m.SpeedDialChoice = 149;
    m.AudioProfile = 24;
    m.PassThroughFlagC = 1;
    m.TrapDestinations = {"1.1.1.1", "2.2.2.2", "0.0.0.0", "4.4.4.4", "255.255.255.255"};
    // The flags share one byte in the record, bit i for destination i, so this pattern is 1 + 4 +
    // 16 = 0x15.
    m.TrapEnabled = {1, 0, 1, 0, 1};
    m.PreferredDNS = "8.8.8.8";
    m.AlternateDNS = "9.9.9.9";
    m.NtpEnabled = 1;
    // A negative offset travels as a signed byte: -5 is sent as 0xFB and must not come back as
    // 251.
    m.NtpGmtOffset = -5;
    m.NtpPrimaryAddress = "192.168.0.1";
    m.NtpSecondaryAddress = "192.168.0.2";
    m.NtpSyncTime = 3600;
    m.PortFallback = 2;
    m.PortControl = 1;
    m.PortSetting = 3;
    m.IPAddress2 = "172.16.1.2";
    m.SubnetMask2 = "255.255.255.128";
    m.Gateway2 = "172.16.1.1";
    m.SnmpReadCommunity = "reader";
    m.SnmpWriteCommunity = "0123456789abcdef0123456789abcde"; // 31: the longest that fits
    m.SuppressPsu2Alarms = 1;
    m.AuthenticationRequired = 1;
    m.SwitchoverEnabled = 1;
    m.SwitchoverSeconds = 200;
    m.SuppressFanAlarms = 1;
    // The builder takes no structure as an argument and works from what the unit holds, so the
    // configuration has to be stored before the record is built.
    writer.StoreReceivedMcuConfiguration(m);
    QByteArray wire;
    // ASSERT ends the test here if building or decoding fails, since the comparisons below would
    // otherwise run against a configuration that was never filled.
    ASSERT_TRUE(writer.Messages().BuildMcuRecord(wire));
    ASSERT_TRUE(reader.Decoder().ProcessMcuRecord(9, wire));
    const TCassedoTallisar_MCU_Configuration& r = *reader.McuConfiguration();
    EXPECT_EQ(r.UnitIPAddress, m.UnitIPAddress);
    EXPECT_EQ(r.SubnetMask, m.SubnetMask);
    EXPECT_EQ(r.Gateway, m.Gateway);
    EXPECT_EQ(r.PassThroughBytes, m.PassThroughBytes);
    EXPECT_EQ(r.PassThroughCount, m.PassThroughCount);
    EXPECT_EQ(r.CriticalAlarmCodes, m.CriticalAlarmCodes);
    EXPECT_EQ(r.MajorAlarmCodes, m.MajorAlarmCodes);
    EXPECT_EQ(r.MinorAlarmCodes, m.MinorAlarmCodes);
    EXPECT_EQ(r.PassThroughFlagB, m.PassThroughFlagB);
    EXPECT_EQ(r.PassThroughByteA, m.PassThroughByteA);
    EXPECT_EQ(r.PassThroughWord, m.PassThroughWord);
    EXPECT_EQ(r.PassThroughByteB, m.PassThroughByteB);
    EXPECT_EQ(r.PrimaryMode, m.PrimaryMode);
    EXPECT_EQ(r.BackupMode, m.BackupMode);
    EXPECT_EQ(r.PrimarySelection, m.PrimarySelection);
    EXPECT_EQ(r.BackupSelection, m.BackupSelection);
    EXPECT_EQ(r.X21AudioProfile, m.X21AudioProfile);
    EXPECT_EQ(r.IPProfileChoice, m.IPProfileChoice);
    EXPECT_EQ(r.SpeedDialChoice, m.SpeedDialChoice);
    EXPECT_EQ(r.AudioProfile, m.AudioProfile);
    EXPECT_EQ(r.PassThroughFlagC, m.PassThroughFlagC);
    EXPECT_EQ(r.TrapDestinations, m.TrapDestinations);
    EXPECT_EQ(r.TrapEnabled, m.TrapEnabled);
    EXPECT_EQ(r.PreferredDNS, m.PreferredDNS);
    EXPECT_EQ(r.AlternateDNS, m.AlternateDNS);
    EXPECT_EQ(r.NtpEnabled, m.NtpEnabled);
    EXPECT_EQ(r.NtpGmtOffset, m.NtpGmtOffset);
    EXPECT_EQ(r.NtpPrimaryAddress, m.NtpPrimaryAddress);
    EXPECT_EQ(r.NtpSecondaryAddress, m.NtpSecondaryAddress);
    EXPECT_EQ(r.NtpSyncTime, m.NtpSyncTime);
    EXPECT_EQ(r.PortFallback, m.PortFallback);
    EXPECT_EQ(r.PortControl, m.PortControl);
    EXPECT_EQ(r.PortSetting, m.PortSetting);
    EXPECT_EQ(r.IPAddress2, m.IPAddress2);
    EXPECT_EQ(r.SubnetMask2, m.SubnetMask2);
    EXPECT_EQ(r.Gateway2, m.Gateway2);
    EXPECT_EQ(r.SnmpReadCommunity, m.SnmpReadCommunity);
    EXPECT_EQ(r.SnmpWriteCommunity, m.SnmpWriteCommunity);
    EXPECT_EQ(r.SuppressPsu2Alarms, m.SuppressPsu2Alarms);
    EXPECT_EQ(r.AuthenticationRequired, m.AuthenticationRequired);
    EXPECT_EQ(r.SwitchoverEnabled, m.SwitchoverEnabled);
    EXPECT_EQ(r.SwitchoverSeconds, m.SwitchoverSeconds);
    EXPECT_EQ(r.SuppressFanAlarms, m.SuppressFanAlarms);
}

TEST_F(CodecRoundTrip, IPCardRecordKeepsEveryWrittenField)
{
    // Only fields that the test expects the builder to write are set and compared. Others that the
    // decoder can fill, such as TxRoutes or RxLatency, are left out of this round trip.
    TCassedoTallisar_IP_Card_Configuration p;
    p.MasterRxMode = 1;
    p.SipDestinations = {1, 2, 3, 4, 5, 6, 7, 255};
    p.SipModeByte = 3;
    p.RouteDirection = 2;
    p.SipOptionFlag = 1;
    p.SipQos = 46;
    // 1024, the port 5060 and the time 3600 do not fit in one byte, so these fields must be
    // carried as words without losing the high half.
    p.SipPacketSize = 1024;
    p.SipLatency = 250;
    p.SipIPPort = 5060;
    p.ResequencerEnabled = 1;
    p.FecEnabled = 1;
    p.FecStandardMode = 1;
    p.SipReregTime = 3600;
    writer.StoreReceivedIPCardConfiguration(p);
    QByteArray wire;
    // The slot passed to the builder is also the one passed to the decoder.
    ASSERT_TRUE(writer.Messages().BuildIPCardRecord(8, wire));
    ASSERT_TRUE(reader.Decoder().ProcessIPCardRecord(8, wire));
    const TCassedoTallisar_IP_Card_Configuration& r = *reader.IPCardConfiguration();
    EXPECT_EQ(r.MasterRxMode, p.MasterRxMode);
    EXPECT_EQ(r.SipDestinations, p.SipDestinations);
    EXPECT_EQ(r.SipModeByte, p.SipModeByte);
    EXPECT_EQ(r.RouteDirection, p.RouteDirection);
    EXPECT_EQ(r.SipOptionFlag, p.SipOptionFlag);
    EXPECT_EQ(r.SipQos, p.SipQos);
    EXPECT_EQ(r.SipPacketSize, p.SipPacketSize);
    EXPECT_EQ(r.SipLatency, p.SipLatency);
    EXPECT_EQ(r.SipIPPort, p.SipIPPort);
    EXPECT_EQ(r.ResequencerEnabled, p.ResequencerEnabled);
    EXPECT_EQ(r.FecEnabled, p.FecEnabled);
    EXPECT_EQ(r.FecStandardMode, p.FecStandardMode);
    EXPECT_EQ(r.SipReregTime, p.SipReregTime);
}

TEST_F(CodecRoundTrip, CodecRecordKeepsEveryWrittenField)
{
    // Both impedance layouts: one shared bit, or separate input and output.
    for (const quint32 features : {0u, 1u << 28}) {
        // The features decide which impedance layout applies, so both units must hold the same
        // ones before the record is built and decoded. If only one had bit 28 set, the two sides
        // would read the same byte differently.
        writer.StoreFeatures("221", features, 0, 0, 0);
        reader.StoreFeatures("221", features, 0, 0, 0);
        const bool separate = features != 0;
        TCassedoTallisar_CODEC_Configuration c;
        c.InputSelect = 1;
        c.LinkInputOutput = 0;
        // Set only when input and output have separate bits; its comparison below is skipped in
        // the other layout.
        c.InputImpedance = separate ? 1 : 0;
        // This and IOImpedance are compared in both layouts, so they carry the same value: one
        // shared bit could not return two different ones.
        c.OutputImpedance = 1;
        c.IOImpedance = 1;
        c.DigitalOutputFso = 2;
        // Flags are packed from the top bit down, so this pattern is 0x90 in the record.
        c.AudioActivity = {1, 0, 0, 1};
        // Two levels share a byte, the first in the upper half: 15 and 0 give 0xF0, 7 and 9 give
        // 0x79. 15 is the largest level that fits.
        c.AudioActivityLevels = {15, 0, 7, 9};
        c.OutputActivityTimeout = 120;
        // 300 is more than one byte can hold, so the field has to travel as a word.
        c.RedialAttempts = 300;
        // The index is part of each text, so a number or SPID stored in a neighbour's place is
        // noticed.
        for (int i = 0; i < 8; ++i) {
            c.IsdnNumbers[size_t(i)] = "0207" + QByteArray::number(i);
            c.IsdnSpids[size_t(i)] = "spid" + QByteArray::number(i);
        }
        c.FixedIsdn = 1;
        c.MonoLR = 1;
        // 70000 is above 65535 and so proves that all four bytes of the field are used.
        c.DialTimeout = 70000;
        c.IsdnDiagnosticsEnabled = 1;
        c.CallingOn = 1;
        c.LogsEnabled = 1;
        c.SpeedDialRedial = 1;
        c.AuxControl = 0x9C;
        c.AudioLoopback = 2;
        c.AuxChannelControl = 0x10;
        c.IsdnCountry = 5;
        c.PanicDialNumber = 3;
        c.Layer1TeiDrop = 1;
        c.RelayControl = 0x2D;
        c.IsdnNetwork = 4;
        c.BackupClockMaster = 255;
        c.CodecSettings.Imux = 8;
        c.PanicDialEnabled = 1;
        c.RelayOutputs = 0x55;
        c.NetworkFailTime = 10;
        c.NetworkRestoreTime = 255;
        c.InputSilenceTimeout = 60;
        c.DigitalInputLossAlarm = 1;
        c.DataOverVoice = 1;
        // The decoder reads this level as the byte minus 0xCF, so 48 becomes 207 + 48 = 255, the
        // highest value the byte can hold. The output level is counted down from 0xFF instead: 30
        // becomes 225.
        c.InputClipLevel = 48;
        c.OutputClipLevel = 30;
        // The three panic dial arrays follow different patterns, so a mix-up between them or a
        // shift within one changes the result.
        c.PanicDialInterface = {0, 1, 2, 0, 1, 2, 0, 1};
        c.PanicDialEntry = {1, 2, 3, 4, 5, 6, 7, 149};
        c.PanicDialMasterSlave = {0, 1, 0, 1, 0, 1, 0, 1};
        writer.StoreReceivedCodecConfiguration(c);
        QByteArray wire;
        ASSERT_TRUE(writer.Messages().BuildCodecRecord(1, wire));
        ASSERT_TRUE(reader.Decoder().ProcessCodecRecord(1, wire));
        const TCassedoTallisar_CODEC_Configuration& r = *reader.CodecConfiguration();
        // Adds the layout to the failure messages of the comparisons that follow in this pass; the
        // two ASSERT lines above are reached before it takes effect.
        SCOPED_TRACE(separate ? "separate impedances" : "one impedance");
        EXPECT_EQ(r.InputSelect, c.InputSelect);
        EXPECT_EQ(r.IOImpedance, c.IOImpedance);
        EXPECT_EQ(r.OutputImpedance, c.OutputImpedance);
        EXPECT_EQ(r.DigitalOutputFso, c.DigitalOutputFso);
        // With one shared bit, an input impedance of 0 beside an output impedance of 1 could not
        // be returned, so these two are checked only in the separate layout.
        if (separate) {
            EXPECT_EQ(r.LinkInputOutput, c.LinkInputOutput);
            EXPECT_EQ(r.InputImpedance, c.InputImpedance);
        }
        EXPECT_EQ(r.AudioActivity, c.AudioActivity);
        EXPECT_EQ(r.AudioActivityLevels, c.AudioActivityLevels);
        EXPECT_EQ(r.OutputActivityTimeout, c.OutputActivityTimeout);
        EXPECT_EQ(r.RedialAttempts, c.RedialAttempts);
        EXPECT_EQ(r.IsdnNumbers, c.IsdnNumbers);
        EXPECT_EQ(r.IsdnSpids, c.IsdnSpids);
        EXPECT_EQ(r.FixedIsdn, c.FixedIsdn);
        EXPECT_EQ(r.MonoLR, c.MonoLR);
        EXPECT_EQ(r.DialTimeout, c.DialTimeout);
        EXPECT_EQ(r.IsdnDiagnosticsEnabled, c.IsdnDiagnosticsEnabled);
        EXPECT_EQ(r.CallingOn, c.CallingOn);
        EXPECT_EQ(r.LogsEnabled, c.LogsEnabled);
        EXPECT_EQ(r.SpeedDialRedial, c.SpeedDialRedial);
        EXPECT_EQ(r.AuxControl, c.AuxControl);
        EXPECT_EQ(r.AudioLoopback, c.AudioLoopback);
        EXPECT_EQ(r.AuxChannelControl, c.AuxChannelControl);
        EXPECT_EQ(r.IsdnCountry, c.IsdnCountry);
        EXPECT_EQ(r.PanicDialNumber, c.PanicDialNumber);
        EXPECT_EQ(r.Layer1TeiDrop, c.Layer1TeiDrop);
        EXPECT_EQ(r.RelayControl, c.RelayControl);
        EXPECT_EQ(r.IsdnNetwork, c.IsdnNetwork);
        EXPECT_EQ(r.BackupClockMaster, c.BackupClockMaster);
        // Imux is the one member of CodecSettings that this test sets and checks.
        EXPECT_EQ(r.CodecSettings.Imux, c.CodecSettings.Imux);
        EXPECT_EQ(r.PanicDialEnabled, c.PanicDialEnabled);
        EXPECT_EQ(r.RelayOutputs, c.RelayOutputs);
        EXPECT_EQ(r.NetworkFailTime, c.NetworkFailTime);
        EXPECT_EQ(r.NetworkRestoreTime, c.NetworkRestoreTime);
        EXPECT_EQ(r.InputSilenceTimeout, c.InputSilenceTimeout);
        EXPECT_EQ(r.DigitalInputLossAlarm, c.DigitalInputLossAlarm);
        EXPECT_EQ(r.DataOverVoice, c.DataOverVoice);
        EXPECT_EQ(r.InputClipLevel, c.InputClipLevel);
        EXPECT_EQ(r.OutputClipLevel, c.OutputClipLevel);
        EXPECT_EQ(r.PanicDialInterface, c.PanicDialInterface);
        EXPECT_EQ(r.PanicDialEntry, c.PanicDialEntry);
        EXPECT_EQ(r.PanicDialMasterSlave, c.PanicDialMasterSlave);
    }
}

} // namespace
