// The log viewer window.
#include "operator/Log_View_Window.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Page_Control.h"

#include "database/Data_NMS_DB_Connect.h"
#include "database/Unit_Logs_DB.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Log_Devices.h"
#include "platform/Wait_Helper.h"
#include "operator/Log_Expanded_View_Window.h"
#include "operator/fmPurgeLogsDlg.h"
#include "stores/Record_File.h"
#include "ui/widgets/Column_Fit.h"
#include "ui/widgets/Log_Scan_Progress.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Report_Print.h"
#include "ui/widgets/Title_Button.h"
#include "ui/widgets/Owned_Window.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// ---- Model -------------------------------------------------------------------

static QColor CategoryColour(int category)
{
    // Indexed by the log category, 0 to 5: category 2 is magenta. A category outside that range,
    // such as -1 or 6, gets the first colour, red.
    static const QColor colours[] = { Qt::red, QColor(255, 140, 0), Qt::magenta, Qt::darkRed, Qt::yellow,
        Qt::blue };
    return category >= 0 && category < 6 ? colours[category] : colours[0];
}

// The icon column answers a colour for the decoration role, the other columns a text for the
// display role. The record is fetched when a cell is asked for, not when rows are set, so a row
// whose record can't be read simply shows empty.
QVariant TLog_View_Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bool text = role == Qt::DisplayRole && index.column() != lvcIcon;
    const bool icon = role == Qt::DecorationRole && index.column() == lvcIcon;
    if (!text && !icon)
        return {};
    const TLog_Record* r = Record(index.row());
    if (!r)
        return {};
    if (text)
        return QString::fromLatin1(LogViewCell(*r, index.column()));
    return CategoryColour(r->LogCategory);
}

// Rows and source belong together and are replaced in one reset. The cached records are dropped
// because they came from the old source, and m_outdatedTold is re-armed so the new rows can report
// once that they are outdated.
void TLog_View_Model::SetRows(QList<TLogViewRow> rows, TLogRowSource source)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_source = source;
    m_records.Clear();
    m_outdatedTold = false;
    endResetModel();
}

// Returns null for a row out of range or a record that can't be read. If the source is no longer
// current, RowsOutdated goes out once per SetRows; without the flag every painted cell would send
// it. The const_cast is needed because data() is const and ends up here.
const TLog_Record* TLog_View_Model::Record(int i) const
{
    if (i < 0 || i >= m_rows.size())
        return nullptr;
    const TLog_Record* r = m_records.Record(m_source, m_rows.at(i));
    if (!r && !m_outdatedTold && !m_source.Current()) {
        m_outdatedTold = true;
        emit const_cast<TLog_View_Model*>(this)->RowsOutdated();
    }
    return r;
}

void TLog_View_Model::RemoveRows(QList<int> rows)
{
    // Highest row first, so that a removal doesn't move the rows still to go: for 2 and 5,
    // removing 5 leaves row 2 in place, while the other order would turn 5 into 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
        if (r < 0 || r >= m_rows.size())
            continue;
        beginRemoveRows({}, r, r);
        m_rows.removeAt(r);
        endRemoveRows();
    }
}

void TLog_View_Model::Sort(const TLogViewSort& sort)
{
    // Rows already in the sorted order stay as they are, and so does the view.
    QList<TLogViewRow> rows = m_rows;
    // Sorting works on a copy, so the model's rows stay untouched until the reset has been
    // announced to the view.
    if (!SortLogView(rows, m_source, sort))
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant TIPStats_Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    return QString::fromLatin1(IPStatsCell(m_rows.at(index.row()), index.column()));
}

// ---- Window ------------------------------------------------------------------

namespace {

QToolButton* LogFilterButton(QWidget* parent, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

double DayNumberOfDate(const QDate& date)
{
    // Midnight at the start of the day, so the date pickers supply whole days without a time.
    return DateTimeToDayNumber(QDateTime(date, QTime(0, 0)));
}

} // namespace

TLog_View_Form::TLog_View_Form(TLog* eventLog, TUnit_Factory* factory, QWidget* parent)
    : QWidget(parent, OwnedWindowFlags()), m_log(eventLog), m_factory(factory), m_model(new TLog_View_Model(this)),
      m_ipStats(new TIPStats_Model(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Log Viewer.."));
    resize(900, 560);
    // These four function members hold the clock, the in-band request, the file dialog and the
    // message box, so a caller can replace them. The last three are tested before use; Now is
    // called without a test and must stay set.
    Now = [] { return DayNumberNow(); };
    RequestInBandLog = [](TAbstractQelUnit* unit) { return unit && unit->RefreshUnitLog(); };
    ChooseExportFile = [this] {
        return InModalLoop([&] { return QFileDialog::getSaveFileName(this, QStringLiteral("Export current alarms to a CSV File"), QString(),
            QStringLiteral("Comma Separated Values File (*.CSV);;All Files (*)")); });
    };
    MessageBox = [this](int icon, const QString& text, bool yesNo) {
        return int(ShowMessageBox(this, QMessageBox::Icon(icon), windowTitle(), text,
            yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok));
    };

    // The tool panel in two rows, the category filter on the first, the
    // date filter on the second: in one row the panel is wider than a
    // 1024-pixel screen.
    auto* top = new QHBoxLayout;
    auto* dates = new QHBoxLayout;
    Refresh_SpeedButton = new QToolButton(this);
    Refresh_SpeedButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Refresh_SpeedButton->setToolTip(QStringLiteral("Refreshes the current log to catch any new entries..."));
    BitBtn2 = new QPushButton(QStringLiteral("E&xport"), this);
    BitBtn2->setToolTip(QStringLiteral("Export the Log to a CSV file..."));
    bbtErase = new QPushButton(QStringLiteral("&Erase"), this);
    bbtErase->setToolTip(QStringLiteral("Purge currently stored Logs..."));
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setToolTip(QStringLiteral("Print the currenly viewed Logs..."));
    for (QWidget* w : std::initializer_list<QWidget*>{ Refresh_SpeedButton, BitBtn2, bbtErase, btnPrint })
        top->addWidget(w);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Category Filter :"), this));
    m_categoryGroup = new QButtonGroup(this);
    Disable_Filter_SpeedButton = LogFilterButton(this, QStringLiteral("All"), QStringLiteral("Apply no Category Filter to the Logs..."));
    m_categoryGroup->addButton(Disable_Filter_SpeedButton, kNoCategoryFilter);
    top->addWidget(Disable_Filter_SpeedButton);
    const struct { const char* text; const char* hint; } categories[] = {
        { "Alarm", "Show Alarm Logs only..." }, { "Connection", "Show Connectivity Logs only..." },
        { "Security", "Show Security Logs only..." }, { "Stop", "Show Stop Logs only..." },
        { "Alert", "Show Alert Logs only..." }, { "Information", "Show Information logs only..." } };
    // The button's id is its position in this table, and CurrentFilter passes that id on as the
    // category: Alarm is 0, Information is 5. Reordering the entries would change what each button
    // filters.
    for (const auto& c : categories) {
        QToolButton* b = LogFilterButton(this, QString::fromLatin1(c.text), QString::fromLatin1(c.hint));
        m_categoryGroup->addButton(b, int(CategoryButtons.size()));
        CategoryButtons.append(b);
        top->addWidget(b);
    }
    Disable_Filter_SpeedButton->setChecked(true);
    top->addStretch();
    auto* dateGroup = new QButtonGroup(this);
    btnDateFilterCancel = LogFilterButton(this, QStringLiteral("Off"), QStringLiteral("Apply no Date filter to the Logs..."));
    btnDateFilterApply = LogFilterButton(this, QStringLiteral("On"), QStringLiteral("Show Logs for a date range..."));
    dateGroup->addButton(btnDateFilterCancel);
    dateGroup->addButton(btnDateFilterApply);
    // The date filter starts switched on. The group's signals are connected further down and react
    // to clicks, so this starts no load.
    btnDateFilterApply->setChecked(true);
    dates->addWidget(btnDateFilterCancel);
    dates->addWidget(btnDateFilterApply);
    dates->addWidget(new QLabel(QStringLiteral("Date Filter :"), this));
    Start_DateTimePicker = new TDateTimePicker(this);
    End_DateTimePicker = new TDateTimePicker(this);
    for (QDateEdit* d : { Start_DateTimePicker, End_DateTimePicker })
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dates->addWidget(Start_DateTimePicker);
    dates->addWidget(new QLabel(QStringLiteral("to"), this));
    dates->addWidget(End_DateTimePicker);

    TreeView = new QTreeWidget(this);
    TreeView->setHeaderHidden(true);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView = new QTableView(this);
    ListView->setModel(m_model);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->verticalHeader()->hide();
    ListView->horizontalHeader()->setStretchLastSection(true);
    ListView->horizontalHeader()->setSectionsClickable(true);
    ListView->setColumnWidth(lvcIcon, 20);
    // Every other column at least as wide as its heading.
    for (int c = lvcIcon + 1; c < m_model->columnCount(); ++c)
        ListView->setColumnWidth(c,
            qMax(ListView->horizontalHeader()->defaultSectionSize(), ListView->horizontalHeader()->sectionSizeHint(c)));
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewIPStats = new QTableView(this);
    ListViewIPStats->setModel(m_ipStats);
    ListViewIPStats->setShowGrid(true);
    ListViewIPStats->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewIPStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewIPStats->verticalHeader()->hide();
    const int ipWidths[ipcColumnCount] = { 1, 80, 80, 112, 108, 90, 90, 114, 150 };
    for (int c = 0; c < ipcColumnCount; ++c)
        ListViewIPStats->setColumnWidth(c, ipWidths[c]);
    pgcLogTypes = new TPageControl(this);
    tshLogEntries = new QWidget(pgcLogTypes);
    (new QVBoxLayout(tshLogEntries))->setContentsMargins(0, 0, 0, 0);
    tshIPStats = new QWidget(pgcLogTypes);
    (new QVBoxLayout(tshIPStats))->setContentsMargins(0, 0, 0, 0);
    tshIPStats->layout()->addWidget(ListViewIPStats);
    pgcLogTypes->addTab(tshLogEntries, QStringLiteral("Log Entries"));
    pgcLogTypes->addTab(tshIPStats, QStringLiteral("IP Statistics"));
    auto* panel3 = new QWidget(this);
    auto* panel3Layout = new QVBoxLayout(panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    // The entries sit on the page only while the IP statistics page is
    // shown; otherwise the list fills the panel.
    panel3Layout->addWidget(ListView);
    panel3Layout->addWidget(pgcLogTypes);
    pgcLogTypes->hide();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(TreeView);
    splitter->addWidget(panel3);
    splitter->setSizes({ 158, 740 });

    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("  Show"), this));
    RowLimit = new QSpinBox(this);
    RowLimit->setRange(1, 2147483647);
    RowLimit->setSingleStep(100);
    RowLimit->setValue(kDefaultLogRowLimit);
    status->addWidget(RowLimit);
    status->addWidget(new QLabel(QStringLiteral("Results"), this));
    LogNotice = new QLabel(this);
    LogNotice->setMinimumWidth(250);
    IPStatsNotice = new QLabel(this);
    IPStatsNotice->setMinimumWidth(250);
    status->addSpacing(24);
    status->addWidget(LogNotice);
    status->addWidget(IPStatsNotice, 1);
    UpdateTime_Label = new QLabel(QStringLiteral("Auto Update In 0 Secs"), this);
    UpdateTime_Label->hide();
    dates->addSpacing(12);
    dates->addWidget(UpdateTime_Label);
    dates->addStretch();
    // Ticks once a second but is not started here; the first Rebuild starts it, and only when
    // AutoClearLogs is set.
    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(1000);
    connect(UpdateTimer, &QTimer::timeout, this, &TLog_View_Form::UpdateTimerTick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(dates);
    layout->addWidget(splitter, 1);
    layout->addLayout(status);

    // A date applies 100 ms after its calendar closes up; a date typed
    // into a picker waits for that (or for the next reload).
    tmrApplyDateFilterChanges = new QTimer(this);
    // Each start begins the 100 ms anew, so closing both calendars in quick succession gives one
    // reload instead of two. The filter button is looked at when the timer fires, not when the
    // date was picked.
    tmrApplyDateFilterChanges->setSingleShot(true);
    tmrApplyDateFilterChanges->setInterval(100);
    connect(tmrApplyDateFilterChanges, &QTimer::timeout, this, [this] {
        if (btnDateFilterApply->isChecked())
            LoadSelectedDevice();
    });
    for (TDateTimePicker* d : { Start_DateTimePicker, End_DateTimePicker })
        connect(d, &TDateTimePicker::CloseUp, tmrApplyDateFilterChanges, qOverload<>(&QTimer::start));
    connect(m_categoryGroup, &QButtonGroup::idClicked, this, [this] { LoadSelectedDevice(); });
    connect(dateGroup, &QButtonGroup::buttonClicked, this, [this] { LoadSelectedDevice(); });
    connect(Refresh_SpeedButton, &QToolButton::clicked, this, &TLog_View_Form::RefreshClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TLog_View_Form::ExportClick);
    connect(bbtErase, &QPushButton::clicked, this, &TLog_View_Form::PurgeClick);
    connect(btnPrint, &QPushButton::clicked, this, &TLog_View_Form::PrintClick);
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TLog_View_Form::ColumnClick);
    connect(ListView, &QTableView::doubleClicked, this, &TLog_View_Form::OpenSelected);
    // Queued because the signal can be sent from data() while the view is painting; reloading at
    // that moment would reset the model under the running paint.
    connect(m_model, &TLog_View_Model::RowsOutdated, this, &TLog_View_Form::ReloadOutdatedRows, Qt::QueuedConnection);
    // Rebuild blocks the tree's signals while filling it and calls DeviceSelected itself, so this
    // connection serves later changes of the current node.
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* item) { DeviceSelected(item); });

    auto* entriesMenu = new QMenu(this);
    QAction* open = entriesMenu->addAction(QStringLiteral("Open..."), this, &TLog_View_Form::OpenSelected);
    entriesMenu->setDefaultAction(open);
    entriesMenu->addSeparator();
    entriesMenu->addAction(QStringLiteral("Delete"), this, &TLog_View_Form::DeleteSelected);
    connect(ListView, &QWidget::customContextMenuRequested, this,
        [this, entriesMenu](const QPoint& p) { entriesMenu->popup(ListView->viewport()->mapToGlobal(p)); });
    auto* unitsMenu = new QMenu(this);
    unitsMenu->addAction(QStringLiteral("Erase logs"), this, &TLog_View_Form::EraseLogsClick);
    connect(TreeView, &QWidget::customContextMenuRequested, this,
        [this, unitsMenu](const QPoint& p) { unitsMenu->popup(TreeView->viewport()->mapToGlobal(p)); });
    AddPrintButton(this, [](QWidget* w) { return PrintForm(w); });
}

TLog_View_Form::~TLog_View_Form()
{
    // A Cancel pressed later must not reach a closed window.
    if (Progress_Form && m_busy)
        Progress_Form->SetOnCancel(nullptr);
}

void TLog_View_Form::SetFromDB(bool on, TdtmNMS_DB_Connect* db)
{
    // Database mode needs a connection: asking for it with a null db leaves the viewer on the
    // local log.
    m_fromDB = on && db;
    m_db = db;
}

// With no message box function the answer is No, so code that asks for permission does nothing.
int TLog_View_Form::Ask(int icon, const QString& text, bool yesNo)
{
    return MessageBox ? MessageBox(icon, text, yesNo) : int(QMessageBox::No);
}

// Collects the filter from the controls at the moment of loading. With no device selected it falls
// back to the local address.
TLogViewFilter TLog_View_Form::CurrentFilter() const
{
    TLogViewFilter f;
    const TDevice_Entry* device = SelectedDevice();
    f.IPAddress = device ? device->IPAddress : QByteArrayLiteral("127.0.0.1");
    const int checked = m_categoryGroup->checkedId();
    // Negative ids, which Qt also uses for "none checked", all become kNoCategoryFilter.
    f.Category = checked >= 0 ? checked : kNoCategoryFilter;
    f.ByDate = !btnDateFilterCancel->isChecked();
    f.StartDate = DayNumberOfDate(Start_DateTimePicker->date());
    f.EndDate = DayNumberOfDate(End_DateTimePicker->date());
    f.RowLimit = RowLimit->value();
    return f;
}

// A tree node carries its index into m_devices. Nodes without one, such as the "Profile" root or a
// made-up "Local Machine" node, fail the conversion and give null. The pointer is valid only until
// m_devices next changes.
const TDevice_Entry* TLog_View_Form::SelectedDevice() const
{
    const QTreeWidgetItem* item = TreeView->currentItem();
    if (!item)
        return nullptr;
    bool ok = false;
    const int i = item->data(0, Qt::UserRole).toInt(&ok);
    return ok && i >= 0 && i < m_devices.size() ? &m_devices.at(i) : nullptr;
}

// Units with an active in-band connection are asked about before a scan. Anything but Yes forbids
// the download for them; in database mode, or when nothing is to be downloaded, no question
// appears.
void TLog_View_Form::AskAboutActiveConnections(bool download)
{
    const QList<TAbstractQelUnit*> active = AllowLogDownloads(m_factory, InActiveConnection);
    if (m_fromDB || !download || active.isEmpty())
        return;
    if (Ask(QMessageBox::Warning, QString::fromLatin1(kActiveConnectionDownloadQuestion), true) != QMessageBox::Yes)
        ForbidLogDownloads(active);
}

void TLog_View_Form::RestartCountdown()
{
    m_autoRefresh.Restart(LogUpdateTime);
}

// Starts the viewer afresh: dates, device list, tree and sort order go back to their defaults and
// the local node becomes current. With download set and no database in use, the units are first
// scanned for new logs, so that the device list built afterwards includes them.
void TLog_View_Form::Rebuild(bool download)
{
    AskAboutActiveConnections(download);
    IPStatsNotice->clear();
    if (m_firstShow) {
        m_firstShow = false;
        m_ipStatsAvailable = m_fromDB && m_db && ::IPStatsAvailable(*m_db);
        if (m_ipStatsAvailable) {
            // Adding the list to the tab page's layout takes it out of the panel, so the one list
            // view moves under the "Log Entries" tab. This happens once, and only if the database
            // has IP statistics.
            tshLogEntries->layout()->addWidget(ListView);
            pgcLogTypes->show();
        }
        if (AutoClearLogs)
            UpdateTimer->start();
        m_busy = false;
    }
    m_autoPaused = false;
    RestartCountdown();
    UpdateTime_Label->setVisible(AutoClearLogs);
    const QDate today = DayNumberToDateTime(Now()).date();
    {
        // The range runs from kDefaultLogDays before today up to today. The pickers are silenced
        // so that setting them doesn't count as a change by the user.
        const QSignalBlocker b1(Start_DateTimePicker), b2(End_DateTimePicker);
        Start_DateTimePicker->setDate(today.addDays(-kDefaultLogDays));
        End_DateTimePicker->setDate(today);
    }
    m_devices.clear();
    if (m_fromDB) {
        if (m_log)
            m_devices = BuildDatabaseDevices(*m_log, m_factory);
    } else {
        // A scan already running is left alone, and the tree is then built from what the log holds
        // so far.
        if (download && m_factory && !m_factory->LogScanRunning()) {
            if (!Progress_Form)
                Progress_Form = new TProgress_Form();
            TLog_Scan_Progress progress(*Progress_Form, [this] { m_factory->CancelLogScan(); });
            m_factory->ScanForNewLogs(&progress);
        }
        if (m_log)
            m_devices = BuildStoreDevices(*m_log);
    }
    // Clearing and filling the tree changes the current item several times; unblocked, those
    // changes could load devices while the list is half built.
    const QSignalBlocker block(TreeView);
    TreeView->clear();
    m_model->SetRows({});
    m_ipStats->SetRows({});
    auto* root = new QTreeWidgetItem(TreeView, { QStringLiteral("Profile") });
    m_localNode = nullptr;
    const QIcon local = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon unit = style()->standardIcon(QStyle::SP_DriveNetIcon);
    // Taken before the loop because in-band children are appended to m_devices inside it; the loop
    // must visit only the devices that were there at the start.
    const int stored = int(m_devices.size());
    for (int i = 0; i < stored; ++i) {
        // A copy, not a reference: the append below can move the list's storage while this device
        // is still in use.
        const TDevice_Entry device = m_devices.at(i);
        auto* node = new QTreeWidgetItem({ QString::fromLatin1(device.Name) });
        node->setData(0, Qt::UserRole, i);
        // The first device of this name goes to the top of the tree; a second one would be listed
        // as an ordinary unit.
        if (device.Name == "Local Machine" && !m_localNode) {
            root->insertChild(0, node);
            node->setIcon(0, local);
            m_localNode = node;
        } else {
            root->addChild(node);
            node->setIcon(0, unit);
        }
        // The in-band children of a unit, under its node.
        for (const TDevice_Entry& child : InBandChildDevices(m_factory, device.IPAddress)) {
            // Limits the appended children to MaxUnits over all devices together. With 3 stored
            // devices, the list stops growing at 3 + MaxUnits entries.
            if (m_devices.size() >= stored + TUnit_Factory::MaxUnits)
                break;
            auto* childNode = new QTreeWidgetItem(node, { QString::fromLatin1(child.Name) });
            childNode->setData(0, Qt::UserRole, int(m_devices.size()));
            childNode->setIcon(0, unit);
            m_devices.append(child);
        }
    }
    // The tree shows a local node even if the log has no such device. This one carries no index,
    // so selecting it loads nothing, while Refresh on it still does a full Rebuild.
    if (!m_localNode) {
        m_localNode = new QTreeWidgetItem({ QStringLiteral("Local Machine") });
        m_localNode->setIcon(0, local);
        root->insertChild(0, m_localNode);
    }
    root->setExpanded(true);
    m_sort = TLogViewSort();
    TreeView->setCurrentItem(m_localNode);
    // Called directly because the tree's signals are still blocked here; otherwise the first
    // device would not be loaded.
    DeviceSelected(m_localNode);
    TreeView->setFocus();
}

// Loads the device of a newly chosen node. Loading lets events run, so m_busy makes clicks on
// other nodes during a load do nothing, and also holds back the automatic refresh and the reload
// of outdated rows.
void TLog_View_Form::DeviceSelected(QTreeWidgetItem* item)
{
    if (!item || m_busy)
        return;
    const TDevice_Entry* selected = SelectedDevice();
    if (!selected)
        return;
    // Copied because events handled during the load may rebuild m_devices, which would leave the
    // pointer dangling.
    const TDevice_Entry device = *selected;
    IPStatsNotice->clear();
    m_busy = true;
    if (!device.IPAddress.isEmpty())
        m_currentDeviceText = device.IPAddress == "127.0.0.1" ? QStringLiteral("Local Computer/NMS")
                                                               : QString::fromLatin1(device.IPAddress);
    setWindowTitle(QStringLiteral("Log Viewer - ") + QString::fromLatin1(device.Name));
    LoadDevice(device, true);
    // The load has paused the automatic refresh; it resumes here with a full countdown.
    m_autoPaused = false;
    RestartCountdown();
    m_busy = false;
}

// Reload after a filter or date change. It doesn't ask an in-band unit for its log again but
// filters what has already arrived.
void TLog_View_Form::LoadSelectedDevice()
{
    const TDevice_Entry* device = SelectedDevice();
    if (device)
        LoadDevice(*device, false);
    else
        m_model->SetRows({});
}

// A device with an address reads from the database or the event log, one without an address from
// the in-band log. The local address uses the event log even in database mode, so Erase stays
// enabled for it and is disabled for units read from the database.
void TLog_View_Form::LoadDevice(const TDevice_Entry& device, bool requestInBand)
{
    if (!device.IPAddress.isEmpty()) {
        const bool database = m_fromDB && device.IPAddress != "127.0.0.1";
        bbtErase->setEnabled(!database);
        if (database) {
            LoadFromDatabase(device);
            LoadIPStats(device);
        } else {
            if (m_log)
                LoadFromStore(*m_log, device.IPAddress);
            m_source = TSource::Store;
            m_ipStats->SetRows({});
        }
        return;
    }
    if (device.InBandSerial == 0 || !m_inBandLog)
        return;
    // If no log arrives, the rows and m_source are left as the request left them.
    if (requestInBand && !RequestInBandChildLog(device))
        return;
    LoadFromStore(*m_inBandLog, QByteArray());
    m_source = TSource::InBand;
}

// False means the rows have just been reloaded. Row numbers gathered before the call are then
// worthless, so callers working on a selection must stop; those that take the whole list can go on
// with the new rows.
bool TLog_View_Form::RowsCurrent()
{
    if (m_model->Source().Current())
        return true;
    LoadSelectedDevice();
    return false;
}

void TLog_View_Form::ReloadOutdatedRows()
{
    // Asked for once by the rows; a load since may already have replaced them.
    if (!m_busy && !m_model->Source().Current())
        LoadSelectedDevice();
}

// Opens the progress box and returns the function the loaders call with their count. Each call
// updates the bar, lets events run so that Cancel can be noticed, and answers false once it was
// pressed. Pair it with EndProgress, which detaches the cancel handler that refers to this window.
TLoadProgress TLog_View_Form::BeginProgress(const QString& text)
{
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    m_stopLoading = false;
    Progress_Form->BeginOperation(text, 100, [this](QObject*) { m_stopLoading = true; });
    return [this](int done, int total) {
        if (Progress_Form) {
            Progress_Form->Operation_Label->setText(QStringLiteral("Processing logs (%1/%2)").arg(done).arg(total));
            // Calculated in 64 bits since done * 100 passes the int limit at about 21.5 million
            // entries. A total of 0 shows 0 percent instead of dividing by zero.
            Progress_Form->ProgressBar->setValue(total > 0 ? int(qint64(done) * 100 / total) : 0);
        }
        platform::TWaitHelper::ProcessMessages(this);
        return !m_stopLoading;
    };
}

void TLog_View_Form::EndProgress()
{
    if (!Progress_Form)
        return;
    Progress_Form->SetOnCancel(nullptr);
    Progress_Form->EndOperation();
}

void TLog_View_Form::ShowRows(TLogViewResult result)
{
    // The user's chosen order is applied before the rows reach the model, so the view resets once
    // and a reload keeps the sorting.
    SortLogView(result.Rows, result.Source, m_sort);
    m_model->SetRows(std::move(result.Rows), result.Source);
    // Starts after the icon column, which keeps its narrow fixed width.
    WidenColumnsToContents(*ListView, *ListView->horizontalHeader(), lvcIcon + 1);
    if (result.MoreExist)
        LogNotice->setText(QStringLiteral("There are more log entries than are displayed."));
}

void TLog_View_Form::LoadFromStore(TLog& store, const QByteArray& address)
{
    // The pause keeps a refresh from starting while progress lets events run. It is not lifted
    // here: DeviceSelected and RefreshClick do that after their load.
    m_autoPaused = true;
    RestartCountdown();
    LogNotice->clear();
    TLogViewFilter filter = CurrentFilter();
    // Replaces the address CurrentFilter took from the tree, so the caller decides; for an in-band
    // log it is empty.
    filter.IPAddress = address;
    const TLoadProgress progress = BeginProgress(QStringLiteral("Processing logs"));
    TLogViewResult result = LoadLogView(store, filter, progress);
    EndProgress();
    ShowRows(std::move(result));
}

void TLog_View_Form::LoadFromDatabase(const TDevice_Entry& device)
{
    m_source = TSource::Database;
    m_autoPaused = true;
    RestartCountdown();
    LogNotice->clear();
    // Emptied first, so that without a connection or a unit id the list is blank and doesn't show
    // the previous device's rows.
    m_model->SetRows({});
    if (!m_db || device.UnitID < 0)
        return;
    const TLoadProgress progress = BeginProgress(QStringLiteral("Processing logs"));
    TLogViewResult result = LoadUnitLogView(*m_db, device, CurrentFilter(), progress);
    EndProgress();
    ShowRows(std::move(result));
}

void TLog_View_Form::LoadIPStats(const TDevice_Entry& device)
{
    m_ipStats->SetRows({});
    IPStatsNotice->clear();
    if (!m_ipStatsAvailable || !m_db || device.UnitID < 0)
        return;
    m_autoPaused = true;
    RestartCountdown();
    const TLoadProgress logs = BeginProgress(QStringLiteral("Processing IP Stats"));
    // Wraps the common progress function to keep its bar, event handling and Cancel, and changes
    // only the label. It holds a reference to logs, so it must not outlive this method.
    const TLoadProgress progress = [&logs](int done, int total) {
        const bool go = logs(done, total);
        if (Progress_Form)
            Progress_Form->Operation_Label->setText(QStringLiteral("Processing IP Stats (%1/%2)").arg(done).arg(total));
        return go;
    };
    TIPStatsResult result = LoadUnitIPStats(*m_db, device, UnitLogsQueryOf(device, CurrentFilter()),
        RowLimit->value(), progress);
    EndProgress();
    m_ipStats->SetRows(std::move(result.Rows));
    if (result.MoreExist)
        IPStatsNotice->setText(QStringLiteral("There are more IP Stats entries than are displayed."));
}

// Asks the unit for its log and waits until entries turn up in m_inBandLog. Returns true only if
// some arrived; on a timeout it shows a message for a moment, and after Cancel it returns at once.
bool TLog_View_Form::RequestInBandChildLog(const TDevice_Entry& device)
{
    TAbstractQelUnit* unit = m_factory ? m_factory->FindInBandChild(device.InBandSerial) : nullptr;
    if (!unit || !unit->SendsInBandLog())
        return false;
    m_model->SetRows({});
    // The wait below takes a non-empty log as the sign of arrival, so entries left from an earlier
    // request must go before the new one is sent.
    m_inBandLog->Clear();
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    bool stopWaiting = false;
    const QString name = QString::fromLatin1(device.Name);
    // Sent before the progress box opens, so a refused request returns without a box to close.
    if (!RequestInBandLog || !RequestInBandLog(unit))
        return false;
    Progress_Form->BeginOperation(QStringLiteral("Requesting In-Band Logs from unit ") + name + QStringLiteral(" ...."),
        100, [&stopWaiting](QObject*) { stopWaiting = true; });
    constexpr int kRounds = 100;
    int round = 0;
    platform::TWaitOptions wait;
    // 100 rounds of 100 ms, 10 seconds at the longest. The bar counts the rounds, so it reaches
    // 100 just as the time is up.
    wait.TimeoutMs = kRounds * 100;
    wait.StepMs = 100;
    wait.MaxSteps = kRounds;
    wait.Owner = this;
    platform::TWaitHelper::Until([&] {
        // The condition runs once per round and so also moves the bar; qMin holds it at 100 should
        // it be evaluated once more at the end.
        Progress_Form->ProgressBar->setValue(qMin(100, ++round));
        return stopWaiting || m_inBandLog->Count() > 0;
    }, wait);
    const bool arrived = !stopWaiting && m_inBandLog->Count() > 0;
    if (!stopWaiting && !arrived) {
        Progress_Form->Operation_Label->setText(QStringLiteral("No logs returned from In-Band Unit") + name);
        platform::TWaitHelper::Pause(200, 8, this);
    }
    // The cancel handler refers to the local stopWaiting, so it must be removed before this method
    // returns.
    Progress_Form->SetOnCancel(nullptr);
    Progress_Form->EndOperation();
    return arrived;
}

// The click changes the remembered order, which later loads use too, and the rows on display are
// then sorted without reading the log again.
void TLog_View_Form::ColumnClick(int column)
{
    m_sort.Click(column);
    m_model->Sort(m_sort);
    m_autoPaused = false;
}

// True only when the statistics tab exists for this database and is in front; Print and Export use
// it to decide which of the two lists they act on.
bool TLog_View_Form::IPStatsPageActive() const
{
    return m_ipStatsAvailable && !pgcLogTypes->isHidden() && pgcLogTypes->currentWidget() == tshIPStats;
}

void TLog_View_Form::PrintClick()
{
    const bool ipStats = IPStatsPageActive();
    if (!ipStats)
        RowsCurrent();
    // Counted after RowsCurrent, which may have reloaded the list. The check also protects the
    // first() below, which needs at least one row.
    if ((ipStats ? m_ipStats->rowCount() : m_model->rowCount()) == 0) {
        Ask(QMessageBox::Information, QStringLiteral("Could not print, there are no entries to print."), false);
        return;
    }
    if (ipStats)
        ReportPreview()(IPLogReportLayout(IPStatsReportTitle(m_ipStats->Rows().first().Unit)),
            IPStatsReportRows(m_ipStats->Rows()), this);
    else
        ReportPreview()(LogReportLayout(LogReportTitle(m_currentDeviceText)),
            LogReportRows(m_model->Rows(), m_model->Source()), this);
}

// Runs every second. While paused or busy, Tick is told so; when it reports the countdown as due,
// the refresh is the same one the button starts.
void TLog_View_Form::UpdateTimerTick()
{
    bool due = false;
    UpdateTime_Label->setText(m_autoRefresh.Tick(m_autoPaused || m_busy, LogUpdateTime, due));
    if (due)
        RefreshClick();
}

// In ascending order whatever order the rows were clicked in, with one number per selected row.
QList<int> TLog_View_Form::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : ListView->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TLog_View_Form::OpenSelected()
{
    const QList<int> rows = SelectedRows();
    // If the rows were outdated they have just been replaced and the selection no longer fits, so
    // nothing opens and the user selects again.
    if (rows.isEmpty() || !RowsCurrent())
        return;
    TLog_Expanded_View_Form detail(*m_model, rows, this);
    ExecModal(detail);
}

void TLog_View_Form::ExportClick()
{
    const bool ipStats = IPStatsPageActive();
    if (!ipStats)
        RowsCurrent();
    // Taken before the file dialog opens; this number is the one reported when the export is done.
    const int rows = ipStats ? m_ipStats->rowCount() : m_model->rowCount();
    if (rows == 0) {
        Ask(QMessageBox::Information, QStringLiteral("Could not export, there are no items to export."), false);
        return;
    }
    QString name = ChooseExportFile ? ChooseExportFile() : QString();
    if (name.isEmpty())
        return;
    // "log" becomes "log.CSV", while a name that already has an extension, such as "log.txt", is
    // kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".CSV");
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves an existing file of that name as it was.
    QSaveFile file(name);
    const QByteArray csv = ipStats ? IPStatsCsv(m_ipStats->Rows()) : LogViewCsv(m_model->Rows(), m_model->Source());
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) < 0 || !file.commit()) {
        Ask(QMessageBox::Critical,
            QStringLiteral("Failed to open file for creation. Please make sure the file and/or directory are not read-only."),
            false);
        return;
    }
    Ask(QMessageBox::Information, LogExportCompletedText(rows), false);
}

// Tells the user when the level is too low, so callers just return on false.
bool TLog_View_Form::CheckMayChange()
{
    if (MayChangeLogs(CurrentUserLevel))
        return true;
    Ask(QMessageBox::Warning, QString::fromLatin1(kLogsReadOnlyRefusal), false);
    return false;
}

std::unique_ptr<TPlease_Wait_Form> TLog_View_Form::ShowPurgingBox()
{
    return TPlease_Wait_Form::Show(QStringLiteral("Purging the logs.. Please wait"),
        QStringLiteral("Purging the logs.."), this);
}

// Writes the log with the waiting box on screen. The inner block closes the box before the earlier
// pause state returns, so a caller that had already paused stays paused.
void TLog_View_Form::SaveLog()
{
    // No automatic refresh reads the log while the box lets events run.
    const bool wasPaused = m_autoPaused;
    m_autoPaused = true;
    {
        const auto box = ShowPurgingBox();
        m_log->SaveToFile();
    }
    m_autoPaused = wasPaused;
}

// What is deleted depends on where the rows came from. Rows of the event log are removed from the
// log itself and the log is saved; for the other sources only the list changes.
void TLog_View_Form::DeleteSelected()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_log || !CheckMayChange() || !RowsCurrent())
        return;
    // Rows of the database and of a unit's in-band log only leave the list.
    if (m_source != TSource::Store) {
        const QString where = m_source == TSource::Database ? QStringLiteral("the database")
                                                            : QStringLiteral("the unit");
        if (Ask(QMessageBox::Warning,
                QStringLiteral("Remove the selected log entries from this list? They are not deleted from %1.").arg(where),
                true) == QMessageBox::Yes)
            m_model->RemoveRows(rows);
        return;
    }
    if (Ask(QMessageBox::Warning, QStringLiteral("Permanently deleted selected log entries?"), true) != QMessageBox::Yes)
        return;
    // List rows are translated to positions in the log while the model still has them; after
    // RemoveRows the numbers would point at other entries.
    QList<int> indexes;
    for (int r : rows)
        indexes.append(m_model->Source().StoreIndex(m_model->Row(r)));
    // If the deletion is refused, list and file both stay unchanged.
    if (!DeleteLogRecords(*m_log, indexes, CurrentUserLevel))
        return;
    m_model->RemoveRows(rows);
    SaveLog();
}

// Deletes the event log's entries for the selected device's address, saves the log and empties the
// list. The tree node remains until the next Rebuild.
void TLog_View_Form::EraseLogsClick()
{
    const TDevice_Entry* device = SelectedDevice();
    // An in-band child has no address: none of the event log's entries are its.
    if (!device || device->IPAddress.isEmpty() || !m_log || !CheckMayChange())
        return;
    if (Ask(QMessageBox::Question, QStringLiteral("Delete all logs related to this item?"), true) != QMessageBox::Yes)
        return;
    if (!EraseDeviceLogs(*m_log, device->IPAddress, CurrentUserLevel))
        return;
    SaveLog();
    m_model->SetRows({});
}

void TLog_View_Form::PurgeClick()
{
    if (!m_log || !CheckMayChange())
        return;
    // Paused while the dialog is open, because its loop lets the timer run and a refresh would
    // rebuild the list behind it. Cancel lifts the pause here, the other path through Rebuild.
    m_autoPaused = true;
    TfrmPurgeLogsDlg dialog(this);
    dialog.SetupForLogs();
    if (ExecModal(dialog) != QDialog::Accepted) {
        m_autoPaused = false;
        return;
    }
    if (dialog.rbtAll->isChecked()) {
        if (PurgeAllLogs(*m_log, CurrentUserLevel))
            m_log->SaveToFile();
    } else if (dialog.rbtOlderThan->isChecked()) {
        const int days = dialog.GetPurgeDays();
        const auto box = ShowPurgingBox();
        // A negative number of days purges nothing.
        if (days >= 0)
            m_log->PurgeOlderThan(days);
    } else if (dialog.rbtDateRange->isChecked()) {
        const auto box = ShowPurgingBox();
        m_log->DeleteDateRange(DayNumberOfDate(dialog.edtFromDate->date()), DayNumberOfDate(dialog.edtToDate->date()));
    }
    // The purge may have removed all entries of a device, so the tree is built again as well as
    // the list; false keeps it from downloading logs right after the purge.
    Rebuild(false);
}

// On the local node, or without a device, everything is rebuilt with a scan of the units. On a
// unit, only that unit is asked for new entries and its list reloaded, which keeps the tree, the
// dates and the sort order.
void TLog_View_Form::RefreshClick()
{
    IPStatsNotice->clear();
    const TDevice_Entry* selected = SelectedDevice();
    if (!selected || TreeView->currentItem() == m_localNode) {
        Rebuild(true);
        return;
    }
    // Copied for the same reason as in DeviceSelected: the download lets events run that may
    // replace m_devices.
    const TDevice_Entry device = *selected;
    if (device.IPAddress.isEmpty()) // an in-band child is not asked again
        return;
    if (!m_fromDB && m_factory) {
        if (TAbstractQelUnit* unit = m_factory->FindUnitByNormalisedIPAddress(device.IPAddress)) {
            // The cancel action below holds the unit in a QPointer, which turns null if the unit
            // is deleted, so a late Cancel finds nothing to abort.
            if (!Progress_Form)
                Progress_Form = new TProgress_Form();
            // Cancel ends the download (and keeps what was imported).
            TLog_Scan_Progress progress(*Progress_Form, [target = QPointer<TAbstractQelUnit>(unit)] {
                if (target)
                    target->AbortFtpTransfer();
            });
            progress.Begin();
            progress.SetOperationText("Scanning " + unit->ShortDescription() + " for any new logs. ");
            platform::TWaitHelper::ProcessMessages(this);
            unit->UpdateLog(&progress);
            progress.SetPosition(100);
            platform::TWaitHelper::ProcessMessages(this);
            platform::TWaitHelper::Pause(50, 10, this);
            progress.End();
        }
    }
    // Reached in database mode too, or when no unit has this address; the stored entries are then
    // simply read again.
    LoadDevice(device, false);
    m_autoPaused = false;
    RestartCountdown();
}

void TLog_View_Form::keyPressEvent(QKeyEvent* event)
{
    // Delete acts only while the list has the focus, so pressing it in the tree or a date field
    // removes no log entries.
    if (event->key() == Qt::Key_Delete && ListView->hasFocus()) {
        DeleteSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}
