/*
 * Shows graphs of one stream on an IP card slot: buffer level, network clock, dropped packets and
 * bit rates. The factory method checks that the card has an IP configuration, the constructor
 * builds the controls and connections, and SetUp takes the first reading, sizes the window and
 * starts the timer. A one-second tick then reads the statistics held by the unit's model, writes
 * them into the graph lines and labels, rescales a graph when its maximum changes, and asks the
 * unit for new figures. Lines are addressed by index, so BuildGraphs and the tick must agree on
 * their order.
 */
#include "kova_window/Route_Monitor_Form.h"

#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "ui/widgets/Scope_Widget.h"
#include "util/uIPUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

using namespace KovaStreamStats;
using KovaIPPanelSupport::Named;
using KovaIPPanelSupport::Text;

namespace {

// A graph holds 300 steps at 10 steps per grid column, so SetGrid receives 300 / 10 = 30 columns.
// The division is an integer one: keep TimeSteps a multiple of StepsPerColumn or the remainder is
// lost.
constexpr int TimeSteps = 300;
constexpr int StepsPerColumn = 10;
const QColor GridColour(0, 79, 0); // colour value 20224
const QColor Maroon(128, 0, 0);

// The coloured square is an HTML character entity tinted with the colour's #rrggbb name, Qt::green
// giving #00ff00. The text goes into the same rich text, so a "<" or "&" in it would be read as
// markup.
QLabel* Legend(QWidget* parent, const QColor& colour, const QString& text)
{
    auto* l = new QLabel(QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2").arg(colour.name(), text), parent);
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

// Returns null when there is no unit or the slot has no IP configuration, so the caller must test
// the result. SetUp dereferences that configuration without a check of its own and relies on the
// test made here.
TRouteMonitor_Form* TRouteMonitor_Form::CreateForStream(TKova* unit, int slot, int stream)
{
    // Without the card's IP configuration there is nothing to watch.
    if (!unit || !unit->Model().GetIPConfiguration(slot))
        return nullptr;
    auto* form = new TRouteMonitor_Form(unit, slot, stream);
    form->SetUp();
    return form;
}

// No list of monitors is kept: each one is created without a parent, which makes it a top-level
// widget that Qt can enumerate, and the cast drops the other windows. A monitor that is created
// but not yet shown is found too.
QList<TRouteMonitor_Form*> TRouteMonitor_Form::OpenMonitors()
{
    QList<TRouteMonitor_Form*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TRouteMonitor_Form*>(w))
            out << m;
    return out;
}

// Builds the controls and connections but reads nothing from the unit; SetUp does that once the
// widgets exist. Unit must not be null here, because its destroyed signal is connected below.
TRouteMonitor_Form::TRouteMonitor_Form(TKova* unit, int slot, int stream)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_unit(unit), m_slot(slot), m_stream(stream)
{
    setObjectName(QStringLiteral("RouteMonitor_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Stream Monitor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pnlTop = Named(new QWidget(this), "pnlTop");
    pnlTop->setFixedHeight(MonitorTopHeight);
    auto* topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(4, 2, 4, 2);
    auto* monitoring = Named(new QGroupBox(QStringLiteral("Monitoring"), pnlTop), "gbxMonitoring");
    auto* ml = new QGridLayout(monitoring);
    ml->setContentsMargins(6, 2, 6, 2);
    ml->setVerticalSpacing(0);
    lblUnitName = Named(new QLabel(monitoring), "lblUnitName");
    lblStreamName = Named(new QLabel(monitoring), "lblStreamName");
    lblUnitDescription = Named(new QLabel(monitoring), "lblUnitDescription");
    QFont bold = lblUnitName->font();
    bold.setBold(true);
    lblUnitName->setFont(bold);
    cmbUpdateFrequency = Named(new QComboBox(monitoring), "cmbUpdateFrequency");
    cmbUpdateFrequency->addItems({QStringLiteral("5 minutes"), QStringLiteral("60 minutes"),
        QStringLiteral("6 hours"), QStringLiteral("12 hours")});
    ml->addWidget(lblUnitName, 0, 0);
    ml->addWidget(lblStreamName, 1, 0);
    ml->addWidget(lblUnitDescription, 2, 0);
    ml->addWidget(new QLabel(QStringLiteral("Show"), monitoring), 0, 1, Qt::AlignRight);
    ml->addWidget(cmbUpdateFrequency, 0, 2);
    ml->setColumnStretch(0, 1);
    topLayout->addWidget(monitoring);
    layout->addWidget(pnlTop);

    auto* pnlGraphContainer = Named(new QWidget(this), "pnlGraphContainer");
    BuildGraphs(pnlGraphContainer);
    layout->addWidget(pnlGraphContainer);

    auto* pnlBottom = Named(new QWidget(this), "pnlBottom");
    pnlBottom->setFixedHeight(MonitorBottomHeight);
    auto* bl = new QHBoxLayout(pnlBottom);
    bl->setContentsMargins(4, 2, 4, 2);
    bl->addStretch();
    btnClose = Named(new QPushButton(QStringLiteral("Close"), pnlBottom), "btnClose");
    bl->addWidget(btnClose);
    layout->addWidget(pnlBottom);

    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(cmbUpdateFrequency, &QComboBox::activated, this, &TRouteMonitor_Form::cmbUpdateFrequencyChange);
    // Only the interval is set here. SetUp starts the timer at its end, so no timed tick can come
    // before the dropped packet count has its starting value.
    tmrUpdateStats.setInterval(1000);
    connect(&tmrUpdateStats, &QTimer::timeout, this, &TRouteMonitor_Form::tmrUpdateStatsTimer);
    // A unit that goes takes its monitors with it.
    connect(unit, &QObject::destroyed, this, [this] {
        // With WA_DeleteOnClose the form lives on after close() until the event loop deletes it,
        // so the timer is stopped first and cannot fire in between.
        tmrUpdateStats.stop();
        close();
    });
}

void TRouteMonitor_Form::BuildGraphs(QWidget* container)
{
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // One group: value labels at the left, the graph, a legend below it.
    auto group = [&](const char* name, const char* caption, const char* scopeName, QLabel*& high, const char* highName,
                     const char* highText, QLabel*& mid, const char* midName, const char* midText, QLabel*& low,
                     const char* lowName, const char* lowText, QGridLayout*& grid) {
        // The labels and the grid are handed back through the reference parameters, the box and
        // the scope as a pair that std::tie unpacks into the members.
        auto* box = Named(new QGroupBox(QLatin1String(caption), container), name);
        box->setFixedHeight(MonitorGroupHeight);
        grid = new QGridLayout(box);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(0);
        auto* scope = new TScope_Widget(box);
        scope->setObjectName(QLatin1String(scopeName));
        scope->SetTimeSteps(TimeSteps);
        scope->SetBackground(Qt::black);
        scope->SetUpdateInterval(100);
        high = Named(new QLabel(QLatin1String(highText), box), highName);
        mid = Named(new QLabel(QLatin1String(midText), box), midName);
        low = Named(new QLabel(QLatin1String(lowText), box), lowName);
        grid->addWidget(high, 0, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(mid, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(low, 2, 0, Qt::AlignRight | Qt::AlignBottom);
        // The graph spans the three label rows, which puts the high, mid and low labels level with
        // its top, middle and bottom. Row 3 stays free for the legend and the current values.
        grid->addWidget(scope, 0, 1, 3, 1);
        grid->setColumnStretch(1, 1);
        // The fixed minimum keeps the left edges of the four graphs in line while the label texts
        // change, as long as the labels fit into 110 pixels.
        grid->setColumnMinimumWidth(0, 110);
        layout->addWidget(box);
        return std::pair{box, scope};
    };
    // Each call of group() points g at the new group's grid, so whatever belongs into row 3 of a
    // group must be added before the next call.
    QGridLayout* g = nullptr;

    std::tie(gbxBufferLevel, scBufferLevel) = group("gbxBufferLevel", "Buffer Level", "scBufferLevel",
        lblBufferLevelHigh, "lblBufferLevelHigh", "200%", lblBufferLevelMid, "lblBufferLevelMid", "100%",
        lblBufferLevelLow, "lblBufferLevelLow", "0% (0ms)", g);
    scBufferLevel->AddLine(QStringLiteral("Buffer Level"), Qt::green);
    scBufferLevel->AddLine(QStringLiteral("Buffer Mid Point"), Qt::yellow, 100);
    lblBufferLevel = Named(new QLabel(gbxBufferLevel), "lblBufferLevel");
    g->addWidget(lblBufferLevel, 3, 0, Qt::AlignRight);
    auto* legend = new QHBoxLayout;
    legend->addWidget(Legend(gbxBufferLevel, Qt::green, QStringLiteral("Buffer Level")));
    legend->addWidget(Legend(gbxBufferLevel, Qt::yellow, QStringLiteral("Buffer Mid Point")));
    legend->addStretch();
    g->addLayout(legend, 3, 1);
    SetScale(scBufferLevel, 200, 24);

    std::tie(gbxNetworkClock, scNetworkClock) = group("gbxNetworkClock", "Network Clock", "scNetworkClock",
        lblNetworkClockHigh, "lblNetworkClockHigh", "High Mark", lblMidPoint, "lblMidPoint", "Mid Point",
        lblNetworkClockLow, "lblNetworkClockLow", "Low Mark", g);
    // Percent of the graph's height: the marks at 25 and 75.
    scNetworkClock->AddLine(QStringLiteral("Low Level"), Maroon, KovaIP::VcxoLowLine);
    scNetworkClock->AddLine(QStringLiteral("High Level"), Maroon, KovaIP::VcxoHighLine);
    scNetworkClock->AddLine(QStringLiteral("Clock"), Qt::green);
    scNetworkClock->SetRange(0, 100);
    scNetworkClock->SetGrid(TimeSteps / StepsPerColumn, 8, GridColour);
    legend = new QHBoxLayout;
    legend->addWidget(Legend(gbxNetworkClock, Qt::green, QStringLiteral("Clock Level")));
    legend->addWidget(Legend(gbxNetworkClock, Maroon, QStringLiteral("Clock Boundaries")));
    legend->addStretch();
    g->addLayout(legend, 3, 1);

    std::tie(gbxDroppedPackets, scDroppedPackets) = group("gbxDroppedPackets", "Dropped Packets",
        "scDroppedPackets", lblDroppedPacketsHigh, "lblDroppedPacketsHigh", "8", lblDroppedPacketsMid,
        "lblDroppedPacketsMid", "4", lblPacketsLow, "lblPacketsLow", "0", g);
    scDroppedPackets->AddLine(QStringLiteral("Dropped"), Qt::red);
    SetScale(scDroppedPackets, 8, 1);
    legend = new QHBoxLayout;
    legend->addWidget(Legend(gbxDroppedPackets, Qt::red, QStringLiteral("Dropped")));
    legend->addStretch();
    g->addLayout(legend, 3, 1);

    std::tie(gbxBitrates, scBitrates) = group("gbxBitrates", "Bitrate", "scBitrates", lblBitratesHigh,
        "lblBitratesHigh", "200", lblBitratesMid, "lblBitratesMid", "100", lblBitratesLow, "lblBitratesLow", "0 bps",
        g);
    scBitrates->AddLine(QStringLiteral("Rx Bitrate"), Qt::red);
    scBitrates->AddLine(QStringLiteral("Tx Bitrate"), Qt::cyan);
    SetScale(scBitrates, 200, 24);
    lblBitRateTx = Named(new QLabel(gbxBitrates), "lblBitRateTx");
    lblBitRateRx = Named(new QLabel(gbxBitrates), "lblBitRateRx");
    lblBitRateTx->setStyleSheet(QStringLiteral("color: #008b8b"));
    lblBitRateRx->setStyleSheet(QStringLiteral("color: red"));
    auto* rates = new QHBoxLayout;
    rates->setSpacing(8);
    rates->addWidget(lblBitRateTx);
    rates->addWidget(lblBitRateRx);
    g->addLayout(rates, 3, 0);
    legend = new QHBoxLayout;
    legend->addWidget(Legend(gbxBitrates, Qt::cyan, QStringLiteral("Transmitted")));
    legend->addWidget(Legend(gbxBitrates, Qt::red, QStringLiteral("Received")));
    legend->addStretch();
    g->addLayout(legend, 3, 1);
}

// The graph's range from 0 and its horizontal grid spacing.
void TRouteMonitor_Form::SetScale(TScope_Widget* scope, double maximum, double grid)
{
    scope->SetRange(0, maximum);
    // Turns the spacing into a whole number of rows, at least one. A maximum of 200 with a spacing
    // of 24 gives 8.33 and so 8 rows; a spacing of 0 gives one row instead of a division by zero.
    const int rows = grid > 0 ? std::max(1, int(std::lround(maximum / grid))) : 1;
    scope->SetGrid(TimeSteps / StepsPerColumn, rows, GridColour);
}

void TRouteMonitor_Form::SetUp()
{
    const TStream_Statistics s = StreamStatisticsOf(m_unit->Model().GetIPConfiguration(m_slot)->Statistics, m_stream);
    // The counter has to start from the card's present count before the first tick, because the
    // tick hands the same running figure to Step.
    m_dropped = TDropped_Packets(s.DroppedPackets);
    // One tick is run by hand so that labels and scales are filled before the window is shown and
    // the first request goes out at once. The graphs are cleared after it and start empty.
    tmrUpdateStatsTimer();
    for (TScope_Widget* scope : {scBufferLevel, scNetworkClock, scDroppedPackets, scBitrates}) {
        scope->SetActive(true);
        scope->Clear();
    }
    lblUnitName->setText(Text(m_unit->ShortDescription()));
    lblUnitDescription->setText(Text(m_unit->IPAddress() + " (" + m_unit->SerialNumber() + ")"));
    lblStreamName->setText(Text(MonitorStreamName(m_unit->Model().GetStream(m_slot, m_stream), m_slot, m_stream,
        m_unit->HasFeature(m_slot, 80))));
    const TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(m_slot);
    const TMonitor_Groups groups = MonitorGroups(ip && ip->VcxoMaster, ip ? KovaIP::ClockSource(*ip) : 0,
        m_unit->HasFeature(m_slot, 8), m_unit->HasFeature(m_slot, 81));
    // The buffer level group has no switch and stays visible; the other three depend on the clock
    // settings and the card's features.
    gbxNetworkClock->setVisible(groups.NetworkClock);
    gbxDroppedPackets->setVisible(groups.DroppedPackets);
    gbxBitrates->setVisible(groups.Bitrates);
    // The height must come from the same groups that were just shown or hidden. The window size is
    // fixed, so a mismatch would leave a gap or squeeze the contents, and the user could not
    // resize it.
    const int height = MonitorClientHeight(groups);
    setFixedSize(696, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(696 / 2, height / 2));
    tmrUpdateStats.start();
}

// The tick calls this after each SetScale, up to three times in one pass: for the buffer level,
// dropped packets and bit rate graphs.
void TRouteMonitor_Form::RefreshGraphs()
{
    for (TScope_Widget* scope : {scBufferLevel, scNetworkClock, scDroppedPackets, scBitrates})
        scope->update();
}

// Plots what the model holds now and requests new figures only at the end, so an answer shows up
// in a later tick at the earliest. When the unit or its IP configuration has gone, the window
// stops its timer and closes itself.
void TRouteMonitor_Form::tmrUpdateStatsTimer()
{
    TKova_IP_Configuration* ip = m_unit ? m_unit->Model().GetIPConfiguration(m_slot) : nullptr;
    if (!ip) {
        tmrUpdateStats.stop();
        close();
        return;
    }
    const TStream_Statistics s = StreamStatisticsOf(ip->Statistics, m_stream);
    const KovaIP::TQuick_Statistics load = KovaIP::QuickStatistics(ip->QuickStatistics);
    const TKova_IP_Route route = m_unit->Model().GetStream(m_slot, m_stream);

    // Buffer level: receive and bi-directional streams only.
    const uint32_t direction = KovaStream::Direction(route);
    if (direction == KovaStream::Receive || direction == KovaStream::BiDirectional) {
        const int latency = ReceiveLatency(route, s, m_unit->HasFeature(m_slot, 39));
        lblBufferLevelHigh->setText(Text(BufferHighLabel(latency)));
        scBufferLevel->Line(0).Position = s.BufferLevel;
        // When no text is returned the label keeps what it showed before.
        if (const auto text = BufferLevelText(s.BufferLevel, s.BufferMidPoint, latency))
            lblBufferLevel->setText(Text(*text));
        // The top of the graph is twice the mid point, which keeps the yellow line at half height
        // and the "100%" label true. A mid point of 48 gives a range of 96 with a spacing of 12,
        // so 8 rows. A mid point of 0 is skipped, since the range would collapse, and an unchanged
        // one causes no redraw.
        if (s.BufferMidPoint != 0 && 2.0 * s.BufferMidPoint != scBufferLevel->RangeHigh()) {
            SetScale(scBufferLevel, 2.0 * s.BufferMidPoint, 2.0 * s.BufferMidPoint / 8);
            scBufferLevel->Line(1).Position = s.BufferMidPoint;
            RefreshGraphs();
        }
    } else {
        // Other directions plot a flat zero; the scale and the labels are left as they are.
        scBufferLevel->Line(0).Position = 0;
    }

    scNetworkClock->Line(2).Position = KovaIP::VcxoPlotPosition(load.VcxoHighMark, load.VcxoLowMark, load.VcxoValue);

    scDroppedPackets->Line(0).Position = m_dropped.Step(s.DroppedPackets);
    const int dropped = DroppedPacketsMaximum(scDroppedPackets->HighestValue());
    if (dropped != scDroppedPackets->RangeHigh()) {
        // The division by 8.0 keeps the fraction so that SetScale always arrives at 8 rows. A
        // maximum of 20 gives 2.5 and 8 rows, where an integer division would give 2 and 10 rows.
        SetScale(scDroppedPackets, dropped, dropped / 8.0);
        RefreshGraphs();
        lblDroppedPacketsHigh->setText(QString::number(dropped));
        lblDroppedPacketsMid->setText(QString::number(dropped / 2));
    }

    const int tx = BitRate(s.TransmitByteRate), rx = BitRate(s.ReceiveByteRate);
    scBitrates->Line(1).Position = tx;
    scBitrates->Line(0).Position = rx;
    lblBitRateTx->setText(Text(FormatBitRate(tx)));
    lblBitRateRx->setText(Text(FormatBitRate(rx)));
    const int rates = BitRateMaximum(scBitrates->HighestValue());
    // A maximum of 0 leaves the present scale in place, as a graph from 0 to 0 could not be drawn.
    if (rates > 0 && rates != scBitrates->RangeHigh()) {
        SetScale(scBitrates, rates, rates / 8.0);
        RefreshGraphs();
        lblBitratesHigh->setText(Text(FormatBitRate(rates)));
        lblBitratesMid->setText(Text(FormatBitRate(rates / 2)));
    }

    m_unit->RequestStreamStatisticsEntry(m_slot, m_stream);
    // The quick statistics feed the clock graph. They are requested only for a card that is not
    // the VCXO master and whose clock source is 0, the same two values SetUp passes to
    // MonitorGroups.
    if (!ip->VcxoMaster && KovaIP::ClockSource(*ip) == 0)
        m_unit->RequestIPQuickStatistics(m_slot);
}

// Runs on the combo box's activated signal, so only a choice by the user gets here, and picking
// the current entry again also clears the graphs.
void TRouteMonitor_Form::cmbUpdateFrequencyChange()
{
    // The visible text is the lookup key, so the captions added in the constructor must stay in
    // step with what MonitorSampleInterval accepts.
    const int ms = MonitorSampleInterval(cmbUpdateFrequency->currentText());
    for (TScope_Widget* scope : {scBufferLevel, scNetworkClock, scDroppedPackets, scBitrates}) {
        if (ms > 0)
            scope->SetUpdateInterval(ms);
        // Old samples were taken at another spacing and would not fit the new time axis, so the
        // graphs start afresh.
        scope->Clear();
    }
}
