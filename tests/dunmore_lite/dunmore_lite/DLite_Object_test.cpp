// The Dunmore Lite unit object: its capability tests before and after the
// feature word, alarm types, baud codes, the reboot guard, the alarm
// category lists (read from and written to the system-control record), the
// factory defaults, the rate memory and the statistics reset.
#include "DLite_Unit_Fixture.h"
#include "Unit_Menu_Test_Support.h"

#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"
#include "sip/Sip_Unit_Operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Holds one opened unit whose outgoing datagrams are kept in unit.Sent, so a test hands records or
// words to the unit and then looks at the answers, the messages in sinks or the sent bytes. The
// recorder is declared before the factory and the unit, so it is built first and destroyed last.
class DLiteObject : public ::testing::Test {
protected:
    DLiteObject()
    {
        // The level belongs to the factory and can change after the unit is initialised: the
        // read-only test lowers it later and the same unit then refuses its writes.
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.20.0.6");
    }
    // Delivers a feature word by way of the unit's own alarm parser, as four bytes with the high
    // byte first. The padding to eight hex digits matters: 0x80 must become 00 00 00 80, not the
    // single byte 80.
    void GiveWord(quint32 word)
    {
        const QByteArray bytes = QByteArray::fromHex(QByteArray::number(word, 16).rightJustified(8, '0'));
        TDatagramStream stream(bytes.constData(), int(bytes.size()));
        unit.HandleAlarmBits(stream);
    }
    // Builds a system-control record whose three alarm lists cannot be confused: critical holds 1
    // to 20 in order, major has 11 in its first place, minor has 14 in its last. A list that is
    // shifted or swapped therefore shows up. The firmware text is a parameter because the SNMP
    // answer depends on it.
    TDLite_MCU_Configuration Mcu(const QByteArray& firmware = "1.32")
    {
        TDLite_MCU_Configuration mcu;
        mcu.IPAddress = "10.20.0.6";
        mcu.SubnetMask = "255.255.255.0";
        mcu.Gateway = "10.20.0.1";
        mcu.FirmwareVersion = firmware;
        mcu.SerialNumber = "Z123";
        for (int i = 0; i < 20; ++i)
            mcu.CriticalAlarmCodes[size_t(i)] = uint8_t(i + 1);
        mcu.MajorAlarmCodes[0] = 11;
        mcu.MinorAlarmCodes[19] = 14;
        return mcu;
    }
    SinkRecorder sinks;
    TUnit_Factory factory;
    TCapturedDLite unit;
};

// A missing word is not the same as a word of zeros. Some features count as present until a word
// arrives, and are withdrawn as soon as one arrives without their bits.
TEST_F(DLiteObject, CapabilitiesBeforeAndAfterTheFeatureWord)
{
    // No word yet: bandwidth flexing and multiple unicast count as offered.
    EXPECT_TRUE(unit.FeatureWordMissing());
    EXPECT_TRUE(unit.SupportsBandwidthFlexing());
    EXPECT_TRUE(unit.SupportsMultipleUnicast());
    EXPECT_FALSE(unit.SupportsSip());
    EXPECT_FALSE(unit.SupportsSwitchover());
    EXPECT_FALSE(unit.HasExtendedStatus());
    // A word with only SIP.
    GiveWord(0x80);
    EXPECT_TRUE(unit.SupportsSip());
    EXPECT_FALSE(unit.SupportsBandwidthFlexing());
    EXPECT_FALSE(unit.SupportsMultipleUnicast());
    // The word 0x80 carries a single bit, so polling of the connection state is expected from a
    // unit that reports SIP and nothing else.
    EXPECT_TRUE(unit.PollsConnectionState());
    // Every bit: every test answers true.
    GiveWord(0xFFFFFFFFu);
    for (bool on : { unit.HasExtendedStatus(), unit.SupportsLinearPcm(), unit.SupportsSwitchover(),
             unit.HasExtendedPacketSizes(), unit.HasFixedLinearAlgorithm(), unit.SupportsAutoLatency(),
             unit.SupportsLegacyIPMode(), unit.KeepsRightSilenceDetectionInMono(), unit.SupportsResequencer(),
             unit.AllowsRebootWithAuxData(), unit.HasStatisticsFields15(), unit.HasStatisticsFields16(),
             unit.SupportsReducedBandwidth(), unit.SupportsReducedBandwidthModeChoice(),
             unit.SupportsExtendedSilenceTimeout(), unit.SupportsLockedUnicast() })
        EXPECT_TRUE(on);
}

// The option is trimmed and then compared with "1", so " 1 " turns switchover on, while "0" and
// "yes" both leave it off.
TEST_F(DLiteObject, SwitchoverBeforeTheWordFollowsTheSwitchBoxOption)
{
    for (const char* value : { " 1 ", "0", "yes" }) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("SwitchBox"),
            QString::fromLatin1(value)));
        // A new unit is built after the option is written, so the result holds whether the option
        // is read in the constructor or at the call. The fixture's unit already existed before the
        // option changed.
        TDLite fresh(nullptr);
        EXPECT_EQ(fresh.SupportsSwitchover(), QByteArray(value).trimmed() == "1");
    }
}

// The answer passes through three stages: without a system record it is no, with a record but no
// word the firmware version decides, and once a word has come the version no longer counts.
TEST_F(DLiteObject, SnmpNeedsTheSystemRecordAndReadsItsFirmwareBeforeTheWord)
{
    EXPECT_FALSE(unit.SupportsSnmp());
    struct TCase {
        const char* Firmware;
        bool Snmp;
    };
    // The dividing line lies above 1.2 and no higher than 1.3. Text after the number does not
    // hurt, as "1.3 beta" shows, but a text without a number counts as unsupported.
    for (const TCase& c : { TCase { "1.32", true }, TCase { "1.2", false }, TCase { "1.3 beta", true },
             TCase { "garbage", false } }) {
        SCOPED_TRACE(c.Firmware);
        ASSERT_TRUE(GiveMcuRecord(unit, Mcu(c.Firmware)));
        EXPECT_EQ(unit.SupportsSnmp(), c.Snmp);
    }
    // Once the word is there, bit 3 alone decides.
    GiveWord(0x08);
    // The firmware is chosen to contradict the bit: 1.0 would be refused by version, yet 0x08
    // grants SNMP. The pair below turns this round, with 2.0 and a word that lacks the bit.
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu("1.0")));
    EXPECT_TRUE(unit.SupportsSnmp());
    GiveWord(0x80);
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu("2.0")));
    EXPECT_FALSE(unit.SupportsSnmp());
}

TEST_F(DLiteObject, AlarmTypesAndBaudCodes)
{
    EXPECT_EQ(unit.GetAlarmTypeCount(), 5);
    TAlarmType type;
    unit.GetAlarmType(0, type);
    EXPECT_EQ(type.Name, "Auto Sync Alarm");
    EXPECT_EQ(type.Code, 1);
    EXPECT_EQ(TDLite::AlarmTypeName(12), "Audio Alarm 2");
    EXPECT_EQ(TDLite::AlarmTypeName(14), "Audio Alarm 4");
    // An unknown code gives an empty name, not an error, whereas an index outside the list throws.
    EXPECT_EQ(TDLite::AlarmTypeName(5), "");
    // With five types the valid indices are 0 to 4, so 5 is the first one past the end.
    EXPECT_THROW(unit.GetAlarmType(5, type), ERangeError);
    EXPECT_EQ(TDLite::BaudCodeToIndex(8), 6);
    // The way back is not the inverse: codes 7 and 8 share list index 6, and index 6 is written as
    // 7.
    EXPECT_EQ(TDLite::BaudIndexToCode(TDLite::BaudCodeToIndex(8)), 7);
    EXPECT_FALSE(unit.AlarmsConfigurable());
}

// A refusal takes three things together: aux data is enabled, something is being sent (route 1, or
// a SIP line in call state 3), and the feature word does not permit the reboot.
TEST_F(DLiteObject, RebootIsRefusedWhileAuxDataGoesOut)
{
    struct TCase {
        const char* Name;
        bool AuxRecord;
        bool AuxData;
        bool Route1;
        bool SipCall;
        quint32 Word; // 0: none received
        bool Allowed;
    };
    // The second row is the plain refusal. The rows after it change the sender, remove it, switch
    // aux off or add the permitting word, so each condition is seen to matter by itself.
    const TCase cases[] = {
        { "no aux record", false, true, true, false, 0, true },
        { "aux data while route 1 sends", true, true, true, false, 0, false },
        { "aux data during a SIP call", true, true, false, true, 0, false },
        { "aux data, nothing sent", true, true, false, false, 0, true },
        { "aux data off", true, false, true, false, 0, true },
        { "the unit allows it", true, true, true, false, 1u << 14, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCapturedDLite fresh;
        // When no aux record is delivered the AuxData column has no effect, which is why the first
        // row can say true and still expect the reboot to be allowed.
        if (c.AuxRecord) {
            TDLite_Aux_Configuration aux;
            aux.AuxDataEnabled = c.AuxData;
            ASSERT_TRUE(GiveAuxRecord(fresh, aux));
        }
        ASSERT_TRUE(GiveIPRecord(fresh, IPRecord(false, c.Route1)));
        fresh.SipLineStates[0].CallState = c.SipCall ? 3 : 0;
        // A nonzero Word says that a word is delivered, but its bytes are fixed here and must
        // agree with the table: 1 << 14 is 0x4000, which is 00 00 40 00 with the high byte first.
        if (c.Word) {
            const QByteArray bytes = FromHex("00 00 40 00");
            TDatagramStream stream(bytes.constData(), int(bytes.size()));
            fresh.HandleAlarmBits(stream);
        }
        // The text starts out filled, so an allowed reboot has to clear it; leaving it alone would
        // fail the second check.
        QByteArray reason = "stale";
        EXPECT_EQ(fresh.CanReboot(reason), c.Allowed);
        EXPECT_EQ(reason, c.Allowed ? QByteArray() : QByteArray(TDLite::AuxRebootRefusal));
    }
    // Pins the opening sentence of the refusal and leaves the rest of the text free to change.
    EXPECT_TRUE(QByteArray(TDLite::AuxRebootRefusal).startsWith("Cannot reboot this unit while Aux data is being transmitted."));
}

TEST_F(DLiteObject, ThePopupMenuRebootsAndIdentifiesTheUnit)
{
    ScopedUserLevel admin(utAdmin);
    QList<QByteArray> captions;
    for (const TUnitMenuItem& item : unit.PopupMenuItems())
        captions.append(item.Caption);
    EXPECT_TRUE(captions.contains("Reboot..."));
    EXPECT_TRUE(captions.contains("Identify Unit..."));

    ScriptedHost host;
    RunCaption(unit, "Identify Unit...", host);
    EXPECT_EQ(SentOfType(unit, 46).size(), 1u);

    // Aux data going out on route 1: the reboot is refused with its reason.
    TDLite_Aux_Configuration aux;
    aux.AuxDataEnabled = true;
    ASSERT_TRUE(GiveAuxRecord(unit, aux));
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(false, true)));
    RunCaption(unit, "Reboot...", host);
    EXPECT_EQ(host.LastText(), TDLite::AuxRebootRefusal);
    // No type 6 message may have gone out. The count after the second attempt relies on this,
    // since unit.Sent is not cleared in between.
    EXPECT_TRUE(SentOfType(unit, 6).empty());
    // Route 1 off: asked, then rebooted.
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(false, false)));
    RunCaption(unit, "Reboot...", host);
    EXPECT_EQ(host.LastText(), "Are you sure you wish to reboot this unit?");
    // The one message belongs to the second attempt: the host let the question pass and the unit
    // then sent the reboot.
    EXPECT_EQ(SentOfType(unit, 6).size(), 1u);
}

TEST_F(DLiteObject, PendingRecordsAreGivenWithOrWithoutAWindow)
{
    TDLite_Aux_Configuration aux;
    // 99 is a marker. A get that fails must not touch the caller's record, so the marker has to
    // survive it.
    aux.BaudCode = 99;
    EXPECT_FALSE(unit.GetAuxConfiguration(aux));
    EXPECT_EQ(aux.BaudCode, 99); // left as it was
    TDLite_Aux_Configuration sent;
    sent.BaudCode = 3;
    sent.AuxDataEnabled = true;
    ASSERT_TRUE(GiveAuxRecord(unit, sent));
    ASSERT_FALSE(unit.Viewing());
    ASSERT_TRUE(unit.GetAuxConfiguration(aux));
    EXPECT_EQ(aux, sent);
    TDLite_Audio_Configuration audio;
    // Records are held separately for each card, so having the aux record does not make an audio
    // record available.
    EXPECT_FALSE(unit.GetAudioConfiguration(audio));
}

TEST_F(DLiteObject, AlarmCategoryListsComeFromTheSystemRecord)
{
    QByteArray lists[3];
    // The lists are made 27 long, seven more than the record's 20 codes, and filled with a marker,
    // so the tail shows whether anything past the codes is written.
    for (QByteArray& list : lists)
        list = QByteArray(27, char(0x5A));
    EXPECT_FALSE(unit.GetAlarmCategoryLists(lists[0], lists[1], lists[2]));
    // Without the record the unit is asked for it.
    const std::vector<QByteArray> asked = SentOfType(unit, 3);
    ASSERT_EQ(asked.size(), 1u);
    // The message header takes eight bytes, so byte 8 is the first of the contents. In a request
    // it names the slot, and 9 is the slot of the system-control record.
    EXPECT_EQ(quint8(asked[0].at(8)), 9);
    EXPECT_EQ(lists[0], QByteArray(27, char(0x5A)));

    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    ASSERT_TRUE(unit.GetAlarmCategoryLists(lists[0], lists[1], lists[2]));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(quint8(lists[0].at(i)), i + 1);
    EXPECT_EQ(quint8(lists[1].at(0)), 11);
    EXPECT_EQ(quint8(lists[2].at(19)), 14);
    // Places 20 to 26 keep the marker: the call overwrites the first 20 entries in place and
    // neither clears nor shortens the lists.
    for (int i = 20; i < 27; ++i)
        for (const QByteArray& list : lists)
            EXPECT_EQ(list.at(i), char(0x5A)) << i;
}

// The write starts from the last received record, not from the pending one. Otherwise changing the
// alarm lists would also send edits the operator has yet to apply.
TEST_F(DLiteObject, WritingTheCategoriesSendsTheReceivedRecordWithOnlyItsListsReplaced)
{
    TManualSteps steps;
    const QByteArray critical(20, char(12)), major(20, char(13)), minor(20, char(0));
    // Before a system record has arrived there is nothing to put the lists into, so the operator
    // gets one message and the unit gets nothing.
    EXPECT_FALSE(unit.SetAlarmCategoryLists(critical, major, minor));
    ASSERT_EQ(sinks.Messages.size(), 1);
    EXPECT_EQ(sinks.Messages[0], TDLite::NoUnitForAlarmsText);
    EXPECT_TRUE(unit.Sent.empty());

    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    // An edit the operator has not applied yet.
    TDLite_MCU_Configuration edited = Mcu();
    // These two fields lie outside the alarm lists. They must be absent from the datagram and
    // still present in the pending record afterwards.
    edited.Gateway = "10.20.0.254";
    edited.ControlWord155 = 777;
    ASSERT_TRUE(unit.SetMcuConfiguration(edited));
    ASSERT_TRUE(unit.McuEdited);
    unit.Sent.clear();
    ASSERT_TRUE(unit.SetAlarmCategoryLists(critical, major, minor));
    const std::vector<QByteArray> writes = SentOfType(unit, 5);
    ASSERT_EQ(writes.size(), 1u);
    // 217 is the 8-byte header, 1 byte for the slot and the 208-byte record, which is why the
    // decode below starts at byte 9.
    ASSERT_EQ(writes[0].size(), 217);
    EXPECT_EQ(quint8(writes[0].at(8)), 9);
    TDLite_MCU_Configuration sent;
    ASSERT_TRUE(TDLite_MCU_Record::Decode(writes[0].mid(9), sent));
    EXPECT_EQ(sent.Gateway, "10.20.0.1");
    EXPECT_EQ(sent.ControlWord155, 0);
    EXPECT_EQ(sent.CriticalAlarmCodes[0], 12);
    EXPECT_EQ(sent.MajorAlarmCodes[19], 13);
    EXPECT_EQ(sent.MinorAlarmCodes[0], 0);
    // The edit stays pending, with its flag, and the lists are the new ones.
    EXPECT_TRUE(unit.McuEdited);
    TDLite_MCU_Configuration pending;
    ASSERT_TRUE(unit.GetMcuConfiguration(pending));
    EXPECT_EQ(pending.Gateway, "10.20.0.254");
    EXPECT_EQ(pending.ControlWord155, 777);
    // The new codes also go into the pending record. If they did not, applying the gateway edit
    // later would send the old lists back to the unit.
    EXPECT_EQ(pending.CriticalAlarmCodes[5], 12);
    // Short lists are refused before anything is sent.
    unit.Sent.clear();
    // One entry too few in a single list is enough to refuse all three.
    EXPECT_FALSE(unit.SetAlarmCategoryLists(QByteArray(19, '\0'), major, minor));
    EXPECT_TRUE(unit.Sent.empty());
}

// The records are delivered before the level is lowered, so a missing system record cannot be what
// stops the list write.
TEST_F(DLiteObject, AReadOnlyUserChangesNothingOnTheUnit)
{
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(true, true)));
    ASSERT_TRUE(GiveAuxRecord(unit, TDLite_Aux_Configuration()));
    factory.SetUserAccessLevel(utReadOnly);
    const QByteArray list(20, char(11));
    EXPECT_FALSE(unit.SetAlarmCategoryLists(list, list, list));
    unit.RestoreDefaults();
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_GT(ConsoleLinesContaining("refused: the unit is read-only here"), 0);
}

// The records are checked before the first write, so a refusal leaves the unit with its settings
// whole and not half reset.
TEST_F(DLiteObject, FactoryDefaultsNeedTheRecordsBeforeSendingAnything)
{
    unit.RestoreDefaults();
    EXPECT_TRUE(unit.Sent.empty());
    ASSERT_EQ(sinks.Messages.size(), 1);
    EXPECT_EQ(sinks.Messages[0], TDLite::RestoreDefaultsRefusal);
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(true, true)));
    unit.RestoreDefaults();
    EXPECT_TRUE(unit.Sent.empty()) << "the aux record is still missing";
}

TEST_F(DLiteObject, FactoryDefaultsSendEachRecordInTurn)
{
    TManualSteps steps;
    ASSERT_TRUE(WriteConfigOption(QStringLiteral("Zenthar"), QStringLiteral("DefaultLocalSipPassword"),
        QStringLiteral("s3cret")));
    Deliver(unit, StatusReply({}));
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(true, true)));
    ASSERT_TRUE(GiveAudioRecord(unit, TDLite_Audio_Configuration()));
    TDLite_Aux_Configuration aux;
    aux.AuxDataEnabled = true;
    aux.BaudCode = 2;
    ASSERT_TRUE(GiveAuxRecord(unit, aux));
    // Dropping what was sent so far makes the order below start with the first message of the
    // restore.
    unit.Sent.clear();
    unit.RestoreDefaults();
    // Audio, IP, SIP server, local user, port ranges, the clock, system
    // control, aux; then everything is asked for again.
    std::vector<quint8> order;
    // Neighbouring messages of the same type are folded into one entry. Audio and IP are both type
    // 5 and give a single 5, as do system control and aux at the end.
    for (const SentDatagram& d : unit.Sent)
        if (order.empty() || order.back() != d.Type())
            order.push_back(d.Type());
    const std::vector<quint8> expected { 5, 47, 46, 73, 4, 5 };
    // This must be an ASSERT, because the comparison below takes begin() + 6 and needs at least
    // six entries. The requests that follow the writes make the list longer, so just its start is
    // compared.
    ASSERT_GE(order.size(), expected.size()) << Hex(QByteArray(reinterpret_cast<const char*>(order.data()), int(order.size())));
    EXPECT_EQ(std::vector<quint8>(order.begin(), order.begin() + 6), expected);
    const std::vector<QByteArray> writes = SentOfType(unit, 5);
    ASSERT_EQ(writes.size(), 4u);
    // The slots in the order written: audio 1, IP 8, system control 9, aux 6.
    const int slotOfWrite[] = { 1, 8, 9, 6 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quint8(writes[size_t(i)].at(8)), slotOfWrite[i]) << i;
    TDLite_IP_Configuration ip;
    ASSERT_TRUE(TDLite_IP_Record::Decode(writes[1].mid(9), ip));
    EXPECT_FALSE(ip.ReceiveEnabled);
    EXPECT_FALSE(ip.Routes[0].Enabled);
    EXPECT_EQ(ip.IPPort, 5004);
    EXPECT_EQ(ip.PacketSize, 512);
    EXPECT_EQ(ip.ReceiveLatency, 100);
    EXPECT_EQ(ip.Routes[4].Address, "0.0.0.0");
    TDLite_Aux_Configuration sentAux;
    ASSERT_TRUE(TDLite_Aux_Record::Decode(writes[3].mid(9), sentAux));
    TDLite_Aux_Configuration defaults;
    // The delivered record had code 2, so a 7 here can only come from the defaults. The other aux
    // fields are expected to equal a newly constructed record.
    defaults.BaudCode = 7;
    EXPECT_EQ(sentAux, defaults);
    // The local user's password is the setting's, sent in the unit's own
    // message and nowhere else.
    const std::vector<QByteArray> users = SentOfType(unit, 46);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_TRUE(users[0].contains("s3cret"));
    EXPECT_EQ(ConsoleLinesContaining("s3cret"), 0);
    // Defaults go straight to the unit and must not remain behind as edits waiting to be applied.
    EXPECT_FALSE(unit.McuEdited || unit.IPEdited || unit.AudioEdited || unit.AuxEdited);
}

// The setting is looked up at the call, so a changed option counts at once; without the option a
// built-in value is used.
TEST_F(DLiteObject, TheDefaultLocalSipPasswordIsASetting)
{
    EXPECT_EQ(TDLite::DefaultLocalSipPassword(), "quiltmob");
    ASSERT_TRUE(WriteConfigOption(QStringLiteral("Zenthar"), QStringLiteral("DefaultLocalSipPassword"),
        QStringLiteral("other")));
    EXPECT_EQ(TDLite::DefaultLocalSipPassword(), "other");
}

TEST_F(DLiteObject, RatesAverageTheLastFourSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(unit.AverageRate(0)));
    // Five samples go into a memory of four, so 99 drops out and 10, NaN, 30, NaN remain. NaN
    // takes a place but is left out of the mean: (10 + 30) / 2 = 20. Dividing by four would give
    // 10.
    for (double rate : { 99.0, 10.0, nan, 30.0, nan })
        unit.PushRate(1, rate);
    EXPECT_DOUBLE_EQ(unit.AverageRate(1), 20.0);
    EXPECT_TRUE(std::isnan(unit.AverageRate(0)));
    unit.ClearRateHistory(1);
    EXPECT_TRUE(std::isnan(unit.AverageRate(1)));
    unit.PushRate(7, 1.0); // no such kind: ignored
    EXPECT_TRUE(std::isnan(unit.AverageRate(7)));
    unit.PushRate(2, 5.0);
    unit.PreviousCounters[3] = 12;
    unit.ResetStatisticsMemory();
    EXPECT_TRUE(std::isnan(unit.AverageRate(2)));
    // -1 stands for no earlier counter value; 0 would look like a real reading.
    EXPECT_EQ(unit.PreviousCounters[3], -1);
}

TEST_F(DLiteObject, TheStatisticsResetNeedsAnOpenClient)
{
    unit.SetIPStatistic(TAbstractQelUnit::ipsAudioRxBytes, 1234);
    unit.SendStatisticsReset();
    const std::vector<QByteArray> resets = SentOfType(unit, 19);
    ASSERT_EQ(resets.size(), 1u);
    // The whole message is the 8-byte header: 0x13 is type 19, and the last two bytes are zero
    // because no contents follow.
    EXPECT_EQ(Hex(resets[0]), Hex(FromHex("4b4f564100 13 0000")));
    EXPECT_EQ(unit.IPStatistic(TAbstractQelUnit::ipsAudioRxBytes), -1);

    // This unit is never opened. Nothing can be sent, so its statistic is kept as well and is not
    // wiped without the unit having been told.
    TCapturedDLite closed;
    closed.SetIPStatistic(TAbstractQelUnit::ipsAudioRxBytes, 1234);
    closed.SendStatisticsReset();
    EXPECT_TRUE(closed.Sent.empty());
    EXPECT_EQ(closed.IPStatistic(TAbstractQelUnit::ipsAudioRxBytes), 1234);
}

TEST_F(DLiteObject, ActiveConnectionsFollowTheModeTheUnitReported)
{
    EXPECT_FALSE(unit.ActiveConnectionKinds().Listed());
    TDLite_IP_Configuration ip = IPRecord(false, true);
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    TConnectionKinds kinds = unit.ActiveConnectionKinds();
    EXPECT_EQ(kinds.Mode, "IP");
    EXPECT_EQ(kinds.Image(), 1);
    ip.IPMode = 1;
    ip.ReceiveEnabled = true;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    kinds = unit.ActiveConnectionKinds();
    EXPECT_EQ(kinds.Mode, "SIP");
    // Receiving and route 1 are both enabled here, yet in SIP mode they do not count: a connection
    // is listed once a line is in a call.
    EXPECT_FALSE(kinds.Listed());
    unit.SipLineStates[0].CallState = 3;
    EXPECT_EQ(unit.ActiveConnectionKinds().Image(), 0);
    // An edit not yet applied changes nothing.
    TDLite_IP_Configuration edited = ip;
    // The mode comes from the received record. The pending one now says 0, and the answer must
    // still be SIP.
    edited.IPMode = 0;
    ASSERT_TRUE(unit.SetIPCardConfiguration(edited));
    EXPECT_EQ(unit.ActiveConnectionKinds().Mode, "SIP");
}

TEST_F(DLiteObject, TheConfiguredAddressIsThePendingSystemRecords)
{
    QByteArray text = "old";
    unit.GetConfiguredIPAddress(text);
    // Unlike the record getters, which leave the caller's value alone, this one empties the text
    // when there is no record.
    EXPECT_EQ(text, "");
    ASSERT_TRUE(GiveMcuRecord(unit, Mcu()));
    unit.GetConfiguredIPAddress(text);
    EXPECT_EQ(text, "10.20.0.6");
}

} // namespace
