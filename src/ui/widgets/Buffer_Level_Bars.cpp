/*
 * Builds two captioned level bars in one group and redraws them from a buffer's size and fill
 * level. MakeBufferLevelBars creates the widgets, and each bar then works on its own through the
 * pointers it holds. Show splits into a size text and a height in pixels, and SetHeight does the
 * drawing.
 */
#include "ui/widgets/Buffer_Level_Bars.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int BarPanelWidth = 28;

// Fills one grid column from top to bottom: caption, panel, size text. The shape is a child of the
// panel and outside the grid, so SetHeight can place it by hand.
void MakeBar(QGroupBox* group, QGridLayout* grid, int column, const char* caption, const char* panelName,
    const char* shapeName, const char* sizeName, int panelHeight, TBufferLevelBar& bar)
{
    grid->addWidget(new QLabel(QString::fromLatin1(caption), group), 0, column, Qt::AlignHCenter);
    bar.Panel = new QFrame(group);
    bar.Panel->setObjectName(QString::fromLatin1(panelName));
    bar.Panel->setFrameShape(QFrame::Box);
    bar.Panel->setFixedSize(BarPanelWidth, panelHeight);
    bar.Shape = new QFrame(bar.Panel);
    bar.Shape->setObjectName(QString::fromLatin1(shapeName));
    bar.Shape->setAutoFillBackground(true);
    QPalette lime = bar.Shape->palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    bar.Shape->setPalette(lime);
    // Starts with no height at the panel's bottom edge, the same state Clear restores.
    bar.Shape->setGeometry(1, panelHeight, BarPanelWidth - 2, 0);
    grid->addWidget(bar.Panel, 1, column, Qt::AlignHCenter);
    bar.Size = new QLabel(QStringLiteral("?"), group);
    bar.Size->setObjectName(QString::fromLatin1(sizeName));
    // Wide enough from the start for the size text of the largest buffer a
    // unit reports (twice a 16-bit half size: "131k0"), so that a text set
    // while its page is hidden need not wait for a relayout to show whole.
    bar.Size->setAlignment(Qt::AlignCenter);
    bar.Size->setMinimumWidth(BarPanelWidth);
    bar.FitSizeText(TBufferLevelBar::SizeText(2 * 65535));
    grid->addWidget(bar.Size, 2, column, Qt::AlignHCenter);
}

} // namespace

// The widgets belong to their Qt parents. The returned struct holds bare pointers, so a copy
// drives the same bars and none may be used after the group is gone.
TBufferLevelBars MakeBufferLevelBars(QWidget* parent, int panelHeight)
{
    TBufferLevelBars bars;
    bars.Group = new QGroupBox(QStringLiteral("Buffer Levels..."), parent);
    bars.Group->setObjectName(QStringLiteral("gbxBufferLevels"));
    auto* grid = new QGridLayout(bars.Group);
    MakeBar(bars.Group, grid, 0, "Audio", "Receive_Buffer_Level_Panel", "Receive_Buffer_Level_Shape", "labRxBufSz",
        panelHeight, bars.Audio);
    MakeBar(bars.Group, grid, 1, "Aux", "Receive_Aux_Buffer_Level_Panel", "Receive_Aux_Buffer_Level_Shape",
        "labAuxRxBufSz", panelHeight, bars.Aux);
    return bars;
}

// Cuts off below a hundred bytes instead of rounding: 2,350 gives 23 hundreds, split into "2k3".
QString TBufferLevelBar::SizeText(qint64 bytes)
{
    const qint64 hundreds = qMax<qint64>(0, bytes) / 100;
    return QStringLiteral("%1k%2").arg(hundreds / 10).arg(hundreds % 10);
}

int TBufferLevelBar::Height(qint64 level, qint64 size, int panelHeight)
{
    if (size <= 0)
        return 0;
    // Multiplied in 64 bits before dividing, so the fraction survives as the remainder. With a 100
    // pixel panel and size 8, level 1 gives 12 rest 4, a tie that stays at the even 12; level 3
    // gives 37 rest 4 and goes up to 38.
    const qint64 scaled = qint64(panelHeight) * level;
    qint64 height = scaled / size;
    const qint64 rest = scaled % size;
    if (2 * rest > size || (2 * rest == size && (height & 1)))
        ++height;
    return int(height);
}

void TBufferLevelBar::Show(qint64 size, qint64 level) const
{
    ShowSize(size);
    SetHeight(Height(level, size, Panel->height()));
}

void TBufferLevelBar::ShowSize(qint64 size) const
{
    const QString text = SizeText(size);
    FitSizeText(text);
    Size->setText(text);
}

void TBufferLevelBar::FitSizeText(const QString& text) const
{
    // The minimum width only grows, so the label does not shrink again for a shorter text.
    const int need = Size->fontMetrics().horizontalAdvance(text) + 2;
    if (Size->minimumWidth() < need)
        Size->setMinimumWidth(need);
}

void TBufferLevelBar::Clear() const
{
    SetHeight(0);
    Size->setText(QStringLiteral("?"));
}

void TBufferLevelBar::SetHeight(int height) const
{
    // A level below zero or above the size is clamped here, since Height does not limit it. In a
    // 100 pixel panel a height of 38 starts at y 62.
    const int shown = qBound(0, height, Panel->height());
    Shape->setGeometry(1, Panel->height() - shown, Panel->width() - 2, shown);
    Panel->update();
}
