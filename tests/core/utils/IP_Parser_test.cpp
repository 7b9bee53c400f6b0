// One reader of dotted address texts: every function that turns a text
// into an address, normalises one or sorts by one gives its own documented
// answer for the same odd inputs, with the byte order named.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "operator/ViewUtil.h"
#include "util/uIPUtils.h"
#include "wire/Byte_Order.h"

#include <QHostAddress>
#include <gtest/gtest.h>

namespace {

// One input with the answer of every reader. The answers differ on purpose, so a change that makes
// two readers agree on a row breaks callers of one of them.
struct OddInput {
    const char* Text;
    uint32_t LongWord;        // IPTextToLongWord and IPAddressFromText (wire order)
    bool Sendable;            // ParseIPv4Text, four fields
    uint32_t SendHostOrder;   // ... its value in host order
    const char* Normalised;   // NormaliseIPAddress
    const char* FactoryText;  // TUnit_Factory::NormaliseAddressText
    uint32_t SortKey;         // TViewUtil::AddressSortKey
};

const OddInput kOddInputs[] = {
    { "10.0.0.5", 0x0500000Au, true, 0x0A000005u, "10.0.0.5", "10.0.0.5", 0x0500000Au },
    { "300.0.0.1", 0, false, 0, "300.0.0.1", "300.0.0.1", 0x01000000u },
    { "10.0.0.1 ", 0x0000000Au, false, 0, "10.0.0.0", "10.0.0.1", 0x0000000Au },
    { " 10.0.0.1", 0x0100000Au, true, 0x0A000001u, "10.0.0.1", "10.0.0.1", 0x0100000Au },
    { "10.1", 0x0000010Au, false, 0, "10.0.0.1", "10.1", 0x0000010Au },
    { "010.001.002.003", 0x0302010Au, true, 0x0A010203u, "10.1.2.3", "10.1.2.3", 0x0302010Au },
    { "1.2.3.4.5", 0, false, 0, "1.2.3.0", "1.2.3.4.5", 0x04030201u },
    { "host", 0, false, 0, "0.0.0.0", "host", 0 },
    { "-1.2.3.4", 0, false, 0, "0.2.3.4", "-1.2.3.4", 0x04030200u },
    { "0x0a.0.0.1", 0, false, 0, "0.0.0.1", "0x0a.0.0.1", 0x01000000u },
    { "10.0.0.", 0x0000000Au, false, 0, "10.0.0.0", "10.0.0.", 0x0000000Au },
    { "", 0, false, 0, "0.0.0.0", "", 0 },
    { "255.255.255.255", 0xFFFFFFFFu, true, 0xFFFFFFFFu, "255.255.255.255", "255.255.255.255", 0xFFFFFFFFu },
};

TEST(OneAddressReader, OddInputsAcrossEveryFunction)
{
    for (const OddInput& c : kOddInputs) {
        SCOPED_TRACE(std::string("\"") + c.Text + "\"");
        EXPECT_EQ(IPTextToLongWord(c.Text), c.LongWord);
        EXPECT_EQ(TAbstractQelUnit::IPAddressFromText(c.Text), c.LongWord);
        const TIPv4Value four = ParseIPv4Text(c.Text, TIPTextForm::FourFields);
        EXPECT_EQ(four.Valid, c.Sendable);
        // A refused text must also read as 0, not as the fields parsed so far.
        EXPECT_EQ(four.HostOrder(), c.SendHostOrder);
        EXPECT_EQ(NormaliseIPAddress(c.Text), c.Normalised);
        EXPECT_EQ(TUnit_Factory::NormaliseAddressText(c.Text), c.FactoryText);
        EXPECT_EQ(TViewUtil::AddressSortKey(QString::fromLatin1(c.Text)), c.SortKey);
    }
}

TEST(OneAddressReader, ByteOrdersMeetTheSocketLayer)
{
    const TIPv4Value v = ParseIPv4Text("192.168.1.20", TIPTextForm::FourFields);
    ASSERT_TRUE(v.Valid);
    // 192, 168, 1 and 20 are C0, A8, 01 and 14 in hexadecimal, and the first field sits in the low
    // byte.
    EXPECT_EQ(v.WireOrder, 0x1401A8C0u);
    // QHostAddress takes and returns IPv4 numbers in host order, so wire order passed here would
    // show 20.1.168.192.
    EXPECT_EQ(QHostAddress(v.HostOrder()).toString(), "192.168.1.20");
    EXPECT_EQ(HostOrderToWireOrder(QHostAddress("192.168.1.20").toIPv4Address()), v.WireOrder);
    EXPECT_EQ(IPToText(HostOrderToWireOrder(v.HostOrder())), "192.168.1.20");
}

} // namespace
