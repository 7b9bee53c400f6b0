/*
 * Fills the program's picture table with the drawings of the rack's front panel, painted by code
 * with QPainter. AddKovaFrontPanelSet is the entry: for each picture it stores a file name, a size
 * and a drawing function, and nothing is painted until that function is called with a painter and
 * a size. The drawing functions in the unnamed namespace keep no state and share only the lamp key
 * colour and the three looks. Slot and power supply positions come from TKova_Front_Panel, and the
 * pictures' names from lookup functions.
 */
#include "kova_window/Kova_Pictures.h"

#include "ui/pictures/Picture_Drawing.h"
#include "kova/Kova_Front_Panel.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace pictures {

// ---- Kova front panel ------------------------------------------------------------------
// The rack's live front panel in its configuration window: an empty
// 900 x 247 chassis, one card face per card kind in three looks (normal,
// pointer over it, alarm), power supplies, lamps, level meter segments and
// the small overlays. The lamps are drawn on a magenta key colour, which
// the panel makes transparent.

namespace {

const QColor LampKey(0xff, 0x00, 0xff);

enum TTileLook { tlNormal, tlSelected, tlAlarm };

void DrawEmptyRack(QPainter& p, const QSize& size)
{
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w, h, QColor(0x2b, 0x31, 0x3a));
    p.setRenderHint(QPainter::Antialiasing);
    // Mounting ears with their screw holes.
    for (int x : {0, w - 50}) {
        p.fillRect(x, 0, 50, h, QColor(0x4a, 0x53, 0x5f));
        p.setBrush(QColor(0x1a, 0x1e, 0x24));
        p.setPen(Qt::NoPen);
        for (int y : {40, h - 40})
            p.drawEllipse(QPointF(x + 25, y), 7, 7);
    }
    // Empty slot outlines with blanking plates.
    p.setPen(QPen(QColor(0x44, 0x4c, 0x57), 1));
    p.setBrush(QColor(0x33, 0x3a, 0x44));
    for (int slot = 1; slot <= 9; ++slot) {
        // The rectangle supplies only the horizontal extent; the plate runs from 2.5 to h - 2.5.
        // The half pixels put the 1 pixel antialiased pen exactly on one row or column: with Left
        // 50 the left edge covers the column from 51 to 52 instead of blurring over two.
        const TKova_Panel_Rect r = TKova_Front_Panel::TileRect(slot);
        p.drawRect(QRectF(r.Left + 1.5, 2.5, r.Width() - 3, h - 5));
    }
    for (int psu = 1; psu <= 2; ++psu) {
        const TKova_Panel_Rect r = TKova_Front_Panel::PsuRect(psu);
        p.drawRect(QRectF(r.Left + 1.5, 2.5, r.Width() - 3, h - 5));
    }
    p.setPen(QColor(0xc8, 0xd0, 0xda));
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(w - 48, 4, 46, 20), Qt::AlignCenter, "KOVA");
}

// The face colour marks the card kind and stays the body colour in the normal and selected looks.
// An alarm drops it for one red shared by all kinds, so there only the label tells them apart.
void DrawCardFace(QPainter& p, const QSize& size, const QColor& face, const QString& label, TTileLook look)
{
    const double w = size.width(), h = size.height();
    p.setRenderHint(QPainter::Antialiasing);
    QColor body = face;
    if (look == tlSelected)
        body = face.lighter(135);
    else if (look == tlAlarm)
        body = QColor(0x9c, 0x22, 0x2a);
    QLinearGradient gradient(0, 0, w, 0);
    gradient.setColorAt(0, body.darker(125));
    gradient.setColorAt(0.5, body);
    gradient.setColorAt(1, body.darker(125));
    p.fillRect(QRectF(0, 0, w, h), gradient);
    p.setPen(QPen(QColor(0x16, 0x1a, 0x20), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // Card screws top and bottom, the pull handle near the foot.
    p.setBrush(QColor(0xb8, 0xc0, 0xca));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w / 2, 8), 3, 3);
    p.drawEllipse(QPointF(w / 2, h - 8), 3, 3);
    p.setBrush(QColor(0x20, 0x25, 0x2c));
    p.drawRoundedRect(QRectF(w * 0.25, h - 60, w * 0.5, 10), 3, 3);
    // The card's name up the face.
    p.save();
    p.setPen(look == tlAlarm ? QColor(0xff, 0xe0, 0xe0) : QColor(0xf0, 0xf4, 0xf8));
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    // Moves the origin above the handle and turns the axes, so local x runs up the card and local
    // y to the right. The text box then covers w - 22 to w - 6 across and h - 70 to h - 220
    // upwards; on a face 247 high that is from 177 up to 27.
    p.translate(w - 10, h - 70);
    p.rotate(-90);
    p.drawText(QRectF(0, -12, 150, 16), Qt::AlignLeft | Qt::AlignVCenter, label);
    // Without this the selection frame below, and the grille DrawPsu adds afterwards, would be
    // drawn in the turned coordinates.
    p.restore();
    if (look == tlSelected) {
        p.setPen(QPen(QColor(0xff, 0xff, 0xff, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 2, w - 4, h - 4));
    }
}

void DrawLamp(QPainter& p, const QSize& size, const QColor& colour)
{
    p.fillRect(QRect(QPoint(0, 0), size), LampKey);
    // Smoothing must stay off: blended edge pixels would be neither key colour nor lamp colour, so
    // they would remain as a pink fringe once the key is made transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour.darker(170), 1));
    QRadialGradient glow(size.width() * 0.4, size.height() * 0.4, size.width() * 0.6);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    p.setBrush(glow);
    // Size less 3 leaves one key pixel free on every side, because the pen adds a pixel to the
    // rectangle: a 16 pixel lamp is painted from 1 to 14.
    p.drawEllipse(QRect(1, 1, size.width() - 3, size.height() - 3));
}

void DrawRemoveAlarm(QPainter& p, const QSize& size)
{
    // Copied opaque into the alarm square, drawn transparent at a point:
    // the corner colour is the dark of the card faces.
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x2b, 0x31, 0x3a));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(QColor(0xff, 0xf2, 0x9e));
    // These coordinates are fixed and don't follow size. The square covers 2 to 27 and the cross
    // runs from 8 to 21, both centred on 14.5, so a change of the picture's size needs new numbers
    // here.
    p.drawRect(QRect(2, 2, 25, 25));
    p.setPen(QPen(QColor(0xb0, 0x10, 0x18), 3));
    p.drawLine(8, 8, 21, 21);
    p.drawLine(21, 8, 8, 21);
}

void DrawBadge(QPainter& p, const QSize& size, const QString& text, TTileLook look)
{
    const QColor back = look == tlAlarm ? QColor(0xc0, 0x20, 0x28)
        : look == tlSelected            ? QColor(0xff, 0xd0, 0x40)
                                        : QColor(0xe8, 0xb0, 0x20);
    p.fillRect(QRect(QPoint(0, 0), size), back);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    QFont font("DejaVu Sans");
    font.setPixelSize(size.height() > 30 ? 11 : 10);
    font.setBold(true);
    p.setFont(font);
    // Strictly more than twice as high as wide: 20 x 41 takes this branch, 20 x 40 does not. It
    // writes P whatever text holds.
    if (size.height() > size.width() * 2) { // the tall loop-back badge
        p.drawText(QRect(0, 2, size.width(), 16), Qt::AlignCenter, "P");
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The arc
        // starts at 30 and runs 300 degrees to 330, so a 60 degree gap opens to the right.
        p.drawArc(QRect(3, 18, size.width() - 6, size.height() - 22), 30 * 16, 300 * 16);
    } else {
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    }
}

void DrawPsu(QPainter& p, const QSize& size, TTileLook look)
{
    // The face comes first because it fills the whole picture. The grille below is ten lines, from
    // y 30 to 102.
    DrawCardFace(p, size, QColor(0x55, 0x5e, 0x6a), "POWER", look);
    p.setPen(QPen(QColor(0x1a, 0x1e, 0x24), 2));
    for (int y = 30; y < 110; y += 8)
        p.drawLine(12, y, size.width() - 24, y);
}

void DrawSlotButton(QPainter& p, const QSize& size, bool configure)
{
    p.fillRect(QRect(QPoint(0, 0), size), configure ? QColor(0x1f, 0x8a, 0x4c) : QColor(0xb3, 0x6b, 0x00));
    p.setPen(Qt::white);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, configure ? "Apply" : "Revert");
}

} // namespace

void AddKovaFrontPanelSet(std::vector<TProgramPicture>& table)
{
    struct TFace {
        int Normal, Selected, Alarm;
        const char* Label;
        QColor Colour;
    };
    const TFace faces[] = {
        {kpMcu, kpMcuSelected, kpMcuAlarm, "CONTROL", QColor(0x2f, 0x4a, 0x6d)},
        {kpCodec78, kpCodecSelected78, kpCodecAlarm78, "CODEC", QColor(0x2e, 0x6b, 0x8f)},
        {kpCodec58, kpCodecSelected58, kpCodecAlarm58, "CODEC", QColor(0x2e, 0x6b, 0x8f)},
        {kpACodec, kpACodecSelected, kpACodecAlarm, "ANALOGUE CODEC", QColor(0x3a, 0x7d, 0x6e)},
        {kpEncoder, kpEncoderSelected, kpEncoderAlarm, "ENCODER", QColor(0x2e, 0x5e, 0x9f)},
        {kpDecoder, kpDecoderSelected, kpDecoderAlarm, "DECODER", QColor(0x4a, 0x52, 0x9f)},
        {kpAEncoder, kpAEncoderSelected, kpAEncoderAlarm, "ANALOGUE ENC", QColor(0x2f, 0x7f, 0x5a)},
        {kpADecoder, kpADecoderSelected, kpADecoderAlarm, "ANALOGUE DEC", QColor(0x4f, 0x7f, 0x3a)},
        {kpVoice, kpVoiceSelected, kpVoiceAlarm, "VOICE", QColor(0x7a, 0x4f, 0x8f)},
        {kpFourWire, kpFourWireSelected, kpFourWireAlarm, "4-WIRE", QColor(0x8f, 0x4f, 0x7a)},
        {kpFxs, kpFxsSelected, kpFxsAlarm, "2W FXS", QColor(0x6a, 0x5a, 0x8f)},
        {kpFxo, kpFxoSelected, kpFxoAlarm, "2W FXO", QColor(0x5a, 0x4a, 0x7f)},
        {kpJ2kEncoder, kpJ2kEncoderSelected, kpJ2kEncoderAlarm, "J2K ENCODER", QColor(0x8f, 0x6a, 0x2e)},
        {kpJ2kDecoder, kpJ2kDecoderSelected, kpJ2kDecoderAlarm, "J2K DECODER", QColor(0x7f, 0x5a, 0x2e)},
        {kpE1T1, kpE1T1Selected, kpE1T1Alarm, "E1/T1", QColor(0x5a, 0x66, 0x2e)},
        {kpIP, kpIPSelected, kpIPAlarm, "IP", QColor(0x2e, 0x7f, 0x7f)},
        {kpAuxData, kpAuxDataSelected, kpAuxDataAlarm, "AUX DATA", QColor(0x66, 0x66, 0x66)},
    };
    // Name and size are looked up by picture number now, and only the drawing is deferred. The
    // table reference is captured just for this call, as add itself is not stored.
    auto add = [&table](int picture, std::function<void(QPainter&, const QSize&)> draw) {
        const QSize size = KovaPanelPictureSize(picture);
        table.push_back({QString::fromLatin1(KovaPanelPictureFile(picture)), size.width(), size.height(), std::move(draw)});
    };
    add(kpEmpty, DrawEmptyRack);
    for (const TFace& face : faces) {
        // faces is gone once this function returns, so every lambda below holds its own copy of
        // the row.
        const TFace f = face;
        add(f.Normal, [f](QPainter& p, const QSize& s) { DrawCardFace(p, s, f.Colour, f.Label, tlNormal); });
        add(f.Selected, [f](QPainter& p, const QSize& s) { DrawCardFace(p, s, f.Colour, f.Label, tlSelected); });
        add(f.Alarm, [f](QPainter& p, const QSize& s) { DrawCardFace(p, s, f.Colour, f.Label, tlAlarm); });
    }
    add(kpPsu, [](QPainter& p, const QSize& s) { DrawPsu(p, s, tlNormal); });
    add(kpPsuAlarm, [](QPainter& p, const QSize& s) { DrawPsu(p, s, tlAlarm); });
    add(kpLevelGreen, [](QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(0, 0), s), QColor(0x30, 0xe0, 0x50)); });
    add(kpLevelRed, [](QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(0, 0), s), QColor(0xf0, 0x30, 0x30)); });
    add(kpRemoveAlarm, DrawRemoveAlarm);
    add(kpGreenLed, [](QPainter& p, const QSize& s) { DrawLamp(p, s, QColor(0x20, 0xd0, 0x40)); });
    add(kpRedLed, [](QPainter& p, const QSize& s) { DrawLamp(p, s, QColor(0xe0, 0x20, 0x20)); });
    add(kpOrangeLed, [](QPainter& p, const QSize& s) { DrawLamp(p, s, QColor(0xf0, 0x90, 0x10)); });
    add(kpYellowLed, [](QPainter& p, const QSize& s) { DrawLamp(p, s, QColor(0xf0, 0xe0, 0x20)); });
    const struct {
        int Picture;
        const char* Text;
        TTileLook Look;
    } badges[] = {
        {kpPLoop, "P", tlNormal}, {kpPLoopSelected, "P", tlSelected}, {kpPLoopAlarm, "P", tlAlarm},
        {kpStandby, "S", tlNormal}, {kpStandbySelected, "S", tlSelected}, {kpStandbyAlarm, "S", tlAlarm},
        {kpSlave, "SLAVE", tlNormal}, {kpSlaveAlarm, "SLAVE", tlAlarm}, {kpSlaveSelected, "SLAVE", tlSelected},
    };
    for (const auto& badge : badges) {
        const QString text = badge.Text;
        const TTileLook look = badge.Look;
        add(badge.Picture, [text, look](QPainter& p, const QSize& s) { DrawBadge(p, s, text, look); });
    }
    // Combined by AND over a tile: mid grey halves the tile's brightness.
    add(kpCardUnavailable, [](QPainter& p, const QSize& s) {
        p.fillRect(QRect(QPoint(0, 0), s), QColor(0x60, 0x60, 0x60));
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
        // Starts one width above the top: a 45 degree line from y = -w reaches the right edge at
        // 0, so the stripes also cover the upper right corner.
        for (int y = -s.width(); y < s.height(); y += 14)
            p.drawLine(0, y, s.width(), y + s.width());
    });
    // These go round add because their names come from another lookup and their size is set here:
    // 78 or 58 wide, 18 high. The four entries use one drawing for both widths.
    for (bool configure : {true, false})
        for (bool large : {false, true})
            table.push_back({QString::fromLatin1(KovaSlotButtonPictureFile(configure, large)), large ? 78 : 58, 18,
                             [configure](QPainter& p, const QSize& s) { DrawSlotButton(p, s, configure); }});
}


} // namespace pictures
