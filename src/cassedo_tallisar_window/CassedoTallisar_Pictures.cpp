// The codec units' pictures: the tree node of the four models (full and
// basic view, one per state), each model's front panel for the unit
// window's tile (937 x 97), the tile's four buttons in their looks (normal,
// pointer over it or chosen, warning, alarm), the "Local Active" mark and
// the commit and revert buttons. The level bars, the LEDs and the
// remove-alarm icon are the ones the rack's panel draws too.
#include "cassedo_tallisar_window/CassedoTallisar_Pictures.h"

#include "ui/pictures/Picture_Drawing.h"

#include "cassedo_tallisar/CassedoTallisar_Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

using namespace CassedoTallisarPictures;

// ---- Tree node ------------------------------------------------------------------------
// A 1U codec seen from the front. The full view's picture keeps its lower
// part free for the node's three lines of text (status, address, name), so
// the unit sits in the top 60 pixels; the basic view's small unit sits at
// the left, leaving the right for the address and the name.

struct TCodecNodeColours {
    QColor band;  // state band and the alarm lamp
    QColor face;  // front face
    bool dimmed;  // no lamps lit
};

TCodecNodeColours CodecNodeColoursFor(TRackLook look)
{
    switch (look) {
    case rkSearch: return {NodeStateBand(look), QColor(0x56, 0x60, 0x6d), true};
    case rkUnavailable: return {NodeStateBand(look), QColor(0x7a, 0x82, 0x8c), true};
    case rkFailure: return {NodeStateBand(look), QColor(0x4a, 0x36, 0x3a), true};
    default: return {NodeStateBand(look), QColor(0x4a, 0x55, 0x63), false};
    }
}

void DrawCodecUnit(QPainter& p, const QRectF& r, TRackLook look)
{
    const TCodecNodeColours colours = CodecNodeColoursFor(look);
    const double w = r.width(), h = r.height();
    p.setRenderHint(QPainter::Antialiasing);
    // Body with rack ears.
    const double ear = w * 0.04;
    p.setPen(QPen(Ink, 1));
    p.setBrush(InkSoft);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const QRectF face(r.left() + ear, r.top() + 1.5, w - 2 * ear, h - 3);
    QLinearGradient shade(0, face.top(), 0, face.bottom());
    shade.setColorAt(0, colours.face.lighter(125));
    shade.setColorAt(1, colours.face.darker(115));
    p.setBrush(shade);
    p.drawRect(face);
    // Display at the left.
    p.setPen(Qt::NoPen);
    const QRectF display(face.left() + face.width() * 0.05, face.top() + h * 0.2, face.width() * 0.28, h * 0.45);
    p.setBrush(colours.dimmed ? QColor(0x20, 0x26, 0x2e) : QColor(0x10, 0x30, 0x40));
    p.drawRect(display);
    if (!colours.dimmed) {
        p.setBrush(QColor(0x7f, 0xe0, 0xff));
        p.drawRect(QRectF(display.left() + 2, display.top() + display.height() * 0.25, display.width() * 0.6,
            std::max(1.0, display.height() * 0.12)));
        p.drawRect(QRectF(display.left() + 2, display.top() + display.height() * 0.55, display.width() * 0.4,
            std::max(1.0, display.height() * 0.12)));
    }
    // Four card keys in the middle (MCU, Audio, IP, Aux).
    const double key = std::min(h * 0.42, face.width() * 0.07);
    for (int i = 0; i < 4; ++i) {
        const QRectF k(face.left() + face.width() * (0.4 + i * 0.085), face.top() + (face.height() - key) / 2, key, key);
        p.setBrush(QColor(0xd8, 0xdd, 0xe3));
        p.drawRoundedRect(k, 1.5, 1.5);
    }
    // Level meters and lamps at the right.
    const double meterH = face.height() * 0.6;
    for (int i = 0; i < 4; ++i) {
        const QRectF bar(face.left() + face.width() * (0.76 + i * 0.03), face.top() + (face.height() - meterH) / 2,
            std::max(1.5, face.width() * 0.012), meterH);
        p.setBrush(QColor(0x20, 0x20, 0x10));
        p.drawRect(bar);
        if (!colours.dimmed) {
            const double lit = bar.height() * (0.35 + 0.15 * (i % 2));
            p.setBrush(QColor(0x30, 0xe0, 0x50));
            p.drawRect(QRectF(bar.left(), bar.bottom() - lit, bar.width(), lit));
        }
    }
    const double lamp = std::max(1.0, h * 0.07);
    const QPointF lampAt(face.right() - face.width() * 0.05, face.top() + face.height() * 0.3);
    p.setBrush(colours.dimmed ? QColor(0x30, 0x38, 0x40) : QColor(0x4c, 0xd9, 0x7b));
    p.drawEllipse(lampAt, lamp, lamp);
    p.setBrush(look == rkStandard ? QColor(0x30, 0x38, 0x40) : colours.band);
    p.drawEllipse(QPointF(lampAt.x(), face.top() + face.height() * 0.7), lamp, lamp);
    // State band under the face.
    p.setBrush(colours.band);
    p.drawRect(QRectF(face.left(), face.bottom() - std::max(2.0, h * 0.1), face.width(), std::max(2.0, h * 0.1)));
}

// ---- Front panels ------------------------------------------------------------------------
// 937 x 97. The tile draws over the panel: the revision text ending at
// (287, 70) (a Mivane's at (155, 81)), "Local Active" at (173, 27), the four
// buttons in (320..571, 26..82), the level meters at x 598..606, 627..635,
// 686..694 and 715..723 from y 21 to 78, and on a Pellaro or Mivane the two LEDs at (865, 45) and (865, 75).
// The panel leaves those places plain, in colours the texts read on.

struct TPanelLook {
    QColor face;    // the front
    QColor trim;    // lines, model badge
    QColor label;   // printed labels
};

TPanelLook PanelLookFor(TQelUnitType model)
{
    switch (model) {
    case utPellaro: return {QColor(0xe4, 0xe8, 0xdf), QColor(0x6a, 0x5a, 0x8f), QColor(0x3a, 0x40, 0x36)};
    case utMivane: return {QColor(0x2c, 0x33, 0x3d), QColor(0x8f, 0x4f, 0x7a), QColor(0xd8, 0xdd, 0xe3)};
    case utTallisar: return {QColor(0xd6, 0xd8, 0xcc), QColor(0x2e, 0x6b, 0x8f), QColor(0x3d, 0x42, 0x00)};
    case utCassedo:
    default: return {QColor(0xda, 0xd9, 0xce), QColor(0x3a, 0x7d, 0x6e), QColor(0x3d, 0x42, 0x00)};
    }
}

QFont PanelFont(int pixels, bool bold)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void DrawFrontPanel(QPainter& p, const QSize& size, TQelUnitType model, const QString& name)
{
    const TPanelLook look = PanelLookFor(model);
    const int w = size.width(), h = size.height();
    p.setRenderHint(QPainter::Antialiasing);
    // Ears with screw holes, then the brushed front.
    p.fillRect(0, 0, w, h, look.face.darker(140));
    QLinearGradient front(0, 0, 0, h);
    front.setColorAt(0, look.face.lighter(108));
    front.setColorAt(0.5, look.face);
    front.setColorAt(1, look.face.darker(110));
    p.fillRect(QRect(22, 1, w - 44, h - 2), front);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1a, 0x1e, 0x24));
    for (int x : {11, w - 11})
        for (int y : {20, h - 20})
            p.drawEllipse(QPointF(x, y), 4, 4);
    // Model badge and name at the left; the revision text goes below it.
    p.setBrush(look.trim);
    p.drawRoundedRect(QRectF(34, 14, 8, h - 28), 3, 3);
    p.setPen(look.label);
    p.setFont(PanelFont(20, true));
    p.drawText(QRect(50, 16, 150, 26), Qt::AlignLeft | Qt::AlignVCenter, name.toUpper());
    p.setFont(PanelFont(9, false));
    p.drawText(QRect(50, 42, 150, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ISDN / IP AUDIO CODEC"));
    // The button bay.
    p.setPen(QPen(look.face.darker(150), 1));
    p.setBrush(look.face.darker(118));
    p.drawRoundedRect(QRectF(312.5, 18.5, 267, 71), 6, 6);
    p.setPen(look.label);
    p.setFont(PanelFont(8, false));
    const char* const keys[4] = {"SYSTEM", "AUDIO", "CONNECTION", "AUX / WIZARD"};
    for (int i = 0; i < 4; ++i)
        p.drawText(QRect(316 + i * 65, 83, 64, 12), Qt::AlignHCenter | Qt::AlignTop, keys[i]);
    // Meter windows and their scale.
    p.setPen(QPen(look.face.darker(160), 1));
    p.setBrush(QColor(0x10, 0x12, 0x0c));
    p.drawRoundedRect(QRectF(592.5, 16.5, 49, 66), 3, 3);
    p.drawRoundedRect(QRectF(680.5, 16.5, 49, 66), 3, 3);
    p.setPen(look.label);
    p.setFont(PanelFont(8, true));
    p.drawText(QRect(592, 84, 50, 11), Qt::AlignCenter, QStringLiteral("IN"));
    p.drawText(QRect(680, 84, 50, 11), Qt::AlignCenter, QStringLiteral("OUT"));
    p.setFont(PanelFont(7, false));
    for (int i = 0; i < 4; ++i) {
        const int y = 22 + i * 16;
        const QString mark = QString::number(-i * 10);
        p.drawText(QRect(645, y - 5, 32, 10), Qt::AlignCenter, mark);
    }
    // Lamp labels (the LEDs themselves are drawn by the tile).
    p.setFont(PanelFont(8, false));
    p.drawText(QRect(790, 40, 70, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("CONNECTED"));
    p.drawText(QRect(790, 70, 70, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ALARM"));
    p.setPen(QPen(look.face.darker(130), 1));
    p.setBrush(look.face.darker(125));
    p.drawEllipse(QPointF(871, 51), 6.5, 6.5);
    p.drawEllipse(QPointF(871, 81), 6.5, 6.5);
    // A thin line in the model's colour along the top and the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(look.trim);
    p.drawRect(QRectF(22, 1, w - 44, 2));
    p.drawRect(QRectF(22, h - 3, w - 44, 2));
}

// ---- Tile buttons ----------------------------------------------------------------------

enum TButtonLook { blNormal, blSelected, blWarning, blAlarm };

void DrawGlyph(QPainter& p, const QRectF& r, const QString& kind, const QColor& c)
{
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF m = r.center();
    if (kind == QLatin1String("MCU")) { // a gear-like chip
        p.drawRect(QRectF(m.x() - 6, m.y() - 6, 12, 12));
        for (int i = -1; i <= 1; ++i) {
            p.drawLine(QPointF(m.x() + i * 4, m.y() - 6), QPointF(m.x() + i * 4, m.y() - 9));
            p.drawLine(QPointF(m.x() + i * 4, m.y() + 6), QPointF(m.x() + i * 4, m.y() + 9));
        }
    } else if (kind == QLatin1String("AUDIO")) { // a wave
        QPainterPath wave;
        wave.moveTo(m.x() - 10, m.y());
        for (int i = 0; i < 4; ++i)
            wave.quadTo(QPointF(m.x() - 7.5 + i * 5, m.y() + (i % 2 ? 8 : -8)), QPointF(m.x() - 5 + i * 5, m.y()));
        p.drawPath(wave);
    } else if (kind == QLatin1String("IP")) { // linked nodes
        p.drawLine(QPointF(m.x() - 8, m.y() + 5), QPointF(m.x(), m.y() - 5));
        p.drawLine(QPointF(m.x(), m.y() - 5), QPointF(m.x() + 8, m.y() + 5));
        p.setBrush(c);
        for (const QPointF& at : {QPointF(m.x() - 8, m.y() + 5), QPointF(m.x(), m.y() - 5), QPointF(m.x() + 8, m.y() + 5)})
            p.drawEllipse(at, 2.5, 2.5);
    } else if (kind == QLatin1String("AUX")) { // a plug
        p.drawRoundedRect(QRectF(m.x() - 7, m.y() - 4, 14, 9), 2, 2);
        p.drawLine(QPointF(m.x() - 3, m.y() - 4), QPointF(m.x() - 3, m.y() - 9));
        p.drawLine(QPointF(m.x() + 3, m.y() - 4), QPointF(m.x() + 3, m.y() - 9));
        p.drawLine(QPointF(m.x(), m.y() + 5), QPointF(m.x(), m.y() + 9));
    } else { // the wizard: a wand with a star
        p.drawLine(QPointF(m.x() - 8, m.y() + 8), QPointF(m.x() + 3, m.y() - 3));
        p.setBrush(c);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = i % 2 ? 2.2 : 5.5;
            const QPointF at(m.x() + 5 + rr * std::cos(a), m.y() - 5 + rr * std::sin(a));
            if (i == 0)
                star.moveTo(at);
            else
                star.lineTo(at);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.drawPath(star);
    }
}

// A rounded key of a base colour on the dark bay, with its glyph and label.
void DrawKey(QPainter& p, const QSize& size, const QColor& base, const QString& kind, const QColor& glyph,
    const QString& label, const QColor& ink)
{
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(0, 0, w, h), QColor(0x20, 0x24, 0x2a));
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient key(0, 0, 0, h);
    key.setColorAt(0, base.lighter(135));
    key.setColorAt(1, base.darker(125));
    p.setPen(QPen(base.darker(170), 1));
    p.setBrush(key);
    p.drawRoundedRect(QRectF(2.5, 2.5, w - 5, h - 5), 6, 6);
    DrawGlyph(p, QRectF(0, 6, w, h * 0.5), kind, glyph);
    p.setPen(ink);
    p.setFont(PanelFont(label.size() > 5 ? 8 : 10, true));
    p.drawText(QRectF(0, h * 0.62, w, h * 0.3), Qt::AlignCenter, label);
}

void DrawTileButton(QPainter& p, const QSize& size, const QString& label, const QString& kind, TButtonLook look)
{
    QColor base(0x3b, 0x4a, 0x5c);
    QColor ink(0xe8, 0xee, 0xf4);
    switch (look) {
    case blSelected: base = QColor(0x3f, 0x7f, 0xc0); ink = Qt::white; break;
    case blWarning: base = QColor(0xe0, 0x9a, 0x10); ink = QColor(0x20, 0x18, 0x00); break;
    case blAlarm: base = QColor(0xc8, 0x1e, 0x2b); ink = Qt::white; break;
    case blNormal: break;
    }
    DrawKey(p, size, base, kind, ink, label, ink);
}

// The Connection Wizard's button: a wand on a green key.
void DrawWizardButton(QPainter& p, const QSize& size, bool selected)
{
    const QColor base = selected ? QColor(0x4c, 0xb0, 0x6a) : QColor(0x2e, 0x7d, 0x4a);
    DrawKey(p, size, base, QStringLiteral("WIZARD"), QColor(0xff, 0xf2, 0x9e), QStringLiteral("WIZARD"), Qt::white);
}

void DrawLocalActive(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0xf0, 0xa0, 0x10));
    p.setPen(QColor(0x30, 0x20, 0x00));
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    p.setFont(PanelFont(11, true));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("LOCAL ACTIVE"));
}

void DrawCommitButton(QPainter& p, const QSize& size, bool commit)
{
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(0, 0, w, h), commit ? QColor(0x1f, 0x8a, 0x4c) : QColor(0xb3, 0x3a, 0x20));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (commit) {
        const QPointF tick[3] = {{8, h / 2}, {13, h - 7}, {22, 6}};
        p.drawPolyline(tick, 3);
    } else {
        p.drawLine(QPointF(9, 7), QPointF(20, h - 7));
        p.drawLine(QPointF(20, 7), QPointF(9, h - 7));
    }
    p.setFont(PanelFont(12, true));
    p.drawText(QRectF(28, 0, w - 32, h), Qt::AlignLeft | Qt::AlignVCenter,
        commit ? QStringLiteral("Commit") : QStringLiteral("Revert"));
}

void AddTileSet(std::vector<TProgramPicture>& table)
{
    const TQelUnitType models[] = {utCassedo, utTallisar, utPellaro, utMivane};
    for (TQelUnitType model : models) {
        const QString file = QString::fromLatin1(DefaultPanelPictureFile(model));
        const QString name = file.left(file.indexOf(QLatin1String(" Front Panel")));
        table.push_back({file, 937, 97,
            [model, name](QPainter& p, const QSize& s) { DrawFrontPanel(p, s, model, name); }});
    }
    const struct {
        int Picture;
        const char* Label;
        const char* Kind;
        TButtonLook Look;
    } buttons[] = {
        {McuButton, "MCU", "MCU", blNormal},       {McuSelected, "MCU", "MCU", blSelected},
        {McuAlarm, "MCU", "MCU", blAlarm},         {IPButton, "IP", "IP", blNormal},
        {IPSelected, "IP", "IP", blSelected},      {IPAlarm, "IP", "IP", blAlarm},
        {IPWarning, "IP", "IP", blWarning},        {AudioButton, "AUDIO", "AUDIO", blNormal},
        {AudioSelected, "AUDIO", "AUDIO", blSelected}, {AudioAlarm, "AUDIO", "AUDIO", blAlarm},
        {AudioWarning, "AUDIO", "AUDIO", blWarning},
    };
    for (const auto& button : buttons) {
        const QString label = QString::fromLatin1(button.Label), kind = QString::fromLatin1(button.Kind);
        const TButtonLook look = button.Look;
        table.push_back({QString::fromLatin1(TilePictureFile(button.Picture)), 56, 56,
            [label, kind, look](QPainter& p, const QSize& s) { DrawTileButton(p, s, label, kind, look); }});
    }
    for (bool selected : {false, true}) {
        table.push_back({QString::fromLatin1(FourthButtonFile(false, selected)), 56, 56,
            [selected](QPainter& p, const QSize& s) {
                DrawTileButton(p, s, QStringLiteral("AUX"), QStringLiteral("AUX"), selected ? blSelected : blNormal);
            }});
        table.push_back({QString::fromLatin1(FourthButtonFile(true, selected)), 56, 56,
            [selected](QPainter& p, const QSize& s) { DrawWizardButton(p, s, selected); }});
    }
    table.push_back({QString::fromLatin1(TilePictureFile(LocalActive)), 120, 20, DrawLocalActive});
    table.push_back({QString::fromLatin1(CommitButtonFile), 100, 24,
        [](QPainter& p, const QSize& s) { DrawCommitButton(p, s, true); }});
    table.push_back({QString::fromLatin1(RevertButtonFile), 100, 24,
        [](QPainter& p, const QSize& s) { DrawCommitButton(p, s, false); }});
}

} // namespace

void AddCassedoTallisarPictures(std::vector<TProgramPicture>& table)
{
    AddCompactNodeSet(table, NodePictures, DrawCodecUnit);
    AddTileSet(table);
}

} // namespace pictures
