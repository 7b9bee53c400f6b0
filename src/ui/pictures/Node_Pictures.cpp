// The hierarchy's node pictures: the computer node, the branch boxes and
// the Kova rack in the full and the basic view.
#include "ui/pictures/Picture_Drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictures {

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

namespace {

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

void AddBranchSet(std::vector<TProgramPicture>& table, const QString& prefix, const TGlyph& glyph)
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

} // namespace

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
    DrawStateMark(p, QPointF(stateBand.right() - band * 0.9, stateBand.center().y()), band * 0.28, look);
}

void DrawStateMark(QPainter& p, const QPointF& c, double m, TRackLook look)
{
    p.setBrush(Qt::NoBrush);
    switch (look) {
    case rkSearch:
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

namespace {

// The basic view's node, 148 x 42: a small rack at the left and a white
// band at the right, where the node writes its address and name (right-
// aligned 6 pixels inside the edge, 8-point type), so that the texts never
// lie over the cards. A thin bar in the state's colour parts the two.
constexpr int BasicRackWidth = 40;

void DrawKovaBasic(QPainter& p, const QSize& size, TRackLook look)
{
    p.fillRect(QRect(QPoint(0, 0), size), Paper);
    p.save();
    DrawKovaRack(p, QSize(BasicRackWidth, size.height()), look);
    p.restore();
    const TRackColours colours = RackColoursFor(look);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.band);
    p.drawRect(QRect(BasicRackWidth + 2, 3, 3, size.height() - 6));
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

void AddKovaRackSet(std::vector<TProgramPicture>& table)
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
        const bool basic = picture.width < 238;
        table.push_back({QString::fromLatin1(picture.name), picture.width, picture.height,
                         [look, basic](QPainter& p, const QSize& size) {
                             if (basic)
                                 DrawKovaBasic(p, size, look);
                             else
                                 DrawKovaRack(p, size, look);
                         }});
    }
    table.push_back({"Inband Icon - Next Tx - 32x32.bmp", 32, 32, DrawInbandNextTx});
}

} // namespace

void AddNodePictures(std::vector<TProgramPicture>& table)
{
    table.push_back({"Computer - 32x32.bmp", 32, 32, DrawComputer});
    AddBranchSet(table, "Building", GlyphBuilding);
    AddBranchSet(table, "Region", GlyphRegion);
    AddBranchSet(table, "Site", GlyphSite);
    AddBranchSet(table, "Studio", GlyphStudio);
    AddBranchSet(table, "Transmitter", GlyphTransmitter);
    AddKovaRackSet(table);
}

} // namespace pictures
