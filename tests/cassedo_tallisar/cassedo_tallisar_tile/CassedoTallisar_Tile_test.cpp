// The codec unit's front-panel tile, probed on its off-screen picture: the
// buttons' hit areas, the click and hover rules, the state pictures, the
// revision text per model, the commit and revert buttons and the picture
// loading; and the unit's node in the tree (pictures, size, texts, ground).
#include "CassedoTallisar_Recording_Tile.h"
#include "Program_Settings_Fixture.h"
#include "Unit_Test_Support.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"
#include "cassedo_tallisar/CassedoTallisar_Pictures.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "base/Hierarchical_Render.h"
#include "ui/hierarchy/Node_Paint_Widget.h"
#include "ui/pictures/Program_Pictures.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace CassedoTallisarPictures;

namespace {

// The tile counting its redraws.
class TCountingTile : public TCassedoTallisar_Render_Image {
public:
    using TCassedoTallisar_Render_Image::TCassedoTallisar_Render_Image;
    // Counts the call, then hands on to the real Redraw, so the tile behaves as it would without
    // the counter. A redraw made from the base class's constructor would not be counted, because
    // the override is not in force until that constructor has finished.
    void Redraw() override
    {
        ++Redraws;
        TCassedoTallisar_Render_Image::Redraw();
    }
    int Redraws = 0;
};

// A point well inside the button's hit area, for the tests that don't probe its edges.
QPoint Centre(int button) { return TCassedoTallisar_Render_Image::ButtonRect(button).center(); }

// The program's pictures drawn into a data folder of the test's own, with
// the ConfigOptions.ini the test gives.
class TileTest : public TProgramSettingsTest {
protected:
    // Comes first in a test, before a tile is built: it writes the settings, draws the pictures
    // and loads the shared bitmaps. A failed assertion in here leaves Start alone; the test body
    // still runs on, so look at the first failure reported.
    void Start(const QByteArray& configOptions = QByteArray())
    {
        StartWithSettings({{QStringLiteral("ConfigOptions.ini"), configOptions}});
        ASSERT_TRUE(DrawMissingPictures().Failed.isEmpty());
        // The bitmaps belong to the class and not to one tile, so a set loaded by an earlier test
        // in the same process is used again. A return of 0 means that nothing was missing.
        if (!TCassedoTallisar_Render_Image::TileBitmapsLoaded()) {
            ASSERT_EQ(TCassedoTallisar_Render_Image::LoadTileBitmaps(), 0);
        }
    }
    // Sends a press without a release, so the tests expect the tile to act on the press itself.
    // sendEvent delivers at once and takes no ownership, which is why the event can live on the
    // stack and the result can be checked on the next line.
    static void Click(QWidget& tile, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, tile.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&tile, &press);
    }
    // A move with no button held. QApplication drops such a move when the widget has no mouse
    // tracking, so the hover test also fails if the tile stops turning tracking on.
    static void Move(QWidget& tile, const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, tile.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&tile, &move);
    }
    // The colour a picture shows at its centre, as the tile stretches it
    // into a button (the buttons are drawn at their own size, 56 x 56).
    static QRgb CentreOf(const QImage& picture) { return picture.pixel(picture.width() / 2, picture.height() / 2); }
    // Reads the picture last rendered, so a test calls RenderFrame after changing the tile's
    // state. The mask removes the alpha byte, which can differ between the frame and a picture of
    // another image format.
    static QRgb FrameAt(const TCassedoTallisar_Render_Image& tile, const QPoint& at)
    {
        return tile.Frame().pixel(at) & 0xFFFFFF;
    }
};

// The buttons stand 65 pixels apart and are numbered by slot, from left to right 9, 1, 8 and 6; 0
// means no button. The edge pixels don't count: 320 and 376 miss the first button while 321 and
// 375 hit it, which leaves 55 live columns.
TEST_F(TileTest, APointCountsOnlyStrictlyInsideAButton)
{
    const struct {
        int x, y, button;
    } cases[] = {
        {321, 27, 9}, {375, 81, 9}, {320, 50, 0}, {376, 50, 0}, {350, 26, 0}, {350, 82, 0},
        {386, 50, 1}, {440, 50, 1}, {385, 50, 0}, {441, 50, 0}, {380, 50, 0},
        {451, 50, 8}, {505, 81, 8}, {506, 50, 0}, {516, 27, 6}, {570, 81, 6}, {571, 50, 0}, {515, 50, 0},
        {0, 0, 0}, {-1, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCassedoTallisar_Render_Image::ButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;

    // The same through the widget's own mouse handling.
    Start();
    TCassedoTallisar_Render_Image tile(nullptr, utCassedo);
    QList<int> asked;
    tile.OnTileSelection = [&asked](int slot) {
        asked << slot;
        return true;
    };
    // Both points lie exactly on an edge column, x 320 and x 376. The handler must not even be
    // asked, and the selection stays 0.
    Click(tile, QPoint(320, 27));
    Click(tile, QPoint(376, 81));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(tile.SelectedButton(), 0);
    Click(tile, QPoint(321, 27));
    Click(tile, QPoint(440, 81), Qt::RightButton); // the right button selects nothing
    // A single entry proves two things: the edge clicks before it and the right click after it did
    // not reach the handler.
    EXPECT_EQ(asked, QList<int>({9}));
    EXPECT_EQ(tile.SelectedButton(), 9);
}

// In wizard mode the fourth button, slot 6, still asks the handler, but a false answer does not
// hold back the selection. The next test has the same button outside wizard mode, where the
// refusal counts.
TEST_F(TileTest, TheWizardButtonIsSelectedWhateverTheUnitAnswers)
{
    // The blanks around 999 are deliberate: the value must still be read as the one that turns
    // wizard mode on.
    Start("[ConfigOptions]\r\nSpeedConnectPanel= 999 \r\n");
    TCassedoTallisar_Render_Image tile(nullptr, utCassedo);
    ASSERT_TRUE(tile.WizardMode());
    QList<int> asked;
    tile.OnTileSelection = [&asked](int slot) {
        asked << slot;
        return false;
    };
    Click(tile, Centre(6));
    EXPECT_EQ(asked, QList<int>({6}));
    EXPECT_EQ(tile.SelectedButton(), 6);
}

TEST_F(TileTest, ARefusedClickKeepsThePreviousSelection)
{
    Start("[ConfigOptions]\r\nSpeedConnectPanel=1\r\n");
    TCassedoTallisar_Render_Image tile(nullptr, utTallisar);
    ASSERT_FALSE(tile.WizardMode()); // the fourth button is Aux
    // The handler captures this by reference, so changing it later in the test changes the answer
    // without installing a new handler.
    bool accept = true;
    QList<int> asked;
    tile.OnTileSelection = [&](int slot) {
        asked << slot;
        return accept;
    };
    Click(tile, Centre(1));
    ASSERT_EQ(tile.SelectedButton(), 1);
    accept = false;
    for (int button : {9, 8, 6})
        Click(tile, Centre(button));
    // The refused buttons were asked about too, in the order clicked; a refusal stops the
    // selection and not the question.
    EXPECT_EQ(asked, QList<int>({1, 9, 8, 6}));
    EXPECT_EQ(tile.SelectedButton(), 1);

    // Without a handler a click selects.
    tile.OnTileSelection = nullptr;
    // With the handler cleared there is nobody to refuse, so the selection moves from 1 to 8.
    Click(tile, Centre(8));
    EXPECT_EQ(tile.SelectedButton(), 8);
}

TEST_F(TileTest, HoverRedrawsOncePerChangeAndShowsTheHoveredPicture)
{
    Start();
    TCountingTile tile(nullptr, utCassedo);
    // Counting starts here, so that the numbers below come from the mouse moves alone.
    tile.Redraws = 0;
    const QPoint mcu = Centre(9);
    Move(tile, mcu);
    Move(tile, mcu + QPoint(5, 5)); // still over the MCU button
    EXPECT_EQ(tile.HoveredButton(), 9);
    EXPECT_EQ(tile.Redraws, 1);
    // Going from button 9 directly to button 1 is one change and costs one redraw, not one for
    // leaving and another for entering.
    Move(tile, Centre(1)); // straight onto the Audio button
    EXPECT_EQ(tile.HoveredButton(), 1);
    EXPECT_EQ(tile.Redraws, 2);
    // Columns 376 to 385 belong to neither neighbour, so the hover drops to 0 with a third redraw,
    // and the next move within the gap adds none.
    Move(tile, QPoint(380, 50)); // between two buttons
    Move(tile, QPoint(381, 50));
    EXPECT_EQ(tile.HoveredButton(), 0);
    EXPECT_EQ(tile.Redraws, 3);

    // The hovered button shows its "Selected" picture; the others their own.
    Move(tile, mcu);
    tile.RenderFrame();
    EXPECT_EQ(FrameAt(tile, mcu), CentreOf(TCassedoTallisar_Render_Image::TilePicture(McuSelected)) & 0xFFFFFF);
    EXPECT_EQ(FrameAt(tile, Centre(8)), CentreOf(TCassedoTallisar_Render_Image::TilePicture(IPButton)) & 0xFFFFFF);
    // Guards the check on the hovered picture: if both MCU pictures had the same centre colour,
    // that check would pass even with the wrong one drawn.
    EXPECT_NE(CentreOf(TCassedoTallisar_Render_Image::TilePicture(McuSelected)),
        CentreOf(TCassedoTallisar_Render_Image::TilePicture(McuButton)));
}

// A button state picks its picture: 1 shows the warning and 2 the alarm. Selection is a separate
// matter, drawn as a frame on top, so button 8 is both in alarm and selected here; its centre
// shows the picture and its edge the frame.
TEST_F(TileTest, ButtonStatesPicturesAndTheSelectionFrame)
{
    Start();
    TCassedoTallisar_Render_Image tile(nullptr, utCassedo);
    const auto centreOf = [](int picture) { return CentreOf(TCassedoTallisar_Render_Image::TilePicture(picture)) & 0xFFFFFF; };
    tile.SetMcuButtonState(2);
    tile.SetAudioButtonState(1);
    tile.SetIPButtonState(2);
    tile.SelectButton(8);
    tile.RenderFrame();
    EXPECT_EQ(FrameAt(tile, Centre(9)), centreOf(McuAlarm));
    EXPECT_EQ(FrameAt(tile, Centre(1)), centreOf(AudioWarning));
    EXPECT_EQ(FrameAt(tile, Centre(8)), centreOf(IPAlarm));
    // The selected button is framed in white along its rectangle; the others are not.
    const QRect ip = TCassedoTallisar_Render_Image::ButtonRect(8);
    // The frame is sampled at the middle of the top and right sides. QRect's right() is the last
    // column inside the rectangle, so the frame has to lie within the button and not around it.
    EXPECT_EQ(FrameAt(tile, QPoint(ip.center().x(), ip.top())), 0xFFFFFFu);
    EXPECT_EQ(FrameAt(tile, QPoint(ip.right(), ip.center().y())), 0xFFFFFFu);
    const QRect audio = TCassedoTallisar_Render_Image::ButtonRect(1);
    EXPECT_NE(FrameAt(tile, QPoint(audio.center().x(), audio.top())), 0xFFFFFFu);

    // A hidden fourth button leaves the panel's own picture there.
    const QRgb shown = FrameAt(tile, Centre(6));
    tile.SetFourthButtonVisible(false);
    tile.RenderFrame();
    EXPECT_NE(FrameAt(tile, Centre(6)), shown);
    // The same coordinate is read from the frame and from the panel picture, so this also requires
    // the panel to be drawn unscaled from the tile's top left corner.
    EXPECT_EQ(FrameAt(tile, Centre(6)), tile.PanelPicture().pixel(Centre(6)) & 0xFFFFFF);
}

// Feeds raw status records to the tile and reads the meters, the local-active picture and the LED
// back from the pixels. Both models must agree on everything except the LED.
TEST_F(TileTest, LevelMetersLocalActiveAndTheLeds)
{
    Start();
    const auto colour = [](int picture, int x = 1, int y = 1) {
        return TCassedoTallisar_Render_Image::TilePicture(picture).pixel(x, y) & 0xFFFFFF;
    };
    for (TQelUnitType model : {utCassedo, utPellaro}) {
        SCOPED_TRACE(model);
        TCassedoTallisar_Render_Image tile(nullptr, model);
        std::array<quint8, 12> audio {}, mcu {};
        // Two bars share a byte, the lower one in the low four bits. 0x0F gives 15 LEDs and 0;
        // 0x31 in the next byte gives 1 and 3.
        audio[5] = 0x0F; // first bar full (14 green, the 15th red), the second empty
        audio[6] = 0x31; // third bar one LED, fourth three
        mcu[9] = 1;      // link state: local active
        mcu[4] = 0x20;   // an MCU alarm
        tile.SetStatusRecord(1, audio.data());
        tile.SetStatusRecord(9, mcu.data());
        tile.SetConnectionActive(1);
        tile.RenderFrame();
        const QRgb meterBackground = 0x004080;
        EXPECT_EQ(FrameAt(tile, {600, 77}), colour(LevelGreen));
        // LEDs are stacked upwards 4 pixels apart from y 76, and the sample is taken one pixel
        // inside. The 14th is at 76 - 52 + 1 = 25 and the 15th at 76 - 56 + 1 = 21, where the
        // colour turns red.
        EXPECT_EQ(FrameAt(tile, {600, 76 - 13 * 4 + 1}), colour(LevelGreen)); // the 14th LED
        EXPECT_EQ(FrameAt(tile, {600, 76 - 14 * 4 + 1}), colour(LevelRed));   // the 15th
        EXPECT_EQ(FrameAt(tile, {629, 77}), meterBackground);
        EXPECT_EQ(FrameAt(tile, {688, 77}), colour(LevelGreen));
        // The third bar holds one LED, so the place of its second, 4 pixels higher, shows the
        // background. The fourth bar is probed at 69, the place of its third LED.
        EXPECT_EQ(FrameAt(tile, {688, 73}), meterBackground);
        EXPECT_EQ(FrameAt(tile, {717, 69}), colour(LevelGreen));
        // The local-active picture has its top left at (173, 27); the frame and the picture are
        // compared at the same point, 10 pixels in from that corner.
        EXPECT_EQ(FrameAt(tile, {173 + 10, 27 + 10}), colour(LocalActive, 10, 10));
        // The LEDs only on a Pellaro or Mivane, and only with an MCU record held.
        const QImage& green = TCassedoTallisar_Render_Image::TilePicture(GreenLed);
        const QPoint greenCentre(865 + green.width() / 2, 45 + green.height() / 2);
        const QRgb lit = green.pixel(green.width() / 2, green.height() / 2) & 0xFFFFFF;
        // No MCU record is held yet, so neither model may show the LED, although a status record
        // for slot 9 has already arrived.
        EXPECT_NE(FrameAt(tile, greenCentre), lit);
        tile.SetMcuRecordHeld(true);
        tile.RenderFrame();
        // One line covers both models: on a Pellaro the pixel must have the LED's colour, and on a
        // Cassedo it must not.
        EXPECT_EQ(FrameAt(tile, greenCentre) == lit, model == utPellaro);

        // Link states 2 and 3 are not local.
        mcu[9] = 3;
        tile.SetStatusRecord(9, mcu.data());
        tile.RenderFrame();
        EXPECT_NE(FrameAt(tile, {173 + 10, 27 + 10}), colour(LocalActive, 10, 10));
    }
}

// Renders a tile without and with the revision text and takes the pixels that differ as the text.
// No glyph shapes are stored, so the test bears font differences between machines, within the
// margins below.
TEST_F(TileTest, TheRevisionTextEndsAtItsModelsPointInItsModelsColour)
{
    Start();
    const struct {
        TQelUnitType model;
        QPoint anchor;
        QRgb colour;
    } cases[] = {
        {utCassedo, {287, 70}, qRgb(61, 66, 0)},
        {utTallisar, {287, 70}, qRgb(61, 66, 0)},
        {utPellaro, {287, 70}, qRgb(95, 113, 79)},
        {utMivane, {155, 81}, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        TCassedoTallisar_Render_Image tile(nullptr, c.model);
        tile.RenderFrame();
        // A deep copy, so that the next rendering cannot alter the picture it is compared with.
        const QImage without = tile.Frame().copy();
        tile.SetRevisionText("4.30 B12");
        tile.RenderFrame();
        // Only the text changed: find where, and in what colour.
        QRect changed;
        bool ownColour = true;
        for (int y = 0; y < without.height(); ++y)
            for (int x = 0; x < without.width(); ++x)
                if (tile.Frame().pixel(x, y) != without.pixel(x, y)) {
                    // The rectangle starts out null, and uniting a null rectangle with a pixel
                    // gives that pixel, so it grows to just enclose the changed ones.
                    changed |= QRect(x, y, 1, 1);
                    // Each changed pixel must have exactly the model's colour. Smoothed glyph
                    // edges would blend with the panel and fail here, so the text has to be drawn
                    // without antialiasing.
                    ownColour = ownColour && (tile.Frame().pixel(x, y) & 0xFFFFFF) == (c.colour & 0xFFFFFF);
                }
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_TRUE(ownColour);
        EXPECT_LE(changed.right(), c.anchor.x());
        // The text is right-aligned to the anchor, with up to 3 pixels allowed for the blank
        // margin of its last glyph. With the anchor at x 287 the last changed column lies between
        // 284 and 287.
        EXPECT_GE(changed.right(), c.anchor.x() - 3);
        EXPECT_GE(changed.top(), c.anchor.y());
        EXPECT_LE(changed.bottom(), c.anchor.y() + 14);
        EXPECT_GT(changed.width(), 20);
        // Drawn once: no wider than the text itself.
        QFont font(QStringLiteral("Arial"));
        // This must stay the font the tile draws with, or the width limit below measures something
        // else. A second copy drawn at an offset would exceed the limit.
        font.setPointSize(7);
        EXPECT_LE(changed.width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("4.30 B12")) + 2);
    }
}

TEST_F(TileTest, CommitAndRevertButtonsSitAboveTheTilesRightEnd)
{
    Start();
    QWidget window;
    window.resize(1010, 560);
    TCassedoTallisar_Render_Image tile(&window, utCassedo);
    // The tile goes to its place in the window first: the buttons are children of the window, not
    // of the tile, and their geometry is checked in window coordinates.
    tile.move(TCassedoTallisar_Render_Image::TileLeft, TCassedoTallisar_Render_Image::TileTop);
    QList<QPair<int, bool>> commits, reverts;
    // The revert handler comes first and the commit handler second. Both have the same signature,
    // so swapping them would compile; the two lists checked below would show it.
    tile.SetButtonHandlers([&reverts](int slot, bool confirm) { reverts.append({slot, confirm}); },
        [&commits](int slot, bool confirm) { commits.append({slot, confirm}); });
    EXPECT_FALSE(tile.CommitButtonsShown());
    tile.ShowCommitButtons();
    TCassedoTallisar_Render_Button* commit = tile.CommitButton();
    TCassedoTallisar_Render_Button* revert = tile.RevertButton();
    ASSERT_TRUE(commit && revert);
    EXPECT_EQ(commit->parentWidget(), &window);
    EXPECT_EQ(commit->geometry(), QRect(780, 400, 100, 24));
    EXPECT_EQ(revert->geometry(), QRect(900, 400, 100, 24));
    // This flag tells the two buttons apart: true on commit, false on revert.
    EXPECT_TRUE(commit->Reconfigure_Button());
    EXPECT_FALSE(revert->Reconfigure_Button());
    tile.ShowCommitButtons(); // already shown: the same two
    // The same pointer proves that a second call does not build a new pair over the first.
    EXPECT_EQ(tile.CommitButton(), commit);

    // Each draws its picture over red at its top left.
    const QImage tick(QDir(GetGraphicsFolder()).filePath(CommitButtonFile));
    EXPECT_EQ(commit->Render().pixel(5, 5), tick.pixel(5, 5));

    Click(*revert, QPoint(10, 10));
    Click(*commit, QPoint(10, 10));
    // Each click reaches its own handler once, with slot 0 and confirm set.
    EXPECT_EQ(reverts, (QList<QPair<int, bool>>{{0, true}}));
    EXPECT_EQ(commits, (QList<QPair<int, bool>>{{0, true}}));

    tile.HideCommitButtons();
    EXPECT_FALSE(tile.CommitButtonsShown());
    // No event loop runs in the test, so the deferred deletions are carried out here by hand. From
    // this line on, commit and revert point at deleted widgets and must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<TCassedoTallisar_Render_Button*>().isEmpty());
}

TEST_F(TileTest, MissingPicturesAreNamedAndTheRestStillLoad)
{
    Start("[ConfigOptions]\r\nSpeedConnectPanel=999\r\n");
    const QString graphics = GetGraphicsFolder();
    // The name is simply appended, so the folder has to come with its trailing separator. The
    // assertion makes sure the file was there and is really gone.
    for (const char* name : {"Dunmore Lite Button - IP - Alarm.bmp", "Cnx Wizard.bmp", "Mivane Front Panel.bmp"})
        ASSERT_TRUE(QFile::remove(graphics + name)) << name;
    // The console may already hold lines from earlier work; the search below starts after them.
    const int before = int(Console().Lines().size());
    // The load reports 1 with the IP alarm picture gone but does not stop there: the loop below
    // finds the other pictures of the set loaded.
    EXPECT_EQ(TCassedoTallisar_Render_Image::LoadTileBitmaps(), 1);
    EXPECT_TRUE(TCassedoTallisar_Render_Image::TilePicture(IPAlarm).isNull());
    for (int picture : {int(McuButton), int(IPWarning), int(AudioWarning), int(LevelRed), int(RedLed)})
        EXPECT_FALSE(TCassedoTallisar_Render_Image::TilePicture(picture).isNull()) << picture;

    // A missing wizard picture leaves its button empty; its selected picture
    // still loads and the button still takes clicks.
    TCassedoTallisar_Render_Image tile(nullptr, utMivane);
    // The Mivane is used because its panel picture is one of those removed, so this tile lacks its
    // panel and its wizard picture at once.
    EXPECT_TRUE(tile.FourthButtonPicture().isNull());
    EXPECT_FALSE(tile.FourthButtonSelectedPicture().isNull());
    EXPECT_TRUE(tile.PanelPicture().isNull());
    tile.RenderFrame(); // draws without the missing pictures
    Click(tile, Centre(6));
    EXPECT_EQ(tile.SelectedButton(), 6);

    QByteArrayList named;
    for (qsizetype i = before; i < Console().Lines().size(); ++i)
        named << Console().Lines()[i];
    const QByteArray lines = named.join('\n');
    // The quotes are part of the search, so a longer file name that ends the same way cannot stand
    // in for the missing one.
    for (const char* name : {"\"Dunmore Lite Button - IP - Alarm.bmp\"", "\"Cnx Wizard.bmp\"", "\"Mivane Front Panel.bmp\""})
        EXPECT_TRUE(lines.contains(name)) << name << "\n" << lines.constData();
    EXPECT_FALSE(lines.contains("Cnx Wizard - Selected.bmp"));

    // Puts the pictures back and reloads them. The set is shared by the class, and Start skips
    // loading when it counts as loaded, so a later test in this process could otherwise meet the
    // empty IP alarm picture.
    ASSERT_TRUE(DrawMissingPictures().Failed.isEmpty());
    EXPECT_EQ(TCassedoTallisar_Render_Image::LoadTileBitmaps(), 0);
}

TEST_F(TileTest, APanelPictureIsChosenByModelAndUnitNames)
{
    // UnitType3 names the Tallisar, and the file name is that name followed by " Front Panel.bmp".
    // The other models have no entry here and fall back on their own names.
    Start("[UnitNames]\r\nUnitType3=Studio Tallisar\r\n");
    EXPECT_EQ(PanelPictureFile(utCassedo), "Cassedo Front Panel.bmp");
    EXPECT_EQ(PanelPictureFile(utTallisar), "Studio Tallisar Front Panel.bmp");
    // Without a name in [UnitNames] the model's own.
    EXPECT_EQ(PanelPictureFile(utPellaro), "Pellaro Front Panel.bmp");
    EXPECT_EQ(PanelPictureFile(utMivane), "Mivane Front Panel.bmp");
}

// ---- The unit's node in the tree --------------------------------------------------------

TEST(CassedoTallisarNode, EveryNodePictureIsOneTheProgramDraws)
{
    // File name to size. Looking up a name that is not there gives an invalid QSize, so the size
    // comparisons below also catch a picture the program does not draw at all.
    QHash<QString, QSize> drawn;
    for (const TProgramPicture& picture : ProgramPictures())
        drawn.insert(picture.FileName, QSize(picture.Width, picture.Height));
    TCassedoTallisar unit(nullptr, utMivane);
    const QByteArray full[] = {unit.GetFullBitmap(), unit.GetFullCriticalBitmap(), unit.GetFullMinorBitmap(),
        unit.GetFullSearchBitmap(), unit.GetFullUnavailableBitmap(), unit.GetFullFailureBitmap()};
    const QByteArray basic[] = {unit.GetBasicBitmap(), unit.GetBasicCriticalBitmap(), unit.GetBasicMinorBitmap(),
        unit.GetBasicUnavailableBitmap()};
    for (const QByteArray& name : full)
        EXPECT_EQ(drawn.value(QString::fromLatin1(name)), QSize(238, 87)) << name.constData();
    for (const QByteArray& name : basic)
        EXPECT_EQ(drawn.value(QString::fromLatin1(name)), QSize(153, 23)) << name.constData();
    EXPECT_EQ(unit.GetBasicAlertBitmap(), QByteArray()); // kept empty
    // The unit is a Mivane, yet its node shows the Cassedo picture: unlike the tile's panel, the
    // node picture does not follow the model here.
    EXPECT_EQ(unit.GetFullBitmap(), "Cassedo Front Panel - 238x87.bmp");
    // The tile's pictures too.
    for (int picture = 0; picture < TilePictureCount; ++picture)
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(TilePictureFile(picture)))) << TilePictureFile(picture);
    for (TQelUnitType model : {utTallisar, utCassedo, utPellaro, utMivane})
        EXPECT_EQ(drawn.value(QString::fromLatin1(DefaultPanelPictureFile(model))), QSize(937, 97)) << model;
    for (const char* name : {FourthButtonFile(false, false), FourthButtonFile(false, true), FourthButtonFile(true, false),
             FourthButtonFile(true, true), CommitButtonFile, RevertButtonFile})
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(name))) << name;
}

// Holds a unit with a known address, name and status and no serial number, starting in the full
// view. The tests check the marks as data through NodeMarks, and as pixels through PaintedMarks
// where the painter's own work matters.
class CassedoTallisarNodeMarks : public ::testing::Test {
protected:
    CassedoTallisarNodeMarks()
    {
        unit.SetIPAddress("127.0.0.5");
        unit.SetShortDescription("Studio B");
        unit.SetStatus("Connected");
        // The node's size comes with its view, as the unit factory sets it.
        unit.SetBasicView(false);
    }
    // Hands the unit the one-byte body of a connection-state message directly, without a frame
    // around it. The stream is built over a local byte, so it serves for this call only.
    void SetConnectionActive(quint8 value)
    {
        const char byte = char(value);
        TDatagramStream s(&byte, 1);
        unit.HandleConnectionState(s);
    }
    // The unit's texts as the tree's painter lays them on a black node.
    QImage PaintedMarks()
    {
        // Exactly the node's size and filled with black, so a pixel of another colour was painted
        // by the marks, and a text that is too wide would show at the edge columns.
        QImage canvas(unit.Width(), unit.Height(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        TNodePainter painter;
        painter.PaintMarks(p, unit, unit.NodeMarks());
        // Painting has to end before the image is returned, since the image must not go away under
        // an active painter.
        p.end();
        return canvas;
    }
    static QList<QByteArray> Texts(const QList<TNodeMark>& marks)
    {
        QList<QByteArray> texts;
        for (const TNodeMark& mark : marks)
            texts << mark.Text;
        return texts;
    }
    TCassedoTallisar unit {nullptr, utCassedo};
};

TEST_F(CassedoTallisarNodeMarks, TheBasicViewShowsTheAddressAndNameRightAligned)
{
    unit.SetBasicView(true);
    EXPECT_EQ(QSize(unit.Width(), unit.Height()), QSize(150, 44));
    const QList<TNodeMark> marks = unit.NodeMarks();
    ASSERT_EQ(Texts(marks), (QList<QByteArray>{"IP: 127.0.0.5", "Studio B"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(marks[i].Align, TNodeMark::AlignRight);
        EXPECT_EQ(marks[i].X, 6);
        // The address stands at y 4 and the name 20 pixels below it, within the node's height of
        // 44.
        EXPECT_EQ(marks[i].Y, i == 0 ? 4 : 24);
        EXPECT_EQ(marks[i].Colour, 0xFF0000FFu);
        EXPECT_EQ(marks[i].PointSize, 8);
        EXPECT_EQ(marks[i].Ground, 0xFFFFFFFFu);
    }
}

TEST_F(CassedoTallisarNodeMarks, TheFullViewShowsStatusAddressWithSerialAndName)
{
    unit.SetBasicView(false);
    EXPECT_EQ(QSize(unit.Width(), unit.Height()), QSize(256, 110));
    QList<TNodeMark> marks = unit.NodeMarks();
    // With no serial number set, the address line says "(Not Available)" in its place.
    EXPECT_EQ(Texts(marks), (QList<QByteArray>{"Connected", "127.0.0.5 (Not Available)", "Studio B"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(marks[i].Align, TNodeMark::AlignCentre);
        EXPECT_EQ(marks[i].Y, 65 + 15 * i);
        EXPECT_EQ(marks[i].Colour, 0xFF000000u);
    }
    unit.SetSerialNumber("F01234");
    EXPECT_EQ(unit.NodeMarks()[1].Text, "127.0.0.5 (F01234)");
}

// Green needs three things at once: a connected unit, a serial number and an active call. The
// first row has all three and each later row takes one away, so a condition that was dropped shows
// up in its own row.
TEST_F(CassedoTallisarNodeMarks, TheTextsStandOnGreenWhileACallIsUpOnAnOpenableUnit)
{
    unit.SetBasicView(false);
    const struct {
        bool connected, serial;
        quint8 active;
        quint32 ground;
    } cases[] = {
        {true, true, 1, 0xFF8FFF8F},
        {true, true, 0, 0xFFFFFFFF},
        {false, true, 1, 0xFFFFFFFF},
        {true, false, 1, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        unit.SetConnectionState(c.connected ? TAbstractQelUnit::csConnected : TAbstractQelUnit::csUnreachable);
        unit.SetSerialNumber(c.serial ? "F01234" : "");
        SetConnectionActive(c.active);
        for (const TNodeMark& mark : unit.NodeMarks())
            EXPECT_EQ(mark.Ground, c.ground) << c.connected << c.serial << int(c.active);
    }

    // The tree's painter lays the ground behind each text.
    unit.SetConnectionState(TAbstractQelUnit::csConnected);
    unit.SetSerialNumber("F01234");
    SetConnectionActive(1);
    const QImage canvas = PaintedMarks();
    int green = 0;
    // Row 66 lies just below the first text's top at 65. Glyphs cover part of the ground and its
    // width depends on the font, so the test asks for more than 10 green pixels and not for an
    // exact number.
    for (int x = 0; x < canvas.width(); ++x)
        green += (canvas.pixel(x, 66) & 0xFFFFFF) == 0x8FFF8F;
    EXPECT_GT(green, 10);
}

// A text wider than the node is fitted inside it (smaller, then shortened
// in the middle) instead of running off both edges.
TEST_F(CassedoTallisarNodeMarks, ALongTextStaysInsideTheNode)
{
    unit.SetConnectionState(TAbstractQelUnit::csConnected);
    unit.SetSerialNumber("EMULATED-SERIAL-NUMBER-0123456789");
    unit.SetShortDescription("Emulated unit with a description far wider than its node");
    const QImage canvas = PaintedMarks();
    int drawn = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x)
            drawn += (canvas.pixel(x, y) & 0xFFFFFF) != 0;
        // The outermost columns must stay black, which holds for the ground behind the texts as
        // well as for the glyphs.
        for (int x : {0, canvas.width() - 1})
            EXPECT_EQ(canvas.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    }
    // Without this the test would also pass if nothing had been painted.
    EXPECT_GT(drawn, 100);
}

} // namespace

// ---- What the unit tells its tile -------------------------------------------------------

namespace {

// An empty view: what matters is that one is attached, which the unit takes as its window being
// shown.
struct TShowingView : ICassedoTallisar_View { };

// Wires a unit to a recording tile and feeds it messages, to see what it passes on. The view is
// left unattached, so a test that needs the window shown attaches it itself.
class CodecTileFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.Open("10.1.1.1");
        unit.Tile = &tile;
    }
    // The tile and the view are declared after the unit and so are destroyed before it. Both are
    // taken off the unit here, so that it holds no pointer to either while it is being destroyed.
    void TearDown() override
    {
        unit.Tile = nullptr;
        unit.DetachView(&view);
    }
    // Ten status records of 20 bytes, record k byte i = 16 k + i.
    static QByteArray StatusPayload()
    {
        // Values run from 0 to 16 x 9 + 19 = 163, so none overflows a byte, and a record read from
        // the wrong offset shows different values.
        QByteArray p;
        for (int k = 0; k < 10; ++k)
            for (int i = 0; i < 20; ++i)
                p.append(char(16 * k + i));
        return p;
    }
    ScopedUnitSinks sinks;
    TCapturing<TCassedoTallisar> unit {nullptr, utPellaro};
    TRecordingTile tile;
    TShowingView view;
};

TEST_F(CodecTileFeed, StatusRecordsReachTheTileOnlyWhileTheWindowShowsTheUnit)
{
    Deliver(unit, Frame(2, StatusPayload()));
    EXPECT_TRUE(tile.Records.isEmpty()); // a tile without the window
    unit.AttachView(&view);
    Deliver(unit, Frame(2, StatusPayload()));
    ASSERT_EQ(tile.Records.size(), 10);
    // Record 9 starts at 16 x 9 = 0x90, so the records are taken 20 bytes apart. Steps of 12 would
    // start it at byte 108, which holds 0x58.
    EXPECT_EQ(tile.Records[9], QByteArray::fromHex("909192939495969798999a9b")); // as received
    EXPECT_EQ(tile.Records[1].at(5), char(0x15));
}

// No view is attached here: unlike the status records, the connection state reaches the tile
// without the window.
TEST_F(CodecTileFeed, TheConnectionStateLightsTheTilesConnectionLed)
{
    Deliver(unit, Frame(42, QByteArray(1, '\x01')));
    EXPECT_EQ(tile.Active, 1);
    Deliver(unit, Frame(42, QByteArray(1, '\x00')));
    EXPECT_EQ(tile.Active, 0);
}

TEST_F(CodecTileFeed, AnMcuRecordGivesTheTileItsRevisionAndItsLeds)
{
    QByteArray record(CassedoTallisarRecords::McuConfigurationBytes, '\0');
    // Four bytes replace four, so the record keeps the full length it was created with.
    record.replace(2, 4, "4.31");
    // The record goes to the decoder directly as slot 9, with no frame and no view; the tile must
    // still get both the revision text and the sign that a record is held.
    ASSERT_TRUE(unit.Decoder().ProcessMcuRecord(9, record));
    EXPECT_TRUE(tile.McuHeld);
    EXPECT_EQ(tile.Revision, "4.31");
}

} // namespace
