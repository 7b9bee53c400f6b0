#pragma once
// A scrolling oscilloscope graph: a fixed number of time steps per line,
// kept in a ring buffer, drawn over a grid between a lower and an upper
// value. While active, its own timer asks the owner for the lines' current
// values every interval (OnUpdate) and moves the graph one step on; lines
// whose value the owner leaves alone repeat it, so a line set once at a
// fixed position draws a base line.
#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class TScope_Widget : public QWidget {
    Q_OBJECT
public:
    struct TLine {
        QString Name;
        QColor Colour = Qt::green;
        double Position = 0;  // the value the next step records
    };

    explicit TScope_Widget(QWidget* parent = nullptr);

    void SetUpdateInterval(int ms) { m_timer.setInterval(ms); }
    int UpdateInterval() const { return m_timer.interval(); }
    // Drops what was recorded.
    void SetTimeSteps(int steps);
    int TimeSteps() const { return m_steps; }
    void SetRange(double low, double high);
    double RangeLow() const { return m_low; }
    double RangeHigh() const { return m_high; }
    void SetGrid(int columns, int rows, const QColor& colour);
    void SetBackground(const QColor& colour) { m_background = colour; }

    // Adds a line (drops what was recorded); answers its index.
    int AddLine(const QString& name, const QColor& colour, double position = 0);
    int LineCount() const { return int(m_lines.size()); }
    TLine& Line(int index) { return m_lines[size_t(index)]; }

    // Runs the update timer.
    void SetActive(bool on);
    bool Active() const { return m_timer.isActive(); }
    // One step: OnUpdate, then every line's position recorded and a repaint.
    void Step();
    std::function<void(TScope_Widget&)> OnUpdate;

    // Drops what was recorded; the lines keep their positions.
    void Clear();
    // The highest value the lines hold: recorded steps and the positions
    // the next step records (0 without lines).
    double HighestValue() const;
    // Recorded values of a line, oldest first (at most TimeSteps).
    std::vector<double> Values(int line) const;
    // Steps taken since the widget was made.
    qint64 StepCount() const { return m_stepCount; }
    // Vertical pixel of a value inside the drawing area.
    int PixelOf(double value) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Reset();
    QTimer m_timer;
    int m_steps = 100;
    double m_low = 0, m_high = 100;
    int m_gridColumns = 5, m_gridRows = 5;
    QColor m_gridColour = QColor(0, 79, 0);
    QColor m_background = Qt::green;
    std::vector<TLine> m_lines;
    std::vector<std::vector<double>> m_ring;  // per line, m_steps values
    int m_head = 0;                           // next slot to write
    int m_count = 0;                          // values recorded, at most m_steps
    qint64 m_stepCount = 0;
};
