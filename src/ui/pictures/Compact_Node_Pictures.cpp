// The tree node pictures of the compact unit models (one box each): the
// full and the basic view in every state, around the model's own front.
#include "ui/pictures/Picture_Drawing.h"

#include <QPainter>

#include <set>

namespace pictures {

namespace {

// Width of the unit's front in the basic view; the state bar is placed relative to it.
constexpr int BasicUnitWidth = 46;

} // namespace

// Outside the unnamed namespace because the models' own front drawers use the same colours.
QColor NodeStateBand(TRackLook look)
{
    switch (look) {
    case rkMinor: return ColoursFor(alMinor).accent;
    case rkAlert: return ColoursFor(alMajor).accent;
    case rkCritical: return ColoursFor(alCritical).accent;
    case rkSearch: return QColor(0x5a, 0xa9, 0xe6);
    case rkUnavailable: return QColor(0x9a, 0xa5, 0xb1);
    case rkFailure: return QColor(0x7a, 0x12, 0x1a);
    case rkStandard:
    default: return QColor(0x2e, 0xa0, 0x5a);
    }
}

namespace {

void DrawNodeFull(QPainter& p, const QSize& size, TRackLook look, TUnitFrontDrawer draw)
{
    p.fillRect(QRect(QPoint(0, 0), size), Paper);
    // In a 238 x 87 picture the front takes 230 x 52 pixels from (4, 4), which leaves the lower 31
    // rows blank.
    const QRectF unit(4, 4, size.width() - 8, 52);
    draw(p, unit, look);
    if (look != rkStandard) {
        // DrawStateMark sets only the brush, so the pen must be chosen before the call.
        p.setPen(QPen(Paper, 2, Qt::SolidLine, Qt::RoundCap));
        DrawStateMark(p, QPointF(unit.left() + 10, unit.top() + 10), 4, look);
    }
}

void DrawNodeBasic(QPainter& p, const QSize& size, TRackLook look, TUnitFrontDrawer draw)
{
    p.fillRect(QRect(QPoint(0, 0), size), Paper);
    draw(p, QRectF(1, 2, BasicUnitWidth, size.height() - 4), look);
    // The front drawer may leave antialiasing on; the bar needs it off for sharp edges. At 153 x
    // 23 the bar covers x 49 to 51 and is 17 pixels high.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(NodeStateBand(look));
    p.drawRect(QRect(BasicUnitWidth + 3, 3, 3, size.height() - 6));
}

} // namespace

void AddCompactNodeSet(std::vector<TProgramPicture>& table, const TUnitPictureNames& names, TUnitFrontDrawer draw)
{
    const struct {
        const char* name;
        TRackLook look;
    } pictures[] = {
        {names.Full, rkStandard},           {names.FullCritical, rkCritical},
        {names.FullMinor, rkAlert},         {names.FullSearch, rkSearch},
        {names.FullUnavailable, rkUnavailable}, {names.FullFailure, rkFailure},
        {names.Basic, rkStandard},          {names.BasicAlert, rkAlert},
        {names.BasicCritical, rkCritical},  {names.BasicMinor, rkAlert},
        {names.BasicUnavailable, rkUnavailable},
    };
    std::set<QByteArray> drawn;
    for (const auto& picture : pictures) {
        const QByteArray name(picture.name);
        // A model may leave a name empty or use one file for several states. The first entry with
        // a name wins, so the table gets each name once per call.
        if (name.isEmpty() || !drawn.insert(name).second)
            continue;
        const TRackLook look = picture.look;
        // The name's ending alone decides size and view; any other name is drawn as the full 238 x
        // 87 picture.
        const bool basic = name.endsWith("153x23.bmp");
        table.push_back({QString::fromLatin1(name), basic ? 153 : 238, basic ? 23 : 87,
            [look, basic, draw](QPainter& p, const QSize& size) {
                if (basic)
                    DrawNodeBasic(p, size, look, draw);
                else
                    DrawNodeFull(p, size, look, draw);
            }});
    }
}

} // namespace pictures
