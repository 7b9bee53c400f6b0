// The emulated codec unit: which requests it answers, the bytes of its
// configuration replies, the level walk of its status replies and the
// version and feature announcement the unit's own handler reads back.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "Unit_Test_Support.h"
#include "wire/Datagram_Stream.h"

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// What the emulated unit sends back for a whole request frame; empty when it
// sends nothing.
QByteArray Ask(TAbstractQelUnit& unit, const QByteArray& request)
{
    TDatagramStream stream(request.constData(), int(request.size()));
    const char* reply = nullptr;
    // Null and -1 stand for "not written", so a handler that leaves both alone reads as no reply.
    int length = -1;
    unit.EmulatorRequest(stream, reply, length);
    // The bytes are copied, so a reply held across later requests does not depend on the
    // emulator's own buffer.
    return length > 0 ? QByteArray(reply, length) : QByteArray();
}

// Sends request type 3 with the slot number as its single payload byte; slot 255 goes out as 0xFF.
QByteArray AskSlot(TAbstractQelUnit& unit, int slot)
{
    return Ask(unit, Frame(3, QByteArray(1, char(slot))));
}

// Payload byte K of a reply (after the 8-byte header).
int PayloadByte(const QByteArray& reply, int k)
{
    // QByteArray holds plain char, which may be signed; without the cast a byte of 255 could
    // compare as -1.
    return quint8(reply.at(8 + k));
}

// Reads a fixed-width text field up to its first zero byte. A field with no zero byte is taken at
// full width, as with the six question marks that fill a width of 6.
QByteArray PayloadText(const QByteArray& reply, int k, int width)
{
    QByteArray text = reply.mid(8 + k, width);
    return text.left(text.indexOf('\0') < 0 ? width : text.indexOf('\0'));
}

class CodecEmulator : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("127.0.0.5"); }
    // Declared before the unit, so the sinks exist when it is built and are destroyed after it.
    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecEmulator, ConfigurationRequestsAreAnsweredForTheCodecIPCardAndMcuSlotsOnly)
{
    // Length counts the whole reply, 0 meaning none. A codec reply of 1123 bytes is 8 of header, 1
    // slot byte and 1114 more, and the length word carries only the 1114.
    struct Case {
        int Slot;
        int Length;
    };
    const Case cases[] = {
        { 0, 0 }, { 1, 1123 }, { 2, 1123 }, { 3, 1123 }, { 4, 1123 }, { 5, 1123 }, { 6, 1123 },
        { 7, 0 }, { 8, 121 }, { 9, 412 }, { 10, 0 }, { 255, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Slot);
        const QByteArray reply = AskSlot(unit, c.Slot);
        ASSERT_EQ(reply.size(), c.Length);
        if (c.Length == 0)
            continue;
        // The explicit size 6 is needed because the literal contains a zero byte; without it the
        // text would end after four letters.
        EXPECT_EQ(reply.left(6), QByteArray("KOVA\0\x03", 6));
        // The length word, low byte first: the bytes after the slot byte.
        EXPECT_EQ(quint8(reply.at(6)) | quint8(reply.at(7)) << 8, c.Length - 9);
        EXPECT_EQ(PayloadByte(reply, 0), c.Slot);
    }
}

TEST_F(CodecEmulator, EveryCodecSlotGetsTheSameReplyWithItsOwnSlotNumber)
{
    const QByteArray first = AskSlot(unit, 1);
    ASSERT_EQ(first.size(), 1123);
    EXPECT_EQ(PayloadByte(first, 1), 1);
    EXPECT_EQ(PayloadByte(first, 2), 255);
    EXPECT_EQ(PayloadText(first, 23, 6), "??????");
    EXPECT_EQ(PayloadByte(first, 33), 1);
    EXPECT_EQ(PayloadByte(first, 42), 13);
    EXPECT_EQ(PayloadByte(first, 43), 5);
    for (int slot = 2; slot <= 6; ++slot) {
        SCOPED_TRACE(slot);
        QByteArray reply = AskSlot(unit, slot);
        ASSERT_EQ(reply.size(), first.size());
        EXPECT_EQ(PayloadByte(reply, 0), slot);
        EXPECT_EQ(PayloadByte(reply, 1), slot);
        // Payload bytes 0 and 1 both hold the slot number. Setting them to slot 1's values lets
        // the whole reply be compared, so a difference anywhere else fails.
        reply[8] = reply[9] = char(1);
        EXPECT_EQ(Hex(reply), Hex(first));
    }
}

TEST_F(CodecEmulator, IPCardReplyCarriesTheEmulatedStream)
{
    const QByteArray reply = AskSlot(unit, 8);
    ASSERT_EQ(reply.size(), 121);
    // Record byte K stands at payload byte K + 1.
    EXPECT_EQ(PayloadByte(reply, 1), 9);
    EXPECT_EQ(PayloadByte(reply, 2), 255);
    EXPECT_EQ(Hex(reply.mid(8 + 5, 12)), Hex(FromHex("7f000001 ffffff00 7f000000")));
    EXPECT_EQ(PayloadText(reply, 17, 10), "Emulation");
    EXPECT_EQ(PayloadByte(reply, 29), 255);
    // Numbers inside this record stand high byte first, unlike the length word of the reply's
    // header: 00 1e is 30.
    EXPECT_EQ(Hex(reply.mid(8 + 30, 2)), Hex(FromHex("001e"))); // latency 30
    EXPECT_EQ(PayloadByte(reply, 33), 255);
    EXPECT_EQ(Hex(reply.mid(8 + 41, 4)), Hex(FromHex("7f640101"))); // route 127.100.1.1
    EXPECT_EQ(Hex(reply.mid(8 + 73, 4)), Hex(FromHex("1388 0100"))); // port 5000, packet 256
    EXPECT_EQ(Hex(reply.mid(8 + 81, 4)), Hex(FromHex("f4016401")));
}

TEST_F(CodecEmulator, McuReplyCarriesRevisionSerialAndTheUnitsOwnAddress)
{
    const QByteArray reply = AskSlot(unit, 9);
    ASSERT_EQ(reply.size(), 412);
    EXPECT_EQ(PayloadByte(reply, 1), 0);
    EXPECT_EQ(PayloadByte(reply, 2), 255);
    // Compares all ten raw bytes rather than using PayloadText, which stops at the first zero byte
    // and would miss leftovers in the padding.
    EXPECT_EQ(Hex(reply.mid(8 + 3, 10)), Hex(QByteArray("99.99") + QByteArray(5, '\0')));
    EXPECT_EQ(Hex(reply.mid(8 + 13, 10)), Hex(QByteArray("Emulator") + QByteArray(2, '\0')));
    EXPECT_EQ(Hex(reply.mid(8 + 25, 12)), Hex(FromHex("7f000005 ffffff00 ffffffff")));
    EXPECT_EQ(PayloadByte(reply, 161), 2); // primary mode IP
    EXPECT_EQ(PayloadText(reply, 176, 18), "01:02:03:04");
    EXPECT_EQ(PayloadText(reply, 205, 28), "01/01/2007 1.0");
    EXPECT_EQ(Hex(reply.mid(8 + 294, 12)), Hex(FromHex("7f000005 ffffff00 ffffffff")));
    EXPECT_EQ(PayloadText(reply, 306, 18), "05:06:07:08");
}

TEST_F(CodecEmulator, ShortOrUnansweredRequestsGetNoReply)
{
    // Console lines may remain from earlier, so the test looks for an increase of one, not a
    // total.
    const int before = ConsoleLinesContaining("request 3 carries 0 of its 1 bytes");
    EXPECT_TRUE(Ask(unit, Frame(3)).isEmpty());
    EXPECT_EQ(ConsoleLinesContaining("request 3 carries 0 of its 1 bytes"), before + 1);
    for (const quint8 type : { quint8(1), quint8(4), quint8(5), quint8(21), quint8(40), quint8(42), quint8(45) }) {
        SCOPED_TRACE(type);
        // Each payload byte is 8, a slot that request 3 does answer, so the silence is not due to
        // an empty payload.
        EXPECT_TRUE(Ask(unit, Frame(type, QByteArray(4, '\x08'))).isEmpty());
    }
}

TEST_F(CodecEmulator, StatusRecordsFollowTheLevelWalkFromAStillStart)
{
    // A second unit with the same address and seed. Both must be asked once per round, or their
    // walks would fall out of step and the replies differ.
    TCodec again { nullptr, utCassedo };
    again.Open("127.0.0.5");
    unit.Emulator().Seed(17);
    again.Emulator().Seed(17);
    bool leftMoved = false;
    bool rightMoved = false;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        const QByteArray reply = Ask(unit, Frame(2));
        ASSERT_EQ(reply.size(), 208);
        // The same seed repeats the same walk.
        ASSERT_EQ(Hex(reply), Hex(Ask(again, Frame(2))));
        EXPECT_EQ(quint8(reply.at(6)), 180);
        for (int i = 0; i < 10; ++i) {
            // Ten records of 20 bytes follow the 8-byte header; record 9 covers bytes 188 to 207,
            // the end of the 208-byte reply.
            const QByteArray record = reply.mid(8 + 20 * i, 20);
            EXPECT_EQ(quint8(record.at(0)), i);
            EXPECT_EQ(quint8(record.at(1)), 255);
            // Indexed by slot. The 1 for slot 1 and the 9 for slot 8 are the values the end-to-end
            // test looks for in CardTable.
            const int cardTypes[10] = { 0, 1, 0, 0, 0, 0, 0, 11, 9, 0 };
            EXPECT_EQ(quint8(record.at(2)), cardTypes[i]);
            EXPECT_EQ(quint8(record.at(3)), i == 9 ? 0 : 1);
            // The MCU slot's byte 8: its primary mode (IP).
            EXPECT_EQ(quint8(record.at(8)), i == 9 ? 2 : 0);
            // A nibble n written twice is 16n + n = 17n: 0x55 is 85 and divides evenly, while 0x54
            // is 84 and leaves 16.
            const int left = quint8(record.at(5));
            const int right = quint8(record.at(6));
            // Both levels show as the same nibble twice, 0-15.
            EXPECT_EQ(left % 17, 0);
            EXPECT_EQ(right % 17, 0);
            // Only the first record of the first reply is held to zero; later records of that
            // reply may already have moved.
            if (n == 0 && i == 0) {
                // The step starts at 0: nothing moves before a step is set.
                EXPECT_EQ(left, 0);
                EXPECT_EQ(right, 0);
            }
            leftMoved = leftMoved || left != 0;
            rightMoved = rightMoved || right != 0;
        }
    }
    // Levels stuck at 0 would pass every check in the loop, so each side must have left 0 at least
    // once.
    EXPECT_TRUE(leftMoved);
    EXPECT_TRUE(rightMoved);
}

TEST_F(CodecEmulator, TheAnnouncementReadsBackAsTheVersionAndTheWordsSent)
{
    struct Case {
        TQelUnitType Type;
        quint32 Word4;
        bool IPOnly;
    };
    // The two fourth words differ only in bit 29, which is set for the one type expected to be IP
    // only.
    const Case cases[] = {
        { utCassedo, 0xDFFFFFFFu, false },
        { utTallisar, 0xDFFFFFFFu, false },
        { utMivane, 0xFFFFFFFFu, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        // A fresh unit per type, so the version and words read below cannot be left over from the
        // previous case.
        TCodec codec { nullptr, c.Type };
        codec.Open("127.0.0.5");
        const QByteArray reply = Ask(codec, Frame(44));
        ASSERT_EQ(reply.size(), 27);
        // The type byte 2c is 44, as in the request. The length word here is high byte first: 0013
        // is 19, the 27 bytes less the header.
        EXPECT_EQ(Hex(reply.left(8)), Hex(FromHex("4b4f5641 00 2c 0013")));
        // The unit's own receive path takes it.
        Deliver(codec, reply);
        EXPECT_EQ(codec.VersionText, "430");
        EXPECT_EQ(codec.FeatureWord1, 0xFFFFFFFFu);
        EXPECT_EQ(codec.FeatureWord2, 0xFFFFFFFFu);
        EXPECT_EQ(codec.FeatureWord3, 0xFFFFFFFFu);
        EXPECT_EQ(codec.FeatureWord4, c.Word4);
        EXPECT_EQ(codec.IsIPOnly(), c.IPOnly);
        EXPECT_EQ(codec.MaxSpeedDials(), 256);
        // Both start at 0, so the 4 and 3 expected for "430" must have been written by the parser.
        int hardwareLevel = 0;
        int algorithmSet = 0;
        EXPECT_TRUE(codec.ParseVersionText(hardwareLevel, algorithmSet));
        EXPECT_EQ(hardwareLevel, 4);
        EXPECT_EQ(algorithmSet, 3);
    }
}

} // namespace
