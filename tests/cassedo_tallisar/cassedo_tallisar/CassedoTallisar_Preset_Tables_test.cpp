// The codec unit's large tables (speed dials, IP profiles, SIP address
// book) are made by their first write: until then they read as a fresh
// table (entry i numbered i, all else empty), and what one unit writes,
// by a reply or an edit, stays that unit's.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"

#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// What a unit holds of entry i of each table: the records it would send
// and the fields they leave out.
struct TPreset_Table_Entry {
    QByteArray Dial;
    QByteArray Profile;
    QByteArray Book;
    int DialNumber = -1;
    int ProfileNumber = -1;
    int BookIndex = -1;
    bool operator==(const TPreset_Table_Entry&) const = default;
};

TPreset_Table_Entry PresetTableEntryOf(const TCassedoTallisar& unit, int i)
{
    TPreset_Table_Entry e;
    EXPECT_TRUE(unit.Messages().BuildSpeedDialRecord(i, e.Dial));
    EXPECT_TRUE(unit.Messages().BuildIPProfileRecord(i, e.Profile));
    if (i < TCassedoTallisar::SipAddressBookSize) {
        EXPECT_TRUE(unit.Messages().BuildSipAddressBookEntryRecord(i, e.Book));
        e.BookIndex = unit.SipAddressBook()[size_t(i)].Index;
    }
    e.DialNumber = unit.GetSpeedDial(i)->Number;
    e.ProfileNumber = unit.GetIPProfile(i)->Number;
    return e;
}

class CodecPresetTables : public ::testing::Test {
protected:
    // A unit with the large tables (256 entries).
    static void Announce(TCassedoTallisar& unit) { unit.StoreFeatures("23", 1u << 3, 0, 0, 0); }

    ScopedUnitSinks sinks;
};

TEST_F(CodecPresetTables, ATableNeverWrittenReadsAsTheFreshTableAWrittenOneStartedFrom)
{
    TCodec fresh { nullptr, utCassedo };
    TCodec written { nullptr, utCassedo };
    Announce(fresh);
    Announce(written);
    // One entry of each table written: the tables of Written are made.
    written.SpeedDialAt(0)->Name = "Studio";
    written.IPProfileAt(0)->Name = "Studio";
    ASSERT_TRUE(written.EditSipAddressBookEntry(0, "sip:studio@10.0.0.9"));
    for (int i = 0; i < TCassedoTallisar::PresetTableSize; ++i) {
        SCOPED_TRACE(i);
        const TPreset_Table_Entry entry = PresetTableEntryOf(fresh, i);
        EXPECT_EQ(entry.DialNumber, i);
        EXPECT_EQ(entry.ProfileNumber, i);
        if (i < TCassedoTallisar::SipAddressBookSize) {
            EXPECT_EQ(entry.BookIndex, i);
        }
        EXPECT_TRUE(fresh.GetSpeedDial(i)->Name.isEmpty());
        EXPECT_TRUE(fresh.GetIPProfile(i)->Name.isEmpty());
        if (i > 0) {
            EXPECT_EQ(entry, PresetTableEntryOf(written, i));
        }
    }
    EXPECT_EQ(written.SpeedDialText(0), "0. Studio");
    EXPECT_EQ(fresh.SpeedDialText(0), "0. ");
    EXPECT_EQ(written.IPProfileText(0), "0. Studio");
    EXPECT_EQ(fresh.IPProfileText(0), "0. ");
    EXPECT_EQ(written.SipAddressBook()[0].Address, "sip:studio@10.0.0.9");
    EXPECT_TRUE(fresh.SipAddressBook()[0].Address.isEmpty());
}

TEST_F(CodecPresetTables, RepliesAndEditsWriteOnlyTheirOwnUnitsTables)
{
    TCodec sender { nullptr, utCassedo };
    sender.SpeedDialAt(5)->Name = "Outside broadcast";
    sender.SpeedDialAt(5)->DialNumbers[0] = "0123456";
    sender.SpeedDialAt(5)->AudioProfile = 2;
    sender.IPProfileAt(6)->Name = "Remote";
    sender.IPProfileAt(6)->UdpPort = 5004;
    QByteArray dial;
    QByteArray profile;
    ASSERT_TRUE(sender.Messages().BuildSpeedDialRecord(5, dial));
    ASSERT_TRUE(sender.Messages().BuildIPProfileRecord(6, profile));

    TCodec receiver { nullptr, utCassedo };
    TCodec other { nullptr, utCassedo };
    ASSERT_TRUE(receiver.Decoder().ProcessSpeedDial(5, dial));
    ASSERT_TRUE(receiver.Decoder().ProcessIPProfile(6, profile));
    ASSERT_TRUE(receiver.EditSipAddressBookEntry(7, "sip:remote@10.0.0.7"));
    EXPECT_EQ(receiver.GetSpeedDial(5)->Name, "Outside broadcast");
    EXPECT_EQ(receiver.GetSpeedDial(5)->DialNumbers[0], "0123456");
    EXPECT_EQ(receiver.GetSpeedDial(5)->AudioProfile, 2);
    EXPECT_EQ(receiver.GetIPProfile(6)->Name, "Remote");
    EXPECT_EQ(receiver.GetIPProfile(6)->UdpPort, 5004);
    EXPECT_EQ(receiver.SipAddressBook()[7].Address, "sip:remote@10.0.0.7");
    EXPECT_EQ(receiver.SipAddressBook()[7].Modified, 1);

    // Neither a unit made before nor one made after reads any of it.
    TCodec later { nullptr, utCassedo };
    for (const TCassedoTallisar* unit : { static_cast<const TCassedoTallisar*>(&other),
             static_cast<const TCassedoTallisar*>(&later) }) {
        EXPECT_TRUE(unit->GetSpeedDial(5)->Name.isEmpty());
        EXPECT_TRUE(unit->GetSpeedDial(5)->DialNumbers[0].isEmpty());
        EXPECT_EQ(unit->GetSpeedDial(5)->AudioProfile, 0);
        EXPECT_TRUE(unit->GetIPProfile(6)->Name.isEmpty());
        EXPECT_EQ(unit->GetIPProfile(6)->UdpPort, 0);
        EXPECT_TRUE(unit->SipAddressBook()[7].Address.isEmpty());
        EXPECT_EQ(unit->SipAddressBook()[7].Modified, 0);
    }
}

} // namespace
