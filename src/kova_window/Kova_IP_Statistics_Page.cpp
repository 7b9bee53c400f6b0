// The PM (Streams/SIP) page of the IP card panel: the statistics rows and their timers.
#include "kova_window/Kova_IP_Panel.h"

#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "platform/Registry.h"
#include "ui/widgets/ListViewEx.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

void TKovaIPPanel::BuildStreamStatisticsPage()
{
    IP_Performance_Monitoring_Routes_TabSheet = Named(new QWidget, "IP_Performance_Monitoring_Routes_TabSheet");
    auto* pl = new QVBoxLayout(IP_Performance_Monitoring_Routes_TabSheet);
    auto* top = new QHBoxLayout;
    NAMED(QCheckBox, IP_PM_AutoUpdate_CheckBox, QStringLiteral("Auto Update"), IP_Performance_Monitoring_Routes_TabSheet);
    NAMED(QComboBox, cmbIPStatsUpdateFrequency, IP_Performance_Monitoring_Routes_TabSheet);
    cmbIPStatsUpdateFrequency->addItems({QStringLiteral("10 seconds"), QStringLiteral("30 seconds"),
        QStringLiteral("60 seconds")});
    NAMED(QLabel, IP_PM_Update_Label, IP_Performance_Monitoring_Routes_TabSheet);
    top->addWidget(IP_PM_AutoUpdate_CheckBox);
    top->addWidget(cmbIPStatsUpdateFrequency);
    top->addWidget(IP_PM_Update_Label);
    top->addStretch();
    pl->addLayout(top);
    lvIPStats = Named(new TListViewEx(IP_Performance_Monitoring_Routes_TabSheet), "lvIPStats");
    lvIPStats->setRootIsDecorated(false);
    lvIPStats->setHeaderLabels({QStringLiteral("Stream")});
    lvIPStats->setContextMenuPolicy(Qt::CustomContextMenu);
    pl->addWidget(lvIPStats);
    connect(lvIPStats, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.setObjectName(QStringLiteral("mnuIPStatsEditColumns"));
        QAction* edit = menu.addAction(QStringLiteral("Edit Columns..."));
        edit->setObjectName(QStringLiteral("mniIpStatsEditColumns"));
        if (menu.exec(lvIPStats->viewport()->mapToGlobal(at)) == edit)
            EditIPStatsColumns();
    });}

void TKovaIPPanel::ApplyIPStatsColumns()
{
    if (!m_statsColumns)
        return;
    const TKova_Column_Layout& l = m_statsColumns->Layout();
    QStringList headers{QStringLiteral("Stream")};
    for (int p = 0; p < l.VisibleColumnCount(); ++p)
        headers << Text(l.ColumnCaptionAt(p));
    lvIPStats->setColumnCount(int(headers.size()));
    lvIPStats->setHeaderLabels(headers);
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        lvIPStats->setColumnWidth(p + 1, l.ColumnWidth(l.ColumnIdAt(p)));
        lvIPStats->headerItem()->setTextAlignment(p + 1, Qt::AlignCenter);
    }
}

void TKovaIPPanel::EditIPStatsColumns()
{
    if (!m_statsColumns || m_statsColumns->exec() != QDialog::Accepted)
        return;
    lvIPStats->setUpdatesEnabled(false);
    ApplyIPStatsColumns();
    lvIPStats->clear();
    ShowIPStreamStatistics();
    lvIPStats->setUpdatesEnabled(true);
}

void TKovaIPPanel::ShowIPStreamStatistics()
{
    if (m_statsColumns && m_statsColumns->isVisible())
        return;
    if (!IsIPSelected())
        return;
    TLoading loading(m_unit);
    const int slot = Slot();
    const TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    const QByteArray statistics = ip ? ip->Statistics : QByteArray();
    lvIPStats->setUpdatesEnabled(false);
    QList<int> streams, rows;
    for (int i = 0; i < lvStreams->topLevelItemCount(); ++i)
        streams << lvStreams->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    for (int i = 0; i < lvIPStats->topLevelItemCount(); ++i)
        rows << lvIPStats->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    const QList<int> before = rows;
    SyncStatisticsRows(streams, rows);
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
        const QByteArray record = statistics.size() >= (stream + 1) * StreamStatisticsSize
            ? statistics.mid(stream * StreamStatisticsSize, StreamStatisticsSize)
            : QByteArray(StreamStatisticsSize, '\0');
        ShowStatisticsRow(item, m_unit->Model().GetStream(slot, stream), record);
    }
    lvIPStats->setUpdatesEnabled(true);
}

void TKovaIPPanel::ShowStatisticsRow(QTreeWidgetItem* item, const TKova_IP_Route& stream, const QByteArray& record)
{
    if (!m_statsColumns)
        return;
    const TKova_Column_Layout& l = m_statsColumns->Layout();
    auto put = [&](int id, const QString& text) {
        const int p = l.ColumnPosition(id);
        if (p >= 0 && item->text(p + 1) != text)
            item->setText(p + 1, text);
    };
    auto value = [&](int offset, int width) { return QString::number(StreamStatisticsValue(record, offset, width)); };
    put(0, Text(KovaStream::Name(stream)));
    put(1, value(64, 2));
    put(2, value(4, 4));
    put(3, value(8, 4));
    put(4, value(12, 4));
    put(5, value(16, 4));
    put(12, value(12, 4));
    put(13, value(16, 4));
    put(6, value(20, 4));
    put(7, value(56, 4));
    put(8, value(24, 2) + QStringLiteral(" / ") + value(26, 2));
    put(14, value(96, 2));
    put(15, value(98, 2));
    put(16, value(100, 2));
    const uint32_t source = StreamStatisticsValue(record, 104, 4);
    put(17, QStringLiteral("%1.%2.%3.%4").arg(source & 255).arg((source >> 8) & 255).arg((source >> 16) & 255).arg(source >> 24));
    put(18, value(108, 2));
}

void TKovaIPPanel::IP_Stats_TimerTimer()
{
    if (m_panel->isHidden() || IP_PageControl->currentWidget() != IP_Performance_Monitoring_Routes_TabSheet
        || !IsIPSelected()) {
        IP_Stats_Timer.stop();
        return;
    }
    if (--StatisticsCountdown <= 0) {
        ReloadStatisticsCountdown();
        m_unit->RequestStreamStatistics(Slot(), false);
    }
    IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : %1 seconds.").arg(StatisticsCountdown));
}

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

void TKovaIPPanel::ReloadStatisticsCountdown()
{
    const QString text = cmbIPStatsUpdateFrequency->currentText();
    StatisticsCountdown = std::max(1, text.section(QLatin1Char(' '), 0, 0).toInt());
}
