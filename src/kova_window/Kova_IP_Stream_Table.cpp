// The Stream Table page of the IP card panel: the stream list with its
// filter, sorting and drawing, Add, Edit and Delete, the enable toggle,
// Upload with its checks and lock, Revert, the resequencer switch, and the
// list's Dial and Hang up menu.
// Every rule it applies comes from kova/Kova_Stream_Rules.h; streams are
// read and written through kova/Kova_Stream_Fields.h. Read-only views and
// remote lock-out are refused in each operation, not only in the widgets.
#include "kova_window/Kova_IP_Panel.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_IP_Sip_Rules.h"
#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_IP_Stream_List.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Configuration_Form.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Column_Fit.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Text_Fit.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;
using namespace KovaStreamRules;
namespace KS = KovaStream;

namespace {
// Milliseconds. Both the timer and the elapsed-time check in its handler use this value, so the
// two can't drift apart; it is 64 bits wide to match the tick count it is compared with.
constexpr quint64 UploadLockMs = 7500;
}

// Builds the widgets and their connections only. The list has just its "En" column until
// ApplyRouteColumns adds the layout's columns, and no rows until ShowStreamTable runs. The lambdas
// ask for the unit, slot and layout when they are called, so they follow the panel's selection
// instead of fixing what was selected at construction.
TKovaIPStreamTablePage::TKovaIPStreamTablePage(TKovaIPPanel& panel) : TKovaIPPage(panel, "IP_Routing_TabSheet")
{
    // The interval is only a starting value: the handler decides on each tick whether the lock is
    // over, and either stops the timer or starts it again for the time left.
    IP_Modification_Prevention_Timer.setInterval(int(UploadLockMs));
    connect(&IP_Modification_Prevention_Timer, &QTimer::timeout, this,
        &TKovaIPStreamTablePage::IP_Modification_Prevention_TimerTimer);
    auto* sl = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    NAMED(QLabel, lblStreamsTable, QStringLiteral("Streams Table"), this);
    top->addWidget(lblStreamsTable);
    top->addStretch();
    NAMED(QLabel, lblFilterBySlot, QStringLiteral("Filter by card slot:"), this);
    top->addWidget(lblFilterBySlot);
    NAMED(QToolButton, btnSlotFilter, this);
    btnSlotFilter->setText(QStringLiteral("Showing All"));
    btnSlotFilter->setPopupMode(QToolButton::InstantPopup);
    NAMED(QMenu, mnuStreamsFilter, btnSlotFilter);
    btnSlotFilter->setMenu(mnuStreamsFilter);
    FitMenuButton(*btnSlotFilter, {QStringLiteral("Showing All"), QStringLiteral("Filtered")});
    // The filter only chooses the rows shown.
    MarkShowsOnly(btnSlotFilter);
    connect(mnuStreamsFilter, &QMenu::triggered, this, &TKovaIPStreamTablePage::StreamFilterItemClick);
    top->addWidget(btnSlotFilter);
    sl->addLayout(top);

    lvStreams = Named(new TListViewEx(this), "lvStreams");
    lvStreams->setRootIsDecorated(false);
    lvStreams->setHeaderLabels({QStringLiteral("En")});
    lvStreams->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvStreams->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvStreams->setAllColumnsShowFocus(true);
    lvStreams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvStreams->setUniformRowHeights(true);
    lvStreams->setContextMenuPolicy(Qt::CustomContextMenu);
    lvStreams->header()->setSectionsClickable(true);
    lvStreams->header()->setSortIndicatorShown(false);
    connect(lvStreams->header(), &QHeaderView::sectionClicked, this, &TKovaIPStreamTablePage::lvStreamsColumnClick);
    // List column 0 is the check box, so list column p + 1 shows layout position p: list column 3
    // asks for position 2. Without a layout, or past its last visible column, the answer is -2.
    // Each row is handed the address of this member, so it has to be set before rows are made.
    m_streamColumnId = [this](int listColumn) {
        if (listColumn == 0)
            return -1;
        if (!m_ip.RouteColumns() || listColumn - 1 >= m_ip.RouteColumns()->Layout().VisibleColumnCount())
            return -2;
        return m_ip.RouteColumns()->Layout().ColumnIdAt(listColumn - 1);
    };
    // The look is worked out from the unit's tables at each paint, not stored in the row. That is
    // why operations which change only the edited or delete marks need no more than a viewport
    // update. Numbers outside the table get the plain look, which keeps the array index in range.
    lvStreams->setItemDelegate(new TStreamListDelegate(lvStreams, [this](int number, int listColumn) {
        TStreamCellLook look;
        if (!IsIPSelected() || number < 0 || number >= StreamCount)
            return look;
        const std::array<TKova_IP_Route, 32>& streams = m_unit->IPTables(Slot()).Streams;
        const TKova_IP_Route& s = streams[size_t(number)];
        look.Edited = KS::IsEdited(s);
        look.Deleted = KS::DeleteMark(s);
        // The pair marker belongs to one column, wherever the layout puts it, so the cell's list
        // column is turned into its id before the comparison.
        if (m_ip.RouteColumns() && Has(68) && m_streamColumnId(listColumn) == BraidcastColumn
            && HasStreamPair(streams, number))
            look.PairColour = PairColourIndex(s);
        return look;
    }));
    // A click on a check box gives the selected rows one common state, a character key flips each
    // of them by itself, and a double click adds or edits, depending on the selection.
    new TStreamListEvents(
        lvStreams, [this](QTreeWidgetItem* row) { lvStreamsImageClick(row); }, [this] { lvStreamsKeyPress(); },
        [this] { lvStreamsDblClick(); });
    sl->addWidget(lvStreams);

    mnuSIPDialStatus = Named(new QMenu(lvStreams), "mnuSIPDialStatus");
    mniEditRouteColumns = mnuSIPDialStatus->addAction(QStringLiteral("Edit Columns..."));
    mniEditRouteColumns->setObjectName(QStringLiteral("mniEditRouteColumns"));
    mnuSIPDialStatus->addSeparator();
    mniSIPDialStatusDial = mnuSIPDialStatus->addAction(QStringLiteral("&Dial"));
    mniSIPDialStatusDial->setObjectName(QStringLiteral("mniSIPDialStatusDial"));
    mniSIPDialStatusHangUp = mnuSIPDialStatus->addAction(QStringLiteral("&Hang up"));
    mniSIPDialStatusHangUp->setObjectName(QStringLiteral("mniSIPDialStatusHangUp"));
    connect(mniEditRouteColumns, &QAction::triggered, this, &TKovaIPStreamTablePage::EditRouteColumns);
    connect(mniSIPDialStatusDial, &QAction::triggered, this, &TKovaIPStreamTablePage::mniSIPDialStatusDialClick);
    connect(mniSIPDialStatusHangUp, &QAction::triggered, this, &TKovaIPStreamTablePage::mniSIPDialStatusHangUpClick);
    // The preparation has to come first: it records which stream the menu acts on and sets the
    // Dial and Hang up states. popup() returns at once, so the chosen action runs later and relies
    // on what was recorded here.
    connect(lvStreams, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuSIPDialStatusPopup();
        mnuSIPDialStatus->popup(lvStreams->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    NAMED(QPushButton, btnAddRoute, QStringLiteral("Add..."), this);
    NAMED(QPushButton, btnEditRoute, QStringLiteral("Edit..."), this);
    NAMED(QPushButton, btnDeleteRoute, QStringLiteral("Delete"), this);
    NAMED(QPushButton, Upload_IPRoute_Button, QStringLiteral("&Upload"), this);
    NAMED(QPushButton, Revert_IPRoute_Button, QStringLiteral("&Revert"), this);
    Upload_IPRoute_Button->setToolTip(QLatin1String(UploadHint));
    Revert_IPRoute_Button->setToolTip(QLatin1String(RevertHint));
    // Nothing is pending yet. StreamsChanged switches both buttons on at the first edit.
    Upload_IPRoute_Button->setEnabled(false);
    Revert_IPRoute_Button->setEnabled(false);
    connect(btnAddRoute, &QPushButton::clicked, this, &TKovaIPStreamTablePage::btnAddRouteClick);
    connect(btnEditRoute, &QPushButton::clicked, this, &TKovaIPStreamTablePage::btnEditRouteClick);
    connect(btnDeleteRoute, &QPushButton::clicked, this, &TKovaIPStreamTablePage::btnDeleteRouteClick);
    connect(Upload_IPRoute_Button, &QPushButton::clicked, this, &TKovaIPStreamTablePage::Upload_IPRoute_ButtonClick);
    connect(Revert_IPRoute_Button, &QPushButton::clicked, this, &TKovaIPStreamTablePage::Revert_IPRoute_ButtonClick);
    for (QPushButton* b : {btnAddRoute, btnEditRoute, btnDeleteRoute})
        buttons->addWidget(b);
    buttons->addStretch();

    NAMED(QWidget, pnlResequencerEnabled, this);
    auto* rl = new QHBoxLayout(pnlResequencerEnabled);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QStringLiteral("Resequencer:"), pnlResequencerEnabled));
    NAMED(QToolButton, btnResequencerEnabled, pnlResequencerEnabled);
    btnResequencerEnabled->setPopupMode(QToolButton::InstantPopup);
    NAMED(QMenu, mnuResequencer, btnResequencerEnabled);
    // An action group is exclusive by default, so ticking On unticks Off and the other way round.
    auto* group = new QActionGroup(mnuResequencer);
    mniResequencerOn = mnuResequencer->addAction(QStringLiteral("On"));
    mniResequencerOn->setObjectName(QStringLiteral("mniResequencerOn"));
    mniResequencerOff = mnuResequencer->addAction(QStringLiteral("Off"));
    mniResequencerOff->setObjectName(QStringLiteral("mniResequencerOff"));
    for (QAction* a : {mniResequencerOn, mniResequencerOff}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    btnResequencerEnabled->setMenu(mnuResequencer);
    FitMenuButton(*btnResequencerEnabled, {QStringLiteral("On"), QStringLiteral("Off")});
    connect(mnuResequencer, &QMenu::triggered, this, &TKovaIPStreamTablePage::mniResequencerOnOffClick);
    // Needs both actions and the button to exist already, so it comes after they are built.
    ShowResequencer(false);
    rl->addWidget(btnResequencerEnabled);
    buttons->addWidget(pnlResequencerEnabled);
    buttons->addStretch();
    buttons->addWidget(Upload_IPRoute_Button);
    buttons->addWidget(Revert_IPRoute_Button);
    sl->addLayout(buttons);

    // Runs the route dialog for count streams, starting from route; no value means it was not
    // accepted. The page may be destroyed while the dialog is open, so after ExecModal only the
    // local dialog is used, and the callers test their own QPointer before they touch the page
    // again.
    OpenRouteDialog = [this](int count, const TKova_IP_Route& route) -> std::optional<TKova_IP_Route> {
        const std::unique_ptr<TRouteConfiguration_Form> dialog
            = TRouteConfiguration_Form::CreateForRoute(m_unit, count, route);
        if (ExecModal(*dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog->Route();
    };
}

// Rebuilds the headers from the column layout, with "En" in front, so layout position p lands in
// list column p + 1. It writes no row texts: after a change of columns the rows must be filled
// again, as EditRouteColumns does.
void TKovaIPStreamTablePage::ApplyRouteColumns()
{
    if (!m_ip.RouteColumns())
        return;
    const TKova_Column_Layout& l = m_ip.RouteColumns()->Layout();
    QStringList headers{QStringLiteral("En")};
    for (int p = 0; p < l.VisibleColumnCount(); ++p)
        headers << Text(l.ColumnCaptionAt(p));
    lvStreams->setColumnCount(int(headers.size()));
    lvStreams->setHeaderLabels(headers);
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        // Widths are looked up by the id modulo 128, so ids 128 apart share one: 5 and 133 both
        // use the width of 5.
        lvStreams->setColumnWidth(p + 1, l.ColumnWidth(l.ColumnIdAt(p) % 128));
        lvStreams->headerItem()->setTextAlignment(p + 1, Qt::AlignCenter);
    }
    // Comes last, because setting the layout's widths would undo a widening made earlier.
    FitRouteColumns();
}

// Called after the headers change and after the rows are filled, since either can need more room.
void TKovaIPStreamTablePage::FitRouteColumns()
{
    // The catalogue widths suit a smaller font than this desktop's: a
    // column the rows' values or its caption need more of is widened, so
    // "Audio", "Transmit" and the like show whole.
    WidenColumnsToContents(*lvStreams, *lvStreams->header(), 1);
}

// The columns form holds the layout itself, so an accepted dialog needs no copying back:
// ApplyRouteColumns reads the same object. With no form, or a dialog that was not accepted, the
// list stays untouched.
void TKovaIPStreamTablePage::EditRouteColumns()
{
    if (!m_ip.RouteColumns() || ExecModal(*m_ip.RouteColumns()) != QDialog::Accepted)
        return;
    lvStreams->setUpdatesEnabled(false);
    ApplyRouteColumns();
    // The rows are written afresh for the new columns.
    lvStreams->clear();
    ShowStreamTable();
    m_ip.ShowStreamSIPStatus();
    lvStreams->setUpdatesEnabled(true);
}

// ---- Filling the list ---------------------------------------------------------------------------

QTreeWidgetItem* TKovaIPStreamTablePage::StreamRow(int number) const
{
    // Sorting and filtering make a row's position differ from its stream number, so the number
    // stored in the row is compared. nullptr means the stream has no row at present, either
    // because it is empty or because the filter removed it.
    for (int i = 0; i < lvStreams->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* row = lvStreams->topLevelItem(i); row->data(0, Qt::UserRole).toInt() == number)
            return row;
    return nullptr;
}

// Updates the list in place: rows of streams still in use are kept and rewritten, rows of empty
// streams go, and missing rows are made. The channel filter works afterwards by deleting rows, so
// a filtered stream gets its row back at the start of each pass and is judged again. This is how
// rows return when a filter entry is ticked.
void TKovaIPStreamTablePage::ShowStreamTable()
{
    if (!IsIPSelected())
        return;
    const int slot = Slot();
    // One table serves the whole pass, so the rows are all written from the same state.
    const TStream_Table table = StreamTableOf(*m_unit, slot);
    lvStreams->setUpdatesEnabled(false);
    for (int n = 0; n < StreamCount; ++n) {
        const TKova_IP_Route& s = table.Streams[size_t(n)];
        QTreeWidgetItem* row = StreamRow(n);
        // Deleting a tree item also takes it out of the list, and deleting a null pointer does
        // nothing, so a stream without a row needs no test.
        if (TKova_Card_Model::IsStreamEmpty(s)) {
            delete row;
            continue;
        }
        // A new row becomes the sole selection. With streams 2 and 3 selected, adding stream 5
        // leaves 5 selected. If several rows are made in one pass, the last of them keeps the
        // selection.
        if (!row) {
            lvStreams->clearSelection();
            row = new TStreamListItem(lvStreams, &m_streamColumnId);
            // The number is the row's identity: StreamRow, the delegate and the edit operations
            // find the stream through it.
            row->setData(0, Qt::UserRole, n);
            row->setSelected(true);
        }
        ShowStreamRow(row, table, s);
    }
    // Must run before the filter deletes rows, because the menu entries are gathered from the
    // channel texts of the rows in the list. Afterwards the texts of filtered streams would be
    // missing.
    UpdateStreamFilterMenu();
    // The filter compares the text shown in the channels column, so it has no effect while the
    // layout hides that column.
    if (m_ip.RouteColumns())
        if (const int p = m_ip.RouteColumns()->Layout().ColumnPosition(ChannelsColumn); p >= 0)
            for (int i = lvStreams->topLevelItemCount() - 1; i >= 0; --i)
                if (IsStreamFilteredOut(Bytes(lvStreams->topLevelItem(i)->text(p + 1))))
                    delete lvStreams->topLevelItem(i);
    // Sorting waits until the rows have their texts and the filtered ones are gone.
    SortStreams();
    FitRouteColumns();
    // Back on, not "as before": inside the panel fill the window has updates
    // off, and a list switched off by itself would stay blank afterwards.
    lvStreams->setUpdatesEnabled(true);
    lvStreams->viewport()->update();
}

// Refreshes a single row for callers that have a slot but no table. Slots other than 7 and 8 are
// ignored.
void TKovaIPStreamTablePage::ShowStreamRow(QTreeWidgetItem* row, int slot, const TKova_IP_Route& route)
{
    if (m_unit && (slot == 7 || slot == 8))
        ShowStreamRow(row, StreamTableOf(*m_unit, slot), route);
}

// Writes the check image and the text of each visible column. The table comes along with the route
// because ColumnText takes both.
void TKovaIPStreamTablePage::ShowStreamRow(QTreeWidgetItem* row, const TStream_Table& table, const TKova_IP_Route& route)
{
    // Zero shows the empty box and other values the ticked one, so the -1 stored by the toggles
    // gives image 1. The cast also lets a null row pass this step.
    if (auto* item = dynamic_cast<TStreamListItem*>(row))
        item->SetImage(KS::Enabled(route) == 0 ? 0 : 1);
    if (!m_ip.RouteColumns())
        return;
    const TKova_Column_Layout& l = m_ip.RouteColumns()->Layout();
    for (int p = 0; p < l.VisibleColumnCount(); ++p) {
        // A column without a text for this stream is left empty, so a kept
        // row shows nothing stale.
        const QString text = Text(ColumnText(table, route, l.ColumnIdAt(p)).value_or(QByteArray()));
        // Only cells whose text differs are written, so a repeated refresh of an unchanged stream
        // leaves its row alone.
        if (row->text(p + 1) != text)
            row->setText(p + 1, text);
    }
}

// ---- Channel filter -------------------------------------------------------------------------------

void TKovaIPStreamTablePage::UpdateStreamFilterMenu()
{
    // Adds menu actions for channel texts not met before. Nothing is taken out of the menu here,
    // so an entry stays, with its tick, after its last stream has gone.
    if (!m_ip.RouteColumns())
        return;
    const int p = m_ip.RouteColumns()->Layout().ColumnPosition(ChannelsColumn);
    if (p < 0)
        return;
    QByteArrayList texts;
    for (int i = 0; i < lvStreams->topLevelItemCount(); ++i)
        texts << Bytes(lvStreams->topLevelItem(i)->text(p + 1));
    // The actions and the entries of StreamFilter are matched by index, so new entries must be
    // appended at the end. If the filter grows from 2 entries to 4, actions are added for entries
    // 2 and 3, and those before them keep their state.
    const size_t before = StreamFilter.size();
    KovaStreamRules::UpdateStreamFilterMenu(StreamFilter, texts);
    for (size_t i = before; i < StreamFilter.size(); ++i) {
        QAction* item = mnuStreamsFilter->addAction(Text(StreamFilter[i].Caption));
        item->setCheckable(true);
        item->setChecked(true);
    }
}

bool TKovaIPStreamTablePage::IsStreamFilteredOut(const QByteArray& channelsText) const
{
    // The qualified name is needed: inside the class the plain name would find this method itself.
    return KovaStreamRules::IsStreamFilteredOut(StreamFilter, channelsText);
}

void TKovaIPStreamTablePage::StreamFilterItemClick(QAction* item)
{
    // The action's place in the menu is the index of its filter entry, so no other action may be
    // put into this menu ahead of them. An index past the filter's end is ignored.
    const QList<QAction*> items = mnuStreamsFilter->actions();
    const qsizetype i = items.indexOf(item);
    if (i < 0 || size_t(i) >= StreamFilter.size())
        return;
    // A checkable action has already changed its tick when triggered arrives, so isChecked() is
    // the new state.
    StreamFilter[size_t(i)].Checked = item->isChecked();
    btnSlotFilter->setText(Text(FilterButtonCaption(StreamFilter)));
    QFont font = btnSlotFilter->font();
    font.setBold(IsFiltered(StreamFilter));
    btnSlotFilter->setFont(font);
    // A full pass is needed, not just a deletion: streams whose entry was ticked again have no row
    // yet.
    ShowStreamTable();
}

// ---- Sorting --------------------------------------------------------------------------------------

void TKovaIPStreamTablePage::lvStreamsColumnClick(int listColumn)
{
    // The check column has id -1 and can be sorted like the others; only -2, no column, is
    // ignored. A click on the current sort column reverses the order and a click on another starts
    // ascending: clicking id 4 twice gives ascending, then descending, if 4 was not the sort
    // column before.
    const int id = m_streamColumnId(listColumn);
    if (id == -2)
        return;
    if (id == StreamSortColumn) {
        StreamSortDescending = !StreamSortDescending;
    } else {
        StreamSortDescending = false;
        StreamSortColumn = id;
    }
    SortStreams();
}

void TKovaIPStreamTablePage::SortStreams()
{
    // The sort column is kept by its id, so it follows the column wherever
    // the layout puts it; a hidden column leaves the order as it is.
    int listColumn = 0;
    // The test is >= 0 because id 0 is a column of the layout, while the check column is -1 and
    // keeps list column 0.
    if (StreamSortColumn >= 0) {
        const int p = m_ip.RouteColumns() ? m_ip.RouteColumns()->Layout().ColumnPosition(StreamSortColumn) : -1;
        if (p < 0)
            return;
        listColumn = p + 1;
    }
    lvStreams->sortItems(listColumn, StreamSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- Edits ------------------------------------------------------------------------------------------

bool TKovaIPStreamTablePage::RefuseStreamEdit() const
{
    // True means the edit must not go on. The selection is tested first, since m_unit is used
    // right after it.
    return !IsIPSelected() || m_unit->RefuseReadOnly("Stream table change");
}

// Rows come from top to bottom as displayed, not in the order they were selected.
// btnEditRouteClick depends on this: the topmost selected stream supplies the dialog's starting
// values.
QList<QTreeWidgetItem*> TKovaIPStreamTablePage::SelectedStreamRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < lvStreams->topLevelItemCount(); ++i)
        if (lvStreams->topLevelItem(i)->isSelected())
            rows << lvStreams->topLevelItem(i);
    return rows;
}

// An empty result means either that the edit is refused or that no row is selected; noneSelected
// is shown just in the second case. Callers simply stop on an empty list. Numbers are returned
// rather than rows because the callers open dialogs next, and a refill of the list can delete a
// row while a number still names its stream.
QList<int> TKovaIPStreamTablePage::SelectedStreams(const char* noneSelected)
{
    QList<int> numbers;
    if (RefuseStreamEdit())
        return numbers;
    // The cast relies on ShowStreamTable making each row as a TStreamListItem.
    for (QTreeWidgetItem* row : SelectedStreamRows())
        numbers << static_cast<TStreamListItem*>(row)->Number();
    if (numbers.isEmpty())
        Box(QMessageBox::Critical, QLatin1String(noneSelected), QMessageBox::Ok);
    return numbers;
}

// Route is taken by value, so the edited mark goes to the stored copy and not to the caller's. The
// page's own flags and buttons are left to the caller, which sets them once after its loop.
void TKovaIPStreamTablePage::StoreStream(int number, TKova_IP_Route route)
{
    KS::SetEdited(route, true);
    m_unit->Model().SetStream(Slot(), number, route);
}

// While the upload lock runs the buttons stay off, and the timer's handler switches them on at its
// end if edits are pending. Callers must therefore set StreamsEdited or StreamsDeleted as well, or
// an edit made during the lock would leave Upload disabled.
void TKovaIPStreamTablePage::StreamsChanged()
{
    if (!IP_Modification_Prevention_Timer.isActive()) {
        Upload_IPRoute_Button->setEnabled(true);
        Revert_IPRoute_Button->setEnabled(true);
    }
}

// Asks state for each selected stream's new value, which lets one loop serve both the click and
// the key. Callers have to check RefuseStreamEdit first, as it is not tested here.
void TKovaIPStreamTablePage::SetSelectedEnabled(const std::function<int32_t(const TKova_IP_Route&)>& state)
{
    for (QTreeWidgetItem* row : SelectedStreamRows()) {
        auto* r = static_cast<TStreamListItem*>(row);
        TKova_IP_Route s = m_unit->Model().GetStream(Slot(), r->Number());
        KS::SetEnabled(s, state(s));
        StoreStream(r->Number(), s);
        // The image is set directly instead of refilling the list, so the rows keep their order
        // under the user's mouse even when the list is sorted by the check column.
        r->SetImage(KS::Enabled(s) == 0 ? 0 : 1);
    }
    StreamsEdited = true;
    StreamsChanged();
    lvStreams->viewport()->update();
}

// The clicked row decides for the whole selection: its opposite state is given to each selected
// stream. If the clicked stream is off and two other selected ones are on, all three end up on
// (-1).
void TKovaIPStreamTablePage::lvStreamsImageClick(QTreeWidgetItem* clicked)
{
    auto* item = dynamic_cast<TStreamListItem*>(clicked);
    if (!item || RefuseStreamEdit())
        return;
    const int32_t state = KS::Enabled(m_unit->Model().GetStream(Slot(), item->Number())) == 0 ? -1 : 0;
    SetSelectedEnabled([state](const TKova_IP_Route&) { return state; });
}

void TKovaIPStreamTablePage::lvStreamsKeyPress()
{
    // Unlike a click, a key flips each stream from its own state, so a selection holding 0 and -1
    // becomes -1 and 0.
    if (!RefuseStreamEdit())
        SetSelectedEnabled([](const TKova_IP_Route& s) { return KS::Enabled(s) == 0 ? -1 : 0; });
}

void TKovaIPStreamTablePage::btnAddRouteClick()
{
    if (RefuseStreamEdit())
        return;
    // A new stream takes the first empty place in the table; a negative result means there is none
    // left.
    const int n = FirstEmptyStream(m_unit->IPTables(Slot()).Streams);
    if (n < 0) {
        Box(QMessageBox::Critical, QLatin1String(AllStreamsInUseText), QMessageBox::Ok);
        return;
    }
    const TKova_IP_Route start = m_unit->Model().GetStream(Slot(), n);
    // The dialog runs its own event loop, in which this page can be destroyed. The pointer then
    // becomes null, and it is tested before members are used.
    QPointer<TKovaIPStreamTablePage> self(this);
    const std::optional<TKova_IP_Route> edit = OpenRouteDialog(1, start);
    // The refusal is asked again, because the selection or the read-only state may have changed
    // while the dialog was open.
    if (!self || !edit || RefuseStreamEdit())
        return;
    TKova_IP_Route route = *edit;
    // The place found above decides the number, whatever the dialog's record carries.
    KS::SetNumber(route, n);
    // The warning flag is only raised here, never lowered, so one duplicate is remembered through
    // later edits until an upload, a revert or a reset clears it.
    if (BecameDuplicated(start, route))
        DuplicatePortWarning = true;
    StoreStream(n, route);
    StreamsEdited = true;
    StreamsChanged();
    ShowStreamTable();
}

void TKovaIPStreamTablePage::btnEditRouteClick()
{
    const QList<int> numbers = SelectedStreams(SelectStreamToEditText);
    if (numbers.isEmpty())
        return;
    // Asked only for several streams, because the edit overwrites the settings of each of them
    // with the same values.
    if (numbers.size() > 1
        && Box(QMessageBox::Warning, QLatin1String(MultipleEditQuestion), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // With streams 4 and 9 selected and 4 higher in the list, the dialog opens with the settings
    // of 4, and OK after a change writes them to both.
    const TKova_IP_Route start = m_unit->Model().GetStream(Slot(), numbers.first());
    QPointer<TKovaIPStreamTablePage> self(this);
    const std::optional<TKova_IP_Route> edit = OpenRouteDialog(int(numbers.size()), start);
    // OK without a change to the dialog's copy leaves every stream as it was.
    if (!self || !edit || edit->Data == start.Data || RefuseStreamEdit())
        return;
    // Every selected stream takes all the dialog's settings, its name
    // included; only its number stays its own.
    for (int n : numbers) {
        const TKova_IP_Route current = m_unit->Model().GetStream(Slot(), n);
        TKova_IP_Route next = *edit;
        KS::SetNumber(next, n);
        // Editing a stream that was marked for deletion takes the mark off, so the stream is kept.
        KS::SetDeleteMark(next, false);
        // Compared with each stream's own former settings, not with the one shown in the dialog.
        if (BecameDuplicated(current, next))
            DuplicatePortWarning = true;
        StoreStream(n, next);
    }
    StreamsEdited = true;
    StreamsChanged();
    ShowStreamTable();
}

// With no row selected a double click adds a stream; otherwise it edits the selection.
void TKovaIPStreamTablePage::lvStreamsDblClick()
{
    if (SelectedStreamRows().isEmpty())
        btnAddRouteClick();
    else
        btnEditRouteClick();
}

void TKovaIPStreamTablePage::btnDeleteRouteClick()
{
    // The refusal is tested twice, inside SelectedStreams and again after the question, since the
    // state can change while the box is open.
    const QList<int> numbers = SelectedStreams(SelectStreamToDeleteText);
    if (numbers.isEmpty()
        || Box(QMessageBox::Warning, Text(KovaStreamRules::DeleteQuestion(int(numbers.size()))), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes
        || RefuseStreamEdit())
        return;
    for (int n : numbers) {
        TKova_IP_Route s = m_unit->Model().GetStream(Slot(), n);
        // Deleting only marks the stream. Its record and row stay, drawn as deleted, so Revert can
        // still bring it back before an upload.
        KS::SetDeleteMark(s, true);
        StoreStream(n, s);
    }
    // Kept apart from StreamsEdited, but either flag is enough for the end of the upload lock to
    // switch Upload and Revert on again.
    StreamsDeleted = true;
    StreamsChanged();
    lvStreams->viewport()->update();
}

// ---- Upload and revert ------------------------------------------------------------------------------

bool TKovaIPStreamTablePage::CheckSipCalls()
{
    // True lets the upload go on. With no IP card selected the answer is false without a box; with
    // call lines found, the refusal text names them first.
    if (!IsIPSelected())
        return false;
    const QByteArray lines = SipCallLines(StreamTableOf(*m_unit, Slot()));
    if (lines.isEmpty())
        return true;
    Box(QMessageBox::Critical, Text(SipCallRefusalText(lines)), QMessageBox::Ok);
    return false;
}

void TKovaIPStreamTablePage::Upload_IPRoute_ButtonClick()
{
    // The checks run from refusal to question: the dual-port backup, errors that stop the upload,
    // warnings the operator may accept, then the SIP calls. Nothing is sent until they have
    // passed, and a failed check after the first leaves the edits in place for correction.
    if (!IsIPSelected() || m_unit->RefuseReadOnly("Stream table upload"))
        return;
    // This refusal differs from the later ones: the pending edits are thrown away by a revert. The
    // buttons are switched off here as well, because the revert can return early at its own
    // checks.
    if (m_ip.OperationalPage->cbxEnableDualPortBackUp->isChecked()) {
        Box(QMessageBox::Warning, QLatin1String(DualPortBackupRefusal), QMessageBox::Ok);
        Revert_IPRoute_ButtonClick();
        Upload_IPRoute_Button->setEnabled(false);
        Revert_IPRoute_Button->setEnabled(false);
        return;
    }
    const int slot = Slot();
    const TStream_Table table = StreamTableOf(*m_unit, slot);
    if (const QByteArray errors = CheckStreamTable(table); !errors.isEmpty()) {
        Box(QMessageBox::Critical, Text(UploadErrorText(errors)), QMessageBox::Ok);
        return;
    }
    // Warnings are off unless the ShowRouteWarnings setting is on; errors are checked regardless
    // of it.
    if (ReadRegistryBool(QStringLiteral("GUI"), QStringLiteral("ShowRouteWarnings"), false))
        if (const QByteArray warnings = CheckStreamWarnings(table, DuplicatePortWarning); !warnings.isEmpty()
            && Box(QMessageBox::Warning, Text(UploadWarningText(warnings)), QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
            return;
    if (!CheckSipCalls())
        return;
    // The upload waits for the rack; the window may go meanwhile.
    QPointer<TKovaIPStreamTablePage> self(this);
    // The unit can go away during the wait as well as the page, so it has a pointer of its own and
    // is used through that, not through m_unit.
    QPointer<TKova> unit(m_unit);
    // A cancelled upload ends the same way once the unit has been read
    // again: the lock starts and the edits count as gone.
    const TKova_Upload_Outcome outcome = unit->UploadStreamTable(slot);
    // The pointers are tested before anything else is read. When nothing was sent, the flags and
    // buttons stay as they are, so the operator can try again.
    if (!self || !unit || outcome == TKova_Upload_Outcome::NotSent || !unit->CanOpenView())
        return;
    StartUploadLock();
    StreamsEdited = false;
    StreamsDeleted = false;
    DuplicatePortWarning = false;
    m_ip.UpdateSipStatsTimer();
    m_ip.ForcedStatistics = true;
    // Fills the list from the tables as they stand after the upload, which removes the rows of
    // streams that are now empty.
    ShowStreamTable();
}

// Drops the edits not yet uploaded. The flags are cleared along with them; if they stayed set, the
// end of a running lock would offer Upload with nothing to send. Unlike an upload, a revert starts
// no lock.
void TKovaIPStreamTablePage::Revert_IPRoute_ButtonClick()
{
    if (!IsIPSelected() || m_unit->RefuseReadOnly("Stream table revert"))
        return;
    Upload_IPRoute_Button->setEnabled(false);
    Revert_IPRoute_Button->setEnabled(false);
    m_unit->RevertStreamTable();
    StreamsEdited = false;
    StreamsDeleted = false;
    DuplicatePortWarning = false;
    m_ip.UpdateSipStatsTimer();
    lvStreams->viewport()->update();
}

// Keeps both buttons off for a while after an upload. Streams can still be edited meanwhile;
// StreamsChanged sees the running timer and leaves the buttons alone.
void TKovaIPStreamTablePage::StartUploadLock()
{
    Upload_IPRoute_Button->setEnabled(false);
    Revert_IPRoute_Button->setEnabled(false);
    m_uploadLockStart = platform::GetTickCount64();
    IP_Modification_Prevention_Timer.start(int(UploadLockMs));
}

void TKovaIPStreamTablePage::IP_Modification_Prevention_TimerTimer()
{
    // The lock lasts 7.5 s by the program's clock.
    const quint64 elapsed = platform::GetTickCount64() - m_uploadLockStart;
    // A timer tick may come before the clock has reached the full time. At 7490 ms elapsed the
    // timer is started again for the remaining 10 ms; this test also keeps the subtraction from
    // going below zero.
    if (elapsed < UploadLockMs) {
        IP_Modification_Prevention_Timer.start(int(UploadLockMs - elapsed));
        return;
    }
    IP_Modification_Prevention_Timer.stop();
    // The upload cleared both flags, so one that is set now stands for an edit made during the
    // lock. Without such an edit the buttons stay off.
    if (!StreamsEdited && !StreamsDeleted)
        return;
    Upload_IPRoute_Button->setEnabled(true);
    Revert_IPRoute_Button->setEnabled(true);
}

// Forgets pending edits and returns the sort to column id 0, ascending. The channel filter, the
// buttons and a running lock are not touched, and the rows keep their order until the next
// SortStreams.
void TKovaIPStreamTablePage::ResetStreamTableState()
{
    StreamsEdited = false;
    StreamsDeleted = false;
    StreamSortColumn = 0;
    StreamSortDescending = false;
    DuplicatePortWarning = false;
}

// ---- Resequencer --------------------------------------------------------------------------------

void TKovaIPStreamTablePage::ShowResequencer(bool on)
{
    (on ? mniResequencerOn : mniResequencerOff)->setChecked(true);
    // Ticking an action from code does not raise the menu's triggered signal, so showing a state
    // can't start mniResequencerOnOffClick.
    btnResequencerEnabled->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
}

void TKovaIPStreamTablePage::mniResequencerOnOffClick(QAction* item)
{
    if (!m_unit || Loading())
        return;
    TKova_IP_Configuration c;
    // The action group has already moved the tick when this runs, so the former state must come
    // from the model. If the configuration can't be read it counts as off.
    const bool was = m_unit->Model().GetSelectedIPConfiguration(c) && ResequencerEnabled(c);
    // The read-only test comes first, so a refused view is not asked the question. Both a refusal
    // and an answer other than Yes put the old tick and caption back.
    if (m_unit->RefuseReadOnly("Resequencer change")
        || Box(QMessageBox::Warning, QLatin1String(ResequencerQuestion), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
        ShowResequencer(was);
        return;
    }
    const bool on = item == mniResequencerOn;
    ShowResequencer(on);
    Edit([on](TKova_IP_Configuration& rec) { ResequencerEnabled(rec) = on; });
}

// ---- Dial menu --------------------------------------------------------------------------------------

void TKovaIPStreamTablePage::mnuSIPDialStatusPopup()
{
    // Cleared first, so that a return below leaves no stream from an earlier popup for Dial or
    // Hang up to act on.
    SipDialStream = -1;
    mniSIPDialStatusDial->setEnabled(false);
    mniSIPDialStatusHangUp->setEnabled(false);
    const QList<QTreeWidgetItem*> rows = lvStreams->selectedItems();
    if (rows.size() != 1 || !IsIPSelected())
        return;
    SipDialStream = rows.first()->data(0, Qt::UserRole).toInt();
    // A read-only view (or a rack configured from elsewhere) offers neither.
    if (SipDialStream < 0 || SipDialStream > 31 || McuViewReadOnly(*m_unit))
        return;
    const int slot = Slot();
    const KovaSip::TDial_Menu_State s = KovaSip::DialMenuState(m_unit->Model().GetStream(slot, SipDialStream),
        m_unit->IPTables(slot).StreamStates[size_t(SipDialStream)]);
    mniSIPDialStatusDial->setEnabled(s.Dial);
    mniSIPDialStatusHangUp->setEnabled(s.HangUp);
}

void TKovaIPStreamTablePage::mniSIPDialStatusDialClick()
{
    // Uses the stream recorded when the menu opened, not the present selection. The IP selection
    // is tested again because it may have changed while the menu was up.
    if (SipDialStream >= 0 && IsIPSelected())
        KovaSip::SendCallCommand(*m_unit, Slot(), SipDialStream, true);
}

void TKovaIPStreamTablePage::mniSIPDialStatusHangUpClick()
{
    // The same command as Dial, with false as its last argument to hang up instead of calling.
    if (SipDialStream >= 0 && IsIPSelected())
        KovaSip::SendCallCommand(*m_unit, Slot(), SipDialStream, false);
}
