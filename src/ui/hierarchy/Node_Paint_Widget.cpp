/*
 * Paints branches, units and the computer node, and the lines between them, from layers of cached
 * images. BeginPaint comes first: it fixes the graphics folder for unit pictures and empties the
 * caches when that folder changes. PaintNode and PaintLink choose the painter by the node's class.
 * Links are only collected, and the next PaintNode draws them before its box, so a box covers the
 * lines queued ahead of it. Files read by Picture feed the stretched branch pictures and the unit
 * pictures, and finished unit tiles are built from the latter.
 */
#include "ui/hierarchy/Node_Paint_Widget.h"

#include "base/Abstract_Qel_Unit.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

// The result refers to an entry of the cache: it holds only until the next insertion or
// ClearPictures. A failed read is stored as a null image, so the file isn't tried again on each
// paint.
const QImage& TNodePainter::Picture(const QString& file)
{
    auto it = m_pictures.constFind(file);
    if (it == m_pictures.constEnd()) {
        QImageReader reader(file);
        QImage image = reader.read();
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        it = m_pictures.insert(file, image);
    }
    return *it;
}

const QImage& TNodePainter::KeyedPicture(const QString& file, int width, int height)
{
    // Each size has its own entry, with a key such as "box.png|64x48".
    const QString key = file + QLatin1Char('|') + QString::number(width) + QLatin1Char('x') + QString::number(height);
    auto it = m_keyed.constFind(key);
    if (it == m_keyed.constEnd()) {
        QImage image = Picture(file);
        if (!image.isNull()) {
            if (image.width() != width || image.height() != height)
                image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The loop below reads each pixel as a QRgb and compares exact values, which needs 32
            // bits per pixel and colours not multiplied by alpha.
            image = image.convertToFormat(QImage::Format_ARGB32);
            bool keyed = false;
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (line[x] == TransparentColour) {
                        // Zero is alpha 0 as well as black, so the pixel is fully transparent.
                        line[x] = 0;
                        keyed = true;
                    }
            }
            // A picture with nothing transparent is copied, not blended.
            image = image.convertToFormat(keyed ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        }
        it = m_keyed.insert(key, image);
    }
    return *it;
}

void TNodePainter::ClearPictures()
{
    // The caches go together because the branch, keyed and unit layers hold images derived from
    // m_pictures; clearing that one alone would leave old pictures on show.
    m_branchPictures.clear();
    m_pictures.clear();
    m_keyed.clear();
    m_unitPictures.clear();
    m_labels.clear();
    m_unitTiles.clear();
}

void TNodePainter::BeginPaint()
{
    const QString folder = GetGraphicsFolder();
    if (folder != m_graphicsFolder) {
        ClearPictures();
        m_graphicsFolder = folder;
    }
}

const QImage& TNodePainter::UnitPicture(const QByteArray& name)
{
    auto it = m_unitPictures.constFind(name);
    if (it == m_unitPictures.constEnd()) {
        // The name is joined directly to the folder, so the folder has to end with its separator.
        // Picture marks are looked up here too.
        const QString file = m_graphicsFolder + QString::fromLatin1(name);
        it = m_unitPictures.insert(name, Picture(file));
        // The node is painted without it; said once per name.
        if (it->isNull() && !name.isEmpty())
            Console().AddWarning("Could not load the node picture " + file.toLocal8Bit());
    }
    return *it;
}

const QImage& TNodePainter::Label(const QPainter& p, const QByteArray& text)
{
    // The text alone is the key: the font of the first call stays in the label until
    // ClearPictures, so callers should use one font for all labels.
    auto it = m_labels.constFind(text);
    if (it == m_labels.constEnd()) {
        const QString s = QString::fromLatin1(text);
        const QFontMetrics metrics = p.fontMetrics();
        // An empty text would give a width of 0 and a null image, on which QPainter can't start;
        // hence at least one pixel each way.
        QImage image(std::max(1, metrics.horizontalAdvance(s)), std::max(1, metrics.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(p.font());
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent puts the top of the text at row 0.
        painter.drawText(0, metrics.ascent(), s);
        painter.end();
        it = m_labels.insert(text, image);
    }
    return *it;
}

// ---- Branches -------------------------------------------------------------------------

void TNodePainter::DrawBranch(QPainter& p, TBranchObj& branch)
{
    const QRect box(branch.Left(), branch.Top(), branch.Width(), branch.Height());
    const auto& files = branch.PictureFiles();
    // The standard picture decides: without it the branch is a white box, even if pictures for
    // other states are set.
    if (files[TBranchObj::bpStandard].isEmpty()) {
        p.fillRect(box, Qt::white);
    } else {
        const QString* file = &files[size_t(branch.PictureToDraw())];
        if (file->isEmpty())
            file = &files[TBranchObj::bpStandard];
        // This entry spares building the text key of KeyedPicture on every paint. It is compared
        // with the file and size now wanted, so a state change, a resize or another branch at the
        // same address makes it anew.
        TBranchPictureCache& cached = m_branchPictures[&branch];
        if (!cached.Made || cached.Width != branch.Width() || cached.Height != branch.Height()
            || cached.File != *file) {
            cached.File = *file;
            cached.Width = branch.Width();
            cached.Height = branch.Height();
            cached.Image = KeyedPicture(*file, branch.Width(), branch.Height());
            cached.Made = true;
        }
        const QImage& picture = cached.Image;
        if (picture.isNull())
            p.fillRect(box, Qt::white);
        else
            p.drawImage(box.topLeft(), picture);
    }
    if (branch.Selected()) {
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size. Taking 1 off
        // keeps the frame inside the box: at width 64 it covers columns 0 to 63.
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const QByteArray name = branch.ShortDescription().trimmed();
    if (!name.isEmpty()) {
        const QImage& label = Label(p, name);
        // The label is centred and may stick out: 80 pixels on a 60 pixel branch start 10 to its
        // left. The height is divided first, in whole numbers, so a height of 60 puts the label at
        // 7 * 7 = 49.
        p.drawImage(branch.Left() + (branch.Width() - label.width()) / 2, branch.Top() + 7 * (branch.Height() / 8),
            label);
    }
    branch.SetDrawnInView(true);
}

void TNodePainter::PaintBranchLink(QPainter&, const TBranchObj& branch, int x, int y)
{
    int sx = 0;
    int sy = 0;
    branch.LinkStart(x, y, sx, sy);
    // The line runs to the middle of the branch; its box, when painted afterwards, hides the inner
    // part.
    m_blackLines.append(QLine(sx, sy, branch.Left() + branch.Width() / 2, branch.Top() + branch.Height() / 2));
}

// ---- The computer node ----------------------------------------------------------------

void TNodePainter::PaintComputer(QPainter& p, TComputer& computer)
{
    const int l = computer.Left();
    const int t = computer.Top();
    const int w = computer.Width();
    const int h = computer.Height();
    p.fillRect(QRect(l, t, w, h), Qt::white);
    p.setPen(Qt::black);
    p.drawLine(l, t, l, t + h);
    p.drawLine(l, t, l + w, t);
    p.setPen(Qt::white);
    p.drawLine(l, t + h - 1, l + w, t + h - 1);
    p.drawLine(l + w, t, l + w, t + h);
    const QImage& picture = Picture(GetGraphicsFolder() + QLatin1String(TComputer::PictureFileName));
    if (!picture.isNull())
        p.drawImage(l + 34, t + 10, picture);
    const QFontMetrics metrics = p.fontMetrics();
    p.setPen(Qt::black);
    // Centres one line of text across the node; y is the top of the text, and the ascent turns it
    // into a baseline.
    const auto centred = [&](const QByteArray& bytes, int y) {
        const QString text = QString::fromLatin1(bytes);
        p.drawText(l + (w - metrics.horizontalAdvance(text)) / 2, y + metrics.ascent(), text);
    };
    centred(computer.LastPrimaryIPAddress(), t + 55);
    centred(computer.ShortDescription(), t + 70);
    computer.SetDrawnInView(true);
}

// ---- Units ------------------------------------------------------------------------------

QImage TNodePainter::MakeUnitTile(const QImage& picture, int width, int height, bool basic, bool current) const
{
    QImage tile(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter p(&tile);
    const QRect box(0, 0, width, height);
    p.setBrush(Qt::NoBrush);
    if (basic) {
        // The picture starts at the corner and the frame is drawn afterwards, over its outermost
        // pixels.
        if (!picture.isNull())
            p.drawImage(0, 0, picture);
        p.setPen(QPen(current ? Qt::red : Qt::black, 1));
        p.drawRect(box.adjusted(0, 0, -1, -1));
    } else {
        p.setPen(Qt::black);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(Qt::gray);
        // The grey lines sit just inside the right and bottom frame. A picture exactly 2 pixels
        // smaller than the tile covers them; they show beside a smaller one.
        p.drawLine(box.right() - 1, box.top() + 1, box.right() - 1, box.bottom() - 1);
        p.drawLine(box.left() + 1, box.bottom() - 1, box.right() - 1, box.bottom() - 1);
        if (!picture.isNull())
            p.drawImage(1, 1, picture);
        // Drawn after the picture because the second red ring lies on the picture's edge.
        if (current) {
            p.setPen(QPen(Qt::red, 1));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.drawRect(box.adjusted(1, 1, -2, -2));
        }
    }
    return tile;
}

void TNodePainter::PaintUnit(QPainter& p, TAbstractQelUnit& unit)
{
    TUnitTileKey key {unit.CurrentPictureName(), 0, 0, 0};
    const QImage& picture = UnitPicture(key.Name);
    const bool basic = unit.BasicView();
    // A node the model has not sized yet takes the size of its picture.
    if ((unit.Width() <= 0 || unit.Height() <= 0) && !picture.isNull()) {
        // The size is written back to the node, so links and later paints use it too. A 32 x 32
        // picture gives 32 x 32 in basic view, otherwise 34 x 34 to leave a pixel of frame on each
        // side.
        unit.SetWidth(picture.width() + (basic ? 0 : 2));
        unit.SetHeight(picture.height() + (basic ? 0 : 2));
    }
    key.Width = unit.Width();
    key.Height = unit.Height();
    // The flags are part of the key, so a unit that becomes current gets another tile and not a
    // stale frame; basic and current together give 3.
    key.Flags = (basic ? 1 : 0) | (unit.IsCurrentView() ? 2 : 0);
    // A node without a size, whose picture is missing as well, draws nothing but is still marked
    // as drawn below.
    if (key.Width > 0 && key.Height > 0) {
        auto it = m_unitTiles.constFind(key);
        if (it == m_unitTiles.constEnd())
            it = m_unitTiles.insert(key, MakeUnitTile(picture, key.Width, key.Height, basic, key.Flags & 2));
        p.drawImage(unit.Left(), unit.Top(), *it);
        // Marks are painted each time and not kept in the tile, so units with different texts can
        // share one tile and a changed text needs no new one.
        PaintMarks(p, unit, unit.NodeMarks());
    }
    unit.SetDrawnInView(true);
}

void TNodePainter::PaintMarks(QPainter& p, const THierarchical_Render& node, const QList<TNodeMark>& marks)
{
    if (marks.isEmpty())
        return;
    const QRect box(node.Left(), node.Top(), node.Width(), node.Height());
    // The clip, font and pen set below must not leak into the nodes painted next.
    p.save();
    p.setClipRect(box);
    for (const TNodeMark& mark : marks) {
        if (mark.Kind == TNodeMark::PictureMark) {
            const QImage& picture = UnitPicture(mark.Text);
            if (!picture.isNull())
                p.drawImage(box.left() + mark.X, box.top() + mark.Y, picture);
            continue;
        }
        QFont font = p.font();
        if (mark.PointSize > 0)
            font.setPointSize(mark.PointSize);
        if (mark.PointDelta != 0)
            font.setPointSize(std::max(1, QFontInfo(font).pointSize() + mark.PointDelta));
        // A text wider than the node takes a smaller font, down to 6
        // points, and past that loses its middle: it never runs off the
        // node's edge.
        QString text = QString::fromLatin1(mark.Text);
        // In a node 100 wide, a centred text has 96 pixels, and a left or right one with X = 5 has
        // 93.
        const int room = box.width() - (mark.Align == TNodeMark::AlignCentre ? 4 : mark.X + 2);
        QFontMetrics metrics(font);
        while (metrics.horizontalAdvance(text) > room && QFontInfo(font).pointSize() > 6) {
            font.setPointSize(QFontInfo(font).pointSize() - 1);
            metrics = QFontMetrics(font);
        }
        // Reached with text still too wide only at 6 points or less. With no room at all the text
        // stays whole and the clip cuts it.
        if (room > 0 && metrics.horizontalAdvance(text) > room)
            text = metrics.elidedText(text, Qt::ElideMiddle, room);
        const int width = metrics.horizontalAdvance(text);
        int x = box.left() + mark.X;
        // X counts from the right edge here: width 100, X = 5 and a text of 40 start it at 55. A
        // centred mark ignores X.
        if (mark.Align == TNodeMark::AlignRight)
            x = box.left() + box.width() - mark.X - width;
        else if (mark.Align == TNodeMark::AlignCentre)
            x = box.left() + (box.width() - width) / 2;
        const int y = box.top() + mark.Y;
        // fromRgba keeps the alpha, so a see-through ground lets the picture show behind the text.
        p.fillRect(QRect(x, y, width, metrics.height()), QColor::fromRgba(mark.Ground));
        p.setFont(font);
        p.setPen(QColor::fromRgba(mark.Colour));
        p.drawText(x, y + metrics.ascent(), text);
    }
    p.restore();
}

void TNodePainter::PaintUnitLink(QPainter&, TAbstractQelUnit& unit, const THierarchical_Render* parent, int x,
    int y)
{
    // Unit links join the lower right corners of the two nodes, unlike branch links, which end in
    // the middle of the box.
    const int ux = unit.Left() + unit.Width();
    const int uy = unit.Top() + unit.Height();
    if (parent)
        m_blackLines.append(QLine(parent->Left() + parent->Width(), parent->Top() + parent->Height(), ux, uy));
    // An in-band child gets a further line from its parent unit, whatever node was passed as
    // parent. While a reconnect is active, a white line also runs from the given point to the
    // unit.
    if (unit.IsInBandChild()) {
        if (TAbstractQelUnit* up = unit.ParentQelUnit())
            m_blackLines.append(QLine(up->Left() + up->Width(), up->Top() + up->Height(), ux, uy));
        if (unit.InBandReconnectActive())
            m_whiteLines.append(QLine(x, y, ux, uy));
    }
}

void TNodePainter::FlushLinks(QPainter& p)
{
    // Black goes first so that white lines stay visible where they cross. Each list is emptied
    // once drawn, or its lines would be repeated over later boxes. Links queued after the last
    // PaintNode wait here until the caller flushes once more.
    if (!m_blackLines.isEmpty()) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLines(m_blackLines);
        m_blackLines.clear();
    }
    if (!m_whiteLines.isEmpty()) {
        p.setPen(QPen(Qt::white, 1));
        p.drawLines(m_whiteLines);
        m_whiteLines.clear();
    }
}

// ---- Dispatch ---------------------------------------------------------------------------

void TNodePainter::PaintNode(QPainter& p, THierarchical_Render& node)
{
    // Has to come before the box, which would otherwise be crossed by the lines queued so far.
    FlushLinks(p);
    if (auto* branch = qobject_cast<TBranchObj*>(&node))
        DrawBranch(p, *branch);
    else if (auto* unit = qobject_cast<TAbstractQelUnit*>(&node))
        PaintUnit(p, *unit);
    else if (auto* computer = qobject_cast<TComputer*>(&node))
        PaintComputer(p, *computer);
}

void TNodePainter::PaintLink(QPainter& p, THierarchical_Render& node, const THierarchical_Render* parent, int x,
    int y)
{
    // Nothing is drawn yet, only queued for FlushLinks. The computer node and other classes add no
    // line.
    if (auto* branch = qobject_cast<TBranchObj*>(&node))
        PaintBranchLink(p, *branch, x, y);
    else if (auto* unit = qobject_cast<TAbstractQelUnit*>(&node))
        PaintUnitLink(p, *unit, parent, x, y);
}
