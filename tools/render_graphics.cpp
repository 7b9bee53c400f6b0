// Draws the program's pictures into the graphics folder.
//
// Every picture is one entry of the table in Pictures(): the file name the
// program loads, the size, and a drawing function. To add a picture, write a
// drawing function and add a line to the table. The file format follows the
// name: ".bmp" files are written as BMP, ".jpg" files as JPEG.
//
// Usage: render_graphics [output-folder] [--list] [--sheet contact-sheet.png]
//   output-folder  defaults to the program's graphics folder
//   --list         prints "name<TAB>width<TAB>height" for every picture and
//                  writes nothing
//   --sheet FILE   also writes a PNG showing every picture at twice its size
#include "settings/KCS_Global.h"
#include "kova/Kova_Front_Panel.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct TPicture {
    QString fileName;
    int width;
    int height;
    std::function<void(QPainter&, const QSize&)> draw;
};

// ---- Palette ----------------------------------------------------------------
// One small palette for every picture. None of these is the light grey
// (192, 192, 192) that the hierarchy view treats as transparent.

const QColor Ink(0x24, 0x2f, 0x3d);       // outlines and dark parts
const QColor InkSoft(0x5b, 0x6b, 0x7f);   // secondary lines
const QColor Paper(0xff, 0xff, 0xff);
const QColor ScreenTop(0x5a, 0xa9, 0xe6);
const QColor ScreenBottom(0x1f, 0x5f, 0xa8);

enum TAlarmLook { alStandard, alMinor, alMajor, alCritical };

struct TStateColours {
    QColor accent; // glyph and frame
    QColor tint;   // card background
};

TStateColours ColoursFor(TAlarmLook look)
{
    switch (look) {
    case alMinor:
        return {QColor(0xd9, 0x9a, 0x00), QColor(0xff, 0xf6, 0xd8)};
    case alMajor:
        return {QColor(0xe0, 0x5a, 0x10), QColor(0xff, 0xe8, 0xd9)};
    case alCritical:
        return {QColor(0xc8, 0x1e, 0x2b), QColor(0xfd, 0xe0, 0xe2)};
    case alStandard:
    default:
        return {QColor(0x2f, 0x6d, 0xb5), QColor(0xea, 0xf2, 0xfb)};
    }
}

// ---- Computer node ------------------------------------------------------------

void DrawComputer(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), Paper);
    p.setRenderHint(QPainter::Antialiasing);

    // Monitor bezel and screen.
    const QRectF bezel(2.5, 3.5, 27, 19);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0x3a, 0x47, 0x57));
    p.drawRoundedRect(bezel, 2.5, 2.5);
    QLinearGradient glass(0, 5, 0, 21);
    glass.setColorAt(0, ScreenTop);
    glass.setColorAt(1, ScreenBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(QRectF(5, 6, 22, 14));
    // A soft highlight across the glass.
    QPainterPath shine;
    shine.moveTo(5, 6);
    shine.lineTo(17, 6);
    shine.lineTo(9, 20);
    shine.lineTo(5, 20);
    shine.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawPath(shine);
    // Three windows on the screen, suggesting the network view.
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawRect(QRectF(8, 9, 6, 3));
    p.drawRect(QRectF(18, 9, 6, 3));
    p.drawRect(QRectF(13, 15, 6, 3));

    // Stand and base.
    p.setBrush(InkSoft);
    p.drawRect(QRectF(13.5, 22.5, 5, 4));
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0x3a, 0x47, 0x57));
    p.drawRoundedRect(QRectF(8.5, 26.5, 15, 3), 1.5, 1.5);
    // Power lamp.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4c, 0xd1, 0x6e));
    p.drawEllipse(QPointF(26, 21), 0.9, 0.9);
}

// ---- Branch boxes ----------------------------------------------------------------
// Pictures of the hierarchy view's branch boxes: one set of four (standard,
// minor, major, critical) per prefix. The branch writes its name over the
// lower part, so the glyph stays in the upper part.

using TGlyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

void GlyphSite(QPainter& p, const QRectF& r, const QColor& c)
{
    // A map pin over a small ground line.
    const QPointF tip(r.center().x(), r.bottom() - 3);
    const double radius = r.height() * 0.30;
    const QPointF head(r.center().x(), r.top() + radius + 1);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip.x() - radius * 0.6, tip.y() - radius * 1.0, head.x() - radius * 1.05, head.y() + radius * 0.45,
                head.x() - radius, head.y());
    pin.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 180, -180);
    pin.cubicTo(head.x() + radius * 1.05, head.y() + radius * 0.45, tip.x() + radius * 0.6, tip.y() - radius * 1.0,
                tip.x(), tip.y());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(pin);
    p.setBrush(Paper);
    p.drawEllipse(head, radius * 0.42, radius * 0.42);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(tip.x() - 12, r.bottom()), QPointF(tip.x() + 12, r.bottom()));
}

void GlyphRegion(QPainter& p, const QRectF& r, const QColor& c)
{
    // A globe: circle with meridian and parallels.
    const double radius = r.height() * 0.46;
    const QPointF centre = r.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 2.2));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(c, 1.6));
    p.drawEllipse(centre, radius * 0.45, radius);
    p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    const double dy = radius * 0.5;
    const double dx = std::sqrt(radius * radius - dy * dy);
    p.drawLine(QPointF(centre.x() - dx, centre.y() - dy), QPointF(centre.x() + dx, centre.y() - dy));
    p.drawLine(QPointF(centre.x() - dx, centre.y() + dy), QPointF(centre.x() + dx, centre.y() + dy));
}

void GlyphStudio(QPainter& p, const QRectF& r, const QColor& c)
{
    // A studio microphone on a stand.
    const double w = r.height() * 0.36;
    const QRectF capsule(r.center().x() - w / 2, r.top(), w, r.height() * 0.58);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(capsule, w / 2, w / 2);
    p.setPen(QPen(Paper, 1.2));
    for (int i = 1; i <= 3; ++i) {
        const double y = capsule.top() + capsule.height() * i / 4.5;
        p.drawLine(QPointF(capsule.left() + 3, y), QPointF(capsule.right() - 3, y));
    }
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF cradle(capsule.left() - 4, capsule.top() + capsule.height() * 0.35, w + 8, capsule.height() * 0.85);
    p.drawArc(cradle, 180 * 16, 180 * 16);
    const double stemTop = cradle.bottom();
    p.drawLine(QPointF(r.center().x(), stemTop), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.center().x() - 8, r.bottom()), QPointF(r.center().x() + 8, r.bottom()));
}

void GlyphTransmitter(QPainter& p, const QRectF& r, const QColor& c)
{
    // A lattice mast with radio waves.
    const double cx = r.center().x();
    const QPointF top(cx, r.top() + 8);
    const double halfBase = r.height() * 0.28;
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(top, QPointF(cx - halfBase, r.bottom()));
    p.drawLine(top, QPointF(cx + halfBase, r.bottom()));
    p.setPen(QPen(c, 1.3));
    for (int i = 1; i <= 3; ++i) {
        const double t = i / 4.0;
        const double y = top.y() + (r.bottom() - top.y()) * t;
        const double half = halfBase * t;
        p.drawLine(QPointF(cx - half, y), QPointF(cx + half, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(top, 2.6, 2.6);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        const double radius = 4.5 * i + 2;
        const QRectF arc(top.x() - radius, top.y() - radius, 2 * radius, 2 * radius);
        p.drawArc(arc, -40 * 16, 80 * 16);
        p.drawArc(arc, 140 * 16, 80 * 16);
    }
}

void GlyphBuilding(QPainter& p, const QRectF& r, const QColor& c)
{
    // An office block with rows of windows and a door.
    const double w = r.height() * 0.62;
    const QRectF block(r.center().x() - w / 2, r.top() + 2, w, r.height() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(block, 1.5, 1.5);
    p.setBrush(Paper);
    const double cell = w / 4.0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(block.left() + cell * (0.55 + col * 1.15), block.top() + 3 + row * 7.5, cell * 0.6, 4));
    p.drawRect(QRectF(block.center().x() - cell * 0.45, block.bottom() - 7, cell * 0.9, 7));
}

void DrawBranch(QPainter& p, const QSize& size, const TGlyph& glyph, TAlarmLook look)
{
    const TStateColours colours = ColoursFor(look);
    const QRectF all(0, 0, size.width(), size.height());
    p.fillRect(all, Paper);
    p.setRenderHint(QPainter::Antialiasing);

    // Card with the state's tint and frame; a white band at the bottom for
    // the branch's name.
    const double nameBand = size.height() / 8.0 * 1.5;
    p.setPen(QPen(colours.accent, 1));
    p.setBrush(colours.tint);
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.accent);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, 5), 2.5, 2.5);
    p.drawRect(QRectF(0.5, 3, size.width() - 1, 2.5));
    p.setBrush(Paper);
    p.drawRect(QRectF(1, size.height() - nameBand, size.width() - 2, nameBand - 1.5));

    // The glyph, centred between the top bar and the name band.
    const double glyphTop = 9;
    const double glyphHeight = size.height() - nameBand - glyphTop - 3;
    glyph(p, QRectF(size.width() / 2.0 - glyphHeight / 2, glyphTop, glyphHeight, glyphHeight), colours.accent);

    // Alarm states carry a badge in the top right corner.
    if (look != alStandard) {
        const QPointF centre(size.width() - 11, 15);
        p.setPen(QPen(Paper, 1.5));
        p.setBrush(colours.accent);
        p.drawEllipse(centre, 6.5, 6.5);
        p.setPen(QPen(Paper, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(centre.x(), centre.y() - 3.2), QPointF(centre.x(), centre.y() + 0.8));
        p.drawPoint(QPointF(centre.x(), centre.y() + 3.4));
    }
}

constexpr int BranchWidth = 100;
constexpr int BranchHeight = 60;

void AddBranchSet(std::vector<TPicture>& table, const QString& prefix, const TGlyph& glyph)
{
    const struct {
        const char* suffix;
        TAlarmLook look;
    } states[] = {{"_Standard.jpg", alStandard}, {"_Minor.jpg", alMinor}, {"_Major.jpg", alMajor},
                  {"_Critical.jpg", alCritical}};
    for (const auto& state : states) {
        const TAlarmLook look = state.look;
        table.push_back({prefix + QLatin1String(state.suffix), BranchWidth, BranchHeight,
                         [glyph, look](QPainter& p, const QSize& size) { DrawBranch(p, size, glyph, look); }});
    }
}

// ---- Kova rack --------------------------------------------------------------------
// The rack's node: a 19-inch chassis seen from the front, nine card slots
// with their lamps, the control card on the right, and a state band along
// the bottom. Full view 238 x 87, basic view 148 x 42.

enum TRackLook { rkStandard, rkMinor, rkAlert, rkCritical, rkSearch, rkUnavailable, rkFailure };

struct TRackColours {
    QColor band;  // state band and lamps
    QColor face;  // chassis face
    bool dimmed;  // cards drawn without lamps
};

TRackColours RackColoursFor(TRackLook look)
{
    switch (look) {
    case rkMinor: return {ColoursFor(alMinor).accent, QColor(0x3a, 0x46, 0x55), false};
    case rkAlert: return {ColoursFor(alMajor).accent, QColor(0x3a, 0x46, 0x55), false};
    case rkCritical: return {ColoursFor(alCritical).accent, QColor(0x3a, 0x46, 0x55), false};
    case rkSearch: return {QColor(0x5a, 0xa9, 0xe6), QColor(0x46, 0x52, 0x61), true};
    case rkUnavailable: return {QColor(0x9a, 0xa5, 0xb1), QColor(0x6b, 0x74, 0x80), true};
    case rkFailure: return {QColor(0x7a, 0x12, 0x1a), QColor(0x3a, 0x2a, 0x2e), true};
    case rkStandard:
    default: return {QColor(0x2e, 0xa0, 0x5a), QColor(0x3a, 0x46, 0x55), false};
    }
}

void DrawKovaRack(QPainter& p, const QSize& size, TRackLook look)
{
    const TRackColours colours = RackColoursFor(look);
    const double w = size.width(), h = size.height();
    const double ear = w * 0.045;     // mounting ears
    const double band = h * 0.16;     // state band at the bottom
    p.fillRect(QRectF(0, 0, w, h), Paper);
    p.setRenderHint(QPainter::Antialiasing);

    // Ears with their screw holes, then the face.
    p.setPen(QPen(Ink, 1));
    p.setBrush(InkSoft);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    p.setBrush(Paper);
    for (double x : {ear / 2, w - ear / 2})
        for (double y : {h * 0.22, h * 0.66})
            p.drawEllipse(QPointF(x, y), ear * 0.22, ear * 0.22);
    const QRectF face(ear, 1.5, w - 2 * ear, h - 3 - band);
    p.setBrush(colours.face);
    p.drawRect(face);

    // Nine card slots: eight cards, then the wider control card.
    const double gap = std::max(1.0, w / 160.0);
    const double cardW = (face.width() - gap * 10) / 9.6;
    double x = face.left() + gap;
    for (int slot = 1; slot <= 9; ++slot) {
        const double cw = slot == 9 ? cardW * 1.6 : cardW;
        const QRectF card(x, face.top() + gap, cw, face.height() - 2 * gap);
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(slot == 9 ? QColor(0x2a, 0x33, 0x40) : QColor(0x4f, 0x5d, 0x6e));
        p.drawRect(card);
        // Handle strip at the card's foot.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8c, 0x99, 0xa8));
        p.drawRect(QRectF(card.left() + cw * 0.2, card.bottom() - card.height() * 0.12, cw * 0.6,
                          card.height() * 0.06));
        if (!colours.dimmed) {
            const double r = std::max(1.0, cw * 0.12);
            p.setBrush(QColor(0x4c, 0xd9, 0x7b)); // ready
            p.drawEllipse(QPointF(card.center().x(), card.top() + r * 2.2), r, r);
            if (slot == 9 && look != rkStandard) {
                p.setBrush(colours.band);
                p.drawEllipse(QPointF(card.center().x(), card.top() + r * 5.2), r * 1.3, r * 1.3);
            }
        }
        x += cw + gap;
    }

    // State band with its mark.
    const QRectF stateBand(ear, h - 1.5 - band, w - 2 * ear, band);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.band);
    p.drawRect(stateBand);
    p.setPen(QPen(Paper, std::max(1.0, band * 0.18), Qt::SolidLine, Qt::RoundCap));
    const QPointF c(stateBand.right() - band * 0.9, stateBand.center().y());
    const double m = band * 0.28;
    switch (look) {
    case rkSearch:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(c.x() - m * 0.3, c.y() - m * 0.3), m * 0.8, m * 0.8);
        p.drawLine(QPointF(c.x() + m * 0.3, c.y() + m * 0.3), QPointF(c.x() + m, c.y() + m));
        break;
    case rkFailure:
        p.drawLine(QPointF(c.x() - m, c.y() - m), QPointF(c.x() + m, c.y() + m));
        p.drawLine(QPointF(c.x() - m, c.y() + m), QPointF(c.x() + m, c.y() - m));
        break;
    case rkUnavailable: p.drawLine(QPointF(c.x() - m, c.y()), QPointF(c.x() + m, c.y())); break;
    case rkStandard: break;
    default:
        p.drawLine(QPointF(c.x(), c.y() - m), QPointF(c.x(), c.y() + m * 0.2));
        p.drawPoint(QPointF(c.x(), c.y() + m * 0.9));
        break;
    }
}

// The in-band preset receipt mark of a rack's tree node: a small arrow into
// a tray.
void DrawInbandNextTx(QPainter& p, const QSize& size)
{
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(0, 0, w, h), Paper);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ColoursFor(alStandard).accent;
    p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(w * 0.15, h * 0.55);
    tray.lineTo(w * 0.15, h * 0.85);
    tray.lineTo(w * 0.85, h * 0.85);
    tray.lineTo(w * 0.85, h * 0.55);
    p.drawPath(tray);
    p.drawLine(QPointF(w * 0.5, h * 0.12), QPointF(w * 0.5, h * 0.62));
    p.drawLine(QPointF(w * 0.33, h * 0.45), QPointF(w * 0.5, h * 0.62));
    p.drawLine(QPointF(w * 0.67, h * 0.45), QPointF(w * 0.5, h * 0.62));
}

void AddKovaRackSet(std::vector<TPicture>& table)
{
    const struct {
        const char* name;
        int width;
        int height;
        TRackLook look;
    } pictures[] = {
        {"Kova Front Panel - 238x87.bmp", 238, 87, rkStandard},
        {"Kova Front Panel - Critical Alarm - 238x87.bmp", 238, 87, rkCritical},
        {"Kova Front Panel - Minor Alarm - 238x87.bmp", 238, 87, rkMinor},
        {"Kova Front Panel - Search - 238x87.bmp", 238, 87, rkSearch},
        {"Kova Front Panel - Unavailable - 238x87.bmp", 238, 87, rkUnavailable},
        {"Kova Front Panel - Failure - 238x87.bmp", 238, 87, rkFailure},
        {"Kova Front Panel - 148x42.bmp", 148, 42, rkStandard},
        {"Kova Front Panel - Alert - 148x42.bmp", 148, 42, rkAlert},
        {"Kova Front Panel - Critical Alarm - 148x42.bmp", 148, 42, rkCritical},
        {"Kova Front Panel - Minor Alarm - 148x42.bmp", 148, 42, rkMinor},
        {"Kova Front Panel - Unavailable - 148x42.bmp", 148, 42, rkUnavailable},
    };
    for (const auto& picture : pictures) {
        const TRackLook look = picture.look;
        table.push_back({QString::fromLatin1(picture.name), picture.width, picture.height,
                         [look](QPainter& p, const QSize& size) { DrawKovaRack(p, size, look); }});
    }
    table.push_back({"Inband Icon - Next Tx - 32x32.bmp", 32, 32, DrawInbandNextTx});
}


// ---- Kova front panel ------------------------------------------------------------------
// The rack's live front panel in its configuration window: an empty
// 900 x 247 chassis, one card face per card kind in three looks (normal,
// pointer over it, alarm), power supplies, lamps, level meter segments and
// the small overlays. The lamps are drawn on a magenta key colour, which
// the panel makes transparent.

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
    p.translate(w - 10, h - 70);
    p.rotate(-90);
    p.drawText(QRectF(0, -12, 150, 16), Qt::AlignLeft | Qt::AlignVCenter, label);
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
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour.darker(170), 1));
    QRadialGradient glow(size.width() * 0.4, size.height() * 0.4, size.width() * 0.6);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    p.setBrush(glow);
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
    if (size.height() > size.width() * 2) { // the tall loop-back badge
        p.drawText(QRect(0, 2, size.width(), 16), Qt::AlignCenter, "P");
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
        p.drawArc(QRect(3, 18, size.width() - 6, size.height() - 22), 30 * 16, 300 * 16);
    } else {
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    }
}

void DrawPsu(QPainter& p, const QSize& size, TTileLook look)
{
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

void AddKovaFrontPanelSet(std::vector<TPicture>& table)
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
    auto add = [&table](int picture, std::function<void(QPainter&, const QSize&)> draw) {
        const QSize size = KovaPanelPictureSize(picture);
        table.push_back({QString::fromLatin1(KovaPanelPictureFile(picture)), size.width(), size.height(), std::move(draw)});
    };
    add(kpEmpty, DrawEmptyRack);
    for (const TFace& face : faces) {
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
        for (int y = -s.width(); y < s.height(); y += 14)
            p.drawLine(0, y, s.width(), y + s.width());
    });
    for (bool configure : {true, false})
        for (bool large : {false, true})
            table.push_back({QString::fromLatin1(KovaSlotButtonPictureFile(configure, large)), large ? 78 : 58, 18,
                             [configure](QPainter& p, const QSize& s) { DrawSlotButton(p, s, configure); }});
}

// ---- The table --------------------------------------------------------------------

std::vector<TPicture> Pictures()
{
    std::vector<TPicture> table = {
        {"Computer - 32x32.bmp", 32, 32, DrawComputer},
    };
    AddBranchSet(table, "Building", GlyphBuilding);
    AddBranchSet(table, "Region", GlyphRegion);
    AddBranchSet(table, "Site", GlyphSite);
    AddBranchSet(table, "Studio", GlyphStudio);
    AddBranchSet(table, "Transmitter", GlyphTransmitter);
    AddKovaRackSet(table);
    AddKovaFrontPanelSet(table);
    return table;
}

// ---- Output ------------------------------------------------------------------------

QImage Render(const TPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(Paper);
    QPainter painter(&image);
    picture.draw(painter, image.size());
    painter.end();
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    if (path.endsWith(".jpg", Qt::CaseInsensitive)) {
        QImageWriter writer(path, "JPEG");
        writer.setQuality(95);
        return writer.write(image);
    }
    return image.save(path, "BMP");
}

QImage ContactSheet(const std::vector<TPicture>& table)
{
    constexpr int scale = 2, columns = 4, cellW = 240, cellH = 160;
    const int rows = int((table.size() + columns - 1) / columns);
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0x9a, 0xa5, 0xb1));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (size_t i = 0; i < table.size(); ++i) {
        const QImage image = Render(table[i]);
        const int x = int(i % columns) * cellW, y = int(i / columns) * cellH;
        QSize shown = image.size() * scale;
        if (shown.width() > cellW - 8 || shown.height() > cellH - 40) // wide pictures fit their cell
            shown = image.size().scaled(cellW - 8, cellH - 40, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(x + (cellW - shown.width()) / 2, y + 10), shown), image);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + cellH - 24, cellW, 20), Qt::AlignCenter, table[i].fileName);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString folder;
    QString sheetPath;
    bool listOnly = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--list") {
            listOnly = true;
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheetPath = args[++i];
        } else if (args[i].startsWith("-")) {
            err << "Usage: render_graphics [output-folder] [--list] [--sheet contact-sheet.png]\n";
            return 2;
        } else {
            folder = args[i];
        }
    }

    const std::vector<TPicture> table = Pictures();
    if (listOnly) {
        for (const TPicture& picture : table)
            out << picture.fileName << '\t' << picture.width << '\t' << picture.height << '\n';
        return 0;
    }

    if (folder.isEmpty())
        folder = GetGraphicsFolder();
    if (!QDir().mkpath(folder)) {
        err << "Cannot create the folder " << folder << '\n';
        return 1;
    }
    const QDir dir(folder);
    int failures = 0;
    for (const TPicture& picture : table) {
        const QString path = dir.filePath(picture.fileName);
        if (!Save(Render(picture), path)) {
            err << "Cannot write " << path << '\n';
            ++failures;
        }
    }
    out << "Wrote " << (table.size() - failures) << " pictures to " << QDir::toNativeSeparators(dir.absolutePath())
        << '\n';
    if (!sheetPath.isEmpty() && !ContactSheet(table).save(sheetPath, "PNG")) {
        err << "Cannot write " << sheetPath << '\n';
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
