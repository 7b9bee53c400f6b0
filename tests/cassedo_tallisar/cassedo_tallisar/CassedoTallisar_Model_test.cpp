// The codec unit's model: its records and their setters, the modified
// state, the unit password typings, the preset tables and the capability
// queries over the firmware announcement.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "CassedoTallisar_Status_Frame.h"
#include "Unit_Test_Support.h"
#include "base/Unit_View.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

class CodecModel : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // The datagrams of one type, in order.
    std::vector<QByteArray> SentOfType(quint8 type) const { return unit.OfType(type); }
    // Puts the addresses in as a reply would, so they become the values a later edit is compared
    // with, and hands the same record back for the caller to overwrite with typed text.
    TCassedoTallisar_MCU_Configuration HeldMcu(const QByteArray& preferred, const QByteArray& alternate)
    {
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PreferredDNS = preferred;
        mcu.AlternateDNS = alternate;
        unit.StoreReceivedMcuConfiguration(mcu);
        return mcu;
    }

    // Members are built from the top and destroyed from the bottom: the sinks are in place before
    // the unit exists and outlast it, but view goes before the unit, which must not still hold it
    // then.
    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
    IUnit_View view;
};

// Each row stores a reported DNS pair, then sets a typed pair through the setter and reads the
// record back. The setter works here with no window attached.
TEST_F(CodecModel, McuAddressesAreStoredInNormalFormAndDnsCountsAsChangedOnlyWhenTheNormalFormDiffers)
{
    // Held is what the unit reported, Typed what the user enters, Stored the form the setter must
    // keep. DnsChanged compares Held with Stored, not with Typed.
    struct Case {
        const char* HeldPreferred;
        const char* HeldAlternate;
        const char* TypedPreferred;
        const char* TypedAlternate;
        const char* StoredPreferred;
        const char* StoredAlternate;
        bool DnsChanged;
    };
    const Case cases[] = {
        { "10.0.0.1", "10.0.0.2", "010.000.000.001", "10.0.0.2", "10.0.0.1", "10.0.0.2", false },
        { "10.0.0.1", "10.0.0.2", "010.000.000.009", "10.0.0.2", "10.0.0.9", "10.0.0.2", true },
        { "10.0.0.1", "10.0.0.2", "10.0.0.1", "010.000.000.003", "10.0.0.1", "10.0.0.3", true },
        { "0.0.0.0", "0.0.0.0", "", "000.0.0.00", "0.0.0.0", "0.0.0.0", false },
        { "0.0.0.0", "0.0.0.0", "192.168.001.020", "", "192.168.1.20", "0.0.0.0", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TypedPreferred + std::string(" / ") + c.TypedAlternate);
        // Leaving the modified state clears DnsChanged and McuModified, so the fourth row's false
        // can't be spoilt by the true that the third row left behind.
        unit.SetModified(false);
        TCassedoTallisar_MCU_Configuration typed = HeldMcu(c.HeldPreferred, c.HeldAlternate);
        typed.PreferredDNS = c.TypedPreferred;
        typed.AlternateDNS = c.TypedAlternate;
        // Leading zeros are read as decimal, not octal: 010 must give 10 rather than 8, and the
        // four-digit 0254 must give 254. These three values are the same in all rows, so they have
        // no part in DnsChanged.
        typed.UnitIPAddress = "010.001.002.003";
        typed.SubnetMask = "255.255.255.000";
        typed.Gateway = "010.1.2.0254";
        unit.SetMcuConfiguration(typed);
        TCassedoTallisar_MCU_Configuration stored;
        ASSERT_TRUE(unit.GetMcuConfiguration(stored));
        EXPECT_EQ(stored.PreferredDNS, c.StoredPreferred);
        EXPECT_EQ(stored.AlternateDNS, c.StoredAlternate);
        EXPECT_EQ(stored.UnitIPAddress, "10.1.2.3");
        EXPECT_EQ(stored.SubnetMask, "255.255.255.0");
        EXPECT_EQ(stored.Gateway, "10.1.2.254");
        EXPECT_EQ(unit.DnsChanged, c.DnsChanged);
        // The section counts as modified even in the rows where the DNS pair stays the same; the
        // two flags are independent.
        EXPECT_TRUE(unit.McuModified);
        EXPECT_TRUE(unit.Modified());
    }
}

// The three guards are tried one at a time, and the same edits are then stored once they are
// lifted, which shows that the guards and not the values caused the refusals.
TEST_F(CodecModel, SettersStoreNothingWhileTheConfigurationLoadsOrWithoutTheWindowOrInAReadOnlyView)
{
    TCassedoTallisar_IP_Card_Configuration ip;
    ip.UdpPort = 5004;
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = "10.9.9.9";
    // Six different numbers, so that two swapped fields would show when the ranges are read back.
    TCassedoTallisar_Port_Ranges ranges { 1, 2, 3, 4, 5, 6 };

    // No window shows the unit: the card edits are dropped (the MCU and
    // port ranges are not bound to the window).
    unit.SetIPCardConfiguration(ip);
    EXPECT_FALSE(unit.HasIPCardConfiguration());
    EXPECT_FALSE(unit.IPCardModified);

    unit.AttachView(&view);
    // The window is attached by now, so loading is the one reason left for the card edit to be
    // dropped. It also blocks the MCU record and port ranges, which need no window.
    unit.SetConfiguration_Loading(true);
    unit.SetIPCardConfiguration(ip);
    unit.SetMcuConfiguration(mcu);
    unit.SetPortRanges(ranges);
    EXPECT_FALSE(unit.HasIPCardConfiguration());
    EXPECT_FALSE(unit.HasMcuConfiguration());
    EXPECT_FALSE(unit.Modified());
    // Entering the modified state sends a datagram to the unit, so an empty list shows that no
    // refused edit got that far.
    EXPECT_TRUE(unit.Sent.empty());
    unit.SetConfiguration_Loading(false);

    unit.SetReadOnlyView(true);
    unit.SetMcuConfiguration(mcu);
    unit.SetUnitPasswordEntry(1, "secret");
    // No earlier step stored an MCU record, so its absence covers both the refusal while loading
    // and the one in the read-only view.
    EXPECT_FALSE(unit.HasMcuConfiguration());
    EXPECT_FALSE(unit.UnitPasswordEntered);
    unit.SetReadOnlyView(false);

    unit.SetIPCardConfiguration(ip);
    unit.SetPortRanges(ranges);
    // An assertion that stops the test, because the next line reads through the record pointer.
    ASSERT_TRUE(unit.HasIPCardConfiguration());
    EXPECT_EQ(unit.IPCardConfiguration()->UdpPort, 5004);
    TCassedoTallisar_Port_Ranges back {};
    unit.GetPortRanges(back);
    EXPECT_EQ(back, ranges);
    EXPECT_TRUE(unit.IPCardModified);
    EXPECT_TRUE(unit.PortRangesModified);
    unit.DetachView(&view);
}

// A reply must produce a new record object instead of writing into the held one. Otherwise a
// reader holding the pointer would see the fields change from V1.20 to V2.00 halfway through its
// work.
TEST_F(CodecModel, AReaderKeepsTheRecordItReadWhenAReplyReplacesIt)
{
    TCassedoTallisar_MCU_Configuration first;
    first.UnitRevision = "V1.20";
    unit.StoreReceivedMcuConfiguration(first);
    const TCassedoTallisar_MCU_Configuration* before = unit.McuConfiguration();
    TCassedoTallisar_MCU_Configuration second;
    second.UnitRevision = "V2.00";
    unit.StoreReceivedMcuConfiguration(second);
    EXPECT_EQ(unit.McuConfiguration()->UnitRevision, "V2.00");
    // Only the addresses are compared; the old record isn't read through the pointer. A record
    // overwritten in place would have kept its address.
    EXPECT_NE(before, unit.McuConfiguration());
}

TEST_F(CodecModel, EnteringTheModifiedStateTellsTheUnitOnceAndLeavingItClearsTheSectionFlags)
{
    // Entry 3 is neither of the two typings: it raises the password mark and enters the modified
    // state but stores no text, so the record built below is 32 zero bytes.
    unit.SetUnitPasswordEntry(3, "ignored");
    EXPECT_TRUE(unit.UnitPasswordEntered);
    EXPECT_TRUE(unit.Modified());
    EXPECT_FALSE(unit.HasUnitPasswordTyping(1));
    EXPECT_FALSE(unit.HasUnitPasswordTyping(2));
    QByteArray record;
    unit.Messages().BuildUnitPasswordRecord(record);
    EXPECT_EQ(record, QByteArray(32, '\0'));
    std::vector<QByteArray> sent = SentOfType(28);
    ASSERT_EQ(sent.size(), 1u);
    // Byte 5 is the message type, 0x1c = 28, and byte 8 is the first payload byte: 1 on entering
    // the modified state, 0 on leaving it.
    EXPECT_EQ(Hex(sent[0]), Hex(FromHex("4b4f564100 1c 0100 01")));

    // Entering again sends nothing more.
    unit.SetUnitPasswordEntry(1, "abc");
    // The message goes out on the change of state, not on each edit, so a second entry leaves the
    // count at one.
    EXPECT_EQ(SentOfType(28).size(), 1u);

    // The flags are raised directly instead of through their setters, which puts all nine up at
    // once whatever the setters require.
    unit.McuModified = unit.IPCardModified = unit.CodecModified = unit.AuxModified = true;
    unit.PortRangesModified = unit.SipServerModified = unit.LocalSipUsersModified = true;
    unit.AlgorithmPreferencesModified = unit.DnsChanged = true;
    unit.SetModified(false);
    EXPECT_FALSE(unit.McuModified || unit.IPCardModified || unit.CodecModified || unit.AuxModified
        || unit.PortRangesModified || unit.SipServerModified || unit.LocalSipUsersModified
        || unit.AlgorithmPreferencesModified || unit.DnsChanged);
    // The password mark stays for the commit.
    EXPECT_TRUE(unit.UnitPasswordEntered);
    // SentOfType returns a copy, so the list has to be fetched again to see the datagram that
    // leaving the state added.
    sent = SentOfType(28);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].at(8), 0);
}

TEST_F(CodecModel, UnitPasswordTypingsGoWithTheWindowAndAfterTheirSendAndAreNeverWrittenToTheConsole)
{
    const QByteArray secret = "Pa55-word-42";
    // The test compares counts before and after instead of expecting zero, so lines already on the
    // console don't matter.
    const int linesBefore = ConsoleLinesContaining(secret);
    unit.AttachView(&view);
    unit.SetUnitPasswordEntry(1, secret);
    unit.SetUnitPasswordEntry(2, secret);
    EXPECT_TRUE(unit.TypingsMatch());
    unit.DetachView(&view);
    // Detaching the window wipes both typings, so a password typed in one window can't be sent
    // after that window is gone.
    EXPECT_FALSE(unit.HasUnitPasswordTyping(1));
    EXPECT_FALSE(unit.HasUnitPasswordTyping(2));

    // No window is attached at this point, yet the typing is kept: password entries are refused in
    // a read-only view but don't depend on a window.
    unit.SetUnitPasswordEntry(1, secret);
    QByteArray record;
    unit.Messages().BuildUnitPasswordRecord(record);
    // The text stands at the front of the record with a zero byte after it: 11 characters, so the
    // first 12 bytes are compared.
    EXPECT_EQ(record.left(secret.size() + 1), secret + QByteArray(1, '\0'));
    EXPECT_EQ(unit.Messages().SendUnitPassword(record), TCassedoTallisar_Send::Sent);
    // A successful send uses up the typing; sending again needs the password typed again.
    EXPECT_FALSE(unit.HasUnitPasswordTyping(1));
    // A refused send (wrong size) says why without the payload.
    EXPECT_EQ(unit.Messages().SendUnitPassword(secret), TCassedoTallisar_Send::RangeError);
    EXPECT_EQ(ConsoleLinesContaining(secret), linesBefore);
}

TEST_F(CodecModel, SpeedDialsAndIPProfilesBeyond149AppearOnlyWithTheLargeTablesFeature)
{
    // Without the feature the tables hold numbers 0 to 149, so 149 is the last valid one and 150
    // gives null.
    EXPECT_NE(unit.GetSpeedDial(149), nullptr);
    EXPECT_EQ(unit.GetSpeedDial(150), nullptr);
    EXPECT_EQ(unit.GetIPProfile(150), nullptr);
    // Bit 2 is the neighbour of the bit that counts, bit 3, and must not enlarge the tables.
    unit.StoreFeatures("23", 1u << 2, 0, 0, 0);
    EXPECT_EQ(unit.GetSpeedDial(150), nullptr);
    unit.StoreFeatures("23", 1u << 3, 0, 0, 0);
    ASSERT_NE(unit.GetSpeedDial(150), nullptr);
    EXPECT_EQ(unit.GetSpeedDial(150)->Number, 150);
    // With bit 3 set the tables run to 255, and 256 is out of range again.
    EXPECT_NE(unit.GetIPProfile(255), nullptr);
    EXPECT_EQ(unit.GetSpeedDial(256), nullptr);
    // The audio table has 25 entries, 0 to 24, and isn't enlarged by the feature. Numbers past
    // either end give null from the getter and an empty text from the name query.
    EXPECT_EQ(unit.GetAudioProfile(25), nullptr);
    EXPECT_EQ(unit.GetAudioProfile(-1), nullptr);
    unit.AudioProfileAt(4)->Name = "Studio";
    EXPECT_EQ(unit.AudioProfileText(4), "4. Studio");
    EXPECT_EQ(unit.GetAudioProfileName(25), "");
}

TEST_F(CodecModel, TheUnitsAnnouncementSetsVersionTextFeatureWordsAndTheTableSize)
{
    // The payload is the version text closed by a zero byte, then four 32-bit words with the high
    // byte first. Word 1 = 8 is bit 3, the large tables; word 4 = 0x20000000 is bit 29, IP only.
    Deliver(unit, Frame(44, FromHex("323300 00000008 00000022 00000000 20000000")));
    EXPECT_EQ(unit.VersionText, "23");
    EXPECT_EQ(unit.FeatureWord1, 8u);
    EXPECT_EQ(unit.FeatureWord2, 0x22u);
    EXPECT_EQ(unit.FeatureWord4, 0x20000000u);
    EXPECT_TRUE(unit.IsIPOnly());
    EXPECT_NE(unit.GetSpeedDial(150), nullptr);

    // A short announcement replaces the whole old one; what it lacks is 0.
    Deliver(unit, Frame(44, FromHex("313300 00000001")));
    EXPECT_EQ(unit.VersionText, "13");
    EXPECT_EQ(unit.FeatureWord1, 1u);
    EXPECT_EQ(unit.FeatureWord2, 0u);
    EXPECT_EQ(unit.FeatureWord4, 0u);
    // Word 1 is now 1, so bit 3 is gone and the tables shrink back to 150 entries at once.
    EXPECT_EQ(unit.GetSpeedDial(150), nullptr);
}

TEST_F(CodecModel, SipSettingsHoldingThePlaceholdersCountAsNotConfigured)
{
    EXPECT_TRUE(unit.IsSipAddressBookConfigured()); // an empty book entry is no placeholder
    unit.EditSipAddressBookEntry(0, SipPlaceholder::AddressBookAddress);
    unit.EditSipAddressBookEntry(5, "sip:studio@10.0.0.9");
    // One placeholder is enough to make the whole book count as not configured, although entry 5
    // holds a real address.
    EXPECT_FALSE(unit.IsSipAddressBookConfigured());

    EXPECT_TRUE(unit.IsSipServerConfigured());
    unit.AttachView(&view);
    TCassedoTallisar_SIP_Server_Address_Configuration server;
    server.ServerAddress = SipPlaceholder::ServerAddress;
    unit.SetSipServer(server);
    EXPECT_FALSE(unit.IsSipServerConfigured());
    // With peer-to-peer on, the same placeholder address no longer matters.
    server.PeerToPeer = 1;
    unit.SetSipServer(server);
    EXPECT_TRUE(unit.IsSipServerConfigured());

    // The default here is the opposite of the server's: with no local user record the answer is
    // no.
    EXPECT_FALSE(unit.IsLocalSipUserConfigured());
    TCassedoTallisar_Local_SIP_Users user;
    user.UserAddress = SipPlaceholder::LocalUserAddress;
    unit.SetLocalSipUserRecord(user);
    EXPECT_FALSE(unit.IsLocalSipUserConfigured());
    user.UserAddress = "sip:desk@studio.example";
    unit.SetLocalSipUserRecord(user);
    EXPECT_TRUE(unit.IsLocalSipUserConfigured());
    EXPECT_TRUE(unit.LocalSipUsersModified && unit.SipServerModified);
    unit.DetachView(&view);

    EXPECT_FALSE(unit.IsAlgorithmPreferenceConfigured());
    std::array<TCassedoTallisar_Algorithm_Preference, 8> prefs {};
    // The last of the eight entries is the one marked, so the search has to reach the end of the
    // array.
    prefs[7].Used = 1;
    unit.SetAlgorithmPreferenceEntries(prefs);
    EXPECT_TRUE(unit.IsAlgorithmPreferenceConfigured());
}

// ---- Capability queries ----------------------------------------------------------------

TEST_F(CodecModel, FirmwareVersionQueriesFollowTheRevisionTextOnlyWithoutAVersionText)
{
    struct Case {
        const char* VersionText;
        const char* Revision; // nullptr: no MCU record
        bool TooOld;
        bool Snmp;
        bool Performance;
    };
    // The revision is read as a decimal number with or without its V, so 1.1 equals 1.10 and is
    // too old while 1.11 isn't. SNMP starts by 1.14 and performance monitoring by 1.16. In the
    // last row V1.05 alone would be too old, but the version text overrides that; performance
    // monitoring still follows the revision.
    const Case cases[] = {
        { "", "V1.10", true, false, false },
        { "", "V1.11", false, false, false },
        { "", "1.1", true, false, false },
        { "", "V1.14", false, true, false },
        { "", "V1.16", false, true, true },
        { "", "V0.0005", false, true, true },   // at or below 0.001: no usable number
        { "", "none", false, true, true },       // no number at all: -1
        { "", "", false, true, true },
        { "", nullptr, false, true, true },
        { "12", "V1.05", false, true, false },   // a version text: never too old, always SNMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.VersionText) + " / " + (c.Revision ? c.Revision : "(none)"));
        // A new unit for each row, because the row without a record needs a unit that has not
        // received one.
        TCodec codec(nullptr, utCassedo);
        codec.VersionText = c.VersionText;
        if (c.Revision) {
            TCassedoTallisar_MCU_Configuration mcu;
            mcu.UnitRevision = c.Revision;
            codec.StoreReceivedMcuConfiguration(mcu);
        }
        EXPECT_EQ(codec.IsFirmwareTooOld(), c.TooOld);
        EXPECT_EQ(codec.SupportsSnmp(), c.Snmp);
        EXPECT_EQ(codec.SupportsPerformanceMonitoring(), c.Performance);
    }
    // Pellaro and Mivane, and any unit that reported a dual-destination
    // state, monitor performance whatever their revision.
    TCodec pellaro(nullptr, utPellaro);
    TCassedoTallisar_MCU_Configuration old;
    old.UnitRevision = "V1.10";
    pellaro.StoreReceivedMcuConfiguration(old);
    EXPECT_TRUE(pellaro.SupportsPerformanceMonitoring());
    // The same V1.10 record on a Cassedo gives false, which shows that the unit type made the
    // difference above and the dual-destination mark does below.
    unit.StoreReceivedMcuConfiguration(old);
    EXPECT_FALSE(unit.SupportsPerformanceMonitoring());
    unit.DualDestinationReceived = true;
    EXPECT_TRUE(unit.SupportsPerformanceMonitoring());
}

TEST_F(CodecModel, VersionTextParsesIntoHardwareLevelAndAlgorithmSet)
{
    struct Case {
        const char* Text;
        bool Result;
        int Level;
        int Set;
    };
    // The first character gives the level, 0 to 4, and the second the set, 0 to 3; further
    // characters are ignored. Each is judged alone, and a bad or absent one falls back to level 1
    // or set 2 and makes the result false. So 53 keeps set 3 but takes level 1, and 2X keeps level
    // 2 but takes set 2.
    const Case cases[] = {
        { "2X", false, 2, 2 }, { "2", false, 1, 2 }, { "", false, 1, 2 }, { "31a", true, 3, 1 },
        { "40", true, 4, 0 }, { "53", false, 1, 3 }, { "03", true, 0, 3 }, { "14", false, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        unit.VersionText = c.Text;
        // -7 is no valid level or set, so an output left unwritten would show even where the call
        // returns false.
        int level = -7;
        int set = -7;
        EXPECT_EQ(unit.ParseVersionText(level, set), c.Result);
        EXPECT_EQ(level, c.Level);
        EXPECT_EQ(set, c.Set);
    }
}

TEST_F(CodecModel, FeatureQueriesReadTheirBitsAndAnswerFalseBeforeTheAnnouncement)
{
    struct Case {
        // A lambda without captures converts to a plain function pointer, which is all the table
        // needs.
        bool (*Query)(const TCassedoTallisar&);
        int Word; // 1 or 4
        int Bit;
    };
    // Through a function, not a member pointer: most queries live in a base class of the unit.
#define QUERY(name) [](const TCassedoTallisar& u) { return u.name(); }
    const Case cases[] = {
        { QUERY(SupportsExtendedIP), 1, 0 }, { QUERY(SupportsSevenOptos), 1, 1 },
        { QUERY(SupportsImuxLevels), 1, 2 }, { QUERY(SupportsLargePresetTables), 1, 3 },
        { QUERY(SupportsPulseStretching), 1, 4 }, { QUERY(SupportsSipFeature), 1, 5 },
        { QUERY(SupportsIsdnSettings), 1, 6 }, { QUERY(SupportsSpeedDialRedial), 1, 11 },
        { QUERY(SupportsPanicDial), 1, 12 }, { QUERY(SupportsFec), 1, 13 },
        { QUERY(SupportsNtp), 1, 14 }, { QUERY(SupportsPortSpeed), 1, 15 },
        { QUERY(SupportsBackupRestoreTimes), 1, 16 }, { QUERY(SupportsUnitSettings), 1, 17 },
        { QUERY(SupportsSnmpCommunities), 1, 18 }, { QUERY(SupportsUnitPassword), 1, 19 },
        { QUERY(SupportsImux8), 1, 20 }, { QUERY(SupportsBackupClock), 1, 22 },
        { QUERY(SupportsSwitchover), 1, 23 }, { QUERY(SupportsSdCardBackup), 1, 24 },
        { QUERY(SupportsFanAlarmSuppression), 1, 25 }, { QUERY(SupportsSipReregTime), 1, 26 },
        { QUERY(SupportsSeparateImpedances), 1, 28 }, { QUERY(IsQX40Variant), 4, 24 },
        { QUERY(SupportsSecondInterface), 4, 25 }, { QUERY(IsIPOnly), 4, 29 },
        { QUERY(HasDualPowerAndFans), 4, 31 },
    };
#undef QUERY
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.Word) + " bit " + std::to_string(c.Bit));
        // With no announcement at all the query must answer false.
        unit.ClearFeatures();
        EXPECT_FALSE(c.Query(unit));
        const quint32 only = 1u << c.Bit;
        // Every other bit of both words set: still off.
        unit.StoreFeatures("23", ~only, 0, 0, ~only);
        EXPECT_FALSE(c.Query(unit));
        // Sets the one bit in its own word and zero in the other. For word 1 bit 3 that is 8 and
        // 0, so a query reading the right bit number from the wrong word fails here.
        unit.StoreFeatures("23", c.Word == 1 ? only : 0, 0, 0, c.Word == 4 ? only : 0);
        EXPECT_TRUE(c.Query(unit));
    }
    EXPECT_TRUE(unit.SupportsSip() == unit.SupportsSipFeature());
}

TEST_F(CodecModel, AMivaneIsAlwaysIPOnly)
{
    // No announcement is delivered to either unit: the Mivane answers from its type, while the
    // Cassedo needs bit 29 of word 4.
    TCodec mivane(nullptr, utMivane);
    EXPECT_TRUE(mivane.IsIPOnly());
    EXPECT_FALSE(unit.IsIPOnly());
}

TEST_F(CodecModel, DisabledAlgorithmsFollowTheVersionLevelOrFeatureWordTwo)
{
    // Turns the bit set of disabled types round into the list of types still offered, in rising
    // order, for types 0 to 21.
    const auto offered = [](const TCassedoTallisar& u) {
        QList<int> types;
        for (int t = 0; t < 22; ++t)
            if (!u.DisabledAlgorithms.test(size_t(t)))
                types.append(t);
        return types;
    };
    unit.VersionText = "20"; // algorithm set 0
    unit.UpdateDisabledAlgorithms();
    EXPECT_EQ(offered(unit), QList<int>({ 0, 1, 2, 15, 17 }));
    // Set 3 offers the five types of set 0 and nine more. The list is worked out again by the call
    // that follows, after the version text changes.
    unit.VersionText = "23";
    unit.UpdateDisabledAlgorithms();
    EXPECT_EQ(offered(unit), QList<int>({ 0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 15, 17, 18 }));

    // Feature word 2 bits 4 (type 5), 9 (type 15) and 17 (type 4).
    TCodec pellaro(nullptr, utPellaro);
    pellaro.StoreFeatures("23", 0, (1u << 4) | (1u << 9) | (1u << 17), 0, 0);
    pellaro.UpdateDisabledAlgorithms();
    // This Pellaro carries the same version text 23 that gave fourteen types above, yet only the
    // three named by feature word 2 are offered: the word decides for this type.
    EXPECT_EQ(offered(pellaro), QList<int>({ 4, 5, 15 }));
    EXPECT_TRUE(pellaro.SupportsAlgorithm(4));
    EXPECT_FALSE(pellaro.SupportsAlgorithm(3));
}

TEST_F(CodecModel, StreamAndConnectionQueriesReadTheHeldRecords)
{
    // With no records held all three answers are false, standby included: an unknown mode isn't
    // taken for standby.
    EXPECT_FALSE(unit.IsStreamActive());
    EXPECT_FALSE(unit.IsInStandby());
    EXPECT_FALSE(unit.IsInActiveConnection());
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.PrimaryMode = 2; // IP
    unit.StoreReceivedMcuConfiguration(mcu);
    Deliver(unit, StatusFrame({ { TCassedoTallisar::McuSlot, 5, 2 } }));
    TCassedoTallisar_IP_Card_Configuration ip;
    unit.StoreReceivedIPCardConfiguration(ip);
    // IP mode alone isn't an active stream; one enabled transmit route is what makes it one.
    EXPECT_FALSE(unit.IsStreamActive());
    ip.TxRoutes[0].Enabled = 1;
    unit.StoreReceivedIPCardConfiguration(ip);
    EXPECT_TRUE(unit.IsStreamActive());
    EXPECT_TRUE(unit.IsInActiveConnection());
    // A codec record with the unit's logs off: no log download to guard.
    TCassedoTallisar_CODEC_Configuration codec;
    codec.CodecSettings.Algorithm = 15;
    unit.StoreReceivedCodecConfiguration(codec);
    EXPECT_FALSE(unit.IsInActiveConnection());
    EXPECT_TRUE(unit.IsLinearAudioInIP());
    // A pending mode goes before the held one: the records still say IP with algorithm 15, but the
    // answer already follows mode 3.
    unit.PendingPrimaryMode = 3;
    EXPECT_FALSE(unit.IsLinearAudioInIP());

    mcu.PrimaryMode = 4; // SIP: the first SIP line state decides
    unit.StoreReceivedMcuConfiguration(mcu);
    EXPECT_FALSE(unit.IsStreamActive());
    // The enabled IP route from above is still held, yet the stream counted as inactive until this
    // SIP line state was set.
    unit.SipCallState[0] = 3;
    EXPECT_TRUE(unit.IsStreamActive());
    mcu.PrimaryMode = 0;
    unit.StoreReceivedMcuConfiguration(mcu);
    EXPECT_TRUE(unit.IsInStandby());
}

// The mode the unit's status reports answers at once; the configuration
// record holds the old mode until its next copy comes (a mode changed at the
// unit's front panel).
TEST_F(CodecModel, ModeQuestionsFollowTheStatusBeforeTheRecord)
{
    const struct {
        quint8 Status;
        quint8 Record;
        bool IPMode;
        std::vector<quint8> Asked; // by the SIP status request
        bool Active;
    } rows[] = {
        { 2, 3, true, { 3 }, true },
        { 4, 2, false, { 60 }, false },
        { 3, 2, false, {}, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.Status));
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = row.Record;
        // The record goes in first and the status after it, as when the mode is changed at the
        // front panel and the held copy is out of date.
        unit.StoreReceivedMcuConfiguration(mcu);
        Deliver(unit, StatusFrame({ { TCassedoTallisar::McuSlot, 5, row.Status } }));
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.TxRoutes[0].Enabled = 1;
        unit.StoreReceivedIPCardConfiguration(ip);
        EXPECT_EQ(unit.IsIPMode(), row.IPMode);
        EXPECT_EQ(unit.IsInActiveConnection(), row.Active);
        // Empties the list so that datagrams sent while the row was being set up aren't counted as
        // part of the status request.
        unit.Sent.clear();
        unit.RequestSipStatus();
        EXPECT_EQ(unit.Types(), row.Asked);
    }
}

} // namespace
