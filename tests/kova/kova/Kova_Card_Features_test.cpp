// The card features that the control card's firmware version unlocks, as
// a rack's replies reach the unit through the program's sockets: MPEG on a
// codec card (feature 1) and the relays of a 5-channel aux card (feature 0).
#include "Fake_Kova_Rack.h"
#include "Kova_Polled_Rack.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"

#include <gtest/gtest.h>

namespace {

// A configuration reply's wire text field (the block starts at byte 9).
void PutReplyText(QByteArray& reply, int wireOffset, int size, const QByteArray& text)
{
    reply.replace(9 + wireOffset, size, text.leftJustified(size, '\0', true));
}

TEST(KovaCardFeatures, TheControlCardsVersionAndTheCardsOwnRecordsUnlockMpegAndTheRelays)
{
    const struct {
        const char* McuVersion;
        const char* AuxDate;
        quint8 Offered; // the codec card's algorithms (W 51)
        bool Mpeg, Relays;
    } rows[] = {
        { "1.26", "071213", 0xFF, true, true },
        { "1.25", "071213", 0xFF, false, true },
        { "1.25", "071212", 0xFF, false, false },
        { "1.24", "080101", 0xFF, false, false },
        { "V1.26 build 3", "080101", 0xFF, true, true },
        { "2.01", "Dec 07", 0xFF, true, false }, // a date that is not a number
        { "2.01", "080101", 0x0F, false, true }, // no MPEG coder on the card
        { "", "080101", 0xFF, false, false },    // no version text
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.McuVersion) + " / " + row.AuxDate);
        TKovaPolledRack polled;
        ASSERT_TRUE(polled.Session.ComputerMessage.isEmpty()) << polled.Session.ComputerMessage.constData();
        polled.Session.ComputerFactory()->GetComputer()->StopEmulator(); // the rack's port
        TFakeUnit rackSocket("127.0.0.44", "Rack Kova");
        ASSERT_TRUE(rackSocket.Bound());
        TFakeKovaRack rack;
        rack.Emulator.CardTypeOf = [](int slot) { return uint8_t(slot == 1 ? 1 : slot == 2 ? 19 : 0); };
        rack.EditConfigurationReply = [&row](int slot, QByteArray& reply) {
            if (slot == 9)
                PutReplyText(reply, 2, 10, row.McuVersion);
            else if (slot == 2)
                PutReplyText(reply, 12, 10, row.AuxDate);
            else if (slot == 1)
                reply[9 + 51] = char(row.Offered);
        };
        rack.Serve(rackSocket);
        QByteArray error;
        ASSERT_TRUE(polled.Add("127.0.0.44", nullptr, error)) << error.constData();
        TKova& kova = *polled.Unit;
        ASSERT_TRUE(polled.RunUntil([&] { return polled.Configured({ 1, 2, 9 }); }));
        // Opening the rack's view reads every card again, now under the
        // control card's version.
        auto controlCardReads = [&] {
            int n = 0;
            for (const QByteArray& frame : rackSocket.Requests)
                n += frame.size() > 8 && quint8(frame[5]) == 3 && frame[8] == 9;
            return n;
        };
        const int reads = controlCardReads();
        kova.OpenView();
        ASSERT_TRUE(polled.RunUntil([&] { return controlCardReads() > reads; }));
        polled.RunUntil([] { return false; }, 20);
        EXPECT_EQ(kova.HasFeature(1, 1), row.Mpeg);
        EXPECT_EQ(kova.HasFeature(2, 0), row.Relays);
    }
}

} // namespace
