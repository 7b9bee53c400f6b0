/*
 * Shows a live table of connected units, driven by two timers. A repeating timer asks units for
 * their status, and each round starts a one-shot timer that brings the rows up to date half a
 * second later. Rows are matched to units by position, so row n of the tree and entry n of
 * m_rowUnits must be added and removed together. Both passes tolerate a missing unit factory and
 * then find no units.
 */
#include "operator/ActiveConnections_Form.h"

#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Active_Connections.h"
#include "operator_tools/Sync_Clocks.h"
#include "ui/widgets/Owned_Window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Image 0 gives the reload picture, 1 the up arrow and 2 the down arrow; anything else, such as
// -1, gives an empty icon instead of reading past the table.
QIcon DirectionIcon(int image)
{
    static const QStyle::StandardPixmap pictures[] = { QStyle::SP_BrowserReload, QStyle::SP_ArrowUp,
        QStyle::SP_ArrowDown };
    if (image < 0 || image > 2)
        return QIcon();
    return QApplication::style()->standardIcon(pictures[image]);
}
} // namespace

TActiveConnections_Form::TActiveConnections_Form(TUnit_Factory* units, QWidget* parent)
    : QWidget(parent, OwnedWindowFlags()), m_units(units)
{
    setWindowTitle(QStringLiteral("Active Connections"));
    // The window frees itself when closed, and its timers go with it as children.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* headerLayout = new QVBoxLayout(header);
    auto* heading = new QLabel(QStringLiteral("Active Connections"), header);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    headerLayout->addWidget(heading);
    headerLayout->addWidget(new QLabel(
        QStringLiteral("The active connections window show units which are current in a connected state."), header));
    layout->addWidget(header);
    lvActiveConnections = new QTreeWidget(this);
    lvActiveConnections->setRootIsDecorated(false);
    lvActiveConnections->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvActiveConnections->setHeaderLabels(
        { QStringLiteral("IP Address"), QStringLiteral("Unit"), QStringLiteral("Type"), QStringLiteral("Mode") });
    const int widths[] = { 200, 240, 100, 200 };
    for (int i = 0; i < 4; ++i)
        lvActiveConnections->setColumnWidth(i, widths[i]);
    layout->addWidget(lvActiveConnections, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    tmrRefreshUnitConfigs = new QTimer(this);
    tmrRefreshUnitConfigs->setInterval(1000);
    connect(tmrRefreshUnitConfigs, &QTimer::timeout, this, &TActiveConnections_Form::tmrRefreshUnitConfigsTimer);
    tmrUpdateListView = new QTimer(this);
    tmrUpdateListView->setInterval(500);
    // Single shot, because every poll starts it again. With polls at 1000 and 2000 ms after
    // showing, the rows are updated at about 1500 and 2500 ms, which gives the units time to
    // answer.
    tmrUpdateListView->setSingleShot(true);
    connect(tmrUpdateListView, &QTimer::timeout, this, &TActiveConnections_Form::tmrUpdateListViewTimer);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        tmrRefreshUnitConfigs->stop();
        close();
    });
    resize(780, 360);
}

void TActiveConnections_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Polling starts with showing and not with construction, so the table stays empty for about
    // the first second and a half.
    tmrRefreshUnitConfigs->start();
}

TAbstractQelUnit* TActiveConnections_Form::RowUnit(int row) const
{
    return ListedUnit(m_units, m_rowUnits, row);
}

void TActiveConnections_Form::tmrRefreshUnitConfigsTimer()
{
    for (int i = 0; m_units && i < m_units->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = m_units->GetUnit(i);
        // Asked each second: no window comes to the front for it.
        if (!unit->IsEmulated() && !unit->IsViewOpenQuietly())
            unit->RequestSipStatus();
    }
    // Started even when no unit was asked, since emulated units and units with an open view still
    // need their rows refreshed.
    tmrUpdateListView->start();
}

void TActiveConnections_Form::tmrUpdateListViewTimer()
{
    // Rows of units that have left the profile go first; their units are
    // never used again.
    for (int row = int(m_rowUnits.size()) - 1; row >= 0; --row)
        if (!RowUnit(row)) {
            // takeTopLevelItem hands the item over, so it must be deleted here. Going from the
            // last row to the first keeps the indexes still to be visited valid: removing row 2
            // does not move rows 1 and 0.
            delete lvActiveConnections->takeTopLevelItem(row);
            m_rowUnits.removeAt(row);
        }
    for (int i = 0; m_units && i < m_units->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = m_units->GetUnit(i);
        const TConnectionKinds kinds = UnitConnectionKinds(*unit);
        int row = -1;
        for (int r = 0; r < m_rowUnits.size() && row < 0; ++r)
            if (m_rowUnits[r].data() == unit)
                row = r;
        // A unit that is no longer connected loses its row, and one that never had a row is
        // skipped.
        if (!kinds.Listed()) {
            if (row >= 0) {
                delete lvActiveConnections->takeTopLevelItem(row);
                m_rowUnits.removeAt(row);
            }
            continue;
        }
        QTreeWidgetItem* item = row >= 0 ? lvActiveConnections->topLevelItem(row) : nullptr;
        if (!item) {
            // Creating the item with the tree as parent appends it at the end, which matches the
            // append to m_rowUnits. Sorting the tree would break this pairing.
            item = new QTreeWidgetItem(lvActiveConnections);
            m_rowUnits.append(unit);
            // The role holds the image number shown now. Unset data would read as 0, so a new row
            // with image 0 would seem up to date and never get its icon; -1 makes the comparison
            // below differ.
            item->setData(0, Qt::UserRole, -1);
        }
        const QString texts[] = { QString::fromLatin1(unit->IPAddress()), QString::fromLatin1(unit->ShortDescription()),
            QString::fromLatin1(UnitModelNames[int(unit->QelUnitType())]), QString::fromLatin1(kinds.Mode) };
        // Only changed cells are written, so a steady row is not repainted twice a minute or more
        // for nothing.
        for (int c = 0; c < 4; ++c)
            if (item->text(c) != texts[c])
                item->setText(c, texts[c]);
        if (item->data(0, Qt::UserRole).toInt() != kinds.Image()) {
            item->setData(0, Qt::UserRole, kinds.Image());
            item->setIcon(0, DirectionIcon(kinds.Image()));
        }
    }
}
