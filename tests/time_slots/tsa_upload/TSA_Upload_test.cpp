// The upload of the time-slot maps without its window: the free-slot count,
// the refusals that come before anything is sent (demand, an emulated unit,
// chips beyond the line's slot count), the codec cards' own commits with
// their removed and failed cases, the two rewritten maps, the ten-channel
// aux flag and the E1/T1 block as it goes to the rack.
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Allocation.h"
#include "TSA_Test_Cards.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Upload.h"

#include <gtest/gtest.h>
#include <map>

using namespace tsa;

namespace {

using TUploadTestCard = tsa_test::TDemandTestCard;
using tsa_test::MakeTestCard;

// Where the eight maps lie in a message 5 of an E1/T1 card.
constexpr int UploadMapStart[8] = {9 + 204, 9 + 304, 9 + 404, 9 + 504, 9 + 611, 9 + 711, 9 + 811, 9 + 911};

QByteArray MapBytes(const TTSA_Slot_Map& map)
{
    QByteArray bytes;
    for (const TTSA_Slot_Entry& e : map)
        bytes += char(e.Flags), bytes += char(e.Group), bytes += char(e.Owner);
    return bytes;
}

struct Shown {
    quint64 At = 0;
    TTSA_Upload_Progress Progress;
};

// A rack (not emulated: its datagrams are captured) with codec cards in
// slots 1 and 3, an aux card in slot 2 and a two-line E1 card in slot 8,
// every slot configured from the rack's replies.
class TsaUpload : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    ScopedTimeSlot16 timeSlot16;
    ScopedUserLevel level{utAdmin};
    TManualSteps steps;
    TCapturingKova unit;
    std::unique_ptr<TTSA_Master> master;
    std::vector<QByteArray> errors;
    std::vector<Shown> shown;
    int opened = 0;
    bool open = false;
    quint64 closedAt = 0;

    class TRecordingDisplay : public TTSA_Upload_Display {
    public:
        explicit TRecordingDisplay(TsaUpload& test) : m_test(test) { m_test.open = true; }
        ~TRecordingDisplay() override
        {
            m_test.open = false;
            m_test.closedAt = platform::GetTickCount64();
        }
        void Show(const TTSA_Upload_Progress& progress) override
        {
            m_test.shown.push_back({platform::GetTickCount64(), progress});
            // The progress window is made wide enough for these.
            EXPECT_TRUE(UploadText::ProgressTexts().contains(progress.Operation)) << progress.Operation.constData();
        }

    private:
        TsaUpload& m_test;
    };

    void SetUp() override
    {
        TUploadTestCard::Demand = 0;
        TUploadTestCard::Fails.clear();
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
        for (int slot = 1; slot <= 8; ++slot)
            unit.SetEmulatedCardType(slot, 0);
        unit.SetEmulatedCardType(1, 3);
        unit.SetEmulatedCardType(2, 11);
        unit.SetEmulatedCardType(3, 3);
        unit.SetEmulatedCardType(8, 7);
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.20.30.40");
        FeedEmulatedRack(unit);
        ASSERT_TRUE(unit.HasCard(1) && unit.HasCard(3) && unit.HasCard(8));
        TKova_E1T1_Configuration& e1 = E1();
        e1.CardType = 15;
        e1.Bus = {true, 0};
        for (int slot : {1, 3}) {
            TKova_Codec_Configuration& c = *unit.Model().GetCodecConfiguration(slot);
            c.Bus = {true, 0};
            c.Algorithm = 1;
            c.BandwidthMode = 3;
        }
    }
    void TearDown() override { master.reset(); }

    TKova_E1T1_Configuration& E1() { return *unit.Model().GetE1T1Configuration(8); }
    TTSA_Master& Build(TTsaGpiMode mode = gmPrimary, int line = 1)
    {
        master = std::make_unique<TTSA_Master>();
        master->GpiMode = mode;
        EXPECT_TRUE(master->Build(&unit, 8));
        if (line == 2)
            master->SetLine(2);
        master->Changed = true;
        return *master;
    }
    TTSA_Upload_Host Host()
    {
        TTSA_Upload_Host host;
        host.ShowError = [this](const QByteArray& text) { errors.push_back(text); };
        host.OpenDisplay = [this] {
            ++opened;
            return std::unique_ptr<TTSA_Upload_Display>(std::make_unique<TRecordingDisplay>(*this));
        };
        return host;
    }
    TTSA_Upload_Result Upload()
    {
        unit.Sent.clear();
        shown.clear();
        return master->Upload(Host());
    }
    // The E1/T1 blocks the upload sent for slot 8.
    std::vector<QByteArray> E1T1Sends() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : unit.OfType(5))
            if (f.size() > 8 && quint8(f[8]) == 8)
                out.push_back(f);
        return out;
    }
    std::vector<QByteArray> Operations() const
    {
        std::vector<QByteArray> out;
        for (const Shown& s : shown)
            out.push_back(s.Progress.Operation);
        return out;
    }
    // When an operation was first shown and how long it stayed (until the
    // next step or the window closing).
    std::pair<quint64, quint64> ShownFor(const QByteArray& operation) const
    {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].Progress.Operation == operation) {
                const quint64 end = i + 1 < shown.size() ? shown[i + 1].At : closedAt;
                return {shown[i].At, end - shown[i].At};
            }
        return {0, 0};
    }
    // Fills every map with entries that tell the maps apart (not in use,
    // so no card is built from them).
    void MarkAllMaps()
    {
        for (int m = 0; m < 8; ++m)
            for (int e = 0; e < 32; ++e)
                E1().SlotMaps[size_t(m)][size_t(e)] = {uint8_t(0x01), uint8_t(0x40 + m), uint8_t(e + 1)};
    }
};

// ---- The free-slot count and the demand check ---------------------------------------

TEST_F(TsaUpload, FreeSlotsFollowTheReservations)
{
    struct Case {
        bool Slot0, Slot16, InBand;
        int Transmit, Receive;
    } cases[] = {
        {true, true, false, 30, 30},
        {false, true, false, 31, 31},
        {true, false, false, 31, 31},
        // The in-band link: the set-up's card (type 15) keeps two cells.
        {true, true, true, 28, 28},
    };
    for (const Case& c : cases) {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), c.Slot0);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), c.InBand);
        TTSA_Master& m = Build();
        ReserveTimeSlot16 = c.Slot16;
        EXPECT_EQ(FreeTimeSlots(m, mTransmit), c.Transmit) << c.Slot0 << c.Slot16 << c.InBand;
        EXPECT_EQ(FreeTimeSlots(m, mReceive), c.Receive) << c.Slot0 << c.Slot16 << c.InBand;
    }
    // A T1 line: 24 slots, less time slot 0 and 16.
    TTSA_Master& t1 = Build();
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
    t1.SetMaxE1T1Slots(24);
    EXPECT_EQ(FreeTimeSlots(t1, mTransmit), 23);
}

TEST_F(TsaUpload, AJ57CardKeepsTimeSlot16ForItsOwnRow)
{
    unit.Model().GetCodecConfiguration(1)->Algorithm = 4;
    TTSA_Master& m = Build();
    ASSERT_NE(TTSA_Allocation(m).Add(cmTransmit, 1), nullptr);
    EXPECT_EQ(FreeTimeSlots(m, mTransmit), 31);
    EXPECT_EQ(FreeTimeSlots(m, mReceive), 30);
}

TEST_F(TsaUpload, ADemandAboveTheFreeSlotsIsRefusedBeforeAnythingIsSent)
{
    TTSA_Card_Registration cards{60, 60, MakeTestCard<TUploadTestCard>};
    const TKova_E1T1_Configuration before = E1();
    struct Case {
        TTSA_Contribution_Mode Mode;
        int Demand;
        const char* Error;
    } cases[] = {
        {cmTransmit, 31, UploadText::TransmitOverBooked},
        {cmReceive, 31, UploadText::ReceiveOverBooked},
    };
    for (const Case& c : cases) {
        TUploadTestCard::Demand = c.Demand;
        TTSA_Master& m = Build();
        TTSA_Allocation(m).Add(c.Mode, 60);
        errors.clear();
        opened = 0;
        const TTSA_Upload_Result result = Upload();
        EXPECT_FALSE(result.Uploaded);
        EXPECT_EQ(errors, std::vector<QByteArray>{c.Error});
        EXPECT_EQ(opened, 0) << "no progress window for a refusal";
        EXPECT_TRUE(unit.Sent.empty());
        EXPECT_EQ(E1(), before);
        EXPECT_TRUE(m.Changed) << "a refused upload leaves the editor changed";
    }
    // Thirty fit.
    TUploadTestCard::Demand = 30;
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Add(cmTransmit, 60);
    errors.clear();
    EXPECT_TRUE(Upload().Uploaded);
    EXPECT_TRUE(errors.empty()) << errors.front().constData();
    EXPECT_EQ(E1T1Sends().size(), 1u);
    EXPECT_FALSE(m.Changed);
}

// The in-band link takes one cell of each row; a master or slave card
// (types 13 to 16) keeps two for it, the cells its rows show reserved.
TEST_F(TsaUpload, TheInBandLinkTakesOneCellAndTwoOnAMasterOrSlaveCard)
{
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), true);
    TTSA_Card_Registration cards{60, 60, MakeTestCard<TUploadTestCard>};
    struct Case {
        uint8_t Type;
        int Free; // of each row, after time slots 0 and 16
    } cases[] = {{7, 29}, {8, 22}, {13, 21}, {14, 21}, {15, 28}, {16, 28}};
    for (const Case& c : cases) {
        E1().CardType = c.Type;
        for (int demand : {c.Free, c.Free + 1}) {
            TUploadTestCard::Demand = demand;
            TTSA_Master& m = Build();
            EXPECT_EQ(FreeTimeSlots(m, mTransmit), c.Free) << int(c.Type);
            EXPECT_EQ(FreeTimeSlots(m, mReceive), c.Free) << int(c.Type);
            TTSA_Allocation(m).Add(cmTransmit, 60);
            errors.clear();
            const bool fits = demand == c.Free;
            EXPECT_EQ(Upload().Uploaded, fits) << int(c.Type) << " demand " << demand;
            EXPECT_EQ(errors, fits ? std::vector<QByteArray>{} : std::vector<QByteArray>{UploadText::TransmitOverBooked})
                << int(c.Type) << " demand " << demand;
            EXPECT_EQ(E1T1Sends().size(), fits ? 1u : 0u) << int(c.Type) << " demand " << demand;
        }
    }
}

// ---- Refusals that touch nothing --------------------------------------------------------

TEST_F(TsaUpload, AnEmulatedUnitIsRefusedBeforeAnythingIsTouched)
{
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Chip(mTransmit, 3, 1, 1, 1);
    const TKova_E1T1_Configuration before = E1();
    unit.SetIPAddress("127.0.0.9");
    ASSERT_TRUE(unit.IsEmulated());
    const TTSA_Upload_Result result = Upload();
    EXPECT_FALSE(result.Uploaded);
    EXPECT_EQ(errors, std::vector<QByteArray>{UploadText::Emulated});
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(E1(), before) << "the maps stay as the rack has them";
    EXPECT_TRUE(m.Changed);
}

TEST_F(TsaUpload, ChipsBeyondAReducedSlotCountAreNamedAndRefused)
{
    TTSA_Master& m = Build();
    TTSA_Allocation allocation(m);
    allocation.Chip(mTransmit, 5, 1, 1, 1);
    allocation.Chip(mTransmit, 27, 1, 1, 2);
    allocation.Chip(mTransmit, 25, 1, 1, 3);
    allocation.Chip(mReceive, 31, 1, 1, 1);
    m.SetMaxE1T1Slots(24);
    const TKova_E1T1_Configuration before = E1();
    EXPECT_EQ(ChipsBeyondSlotCount(m.Transport(), mTransmit), (std::vector<int>{25, 27}));
    const TTSA_Upload_Result result = Upload();
    EXPECT_FALSE(result.Uploaded);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
        "The transmit configuration has time slots beyond the last time slot of this line (24) at positions 25, 27. "
        "Please move or remove them and try again. The receive configuration has time slots beyond the last time "
        "slot of this line (24) at position 31. Please move or remove them and try again.");
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(E1(), before);
}

TEST_F(TsaUpload, AChipOnAReceiveCrossConnectionTimeSlotIsNamedAndRefused)
{
    // Cross connection 2 receives line 2's time slots 4 and 5 in time slots
    // 5 and 6; its receive card holds no chips, so the row shows them free.
    E1().SlotMaps[miLine1PrimaryRx][5] = {0x12, 0x02, 0xE4};
    E1().SlotMaps[miLine1PrimaryRx][6] = {0x12, 0x02, 0xE5};
    TTSA_Master& m = Build();
    ASSERT_TRUE(m.ReceiveHolder().HasCardOfKind(ckCrossConnectRx));
    TTSA_Allocation(m).Chip(mReceive, 6, 1, 1, 1);
    const TKova_E1T1_Configuration before = E1();
    EXPECT_EQ(CrossConnectReceiveClashes(m), std::vector<int>{6});
    EXPECT_FALSE(Upload().Uploaded);
    EXPECT_EQ(errors, std::vector<QByteArray>{"The receive configuration uses time slot 6, which the receive cross "
                                              "connections carry. Please move those time slots and try again."});
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(E1(), before);
}

TEST_F(TsaUpload, NoE1T1ConfigurationIsRefusedBeforeTheProgressWindow)
{
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Chip(mTransmit, 3, 1, 1, 1);
    unit.Model().CardStatus(8).CardType = 9; // the slot now holds an IP card
    ASSERT_EQ(unit.Model().GetE1T1Configuration(8), nullptr);
    EXPECT_FALSE(Upload().Uploaded);
    EXPECT_EQ(errors, std::vector<QByteArray>{UploadText::NoE1T1});
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(unit.Sent.empty());
}

// ---- The maps ---------------------------------------------------------------------------

TEST_F(TsaUpload, OnlyTheEditedLinesMapsOfTheGpiModeAreRewritten)
{
    struct Case {
        TTsaGpiMode Mode;
        int Line;
        int Transmit, Receive; // map indexes 0-7
    } cases[] = {
        {gmPrimary, 1, 0, 1},
        {gmPrimary, 2, 2, 3},
        {gmAlternate, 1, 4, 5},
        {gmAlternate, 2, 6, 7},
    };
    for (const Case& c : cases) {
        MarkAllMaps();
        const TKova_E1T1_Configuration before = E1();
        TTSA_Master& m = Build(c.Mode, c.Line);
        // A receive chip of audio card 1, channel 4, at time slot 9.
        TTSA_Allocation(m).Chip(mReceive, 9, 1, 1, 4).TDMBusB = true;
        ASSERT_TRUE(Upload().Uploaded) << (errors.empty() ? "" : errors.front().constData());
        const std::vector<QByteArray> sends = E1T1Sends();
        ASSERT_EQ(sends.size(), 1u);
        for (int map = 0; map < 8; ++map) {
            const QByteArray sent = sends[0].mid(UploadMapStart[map], 96);
            TTSA_Slot_Map expected = before.SlotMaps[size_t(map)];
            if (map == c.Transmit)
                expected = TTSA_Slot_Map{};
            if (map == c.Receive) {
                expected = TTSA_Slot_Map{};
                expected[9] = {0x12, 0, 4};
            }
            EXPECT_EQ(Hex(sent), Hex(MapBytes(expected))) << "map " << map + 1 << " line " << c.Line;
            EXPECT_EQ(E1().SlotMaps[size_t(map)], expected) << "map " << map + 1;
        }
    }
}

TEST_F(TsaUpload, ReservedChipsNeverReachAMap)
{
    MarkAllMaps();
    TTSA_Master& m = Build();
    for (TTSA_Row row : {mTransmit, mReceive})
        for (int p : {0, 16})
            ASSERT_TRUE(m.Transport().FindTimeSlot(p, row) && m.Transport().FindTimeSlot(p, row)->Reserved);
    TTSA_Allocation allocation(m);
    allocation.Chip(mTransmit, 1, 3, 3, 0);
    allocation.Chip(mTransmit, 2, 7, 7, 0); // in-band, next, transmit
    ASSERT_TRUE(Upload().Uploaded);
    const TTSA_Slot_Map& tx = E1().SlotMaps[0];
    for (int p : {0, 16})
        EXPECT_EQ(tx[size_t(p)], (TTSA_Slot_Entry{0, 0, 0})) << p;
    EXPECT_EQ(tx[1], (TTSA_Slot_Entry{0x10, 0, 36}));
    EXPECT_EQ(tx[2], (TTSA_Slot_Entry{0x30, 0, 0}));
    EXPECT_EQ(E1().SlotMaps[1], TTSA_Slot_Map{}) << "an empty receive row clears its map";
}

// The bus bit of a cross connection's entry follows the card the maps are
// written for, not the card the rack's front panel shows: a map written
// with another card's master or slave sense would send the connection to
// the other bus of the card that gets it.
TEST_F(TsaUpload, ACrossConnectionsBusBitFollowsTheEditedCardNotTheFrontPanel)
{
    class TFrontPanel : public TKova_View {
    public:
        int Slot = 7;
        int SelectedSlot() const override { return Slot; }
        void SelectSlot(int slot) override { Slot = slot; }
    } panel;
    TKova_E1T1_Configuration plain = E1();
    plain.CardType = 7; // a plain E1 card beside the master card of slot 8
    FitCard(unit, 7, plain, 7);
    unit.AttachView(&panel);
    TKova_E1T1_Configuration shown;
    ASSERT_TRUE(unit.Model().GetSelectedE1T1Configuration(shown));
    ASSERT_EQ(shown.CardType, 7);
    TTSA_Master& m = Build();
    TTSA_Chip& chip = TTSA_Allocation(m).Chip(mTransmit, 5, ckCrossConnectTx, 20, 3);
    chip.LineNumber = 1;
    chip.GroupNumber = 2;
    const bool uploaded = Upload().Uploaded;
    unit.DetachView(&panel);
    ASSERT_TRUE(uploaded) << (errors.empty() ? "" : errors.front().constData());
    ASSERT_EQ(E1T1Sends().size(), 1u);
    const QByteArray sent = E1T1Sends()[0].mid(UploadMapStart[0] + 3 * 5, 3);
    EXPECT_EQ(sent, QByteArray::fromHex("1002C3")) << "bus A as the chip names it, on the master card";
}

TEST_F(TsaUpload, TheTenChannelAuxFlagFollowsTheAuxCards)
{
    TTSA_Master& m = Build();
    E1().TenChannelAux = false;
    ASSERT_TRUE(unit.Model().GetAuxConfiguration(2));
    unit.Model().GetAuxConfiguration(2)->CardType = 11;
    ASSERT_TRUE(Upload().Uploaded);
    EXPECT_TRUE(E1().TenChannelAux);
    unit.Model().GetAuxConfiguration(2)->CardType = 19;
    m.Changed = true;
    ASSERT_TRUE(Upload().Uploaded);
    EXPECT_FALSE(E1().TenChannelAux);
}

// ---- Progress, the codec cards and the commit -------------------------------------------

TEST_F(TsaUpload, ASuccessfulUploadStepsThroughTheCardsAndEndsWithTheSuccessPicture)
{
    TTSA_Card_Registration cards{60, 60, MakeTestCard<TUploadTestCard>};
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Add(cmTransmit, 60);
    const TTSA_Upload_Result result = Upload();
    ASSERT_TRUE(result.Uploaded);
    EXPECT_FALSE(m.Changed);
    EXPECT_FALSE(open) << "the progress window closed";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Progress, TTSA_Upload_Progress{});
    // Receive row first (16 empty positions), then the transmit row with its card.
    const std::vector<QByteArray> ops = Operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), QByteArray(UploadText::Configuring)), 32);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "Configuring Codec 60"), 1);
    const auto transmitting = std::find(ops.begin(), ops.end(), "Transmitting TSA to E1T1 Slot 8");
    ASSERT_NE(transmitting, ops.end());
    const TTSA_Upload_Progress& last = shown.back().Progress;
    EXPECT_EQ(last.Operation, UploadText::Uploaded);
    EXPECT_EQ(last.Position, TTSA_Upload_Progress::Maximum);
    EXPECT_TRUE(last.Succeeded);
    EXPECT_FALSE(last.Uploading);
    EXPECT_EQ(ShownFor(UploadText::Uploaded).second, 2500u);
    // The block went out, then the end of the commit.
    const std::vector<quint8> types = unit.Types();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 5);
}

TEST_F(TsaUpload, ARemovedCodecShowsForTwoAndAHalfSecondsAndTheUploadGoesOn)
{
    TTSA_Card_Registration audio{1, 6, MakeTestCard<TUploadTestCard>};
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Add(cmTransmit, 3);
    unit.SetConfigurationBlock(3, nullptr); // the rack no longer reports the card
    const TTSA_Upload_Result result = Upload();
    EXPECT_TRUE(result.Uploaded);
    EXPECT_TRUE(result.ConfiguredCodecs.empty());
    const auto [at, length] = ShownFor("Codec Config Failure - Codec 3 has been REMOVED!! (Ignoring)");
    EXPECT_NE(at, 0u);
    EXPECT_EQ(length, 2500u);
    EXPECT_EQ(E1T1Sends().size(), 1u);
}

TEST_F(TsaUpload, ACodecFailureStopsBeforeTheMapsAndNamesTheCardsConfigured)
{
    TTSA_Card_Registration audio{1, 6, MakeTestCard<TUploadTestCard>};
    MarkAllMaps();
    TTSA_Master& m = Build();
    TTSA_Allocation allocation(m);
    allocation.Add(cmReceive, 1);
    allocation.Add(cmTransmit, 3);
    allocation.Chip(mTransmit, 4, 3, 3, 1);
    const TKova_E1T1_Configuration before = E1();
    TUploadTestCard::Fails[3] = true;
    const TTSA_Upload_Result result = Upload();
    EXPECT_FALSE(result.Uploaded);
    EXPECT_EQ(result.ConfiguredCodecs, std::vector<int>{1});
    EXPECT_EQ(ShownFor(UploadText::CodecFailure).second, 5000u);
    for (const Shown& s : shown)
        EXPECT_NE(s.Progress.Operation, UploadText::Uploaded);
    EXPECT_FALSE(open);
    // The step text and its wait are the notice: no box, the details on
    // the console.
    EXPECT_TRUE(errors.empty()) << errors.front().constData();
    EXPECT_EQ(result.Error,
        "Codec Configuration Failure - Failed to configure a codec! The codec card in slot 3 could not be "
        "configured, so the time-slot maps were not uploaded. Codec cards configured before it: slot 1.");
    EXPECT_TRUE(E1T1Sends().empty());
    EXPECT_EQ(E1(), before);
    EXPECT_TRUE(m.Changed);
}

TEST_F(TsaUpload, ARefusedCommitKeepsTheMapsTheRackHas)
{
    MarkAllMaps();
    TTSA_Master& m = Build();
    TTSA_Allocation(m).Chip(mTransmit, 3, 1, 1, 1);
    const TKova_E1T1_Configuration before = E1();
    unit.SetReadOnlyView(true); // a read-only view refuses every commit
    const TTSA_Upload_Result result = Upload();
    EXPECT_FALSE(result.Uploaded);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("The time-slot maps were not sent to the E1T1 card in slot 8.")) << errors[0].constData();
    for (const Shown& s : shown)
        EXPECT_NE(s.Progress.Operation, UploadText::Uploaded);
    EXPECT_EQ(E1(), before);
    EXPECT_TRUE(m.Changed);
}

} // namespace
