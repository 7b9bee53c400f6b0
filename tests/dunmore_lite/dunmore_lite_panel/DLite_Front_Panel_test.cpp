// The Dunmore Lite unit window's front panel, probed on its off-screen
// picture: the level meters, the tiles' hit areas and pictures, the LEDs,
// the firmware text, the apply and revert buttons, and the loading of the
// class pictures from the graphics folder (letter case ignored, a missing
// file named and left out).
#include "Program_Settings_Fixture.h"
#include "Unit_Test_Support.h"

#include "dunmore_lite_window/DLite_Front_Panel.h"
#include "ui/pictures/Program_Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace DunmoreLite;

namespace {

// These are bare 24-bit colours with no alpha part, so they compare equal only to pixels read
// through At, which masks the alpha byte off.
constexpr QRgb Green = 0x30e050;
constexpr QRgb Red = 0xf03030;

// Each test calls Start first, which puts the settings and a complete set of drawn pictures in
// place and then loads the panel's shared bitmaps from them. Shown then builds an active panel
// that reads the fixture's mcu record. The tests feed the panel card status, pointer moves or
// clicks and compare pixels of Frame with a reference frame taken earlier in the same test.
class PanelTest : public TProgramSettingsTest {
protected:
    void Start(const QByteArray& configOptions = QByteArray())
    {
        StartWithSettings({ { QStringLiteral("ConfigOptions.ini"), configOptions } });
        ASSERT_TRUE(DrawMissingPictures().Failed.isEmpty());
        // The bitmaps are static and shared by all panels, so a set loaded earlier is dropped
        // before loading from this test's folder. The load returns the number of pictures it could
        // not read, hence 0 here.
        TRenderImage::FreePanelButtonBitmaps();
        ASSERT_EQ(TRenderImage::LoadPanelButtonBitmaps(), 0);
    }
    void TearDown() override
    {
        // The shared pictures would otherwise outlive the test that loaded them.
        TRenderImage::FreePanelButtonBitmaps();
        TProgramSettingsTest::TearDown();
    }
    static QRgb At(const TRenderImage& panel, int x, int y) { return panel.Frame().pixel(x, y) & 0xFFFFFF; }
    static void Click(QWidget& widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Only a press is sent, never a release, so whatever the tests see happen is triggered by
        // the press alone. sendEvent delivers it before returning, and results can be checked on
        // the next line.
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
    }
    // A panel showing, with a system-control record whose LED flags are given.
    std::unique_ptr<TRenderImage> Shown(QWidget* parent = nullptr)
    {
        auto panel = std::make_unique<TRenderImage>(parent);
        // The lambda hands out the fixture's own record each time it is called, so a test can
        // change mcu after building the panel and the next rendering sees the change.
        panel->McuRecord = [this] { return &mcu; };
        // Without this the panel paints nothing at all, as NothingIsPaintedWhileTheViewIsNotActive
        // shows.
        panel->SetViewActive(true);
        return panel;
    }
    TDLite_MCU_Configuration mcu;
};

TEST_F(PanelTest, LevelNibblesDrawSegmentsFromTheBottom)
{
    Start();
    auto panel = Shown();
    panel->RenderFrame();
    // Taken before any status arrives, this is the reference for how an unlit segment looks.
    const QImage silent = panel->Frame();
    std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots> status {};
    // The low nibble is the left level and the high nibble the right. In 0xF3 that is 3 and 15, in
    // 0x01 it is 1 and 0, so the four meters cover off, lowest, partial and full.
    status[TDLite::AudioSlot][5] = 0xF3; // left input 3, right input 15
    status[TDLite::AudioSlot][6] = 0x01; // left output 1, right output 0
    panel->SetCardStatus(status);
    panel->RenderFrame();
    const struct {
        int X, Level;
    } meters[] = { { 527, 3 }, { 556, 15 }, { 609, 1 }, { 638, 0 } };
    for (const auto& m : meters)
        for (int i = 1; i <= 15; ++i) {
            // Segments stand 4 pixels apart and count upwards: segment 1 starts at row 76, segment
            // 15 at 76 - 56 = 20.
            const int top = 76 - 4 * (i - 1);
            for (int x : { m.X, m.X + 7 })
                for (int y : { top, top + 2 }) {
                    // Segments above the level must match the silent frame; lit ones are green
                    // except the fifteenth, which is red. With level 3, rows 76, 72 and 68 are
                    // green and row 64 upwards is unchanged.
                    const QRgb expected = i > m.Level ? silent.pixel(x, y) & 0xFFFFFF : i == 15 ? Red : Green;
                    EXPECT_EQ(At(*panel, x, y), expected) << "meter " << m.X << " segment " << i << " at " << x << "," << y;
                }
        }
}

TEST_F(PanelTest, APointCountsOnlyStrictlyInsideATile)
{
    // Each tile is probed at its last inside pixel and at the border next to it. Tile 9 answers
    // for columns 234 to 288 and rows 27 to 79, so 233, 289, 26 and 80 all give 0, the value for
    // no tile.
    const struct {
        int X, Y, Tile;
    } cases[] = {
        { 234, 27, 9 }, { 288, 79, 9 }, { 233, 50, 0 }, { 289, 50, 0 }, { 260, 26, 0 }, { 260, 80, 0 },
        { 299, 50, 1 }, { 353, 50, 1 }, { 298, 50, 0 }, { 354, 50, 0 }, { 364, 50, 8 }, { 419, 50, 0 },
        { 429, 50, 6 }, { 483, 79, 6 }, { 484, 50, 0 }, { 428, 50, 0 }, { 0, 0, 0 }, { 500, 50, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRenderImage::TileAt(c.X, c.Y), c.Tile) << c.X << "," << c.Y;

    Start();
    auto panel = Shown();
    QList<int> asked;
    // The callback agrees to the selection by returning true, yet the panel leaves its own
    // selected tile at 0, so whoever sets this callback must also call SetSelectedTile.
    panel->OnTileSelection = [&asked](int tile) {
        asked << tile;
        return true;
    };
    Click(*panel, QPoint(233, 50));  // the border column
    Click(*panel, QPoint(260, 80));  // the border row
    Click(*panel, QPoint(380, 50), Qt::RightButton);
    EXPECT_TRUE(asked.isEmpty());
    Click(*panel, QPoint(380, 50));
    EXPECT_EQ(asked, QList<int>({ 8 }));
    EXPECT_EQ(panel->GetSelectedTile(), 0); // the owner selects
}

TEST_F(PanelTest, HoverAndSelectionChangeTheTilePictures)
{
    Start();
    auto panel = Shown();
    panel->RenderFrame();
    const QImage plain = panel->Frame();
    // The pointer over the IP tile, then away: one repaint each way, and
    // the tile shows its normal picture again.
    EXPECT_TRUE(panel->MouseMove(380, 50));
    // MouseMove returns true only when the hovered tile changes. (381, 51) is still inside tile 8,
    // so there is nothing to repaint.
    EXPECT_FALSE(panel->MouseMove(381, 51));
    EXPECT_NE(panel->Frame().copy(TRenderImage::TileRect(8)), plain.copy(TRenderImage::TileRect(8)));
    EXPECT_TRUE(panel->MouseMove(600, 10));
    EXPECT_EQ(panel->HoveredTile(), 0);
    EXPECT_EQ(panel->Frame(), plain);
    // A selected tile carries a white frame along its edges.
    panel->SetSelectedTile(1);
    // Row 26 and column 354 are border positions of tile 1, just outside its hit area. Row 40 lies
    // within the tile and must not be white, which shows that a frame is drawn and not a filled
    // block.
    EXPECT_EQ(At(*panel, 320, 26), 0xFFFFFFu);
    EXPECT_EQ(At(*panel, 354, 50), 0xFFFFFFu);
    EXPECT_NE(At(*panel, 320, 40), 0xFFFFFFu);
    // Alarms change the picture; an unchanged value repaints nothing.
    panel->SetConnectionAlarm(TDLite::raAlarm);
    const QImage alarmed = panel->Frame();
    // Only tile 8's rectangle is compared, because tile 1 still carries its selection frame and
    // the whole pictures would differ anyway.
    EXPECT_NE(alarmed.copy(TRenderImage::TileRect(8)), plain.copy(TRenderImage::TileRect(8)));
    panel->SetConnectionAlarm(TDLite::raAlarm);
    EXPECT_EQ(panel->Frame(), alarmed);
}

TEST_F(PanelTest, TheLedsFollowTheirSources)
{
    Start();
    auto panel = Shown();
    const QImage& redLed = TRenderImage::PanelPicture(ppRedLed);
    const QImage& greenLed = TRenderImage::PanelPicture(ppGreenLed);
    ASSERT_FALSE(redLed.isNull()); // "Red Led.bmp" found as the drawn "Red LED.bmp"
    // Each LED is sampled at the centre of its picture, whose top left corner is at column 805,
    // row 70 for red and row 42 for green.
    const QPoint red(805 + redLed.width() / 2, 70 + redLed.height() / 2);
    const QPoint green(805 + greenLed.width() / 2, 42 + greenLed.height() / 2);
    const QRgb redColour = redLed.pixel(redLed.width() / 2, redLed.height() / 2) & 0xFFFFFF;
    const QRgb greenColour = greenLed.pixel(greenLed.width() / 2, greenLed.height() / 2) & 0xFFFFFF;
    // Red comes from PanelLedFlags normally and from bit 0x04 of the system card's status byte
    // when UseExtendedLedStatus is set; rows two and three give the unused source the opposite
    // value to prove it is ignored. Green follows bit 0x02 of the IP card's status byte in either
    // mode.
    const struct {
        bool Extended;
        quint8 PanelFlags, McuStatus, IPStatus;
        bool Record, Red, Green;
    } cases[] = {
        { false, 1, 0x00, 0x02, true, true, true },
        { false, 0, 0x04, 0x00, true, false, false }, // the status byte is not asked
        { true, 1, 0x00, 0x00, true, false, false },
        { true, 0, 0x04, 0x02, true, true, true },
        { false, 1, 0x04, 0x02, false, false, false }, // no record: no LEDs
    };
    for (const auto& c : cases) {
        panel->UseExtendedLedStatus = c.Extended;
        mcu.PanelLedFlags = c.PanelFlags;
        panel->McuRecord = [this, &c] { return c.Record ? &mcu : nullptr; };
        std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots> status {};
        status[TDLite::McuSlot][4] = c.McuStatus;
        status[TDLite::IPSlot][4] = c.IPStatus;
        panel->SetCardStatus(status);
        panel->RenderFrame();
        EXPECT_EQ(At(*panel, red.x(), red.y()) == redColour, c.Red) << c.Extended << int(c.PanelFlags);
        EXPECT_EQ(At(*panel, green.x(), green.y()) == greenColour, c.Green) << c.Extended << int(c.IPStatus);
    }
}

TEST_F(PanelTest, TheFirmwareTextEndsAtItsAnchor)
{
    Start();
    auto panel = Shown();
    panel->RenderFrame();
    const QImage plain = panel->Frame();
    panel->SetUnitFirmware("1.32");
    const QImage written = panel->Frame();
    // The start values lie outside the scanned picture, so if no pixel changed, rightmost stays -1
    // and the check against 180 fails.
    int leftmost = 900, rightmost = -1;
    for (int y = 0; y < 94; ++y)
        for (int x = 0; x < 900; ++x)
            if (written.pixel(x, y) != plain.pixel(x, y)) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
                EXPECT_GE(y, 79);
            }
    // The last changed column must fall in 181 to 191. A small span is allowed because the glyph's
    // own right margin depends on the font.
    EXPECT_LE(rightmost, 191);
    EXPECT_GT(rightmost, 180);
    EXPECT_LT(leftmost, rightmost);
}

TEST_F(PanelTest, NothingIsPaintedWhileTheViewIsNotActive)
{
    Start();
    TRenderImage panel(nullptr);
    const QImage before = panel.Frame();
    panel.SetUnitFirmware("9.99");
    panel.RenderFrame();
    EXPECT_EQ(panel.Frame(), before);
}

TEST_F(PanelTest, TheButtonsStandOnceAboveTheRightEnd)
{
    Start();
    QWidget window;
    window.resize(1000, 600);
    auto panel = Shown(&window);
    ASSERT_EQ(panel->pos(), QPoint(63, 450));
    QList<QString> calls;
    // The revert handler comes first and the apply handler second. Both write into one list, so
    // swapped handlers or a wrong click order would show.
    panel->SetApplyHandlers([&](int slot, bool confirm) { calls << QStringLiteral("revert %1 %2").arg(slot).arg(confirm); },
        [&](int slot, bool confirm) { calls << QStringLiteral("apply %1 %2").arg(slot).arg(confirm); });
    panel->HideApplyButtons(); // hidden: nothing
    panel->ShowApplyButtons();
    TRenderImage_Button* apply = panel->ApplyButton();
    TRenderImage_Button* revert = panel->RevertButton();
    // A second call must reuse the existing buttons; the pointers kept above and the count of two
    // children check that.
    panel->ShowApplyButtons();
    EXPECT_EQ(panel->ApplyButton(), apply);
    EXPECT_EQ(panel->RevertButton(), revert);
    EXPECT_EQ(window.findChildren<TRenderImage_Button*>().size(), 2);
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(revert, nullptr);
    // The panel starts at x 63 and is 900 wide, so its right end is 963, where revert ends (863 +
    // 100). Apply ends 20 pixels before revert, and both end at row 438, 12 above the panel's top
    // at 450.
    EXPECT_EQ(apply->geometry(), QRect(743, 414, 100, 24));
    EXPECT_EQ(revert->geometry(), QRect(863, 414, 100, 24));
    EXPECT_TRUE(apply->Reconfigure_Button());
    EXPECT_FALSE(revert->Reconfigure_Button());
    Click(*apply, QPoint(5, 5), Qt::RightButton); // any button
    Click(*revert, QPoint(5, 5));
    EXPECT_EQ(calls, QList<QString>({ "apply 0 1", "revert 0 1" }));
    // The button shows its picture over red.
    const QImage face = apply->Render();
    EXPECT_EQ(face.size(), QSize(100, 24));
    panel->HideApplyButtons();
    EXPECT_FALSE(panel->ApplyButtonsShown());
    // No events are processed in between, so hiding has to remove the buttons from the window at
    // once and not by a later deletion.
    EXPECT_TRUE(window.findChildren<TRenderImage_Button*>().isEmpty());
}

TEST_F(PanelTest, AMissingPictureIsNamedAndTheRestStillLoad)
{
    Start();
    const QString folder = GetGraphicsFolder();
    // Start has already drawn a full set, so this is the one file missing at the reload.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath("Dunmore Lite Button - IP.bmp")));
    TRenderImage::FreePanelButtonBitmaps();
    // The console may already hold such a line, so the test checks for exactly one more and not
    // for a total.
    const int before = ConsoleLinesContaining("\"Dunmore Lite Button - IP.bmp\" could not be read");
    EXPECT_EQ(TRenderImage::LoadPanelButtonBitmaps(), 1);
    EXPECT_EQ(ConsoleLinesContaining("\"Dunmore Lite Button - IP.bmp\" could not be read"), before + 1);
    EXPECT_TRUE(TRenderImage::PanelPicture(ppIP).isNull());
    for (int picture : { int(ppIPSelected), int(ppLevelGreen), int(ppRedLed) })
        EXPECT_FALSE(TRenderImage::PanelPicture(picture).isNull()) << PanelPictureFile(picture);
    // The panel paints without it.
    auto panel = Shown();
    panel->RenderFrame();
    EXPECT_FALSE(panel->Frame().isNull());
}

TEST_F(PanelTest, TheEmptyPanelIsNamedAfterTheModel)
{
    // UnitType2 renames the model asked for. UnitType3 belongs to another unit type and must leave
    // the default name alone.
    const struct {
        QByteArray Options;
        QByteArray File;
    } cases[] = {
        { "", "Zenthar Front Panel - Empty - 900 x 90.bmp" },
        { "[UnitNames]\r\nUnitType2=Studio Box\r\n", "Studio Box Front Panel - Empty - 900 x 90.bmp" },
        { "[UnitNames]\r\nUnitType3=Other\r\n", "Zenthar Front Panel - Empty - 900 x 90.bmp" },
    };
    for (const auto& c : cases) {
        Start(c.Options);
        EXPECT_EQ(BackgroundPictureFile(utZenthar), c.File);
    }
    // The program draws every picture the panel loads (letter case aside).
    QStringList drawn;
    // Both sides are lowered before comparing because the loader ignores case: the panel asks for
    // "Red Led.bmp" while the drawn file is "Red LED.bmp".
    for (const TProgramPicture& picture : ProgramPictures())
        drawn << picture.FileName.toLower();
    for (int picture = 0; picture < PanelPictureCount; ++picture)
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(PanelPictureFile(picture)).toLower())) << PanelPictureFile(picture);
    for (const char* file : { DefaultBackgroundPictureFile, "ConfigTick.bmp", "RevertX.bmp" })
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(file).toLower())) << file;
}

} // namespace
