// The emulated rack's replies, byte for byte.
#include "kova/Kova_Emulator.h"
#include "kova/Kova_Messages.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// An emulator that stays silent is represented by empty Bytes, so a test can tell silence from a
// reply without a separate flag.
struct Reply {
    QByteArray Bytes;
    bool Answered() const { return !Bytes.isEmpty(); }
};

// Builds a request as it would arrive: "KOVA\0" with its zero byte, the type, two zero bytes in
// place of the word, then the payload. The stream is given 8, the length of that header. The reply
// is copied, so it keeps its bytes when the same emulator is asked again.
Reply Ask(TKova_Emulator& emulator, quint8 type, const QByteArray& payload = QByteArray())
{
    const QByteArray request = QByteArray("KOVA\0", 5) + char(type) + QByteArray(2, '\0') + payload;
    TDatagramStream stream(request.constData(), int(request.size()), 8);
    int length = 0;
    const char* reply = nullptr;
    emulator.Answer(type, stream, length, reply);
    return { length > 0 && reply ? QByteArray(reply, length) : QByteArray() };
}

// The bytes are compared unsigned; as a plain char, 0xFF could be negative and differ from the
// expected number.
quint8 At(const Reply& r, int offset)
{
    return quint8(r.Bytes.at(offset));
}

// The word at bytes 6 and 7 is compared as raw hex because its byte order depends on the type:
// dc00 is 220 with the low byte first, 0065 is 101 with the high byte first. It is not always the
// length either: the replies to types 2 and 3 carry b400, which is 180, at any size, and the 17
// bytes of type 44 carry 8.
TEST(KovaEmulator, RepliesHaveTheirLengthAndWord)
{
    TKova_Emulator e(1);
    struct Case {
        quint8 Type;
        QByteArray Payload;
        int Length;
        const char* Word;
    };
    const Case cases[] = {
        { 2, {}, 208, "b400" },
        { 3, QByteArray(1, 9), 635, "b400" },
        { 3, QByteArray(1, 8), 1046, "b400" },
        { 3, QByteArray(1, 7), 168, "b400" },
        { 3, QByteArray(1, 3), 76, "b400" },
        { 3, QByteArray(1, 2), 76, "b400" },
        { 3, QByteArray(1, 1), 66, "b400" },
        { 10, FromHex("0705"), 220, "dc00" },
        { 40, FromHex("0705"), 79, "4f00" },
        { 44, FromHex("07"), 17, "0008" },
        { 45, FromHex("0702"), 101, "0065" },
        { 48, FromHex("07"), 118, "0076" },
        { 57, {}, 998, "e603" },
    };
    for (const Case& c : cases) {
        const Reply r = Ask(e, c.Type, c.Payload);
        // An ASSERT, so that a reply of the wrong size ends the test before the lines below index
        // into it.
        ASSERT_EQ(r.Bytes.size(), c.Length) << int(c.Type);
        EXPECT_EQ(r.Bytes.left(6), QByteArray("KOVA\0", 5) + char(c.Type));
        EXPECT_EQ(r.Bytes.mid(6, 2).toHex(), QByteArray(c.Word)) << int(c.Type);
        // Types 2 and 57 are asked without a slot. The others return the requested slot, the first
        // payload byte, at byte 8.
        if (c.Type != 2 && c.Type != 57) {
            EXPECT_EQ(r.Bytes[8], c.Payload[0]) << int(c.Type);
        }
    }
}

TEST(KovaEmulator, UnansweredRequests)
{
    TKova_Emulator e(1);
    // Only the types of the rack's reply table get an answer; the IP card's
    // uploads, statistics, call, alarm, SAP, ping and port-range requests
    // (11, 18-20, 41, 46, 47, 49, 60, 62, 63, 66, 71, 73, 74) among the rest
    // get none.
    const QList<int> answered { 2, 3, 10, 40, 44, 45, 48, 57, 100, 101 };
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
    // The payload of twenty sevens names slot 7 and is longer than any request in the table above,
    // so silence cannot come from a short request.
    for (int type = 0; type < 256; ++type) {
        if (!answered.contains(type)) {
            EXPECT_FALSE(Ask(e, quint8(type), QByteArray(20, 7)).Answered()) << type;
        }
    }
    for (quint8 type : { 10, 40, 45, 48 }) // the slot, and the index, missing
        EXPECT_FALSE(Ask(e, type, type == 48 ? QByteArray() : QByteArray(1, 7)).Answered()) << int(type);
    // Slots 0 and 10 lie just outside the 1 to 9 that have a configuration to report.
    EXPECT_FALSE(Ask(e, 3, QByteArray(1, 0)).Answered());
    EXPECT_FALSE(Ask(e, 3, QByteArray(1, 10)).Answered());
    // Type 21 is a card without a configuration reply. Only slot 3 is changed; the other slots
    // keep their default cards.
    e.CardTypeOf = [](int slot) { return uint8_t(slot == 3 ? 21 : TKova_Emulator::DefaultCardType(slot)); };
    EXPECT_FALSE(Ask(e, 3, QByteArray(1, 3)).Answered());
    EXPECT_FALSE(Ask(e, 3, QByteArray()).Answered()); // no slot byte: slot 0
}

// A level byte holds the same level in both halves. The first status allows only 0x00 or 0x11, so
// each level begins at 0 and moves by at most one step. The 2000 further requests give the walk
// room to reach its ends, where it must stay within the 0 to 15 that fit in half a byte.
TEST(KovaEmulator, FirstStatusStartsFromRestAndLevelsStayInRange)
{
    TKova_Emulator e(12345);
    const Reply first = Ask(e, 2);
    EXPECT_TRUE(At(first, 8 + 5) == 0x00 || At(first, 8 + 5) == 0x11);
    EXPECT_TRUE(At(first, 8 + 6) == 0x00 || At(first, 8 + 6) == 0x11);
    for (int i = 0; i < 2000; ++i) {
        const Reply r = Ask(e, 2);
        for (int s = 0; s < 10; ++s) {
            // Ten records of 20 bytes follow the header, which makes the 208 bytes of a status
            // reply; byte 5 of a record is its level byte.
            const quint8 a = At(r, 8 + 20 * s + 5);
            EXPECT_EQ(a >> 4, a & 0x0F);
        }
        ASSERT_GE(e.LevelA(), 0);
        ASSERT_LE(e.LevelA(), 15);
        ASSERT_GE(e.LevelB(), 0);
        ASSERT_LE(e.LevelB(), 15);
    }
}

// The walk depends on the seed alone, so two emulators with equal seeds must agree on each whole
// reply. A source of chance shared between them would make the two drift apart.
TEST(KovaEmulator, SameSeedSameWalk)
{
    TKova_Emulator a(77), b(77);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Ask(a, 2).Bytes, Ask(b, 2).Bytes);
}

TEST(KovaEmulator, StatusRecordsOfTheDefaultCardSet)
{
    TKova_Emulator e(5);
    Reply r;
    for (int i = 0; i < 20; ++i)
        r = Ask(e, 2); // levels away from 0 most of the time
    // Indexed by slot: slot 7 holds the IP card, type 9, and slot 8 the E1 card, type 7. Slots 0
    // and 9 both report type 0.
    const uint8_t types[10] = { 0, 24, 26, 3, 4, 5, 22, 9, 7, 0 };
    for (int s = 0; s < 10; ++s) {
        const int rec = 8 + 20 * s;
        EXPECT_EQ(At(r, rec), s);
        EXPECT_EQ(At(r, rec + 1), 0xFF);
        EXPECT_EQ(At(r, rec + 2), types[s]);
        EXPECT_EQ(At(r, rec + 3), 1);
        EXPECT_EQ(At(r, rec + 4), 0);
        EXPECT_EQ(At(r, rec + 8), 0);
    }
    // Slot 2 (JPEG2000): byte 6 cleared, the level pairs in 9-12.
    const int jpeg = 8 + 40;
    EXPECT_EQ(At(r, jpeg + 6), 0);
    EXPECT_EQ(At(r, jpeg + 9), At(r, jpeg + 5));
    EXPECT_EQ(At(r, jpeg + 11), At(r, jpeg + 5));
    // Bytes 10 and 12 can only be compared with each other, since byte 6, which would hold their
    // level, is cleared in this record.
    EXPECT_EQ(At(r, jpeg + 10), At(r, jpeg + 12));
    // Slot 1: no pairs at 9-12.
    EXPECT_EQ(r.Bytes.mid(8 + 20 + 9, 4), QByteArray(4, '\0'));
}

// Offsets count from the start of the datagram: the slot is at 8, the block begins at 9 with its
// type, and the fields follow from there.
TEST(KovaEmulator, ConfigurationBlocks)
{
    TKova_Emulator e(1);
    e.AuthenticationFlag = 1;
    const Reply voiceComms = Ask(e, 3, QByteArray(1, 6)); // type 22
    EXPECT_EQ(At(voiceComms, 9), 22);
    EXPECT_EQ(At(voiceComms, 10), 1);
    EXPECT_EQ(At(voiceComms, 42), 0);
    EXPECT_EQ(At(voiceComms, 60), 0x0F);
    const Reply codec = Ask(e, 3, QByteArray(1, 3));
    EXPECT_EQ(At(codec, 10), 2);
    EXPECT_EQ(codec.Bytes.mid(31, 10), QByteArray("000000\0\0\0\0", 10));
    EXPECT_EQ(codec.Bytes.mid(41, 3), FromHex("010d05"));
    EXPECT_EQ(At(codec, 60), 0xFF);

    // An E1 or T1 block does not repeat the type from the status record: the E1 card, type 7,
    // writes 15 here, and the T1 card that replaces it further down writes 13.
    const Reply e1 = Ask(e, 3, QByteArray(1, 8));
    EXPECT_EQ(At(e1, 9), 15);
    EXPECT_EQ(At(e1, 10), 2);
    EXPECT_EQ(At(e1, 618), 5);
    e.CardTypeOf = [](int slot) { return TKova_Emulator::DefaultCardType(slot, true); };
    EXPECT_EQ(At(Ask(e, 3, QByteArray(1, 8)), 9), 13);

    const Reply ip = Ask(e, 3, QByteArray(1, 7));
    EXPECT_EQ(At(ip, 10), 1);
    EXPECT_EQ(ip.Bytes.mid(11, 10), QByteArray("0123456\0\0\0", 10));
    EXPECT_EQ(ip.Bytes.mid(31, 12), FromHex("7f000002 ffffff00 ffffffff"));
    EXPECT_EQ(At(ip, 140), 68);

    const Reply mcu = Ask(e, 3, QByteArray(1, 9));
    EXPECT_EQ(mcu.Bytes.mid(11, 10), QByteArray("99.99\0\0\0\0\0", 10));
    EXPECT_EQ(mcu.Bytes.mid(21, 10), QByteArray("Emulator\0\0", 10));
    EXPECT_EQ(mcu.Bytes.mid(33, 12), FromHex("7f000001 ffffff00 ffffffff"));
    EXPECT_EQ(At(mcu, 273), 99);
    EXPECT_EQ(At(mcu, 543), 0xFF);
    EXPECT_EQ(At(mcu, 544), 20);
    EXPECT_EQ(At(mcu, 546), 1);

    const Reply jpeg = Ask(e, 3, QByteArray(1, 2));
    EXPECT_EQ(At(jpeg, 10), 4);
    EXPECT_EQ(jpeg.Bytes.mid(41, 6), FromHex("141101333301"));
    const Reply voice = Ask(e, 3, QByteArray(1, 1)); // 2 Wire FXS
    EXPECT_EQ(voice.Bytes.mid(31, 10), QByteArray("1.0 Emu\0\0\0", 10));

    e.CardTypeOf = [](int slot) { return uint8_t(slot == 4 ? 19 : 0); };
    const Reply aux = Ask(e, 3, QByteArray(1, 4));
    ASSERT_EQ(aux.Bytes.size(), 66);
    // The tail of the text "emu 123 " that starts at byte 11: its seventh character, the 3, falls
    // on byte 17, and the blank and two zero bytes complete the field of ten.
    EXPECT_EQ(aux.Bytes.mid(17, 4), QByteArray("3 \0\0", 4));
    EXPECT_EQ(aux.Bytes.mid(21, 10), QByteArray("0000\0\0\0\0\0\0", 10));
}

// Every byte of one configuration reply per kind of card: the header, the
// slot, zeros, and what the kind writes (offsets in the datagram).
TEST(KovaEmulator, ConfigurationRepliesByteForByte)
{
    // Bytes lists only what a kind of card writes, as pairs of offset and content. Whatever is not
    // listed is expected to be zero, so a stray byte anywhere in the reply fails the row.
    struct Case {
        const char* Name;
        int Slot;
        uint8_t CardType;
        uint8_t Authentication;
        int Length;
        std::vector<std::pair<int, QByteArray>> Bytes;
    };
    // Seven characters filled with zeros to a field of ten. The voice card repeats it in three
    // fields in a row, at 11, 21 and 31.
    const QByteArray emu = QByteArray("1.0 Emu").leftJustified(10, '\0');
    const Case cases[] = {
        { "audio codec, odd slot", 3, 3, 0, 76,
            { { 9, FromHex("03 02") }, { 31, QByteArray("000000").leftJustified(10, '\0') },
                { 41, FromHex("01 0d 05") }, { 60, FromHex("ff") } } },
        { "voice comms codec, even slot", 6, 22, 0, 76,
            { { 9, FromHex("16 01") }, { 31, QByteArray("000000").leftJustified(10, '\0') },
                { 41, FromHex("01 00 05") }, { 60, FromHex("0f") } } },
        { "aux 5-channel", 4, 19, 0, 66,
            { { 9, FromHex("13 01") }, { 11, QByteArray("emu 123 ").leftJustified(10, '\0') },
                { 21, QByteArray("0000").leftJustified(10, '\0') } } },
        { "voice", 1, 24, 0, 66, { { 9, FromHex("18 02") }, { 11, emu + emu + emu } } },
        { "JPEG2000", 2, 26, 0, 76, { { 9, FromHex("1a 04") }, { 11, emu }, { 41, FromHex("14 11 01 33 33 01") } } },
        { "E1 in slot 8", 8, 7, 0, 1046, { { 9, FromHex("0f 02") }, { 618, FromHex("05") } } },
        { "T1 in slot 7", 7, 8, 0, 1046, { { 9, FromHex("0d 01") }, { 618, FromHex("05") } } },
        { "E1/T1 type 14", 8, 14, 0, 1046, { { 9, FromHex("0e 02") }, { 618, FromHex("05") } } },
        { "IP", 7, 9, 0, 168,
            { { 9, FromHex("09 01") }, { 11, QByteArray("0123456").leftJustified(10, '\0') },
                { 31, FromHex("7f000002 ffffff00 ffffffff") }, { 140, FromHex("44") } } },
        { "control card, digest sign-in", 9, 0, 1, 635,
            { { 9, FromHex("00 ff") }, { 11, QByteArray("99.99").leftJustified(10, '\0') },
                { 21, QByteArray("Emulator").leftJustified(10, '\0') },
                { 33, FromHex("7f000001 ffffff00 ffffffff") }, { 273, FromHex("63") },
                { 543, FromHex("ff 14 00 01") } } },
        { "control card", 9, 0, 0, 635,
            { { 9, FromHex("00 ff") }, { 11, QByteArray("99.99").leftJustified(10, '\0') },
                { 21, QByteArray("Emulator").leftJustified(10, '\0') },
                { 33, FromHex("7f000001 ffffff00 ffffffff") }, { 273, FromHex("63") },
                { 543, FromHex("ff 14 00 00") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKova_Emulator e(1);
        const uint8_t type = c.CardType;
        // The slot is ignored, so that a row can put its card in any slot, such as the T1 card in
        // slot 7, where the default set has the IP card.
        e.CardTypeOf = [type](int) { return type; };
        e.AuthenticationFlag = c.Authentication;
        // Eight header bytes and the slot make nine, and zeros fill the rest up to Length. The
        // listed pieces are then laid over the zeros.
        QByteArray expected = FromHex("4b4f564100 03 b400") + char(c.Slot) + QByteArray(c.Length - 9, '\0');
        for (const auto& [offset, bytes] : c.Bytes)
            expected.replace(offset, bytes.size(), bytes);
        // Each piece replaces as many bytes as it has, so the length must be unchanged; a piece
        // running past the end would have made the array longer.
        ASSERT_EQ(expected.size(), c.Length);
        // Twice: a second reply of the kind writes the same bytes again.
        EXPECT_EQ(Hex(Ask(e, 3, QByteArray(1, char(c.Slot))).Bytes), Hex(expected));
        EXPECT_EQ(Hex(Ask(e, 3, QByteArray(1, char(c.Slot))).Bytes), Hex(expected));
    }
}

// Ties the emulator to the real decoder: a reply that matches its byte table but that the decoder
// cannot read would fail here.
TEST(KovaEmulator, ConfigurationBlocksDecodeWithTheRecordCodecs)
{
    TKova_Emulator e(1);
    for (int slot : { 1, 2, 3, 6, 7, 8, 9 }) {
        const Reply r = Ask(e, 3, QByteArray(1, char(slot)));
        const uint8_t type = slot == 9 ? 0 : TKova_Emulator::DefaultCardType(slot);
        TKova_Configuration config;
        // The decoder expects the block alone, so the eight header bytes and the slot byte are cut
        // off first.
        const TKova_Block_Result result = DecodeConfigurationBlock(type == 0 ? 0 : type,
            QByteArrayView(r.Bytes).sliced(9), {}, config);
        EXPECT_TRUE(result.Ok) << slot << ": " << result.Error.constData();
    }
}

TEST(KovaEmulator, StreamSipAndFeatureReplies)
{
    TKova_Emulator e(1);
    // Slot 8, index 5. The request holds the index in one byte, while the reply returns it in four
    // with the high byte first, at 9 to 12.
    const Reply stream = Ask(e, 10, FromHex("0805"));
    // Every byte but the index (9-12), latency 50 (33-36) and TTL 64 (41-44)
    // is zero, the enable field at 13-16 included.
    QByteArray expected = FromHex("4b4f564100 0a dc00 08 00000005") + QByteArray(207, '\0');
    expected.replace(33, 4, FromHex("00000032"));
    expected.replace(41, 4, FromHex("00000040"));
    EXPECT_EQ(Hex(stream.Bytes), Hex(expected));
    EXPECT_EQ(stream.Bytes.mid(9, 4), FromHex("00000005"));
    EXPECT_EQ(stream.Bytes.mid(33, 4), FromHex("00000032"));
    EXPECT_EQ(stream.Bytes.mid(41, 4), FromHex("00000040"));
    // A stream entry begins with its index, so only nine bytes are cut off. Decoding gives 0x32 as
    // a latency of 50 and 0x40 as a TTL of 64.
    const TKova_IP_Route route = DecodeStreamEntry(QByteArrayView(stream.Bytes).sliced(9), {});
    EXPECT_EQ(route.U32(KovaRoute::Latency), 50u);
    EXPECT_EQ(route.U32(KovaRoute::TTL), 64u);

    // Index 0x11 is 17, and the same number appears in the address, "user17".
    const Reply book = Ask(e, 40, FromHex("0711"));
    EXPECT_EQ(book.Bytes.mid(9, 4), FromHex("00000011"));
    EXPECT_TRUE(book.Bytes.mid(13).startsWith("sip:user17@"));
    EXPECT_EQ(Ask(e, 44, FromHex("07")).Bytes.mid(9), QByteArray(8, char(0xFF)));
    const Reply user = Ask(e, 45, FromHex("0703"));
    EXPECT_EQ(user.Bytes.mid(9, 4), FromHex("00000003"));
    EXPECT_TRUE(user.Bytes.mid(13, 64).contains('@'));
    // The index ends at 13 and a text field of 64 bytes follows, so this one begins at 77; its 24
    // bytes end the reply at 101.
    EXPECT_EQ(user.Bytes.mid(77, 24), QByteArray("dromedary_quince").leftJustified(24, '\0'));
    const Reply server = Ask(e, 48, FromHex("08"));
    EXPECT_EQ(At(server, 9), 0);
    EXPECT_NE(At(server, 10), 0);
    EXPECT_EQ(server.Bytes.mid(74, 24), QByteArray("dromedary_quince").leftJustified(24, '\0'));
}

// Thirty names in fields of 33 bytes follow the header, 8 + 30 * 33 = 998 in all. An upload is
// stored without a reply, so its effect shows only when the names are asked for again.
TEST(KovaEmulator, PresetNamesDefaultsUploadAndReset)
{
    TKova_Emulator e(1);
    const Reply first = Ask(e, 57);
    for (int k = 1; k <= 30; ++k)
        EXPECT_EQ(first.Bytes.mid(8 + 33 * (k - 1)).constData(), "Emulated Name " + QByteArray::number(k));
    std::array<QByteArray, 30> names;
    names[0] = "Studio";
    names[19] = "Outside";
    // The builder returns a complete datagram, but Ask puts its own header in front, so the first
    // eight bytes are dropped.
    const QByteArray upload = BuildPresetNamesUpload(names, true);
    EXPECT_FALSE(Ask(e, 58, upload.mid(8)).Answered());
    const Reply after = Ask(e, 57);
    EXPECT_EQ(QByteArray(after.Bytes.constData() + 8), "Studio");
    EXPECT_EQ(QByteArray(after.Bytes.constData() + 8 + 33 * 19), "Outside");
    // A name uploaded empty stays empty as long as the first name is filled; the default does not
    // come back for it alone.
    EXPECT_EQ(QByteArray(after.Bytes.constData() + 8 + 33), "");
    // An empty first name resets the whole table. The upload still holds "Outside" as name 20, and
    // yet the default "Emulated Name 20" comes back.
    names[0].clear();
    Ask(e, 58, BuildPresetNamesUpload(names, true).mid(8));
    EXPECT_EQ(QByteArray(Ask(e, 57).Bytes.constData() + 8 + 33 * 19), "Emulated Name 20");
}

// ---- Digest sign-in ----------------------------------------------------------------------

const QByteArray Now = "2026-12-14T12:00:00.000";
const QByteArray NowDigest = "6d39b78b89f186fd4c448eb02b031279"; // MD5 of Now

// The time text is fixed because the challenge contains its MD5; with the real time the expected
// bytes would change from run to run.
TKova_Emulator Emulator()
{
    TKova_Emulator e(1);
    e.NowText = [] { return Now; };
    return e;
}

TEST(KovaEmulatorSignIn, ChallengeHoldsRealmNonceAndAlgorithm)
{
    TKova_Emulator e = Emulator();
    // The word 9000 is 144 with the low byte first, the size of the body without its eight header
    // bytes. The realm has 64 bytes from 8 on, then comes the nonce at 72; the same 32 digits
    // stand again at 120 and end the datagram at 152.
    QByteArray expected = FromHex("4b4f564100 64 9000") + QByteArray(144, '\0');
    expected.replace(8, e.Realm.size(), e.Realm);
    expected.replace(72, 32, NowDigest);
    expected.replace(104, 3, "MD5");
    expected.replace(120, 32, NowDigest);
    EXPECT_EQ(Hex(Ask(e, 100).Bytes), Hex(expected));
}

TEST(KovaEmulatorSignIn, ResultAcceptsOnlyTheDigestOfItsPassword)
{
    // Digest of user "operator" and the password "quiltmob" for the
    // challenge above.
    const QByteArray good = "0094f2d1639d723fea8421576964f7c8";
    // Each row but the first changes one thing from the accepted sign-in, so a 0 can be traced to
    // that one difference.
    struct Row {
        const char* Name;
        QByteArray User;
        QByteArray Digest;
        int BodyBytes;
        QByteArray Password;
        bool Challenged;
        quint8 Result;
    };
    const Row rows[] = {
        { "right password", "operator", good, 200, "quiltmob", true, 1 },
        { "other user", "operatos", good, 200, "quiltmob", true, 0 },
        { "wrong digest", "operator", QByteArray(good).replace(0, 1, "1"), 200, "quiltmob", true, 0 },
        { "password setting changed", "operator", good, 200, "other", true, 0 },
        { "body cut before the digest", "operator", good, 150, "quiltmob", true, 0 },
        { "no challenge asked", "operator", good, 200, "quiltmob", false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new emulator for each row: a challenge asked for in an earlier row would otherwise
        // still count in the row that asks for none.
        TKova_Emulator e = Emulator();
        e.UnitPassword = row.Password;
        if (row.Challenged)
            Ask(e, 100);
        // Within the body the user stands at 64 and the digest at 128 to 159. A body of 200 bytes
        // contains both, while one of 150 ends after 22 of the 32 digits.
        QByteArray body(208, '\0');
        body.replace(64, row.User.size(), row.User);
        body.replace(128, 32, row.Digest);
        const QByteArray reply = Ask(e, 101, body.left(row.BodyBytes)).Bytes;
        // The reply is nine bytes: type 0x65, which is 101, the word 0100 for one body byte, and
        // the result, 1 for accepted and 0 for refused. A refusal is therefore answered as well
        // and not met with silence.
        EXPECT_EQ(Hex(reply), Hex(FromHex("4b4f564100 65 0100") + char(row.Result)));
    }
}

} // namespace
