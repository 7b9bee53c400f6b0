// Text from units and servers, made fit for console lines and boxes.
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

// Bytes below 0x20 and from 0x7F to 0x9F become one '?' each, while 0xA0 and above stay. The dots
// count towards the limit: 11 letters at 10 leave 7 and "...".
TEST(PeerText, ControlCharactersBecomeMarksAndLongTextIsCut)
{
    const struct {
        QByteArray In;
        int Max;
        QByteArray Out;
    } cases[] = {
        { "log_00000001.txt", 120, "log_00000001.txt" },
        { "", 120, "" },
        { "a\rb\nc\td\x1b[31m", 120, "a?b?c?d?[31m" },
        { QByteArray("nul\0end", 7), 120, "nul?end" },
        { "del\x7f c1\x85\x9f latin \xe9\xa0\xff", 120, "del? c1?? latin \xe9\xa0\xff" },
        { "abcdefghij", 10, "abcdefghij" },
        { "abcdefghijk", 10, "abcdefg..." },
        { QByteArray(1 << 20, 'x'), 120, QByteArray(117, 'x') + "..." },
        { "a\x01" + QByteArray(200, 'b'), 8, "a?bbb..." },
    };
    // Hexadecimal keeps control bytes out of the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(PeerText(c.In, c.Max), c.Out) << c.In.left(40).toHex().constData();
    EXPECT_EQ(PeerText(QByteArray(500, 'y')).size(), PeerTextMaxLength);
}

} // namespace
