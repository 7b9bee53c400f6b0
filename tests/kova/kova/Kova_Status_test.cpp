// The Kova status reply: the parse of the ten card records, the sixth-reply
// rule and the exact alarm reports of the status panels.
#include "Kova_Test_Support.h"

#include "base/Unit_Status_Observers.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

namespace {

class KovaStatusTest : public ::testing::Test {
protected:
    void Apply(const QByteArray& payload)
    {
        TDatagramStream s(payload.constData(), int(payload.size()));
        unit.HandleStatusReply(s);
    }
    // Sends the same reply until the unit reports (the sixth reply).
    void ApplySix(const QByteArray& payload)
    {
        for (int i = 0; i < 6; ++i)
            Apply(payload);
    }
    std::vector<TAlarmCall> CallsOfSlot(int slot) const
    {
        std::vector<TAlarmCall> out;
        for (const TAlarmCall& c : alarms.Calls)
            if (c.Slot == slot)
                out.push_back(c);
        return out;
    }
    AlarmRecorder alarms;
    TCapturingKova unit;
};

// ---- Parse -------------------------------------------------------------------------------------

TEST_F(KovaStatusTest, TwoHundredBytesMapEveryFieldAndKeepJpeg2000RecordsAsTheyCame)
{
    StatusReply reply;
    QByteArray jpeg(20, '\0');
    for (int i = 0; i < 20; ++i)
        jpeg[i] = char(0x30 + i);
    jpeg[0] = 3;
    jpeg[1] = char(255);
    jpeg[2] = 26;
    reply.Records[3] = jpeg;
    QByteArray codec(20, '\0');
    for (int i = 0; i < 20; ++i)
        codec[i] = char(0x60 + i);
    codec[0] = 5;
    codec[1] = char(255);
    codec[2] = 3;
    codec[18] = 0x12;
    codec[19] = 0x34;
    reply.Records[5] = codec;
    unit.CardStatus(5).Spare = { 7, 7, 7 };

    Apply(reply.Payload());

    EXPECT_EQ(unit.CardStatus(3).ToBytes(), jpeg);
    const TKova_Card_Status& s = unit.CardStatus(5);
    EXPECT_EQ(s.SlotNumber, 5);
    EXPECT_EQ(s.Present, 255);
    EXPECT_EQ(s.CardType, 3);
    EXPECT_EQ(s.Ready, 0x63);
    EXPECT_EQ(s.StatusFlags, 0x64);
    EXPECT_EQ(s.Indicator1, 0x65);
    EXPECT_EQ(s.Indicator2, 0x66);
    EXPECT_EQ(s.ExtraStatus1, 0x68);
    EXPECT_EQ(s.ExtraStatus2, 0x69);
    EXPECT_EQ(s.ChannelStatus1, (std::array<uint8_t, 3> { 0x6C, 0x6D, 0x6E }));
    EXPECT_EQ(s.ChannelStatus2, (std::array<uint8_t, 3> { 0x6F, 0x70, 0x71 }));
    EXPECT_EQ(s.StatusWord, 0x1234);
    EXPECT_EQ(s.Spare, (std::array<uint8_t, 3> { 7, 7, 7 })); // not written by the parse
    EXPECT_EQ(unit.AlarmReportCountdown(), 4);
}

TEST_F(KovaStatusTest, RefusedLengthsChangeNothing)
{
    struct Case {
        int Length;
        const char* Error;
    };
    const Case cases[] = {
        { 196, "Card Struct Boundary Error" },
        { 208, "Card Struct Boundary Error" },
        { 210, "Card Struct Not Divisible By 4" },
        { 0, "Empty status reply" },
    };
    StatusReply good;
    good.Records[4] = WireRecord(4, 255, 11, 2);
    Apply(good.Payload());
    const TKova_Card_Status_Records before = unit.CardStatusRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length);
        const int countdown = unit.AlarmReportCountdown();
        const quint64 deadline = unit.AliveDeadline();
        const int lines = int(Console().Lines().size());
        QByteArray payload(c.Length, char(0x55));
        Apply(payload);
        EXPECT_EQ(unit.CardStatusRecords(), before);
        EXPECT_EQ(unit.AlarmReportCountdown(), countdown);
        EXPECT_EQ(unit.AliveDeadline(), deadline);
        ASSERT_GT(Console().Lines().size(), lines);
        EXPECT_TRUE(Console().Lines().last().contains(c.Error)) << Console().Lines().last().constData();
    }
}

TEST_F(KovaStatusTest, LongerRecordsAreCutAndShorterOnesReadAsZero)
{
    // 240 bytes: 24-byte records whose last four bytes are skipped.
    StatusReply reply;
    reply.Records[2] = WireRecord(2, 255, 4, 0x30);
    reply.Byte(2, 8) = 0x11;
    reply.Byte(2, 9) = 0x22;
    reply.Byte(2, 13) = 0x44;
    reply.Byte(2, 18) = 0xAB;
    reply.Byte(2, 19) = 0xCD;
    QByteArray wide;
    for (const QByteArray& r : reply.Records)
        wide += r + QByteArray(4, char(0xEE));
    ASSERT_EQ(wide.size(), 240);
    Apply(wide);
    EXPECT_EQ(unit.CardStatus(2).StatusFlags, 0x30);
    EXPECT_EQ(unit.CardStatus(2).ExtraStatus1, 0x11);
    EXPECT_EQ(unit.CardStatus(2).ExtraStatus2, 0x22);
    EXPECT_EQ(unit.CardStatus(2).ChannelStatus1[1], 0x44);
    EXPECT_EQ(unit.CardStatus(2).StatusWord, 0xABCD);
    EXPECT_EQ(unit.CardStatus(3).SlotNumber, 3); // the skip kept records aligned
    EXPECT_EQ(unit.CardStatus(9).Present, 255);

    // 120 bytes: 12-byte records; channel status and status word become 0.
    QByteArray narrow;
    for (const QByteArray& r : reply.Records)
        narrow += r.left(12);
    ASSERT_EQ(narrow.size(), 120);
    Apply(narrow);
    EXPECT_EQ(unit.CardStatus(2).ExtraStatus1, 0x11);
    EXPECT_EQ(unit.CardStatus(2).ChannelStatus1, (std::array<uint8_t, 3> {}));
    EXPECT_EQ(unit.CardStatus(2).StatusWord, 0);
    EXPECT_EQ(unit.CardStatus(9).Present, 255);
}

TEST_F(KovaStatusTest, ADatagramThroughTheReceiveEntryFillsTheRecords)
{
    StatusReply reply;
    reply.Records[7] = WireRecord(7, 255, 9);
    const QByteArray datagram = reply.Datagram();
    ASSERT_EQ(datagram.size(), 208);
    unit.Open("10.0.0.1");
    Deliver(unit, datagram);
    EXPECT_EQ(unit.CardStatus(7).CardType, 9);
    EXPECT_TRUE(unit.IsCardPresent(7));
    EXPECT_FALSE(unit.IsCardPresent(6));
}

// ---- The sixth reply ----------------------------------------------------------------------------

TEST_F(KovaStatusTest, RackAlarmsAreReportedOnTheSixthReplyAndEverySixthAfter)
{
    StatusReply reply;
    reply.Byte(9, 4) = 0x18;
    for (int i = 1; i <= 5; ++i)
        Apply(reply.Payload());
    EXPECT_TRUE(alarms.Calls.empty());
    Apply(reply.Payload());
    const std::vector<TAlarmCall> expected = {
        { 9, "System Control", 17, "Fan Alarm", true },
        { 9, "System Control", 21, "PSU Alarm 1", true },
        { 9, "System Control", 23, "PSU Alarm 2", false },
        { 9, "System Control", 35, "Backup Active", false },
    };
    EXPECT_EQ(alarms.Calls, expected);
    EXPECT_EQ(unit.AlarmReportCountdown(), 5);
    for (int i = 1; i <= 5; ++i)
        Apply(reply.Payload());
    EXPECT_EQ(alarms.Calls.size(), 4u);
    Apply(reply.Payload());
    EXPECT_EQ(alarms.Calls.size(), 8u);
}

TEST_F(KovaStatusTest, RackFlagBitsGiveTheirAlarms)
{
    struct Case {
        quint8 Flags;
        std::array<bool, 4> Raised; // fan, PSU 1, PSU 2, backup
    };
    const Case cases[] = {
        { 0x00, { false, false, false, false } },
        { 0x07, { false, false, false, false } }, // the summary bits are not reported here
        { 0x08, { true, false, false, false } },
        { 0x20, { false, false, true, false } },
        { 0x40, { false, false, false, true } },
        { 0x78, { true, true, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Flags));
        alarms.Calls.clear();
        StatusReply reply;
        reply.Byte(9, 4) = c.Flags;
        ApplySix(reply.Payload());
        ASSERT_EQ(alarms.Calls.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(alarms.Calls[size_t(i)].Raised, c.Raised[size_t(i)]) << i;
    }
}

// ---- Card alarms ----------------------------------------------------------------------------------

struct CardCase {
    const char* Name;
    int Slot;
    std::function<void(StatusReply&)> Status;
    std::function<void(TKova&)> Model;
    std::vector<TAlarmCall> Expected;
};

TEST_F(KovaStatusTest, CardPanelsReportTheirConditionsInOrder)
{
    const QByteArray e1 = "E1 Transport", ip = "IP Transport", duplex = "Digital Duplex", enc = "Digital Encoder";
    const std::vector<CardCase> cases = {
        { "single-line E1 card", 7,
            [](StatusReply& r) { r.Records[7] = WireRecord(7, 255, 7, 0xA1); },
            nullptr,
            {
                { 7, e1, 10, "LOS (Line 1)", true },
                { 7, e1, 8, "LOF (Line 1)", true },
                { 7, e1, 9, "AIS (Line 1)", false },
                { 7, e1, 7, "RAI (Line 1)", false },
                { 7, e1, 5, "T+BER", true },
                { 7, e1, 28, "LOS (Line 3)", false },
                { 7, e1, 26, "LOF (Line 3)", false },
                { 7, e1, 27, "AIS (Line 3)", false },
            } },
        { "two-line E1 card", 8,
            [](StatusReply& r) {
                r.Records[8] = WireRecord(8, 255, 15, 0x08);
                r.Byte(8, 5) = 0x10; // back-up active
                r.Byte(8, 6) = 0x81; // line 2 LOS and T+BER
            },
            nullptr,
            {
                { 8, e1, 10, "LOS (Line 1)", false },
                { 8, e1, 8, "LOF (Line 1)", false },
                { 8, e1, 9, "AIS (Line 1)", false },
                { 8, e1, 7, "RAI (Line 1)", false },
                { 8, e1, 5, "T+BER (Line 1)", false },
                { 8, e1, 16, "LOS (Line 2)", true },
                { 8, e1, 6, "LOF (Line 2)", false },
                { 8, e1, 15, "AIS (Line 2)", false },
                { 8, e1, 25, "RAI (Line 2)", false },
                { 8, e1, 29, "T+BER (Line 2)", true },
                { 8, e1, 28, "LOS (Line 3)", true },
                { 8, e1, 26, "LOF (Line 3)", false },
                { 8, e1, 27, "AIS (Line 3)", false },
                { 8, e1, 133, "Backup Enabled", true },
            } },
        { "IP card", 7,
            [](StatusReply& r) {
                r.Records[7] = WireRecord(7, 255, 9, 0x80); // VCXO fallback
                r.Byte(7, 8) = 0x14;                         // jitter, packet drop
                r.Byte(7, 9) = 0x01;                         // backup reference lost
                r.Byte(7, 18) = 0x80;                        // port 0 down
                r.Byte(7, 19) = 0xC0;                        // port 1: no change
            },
            nullptr,
            {
                { 7, ip, 96, "Jitter Exceeding Tolerance", true },
                { 7, ip, 35, "Large Sequence Error", false },
                { 7, ip, 35, "Audio Misconfiguration", false },
                { 7, ip, 95, "VCXO Fallback Active", true },
                { 7, ip, 94, "External Clock PLL Lock Lost", false },
                { 7, ip, 134, "IP Loss of reference stream", false },
                { 7, ip, 135, "IP Loss of backup reference stream", true },
                { 7, ip, 92, "Loss of IP Physical Port 0", true },
                { 7, ip, 100, "Loss of IP Physical Port 1", false },
                { 7, ip, 141, "IP Transmit Inactive", false },
                { 7, ip, 140, "IP Receive Inactive", false },
                { 7, ip, 101, "IP Packet Drop", true },
            } },
        { "codec card configured as a digital decoder", 2,
            [](StatusReply& r) {
                r.Records[2] = WireRecord(2, 255, 3, 0x84); // channel D, input A&B (and R)
                r.Byte(2, 9) = 0x01;                         // PLL unlock
                r.Byte(2, 8) = 0x02;                         // sync D
            },
            [](TKova& k) {
                TKova_Codec_Configuration c;
                c.CardType = 2;
                k.Model().StoreConfiguration(2, c);
            },
            {
                { 2, duplex, 14, "Audio Alarm Ch D", true },
                { 2, duplex, 13, "Audio Alarm Ch C", false },
                { 2, duplex, 12, "Audio Alarm Ch B", false },
                { 2, duplex, 11, "Audio Alarm Ch A", false },
                { 2, duplex, 169, "Codec Pll Unlock Alarm", true },
                { 2, duplex, 58, "Loss of Digital Input A & B", true },
                { 2, duplex, 59, "Loss of Digital Reference", false },
                { 2, duplex, 35, "Reference Clock Failed", true },
                { 2, duplex, 50, "Sync A Failure", false },
                { 2, duplex, 51, "Sync B Failure", false },
                { 2, duplex, 52, "Sync C Failure", false },
                { 2, duplex, 53, "Sync D Failure", true },
            } },
        { "digital encoder", 1,
            [](StatusReply& r) { r.Records[1] = WireRecord(1, 255, 1, 0x06); },
            [](TKova& k) {
                TKova_Codec_Configuration c;
                c.CardType = 1;
                k.Model().StoreConfiguration(1, c);
            },
            {
                { 1, enc, 14, "Audio Alarm Ch D", false },
                { 1, enc, 13, "Audio Alarm Ch C", false },
                { 1, enc, 12, "Audio Alarm Ch B", false },
                { 1, enc, 11, "Audio Alarm Ch A", false },
                { 1, enc, 169, "Codec Pll Unlock Alarm", false },
                { 1, enc, 58, "Loss of Digital Input A & B", true },
                { 1, enc, 59, "Loss of Digital Input C & D", true },
                { 1, enc, 50, "Sync A Failure", false },
                { 1, enc, 51, "Sync B Failure", false },
                { 1, enc, 52, "Sync C Failure", false },
                { 1, enc, 53, "Sync D Failure", false },
            } },
        { "codec card without a configuration yet", 4,
            [](StatusReply& r) { r.Records[4] = WireRecord(4, 255, 4, 0x04); },
            nullptr,
            {
                { 4, "Analogue Encoder", 14, "Audio Alarm Ch D", false },
                { 4, "Analogue Encoder", 13, "Audio Alarm Ch C", false },
                { 4, "Analogue Encoder", 12, "Audio Alarm Ch B", false },
                { 4, "Analogue Encoder", 11, "Audio Alarm Ch A", false },
                { 4, "Analogue Encoder", 169, "Codec Pll Unlock Alarm", false },
                { 4, "Analogue Encoder", 35, "Reference Clock Failed", true },
                { 4, "Analogue Encoder", 50, "Sync A Failure", false },
                { 4, "Analogue Encoder", 51, "Sync B Failure", false },
                { 4, "Analogue Encoder", 52, "Sync C Failure", false },
                { 4, "Analogue Encoder", 53, "Sync D Failure", false },
            } },
        { "10-channel aux card with the wrong I/O card", 4,
            [](StatusReply& r) { r.Records[4] = WireRecord(4, 255, 11, 2); },
            nullptr,
            {
                { 4, "10 Channel Aux", 35, "Missing I/O card", true },
                { 4, "10 Channel Aux", 35, "Wrong I/O card", true },
            } },
        { "5-channel aux card, I/O card missing", 3,
            [](StatusReply& r) { r.Records[3] = WireRecord(3, 255, 19, 1); },
            nullptr,
            {
                { 3, "5 Channel Aux", 35, "Missing I/O card", true },
                { 3, "5 Channel Aux", 35, "Wrong I/O card", false },
            } },
        { "voice card", 5,
            [](StatusReply& r) { r.Records[5] = WireRecord(5, 255, 24, 0); },
            nullptr,
            { { 5, "2 Wire FXS", 35, "Missing I/O card", false } } },
        { "JPEG2000 card reports nothing", 6,
            [](StatusReply& r) { r.Records[6] = WireRecord(6, 255, 26, 0xFF); },
            nullptr, {} },
        { "absent aux card reports nothing", 6,
            [](StatusReply& r) { r.Records[6] = WireRecord(6, 0, 11, 2); },
            nullptr, {} },
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCapturingKova k;
        StatusReply reply;
        c.Status(reply);
        TDatagramStream first(nullptr, 0);
        {
            const QByteArray p = reply.Payload();
            TDatagramStream s(p.constData(), int(p.size()));
            k.HandleStatusReply(s); // records known before the model is set up
        }
        if (c.Model)
            c.Model(k);
        alarms.Calls.clear();
        for (int i = 0; i < 5; ++i) {
            const QByteArray p = reply.Payload();
            TDatagramStream s(p.constData(), int(p.size()));
            k.HandleStatusReply(s);
        }
        std::vector<TAlarmCall> got;
        for (const TAlarmCall& call : alarms.Calls)
            if (call.Slot == c.Slot)
                got.push_back(call);
        EXPECT_EQ(got, c.Expected);
    }
}

TEST_F(KovaStatusTest, AutoDetectModeSilencesCodecCards)
{
    StatusReply reply;
    reply.Records[1] = WireRecord(1, 255, 3, 0xF0);
    unit.SetAutoDetectMode(true);
    ApplySix(reply.Payload());
    EXPECT_TRUE(CallsOfSlot(1).empty());
    EXPECT_EQ(CallsOfSlot(9).size(), 4u);
}

TEST_F(KovaStatusTest, AnIPCardThatVanishesForgetsItsStatusWord)
{
    StatusReply reply;
    reply.Records[8] = WireRecord(8, 255, 9);
    reply.Byte(8, 18) = 0x4A;
    Apply(reply.Payload());
    EXPECT_EQ(unit.LastIPStatusWord(8), 0x4A00);
    reply.Records[8] = WireRecord(8, 0, 0);
    Apply(reply.Payload());
    EXPECT_EQ(unit.LastIPStatusWord(8), 0);
}

// The status observers see the ten records; the view follows the reply.
class RecordingView : public TKova_View {
public:
    int Selected = 4;
    QList<int> Selections;
    QList<QPair<int, int>> Shown; // panel, slot
    int Repaints = 0;
    int SelectedSlot() const override { return Selected; }
    void SelectSlot(int slot) override
    {
        Selected = slot;
        Selections.append(slot);
    }
    void ShowStatus(TKova_Status_Panel panel, int slot) override { Shown.append({ int(panel), slot }); }
    void StatusReceived(const TKova_Wire_Status&) override { ++Repaints; }
};

// The status observers of every unit are told once the reply is handled,
// through the receive path, and see the rack's records as stored.
TEST_F(KovaStatusTest, AnEmptySelectedSlotSelectsTheControlCardAndObserversSeeTheRecords)
{
    RecordingView view;
    unit.AttachView(&view);
    struct RecordsObserver : IUnitStatusObserver {
        int Seen = 0;
        TAbstractQelUnit* Unit = nullptr;
        int ControlCardPresent = -1;
        void UnitStatusReceived(TAbstractQelUnit& u) override
        {
            ++Seen;
            Unit = &u;
            if (auto* kova = qobject_cast<TKova*>(&u))
                ControlCardPresent = kova->CardStatus(9).Present;
        }
    } observer;
    TAbstractQelUnit::StatusObservers().Add(&observer);
    StatusReply reply;
    Deliver(unit, reply.Datagram());
    TAbstractQelUnit::StatusObservers().Remove(&observer);
    EXPECT_EQ(view.Selections, QList<int> { 9 });
    EXPECT_EQ(observer.Seen, 1);
    EXPECT_EQ(observer.Unit, &unit);
    EXPECT_EQ(observer.ControlCardPresent, 255);
    EXPECT_EQ(view.Repaints, 1);
    EXPECT_TRUE(view.Shown.contains(qMakePair(int(TKova_Status_Panel::MCU), 9)));
    unit.DetachView(&view);
}

// A panel that fails says so on the console; the reply's other work goes on.
TEST_F(KovaStatusTest, FailingPanelWritesAConsoleLine)
{
    class FailingView : public RecordingView {
    public:
        void ShowStatus(TKova_Status_Panel panel, int slot) override
        {
            if (panel == TKova_Status_Panel::MCU)
                throw std::runtime_error("panel gone");
            RecordingView::ShowStatus(panel, slot);
        }
    } view;
    unit.AttachView(&view);
    const int before = ConsoleLinesContaining("not shown (ShowMCUStatus): panel gone");
    StatusReply reply;
    Apply(reply.Payload());
    EXPECT_EQ(ConsoleLinesContaining("not shown (ShowMCUStatus): panel gone"), before + 1);
    EXPECT_EQ(view.Repaints, 1);
    unit.DetachView(&view);
}

} // namespace
