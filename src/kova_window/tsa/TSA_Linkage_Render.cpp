/*
 * Paints a strip of link lines over a large bus caption. The owner refills the lines with
 * ClearLines and AddLine and then calls update; the widget does not work out any lines itself.
 */
#include "kova_window/tsa/TSA_Linkage_Render.h"

#include <QPainter>

TTSA_Linkage_Render::TTSA_Linkage_Render(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTSA_Linkage_Render"));
    // Painted whole every time (double-buffered by the widget system).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTSA_Linkage_Render::SetTDMBusA(bool on)
{
    m_busA = on;
    update();
}

// Does not repaint, so that a whole set of lines can be added at the cost of one update by the
// caller.
void TTSA_Linkage_Render::AddLine(const QPoint& from, const QPoint& to)
{
    m_lines.emplace_back(from, to);
}

void TTSA_Linkage_Render::ClearLines()
{
    m_lines.clear();
}

void TTSA_Linkage_Render::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(60);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(96, 96, 96));
    // The caption is drawn before the lines, so the lines run over it.
    p.drawText(QRect(300, 28, width() - 300, height() - 28), Qt::AlignLeft | Qt::AlignTop,
        m_busA ? QStringLiteral("TDM BUS A") : QStringLiteral("TDM BUS B"));
    p.setPen(QPen(Qt::black, 1));
    for (const QLine& line : m_lines)
        p.drawLine(line);
}
