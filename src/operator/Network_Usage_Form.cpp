/*
 * Shows the network traffic of the units as current rates and as a moving chart. The form hooks
 * itself into the shared UnitEventSinks to receive byte counts, and a one-second timer asks
 * m_meter for rates and passes them to the labels and the graph. A faster timer makes the graph
 * record its latest values, so the chart moves between updates too. The destructor releases the
 * sinks, which matters because closing the window deletes it.
 */
#include "operator/Network_Usage_Form.h"

#include "base/Unit_Event_Sinks.h"
#include "platform/Tick_Source.h"
#include "util/uIPUtils.h"
#include "ui/widgets/Owned_Window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TNetwork_Usage_Graph::TNetwork_Usage_Graph(QWidget* parent) : QWidget(parent)
{
    // At the minimum width each sample gets one pixel column.
    setMinimumSize(Samples, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

// Records the latest pair, receive first, and drops the oldest beyond Samples. It runs every 100
// ms while new values come about once a second, so a rate shows as a level run of about ten
// points.
void TNetwork_Usage_Graph::Sample()
{
    m_history.append({ m_rx, m_tx });
    while (m_history.size() > Samples)
        m_history.removeFirst();
    update();
}

void TNetwork_Usage_Graph::Clear()
{
    m_history.clear();
    m_rx = m_tx = 0;
    // Must not be zero, because paintEvent divides by it.
    m_maximum = 200;
    update();
}

void TNetwork_Usage_Graph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 64, 0));
    for (int i = 1; i < 10; ++i) {
        const int y = height() * i / 10;
        painter.drawLine(0, y, width(), y);
    }
    const int n = int(m_history.size());
    // Zero lies on the bottom row and the maximum on the top one. With a height of 150 and a
    // maximum of 200, a value of 100 gives 149 - 74 = 75. The 64-bit product keeps large rates
    // from overflowing.
    auto y = [this](int value) { return height() - 1 - int(qint64(value) * (height() - 1) / m_maximum); };
    // Positions count back from the right edge, so a history that is not yet full grows in from
    // the right.
    auto x = [this, n](int i) { return width() - (n - i) * width() / Samples; };
    // The first pass draws receive in green, the second transmit in red, matching the legend.
    // Where they meet, red covers green. Fewer than two samples draw no line.
    for (int line = 0; line < 2; ++line) {
        painter.setPen(line == 0 ? QColor(Qt::green) : QColor(Qt::red));
        for (int i = 1; i < n; ++i) {
            const int a = line == 0 ? m_history[i - 1].first : m_history[i - 1].second;
            const int b = line == 0 ? m_history[i].first : m_history[i].second;
            painter.drawLine(x(i - 1), y(a), x(i), y(b));
        }
    }
}

TNetwork_Usage_Form::TNetwork_Usage_Form(QWidget* parent) : QWidget(parent, OwnedWindowFlags())
{
    setWindowTitle(QStringLiteral("Network Usage"));
    // The form must be created with new, since closing it deletes the object.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Bandwidth Usage"), this);
    layout->addWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    auto* chartRow = new QHBoxLayout;
    groupLayout->addLayout(chartRow);
    auto* scale = new QWidget(group);
    scale->setAutoFillBackground(true);
    QPalette sp = scale->palette();
    sp.setColor(QPalette::Window, Qt::black);
    sp.setColor(QPalette::WindowText, Qt::white);
    scale->setPalette(sp);
    auto* scaleLayout = new QVBoxLayout(scale);
    lblHigh = new QLabel(QStringLiteral("0 B"), scale);
    lblMid = new QLabel(QStringLiteral("0 B"), scale);
    lblLow = new QLabel(QStringLiteral("0 B"), scale);
    scaleLayout->addWidget(lblHigh);
    scaleLayout->addStretch();
    scaleLayout->addWidget(lblMid);
    scaleLayout->addStretch();
    scaleLayout->addWidget(lblLow);
    chartRow->addWidget(scale);
    scNet = new TNetwork_Usage_Graph(group);
    chartRow->addWidget(scNet, 1);
    auto* legend = new QHBoxLayout;
    groupLayout->addLayout(legend);
    auto* tx = new QLabel(QStringLiteral("<span style='color:red'>&#9472;&#9472;</span> Transmit"), group);
    lblTxRate = new QLabel(group);
    auto* rx = new QLabel(QStringLiteral("<span style='color:lime'>&#9472;&#9472;</span> Receive"), group);
    lblRxRate = new QLabel(group);
    for (QWidget* w : { static_cast<QWidget*>(tx), static_cast<QWidget*>(lblTxRate), static_cast<QWidget*>(rx),
             static_cast<QWidget*>(lblRxRate) })
        legend->addWidget(w);
    legend->addStretch();
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(btnReset);
    buttons->addWidget(btnClose);
    connect(btnReset, &QPushButton::clicked, this, &TNetwork_Usage_Form::btnResetClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    tmrUpdate = new QTimer(this);
    tmrUpdate->setInterval(1000);
    connect(tmrUpdate, &QTimer::timeout, this, &TNetwork_Usage_Form::tmrUpdateTimer);
    tmrUpdate->start();
    m_sampleTimer = new QTimer(this);
    m_sampleTimer->setInterval(100);
    connect(m_sampleTimer, &QTimer::timeout, scNet, &TNetwork_Usage_Graph::Sample);
    m_sampleTimer->start();

    // Each sink holds one callback, so a second form would take the counts away from the first.
    auto& sinks = UnitEventSinks();
    sinks.AddBytesSent = [this](qint64 bytes) { AddBytesSent(bytes); };
    sinks.AddBytesReceived = [this](qint64 bytes) { AddBytesReceived(bytes); };
}

TNetwork_Usage_Form::~TNetwork_Usage_Form()
{
    // The callbacks hold this form's pointer; left in place, the next byte count would call into a
    // deleted object.
    auto& sinks = UnitEventSinks();
    sinks.AddBytesSent = nullptr;
    sinks.AddBytesReceived = nullptr;
}

void TNetwork_Usage_Form::tmrUpdateTimer()
{
    const TNetwork_Usage_Meter::TSample s = m_meter.Update(platform::GetTickCount64());
    // An invalid sample leaves labels and graph as they were.
    if (!s.Valid)
        return;
    lblTxRate->setText(QString::fromLatin1(FormatBitRate(s.TransmitBps)));
    lblRxRate->setText(QString::fromLatin1(FormatBitRate(s.ReceiveBps)));
    scNet->SetValues(s.ReceivePlot, s.TransmitPlot);
    // The same value scales the graph and labels its axis, so both must change together: a highest
    // rate of 4000 puts 2000 at the middle.
    scNet->SetMaximum(s.Highest);
    lblHigh->setText(QString::fromLatin1(FormatBitRate(s.Highest)));
    lblMid->setText(QString::fromLatin1(FormatBitRate(s.Highest / 2)));
    lblLow->setText(QStringLiteral("0 B"));
}

// Clears the meter and the chart; the rate labels keep their texts until the next valid sample.
void TNetwork_Usage_Form::btnResetClick()
{
    m_meter.Reset();
    scNet->Clear();
}

void TNetwork_Usage_Form::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
