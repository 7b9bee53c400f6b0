// What every family's emulator shares, on a tiny emulator of a made-up
// family that answers one request type.
#include "base/Unit_Emulator.h"
#include "base/Unit_SignIn_Records.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Answers type 7 (one slot byte after the header) with a 12-byte reply
// whose byte 9 counts the answers and whose byte 10 is written only for
// slot 1; every other type gets no reply.
class TTinyEmulator : public TUnit_Emulator {
public:
    // The name given here turns up in the console line that the test for short requests expects.
    TTinyEmulator() : TUnit_Emulator("Tiny", 3) { }
    // Counts over all slots, and only requests that get a reply; an ignored request leaves it as
    // it was.
    int Answers = 0;

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override
    {
        // The payload is checked before the slot is read. Returning early leaves length at 0 and
        // reply at null, which Ask turns into an empty array.
        if (type != 7 || !HasRequestBytes(type, stream, 1))
            return;
        const quint8 slot = stream.ReadU8();
        // The buffer is handed out again with its old contents, so a byte not written here keeps
        // its value from an earlier answer.
        char* b = ReplyBuffer(0, 12);
        WriteHeader(b, 7, 0x0C, 0x00);
        b[8] = char(slot);
        b[9] = char(++Answers);
        if (slot == 1)
            b[10] = 'x';
        length = 12;
        reply = b;
    }
};

// Builds the 8 header bytes (five of magic, the type at index 5, two zeros) plus the payload and
// passes them straight to the emulator. The reply is copied, because the emulator's buffer is used
// again for the next answer.
QByteArray Ask(TUnit_Emulator& emulator, quint8 type, const QByteArray& payload = QByteArray())
{
    const QByteArray request = QByteArray("KOVA\0", 5) + char(type) + QByteArray(2, '\0') + payload;
    TDatagramStream stream(request.constData(), int(request.size()), FrameHeaderSize);
    int length = 0;
    const char* reply = nullptr;
    emulator.Answer(type, stream, length, reply);
    return length > 0 && reply ? QByteArray(reply, length) : QByteArray();
}

TEST(UnitEmulator, FamilyTableAnswersItsTypesAndTheBaseTheSignIn)
{
    TTinyEmulator e;
    e.Realm = "tiny@test";
    e.UnitPassword = "pw";
    e.NowText = [] { return QByteArray("then"); };
    struct Row {
        quint8 Type;
        QByteArray Payload;
        const char* Reply; // hex; empty: no reply
    };
    // The order of the rows matters: they share one emulator, so the answer count in byte 9 goes
    // 01, 02, 03 and the 78 written for slot 1 shows up in the third reply.
    const Row rows[] = {
        { 7, FromHex("02"), "4b4f564100 07 0c00 02 01 00 00" },
        { 7, FromHex("01"), "4b4f564100 07 0c00 01 02 78 00" },
        { 7, FromHex("02"), "4b4f564100 07 0c00 02 03 78 00" }, // the buffer keeps what slot 1 wrote
        { 7, {}, "" },                                           // the slot is missing
        { 2, {}, "" },
        { 8, FromHex("01"), "" },
    };
    for (const Row& row : rows) {
        const QByteArray reply = Ask(e, row.Type, row.Payload);
        EXPECT_EQ(Hex(reply), Hex(FromHex(row.Reply))) << int(row.Type);
    }

    const QByteArray challenge = Ask(e, TUnit_Emulator::ChallengeType);
    ASSERT_EQ(challenge.size(), TUnit_Emulator::ChallengeLength);
    EXPECT_EQ(Hex(challenge.left(8)), Hex(FromHex("4b4f564100 64 9000")));
    // The response is built from the challenge without its 8 header bytes. The matching password
    // gives a result byte of 01, and "px" gives 00.
    const QByteArray body = SignInRecord::BuildResponseBody(challenge.mid(FrameHeaderSize), "someone", "pw");
    EXPECT_EQ(Hex(Ask(e, TUnit_Emulator::SignInResultType, body)), Hex(FromHex("4b4f564100 65 0100 01")));
    const QByteArray wrong = SignInRecord::BuildResponseBody(challenge.mid(FrameHeaderSize), "someone", "px");
    EXPECT_EQ(Hex(Ask(e, TUnit_Emulator::SignInResultType, wrong)), Hex(FromHex("4b4f564100 65 0100 00")));
}

TEST(UnitEmulator, ShortRequestIsIgnoredWithAConsoleLine)
{
    TTinyEmulator e;
    e.Address = "127.0.0.9";
    const QByteArray line = "Emulated Tiny 127.0.0.9: request 7 carries 0 of its 1 bytes after the header; ignored";
    // Lines are counted before and after, so earlier output with the same text cannot affect the
    // result.
    const int before = ConsoleLinesContaining(line);
    EXPECT_TRUE(Ask(e, 7).isEmpty());
    EXPECT_EQ(ConsoleLinesContaining(line), before + 1);
}

TEST(UnitEmulator, PrefixIsTheAddressLengthTheAddressAndTheFrame)
{
    struct Row {
        const char* Name;
        QByteArray Address;
        int FrameLength;
        int Capacity;
        int Written;
    };
    // A prefix takes 1 length byte, 9 address characters and 8 frame bytes, 18 in all, so a
    // capacity of 17 gives -1. An address of 256 characters does not fit a length byte, whose
    // limit is 255, however large the buffer is.
    const Row rows[] = {
        { "fits", "127.0.0.5", 8, 64, 18 },
        { "fits exactly", "127.0.0.5", 8, 18, 18 },
        { "one byte short", "127.0.0.5", 8, 17, -1 },
        { "address beyond the length byte", QByteArray(256, '1'), 8, 1000, -1 },
        { "negative length", "127.0.0.5", -1, 64, -1 },
    };
    const QByteArray frame = FromHex("4b4f564100 02 0000");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The filler differs from the expected bytes, so a position that was never written shows
        // up in the comparison.
        QByteArray out(row.Capacity, '\xEE');
        EXPECT_EQ(TUnit_Emulator::WritePrefix(row.Address, frame.constData(), row.FrameLength, out.data(), row.Capacity),
            row.Written);
        if (row.Written > 0) {
            EXPECT_EQ(out.left(row.Written), char(row.Address.size()) + row.Address + frame);
        }
    }
}

} // namespace
