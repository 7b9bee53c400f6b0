// The shared status controls and the toggle button: the toggle button's
// event sequences, the pictures and colours each control paints (rendered
// and sampled), the SIP lamp's blinking and the tally LED's flash and pulse
// on its owner's ticks; the multi-row tab control's rows.
#include "Layout_Check.h"
#include "Test_Environment.h"
#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Toggle_Button.h"
#include "util/Console.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

const QColor Background(255, 0, 255);

// A parent with a solid background, so what a control leaves unpainted shows.
class Canvas {
public:
    Canvas()
    {
        parent.resize(200, 120);
        parent.setAutoFillBackground(true);
        QPalette p = parent.palette();
        p.setColor(QPalette::Window, Background);
        parent.setPalette(p);
        parent.show();
    }
    // The parent's pixels under the control.
    QImage Under(QWidget& control)
    {
        control.show(); // made after the parent was shown
        return parent.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(control.geometry());
    }
    QWidget parent;
};

QImage OverBackground(const QImage& picture, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Background);
    QPainter p(&out);
    if (!picture.isNull())
        p.drawImage(0, 0, picture);
    return out;
}

QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

void Mouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
        : type == QEvent::MouseMove                                  ? Qt::MouseButtons(Qt::LeftButton)
                                                                     : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
        held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// ---- Toggle button ----------------------------------------------------------------------------

class ToggleButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.resize(61, 61);
        QObject::connect(&button, &TToggleButton::Activate, [this](bool d) { events.push_back(d ? "A1" : "A0"); });
        QObject::connect(&button, &TToggleButton::Click, [this] { events.push_back("C"); });
        QObject::connect(&button, &TToggleButton::DblClick, [this] { events.push_back("D"); });
    }
    // Steps: p = press inside, P = right press, r = release inside, R = right
    // release, o = move outside, O = release outside, i = move inside,
    // d = double click inside.
    void Run(const std::string& steps)
    {
        const QPoint in(30, 30), out(90, 30);
        for (char s : steps) {
            switch (s) {
            case 'p': Mouse(button, QEvent::MouseButtonPress, in); break;
            case 'P': Mouse(button, QEvent::MouseButtonPress, in, Qt::RightButton); break;
            case 'r': Mouse(button, QEvent::MouseButtonRelease, in); break;
            case 'R': Mouse(button, QEvent::MouseButtonRelease, in, Qt::RightButton); break;
            case 'o': Mouse(button, QEvent::MouseMove, out); break;
            case 'i': Mouse(button, QEvent::MouseMove, in); break;
            case 'O': Mouse(button, QEvent::MouseButtonRelease, out); break;
            case 'd': Mouse(button, QEvent::MouseButtonDblClick, in); break;
            }
        }
    }
    QImage Render() { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    TToggleButton button;
    std::vector<std::string> events;
};

TEST_F(ToggleButtonTest, MouseSequencesReportTheirEventsAndLeaveTheDownState)
{
    using V = std::vector<std::string>;
    struct Row {
        TToggleButtonMode Mode;
        bool DownBefore;
        bool Enabled;
        const char* Steps;
        V Events;
        bool DownAfter;
    };
    const Row rows[] = {
        { tbmNormal, false, true, "pr", V { "A1", "C", "A0" }, false },
        { tbmNormal, false, true, "poO", V { "A1", "A0" }, false },
        { tbmNormal, false, true, "poir", V { "A1", "C", "A0" }, false },
        { tbmNormal, false, true, "PR", V {}, false },
        { tbmNormal, false, false, "pr", V {}, false },
        { tbmToggle, false, true, "pr", V { "A1" }, true },
        { tbmToggle, true, true, "pr", V { "A0" }, false },
        { tbmToggle, false, true, "poO", V {}, false },
        { tbmToggle, true, true, "pO", V {}, true },
        { tbmToggle, false, true, "PR", V {}, false },
        // A double click is a second press; only a down button reports it.
        { tbmNormal, false, true, "prdr", V { "A1", "C", "A0", "A1", "C", "A0" }, false },
        { tbmToggle, false, true, "prdr", V { "A1", "D", "A0" }, false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.Mode << " down " << r.DownBefore << " steps " << r.Steps);
        button.setEnabled(true);
        button.SetMode(r.Mode);
        button.SetDown(r.DownBefore);
        button.setEnabled(r.Enabled);
        events.clear();
        Run(r.Steps);
        EXPECT_EQ(events, r.Events);
        EXPECT_EQ(button.Down(), r.DownAfter);
        if (r.Enabled) {
            EXPECT_EQ(button.State() == TToggleButton::bsUp, !r.DownAfter);
        }
    }
}

TEST_F(ToggleButtonTest, SetDownIsSilentAndLeavingToggleModeReleasesOnce)
{
    button.SetMode(tbmToggle);
    button.SetDown(true);
    button.SetDown(false);
    button.SetDown(true);
    EXPECT_TRUE(events.empty());
    button.SetMode(tbmNormal);
    button.SetMode(tbmNormal);
    EXPECT_EQ(events, std::vector<std::string> { "A0" });
    EXPECT_FALSE(button.Down());
    // An up button changes mode silently.
    button.SetMode(tbmToggle);
    button.SetMode(tbmNormal);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ToggleButtonTest, GlyphCountAndMarginLimits)
{
    button.SetNumGlyphs(7);
    EXPECT_EQ(button.NumGlyphs(), 4);
    button.SetNumGlyphs(0);
    EXPECT_EQ(button.NumGlyphs(), 1);
    button.SetMargin(-2);
    EXPECT_EQ(button.Margin(), -1);
    button.SetMargin(5);
    EXPECT_EQ(button.Margin(), 5);
}

TEST_F(ToggleButtonTest, GlyphStripGivesEachStateItsImageOrTheFirst)
{
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    QImage strip(4 * 8, 8, QImage::Format_RGB32);
    strip.fill(Qt::white); // the bottom-left pixel: transparent
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 6; ++y)
            for (int x = 1; x < 7; ++x)
                strip.setPixel(i * 8 + x, y, colours[i].rgb());
    button.SetGlyph(QPixmap::fromImage(strip));
    auto centre = [&](TToggleButton::TButtonState s) { return QColor(button.GlyphFor(s).toImage().pixel(3, 3)); };
    auto corner = [&](TToggleButton::TButtonState s) { return button.GlyphFor(s).toImage().pixel(0, 7); };
    button.SetNumGlyphs(4);
    EXPECT_EQ(centre(TToggleButton::bsUp), QColor(Qt::red));
    EXPECT_EQ(centre(TToggleButton::bsDisabled), QColor(Qt::green));
    EXPECT_EQ(centre(TToggleButton::bsDown), QColor(Qt::blue));
    EXPECT_EQ(centre(TToggleButton::bsExclusive), QColor(Qt::yellow));
    EXPECT_EQ(qAlpha(corner(TToggleButton::bsUp)), 0);
    button.SetNumGlyphs(2);
    EXPECT_EQ(centre(TToggleButton::bsDown), QColor(Qt::red));
    EXPECT_EQ(centre(TToggleButton::bsExclusive), QColor(Qt::red));
    // Without its own image the disabled glyph is generated, not image 1.
    button.SetNumGlyphs(1);
    EXPECT_NE(centre(TToggleButton::bsDisabled), QColor(Qt::red));
}

TEST_F(ToggleButtonTest, ColouredFaceAndBevelFollowUpAndDown)
{
    const QColor up(64, 89, 168), down(92, 142, 210);
    button.SetButtonColorUp(up);
    button.SetButtonColorDown(down);
    button.SetColorsEnabled(true);
    button.SetMode(tbmToggle);
    struct Row {
        bool Down;
        QColor Face, OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
    };
    const Row rows[] = {
        { false, up, QColor(128, 153, 232), Qt::black, up, QColor(0, 25, 104) },
        { true, down, Qt::black, QColor(156, 206, 255), QColor(28, 78, 146), down },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Down);
        button.SetDown(r.Down);
        const QImage image = Render();
        EXPECT_EQ(Pixel(image, 30, 30), r.Face);
        EXPECT_EQ(Pixel(image, 0, 0), r.OuterTopLeft);
        EXPECT_EQ(Pixel(image, 60, 60), r.OuterBottomRight);
        EXPECT_EQ(Pixel(image, 1, 1), r.InnerTopLeft);
        EXPECT_EQ(Pixel(image, 59, 59), r.InnerBottomRight);
    }
}

TEST_F(ToggleButtonTest, DownFaceWithoutColoursIsCheckered)
{
    button.SetMode(tbmToggle);
    const QImage upImage = Render();
    EXPECT_EQ(Pixel(upImage, 20, 20), Pixel(upImage, 21, 20));
    button.SetDown(true);
    const QImage downImage = Render();
    EXPECT_NE(Pixel(downImage, 20, 20), Pixel(downImage, 21, 20));
}

// ---- Lamps ------------------------------------------------------------------------------------------

TEST(StatusIndicator, EachStatusPaintsItsPictureOverTheParent)
{
    struct Row {
        TStatusIndication Status;
        const char* Picture; // empty: nothing drawn
        int Red, Green, Blue; // sign of the picture's main colour channels: which one dominates
    };
    const Row rows[] = {
        { siGreen, "green", 0, 1, 0 },
        { siRed, "red", 1, 0, 0 },
        { siGray, "gray", 1, 1, 1 },
        { siOrange, "orange", 1, 1, 0 },
        { siRedTick, "redtick", 1, 0, 0 },
        { siNone, "", 0, 0, 0 },
    };
    Canvas canvas;
    TStatusIndicator lamp(&canvas.parent);
    lamp.move(10, 10);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Picture);
        lamp.SetStatus(r.Status);
        EXPECT_EQ(canvas.Under(lamp), OverBackground(StatusPicture(r.Picture), QSize(24, 24)));
        if (!*r.Picture)
            continue;
        // The opaque pixels of the picture show its colour.
        const QImage& picture = StatusPicture(r.Picture);
        QColor strongest(0, 0, 0, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    strongest = QColor(picture.pixel(x, y));
        ASSERT_TRUE(strongest.isValid());
        EXPECT_EQ(strongest.red() > 100, r.Red == 1) << strongest.name().toStdString();
        EXPECT_EQ(strongest.green() > 100, r.Green == 1) << strongest.name().toStdString();
        EXPECT_EQ(strongest.blue() > 100, r.Blue == 1) << strongest.name().toStdString();
    }
}

TEST(StatusIndicator, BothLampsKeepTheirSizeAndTakeTheirPlace)
{
    TStatusIndicator lamp;
    TSipStatusIndicator sip;
    for (QWidget* w : { static_cast<QWidget*>(&lamp), static_cast<QWidget*>(&sip) }) {
        w->setGeometry(5, 6, 40, 50);
        EXPECT_EQ(w->geometry(), QRect(5, 6, 24, 24));
    }
}

TEST(SipStatusIndicator, BlinkingStatesAlternateTheirPicturesOnEachTick)
{
    struct Row {
        TSipStatusIndication Status;
        const char* Phase0;
        const char* Phase1;
        bool Blinks;
    };
    const Row rows[] = {
        { ssiDisconnected, "sip_gray", "sip_gray", false },
        { ssiRinging, "sip_gray", "sip_green", true },
        { ssiTrying, "sip_gray", "sip_blue", true },
        { ssiConnected, "sip_green", "sip_green", false },
        { ssiBusy, "sip_gray", "", true },
        { ssiError, "sip_red", "sip_red", false },
    };
    Canvas canvas;
    TSipStatusIndicator lamp(&canvas.parent);
    lamp.move(30, 10);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Phase1);
        lamp.SetSipStatus(ssiError);
        lamp.SetSipStatus(r.Status);
        EXPECT_EQ(lamp.Blinking(), r.Blinks);
        EXPECT_EQ(canvas.Under(lamp), OverBackground(StatusPicture(r.Phase0), QSize(24, 24)));
        lamp.BlinkTick();
        EXPECT_EQ(canvas.Under(lamp), OverBackground(StatusPicture(r.Phase1), QSize(24, 24)));
        lamp.BlinkTick();
        EXPECT_EQ(canvas.Under(lamp), OverBackground(StatusPicture(r.Phase0), QSize(24, 24)));
    }
    // The SIP pictures differ from each other.
    EXPECT_NE(StatusPicture("sip_gray"), StatusPicture("sip_green"));
    EXPECT_NE(StatusPicture("sip_green"), StatusPicture("sip_blue"));
    EXPECT_NE(StatusPicture("sip_blue"), StatusPicture("sip_red"));
}

TEST(SipStatusIndicator, TheSameStatusAgainKeepsThePhaseAndAnotherResetsIt)
{
    TSipStatusIndicator lamp;
    lamp.SetSipStatus(ssiRinging);
    lamp.BlinkTick();
    lamp.SetSipStatus(ssiRinging);
    EXPECT_EQ(lamp.BlinkPhase(), 1);
    EXPECT_TRUE(lamp.Blinking());
    lamp.SetSipStatus(ssiTrying);
    EXPECT_EQ(lamp.BlinkPhase(), 0);
    EXPECT_TRUE(lamp.Blinking());
    lamp.SetSipStatus(ssiConnected);
    EXPECT_FALSE(lamp.Blinking());
}

// ---- Tally LED ------------------------------------------------------------------------------------

TEST(KWLed, FlashAndPulseFollowTheOwnersTicks)
{
    struct Row {
        const char* Name;
        TTallyState State;
        int On, Off;
        std::string Lit;      // after the request, then after each tick: 1 lit, 0 dark
        std::string Changes;  // per tick: 1 when OnFlashChange fired
        TTallyState Final;
    };
    const Row rows[] = {
        { "flash 2/3", tsFlash, 2, 3, "1100011000", "010010100", tsFlash },
        { "flash without dark phase", tsFlash, 2, 0, "110000", "01000", tsFlash },
        { "pulse", tsPulse, 3, 5, "111000", "00100", tsOff },
        { "on", tsOn, 2, 2, "1111", "000", tsOn },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TKWLed led;
        led.SetFlashOnDur(r.On);
        led.SetFlashOffDur(r.Off);
        std::string changes;
        bool fired = false;
        QObject::connect(&led, &TKWLed::OnFlashChange, [&](TKWLed* sender) {
            EXPECT_EQ(sender, &led);
            fired = true;
        });
        led.SetTallyState(r.State);
        std::string lit(1, led.Lit() ? '1' : '0');
        for (size_t i = 1; i < r.Lit.size(); ++i) {
            fired = false;
            led.FlashTick();
            lit += led.Lit() ? '1' : '0';
            changes += fired ? '1' : '0';
        }
        EXPECT_EQ(lit, r.Lit);
        EXPECT_EQ(changes, r.Changes);
        EXPECT_EQ(led.TallyState(), r.Final);
    }
}

TEST(KWLed, ARepeatedPulseLastsFromTheRepeat)
{
    TKWLed led;
    led.SetFlashOnDur(3);
    led.SetTallyState(tsPulse);
    led.FlashTick();
    led.FlashTick();
    led.SetTallyState(tsPulse); // three more ticks from here
    led.FlashTick();
    led.FlashTick();
    EXPECT_TRUE(led.Lit());
    led.FlashTick();
    EXPECT_FALSE(led.Lit());
    EXPECT_EQ(led.TallyState(), tsOff);
    // A pulse asked for in another state starts lit.
    led.SetTallyState(tsOn);
    led.SetTallyState(tsPulse);
    EXPECT_TRUE(led.Lit());
}

TEST(KWLed, ChangingTheDurationRestartsARunningCountdown)
{
    TKWLed led;
    led.SetFlashOnDur(5);
    led.SetTallyState(tsFlash);
    led.FlashTick();
    led.SetFlashOnDur(2); // the lit phase now ends two ticks from here
    led.FlashTick();
    EXPECT_TRUE(led.Lit());
    led.FlashTick();
    EXPECT_FALSE(led.Lit());
}

TEST(KWLed, PaintsTheLitOrDarkColourInsideAGreyRing)
{
    Canvas canvas;
    TKWLed led(&canvas.parent);
    led.move(40, 40);
    led.SetDiameter(20);
    EXPECT_EQ(led.size(), QSize(20, 20));
    led.SetLedColor(QColor(0, 255, 0));
    led.SetLedOffColor(QColor(0, 64, 0));
    led.SetTallyState(tsOn);
    QImage image = canvas.Under(led);
    EXPECT_EQ(Pixel(image, 10, 10), QColor(0, 255, 0));
    EXPECT_EQ(Pixel(image, 10, 1), QColor(128, 128, 128));
    EXPECT_EQ(Pixel(image, 0, 0), Background);
    led.SetTallyState(tsOff);
    image = canvas.Under(led);
    EXPECT_EQ(Pixel(image, 10, 10), QColor(0, 64, 0));
    // The glint: d = 5, x = y = 5, a white line from (5, 6) to (6, 4).
    EXPECT_EQ(Pixel(image, 5, 6), QColor(Qt::white));
}

// ---- Level bar --------------------------------------------------------------------------------------

TEST(LevelBar, SegmentsRiseFromTheBottomWithTheTopPositionsRed)
{
    Canvas canvas;
    TLevelBar bar(&canvas.parent);
    bar.move(100, 10);
    EXPECT_EQ(bar.size(), QSize(10, 100));
    const QColor green(0, 128, 0), red(255, 0, 0);
    // 16 levels, margin 1: segments of 5 pixels, 6 apart, from y = 95 up.
    bar.SetLevel(14);
    QImage image = canvas.Under(bar);
    EXPECT_EQ(Pixel(image, 5, 99), green);
    EXPECT_EQ(Pixel(image, 5, 95), green);
    EXPECT_EQ(Pixel(image, 5, 94), Background); // the margin
    EXPECT_EQ(Pixel(image, 5, 100 - 12 * 6 - 1), green); // segment 13
    EXPECT_EQ(Pixel(image, 0, 100 - 13 * 6 - 1), red);   // segment 14
    EXPECT_EQ(Pixel(image, 9, 100 - 13 * 6 - 5), red);
    EXPECT_EQ(Pixel(image, 5, 100 - 14 * 6 - 1), Background);

    bar.SetLevel(17);
    EXPECT_EQ(bar.Level(), 14);
    bar.SetRedLevels(20);
    EXPECT_EQ(bar.RedLevels(), 3);
    bar.SetLevel(0);
    EXPECT_EQ(canvas.Under(bar), OverBackground(QImage(), QSize(10, 100)));
    // A level count of 0 is guarded: nothing is painted.
    bar.SetLevel(5);
    bar.SetTotalLevels(0);
    EXPECT_EQ(canvas.Under(bar), OverBackground(QImage(), QSize(10, 100)));
}

// ---- Buffer level gauge --------------------------------------------------------------------------------

TEST(BufferLevelIndicator, CurrentTextAndMarker)
{
    struct Row {
        int Level, Threshold, Latency;
        const char* Text;
        int Marker; // of a 154-pixel bar
    };
    const Row rows[] = {
        { 50, 0, 40, "0ms", 0 },
        { 100, 200, 40, "40ms", 77 },
        { 3, 4, 10, "15ms", 116 },
        { 1, 3, 1, "1ms", 51 },
        { 400, 200, 40, "160ms", 308 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Text);
        EXPECT_EQ(TBufferLevelIndicator::CurrentText(r.Level, r.Threshold, r.Latency), QString::fromLatin1(r.Text));
        EXPECT_EQ(TBufferLevelIndicator::MarkerOffset(r.Level, r.Threshold, 154), r.Marker);
    }
}

TEST(BufferLevelIndicator, RampIsRedAtBothEndsAndGreenInTheMiddleWithTheArrowAbove)
{
    Canvas canvas;
    TBufferLevelIndicator gauge(&canvas.parent);
    gauge.move(20, 40);
    EXPECT_EQ(gauge.size(), QSize(160, 38));
    const int barTop = QFontMetrics(gauge.GaugeFont()).height() + 7;
    const int row = barTop + 1;
    auto image = [&] { return canvas.Under(gauge); };
    QImage i = image();
    EXPECT_EQ(Pixel(i, 3, row), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(i, 156, row), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(i, 80, row), QColor(0, 255, 0));
    EXPECT_EQ(Pixel(i, 2, row), Background);
    // No threshold: the arrow sits at the bar's left end.
    EXPECT_EQ(Pixel(i, 3, barTop - 7), QColor(Qt::black));
    gauge.SetLatency(40);
    gauge.SetBufferThreshold(200);
    gauge.SetBufferLevel(100); // half the threshold: 100 %
    i = image();
    EXPECT_EQ(Pixel(i, 80, barTop - 7), QColor(Qt::black));
    EXPECT_NE(Pixel(i, 3, barTop - 7), QColor(Qt::black));
}

TEST(BufferLevelIndicator, AClickInsideAListRowSelectsThatRow)
{
    QTreeWidget list;
    list.resize(300, 200);
    list.show();
    for (int i = 0; i < 3; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList { QString::number(i) }));
    list.setCurrentItem(list.topLevelItem(0));
    auto* gauge = new TBufferLevelIndicator;
    list.setItemWidget(list.topLevelItem(2), 0, gauge);
    const QPoint rowCentre = list.visualItemRect(list.topLevelItem(2)).center();
    auto click = [&] {
        const QPointF global = list.viewport()->mapToGlobal(QPointF(rowCentre));
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(gauge, &e);
    };
    click();
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0)); // not embedded
    gauge->SetEmbeddedMode(true);
    click();
    EXPECT_EQ(list.currentItem(), list.topLevelItem(2));
}

// Tabs of a multi-row control: each row's tabs, then whether each visible
// tab lies whole inside the bar and the tabs follow in reading order.
struct TTabRowsSeen {
    QList<QStringList> Rows;
    bool AllInside = true;
    bool InOrder = true;
};

TTabRowsSeen RowsOf(const TPageControl& pages)
{
    TTabRowsSeen out;
    const TPageTabBar* bar = pages.PageBar();
    QRect previous;
    for (int i = 0; i < pages.count(); ++i) {
        const QRect r = bar->TabRect(i);
        if (!pages.isTabVisible(i)) {
            EXPECT_TRUE(r.isEmpty()) << i;
            continue;
        }
        out.AllInside = out.AllInside && bar->rect().contains(r);
        if (previous.isNull() || r.top() != previous.top())
            out.Rows.append(QStringList());
        else
            out.InOrder = out.InOrder && r.left() >= previous.right();
        if (!previous.isNull())
            out.InOrder = out.InOrder && r.top() >= previous.top();
        out.Rows.last().append(pages.tabText(i));
        previous = r;
    }
    return out;
}

TEST(WrappedPageControl, TabsWrapOntoRowsInTheirOrderAndStayInsideTheBar)
{
    const QStringList captions {"Status", "Network Configuration", "Operational Parameters", "Bridge Configuration",
        "Stream Table", "SAP Sessions", "PM (General)", "PM (Streams/SIP)", "Firmware Update"};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new TPageControl(&window, TTabRows::Wrap);
    layout->addWidget(pages);
    for (const QString& caption : captions)
        pages->addTab(new QWidget, caption);
    const struct {
        int Width;
        bool OneRow;
    } cases[] = {{2400, true}, {600, false}, {300, false}};
    for (const auto& c : cases) {
        window.resize(c.Width, 300);
        window.show();
        QApplication::processEvents();
        const TTabRowsSeen rows = RowsOf(*pages);
        QStringList all;
        for (const QStringList& row : rows.Rows)
            all += row;
        EXPECT_EQ(all, captions) << c.Width;
        EXPECT_EQ(rows.Rows.size() == 1, c.OneRow) << c.Width;
        EXPECT_EQ(pages->PageBar()->RowCount(), rows.Rows.size()) << c.Width;
        EXPECT_TRUE(rows.AllInside) << c.Width;
        EXPECT_TRUE(rows.InOrder) << c.Width;
        // The page lies below the last row of tabs.
        EXPECT_GE(pages->currentWidget()->mapTo(pages, QPoint(0, 0)).y(), pages->PageBar()->geometry().bottom())
            << c.Width;
    }
}

TEST(WrappedPageControl, HiddenTabsTakeNoPlaceAndAClickOnAnyRowSelectsItsTab)
{
    TPageControl pages(nullptr, TTabRows::Wrap);
    for (int i = 0; i < 12; ++i)
        pages.addTab(new QWidget, QStringLiteral("Page number %1").arg(i));
    pages.resize(400, 300);
    pages.show();
    QApplication::processEvents();
    TPageTabBar* bar = pages.PageBar();
    ASSERT_GT(bar->RowCount(), 2);
    const int rowsBefore = bar->RowCount();
    for (int i = 1; i < 12; i += 2)
        pages.setTabVisible(i, false);
    QApplication::processEvents();
    EXPECT_LT(bar->RowCount(), rowsBefore);
    EXPECT_TRUE(RowsOf(pages).AllInside);
    for (int index : {10, 0, 6}) {
        const QPoint centre = bar->TabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), bar->mapToGlobal(QPointF(centre)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        EXPECT_EQ(pages.currentIndex(), index);
        EXPECT_EQ(bar->TabAtPoint(centre), index);
    }
}

// Assistive tools and automated drivers read each tab where it is drawn:
// the rectangle they get holds the tab's own centre on every row, a point
// there names that tab, and pressing it selects it.
TEST(WrappedPageControl, TheAccessibleTabsLieWhereTheTabsAreDrawn)
{
    TPageControl pages(nullptr, TTabRows::Wrap);
    for (int i = 0; i < 12; ++i)
        pages.addTab(new QWidget, QStringLiteral("Page &number %1").arg(i));
    pages.resize(400, 300);
    pages.show();
    QApplication::processEvents();
    TPageTabBar* bar = pages.PageBar();
    ASSERT_GT(bar->RowCount(), 2);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    // The tabs, then the two scroll arrows (hidden on a wrapped bar).
    ASSERT_EQ(list->childCount(), 12 + 2);
    for (int index : {11, 0, 7, 4}) {
        QAccessibleInterface* tab = list->child(index);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(list->indexOfChild(tab), index);
        EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Page number %1").arg(index));
        const QRect drawn(bar->mapToGlobal(bar->TabRect(index).topLeft()), bar->TabRect(index).size());
        EXPECT_EQ(tab->rect(), drawn) << index;
        EXPECT_EQ(list->childAt(drawn.center().x(), drawn.center().y()), tab) << index;
        QAccessibleActionInterface* actions = tab->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pages.currentIndex(), index);
        EXPECT_TRUE(tab->state().selected);
    }
}

} // namespace

// A one-row strip narrower than its tabs, with tabs hidden at its end, in
// its middle or both (the stock tab bar lost its way when the last tabs
// were hidden: the chosen tab ended right-most, the later ones out of
// reach with both arrows dead). Whatever tab is chosen, it is on the strip
// and every other one is there or brought there by an arrow.
TEST(ScrollingPageControl, ChoosingAnyTabLeavesEveryOtherOnTheStripOrInReachOfAWorkingArrow)
{
    const QStringList captions {"Status", "Clock Options", "Framing Options", "Line Options", "Diagnostics",
        "Time Slot Allocation", "Card Options", "Back-up Options", "TS16 Options", "Alternate Timeslot Allocation",
        "Panic Dial"};
    const QList<QList<int>> hiddenCases {{}, {9, 10}, {10}, {2, 5}, {0, 1, 10}};
    for (const QList<int>& hidden : hiddenCases) {
        TPageControl pages;
        for (const QString& caption : captions)
            pages.addTab(new QWidget, caption);
        pages.resize(500, 200);
        pages.show();
        QApplication::processEvents();
        for (int i : hidden)
            pages.setTabVisible(i, false);
        QApplication::processEvents();
        TPageTabBar* bar = pages.PageBar();
        EXPECT_EQ(bar->RowCount(), 1);
        EXPECT_TRUE(bar->ScrollArrow(true)->isVisible());
        for (int i = 0; i < pages.count(); ++i) {
            if (!pages.isTabVisible(i))
                continue;
            bar->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_TRUE(bar->StripRect().contains(bar->TabRect(i))) << i;
            const QStringList unreachable = UnreachableTabs(&pages);
            EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join('\n').toStdString();
        }
        // A click on a tab brought in by the arrows chooses it.
        int last = pages.count() - 1;
        while (!pages.isTabVisible(last))
            --last;
        bar->setCurrentIndex(0);
        while (bar->ScrollArrow(true)->isEnabled())
            bar->ScrollArrow(true)->click();
        const QPoint centre = bar->TabRect(last).center();
        ASSERT_TRUE(bar->StripRect().contains(centre));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), bar->mapToGlobal(QPointF(centre)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        EXPECT_EQ(pages.currentIndex(), last);
        EXPECT_FALSE(bar->ScrollArrow(true)->isEnabled());
        EXPECT_TRUE(bar->ScrollArrow(false)->isEnabled());
        // Wide enough for every tab: no arrows, nothing scrolled.
        pages.resize(2400, 200);
        QApplication::processEvents();
        EXPECT_FALSE(bar->ScrollArrow(true)->isVisible());
        EXPECT_EQ(bar->TabRect(pages.isTabVisible(0) ? 0 : 2).left(), 0);
    }
}

namespace {

const QStringList StripCaptions {"Status", "Clock Options", "Framing Options", "Line Options", "Diagnostics",
    "Time Slot Allocation", "Card Options", "Back-up Options", "TS16 Options", "Alternate Timeslot Allocation",
    "Panic Dial"};

// A shown one-row control narrower than its tabs.
void FillStrip(TPageControl& pages, const QStringList& captions = StripCaptions, int width = 500)
{
    for (const QString& caption : captions)
        pages.addTab(new QWidget, caption);
    pages.resize(width, 200);
    pages.show();
    QApplication::processEvents();
}

// Where the strip stands: the first tab's left edge on the bar.
int StripStart(const TPageTabBar* bar)
{
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i))
            return bar->TabRect(i).left();
    return 0;
}

} // namespace

// A polled page sets its captions over and over, and each time the bar lays
// its tabs out again: the strip an arrow scrolled stays where the arrow
// left it (kept within the strip when the tabs change) until a tab is
// chosen, which brings that tab into sight.
TEST(ScrollingPageControl, AnArrowsScrollHoldsThroughRelayoutsUntilAnotherTabIsChosen)
{
    const int last = int(StripCaptions.size()) - 1;
    for (const int chosen : {0, last}) {
        TPageControl pages;
        FillStrip(pages);
        TPageTabBar* bar = pages.PageBar();
        pages.setCurrentIndex(chosen);
        QApplication::processEvents();
        QToolButton* arrow = bar->ScrollArrow(chosen == 0);
        ASSERT_TRUE(arrow->isEnabled()) << chosen;
        const int start = StripStart(bar);
        arrow->click();
        arrow->click();
        const int scrolled = StripStart(bar);
        EXPECT_NE(scrolled, start) << chosen;
        // What the polled panels do between the operator's clicks.
        for (int round = 0; round < 3; ++round) {
            pages.setTabText(3, round % 2 ? QStringLiteral("Line Options") : QStringLiteral("Line Options "));
            pages.setTabText(chosen, pages.tabText(chosen));
            pages.resize(pages.width() + (round % 2 ? -1 : 1), 200);
            bar->repaint();
            QApplication::processEvents();
            EXPECT_NEAR(StripStart(bar), scrolled, 8) << chosen << " round " << round;
        }
        pages.resize(500, 200);
        QApplication::processEvents();
        EXPECT_EQ(StripStart(bar), scrolled) << chosen;
        // Hiding tabs keeps the offset within the strip.
        for (int i = 1; i < last; ++i)
            pages.setTabVisible(i, false);
        QApplication::processEvents();
        EXPECT_TRUE(bar->StripRect().contains(bar->TabRect(chosen))) << chosen;
        for (int i = 1; i < last; ++i)
            pages.setTabVisible(i, true);
        QApplication::processEvents();
        // Choosing another tab brings it into sight.
        const int other = chosen == 0 ? 7 : 2;
        pages.setCurrentIndex(chosen);
        arrow->click();
        pages.setCurrentIndex(other);
        QApplication::processEvents();
        EXPECT_TRUE(bar->StripRect().contains(bar->TabRect(other))) << chosen;
    }
}

// A caption longer than the control is wide: its start shows when it is
// chosen, whichever side the strip came from, and after a relayout.
TEST(ScrollingPageControl, AChosenTabWiderThanTheStripShowsItsCaptionsStart)
{
    const QString wide = QStringLiteral("Alternate Timeslot Allocation For Back-up Lines"); // 47 characters
    TPageControl pages;
    FillStrip(pages, {"Status", "Clock Options", wide, "Framing Options", "Line Options"}, 320);
    TPageTabBar* bar = pages.PageBar();
    ASSERT_GT(bar->TabRect(2).width(), bar->StripRect().width());
    for (const int from : {0, 4}) {
        pages.setCurrentIndex(from);
        pages.setCurrentIndex(2);
        QApplication::processEvents();
        EXPECT_EQ(bar->TabRect(2).left(), 0) << from;
        pages.setTabText(2, wide);
        QApplication::processEvents();
        EXPECT_EQ(bar->TabRect(2).left(), 0) << from;
    }
    // The right arrow from the tab before it shows its start first.
    pages.setCurrentIndex(1);
    QApplication::processEvents();
    while (bar->TabRect(2).left() > 0 && bar->ScrollArrow(true)->isEnabled())
        bar->ScrollArrow(true)->click();
    EXPECT_EQ(bar->TabRect(2).left(), 0);
}

// Keys and the wheel on the bar, and the paging keys anywhere in the
// control, step only onto visible, enabled tabs (Qt 6.4's own bar stepped
// onto hidden ones and showed their pages with no tab marked); Ctrl+Tab and
// its kin go round, the arrows and the wheel stop at the ends.
TEST(ScrollingPageControl, KeysAndTheWheelStepOnlyOntoVisibleEnabledTabs)
{
    struct TInput {
        const char* Name;
        std::function<void(TPageControl&)> Press;
        int Step;   // +1 on, -1 back; 0: to an end
        bool Wrap;  // round from one end to the other
        bool Last;  // for Step 0: the last tab
    };
    const auto onBar = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [key, mods](TPageControl& pages) { PressKey(pages.PageBar(), key, mods); };
    };
    const auto onPage = [](int key, Qt::KeyboardModifiers mods) {
        return [key, mods](TPageControl& pages) { PressKey(pages.currentWidget(), key, mods); };
    };
    const TInput inputs[] = {
        {"Right", onBar(Qt::Key_Right), 1, false, false},
        {"Left", onBar(Qt::Key_Left), -1, false, false},
        {"Home", onBar(Qt::Key_Home), 0, false, false},
        {"End", onBar(Qt::Key_End), 0, false, true},
        {"Ctrl+Tab", onBar(Qt::Key_Tab, Qt::ControlModifier), 1, true, false},
        {"Ctrl+Shift+Tab", onBar(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), -1, true, false},
        {"Ctrl+PageDown", onBar(Qt::Key_PageDown, Qt::ControlModifier), 1, true, false},
        {"Ctrl+PageUp", onBar(Qt::Key_PageUp, Qt::ControlModifier), -1, true, false},
        {"Ctrl+Tab on the page", onPage(Qt::Key_Tab, Qt::ControlModifier), 1, true, false},
        {"Ctrl+PageUp on the page", onPage(Qt::Key_PageUp, Qt::ControlModifier), -1, true, false},
        {"wheel down", [](TPageControl& pages) { TurnWheel(pages.PageBar(), false); }, 1, false, false},
        {"wheel up", [](TPageControl& pages) { TurnWheel(pages.PageBar(), true); }, -1, false, false},
    };
    // Hidden tabs at the ends, in the middle, both; one disabled tab too.
    const struct {
        QList<int> Hidden;
        int Disabled;
    } cases[] = {{{0, 10}, -1}, {{4, 5}, -1}, {{0, 1, 6, 9, 10}, -1}, {{10}, 8}, {{}, 0}};
    for (const auto& c : cases) {
        TPageControl pages;
        FillStrip(pages);
        for (int i : c.Hidden)
            pages.setTabVisible(i, false);
        if (c.Disabled >= 0)
            pages.setTabEnabled(c.Disabled, false);
        QApplication::processEvents();
        QList<int> open; // the visible, enabled tabs in order
        for (int i = 0; i < pages.count(); ++i)
            if (pages.isTabVisible(i) && pages.isTabEnabled(i))
                open << i;
        for (const TInput& input : inputs) {
            for (int k = 0; k < open.size(); ++k) {
                pages.setCurrentIndex(open[k]);
                int expected = open[k];
                if (input.Step == 0)
                    expected = input.Last ? open.last() : open.first();
                else if (input.Wrap)
                    expected = open[(k + input.Step + int(open.size())) % int(open.size())];
                else if (k + input.Step >= 0 && k + input.Step < open.size())
                    expected = open[k + input.Step];
                input.Press(pages);
                EXPECT_EQ(pages.currentIndex(), expected)
                    << input.Name << " from " << open[k] << ", hidden " << c.Hidden.size() << " disabled " << c.Disabled;
            }
        }
        EXPECT_TRUE(HiddenPagesChosen(&pages).isEmpty());
    }
}

// Assistive tools find the strip's arrows as the tab list's last two
// children, named as the stock tab bar names them, enabled as they are;
// pressing one scrolls the strip, and the tabs keep their press action.
TEST(ScrollingPageControl, TheArrowsAreTheTabListsAccessibleChildrenWithTheirEnabledState)
{
    TPageControl pages;
    FillStrip(pages);
    TPageTabBar* bar = pages.PageBar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    const int tabs = pages.count();
    ASSERT_EQ(list->childCount(), tabs + 2);
    QAccessibleInterface* left = list->child(tabs);
    QAccessibleInterface* right = list->child(tabs + 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->text(QAccessible::Name), QStringLiteral("Scroll Left"));
    EXPECT_EQ(right->text(QAccessible::Name), QStringLiteral("Scroll Right"));
    EXPECT_EQ(list->indexOfChild(left), tabs);
    EXPECT_EQ(list->indexOfChild(right), tabs + 1);
    EXPECT_EQ(left->parent(), list);
    EXPECT_EQ(left->role(), QAccessible::Button);
    EXPECT_TRUE(left->state().disabled);
    EXPECT_FALSE(right->state().disabled);
    const QRect arrow = right->rect();
    EXPECT_EQ(list->childAt(arrow.center().x(), arrow.center().y()), right);
    // Pressed through the interface (a button's press clicks it after a
    // moment), the right arrow scrolls and wakes the left.
    const auto press = [bar](QAccessibleInterface* button) {
        const int before = StripStart(bar);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return ProcessUntil([bar, before] { return StripStart(bar) != before; }, 1000);
    };
    const int start = StripStart(bar);
    ASSERT_NE(right->actionInterface(), nullptr);
    EXPECT_TRUE(press(right));
    EXPECT_LT(StripStart(bar), start);
    EXPECT_FALSE(left->state().disabled);
    for (int presses = 0; presses < tabs && !right->state().disabled; ++presses)
        EXPECT_TRUE(press(right));
    EXPECT_TRUE(right->state().disabled);
    EXPECT_TRUE(bar->StripRect().contains(bar->TabRect(tabs - 1)));
    // The tabs are still the first children, and pressing one chooses it.
    QAccessibleInterface* tab = list->child(tabs - 1);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), StripCaptions.last());
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pages.currentIndex(), tabs - 1);
    // Wide enough for every tab: the arrows are hidden and say so.
    pages.resize(2400, 200);
    QApplication::processEvents();
    EXPECT_TRUE(left->state().invisible);
    EXPECT_TRUE(right->state().invisible);
}

// A hidden or a disabled tab becomes current by no road, on a strip or a
// wrapped bar: not by its press through the accessibility interface (which
// it does not offer; a hidden tab is invisible there), its caption's
// mnemonic, a click, or code (the control's setCurrentIndex and
// setCurrentWidget, the bar's setCurrentIndex). The page shown and its tab
// stay, and no change is announced. Each road, aimed at a visible enabled
// tab, chooses it.
TEST(ScrollingPageControl, AHiddenOrDisabledTabBecomesCurrentByNoRoad)
{
    const QStringList captions {"&Status", "&Clock Options", "&Framing Options", "&Line Options", "&Diagnostics"};
    constexpr int Hidden = 2, Disabled = 3, Open = 4;
    const struct {
        const char* Name;
        std::function<void(TPageControl&, int)> Choose;
    } roads[] = {
        {"the accessible press",
            [](TPageControl& pages, int index) {
                QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(pages.PageBar())->child(index);
                tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }},
        {"the mnemonic", [](TPageControl& pages, int index) { PressMnemonic(pages.PageBar(), pages.tabText(index)); }},
        {"a click",
            [](TPageControl& pages, int index) {
                const QPoint centre = pages.PageBar()->TabRect(index).center();
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), pages.PageBar()->mapToGlobal(QPointF(centre)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(pages.PageBar(), &press);
            }},
        {"setCurrentIndex", [](TPageControl& pages, int index) { pages.setCurrentIndex(index); }},
        {"setCurrentWidget", [](TPageControl& pages, int index) { pages.setCurrentWidget(pages.widget(index)); }},
        {"the bar's setCurrentIndex", [](TPageControl& pages, int index) { pages.tabBar()->setCurrentIndex(index); }},
    };
    for (const TTabRows rows : {TTabRows::Scroll, TTabRows::Wrap}) {
        TPageControl pages(nullptr, rows);
        FillStrip(pages, captions, 400);
        pages.activateWindow();
        ASSERT_TRUE(ProcessUntil([&pages] { return QApplication::activeWindow() == &pages; }, 2000));
        pages.PageBar()->setFocus();
        // Captioned again once hidden, as the panels set a page's caption
        // and visibility together (the stock bar then takes the caption's
        // mnemonic anew, live).
        pages.setTabVisible(Hidden, false);
        pages.setTabText(Hidden, captions[Hidden]);
        pages.setTabEnabled(Disabled, false);
        int announced = 0;
        QObject::connect(&pages, &QTabWidget::currentChanged, [&announced] { ++announced; });
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(pages.PageBar());
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->child(Hidden)->state().invisible);
        for (int index : {Hidden, Disabled})
            EXPECT_FALSE(list->child(index)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
                << index;
        EXPECT_TRUE(list->child(Open)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        for (const auto& road : roads) {
            for (int index : {Hidden, Disabled}) {
                pages.setCurrentIndex(0);
                QApplication::processEvents();
                announced = 0;
                road.Choose(pages, index);
                QApplication::processEvents();
                EXPECT_EQ(pages.currentIndex(), 0) << road.Name << " on tab " << index;
                EXPECT_EQ(pages.currentWidget(), pages.widget(0)) << road.Name << " on tab " << index;
                EXPECT_TRUE(pages.widget(0)->isVisible()) << road.Name << " on tab " << index;
                EXPECT_FALSE(pages.widget(index)->isVisible()) << road.Name << " on tab " << index;
                EXPECT_EQ(announced, 0) << road.Name << " on tab " << index;
                EXPECT_TRUE(list->child(0)->state().selected) << road.Name << " on tab " << index;
            }
            pages.setCurrentIndex(0);
            road.Choose(pages, Open);
            QApplication::processEvents();
            EXPECT_EQ(pages.currentIndex(), Open) << road.Name;
            EXPECT_TRUE(pages.widget(Open)->isVisible()) << road.Name;
        }
        pages.setCurrentIndex(1);
        const QStringList chosen = HiddenPagesChosen(&pages);
        EXPECT_TRUE(chosen.isEmpty()) << chosen.join('\n').toStdString();
    }
}

// A page control standing in for a slot the stock tab widget lacks, as
// every page control does on a Qt whose tab widget has no _q_showTab(int).
class TPageControlOnAnotherQt : public TPageControl {
public:
    explicit TPageControlOnAnotherQt(const char* slot) : TPageControl(nullptr, TTabRows::Scroll, slot) { }
};

// The one road of the test above is the page control standing in the stock
// tab widget's connection from its bar to its private slot: on this Qt
// every page control stands in it, and the start's check adds no console
// line. On a Qt without the slot the check says so in one console line
// naming it, and the pages still follow the bar (the stock connection
// stays).
TEST(ScrollingPageControl, StandsInTheStockTabWidgetsSlotOrTheStartSaysItCannot)
{
    for (const TTabRows rows : {TTabRows::Scroll, TTabRows::Wrap}) {
        const TPageControl pages(nullptr, rows);
        EXPECT_TRUE(pages.StandsInStockConnection())
            << "this Qt's QTabWidget has no connection from its bar to the slot " << StockShowTabSlot
            << " for the page control to stand in: a hidden or disabled tab's page can show";
    }
    Console().Clear();
    EXPECT_TRUE(ReportPageControlStandIn(TPageControl()));
    EXPECT_TRUE(Console().Lines().isEmpty()) << Console().Lines().join('\n').toStdString();

    TPageControlOnAnotherQt other("_q_noSuchSlot(int)");
    EXPECT_FALSE(other.StandsInStockConnection());
    EXPECT_FALSE(ReportPageControlStandIn(other));
    ASSERT_EQ(Console().Lines().size(), 1);
    EXPECT_TRUE(Console().Lines().first().startsWith("Warning : ")) << Console().Lines().first().toStdString();
    EXPECT_TRUE(Console().Lines().first().contains(" _q_noSuchSlot(int) ")) << Console().Lines().first().toStdString();
    FillStrip(other, {"Status", "Clock Options", "Diagnostics"}, 400);
    for (int index : {2, 0, 1}) {
        other.setCurrentIndex(index);
        QApplication::processEvents();
        EXPECT_EQ(other.currentIndex(), index);
        EXPECT_TRUE(other.widget(index)->isVisible()) << index;
    }
    Console().Clear();
}

// Every press of an arrow moves the strip by more than a tab's side
// padding, however wide the control: a tab cut only by a few pixels (its
// caption whole) counts as in sight, so the press goes on to a tab whose
// caption was cut (the left arrow once moved the strip 2 pixels at the
// right end, only making a nearly whole tab whole, and looked dead). From
// either end the presses reach the other end.
TEST(ScrollingPageControl, EveryArrowPressMovesTheStripByATabTheOperatorCanSee)
{
    TPageControl pages;
    FillStrip(pages);
    TPageTabBar* bar = pages.PageBar();
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 2;
    ASSERT_GT(padding, 2);
    const int last = int(StripCaptions.size()) - 1;
    for (int width = 300; width <= 900; ++width) {
        pages.resize(width, 200);
        pages.setCurrentIndex(0);
        QApplication::processEvents();
        if (!bar->ScrollArrow(true)->isVisible())
            break;
        for (const bool right : {true, false}) {
            QToolButton* arrow = bar->ScrollArrow(right);
            for (int press = 0; press <= last && arrow->isEnabled(); ++press) {
                const int before = StripStart(bar);
                arrow->click();
                EXPECT_GT(qAbs(StripStart(bar) - before), padding)
                    << "width " << width << (right ? " right" : " left") << " press " << press << " from " << before;
            }
            EXPECT_FALSE(arrow->isEnabled()) << width;
            if (right)
                EXPECT_TRUE(bar->StripRect().contains(bar->TabRect(last))) << width;
            else
                EXPECT_EQ(StripStart(bar), 0) << width;
        }
    }
}
