// The Dunmore Lite unit's IP statistics: the three layouts of message 8 and
// their byte order, the counters and rate averages on the manual clock, the
// page's texts, and a unit on the test's own network answering each layout.
#include "DLite_Unit_Fixture.h"

#include "Test_Environment.h"
#include "base/Computer.h"
#include "dunmore_lite/DLite_Statistics.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

namespace S = DLiteStatistics;

namespace {

// Feature word masks. Bits 1 and 8 pick the reply layout through LayoutFor, and bit 16 widens an
// entry of the variable layout from 76 to 80 bytes. Bit 15 lowers the per-packet overhead in the
// rates, and bit 7 makes the port text use the entry's local port. The unit decodes by its own
// feature word, so a test must set the word before it encodes a reply.
constexpr quint32 Bit1 = 1u << 1, Bit7 = 1u << 7, Bit8 = 1u << 8, Bit15 = 1u << 15, Bit16 = 1u << 16;

// A reply whose roles use the entries given (255: not active).
S::TIP_Statistics_Reply Reply(std::initializer_list<quint8> roles)
{
    S::TIP_Statistics_Reply reply;
    // Roles start as inactive, so a short list leaves the later ones off. The position in the list
    // is the role and the value is the entry it uses: Reply({ 255, 255, 2 }) turns on aux receive
    // alone, on entry 2.
    reply.Header.fill(S::InactiveStream);
    int i = 0;
    for (quint8 entry : roles)
        reply.Header[size_t(i++)] = entry;
    return reply;
}

// An entry with every field set to a value of its own.
S::TStream_Entry Numbered(quint32 base)
{
    // Distinct values make a swapped or shifted field show up as a wrong number. With base 100 the
    // sequence errors are 104, Word16 is 105, Misconfigured is 117 and FloodedBuffer is 122, which
    // are the figures the page tests expect.
    S::TStream_Entry e;
    e.EntryWord0 = base + 1;
    e.Packets = base + 2;
    e.Bytes = base + 3;
    e.SequenceErrors = base + 4;
    e.Word16 = base + 5;
    e.LossOfConnection = base + 6;
    // The narrowing keeps the value as long as base + 19 stays below 65536; the largest base used
    // here is 9000.
    e.BufferFill = quint16(base + 7);
    e.BufferSize = quint16(base + 8);
    // The seven words take base + 9 to base + 15, which is why Word56 goes on with base + 16.
    for (int i = 0; i < 7; ++i)
        e.Words28[size_t(i)] = base + 9 + quint32(i);
    e.Word56 = base + 16;
    e.Misconfigured = base + 17;
    e.LocalPort = quint16(base + 18);
    e.ActualLatency = quint16(base + 19);
    e.TxBytes = base + 20;
    e.TxPackets = base + 21;
    e.FloodedBuffer = base + 22;
    return e;
}

// The part of an entry a layout carries (the fields that start below
// Bytes); the rest reads 0.
S::TStream_Entry Carried(S::TStream_Entry e, int bytes)
{
    // A field survives when its offset lies below the entry size. With 28 bytes the buffer fill at
    // 24 and the buffer size at 26 stay, while the first of Words28 at offset 28 is cleared.
    const auto keep = [bytes](auto& field, int offset) {
        if (offset >= bytes)
            field = 0;
    };
    keep(e.BufferFill, 24);
    keep(e.BufferSize, 26);
    // The seven words end at byte 56, so a 56-byte entry keeps them whole and loses the fields
    // from Word56 on.
    for (int i = 0; i < 7; ++i)
        keep(e.Words28[size_t(i)], 28 + 4 * i);
    keep(e.Word56, 56);
    keep(e.Misconfigured, 60);
    keep(e.LocalPort, 64);
    keep(e.ActualLatency, 66);
    keep(e.TxBytes, 68);
    keep(e.TxPackets, 72);
    // Offset 76 is the first one past a 76-byte entry, so this field comes through only with the
    // 80-byte form.
    keep(e.FloodedBuffer, 76);
    return e;
}

TEST(DLiteStatisticsLayout, TheFeatureBitsChooseTheLayoutAndItsSize)
{
    // Sizes follow from the header and ten entries: 8 + 10 * 56 = 568, 8 + 10 * 80 = 808 and 8 +
    // 10 * 76 = 768. The 902-byte layout is a fixed length instead, since 6 + 10 * 28 reaches just
    // 286. The third row sets bits 1 and 8 together to show that bit 8 wins.
    const struct {
        bool Bit1, Bit8, Bit16;
        S::TReplyLayout Layout;
        int Size, Carried;
    } cases[] = {
        { true, false, false, S::rl568, 568, 56 },
        { false, false, true, S::rl902, 902, 28 },
        { true, true, true, S::rlVariable, 808, 80 },
        { false, true, false, S::rlVariable, 768, 76 },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S::LayoutFor(c.Bit1, c.Bit8), c.Layout);
        S::TIP_Statistics_Reply reply = Reply({ 0, 1, 2, 3, 4, 5 });
        // Bases 1000 apart keep the entries' number ranges from overlapping, so a wrong entry
        // stride cannot pass by chance.
        for (int i = 0; i < S::EntryCount; ++i)
            reply.Entries[size_t(i)] = Numbered(quint32(i) * 1000);
        const QByteArray payload = S::EncodeReply(reply, c.Layout, c.Bit16);
        EXPECT_EQ(payload.size(), c.Size);
        // Filled beforehand so that the check below proves DecodeReply empties the note for a
        // complete reply.
        QByteArray note = "left over";
        const S::TIP_Statistics_Reply back = S::DecodeReply(payload, c.Layout, c.Bit16, &note);
        EXPECT_TRUE(note.isEmpty()) << note.constData();
        // The decoded entry is compared with the original cut down by Carried, because fields
        // beyond the layout's entry size must come back as 0 and not as leftovers of the next
        // entry.
        for (int i = 0; i < S::EntryCount; ++i)
            EXPECT_EQ(back.Entries[size_t(i)], Carried(reply.Entries[size_t(i)], c.Carried)) << c.Size << " entry " << i;
        // The 6-byte header of the 902-byte layout leaves bytes 6 and 7 at 0.
        EXPECT_EQ(back.Header[5], 5);
    }
}

TEST(DLiteStatisticsLayout, NumbersAreBigEndianAtTheirOffsets)
{
    // 902 bytes: 6 header bytes, then entries of 28 bytes.
    QByteArray payload(902, '\0');
    payload[0] = 1; // audio receive: entry 1
    payload[1] = char(255);
    // Entry 1 starts at byte 34, which puts Packets at 38, Word16 at 50 and the two buffer fields
    // at 58 and 60.
    const int entry1 = 6 + 28;
    payload.replace(entry1 + 4, 4, QByteArray::fromHex("01020304"));  // Packets
    payload.replace(entry1 + 16, 4, QByteArray::fromHex("0000ABCD")); // misconfigured here
    // One four-byte write covers two 16-bit fields: 0x0010 is 16 and 0x0960 is 2400.
    payload.replace(entry1 + 24, 4, QByteArray::fromHex("00100960")); // fill 16, size 2400
    const S::TIP_Statistics_Reply reply = S::DecodeReply(payload, S::rl902, false);
    // Stream follows the role's header byte to its entry and returns null for an inactive role, so
    // the pointer has to be checked before it is read.
    const S::TStream_Entry* rx = reply.Stream(S::srAudioReceive);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->Packets, 0x01020304u);
    EXPECT_EQ(rx->Word16, 0xABCDu);
    EXPECT_EQ(rx->BufferFill, 16);
    EXPECT_EQ(rx->BufferSize, 2400);
    EXPECT_EQ(reply.Stream(S::srAudioTransmit), nullptr);
    // A header byte of 0 names entry 0 and does not mean inactive; a zeroed payload therefore
    // turns a role on.
    EXPECT_EQ(reply.Stream(S::srAuxReceive), &reply.Entries[0]); // header byte 2 is 0
}

TEST(DLiteStatisticsLayout, VariableEntriesAreCutOrPaddedToTheCommonForm)
{
    // Entries of 100 bytes: the last 20 of each are skipped.
    QByteArray wide(8 + 10 * 100, '\0');
    // This sets the audio transmit role, but the checks below read Entries directly and do not
    // depend on it.
    wide[1] = 2;
    wide.replace(8 + 2 * 100 + 76, 4, QByteArray::fromHex("00000007")); // flooded buffer
    wide.replace(8 + 2 * 100 + 80, 4, QByteArray::fromHex("FFFFFFFF")); // beyond the form
    // This lies at 8 + 300 + 4 = 312. It is found only when the decoder steps by the 100 bytes the
    // payload length implies; a step of 80 would look at 252 and read 0.
    wide.replace(8 + 3 * 100 + 4, 4, QByteArray::fromHex("00000009"));  // the next entry's packets
    S::TIP_Statistics_Reply reply = S::DecodeReply(wide, S::rlVariable, true);
    EXPECT_EQ(reply.Entries[2].FloodedBuffer, 7u);
    EXPECT_EQ(reply.Entries[3].Packets, 9u);
    // Without feature bit 16 only 76 bytes are read.
    reply = S::DecodeReply(wide, S::rlVariable, false);
    // The 7 is still in the payload at offset 76 of the entry, but without the bit that offset is
    // past the part that is read.
    EXPECT_EQ(reply.Entries[2].FloodedBuffer, 0u);
    // A role naming an entry beyond the ten is not active.
    reply.Header[0] = 10;
    EXPECT_FALSE(reply.Active(S::srAudioReceive));
}

TEST(DLiteStatisticsLayout, ShortRepliesAreNamedAndReadAsZerosBeyondTheirEnd)
{
    for (S::TReplyLayout layout : { S::rl568, S::rl902, S::rlVariable }) {
        // The sizes end at different places: nothing at all, inside the header, one byte past the
        // 6-byte header yet one short of the 8-byte header, and within the entries.
        for (int size : { 0, 3, 7, 100 }) {
            // A nonzero fill separates bytes that were read from the zeros that stand for absent
            // ones.
            const QByteArray payload(size, char(0x11));
            QByteArray note;
            const S::TIP_Statistics_Reply reply = S::DecodeReply(payload, layout, true, &note);
            EXPECT_FALSE(note.isEmpty()) << layout << " " << size;
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(reply.Header[size_t(i)], i < size && i < (layout == S::rl902 ? 6 : 8) ? 0x11 : 0)
                    << layout << " " << size << " header " << i;
            // With 7 bytes in the 902-byte layout one byte of entry 0 has arrived, so the all-zero
            // check applies only to replies that end inside or right at the end of the header.
            if (size <= (layout == S::rl902 ? 6 : 8)) {
                EXPECT_EQ(reply.Entries[0], S::TStream_Entry {}) << layout << " " << size;
            }
        }
    }
}

// ---- The unit ---------------------------------------------------------------------------------

class DLiteStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.SetIPAddress("10.3.3.3");
        unit.FeatureWordReceived = true;
        // Bit 1 alone selects the 568-byte layout, which the tests use unless they change the
        // word.
        unit.FeatureWord = Bit1;
        TDLite_IP_Configuration ip = IPRecord(true, true);
        // The latency and the port reappear in the texts: "40 ms", and ports 5002 and 5004 counted
        // up from 5000.
        ip.ReceiveLatency = 40;
        ip.IPPort = 5000;
        ASSERT_TRUE(GiveIPRecord(unit, ip));
    }
    // A reply in the unit's layout with audio receive on entry 0 and audio
    // transmit on entry 1.
    void Send(quint32 rxBytes, quint32 rxPackets, quint32 txBytes, quint32 txPackets, bool transmit = true)
    {
        // With transmit false the role is 255 while entry 1 is still filled in, so the unit must
        // go by the header and not by the entry's contents.
        S::TIP_Statistics_Reply reply = Reply({ 0, quint8(transmit ? 1 : 255) });
        reply.Entries[0].Bytes = rxBytes;
        reply.Entries[0].Packets = rxPackets;
        reply.Entries[1].Bytes = txBytes;
        reply.Entries[1].Packets = txPackets;
        Deliver(reply);
    }
    // Encodes by the unit's current feature bits, so the bytes match the layout the unit will
    // decode with. The member hides the fixture function of the same name, which is why the call
    // inside is written with a leading ::.
    void Deliver(const S::TIP_Statistics_Reply& reply)
    {
        const S::TReplyLayout layout = S::LayoutFor(unit.FeatureBit(1), unit.FeatureBit(8));
        ::Deliver(unit, Frame(8, S::EncodeReply(reply, layout, unit.FeatureBit(16))));
    }
    // Dereferences the page without a check, so a reply has to be delivered first.
    const TDLite::TIPStatisticsPage& Page() const { return *unit.IPStatisticsPage(); }
    // Declared before the unit, so the manual clock is in place when the unit is built and is
    // still there when it is destroyed.
    platform::ScopedManualClock clock { 50000 };
    TCapturedDLite unit;
};

// A rate is bytes * 8 / 1024 over the seconds between two replies, that is bytes / 128 / seconds:
// 12800 / 128 / 0.2 = 500. Four replies have three gaps between them, hence three samples.
TEST_F(DLiteStatistics, FourRepliesAverageThreeSamples)
{
    int shown = 0;
    QObject::connect(&unit, &TDLite::IPStatisticsReceived, [&] { ++shown; });
    // Transmit deltas of 12800, 25600 and 38400 bytes in 200 ms: 500, 1000
    // and 1500 kbit/s.
    const quint32 bytes[4] = { 1000, 13800, 39400, 77800 };
    // The clock moves after each reply, so the fourth advance adds nothing to the average.
    for (quint32 b : bytes) {
        Send(0, 0, b, 0);
        clock.Advance(200);
    }
    ASSERT_NE(unit.IPStatisticsPage(), nullptr);
    EXPECT_EQ(shown, 4);
    // (500 + 1000 + 1500) / 3 = 1000. The argument of AverageRate is the role, 1 being audio
    // transmit.
    EXPECT_DOUBLE_EQ(unit.AverageRate(1), 1000.0);
    EXPECT_EQ(Page().Transmit_Bitrate_Label, "1000 Kb/s");
    EXPECT_EQ(Page().Transmitted_Packet_Count_Label, "0");
    // The count shown is the unit's latest total and not the sum of the differences: 77800 / 1024
    // = 75.98.
    EXPECT_EQ(Page().Transmit_Byte_Count_Label, "75.98 KB");
    // The receive counters stood still: 0 kbit/s, not "no rate".
    EXPECT_EQ(Page().Receive_Bitrate_Label, "0 Kb/s");
}

// A first reading has no earlier count to subtract. The label is then empty, which differs from "0
// Kb/s" for a counter that stood still and from "Not Active" for a role without an entry.
TEST_F(DLiteStatistics, TheFirstReplyHasNoRate)
{
    Send(5000, 10, 5000, 10);
    EXPECT_EQ(Page().Transmit_Bitrate_Label, "");
    EXPECT_EQ(Page().Receive_Bitrate_Label, "");
}

TEST_F(DLiteStatistics, AGapOfASecondOrMoreStartsTheAveragesAfresh)
{
    Send(0, 0, 0, 0);
    clock.Advance(200);
    Send(0, 0, 128000, 0); // 5000 kbit/s
    // The 1500 ms pass the one-second limit, so the earlier 5000 is dropped. The difference across
    // the gap still counts as the first new sample; with the old one kept the average would be
    // 2550.
    clock.Advance(1500);
    Send(0, 0, 128000 + 19200, 0); // 19200 / 128 / 1.5 = 100 kbit/s
    EXPECT_DOUBLE_EQ(unit.AverageRate(1), 100.0);
    EXPECT_EQ(Page().Transmit_Bitrate_Label, "100 Kb/s");
}

TEST_F(DLiteStatistics, AFallingCounterGivesNoSample)
{
    Send(0, 0, 1000, 0);
    clock.Advance(500);
    Send(0, 0, 1000 + 6400, 0); // 100 kbit/s
    clock.Advance(500);
    // The count falls from 7400 to 200. Subtracted as unsigned numbers that would be more than
    // four billion bytes, so the reply serves only as the new starting count and the average stays
    // at 100.
    Send(0, 0, 200, 0); // the unit restarted
    EXPECT_DOUBLE_EQ(unit.AverageRate(1), 100.0);
    clock.Advance(500);
    Send(0, 0, 200 + 19200, 0); // 300 kbit/s from the new count
    // The samples on both sides of the restart are averaged: (100 + 300) / 2 = 200.
    EXPECT_DOUBLE_EQ(unit.AverageRate(1), 200.0);
}

// At 64 packets in half a second the rate in kbit/s equals the bytes added per packet, because 64
// * n / 128 / 0.5 = n. The expected rates therefore read as 54 bytes for audio receive, 42 for aux
// receive and 1 with bit 15 set.
TEST_F(DLiteStatistics, PacketOverheadByDirectionAndFeatureBit15)
{
    const struct {
        quint32 Features;
        bool Aux;
        double Rate; // 64 packets and no bytes in 0.5 s
    } cases[] = {
        { Bit1, false, 54.0 }, { Bit1, true, 42.0 }, { Bit1 | Bit15, false, 1.0 }, { Bit1 | Bit15, true, 1.0 },
    };
    for (const auto& c : cases) {
        // A new unit for each case, so no counters or samples carry over from the one before.
        TCapturedDLite fresh;
        fresh.FeatureWordReceived = true;
        // The cases all set bit 1 and leave bits 8 and 16 clear, so the replies below can be
        // encoded as rl568 directly.
        fresh.FeatureWord = c.Features;
        // The reply with 0 packets is the starting count; the one with 64 gives the single sample.
        for (quint32 packets : { 0u, 64u }) {
            // Audio receive on entry 0, or aux-data receive on entry 2.
            S::TIP_Statistics_Reply reply = c.Aux ? Reply({ 255, 255, 2 }) : Reply({ 0 });
            reply.Entries[c.Aux ? 2 : 0].Packets = packets;
            ::Deliver(fresh, Frame(8, S::EncodeReply(reply, S::rl568, false)));
            clock.Advance(500);
        }
        EXPECT_DOUBLE_EQ(fresh.AverageRate(c.Aux ? 2 : 0), c.Rate) << c.Features << " aux " << c.Aux;
    }
}

TEST_F(DLiteStatistics, AuxDataAndRelaysCountAsOneDirection)
{
    // TxBytes and TxPackets start at offsets 68 and 72, which the 56-byte entries of the default
    // layout do not reach.
    unit.FeatureWord = Bit8 | Bit16;
    S::TIP_Statistics_Reply reply = Reply({ 255, 255, 2, 3, 4, 5 });
    // Entry 2 is the aux receive role and entry 4 is added to the same direction: 1000 + 24 = 1024
    // bytes, shown as 1.00 KB.
    reply.Entries[2].Bytes = 1000;
    reply.Entries[4].Bytes = 24;
    reply.Entries[3].Bytes = 99;      // TxBytes 0: the entry's own counts
    reply.Entries[5].TxBytes = 1;     // TxBytes counts the transmit direction
    reply.Entries[5].TxPackets = 2;
    // Left out of the total because TxBytes is nonzero. The packet count shown is 2 and not 502,
    // and the bytes are 99 + 1 = 100, or 0.10 KB.
    reply.Entries[5].Packets = 500;
    reply.Entries[2].BufferFill = 1200;
    Deliver(reply);
    EXPECT_EQ(Page().Aux_Receive_Byte_Count_Label, "1.00 KB");
    EXPECT_EQ(Page().Aux_Transmit_Byte_Count_Label, "0.10 KB");
    EXPECT_EQ(Page().Aux_Transmitted_Packet_Count_Label, "2");
    EXPECT_EQ(unit.IPStatistic(TDLite::ipsAuxRxBytes), 1024);
    EXPECT_TRUE(Page().AuxBufferActive);
    // The entry's own BufferSize is 0 here, yet the page gives 4800 as the size to draw the fill
    // against.
    EXPECT_EQ(Page().AuxBufferSize, 4800);
    EXPECT_EQ(Page().AuxBufferFill, 1200);
}

TEST_F(DLiteStatistics, InactiveStreamsKeepTheirLastCountsUntilReset)
{
    Send(4096, 40, 2048, 20);
    clock.Advance(200);
    // Transmit loses its role, so its counts of 20 packets and 2048 bytes stay on the page and
    // only the bitrate turns to "Not Active".
    Send(0, 0, 0, 0, false); // transmit stops; receive counters 0
    EXPECT_EQ(Page().Transmitted_Packet_Count_Label, "20");
    EXPECT_EQ(Page().Transmit_Byte_Count_Label, "2.00 KB");
    EXPECT_EQ(Page().Transmit_Bitrate_Label, "Not Active");
    // The reset drops the remembered counts. The next reply, with no role active, then has nothing
    // to keep and the count labels read "Not Active" as well.
    unit.ResetIPStatistics();
    clock.Advance(200);
    Deliver(Reply({})); // nothing active
    for (const QByteArray& label : { Page().Receive_Packet_Count_Label, Page().Receive_Byte_Count_Label,
             Page().Receive_Bitrate_Label, Page().Sequence_Errors_Label, Page().Loss_Of_Connection_Error_Count_Label,
             Page().Misconfigured_Packet_Count_Label, Page().Transmitted_Packet_Count_Label,
             Page().Aux_Receive_Packet_Count_Label, Page().Aux_Transmit_Byte_Count_Label })
        EXPECT_EQ(label, "Not Active");
    EXPECT_FALSE(Page().AudioBufferActive);
}

TEST_F(DLiteStatistics, FieldsFollowTheLayoutOfTheFeatureWord)
{
    S::TIP_Statistics_Reply reply = Reply({ 0 });
    // The value 105 lies at offset 16. The first layout shows it as misconfigured packets and the
    // second as resequencing activity, where misconfigured packets move to 117 from offset 60.
    reply.Entries[0] = Numbered(100);
    // Neither bit 1 nor bit 8: 902 bytes, misconfigured from offset 16.
    unit.FeatureWord = 0;
    Deliver(reply);
    EXPECT_EQ(Page().lblSequenceErrors, "Sequence Errors :");
    EXPECT_EQ(Page().Misconfigured_Packet_Count_Label, "105");
    EXPECT_FALSE(Page().ResequencingVisible);
    EXPECT_FALSE(Page().FloodedBufferVisible);
    EXPECT_EQ(unit.IPStatistic(TDLite::ipsMisconfigured), 105);
    // Bits 8 and 16: dropped packets, misconfigured at offset 60,
    // resequencing at 16, the flooded buffer.
    unit.FeatureWord = Bit8 | Bit16;
    // The same reply goes out again; Deliver encodes it anew because the feature word has changed.
    Deliver(reply);
    EXPECT_EQ(Page().lblSequenceErrors, "Dropped Packet Count :");
    EXPECT_EQ(Page().Sequence_Errors_Label, "104");
    EXPECT_EQ(Page().Misconfigured_Packet_Count_Label, "117");
    EXPECT_EQ(Page().Resequencing_Activity_Count_Label, "105");
    EXPECT_EQ(Page().lblFloodedBufferCount, "122");
    EXPECT_TRUE(Page().ResequencingVisible);
    EXPECT_TRUE(Page().FloodedBufferVisible);
    // The flooded buffer count is read through the statistic named ipsSpare.
    EXPECT_EQ(unit.IPStatistic(TDLite::ipsSpare), 122);
}

TEST_F(DLiteStatistics, LatencyBufferAndPortTexts)
{
    unit.FeatureWord = Bit8 | Bit16;
    S::TIP_Statistics_Reply reply = Reply({ 0 });
    // Differs from the configured 40 ms, so the text shows which of the two the page used.
    reply.Entries[0].ActualLatency = 37;
    reply.Entries[0].BufferSize = 2400;
    reply.Entries[0].BufferFill = 1200;
    reply.Entries[0].LocalPort = 5004;
    Deliver(reply);
    EXPECT_EQ(Page().lblAudioBuffMs, "40 ms");
    // The reply says 2400, while the unit and the page hold 4800.
    EXPECT_EQ(unit.AudioBufferSize, 4800);
    EXPECT_EQ(Page().AudioBufferSize, 4800);
    EXPECT_EQ(Page().AudioBufferFill, 1200);
    // Counted from the record's port 5000; the entry's local port 5004 plays no part until bit 7
    // is set.
    EXPECT_EQ(Page().lbPorts, "( Aux Data Port : 5002, Relay Port : 5004)");
    EXPECT_TRUE(Page().PortsVisible);
    // Auto latency shows the unit's own; a SIP unit shows its local ports.
    TDLite_IP_Configuration ip = *unit.IPConfiguration();
    // Latency 0 stands for Auto, which makes the page take the 37 ms from the reply.
    ip.ReceiveLatency = 0;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    // With bit 7 the three ports count up from the entry's local port: 5004, 5006 and 5008.
    unit.FeatureWord = Bit8 | Bit16 | Bit7;
    Deliver(reply);
    EXPECT_EQ(Page().lblAudioBuffMs, "37 ms");
    EXPECT_EQ(Page().lbPorts, "(IP Port: 5004, Aux Data Port: 5006, Relay Port: 5008)");
    // Without a local port there is nothing to count from, so the port text is hidden.
    reply.Entries[0].LocalPort = 0;
    Deliver(reply);
    EXPECT_FALSE(Page().PortsVisible);
}

TEST_F(DLiteStatistics, ABidirectionalRouteTakesTheTransmitCountsFromTheReceiveEntry)
{
    TDLite_IP_Configuration ip = *unit.IPConfiguration();
    // Direction 2 makes the transmit counts come from TxBytes and TxPackets of the receive entry,
    // even though the transmit role below is 255.
    ip.RouteDirection = 2;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    unit.FeatureWord = Bit8 | Bit16;
    S::TIP_Statistics_Reply reply = Reply({ 0, 255 });
    reply.Entries[0].TxBytes = 3072;
    reply.Entries[0].TxPackets = 12;
    Deliver(reply);
    EXPECT_EQ(Page().Transmitted_Packet_Count_Label, "12");
    EXPECT_EQ(Page().Transmit_Byte_Count_Label, "3.00 KB");
    EXPECT_EQ(unit.IPStatistic(TDLite::ipsAudioTxPackets), 12);
}

TEST_F(DLiteStatistics, AShortReplyIsNamedOnceAndReadAsZeros)
{
    // Counted first because the console may already hold such lines; the check is on the increase,
    // one line for three equal replies.
    const int before = ConsoleLinesContaining("statistics reply of 10 bytes");
    for (int i = 0; i < 3; ++i)
        ::Deliver(unit, Frame(8, QByteArray(10, '\0')));
    EXPECT_EQ(ConsoleLinesContaining("statistics reply of 10 bytes"), before + 1);
    ASSERT_NE(unit.IPStatisticsPage(), nullptr);
}

// ---- On the wire ------------------------------------------------------------------------------

constexpr const char* StatisticsHostAddress = "10.77.44.1";
constexpr const char* StatisticsUnitAddress = "10.77.44.2";

// Sends real requests through the computer's sockets and waits for the page, so encoding,
// transport, decoding and text are covered together for each layout.
TEST(DLiteStatisticsOnTheWire, AUnitOnTheNetworkAnswersInEachLayout)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(StatisticsHostAddress, StatisticsUnitAddress, &error)) << error.constData();
    // Declared first so that the sinks outlast the computer and the units below.
    ScopedUnitSinks sinks;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers());
    computer.StopEmulator();
    TFakeUnit fake(StatisticsUnitAddress, "Z0000001");
    ASSERT_TRUE(fake.Bound());
    // The reply hook holds layout and packets by reference, so the loop below changes what the
    // fake unit answers next.
    S::TReplyLayout layout = S::rl902;
    quint32 packets = 0;
    fake.ReplyHooks[8] = [&](const QByteArray&) {
        S::TIP_Statistics_Reply reply = Reply({ 0 });
        reply.Entries[0].Packets = packets;
        fake.Send(Frame(8, S::EncodeReply(reply, layout, true)));
    };
    TCapturedDLite unit;
    // The requests have to leave for the network here; elsewhere the unit's datagrams are just
    // collected.
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open(StatisticsUnitAddress);
    unit.FeatureWordReceived = true;
    const struct {
        quint32 Features;
        S::TReplyLayout Layout;
    } cases[] = { { 0, S::rl902 }, { Bit1, S::rl568 }, { Bit8 | Bit16, S::rlVariable } };
    for (const auto& c : cases) {
        // The feature word and the fake unit's layout must change together, since one decodes what
        // the other encodes.
        unit.FeatureWord = c.Features;
        layout = c.Layout;
        // The counts are 111, 222 and 333, so the page left by the previous case cannot satisfy
        // the wait for this one.
        packets += 111;
        const QByteArray expected = QByteArray::number(packets);
        ASSERT_TRUE(unit.RequestIPStatistics());
        // The page may not exist before the first reply, so the condition tests the pointer before
        // reading the label.
        EXPECT_TRUE(ProcessUntil([&] {
            return unit.IPStatisticsPage() && unit.IPStatisticsPage()->Receive_Packet_Count_Label == expected;
        })) << "layout " << c.Layout;
    }
}

} // namespace
