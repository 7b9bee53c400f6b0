// Decoding of the codec unit's records: the three card records, the
// presets and their name pages, port ranges, algorithm preferences and SIP
// line states. Records are built byte by byte here, at the offsets the
// unit uses.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"

#include "Unit_Test_Support.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// A zeroed record with helpers that write at an offset.
struct WireRecord {
    // The zero fill matters: bytes a test does not write decode as zero, and text shorter than its
    // field is ended by the zero that follows it.
    explicit WireRecord(int size) : Bytes(size, '\0') {}
    // Returns the record itself so that writes can be chained. Values above 127 keep their bit
    // pattern in the char, so 0xFF arrives as 0xFF. The offset must lie inside the record.
    WireRecord& Byte(int at, int value)
    {
        Bytes[at] = char(value);
        return *this;
    }
    // High byte first: Word(70, 9) writes 0 at offset 70 and 9 at 71. Bits above the lower sixteen
    // are lost.
    WireRecord& Word(int at, int value) { return Byte(at, value >> 8).Byte(at + 1, value & 0xFF); }
    // High word first, so 3600 = 0x0E10 is written as the bytes 00 00 0E 10.
    WireRecord& Long(int at, quint32 value) { return Word(at, int(value >> 16)).Word(at + 2, int(value & 0xFFFF)); }
    // Overwrites as many bytes as the text has and adds no terminator. Text running past the end
    // would lengthen the record, so a caller has to check the room first where the exact size
    // matters.
    WireRecord& Text(int at, const QByteArray& text)
    {
        Bytes.replace(at, text.size(), text);
        return *this;
    }
    WireRecord& Address(int at, int a, int b, int c, int d) { return Byte(at, a).Byte(at + 1, b).Byte(at + 2, c).Byte(at + 3, d); }
    // What the tests hand to the decoder, either directly or through a view.
    QByteArray Bytes;
};

// Each test gets one opened unit, passes records straight to its decoder and then reads the unit's
// own members and getters. Within a test the unit keeps what it decoded earlier, and several tests
// rely on that to see whether a later record replaces or preserves a value.
class CodecDecode : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // Comes before the unit so that it is constructed first and outlives it.
    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecDecode, McuRecordFillsItsFieldsAndTheUnitsCopies)
{
    // Some bytes change their form on decoding. 0xFE at 48 is signed and becomes -2, and 0xFB at
    // 276 becomes a GMT offset of -5. Flags sent as 0xFF, such as the one at 275, are held as 1.
    // The trap addresses take four bytes each, so the one at 238 is the second and the first stays
    // zero.
    WireRecord w(CassedoTallisarRecords::McuConfigurationBytes);
    w.Text(2, "99.99").Text(12, "Emulator").Address(24, 10, 2, 3, 4).Address(28, 255, 255, 255, 0)
        .Address(32, 10, 2, 3, 1).Byte(48, 0xFE).Byte(153, 0).Byte(155, 0x12).Byte(156, 0x34).Byte(160, 2)
        .Byte(161, 3).Byte(168, 7).Byte(170, 4).Text(175, "01:02:03:04:05:06").Text(204, "01/01/2007 1.0")
        .Address(238, 192, 168, 1, 9).Byte(254, 0x12).Address(255, 8, 8, 4, 4).Byte(275, 0xFF).Byte(276, 0xFB)
        .Long(285, 3600).Byte(292, 3).Address(293, 172, 16, 0, 5).Text(334, "public").Byte(399, 0xFF)
        .Byte(401, 200).Byte(402, 1);
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
    const TCassedoTallisar_MCU_Configuration* m = unit.McuConfiguration();
    // Ends the test before the pointer is used, should no configuration be held.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->UnitRevision, "99.99");
    EXPECT_EQ(m->SerialNumber, "Emulator");
    EXPECT_EQ(m->UnitIPAddress, "10.2.3.4");
    EXPECT_EQ(m->SubnetMask, "255.255.255.0");
    EXPECT_EQ(m->Gateway, "10.2.3.1");
    EXPECT_EQ(m->ReportedByteA, -2);
    EXPECT_EQ(m->PassThroughFlagB, 1);
    EXPECT_EQ(m->PassThroughWord, 0x1234);
    EXPECT_EQ(m->PrimaryMode, 2);
    EXPECT_EQ(m->IPProfileChoice, 7);
    EXPECT_EQ(m->AudioProfile, 4);
    EXPECT_EQ(m->MACAddress, "01:02:03:04:05:06");
    EXPECT_EQ(m->IsdnRevision, "01/01/2007 1.0");
    EXPECT_EQ(m->TrapDestinations[0], "0.0.0.0");
    EXPECT_EQ(m->TrapDestinations[1], "192.168.1.9");
    // 0x12 at offset 254 has bits 1 and 4 set, which enables destinations 1 and 4.
    EXPECT_EQ(m->TrapEnabled, (std::array<uint8_t, 5> {0, 1, 0, 0, 1}));
    EXPECT_EQ(m->PreferredDNS, "8.8.4.4");
    EXPECT_EQ(m->NtpEnabled, 1);
    EXPECT_EQ(m->NtpGmtOffset, -5);
    EXPECT_EQ(m->NtpSyncTime, 3600u);
    EXPECT_EQ(m->PortSetting, 3);
    EXPECT_EQ(m->IPAddress2, "172.16.0.5");
    EXPECT_EQ(m->SnmpReadCommunity, "public");
    EXPECT_EQ(m->AuthenticationRequired, 1);
    EXPECT_EQ(m->SwitchoverSeconds, 200);
    EXPECT_EQ(m->SuppressFanAlarms, 1);

    EXPECT_EQ(unit.IPTransportCard_IPAddress(), "10.2.3.4");
    EXPECT_EQ(unit.ReportedAddress1, "10.2.3.4");
    EXPECT_EQ(unit.ReportedAddress2, "172.16.0.5");
    EXPECT_EQ(unit.ReportedPrimaryMode, 2);
    EXPECT_EQ(unit.ReportedBackupMode, 3);
    EXPECT_TRUE(unit.AuthenticationRequired);
    QByteArray configured;
    unit.GetConfiguredIPAddress(configured);
    EXPECT_EQ(configured, "10.2.3.4");
}

TEST_F(CodecDecode, McuPassThroughCountIsTheWordDividedByTwelve)
{
    // 0x003C is 60 and gives 5; 0x0108 is 264 and gives 22. 65535 / 12 is 5461.25, so the last
    // case shows that the fraction is dropped and that the word is read as unsigned.
    const struct {
        int Word;
        int Count;
    } cases[] = {{0x003C, 5}, {0x0108, 22}, {0, 0}, {0xFFFF, 5461}};
    for (const auto& c : cases) {
        // The record is new in each pass but the unit is not, so the case with 0 also shows that a
        // count held from the previous record is replaced.
        WireRecord w(CassedoTallisarRecords::McuConfigurationBytes);
        w.Word(91, c.Word);
        ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
        EXPECT_EQ(unit.McuConfiguration()->PassThroughCount, c.Count) << c.Word;
    }
}

TEST_F(CodecDecode, AlarmSeverityIsRebuiltFromTheThreeListsHighestWinning)
{
    // The lists overlap on purpose: 40 is critical and minor, 41 critical and major, 50 major and
    // minor. The 0 between 40 and 41 is an empty place that must not end the list, since 41 after
    // it still has to count.
    WireRecord w(CassedoTallisarRecords::McuConfigurationBytes);
    // Critical at 93, major at 113, minor at 133.
    w.Byte(93, 40).Byte(94, 0).Byte(95, 41).Byte(113, 41).Byte(114, 50).Byte(133, 40).Byte(134, 60).Byte(135, 50);
    unit.AlarmCodeSeverity[70] = 2; // left over from before: forgotten
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
    // Severity 3 stands for critical, 2 for major, 1 for minor and 255 for a code in none of the
    // lists. Code 70 held 2 before the record and must return to 255, so the table is cleared
    // before it is filled. Code 0 stays at 255 although unused list places contain zeros.
    const struct {
        int Code;
        int Severity;
    } cases[] = {{40, 3}, {41, 3}, {50, 2}, {60, 1}, {70, 255}, {0, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(unit.AlarmCodeSeverity[size_t(c.Code)], c.Severity) << c.Code;
    // The alarm class uses another scale than the severity table: code 60 with severity 1 is class
    // 1, while code 40 with severity 3 is class 2.
    EXPECT_EQ(unit.GetAlarmClass(60), 1);
    EXPECT_EQ(unit.GetAlarmClass(40), 2);
}

TEST_F(CodecDecode, OnlyTheFirstMcuRecordStartsTheStatusCountdown)
{
    WireRecord w(CassedoTallisarRecords::McuConfigurationBytes);
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
    EXPECT_EQ(unit.UnitStatusCountdown, 10);
    // A value other than 10, so that a restart of the countdown by the second record would be
    // visible.
    unit.UnitStatusCountdown = 3;
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
    EXPECT_EQ(unit.UnitStatusCountdown, 3);
}

// A record one byte short changes nothing, whatever the unit held before.
TEST_F(CodecDecode, ShortRecordsAreDroppedAndLeaveTheHeldData)
{
    // Each card record gets one recognisable value and is accepted first. The checks at the end
    // look for those values to prove that the refused records did not overwrite them.
    WireRecord mcu(CassedoTallisarRecords::McuConfigurationBytes);
    mcu.Text(2, "1.00");
    WireRecord ip(CassedoTallisarRecords::IPCardConfigurationBytes);
    ip.Text(16, "Rev A");
    WireRecord codec(CassedoTallisarRecords::CodecConfigurationBytes);
    codec.Byte(0, 1).Word(70, 9);
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, mcu.Bytes));
    ASSERT_TRUE(unit.Decoder().ProcessIPCardRecord(8, ip.Bytes));
    ASSERT_TRUE(unit.Decoder().ProcessCodecRecord(1, codec.Bytes));
    // Accepted records can start this countdown, as an audio profile does with 5, so it is cleared
    // after the good records. If it is still 0 at the end, no refused record started it.
    unit.WaitingCountdown = 0;

    // The bytes are not zero, so even a partly decoded record would leave visible text or numbers
    // behind. The array must stay at least as long as the largest record in the table, because the
    // loop takes its views from the front of it.
    const QByteArray junk(2000, char(0x5A));
    // Each row pairs a record's full length with a call that fixes the slot, preset or page
    // number, so one loop can test decoders with different signatures. A new record type needs a
    // row here and a check of its held data below.
    const struct {
        const char* Name;
        int Size;
        std::function<bool(QByteArrayView)> Decode;
    } cases[] = {
        { "mcu", CassedoTallisarRecords::McuConfigurationBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessMcuRecord(9, r); } },
        { "ip card", CassedoTallisarRecords::IPCardConfigurationBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessIPCardRecord(8, r); } },
        { "codec", CassedoTallisarRecords::CodecConfigurationBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessCodecRecord(1, r); } },
        { "audio profile", CassedoTallisarRecords::AudioProfileBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessAudioProfile(3, r); } },
        { "speed dial", CassedoTallisarRecords::SpeedDialBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessSpeedDial(3, r); } },
        { "ip profile", CassedoTallisarRecords::IPProfileBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessIPProfile(3, r); } },
        { "audio names", TCassedoTallisar_Decoder::AudioProfileNamesBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessAudioProfileNames(r); } },
        { "ip names", TCassedoTallisar_Decoder::PresetNamesBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessIPProfileNames(1, r); } },
        { "dial names", TCassedoTallisar_Decoder::PresetNamesBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessSpeedDialNames(1, r); } },
        { "ports", CassedoTallisarRecords::PortRangesBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessPortRanges(r); } },
        { "preferences", CassedoTallisarRecords::AlgorithmPreferencesBytes,
            [&](QByteArrayView r) { return unit.Decoder().ProcessAlgorithmPreferences(r); } },
        { "sip lines", 32, [&](QByteArrayView r) { return unit.Decoder().ProcessSipLineStates(1, r); } },
    };
    for (const auto& c : cases) {
        // One byte short is the boundary case. The card calls use the same slots that were
        // accepted above, which leaves the length as the reason for refusal.
        EXPECT_FALSE(c.Decode(QByteArrayView(junk).first(c.Size - 1))) << c.Name;
        EXPECT_FALSE(c.Decode(QByteArrayView())) << c.Name;
    }
    EXPECT_EQ(unit.McuConfiguration()->UnitRevision, "1.00");
    EXPECT_EQ(unit.IPCardConfiguration()->FpgaRevision, "Rev A");
    EXPECT_EQ(unit.CodecConfiguration()->RedialAttempts, 9);
    EXPECT_TRUE(unit.GetAudioProfile(3)->Name.isEmpty());
    EXPECT_TRUE(unit.GetSpeedDial(3)->Name.isEmpty());
    // Page 1 of the names starts at entry 0, so a name from a refused page would show up here.
    EXPECT_TRUE(unit.GetIPProfile(0)->Name.isEmpty());
    EXPECT_EQ(unit.WaitingCountdown, 0);
    // An accepted page of names sets its reload flag, so both must still be false.
    EXPECT_FALSE(unit.IPProfilesReloaded);
    EXPECT_FALSE(unit.SpeedDialsReloaded);
    TCassedoTallisar_Port_Ranges ports;
    unit.GetPortRanges(ports);
    // Equal to a default structure, which means that not one of the ranges was stored.
    EXPECT_EQ(ports, TCassedoTallisar_Port_Ranges {});
    EXPECT_EQ(unit.SipLineStates[0].CallState, 0);
}

TEST_F(CodecDecode, IPCardRecordFillsItsFields)
{
    // Eight route flags lie at 32 to 39 and eight addresses of four bytes follow from 40, so route
    // 7 has its address at 40 + 4 * 7 = 68. The two flags written are the ends of that run, one as
    // 255 and one as 1, and both read as enabled. The SIP destinations are single bytes from 88 to
    // 95.
    WireRecord w(CassedoTallisarRecords::IPCardConfigurationBytes);
    w.Byte(0, 9).Byte(1, 255).Text(16, "Emulation").Byte(28, 255).Word(29, 30).Byte(32, 255)
        .Address(40, 127, 100, 1, 1).Byte(39, 1).Address(68, 10, 0, 0, 8).Word(72, 5000).Word(74, 256).Byte(76, 5)
        .Byte(78, 1).Address(80, 244, 1, 100, 1).Byte(85, 7).Byte(88, 3).Byte(95, 9).Byte(97, 2).Word(101, 512)
        .Word(103, 120).Word(105, 5004).Byte(108, 1).Word(110, 600);
    ASSERT_TRUE(unit.Decoder().ProcessIPCardRecord(8, w.Bytes));
    const TCassedoTallisar_IP_Card_Configuration* p = unit.IPCardConfiguration();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Valid, 1);
    EXPECT_EQ(p->FpgaRevision, "Emulation");
    EXPECT_EQ(p->ReceiveEnabled, 1);
    EXPECT_EQ(p->RxLatency, 30);
    EXPECT_EQ(p->MasterRxMode, 0);
    EXPECT_EQ(p->TxRoutes[0].Enabled, 1);
    EXPECT_EQ(p->TxRoutes[0].Address, "127.100.1.1");
    EXPECT_EQ(p->TxRoutes[7].Enabled, 1);
    EXPECT_EQ(p->TxRoutes[7].Address, "10.0.0.8");
    // Its flag byte was left at zero, so only the routes marked in the record are enabled.
    EXPECT_EQ(p->TxRoutes[1].Enabled, 0);
    EXPECT_EQ(p->UdpPort, 5000);
    EXPECT_EQ(p->PacketSize, 256);
    EXPECT_EQ(p->Qos, 5);
    EXPECT_EQ(p->MulticastTransmit, 1);
    EXPECT_EQ(p->MulticastReceiveAddress, "244.1.100.1");
    EXPECT_EQ(p->SipStateA, 7);
    EXPECT_EQ(p->SipDestinations, (std::array<uint8_t, 8> {3, 0, 0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(p->RouteDirection, 2);
    EXPECT_EQ(p->SipPacketSize, 512);
    EXPECT_EQ(p->SipLatency, 120);
    EXPECT_EQ(p->SipIPPort, 5004);
    EXPECT_EQ(p->FecEnabled, 1);
    EXPECT_EQ(p->SipReregTime, 600);
}

TEST_F(CodecDecode, CodecRecordFromAnySlotLandsInSlotOne)
{
    // The ISDN numbers start at 72 and are 32 bytes apart, which puts number 7 at 296; the SPIDs
    // follow from 328 with the same step, so the one at 360 has index 1. The clip levels are
    // offsets from a fixed byte: 0xCF + 12 reads as 12, and 0xFF - 20 reads as 20.
    WireRecord w(CassedoTallisarRecords::CodecConfigurationBytes);
    w.Byte(0, 3).Byte(1, 0xFF).Text(22, "070215").Byte(35, 0x3D).Byte(51, 0xA0).Byte(52, 0x9C).Byte(53, 0x12)
        .Byte(54, 30).Word(70, 4).Text(72, "5551234").Text(72 + 32 * 7, "999").Text(328 + 32, "spid2").Word(670, 1)
        .Long(675, 45).Word(685, 0).Word(1028, 0x0107).Byte(1036, 4).Long(1038, 2).Word(1062, 1).Word(1064, 0x0203)
        .Byte(1078, 0x60).Byte(1087, 0xCF + 12).Byte(1089, 0xFF - 20).Byte(1090, 2).Byte(1105, 7).Byte(1113, 1);
    ASSERT_TRUE(unit.Decoder().ProcessCodecRecord(3, w.Bytes));
    // The getter takes no slot: a record from slot 3 is found in the same place as one from slot
    // 1, and only the Slot field still tells where it came from.
    const TCassedoTallisar_CODEC_Configuration* c = unit.CodecConfiguration();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Slot, 3);
    EXPECT_EQ(c->Valid, 1);
    // The record has year, month and day as 070215; the decoder turns the order round and adds the
    // slashes.
    EXPECT_EQ(c->RevisionDate, "15/02/07");
    EXPECT_EQ(c->InputSelect, 1);
    EXPECT_EQ(c->LinkInputOutput, 1);
    EXPECT_EQ(c->IOImpedance, 1);
    EXPECT_EQ(c->OutputImpedance, 1);
    EXPECT_EQ(c->InputImpedance, 1);
    EXPECT_EQ(c->DigitalOutputFso, 3);
    // 0xA0 has bits 7 and 5 set, and the flags are read from bit 7 downwards.
    EXPECT_EQ(c->AudioActivity, (std::array<uint8_t, 4> {1, 0, 1, 0}));
    // Two levels come from each byte, upper half first: 0x9C gives 9 and 12, 0x12 gives 1 and 2.
    EXPECT_EQ(c->AudioActivityLevels, (std::array<int32_t, 4> {9, 12, 1, 2}));
    EXPECT_EQ(c->OutputActivityTimeout, 30);
    EXPECT_EQ(c->RedialAttempts, 4);
    EXPECT_EQ(c->IsdnNumbers[0], "5551234");
    EXPECT_EQ(c->IsdnNumbers[7], "999");
    EXPECT_EQ(c->IsdnSpids[1], "spid2");
    EXPECT_EQ(c->MonoLR, 1);
    EXPECT_EQ(c->DialTimeout, 45);
    EXPECT_EQ(c->LogsEnabled, 1);
    EXPECT_EQ(c->CodecSettings.IsdnRate, 7);
    EXPECT_EQ(c->AudioLoopback, 1);
    EXPECT_EQ(c->IsdnCountry, 2);
    EXPECT_EQ(c->BackupClockMaster, 255);
    EXPECT_EQ(c->CodecSettings.Imux, 3);
    // Both ISDN MPEG values come from 0x60 at offset 1078: bits 5 and 4 hold the mode 2, bits 7
    // and 6 the rate bits 1.
    EXPECT_EQ(c->CodecSettings.IsdnMpegMode, 2);
    EXPECT_EQ(c->CodecSettings.IsdnMpegRate, 1);
    EXPECT_EQ(c->InputClipLevel, 12);
    EXPECT_EQ(c->OutputClipLevel, 20);
    EXPECT_EQ(c->PanicDialInterface[0], 2);
    EXPECT_EQ(c->PanicDialEntry[7], 7);
    EXPECT_EQ(c->PanicDialMasterSlave[7], 1);
    EXPECT_EQ(c->CodecSettings.AutoSync, 0);
    // The auxiliary settings are derived from the codec record, so they become available with it
    // and need no record of their own.
    EXPECT_TRUE(unit.HasAuxConfiguration());
}

TEST_F(CodecDecode, MpegRateOfTheSampleRateBits)
{
    // The same two bits mean different rates depending on the algorithm type, so the type has to
    // be known before the rate can be looked up. Type 14 with bits 0 gives 3, while type 4 with
    // bits 0 gives 4. The two cases of type 3 return the bits as they are.
    const struct {
        int Type;
        int Bits;
        int MpegRate;
    } cases[] = {{14, 0, 3}, {14, 1, 1}, {14, 2, 2}, {14, 3, 0}, {4, 0, 4}, {4, 1, 3}, {4, 2, 5}, {4, 3, 0},
        {3, 2, 2}, {3, 3, 3}};
    for (const auto& c : cases) {
        WireRecord w(CassedoTallisarRecords::CodecConfigurationBytes);
        // The record carries an algorithm index, not the type, and the decoder must convert it
        // back. Byte 34 has the rate bits on top and the mode in bits 5 and 4: bits 2 give 0x80 |
        // 0x10 = 0x90, so the mode is 1 in each case.
        w.Byte(33, AlgoTypeToAlgoIndex(c.Type)).Byte(34, c.Bits << 6 | 0x10);
        ASSERT_TRUE(unit.Decoder().ProcessCodecRecord(1, w.Bytes));
        EXPECT_EQ(unit.CodecConfiguration()->CodecSettings.Algorithm, c.Type);
        EXPECT_EQ(unit.CodecConfiguration()->CodecSettings.MpegRate, c.MpegRate) << c.Type << " " << c.Bits;
        EXPECT_EQ(unit.CodecConfiguration()->CodecSettings.MpegMode, 1);
    }
}

TEST_F(CodecDecode, AuxSettingsFollowTheVersionRule)
{
    // The first and fourth rows hold identical bytes and differ only in the version. Without a
    // version the relay mode, first relay and pulse stretching stay 0; with 221 the relay byte
    // 0x21 gives mode 1 and pulse stretching, and relay outputs 0x01 set the first relay. A relay
    // byte of 0x03 falls back to mode 0.
    const struct {
        const char* Version;
        int AuxControl;
        int RelayControl;
        int RelayOutputs;
        int Enabled;
        int Mode;
        int Baud;
        int Re66x;
        int RelayMode;
        int Relay1;
        int Pulse;
    } cases[] = {
        {"", 0x10, 0x21, 0x01, 1, 2, 0, 0, 0, 0, 0},
        {"", 0x20, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0},
        {"", 0x9C, 0x00, 0x00, 1, 2, 3, 1, 0, 0, 0},
        {"221", 0x10, 0x21, 0x01, 1, 2, 0, 0, 1, 1, 1},
        {"221", 0x25, 0x02, 0x00, 1, 1, 5, 0, 2, 0, 0},
        {"221", 0x43, 0x03, 0x00, 1, 0, 3, 0, 0, 0, 0},
        {"221", 0x0A, 0x00, 0x00, 0, 0, 3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The version is consulted while the record is decoded, so it has to be stored first. The
        // unit is reused from row to row, and each decode must therefore overwrite what the
        // previous row left.
        unit.StoreFeatures(c.Version, 0, 0, 0, 0);
        WireRecord w(CassedoTallisarRecords::CodecConfigurationBytes);
        // 0x10 at 1037 is the same in each row and must give channel setup 1 whatever the version
        // is.
        w.Byte(1034, c.AuxControl).Byte(1037, 0x10).Byte(1053, c.RelayControl).Byte(1069, c.RelayOutputs);
        ASSERT_TRUE(unit.Decoder().ProcessCodecRecord(1, w.Bytes));
        const TCassedoTallisar_Aux_Configuration* a = unit.AuxConfiguration();
        ASSERT_NE(a, nullptr);
        // The control byte alone would not identify a row, as 0x10 occurs with and without a
        // version, so the label contains both.
        const QByteArray label = QByteArray(c.Version) + " " + QByteArray::number(c.AuxControl, 16);
        EXPECT_EQ(a->AuxDataEnabled, c.Enabled) << label.constData();
        EXPECT_EQ(a->AuxDataMode, c.Mode) << label.constData();
        EXPECT_EQ(a->BaudRate, c.Baud) << label.constData();
        EXPECT_EQ(a->Re66x, c.Re66x) << label.constData();
        EXPECT_EQ(a->ChannelSetup, 1) << label.constData();
        EXPECT_EQ(a->RelayMode, c.RelayMode) << label.constData();
        EXPECT_EQ(a->Relays[0], c.Relay1) << label.constData();
        EXPECT_EQ(a->PulseStretching, c.Pulse) << label.constData();
    }
}

TEST_F(CodecDecode, AudioProfileOutsideTheTableChangesNothing)
{
    // The record has its full length and a real name, which leaves the profile number as the
    // reason for refusal.
    WireRecord w(CassedoTallisarRecords::AudioProfileBytes);
    w.Text(2, "Talk");
    unit.WaitingCountdown = 0;
    // 25 is the first number after the last profile, 24; the other two try a negative number and
    // one far outside.
    for (const int n : {25, -1, 255})
        EXPECT_FALSE(unit.Decoder().ProcessAudioProfile(n, w.Bytes)) << n;
    EXPECT_EQ(unit.WaitingCountdown, 0);
    for (int i = 0; i < TCassedoTallisar::AudioProfileCount; ++i)
        EXPECT_TRUE(unit.GetAudioProfile(i)->Name.isEmpty()) << i;
}

TEST_F(CodecDecode, AudioProfileFillsItsFieldsAndKeepsTheMpegRateOnBitsThree)
{
    WireRecord w(CassedoTallisarRecords::AudioProfileBytes);
    // 0x20 at 28 means mode 2 and rate bits 0, which for type 14 is rate 3.
    w.Byte(1, 1).Text(2, "Sport").Word(24, 0x0100).Byte(26, AlgoTypeToAlgoIndex(14)).Byte(28, 0x20).Byte(29, 6)
        .Byte(30, 0xFF);
    ASSERT_TRUE(unit.Decoder().ProcessAudioProfile(24, w.Bytes));
    // The pointer is taken once and read again after the second decode, so the decoder has to
    // update the entry in place.
    const TAudioProfile* p = unit.GetAudioProfile(24);
    EXPECT_EQ(p->Number, 24);
    EXPECT_EQ(p->AesMode, 1);
    EXPECT_EQ(p->Name, "Sport");
    EXPECT_EQ(p->AutoSync, 1);
    EXPECT_EQ(p->Algorithm, 14);
    EXPECT_EQ(p->MpegMode, 2);
    EXPECT_EQ(p->MpegRate, 3);
    EXPECT_EQ(p->Imux, 6);
    EXPECT_EQ(p->IsdnApplicable, 1);
    EXPECT_EQ(unit.WaitingCountdown, 5);
    // 0xE0 keeps mode 2 but sets the rate bits to 3. In a codec record those bits give rate 0 for
    // type 14; in an audio profile they leave the held rate of 3 alone.
    w.Byte(28, 0xE0);
    ASSERT_TRUE(unit.Decoder().ProcessAudioProfile(24, w.Bytes));
    EXPECT_EQ(p->MpegRate, 3);
    EXPECT_EQ(p->MpegMode, 2);
}

TEST_F(CodecDecode, SpeedDialSetsTheCallsAudioProfileOnFirstArrival)
{
    // The record claims to be number 99 but is stored as the 4 passed to the decoder. Dial numbers
    // start at 23 and are 21 bytes apart, so the last one is at 23 + 21 * 7 = 170.
    WireRecord w(CassedoTallisarRecords::SpeedDialBytes);
    w.Byte(0, 99).Byte(1, 6).Text(2, "Studio B").Text(23, "0123").Text(23 + 21 * 7, "789");
    // Must match the number of the arriving record, and be set before it arrives, for the call to
    // take over its audio profile.
    unit.Calls().CallSpeedDial = 4;
    ASSERT_TRUE(unit.Decoder().ProcessSpeedDial(4, w.Bytes));
    const TISDN_SpeedDial* d = unit.GetSpeedDial(4);
    EXPECT_EQ(d->Number, 4);
    EXPECT_EQ(d->AudioProfile, 6);
    EXPECT_EQ(d->Name, "Studio B");
    EXPECT_EQ(d->DialNumbers[0], "0123");
    EXPECT_EQ(d->DialNumbers[7], "789");
    EXPECT_EQ(unit.ReceivedSpeedDial, 4);
    EXPECT_EQ(unit.Calls().CallDialAudioProfile, 6);
    // A second arrival of the same speed dial, now with profile 9, must not change the call's
    // profile 6, so a value already in place for the call survives a reload.
    w.Byte(1, 9);
    ASSERT_TRUE(unit.Decoder().ProcessSpeedDial(4, w.Bytes));
    EXPECT_EQ(unit.Calls().CallDialAudioProfile, 6);
    // The number of speed dials is itself the first number out of range.
    EXPECT_FALSE(unit.Decoder().ProcessSpeedDial(unit.MaxSpeedDials(), w.Bytes));
}

TEST_F(CodecDecode, IPProfileFillsItsFieldsAndRemoteHardwareFlags)
{
    // The wire value sets two flags at once: 0 means legacy only, 1 both and 2 neither. For 3 the
    // flags are not touched, which is why the 7 planted beforehand is expected back.
    const struct {
        int Wire;
        int Legacy;
        int ThirdParty;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 7, 7}};
    for (const auto& c : cases) {
        // This access is writable, unlike the const pointer used for the checks. The planted 7 is
        // none of the values the decoder writes, so a flag left alone can be told from one set to
        // 0 or 1.
        TIPProfile* held = unit.IPProfileAt(12);
        held->RemoteRxLegacy = held->RemoteRxThirdParty = held->RemoteTxLegacy = held->RemoteTxThirdParty = 7;
        // The layout resembles the IP card record at other offsets: addresses start at 36, so
        // route 7 is at 36 + 4 * 7 = 64. Bytes 80 to 82 hold the autodetect flag and the remote
        // receive and transmit types.
        WireRecord w(CassedoTallisarRecords::IPProfileBytes);
        w.Byte(1, 3).Text(2, "Remote").Byte(23, 1).Word(24, 80).Byte(28, 0xFF).Address(36, 10, 9, 8, 7)
            .Byte(35, 1).Address(64, 10, 0, 0, 8).Word(68, 5004).Word(70, 512).Byte(72, 4).Byte(74, 1)
            .Address(76, 239, 1, 1, 1).Byte(80, 1).Byte(81, c.Wire).Byte(82, c.Wire);
        ASSERT_TRUE(unit.Decoder().ProcessIPProfile(12, w.Bytes));
        const TIPProfile* p = unit.GetIPProfile(12);
        EXPECT_EQ(p->Number, 12);
        EXPECT_EQ(p->AudioProfile, 3);
        EXPECT_EQ(p->Name, "Remote");
        EXPECT_EQ(p->ReceiveEnabled, 1);
        EXPECT_EQ(p->RxLatency, 80);
        EXPECT_EQ(p->TransmitEnabled, 1);
        EXPECT_EQ(p->TxRoutes[0].Enabled, 1);
        EXPECT_EQ(p->TxRoutes[0].Address, "10.9.8.7");
        EXPECT_EQ(p->TxRoutes[7].Enabled, 1);
        EXPECT_EQ(p->TxRoutes[7].Address, "10.0.0.8");
        EXPECT_EQ(p->UdpPort, 5004);
        EXPECT_EQ(p->PacketSize, 512);
        EXPECT_EQ(p->Qos, 4);
        EXPECT_EQ(p->MulticastTransmit, 1);
        EXPECT_EQ(p->MulticastReceiveAddress, "239.1.1.1");
        EXPECT_EQ(p->AutodetectHardware, 1);
        EXPECT_EQ(p->RemoteRxLegacy, c.Legacy) << c.Wire;
        EXPECT_EQ(p->RemoteRxThirdParty, c.ThirdParty) << c.Wire;
        EXPECT_EQ(p->RemoteTxLegacy, c.Legacy) << c.Wire;
        EXPECT_EQ(p->RemoteTxThirdParty, c.ThirdParty) << c.Wire;
        EXPECT_EQ(unit.IPProfileReplyIndex, 12);
    }
}

TEST_F(CodecDecode, NamePagesFillTheirRangeOnly)
{
    // Needed before the pages arrive, because page 6 fills entries from 250 on.
    unit.StoreFeatures("221", 1u << 3, 0, 0, 0); // large preset tables
    WireRecord page(TCassedoTallisar_Decoder::PresetNamesBytes);
    // Names take 21 bytes each. The loop tries more names than a page holds, and the size check
    // stops them at its end, since writing further would lengthen the record.
    for (int i = 0; i < 256; ++i)
        if (21 * i + 21 <= page.Bytes.size())
            page.Text(21 * i, "N" + QByteArray::number(i));
    // Pages count from 1 and hold 50 names, so page 6 starts at (6 - 1) * 50 = 250: N0 belongs to
    // entry 250 and N5 to entry 255.
    ASSERT_TRUE(unit.Decoder().ProcessIPProfileNames(6, page.Bytes));
    EXPECT_TRUE(unit.IPProfilesReloaded);
    EXPECT_TRUE(unit.GetIPProfile(249)->Name.isEmpty());
    EXPECT_EQ(unit.GetIPProfile(250)->Name, "N0");
    EXPECT_EQ(unit.GetIPProfile(255)->Name, "N5");
    // Page 2 covers entries 50 to 99. The empty names at 49 and 100 show that it does not spill
    // over on either side.
    ASSERT_TRUE(unit.Decoder().ProcessSpeedDialNames(2, page.Bytes));
    EXPECT_TRUE(unit.SpeedDialsReloaded);
    EXPECT_TRUE(unit.GetSpeedDial(49)->Name.isEmpty());
    EXPECT_EQ(unit.GetSpeedDial(50)->Name, "N0");
    EXPECT_EQ(unit.GetSpeedDial(99)->Name, "N49");
    EXPECT_TRUE(unit.GetSpeedDial(100)->Name.isEmpty());
    // The numbers just outside the pages 1 to 6.
    for (const int bad : {0, 7})
        EXPECT_FALSE(unit.Decoder().ProcessSpeedDialNames(bad, page.Bytes)) << bad;

    WireRecord audio(TCassedoTallisar_Decoder::AudioProfileNamesBytes);
    // The text for entry 24 has 22 characters, one more than its field of 21. The decoder must
    // stop at the field's width when it meets no zero byte, so the final 1 is cut off.
    audio.Text(0, "First").Text(21 * 24, "Last456789012345678901");
    ASSERT_TRUE(unit.Decoder().ProcessAudioProfileNames(audio.Bytes));
    EXPECT_EQ(unit.GetAudioProfile(0)->Name, "First");
    EXPECT_EQ(unit.GetAudioProfile(24)->Name, "Last45678901234567890"); // no NUL: all 21
}

TEST_F(CodecDecode, PortRangesPreferencesAndSipLineStates)
{
    WireRecord ports(CassedoTallisarRecords::PortRangesBytes);
    // Three pairs of words in the same order as the structure's members; 65535 shows that ports
    // are read as unsigned.
    ports.Word(0, 5004).Word(2, 5010).Word(4, 6000).Word(6, 6002).Word(8, 7000).Word(10, 65535);
    ASSERT_TRUE(unit.Decoder().ProcessPortRanges(ports.Bytes));
    TCassedoTallisar_Port_Ranges ranges;
    unit.GetPortRanges(ranges);
    EXPECT_EQ(ranges, (TCassedoTallisar_Port_Ranges {5004, 5010, 6000, 6002, 7000, 65535}));

    // Entries are eight bytes long, so entry 7 starts at 56. The two 0xEE bytes fill its last
    // places, and a field that read them by mistake would not match its expected value.
    WireRecord prefs(CassedoTallisarRecords::AlgorithmPreferencesBytes);
    prefs.Byte(56, 1).Byte(57, 14).Word(58, 384).Byte(60, 48).Byte(61, 2).Byte(62, 0xEE).Byte(63, 0xEE);
    ASSERT_TRUE(unit.Decoder().ProcessAlgorithmPreferences(prefs.Bytes));
    const TCassedoTallisar_Algorithm_Preference& p = unit.AlgorithmPreferences()[7];
    EXPECT_EQ(p.Used, 1);
    EXPECT_EQ(p.Algorithm, 14);
    EXPECT_EQ(p.BitRate, 384);
    EXPECT_EQ(p.SamplingValue, 48);
    EXPECT_EQ(p.ChannelMode, 2);
    // An entry whose bytes are zero stays zero, so entry 7 was not written to the front of the
    // table.
    EXPECT_EQ(unit.AlgorithmPreferences()[0].BitRate, 0);

    WireRecord sip(32);
    sip.Byte(0, 3).Byte(1, 0).Word(2, 0x0102).Byte(28, 4).Byte(29, 2).Word(30, 0xFFFF);
    ASSERT_TRUE(unit.Decoder().ProcessSipLineStates(5, sip.Bytes));
    EXPECT_EQ(unit.SipLineStates[0].CallState, 3);
    EXPECT_EQ(unit.SipLineStates[0].Value, 0x0102);
    EXPECT_EQ(unit.SipLineStates[7].CallState, 4);
    EXPECT_EQ(unit.SipLineStates[7].ErrorCode, 2);
    EXPECT_EQ(unit.SipLineStates[7].Value, 65535);
    EXPECT_TRUE(unit.IsSipCallStateSet());
}

// What the firmware planning reads of a codec unit: the versions and
// addresses of both interfaces, and the ISDN card's variant.
TEST_F(CodecDecode, TheFirmwarePlanningFindsBothInterfacesAndTheIsdnCardVariant)
{
    WireRecord w(CassedoTallisarRecords::McuConfigurationBytes);
    // The suffix in the version has to survive, so the revision is kept as text and not reduced to
    // a number. The second interface has its address at 293 and its own text at 323.
    w.Text(2, "3.10 b2").Address(24, 10, 2, 3, 4).Address(293, 172, 16, 0, 5).Text(323, "1.07");
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, w.Bytes));
    TCassedoTallisar_MCU_Configuration mcu;
    // Copies the held configuration into the caller's structure and returns whether it could.
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    EXPECT_EQ(mcu.UnitIPAddress, "10.2.3.4");
    EXPECT_EQ(mcu.UnitRevision, "3.10 b2");
    EXPECT_EQ(mcu.IPAddress2, "172.16.0.5");
    EXPECT_EQ(mcu.ReportedText, "1.07");

    // Byte 10 of slot 7's card table entry comes from byte 5 of its record.
    for (int variant : { 0, 1 }) {
        // Card entries are 20 bytes long, so slot 7 starts at 140: the bytes written are 141 and
        // 145.
        QByteArray status(200, '\0');
        status[7 * 20 + 1] = char(255);
        status[7 * 20 + 5] = char(variant);
        // Unlike the tests above, this one goes through the unit's handling of received frames and
        // not directly to the decoder. The second pass must replace variant 0 with 1 on the same
        // unit.
        Deliver(unit, Frame(2, status));
        EXPECT_EQ(unit.GetIsdnCardVariant(), variant);
    }
}

} // namespace
