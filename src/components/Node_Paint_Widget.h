#pragma once
// Painters of the tree's nodes on the render engine's off-screen canvas:
// branch boxes, the local computer node and units, and their link lines.
// Pictures are read once per file and kept (a missing file is remembered as
// an empty picture).
#include <QHash>
#include <QImage>
#include <QString>

class QPainter;
class THierarchical_Render;
class TBranchObj;
class TComputer;
class TAbstractQelUnit;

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

    void DrawBranch(QPainter& p, TBranchObj& branch);
    void PaintBranchLink(QPainter& p, const TBranchObj& branch, int x, int y);
    void PaintComputer(QPainter& p, TComputer& computer);
    void PaintUnit(QPainter& p, TAbstractQelUnit& unit);
    void PaintUnitLink(QPainter& p, TAbstractQelUnit& unit, const THierarchical_Render* parent, int x, int y);
    // Draws a node of any kind (the engine's draw step).
    void PaintNode(QPainter& p, THierarchical_Render& node);
    void PaintLink(QPainter& p, THierarchical_Render& node, const THierarchical_Render* parent, int x, int y);

private:
    QHash<QString, QImage> m_pictures;
    QHash<QString, QImage> m_keyed;
};
