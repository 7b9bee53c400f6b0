// The three configuration records a codec unit is written with (MCU, IP
// card, codec), byte for byte, their type 5 datagrams, and what is refused.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "Unit_Test_Support.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using Send = TCassedoTallisar_Send;

// Picks the builder that Build calls and, in the field table, the size expected of the result: 403
// bytes for Mcu, 112 for IPCard, 1114 for Codec.
enum class Which { Mcu, IPCard, Codec };

// The three held records a case starts from and edits.
struct Records {
    TCassedoTallisar_MCU_Configuration Mcu;
    TCassedoTallisar_IP_Card_Configuration IPCard;
    TCassedoTallisar_CODEC_Configuration Codec;
};

// gtest makes a new fixture for each test, so stored records, features and captured datagrams
// never pass from one test to the next. Within a test they do carry over, which is why the case
// loops reset what they depend on.
class CodecUploads : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // Fills all three records on every call, even when a case builds one. Build reads what the
    // unit holds, so an edit made to a Records after this call has no effect until it is stored
    // again.
    void Store(const Records& r)
    {
        unit.StoreReceivedMcuConfiguration(r.Mcu);
        unit.StoreReceivedIPCardConfiguration(r.IPCard);
        unit.StoreReceivedCodecConfiguration(r.Codec);
    }
    // Returns the builder's own answer, false when the record is refused, and leaves the bytes in
    // record. The IP card and codec builders take a slot, and the slot constants are passed here.
    bool Build(Which which, QByteArray& record)
    {
        switch (which) {
        case Which::Mcu:
            return unit.Messages().BuildMcuRecord(record);
        case Which::IPCard:
            return unit.Messages().BuildIPCardRecord(TCassedoTallisar::IPCardSlot, record);
        case Which::Codec:
            return unit.Messages().BuildCodecRecord(TCassedoTallisar::CodecSlot, record);
        }
        // Reached only by a value outside the enumerators, since each case above returns.
        return false;
    }

    // Declared before unit, so it is constructed first and destroyed last, and is in place for the
    // unit's whole life.
    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
};

// Each case edits a default Records, builds one record and compares only the bytes from Offset on,
// as many as Expected holds. Numbers wider than a byte are expected high byte first. The offsets
// of neighbouring cases fit together, so a field that changes width shifts the cases after it.
TEST_F(CodecUploads, EachFieldGoesToItsPlaceInItsRecord)
{
    struct Case {
        const char* Name;
        Which Record;
        // Gets the unit as well as the records, because some bytes depend on features stored in
        // the unit and not on any configuration field.
        std::function<void(Records&, TCodec&)> Edit;
        int Offset;           // in the record
        const char* Expected; // the bytes from there
    };
    const Case cases[] = {
        // MCU record: the two fixed blocks where the reply has its revision texts.
        { "fixed blocks", Which::Mcu, [](Records&, TCodec&) {}, 0, "00 00 3f 000000000000000000 3f 000000000000000000" },
        { "unit address", Which::Mcu, [](Records& r, TCodec&) { r.Mcu.UnitIPAddress = "10.1.2.3"; }, 24,
            "0a 01 02 03" },
        { "subnet and gateway", Which::Mcu,
            [](Records& r, TCodec&) {
                r.Mcu.SubnetMask = "255.255.0.0";
                r.Mcu.Gateway = "10.1.0.254";
            },
            28, "ff ff 00 00 0a 01 00 fe" },
        { "pass-through bytes", Which::Mcu,
            [](Records& r, TCodec&) { r.Mcu.PassThroughBytes = { 1, 2, 3, 4, 5, 6, 7 }; }, 36,
            "01 02 03 04 05 06 07 00" },
        { "flag A and count 5", Which::Mcu,
            [](Records& r, TCodec&) {
                // Any non-zero flag goes out as 1, so 9 gives 01. The count is sent times 12 as a
                // 16-bit number: 5 * 12 = 60 = 00 3c, and in the next case 22 * 12 = 264 = 01 08.
                r.Mcu.PassThroughFlagA = 9;
                r.Mcu.PassThroughCount = 5;
            },
            90, "01 00 3c" },
        { "count 22", Which::Mcu, [](Records& r, TCodec&) { r.Mcu.PassThroughCount = 22; }, 91, "01 08" },
        { "alarm code lists", Which::Mcu,
            [](Records& r, TCodec&) {
                // The three lists of 20 codes lie end to end: critical at 93-112, major at
                // 113-132, minor at 133-152. The two bytes read at 112 are therefore the last
                // critical code and the first major one, which pins the border between the lists.
                r.Mcu.CriticalAlarmCodes[19] = 0xC1;
                r.Mcu.MajorAlarmCodes[0] = 0xA2;
                r.Mcu.MinorAlarmCodes[19] = 0x83;
            },
            112, "c1 a2" },
        { "minor alarm codes end", Which::Mcu, [](Records& r, TCodec&) { r.Mcu.MinorAlarmCodes[19] = 0x83; }, 152,
            "83" },
        { "flag B set goes as 0", Which::Mcu, [](Records& r, TCodec&) { r.Mcu.PassThroughFlagB = 1; }, 153, "00" },
        { "flag B clear goes as 1", Which::Mcu, [](Records&, TCodec&) {}, 153, "01" },
        { "byte A, word, byte B", Which::Mcu,
            [](Records& r, TCodec&) {
                r.Mcu.PassThroughByteA = 0x11;
                r.Mcu.PassThroughWord = 0x2233;
                r.Mcu.PassThroughByteB = 0x44;
            },
            154, "11 22 33 44" },
        { "modes and choices", Which::Mcu,
            [](Records& r, TCodec&) {
                // The eight values are all different, so two swapped fields would show. The zeros
                // at 162, 163 and 166 belong to none of the fields set here, and the last byte is
                // 24 = 0x18.
                r.Mcu.PrimaryMode = 2;
                r.Mcu.BackupMode = 3;
                r.Mcu.PrimarySelection = 4;
                r.Mcu.BackupSelection = 5;
                r.Mcu.X21AudioProfile = 6;
                r.Mcu.IPProfileChoice = 7;
                r.Mcu.SpeedDialChoice = 8;
                r.Mcu.AudioProfile = 24;
            },
            160, "02 03 00 00 04 05 00 06 07 08 18" },
        { "flag C", Which::Mcu, [](Records& r, TCodec&) { r.Mcu.PassThroughFlagC = 0x80; }, 193, "01" },
        { "trap destinations and their bits", Which::Mcu,
            [](Records& r, TCodec&) {
                // Five addresses of four bytes fill 234-253, and an address left unset goes as
                // four zeros. The enable flags follow packed in one byte at 254: entries 0, 2 and
                // 4 give 1 + 4 + 16 = 0x15.
                r.Mcu.TrapDestinations[0] = "1.2.3.4";
                r.Mcu.TrapDestinations[4] = "5.6.7.8";
                r.Mcu.TrapEnabled = { 1, 0, 1, 0, 1 };
            },
            234, "01020304 00000000 00000000 00000000 05060708 15" },
        { "dns", Which::Mcu,
            [](Records& r, TCodec&) {
                r.Mcu.PreferredDNS = "8.8.8.8";
                r.Mcu.AlternateDNS = "8.8.4.4";
            },
            255, "08080808 08080404" },
        { "ntp", Which::Mcu,
            [](Records& r, TCodec&) {
                // The switch is reduced to 0 or 1, so 4 goes as 01. The offset is one signed byte,
                // where -5 is fb, and the sync time takes four bytes: 3600 = 00000e10.
                r.Mcu.NtpEnabled = 4;
                r.Mcu.NtpGmtOffset = -5;
                r.Mcu.NtpPrimaryAddress = "192.168.1.1";
                r.Mcu.NtpSecondaryAddress = "192.168.1.2";
                r.Mcu.NtpSyncTime = 3600;
            },
            275, "01 fb c0a80101 c0a80102 00000e10" },
        { "port speed and second interface", Which::Mcu,
            [](Records& r, TCodec&) {
                r.Mcu.PortFallback = 2;
                r.Mcu.PortControl = 1;
                // 255 is the largest setting that fits its byte; 256 is among the refused values
                // further down.
                r.Mcu.PortSetting = 255;
                r.Mcu.IPAddress2 = "172.16.0.9";
                r.Mcu.SubnetMask2 = "255.255.255.0";
                r.Mcu.Gateway2 = "172.16.0.1";
            },
            290, "02 01 ff ac100009 ffffff00 ac100001" },
        { "communities cut to 31 characters", Which::Mcu,
            [](Records& r, TCodec&) {
                // Each community has a 32-byte field, ended by a zero even when the text is cut.
                // The read field spans 334-365, so offset 363 shows its last two characters, the
                // terminator at 365, and then the write community starting at 366.
                r.Mcu.SnmpReadCommunity = QByteArray(40, 'r');
                r.Mcu.SnmpWriteCommunity = "w";
            },
            363, "72 72 00 77 00" },
        { "switches go as FF", Which::Mcu,
            [](Records& r, TCodec&) {
                // The switches go as FF for any non-zero value, unlike the flags above, which go
                // as 01.
                r.Mcu.SuppressPsu2Alarms = 1;
                r.Mcu.AuthenticationRequired = 2;
                r.Mcu.SwitchoverEnabled = 0;
                // The seconds are not refused when they exceed a byte; the low byte is sent: 300 =
                // 0x12c goes as 2c.
                r.Mcu.SwitchoverSeconds = 300;
                r.Mcu.SuppressFanAlarms = 3;
            },
            398, "ff ff 00 2c ff" },
        // IP card record: SIP, FEC and clock only.
        { "ip card header", Which::IPCard, [](Records&, TCodec&) {}, 0, "09 00" },
        { "clock master", Which::IPCard, [](Records& r, TCodec&) { r.IPCard.MasterRxMode = 3; }, 31, "01" },
        { "sip settings", Which::IPCard,
            [](Records& r, TCodec&) {
                // The block fills 88-111, the end of the 112-byte record. Byte 98, between the
                // route direction and the option flag, stays 0. The port is 5004 = 138c, and the
                // re-registration time takes two bytes here, 0e10.
                r.IPCard.SipDestinations = { 1, 2, 3, 4, 5, 6, 7, 8 };
                r.IPCard.SipModeByte = 0x21;
                r.IPCard.RouteDirection = 2;
                r.IPCard.SipOptionFlag = 0x31;
                r.IPCard.SipQos = 46;
                r.IPCard.SipPacketSize = 0x1234;
                r.IPCard.SipLatency = 250;
                r.IPCard.SipIPPort = 5004;
                r.IPCard.ResequencerEnabled = 1;
                r.IPCard.FecEnabled = 1;
                r.IPCard.FecStandardMode = 1;
                r.IPCard.SipReregTime = 3600;
            },
            88, "0102030405060708 21 02 00 31 2e 1234 00fa 138c 01 01 01 0e10" },
        // Codec record.
        { "codec header", Which::Codec, [](Records&, TCodec&) {}, 0, "03" },
        { "fixed 01 00", Which::Codec, [](Records&, TCodec&) {}, 37, "01 00" },
        { "fixed 1 and 10", Which::Codec, [](Records&, TCodec&) {}, 687, "01" },
        { "fixed 10", Which::Codec, [](Records&, TCodec&) {}, 1035, "0a" },
        { "audio input/output, one impedance", Which::Codec,
            [](Records& r, TCodec&) {
                // Without the separate impedances feature the byte is input select + impedance * 4
                // + digital output * 16, here 1 + 8 + 16 = 0x19.
                r.Codec.InputSelect = 1;
                r.Codec.IOImpedance = 2;
                r.Codec.InputImpedance = 3; // not read without separate impedances
                r.Codec.DigitalOutputFso = 1;
            },
            35, "19" },
        { "audio input/output, separate impedances", Which::Codec,
            [](Records& r, TCodec& u) {
                // Bit 28 of the first feature word switches the unit to separate impedances, which
                // changes how byte 35 is packed.
                u.StoreFeatures("D10", 1u << 28, 0, 0, 0);
                r.Codec.InputSelect = 1;
                // Being unlinked sets a bit of its own, so the sense is inverted. With the two
                // impedances at 1 it fills bits 1 to 3, and input select adds bit 0: 0x0f.
                r.Codec.LinkInputOutput = 0;
                r.Codec.OutputImpedance = 1;
                r.Codec.InputImpedance = 1;
                r.Codec.IOImpedance = 3; // not read with separate impedances
            },
            35, "0f" },
        { "linked impedances", Which::Codec,
            [](Records& r, TCodec& u) {
                u.StoreFeatures("D10", 1u << 28, 0, 0, 0);
                // Linking clears that bit, so only the digital output remains: 2 * 16 = 0x20.
                r.Codec.LinkInputOutput = 1;
                r.Codec.DigitalOutputFso = 2;
            },
            35, "20" },
        { "audio activity and its levels", Which::Codec,
            [](Records& r, TCodec&) {
                // The four activity flags go in the high half of byte 51: 1,0,0,1 gives 90. The
                // levels follow two to a byte, so 1,2,15,0 gives 12 f0 and 15 is the largest that
                // fits.
                r.Codec.AudioActivity = { 1, 0, 0, 1 };
                r.Codec.AudioActivityLevels = { 1, 2, 15, 0 };
                // Only the low byte is sent, so 0x1FF goes as ff.
                r.Codec.OutputActivityTimeout = 0x1FF;
            },
            51, "90 12 f0 ff" },
        { "redial attempts", Which::Codec, [](Records& r, TCodec&) { r.Codec.RedialAttempts = 0x0102; }, 70,
            "01 02" },
        { "first isdn number", Which::Codec, [](Records& r, TCodec&) { r.Codec.IsdnNumbers[0] = "0123"; }, 72,
            "30 31 32 33 00" },
        { "last isdn number cut", Which::Codec,
            [](Records& r, TCodec&) { r.Codec.IsdnNumbers[7] = QByteArray(40, '9'); }, 326, "39 00" },
        { "spids", Which::Codec,
            [](Records& r, TCodec&) {
                // The eight numbers take 32 bytes each from 72, which puts the last terminator at
                // 327 and the first SPID at 328. SPIDs use the same spacing: the eighth starts at
                // 328 + 7 * 32 = 552.
                r.Codec.IsdnSpids[0] = "7";
                r.Codec.IsdnSpids[7] = "8";
            },
            327, "00 37" },
        { "last spid", Which::Codec, [](Records& r, TCodec&) { r.Codec.IsdnSpids[7] = "8"; }, 552, "38 00" },
        { "isdn block", Which::Codec,
            [](Records& r, TCodec&) {
                // MonoLR, diagnostics and CallingOn take two bytes each and the dial timeout four,
                // with zero bytes between some of them. The block ends at 684, just before the log
                // switch, which is sent inverted.
                r.Codec.FixedIsdn = 1;
                r.Codec.MonoLR = 2;
                r.Codec.DialTimeout = 0x01020304;
                r.Codec.IsdnDiagnosticsEnabled = 1;
                r.Codec.CallingOn = 5;
            },
            664, "01 0000000000 0002 000000 01020304 0000 0001 0005" },
        { "logs on go as 00 00", Which::Codec, [](Records& r, TCodec&) { r.Codec.LogsEnabled = 1; }, 685, "00 00" },
        { "logs off go as 00 01", Which::Codec, [](Records& r, TCodec&) { r.Codec.LogsEnabled = 0; }, 685,
            "00 01" },
        { "aux and country", Which::Codec,
            [](Records& r, TCodec&) {
                // The run also crosses two bytes owned by other cases: the fixed 0a at 1035 and
                // the loopback at 1036, which is 00 here.
                r.Codec.SpeedDialRedial = 1;
                r.Codec.AuxControl = 0x21;
                r.Codec.AuxChannelControl = 0x22;
                r.Codec.IsdnCountry = 7;
            },
            1030, "0001 0000 21 0a 00 22 00000007" },
        { "local loop on an ISDN unit", Which::Codec,
            [](Records& r, TCodec&) {
                // A local loop is coded by the unit's primary mode, which lives in the MCU record:
                // mode 3 gives 04 and mode 2 gives 01. The codec record thus depends on the MCU
                // record stored with it.
                r.Mcu.PrimaryMode = 3;
                r.Codec.AudioLoopback = 1;
            },
            1036, "04" },
        { "local loop on an IP unit", Which::Codec,
            [](Records& r, TCodec&) {
                r.Mcu.PrimaryMode = 2;
                r.Codec.AudioLoopback = 1;
            },
            1036, "01" },
        { "remote loop", Which::Codec, [](Records& r, TCodec&) { r.Codec.AudioLoopback = 2; }, 1036, "02" },
        { "no loop", Which::Codec, [](Records& r, TCodec&) { r.Codec.AudioLoopback = 7; }, 1036, "00" },
        { "panic number and tei drop", Which::Codec,
            [](Records& r, TCodec&) {
                r.Codec.PanicDialNumber = 4;
                r.Codec.Layer1TeiDrop = 1;
                r.Codec.IsdnNetwork = 0x0A0B0C0D;
            },
            1046, "04 00000000 0001 00 0a0b0c0d" },
        { "relays before the version text", Which::Codec,
            [](Records& r, TCodec&) {
                // Both relay bytes, at 1053 and 1069, go as zero until StoreFeatures has supplied
                // a version text. In the next case all the feature words are 0, so the text alone
                // is enough.
                r.Codec.RelayControl = 7;
                r.Codec.RelayOutputs = 9;
            },
            1053, "00 00000000 00000000 0000 0000 00 0000 00" },
        { "relays once the version text is known", Which::Codec,
            [](Records& r, TCodec& u) {
                u.StoreFeatures("D10", 0, 0, 0, 0);
                r.Codec.RelayControl = 7;
                r.Codec.RelayOutputs = 9;
            },
            1053, "07 00000000 00000000 0000 0000 00 0000 09" },
        { "backup clock, imux, panic dial", Which::Codec,
            [](Records& r, TCodec&) {
                // Goes as a two-byte 0 or 1, so 255 becomes 0001, while Imux next to it is sent as
                // its own value.
                r.Codec.BackupClockMaster = 255;
                r.Codec.CodecSettings.Imux = 5;
                r.Codec.CodecSettings.Algorithm = 9; // the audio coding is not sent
                r.Codec.PanicDialEnabled = 1;
            },
            1062, "0001 0005 01" },
        { "network times and input alarms", Which::Codec,
            [](Records& r, TCodec&) {
                r.Codec.NetworkFailTime = 30;
                r.Codec.NetworkRestoreTime = 255;
                // Cut to its low byte like the activity timeout: 0x105 goes as 05.
                r.Codec.InputSilenceTimeout = 0x105;
                r.Codec.DigitalInputLossAlarm = 1;
                r.Codec.DataOverVoice = 2;
            },
            1079, "1e ff 00 00 05 01 02" },
        { "clip levels 0", Which::Codec, [](Records&, TCodec&) {}, 1086, "01 cf 01 ff" },
        { "clip levels 48", Which::Codec,
            [](Records& r, TCodec&) {
                // The two levels run in opposite directions. From 0 to 48 the input value rises
                // from 1cf (463) to 1ff (511), a step of 48, while the output value falls from 1ff
                // to 1cf.
                r.Codec.InputClipLevel = 48;
                r.Codec.OutputClipLevel = 48;
            },
            1086, "01 ff 01 cf" },
        { "panic dial table", Which::Codec,
            [](Records& r, TCodec&) {
                // Three tables of eight single bytes, interface, entry and master/slave, fill
                // 1090-1113 and close the 1114-byte record.
                r.Codec.PanicDialInterface = { 1, 2, 0, 0, 0, 0, 0, 2 };
                r.Codec.PanicDialEntry = { 3, 0, 0, 0, 0, 0, 0, 4 };
                r.Codec.PanicDialMasterSlave = { 1, 0, 0, 0, 0, 0, 0, 1 };
            },
            1090, "0102000000000002 0300000000000004 0100000000000001" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The unit is shared by all the cases, so features stored by one would otherwise change
        // byte 35 or the relay bytes of the next.
        unit.ClearFeatures();
        Records r;
        // Must come before Store, which hands the edited records to the unit.
        c.Edit(r, unit);
        Store(r);
        QByteArray record;
        ASSERT_TRUE(Build(c.Record, record));
        // A wrong size stops the test here, before an offset is read from a record with another
        // layout.
        const int expectedSize = c.Record == Which::Mcu ? 403 : c.Record == Which::IPCard ? 112 : 1114;
        ASSERT_EQ(record.size(), expectedSize);
        const QByteArray expected = FromHex(c.Expected);
        EXPECT_EQ(Hex(record.mid(c.Offset, expected.size())), Hex(expected));
    }
}

// What the unit reports (revisions, serials, MAC addresses, states, the
// stream settings of the IP card) never goes back: a record full of it
// builds the same bytes as an empty one.
TEST_F(CodecUploads, ReportedFieldsAndStreamSettingsStayZero)
{
    Records reported;
    TCassedoTallisar_MCU_Configuration& m = reported.Mcu;
    m.MACAddress = "00:11:22:33:44:55";
    m.SerialNumber = "SN123456";
    m.UnitRevision = "3.21";
    m.DspRevision = "1.00";
    m.ReportedByteA = 0x7F;
    m.ReportedByteB = 0x7F;
    m.ReportedAudioProfile = 0x7F;
    m.ReportedByteC = 0x7F;
    m.ManualAudio = 0x7F;
    m.IsdnRevision = "I9";
    m.MACAddress2 = "66:77:88:99:aa:bb";
    m.ReportedText = "reported";
    TCassedoTallisar_IP_Card_Configuration& ip = reported.IPCard;
    ip.Valid = 1;
    ip.FpgaRevision = "F2.2";
    ip.ReceiveEnabled = 1;
    ip.MulticastReceive = 1;
    ip.MulticastTransmit = 1;
    ip.MulticastReceiveAddress = "239.1.1.1";
    ip.RxLatency = 500;
    ip.Qos = 46;
    ip.PacketSize = 1400;
    ip.UdpPort = 5004;
    for (auto& route : ip.TxRoutes)
        route = { 1, "10.9.9.9" };
    ip.SipStateFlag = 1;
    ip.SipStateA = 2;
    ip.SipStateB = 3;
    TCassedoTallisar_CODEC_Configuration& codec = reported.Codec;
    codec.Valid = 1;
    codec.Slot = 1;
    codec.RevisionDate = "01/02/03";
    // Imux does go out, at 1064, so the value it gets here has to equal its default or the
    // comparison would fail.
    codec.CodecSettings = { 9, 12, 1, 2, 0, 1, 3, 4, 0x0102 };

    for (Which which : { Which::Mcu, Which::IPCard, Which::Codec }) {
        SCOPED_TRACE(int(which));
        // The default records give the reference bytes. Storing the reported ones next replaces
        // them in the same unit, so any difference comes from the fields set above.
        Store(Records {});
        QByteArray empty;
        ASSERT_TRUE(Build(which, empty));
        Store(reported);
        QByteArray built;
        ASSERT_TRUE(Build(which, built));
        EXPECT_EQ(Hex(built), Hex(empty));
    }
    QByteArray ipRecord;
    // The unit still holds the reported records from the loop's last pass.
    ASSERT_TRUE(unit.Messages().BuildIPCardRecord(8, ipRecord));
    // Together with the next check this covers bytes 1-87 except 31, the clock master, which is a
    // setting that is sent. The SIP block starts at 88.
    EXPECT_EQ(ipRecord.mid(1, 30), QByteArray(30, '\0'));
    EXPECT_EQ(ipRecord.mid(32, 56), QByteArray(56, '\0'));
}

// Each record goes out whole behind a nine-byte head: five bytes of tag, the type, a two-byte
// length and the slot. The length expected is 412 for the MCU, equal to the datagram, but 122 and
// 1124 for the other two, one more than the 121 and 1123 bytes sent.
TEST_F(CodecUploads, TypeFiveDatagramsWrapEachRecord)
{
    Records r;
    r.Mcu.PrimaryMode = 2;
    r.Mcu.IPProfileChoice = 7;
    Store(r);
    struct Case {
        const char* Name;
        Which Record;
        std::function<Send(TCodec&, const QByteArray&)> Call;
        int Length;
        const char* Head; // bytes 5-8
    };
    const Case cases[] = {
        { "mcu, slot 9 whatever is asked", Which::Mcu,
            [](TCodec& u, const QByteArray& rec) { return u.Messages().SendMcuConfiguration(3, rec); }, 412,
            "05 019c 09" },
        { "ip card", Which::IPCard,
            [](TCodec& u, const QByteArray& rec) { return u.Messages().SendIPCardConfiguration(8, rec); }, 121,
            "05 007a 08" },
        { "codec", Which::Codec,
            [](TCodec& u, const QByteArray& rec) { return u.Messages().SendCodecConfiguration(1, rec); }, 1123,
            "05 0464 01" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray record;
        ASSERT_TRUE(Build(c.Record, record));
        // Sent collects datagrams across calls, so it is emptied for the count of one below to
        // hold.
        unit.Sent.clear();
        ASSERT_EQ(c.Call(unit, record), Send::Sent);
        ASSERT_EQ(unit.Sent.size(), 1u);
        const QByteArray d = unit.Sent[0].Bytes;
        ASSERT_EQ(d.size(), c.Length);
        // The length 5 takes in the zero that ends the literal, so the tag is four letters and a
        // zero byte.
        EXPECT_EQ(Hex(d.left(9)), Hex(QByteArray("KOVA", 5) + FromHex(c.Head)));
        EXPECT_EQ(Hex(d.mid(9)), Hex(record));
    }
    // The MCU figures as they stand in the datagram.
    QByteArray mcu;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(mcu));
    unit.Sent.clear();
    ASSERT_EQ(unit.Messages().SendMcuConfiguration(9, mcu), Send::Sent);
    const QByteArray d = unit.Sent.at(0).Bytes;
    // Record offsets move up by the nine-byte head: the primary mode at 160 is found at 169, the
    // IP profile at 168 is found at 177, and the fixed 3F bytes at 2 and 12 are found at 11 and
    // 21.
    EXPECT_EQ(quint8(d.at(169)), 0x02);
    EXPECT_EQ(quint8(d.at(177)), 0x07);
    EXPECT_EQ(quint8(d.at(11)), 0x3F);
    EXPECT_EQ(quint8(d.at(21)), 0x3F);
}

// These values make the builder fail instead of being cut. The limits come from the packing: 5461
// * 12 = 65532 still fits 16 bits and 5462 * 12 = 65544 does not, a level has half a byte, and a
// digital output of 16 makes the packed byte 16 * 16 = 256.
TEST_F(CodecUploads, ValuesThatDoNotFitAreRefusedWithoutThrowing)
{
    struct Case {
        const char* Name;
        Which Record;
        std::function<void(Records&)> Edit;
        const char* Line; // what the console line names
    };
    const Case cases[] = {
        { "count times 12 above 65535", Which::Mcu, [](Records& r) { r.Mcu.PassThroughCount = 5462; },
            "pass-through count 5462" },
        { "negative count", Which::Mcu, [](Records& r) { r.Mcu.PassThroughCount = -1; }, "pass-through count -1" },
        { "port setting 256", Which::Mcu, [](Records& r) { r.Mcu.PortSetting = 256; }, "port setting 256" },
        { "port fallback -1", Which::Mcu, [](Records& r) { r.Mcu.PortFallback = -1; }, "port fallback -1" },
        { "route direction 256", Which::IPCard, [](Records& r) { r.IPCard.RouteDirection = 256; },
            "route direction 256" },
        { "activity level 16", Which::Codec, [](Records& r) { r.Codec.AudioActivityLevels[1] = 16; },
            "audio activity level 16" },
        { "input/output byte above 255", Which::Codec, [](Records& r) { r.Codec.DigitalOutputFso = 16; },
            "audio input/output setting 256" },
        { "input clip 49", Which::Codec, [](Records& r) { r.Codec.InputClipLevel = 49; }, "input clip level 49" },
        { "output clip 256", Which::Codec, [](Records& r) { r.Codec.OutputClipLevel = 256; },
            "output clip level 256" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Records r;
        c.Edit(r);
        Store(r);
        // Console lines add up over the cases, so the check is for exactly one more than before.
        const int before = ConsoleLinesContaining(c.Line);
        // Filled beforehand, so that finding it empty proves the builder cleared it on refusal.
        QByteArray record("left over");
        // Starts as true, so a throw, which would skip the assignment, cannot pass for a refusal.
        bool built = true;
        EXPECT_NO_THROW(built = Build(c.Record, record));
        EXPECT_FALSE(built);
        EXPECT_TRUE(record.isEmpty());
        EXPECT_EQ(ConsoleLinesContaining(c.Line), before + 1);
    }
}

// Before anything is stored, each builder answers false. Once the records are there, the codec
// builder still refuses slot 9 and accepts slot 1.
TEST_F(CodecUploads, NothingIsBuiltWithoutItsRecordOrForAnotherSlot)
{
    QByteArray record;
    EXPECT_FALSE(unit.Messages().BuildMcuRecord(record));
    EXPECT_FALSE(unit.Messages().BuildIPCardRecord(8, record));
    EXPECT_FALSE(unit.Messages().BuildCodecRecord(1, record));
    Store(Records {});
    EXPECT_FALSE(unit.Messages().BuildCodecRecord(9, record));
    EXPECT_TRUE(record.isEmpty());
    EXPECT_TRUE(unit.Messages().BuildCodecRecord(1, record));
}

TEST_F(CodecUploads, SendersRefuseReadOnlyViewsWrongSizesAndAClosedClient)
{
    Store(Records {});
    QByteArray mcu, ip, codec;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(mcu));
    ASSERT_TRUE(unit.Messages().BuildIPCardRecord(8, ip));
    ASSERT_TRUE(unit.Messages().BuildCodecRecord(1, codec));

    // A codec record is 1114 bytes and the IP card sender takes 112, so the size gives the mix-up
    // away.
    EXPECT_EQ(unit.Messages().SendIPCardConfiguration(8, codec), Send::RangeError);
    // The slot is a single byte in the head, and 256 does not fit it. The record itself has the
    // right size.
    EXPECT_EQ(unit.Messages().SendCodecConfiguration(256, codec), Send::RangeError);
    EXPECT_EQ(unit.Messages().SendMcuConfiguration(9, mcu.left(402)), Send::RangeError);

    // The records passed below have the right size and slot, so the view alone causes the refusal.
    unit.SetReadOnlyView(true);
    EXPECT_EQ(unit.Messages().SendMcuConfiguration(9, mcu), Send::ReadOnly);
    EXPECT_EQ(unit.Messages().SendIPCardConfiguration(8, ip), Send::ReadOnly);
    EXPECT_EQ(unit.Messages().SendCodecConfiguration(1, codec), Send::ReadOnly);
    unit.SetReadOnlyView(false);
    // Covers all six refused calls above, as nothing has been sent before them in this test.
    EXPECT_TRUE(unit.Sent.empty());

    // Never opened, unlike the fixture's unit. Building needs only the stored record; sending is
    // what needs a client.
    TCodec closed { nullptr, utCassedo };
    closed.StoreReceivedMcuConfiguration({});
    ASSERT_TRUE(closed.Messages().BuildMcuRecord(mcu));
    EXPECT_EQ(closed.Messages().SendMcuConfiguration(9, mcu), Send::NoClient);
    EXPECT_TRUE(closed.Sent.empty());
}

// The communities and the sign-in switch travel in the clear because the
// unit needs them so; the console never shows them, whatever goes wrong.
TEST_F(CodecUploads, TheCommunitiesNeverReachTheConsole)
{
    Records r;
    // Both communities contain S3cret, so one search at the end finds either of them.
    r.Mcu.SnmpReadCommunity = "readS3cret";
    r.Mcu.SnmpWriteCommunity = "writeS3cret";
    r.Mcu.AuthenticationRequired = 1;
    Store(r);
    const qsizetype linesBefore = Console().Lines().size();
    QByteArray mcu;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(mcu));
    EXPECT_EQ(unit.Messages().SendMcuConfiguration(9, mcu), Send::Sent);
    // One byte too many, 404 instead of 403, takes the size refusal while the record still carries
    // the communities.
    EXPECT_EQ(unit.Messages().SendMcuConfiguration(9, mcu + "x"), Send::RangeError);
    unit.SetReadOnlyView(true);
    EXPECT_EQ(unit.Messages().SendMcuConfiguration(9, mcu), Send::ReadOnly);
    // 1048576 * 12 is far above 65535, so the build itself fails with the communities stored in
    // the unit.
    r.Mcu.PassThroughCount = 1 << 20;
    Store(r);
    EXPECT_FALSE(unit.Messages().BuildMcuRecord(mcu));
    // Without new console lines the search below would find nothing and prove nothing.
    EXPECT_GT(Console().Lines().size(), linesBefore); // the refusals were reported
    EXPECT_EQ(ConsoleLinesContaining("S3cret"), 0);
}

} // namespace
