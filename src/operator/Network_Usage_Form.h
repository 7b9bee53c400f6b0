#pragma once
// "Network Usage": the bits per second sent to and received from all units
// as two lines of a scrolling graph with a scale that only grows until
// "Reset". While the window exists the unit base class reports every frame
// it sends and every datagram it hands to a unit (through the event sinks).
#include "operator_tools/Network_Usage.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The strip chart: the last 329 samples of both lines, taken every 100 ms.
class TNetwork_Usage_Graph : public QWidget {
    Q_OBJECT
public:
    static constexpr int Samples = 329;
    explicit TNetwork_Usage_Graph(QWidget* parent = nullptr);
    void SetValues(int rx, int tx) { m_rx = rx; m_tx = tx; }
    void SetMaximum(int maximum) { m_maximum = qMax(1, maximum); }
    int Maximum() const { return m_maximum; }
    void Sample();
    void Clear();
    const QList<QPair<int, int>>& History() const { return m_history; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<QPair<int, int>> m_history; // (rx, tx), oldest first
    int m_rx = 0;
    int m_tx = 0;
    int m_maximum = 200;
};

class TNetwork_Usage_Form : public QWidget {
    Q_OBJECT
public:
    explicit TNetwork_Usage_Form(QWidget* parent = nullptr);
    ~TNetwork_Usage_Form() override;

    void AddBytesReceived(qint64 bytes) { m_meter.AddBytesReceived(bytes); }
    void AddBytesSent(qint64 bytes) { m_meter.AddBytesSent(bytes); }

    // The once-a-second update (the timer runs it).
    void tmrUpdateTimer();
    void btnResetClick();

    TNetwork_Usage_Graph* scNet = nullptr;
    QLabel* lblHigh = nullptr;
    QLabel* lblMid = nullptr;
    QLabel* lblLow = nullptr;
    QLabel* lblTxRate = nullptr;
    QLabel* lblRxRate = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* tmrUpdate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TNetwork_Usage_Meter m_meter;
    QTimer* m_sampleTimer = nullptr;
};
