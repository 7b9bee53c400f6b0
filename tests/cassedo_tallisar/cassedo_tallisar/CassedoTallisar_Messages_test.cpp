// The codec unit's requests, commands and small records, byte for byte, and
// the SIP address-book upload with its progress window.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "Normal_User_Factory.h"

#include "Unit_Test_Support.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Upload_Progress.h"
#include "base/Unit_View.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using Send = TCassedoTallisar_Send;

// Gives each test an opened Cassedo whose datagrams are kept in unit.Sent, so the tests can
// compare the bytes.
class CodecMessages : public ::testing::Test {
protected:
    // Opening comes after initialising and is needed for nearly every test: on a unit that was not
    // opened the senders answer NoClient.
    void SetUp() override
    {
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.1.1.1");
    }
    // An empty array stands for "nothing sent", because calling back() on an empty vector is
    // undefined.
    QByteArray Last() const { return unit.Sent.empty() ? QByteArray() : unit.Sent.back().Bytes; }

    // Members are destroyed in reverse order, so the sinks and the steps declared ahead of the
    // unit are still there while the unit is taken down.
    ScopedUnitSinks sinks;
    TManualSteps steps;
    TCodec unit { nullptr, utCassedo };
};

// Length is the whole datagram: an 8-byte header, then a slot or index where the message has one,
// then the record. A speed dial is 8 + 1 + 191 = 200 bytes, and the algorithm preferences with two
// leading bytes are 8 + 2 + 64 = 74.
TEST_F(CodecMessages, EverySenderWritesItsTypeLengthAndBytesSixAndSeven)
{
    struct Case {
        const char* Name;
        std::function<Send(TCodec&)> Call;
        int Length;
        // The word follows no single rule, so each row spells it out. For an audio profile it is
        // 0x0021 = 33, the index plus the record; for the SIP server it is 0x0076 = 118, the whole
        // datagram; for the preferences it is 0x0040 = 64, the record alone; many short messages
        // carry 0x0100.
        const char* Head;    // bytes 5-7: type and the word as sent
        const char* Payload; // the first payload bytes
    };
    // The records are filled with 0x11 so that the payload column shows where the record starts:
    // "07 11" is index 7 followed by the first record byte.
    const QByteArray rec32(32, '\x11');
    const QByteArray rec191(191, '\x11');
    const QByteArray rec84(84, '\x11');
    const QByteArray rec92(92, '\x11');
    const QByteArray rec109(109, '\x11');
    const QByteArray rec12(12, '\x11');
    const QByteArray rec64(64, '\x11');
    QByteArray dual(48, '\0');
    // The texts go into fields of fixed size. The ISDN number "12345678" is cut to six digits and
    // a zero byte, and "77" in the IP connect is padded, so both messages are 8 + 1 + 7 = 16
    // bytes.
    const Case cases[] = {
        { "ip statistics", [](TCodec& u) { return u.Messages().RequestIPStatistics(); }, 9, "08 0100", "09" },
        { "audio profile", [&](TCodec& u) { return u.Messages().SendAudioProfile(7, rec32); }, 41, "14 0021", "07 11" },
        { "all audio profiles", [](TCodec& u) { return u.Messages().RequestAudioProfile(255); }, 9, "15 0100", "ff" },
        { "speed dial", [&](TCodec& u) { return u.Messages().SendSpeedDial(149, rec191); }, 200, "16 00c0", "95 11" },
        { "speed dial request", [](TCodec& u) { return u.Messages().RequestSpeedDial(3); }, 9, "17 0100", "03" },
        { "isdn channels", [](TCodec& u) { return u.Messages().RequestIsdnChannelStates(); }, 9, "18 0100", "00" },
        { "name page", [](TCodec& u) { return u.Messages().RequestNamePage(2); }, 9, "19 0100", "02" },
        { "isdn dial", [](TCodec& u) { return u.Messages().SendIsdnDial(5, "12345678"); }, 16, "1a 0100",
            "05 313233343536 00" },
        { "isdn drop", [](TCodec& u) { return u.Messages().SendIsdnDrop(); }, 9, "1b 0100", "00" },
        { "modified", [](TCodec& u) { return u.Messages().SendModifiedState(true); }, 9, "1c 0100", "01" },
        { "ip profile request", [](TCodec& u) { return u.Messages().RequestIPProfile(200); }, 9, "1d 0100", "c8" },
        { "ip profile", [&](TCodec& u) { return u.Messages().SendIPProfile(9, rec84); }, 93, "1e 0055", "09 11" },
        { "ip connect", [](TCodec& u) { return u.Messages().SendIPConnect(4, "77"); }, 16, "1f 0100", "04 3737 00" },
        { "ip drop", [](TCodec& u) { return u.Messages().SendIPDrop(); }, 9, "20 0100", "00" },
        { "restore defaults", [](TCodec& u) { return u.Messages().SendRestoreDefaults(); }, 9, "27 0100", "00" },
        { "book entry request", [](TCodec& u) { return u.Messages().RequestSipAddressBookEntry(8, 252); }, 10,
            "28 0100", "08 fc" },
        { "book entry", [](TCodec& u) { return u.Messages().SendSipAddressBookEntry(1); }, 78, "29 0045",
            "08 01 00000001" },
        { "local users request", [](TCodec& u) { return u.Messages().RequestLocalSipUsers(8, 0); }, 10, "2d 0000",
            "08 00" },
        { "local users", [&](TCodec& u) { return u.Messages().SendLocalSipUsers(8, rec92); }, 102, "2e 0066",
            "08 00 11" },
        { "sip server", [&](TCodec& u) { return u.Messages().SendSipServer(8, rec109); }, 118, "2f 0076", "08 11" },
        { "sip server request", [](TCodec& u) { return u.Messages().RequestSipServer(8); }, 9, "30 0000", "08" },
        { "sip call", [](TCodec& u) { return u.Messages().SendSipCallControl(0, true); }, 11, "31 0000", "08 00 01" },
        { "dual destination", [&](TCodec& u) { return u.Messages().SendDualDestination(dual); }, 56, "3d 0100", "00" },
        { "port ranges", [&](TCodec& u) { return u.Messages().SendPortRanges(8, rec12); }, 21, "49 0015", "08 11" },
        { "port ranges request", [](TCodec& u) { return u.Messages().RequestPortRanges(8); }, 9, "4a 0100", "08" },
        { "preferences", [&](TCodec& u) { return u.Messages().SendAlgorithmPreferences(8, rec64); }, 74, "4b 0040",
            "08 01 11" },
        { "preferences request", [](TCodec& u) { return u.Messages().RequestAlgorithmPreferences(8); }, 10, "4d 0000",
            "08 01" },
        { "apply profile", [](TCodec& u) { return u.Messages().SendApplyAudioProfile(24); }, 9, "4e 0100", "18" },
        { "unit password", [&](TCodec& u) { return u.Messages().SendUnitPassword(rec32); }, 40, "67 0029", "11" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied for each row, so that the size check proves exactly one datagram per call and
        // Sent[0] belongs to this row.
        unit.Sent.clear();
        ASSERT_EQ(c.Call(unit), Send::Sent);
        ASSERT_EQ(unit.Sent.size(), 1u);
        const QByteArray d = unit.Sent[0].Bytes;
        EXPECT_EQ(d.size(), c.Length);
        // The length of 5 takes in the zero byte after "KOVA". With the three bytes of Head this
        // makes up the 8-byte header.
        EXPECT_EQ(Hex(d.left(8)), Hex(QByteArray("KOVA", 5) + FromHex(c.Head)));
        const QByteArray payload = FromHex(c.Payload);
        EXPECT_EQ(Hex(d.mid(8, payload.size())), Hex(payload));
    }
}

// A value that does not fit its field is reported through the result. The sender neither throws
// nor cuts the value down and sends it.
TEST_F(CodecMessages, RangeErrorsAreRefusedWithNothingSent)
{
    struct Case {
        const char* Name;
        std::function<Send(TCodec&)> Call;
    };
    // Most rows sit just past a limit: book entry 252 is accepted in the table above and 253 is
    // not, profile 255 is a valid request and 256 no longer fits a byte, and the SIP server record
    // must be 109 bytes, so 108 is refused. 70000 is beyond the 16 bits of a speed dial number.
    const Case cases[] = {
        { "profile 256", [](TCodec& u) { return u.Messages().RequestAudioProfile(256); } },
        { "negative speed dial", [](TCodec& u) { return u.Messages().RequestSpeedDial(-1); } },
        { "book entry 253", [](TCodec& u) { return u.Messages().RequestSipAddressBookEntry(8, 253); } },
        { "send book entry 253", [](TCodec& u) { return u.Messages().SendSipAddressBookEntry(253); } },
        { "slot 256", [](TCodec& u) { return u.Messages().RequestSipServer(256); } },
        { "short record", [](TCodec& u) { return u.Messages().SendSipServer(8, QByteArray(108, '\0')); } },
        { "isdn dial 300", [](TCodec& u) { return u.Messages().SendIsdnDial(300, "1"); } },
        { "dual speed dial", [](TCodec& u) { return u.Messages().DualDestinationDialLine1("123", 70000); } },
        { "sip line", [](TCodec& u) { return u.Messages().SendSipCallControl(256, false); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        unit.Sent.clear();
        // Preset to a value that fails the check below, so a call that does not deliver a result
        // cannot pass by chance.
        Send result = Send::Sent;
        EXPECT_NO_THROW(result = c.Call(unit));
        EXPECT_EQ(result, Send::RangeError);
        EXPECT_TRUE(unit.Sent.empty());
    }
}

TEST_F(CodecMessages, BuildersRefuseModelValuesThatDoNotFitTheirFields)
{
    QByteArray record;
    // 65536 is the first value that does not fit into 16 bits. On refusal the record stays empty,
    // so no half-built record can be sent.
    unit.IPProfileAt(3)->RxLatency = 65536;
    EXPECT_FALSE(unit.Messages().BuildIPProfileRecord(3, record));
    EXPECT_TRUE(record.isEmpty());
    // The latency is put back into range, which leaves the audio profile as the only reason for
    // the second refusal: 256 is one more than a byte holds.
    unit.IPProfileAt(3)->RxLatency = 4000;
    unit.IPProfileAt(3)->AudioProfile = 256;
    EXPECT_FALSE(unit.Messages().BuildIPProfileRecord(3, record));
    unit.SpeedDialAt(3)->AudioProfile = 300;
    EXPECT_FALSE(unit.Messages().BuildSpeedDialRecord(3, record));
    // Only the second of the six ports is out of range. One bad field is enough to refuse the
    // whole record.
    TCassedoTallisar_Port_Ranges ranges { 5000, 70000, 0, 0, 0, 0 };
    unit.SetPortRanges(ranges);
    EXPECT_FALSE(unit.Messages().BuildPortRangesRecord(8, record));
    EXPECT_FALSE(unit.Messages().BuildIPProfileRecord(150, record)); // beyond the small table
}

// The read-only check covers whatever would change the unit, the address-book upload included,
// while requests only read and stay allowed, so that a read-only view can still be filled.
TEST_F(CodecMessages, CommandsSendNothingInAReadOnlyViewButRequestsStillGo)
{
    unit.SetReadOnlyView(true);
    EXPECT_EQ(unit.Messages().SendIPDrop(), Send::ReadOnly);
    EXPECT_EQ(unit.Messages().SendUnitPassword(QByteArray(32, 'x')), Send::ReadOnly);
    EXPECT_EQ(unit.Messages().DualDestinationDropLine1(), Send::ReadOnly);
    EXPECT_FALSE(unit.Messages().UploadSipAddressBook(8));
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(unit.Messages().RequestDualDestinationState(), Send::Sent);
    EXPECT_EQ(unit.Messages().RequestIPProfile(1), Send::Sent);
}

TEST_F(CodecMessages, SendersThatNeedTheClientSendNothingWithoutIt)
{
    // This second unit is never opened, unlike the one of the fixture. Commands and requests alike
    // must notice that and report NoClient.
    TCodec closed(nullptr, utTallisar);
    EXPECT_EQ(closed.Messages().SendIPDrop(), Send::NoClient);
    EXPECT_EQ(closed.Messages().RequestAudioProfile(1), Send::NoClient);
    EXPECT_TRUE(closed.Sent.empty());
}

TEST_F(CodecMessages, IPConnectAndDropSetTheRefreshCountdowns)
{
    // A connect arms all three countdowns, even with an empty number.
    unit.Messages().SendIPConnect(1, "");
    EXPECT_EQ(unit.McuRefreshCountdown, 10);
    EXPECT_EQ(unit.IPCardRefreshCountdown, 20);
    EXPECT_EQ(unit.IPCardLateRefreshCountdown, 70);
    // Set to 0 so that the check after the drop can tell: a drop leaves the MCU countdown alone
    // and gives the IP card 40 where the connect gave it 20.
    unit.McuRefreshCountdown = 0;
    unit.Messages().SendIPDrop();
    EXPECT_EQ(unit.McuRefreshCountdown, 0);
    EXPECT_EQ(unit.IPCardRefreshCountdown, 40);
    EXPECT_EQ(unit.IPCardLateRefreshCountdown, 70);
}

// The record is compared at fixed offsets: index and audio profile in bytes 0 and 1, the name from
// 2, the route flags from 28, eight 4-byte route addresses from 36, the port from 68 and the
// multicast address from 76.
TEST_F(CodecMessages, IPProfileRecordCarriesRoutesAddressesAndRemoteHardware)
{
    TIPProfile& p = *unit.IPProfileAt(12);
    p.Name = "A name longer than twenty characters";
    p.AudioProfile = 3;
    p.ReceiveEnabled = 1;
    // 300 needs both bytes of its field. It appears as 01 2c, which fixes the order as high byte
    // first.
    p.RxLatency = 300;
    p.TransmitEnabled = 1;
    p.MulticastTransmit = 1;
    for (int k = 0; k < 8; ++k) {
        p.TxRoutes[size_t(k)].Enabled = 1;
        p.TxRoutes[size_t(k)].Address = "10.0.0." + QByteArray::number(k + 1);
    }
    p.UdpPort = 5004;
    p.PacketSize = 1280;
    p.Qos = 46;
    p.MulticastReceiveAddress = "239.1.2.3";
    p.RemoteRxLegacy = 1;
    p.RemoteRxThirdParty = 1;
    QByteArray r;
    ASSERT_TRUE(unit.Messages().BuildIPProfileRecord(12, r));
    ASSERT_EQ(r.size(), 84);
    EXPECT_EQ(Hex(r.left(2)), Hex(FromHex("0c 03")));
    // The name field has 21 bytes: at most 20 characters and a closing zero, so that the last byte
    // is a terminator even for a longer name.
    EXPECT_EQ(r.mid(2, 21), QByteArray("A name longer than tw") .left(20) + QByteArray(1, '\0'));
    EXPECT_EQ(Hex(r.mid(23, 4)), Hex(FromHex("ff 012c 00")));
    // Multicast transmit: only the first route's flag stays.
    EXPECT_EQ(Hex(r.mid(28, 8)), Hex(FromHex("ff 00 00 00 00 00 00 00")));
    // Multicast clears the flags of the other routes but not their addresses: route 8 still stands
    // at 36 + 4 * 7 = 64.
    EXPECT_EQ(Hex(r.mid(36, 4)), Hex(FromHex("0a000001")));
    EXPECT_EQ(Hex(r.mid(64, 4)), Hex(FromHex("0a000008")));
    // Port 5004 is 13 8c, packet size 1280 is 05 00 and the QoS value 46 is 2e. The ninth byte is
    // already the first one of the multicast address.
    EXPECT_EQ(Hex(r.mid(68, 9)), Hex(FromHex("138c 0500 2e 00 ff 00 ef")));
    EXPECT_EQ(Hex(r.mid(76, 4)), Hex(FromHex("ef010203")));

    // Remote hardware: this maker's 2, legacy 0, another maker's legacy 1.
    struct Hw {
        quint8 Legacy;
        quint8 ThirdParty;
        char Byte;
    };
    for (const Hw& h : { Hw { 0, 0, 2 }, Hw { 1, 0, 0 }, Hw { 1, 1, 1 } }) {
        p.RemoteTxLegacy = h.Legacy;
        // The transmit pair ends up in byte 82. The third-party flag only counts together with the
        // legacy flag here: 1 and 0 give 0, 1 and 1 give 1.
        p.RemoteTxThirdParty = h.ThirdParty;
        ASSERT_TRUE(unit.Messages().BuildIPProfileRecord(12, r));
        EXPECT_EQ(r.at(82), h.Byte);
    }
    // Without transmit no route is on, whatever its own flag.
    p.TransmitEnabled = 0;
    // Multicast goes off as well, so the single route flag it would keep cannot hide the effect.
    // The eight Enabled flags in the model are still 1.
    p.MulticastTransmit = 0;
    ASSERT_TRUE(unit.Messages().BuildIPProfileRecord(12, r));
    EXPECT_EQ(r.mid(28, 8), QByteArray(8, '\0'));
}

TEST_F(CodecMessages, AudioProfileRecordPacksMpegAndOtherAlgorithmsApart)
{
    TAudioProfile& p = *unit.AudioProfileAt(2);
    p.Name = "Talk";
    p.AesMode = 1;
    p.AutoSync = 0x34;
    p.Imux = 5;
    p.IsdnApplicable = 1;
    // MPEG type 3 with rate code 14 (bit-rate index 1), mode 2, sample rate 1.
    p.Algorithm = 3;
    // Byte 28 packs three values: the bit-rate index in the low four bits, the mode times 16 and
    // the sample rate times 64. Here that is 1 + 32 + 64 = 97, and byte 27 stays 0.
    p.Rate = 14;
    p.MpegMode = 2;
    p.MpegRate = 1;
    QByteArray r;
    ASSERT_TRUE(unit.Messages().BuildAudioProfileRecord(2, r));
    ASSERT_EQ(r.size(), 32);
    EXPECT_EQ(Hex(r.left(6)), Hex(QByteArray::fromHex("0201") + "Talk"));
    EXPECT_EQ(Hex(r.mid(24, 7)), Hex(FromHex("3400 04 00") + QByteArray(1, char(1 + 16 * 2 + 64 * 1))
        + FromHex("05 01")));
    // A held MPEG rate of 128 or more is taken as 1.
    p.MpegRate = 200;
    ASSERT_TRUE(unit.Messages().BuildAudioProfileRecord(2, r));
    // The correction is written back into the profile and not just into the record, so building a
    // record can change the model.
    EXPECT_EQ(unit.GetAudioProfile(2)->MpegRate, 1);
    // A non-MPEG type: the rate in byte 27, byte 28 empty.
    p.Algorithm = 0;
    p.Rate = 1;
    ASSERT_TRUE(unit.Messages().BuildAudioProfileRecord(2, r));
    // Bytes 27 and 28 are alternatives: MPEG types use the packed byte 28, other types the
    // converted rate in byte 27. One of them is 0 in either case.
    EXPECT_EQ(r.at(27), char(RateToModeSettings(1)));
    EXPECT_EQ(r.at(28), 0);
}

// A dial command is a copy of the last received 48-byte state with the command in byte 0 and the
// fields of one line filled in. Bytes 1 to 3 must come back as received, here 7, 1 and 9.
TEST_F(CodecMessages, DualDestinationDialKeepsTheReceivedStateAndCutsTheNumberTo19Characters)
{
    unit.DualDestination.fill(0);
    unit.DualDestination[1] = 7;
    unit.DualDestination[2] = 1;
    unit.DualDestination[3] = 9;
    ASSERT_EQ(unit.Messages().DualDestinationDialLine2("1234567890123456789012345", 258), Send::Sent);
    const QByteArray d = Last();
    ASSERT_EQ(d.size(), 56);
    const QByteArray r = d.mid(8);
    EXPECT_EQ(Hex(r.left(6)), Hex(FromHex("01 07 01 09 0102")));
    EXPECT_EQ(r.mid(8, 20), QByteArray("1234567890123456789") + QByteArray(1, '\0'));
    EXPECT_EQ(r.mid(28, 20), QByteArray(20, '\0'));
    // The held copy is not changed by a command.
    EXPECT_EQ(unit.DualDestination[0], 0);

    ASSERT_EQ(unit.Messages().DualDestinationDialLine1("555", 3), Send::Sent);
    const QByteArray r1 = Last().mid(8);
    EXPECT_EQ(Hex(r1.mid(0, 8)), Hex(FromHex("03 07 01 09 0000 0003")));
    EXPECT_EQ(r1.mid(28, 4), QByteArray("555") + QByteArray(1, '\0'));
    ASSERT_EQ(unit.Messages().DualDestinationDropLine2(), Send::Sent);
    EXPECT_EQ(Last().at(8), 2);
}

TEST_F(CodecMessages, SmallRecordsCarryTheirFieldsInWireOrder)
{
    QByteArray r;
    // Six 16-bit ports, high byte first, make 12 bytes: 5000 is 13 88. 65535 is the largest value
    // that fits and must be accepted.
    TCassedoTallisar_Port_Ranges ranges { 5000, 5100, 6000, 6100, 7000, 65535 };
    unit.SetPortRanges(ranges);
    ASSERT_TRUE(unit.Messages().BuildPortRangesRecord(8, r));
    EXPECT_EQ(Hex(r), Hex(FromHex("1388 13ec 1770 17d4 1b58 ffff")));

    std::array<TCassedoTallisar_Algorithm_Preference, 8> prefs {};
    // Each preference takes 8 bytes, so entry 1 starts at offset 8 and the eight entries fill the
    // 64-byte record. 384 takes two bytes, 01 80, and 48 one, 30.
    prefs[1] = { 1, 5, 384, 48, 2 };
    unit.SetAlgorithmPreferenceEntries(prefs);
    ASSERT_TRUE(unit.Messages().BuildAlgorithmPreferencesRecord(8, r));
    EXPECT_EQ(Hex(r.mid(8, 8)), Hex(FromHex("01 05 0180 30 02 0000")));
    EXPECT_EQ(r.left(8), QByteArray(8, '\0'));

    IUnit_View view;
    // The view is a local object and the unit outlives it, so it has to be detached before the
    // test ends or the unit would be left with a dangling pointer.
    unit.AttachView(&view);
    TCassedoTallisar_SIP_Server_Address_Configuration server;
    server.PeerToPeer = 1;
    // Longer than its 64-byte field on purpose: 63 characters and a zero are kept, and the second
    // address still starts at 65.
    server.ServerAddress = QByteArray(80, 's');
    server.SecondAddress = "sip:b";
    unit.SetSipServer(server);
    TCassedoTallisar_Local_SIP_Users user;
    // Four different bytes make the order visible. This index goes out low byte first, 04 03 02
    // 01, unlike the port ranges above.
    user.Index = 0x01020304;
    user.UserAddress = "sip:me@x";
    user.Password = QByteArray(30, 'p');
    unit.SetLocalSipUserRecord(user);
    unit.DetachView(&view);
    ASSERT_TRUE(unit.Messages().BuildSipServerRecord(8, r));
    ASSERT_EQ(r.size(), 109);
    EXPECT_EQ(quint8(r.at(0)), 0xFF);
    EXPECT_EQ(r.mid(1, 64), QByteArray(63, 's') + QByteArray(1, '\0'));
    EXPECT_EQ(r.mid(65, 6), QByteArray("sip:b") + QByteArray(1, '\0'));
    ASSERT_TRUE(unit.Messages().BuildLocalSipUsersRecord(r));
    ASSERT_EQ(r.size(), 92);
    EXPECT_EQ(Hex(r.left(4)), Hex(FromHex("04030201")));
    // The password field is the last of the record: 24 bytes from 68 end at 92, with 23 characters
    // kept ahead of the zero.
    EXPECT_EQ(r.mid(68, 24), QByteArray(23, 'p') + QByteArray(1, '\0'));

    unit.SpeedDialAt(4)->Name = "Newsroom";
    unit.SpeedDialAt(4)->AudioProfile = 6;
    // The last of the eight numbers is used to check the end of the record: 23 + 21 * 7 = 170, and
    // 21 more bytes end at 191. Of the 25 digits 20 are kept.
    unit.SpeedDialAt(4)->DialNumbers[7] = "0123456789012345678901234";
    ASSERT_TRUE(unit.Messages().BuildSpeedDialRecord(4, r));
    ASSERT_EQ(r.size(), 191);
    EXPECT_EQ(r.left(10), QByteArray("\x04\x06Newsroom", 10));
    EXPECT_EQ(r.mid(23 + 21 * 7, 21), QByteArray("01234567890123456789") + QByteArray(1, '\0'));
}

// ---- Address-book upload ----------------------------------------------------------------

class RecordingProgress : public IUnitUploadProgress {
public:
    // The counts live outside the progress object, because that object is handed over in a
    // unique_ptr and may be gone by the time the test looks.
    struct TLog {
        int Begins = 0;
        int Maximum = 0;
        int Position = 0;
        int Ends = 0;
        QList<QByteArray> Texts;
        // A negative value means the upload is not cancelled. Otherwise it is the bar position,
        // not a number of calls, from which Cancelled() answers true.
        int CancelAfterAdvances = -1;
    };
    explicit RecordingProgress(TLog& log) : m_log(log) { }
    void Begin(int maximum) override
    {
        ++m_log.Begins;
        m_log.Maximum = maximum;
    }
    void SetOperationText(const QByteArray& text) override { m_log.Texts.append(text); }
    void Advance(int by) override { m_log.Position += by; }
    bool Cancelled() const override
    {
        return m_log.CancelAfterAdvances >= 0 && m_log.Position >= m_log.CancelAfterAdvances;
    }
    void End() override { ++m_log.Ends; }

private:
    TLog& m_log;
};

class CodecAddressBookUpload : public CodecMessages {
protected:
    void SetUp() override
    {
        CodecMessages::SetUp();
        // Installed after the base SetUp. The lambda holds this, so every window it creates writes
        // to the log of the running test.
        UnitEventSinks().CreateUploadProgress = [this] { return std::make_unique<RecordingProgress>(log); };
    }
    // Collects the entry numbers in sending order. Type 41 is 0x29, the book entry message; other
    // datagrams are passed over. Tests that use this helper must upload to slot 6.
    std::vector<int> SentEntries() const
    {
        std::vector<int> entries;
        for (const SentDatagram& d : unit.Sent) {
            if (d.Type() == 41) {
                EXPECT_EQ(d.Bytes.at(8), 6) << "the slot argument goes in byte 8";
                // Through quint8, because entry 252 would come out as -4 where char is signed.
                entries.push_back(quint8(d.Bytes.at(9)));
            }
        }
        return entries;
    }
    RecordingProgress::TLog log;
};

TEST_F(CodecAddressBookUpload, SendsEveryEditedEntryUpToTheLastOneWithFiftyStepsEach)
{
    // The first entry, one in the middle and the last one, so that a loop ending one short would
    // miss 252.
    for (int entry : { 0, 17, 252 })
        unit.EditSipAddressBookEntry(entry, "sip:e" + QByteArray::number(entry) + "@10.0.0.1");
    EXPECT_TRUE(unit.Messages().UploadSipAddressBook(6));
    EXPECT_EQ(SentEntries(), std::vector<int>({ 0, 17, 252 }));
    EXPECT_EQ(log.Begins, 1);
    EXPECT_EQ(log.Ends, 1);
    // The maximum is 252 * 50 = 12600, while the bar only moves for entries really sent: 3 * 50 =
    // 150. The text, by contrast, is set for each of the 253 entries, edited or not.
    EXPECT_EQ(log.Maximum, 12600);
    EXPECT_EQ(log.Position, 150);
    ASSERT_EQ(log.Texts.size(), 253);
    EXPECT_EQ(log.Texts.last(), "Uploading SIP user \"252\"..");
    for (int entry : { 0, 17, 252 }) {
        TCassedoTallisar_SIP_Address_Book_Entry e;
        unit.GetSipAddressBookEntry(entry, e);
        // Sending clears the edited mark. The second upload below depends on it.
        EXPECT_EQ(e.Modified, 0);
    }
    const QByteArray d = unit.Sent.back().Bytes;
    // The entry number is repeated as four bytes, high byte first, and the address text follows at
    // 14 with its closing zero.
    EXPECT_EQ(Hex(d.mid(10, 4)), Hex(FromHex("000000fc")));
    EXPECT_EQ(d.mid(14, 18), QByteArray("sip:e252@10.0.0.1") + QByteArray(1, '\0'));

    // Nothing edited: nothing sent, the bar stays at 0.
    log = {};
    // With no marks left, the upload still succeeds and still closes the window it opened.
    unit.Sent.clear();
    EXPECT_TRUE(unit.Messages().UploadSipAddressBook(6));
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(log.Position, 0);
    EXPECT_EQ(log.Ends, 1);
}

TEST_F(CodecAddressBookUpload, CancelStopsTheUploadAndAsksForTheWholeConfigurationAgain)
{
    for (int entry : { 3, 4, 5 })
        unit.EditSipAddressBookEntry(entry, "sip:x@10.0.0.1");
    // Entry 3 brings the bar to 50, which is when Cancelled() turns true, so entries 4 and 5 are
    // not sent.
    log.CancelAfterAdvances = 50;
    EXPECT_FALSE(unit.Messages().UploadSipAddressBook(6));
    EXPECT_EQ(SentEntries(), std::vector<int>({ 3 }));
    // A cancelled upload leaves the unit with only part of the edits, so the configuration is
    // fetched again. The window must be ended on this path too.
    EXPECT_EQ(unit.FullRefreshes, 1);
    EXPECT_EQ(log.Ends, 1);
    TCassedoTallisar_SIP_Address_Book_Entry e;
    unit.GetSipAddressBookEntry(4, e);
    // An entry that was not sent keeps its edited mark.
    EXPECT_EQ(e.Modified, 1);
}

TEST_F(CodecAddressBookUpload, RunsWithoutAProgressWindowWhenTheOperatorSideGivesNone)
{
    // The factory itself is empty here, so the upload has to check it before calling: an empty
    // std::function throws when called.
    UnitEventSinks().CreateUploadProgress = nullptr;
    unit.EditSipAddressBookEntry(9, "sip:y@10.0.0.1");
    EXPECT_TRUE(unit.Messages().UploadSipAddressBook(8));
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Bytes.at(9), 9);
}

} // namespace
