// The tree node pictures of the six Ombrell models: the full view (the unit
// above the node's three lines of text) and the basic view (the unit at the
// left of the address and the name), in every state.
#include "ombrell_window/Ombrell_Pictures.h"

#include "ui/pictures/Picture_Drawing.h"

#include "ombrell/Ombrell.h"

#include <QPainter>

#include <set>

namespace pictures {

namespace {

// The face colour and the front's look of each model.
struct TModelFace {
    TQelUnitType Type;
    QColor Face;
    int Lamps; // status lamps on the front
};
constexpr int ModelCount = 6;
const TModelFace Faces[ModelCount] = {
    { utZentharNG, QColor(0x30, 0x36, 0x40), 3 },
    { utFerrowick, QColor(0x8f, 0x6a, 0x2e), 4 },
    { utPewtraStreamIn, QColor(0x2f, 0x7f, 0x5a), 2 },
    { utPewtraStreamOut, QColor(0x9c, 0x3a, 0x30), 2 },
    { utKovaAoIP, QColor(0x2e, 0x7f, 0x7f), 1 },
    { utBraidcaster, QColor(0x4a, 0x52, 0x9f), 5 },
};

// A unit's front in R: the box, its lamps and the state's mark.
void DrawFront(QPainter& p, const QRectF& r, const TModelFace& face, TRackLook look, const QString& label)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Ink, 1));
    p.setBrush(look == rkUnavailable ? QColor(0x9a, 0xa5, 0xb1) : face.Face);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const double lamp = std::min(6.0, r.height() / 4);
    for (int i = 0; i < face.Lamps; ++i) {
        p.setBrush(i == 0 ? NodeStateBand(look) : QColor(0xd8, 0xdc, 0xe2));
        p.drawEllipse(QRectF(r.right() - 8 - (i + 1) * (lamp + 3), r.top() + 4, lamp, lamp));
    }
    if (!label.isEmpty() && r.height() >= 20) {
        QFont font = p.font();
        font.setPixelSize(std::max(7, int(r.height() / 4)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Paper);
        p.drawText(r.adjusted(6, 0, -6, -3), Qt::AlignLeft | Qt::AlignBottom, label);
    }
    if (look != rkStandard) {
        p.setPen(QPen(Paper, 2, Qt::SolidLine, Qt::RoundCap));
        DrawStateMark(p, QPointF(r.left() + 9, r.top() + 9), 4, look);
    }
}

} // namespace

void AddOmbrellPictures(std::vector<TProgramPicture>& table)
{
    std::set<QByteArray> drawn;
    for (const TModelFace& face : Faces) {
        const TOmbrellModel* model = FindOmbrellModel(face.Type);
        if (!model)
            continue;
        // The node's sizes come from the model's layout.
        const TOmbrell::TNodeLayout& layout = TOmbrell::LayoutOf(face.Type);
        const TUnitPictureNames& n = model->Pictures;
        const struct {
            const char* Name;
            TRackLook Look;
            bool Basic;
        } pictures[] = {
            { n.Full, rkStandard, false }, { n.FullCritical, rkCritical, false }, { n.FullMinor, rkAlert, false },
            { n.FullSearch, rkSearch, false }, { n.FullUnavailable, rkUnavailable, false },
            { n.FullFailure, rkFailure, false }, { n.Basic, rkStandard, true }, { n.BasicAlert, rkAlert, true },
            { n.BasicCritical, rkCritical, true }, { n.BasicUnavailable, rkUnavailable, true },
        };
        const QString label = QString::fromLatin1(model->ModelText);
        for (const auto& picture : pictures) {
            if (!drawn.insert(picture.Name).second)
                continue;
            const bool basic = picture.Basic;
            const int width = basic ? 60 : layout.FullWidth - 2;
            const int height = basic ? layout.BasicHeight : layout.StatusTop - 2;
            const TRackLook look = picture.Look;
            table.push_back({ QString::fromLatin1(picture.Name), width, height,
                [face, look, basic, label](QPainter& p, const QSize& size) {
                    p.fillRect(QRect(QPoint(0, 0), size), Paper);
                    const QRectF box = basic ? QRectF(2, 3, size.width() - 6, size.height() - 6)
                                             : QRectF(40, 4, size.width() - 80, size.height() - 8);
                    DrawFront(p, box, face, look, basic ? QString() : label);
                } });
        }
    }
}

} // namespace pictures
