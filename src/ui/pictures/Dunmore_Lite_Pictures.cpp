// The Dunmore Lite unit's tree node pictures: a small portable codec seen
// from the front (an orange case with a display, four card keys, two level
// meters and the state lamp), in the full and the basic view of every state.
#include "ui/pictures/Picture_Drawing.h"

#include "dunmore_lite/DLite.h"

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

} // namespace

void AddDunmoreLitePictures(std::vector<TProgramPicture>& table)
{
    AddCompactNodeSet(table, TDLite::NodePictures, DrawDLiteUnit);
}

} // namespace pictures
