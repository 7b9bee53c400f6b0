// The upload end to end: a rack with codec, voice and aux cards and E1
// cards in slots 7 and 8 behind a fake unit on an address of the test's own
// network. An allocation of several kinds is uploaded; the E1/T1 block the
// rack receives carries the 768 map bytes expected, and the editor opened
// again from the rack's reply shows the same chips.
#include "Fake_Kova_Rack.h"
#include "Normal_User_Factory.h"
#include "Kova_Test_Support.h"
#include "TSA_Allocation.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Upload.h"

#include <gtest/gtest.h>

using namespace tsa;

namespace {

constexpr int MapStart[8] = {9 + 204, 9 + 304, 9 + 404, 9 + 504, 9 + 611, 9 + 711, 9 + 811, 9 + 911};

QByteArray EntryBytes(const TTSA_Slot_Entry& e)
{
    QByteArray bytes;
    bytes += char(e.Flags);
    bytes += char(e.Group);
    bytes += char(e.Owner);
    return bytes;
}

// The entry each kind's chip stands for on the wire.
TTSA_Slot_Entry Expected(const TTSA_Chip_Summary& c, bool feature20)
{
    const uint8_t gpi = uint8_t(c.GPI << 5), bus = c.BusB ? 0x02 : 0;
    if (c.OwnerKind >= 1 && c.OwnerKind <= 6)
        return {uint8_t(0x10 | bus | gpi), 0, uint8_t((c.SlotID - 1) * 18 + c.Number)};
    if (c.OwnerKind >= 81 && c.OwnerKind <= 86)
        return {uint8_t(0x10 | bus | gpi), uint8_t(feature20 ? 0x40 : 0), uint8_t((c.SlotID - 1) * 18 + c.Number)};
    if (c.OwnerKind == 61 || c.OwnerKind == 62)
        return {uint8_t(0x11 | gpi), 0, uint8_t(c.Number)};
    ADD_FAILURE() << "no expectation for kind " << c.OwnerKind;
    return {};
}

class TsaUploadRack : public ::testing::Test {
protected:
    void SetUp() override
    {
        QByteArray error;
        static bool added = AddPrivateVethPair("10.83.0.1", "10.83.0.2", &error);
        ASSERT_TRUE(added) << error.constData();
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator();
        socket = std::make_unique<TFakeUnit>("10.83.0.2", "Rack Kova");
        ASSERT_TRUE(socket->Bound());
        socket->Unrecorded = {2, 13};
        rack.Emulator.CardTypeOf = [this](int slot) -> uint8_t {
            return slot >= 1 && slot <= 8 ? CardTypes[size_t(slot)] : 0;
        };
        // The rack's slot-8 block holds the stored maps.
        QByteArray request = KovaRequest(3, 8);
        QByteArray reply = rack.Answer(request);
        ASSERT_GT(reply.size(), MapStart[7] + 96);
        for (int m = 0; m < 8; ++m)
            for (int e = 0; e < 32; ++e) {
                const TTSA_Slot_Entry& entry = StoredMaps[size_t(m)][size_t(e)];
                reply[MapStart[m] + 3 * e] = char(entry.Flags);
                reply[MapStart[m] + 3 * e + 1] = char(entry.Group);
                reply[MapStart[m] + 3 * e + 2] = char(entry.Owner);
            }
        rack.E1T1Replies[8] = reply;
        rack.Serve(*socket);
        unit.InitialiseUnit(&NormalUserFactory());
        unit.AttachToComputer(&computer, true);
        unit.SetIPAddress("10.83.0.2");
        unit.SetActive(true);
        ASSERT_TRUE(ProcessUntil([&] {
            const bool slot7 = CardTypes[7] == 9 ? unit.Model().GetIPConfiguration(7) != nullptr
                                                 : unit.Model().GetE1T1Configuration(7) != nullptr;
            return slot7 && unit.Model().GetE1T1Configuration(8) && unit.Model().GetCodecConfiguration(1)
                && unit.Model().GetCodecConfiguration(3) && unit.Model().GetVoiceConfiguration(2)
                && unit.Model().GetAuxConfiguration(5);
        }, 5000));
        unit.RequestAlarmBits(8);
        ASSERT_TRUE(ProcessUntil([&] { return unit.HasFeature(8, 20); }));
    }
    void TearDown() override { unit.SetActive(false); }
    static QByteArray KovaRequest(quint8 type, quint8 slot)
    {
        QByteArray f("KOVA", 4);
        f += char(0);
        f += char(type);
        f += char(0);
        f += char(1);
        f += char(slot);
        return f;
    }
    // Uploads the editor's line; the E1/T1 block the rack received (empty
    // after a failure, which the test is told of).
    QByteArray Upload(TTSA_Master& editor)
    {
        std::vector<QByteArray> errors;
        TTSA_Upload_Host host;
        host.ShowError = [&errors](const QByteArray& text) { errors.push_back(text); };
        socket->Requests.clear();
        const TTSA_Upload_Result result = editor.Upload(host);
        EXPECT_TRUE(result.Uploaded) << (errors.empty() ? "" : errors.front().constData());
        EXPECT_TRUE(ProcessUntil([&] { return !E1T1Blocks().empty(); }));
        const std::vector<QByteArray> blocks = E1T1Blocks();
        EXPECT_EQ(blocks.size(), 1u);
        return blocks.empty() ? QByteArray() : blocks.front();
    }
    // Compares the 768 map bytes of a block with the maps expected.
    static void ExpectMaps(const QByteArray& block, const std::array<TTSA_Slot_Map, 8>& expected)
    {
        for (int m = 0; m < 8; ++m) {
            QByteArray bytes;
            for (const TTSA_Slot_Entry& e : expected[size_t(m)])
                bytes += EntryBytes(e);
            EXPECT_EQ(Hex(block.mid(MapStart[m], 96)), Hex(bytes)) << "map " << m + 1;
        }
    }
    std::vector<QByteArray> E1T1Blocks() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : socket->Requests)
            if (f.size() > 8 && quint8(f[5]) == 5 && quint8(f[8]) == 8)
                out.push_back(f);
        return out;
    }

    // Maps of the other line and the alternate set, which the upload must
    // leave alone; line 1's primary maps start empty.
    static std::array<TTSA_Slot_Map, 8> OtherMapsInUse()
    {
        std::array<TTSA_Slot_Map, 8> maps{};
        for (int m = 2; m < 8; ++m)
            for (int e = 0; e < 32; ++e)
                maps[size_t(m)][size_t(e)] = {uint8_t(0x10), uint8_t(0x40 + m), uint8_t(e)};
        return maps;
    }
    // Card types of slots 1-8 and the stored maps of slot 8, set before SetUp.
    std::array<uint8_t, 9> CardTypes{0, 3, 23, 3, 0, 11, 0, 7, 7};
    std::array<TTSA_Slot_Map, 8> StoredMaps = OtherMapsInUse();

    ScopedUnitSinks sinks;
    ScopedUserLevel level{utAdmin};
    TManualSteps steps;
    TComputer computer;
    std::unique_ptr<TFakeUnit> socket;
    TFakeKovaRack rack;
    TKova unit{nullptr};
};

TEST_F(TsaUploadRack, AMixedAllocationReachesTheRackByteForByteAndComesBack)
{
    const TKova_E1T1_Configuration before = *unit.Model().GetE1T1Configuration(8);
    TTSA_Master editor;
    ASSERT_TRUE(editor.Build(&unit, 8));
    ASSERT_EQ(editor.TransmitHolder().CardCount() + editor.ReceiveHolder().CardCount(), 0);
    TTSA_Allocation allocation(editor);
    allocation.Add(cmTransmit, 1);
    allocation.Add(cmTransmit, 82);
    allocation.Add(cmTransmit, 62);
    allocation.Add(cmReceive, 3);
    editor.Changed = true;
    const std::vector<TTSA_Chip_Summary> chips = TTSA_Allocation::Summary(editor.Transport());
    for (int kind : {1, 82, 62, 3})
        EXPECT_FALSE(TTSA_Allocation::OfKind(chips, kind).empty()) << "no chips of kind " << kind;

    const QByteArray block = Upload(editor);
    ASSERT_FALSE(block.isEmpty());
    EXPECT_FALSE(editor.Changed);

    // The 768 map bytes: line 1 primary written from the chips, the rest as the rack had them.
    std::array<TTSA_Slot_Map, 8> expected = before.SlotMaps;
    expected[0] = TTSA_Slot_Map{};
    expected[1] = TTSA_Slot_Map{};
    for (const TTSA_Chip_Summary& c : chips)
        expected[size_t(c.Row == mTransmit ? 0 : 1)][size_t(c.Position)] = Expected(c, true);
    ExpectMaps(block, expected);

    // The commit asked for the block again; the rack answers with what it took.
    ASSERT_TRUE(ProcessUntil([&] {
        const TKova_E1T1_Configuration* e1 = unit.Model().GetE1T1Configuration(8);
        return e1 && e1->SlotMaps[0] == expected[0] && e1->SlotMaps[1] == expected[1];
    }));
    TTSA_Master reopened;
    ASSERT_TRUE(reopened.Build(&unit, 8));
    EXPECT_EQ(TTSA_Allocation::Summary(reopened.Transport()), chips);
    EXPECT_EQ(reopened.TransmitHolder().CardCount(), 3);
    EXPECT_EQ(reopened.ReceiveHolder().CardCount(), 1);
}

// An IP card in slot 7: line 1 carries bridge channel 2 (one of its owners
// naming a time slot of line 2) and receives cross connection 1 (entries
// without chips in the editor). Codec cards added on both rows change only
// their own entries; every other byte goes back as the rack had it.
class TsaUploadRackKeep : public TsaUploadRack {
protected:
    TsaUploadRackKeep()
    {
        CardTypes[7] = 9;
        for (auto [p, owner] : {std::pair{3, 0xC5}, {4, 0xC6}, {5, 0xE3}})
            StoredMaps[0][size_t(p)] = {0x30, 0x02, uint8_t(owner)}; // GPI 1
        StoredMaps[1][26] = {0x12, 0x01, 0xC4};
        StoredMaps[1][27] = {0x12, 0x01, 0xE9};
    }
};

TEST_F(TsaUploadRackKeep, CrossConnectReceiveEntriesAndLineTwoBridgeOwnersSurviveAnUpload)
{
    const TKova_E1T1_Configuration before = *unit.Model().GetE1T1Configuration(8);
    ASSERT_EQ(before.SlotMaps[0][5], (TTSA_Slot_Entry{0x30, 0x02, 0xE3}));
    TTSA_Master editor;
    ASSERT_TRUE(editor.Build(&unit, 8));
    ASSERT_NE(editor.TransmitHolder().CardAt(0), nullptr);
    EXPECT_EQ(editor.TransmitHolder().CardAt(0)->CardKind, ckIPBridge);
    ASSERT_NE(editor.ReceiveHolder().CardAt(0), nullptr);
    EXPECT_EQ(editor.ReceiveHolder().CardAt(0)->CardKind, ckCrossConnectRx);
    EXPECT_TRUE(editor.Information.isEmpty()) << editor.Information.join('|').constData();

    TTSA_Allocation allocation(editor);
    allocation.Add(cmTransmit, 1);
    allocation.Add(cmReceive, 3);
    editor.Changed = true;
    const std::vector<TTSA_Chip_Summary> chips = TTSA_Allocation::Summary(editor.Transport());
    const QByteArray block = Upload(editor);
    ASSERT_FALSE(block.isEmpty());

    std::array<TTSA_Slot_Map, 8> expected = before.SlotMaps;
    int edited = 0;
    for (const TTSA_Chip_Summary& c : chips)
        if (c.OwnerKind == 1 || c.OwnerKind == 3) {
            expected[size_t(c.Row == mTransmit ? 0 : 1)][size_t(c.Position)] = Expected(c, true);
            ++edited;
        }
    EXPECT_GT(edited, 0);
    ExpectMaps(block, expected);
    EXPECT_EQ(Hex(block.mid(MapStart[1] + 3 * 26, 6)), Hex(QByteArray("\x12\x01\xC4\x12\x01\xE9", 6)));
    EXPECT_EQ(Hex(block.mid(MapStart[0] + 3 * 5, 3)), Hex(QByteArray("\x30\x02\xE3", 3)));
}

// The 4-wire voice card of slot 2 reports voice mode 1: its entries carry no
// voice channel marker although the E1/T1 card has feature 20.
class TsaUploadRackVoiceMode : public TsaUploadRack {
protected:
    TsaUploadRackVoiceMode()
    {
        rack.EditConfigurationReply = [](int slot, QByteArray& reply) {
            if (slot == 2)
                reply[9 + 33] = char(1);
        };
    }
};

TEST_F(TsaUploadRackVoiceMode, AFourWireVoiceCardInVoiceModeOneGetsNoMarker)
{
    ASSERT_EQ(unit.Model().GetVoiceConfiguration(2)->CardType, 23);
    ASSERT_EQ(unit.Model().GetVoiceConfiguration(2)->VoiceMode, 1);
    TTSA_Master editor;
    ASSERT_TRUE(editor.Build(&unit, 8));
    TTSA_Allocation(editor).Add(cmTransmit, 82);
    editor.Changed = true;
    const std::vector<TTSA_Chip_Summary> voice
        = TTSA_Allocation::OfKind(TTSA_Allocation::Summary(editor.Transport()), 82);
    ASSERT_FALSE(voice.empty());
    const QByteArray block = Upload(editor);
    ASSERT_FALSE(block.isEmpty());
    for (const TTSA_Chip_Summary& c : voice) {
        const TTSA_Slot_Entry e = Expected(c, false);
        EXPECT_EQ(Hex(block.mid(MapStart[0] + 3 * c.Position, 3)), Hex(EntryBytes(e))) << "at " << c.Position;
    }
}

} // namespace
