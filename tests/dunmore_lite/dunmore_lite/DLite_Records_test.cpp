// The Dunmore Lite card and SIP records: where each field sits in its wire
// record, what a decode and a write make of it, and the unit's pending and
// last received copies with their edit flags.
#include "dunmore_lite/DLite.h"

#include "Unit_Test_Support.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

// A wire record of Size zero bytes with the given bytes laid in.
QByteArray Wire(int size, std::initializer_list<std::pair<int, const char*>> at)
{
    // The offsets given are byte positions in the record. A patch replaces as many bytes as it
    // brings, so the size stays as asked provided the patch ends inside the record.
    QByteArray bytes(size, '\0');
    for (const auto& [offset, hex] : at) {
        const QByteArray b = FromHex(hex);
        bytes.replace(offset, b.size(), b);
    }
    return bytes;
}

// Each alarm list has its one code in a different place (first, last and eighth), so lists that
// change places are noticed. The firmware and serial texts stay unset because a write does not
// carry them.
TDLite_MCU_Configuration SampleMcu()
{
    TDLite_MCU_Configuration c;
    c.IPAddress = "10.1.2.3";
    c.SubnetMask = "255.255.0.0";
    c.Gateway = "10.1.0.254";
    c.PreferredDns = "8.8.8.8";
    c.AlternateDns = "8.8.4.4";
    c.RelayAlarmCodes = { 1, 2, 3, 4, 5, 6, 7 };
    c.ControlFlag90 = true;
    c.ControlValue91 = 30;
    c.CriticalAlarmCodes[0] = 11;
    c.MajorAlarmCodes[19] = 12;
    c.MinorAlarmCodes[7] = 13;
    c.ControlFlag153 = true;
    c.ControlByte154 = 15;
    c.ControlWord155 = 10000;
    c.ControlByte157 = 0x57;
    // Traps 1, 3 and 5 become bits 0, 2 and 4: 1 + 4 + 16 = 21, which is the 0x15 expected at byte
    // 179.
    c.TrapEnabled = { true, false, true, false, true };
    c.TrapDestination = { "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5" };
    return c;
}

TDLite_IP_Configuration SampleIP()
{
    TDLite_IP_Configuration c;
    c.ReceiveEnabled = true;
    c.IPMode = 1;
    c.ReceiveLatency = 250;
    c.MasterClock = true;
    c.MulticastReceive = true;
    c.MulticastAddress = "239.1.2.3";
    c.QoS = 46;
    c.PacketSize = 1200;
    c.IPPort = 5004;
    for (int n = 0; n < 8; ++n) {
        c.Routes[size_t(n)].Enabled = n % 2 == 0;
        // Address and SIP entry differ from route to route (.1 to .8 and 3 to 10), so a route read
        // from its neighbour's place does not compare equal.
        c.Routes[size_t(n)].Address = "192.168.1." + QByteArray::number(n + 1);
        c.Routes[size_t(n)].SipEntry = n + 3;
    }
    // Four different bytes, so that a wrong byte order cannot go unnoticed.
    c.IPValue85 = 0x01020304;
    c.AutoDetectHardware = true;
    c.RemoteRxHardwareType = 1;
    c.RemoteTxHardwareType = 0;
    c.IPFlags92 = { true, false, false, true };
    c.RouteDirection = 2;
    c.LegacyMode = 1;
    c.ResequencerEnabled = true;
    c.LockedUnicast = true;
    c.UnicastLockAddress = "10.9.8.7";
    return c;
}

TDLite_Audio_Configuration SampleAudio()
{
    TDLite_Audio_Configuration c;
    c.CardType = 3;
    c.Algorithm = 2;
    c.BandwidthCode = 5;
    c.OutputSampleRate = 4;
    c.SilenceDetectLeft = true;
    c.ActivityRightOutput = true;
    c.LossOfReferenceAlarm = true;
    c.ReducedBandwidth = true;
    // The four thresholds are all different and include both ends, 0 and 14. They are stored as 14
    // minus the index, which makes them 14, 0, 11 and 5 on the wire.
    c.LeftInputThreshold = 0;
    c.RightInputThreshold = 14;
    c.LeftOutputThreshold = 3;
    c.RightOutputThreshold = 9;
    // 300 does not fit in one byte, so this sample can be written just for a unit with the long
    // silence time-out; other cases have to lower it first.
    c.SilenceTimeout = 300;
    c.Stereo = 1;
    c.Loopback = 1;
    c.IOImpedance = 2;
    c.SwitchoverEnabled = true;
    c.SwitchoverSeconds = 12;
    c.ReducedBandwidthMode = true;
    return c;
}

TDLite_Aux_Configuration SampleAux()
{
    TDLite_Aux_Configuration c;
    c.AuxDataEnabled = true;
    c.UserDataEnabled = true;
    c.BaudCode = 9;
    c.RemoteControlByNms = 1;
    c.RelayOutputs = 0x0A;
    c.OptoActiveLow = true;
    c.EmbeddedRemoteControl = true;
    return c;
}

// Shows that the writer and the reader agree with each other. It would still pass if both had a
// field in the same wrong place, which is why the next test checks fixed offsets.
TEST(DLiteRecords, EachRecordSurvivesAWriteAndARead)
{
    // What a write leaves out (the unit's own texts and read-only fields)
    // comes back as the unit would fill it: "?" texts, zeros.
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(TDLite_MCU_Record::Decode(TDLite_MCU_Record::Encode(SampleMcu()), mcu));
    TDLite_MCU_Configuration expectedMcu = SampleMcu();
    expectedMcu.FirmwareVersion = "?";
    expectedMcu.SerialNumber = "?";
    expectedMcu.ControlFlag90 = false; // written, never read
    EXPECT_EQ(mcu, expectedMcu);

    TDLite_IP_Configuration ip;
    ASSERT_TRUE(TDLite_IP_Record::Decode(TDLite_IP_Record::Encode(SampleIP()), ip));
    EXPECT_EQ(ip, SampleIP());

    TDLite_Audio_Configuration audio;
    // The flags stand for card type 6, switchover and the long silence time-out. The last two must
    // be on here: without them the sample's 12 seconds would be written as 5, and its 300 would be
    // refused.
    const TDLite_Audio_Write unit { false, true, true };
    ASSERT_TRUE(TDLite_Audio_Record::Decode(TDLite_Audio_Record::Encode(SampleAudio(), unit), audio));
    TDLite_Audio_Configuration expectedAudio = SampleAudio();
    expectedAudio.DspDate = "  /  /  "; // the unit's text, not written
    EXPECT_EQ(audio, expectedAudio);

    TDLite_Aux_Configuration aux;
    ASSERT_TRUE(TDLite_Aux_Record::Decode(TDLite_Aux_Record::Encode(SampleAux()), aux));
    EXPECT_EQ(aux, SampleAux());
}

// Compares short runs of written bytes with fixed hex, so that a field moved in both the writer
// and the reader is caught.
TEST(DLiteRecords, FieldsSitWhereTheUnitHasThem)
{
    struct Case {
        const char* Name;
        QByteArray Written;
        int Offset;
        const char* Expected;
    };
    TDLite_IP_Configuration multicast = SampleIP();
    multicast.MulticastTransmit = true;
    // Three routes are on in both records, and the records differ in the multicast flag alone. The
    // different bytes at 32 to 34 therefore come from the rule that multicast sends on route 1
    // only.
    multicast.Routes[0].Enabled = multicast.Routes[1].Enabled = multicast.Routes[2].Enabled = true;
    TDLite_IP_Configuration unicast = multicast;
    unicast.MulticastTransmit = false;
    // Some expected bytes worked out: value 91 is 30 * 12 = 360 = 0x0168, and port 5004 is 0x138c.
    // The audio thresholds 14, 0, 11 and 5 pack two to a byte as e0 and b5, the left one in the
    // high half. The 2c after them is the low byte of 300. True is not written alike everywhere:
    // many flags use ff, but the resequencer uses 01.
    const Case cases[] = {
        { "mcu: texts the unit owns", TDLite_MCU_Record::Encode(SampleMcu()), 0, "00 00 3f 000000000000000000 3f" },
        { "mcu: address, mask, gateway", TDLite_MCU_Record::Encode(SampleMcu()), 24, "0a010203 ffff0000 0a0100fe" },
        { "mcu: flag 90 written 1, value 91 times 12", TDLite_MCU_Record::Encode(SampleMcu()), 90, "01 0168" },
        { "mcu: flag 153 inverted, 154, 155, 157", TDLite_MCU_Record::Encode(SampleMcu()), 153, "00 0f 2710 57" },
        { "mcu: trap 1 and traps 1, 3, 5", TDLite_MCU_Record::Encode(SampleMcu()), 159, "0a000001" },
        { "mcu: trap bits", TDLite_MCU_Record::Encode(SampleMcu()), 179, "15" },
        { "mcu: dns", TDLite_MCU_Record::Encode(SampleMcu()), 200, "08080808 08080404" },
        { "ip: multicast sends route 1 alone", TDLite_IP_Record::Encode(multicast), 32, "ff 00 00 00" },
        { "ip: unicast sends its routes", TDLite_IP_Record::Encode(unicast), 32, "ff ff ff 00" },
        { "ip: card type and flags", TDLite_IP_Record::Encode(SampleIP()), 0, "09 00 ff 00" },
        { "ip: receive, latency, clock", TDLite_IP_Record::Encode(SampleIP()), 28, "ff 00fa ff" },
        { "ip: port, packet size, qos, group", TDLite_IP_Record::Encode(SampleIP()), 72, "138c 04b0 2e ef010203" },
        { "ip: resequencer written 1", TDLite_IP_Record::Encode(SampleIP()), 104, "01 02 00 01 01 ff 0a090807" },
        { "aux: card type and bits", TDLite_Aux_Record::Encode(SampleAux()), 12, "05 09 0e 0a" },
        { "audio: flags, thresholds as 14 - index", TDLite_Audio_Record::Encode(SampleAudio(), { false, false, true }),
            43, "95 e0 b5 2c" },
    };
    for (const Case& c : cases) {
        // The length of the expected text decides how many bytes are compared, so a row checks its
        // own run and nothing after it.
        const QByteArray expected = FromHex(c.Expected);
        EXPECT_EQ(Hex(c.Written.mid(c.Offset, expected.size())), Hex(expected)) << c.Name;
    }
}

// The read undoes the factor of twelve applied by the write: 0x0078 is 120 and gives 10, 0x0168 is
// 360 and gives 30.
TEST(DLiteRecords, ControlValue91IsReadAsTheWordOverTwelve)
{
    const std::pair<const char*, int> cases[] = { { "0078", 10 }, { "0168", 30 }, { "0000", 0 } };
    for (const auto& [word, value] : cases) {
        TDLite_MCU_Configuration c;
        ASSERT_TRUE(TDLite_MCU_Record::Decode(Wire(208, { { 91, word } }), c));
        EXPECT_EQ(c.ControlValue91, value) << word;
    }
}

// Texts end at the first zero byte, so the zeros around the patches cut them to length. Because
// flag 153 is stored inverted, a record of zeros reads it as true.
TEST(DLiteRecords, TheSystemControlRecordReadsTheUnitsTexts)
{
    TDLite_MCU_Configuration c;
    ASSERT_TRUE(TDLite_MCU_Record::Decode(Wire(208, { { 2, "31322e3334" }, { 12, "4d30303031" }, { 48, "fe" },
                                                         { 153, "00" }, { 158, "01" }, { 180, "30303a3131" } }),
        c));
    EXPECT_EQ(c.FirmwareVersion, "12.34");
    EXPECT_EQ(c.SerialNumber, "M0001");
    // The byte fe must be taken as a signed number; read as unsigned it would be 254.
    EXPECT_EQ(c.StatusByte48, -2); // signed
    EXPECT_TRUE(c.ControlFlag153); // a zero byte
    EXPECT_EQ(c.PanelLedFlags, 1);
    EXPECT_EQ(c.MacAddress, "00:11");
}

// The written audio record depends on the unit as well as on the settings: card type, switchover
// and the range of the time-out follow the flags passed in.
TEST(DLiteRecords, TheAudioRecordWritesTheUnitsCardTypeAndFeatures)
{
    struct Case {
        const char* Name;
        TDLite_Audio_Write Unit;
        int SilenceTimeout;
        const char* Type;        // byte 0
        const char* Switchover;  // bytes 52-53
        const char* Timeout;     // bytes 46 and 55
    };
    // All rows use the same sample, with switchover on and 12 seconds. A unit without the feature
    // gets 00 05 instead, and one with it gets 01 0c. The time-out is split over two distant
    // bytes: 300 = 0x012c puts 2c at byte 46 and 01 at byte 55, while 200 = 0xc8 leaves byte 55 at
    // zero.
    const Case cases[] = {
        { "plain unit", { false, false, false }, 200, "03", "00 05", "c8 00" },
        { "type 6 with switchover", { true, true, false }, 200, "06", "01 0c", "c8 00" },
        { "long silence time-out", { false, false, true }, 300, "03", "00 05", "2c 01" },
    };
    for (const Case& c : cases) {
        TDLite_Audio_Configuration audio = SampleAudio();
        audio.SilenceTimeout = c.SilenceTimeout;
        const QByteArray wire = TDLite_Audio_Record::Encode(audio, c.Unit);
        ASSERT_EQ(wire.size(), 56) << c.Name;
        EXPECT_EQ(Hex(wire.left(1)), Hex(FromHex(c.Type))) << c.Name;
        EXPECT_EQ(Hex(wire.mid(52, 2)), Hex(FromHex(c.Switchover))) << c.Name;
        EXPECT_EQ(Hex(wire.mid(46, 1) + wire.mid(55, 1)), Hex(FromHex(c.Timeout))) << c.Name;
    }
    TDLite_Audio_Configuration read;
    // The date is held as six digits, year first: 240531 is shown as 31/05/24.
    ASSERT_TRUE(TDLite_Audio_Record::Decode(Wire(56, { { 0, "04" }, { 22, "323430353331" } }), read));
    EXPECT_EQ(read.CardType, 4);
    EXPECT_EQ(read.DspDate, "31/05/24");
}

// There are more codes than list entries, so a code can come back changed after passing through
// the list.
TEST(DLiteRecords, BaudCodesAndTheListCorrespond)
{
    // code -> list index -> code
    const int cases[][3] = { { 0, 0, 0 }, { 1, 1, 2 }, { 4, 3, 4 }, { 7, 6, 7 }, { 8, 6, 7 }, { 10, 7, 9 },
        { 12, 8, 11 }, { 15, 9, 13 }, { 200, 6, 7 } };
    // Examples from the table: code 1 has no entry of its own, shares index 1 and returns as 2.
    // Code 200 is unknown and falls back to index 6, which is written as 7 and shown as 9600.
    for (const auto& c : cases) {
        EXPECT_EQ(DLiteBaud::IndexOfCode(c[0]), c[1]) << c[0];
        EXPECT_EQ(DLiteBaud::CodeOfIndex(DLiteBaud::IndexOfCode(c[0])), c[2]) << c[0];
    }
    EXPECT_STREQ(DLiteBaud::Rates[6], "9600");
}

TEST(DLiteRecords, AValueThatDoesNotFitRefusesTheWrite)
{
    TDLite_IP_Configuration ip = SampleIP();
    // The port has two bytes on the wire, so 65535 is the highest that fits. The write gives back
    // an empty record and names the field, and does not cut the number down.
    ip.IPPort = 70000;
    QByteArray error;
    EXPECT_TRUE(TDLite_IP_Record::Encode(ip, &error).isEmpty());
    EXPECT_TRUE(error.contains("IPPort")) << error.constData();

    TDLite_Audio_Configuration audio = SampleAudio();
    EXPECT_TRUE(TDLite_Audio_Record::Encode(audio, { false, false, false }, &error).isEmpty()); // 300 > 255
    EXPECT_TRUE(error.contains("SilenceTimeout")) << error.constData();
}

// Each block is one byte shorter than its record (208, 116, 56 and 16). The filler is 1 and not 0,
// so a field copied before the length check would alter the sample and fail the comparisons below.
TEST(DLiteRecords, AShortBlockDecodesNothing)
{
    TDLite_MCU_Configuration mcu = SampleMcu();
    TDLite_IP_Configuration ip = SampleIP();
    TDLite_Audio_Configuration audio = SampleAudio();
    TDLite_Aux_Configuration aux = SampleAux();
    EXPECT_FALSE(TDLite_MCU_Record::Decode(QByteArray(207, '\1'), mcu));
    EXPECT_FALSE(TDLite_IP_Record::Decode(QByteArray(115, '\1'), ip));
    EXPECT_FALSE(TDLite_Audio_Record::Decode(QByteArray(55, '\1'), audio));
    EXPECT_FALSE(TDLite_Aux_Record::Decode(QByteArray(15, '\1'), aux));
    EXPECT_EQ(mcu, SampleMcu());
    EXPECT_EQ(ip, SampleIP());
    EXPECT_EQ(audio, SampleAudio());
    EXPECT_EQ(aux, SampleAux());
}

// ---- SIP records ----------------------------------------------------------------------

TEST(DLiteSipRecords, WireFormsOfTheSipRecords)
{
    // Six ports of two bytes each, high byte first: 5070 = 0x13ce, 5133 = 0x140d, 4000 = 0x0fa0.
    TDLite_Port_Ranges ports { 5070, 5133, 4000, 4500, 5134, 5262 };
    EXPECT_EQ(Hex(TDLite_Port_Range_Record::Encode(ports)), Hex(FromHex("13ce 140d 0fa0 1194 140e 148e")));
    TDLite_Port_Ranges back;
    ASSERT_TRUE(TDLite_Port_Range_Record::Decode(TDLite_Port_Range_Record::Encode(ports), back));
    EXPECT_EQ(back, ports);
    // The first value too large for two bytes; the error must name this field among the six.
    ports.FecTo = 65536;
    QByteArray error;
    EXPECT_TRUE(TDLite_Port_Range_Record::Encode(ports, &error).isEmpty());
    EXPECT_TRUE(error.contains("FecTo"));

    TDLite_SIP_Line_States lines;
    // Eight lines of four bytes each, so offset 28 is the last line. A line is two single bytes
    // and a 16-bit number: 03 00 0010 reads as 3, 0, 16.
    ASSERT_TRUE(TDLite_SIP_Line_State_Record::Decode(Wire(32, { { 0, "03000010" }, { 28, "03130000" } }), lines));
    EXPECT_EQ(lines[0], (TDLite_SIP_Line_State { 3, 0, 16 }));
    EXPECT_EQ(lines[7], (TDLite_SIP_Line_State { 3, 19, 0 }));

    TDLite_Algorithm_Preferences prefs {};
    // An entry takes eight bytes, so entry 1 starts at offset 8. Its fields fill six of them, and
    // the last two are written as zero.
    prefs[1] = { 1, 4, 0x0102, 5, 6 };
    const QByteArray wire = TDLite_Algorithm_Preference_Record::Encode(prefs);
    EXPECT_EQ(Hex(wire.mid(8, 8)), Hex(FromHex("01 04 0102 05 06 0000")));
    TDLite_Algorithm_Preferences read;
    ASSERT_TRUE(TDLite_Algorithm_Preference_Record::Decode(wire, read));
    EXPECT_EQ(read, prefs);
}

TEST(DLiteSipRecords, TheServerRecordCutsItsTextsToFitWithTheirNul)
{
    // Both texts are longer than their fields. The record is 1 flag byte, 64 bytes of address and
    // 44 of password, 109 in all. The last byte of each field is kept for the NUL, so 63 and 43
    // characters survive.
    TDLite_SIP_Server_Address_Configuration server { true, QByteArray(70, 'a'), QByteArray(50, 'p') };
    const QByteArray wire = TDLite_SIP_Server_Record::Encode(server);
    ASSERT_EQ(wire.size(), 109);
    EXPECT_EQ(quint8(wire[0]), 0xFF);
    EXPECT_EQ(wire[64], '\0');
    EXPECT_EQ(wire[108], '\0');
    TDLite_SIP_Server_Address_Configuration back;
    ASSERT_TRUE(TDLite_SIP_Server_Record::Decode(wire, back));
    EXPECT_EQ(back.ServerAddress, QByteArray(63, 'a'));
    EXPECT_EQ(back.ServerPassword, QByteArray(43, 'p'));
}

// A write followed by a read would not work as a check here: index 0x105 goes out as 05 01 00 00,
// and the decoder would take that for 0x05010000. The bytes are compared directly instead.
TEST(DLiteSipRecords, TheLocalUsersIndexGoesBackInHostOrder)
{
    // The unit sends the index high byte first and reads its copy back low
    // byte first.
    TDLite_Local_SIP_User_Record user;
    ASSERT_TRUE(TDLite_Local_SIP_User_Record::Decode(
        Wire(92, { { 0, "00000105" }, { 4, "7369703a61" }, { 68, "736563726574" } }), user));
    EXPECT_EQ(user.Index, 0x105u);
    EXPECT_EQ(user.SipUri, "sip:a");
    EXPECT_EQ(user.Password, "secret");
    const QByteArray back = TDLite_Local_SIP_User_Record::Encode(user);
    EXPECT_EQ(Hex(back.left(4)), Hex(FromHex("05010000")));
    // Apart from the index, the 88 remaining bytes must return exactly as they came, including the
    // zeros after both texts.
    EXPECT_EQ(back.mid(4), Wire(92, { { 4, "7369703a61" }, { 68, "736563726574" } }).mid(4));
}

// ---- The unit's records -------------------------------------------------------------------

class DLiteUnitRecords : public ::testing::Test {
protected:
    // Hands the unit one valid record for each card in its own slot: 9 system control, 8 IP, 1
    // audio, 6 aux. An ASSERT that fails here ends this helper but not the test that called it.
    void ReceiveAll()
    {
        ASSERT_TRUE(unit.DecodeMcuRecord(9, TDLite_MCU_Record::Encode(SampleMcu())));
        ASSERT_TRUE(unit.DecodeIPRecord(8, TDLite_IP_Record::Encode(SampleIP())));
        ASSERT_TRUE(unit.DecodeAudioRecord(1, TDLite_Audio_Record::Encode(SampleAudio(), { false, false, true })));
        ASSERT_TRUE(unit.DecodeAuxRecord(6, TDLite_Aux_Record::Encode(SampleAux())));
    }
    // Declared before the unit so that the sinks exist for the whole of the unit's life, its
    // destruction included.
    ScopedUnitSinks sinks;
    TCapturing<TDLite> unit;
};

// The blocks are valid and would decode in their own slots, so the slot number is the reason for
// the refusal. A refused record must not mark the slot as occupied either.
TEST_F(DLiteUnitRecords, ARecordForAnotherSlotIsIgnored)
{
    EXPECT_FALSE(unit.DecodeAudioRecord(2, TDLite_Audio_Record::Encode(SampleAudio(), { false, false, true })));
    EXPECT_FALSE(unit.DecodeAuxRecord(5, TDLite_Aux_Record::Encode(SampleAux())));
    EXPECT_FALSE(unit.DecodeIPRecord(1, TDLite_IP_Record::Encode(SampleIP())));
    TDLite_Audio_Configuration audio;
    EXPECT_FALSE(unit.GetAudioConfiguration(audio));
    EXPECT_FALSE(unit.IsSlotOccupied(2));
    EXPECT_FALSE(unit.IsSlotOccupied(5));
}

TEST_F(DLiteUnitRecords, ReceivedRecordsAreHeldPendingAndAsReceived)
{
    ReceiveAll();
    for (int slot : { 1, 6, 8, 9 })
        EXPECT_TRUE(unit.IsSlotOccupied(slot)) << slot;
    TDLite_IP_Configuration ip;
    ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
    EXPECT_EQ(ip, SampleIP());
    // The sample has receiving on and some routes on, so taking in the record sets both activity
    // flags.
    EXPECT_TRUE(unit.ReceiveActiveSent);
    EXPECT_TRUE(unit.TransmitActiveSent);
    EXPECT_EQ(unit.IPTransportCard_IPAddress(), "10.1.2.3");
    EXPECT_FALSE(unit.StreamEnablesChanged(ip));
    // Compares with what the unit reported; a change to one route, even the sixth, is enough to
    // count.
    ip.Routes[5].Enabled = !ip.Routes[5].Enabled;
    EXPECT_TRUE(unit.StreamEnablesChanged(ip));

    // An edit changes the pending record and sets its flag; the received one stays.
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    mcu.MinorAlarmCodes[0] = 99;
    // Leading zeros are dropped and the parts are read as decimal: 010 becomes 10 and not the
    // octal 8.
    mcu.IPAddress = "010.001.002.009";
    ASSERT_TRUE(unit.SetMcuConfiguration(mcu));
    EXPECT_TRUE(unit.McuEdited);
    EXPECT_TRUE(unit.Modified());
    EXPECT_EQ(unit.McuConfiguration()->MinorAlarmCodes[0], 99);
    EXPECT_EQ(unit.McuConfiguration()->IPAddress, "10.1.2.9");
    ASSERT_NE(unit.ReceivedMcuConfiguration(), nullptr);
    TDLite_MCU_Configuration received;
    // The sample is sent through a write and a read before comparing, because the received copy
    // went the same way: its unit texts are "?" and flag 90 is false.
    ASSERT_TRUE(TDLite_MCU_Record::Decode(TDLite_MCU_Record::Encode(SampleMcu()), received));
    EXPECT_EQ(*unit.ReceivedMcuConfiguration(), received);

    // A reply while the record is edited replaces only the received copy;
    // once the edit is gone, a reply replaces both.
    TDLite_MCU_Configuration newer = SampleMcu();
    newer.MinorAlarmCodes[0] = 7;
    // The reply is accepted although an edit is pending. It must not overwrite the operator's 99,
    // but it must refresh the received copy.
    ASSERT_TRUE(unit.DecodeMcuRecord(9, TDLite_MCU_Record::Encode(newer)));
    EXPECT_EQ(unit.McuConfiguration()->MinorAlarmCodes[0], 99);
    EXPECT_EQ(unit.ReceivedMcuConfiguration()->MinorAlarmCodes[0], 7);
    unit.McuEdited = false;
    ASSERT_TRUE(unit.DecodeMcuRecord(9, TDLite_MCU_Record::Encode(SampleMcu())));
    // The sample sets minor code 7 and leaves the first at zero, so 0 shows that both the 99 and
    // the earlier reply's 7 are gone.
    EXPECT_EQ(unit.McuConfiguration()->MinorAlarmCodes[0], 0);
}

TEST_F(DLiteUnitRecords, AudioTypeComesBackAsTheUnitWantsIt)
{
    // The type written depends on the type received: 6 is returned as 6, while 4 and 1 are both
    // written as 3.
    const std::pair<const char*, const char*> cases[] = { { "04", "03" }, { "06", "06" }, { "01", "03" } };
    for (const auto& [received, written] : cases) {
        ASSERT_TRUE(unit.DecodeAudioRecord(1, Wire(56, { { 0, received } })));
        EXPECT_EQ(Hex(unit.BuildAudioRecord().left(1)), Hex(FromHex(written))) << received;
    }
}

// While the window is being filled its controls can report changes that no operator made. The
// loading state keeps those from becoming edits.
TEST_F(DLiteUnitRecords, EditsAreRefusedWhileTheWindowIsFilledOrBeforeAReply)
{
    TDLite_Aux_Configuration aux = SampleAux();
    EXPECT_FALSE(unit.SetAuxConfiguration(aux)); // no record yet
    EXPECT_FALSE(unit.AuxEdited);
    ReceiveAll();
    aux.BaudCode = 3;
    unit.SetConfiguration_Loading(true);
    // Flag is a reference to the unit's own field, so both loops see its current value; a plain
    // bool would keep the value from when the table was built. The edits are lambdas for the same
    // reason: they run in the loops, once while loading and once after.
    const struct {
        const char* Name;
        std::function<bool()> Edit;
        const bool& Flag;
    } edits[] = {
        { "mcu", [&] { return unit.SetMcuConfiguration(SampleMcu()); }, unit.McuEdited },
        { "ip", [&] { return unit.SetIPCardConfiguration(SampleIP()); }, unit.IPEdited },
        { "audio", [&] { return unit.SetAudioConfiguration(SampleAudio()); }, unit.AudioEdited },
        { "aux", [&] { return unit.SetAuxConfiguration(aux); }, unit.AuxEdited },
        { "address book", [&] { return unit.SetAddressBookEntry(3, { 3, "sip:x@y" }); }, unit.AddressBookEdited },
        { "local user", [&] { return unit.SetLocalSipUser({}); }, unit.LocalSipUserEdited },
        { "server", [&] { return unit.SetSipServer({}); }, unit.SipServerEdited },
        { "ports", [&] { return unit.SetPortRanges({}); }, unit.PortRangesEdited },
    };
    for (const auto& e : edits) {
        EXPECT_FALSE(e.Edit()) << e.Name;
        EXPECT_FALSE(e.Flag) << e.Name;
    }
    // The refused edit carried 3, so the pending record must still have the 9 that was received.
    EXPECT_EQ(unit.AuxConfiguration()->BaudCode, 9);
    EXPECT_FALSE(unit.Modified());
    unit.SetConfiguration_Loading(false);
    // Setting the flag does not depend on a difference: the IP edit equals the received record and
    // still counts as an edit. The address book, local user, server and port edits are accepted
    // although ReceiveAll delivers none of those records, whereas the aux edit was refused before
    // its record came.
    for (const auto& e : edits) {
        EXPECT_TRUE(e.Edit()) << e.Name;
        EXPECT_TRUE(e.Flag) << e.Name;
    }
    EXPECT_EQ(unit.AuxConfiguration()->BaudCode, 3);
    EXPECT_TRUE(unit.AddressBook[3].Changed);
    // Loading is over and entry 3 was accepted, so it is the index that is refused here.
    EXPECT_FALSE(unit.SetAddressBookEntry(253, {}));
}

} // namespace
