// The Stream Table page of the IP card panel: the stream list, its menu,
// the upload lock and the resequencer switch.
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

void TKovaIPPanel::BuildStreamTablePage()
{
    IP_Routing_TabSheet = Named(new QWidget, "IP_Routing_TabSheet");
    auto* sl = new QVBoxLayout(IP_Routing_TabSheet);
    lvStreams = Named(new TListViewEx(IP_Routing_TabSheet), "lvStreams");
    lvStreams->setRootIsDecorated(false);
    lvStreams->setHeaderLabels({QStringLiteral("En")});
    lvStreams->setContextMenuPolicy(Qt::CustomContextMenu);
    sl->addWidget(lvStreams);
    mnuSIPDialStatus = Named(new QMenu(lvStreams), "mnuSIPDialStatus");
    mniEditRouteColumns = mnuSIPDialStatus->addAction(QStringLiteral("Edit Columns..."));
    mniEditRouteColumns->setObjectName(QStringLiteral("mniEditRouteColumns"));
    mnuSIPDialStatus->addSeparator();
    mniSIPDialStatusDial = mnuSIPDialStatus->addAction(QStringLiteral("&Dial"));
    mniSIPDialStatusDial->setObjectName(QStringLiteral("mniSIPDialStatusDial"));
    mniSIPDialStatusHangUp = mnuSIPDialStatus->addAction(QStringLiteral("&Hang up"));
    mniSIPDialStatusHangUp->setObjectName(QStringLiteral("mniSIPDialStatusHangUp"));
    connect(mniEditRouteColumns, &QAction::triggered, this, &TKovaIPPanel::EditRouteColumns);
    connect(mniSIPDialStatusDial, &QAction::triggered, this, &TKovaIPPanel::mniSIPDialStatusDialClick);
    connect(mniSIPDialStatusHangUp, &QAction::triggered, this, &TKovaIPPanel::mniSIPDialStatusHangUpClick);
    connect(lvStreams, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuSIPDialStatusPopup();
        mnuSIPDialStatus->popup(lvStreams->viewport()->mapToGlobal(at));
    });
    auto* resequencer = Named(new QWidget(IP_Routing_TabSheet), "pnlResequencerEnabled");
    auto* rl = new QHBoxLayout(resequencer);
    rl->addWidget(new QLabel(QStringLiteral("Resequencer:"), resequencer));
    rl->addWidget(Named(new QLabel(resequencer), "lblResequencerState"));
    rl->addStretch();
    sl->addWidget(resequencer);
}

void TKovaIPPanel::ApplyRouteColumns()
{
    if (!m_routeColumns)
        return;
    const TKova_Column_Layout& l = m_routeColumns->Layout();
    QStringList headers{QStringLiteral("En")};
    for (int p = 0; p < l.VisibleColumnCount(); ++p)
        headers << Text(l.ColumnCaptionAt(p));
    lvStreams->setColumnCount(int(headers.size()));
    lvStreams->setHeaderLabels(headers);
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        lvStreams->setColumnWidth(p + 1, l.ColumnWidth(l.ColumnIdAt(p)));
        lvStreams->headerItem()->setTextAlignment(p + 1, Qt::AlignCenter);
    }
}

void TKovaIPPanel::EditRouteColumns()
{
    if (!m_routeColumns || m_routeColumns->exec() != QDialog::Accepted)
        return;
    lvStreams->setUpdatesEnabled(false);
    ApplyRouteColumns();
    lvStreams->clear();
    ShowStreamTable();
    lvStreams->setUpdatesEnabled(true);
}

void TKovaIPPanel::ShowStreamTable()
{
    if (!IsIPSelected())
        return;
    const TKova_IP_Tables& t = m_unit->IPTables(Slot());
    lvStreams->clear();
    const TKova_Column_Layout* l = m_routeColumns ? &m_routeColumns->Layout() : nullptr;
    for (int i = 0; i < 24; ++i) {
        const TKova_IP_Route& s = t.Streams[size_t(i)];
        if (TKova_Card_Model::IsStreamEmpty(s))
            continue;
        auto* item = new QTreeWidgetItem(lvStreams);
        item->setData(0, Qt::UserRole, i);
        item->setCheckState(0, IsStreamEnabled(s) ? Qt::Checked : Qt::Unchecked);
        if (!l)
            continue;
        if (const int p = l->ColumnPosition(0); p >= 0)
            item->setText(p + 1, QString::number(i));
        if (const int p = l->ColumnPosition(1); p >= 0)
            item->setText(p + 1, Text(KovaStream::Name(s)));
    }
}

void TKovaIPPanel::StartUploadLock()
{
    for (const char* name : {"Upload_IPRoute_Button", "Revert_IPRoute_Button"})
        if (auto* b = m_panel->findChild<QWidget*>(QLatin1String(name)))
            b->setEnabled(false);
    IP_Modification_Prevention_Timer.start();
}

void TKovaIPPanel::IP_Modification_Prevention_TimerTimer()
{
    IP_Modification_Prevention_Timer.stop();
    if (!StreamsEdited && !StreamsDeleted)
        return;
    for (const char* name : {"Upload_IPRoute_Button", "Revert_IPRoute_Button"})
        if (auto* b = m_panel->findChild<QWidget*>(QLatin1String(name)))
            b->setEnabled(true);
}
