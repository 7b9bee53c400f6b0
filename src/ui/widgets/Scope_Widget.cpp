/*
 * Plots lines that move left as time steps pass. A timer drives Step, which lets the callback set
 * the lines' current positions, stores them in one ring buffer per line and asks for a repaint;
 * painting and Values read the buffers back from oldest to newest. The rings share one head and
 * one count, and their dimensions must match the lines and the steps, so changing either clears
 * the history.
 */
#include "ui/widgets/Scope_Widget.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

TScope_Widget::TScope_Widget(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(75);
    connect(&m_timer, &QTimer::timeout, this, &TScope_Widget::Step);
    setMinimumSize(120, 60);
}

void TScope_Widget::Reset()
{
    m_ring.assign(m_lines.size(), std::vector<double>(size_t(m_steps), 0.0));
    m_head = 0;
    m_count = 0;
}

void TScope_Widget::SetTimeSteps(int steps)
{
    // Two is the least that works, since paintEvent divides by m_steps - 1.
    m_steps = std::max(2, steps);
    Reset();
}

void TScope_Widget::SetRange(double low, double high)
{
    m_low = low;
    // A high end strictly above the low one keeps PixelOf from dividing by zero and its clamp
    // bounds in order.
    m_high = high > low ? high : low + 1;
    update();
}

void TScope_Widget::SetGrid(int columns, int rows, const QColor& colour)
{
    m_gridColumns = std::max(1, columns);
    m_gridRows = std::max(1, rows);
    m_gridColour = colour;
    update();
}

int TScope_Widget::AddLine(const QString& name, const QColor& colour, double position)
{
    m_lines.push_back({name, colour, position});
    Reset();
    return int(m_lines.size()) - 1;
}

void TScope_Widget::SetActive(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void TScope_Widget::Step()
{
    // The callback comes first, so the positions it sets are stored in this same step.
    if (OnUpdate)
        OnUpdate(*this);
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_ring[i][size_t(m_head)] = m_lines[i].Position;
    m_head = (m_head + 1) % m_steps;
    m_count = std::min(m_count + 1, m_steps);
    ++m_stepCount;
    update();
}

void TScope_Widget::Clear()
{
    Reset();
    update();
}

double TScope_Widget::HighestValue() const
{
    if (m_lines.empty())
        return 0;
    // Starting from a real position rather than 0 gives the right maximum when the values are all
    // negative. Current positions count even before a step has stored them.
    double m = m_lines.front().Position;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m = std::max(m, m_lines[i].Position);
        for (double v : Values(int(i)))
            m = std::max(m, v);
    }
    return m;
}

std::vector<double> TScope_Widget::Values(int line) const
{
    std::vector<double> out;
    if (line < 0 || line >= int(m_ring.size()))
        return out;
    out.reserve(size_t(m_count));
    // With 4 steps and 6 calls of Step since a reset, the head is 2 and the count 4, so the oldest
    // value is at (2 - 4 + 4) % 4 = 2. Adding m_steps keeps the remainder from going negative.
    const int first = (m_head - m_count + m_steps) % m_steps;
    for (int k = 0; k < m_count; ++k)
        out.push_back(m_ring[size_t(line)][size_t((first + k) % m_steps)]);
    return out;
}

int TScope_Widget::PixelOf(double value) const
{
    const double clamped = std::clamp(value, m_low, m_high);
    const int h = height() - 1;
    // Rows count downwards, so the low end lands on the bottom row: with a range of 0 to 100 and a
    // height of 101, the value 100 gives row 0 and the value 0 row 100.
    return int(h - (clamped - m_low) / (m_high - m_low) * h + 0.5);
}

void TScope_Widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setPen(m_gridColour);
    const int w = width() - 1, h = height() - 1;
    for (int c = 1; c < m_gridColumns; ++c)
        p.drawLine(c * w / m_gridColumns, 0, c * w / m_gridColumns, h);
    for (int r = 1; r < m_gridRows; ++r)
        p.drawLine(0, r * h / m_gridRows, w, r * h / m_gridRows);
    if (m_count < 2)
        return;
    // The newest step at the right edge.
    const double dx = double(w) / (m_steps - 1);
    const int first = (m_head - m_count + m_steps) % m_steps;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        QPolygonF points;
        points.reserve(m_count);
        for (int k = 0; k < m_count; ++k) {
            // With w at 200 and 5 steps dx is 50, so three stored values stand at 100, 150 and
            // 200.
            const double x = w - (m_count - 1 - k) * dx;
            points << QPointF(x, PixelOf(m_ring[i][size_t((first + k) % m_steps)]));
        }
        p.setPen(QPen(m_lines[i].Colour, 1));
        p.drawPolyline(points);
    }
}
