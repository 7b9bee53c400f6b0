// The Dunmore Lite window with a unit on the network: a fake unit at a
// private (veth) address answers the window's statistics requests in each
// of the three layouts its feature word chooses, and the Performance
// Monitoring page's labels follow.
#include "DLite_Window_Fixture.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "dunmore_lite/DLite_Statistics.h"

#include <QLabel>

namespace {

namespace S = DLiteStatistics;

constexpr const char* HostAddress = "10.77.46.1";
constexpr const char* UnitAddress = "10.77.46.2";

TEST_F(DLiteWindowTest, StatisticsFromAUnitOnTheNetworkReachThePerformancePage)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
    Start();
    TComputer* computer = session->ComputerFactory()->GetComputer();
    ASSERT_NE(computer, nullptr);
    // The fake unit takes the command port the program's emulator holds.
    computer->StopEmulator();
    TFakeUnit fake(UnitAddress, "Z0000002");
    ASSERT_TRUE(fake.Bound());
    fake.AnswerNothing();
    S::TReplyLayout layout = S::rl902;
    quint32 packets = 0;
    fake.ReplyHooks[8] = [&](const QByteArray&) {
        S::TIP_Statistics_Reply reply;
        reply.Header.fill(S::InactiveStream);
        reply.Header[0] = 0; // the audio receive stream in entry 0
        reply.Entries[0].Packets = packets;
        fake.Send(Frame(8, S::EncodeReply(reply, layout, true)));
    };
    TDLite* unit = AddUnit(UnitAddress, "On the wire");
    ASSERT_NE(unit, nullptr);
    if (!unit->Computer())
        unit->AttachToComputer(computer, true);
    unit->SetActive(true);
    unit->FeatureWordReceived = true;
    TDunmoreLite_Form* form = Open(unit);
    ASSERT_NE(form, nullptr);
    auto* received = form->Control<QLabel>("Receive_Packet_Count_Label");
    ASSERT_NE(received, nullptr);
    const struct {
        quint32 Features;
        S::TReplyLayout Layout;
    } cases[] = { { 0, S::rl902 }, { 1u << 1, S::rl568 }, { (1u << 8) | (1u << 16), S::rlVariable } };
    for (const auto& c : cases) {
        unit->FeatureWord = c.Features;
        layout = c.Layout;
        packets += 111;
        const QString expected = QString::number(packets);
        ASSERT_TRUE(unit->RequestIPStatistics());
        EXPECT_TRUE(ProcessUntil([&] { return received->text() == expected; }))
            << "layout " << c.Layout << ": " << received->text().toStdString();
    }
    // With feature bit 8 the sequence errors are dropped packets.
    EXPECT_EQ(form->Control<QLabel>("lblSequenceErrors")->text().toStdString(), "Dropped Packet Count :");
    unit->CloseView();
}

} // namespace
