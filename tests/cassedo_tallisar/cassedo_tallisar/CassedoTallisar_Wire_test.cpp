// A codec unit polled over the wire: a fake unit on a veth address of the
// test's own network answers the status, configuration and version requests
// with the replies the built-in emulator builds, and the unit takes them
// through its plain (unprefixed) receive path.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "CassedoTallisar_Ticks.h"

#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* WireHostAddress = "10.77.33.1";
constexpr const char* WireUnitAddress = "10.77.33.2";

class CodecOnTheWire : public TUnitOnTheWire<TCapturing<TCassedoTallisar>> {
protected:
    CodecOnTheWire() : TUnitOnTheWire(WireHostAddress, WireUnitAddress, nullptr, utCassedo) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        if (HasFatalFailure())
            return;
        StartFake("Emulator");
        emulator.Address = WireUnitAddress;
        AnswerFrom(*fake, emulator, { quint8(2), quint8(3), quint8(44) });
        OpenUnit();
    }
    // Ticks the unit on the manual clock until Done answers true; false when
    // the fake never brings it about.
    bool TickUntil(const std::function<bool()>& done) { return TickCodecUntil(unit, clock, done); }
    TCassedoTallisar_Emulator emulator { 7 };
};

TEST_F(CodecOnTheWire, StatusAndVersionArriveFromAUnitOnTheNetwork)
{
    unit.RequestUnitStatus();
    ASSERT_TRUE(TickUntil([&] { return unit.CardTable[8][2] == 9 && !unit.VersionText.isEmpty(); }));
    EXPECT_EQ(unit.CardTable[1][2], 1);
    EXPECT_TRUE(unit.CardPresent(TCassedoTallisar::McuSlot));
    EXPECT_EQ(unit.VersionText, "430");
    EXPECT_EQ(unit.FeatureWord4, 0xDFFFFFFFu);
    EXPECT_EQ(unit.UnitTypeWarning(), 0);
}

TEST_F(CodecOnTheWire, TheThreeRecordsOfAUnitOnTheNetworkDecode)
{
    unit.RequestAllConfiguration();
    ASSERT_TRUE(TickUntil([&] {
        return unit.HasMcuConfiguration() && unit.HasIPCardConfiguration() && unit.HasCodecConfiguration();
    }));
    TCassedoTallisar_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    EXPECT_EQ(mcu.SerialNumber, "Emulator");
    EXPECT_EQ(mcu.UnitRevision, "99.99");
    EXPECT_EQ(mcu.UnitIPAddress, WireUnitAddress); // the unit reports its own address
    TCassedoTallisar_IP_Card_Configuration ip;
    ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
    EXPECT_EQ(ip.FpgaRevision, "Emulation");
    EXPECT_EQ(ip.RxLatency, 30);
    EXPECT_EQ(ip.UdpPort, 5000);
    EXPECT_EQ(ip.TxRoutes[0].Address, "127.100.1.1");
    // Every request went to the unit's address, none through the emulator.
    EXPECT_GE(fake->Requests.size(), 3);
}

} // namespace
