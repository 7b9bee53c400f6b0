// An emulated codec unit end to end: a unit at 127.0.0.x is answered by the
// program's own emulator socket, and its replies come back over the
// loopback through the unit's receive path.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "CassedoTallisar_Ticks.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"

#include <gtest/gtest.h>

namespace {

class CodecEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterPrivateNetwork();
        ASSERT_TRUE(computer.OpenServers());
    }
    // Ticks the unit (the manual clock stands in for time) until Done
    // answers true; false when the emulated unit never brings it about.
    bool TickUntil(const std::function<bool()>& done) { return TickCodecUntil(unit, clock, done); }
    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 100000 };
    TComputer computer;
    TCapturing<TCassedoTallisar> unit { nullptr, utCassedo };
};

TEST_F(CodecEndToEnd, StatusAndVersionArriveFromTheProgramsEmulator)
{
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open("127.0.0.31");
    unit.RequestUnitStatus();
    // The status reply fills the card table; the unit then asks for its
    // announcement, which comes back in the layout its handler reads.
    ASSERT_TRUE(TickUntil([&] { return unit.CardTable[8][2] == 9 && !unit.VersionText.isEmpty(); }));
    EXPECT_EQ(unit.CardTable[1][2], 1);
    EXPECT_EQ(unit.VersionText, "430");
    EXPECT_EQ(unit.FeatureWord4, 0xDFFFFFFFu);
    EXPECT_EQ(unit.MaxSpeedDials(), 256);
}

TEST_F(CodecEndToEnd, TheThreeRecordsOfTheEmulatedUnitDecode)
{
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open("127.0.0.32");
    unit.RequestAllConfiguration();
    // The fast poll asks for the MCU, IP card and codec records one per
    // tick; each answer travels the loopback and the unit's decoders.
    ASSERT_TRUE(TickUntil([&] {
        return unit.HasMcuConfiguration() && unit.HasIPCardConfiguration() && unit.HasCodecConfiguration();
    }));
    TCassedoTallisar_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    EXPECT_EQ(mcu.SerialNumber, "Emulator");
    EXPECT_EQ(mcu.UnitRevision, "99.99");
    TCassedoTallisar_IP_Card_Configuration ip;
    ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
    EXPECT_EQ(ip.FpgaRevision, "Emulation");
    EXPECT_EQ(ip.RxLatency, 30);
    EXPECT_EQ(ip.UdpPort, 5000);
    EXPECT_EQ(ip.TxRoutes[0].Address, "127.100.1.1");
}

} // namespace
