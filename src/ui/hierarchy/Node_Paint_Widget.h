#pragma once
// Painters of the tree's nodes on the render engine's off-screen canvas:
// branch boxes, the local computer node and units, and their link lines.
// Pictures are read once per file and kept (a missing file is remembered as
// an empty picture).
#include <QHash>
#include <QByteArray>
#include <QImage>
#include <QLine>
#include <QList>
#include <QString>

class QPainter;
class THierarchical_Render;
class TBranchObj;
class TComputer;
class TAbstractQelUnit;
struct TNodeMark;

class TNodePainter {
public:
    // Light grey drawn transparent on branch pictures.
    static constexpr QRgb TransparentColour = 0xFFC0C0C0;

    // The picture of a file (full path); a null image when it cannot be read.
    const QImage& Picture(const QString& file);
    // The same picture stretched to a size, with the transparent colour
    // made transparent (branch pictures).
    const QImage& KeyedPicture(const QString& file, int width, int height);
    void ClearPictures();
    // Called once before each paint (reads the graphics folder).
    void BeginPaint();
    // A text in black on white, rendered once per text.
    const QImage& Label(const QPainter& p, const QByteArray& text);

    void DrawBranch(QPainter& p, TBranchObj& branch);
    void PaintBranchLink(QPainter& p, const TBranchObj& branch, int x, int y);
    void PaintComputer(QPainter& p, TComputer& computer);
    void PaintUnit(QPainter& p, TAbstractQelUnit& unit);
    // The model's texts and marks over a unit's picture, clipped to the node.
    void PaintMarks(QPainter& p, const THierarchical_Render& node, const QList<TNodeMark>& marks);
    void PaintUnitLink(QPainter& p, TAbstractQelUnit& unit, const THierarchical_Render* parent, int x, int y);
    // Draws a node of any kind (the engine's draw step).
    void PaintNode(QPainter& p, THierarchical_Render& node);
    void PaintLink(QPainter& p, THierarchical_Render& node, const THierarchical_Render* parent, int x, int y);
    // Link lines are gathered and drawn together (black, then white) by
    // FlushLinks; the engine flushes before every box, so boxes still
    // cover line ends.
    void FlushLinks(QPainter& p);

private:
    // The finished picture of a unit node: by picture, size and frame.
    struct TUnitTileKey {
        QByteArray Name;
        int Width;
        int Height;
        int Flags; // 1 basic view, 2 current
        bool operator==(const TUnitTileKey& o) const
        {
            return Width == o.Width && Height == o.Height && Flags == o.Flags && Name == o.Name;
        }
    };
    friend size_t qHash(const TUnitTileKey& k, size_t seed) { return qHash(k.Name, seed) ^ size_t(k.Width * 31 + k.Height * 7 + k.Flags); }
    QImage MakeUnitTile(const QImage& picture, int width, int height, bool basic, bool current) const;
    QHash<TUnitTileKey, QImage> m_unitTiles;
    QList<QLine> m_blackLines;
    QList<QLine> m_whiteLines;

    // The picture a branch showed last, kept with what it was made from.
    struct TBranchPictureCache {
        QString File;
        int Width = 0;
        int Height = 0;
        QImage Image; // shared with the cache of keyed pictures
        bool Made = false;
    };
    const QImage& UnitPicture(const QByteArray& name);

    QString m_graphicsFolder;
    QHash<QString, QImage> m_pictures;
    QHash<QString, QImage> m_keyed;
    QHash<QByteArray, QImage> m_unitPictures;
    QHash<const TBranchObj*, TBranchPictureCache> m_branchPictures;
    QHash<QByteArray, QImage> m_labels;
};
