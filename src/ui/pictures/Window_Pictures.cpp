// Pictures of the operator windows: the unit model pictures of the unit
// lists, the clock window's status pictures, the print button's printer and
// the scan wizard's two side pictures (files, in the picture table).
#include "ui/pictures/Picture_Drawing.h"

#include "settings/Unit_Class_Table.h"

#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pictures {

namespace {

// ModelLook maps the class table's shapes to these, so a new shape needs a case there and in
// DrawDevice. DrawNetworkWizard also tests for dsRack to choose its row height.
enum TDeviceShape { dsRack, dsOneU, dsPortable, dsCard };

struct TModelLook {
    TDeviceShape Shape;
    // Has no effect for dsRack, because the rack drawing takes no face colour.
    QColor Face;
};

// The look the model's class row gives it (a 1U box for an unknown model).
TModelLook ModelLook(int model)
{
    const TUnitClass* row = FindUnitClass(model);
    if (!row)
        return {dsOneU, InkSoft};
    // fromRgb ignores the alpha byte, so the face is opaque whatever the top byte of FaceRgb
    // holds.
    const QColor face = QColor::fromRgb(QRgb(row->Look.FaceRgb));
    switch (row->Look.Shape) {
    case TUnitLook::Rack: return {dsRack, face};
    case TUnitLook::Portable: return {dsPortable, face};
    case TUnitLook::Card: return {dsCard, face};
    // Leaves the switch for the return below, which also catches a shape value no case names.
    case TUnitLook::OneU: break;
    }
    return {dsOneU, face};
}

// A 1U unit: a long box with a display, lamps and a row of keys.
void DrawOneU(QPainter& p, const QRectF& r, const QColor& face)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 2, 2);
    const double h = r.height();
    // Without this the display, keys and lamps would each get the ink outline of the box.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0x40));
    const QRectF display(r.left() + r.width() * 0.08, r.top() + h * 0.25, r.width() * 0.34, h * 0.5);
    p.drawRect(display);
    p.setBrush(QColor(0x7f, 0xe0, 0xff));
    p.drawRect(QRectF(display.left() + 2, display.top() + 2, display.width() * 0.6, 2));
    p.drawRect(QRectF(display.left() + 2, display.top() + 6, display.width() * 0.4, 2));
    // The keys start at 0.50, 0.59, 0.68 and 0.77 of the width and the last ends at 0.83, which
    // keeps the row clear of the right edge and of the display, which ends at 0.42.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(0xe8, 0xec, 0xf0));
        p.drawRoundedRect(QRectF(r.left() + r.width() * (0.5 + i * 0.09), r.top() + h * 0.55, r.width() * 0.06,
                              h * 0.22), 1, 1);
    }
    p.setBrush(QColor(0x4c, 0xd9, 0x7b));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.53, r.top() + h * 0.3), 1.6, 1.6);
    p.setBrush(QColor(0xf0, 0xb0, 0x20));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.6, r.top() + h * 0.3), 1.6, 1.6);
}

// A portable unit: a rounded box with a display and two level knobs.
void DrawPortable(QPainter& p, const QRectF& r, const QColor& face)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0x40));
    const QRectF display(r.left() + r.width() * 0.1, r.top() + r.height() * 0.18, r.width() * 0.45,
        r.height() * 0.4);
    p.drawRect(display);
    p.setBrush(QColor(0x7f, 0xe0, 0xff));
    p.drawRect(QRectF(display.left() + 2, display.top() + 3, display.width() * 0.7, 2));
    p.setBrush(QColor(0xe8, 0xec, 0xf0));
    // The radius follows the height but the knob centres follow the width, so the proportions
    // matter. In a 78.4 x 38 box the radius is about 6.1 and the centres are 13.3 apart, which
    // leaves a narrow gap; a much narrower box would make the knobs overlap.
    const double k = r.height() * 0.16;
    p.drawEllipse(QPointF(r.left() + r.width() * 0.7, r.top() + r.height() * 0.38), k, k);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.87, r.top() + r.height() * 0.38), k, k);
    p.setBrush(QColor(0x20, 0x25, 0x2c));
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(r.left() + r.width() * (0.1 + i * 0.09), r.top() + r.height() * 0.72, r.width() * 0.06,
            r.height() * 0.12));
}

// A plug-in card seen from the side: board, connectors and a front plate.
void DrawCard(QPainter& p, const QRectF& r, const QColor& face)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(0x2f, 0x6a, 0x3a));
    // The board begins where the front plate ends, at 12 % of the width, and is 10 % shorter at
    // top and bottom, so the plate stands out beyond it.
    p.drawRect(r.adjusted(r.width() * 0.12, r.height() * 0.1, 0, -r.height() * 0.1));
    p.setBrush(face);
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.12, r.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x25, 0x2c));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + r.width() * (0.25 + i * 0.22), r.top() + r.height() * 0.3, r.width() * 0.15,
            r.height() * 0.25));
    p.setBrush(QColor(0xd9, 0xb0, 0x40));
    // The board's lower edge lies 10 % above the bottom of r, so this strip starts exactly there
    // and shows below the board.
    p.drawRect(QRectF(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.1, r.width() * 0.6, r.height() * 0.06));
}

// Fits the model's shape into the area: a rack fills it, a 1U box takes 60 % of the height, a
// portable 70 % and a card 80 % of the width, each centred. In the 112 x 38 area of
// UnitModelPicture a 1U box is 22.8 high, and a portable is 78.4 wide.
void DrawDevice(QPainter& p, const QRectF& area, int model)
{
    const TModelLook look = ModelLook(model);
    switch (look.Shape) {
    case dsRack: {
        const QRectF r(area.left(), area.top(), area.width(), area.height());
        p.save();
        // DrawKovaRack takes a size but no position, so the origin moves to the area's corner. The
        // save and restore around it keep the shift out of the caller's later drawing.
        p.translate(r.topLeft());
        DrawKovaRack(p, r.size().toSize(), rkStandard);
        p.restore();
        break;
    }
    case dsOneU:
        DrawOneU(p, QRectF(area.left(), area.center().y() - area.height() * 0.3, area.width(), area.height() * 0.6),
            look.Face);
        break;
    case dsPortable:
        DrawPortable(p, QRectF(area.center().x() - area.width() * 0.35, area.top(), area.width() * 0.7, area.height()),
            look.Face);
        break;
    case dsCard:
        DrawCard(p, area.adjusted(area.width() * 0.1, 0, -area.width() * 0.1, 0), look.Face);
        break;
    }
}

const QColor SelectionBack(0x33, 0x66, 0xcc);

// ---- The scan wizard's side pictures ---------------------------------------------

// Model: the model the wizard's scan mode looks for (-1: none).
void DrawNetworkWizard(QPainter& p, const QSize& size, int model)
{
    const double w = size.width(), h = size.height();
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, ScreenTop);
    back.setColorAt(1, ScreenBottom);
    p.fillRect(QRectF(0, 0, w, h), back);
    p.setRenderHint(QPainter::Antialiasing);
    // The computer at the top, the units found below it on one network line.
    p.save();
    // Doubled, the 32-unit square is 64 pixels wide, hence half of that left of the middle. It
    // spans y 18 to 82, just above the line that starts at 84.
    p.translate(w / 2 - 32, 18);
    p.scale(2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 4, 4);
    DrawComputer(p, QSize(32, 32));
    p.restore();
    const double spine = 24;
    p.setPen(QPen(Paper, 2));
    p.drawLine(QPointF(w / 2, 84), QPointF(w / 2, 100));
    p.drawLine(QPointF(spine, 100), QPointF(w / 2, 100));
    p.drawLine(QPointF(spine, 100), QPointF(spine, h - 60));
    // For a width of 160 this gives 114: the units span x 36 to 150 and their panels 32 to 154, so
    // both stay inside the picture.
    const double deviceW = w - spine - 22;
    const double deviceH = ModelLook(model).Shape == dsRack ? 42 : 30;
    for (int i = 0; i < 4; ++i) {
        const double y = 118 + i * 56;
        // Keeps the units above the magnifier. With a height of 360 the limit is 310: the rows at
        // 118, 174 and 230 fit, while the one at 286 would end at 316, or 328 for a rack, so three
        // units are drawn.
        if (y + deviceH > h - 50)
            break;
        p.setPen(QPen(Paper, 2));
        p.drawLine(QPointF(spine, y + deviceH / 2), QPointF(spine + 10, y + deviceH / 2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(spine + 8, y - 4, deviceW + 8, deviceH + 8), 4, 4);
        DrawDevice(p, QRectF(spine + 12, y, deviceW, deviceH), model);
    }
    // A magnifying glass over the bottom of the line: the search.
    const QPointF lens(w - 44, h - 42);
    p.setPen(QPen(Paper, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(lens, 17, 17);
    p.setPen(QPen(QColor(0xf0, 0xb0, 0x20), 6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 18.4 from the centre, on the rim of radius 17 drawn with a pen 4
    // wide, so the two join without a gap.
    p.drawLine(lens + QPointF(13, 13), lens + QPointF(28, 28));
}

// The model a network scan mode looks for (-1: none).
int ScanModel(int mode)
{
    const TUnitClass* row = UnitClassOfScanMode(mode);
    // A mode without a class row still gets a picture: -1 goes through ModelLook like any model
    // number and takes the 1U look when no row is found.
    return row ? int(row->Type) : -1;
}

} // namespace

void AddWizardPictures(std::vector<TProgramPicture>& table)
{
    // The scan mode is looked up when the picture is drawn, not when the table is built, so the
    // class rows need to be in place only by then.
    table.push_back({QString::fromLatin1(NetworkWizardPicture), 160, 360,
        [](QPainter& p, const QSize& s) { DrawNetworkWizard(p, s, ScanModel(0)); }});
    table.push_back({QString::fromLatin1(NetworkWizardBriscaPicture), 160, 360,
        [](QPainter& p, const QSize& s) { DrawNetworkWizard(p, s, ScanModel(1)); }});
}

} // namespace pictures

using namespace pictures;

// A const at namespace scope is private to its file by default; the extern declaration in
// Program_Pictures.h, included above, is what makes these two names visible to other files. The
// ".bmp" ending also selects the format in SavePicture.
const char* const NetworkWizardPicture = "Network Wizard.bmp";
const char* const NetworkWizardBriscaPicture = "Network Wizard Brisca.bmp";

// ---- Unit model pictures --------------------------------------------------------------

QImage UnitModelPicture(TQelUnitType model, bool selected)
{
    QImage image(UnitModelPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted over
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(SelectionBack);
        p.drawRoundedRect(QRectF(0, 0, image.width(), image.height()), 4, 4);
    }
    // The unit takes y 4 to 42 and the name y 44 to 62, so the two never share a row of the 64
    // pixels.
    DrawDevice(p, QRectF(8, 4, image.width() - 16, 38), model);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in pixels, not points, so the name keeps its height in the 18-pixel strip whatever the
    // screen's resolution.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(selected ? Paper : Ink);
    // The model indexes the name table directly, so it must be one of the table's models; the 1U
    // fallback of ModelLook does not cover this step.
    p.drawText(QRect(0, 44, image.width(), 18), Qt::AlignCenter,
        QString::fromLatin1(UnitModelNames[int(model)]));
    // Painting ends before the image is handed out, so no painter is still active on it when the
    // caller receives it.
    p.end();
    return image;
}

QImage UnitModelIcon(TQelUnitType model)
{
    QImage image(UnitModelIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no room for a name here: a 1-pixel margin leaves 30 x 14 for the unit, and a 1U box
    // becomes 8.4 high.
    DrawDevice(p, QRectF(1, 1, image.width() - 2, image.height() - 2), model);
    p.end();
    return image;
}

QIcon UnitModelListIcon(TQelUnitType model)
{
    QIcon icon;
    // QPixmap needs a running QGuiApplication, so icons cannot be made before it exists.
    icon.addPixmap(QPixmap::fromImage(UnitModelPicture(model, false)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(UnitModelPicture(model, true)), QIcon::Selected);
    return icon;
}

// ---- Status pictures ------------------------------------------------------------------

namespace {

// Works in the fixed 16 x 16 grid: radius 6.5 plus half the pen reaches 7.25 from the centre,
// inside the edge. It leaves its own pen and brush set, so callers choose theirs again before
// drawing on top.
void DrawClockFace(QPainter& p, const QColor& rim, const QColor& face)
{
    p.setPen(QPen(rim, 1.5));
    p.setBrush(face);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(rim, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

} // namespace

QImage ClockStatusPicture(int index)
{
    // Must list the same indexes as the switch below. One added only to the switch would still
    // give a null image, and one added only here would give an empty transparent picture.
    if (index != 4 && index != 6 && index != 9 && index != 13)
        return QImage();
    QImage image(StatusPictureSize, StatusPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 4: // connected: a green disc with a tick
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0xa0, 0x5a));
        p.drawEllipse(QPointF(8, 8), 7, 7);
        p.setPen(QPen(Paper, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        break;
    case 6: // no real-time clock: a grey clock struck through in red
        DrawClockFace(p, InkSoft, Paper);
        p.setPen(QPen(QColor(0xc8, 0x1e, 0x2b), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        break;
    // The braces are needed because arrow is initialised inside this case; without them the jump
    // to case 13 would cross that initialisation, which C++ does not allow.
    case 9: { // NTP in use: a blue clock with the network's sync arrow
        DrawClockFace(p, ColoursFor(alStandard).accent, ColoursFor(alStandard).tint);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0xa0, 0x5a));
        QPainterPath arrow;
        arrow.moveTo(9, 16);
        arrow.lineTo(16, 16);
        arrow.lineTo(16, 9);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case 13: { // requires authentication: a padlock
        p.setPen(QPen(InkSoft, 1.8));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse. It ends at y 6, where the two straight legs take
        // over.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        p.setPen(QPen(QColor(0x9a, 0x70, 0x00), 1));
        p.setBrush(QColor(0xe8, 0xb0, 0x20));
        // Drawn after the shackle, so the body, which starts at y 7.5, covers the ends of the legs
        // at y 8.
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawEllipse(QPointF(8, 10.8), 1.4, 1.4);
        p.drawRect(QRectF(7.4, 11, 1.2, 2.8));
        break;
    }
    }
    p.end();
    return image;
}

QImage PrinterPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    // The half-pixel coordinates centre the 1-wide outlines on whole pixels, which keeps them
    // sharp under antialiasing.
    p.drawRect(QRectF(4.5, 1.5, 7, 5)); // paper going in
    p.setBrush(QColor(0x8c, 0x99, 0xa8));
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5); // body
    p.setBrush(Paper);
    // The order makes the depth: the body has covered the foot of the upper sheet, and this page
    // now covers the lower part of the body.
    p.drawRect(QRectF(4.5, 9.5, 7, 5)); // the printed page
    p.setPen(QPen(InkSoft, 1));
    p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    p.drawLine(QPointF(6, 13), QPointF(9, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4c, 0xd9, 0x7b));
    p.drawEllipse(QPointF(12.5, 7.5), 0.9, 0.9);
    p.end();
    return image;
}
