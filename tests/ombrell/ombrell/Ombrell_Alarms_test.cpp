// The Ombrell layouts and rules: the mask command, the severity of an alarm
// code under the category lists, and the decoding of mask replies of every
// size, which never writes outside the 130-byte block.
#include "Ombrell_Fixture.h"

#include <gtest/gtest.h>

using namespace Ombrell;

namespace {

TOmbrellAlarmMasks Masks(const QByteArray& payload) { return DecodeAlarmMasks(QByteArrayView(payload)); }

TEST(OmbrellAlarms, TheMaskCommandIs138BytesWithTheBlockLengthBigEndian)
{
    // The marks in the name and in the very last byte show that the whole block is copied, not
    // just the lists.
    TOmbrellAlarmMasks masks = Masks(MaskPayload({ 7 }, { 1 }, { 4 }, { 33 }));
    masks[MaskName] = 'S';
    masks[AlarmMasksSize - 1] = 0x5A;
    const QByteArray frame = BuildSetAlarmMasks(masks);
    ASSERT_EQ(frame.size(), 138);
    // The last two header bytes, 0082, are 130 with the high byte first; 8 header bytes and 130
    // block bytes make the 138.
    EXPECT_EQ(Hex(frame.left(8)), Hex(FromHex("4b4f564100 76 0082")));
    EXPECT_EQ(frame.mid(8), QByteArray(reinterpret_cast<const char*>(masks.data()), AlarmMasksSize));
}

TEST(OmbrellAlarms, SeverityFollowsTheFirstListThatHoldsTheCode)
{
    // A code found in two lists takes the more severe one: 5 is in major and minor and gives 254,
    // not 253. A code in the fourth list, or in none, gives 252.
    const struct {
        const char* Case;
        QByteArray Block;
        quint8 Code;
        quint8 Severity;
    } cases[] = {
        { "no block yet", QByteArray(AlarmMasksSize, '\0'), 1, 252 },
        { "critical", MaskPayload({ 7, 8 }, {}, {}), 8, 255 },
        { "major", MaskPayload({}, { 3, 9 }, {}), 9, 254 },
        { "minor", MaskPayload({}, {}, { 4 }), 4, 253 },
        { "major and minor", MaskPayload({}, { 5 }, { 5 }), 5, 254 },
        { "critical and major", MaskPayload({ 6 }, { 6 }, {}), 6, 255 },
        { "fourth list only", MaskPayload({}, {}, {}, { 12 }), 12, 252 },
        { "another code listed", MaskPayload({ 1 }, { 2 }, { 3 }), 4, 252 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(GetAlarmSeverity(Masks(c.Block), c.Code), c.Severity);
    }
    // The last of a list's 27 entries counts as well.
    QByteArray block(AlarmMasksSize, '\0');
    // The 26 entries before it are zero, so the search must not stop at an empty entry.
    block[MajorList + 26] = char(30);
    EXPECT_EQ(GetAlarmSeverity(Masks(block), 30), 254);
}

TEST(OmbrellAlarms, MaskRepliesOfEverySizeFillOnlyTheBlock)
{
    // Byte k of the payload is k + 1 (wrapping), so where each byte went shows.
    const auto payload = [](int length) {
        // Values run from 1 to 250 and are never zero, so a zero in the decoded block means that
        // no payload byte landed there.
        QByteArray p(length, '\0');
        for (int k = 0; k < length; ++k)
            p[k] = char((k % 250) + 1);
        return p;
    };
    // A full reply is four lists and a 22-byte tail: 4 * 20 + 22 = 102 and 4 * 26 + 22 = 126.
    // Other lengths here are read with lists of 27, so 110 leaves 110 - 108 = 2 tail bytes, 50
    // ends inside the second list, and the surplus of 200 is dropped.
    const struct {
        int Length;
        int ListLength;
        int Tail; // bytes that reach offset 108
    } cases[] = {
        { 102, 20, 22 }, { 126, 26, 22 }, { 130, 27, 22 }, { 50, 27, 0 }, { 200, 27, 22 }, { 110, 27, 2 },
        { 0, 27, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        const QByteArray p = payload(c.Length);
        const TOmbrellAlarmMasks masks = Masks(p);
        ASSERT_EQ(MaskListLengthOf(c.Length), c.ListLength);
        for (int list = 0; list < 4; ++list)
            for (int i = 0; i < MaskListLength; ++i) {
                // Lists are packed at the reply's own length but stored 27 apart. With 102 bytes,
                // entry 0 of list 1 comes from payload byte 20 and lands at offset 27, and entries
                // 20 to 26 of each list stay zero.
                const int from = list * c.ListLength + i;
                const quint8 expected = i < c.ListLength && from < c.Length ? quint8(p[from]) : 0;
                ASSERT_EQ(masks[size_t(list * MaskListLength + i)], expected) << "list " << list << " entry " << i;
            }
        for (int i = 0; i < MaskTailSize; ++i) {
            // The tail follows the reply's four lists directly: for 102 bytes it starts at payload
            // byte 80 and moves to offset 108.
            const quint8 expected = i < c.Tail ? quint8(p[4 * c.ListLength + i]) : 0;
            ASSERT_EQ(masks[size_t(MaskTail + i)], expected) << "tail byte " << i;
        }
    }
}

TEST(OmbrellAlarms, TheTableHoldsThirtyThreeCodesInOrder)
{
    const auto& table = AlarmTable();
    // Codes start at 1 and table positions at 0, so code 27 sits at index 26. AlarmName takes the
    // code, and 34, one past the last, gives an empty name.
    for (int i = 0; i < AlarmTypeCount; ++i)
        EXPECT_EQ(table[size_t(i)].Code, i + 1);
    EXPECT_EQ(AlarmName(1), "Network Fail");
    EXPECT_EQ(AlarmName(27), "Loss of IP Connection");
    EXPECT_EQ(AlarmName(33), "External Clock Module Missing");
    EXPECT_TRUE(AlarmName(34).isEmpty());
}

} // namespace
