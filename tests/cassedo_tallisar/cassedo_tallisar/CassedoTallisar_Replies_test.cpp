// The codec unit's replies and its fast poll: the card table of the status
// reply, the profile markers, the acknowledgement that moves the unit, the
// SIP tables, the IP statistics block and the order of the polled requests
// on ticks driven by hand.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "Unit_Test_Support.h"
#include "util/Console.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// Hand-built reply frames go through Deliver into a unit that captures its outgoing datagrams, and
// the tests then read the unit's state, the console lines or the captured datagrams. For the poll
// tests, Tick runs a single FastPoll and turns what it sent into short texts, so a whole polling
// sequence can be compared tick by tick. The polls keep their place inside the unit between ticks,
// so the order of the Tick calls is part of what is tested. Each test gets its own unit, already
// opened, and some build further units where a case needs an untouched one.
class CodecReplies : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // Ten status records of N bytes, record k byte i = 16 k + i.
    static QByteArray StatusPayload(int n)
    {
        // For records of up to 16 bytes the values don't repeat, so a byte read from the wrong
        // place shows up as a wrong value: record 3 byte 4 is 52, and no other byte is 52.
        QByteArray p;
        for (int k = 0; k < 10; ++k)
            for (int i = 0; i < n; ++i)
                p.append(char(16 * k + i));
        return p;
    }
    // What one tick sent, as "type" or "type:byte8" texts, leaving out the
    // level poll's status requests.
    std::vector<std::string> Tick()
    {
        // Datagrams left from setup or from the tick before would otherwise be counted as this
        // tick's.
        unit.Sent.clear();
        unit.FastPoll();
        std::vector<std::string> out;
        for (const SentDatagram& d : unit.Sent) {
            if (d.Type() == 2)
                continue;
            std::string text = std::to_string(d.Type());
            // Byte 8 is the first byte after the header and says which slot, page or entry is
            // asked for. The cast to quint8 makes 0xFF read as 255, where a signed char would give
            // -1.
            if (d.Type() == 3 || d.Type() == 21 || d.Type() == 23 || d.Type() == 25 || d.Type() == 29)
                text += ":" + std::to_string(quint8(d.Bytes.at(8)));
            // In this message the entry number is one byte further on, so the texts run "40:0",
            // "40:1" and so on.
            if (d.Type() == 40)
                text += ":" + std::to_string(quint8(d.Bytes.at(9)));
            out.push_back(text);
        }
        return out;
    }

    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecReplies, StatusRecordsFillTheCardTableInTheUnitsByteOrder)
{
    struct Case {
        int PayloadBytes;
        bool Taken;
    };
    // A reply holds ten records of equal length, so 120 bytes are ten records of 12 and 150 are
    // ten of 15. 125 does not divide by ten and must be refused whole.
    const Case cases[] = { { 120, true }, { 150, true }, { 125, false } };
    // Wire byte of each card table entry byte 0-11.
    const int wireOfEntry[12] = { 0, 1, 2, 3, 4, 8, 9, 10, 11, 7, 5, 6 };
    // Entry byte 5 comes from wire byte 8, and wire bytes 7, 5 and 6 end up in entry bytes 9, 10
    // and 11. Slot 2's entry byte 5 is therefore (32 + 8) ^ 1 = 41 in the loop below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PayloadBytes);
        TCodec fresh { nullptr, utTallisar };
        fresh.Open("10.1.1.2");
        Deliver(fresh, Frame(2, StatusPayload(12))); // a good table first
        const auto before = fresh.CardTable;
        // The refused payload is a valid 120-byte reply with five bytes added, so only its length
        // can be the reason for refusing it.
        QByteArray payload = c.PayloadBytes == 125 ? StatusPayload(12) + QByteArray(5, '\x77')
                                                   : StatusPayload(c.PayloadBytes / 10);
        if (c.Taken) // make the table differ from the first one
            for (char& b : payload)
                b = char(b ^ 0x01);
        Deliver(fresh, Frame(2, payload));
        // A refused reply must leave the earlier table as it was, not half overwritten. The count
        // of 1 also shows that the good first reply raised no error.
        if (!c.Taken) {
            EXPECT_EQ(fresh.CardTable, before);
            EXPECT_EQ(fresh.CardTableBoundaryErrors, 1);
            continue;
        }
        const int n = c.PayloadBytes / 10;
        // Slot 9 is left out of this loop because its byte 4 is masked: 148 ^ 1 = 149, and 149 &
        // 0x3F = 21.
        for (int slot = 0; slot < 9; ++slot)
            for (int e = 0; e < 12; ++e)
                EXPECT_EQ(fresh.CardTable[size_t(slot)][size_t(e)], quint8((16 * slot + wireOfEntry[e]) ^ 0x01))
                    << "slot " << slot << " entry byte " << e << " n " << n;
        // Slot 9's byte 4 loses bits 7 and 6.
        EXPECT_EQ(fresh.CardTable[9][4], quint8(((16 * 9 + 4) ^ 0x01) & 0x3F));
        // Entry bytes from 12 on stay 0 even for the 15-byte records, whose wire bytes 12 to 14
        // are not 0 in record 1.
        for (int e = 12; e < 20; ++e)
            EXPECT_EQ(fresh.CardTable[1][size_t(e)], 0);
    }
}

TEST_F(CodecReplies, RepeatedBadStatusRepliesWriteOneConsoleLineAndCountTheRest)
{
    // Lines already on the console are subtracted, so the test does not depend on what was written
    // before it.
    const int before = ConsoleLinesContaining("Card Struct Boundary Error");
    for (int i = 0; i < 3; ++i)
        Deliver(unit, Frame(2, QByteArray(125, '\0')));
    EXPECT_EQ(ConsoleLinesContaining("Card Struct Boundary Error") - before, 1);
    EXPECT_EQ(unit.CardTableBoundaryErrors, 3);
}

TEST_F(CodecReplies, OnlyASingleAudioProfileReplySetsItsMarker)
{
    // The marker starts at a value no reply carries. The first reply has index 0xFF and all 25
    // records of 32 bytes, and such a whole-table reply must not touch it.
    unit.AudioProfileReplyIndex = -1;
    Deliver(unit, Frame(21, QByteArray(1, '\xFF') + QByteArray(25 * 32, '\0')));
    EXPECT_EQ(unit.AudioProfileReplyIndex, -1);
    Deliver(unit, Frame(21, QByteArray(1, '\x07') + QByteArray(32, '\0')));
    EXPECT_EQ(unit.AudioProfileReplyIndex, 7);
    // A reply shorter than its records is dropped.
    Deliver(unit, Frame(21, QByteArray(1, '\x03') + QByteArray(10, '\0')));
    EXPECT_EQ(unit.AudioProfileReplyIndex, 7);
}

TEST_F(CodecReplies, EnteringTheModifiedStateTwiceSendsOneModifiedMessage)
{
    // The second call finds the unit already modified and sends nothing, so the type 28 message
    // goes out on the change of state and not on each call.
    unit.SetModified(true);
    unit.SetModified(true);
    EXPECT_EQ(unit.Count(28), 1);
}

TEST_F(CodecReplies, AnAcknowledgedMcuWriteMovesTheUnitToItsNewAddress)
{
    struct Case {
        const char* Name;
        quint8 Slot;
        const char* Text;
        QByteArray Reported;
        QByteArray Expected;
    };
    // The unit moves only when three things hold together: the acknowledgement is for slot 9, its
    // text is DONE, and the reported address is still the one the unit is open on. Each later row
    // breaks one of them.
    const Case cases[] = {
        { "slot 9 done", 9, "DONE", "10.1.1.1", "10.1.1.9" },
        { "slot 8 done", 8, "DONE", "10.1.1.1", "10.1.1.1" },
        { "slot 9 refused", 9, "FAIL", "10.1.1.1", "10.1.1.1" },
        { "address taken elsewhere", 9, "DONE", "10.1.1.7", "10.1.1.1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCodec u { nullptr, utCassedo };
        u.Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "10.1.1.9";
        u.StoreReceivedMcuConfiguration(mcu);
        u.ReportedAddress1 = c.Reported;
        // The length 5 takes the text's terminating NUL along with its four letters.
        Deliver(u, Frame(5, QByteArray(1, char(c.Slot)) + QByteArray(c.Text, 5)));
        EXPECT_EQ(u.IPAddress(), c.Expected);
    }
}

TEST_F(CodecReplies, BadEntriesAndPagesAreDroppedWithAConsoleLine)
{
    // An entry is 68 bytes: a four-byte index with its low byte last, then 64 bytes of address.
    // The zero fill ends the shorter address.
    QByteArray entry(68, '\0');
    entry[3] = char(253);
    std::memcpy(entry.data() + 4, "sip:far@x", 9);
    const int refusedBefore = ConsoleLinesContaining("SIP address-book entry 253");
    Deliver(unit, Frame(40, QByteArray(1, '\x08') + entry));
    EXPECT_EQ(ConsoleLinesContaining("SIP address-book entry 253") - refusedBefore, 1);

    // The same bytes with index 5 are accepted, so it was the index 253 alone that had the entry
    // refused; the last entry of the book is 252.
    entry[3] = char(5);
    Deliver(unit, Frame(40, QByteArray(1, '\x08') + entry));
    TCassedoTallisar_SIP_Address_Book_Entry held;
    ASSERT_TRUE(unit.GetSipAddressBookEntry(5, held));
    EXPECT_EQ(held.Address, "sip:far@x");

    const int pagesBefore = ConsoleLinesContaining("unknown sub-type 14");
    // Sub-type 14 is past the highest name page the unit asks for, 13. Neither reload flag may be
    // set, or a dropped page would pass for fresh names.
    Deliver(unit, Frame(25, QByteArray(1, '\x0E') + QByteArray(5376, '\0')));
    EXPECT_EQ(ConsoleLinesContaining("unknown sub-type 14") - pagesBefore, 1);
    EXPECT_FALSE(unit.SpeedDialsReloaded);
    EXPECT_FALSE(unit.IPProfilesReloaded);
}

TEST_F(CodecReplies, TheDualDestinationReplyDecodesBothLines)
{
    QByteArray r(48, '\0');
    r[1] = 1;
    r[2] = 3;
    r[4] = 0;
    r[5] = 12;
    r[7] = 4;
    std::memcpy(r.data() + 8, "0123456789012345678999", 20); // longer than kept
    std::memcpy(r.data() + 28, "555", 3);
    Deliver(unit, Frame(61, r));
    const auto& s = unit.DualDestinationState;
    EXPECT_TRUE(s.Received);
    EXPECT_TRUE(unit.IsDualDestinationMode());
    EXPECT_TRUE(s.Line1Up);
    EXPECT_TRUE(s.Line2Up);
    EXPECT_EQ(s.Line2SpeedDial, 12);
    EXPECT_EQ(s.Line1SpeedDial, 4);
    // The 20-byte field is filled to its end with no NUL, and the first 19 digits are kept.
    EXPECT_EQ(s.Line2Number, "0123456789012345678");
    EXPECT_EQ(s.Line1Number, "555");
}

TEST_F(CodecReplies, IPStatisticsOfBothFormatsFillTheSameBlock)
{
    // Stream 2's first word 0x01020304 and its 16-bit value at 24 0x0506.
    auto stream = [](int bytes) {
        QByteArray s(bytes, '\0');
        s[0] = 1, s[1] = 2, s[2] = 3, s[3] = 4, s[24] = 5, s[25] = 6;
        return s;
    };
    struct Case {
        const char* Name;
        quint32 FeatureWord1;
        int StreamBytes;
    };
    // Bit 0 of the feature word selects the extended format, and bit 5 adds four bytes to each
    // stream record, 92 instead of 88. The ten records are read at this stride, so a wrong size
    // shifts each stream after the first.
    const Case cases[] = { { "old format", 0, 56 }, { "extended with SIP", 0x21, 92 }, { "extended", 0x01, 88 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray payload("HEADER01");
        // The other nine streams are filled with 0x11, so a byte taken from a neighbour is easy to
        // tell from stream 2's.
        for (int k = 0; k < 10; ++k)
            payload += k == 1 ? stream(c.StreamBytes) : QByteArray(c.StreamBytes, '\x11');
        std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes> block {};
        ASSERT_TRUE(TCassedoTallisar_IP_Statistics::BuildIPStatisticsBlock(payload.constData(), int(payload.size()), c.FeatureWord1, block));
        EXPECT_EQ(std::memcmp(block.data(), "HEADER01", 8), 0);
        quint32 word = 0;
        quint16 half = 0;
        // The block keeps 88 bytes per stream after an 8-byte header whatever the wire size, so
        // stream 2 starts at 96. Copying straight into an integer shows that the values are
        // already in the host's byte order.
        std::memcpy(&word, block.data() + 8 + 88, 4);
        std::memcpy(&half, block.data() + 8 + 88 + 24, 2);
        EXPECT_EQ(word, 0x01020304u);
        EXPECT_EQ(half, 0x0506);
        // Stream 3 starts where stream 2's wire record ended.
        EXPECT_EQ(block[8 + 2 * 88], 0x11);
        // Beyond what the format carries the records stay 0.
        const int carried = c.StreamBytes == 56 ? 56 : (c.FeatureWord1 & 0x20) ? 88 : 76;
        // Where fewer than 88 bytes are carried, the first byte past them in stream 3 must be 0:
        // byte 240 for the old format, byte 260 for the extended one. Filler copied too far would
        // show as 0x11.
        if (carried < 88) {
            EXPECT_EQ(block[size_t(8 + 2 * 88 + carried)], 0);
        }
    }
    std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes> block {};
    // 100 bytes after the header are fewer than ten streams of 56, so the length alone must refuse
    // the payload.
    EXPECT_FALSE(TCassedoTallisar_IP_Statistics::BuildIPStatisticsBlock("HEADER01", 8 + 100, 0, block));
}

TEST_F(CodecReplies, AFullRefreshPollsTheSectionsOneTickAtATime)
{
    // A SIP unit with 150 speed dials, its window closed.
    unit.StoreFeatures("23", 1u << 5, 0, 0, 0);
    // These two values come back at the end of the sequence, as "29:4" and "23:9".
    unit.Calls().CallIPProfile = 4;
    unit.Calls().ShownSpeedDial = 9;
    unit.RefreshAll = true;
    unit.RequestAllConfiguration();

    using V = std::vector<std::string>;
    EXPECT_EQ(Tick(), (V { "3:9" }));
    EXPECT_EQ(Tick(), (V { "3:8", "48", "45", "77", "74" }));
    int entry = 0;
    // 253 address book entries at ten a tick take 26 ticks, and the last one sends just three. Two
    // ticks have gone before, so poll 8 is the tenth.
    for (int poll = 1; poll <= 26; ++poll) {
        SCOPED_TRACE(poll);
        V expected;
        if (poll == 8) // the tenth tick: the full-status step
            expected.push_back("21:255");
        for (int i = 0; i < 10 && entry <= 252; ++i)
            expected.push_back("40:" + std::to_string(entry++));
        EXPECT_EQ(Tick(), expected);
    }
    EXPECT_EQ(Tick(), (V { "3:1" }));
    // For a table of 150 the upper pages 5 to 7 are asked for before 2 to 4, one page a tick.
    for (int page : { 5, 6, 7, 2, 3, 4 })
        EXPECT_EQ(Tick(), (V { "25:" + std::to_string(page) }));
    EXPECT_EQ(Tick(), (V { "29:4" }));
    EXPECT_EQ(Tick(), (V { "23:9" }));
    // With the sections done the poll falls quiet and does not start over.
    EXPECT_EQ(Tick(), V {});
}

TEST_F(CodecReplies, NamePagesFollowTheUnitsTableSize)
{
    struct Case {
        const char* Name;
        TQelUnitType Type;
        quint32 FeatureWord1;
        std::vector<int> Pages;
    };
    // Larger tables add pages in groups of three, and the group with the highest numbers is asked
    // for first.
    const Case cases[] = {
        { "tallisar", utTallisar, 0, { 2, 3, 4 } },
        { "cassedo, 150", utCassedo, 0, { 5, 6, 7, 2, 3, 4 } },
        { "cassedo, 256", utCassedo, 1u << 3, { 11, 12, 13, 8, 9, 10, 5, 6, 7, 2, 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCodec u { nullptr, c.Type };
        u.Open("10.1.1.3");
        u.StoreFeatures("23", c.FeatureWord1, 0, 0, 0);
        u.RequestUnitStatus();
        std::vector<int> pages;
        // Twenty ticks are more than the longest list of 12 pages needs, so a page asked for twice
        // or too many would be seen.
        for (int i = 0; i < 20; ++i) {
            u.Sent.clear();
            u.FastPoll();
            for (const SentDatagram& d : u.Sent)
                if (d.Type() == 25)
                    pages.push_back(quint8(d.Bytes.at(8)));
        }
        EXPECT_EQ(pages, c.Pages);
    }
}

TEST_F(CodecReplies, CardTableAnswersThePresenceAndTheNodesAlarmSummary)
{
    // Ten records of 20 bytes, with the presence of each slot in byte 1 of its record.
    QByteArray payload(200, '\0');
    for (int slot = 0; slot < 10; ++slot)
        payload[slot * 20 + 1] = char(slot == 3 ? 0 : 255); // slot 3 empty
    // 0x82 & 0x3F leaves 2, which is what UnitStatusFlags answers.
    payload[9 * 20 + 4] = char(0x82); // major, and a line bit the table drops
    Deliver(unit, Frame(2, payload));
    EXPECT_EQ(unit.SlotPresence(3), 0);
    EXPECT_EQ(unit.SlotPresence(8), 255);
    EXPECT_EQ(unit.UnitStatusFlags(), 2);
    // The alarm state is read after a Watchdog pass, which takes the flags into account.
    unit.Watchdog();
    EXPECT_EQ(unit.GetAlarmState(), 6);
}

TEST_F(CodecReplies, VersionByteBelow40RaisesTheUnitTypeWarning)
{
    struct Case {
        QByteArray Version;
        quint16 Warning;
    };
    // The first version byte decides: '4' is 52 and '(' is 40, both accepted, while 0x27 is 39 and
    // warns. The literal is split after \x27 because the digits behind it would otherwise join the
    // hex escape.
    const Case cases[] = {
        { "430", 0 }, { "(30", 0 }, { QByteArray("\x27" "30", 3), 3 }, { QByteArray("\0\0\0", 3), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version.toHex().constData());
        TCodec u { nullptr, utCassedo };
        u.Open("10.1.1.4");
        Deliver(u, Frame(44, c.Version + QByteArray(16, '\0')));
        EXPECT_EQ(u.UnitTypeWarning(), c.Warning);
    }
}

} // namespace
