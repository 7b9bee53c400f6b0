// The Kova front panel without a window: tile routing, latches, selection,
// hover, lamps on the flash clock, level meters and the drawing plan; the
// read-only view of the unit; the E1/T1 performance save.
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"

#include "kova/Kova_Front_Panel.h"
#include "kova/Kova_Performance_Autosave.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

namespace {

using Step = TKova_Panel_Step;

// A panel fed with one status reply.
struct PanelRig {
    TKova_Front_Panel panel;
    StatusReply reply;
    std::vector<int> asked;
    bool answer = true;
    PanelRig()
    {
        panel.OnTileSelection = [this](int tile) {
            asked.push_back(tile);
            return answer;
        };
    }
    void Card(int slot, quint8 type) { reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, type); }
    void Send()
    {
        const QByteArray p = reply.Payload();
        panel.StatusReceived(reinterpret_cast<const uint8_t*>(p.constData()));
    }
    void Click(int slot)
    {
        const TKova_Panel_Rect r = TKova_Front_Panel::TileRect(slot);
        panel.MouseDown((r.Left + r.Right) / 2, 100, true);
    }
    std::vector<Step> StepsWith(int picture) const
    {
        std::vector<Step> out;
        for (const Step& s : panel.Compose())
            if (s.Picture == picture && s.What != Step::Frame && s.What != Step::Caption)
                out.push_back(s);
        return out;
    }
    std::vector<QRect> Frames() const
    {
        std::vector<QRect> out;
        for (const Step& s : panel.Compose())
            if (s.What == Step::Frame)
                out.push_back(s.Rect);
        return out;
    }
};

TEST(KovaPanelRouting, EveryCardTypeOpensItsPanel)
{
    using P = TKova_Status_Panel;
    struct Row {
        int Slot;
        int FirstType, LastType;
        bool Shown;
        P Panel;
    };
    const Row rows[] = {
        {1, 1, 10, true, P::Codec}, {4, 11, 11, true, P::Aux10Ch}, {6, 12, 18, true, P::Codec},
        {2, 19, 20, true, P::Aux5Ch}, {3, 21, 22, true, P::Codec}, {5, 23, 25, true, P::Voice},
        {6, 26, 27, true, P::JPEG2000}, {7, 9, 9, true, P::IPTransport}, {8, 9, 9, true, P::IPTransport},
        {7, 7, 8, true, P::E1T1}, {8, 13, 16, true, P::E1T1}, {7, 1, 6, false, P::MCU},
        {8, 10, 12, false, P::MCU}, {8, 17, 27, false, P::MCU}, {9, 0, 27, true, P::MCU},
    };
    for (const Row& row : rows) {
        for (int type = row.FirstType; type <= row.LastType; ++type) {
            TKova_Status_Panel panel = P::MCU;
            const bool shown = KovaPanelForCard(row.Slot, uint8_t(type), panel);
            EXPECT_EQ(shown, row.Shown) << "slot " << row.Slot << " type " << type;
            if (shown && row.Shown) {
                EXPECT_EQ(panel, row.Panel) << "slot " << row.Slot << " type " << type;
            }
        }
    }
}

TEST(KovaFrontPanel, LevelByteF3OnADigitalEncoderDrawsThreeAndFifteenSegments)
{
    PanelRig rig;
    rig.Card(4, 1);
    rig.reply.Byte(4, 5) = 0xF3;
    rig.Send();
    const int left = TKova_Front_Panel::TileRect(4).Left;
    std::map<int, std::vector<Step>> meters; // by x
    for (const Step& s : rig.panel.Compose())
        if (s.Picture == kpLevelGreen || s.Picture == kpLevelRed)
            meters[s.Rect.left() - left].push_back(s);
    ASSERT_EQ(meters.size(), 2u);
    ASSERT_EQ(meters[19].size(), 3u);
    ASSERT_EQ(meters[30].size(), 15u);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(meters[30][size_t(k)].Picture, k == 14 ? kpLevelRed : kpLevelGreen) << k;
        EXPECT_EQ(meters[30][size_t(k)].Rect, QRect(left + 30, 169 - 4 * k, 7, 3)) << k;
    }
}

TEST(KovaFrontPanel, PhaseLockGroupsTheFirstThreeTilesUnderOneFrame)
{
    PanelRig rig;
    for (int slot : {1, 2, 3})
        rig.Card(slot, 3);
    rig.Send();
    rig.panel.SetPhaseLockEnabled(true);
    rig.Click(3);
    EXPECT_EQ(rig.asked, std::vector<int>({3}));
    EXPECT_EQ(rig.panel.GetSelectedSlot(), 1);
    EXPECT_EQ(rig.Frames(), std::vector<QRect>({QRect(615, 0, 849 - 615, 247)}));

    // Without phase lock the same click frames tile 3 alone.
    rig.panel.SetPhaseLockEnabled(false);
    rig.Click(3);
    EXPECT_EQ(rig.panel.GetSelectedSlot(), 3);
    EXPECT_EQ(rig.Frames(), std::vector<QRect>({TKova_Front_Panel::TileRect(3).ToRect()}));
}

TEST(KovaFrontPanel, ARefusedSelectionRestoresThePreviousTileOrTheControlCard)
{
    PanelRig rig;
    rig.Card(2, 1);
    rig.Card(5, 2);
    rig.Send();
    rig.answer = false;
    rig.Click(2); // nothing was selected: the control card tile is
    EXPECT_EQ(rig.panel.GetSelectedSlot(), 9);
    rig.answer = true;
    rig.Click(5);
    rig.answer = false;
    rig.Click(2);
    EXPECT_EQ(rig.panel.GetSelectedSlot(), 5);
    // A refused click on the control card's own tile changes nothing.
    rig.Click(9);
    EXPECT_EQ(rig.panel.GetSelectedSlot(), 5);
    EXPECT_EQ(rig.asked, std::vector<int>({2, 5, 2, 9}));
}

TEST(KovaFrontPanel, IPLatchFollowsTheStatusWordBits)
{
    struct Row {
        quint8 Byte19;
        quint8 Byte8;
        bool Resequencer;
        bool Latched;
    };
    const Row rows[] = {
        {0x80, 0, false, true},   // bit 7 set, bit 6 clear: latched without feature 74
        {0xC0, 0, false, false},  // bit 6 set as well
        {0x00, 0x20, false, true},
        {0x00, 0x20, true, false}, // the resequencer bit is not an alarm then
        {0x00, 0x04, true, true},
    };
    for (const Row& row : rows) {
        PanelRig rig;
        rig.panel.SupportsResequencer = row.Resequencer;
        rig.Card(7, 9);
        rig.reply.Byte(7, 19) = row.Byte19;
        rig.reply.Byte(7, 8) = row.Byte8;
        rig.Send();
        EXPECT_EQ(rig.panel.Latched(7), row.Latched) << int(row.Byte19) << "/" << int(row.Byte8);
    }
}

TEST(KovaFrontPanel, ALatchedCodecAlarmStaysUntilItsSquareIsClickedUnlessAlarmsClearThemselves)
{
    for (bool autoClear : {false, true}) {
        PanelRig rig;
        rig.panel.AutoClearAlarms = autoClear;
        rig.Card(2, 1);
        rig.reply.Byte(2, 4) = 0x01;
        rig.Send();
        EXPECT_EQ(rig.StepsWith(kpEncoderAlarm).size(), 1u);
        rig.reply.Byte(2, 4) = 0;
        rig.Send();
        EXPECT_EQ(rig.panel.Latched(2), !autoClear);
        EXPECT_EQ(rig.StepsWith(kpRemoveAlarm).size(), autoClear ? 0u : 1u);
        const TKova_Panel_Rect square = TKova_Front_Panel::AlarmSquare(2);
        rig.panel.MouseDown(square.Left + 5, square.Top + 5, true);
        EXPECT_FALSE(rig.panel.Latched(2));
        EXPECT_EQ(rig.StepsWith(kpEncoder).size(), 1u);
        // The control card's red lamp is gone with the last latch.
        EXPECT_TRUE(rig.StepsWith(kpRedLed).empty());
    }
}

TEST(KovaFrontPanel, LampsBlinkOnTheFlashClockWhileACardIsNotRunning)
{
    PanelRig rig;
    for (int slot = 1; slot <= 8; ++slot)
        rig.Card(slot, slot <= 6 ? 3 : 9);
    rig.reply.Byte(4, 3) = 0; // present, not running
    rig.Send();
    const QRect lamp(TKova_Front_Panel::TileRect(4).Left + 20, 83, 12, 12);
    auto lampOn = [&] {
        for (const Step& s : rig.StepsWith(kpGreenLed))
            if (s.Rect == lamp)
                return true;
        return false;
    };
    std::vector<bool> phases;
    for (int tick = 0; tick < 4; ++tick) {
        phases.push_back(lampOn());
        EXPECT_TRUE(rig.panel.FlashTick());
    }
    EXPECT_EQ(phases, std::vector<bool>({false, true, false, true}));

    // With every card running the clock leaves the phase alone.
    rig.reply.Byte(4, 3) = 1;
    rig.Send();
    const bool phase = rig.panel.FlashPhase();
    EXPECT_FALSE(rig.panel.FlashTick());
    EXPECT_EQ(rig.panel.FlashPhase(), phase);
    EXPECT_TRUE(lampOn());
}

TEST(KovaFrontPanel, SlotButtonsSitOverAndUnderTheTileOnce)
{
    TKova_Front_Panel panel;
    EXPECT_EQ(TKova_Front_Panel::ButtonLeft(8), 328);
    EXPECT_EQ(TKova_Front_Panel::ButtonWidth(8), 58);
    EXPECT_EQ(TKova_Front_Panel::ButtonLeft(1), 834);
    EXPECT_EQ(TKova_Front_Panel::ButtonWidth(1), 78);
    EXPECT_TRUE(panel.ShowSlotButtons(8));
    EXPECT_FALSE(panel.ShowSlotButtons(8));
    EXPECT_TRUE(panel.HideSlotButtons(8));
    EXPECT_FALSE(panel.HideSlotButtons(8));
}

TEST(KovaFrontPanel, PictureNamesFollowTheLoadingOrder)
{
    EXPECT_STREQ(KovaPanelPictureFile(kpEmpty), "Kova Front Panel - Empty - 900 x 247.bmp");
    EXPECT_STREQ(KovaPanelPictureFile(kpJ2kEncoder), "Kova Panel - J2K Encoder - 78 x 247.BMP");
    EXPECT_STREQ(KovaPanelPictureFile(kpSlaveSelected), "Kova Panel - Slave - Selected - 50 x 20.bmp");
    EXPECT_STREQ(KovaPanelPictureFile(kpCardUnavailable), "CardUnavailable.bmp");
    EXPECT_EQ(KovaPanelPictureSize(kpPsu), QSize(78, 248));
    EXPECT_EQ(KovaPanelPictureSize(kpLevelGreen), QSize(7, 3));
    EXPECT_EQ(kpPictureCount, 71);
}

// ---- The unit's read-only view ----------------------------------------------------------

class KovaReadOnlyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.1.1.1");
        StatusReply reply;
        reply.Records[1] = WireRecord(1, 255, 3);
        const QByteArray p = reply.Payload();
        TDatagramStream s(p.constData(), int(p.size()));
        unit.HandleStatusReply(s);
        TKova_Codec_Configuration codec;
        codec.CardType = 3;
        QByteArray block;
        ASSERT_TRUE(EncodeCodecBlock(codec, TKova_Encode_Context(), block));
        ASSERT_TRUE(unit.StoreSlotConfiguration(1, block));
        unit.AttachView(&view);
        unit.Sent.clear();
    }
    void TearDown() override { unit.DetachView(&view); }
    struct View : TKova_View {
        int SelectedSlot() const override { return 1; }
        void SelectSlot(int) override { }
        std::vector<int> shown;
        void ShowSlotButtons(int slot) override { shown.push_back(slot); }
    } view;
    TCapturingKova unit;
};

TEST_F(KovaReadOnlyTest, EditsAndSendsAreRefusedWhileTheViewIsReadOnly)
{
    TKova_Codec_Configuration edited;
    ASSERT_TRUE(unit.Model().GetSelectedCodecConfiguration(edited));
    edited.Algorithm = 7;
    unit.SetReadOnlyView(true);
    unit.Model().SetSelectedCodecConfiguration(edited);
    EXPECT_NE(unit.Model().GetCodecConfiguration(1)->Algorithm, 7);
    EXPECT_TRUE(view.shown.empty());
    EXPECT_FALSE(unit.SendCardConfiguration(1));
    EXPECT_FALSE(unit.CommitConfiguration(1, false).Sent);
    EXPECT_TRUE(unit.Sent.empty());

    // The same edit counts once the view may write again.
    unit.SetReadOnlyView(false);
    unit.Model().SetSelectedCodecConfiguration(edited);
    EXPECT_EQ(unit.Model().GetCodecConfiguration(1)->Algorithm, 7);
    EXPECT_EQ(view.shown, std::vector<int>({1}));
    EXPECT_TRUE(unit.SendCardConfiguration(1));
}

TEST_F(KovaReadOnlyTest, ARemoteLockMakesTheOpenViewReadOnlyUntilItCloses)
{
    unit.RemoteLockDetected();
    EXPECT_TRUE(unit.ReadOnlyView());
    unit.DetachView(&view);
    EXPECT_FALSE(unit.ReadOnlyView());
}

// ---- E1/T1 performance save ------------------------------------------------------------------

TEST(KovaPerformanceAutosave, EveryRecordOpensWithTheHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pm.csv");
    TKova_Performance_Autosave save;
    const QList<QByteArrayList> rows = {{"1", "2", "3", "4", "5", "6"}, {"a", "b", "", "", "", "f"}};
    ASSERT_TRUE(save.Append(path, rows));
    ASSERT_TRUE(save.Append(path, rows));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Time, CV, ES, SES, UAS, VALIDITY\n1,2,3,4,5,6\na,b,,,,f\n"
                                      "Time, CV, ES, SES, UAS, VALIDITY\n1,2,3,4,5,6\na,b,,,,f\n"));
    f.close();
    // A file whose last line lacks its line feed gets one before the record.
    const QString other = dir.filePath("other.csv");
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("kept");
    o.close();
    ASSERT_TRUE(save.Append(other, {{"x"}}));
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("kept\nTime, CV, ES, SES, UAS, VALIDITY\nx\n"));
    EXPECT_TRUE(save.Append(QString(), rows)); // no file named: nothing written
}

TEST(KovaPerformanceAutosave, AFailingFileIsReportedOnceUntilASaveSucceeds)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("missing/pm.csv");
    TKova_Performance_Autosave save;
    const qsizetype before = Console().Lines().size();
    EXPECT_FALSE(save.Append(bad, {{"x"}}));
    EXPECT_FALSE(save.Append(bad, {{"x"}}));
    EXPECT_EQ(Console().Lines().size(), before + 1);
    EXPECT_TRUE(save.Append(dir.filePath("pm.csv"), {{"x"}}));
    EXPECT_FALSE(save.Append(bad, {{"x"}}));
    EXPECT_EQ(Console().Lines().size(), before + 2);
}

} // namespace
