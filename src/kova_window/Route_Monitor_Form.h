#pragma once
// "Stream Monitor": live graphs of one stream of a Kova IP card (receive
// buffer level, network clock control, dropped packets, bit rates). It asks
// the card for fresh figures every second by itself, several may be open at
// once, each frees itself when closed, and it closes itself when the card's
// IP configuration or the unit goes.
#include "kova/Kova_Stream_Statistics.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TKova;
class TScope_Widget;

class TRouteMonitor_Form : public QWidget {
    Q_OBJECT
public:
    // Creates the window for a stream of the card in Slot and sets it up;
    // the caller shows it. Owned by the application; it frees itself on close.
    static TRouteMonitor_Form* CreateForStream(TKova* unit, int slot, int stream);
    // Every open monitor.
    static QList<TRouteMonitor_Form*> OpenMonitors();

    // Redraws every graph and sets their update step back to one.
    void RefreshGraphs();
    void tmrUpdateStatsTimer();
    void cmbUpdateFrequencyChange();

    TKova* Unit() const { return m_unit; }
    int Slot() const { return m_slot; }
    int Stream() const { return m_stream; }

    QLabel *lblUnitName, *lblStreamName, *lblUnitDescription;
    QComboBox* cmbUpdateFrequency;
    QGroupBox *gbxBufferLevel, *gbxNetworkClock, *gbxDroppedPackets, *gbxBitrates;
    TScope_Widget *scBufferLevel, *scNetworkClock, *scDroppedPackets, *scBitrates;
    QLabel *lblBufferLevelHigh, *lblBufferLevelMid, *lblBufferLevelLow, *lblBufferLevel;
    QLabel *lblNetworkClockHigh, *lblMidPoint, *lblNetworkClockLow;
    QLabel *lblDroppedPacketsHigh, *lblDroppedPacketsMid, *lblPacketsLow;
    QLabel *lblBitratesHigh, *lblBitratesMid, *lblBitratesLow, *lblBitRateTx, *lblBitRateRx;
    QPushButton* btnClose;
    QTimer tmrUpdateStats;

private:
    TRouteMonitor_Form(TKova* unit, int slot, int stream);
    void SetUp();
    void BuildGraphs(QWidget* container);
    void SetScale(TScope_Widget* scope, double maximum, double grid);

    QPointer<TKova> m_unit;
    int m_slot = 0;
    int m_stream = 0;
    KovaStreamStats::TDropped_Packets m_dropped;
};
