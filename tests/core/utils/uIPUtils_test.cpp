#include "util/uIPUtils.h"

#include <gtest/gtest.h>

namespace {

// The validators' answers are compared with these texts character by character, so any change of
// wording has to be made here too.
const char kTooLong[] = "Invalid decimal dot seperated field entry - Required format is ###.###.###.###.";
const char kFirst[] = "First dotted decimal field is invalid.";
const char kSecond[] = "Second dotted decimal field is invalid.";
const char kThird[] = "Third dotted decimal field is invalid.";
const char kFourth[] = "Fourth dotted decimal field is invalid.";
const char kBroadcast[] = "X.X.X.255 is a broadcast address.";
const char kLoopback[] = "127.X.X.X is a loopback address.";
const char kMulticast[] = "First dotted decimal field specifies a multicast or reserved IP address.";
const char kFirstMulticast[] = "First dotted decimal field is invalid for multicast.";
const char kGroupSetup[] = "Multicast address is reserved for Group set-up.";

} // namespace

TEST(IPConversions, IPTextToLongWord)
{
    struct Case { const char* text; uint32_t expected; };
    const Case cases[] = {
        {"10.0.0.5", 0x0500000Au},
        {"192.168.1.254", 0xFE01A8C0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"10.0.0.300", 0},          // field above 255
        {"10.0.0", 0x0000000Au},    // three fields
        {"1.2.3.4.5", 0},           // five fields
        {"", 0},
        {"5", 0x00000005u},         // a lone field is the last field
        {"10.0.0.x", 0x0000000Au},  // last field: no number counts 0
        {"10.0.0.", 0x0000000Au},
        {"10.x.0.1", 0},            // earlier fields must be numbers
        {"10..0.1", 0},
        {"256.0.0.1", 0},
        {"-1.0.0.1", 0},
        {"$A.0.0.1", 0},            // no hexadecimal forms
        {"010.000.000.005", 0x0500000Au},
        {" 10.0.0.5", 0x0500000Au},  // leading blanks are skipped
        {"10.0.0.5 ", 0x0000000Au},  // a trailing blank makes the last field no number: 0
        {" 10.0.0.5 ", 0x0000000Au},
        {"10 . 0 . 0 . 5", 0},       // "10 " before a dot is no number
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPTextToLongWord(c.text), c.expected) << c.text;
}

TEST(IPConversions, IPToTextAndPadded)
{
    EXPECT_EQ(IPToText(0x0500000Au), "10.0.0.5");
    EXPECT_EQ(IPToText(0), "0.0.0.0");
    EXPECT_EQ(IPToText(0xFFFFFFFFu), "255.255.255.255");
    // Each field is padded to three digits, which gives texts of equal length whose text order is
    // also their numeric order.
    EXPECT_EQ(IPToPaddedText(0x0500000Au), "010.000.000.005");
    EXPECT_EQ(IPToPaddedText(0xFE01A8C0u), "192.168.001.254");
    // The round trip holds for texts without leading zeros or blanks, because the number does not
    // keep them.
    for (const char* text : {"10.0.0.5", "192.168.1.254", "1.2.3.4"})
        EXPECT_EQ(IPToText(IPTextToLongWord(text)), text);
}

// The text up to and including the first dot is cut off and its value answered. Without a dot
// nothing is cut and the answer is -1, even for "12", so the last field has to be read from the
// rest.
TEST(IPConversions, ExtractIPField)
{
    struct Case { const char* text; int value; const char* rest; };
    const Case cases[] = {
        {"10.0.0.5", 10, "0.0.5"},
        {"abc.1", -1, "1"},       // removed even when no number
        {".1.2", -1, "1.2"},      // empty part is no number
        {"12", -1, "12"},         // no dot: unchanged
        {"", -1, ""},
        {" 7.8", 7, "8"},         // leading blanks allowed
        {"7 .8", -1, "8"},        // trailing blank is no number
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the call changes its argument.
        QByteArray text = c.text;
        EXPECT_EQ(ExtractIPField(text), c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// Fields count from 1. The first three must have a dot after them, while the fourth is the whole
// rest, so "10.20.30" has no third field and the "4.5" left of five fields is no number.
TEST(IPConversions, GetIPField)
{
    struct Case { const char* text; int n; int expected; };
    const Case cases[] = {
        {"10.20.30.40", 1, 10}, {"10.20.30.40", 2, 20}, {"10.20.30.40", 3, 30}, {"10.20.30.40", 4, 40},
        {"10.20.30.40", 0, -1}, {"10.20.30.40", 5, -1},
        {"10.20.30", 3, -1},     // dot missing after the third field
        {"10.x.30.40", 2, -1},
        {"10.20.30.4x", 4, -1},
        {"10.20.30.", 4, -1},    // empty rest is no number
        {"1.2.3.4.5", 4, -1},    // rest "4.5"
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIPField(c.text, c.n), c.expected) << c.text << " field " << c.n;
}

TEST(IPConversions, SubnetBroadcastAndIdentifier)
{
    struct Case { const char* address; const char* mask; bool broadcast; bool identifier; };
    const Case cases[] = {
        {"192.168.1.255", "255.255.255.0", true, false},
        {"192.168.1.0", "255.255.255.0", false, true},
        {"192.168.1.7", "255.255.255.0", false, false},
        {"10.255.255.255", "255.0.0.0", true, false},
        {"10.0.0.0", "255.0.0.0", false, true},
        {"192.168.1.3", "255.255.255.252", true, false},
        {"192.168.1.4", "255.255.255.252", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSubnetBroadcastAddress(c.address, c.mask), c.broadcast) << c.address << "/" << c.mask;
        EXPECT_EQ(IsSubnetIdentifierAddress(c.address, c.mask), c.identifier) << c.address << "/" << c.mask;
    }
}

// Dotted numeric texts are compared field by field as numbers, so padding and blanks do not
// matter, but the number of fields does. Anything else is compared as text ignoring case, which is
// why "12" and "012" differ although their values are equal.
TEST(IPConversions, SameIPAddress)
{
    struct Case { const char* a; const char* b; bool same; };
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5", true},
        {"10.0.0.5", "010.000.000.005", true},
        {" 10.0.0.5 ", "10.0.0.5", true},
        {"10. 0 .0.5", "10.0.0.5", true},     // fields are trimmed
        {"10.0.0", "10.0.0.0", false},        // different field counts
        {"10.0.0.5", "10.0.0.6", false},
        {"Host", "host", true},               // equal ignoring case
        {"host", "other", false},
        {"12", "012", false},                 // no dot at all
        {"10.0.0.a", "10.0.0.0", false},      // a non-address character
        {"", "", true},
        {"", "10.0.0.1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameIPAddress(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
        // The answer must not depend on which text comes first.
        EXPECT_EQ(SameIPAddress(c.b, c.a), c.same) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

// A text whose labels all read as numbers, decimal or with 0x, is taken for an attempt at an
// address and is no name, even when the address is bad, as in 10.0.0.300. One label that is no
// number, as in "7rack.example", makes it a name. Labels hold 1 to 63 characters without a hyphen
// at either end.
TEST(IPConversions, IsHostNameText)
{
    struct Case { QByteArray text; bool name; };
    // The longest name is three labels of 63 with their dots, 3 * 64 = 192, plus 61 characters,
    // which makes 253. One more is refused although each label is still short enough.
    const Case cases[] = {
        {"rack", true},
        {"rack-7.studio.example", true},
        {"RACK.Example.", true},              // one trailing dot
        {"7rack.example", true},
        {"rack.cafe", true},                  // hexadecimal letters without "0x"
        {"10.1", false},                      // short forms of an address
        {"10", false},
        {"10.0.0.300", false},
        {"1.2.3.4.5", false},
        {"0x0a", false},
        {"10.0X1F", false},
        {"10.0.0.1 ", false},                 // a blank
        {"rack..example", false},             // an empty label
        {"-rack.example", false},
        {"rack-.example", false},
        {"rack_1.example", false},
        {"rack.example..", false},
        {"", false},
        {".", false},
        {QByteArray(63, 'a') + ".example", true},
        {QByteArray(64, 'a') + ".example", false},
        {(QByteArray(63, 'a') + '.').repeated(3) + QByteArray(61, 'b'), true}, // 253 characters
        {(QByteArray(63, 'a') + '.').repeated(3) + QByteArray(62, 'b'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHostNameText(c.text), c.name) << '"' << c.text.constData() << '"';
}

// Rates up to and including 1000 stay in bps. Above that the value is divided by 1000, rounded to
// two decimals, and a last 0 is dropped so that one decimal remains: 1500 gives 1.50 and then
// "1.5". 999999 rounds up to 1,000.00, so the thousands mark has to be set after rounding.
TEST(IPConversions, FormatBitRate)
{
    struct Case { int bps; const char* text; };
    // 1005 is the delicate case: 1.005 as a double lies slightly below the half, so plain
    // formatting to two decimals would give 1.00.
    const Case cases[] = {
        {0, "0 bps"},
        {999, "999 bps"},
        {1000, "1000 bps"},
        {1001, "1.0 kbps"},
        {1500, "1.5 kbps"},
        {1234, "1.23 kbps"},
        {1005, "1.01 kbps"},   // halves round up
        {1004, "1.0 kbps"},
        {64000, "64.0 kbps"},
        {999999, "1,000.0 kbps"},
        {1234567, "1,234.57 kbps"},
        {2147483647, "2,147,483.65 kbps"},
        {-5, "-5 bps"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBitRate(c.bps), c.text) << c.bps;
}

TEST(IPValidation, ValidateBaseIPAddress)
{
    struct Case { const char* text; const char* answer; };
    const Case cases[] = {
        {"10.1.1.0", ""},
        {"255.255.255.255", ""},
        {"0.1.1.1", kFirst},
        {"10.1.1.256", kFourth},
        {"10.1.256.1", kThird},
        {"10.256.1.1", kSecond},
        {"10.256.256.256", kSecond},   // the last failing check wins
        {"0.0.0.300", kFirst},
        {"", kFirst},
        {"10.1.1", kThird},            // third field has no dot after it
        {"10.1.1.1000", kTooLong},
        {"0.1.1.1000", kTooLong},      // nothing else is checked then
        {"1234", kTooLong},
        {"10.1.1.1 ", kFourth},        // trailing blank in the rest
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateBaseIPAddress(c.text), QByteArray(c.answer)) << c.text;
}

TEST(IPValidation, ValidateIPAddress)
{
    struct Case { const char* text; bool loopback; bool multicast; const char* answer; };
    const Case cases[] = {
        {"10.0.0.1", false, false, ""},
        {"10.0.0.255", false, false, kBroadcast},  // not the fourth-field text
        {"10.0.0.0", false, false, kFourth},
        {"10.0.0.256", false, false, kFourth},
        {"127.0.0.1", true, false, ""},
        {"127.0.0.1", false, false, kLoopback},
        {"127.0.0.255", false, false, kBroadcast},
        {"224.1.1.1", false, false, kMulticast},
        {"224.1.1.1", false, true, ""},
        {"254.1.1.1", false, true, ""},
        {"255.1.1.1", true, true, kFirst},
        {"0.1.1.1", true, true, kFirst},
        {"10.300.1.1", false, false, kSecond},
        {"10.1.300.1", false, false, kThird},
        {"0.300.300.0", false, false, kFirst},
        {"10.0.0.1234", false, false, kTooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateIPAddress(c.text, c.loopback, c.multicast), QByteArray(c.answer))
            << c.text << " loopback " << c.loopback << " multicast " << c.multicast;
}

TEST(IPValidation, ValidateMulticastAddress)
{
    struct Case { const char* text; bool groupSetup; const char* answer; };
    const Case cases[] = {
        {"239.1.2.3", false, ""},
        {"224.0.0.5", false, kGroupSetup},
        {"224.0.0.5", true, ""},
        {"224.0.1.5", false, ""},
        {"223.1.2.3", false, kFirstMulticast},
        {"240.1.2.3", false, kFirstMulticast},
        {"239.1.2.255", false, kBroadcast},
        {"239.1.2.0", false, kFourth},
        {"224.0.0.0", false, kFourth},      // no group set-up text over an error
        {"224.0.0.255", false, kBroadcast},
        {"239.1.300.3", false, kThird},
        {"239.300.2.3", false, kSecond},
        {"239.1.2.3000", false, kTooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateMulticastAddress(c.text, c.groupSetup), QByteArray(c.answer))
            << c.text << " group set-up " << c.groupSetup;
}

TEST(IPValidation, CheckIPAddressText)
{
    struct Case { const char* text; const char* answer; };
    const Case cases[] = {
        {"10.0.0.1", ""},
        {"0.0.0.1", ""},
        {"255.255.255.255", ""},
        {"", "IP Address is blank"},
        {"  \t ", "IP Address is blank"},
        {"10.0.0.a", "IP Address contains non-numeris characters"},
        {"10.0.0.-1", "IP Address contains non-numeris characters"},
        {"10 .0.0.1", "IP Address contains non-numeris characters"},
        {"10.0.1", "IP Address contains fewer than 4 dotted fields"},
        {"10.0.0.1.2", "IP Address contains more than 4 dotted fields"},
        {"256.0.0.1", "First dotted decimal field is invalid"},
        {".0.0.1", "First dotted decimal field is invalid"},
        {"1.256.0.1", "Second dotted decimal field is invalid"},
        {"1.0.256.1", "Third dotted decimal field is invalid"},
        {"1.0.0.256", "Fourth dotted decimal field is invalid"},
        {"1.0.0.", "Fourth dotted decimal field is invalid"},
        {"10.0.0.1 ", "Fourth dotted decimal field is invalid"}, // fields come from the untrimmed text
        {" 10.0.0.1", ""},                                        // leading blanks are part of a number
        {"0.0.0.0", "All  dotted decimal fields are 0's, or address is blank"},
        {"000.00.0.000", "All  dotted decimal fields are 0's, or address is blank"},
        {"127.0.0.1", "Address is local (127.x.x.x)"},
        {"127.300.0.1", "Second dotted decimal field is invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckIPAddressText(c.text), QByteArray(c.answer)) << '"' << c.text << '"';
        // The second argument must not change the answer for any of these texts.
        EXPECT_EQ(CheckIPAddressText(c.text, true), QByteArray(c.answer)) << '"' << c.text << '"';
    }
}
