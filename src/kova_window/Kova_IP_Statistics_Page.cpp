// The PM (Streams/SIP) page of the IP card panel: the statistics rows with
// their buffer meters, the update countdown, clearing the figures, the
// stream alarm poll and the Stream Monitor of a row.
#include "kova_window/Kova_IP_Panel.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Stream_Statistics.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Monitor_Form.h"
#include "platform/Registry.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Status_Indicators.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace KovaIP;
using namespace KovaIPPanelSupport;
using namespace KovaStreamStats;

namespace {

// The buffer meter of a row: level, threshold and latency in the cell of
// the "Receive Buffer Levels" column; a cell without them has no meter.
constexpr int BufferMeterRole = Qt::UserRole + 8;
// The dual-stream bar of the "Stream" cell: the channel colour index, 0 none.
constexpr int PairColourRole = Qt::UserRole + 9;
// A column id, compared with ColumnIdAt. The meter therefore follows its column when the user
// moves it.
constexpr int BufferMeterColumn = 8;

// The list holds level, threshold and latency in the order in which paint reads them. An invalid
// value clears the meter, since paint reads it as an empty list.
QVariant MeterValue(const TBuffer_Figures& b)
{
    return b.Shown ? QVariant(QVariantList{b.Level, b.Threshold, b.Latency}) : QVariant();
}

// Paints the meters inside their cells, so they follow scrolling and
// column sizes by themselves and no row needs a child widget.
class TBuffer_Meter_Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the normal cell first, then the bar and the meter over it. Both depend on the cell's
    // own data and not on its column, so a cell without either looks like any other.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (const int pair = index.data(PairColourRole).toInt(); pair > 0) {
            const KovaStreamRules::TRgb c = KovaStreamRules::PairColour(pair);
            const QRect cell = option.rect;
            // The bar takes the last six pixels of the cell. In a cell from 0 to 99 it covers 94
            // to 99.
            painter->fillRect(QRect(cell.right() - 5, cell.top(), 6, cell.height()), QColor(c.Red, c.Green, c.Blue));
        }
        const QVariantList meter = index.data(BufferMeterRole).toList();
        if (meter.size() != 3)
            return;
        // Three pixels stay free above and below the meter. A cell six pixels high or less has no
        // room left and shows none.
        const QRect r = option.rect.adjusted(0, 3, 0, -3);
        if (r.height() <= 0 || r.width() <= 0)
            return;
        // The painter is shared with the cells drawn after this one, so any pen, brush or font set
        // by the meter has to be undone.
        painter->save();
        TBufferLevelIndicator::Paint(*painter, r, option.font, meter[0].toInt(), meter[1].toInt(), meter[2].toInt());
        painter->restore();
    }
    // Every row is tall enough for a meter: its texts above and below the bar.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // With a font 16 pixels high the row becomes at least 2 * 16 + 18 = 50 pixels high.
        size.setHeight(std::max(size.height(), 2 * option.fontMetrics.height() + 18));
        return size;
    }
};

} // namespace

TKovaIPStatisticsPage::TKovaIPStatisticsPage(TKovaIPPanel& panel)
    : TKovaIPPage(panel, "IP_Performance_Monitoring_Routes_TabSheet")
{
    QWidget* page = this;
    auto* pl = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    NAMED(QLabel, IP_PM_Update_Label, QStringLiteral("Next Update Due : (disabled)"), page);
    NAMED(QLabel, lblIPStatusUpdate, QStringLiteral("Update every"), page);
    NAMED(QComboBox, cmbIPStatsUpdateFrequency, page);
    // The only interval at first. AddShortIntervals puts the shorter ones in front of it.
    cmbIPStatsUpdateFrequency->addItem(QStringLiteral("10 seconds"));
    NAMED(QCheckBox, IP_PM_AutoUpdate_CheckBox, QStringLiteral("&Automatically update"), page);
    NAMED(QPushButton, Clear_IP_PM_Figures_Button, QStringLiteral("&Clear figures.."), page);
    Clear_IP_PM_Figures_Button->setToolTip(QStringLiteral("Clear the performance monitoring figures"));
    top->addWidget(IP_PM_Update_Label);
    top->addStretch();
    top->addWidget(lblIPStatusUpdate);
    top->addWidget(cmbIPStatsUpdateFrequency);
    top->addWidget(IP_PM_AutoUpdate_CheckBox);
    top->addWidget(Clear_IP_PM_Figures_Button);
    pl->addLayout(top);
    lvIPStats = Named(new TListViewEx(page), "lvIPStats");
    lvIPStats->setRootIsDecorated(false);
    lvIPStats->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvIPStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvIPStats->setAlternatingRowColors(true);
    QPalette palette = lvIPStats->palette();
    palette.setColor(QPalette::AlternateBase, QColor(244, 247, 252)); // the inactive-border colour
    lvIPStats->setPalette(palette);
    lvIPStats->setHeaderLabels({QStringLiteral("Stream")});
    // A view does not own its delegate, so the list is also made its parent and deletes it.
    lvIPStats->setItemDelegate(new TBuffer_Meter_Delegate(lvIPStats));
    // The tree then measures one row and uses that height for all. This fits because sizeHint asks
    // for room for a meter in every cell, with or without one.
    lvIPStats->setUniformRowHeights(true);
    lvIPStats->setContextMenuPolicy(Qt::CustomContextMenu);
    pl->addWidget(lvIPStats);
    connect(lvIPStats, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.setObjectName(QStringLiteral("mnuIPStatsEditColumns"));
        QAction* edit = menu.addAction(QStringLiteral("Edit Columns..."));
        edit->setObjectName(QStringLiteral("mniIpStatsEditColumns"));
        if (ExecMenu(menu, lvIPStats->viewport()->mapToGlobal(at)) == edit)
            EditIPStatsColumns();
    });
    connect(lvIPStats, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { lvIPStatsDblClick(item); });
    // activated, and clicked below, fire only for the user's own action. Setting the interval or
    // the box from code does not restart the countdown, start the timer or write the setting.
    connect(cmbIPStatsUpdateFrequency, &QComboBox::activated, this, &TKovaIPStatisticsPage::cmbIPStatsUpdateFrequencyChange);
    connect(IP_PM_AutoUpdate_CheckBox, &QCheckBox::clicked, this, &TKovaIPStatisticsPage::IP_PM_AutoUpdate_CheckBoxClick);
    connect(Clear_IP_PM_Figures_Button, &QPushButton::clicked, this, &TKovaIPStatisticsPage::Clear_IP_PM_Figures_ButtonClick);
}

// Rebuilds the header from the column layout and empties the list. A caller that wants rows
// afterwards has to fill them, as EditIPStatsColumns does.
void TKovaIPStatisticsPage::ApplyIPStatsColumns()
{
    if (!m_ip.IPStatsColumns())
        return;
    const TKova_Column_Layout& l = m_ip.IPStatsColumns()->Layout();
    QStringList headers{QStringLiteral("Stream")};
    for (int p = 0; p < l.VisibleColumnCount(); ++p)
        headers << Text(l.ColumnCaptionAt(p));
    // The cells belong to the old columns: the next fill writes them anew.
    lvIPStats->clear();
    // One more than the visible columns, for the fixed stream number in front. With five visible
    // columns the list has six, and layout position p is cell p + 1 throughout.
    lvIPStats->setColumnCount(int(headers.size()));
    lvIPStats->setHeaderLabels(headers);
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        lvIPStats->setColumnWidth(p + 1, l.ColumnWidth(l.ColumnIdAt(p)));
        lvIPStats->headerItem()->setTextAlignment(p + 1, Qt::AlignCenter);
    }
}

void TKovaIPStatisticsPage::EditIPStatsColumns()
{
    if (!m_ip.IPStatsColumns() || ExecModal(*m_ip.IPStatsColumns()) != QDialog::Accepted)
        return;
    lvIPStats->setUpdatesEnabled(false);
    ApplyIPStatsColumns();
    // The order matters: this call creates the rows again, and the SIP states after it are written
    // only into rows that exist.
    ShowIPStreamStatistics();
    m_ip.ShowStreamSIPStatus();
    lvIPStats->setUpdatesEnabled(true);
}

// Brings the rows in line with the stream table and then refreshes their cells. Surviving rows are
// kept and not rebuilt, so a selection on them is not lost at each update.
void TKovaIPStatisticsPage::ShowIPStreamStatistics()
{
    // While the column form is open the list is left alone. It is filled again when the form is
    // accepted.
    if (m_ip.IPStatsColumns() && m_ip.IPStatsColumns()->isVisible())
        return;
    if (!IsIPSelected())
        return;
    TLoading loading(m_unit);
    const int slot = Slot();
    const TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    // Without a configuration the figures are empty, and each record cut from them is empty too,
    // so the rows show zeros.
    const QByteArray statistics = ip ? ip->Statistics : QByteArray();
    lvIPStats->setUpdatesEnabled(false);
    QList<int> streams, rows;
    for (int i = 0; i < m_ip.StreamTablePage->lvStreams->topLevelItemCount(); ++i)
        streams << m_ip.StreamTablePage->lvStreams->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    for (int i = 0; i < lvIPStats->topLevelItemCount(); ++i)
        rows << lvIPStats->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    // A copy is needed because SyncStatisticsRows changes rows in place. If rows goes from 1, 2 to
    // 2, 3, then row 1 is deleted below and only row 3 is created.
    const QList<int> before = rows;
    SyncStatisticsRows(streams, rows);
    // Runs from the end, because taking a row out moves the later ones up. Taking the item only
    // detaches it, so it is deleted here.
    for (int i = lvIPStats->topLevelItemCount() - 1; i >= 0; --i)
        if (!rows.contains(lvIPStats->topLevelItem(i)->data(0, Qt::UserRole).toInt()))
            delete lvIPStats->takeTopLevelItem(i);
    for (int stream : rows) {
        if (before.contains(stream))
            continue;
        auto* item = new QTreeWidgetItem(lvIPStats);
        item->setText(0, QString::number(stream));
        item->setData(0, Qt::UserRole, stream);
    }
    for (int i = 0; i < lvIPStats->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvIPStats->topLevelItem(i);
        const int stream = item->data(0, Qt::UserRole).toInt();
        // Records lie one after another, so stream 2 starts at 2 * StreamStatisticsSize. If the
        // data ends early, mid returns a short or empty record and does not fail.
        const QByteArray record = stream >= 0 && stream < 32
            ? statistics.mid(qsizetype(stream) * StreamStatisticsSize, StreamStatisticsSize)
            : QByteArray();
        const TKova_IP_Route route = m_unit->Model().GetStream(slot, stream);
        ShowStatisticsRow(item, route, record);
        // Streams with a dual-stream partner carry a bar in the channel's colour.
        const int pair = Has(68) && stream >= 0 && stream < 24
                && KovaStreamRules::HasStreamPair(m_unit->IPTables(slot).Streams, stream)
            ? KovaStreamRules::PairColourIndex(route)
            : 0;
        if (item->data(0, PairColourRole).toInt() != pair)
            item->setData(0, PairColourRole, pair);
    }
    lvIPStats->setUpdatesEnabled(true);
}

// Fills the visible cells of one row from the stream's settings and its raw record. A column that
// is neither text nor meter is left untouched here.
void TKovaIPStatisticsPage::ShowStatisticsRow(QTreeWidgetItem* item, const TKova_IP_Route& stream, const QByteArray& record)
{
    if (!m_ip.IPStatsColumns())
        return;
    // A short or missing record shows zeros.
    const TStream_Statistics statistics = DecodeStreamStatistics(record);
    const TKova_Column_Layout& l = m_ip.IPStatsColumns()->Layout();
    TStats_Features features;
    features.Feature8 = Has(8);
    features.Feature39 = Has(39);
    features.Feature45 = Has(45);
    // Only cells whose text changes are written, so nothing flickers.
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        const int id = l.ColumnIdAt(p);
        if (IsStatisticsTextColumn(id)) {
            const QString text = Text(StatisticsCellText(id, stream, statistics, features));
            if (item->text(p + 1) != text)
                item->setText(p + 1, text);
        } else if (id == BufferMeterColumn) {
            // The meter goes into the cell's data and is painted by the delegate. Comparing first
            // avoids a repaint when the figures stand still.
            const QVariant meter = MeterValue(BufferFigures(stream, statistics, features.Feature39));
            if (item->data(p + 1, BufferMeterRole) != meter)
                item->setData(p + 1, BufferMeterRole, meter);
        }
    }
}

// Read from the text of the choice and not from its index, so it stays right after shorter
// intervals are put in front.
int TKovaIPStatisticsPage::GetIPStatsInterval() const
{
    return KovaStreamStats::GetIPStatsInterval(cmbIPStatsUpdateFrequency->currentText());
}

// A new interval counts from its full length at once. The label follows with the next tick.
void TKovaIPStatisticsPage::cmbIPStatsUpdateFrequencyChange() { StatisticsCountdown = GetIPStatsInterval(); }

// Keeps the choice in the registry and starts or stops the countdown. The countdown is reloaded
// before ShowCountdown, which prints it.
void TKovaIPStatisticsPage::IP_PM_AutoUpdate_CheckBoxClick()
{
    const bool on = IP_PM_AutoUpdate_CheckBox->isChecked();
    platform::TRegistryKey::WriteBool(QStringLiteral("GUI"), QStringLiteral("AutoUpdateIPPM"), on);
    StatisticsCountdown = GetIPStatsInterval();
    if (on) {
        m_ip.IP_Stats_Timer.start();
        ShowCountdown();
    } else {
        m_ip.IP_Stats_Timer.stop();
        IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : (disabled)."));
    }
}

// Read-only use is refused before the question is asked, so nobody confirms something that will
// not be done.
void TKovaIPStatisticsPage::Clear_IP_PM_Figures_ButtonClick()
{
    if (!IsIPSelected() || m_unit->RefuseReadOnly("Clearing the performance monitoring figures"))
        return;
    if (Box(QMessageBox::Information,
            QStringLiteral("Are you sure you wish to clear the performance monitoring figures?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Set before the clearing is requested. The next statistics request from the timer then asks
    // the card for fresh figures, and takes the flag back.
    m_ip.ForcedStatistics = true;
    m_unit->ClearIPPerformanceStatistics(Slot());
}

// Opens the monitor for the stream number kept in the row. CreateForStream may return null, and
// then nothing is shown.
void TKovaIPStatisticsPage::lvIPStatsDblClick(QTreeWidgetItem* item)
{
    if (!item || !m_unit || !IsIPSelected())
        return;
    if (TRouteMonitor_Form* monitor
        = TRouteMonitor_Form::CreateForStream(m_unit, Slot(), item->data(0, Qt::UserRole).toInt()))
        monitor->show();
}

// Counts down by one tick and requests the figures when the interval is over. Off this page or
// with the panel hidden it stops itself, and has to be started again when the page returns.
void TKovaIPPanel::IP_Stats_TimerTimer()
{
    if (m_panel->isHidden() || IP_PageControl->currentWidget() != IP_Performance_Monitoring_Routes_TabSheet) {
        IP_Stats_Timer.stop();
        return;
    }
    // Works on a copy, which is stored only at the end. The early return for a missing card
    // therefore leaves the page's countdown as it was.
    TStats_Countdown countdown{StatisticsPage->StatisticsCountdown};
    if (countdown.Tick(StatisticsPage->GetIPStatsInterval())) {
        if (!IsIPSelected() || !m_unit->Model().GetIPConfiguration(Slot())) {
            // The card has gone: the label keeps its last text.
            IP_Stats_Timer.stop();
            return;
        }
        // Reads the flag and clears it in one step, so one clearing forces one request and later
        // ones are ordinary again.
        const bool forced = std::exchange(ForcedStatistics, false);
        m_unit->RequestStreamStatistics(Slot(), forced);
    }
    StatisticsPage->StatisticsCountdown = countdown.Value;
    StatisticsPage->ShowCountdown();
}

// Polls the stream alarms while the statistics or the status page is open, and stops at the first
// tick on any other page.
void TKovaIPPanel::tmrIPRouteAlarmsTimer()
{
    QWidget* page = IP_PageControl->currentWidget();
    if (m_panel->isHidden() || (page != IP_Performance_Monitoring_Routes_TabSheet && page != IP_Status_TabSheet)
        || !IsIPSelected()) {
        tmrIPRouteAlarms.stop();
        return;
    }
    m_unit->RequestStreamAlarms(Slot());
}

void TKovaIPStatisticsPage::ReloadStatisticsCountdown() { StatisticsCountdown = GetIPStatsInterval(); }

void TKovaIPStatisticsPage::ShowCountdown()
{
    IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : %1 seconds.").arg(StatisticsCountdown));
}

// Can be called again without doubling entries, because each text is looked up first.
void TKovaIPStatisticsPage::AddShortIntervals()
{
    int at = 0;
    for (const QString& item : {QStringLiteral("1 second"), QStringLiteral("3 seconds"), QStringLiteral("5 seconds")})
        if (cmbIPStatsUpdateFrequency->findText(item) < 0)
            cmbIPStatsUpdateFrequency->insertItem(at++, item);
    // With all three added, index 3 is the 10 seconds.
    cmbIPStatsUpdateFrequency->setCurrentIndex(3);
}
