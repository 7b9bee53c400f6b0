#include "ui/widgets/Buffer_Level_Bars.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int BarPanelWidth = 28;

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
    bar.Shape->setGeometry(1, panelHeight, BarPanelWidth - 2, 0);
    grid->addWidget(bar.Panel, 1, column, Qt::AlignHCenter);
    bar.Size = new QLabel(QStringLiteral("?"), group);
    bar.Size->setObjectName(QString::fromLatin1(sizeName));
    grid->addWidget(bar.Size, 2, column, Qt::AlignHCenter);
}

} // namespace

QGroupBox* MakeBufferLevelBars(QWidget* parent, int panelHeight, TBufferLevelBar& audio, TBufferLevelBar& aux)
{
    auto* group = new QGroupBox(QStringLiteral("Buffer Levels..."), parent);
    group->setObjectName(QStringLiteral("gbxBufferLevels"));
    auto* grid = new QGridLayout(group);
    MakeBar(group, grid, 0, "Audio", "Receive_Buffer_Level_Panel", "Receive_Buffer_Level_Shape", "labRxBufSz",
        panelHeight, audio);
    MakeBar(group, grid, 1, "Aux", "Receive_Aux_Buffer_Level_Panel", "Receive_Aux_Buffer_Level_Shape",
        "labAuxRxBufSz", panelHeight, aux);
    return group;
}

void SetBufferLevelShape(QFrame* shape, int height)
{
    auto* panel = shape->parentWidget();
    const int shown = qBound(0, height, panel->height());
    shape->setGeometry(1, panel->height() - shown, panel->width() - 2, shown);
    panel->update();
}
