// A codec unit polled over the wire: a fake unit on a veth address of the
// test's own network answers the status, configuration and version requests
// with the replies the built-in emulator builds, and the unit takes them
// through its plain (unprefixed) receive path.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "CassedoTallisar_Ticks.h"

#include "Test_Environment.h"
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

class CodecOnTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        QByteArray error;
        ASSERT_TRUE(AddPrivateVethPair(WireHostAddress, WireUnitAddress, &error)) << error.constData();
        ASSERT_TRUE(computer.OpenServers());
        // The fake takes the unit port the program's emulator would hold.
        computer.StopEmulator();
        fake = std::make_unique<TFakeUnit>(WireUnitAddress, "Emulator");
        ASSERT_TRUE(fake->Bound());
        emulator.Address = WireUnitAddress;
        for (quint8 type : { quint8(2), quint8(3), quint8(44) })
            fake->ReplyHooks[type] = [this](const QByteArray& request) { Answer(request); };
        unit.CaptureOnly = false;
        unit.AttachToComputer(&computer, true);
        unit.Open(WireUnitAddress);
    }
    // The emulator's reply to a request, sent from the fake's address.
    void Answer(const QByteArray& request)
    {
        TDatagramStream stream(request.constData(), int(request.size()), FrameHeaderSize);
        int length = 0;
        const char* reply = nullptr;
        emulator.Answer(quint8(request.at(5)), stream, length, reply);
        if (length > 0)
            fake->Send(QByteArray(reply, length));
    }
    // Ticks the unit on the manual clock until Done answers true; false when
    // the fake never brings it about.
    bool TickUntil(const std::function<bool()>& done) { return TickCodecUntil(unit, clock, done); }
    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 100000 };
    TComputer computer;
    TCassedoTallisar_Emulator emulator { 7 };
    std::unique_ptr<TFakeUnit> fake;
    TCapturing<TCassedoTallisar> unit { nullptr, utCassedo };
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
