/*
 * Pins the byte swapping helpers, the normalising of dotted address texts and the two SIP text
 * lookups. The swaps are compared with hand-written results, the returning forms next to the
 * in-place ones. The address and SIP tests hold the rule that bad input still gets an answer: a
 * zero field, or an empty text.
 */
#include "wire/Byte_Order.h"

#include <gtest/gtest.h>

TEST(ByteOrder, Swaps)
{
    const uint32_t values32[] = {0x12345678u, 0u, 0xFFFFFFFFu, 0x000000FFu, 0x80000001u, 0x0500000Au};
    const uint32_t swapped32[] = {0x78563412u, 0u, 0xFFFFFFFFu, 0xFF000000u, 0x01000080u, 0x0A000005u};
    for (size_t i = 0; i < std::size(values32); ++i) {
        EXPECT_EQ(BSwap32(values32[i]), swapped32[i]);
        EXPECT_EQ(ByteSwap32(values32[i]), swapped32[i]);
        uint32_t v = values32[i];
        SwapBytes32InPlace(v);
        EXPECT_EQ(v, swapped32[i]);
        // Swapping twice must give the start value back.
        SwapBytes32InPlace(v);
        EXPECT_EQ(v, values32[i]);
    }

    const uint16_t values16[] = {0x1234, 0, 0xFFFF, 0x00FF, 0x8001};
    const uint16_t swapped16[] = {0x3412, 0, 0xFFFF, 0xFF00, 0x0180};
    for (size_t i = 0; i < std::size(values16); ++i) {
        EXPECT_EQ(ByteSwap16(values16[i]), swapped16[i]);
        uint16_t v = values16[i];
        SwapBytes16InPlace(v);
        EXPECT_EQ(v, swapped16[i]);
    }
}

TEST(ByteOrder, NormaliseIPAddress)
{
    struct Case { const char* text; const char* normal; };
    const Case cases[] = {
        {"10.001.2.3", "10.1.2.3"},
        {"010.000.000.005", "10.0.0.5"},
        {"192.168.1.254", "192.168.1.254"},
        {"host", "0.0.0.0"},
        {"", "0.0.0.0"},
        {"10.x.2.3", "10.0.2.3"},        // no number counts 0
        {"10.0.0.1 ", "10.0.0.0"},       // a trailing blank makes the field no number
        {" 10.0.0.1", "10.0.0.1"},       // leading blanks are skipped
        {" 10 . 0 .0.1", "0.0.0.1"},
        {"10.1.2", "10.1.0.2"},          // third dot missing: third field empty, rest kept
        {"1.2.3.4.5", "1.2.3.0"},        // rest "4.5" is no number
        {"300.0.0.1", "300.0.0.1"},      // values are written, not checked
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseIPAddress(c.text), c.normal) << '"' << c.text << '"';
}

TEST(ByteOrder, SipTexts)
{
    // The sizes come first because they make 5 and 20 the first indexes past the tables, which the
    // loops at the end rely on.
    ASSERT_EQ(SipCallStateTexts.size(), 5u);
    ASSERT_EQ(SipErrorTexts.size(), 20u);
    EXPECT_EQ(SipCallStateText(0), "Disconnected");
    EXPECT_EQ(SipCallStateText(1), "Ringing");
    EXPECT_EQ(SipCallStateText(2), "Trying");
    EXPECT_EQ(SipCallStateText(3), "Connected");
    EXPECT_EQ(SipCallStateText(4), "Busy");
    EXPECT_EQ(SipErrorText(0), "No error");
    EXPECT_EQ(SipErrorText(2), "Registration Authentication Error");
    EXPECT_EQ(SipErrorText(9), "Call Make Error");
    EXPECT_EQ(SipErrorText(15), "UDP Incompatibility");
    EXPECT_EQ(SipErrorText(19), "Connection Lost");
    // States and codes a unit may send beyond the tables give no text.
    for (int bad : {-1, 5, 255})
        EXPECT_EQ(SipCallStateText(bad), QByteArray()) << bad;
    for (int bad : {-1, 20, 255})
        EXPECT_EQ(SipErrorText(bad), QByteArray()) << bad;
}
