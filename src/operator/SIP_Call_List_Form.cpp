/*
 * Shows the active SIP calls of the units as a sorted list renewed by a timer. Refresh pauses so
 * that replies can arrive, collects the calls from the units and turns them into rows; FillList
 * sorts these and stores them in the tree items, from which drawRow paints. Events run during the
 * pause, so the form can be closed or asked to refresh in the middle of it, which m_refreshing,
 * m_closeRequested and a guarded pointer handle. Activate stops the timer while the dialler runs
 * on the selected row's unit.
 */
#include "operator/SIP_Call_List_Form.h"
#include "settings/Unit_Class_Table.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Menu.h"
#include "base/Unit_Factory.h"
#include "operator/SIP_Dialer_Form.h"
#include "platform/Wait_Helper.h"
#include "sip/Sip_Unit_Operations.h"
#include "sip/Sip_Window_Rules.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// FillList stores these roles in column 0 of an item and drawRow reads them back; both must agree
// on their content.
constexpr int TextsRole = Qt::UserRole;
constexpr int StateRole = Qt::UserRole + 1;
constexpr int ErrorRole = Qt::UserRole + 2;

// The four 24 x 24 state icons: 0 connected, 1 disconnected, 2 busy (also
// the error mark), 3 ringing or trying.
const QPixmap& StatusImage(int index)
{
    // Built at the first call and then shared, not at program start, because a QPixmap needs the
    // GUI application to exist.
    static const QList<QPixmap> images = [] {
        const QColor colours[4] = { QColor(0, 160, 0), QColor(140, 140, 140), QColor(200, 0, 0), QColor(230, 160, 0) };
        QList<QPixmap> list;
        for (const QColor& colour : colours) {
            QPixmap pixmap(24, 24);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(colour.darker(150));
            p.setBrush(colour);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            list.append(pixmap);
        }
        return list;
    }();
    // Out-of-range numbers go to the nearest image: -1 gives image 0, 7 gives image 3.
    return images[qBound(0, index, 3)];
}

} // namespace

TSipCallListView::TSipCallListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    // The tree may measure one row and use its height for the rest, which holds because FillList
    // gives each item the same size hint.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderLabels({ QStringLiteral("User Agent"), QStringLiteral("Status"), QStringLiteral("User Agent"),
        QStringLiteral("Direction"), QStringLiteral("RTP Port") });
    const int widths[5] = { 240, 48, 240, 120, 60 };
    for (int i = 0; i < 5; ++i)
        setColumnWidth(i, widths[i]);
    // The tree does not sort by itself. Header clicks reach SortBy, which orders m_rows, so that
    // tree row n remains m_rows[n].
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
}

// Paints the row without the base class or a delegate, since a row holds several lines of text and
// one that runs across the columns.
void TSipCallListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const QPalette& pal = palette();
    QColor background = index.row() % 2 ? pal.color(QPalette::Midlight) : pal.color(QPalette::Base);
    QColor text = pal.color(QPalette::Text);
    if (selected) {
        background = pal.color(QPalette::Highlight);
        text = pal.color(QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(row, background);
    painter->setPen(text);
    // Position 0 is the caption and position n is sub-item n - 1. Texts 1 and 6 are not painted:
    // the icon stands for the first, and FillList shows the other as the tooltip.
    const QStringList texts = index.data(TextsRole).toStringList(); // caption and eight sub-items
    const QFontMetrics metrics(font());
    // Taken from the header at each paint, so the columns follow resizing and horizontal
    // scrolling.
    auto column = [&](int c) {
        return QRect(header()->sectionViewportPosition(c), row.top(), header()->sectionSize(c), row.height());
    };
    auto draw = [&](const QRect& area, const QString& value, Qt::Alignment align) {
        painter->drawText(area, int(align | Qt::AlignTop), metrics.elidedText(value, Qt::ElideRight, area.width()));
    };
    for (int c = 0; c < 5; ++c) {
        if (c == 1)
            continue;
        const Qt::Alignment align = c == 0 || c == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        painter->save();
        painter->setClipRect(column(c));
        draw(column(c).adjusted(2, 2, -2, 0), texts.value(c == 0 ? 0 : c), align);
        painter->restore();
    }
    const QRect status = column(1);
    // Centres the 24-pixel icon: the initial column width of 48 leaves 12 pixels on either side.
    const int left = status.left() + (status.width() - 24) / 2;
    painter->drawPixmap(left, row.top() + 8, StatusImage(SipCallStateImage(index.data(StateRole).toInt())));
    // Drawn at the same place after the state icon, so an error covers the state.
    if (index.data(ErrorRole).toInt() != 0)
        painter->drawPixmap(left, row.top() + 8, StatusImage(2));
    draw(column(0).adjusted(0, 18, 0, 0), texts.value(7), Qt::AlignHCenter);
    draw(column(2).adjusted(0, 18, 0, 0), texts.value(8), Qt::AlignHCenter);
    // This area ignores the column borders, so a long algorithm name has the row's width less 48
    // pixels. Of a 70-pixel row, 34 remain for the heading and the name.
    const QRect algorithm(row.left() + 48, row.top() + 36, row.right() - row.left() - 48, row.height() - 36);
    draw(algorithm, QStringLiteral("Algorithm"), Qt::AlignLeft);
    draw(algorithm.adjusted(0, metrics.height() + 3, 0, 0), texts.value(5), Qt::AlignLeft);
    painter->restore();
}

// The guarded pointer is tested at each step, so the list comes out empty once the factory has
// been destroyed.
TSIP_Call_List_Form::TSIP_Call_List_Form(TUnit_Factory* units, QWidget* parent)
    : TSIP_Call_List_Form(
        [factory = QPointer<TUnit_Factory>(units)] {
            QList<TAbstractQelUnit*> list;
            for (int i = 0; factory && i < factory->Kova_Unit_Count(); ++i)
                list.append(factory->GetUnit(i));
            return list;
        },
        parent)
{
}

TSIP_Call_List_Form::TSIP_Call_List_Form(TUnitList units, QWidget* parent)
    : TOperator_Dialog(parent), m_units(std::move(units))
{
    setWindowTitle(QStringLiteral("SIP Calls"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    lvSipCalls = new TSipCallListView(this);
    layout->addWidget(lvSipCalls, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnActivate = new QPushButton(QStringLiteral("Activate..."), this);
    btnActivate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Close"), this);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnActivate);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(780, 513);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(1000);
    connect(UpdateTimer, &QTimer::timeout, this, &TSIP_Call_List_Form::UpdateTimerTimer);
    connect(btnActivate, &QPushButton::clicked, this, &TSIP_Call_List_Form::btnActivateClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSIP_Call_List_Form::reject);
    // btnActivateClick does not look at the button's state, so a double click has to respect it
    // here.
    connect(lvSipCalls, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnActivate->isEnabled())
            btnActivateClick();
    });
    connect(lvSipCalls->header(), &QHeaderView::sectionClicked, this, &TSIP_Call_List_Form::SortBy);

    Refresh();
    UpdateTimer->start();
    btnActivate->setEnabled(SipUserMayOperate(CurrentUserLevel));
}

TSIP_Call_List_Form::~TSIP_Call_List_Form() = default;

void TSIP_Call_List_Form::UpdateTimerTimer()
{
    Refresh();
}

// Null stands for a row out of range as well as for a unit destroyed since the last fill, whose
// guarded pointer has cleared itself.
TAbstractQelUnit* TSIP_Call_List_Form::RowUnit(int row) const
{
    return row >= 0 && row < m_rowUnits.size() ? m_rowUnits[row].data() : nullptr;
}

void TSIP_Call_List_Form::Refresh()
{
    // A call that comes in during the pause below returns here, leaving m_calls and m_rows to the
    // refresh under way.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Stopped until the end of the refresh, so the second counts from there: with a pause of about
    // 200 ms, refreshes start some 1.2 seconds apart.
    UpdateTimer->stop();
    QPointer<TSIP_Call_List_Form> self(this);
    // Configuration and statistics are requested from here only once; later refreshes just collect
    // what the units hold.
    if (m_firstRefresh) {
        for (TAbstractQelUnit* unit : m_units()) {
            if (!unit->IsViewOpenQuietly())
                unit->RequestAllConfiguration();
            // Slot 8 of every unit, then the model's other SIP slots.
            unit->RequestSipStatistics(8);
            const TUnitSipTraits sip = UnitSipTraits(unit->QelUnitType());
            // For a model with slots 7 and 3 the requests go out in the order 8, 7, 3.
            for (int slot = 7; slot >= 0; --slot)
                if (sip.HasSlot(slot))
                    unit->RequestSipStatistics(slot);
        }
        m_firstRefresh = false;
    }
    platform::TWaitHelper::Pause(1, RefreshPauseSteps, this);
    // The form may have been destroyed during the pause, and then no member may be touched.
    if (!self)
        return;
    m_calls.Clear();
    // Fetched anew, because units may have come or gone during the pause.
    const QList<TAbstractQelUnit*> units = m_units();
    for (TAbstractQelUnit* unit : units) {
        if (ISipUnitOperations* sip = unit->SipOperations(); sip && unit->CanOpenView())
            sip->GetActiveSipCalls(m_calls);
    }
    // Has to come before the rows are built, or a call between two managed units would be listed
    // from both ends.
    RemoveMirroredSipCalls(m_calls);
    m_rows.clear();
    for (int i = 0; i < m_calls.Count(); ++i)
        m_rows.append(SipCallRowOf(*m_calls.Items(i),
            [&units](const QByteArray& agent) { return SipUserAgentOwner(agent, units); }));
    FillList();
    m_refreshing = false;
    if (m_closeRequested) {
        // Deferred deletion, because the signal that led here may still be using the form. The
        // timer stays stopped on this path.
        deleteLater();
        return;
    }
    UpdateTimer->start();
}

void TSIP_Call_List_Form::FillList()
{
    // Holds back painting while items and selection are only partly renewed.
    lvSipCalls->setUpdatesEnabled(false);
    const QModelIndex current = lvSipCalls->currentIndex();
    const int selected = current.isValid() && lvSipCalls->selectionModel()->isSelected(current) ? current.row() : -1;
    SortSipCallRows(m_rows, m_sortColumn, m_descending);
    // Rebuilt in the sorted order, so one index serves m_rows, m_rowUnits and the tree.
    m_rowUnits.clear();
    for (int n = 0; n < m_rows.size(); ++n) {
        const TSipCallRow& row = m_rows[n];
        // Items are reused and only the surplus is deleted: going from five rows to three rewrites
        // items 0 to 2 and removes 4, then 3.
        QTreeWidgetItem* item = lvSipCalls->topLevelItem(n);
        if (!item) {
            item = new QTreeWidgetItem(lvSipCalls);
            item->setSizeHint(0, QSize(0, TSipCallListView::RowHeight));
        }
        item->setText(0, row.Caption);
        for (int c = 1; c < 5; ++c)
            item->setText(c, row.SubItems.value(c - 1));
        for (int c = 0; c < 5; ++c)
            item->setToolTip(c, row.SubItems.value(5));
        item->setData(0, TextsRole, QStringList { row.Caption } + row.SubItems);
        item->setData(0, StateRole, row.CallState);
        item->setData(0, ErrorRole, row.ErrorCode);
        m_rowUnits.append(row.Unit);
    }
    while (lvSipCalls->topLevelItemCount() > m_rows.size())
        delete lvSipCalls->takeTopLevelItem(lvSipCalls->topLevelItemCount() - 1);
    // A remembered row that no longer exists leaves nothing selected, and Activate then asks for a
    // choice.
    lvSipCalls->clearSelection();
    if (selected >= 0 && selected < lvSipCalls->topLevelItemCount())
        lvSipCalls->setCurrentItem(lvSipCalls->topLevelItem(selected));
    lvSipCalls->setUpdatesEnabled(true);
}

// Column 0 ascending is the initial order, so a first click on column 0 gives descending, while
// one on column 3 gives ascending. The rows at hand are sorted again without a refresh.
void TSIP_Call_List_Form::SortBy(int column)
{
    if (column == m_sortColumn)
        m_descending = !m_descending;
    else {
        m_sortColumn = column;
        m_descending = false;
    }
    FillList();
}

void TSIP_Call_List_Form::btnActivateClick()
{
    QTreeWidgetItem* item = lvSipCalls->currentItem();
    // An item can remain current after its selection was cleared, so both are tested.
    const int row = item && item->isSelected() ? lvSipCalls->indexOfTopLevelItem(item) : -1;
    TAbstractQelUnit* unit = RowUnit(row);
    if (!unit) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a SIP call to activate"), QMessageBox::Ok);
        return;
    }
    if (!SipUserMayOperate(CurrentUserLevel)) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipReadOnlyText), QMessageBox::Ok);
        return;
    }
    if (unit->RequiresAuthentication() && !unit->Authenticated()) {
        Box(QMessageBox::Critical, QString::fromLatin1(SignInRequiredText), QMessageBox::Ok);
        return;
    }
    const int audioCard = m_rows[row].AudioCard;
    QPointer<TSIP_Call_List_Form> self(this);
    btnActivate->setEnabled(false);
    // Keeps the list from refreshing while the dialler is open.
    UpdateTimer->stop();
    RunDialer(unit, audioCard);
    if (!self)
        return;
    btnActivate->setEnabled(true);
    // After a close request the form only awaits its deletion, so the timer stays off.
    if (!m_closeRequested)
        UpdateTimer->start();
}

void TSIP_Call_List_Form::RunDialer(TAbstractQelUnit* unit, int audioCard)
{
    // A local object: its destructor gives up the unit's statistics callback before the list goes
    // on.
    TSIP_Dialer_Form dialer(this, audioCard, unit);
    ExecModal(dialer);
}

// Closing while a refresh pauses only hides the window; the refresh frees it
// when it ends. Otherwise the window is freed at once.
void TSIP_Call_List_Form::reject()
{
    m_closeRequested = true;
    hide();
    if (m_refreshing)
        return;
    UpdateTimer->stop();
    deleteLater();
}

// Sends closing by the window frame down the same path as the Close button.
void TSIP_Call_List_Form::closeEvent(QCloseEvent* event)
{
    event->accept();
    reject();
}
