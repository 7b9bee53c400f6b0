// The active connections window's row of a codec unit: the kind of its
// primary mode, and whether it sends and receives.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "Unit_Test_Support.h"
#include "operator_tools/Active_Connections.h"

#include <gtest/gtest.h>

namespace {

TEST(CodecActiveConnections, EachPrimaryModeListsItsOwnKindOfCall)
{
    const struct {
        const char* Case;
        quint8 Mode;
        bool IPTransmit, IPReceive;
        quint8 IsdnLine1, IsdnLine2;
        int SipState;
        QByteArray Text;
        int Image; // -1: no row
    } rows[] = {
        { "X21 is always listed", 1, false, false, 0, 0, 0, "X21", 0 },
        { "IP both ways", 2, true, true, 0, 0, 0, "IP", 0 },
        { "IP sending only", 2, true, false, 0, 0, 0, "IP", 1 },
        { "IP receiving only", 2, false, true, 0, 0, 0, "IP", 2 },
        { "IP idle", 2, false, false, 0, 0, 0, "IP", -1 },
        { "ISDN call on line 2", 3, true, true, 0, 4, 0, "ISDN", 0 },
        { "ISDN calls ended", 3, true, true, 0, 0, 0, "ISDN", -1 },
        { "SIP call", 4, false, false, 0, 0, 3, "SIP", 0 },
        { "SIP idle", 4, true, true, 9, 9, 0, "SIP", -1 },
        { "stand-by", 0, true, true, 9, 9, 3, "", -1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TCapturing<TCassedoTallisar> unit { nullptr, utCassedo };
        unit.CardTable[TCassedoTallisar::McuSlot][5] = row.Mode;
        unit.CardTable[TCassedoTallisar::McuSlot][7] = row.IsdnLine1;
        unit.CardTable[TCassedoTallisar::McuSlot][8] = row.IsdnLine2;
        unit.SipCallState = { row.SipState, 0, 1 };
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.TxRoutes[0].Enabled = row.IPTransmit;
        ip.ReceiveEnabled = row.IPReceive;
        unit.StoreReceivedIPCardConfiguration(ip);
        const TConnectionKinds kinds = UnitConnectionKinds(unit);
        EXPECT_EQ(kinds.Mode, row.Text);
        EXPECT_EQ(kinds.Image(), row.Image);
        EXPECT_EQ(kinds.Listed(), row.Image >= 0);
    }
}

// An emulated unit is not polled by the window but is listed when its data
// shows a connection: the emulator's status reports the primary mode IP and
// its IP card record both streams on, which the unit takes in as from the
// network.
TEST(CodecActiveConnections, AnEmulatedUnitIsListedFromItsEmulatorsReplies)
{
    ScopedUnitSinks sinks;
    TCapturing<TCassedoTallisar> unit { nullptr, utTallisar };
    unit.Open("127.0.0.5");
    ASSERT_TRUE(unit.IsEmulated());
    const auto ask = [&](const QByteArray& request) {
        TDatagramStream stream(request.constData(), int(request.size()));
        const char* reply = nullptr;
        int length = -1;
        unit.EmulatorRequest(stream, reply, length);
        return length > 0 ? QByteArray(reply, length) : QByteArray();
    };
    // Many status replies: the emulated levels move meanwhile.
    for (int n = 0; n < 50; ++n) {
        Deliver(unit, ask(Frame(2)));
        ASSERT_EQ(unit.GetPrimaryMode(), 2) << n;
    }
    EXPECT_FALSE(UnitConnectionKinds(unit).Listed());
    Deliver(unit, ask(Frame(3, QByteArray(1, char(TCassedoTallisar::IPCardSlot)))));
    ASSERT_NE(unit.IPCardConfiguration(), nullptr);
    const TConnectionKinds kinds = UnitConnectionKinds(unit);
    EXPECT_EQ(kinds.Mode, "IP");
    EXPECT_EQ(kinds.Image(), 0);
}

} // namespace
