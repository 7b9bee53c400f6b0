// The Dunmore Lite unit's tree node pictures: a small portable codec seen
// from the front (an orange case with a display, four card keys, two level
// meters and the state lamp), in the full and the basic view of every state;
// and the empty front panel of the unit window (900 x 90), on which the
// window's panel draws its tiles, meters, LEDs and firmware text.
#include "dunmore_lite_window/DunmoreLite_Pictures.h"

#include "ui/pictures/Picture_Drawing.h"

#include "dunmore_lite/DLite.h"
#include "dunmore_lite_window/DLite_Front_Panel.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace pictures {

namespace {

void DrawDLiteUnit(QPainter& p, const QRectF& r, TRackLook look)
{
    const bool dimmed = look == rkSearch || look == rkUnavailable || look == rkFailure;
    const QColor band = NodeStateBand(look);
    const QColor caseColour = dimmed ? QColor(0x8a, 0x7a, 0x70) : QColor(0xd0, 0x6a, 0x1e);
    const double w = r.width(), h = r.height();
    p.setRenderHint(QPainter::Antialiasing);
    // Case with rounded corners and a darker front plate.
    p.setPen(QPen(Ink, 1));
    QLinearGradient shade(0, r.top(), 0, r.bottom());
    shade.setColorAt(0, caseColour.lighter(120));
    shade.setColorAt(1, caseColour.darker(120));
    p.setBrush(shade);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), h * 0.18, h * 0.18);
    const QRectF plate = r.adjusted(w * 0.03, h * 0.14, -w * 0.03, -h * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x2f, 0x36));
    p.drawRoundedRect(plate, 2, 2);
    // Display at the left.
    const QRectF display(plate.left() + plate.width() * 0.04, plate.top() + plate.height() * 0.2,
        plate.width() * 0.26, plate.height() * 0.6);
    p.setBrush(dimmed ? QColor(0x20, 0x26, 0x2e) : QColor(0x10, 0x40, 0x30));
    p.drawRect(display);
    if (!dimmed) {
        p.setBrush(QColor(0x9f, 0xf0, 0xb0));
        p.drawRect(QRectF(display.left() + 2, display.top() + display.height() * 0.3, display.width() * 0.55,
            std::max(1.0, display.height() * 0.14)));
    }
    // Four card keys: system, audio, aux, IP.
    const double key = std::min(plate.height() * 0.5, plate.width() * 0.07);
    for (int i = 0; i < 4; ++i) {
        const QRectF k(plate.left() + plate.width() * (0.38 + i * 0.09), plate.top() + (plate.height() - key) / 2,
            key, key);
        p.setBrush(QColor(0xe6, 0xe1, 0xd8));
        p.drawEllipse(k);
    }
    // Two level meters and the state lamp at the right.
    const double meterH = plate.height() * 0.7;
    for (int i = 0; i < 2; ++i) {
        const QRectF bar(plate.left() + plate.width() * (0.8 + i * 0.05), plate.top() + (plate.height() - meterH) / 2,
            std::max(1.5, plate.width() * 0.02), meterH);
        p.setBrush(QColor(0x10, 0x10, 0x10));
        p.drawRect(bar);
        if (!dimmed) {
            const double lit = bar.height() * (0.4 + 0.2 * i);
            p.setBrush(QColor(0x30, 0xe0, 0x50));
            p.drawRect(QRectF(bar.left(), bar.bottom() - lit, bar.width(), lit));
        }
    }
    const double lamp = std::max(1.0, h * 0.07);
    p.setBrush(look == rkStandard ? QColor(0x4c, 0xd9, 0x7b) : band);
    p.drawEllipse(QPointF(plate.right() - plate.width() * 0.04, plate.center().y()), lamp, lamp);
    // State band along the foot of the case.
    p.setBrush(band);
    p.drawRect(QRectF(r.left() + w * 0.1, r.bottom() - std::max(2.0, h * 0.12), w * 0.8, std::max(2.0, h * 0.08)));
}

// The empty front panel. The window's panel draws over it: the firmware
// text ending at x 191 from y 79, the tiles in (233..484, 26..80), the level
// meters at x 527, 556, 609 and 638 from y 20 to 79, the LEDs at (805, 42)
// and (805, 70). Those places are left plain and dark.
void DrawEmptyFrontPanel(QPainter& p, const QSize& size)
{
    const int w = size.width(), h = size.height();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient caseShade(0, 0, 0, h);
    caseShade.setColorAt(0, QColor(0xdc, 0x7a, 0x2c));
    caseShade.setColorAt(1, QColor(0xa8, 0x52, 0x14));
    p.fillRect(QRect(0, 0, w, h), caseShade);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x2a, 0x31));
    p.drawRoundedRect(QRectF(8, 6, w - 16, h - 12), 6, 6);
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xf0, 0xa0, 0x50));
    p.drawText(QRect(24, 14, 180, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZENTHAR"));
    font.setPixelSize(9);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(0xc8, 0xcc, 0xd2));
    p.drawText(QRect(24, 38, 180, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("IP AUDIO CODEC"));
    // The card key bay and its labels.
    p.setPen(QPen(QColor(0x50, 0x56, 0x60), 1));
    p.setBrush(QColor(0x1a, 0x1d, 0x22));
    p.drawRoundedRect(QRectF(226.5, 19.5, 265, 66), 5, 5);
    // Meter windows with their scale, and the LED labels.
    p.drawRoundedRect(QRectF(520.5, 16.5, 50, 68), 3, 3);
    p.drawRoundedRect(QRectF(602.5, 16.5, 50, 68), 3, 3);
    p.setPen(QColor(0xc8, 0xcc, 0xd2));
    p.drawText(QRect(520, 4, 50, 12), Qt::AlignCenter, QStringLiteral("IN"));
    p.drawText(QRect(602, 4, 50, 12), Qt::AlignCenter, QStringLiteral("OUT"));
    p.drawText(QRect(700, 40, 100, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("RECEIVE"));
    p.drawText(QRect(700, 68, 100, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ALARM"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3e, 0x46));
    p.drawEllipse(QRectF(805, 42, 12, 12));
    p.drawEllipse(QRectF(805, 70, 12, 12));
}

} // namespace

void AddDunmoreLitePictures(std::vector<TProgramPicture>& table)
{
    AddCompactNodeSet(table, TDLite::NodePictures, DrawDLiteUnit);
    table.push_back({QString::fromLatin1(DunmoreLite::DefaultBackgroundPictureFile), DunmoreLite::BackgroundWidth,
        DunmoreLite::BackgroundHeight, DrawEmptyFrontPanel});
}

} // namespace pictures
