// The Kova message set: every request's exact bytes, and the records of the
// replies with their receive rules.
#include "kova/Kova_Messages.h"
#include "Unit_Test_Support.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Pins the byte format of the Kova messages by calling the encoders and decoders directly, with no
// unit object and no socket. The first tests compare encoded datagrams with hex: whole for the
// short requests, by length and leading bytes for the uploads that carry a block. The later ones
// feed raw blocks to the decoders and check the values that the receive rules store, which can
// differ from the values sent. Messages and records are described by field tables, so one test
// also checks that those tables fit their lengths. The tests share no state and can run in any
// order.
struct RequestCase {
    const TMessageLayout* Layout;
    std::vector<quint32> Values;
    const char* Expected; // whole datagram, hex
};

TEST(KovaRequests, EveryShortRequestHasItsExactBytes)
{
    using namespace KovaMessages;
    // Each hex string is a five-byte prefix, the type byte at offset 5, a two-byte word and then
    // the body. Values holds just the fields the caller supplies; fixed body bytes come from the
    // layout. Stream entry request { 8, 23 } ends in 08 17, while ClearAlarms takes no value and
    // still sends 09.
    const RequestCase cases[] = {
        { &RequestIdentity, {}, "4b4f564100 00 0000" },
        { &RequestDateTime, {}, "4b4f564100 01 0000" },
        { &RequestStatus, {}, "4b4f564100 02 0000" },
        { &RequestCardConfiguration, { 7 }, "4b4f564100 03 0000 07" },
        { &RebootCard, { 3 }, "4b4f564100 06 0001 03" },
        { &ClearAlarms, {}, "4b4f564100 07 0100 09" },
        { &RequestStreamEntry, { 8, 23 }, "4b4f564100 0a 0100 08 17" },
        { &ReprogramCard, { 2 }, "4b4f564100 0c 0001 02" },
        { &RequestCardResult, { 2 }, "4b4f564100 0d 0001 02" },
        { &RequestUnitLog, {}, "4b4f564100 0e 0000" },
        { &RequestIPQuickStatistics, { 7 }, "4b4f564100 12 0100 07 00" },
        { &ClearIPPerformanceStatistics, { 8 }, "4b4f564100 13 0000 08" },
        { &RequestStreamAlarms, { 7 }, "4b4f564100 14 0100 07 00" },
        { &RequestSipAddressBookEntry, { 7, 21 }, "4b4f564100 28 0100 07 15" },
        { &RequestLocalSipUser, { 8, 5 }, "4b4f564100 2d 0000 08 05" },
        { &RequestSipServerAddress, { 7 }, "4b4f564100 30 0000 07" },
        { &SendSipCallCommand, { 7, 3, 1 }, "4b4f564100 31 0000 07 03 01" },
        { &RequestPresetState, {}, "4b4f564100 34 0100 09 00" },
        { &SendCommitEnd, {}, "4b4f564100 35 0100 09 00" },
        { &RestorePrimary, {}, "4b4f564100 37 0100" },
        { &RecallPreset, { 5 }, "4b4f564100 38 0100 05" },
        { &RequestPresetNames, {}, "4b4f564100 39 0000" },
        { &SendAuxRelayStates, { 4, 0xA5 }, "4b4f564100 3b 0002 04 a5" },
        { &RequestStreamStatisticsEntry, { 7, 31 }, "4b4f564100 3e 0200 07 1f" },
        { &RelockClockSource, { 7 }, "4b4f564100 41 0000 07" },
        { &RequestPingResult, { 8 }, "4b4f564100 42 0000 08" },
        { &RequestSapSessions, { 7, 9 }, "4b4f564100 47 0100 07 09" },
        { &RequestPortRanges, { 8 }, "4b4f564100 4a 0100 08" },
        { &RequestAlgorithmPreferences, { 7, 7 }, "4b4f564100 4d 0000 07 07" },
        { &RequestE1T1PerformanceStatistics, { 8, 2 }, "4b4f564100 4e 0000 08 02" },
    };
    for (const RequestCase& c : cases) {
        // The buffer is exactly as long as the layout, so an encoder that needs more room than
        // Length declares cannot pass.
        QByteArray out(c.Layout->Length, '\0');
        // A wrong length ends the whole test here, because comparing the bytes of a half-written
        // buffer would say nothing useful.
        ASSERT_EQ(EncodeMessage(*c.Layout, c.Values.data(), int(c.Values.size()), out.data(), out.size()),
            c.Layout->Length)
            << c.Layout->Name;
        // Both sides are printed as spaced hex so that a failure shows which byte differs.
        EXPECT_EQ(out.toHex(' '), FromHex(c.Expected).toHex(' ')) << c.Layout->Name;
    }
}

TEST(KovaRequests, TimeExampleMatchesTheRack)
{
    // The body runs from the smallest unit up: 09 seconds, 05 minutes, 0e for 14 hours, then 01,
    // which fits a Monday in Qt's day numbering, then day 03, month 02 and year 1f.
    const QDateTime t(QDate(2031, 2, 3), QTime(14, 5, 9));
    EXPECT_EQ(BuildUpdateUnitTime(t).toHex(' '), FromHex("4b4f564100 04 0008 09 05 0e 01 03 02 1f").toHex(' '));
    // The year travels as one byte counted from 2000, so 2031 is 31 (1f). A 1999 date has no such
    // byte, and the builder answers with an empty array instead of a wrapped year.
    EXPECT_TRUE(BuildUpdateUnitTime(QDateTime(QDate(1999, 1, 1), QTime(0, 0))).isEmpty());
}

TEST(KovaRequests, BlockRequestsHaveTheirLengthAndWord)
{
    // Head is compared as a prefix and the rest of the datagram is covered by Length alone. The
    // word after the type does not count the same bytes in each message: the stream entry has 00d4
    // (212) in 221 bytes, the SIP server 0076 (118) in 118.
    struct Case {
        QByteArray Bytes;
        int Length;
        const char* Head;
    };
    TKova_IP_Route entry = TKova_Card_Model::GetDefaultStreamEntry();
    TKova_SIP_Address_Book_Entry book;
    TKova_Local_SIP_User user;
    // The first and the last name are set so that both ends of the table can be checked.
    std::array<QByteArray, 30> names;
    names[0] = "First";
    names[29] = "Thirtieth";
    // A name takes 33 bytes, so the long table is 8 + 30 * 33 = 998 bytes and the short one 8 + 20
    // * 33 = 668. The address book and local user uploads carry their index twice, as one byte and
    // again as the record's first four bytes: 0c and then 0000000c.
    const Case cases[] = {
        { BuildStreamEntryUpload(7, 3, entry), 221, "4b4f564100 0b 00d4 07 03" },
        { BuildAddressBookUpload(8, 12, book), 78, "4b4f564100 29 0045 08 0c 0000000c" },
        { BuildLocalSipUserUpload(7, 4, user), 102, "4b4f564100 2e 0066 07 04 00000004" },
        { BuildSipServerUpload(7, {}), 118, "4b4f564100 2f 0076 07 00" },
        // Kept as RTP, aux, FEC; sent as RTP, FEC, aux.
        { BuildPortRangesUpload(8, { 5004, 5100, 6000, 6100, 7000, 7100 }), 21,
            "4b4f564100 49 0015 08 138c 13ec 1b58 1bbc 1770 17d4" },
        { BuildPreferenceUpload(7, 2, {}), 74, "4b4f564100 4b 0040 07 02" },
        { BuildPresetNamesUpload(names, true), 998, "4b4f564100 3a 03de 4669727374 00" },
        { BuildPresetNamesUpload(names, false), 668, "4b4f564100 3a 0294 4669727374 00" },
        { BuildUnitPassword(QByteArray(40, 'p')), 40, "4b4f564100 67 0029 70" },
        { BuildPingFromIPCard(7, { 1, 1400, "192.168.1.20" }), 16, "4b4f564100 3f 0010 07 01 0578 c0a80114" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Bytes.size(), c.Length) << c.Head;
        const QByteArray head = FromHex(c.Head);
        EXPECT_EQ(c.Bytes.left(head.size()).toHex(' '), head.toHex(' '));
    }
    // The thirtieth name is in the long table only; each name keeps a NUL.
    EXPECT_EQ(BuildPresetNamesUpload(names, true).mid(8 + 33 * 29, 10), QByteArray("Thirtieth\0", 10));
    // The password field is a fixed 32 bytes: six letters and 26 zeros here, and the 40-letter
    // password in the table above is cut to fit the same 40-byte datagram.
    EXPECT_EQ(BuildUnitPassword("secret").mid(8), QByteArray("secret") + QByteArray(26, '\0'));
}

TEST(KovaRequests, PortAboveTheWireRangeStopsTheUpload)
{
    // 65536 needs 17 bits. Cutting it to the two wire bytes would send port 0, so the encoder
    // throws and no block is made.
    EXPECT_THROW(EncodePortRanges({ 65536, 0, 0, 0, 0, 0 }), EKova_Block_Error);
    // Index 4 belongs to the pair that changes place on the wire, so this shows both that 65535
    // still fits and that encoding and decoding undo each other's reordering.
    EXPECT_EQ(DecodePortRanges(EncodePortRanges({ 1, 2, 3, 4, 65535, 6 }))[4], 65535u);
    // A reply's block in wire order (RTP, FEC, aux) lands in the record's order (RTP, aux, FEC).
    EXPECT_EQ(DecodePortRanges(FromHex("13ce 140d 140e 148e 0fa0 1194")),
        (TKova_Port_Ranges { 5070, 5133, 4000, 4500, 5134, 5262 }));
}

TEST(KovaRequests, EveryLayoutIsSound)
{
    // AllRequests returns an array of layout pointers and writes its length into count. Adding or
    // removing a request there means changing the 41 below.
    int count = 0;
    const TMessageLayout* const* all = KovaMessages::AllRequests(count);
    EXPECT_EQ(count, 41);
    // A field may end exactly at the layout's length but not past it, since the encoder would then
    // write outside the datagram.
    for (int i = 0; i < count; ++i)
        for (int f = 0; f < all[i]->FieldCount; ++f)
            EXPECT_LE(all[i]->Fields[f].Offset + all[i]->Fields[f].Width, all[i]->Length) << all[i]->Name;
    const TWire_Table tables[] = { Kova_Message_Fields::StreamEntry, Kova_Message_Fields::AddressBookEntry,
        Kova_Message_Fields::LocalSipUser, Kova_Message_Fields::SipServer, Kova_Message_Fields::PortRanges,
        Kova_Message_Fields::PreferenceEntry, Kova_Message_Fields::StreamState,
        Kova_Message_Fields::StreamStatistics, Kova_Message_Fields::PingRequest, Kova_Message_Fields::PingResult,
        Kova_Message_Fields::SapSession, Kova_Message_Fields::E1T1Performance };
    // Sizes are matched to the tables by position, so a table inserted above needs its size at the
    // same place here. They are block sizes without the message header: 211 for a stream entry is
    // the 221-byte upload less 8 header bytes, the slot and the index.
    const int sizes[] = { 211, 68, 92, 109, 12, 8, 4, 112, 7, 25, 56, 150 };
    // CheckWireTable answers with a description of the problem, and an empty text means the table
    // fits its size.
    for (size_t i = 0; i < std::size(tables); ++i)
        EXPECT_EQ(CheckWireTable(tables[i], sizes[i]), "") << i;
}

// ---- Stream entry --------------------------------------------------------------

QByteArray RawEntry(std::initializer_list<std::pair<int, uint32_t>> words)
{
    // Words not listed stay zero, which is what triggers the decoder's defaults in the tests
    // below. SetU32 stores in the same byte order that the decoder reads, so the record's bytes
    // can stand in for a received block.
    TKova_IP_Route e;
    for (auto [offset, value] : words)
        e.SetU32(offset, value);
    return QByteArray(reinterpret_cast<const char*>(e.Data.data()), 211);
}

TEST(KovaStreamEntry, ReceiveRulesClampAndDefault)
{
    struct Case {
        int Offset;
        uint32_t Sent;
        bool Feature39;
        uint32_t Stored;
    };
    // Latency 0 becomes 50 unless feature 39 is present, and 3 is raised to 5. QoS stops at 63 and
    // packet size at 1500, but a packet size of 0 is kept. Enabled 1 is stored as all ones, and an
    // Ethernet port of 0x1281 keeps its low byte, 0x81.
    const Case cases[] = {
        { KovaRoute::Latency, 0, false, 50 },
        { KovaRoute::Latency, 0, true, 0 },
        { KovaRoute::Latency, 3, false, 5 },
        { KovaRoute::Latency, 5, false, 5 },
        { KovaRoute::Latency, 120, false, 120 },
        { KovaRoute::QoS, 64, false, 63 },
        { KovaRoute::QoS, 63, false, 63 },
        { KovaRoute::PacketSize, 2000, false, 1500 },
        { KovaRoute::PacketSize, 0, false, 0 },
        { KovaRoute::Enabled, 1, false, 0xFFFFFFFFu },
        { KovaRoute::Enabled, 0, false, 0 },
        { KovaRoute::EthernetPort, 0x1281, false, 0x81 },
    };
    for (const Case& c : cases) {
        // TTL gets a non-zero value so that its own default, tested separately below, plays no
        // part. The braces at the end hold feature 39 first and feature 37 second.
        const TKova_IP_Route e
            = DecodeStreamEntry(RawEntry({ { KovaRoute::TTL, 5 }, { c.Offset, c.Sent } }), { c.Feature39, false });
        EXPECT_EQ(e.U32(c.Offset), c.Stored) << "offset " << c.Offset << " value " << c.Sent;
    }
}

TEST(KovaStreamEntry, TtlAndRtpPortDefaults)
{
    // A TTL of 0 is replaced according to the casting word: 1 when Casting is 1, and 63 when it is
    // 0.
    EXPECT_EQ(DecodeStreamEntry(RawEntry({ { KovaRoute::Casting, 1 } }), {}).U32(KovaRoute::TTL), 1u);
    EXPECT_EQ(DecodeStreamEntry(RawEntry({}), {}).U32(KovaRoute::TTL), 63u);
    // RTP port 0: automatic only with feature 37 for SIP and SAP streams.
    EXPECT_EQ(DecodeStreamEntry(RawEntry({}), { false, false }).U16(KovaRoute::Ports), 5004);
    // Feature 37 alone is not enough: with Addressing 0 the port still becomes 5004.
    EXPECT_EQ(DecodeStreamEntry(RawEntry({}), { false, true }).U16(KovaRoute::Ports), 5004);
    EXPECT_EQ(DecodeStreamEntry(RawEntry({ { KovaRoute::Addressing, 1 } }), { false, true }).U16(KovaRoute::Ports), 0);
    EXPECT_EQ(DecodeStreamEntry(RawEntry({ { KovaRoute::Addressing, 2 } }), { false, true }).U16(KovaRoute::Ports), 0);
    // The reverse case: Addressing 1 without feature 37 also falls back to 5004, so a stored 0
    // needs both conditions.
    EXPECT_EQ(DecodeStreamEntry(RawEntry({ { KovaRoute::Addressing, 1 } }), { false, false }).U16(KovaRoute::Ports),
        5004);
}

TEST(KovaStreamEntry, LocalMarksAndSuppressFlag)
{
    QByteArray raw = RawEntry({});
    // The suppress flag is widened on receipt, so 7 is stored as 255. The edited and delete marks
    // belong to the local record, and the values sent for them must not survive decoding.
    raw[KovaRoute::SuppressAlarms] = 7;
    raw[KovaRoute::EditedByte] = 1;
    raw[KovaRoute::DeleteByte] = 1;
    const TKova_IP_Route e = DecodeStreamEntry(raw, {});
    EXPECT_EQ(e.Data[KovaRoute::SuppressAlarms], 255);
    EXPECT_EQ(e.Data[KovaRoute::EditedByte], 0);
    EXPECT_EQ(e.Data[KovaRoute::ReceivedByte], 1);
    EXPECT_EQ(e.Data[KovaRoute::DeleteByte], 0);
    // The received and edited marks exist both as bytes in Data and as members, and decoding has
    // to set the two forms alike.
    EXPECT_TRUE(e.Received);
    EXPECT_FALSE(e.Edited);
    // A short reply leaves the rest zero (then the defaults apply).
    EXPECT_EQ(DecodeStreamEntry(raw.left(10), {}).U32(KovaRoute::Latency), 50u);
}

TEST(KovaStreamEntry, UploadCarriesTheEntryWithIndexAndZeroTail)
{
    TKova_IP_Route e = TKova_Card_Model::GetDefaultStreamEntry();
    // The record's own index is deliberately wrong. The upload must write the index it was called
    // with, 4, and must send the reserved word as zeros whatever the record holds.
    e.SetU32(KovaRoute::Index, 31);
    e.SetU32(KovaRoute::Reserved180, 0xDEADBEEF);
    e.SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
    e.Data[KovaRoute::Name] = 'S';
    const QByteArray m = BuildStreamEntryUpload(8, 4, e);
    EXPECT_EQ(m.mid(10, 4), FromHex("00000004"));
    EXPECT_EQ(m.mid(10 + 180, 4), FromHex("00000000"));
    EXPECT_EQ(m.mid(10 + 4, 4), FromHex("ffffffff"));
    // The entry starts at byte 10 of the datagram, after the 8 header bytes, the slot and the
    // index. The default entry has 200 (c8) at its offset 24.
    EXPECT_EQ(m.mid(10 + 24, 4), FromHex("000000c8"));
    EXPECT_EQ(m[10 + 185], 'S');
    // The last argument replaces the Enabled word in the datagram: 0 sends the entry off although
    // the record says on, and -1 sends all ones. The slow upload's off-then-on pair has this
    // shape.
    EXPECT_EQ(BuildStreamEntryUpload(8, 4, e, true, 0).mid(14, 4), FromHex("00000000"));
    EXPECT_EQ(BuildStreamEntryUpload(8, 4, e, true, -1).mid(14, 4), FromHex("ffffffff"));
}

// ---- Other records -------------------------------------------------------------

TEST(KovaRecords, SipRecordsRoundTrip)
{
    // The index is the first four bytes, high byte first, so fc reads as 252. The block ends after
    // the text, well short of 68 bytes, and must still decode.
    QByteArray book = FromHex("000000fc") + "sip:far@example.net";
    const TKova_SIP_Address_Book_Entry e = DecodeAddressBookEntry(book);
    EXPECT_EQ(AddressBookIndexOf(e), 252);
    EXPECT_EQ(AddressBookText(e), "sip:far@example.net");
    EXPECT_EQ(e.Data[TKova_SIP_Address_Book_Entry::ReceivedByte], 1);
    // Text begins at byte 14: 8 header bytes, slot, index byte and the four-byte index.
    EXPECT_EQ(BuildAddressBookUpload(7, 3, e).mid(14, 19), "sip:far@example.net");

    // The address is padded to 64 bytes, which puts the password at offset 68 of the block.
    QByteArray user = FromHex("00000002") + QByteArray("me@example.net").leftJustified(64, '\0') + "pw";
    const TKova_Local_SIP_User u = DecodeLocalSipUser(user);
    EXPECT_EQ(LocalSipUserIndexOf(u), 2);
    EXPECT_EQ(LocalSipUserAddress(u), "me@example.net");
    EXPECT_EQ(LocalSipUserPassword(u), "pw");

    // On the wire the flag is one byte, 255 for true, followed by 64 bytes of address, so the
    // password starts at offset 65. Reading is looser than writing: a flag of 1 also decodes as
    // true.
    const TKova_Sip_Server_Record server { true, "sip:server.example.net", "word" };
    const QByteArray wire = EncodeSipServerRecord(server);
    EXPECT_EQ(quint8(wire[0]), 255);
    EXPECT_EQ(wire.mid(65, 5), QByteArray("word\0", 5));
    EXPECT_EQ(DecodeSipServerRecord(wire), server);
    QByteArray anyFlag = wire;
    anyFlag[0] = 1;
    EXPECT_TRUE(DecodeSipServerRecord(anyFlag).PeerToPeer);
}

TEST(KovaRecords, PreferenceBitRateSwapsBetweenWireAndModel)
{
    TKova_Preference_List list {};
    list[0] = { 1, 7, 0x80, 0x01, 3, 2 }; // 384 kbps kept low byte first
    // Six bytes in the model become eight on the wire. The rate turns from 80 01 into 01 80 and
    // two zero bytes follow, so eight entries make the 64-byte block.
    const QByteArray block = EncodePreferenceBlock(list);
    ASSERT_EQ(block.size(), 64);
    EXPECT_EQ(block.left(8), FromHex("0107018003020000"));
    EXPECT_EQ(DecodePreferenceBlock(block), list);
}

TEST(KovaRecords, StreamStatesAndTexts)
{
    QByteArray reply(128, '\0');
    // States are four bytes per stream, so offset 4 is stream 1: call state 03, error 13 (19) and
    // a two-byte redial count, 0102 (258). The error adds the text in brackets.
    reply.replace(4, 4, FromHex("0313 0102"));
    const auto states = DecodeStreamStates(reply);
    EXPECT_EQ(states[1].CallState, 3u);
    EXPECT_EQ(states[1].ErrorCode, 19u);
    EXPECT_EQ(states[1].RedialCount, 258u);
    EXPECT_EQ(StreamStateText(states[1]), "Connected (Connection Lost)");
    EXPECT_EQ(StreamStateText(states[0]), "Disconnected");
}

TEST(KovaRecords, StatisticsConvertListedFieldsOnly)
{
    // Two counters are put in listed fields and must read back as numbers through
    // StreamStatisticsValue. Offsets 66 and 104 must come through byte for byte, so code that
    // reads them has to do its own ordering.
    QByteArray raw(112, '\0');
    raw.replace(4, 4, FromHex("00010203"));
    raw.replace(24, 2, FromHex("0102"));
    raw.replace(66, 2, FromHex("0032"));
    raw.replace(104, 4, FromHex("c0a80101"));
    const QByteArray rec = ConvertStreamStatistics(raw);
    EXPECT_EQ(StreamStatisticsValue(rec, 4, 4), 0x00010203u);
    EXPECT_EQ(StreamStatisticsValue(rec, 24, 2), 0x0102u);
    EXPECT_EQ(rec.mid(66, 2), FromHex("0032"));     // kept as received
    EXPECT_EQ(rec.mid(104, 4), FromHex("c0a80101")); // address, first number first
}

TEST(KovaRecords, PingSapAndE1T1Counters)
{
    // One count byte and four replies of six bytes make the 25-byte block. The round trip is two
    // bytes, high byte first.
    const TKova_Ping_Result ping = DecodePingResult(FromHex("04 00 0102 40 00 00") + QByteArray(18, '\0'));
    EXPECT_EQ(ping.Filled, 4);
    EXPECT_EQ(ping.Replies[0].RoundTrip, 0x0102);
    EXPECT_EQ(ping.Replies[0].TTL, 0x40);
    EXPECT_EQ(ping.Replies[3].IcmpType, 0);

    // The fields are an identifier of 2 bytes, texts of 18 and 16, a four-byte media type and then
    // the encoding name, which may stop early. Present is set by decoding and is not a value in
    // the block.
    QByteArray sap = FromHex("1234") + QByteArray("Session").leftJustified(18, '\0')
        + QByteArray("10.0.0.1").leftJustified(16, '\0') + FromHex("00000001") + "L16";
    const TKOVA_Sap_Info_Struct s = DecodeSapSession(sap);
    EXPECT_TRUE(s.Present);
    EXPECT_EQ(s.Identifier, 0x1234);
    EXPECT_EQ(s.SessionName, "Session");
    EXPECT_EQ(s.OriginAddress, "10.0.0.1");
    EXPECT_EQ(s.MediaType, 1u);
    EXPECT_EQ(s.EncodingName, "L16");

    // These counters arrive low byte first, unlike the other blocks here: 34 12 is 0x1234. A row
    // has five two-byte counters, so row 8 starts at byte 2 * 5 * 8 = 80.
    QByteArray perf(150, '\0');
    perf[0] = 0x34; // the first counter, low byte first
    perf[1] = 0x12;
    perf[2 * 5 * 8] = 1; // day row 8, first counter
    const TKova_E1T1_Counters c = DecodeE1T1Performance(perf);
    EXPECT_EQ(c[0][0], 0x1234);
    EXPECT_EQ(E1T1RowValidity(c, 0), "VALID");
    EXPECT_EQ(E1T1RowValidity(c, 1), "INVALID");
    EXPECT_EQ(E1T1RowValidity(c, 8), "VALID");
    // A row is valid when a counter that matters to it is non-zero. The same fifth counter
    // therefore makes row 2 valid and leaves day row 9 invalid.
    TKova_E1T1_Counters fifthOnly {};
    fifthOnly[9][4] = 9; // a day row counts the first four only
    fifthOnly[2][4] = 9;
    EXPECT_EQ(E1T1RowValidity(fifthOnly, 9), "INVALID");
    EXPECT_EQ(E1T1RowValidity(fifthOnly, 2), "VALID");
}

TEST(KovaRecords, FeatureBitsByCardType)
{
    // The meaning of a bit depends on the card type: 0x04 in the second byte gives feature 14 on
    // type 0 and feature 36 on type 9.
    auto has = [](uint8_t type, std::array<uint8_t, 5> bits, int feature) {
        const auto f = FeaturesFromBits(type, bits);
        return std::find(f.begin(), f.end(), feature) != f.end();
    };
    EXPECT_TRUE(has(0, { 0, 0x04, 0, 0, 0 }, 14));
    EXPECT_TRUE(has(0, { 0, 0x08, 0, 0, 0 }, 26));
    EXPECT_TRUE(has(0, { 0, 0, 0x20, 0, 0 }, 55));
    EXPECT_TRUE(has(9, { 0, 0x10, 0x02, 0, 0 }, 37));
    EXPECT_TRUE(has(9, { 0, 0, 0x02, 0, 0 }, 39));
    EXPECT_TRUE(has(9, { 0, 0x04, 0, 0, 0 }, 36));
    EXPECT_FALSE(has(9, { 0, 0, 0, 0x10, 0 }, 68)); // B3.4 switches nothing on
    EXPECT_TRUE(has(21, { 0x02, 0, 0, 0, 0 }, 34));
    EXPECT_TRUE(has(15, { 0, 0, 0x02, 0, 0 }, 52));
    // Type 23 works the other way round for feature 29: it is there with no bits set and goes away
    // when 0x01 is set in the first byte.
    EXPECT_TRUE(has(23, { 0, 0, 0, 0, 0 }, 29));
    EXPECT_TRUE(has(23, { 0x04, 0, 0, 0, 0 }, 29));
    EXPECT_FALSE(has(23, { 0x01, 0, 0, 0, 0 }, 29));
    EXPECT_TRUE(has(25, { 0x01, 0, 0, 0, 0 }, 33));
    // Type 11 yields no feature even with all bits set, while type 9 yields 35. That count has to
    // change with the type 9 mapping.
    EXPECT_TRUE(FeaturesFromBits(11, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }).empty());
    EXPECT_EQ(FeaturesFromBits(9, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }).size(), 35u);
}

TEST(KovaRecords, PresetNamesStopAtNulAndThirtyTwo)
{
    // The table is 30 names of 33 bytes. The first is filled without a NUL, so the decoder has to
    // stop at 32 by itself and not run on into the next name.
    QByteArray table(990, '\0');
    table.replace(0, 33, QByteArray(33, 'x'));
    table.replace(33 * 29, 4, "Last");
    const auto names = DecodePresetNames(table);
    EXPECT_EQ(names[0], QByteArray(32, 'x'));
    EXPECT_EQ(names[29], "Last");
    // Ten bytes do not reach the second name, which starts at byte 33. It must come back empty
    // instead of being read past the end.
    EXPECT_TRUE(DecodePresetNames(table.left(10))[1].isEmpty());
}

} // namespace
